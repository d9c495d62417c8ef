/*
 * Keeps a table tying a store's inventory of a day to the write-off and receipt made from it. New
 * documents are linked directly by LinkInventoryDocument; for a database without the table,
 * RecoverInventoryDocumentLinks rebuilds the links by parsing the comments of existing documents.
 * The comment text is therefore a format shared by InventoryDocumentsComment and the recovery.
 */
#include "data/maintenance/InventoryDocumentLinks.h"

#include "data/common/SqlLiterals.h"
#include "data/schema/CatalogueRow.h"
#include "data/schema/SchemaEngine.h"
#include "platform/db/Database.h"
#include "platform/db/JetValue.h"
#include "platform/db/Recordset.h"
#include "platform/db/StoredValue.h"

#include <QDateTime>
#include <QHash>
#include <QSet>
#include <QRegularExpression>

namespace {

const CatalogueRow::Field kLinkFields[] = {
    {"IDINVD", daocode::Long, 4, daoattr::Counter},    {"IDSS", daocode::Long, 4, daoattr::Fixed},
    {"idate", daocode::Date, 8, daoattr::Fixed},       {"id_spisanie", daocode::Long, 4, daoattr::Fixed},
    {"id_receipt", daocode::Long, 4, daoattr::Fixed},
};
const CatalogueRow kLinkTable{"INVENT_DOCS", kLinkFields, "PrimaryKey", "+IDINVD"};

// Used both to write the date into the comment and to parse it; the digits in the recovery's
// pattern must agree with it.
const char kDayFormat[] = "dd.MM.yyyy";

using db::stored::whole;

// The stores by name, a name two stores share left out: its documents cannot be told apart.
QHash<QString, long long> storesByName(db::Database& database)
{
    // Shared names are removed after the loop, not at the second occurrence, because a third store
    // of the same name would otherwise be entered again.
    QHash<QString, long long> stores;
    QSet<QString> shared;
    auto rs = database.openRecordset(QStringLiteral("select IDSS, name from STORAGES"), db::RecordsetType::Snapshot);
    for (; !rs->eof(); rs->moveNext()) {
        const QString name = db::JetValue::toText(rs->value(1));
        if (stores.contains(name))
            shared.insert(name);
        stores.insert(name, whole(rs->value(0)));
    }
    for (const QString& name : shared)
        stores.remove(name);
    return stores;
}

}  // namespace

// Changing this wording requires the pattern in RecoverInventoryDocumentLinks to change with it,
// and comments already stored keep the old form.
QString InventoryDocumentsComment(const QString& storeName, const QDate& date)
{
    return QStringLiteral("Инвентаризация склада «%1» на %2").arg(storeName, date.toString(QLatin1String(kDayFormat)));
}

void PrepareInventoryDocumentLinks(db::Database& database)
{
    kLinkTable.createIfMissing(database);
}

// An id of 0 stands for no document of that kind, as the recovery passes it.
void LinkInventoryDocument(db::Database& database, long long storeId, const QDate& date, long long writeOffId, long long receiptId)
{
    database.execute(QStringLiteral("insert into INVENT_DOCS (IDSS, idate, id_spisanie, id_receipt) values (?, ?, ?, ?)"),
                     {storeId, date, writeOffId, receiptId});

}

void RecoverInventoryDocumentLinks(db::Database& database)
{
    // The link table's presence means there is nothing to recover, so this has to run before
    // anything else creates the table, or the older documents stay unlinked.
    if (!database.hasTable(QStringLiteral("INVENT")) || database.hasTable(QString::fromLatin1(kLinkTable.tableName)))
        return;
    PrepareInventoryDocumentLinks(database);
    const QHash<QString, long long> stores = storesByName(database);
    // The greedy group lets a store name contain "»": it runs to the last "» на " that is followed
    // by a date.
    static const QRegularExpression note(QStringLiteral("^Инвентаризация склада «(.*)» на (\\d\\d\\.\\d\\d\\.\\d{4})$"));
    for (const auto& [table, dateField] : {std::pair{QStringLiteral("spisanie"), QStringLiteral("wdate")},
                                           std::pair{QStringLiteral("receipt"), QStringLiteral("rdate")}}) {
        auto rs = database.openRecordset(
            QStringLiteral("select id, comment, %1 from %2 order by id").arg(dateField, table),
            db::RecordsetType::Snapshot);
        for (; !rs->eof(); rs->moveNext()) {
            const QRegularExpressionMatch m = note.match(db::JetValue::toText(rs->value(1)));
            const QDate date = QDate::fromString(m.captured(2), QLatin1String(kDayFormat));
            // Without a match the captures are empty and the date is invalid. The date test also
            // drops a well-formed but impossible day such as 31.02.2024.
            if (!m.hasMatch() || !stores.contains(m.captured(1)) || !date.isValid())
                continue;
            // The documents were made dated the inventory's day; one moved to another day since is
            // no longer the settlement of that count.
            if (rs->value(2).toDateTime().date() != date)
                continue;
            const long long id = whole(rs->value(0));
            const bool writeOff = table == QLatin1String("spisanie");
            // Makes one row per document, so an inventory that had both a write-off and a receipt
            // gets two rows, each with 0 in the other column.
            LinkInventoryDocument(database, stores.value(m.captured(1)), date, writeOff ? id : 0, writeOff ? 0 : id);
        }
    }
}
