// A short day read on paper, in the running program on the shipped database: the sample day cut to four
// dishes, three eater types of different counts (the staff one of them), a store holding about half of
// what the day needs and the sugar in two batches at different prices, issued through the
// menu-requirement; then every paper of the day is read per eater type against what the file holds of
// the issue.
#include "OnAShippedDatabase.h"
#include "support/AddRow.h"
#include "support/PaperCheck.h"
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
#include "platform/db/PlainNumberText.h"
#include "platform/db/Recordset.h"
#include "platform/sheet/Workbook.h"
#include "platform/sheet/Worksheet.h"
#include "printing/menureq/MenuReqPrintParametersDialog.h"
#include "dialogs/ReportParameterDialog.h"
#include "lists/ListWindowWidget.h"
#include "platform/controls/ListViewControl.h"
#include "store/StoreDocumentWindow.h"
#include "logic/forms/menureq/MenuReqPrintCost.h"
#include "logic/forms/menureq/MenuReqPrintData.h"
#include "logic/forms/menureq/MenuReqPrintFrame.h"
#include "logic/forms/menureq/PlannedDayPaper.h"
#include "data/common/StoreDocumentOpening.h"
#include "shell/MainWindow.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QDateEdit>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLocale>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <map>
#include <optional>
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
    // type of its own with its own outputs) and, `withGroup`, `kGroupEaters` of a children's group of
    // its own, so that a batch is shared by four types; the store's batches of its products set to about
    // half of what it needs, the sugar in two batches at 78,50 and 81,37 (40 % and 15 % of its need);
    // issued anew.
    static constexpr int kGroupEaters = 4;
    long long group = 0;
    void prepareAndIssue(bool withGroup = false)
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
        if (withGroup) {
            // A group of its own, fed the same dishes in its own portions.
            group = AddRow(*database, QStringLiteral("type_eating"), {{"ename", QStringLiteral("Группа без молока")}, {"shname", QStringLiteral("Гр")},
                                                                       {"status", -1}, {"id_type_menu", 1}, {"Pes", 0}, {"Kod", QStringLiteral("04")}, {"tip", 0}});
            for (const auto& [card, output] : {std::pair{1, 180}, std::pair{90, 150}, std::pair{15, 200}, std::pair{83, 60}})
                AddRow(*database, QStringLiteral("output"), {{"id_card_recipe", card}, {"id_type_eating", group}, {"output1", output}, {"output2", 0}, {"output3", 0}});
            database->execute(QStringLiteral("insert into quantity_eating (id_day_menu_point, id_type_eating, quantity) select id, %1, %2 from day_menu_point "
                                             "where id_day_menu=%3").arg(group).arg(kGroupEaters).arg(dayMenu));
        }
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

