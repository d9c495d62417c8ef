#include "StoreDatabase.h"

#include "data/common/AppState.h"
#include "platform/controls/ComboBoxControl.h"
#include "platform/controls/ListViewControl.h"
#include "platform/core/Folders.h"
#include "platform/core/Settings.h"
#include "platform/core/StopPoint.h"
#include "platform/db/Database.h"
#include "dialogs/FieldPanel.h"
#include "data/common/OfficeHelpers.h"
#include "logic/forms/documents/StoreDocumentPrint.h"
#include "logic/stock/StoreDocumentHooks.h"
#include "logic/stock/StoreDocumentLayout.h"
#include "platform/sheet/Workbook.h"
#include "store/StoreDocumentWindow.h"
#include "platform/db/PlainNumberText.h"
#include "platform/db/Recordset.h"
#include "platform/db/UnfinishedAction.h"
#include "support/KilledChild.h"
#include "support/MarkedActions.h"
#include "support/ScriptedMessages.h"
#include "support/StoreDocumentPreset.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QMap>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>
#include <iostream>

namespace {

const QDate kDay(2026, 3, 10);

class StoreWindowTest : public ::testing::Test {
protected:
    StoreDatabase w;
    long long milk = w.product(QStringLiteral("Молоко"));

    static void open(int code, long long id, bool copy = false) { PresetStoreDocument(code, id, copy); }
    // A line command of a new document's window answered «сохранить» and its rows kept: the document is
    // saved and held by its window.
    static void saveByALineCommand(StoreDocumentWindow& window, ScriptedMessages& msgs)
    {
        msgs.expect(QStringLiteral("Для продолжения необходимо сохранить документ. Сохранить?"), MsgAnswer::Ok);
        msgs.expect(QStringLiteral("Удалить все строки?"), MsgAnswer::No);
        window.toolbarAction(QStringLiteral("keyAllDay"))->trigger();
    }
    void TearDown() override
    {
        appState().copyRecord = false;
        appState().expenseDocCreated = false;
    }
};

TEST_F(StoreWindowTest, AReceiptShowsItsHeaderLinesAndTotal)
{
    const long long r = w.receipt(QStringLiteral("П-4"), kDay, false);
    w.batch(r, milk, 4, 80);
    w.batch(r, w.product(QStringLiteral("Апельсины")), 2.5, 10.1);
    open(24, r);
    StoreDocumentWindow window;
    ASSERT_TRUE(window.loaded());
    window.show();
    EXPECT_EQ(window.windowTitle(), QStringLiteral("Приход: П-4"));
    EXPECT_EQ(window.headerPanel()->text(0), QStringLiteral("П-4"));
    ASSERT_EQ(window.lines()->rowCount(), 2);
    EXPECT_EQ(window.lines()->text(1, 2), QStringLiteral("Апельсины"));
    // The line's sum stands in the «Сумма» column, wherever the kind shows it.
    const int sumColumn = storeLineCells(24).sum + 1;
    EXPECT_TRUE(window.lines()->columnCaption(sumColumn).startsWith(QStringLiteral("Сумма,")));
    EXPECT_EQ(window.lines()->text(1, sumColumn), QStringLiteral("25,25"));
    EXPECT_EQ(window.totalLabel()->text(), QStringLiteral("Итого: 345,25 руб."));
    // The id columns are hidden, the product takes an eighth of the list.
    EXPECT_EQ(window.lines()->columnWidthTwips(15), 0);
    EXPECT_FALSE(window.printButton()->isEnabled());
    EXPECT_FALSE(window.toolbarAction(QStringLiteral("keyUp"))->isVisible());

    // The paper reads the lines the window gives it by their columns: each line's sum and the total.
    StoreDocumentPrintData given;
    storeDocumentHooks().printDocument = [&given](const StoreDocumentPrintData& d) { given = d; };
    window.printDocument();
    storeDocumentHooks().printDocument = nullptr;
    ASSERT_EQ(given.lines.size(), 2);
    Workbook book;
    Worksheet& sheet = *book.activeSheet();
    ASSERT_EQ(FillStoreDocument(sheet, w.db(), given), 2);
    const int base = StoreDocumentCellsOf(24)->baseRow;
    EXPECT_EQ(sheet.text(base + 1, 2), QStringLiteral("Апельсины"));
    EXPECT_DOUBLE_EQ(sheet.value(base + 1, 34).number, 2.5);
    EXPECT_DOUBLE_EQ(sheet.value(base + 1, 42).number, 10.1);
    EXPECT_DOUBLE_EQ(sheet.value(base + 1, 46).number, 25.25);
    EXPECT_DOUBLE_EQ(sheet.value(base + 2, 46).number, 320);
    EXPECT_DOUBLE_EQ(sheet.value(base + 3, 46).number, 345.25);
}

TEST_F(StoreWindowTest, ClosingAsksAndARefusedOkKeepsTheWindow)
{
    const long long r = w.receipt(QStringLiteral("5"), kDay, false);
    open(24, r);
    StoreDocumentWindow window;
    window.show();
    window.commentBox()->setText(QStringLiteral("проверено"));
    EXPECT_TRUE(window.windowTitle().endsWith(QStringLiteral(" *")));
    window.headerPanel()->setText(0, QString());
    {
        ScriptedMessages msgs;
        msgs.expect(QStringLiteral("Сохранить изменения?"), MsgAnswer::Cancel);
        msgs.expect(QStringLiteral("Сохранить изменения?"), MsgAnswer::Yes);
        msgs.expect(QStringLiteral("Необходимо обязательно заполнить поле \"Номер\"."));
        QTest::keyClick(window.lines(), Qt::Key_Escape);
        EXPECT_TRUE(window.isVisible());
        QTest::keyClick(window.lines(), Qt::Key_Escape);
        EXPECT_TRUE(window.isVisible());
    }
    window.headerPanel()->setText(0, QStringLiteral("6"));
    ScriptedMessages msgs;
    msgs.expect(QStringLiteral("Сохранить изменения?"), MsgAnswer::No);
    QTest::keyClick(window.lines(), Qt::Key_Escape);
    EXPECT_FALSE(window.isVisible());
    EXPECT_EQ(w.value(QStringLiteral("select [№docum] from receipt where id=%1").arg(r)).toString(), QStringLiteral("5"));
    EXPECT_FALSE(w.value(QStringLiteral("select comment from receipt where id=%1").arg(r)).isValid());
}

TEST_F(StoreWindowTest, CtrlEnterExecutesAndTheLineKeysAskFirst)
{
    const long long supplier = w.insert(QStringLiteral("supplier"), {{"sname", QStringLiteral("Молокозавод")}}).toLongLong();
    const long long r = w.receipt(QStringLiteral("7"), kDay, false, supplier);
    const long long b = w.batch(r, milk, 4, 80);
    open(24, r);
    StoreDocumentWindow window;
    window.show();
    window.lines()->setCurrentRow(1);
    window.lines()->setRowSelected(1, true);
    {
        ScriptedMessages msgs;
        msgs.expect(QStringLiteral("Удалить выделенную строку?"), MsgAnswer::No);
        QTest::keyClick(window.lines(), Qt::Key_Delete);
        EXPECT_EQ(w.count(QStringLiteral("select * from storage where id=%1").arg(b)), 1);
    }
    ScriptedMessages msgs;
    msgs.expect(QStringLiteral("Выполнить приход?"), MsgAnswer::Yes);
    QTest::keyClick(window.lines(), Qt::Key_Return, Qt::ControlModifier);
    EXPECT_FALSE(window.isVisible());
    EXPECT_EQ(w.value(QStringLiteral("select status from receipt where id=%1").arg(r)).toInt(), -1);
}

TEST_F(StoreWindowTest, ANewDocumentAsksToSaveBeforeALineCommand)
{
    open(28, 0);
    StoreDocumentWindow window;
    window.show();
    EXPECT_EQ(window.windowTitle(), QStringLiteral("Заказ: Новое"));
    EXPECT_EQ(window.headerPanel()->text(0), QStringLiteral("1"));
    EXPECT_EQ(window.totalLabel()->text(), QStringLiteral("Итого: 0,00 руб."));
    ScriptedMessages msgs;
    msgs.expect(QStringLiteral("Для продолжения необходимо сохранить документ. Сохранить?"), MsgAnswer::Cancel);
    window.toolbarAction(QStringLiteral("keyAllDay"))->trigger();
    EXPECT_EQ(w.count(QStringLiteral("select * from orders")), 0);
    saveByALineCommand(window, msgs);
    EXPECT_EQ(w.count(QStringLiteral("select * from orders")), 1);
    EXPECT_EQ(window.state().documentId, w.value(QStringLiteral("select max(id) from orders")).toLongLong());
    EXPECT_EQ(window.windowTitle(), QStringLiteral("Заказ: 1"));
}

// What the data folder's markers say at the instant a step is reached.
QStringList g_markedAtStep;

// A new document saved to add a line is held by its window and stored by the window's own commit after
// the OK: until that commit a kill loses the whole document, so the OK's mark stays up to it and says so.
TEST_F(StoreWindowTest, ANewDocumentsOkIsMarkedUntilTheWindowStoresIt)
{
    open(28, 0);
    StoreDocumentWindow window;
    window.show();
    ScriptedMessages msgs;
    saveByALineCommand(window, msgs);
    ASSERT_EQ(w.count(QStringLiteral("select * from orders")), 1);
    g_markedAtStep.clear();
    SetStopPointHook([](const char* step) {
        if (QByteArray(step) == "held-document-pressed")
            g_markedAtStep = MarkedActions();
    });
    msgs.expect(QStringLiteral("Утвердить заказ?"), MsgAnswer::No);
    QTest::mouseClick(window.okButton(), Qt::LeftButton);
    SetStopPointHook(nullptr);
    EXPECT_FALSE(window.isVisible());
    EXPECT_EQ(g_markedAtStep, QStringList{QStringLiteral("сохранение нового документа «Заказ: 1»\n"
                                                         "новый документ не сохранен, остатки на складе — прежними\n") +
                                          QFileInfo(w.db().path()).canonicalFilePath()});
    EXPECT_TRUE(MarkedActions().isEmpty());
    EXPECT_EQ(w.db().transactionLevel(), 0);
    EXPECT_EQ(w.count(QStringLiteral("select * from orders")), 1);
}

// A new document held by its window, killed right before the window's commit stores it and the instant
// that commit returned: the file holds the document or not, and the next start of the file tells the
// saving as the file holds it.
TEST_F(StoreWindowTest, ANewDocumentKilledAroundTheWindowsCommitIsToldAsTheFileHoldsIt)
{
    const ChildCase split = SplitChildCase(qEnvironmentVariable("KORVEL_CHILD_CASE"));
    if (!split.name.isEmpty()) {
        qputenv("KORVEL_HOME", qgetenv("KORVEL_CHILD_HOME"));
        std::cout << "[file] " << w.path().toStdString() << std::endl;
        open(28, 0);
        StoreDocumentWindow window;
        window.show();
        ScriptedMessages msgs;
        saveByALineCommand(window, msgs);
        msgs.expect(QStringLiteral("Утвердить заказ?"), MsgAnswer::No);
        KillAtStepFromNowOn(split.step);
        QTest::mouseClick(window.okButton(), Qt::LeftButton);
        ADD_FAILURE() << "not killed";
        return;
    }
    const QString what = QStringLiteral("сохранение нового документа «Заказ: 1»");
    struct Case {
        const char* childCase;
        bool stored;
    };
    for (const Case& c : {Case{"order@action-commit-due", false}, Case{"order@action-committed", true}}) {
        SCOPED_TRACE(c.childCase);
        const KilledChild child = RunKilledAt(QStringLiteral("StoreWindowTest.ANewDocumentKilledAroundTheWindowsCommitIsToldAsTheFileHoldsIt"), "",
                                              QString::fromLatin1(c.childCase));
        ASSERT_TRUE(child.killed) << child.output.toStdString();
        ASSERT_FALSE(child.file.isEmpty()) << child.output.toStdString();
        {
            auto database = db::Database::open(child.file, true);
            auto rows = database->openRecordset(QStringLiteral("select count(*) from orders"), db::RecordsetType::Snapshot);
            EXPECT_EQ(rows->value(0).toInt(), c.stored ? 1 : 0) << child.output.toStdString();
        }
        const QStringList told = UnfinishedAction::takeInterrupted(child.file);
        ASSERT_EQ(told.size(), 1) << child.output.toStdString();
        if (c.stored)
            EXPECT_TRUE(told.front().startsWith(UnfinishedAction::doneLine(what, QString()).section(QStringLiteral("записано"), 0, 0)))
                << told.front().toStdString();
        else
            EXPECT_EQ(told.front(), UnfinishedAction::interruptedLine(what, QStringLiteral("новый документ не сохранен, остатки на складе — прежними")));
    }
}

TEST_F(StoreWindowTest, AMissingRecordAndAnExpenseMadeElsewhere)
{
    {
        open(25, 999);
        ScriptedMessages msgs;
        msgs.expect(QStringLiteral("Не найдена редактируемая запись. Обновите окно (F5), выделите другую строку."));
        StoreDocumentWindow window;
        EXPECT_FALSE(window.loaded());
    }
    open(22, 0);
    appState().expenseDocCreated = true;
    appState().periodStart = kDay;
    EXPECT_FALSE(OpenStoreDocumentEditor());
    const long long e = w.value(QStringLiteral("select max(id) from expence_docum")).toLongLong();
    EXPECT_GT(e, 0);
    EXPECT_EQ(appState().currentDocumentId, e);
    EXPECT_EQ(w.value(QStringLiteral("select ddate from expence_docum where id=%1").arg(e)).toDateTime().date(), kDay);
}

TEST_F(StoreWindowTest, ANewWriteOffOffersTheExpiredBatches)
{
    const long long r = w.receipt(QStringLiteral("1"), QDate::currentDate().addDays(-10), true);
    w.batch(r, milk, 3, 80, QDate::currentDate().addDays(-1));
    open(25, 0);
    ScriptedMessages msgs;
    msgs.expect(QStringLiteral("Выполнить автоматическое списание?"), MsgAnswer::Yes);
    StoreDocumentWindow window;
    window.show();
    EXPECT_GT(window.state().documentId, 0);
    EXPECT_EQ(window.lines()->rowCount(), 1);
    EXPECT_EQ(window.totalLabel()->text(), QStringLiteral("Итого: 240,00 руб."));
    EXPECT_FALSE(window.state().documentChanged);
    // A plain question shows the question icon, not a warning.
    ASSERT_FALSE(msgs.requests().empty());
    EXPECT_EQ(msgs.requests().front().icon, MsgIcon::Question);
    // The write-off is not kept until OK: closing asks, and «Нет» leaves none behind.
    msgs.expect(QStringLiteral("Сохранить изменения?"), MsgAnswer::No);
    window.close();
    EXPECT_FALSE(window.isVisible());
    EXPECT_EQ(w.value(QStringLiteral("select count(*) from spisanie")).toLongLong(), 0);
}

// Expiry is judged at the write-off's own date, never at the computer's: "Списать просроченные" on a
// new write-off dated in the future writes off what will have expired by then, on one dated in the past
// only what had expired by that day.
TEST_F(StoreWindowTest, TheExpiredWriteOffJudgesAtTheWriteOffsDate)
{
    const QDate today = QDate::currentDate();
    const long long r = w.receipt(QStringLiteral("1"), today.addDays(-40), true);
    const long long oldBatch = w.batch(r, milk, 2, 80, today.addDays(-20));   // expired 20 days ago
    const long long soonBatch = w.batch(r, milk, 3, 90, today.addDays(5));    // expires in 5 days
    w.batch(r, milk, 4, 70, today.addDays(30));                               // keeps beyond both dates
    const QString before = w.dump();
    struct Case {
        int days;                   // the write-off's date from today
        QStringList written;        // batch=quantity
    };
    const Case cases[] = {
        {18, {QStringLiteral("%1=2").arg(oldBatch), QStringLiteral("%1=3").arg(soonBatch)}},
        {-25, {}},   // before the old batch expired: nothing to write off
    };
    for (const Case& c : cases) {
        open(25, 0);
        ScriptedMessages msgs;
        msgs.expect(QStringLiteral("Выполнить автоматическое списание?"), MsgAnswer::No);
        StoreDocumentWindow window;
        window.show();
        EXPECT_EQ(window.lines()->rowCount(), 0);
        QAction* expired = window.findChild<QAction*>(QStringLiteral("keyExpired"));
        ASSERT_NE(expired, nullptr);
        EXPECT_TRUE(expired->isVisible());
        const QDate date = today.addDays(c.days);
        window.findChild<FieldPanel*>()->dateField(1)->setValue(QDateTime(date, QTime(0, 0), Qt::UTC));
        msgs.expect(QStringLiteral("Выполнить автоматическое списание?"), MsgAnswer::Yes);
        if (c.written.isEmpty())
            msgs.expect(QStringLiteral("Не найдено продуктов на списание."));
        expired->trigger();
        EXPECT_TRUE(msgs.allUsed());
        if (c.written.isEmpty()) {
            EXPECT_EQ(window.state().documentId, 0);
            msgs.expect(QStringLiteral("Сохранить изменения?"), MsgAnswer::No);
            window.close();
            EXPECT_EQ(w.dump(), before);
            continue;
        }
        ASSERT_GT(window.state().documentId, 0);
        EXPECT_EQ(window.lines()->rowCount(), c.written.size());
        const long long id = window.state().documentId;
        // Kept as a draft when the window closes.
        msgs.expect(QStringLiteral("Сохранить изменения?"), MsgAnswer::Yes).expect(QStringLiteral("Выполнить списание?"), MsgAnswer::No);
        window.close();
        EXPECT_TRUE(msgs.allUsed()) << msgs.shown().join(QLatin1Char('\n')).toStdString();
        QStringList got;
        auto rs = w.db().openRecordset(QStringLiteral("select id_storage, quantity from spisanie_point where id_spisanie=%1 order by "
                                                      "id_storage").arg(id));
        for (; !rs->eof(); rs->moveNext())
            got << QStringLiteral("%1=%2").arg(rs->value(0).toLongLong()).arg(rs->value(1).toDouble());
        EXPECT_EQ(got, c.written);
        EXPECT_EQ(w.value(QStringLiteral("select wdate from spisanie where id=%1").arg(id)).toDate(), date);
        EXPECT_NEAR(w.value(QStringLiteral("select [SUM] from spisanie where id=%1").arg(id)).toDouble(), 2 * 80 + 3 * 90, 1e-6);
        // Nothing but the write-off and its lines was written.
        w.exec(QStringLiteral("delete from spisanie_point where id_spisanie=%1").arg(id));
        w.exec(QStringLiteral("delete from spisanie where id=%1").arg(id));
        EXPECT_EQ(w.dump(), before);
    }
}

// The number a new document proposes goes on in the user's own pattern: after «Н-1» and «Н-3», «Н-4».
TEST_F(StoreWindowTest, ANewReceiptProposesTheNextNumberOfTheUsersPattern)
{
    w.receipt(QStringLiteral("Н-1"), QDate::currentDate(), true);
    w.receipt(QStringLiteral("Н-3"), QDate::currentDate(), true);
    open(24, 0);
    StoreDocumentWindow window;
    window.show();
    EXPECT_EQ(window.findChild<FieldPanel*>()->text(0), QStringLiteral("Н-4"));
    window.close();
}

TEST(StoreDocumentLayoutTest, ColumnsAndFramesFollowTheWindow)
{
    StoreDocumentLayoutInput in;
    in.columns = storeKind(22)->columns;
    in.width = 17650;
    in.height = 5880;
    in.headerHeight = 1320;
    StoreDocumentLayout l = ComputeStoreDocumentLayout(in);
    EXPECT_EQ(l.list.width, 17550);
    EXPECT_EQ(l.columnWidths[1], 2194);   // 17550 / 8
    EXPECT_EQ(l.columnWidths[11], 0);
    EXPECT_EQ(l.buttons.left + LayoutButtonsWidth, l.frame.width - 105);
    EXPECT_EQ(l.list.top, 1320 + 360);
    EXPECT_EQ(l.list.height, 5480 - 1320 - 1160 - 315 - 240);

    in.width = 3250;
    l = ComputeStoreDocumentLayout(in);
    EXPECT_EQ(l.columnWidths[1], 2000);
    EXPECT_EQ(l.columnWidths[3], 500);

    in.foodNorms = true;
    in.columns = storeKind(8)->columns;
    l = ComputeStoreDocumentLayout(in);
    EXPECT_EQ(l.list.top + l.list.height, l.frame.height - 800);
}

}  // namespace

