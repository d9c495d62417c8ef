// The questions of the store document editor, answered as a user answers them, and what each answer
// leaves in the file.
#include "StoreDatabase.h"

#include "data/common/AppState.h"
#include "platform/controls/ComboBoxControl.h"
#include "platform/controls/ListViewControl.h"
#include "platform/core/Settings.h"
#include "platform/db/Database.h"
#include "dialogs/FieldPanel.h"
#include "records/frmSD1.h"
#include "store/frmPFSch.h"
#include "support/ScriptedMessages.h"
#include "support/WhenModal.h"

#include <QAbstractButton>
#include <algorithm>
#include <QAction>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

namespace {

const QDate kDay(2026, 3, 10);   // a Tuesday
const QDate kSaturday(2026, 3, 14);

// Real message boxes while the object lives (no stand-in answers them).
struct RealBoxes {
    RealBoxes() { Messages::setResponder({}); }
    ~RealBoxes() { ScriptedMessages::installStrict(); }
};

// Presses, in the next message boxes, the buttons captioned `captions` in turn, noting each box's text;
// then runs `then` (which may wait for the next dialog).
void pressBoxes(QStringList captions, QStringList* texts, std::function<void()> then = {})
{
    if (captions.isEmpty()) {
        if (then)
            then();
        return;
    }
    whenModal<QMessageBox>([captions, texts, then](QMessageBox* box) mutable {
        *texts << box->text();
        const QString caption = captions.takeFirst();
        pressBoxes(captions, texts, then);
        for (QAbstractButton* b : box->buttons())
            if (b->text() == caption) {
                QTest::mouseClick(b, Qt::LeftButton);
                return;
            }
        ADD_FAILURE() << "no button " << caption.toStdString() << " in \"" << box->text().toStdString() << "\"";
        box->reject();
    });
}

// Closes the next record dialog unsaved, noting that it opened and for which window code.
void closeLineDialog(QList<int>* opened)
{
    whenModal<frmSD1>([opened](frmSD1* dialog) {
        *opened << appState().windowCode;
        static_cast<QDialog*>(dialog)->reject();
    });
}

class StoreDialogsTest : public ::testing::Test {
protected:
    StoreDatabase w;
    long long milk = w.product(QStringLiteral("Молоко"));

