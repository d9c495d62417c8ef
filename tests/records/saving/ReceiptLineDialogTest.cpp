// A receipt line typed into the real line dialog of the store document editor, key by key, on a database
// made as the first start makes it: every number the dialog shows it reads back, and the stored batch and
// the receipt's total are what the dialog showed.
#include "support/ScriptedMessages.h"
#include "support/ShippedDatabase.h"
#include "support/TypeKeys.h"
#include "support/WhenModal.h"

#include "data/common/AppState.h"
#include "platform/db/Database.h"
#include "records/frmSD1.h"
#include "records/saving/SavingRules.h"
#include "store/frmPFSch.h"

#include <QAction>
#include <QApplication>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

namespace {

constexpr int Quantity = 2, Price = 3, Sum = 4, SumWithVat = 5, Temperature = 6, Store = 11;

const QString kUseByQuestion = QStringLiteral("Пересчитать дату реализации");
const QString kNotANumber = QStringLiteral("Введите целое или дробное число.");

// What the user types; nullptr leaves a field as the dialog fills it.
struct Typing {
    const char* name;
    const char* quantity;
    const char* price;
    const char* sum;
    // Typed first and refused, then corrected to "4"; the user goes back through the sum afterwards.
    const char* refusedTemperature;
    // What the dialog shows before OK, and what is stored.
    const char* shownPrice;
    const char* shownSum;
    const char* shownSumWithVat;
    double cost;
    double sumWithVat;
};

const Typing kTypings[] = {
    {"quantity x price", "20", "82,5", nullptr, nullptr, "82,5", "1650", "1815", 82.5, 1815},
    {"price with point", "20", "82.5", nullptr, nullptr, "82,5", "1650", "1815", 82.5, 1815},
    {"sum with groups", "20", "0", "1 650", nullptr, "82,5", "1 650", "1815", 82.5, 1815},
    {"refused elsewhere", "20", "82,5", nullptr, "4,5,1", "82,5", "1650", "1815", 82.5, 1815},
};

class ReceiptLineDialog : public ::testing::Test {
protected:
    ShippedDatabase file;
    long long receipt = 0;
    long long product = 0;

    void SetUp() override
    {
        RegisterSavingRules();
        // VAT of 10 % on the organisation's side and none of the product's own.
        product = file.value(QStringLiteral("select min(id) as id from products"), QStringLiteral("id")).toLongLong();
        file.exec(QStringLiteral("update inf set NDS=-1, NDS_PR=10"));
        file.exec(QStringLiteral("update products set P_NDS=0 where id=%1").arg(product));
    }
    // A new draft receipt of today (the dialog dates a new batch's production today) with a supplier,
    // to be opened in the editor next.
    void openNewReceipt(const QString& number)
    {
        const long long supplier = file.insert(QStringLiteral("supplier"), {{"sname", QStringLiteral("Молокозавод")}}).toLongLong();
        file.exec(QStringLiteral("insert into receipt ([№docum], rdate, status, id_supplier) values (\"%1\", #%2#, 0, %3)")
                      .arg(number, QDate::currentDate().toString(QStringLiteral("MM/dd/yyyy")))
                      .arg(supplier));
        receipt = file.value(QStringLiteral("select max(id) as id from receipt"), QStringLiteral("id")).toLongLong();
        AppState& app = appState();
        app.windowCode = 24;
        app.currentRecordId = receipt;
        app.copyRecord = false;
        app.normsId = 0;
        app.expenseDocCreated = false;
        app.documentFromBasis = false;
        app.documentJustMade = false;
    }
    void TearDown() override { RegisterRecordSavingRules(nullptr); }

    double stored(const QString& column, long long batch)
    {
        return file.value(QStringLiteral("select %1 from storage where id=%2").arg(column).arg(batch), column).toDouble();
    }
};

void tab() { QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab); }

