// Lines of the day menu open in the store document editor, added through the editor's own record
// dialog on a database made as the first start makes it.
#include "support/ScriptedMessages.h"
#include "support/ShippedDatabase.h"
#include "support/TypeKeys.h"
#include "support/WhenModal.h"

#include "data/common/AppState.h"
#include "platform/controls/ListViewControl.h"
#include "platform/db/Database.h"
#include "platform/db/Recordset.h"
#include "records/RecordDialogWidget.h"
#include "records/saving/SavingRules.h"
#include "store/StoreDocumentWindow.h"
#include "platform/db/PlainNumberText.h"

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QRegularExpression>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

namespace {

class DayMenuEditor : public ::testing::Test {
protected:
    ShippedDatabase file;
    long long dayMenu = file.sampleDayMenu();

    void SetUp() override
    {
        ASSERT_GT(dayMenu, 0);
        RegisterSavingRules();
        file.openSampleDayMenuNext();
        // The menu-requirement context knows no day menu: the editor's hand-over alone must lead the line.
        appState().currentDayMenuId = 0;
    }
    void TearDown() override { RegisterRecordSavingRules(nullptr); }

    // "quantity" of every count row of the day menu, keyed "line/eater type".
    QMap<QString, long long> counts()
    {
        QMap<QString, long long> result;
        auto rs = file.database().openRecordset(
            QStringLiteral("select q.id_day_menu_point, q.id_type_eating, q.quantity from quantity_eating as q, day_menu_point as d "
                           "where d.id=q.id_day_menu_point and d.id_day_menu=%1")
                .arg(dayMenu),
            db::RecordsetType::Snapshot);
        for (; !rs->eof(); rs->moveNext())
            result.insert(QStringLiteral("%1/%2").arg(rs->value(0).toLongLong()).arg(rs->value(1).toLongLong()),
                          rs->value(2).toLongLong());
        return result;
    }
    // Every field of the day menu's row but its total.
    QStringList headerBesidesTotal()
    {
        QStringList cells;
        auto rs = file.database().openRecordset(QStringLiteral("select * from day_menu where id=%1").arg(dayMenu),
                                                db::RecordsetType::Snapshot);
        for (const QString& name : rs->fieldNames())
            if (name.compare(QStringLiteral("sum"), Qt::CaseInsensitive) != 0)
                cells << name + QLatin1Char('=') + rs->value(name).toString();
        return cells;
    }
    long long lineCount() { return file.count(QStringLiteral("select * from day_menu_point where id_day_menu=%1").arg(dayMenu)); }
};

void typeCount(RecordDialogWidget& dialog, const QString& text)
{
    dialog.setFieldText(3, QString());
    dialog.FieldControl(3)->setFocus();
    TypeKeys(dialog.FieldControl(3), text);
}

// A dish of the dialog's list that the day menu does not hold yet and that the eater type can be served.
long long newDish(RecordDialogWidget& dialog, ShippedDatabase& file, long long dayMenu, long long eaterType)
{
    for (int i = 0; i < dialog.comboCount(1); ++i) {
        const long long dish = dialog.comboItemKey(1, i);
        if (file.count(QStringLiteral("select * from day_menu_point where id_day_menu=%1 and id_card_recipe=%2").arg(dayMenu).arg(dish)) == 0 &&
            file.count(QStringLiteral("select * from output where id_card_recipe=%1 and id_type_eating=%2").arg(dish).arg(eaterType)) > 0 &&
            file.count(QStringLiteral("select * from recipes where id_card_recipes=%1").arg(dish)) > 0)
            return dish;
    }
    return 0;
}

}  // namespace

