// The keyboard on a real desktop, as the manual's keys chapter promises it: a journal opens on its list
// with a row current, so Enter opens it at once; Ctrl+Enter saves a card wherever the focus stands in it;
// Esc on a card asks about saving only when something changed; the product card's Tab order passes
// through its composition; every menu item has a letter of its own, and the active window closes with
// Ctrl+F4, Ctrl+W or the letters of "Файл", "Закрыть окно"; Ctrl+Q is "Выход".
#include "app/OnAShippedDatabase.h"
#include "app/RunningProgram.h"
#include "support/ScriptedMessages.h"
#include "support/WhenModal.h"

#include "cards/CompositionPanel.h"
#include "cards/ProductEditor.h"
#include "data/common/AppState.h"
#include "data/common/WindowCodes.h"
#include "dialogs/FieldPanel.h"
#include "lists/ListWindowWidget.h"
#include "logic/cards/CardDescriptors.h"
#include "logic/cards/ProductStore.h"
#include "logic/lists/ListFilters.h"
#include "platform/controls/ListViewControl.h"
#include "platform/db/Database.h"
#include "platform/db/Recordset.h"
#include "records/RecordDialogWidget.h"
#include "store/StoreDocumentWindow.h"

#include <QAction>
#include <QDialog>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QPushButton>
#include <QSet>
#include <QTest>
#include <QThread>
#include <QWindow>
#include <gtest/gtest.h>

#include "KeysOnDesktop.h"

namespace {

using namespace desktopkeys;

class KeyboardOnDesktop : public ProgramOnDesktop {
protected:
    int childCount() { return static_cast<int>(m_program->main->findChild<QMdiArea*>()->subWindowList().size()); }
    ListWindowWidget* openList(const char* item) { return open<ListWindowWidget>(item); }
};

}  // namespace

// A journal opens with the focus on its list and its first row current: Enter opens that document at
// once, and Ctrl+Enter from the document's lines is its OK.
TEST_F(KeyboardOnDesktop, AJournalOpensOnItsListAndEnterOpensTheCurrentRow)
{
    const QDate day = ShippedDatabase::kSampleDay;
    SaveJournalPeriod(KindReceipts, JournalPeriod{day.addDays(-3), day.addDays(3)}, QDate::currentDate());
    ListWindowWidget* journal = openList("mnuReceip");
    ASSERT_NE(journal, nullptr);
    ASSERT_GE(journal->masterList().rowCount(), 1);
    EXPECT_EQ(QApplication::focusWidget(), &journal->masterList()) << focusName().toStdString();
    EXPECT_EQ(journal->masterList().currentRow(), 1);

    bool opened = false;
    bool okAsked = false;
    ScriptedMessages msgs;
    // Ctrl+Enter is the receipt's OK, which first asks whether to approve it; "Отмена" goes back to it.
    msgs.expect(QStringLiteral("Выполнить приход?"), MsgAnswer::Cancel);
    whenModal<StoreDocumentWindow>([&](StoreDocumentWindow* document) {
        opened = true;
        onScreen(document);
        // The focus on a button of the window: Ctrl+Enter is OK all the same.
        if (auto* cancel = document->findChild<QPushButton*>(QStringLiteral("Cancel")))
            cancel->setFocus();
        settle(100);
        press(Qt::Key_Return, Qt::ControlModifier);
        settle(300);
        okAsked = msgs.allUsed();
        document->close();
    });
    press(Qt::Key_Return);
    settle(300);
    EXPECT_TRUE(opened) << "Enter in the journal opened nothing; the focus was on " << focusName().toStdString();
    EXPECT_TRUE(okAsked) << msgs.shown().join(QLatin1Char('|')).toStdString();
}

