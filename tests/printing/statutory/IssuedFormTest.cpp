// Form No. 299 of the sample day's approved menu-requirement, on a database made as the first start
// makes it, with the shipped template: what the store issued, at the prices of the batches it issued.
#include "data/common/PerEaterQuantity.h"
#include "support/KeptSetting.h"
#include "support/ScriptedMessages.h"
#include "support/ShippedDatabase.h"

#include "data/common/AppState.h"
#include "platform/core/Settings.h"
#include "platform/db/Database.h"
#include "platform/sheet/Workbook.h"
#include "logic/forms/PrintOutput.h"
#include "logic/forms/documents/StoreDocumentPrint.h"
#include "platform/db/PlainNumberText.h"
#include "logic/forms/menureq/CookForm.h"
#include "logic/forms/menureq/GeneralForm.h"
#include "logic/planning/MenuReqPrint.h"
#include "logic/forms/menureq/DayMenuForms.h"
#include "logic/forms/menureq/MenuReqPrintCost.h"
#include "logic/forms/menureq/MenuReqPrintData.h"
#include "logic/forms/menureq/MenuReqPrintFrame.h"
#include "logic/forms/statutory/Form299Blocks.h"
#include "logic/forms/statutory/SheetSteps.h"
#include "logic/forms/statutory/StatutoryRun.h"
#include "logic/stock/DocumentTotal.h"
#include "logic/stock/menureq/SampleDocuments.h"
#include "logic/flows/VitaminisationFill.h"
#include "printing/lists/KitchenCardPrints.h"
#include "printing/lists/ListPrintSnapshot.h"

#include <gtest/gtest.h>

#include <QLocale>
#include <map>
#include <set>
#include <tuple>

using namespace statutory;

namespace {

int rowOf(const Worksheet& sheet, int col, const QString& text, int from, int to)
{
    for (int r = from; r <= to; ++r)
        if (sheet.text(r, col).trimmed() == text)
            return r;
    return 0;
}

// Form 0504202 (`okud`) or No. 299 of `request`, built from its template.
StatutoryRunResult buildForm(db::Database& database, const StatutoryRequest& request, bool okud)
{
    StatutoryRunOptions options;
    options.templatePath = PrintTemplatePath(okud ? kTemplateOkud : kTemplate299);
    return okud ? BuildFormOkud(database, request, options) : BuildForm299(database, request, options);
}

// The row of the form's «Итого», 0 when there is none.
int totalRowOf(const Worksheet& sheet, bool okud)
{
    return rowOf(sheet, okud ? 2 : 4, QStringLiteral("Итого"), 10, sheet.lastUsedCell().first);
}

}  // namespace

// The sample day issued, with a later, dearer batch of the first issued product received on the menu
// day but not issued (the latest price is not what the store issued at), and the first expense line of
// that product halved (the store held only half of it).
class IssuedForms : public ::testing::Test {
protected:
    ShippedDatabase file;
    long long dayMenu = file.sampleDayMenu();
    long long saved = file.sampleMenuRequirement();
    long long expense = file.sampleExpense();
    long long product = 0, batch = 0;
    double issuedPrice = 0;
    StatutoryRequest request;

    // What the menu-requirement's lines need of the product for the eater type, as it keeps them.
    double neededOf(long long type)
    {
        return file.value(QStringLiteral("select sum(kolv) as q from menutr_point where idm=%1 and id_product=%2 and id_type_eating=%3")
                              .arg(saved).arg(product).arg(type),
                          QStringLiteral("q")).toDouble();
    }

    void SetUp() override
    {
        ASSERT_GT(expense, 0);
        file.exec(QStringLiteral("update inf set VestSkl=-1"));
        file.exec(QStringLiteral("update day_menu set filtr=0 where id=%1").arg(dayMenu));
        product = file.value(QStringLiteral("select s.id_product from expense as x, storage as s where s.id=x.id_storage and "
                                            "x.id_expence_docum=%1 order by x.id").arg(expense),
                             QStringLiteral("id_product")).toLongLong();
        const long long firstLine = file.value(QStringLiteral("select x.id from expense as x, storage as s where s.id=x.id_storage and "
                                                              "x.id_expence_docum=%1 and s.id_product=%2 order by x.id").arg(expense).arg(product),
                                               QStringLiteral("id")).toLongLong();
        batch = file.value(QStringLiteral("select id_storage from expense where id=%1").arg(firstLine), QStringLiteral("id_storage")).toLongLong();
        issuedPrice = file.value(QStringLiteral("select cost from storage where id=%1").arg(batch), QStringLiteral("cost")).toDouble();
        file.exec(QStringLiteral("insert into storage (id_product, quantity, cost, id_ed_izmer, status, IDSS, rddate, date_realization) "
                                 "select id_product, 100, cost*2+1, id_ed_izmer, -1, IDSS, rddate, date_realization from storage where id=%1")
                      .arg(batch));
        file.exec(QStringLiteral("update expense set quantity=quantity/2 where id=%1").arg(firstLine));
        SaveSetting(QStringLiteral("User"), QStringLiteral("ChOdin"), QStringLiteral("0"));
        request.dayMenuId = dayMenu;
        request.savedId = saved;
        request.typeMenuStatus = 2;
        request.roundingDigits = 2;
        request.actualCost = [this](long long type, long long count, const QDate& date, long long savedId) {
            menureqprint::PrintCostRequest cost;
            cost.dayMenuId = dayMenu;
            cost.eaterTypeId = type;
            cost.eaterCount = count;
            cost.menuDate = date;
            cost.savedId = savedId;
            cost.roundingDigits = 2;
            return menureqprint::MenuRequirementCostForPrint(file.database(), cost);
        };
    }
};

TEST_F(IssuedForms, Form299QuantitiesAndPricesAreThoseOfTheExpenseAndCostsPerPersonAreNotAdded)
{
    StatutoryRunOptions options;
    options.templatePath = PrintTemplatePath(kTemplate299);
    StatutoryRunResult run = BuildForm299(file.database(), request, options);
    ASSERT_TRUE(run.book);
    const StatutorySnapshot& snap = run.snapshot;
    const Worksheet& sheet = *run.book->activeSheet();

    // Prices: every product at the prices of its issued batches as they stand, in its own unit.
    const QHash<long long, menureqprint::IssuedProduct> issued = menureqprint::IssuedByExpense(file.database(), saved);
    ASSERT_FALSE(issued.isEmpty());
    for (const StatProduct& p : snap.products) {
        SCOPED_TRACE(p.name.toStdString());
        ASSERT_TRUE(issued.contains(p.id));
        ASSERT_GT(issued[p.id].quantity, 0);
        std::vector<double> prices;
        for (auto rs = file.database().openRecordset(QStringLiteral("select distinct s.cost*e2.koef/e.koef from expense as x, storage as s, "
                                                                    "ed_izmer as e, products as p, ed_izmer as e2 where x.id_expence_docum=%1 and "
                                                                    "s.id=x.id_storage and s.id_product=%2 and e.id=s.id_ed_izmer and p.id=s.id_product "
                                                                    "and e2.id=p.id_ed_izmer order by 1").arg(expense).arg(p.id));
             !rs->eof(); rs->moveNext())
            prices.push_back(rs->value(0).toDouble());
        ASSERT_EQ(p.issuedPrices.size(), prices.size());
        for (size_t i = 0; i < prices.size(); ++i)
            EXPECT_NEAR(p.issuedPrices[i], prices[i], 1e-6);
        if (prices.size() == 1)
            EXPECT_NEAR(p.price.toDouble(), prices.front(), 1e-6);
    }
    const auto first = std::find_if(snap.products.begin(), snap.products.end(), [&](const StatProduct& p) { return p.id == product; });
    ASSERT_NE(first, snap.products.end());
    EXPECT_NEAR(first->price.toDouble(), issuedPrice * first->koef / file.value(
        QStringLiteral("select e.koef from storage as s, ed_izmer as e where e.id=s.id_ed_izmer and s.id=%1").arg(batch), QStringLiteral("koef")).toDouble(),
                0.005);

    // Quantities: the gross ones, for all eaters of each dish column, in the product's row of the sheet.
    const int row = rowOf(sheet, 4, first->name, 15, 400);
    ASSERT_GT(row, 0);
    int shown = 0;
    for (size_t i = 0; i < snap.dishColumns.size(); ++i) {
        const auto q = snap.dishColumns[i].quantities.constFind(product);
        if (q == snap.dishColumns[i].quantities.constEnd())
            continue;
        EXPECT_NEAR(sheet.value(row, 9 + static_cast<int>(i)).number, q->kolv, 1e-9) << i;
        ++shown;
    }
    EXPECT_GT(shown, 0);
    // Each children's type totals what the expense gave it, short line included, not what the dishes need;
    // its dish columns share out what it was given, never more.
    const int firstTypeColumn = 9 + static_cast<int>(snap.dishColumns.size());
    bool shortShown = false;
    for (size_t k = 0; k < snap.childTypes.size(); ++k) {
        const long long type = snap.childTypes[k].id;
        double dishes = 0;
        for (const StatDishColumn& d : snap.dishColumns)
            if (d.typeId == type && d.quantities.contains(product))
                dishes += d.quantities.value(product).kolv;
        const double given = snap.issued.value({product, type}, 0.0);
        EXPECT_NEAR(sheet.value(row, firstTypeColumn + static_cast<int>(k)).number, given, 1e-9) << type;
        EXPECT_LE(dishes, given + 1e-9) << type;
        shortShown = shortShown || given < neededOf(type) - 1e-6;
    }
    EXPECT_TRUE(shortShown);
    // The row's price cell holds the issued price, never the later batch's.
    bool issuedPriceShown = false;
    for (int c = 9; c <= 80; ++c) {
        EXPECT_NE(sheet.value(row, c).number, issuedPrice * 2 + 1) << c;
        issuedPriceShown = issuedPriceShown || std::abs(sheet.value(row, c).number - first->price.toDouble()) < 1e-9;
    }
    EXPECT_TRUE(issuedPriceShown);

    // The eater block: the actual cost per person of each type is what the expense issued to it, and
    // only the eaters add up in "Всего".
    for (const StatEaterType& t : snap.eaterTypes) {
        SCOPED_TRACE(t.shortName.toStdString());
        double cost = 0;
        for (const menureqprint::IssuedProduct& p : menureqprint::IssuedByExpense(file.database(), saved, t.id))
            cost += p.cost;
        ASSERT_GT(t.count, 0);
        EXPECT_NEAR(t.actual, cost / static_cast<double>(t.count), 0.005);
    }
    const int total = rowOf(sheet, 9, QStringLiteral("Всего"), 7, 40);
    ASSERT_GT(total, 0);
    EXPECT_FALSE(sheet.formulaLocal(total, 16).isEmpty());
    EXPECT_TRUE(sheet.value(total, 20).isEmpty());
    EXPECT_TRUE(sheet.value(total, 24).isEmpty());
}

