// The list window's reload (`ref`) against the raw work:
//  - Products: the products list (code 12) of one group of 10,000 products;
//  - TechCards: the tech cards list (code 32) of one category of 10,000 cards with 5 calculation
//    vitamins (content and loss cells of each);
// raw: the same rows read through the SQLite C API and the same texts put into a plain QTreeWidget,
// one item per row (the storage and rounding texts made by the query, numbers with a decimal comma).
// Before timing both are checked to show the same texts in every row, in the same order, and the window
// to show them as it opens. The two sides then take turns, reload against reload on the connection each
// holds to its own copy of the file, in CPU time (support/TurnTiming.h), the ratio the median of the
// rounds'; beside it the first use after a fresh opening of the file (the statement translations the
// layer's connections share forgotten): the window opened, reading its rows as it opens, against a tree
// made and filled. Goals: within 2, the first use within 1.7 (the products) and 1.3 (the cards). Build
// with CMAKE_BUILD_TYPE=Release for meaningful figures.

#include "data/common/AppState.h"
#include "data/common/WindowCodes.h"
#include "data/maintenance/OpenAndVerifyDatabase.h"
#include "lists/ListWindowWidget.h"
#include "platform/controls/ListViewControl.h"
#include "platform/core/Settings.h"
#include "platform/db/Database.h"
#include "platform/db/ProcessConnections.h"
#include "support/RatioBenchmark.h"
#include "support/RawSql.h"
#include "support/TurnTiming.h"

#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QTreeWidget>

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <memory>

namespace {

constexpr int Rows = 10000;
QString g_path;

void fillDatabase()
{
    auto& db = *appState().currentDatabase;
    db.beginTrans();
    db.execute(QStringLiteral("DELETE FROM ed_izmer"));
    db.execute(QStringLiteral("INSERT INTO ed_izmer (id, ename, koef) VALUES (1, 'кг', 1000)"));
    db.execute(QStringLiteral("INSERT INTO product_group (id, pname) VALUES (1, 'Группа')"));
    db.execute(QStringLiteral("INSERT INTO type_meal (id, tname) VALUES (1, 'Категория')"));
    db.execute(QStringLiteral("INSERT INTO type_culinary (id, cname) VALUES (1, 'Варка')"));
    db.execute(QStringLiteral("DELETE FROM receptur"));
    db.execute(QStringLiteral("INSERT INTO receptur (id, namev, namesh) VALUES (1, 'Сборник', 'Сб')"));
    db.execute(QStringLiteral("UPDATE vitamin SET ispCard=0"));
    for (int v = 1; v <= 5; ++v)
        db.execute(QStringLiteral("INSERT INTO vitamin (id, vname, shname, ispCard) VALUES (%1, 'Витамин %1', 'V%1', -1)")
                       .arg(1000 + v));
    auto products = db.openRecordset(QStringLiteral("products"));
    auto cards = db.openRecordset(QStringLiteral("card_recipes"));
    auto vitamins = db.openRecordset(QStringLiteral("card_vitamin"));
    for (int i = 1; i <= Rows; ++i) {
        products->addNew();
        products->setValue(QStringLiteral("pname"), QStringLiteral("Продукт %1").arg(i, 5, 10, QLatin1Char('0')));
        products->setValue(QStringLiteral("id_product_group"), 1);
        products->setValue(QStringLiteral("id_ed_izmer"), 1);
        products->setValue(QStringLiteral("protein"), 1.5);
        products->setValue(QStringLiteral("fat"), 2.25);
        products->setValue(QStringLiteral("carbohyd"), 10);
        products->setValue(QStringLiteral("calories"), 120);
        products->update();
        cards->addNew();
        cards->setValue(QStringLiteral("cname"), QStringLiteral("Блюдо %1").arg(i));
        cards->setValue(QStringLiteral("number"), QString::number(i));
        cards->setValue(QStringLiteral("numrec"), QString::number(i % 500));
        cards->setValue(QStringLiteral("id_type_meal"), 1);
        cards->setValue(QStringLiteral("id_type_culinary"), 1);
        cards->setValue(QStringLiteral("id_receptur"), 1);
        cards->setValue(QStringLiteral("protein"), 3.5);
        cards->setValue(QStringLiteral("cost"), 12.5);
        cards->update();
    }
    auto ids = db.openRecordset(QStringLiteral("select id from card_recipes"), db::RecordsetType::Snapshot);
    for (; !ids->eof(); ids->moveNext())
        for (int v = 1; v <= 5; ++v) {
            vitamins->addNew();
            vitamins->setValue(QStringLiteral("id_card_recipes"), ids->value(0));
            vitamins->setValue(QStringLiteral("id_vitamin"), 1000 + v);
            vitamins->setValue(QStringLiteral("kol"), v * 0.5);
            vitamins->setValue(QStringLiteral("kolpr"), v);
            vitamins->update();
        }
    db.commitTrans();
}

// The list of `code` chosen to open on its first group (the settings it reads as it opens).
void chooseList(int code)
{
    SaveSetting(QStringLiteral("User"), QStringLiteral("DG") + QString::number(code), QStringLiteral("0"));
    SaveSetting(QStringLiteral("User"), QStringLiteral("DG_TIP") + QString::number(code), QStringLiteral("0"));
    appState().windowCode = code;
}

// The list window of `code` opened: it reads its rows as it opens.
std::unique_ptr<ListWindowWidget> openList(int code)
{
    chooseList(code);
    return std::make_unique<ListWindowWidget>();
}

// The text of column `c` as the list shows it: numbers with a decimal comma and whole ones without a
// fraction (SQLite's own fifteen digits, which the data here never writes with an exponent).
QString rawText(sqlite3_stmt* st, int c)
{
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(st, c));
    if (sqlite3_column_type(st, c) != SQLITE_FLOAT)
        return QString::fromUtf8(text, sqlite3_column_bytes(st, c));
    char number[64];
    int n = std::min(sqlite3_column_bytes(st, c), int(sizeof number));
    std::memcpy(number, text, size_t(n));
    if (n > 2 && number[n - 2] == '.' && number[n - 1] == '0')
        n -= 2;
    for (int i = 0; i < n; ++i)
        if (number[i] == '.')
            number[i] = ',';
    return QString::fromLatin1(number, n);
}