// Every reference book opens as a journal does: the focus on its list and its first row current, so
// "Изменить" and its menu item act and Enter opens that row's card at once, without a Tab first.
TEST_F(KeyboardOnDesktop, EveryReferenceBookOpensOnItsListAndEnterOpensTheCurrentRow)
{
    struct Case {
        const char* item;    // the main menu's item that opens the list
        const char* card;    // the class of the window Enter opens
    };
    const Case cases[] = {
        {"mnuProducts1", "ProductEditor"},
        {"mnuCards2", "TechCardEditor"},
        {"mnuEdIzmer", "RecordDialogWidget"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.item);
        ListWindowWidget* list = openList(c.item);
        ASSERT_NE(list, nullptr);
        ASSERT_GE(list->masterList().rowCount(), 1);
        EXPECT_EQ(QApplication::focusWidget(), &list->masterList()) << focusName().toStdString();
        EXPECT_GE(list->masterList().currentRow(), 1);
        ASSERT_NE(list->button(QStringLiteral("keyEdit")), nullptr);
        EXPECT_TRUE(list->button(QStringLiteral("keyEdit"))->isEnabled());
        EXPECT_TRUE(m_program->main->menuItem(QStringLiteral("mnuDS2"))->isEnabled());

        QString opened;
        whenModal<QDialog>([&opened](QDialog* card) {
            opened = QString::fromLatin1(card->metaObject()->className());
            card->reject();
        });
        press(Qt::Key_Return);
        settle(300);
        EXPECT_EQ(opened, QString::fromLatin1(c.card)) << "Enter in the list; the focus was on " << focusName().toStdString();
        dropPendingModalHandlers();
        if (QMdiSubWindow* sub = m_program->main->findChild<QMdiArea*>()->activeSubWindow())
            sub->close();
        settle(200);
    }
}

