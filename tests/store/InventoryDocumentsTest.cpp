// The inventory window's counts lead to the documents that bring the books to what was counted: the
// draft write-off of the shortages and the draft receipt of the surpluses, dated the inventory's day.
#include "StoreDatabase.h"

#include "data/common/AppState.h"
#include "data/common/DbAccess.h"
#include "data/common/OfficeHelpers.h"
#include "data/maintenance/OpenAndVerifyDatabase.h"
#include "platform/controls/ControlKeys.h"
#include "platform/controls/ListViewControl.h"
#include "platform/db/Database.h"
#include "platform/db/UnfinishedAction.h"
#include "logic/stock/InventoryDifference.h"
#include "logic/stock/StoreReports.h"
#include "store/InventoryCountDialog.h"
#include "support/DiskBytes.h"
#include "support/KilledChild.h"
#include "support/PaperCheck.h"
#include "support/ScriptedMessages.h"
#include "support/TypeKeys.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>
#include <iostream>
#include <memory>

namespace {

const QDate kDay(2026, 3, 10);

class InventoryDocuments : public ::testing::Test {
protected:
    StoreDatabase w;
    const long long milk = w.product(QStringLiteral("Молоко"));
    const long long flour = w.product(QStringLiteral("Мука"));
    const long long sugar = w.product(QStringLiteral("Сахар"));
    const QString storeName = w.value(QStringLiteral("select name from storages where IDSS=1")).toString();

