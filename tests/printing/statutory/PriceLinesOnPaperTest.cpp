// The sample day of a first-start database, fed to four eater types (the nursery, the garden, a short-stay
// group and the staff, so that every batch the day takes is shared by four types), with a store that
// holds about half of what the day needs and the sugar in two batches at 78,50 and 81,37, issued anew.
// Every priced line of the requisition, the menu on form 3-ОПит, No. 299 and 0504202 (net and gross) is
// read back: its quantity times its price is its sum to the kopeck, or the line is named in the note
// under the paper; the sugar prints a line for each price; each paper's total is what the expense
// charged (No. 299: for the children).
#include "support/KeptSetting.h"
#include "support/PaperCheck.h"
#include "support/TempDir.h"
#include "support/ShippedDatabase.h"
#include "support/ShortDay.h"

#include "data/common/AppState.h"
#include "logic/forms/PrintOutput.h"
#include "logic/forms/menureq/DayMenuForms.h"
#include "logic/forms/menureq/MenuReqPrintCost.h"
#include "logic/forms/menureq/MenuReqPrintData.h"
#include "logic/forms/menureq/MenuReqPrintFrame.h"
#include "logic/forms/statutory/StatutoryRun.h"
#include "logic/stock/DocumentTotal.h"
#include "logic/stock/IssueCover.h"
#include "platform/core/Settings.h"
#include "platform/db/Database.h"
#include "platform/db/PlainNumberText.h"
#include "platform/db/Recordset.h"
#include "platform/sheet/Workbook.h"
#include "platform/sheet/Worksheet.h"

#include <QRegularExpression>
#include <gtest/gtest.h>

#include <cmath>
#include <functional>

namespace {

long long kop(double money) { return std::llround(money * 100); }

// The value a cell shows: that of the merged area's first cell where it lies in one.
CellValue shown(const Worksheet& sheet, int row, int col)
{
    if (const std::optional<CellRange> area = sheet.mergedAreaAt(row, col))
        return sheet.value(area->row1, area->col1);
    return sheet.value(row, col);
}

std::pair<int, int> cellReading(const Worksheet& sheet, const QString& text, int from, int to)
{
    for (int r = from; r <= to; ++r)
        for (int c = 1; c <= sheet.lastUsedCell().second; ++c)
            if (sheet.text(r, c).simplified() == text)
                return {r, c};
    return {0, 0};
}

QString quantityText(double q)
{
    QString text = QString::number(q, 'f', 3);
    while (text.endsWith(QLatin1Char('0')))
        text.chop(1);
    if (text.endsWith(QLatin1Char('.')))
        text.chop(1);
    return text.replace(QLatin1Char('.'), QLatin1Char(','));
}

// What a paper's priced lines say.
struct PricedPaper {
    int lines = 0;            // lines with a quantity, a price and a sum
    int noted = 0;            // of them, those whose sum is not their product, each named in the note
    std::vector<QString> faults;
    QStringList priceLines;   // the texts of the rows of one of a product's prices
    double total = 0;         // the «Итого»
};

// Reads the table under the captions `quantity`, `price` and `sum`: every row whose sum cell holds a
// number and whose quantity and price show numbers.
PricedPaper readPaper(const Worksheet& sheet, const QString& quantity, const QString& price, const QString& sum)
{
    PricedPaper paper;
    const int last = sheet.lastUsedCell().first;
    const auto q = cellReading(sheet, quantity, 1, 60), p = cellReading(sheet, price, 1, 60), s = cellReading(sheet, sum, 1, 60);
    if (q.first == 0 || p.first == 0 || s.first == 0) {
        paper.faults.push_back(QStringLiteral("no priced table"));
        return paper;
    }
    QString note;
    for (int r = 1; r <= last; ++r)
        for (int c = 1; c <= sheet.lastUsedCell().second; ++c)
            if (sheet.text(r, c).contains(QStringLiteral("Суммы строк одной цены")))
                note = sheet.text(r, c);
    for (int r = std::max({q.first, p.first, s.first}) + 1; r <= last; ++r) {
        QString rowText;
        for (int c = 1; c < p.second; ++c)
            rowText += sheet.text(r, c) + QLatin1Char(' ');
        if (rowText.contains(QStringLiteral("в т.ч. по цене")))
            paper.priceLines << rowText.simplified();
        if (rowText.contains(QStringLiteral("Итого")) && sheet.value(r, s.second).kind == CellValue::Number)
            paper.total = sheet.value(r, s.second).number;
        // A row of figures only (the columns' numbers under the head) is no line.
        QString label;
        for (int c = 1; c < p.second; ++c) {
            const std::optional<CellRange> area = sheet.mergedAreaAt(r, c);
            label += sheet.text(area ? area->row1 : r, area ? area->col1 : c);
        }
        if (!label.contains(QRegularExpression(QStringLiteral("\\p{L}"))))
            continue;
        const CellValue sv = sheet.value(r, s.second), qv = shown(sheet, r, q.second), pv = shown(sheet, r, p.second);
        if (sv.kind != CellValue::Number || qv.kind != CellValue::Number || pv.kind != CellValue::Number)
            continue;
        ++paper.lines;
        if (kop(sv.number) == kop(StoreLineSum(qv.number, pv.number)))
            continue;
        ++paper.noted;
        const QString named = quantityText(qv.number) + QStringLiteral(" × ") + db::priceText(pv.number);
        if (!note.contains(named))
            paper.faults.push_back(QStringLiteral("row %1: %2 = %3, not noted").arg(r).arg(named, db::moneyText(sv.number)));
    }
    return paper;
}

}  // namespace