// Ctrl+Enter saves the product card from a composition box, and the card's Tab order goes from its
// first field through every field, then every composition box shown and its page buttons, to OK.
// Esc on the card with a change asks whether to save ("Были внесены изменения. Сохранить и закрыть?");
// "Нет" closes it unsaved; without a change Esc closes it at once.
TEST_F(KeyboardOnDesktop, TheProductCardTabsThroughItsCompositionAndSavesWithCtrlEnterOrAsksAtEsc)
{
    db::Database& database = *appState().currentDatabase;
    ListWindowWidget* products = openList("mnuProducts1");
    ASSERT_NE(products, nullptr);
    ASSERT_GE(products->masterList().rowCount(), 1);
    products->masterList().setFocus();
    products->masterList().setCurrentRow(1);
    const CompositionEntries entries = BuildCompositionEntries(true);

    struct Seen {
        long long product = 0;
        QStringList tabbed;     // each stop of Tab: "field 3", "box 0", "OK" or the widget
        QStringList expected;
        QString typed;
        bool closed = false;
    } seen;
    // 1. Tab from the first field through the card: its fields in their order, then the composition's
    //    boxes of the page shown in theirs and the buttons that turn its pages, then OK. Then a
    //    composition value typed and Ctrl+Enter.
    whenModal<ProductEditor>([&](ProductEditor* card) {
        onScreen(card);
        seen.product = appState().currentRecordId;
        FieldPanel* panel = card->fieldPanel();
        CompositionPanel* composition = card->compositionPanel();
        QPushButton* ok = card->findChild<QPushButton*>(QStringLiteral("Ok"));
        ASSERT_NE(ok, nullptr);
        for (int f = 0; f < panel->fieldCount(); ++f) {
            QWidget* control = panel->control(f);
            if (control && control->isVisible() && control->isEnabled() && (control->focusPolicy() & Qt::TabFocus))
                seen.expected << QStringLiteral("field %1").arg(f);
        }
        for (int b = 0; b < composition->count(); ++b)
            if (composition->box(b)->isVisible())
                seen.expected << QStringLiteral("box %1").arg(b);
        // The buttons that turn the composition's pages stand under its boxes.
        for (const char* page : {"Cmd0", "Cmd1"})
            if (auto* button = composition->findChild<QPushButton*>(QString::fromLatin1(page)); button && button->isVisible())
                seen.expected << QStringLiteral("QPushButton ") + QString::fromLatin1(page);
        seen.expected << QStringLiteral("OK");
        const auto stop = [&] {
            QWidget* w = QApplication::focusWidget();
            if (w == ok)
                return QStringLiteral("OK");
            if (const int field = panel->fieldOf(w); field >= 0)
                return QStringLiteral("field %1").arg(field);
            for (int b = 0; b < composition->count(); ++b)
                if (w == composition->box(b))
                    return QStringLiteral("box %1").arg(b);
            return focusName();
        };
        panel->control(seen.expected.front().mid(6).toInt())->setFocus();
        settle(50);
        seen.tabbed << stop();
        for (int i = 0; i < seen.expected.size() + 5 && seen.tabbed.back() != QStringLiteral("OK"); ++i) {
            press(Qt::Key_Tab);
            seen.tabbed << stop();
        }
        composition->focusBox(0);
        settle(50);
        auto* box = qobject_cast<QLineEdit*>(composition->box(0));
        ASSERT_NE(box, nullptr);
        box->selectAll();
        seen.typed = QStringLiteral("7,25");
        QTest::keyClicks(box, seen.typed);
        press(Qt::Key_Return, Qt::ControlModifier);
        settle(300);
        seen.closed = !card->isVisible();
        if (card->isVisible())
            card->close();
    });
    {
        ScriptedMessages msgs;
        msgs.refuseUnexpected();
        press(Qt::Key_Return);
        settle(300);
        EXPECT_TRUE(seen.closed) << msgs.shown().join(QLatin1Char('|')).toStdString();
    }
    EXPECT_EQ(seen.tabbed, seen.expected) << seen.tabbed.join(QStringLiteral(" → ")).toStdString();
    ASSERT_GT(seen.product, 0);
    EXPECT_EQ(LoadProductComposition(seen.product, entries).value(0), QStringLiteral("7,25"));

    // 2. Esc without a change: closed, nothing asked (the strict suite fails on any box).
    const QString nameBefore =
        database.openRecordset(QStringLiteral("select pname from products where id=%1").arg(seen.product))->value(0).toString();
    bool closedAtOnce = false;
    whenModal<ProductEditor>([&](ProductEditor* card) {
        onScreen(card);
        press(Qt::Key_Escape);
        settle(200);
        closedAtOnce = !card->isVisible();
        if (card->isVisible())
            card->close();
    });
    press(Qt::Key_Return);
    settle(300);
    EXPECT_TRUE(closedAtOnce);

    // 3. Esc after a change: the question, "Да" its default; "Нет" closes the card and keeps the name.
    bool closedUnsaved = false;
    ScriptedMessages msgs;
    msgs.expect(QStringLiteral("Были внесены изменения. Сохранить и закрыть?"), MsgAnswer::No);
    whenModal<ProductEditor>([&](ProductEditor* card) {
        onScreen(card);
        auto* name = qobject_cast<QLineEdit*>(card->fieldPanel()->control(product_field::Name));
        ASSERT_NE(name, nullptr);
        name->setFocus();
        QTest::keyClicks(name, QStringLiteral(" (2)"));
        press(Qt::Key_Escape);
        settle(200);
        closedUnsaved = !card->isVisible();
        if (card->isVisible())
            card->close();
    });
    press(Qt::Key_Return);
    settle(300);
    EXPECT_TRUE(closedUnsaved);
    EXPECT_EQ(database.openRecordset(QStringLiteral("select pname from products where id=%1").arg(seen.product))->value(0).toString(),
              nameBefore);
}

