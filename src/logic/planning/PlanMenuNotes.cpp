/*
 * Stores the reasons why a plan-menu misses its norms and sets them beside the values concerned in
 * the analyses. StorePlanMenuNote and CopyPlanMenuNotes write the table, PlanMenuNotes loads one
 * menu type's notes into a PlanMenuReasons, and the three Attach functions look reasons up there,
 * put them in the tool tips of the rows and return the lines to print under the list. The link
 * between a note and a row is plain text, so group names and short names must match exactly. The
 * Attach functions also rely on the order of rows: a caption row names the eater type for the rows
 * below it.
 */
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

// `id` grows with each note, which gives PlanMenuNotes a stable order to read in. The one index
// covers `id` alone, so the table itself accepts two notes for the same menu type, eater type and
// group; the check in StorePlanMenuNote is what prevents that.
db::TableDef notesTable()
{
    db::TableDef def;
    def.name = kPlanMenuNotesTable;
    def.fields = {{QStringLiteral("id"), db::DaoType::Long, 4, db::AutoIncrField | db::FixedField},
                  {QStringLiteral("id_type_menu"), db::DaoType::Long, 4, db::FixedField},
                  {QStringLiteral("gname"), db::DaoType::Text, 255, db::VariableField},
                  {QStringLiteral("reason"), db::DaoType::Memo, 0, db::VariableField},
                  {QStringLiteral("id_type_eating"), db::DaoType::Long, 4, db::FixedField}};
    def.indexes = {{QStringLiteral("PrimaryKey"), QStringLiteral("+id"), true}};
    return def;
}

// The line under a list: who, what and how far, then why.
QString noteLine(const QString& eaterType, const QString& what, const QString& figure, const QString& reason)
{
    // An empty eater type drops the prefix along with its colon. For eater type "A", group "B" and
    // figure "80 % нормы" the line begins "A: B — 80 % нормы".
    QString line = eaterType.isEmpty() ? QString() : eaterType + QStringLiteral(": ");
    return line + what + QStringLiteral(" — ") + figure + QStringLiteral("; причина: ") + reason;
}

QString toolTip(const QString& what, const QString& reason)
{
    return what + QStringLiteral(" не приводится в пределы нормы в готовом меню; причина: ") + reason;
}

void setToolTip(AnalysisRow& row, const QString& text)
{
    // Every cell gets the text, so the reason shows whichever column the pointer is over.
    for (AnalysisCell& cell : row.cells)
        cell.toolTip = text;
}

}  // namespace

// The eater type's own note goes before the common one. Presence is tested and not the text, so an
// own note with an empty reason hides the common reason as well; callers take an empty result as
// no reason.
QString PlanMenuReasons::reason(const QString& eaterType, const QString& group) const
{
    const auto own = byEaterType.constFind(eaterType);
    if (own != byEaterType.cend() && own->contains(group))
        return own->value(group);
    return everyType.value(group);
}

// Answers for the menu as a whole, without an eater type. AttachFigureReasons uses it to leave
// before running any query.
bool PlanMenuReasons::names(const QString& group) const
{
    if (everyType.contains(group))
        return true;
    for (const QHash<QString, QString>& own : byEaterType)
        if (own.contains(group))
            return true;
    return false;
}

void StorePlanMenuNote(db::Database& database, long long typeMenuId, const QString& group, const QString& reason, long long eaterTypeId)
{
    // The table has to exist before the count below, which queries it.
    if (!database.hasTable(kPlanMenuNotesTable))
        database.createTable(notesTable());
    // A package loaded again adds no second note.
    if (DbRecordCount(&database, QStringLiteral("SELECT * FROM plan_menu_notes WHERE id_type_menu = ? AND id_type_eating = ? AND gname = ?"),
                      {typeMenuId, eaterTypeId, group}) > 0)
        return;
    database.execute(QStringLiteral("INSERT INTO plan_menu_notes (id_type_menu, id_type_eating, gname, reason) VALUES (?, ?, ?, ?)"),
                     {typeMenuId, eaterTypeId, group, reason});
}

