// A school with kindergarten groups keeps one day menu for its kitchen: both parts' menus made into one
// day through the journal's own windows on a database made by the first start with both parts, each eater
// type's count landing only on the dishes of its own menu that it is served.
#include "support/IssuedSampleDay.h"
#include "support/ScriptedMessages.h"
#include "support/TypeKeys.h"
#include "support/WhenModal.h"

#include "data/common/DbAccess.h"
#include "lists/ListWindowWidget.h"
#include "menus/MenuReqWindow.h"
#include "menus/ProductReplacementDialog.h"
#include "platform/controls/ComboBoxControl.h"
#include "platform/controls/ListViewControl.h"
#include "platform/db/Database.h"
#include "platform/db/JetValue.h"
#include "logic/stock/ShortageReport.h"
#include "platform/db/Recordset.h"
#include "records/RecordDialogWidget.h"
#include "store/StoreDocumentWindow.h"
#include "store/flows/DayMenuCreationDialog.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QTableWidget>
#include <QMap>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// "line/eater type" -> quantity of every count row of day menu `dayMenu`.
QMap<QString, long long> countsOf(long long dayMenu)
{
    QMap<QString, long long> counts;
    auto rs = currentDatabase()->openRecordset(
        QStringLiteral("select q.id_day_menu_point, q.id_type_eating, q.quantity from quantity_eating as q, day_menu_point as d "
                       "where d.id=q.id_day_menu_point and d.id_day_menu=?"),
        db::RecordsetType::Snapshot, {dayMenu});
    for (; !rs->eof(); rs->moveNext())
        counts.insert(QStringLiteral("%1/%2").arg(rs->value(0).toLongLong()).arg(rs->value(1).toLongLong()), rs->value(2).toLongLong());
    return counts;
}

// What a day menu of the plan days `planDays` (menu type -> plan day) holds once `typed` (eater type ->
// count) was given to the whole day: every active eater type of each menu type counts on the lines of its
// own plan day whose dish it has an output of, the typed count or 0; no other row.
QMap<QString, long long> ownCounts(long long dayMenu, const QMap<long long, long long>& planDays, const QMap<long long, long long>& typed)
{
    QMap<QString, long long> counts;
    for (auto plan = planDays.begin(); plan != planDays.end(); ++plan) {
        auto rs = currentDatabase()->openRecordset(
            QStringLiteral("select distinct d.id as line, t.id as type from day_menu_point as d, plan_menu as p, type_eating as t, "
                           "[output] as o where d.id_day_menu=? and p.id_day=? and p.id_card_recipes=d.id_card_recipe and "
                           "p.id_eating=d.id_eating and t.id_type_menu=? and t.status=-1 and o.id_card_recipe=d.id_card_recipe "
                           "and o.id_type_eating=t.id and o.output1>0"),
            db::RecordsetType::Snapshot, {dayMenu, plan.value(), plan.key()});
        for (; !rs->eof(); rs->moveNext())
            counts.insert(QStringLiteral("%1/%2").arg(rs->value(0).toLongLong()).arg(rs->value(1).toLongLong()),
                          typed.value(rs->value(1).toLongLong(), 0));
    }
    return counts;
}

}  // namespace