namespace {

// Prints one item of the menu-requirement window's «Печать» and reads the paper it saved (removed then).
std::unique_ptr<Workbook> PrintedFromMenuRequirement(MenuReqWindow& window, const char* key)
{
    {
        ScriptedMessages msgs;
        msgs.refuseUnexpected().answerBeyondScript(QStringLiteral("Печатная форма"), MsgAnswer::Ok);
        QAction* item = window.printMenu()->findChild<QAction*>(QString::fromLatin1(key));
        if (!item)
            return nullptr;
        item->trigger();
        QApplication::processEvents();
    }
    const QString file = SavedPrint();
    if (file.isEmpty())
        return nullptr;
    auto book = Workbook::open(file);
    QFile::remove(file);
    return book;
}

// Prints the document `id` of the journal that menu item `item` opens, from its editor («Печать»), and
// reads the paper; `onEditor` sees the editor first.
std::unique_ptr<Workbook> PrintedFromJournal(MainWindow& main, const QString& item, long long id,
                                             const std::function<void(StoreDocumentWindow&)>& onEditor = {})
{
    main.menuItem(item)->trigger();
    QApplication::processEvents();
    QMdiSubWindow* sub = main.mdiArea()->activeSubWindow();
    auto* journal = sub ? qobject_cast<ListWindowWidget*>(sub->widget()) : nullptr;
    if (!journal)
        return nullptr;
    journal->picker(0)->setDate(QDate(2000, 1, 1));
    journal->picker(1)->setDate(QDate(2030, 12, 31));
    QApplication::processEvents();
    std::unique_ptr<Workbook> book;
    if (journal->selectRowById(id)) {
        ScriptedMessages msgs;
        msgs.refuseUnexpected().answerBeyondScript(QStringLiteral("Печатная форма"), MsgAnswer::Ok);
        whenModal<StoreDocumentWindow>([&](StoreDocumentWindow* editor) {
            if (onEditor)
                onEditor(*editor);
            editor->printDocument();
            editor->done(QDialog::Rejected);
        });
        journal->button(QStringLiteral("keyEdit"))->trigger();
        QApplication::processEvents();
        const QString file = SavedPrint();
        book = file.isEmpty() ? nullptr : Workbook::open(file);
        QFile::remove(file);
    }
    sub->close();
    QApplication::processEvents();
    return book;
}

// Where a paper prints a line's price, quantity and sum: the captions of their columns (a caption starts
// with its text) and how many rows below the price the quantity and the sum stand.
struct PricedColumns {
    const char* price;
    const char* quantity;
    const char* sum;
    int down = 0;
};

// One printed line that states a price: its quantity, price and sum as the cells hold them.
struct PricedLineRead {
    int row = 0;
    double quantity = 0, price = 0, sum = 0;
};

// Every line of the table under the head that names `columns` whose price, quantity and sum are numbers,
// and the sheet's texts (its notes) joined.
std::vector<PricedLineRead> ReadPricedLines(const Worksheet& sheet, const PricedColumns& columns, QString* texts = nullptr)
{
    const auto [rows, width] = sheet.lastUsedCell();
    int head = 0, price = 0, quantity = 0, sum = 0;
    for (int r = 1; r <= rows && head == 0; ++r) {
        price = quantity = sum = 0;
        for (int c = 1; c <= width; ++c) {
            const QString text = sheet.text(r, c).simplified();
            if (price == 0 && text == QString::fromUtf8(columns.price))
                price = c;
            else if (quantity == 0 && text.startsWith(QString::fromUtf8(columns.quantity)))
                quantity = c;
            else if (sum == 0 && text.startsWith(QString::fromUtf8(columns.sum)))
                sum = c;
        }
        if (price > 0 && sum > 0 && quantity > 0)
            head = r;
    }
    std::vector<PricedLineRead> lines;
    EXPECT_GT(head, 0) << columns.price;
    for (int r = head + 1; head > 0 && r + columns.down <= rows; ++r) {
        // A line names what it prices (a product, a dish's product, "в т.ч. по цене ..."): the row of the
        // columns' numbers names nothing.
        bool named = false;
        for (int c = 1; c < price && !named; ++c)
            named = sheet.value(r, c).kind == CellValue::Text && !sheet.text(r, c).trimmed().isEmpty();
        const CellValue p = sheet.value(r, price), q = sheet.value(r + columns.down, quantity), s = sheet.value(r + columns.down, sum);
        if (named && p.kind == CellValue::Number && q.kind == CellValue::Number && s.kind == CellValue::Number)
            lines.push_back({r, q.number, p.number, s.number});
    }
    if (texts)
        for (int r = 1; r <= rows; ++r)
            for (int c = 1; c <= width; ++c)
                if (sheet.value(r, c).kind == CellValue::Text)
                    *texts += sheet.text(r, c) + QLatin1Char('\n');
    return lines;
}

// The figure of the row whose cell reads `label` (simplified, from its start): the last number in it.
std::optional<double> FigureOfRow(const Worksheet& sheet, const QString& label)
{
    const auto [rows, width] = sheet.lastUsedCell();
    for (int r = 1; r <= rows; ++r)
        for (int c = 1; c <= width; ++c)
            if (sheet.text(r, c).simplified().startsWith(label)) {
                for (int k = width; k > c; --k)
                    if (sheet.value(r, k).kind == CellValue::Number)
                        return sheet.value(r, k).number;
                break;
            }
    return std::nullopt;
}

// Whether any text of the sheet contains `part`.
bool SheetSays(const Worksheet& sheet, const QString& part)
{
    const auto [rows, width] = sheet.lastUsedCell();
    for (int r = 1; r <= rows; ++r)
        for (int c = 1; c <= width; ++c)
            if (sheet.value(r, c).kind == CellValue::Text && sheet.text(r, c).contains(part))
                return true;
    return false;
}

// The headings and row labels of the sheet that say «фактически…» (in any case) and stand over figures:
// a number in the column under the heading, in the rows that run on from it (past the row that numbers
// the columns, just under it) until eight empty ones end the table, or in the row beside the label.
QStringList FactualHeadingsOverFigures(const Worksheet& sheet)
{
    QStringList found;
    const auto [rows, width] = sheet.lastUsedCell();
    for (int r = 1; r <= rows; ++r)
        for (int c = 1; c <= width; ++c) {
            if (sheet.value(r, c).kind != CellValue::Text || !sheet.text(r, c).contains(QStringLiteral("фактическ"), Qt::CaseInsensitive))
                continue;
            const CellRange area = sheet.mergedAreaAt(r, c).value_or(CellRange::cell(r, c));
            bool figures = false;
            for (int below = area.row2 + 2, empty = 0; below <= rows && empty < 8 && !figures; ++below) {
                figures = sheet.value(below, c).kind == CellValue::Number;
                empty = sheet.value(below, c).isEmpty() ? empty + 1 : 0;
            }
            for (int right = area.col2 + 1; right <= width && !figures; ++right)
                figures = sheet.value(r, right).kind == CellValue::Number;
            if (figures)
                found << sheet.text(r, c).simplified();
        }
    return found;
}

// The money of a shown total ("Итого по ...: 1 234,56 руб."): its figure after the last colon.
std::optional<double> ShownMoney(const QString& text)
{
    bool ok = false;
    const double value = QLocale(QLocale::Russian)
                             .toDouble(text.section(QLatin1Char(':'), -1).remove(QStringLiteral("руб.")).remove(QChar(0x00A0)).remove(QLatin1Char(' ')),
                                       &ok);
    return ok ? std::optional<double>(value) : std::nullopt;
}

}  // namespace

