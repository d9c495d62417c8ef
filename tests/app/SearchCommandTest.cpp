// "Найти..." and "Найти далее..." in the running program: the program started as main() starts it, a
// list window opened from the menu, then the search commands used on it.
#include "support/ScriptedMessages.h"
#include "support/WhenModal.h"

#include "app/ProgramWiring.h"
#include "data/common/AppState.h"
#include "data/common/WindowCodes.h"
#include "platform/db/Database.h"
#include "data/views/SearchState.h"
#include "lists/ListWindowWidget.h"
#include "records/SearchDialog.h"
#include "platform/controls/ListViewControl.h"
#include "records/ShowRecordDialog.h"
#include "data/views/SearchRows.h"
#include "records/RecordDialogWidget.h"
#include "shell/StartUp.h"
#include "shell/MainWindow.h"
#include "support/TypeKeys.h"
#include "RunningProgram.h"
#include "data/common/DbAccess.h"

#include "data/maintenance/OpenAndVerifyDatabase.h"

#include <QAction>
#include <QFileInfo>
#include <QApplication>
#include <QDialog>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

TEST(SearchCommand, FindOpensTheSearchDialogForTheActiveListWindow)
{
    RunningProgram program;
    MainWindow* main = program.main.data();
    ASSERT_NE(main, nullptr);

    main->menuItem(QStringLiteral("mnuProducts1"))->trigger();
    QApplication::processEvents();
    QMdiSubWindow* sub = main->mdiArea()->activeSubWindow();
    ASSERT_NE(sub, nullptr);
    ASSERT_EQ(sub->widget()->windowTitle(), kindWindowTitle(KindProducts));

    QAction* find = main->menuItem(QStringLiteral("mnuPoisk"));
    ASSERT_TRUE(find->isEnabled());
    find->trigger();
    QApplication::processEvents();
    RecordDialogWidget* dialog = LoadedRecordDialog();
    ASSERT_NE(dialog, nullptr);
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_EQ(dialog->windowTitle(), "Найти: " + kindWindowTitle(KindProducts));
    EXPECT_EQ(dialog->okButton()->text(), "Найти далее");

    // "Найти далее..." with the list active steps through its rows with the parameters the dialog's
    // "Найти далее" keeps: an empty list says so.
    searchState().searchText = QStringLiteral("Молоко");
    searchState().searchFieldId = static_cast<int>(dialog->comboKey(2));
    dialog->hide();
    main->mdiArea()->setActiveSubWindow(sub);
    {
        ScriptedMessages msgs;
        msgs.expect("Справочник пуст! Поиск невозможен.");
        main->menuItem(QStringLiteral("mnuPoiskd"))->trigger();
        QApplication::processEvents();
    }
}

// The search dialog reached from "Найти..." finds a typed name in the open list of units: "Найти далее"
// selects its row, whatever the case of the typed text.
TEST(SearchCommand, FindNextInTheDialogSelectsTheMatchingRow)
{
    RunningProgram program;
    MainWindow* main = program.main.data();
    ASSERT_NE(main, nullptr);
    currentDatabase()->execute(QStringLiteral("INSERT INTO ed_izmer (ename, koef) VALUES ('Коробка', 6)"));
    currentDatabase()->execute(QStringLiteral("INSERT INTO ed_izmer (ename, koef) VALUES ('Ящик деревянный', 12)"));
    currentDatabase()->execute(QStringLiteral("INSERT INTO ed_izmer (ename, koef) VALUES ('Пакет', 1)"));

    main->menuItem(QStringLiteral("mnuEdIzmer"))->trigger();
    QApplication::processEvents();
    QMdiSubWindow* sub = main->mdiArea()->activeSubWindow();
    ASSERT_NE(sub, nullptr);
    ASSERT_EQ(sub->widget()->windowTitle(), kindWindowTitle(KindUnits));
    auto* list = dynamic_cast<SearchableWindow*>(sub->widget());
    ASSERT_NE(list, nullptr);
    // The list opened from the menu shows its rows at once.
    SearchRows& rows = list->searchRows();
    ASSERT_EQ(rows.rowCount(), DbRecordCount(QStringLiteral("select * from ed_izmer")));
    int wanted = 0;
    for (int r = 1; r <= rows.rowCount(); ++r)
        for (int c = 1; c <= 3 && !wanted; ++c)
            if (rows.subItemText(r, c) == QStringLiteral("Ящик деревянный"))
                wanted = r;
    ASSERT_GT(wanted, 0);

    main->menuItem(QStringLiteral("mnuPoisk"))->trigger();
    QApplication::processEvents();
    RecordDialogWidget* dialog = LoadedRecordDialog();
    ASSERT_NE(dialog, nullptr);
    ASSERT_TRUE(dialog->isVisible());
    QWidget* text = dialog->FieldControl(0);
    ASSERT_NE(text, nullptr);
    text->setFocus();
    TypeKeys(text, QStringLiteral("ящик деревянный"));
    QTest::mouseClick(dialog->okButton(), Qt::LeftButton);
    QApplication::processEvents();
    EXPECT_FALSE(dialog->isVisible());
    auto* units = qobject_cast<ListWindowWidget*>(sub->widget());
    ASSERT_NE(units, nullptr);
    EXPECT_EQ(units->masterList().currentRow(), wanted);
    EXPECT_EQ(units->masterList().selectedRows(), QList<int>{wanted});
}

