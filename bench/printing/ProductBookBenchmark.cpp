// The product book of 2,000 products with 13 vitamins and minerals in calculations, printed by the
// program into its template and saved, against the same queries through the raw SQLite C API with
// the same cells written as sheet XML with pugixml and zipped with libzip. After the runs the ratio
// layer/raw is printed (target: within 3). Build with CMAKE_BUILD_TYPE=Release for meaningful figures.

#include "data/common/AppState.h"
#include "data/maintenance/OpenAndVerifyDatabase.h"
#include "platform/db/Database.h"
#include "platform/db/Recordset.h"
#include "platform/sheet/Workbook.h"
#include "platform/sheet/WorkbookReader.h"
#include "platform/zip/ZipArchive.h"
#include "logic/forms/PrintOutput.h"
#include "printing/lists/ProductBookPrint.h"
#include "support/RatioBenchmark.h"

#include <pugixml.hpp>
#include <sqlite3.h>
#include <zip.h>

#include <cmath>
#include <cstdio>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace {

constexpr int Products = 2000;
constexpr int Groups = 20;
constexpr int Vitamins = 13;
QString g_path;
QString g_template;

db::Database& database() { return *appState().currentDatabase; }

void ProductBook_Layer(benchmark::State& state)
{
    const QString out = QFileInfo(g_path).absolutePath() + QStringLiteral("/layer.xlsx");
    for (auto _ : state) {
        auto book = Workbook::open(g_template);
        PrintProductBook(*book->activeSheet(), database(), true, 0);
        // As the program saves a print: laid out for A4 paper first.
        book->fitToPaper();
        book->save(out);
    }
}

struct StringWriter : pugi::xml_writer {
    QByteArray out;
    void write(const void* data, size_t size) override { out.append(static_cast<const char*>(data), static_cast<qsizetype>(size)); }
};

std::string cellName(int row, int col)
{
    std::string s;
    for (int c = col; c > 0; c = (c - 1) / 26)
        s.insert(s.begin(), static_cast<char>('A' + (c - 1) % 26));
    return s + std::to_string(row);
}

const char* const kPeriods[] = {"", "час.", "сут.", "нед.", "мес.", "г."};
const char* const kRules[] = {"", "целых (1)", "десятых (1,5)", "сотых (1,55)", "тысячных (1,555)"};

std::string text(sqlite3_stmt* st, int i)
{
    const unsigned char* t = sqlite3_column_text(st, i);
    return t ? reinterpret_cast<const char*>(t) : std::string();
}