// The short day fed to four types, the children's group of four among them, so that a batch is shared by
// four eater types, read line by line as an accountant reads it. Every batch's lines in the expense add up
// to its quantity times its price, rounded once. Every line the requisition, No. 299 and 0504202 (net and
// gross), 3-ОПит (net and gross), the expense's waybill and the receipt's order print with a price
// multiplies: its quantity times its price is its sum to the kopeck, or the paper names the line in its
// note of the kopecks it took; the sugar prints a line for each of its two prices; each paper's total is
// what left the store (No. 299: for the children). The receipt's order prints each quantity as the
// receipt holds it. Then the day set back to drafts, in each cost basis a day menu offers, with store
// accounting on and off: the general form, No. 299, 0504202, the requisition, the day menu's editor and
// its paper all state one planned total, say that nothing was issued, and head nothing «Фактическая».
TEST_P(HalfCoveredDayPapers, EveryPrintedLineMultipliesAndADraftDaysPapersAgreeInEveryBasis)
{
    RunningProgram program;
    MainWindow* main = program.main.data();
    ASSERT_NE(main, nullptr);
    ASSERT_NO_FATAL_FAILURE(prepareAndIssue(true));
    const Issue issue = readIssue();
    ASSERT_EQ(issue.eaters.size(), 4u);
    {
        // A batch all four types took from.
        std::map<long long, std::set<long long>> typesOf;
        for (auto rs = database->openRecordset(QStringLiteral("select id_storage, id_type_eating from expense where id_expence_docum=%1").arg(expense));
             !rs->eof(); rs->moveNext())
            typesOf[rs->value(0).toLongLong()].insert(rs->value(1).toLongLong());
        EXPECT_TRUE(std::any_of(typesOf.begin(), typesOf.end(), [](const auto& batch) { return batch.second.size() == 4; }));
    }
    double children = 0;
    for (const auto& [type, cost] : issue.typeCost)
        if (!issue.staff.at(type))
            children += cost;

    // A printed line multiplies, or its kopecks are named in the paper's note.
    const auto multiplies = [](const PricedLineRead& l, const QString& texts) {
        const double product = db::JetValue::roundMoney(l.quantity * l.price);
        if (std::llround(product * 100) == std::llround(l.sum * 100))
            return true;
        return texts.contains(QStringLiteral(" × ") + db::priceText(l.price) + QStringLiteral(" = ") + db::moneyText(product) +
                              QStringLiteral(", в сумме ") + db::moneyText(l.sum));
    };
    const PricedColumns requisition{"Цена, руб.", "Всего к выдаче", "Сумма, руб.", 0};
    const PricedColumns form299{"Цена", "Фактически выдано продуктов питания", "Сумма", 1};
    const PricedColumns okud{"Цена, руб.", "Всего выдано (количество)", "Сумма, руб.", 0};
    const PricedColumns opitNet{"Цена, руб.", "Выдано со склада, брутто", "Сумма, руб.", 0};
    const PricedColumns opitGross{"Цена, руб.", "Всего", "Сумма, руб.", 0};
    struct Priced {
        const char* key;
        int form;
        PricedColumns columns;
        bool children;   // its total is the children's
        const char* name;
    };
    MenuReqWindow* window = OpenTheSampleMenuRequirement(*main);
    ASSERT_NE(window, nullptr);
    database->execute(QStringLiteral("update type_menu set status=2"));
    for (const Priced& paper : {Priced{"keyTreb", 0, requisition, false, "the requisition"}, Priced{"keyDen", 1, form299, true, "No. 299, net"},
                                Priced{"keyDenBrut", 1, form299, true, "No. 299, gross"}, Priced{"keyDen", 2, okud, false, "0504202, net"},
                                Priced{"keyDenBrut", 2, okud, false, "0504202, gross"}, Priced{"keyMTopit", 0, opitNet, false, "3-ОПит, net"},
                                Priced{"keyMTopitBrut", 0, opitGross, false, "3-ОПит, gross"}}) {
        SCOPED_TRACE(paper.name);
        database->execute(QStringLiteral("update INF set schab=%1").arg(paper.form));
        if (paper.form == 2)
            whenModal<menureqprint::MenuReqPrintParametersDialog>([](menureqprint::MenuReqPrintParametersDialog* d) { d->saveSettings(); });
        const auto book = PrintedFromMenuRequirement(*window, paper.key);
        ASSERT_TRUE(book);
        EXPECT_EQ(FiguresOtherThanShown(*book).join(QStringLiteral("; ")).toStdString(), "");
        QString texts;
        const std::vector<PricedLineRead> lines = ReadPricedLines(*book->activeSheet(), paper.columns, &texts);
        EXPECT_GE(lines.size(), issue.perProduct.size());
        std::set<double> sugar;
        for (const PricedLineRead& l : lines) {
            EXPECT_TRUE(multiplies(l, texts)) << "row " << l.row << ": " << l.quantity << " × " << l.price << " = " << l.sum;
            if (std::abs(l.price - 81.37) < 1e-9 || std::abs(l.price - 78.5) < 1e-9)
                sugar.insert(l.price);
        }
        EXPECT_EQ(sugar.size(), 2u);
        // The shared check reads the paper as an accountant does: every line multiplies or is marked «*»
        // for its note, and the total adds up its lines.
        EXPECT_EQ(CostingFaults(*book).join(QStringLiteral("; ")).toStdString(), "");
        EXPECT_NEAR(FigureOfRow(*book->activeSheet(), QStringLiteral("Итого")).value_or(-1), paper.children ? children : issue.sum, 1e-6);
        if (paper.form == 1)
            EXPECT_TRUE(FactualHeadingsOverFigures(*book->activeSheet())
                            .contains(QStringLiteral("Фактически выдано продуктов питания на детей с учетом снятия и добавления")));
    }
    // An issued day's general form heads its cost as actual, as it always has.
    {
        SCOPED_TRACE("the general form");
        database->execute(QStringLiteral("update INF set schab=0"));
        const auto book = PrintedFromMenuRequirement(*window, "keyDen");
        ASSERT_TRUE(book);
        EXPECT_EQ(FiguresOtherThanShown(*book).join(QStringLiteral("; ")).toStdString(), "");
        const QStringList factual = FactualHeadingsOverFigures(*book->activeSheet());
        EXPECT_TRUE(factual.contains(QStringLiteral("Фактическая стоимость на 1 чел."))) << factual.join(QStringLiteral(" | ")).toStdString();
        EXPECT_TRUE(factual.contains(QStringLiteral("Фактическая стоимость всего"))) << factual.join(QStringLiteral(" | ")).toStdString();
    }
    CloseWindow(window);

    // The expense's waybill: each line at its batch's price, its quantity as the expense holds it.
    {
        SCOPED_TRACE("the waybill");
        const auto book = PrintedFromJournal(*main, QStringLiteral("mnuExpense"), expense);
        ASSERT_TRUE(book);
        EXPECT_EQ(FiguresOtherThanShown(*book).join(QStringLiteral("; ")).toStdString(), "");
        // Executed, it prints as it always has: nothing says it was not.
        EXPECT_TRUE(SheetSays(*book->activeSheet(), QStringLiteral("НАКЛАДНАЯ НА ОТПУСК ПРОДУКТОВ")));
        EXPECT_FALSE(SheetSays(*book->activeSheet(), QStringLiteral("(не выдано)")));
        QString texts;
        const std::vector<PricedLineRead> lines = ReadPricedLines(*book->activeSheet(), {"Цена", "Количество", "Сумма", 0}, &texts);
        EXPECT_GE(lines.size(), issue.perProduct.size());
        double added = 0;
        for (const PricedLineRead& l : lines) {
            EXPECT_TRUE(multiplies(l, texts)) << "row " << l.row << ": " << l.quantity << " × " << l.price << " = " << l.sum;
            added += l.sum;
        }
        EXPECT_NEAR(added, issue.sum, 1e-6);
    }
    // The receipt's order: every batch as the receipt holds it, to the last digit received.
    {
        SCOPED_TRACE("the receipt's order");
        const long long receipt = value(QStringLiteral("select min(id) from receipt")).toLongLong();
        std::multiset<long long> held;   // the batches' quantities, in thousandths
        for (auto rs = database->openRecordset(QStringLiteral("select quantity from storage where id_receipt=%1").arg(receipt)); !rs->eof(); rs->moveNext())
            held.insert(std::llround(rs->value(0).toDouble() * 1000));
        const auto book = PrintedFromJournal(*main, QStringLiteral("mnuReceip"), receipt);
        ASSERT_TRUE(book);
        EXPECT_EQ(FiguresOtherThanShown(*book).join(QStringLiteral("; ")).toStdString(), "");
        EXPECT_FALSE(SheetSays(*book->activeSheet(), QStringLiteral("(не оприходовано)")));
        QString texts;
        const std::vector<PricedLineRead> lines = ReadPricedLines(*book->activeSheet(), {"Цена", "Количество", "Сумма", 0}, &texts);
        std::multiset<long long> printed;
        for (const PricedLineRead& l : lines) {
            EXPECT_TRUE(multiplies(l, texts)) << "row " << l.row << ": " << l.quantity << " × " << l.price << " = " << l.sum;
            printed.insert(std::llround(l.quantity * 1000));
            EXPECT_NEAR(l.quantity * 1000, std::round(l.quantity * 1000), 1e-6) << "row " << l.row;
        }
        EXPECT_EQ(printed, held);
    }

    // The day set back to drafts: nothing issued. In every cost basis every paper of the day states one
    // planned total.
    database->execute(QStringLiteral("update expence_docum set status=0 where id=%1").arg(expense));
    database->execute(QStringLiteral("update menutr set status=0 where idm=%1").arg(saved));
    database->execute(QStringLiteral("update day_menu set status=0 where id=%1").arg(dayMenu));
    // The draft expense's waybill says in its title that nothing was issued, and still multiplies line by
    // line to the expense's sum.
    {
        SCOPED_TRACE("the draft expense's waybill");
        const auto book = PrintedFromJournal(*main, QStringLiteral("mnuExpense"), expense);
        ASSERT_TRUE(book);
        const Worksheet& sheet = *book->activeSheet();
        EXPECT_TRUE(SheetSays(sheet, QStringLiteral("НАКЛАДНАЯ НА ОТПУСК ПРОДУКТОВ (не выдано)")));
        EXPECT_TRUE(sheet.pageSetup().value_or(SheetPageSetup{}).footerText.contains(QStringLiteral("(не выдано)")));
        EXPECT_EQ(FiguresOtherThanShown(*book).join(QStringLiteral("; ")).toStdString(), "");
        QString texts;
        const std::vector<PricedLineRead> lines = ReadPricedLines(sheet, {"Цена", "Количество", "Сумма", 0}, &texts);
        EXPECT_GE(lines.size(), issue.perProduct.size());
        double added = 0;
        for (const PricedLineRead& l : lines) {
            EXPECT_TRUE(multiplies(l, texts)) << "row " << l.row << ": " << l.quantity << " × " << l.price << " = " << l.sum;
            added += l.sum;
        }
        EXPECT_NEAR(added, issue.sum, 1e-6);
    }
    struct Basis {
        const char* name;
        int storeAccounting;
        int filtr;
    };
    for (const Basis& basis : {Basis{"store on, by the last delivery", -1, 0}, Basis{"store on, by the planned prices", -1, 1},
                               Basis{"store on, by the tech cards", -1, 2}, Basis{"store off, by the planned prices", 0, 0},
                               Basis{"store off, by the tech cards", 0, 1}}) {
        SCOPED_TRACE(basis.name);
        database->execute(QStringLiteral("update inf set VestSkl=%1").arg(basis.storeAccounting));
        database->execute(QStringLiteral("update day_menu set filtr=%1 where id=%2").arg(basis.filtr).arg(dayMenu));
        // Stored as a change of the day menu's basis stores it.
        ASSERT_TRUE(WriteDocumentTotal(*database, 11, dayMenu).has_value());
        std::map<std::string, double> totals;
        totals["the day menu's stored total"] = value(QStringLiteral("select [SUM] from day_menu where id=%1").arg(dayMenu)).toDouble();
        // A planned paper says so and heads no planned figure «Фактически…».
        const auto planned = [&](const Worksheet& sheet) {
            EXPECT_TRUE(SheetSays(sheet, QStringLiteral("Расход не проведен, продукты не выданы: стоимость плановая — ")));
            EXPECT_FALSE(SheetSays(sheet, QStringLiteral("Фактическая")));
            EXPECT_EQ(FactualHeadingsOverFigures(sheet).join(QStringLiteral(" | ")).toStdString(), "");
        };
        // The day's planned cost, and the staff's part of it, which No. 299 leaves to its staff's columns.
        const menureqprint::PlannedDayCost day =
            menureqprint::PlannedDayCostOf(menureqprint::MenuReqPrintData(*database, menureqprint::PrintDocumentOf(dayMenu, saved, 0)));
        EXPECT_NEAR(totals.begin()->second, day.total, 1e-6);
        MenuReqWindow* draft = OpenTheSampleMenuRequirement(*main);
        ASSERT_NE(draft, nullptr);
        struct Form {
            const char* key;
            int form;
            const char* name;
        };
        for (const Form& form : {Form{"keyDen", 0, "the general form"}, Form{"keyDenBrut", 1, "No. 299"}, Form{"keyDenBrut", 2, "0504202"},
                                 Form{"keyTreb", 0, "the requisition"}}) {
            SCOPED_TRACE(form.name);
            database->execute(QStringLiteral("update INF set schab=%1").arg(form.form));
            if (form.form == 2)
                whenModal<menureqprint::MenuReqPrintParametersDialog>([](menureqprint::MenuReqPrintParametersDialog* d) { d->saveSettings(); });
            const auto book = PrintedFromMenuRequirement(*draft, form.key);
            ASSERT_TRUE(book);
            const Worksheet& sheet = *book->activeSheet();
            planned(sheet);
            EXPECT_EQ(FiguresOtherThanShown(*book).join(QStringLiteral("; ")).toStdString(), "");
            if (form.form == 0 && QByteArray(form.key) == "keyDen") {
                // The general form: the day's cost under its eater types' «Всего», in the row of the cost of all.
                const auto [head, all] = CellReading(sheet, QStringLiteral("Всего"), 1, 12);
                ASSERT_GT(head, 0);
                int row = 0;
                for (int r = head + 1; r <= head + 8 && row == 0; ++r)
                    if (sheet.text(r, 1).simplified().endsWith(QStringLiteral("всего (не выдано)")))
                        row = r;
                ASSERT_GT(row, 0);
                totals[form.name] = sheet.value(row, all).number;
            } else {
                totals[form.name] = FigureOfRow(sheet, QStringLiteral("Итого (не выдано)")).value_or(-1) + (form.form == 1 ? day.costOf(staff) : 0.0);
            }
        }
        // Every priced paper of the draft day, net and gross, line by line: each line's quantity times its
        // price is its sum, or the line is marked «*» and named in the note; the total adds up the lines.
        // A net form prices the net quantity it prints, so its total is the net need's planned cost; its
        // note says what is to leave the store. No note of a draft speaks of what was issued.
        {
            const PricedColumns form299{"Цена", "Подлежит выдаче продуктов питания", "Сумма", 1};
            const PricedColumns okud{"Цена, руб.", "Всего к выдаче", "Сумма, руб.", 0};
            struct Draft {
                const char* key;
                int form;
                PricedColumns columns;
                bool net;
                const char* name;
            };
            for (const Draft& paper : {Draft{"keyDen", 1, form299, true, "No. 299, net"}, Draft{"keyDenBrut", 1, form299, false, "No. 299, gross"},
                                       Draft{"keyDen", 2, okud, true, "0504202, net"}, Draft{"keyDenBrut", 2, okud, false, "0504202, gross"},
                                       Draft{"keyMTopit", 0, {"Цена, руб.", "К выдаче, брутто", "Сумма, руб.", 0}, true, "3-ОПит, net"},
                                       Draft{"keyMTopitBrut", 0, {"Цена, руб.", "Всего", "Сумма, руб.", 0}, false, "3-ОПит, gross"},
                                       Draft{"keyTreb", 0, {"Цена, руб.", "Всего к выдаче", "Сумма, руб.", 0}, false, "the requisition"}}) {
                SCOPED_TRACE(paper.name);
                database->execute(QStringLiteral("update INF set schab=%1").arg(paper.form));
                if (paper.form == 2)
                    whenModal<menureqprint::MenuReqPrintParametersDialog>([](menureqprint::MenuReqPrintParametersDialog* d) { d->saveSettings(); });
                const auto book = PrintedFromMenuRequirement(*draft, paper.key);
                ASSERT_TRUE(book);
                const Worksheet& sheet = *book->activeSheet();
                EXPECT_EQ(CostingFaults(*book).join(QStringLiteral("; ")).toStdString(), "");
                QString texts;
                const std::vector<PricedLineRead> lines = ReadPricedLines(sheet, paper.columns, &texts);
                EXPECT_GE(lines.size(), issue.perProduct.size());
                double added = 0;
                for (const PricedLineRead& l : lines) {
                    EXPECT_TRUE(multiplies(l, texts)) << "row " << l.row << ": " << l.quantity << " × " << l.price << " = " << l.sum;
                    added += l.sum;
                }
                EXPECT_FALSE(texts.contains(QStringLiteral("выданного"))) << texts.toStdString();
                if (paper.form != 0) {
                    EXPECT_NEAR(FigureOfRow(sheet, QStringLiteral("Итого (не выдано)")).value_or(-1), added, 1e-6);
                    EXPECT_EQ(texts.contains(QStringLiteral("Суммы — количества нетто по плановой цене; к выдаче со склада — брутто")), paper.net);
                }
            }
        }
        // 3-ОПит, net and gross: its dishes' lines add up to the day's cost.
        for (const char* key : {"keyMTopit", "keyMTopitBrut"}) {
            SCOPED_TRACE(key);
            const auto book = PrintedFromMenuRequirement(*draft, key);
            ASSERT_TRUE(book);
            planned(*book->activeSheet());
            EXPECT_EQ(FiguresOtherThanShown(*book).join(QStringLiteral("; ")).toStdString(), "");
            totals[std::string("3-ОПит ") + key] = FigureOfRow(*book->activeSheet(), QStringLiteral("Итого (не выдано)")).value_or(-1);
        }
        // The costed menu: one eater's day of each type is his type's part of the day's cost over its eaters.
        {
            SCOPED_TRACE("the costed menu");
            const auto book = PrintedFromMenuRequirement(*draft, "keyRodM");
            ASSERT_TRUE(book);
            const Worksheet& sheet = *book->activeSheet();
            planned(sheet);
            const int row = RowReading(sheet, 1, QStringLiteral("Стоимость питания одного человека за день, руб. (не выдано)"), 1, 80);
            ASSERT_GT(row, 0);
            std::map<QString, double> perEater;
            for (int head = 1; head < row; ++head)
                for (int c = 2; c <= sheet.lastUsedCell().second; ++c)
                    if (issue.eaters.count(sheet.text(head, c).simplified()))
                        perEater[sheet.text(head, c).simplified()] = sheet.value(row, c + 3).number;
            ASSERT_EQ(perEater.size(), issue.eaters.size());
            for (const auto& [type, cost] : perEater) {
                const long long id = value(QStringLiteral("select id from type_eating where shname='%1'").arg(type)).toLongLong();
                EXPECT_NEAR(cost, menureqprint::CostPerEater(day.costOf(id), static_cast<double>(issue.eaters.at(type))), 1e-9) << type.toStdString();
            }
            EXPECT_EQ(FiguresOtherThanShown(*book).join(QStringLiteral("; ")).toStdString(), "");
            // Each type's portion prices, as the cells hold them, add up to its day printed under them.
            for (int head = 1; head < row; ++head)
                for (int c = 2; c <= sheet.lastUsedCell().second; ++c) {
                    if (!issue.eaters.count(sheet.text(head, c).simplified()))
                        continue;
                    double portions = 0;
                    for (int r = head + 2; r < row; ++r)
                        if (sheet.value(r, c + 3).kind == CellValue::Number)
                            portions += sheet.value(r, c + 3).number;
                    EXPECT_NEAR(portions, sheet.value(row, c + 3).number, 0.0051) << sheet.text(head, c).toStdString();
                }
        }
        CloseWindow(draft);
        // The day menu's editor and its paper.
        {
            PresetStoreDocument(11, dayMenu);
            StoreDocumentWindow editor;
            editor.show();
            QApplication::processEvents();
            const QString shown = editor.totalLabel()->text();
            EXPECT_TRUE(shown.contains(QStringLiteral("расход не проведен, продукты не выданы"))) << shown.toStdString();
            totals["the day menu's editor"] = ShownMoney(shown).value_or(-1);
            {
                ScriptedMessages msgs;
                msgs.refuseUnexpected().answerBeyondScript(QStringLiteral("Печатная форма"), MsgAnswer::Ok);
                msgs.expect(QStringLiteral("Печатать меню?"), MsgAnswer::Yes);
                editor.toolbarAction(QStringLiteral("keyPrint"))->trigger();
                QApplication::processEvents();
            }
            const QString file = SavedPrint();
            auto book = file.isEmpty() ? nullptr : Workbook::open(file);
            QFile::remove(file);
            ASSERT_TRUE(book);
            EXPECT_TRUE(SheetSays(*book->activeSheet(), QStringLiteral("расход не проведен, продукты не выданы")));
            EXPECT_FALSE(SheetSays(*book->activeSheet(), QStringLiteral("Фактическая")));
            totals["the day menu's paper"] = FigureOfRow(*book->activeSheet(), QStringLiteral("Итого")).value_or(-1);
            ScriptedMessages msgs;
            msgs.refuseUnexpected();
            editor.close();
            QApplication::processEvents();
        }
        for (const auto& [name, total] : totals)
            EXPECT_NEAR(total, totals.begin()->second, 1e-6) << name << " against " << totals.begin()->first;
        EXPECT_GT(totals.begin()->second, 0);
    }
}
