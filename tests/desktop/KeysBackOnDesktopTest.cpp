// A week's work by the keyboard alone on a real desktop, with the program's own message boxes shown and
// answered by their letters: after every question the keyboard is back in the window it was asked from;
// a tech card gets a new ingredient line and is saved and closed; a day menu made from the plan-menu
// opens on its lines with its reminder; «Заменить» in the menu-requirement is reached by keys; Ctrl+P
// prints a receipt.
#include "app/OnAShippedDatabase.h"
#include "app/RunningProgram.h"
#include "support/KeptSetting.h"
#include "support/ScriptedMessages.h"
#include "support/ShippedDatabase.h"
#include "support/WhenModal.h"

#include "cards/TechCardEditor.h"
#include "data/common/AppState.h"
#include "lists/ListWindowWidget.h"
#include "dialogs/FieldPanel.h"
#include "data/common/WindowCodes.h"
#include "logic/lists/ListFilters.h"
#include "logic/stock/StoreDocumentHooks.h"
#include "menus/MenuReqWindow.h"
#include "platform/controls/ComboBoxControl.h"
#include "platform/controls/ListViewControl.h"
#include "platform/core/Messages.h"
#include "platform/db/Database.h"
#include "platform/db/Recordset.h"
#include "records/RecordDialogWidget.h"
#include "records/ShowRecordDialog.h"
#include "shell/MainWindow.h"
#include "store/StoreDocumentWindow.h"
#include "store/flows/DayMenuCreationDialog.h"

#include <QAbstractButton>
#include <QDateEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QDialog>
#include <QElapsedTimer>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMainWindow>
#include <QMessageBox>
#include <QStatusBar>
#include <QCheckBox>
#include <QKeySequence>
#include <QLineEdit>
#include <QToolBar>
#include <QToolButton>
#include <functional>
#include <QPointer>
#include <QTest>
#include <gtest/gtest.h>

#include "KeysOnDesktop.h"

namespace {

using namespace desktopkeys;

// Waits, bounded, until `window` is the active window; true when it became so.
bool becomesActive(QWidget* window)
{
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < 3000 && QApplication::activeWindow() != window)
        QApplication::processEvents(QEventLoop::AllEvents, 20);
    settle(100);
    return QApplication::activeWindow() == window;
}

QString activeName()
{
    QWidget* w = QApplication::activeWindow();
    return w ? QString::fromLatin1(w->metaObject()->className()) + QStringLiteral(" «") + w->windowTitle() + QStringLiteral("»")
             : QStringLiteral("(no window)");
}

// The program's message boxes shown as they are to a user, each answered by a key: «Да» by Alt+Д where
// the box has it, else Enter. Every box's text is kept.
class RealMessages {
public:
    RealMessages()
    {
        Messages::setResponder({});
        answerNext();
    }
    ~RealMessages()
    {
        dropPendingModalHandlers();
        ScriptedMessages::installStrict();
    }
    const QStringList& shown() const { return m_shown; }

private:
    void answerNext()
    {
        whenModal<QMessageBox>([this](QMessageBox* box) {
            m_shown << box->text();
            onScreen(box);
            if (box->button(QMessageBox::Yes))
                press(0x414, Qt::AltModifier, QStringLiteral("д"));
            else
                press(Qt::Key_Return);
            // The next box is shown once this one's answer has returned to the program.
            answerNext();
        });
    }
    QStringList m_shown;
};

class KeysBackOnDesktop : public ProgramOnDesktop {};

}  // namespace