    QString rows(const QString& sql)
    {
        QStringList out;
        auto rs = w.db().openRecordset(sql);
        for (; !rs->eof(); rs->moveNext()) {
            QStringList fields;
            for (int i = 0; i < rs->fieldCount(); ++i) {
                const QVariant v = rs->value(i);
                fields << (v.typeId() == QMetaType::QDateTime ? v.toDateTime().date().toString(QStringLiteral("dd.MM.yyyy"))
                                                                : v.toString());
            }
            out << fields.join(QLatin1Char(' '));
        }
        return out.join(QStringLiteral(" | "));
    }
    // The cells of the newest print whose file name starts with `title`.
    struct Sheet {
        QList<QStringList> rows;
        // The row whose second cell is `name`, its cells joined by "|" up to the last one filled.
        QString row(const QString& name) const
        {
            for (const QStringList& r : rows)
                if (r.size() > 1 && r[1] == name) {
                    QStringList cells = r;
                    while (!cells.isEmpty() && cells.last().isEmpty())
                        cells.removeLast();
                    return cells.join(QLatin1Char('|'));
                }
            return {};
        }
        // Every row whose second cell is `name`, as `row` gives one.
        QStringList rowsOf(const QString& name) const
        {
            QStringList found;
            for (const QStringList& r : rows)
                if (r.size() > 1 && r[1] == name) {
                    QStringList cells = r;
                    while (!cells.isEmpty() && cells.last().isEmpty())
                        cells.removeLast();
                    found << cells.join(QLatin1Char('|'));
                }
            return found;
        }
        bool has(const QString& text) const
        {
            for (const QStringList& r : rows)
                if (r.contains(text))
                    return true;
            return false;
        }
    };
    static Sheet printed(const QString& title) { return Sheet{NewestPrintRows(DocumentsFolder(), title, 2)}; }
    // Counts milk 9 short and flour 1 over, makes the documents in the window and executes them.
    void settledCount()
    {
        const long long first = w.receipt(QStringLiteral("1"), kDay.addDays(-9), true);
        w.batch(first, milk, 12, 55);
        w.batch(first, flour, 7, 30);
        InventoryCountDialog dialog(1, storeName, kDay);
        dialog.show();
        typeCounts(dialog, {QStringLiteral("3"), QStringLiteral("8")});
        ASSERT_TRUE(dialog.save());
        ScriptedMessages msgs;
        msgs.expect(QStringLiteral("Создать черновики документов от 10.03.2026"), MsgAnswer::Yes)
            .expect(QStringLiteral("Созданы черновики документов"));
        dialog.documentsButton()->click();
        w.exec(QStringLiteral("update spisanie set status=-1"));
        w.exec(QStringLiteral("update receipt set status=-1"));
    }
    // What the window and both papers of the count show: the rows of the renamed products and the
    // line that names the settling documents.
    QStringList papers(const QString& milkName, const QString& flourName)
    {
        QStringList shown;
        for (const StoreInventoryLine& line : StoreInventory(w.db(), 1, kDay))
            shown << QStringLiteral("%1 %2 %3 %4").arg(line.product).arg(line.book.quantity).arg(line.countedQuantity).arg(line.difference().quantity);
        InventoryCountDialog dialog(1, w.value(QStringLiteral("select name from storages where IDSS=1")).toString(), kDay);
        dialog.show();
        ScriptedMessages msgs;
        msgs.expect(QStringLiteral("Без этого форма «Сличительная ведомость (ОКУД 0504092)»"), MsgAnswer::Yes)
            .expect(QStringLiteral("Печатная форма отчета выполнена и сохранена в файле \"Сличительная ведомость"));
        dialog.comparisonButton()->click();
        const Sheet comparison = printed(QStringLiteral("Сличительная ведомость"));
        shown << comparison.row(milkName) << comparison.row(flourName);
        shown << QString::number(comparison.has(QStringLiteral("Расхождения оформлены документами: Списание № 1, Приход № 2.")));
        msgs.expect(QStringLiteral("Без этого форма «Инвентаризационная ведомость (ОКУД 0504087)»"), MsgAnswer::Yes)
            .expect(QStringLiteral("Печатная форма отчета выполнена и сохранена в файле \"Инвентаризационная ведомость"));
        dialog.printButton()->click();
        const Sheet inventory = printed(QStringLiteral("Инвентаризационная ведомость"));
        shown << inventory.row(milkName) << inventory.row(flourName);
        shown << QString::number(inventory.has(QStringLiteral("Расхождения оформлены документами: Списание № 1, Приход № 2.")));
        return shown;
    }
    // Types `counts` into the lines in turn (an empty text leaves a line not counted).
    static void typeCounts(InventoryCountDialog& dialog, const QStringList& counts)
    {
        dialog.list()->setCurrentRow(1);
        for (const QString& count : counts) {
            dialog.countField()->clear();
            TypeKeys(dialog.countField(), count);
            QTest::keyClick(dialog.countField(), Qt::Key_Return);
        }
    }
};

TEST_F(InventoryDocuments, ShortagesAreWrittenOffBatchByBatchAndSurplusesReceivedAtTheLatestPrice)
{
    const long long first = w.receipt(QStringLiteral("1"), kDay.addDays(-9), true);
    const long long oldMilk = w.batch(first, milk, 10, 50);
    w.batch(first, flour, 5, 30);
    w.batch(first, sugar, 4, 70);
    const long long second = w.receipt(QStringLiteral("2"), kDay.addDays(-5), true);
    const long long newMilk = w.batch(second, milk, 6, 60);
    w.batch(second, flour, 2, 35, QDate(2026, 9, 1));
    // Neither a receipt after the day nor a draft sets the surplus's price.
    w.batch(w.receipt(QStringLiteral("3"), kDay.addDays(5), true), flour, 1, 99);
    w.batch(w.receipt(QStringLiteral("4"), kDay.addDays(-1), false), flour, 1, 88);
    w.expenseLine(w.expenseDocument(QStringLiteral("1"), kDay.addDays(-7), true), oldMilk, 4);
    // Issued after the day: the inventory's books do not count it.
    w.expenseLine(w.expenseDocument(QStringLiteral("2"), kDay.addDays(2), true), newMilk, 1);

    InventoryCountDialog dialog(1, storeName, kDay);
    dialog.show();
    ASSERT_EQ(dialog.list()->rowCount(), 3);
    EXPECT_EQ(dialog.list()->text(1, 3), QStringLiteral("12"));
    typeCounts(dialog, {QStringLiteral("3"), QStringLiteral("8"), QString()});   // milk 9 short, flour 1 over, sugar not counted
    ASSERT_TRUE(dialog.save());
    const QStringList documentTables = {QStringLiteral("spisanie"), QStringLiteral("spisanie_point"), QStringLiteral("receipt"),
                                        QStringLiteral("storage"), QStringLiteral("INVENT_DOCS")};
    const QString others = w.dump(documentTables);
    const QString receiptsBefore = rows(QStringLiteral("select * from receipt order by id"));
    const QString batchesBefore = rows(QStringLiteral("select * from storage order by id"));

    ScriptedMessages msgs;
    msgs.expect(QStringLiteral("Создать черновики документов от 10.03.2026: списание недостачи (продуктов: 1) и приход излишков "
                               "(продуктов: 1)?"),
                MsgAnswer::Yes)
        .expect(QStringLiteral("Созданы черновики документов: списание недостачи № 1 от 10.03.2026: строк 2 на сумму 480,00; "
                               "приход излишков № 5 от 10.03.2026: строк 1 на сумму 35,00."));
    dialog.documentsButton()->click();

    const QString comment = InventoryDocumentsComment(storeName, kDay);
    EXPECT_EQ(rows(QStringLiteral("select [№docum], wdate, status, [SUM], comment from spisanie")),
              QStringLiteral("1 10.03.2026 0 480 ") + comment);
    EXPECT_EQ(rows(QStringLiteral("select id_storage, quantity, why from spisanie_point order by id")),
              QStringLiteral("%1 6 Недостача по инвентаризации | %2 3 Недостача по инвентаризации").arg(oldMilk).arg(newMilk));
    const long long receipt = w.value(QStringLiteral("select max(id) from receipt")).toLongLong();
    EXPECT_EQ(rows(QStringLiteral("select [№docum], rdate, status, [SUM], comment from receipt where id=%1").arg(receipt)),
              QStringLiteral("5 10.03.2026 0 35 ") + comment);
    EXPECT_EQ(rows(QStringLiteral("select id_product, quantity, cost, id_ed_izmer, IDSS, status, date_realization from storage where "
                                  "id_receipt=%1")
                       .arg(receipt)),
              QStringLiteral("%1 1 35 1 1 0 01.09.2026").arg(flour));
    // Both are linked to the count by the store's key and the day.
    EXPECT_EQ(rows(QStringLiteral("select IDSS, idate, id_spisanie, id_receipt from INVENT_DOCS order by IDINVD")),
              QStringLiteral("1 10.03.2026 %1 0 | 1 10.03.2026 0 %2").arg(w.value(QStringLiteral("select id from spisanie")).toLongLong()).arg(receipt));
    // Nothing else changed.
    EXPECT_EQ(w.dump(documentTables), others);
    EXPECT_EQ(rows(QStringLiteral("select * from receipt where id<>%1 order by id").arg(receipt)), receiptsBefore);
    EXPECT_EQ(rows(QStringLiteral("select * from storage where id_receipt<>%1 order by id").arg(receipt)), batchesBefore);

    // Asked again, the user is told what was made already; "Нет" writes nothing.
    const QString made = w.dump();
    msgs.expect(QStringLiteral("По этой инвентаризации уже созданы документы: Списание № 1 (черновик), Приход № 5 (черновик)."),
                MsgAnswer::No);
    dialog.documentsButton()->click();
    EXPECT_EQ(w.dump(), made);

    // Executed, they bring the balances to what was counted; what was not counted stays as it was.
    w.exec(QStringLiteral("update spisanie set status=-1"));
    w.exec(QStringLiteral("update receipt set status=-1 where id=%1").arg(receipt));
    QStringList balances;
    for (const StoreStockLine& line : StoreStockStatement(w.db(), 1, kDay))
        balances << QStringLiteral("%1 %2").arg(line.product).arg(line.quantity);
    EXPECT_EQ(balances, (QStringList{QStringLiteral("Молоко 3"), QStringLiteral("Мука 8"), QStringLiteral("Сахар 4")}));

    // The inventory stays the paper of the count: the books at the count, what was counted and the
    // differences, in the window and on both statements, which name the documents that settled them.
    const QString settled = w.dump();
    InventoryCountDialog again(1, storeName, kDay);
    again.show();
    ASSERT_EQ(again.list()->rowCount(), 3);
    EXPECT_EQ(again.list()->text(1, 3), QStringLiteral("12"));
    EXPECT_EQ(again.list()->text(2, 3), QStringLiteral("7"));
    QStringList count;
    for (const StoreInventoryLine& line : StoreInventory(w.db(), 1, kDay))
        count << QStringLiteral("%1 %2 %3 %4 %5")
                     .arg(line.product)
                     .arg(line.book.quantity)
                     .arg(line.book.sum)
                     .arg(line.counted ? QString::number(line.countedQuantity) : QStringLiteral("-"))
                     .arg(line.difference().quantity);
    EXPECT_EQ(count, (QStringList{QStringLiteral("Молоко 12 660 3 -9"), QStringLiteral("Мука 7 220 8 1"),
                                  QStringLiteral("Сахар 4 280 - -4")}));
    // The card of the test's file names nobody: the form asks before it prints with blanks.
    msgs.expect(QStringLiteral("Без этого форма «Сличительная ведомость (ОКУД 0504092)»"), MsgAnswer::Yes)
        .expect(QStringLiteral("Печатная форма отчета выполнена и сохранена в файле \"Сличительная ведомость"));
    again.comparisonButton()->click();
    const Sheet comparison = printed(QStringLiteral("Сличительная ведомость"));
    // A line per price, the differences valued at the prices they were written off and received at:
    // milk 6 short at 50 and 3 at 60 (12 on the books, 3 counted); flour 1 over at 35, its batch at 30
    // whole, printed too so that what was counted adds up; then each product's own line with its count.
    // Nothing is left to settle.
    EXPECT_EQ(comparison.rowsOf(QStringLiteral("Молоко")),
              (QStringList{QStringLiteral("1|Молоко|кг|50|6|300|0|0|||6|300"), QStringLiteral("2|Молоко|кг|60|6|360|3|180|||3|180"),
                           QStringLiteral("|Молоко|кг||12|660|3|180")}));
    EXPECT_EQ(comparison.rowsOf(QStringLiteral("Мука")),
              (QStringList{QStringLiteral("3|Мука|кг|30|5|150|5|150"), QStringLiteral("4|Мука|кг|35|2|70|3|105|1|35"),
                           QStringLiteral("|Мука|кг||7|220|8|255")}));
    EXPECT_TRUE(comparison.has(QStringLiteral("Расхождения оформлены документами: Списание № 1, Приход № 5.")));
    EXPECT_FALSE(comparison.has(QStringLiteral("Расхождений между фактическим наличием и данными учета нет.")));
    msgs.expect(QStringLiteral("Без этого форма «Инвентаризационная ведомость (ОКУД 0504087)»"), MsgAnswer::Yes)
        .expect(QStringLiteral("Печатная форма отчета выполнена и сохранена в файле \"Инвентаризационная ведомость"));
    again.printButton()->click();
    const Sheet inventory = printed(QStringLiteral("Инвентаризационная ведомость"));
    EXPECT_EQ(inventory.rowsOf(QStringLiteral("Молоко")),
              (QStringList{QStringLiteral("1|Молоко||кг|50|6|300|0|0"), QStringLiteral("2|Молоко||кг|60|6|360|3|180"),
                           QStringLiteral("|Молоко||кг||12|660|3|180")}));
    EXPECT_EQ(inventory.rowsOf(QStringLiteral("Мука")),
              (QStringList{QStringLiteral("3|Мука||кг|30|5|150|5|150"), QStringLiteral("4|Мука||кг|35|2|70|3|105"),
                           QStringLiteral("|Мука||кг||7|220|8|255")}));
    EXPECT_EQ(inventory.row(QStringLiteral("Сахар")).toStdString(), std::string("5|Сахар||кг|70|4|280"));
    EXPECT_TRUE(inventory.has(QStringLiteral("Расхождения оформлены документами: Списание № 1, Приход № 5.")));
    // Settled, nothing is left to settle: the window shows what the documents did and makes none again.
    EXPECT_EQ(again.list()->text(1, 6), QStringLiteral("-9"));
    EXPECT_EQ(again.list()->text(1, 7), QStringLiteral("0"));
    EXPECT_EQ(again.list()->text(2, 6), QStringLiteral("1"));
    EXPECT_EQ(again.list()->text(2, 7), QStringLiteral("0"));
    msgs.expect(QStringLiteral("Расхождения этой инвентаризации уже оформлены документами: Списание № 1, Приход № 5. Оформлять больше нечего."));
    again.documentsButton()->click();
    EXPECT_TRUE(msgs.allUsed()) << msgs.shown().join(QLatin1Char('\n')).toStdString();
    // Printing and the button change nothing in the file.
    EXPECT_EQ(w.dump(), settled);
}

TEST_F(InventoryDocuments, ACountThatAgreesWithTheBooksMakesNothing)
{
    w.batch(w.receipt(QStringLiteral("1"), kDay, true), milk, 10, 50);
    InventoryCountDialog dialog(1, storeName, kDay);
    dialog.show();
    typeCounts(dialog, {QStringLiteral("10")});
    // The count and the table its documents would be linked in are the only things written.
    const QString before = w.dump({QStringLiteral("INVENT"), QStringLiteral("INVENT_DOCS")});
    ScriptedMessages msgs;
    msgs.expect(QStringLiteral("Пересчитанное наличие совпадает с учетом: недостачи и излишков нет, документы не нужны."));
    dialog.documentsButton()->click();
    EXPECT_FALSE(dialog.modified());   // the count was saved first
    EXPECT_EQ(w.count(QStringLiteral("select * from INVENT")), 1);
    EXPECT_EQ(w.dump({QStringLiteral("INVENT"), QStringLiteral("INVENT_DOCS")}), before);
    EXPECT_EQ(w.count(QStringLiteral("select * from INVENT_DOCS")), 0);
}

// Enter on the focused «Списать недостачу, оприходовать излишки» presses it, as Space and a click do,
// though Enter in the count field presses no button.
TEST_F(InventoryDocuments, EnterOnTheFocusedDocumentsButtonPressesIt)
{
    ControlKeys::install();
    w.batch(w.receipt(QStringLiteral("1"), kDay, true), milk, 10, 50);
    InventoryCountDialog dialog(1, storeName, kDay);
    dialog.show();
    dialog.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog));
    typeCounts(dialog, {QStringLiteral("10")});
    ScriptedMessages msgs;
    msgs.refuseUnexpected();
    msgs.expect(QStringLiteral("Пересчитанное наличие совпадает с учетом"));
    dialog.documentsButton()->setFocus();
    ASSERT_TRUE(dialog.documentsButton()->hasFocus());
    QTest::keyClick(dialog.documentsButton(), Qt::Key_Return);
    EXPECT_TRUE(msgs.allUsed()) << "Enter on the button did nothing";
    EXPECT_FALSE(dialog.modified());
}

