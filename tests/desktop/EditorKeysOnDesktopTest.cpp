// The keys of the working windows on a real desktop, driven by the keyboard alone: the plan-menu opens
// with the focus where Insert, Enter and F9 act and Alt+Д opens its "Действия"; Tab leaves the
// menu-requirement's grid, whose window closes with Esc and saves with Ctrl+Enter; Tab goes from a date
// box to the next box; Enter in the find window finds the next match, and a search that finds nothing
// says so; Esc in a tech card's ingredient or output list closes the card as Esc in its boxes does.
#include "app/OnAShippedDatabase.h"
#include "app/RunningProgram.h"
#include "cards/CompositionPanel.h"
#include "cards/TechCardEditor.h"
#include "support/ScriptedMessages.h"
#include "support/ShippedDatabase.h"
#include "support/WhenModal.h"

#include "data/common/AppState.h"
#include "data/common/DbAccess.h"
#include "data/common/WindowCodes.h"
#include "logic/lists/ListFilters.h"
#include "store/StoreDocumentWindow.h"
#include "dialogs/FieldPanel.h"
#include "lists/ListWindowWidget.h"
#include "menus/MenuReqWindow.h"
#include "menus/PlanMenuWindow.h"
#include "platform/controls/ListViewControl.h"
#include "platform/db/Database.h"
#include "records/RecordDialogWidget.h"

#include <QAction>
#include <QCheckBox>
#include <QDateEdit>
#include <QDateTimeEdit>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QStyle>
#include <QTableWidget>
#include <QTest>
#include <QThread>
#include <QWindow>
#include <gtest/gtest.h>

#include "KeysOnDesktop.h"

namespace {

using namespace desktopkeys;

void type(const QString& text)
{
    for (const QChar c : text) {
        QWidget* target = QApplication::focusWidget();
        ASSERT_NE(target, nullptr);
        QTest::sendKeyEvent(QTest::Click, target, Qt::Key(c.toUpper().unicode()), QString(c), Qt::NoModifier);
    }
    QApplication::processEvents();
}

class EditorKeysOnDesktop : public ProgramOnDesktop {};

}  // namespace

// The plan-menu opens with the focus on its grid (or its day list), not on the plan-menu's chooser:
// Enter opens the current dish, Insert adds one, F9 copies it and Esc drops the copy, and Alt+Д opens
// its "Действия" from the menu bar.
TEST_F(EditorKeysOnDesktop, ThePlanMenuOpensWithItsKeysActingAtOnce)
{
    PlanMenuWindow* plan = open<PlanMenuWindow>("mnuPlan");
    ASSERT_NE(plan, nullptr);
    QWidget* work = plan->gridViewMode() ? static_cast<QWidget*>(plan->grid()) : static_cast<QWidget*>(plan->dayList());
    EXPECT_EQ(QApplication::focusWidget(), work) << focusName().toStdString();

    for (const int key : {int(Qt::Key_Return), int(Qt::Key_Insert)}) {
        SCOPED_TRACE(key == Qt::Key_Return ? "Enter" : "Insert");
        QString opened;
        bool searched = false;
        whenModal<QDialog>([&opened, &searched](QDialog* dialog) {
            opened = QString::fromLatin1(dialog->metaObject()->className());
            // In the dish selection, Enter after a sample goes to the dishes found.
            auto* sample = dialog->findChild<QLineEdit*>(QStringLiteral("Txt"));
            auto* found = dialog->findChild<ListViewControl*>(QStringLiteral("LV"));
            if (sample && found) {
                onScreen(dialog);
                sample->setFocus();
                type(QStringLiteral("а"));
                settle(200);
                if (found->rowCount() > 0) {
                    press(Qt::Key_Return);
                    EXPECT_EQ(QApplication::focusWidget(), found) << focusName().toStdString();
                    EXPECT_GE(found->currentRow(), 1);
                    searched = true;
                }
            }
            dialog->reject();
        });
        press(key);
        settle(400);
        EXPECT_FALSE(opened.isEmpty()) << "nothing opened; the focus was on " << focusName().toStdString();
        if (opened == QLatin1String("DishSelectionDialog"))
            EXPECT_TRUE(searched) << "no dish found for the sample";
        dropPendingModalHandlers();
        onScreen(plan);
    }
    if (plan->gridViewMode()) {
        press(Qt::Key_F9);
        settle(200);
        EXPECT_TRUE(plan->copyPending()) << "F9 copied nothing; the focus was on " << focusName().toStdString();
        press(Qt::Key_Escape);
        settle(200);
        EXPECT_FALSE(plan->copyPending());
    }

    press(0x414, Qt::AltModifier, QStringLiteral("д"));
    settle(300);
    auto* actions = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    ASSERT_NE(actions, nullptr) << "Alt+Д opened no menu";
    EXPECT_EQ(actions->title().remove(QLatin1Char('&')), QStringLiteral("Действия"));
    EXPECT_FALSE(actions->actions().isEmpty());
    actions->close();
    settle(100);
}

