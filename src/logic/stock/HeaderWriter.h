#pragma once
#include <QDate>
#include <QString>
#include <functional>

class HeaderForm;
struct StoreDocumentState;
namespace db {
class Database;
}

// Checking and writing the header row of the document open in the store document editor. The checks
// follow the kind's header fields: a required field must be filled (a list: an item chosen), the norm
// of a food norm must be a non-negative number, and a document number must not be used by another
// document of the same kind dated in the same year; a used number is replaced by the next free one
// (without a question for copies, new write-offs and expenses made by other windows). A day menu dated
// on a day the organisation does not work is written only when the user agrees. Food norms also
// run their group rules. The row, with its total, comment and the rule's changes to other rows, is
// written in one transaction.
enum class HeaderOutcome {
    Written,              // written, or nothing to write
    Refused,              // a check refused; the window stays open
    CloseWithoutSaving,   // the user cancelled a food norm's group question that closes the window
};

class HeaderWriter {
public:
    // Writes the header when the document has changes. Returns true when it was written or there was
    // nothing to write; false after a refusal (the message shown, the focus on the field) or a failed
    // write (the error shown, nothing written). On success `state` holds the row's id, the changed mark
    // is cleared, `headerSaved` is set and a store document's copy mark is cleared.
    // `alsoWrite` runs inside the same transaction after the row is written (a receipt's batches take
    // its new date with it); `checked` runs once the fields have passed their checks, before anything is
    // written (the questions that decide what `alsoWrite` does); its false refuses the save (it has said
    // why), nothing written.
    static HeaderOutcome save(db::Database& database, StoreDocumentState& state, HeaderForm& form,
                              const std::function<void(db::Database&)>& alsoWrite = {},
                              const std::function<bool()>& checked = {});

    // The next free number of a document of `code` in the year of `date`: the greatest leading number
    // among that year's documents plus one ("1" when there are none).
    static QString nextNumberInYear(db::Database& database, int code, const QDate& date);
    // True when another document of `code` in the year of `date` (other than `exceptId`) has `number`,
    // letter case ignored.
    static bool numberTaken(db::Database& database, int code, const QString& number, const QDate& date,
                            long long exceptId);
    // "14.03.2026 (суббота) - выходной день: …" when the organisation does not work on `date` by the
    // working week of its settings (5 days: Saturday and Sunday off, 6 days: Sunday off); "" otherwise.
    static QString dayOffText(db::Database& database, const QDate& date);
    // The date of the document the header fields of a document of `code` hold (its first date
    // field); today when it has none.
    static QDate documentDate(int code, const HeaderForm& form);
    // The message of a failed write, ending with the database's reason.
    static QString writeFailureText(int code, const QString& reason);
};