// An amount of money (as rawText gives it) as the list shows it: to the kopeck, with the thousands
// grouped by a no-break space.
QString rawMoney(QString text)
{
    if (text.isEmpty())
        return text;
    const double kopecks = std::nearbyint(text.replace(QLatin1Char(','), QLatin1Char('.')).toDouble() * 100);
    QString digits = QString::number(std::fabs(kopecks) / 100, 'f', 2);
    for (qsizetype at = digits.size() - 6; at > 0; at -= 3)
        digits.insert(at, QChar(0x00A0));
    digits.replace(QLatin1Char('.'), QLatin1Char(','));
    return kopecks < 0 ? QLatin1Char('-') + digits : digits;
}

// Reads the rows of `sql` as texts, one list per row.
std::vector<QStringList> rawRows(sqlite3* h, const char* sql)
{
    std::vector<QStringList> rows;
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(h, sql, -1, &st, nullptr);
    const int n = sqlite3_column_count(st);
    while (sqlite3_step(st) == SQLITE_ROW) {
        QStringList row;
        row.reserve(n);
        for (int c = 0; c < n; ++c)
            row << rawText(st, c);
        rows.push_back(std::move(row));
    }
    sqlite3_finalize(st);
    return rows;
}

void showRaw(QTreeWidget& tree, const std::vector<QStringList>& rows)
{
    tree.clear();
    for (const QStringList& r : rows) {
        auto* item = new QTreeWidgetItem;
        for (int c = 0; c < r.size(); ++c)
            item->setText(c + 1, r.at(c));
        tree.addTopLevelItem(item);
    }
}

// The raw side reads its own copy of the file: each side holds its file for itself, as the program
// does, and the two are open at once while they take turns.
QString rawPath() { return g_path + QStringLiteral(".raw"); }

sqlite3* rawOpen() { return bench::RawOpen(rawPath(), SQLITE_OPEN_READONLY); }