// Esc on a record card: without a change it closes at once; after a change the card asks
// "Сохранить изменения?", and "Нет" closes it without saving.
TEST_F(KeyboardOnDesktop, EscOnARecordCardAsksAboutSavingOnlyAfterAChange)
{
    db::Database& database = *appState().currentDatabase;
    ListWindowWidget* stores = openList("mnuStorage1");
    ASSERT_NE(stores, nullptr);
    ASSERT_GE(stores->masterList().rowCount(), 1);
    const QString before = database.openRecordset(QStringLiteral("select name from STORAGES order by IDSS"))->value(0).toString();
    for (const bool change : {false, true}) {
        SCOPED_TRACE(change ? "changed" : "unchanged");
        stores->masterList().setFocus();
        stores->masterList().setCurrentRow(1);
        ScriptedMessages msgs;
        if (change)
            msgs.expect(QStringLiteral("Сохранить изменения?"), MsgAnswer::No);
        bool closed = false;
        whenModal<RecordDialogWidget>([&](RecordDialogWidget* card) {
            onScreen(card);
            if (change) {
                auto* field = qobject_cast<QLineEdit*>(QApplication::focusWidget());
                ASSERT_NE(field, nullptr) << focusName().toStdString();
                QTest::keyClicks(field, QStringLiteral(" 2"));
            }
            press(Qt::Key_Escape);
            settle(200);
            closed = !card->isVisible();
            if (card->isVisible())
                card->close();
        });
        press(Qt::Key_Return);
        settle(300);
        EXPECT_TRUE(closed);
    }
    EXPECT_EQ(database.openRecordset(QStringLiteral("select name from STORAGES order by IDSS"))->value(0).toString(), before);
}

// Every shown item of every menu of the bar has an Alt letter no other item of its menu has; the active
// window closes with Ctrl+F4, with Ctrl+W and with Alt+Ф then З, and Ctrl+Q ends the program.
TEST_F(KeyboardOnDesktop, EveryMenuItemHasItsOwnLetterAndWindowsCloseByKeys)
{
    QStringList faults;
    std::function<void(QMenu*, const QString&)> walk = [&](QMenu* menu, const QString& path) {
        QSet<QChar> letters;
        for (QAction* a : menu->actions()) {
            if (a->isSeparator() || !a->isVisible())
                continue;
            const QString text = a->text();
            const qsizetype amp = text.indexOf(QLatin1Char('&'));
            const QString where = path + QStringLiteral(" - ") + QString(text).remove(QLatin1Char('&'));
            if (amp < 0 || amp + 1 >= text.size()) {
                // The window list numbers its windows itself.
                faults << where + QStringLiteral(": no letter");
            } else if (letters.contains(text.at(amp + 1).toLower())) {
                faults << where + QStringLiteral(": letter ") + text.at(amp + 1) + QStringLiteral(" taken by another item");
            } else {
                letters.insert(text.at(amp + 1).toLower());
            }
            if (a->menu())
                walk(a->menu(), where);
        }
    };
    for (QAction* top : m_program->main->topMenus())
        if (top->isVisible() && top->menu())
            walk(top->menu(), QString(top->text()).remove(QLatin1Char('&')));
    EXPECT_TRUE(faults.isEmpty()) << faults.join(QLatin1Char('\n')).toStdString();

    struct Way {
        const char* name;
        std::function<void()> keys;
    } const ways[] = {
        {"Ctrl+F4", [] { press(Qt::Key_F4, Qt::ControlModifier); }},
        {"Ctrl+W", [] { press(Qt::Key_W, Qt::ControlModifier); }},
        {"Alt+Ф, З", [] {
             press(0x424, Qt::AltModifier, QStringLiteral("ф"));
             settle(200);
             QWidget* popup = QApplication::activePopupWidget();
             ASSERT_NE(popup, nullptr) << "Alt+Ф opened no menu";
             QTest::sendKeyEvent(QTest::Click, popup, Qt::Key(0x417), QStringLiteral("з"), Qt::NoModifier);
         }},
    };
    for (const Way& way : ways) {
        SCOPED_TRACE(way.name);
        ListWindowWidget* list = openList("mnuStorage1");
        ASSERT_NE(list, nullptr);
        const int before = childCount();
        way.keys();
        settle(300);
        EXPECT_EQ(childCount(), before - 1);
    }
    press(Qt::Key_Q, Qt::ControlModifier);
    settle(300);
    EXPECT_TRUE(!m_program->main || !m_program->main->isVisible());
}
