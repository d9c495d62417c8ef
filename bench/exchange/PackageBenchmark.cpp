// Loading a products file of 1,000 products and a recipe collection of 300 tech cards (5 rows and one
// output each) against the raw work on the same files in one run: both XML files parsed with pugixml and
// the same rows inserted through the SQLite C API in one transaction, names looked up as they come.
// Before timing both sides are checked to store the same rows. After the runs the ratio layer/raw is
// printed (target: within 3). Build with CMAKE_BUILD_TYPE=Release for meaningful figures.

#include "support/RatioBenchmark.h"

#include "data/common/AppState.h"
#include "data/maintenance/OpenAndVerifyDatabase.h"
#include "logic/exchange/PackageLoader.h"
#include "platform/core/Messages.h"
#include "platform/db/Database.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>
#include <pugixml.hpp>
#include <sqlite3.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

namespace {

constexpr int Products = 1000;
constexpr int Cards = 300;
constexpr int RowsPerCard = 5;
QString g_template, g_work, g_products, g_collection;

QByteArray productsFile()
{
    QByteArray x = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<entities><ed_izmers><u><ename>кг</ename><koef>1000</koef></u></ed_izmers><products>";
    for (int i = 1; i <= Products; ++i)
        x += QStringLiteral("<p><pname>Продукт %1</pname><fat>1,5</fat><protein>2</protein><carbohyd>3</carbohyd><calories>40</calories>"
                            "<ename>кг</ename><products_group><pname>Группа %2</pname></products_group></p>")
                 .arg(i)
                 .arg(i % 20)
                 .toUtf8();
    return x + "</products></entities>";
}

QByteArray collectionFile()
{
    QByteArray x = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<entities><name>Сборник</name>";
    for (int c = 1; c <= Cards; ++c) {
        x += QStringLiteral("<recipe><name>Блюдо %1</name><number>%1</number><type>Гарниры</type>"
                            "<author><namev>Сборник</namev><namesh>С</namesh></author>"
                            "<weight><type>1-3</type><output1>150</output1></weight>")
                 .arg(c)
                 .toUtf8();
        for (int r = 0; r < RowsPerCard; ++r)
            x += QStringLiteral("<ingredient><name>Продукт %1</name><isCard>0</isCard><isComment>0</isComment><brutto>12,5</brutto>"
                                "<netto>10</netto></ingredient>")
                     .arg((c * RowsPerCard + r) % Products + 1)
                     .toUtf8();
        x += "</recipe>";
    }
    return x + "</entities>";
}

void freshCopy()
{
    QFile::remove(g_work);
    QFile::copy(g_template, g_work);
    QFile(g_work).setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
}

void loadLayer()
{
    appState().currentDatabase = db::Database::open(g_work, true);
    PackageLoadContext context;
    context.database = appState().currentDatabase.get();
    ImportProductsFile(context, g_products);
    ImportRecipeCollectionFile(context, g_collection, true);
}

void LoadPackage_Layer(benchmark::State& state)
{
    for (auto _ : state) {
        state.PauseTiming();
        freshCopy();
        state.ResumeTiming();
        loadLayer();
        state.PauseTiming();
        appState().currentDatabase->close();
        appState().currentDatabase.reset();
        state.ResumeTiming();
    }
}

void exec(sqlite3* db, const char* sql) { sqlite3_exec(db, sql, nullptr, nullptr, nullptr); }

// A number as the files write it, with a decimal comma.
double number(const char* text)
{
    std::string s(text);
    for (char& c : s)
        if (c == ',')
            c = '.';
    return std::strtod(s.c_str(), nullptr);
}

// One prepared statement with its binds, stepped; the new row's id.
struct Insert {
    sqlite3* db;
    sqlite3_stmt* st = nullptr;
    Insert(sqlite3* h, const char* sql) : db(h) { sqlite3_prepare_v2(h, sql, -1, &st, nullptr); }
    ~Insert() { sqlite3_finalize(st); }
    Insert& text(int i, const char* v)
    {
        sqlite3_bind_text(st, i, v, -1, SQLITE_TRANSIENT);
        return *this;
    }
    Insert& real(int i, double v)
    {
        sqlite3_bind_double(st, i, v);
        return *this;
    }
    Insert& whole(int i, sqlite3_int64 v)
    {
        sqlite3_bind_int64(st, i, v);
        return *this;
    }
    sqlite3_int64 run()
    {
        sqlite3_step(st);
        sqlite3_reset(st);
        return sqlite3_last_insert_rowid(db);
    }
};

// The id of a row named `name`, inserted with `insert` when there is none yet.
sqlite3_int64 named(std::map<std::string, sqlite3_int64>& ids, const std::string& name, Insert& insert)
{
    auto it = ids.find(name);
    if (it != ids.end())
        return it->second;
    return ids[name] = insert.text(1, name.c_str()).run();
}

void loadRaw(sqlite3* db)
{
    pugi::xml_document products, collection;
    products.load_file(g_products.toUtf8().constData());
    collection.load_file(g_collection.toUtf8().constData());
    exec(db, "BEGIN");
    std::map<std::string, sqlite3_int64> units, groups, productIds, types, authors, eaters;
    {
        sqlite3_stmt* st = nullptr;
        sqlite3_prepare_v2(db, "SELECT shname, id FROM type_eating", -1, &st, nullptr);
        while (sqlite3_step(st) == SQLITE_ROW)
            eaters[reinterpret_cast<const char*>(sqlite3_column_text(st, 0))] = sqlite3_column_int64(st, 1);
        sqlite3_finalize(st);
    }
    const pugi::xml_node entities = products.child("entities");
    Insert unit(db, "INSERT INTO ed_izmer (ename, koef) VALUES (?, ?)");
    for (pugi::xml_node u : entities.child("ed_izmers").children("u"))
        units[u.child_value("ename")] = unit.text(1, u.child_value("ename")).real(2, number(u.child_value("koef"))).run();
    Insert group(db, "INSERT INTO product_group (pname) VALUES (?)");
    Insert product(db, "INSERT INTO products (PNAME, fat, protein, carbohyd, calories, id_ed_izmer, id_product_group) "
                       "VALUES (?, ?, ?, ?, ?, ?, ?)");
    for (pugi::xml_node p : entities.child("products").children("p")) {
        const sqlite3_int64 g = named(groups, p.child("products_group").child_value("pname"), group);
        productIds[p.child_value("pname")] = product.text(1, p.child_value("pname"))
                                                 .real(2, number(p.child_value("fat")))
                                                 .real(3, number(p.child_value("protein")))
                                                 .real(4, number(p.child_value("carbohyd")))
                                                 .real(5, number(p.child_value("calories")))
                                                 .whole(6, units[p.child_value("ename")])
                                                 .whole(7, g)
                                                 .run();
    }
    Insert type(db, "INSERT INTO type_meal (tname) VALUES (?)");
    Insert author(db, "INSERT INTO RECEPTUR (namev, namesh) VALUES (?, ?)");
    Insert card(db, "INSERT INTO card_recipes (cname, number, id_type_meal, id_receptur, ORGOC) VALUES (?, ?, ?, ?, ' ')");
    Insert row(db, "INSERT INTO recipes (id_card_recipes, id_product, brutto, netto, isCard, isComment) VALUES (?, ?, ?, ?, ?, ?)");
    Insert output(db, "INSERT INTO output (id_card_recipe, id_type_eating, output1) VALUES (?, ?, ?)");
    for (pugi::xml_node r : collection.child("entities").children("recipe")) {
        const pugi::xml_node a = r.child("author");
        auto found = authors.find(a.child_value("namev"));
        if (found == authors.end())
            found = authors.emplace(a.child_value("namev"), author.text(1, a.child_value("namev")).text(2, a.child_value("namesh")).run()).first;
        const sqlite3_int64 id = card.text(1, r.child_value("name"))
                                     .text(2, r.child_value("number"))
                                     .whole(3, named(types, r.child_value("type"), type))
                                     .whole(4, found->second)
                                     .run();
        for (pugi::xml_node i : r.children("ingredient"))
            row.whole(1, id)
                .whole(2, productIds[i.child_value("name")])
                .real(3, number(i.child_value("brutto")))
                .real(4, number(i.child_value("netto")))
                .whole(5, std::atoi(i.child_value("isCard")) ? -1 : 0)
                .whole(6, std::atoi(i.child_value("isComment")) ? -1 : 0)
                .run();
        for (pugi::xml_node w : r.children("weight"))
            output.whole(1, id).whole(2, eaters[w.child_value("type")]).real(3, number(w.child_value("output1"))).run();
    }
    exec(db, "COMMIT");
}

void LoadPackage_Raw(benchmark::State& state)
{
    for (auto _ : state) {
        state.PauseTiming();
        freshCopy();
        sqlite3* db = nullptr;
        sqlite3_open(g_work.toUtf8().constData(), &db);
        state.ResumeTiming();
        loadRaw(db);
        state.PauseTiming();
        sqlite3_close(db);
        state.ResumeTiming();
    }
}

// The rows both sides store, named by names rather than by ids.
std::vector<std::string> storedRows()
{
    std::vector<std::string> out;
    sqlite3* h = nullptr;
    sqlite3_open_v2(g_work.toUtf8().constData(), &h, SQLITE_OPEN_READONLY, nullptr);
    for (const char* sql :
         {"SELECT p.pname, p.fat, p.protein, p.carbohyd, p.calories, e.ename, e.koef, g.pname FROM products p LEFT JOIN ed_izmer e ON "
          "e.id=p.id_ed_izmer LEFT JOIN product_group g ON g.id=p.id_product_group ORDER BY p.pname",
          "SELECT c.cname, c.number, t.tname, r.namev, r.namesh FROM card_recipes c LEFT JOIN type_meal t ON t.id=c.id_type_meal "
          "LEFT JOIN RECEPTUR r ON r.id=c.id_receptur ORDER BY c.cname",
          "SELECT c.cname, p.pname, r.brutto, r.netto, r.isCard, r.isComment FROM recipes r JOIN card_recipes c ON c.id=r.id_card_recipes "
          "LEFT JOIN products p ON p.id=r.id_product ORDER BY c.cname, p.pname",
          "SELECT c.cname, t.shname, o.output1 FROM output o JOIN card_recipes c ON c.id=o.id_card_recipe LEFT JOIN type_eating t ON "
          "t.id=o.id_type_eating ORDER BY c.cname, t.shname",
          "SELECT (SELECT count(*) FROM products), (SELECT count(*) FROM product_group), (SELECT count(*) FROM ed_izmer), "
          "(SELECT count(*) FROM card_recipes), (SELECT count(*) FROM recipes), (SELECT count(*) FROM output)"}) {
        sqlite3_stmt* st = nullptr;
        sqlite3_prepare_v2(h, sql, -1, &st, nullptr);
        while (sqlite3_step(st) == SQLITE_ROW) {
            std::string line;
            for (int c = 0; c < sqlite3_column_count(st); ++c) {
                const unsigned char* t = sqlite3_column_text(st, c);
                line += std::string(t ? reinterpret_cast<const char*>(t) : "null") + "|";
            }
            out.push_back(line);
        }
        sqlite3_finalize(st);
    }
    sqlite3_close(h);
    return out;
}

bool sameRows()
{
    freshCopy();
    loadLayer();
    appState().currentDatabase->close();
    appState().currentDatabase.reset();
    const std::vector<std::string> layer = storedRows();
    freshCopy();
    sqlite3* db = nullptr;
    sqlite3_open(g_work.toUtf8().constData(), &db);
    loadRaw(db);
    sqlite3_close(db);
    const std::vector<std::string> raw = storedRows();
    for (size_t i = 0; i < std::min(layer.size(), raw.size()); ++i)
        if (layer[i] != raw[i]) {
            std::fprintf(stderr, "layer: %s\nraw:   %s\n", layer[i].c_str(), raw[i].c_str());
            break;
        }
    return bench::Agree("LoadPackage", layer == raw && !raw.empty(), std::to_string(raw.size()) + " rows");
}

BENCHMARK(LoadPackage_Layer)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(3)->ComputeStatistics("min", bench::Minimum);
BENCHMARK(LoadPackage_Raw)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(3)->ComputeStatistics("min", bench::Minimum);

bool prepare(const QString& folder)
{
    const QDir home(folder);
    g_template = home.filePath(QStringLiteral("template.db"));
    g_work = home.filePath(QStringLiteral("work.db"));
    if (!OpenAndVerifyDatabase(g_template, true) || !OpenAndVerifyDatabase(g_template, false))
        return false;
    {
        auto d = db::Database::open(g_template, true);
        d->beginTrans();
        for (const char* table : {"vitamin", "products", "vitamin_quantity", "SEZON", "product_group", "ed_izmer", "eating",
                                  "type_culinary", "card_recipes", "recipes", "output", "CARD_VITAMIN", "RECEPTUR", "type_meal",
                                  "type_eating", "type_menu"})
            d->execute(QStringLiteral("DELETE FROM ") + QString::fromLatin1(table));
        d->execute(QStringLiteral("INSERT INTO type_eating (id, shname, ename) VALUES (1, \"1-3\", \"Ясли\")"));
        d->commitTrans();
        d->close();
    }
    g_products = home.filePath(QStringLiteral("Продукты.xml"));
    g_collection = home.filePath(QStringLiteral("Сборник.xml"));
    QFile p(g_products), c(g_collection);
    if (!(p.open(QIODevice::WriteOnly) && p.write(productsFile()) > 0 && c.open(QIODevice::WriteOnly) && c.write(collectionFile()) > 0))
        return false;
    p.close();
    c.close();
    return sameRows();
}

}  // namespace

int main(int argc, char** argv)
{
    return bench::RunRatioBenchmarks(
        argc, argv, [](const QString& path) { return prepare(QFileInfo(path).absolutePath()); }, {bench::Pair("LoadPackage", 3)});
}
