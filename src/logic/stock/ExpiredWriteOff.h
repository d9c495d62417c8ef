#pragma once
#include <QDate>
#include <QString>
#include <vector>

class HeaderForm;
struct StoreDocumentState;
namespace db {
class Database;
}

// The batches to write off as expired, and the offer a new write-off makes when it opens: every
// received batch whose use-by date has passed and that still has stock is written off into it. A batch
// is expired on a day when its use-by date lies before that day, as the issue sees it: a batch whose
// use-by date is the day itself may still be issued that day and is not written off. Each line takes
// the batch's exact remainder (to the thousandth, issues of later days counted), so a batch never goes
// below zero and no line is empty. The header, the lines and the total are written in one transaction.
// The automatic write-off of expired stock lists its batches here too.
class ExpiredWriteOff {
public:
    struct Line {
        long long batchId = 0;
        QString productName;
        double quantity = 0;
        double price = 0;   // the batch's, as the file gives it
    };
    enum Outcome { Declined, NothingFound, Written, Failed };

    // The lines a write-off dated `day` takes, in product-name order; empty when no batch with stock
    // received by that day expired before it (or the balance cannot be read). The day is the date of
    // the document the judgement serves, never the computer's date.
    static std::vector<Line> lines(db::Database& database, const QDate& day);
    // Asks, then writes the header of the new write-off (`state`, `form`) with the lines of a write-off
    // dated as its header is.
    static Outcome offer(db::Database& database, StoreDocumentState& state, HeaderForm& form);
    // The stock-balance queries other reports read, stored in the file for `day`.
    static void storeBalanceQueries(db::Database& database, const QDate& day);

    static const QString reason;   // "Истек срок реализации"
};
