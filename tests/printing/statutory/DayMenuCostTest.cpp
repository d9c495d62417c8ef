// The day's cost of one eater on the costed menu of the sample day, a database made as the first start
// makes it: once issued it is what the expense gave the eater type over its eaters, the figure of the
// menu-requirement and the forms, and the dishes' portions share it out; the caption names the basis.
#include "support/ShippedDatabase.h"

#include "platform/db/Database.h"
#include "platform/db/JetValue.h"
#include "platform/sheet/Workbook.h"
#include "logic/forms/menureq/DayMenuForms.h"
#include "logic/forms/menureq/MenuReqPrintCost.h"
#include "logic/forms/menureq/MenuReqPrintData.h"
#include "logic/forms/menureq/MenuReqPrintFrame.h"
#include "logic/forms/menureq/PlannedDayPaper.h"
#include "logic/stock/DocumentTotal.h"

#include <gtest/gtest.h>

using namespace menureqprint;

namespace {

// The row whose first cell begins with `text`, 0 when none.
int rowStarting(const Worksheet& sheet, const QString& text)
{
    for (int r = 1; r <= 200; ++r)
        if (sheet.text(r, 1).startsWith(text))
            return r;
    return 0;
}

class DayMenuCost : public ::testing::Test {
protected:
    ShippedDatabase file;
    long long dayMenu = file.sampleDayMenu();
    long long saved = file.sampleMenuRequirement();
    long long expense = file.sampleExpense();