    // The day menu's hint is not shown; the setting goes back afterwards.
    void SetUp() override
    {
        savedHint = GetSetting(QStringLiteral("User"), QStringLiteral("vopr"));
        SaveSetting(QStringLiteral("User"), QStringLiteral("vopr"), QStringLiteral("0"));
    }
    void TearDown() override { SaveSetting(QStringLiteral("User"), QStringLiteral("vopr"), savedHint); }
    QString savedHint;
    void open(int code, long long id)
    {
        AppState& app = appState();
        app.windowCode = code;
        app.currentRecordId = id;
        app.copyRecord = false;
        app.normsId = 0;
        app.expenseDocCreated = false;
        app.documentFromBasis = false;
        app.documentJustMade = false;
    }
    static void setDate(frmPFSch& window, const QDate& day)
    {
        window.headerPanel()->dateField(1)->setValue(QDateTime(day, QTime(0, 0), Qt::UTC));
    }
};

TEST_F(StoreDialogsTest, NewLineInANewReceiptSavesTheHeaderOnOkAndOpensTheLineDialog)
{
    const long long supplier = w.insert(QStringLiteral("supplier"), {{"sname", QStringLiteral("Молокозавод")}}).toLongLong();
    const QString before = w.dump();
    open(24, 0);
    frmPFSch window;
    window.show();
    setDate(window, kDay);
    ComboBoxControl* suppliers = window.headerPanel()->combo(3);
    suppliers->setCurrentIndex(suppliers->findKey(int(supplier)));
    window.headerPanel()->setText(0, QString());
    RealBoxes real;
    QStringList texts;
    QList<int> lineDialogs;

    // OK with the number missing: the refusal says so, nothing is written and no line dialog opens.
    pressBoxes({QStringLiteral("OK"), QStringLiteral("OK")}, &texts);
    window.toolbarAction(QStringLiteral("keyAdd"))->trigger();
    EXPECT_EQ(texts, (QStringList{QStringLiteral("Для продолжения необходимо сохранить документ. Сохранить?"),
                                  QStringLiteral("Необходимо обязательно заполнить поле \"Номер\".")}));
    EXPECT_EQ(w.dump(), before);

    // "Отмена" keeps the window as it was.
    texts.clear();
    window.headerPanel()->setText(0, QStringLiteral("15"));
    pressBoxes({QStringLiteral("Отмена")}, &texts);
    window.toolbarAction(QStringLiteral("keyAdd"))->trigger();
    EXPECT_EQ(texts.size(), 1);
    EXPECT_EQ(w.dump(), before);

    // OK saves the header and opens the line dialog of a receipt line.
    texts.clear();
    pressBoxes({QStringLiteral("OK")}, &texts, [&lineDialogs] { closeLineDialog(&lineDialogs); });
    window.toolbarAction(QStringLiteral("keyAdd"))->trigger();
    EXPECT_EQ(texts, QStringList{QStringLiteral("Для продолжения необходимо сохранить документ. Сохранить?")});
    EXPECT_EQ(lineDialogs, QList<int>{24});
    const long long id = window.state().documentId;
    ASSERT_GT(id, 0);
    const auto stored = [&](const char* column) {
        return w.value(QStringLiteral("select %1 from receipt where id=%2").arg(QString::fromUtf8(column)).arg(id));
    };
    EXPECT_EQ(w.count(QStringLiteral("select * from receipt")), 1);
    EXPECT_EQ(stored("[№docum]").toString(), QStringLiteral("15"));
    EXPECT_EQ(stored("rdate").toDateTime().date(), kDay);
    EXPECT_EQ(stored("id_supplier").toLongLong(), supplier);
    EXPECT_EQ(stored("status").toInt(), 0);
    EXPECT_EQ(w.count(QStringLiteral("select * from storage")), 0);
    EXPECT_EQ(window.windowTitle(), QStringLiteral("Приход: 15"));

    // A second line command asks no more: the header is saved.
    texts.clear();
    closeLineDialog(&lineDialogs);
    window.toolbarAction(QStringLiteral("keyAdd"))->trigger();
    EXPECT_TRUE(texts.isEmpty());
    EXPECT_EQ(lineDialogs.size(), 2);

    // Leaving it unsaved ("Нет") removes it: the file is as it was before the window opened.
    pressBoxes({QStringLiteral("Нет")}, &texts);
    QTest::mouseClick(window.cancelButton(), Qt::LeftButton);
    EXPECT_EQ(texts, QStringList{QStringLiteral("Сохранить изменения?")});
    EXPECT_FALSE(window.isVisible());
    EXPECT_EQ(w.dump(), before);
}

// Every new document saved for its lines and then left without saving leaves nothing in the file;
// "Да" at the question keeps it.
TEST_F(StoreDialogsTest, ANewDocumentLeftWithoutSavingLeavesNothing)
{
    const long long r = w.receipt(QStringLiteral("1"), kDay.addDays(-3), true);
    const long long batch = w.batch(r, milk, 10, 80);
    struct Kind {
        int code;
        const char* lineInsert;   // %1 the document, %2 the batch or product
    };
    const Kind kinds[] = {
        {22, "insert into expense (id_expence_docum, id_storage, quantity, id_type_eating) values (%1, %2, 1, 0)"},
        {24, "insert into storage (id_receipt, id_product, quantity, cost, IDSS, status, id_ed_izmer) values (%1, %2, 3, 50, 1, 0, 1)"},
        {25, "insert into spisanie_point (id_spisanie, id_storage, quantity) values (%1, %2, 1)"},
        {28, "insert into order_point (id_orders, id_product, quantity, cost, id_ed_izmer, IDSS) values (%1, %2, 2, 40, 1, 1)"},
    };
    for (const Kind& k : kinds) {
        SCOPED_TRACE(k.code);
        const QString before = w.dump();
        open(k.code, 0);
        ScriptedMessages msgs;
        if (k.code == 25)
            msgs.expect(QStringLiteral("Выполнить автоматическое списание?"), MsgAnswer::No);
        frmPFSch window;
        window.show();
        setDate(window, kDay);
        QList<int> lineDialogs;
        msgs.expect(QStringLiteral("Для продолжения необходимо сохранить документ. Сохранить?"), MsgAnswer::Ok);
        closeLineDialog(&lineDialogs);
        window.toolbarAction(QStringLiteral("keyAdd"))->trigger();
        ASSERT_EQ(lineDialogs.size(), 1);
        ASSERT_GT(window.state().documentId, 0);
        // The line the dialog would have written.
        const long long lineSource = k.code == 24 || k.code == 28 ? milk : batch;
        w.exec(QString::fromUtf8(k.lineInsert).arg(window.state().documentId).arg(lineSource));
        window.ref();

        msgs.expect(QStringLiteral("Сохранить изменения?"), MsgAnswer::Cancel);
        QTest::mouseClick(window.cancelButton(), Qt::LeftButton);
        EXPECT_TRUE(window.isVisible());
        EXPECT_NE(w.dump(), before);
        msgs.expect(QStringLiteral("Сохранить изменения?"), MsgAnswer::No);
        QTest::keyClick(window.lines(), Qt::Key_Escape);
        EXPECT_FALSE(window.isVisible());
        EXPECT_EQ(w.dump(), before);
        EXPECT_TRUE(appState().dialogResult);   // the journal reads itself again
    }
}

TEST_F(StoreDialogsTest, AReceiptIsExecutedOnlyWithLinesAndWithASupplierOrTheUsersConsent)
{
    const long long r = w.receipt(QStringLiteral("4"), kDay, false);
    open(24, r);
    frmPFSch window;
    window.show();
    {
        ScriptedMessages msgs;
        msgs.expect(QStringLiteral("Выполнить приход?"), MsgAnswer::Yes);
        msgs.expect(QStringLiteral("В приходе нет ни одной строки."));
        EXPECT_FALSE(window.okCommand());
        EXPECT_TRUE(window.isVisible());
        EXPECT_EQ(w.value(QStringLiteral("select status from receipt where id=%1").arg(r)).toInt(), 0);
    }
    w.batch(r, milk, 4, 80);
    ScriptedMessages msgs;
    msgs.expect(QStringLiteral("Выполнить приход?"), MsgAnswer::Yes);
    msgs.expect(QStringLiteral("Не выбран поставщик. Выполнить приход без поставщика?"), MsgAnswer::No);
    EXPECT_FALSE(window.okCommand());
    EXPECT_EQ(w.value(QStringLiteral("select status from receipt where id=%1").arg(r)).toInt(), 0);
    msgs.expect(QStringLiteral("Выполнить приход?"), MsgAnswer::Yes);
    msgs.expect(QStringLiteral("Не выбран поставщик. Выполнить приход без поставщика?"), MsgAnswer::Yes);
    EXPECT_TRUE(window.okCommand());
    EXPECT_EQ(w.value(QStringLiteral("select status from receipt where id=%1").arg(r)).toInt(), -1);
    // A draft needs neither.
    const long long draft = w.receipt(QStringLiteral("5"), kDay, false);
    open(24, draft);
    frmPFSch second;
    second.show();
    msgs.expect(QStringLiteral("Выполнить приход?"), MsgAnswer::No);
    EXPECT_TRUE(second.okCommand());
}

TEST_F(StoreDialogsTest, ADayMenuOnADayTheOrganisationDoesNotWorkIsSavedOnlyWhenTheUserAgrees)
{
    w.exec(QStringLiteral("insert into type_menu (tname, status) values (\"Основное\", 2)"));
    const long long menuType = w.value(QStringLiteral("select max(id) from type_menu")).toLongLong();
    w.exec(QStringLiteral("insert into day_menu (ddate, status, nom, id_type_menu, filtr, idd_tm) values (%1, 0, \"3\", %2, 0, \"%2*1\")")
               .arg(StoreDatabase::d(kDay))
               .arg(menuType));
    const long long dm = w.value(QStringLiteral("select max(id) from day_menu")).toLongLong();
    const QString date = QStringLiteral("select ddate from day_menu where id=%1").arg(dm);
    struct Case {
        int week;             // the settings' working week: 0 five days, 1 six, 2 seven
        QDate day;
        const char* question;   // "" when none is asked
    };
    const Case cases[] = {
        {0, kSaturday, "14.03.2026 (суббота) - выходной день: организация работает по 5-дневной рабочей неделе."},
        {0, kSaturday.addDays(1), "15.03.2026 (воскресенье) - выходной день: организация работает по 5-дневной рабочей неделе."},
        {1, kSaturday.addDays(1), "15.03.2026 (воскресенье) - выходной день: организация работает по 6-дневной рабочей неделе."},
        {1, kSaturday, ""},
        {2, kSaturday.addDays(1), ""},
        {0, kDay.addDays(1), ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.day.toString().toStdString());
        w.exec(QStringLiteral("update inf set [5week]=%1").arg(c.week));
        w.exec(QStringLiteral("update day_menu set ddate=%1 where id=%2").arg(StoreDatabase::d(kDay)).arg(dm));
        open(11, dm);
        frmPFSch window;
        window.show();
        setDate(window, c.day);
        ScriptedMessages msgs;
        const QString question = QString::fromUtf8(c.question);
        if (!question.isEmpty()) {
            msgs.expect(question + QStringLiteral(" Сохранить меню на день на эту дату?"), MsgAnswer::No);
            EXPECT_FALSE(window.okCommand());
            EXPECT_EQ(w.value(date).toDateTime().date(), kDay);
            msgs.expect(question, MsgAnswer::Yes);
        }
        msgs.expect(QStringLiteral("Открыть меню-требование?"), MsgAnswer::No);
        EXPECT_TRUE(window.okCommand());
        EXPECT_EQ(w.value(date).toDateTime().date(), c.day);
    }
}

}  // namespace

