// A dish's output for an eater type is what the days that served the dish to that type were made with: the
// plan-menu does not take it to 0 while day menus count the type on the dish, and the papers of a past day
// print what the day served, from its day menu and its issue.
#include "support/ShippedDatabase.h"

#include "data/common/AppState.h"
#include "logic/forms/menureq/DayMenuForms.h"
#include "logic/forms/menureq/MenuReqPrintData.h"
#include "logic/forms/menureq/MenuReqPrintFrame.h"
#include "logic/forms/statutory/StatutoryData.h"
#include "logic/planning/DishSelection.h"
#include "logic/stock/ChildDayCost.h"
#include "logic/stock/DayMenuServing.h"
#include "logic/stock/DocumentTotal.h"
#include "logic/stock/RationReports.h"
#include "logic/stock/StoreDocumentKinds.h"
#include "nutrition/CardCost.h"
#include "nutrition/CardNutrients.h"
#include "platform/controls/ListViewControl.h"
#include "platform/db/Database.h"
#include "platform/db/DbError.h"
#include "platform/db/Recordset.h"
#include "platform/sheet/Workbook.h"
#include "platform/sheet/Worksheet.h"
#include "printing/haccp/InspectionJournals.h"
#include "store/StoreDocumentWindow.h"

#include <QLabel>
#include <QRegularExpression>
#include <QTest>
#include <gtest/gtest.h>

#include <functional>
#include <map>

namespace {

class ServedOutput : public ::testing::Test {
protected:
    ShippedDatabase file;
    long long dayMenu = file.sampleDayMenu();
    long long issue = file.sampleMenuRequirement();

    // A dish of the sample day that the day menu counts an eater type on, with the output the approved
    // menu-requirement issued it at and the plan-menu line it came from.
    struct Served {
        long long card = 0, eaterType = 0, planLine = 0, planDay = 0, meal = 0;
        QString dish, eaterTypeName;
        double issued = 0;
    };
    Served served()
    {
        const QString sql = QStringLiteral(
            "select p.id_card_recipe as card, q.id_type_eating as tid, c.cname as cname, t.shname as sn, mp.output as issued, pm.id as line, "
            "pm.id_day as pday, pm.id_eating as meal from day_menu_point as p, quantity_eating as q, card_recipes as c, type_eating as t, "
            "[output] as o, menutm as mt, menutr as m, menutr_point as mp, plan_menu as pm, days as d where p.id_day_menu=%1 and "
            "q.id_day_menu_point=p.id and q.quantity>0 and c.id=p.id_card_recipe and t.id=q.id_type_eating and o.id_card_recipe=p.id_card_recipe "
            "and o.id_type_eating=q.id_type_eating and o.output1>0 and mt.id_day_menu=p.id_day_menu and m.idm=mt.idm and m.status=-1 and "
            "mp.idm=m.idm and mp.id_card=p.id_card_recipe and mp.id_type_eating=q.id_type_eating and mp.output>0 and "
            "pm.id_card_recipes=p.id_card_recipe and d.id=pm.id_day and d.id_type_menu=t.id_type_menu order by p.id, q.id_type_eating")
                                .arg(dayMenu);
        Served s;
        s.card = file.value(sql, QStringLiteral("card")).toLongLong();
        s.eaterType = file.value(sql, QStringLiteral("tid")).toLongLong();
        s.dish = file.value(sql, QStringLiteral("cname")).toString().trimmed();
        s.eaterTypeName = file.value(sql, QStringLiteral("sn")).toString().trimmed();
        s.issued = file.value(sql, QStringLiteral("issued")).toDouble();
        s.planLine = file.value(sql, QStringLiteral("line")).toLongLong();
        s.planDay = file.value(sql, QStringLiteral("pday")).toLongLong();
        s.meal = file.value(sql, QStringLiteral("meal")).toLongLong();
        return s;
    }
    double output(const Served& s)
    {
        return file.value(QStringLiteral("select output1 from [output] where id_card_recipe=%1 and id_type_eating=%2").arg(s.card).arg(s.eaterType),
                          QStringLiteral("output1"))
            .toDouble();
    }
    // The dish's entry in the finished-dish journal of the sample day (its «Примечание» in `note`).
    QString journalEntry(const QString& dish, QString* note = nullptr)
    {
        Workbook book;
        const JournalResult result = FillFinishedDishJournal(book, file.database(), ShippedDatabase::kSampleDay, ShippedDatabase::kSampleDay);
        EXPECT_GT(result.rows, 0);
        Worksheet& sheet = *book.activeSheet();
        for (int row = 1; row <= 400; ++row)
            if (const QString text = sheet.text(row, 3); text.startsWith(dish + QLatin1Char('\n'))) {
                if (note)
                    *note = sheet.text(row, 8);
                return text;
            }
        return {};
    }