// The papers find the documents that settled the count by the store's key, so that no rename moves a
// figure: the books at the count stay what they were, with the differences and the documents named.
TEST_F(InventoryDocuments, TheCountsPapersKeepTheirFiguresWhenTheStoreOrAProductIsRenamed)
{
    settledCount();
    const QStringList before = papers(QStringLiteral("Молоко"), QStringLiteral("Мука"));
    ASSERT_EQ(before.mid(0, 2), (QStringList{QStringLiteral("Молоко 12 3 -9"), QStringLiteral("Мука 7 8 1")}));
    ASSERT_EQ(before[2].toStdString(), std::string("1|Молоко|кг|55|12|660|3|165|||9|495"));
    ASSERT_EQ(before[4], QStringLiteral("1")) << before.join(QStringLiteral(" / ")).toStdString();
    struct Rename {
        const char* what;
        QString statement;
        QString milkName;
    };
    const Rename renames[] = {
        {"store", QStringLiteral("update storages set name=\"Склад продуктов\" where IDSS=1"), QStringLiteral("Молоко")},
        {"product", QStringLiteral("update products set pname=\"Молоко 3,2%\" where id=%1").arg(milk), QStringLiteral("Молоко 3,2%")},
    };
    for (const Rename& rename : renames) {
        SCOPED_TRACE(rename.what);
        w.exec(rename.statement);
        const QString settled = w.dump();
        QStringList after = papers(rename.milkName, QStringLiteral("Мука"));
        for (QString& line : after)
            line.replace(rename.milkName, QStringLiteral("Молоко"));
        EXPECT_EQ(after, before);
        EXPECT_EQ(w.dump(), settled);
    }
}