void writeRaw(sqlite3* h, const QList<ZipEntry>& parts, const QString& out)
{
    // The vitamins and every content of them, then the products in book order.
    std::vector<std::pair<long long, std::string>> vitamins;
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(h, "SELECT id, shname FROM vitamin WHERE ispCard=-1", -1, &st, nullptr);
    while (sqlite3_step(st) == SQLITE_ROW)
        vitamins.emplace_back(sqlite3_column_int64(st, 0), text(st, 1));
    sqlite3_finalize(st);
    std::map<std::pair<long long, long long>, double> contents;
    sqlite3_prepare_v2(h, "SELECT q.id_product, q.id_vitamin, q.quantity FROM vitamin_quantity q JOIN vitamin v ON v.id=q.id_vitamin "
                          "WHERE v.ispCard=-1", -1, &st, nullptr);
    while (sqlite3_step(st) == SQLITE_ROW)
        contents[{sqlite3_column_int64(st, 0), sqlite3_column_int64(st, 1)}] = sqlite3_column_double(st, 2);
    sqlite3_finalize(st);

    pugi::xml_document doc;
    pugi::xml_node ws = doc.append_child("worksheet");
    ws.append_attribute("xmlns").set_value("http://schemas.openxmlformats.org/spreadsheetml/2006/main");
    pugi::xml_node data = ws.append_child("sheetData");
    pugi::xml_node merges = ws.append_child("mergeCells");
    const auto inlineText = [](pugi::xml_node row, int r, int c, const std::string& value) {
        if (value.empty())
            return;
        pugi::xml_node n = row.append_child("c");
        n.append_attribute("r").set_value(cellName(r, c).c_str());
        n.append_attribute("t").set_value("inlineStr");
        n.append_child("is").append_child("t").text().set(value.c_str());
    };
    const auto number = [](pugi::xml_node row, int r, int c, double v) {
        pugi::xml_node n = row.append_child("c");
        n.append_attribute("r").set_value(cellName(r, c).c_str());
        n.append_child("v").text().set(v);
    };
    pugi::xml_node caption = data.append_child("row");
    caption.append_attribute("r").set_value(3);
    for (size_t v = 0; v < vitamins.size(); ++v)
        inlineText(caption, 3, 14 + static_cast<int>(v), vitamins[v].second + ", мг");
    sqlite3_prepare_v2(h,
                       "SELECT p.id, pg.id, pg.pname, p.pname, e.ename, p.schif, p.protein, p.fat, p.carbohyd, p.calories, p.time_storage, "
                       "p.time_period, p.rule_okr, p.procne, p.trueLak FROM products p LEFT JOIN product_group pg ON pg.id=p.id_product_group "
                       "LEFT JOIN ed_izmer e ON e.id=p.id_ed_izmer ORDER BY pg.pname, pg.id, p.pname",
                       -1, &st, nullptr);
    long long previous = -1;
    int groupRow = 0, count = 0;
    while (sqlite3_step(st) == SQLITE_ROW) {
        ++count;
        const int r = count + 3;
        pugi::xml_node row = data.append_child("row");
        row.append_attribute("r").set_value(r);
        const long long group = sqlite3_column_int64(st, 1);
        if (count == 1 || group != previous) {
            previous = group;
            groupRow = r;
            inlineText(row, r, 1, text(st, 2));
        } else {
            merges.append_child("mergeCell").append_attribute("ref").set_value((cellName(groupRow, 1) + ":" + cellName(r, 1)).c_str());
        }
        number(row, r, 2, count);
        for (int i = 3; i <= 9; ++i)
            inlineText(row, r, i, text(st, i));
        const int period = sqlite3_column_int(st, 11), rule = sqlite3_column_int(st, 12);
        inlineText(row, r, 10, text(st, 10) + " " + (period >= 1 && period <= 5 ? kPeriods[period] : ""));
        inlineText(row, r, 11, rule >= 1 && rule <= 4 ? kRules[rule] : "");
        inlineText(row, r, 12, text(st, 13));
        inlineText(row, r, 13, sqlite3_column_int(st, 14) ? "Да" : "Нет");
        const long long product = sqlite3_column_int64(st, 0);
        for (size_t v = 0; v < vitamins.size(); ++v) {
            const auto found = contents.find({product, vitamins[v].first});
            number(row, r, 14 + static_cast<int>(v), found == contents.end() ? 0 : found->second);
        }
    }
    sqlite3_finalize(st);
    StringWriter w;
    doc.save(w, "", pugi::format_raw);
    int code = 0;
    zip_t* z = zip_open(out.toUtf8().constData(), ZIP_CREATE | ZIP_TRUNCATE, &code);
    for (const ZipEntry& e : parts) {
        const QByteArray& bytes = e.name == QLatin1String("xl/worksheets/sheet1.xml") ? w.out : e.data;
        zip_source_t* src = zip_source_buffer(z, bytes.constData(), static_cast<zip_uint64_t>(bytes.size()), 0);
        const zip_int64_t index = zip_file_add(z, e.name.toUtf8().constData(), src, ZIP_FL_ENC_UTF_8);
        zip_set_file_compression(z, static_cast<zip_uint64_t>(index), ZIP_CM_DEFLATE, ZipArchive::kCompressionLevel);
    }
    zip_close(z);
}

// The raw work runs on a second connection to the same file, with the layer's connection closed.
void ProductBook_Raw(benchmark::State& state)
{
    appState().currentDatabase.reset();
    sqlite3* h = nullptr;
    sqlite3_open_v2(g_path.toUtf8().constData(), &h, SQLITE_OPEN_READWRITE, nullptr);
    const auto parts = ZipArchive::readAll(g_template);
    const QString out = QFileInfo(g_path).absolutePath() + QStringLiteral("/raw.xlsx");
    for (auto _ : state)
        writeRaw(h, *parts, out);
    sqlite3_close(h);
    appState().currentDatabase = db::Database::open(g_path, true);
}

KORVEL_RATIO_BENCHMARK_PAIR(ProductBook);