// The menu-requirement made a draft again, its expense a draft with it: nothing has left the store, so
// both forms state the need at the latest batch prices, with nothing as issued.
TEST_F(IssuedForms, ADraftExpenseIssuedNothing)
{
    file.exec(QStringLiteral("update menutr set status=0 where idm=%1").arg(saved));
    file.exec(QStringLiteral("update expence_docum set status=0 where id=%1").arg(expense));
    for (const auto load : {&LoadForm299Body, &LoadFormOkudBody}) {
        StatutorySnapshot s = LoadStatutoryHeader(file.database(), request);
        load(file.database(), s);
        EXPECT_FALSE(s.hasIssue);
        EXPECT_FALSE(s.pricesIssued);
        EXPECT_TRUE(s.issued.isEmpty());
        EXPECT_TRUE(s.issuedCost.isEmpty());
        for (const StatEaterType& t : s.eaterTypes)
            EXPECT_EQ(s.cover.share(product, t.id), 1.0) << t.id;
    }
}

// The general form of the sample day: its eater-type block costs what the expense issued, in total as
// the expense does, and per eater of all types together.
TEST(IssuedGeneralForm, TheTotalIsTheExpensesTotal)
{
    ShippedDatabase file;
    file.exec(QStringLiteral("update inf set VestSkl=-1, schab=0"));
    file.exec(QStringLiteral("update day_menu set filtr=0"));
    const double issued = file.value(QStringLiteral("select [sum] from expence_docum where id=%1").arg(file.sampleExpense()),
                                     QStringLiteral("sum")).toDouble();
    ASSERT_GT(issued, 0);
    QStringList opened;
    printedFileOpener() = [&](const QString& path) { opened << path; };
    menuReqPrintEntries() = {};
    menureqprint::RegisterMenuReqPrintForms();
    appState().roundingDigits = 2;
    {
        ScriptedMessages msgs;
        msgs.expect(QStringLiteral("Печатная форма меню-требования выполнена и сохранена в файле"));
        menuReqPrintEntries().bPrint({file.sampleDayMenu(), 0, file.sampleMenuRequirement(), 0}, 0, true, false);
    }
    printedFileOpener() = nullptr;
    menuReqPrintEntries() = {};
    ASSERT_EQ(opened.size(), 1);
    auto book = Workbook::open(opened.first());
    ASSERT_TRUE(book);
    const Worksheet& sheet = *book->activeSheet();
    // The block from row 5: the eater types' names, then the eaters, the planned and the actual cost of
    // one eater (row 8) and of all (row 10).
    ASSERT_EQ(sheet.text(5, 1), QStringLiteral("Показатели"));
    int total = 0;
    for (int c = 1; c <= 60 && total == 0; ++c)
        if (sheet.text(5, c) == QStringLiteral("Всего"))
            total = c;
    ASSERT_GT(total, 0);
    QList<int> typeColumns;
    for (int c = 4; c < total; ++c)
        if (!sheet.text(5, c).isEmpty())
            typeColumns << c;
    ASSERT_FALSE(typeColumns.isEmpty());
    EXPECT_NEAR(sheet.value(10, total).number, issued, 0.005 * typeColumns.size());
    double perEaterSum = 0, typeTotals = 0;
    for (int c : typeColumns) {
        perEaterSum += sheet.value(8, c).number;
        typeTotals += sheet.value(10, c).number;
    }
    EXPECT_NEAR(typeTotals, sheet.value(10, total).number, 1e-9);
    if (typeColumns.size() > 1)
        EXPECT_LT(sheet.value(8, total).number, perEaterSum);
}

// Form OKUD 0504202: each children's type's pair, and the staff pair, total what the expense gave.
TEST_F(IssuedForms, FormOkudPairsAreWhatTheExpenseGave)
{
    StatutoryRunOptions options;
    options.templatePath = PrintTemplatePath(kTemplateOkud);
    StatutoryRunResult run = BuildFormOkud(file.database(), request, options);
    ASSERT_TRUE(run.book);
    const StatutorySnapshot& snap = run.snapshot;
    const Worksheet& sheet = *run.book->activeSheet();
    const auto first = std::find_if(snap.products.begin(), snap.products.end(), [&](const StatProduct& p) { return p.id == product; });
    ASSERT_NE(first, snap.products.end());
    int row = 0;
    for (int col = 1; col <= 3 && row == 0; ++col)
        row = rowOf(sheet, col, first->name, 10, 400);
    ASSERT_GT(row, 0);
    QList<double> shown;
    for (int c = 1; c <= 80; ++c)
        if (!sheet.value(row, c).isEmpty())
            shown << sheet.value(row, c).number;
    ASSERT_FALSE(snap.childTypesCounted.empty());
    bool shortShown = false;
    for (const StatEaterType& t : snap.childTypesCounted) {
        SCOPED_TRACE(t.shortName.toStdString());
        const double given = snap.issued.value({product, t.id}, 0.0);
        EXPECT_TRUE(std::any_of(shown.begin(), shown.end(), [&](double v) { return std::abs(v - given) < 1e-9; })) << given;
        shortShown = shortShown || given < neededOf(t.id) - 1e-6;
    }
    EXPECT_TRUE(shortShown);
    // Its total sum, under the sums of the products, is what the expense issued, to the kopeck: its sum.
    ASSERT_TRUE(WriteDocumentTotal(file.database(), 22, expense).has_value());
    const double issued = file.value(QStringLiteral("select [sum] as t from expence_docum where id=%1").arg(expense), QStringLiteral("t")).toDouble();
    ASSERT_GT(issued, 0);
    const int totalRow = rowOf(sheet, 2, QStringLiteral("Итого"), row, 400);
    ASSERT_GT(totalRow, 0);
    double total = 0;
    for (int c = 1; c <= 80; ++c)
        if (!sheet.formulaLocal(totalRow, c).isEmpty())
            total = sheet.value(totalRow, c).number;
    EXPECT_NEAR(total, issued, 0.005);
}

