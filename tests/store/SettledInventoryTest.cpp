// An inventory whose differences were settled, and a receipt entered afterwards under an earlier day:
// through the windows of a database made as the first start makes it. The receipt asks first, naming
// the count and the figures that will differ; «Нет» leaves the file byte for byte; after «Да» the
// window and both papers of the count show what the documents settled apart from what is left, value
// each difference at its batches' prices, and the documents button offers only what is left.
#include "support/DiskBytes.h"
#include "support/PaperCheck.h"
#include "support/ScriptedMessages.h"
#include "support/StatusLog.h"
#include "support/ShippedDatabase.h"
#include "support/StoreDocumentPreset.h"
#include "support/TypeKeys.h"
#include "support/WhenModal.h"
#include "lists/editing/FakeListWindow.h"

#include "data/common/AppState.h"
#include "data/common/OfficeHelpers.h"
#include "data/common/WindowCodes.h"
#include "logic/exchange/import/ImportColumns.h"
#include "logic/exchange/import/ImportPasses.h"
#include "logic/lists/editing/ListEditing.h"
#include "logic/flows/ReceiptFromOrder.h"
#include "logic/stock/SettledBooksCheck.h"
#include "logic/stock/ShortageReport.h"
#include "logic/stock/StoreDocumentHooks.h"
#include "logic/stock/StoreReports.h"
#include "logic/stock/menureq/ExpiredStock.h"
#include "logic/stock/menureq/MenuRequirementRoutines.h"
#include "logic/stock/menureq/MenuRequirementWork.h"
#include "menus/MenuReqWindow.h"
#include "platform/core/StatusReporter.h"
#include "platform/db/Recordset.h"
#include "records/RecordDialogWidget.h"
#include "records/saving/SavingRules.h"
#include "store/StoreWindowRegistration.h"
#include "platform/controls/ListViewControl.h"
#include "platform/db/Database.h"
#include "platform/sheet/Workbook.h"
#include "platform/sheet/Worksheet.h"
#include "store/InventoryCountDialog.h"
#include "store/StoreDocumentWindow.h"
#include "dialogs/FieldPanel.h"

#include <QDir>
#include <QLineEdit>
#include <QAction>
#include <QApplication>
#include <QPointer>
#include <QPushButton>
#include <QToolBar>
#include <QTest>
#include <gtest/gtest.h>
#include <cmath>
#include <memory>

namespace {

const QDate kCounted(2026, 12, 12);

enum Column { ProductColumn = 1, BookColumn = 3, CountedColumn, DifferenceColumn, SettledColumn, LeftColumn };

QString jet(const QDate& date)
{
    return date.toString(QStringLiteral("#MM/dd/yyyy#"));
}

class SettledInventory : public ::testing::Test {
protected:
    ShippedDatabase file;
    long long store = 0;
    QString storeName;
    long long semolina = 0, sugar = 0;
    QString semolinaName, sugarName;
    long long supplier = 0;

    void SetUp() override
    {
        store = file.value(QStringLiteral("select min(IDSS) as n from STORAGES"), QStringLiteral("n")).toLongLong();
        storeName = file.value(QStringLiteral("select name from STORAGES where IDSS=%1").arg(store), QStringLiteral("name")).toString();
        // Two products in kilograms the sample documents did not bring into the store.
        semolina = productNamed(QStringLiteral("Крупа манная"));
        sugar = productNamed(QStringLiteral("Сахар-песок"));
        semolinaName = file.value(QStringLiteral("select pname from products where id=%1").arg(semolina), QStringLiteral("pname")).toString();
        sugarName = file.value(QStringLiteral("select pname from products where id=%1").arg(sugar), QStringLiteral("pname")).toString();
        supplier = file.insert(QStringLiteral("supplier"), {{"sname", QStringLiteral("Бакалея")}}).toLongLong();
        // On the books at the count: semolina 0,78 kg at 80,00, sugar 2 kg at 110,00.
        const long long first = receipt(QStringLiteral("101"), QDate(2026, 12, 1), true);
        batch(first, semolina, 0.78, 80);
        batch(first, sugar, 2, 110);
    }

    // The product of that name, or, where the sample documents brought it into the store, the first
    // product in kilograms they did not bring.
    long long productNamed(const QString& name)
    {
        const QString kg = QStringLiteral("(select id from ed_izmer where ename=\"кг\")");
        const QString notInStore = QStringLiteral(" and id not in (select id_product from storage)");
        long long id = file.value(QStringLiteral("select min(id) as id from products where pname=\"%1\" and id_ed_izmer in %2")
                                      .arg(name, kg) + notInStore,
                                  QStringLiteral("id"))
                           .toLongLong();
        if (id == 0)
            id = file.value(QStringLiteral("select min(id) as id from products where id_ed_izmer in %1 and id<>%2").arg(kg).arg(semolina) +
                                notInStore,
                            QStringLiteral("id"))
                     .toLongLong();
        EXPECT_GT(id, 0) << name.toStdString();
        return id;
    }
    long long receipt(const QString& number, const QDate& date, bool approved)
    {
        file.exec(QStringLiteral("insert into receipt ([№docum], rdate, status, id_supplier) values (\"%1\", %2, %3, %4)")
                      .arg(number, jet(date))
                      .arg(approved ? -1 : 0)
                      .arg(supplier));
        return file.value(QStringLiteral("select max(id) as id from receipt"), QStringLiteral("id")).toLongLong();
    }
    long long batch(long long receiptId, long long product, double quantity, double cost)
    {
        const long long unit = file.value(QStringLiteral("select id_ed_izmer from products where id=%1").arg(product), QStringLiteral("id_ed_izmer"))
                                   .toLongLong();
        file.exec(QStringLiteral("insert into storage (id_receipt, id_product, quantity, cost, IDSS, status, id_ed_izmer, date_realization) "
                                 "values (%1, %2, %3, %4, %5, 0, %6, #06/01/2027#)")
                      .arg(receiptId)
                      .arg(product)
                      .arg(quantity)
                      .arg(cost)
                      .arg(store)
                      .arg(unit));
        // The receipt's total is its lines', as its editor keeps it.
        file.exec(QStringLiteral("update receipt set [SUM]=%1 where id=%2")
                      .arg(file.value(QStringLiteral("select sum(quantity*cost) as t from storage where id_receipt=%1").arg(receiptId),
                                      QStringLiteral("t"))
                               .toDouble())
                      .arg(receiptId));
        return file.value(QStringLiteral("select max(id) as id from storage"), QStringLiteral("id")).toLongLong();
    }