std::vector<QStringList> productRows(sqlite3* h)
{
    return rawRows(h, "SELECT p.pname, e.ename, p.schif, p.protein, p.fat, p.carbohyd, p.calories, "
                      "ifnull(p.time_storage, '') || ' ' || CASE p.time_period WHEN 1 THEN 'час.' WHEN 2 THEN 'сут.' "
                      "WHEN 3 THEN 'нед.' WHEN 4 THEN 'мес.' WHEN 5 THEN 'г.' ELSE '' END, CASE p.rule_okr WHEN 1 "
                      "THEN 'целых (1)' WHEN 2 THEN 'десятых (1,5)' WHEN 3 THEN 'сотых (1,55)' WHEN 4 THEN "
                      "'тысячных (1,555)' ELSE '' END, p.procNe, p.plpris, p.P_NDS, p.id FROM products p, "
                      "ed_izmer e WHERE p.id_ed_izmer=e.id AND p.id_product_group=1 ORDER BY p.pname");
}

std::vector<QStringList> techCardRows(sqlite3* h)
{
    const auto vitamins = rawRows(h, "SELECT cv.id_card_recipes, v.shname, cv.kol, cv.kolpr FROM card_vitamin cv, "
                                     "vitamin v WHERE cv.id_vitamin=v.id");
    // Content and loss of the five vitamins (short names V1001 to V1005) by card.
    QHash<QString, std::array<std::pair<QString, QString>, 5>> byCard;
    for (const QStringList& v : vitamins) {
        const int slot = v.at(1).mid(1).toInt() - 1001;
        if (slot >= 0 && slot < 5)
            byCard[v.at(0)][size_t(slot)] = {v.at(2), v.at(3)};
    }
    const std::vector<QStringList> cards = rawRows(
        h, "SELECT c.number, c.numrec, c.cname, c.protein, c.fat, c.carbohyd, c.calories, tc.cname, r.namesh, c.cost, "
           "c.pr_protein, c.pr_fat, c.pr_carbohyd, c.pr_call, c.description, c.orgOc, c.id FROM card_recipes c "
           "LEFT JOIN type_culinary tc ON c.id_type_culinary=tc.id LEFT JOIN receptur r ON r.id=c.id_receptur "
           "WHERE c.id_type_meal=1 ORDER BY c.numrec");
    // In the list's order: the first seven columns, the contents, seven more, the losses, the last three.
    std::vector<QStringList> rows;
    rows.reserve(cards.size());
    for (const QStringList& card : cards) {
        const auto cells = byCard.value(card.last());
        QStringList row = card.mid(0, 7);
        for (const auto& cell : cells)
            row << cell.first;
        row << card.mid(7, 7);
        row[7 + 5 + 2] = rawMoney(card.at(9));   // the cost, in money
        for (const auto& cell : cells)
            row << cell.second;
        row << card.mid(14);
        rows.push_back(std::move(row));
    }
    return rows;
}

// The list shows the raw rows in the same order: every shown column (the hidden key column aside) holds
// the raw row's texts, row by row, and the list holds nothing else.
bool sameRows(const char* name, int code, std::vector<QStringList> (*raw)(sqlite3*))
{
    std::vector<QStringList> shown;
    int opened = 0;
    {
        auto list = openList(code);
        // The window read its rows as it opened (what the first use after an opening times).
        opened = list->masterList().rowCount();
        list->ref();
        const ListViewControl& l = list->masterList();
        for (int r = 1; r <= l.rowCount(); ++r) {
            QStringList texts;
            for (int c = 2; c <= l.columnCount(); ++c)
                texts << l.text(r, c);
            shown.push_back(texts);
        }
    }
    sqlite3* h = rawOpen();
    const std::vector<QStringList> rows = raw(h);
    sqlite3_close(h);
    bool same = shown.size() == rows.size() && !rows.empty() && size_t(opened) == rows.size();
    std::string detail = std::to_string(rows.size()) + " rows, " + std::to_string(opened) + " as the window opened";
    for (size_t r = 0; same && r < rows.size(); ++r) {
        same = shown[r] == rows[r];
        if (!same)
            detail += ", row " + std::to_string(r + 1) + ": " + shown[r].join(QLatin1Char('|')).toStdString() + " against "
                + rows[r].join(QLatin1Char('|')).toStdString();
    }
    return bench::Agree(name, same, detail);
}