namespace {

TEST_F(StoreWindowTest, ACopiedFoodNormCancelledIsRemovedWithoutAQuestion)
{
    w.exec(QStringLiteral("insert into type_menu (tname, status) values (\"Основное\", 2)"));
    w.exec(QStringLiteral("insert into type_eating (ename, shname, status, id_type_menu) values (\"Ясли\", \"Я\", -1, %1)")
               .arg(w.value(QStringLiteral("select max(id) from type_menu")).toLongLong()));
    const long long eater = w.value(QStringLiteral("select max(id) from type_eating")).toLongLong();
    w.exec(QStringLiteral("insert into norms (id_type_eating, gname, norm, id_product) values (%1, \"Молочные\", 300, %2)")
               .arg(eater)
               .arg(milk));
    const long long source = w.value(QStringLiteral("select max(id) from norms")).toLongLong();
    w.exec(QStringLiteral("insert into NORMS_POINT (id_norms, id_eating, kol) values (%1, 1, 150)").arg(source));
    open(8, source, true);
    ScriptedMessages msgs;
    msgs.expect(QStringLiteral("У копируемой нормы уже был заполнен список норм по приемам пищи. Копировать список?"),
                MsgAnswer::Yes);
    StoreDocumentWindow window;
    window.show();
    EXPECT_EQ(w.count(QStringLiteral("select * from norms")), 2);
    EXPECT_EQ(w.count(QStringLiteral("select * from NORMS_POINT")), 2);
    EXPECT_FALSE(window.totalLabel()->isVisible());
    EXPECT_FALSE(window.printButton()->isVisible());
    QTest::mouseClick(window.cancelButton(), Qt::LeftButton);
    EXPECT_FALSE(window.isVisible());
    EXPECT_EQ(w.count(QStringLiteral("select * from norms")), 1);
    EXPECT_EQ(w.count(QStringLiteral("select * from NORMS_POINT")), 1);
}

// The vitamin and mineral columns come from the dish's vitamin rows (per 100 g, for the output of the
// line's eater type); the card's own old columns of the same names are not read.
TEST_F(StoreWindowTest, ADayMenuListsItsDishesPerEaterTypeWithCostByCard)
{
    w.exec(QStringLiteral("insert into type_menu (tname, status) values (\"Основное\", 2)"));
    const long long menuType = w.value(QStringLiteral("select max(id) from type_menu")).toLongLong();
    w.exec(QStringLiteral("insert into type_eating (ename, shname, status, id_type_menu) values (\"Ясли\", \"Я\", -1, %1)")
               .arg(menuType));
    const long long eater = w.value(QStringLiteral("select max(id) from type_eating")).toLongLong();
    w.exec(QStringLiteral("insert into eating (ename) values (\"ЗАВТРАК\")"));
    const long long meal = w.value(QStringLiteral("select max(id) from eating")).toLongLong();
    w.exec(QStringLiteral("insert into card_recipes (cname, cost, fat, b1, c) values (\"Каша\", 40, 10, 99, 99)"));
    const long long card = w.value(QStringLiteral("select max(id) from card_recipes")).toLongLong();
    w.exec(QStringLiteral("delete from card_vitamin"));
    for (const auto& [shortName, kol] : {std::pair{"B1", 0.12}, std::pair{"C", 4.0}, std::pair{"Fe", 1.234}}) {
        long long vitamin = w.value(QStringLiteral("select id from vitamin where shname=\"%1\"").arg(QLatin1String(shortName))).toLongLong();
        if (vitamin == 0) {
            w.exec(QStringLiteral("insert into vitamin (vname, shname, ispCard) values (\"%1\", \"%1\", -1)").arg(QLatin1String(shortName)));
            vitamin = w.value(QStringLiteral("select max(id) from vitamin")).toLongLong();
        }
        w.exec(QStringLiteral("insert into card_vitamin (id_vitamin, id_card_recipes, kol, kol_vih, vih) values (%1, %2, %3, 0, 100)")
                   .arg(QString::number(vitamin), QString::number(card), QString::number(kol)));
    }
    w.exec(QStringLiteral("insert into output (id_card_recipe, id_type_eating, output1) values (%1, %2, 250)").arg(card).arg(eater));
    w.exec(QStringLiteral("insert into day_menu (ddate, status, nom, id_type_menu, filtr) values (%1, 0, \"3\", %2, 1)")
               .arg(StoreDatabase::d(kDay))
               .arg(menuType));
    const long long dm = w.value(QStringLiteral("select max(id) from day_menu")).toLongLong();
    w.exec(QStringLiteral("insert into day_menu_point (id_day_menu, id_card_recipe, id_eating) values (%1, %2, %3)")
               .arg(dm)
               .arg(card)
               .arg(meal));
    const long long line = w.value(QStringLiteral("select max(id) from day_menu_point")).toLongLong();
    w.exec(QStringLiteral("insert into quantity_eating (id_day_menu_point, id_type_eating, quantity) values (%1, %2, 12)")
               .arg(line)
               .arg(eater));
    // Without store accounting the second basis is the tech card's planned cost.
    w.exec(QStringLiteral("update inf set VestSkl=0"));
    open(11, dm);
    StoreDocumentWindow window;
    ScriptedMessages msgs;   // a stored draft opened again: no "Меню на день создано" hint
    window.show();
    QTest::qWait(20);
    EXPECT_EQ(window.windowTitle(), QStringLiteral("Меню на день №3 от 10.03.2026"));
    ASSERT_EQ(window.lines()->rowCount(), 1);
    EXPECT_EQ(window.lines()->text(1, 4), QStringLiteral("ЗАВТРАК"));
    EXPECT_EQ(window.lines()->text(1, 7), QStringLiteral("100,00"));
    EXPECT_EQ(window.lines()->text(1, 8), QStringLiteral("1\u00A0200,00"));
    EXPECT_EQ(window.lines()->text(1, 9), QStringLiteral("25"));
    // The caption names the basis; viewing writes nothing, the total stays as stored.
    EXPECT_EQ(window.totalLabel()->text(), QStringLiteral("Итого по плановой цене тех.карт: 1\u00A0200,00 руб."));
    EXPECT_DOUBLE_EQ(w.value(QStringLiteral("select [sum] from day_menu where id=%1").arg(dm)).toDouble(), 0);
    QMap<QString, QString> shown;
    for (int column = 0; column <= window.lines()->columnCount(); ++column)
        shown.insert(window.lines()->columnCaption(column), window.lines()->text(1, column));
    EXPECT_EQ(shown.value(QStringLiteral("В1, мг")), QStringLiteral("0,3"));
    EXPECT_EQ(shown.value(QStringLiteral("В2, мг")), QStringLiteral(" "));   // no row: an empty cell
    EXPECT_EQ(shown.value(QStringLiteral("С, мг")), QStringLiteral("10"));
    EXPECT_EQ(shown.value(QStringLiteral("Са, мг")), QStringLiteral(" "));
    EXPECT_EQ(shown.value(QStringLiteral("Fe, мг")), QStringLiteral("3,085"));
    EXPECT_TRUE(window.toolbarAction(QStringLiteral("keyUp"))->isVisible());
    EXPECT_FALSE(window.printButton()->isVisible());

    // The toolbar's "Печать" is there and prints the day menu as the editor shows it, after asking.
    storeDocumentHooks().printDocument = [](const StoreDocumentPrintData& d) { PrintStoreDocument(d); };
    QAction* print = window.toolbarAction(QStringLiteral("keyPrint"));
    ASSERT_NE(print, nullptr);
    EXPECT_TRUE(print->isVisible());
    EXPECT_FALSE(print->isEnabled());   // made before printing was wired: nothing to do
    {
        StoreDocumentWindow wired;
        wired.show();
        QAction* command = wired.toolbarAction(QStringLiteral("keyPrint"));
        EXPECT_TRUE(command->isVisible());
        ASSERT_TRUE(command->isEnabled());
        {
            ScriptedMessages refused;
            refused.expect(QStringLiteral("Печатать меню?"), MsgAnswer::No);
            command->trigger();
            EXPECT_TRUE(refused.allUsed());
        }
        const QString title = QStringLiteral("Меню на день № 3 от 10.03.2026");
        ScriptedMessages asked;
        asked.expect(QStringLiteral("Печатать меню?"), MsgAnswer::Yes);
        asked.expect(QStringLiteral("Печатная форма меню выполнена и сохранена в файле \"") + title);
        command->trigger();
        EXPECT_TRUE(asked.allUsed()) << asked.shown().join(QLatin1Char('\n')).toStdString();
        const QFileInfoList files = QDir(DocumentsFolder()).entryInfoList({title + QStringLiteral("*.xlsx")}, QDir::Files, QDir::Time);
        ASSERT_FALSE(files.isEmpty());
        const std::unique_ptr<Workbook> book = Workbook::open(files.first().absoluteFilePath());
        ASSERT_TRUE(book);
        const Worksheet& sheet = *book->activeSheet();
        EXPECT_EQ(sheet.text(1, 1), title);
        // The dish's row under the header: the eater type, the count, the meal, the dish, the output, the
        // portion's cost and the sum as money.
        int row = 0;
        for (int r = 1; r <= 20 && row == 0; ++r)
            if (sheet.text(r, 4) == QStringLiteral("Каша"))
                row = r;
        ASSERT_GT(row, 0);
        EXPECT_EQ(sheet.text(row, 1), QStringLiteral("Я"));
        EXPECT_EQ(sheet.value(row, 2).number, 12);
        EXPECT_EQ(sheet.text(row, 3), QStringLiteral("ЗАВТРАК"));
        EXPECT_EQ(sheet.value(row, 5).number, 250);
        EXPECT_EQ(sheet.value(row, 6).number, 100);
        EXPECT_EQ(sheet.value(row, 7).number, 1200);
        EXPECT_EQ(sheet.format(row, 7).numberFormat, QStringLiteral("#,##0.00"));
        bool total = false;
        for (int r = row + 1; r <= row + 5; ++r)
            total = total || sheet.text(r, 1) == QStringLiteral("Итого по плановой цене тех.карт: 1\u00A0200,00 руб.");
        EXPECT_TRUE(total);
        wired.close();
    }
    storeDocumentHooks().printDocument = nullptr;
    window.close();
}

// The day-menu hint, which asks for the portions of the dish lines, comes on a day menu just made with lines (a
// copy of one) while the setting lets it; "No" keeps it away afterwards. A new empty day menu, filled by hand,
// has no line to name: no hint.
TEST_F(StoreWindowTest, TheDayMenuHintComesOnlyOnANewDayMenuWithLinesUntilRefused)
{
    SaveSetting(QStringLiteral("User"), QStringLiteral("vopr"), QString());
    {
        open(11, 0);
        StoreDocumentWindow window;
        ScriptedMessages msgs;
        window.show();
        QTest::qWait(20);
        EXPECT_TRUE(GetSetting(QStringLiteral("User"), QStringLiteral("vopr")).isEmpty()) << "no hint asked";
        window.close();
    }
    w.exec(QStringLiteral("insert into type_menu (tname, status) values (\"Сад\", 2)"));
    const long long menuType = w.value(QStringLiteral("select max(id) from type_menu")).toLongLong();
    w.exec(QStringLiteral("insert into days (id_type_menu, dname) values (%1, \"День 1\")").arg(menuType));
    w.exec(QStringLiteral("insert into day_menu (ddate, status, nom, id_type_menu, filtr, idd_tm) values (%1, 0, \"3\", %2, 1, \"%2*%3\")")
               .arg(StoreDatabase::d(kDay))
               .arg(menuType)
               .arg(w.value(QStringLiteral("select max(id) from days")).toLongLong()));
    const long long dm = w.value(QStringLiteral("select max(id) from day_menu")).toLongLong();
    w.exec(QStringLiteral("insert into day_menu_point (id_day_menu, id_card_recipe, id_eating) values (%1, 0, 0)").arg(dm));
    for (int round = 0; round < 2; ++round) {
        open(11, dm, true);
        appState().documentTypeMenuId = menuType;
        ScriptedMessages msgs;
        msgs.expect(QStringLiteral("Копируемое меню на день уже составлено"), MsgAnswer::Yes);
        if (round == 0)
            msgs.expect(QStringLiteral("Меню на день создано."), MsgAnswer::No);
        StoreDocumentWindow window;
        window.show();
        QTest::qWait(20);
        EXPECT_TRUE(msgs.allUsed()) << round;
        msgs.expect(QStringLiteral("Сохранить изменения?"), MsgAnswer::No).refuseUnexpected();
        EXPECT_EQ(GetSetting(QStringLiteral("User"), QStringLiteral("vopr")), QStringLiteral("0")) << round;
        window.close();
    }
}

// A new document nobody has touched closes on Escape without a question and stores nothing; one
// given a comment asks, and "Нет" stores nothing either.
TEST_F(StoreWindowTest, AnUntouchedNewDocumentClosesWithoutAsking)
{
    SaveSetting(QStringLiteral("User"), QStringLiteral("vopr"), QStringLiteral("0"));
    struct Case {
        int code;
        const char* name;
    };
    const Case cases[] = {{24, "receipt"}, {22, "expense"}, {25, "write-off"}, {28, "order"}, {11, "day menu"}};
    const QString before = w.dump();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (const bool touched : {false, true}) {
            SCOPED_TRACE(touched ? "touched" : "untouched");
            open(c.code, 0);
            ScriptedMessages msgs;
            // A new write-off first offers the expired batches: refused, nothing is written.
            if (c.code == 25)
                msgs.expect(QStringLiteral("Выполнить автоматическое списание?"), MsgAnswer::No);
            StoreDocumentWindow window;
            ASSERT_TRUE(window.loaded());
            window.show();
            QTest::qWait(10);
            if (touched) {
                window.commentBox()->setText(QStringLiteral("проверено"));
                msgs.expect(QStringLiteral("Сохранить изменения?"), MsgAnswer::No);
            }
            QTest::keyClick(window.lines(), Qt::Key_Escape);
            EXPECT_FALSE(window.isVisible());
            EXPECT_TRUE(msgs.allUsed());
            EXPECT_EQ(w.dump(), before);
        }
    }
}

