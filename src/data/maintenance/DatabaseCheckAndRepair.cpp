/*
 * Deletes inconsistent and duplicated rows from the open database, one pass after another. A pass
 * selects its rows, then runs one or more DELETE statements for each row's id while moving the
 * progress display. The passes share a helper object that carries the database, the quiet flag and
 * a running row number. Each pass selects anew, so it sees what earlier passes left. Failed
 * selects and deletes are swallowed, so one missing table does not stop the rest.
 */
#include "data/maintenance/DatabaseCheckAndRepair.h"

#include "data/common/AppState.h"
#include "data/common/DbAccess.h"
#include "platform/core/StatusReporter.h"
#include "platform/db/Database.h"

#include <initializer_list>

namespace {

// The ids of the menu-requirements that have a header, day-menu links and product lines.
const char* const kCompleteIds = "SELECT distinct m.idm from menutr as m,menutm as m1,menutr_point as m2 where "
                                 "m.idm=m1.idm and m1.idm=m2.idm ;";

// These three are keyed on `idm` alone, so running them together removes a whole menu-requirement,
// whichever of its parts led to it.
const char* const kDeleteHeader = "DELETE menutr.* From menutr WHERE menutr.idm=?;";
const char* const kDeleteLines = "DELETE menutr_point.* From menutr_point WHERE menutr_point.idm=?;";
const char* const kDeleteLinks = "DELETE menutm.* From menutm WHERE menutm.idm=?;";

// Holds references to the database and the status reporter, so it must not outlive them; it is
// made for one run.
class Repair {
public:
    Repair(db::Database& database, bool quiet) : m_db(database), m_quiet(quiet), m_status(StatusReporter::current()) {}

    void status(const QString& text)
    {
        // Quiet suppresses the texts alone; handleRows still moves the progress bar.
        if (!m_quiet)
            m_status.setStatusText(text);
    }

    // Runs `deletes` (statements taking the row's `idField` as their one parameter) for every row that
    // `selectSql` yields, counting each handled row in the status text and the progress bar.
    void handleRows(const QString& selectSql, const QString& idField, std::initializer_list<const char*> deletes)
    {
        std::unique_ptr<db::Recordset> rs;
        try {
            // A snapshot keeps the list of rows fixed while the loop deletes from the same tables.
            rs = m_db.openRecordset(selectSql, db::RecordsetType::Snapshot);
        } catch (...) {
            // A select that cannot run, for example on an absent table, ends this pass with
            // nothing deleted.
            return;
        }
        if (!rs->eof()) {
            // As in DAO, the row count is complete only after the last row has been reached, hence
            // the trip to the end and back.
            rs->moveLast();
            const int count = rs->recordCount();
            rs->moveFirst();
            m_status.setProgressValue(0);
            m_status.setProgressRange(count);
        }
        int stepRow = 1;
        while (!rs->eof()) {
            QVariant id;
            try {
                id = rs->value(idField);
            } catch (...) {
            }
            // Each statement has its own try, so a failed delete does not keep the others from
            // running. When `idm` 7 comes up in three rows, the later two rounds find nothing more
            // to delete but still count as progress.
            for (const char* opening : deletes) {
                try {
                    m_db.execute(QString::fromUtf8(opening), {id});
                } catch (...) {
                }
            }
            // The number in the text runs on across passes while the bar restarts: after a pass of
            // 4 rows, the next pass begins with 5 in the text and 1 on the bar.
            status(QStringLiteral("Выполняется устранение ошибок в базе данных...") + QString::number(m_repairNumber));
            m_status.setProgressValue(stepRow);
            ++m_repairNumber;
            ++stepRow;
            rs->moveNext();
        }
        CloseRecordset(rs);
    }

    bool anyRow(const QString& sql)
    {
        // Counts the rows of the result, so a grouped query gives true as soon as one group meets
        // its HAVING condition.
        return DbRecordCount(&m_db, sql) > 0;
    }

    long long count(const QString& sql)
    {
        // The query must name its result column `d`.
        return DbLookupValue(&m_db, sql, QStringLiteral("d")).toLongLong();
    }

    void execute(const QString& sql)
    {
        try {
            m_db.execute(sql);
        } catch (...) {
        }
    }