    static int rowOf(InventoryCountDialog& dialog, const QString& product)
    {
        for (int row = 1; row <= dialog.list()->rowCount(); ++row)
            if (dialog.list()->text(row, ProductColumn) == product)
                return row;
        return 0;
    }
    static void typeCount(InventoryCountDialog& dialog, int row, const QString& count)
    {
        dialog.list()->setCurrentRow(row);
        dialog.countField()->clear();
        TypeKeys(dialog.countField(), count);
        QTest::keyClick(dialog.countField(), Qt::Key_Return);
    }
    // The window's figures of a product: book, counted, difference, settled, left.
    static QString shown(InventoryCountDialog& dialog, const QString& product)
    {
        const int row = rowOf(dialog, product);
        QStringList cells;
        for (int column : {BookColumn, CountedColumn, DifferenceColumn, SettledColumn, LeftColumn})
            cells << dialog.list()->text(row, column);
        return cells.join(QLatin1Char('|'));
    }

    // Opens a store document of kind `code` in its editor and presses OK.
    void pressOk(int code, long long id)
    {
        PresetStoreDocument(code, id);
        StoreDocumentWindow window;
        ASSERT_TRUE(window.loaded());
        window.show();
        window.okButton()->click();
        window.close();
    }

    long long writeOff = 0, surplus = 0;
    // The count: semolina 0,70 (0,08 short), sugar 2,19 (0,19 over); the documents made in the window
    // and executed in their editors, which asks nothing of the count they settle.
    void settle()
    {
        {
            InventoryCountDialog dialog(store, storeName, kCounted);
            dialog.show();
            ASSERT_GT(rowOf(dialog, semolinaName), 0);
            typeCount(dialog, rowOf(dialog, semolinaName), QStringLiteral("0,7"));
            typeCount(dialog, rowOf(dialog, sugarName), QStringLiteral("2,19"));
            ScriptedMessages messages;
            messages.expect(QStringLiteral("Создать черновики документов от 12.12.2026: списание недостачи (продуктов: 1) и приход излишков "
                                           "(продуктов: 1)?"),
                            MsgAnswer::Yes)
                .expect(QStringLiteral("на сумму 6,40; приход излишков № "));
            dialog.documentsButton()->click();
            EXPECT_TRUE(messages.allUsed()) << messages.shown().join(QLatin1Char('\n')).toStdString();
        }
        writeOff = file.value(QStringLiteral("select max(id) as id from spisanie"), QStringLiteral("id")).toLongLong();
        surplus = file.value(QStringLiteral("select max(id) as id from receipt"), QStringLiteral("id")).toLongLong();
        {
            ScriptedMessages messages;
            messages.refuseUnexpected().answerBeyondScript(QStringLiteral("Выполнить"), MsgAnswer::Yes)
                .answerBeyondScript(QStringLiteral("без поставщика"), MsgAnswer::Yes);
            pressOk(25, writeOff);
            pressOk(24, surplus);
            for (const QString& box : messages.shown())
                EXPECT_FALSE(box.contains(QStringLiteral("инвентаризац"))) << box.toStdString();   // settling asks nothing
        }
        ASSERT_EQ(file.value(QStringLiteral("select status from spisanie where id=%1").arg(writeOff), QStringLiteral("status")).toInt(), -1);
        ASSERT_EQ(file.value(QStringLiteral("select [SUM] from spisanie where id=%1").arg(writeOff), QStringLiteral("SUM")).toDouble(), 6.4);
        ASSERT_EQ(file.value(QStringLiteral("select status from receipt where id=%1").arg(surplus), QStringLiteral("status")).toInt(), -1);
        ASSERT_NEAR(file.value(QStringLiteral("select [SUM] from receipt where id=%1").arg(surplus), QStringLiteral("SUM")).toDouble(), 20.9, 1e-9);
    }

