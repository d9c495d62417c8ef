#include "logic/stock/NewPeriodDatabase.h"

#include "data/common/SqlLiterals.h"
#include "logic/stock/DocumentTotal.h"
#include "logic/stock/StoreReports.h"
#include "platform/db/Database.h"
#include "platform/db/JetValue.h"
#include "platform/db/Recordset.h"
#include "platform/db/StoredValue.h"

#include <QHash>
#include <QSet>
#include <map>
#include <utility>

namespace {

using db::stored::whole;

// What a new batch takes over from the old one as it stands; the quantity, the receipt, the balance
// flag and its dates are the new batch's own.
bool carriedOver(const QString& field)
{
    static const QSet<QString> own = {QStringLiteral("id"), QStringLiteral("quantity"), QStringLiteral("id_receipt"),
                                      QStringLiteral("status"), QStringLiteral("rddate"), QStringLiteral("rdtime"),
                                      QStringLiteral("sum_nds")};
    return !own.contains(field.toLower());
}

}  // namespace

const QStringList& NewPeriodEmptiedTables()
{
    // Lines before their documents.
    static const QStringList tables = {
        QStringLiteral("expense"),        QStringLiteral("expence_docum"),  QStringLiteral("spisanie_point"),
        QStringLiteral("spisanie"),       QStringLiteral("return_point"),   QStringLiteral("return_on_storage"),
        QStringLiteral("supplier_return"), QStringLiteral("storage"),       QStringLiteral("receipt"),
        QStringLiteral("order_point"),    QStringLiteral("orders"),         QStringLiteral("ZAKAZ"),
        QStringLiteral("quantity_eating"), QStringLiteral("day_menu_point"), QStringLiteral("day_menu"),
        QStringLiteral("MENUTR_POINT"),   QStringLiteral("MENUTM"),         QStringLiteral("MENUTR"),
        QStringLiteral("MENUTR_POINT1"),  QStringLiteral("MENUTM1"),        QStringLiteral("MENUTR1"),
        QStringLiteral("vitamin_report"), QStringLiteral("VREM_TAB"),       QStringLiteral("VREM_OS"),
        QStringLiteral("VREM_TAB_KOL"),   QStringLiteral("VREMAUTOZ"),      QStringLiteral("VREMANPROD"),
        QStringLiteral("VREMTABLANALIZ"),
    };
    return tables;
}

NewPeriodCounts FillNewPeriodDatabase(db::Database& source, db::Database& target, const QDate& date,
                                      const std::function<void(int, int)>& progress)
{
    NewPeriodCounts counts;
    const std::vector<StoreBalanceLine> balances = StoreBalancesAt(source, 0, date);

    // The old batches as they stand, with the supplier of their receipt.
    QHash<long long, QHash<QString, QVariant>> batches;
    QHash<long long, long long> suppliers;
    {
        auto rs = source.openRecordset(QStringLiteral("select * from storage"), db::RecordsetType::Snapshot);
        const QStringList fields = rs->fieldNames();
        for (; !rs->eof(); rs->moveNext()) {
            QHash<QString, QVariant> row;
            for (int i = 0; i < fields.size(); ++i)
                row.insert(fields[i], rs->value(i));
            batches.insert(whole(rs->value(QStringLiteral("id"))), row);
        }
        rs = source.openRecordset(QStringLiteral("select s.id, r.id_supplier from storage as s inner join receipt as r on "
                                                 "r.id=s.id_receipt where s.status=false or s.status is null"),
                                  db::RecordsetType::Snapshot);
        for (; !rs->eof(); rs->moveNext())
            suppliers.insert(whole(rs->value(0)), whole(rs->value(1)));
    }

    const int total = int(balances.size());
    target.beginTrans();
    try {
        for (const QString& table : NewPeriodEmptiedTables())
            if (target.hasTable(table))
                target.execute(QStringLiteral("DELETE FROM %1").arg(table));

        std::map<std::pair<long long, long long>, long long> receipts;   // (store, supplier) -> receipt
        auto receiptRows = target.openRecordset(QStringLiteral("select * from receipt"));
        auto batchRows = target.openRecordset(QStringLiteral("select * from storage"));
        const QStringList batchFields = batchRows->fieldNames();
        int done = 0;
        for (const StoreBalanceLine& b : balances) {
            const long long supplier = suppliers.value(b.batchId, 0);
            long long& receipt = receipts[{b.storeId, supplier}];
            if (receipt == 0) {
                receiptRows->addNew();
                receipt = receiptRows->value(QStringLiteral("id")).toLongLong();
                receiptRows->setValue(QStringLiteral("№docum"), QStringLiteral("Ввод остатков"));
                receiptRows->setValue(QStringLiteral("id_supplier"), supplier);
                receiptRows->setValue(QStringLiteral("rdate"), date);
                receiptRows->setValue(QStringLiteral("status"), true);
                receiptRows->setValue(QStringLiteral("comment"),
                                      QStringLiteral("Остатки склада \"%1\" на конец дня %2").arg(b.store, date.toString(QStringLiteral("dd.MM.yyyy"))));
                receiptRows->update();
                ++counts.receipts;
            }
            const QHash<QString, QVariant> old = batches.value(b.batchId);
            batchRows->addNew();
            for (const QString& field : batchFields)
                if (carriedOver(field) && old.contains(field))
                    batchRows->setValue(field, old.value(field));
            batchRows->setValue(QStringLiteral("quantity"), b.quantity);
            batchRows->setValue(QStringLiteral("id_receipt"), receipt);
            batchRows->setValue(QStringLiteral("status"), false);
            batchRows->update();
            ++counts.batches;
            if (progress)
                progress(++done, total);
        }
        receiptRows.reset();
        batchRows.reset();
        for (const auto& entry : receipts)
            WriteDocumentTotal(target, 24, entry.second);
        target.commitTrans();
    } catch (...) {
        try {
            target.rollback();
        } catch (...) {
        }
        throw;
    }
    return counts;
}

QDate FirstDayOfFile(db::Database& database)
{
    auto rs = database.openRecordset(QStringLiteral("select min(rdate) as d from receipt where [№docum]=?"), db::RecordsetType::Snapshot,
                                     {QStringLiteral("Ввод остатков")});
    const QDate carried = rs->eof() ? QDate() : db::stored::dayOf(rs->value(0));
    return carried.isValid() ? carried.addDays(1) : QDate();
}

QDate NewDocumentDay(db::Database& database, const QDate& today)
{
    const QDate first = FirstDayOfFile(database);
    return first.isValid() && today < first ? first : today;
}