class PriceLinesOnPaper : public ::testing::TestWithParam<int> {
protected:
    ShippedDatabase file;
    db::Database& database = file.database();
    long long dayMenu = file.sampleDayMenu();
    long long saved = file.sampleMenuRequirement();
    long long expense = 0, sugar = 0, staff = 0;
    KeptSetting onePortion{QStringLiteral("User"), QStringLiteral("ChOdin")};

    QVariant value(const QString& sql) { return database.openRecordset(sql)->value(0); }

    // A type fed the day's dishes in the garden's outputs, `eaters` of it on every line.
    long long addType(const QString& name, const QString& shortName, const QString& code, bool isStaff, int eaters)
    {
        database.execute(QStringLiteral("insert into type_eating (ename, shname, status, id_type_menu, Pes, Kod, tip) values "
                                        "('%1', '%2', -1, 1, %3, '%4', 0)").arg(name, shortName).arg(isStaff ? -1 : 0).arg(code));
        const long long type = value(QStringLiteral("select max(id) from type_eating")).toLongLong();
        database.execute(QStringLiteral("insert into output (id_card_recipe, id_type_eating, output1, output2, output3) select id_card_recipe, %1, "
                                        "output1, output2, output3 from output where id_type_eating=2").arg(type));
        database.execute(QStringLiteral("insert into quantity_eating (id_day_menu_point, id_type_eating, quantity) select id, %1, %2 from "
                                        "day_menu_point where id_day_menu=%3").arg(type).arg(eaters).arg(dayMenu));
        return type;
    }

