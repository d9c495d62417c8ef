/*
 * Checks how chosen plan days become a day menu, by calling WriteDayMenuFromPlanDays directly and
 * by running NewDayMenuFromPlanMenus against a fake list window. The fixture plants one menu type
 * with a plan day, three eater types and two meals, and the tests add dishes and plan lines around
 * those ids. The direct tests read the stored lines back as text to compare ids, order and counts.
 * The flow tests must set planDays and the expected messages before the call, and compare the log
 * of what was opened after it.
 */
#include "FlowTest.h"

#include "data/common/DocumentNumbering.h"
#include "data/common/WindowCodes.h"
#include "store/flows/DayMenuFromPlan.h"

namespace {

class DayMenuFromPlan : public FlowTest {
protected:
    void SetUp() override
    {
        FlowTest::SetUp();
        // Status 2 makes a menu type whose lines are keyed by meal; the tests pass 1 for one keyed
        // by dish category.
        byMeals = db.menuType(QStringLiteral("Сад"), 2);
        day = db.planDay(byMeals, QStringLiteral("День 1"));
        children = db.eaterType(byMeals, QStringLiteral("Дети"));
        staff = db.eaterType(byMeals, QStringLiteral("Сотрудники"));
        // Not active: a dish with an output for this type alone gets no line and is reported as
        // skipped.
        off = db.eaterType(byMeals, QStringLiteral("Гости"), false);
        breakfast = db.meal(QStringLiteral("Завтрак"), QTime(8, 30));
        lunch = db.meal(QStringLiteral("Обед"), QTime(12, 0));
    }
    // Line count and zero eater counts of the day menu, each as "dish meal: eater types".
    QStringList lines(long long dayMenuId)
    {
        // Builds one string per stored line out of ids, not names. Dish 7 at meal 3 with counts
        // for eater types 1 and 2 becomes "7 3: 1=0 2=0". Reading by id keeps the order of
        // writing, so comparing whole lists also checks the sorting.
        QStringList out;
        auto rs = db.db().openRecordset(QStringLiteral("select * from day_menu_point where id_day_menu=%1 order by id").arg(dayMenuId));
        for (; !rs->eof(); rs->moveNext()) {
            QStringList counts;
            auto q = db.db().openRecordset(
                QStringLiteral("select * from quantity_eating where id_day_menu_point=%1 order by id").arg(rs->value("id").toLongLong()));
            for (; !q->eof(); q->moveNext())
                counts << QStringLiteral("%1=%2").arg(q->value("id_type_eating").toLongLong()).arg(q->value("quantity").toLongLong());
            out << QStringLiteral("%1 %2: %3")
                       .arg(rs->value("id_card_recipe").toLongLong())
                       .arg(rs->value("id_eating").toLongLong())
                       .arg(counts.join(QLatin1Char(' ')));
        }
        return out;
    }
    long long byMeals = 0, day = 0, children = 0, staff = 0, off = 0, breakfast = 0, lunch = 0;
};

TEST_F(DayMenuFromPlan, DishesWithoutOutputsOrRecipesAreLeftOutAndNamed)
{
    const long long porridge = db.dish(QStringLiteral("Каша"), {children, staff});
    const long long soup = db.dish(QStringLiteral("Суп"), {children});
    // Two different reasons to be skipped: this dish has a recipe but its only output is for an
    // inactive eater type, while the next has an output but no recipe row.
    const long long guestsOnly = db.dish(QStringLiteral("Пирог"), {off});
    const long long noRecipe = db.dish(QStringLiteral("Компот"), {children}, false);
    const long long tea = db.dish(QStringLiteral("Чай"), {staff});
    // Lunch is entered before breakfast, so the porridge and the tea come out ahead of the soup
    // only if the lines are sorted by meal.
    db.planLine(day, lunch, 0, soup);
    db.planLine(day, breakfast, 0, porridge);
    db.planLine(day, breakfast, 0, guestsOnly);
    db.planLine(day, lunch, 0, noRecipe);
    db.planLine(day, breakfast, 0, tea);

    SkippedDishes skipped;
    // Asked for before the write: afterwards the new menu holds this number and the next one could
    // differ.
    const QString number = NextDayMenuNumber();
    const long long id = WriteDayMenuFromPlanDays(db.db(), {{byMeals, day}}, skipped);
    ASSERT_GT(id, 0);
    // By meal, then as entered; one zero count per active eater type the dish is served to: the tea
    // of the staff gets no count of the children, the children's soup none of the staff.
    EXPECT_EQ(lines(id), (QStringList{QStringLiteral("%1 %2: %3=0 %4=0").arg(porridge).arg(breakfast).arg(children).arg(staff),
                                      QStringLiteral("%1 %2: %3=0").arg(tea).arg(breakfast).arg(staff),
                                      QStringLiteral("%1 %2: %3=0").arg(soup).arg(lunch).arg(children)}));
    EXPECT_EQ(skipped.count, 2);
    EXPECT_EQ(SkippedDishesMessage(skipped),
              QStringLiteral("Блюда \"Пирог\",\"Компот\" не добавлены, так как нет данных о выходах и рецептурах."));
    const QString header = QStringLiteral("select * from day_menu where id=%1").arg(id);
    EXPECT_EQ(db.value(header, "nom").toString(), number);
    EXPECT_EQ(db.value(header, "ddate").toDateTime().date(), QDate::currentDate());
    EXPECT_EQ(db.value(header, "idd_tm").toString(), QStringLiteral("%1*%2").arg(byMeals).arg(day));
    EXPECT_EQ(db.value(header, "id_type_menu").toLongLong(), byMeals);
    EXPECT_EQ(db.value(header, "SUM").toDouble(), 0);
}

TEST_F(DayMenuFromPlan, TwoMenuTypesShareALineAndCategoriesKeyLines)
{
    const long long school = db.menuType(QStringLiteral("Школа"), 2);
    const long long schoolDay = db.planDay(school, QStringLiteral("День 3"));
    const long long pupils = db.eaterType(school, QStringLiteral("Ученики"));
    // The soup has outputs for eater types of both menu types. The first day adds a count only for
    // the children and the school day only for the pupils, so the shared line ends with two counts
    // rather than four.
    const long long soup = db.dish(QStringLiteral("Суп"), {children, pupils});
    const long long salad = db.dish(QStringLiteral("Салат"), {children});
    db.planLine(day, lunch, 0, soup);
    db.planLine(day, lunch, 0, salad);
    db.planLine(day, lunch, 0, salad);   // twice at one meal: one line, counts twice
    db.planLine(schoolDay, lunch, 0, soup);
    SkippedDishes skipped;
    const long long id = WriteDayMenuFromPlanDays(db.db(), {{byMeals, day}, {school, schoolDay}}, skipped);
    // %3 stands twice in the salad's pattern because QString::arg replaces every occurrence of the
    // lowest marker: both plan lines gave a count for the same eater type.
    EXPECT_EQ(lines(id), (QStringList{QStringLiteral("%1 %2: %3=0 %4=0").arg(soup).arg(lunch).arg(children).arg(pupils),
                                      QStringLiteral("%1 %2: %3=0 %3=0").arg(salad).arg(lunch).arg(children)}));
    EXPECT_EQ(db.value(QStringLiteral("select * from day_menu where id=%1").arg(id), "idd_tm").toString(),
              QStringLiteral("%1*%2/%3*%4").arg(byMeals).arg(day).arg(school).arg(schoolDay));

    // By dish categories the line's meal is the category.
    const long long byCategories = db.menuType(QStringLiteral("Ясли"), 1);
    const long long nurseryDay = db.planDay(byCategories, QStringLiteral("День 1"));
    const long long babies = db.eaterType(byCategories, QStringLiteral("Ясли"));
    const long long hot = db.category(QStringLiteral("Горячие блюда"));
    const long long mash = db.dish(QStringLiteral("Пюре"), {babies});
    // Lunch and breakfast fall together under the category: one line with the id of hot in the
    // meal's place, and two counts.
    db.planLine(nurseryDay, lunch, hot, mash);
    db.planLine(nurseryDay, breakfast, hot, mash);
    const long long nursery = WriteDayMenuFromPlanDays(db.db(), {{byCategories, nurseryDay}}, skipped);
    EXPECT_EQ(lines(nursery), QStringList{QStringLiteral("%1 %2: %3=0 %3=0").arg(mash).arg(hot).arg(babies)});
}

TEST_F(DayMenuFromPlan, AnswerYesWritesAndOpensTheEditorOnIt)
{
    db.planLine(day, lunch, 0, db.dish(QStringLiteral("Суп"), {children}));
    db.planLine(day, lunch, 0, db.dish(QStringLiteral("Пирог"), {}));
    planDays = QList<PlanDayChoice>{{byMeals, day}};
    msgs.expect(QStringLiteral("Заполнить меню из плана-меню?"), MsgAnswer::Yes);
    msgs.expect(QStringLiteral("Блюдо \"Пирог\" не добавлено, так как нет данных о выходах и рецептуре."));
    FakeListWindow window(KindDayMenus);
    NewDayMenuFromPlanMenus(window);
    // The table starts empty, so the highest id is the menu just written. The editor must open on
    // that id; a 0 in its place stands for a new menu.
    const long long id = db.value(QStringLiteral("select max(id) as m from day_menu"), "m").toLongLong();
    EXPECT_EQ(log, (QStringList{"plan days", QStringLiteral("document 11 %1").arg(id)}));
    EXPECT_EQ(window.log.first(), "ref");
    EXPECT_EQ(db.rows("day_menu_point"), 1);
    // It asks: the question's sign, not the warning's.
    EXPECT_EQ(msgs.requests().front().icon, MsgIcon::Question);
}

TEST_F(DayMenuFromPlan, AnswerNoOpensANewDayMenuWithThePlanDaysPreset)
{
    const long long byCategories = db.menuType(QStringLiteral("Ясли"), 1);
    const long long other = db.planDay(byCategories, QStringLiteral("День 2"));
    // The days are chosen on "Нет" too, but nothing is written: the choice travels in the
    // application state, in the order picked. The first pair's menu type has status 1, and that is
    // the expected typeMenuStatus, not the 2 of the second.
    planDays = QList<PlanDayChoice>{{byCategories, other}, {byMeals, day}};
    msgs.expect(QStringLiteral("Заполнить меню из плана-меню?"), MsgAnswer::No);
    FakeListWindow window(KindDayMenus);
    NewDayMenuFromPlanMenus(window);
    EXPECT_EQ(log, (QStringList{"plan days", "document 11 0"}));
    EXPECT_EQ(appState().dayMenuTypeMenuIds, QStringLiteral("%1*%2/%3*%4").arg(byCategories).arg(other).arg(byMeals).arg(day));
    EXPECT_EQ(appState().typeMenuStatus, 1);
    EXPECT_EQ(db.rows("day_menu"), 0);
}

// The spring menu of "Сад" serves no eater type while the autumn one serves them all: a day menu of its
// plan day names the autumn menu and moves the eater types there on "Да", so the day menu counts them.
TEST_F(DayMenuFromPlan, ADayOfTheOtherSeasonOffersToMoveTheEaterTypes)
{
    db.exec(QStringLiteral("update type_menu set sezon=1 where id=%1").arg(byMeals));
    const long long spring = db.menuType(QStringLiteral("Сад"), 2, 2);
    const long long springDay = db.planDay(spring, QStringLiteral("День 1"));
    // Both outputs name eater types that still belong to the autumn menu, so without the move the
    // spring day would have no one to count.
    const long long porridge = db.dish(QStringLiteral("Каша"), {children, staff});
    db.planLine(springDay, breakfast, 0, porridge);
    planDays = QList<PlanDayChoice>{{spring, springDay}};
    msgs.expect(QStringLiteral("Заполнить меню из плана-меню?"), MsgAnswer::Yes)
        .expect(QStringLiteral("План-меню \"Сад (весенне-летний)\" не обслуживает ни одного типа довольствующихся"), MsgAnswer::Yes);
    FakeListWindow window(KindDayMenus);
    NewDayMenuFromPlanMenus(window);
    // Still three rows in all, and all three under the spring menu: they are moved, not copied,
    // the inactive guests included.
    EXPECT_EQ(db.rows("type_eating"), 3);
    EXPECT_EQ(db.value(QStringLiteral("select count(*) as n from type_eating where id_type_menu=%1").arg(spring), "n").toLongLong(), 3);
    const long long id = db.value(QStringLiteral("select max(id) as id from day_menu"), "id").toLongLong();
    ASSERT_GT(id, 0);
    EXPECT_EQ(lines(id), (QStringList{QStringLiteral("%1 %2: %3=0 %4=0").arg(porridge).arg(breakfast).arg(children).arg(staff)}));
}

TEST_F(DayMenuFromPlan, NothingChosenOrCancelledWritesNothing)
{
    FakeListWindow window(KindDayMenus);
    // An empty list is a dialog accepted with nothing ticked and brings the notice; the reset
    // below means a cancelled dialog, which ends without a further message.
    planDays = QList<PlanDayChoice>{};
    msgs.expect(QStringLiteral("Заполнить меню из плана-меню?"), MsgAnswer::Yes)
        .expect(QStringLiteral("Не были выбраны план-меню. Меню на день не создано."));
    NewDayMenuFromPlanMenus(window);
    planDays.reset();
    msgs.expect(QStringLiteral("Заполнить меню из плана-меню?"), MsgAnswer::Yes);
    NewDayMenuFromPlanMenus(window);
    EXPECT_EQ(log, (QStringList{"plan days", "plan days"}));
    EXPECT_EQ(db.rows("day_menu"), 0);
}

}  // namespace