    // What each paper of the sample day shows of the served dish for its eater type: the output it prints,
    // or a figure made from it. NaN where the paper does not show the dish for the type.
    using Reading = std::function<double(ServedOutput&, const Served&)>;
    struct Paper {
        const char* name;
        Reading read;
    };
    static double none() { return std::numeric_limits<double>::quiet_NaN(); }
    static const std::vector<Paper>& papers()
    {
        static const std::vector<Paper> list = {
            {"the finished-dish journal", [](ServedOutput& t, const Served& s) {
                 const auto m = QRegularExpression(QRegularExpression::escape(s.eaterTypeName) + QStringLiteral(" ([0-9]+(?:[.,][0-9]+)?)"))
                                    .match(t.journalEntry(s.dish));
                 return m.hasMatch() ? m.captured(1).replace(QLatin1Char(','), QLatin1Char('.')).toDouble() : none();
             }},
            {"the menu-requirement's papers of a menu by dish categories", [](ServedOutput& t, const Served& s) {
                 menureqprint::MenuReqPrintDocument doc = menureqprint::PrintDocumentOf(t.dayMenu, t.issue, 0);
                 doc.typeMenuStatus = 1;
                 const menureqprint::MenuReqPrintData data(t.file.database(), doc);
                 for (const menureqprint::PrintDishLine& l : data.dishLines(menureqprint::MenuReqPrintData::MealOrder::MealDish, false))
                     if (l.cardId == s.card && l.typeId == s.eaterType)
                         return l.output;
                 return none();
             }},
            {"form No. 299 by dish categories", [](ServedOutput& t, const Served& s) { return t.statutoryOutput(s, false); }},
            {"form OKUD 0504202 by dish categories", [](ServedOutput& t, const Served& s) { return t.statutoryOutput(s, true); }},
            {"the chemical composition of the served dishes", [](ServedOutput& t, const Served& s) {
                 for (const CompositionEaterType& type :
                      ChemicalCompositionOf(t.file.database(), s.eaterType, ShippedDatabase::kSampleDay, ShippedDatabase::kSampleDay, false))
                     if (type.id == s.eaterType && !type.rows.empty())
                         return type.rows[3].amount;   // the energy
                 return none();
             }},
            {"the child-day cost", [](ServedOutput& t, const Served& s) {
                 // The day's plan where no fixed planned cost stands in for it.
                 t.file.exec(QStringLiteral("delete from plstoim"));
                 for (const ChildDayCostDayLine& day :
                      ChildDayCostOf(t.file.database(), 0, ShippedDatabase::kSampleDay, ShippedDatabase::kSampleDay).days)
                     if (day.eaterTypeId == s.eaterType)
                         return day.planned;
                 return none();
             }},
            {"the day menu's cost by its tech cards", [](ServedOutput& t, const Served&) {
                 const bool storeAccounting = t.file.value(QStringLiteral("select vestskl from inf"), QStringLiteral("vestskl")).toDouble() != 0;
                 t.file.exec(QStringLiteral("update day_menu set filtr=%1 where id=%2").arg(storeAccounting ? 2 : 1).arg(t.dayMenu));
                 return WriteDocumentTotal(t.file.database(), StoreKindDayMenu, t.dayMenu).value_or(none());
             }},
            {"the day menu's editor", [](ServedOutput& t, const Served& s) {
                 t.file.openSampleDayMenuNext();
                 StoreDocumentWindow window;
                 EXPECT_TRUE(window.loaded());
                 const ListViewControl& lines = *window.lines();
                 int outputColumn = -1, typeColumn = -1;
                 for (int c = 0; c < 40; ++c) {
                     if (lines.columnCaption(c).startsWith(QStringLiteral("Выход")))
                         outputColumn = c;
                     else if (lines.columnCaption(c).contains(QStringLiteral("Тип")))
                         typeColumn = c;
                 }
                 for (int r = 0; r <= lines.rowCount(); ++r) {
                     bool dish = false;
                     for (int c = 0; c < 40; ++c)
                         dish = dish || lines.text(r, c).startsWith(s.dish);
                     if (dish && lines.text(r, typeColumn).trimmed() == s.eaterTypeName)
                         return lines.text(r, outputColumn).split(QLatin1Char('/')).first().trimmed().replace(QLatin1Char(','), QLatin1Char('.')).toDouble();
                 }
                 ADD_FAILURE() << "no line of the dish for the type; output column " << outputColumn << ", type column " << typeColumn;
                 return none();
             }},
        };
        return list;
    }
    // The output of the dish's column for the eater type on the statutory form of the day by dish categories.
    double statutoryOutput(const Served& s, bool okud)
    {
        statutory::StatutoryRequest request;
        request.dayMenuId = dayMenu;
        request.savedId = issue;
        request.typeMenuStatus = 1;
        statutory::StatutorySnapshot form = statutory::LoadStatutoryHeader(file.database(), request);
        if (okud)
            statutory::LoadFormOkudBody(file.database(), form);
        else
            statutory::LoadForm299Body(file.database(), form);
        for (const auto* columns : {&form.dishColumns, &form.staffColumns})
            for (const statutory::StatDishColumn& c : *columns)
                if (c.cardId == s.card && c.typeId == s.eaterType)
                    return c.output;
        return none();
    }
    void setOutput(const Served& s, double grams)
    {
        file.exec(QStringLiteral("update [output] set output1=%1 where id_card_recipe=%2 and id_type_eating=%3").arg(grams).arg(s.card).arg(s.eaterType));
    }
};

}  // namespace