// In the menu-requirement window Tab and Shift+Tab leave the grid for the window's other controls and
// come back; Esc closes the window and Ctrl+Enter is "Сохранить и закрыть" (its question, then closed).
TEST_F(EditorKeysOnDesktop, TheMenuRequirementLeavesItsGridByTabAndClosesByEscOrCtrlEnter)
{
    ShippedDatabase shipped;
    const auto windows = [&] {
        int n = 0;
        for (QMdiSubWindow* sub : m_program->main->findChild<QMdiArea*>()->subWindowList())
            n += qobject_cast<MenuReqWindow*>(sub->widget()) ? 1 : 0;
        return n;
    };

    MenuReqWindow* req = openSampleMenuRequirement(shipped);
    ASSERT_NE(req, nullptr);
    req->grid()->setFocus();
    settle(100);
    ASSERT_EQ(QApplication::focusWidget(), req->grid());
    press(Qt::Key_Tab);
    settle(100);
    QWidget* after = QApplication::focusWidget();
    EXPECT_NE(after, req->grid()) << "Tab stayed in the grid";
    EXPECT_TRUE(after && req->isAncestorOf(after)) << focusName().toStdString();
    press(Qt::Key_Backtab, Qt::ShiftModifier);
    settle(100);
    EXPECT_EQ(QApplication::focusWidget(), req->grid()) << focusName().toStdString();

    {
        ScriptedMessages msgs;
        msgs.refuseUnexpected();
        press(Qt::Key_Escape);
        settle(400);
        EXPECT_EQ(windows(), 0) << "Esc left the window open; " << msgs.shown().join(QLatin1Char('|')).toStdString();
    }

    // The sample day is issued: "Нет" to the expense saves a draft, which first asks whether the day's
    // issue is taken back. "Нет" there leaves the window open and the file as it was, and Esc then
    // closes it without a question; "Да" saves the draft and closes the window.
    const long long requirement = shipped.sampleMenuRequirement();
    const auto status = [requirement] {
        return DbLookupValue(QStringLiteral("select status from menutr where idm=?"), QStringLiteral("status"), {requirement}).toInt();
    };
    ASSERT_EQ(status(), -1);
    const QString takenBack = QStringLiteral("Меню на день станет черновиком");
    for (const MsgAnswer takeBack : {MsgAnswer::No, MsgAnswer::Yes}) {
        SCOPED_TRACE(takeBack == MsgAnswer::Yes ? "the issue taken back" : "the issue kept");
        req = openSampleMenuRequirement(shipped);
        ASSERT_NE(req, nullptr);
        req->grid()->setFocus();
        settle(100);
        {
            ScriptedMessages msgs;
            msgs.refuseUnexpected();
            msgs.expect(QStringLiteral("Выполнить расход?"), MsgAnswer::No).expect(takenBack, takeBack);
            press(Qt::Key_Return, Qt::ControlModifier);
            settle(400);
            EXPECT_EQ(msgs.shown().size(), 2) << msgs.shown().join(QLatin1Char('|')).toStdString();
            EXPECT_EQ(windows(), takeBack == MsgAnswer::Yes ? 0 : 1) << msgs.shown().join(QLatin1Char('|')).toStdString();
            EXPECT_EQ(status(), takeBack == MsgAnswer::Yes ? 0 : -1);
        }
        if (takeBack == MsgAnswer::No && windows() == 1) {
            ScriptedMessages msgs;
            msgs.refuseUnexpected();
            ASSERT_TRUE(req->grid()->hasFocus() || req->isAncestorOf(QApplication::focusWidget())) << focusName().toStdString();
            press(Qt::Key_Escape);
            settle(400);
            EXPECT_EQ(windows(), 0) << "Esc left the window open; " << msgs.shown().join(QLatin1Char('|')).toStdString();
            EXPECT_TRUE(msgs.shown().isEmpty()) << msgs.shown().join(QLatin1Char('|')).toStdString();
            EXPECT_EQ(status(), -1);
        }
    }
}