// A tech card opened from its list by Enter gets a new ingredient line by keys: the key named beside
// the list brings the focus to it, Insert opens the line's dialog, Ctrl+Enter stores it and both
// recalculation questions are answered «Да»; after each question the card has the keyboard again
// (Ctrl+Enter then saves and closes it), and once it has closed the list it came from has it.
TEST_F(KeysBackOnDesktop, ATechCardGetsANewLineAndClosesWithTheKeyboardBackAfterEachQuestion)
{
    db::Database& database = *appState().currentDatabase;
    ListWindowWidget* cards = open<ListWindowWidget>("mnuCards2");
    ASSERT_NE(cards, nullptr);
    ASSERT_GE(cards->masterList().rowCount(), 1);
    cards->masterList().setFocus();
    cards->masterList().setCurrentRow(1);
    const auto rowsOf = [&database](long long card) {
        return database.openRecordset(QStringLiteral("select count(*) from recipes where id_card_recipes=%1").arg(card))->value(0).toInt();
    };

    struct Seen {
        long long card = 0;
        int rowsBefore = -1;
        bool listByKey = false;
        bool rowDialog = false;
        QString afterRow;      // the active window once the line's questions were answered
        QString focusAfterRow;
        bool closed = false;
    } seen;
    QWidget* cardWindow = nullptr;
    RealMessages boxes;
    whenModal<TechCardEditor>([&](TechCardEditor* card) {
        cardWindow = card;
        onScreen(card);
        seen.card = appState().cardDialogCardId;
        seen.rowsBefore = rowsOf(seen.card);
        // The key the window names beside the ingredient list.
        auto* caption = card->findChild<QLabel*>(QStringLiteral("ingredientsCaption"));
        ASSERT_NE(caption, nullptr) << "no caption names the ingredient list's key";
        ASSERT_EQ(caption->buddy(), card->ingredientList());
        press(0x418, Qt::AltModifier, QStringLiteral("и"));
        settle(100);
        seen.listByKey = QApplication::focusWidget() == card->ingredientList();
        if (!seen.listByKey)
            card->ingredientList()->setFocus();
        whenModal<RecordDialogWidget>([&](RecordDialogWidget* line) {
            seen.rowDialog = true;
            onScreen(line);
            // The product is chosen and its weights typed; Ctrl+Enter is the dialog's OK.
            ASSERT_GE(line->comboCount(3), 1);
            line->setComboIndex(3, std::min(1, line->comboCount(3) - 1));
            line->setFieldText(4, QStringLiteral("12"));
            line->setFieldText(5, QStringLiteral("10"));
            press(Qt::Key_Return, Qt::ControlModifier);
            settle(200);
            if (line->isVisible())
                line->cancel();
        });
        press(Qt::Key_Insert);
        settle(300);
        seen.afterRow = activeName();
        becomesActive(card);
        seen.afterRow = activeName();
        seen.focusAfterRow = focusName();
        if (QApplication::activeWindow() != card)
            card->activateWindow();
        settle(100);
        press(Qt::Key_Return, Qt::ControlModifier);
        settle(300);
        seen.closed = !card->isVisible();
        if (card->isVisible()) {
            dropPendingModalHandlers();
            Messages::setResponder([](const MessageRequest&) { return MessageReply{MsgAnswer::No, QString()}; });
            card->done(QDialog::Rejected);
        }
    });
    press(Qt::Key_Return);
    settle(300);
    ASSERT_NE(cardWindow, nullptr) << "Enter in the list opened no tech card";
    EXPECT_TRUE(seen.listByKey) << "Alt+И left the focus on " << focusName().toStdString();
    EXPECT_TRUE(seen.rowDialog) << "Insert opened no line dialog";
    EXPECT_EQ(rowsOf(seen.card), seen.rowsBefore + 1);
    const QString recalculation = boxes.shown().join(QLatin1Char('|'));
    EXPECT_TRUE(recalculation.contains(QStringLiteral("Пересчитать пищевую ценность"))) << recalculation.toStdString();
    EXPECT_TRUE(seen.afterRow.startsWith(QStringLiteral("TechCardEditor"))) << "after the line's questions: " << seen.afterRow.toStdString();
    EXPECT_TRUE(seen.focusAfterRow.contains(QStringLiteral("ListViewControl"))) << seen.focusAfterRow.toStdString();
    EXPECT_TRUE(seen.closed) << "Ctrl+Enter did not close the card; boxes: " << recalculation.toStdString();
    EXPECT_TRUE(becomesActive(m_program->main)) << "after the card closed: " << activeName().toStdString();
    EXPECT_EQ(QApplication::focusWidget(), &cards->masterList()) << focusName().toStdString();
}