// Five days of the kitchen's history, a day menu, its menu-requirement, a delivery and an issue each
// day: each day's form No. 299 and form OKUD 0504202 total what that day's expense issued, to the
// kopeck, and name every product it issued.
TEST(IssuedFormsOverFiveDays, EachDaysFormsTotalWhatItsExpenseIssued)
{
    ShippedDatabase file;
    file.exec(QStringLiteral("update inf set VestSkl=-1"));
    SaveSetting(QStringLiteral("User"), QStringLiteral("ChOdin"), QStringLiteral("0"));
    for (int d = 1; d < 5; ++d)
        ASSERT_TRUE(WriteSampleDocuments(ShippedDatabase::kSampleDay.addDays(d))) << d;
    file.exec(QStringLiteral("update day_menu set filtr=0"));
    struct Day {
        long long dayMenu, saved, expense;
        QDate date;
    };
    QList<Day> days;
    for (auto rs = file.database().openRecordset(QStringLiteral("select t.id_day_menu, t.idm, m.id_ex, d.ddate from menutm as t, menutr as m, "
                                                                "day_menu as d where m.idm=t.idm and m.id_ex>0 and d.id=t.id_day_menu "
                                                                "order by d.ddate"));
         !rs->eof(); rs->moveNext())
        days << Day{rs->value(0).toLongLong(), rs->value(1).toLongLong(), rs->value(2).toLongLong(), rs->value(3).toDate()};
    ASSERT_EQ(days.size(), 5);
    for (const Day& day : days) {
        SCOPED_TRACE(day.date.toString(Qt::ISODate).toStdString());
        ASSERT_EQ(day.date, days.first().date.addDays(&day - &days.first()));
        StatutoryRequest request;
        request.dayMenuId = day.dayMenu;
        request.savedId = day.saved;
        request.typeMenuStatus = 2;
        request.roundingDigits = 2;
        request.actualCost = [&](long long type, long long count, const QDate& date, long long savedId) {
            menureqprint::PrintCostRequest cost;
            cost.dayMenuId = day.dayMenu;
            cost.eaterTypeId = type;
            cost.eaterCount = count;
            cost.menuDate = date;
            cost.savedId = savedId;
            cost.roundingDigits = 2;
            return menureqprint::MenuRequirementCostForPrint(file.database(), cost);
        };
        const double issued = file.value(QStringLiteral("select [sum] as t from expence_docum where id=%1").arg(day.expense),
                                         QStringLiteral("t")).toDouble();
        ASSERT_GT(issued, 0);
        QStringList products;
        for (auto rs = file.database().openRecordset(QStringLiteral("select distinct p.pname from expense as x, storage as s, products as p "
                                                                    "where s.id=x.id_storage and p.id=s.id_product and x.id_expence_docum=%1")
                                                         .arg(day.expense));
             !rs->eof(); rs->moveNext())
            products << rs->value(0).toString().trimmed();
        const struct {
            const char* form;
            int nameColumn;   // where the products' names and the total line's caption stand
        } forms[] = {{"299", 4}, {"0504202", 2}};
        for (const auto& f : forms) {
            SCOPED_TRACE(f.form);
            StatutoryRunOptions options;
            const bool okud = QByteArray(f.form) == "0504202";
            options.templatePath = PrintTemplatePath(okud ? kTemplateOkud : kTemplate299);
            StatutoryRunResult run = okud ? BuildFormOkud(file.database(), request, options) : BuildForm299(file.database(), request, options);
            ASSERT_TRUE(run.book);
            const Worksheet& sheet = *run.book->activeSheet();
            QStringList named;
            int totalRow = 0;
            bool dated = false;
            for (int r = 1; r <= sheet.lastUsedCell().first; ++r)
                for (int c = 1; c <= sheet.lastUsedCell().second; ++c)
                    dated = dated || sheet.text(r, c).contains(day.date.toString(QStringLiteral("dd.MM.yyyy")));
            EXPECT_TRUE(dated) << "the form names its day";
            for (int r = 1; r <= sheet.lastUsedCell().first; ++r)
                for (int c = 1; c <= f.nameColumn; ++c) {
                    const QString t = sheet.text(r, c).trimmed();
                    if (products.contains(t) && !named.contains(t))
                        named << t;
                    if (c == f.nameColumn && t == QStringLiteral("Итого"))
                        totalRow = r;
                }
            EXPECT_EQ(named.size(), products.size()) << named.join(QLatin1Char(',')).toStdString();
            ASSERT_GT(totalRow, 0);
            double total = 0;
            for (int c = 1; c <= sheet.lastUsedCell().second; ++c)
                if (!sheet.formulaLocal(totalRow, c).isEmpty())
                    total = sheet.value(totalRow, c).number;
            EXPECT_NEAR(total, issued, 0.005);
        }
    }
}

// The sample day's expense made of lines that each come to a half kopeck (0,5 and 1,5 at 12,35: 6,175
// and 18,525), so that the lines' exact products add up to less than the expense's sum, which adds each
// batch's lines to the kopeck. Every paper that states what was issued totals the expense's sum to the kopeck.
TEST(IssuedHalfKopeckLines, EveryPaperTotalsTheExpensesSum)
{
    ShippedDatabase file;
    file.exec(QStringLiteral("update inf set VestSkl=-1"));
    file.exec(QStringLiteral("update day_menu set filtr=0"));
    SaveSetting(QStringLiteral("User"), QStringLiteral("ChOdin"), QStringLiteral("0"));
    const long long dayMenu = file.sampleDayMenu(), saved = file.sampleMenuRequirement(), expense = file.sampleExpense();
    ASSERT_GT(expense, 0);
    file.exec(QStringLiteral("update storage set cost=12.35 where id in (select id_storage from expense where id_expence_docum=%1)").arg(expense));
    file.exec(QStringLiteral("update expense set quantity=iif(id mod 2=0, 0.5, 1.5) where id_expence_docum=%1").arg(expense));
    ASSERT_TRUE(WriteDocumentTotal(file.database(), 22, expense).has_value());
    const double sum = file.value(QStringLiteral("select [sum] as s from expence_docum where id=%1").arg(expense), QStringLiteral("s")).toDouble();
    const double raw = file.value(QStringLiteral("select sum(x.quantity*s.cost) as t from expense as x, storage as s where s.id=x.id_storage and "
                                                 "x.id_expence_docum=%1").arg(expense),
                                  QStringLiteral("t")).toDouble();
    ASSERT_GT(sum - raw, 0.01) << "the batches' half kopecks add up to more than a kopeck";

    menureqprint::PrintCostRequest all;
    all.dayMenuId = dayMenu;
    all.savedId = saved;
    EXPECT_NEAR(menureqprint::IssuedCostForPrint(file.database(), all).value_or(-1), sum, 1e-6);

    StatutoryRequest request;
    request.dayMenuId = dayMenu;
    request.savedId = saved;
    request.typeMenuStatus = 2;
    request.roundingDigits = 2;
    request.actualCost = [&](long long type, long long count, const QDate& date, long long savedId) {
        menureqprint::PrintCostRequest cost;
        cost.dayMenuId = dayMenu;
        cost.eaterTypeId = type;
        cost.eaterCount = count;
        cost.menuDate = date;
        cost.savedId = savedId;
        cost.roundingDigits = 2;
        return menureqprint::MenuRequirementCostForPrint(file.database(), cost);
    };
    const struct {
        const char* form;
        bool gross;
    } statutoryForms[] = {{"299", false}, {"299", true}, {"0504202", false}, {"0504202", true}};
    for (const auto& f : statutoryForms) {
        SCOPED_TRACE(std::string(f.form) + (f.gross ? " gross" : " net"));
        const bool okud = QByteArray(f.form) == "0504202";
        request.gross = f.gross;
        StatutoryRunResult run = buildForm(file.database(), request, okud);
        ASSERT_TRUE(run.book);
        const Worksheet& sheet = *run.book->activeSheet();
        const int totalRow = totalRowOf(sheet, okud);
        ASSERT_GT(totalRow, 0);
        double total = -1;
        for (int c = 1; c <= sheet.lastUsedCell().second; ++c)
            if (!sheet.formulaLocal(totalRow, c).isEmpty())
                total = sheet.value(totalRow, c).number;
        EXPECT_NEAR(total, sum, 0.001);
    }

    const menureqprint::MenuReqPrintData data(file.database(), menureqprint::PrintDocumentOf(dayMenu, saved, 0));
    using menureqprint::DayMenuForm;
    for (const auto& [form, gross] : {std::pair{DayMenuForm::Requisition, true}, std::pair{DayMenuForm::Form3Opit, false},
                                      std::pair{DayMenuForm::Form3Opit, true}}) {
        SCOPED_TRACE(static_cast<int>(form) * 10 + gross);
        Workbook book;
        EXPECT_NEAR(menureqprint::FillDayMenuForm(book, data, form, true, gross).total, sum, 0.001);
    }
}

// The sample day with its approved menu-requirement and expense, the store allowed to go below zero and
// the day menu shown whole, each portion counted as the test says (`ChOdin`) to `digits` digits.
class IssuedSampleDay : public ::testing::Test {
protected:
    ShippedDatabase file;
    KeptSetting onePortion{QStringLiteral("User"), QStringLiteral("ChOdin")};
    long long dayMenu = file.sampleDayMenu(), saved = file.sampleMenuRequirement(), expense = file.sampleExpense();

    long long productId(const QString& name)
    {
        return file.value(QStringLiteral("select id from products where pname='%1'").arg(name), QStringLiteral("id")).toLongLong();
    }

    void prepare(bool perPortion, int digits)
    {
        ASSERT_GT(expense, 0);
        file.exec(QStringLiteral("update inf set VestSkl=-1"));
        file.exec(QStringLiteral("update day_menu set filtr=0 where id=%1").arg(dayMenu));
        SaveSetting(QStringLiteral("User"), QStringLiteral("ChOdin"), perPortion ? QStringLiteral("1") : QStringLiteral("0"));
        appState().roundingDigits = digits;
    }
};