// A cell's shown text, numbers read as numbers (the raw side writes the stored texts, "2.5").
bool sameCell(const CellValue& a, const CellValue& b)
{
    const auto number = [](const CellValue& v) -> std::optional<double> {
        if (v.kind == CellValue::Number)
            return v.number;
        bool ok = false;
        const double d = QString(v.text).replace(QLatin1Char(','), QLatin1Char('.')).toDouble(&ok);
        return ok ? std::optional<double>(d) : std::nullopt;
    };
    const auto x = number(a), y = number(b);
    if (x && y)
        return std::fabs(*x - *y) < 1e-9;
    return a.toText().trimmed() == b.toText().trimmed();
}

// Both books read back: the same cells in the product rows.
bool sameBooks()
{
    const QString folder = QFileInfo(g_path).absolutePath();
    const QString layerPath = folder + QStringLiteral("/check-layer.xlsx"), rawPath = folder + QStringLiteral("/check-raw.xlsx");
    {
        auto book = Workbook::open(g_template);
        PrintProductBook(*book->activeSheet(), database(), true, 0);
        book->save(layerPath);
    }
    appState().currentDatabase.reset();
    sqlite3* h = nullptr;
    sqlite3_open_v2(g_path.toUtf8().constData(), &h, SQLITE_OPEN_READWRITE, nullptr);
    writeRaw(h, *ZipArchive::readAll(g_template), rawPath);
    sqlite3_close(h);
    appState().currentDatabase = db::Database::open(g_path, true);
    auto layer = WorkbookReader::open(layerPath), raw = WorkbookReader::open(rawPath);
    if (!layer || !raw)
        return bench::Agree("ProductBook", false, "a book does not read");
    int compared = 0, differing = 0;
    for (int r = 4; r < 4 + Products; ++r)
        for (int c = 2; c <= 13 + Vitamins; ++c) {
            ++compared;
            if (!sameCell(layer->value(r, c), raw->value(r, c)) && ++differing <= 10)
                std::fprintf(stderr, "R%dC%d: layer \"%s\", raw \"%s\"\n", r, c, layer->value(r, c).toText().toUtf8().constData(),
                             raw->value(r, c).toText().toUtf8().constData());
        }
    return bench::Agree("ProductBook", differing == 0, std::to_string(compared) + " cells compared, " + std::to_string(differing) + " differ");
}

bool prepare(const QString& path)
{
    g_path = path;
    g_template = PrintTemplatePath(QStringLiteral("Справочник Продукты (шаблон) все.xlsx"));
    if (!QFileInfo::exists(g_template) || !OpenAndVerifyDatabase(g_path, true) || !OpenAndVerifyDatabase(g_path, false))
        return false;
    appState().currentDatabase = db::Database::open(g_path, true);
    db::Database& d = database();
    d.beginTrans();
    d.execute(QStringLiteral("delete from vitamin"));
    d.execute(QStringLiteral("delete from products"));
    for (int v = 0; v < Vitamins; ++v)
        d.execute(QStringLiteral("insert into vitamin (id, vname, shname, ispCard) values (%1, \"Витамин %1\", \"V%1\", -1)").arg(v + 1));
    for (int g = 0; g < Groups; ++g)
        d.execute(QStringLiteral("insert into product_group (id, pname) values (%1, \"Группа %1\")").arg(1000 + g));
    for (int p = 0; p < Products; ++p) {
        d.execute(QStringLiteral("insert into products (id, pname, id_ed_izmer, id_product_group, schif, protein, fat, carbohyd, calories, "
                                 "time_storage, time_period, rule_okr, procne, plpris, trueVit, trueLak) values (%1, \"Продукт %1\", 1, %2, "
                                 "\"%3\", 2.5, 3.25, 4.5, 58, 2, 2, 3, 5, 80.5, 0, -1)")
                      .arg(p + 1)
                      .arg(1000 + p % Groups)
                      .arg(100000 + p));
        for (int v = 0; v < Vitamins; v += 2)
            d.execute(QStringLiteral("insert into vitamin_quantity (id_product, id_vitamin, quantity) values (%1, %2, %3)")
                          .arg(p + 1)
                          .arg(v + 1)
                          .arg(0.25 * (v + 1)));
    }
    d.commitTrans();
    return sameBooks();
}

}  // namespace

int main(int argc, char** argv)
{
    return bench::RunRatioBenchmarks(argc, argv, prepare, {bench::Pair("ProductBook", 3)});
}
