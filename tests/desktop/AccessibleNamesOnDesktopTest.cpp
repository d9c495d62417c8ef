// What a screen reader hears of the program's forms: their accessibility tree read as a client reads it,
// every field by a name of its own and every button by a name at all.
#include "platform/controls/ListViewControl.h"
#include "platform/controls/MenuBarRows.h"

#include "KeysOnDesktop.h"
#include "data/common/DbAccess.h"

#include "cards/ProductEditor.h"
#include "cards/TechCardEditor.h"
#include "data/common/AppState.h"
#include "platform/db/Database.h"
#include "printing/menureq/MenuReqPrintParametersDialog.h"
#include "records/RecordDialogWidget.h"
#include "shell/MainWindow.h"
#include "store/flows/DayMenuCreationDialog.h"
#include "shell/dialogs/ProgramOptionsDialog.h"
#include "support/ScriptedMessages.h"
#include "support/WhenModal.h"

#include <QAccessible>
#include <QMdiArea>
#include <QMenu>
#include <QMenuBar>
#include <QToolBar>
#include <QToolButton>
#include <QHash>
#include <QTableWidget>
#include <gtest/gtest.h>

namespace {

using namespace desktopkeys;

bool isEditable(const QAccessibleInterface* a)
{
    const QAccessible::Role role = a->role();
    return (role == QAccessible::EditableText || role == QAccessible::SpinBox || role == QAccessible::ComboBox)
           && !a->state().readOnly;
}

bool isButton(const QAccessibleInterface* a)
{
    const QAccessible::Role role = a->role();
    return role == QAccessible::PushButton || role == QAccessible::Button || role == QAccessible::ButtonMenu
           || role == QAccessible::ButtonDropDown || role == QAccessible::CheckBox || role == QAccessible::RadioButton;
}

// The faults a screen reader's user meets in `window`: two editable fields that sound alike, a field or a
// button with no name. Lists, tables and menus are their own (their rows are read by their cells).
QStringList namingFaults(QWidget* window)
{
    QStringList faults;
    QHash<QString, int> fields;
    // Buttons of one kind by their names: several like buttons (the arrows beside several fields) each by
    // a name of its own.
    QHash<QString, int> buttons;
    QList<QAccessibleInterface*> todo{QAccessible::queryAccessibleInterface(window)};
    while (!todo.isEmpty()) {
        QAccessibleInterface* a = todo.takeFirst();
        if (!a || !a->isValid() || a->state().invisible)
            continue;
        const QString name = a->text(QAccessible::Name).trimmed();
        const QString what = QStringLiteral("%1 «%2»").arg(a->object() ? QString::fromLatin1(a->object()->metaObject()->className()) : QStringLiteral("?"),
                                                            a->object() ? a->object()->objectName() : QString());
        if (isEditable(a)) {
            if (name.isEmpty())
                faults << QStringLiteral("an unnamed field: %1").arg(what);
            else
                ++fields[name];
            // A combo box's own list and line are the box.
            continue;
        }
        if (isButton(a) && name.isEmpty())
            faults << QStringLiteral("an unnamed button: %1").arg(what);
        else if (isButton(a))
            ++buttons[QStringLiteral("%1 «%2»").arg(int(a->role())).arg(name)];
        const QAccessible::Role role = a->role();
        if (role == QAccessible::Table || role == QAccessible::Tree || role == QAccessible::List || role == QAccessible::MenuBar
            || role == QAccessible::PopupMenu)
            continue;
        for (int i = 0; i < a->childCount(); ++i)
            todo << a->child(i);
    }
    for (auto it = fields.cbegin(); it != fields.cend(); ++it)
        if (it.value() > 1)
            faults << QStringLiteral("%1 fields named «%2»").arg(it.value()).arg(it.key());
    for (auto it = buttons.cbegin(); it != buttons.cend(); ++it)
        if (it.value() > 1)
            faults << QStringLiteral("%1 like buttons (role, name) %2").arg(it.value()).arg(it.key());
    return faults;
}

class AccessibleNamesOnDesktop : public ProgramOnDesktop {
protected:
    long long firstId(const char* sql) { return DbLookupValue(QString::fromLatin1(sql), QStringLiteral("id")).toLongLong(); }
};

}  // namespace