// The sample day covered in part. Sugar, which has no waste, needs 1 + 1 + 1 + 0,3 + 0,3 kg on the
// nursery's five lines and the store gave the nursery 2,4 kg: two thirds of each line, 0,6666… kg of
// the first three. Of the eggs (2 g net an eater, 40 g an egg) the nursery was given its one and the
// garden none.
class HalfCoveredDay : public IssuedSampleDay {
protected:
    static constexpr long long kNursery = 1, kGarden = 2;
    static constexpr double kSugarGiven = 2.4;
    const QString sugar = QStringLiteral("Сахар-песок"), eggs = QStringLiteral("Яйцо куриное");

    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(prepare(true, 2));
        const long long sugarId = productId(sugar), eggId = productId(eggs);
        ASSERT_GT(sugarId, 0);
        ASSERT_GT(eggId, 0);
        QList<long long> lines;
        for (auto rs = file.database().openRecordset(QStringLiteral("select idmp from menutr_point where idm=%1 and id_product=%2 and "
                                                                    "id_type_eating=%3 order by idmp").arg(saved).arg(sugarId).arg(kNursery));
             !rs->eof(); rs->moveNext())
            lines << rs->value(0).toLongLong();
        ASSERT_EQ(lines.size(), 5);
        for (int i = 0; i < lines.size(); ++i)
            file.exec(QStringLiteral("update menutr_point set kolv=%1, kolNv=%1 where idmp=%2").arg(i < 3 ? QStringLiteral("1") : QStringLiteral("0.3")).arg(lines[i]));
        const QString ofExpense = QStringLiteral("select x.id from expense as x, storage as s where s.id=x.id_storage and x.id_expence_docum=%1 and "
                                                 "s.id_product=%2 and x.id_type_eating=%3 and s.id_ed_izmer=%4 order by x.id");
        const long long sugarLine = file.value(ofExpense.arg(expense).arg(sugarId).arg(kNursery).arg(1), QStringLiteral("id")).toLongLong();
        ASSERT_GT(sugarLine, 0);
        file.exec(QStringLiteral("update expense set quantity=%1 where id=%2").arg(kSugarGiven).arg(sugarLine));
        file.exec(QStringLiteral("delete from expense where id<>%1 and id_type_eating=%2 and id_expence_docum=%3 and id_storage in "
                                 "(select id from storage where id_product=%4)").arg(sugarLine).arg(kNursery).arg(expense).arg(sugarId));
        file.exec(QStringLiteral("delete from expense where id_type_eating=%1 and id_expence_docum=%2 and id_storage in "
                                 "(select id from storage where id_product=%3)").arg(kGarden).arg(expense).arg(eggId));
        ASSERT_TRUE(WriteDocumentTotal(file.database(), 22, expense).has_value());
    }

    // The cook's form, as the program fills and finishes it.
    std::unique_ptr<Workbook> cookForm(bool gross)
    {
        auto book = Workbook::open(PrintTemplatePath(menureqprint::kCookTemplate));
        if (!book)
            return book;
        book->selectSheet(QStringLiteral("Лист1"));
        const menureqprint::MenuReqPrintData data(file.database(), menureqprint::PrintDocumentOf(dayMenu, saved, 0));
        const int types = static_cast<int>(data.fedEaterTypes().size());
        const menureqprint::CookTableLayout layout = menureqprint::FillCookTable(*book, data, types, gross);
        menureqprint::FinishCookForm(*book, data, layout, types, gross);
        return book;
    }

    std::unique_ptr<Workbook> generalForm(bool gross)
    {
        auto book = Workbook::open(PrintTemplatePath(menureqprint::kGeneralTemplate));
        if (book)
            menureqprint::FillGeneralForm(*book, menureqprint::MenuReqPrintData(file.database(), menureqprint::PrintDocumentOf(dayMenu, saved, 0)),
                                          gross);
        return book;
    }

    StatutoryRunResult form299(bool gross) { return statutoryForm(false, gross); }

    // Form 0504202 (`okud`) or No. 299, gross or net, as the program fills and finishes it.
    StatutoryRunResult statutoryForm(bool okud, bool gross)
    {
        StatutoryRequest request;
        request.dayMenuId = dayMenu;
        request.savedId = saved;
        request.typeMenuStatus = 2;
        request.roundingDigits = 2;
        request.gross = gross;
        return buildForm(file.database(), request, okud);
    }
};

namespace {

// The columns from `from` to `to` whose cell in `row` reads `text`.
QList<int> columnsReading(const Worksheet& sheet, int row, const QString& text, int from, int to)
{
    QList<int> columns;
    for (int c = from; c <= to; ++c)
        if (sheet.text(row, c).trimmed() == text)
            columns << c;
    return columns;
}

// A figure the sheet holds to the thousandth, as the paper prints it.
bool inThousandths(double value)
{
    return std::abs(value * 1000.0 - std::round(value * 1000.0)) < 1e-6;
}

}  // namespace

// Every paper that splits the nursery's sugar over its dishes states the 2,4 kg that left the store, not
// 2,398: each dish's share to the thousandth, the thousandths the cuts lose given back to the largest
// remainders; gross and net alike, sugar having no waste.
TEST_F(HalfCoveredDay, EachPapersDishSharesAddUpToWhatLeftTheStore)
{
    for (const bool gross : {false, true}) {
        SCOPED_TRACE(gross ? "gross" : "net");
        {
            SCOPED_TRACE("the cook's form");
            auto book = cookForm(gross);
            ASSERT_TRUE(book);
            const Worksheet& sheet = *book->activeSheet();
            const int row = rowOf(sheet, 2, sugar, 10, 200) + 1;   // the quantities for all eaters
            ASSERT_GT(row, 1);
            const QList<int> totals = columnsReading(sheet, 6, QStringLiteral("Ясли"), 10, 200);
            ASSERT_EQ(totals.size(), 1);
            double dishes = 0;
            for (const int c : columnsReading(sheet, 10, QStringLiteral("Ясли"), 10, totals.first() - 1)) {
                EXPECT_TRUE(inThousandths(sheet.value(row, c).number)) << c;
                dishes += sheet.value(row, c).number;
            }
            EXPECT_NEAR(dishes, kSugarGiven, 1e-9);
            EXPECT_NEAR(sheet.value(row, totals.first()).number, kSugarGiven, 1e-9);
        }
        {
            SCOPED_TRACE("the general form");
            auto book = generalForm(gross);
            ASSERT_TRUE(book);
            const Worksheet& sheet = *book->activeSheet();
            const int head = rowOf(sheet, 1, QStringLiteral("Наименование продукта"), 1, 200);
            ASSERT_GT(head, 0);
            const QList<int> total = columnsReading(sheet, head, QStringLiteral("Итого"), 4, 200);
            ASSERT_EQ(total.size(), 1);
            const QList<int> nursery = columnsReading(sheet, head + 1, QStringLiteral("Ясли"), total.first(), 200);
            ASSERT_EQ(nursery.size(), 1);
            const int row = rowOf(sheet, 1, sugar, head, 200);
            ASSERT_GT(row, 0);
            EXPECT_NEAR(sheet.value(row, nursery.first()).number, kSugarGiven, 1e-9);
        }
        {
            SCOPED_TRACE("form No. 299");
            StatutoryRunResult run = form299(gross);
            ASSERT_TRUE(run.book);
            const StatutorySnapshot& snap = run.snapshot;
            const Worksheet& sheet = *run.book->activeSheet();
            const int row = rowOf(sheet, 4, sugar, 15, 400) + 1;   // the quantities for all eaters
            ASSERT_GT(row, 1);
            double dishes = 0;
            for (size_t i = 0; i < snap.dishColumns.size(); ++i)
                if (snap.dishColumns[i].typeId == kNursery) {
                    EXPECT_TRUE(inThousandths(sheet.value(row, 9 + static_cast<int>(i)).number)) << i;
                    dishes += sheet.value(row, 9 + static_cast<int>(i)).number;
                }
            EXPECT_NEAR(dishes, kSugarGiven, 1e-9);
            const auto nursery = std::find_if(snap.childTypes.begin(), snap.childTypes.end(), [](const StatEaterType& t) { return t.id == kNursery; });
            ASSERT_NE(nursery, snap.childTypes.end());
            const int column = 9 + static_cast<int>(snap.dishColumns.size()) + static_cast<int>(nursery - snap.childTypes.begin());
            EXPECT_NEAR(sheet.value(row, column).number, kSugarGiven, 1e-9);
        }
    }
}

// The cook's form gives an egg's quantity for one eater in eggs, as it gives the quantity for all
// eaters: beside the one egg the nursery's eaters were given, each eater's share of it to the hundredth
// (0,07), never the recipe's "2,0" grams read as eggs; the garden, given none, shows none.
TEST_F(HalfCoveredDay, TheCooksFormCountsAnEatersEggsInEggs)
{
    auto book = cookForm(false);
    ASSERT_TRUE(book);
    const Worksheet& sheet = *book->activeSheet();
    const int row = rowOf(sheet, 2, eggs, 10, 200);
    ASSERT_GT(row, 0);
    EXPECT_EQ(sheet.text(row, 8).trimmed(), QStringLiteral("шт"));
    const struct {
        const char* type;
        double oneEater, allEaters;
    } cases[] = {{"Ясли", 0.07, 1}, {"Сад", 0, 0}};
    for (const auto& t : cases) {
        SCOPED_TRACE(t.type);
        const QList<int> total = columnsReading(sheet, 6, QString::fromUtf8(t.type), 10, 200);
        ASSERT_EQ(total.size(), 1);
        EXPECT_NEAR(sheet.value(row, total.first()).number, t.oneEater, 1e-9);
        EXPECT_NEAR(sheet.value(row + 1, total.first()).number, t.allEaters, 1e-9);
    }
}