    void SetUp() override
    {
        SaveSetting(QStringLiteral("User"), QStringLiteral("ChOdin"), QStringLiteral("1"));
        database.execute(QStringLiteral("update inf set VestSkl=-1"));
        database.execute(QStringLiteral("update day_menu set filtr=0"));
        database.execute(QStringLiteral("update type_menu set status=%1").arg(GetParam()));
        sugar = value(QStringLiteral("select id from products where pname='Сахар-песок'")).toLongLong();
        ASSERT_GT(sugar, 0);
        database.execute(QStringLiteral("update quantity_eating set quantity=iif(id_type_eating=1, 12, 29) where quantity>0 and id_day_menu_point in "
                                        "(select id from day_menu_point where id_day_menu=%1)").arg(dayMenu));
        addType(QStringLiteral("Группа кратковременного пребывания"), QStringLiteral("ГКП"), QStringLiteral("04"), false, 7);
        staff = addType(QStringLiteral("Сотрудники"), QStringLiteral("Сотр"), QStringLiteral("03"), true, 5);
        // A first issue with the store full, to learn what the day needs.
        database.execute(QStringLiteral("update storage set quantity=quantity*100"));
        ASSERT_FALSE(IssueTheDayAnew(database, dayMenu, saved).overdrawn);
        expense = value(QStringLiteral("select id_ex from menutr where idm=%1").arg(saved)).toLongLong();
        ASSERT_GT(expense, 0);
        // Half of each product's need in its batch; the sugar's 40 % at 78,50 and 15 % in a later batch at 81,37.
        std::vector<std::pair<long long, double>> needs;
        for (auto rs = database.openRecordset(QStringLiteral("select id_product, sum(kolv) from menutr_point where idm=%1 group by id_product").arg(saved));
             !rs->eof(); rs->moveNext())
            needs.emplace_back(rs->value(0).toLongLong(), rs->value(1).toDouble());
        for (const auto& [product, need] : needs) {
            auto rs = database.openRecordset(QStringLiteral("select s.id, e.ename, e.koef, e2.koef from storage as s, ed_izmer as e, products as p, "
                                                            "ed_izmer as e2 where s.id_product=%1 and e.id=s.id_ed_izmer and p.id=s.id_product "
                                                            "and e2.id=p.id_ed_izmer order by s.id").arg(product));
            ASSERT_FALSE(rs->eof()) << product;
            const long long batch = rs->value(0).toLongLong();
            const double inBatchUnit = need * rs->value(3).toDouble() / rs->value(2).toDouble();
            const bool pieces = rs->value(1).toString().trimmed() == QStringLiteral("шт");
            const double part = product == sugar ? 0.4 : 0.5;
            const double q = pieces ? std::floor(inBatchUnit * part) : std::round(inBatchUnit * part * 1000.0) / 1000.0;
            database.execute(QStringLiteral("update storage set quantity=%1 where id_product=%2 and id<>%3").arg(0).arg(product).arg(batch));
            database.execute(QStringLiteral("update storage set quantity=%1 where id=%2").arg(q).arg(batch));
            if (product == sugar) {
                database.execute(QStringLiteral("update storage set cost=78.5 where id=%1").arg(batch));
                database.execute(QStringLiteral("insert into storage (id_product, quantity, cost, id_ed_izmer, status, IDSS, rddate, date_realization, "
                                                "id_receipt, nds) select id_product, %1, 81.37, id_ed_izmer, status, IDSS, rddate, date_realization, "
                                                "id_receipt, nds from storage where id=%2")
                                     .arg(std::round(inBatchUnit * 0.15 * 1000.0) / 1000.0)
                                     .arg(batch));
            }
        }
        ASSERT_TRUE(IssueTheDayAnew(database, dayMenu, saved).overdrawn);
        ASSERT_EQ(value(QStringLiteral("select count(distinct s.cost) from expense as x, storage as s where x.id_expence_docum=%1 and "
                                       "s.id=x.id_storage and s.id_product=%2").arg(expense).arg(sugar)).toInt(), 2);
        // A batch shared by the four types.
        ASSERT_GT(value(QStringLiteral("select count(*) from (select id_storage from expense where id_expence_docum=%1 group by id_storage "
                                       "having count(distinct id_type_eating)=4)").arg(expense)).toInt(), 0);
    }

    // What the expense charged: every type, or the children's.
    double charged(bool childrenOnly)
    {
        double sum = 0;
        for (auto rs = database.openRecordset(QStringLiteral("select x.quantity, s.cost, t.pes from expense as x, storage as s, type_eating as t "
                                                             "where x.id_expence_docum=%1 and s.id=x.id_storage and t.id=x.id_type_eating").arg(expense));
             !rs->eof(); rs->moveNext())
            if (!childrenOnly || rs->value(2).toInt() == 0)
                sum += StoreLineSum(rs->value(0).toDouble(), rs->value(1).toDouble());
        return sum;
    }

    statutory::StatutoryRequest request(bool gross)
    {
        statutory::StatutoryRequest r;
        r.dayMenuId = dayMenu;
        r.savedId = saved;
        r.typeMenuStatus = GetParam();
        r.roundingDigits = 3;
        r.gross = gross;
        r.actualCost = [this](long long type, long long count, const QDate& date, long long savedId) {
            menureqprint::PrintCostRequest cost;
            cost.dayMenuId = dayMenu;
            cost.eaterTypeId = type;
            cost.eaterCount = count;
            cost.menuDate = date;
            cost.savedId = savedId;
            return menureqprint::MenuRequirementCostForPrint(database, cost);
        };
        return r;
    }