// Placing the dish in the plan-menu grid with an output of 0 for an eater type the approved day counted on it
// is refused, as deleting that output is: nothing is written. Another output is written as before.
TEST_F(ServedOutput, ThePlanMenuDoesNotTakeAServedDishsOutputToZero)
{
    const Served s = served();
    ASSERT_GT(s.card, 0);
    ASSERT_GT(s.planLine, 0);
    const double before = output(s);
    ASSERT_GT(before, 0);
    const QString stored = file.dump();
    DishSelectionSave save;
    save.lineId = s.planLine;
    save.dayId = s.planDay;
    save.mealId = s.meal;
    save.cardId = s.card;
    save.eaterTypeId = s.eaterType;
    save.outputText = QStringLiteral("0");
    const QString refusal = DishSelectionRefusal(save);
    EXPECT_TRUE(refusal.contains(s.dish) && refusal.contains(s.eaterTypeName) && refusal.contains(QStringLiteral("используется в меню на день")))
        << refusal.toStdString();
    EXPECT_THROW(SaveDishSelection(save), db::DbError);
    EXPECT_EQ(output(s), before);
    EXPECT_TRUE(file.dump() == stored) << "the refused save wrote to the file";

    save.outputText = QString::number(before + 10);
    EXPECT_TRUE(DishSelectionRefusal(save).isEmpty());
    EXPECT_EQ(SaveDishSelection(save), s.planLine);
    EXPECT_EQ(output(s), before + 10);
}