// The product card, the tech card, the menu-requirement's line, «Параметры», «Создание меню на день», the
// print options of the menu-requirement's forms, the main window and a journal: no two fields of one window
// by one name (each plan's day list by its plan), no button without a name, no two like buttons by one
// name (each arrow by the size it changes).
TEST_F(AccessibleNamesOnDesktop, EveryFieldHasANameOfItsOwnAndEveryButtonAName)
{
    ScriptedMessages msgs;
    msgs.answerBeyondScript(QString(), MsgAnswer::No);
    const auto check = [](QWidget* window, const char* what) {
        window->show();
        onScreen(window);
        const QStringList faults = namingFaults(window);
        EXPECT_TRUE(faults.isEmpty()) << what << ":\n" << faults.join(QLatin1Char('\n')).toStdString();
    };
    {
        appState().productDialogProductId = firstId("SELECT min(id) AS id FROM products");
        appState().copyRecord = false;
        ProductEditor product;
        ASSERT_TRUE(product.loaded());
        check(&product, "the product card");
        product.close();
    }
    {
        appState().cardDialogCardId = firstId("SELECT min(id) AS id FROM card_recipes");
        appState().copyRecord = false;
        TechCardEditor card;
        ASSERT_TRUE(card.loaded());
        check(&card, "the tech card");
        card.close();
    }
    {
        ProgramOptionsDialog options;
        check(&options, "«Параметры»");
        options.reject();
    }
    {
        DayMenuCreationDialog days;
        check(&days, "«Создание меню на день»");
        days.reject();
    }
    {
        menureqprint::MenuReqPrintParametersDialog printOptions;
        check(&printOptions, "the print options of the menu-requirement's forms");
        printOptions.reject();
    }
    check(m_program->main, "the main window");
    ShippedDatabase shipped;
    MenuReqWindow* req = openSampleMenuRequirement(shipped);
    ASSERT_NE(req, nullptr);
    check(req, "the menu-requirement");
    req->chooseEaterChoice(1);
    settle(200);
    QTableWidget* grid = req->grid();
    bool opened = false;
    for (int r = 3; r < grid->rowCount() - 2 && !opened; ++r)
        for (int c = 1; c < grid->columnCount() - 1 && !opened; ++c) {
            if (grid->isRowHidden(r) || grid->isColumnHidden(c) || !grid->item(r, c) || grid->item(r, c)->text().trimmed().isEmpty())
                continue;
            req->selectCell(r, c);
            whenModal<RecordDialogWidget>([&](RecordDialogWidget* line) {
                check(line, "the menu-requirement's line");
                opened = true;
                static_cast<QDialog*>(line)->reject();
            });
            req->openLineDialog();
            settle(100);
            dropPendingModalHandlers();
        }
    EXPECT_TRUE(opened) << "no line of the sample opened";
    req->parentWidget()->close();
    settle(200);
    if (ListWindowWidget* journal = open<ListWindowWidget>("mnuM"))
        check(journal, "the menu-requirements' journal");
}

// «Сервис - Параметры...» pressed through the accessibility interface, as a screen reader or an automation
// tool presses it: the press is answered at once, before the dialog it opens, and no menu stays open.
TEST_F(AccessibleNamesOnDesktop, AMenuItemPressedByTheAccessibilityInterfaceAnswersBeforeItsDialog)
{
    ScriptedMessages msgs;
    msgs.answerBeyondScript(QString(), MsgAnswer::No);
    QAction* options = m_program->main->menuItem(QStringLiteral("mnuToolsOptions"));
    ASSERT_NE(options, nullptr);
    QMenu* menu = nullptr;
    for (QObject* holder : options->associatedObjects())
        if (auto* m = qobject_cast<QMenu*>(holder))
            menu = m;
    ASSERT_NE(menu, nullptr);
    menu->popup(m_program->main->mapToGlobal(QPoint(40, 40)));
    settle(200);
    QAccessibleInterface* menuItem = QAccessible::queryAccessibleInterface(options);
    ASSERT_NE(menuItem, nullptr);
    EXPECT_EQ(menuItem->text(QAccessible::Name), QStringLiteral("Параметры..."));
    QAccessibleActionInterface* press = menuItem->actionInterface();
    ASSERT_NE(press, nullptr);
    bool dialogShown = false;
    whenModal<ProgramOptionsDialog>([&](ProgramOptionsDialog* dialog) {
        dialogShown = true;
        dialog->reject();
    });
    press->doAction(QAccessibleActionInterface::pressAction());
    EXPECT_FALSE(dialogShown) << "the press was answered only after its dialog";
    settle(600);
    EXPECT_TRUE(dialogShown) << "the press opened no dialog";
    EXPECT_EQ(QApplication::activePopupWidget(), nullptr) << "a menu stays open";
    dropPendingModalHandlers();
}