    menureqprint::MenuReqPrintData printData()
    {
        menureqprint::MenuReqPrintDocument doc = menureqprint::PrintDocumentOf(dayMenu, saved, 0);
        doc.typeMenuStatus = GetParam();
        return menureqprint::MenuReqPrintData(database, doc);
    }
};

TEST_P(PriceLinesOnPaper, EveryPricedLineOfEveryPaperMultiplies)
{
    using menureqprint::DayMenuForm;
    struct Printed {
        QString name;
        std::function<std::unique_ptr<Workbook>()> print;
        QString quantity, price, sum;
        bool childrenOnly;
    };
    const menureqprint::MenuReqPrintData data = printData();
    const auto dayForm = [&data](DayMenuForm form, bool gross) {
        return [&data, form, gross] {
            auto book = std::make_unique<Workbook>();
            menureqprint::FillDayMenuForm(*book, data, form, true, gross);
            return book;
        };
    };
    const auto statutoryForm = [this](bool okud, bool gross) {
        return [this, okud, gross] {
            statutory::StatutoryRunOptions options;
            options.templatePath = PrintTemplatePath(okud ? statutory::kTemplateOkud : statutory::kTemplate299);
            statutory::StatutoryRunResult run = okud ? statutory::BuildFormOkud(database, request(gross), options)
                                                     : statutory::BuildForm299(database, request(gross), options);
            return std::move(run.book);
        };
    };
    const QString okudQuantity = QStringLiteral("Всего выдано (количество)");
    const QString actual299 = QStringLiteral("Фактически выдано продуктов питания на детей с учетом снятия и добавления");
    const std::vector<Printed> papers{
        {QStringLiteral("the requisition, gross"), dayForm(DayMenuForm::Requisition, true), QStringLiteral("Всего к выдаче"),
         QStringLiteral("Цена, руб."), QStringLiteral("Сумма, руб."), false},
        {QStringLiteral("the requisition, net"), dayForm(DayMenuForm::Requisition, false), QStringLiteral("Всего к выдаче"),
         QStringLiteral("Цена, руб."), QStringLiteral("Сумма, руб."), false},
        {QStringLiteral("3-ОПит, gross"), dayForm(DayMenuForm::Form3Opit, true), QStringLiteral("Всего"), QStringLiteral("Цена, руб."),
         QStringLiteral("Сумма, руб."), false},
        {QStringLiteral("3-ОПит, net"), dayForm(DayMenuForm::Form3Opit, false), QStringLiteral("Выдано со склада, брутто"),
         QStringLiteral("Цена, руб."), QStringLiteral("Сумма, руб."), false},
        {QStringLiteral("No. 299, gross"), statutoryForm(false, true), actual299, QStringLiteral("Цена"), QStringLiteral("Сумма"), true},
        {QStringLiteral("No. 299, net"), statutoryForm(false, false), actual299, QStringLiteral("Цена"),
         QStringLiteral("Сумма (стоимость выданного со склада, брутто)"), true},
        {QStringLiteral("0504202, gross"), statutoryForm(true, true), okudQuantity, QStringLiteral("Цена, руб."), QStringLiteral("Сумма, руб."), false},
        {QStringLiteral("0504202, net"), statutoryForm(true, false), okudQuantity, QStringLiteral("Цена, руб."), QStringLiteral("Сумма, руб."), false},
    };
    for (const Printed& p : papers) {
        SCOPED_TRACE(p.name.toStdString());
        const std::unique_ptr<Workbook> book = p.print();
        ASSERT_TRUE(book);
        const PricedPaper read = readPaper(*book->activeSheet(), p.quantity, p.price, p.sum);
        EXPECT_TRUE(read.faults.empty()) << QStringList(read.faults.begin(), read.faults.end()).join(QLatin1Char('\n')).toStdString();
        EXPECT_GT(read.lines, 10);
        // The sugar's two prices, each on a line of its own.
        EXPECT_TRUE(read.priceLines.filter(QStringLiteral("в т.ч. по цене 78,50")).size() >= 1) << read.priceLines.join(QLatin1Char('\n')).toStdString();
        EXPECT_TRUE(read.priceLines.filter(QStringLiteral("в т.ч. по цене 81,37")).size() >= 1) << read.priceLines.join(QLatin1Char('\n')).toStdString();
        // The total is what the expense charged.
        EXPECT_EQ(kop(read.total), kop(charged(p.childrenOnly)));
    }
}