// A file whose inventory documents were linked only by their comment gets its links when it is opened,
// once: each document whose note names a store of that name and lies on the inventory's day.
TEST_F(InventoryDocuments, AnOlderFilesDocumentsAreLinkedByTheirCommentWhenItIsOpened)
{
    settledCount();
    // A note of a store that is gone and a note that moved to another day are not the count's.
    const long long lost = w.writeOff(QStringLiteral("7"), kDay, true);
    w.exec(QStringLiteral("update spisanie set comment=\"%1\" where id=%2").arg(InventoryDocumentsComment(QStringLiteral("Старый склад"), kDay)).arg(lost));
    const long long moved = w.writeOff(QStringLiteral("8"), kDay.addDays(1), true);
    w.exec(QStringLiteral("update spisanie set comment=\"%1\" where id=%2").arg(InventoryDocumentsComment(storeName, kDay)).arg(moved));
    const QString linked = rows(QStringLiteral("select IDSS, idate, id_spisanie, id_receipt from INVENT_DOCS order by IDINVD"));
    ASSERT_EQ(linked, QStringLiteral("1 10.03.2026 1 0 | 1 10.03.2026 0 2"));
    const QStringList before = papers(QStringLiteral("Молоко"), QStringLiteral("Мука"));
    w.exec(QStringLiteral("drop table INVENT_DOCS"));

    appState().currentDatabase.reset();
    ASSERT_TRUE(OpenAndVerifyDatabase(w.path(), false));
    w.reopen();
    EXPECT_EQ(rows(QStringLiteral("select IDSS, idate, id_spisanie, id_receipt from INVENT_DOCS order by IDINVD")), linked);
    w.exec(QStringLiteral("update storages set name=\"Склад продуктов\" where IDSS=1"));
    EXPECT_EQ(papers(QStringLiteral("Молоко"), QStringLiteral("Мука")), before);
    // Opened again, nothing more is linked.
    appState().currentDatabase.reset();
    ASSERT_TRUE(OpenAndVerifyDatabase(w.path(), false));
    w.reopen();
    EXPECT_EQ(rows(QStringLiteral("select IDSS, idate, id_spisanie, id_receipt from INVENT_DOCS order by IDINVD")), linked);
}