class SchoolWithKindergartenDay : public OnAShippedBothKindsDatabase {
protected:
    // The autumn-winter menus named `menus` ticked in «Создание меню на день» (and no other), «Сад» given 62
    // and «Мл. школьники» 118 with «Да» (the whole day): one new day menu of those menus' first plan days,
    // each active type of a ticked menu counting only on its own menu's dishes it is served, a type of a
    // menu left unticked (`leftOut`, whose active types the file has) counting nowhere, and the journal
    // naming every ticked menu.
    void makeDayOf(const QStringList& menus, const QString& leftOut = QString())
    {
        RunningProgram program;
        ASSERT_TRUE(program.main);
        MainWindow& main = *program.main;
        const QString season = QStringLiteral(" (осенне-зимний)");
        const QString leftOutTypes = QStringLiteral("select t.id from type_eating as t, type_menu as m where t.id_type_menu=m.id and "
                                                    "t.status=-1 and m.sezon=1 and m.tname=?");
        if (!leftOut.isEmpty())
            ASSERT_GT(DbRecordCount(leftOutTypes, {leftOut}), 0) << leftOut.toStdString();
        const long long garden = NumberOf(QStringLiteral("select id from type_eating where shname=?"), {QStringLiteral("Сад")});
        const long long pupils = NumberOf(QStringLiteral("select id from type_eating where shname=?"), {QStringLiteral("Мл. школьники")});
        ASSERT_TRUE(garden > 0 && pupils > 0);
        QMap<QString, long long> typeOf;      // menu name -> its autumn-winter menu type
        QMap<long long, long long> planDays;  // menu type -> its first plan day
        for (const QString& menu : menus) {
            const long long type = NumberOf(QStringLiteral("select id from type_menu where tname=? and sezon=1"), {menu});
            ASSERT_GT(type, 0) << menu.toStdString();
            typeOf.insert(menu, type);
            planDays.insert(type, NumberOf(QStringLiteral("select min(id) as id from days where id_type_menu=?"), {type}));
        }
        const long long lastBefore = NumberOf(QStringLiteral("select max(id) as id from day_menu"));

        main.menuItem(QStringLiteral("mnuDayMenu"))->trigger();
        SettleEvents();
        auto* journal = qobject_cast<ListWindowWidget*>(main.mdiArea()->activeSubWindow()->widget());
        ASSERT_TRUE(journal);
        ScriptedMessages boxes;
        boxes.expect(QStringLiteral("Заполнить меню из плана-меню?"), MsgAnswer::Yes);
        // A day menu filled from the plan-menu reminds of the portions, as a new or a copied one does.
        boxes.expect(QStringLiteral("Меню на день создано. Вам необходимо ввести количество порций"), MsgAnswer::Yes);
        boxes.expect(QStringLiteral("Скопировать введенное Вами количество на весь день"), MsgAnswer::Yes);
        boxes.expect(QStringLiteral("Скопировать введенное Вами количество на весь день"), MsgAnswer::Yes);
        boxes.expect(QStringLiteral("Открыть меню-требование?"), MsgAnswer::No);
        QString note;
        QStringList keys;  // the ticked menus' keys in the order the dialog lists them
        whenModal<DayMenuCreationDialog>([&](DayMenuCreationDialog* dialog) {
            note = dialog->note() && dialog->note()->isVisible() ? dialog->note()->text() : QString();
            for (int j = 0; j < dialog->rowCount(); ++j)
                for (const QString& menu : menus)
                    if (dialog->menuCheck(j)->toolTip() == menu + season + QStringLiteral(" по приемам пищи") && dialog->menuCheck(j)->isEnabled()) {
                        dialog->menuCheck(j)->click();
                        keys << QStringLiteral("%1*%2").arg(typeOf.value(menu)).arg(planDays.value(typeOf.value(menu)));
                    }
            dialog->okButton->click();
        });
        whenModal<StoreDocumentWindow>([&](StoreDocumentWindow* window) {
            TypeCountOnFirstLineOf(*window, QStringLiteral("Сад"), 62);
            TypeCountOnFirstLineOf(*window, QStringLiteral("Мл. школьники"), 118);
            window->okButton()->click();
            if (window->isVisible())
                window->close();
        });
        journal->runToolbarCommand(QStringLiteral("keyAdd"));
        SettleEvents();
        EXPECT_TRUE(boxes.allUsed()) << boxes.shown().join(QLatin1Char('\n')).toStdString();
        EXPECT_TRUE(note.contains(QStringLiteral("только на блюда его меню"))) << note.toStdString();
        ASSERT_EQ(keys.size(), menus.size());

        // One new day menu of the ticked menus' first plan days.
        const long long dayMenu = NumberOf(QStringLiteral("select max(id) as id from day_menu"));
        ASSERT_GT(dayMenu, lastBefore);
        EXPECT_EQ(DbLookupValue(QStringLiteral("select idd_tm from day_menu where id=?"), QStringLiteral("idd_tm"), {dayMenu}).toString(),
                  keys.join(QLatin1Char('/')));
        // Its counts: each type on its own menu's dishes it is served, nothing on another menu's dishes,
        // on a dish it gets no output of, nor for a type of a menu not ticked.
        const QMap<QString, long long> expected = ownCounts(dayMenu, planDays, {{garden, 62}, {pupils, 118}});
        ASSERT_FALSE(expected.isEmpty());
        EXPECT_EQ(countsOf(dayMenu), expected);
        EXPECT_EQ(DbRecordCount(QStringLiteral("select q.id from quantity_eating as q, day_menu_point as d, [output] as o where "
                                               "q.id_day_menu_point=d.id and d.id_day_menu=? and o.id_card_recipe=d.id_card_recipe and "
                                               "o.id_type_eating=q.id_type_eating and not o.output1>0"),
                                {dayMenu}),
                  0);
        if (!leftOut.isEmpty())
            EXPECT_EQ(DbRecordCount(QStringLiteral("select q.id from quantity_eating as q, day_menu_point as d where q.id_day_menu_point=d.id "
                                                   "and d.id_day_menu=? and q.id_type_eating in (") + leftOutTypes + QLatin1Char(')'),
                                    {dayMenu, leftOut}),
                      0);

        // The journal's «Тип меню» names every ticked menu with its plan day.
        journal->ref();
        SettleEvents();
        ASSERT_TRUE(journal->selectRowById(dayMenu));
        ListViewControl& list = journal->masterList();
        const QString cell = list.text(list.currentRow(), 3);
        for (const QString& menu : menus)
            EXPECT_TRUE(cell.contains(menu + season)) << cell.toStdString();
    }
};