// A toolbar button pressed through the accessibility interface, as a screen reader or an automation tool
// presses it, is answered at once, before the modal dialog its command opens; while that dialog is up, the
// main window it blocks offers no press on its toolbar nor on its menu bar, and a press asked there does
// nothing.
TEST_F(AccessibleNamesOnDesktop, AToolbarButtonAnswersBeforeItsDialogAndABlockedWindowTakesNoPress)
{
    ScriptedMessages msgs;
    msgs.answerBeyondScript(QString(), MsgAnswer::No);
    QToolButton* organisation = m_program->main->toolButton(QStringLiteral("keyUch"));
    QToolButton* eaters = m_program->main->toolButton(QStringLiteral("keyTip"));
    ASSERT_NE(organisation, nullptr);
    ASSERT_NE(eaters, nullptr);
    QAccessibleInterface* button = QAccessible::queryAccessibleInterface(organisation);
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->text(QAccessible::Name), QStringLiteral("Организация"));
    ASSERT_NE(button->actionInterface(), nullptr);
    ASSERT_TRUE(button->actionInterface()->actionNames().contains(QAccessibleActionInterface::pressAction()));
    const int windowsBefore = int(m_program->main->findChild<QMdiArea*>()->subWindowList().size());
    bool dialogShown = false;
    QStringList blockedOffers;
    int modalWhilePressed = 0;
    whenModal<QDialog>([&](QDialog* dialog) {
        dialogShown = true;
        // The main window under the dialog: its toolbar's buttons and its menus offer nothing to press.
        for (QToolBar* bar : {m_program->main->tbToolBar(), m_program->main->operationsBar()})
            for (QToolButton* b : bar->findChildren<QToolButton*>()) {
                QAccessibleInterface* a = QAccessible::queryAccessibleInterface(b);
                if (a && a->actionInterface() && b->isVisible() && b->isEnabled()) {
                    const QStringList names = a->actionInterface()->actionNames();
                    if (names.contains(QAccessibleActionInterface::pressAction()) || names.contains(QAccessibleActionInterface::showMenuAction()))
                        blockedOffers << a->text(QAccessible::Name);
                }
            }
        auto* rows = qobject_cast<MenuBarRows*>(m_program->main->menuBar());
        for (QAction* menu : rows ? rows->menus() : QList<QAction*>())
            if (QAccessibleInterface* a = QAccessible::queryAccessibleInterface(menu); a && a->actionInterface() && menu->isVisible()
                                                                                        && !a->actionInterface()->actionNames().isEmpty())
                blockedOffers << a->text(QAccessible::Name);
        // A press asked there all the same opens nothing.
        QAccessible::queryAccessibleInterface(eaters)->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
        settle(300);
        modalWhilePressed = QApplication::activeModalWidget() == dialog ? 1 : 2;
        dialog->reject();
    });
    button->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    EXPECT_FALSE(dialogShown) << "the press was answered only after its dialog";
    for (int i = 0; i < 40 && !dialogShown; ++i)
        settle(100);
    EXPECT_TRUE(dialogShown) << "the press opened no dialog";
    EXPECT_TRUE(blockedOffers.isEmpty()) << "offered under the modal dialog: " << blockedOffers.join(QStringLiteral(", ")).toStdString();
    EXPECT_EQ(modalWhilePressed, 1) << "a press on the blocked window went through";
    settle(300);
    EXPECT_EQ(int(m_program->main->findChild<QMdiArea*>()->subWindowList().size()), windowsBefore) << "a press on the blocked window opened a window";
    // Once the dialog is gone the toolbar takes presses again.
    EXPECT_TRUE(QAccessible::queryAccessibleInterface(eaters)->actionInterface()->actionNames().contains(QAccessibleActionInterface::pressAction()));
    dropPendingModalHandlers();
}
