// A short day read on paper, in the running program on the shipped database: the sample day cut to four
// dishes, three eater types of different counts (the staff one of them), a store holding about half of
// what the day needs and the sugar in two batches at different prices, issued through the
// menu-requirement; then every paper of the day is read per eater type against what the file holds of
// the issue.
#include "OnAShippedDatabase.h"
#include "support/AddRow.h"
#include "support/ShortDay.h"
#include "support/ScriptedMessages.h"
#include "support/WhenModal.h"

#include "RunningProgram.h"
#include "SampleMenuRequirement.h"
#include "data/common/AppState.h"
#include "data/common/OfficeHelpers.h"
#include "logic/stock/DocumentTotal.h"
#include "logic/stock/menureq/MenuRequirementWork.h"
#include "menus/MenuReqWindow.h"
#include "platform/db/Database.h"
#include "platform/db/JetValue.h"
#include "platform/db/Recordset.h"
#include "platform/sheet/Workbook.h"
#include "platform/sheet/Worksheet.h"
#include "printing/menureq/MenuReqPrintParametersDialog.h"
#include "dialogs/ReportParameterDialog.h"
#include "lists/ListWindowWidget.h"
#include "platform/controls/ListViewControl.h"
#include "store/StoreDocumentWindow.h"
#include "shell/MainWindow.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QDateEdit>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <map>
#include <set>

namespace {

// The sugar's later batch kept as the product is, in kilograms, or in grams: what a type was given then
// holds parts of a gram.
struct LaterBatch {
    const char* name;
    bool inGrams;
};

class HalfCoveredDayPapers : public OnAShippedDatabase, public ::testing::WithParamInterface<LaterBatch> {
protected:
    static constexpr long long kNursery = 1, kGarden = 2;
    static constexpr int kNurseryEaters = 12, kGardenEaters = 29, kStaffEaters = 5;
    long long staff = 0;
    bool laterInGrams = GetParam().inGrams;

    db::Database* database = nullptr;
    long long dayMenu = 0, saved = 0, expense = 0, sugar = 0;

    QVariant value(const QString& sql) { return database->openRecordset(sql)->value(0); }

    // What the file holds of the issue, per product name and eater type short name.
    struct TypeIssue {
        double gross = 0, net = 0;   // the menu-requirement's need
        double given = 0;            // what the expense's lines gave, in the product's unit
        double cost = 0;             // their sums, as the expense adds them
    };
    struct Issue {
        std::map<std::pair<QString, QString>, TypeIssue> perType;
        std::map<QString, double> typeCost;       // by type
        std::map<QString, long long> eaters;      // by type
        std::map<QString, QString> code;          // by type: its code
        std::map<QString, bool> staff;            // by type
        std::map<QString, TypeIssue> perProduct;  // every type
        std::map<QString, std::set<double>> prices;   // by product: its batches' prices in its unit
        double sum = 0;                           // the expense's stored sum
        // What a net figure states of what was given: the net need where the whole gross need was given,
        // else its part as the gross need's; none where nothing was given.
        double netShare(const TypeIssue& t) const
        {
            if (t.given <= 0)
                return 0;
            if (t.gross <= 0 || t.given >= t.gross * (1 - 1e-9))
                return t.net;
            return t.net * t.given / t.gross;
        }
    };
    Issue readIssue()
    {
        Issue issue;
        for (auto rs = database->openRecordset(QStringLiteral("select p.pname, t.shname, sum(m.kolv), sum(m.kolNv) from menutr_point as m, products as p, "
                                                              "type_eating as t where m.idm=%1 and p.id=m.id_product and t.id=m.id_type_eating "
                                                              "group by p.pname, t.shname").arg(saved));
             !rs->eof(); rs->moveNext()) {
            TypeIssue& t = issue.perType[{rs->value(0).toString().trimmed(), rs->value(1).toString().trimmed()}];
            t.gross = rs->value(2).toDouble();
            t.net = rs->value(3).toDouble();
        }
        // Each line's sum as the expense holds it: the lines of one batch add up to the batch's quantity in
        // the expense times its price rounded once, each line within a kopeck of its own quantity × price.
        const std::map<long long, double> lineSums = StoreDocumentLineSums(*database, 22, expense);
        std::map<long long, std::pair<double, double>> batchMoney;   // by batch: its quantity and price
        std::map<long long, double> batchLines;                      // by batch: its lines' sums
        for (auto rs = database->openRecordset(QStringLiteral("select p.pname, t.shname, x.quantity, e.koef, e2.koef, s.cost, x.id, s.id from expense as x, "
                                                              "storage as s, ed_izmer as e, products as p, ed_izmer as e2, type_eating as t where "
                                                              "x.id_expence_docum=%1 and s.id=x.id_storage and e.id=s.id_ed_izmer and p.id=s.id_product and "
                                                              "e2.id=p.id_ed_izmer and t.id=x.id_type_eating").arg(expense));
             !rs->eof(); rs->moveNext()) {
            const QString product = rs->value(0).toString().trimmed(), type = rs->value(1).toString().trimmed();
            TypeIssue& t = issue.perType[{product, type}];
            const double quantity = rs->value(2).toDouble() * rs->value(3).toDouble() / rs->value(4).toDouble();
            const double cost = lineSums.at(rs->value(6).toLongLong());
            EXPECT_LT(std::abs(cost - rs->value(2).toDouble() * rs->value(5).toDouble()), 0.01) << product.toStdString() << ", " << type.toStdString();
            batchMoney[rs->value(7).toLongLong()].first += rs->value(2).toDouble();
            batchMoney[rs->value(7).toLongLong()].second = rs->value(5).toDouble();
            batchLines[rs->value(7).toLongLong()] += cost;
            t.given += quantity;
            t.cost += cost;
            issue.typeCost[type] += cost;
            issue.prices[product].insert(rs->value(5).toDouble() * rs->value(4).toDouble() / rs->value(3).toDouble());
        }
        for (const auto& [batch, money] : batchMoney)
            EXPECT_NEAR(batchLines[batch], db::JetValue::roundMoney(money.first * money.second), 1e-9) << "batch " << batch;
        for (const auto& [key, t] : issue.perType) {
            TypeIssue& p = issue.perProduct[key.first];
            p.gross += t.gross;
            p.net += t.net;
            p.given += t.given;
            p.cost += t.cost;
        }
        for (auto rs = database->openRecordset(QStringLiteral("select t.shname, max(q.quantity), t.Kod, t.pes from quantity_eating as q, day_menu_point as d, "
                                                              "type_eating as t where d.id=q.id_day_menu_point and d.id_day_menu=%1 and "
                                                              "t.id=q.id_type_eating and q.quantity>0 group by t.shname, t.Kod, t.pes").arg(dayMenu));
             !rs->eof(); rs->moveNext()) {
            const QString type = rs->value(0).toString().trimmed();
            issue.eaters[type] = rs->value(1).toLongLong();
            issue.code[type] = rs->value(2).toString().trimmed();
            issue.staff[type] = rs->value(3).toInt() != 0;
        }
        issue.sum = value(QStringLiteral("select [SUM] from expence_docum where id=%1").arg(expense)).toDouble();
        return issue;
    }