// A look writes nothing: every kind of store document, opened with its lines and its total shown (the
// total stored stale, as another program may leave it) and left with «Отмена» or Escape, leaves the file
// as it was, not a statement written to it, so the stamp of the kept figures stays and a full disk
// refuses nothing.
TEST_F(StoreWindowTest, ADocumentOpenedAndLeftUnchangedWritesNothing)
{
    SaveSetting(QStringLiteral("User"), QStringLiteral("vopr"), QStringLiteral("0"));
    w.exec(QStringLiteral("insert into type_menu (tname, status) values (\"Основное\", 2)"));
    const long long menuType = w.value(QStringLiteral("select max(id) from type_menu")).toLongLong();
    w.exec(QStringLiteral("insert into type_eating (ename, shname, status, id_type_menu) values (\"Ясли\", \"Я\", -1, %1)").arg(menuType));
    const long long eater = w.value(QStringLiteral("select max(id) from type_eating")).toLongLong();
    const long long approved = w.receipt(QStringLiteral("П-1"), kDay, true);
    const long long batch = w.batch(approved, milk, 20, 38.5);
    const long long draft = w.receipt(QStringLiteral("П-2"), kDay, false);
    w.batch(draft, milk, 3, 41);
    const long long expense = w.expenseDocument(QStringLiteral("Р-1"), kDay, true);
    w.expenseLine(expense, batch, 5.002, eater);
    w.expenseLine(expense, batch, 4.994, eater);
    const long long writeOff = w.writeOff(QStringLiteral("С-1"), kDay, false);
    w.writeOffLine(writeOff, batch, 1.5);
    const long long order = w.order(QStringLiteral("З-1"), kDay);
    w.orderLine(order, milk, 7, 40);
    w.exec(QStringLiteral("insert into day_menu (ddate, status, nom, id_type_menu, filtr) values (%1, 0, \"3\", %2, 1)")
               .arg(StoreDatabase::d(kDay))
               .arg(menuType));
    const long long dayMenu = w.value(QStringLiteral("select max(id) from day_menu")).toLongLong();
    w.exec(QStringLiteral("insert into norms (id_type_eating, gname, norm, id_product) values (%1, \"Молочные\", 300, %2)").arg(eater).arg(milk));
    const long long norm = w.value(QStringLiteral("select max(id) from norms")).toLongLong();
    // Totals none of the documents' lines give: the window shows its lines' sum and stores nothing.
    for (const char* table : {"receipt", "expence_docum", "spisanie", "orders"})
        w.exec(QStringLiteral("update %1 set [SUM]=1").arg(QLatin1String(table)));
    // A recipe line of a product no longer there: a look does not tidy it away.
    w.exec(QStringLiteral("insert into recipes (id_card_recipes, id_product, brutto, netto, iscard, iscomment) values (1, 999999, 1, 1, 0, 0)"));
    struct Case {
        int code;
        long long id;
        const char* name;
    };
    const Case cases[] = {{24, approved, "approved receipt"}, {24, draft, "draft receipt"}, {22, expense, "expense"},
                          {25, writeOff, "write-off"},       {28, order, "order"},         {11, dayMenu, "day menu"},
                          {8, norm, "food norm"}};
    const QString before = w.dump();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (const bool byButton : {true, false}) {
            SCOPED_TRACE(byButton ? "Отмена" : "Escape");
            const unsigned writes = db::Database::fileWritesSoFar();
            const long long changed = w.db().rowsChangedSinceOpen();
            open(c.code, c.id);
            StoreDocumentWindow window;
            ASSERT_TRUE(window.loaded());
            window.show();
            QTest::qWait(10);
            if (c.code != 8 && c.code != 11)
                EXPECT_FALSE(window.totalLabel()->text().endsWith(QStringLiteral(" 1,00 руб."))) << window.totalLabel()->text().toStdString();
            if (byButton)
                QTest::mouseClick(window.cancelButton(), Qt::LeftButton);
            else
                QTest::keyClick(window.lines(), Qt::Key_Escape);
            EXPECT_FALSE(window.isVisible());
            EXPECT_EQ(db::Database::fileWritesSoFar(), writes);
            EXPECT_EQ(w.db().rowsChangedSinceOpen(), changed);
            EXPECT_EQ(w.dump(), before);
        }
    }
}