// A date box holds a day only, and Tab goes from it to the next box, Shift+Tab back: in a receipt's
// header and in a journal's period. A Down pressed after Tab changes the next box, not the date.
TEST_F(EditorKeysOnDesktop, TabGoesFromADateBoxToTheNextBox)
{
    const QDate day = ShippedDatabase::kSampleDay;
    SaveJournalPeriod(KindReceipts, JournalPeriod{day.addDays(-3), day.addDays(3)}, QDate::currentDate());
    ListWindowWidget* journal = open<ListWindowWidget>("mnuReceip");
    ASSERT_NE(journal, nullptr);
    auto* from = journal->findChild<QDateEdit*>(QStringLiteral("DTPicker2"));
    ASSERT_NE(from, nullptr);
    const auto tabFrom = [](QDateTimeEdit* box) {
        EXPECT_EQ(box->sectionCount(), 3) << box->displayFormat().toStdString();
        EXPECT_FALSE(box->displayedSections() & (QDateTimeEdit::TimeSections_Mask));
        box->setFocus(Qt::TabFocusReason);
        settle(100);
        const QDate date = box->date();
        press(Qt::Key_Tab);
        settle(100);
        QWidget* next = QApplication::focusWidget();
        EXPECT_NE(next, box) << "Tab stayed in the date box";
        if (next == box)
            return;
        press(Qt::Key_Down);
        settle(100);
        EXPECT_EQ(box->date(), date) << "a Down after Tab changed the date";
        press(Qt::Key_Backtab, Qt::ShiftModifier);
        settle(100);
        EXPECT_EQ(QApplication::focusWidget(), box) << focusName().toStdString();
    };
    {
        SCOPED_TRACE("the journal's period");
        tabFrom(from);
    }
    from->setDate(day.addDays(-3));
    settle(300);
    ASSERT_GE(journal->masterList().rowCount(), 1);
    journal->masterList().setFocus();
    journal->masterList().setCurrentRow(1);
    bool seen = false;
    whenModal<StoreDocumentWindow>([&](StoreDocumentWindow* document) {
        onScreen(document);
        SCOPED_TRACE("the receipt's date");
        auto* date = document->findChild<DateField*>();
        EXPECT_NE(date, nullptr);
        if (date) {
            tabFrom(date);
            seen = true;
        }
        ScriptedMessages msgs;
        msgs.refuseUnexpected();
        static_cast<QDialog*>(document)->reject();
        settle(200);
        if (document->isVisible())
            static_cast<QDialog*>(document)->done(QDialog::Rejected);
    });
    press(Qt::Key_Return);
    settle(600);
    EXPECT_TRUE(seen);
}

