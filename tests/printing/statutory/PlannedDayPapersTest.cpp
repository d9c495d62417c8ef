// The papers of a day whose expense is not executed, on a database made as the first start makes it: the
// general form, No. 299 and 0504202 (gross and net) and the requisition all print one planned cost of the
// day, say that it is planned and not issued, and head nothing «Фактическая».
#include "support/KeptSetting.h"
#include "support/PaperCheck.h"
#include "support/ScriptedMessages.h"
#include "support/ShippedDatabase.h"

#include "platform/core/Settings.h"
#include "platform/db/Database.h"
#include "platform/db/PlainNumberText.h"
#include "platform/db/Recordset.h"
#include "platform/sheet/Workbook.h"
#include "logic/forms/PrintOutput.h"
#include "logic/forms/menureq/DayMenuForms.h"
#include "logic/forms/menureq/GeneralForm.h"
#include "logic/forms/menureq/MenuReqPrintCost.h"
#include "logic/forms/menureq/MenuReqPrintData.h"
#include "logic/forms/menureq/MenuReqPrintFrame.h"
#include "logic/forms/menureq/PlannedDayPaper.h"
#include "logic/forms/statutory/Form299Blocks.h"
#include "logic/forms/statutory/StatutoryRun.h"
#include "logic/stock/DocumentTotal.h"
#include "logic/stock/IssuedDayMenuCost.h"

#include <map>

#include <gtest/gtest.h>

using namespace statutory;
using namespace menureqprint;

namespace {

const QString kBasis = QStringLiteral("Расход не проведен, продукты не выданы: стоимость плановая — ");

// Whether any cell of the sheet holds `text`.
bool holds(const Worksheet& sheet, const QString& text)
{
    for (int r = 1; r <= sheet.lastUsedCell().first; ++r)
        for (int c = 1; c <= sheet.lastUsedCell().second; ++c)
            if (sheet.value(r, c).kind == CellValue::Text && sheet.value(r, c).text.contains(text))
                return true;
    return false;
}

// The value of the formula in the row whose text is `label`, none when there is no such row.
std::optional<double> totalBeside(const Worksheet& sheet, const QString& label)
{
    for (int r = 1; r <= sheet.lastUsedCell().first; ++r)
        for (int c = 1; c <= 10; ++c)
            if (sheet.text(r, c).trimmed() == label)
                for (int k = sheet.lastUsedCell().second; k > c; --k)
                    if (!sheet.formulaLocal(r, k).isEmpty() && sheet.value(r, k).kind == CellValue::Number)
                        return sheet.value(r, k).number;
    return std::nullopt;
}

}  // namespace