// Form No. 299 with one portion: beside each dish's quantity for all its eaters, one eater's figure is
// that quantity over the dish's eaters (sugar in grams, eggs in eggs), rounded, the two thirds of a
// kilogram the nursery's short sugar left included; never the recipe's grams beside a different total.
TEST_F(HalfCoveredDay, Form299GivesOneEatersFigureAsItsDishsQuantityOverTheEaters)
{
    SaveSetting(QStringLiteral("User"), QStringLiteral("ChOdin"), QStringLiteral("1"));
    StatutoryRunResult run = form299(false);
    DeleteSetting(appExeName(), QStringLiteral("User"), QStringLiteral("ChOdin"));
    ASSERT_TRUE(run.book);
    const StatutorySnapshot& snap = run.snapshot;
    const Worksheet& sheet = *run.book->activeSheet();
    const struct {
        const QString& product;
        double gramsPerUnit;
        bool inUnits;
    } products[] = {{sugar, 1000, false}, {eggs, 1, true}};
    for (const auto& p : products) {
        SCOPED_TRACE(p.product.toStdString());
        const int row = rowOf(sheet, 4, p.product, 15, 400);
        ASSERT_GT(row, 0);
        int figures = 0;
        for (size_t i = 0; i < snap.dishColumns.size(); ++i) {
            const StatDishColumn& d = snap.dishColumns[i];
            const CellValue all = sheet.value(row + 1, 9 + static_cast<int>(i));
            if (all.kind != CellValue::Number || !d.eaterCount || *d.eaterCount <= 0)
                continue;
            ++figures;
            EXPECT_DOUBLE_EQ(sheet.value(row, 9 + static_cast<int>(i)).number,
                             DishPortionFigure(all.number, p.gramsPerUnit, static_cast<double>(*d.eaterCount), p.inUnits))
                << d.cardName.toStdString() << " " << d.typeShortName.toStdString();
        }
        EXPECT_GT(figures, 0);
    }
}

// One eater's figure of a dish on the two statutory forms, net and gross: beside the dish's quantity for
// all its eaters, that quantity over the eaters of its column, rounded (sugar in grams, the eggs in eggs
// as their row counts them, never an egg's grams over its weight); both forms print the same figure for
// one dish and eater type.
TEST_F(HalfCoveredDay, TheStatutoryFormsGiveOneEatersFigureAsTheirRowsQuantityOverItsEaters)
{
    SaveSetting(QStringLiteral("User"), QStringLiteral("ChOdin"), QStringLiteral("1"));
    const struct {
        const QString& product;
        double gramsPerUnit;   // 1: the figure stays in the row's unit
        bool inUnits;
    } products[] = {{sugar, 1000, false}, {eggs, 1, true}};
    // Where each form holds a dish column and the names of its products, as it prints them.
    const struct {
        bool okud;
        const char* name;
        int nameColumn, firstDish;
    } forms[] = {{false, "No. 299", 4, 9}, {true, "0504202", 2, 8}};
    for (const bool gross : {false, true}) {
        // (product, dish, meal, eater type) → one eater's figure, as each form prints it.
        std::map<std::tuple<QString, long long, long long, long long>, std::map<bool, double>> printed;
        for (const auto& f : forms) {
            SCOPED_TRACE(std::string(f.name) + (gross ? " gross" : " net"));
            StatutoryRunResult run = statutoryForm(f.okud, gross);
            ASSERT_TRUE(run.book);
            const StatutorySnapshot& snap = run.snapshot;
            const Worksheet& sheet = *run.book->activeSheet();
            for (const auto& p : products) {
                SCOPED_TRACE(p.product.toStdString());
                const int row = rowOf(sheet, f.nameColumn, p.product, 10, 400);
                ASSERT_GT(row, 0);
                int figures = 0;
                for (size_t i = 0; i < snap.dishColumns.size(); ++i) {
                    const StatDishColumn& d = snap.dishColumns[i];
                    const int c = f.firstDish + static_cast<int>(i);
                    const CellValue all = sheet.value(row + 1, c);
                    if (all.kind != CellValue::Number || !d.eaterCount || *d.eaterCount <= 0)
                        continue;
                    ++figures;
                    const double one = sheet.value(row, c).number;
                    EXPECT_DOUBLE_EQ(one, DishPortionFigure(all.number, p.gramsPerUnit, static_cast<double>(*d.eaterCount), p.inUnits))
                        << d.cardName.toStdString() << " " << d.typeShortName.toStdString() << " " << all.number << " for " << *d.eaterCount;
                    printed[{p.product, d.cardId, d.groupId, d.typeId}][f.okud] = one;
                }
                EXPECT_GT(figures, 0);
            }
        }
        for (const auto& [column, figures] : printed) {
            SCOPED_TRACE(std::get<0>(column).toStdString() + " " + std::to_string(std::get<1>(column)) + (gross ? " gross" : " net"));
            ASSERT_EQ(figures.size(), 2u);
            EXPECT_DOUBLE_EQ(figures.at(true), figures.at(false));
        }
    }
    DeleteSetting(appExeName(), QStringLiteral("User"), QStringLiteral("ChOdin"));
}

// A dose on the papers of the short day: the compote's ascorbic acid (0,562 g for the nursery's 15, 37,47 mg
// a child) reads the same on No. 299 and 0504202, net and gross, each column's figure its quantity over
// its eaters to the milligram (0,037 g), as on the vitaminisation journal, which states each dose of the
// dish in milligrams (37) from what was issued to its eaters.
TEST_F(HalfCoveredDay, ADoseReadsTheSameOnTheStatutoryFormsAndTheVitaminisationJournal)
{
    const QString acidName = QStringLiteral("Кислота аскорбиновая");
    const long long acid = productId(acidName);
    ASSERT_GT(acid, 0);
    // The journal of the day as «Автоматический расчет» fills it and its paper prints it: the doses in
    // milligrams of each dish (the dish's id standing for its name).
    ASSERT_GT(FillVitaminisationJournal(ShippedDatabase::kSampleDay, ShippedDatabase::kSampleDay), 0);
    const auto commaText = [](double v) { return QString::number(v, 'g', 12).replace(QLatin1Char('.'), QLatin1Char(',')); };
    ListPrintSnapshot journal;
    for (auto rs = file.database().openRecordset(QStringLiteral("select id_cards_recipes, quantity_eatings, quantity_vita, qv from vitamin_report "
                                                                "where PRO=-1 and id_vitamin=%1").arg(acid));
         !rs->eof(); rs->moveNext()) {
        ListPrintRow row;
        row.cells = {QString(), ShippedDatabase::kSampleDay.toString(QStringLiteral("dd.MM.yyyy")), acidName, rs->value(0).toString(),
                     rs->value(1).toString(), commaText(rs->value(2).toDouble()), commaText(rs->value(3).toDouble()), QString(), QString(),
                     QString(), QStringLiteral("1")};
        journal.master << row;
    }
    ASSERT_FALSE(journal.master.isEmpty());
    Workbook journalBook;
    ASSERT_EQ(FillVitaminisationJournal(journalBook, journal, QStringLiteral("Детский сад")), journal.master.size());
    std::map<long long, std::set<QString>> dosesOf;   // dish → the doses its rows print, in milligrams
    const Worksheet& printed = *journalBook.activeSheet();
    for (int r = 1; r <= printed.lastUsedCell().first; ++r)
        if (printed.value(r, 4).kind == CellValue::Number && printed.value(r, 5).kind == CellValue::Number)
            dosesOf[printed.text(r, 3).toLongLong()].insert(printed.text(r, 5));

    SaveSetting(QStringLiteral("User"), QStringLiteral("ChOdin"), QStringLiteral("1"));
    const struct {
        bool okud;
        const char* name;
        int nameColumn, firstDish;
    } forms[] = {{false, "No. 299", 4, 9}, {true, "0504202", 2, 8}};
    for (const bool gross : {false, true})
        for (const auto& f : forms) {
            SCOPED_TRACE(std::string(f.name) + (gross ? " gross" : " net"));
            StatutoryRunResult run = statutoryForm(f.okud, gross);
            ASSERT_TRUE(run.book);
            const StatutorySnapshot& snap = run.snapshot;
            const Worksheet& sheet = *run.book->activeSheet();
            const int row = rowOf(sheet, f.nameColumn, acidName, 10, 400);
            ASSERT_GT(row, 0);
            int doses = 0;
            for (size_t i = 0; i < snap.dishColumns.size(); ++i) {
                const StatDishColumn& d = snap.dishColumns[i];
                const int c = f.firstDish + static_cast<int>(i);
                const CellValue all = sheet.value(row + 1, c);
                if (all.kind != CellValue::Number || !d.eaterCount || *d.eaterCount <= 0)
                    continue;
                ++doses;
                const double one = sheet.value(row, c).number;
                SCOPED_TRACE(d.cardName.toStdString() + " " + d.typeShortName.toStdString());
                EXPECT_DOUBLE_EQ(one, PerEaterDose(all.number, static_cast<double>(*d.eaterCount)));
                // The same dose as the journal prints for the dish, the grams read as milligrams.
                const QString milligrams = QLocale(QLocale::Russian).toString(one * 1000, 'f', DoseDigits(one) - 3);
                EXPECT_EQ(dosesOf[d.cardId].count(milligrams), 1u) << milligrams.toStdString() << " mg, " << one << " g";
            }
            EXPECT_GT(doses, 0);
        }
    DeleteSetting(appExeName(), QStringLiteral("User"), QStringLiteral("ChOdin"));
}