// «Нет» to making the documents, the counts typed and not yet saved: the file stays byte for byte as it
// was, and the window keeps the counts still to be saved, as closing it says.
TEST_F(InventoryDocuments, NoToTheDocumentsLeavesTheFileAndTheCountsUnsaved)
{
    const long long first = w.receipt(QStringLiteral("1"), kDay.addDays(-9), true);
    w.batch(first, milk, 10, 50);
    w.batch(first, flour, 5, 30);
    InventoryCountDialog dialog(1, storeName, kDay);
    dialog.show();
    typeCounts(dialog, {QStringLiteral("3"), QStringLiteral("8")});
    ASSERT_TRUE(dialog.modified());
    ASSERT_TRUE(w.db().foldLogIntoFile());
    const QByteArray bytes = DatabaseBytesOnDisk(w.db().path());
    {
        ScriptedMessages msgs;
        msgs.expect(QStringLiteral("Создать черновики документов от 10.03.2026"), MsgAnswer::No);
        dialog.documentsButton()->click();
    }
    ASSERT_TRUE(w.db().foldLogIntoFile());
    EXPECT_TRUE(DatabaseBytesOnDisk(w.db().path()) == bytes);
    EXPECT_TRUE(dialog.modified());
    ScriptedMessages msgs;
    msgs.expect(QStringLiteral("Сохранить введенное фактическое наличие?"), MsgAnswer::Cancel);
    dialog.close();
    EXPECT_TRUE(dialog.isVisible());
}