// "Во всех разделах" looks beyond the group the products list shows: "Найти далее" moves the list to
// the group that holds the name and selects its row.
TEST(SearchCommand, FindInAllSectionsMovesToTheGroupHoldingTheName)
{
    RunningProgram program;
    MainWindow* main = program.main.data();
    ASSERT_NE(main, nullptr);
    db::Database& database = *currentDatabase();
    database.execute(QStringLiteral("INSERT INTO product_group (pname) VALUES ('Овощи поиска')"));
    const long long vegetables = DbLookupValue(QStringLiteral("select max(id) as m from product_group"), QStringLiteral("m")).toLongLong();
    database.execute(QStringLiteral("INSERT INTO product_group (pname) VALUES ('Молочные поиска')"));
    const long long dairy = DbLookupValue(QStringLiteral("select max(id) as m from product_group"), QStringLiteral("m")).toLongLong();
    // The products list shows a product with its unit: the test brings its own, the database may hold none.
    database.execute(QStringLiteral("INSERT INTO ed_izmer (ename, koef) VALUES ('кг поиска', 1000)"));
    const long long unit = DbLookupValue(QStringLiteral("select max(id) as m from ed_izmer"), QStringLiteral("m")).toLongLong();
    database.execute(QStringLiteral("INSERT INTO products (pname, id_product_group, id_ed_izmer) VALUES ('Морковь поиска', %1, %2)").arg(vegetables).arg(unit));
    database.execute(QStringLiteral("INSERT INTO products (pname, id_product_group, id_ed_izmer) VALUES ('Кефир поиска', %1, %2)").arg(dairy).arg(unit));
    // The database is the one of every test of this program: products would make the next start seed
    // the seasonal losses.
    struct Cleanup {
        db::Database& database;
        ~Cleanup()
        {
            database.execute(QStringLiteral("DELETE FROM products WHERE pname like '* поиска'"));
            database.execute(QStringLiteral("DELETE FROM product_group WHERE pname like '* поиска'"));
            database.execute(QStringLiteral("DELETE FROM ed_izmer WHERE ename like '* поиска'"));
        }
    } cleanup{database};

    main->menuItem(QStringLiteral("mnuProducts1"))->trigger();
    QApplication::processEvents();
    auto* products = qobject_cast<ListWindowWidget*>(main->mdiArea()->activeSubWindow()->widget());
    ASSERT_NE(products, nullptr);
    ASSERT_TRUE(products->chooseFilterKey(0, static_cast<int>(vegetables)));

    main->menuItem(QStringLiteral("mnuPoisk"))->trigger();
    QApplication::processEvents();
    RecordDialogWidget* dialog = LoadedRecordDialog();
    ASSERT_NE(dialog, nullptr);
    ASSERT_TRUE(dialog->isVisible());
    QWidget* text = dialog->FieldControl(0);
    text->setFocus();
    TypeKeys(text, QStringLiteral("кефир поиска"));
    ASSERT_EQ(dialog->checkValue(5), 1);   // "Во всех разделах", as the dialog opens
    // (what the status line told of the group shown before the find)
    main->setStatusText(QStringLiteral("Строка: 7. Всего строк: 9. "));
    QTest::mouseClick(dialog->okButton(), Qt::LeftButton);
    QApplication::processEvents();

    EXPECT_EQ(products->filterKey(0), dairy);
    const int row = products->masterList().currentRow();
    ASSERT_GT(row, 0);
    EXPECT_EQ(products->masterList().text(row, 2), QStringLiteral("Кефир поиска"));
    // The status line tells the row found in the group it is in now, not the row left in the other group.
    EXPECT_TRUE(main->panelText(1).startsWith(QStringLiteral("Строка: %1. Всего строк: %2.").arg(row).arg(products->masterList().rowCount())))
        << main->panelText(1).toStdString();
}