void CopyPlanMenuNotes(db::Database& database, long long sourceId, long long newId)
{
    // Id 0 marks the notes for every eater type, so a source of 0 would copy the common notes to
    // one type and a new id of 0 would delete them all. With equal ids the delete below would
    // remove the very notes that are to be copied.
    if (sourceId <= 0 || newId <= 0 || sourceId == newId || !database.hasTable(kPlanMenuNotesTable))
        return;
    // Clearing first keeps a repeated copy from doubling the notes.
    database.execute(QStringLiteral("DELETE FROM plan_menu_notes WHERE id_type_eating = ?"), {newId});
    // The first mark stands in the select list and writes the new eater type into each copied row;
    // the second picks the source. Sorting by id keeps the notes in their order under the new ids.
    database.execute(QStringLiteral("INSERT INTO plan_menu_notes (id_type_menu, id_type_eating, gname, reason) SELECT id_type_menu, ?, gname, reason "
                                    "FROM plan_menu_notes WHERE id_type_eating = ? ORDER BY id"),
                     {newId, sourceId});
}

// Fills the two tables of PlanMenuReasons from one query. On any standard exception the result is
// emptied, so a caller gets either all the notes or none, not a part of them.
PlanMenuReasons PlanMenuNotes(long long typeMenuId)
{
    PlanMenuReasons notes;
    db::Database* database = currentDatabase();
    if (!database || typeMenuId <= 0)
        return notes;
    try {
        if (!database->hasTable(kPlanMenuNotesTable))
            return notes;
        // An eater type's note is read under the name the analyses head its lines with, whatever menu type
        // the eater type is on now; a note of an eater type no longer in the file is nobody's.
        auto rs = database->openRecordset(QStringLiteral("SELECT n.gname, n.reason, n.id_type_eating, t.shname FROM plan_menu_notes AS n LEFT JOIN "
                                                         "type_eating AS t ON t.id = n.id_type_eating WHERE n.id_type_menu = ? ORDER BY n.id"),
                                          db::RecordsetType::Snapshot, {typeMenuId});
        // Columns are read by position, so this loop must follow the select list: 0 group, 1
        // reason, 2 eater type id, 3 short name. The left join matters: a common note has eater
        // type 0, which matches no type, and an inner join would drop it. A later insert replaces
        // an earlier one, so of two notes with the same key the one with the higher id counts.
        for (; !rs->eof(); rs->moveNext()) {
            const QString group = rs->value(0).toString(), reason = rs->value(1).toString();
            if (rs->value(2).toLongLong() <= 0)
                notes.everyType.insert(group, reason);
            else if (!rs->value(3).toString().isEmpty())
                notes.byEaterType[rs->value(3).toString()].insert(group, reason);
        }
    } catch (const std::exception&) {
        // Without its notes the analysis still shows every figure.
        notes = PlanMenuReasons();
    }
    return notes;
}

namespace {

// Calls `line` for every red line of the analysis with the eater type whose caption heads it.
template <typename Line>
void ForEachRedLine(AnalysisRows& rows, Line line)
{
    // Stays in force until the next caption. A red row above the first caption is passed with an
    // empty name, for which only common reasons are normally found and no prefix is written.
    QString eaterType;
    for (AnalysisRow& row : rows) {
        if (row.cells.empty())
            continue;
        // The first cell's colour alone decides what a row is. This reference points into
        // `row.cells`, as do those in the callbacks, so a callback may change cells but must not
        // add or remove any.
        const AnalysisCell& first = row.cells[0];
        if (first.colour == AnalysisCell::Colour::Caption)
            eaterType = first.text;
        else if (first.colour == AnalysisCell::Colour::Red)
            line(eaterType, row);
    }
}

}  // namespace

QStringList AttachNormsReasons(AnalysisRows& rows, const PlanMenuReasons& notes)
{
    QStringList lines;
    if (notes.isEmpty())
        return lines;
    ForEachRedLine(rows, [&](const QString& eaterType, AnalysisRow& row) {
        // Cell 2 holds the norm and cell 4 the per cent of it, hence the demand for at least five
        // cells before either is used.
        const AnalysisCell& first = row.cells[0];
        // A group's line: its name and total in bold, with a norm; the lines of its products carry none.
        const bool groupLine = first.bold && row.cells.size() >= 5 && !row.cells[2].text.isEmpty() && row.cells[2].text != QStringLiteral("-");
        if (!groupLine)
            return;
        // The group name is looked up as it stands in the cell, without trimming, so it must equal
        // the stored `gname`.
        const QString reason = notes.reason(eaterType, first.text);
        if (reason.isEmpty())
            return;
        setToolTip(row, toolTip(first.text, reason));
        lines << noteLine(eaterType, first.text, row.cells[4].text.trimmed() + QStringLiteral(" % нормы"), reason);
    });
    return lines;
}

