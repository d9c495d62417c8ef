// The spreadsheet layer against writing the same workbook by hand, in one run:
//  - Layer: a form template opened, 200 lines of 25 cells written the way the print forms write
//    them (a row inserted per line, texts, numbers, a merged pair, a local-language SUM per line),
//    the table framed, and the workbook saved;
//  - Raw: the same cells, merges and formulas written as sheet XML with pugixml and zipped with libzip
//    beside the template's other parts.
// Before timing both workbooks are read back and checked to hold the same cells. After the runs the
// ratio layer/raw is printed (target: within 3, and under 300 ms a workbook).
// Build with CMAKE_BUILD_TYPE=Release for meaningful figures.

#include "platform/sheet/SelectionBorders.h"
#include "platform/sheet/Workbook.h"
#include "platform/sheet/WorkbookReader.h"
#include "platform/zip/ZipArchive.h"
#include "support/RatioBenchmark.h"

#include <QDir>
#include <QFileInfo>

#include <benchmark/benchmark.h>
#include <pugixml.hpp>
#include <zip.h>

#include <cstdio>

namespace {

constexpr int kLines = 200;
constexpr int kColumns = 25;
constexpr int kFirstRow = 7;

QString g_folder;

// A form template: a caption merged over the table, column headings, the totals row under them.
const QString& templatePath()
{
    static QString path;
    if (!path.isEmpty())
        return path;
    path = QDir(g_folder).filePath(QStringLiteral("template.xlsx"));
    Workbook book;
    Worksheet* s = book.activeSheet();
    s->setText(1, 1, QStringLiteral("Меню-требование на выдачу продуктов питания"));
    s->merge({1, 1, 1, kColumns});
    s->setFontSize({1, 1, 1, 1}, QStringLiteral("14"));
    for (int c = 1; c <= kColumns; ++c) {
        s->setText(5, c, QStringLiteral("Графа %1").arg(c));
        s->setNumber(6, c, c);
    }
    s->setText(kFirstRow, 1, QStringLiteral("Итого"));
    s->setColumnWidth(2, 2, 30);
    book.save(path);
    return path;
}

QString productName(int line)
{
    return QStringLiteral("Продукт № %1").arg(line + 1);
}

void writeLayer(const QString& out)
{
    {
        auto book = Workbook::open(templatePath());
        Worksheet* s = book->activeSheet();
        for (int i = 0; i < kLines; ++i) {
            const int r = kFirstRow + i;
            s->insertRow(r);
            s->setNumber(r, 1, i + 1);
            s->setText(r, 2, productName(i));
            s->setText(r, 3, QStringLiteral("кг"));
            for (int c = 4; c < kColumns; ++c)
                s->setNumber(r, c, (i + 1) * 0.125 * c);
            s->merge({r, 2, r, 3});
            s->setFormulaLocal(r, kColumns, QStringLiteral("=сумм(R%1C4:R%1C%2)").arg(r).arg(kColumns - 1));
        }
        s->select({kFirstRow, 1, kFirstRow + kLines - 1, kColumns});
        SetExcelSelectionBorders(*book, 0);
        book->save(out);
    }
}

void Sheet_Layer(benchmark::State& state)
{
    const QString out = QDir(g_folder).filePath(QStringLiteral("layer.xlsx"));
    for (auto _ : state)
        writeLayer(out);
}

struct RawPart {
    std::string name;
    QByteArray data;
};

struct StringWriter : pugi::xml_writer {
    QByteArray out;
    void write(const void* data, size_t size) override { out.append(static_cast<const char*>(data), static_cast<qsizetype>(size)); }
};

std::string columnName(int c)
{
    std::string s;
    while (c > 0) {
        s.insert(s.begin(), static_cast<char>('A' + (c - 1) % 26));
        c = (c - 1) / 26;
    }
    return s;
}

void writeRaw(const QList<ZipEntry>& parts, const QString& out)
{
    {
        pugi::xml_document doc;
        pugi::xml_node ws = doc.append_child("worksheet");
        ws.append_attribute("xmlns").set_value("http://schemas.openxmlformats.org/spreadsheetml/2006/main");
        pugi::xml_node data = ws.append_child("sheetData");
        char buf[64];
        for (int i = 0; i < kLines; ++i) {
            const int r = kFirstRow + i;
            pugi::xml_node row = data.append_child("row");
            row.append_attribute("r").set_value(r);
            auto cell = [&](int c) {
                pugi::xml_node n = row.append_child("c");
                std::snprintf(buf, sizeof buf, "%s%d", columnName(c).c_str(), r);
                n.append_attribute("r").set_value(buf);
                return n;
            };
            cell(1).append_child("v").text().set(i + 1);
            pugi::xml_node name = cell(2);
            name.append_attribute("t").set_value("inlineStr");
            name.append_child("is").append_child("t").text().set(productName(i).toUtf8().constData());
            // The unit's cell is merged into the name's, which keeps the only value.
            cell(3);
            double sum = 0;
            for (int c = 4; c < kColumns; ++c) {
                const double v = (i + 1) * 0.125 * c;
                sum += v;
                cell(c).append_child("v").text().set(v);
            }
            pugi::xml_node f = cell(kColumns);
            std::snprintf(buf, sizeof buf, "SUM($D$%d:$%s$%d)", r, columnName(kColumns - 1).c_str(), r);
            f.append_child("f").text().set(buf);
            f.append_child("v").text().set(sum);
        }
        pugi::xml_node merges = ws.append_child("mergeCells");
        for (int i = 0; i < kLines; ++i) {
            std::snprintf(buf, sizeof buf, "B%d:C%d", kFirstRow + i, kFirstRow + i);
            merges.append_child("mergeCell").append_attribute("ref").set_value(buf);
        }
        StringWriter w;
        doc.save(w, "", pugi::format_raw);
        int code = 0;
        zip_t* z = zip_open(out.toUtf8().constData(), ZIP_CREATE | ZIP_TRUNCATE, &code);
        for (const ZipEntry& e : parts) {
            const QByteArray& bytes = e.name == QLatin1String("xl/worksheets/sheet1.xml") ? w.out : e.data;
            zip_source_t* src = zip_source_buffer(z, bytes.constData(), static_cast<zip_uint64_t>(bytes.size()), 0);
            zip_file_add(z, e.name.toUtf8().constData(), src, ZIP_FL_ENC_UTF_8);
        }
        zip_close(z);
    }
}

void Sheet_Raw(benchmark::State& state)
{
    const QString out = QDir(g_folder).filePath(QStringLiteral("raw.xlsx"));
    const auto parts = ZipArchive::readAll(templatePath());
    for (auto _ : state)
        writeRaw(*parts, out);
}

// Five repetitions each.
BENCHMARK(Sheet_Layer)->Unit(benchmark::kMillisecond)->MinTime(0.5)->Repetitions(5)->ComputeStatistics("min", bench::Minimum);
BENCHMARK(Sheet_Raw)->Unit(benchmark::kMillisecond)->MinTime(0.5)->Repetitions(5)->ComputeStatistics("min", bench::Minimum);

// Both files read back: the same texts and numbers in every cell of the lines.
bool sameCells()
{
    const QString layerPath = QDir(g_folder).filePath(QStringLiteral("check-layer.xlsx"));
    const QString rawPath = QDir(g_folder).filePath(QStringLiteral("check-raw.xlsx"));
    writeLayer(layerPath);
    writeRaw(*ZipArchive::readAll(templatePath()), rawPath);
    auto layer = WorkbookReader::open(layerPath), raw = WorkbookReader::open(rawPath);
    if (!layer || !raw)
        return bench::Agree("Sheet", false, "a workbook does not read");
    int cells = 0;
    bool same = true;
    for (int r = kFirstRow; r < kFirstRow + kLines && same; ++r)
        for (int c = 1; c < kColumns && same; ++c, ++cells)
            same = layer->value(r, c).toText() == raw->value(r, c).toText() && (c == 3 || !raw->value(r, c).toText().isEmpty());
    if (!same)
        std::fprintf(stderr, "cell %d of the lines differs\n", cells);
    return bench::Agree("Sheet", same, std::to_string(cells) + " cells");
}

// The data made in the run's folder and both sides checked to agree.
bool prepare(const QString& path)
{
    g_folder = QFileInfo(path).absolutePath();
    return sameCells();
}

} // namespace

int main(int argc, char** argv)
{
    return bench::RunRatioBenchmarks(argc, argv, prepare, {bench::Pair("Sheet", 3)});
}