// The net form No. 299 of the issued day says over its sums that they are what the store issued
// (gross) cost, which is no price times the net quantity beside it; the gross form's sums are.
TEST_F(HalfCoveredDay, TheNetForm299SaysItsSumsAreTheIssuedCost)
{
    for (const bool gross : {false, true}) {
        SCOPED_TRACE(gross ? "gross" : "net");
        StatutoryRunResult run = form299(gross);
        ASSERT_TRUE(run.book);
        const Worksheet& sheet = *run.book->activeSheet();
        const QString heading = gross ? QStringLiteral("Сумма") : kIssuedGrossSumHeading;
        bool found = false;
        for (int r = 1; r <= 40 && !found; ++r)
            found = !columnsReading(sheet, r, heading, 9, sheet.lastUsedCell().second).isEmpty();
        EXPECT_TRUE(found);
    }
}

// The sample day with every other line of its expense cut to two thirds, so that what a product cost a
// type falls on its dishes in parts of a kopeck. The costed menu on form 3-ОПит gives each dish's product
// its part of that cost to the kopeck, as the paper prints it: the printed sums add up to the printed
// total, which is the expense's sum.
TEST(IssuedThreeOpit, ThePrintedSumsOfTheDishesAddUpToTheExpensesSum)
{
    ShippedDatabase file;
    file.exec(QStringLiteral("update inf set VestSkl=-1"));
    file.exec(QStringLiteral("update day_menu set filtr=0"));
    KeptSetting onePortion{QStringLiteral("User"), QStringLiteral("ChOdin")};
    SaveSetting(QStringLiteral("User"), QStringLiteral("ChOdin"), QStringLiteral("0"));
    const long long expense = file.sampleExpense();
    ASSERT_GT(expense, 0);
    file.exec(QStringLiteral("update expense set quantity=quantity*2/3 where id_expence_docum=%1 and id mod 2=0").arg(expense));
    ASSERT_TRUE(WriteDocumentTotal(file.database(), 22, expense).has_value());
    const double sum = file.value(QStringLiteral("select [sum] as s from expence_docum where id=%1").arg(expense), QStringLiteral("s")).toDouble();
    const menureqprint::MenuReqPrintData data(file.database(),
                                              menureqprint::PrintDocumentOf(file.sampleDayMenu(), file.sampleMenuRequirement(), 0));
    for (const bool gross : {false, true}) {
        SCOPED_TRACE(gross ? "gross" : "net");
        Workbook book;
        const double total = menureqprint::FillDayMenuForm(book, data, menureqprint::DayMenuForm::Form3Opit, true, gross).total;
        EXPECT_NEAR(total, sum, 1e-6);
        const Worksheet& sheet = *book.activeSheet();
        const int last = sheet.lastUsedCell().first, lastColumn = sheet.lastUsedCell().second;
        const int totalRow = rowOf(sheet, 1, QStringLiteral("Итого"), 1, last);
        ASSERT_GT(totalRow, 0);
        int sumColumn = 0;
        for (int c = 2; c <= lastColumn; ++c)
            if (!sheet.value(totalRow, c).isEmpty())
                sumColumn = c;
        ASSERT_GT(sumColumn, 0);
        EXPECT_NEAR(sheet.value(totalRow, sumColumn).number, sum, 1e-6);
        double printed = 0;
        int lines = 0;
        for (int r = 1; r < totalRow; ++r) {
            if (!sheet.text(r, 1).startsWith(QStringLiteral("   ")) || sheet.value(r, sumColumn).isEmpty())
                continue;
            const double cell = sheet.value(r, sumColumn).number;
            EXPECT_NEAR(cell * 100, std::round(cell * 100), 1e-6) << r << " " << sheet.text(r, 1).toStdString();
            printed += std::round(cell * 100) / 100;
            ++lines;
        }
        EXPECT_GT(lines, 0);
        EXPECT_NEAR(printed, sum, 1e-6);
    }
}

// Both statutory forms print their total under the table's medium frame, the sum framed in it: the row
// holds a line of its text and the room the medium lines take, so that neither "Итого" nor the sum loses
// its top on paper.
TEST_F(IssuedForms, TheTotalRowHoldsItsLineUnderTheFrame)
{
    const StatutoryFonts fonts = ReadStatutoryFonts();
    for (const bool okud : {false, true}) {
        SCOPED_TRACE(okud ? "0504202" : "299");
        StatutoryRunResult run = buildForm(file.database(), request, okud);
        ASSERT_TRUE(run.book);
        const Worksheet& sheet = *run.book->activeSheet();
        const int totalRow = totalRowOf(sheet, okud);
        ASSERT_GT(totalRow, 0);
        EXPECT_GE(sheet.rowHeight(totalRow), LineHeight(fonts.schrif) + 2);
    }
}

// The sample day half covered at the prices its batches were typed at: sugar's batches at 78,50, a
// second product's at 99,99, a third product issued from two batches (its own and one at 99,99), every
// other line of the expense cut to half of what it gave, to the thousandth, and sugar given to one eater
// type only, 2,005 kg, where sugar is kept to the hundredth. Every paper that states what left the store prints
// each product at the prices of its batches as they stand (never a price worked back from a rounded
// sum), the quantity of it that left the store as the expense holds it, on the net forms as on the
// gross, and each eater type's actual cost per eater as what the expense gave the type over its eaters,
// rounded once to the kopeck. The figures are read from the papers' cells and compared with the file's
// rows.
class IssuedAtBatchPrices : public IssuedSampleDay {
protected:
    long long sugar = 0, dear = 0, twoPrices = 0;

    // What left the store of a product, as the file holds the expense: its quantity in the product's
    // unit (for the eater types `types` selects, every type when empty), the prices of its batches in
    // that unit, lowest first, and their sums, each line to the kopeck.
    struct Left {
        double quantity = 0;
        double cost = 0;
        std::vector<double> prices;
    };
    Left leftOf(long long product, const QString& types = QString())
    {
        Left left;
        for (auto rs = file.database().openRecordset(
                 QStringLiteral("select x.quantity, s.cost, e.koef, e2.koef from expense as x, storage as s, ed_izmer as e, products as p, "
                                "ed_izmer as e2, type_eating as t where x.id_expence_docum=%1 and s.id=x.id_storage and s.id_product=%2 and "
                                "e.id=s.id_ed_izmer and p.id=s.id_product and e2.id=p.id_ed_izmer and t.id=x.id_type_eating%3")
                     .arg(expense).arg(product).arg(types.isEmpty() ? QString() : QStringLiteral(" and ") + types));
             !rs->eof(); rs->moveNext()) {
            const double q = rs->value(0).toDouble(), cost = rs->value(1).toDouble();
            left.quantity += q * rs->value(2).toDouble() / rs->value(3).toDouble();
            left.cost += std::round(q * cost * 100.0 + 1e-7) / 100.0;
            const double price = cost * rs->value(3).toDouble() / rs->value(2).toDouble();
            if (std::none_of(left.prices.begin(), left.prices.end(), [&](double p) { return std::abs(p - price) < 1e-9; }))
                left.prices.push_back(price);
        }
        std::sort(left.prices.begin(), left.prices.end());
        return left;
    }