    MenuRequirementWork::IssueResult issue() { return IssueTheDayAnew(*database, dayMenu, saved); }

    // The day cut to four dishes, counted `kNurseryEaters`, `kGardenEaters` and `kStaffEaters` (a staff
    // type of its own with its own outputs); the store's batches of its products set to about half of
    // what it needs, the sugar in two batches at 78,50 and 81,37 (40 % and 15 % of its need); issued anew.
    void prepareAndIssue()
    {
        database = appState().currentDatabase.get();
        ASSERT_NE(database, nullptr);
        dayMenu = value(QStringLiteral("select min(id) from day_menu")).toLongLong();
        saved = value(QStringLiteral("select idm from menutm where id_day_menu=%1").arg(dayMenu)).toLongLong();
        ASSERT_GT(saved, 0);
        sugar = value(QStringLiteral("select id from products where pname='Сахар-песок'")).toLongLong();
        ASSERT_GT(sugar, 0);
        const QString kept = QStringLiteral("(1, 90, 83, 15)");
        database->execute(QStringLiteral("delete from quantity_eating where id_day_menu_point in (select id from day_menu_point where "
                                         "id_day_menu=%1 and id_card_recipe not in %2)").arg(dayMenu).arg(kept));
        database->execute(QStringLiteral("delete from day_menu_point where id_day_menu=%1 and id_card_recipe not in %2").arg(dayMenu).arg(kept));
        database->execute(QStringLiteral("update quantity_eating set quantity=iif(id_type_eating=%1, %2, %3) where quantity>0 and id_day_menu_point in "
                                         "(select id from day_menu_point where id_day_menu=%4)")
                              .arg(kNursery).arg(kNurseryEaters).arg(kGardenEaters).arg(dayMenu));
        // The staff, fed the same dishes in their own portions.
        staff = AddRow(*database, QStringLiteral("type_eating"), {{"ename", QStringLiteral("Сотрудники")}, {"shname", QStringLiteral("Сотр")}, {"status", -1},
                                                                   {"id_type_menu", 1}, {"Pes", -1}, {"Kod", QStringLiteral("03")}, {"tip", 0}});
        for (const auto& [card, output] : {std::pair{1, 250}, std::pair{90, 200}, std::pair{15, 250}, std::pair{83, 75}})
            AddRow(*database, QStringLiteral("output"), {{"id_card_recipe", card}, {"id_type_eating", staff}, {"output1", output}, {"output2", 0}, {"output3", 0}});
        database->execute(QStringLiteral("insert into quantity_eating (id_day_menu_point, id_type_eating, quantity) select id, %1, %2 from day_menu_point "
                                         "where id_day_menu=%3").arg(staff).arg(kStaffEaters).arg(dayMenu));
        // A first issue with the store full, to learn what the day needs.
        database->execute(QStringLiteral("update storage set quantity=quantity*100"));
        const MenuRequirementWork::IssueResult first = issue();
        ASSERT_EQ(first.savedId, saved);
        ASSERT_FALSE(first.overdrawn);
        expense = value(QStringLiteral("select id_ex from menutr where idm=%1").arg(saved)).toLongLong();
        ASSERT_GT(expense, 0);
        // Half of each product's need in its one batch; sugar's 40 % in its batch at 78,50 and 15 % in a later one at 81,37.
        struct Need {
            long long product, batch;
            double need;
        };
        std::vector<Need> needs;
        for (auto rs = database->openRecordset(QStringLiteral("select m.id_product, sum(m.kolv) from menutr_point as m where m.idm=%1 "
                                                              "group by m.id_product").arg(saved));
             !rs->eof(); rs->moveNext())
            needs.push_back({rs->value(0).toLongLong(), 0, rs->value(1).toDouble()});
        for (Need& n : needs) {
            auto rs = database->openRecordset(QStringLiteral("select s.id, e.ename, e.koef, e2.koef from storage as s, ed_izmer as e, "
                                                             "products as p, ed_izmer as e2 where s.id_product=%1 and e.id=s.id_ed_izmer and "
                                                             "p.id=s.id_product and e2.id=p.id_ed_izmer").arg(n.product));
            ASSERT_FALSE(rs->eof()) << n.product;
            n.batch = rs->value(0).toLongLong();
            const double inBatchUnit = n.need * rs->value(3).toDouble() / rs->value(2).toDouble();
            const double part = n.product == sugar ? 0.4 : 0.5;
            double q = std::round(inBatchUnit * part * 1000.0) / 1000.0;
            if (rs->value(1).toString().trimmed() == QStringLiteral("шт"))   // whole pieces
                q = std::floor(inBatchUnit * part);
            database->execute(QStringLiteral("update storage set quantity=%1 where id=%2").arg(q).arg(n.batch));
            if (n.product == sugar) {
                database->execute(QStringLiteral("update storage set cost=78.5 where id=%1").arg(n.batch));
                // The later batch kept in kilograms as the product, or in grams (81,37 a kilogram).
                const long long grams = value(QStringLiteral("select min(id) from ed_izmer where ename='г'")).toLongLong();
                ASSERT_GT(grams, 0);
                const double later = std::round(inBatchUnit * 0.15 * 1000.0) / 1000.0;
                database->execute(QStringLiteral("insert into storage (id_product, quantity, cost, id_ed_izmer, status, IDSS, rddate, date_realization, "
                                                 "id_receipt, nds) select id_product, %1, %2, %3, status, IDSS, rddate, date_realization, "
                                                 "id_receipt, nds from storage where id=%4")
                                      .arg(laterInGrams ? later * 1000 : later)
                                      .arg(laterInGrams ? QStringLiteral("0.08137") : QStringLiteral("81.37"))
                                      .arg(laterInGrams ? QString::number(grams) : QStringLiteral("id_ed_izmer"))
                                      .arg(n.batch));
            }
        }
        const long long receipt = value(QStringLiteral("select min(id) from receipt")).toLongLong();
        ASSERT_TRUE(WriteDocumentTotal(*database, 24, receipt).has_value());
        const MenuRequirementWork::IssueResult second = issue();
        ASSERT_EQ(second.savedId, saved);
        ASSERT_TRUE(second.overdrawn);
        ASSERT_EQ(value(QStringLiteral("select count(distinct id_storage) from expense where id_expence_docum=%1 and id_storage in "
                                       "(select id from storage where id_product=%2)").arg(expense).arg(sugar)).toInt(), 2);
    }
};


// The newest paper saved in "Документы".
QString SavedPrint()
{
    const QFileInfoList files = QDir(DocumentsFolder()).entryInfoList({QStringLiteral("*.xlsx")}, QDir::Files, QDir::Time);
    return files.isEmpty() ? QString() : files.first().absoluteFilePath();
}

// The first cell in rows from..to (every column) whose text, simplified, is `text`: {row, column}, {0, 0} when none.
std::pair<int, int> CellReading(const Worksheet& sheet, const QString& text, int from, int to, int fromColumn = 1)
{
    const int columns = sheet.lastUsedCell().second;
    for (int r = from; r <= to; ++r)
        for (int c = fromColumn; c <= columns; ++c)
            if (sheet.text(r, c).simplified() == text)
                return {r, c};
    return {0, 0};
}

// The row in from..to whose cell in `column` reads `text`, 0 when none.
int RowReading(const Worksheet& sheet, int column, const QString& text, int from, int to)
{
    for (int r = from; r <= to; ++r)
        if (sheet.text(r, column).simplified() == text)
            return r;
    return 0;
}

// What a paper states: per product and eater type the quantity, per eater type the cost of one eater.
struct Stated {
    std::map<std::pair<QString, QString>, double> quantities;
    std::map<QString, double> costPerEater;
    std::map<QString, CellValue> prices;   // by product: its price cell
    std::map<QString, QString> priceTexts;
    std::map<QString, double> sums;        // by product: its sum (added over its rows)
};

// The price cell of each product row from `first`, in the row of its name, and its sum right of it
// `down` rows below; the sums of a product's rows added.
void ReadPrices(const Worksheet& sheet, int first, int nameColumn, int priceColumn, int down, const std::set<QString>& products, Stated& stated)
{
    for (int r = first; r <= sheet.lastUsedCell().first; ++r) {
        const QString name = sheet.text(r, nameColumn).simplified();
        if (products.count(name)) {
            stated.prices[name] = sheet.value(r, priceColumn);
            stated.priceTexts[name] = sheet.text(r, priceColumn);
            stated.sums[name] += sheet.value(r + down, priceColumn + 1).number;
        }
    }
}

// The product rows of a table: each row from `first` whose cell in `nameColumn` names a product, with
// the figure of each (column, type) of `columns` in the row `down` rows below it.
void ReadProductRows(const Worksheet& sheet, int first, int nameColumn, int down, const std::vector<std::pair<int, QString>>& columns,
                     const std::set<QString>& products, Stated& stated, bool add = false)
{
    const int rows = sheet.lastUsedCell().first;
    for (int r = first; r <= rows; ++r) {
        const QString name = sheet.text(r, nameColumn).simplified();
        if (!products.count(name))
            continue;
        for (const auto& [column, type] : columns) {
            const CellValue v = sheet.value(r + down, column);
            if (v.kind != CellValue::Number)
                continue;
            if (add)
                stated.quantities[{name, type}] += v.number;
            else
                stated.quantities[{name, type}] = v.number;
        }
    }
}

}  // namespace