    db::Database& db() { return m_db; }

private:
    db::Database& m_db;
    bool m_quiet;
    StatusReporter& m_status;
    long long m_repairNumber = 1;
};

bool stampMissing(db::Database& database)
{
    std::unique_ptr<db::Recordset> inf;
    // Starts as true so that an INF table that cannot be opened or read counts as unstamped, like
    // an empty one or a null appMajor.
    bool missing = true;
    try {
        inf = database.openRecordset(QStringLiteral("INF"));
        missing = inf->eof() || inf->value(QStringLiteral("appMajor")).isNull();
    } catch (...) {
    }
    CloseRecordset(inf);
    return missing;
}

void repairMenuRequirements(Repair& r)
{
    // With all three tables empty the four passes are skipped, but the work tables below are
    // emptied all the same.
    const bool empty = r.count(QStringLiteral("select count(idtm) as d from menutm")) == 0
                       && r.count(QStringLiteral("select count(idm) as d from menutr")) == 0
                       && r.count(QStringLiteral("select count(idmp) as d from menutr_point")) == 0;
    if (!empty) {
        const QString complete = QString::fromUtf8(kCompleteIds);
        const QString idm = QStringLiteral("idm");
        // An unmatched left join yields NULL for the day_menu columns, so this picks links whose
        // day menu is gone, and links with none set.
        r.handleRows(QStringLiteral("select * from menutm left join day_menu on menutm.id_day_menu=day_menu.id where id is null"),
                     idm, {kDeleteHeader, kDeleteLines, kDeleteLinks});
        // One pass per table is needed because any part may be the one left over. If `idm` 7 has a
        // header and links but no lines, this pass removes both; lines without a header are found
        // by the last pass.
        r.handleRows(QStringLiteral("SELECT * from menutr where not idm in (") + complete + QStringLiteral(");"), idm,
                     {kDeleteLines, kDeleteLinks, kDeleteHeader});
        r.handleRows(QStringLiteral("SELECT * from menutm where not idm in (") + complete + QStringLiteral(");"), idm,
                     {kDeleteHeader, kDeleteLines, kDeleteLinks});
        r.handleRows(QStringLiteral("SELECT * from menutr_point where not idm in (") + complete + QStringLiteral(");"), idm,
                     {kDeleteHeader, kDeleteLines, kDeleteLinks});
    }
    r.execute(QStringLiteral("DELETE menutr1.* From menutr1;"));
    r.execute(QStringLiteral("DELETE menutm1.* From menutm1;"));
    r.execute(QStringLiteral("DELETE menutr_point1.* From menutr_point1;"));
}

void removeDuplicateRecipes(Repair& r)
{
    // The threshold only opens the gate. Once one group has six rows, duplicates of every group
    // go: groups of 6 and 2 lose 5 and 1 rows, each keeping its lowest id.
    if (!r.anyRow(QStringLiteral("SELECT Count(recipes.id) AS [Count-id] From recipes GROUP BY recipes.id_card_recipes, "
                                 "recipes.id_product, recipes.brutto,recipes.netto, recipes.iscomment, recipes.isvariant, "
                                 "recipes.id_maincard,recipes.Comment , recipes.iscard HAVING (((Count(recipes.id))>5));")))
        return;
    r.handleRows(QStringLiteral("SELECT * from recipes where not id in (select min (id) from recipes group by "
                                "id_card_recipes, id_product,brutto,netto,iscomment,isvariant,id_maincard,comment,iscard );"),
                 QStringLiteral("ID"), {"delete * from recipes where id=?;"});
}

void removeDuplicatePlanMenuRows(Repair& r)
{
    // Here a single pair is enough. Rows count as duplicates when these four columns agree,
    // whatever their other columns hold; the lowest id stays.
    if (!r.anyRow(QStringLiteral("SELECT Count(plan_menu.id) AS [Count-id] From plan_menu GROUP BY plan_menu.id_day, "
                                 "plan_menu.id_eating, plan_menu.id_card_recipes,plan_menu.id_type_meal HAVING "
                                 "(((Count(plan_menu.id))>1));")))
        return;
    r.handleRows(QStringLiteral("SELECT * from plan_menu where not id in (select min (id) from plan_menu group by id_day, "
                                "id_eating,id_card_recipes,id_type_meal );"),
                 QStringLiteral("ID"), {"delete * from plan_menu where id=?;"});
}

} // namespace

void DatabaseCheckAndRepair(bool quiet, bool skipRecipeCleanup, db::Database* database)
{
    if (!appState().mainWindowLoaded || !database)
        return;
    Repair r(*database, quiet);
    r.status(QStringLiteral("Выполняется проверка базы данных..."));
    // An unstamped database skips this step entirely, including the emptying of the work tables;
    // the duplicate passes do not depend on the stamp.
    if (!stampMissing(*database))
        repairMenuRequirements(r);
    if (!skipRecipeCleanup)
        removeDuplicateRecipes(r);
    removeDuplicatePlanMenuRows(r);
}

void DatabaseCheckAndRepair(bool quiet, bool skipRecipeCleanup)
{
    // When there is no working database, the null test in the other overload makes this do
    // nothing.
    DatabaseCheckAndRepair(quiet, skipRecipeCleanup, currentDatabase());
}
