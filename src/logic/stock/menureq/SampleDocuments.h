#pragma once
#include <QDate>
#include <QString>

class UnfinishedAction;
namespace db {
class Database;
}

// One example of each kind of store document in a new database, written only when the user asks for
// them at the first start, made from what the file already holds (plan-menu, dishes, meals, menu and
// eater types, products with their planned prices and units): a day menu with its dishes and 15 eaters
// of every eater type of its menu type, the approved menu-requirement computed from it, an order, an
// approved receipt whose batches hold the ordered quantities (the example day's need and as much again,
// so that the store keeps stock the reports show), the approved expense that issues the
// menu-requirement from those batches, a write-off of part of what the expense left, two suppliers and
// the vitaminisation journal's entries of what that menu-requirement issued of the vitamin preparations
// (IssuedVitaminDoses; none on a day that issues none). Every total is the sum of its document's lines.
//
// The examples never stand in the user's own books: they are dated `day` (the program passes the
// working day before today, SampleDocumentsDate), carry the number "Пример" and the comment SampleDocumentsComment, and
// RemoveSampleDocuments takes them out again with what they issued.
//
// Works on the working database (the menu-requirement expands dishes there), in one transaction.
// Returns true when everything was written; on a failure nothing is left written, the user is told
// "Произошла ошибка при создании файла базы данных. ..." and the result is false.
bool WriteSampleDocuments(const QDate& day);

// The day the examples are dated: the working day (Monday to Friday) before `today`, so that they
// stand in the journals' first week but never on today's day.
QDate SampleDocumentsDate(const QDate& today);

// The number and the comment that name a document as an example.
extern const QString SampleDocumentsNumber;    // "Пример"
extern const QString SampleDocumentsComment;

// What RemoveSampleDocuments did.
struct SampleRemoval {
    enum Outcome { Removed, NoneFound, Refused, Failed } outcome = NoneFound;
    int documents = 0;      // documents removed
    QString message;        // what the user is told
};

// Removes the example documents (day menu, menu-requirement, order, receipt with its batches, expense,
// write-off, journal entry) and the example suppliers nothing else refers to, in one transaction.
// Refused, with the documents named, while a document of the user's own takes from an example batch;
// a refusal or failure leaves the file as it was. `underWay`: the user's action the removal's commit
// stores, if any.
SampleRemoval RemoveSampleDocuments(db::Database& database, UnfinishedAction* underWay = nullptr);

// The command: asks, removes and tells what was done.
void RemoveSampleDocumentsCommand();
