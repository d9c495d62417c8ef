#include "store/DocumentTotal.h"

#include "data/common/AppState.h"
#include "platform/db/Database.h"
#include "platform/db/JetValue.h"

#include <QString>

namespace {

struct TotalSource {
    int code;
    const char* header;      // the header table
    const char* lines;       // the line table
    bool pricedByBatch;      // the lines' price is that of the batch they draw on
};

const TotalSource kSources[] = {
    {22, "expence_docum", "expense", true},
    {24, "receipt", "storage", false},
    {25, "spisanie", "spisanie_point", true},
    {28, "orders", "order_point", false},
};

const TotalSource* sourceFor(int code)
{
    for (const TotalSource& s : kSources)
        if (s.code == code)
            return &s;
    return nullptr;
}

}  // namespace

std::optional<double> WriteDocumentTotal(db::Database& database, int code, long long documentId)
{
    const TotalSource* source = sourceFor(code);
    if (!source)
        return std::nullopt;
    const QString header = QString::fromLatin1(source->header);
    const QString sumSql =
        source->pricedByBatch
            ? QStringLiteral("select sum(s.cost*u.quantity) as summa from %1 as u,storage as s where "
                             "s.id=u.id_storage and u.id_%2=%3")
                  .arg(QString::fromLatin1(source->lines), header)
                  .arg(documentId)
            : QStringLiteral("select sum(cost*u.quantity) as summa from %1 as u where u.id_%2=%3")
                  .arg(QString::fromLatin1(source->lines), header)
                  .arg(documentId);
    double total = 0;
    {
        auto rs = database.openRecordset(sumSql, db::RecordsetType::Snapshot);
        if (!rs->eof())
            total = db::JetValue::toNumber(rs->value(0)).value_or(0.0);
    }
    total = db::JetValue::roundHalfEven(total, appState().roundingDigits);
    database.execute(QStringLiteral("update %1 set [SUM]=%2 where id=%3")
                         .arg(header, QString::number(total, 'g', 17))
                         .arg(documentId));
    return total;
}

void UpdateDocumentTotal(int code, long long documentId)
{
    db::Database* database = currentDatabase();
    if (!database)
        return;
    try {
        WriteDocumentTotal(*database, code, documentId);
    } catch (const std::exception&) {
    }
}
