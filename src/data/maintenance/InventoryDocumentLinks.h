#pragma once
#include <QDate>
#include <QString>

namespace db {
class Database;
}

// The link of an inventory (a store's count on a day) to the documents made from it to settle its
// differences: a row of table INVENT_DOCS per document, holding the store's key, the day and the key of
// the write-off or the receipt. The papers of the count find their documents through it, so renaming a
// store, a product or a supplier changes none of their figures. The table is made together with the
// counts' table; a file whose documents were linked only by their comment gets its links once, when it
// is opened.

// The note the documents made from an inventory carry in their comment, for the reader of the journals.
QString InventoryDocumentsComment(const QString& storeName, const QDate& date);

// Makes the table of the links when the file has none yet.
void PrepareInventoryDocumentLinks(db::Database& database);

// Notes that write-off `writeOffId` or receipt `receiptId` (the other one 0) settles the inventory of
// store `storeId` on `date`. Throws when the database refuses.
void LinkInventoryDocument(db::Database& database, long long storeId, const QDate& date, long long writeOffId, long long receiptId);

// The opening's step for a file that has counts but no table of the links: makes the table and links
// each write-off and receipt whose comment is the note of an inventory of a store that still bears the
// name the note gives (one store of that name). Documents whose store cannot be told stay unlinked.
// Throws when the database refuses.
void RecoverInventoryDocumentLinks(db::Database& database);
