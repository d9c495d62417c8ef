// The record dialog against raw work on the same lists:
//  - Replacement: loading a new replacement (two lists of 10,000 products each) in the record dialog
//    (raw: the list query stepped through the SQLite C API, the same texts and ids added to two plain
//    combo boxes).
//  - Product: loading a new product (code 12) with 40 vitamins, proposals over 10,000 products and three
//    lists (raw: the vitamin rows, the three proposal queries, the group, unit, period and rounding
//    lists, the new product's group and the base currency stepped through the SQLite C API into plain
//    combo boxes, one line edit per vitamin and the price's caption).
// Before timing both sides are checked to list the same items (the product: the same groups, units and
// vitamins, and the same price caption). The two sides then take turns, loads against loads on the
// connection each holds to its own copy of the file, in CPU time (support/TurnTiming.h), the ratio the
// median of the rounds'; beside it the first load after a fresh opening of the file (the statement
// translations the layer's connections share forgotten). Goals: the replacement within 1.8 (its first
// use 1.2), the product within 2 (its first use 2.2). Build with CMAKE_BUILD_TYPE=Release.

#include "data/common/AppState.h"
#include "data/common/WindowCodes.h"
#include "data/maintenance/OpenAndVerifyDatabase.h"
#include "platform/db/Database.h"
#include "platform/db/ProcessConnections.h"
#include "records/RecordDialogWidget.h"
#include "support/RatioBenchmark.h"
#include "support/RawSql.h"
#include "support/TurnTiming.h"

#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <functional>

namespace {

QString g_path;

void makeDatabase(const QString& path)
{
    OpenAndVerifyDatabase(path, true);
    OpenAndVerifyDatabase(path, false);
    auto database = db::Database::open(path, true);
    database->beginTrans();
    // The units the products are counted in, so that the list of units is compared with something in it.
    for (const char* unit : {"кг", "г", "л", "шт", "упак"})
        database->execute(QStringLiteral("INSERT INTO ed_izmer (ename, koef) VALUES (\"%1\", 1000)").arg(QString::fromUtf8(unit)));
    for (int i = 0; i < 10000; ++i)
        database->execute(QStringLiteral("INSERT INTO products (pname, id_ed_izmer) VALUES (\"Продукт %1\", 1)").arg(i, 5, 10, QLatin1Char('0')));
    for (int v = 0; v < 40; ++v)
        database->execute(QStringLiteral("INSERT INTO vitamin (vname, shname, ispCard) VALUES (\"Вещество %1\", \"V%1\", -1)").arg(v));
    for (int g = 0; g < 30; ++g)
        database->execute(QStringLiteral("INSERT INTO product_group (pname) VALUES (\"Группа %1\")").arg(g));
    database->execute(QStringLiteral("UPDATE products SET time_period=2, rule_okr=3, id_product_group=1"));
    database->commitTrans();
}

// A new replacement's dialog loaded on the connection the program holds.
void replacementLayer()
{
    appState().windowCode = KindReplacements;
    appState().currentRecordId = 0;
    RecordDialogWidget dialog;
    dialog.load();
    benchmark::DoNotOptimize(dialog.comboCount(1));
}

// A new product's dialog loaded on the connection the program holds.
void productLayer()
{
    appState().windowCode = KindProducts;
    appState().currentRecordId = 0;
    appState().presetId2 = 1;
    RecordDialogWidget dialog;
    dialog.load();
    benchmark::DoNotOptimize(dialog.fieldCount());
}

// The base currency's short name, and the new product's price caption that names it.
const char* const kCurrencySql = "select shnamev from valuta where status=-1";

QString priceCaption(sqlite3_stmt* st)
{
    return QStringLiteral("Плановая цена, ") + QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 0))) +
           QStringLiteral(", на ед. измер.");
}