// Types into the field that has the focus, as a keyboard does, after the dialog selected its text.
void type(frmSD1& dialog, int field, const char* text)
{
    ASSERT_EQ(dialog.focusedField(), field);
    QTest::qWait(1);
    TypeKeys(QApplication::focusWidget(), QString::fromUtf8(text));
}

}  // namespace

TEST_F(ReceiptLineDialog, EveryNumberTheLineShowsIsReadBackAndStored)
{
    for (const Typing& t : kTypings) {
        SCOPED_TRACE(t.name);
        openNewReceipt(QString::fromUtf8(t.name));
        const QStringList lineTables{QStringLiteral("storage"), QStringLiteral("receipt")};
        const QString untouched = file.dump(lineTables);
        const long long batchesBefore = file.count(QStringLiteral("select * from storage"));
        frmPFSch window;
        ASSERT_TRUE(window.loaded());
        window.show();
        ScriptedMessages messages;
        messages.expect(kUseByQuestion, MsgAnswer::No);
        if (t.refusedTemperature)
            messages.expect(kNotANumber);
        QString shown;   // price, sum and sum with VAT before OK
        whenModal<frmSD1>([&](frmSD1* dialog) {
            ASSERT_TRUE(QTest::qWaitForWindowActive(dialog));
            ASSERT_TRUE(dialog->selectComboKey(0, product));
            ASSERT_TRUE(dialog->selectComboKey(Store, 1));
            dialog->focusField(0);
            tab();   // the unit, after the use-by question
            tab();
            type(*dialog, Quantity, t.quantity);
            tab();
            type(*dialog, Price, t.price);
            tab();
            if (t.sum)
                type(*dialog, Sum, t.sum);
            tab();   // past the sum with VAT, which only shows, to the temperature
            if (t.refusedTemperature) {
                type(*dialog, Temperature, t.refusedTemperature);
                tab();
                QTest::qWait(5);   // the focus goes back to the refused text
                type(*dialog, Temperature, "4");
                // Back to the sum and on: the sum is read again.
                QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab);
                ASSERT_EQ(dialog->focusedField(), Sum);
                tab();
            }
            shown = QStringList{dialog->fieldText(Price), dialog->fieldText(Sum), dialog->fieldText(SumWithVat)}.join(QStringLiteral(" | "));
            // OK takes the focus from the temperature, whose leaving is checked as well.
            QTest::mouseClick(dialog->okButton(), Qt::LeftButton);
            if (dialog->isVisible())
                QTest::mouseClick(dialog->cancelButton(), Qt::LeftButton);
        });
        window.toolbarAction(QStringLiteral("keyAdd"))->trigger();
        EXPECT_TRUE(messages.allUsed());
        EXPECT_EQ(shown.toStdString(), std::string(t.shownPrice) + " | " + t.shownSum + " | " + t.shownSumWithVat);

        // One new batch holding what the dialog showed; the receipt's total is its lines'.
        ASSERT_EQ(file.count(QStringLiteral("select * from storage")), batchesBefore + 1);
        const long long batch = file.value(QStringLiteral("select max(id) as id from storage"), QStringLiteral("id")).toLongLong();
        EXPECT_EQ(file.value(QStringLiteral("select id_receipt from storage where id=%1").arg(batch), QStringLiteral("id_receipt")).toLongLong(),
                  receipt);
        EXPECT_EQ(stored(QStringLiteral("quantity"), batch), 20);
        EXPECT_EQ(stored(QStringLiteral("cost"), batch), t.cost);
        EXPECT_EQ(stored(QStringLiteral("sum_NDS"), batch), t.sumWithVat);
        EXPECT_EQ(stored(QStringLiteral("tempHr"), batch), t.refusedTemperature ? 4 : 0);
        EXPECT_EQ(file.value(QStringLiteral("select [SUM] from receipt where id=%1").arg(receipt), QStringLiteral("SUM")).toDouble(), 1650);
        EXPECT_EQ(file.dump(lineTables), untouched);
        window.close();
    }
}