// An output of 0 is refused only for a type an issued day served the dish to: a type copied a minute ago
// from the served one (its outputs copied, no day counting it) takes 0 for the same dish in the plan-menu,
// while the served type keeps its output and the refusal names the day that served it. A type the day
// holds the dish for but counts no eaters of, or a day set back to unissued, serves no type.
TEST_F(ServedOutput, OnlyATypeAnIssuedDayServedKeepsItsOutputAboveZero)
{
    const Served s = served();
    ASSERT_GT(s.card, 0);
    db::Database& database = file.database();
    // The type copied from the served one, as «Копировать» leaves it: its row and its outputs.
    long long copy = 0;
    {
        auto source = database.openRecordset(QStringLiteral("select * from type_eating where id=?"), db::RecordsetType::Snapshot, {s.eaterType});
        auto types = database.openRecordset(QStringLiteral("type_eating"));
        types->addNew();
        copy = types->value(QStringLiteral("id")).toLongLong();
        for (const QString& field : source->fieldNames())
            if (field.compare(QStringLiteral("id"), Qt::CaseInsensitive) != 0)
                types->setValue(field, source->value(field));
        types->setValue(QStringLiteral("shname"), s.eaterTypeName + QStringLiteral(" — без молока"));
        types->update();
    }
    ASSERT_GT(copy, 0);
    file.exec(QStringLiteral("insert into [output] (id_card_recipe, id_type_eating, output1, output2, output3) select id_card_recipe, %1, output1, "
                             "output2, output3 from [output] where id_type_eating=%2").arg(copy).arg(s.eaterType));
    const auto outputOf = [&](long long type) {
        return file.value(QStringLiteral("select output1 from [output] where id_card_recipe=%1 and id_type_eating=%2").arg(s.card).arg(type),
                          QStringLiteral("output1")).toDouble();
    };
    ASSERT_GT(outputOf(copy), 0);

    // The served type: refused, naming the day that served it; nothing written.
    const QString day = ShippedDatabase::kSampleDay.toString(QStringLiteral("dd.MM.yyyy"));
    const QString refusal = ZeroOutputRefusal(database, s.card, s.eaterType, 0);
    EXPECT_TRUE(refusal.contains(s.dish) && refusal.contains(s.eaterTypeName) && refusal.contains(day)) << refusal.toStdString();
    DishSelectionSave save;
    save.lineId = s.planLine;
    save.dayId = s.planDay;
    save.mealId = s.meal;
    save.cardId = s.card;
    save.eaterTypeId = s.eaterType;
    save.outputText = QStringLiteral("0");
    EXPECT_THROW(SaveDishSelection(save), db::DbError);
    EXPECT_GT(outputOf(s.eaterType), 0);

    // The copy: taken, in the plan-menu's grid as in the type's outputs.
    save.eaterTypeId = copy;
    EXPECT_TRUE(DishSelectionRefusal(save).isEmpty()) << DishSelectionRefusal(save).toStdString();
    EXPECT_EQ(SaveDishSelection(save), s.planLine);
    EXPECT_EQ(outputOf(copy), 0);
    EXPECT_GT(outputOf(s.eaterType), 0);

    // The day menu holds the dish for the served type's menu type, but counts no eaters of it: no issued
    // day serves that type, and it takes 0 too.
    file.exec(QStringLiteral("update quantity_eating set quantity=0 where id_type_eating=%1 and id_day_menu_point in (select id from "
                             "day_menu_point where id_card_recipe=%2)").arg(s.eaterType).arg(s.card));
    EXPECT_TRUE(ZeroOutputRefusal(database, s.card, s.eaterType, 0).isEmpty());
    file.exec(QStringLiteral("update quantity_eating set quantity=20 where id_type_eating=%1 and id_day_menu_point in (select id from "
                             "day_menu_point where id_card_recipe=%2)").arg(s.eaterType).arg(s.card));
    ASSERT_FALSE(ZeroOutputRefusal(database, s.card, s.eaterType, 0).isEmpty());
    // Set back to unissued, the day no longer holds the type's output.
    file.exec(QStringLiteral("update day_menu set status=0 where id=%1").arg(dayMenu));
    EXPECT_TRUE(ZeroOutputRefusal(database, s.card, s.eaterType, 0).isEmpty());
}