void productRaw(sqlite3* h)
{
    auto rows = [h](const char* sql, const std::function<void(sqlite3_stmt*)>& each) {
        sqlite3_stmt* st = nullptr;
        sqlite3_prepare_v2(h, sql, -1, &st, nullptr);
        while (sqlite3_step(st) == SQLITE_ROW)
            each(st);
        sqlite3_finalize(st);
    };
    QWidget panel;
    QComboBox lists[4];
    const char* listSql[] = {"select id, pname from product_group order by pname", "select id, ename from ed_izmer",
                             "select 1, 'часов' union all select 2, 'суток'", "select 1, '0' union all select 2, '1'"};
    for (int l = 0; l < 4; ++l)
        rows(listSql[l], [&](sqlite3_stmt* st) {
            lists[l].addItem(QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 1))), sqlite3_column_int(st, 0));
        });
    for (const char* sql : {"select count(id),time_period from products group by time_period order by count(id) desc",
                            "select count(id),id_ed_izmer from products group by id_ed_izmer order by count(id) desc",
                            "select count(id),rule_okr from products where rule_okr is not null group by rule_okr order by count(id) desc"})
        rows(sql, [](sqlite3_stmt* st) { benchmark::DoNotOptimize(sqlite3_column_int(st, 1)); });
    QList<QLineEdit*> edits;
    rows("select id, shname from vitamin order by id", [&](sqlite3_stmt* st) {
        auto* e = new QLineEdit(&panel);
        e->setText(QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 1))));
        edits << e;
    });
    for (int f = 0; f < 12; ++f)
        edits << new QLineEdit(&panel);
    // The group the new product is made in, and the price's caption with the base currency's short name.
    rows("select * from product_group where id=1", [](sqlite3_stmt* st) { benchmark::DoNotOptimize(sqlite3_column_int(st, 0)); });
    auto* price = new QLabel(&panel);
    rows(kCurrencySql, [price](sqlite3_stmt* st) { price->setText(priceCaption(st)); });
    benchmark::DoNotOptimize(edits.size());
}

void replacementRaw(sqlite3* h)
{
    QComboBox first;
    QComboBox second;
    for (QComboBox* box : {&first, &second}) {
        sqlite3_stmt* st = nullptr;
        sqlite3_prepare_v2(h, "select id, pname from products order by pname", -1, &st, nullptr);
        while (sqlite3_step(st) == SQLITE_ROW) {
            const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(st, 1));
            box->addItem(QString::fromUtf8(text), sqlite3_column_int(st, 0));
        }
        sqlite3_finalize(st);
    }
    benchmark::DoNotOptimize(second.count());
}

// The items of the dialog's product lists against the raw query's, in order.
bool sameItems()
{
    appState().currentDatabase = db::Database::open(g_path, true);
    appState().windowCode = KindReplacements;
    appState().currentRecordId = 0;
    QStringList shown[2];
    {
        RecordDialogWidget dialog;
        dialog.load();
        for (int box = 0; box < 2; ++box)
            for (int i = 0; i < dialog.comboCount(box); ++i)
                shown[box] << dialog.comboItemText(box, i);
    }
    appState().currentDatabase.reset();
    QStringList raw;
    sqlite3* h = bench::RawOpen(g_path, SQLITE_OPEN_READONLY);
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(h, "select id, pname from products order by pname", -1, &st, nullptr);
    while (sqlite3_step(st) == SQLITE_ROW)
        raw << QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 1)));
    sqlite3_finalize(st);
    sqlite3_close(h);
    return bench::Agree("Replacement", !raw.isEmpty() && shown[0] == raw && shown[1] == raw,
                        std::to_string(shown[0].size()) + " and " + std::to_string(shown[1].size()) + " items, raw " +
                            std::to_string(raw.size()));
}


// The new product's dialog lists the groups and units the raw side reads and labels a field with each
// vitamin's short name.
bool sameProductLists()
{
    QStringList rawGroups, rawUnits, rawVitamins;
    sqlite3* h = bench::RawOpen(g_path, SQLITE_OPEN_READONLY);
    const auto read = [h](const char* sql, QStringList& out) {
        sqlite3_stmt* st = nullptr;
        sqlite3_prepare_v2(h, sql, -1, &st, nullptr);
        while (sqlite3_step(st) == SQLITE_ROW)
            out << QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)));
        sqlite3_finalize(st);
    };
    read("select pname from product_group", rawGroups);
    read("select ename from ed_izmer", rawUnits);
    read("select shname from vitamin", rawVitamins);
    QString rawPrice;
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(h, kCurrencySql, -1, &st, nullptr);
    if (sqlite3_step(st) == SQLITE_ROW)
        rawPrice = priceCaption(st);
    sqlite3_finalize(st);
    sqlite3_close(h);
    rawGroups.sort();
    rawUnits.sort();

    appState().currentDatabase = db::Database::open(g_path, true);
    appState().windowCode = KindProducts;
    appState().currentRecordId = 0;
    appState().presetId2 = 1;
    bool groups = false, units = false;
    QStringList labels;
    {
        RecordDialogWidget dialog;
        dialog.load();
        for (int i = 0; i < dialog.fieldCount(); ++i) {
            labels << dialog.labelText(i).trimmed();
            QStringList items;
            for (int k = 0; k < dialog.comboCount(i); ++k)
                items << dialog.comboItemText(i, k);
            items.sort();
            groups = groups || (!items.isEmpty() && items == rawGroups);
            units = units || (!items.isEmpty() && items == rawUnits);
        }
    }
    appState().currentDatabase.reset();
    int labelled = 0;
    for (const QString& v : rawVitamins)
        labelled += labels.contains(v) ? 1 : 0;
    const bool priced = !rawPrice.isEmpty() && labels.contains(rawPrice);
    return bench::Agree("Product", groups && units && !rawVitamins.isEmpty() && labelled == rawVitamins.size() && priced,
                        std::to_string(rawGroups.size()) + " groups, " + std::to_string(rawUnits.size()) + " units, " +
                            std::to_string(labelled) + " of " + std::to_string(rawVitamins.size()) + " vitamins labelled, price caption " +
                            (priced ? "" : "NOT ") + "as the raw side's «" + rawPrice.toStdString() + "»");
}

