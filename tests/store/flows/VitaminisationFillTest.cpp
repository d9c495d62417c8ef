#include "FlowTest.h"

#include "logic/flows/VitaminisationFill.h"

#include <cmath>

namespace {

class VitaminisationFill : public FlowTest {
protected:
    void SetUp() override
    {
        FlowTest::SetUp();
        const long long type = db.menuType(QStringLiteral("Сад"), 2);
        children = db.eaterType(type, QStringLiteral("Дети"));
        staff = db.eaterType(type, QStringLiteral("Сотрудники"));
        breakfast = db.meal(QStringLiteral("Завтрак"), QTime(8, 30));
        lunch = db.meal(QStringLiteral("Обед"), QTime(12, 0));
        compote = db.dish(QStringLiteral("Компот"), {children, staff});
        vitaminC = db.product(QStringLiteral("Аскорбиновая кислота"));
        sugar = db.product(QStringLiteral("Сахар"));
        const long long menu = db.dayMenu(QStringLiteral("1"), QDate(2024, 3, 4), type);
        for (long long meal : {breakfast, lunch}) {
            const long long line = db.dayMenuLine(menu, compote, meal);
            db.eaters(line, children, 25);
            db.eaters(line, staff, 5);
        }
        // The dish twice at lunch: both lines' eaters count.
        db.eaters(db.dayMenuLine(menu, compote, lunch), children, 20);
        const long long idm = db.menuRequirement(menu, QDate(2024, 3, 4), true);
        db.menuRequirementLine(idm, vitaminC, children, lunch, compote, 0.75);
        db.menuRequirementLine(idm, vitaminC, staff, lunch, compote, 0.15);
        db.menuRequirementLine(idm, vitaminC, children, breakfast, compote, 0.5);
        db.menuRequirementLine(idm, vitaminC, staff, breakfast, compote, 0.1);
        db.menuRequirementLine(idm, sugar, children, lunch, compote, 2);
        // A draft of the period and an approved one after it make nothing.
        const long long draft = db.menuRequirement(menu, QDate(2024, 3, 5), false);
        db.menuRequirementLine(draft, vitaminC, children, lunch, compote, 1);
        const long long later = db.menuRequirement(menu, QDate(2024, 3, 9), true);
        db.menuRequirementLine(later, vitaminC, children, lunch, compote, 1);
    }
    void vitaminGroup(bool withProduct)
    {
        const long long group = db.insert(QStringLiteral("product_group"), {{"pname", "ВИТАМИНЫ и минералы"}}).toLongLong();
        if (withProduct)
            db.exec(QStringLiteral("update products set id_product_group=%1 where id=%2").arg(group).arg(vitaminC));
    }
    QStringList journal()
    {
        QStringList rows;
        auto rs = db.db().openRecordset(QStringLiteral("select * from vitamin_report order by vdate, time2, id_cards_recipes, quantity_vita"));
        for (; !rs->eof(); rs->moveNext())
            rows << QStringLiteral("%1 %2 %3 %4 eaters %5 total %6 each %7 %8/%9 %10")
                        .arg(rs->value("id_vitamin").toLongLong() == vitaminC ? "C" : "?")
                        .arg(rs->value("id_cards_recipes").toLongLong() == compote ? "compote"
                             : rs->value("id_cards_recipes").toLongLong() == kissel ? "kissel" : "?")
                        .arg(rs->value("vdate").toDateTime().date().toString(Qt::ISODate))
                        .arg(rs->value("PRO").toInt())
                        .arg(rs->value("quantity_eatings").toLongLong())
                        .arg(rs->value("qv").toDouble())
                        .arg(rs->value("quantity_vita").toDouble())
                        .arg(rs->value("time1").toDateTime().time().toString(QStringLiteral("H:mm")))
                        .arg(rs->value("time2").toDateTime().time().toString(QStringLiteral("H:mm")))
                        .arg(rs->value("notes").isNull() ? "" : "notes");
        return rows;
    }
    long long children = 0, staff = 0, breakfast = 0, lunch = 0, compote = 0, kissel = 0, vitaminC = 0, sugar = 0;
};

// Breakfast gives the children and the staff the same 20 mg: one row of both. Lunch gives the 45
// children 16,667 mg each and the 5 staff 30 mg: a row each, not one row of an averaged dose nobody got.
TEST_F(VitaminisationFill, RowsPerDishProductDateMealAndDoseAndNoNewRowsOnARerun)
{
    vitaminGroup(true);
    const QStringList expected{QStringLiteral("C compote 2024-03-04 -1 eaters 30 total 0.6 each 0.02 8:30/8:30 "),
                               QStringLiteral("C compote 2024-03-04 -1 eaters 45 total 0.75 each 0.016667 12:00/12:00 "),
                               QStringLiteral("C compote 2024-03-04 -1 eaters 5 total 0.15 each 0.03 12:00/12:00 ")};
    EXPECT_EQ(FillVitaminisationJournal(QDate(2024, 3, 1), QDate(2024, 3, 7)), 3);
    EXPECT_EQ(journal(), expected);
    // Run again over an overlapping period: the same rows, updated in place.
    db.exec(QStringLiteral("update vitamin_report set qv=7, quantity_eatings=1"));
    EXPECT_EQ(FillVitaminisationJournal(QDate(2024, 3, 4), QDate(2024, 3, 8)), 3);
    EXPECT_EQ(journal(), expected);
    // A row an earlier fill wrote of one averaged dose is taken for a dose that was given; nothing is left
    // stating 18 mg.
    db.exec(QStringLiteral("delete from vitamin_report where time2 is not null and quantity_eatings<>30 and quantity_vita>0.02"));
    db.exec(QStringLiteral("update vitamin_report set quantity_eatings=50, qv=0.9, quantity_vita=0.018 where quantity_eatings=45"));
    EXPECT_EQ(FillVitaminisationJournal(QDate(2024, 3, 4), QDate(2024, 3, 8)), 3);
    EXPECT_EQ(journal(), expected);
}

// A day of two ages and two vitaminised dishes: the compote gives the younger 63 mg and the older
// 70 mg, the kissel both 50 mg. The journal has the compote once per age with its own dose and the
// kissel once, and together they hold what was issued.
TEST_F(VitaminisationFill, ADayOfTwoAgesAndTwoVitaminisedDishesIsJournaledDoseByDose)
{
    vitaminGroup(true);
    const long long type = db.menuType(QStringLiteral("Ясли-сад"), 2);
    const long long younger = db.eaterType(type, QStringLiteral("Ясли 1-3 лет"));
    const long long older = db.eaterType(type, QStringLiteral("Сад 3-7 лет"));
    kissel = db.dish(QStringLiteral("Кисель"), {younger, older});
    const long long drink = db.dish(QStringLiteral("Компот (ясли-сад)"), {younger, older});
    compote = drink;
    const QDate day(2024, 3, 11);
    const long long menu = db.dayMenu(QStringLiteral("2"), day, type);
    for (const long long dish : {drink, kissel}) {
        const long long line = db.dayMenuLine(menu, dish, lunch);
        db.eaters(line, younger, 20);
        db.eaters(line, older, 30);
    }
    const long long idm = db.menuRequirement(menu, day, true);
    db.menuRequirementLine(idm, vitaminC, younger, lunch, drink, 1.26);
    db.menuRequirementLine(idm, vitaminC, older, lunch, drink, 2.1);
    db.menuRequirementLine(idm, vitaminC, younger, lunch, kissel, 1.0);
    db.menuRequirementLine(idm, vitaminC, older, lunch, kissel, 1.5);
    EXPECT_EQ(FillVitaminisationJournal(day, day), 3);
    EXPECT_EQ(journal(), (QStringList{QStringLiteral("C kissel 2024-03-11 -1 eaters 50 total 2.5 each 0.05 12:00/12:00 "),
                                      QStringLiteral("C compote 2024-03-11 -1 eaters 20 total 1.26 each 0.063 12:00/12:00 "),
                                      QStringLiteral("C compote 2024-03-11 -1 eaters 30 total 2.1 each 0.07 12:00/12:00 ")}));
    EXPECT_NEAR(db.value(QStringLiteral("select sum(qv) from vitamin_report")).toDouble(), 1.26 + 2.1 + 2.5, 1e-6);
}

TEST_F(VitaminisationFill, RefusalsNameWhatIsMissing)
{
    // Each refusal says what to set up and where.
    msgs.expect(QStringLiteral("Нет группы продуктов \"Витамины\". Чтобы заполнить журнал, заведите в справочнике \"Группы продуктов\" "
                               "группу \"Витамины\", внесите в нее в справочнике \"Продукты\" витаминный препарат"));
    FillVitaminisationJournal(QDate(2024, 3, 1), QDate(2024, 3, 7));
    vitaminGroup(false);
    msgs.expect(QStringLiteral("Нет ни одного продукта в группе продуктов \"Витамины\". Чтобы заполнить журнал, заведите"));
    FillVitaminisationJournal(QDate(2024, 3, 1), QDate(2024, 3, 7));
    msgs.expect(QStringLiteral("Нет ни одного утвержденного меню-требования на выбранный период 01 февраля 2024 - 07 февраля 2024."));
    FillVitaminisationJournal(QDate(2024, 2, 1), QDate(2024, 2, 7));
    // A product of the group that the period's menu-requirements do not issue fills nothing, and says so.
    db.exec(QStringLiteral("update products set id_product_group=(select max(id) from product_group) where id=%1").arg(sugar));
    db.exec(QStringLiteral("delete from menutr_point where id_product=%1").arg(sugar));
    msgs.expect(QStringLiteral("Утвержденные меню-требования на выбранный период 01 марта 2024 - 07 марта 2024 не выдают ни одного "
                               "продукта группы \"Витамины\". Чтобы заполнить журнал, заведите"));
    EXPECT_EQ(FillVitaminisationJournal(QDate(2024, 3, 1), QDate(2024, 3, 7)), 0);
    EXPECT_EQ(db.rows("vitamin_report"), 0);
}

TEST_F(VitaminisationFill, OnlyTheEatersIssuedTheVitaminCount)
{
    vitaminGroup(true);
    // The staff get none of the breakfast's compote (no output for them): their five eaters take no dose.
    db.exec(QStringLiteral("delete from menutr_point where id_type_eating=%1 and id_eating=%2").arg(staff).arg(breakfast));
    EXPECT_EQ(FillVitaminisationJournal(QDate(2024, 3, 1), QDate(2024, 3, 7)), 3);
    EXPECT_EQ(journal(), (QStringList{QStringLiteral("C compote 2024-03-04 -1 eaters 25 total 0.5 each 0.02 8:30/8:30 "),
                                      QStringLiteral("C compote 2024-03-04 -1 eaters 45 total 0.75 each 0.016667 12:00/12:00 "),
                                      QStringLiteral("C compote 2024-03-04 -1 eaters 5 total 0.15 each 0.03 12:00/12:00 ")}));
}

// The day's expense made a draft again: nothing has left the store, so the journal states no dose of
// that day (and drops what an earlier fill wrote of it); executed again, the dose is back.
TEST_F(VitaminisationFill, ADayWhoseExpenseIsADraftGaveNoDose)
{
    vitaminGroup(true);
    const long long expense = db.insert(QStringLiteral("expence_docum"), {{"ddate", QDate(2024, 3, 4)}, {"status", 0}}).toLongLong();
    db.exec(QStringLiteral("update menutr set id_ex=%1 where idm=(select min(idm) from menutr)").arg(expense));
    const long long unit = db.unit(1);
    db.exec(QStringLiteral("update products set id_ed_izmer=%1 where id=%2").arg(unit).arg(vitaminC));
    const long long batch =
        db.insert(QStringLiteral("storage"), {{"id_product", vitaminC}, {"quantity", 10}, {"cost", 1}, {"id_ed_izmer", unit}}).toLongLong();
    for (const long long type : {children, staff})
        db.insert(QStringLiteral("expense"), {{"id_expence_docum", expense}, {"id_storage", batch}, {"quantity", 5}, {"id_type_eating", type}});
    {
        // The user is told the day's expense is not executed, not how to set up a group that is there.
        ScriptedMessages msgs;
        msgs.expect(QStringLiteral("от 04.03.2024 не выполнен (черновик): продукты по нему со склада не выданы"));
        EXPECT_EQ(FillVitaminisationJournal(QDate(2024, 3, 1), QDate(2024, 3, 7)), 0);
        EXPECT_TRUE(msgs.allUsed());
    }
    EXPECT_EQ(journal(), QStringList());
    db.exec(QStringLiteral("update expence_docum set status=-1 where id=%1").arg(expense));
    EXPECT_EQ(FillVitaminisationJournal(QDate(2024, 3, 1), QDate(2024, 3, 7)), 3);
    EXPECT_EQ(journal().size(), 3);
}

TEST_F(VitaminisationFill, TheTotalIsWhatWasIssuedAndTheDoseIsDerivedFromIt)
{
    vitaminGroup(true);
    // Lunch issues the 45 children 0,739 g: the entry's total is those 0,739 g, as the menu-requirement
    // issued them, and a person's dose is 0,016422 g (a dose rounded to 0,016 g would make 0,72 g, less
    // than was issued); breakfast's 0,6 g to 30 eaters is 0,02 g a person exactly.
    db.exec(QStringLiteral("update menutr_point set kolv=0.739 where id_type_eating=%1 and id_eating=%2 and id_product=%3").arg(children).arg(lunch).arg(vitaminC));
    EXPECT_EQ(FillVitaminisationJournal(QDate(2024, 3, 1), QDate(2024, 3, 7)), 3);
    EXPECT_EQ(journal(), (QStringList{QStringLiteral("C compote 2024-03-04 -1 eaters 30 total 0.6 each 0.02 8:30/8:30 "),
                                      QStringLiteral("C compote 2024-03-04 -1 eaters 45 total 0.739 each 0.016422 12:00/12:00 "),
                                      QStringLiteral("C compote 2024-03-04 -1 eaters 5 total 0.15 each 0.03 12:00/12:00 ")}));
}

// A dose that does not come out even is stored as the journal's paper prints it, to the thousandth of a
// milligram: lunch's 1,186 g to 45 children is 26,355555… mg a person, stored as 0,026356 g; the
// entry's total stays what was issued.
TEST_F(VitaminisationFill, ADoseIsStoredRoundedAsThePaperPrintsIt)
{
    vitaminGroup(true);
    db.exec(QStringLiteral("update menutr_point set kolv=1.186 where id_type_eating=%1 and id_eating=%2 and id_product=%3").arg(children).arg(lunch).arg(vitaminC));
    EXPECT_EQ(FillVitaminisationJournal(QDate(2024, 3, 1), QDate(2024, 3, 7)), 3);
    EXPECT_EQ(journal(), (QStringList{QStringLiteral("C compote 2024-03-04 -1 eaters 30 total 0.6 each 0.02 8:30/8:30 "),
                                      QStringLiteral("C compote 2024-03-04 -1 eaters 45 total 1.186 each 0.026356 12:00/12:00 "),
                                      QStringLiteral("C compote 2024-03-04 -1 eaters 5 total 0.15 each 0.03 12:00/12:00 ")}));
}

TEST_F(VitaminisationFill, ZeroEatersLeaveThePerPersonQuantityEmpty)
{
    vitaminGroup(true);
    db.exec(QStringLiteral("update quantity_eating set quantity=0"));
    FillVitaminisationJournal(QDate(2024, 3, 1), QDate(2024, 3, 7));
    EXPECT_EQ(db.count(QStringLiteral("select * from vitamin_report where quantity_eatings=0 and quantity_vita is null")), 2);
}

}  // namespace

