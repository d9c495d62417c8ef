#include "logic/planning/PlanMenuNotes.h"

#include "data/common/AppState.h"
#include "data/common/DbAccess.h"
#include "logic/planning/DistributionAnalysis.h"
#include "nutrition/NormTolerance.h"
#include "platform/db/StoredValue.h"
#include "platform/db/Database.h"
#include "platform/db/Recordset.h"
#include "platform/db/TableDef.h"

#include <QLocale>
#include <cmath>

namespace {

db::TableDef notesTable()
{
    db::TableDef def;
    def.name = kPlanMenuNotesTable;
    def.fields = {{QStringLiteral("id"), db::DaoType::Long, 4, db::AutoIncrField | db::FixedField},
                  {QStringLiteral("id_type_menu"), db::DaoType::Long, 4, db::FixedField},
                  {QStringLiteral("gname"), db::DaoType::Text, 255, db::VariableField},
                  {QStringLiteral("reason"), db::DaoType::Memo, 0, db::VariableField}};
    def.indexes = {{QStringLiteral("PrimaryKey"), QStringLiteral("+id"), true}};
    return def;
}

// The line under a list: who, what and how far, then why.
QString noteLine(const QString& eaterType, const QString& what, const QString& figure, const QString& reason)
{
    QString line = eaterType.isEmpty() ? QString() : eaterType + QStringLiteral(": ");
    return line + what + QStringLiteral(" — ") + figure + QStringLiteral("; причина: ") + reason;
}

QString toolTip(const QString& what, const QString& reason)
{
    return what + QStringLiteral(" не приводится в пределы нормы в готовом меню; причина: ") + reason;
}

void setToolTip(AnalysisRow& row, const QString& text)
{
    for (AnalysisCell& cell : row.cells)
        cell.toolTip = text;
}

}  // namespace

void StorePlanMenuNote(db::Database& database, long long typeMenuId, const QString& group, const QString& reason)
{
    if (!database.hasTable(kPlanMenuNotesTable))
        database.createTable(notesTable());
    // A package loaded again adds no second note.
    if (DbRecordCount(&database, QStringLiteral("SELECT * FROM plan_menu_notes WHERE id_type_menu = ? AND gname = ?"), {typeMenuId, group}) > 0)
        return;
    database.execute(QStringLiteral("INSERT INTO plan_menu_notes (id_type_menu, gname, reason) VALUES (?, ?, ?)"), {typeMenuId, group, reason});
}

QHash<QString, QString> PlanMenuNotes(long long typeMenuId)
{
    QHash<QString, QString> notes;
    db::Database* database = currentDatabase();
    if (!database || typeMenuId <= 0)
        return notes;
    try {
        if (!database->hasTable(kPlanMenuNotesTable))
            return notes;
        auto rs = database->openRecordset(QStringLiteral("SELECT gname, reason FROM plan_menu_notes WHERE id_type_menu = ? ORDER BY id"),
                                          db::RecordsetType::Snapshot, {typeMenuId});
        for (; !rs->eof(); rs->moveNext())
            notes.insert(rs->value(0).toString(), rs->value(1).toString());
    } catch (const std::exception&) {
        // Without its notes the analysis still shows every figure.
        notes.clear();
    }
    return notes;
}

QStringList AttachNormsReasons(AnalysisRows& rows, const QHash<QString, QString>& notes)
{
    QStringList lines;
    if (notes.isEmpty())
        return lines;
    QString eaterType;
    for (AnalysisRow& row : rows) {
        if (row.cells.empty())
            continue;
        const AnalysisCell& first = row.cells[0];
        if (first.colour == AnalysisCell::Colour::Caption) {
            eaterType = first.text;
            continue;
        }
        // A group's line: its name and total in bold, with a norm; the lines of its products carry none.
        const bool groupLine = first.bold && row.cells.size() >= 5 && !row.cells[2].text.isEmpty() && row.cells[2].text != QStringLiteral("-");
        if (!groupLine || first.colour != AnalysisCell::Colour::Red || !notes.contains(first.text))
            continue;
        const QString reason = notes.value(first.text);
        setToolTip(row, toolTip(first.text, reason));
        lines << noteLine(eaterType, first.text, row.cells[4].text.trimmed() + QStringLiteral(" % нормы"), reason);
    }
    return lines;
}

