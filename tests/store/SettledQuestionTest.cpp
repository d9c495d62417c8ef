// The question a change puts before it moves the books of settled inventories: per inventory its
// products apart from the count and the three furthest of them, the rest by their number and in the
// details; every figure it names is the books as they stand at that inventory's day, however many
// inventories of the store one change reaches and whatever moved between them.
#include "StoreDatabase.h"
#include "support/ScriptedMessages.h"

#include "logic/stock/SettledBooksCheck.h"
#include "logic/stock/StoreReports.h"
#include "platform/db/Database.h"

#include <QLocale>
#include <gtest/gtest.h>

#include <map>

namespace {

const QDate kReceived(2026, 8, 1), kFirst(2026, 8, 10), kIssued(2026, 8, 15), kSecond(2026, 8, 20), kChange(2026, 8, 5);

class SettledQuestion : public ::testing::Test {
protected:
    StoreDatabase file;
    std::vector<long long> products;
    std::map<long long, QString> names;

    void SetUp() override
    {
        const long long receipt = file.receipt(QStringLiteral("1"), kReceived, true);
        const long long expense = file.expenseDocument(QStringLiteral("1"), kIssued, true);
        // Five products on the books, 10 kg each; an expense between the counts takes 1 kg of each.
        for (int i = 0; i < 5; ++i) {
            const QString name = QStringLiteral("Продукт %1").arg(QChar(u'А' + i));
            products.push_back(file.product(name));
            names[products.back()] = name;
            file.expenseLine(expense, file.batch(receipt, products.back(), 10, 50), 1);
        }
        // Both counts agree with the books: settled.
        for (const QDate& day : {kFirst, kSecond}) {
            std::vector<StoreInventoryLine> lines = StoreInventory(file.db(), 1, day);
            for (StoreInventoryLine& line : lines) {
                line.counted = true;
                line.countedQuantity = line.book.quantity;
            }
            SaveStoreInventory(file.db(), 1, day, lines);
        }
    }

    static QString kg(double v) { return QLocale(QLocale::Russian, QLocale::Russia).toString(v, 'f', 3); }
    QString line(long long product, double counted, double was, double now)
    {
        const QString unit = file.value(QStringLiteral("select ename from ed_izmer where id=1")).toString();
        return QStringLiteral("%1, %2: фактически %3, по учету %4 -> %5").arg(names[product], unit, kg(counted), kg(was), kg(now));
    }
};

}  // namespace

TEST_F(SettledQuestion, NamesTheFurthestProductsOfEachInventoryAndTheRestInItsDetails)
{
    ScriptedMessages messages;
    messages.expect(QStringLiteral("Это изменение меняет учет на дату утвержденной инвентаризации"), MsgAnswer::No);
    file.db().beginTrans();
    BooksChange change;
    change.from = kChange;
    bool kept = true;
    {
        SettledBooksCheck check(file.db(), change);
        // A receipt under an earlier day: product i gets i + 1 kg more (product Д, the fifth, the most); a
        // write-off after the first count takes 0,5 kg of product А again.
        const long long receipt = file.receipt(QStringLiteral("2"), kChange, true);
        for (int i = 0; i < 5; ++i)
            file.batch(receipt, products[size_t(i)], i + 1, 50);
        const long long batchA = file.value(QStringLiteral("select min(id) from storage where id_product=%1").arg(products[0])).toLongLong();
        file.writeOffLine(file.writeOff(QStringLiteral("1"), QDate(2026, 8, 12), true), batchA, 0.5);
        kept = check.keep();
    }
    file.db().rollback();
    EXPECT_FALSE(kept);
    ASSERT_EQ(messages.requests().size(), 1u);
    const MessageRequest& asked = messages.requests().front();
    // Each count: 10 kg at the first, 9 at the second; the books after the change, the furthest first.
    const auto expected = [&](double counted, double writtenOffAfter) {
        QStringList lines;
        for (int i = 4; i >= 0; --i) {
            const double now = counted + i + 1 - (i == 0 ? writtenOffAfter : 0);
            lines << line(products[size_t(i)], counted, counted, now);
        }
        return lines;
    };
    const QStringList first = expected(10, 0), second = expected(9, 0.5);
    const QString heading = QStringLiteral("Инвентаризация склада «%1» на %2 (пересчитанное совпало с учетом)");
    const QString store = file.value(QStringLiteral("select name from STORAGES where IDSS=1")).toString();
    const QString firstHeading = heading.arg(store, kFirst.toString(QStringLiteral("dd.MM.yyyy")));
    const QString secondHeading = heading.arg(store, kSecond.toString(QStringLiteral("dd.MM.yyyy")));
    EXPECT_EQ(asked.text.toStdString(),
              QStringLiteral("Это изменение меняет учет на дату утвержденной инвентаризации, и он разойдется с пересчитанным:\n\n"
                             "%1: продуктов с расхождением 5, наибольшие:\n%2\n\n"
                             "%3: продуктов с расхождением 5, наибольшие:\n%4\n\n"
                             "Все расхождения — по кнопке «Подробнее...».\n\n"
                             "Сохранить изменение? Оставшуюся разницу можно будет оформить в окне инвентаризации.")
                  .arg(firstHeading, first.mid(0, 3).join(QLatin1Char('\n')), secondHeading, second.mid(0, 3).join(QLatin1Char('\n')))
                  .toStdString());
    EXPECT_EQ(asked.details.toStdString(), QStringLiteral("%1:\n%2\n\n%3:\n%4")
                                               .arg(firstHeading, first.join(QLatin1Char('\n')), secondHeading,
                                                    second.join(QLatin1Char('\n')))
                                               .toStdString());
}

TEST_F(SettledQuestion, AFewProductsAreNamedInTheQuestionItselfWithoutDetails)
{
    ScriptedMessages messages;
    messages.expect(QStringLiteral("Это изменение меняет учет на дату утвержденной инвентаризации"), MsgAnswer::Yes);
    file.db().beginTrans();
    BooksChange change;
    change.from = QDate(2026, 8, 16);
    bool kept = false;
    {
        SettledBooksCheck check(file.db(), change);
        const long long receipt = file.receipt(QStringLiteral("2"), change.from, true);
        file.batch(receipt, products[1], 2, 50);
        kept = check.keep();
    }
    file.db().commitTrans();
    EXPECT_TRUE(kept);
    ASSERT_EQ(messages.requests().size(), 1u);
    const MessageRequest& asked = messages.requests().front();
    EXPECT_TRUE(asked.details.isEmpty());
    // Only the second count is reached; the first stands.
    EXPECT_TRUE(asked.text.contains(QStringLiteral("на %1 (пересчитанное совпало с учетом): продуктов с расхождением 1:\n%2\n\n")
                                        .arg(kSecond.toString(QStringLiteral("dd.MM.yyyy")), line(products[1], 9, 9, 11))))
        << asked.text.toStdString();
    EXPECT_FALSE(asked.text.contains(kFirst.toString(QStringLiteral("dd.MM.yyyy"))));
    EXPECT_FALSE(asked.text.contains(QStringLiteral("Подробнее")));
}
