// The questions of the store document editor, answered as a user answers them, and what each answer
// leaves in the file.
#include "StoreDatabase.h"

#include "data/common/AppState.h"
#include "platform/controls/ComboBoxControl.h"
#include "platform/controls/ListViewControl.h"
#include "platform/core/Settings.h"
#include "platform/db/Database.h"
#include "dialogs/FieldPanel.h"
#include "logic/stock/ShortageReport.h"
#include "records/RecordDialogWidget.h"
#include "store/StoreDocumentWindow.h"
#include "support/ScriptedMessages.h"
#include "support/StoreDocumentPreset.h"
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
        // A button is named by its caption as it reads, without the mark of its letter.
        for (QAbstractButton* b : box->buttons())
            if (QString(b->text()).remove(QLatin1Char('&')) == caption) {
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
    whenModal<RecordDialogWidget>([opened](RecordDialogWidget* dialog) {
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
    static void open(int code, long long id) { PresetStoreDocument(code, id); }
    static void setDate(StoreDocumentWindow& window, const QDate& day)
    {
        window.headerPanel()->dateField(1)->setValue(QDateTime(day, QTime(0, 0), Qt::UTC));
    }
};

TEST_F(StoreDialogsTest, NewLineInANewReceiptSavesTheHeaderOnOkAndOpensTheLineDialog)
{
    const long long supplier = w.insert(QStringLiteral("supplier"), {{"sname", QStringLiteral("Молокозавод")}}).toLongLong();
    const QString before = w.dump();
    open(24, 0);
    StoreDocumentWindow window;
    window.show();
    setDate(window, kDay);
    ComboBoxControl* suppliers = window.headerPanel()->combo(3);
    suppliers->setCurrentIndex(suppliers->findKey(int(supplier)));
    window.headerPanel()->setText(0, QString());
    RealBoxes real;
    QStringList texts;
    QList<int> lineDialogs;

    // OK with the number missing: the refusal says so, nothing is written and no line dialog opens.
    // The question to save first is answered «Да» or «Нет».
    pressBoxes({QStringLiteral("Да"), QStringLiteral("OK")}, &texts);
    window.toolbarAction(QStringLiteral("keyAdd"))->trigger();
    EXPECT_EQ(texts, (QStringList{QStringLiteral("Для продолжения необходимо сохранить документ. Сохранить?"),
                                  QStringLiteral("Необходимо обязательно заполнить поле \"Номер\".")}));
    EXPECT_EQ(w.dump(), before);

    // "Нет" keeps the window as it was.
    texts.clear();
    window.headerPanel()->setText(0, QStringLiteral("15"));
    pressBoxes({QStringLiteral("Нет")}, &texts);
    window.toolbarAction(QStringLiteral("keyAdd"))->trigger();
    EXPECT_EQ(texts.size(), 1);
    EXPECT_EQ(w.dump(), before);

    // "Да" saves the header and opens the line dialog of a receipt line.
    texts.clear();
    pressBoxes({QStringLiteral("Да")}, &texts, [&lineDialogs] { closeLineDialog(&lineDialogs); });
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
        StoreDocumentWindow window;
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
    StoreDocumentWindow window;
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
    StoreDocumentWindow second;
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
        StoreDocumentWindow window;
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

// A receipt moved to another day asks whether its batches' use-by dates follow: "Нет" moves the receipt
// and its batches' receipt day only; "Да" also reckons each batch from the new day by its product's shelf
// life, except a batch made on a day of its own and a product without a shelf life.
TEST_F(StoreDialogsTest, AReceiptMovedToAnotherDayRecalculatesItsBatchesUseByDatesWhenTheUserAsks)
{
    const long long sugar = w.product(QStringLiteral("Сахар"));
    w.exec(QStringLiteral("update products set time_storage=5, time_period=2 where id=%1").arg(milk));
    w.exec(QStringLiteral("update products set time_storage=Null, time_period=Null where id=%1").arg(sugar));
    const QDate moved = kDay.addDays(-2);
    const struct {
        bool approved;
        MsgAnswer answer;
    } cases[] = {{false, MsgAnswer::No}, {false, MsgAnswer::Yes}, {true, MsgAnswer::Yes}};
    const long long supplier = w.insert(QStringLiteral("supplier"), {{"sname", QStringLiteral("Молокозавод")}}).toLongLong();
    int number = 9;
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.approved ? "approved" : "draft") + (c.answer == MsgAnswer::Yes ? ", yes" : ", no"));
        const long long r = w.receipt(QString::number(number++), kDay, c.approved, supplier);
        const long long madeThatDay = w.batch(r, milk, 4, 80, kDay.addDays(5));
        const long long madeBefore = w.batch(r, milk, 2, 80, kDay.addDays(1));
        const long long noProductionDate = w.batch(r, milk, 3, 80, kDay.addDays(5));
        const long long noShelfLife = w.batch(r, sugar, 1, 60, QDate(2027, 1, 1));
        w.exec(QStringLiteral("update storage set date_izg=%1 where id=%2").arg(StoreDatabase::d(kDay)).arg(madeThatDay));
        w.exec(QStringLiteral("update storage set date_izg=%1 where id=%2").arg(StoreDatabase::d(kDay.addDays(-4))).arg(madeBefore));
        const QStringList own = {QStringLiteral("storage"), QStringLiteral("receipt")};
        const QString others = w.dump(own);
        open(24, r);
        StoreDocumentWindow window;
        window.show();
        setDate(window, moved);
        ScriptedMessages msgs;
        msgs.expect(QStringLiteral("Пересчитать даты реализации продуктов?"), c.answer);
        msgs.expect(QStringLiteral("Выполнить приход?"), c.approved ? MsgAnswer::Yes : MsgAnswer::No);
        EXPECT_TRUE(window.okCommand());

        const auto row = [&](long long batch) {
            return w.value(QStringLiteral("select format(date_izg, \"dd.mm.yyyy\") & \"|\" & format(date_realization, \"dd.mm.yyyy\") & "
                                          "\"|\" & format(rddate, \"dd.mm.yyyy\") from storage where id=%1")
                               .arg(batch))
                .toString();
        };
        const bool yes = c.answer == MsgAnswer::Yes;
        EXPECT_EQ(row(madeThatDay), yes ? QStringLiteral("08.03.2026|13.03.2026|08.03.2026") : QStringLiteral("10.03.2026|15.03.2026|08.03.2026"));
        EXPECT_EQ(row(madeBefore), QStringLiteral("06.03.2026|11.03.2026|08.03.2026"));
        EXPECT_EQ(row(noProductionDate), yes ? QStringLiteral("|13.03.2026|08.03.2026") : QStringLiteral("|15.03.2026|08.03.2026"));
        EXPECT_EQ(row(noShelfLife), QStringLiteral("|01.01.2027|08.03.2026"));
        EXPECT_EQ(w.value(QStringLiteral("select format(rdate, \"dd.mm.yyyy\") & \"|\" & status from receipt where id=%1").arg(r)).toString(),
                  QStringLiteral("08.03.2026|") + (c.approved ? QStringLiteral("-1") : QStringLiteral("0")));
        // Nothing else in the file changed.
        EXPECT_EQ(w.dump(own), others);
    }
}