// "Новая строка" adds the dish to the open day menu, and "Да" to the copy question sets the count of
// that eater type on every line of the day in the same press.
TEST_F(DayMenuEditor, ANewDishLandsInTheOpenDayMenuAndItsCountCoversTheWholeDay)
{
    const QMap<QString, long long> countsBefore = counts();
    ASSERT_FALSE(countsBefore.isEmpty());
    const long long linesBefore = lineCount();
    const QStringList lineTables{QStringLiteral("day_menu_point"), QStringLiteral("quantity_eating"), QStringLiteral("day_menu")};
    const QString untouched = file.dump(lineTables);
    const QStringList headerBefore = headerBesidesTotal();
    StoreDocumentWindow window;
    ASSERT_TRUE(window.loaded());
    window.show();
    QTest::qWait(10);
    const int rowsBefore = window.lines()->rowCount();

    ScriptedMessages messages;
    messages.expect(QStringLiteral("Скопировать введенное Вами количество на весь день"), MsgAnswer::Yes);
    long long meal = 0, dish = 0, eaterType = 0;
    whenModal<RecordDialogWidget>([&](RecordDialogWidget* dialog) {
        ASSERT_GT(dialog->comboCount(0), 0);
        meal = dialog->comboItemKey(0, 0);
        ASSERT_TRUE(dialog->selectComboKey(0, meal));
        ASSERT_GT(dialog->comboCount(2), 0);
        eaterType = dialog->comboItemKey(2, 0);
        ASSERT_TRUE(dialog->selectComboKey(2, eaterType));
        dish = newDish(*dialog, file, dayMenu, eaterType);
        ASSERT_GT(dish, 0);
        ASSERT_TRUE(dialog->selectComboKey(1, dish));
        typeCount(*dialog, QStringLiteral("23"));
        QTest::mouseClick(dialog->okButton(), Qt::LeftButton);
        if (dialog->isVisible())
            QTest::mouseClick(dialog->cancelButton(), Qt::LeftButton);
    });
    window.toolbarAction(QStringLiteral("keyAdd"))->trigger();
    EXPECT_TRUE(messages.allUsed());

    // The line: in the open day menu, nothing with day menu 0.
    EXPECT_EQ(lineCount(), linesBefore + 1);
    EXPECT_EQ(file.count(QStringLiteral("select * from day_menu_point where id_day_menu=0 or id_day_menu is null")), 0);
    const long long line = file.value(QStringLiteral("select max(id) as id from day_menu_point"), QStringLiteral("id")).toLongLong();
    EXPECT_EQ(file.value(QStringLiteral("select id_day_menu from day_menu_point where id=%1").arg(line), QStringLiteral("id_day_menu"))
                  .toLongLong(), dayMenu);
    EXPECT_EQ(file.value(QStringLiteral("select id_card_recipe from day_menu_point where id=%1").arg(line), QStringLiteral("id_card_recipe"))
                  .toLongLong(), dish);
    EXPECT_EQ(file.value(QStringLiteral("select id_eating from day_menu_point where id=%1").arg(line), QStringLiteral("id_eating"))
                  .toLongLong(), meal);
    // Its count, and the count of that eater type on every other line of the day; other types keep theirs.
    QMap<QString, long long> expected = countsBefore;
    for (auto it = expected.begin(); it != expected.end(); ++it)
        if (it.key().endsWith(QStringLiteral("/%1").arg(eaterType)))
            it.value() = 23;
    expected.insert(QStringLiteral("%1/%2").arg(line).arg(eaterType), 23);
    EXPECT_EQ(counts(), expected);
    EXPECT_EQ(file.count(QStringLiteral("select * from quantity_eating")),
              file.count(QStringLiteral("select * from quantity_eating where not id_day_menu_point=%1").arg(line)) + 1);
    EXPECT_EQ(file.dump(lineTables), untouched);
    // The editor lists the new line, and the day menu's stored total is the total it shows; the rest of
    // the header is as it was.
    EXPECT_EQ(window.lines()->rowCount(), rowsBefore + 1);
    const double stored = file.value(QStringLiteral("select [sum] from day_menu where id=%1").arg(dayMenu), QStringLiteral("sum")).toDouble();
    EXPECT_GT(stored, 0);
    EXPECT_TRUE(window.totalLabel()->text().endsWith(QStringLiteral(": ") + db::moneyText(stored) + QStringLiteral(" руб.")))
        << window.totalLabel()->text().toStdString() << " " << stored;
    EXPECT_EQ(headerBesidesTotal(), headerBefore);
    // The editor holds the change until its OK: «Нет» to keeping it leaves the day as it was.
    messages.expect(QStringLiteral("Сохранить изменения?"), MsgAnswer::No);
    window.close();
    EXPECT_EQ(lineCount(), linesBefore);
    EXPECT_EQ(counts(), countsBefore);
}