    // The products the expense issued, by id, with their names.
    QList<std::pair<long long, QString>> issuedProducts()
    {
        QList<std::pair<long long, QString>> products;
        for (auto rs = file.database().openRecordset(QStringLiteral("select distinct p.id, p.pname from expense as x, storage as s, products as p "
                                                                    "where x.id_expence_docum=%1 and s.id=x.id_storage and p.id=s.id_product "
                                                                    "order by p.pname").arg(expense));
             !rs->eof(); rs->moveNext())
            products.append({rs->value(0).toLongLong(), rs->value(1).toString().trimmed()});
        return products;
    }

    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(prepare(false, 3));
        const QString ofExpense = QStringLiteral("(select id_storage from expense where id_expence_docum=%1)").arg(expense);
        sugar = productId(QStringLiteral("Сахар-песок"));
        ASSERT_GT(sugar, 0);
        const QList<std::pair<long long, QString>> products = issuedProducts();
        ASSERT_GT(products.size(), 3);
        for (const auto& [id, name] : products) {
            if (id == sugar)
                continue;
            if (dear == 0)
                dear = id;
            else if (twoPrices == 0)
                twoPrices = id;
        }
        file.exec(QStringLiteral("update storage set cost=78.5 where id_product=%1 and id in %2").arg(sugar).arg(ofExpense));
        file.exec(QStringLiteral("update storage set cost=99.99 where id_product=%1 and id in %2").arg(dear).arg(ofExpense));
        // Half the store: every other line gives half of what it gave.
        file.exec(QStringLiteral("update expense set quantity=round(quantity/2, 3) where id_expence_docum=%1 and id mod 2=0").arg(expense));
        // Sugar kept to the hundredth, 2,005 kg of it on one line.
        file.exec(QStringLiteral("update products set rule_okr=3 where id=%1").arg(sugar));
        const long long sugarLine = file.value(QStringLiteral("select x.id from expense as x, storage as s where x.id_expence_docum=%1 and "
                                                              "s.id=x.id_storage and s.id_product=%2 order by x.id").arg(expense).arg(sugar),
                                               QStringLiteral("id")).toLongLong();
        ASSERT_GT(sugarLine, 0);
        file.exec(QStringLiteral("update expense set quantity=2.005 where id=%1").arg(sugarLine));
        file.exec(QStringLiteral("delete from expense where id_expence_docum=%1 and id<>%2 and id_storage in (select id from storage where id_product=%3)")
                      .arg(expense).arg(sugarLine).arg(sugar));
        // The third product's first line: half from its batch, half from a later batch at 99,99.
        const long long line = file.value(QStringLiteral("select x.id from expense as x, storage as s where x.id_expence_docum=%1 and "
                                                         "s.id=x.id_storage and s.id_product=%2 order by x.id").arg(expense).arg(twoPrices),
                                          QStringLiteral("id")).toLongLong();
        ASSERT_GT(line, 0);
        const long long batch = file.value(QStringLiteral("select id_storage from expense where id=%1").arg(line), QStringLiteral("id_storage")).toLongLong();
        file.exec(QStringLiteral("insert into storage (id_product, quantity, cost, id_ed_izmer, status, IDSS, rddate, date_realization) "
                                 "select id_product, 100, 99.99, id_ed_izmer, -1, IDSS, rddate, date_realization from storage where id=%1")
                      .arg(batch));
        const long long later = file.value(QStringLiteral("select max(id) as m from storage"), QStringLiteral("m")).toLongLong();
        const double quantity = file.value(QStringLiteral("select quantity from expense where id=%1").arg(line), QStringLiteral("quantity")).toDouble();
        const double half = std::round(quantity / 2 * 1000) / 1000;
        ASSERT_GT(half, 0);
        file.exec(QStringLiteral("insert into expense (id_expence_docum, id_storage, quantity, id_type_eating) "
                                 "select id_expence_docum, %1, %2, id_type_eating from expense where id=%3").arg(later).arg(half).arg(line));
        file.exec(QStringLiteral("update expense set quantity=%1 where id=%2").arg(quantity - half).arg(line));
        ASSERT_EQ(leftOf(twoPrices).prices.size(), 2u);
        ASSERT_EQ(leftOf(sugar).prices, std::vector<double>{78.5});
        ASSERT_TRUE(WriteDocumentTotal(file.database(), 22, expense).has_value());
    }

    menureqprint::MenuReqPrintData printData() { return menureqprint::MenuReqPrintData(file.database(), menureqprint::PrintDocumentOf(dayMenu, saved, 0)); }

    StatutoryRequest request(bool gross)
    {
        StatutoryRequest r;
        r.dayMenuId = dayMenu;
        r.savedId = saved;
        r.typeMenuStatus = 2;
        r.roundingDigits = 3;
        r.gross = gross;
        r.actualCost = [this](long long type, long long count, const QDate& date, long long savedId) {
            menureqprint::PrintCostRequest cost;
            cost.dayMenuId = dayMenu;
            cost.eaterTypeId = type;
            cost.eaterCount = count;
            cost.menuDate = date;
            cost.savedId = savedId;
            cost.roundingDigits = 3;
            return menureqprint::MenuRequirementCostForPrint(file.database(), cost);
        };
        return r;
    }

    // What the expense gave the type, to the kopeck, over its `count` eaters, rounded once.
    double costPerEater(long long type, double count)
    {
        double cost = 0;
        for (auto rs = file.database().openRecordset(QStringLiteral("select x.quantity, s.cost from expense as x, storage as s where "
                                                                    "x.id_expence_docum=%1 and s.id=x.id_storage and x.id_type_eating=%2")
                                                         .arg(expense).arg(type));
             !rs->eof(); rs->moveNext())
            cost += std::round(rs->value(0).toDouble() * rs->value(1).toDouble() * 100.0 + 1e-7) / 100.0;
        return std::round(cost / count * 100.0 + 1e-7) / 100.0;
    }

    // The price cell of a product: the one price of its batches as a number; for several, none, and under
    // the product's row (its lines `step` rows each) a line for each price, lowest first, its price a number.
    static void expectPrices(const Worksheet& sheet, int row, int col, const Left& left, int step = 1)
    {
        if (left.prices.size() == 1) {
            EXPECT_NEAR(sheet.value(row, col).number, left.prices.front(), 1e-6) << sheet.text(row, col).toStdString();
            return;
        }
        EXPECT_TRUE(sheet.value(row, col).isEmpty()) << sheet.text(row, col).toStdString();
        for (size_t k = 0; k < left.prices.size(); ++k) {
            const int line = row + step * static_cast<int>(k + 1);
            QString text;
            for (int c = 1; c < col; ++c)
                text += sheet.text(line, c);
            EXPECT_TRUE(text.contains(QStringLiteral("в т.ч. по цене ") + db::priceText(left.prices[k]))) << line << " " << text.toStdString();
            EXPECT_NEAR(sheet.value(line, col).number, left.prices[k], 1e-6);
        }
    }
    // A dish's line of a product in the menu on form 3-ОПит: it took the cheapest batches first, so its
    // price is one of them, or it prints none and a line under it for each price it took.
    static void expectDishPrices(const Worksheet& sheet, int row, int col, const Left& left)
    {
        const auto among = [&left](double price) {
            return std::any_of(left.prices.begin(), left.prices.end(), [price](double p) { return std::abs(p - price) < 1e-6; });
        };
        if (!sheet.value(row, col).isEmpty()) {
            EXPECT_TRUE(among(sheet.value(row, col).number)) << sheet.text(row, col).toStdString();
            return;
        }
        int lines = 0;
        for (int r = row + 1; sheet.text(r, 1).contains(QStringLiteral("в т.ч. по цене")); ++r, ++lines)
            EXPECT_TRUE(among(sheet.value(r, col).number)) << sheet.text(r, col).toStdString();
        // A line none of whose quantity left the store costs nothing and prints no price.
        if (lines == 0)
            EXPECT_EQ(sheet.value(row, col + 1).number, 0.0) << row;
        else
            EXPECT_GE(lines, 2);
    }
};

namespace {

// The column of the first cell in rows from..to whose text is `caption`; 0 when none.
int columnHeaded(const Worksheet& sheet, const QString& caption, int from, int to)
{
    for (int r = from; r <= to; ++r)
        for (int c = 1; c <= sheet.lastUsedCell().second; ++c)
            if (sheet.text(r, c).simplified() == caption)
                return c;
    return 0;
}

// The row of the first cell in rows from..to whose text is `caption`; 0 when none.
int rowHeaded(const Worksheet& sheet, const QString& caption, int from, int to)
{
    for (int r = from; r <= to; ++r)
        for (int c = 1; c <= sheet.lastUsedCell().second; ++c)
            if (sheet.text(r, c).simplified() == caption)
                return r;
    return 0;
}

}  // namespace

TEST_F(IssuedAtBatchPrices, TheRequisitionAnd3OPitPrintThePricesAndQuantitiesThatLeftTheStore)
{
    const menureqprint::MenuReqPrintData data = printData();
    for (const bool gross : {true, false}) {
        SCOPED_TRACE(gross ? "gross" : "net");
        {
            SCOPED_TRACE("the requisition");
            Workbook book;
            menureqprint::FillDayMenuForm(book, data, menureqprint::DayMenuForm::Requisition, true, gross);
            const Worksheet& sheet = *book.activeSheet();
            const int head = rowHeaded(sheet, QStringLiteral("Наименование продукта"), 1, 40);
            ASSERT_GT(head, 0);
            const int all = columnHeaded(sheet, QStringLiteral("Всего к выдаче"), head, head);
            const int price = columnHeaded(sheet, QStringLiteral("Цена, руб."), head, head);
            const int sum = columnHeaded(sheet, QStringLiteral("Сумма, руб."), head, head);
            ASSERT_GT(all, 0);
            ASSERT_EQ(price, all + 1);
            ASSERT_EQ(sum, all + 2);
            int rows = 0;
            for (const auto& [id, name] : issuedProducts()) {
                SCOPED_TRACE(name.toStdString());
                const int row = rowOf(sheet, 2, name, head + 1, sheet.lastUsedCell().first);
                ASSERT_GT(row, 0);
                const Left left = leftOf(id);
                EXPECT_NEAR(sheet.value(row, all).number, left.quantity, 1e-9);
                expectPrices(sheet, row, price, left);
                EXPECT_NEAR(sheet.value(row, sum).number, left.cost, 1e-9);
                ++rows;
            }
            EXPECT_EQ(rows, issuedProducts().size());
            // The 2,005 kg of sugar print as they left the store.
            const int sugarRow = rowOf(sheet, 2, QStringLiteral("Сахар-песок"), head + 1, sheet.lastUsedCell().first);
            EXPECT_TRUE(sheet.text(sugarRow, price) == QStringLiteral("78,50")) << sheet.text(sugarRow, price).toStdString();
        }
        {
            SCOPED_TRACE("3-ОПит");
            Workbook book;
            menureqprint::FillDayMenuForm(book, data, menureqprint::DayMenuForm::Form3Opit, true, gross);
            const Worksheet& sheet = *book.activeSheet();
            const int price = columnHeaded(sheet, QStringLiteral("Цена, руб."), 1, 40);
            ASSERT_GT(price, 0);
            int rows = 0;
            for (const auto& [id, name] : issuedProducts()) {
                const Left left = leftOf(id);
                for (int r = 1; r <= sheet.lastUsedCell().first; ++r)
                    if (sheet.text(r, 1) == QStringLiteral("   ") + name) {
                        SCOPED_TRACE(name.toStdString());
                        expectDishPrices(sheet, r, price, left);
                        ++rows;
                    }
            }
            EXPECT_GE(rows, issuedProducts().size());
        }
    }
}