// The finished-dish journal of a served day names every eater type the day menu counted on a dish with the
// output the day's menu-requirement issued it at, whatever the dish's output became since.
TEST_F(ServedOutput, TheFinishedDishJournalOfAPastDayPrintsWhatTheDayServed)
{
    const Served s = served();
    ASSERT_GT(s.card, 0);
    const QString shown = s.eaterTypeName + QLatin1Char(' ') + QString::number(s.issued) + QStringLiteral(" г");
    EXPECT_TRUE(journalEntry(s.dish).contains(shown)) << journalEntry(s.dish).toStdString();
    for (const double since : {0.0, s.issued + 25}) {
        file.exec(QStringLiteral("update [output] set output1=%1 where id_card_recipe=%2 and id_type_eating=%3").arg(since).arg(s.card).arg(s.eaterType));
        const QString entry = journalEntry(s.dish);
        EXPECT_TRUE(entry.contains(shown)) << since << ": " << entry.toStdString();
    }
}

// The issued day set back to a draft (its issue taken back) after the dish's output changed: nothing it
// served stands any more, so the journal lists the draft's figures, the dish's output as it stands, and
// says on the row that they are a draft's; the issued day's rows say nothing of the kind.
TEST_F(ServedOutput, TheFinishedDishJournalMarksADraftDaysOutputsAsTheDrafts)
{
    const Served s = served();
    ASSERT_GT(s.card, 0);
    QString note;
    journalEntry(s.dish, &note);
    EXPECT_TRUE(note.isEmpty()) << note.toStdString();
    const double now = s.issued + 25;
    file.exec(QStringLiteral("update [output] set output1=%1 where id_card_recipe=%2 and id_type_eating=%3").arg(now).arg(s.card).arg(s.eaterType));
    file.exec(QStringLiteral("update menutr set status=0 where idm=%1").arg(issue));
    file.exec(QStringLiteral("update expence_docum set status=0 where id in (select id_ex from menutr where idm=%1)").arg(issue));
    file.exec(QStringLiteral("update day_menu set status=0 where id=%1").arg(dayMenu));
    const QString entry = journalEntry(s.dish, &note);
    EXPECT_TRUE(entry.contains(s.eaterTypeName + QLatin1Char(' ') + QString::number(now) + QStringLiteral(" г"))) << entry.toStdString();
    EXPECT_TRUE(note.startsWith(QStringLiteral("Меню на день — черновик: расход не выполнен"))) << note.toStdString();
}

// Every paper of an issued day prints the dish at the output the day was issued at after the dish's output
// changed; a day whose menu-requirement is not approved yet follows the dish's output as it stands.
TEST_F(ServedOutput, EveryPaperOfAPastDayPrintsWhatTheDayServed)
{
    const Served s = served();
    ASSERT_GT(s.card, 0);
    ASSERT_GT(s.issued, 50);
    for (const bool issued : {true, false}) {
        if (!issued)
            file.exec(QStringLiteral("update menutr set status=0 where idm=%1").arg(issue));
        for (const Paper& paper : papers()) {
            SCOPED_TRACE(std::string(paper.name) + (issued ? ", issued day" : ", day not issued"));
            setOutput(s, s.issued);
            const double before = paper.read(*this, s);
            ASSERT_FALSE(std::isnan(before));
            if (QString::fromLatin1(paper.name).contains(QStringLiteral("cost")))
                ASSERT_GT(before, 0);
            setOutput(s, s.issued - 50);
            const double after = paper.read(*this, s);
            if (issued)
                EXPECT_EQ(after, before);
            else
                EXPECT_NE(after, before);
        }
    }
}

