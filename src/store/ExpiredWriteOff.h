#pragma once
#include <QDate>
#include <QString>
#include <vector>

class HeaderForm;
struct StoreDocumentState;
namespace db {
class Database;
}

// The offer a new write-off makes when it opens: every received batch whose use-by date has passed
// and that still has stock is written off into it. A batch counts as expired when its use-by date lies
// before today; once such a batch exists, batches expiring today go with it. Each line takes the
// batch's exact remainder (to the thousandth), so a batch never goes below zero and no line is
// empty. The header, the lines and the total are written in one transaction.
class ExpiredWriteOff {
public:
    struct Line {
        long long batchId = 0;
        QString productName;
        double quantity = 0;
    };
    enum Outcome { Declined, NothingFound, Written, Failed };

    // The lines the write-off would take on `today`, in product-name order; empty when no batch expired
    // before today with stock.
    static std::vector<Line> lines(db::Database& database, const QDate& today);
    // Asks, then writes the header of the new write-off (`state`, `form`) with the lines.
    static Outcome offer(db::Database& database, StoreDocumentState& state, HeaderForm& form,
                         const QDate& today = QDate::currentDate());
    // The stock-balance queries other reports read, stored in the file for `today`.
    static void storeBalanceQueries(db::Database& database, const QDate& today);

    static const QString reason;   // "Истек срок реализации"
};