TEST_P(PriceLinesOnPaper, TheRequisitionPrintsPiecesAsWholeNumbers)
{
    const menureqprint::MenuReqPrintData data = printData();
    Workbook book;
    menureqprint::FillDayMenuForm(book, data, menureqprint::DayMenuForm::Requisition, true, true);
    const Worksheet& sheet = *book.activeSheet();
    const auto head = cellReading(sheet, QStringLiteral("Всего к выдаче"), 1, 40);
    ASSERT_GT(head.first, 0);
    int pieces = 0;
    for (int r = head.first + 1; r <= sheet.lastUsedCell().first; ++r) {
        if (sheet.text(r, 3).trimmed() != QStringLiteral("шт"))
            continue;
        for (int c = 4; c <= head.second; ++c) {
            const CellValue v = sheet.value(r, c);
            if (v.kind != CellValue::Number || std::abs(v.number - std::round(v.number)) > 1e-9)
                continue;
            ++pieces;
            EXPECT_EQ(sheet.text(r, c), QString::number(std::llround(v.number))) << r << " " << c;
        }
    }
    EXPECT_GT(pieces, 0);
}

INSTANTIATE_TEST_SUITE_P(Days, PriceLinesOnPaper, ::testing::Values(2, 1), [](const ::testing::TestParamInfo<int>& info) {
    return info.param == 2 ? std::string("ByMeals") : std::string("ByDishCategories");
});

// An organisation whose name takes 183 characters: on No. 299 and 0504202 the name stands at the top of
// its own cell, wrapped, and its row is tall enough for every line of it at the width its cell has on the
// finished form, so that no line runs out beside the labels under it.
TEST(OrganisationNameOnTheForms, ALongNameStandsWhollyInItsOwnCell)
{
    ShippedDatabase file;
    QString name = QStringLiteral("Муниципальное бюджетное дошкольное образовательное учреждение «Детский сад комбинированного вида № 15 "
                                  "с приоритетным осуществлением деятельности по физическому развитию детей» г. Волгограда");
    while (name.size() < 183)
        name += QStringLiteral(" ж");
    name.truncate(183);
    ASSERT_EQ(name.size(), 183);
    file.exec(QStringLiteral("update inf set Naim='%1'").arg(name));
    TempDir dir;
    for (const bool okud : {false, true}) {
        SCOPED_TRACE(okud ? "0504202" : "No. 299");
        statutory::StatutoryRequest request;
        request.dayMenuId = file.sampleDayMenu();
        request.savedId = file.sampleMenuRequirement();
        request.typeMenuStatus = 2;
        request.gross = true;
        statutory::StatutoryRunOptions options;
        options.templatePath = PrintTemplatePath(okud ? statutory::kTemplateOkud : statutory::kTemplate299);
        statutory::StatutoryRunResult run = okud ? statutory::BuildFormOkud(file.database(), request, options)
                                                 : statutory::BuildForm299(file.database(), request, options);
        ASSERT_TRUE(run.book);
        const Worksheet& sheet = *run.book->activeSheet();
        const auto at = cellReading(sheet, name, 1, 10);
        ASSERT_GT(at.first, 0);
        const CellFormat look = sheet.format(at.first, at.second);
        EXPECT_TRUE(look.wrap);
        EXPECT_EQ(look.vertical, VAlign::Top);
        // The workbook's own measure of texts cut by their rows finds nothing of the name.
        const QString saved = dir.file(okud ? QStringLiteral("okud.xlsx") : QStringLiteral("299.xlsx"));
        ASSERT_TRUE(run.book->save(saved));
        for (const QString& cut : TextsCutByTheirRows(saved))
            EXPECT_FALSE(cut.contains(QStringLiteral("Муниципальное"))) << cut.toStdString();
    }
}