namespace {

// Every cell of a sheet, row by row, tab between cells.
QString sheetCells(Worksheet& sheet)
{
    const auto [rows, cols] = sheet.lastUsedCell();
    QString text;
    for (int r = 1; r <= rows; ++r) {
        for (int c = 1; c <= cols; ++c)
            text += sheet.text(r, c) + QLatin1Char('\t');
        text += QLatin1Char('\n');
    }
    return text;
}

}  // namespace

// An issued day keeps the recipe it was cooked by: after an ingredient of a dish it served changed (the
// card's composition and planned cost counted again), every paper and window figure of the day that states
// a dish's nutrients, energy or cost stands cell for cell as before; once the day's menu-requirement is
// set back to unapproved, those that state the recipe follow the card.
TEST_F(ServedOutput, EveryPaperOfAnIssuedDayKeepsTheRecipeItWasCookedBy)
{
    // A dish the day's approved menu-requirement recorded, one of its own products with fat in it: the
    // buttered loaf where the day has it.
    const QString recordedProduct = QStringLiteral(
        "select mp.id_card as card, mp.id_product as product, r.netto as netto, r.brutto as brutto from menutm as mt, menutr as m, menutr_point as mp, "
        "recipes as r, products as p, card_recipes as c where mt.id_day_menu=%1 and m.idm=mt.idm and m.status=-1 and mp.idm=m.idm and mp.kolN>0 "
        "and r.id_card_recipes=mp.id_card and r.id_product=mp.id_product and r.iscard=0 and r.isvariant=0 and r.iscomment=0 and p.id=mp.id_product "
        "and p.fat>1 and c.id=mp.id_card order by mp.idmp")
                                         .arg(dayMenu);
    long long card = 0, product = 0;
    double netto = 0, brutto = 0;
    {
        auto rs = file.database().openRecordset(recordedProduct, db::RecordsetType::Snapshot);
        for (; !rs->eof(); rs->moveNext()) {
            const bool loaf = file.value(QStringLiteral("select cname from card_recipes where id=%1").arg(rs->value(0).toLongLong()),
                                         QStringLiteral("cname"))
                                  .toString()
                                  .startsWith(QStringLiteral("Батон с масл"));
            if (card == 0 || loaf) {
                card = rs->value(0).toLongLong();
                product = rs->value(1).toLongLong();
                netto = rs->value(2).toDouble();
                brutto = rs->value(3).toDouble();
            }
            if (loaf)
                break;
        }
    }
    ASSERT_GT(card, 0);
    ASSERT_GT(netto, 0);
    // Planned prices, so that a cost by them follows the recipe; the day menu priced by them; the day's
    // plan by its menus, no fixed planned cost standing in.
    file.exec(QStringLiteral("update products set plpris=100+id where plpris is null or plpris=0"));
    const bool storeAccounting = file.value(QStringLiteral("select vestskl from inf"), QStringLiteral("vestskl")).toDouble() != 0;
    file.exec(QStringLiteral("update day_menu set filtr=%1 where id=%2").arg(storeAccounting ? 1 : 0).arg(dayMenu));
    file.exec(QStringLiteral("delete from plstoim"));
    const auto setRecipe = [&](double factor) {
        file.exec(QStringLiteral("update recipes set netto=%1, brutto=%2 where id_card_recipes=%3 and id_product=%4 and iscard=0")
                      .arg(netto * factor)
                      .arg(brutto * factor)
                      .arg(card)
                      .arg(product));
        ASSERT_TRUE(ComputeCardNutrients(card, false));
        ASSERT_TRUE(StoreCardPlannedCost(card));
    };
    setRecipe(1);

    struct Figure {
        const char* name;
        bool statesTheRecipe;   // follows the card on a day not issued (the gross composition states the expense)
        std::function<QString()> read;
    };
    const auto menuForm = [&](bool costing) {
        const menureqprint::MenuReqPrintData data(file.database(), menureqprint::PrintDocumentOf(dayMenu, issue, 0));
        Workbook book;
        menureqprint::FillDayMenuForm(book, data, menureqprint::DayMenuForm::Menu, costing, false);
        return sheetCells(*book.activeSheet());
    };
    const auto composition = [&](bool gross) {
        QString text;
        for (const CompositionEaterType& t : ChemicalCompositionOf(file.database(), 0, ShippedDatabase::kSampleDay, ShippedDatabase::kSampleDay, gross))
            for (const CompositionRow& r : t.rows)
                text += QStringLiteral("%1 %2: %3 %4\n").arg(t.name, r.name).arg(r.amount, 0, 'f', 6).arg(r.average, 0, 'f', 6);
        return text;
    };
    const std::vector<Figure> figures = {
        {"the parents' menu", true, [&] { return menuForm(false); }},
        {"the costed menu", true, [&] { return menuForm(true); }},
        {"the chemical composition net", true, [&] { return composition(false); }},
        {"the chemical composition gross", false, [&] { return composition(true); }},
        {"the day menu's window", true,
         [&] {
             file.openSampleDayMenuNext();
             StoreDocumentWindow window;
             EXPECT_TRUE(window.loaded());
             const ListViewControl& lines = *window.lines();
             QString text;
             for (int r = 0; r <= lines.rowCount(); ++r) {
                 for (int c = 0; c < 40; ++c)
                     text += lines.text(r, c) + QLatin1Char('\t');
                 text += QLatin1Char('\n');
             }
             return text + window.totalLabel()->text();
         }},
        {"the day menu's stored total", true,
         [&] {
             const std::optional<double> total = WriteDocumentTotal(file.database(), StoreKindDayMenu, dayMenu);
             return QString::number(total.value_or(-1), 'f', 2) + QLatin1Char(' ') +
                    file.value(QStringLiteral("select [sum] as s from day_menu where id=%1").arg(dayMenu), QStringLiteral("s")).toString();
         }},
        {"the child-day cost", true,
         [&] {
             QString text;
             for (const ChildDayCostDayLine& day : ChildDayCostOf(file.database(), 0, ShippedDatabase::kSampleDay, ShippedDatabase::kSampleDay).days)
                 text += QStringLiteral("%1: %2\n").arg(day.eaterTypeId).arg(day.planned, 0, 'f', 6);
             return text;
         }},
    };

    for (const bool issued : {true, false}) {
        if (!issued)
            file.exec(QStringLiteral("update menutr set status=0 where idm=%1").arg(issue));
        std::vector<QString> before;
        for (const Figure& f : figures)
            before.push_back(f.read());
        const double energy = file.value(QStringLiteral("select calories from card_recipes where id=%1").arg(card), QStringLiteral("calories")).toDouble();
        setRecipe(1.6);
        ASSERT_NE(file.value(QStringLiteral("select calories from card_recipes where id=%1").arg(card), QStringLiteral("calories")).toDouble(), energy)
            << "the changed recipe holds what it held";
        for (size_t i = 0; i < figures.size(); ++i) {
            SCOPED_TRACE(std::string(figures[i].name) + (issued ? ", issued day" : ", day not issued"));
            const QString after = figures[i].read();
            EXPECT_FALSE(before[i].trimmed().isEmpty());
            if (issued)
                EXPECT_EQ(after.toStdString(), before[i].toStdString());
            else if (figures[i].statesTheRecipe)
                EXPECT_NE(after.toStdString(), before[i].toStdString());
        }
        setRecipe(1);
    }
}