QStringList AttachDistributionReasons(AnalysisRows& rows, const QHash<QString, QString>& notes)
{
    QStringList lines;
    if (notes.isEmpty())
        return lines;
    QString eaterType;
    for (AnalysisRow& row : rows) {
        if (row.cells.empty())
            continue;
        const AnalysisCell& first = row.cells[0];
        if (first.colour == AnalysisCell::Colour::Caption) {
            eaterType = first.text;
            continue;
        }
        const QString share = QStringLiteral("доля ") + first.text.trimmed();
        if (first.colour != AnalysisCell::Colour::Red || row.cells.size() < 3 || !notes.contains(share))
            continue;
        const QString reason = notes.value(share);
        setToolTip(row, toolTip(QStringLiteral("Доля приема пищи «") + first.text.trimmed() + QStringLiteral("»"), reason));
        lines << noteLine(eaterType, share, row.cells[1].text.trimmed() + QStringLiteral(" % суток при норме ") + row.cells[2].text.trimmed() +
                                                QStringLiteral(" %"),
                          reason);
    }
    return lines;
}

QStringList AttachFigureReasons(AnalysisRows& rows, long long typeMenuId, int factor, const QHash<QString, QString>& notes)
{
    static const char* const kFigures[] = {"энергия", "белки", "жиры", "углеводы"};
    static const char* const kNeeds[] = {"ncalories", "nprotein", "nfat", "ncarbohyd"};
    const int f = factor >= 0 && factor < 4 ? factor : 0;
    const QString figure = QString::fromUtf8(kFigures[f]);
    QStringList lines;
    if (!notes.contains(figure))
        return lines;
    const double days = db::stored::number(
        DbLookupValue(QStringLiteral("select count(id) as kol from days where id_type_menu = ?"), QStringLiteral("kol"), {typeMenuId}));
    if (days <= 0)
        return lines;
    const QString reason = notes.value(figure);
    for (AnalysisRow& row : rows) {
        if (row.cells.empty() || row.cells[0].colour != AnalysisCell::Colour::Caption)
            continue;
        const QString eaterType = row.cells[0].text;
        const QVariant id = DbLookupValue(QStringLiteral("select id from type_eating where shname = ? and id_type_menu = ?"), QStringLiteral("id"),
                                          {eaterType, typeMenuId});
        if (id.isNull() || id.toString().isEmpty())
            continue;
        // The average day of the whole plan-menu, as its indicators reckon it, against the need of the
        // menu's share of the day.
        const double need = db::stored::number(
            DbLookupValue(QStringLiteral("select * from fnorms where id_type_eating = ?"), QString::fromLatin1(kNeeds[f]), {id}));
        const double amount =
            db::stored::number(DbLookupValue(QStringLiteral("select sum(o.output1 * c.") + DistributionFactorField(f) +
                                                 QStringLiteral(" / 100) as amount from plan_menu as pl, days as d, card_recipes as c, output as o "
                                                                "where d.id = pl.id_day and d.id_type_menu = ? and c.id = pl.id_card_recipes and "
                                                                "o.id_card_recipe = c.id and o.id_type_eating = ?"),
                                             QStringLiteral("amount"), {typeMenuId, id})) /
            days;
        if (need <= 0 || !OutsideNormTolerance(amount, need))
            continue;
        const QString percent = QLocale().toString(std::round(amount / need * 100));
        setToolTip(row, toolTip(QStringLiteral("Показатель «") + figure + QStringLiteral("» меню"), reason));
        lines << noteLine(eaterType, figure, percent + QStringLiteral(" % потребности"), reason);
    }
    return lines;
}
