// A dish's output for an eater type is what the days that served the dish to that type were made with: the
// plan-menu does not take it to 0 while day menus count the type on the dish, and the papers of a past day
// print what the day served, from its day menu and its issue.
#include "support/ShippedDatabase.h"

#include "data/common/AppState.h"
#include "logic/planning/DishSelection.h"
#include "platform/db/Database.h"
#include "platform/db/DbError.h"
#include "platform/sheet/Workbook.h"
#include "platform/sheet/Worksheet.h"
#include "printing/haccp/InspectionJournals.h"

#include <gtest/gtest.h>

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
    // The dish's entry in the finished-dish journal of the sample day.
    QString journalEntry(const QString& dish)
    {
        Workbook book;
        const JournalResult result = FillFinishedDishJournal(book, file.database(), ShippedDatabase::kSampleDay, ShippedDatabase::kSampleDay);
        EXPECT_GT(result.rows, 0);
        Worksheet& sheet = *book.activeSheet();
        for (int row = 1; row <= 400; ++row)
            if (const QString text = sheet.text(row, 3); text.startsWith(dish + QLatin1Char('\n')))
                return text;
        return {};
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