    // The costed menu as the menu-requirement window prints it.
    std::unique_ptr<Workbook> printMenu(DayMenuForm form = DayMenuForm::Menu)
    {
        const MenuReqPrintData data(file.database(), PrintDocumentOf(dayMenu, saved, 0));
        auto book = std::make_unique<Workbook>();
        FillDayMenuForm(*book, data, form, true, true);
        return book;
    }
    // What the expense's stored lines gave each eater type at the prices of their batches, each line to
    // the kopeck as the expense's sum adds it.
    QHash<long long, double> issuedPerType()
    {
        QHash<long long, double> cost;
        for (auto rs = file.database().openRecordset(QStringLiteral("select x.id_type_eating as t, x.quantity as q, s.cost as c from expense as x, "
                                                                    "storage as s where s.id=x.id_storage and x.id_expence_docum=%1")
                                                         .arg(expense));
             !rs->eof(); rs->moveNext())
            cost[rs->value(QStringLiteral("t")).toLongLong()] +=
                StoreLineSum(rs->value(QStringLiteral("q")).toDouble(), rs->value(QStringLiteral("c")).toDouble());
        return cost;
    }
};

TEST_F(DayMenuCost, OnceIssuedTheMenuCostsOneEaterWhatTheExpenseAndTheFormsSay)
{
    ASSERT_GT(expense, 0);
    const std::unique_ptr<Workbook> book = printMenu();
    const Worksheet& sheet = *book->activeSheet();
    const MenuReqPrintData data(file.database(), PrintDocumentOf(dayMenu, saved, 0));
    const std::vector<PrintEaterType> types = data.eaterTypesWithCounts();
    ASSERT_EQ(types.size(), 2u);
    const QString expenseNumber = file.value(QStringLiteral("select [№docum] as n from expence_docum where id=%1").arg(expense), QStringLiteral("n")).toString();
    EXPECT_EQ(sheet.text(rowStarting(sheet, QStringLiteral("Стоимость —")), 1),
              QStringLiteral("Стоимость — по выданному со склада расходом № %1 от 01.09.2026 по ценам партий (как в меню-требовании); "
                             "цена порции — доля блюда в выданном.").arg(expenseNumber));
    const int dayRow = rowStarting(sheet, QStringLiteral("Стоимость питания одного человека за день"));
    const int firstDish = rowStarting(sheet, QStringLiteral("Прием пищи, блюдо")) + 2;
    ASSERT_GT(dayRow, firstDish);
    const QHash<long long, double> issued = issuedPerType();
    double expenseTotal = 0;
    for (size_t i = 0; i < types.size(); ++i) {
        SCOPED_TRACE(types[i].shortName.toStdString());
        const int costColumn = 2 + 4 * static_cast<int>(i) + 3;
        // The day: the expense's cost of the type over its eaters, rounded once to the kopeck, the figure
        // the forms print per eater (257,575 rounded first to the thousandth would print as 257,58 where the
        // type cost 257,57 an eater).
        const double perEater = sheet.value(dayRow, costColumn).number;
        EXPECT_DOUBLE_EQ(perEater, db::JetValue::roundMoney(db::JetValue::roundMoney(issued.value(types[i].id)) / types[i].count));
        PrintCostRequest forms;
        forms.dayMenuId = dayMenu;
        forms.eaterTypeId = types[i].id;
        forms.eaterCount = types[i].count;
        forms.savedId = saved;
        EXPECT_DOUBLE_EQ(perEater, MenuRequirementCostForPrint(file.database(), forms));
        EXPECT_EQ(sheet.format(dayRow, costColumn).numberFormat, QStringLiteral("#,##0.00"));
        // The portions share out what the type was given: a portion's price, to the kopeck as printed, times
        // its portions, over the dishes, is the type's issue to within half a kopeck a portion; and the
        // prices of one eater's portions add up to his day printed under them.
        double shared = 0, prices = 0, portions = 0;
        for (int r = firstDish; r < dayRow - 1; ++r)
            if (sheet.value(r, costColumn).kind == CellValue::Number) {
                const double price = sheet.value(r, costColumn).number;
                EXPECT_EQ(price, db::JetValue::roundMoney(price)) << "row " << r;
                shared += price * sheet.value(r, costColumn - 1).number;
                prices += price;
                portions += sheet.value(r, costColumn - 1).number;
            }
        EXPECT_NEAR(shared, issued.value(types[i].id), 0.005 * portions + 1e-6);
        EXPECT_NEAR(prices, perEater, 1e-6);
        expenseTotal += perEater * static_cast<double>(types[i].count);
    }
    // The day's cost of all eaters is the expense's stored total, to what the per-eater figures printed to
    // the kopeck can give back: half a kopeck an eater.
    double eaters = 0;
    for (const PrintEaterType& type : types)
        eaters += static_cast<double>(type.count);
    EXPECT_NEAR(expenseTotal, file.value(QStringLiteral("select [SUM] as s from expence_docum where id=%1").arg(expense), QStringLiteral("s")).toDouble(),
                0.005 * eaters + 0.005);
}

TEST_F(DayMenuCost, EachCostedFormNamesWhatItsMoneyIsReckonedOn)
{
    const QString expenseNumber = file.value(QStringLiteral("select [№docum] as n from expence_docum where id=%1").arg(expense), QStringLiteral("n")).toString();
    const QString issued = QStringLiteral("расходом № %1 от 01.09.2026").arg(expenseNumber);
    {
        const std::unique_ptr<Workbook> book = printMenu(DayMenuForm::Requisition);
        const Worksheet& sheet = *book->activeSheet();
        EXPECT_EQ(sheet.text(rowStarting(sheet, QStringLiteral("Количества и суммы")), 1),
                  QStringLiteral("Количества и суммы — выданные со склада ") + issued + QStringLiteral(" по ценам партий."));
    }
    {
        const std::unique_ptr<Workbook> book = printMenu(DayMenuForm::Form3Opit);
        const Worksheet& sheet = *book->activeSheet();
        EXPECT_EQ(sheet.text(rowStarting(sheet, QStringLiteral("Цены —")), 1),
                  QStringLiteral("Цены — цены партий, выданных со склада ") + issued +
                      QStringLiteral("; количества — выданное на блюда; партии отнесены на блюда от дешевой к дорогой, по строке на "
                                     "каждую цену; суммы — количество по цене."));
    }
    // Before the issue every form says that its cost is planned and on what, and nothing counts as issued:
    // while the expense is a draft (the menu-requirement made a draft again: nothing left the store) as
    // when there is no expense.
    const struct {
        const char* state;
        QStringList statements;
    } beforeTheIssue[] = {
        {"a draft expense", {QStringLiteral("update menutr set status=0 where idm=%1").arg(saved),
                             QStringLiteral("update expence_docum set status=0 where id=%1").arg(expense)}},
        {"no expense", {QStringLiteral("update menutr set id_ex=0 where idm=%1").arg(saved)}},
    };
    for (const auto& before : beforeTheIssue) {
        SCOPED_TRACE(before.state);
        for (const QString& statement : before.statements)
            file.exec(statement);
        const MenuReqPrintData data(file.database(), PrintDocumentOf(dayMenu, saved, 0));
        EXPECT_FALSE(data.cover().issued());
        PrintCostRequest all;
        all.dayMenuId = dayMenu;
        all.savedId = saved;
        EXPECT_FALSE(IssuedCostForPrint(file.database(), all).has_value());
        for (const DayMenuForm form : {DayMenuForm::Menu, DayMenuForm::Requisition, DayMenuForm::Form3Opit}) {
            const std::unique_ptr<Workbook> book = printMenu(form);
            const Worksheet& sheet = *book->activeSheet();
            const int row = rowStarting(sheet, QStringLiteral("Расход не проведен, продукты не выданы: стоимость плановая — "));
            ASSERT_GT(row, 0) << static_cast<int>(form);
            EXPECT_TRUE(sheet.text(row, 1).contains(PlannedDayCostOf(data).basis)) << sheet.text(row, 1).toStdString();
            EXPECT_FALSE(sheet.text(row, 1).contains(QStringLiteral("расходом"))) << sheet.text(row, 1).toStdString();
        }
    }
}

}  // namespace