// The find window ("Найти: Продукты"): Enter in "Найти:" finds the next match at once, with the options it
// opens with ("Только слово целиком", "Во всех разделах") a product whose name holds the word; a sample
// that is nowhere is answered "Образец не найден" at every Enter and leaves the list on the row it stood on.
TEST_F(EditorKeysOnDesktop, EnterInTheFindWindowFindsTheNextMatchOrSaysThereIsNone)
{
    ListWindowWidget* products = open<ListWindowWidget>("mnuProducts1");
    ASSERT_NE(products, nullptr);
    press(Qt::Key_F, Qt::ControlModifier);
    settle(400);
    auto* find = qobject_cast<RecordDialogWidget*>(QApplication::activeWindow());
    ASSERT_NE(find, nullptr);
    EXPECT_EQ(find->windowTitle(), QStringLiteral("Найти: Продукты"));
    EXPECT_EQ(find->checkValue(4), 1);   // "Только слово целиком"
    type(QStringLiteral("Молоко"));
    {
        ScriptedMessages msgs;
        press(Qt::Key_Return);
        settle(400);
        const int row = products->masterList().currentRow();
        ASSERT_GE(row, 1);
        EXPECT_TRUE(products->masterList().text(row, 1).contains(QStringLiteral("Молоко"), Qt::CaseInsensitive))
            << products->masterList().text(row, 1).toStdString();
    }
    press(Qt::Key_F, Qt::ControlModifier);
    settle(400);
    ASSERT_EQ(QApplication::activeWindow(), find);
    find->focusField(0);
    type(QStringLiteral("Ыщщ"));
    // A search that finds nothing keeps the row the list stood on, selected, in its section.
    const int foundRow = products->masterList().currentRow();
    const QString foundText = products->masterList().text(foundRow, 1);
    for (int time = 0; time < 2; ++time) {
        SCOPED_TRACE(time);
        ScriptedMessages msgs;
        msgs.expect(QStringLiteral("Образец не найден"));
        if (QApplication::activeWindow() != find) {
            press(Qt::Key_F, Qt::ControlModifier);
            settle(400);
        }
        find->focusField(0, false);
        press(Qt::Key_Return);
        settle(400);
        EXPECT_TRUE(msgs.allUsed()) << msgs.shown().join(QLatin1Char('|')).toStdString();
        EXPECT_EQ(products->masterList().currentRow(), foundRow);
        EXPECT_EQ(products->masterList().text(products->masterList().currentRow(), 1), foundText);
        EXPECT_TRUE(products->masterList().selectedRows().contains(foundRow));
    }
}

// A journal shows its short values whole: the status ("Выполнен", "Не выполнен расход") and the date with its
// time are not cut ("Выполн…"); only a text wider than a third of the list may be.
TEST_F(EditorKeysOnDesktop, AJournalShowsItsStatusesAndDatesWhole)
{
    const QDate day = ShippedDatabase::kSampleDay;
    for (const auto& [item, kind] : {std::pair{"mnuReceip", KindReceipts}, std::pair{"mnuExpense", KindExpense}}) {
        SCOPED_TRACE(item);
        SaveJournalPeriod(kind, JournalPeriod{day.addDays(-3), day.addDays(3)}, QDate::currentDate());
        ListWindowWidget* journal = open<ListWindowWidget>(item);
        ASSERT_NE(journal, nullptr);
        ListViewControl& list = journal->masterList();
        ASSERT_GE(list.rowCount(), 1);
        const QFontMetrics fm(list.font());
        const int margin = 2 * (list.style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, &list) + 1);
        QStringList cut;
        for (int c = 0; c < list.columnCount(); ++c) {
            if (list.isColumnHidden(c) || list.columnWidth(c) < 4)
                continue;
            for (int r = 0; r < list.topLevelItemCount(); ++r) {
                const QString text = list.topLevelItem(r)->text(c);
                const int needed = fm.horizontalAdvance(text) + margin;
                if (needed > list.columnWidth(c) && needed < list.viewport()->width() / 3)
                    cut << text;
            }
        }
        EXPECT_TRUE(cut.isEmpty()) << cut.join(QLatin1Char('|')).toStdString();
        m_program->main->findChild<QMdiArea*>()->activeSubWindow()->close();
        settle(200);
    }
}