// The kindergarten's and the school's three-meal menus ticked, the school's menu of its first shift left
// out: the shift's types are on allowance, yet no line of the day counts them.
TEST_F(SchoolWithKindergartenDay, BothMenusMakeOneDayAndEachTypeCountsOnlyOnItsOwnServedDishes)
{
    makeDayOf({QStringLiteral("Меню детского сада"), QStringLiteral("Меню школы")}, QStringLiteral("Меню школы (завтрак и обед)"));
}

// The first shift's menu ticked as well: its types count 0 on its own plan day's dishes they are served,
// the lines it shares with the school's three-meal menu counting both menus' types, «Мл. школьники» only
// on the lines of its own menu.
TEST_F(SchoolWithKindergartenDay, TheFirstShiftsMenuTickedAsWellCountsItsTypesOnItsOwnDishesOnly)
{
    makeDayOf({QStringLiteral("Меню детского сада"), QStringLiteral("Меню школы (завтрак и обед)"), QStringLiteral("Меню школы")});
}

// «Копировать» in the journal: the copy keeps the menu types it was made of as their keys («1*1»), its lines
// and their counts, and the journal names its menu type.
TEST_F(SchoolWithKindergartenDay, ACopiedDayMenuKeepsItsMenuTypesKeys)
{
    RunningProgram program;
    ASSERT_TRUE(program.main);
    MainWindow& main = *program.main;
    const long long source = NumberOf(QStringLiteral("select min(id) as id from day_menu"));
    const QString keys = DbLookupValue(QStringLiteral("select idd_tm from day_menu where id=?"), QStringLiteral("idd_tm"), {source}).toString();
    ASSERT_EQ(keys, QStringLiteral("1*1"));
    main.menuItem(QStringLiteral("mnuDayMenu"))->trigger();
    SettleEvents();
    auto* journal = qobject_cast<ListWindowWidget*>(main.mdiArea()->activeSubWindow()->widget());
    ASSERT_TRUE(journal);
    journal->findChild<QDateEdit*>(QStringLiteral("DTPicker2"))->setDate(ShippedDatabase::kSampleDay.addDays(-1));
    journal->findChild<QDateEdit*>(QStringLiteral("DTPicker3"))->setDate(QDate::currentDate().addDays(1));
    SettleEvents();
    ASSERT_TRUE(journal->selectRowById(source));
    ScriptedMessages boxes;
    boxes.expect(QStringLiteral("Копируемое меню на день уже составлено. Копировать строки меню?"), MsgAnswer::Yes);
    boxes.expect(QStringLiteral("Меню на день создано. Вам необходимо ввести количество порций"), MsgAnswer::Yes);
    boxes.expect(QStringLiteral("Открыть меню-требование?"), MsgAnswer::No);
    // The copy made for another day, a word said in its comment.
    whenModal<StoreDocumentWindow>([](StoreDocumentWindow* window) {
        window->commentBox()->setFocus();
        TypeKeys(window->commentBox(), QStringLiteral("На понедельник"));
        window->okButton()->click();
        if (window->isVisible())
            window->close();
    });
    journal->runToolbarCommand(QStringLiteral("keyCopy"));
    SettleEvents();
    EXPECT_TRUE(boxes.allUsed()) << boxes.shown().join(QLatin1Char('\n')).toStdString();

    const long long copy = NumberOf(QStringLiteral("select max(id) as id from day_menu"));
    ASSERT_GT(copy, source);
    EXPECT_EQ(DbLookupValue(QStringLiteral("select idd_tm from day_menu where id=?"), QStringLiteral("idd_tm"), {copy}).toString().toStdString(),
              keys.toStdString());
    EXPECT_TRUE(DbLookupValue(QStringLiteral("select comment from day_menu where id=?"), QStringLiteral("comment"), {copy})
                    .toString()
                    .endsWith(QStringLiteral("На понедельник")));
    EXPECT_EQ(DbLookupValue(QStringLiteral("select id_type_menu from day_menu where id=?"), QStringLiteral("id_type_menu"), {copy}).toLongLong(),
              DbLookupValue(QStringLiteral("select id_type_menu from day_menu where id=?"), QStringLiteral("id_type_menu"), {source}).toLongLong());
    // Its lines and counts are the source's.
    auto linesOf = [](long long dayMenu) {
        QStringList rows;
        auto rs = currentDatabase()->openRecordset(
            QStringLiteral("select d.id_card_recipe, d.id_eating, q.id_type_eating, q.quantity from day_menu_point as d, quantity_eating as q "
                           "where q.id_day_menu_point=d.id and d.id_day_menu=? order by d.id, q.id_type_eating"),
            db::RecordsetType::Snapshot, {dayMenu});
        for (; !rs->eof(); rs->moveNext())
            rows << QStringLiteral("%1/%2/%3/%4").arg(rs->value(0).toString(), rs->value(1).toString(), rs->value(2).toString(),
                                                      rs->value(3).toString());
        return rows;
    };
    EXPECT_FALSE(linesOf(source).isEmpty());
    EXPECT_EQ(linesOf(copy), linesOf(source));
    // The journal shows the copy's menu type.
    journal->findChild<QDateEdit*>(QStringLiteral("DTPicker3"))->setDate(QDate::currentDate().addDays(2));
    SettleEvents();
    ASSERT_TRUE(journal->selectRowById(copy));
    EXPECT_EQ(journal->masterList().text(journal->masterList().currentRow(), 3).toStdString(),
              "Меню детского сада (осенне-зимний) (День 1)");
}