// A tech card's toolbar words each show a letter, no letter twice in the window; Alt with «Новая»'s
// letter adds a line to the list with the focus, and Insert adds an ingredient line from any box of the
// card (an output line from the outputs list).
TEST_F(KeysBackOnDesktop, ATechCardsToolbarHasLettersAndInsertAddsAnIngredientFromAnyBox)
{
    ListWindowWidget* cards = open<ListWindowWidget>("mnuCards2");
    ASSERT_NE(cards, nullptr);
    ASSERT_GE(cards->masterList().rowCount(), 1);
    cards->masterList().setFocus();
    cards->masterList().setCurrentRow(1);
    struct Seen {
        QStringList unlettered;
        QStringList twice;
        QMap<QString, int> opened;  // what each way opened: the line dialog's kind, 0 for none
    } seen;
    bool shown = false;
    // The kind of line the next modal line dialog is for, once `keys` were pressed.
    const auto lineOpenedBy = [](const std::function<void()>& keys) {
        int kind = 0;
        whenModal<RecordDialogWidget>([&kind](RecordDialogWidget* line) {
            kind = appState().windowCode;
            line->cancel();
        });
        keys();
        QElapsedTimer clock;
        clock.start();
        while (clock.elapsed() < 1500 && kind == 0)
            QApplication::processEvents(QEventLoop::AllEvents, 20);
        settle(100);
        dropPendingModalHandlers();
        return kind;
    };
    whenModal<TechCardEditor>([&](TechCardEditor* card) {
        shown = true;
        onScreen(card);
        QMap<QString, QString> letters;
        const auto take = [&](const QString& text) {
            const QString letter = QKeySequence::mnemonic(text).toString();
            if (letter.isEmpty())
                return;
            if (letters.contains(letter))
                seen.twice << letters.value(letter) + QStringLiteral(" / ") + text;
            letters.insert(letter, text);
        };
        auto* toolbar = card->findChild<QToolBar*>(QStringLiteral("Toolbar1"));
        for (QToolButton* button : toolbar->findChildren<QToolButton*>()) {
            if (!button->isVisible() || !button->defaultAction() || button->toolButtonStyle() == Qt::ToolButtonIconOnly)
                continue;
            if (QKeySequence::mnemonic(button->text()).isEmpty())
                seen.unlettered << button->text();
            take(button->text());
        }
        for (QAbstractButton* button : card->findChildren<QAbstractButton*>())
            if (button->isVisible() && !qobject_cast<QToolButton*>(button))
                take(button->text());
        for (QLabel* label : card->findChildren<QLabel*>())
            if (label->isVisible() && label->buddy())
                take(label->text());
        Messages::setResponder([](const MessageRequest&) { return MessageReply{MsgAnswer::No, QString()}; });
        auto* panel = card->findChild<FieldPanel*>(QStringLiteral("Frame1"));
        QWidget* firstBox = nullptr;
        for (int f = 0; panel && f < panel->fieldCount() && !firstBox; ++f)
            if (QWidget* box = panel->control(f); box && box->isVisible() && box->isEnabled() && qobject_cast<QLineEdit*>(box))
                firstBox = box;
        if (firstBox) {
            firstBox->setFocus();
            seen.opened[QStringLiteral("Insert in a box")] = lineOpenedBy([] { press(Qt::Key_Insert); });
        }
        card->outputList()->setFocus();
        seen.opened[QStringLiteral("Insert in the outputs")] = lineOpenedBy([] { press(Qt::Key_Insert); });
        card->ingredientList()->setFocus();
        seen.opened[QStringLiteral("Alt+Н in the ingredients")] = lineOpenedBy([] { press(0x41D, Qt::AltModifier, QStringLiteral("н")); });
        card->done(QDialog::Rejected);
    });
    press(Qt::Key_Return);
    settle(300);
    ScriptedMessages::installStrict();
    ASSERT_TRUE(shown) << "Enter in the list opened no tech card";
    EXPECT_TRUE(seen.unlettered.isEmpty()) << "toolbar words with no letter: " << seen.unlettered.join(QStringLiteral(", ")).toStdString();
    EXPECT_TRUE(seen.twice.isEmpty()) << "letters met twice: " << seen.twice.join(QStringLiteral("; ")).toStdString();
    EXPECT_EQ(seen.opened.value(QStringLiteral("Insert in a box")), KindRecipes);
    EXPECT_EQ(seen.opened.value(QStringLiteral("Insert in the outputs")), KindOutputs);
    EXPECT_EQ(seen.opened.value(QStringLiteral("Alt+Н in the ingredients")), KindRecipes);
}

