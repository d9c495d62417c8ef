#pragma once
#include <QDate>
#include <QString>
#include <vector>

namespace db {
class Database;
}

// The batches a line of an expense or a write-off dated `date` may take from: every batch received by
// that day that holds something at its end (as the batch-balance service counts it), and the line's own
// batch `ownBatchId` whatever it holds; by product name, then by the batch's date. Each is named as
// "Капуста 10.01.2020  №17 количество = 6,500 кг по цене 25,5 руб." (a batch entered as a balance:
// its date and "-"; a receipt without a number: "б/н (id)"). A failing query gives what could be read.
struct BatchChoice {
    long long batchId = 0;
    QString text;
};
std::vector<BatchChoice> StockBatchChoices(db::Database& database, const QDate& date, long long ownBatchId);
