// The batches a store line chooses from: those that hold something on its document's day, and its own.
#include "StoreDatabase.h"

#include "logic/stock/BatchChoices.h"

#include <gtest/gtest.h>

namespace {

QStringList texts(const std::vector<BatchChoice>& choices)
{
    QStringList out;
    for (const BatchChoice& c : choices)
        out << c.text;
    return out;
}

TEST(BatchChoices, BatchesHoldingSomethingOnTheDayAndTheLinesOwnByProductAndDate)
{
    StoreDatabase w;
    const long long cabbage = w.product(QStringLiteral("Капуста"));
    const long long apples = w.product(QStringLiteral("яблоки"));
    const QString unit = w.value(QStringLiteral("select ename from ed_izmer where id=1")).toString();
    const QString currency = w.value(QStringLiteral("select shnamev from valuta where status=-1")).toString();
    const long long numbered = w.batch(w.receipt(QStringLiteral("17"), QDate(2020, 1, 10), true), cabbage, 10, 25.5);
    const long long unnumbered = w.batch(w.receipt(QString(), QDate(2020, 1, 11), true), cabbage, 4, 30);
    const long long balance = w.balanceBatch(cabbage, 3, 20, QDate(2030, 1, 1), QDate(2020, 1, 5));
    const long long apple = w.batch(w.receipt(QStringLiteral("18"), QDate(2020, 1, 12), true), apples, 2, 90);
    w.batch(w.receipt(QStringLiteral("19"), QDate(2020, 1, 12), false), apples, 5, 90);   // a draft receives nothing
    w.expenseLine(w.expenseDocument(QStringLiteral("1"), QDate(2020, 2, 1), true), numbered, 2.5);
    w.writeOffLine(w.writeOff(QStringLiteral("1"), QDate(2020, 2, 2), true), numbered, 1);
    w.writeOffLine(w.writeOff(QStringLiteral("2"), QDate(2020, 2, 2), true), unnumbered, 4);
    const auto line = [&](const QString& product, const QString& batch, const QString& quantity, const QString& price) {
        return QStringLiteral("%1 %2 количество = %3 %4 по цене %5 %6").arg(product, batch, quantity, unit, price, currency);
    };

    struct Case {
        QDate day;
        long long own;
        QStringList shown;
        QList<long long> keys;
    } cases[] = {
        // Before the receipts: only the balance entered on 05.01.
        {QDate(2020, 1, 6), 0, {line("Капуста", "05.01.2020-", "3,000", "20")}, {balance}},
        // The day of the expense counts it; the write-offs of the next day do not count yet.
        {QDate(2020, 2, 1), 0,
         {line("Капуста", "05.01.2020-", "3,000", "20"), line("Капуста", "10.01.2020  №17", "7,500", "25,5"),
          line("Капуста", "11.01.2020  б/н (" + QString::number(unnumbered) + ")", "4,000", "30"),
          line("яблоки", "12.01.2020  №18", "2,000", "90")},
         {balance, numbered, unnumbered, apple}},
        // An emptied batch is left out, unless it is the line's own.
        {QDate(2020, 2, 2), 0,
         {line("Капуста", "05.01.2020-", "3,000", "20"), line("Капуста", "10.01.2020  №17", "6,500", "25,5"),
          line("яблоки", "12.01.2020  №18", "2,000", "90")},
         {balance, numbered, apple}},
        {QDate(2020, 2, 2), unnumbered,
         {line("Капуста", "05.01.2020-", "3,000", "20"), line("Капуста", "10.01.2020  №17", "6,500", "25,5"),
          line("Капуста", "11.01.2020  б/н (" + QString::number(unnumbered) + ")", "0,000", "30"),
          line("яблоки", "12.01.2020  №18", "2,000", "90")},
         {balance, numbered, unnumbered, apple}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.day.toString(Qt::ISODate).toStdString() + " own " + std::to_string(c.own));
        const std::vector<BatchChoice> choices = StockBatchChoices(w.db(), c.day, c.own);
        EXPECT_EQ(texts(choices), c.shown);
        QList<long long> keys;
        for (const BatchChoice& choice : choices)
            keys << choice.batchId;
        EXPECT_EQ(keys, c.keys);
    }
}

}  // namespace