    // Every row of the newest print whose file name starts with `title` naming `product`, its cells
    // after the row's number joined by "|" up to the last one filled.
    static QStringList printedRows(const QString& title, const QString& product)
    {
        QStringList found;
        for (QStringList cells : NewestPrintRows(DocumentsFolder(), title, 3)) {
            if (cells.value(1) != product)
                continue;
            while (!cells.isEmpty() && cells.last().isEmpty())
                cells.removeLast();
            found << cells.mid(1).join(QLatin1Char('|'));
        }
        return found;
    }
};

TEST_F(SettledInventory, AReceiptUnderAnEarlierDayAsksAndTheCountOffersOnlyWhatIsLeft)
{
    settle();
    if (HasFatalFailure())
        return;
    const QString writeOffName = QStringLiteral("Списание № ") +
                                 file.value(QStringLiteral("select [№docum] from spisanie where id=%1").arg(writeOff), QStringLiteral("№docum")).toString();
    const QString surplusName = QStringLiteral("Приход № ") +
                                file.value(QStringLiteral("select [№docum] from receipt where id=%1").arg(surplus), QStringLiteral("№docum")).toString();

    // A receipt of 5 kg of semolina at 90,00 dated 08.12, entered now: its OK asks first.
    const long long late = receipt(QStringLiteral("102"), QDate(2026, 12, 8), false);
    const long long lateBatch = batch(late, semolina, 5, 90);
    const QByteArray before = DatabaseBytesOnDisk(file.path());
    const QString rowsBefore = file.dump();
    QString asked;
    {
        ScriptedMessages messages;
        messages.expect(QStringLiteral("Выполнить приход?"), MsgAnswer::Yes)
            .expect(QStringLiteral("Это изменение меняет учет на дату утвержденной инвентаризации"), MsgAnswer::No);
        pressOk(24, late);
        EXPECT_TRUE(messages.allUsed()) << messages.shown().join(QLatin1Char('\n')).toStdString();
        asked = messages.shown().value(1);
    }
    EXPECT_TRUE(asked.contains(QStringLiteral("Инвентаризация склада «%1» на 12.12.2026 (расхождения оформлены документами: %2, %3)")
                                   .arg(storeName, writeOffName, surplusName)))
        << asked.toStdString();
    EXPECT_TRUE(asked.contains(QStringLiteral("%1, кг: фактически 0,700, по учету 0,700 -> 5,700").arg(semolinaName))) << asked.toStdString();
    EXPECT_FALSE(asked.contains(sugarName)) << asked.toStdString();
    const QString rowsAfter = file.dump();
    if (rowsAfter != rowsBefore) {
        const QStringList a = rowsBefore.split(QLatin1Char('\n')), b = rowsAfter.split(QLatin1Char('\n'));
        for (int i = 0; i < std::max(a.size(), b.size()); ++i)
            if (a.value(i) != b.value(i)) {
                ADD_FAILURE() << i << "\n" << a.value(i).toStdString() << "\n" << b.value(i).toStdString();
                break;
            }
    }
    EXPECT_TRUE(DatabaseBytesOnDisk(file.path()) == before);
    EXPECT_EQ(file.value(QStringLiteral("select status from receipt where id=%1").arg(late), QStringLiteral("status")).toInt(), 0);

    {
        ScriptedMessages messages;
        messages.expect(QStringLiteral("Выполнить приход?"), MsgAnswer::Yes)
            .expect(QStringLiteral("Это изменение меняет учет на дату утвержденной инвентаризации"), MsgAnswer::Yes);
        pressOk(24, late);
        EXPECT_TRUE(messages.allUsed()) << messages.shown().join(QLatin1Char('\n')).toStdString();
    }
    ASSERT_EQ(file.value(QStringLiteral("select status from receipt where id=%1").arg(late), QStringLiteral("status")).toInt(), -1);

    // The window: the books at the count and the difference found, what the documents settled and
    // what the late receipt left to settle.
    InventoryCountDialog dialog(store, storeName, kCounted);
    dialog.show();
    EXPECT_EQ(shown(dialog, semolinaName), QStringLiteral("5,78|0,7|-5,08|-0,08|-5"));
    EXPECT_EQ(shown(dialog, sugarName), QStringLiteral("2|2,19|0,19|0,19|0"));

    // Both papers of the count: a line per price; the comparison statement's last pair is what is left.
    ScriptedMessages messages;
    messages.expect(QStringLiteral("Без этого форма «Сличительная ведомость (ОКУД 0504092)»"), MsgAnswer::Yes)
        .expect(QStringLiteral("Печатная форма отчета выполнена и сохранена в файле \"Сличительная ведомость"));
    dialog.comparisonButton()->click();
    EXPECT_EQ(printedRows(QStringLiteral("Сличительная ведомость"), semolinaName),
              (QStringList{QStringLiteral("%1|кг|80|0.78|62.4|0|0|||0.78|62.4|-0.7|-56").arg(semolinaName),
                           QStringLiteral("%1|кг|90|5|450|0.7|63|||4.3|387|-4.3|-387").arg(semolinaName),
                           QStringLiteral("%1|кг||5.78|512.4|0.7|63").arg(semolinaName)}));
    EXPECT_EQ(printedRows(QStringLiteral("Сличительная ведомость"), sugarName),
              (QStringList{QStringLiteral("%1|кг|110|2|220|2.19|240.9|0.19|20.9").arg(sugarName)}));
    messages.expect(QStringLiteral("Без этого форма «Инвентаризационная ведомость (ОКУД 0504087)»"), MsgAnswer::Yes)
        .expect(QStringLiteral("Печатная форма отчета выполнена и сохранена в файле \"Инвентаризационная ведомость"));
    dialog.printButton()->click();
    const QStringList inventory = printedRows(QStringLiteral("Инвентаризационная ведомость"), semolinaName);
    ASSERT_EQ(inventory.size(), 3) << inventory.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(inventory[0].endsWith(QStringLiteral("|кг|80|0.78|62.4|0|0"))) << inventory[0].toStdString();
    EXPECT_TRUE(inventory[1].endsWith(QStringLiteral("|кг|90|5|450|0.7|63"))) << inventory[1].toStdString();
    // The product's own line: what it holds at both prices and the 0,7 kg counted.
    EXPECT_TRUE(inventory[2].endsWith(QStringLiteral("|кг||5.78|512.4|0.7|63"))) << inventory[2].toStdString();

    // The documents button offers only what is left: 5 kg of semolina, the oldest batch first; the
    // settled surplus of sugar is not received again.
    messages.expect(QStringLiteral("списание недостачи (продуктов: 1) и приход излишков (продуктов: 0)"), MsgAnswer::Yes)
        .expect(QStringLiteral("Созданы черновики документов: списание недостачи № "));
    dialog.documentsButton()->click();
    EXPECT_TRUE(messages.allUsed()) << messages.shown().join(QLatin1Char('\n')).toStdString();
    const long long leftOver = file.value(QStringLiteral("select max(id) as id from spisanie"), QStringLiteral("id")).toLongLong();
    ASSERT_NE(leftOver, writeOff);
    const long long oldBatch = file.value(QStringLiteral("select min(id) as id from storage where id_product=%1 and cost=80").arg(semolina),
                                          QStringLiteral("id"))
                                   .toLongLong();
    QStringList lines;
    auto rs = file.database().openRecordset(QStringLiteral("select id_storage, quantity from spisanie_point where id_spisanie=%1 order by id").arg(leftOver));
    for (; !rs->eof(); rs->moveNext())
        lines << QStringLiteral("%1 %2").arg(rs->value(0).toLongLong()).arg(rs->value(1).toDouble());
    EXPECT_EQ(lines, (QStringList{QStringLiteral("%1 0.7").arg(oldBatch), QStringLiteral("%1 4.3").arg(lateBatch)}));
    EXPECT_EQ(file.value(QStringLiteral("select count(*) as n from receipt where id>%1").arg(late), QStringLiteral("n")).toInt(), 0);
}

// A product held at two prices and counted whole: semolina 0,78 kg at 80,00 and 5 kg at 90,00, 5,9 kg
// counted (0,12 over, to be received at the latest price). Both papers of the count show each price with
// its batches' values and what was counted there, and the product's own line with the 5,9 kg counted; the
// comparison statement prints the price without a difference too, so its «Фактически» adds up to the
// count.
TEST_F(SettledInventory, BothPapersShowWhatWasCountedOfAProductHeldAtTwoPrices)
{
    const long long second = receipt(QStringLiteral("102"), QDate(2026, 12, 5), true);
    batch(second, semolina, 5, 90);
    std::vector<StoreInventoryLine> lines = StoreInventory(file.database(), store, kCounted);
    for (StoreInventoryLine& line : lines) {
        line.counted = true;
        line.countedQuantity = line.productId == semolina ? 5.9 : line.book.quantity;
    }
    SaveStoreInventory(file.database(), store, kCounted, lines);
    InventoryCountDialog dialog(store, storeName, kCounted);
    dialog.show();
    ScriptedMessages messages;
    messages.expect(QStringLiteral("Без этого форма «Сличительная ведомость (ОКУД 0504092)»"), MsgAnswer::Yes)
        .expect(QStringLiteral("Печатная форма отчета выполнена и сохранена в файле \"Сличительная ведомость"));
    dialog.comparisonButton()->click();
    EXPECT_EQ(printedRows(QStringLiteral("Сличительная ведомость"), semolinaName),
              (QStringList{QStringLiteral("%1|кг|80|0.78|62.4|0.78|62.4").arg(semolinaName),
                           QStringLiteral("%1|кг|90|5|450|5.12|460.8|0.12|10.8|||0.12|10.8").arg(semolinaName),
                           QStringLiteral("%1|кг||5.78|512.4|5.9|523.2").arg(semolinaName)}));
    EXPECT_TRUE(printedRows(QStringLiteral("Сличительная ведомость"), sugarName).isEmpty());
    messages.expect(QStringLiteral("Без этого форма «Инвентаризационная ведомость (ОКУД 0504087)»"), MsgAnswer::Yes)
        .expect(QStringLiteral("Печатная форма отчета выполнена и сохранена в файле \"Инвентаризационная ведомость"));
    dialog.printButton()->click();
    EXPECT_TRUE(messages.allUsed()) << messages.shown().join(QLatin1Char('\n')).toStdString();
    const QStringList inventory = printedRows(QStringLiteral("Инвентаризационная ведомость"), semolinaName);
    ASSERT_EQ(inventory.size(), 3) << inventory.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(inventory[0].endsWith(QStringLiteral("|кг|80|0.78|62.4|0.78|62.4"))) << inventory[0].toStdString();
    EXPECT_TRUE(inventory[1].endsWith(QStringLiteral("|кг|90|5|450|5.12|460.8"))) << inventory[1].toStdString();
    EXPECT_TRUE(inventory[2].endsWith(QStringLiteral("|кг||5.78|512.4|5.9|523.2"))) << inventory[2].toStdString();
}

// The count of a settled inventory changed in its window asks before it is saved: «Нет» saves nothing,
// «Да» saves, and what the change leaves is all the documents button offers; «Нет» to those documents
// takes back the count saved for them.
TEST_F(SettledInventory, AChangedCountOfASettledInventoryAsksFirst)
{
    settle();
    if (HasFatalFailure())
        return;
    InventoryCountDialog dialog(store, storeName, kCounted);
    dialog.show();
    // Typed again as it was, the count asks nothing.
    typeCount(dialog, rowOf(dialog, sugarName), QStringLiteral("2,19"));
    typeCount(dialog, rowOf(dialog, semolinaName), QStringLiteral("0,5"));
    const QByteArray before = DatabaseBytesOnDisk(file.path());
    {
        ScriptedMessages messages;
        messages.expect(QStringLiteral("Изменение пересчитанного разведет его с учетом"), MsgAnswer::No);
        EXPECT_FALSE(dialog.save());
        EXPECT_TRUE(messages.allUsed());
        const QString asked = messages.shown().value(0);
        EXPECT_TRUE(asked.contains(QStringLiteral("Инвентаризация склада «%1» на 12.12.2026 (расхождения оформлены документами: ").arg(storeName)))
            << asked.toStdString();
        EXPECT_TRUE(asked.contains(QStringLiteral("%1, кг: по учету 0,700, фактически 0,700 -> 0,500").arg(semolinaName))) << asked.toStdString();
        EXPECT_FALSE(asked.contains(sugarName)) << asked.toStdString();
    }
    EXPECT_TRUE(DatabaseBytesOnDisk(file.path()) == before);
    EXPECT_TRUE(dialog.modified());
    {
        ScriptedMessages messages;
        messages.expect(QStringLiteral("Изменение пересчитанного разведет его с учетом"), MsgAnswer::Yes)
            .expect(QStringLiteral("списание недостачи (продуктов: 1) и приход излишков (продуктов: 0)"), MsgAnswer::No);
        dialog.documentsButton()->click();
        EXPECT_TRUE(messages.allUsed()) << messages.shown().join(QLatin1Char('\n')).toStdString();
    }
    // «Нет» to the documents takes back the count saved for them: the file as it was, the count typed.
    EXPECT_TRUE(DatabaseBytesOnDisk(file.path()) == before);
    EXPECT_TRUE(dialog.modified());
    {
        ScriptedMessages messages;
        messages.expect(QStringLiteral("Изменение пересчитанного разведет его с учетом"), MsgAnswer::Yes);
        EXPECT_TRUE(dialog.save());
    }
    EXPECT_FALSE(dialog.modified());
    EXPECT_EQ(file.value(QStringLiteral("select kolf from INVENT where id_product=%1").arg(semolina), QStringLiteral("kolf")).toDouble(), 0.5);
    InventoryCountDialog again(store, storeName, kCounted);
    again.show();
    EXPECT_EQ(shown(again, semolinaName), QStringLiteral("0,78|0,5|-0,28|-0,08|-0,2"));
}

// A check made inside another one's action (the editor's OK inside a menu-requirement's issue) that
// reaches an earlier day than the outer one said: the outer one reads what lies beyond its own reach
// then, and asks about it once, for the whole action.
TEST_F(SettledInventory, ACheckInsideAnotherReachesWhatTheOuterOneDidNot)
{
    settle();
    if (HasFatalFailure())
        return;
    db::Database& database = file.database();
    database.beginTrans();
    {
        BooksChange afterTheCount;
        afterTheCount.from = kCounted.addDays(1);
        SettledBooksCheck outer(database, afterTheCount);
        {
            BooksChange fromThe8th;
            fromThe8th.from = QDate(2026, 12, 8);
            SettledBooksCheck inner(database, fromThe8th);
            batch(receipt(QStringLiteral("103"), QDate(2026, 12, 8), true), semolina, 5, 90);
            EXPECT_TRUE(inner.keep());
        }
        ScriptedMessages messages;
        messages.expect(QStringLiteral("Это изменение меняет учет на дату утвержденной инвентаризации"), MsgAnswer::No);
        EXPECT_FALSE(outer.keep());
        EXPECT_TRUE(messages.allUsed());
        EXPECT_TRUE(messages.shown().value(0).contains(QStringLiteral("%1, кг: фактически 0,700, по учету 0,700 -> 5,700").arg(semolinaName)))
            << messages.shown().value(0).toStdString();
    }
    database.rollback();
}

// Every other way a store document is written: one that changes the books at the settled count's day
// asks first and keeps nothing on «Нет»; one that leaves them as they were there asks nothing.
enum class Path {
    OrderReceiptOnTheDay,
    OrderReceiptAfter,
    ExpiredWriteOffOnTheDay,
    ExpiredWriteOffAfter,
    MenuRequirementMadeDraft,
    MenuRequirementIssuedAnew,
    MenuRequirementIssuedAnewAsItWas,
    BalancesImportedBeforeTheCount,
    BalancesImportedAfterTheCount,
    ReceiptRepricedBeforeTheCount,
    ReceiptLineRecountedBeforeTheCount,
    SurplusReceiptDeletedFromItsJournal,
    BalanceDeletedAndIssuedAnew,
    NewWriteOffOfExpiredStockInItsWindow
};

struct PathCase {
    const char* name;
    Path path;
    bool asks;
};

class SettledPaths : public SettledInventory, public ::testing::WithParamInterface<PathCase> {
protected:
    // What the action needs, written before it as the user's earlier work.
    void prepare(Path path)
    {
        switch (path) {
        case Path::OrderReceiptOnTheDay:
        case Path::OrderReceiptAfter: {
            // An approved order of 3 kg of semolina at 85,00.
            const long long unit = file.value(QStringLiteral("select id_ed_izmer from products where id=%1").arg(semolina),
                                              QStringLiteral("id_ed_izmer"))
                                       .toLongLong();
            order = file.insert(QStringLiteral("orders"), {{"№docum", QStringLiteral("7")},
                                                            {"odate", QDate(2026, 12, 10)},
                                                            {"status", -1},
                                                            {"status1", 0},
                                                            {"id_supplier", supplier},
                                                            {"SUM", 255}})
                        .toLongLong();
            file.insert(QStringLiteral("order_point"), {{"id_orders", order},
                                                        {"id_product", semolina},
                                                        {"quantity", 3},
                                                        {"cost", 85},
                                                        {"id_ed_izmer", unit},
                                                        {"IDSS", store}});
            break;
        }
        case Path::ExpiredWriteOffOnTheDay:
        case Path::ExpiredWriteOffAfter:
        case Path::NewWriteOffOfExpiredStockInItsWindow:
            // The semolina received on 01.12 was to be used by 10.12.
            file.exec(QStringLiteral("update storage set date_realization=#12/10/2026# where id_product=%1").arg(semolina));
            break;
        case Path::MenuRequirementMadeDraft:
        case Path::MenuRequirementIssuedAnew:
        case Path::MenuRequirementIssuedAnewAsItWas:
            countSampleDay();
            if (path == Path::MenuRequirementIssuedAnew)
                // Fewer eaters came than the approved day counted.
                file.exec(QStringLiteral("update quantity_eating set quantity=quantity-1 where quantity>1 and id_day_menu_point in "
                                         "(select id from day_menu_point where id_day_menu=%1)")
                              .arg(file.sampleDayMenu()));
            openMenuRequirement(path != Path::MenuRequirementMadeDraft);
            break;
        case Path::BalanceDeletedAndIssuedAnew: {
            // A row of the store balances of a product the sample expense issued, delivered the day
            // before, from which the expense took one of its lines whole: the row deleted with its line
            // leaves the books at the count as they were, and the recalculation after the deletion
            // issues the expense anew from its menu-requirement, taking that part from the product's
            // other batches.
            auto rs = file.database().openRecordset(QStringLiteral("select e.id, e.quantity, s.id_product, s.id_ed_izmer, s.IDSS, s.cost from "
                                                                   "expense as e inner join storage as s on s.id=e.id_storage where "
                                                                   "e.id_expence_docum=%1 order by e.id")
                                                        .arg(file.sampleExpense()));
            ASSERT_FALSE(rs->eof());
            const long long line = rs->value(0).toLongLong();
            balanceRow = file.insert(QStringLiteral("storage"), {{"id_product", rs->value(2)},
                                                                 {"quantity", rs->value(1)},
                                                                 {"cost", rs->value(5)},
                                                                 {"IDSS", rs->value(4)},
                                                                 {"status", -1},
                                                                 {"id_ed_izmer", rs->value(3)},
                                                                 {"rddate", ShippedDatabase::kSampleDay.addDays(-1)},
                                                                 {"date_realization", QDate(2027, 6, 1)}})
                             .toLongLong();
            rs.reset();
            file.exec(QStringLiteral("update expense set id_storage=%1 where id=%2").arg(balanceRow).arg(line));
            countSampleDay();
            break;
        }
        }
    }
    // An inventory of the sample day's store on that day, taken after its expense: every product the
    // expense issued counted as the books hold it, so that the count agrees and stands settled.
    void countSampleDay()
    {
        std::map<long long, QList<long long>> products;
        auto rs = file.database().openRecordset(QStringLiteral("select distinct s.IDSS, s.id_product from expense as e inner join storage as s "
                                                               "on s.id=e.id_storage where e.id_expence_docum=%1")
                                                    .arg(file.sampleExpense()));
        for (; !rs->eof(); rs->moveNext())
            products[rs->value(0).toLongLong()] << rs->value(1).toLongLong();
        rs.reset();
        ASSERT_FALSE(products.empty());
        for (const auto& [storeId, ids] : products) {
            std::map<std::pair<long long, long long>, double> books;
            for (const StoreBalanceLine& line : StoreBalancesAt(file.database(), storeId, ShippedDatabase::kSampleDay, ids))
                books[{line.productId, line.unitId}] += line.quantity;
            for (const auto& [key, quantity] : books)
                file.insert(QStringLiteral("INVENT"), {{"IDSS", storeId},
                                                       {"idate", ShippedDatabase::kSampleDay},
                                                       {"id_product", key.first},
                                                       {"id_ed_izmer", key.second},
                                                       {"kolf", std::round(quantity * 1000) / 1000}});
        }
    }
    // The price of the semolina on the receipt of 01.12 corrected to 85,00 in its line dialog and the
    // receipt's OK pressed: no quantity changes. True when the price was kept.
    bool reprice()
    {
        const long long first = file.value(QStringLiteral("select id_receipt from storage where id_product=%1 and cost=80").arg(semolina),
                                           QStringLiteral("id_receipt"))
                                    .toLongLong();
        correctSemolinaLine(3, QStringLiteral("85,00"), true);
        return file.value(QStringLiteral("select cost from storage where id_receipt=%1 and id_product=%2").arg(first).arg(semolina),
                          QStringLiteral("cost"))
                   .toDouble() == 85;
    }
    // The quantity of that line corrected to 1,78 in its line dialog, the receipt left without its OK:
    // the line is written by its dialog. True when the quantity was kept.
    bool recount()
    {
        correctSemolinaLine(2, QStringLiteral("1,78"), false);
        return file.value(QStringLiteral("select quantity from storage where id_product=%1 and cost=80").arg(semolina), QStringLiteral("quantity"))
                   .toDouble() == 1.78;
    }
    // Field `field` of the semolina's line on the receipt of 01.12 typed as `typed` in its line dialog,
    // the receipt's OK pressed after when `ok`.
    void correctSemolinaLine(int field, const QString& typed, bool ok)
    {
        const long long first = file.value(QStringLiteral("select id_receipt from storage where id_product=%1 and cost=80").arg(semolina),
                                           QStringLiteral("id_receipt"))
                                    .toLongLong();
        PresetStoreDocument(24, first);
        StoreDocumentWindow window;
        EXPECT_TRUE(window.loaded());
        window.show();
        for (int row = 1; row <= window.lines()->rowCount(); ++row)
            if (window.lines()->text(row, 2) == semolinaName) {
                window.lines()->setCurrentRow(row);
                window.lines()->setRowSelected(row, true);
            }
        whenModal<RecordDialogWidget>([field, typed](RecordDialogWidget* dialog) {
            dialog->activateWindow();
            dialog->focusField(field);
            QTest::qWait(1);
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_A, Qt::ControlModifier);
            TypeKeys(QApplication::focusWidget(), typed);
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            QTest::mouseClick(dialog->okButton(), Qt::LeftButton);
            if (dialog->isVisible())
                QTest::mouseClick(dialog->cancelButton(), Qt::LeftButton);
        });
        window.toolbarAction(QStringLiteral("keyEdit"))->trigger();
        dropPendingModalHandlers();
        if (ok)
            QTest::mouseClick(window.okButton(), Qt::LeftButton);
        window.close();
    }
    // «Импорт» of the store balances list: 1 kg of semolina at 95,00 delivered on `delivered`.
    bool importBalance(const QDate& delivered)
    {
        std::vector<ImportRow> rows{{QString(),
                                     {semolinaName, QStringLiteral("кг"), QStringLiteral("1"), QStringLiteral("95"), QStringLiteral("01.06.2027"),
                                      delivered.toString(QStringLiteral("dd.MM.yyyy"))}}};
        const ImportPassResult result =
            RunImportPass(file.database(), 19, ImportColumnSet(19, &file.database()), rows, false, {}, store);
        EXPECT_FALSE(result.failed) << result.error.toStdString();
        return result.accepted == 1;
    }
    // The menu-requirement window of the sample day, its work copy computed anew from the day menu
    // when `recomputed`.
    void openMenuRequirement(bool recomputed)
    {
        const long long saved = file.sampleMenuRequirement();
        AppState& app = appState();
        app.currentDayMenuId = file.sampleDayMenu();
        app.currentRecordId = saved;
        currentMenuReqId() = MenuRequirementWork(file.database()).load(file.sampleDayMenu(), saved);
        window = new MenuReqWindow;
        window->show();
        window->refreshOnActivation();
        if (recomputed) {
            ScriptedMessages messages;
            messages.expect(QStringLiteral("Создать заново меню-требование по меню на день?"), MsgAnswer::Yes);
            window->toolbar()->findChild<QAction*>(QStringLiteral("keyOtm"))->trigger();
        }
    }
    // The sample expense: its status and lines.
    QString sampleExpense()
    {
        QStringList lines{file.value(QStringLiteral("select status from expence_docum where id=%1").arg(file.sampleExpense()),
                                     QStringLiteral("status"))
                              .toString()};
        auto rs = file.database().openRecordset(
            QStringLiteral("select id, id_storage, quantity from expense where id_expence_docum=%1 order by id").arg(file.sampleExpense()));
        for (; !rs->eof(); rs->moveNext())
            lines << QStringLiteral("%1 %2 %3").arg(rs->value(0).toLongLong()).arg(rs->value(1).toLongLong()).arg(rs->value(2).toDouble());
        return lines.join(QLatin1Char('|'));
    }
    // «Сохранить меню-требование», its question answered `answer`: «Нет» keeps the menu-requirement as
    // a draft, «Да» issues its expense anew, the store document editor's OK pressed. True when the
    // expense changed.
    bool saveMenuRequirement(MsgAnswer answer, ScriptedMessages& messages)
    {
        const QString before = sampleExpense();
        messages.answerBeyondScript(QStringLiteral("Выполнить расход?"), answer)
            .answerBeyondScript(QStringLiteral("которых либо нет на складе"), MsgAnswer::Yes);
        whenModal<StoreDocumentWindow>([](StoreDocumentWindow* editor) {
            QTest::mouseClick(editor->okButton(), Qt::LeftButton);
            if (editor->isVisible())
                editor->done(QDialog::Rejected);
        });
        window->toolbar()->findChild<QAction*>(QStringLiteral("keySav"))->trigger();
        dropPendingModalHandlers();
        return sampleExpense() != before;
    }
    QPointer<MenuReqWindow> window;
    void SetUp() override
    {
        SettledInventory::SetUp();
        RegisterSavingRules();
        RegisterMenuRequirementRoutines();
        RegisterStoreDocumentEditor();
        reportTableWindow() = [](const ReportTable&) {};
        shortageReportViewer() = [](const ShortageReport&) {};
    }
    void TearDown() override
    {
        delete window.data();
        reportTableWindow() = nullptr;
        shortageReportViewer() = nullptr;
        storeDocumentHooks() = hooksBefore;
        listEditingHooks() = listHooksBefore;
        dropPendingModalHandlers();
    }
    const StoreDocumentHooks hooksBefore = storeDocumentHooks();
    const ListEditingHooks listHooksBefore = listEditingHooks();
    // The action; true when it wrote its document.
    bool run(Path path, ScriptedMessages& messages)
    {
        switch (path) {
        case Path::OrderReceiptOnTheDay: return CreateReceiptFromOrder(file.database(), order, kCounted, QTime(9, 0)) > 0;
        case Path::OrderReceiptAfter: return CreateReceiptFromOrder(file.database(), order, kCounted.addDays(1), QTime(9, 0)) > 0;
        case Path::ExpiredWriteOffOnTheDay: return WriteOffExpiredStock(file.database(), kCounted) > 0;
        case Path::ExpiredWriteOffAfter: return WriteOffExpiredStock(file.database(), kCounted.addDays(1)) > 0;
        case Path::ReceiptRepricedBeforeTheCount: return reprice();
        case Path::ReceiptLineRecountedBeforeTheCount:
            // The dialog whose press was declined is left without keeping what was typed.
            messages.answerBeyondScript(QStringLiteral("Сохранить изменения?"), MsgAnswer::No);
            return recount();
        case Path::BalancesImportedBeforeTheCount: return importBalance(QDate(2026, 12, 10));
        case Path::BalancesImportedAfterTheCount: return importBalance(kCounted.addDays(1));
        case Path::MenuRequirementMadeDraft: return saveMenuRequirement(MsgAnswer::No, messages);
        case Path::MenuRequirementIssuedAnew:
        case Path::MenuRequirementIssuedAnewAsItWas: return saveMenuRequirement(MsgAnswer::Yes, messages);
        case Path::BalanceDeletedAndIssuedAnew: return deleteBalance(messages);
        case Path::SurplusReceiptDeletedFromItsJournal: return deleteSurplusReceipt(messages);
        case Path::NewWriteOffOfExpiredStockInItsWindow: return writeOffExpiredInItsWindow(messages);
        }
        return false;
    }
    // A new write-off opened from its journal, dated on the count's day, filled by «Списать
    // просроченные» with the expired semolina, its OK pressed and «Да» to executing it; the window closed
    // after, «Нет» to keeping the document. True when a write-off was left in the file.
    bool writeOffExpiredInItsWindow(ScriptedMessages& messages)
    {
        const int before = file.value(QStringLiteral("select count(*) as n from spisanie"), QStringLiteral("n")).toInt();
        PresetStoreDocument(25, 0);
        // Opening, it offers the expired stock at today's date: refused.
        StoreDocumentWindow window;
        EXPECT_TRUE(window.loaded());
        window.show();
        window.headerPanel()->dateField(1)->setValue(QDateTime(kCounted, QTime(0, 0), Qt::UTC));
        messages.answerBeyondScript(QStringLiteral("Выполнить автоматическое списание?"), MsgAnswer::Yes)
            .answerBeyondScript(QStringLiteral("Выполнить списание?"), MsgAnswer::Yes)
            .answerBeyondScript(QStringLiteral("Сохранить изменения?"), MsgAnswer::No);
        window.toolbarAction(QStringLiteral("keyExpired"))->trigger();
        // The semolina among the sample documents' batches expired by then.
        bool semolinaOffered = false;
        for (int row = 1; row <= window.lines()->rowCount(); ++row)
            semolinaOffered = semolinaOffered || window.lines()->text(row, 2) == semolinaName;
        EXPECT_TRUE(semolinaOffered);
        QTest::mouseClick(window.okButton(), Qt::LeftButton);
        // «Нет» to the settled count leaves the window open on the document.
        EXPECT_TRUE(window.isVisible());
        window.close();
        EXPECT_FALSE(window.isVisible());
        return file.value(QStringLiteral("select count(*) as n from spisanie"), QStringLiteral("n")).toInt() != before;
    }
    // The balance row deleted from the store balances list as the program wires it, the deletion, its
    // line's question and the recalculation of the batches after it answered yes. True when it went.
    bool deleteBalance(ScriptedMessages& messages)
    {
        InstallListEditing();
        messages.answerBeyondScript(QStringLiteral("Удалить выделенную строку?"), MsgAnswer::Yes)
            .answerBeyondScript(QStringLiteral("вместе со строками приходов, расходов и списания"), MsgAnswer::Ok)
            .answerBeyondScript(QStringLiteral("затрагивают партионный учет"), MsgAnswer::Yes);
        FakeListWindow balances(KindStoreBalances);
        FakeListWindow::choose(balances.detailList(), {FakeListWindow::addRow(balances.detailList(), {"", "", ""}, balanceRow)});
        DeleteSelectedRows(balances, ListWindow::Which::Detail);
        return file.value(QStringLiteral("select count(*) as n from storage where id=%1").arg(balanceRow), QStringLiteral("n")).toInt() == 0;
    }
    // The executed receipt of the count's surplus deleted from the receipts journal. True when it went.
    bool deleteSurplusReceipt(ScriptedMessages& messages)
    {
        messages.answerBeyondScript(QStringLiteral("Удалить выделенную строку"), MsgAnswer::Yes)
            .answerBeyondScript(QStringLiteral("вместе со строками?"), MsgAnswer::Ok);
        FakeListWindow receipts(KindReceipts);
        FakeListWindow::choose(receipts.masterList(), {FakeListWindow::addRow(receipts.masterList(), {"", "", "", "102"}, surplus)});
        DeleteSelectedRows(receipts, ListWindow::Which::Master);
        return file.value(QStringLiteral("select count(*) as n from receipt where id=%1").arg(surplus), QStringLiteral("n")).toInt() == 0;
    }
    long long order = 0;
    long long balanceRow = 0;
};