// Each side holds its own copy of the file, as the program holds its file for itself, and the two are
// open at once while they take turns.
QString rawPath() { return g_path + QStringLiteral(".raw"); }

// The data made in the run's folder and both sides checked to agree.
bool prepare(const QString& path)
{
    g_path = path;
    makeDatabase(g_path);
    QFile::remove(rawPath());
    if (!QFile::copy(g_path, rawPath()))
        return false;
    const bool replacement = sameItems();
    return sameProductLists() && replacement;
}

// A dialog's load is a few milliseconds: a run loads it `perRun` times on the connection each side holds;
// the first use after an opening loads it once on a connection opened afresh (the layer's statement
// translations forgotten), as the user's first dialog after the file is opened.
bench::TurnPair dialogPair(const char* name, void (*layerLoad)(), void (*rawLoad)(sqlite3*), int perRun, double goal, double firstGoal,
                           sqlite3*& raw)
{
    const auto repeat = [perRun](bench::Stopwatch& watch, const std::function<void()>& load) {
        watch.start();
        for (int i = 0; i < perRun; ++i)
            load();
        watch.stop();
    };
    bench::TurnPair pair;
    pair.name = name;
    pair.layer = {std::string(name) + "_Layer", [=](bench::Stopwatch& w) { repeat(w, layerLoad); },
                  [=](bench::Stopwatch& w) {
                      appState().currentDatabase.reset();
                      db::forgetSharedTranslations();
                      appState().currentDatabase = db::Database::open(g_path, true);
                      w.start();
                      layerLoad();
                      w.stop();
                  }};
    pair.raw = {std::string(name) + "_Raw", [=, &raw](bench::Stopwatch& w) { repeat(w, [&] { rawLoad(raw); }); },
                [=, &raw](bench::Stopwatch& w) {
                    sqlite3_close(raw);
                    raw = bench::RawOpen(rawPath(), SQLITE_OPEN_READONLY);
                    w.start();
                    rawLoad(raw);
                    w.stop();
                }};
    pair.goal = goal;
    pair.firstGoal = firstGoal;
    pair.unit = std::to_string(perRun) + " loads";
    return pair;
}

// The first load after an opening reads the lists and translates the dialog's statements once: the
// replacement's within 1.2 of the raw side's (measured 0.72 to 0.87 in nine rounds at a load of 7 to 23), the
// product's within 2.2 (measured 1.39 to 1.65: besides the labels of its 52 fields and its typed lists,
// which the raw side does not build, the dialog translates its dozen statements once, the lookups of a
// whole row reading the tables' layouts, about 2 ms of its 11).
bool dialogsInTurn()
{
    appState().currentDatabase = db::Database::open(g_path, true);
    sqlite3* raw = bench::RawOpen(rawPath(), SQLITE_OPEN_READONLY);
    const bool met = bench::TimePairsInTurn({dialogPair("Replacement", replacementLayer, replacementRaw, 3, 1.8, 1.2, raw),
                                             dialogPair("Product", productLayer, productRaw, 8, 2.0, 2.2, raw)});
    sqlite3_close(raw);
    appState().currentDatabase.reset();
    return met;
}

}  // namespace

int main(int argc, char** argv)
{
    return bench::RunBenchmarkProgram(argc, argv,
                                      {[](const QString& home) { return prepare(home + QStringLiteral("/revoded.db")); },
                                       [] { return dialogsInTurn() ? bench::Outcome::GoalsMet : bench::Outcome::GoalMissed; },
                                       [] { appState().currentDatabase.reset(); }});
}