// In the menu-requirement by eater types every cell is chosen by the arrows as a click chooses it: the
// information panel shows the cell the arrows reached (not the one they left), so «Заменить» becomes
// available on a product's cell and Alt+З opens the replacement.
TEST_F(KeysBackOnDesktop, TheMenuRequirementsReplaceWorksByKeys)
{
    ShippedDatabase shipped;
    ScriptedMessages msgs;
    msgs.refuseUnexpected();
    MenuReqWindow* req = openSampleMenuRequirement(shipped);
    ASSERT_NE(req, nullptr);
    // "По типам довольствующихся" chosen in its box by the keyboard.
    req->eaterChoice()->setFocus();
    while (req->eaterChoice()->currentIndex() < 1) {
        const int before = req->eaterChoice()->currentIndex();
        press(Qt::Key_Down);
        ASSERT_NE(req->eaterChoice()->currentIndex(), before) << "Down did not change the eater choice";
    }
    settle(300);
    ASSERT_EQ(req->eaterChoice()->currentIndex(), 1);
    req->grid()->setFocus();
    settle(100);
    const auto panelText = [req] {
        const MenuReqPanelTexts& p = req->panel();
        return QStringList{p.product, p.dish, p.eaterType, p.need}.join(QLatin1Char('|'));
    };
    bool reached = false;
    QStringList wrong;
    for (int step = 0; step < 80 && !reached; ++step) {
        QTableWidget* grid = req->grid();
        const bool lastColumn = grid->currentColumn() >= grid->columnCount() - 1;
        press(lastColumn ? Qt::Key_Down : Qt::Key_Right);
        if (lastColumn)
            press(Qt::Key_Home);
        settle(30);
        const QString byKeys = panelText();
        const bool enabledByKeys = req->replaceButton()->isEnabled();
        // What a click on the same cell shows.
        req->selectCell(grid->currentRow(), grid->currentColumn());
        if (panelText() != byKeys || req->replaceButton()->isEnabled() != enabledByKeys)
            wrong << QStringLiteral("(%1,%2): %3 ≠ %4").arg(grid->currentRow()).arg(grid->currentColumn()).arg(byKeys, panelText());
        reached = enabledByKeys && panelText() == byKeys && !req->panel().dish.isEmpty() && req->panel().dish != QStringLiteral("-");
    }
    EXPECT_TRUE(wrong.isEmpty()) << wrong.join(QStringLiteral("; ")).toStdString();
    ASSERT_TRUE(reached) << "no cell reached by the arrows made «Заменить» available";
    QString opened;
    whenModal<QDialog>([&opened](QDialog* dialog) {
        opened = QString::fromLatin1(dialog->metaObject()->className());
        dialog->reject();
    });
    press(0x417, Qt::AltModifier, QStringLiteral("з"));
    settle(400);
    EXPECT_EQ(opened, QStringLiteral("ProductReplacementDialog")) << "Alt+З; the focus was on " << focusName().toStdString();
    dropPendingModalHandlers();
    if (QMdiSubWindow* sub = m_program->main->findChild<QMdiArea*>()->activeSubWindow()) {
        msgs.answerBeyondScript(QString(), MsgAnswer::No);
        sub->close();
    }
    settle(200);
}

