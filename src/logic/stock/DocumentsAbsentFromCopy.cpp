#include "logic/stock/DocumentsAbsentFromCopy.h"

#include "logic/stock/StoreDocumentKinds.h"

#include "data/common/WindowCodes.h"
#include "platform/db/Database.h"
#include "platform/db/JetValue.h"
#include "platform/db/Recordset.h"
#include "platform/db/StoredValue.h"

#include <QDate>
#include <QHash>
#include <QSet>
#include <QStringList>
#include <algorithm>
#include <cstring>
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

// The columns of `table` in both files, but for `leftOut` (its own key, its document's link): what a
// line is made of, compared between them. None when either lacks the table.
QStringList sharedColumns(db::Database& working, db::Database& copy, const QString& table, const QStringList& leftOut)
{
    if (!working.hasTable(table) || !copy.hasTable(table))
        return {};
    const auto columns = [&](db::Database& database) {
        return database.openRecordset(QStringLiteral("select * from [%1] where 0=1").arg(table), db::RecordsetType::ForwardOnly)->fieldNames();
    };
    const QStringList inCopy = columns(copy);
    QStringList shared;
    for (const QString& column : columns(working))
        if (inCopy.contains(column, Qt::CaseInsensitive) && !leftOut.contains(column, Qt::CaseInsensitive))
            shared << column;
    return shared;
}

// What the lines of each document hold, by the document's key: one pass over the lines' table, each line
// hashed from its `columns` (and what `nested` holds of it, by the line's `key`) and summed into its
// document's digest, whatever the order of the lines and whatever their own keys. A document with no
// lines has none.
QHash<long long, quint64> lineDigests(db::Database& database, const QString& table, const QString& link, const QString& key,
                                      const QStringList& columns, const QHash<long long, quint64>& nested = {})
{
    QHash<long long, quint64> digests;
    if (!database.hasTable(table))
        return digests;
    QStringList selected{QStringLiteral("[%1]").arg(link), QStringLiteral("[%1]").arg(key)};
    for (const QString& column : columns)
        selected << QStringLiteral("[%1]").arg(column);
    auto rs = database.openRecordset(QStringLiteral("select %1 from [%2]").arg(selected.join(QStringLiteral(", ")), table),
                                     db::RecordsetType::ForwardOnly);
    // Mixes a 64-bit value into a running hash, spread over all 64 bits.
    const auto mix = [](quint64 h, quint64 v) {
        h = (h ^ v) * 0xff51afd7ed558ccdULL;
        return h ^ (h >> 32);
    };
    const int count = rs->fieldCount();
    for (; !rs->eof(); rs->moveNext()) {
        quint64 h = 0x9e3779b97f4a7c15ULL;
        for (int i = 2; i < count; ++i) {
            // A number by its value (1 and 1.0 alike), text by its characters, an empty value apart.
            const QVariant value = rs->value(i);
            switch (value.typeId()) {
            case QMetaType::Double:
            case QMetaType::Float:
            case QMetaType::Int:
            case QMetaType::UInt:
            case QMetaType::LongLong:
            case QMetaType::ULongLong:
            case QMetaType::Bool: {
                const double number = value.toDouble() + 0.0;   // -0 as 0
                quint64 bits = 0;
                std::memcpy(&bits, &number, sizeof bits);
                h = mix(h, bits);
                break;
            }
            default:
                h = mix(h, value.isNull() ? 0x5bd1e995ULL : quint64(qHash(db::JetValue::toText(value), 0x27d4eb2dULL)) + 1);
                break;
            }
            h = mix(h, quint64(i));
        }
        // The rows hanging from the line, then the line's hash summed into its document's: the same lines
        // give the same sum in any order.
        h = mix(h, nested.value(rs->value(1).toLongLong()));
        digests[rs->value(0).toLongLong()] += h;
    }
    return digests;
}

// A kind's lines in both files: a document whose lines differ, its header alike, changed after the copy.
struct Lines {
    QString table, link, key;
    // Rows hanging from each line (the eater counts of a day menu's dish line): their table, link, key.
    QString nestedTable, nestedLink, nestedKey;
};

// The documents whose lines are not the same in the working file and in the copy, by key (the caller
// tells a document the copy lacks as new). A copy without the table holds no lines.
QSet<long long> changedLines(db::Database& working, db::Database& copy, const Lines& lines)
{
    QSet<long long> changed;
    if (!working.hasTable(lines.table))
        return changed;
    const QStringList columns = sharedColumns(working, copy, lines.table, {lines.link, lines.key});
    const QStringList nestedColumns =
        lines.nestedTable.isEmpty() ? QStringList() : sharedColumns(working, copy, lines.nestedTable, {lines.nestedLink, lines.nestedKey});
    const auto digests = [&](db::Database& database) {
        QHash<long long, quint64> nested;
        if (!lines.nestedTable.isEmpty())
            nested = lineDigests(database, lines.nestedTable, lines.nestedLink, lines.nestedKey, nestedColumns);
        return lineDigests(database, lines.table, lines.link, lines.key, columns, nested);
    };
    const QHash<long long, quint64> now = digests(working);
    const QHash<long long, quint64> kept = digests(copy);
    for (auto it = now.constBegin(); it != now.constEnd(); ++it)
        if (kept.value(it.key()) != it.value())
            changed.insert(it.key());
    for (auto it = kept.constBegin(); it != kept.constEnd(); ++it)
        if (!now.contains(it.key()))
            changed.insert(it.key());
    return changed;
}

}  // namespace