// The day menu editor at its least width shows the menu type chooser on its costing row, not behind the
// row's "››".
TEST_F(StoreWindowTest, TheMenuTypeChooserShowsAtTheLeastWidth)
{
    SaveSetting(QStringLiteral("User"), QStringLiteral("vopr"), QStringLiteral("0"));
    w.exec(QStringLiteral("insert into type_menu (tname, status) values (\"Детский сад, 12-часовое пребывание\", 2)"));
    open(11, 0);
    StoreDocumentWindow window;
    ASSERT_TRUE(window.loaded());
    window.show();
    window.resize(window.minimumSizeHint().expandedTo(window.minimumSize()));
    QTest::qWait(20);
    auto* chooser = window.findChild<ComboBoxControl*>(QStringLiteral("menuType"));
    ASSERT_NE(chooser, nullptr);
    EXPECT_TRUE(chooser->isVisible()) << window.width();
    const QRect inWindow(chooser->mapTo(&window, QPoint(0, 0)), chooser->size());
    EXPECT_LE(inWindow.right(), window.width()) << window.width();
    window.close();
}

}  // namespace


TEST_F(StoreWindowTest, AnExpensesLinesOfOneBatchAddUpToTheBatchsMoney)
{
    // Four eater types share a batch of 20 kg at 38,50; alone each line would round up to 770,01.
    w.exec(QStringLiteral("insert into type_menu (tname, status) values (\"Основное\", 2)"));
    const long long menuType = w.value(QStringLiteral("select max(id) from type_menu")).toLongLong();
    std::vector<long long> types;
    for (const char* name : {"Ясли", "Сад", "Школа", "Персонал"}) {
        w.exec(QStringLiteral("insert into type_eating (ename, shname, status, id_type_menu) values (\"%1\", \"%1\", -1, %2)")
                   .arg(QString::fromUtf8(name))
                   .arg(menuType));
        types.push_back(w.value(QStringLiteral("select max(id) from type_eating")).toLongLong());
    }
    const long long potato = w.product(QStringLiteral("Картофель"), 4);
    const long long batch = w.batch(w.receipt(QStringLiteral("П-1"), kDay, true), potato, 20, 38.5);
    const long long e = w.expenseDocument(QStringLiteral("Р-1"), kDay, true);
    for (size_t t = 0; t < types.size(); ++t)
        w.expenseLine(e, batch, t < 3 ? 5.002 : 4.994, types[t]);
    open(22, e);
    StoreDocumentWindow window;
    ASSERT_TRUE(window.loaded());
    ASSERT_EQ(window.lines()->rowCount(), 4);
    const int sumColumn = storeLineCells(22).sum + 1;
    QStringList shown;
    for (int row = 1; row <= 4; ++row)
        shown << window.lines()->text(row, sumColumn);
    shown.sort();
    EXPECT_EQ(shown.join(QStringLiteral(" | ")), QStringLiteral("192,27 | 192,57 | 192,58 | 192,58"));
    EXPECT_EQ(window.totalLabel()->text(), QStringLiteral("Итого: 770,00 руб."));
    // The window only shows it; the total the program stores with the lines adds them the same way.
    EXPECT_EQ(db::moneyText(w.value(QStringLiteral("select [SUM] from expence_docum where id=%1").arg(e)).toDouble()),
              QStringLiteral("0,00"));
    EXPECT_EQ(db::moneyText(WriteDocumentTotal(w.db(), 22, e).value_or(0)), QStringLiteral("770,00"));
    EXPECT_EQ(db::moneyText(w.value(QStringLiteral("select [SUM] from expence_docum where id=%1").arg(e)).toDouble()),
              QStringLiteral("770,00"));

    // The waybill prints the batch as one line whose quantity times its price is its sum.
    StoreDocumentPrintData given;
    storeDocumentHooks().printDocument = [&given](const StoreDocumentPrintData& d) { given = d; };
    window.printDocument();
    storeDocumentHooks().printDocument = nullptr;
    Workbook book;
    Worksheet& sheet = *book.activeSheet();
    ASSERT_EQ(FillStoreDocument(sheet, w.db(), given), 1);
    const int base = StoreDocumentCellsOf(22)->baseRow;
    EXPECT_DOUBLE_EQ(sheet.value(base + 1, 34).number, 20);
    EXPECT_DOUBLE_EQ(sheet.value(base + 1, 42).number, 38.5);
    EXPECT_EQ(db::moneyText(sheet.value(base + 1, 46).number), QStringLiteral("770,00"));
    EXPECT_EQ(db::moneyText(sheet.value(base + 2, 46).number), QStringLiteral("770,00"));
}