bool prepare(const QString& path)
{
    g_path = path;
    if (!OpenAndVerifyDatabase(g_path, true) || !OpenAndVerifyDatabase(g_path, false))
        return false;
    appState().currentDatabase = db::Database::open(g_path, true);
    fillDatabase();
    appState().currentDatabase.reset();
    QFile::remove(rawPath());
    if (!QFile::copy(g_path, rawPath()))
        return false;
    appState().currentDatabase = db::Database::open(g_path, true);
    return sameRows("Products", KindProducts, productRows) & sameRows("TechCards", KindTechCards, techCardRows);
}

// A reload of 10,000 rows is tens of milliseconds: a run is one reload of the open window (`ref`) against
// the raw rows read and shown in a tree made beforehand; the first use after an opening is the window
// opened on a connection opened afresh (the statement translations forgotten), which reads its rows as it
// opens, against a tree made and filled on a raw connection opened afresh.
bench::TurnPair listPair(const char* name, int code, std::vector<QStringList> (*raw)(sqlite3*), int columns, double goal,
                         double firstGoal, std::unique_ptr<ListWindowWidget>& list, sqlite3*& h, QTreeWidget& tree)
{
    bench::TurnPair pair;
    pair.name = name;
    pair.layer = {std::string(name) + "_Layer",
                  [&list](bench::Stopwatch& w) {
                      w.start();
                      list->ref();
                      w.stop();
                  },
                  [&list, code](bench::Stopwatch& w) {
                      list.reset();
                      appState().currentDatabase.reset();
                      db::forgetSharedTranslations();
                      appState().currentDatabase = db::Database::open(g_path, true);
                      chooseList(code);
                      w.start();
                      list = std::make_unique<ListWindowWidget>();
                      w.stop();
                  }};
    pair.raw = {std::string(name) + "_Raw",
                [&h, &tree, raw](bench::Stopwatch& w) {
                    w.start();
                    showRaw(tree, raw(h));
                    w.stop();
                },
                [&h, raw, columns](bench::Stopwatch& w) {
                    sqlite3_close(h);
                    h = rawOpen();
                    w.start();
                    QTreeWidget fresh;
                    fresh.setColumnCount(columns);
                    showRaw(fresh, raw(h));
                    w.stop();
                }};
    pair.goal = goal;
    pair.firstGoal = firstGoal;
    pair.unit = "one reload";
    return pair;
}

bool listInTurn(const char* name, int code, std::vector<QStringList> (*raw)(sqlite3*), int columns, double goal, double firstGoal)
{
    std::unique_ptr<ListWindowWidget> list = openList(code);
    sqlite3* h = rawOpen();
    QTreeWidget tree;
    tree.setColumnCount(columns);
    const bool met = bench::TimePairInTurn(listPair(name, code, raw, columns, goal, firstGoal, list, h, tree));
    list.reset();
    sqlite3_close(h);
    return met;
}

// The window's opening after the file's against the tree made and filled: the products' within 1.7
// (measured 1.15 to 1.34 in nine rounds at a load of 7 to 23), the cards' within 1.3 (measured 0.86 to
// 0.98; the raw side gathers the vitamins' cells by card itself).
bool listsInTurn()
{
    const bool products = listInTurn("Products", KindProducts, productRows, 14, 2.0, 1.7);
    const bool cards = listInTurn("TechCards", KindTechCards, techCardRows, 28, 2.0, 1.3);
    return products && cards;
}

}  // namespace

int main(int argc, char** argv)
{
    return bench::RunBenchmarkProgram(argc, argv,
                                      {[](const QString& home) { return prepare(home + QStringLiteral("/revoded.db")); },
                                       [] { return listsInTurn() ? bench::Outcome::GoalsMet : bench::Outcome::GoalMissed; },
                                       [] { appState().currentDatabase.reset(); }});
}
