#include "logic/stock/DocumentsAbsentFromCopy.h"

#include "logic/stock/StoreDocumentKinds.h"

#include "data/common/WindowCodes.h"
#include "platform/db/Database.h"
#include "platform/db/JetValue.h"
#include "platform/db/Recordset.h"
#include "platform/db/StoredValue.h"

#include <QDate>
#include <QHash>
#include <QStringList>
#include <algorithm>
#include <vector>

namespace {

// The rows of `table` by key: what tells a change of them (`fields`, as text), "" for a table the
// database lacks or a field it has not.
QHash<long long, QString> rowsOf(db::Database& database, const QString& table, const QString& key, const QStringList& fields)
{
    QHash<long long, QString> rows;
    if (!database.hasTable(table))
        return rows;
    auto rs = database.openRecordset(QStringLiteral("select * from [%1]").arg(table), db::RecordsetType::Snapshot);
    for (; !rs->eof(); rs->moveNext()) {
        QStringList values;
        for (const QString& field : fields)
            values << (rs->hasField(field) ? db::JetValue::toText(rs->value(field)).trimmed() : QString());
        rows.insert(rs->value(key).toLongLong(), values.join(QLatin1Char('\x1f')));
    }
    return rows;
}

}  // namespace

QStringList DocumentsAbsentFromCopy(db::Database& working, db::Database& copy)
{
    struct Named {
        QDate date;
        QString name;
    };
    std::vector<Named> found;
    // A document the copy lacks, or holds with another number, date, status (executed or a draft) or sum.
    const auto compare = [&](const QString& table, const QString& key, const QString& number, const QString& dateField,
                             const QStringList& facts, const QString& caption, const QString& changed) {
        if (!working.hasTable(table))
            return;
        const QStringList fields = QStringList{number, dateField} + facts;
        const QHash<long long, QString> kept = rowsOf(copy, table, key, fields);
        const QHash<long long, QString> now = rowsOf(working, table, key, fields);
        auto rs = working.openRecordset(QStringLiteral("select [%1], [%2], [%3] from [%4]").arg(key, number, dateField, table),
                                        db::RecordsetType::Snapshot);
        for (; !rs->eof(); rs->moveNext()) {
            const long long id = rs->value(0).toLongLong();
            const auto before = kept.constFind(id);
            if (before != kept.constEnd() && *before == now.value(id))
                continue;
            const QDate date = db::stored::dayOf(rs->value(2));
            const QString numbered = db::JetValue::toText(rs->value(1)).trimmed();
            found.push_back({date, QStringLiteral("%1%2 от %3%4")
                                       .arg(caption, numbered.isEmpty() ? QString() : QStringLiteral(" № ") + numbered,
                                            date.toString(QStringLiteral("dd.MM.yyyy")),
                                            before == kept.constEnd() ? QString() : QStringLiteral(" (") + changed + QLatin1Char(')'))});
        }
    };
    for (const int code : {StoreKindDayMenu, StoreKindExpense, StoreKindReceipt, StoreKindWriteOff, StoreKindOrder}) {
        const StoreKind* kind = storeKind(code);
        if (!kind || kind->dateField.isEmpty() || kind->numberField < 0)
            continue;
        QStringList facts;
        for (const QString& field : {QStringLiteral("status"), QStringLiteral("SUM")})
            for (const auto& f : kind->fields)
                if (f.dbName.compare(field, Qt::CaseInsensitive) == 0)
                    facts << f.dbName;
        compare(kind->headerTable, QStringLiteral("id"), kind->fields.at(size_t(kind->numberField)).dbName, kind->dateField, facts,
                code == StoreKindDayMenu ? QStringLiteral("Меню на день") : kindSingularCaption(code), QStringLiteral("изменен после копии"));
    }
    // The saved menu-requirements: a new one, or one approved or numbered anew since.
    compare(QStringLiteral("menutr"), QStringLiteral("IDM"), QStringLiteral("nom_m"), QStringLiteral("date"), {QStringLiteral("status")},
            QStringLiteral("Меню-требование"), QStringLiteral("изменено после копии"));
    std::stable_sort(found.begin(), found.end(), [](const Named& a, const Named& b) { return a.date < b.date; });
    QStringList names;
    for (const Named& n : found)
        names << n.name;
    // The tech cards made or renamed since, by name.
    if (working.hasTable(QStringLiteral("card_recipes"))) {
        const QHash<long long, QString> kept = rowsOf(copy, QStringLiteral("card_recipes"), QStringLiteral("id"), {QStringLiteral("cname")});
        auto rs = working.openRecordset(QStringLiteral("select id, cname from card_recipes order by cname, id"), db::RecordsetType::Snapshot);
        for (; !rs->eof(); rs->moveNext()) {
            const auto before = kept.constFind(rs->value(0).toLongLong());
            const QString name = db::JetValue::toText(rs->value(1)).trimmed();
            if (before == kept.constEnd())
                names << QStringLiteral("Технологическая карта «%1»").arg(name);
            else if (*before != name)
                names << QStringLiteral("Технологическая карта «%1» (прежде «%2»)").arg(name, *before);
        }
    }
    return names;
}