// The copy of a count to the day ("Да") or to the meal ("Нет") sets the count of the eater type on every
// line it covers, making the count rows those lines lack; a line whose dish the eater type is not served
// (no output for it) gets none, and lines outside the copy keep theirs.
TEST_F(DayMenuEditor, ACountCopiedToTheDayOrTheMealMakesTheRowsItsLinesLack)
{
    const QStringList lineTables{QStringLiteral("day_menu_point"), QStringLiteral("quantity_eating"), QStringLiteral("day_menu")};
    struct Round {
        MsgAnswer answer;
        long long count;
    };
    for (const Round& round : {Round{MsgAnswer::No, 17}, Round{MsgAnswer::Yes, 23}}) {
        SCOPED_TRACE(round.count);
        StoreDocumentWindow window;
        ASSERT_TRUE(window.loaded());
        window.show();
        QTest::qWait(10);
        ScriptedMessages messages;
        messages.expect(QStringLiteral("Скопировать введенное Вами количество на весь день"), round.answer);
        long long meal = 0, dish = 0, eaterType = 0;
        QMap<QString, long long> expected;
        QString untouched;
        whenModal<RecordDialogWidget>([&](RecordDialogWidget* dialog) {
            meal = file.value(QStringLiteral("select id_eating from day_menu_point where id_day_menu=%1 order by id").arg(dayMenu),
                              QStringLiteral("id_eating")).toLongLong();
            ASSERT_TRUE(dialog->selectComboKey(0, meal));
            eaterType = dialog->comboItemKey(2, 0);
            ASSERT_TRUE(dialog->selectComboKey(2, eaterType));
            dish = newDish(*dialog, file, dayMenu, eaterType);
            ASSERT_GT(dish, 0);
            // A line of the meal and one of another meal without a count of the eater type, and a line of the
            // meal whose dish has no output for it.
            auto rs = file.database().openRecordset(
                QStringLiteral("select id, id_eating from day_menu_point where id_day_menu=%1 order by id").arg(dayMenu),
                db::RecordsetType::Snapshot);
            long long inMeal = 0, elsewhere = 0;
            for (; !rs->eof(); rs->moveNext())
                (rs->value(1).toLongLong() == meal ? inMeal : elsewhere) = rs->value(0).toLongLong();
            ASSERT_GT(inMeal, 0);
            ASSERT_GT(elsewhere, 0);
            file.exec(QStringLiteral("delete from quantity_eating where id_type_eating=%1 and id_day_menu_point in (%2, %3)")
                          .arg(eaterType).arg(inMeal).arg(elsewhere));
            file.exec(QStringLiteral("insert into card_recipes (cname) values (\"Блюдо без выхода %1\")").arg(round.count));
            const long long unserved = file.value(QStringLiteral("select max(id) as id from card_recipes"), QStringLiteral("id")).toLongLong();
            file.exec(QStringLiteral("insert into day_menu_point (id_card_recipe, id_day_menu, id_eating) values (%1, %2, %3)")
                          .arg(unserved).arg(dayMenu).arg(meal));
            // What the copy must leave: the count on every line it covers that can serve the eater type.
            expected = counts();
            auto lines = file.database().openRecordset(
                QStringLiteral("select d.id from day_menu_point as d where d.id_day_menu=%1%2 and d.id_card_recipe in (select "
                               "id_card_recipe from output where id_type_eating=%3)")
                    .arg(dayMenu)
                    .arg(round.answer == MsgAnswer::No ? QStringLiteral(" and d.id_eating=%1").arg(meal) : QString())
                    .arg(eaterType),
                db::RecordsetType::Snapshot);
            for (; !lines->eof(); lines->moveNext())
                expected.insert(QStringLiteral("%1/%2").arg(lines->value(0).toLongLong()).arg(eaterType), round.count);
            untouched = file.dump(lineTables);
            ASSERT_TRUE(dialog->selectComboKey(1, dish));
            typeCount(*dialog, QString::number(round.count));
            QTest::mouseClick(dialog->okButton(), Qt::LeftButton);
            if (dialog->isVisible())
                QTest::mouseClick(dialog->cancelButton(), Qt::LeftButton);
        });
        window.toolbarAction(QStringLiteral("keyAdd"))->trigger();
        EXPECT_TRUE(messages.allUsed());
        const long long line = file.value(QStringLiteral("select max(id) as id from day_menu_point"), QStringLiteral("id")).toLongLong();
        EXPECT_EQ(file.value(QStringLiteral("select id_card_recipe from day_menu_point where id=%1").arg(line), QStringLiteral("id_card_recipe"))
                      .toLongLong(), dish);
        expected.insert(QStringLiteral("%1/%2").arg(line).arg(eaterType), round.count);
        EXPECT_EQ(counts(), expected);
        EXPECT_EQ(file.dump(lineTables), untouched);
        // The editor holds the change until its OK: «Нет» to keeping it leaves the day as it was.
        messages.expect(QStringLiteral("Сохранить изменения?"), MsgAnswer::No);
        window.close();
    }
}

