// Filling a list view row by row from an outer query and one query per row (the plan-menu window).
#include "data/common/AppState.h"
#include "data/views/ListViews.h"
#include "platform/controls/ListViewControl.h"
#include "platform/db/Database.h"
#include "platform/db/JetValue.h"
#include "platform/db/PlainNumberText.h"
#include "platform/db/Recordset.h"

#include <exception>
#include <memory>

namespace {
// Invalid, null, empty and all-blank values all become one space. Other text is returned
// untrimmed.
QString cellText(const QVariant& v)
{
    if (!v.isValid() || v.isNull())
        return QStringLiteral(" ");
    const QString s = db::toPlainText(v);
    return s.trimmed().isEmpty() ? QStringLiteral(" ") : s;
}
} // namespace

// Adds one row per outer record and runs the detail query once for each. False means no open
// database or an outer query that failed to open; an outer query without records is a success with
// an empty list.
bool FillListViewFromSql(ListViewControl& lv, const QString& sqlTemplate, const QStringList& columnFields,
                         const QStringList& columnSources, const QString& outerSql, const QString& keyField)
{
    // Cleared before the checks, so a false return leaves an empty list and no stale rows.
    lv.clearRows();
    db::Database* database = currentDatabase();
    if (!database)
        return false;
    std::unique_ptr<db::Recordset> outer;
    try {
        outer = database->openRecordset(outerSql, db::RecordsetType::Snapshot);
    } catch (const std::exception&) {
        return false;
    }
    if (!outer || outer->eof())
        return true;
    while (!outer->eof()) {
        std::unique_ptr<db::Recordset> detail;
        try {
            const QVariant id = outer->value(QStringLiteral("c.id"));
            const QString idText = id.isValid() && !id.isNull() ? db::JetValue::toText(id) : QString();
            QString rowSql = sqlTemplate;
            // Plain text replacement of each "@id@": with id 7, "x=@id@" becomes "x=7". A null id
            // puts nothing in its place.
            rowSql.replace(QStringLiteral("@id@"), idText);
            detail = database->openRecordset(rowSql, db::RecordsetType::Snapshot);
        } catch (const std::exception&) {
            // A failed detail query does not drop the row: its "out" cells stay blank while the
            // others are filled from the outer record.
            detail.reset();
        }
        // Stays empty when the key field cannot be read, and the row is then added under the bare
        // key "R".
        QString key;
        try {
            key = db::JetValue::toText(outer->value(keyField)).trimmed();
        } catch (const std::exception&) {
        }
        const int row = lv.addRow(QStringLiteral("R") + key, QString());
        // Entry 0 of both lists is never used; entry 1 goes to index 2 of setText. A missing or
        // empty source skips the cell altogether.
        for (int i = 1; i < columnFields.size(); ++i) {
            const QString source = i < columnSources.size() ? columnSources.at(i) : QString();
            if (source.isEmpty())
                continue;
            QString text = QStringLiteral(" ");
            try {
                if (source == QStringLiteral("out")) {
                    // Only the detail query's first record is read.
                    if (detail && !detail->eof()) {
                        QString name = columnFields.at(i);
                        // The detail query must name its columns with underscores: the field
                        // "c.name" is looked up as "c_name".
                        name.replace(u'.', u'_');
                        text = cellText(detail->value(name));
                    }
                } else {
                    // The source names a field of the outer row; "[name]" names the field "name".
                    QString name = source;
                    // Since "out" is compared before the brackets are removed, "[out]" reads an
                    // outer field of that name.
                    if (name.startsWith(u'[') && name.endsWith(u']'))
                        name = name.mid(1, name.size() - 2);
                    text = cellText(outer->value(name));
                }
            } catch (const std::exception&) {
                // A field the query lacks leaves the cell blank; the row goes on.
            }
            lv.setText(row, i + 1, text);
        }
        // Failed reads are caught above, so they cannot keep the loop from moving on.
        outer->moveNext();
    }
    return true;
}