// The sample day with its menu-requirement and expense set back to drafts, in every cost basis a day menu
// offers, with store accounting on and off: by the last delivery, by the products' planned prices and by
// the tech cards' planned cost (which prices no product, so a menu-requirement's papers price the
// products at their planned prices and the day menu states the same).
TEST(PlannedDayPapers, ADraftDaysPapersAgreeWithEachOtherOnItsPlannedCost)
{
    KeptSetting portions(QStringLiteral("User"), QStringLiteral("ChOdin"));
    SaveSetting(QStringLiteral("User"), QStringLiteral("ChOdin"), QStringLiteral("0"));
    struct Basis {
        const char* name;
        bool storeAccounting;
        int filtr;
        bool lastDelivery;
        bool cards;
    };
    for (const Basis& b : {Basis{"store on, by the last delivery", true, 0, true, false},
                           Basis{"store on, by the planned prices", true, 1, false, false},
                           Basis{"store on, by the tech cards", true, 2, false, true},
                           Basis{"store off, by the planned prices", false, 0, false, false},
                           Basis{"store off, by the tech cards", false, 1, false, true}}) {
        SCOPED_TRACE(b.name);
        const int filtr = b.filtr;
        ShippedDatabase file;
        const long long dayMenu = file.sampleDayMenu(), saved = file.sampleMenuRequirement(), expense = file.sampleExpense();
        ASSERT_GT(expense, 0);
        file.exec(QStringLiteral("update inf set VestSkl=%1, schab=0").arg(b.storeAccounting ? -1 : 0));
        file.exec(QStringLiteral("update day_menu set filtr=%1, status=0 where id=%2").arg(filtr).arg(dayMenu));
        file.exec(QStringLiteral("update menutr set status=0 where idm=%1").arg(saved));
        file.exec(QStringLiteral("update expence_docum set status=0 where id=%1").arg(expense));

        const MenuReqPrintData data(file.database(), PrintDocumentOf(dayMenu, saved, 0));
        ASSERT_FALSE(data.cover().issued());
        const PlannedDayCost planned = PlannedDayCostOf(data);
        ASSERT_GT(planned.total, 0);
        // The cost is the day's gross need at the prices, each product's line to the kopeck.
        double expected = 0;
        for (auto rs = file.database().openRecordset(QStringLiteral("select m.id_product as p, sum(m.kolv) as q, max(p.plpris) as pl from "
                                                                    "menutr_point as m, products as p where p.id=m.id_product and m.idm=%1 "
                                                                    "group by m.id_product").arg(saved));
             !rs->eof(); rs->moveNext()) {
            const long long product = rs->value(QStringLiteral("p")).toLongLong();
            const double quantity = rs->value(QStringLiteral("q")).toDouble();
            EXPECT_NEAR(planned.quantities.value(product), quantity, 1e-9);
            if (!b.lastDelivery)
                EXPECT_NEAR(planned.priceOf(product).value_or(-1), rs->value(QStringLiteral("pl")).toDouble(), 1e-6);
            if (const std::optional<double> price = planned.priceOf(product))
                expected += StoreLineSum(quantity, *price);
        }
        EXPECT_NEAR(planned.total, expected, 1e-6);
        EXPECT_TRUE(planned.basis.startsWith(b.lastDelivery ? QStringLiteral("по последней поставке") : QStringLiteral("по плановой цене продуктов")))
            << planned.basis.toStdString();
        EXPECT_EQ(planned.basis.contains(QStringLiteral("тех.карт")), b.cards) << planned.basis.toStdString();

        // The day menu states the same cost: its stored total, and its dishes' parts of it type by type,
        // under a basis that says nothing was issued.
        {
            EXPECT_NEAR(WriteDocumentTotal(file.database(), 11, dayMenu).value_or(-1), planned.total, 1e-6);
            const std::optional<DayMenuDishCosts> dishes = DayMenuCostOfItsPapers(file.database(), dayMenu, false);
            ASSERT_TRUE(dishes);
            EXPECT_FALSE(dishes->issued);
            EXPECT_EQ(dishes->basis, planned.basis + QStringLiteral(" — расход не проведен, продукты не выданы"));
            std::map<long long, long long> perType;
            long long all = 0;
            for (const auto& [key, cost] : dishes->dishes) {
                perType[std::get<1>(key)] += std::llround(cost * 100);
                all += std::llround(cost * 100);
            }
            EXPECT_EQ(all, std::llround(planned.total * 100));
            for (const auto& [type, kopecks] : perType)
                EXPECT_EQ(kopecks, std::llround(planned.costOf(type) * 100)) << type;
        }

        // The general form: the day's cost, planned, per type and in all, under headings that say so.
        {
            std::unique_ptr<Workbook> book = Workbook::open(PrintTemplatePath(kGeneralTemplate));
            ASSERT_TRUE(book);
            FillGeneralForm(*book, data, true);
            const Worksheet& ws = *book->activeSheet();
            EXPECT_FALSE(holds(ws, QStringLiteral("Фактическая")));
            EXPECT_TRUE(ws.text(10, 1).endsWith(QStringLiteral("(не выдано)"))) << ws.text(10, 1).toStdString();
            EXPECT_TRUE(ws.text(4, 1).contains(kBasis + planned.basis)) << ws.text(4, 1).toStdString();
            int all = 0;
            for (int c = 4; c <= 80 && all == 0; ++c)
                if (ws.text(5, c) == QStringLiteral("Всего"))
                    all = c;
            ASSERT_GT(all, 0);
            EXPECT_NEAR(ws.value(10, all).number, planned.total, 1e-6);
            double types = 0;
            bool missed = false;
            for (int c = 4; c < all; c += 3) {
                types += ws.value(10, c).number;
                EXPECT_NEAR(ws.value(8, c).number, CostPerEater(ws.value(10, c).number, ws.value(6, c).number), 1e-9);
                missed = missed || std::llround(ws.value(8, c).number * ws.value(6, c).number * 100) != std::llround(ws.value(10, c).number * 100);
            }
            EXPECT_NEAR(types, planned.total, 1e-6);
            // A cost per eater that times the eaters misses the type's cost has its kopeck noted.
            EXPECT_EQ(ws.text(4, 1).contains(QStringLiteral("На 1 чел. — до копейки; × питающихся к стоимости всего: ")), missed) << ws.text(4, 1).toStdString();
        }

        // No. 299 and 0504202, gross and net: the same total, beside the basis line.
        StatutoryRequest request;
        request.dayMenuId = dayMenu;
        request.savedId = saved;
        request.typeMenuStatus = 2;
        request.roundingDigits = 2;
        request.actualCost = [&](long long type, long long count, const QDate& date, long long savedId) {
            PrintCostRequest cost;
            cost.dayMenuId = dayMenu;
            cost.eaterTypeId = type;
            cost.eaterCount = count;
            cost.menuDate = date;
            cost.savedId = savedId;
            cost.roundingDigits = 2;
            return MenuRequirementCostForPrint(file.database(), cost);
        };
        for (const bool okud : {false, true})
            for (const bool gross : {true, false}) {
                SCOPED_TRACE(std::string(okud ? "0504202" : "299") + (gross ? " gross" : " net"));
                request.gross = gross;
                // No. 299 tells the user that the tech cards' cost does not apply to a menu-requirement.
                ScriptedMessages msgs;
                if (b.cards && !okud)
                    msgs.expect(QStringLiteral("неприменим для меню-требования"));
                StatutoryRunOptions options;
                options.templatePath = PrintTemplatePath(okud ? kTemplateOkud : kTemplate299);
                StatutoryRunResult run = okud ? BuildFormOkud(file.database(), request, options) : BuildForm299(file.database(), request, options);
                ASSERT_TRUE(run.book);
                const Worksheet& sheet = *run.book->activeSheet();
                // Every line multiplies (or is marked «*» for its note) and the total adds them up.
                EXPECT_TRUE(IsCostingPaper(*run.book));
                EXPECT_EQ(CostingFaults(*run.book).join(QStringLiteral("; ")).toStdString(), "");
                if (gross) {
                    EXPECT_NEAR(totalBeside(sheet, QStringLiteral("Итого (не выдано)")).value_or(-1), planned.total, 1e-6);
                } else {
                    // A net form prices the net quantities it prints: less than the gross need costs, which
                    // its note states as what is to leave the store.
                    const double net = totalBeside(sheet, QStringLiteral("Итого (не выдано)")).value_or(-1);
                    EXPECT_GT(net, 0);
                    EXPECT_LE(net, planned.total + 1e-6);
                    EXPECT_TRUE(holds(sheet, QStringLiteral("к выдаче со склада — брутто (форма брутто) на сумму ") + db::moneyText(planned.total)));
                    EXPECT_TRUE(holds(sheet, kPlannedNetSumMark));
                }
                EXPECT_TRUE(holds(sheet, kBasis + planned.basis));
                EXPECT_FALSE(holds(sheet, QStringLiteral("Фактическая")));
                for (const StatEaterType& t : okud ? run.snapshot.childTypesCounted : run.snapshot.eaterTypes)
                    EXPECT_NEAR(t.actual, CostPerEater(planned.costOf(t.id), static_cast<double>(t.count)), 1e-9) << t.shortName.toStdString();
            }

        // The requisition, gross and net: the same total, each product at its price for the day's gross need.
        for (const bool gross : {true, false}) {
            SCOPED_TRACE(gross ? "requisition gross" : "requisition net");
            Workbook book;
            EXPECT_NEAR(FillDayMenuForm(book, data, DayMenuForm::Requisition, true, gross).total, planned.total, 1e-6);
            const Worksheet& sheet = *book.activeSheet();
            EXPECT_TRUE(holds(sheet, kBasis + planned.basis));
            EXPECT_TRUE(holds(sheet, QStringLiteral("Итого (не выдано)")));
        }
        // 3-ОПит, gross and net: its dishes' lines add up to the same total.
        for (const bool gross : {true, false}) {
            SCOPED_TRACE(gross ? "3-ОПит gross" : "3-ОПит net");
            Workbook book;
            EXPECT_NEAR(FillDayMenuForm(book, data, DayMenuForm::Form3Opit, true, gross).total, planned.total, 1e-6);
            EXPECT_TRUE(holds(*book.activeSheet(), kBasis + planned.basis));
            EXPECT_FALSE(holds(*book.activeSheet(), QStringLiteral("Фактическ")));
        }
        // The costed menu: one eater's day of each type is his type's part of the planned cost.
        {
            double perEater = 0;
            for (const PrintEaterType& t : data.eaterTypesWithCounts())
                if (t.count > 0)
                    perEater += CostPerEater(planned.costOf(t.id), static_cast<double>(t.count));
            Workbook book;
            EXPECT_NEAR(FillDayMenuForm(book, data, DayMenuForm::Menu, true, false).total, perEater, 1e-6);
            EXPECT_TRUE(holds(*book.activeSheet(), kBasis + planned.basis));
        }
    }
}