// After every output of an issued day's dishes changed, the day menu's editor shows each of its lines at
// the output the day was served at, as the day's approved menu-requirements recorded it line by line (the
// largest, where a second one recorded the dish for the type at another output), and a line no issue
// recorded at the output as it stands.
TEST_F(ServedOutput, TheDayMenuEditorShowsEachLineAtTheOutputItsDayServed)
{
    const Served s = served();
    ASSERT_GT(s.card, 0);
    db::Database& database = file.database();
    // A second approved menu-requirement of the day, recording the served dish for its type above the first.
    file.exec(QStringLiteral("insert into menutr (status) values (-1)"));
    const long long second = file.value(QStringLiteral("select max(idm) as idm from menutr"), QStringLiteral("idm")).toLongLong();
    file.exec(QStringLiteral("insert into menutm (idm, id_day_menu) values (%1, %2)").arg(second).arg(dayMenu));
    file.exec(QStringLiteral("insert into menutr_point (idm, id_card, id_type_eating, id_product, output) values (%1, %2, %3, 1, %4)")
                  .arg(second)
                  .arg(s.card)
                  .arg(s.eaterType)
                  .arg(s.issued + 7));
    file.exec(QStringLiteral("update [output] set output1=output1+25 where id_card_recipe in (select id_card_recipe from day_menu_point where "
                             "id_day_menu=%1)")
                  .arg(dayMenu));

    // Each line's dish as the editor names it and its eater type, with the output its day served it at,
    // looked up for that line alone.
    std::map<std::pair<QString, QString>, double> servedAt;
    {
        auto rs = database.openRecordset(
            QStringLiteral("select c.cname & iif((c.number) is null,\"\", \" №\" & c.number) & iif((c.numrec) is null,\"\", \"/\" & c.numrec) as "
                           "ccname, te.shname as tt, o.id_card_recipe as card, o.id_type_eating as type, o.output1 as current from day_menu_point as "
                           "dmp, quantity_eating as qe, type_eating as te, [output] as o, card_recipes as c where dmp.id_day_menu=? and "
                           "qe.id_day_menu_point=dmp.id and te.id=qe.id_type_eating and o.id_card_recipe=dmp.id_card_recipe and "
                           "o.id_type_eating=te.id and c.id=dmp.id_card_recipe"),
            db::RecordsetType::Snapshot, {dayMenu});
        for (; !rs->eof(); rs->moveNext())
            servedAt[{rs->value(QStringLiteral("ccname")).toString(), rs->value(QStringLiteral("tt")).toString()}] =
                ::ServedOutput(database, dayMenu, rs->value(QStringLiteral("card")).toLongLong(), rs->value(QStringLiteral("type")).toLongLong(),
                             rs->value(QStringLiteral("current")).toDouble());
    }
    ASSERT_FALSE(servedAt.empty());

    file.openSampleDayMenuNext();
    StoreDocumentWindow window;
    ASSERT_TRUE(window.loaded());
    const ListViewControl& lines = *window.lines();
    int dishColumn = -1, typeColumn = -1, outputColumn = -1;
    for (int c = 0; c < 40; ++c) {
        const QString caption = lines.columnCaption(c);
        if (caption == QStringLiteral("Блюдо"))
            dishColumn = c;
        else if (caption.contains(QStringLiteral("Тип")))
            typeColumn = c;
        else if (caption.startsWith(QStringLiteral("Выход")))
            outputColumn = c;
    }
    int shown = 0, kept = 0, atSecond = 0;
    for (int r = 1; r <= lines.rowCount(); ++r) {
        const std::pair<QString, QString> line{lines.text(r, dishColumn), lines.text(r, typeColumn)};
        const auto expected = servedAt.find(line);
        if (expected == servedAt.end()) {
            ADD_FAILURE() << "a line the day does not hold: " << line.first.toStdString() << ", " << line.second.toStdString();
            continue;
        }
        ++shown;
        const double output =
            lines.text(r, outputColumn).split(QLatin1Char('/')).first().trimmed().replace(QLatin1Char(','), QLatin1Char('.')).toDouble();
        EXPECT_EQ(output, expected->second) << line.first.toStdString() << ", " << line.second.toStdString();
        kept += output == expected->second ? 1 : 0;
        atSecond += output == s.issued + 7 ? 1 : 0;
    }
    EXPECT_GT(shown, 1);
    EXPECT_EQ(kept, shown);
    EXPECT_GT(atSecond, 0) << "the line the second menu-requirement recorded above the first";
}