TEST_F(StoreWindowTest, AReceiptsPaperPrintsEachQuantityAsTheReceiptHoldsIt)
{
    // Salt and vanilla sugar keep hundredths, eggs are counted whole: the paper prints what was received.
    const long long salt = w.product(QStringLiteral("Соль"), 3);
    const long long vanilla = w.product(QStringLiteral("Сахар ванильный"), 3);
    const long long eggs = w.product(QStringLiteral("Яйцо"), 1);
    const long long r = w.receipt(QStringLiteral("П-7"), kDay, false);
    w.batch(r, salt, 2.005, 24.25);
    w.batch(r, vanilla, 0.333, 150);
    w.batch(r, eggs, 22, 11.5);
    open(24, r);
    StoreDocumentWindow window;
    ASSERT_TRUE(window.loaded());
    StoreDocumentPrintData given;
    storeDocumentHooks().printDocument = [&given](const StoreDocumentPrintData& d) { given = d; };
    window.printDocument();
    storeDocumentHooks().printDocument = nullptr;
    Workbook book;
    Worksheet& sheet = *book.activeSheet();
    ASSERT_EQ(FillStoreDocument(sheet, w.db(), given), 3);
    const int base = StoreDocumentCellsOf(24)->baseRow;
    struct Printed {
        const char* name;
        double quantity;
        const char* format;
        const char* sum;
    };
    // In the receipt's order, by name.
    const Printed expected[] = {
        {"Сахар ванильный", 0.333, "#,##0.000", "49,95"},
        {"Соль", 2.005, "#,##0.000", "48,62"},
        {"Яйцо", 22, "#,##0", "253,00"},
    };
    for (int k = 0; k < 3; ++k) {
        const Printed& p = expected[k];
        SCOPED_TRACE(p.name);
        const int row = base + 1 + k;
        EXPECT_EQ(sheet.text(row, 2), QString::fromUtf8(p.name));
        EXPECT_DOUBLE_EQ(sheet.value(row, 34).number, p.quantity);
        EXPECT_EQ(sheet.format(row, 34).numberFormat, QString::fromUtf8(p.format));
        EXPECT_EQ(db::moneyText(sheet.value(row, 46).number), QString::fromUtf8(p.sum));
        // The line multiplies as printed.
        EXPECT_EQ(db::moneyText(StoreLineSum(sheet.value(row, 34).number, sheet.value(row, 42).number)), QString::fromUtf8(p.sum));
    }
}
