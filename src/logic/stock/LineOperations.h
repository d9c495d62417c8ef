#pragma once
#include <QList>
#include <QString>

struct StoreDocumentState;
namespace db {
class Database;
}

// Deleting and moving the lines of the document open in the store document editor. Each command is
// one transaction with the document's total, so a failure leaves every line in place. A receipt's
// batch that an expense or a write-off draws on is never deleted: the command is refused, naming
// the documents, since their lines would be left pointing at nothing.
class LineOperations {
public:
    // One row of the line list: the line's id and, for a day menu, the eater type of the row.
    struct Row {
        long long lineId = 0;
        long long eaterTypeId = 0;
    };

    // Deletes every line (a day menu's eater counts with them) and rewrites the total. False after a
    // refusal or a failed write (the message shown); nothing is deleted then.
    static bool deleteAll(db::Database& database, const StoreDocumentState& state);
    // Removes a document the user leaves without saving: its lines (a day menu's eater counts with
    // them) and its header row, in one transaction. A receipt whose batches were issued meanwhile is
    // refused like its lines. True when nothing of it is left.
    static bool discardDocument(db::Database& database, const StoreDocumentState& state);
    // Deletes the given rows: a day-menu row deletes its eater type's count, and the line when no count
    // is left. Returns the number of rows deleted, -1 after a refusal (the issued batches, the user's
    // «Нет» to a change of settled books) or -2 after a failed write (the message shown); nothing is
    // deleted then.
    static int deleteRows(db::Database& database, const StoreDocumentState& state, const QList<Row>& rows);
    // The sum of a food norm's per-meal norms; empty when it has none.
    static QString normLinesSum(db::Database& database, long long normId);
    // What day menu `dayMenuId` holds as stored: its header row, its lines and their eater counts, every
    // column as text. Two readings differ when anything of the day changed between them (empty when the
    // database could not be read). Without `withHeader`, only the lines and their counts: what the day
    // serves, apart from its cost basis and total.
    static QString dayMenuContent(db::Database& database, long long dayMenuId, bool withHeader = true);

    // Moves a day-menu line up (-1) or down (+1) among `lineOrder`, the distinct line ids in the order
    // the list shows them: the line changes places with its neighbour, taking its dish, meal and eater
    // counts along. In a menu listed by meals a line moves only within its meal. Returns the id under
    // which the moved line now stands (0 when nothing moved).
    static long long moveDayMenuLine(db::Database& database, const QList<long long>& lineOrder, long long lineId,
                                     int direction, bool groupedByMeals);

    // The documents whose expense or write-off lines draw on the batches listed, as "Расход № 3 от
    // 10.03.2026" (empty when none does).
    static QStringList issuesOfBatches(db::Database& database, const QList<long long>& batchIds);
};