// Esc in a tech card's ingredient list and in its output list, each reached by its key (Alt+И, Alt+Ы),
// does what it does in the card's boxes: an untouched card closes at once; a changed one asks the
// closing question first, and "Отмена" keeps it open with the keyboard in the list.
TEST_F(EditorKeysOnDesktop, EscInATechCardsListsClosesTheCardAsInItsBoxes)
{
    ListWindowWidget* cards = open<ListWindowWidget>("mnuCards2");
    ASSERT_NE(cards, nullptr);
    ASSERT_GE(cards->masterList().rowCount(), 1);
    const struct {
        const char* list;
        int key;
        const char* letter;
        bool changed;
    } cases[] = {
        {"ingredients", 0x418, "и", false},
        {"outputs", 0x42b, "ы", false},
        {"ingredients", 0x418, "и", true},
        {"outputs", 0x42b, "ы", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.list) + (c.changed ? ", changed" : ", untouched"));
        cards->masterList().setFocus();
        cards->masterList().setCurrentRow(1);
        onScreen(cards);
        struct Seen {
            bool shown = false;
            bool inList = false;
            QStringList firstEsc;   // the boxes the first Esc showed
            bool openAfterCancel = false;
            bool listAfterCancel = false;
            bool closed = false;
        } seen;
        whenModal<TechCardEditor>([&](TechCardEditor* card) {
            seen.shown = true;
            onScreen(card);
            if (c.changed)
                card->lossPanel()->box(0)->setText(QStringLiteral("7"));
            ListViewControl* list = QByteArray(c.list) == "ingredients" ? card->ingredientList() : card->outputList();
            press(c.key, Qt::AltModifier, QString::fromUtf8(c.letter));
            settle(100);
            seen.inList = QApplication::focusWidget() == list;
            if (!seen.inList)
                list->setFocus();
            {
                ScriptedMessages msgs;
                msgs.refuseUnexpected().answerBeyondScript(QStringLiteral("Были внесены изменения"), MsgAnswer::Cancel);
                press(Qt::Key_Escape);
                settle(300);
                seen.firstEsc = msgs.shown();
            }
            if (c.changed) {
                seen.openAfterCancel = card->isVisible();
                seen.listAfterCancel = QApplication::focusWidget() == list;
                ScriptedMessages msgs;
                msgs.refuseUnexpected().answerBeyondScript(QStringLiteral("Были внесены изменения"), MsgAnswer::No);
                if (card->isVisible()) {
                    list->setFocus();
                    press(Qt::Key_Escape);
                    settle(300);
                }
            }
            seen.closed = !card->isVisible();
            if (card->isVisible()) {
                dropPendingModalHandlers();
                ScriptedMessages msgs;
                msgs.refuseUnexpected().answerBeyondScript(QString(), MsgAnswer::No);
                card->done(QDialog::Rejected);
            }
        });
        press(Qt::Key_Return);
        settle(300);
        ASSERT_TRUE(seen.shown) << "Enter in the list opened no tech card";
        EXPECT_TRUE(seen.inList) << "the list's key left the focus on " << focusName().toStdString();
        if (c.changed) {
            ASSERT_EQ(seen.firstEsc.size(), 1) << seen.firstEsc.join(QLatin1Char('|')).toStdString();
            EXPECT_TRUE(seen.firstEsc.front().contains(QStringLiteral("Были внесены изменения"))) << seen.firstEsc.front().toStdString();
            EXPECT_TRUE(seen.openAfterCancel) << "«Отмена» closed the card";
            EXPECT_TRUE(seen.listAfterCancel) << "after «Отмена» the keyboard is not in the list";
        } else {
            EXPECT_TRUE(seen.firstEsc.isEmpty()) << seen.firstEsc.join(QLatin1Char('|')).toStdString();
        }
        EXPECT_TRUE(seen.closed) << "Esc in the " << c.list << " list left the card open";
        dropPendingModalHandlers();
    }
}
