#pragma once
#include <QByteArray>
#include <QDate>
#include <QString>
#include <vector>

namespace db {
class Database;
}

// The approved store documents of a period written for an accounting program: receipts, expenses and
// write-offs with their lines, and the balances at the start of the period, as the XML file described
// by "Обмен/store-documents.xsd" in the program folder. Quantities are in the unit of each batch, to the
// thousandth; prices and sums in roubles, a line's sum being its stored quantity (finer than the
// thousandth written, where it is) times its batch's price to the kopeck, as its document adds it
// (StoreLineSum), and a document's total the sum of its lines: the document's stored sum.

struct ExportedLine {
    long long productId = 0;
    QString product;
    QString productCode;
    long long unitId = 0;
    QString unit;
    long long storeId = 0;
    QString store;
    long long supplierId = 0;   // the supplier of the batch (0: a batch entered as a balance)
    QString supplier;
    double quantity = 0;
    double price = 0;
    double sum = 0;
    QDate useBy;                // invalid: none
    QString reason;             // a write-off line's reason
};

struct ExportedDocument {
    enum Kind { Receipt, Expense, WriteOff, OpeningBalance };
    Kind kind = Receipt;
    long long id = 0;           // the document's row (0 for the opening balances)
    QString number;
    QDate date;
    long long supplierId = 0;   // a receipt's supplier
    QString supplier;
    QString comment;
    std::vector<ExportedLine> lines;
    double total = 0;
};

// Which documents: the days `from` to `to` (both counted) and the kinds asked.
struct StoreExportScope {
    QDate from;
    QDate to;
    bool receipts = true;
    bool expenses = true;
    bool writeOffs = true;
    bool openingBalances = false;   // the batches held at the end of the day before `from`
};

// The approved documents of the scope by date, kind and number, each with its lines. Throws
// db::DbError when the database cannot be read.
std::vector<ExportedDocument> StoreDocumentsForExport(db::Database& database, const StoreExportScope& scope);

// The file's text (UTF-8) for the documents, naming the organisation and the period.
QByteArray StoreDocumentsXml(const std::vector<ExportedDocument>& documents, const QString& organisation, const QDate& from,
                             const QDate& to);

// The kind's name in the file ("receipt", "expense", "writeOff", "openingBalance").
QString ExportedKindName(ExportedDocument::Kind kind);

// The schema's file name in the program's exchange folder.
inline QString StoreDocumentsSchemaName() { return QStringLiteral("store-documents.xsd"); }
