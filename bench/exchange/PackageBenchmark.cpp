// Loading a products file of 1,000 products and a recipe collection of 300 tech cards (5 rows and one
// output each) against the raw work on the same files in one run: both XML files parsed with pugixml,
// every number they give checked as the program checks it (a number, within its column's range, a
// recipe row's net weight above 0 and its gross weight not below it, no dish nested in itself; a file
// with an impossible value loads nothing), and the same rows inserted through the SQLite C API in one
// transaction per file, as the program loads each file, names looked up as they come, every column the program sets set alike. Before timing both
// sides are checked to store the same rows, every column of them, and to refuse the same files with an
// impossible value. The two sides are timed in turn, and the first load after an opening apart: the
// cold load, the program's statement translations forgotten as on the first load after its start
// (support/TurnTiming.h). Layer/raw within 2.5 for both. Build with CMAKE_BUILD_TYPE=Release for
// meaningful figures.

#include "support/RatioBenchmark.h"
#include "support/RawSql.h"
#include "support/TurnTiming.h"

#include "data/common/AppState.h"
#include "data/maintenance/OpenAndVerifyDatabase.h"
#include "logic/exchange/PackageLoader.h"
#include "platform/core/Messages.h"
#include "platform/db/Database.h"
#include "platform/db/ProcessConnections.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>
#include <pugixml.hpp>
#include <sqlite3.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <cstdlib>
#include <map>
#include <set>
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

// Loads the files into the open working copy, as the program loads them into its open file.
void loadLayer(const QString& products, const QString& collection)
{
    PackageLoadContext context;
    context.database = appState().currentDatabase.get();
    ImportProductsFile(context, products);
    if (!collection.isEmpty())
        ImportRecipeCollectionFile(context, collection, true);
}

void loadLayer() { loadLayer(g_products, g_collection); }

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

// Whether the text of a number the files give can be stored in a column taking `low` (or above it) to
// `high`: a number with a decimal comma or point, finite and within the range; an empty text passes.
bool storable(const char* text, double low, bool aboveLow, double high)
{
    std::string s(text);
    const size_t first = s.find_first_not_of(" \t\r\n"), last = s.find_last_not_of(" \t\r\n");
    if (first == std::string::npos)
        return true;
    s = s.substr(first, last - first + 1);
    for (char& c : s)
        if (c == ',')
            c = '.';
    char* end = nullptr;
    const double v = std::strtod(s.c_str(), &end);
    if (end != s.c_str() + s.size() || !std::isfinite(v) || v < 0 || std::signbit(v))
        return false;
    return (aboveLow ? v > low : v >= low) && v <= high;
}

// The products file can be stored: every unit's factor above 0 and up to a million grams, every
// product's protein, fat and carbohydrate up to 100 g and energy up to 900 kcal per 100 g.
bool productsStorable(const pugi::xml_node entities)
{
    for (pugi::xml_node u : entities.child("ed_izmers").children("u"))
        if (*u.child_value("ename") && !storable(u.child_value("koef"), 0, true, 1e6))
            return false;
    for (pugi::xml_node p : entities.child("products").children("p")) {
        if (!*p.child_value("pname"))
            continue;
        for (const char* grams : {"protein", "fat", "carbohyd"})
            if (!storable(p.child_value(grams), 0, false, 100))
                return false;
        if (!storable(p.child_value("calories"), 0, false, 900))
            return false;
    }
    return true;
}