// The sample day cut to four dishes, the nursery (12), the garden (29) and the staff (5) fed, the store
// holding about half of what the day needs and the sugar in two batches, at 78,50 and 81,37, both of which
// the issue empties. The issue shares each short product among the types by their needs; every paper of
// the menu-requirement's «Печать» (by meals and by dish categories), the expense's own paper and the
// day's turnover statement state per eater type what the file holds of it: each quantity to the gram
// (gross: what the expense gave the type; net: its part of the net need), each type's cost of one eater
// to the kopeck, each product's total and sum.
// A product's money is the expense's: the lines of one batch add up to its quantity times its price
// rounded once (a half-covered sugar batch shared by three types is 51,93, not its lines rounded alone).
TEST_P(HalfCoveredDayPapers, EveryPaperStatesWhatEachEaterTypeWasGiven)
{
    RunningProgram program;
    MainWindow* main = program.main.data();
    ASSERT_NE(main, nullptr);
    ASSERT_NO_FATAL_FAILURE(prepareAndIssue());
    const Issue issue = readIssue();
    std::set<QString> products;
    for (const auto& [name, p] : issue.perProduct)
        products.insert(name);

    // The share: each short product's batches emptied, and each type given within one last digit (a
    // hundredth, a piece) of the batches times its part of the day's need.
    {
        std::map<long long, double> batchesOf;   // product: what its batches held, in its unit
        std::map<std::pair<long long, QString>, double> givenOf;
        for (auto rs = database->openRecordset(QStringLiteral("select s.id_product, t.shname, x.quantity*e.koef/e2.koef from expense as x, "
                                                              "storage as s, ed_izmer as e, products as p, ed_izmer as e2, type_eating as t where "
                                                              "x.id_expence_docum=%1 and s.id=x.id_storage and e.id=s.id_ed_izmer and p.id=s.id_product "
                                                              "and e2.id=p.id_ed_izmer and t.id=x.id_type_eating").arg(expense));
             !rs->eof(); rs->moveNext()) {
            givenOf[{rs->value(0).toLongLong(), rs->value(1).toString().trimmed()}] += rs->value(2).toDouble();
            batchesOf[rs->value(0).toLongLong()] += rs->value(2).toDouble();
        }
        for (auto rs = database->openRecordset(QStringLiteral("select s.id_product, sum(s.quantity*e.koef/e2.koef), max(p.pname), max(e2.ename) from "
                                                              "storage as s, ed_izmer as e, products as p, ed_izmer as e2 where e.id=s.id_ed_izmer and "
                                                              "p.id=s.id_product and e2.id=p.id_ed_izmer and s.id_product in (select id_product from "
                                                              "menutr_point where idm=%1) group by s.id_product").arg(saved));
             !rs->eof(); rs->moveNext()) {
            const long long product = rs->value(0).toLongLong();
            const QString name = rs->value(2).toString().trimmed();
            SCOPED_TRACE(name.toStdString());
            const double held = rs->value(1).toDouble();
            EXPECT_NEAR(batchesOf[product], held, 1e-9);
            const double lastDigit = rs->value(3).toString().trimmed() == QStringLiteral("шт") ? 1 : 0.01;
            const TypeIssue& all = issue.perProduct.at(name);
            for (const auto& [type, eaters] : issue.eaters) {
                const auto need = issue.perType.find({name, type});
                const double share = need == issue.perType.end() ? 0 : held * need->second.gross / all.gross;
                const double given = givenOf[std::pair{product, type}];
                EXPECT_NEAR(given, share, lastDigit) << type.toStdString();
            }
        }
    }

    MenuReqWindow* window = OpenTheSampleMenuRequirement(*main);
    ASSERT_NE(window, nullptr);
    const QStringList types = {QStringLiteral("Ясли"), QStringLiteral("Сад"), QStringLiteral("Сотр")};
    QString staffType;
    for (const auto& [type, staff] : issue.staff)
        if (staff)
            staffType = type;
    ASSERT_EQ(staffType, QStringLiteral("Сотр"));

    // The readers of the papers: what each states per product and eater type, and per type of one eater.
    using Reader = std::function<void(const Worksheet&, Stated&)>;
    const Reader generalForm = [&](const Worksheet& sheet, Stated& stated) {
        // A table wider than a page stands in bands one under another, each with its head: the band
        // with the totals.
        int head = 0, total = 0;
        for (int r = 1; r <= sheet.lastUsedCell().first && total == 0; ++r)
            if (sheet.text(r, 1).simplified() == QStringLiteral("Наименование продукта"))
                if ((total = CellReading(sheet, QStringLiteral("Итого"), r, r).second) > 0)
                    head = r;
        ASSERT_GT(total, 0);
        const int left = CellReading(sheet, QStringLiteral("Отпуск со склада"), head, head).second;
        ASSERT_GT(left, total);
        std::vector<std::pair<int, QString>> columns;
        for (int c = total; c < left; ++c)
            columns.push_back({c, sheet.text(head + 1, c).simplified()});
        columns.push_back({left, QString()});   // every type
        ReadProductRows(sheet, head + 1, 1, 0, columns, products, stated);
        // The eater-type block (by meals: a column per type).
        const int costRow = RowReading(sheet, 1, QStringLiteral("Фактическая стоимость на 1 чел."), 1, head);
        ASSERT_GT(costRow, 0);
        for (int c = 2; c <= sheet.lastUsedCell().second; ++c)
            if (types.contains(sheet.text(costRow - 3, c).simplified()))
                stated.costPerEater[sheet.text(costRow - 3, c).simplified()] = sheet.value(costRow, c).number;
    };
    const Reader cooksForm = [&](const Worksheet& sheet, Stated& stated) {
        const auto [head, total] = CellReading(sheet, QStringLiteral("Итого"), 1, 20);
        ASSERT_GT(head, 0);
        std::vector<std::pair<int, QString>> columns;
        for (int c = total; types.contains(sheet.text(head + 1, c).simplified()); ++c)
            columns.push_back({c, sheet.text(head + 1, c).simplified()});
        ASSERT_EQ(columns.size(), 3u);
        ReadProductRows(sheet, head + 2, 2, 1, columns, products, stated);
    };
    const Reader form299 = [&](const Worksheet& sheet, Stated& stated) {
        const auto [head, perType] = CellReading(sheet, QStringLiteral("Выход на день (дети)"), 1, 40);
        ASSERT_GT(head, 0);
        const auto [codes, store] = CellReading(sheet, issue.code.at(QStringLiteral("Ясли")), head + 1, head + 8, perType);
        ASSERT_EQ(store, perType);
        std::vector<std::pair<int, QString>> columns;
        for (const auto& [type, code] : issue.code)
            for (int c = perType; c < perType + 3; ++c)
                if (!issue.staff.at(type) && sheet.text(codes, c).simplified() == code)
                    columns.push_back({c, type});
        ASSERT_EQ(columns.size(), 2u);
        // The store expense column: every child type.
        columns.push_back({CellReading(sheet, QStringLiteral("Отпуск продуктов питания со склада (дети)"), head, head).second, QStringLiteral("дети")});
        ReadProductRows(sheet, codes + 1, 4, 1, columns, products, stated);
        ReadPrices(sheet, codes + 1, 4, CellReading(sheet, QStringLiteral("Цена"), head, head).second, 1, products, stated);
        const auto [costHead, cost] = CellReading(sheet, QStringLiteral("Фактическая стоимость на 1 чел., руб."), 1, head);
        ASSERT_GT(costHead, 0);
        for (const QString& type : types)
            if (const int row = RowReading(sheet, 9, type, costHead + 1, head))
                stated.costPerEater[type] = sheet.value(row, cost).number;
    };
    const Reader formOkud = [&](const Worksheet& sheet, Stated& stated) {
        const auto [head, operation] = CellReading(sheet, QStringLiteral("операция"), 1, 40);
        ASSERT_GT(head, 0);
        std::vector<std::pair<int, QString>> columns;
        for (int c = operation; c <= operation + 6; ++c) {
            const QString text = sheet.text(head + 1, c).simplified();
            for (const auto& [type, code] : issue.code)
                if ((!issue.staff.at(type) && text == code) || (issue.staff.at(type) && text == QStringLiteral("на персонал")))
                    columns.push_back({c, type});
        }
        ASSERT_EQ(columns.size(), 3u);
        columns.push_back({CellReading(sheet, QStringLiteral("Всего выдано (количество)"), 1, head).second, QString()});
        ReadProductRows(sheet, head + 2, 2, 1, {columns.begin(), columns.end() - 1}, products, stated);
        ReadProductRows(sheet, head + 2, 2, 0, {columns.back()}, products, stated);
        ReadPrices(sheet, head + 2, 2, CellReading(sheet, QStringLiteral("Цена, руб."), 1, head).second, 0, products, stated);
        const auto [costHead, cost] = CellReading(sheet, QStringLiteral("Фактическая стоимость на 1 чел."), 1, head);
        ASSERT_GT(costHead, 0);
        for (const QString& type : types)
            if (const int row = RowReading(sheet, 9, type, costHead + 1, head))
                stated.costPerEater[type] = sheet.value(row, cost).number;
    };
    const Reader requisition = [&](const Worksheet& sheet, Stated& stated) {
        const int head = RowReading(sheet, 2, QStringLiteral("Наименование продукта"), 1, 40);
        ASSERT_GT(head, 0);
        std::vector<std::pair<int, QString>> columns;
        for (int c = 3; c <= sheet.lastUsedCell().second; ++c)
            for (const QString& type : types)
                if (sheet.text(head, c).simplified() == type + QStringLiteral(", брутто"))
                    columns.push_back({c, type});
        ASSERT_EQ(columns.size(), 3u);
        columns.push_back({CellReading(sheet, QStringLiteral("Всего к выдаче"), head, head).second, QString()});
        ReadProductRows(sheet, head + 1, 2, 0, columns, products, stated);
        ReadPrices(sheet, head + 1, 2, CellReading(sheet, QStringLiteral("Цена, руб."), head, head).second, 0, products, stated);
    };
    const Reader menu3Opit = [&](const Worksheet& sheet, Stated& stated) {
        const int head = RowReading(sheet, 1, QStringLiteral("Наименование блюд и продуктов"), 1, 40);
        ASSERT_GT(head, 0);
        std::vector<std::pair<int, QString>> columns;
        for (int c = 2; c <= sheet.lastUsedCell().second; ++c)
            if (types.contains(sheet.text(head, c).simplified()))
                columns.push_back({c + 1, sheet.text(head, c).simplified()});
        ASSERT_EQ(columns.size(), 3u);
        ReadProductRows(sheet, head + 2, 1, 0, columns, products, stated, true);
        ReadPrices(sheet, head + 2, 1, CellReading(sheet, QStringLiteral("Цена, руб."), head, head).second, 0, products, stated);
    };
    const Reader costedMenu = [&](const Worksheet& sheet, Stated& stated) {
        const int row = RowReading(sheet, 1, QStringLiteral("Стоимость питания одного человека за день, руб."), 1, 80);
        ASSERT_GT(row, 0);
        for (int head = 1; head < row; ++head)
            for (int c = 2; c <= sheet.lastUsedCell().second; ++c)
                if (types.contains(sheet.text(head, c).simplified()))
                    stated.costPerEater[sheet.text(head, c).simplified()] = sheet.value(row, c + 3).number;
        ASSERT_EQ(stated.costPerEater.size(), 3u);
    };

    struct Paper {
        const char* key;       // the item of «Печать»
        int form;              // the menu-requirement's form (`schab`) the item prints
        bool gross;
        bool perType;          // states quantities per eater type
        bool priced;           // states each product's price
        Reader read;
        const char* name;
    };
    const Paper papers[] = {
        {"keyDen", 0, false, true, false, generalForm, "the general form, net"},
        {"keyDenBrut", 0, true, true, false, generalForm, "the general form, gross"},
        {"keyPrintPovar", 0, false, true, false, cooksForm, "the cook's form, net"},
        {"keyPrintPovarBrut", 0, true, true, false, cooksForm, "the cook's form, gross"},
        {"keyDen", 1, false, true, true, form299, "No. 299, net"},
        {"keyDenBrut", 1, true, true, true, form299, "No. 299, gross"},
        {"keyDen", 2, false, true, true, formOkud, "0504202, net"},
        {"keyDenBrut", 2, true, true, true, formOkud, "0504202, gross"},
        {"keyTreb", 0, true, true, true, requisition, "the requisition"},
        {"keyMTopit", 0, false, true, true, menu3Opit, "3-ОПит, net"},
        {"keyMTopitBrut", 0, true, true, true, menu3Opit, "3-ОПит, gross"},
        {"keyRodM", 0, true, false, false, costedMenu, "the costed menu"},
    };
    for (const int menuKind : {2, 1}) {
        SCOPED_TRACE(menuKind == 2 ? "by meals" : "by dish categories");
        database->execute(QStringLiteral("update type_menu set status=%1").arg(menuKind));
        for (const Paper& paper : papers) {
            SCOPED_TRACE(paper.name);
            database->execute(QStringLiteral("update INF set schab=%1").arg(paper.form));
            if (paper.form == 2)
                whenModal<menureqprint::MenuReqPrintParametersDialog>([](menureqprint::MenuReqPrintParametersDialog* d) { d->saveSettings(); });
            {
                ScriptedMessages msgs;
                msgs.refuseUnexpected().answerBeyondScript(QStringLiteral("Печатная форма"), MsgAnswer::Ok);
                QAction* item = window->printMenu()->findChild<QAction*>(QString::fromLatin1(paper.key));
                ASSERT_NE(item, nullptr);
                item->trigger();
                QApplication::processEvents();
            }
            const QString file = SavedPrint();
            ASSERT_FALSE(file.isEmpty());
            auto book = Workbook::open(file);
            ASSERT_TRUE(book);
            QFile::remove(file);
            Stated stated;
            ASSERT_NO_FATAL_FAILURE(paper.read(*book->activeSheet(), stated));
            // Each type's cost of one eater: what the expense gave it, over its eaters, to the kopeck.
            for (const auto& [type, cost] : stated.costPerEater) {
                SCOPED_TRACE(type.toStdString());
                EXPECT_NEAR(cost, db::JetValue::roundMoney(db::JetValue::roundMoney(issue.typeCost.at(type)) / static_cast<double>(issue.eaters.at(type))),
                            1e-9);
            }
            // Each product's price: its batch's as it stands; the sugar's two batches' each on a line of its own.
            EXPECT_EQ(stated.prices.size(), paper.priced ? products.size() : 0u);
            for (const auto& [name, cell] : stated.prices) {
                SCOPED_TRACE(name.toStdString());
                const std::set<double>& prices = issue.prices.at(name);
                // A dish's line on form 3-ОПит none of whose quantity left the store prints no price.
                const bool dishLine = QString::fromUtf8(paper.name).startsWith(QStringLiteral("3-ОПит"));
                if (prices.size() == 1 && !(dishLine && cell.kind == CellValue::Empty)) {
                    EXPECT_EQ(cell.kind, CellValue::Number);
                    EXPECT_NEAR(cell.number, *prices.begin(), 1e-9);
                } else if (prices.size() > 1) {
                    // Several: a line for each price under the product's own, which prints none; a dish's line
                    // on form 3-ОПит that took one batch only prints that batch's.
                    EXPECT_TRUE(cell.kind == CellValue::Empty ||
                                std::any_of(prices.begin(), prices.end(), [&](double p) { return std::abs(p - cell.number) < 1e-9; }))
                        << stated.priceTexts.at(name).toStdString();
                }
                // Its sum: what its lines cost, each to the kopeck (No. 299: the children's lines).
                double cost = 0;
                for (const auto& [type, staff] : issue.staff)
                    if (issue.perType.count({name, type}) && !(paper.form == 1 && staff))
                        cost += issue.perType.at({name, type}).cost;
                EXPECT_NEAR(stated.sums.at(name), cost, 1e-6);
            }
            if (!paper.perType)
                continue;
            // Each product's figure per type: the type's share as it stands or, to the thousandth, within a
            // thousandth of it; the types' figures of a product add up to their shares' sum (to the
            // thousandth), never more than left the store. An empty type
            // (QString()) is every type, "дети" the children's: a store column, what left the store.
            int typeFigures = 0;
            std::map<QString, std::pair<double, double>> added;   // by product: the types' figures and shares
            for (const auto& [key, figure] : stated.quantities) {
                SCOPED_TRACE(key.first.toStdString() + ", " + key.second.toStdString());
                if (key.second.isEmpty() || key.second == QStringLiteral("дети")) {
                    double given = 0;
                    for (const auto& [type, staff] : issue.staff)
                        if (issue.perType.count({key.first, type}) && (key.second.isEmpty() || !staff))
                            given += issue.perType.at({key.first, type}).given;
                    EXPECT_NEAR(figure, given, 1e-9);
                    continue;
                }
                ++typeFigures;
                const TypeIssue expected = issue.perType.count(key) ? issue.perType.at(key) : TypeIssue{};
                const double share = paper.gross ? expected.given : issue.netShare(expected);
                // A figure that is not the share as it stands is in thousandths, within one of it.
                if (std::abs(figure - share) > 1e-9) {
                    EXPECT_NEAR(figure, share, 0.001 - 1e-9);
                    EXPECT_NEAR(figure * 1000, std::round(figure * 1000), 1e-6);
                }
                added[key.first].first += figure;
                added[key.first].second += share;
            }
            if (paper.form != 1)
                for (const auto& [name, sums] : added)
                    EXPECT_TRUE(std::abs(sums.first - sums.second) < 1e-9 || std::abs(sums.first - std::round(sums.second * 1000) / 1000) < 1e-9)
                        << name.toStdString() << ": " << sums.first << " for " << sums.second;
            // Every type the expense gave a product is stated on a paper of types (No. 299: the children).
            for (const auto& [key, t] : issue.perType)
                if (t.given > 0 && !(paper.form == 1 && issue.staff.at(key.second)))
                    EXPECT_TRUE(stated.quantities.count(key)) << key.first.toStdString() << ", " << key.second.toStdString();
            EXPECT_GT(typeFigures, 0);
        }
    }
    CloseWindow(window);

    // The store's papers: the expense's own, printed from its editor opened from the journal, and the
    // day's turnover statement. Per product what left the store and what it cost; each line to the kopeck.
    // A quantity of a paper's unit in the product's, and a price per the paper's unit per the product's.
    std::map<QString, double> unitFactor, productFactor;
    for (auto rs = database->openRecordset(QStringLiteral("select ename, koef from ed_izmer")); !rs->eof(); rs->moveNext())
        unitFactor[rs->value(0).toString().trimmed()] = rs->value(1).toDouble();
    for (auto rs = database->openRecordset(QStringLiteral("select p.pname, e.koef from products as p, ed_izmer as e where e.id=p.id_ed_izmer"));
         !rs->eof(); rs->moveNext())
        productFactor[rs->value(0).toString().trimmed()] = rs->value(1).toDouble();
    const auto inProductUnit = [&](const QString& product, const QString& unit) { return unitFactor.at(unit.simplified()) / productFactor.at(product); };
    const auto printed = [&](const std::function<void()>& command) {
        ScriptedMessages msgs;
        msgs.refuseUnexpected().answerBeyondScript(QStringLiteral("Печатная форма"), MsgAnswer::Ok);
        command();
        QApplication::processEvents();
        const QString file = SavedPrint();
        auto book = file.isEmpty() ? nullptr : Workbook::open(file);
        QFile::remove(file);
        return book;
    };
    {
        SCOPED_TRACE("the expense's paper");
        main->menuItem(QStringLiteral("mnuExpense"))->trigger();
        QApplication::processEvents();
        QMdiSubWindow* sub = main->mdiArea()->activeSubWindow();
        auto* journal = sub ? qobject_cast<ListWindowWidget*>(sub->widget()) : nullptr;
        ASSERT_NE(journal, nullptr);
        journal->picker(0)->setDate(QDate(2026, 9, 1));
        journal->picker(1)->setDate(QDate(2026, 9, 1));
        QApplication::processEvents();
        ASSERT_EQ(journal->masterList().rowCount(), 1);
        journal->masterList().setCurrentRow(1);
        std::set<QString> shownSugarPrices;
        auto book = printed([&] {
            whenModal<StoreDocumentWindow>([&](StoreDocumentWindow* editor) {
                // The editor shows each line at its batch's price, a price per gram with its parts of a kopeck.
                const ListViewControl& lines = *editor->lines();
                int price = 0, unit = 0;
                for (int c = 1; c <= lines.columnCount(); ++c) {
                    if (lines.columnCaption(c).startsWith(QStringLiteral("Цена")))
                        price = c;
                    else if (lines.columnCaption(c) == QStringLiteral("Ед.изм."))
                        unit = c;
                }
                EXPECT_GT(price, 0);
                EXPECT_GT(unit, 0);
                for (int r = 1; price > 0 && unit > 0 && r <= lines.rowCount(); ++r)
                    if (lines.text(r, 2) == QStringLiteral("Сахар-песок"))
                        shownSugarPrices.insert(lines.text(r, unit) + QLatin1Char(' ') + lines.text(r, price));
                editor->printDocument();
                editor->done(QDialog::Rejected);
            });
            journal->button(QStringLiteral("keyEdit"))->trigger();
        });
        EXPECT_EQ(shownSugarPrices, (GetParam().inGrams ? std::set<QString>{QStringLiteral("кг 78,50"), QStringLiteral("г 0,08137")}
                                                             : std::set<QString>{QStringLiteral("кг 78,50"), QStringLiteral("кг 81,37")}));
        ASSERT_TRUE(book);
        const Worksheet& sheet = *book->activeSheet();
        const auto [head, quantity] = CellReading(sheet, QStringLiteral("Количество"), 1, 40);
        const int price = CellReading(sheet, QStringLiteral("Цена"), head, head).second;
        const int sum = CellReading(sheet, QStringLiteral("Сумма"), head, head).second;
        const int unit = CellReading(sheet, QStringLiteral("Ед. изм."), head, head).second;
        ASSERT_GT(head, 0);
        ASSERT_GT(unit, 0);
        std::map<QString, TypeIssue> lines;
        std::set<double> sugarPrices;
        for (int r = head + 1; r <= sheet.lastUsedCell().first; ++r) {
            const QString name = sheet.text(r, 2).simplified();
            if (!products.count(name))
                continue;
            const double q = sheet.value(r, quantity).number, p = sheet.value(r, price).number, line = sheet.value(r, sum).number;
            EXPECT_NEAR(line, db::JetValue::roundMoney(q * p), 1e-9) << name.toStdString();
            const double factor = inProductUnit(name, sheet.text(r, unit));
            lines[name].given += q * factor;
            lines[name].cost += line;
            if (name == QStringLiteral("Сахар-песок"))
                sugarPrices.insert(std::round(p / factor * 1e6) / 1e6);
            // A price per gram prints its parts of a kopeck.
            if (sheet.text(r, unit).simplified() == QStringLiteral("г")) {
                EXPECT_NEAR(p, 0.08137, 1e-12) << name.toStdString();
                EXPECT_EQ(sheet.format(r, price).numberFormat, QStringLiteral("#,##0.00####")) << name.toStdString();
            }
        }
        EXPECT_EQ(lines.size(), products.size());
        for (const auto& [name, line] : lines) {
            SCOPED_TRACE(name.toStdString());
            EXPECT_NEAR(line.given, issue.perProduct.at(name).given, 1e-9);
            EXPECT_NEAR(line.cost, issue.perProduct.at(name).cost, 1e-9);
        }
        EXPECT_EQ(sugarPrices, (std::set<double>{78.5, 81.37}));
        EXPECT_NEAR(sheet.value(RowReading(sheet, 2, QStringLiteral("Итого"), head, sheet.lastUsedCell().first), sum).number, issue.sum, 1e-9);
        sub->close();
        QApplication::processEvents();
    }
    {
        SCOPED_TRACE("the turnover statement of the day");
        auto book = printed([&] {
            whenModal<ReportParameterDialog>([](ReportParameterDialog* d) {
                d->stockFromDate->setDate(QDate(2026, 9, 1));
                d->stockToDate->setDate(QDate(2026, 9, 1));
                d->includeSumsCheck->setChecked(true);
                d->includeQuantitiesCheck->setChecked(true);
                d->confirm();
            });
            main->menuItem(QStringLiteral("mnuObr1"))->trigger();
        });
        ASSERT_TRUE(book);
        const Worksheet& sheet = *book->activeSheet();
        const auto [head, issued] = CellReading(sheet, QStringLiteral("Расход"), 1, 20);
        ASSERT_GT(head, 0);
        ASSERT_EQ(sheet.text(head, 3).simplified(), QStringLiteral("Ед. изм."));
        std::map<QString, TypeIssue> turnover;   // a product's rows of each unit added
        for (int r = head + 1; r <= sheet.lastUsedCell().first; ++r) {
            const QString name = sheet.text(r, 2).simplified();
            if (!products.count(name))
                continue;
            turnover[name].given += sheet.value(r, issued).number * inProductUnit(name, sheet.text(r, 3));
            turnover[name].cost += sheet.value(r, issued + 1).number;
        }
        EXPECT_EQ(turnover.size(), products.size());
        for (const auto& [name, line] : turnover) {
            SCOPED_TRACE(name.toStdString());
            EXPECT_NEAR(line.given, issue.perProduct.at(name).given, 1e-9);
            EXPECT_NEAR(line.cost, issue.perProduct.at(name).cost, 1e-9);
        }
        EXPECT_NEAR(sheet.value(RowReading(sheet, 2, QStringLiteral("Итого"), head, sheet.lastUsedCell().first), issued + 1).number, issue.sum, 1e-9);
    }
}

INSTANTIATE_TEST_SUITE_P(LaterBatches, HalfCoveredDayPapers,
                         ::testing::Values(LaterBatch{"InKilograms", false}, LaterBatch{"InGrams", true}),
                         [](const ::testing::TestParamInfo<LaterBatch>& info) { return std::string(info.param.name); });
