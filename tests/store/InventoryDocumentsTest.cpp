// The inventory window's counts lead to the documents that bring the books to what was counted: the
// draft write-off of the shortages and the draft receipt of the surpluses, dated the inventory's day.
#include "StoreDatabase.h"

#include "data/common/AppState.h"
#include "platform/controls/ListViewControl.h"
#include "platform/db/Database.h"
#include "logic/stock/InventoryDifference.h"
#include "logic/stock/StoreReports.h"
#include "store/InventoryCountDialog.h"
#include "support/ScriptedMessages.h"
#include "support/TypeKeys.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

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
                                        QStringLiteral("storage")};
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
    // Nothing else changed.
    EXPECT_EQ(w.dump(documentTables), others);
    EXPECT_EQ(rows(QStringLiteral("select * from receipt where id<>%1 order by id").arg(receipt)), receiptsBefore);
    EXPECT_EQ(rows(QStringLiteral("select * from storage where id_receipt<>%1 order by id").arg(receipt)), batchesBefore);

    // Asked again, the user is told what was made already; "Нет" writes nothing.
    const QString made = w.dump();
    msgs.expect(QStringLiteral("По этой инвентаризации уже созданы документы: Списание № 1, Приход № 5."), MsgAnswer::No);
    dialog.documentsButton()->click();
    EXPECT_EQ(w.dump(), made);

    // Executed, they bring the books to what was counted; what was not counted stays as it was.
    w.exec(QStringLiteral("update spisanie set status=-1"));
    w.exec(QStringLiteral("update receipt set status=-1 where id=%1").arg(receipt));
    QStringList books;
    for (const StoreInventoryLine& line : StoreInventory(w.db(), 1, kDay))
        books << QStringLiteral("%1 %2").arg(line.product).arg(line.book.quantity);
    EXPECT_EQ(books, (QStringList{QStringLiteral("Молоко 3"), QStringLiteral("Мука 8"), QStringLiteral("Сахар 4")}));
}

TEST_F(InventoryDocuments, ACountThatAgreesWithTheBooksMakesNothing)
{
    w.batch(w.receipt(QStringLiteral("1"), kDay, true), milk, 10, 50);
    InventoryCountDialog dialog(1, storeName, kDay);
    dialog.show();
    typeCounts(dialog, {QStringLiteral("10")});
    const QString before = w.dump({QStringLiteral("INVENT")});
    ScriptedMessages msgs;
    msgs.expect(QStringLiteral("Пересчитанное наличие совпадает с учетом: недостачи и излишков нет, документы не нужны."));
    dialog.documentsButton()->click();
    EXPECT_FALSE(dialog.modified());   // the count was saved first
    EXPECT_EQ(w.count(QStringLiteral("select * from INVENT")), 1);
    EXPECT_EQ(w.dump({QStringLiteral("INVENT")}), before);
}

}  // namespace