QStringList DocumentsAbsentFromCopy(db::Database& working, db::Database& copy)
{
    struct Named {
        QDate date;
        QString name;
    };
    std::vector<Named> found;
    // A document the copy lacks, or holds with another number, date, status (executed or a draft) or sum,
    // or with other lines.
    const auto compare = [&](const QString& table, const QString& key, const QString& number, const QString& dateField,
                             const QStringList& facts, const Lines& lines, const QString& caption, const QString& changed) {
        if (!working.hasTable(table))
            return;
        const QStringList fields = QStringList{number, dateField} + facts;
        const QHash<long long, QString> kept = rowsOf(copy, table, key, fields);
        const QHash<long long, QString> now = rowsOf(working, table, key, fields);
        const QSet<long long> otherLines = changedLines(working, copy, lines);
        auto rs = working.openRecordset(QStringLiteral("select [%1], [%2], [%3] from [%4]").arg(key, number, dateField, table),
                                        db::RecordsetType::Snapshot);
        for (; !rs->eof(); rs->moveNext()) {
            const long long id = rs->value(0).toLongLong();
            const auto before = kept.constFind(id);
            if (before != kept.constEnd() && *before == now.value(id) && !otherLines.contains(id))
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
        Lines lines{kind->linesTable, kind->lineLink, kind->lineKey, {}, {}, {}};
        if (code == StoreKindDayMenu)
            lines = {kind->linesTable, kind->lineLink, kind->lineKey, QStringLiteral("quantity_eating"), QStringLiteral("id_day_menu_point"),
                     QStringLiteral("id")};
        compare(kind->headerTable, QStringLiteral("id"), kind->fields.at(size_t(kind->numberField)).dbName, kind->dateField, facts, lines,
                code == StoreKindDayMenu ? QStringLiteral("Меню на день") : kindSingularCaption(code), QStringLiteral("изменен после копии"));
    }
    // The saved menu-requirements: a new one, or one approved or numbered anew since.
    compare(QStringLiteral("menutr"), QStringLiteral("IDM"), QStringLiteral("nom_m"), QStringLiteral("date"), {QStringLiteral("status")},
            Lines{QStringLiteral("menutr_point"), QStringLiteral("IDM"), QStringLiteral("IDMP"), {}, {}, {}}, QStringLiteral("Меню-требование"), QStringLiteral("изменено после копии"));
    std::stable_sort(found.begin(), found.end(), [](const Named& a, const Named& b) { return a.date < b.date; });
    QStringList names;
    for (const Named& n : found)
        names << n.name;
    // The tech cards made, renamed or changed since (their own values, ingredients, outputs, vitamins), by name.
    if (working.hasTable(QStringLiteral("card_recipes"))) {
        const QHash<long long, QString> kept = rowsOf(copy, QStringLiteral("card_recipes"), QStringLiteral("id"), {QStringLiteral("cname")});
        QSet<long long> changed;
        for (const Lines& lines : {Lines{QStringLiteral("card_recipes"), QStringLiteral("id"), QStringLiteral("id"), {}, {}, {}},
                                   Lines{QStringLiteral("recipes"), QStringLiteral("id_card_recipes"), QStringLiteral("id"), {}, {}, {}},
                                   Lines{QStringLiteral("output"), QStringLiteral("id_card_recipe"), QStringLiteral("id"), {}, {}, {}},
                                   Lines{QStringLiteral("CARD_VITAMIN"), QStringLiteral("id_card_recipes"), QStringLiteral("IDcv"), {}, {}, {}}})
            changed.unite(changedLines(working, copy, lines));
        auto rs = working.openRecordset(QStringLiteral("select id, cname from card_recipes order by cname, id"), db::RecordsetType::Snapshot);
        for (; !rs->eof(); rs->moveNext()) {
            const auto before = kept.constFind(rs->value(0).toLongLong());
            const QString name = db::JetValue::toText(rs->value(1)).trimmed();
            if (before == kept.constEnd())
                names << QStringLiteral("Технологическая карта «%1»").arg(name);
            else if (*before != name)
                names << QStringLiteral("Технологическая карта «%1» (прежде «%2»)").arg(name, *before);
            else if (changed.contains(rs->value(0).toLongLong()))
                names << QStringLiteral("Технологическая карта «%1» (изменена после копии)").arg(name);
        }
    }
    return names;
}