// Enter after the eater count is the dialog's OK: the line is stored with its count and the dialog closes.
TEST_F(DayMenuEditor, EnterAfterTheEaterCountSavesTheLine)
{
    const long long linesBefore = lineCount();
    StoreDocumentWindow window;
    ASSERT_TRUE(window.loaded());
    window.show();
    QTest::qWait(10);
    ScriptedMessages messages;
    messages.expect(QStringLiteral("Скопировать введенное Вами количество на весь день"), MsgAnswer::Yes);
    long long eaterType = 0;
    bool closedByEnter = false;
    whenModal<RecordDialogWidget>([&](RecordDialogWidget* dialog) {
        ASSERT_TRUE(dialog->selectComboKey(0, dialog->comboItemKey(0, 0)));
        eaterType = dialog->comboItemKey(2, 0);
        ASSERT_TRUE(dialog->selectComboKey(2, eaterType));
        const long long dish = newDish(*dialog, file, dayMenu, eaterType);
        ASSERT_GT(dish, 0);
        ASSERT_TRUE(dialog->selectComboKey(1, dish));
        typeCount(*dialog, QStringLiteral("27"));
        QTest::keyClick(dialog->FieldControl(3), Qt::Key_Return);
        closedByEnter = !dialog->isVisible();
        if (dialog->isVisible())
            QTest::mouseClick(dialog->cancelButton(), Qt::LeftButton);
    });
    window.toolbarAction(QStringLiteral("keyAdd"))->trigger();
    EXPECT_TRUE(closedByEnter);
    EXPECT_TRUE(messages.allUsed());
    ASSERT_EQ(lineCount(), linesBefore + 1);
    const long long line = file.value(QStringLiteral("select max(id) as id from day_menu_point"), QStringLiteral("id")).toLongLong();
    EXPECT_EQ(counts().value(QStringLiteral("%1/%2").arg(line).arg(eaterType)), 27);
    messages.expect(QStringLiteral("Сохранить изменения?"), MsgAnswer::No);
    window.close();
}
