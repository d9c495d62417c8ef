// The papers of the store documents as their editor prints them: every line read back multiplies (its
// quantity times its price is its sum, to the kopeck), and the lines add up to the document's sum.
#include "StoreDatabase.h"

#include "logic/forms/documents/StoreDocumentPrint.h"
#include "logic/stock/DocumentTotal.h"
#include "logic/stock/StoreDocumentHooks.h"
#include "platform/db/Database.h"
#include "platform/db/PlainNumberText.h"
#include "platform/sheet/Workbook.h"
#include "store/StoreDocumentWindow.h"
#include "support/StoreDocumentPreset.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

const QDate kDay(2026, 3, 10);

class StoreDocumentPaperTest : public ::testing::Test {
protected:
    StoreDatabase w;

    // The paper of document `id` of `code` as its editor's «Печать» fills it.
    int print(int code, long long id, Worksheet& sheet)
    {
        PresetStoreDocument(code, id, false);
        StoreDocumentWindow window;
        EXPECT_TRUE(window.loaded());
        StoreDocumentPrintData given;
        storeDocumentHooks().printDocument = [&given](const StoreDocumentPrintData& d) { given = d; };
        window.printDocument();
        storeDocumentHooks().printDocument = nullptr;
        return FillStoreDocument(sheet, w.db(), given);
    }
};

}  // namespace

TEST_F(StoreDocumentPaperTest, EveryKindPrintsLinesThatMultiplyAndAddUpToTheDocument)
{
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
    const long long salt = w.product(QStringLiteral("Соль"), 3);
    const long long eggs = w.product(QStringLiteral("Яйцо"), 1);
    const long long receipt = w.receipt(QStringLiteral("П-1"), kDay, true);
    // Two batches of potatoes at one price: a line each on every paper.
    const long long potatoes = w.batch(receipt, potato, 20, 38.5);
    const long long morePotatoes = w.batch(receipt, potato, 1.5, 38.5);
    const long long salted = w.batch(receipt, salt, 3.005, 24.25);
    const long long laid = w.batch(receipt, eggs, 22, 11.5);

    const long long expense = w.expenseDocument(QStringLiteral("Р-1"), kDay, true);
    for (size_t t = 0; t < types.size(); ++t)
        w.expenseLine(expense, potatoes, t < 3 ? 5.002 : 4.994, types[t]);
    w.expenseLine(expense, morePotatoes, 0.75, types[0]);
    w.expenseLine(expense, morePotatoes, 0.75, types[1]);
    w.expenseLine(expense, salted, 2.005, types[0]);
    w.expenseLine(expense, laid, 11, types[0]);
    w.expenseLine(expense, laid, 11, types[1]);

    const long long writeOff = w.writeOff(QStringLiteral("С-1"), kDay, true);
    w.writeOffLine(writeOff, salted, 0.5);
    w.writeOffLine(writeOff, salted, 0.5);

    const long long order = w.order(QStringLiteral("З-1"), kDay);
    w.orderLine(order, salt, 2.005, 24.25);
    w.orderLine(order, potato, 0.333, 38.5);

    struct Kind {
        int code;
        long long id;
        int lines;
        double total;
    };
    const Kind kinds[] = {
        {24, receipt, 4, 1153.62},   // 770,00 + 57,75 + 72,87 + 253,00
        {22, expense, 4, 1129.37},   // 770,00 + 57,75 + 48,62 + 253,00
        {25, writeOff, 1, 24.25},
        {28, order, 2, 61.44},       // 48,62 + 12,82
    };
    for (const Kind& k : kinds) {
        SCOPED_TRACE(k.code);
        Workbook book;
        Worksheet& sheet = *book.activeSheet();
        ASSERT_EQ(print(k.code, k.id, sheet), k.lines);
        const int base = StoreDocumentCellsOf(k.code)->baseRow;
        const int quantityColumn = k.code == 25 ? 30 : 34;
        double added = 0;
        for (int row = base + 1; row <= base + k.lines; ++row) {
            const double quantity = sheet.value(row, quantityColumn).number, price = sheet.value(row, 42).number;
            const double sum = sheet.value(row, 46).number;
            EXPECT_EQ(db::moneyText(StoreLineSum(quantity, price)), db::moneyText(sum))
                << sheet.text(row, 2).toStdString() << " " << quantity << " × " << price;
            added += sum;
        }
        EXPECT_EQ(db::moneyText(added), db::moneyText(k.total));
        EXPECT_EQ(db::moneyText(sheet.value(base + k.lines + 1, 46).number), db::moneyText(k.total));
        EXPECT_EQ(db::moneyText(WriteDocumentTotal(w.db(), k.code, k.id).value_or(0)), db::moneyText(k.total));
    }
}

// A document not executed says so in its title and at the foot of its pages, each kind in its own words
// (the goods not issued, not received, not written off; an order not approved); executed, it prints as
// it always has.
TEST_F(StoreDocumentPaperTest, ADocumentNotExecutedSaysSoInItsTitle)
{
    const long long salt = w.product(QStringLiteral("Соль"), 3);
    const long long receipt = w.receipt(QStringLiteral("П-1"), kDay, true);
    const long long salted = w.batch(receipt, salt, 3, 24.25);
    w.exec(QStringLiteral("insert into type_menu (tname, status) values (\"Основное\", 2)"));
    w.exec(QStringLiteral("insert into type_eating (ename, shname, status, id_type_menu) values (\"Сад\", \"Сад\", -1, %1)")
               .arg(w.value(QStringLiteral("select max(id) from type_menu")).toLongLong()));
    const long long expense = w.expenseDocument(QStringLiteral("Р-1"), kDay, true);
    w.expenseLine(expense, salted, 1, w.value(QStringLiteral("select max(id) from type_eating")).toLongLong());
    const long long writeOff = w.writeOff(QStringLiteral("С-1"), kDay, true);
    w.writeOffLine(writeOff, salted, 0.5);
    const long long order = w.order(QStringLiteral("З-1"), kDay);
    w.orderLine(order, salt, 2, 24.25);
    struct Kind {
        int code;
        long long id;
        const char* table;
        const char* mark;
    } const kinds[] = {
        {22, expense, "expence_docum", " (не выдано)"},
        {24, receipt, "receipt", " (не оприходовано)"},
        {25, writeOff, "spisanie", " (не списано)"},
        {28, order, "orders", " (не утверждено)"},
    };
    for (const Kind& k : kinds) {
        SCOPED_TRACE(k.table);
        EXPECT_EQ(StoreDocumentNotExecutedMark(k.code), QString::fromUtf8(k.mark));
        const int titleRow = StoreDocumentCellsOf(k.code)->headerRow - 2;
        for (const bool executed : {true, false}) {
            w.exec(QStringLiteral("update %1 set status=%2 where id=%3").arg(QString::fromLatin1(k.table)).arg(executed ? -1 : 0).arg(k.id));
            Workbook book;
            Worksheet& sheet = *book.activeSheet();
            sheet.setText(titleRow, 2, QStringLiteral("ЗАГОЛОВОК"));
            ASSERT_GT(print(k.code, k.id, sheet), 0);
            EXPECT_EQ(sheet.text(titleRow, 2), QStringLiteral("ЗАГОЛОВОК") + (executed ? QString() : QString::fromUtf8(k.mark)));
            EXPECT_EQ(sheet.pageSetup().value_or(SheetPageSetup{}).footerText.contains(QString::fromUtf8(k.mark).trimmed()), !executed);
        }
    }
}