TEST_P(SettledPaths, ADocumentChangingTheBooksAtTheCountAsksAndNoKeepsNothing)
{
    const PathCase& c = GetParam();
    settle();
    if (HasFatalFailure())
        return;
    prepare(c.path);
    if (HasFatalFailure())
        return;
    const QByteArray bytes = DatabaseBytesOnDisk(file.path());
    const QString rows = file.dump();
    const QString question = QStringLiteral("Это изменение меняет учет на дату утвержденной инвентаризации");
    ScriptedMessages messages;
    messages.refuseUnexpected()
        .answerBeyondScript(QStringLiteral("вышел срок годности"), MsgAnswer::Yes)
        .answerBeyondScript(QStringLiteral("Выполнить приход?"), MsgAnswer::Yes)
        .answerBeyondScript(QStringLiteral("Меню на день станет черновиком"), MsgAnswer::Yes)
        .answerBeyondScript(question, MsgAnswer::No);
    StatusLog status;
    const bool written = run(c.path, messages);
    // A deletion from a list says what it deleted, also when «Нет» kept everything.
    if (c.path == Path::SurplusReceiptDeletedFromItsJournal || c.path == Path::BalanceDeletedAndIssuedAnew) {
        ASSERT_FALSE(status.texts.isEmpty());
        EXPECT_EQ(status.texts.last(), c.asks ? QStringLiteral("Удалено строк: 0") : QStringLiteral("Удалено строк: 1"));
    }
    QString asked;
    int times = 0;
    for (const QString& box : messages.shown())
        if (box.contains(question)) {
            asked = box;
            ++times;
        }
    // Asked once of the whole action, or not at all.
    EXPECT_EQ(times, c.asks ? 1 : 0) << messages.shown().join(QLatin1Char('\n')).toStdString();
    if (c.asks) {
        if (c.path == Path::MenuRequirementMadeDraft || c.path == Path::MenuRequirementIssuedAnew || c.path == Path::BalanceDeletedAndIssuedAnew) {
            EXPECT_TRUE(asked.contains(QStringLiteral("на 01.09.2026 (пересчитанное совпало с учетом)"))) << asked.toStdString();
        } else if (c.path == Path::SurplusReceiptDeletedFromItsJournal) {
            EXPECT_TRUE(asked.contains(QStringLiteral("%1, кг: фактически 2,190, по учету 2,190 -> 2,000").arg(sugarName))) << asked.toStdString();
        } else {
            EXPECT_TRUE(asked.contains(QStringLiteral("Инвентаризация склада «%1» на 12.12.2026").arg(storeName))) << asked.toStdString();
            EXPECT_TRUE(asked.contains(QStringLiteral("%1, кг: фактически 0,700, по учету 0,700 -> ").arg(semolinaName))) << asked.toStdString();
        }
        EXPECT_FALSE(written);
        EXPECT_EQ(file.dump(), rows);
        EXPECT_TRUE(DatabaseBytesOnDisk(file.path()) == bytes);
    } else {
        EXPECT_TRUE(written) << messages.shown().join(QLatin1Char('\n')).toStdString();
        EXPECT_NE(file.dump(), rows);
    }
}