// Search texts with the characters SQL and the search's own patterns read as their own (% _ [ ] ' * ?
// #), with "Только слово целиком" as the dialog opens: "Найти далее" selects a row the text fits as a
// word (its wildcards read as the search reads them, a "[" that opens no set and every other character
// as itself) or says the text is not found; the find window never goes without a word over a row the
// text does not fit.
TEST(SearchCommand, TextsWithSqlAndWildcardCharactersKeepTheFindWindow)
{
    RunningProgram program;
    MainWindow* main = program.main.data();
    ASSERT_NE(main, nullptr);
    db::Database& database = *currentDatabase();
    const QStringList names = {QStringLiteral("Пачка 50% [малая] поиска"), QStringLiteral("Банка #2 'Ок' поиска"),
                               QStringLiteral("Уп_ка*? поиска"), QStringLiteral("Пачка 50 малая поиска")};
    for (const QString& name : names)
        database.execute(QStringLiteral("INSERT INTO ed_izmer (ename, koef) VALUES (?, 1)"), {name});
    struct Cleanup {
        db::Database& database;
        ~Cleanup() { database.execute(QStringLiteral("DELETE FROM ed_izmer WHERE ename like '* поиска'")); }
    } cleanup{database};

    const struct {
        const char* typed;
        const char* found;   // the row's name; "" when no row fits the text; "*" any row
    } cases[] = {
        {"50%", "Пачка 50% [малая] поиска"}, {"[", ""},     {"]", ""},      {"'ок'", "Банка #2 'Ок' поиска"},
        {"'", ""},                           {"_", ""},     {"#2", ""},     {"%' OR '1'='1", ""},
        {"*?", "*"},                         {"[малая", "Пачка 50% [малая] поиска"},
        {"уп_ка[*][?]", "Уп_ка*? поиска"},   {"[м", ""},
    };
    for (const auto& c : cases) {
        const QString typed = QString::fromUtf8(c.typed);
        const QString found = QString::fromUtf8(c.found);
        SCOPED_TRACE(c.typed);
        // Each text is searched for in the list opened anew.
        main->menuItem(QStringLiteral("mnuEdIzmer"))->trigger();
        QApplication::processEvents();
        QPointer<QMdiSubWindow> sub = main->mdiArea()->activeSubWindow();
        ASSERT_TRUE(sub);
        auto* units = qobject_cast<ListWindowWidget*>(sub->widget());
        ASSERT_NE(units, nullptr);
        searchState() = SearchState();
        main->menuItem(QStringLiteral("mnuPoisk"))->trigger();
        QApplication::processEvents();
        QPointer<RecordDialogWidget> dialog = LoadedRecordDialog();
        ASSERT_TRUE(dialog);
        ASSERT_TRUE(dialog->isVisible());
        QWidget* text = dialog->FieldControl(0);
        ASSERT_NE(text, nullptr);
        text->setFocus();
        QTest::keyClick(text, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(text, Qt::Key_Delete);
        TypeKeys(text, typed);
        // As a word of its own, as the dialog opens.
        dialog->setCheckValue(4, 1);
        ScriptedMessages messages;
        messages.refuseUnexpected();
        QTest::mouseClick(dialog->okButton(), Qt::LeftButton);
        QApplication::processEvents();
        QApplication::processEvents();
        if (found.isEmpty()) {
            EXPECT_TRUE(messages.shown().join('\n').contains(QStringLiteral("Образец не найден"))) << messages.shown().join('\n').toStdString();
        } else if (found == QLatin1String("*")) {
            EXPECT_GT(units->masterList().currentRow(), 0) << messages.shown().join('\n').toStdString();
        } else {
            const int row = units->masterList().currentRow();
            ASSERT_GT(row, 0) << messages.shown().join('\n').toStdString();
            bool holds = false;
            for (int column = 1; column <= 3; ++column)
                holds = holds || units->masterList().text(row, column) == found;
            EXPECT_TRUE(holds) << units->masterList().text(row, 1).toStdString() << " / " << messages.shown().join('\n').toStdString();
        }
        // The find window is still there, shown again or waiting for "Найти далее".
        ASSERT_TRUE(dialog) << "the find window went";
        EXPECT_TRUE(dialog->isVisible() || !messages.shown().isEmpty() || !found.isEmpty()) << "gone without a word";
        dialog->close();
        sub->close();
        QApplication::processEvents();
    }
}

// A find that finds nothing says «Поиск завершен. Образец не найден»; once Enter has answered it the
// find window has the keyboard again, not the list behind it, and Escape closes it. The boxes are the real ones, so the keyboard goes where the program sends it.
TEST(SearchCommand, AfterAFindThatFoundNothingTheFindWindowHasTheKeyboard)
{
    RunningProgram program;
    MainWindow* main = program.main.data();
    ASSERT_NE(main, nullptr);
    main->show();
    // A list with a row, so that the search runs through it.
    db::Database& database = *currentDatabase();
    database.execute(QStringLiteral("INSERT INTO ed_izmer (ename, koef) VALUES ('Ведро поиска', 10)"));
    struct Cleanup {
        db::Database& database;
        ~Cleanup() { database.execute(QStringLiteral("DELETE FROM ed_izmer WHERE ename='Ведро поиска'")); }
    } cleanup{database};
    main->menuItem(QStringLiteral("mnuEdIzmer"))->trigger();
    QApplication::processEvents();
    main->menuItem(QStringLiteral("mnuPoisk"))->trigger();
    QApplication::processEvents();
    // Escape unloads the find window: it is held so that its going is seen.
    QPointer<RecordDialogWidget> dialog = LoadedRecordDialog();
    ASSERT_NE(dialog, nullptr);
    ASSERT_TRUE(dialog->isVisible());
    QWidget* text = dialog->FieldControl(0);
    text->setFocus();
    TypeKeys(text, QStringLiteral("такой единицы нет"));
    QStringList shown;
    {
        struct RealBoxes {
            RealBoxes() { Messages::setResponder({}); }
            ~RealBoxes() { ScriptedMessages::installStrict(); }
        } real;
        whenModal<QMessageBox>([&shown](QMessageBox* box) {
            shown << box->text();
            QTest::keyClick(box, Qt::Key_Return);
        });
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        for (int i = 0; i < 20; ++i)
            QApplication::processEvents();
        dropPendingModalHandlers();
    }
    EXPECT_EQ(shown, QStringList{QStringLiteral("Поиск завершен. Образец не найден")});
    ASSERT_TRUE(dialog && dialog->isVisible());
    QWidget* active = QApplication::activeWindow();
    EXPECT_EQ(active, dialog.data()) << "the keyboard is in " << (active ? active->windowTitle().toStdString() : "no window");
    QWidget* focus = QApplication::focusWidget();
    ASSERT_NE(focus, nullptr);
    QTest::keyClick(focus, Qt::Key_Escape);
    QApplication::processEvents();
    EXPECT_TRUE(!dialog || !dialog->isVisible()) << "Escape went to " << focus->metaObject()->className();
}

// After a find, found or not, the list has one current row: the highlighted one is the row the next
// Down starts from, the row Enter opens and the row Delete deletes, and the deletion's question names it.
TEST(SearchCommand, AfterAFindTheHighlightedRowIsTheRowTheKeysActOn)
{
    RunningProgram program;
    MainWindow* main = program.main.data();
    ASSERT_NE(main, nullptr);
    main->show();
    db::Database& database = *currentDatabase();
    // Names that stand together whichever column the list is sorted by (an earlier test may have left its
    // order), so that the rows the keys move through are these and none of the shipped base units.
    for (const char* name : {"Ящик строки 1", "Ящик строки 2", "Ящик строки 3", "Ящик строки 4", "Ящик строки 5"})
        database.execute(QStringLiteral("INSERT INTO ed_izmer (ename, koef) VALUES (?, 1)"), {QString::fromUtf8(name)});
    struct Cleanup {
        db::Database& database;
        ~Cleanup() { database.execute(QStringLiteral("DELETE FROM ed_izmer WHERE ename like 'Ящик строки %'")); }
    } cleanup{database};
    const struct {
        const char* typed;
        bool found;
    } cases[] = {{"ящик строки 3", true}, {"такой единицы нет", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        main->menuItem(QStringLiteral("mnuEdIzmer"))->trigger();
        QApplication::processEvents();
        QPointer<QMdiSubWindow> sub = main->mdiArea()->activeSubWindow();
        ASSERT_TRUE(sub);
        auto* units = qobject_cast<ListWindowWidget*>(sub->widget());
        ASSERT_NE(units, nullptr);
        ListViewControl& list = units->masterList();
        const auto rowOf = [&list](const QString& name) {
            for (int r = 1; r <= list.rowCount(); ++r)
                for (int column = 1; column <= list.columnCount(); ++column)
                    if (list.text(r, column) == name)
                        return r;
            return 0;
        };
        const int first = rowOf(QStringLiteral("Ящик строки 1"));
        ASSERT_GT(first, 0);
        // The user stands on a row of his own before the find.
        list.setFocus();
        list.setCurrentRow(first);
        list.setRowSelected(first, true);
        QTest::keyClick(&list, Qt::Key_Down);
        const int start = list.currentRow();
        ASSERT_EQ(list.selectedRows(), QList<int>{start});

        searchState() = SearchState();
        main->menuItem(QStringLiteral("mnuPoisk"))->trigger();
        QApplication::processEvents();
        QPointer<RecordDialogWidget> dialog = LoadedRecordDialog();
        ASSERT_TRUE(dialog && dialog->isVisible());
        QWidget* text = dialog->FieldControl(0);
        text->setFocus();
        TypeKeys(text, QString::fromUtf8(c.typed));
        {
            ScriptedMessages messages;
            messages.refuseUnexpected().answerBeyondScript(QStringLiteral("Поиск завершен"), MsgAnswer::Ok);
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
            for (int i = 0; i < 10; ++i)
                QApplication::processEvents();
        }
        // The find window goes as the user sends it away.
        if (dialog && dialog->isVisible()) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
            for (int i = 0; i < 10; ++i)
                QApplication::processEvents();
        }
        ASSERT_TRUE(!dialog || !dialog->isVisible());
        main->mdiArea()->setActiveSubWindow(sub);
        list.setFocus();
        QApplication::processEvents();
        const int at = c.found ? rowOf(QStringLiteral("Ящик строки 3")) : start;
        EXPECT_EQ(list.currentRow(), at);
        EXPECT_EQ(list.selectedRows(), QList<int>{at});

        // Down goes on from there: highlight and current row move together.
        QTest::keyClick(&list, Qt::Key_Down);
        QApplication::processEvents();
        const int next = list.currentRow();
        EXPECT_EQ(next, at + 1);
        EXPECT_EQ(list.selectedRows(), QList<int>{next});
        const QString name = list.text(next, 2).isEmpty() ? list.text(next, 1) : list.text(next, 2);
        // Enter opens that row's record.
        {
            QStringList shownTexts;
            const auto readRecord = [&shownTexts](QWidget* record) {
                for (const QLineEdit* field : record->findChildren<QLineEdit*>())
                    shownTexts << field->text();
            };
            whenModal<QDialog>([&readRecord](QDialog* record) {
                readRecord(record);
                record->reject();
            });
            QTest::keyClick(&list, Qt::Key_Return);
            for (int i = 0; i < 10; ++i)
                QApplication::processEvents();
            dropPendingModalHandlers();
            if (QPointer<RecordDialogWidget> record = LoadedRecordDialog(); shownTexts.isEmpty() && record && record->isVisible()) {
                readRecord(record);
                record->close();
                QApplication::processEvents();
            }
            EXPECT_TRUE(shownTexts.contains(name)) << shownTexts.join(QStringLiteral(" | ")).toStdString() << " is not "
                                                   << name.toStdString();
            main->mdiArea()->setActiveSubWindow(sub);
            list.setFocus();
            QApplication::processEvents();
            EXPECT_EQ(list.currentRow(), next);
        }
        // Delete asks about that row by its name (and «Нет» keeps it).
        {
            ScriptedMessages messages;
            messages.expect(QStringLiteral("Удалить выделенную строку"), MsgAnswer::No);
            QTest::keyClick(&list, Qt::Key_Delete);
            QApplication::processEvents();
            ASSERT_EQ(messages.shown().size(), 1);
            EXPECT_TRUE(messages.shown().first().contains(QStringLiteral("«") + name + QStringLiteral("»")))
                << messages.shown().first().toStdString() << " does not name " << name.toStdString();
        }
        EXPECT_EQ(rowOf(name), next);
        sub->close();
        QApplication::processEvents();
    }
}