// A day menu made by Insert in its journal and filled from the plan-menu («Да» to the question, a plan
// day ticked and OK) opens ready for keys: its first dish is current with the focus on the lines, so
// Enter opens that dish for its portions; the reminder of the portions is shown, as for a copied day
// menu; the status bar no longer says the filling goes on.
TEST_F(KeysBackOnDesktop, ADayMenuFromThePlanMenuOpensOnItsLinesWithItsReminder)
{
    // The reminder switched on, as on a user's first day menu, whatever an earlier walk answered it.
    KeptSetting reminder(QStringLiteral("User"), QStringLiteral("vopr"));
    SaveSetting(QStringLiteral("User"), QStringLiteral("vopr"), QStringLiteral("1"));
    ListWindowWidget* journal = open<ListWindowWidget>("mnuDayMenu");
    ASSERT_NE(journal, nullptr);
    journal->masterList().setFocus();
    ScriptedMessages msgs;
    msgs.expect(QStringLiteral("Заполнить меню из плана-меню?"), MsgAnswer::Yes);
    msgs.refuseUnexpected();
    msgs.answerBeyondScript(QStringLiteral("Меню на день создано"), MsgAnswer::Yes);
    bool ticked = false;
    whenModal<DayMenuCreationDialog>([&](DayMenuCreationDialog* dialog) {
        onScreen(dialog);
        for (int j = 0; j < dialog->rowCount() && !ticked; ++j)
            // A menu of the season the sample's eater types serve.
            if (dialog->menuCheck(j)->isEnabled() && dialog->dayCombo(j)->count() > 0 &&
                (dialog->menuCheck(j)->text() + dialog->menuCheck(j)->toolTip()).contains(QStringLiteral("осенне-зимний"))) {
                dialog->menuCheck(j)->setFocus();
                press(Qt::Key_Space);
                if (dialog->dayCombo(j)->currentIndex() < 0)
                    dialog->dayCombo(j)->setCurrentIndex(0);
                ticked = dialog->menuCheck(j)->isChecked();
            }
        dialog->okButton->setFocus();
        press(Qt::Key_Space);
        if (dialog->isVisible())
            dialog->reject();
    });
    struct Seen {
        bool opened = false;
        QString focus;
        int currentRow = 0;
        int rows = 0;
        QString status;
        QString enterOpened;
    } seen;
    whenModal<StoreDocumentWindow>([&](StoreDocumentWindow* window) {
        seen.opened = true;
        onScreen(window);
        settle(300);
        seen.focus = QApplication::focusWidget() == window->lines() ? QStringLiteral("lines") : focusName();
        seen.currentRow = window->lines()->currentRow();
        seen.rows = window->lines()->rowCount();
        if (auto* bar = m_program->main->statusBar())
            seen.status = bar->currentMessage() + QLatin1Char('|') +
                          [bar] {
                              QStringList texts;
                              for (QLabel* l : bar->findChildren<QLabel*>())
                                  texts << l->text();
                              return texts.join(QLatin1Char('|'));
                          }();
        whenModal<QDialog>([&](QDialog* line) {
            seen.enterOpened = QString::fromLatin1(line->metaObject()->className());
            line->reject();
        });
        press(Qt::Key_Return);
        settle(300);
        dropPendingModalHandlers();
        msgs.answerBeyondScript(QString(), MsgAnswer::No);
        window->close();
        settle(100);
        if (window->isVisible())
            window->done(QDialog::Rejected);
    });
    press(Qt::Key_Insert);
    settle(400);
    ASSERT_TRUE(ticked) << "no plan-menu day to tick";
    ASSERT_TRUE(seen.opened) << msgs.shown().join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(msgs.shown().join(QLatin1Char('|')).contains(QStringLiteral("Меню на день создано"))) << msgs.shown().join(QLatin1Char('|')).toStdString();
    ASSERT_GT(seen.rows, 0) << msgs.shown().join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(seen.focus, QStringLiteral("lines"));
    EXPECT_GE(seen.currentRow, 1);
    EXPECT_FALSE(seen.status.contains(QStringLiteral("Идет заполнение"))) << seen.status.toStdString();
    EXPECT_FALSE(seen.enterOpened.isEmpty()) << "Enter on the lines opened nothing";
    const QStringList requests = [&msgs] {
        QStringList icons;
        for (const MessageRequest& r : msgs.requests())
            if (r.text == QStringLiteral("Заполнить меню из плана-меню?"))
                icons << QString::number(int(r.icon));
        return icons;
    }();
    EXPECT_EQ(requests, QStringList{QString::number(int(MsgIcon::Question))}) << "the question is asked once, with the question's icon";
}

// Ctrl+P prints a receipt opened from its journal wherever the focus stands in it: on its lines and in
// a header field, as its toolbar's «Печать» does.
TEST_F(KeysBackOnDesktop, CtrlPPrintsAReceipt)
{
    const QDate day = ShippedDatabase::kSampleDay;
    SaveJournalPeriod(KindReceipts, JournalPeriod{day.addDays(-3), day.addDays(3)}, QDate::currentDate());
    ListWindowWidget* journal = open<ListWindowWidget>("mnuReceip");
    ASSERT_NE(journal, nullptr);
    ASSERT_GE(journal->masterList().rowCount(), 1);
    journal->masterList().setFocus();
    journal->masterList().setCurrentRow(1);
    StoreDocumentHooks& hooks = storeDocumentHooks();
    const auto kept = hooks.printDocument;
    QList<long long> printed;
    hooks.printDocument = [&printed](const StoreDocumentPrintData& data) { printed << data.documentId; };
    long long document = 0;
    whenModal<StoreDocumentWindow>([&](StoreDocumentWindow* window) {
        onScreen(window);
        document = window->state().documentId;
        window->lines()->setFocus();
        press(Qt::Key_P, Qt::ControlModifier);
        settle(100);
        for (int f = 0; f < window->headerPanel()->fieldCount(); ++f)
            if (QWidget* field = window->headerPanel()->control(f); field && field->isVisible() && field->isEnabled()) {
                field->setFocus();
                break;
            }
        press(Qt::Key_P, Qt::ControlModifier);
        settle(100);
        window->done(QDialog::Rejected);
    });
    press(Qt::Key_Return);
    settle(300);
    hooks.printDocument = kept;
    ASSERT_GT(document, 0);
    EXPECT_EQ(printed, (QList<long long>{document, document}));
}