// A write-off's line chooses among the batches that hold something on the write-off's day: not a batch
// used up by then, nor one received after it; a batch used up later, or one the day's expense only
// partly took, is offered with what it held that day.
TEST_F(StoreDialogsTest, AWriteOffLineOffersTheBatchesThatHoldSomethingOnItsDay)
{
    const long long receipt = w.receipt(QStringLiteral("1"), kDay.addDays(-5), true);
    const long long held = w.batch(receipt, milk, 10, 50);
    const long long usedUp = w.batch(receipt, milk, 4, 50);
    const long long usedLater = w.batch(receipt, milk, 6, 50);
    const long long lateReceipt = w.receipt(QStringLiteral("2"), kDay.addDays(3), true);
    const long long received = w.batch(lateReceipt, milk, 8, 50);
    const long long expense = w.expenseDocument(QStringLiteral("1"), kDay.addDays(-1), true);
    w.expenseLine(expense, usedUp, 4);
    w.expenseLine(expense, held, 2.5);
    w.expenseLine(w.expenseDocument(QStringLiteral("2"), kDay.addDays(1), true), usedLater, 6);
    const long long writeOff = w.writeOff(QStringLiteral("1"), kDay, false);

    open(25, writeOff);
    frmPFSch window;
    ASSERT_TRUE(window.loaded());
    window.show();
    QList<long long> offered;
    QStringList texts;
    ScriptedMessages messages;
    messages.expect(QStringLiteral("Сохранить изменения"), MsgAnswer::No);
    whenModal<frmSD1>([&](frmSD1* dialog) {
        for (int i = 0; i < dialog->comboCount(0); ++i) {
            dialog->setComboIndex(0, i);
            offered << dialog->comboKey(0);
            texts << dialog->comboItemText(0, i);
        }
        static_cast<QDialog*>(dialog)->reject();
    });
    window.toolbarAction(QStringLiteral("keyAdd"))->trigger();
    std::sort(offered.begin(), offered.end());
    EXPECT_EQ(offered, (QList<long long>{held, usedLater})) << texts.join(QStringLiteral(" / ")).toStdString();
    EXPECT_FALSE(offered.contains(usedUp));
    EXPECT_FALSE(offered.contains(received));
    EXPECT_TRUE(texts.join(QLatin1Char('/')).contains(QStringLiteral("количество = 7,500"))) << texts.join(QStringLiteral(" / ")).toStdString();
    window.close();
}