// The collection can be stored: every output up to 100 kg, every row's weights up to a million grams
// with the net weight above 0 and the gross weight not below it (a comment row weighs nothing, and a
// row of 0 and 0 names an ingredient without using it), and no dish containing itself through the
// dishes nested in it.
bool collectionStorable(const pugi::xml_node entities)
{
    std::map<std::string, std::vector<std::string>> nested;
    for (pugi::xml_node r : entities.children("recipe")) {
        for (pugi::xml_node w : r.children("weight"))
            for (pugi::xml_node o : w.children())
                if (std::strncmp(o.name(), "output", 6) == 0 && !storable(o.child_value(), 0, false, 100000))
                    return false;
        for (pugi::xml_node i : r.children("ingredient")) {
            if (!storable(i.child_value("brutto"), 0, false, 1e6) || !storable(i.child_value("netto"), 0, false, 1e6))
                return false;
            if (!std::atoi(i.child_value("isComment")) && *i.child_value("netto")) {
                const double net = number(i.child_value("netto"));
                const double gross = *i.child_value("brutto") ? number(i.child_value("brutto")) : net;
                if ((gross != 0 || net != 0) && (net <= 0 || gross < net))
                    return false;
            }
            if (std::atoi(i.child_value("isCard")))
                nested[r.child_value("name")].push_back(i.child_value("name"));
        }
    }
    for (const auto& [dish, inside] : nested) {
        std::vector<std::string> todo = inside;
        std::set<std::string> seen;
        while (!todo.empty()) {
            const std::string next = todo.back();
            todo.pop_back();
            if (next == dish)
                return false;
            if (!seen.insert(next).second)
                continue;
            const auto more = nested.find(next);
            if (more != nested.end())
                todo.insert(todo.end(), more->second.begin(), more->second.end());
        }
    }
    return true;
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

void loadRaw(sqlite3* db, const QString& productsPath, const QString& collectionPath)
{
    pugi::xml_document products, collection;
    products.load_file(productsPath.toUtf8().constData());
    if (!collectionPath.isEmpty())
        collection.load_file(collectionPath.toUtf8().constData());
    // A file with an impossible value loads nothing.
    if (!productsStorable(products.child("entities")))
        products.reset();
    if (!collectionStorable(collection.child("entities")))
        collection.reset();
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
    // Each file is loaded in a transaction of its own: a collection that fails leaves the products loaded.
    exec(db, "COMMIT");
    exec(db, "BEGIN");
    Insert type(db, "INSERT INTO type_meal (tname) VALUES (?)");
    Insert author(db, "INSERT INTO RECEPTUR (namev, namesh) VALUES (?, ?)");
    // A new card has no processing kind (-1), an empty description and no composition or cost yet; its
    // rows no second weights, output or variant, as the program stores them.
    Insert card(db, "INSERT INTO card_recipes (cname, number, id_type_meal, id_receptur, ORGOC, id_type_culinary, description, fat, protein, "
                    "carbohyd, calories, cost, pr_fat, pr_protein, pr_carbohyd, pr_call) VALUES (?, ?, ?, ?, ' ', -1, ?, 0, 0, 0, 0, 0, 0, 0, 0, 0)");
    Insert row(db, "INSERT INTO recipes (id_card_recipes, id_product, brutto, netto, isCard, isComment, isVariant, id_MainCard, comment, "
                   "brutto2, netto2, vih_kol) VALUES (?, ?, ?, ?, ?, ?, 0, 0, ?, 0, 0, 0)");
    Insert output(db, "INSERT INTO output (id_card_recipe, id_type_eating, output1, output2, output3) VALUES (?, ?, ?, 0, 0)");
    for (pugi::xml_node r : collection.child("entities").children("recipe")) {
        const pugi::xml_node a = r.child("author");
        auto found = authors.find(a.child_value("namev"));
        if (found == authors.end())
            found = authors.emplace(a.child_value("namev"), author.text(1, a.child_value("namev")).text(2, a.child_value("namesh")).run()).first;
        const sqlite3_int64 id = card.text(1, r.child_value("name"))
                                     .text(2, r.child_value("number"))
                                     .whole(3, named(types, r.child_value("type"), type))
                                     .whole(4, found->second)
                                     .text(5, r.child_value("instructions"))
                                     .run();
        for (pugi::xml_node i : r.children("ingredient"))
            row.whole(1, id)
                .whole(2, productIds[i.child_value("name")])
                .real(3, number(i.child_value("brutto")))
                .real(4, number(i.child_value("netto")))
                .whole(5, std::atoi(i.child_value("isCard")) ? -1 : 0)
                .whole(6, std::atoi(i.child_value("isComment")) ? -1 : 0)
                .text(7, i.child_value("comment"))
                .run();
        for (pugi::xml_node w : r.children("weight"))
            output.whole(1, id).whole(2, eaters[w.child_value("type")]).real(3, number(w.child_value("output1"))).run();
    }
    exec(db, "COMMIT");
}

void loadRaw(sqlite3* db) { loadRaw(db, g_products, g_collection); }

// The rows both sides store, named by names rather than by ids.
std::vector<std::string> storedRows()
{
    std::vector<std::string> out;
    sqlite3* h = bench::RawOpen(g_work, SQLITE_OPEN_READONLY);
    for (const char* sql :
         {"SELECT p.pname, p.fat, p.protein, p.carbohyd, p.calories, e.ename, e.koef, g.pname FROM products p LEFT JOIN ed_izmer e ON "
          "e.id=p.id_ed_izmer LEFT JOIN product_group g ON g.id=p.id_product_group ORDER BY p.pname",
          "SELECT c.cname, c.number, t.tname, r.namev, r.namesh FROM card_recipes c LEFT JOIN type_meal t ON t.id=c.id_type_meal "
          "LEFT JOIN RECEPTUR r ON r.id=c.id_receptur ORDER BY c.cname",
          "SELECT c.cname, p.pname, r.brutto, r.netto, r.isCard, r.isComment FROM recipes r JOIN card_recipes c ON c.id=r.id_card_recipes "
          "LEFT JOIN products p ON p.id=r.id_product ORDER BY c.cname, p.pname",
          "SELECT c.cname, t.shname, o.output1 FROM output o JOIN card_recipes c ON c.id=o.id_card_recipe LEFT JOIN type_eating t ON "
          "t.id=o.id_type_eating ORDER BY c.cname, t.shname",
          // Every column of every row, the ids too: what the program leaves unset and what it sets to 0
          // or an empty text is the same on both sides.
          "SELECT * FROM products ORDER BY id", "SELECT * FROM card_recipes ORDER BY id", "SELECT * FROM recipes ORDER BY id",
          "SELECT * FROM output ORDER BY id", "SELECT * FROM product_group ORDER BY id", "SELECT * FROM ed_izmer ORDER BY id",
          "SELECT * FROM RECEPTUR ORDER BY id", "SELECT * FROM type_meal ORDER BY id",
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

// The rows each side stores from the files `products` and `collection` (none: only the products).
bool sameRows(const char* name, const QString& products, const QString& collection)
{
    freshCopy();
    appState().currentDatabase = db::Database::open(g_work, true);
    loadLayer(products, collection);
    appState().currentDatabase->close();
    appState().currentDatabase.reset();
    const std::vector<std::string> layer = storedRows();
    freshCopy();
    sqlite3* db = bench::RawOpen(g_work, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
    bench::RawAsTheLayer(db);
    loadRaw(db, products, collection);
    sqlite3_close(db);
    const std::vector<std::string> raw = storedRows();
    for (size_t i = 0; i < std::min(layer.size(), raw.size()); ++i)
        if (layer[i] != raw[i]) {
            std::fprintf(stderr, "layer: %s\nraw:   %s\n", layer[i].c_str(), raw[i].c_str());
            break;
        }
    return bench::Agree(name, layer == raw && !raw.empty(), std::to_string(raw.size()) + " rows");
}

// A copy of `text` with its first `from` made `to`, written beside the files as `name`.
QString changedFile(const QString& name, QByteArray text, const QByteArray& from, const QByteArray& to)
{
    const QString path = QFileInfo(g_products).absolutePath() + u'/' + name;
    text.replace(text.indexOf(from), from.size(), to);
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(text) > 0 ? path : QString();
}

// Both sides store the same rows from the files, and refuse the same files with an impossible value:
// the products file with a fat of 150 g in 100 g (loaded alone: the program would make the products a
// collection names), and the collection with a row's net weight above its gross weight, or with a dish
// nested in itself (the products loaded, nothing of the collection).
bool sameLoads()
{
    const QString fat = changedFile(QStringLiteral("Продукты жир.xml"), productsFile(), "<fat>1,5</fat>", "<fat>150</fat>");
    const QString net = changedFile(QStringLiteral("Сборник нетто.xml"), collectionFile(), "<netto>10</netto>", "<netto>13</netto>");
    const QString self = changedFile(QStringLiteral("Сборник в себе.xml"), collectionFile(), "<isCard>0</isCard><isComment>0</isComment><brutto>12,5</brutto><netto>10</netto>",
                                     "<isCard>0</isCard><isComment>0</isComment><brutto>12,5</brutto><netto>10</netto></ingredient><ingredient><name>Блюдо 1</name><isCard>1</isCard><isComment>0</isComment><brutto>0</brutto><netto>0</netto>");
    return sameRows("LoadPackage", g_products, g_collection) & sameRows("FatRefused", fat, QString())
           & sameRows("NetRefused", g_products, net) & sameRows("NestingRefused", g_products, self);
}

// A load is a few tens of milliseconds: a run of each side loads both files three times, each time into
// a fresh copy of the file made and opened outside the timing (the user loads into a file already
// open; the raw side's connection reads the schema first, as the program's does when it opens), and the
// sides' runs take turns. The program's steady loads have the statements translated by the loads
// before them. Its first load after an opening is the cold one, the first after the program's start:
// the statement translations its earlier connections made forgotten before the copy is opened, then one
// load timed, the sides in turn. That is the only cold figure (a separate "cold" pair would time the
// same thing twice). The raw side keeps nothing between its connections, so its first load is timed as
// its others are. Both within 2.5 of the raw side's (the first load took 1.67 to 1.96 of the raw
// side's in seven runs on a busy machine, the steady ones 1.71 to 1.86).
constexpr int LoadsPerRun = 3;
constexpr int LoadRuns = 15;
constexpr int LoadOpenings = 11;

void layerLoad(bench::Stopwatch& watch, bool cold)
{
    freshCopy();
    if (cold)
        db::forgetSharedTranslations();
    appState().currentDatabase = db::Database::open(g_work, true);
    watch.start();
    loadLayer();
    watch.stop();
    appState().currentDatabase->close();
    appState().currentDatabase.reset();
}

void rawLoad(bench::Stopwatch& watch)
{
    freshCopy();
    sqlite3* db = bench::RawOpen(g_work, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
    bench::RawAsTheLayer(db);
    bench::RawExec(db, "SELECT count(*) FROM sqlite_master");
    watch.start();
    loadRaw(db);
    watch.stop();
    sqlite3_close(db);
}

bool loadInTurn()
{
    const bench::TurnSide layer{"LoadPackage_Layer",
                                [](bench::Stopwatch& watch) {
                                    for (int i = 0; i < LoadsPerRun; ++i)
                                        layerLoad(watch, false);
                                },
                                [](bench::Stopwatch& watch) { layerLoad(watch, true); }};
    const bench::TurnSide raw{"LoadPackage_Raw",
                              [](bench::Stopwatch& watch) {
                                  for (int i = 0; i < LoadsPerRun; ++i)
                                      rawLoad(watch);
                              },
                              [](bench::Stopwatch& watch) { rawLoad(watch); }};
    const auto [layerTimes, rawTimes] = bench::TimeInTurn(layer, raw, LoadRuns, LoadOpenings);
    return bench::PrintGrowth("LoadPackage", layerTimes, rawTimes, 2.5, (std::to_string(LoadsPerRun) + " loads").c_str(), 2.5);
}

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
    return sameLoads();
}

}  // namespace

int main(int argc, char** argv)
{
    return bench::RunBenchmarkProgram(argc, argv,
                                      {[](const QString& home) { return prepare(home); },
                                       [] { return loadInTurn() ? bench::Outcome::GoalsMet : bench::Outcome::GoalMissed; },
                                       [] { appState().currentDatabase.reset(); }});
}