// «Заменить» in the menu-requirement window: «Хлеб пшеничный» in «Котлеты мясные» for «Сад», the
// substitute the dialog offers first («Крупа манная» from the reference book, 0,24 g) taken with OK as it
// stands. The product is replaced in that dish of the requirement: in the grid, in the shortage check and,
// once saved, in `MENUTR_POINT`; the other rows stay as they were.
TEST_F(SchoolWithKindergartenDay, ReplaceTakesTheOfferedSubstituteIntoTheRequirement)
{
    RunningProgram program;
    ASSERT_TRUE(program.main);
    MainWindow& main = *program.main;
    const long long requirement = NumberOf(QStringLiteral("select min(idm) as id from menutr"));
    const long long garden = NumberOf(QStringLiteral("select id from type_eating where shname=?"), {QStringLiteral("Сад")});
    const long long bread = NumberOf(QStringLiteral("select id from products where pname=?"), {QStringLiteral("Хлеб пшеничный")});
    const long long semolina = NumberOf(QStringLiteral("select id from products where pname=?"), {QStringLiteral("Крупа манная")});
    const long long cutlets = NumberOf(QStringLiteral("select id from card_recipes where cname=?"), {QStringLiteral("Котлеты мясные")});
    ASSERT_TRUE(requirement > 0 && garden > 0 && bread > 0 && semolina > 0 && cutlets > 0);
    main.menuItem(QStringLiteral("mnuM"))->trigger();
    SettleEvents();
    auto* journal = qobject_cast<ListWindowWidget*>(main.mdiArea()->activeSubWindow()->widget());
    ASSERT_TRUE(journal);
    journal->findChild<QDateEdit*>(QStringLiteral("DTPicker2"))->setDate(ShippedDatabase::kSampleDay.addDays(-1));
    journal->findChild<QDateEdit*>(QStringLiteral("DTPicker3"))->setDate(ShippedDatabase::kSampleDay.addDays(1));
    SettleEvents();
    ASSERT_TRUE(journal->selectRowById(requirement));
    ScriptedMessages boxes;
    boxes.refuseUnexpected();
    boxes.answerBeyondScript(QStringLiteral("Были внесены изменения"), MsgAnswer::No);
    boxes.answerBeyondScript(QStringLiteral("не утверждено"), MsgAnswer::No);
    journal->runToolbarCommand(QStringLiteral("keyEdit"));
    SettleEvents();
    auto* w = qobject_cast<MenuReqWindow*>(main.mdiArea()->activeSubWindow()->widget());
    ASSERT_TRUE(w);
    // The rows of the dish for the type in the work copy and in the saved requirement: product -> kolv.
    auto rowsOf = [&](const QString& table, const QString& key, long long id) {
        QMap<long long, double> rows;
        auto rs = currentDatabase()->openRecordset(
            QStringLiteral("select id_product, kolv from %1 where %2=? and id_card=? and id_type_eating=?").arg(table, key),
            db::RecordsetType::Snapshot, {id, cutlets, garden});
        for (; !rs->eof(); rs->moveNext())
            rows[rs->value(0).toLongLong()] += rs->value(1).toDouble();
        return rows;
    };
    const QMap<long long, double> before = rowsOf(QStringLiteral("menutr_point1"), QStringLiteral("idm1"), w->workId());
    ASSERT_TRUE(before.contains(bread));
    const long long otherRows = DbRecordCount(QStringLiteral("select id from menutr_point1 where idm1=? and not (id_card=? and id_type_eating=?)"),
                                              {w->workId(), cutlets, garden});

    w->chooseEaterChoice(w->eaterChoice()->findKey(static_cast<int>(garden)));
    w->selectProduct(bread);
    int column = -1;
    for (int c = 0; c < w->gridModel().columns; ++c)
        if (w->gridModel().text(2, c).startsWith(QStringLiteral("Котлеты мясные")))
            column = c;
    ASSERT_GE(column, 0);
    w->selectCell(3, column);
    ASSERT_TRUE(w->replaceButton()->isEnabled());
    QString offered, perEater, forAll;
    whenModal<ProductReplacementDialog>([&](ProductReplacementDialog* dialog) {
        offered = dialog->combo()->currentText();
        perEater = dialog->box(1)->text();
        forAll = dialog->box(3)->text();
        for (QPushButton* button : dialog->findChildren<QPushButton*>())
            if (button->text() == QStringLiteral("OK")) {
                QTest::mouseClick(button, Qt::LeftButton);
                break;
            }
        if (dialog->isVisible())
            dialog->reject();
    });
    QTest::mouseClick(w->replaceButton(), Qt::LeftButton);
    SettleEvents();
    ASSERT_EQ(offered.toStdString(), "Крупа манная");
    EXPECT_EQ(perEater.toStdString(), "0,24");
    // The window keeps the cell the replacement was made from, now the substitute's in that dish, with
    // what follows it: the information panel, «Заменить» and the keyboard in the grid.
    EXPECT_EQ(w->grid()->currentRow(), 3);
    EXPECT_EQ(w->grid()->currentColumn(), column);
    EXPECT_TRUE(w->panel().dish.startsWith(QStringLiteral("Котлеты мясные"))) << w->panel().dish.toStdString();
    EXPECT_TRUE(w->panel().product.contains(QStringLiteral("Крупа манная"))) << w->panel().product.toStdString();
    EXPECT_TRUE(w->replaceButton()->isEnabled());
    EXPECT_EQ(w->focusWidget(), static_cast<QWidget*>(w->grid()));

    // The work copy: the dish has semolina for the type instead of bread, the rest as it was.
    QMap<long long, double> expected = before;
    expected.remove(bread);
    expected[semolina] += db::JetValue::textToNumber(forAll).value_or(-1);
    EXPECT_EQ(rowsOf(QStringLiteral("menutr_point1"), QStringLiteral("idm1"), w->workId()), expected);
    EXPECT_EQ(DbRecordCount(QStringLiteral("select id from menutr_point1 where idm1=? and not (id_card=? and id_type_eating=?)"),
                            {w->workId(), cutlets, garden}),
              otherRows);
    // The grid follows the substitute in that dish: its grams for one eater.
    EXPECT_EQ(w->gridModel().text(3, column).toStdString(), perEater.toStdString());
    // The shortage check counts the need of bread without the dish's part for the type.
    double breadNeed = 0;
    for (auto rs = currentDatabase()->openRecordset(QStringLiteral("select kolv from menutr_point1 where idm1=? and id_product=?"),
                                                    db::RecordsetType::Snapshot, {w->workId(), bread});
         !rs->eof(); rs->moveNext())
        breadNeed += rs->value(0).toDouble();
    for (const ProductShortage& row : w->shortageReport().rows)
        if (row.productId == bread)
            EXPECT_NEAR(row.need, breadNeed, 1e-9);
    // Saved, the requirement keeps it (a draft save of the issued sample day takes its issue back when
    // the user agrees).
    boxes.answerBeyondScript(QStringLiteral("Меню на день станет черновиком"), MsgAnswer::Yes);
    w->SaveWithShownTotal();
    SettleEvents();
    EXPECT_EQ(rowsOf(QStringLiteral("menutr_point"), QStringLiteral("idm"), requirement), expected);
    EXPECT_EQ(DbRecordCount(QStringLiteral("select id from menutr_point where idm=? and not (id_card=? and id_type_eating=?)"),
                            {requirement, cutlets, garden}),
              otherRows);
    w->close();
    SettleEvents();
}