QStringList AttachDistributionReasons(AnalysisRows& rows, const PlanMenuReasons& notes, int factor)
{
    QStringList lines;
    if (notes.isEmpty() || factor != 0)
        return lines;
    ForEachRedLine(rows, [&](const QString& eaterType, AnalysisRow& row) {
        const AnalysisCell& first = row.cells[0];
        // Cells 1 and 2, the share reached and its norm, are read below.
        if (row.cells.size() < 3)
            return;
        // Builds the key under which a share is stored: a cell " X " gives "доля X". The lookup is
        // case-sensitive. The same text then serves as the subject of the note line.
        const QString share = QStringLiteral("доля ") + first.text.trimmed();
        const QString reason = notes.reason(eaterType, share);
        if (reason.isEmpty())
            return;
        setToolTip(row, toolTip(QStringLiteral("Доля приема пищи «") + first.text.trimmed() + QStringLiteral("»"), reason));
        // With "30" in cell 1 and "35" in cell 2 the figure reads "30 % суток при норме 35 %".
        lines << noteLine(eaterType, share, row.cells[1].text.trimmed() + QStringLiteral(" % суток при норме ") + row.cells[2].text.trimmed() +
                                                QStringLiteral(" %"),
                          reason);
    });
    return lines;
}

// Unlike the other two, this goes by the caption rows and not by red ones: nothing in the list
// shows the whole day's figure, so it is worked out here from the database for each eater type.
QStringList AttachFigureReasons(AnalysisRows& rows, long long typeMenuId, int factor, const PlanMenuReasons& notes)
{
    static const char* const kFigures[] = {"энергия", "белки", "жиры", "углеводы"};
    static const char* const kNeeds[] = {"ncalories", "nprotein", "nfat", "ncarbohyd"};
    // `f` indexes both arrays and chooses the card field through DistributionFactorField, so all
    // three must keep the same order. A factor outside 0 to 3 is taken as 0, energy.
    const int f = factor >= 0 && factor < 4 ? factor : 0;
    const QString figure = QString::fromUtf8(kFigures[f]);
    QStringList lines;
    if (!notes.names(figure))
        return lines;
    const double days = db::stored::number(
        DbLookupValue(QStringLiteral("select count(id) as kol from days where id_type_menu = ?"), QStringLiteral("kol"), {typeMenuId}));
    // The number of days is the divisor of the average below, so a menu type without days ends
    // here.
    if (days <= 0)
        return lines;
    for (AnalysisRow& row : rows) {
        if (row.cells.empty() || row.cells[0].colour != AnalysisCell::Colour::Caption)
            continue;
        const QString eaterType = row.cells[0].text;
        const QString reason = notes.reason(eaterType, figure);
        if (reason.isEmpty())
            continue;
        // A short name is looked up within this menu type, since another menu type may use the
        // same one. A caption that names no eater type of this menu is passed over.
        const QVariant id = DbLookupValue(QStringLiteral("select id from type_eating where shname = ? and id_type_menu = ?"), QStringLiteral("id"),
                                          {eaterType, typeMenuId});
        if (id.isNull() || id.toString().isEmpty())
            continue;
        // The average day of the whole plan-menu, as its indicators reckon it, against the need of the
        // menu's share of the day.
        const double need = db::stored::number(
            DbLookupValue(QStringLiteral("select * from fnorms where id_type_eating = ?"), QString::fromLatin1(kNeeds[f]), {id}));
        // Each plan line adds output times the card's figure per 100, so a dish planned on two
        // days counts twice. An output of 200 with a figure of 150 adds 300; a total of 6000 over
        // 5 days gives an average of 1200. Days without dishes still count in the divisor.
        const double amount =
            db::stored::number(DbLookupValue(QStringLiteral("select sum(o.output1 * c.") + DistributionFactorField(f) +
                                                 QStringLiteral(" / 100) as amount from plan_menu as pl, days as d, card_recipes as c, output as o "
                                                                "where d.id = pl.id_day and d.id_type_menu = ? and c.id = pl.id_card_recipes and "
                                                                "o.id_card_recipe = c.id and o.id_type_eating = ?"),
                                             QStringLiteral("amount"), {typeMenuId, id})) /
            days;
        // The need is tested first because the per cent below divides by it.
        if (need <= 0 || !OutsideNormTolerance(amount, need))
            continue;
        // Rounded to a whole number: 1200 against a need of 1500 gives "80".
        const QString percent = QLocale().toString(std::round(amount / need * 100));
        setToolTip(row, toolTip(QStringLiteral("Показатель «") + figure + QStringLiteral("» меню"), reason));
        lines << noteLine(eaterType, figure, percent + QStringLiteral(" % потребности"), reason);
    }
    return lines;
}