INSTANTIATE_TEST_SUITE_P(Paths, SettledPaths,
                         ::testing::Values(PathCase{"OrderReceiptOnTheDay", Path::OrderReceiptOnTheDay, true},
                                           PathCase{"OrderReceiptAfter", Path::OrderReceiptAfter, false},
                                           PathCase{"ExpiredWriteOffOnTheDay", Path::ExpiredWriteOffOnTheDay, true},
                                           PathCase{"ExpiredWriteOffAfter", Path::ExpiredWriteOffAfter, false},
                                           PathCase{"BalancesImportedBeforeTheCount", Path::BalancesImportedBeforeTheCount, true},
                                           PathCase{"BalancesImportedAfterTheCount", Path::BalancesImportedAfterTheCount, false},
                                           PathCase{"ReceiptRepricedBeforeTheCount", Path::ReceiptRepricedBeforeTheCount, false},
                                           PathCase{"ReceiptLineRecountedBeforeTheCount", Path::ReceiptLineRecountedBeforeTheCount, true},
                                           PathCase{"SurplusReceiptDeletedFromItsJournal", Path::SurplusReceiptDeletedFromItsJournal, true},
                                           PathCase{"MenuRequirementMadeDraft", Path::MenuRequirementMadeDraft, true},
                                           PathCase{"MenuRequirementIssuedAnew", Path::MenuRequirementIssuedAnew, true},
                                           PathCase{"MenuRequirementIssuedAnewAsItWas", Path::MenuRequirementIssuedAnewAsItWas, false},
                                           PathCase{"BalanceDeletedAndIssuedAnew", Path::BalanceDeletedAndIssuedAnew, true},
                                           PathCase{"NewWriteOffOfExpiredStockInItsWindow", Path::NewWriteOffOfExpiredStockInItsWindow, true}),
                         [](const ::testing::TestParamInfo<PathCase>& info) { return std::string(info.param.name); });

}  // namespace