// A day menu's menu type chosen anew in the editor: the lines are grouped and "Формируем по:" reads by
// the chosen type's formation (its caption says "по", the value does not say it again, as on a new day
// menu), and OK stores the type with its plan day; a day menu that already has
// lines keeps its type (its lines' eater types belong to it); "Нет" to saving leaves the file as it was.
TEST_F(StoreDialogsTest, ADayMenuGivenAnotherMenuTypeIsRegroupedAndStoredWithIt)
{
    w.exec(QStringLiteral("insert into type_menu (tname, status) values (\"Ясли\", 2)"));
    const long long byMeals = w.value(QStringLiteral("select max(id) from type_menu")).toLongLong();
    w.exec(QStringLiteral("insert into type_menu (tname, status) values (\"Школа\", 1)"));
    const long long byCategories = w.value(QStringLiteral("select max(id) from type_menu")).toLongLong();
    w.exec(QStringLiteral("insert into days (dname, id_type_menu) values (\"Понедельник\", %1)").arg(byMeals));
    const long long mealsDay = w.value(QStringLiteral("select max(id) from days")).toLongLong();
    w.exec(QStringLiteral("insert into days (dname, id_type_menu) values (\"Вторник\", %1)").arg(byCategories));
    const long long categoriesDay = w.value(QStringLiteral("select max(id) from days")).toLongLong();
    const auto dayMenu = [&](const QString& number) {
        w.exec(QStringLiteral("insert into day_menu (ddate, status, nom, id_type_menu, filtr, idd_tm) values (%1, 0, \"%2\", %3, 0, \"%3*%4\")")
                   .arg(StoreDatabase::d(kDay))
                   .arg(number)
                   .arg(byMeals)
                   .arg(mealsDay));
        return w.value(QStringLiteral("select max(id) from day_menu")).toLongLong();
    };
    const auto stored = [&](long long id) {
        return w.value(QStringLiteral("select id_type_menu & \"|\" & idd_tm from day_menu where id=%1").arg(id)).toString();
    };
    const QString mealsRow = QStringLiteral("%1|%1*%2").arg(byMeals).arg(mealsDay);

    const struct {
        const char* what;
        bool withLine;
        bool save;
    } cases[] = {{"empty, saved", false, true}, {"empty, not saved", false, false}, {"with a line", true, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const long long dm = dayMenu(QString::fromLatin1(c.what).left(5));
        if (c.withLine)
            w.exec(QStringLiteral("insert into day_menu_point (id_day_menu, id_card_recipe, id_eating) values (%1, 0, 1)").arg(dm));
        const QString before = w.dump();
        const QString beforeOthers = w.dump({QStringLiteral("day_menu")});
        open(11, dm);
        StoreDocumentWindow window;
        window.show();
        EXPECT_EQ(window.headerPanel()->text(3), QStringLiteral("приемам пищи"));
        EXPECT_EQ(window.lines()->columnCaption(4), QStringLiteral("Прием пищи"));
        ComboBoxControl* types = window.menuTypeCombo();
        ASSERT_EQ(types->itemKey(types->currentIndex()), int(byMeals));
        ScriptedMessages msgs;
        if (c.withLine) {
            msgs.expect(QStringLiteral("Тип меню нельзя сменить: в меню на день уже есть блюда для типов довольствующихся меню \"Ясли"));
            types->setCurrentIndex(types->findKey(int(byCategories)));
            EXPECT_EQ(types->itemKey(types->currentIndex()), int(byMeals));
            EXPECT_EQ(window.headerPanel()->text(3), QStringLiteral("приемам пищи"));
            msgs.expect(QStringLiteral("Открыть меню-требование?"), MsgAnswer::No);
            EXPECT_TRUE(window.okCommand());
            EXPECT_EQ(w.dump(), before);
            continue;
        }
        types->setCurrentIndex(types->findKey(int(byCategories)));
        EXPECT_EQ(window.headerPanel()->text(3), QStringLiteral("категориям блюд"));
        EXPECT_EQ(window.lines()->columnCaption(4), QStringLiteral("Категория блюда"));
        EXPECT_TRUE(window.headerPanel()->text(2).startsWith(QStringLiteral("Школа"))) << window.headerPanel()->text(2).toStdString();
        EXPECT_TRUE(window.windowTitle().endsWith(QStringLiteral(" *")));
        if (c.save) {
            msgs.expect(QStringLiteral("Открыть меню-требование?"), MsgAnswer::No);
            EXPECT_TRUE(window.okCommand());
            EXPECT_EQ(stored(dm), QStringLiteral("%1|%1*%2").arg(byCategories).arg(categoriesDay));
            EXPECT_EQ(w.dump({QStringLiteral("day_menu")}), beforeOthers);
        } else {
            msgs.expect(QStringLiteral("Сохранить изменения?"), MsgAnswer::No);
            QTest::mouseClick(window.cancelButton(), Qt::LeftButton);
            EXPECT_FALSE(window.isVisible());
            EXPECT_EQ(stored(dm), mealsRow);
            EXPECT_EQ(w.dump(), before);
        }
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
    StoreDocumentWindow window;
    ASSERT_TRUE(window.loaded());
    window.show();
    QList<long long> offered;
    QStringList texts;
    ScriptedMessages messages;
    messages.expect(QStringLiteral("Сохранить изменения"), MsgAnswer::No);
    whenModal<RecordDialogWidget>([&](RecordDialogWidget* dialog) {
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

// The question before a re-issue of a year's documents stands on a 1366 × 768 screen with its buttons:
// it names the first documents and counts the rest.
TEST(ReissueQuestionBox, AYearsReissueAsksInABoxThatFitsTheScreen)
{
    RealBoxes real;
    ReissueReport report;
    for (int day = 0; day < 250; ++day)
        report.documents << QStringLiteral("Расход № %1 от %2").arg(day + 1).arg(QDate(2026, 1, 9).addDays(day).toString(QStringLiteral("dd.MM.yyyy")));
    QSize size;
    QString text;
    whenModal<QMessageBox>([&](QMessageBox* box) {
        size = box->size();
        text = box->text();
        for (QAbstractButton* b : box->buttons())
            if (QString(b->text()).remove(QLatin1Char('&')) == QStringLiteral("Нет"))
                QTest::mouseClick(b, Qt::LeftButton);
    });
    EXPECT_FALSE(Messages::askYesNo(ReissueQuestion(report, QDate(2026, 1, 9))));
    EXPECT_GT(size.height(), 0);
    EXPECT_LE(size.height(), 700) << text.toStdString();
    EXPECT_LE(size.width(), 1366);
    EXPECT_TRUE(text.contains(QStringLiteral("Расход № 10 от 18.01.2026 и еще 240"))) << text.toStdString();
}