// Insert adds a line to a receipt wherever the focus stands in it: on its lines and in a header field,
// as its toolbar's «Новая строка» does.
TEST_F(KeysBackOnDesktop, InsertAddsALineToAReceiptFromAnyField)
{
    const QDate day = ShippedDatabase::kSampleDay;
    SaveJournalPeriod(KindReceipts, JournalPeriod{day.addDays(-3), day.addDays(3)}, QDate::currentDate());
    ListWindowWidget* journal = open<ListWindowWidget>("mnuReceip");
    ASSERT_NE(journal, nullptr);
    ASSERT_GE(journal->masterList().rowCount(), 1);
    journal->masterList().setFocus();
    journal->masterList().setCurrentRow(1);
    QStringList lineDialogs;   // where the focus stood, for each line dialog Insert opened
    whenModal<StoreDocumentWindow>([&](StoreDocumentWindow* window) {
        onScreen(window);
        const auto insertFrom = [&](QWidget* place, const QString& name) {
            place->setFocus();
            settle(50);
            whenModal<RecordDialogWidget>([&lineDialogs, name](RecordDialogWidget* line) {
                lineDialogs << name;
                line->done(QDialog::Rejected);
            });
            press(Qt::Key_Insert);
            settle(300);
            dropPendingModalHandlers();
        };
        insertFrom(window->lines(), QStringLiteral("lines"));
        for (int f = 0; f < window->headerPanel()->fieldCount(); ++f)
            if (QWidget* field = window->headerPanel()->control(f); field && field->isVisible() && field->isEnabled()) {
                insertFrom(field, QStringLiteral("header field %1").arg(f));
                break;
            }
        window->done(QDialog::Rejected);
    });
    press(Qt::Key_Return);
    settle(300);
    ASSERT_EQ(lineDialogs.size(), 2) << lineDialogs.join(QLatin1Char('|')).toStdString();
}

// A find that finds nothing says so; once Enter has answered the message the find window has the
// keyboard again (not the list behind it, whose group a key would change) and Escape closes it.
TEST_F(KeysBackOnDesktop, AfterAFailedFindTheFindWindowHasTheKeyboardAndEscapeClosesIt)
{
    ListWindowWidget* products = open<ListWindowWidget>("mnuProducts1");
    ASSERT_NE(products, nullptr);
    const std::optional<int> group = products->filterKey(0);
    press(Qt::Key_F, Qt::ControlModifier);
    settle(400);
    // Escape unloads the find window: it is held so that its going is seen.
    QPointer<RecordDialogWidget> find = LoadedRecordDialog();
    ASSERT_NE(find, nullptr);
    ASSERT_TRUE(becomesActive(find)) << activeName().toStdString();
    QWidget* sample = QApplication::focusWidget();
    ASSERT_NE(sample, nullptr);
    ASSERT_EQ(sample->window(), find) << focusName().toStdString();
    QStringList shown;
    {
        RealMessages boxes;
        QTest::keyClicks(sample, QStringLiteral("qqq-no-such-product"));
        press(Qt::Key_Return);
        settle(800);
        shown = boxes.shown();
    }
    EXPECT_EQ(shown, QStringList{QStringLiteral("Поиск завершен. Образец не найден")});
    EXPECT_TRUE(becomesActive(find)) << "after the message the keyboard is in " << activeName().toStdString() << ", "
                                     << focusName().toStdString();
    press(Qt::Key_Escape);
    settle(300);
    EXPECT_TRUE(!find || !find->isVisible()) << "Escape left the find window open";
    EXPECT_EQ(products->filterKey(0), group);
}