// The settling of a count killed right before its commit and the instant the commit returned: the file
// holds the drafts or not, and the next start tells the settling as the file holds it.
TEST_F(InventoryDocuments, ASettlingKilledAroundItsCommitIsToldAsTheFileHoldsIt)
{
    const long long first = w.receipt(QStringLiteral("1"), kDay.addDays(-9), true);
    w.batch(first, milk, 10, 50);
    w.batch(first, flour, 5, 30);
    const ChildCase split = SplitChildCase(qEnvironmentVariable("KORVEL_CHILD_CASE"));
    if (!split.name.isEmpty()) {
        qputenv("KORVEL_HOME", qgetenv("KORVEL_CHILD_HOME"));
        std::cout << "[file] " << w.path().toStdString() << std::endl;
        InventoryCountDialog dialog(1, storeName, kDay);
        dialog.show();
        typeCounts(dialog, {QStringLiteral("3"), QStringLiteral("8")});
        ScriptedMessages msgs;
        msgs.expect(QStringLiteral("Создать черновики документов от 10.03.2026"), MsgAnswer::Yes);
        KillAtStepFromNowOn(split.step);
        dialog.documentsButton()->click();
        ADD_FAILURE() << "not killed: " << msgs.shown().join('\n').toStdString();
        return;
    }
    const QString what = QStringLiteral("оформление расхождений инвентаризации склада «%1» на 10.03.2026").arg(storeName);
    struct Case {
        const char* childCase;
        bool stored;
    };
    for (const Case& c : {Case{"settling@action-commit-due", false}, Case{"settling@action-committed", true}}) {
        SCOPED_TRACE(c.childCase);
        const KilledChild child = RunKilledAt(QStringLiteral("InventoryDocuments.ASettlingKilledAroundItsCommitIsToldAsTheFileHoldsIt"),
                                              "", QString::fromLatin1(c.childCase));
        ASSERT_TRUE(child.killed) << child.output.toStdString();
        ASSERT_FALSE(child.file.isEmpty()) << child.output.toStdString();
        {
            auto database = db::Database::open(child.file, true);
            EXPECT_EQ(DbLookupValue(database.get(), QStringLiteral("select count(*) as n from spisanie"), QStringLiteral("n")).toInt(),
                      c.stored ? 1 : 0);
            EXPECT_EQ(DbLookupValue(database.get(), QStringLiteral("select count(*) as n from INVENT_DOCS"), QStringLiteral("n")).toInt(),
                      c.stored ? 2 : 0);
            database->close();
        }
        const QStringList told = UnfinishedAction::takeInterrupted(child.file);
        ASSERT_EQ(told.size(), 1) << child.output.toStdString();
        EXPECT_EQ(told.front(), c.stored ? UnfinishedAction::doneLine(what, QStringLiteral("созданы черновики списания недостачи и прихода излишков"))
                                         : UnfinishedAction::interruptedLine(what, QStringLiteral("черновики списания недостачи и прихода "
                                                                                                  "излишков не созданы, введенное наличие не сохранено")));
    }
}

}  // namespace