// The store covered two thirds of the children's doses: they need 1 g at breakfast and 1 g at lunch and
// the expense gave them 1,3332 g, the staff all they need. Each meal's share is 0,6666 g: rounded alone
// each would be 0,667 g, 1,334 g in all, a thousandth more than left the store. The children's rows add
// up to the 1,333 g they were given, as the day's papers share it out; the staff's rows are their need.
TEST_F(VitaminisationFill, ADayCoveredInPartJournalsNoMoreThanLeftTheStore)
{
    vitaminGroup(true);
    db.exec(QStringLiteral("update menutr_point set kolv=1 where id_type_eating=%1 and id_product=%2").arg(children).arg(vitaminC));
    const long long expense = db.insert(QStringLiteral("expence_docum"), {{"ddate", QDate(2024, 3, 4)}, {"status", -1}}).toLongLong();
    db.exec(QStringLiteral("update menutr set id_ex=%1 where idm=(select min(idm) from menutr)").arg(expense));
    const long long unit = db.unit(1);
    db.exec(QStringLiteral("update products set id_ed_izmer=%1 where id=%2").arg(unit).arg(vitaminC));
    const long long batch =
        db.insert(QStringLiteral("storage"), {{"id_product", vitaminC}, {"quantity", 10}, {"cost", 1}, {"id_ed_izmer", unit}}).toLongLong();
    db.insert(QStringLiteral("expense"), {{"id_expence_docum", expense}, {"id_storage", batch}, {"quantity", 1.3332}, {"id_type_eating", children}});
    db.insert(QStringLiteral("expense"), {{"id_expence_docum", expense}, {"id_storage", batch}, {"quantity", 0.25}, {"id_type_eating", staff}});
    EXPECT_EQ(FillVitaminisationJournal(QDate(2024, 3, 1), QDate(2024, 3, 7)), 4);
    // Rows of the children (25 at breakfast, 45 at lunch) and of the staff (5 at each meal).
    double childrenTotal = 0, staffTotal = 0;
    auto rs = db.db().openRecordset(QStringLiteral("select quantity_eatings, qv from vitamin_report"));
    for (; !rs->eof(); rs->moveNext()) {
        const double total = rs->value(QStringLiteral("qv")).toDouble();
        EXPECT_NEAR(total * 1000, std::round(total * 1000), 1e-6) << "to the thousandth";
        (rs->value(QStringLiteral("quantity_eatings")).toLongLong() == 5 ? staffTotal : childrenTotal) += total;
    }
    EXPECT_NEAR(childrenTotal, 1.333, 1e-9);
    EXPECT_NEAR(staffTotal, 0.25, 1e-9);
}