TEST_F(IssuedAtBatchPrices, TheGeneralFormPrintsWhatLeftTheStoreAndTheCostPerEaterRoundedOnce)
{
    for (const bool gross : {true, false}) {
        SCOPED_TRACE(gross ? "gross" : "net");
        auto book = Workbook::open(PrintTemplatePath(menureqprint::kGeneralTemplate));
        ASSERT_TRUE(book);
        menureqprint::FillGeneralForm(*book, printData(), gross);
        const Worksheet& sheet = *book->activeSheet();
        // The eater-type block from row 5: the types' names, the eaters (row 6), the actual cost of one (row 8).
        ASSERT_EQ(sheet.text(5, 1), QStringLiteral("Показатели"));
        int types = 0;
        for (int c = 4; c <= 60; ++c) {
            const QString name = sheet.text(5, c).trimmed();
            if (name.isEmpty() || name == QStringLiteral("Всего"))
                continue;
            SCOPED_TRACE(name.toStdString());
            const long long type = file.value(QStringLiteral("select id from type_eating where trim(shname)='%1'").arg(name), QStringLiteral("id")).toLongLong();
            ASSERT_GT(type, 0);
            EXPECT_NEAR(sheet.value(8, c).number, costPerEater(type, sheet.value(6, c).number), 1e-9);
            ++types;
        }
        EXPECT_GT(types, 0);
        const int head = rowHeaded(sheet, QStringLiteral("Наименование продукта"), 1, 60);
        ASSERT_GT(head, 0);
        const int left = columnHeaded(sheet, QStringLiteral("Отпуск со склада"), head, head);
        ASSERT_GT(left, 0);
        for (const auto& [id, name] : issuedProducts()) {
            SCOPED_TRACE(name.toStdString());
            const int row = rowOf(sheet, 1, name, head + 3, sheet.lastUsedCell().first);
            ASSERT_GT(row, 0);
            EXPECT_NEAR(sheet.value(row, left).number, leftOf(id).quantity, 1e-9);
        }
    }
}

TEST_F(IssuedAtBatchPrices, TheStatutoryFormsPrintThePricesAndQuantitiesThatLeftTheStore)
{
    const QString children = QStringLiteral("t.pes=0");
    for (const bool gross : {true, false}) {
        SCOPED_TRACE(gross ? "gross" : "net");
        {
            SCOPED_TRACE("No. 299");
            StatutoryRunResult run = buildForm(file.database(), request(gross), false);
            ASSERT_TRUE(run.book);
            const Worksheet& sheet = *run.book->activeSheet();
            const int price = columnHeaded(sheet, QStringLiteral("Цена"), 1, 40);
            const int store = columnHeaded(sheet, QStringLiteral("Отпуск продуктов питания со склада (дети)"), 1, 40);
            const int given = columnHeaded(sheet, QStringLiteral("Фактически выдано продуктов питания на детей с учетом снятия и добавления"), 1, 40);
            ASSERT_GT(price, 0);
            ASSERT_GT(store, 0);
            ASSERT_GT(given, 0);
            for (const auto& [id, name] : issuedProducts()) {
                SCOPED_TRACE(name.toStdString());
                const int row = rowOf(sheet, 4, name, 15, sheet.lastUsedCell().first);
                ASSERT_GT(row, 0);
                const Left left = leftOf(id, children);
                expectPrices(sheet, row, price, left, 2);
                EXPECT_NEAR(sheet.value(row, store).number, left.quantity, 1e-9);
                EXPECT_NEAR(sheet.value(row, given).number, left.quantity, 1e-9);
                EXPECT_NEAR(sheet.value(row, price + 1).number, left.cost, 1e-9);
            }
            // The actual cost of one eater of each type: what the expense gave the type over its eaters.
            for (const StatEaterType& t : run.snapshot.eaterTypes) {
                SCOPED_TRACE(t.shortName.toStdString());
                ASSERT_GT(t.count, 0);
                EXPECT_NEAR(t.actual, costPerEater(t.id, static_cast<double>(t.count)), 1e-9);
                const int row = rowOf(sheet, 9, t.shortName.trimmed(), 6, 40);
                ASSERT_GT(row, 0);
                EXPECT_NEAR(sheet.value(row, 24).number, t.actual, 1e-9);
            }
        }
        {
            SCOPED_TRACE("0504202");
            StatutoryRunResult run = buildForm(file.database(), request(gross), true);
            ASSERT_TRUE(run.book);
            const Worksheet& sheet = *run.book->activeSheet();
            const int all = columnHeaded(sheet, QStringLiteral("Всего выдано (количество)"), 1, 40);
            const int price = columnHeaded(sheet, QStringLiteral("Цена, руб."), 1, 40);
            ASSERT_GT(all, 0);
            ASSERT_EQ(price, all + 1);
            for (const auto& [id, name] : issuedProducts()) {
                SCOPED_TRACE(name.toStdString());
                int row = 0;
                for (int col = 1; col <= 3 && row == 0; ++col)
                    row = rowOf(sheet, col, name, 10, sheet.lastUsedCell().first);
                ASSERT_GT(row, 0);
                const Left left = leftOf(id);
                EXPECT_NEAR(sheet.value(row, all).number, left.quantity, 1e-9);
                expectPrices(sheet, row, price, left, 2);
                EXPECT_NEAR(sheet.value(row, price + 1).number, left.cost, 1e-9);
            }
        }
    }
}

// The expense's waybill, its lines as the store document editor shows the expense's lines: the 2,005 kg
// of sugar, kept to the hundredth, print as 2,005 × 78,50 = 157,39, never 2,00.
TEST_F(IssuedAtBatchPrices, TheWaybillPrintsTheQuantitiesThatLeftTheStore)
{
    StoreDocumentPrintData d;
    d.code = 22;
    d.documentId = expense;
    d.number = QStringLiteral("1");
    d.date = QDateTime(ShippedDatabase::kSampleDay, QTime(0, 0));
    struct Line {
        QString name;
        double quantity, price, sum;
    };
    QList<Line> expected;
    for (auto rs = file.database().openRecordset(QStringLiteral("select p.pname, x.quantity, e.ename, s.cost from expense as x, storage as s, "
                                                                "products as p, ed_izmer as e where x.id_expence_docum=%1 and s.id=x.id_storage "
                                                                "and p.id=s.id_product and e.id=s.id_ed_izmer order by p.pname, s.cost, x.id")
                                                     .arg(expense));
         !rs->eof(); rs->moveNext()) {
        const double quantity = rs->value(1).toDouble(), price = rs->value(3).toDouble();
        const double sum = std::round(quantity * price * 100.0 + 1e-7) / 100.0;
        QStringList cells(6);
        cells[1] = rs->value(0).toString().trimmed();
        cells[2] = db::numberToPlainText(quantity, true);
        cells[3] = rs->value(2).toString().trimmed();
        cells[4] = db::moneyText(price);
        cells[5] = db::moneyText(sum);
        d.lines << cells;
        if (!expected.isEmpty() && expected.last().name == cells[1] && expected.last().price == price) {
            expected.last().quantity += quantity;
            expected.last().sum += sum;
        } else {
            expected.append({cells[1], quantity, price, sum});
        }
    }
    auto book = Workbook::open(PrintTemplatePath(QStringLiteral("Документ Расход.xlsx")));
    ASSERT_TRUE(book);
    ASSERT_EQ(FillStoreDocument(*book->activeSheet(), file.database(), d), expected.size());
    const Worksheet& sheet = *book->activeSheet();
    bool sugarShown = false;
    for (int k = 1; k <= expected.size(); ++k) {
        const Line& l = expected[k - 1];
        SCOPED_TRACE(l.name.toStdString());
        const int row = 34 + k;
        ASSERT_EQ(sheet.text(row, 2), l.name);
        EXPECT_NEAR(sheet.value(row, 34).number, l.quantity, 1e-6);
        EXPECT_NEAR(sheet.value(row, 42).number, l.price, 1e-9);
        EXPECT_NEAR(sheet.value(row, 46).number, l.sum, 1e-9);
        if (l.name == QStringLiteral("Сахар-песок")) {
            EXPECT_EQ(sheet.text(row, 34), QStringLiteral("2,005"));
            EXPECT_EQ(sheet.text(row, 42), QStringLiteral("78,50"));
            EXPECT_EQ(sheet.text(row, 46), QStringLiteral("157,39"));
            sugarShown = true;
        }
    }
    EXPECT_TRUE(sugarShown);
}
