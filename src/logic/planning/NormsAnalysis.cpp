/*
 * Compares the planned product quantities of a menu type with the norms of its eater types and
 * lays the result out as list rows. BuildNormsComparison comes first: in one transaction it has
 * FillPlannedQuantities fill the work table vremTablAnaliz, then derives the averaged comparison
 * table jjj through stored queries. NormsRows reads both tables for the average day, and
 * NormsDayRows goes back to vremTablAnaliz, by way of its own table ref2, for single days. Both
 * lay out their groups through GroupedRows. The functions share these tables, the stored query
 * names and nutritionState().accumulatedSql, so their order matters.
 */
#include "logic/planning/NormsAnalysis.h"

#include "data/common/AppState.h"
#include "data/common/DbAccess.h"
#include "data/common/FailedAction.h"
#include "logic/planning/AnalysisDayRange.h"
#include "logic/planning/PlanProductQueries.h"
#include "nutrition/CardExpansion.h"
#include "nutrition/NormTolerance.h"
#include "nutrition/NutritionState.h"
#include "nutrition/SqlNumber.h"
#include "platform/core/Messages.h"
#include "platform/db/Database.h"
#include "platform/db/JetParameters.h"
#include "platform/db/JetValue.h"
#include "platform/db/Recordset.h"
#include "platform/db/StoredValue.h"

#include <QLocale>
#include <algorithm>
#include <cmath>
#include <stdexcept>

// A select with the same nine columns as the planned rows, tied to menu type -1. StorePlanPieces
// puts it in front of a remainder that would otherwise begin with "union all". It ends inside the
// where clause, so that a day filter can be added with "and".
const QString kEmptyPlanHead = QStringLiteral(
    "SELECT t.id,p.id, p.pname, round((r.netto*output1/100),iif(rule_okr>0,rule_okr-1,3)) AS plano, d.dname, t.shname, "
    "pm.id_eating, type_menu.tname,d.id FROM products AS p, recipes AS r, plan_menu AS pm, type_eating AS t, card_recipes AS c, "
    "days AS d, [output] AS o, type_menu Where iscomment<>-1 and iscard=0 and isvariant<>-1 and t.status=-1 and r.id_product = "
    "p.id And r.id_card_recipes = pm.id_card_recipes And pm.id_card_recipes = c.id And pm.id_day = d.id And o.id_card_recipe = "
    "c.id And type_menu.id = t.id_type_menu And d.id_type_menu = type_menu.id and o.id_type_eating=t.id  And type_menu.id = -1 "
    "And r.id_card_recipes=c.id ");

// The list rows take their red mark from this answer, so the tolerance is decided in one place for
// the average day and for single days.
bool GroupNormMissed(double amount, double norm)
{
    return OutsideNormTolerance(amount, norm);
}

namespace {

const QString kFailure = QStringLiteral("Извините, невозможно создать \"Анализ\", сообщите разработчику!");

// Deletes the stored queries `pred` accepts, the last first.
template <class Pred>
void deleteQueries(db::Database& database, Pred pred)
{
    // The names are copied into a list before the first deletion, so deleting does not disturb the
    // loop. An error ends the clean-up quietly, with the queries not yet reached left in place.
    try {
        const QStringList names = database.queryDefNames();
        for (auto it = names.crbegin(); it != names.crend(); ++it)
            if (pred(*it))
                database.deleteQueryDef(*it);
    } catch (const std::exception&) {
    }
}

// For clean-up statements whose failure must not stop the caller, such as dropping a table that is
// about to be made anew.
void ignoring(db::Database& database, const QString& sql)
{
    try {
        database.execute(sql);
    } catch (const std::exception&) {
    }
}

// Letter case is ignored because the same table is written both as JJJ and as jjj here. If the
// names cannot be read, the table counts as absent.
bool hasTable(db::Database& database, const QString& name)
{
    try {
        for (const QString& t : database.tableNames())
            if (t.compare(name, Qt::CaseInsensitive) == 0)
                return true;
    } catch (const std::exception&) {
    }
    return false;
}

QString number(double value)
{
    return QLocale().toString(value, 'g', 15);
}

// A list cell read back as a number: the regional decimal comma taken as a point, as far as it reads.
double cellNumber(const QString& text)
{
    QString t = text.trimmed();
    t.replace(QLatin1Char(','), QLatin1Char('.'));
    int end = 0;
    bool point = false;
    if (end < t.size() && (t[end] == QLatin1Char('-') || t[end] == QLatin1Char('+')))
        ++end;
    // Takes digits and at most one point and stops at the first other character: "12,5 x" reads as
    // 12.5, "1.2.3" as 1.2, and an empty text as 0.
    while (end < t.size() && (t[end].isDigit() || (!point && t[end] == QLatin1Char('.')))) {
        if (t[end] == QLatin1Char('.'))
            point = true;
        ++end;
    }
    return t.left(end).toDouble();
}

QString textOf(const QVariant& value)
{
    return AnalysisCellText(value);
}

// Rows of a comparison list: headers, group lines and products; the group lines get their total,
// deviation and per cent once their products are known.
class GroupedRows {
public:
    // Appends to the caller's rows, which must outlive this object and may already hold other
    // lines. Until finish has run, nothing may be inserted before or removed from among the rows,
    // as the groups are remembered by position.
    explicit GroupedRows(AnalysisRows& rows)
        : m_rows(rows)
    {
    }
    void header(const QString& text, AnalysisCell::Colour colour)
    {
        AnalysisRow row;
        row.cell(1) = {text, true, colour};
        row.cell(4).text = QStringLiteral(" ");
        row.cell(5).text = QStringLiteral(" ");
        m_rows.push_back(row);
        // A header closes the current group, so products that follow it without a new group line
        // are listed but added to no total.
        m_open = false;
    }
    void group(const QString& name, double norm)
    {
        AnalysisRow row;
        row.cell(1) = {name, true, AnalysisCell::Colour::Normal};
        row.cell(3) = {number(norm), true, AnalysisCell::Colour::Normal};
        // The position is taken before the row is appended, so it is the index of the group line
        // itself.
        m_groups.push_back({m_rows.size(), norm, 0});
        m_rows.push_back(row);
        m_open = true;
    }
    void product(const QString& name, const QString& plan)
    {
        AnalysisRow row;
        row.cell(1).text = name;
        row.cell(2).text = plan;
        row.cell(4).text = QStringLiteral(" ");
        row.cell(5).text = QStringLiteral(" ");
        // The total is built from the text shown in the plan cell, so an empty plan adds 0.
        if (m_open)
            m_groups.back().total += cellNumber(plan);
        m_rows.push_back(row);
    }
    // Call once, after the last product: until then the group lines show their name and norm but
    // no total. It also appends a blank closing row, even to an empty list.
    void finish()
    {
        m_rows.push_back(AnalysisRow{});
        m_rows.back().cell(5);
        for (const Group& g : m_groups) {
            AnalysisRow& row = m_rows[g.row];
            const double total = cellNumber(number(g.total));
            row.cell(2) = {number(g.total), true, AnalysisCell::Colour::Normal};
            // A total of 45 against a norm of 60 gives 75 per cent, and a deviation of -15 below.
            // A norm of 0 gives 0 per cent instead of a division by zero.
            const double percent = g.norm != 0 ? db::JetValue::roundHalfEven(total / g.norm * 100, 2) : 0;
            row.cell(5) = {number(percent), true, AnalysisCell::Colour::Normal};
            row.cell(4) = {number(db::JetValue::roundHalfEven(total - g.norm, 2)), true, AnalysisCell::Colour::Normal};
            if (GroupNormMissed(total, g.norm))
                row.markRed(5);
        }
    }

private:
    // Holds an index and not a pointer, because appending rows may move them in memory.
    struct Group {
        std::size_t row;
        double norm;
        double total;
    };
    AnalysisRows& m_rows;
    std::vector<Group> m_groups;
    bool m_open = false;
};

}  // namespace

// Stores a long union as the queries zap1, zap2 and so on, none of which is cut inside a select.
// The counter is raised before each name is formed, so it holds the last number used and a further
// call with the same counter carries on from there.
void StorePlanPieces(QString text, const QString& dayFilter, int& counter)
{
    text.replace(QStringLiteral("union all"), QStringLiteral(";union all"));
    text.replace(QStringLiteral(";;"), QStringLiteral(";"));
    while (!text.isEmpty()) {
        ++counter;
        if (text.size() <= kPlanPieceLength) {
            ReplaceStoredQuery(QStringLiteral("zap%1").arg(counter), text);
            text.clear();
        } else {
            QString head;
            QString tail;
            // Parts go to the head until it has grown past the limit, so the head may exceed
            // kPlanPieceLength by up to its last part. From then on the rest goes to the tail in
            // the same order. The head takes at least the first part.
            for (const QString& part : text.split(QStringLiteral("union all"))) {
                if (head.size() <= kPlanPieceLength)
                    head += (head.isEmpty() ? QStringLiteral(" ") : QStringLiteral(" union all ")) + part;
                else
                    tail += QStringLiteral(" union all ") + part;
            }
            ReplaceStoredQuery(QStringLiteral("zap%1").arg(counter), head);
            // The tail begins with "union all" and cannot stand alone, so the empty select leads
            // it, with the day filter where there is one. The joined text then goes through the
            // loop again.
            text = tail.isEmpty() ? QString()
                                  : kEmptyPlanHead + (dayFilter.isEmpty() ? QString() : QStringLiteral(" and ") + dayFilter) +
                                        QStringLiteral(" ORDER BY d.id, pm.id_eating, pname ") + tail;
        }
        // Ends a text that never gets shorter: were the leading select alone longer than
        // kPlanPieceLength, it would fill each head and leave the same tail every time.
        if (counter > 1000000)
            break;
    }
}

// Needs an open database, as the pointer is used without a check, and opens no transaction itself.
// On false, rows of earlier inserts may already be in vremTablAnaliz; BuildNormsComparison runs it
// inside its transaction and rolls them back.
bool FillPlannedQuantities(const QString& dayFilter)
{
    db::Database& database = *currentDatabase();
    // The queries sumpm and zads are those NormsDayRows builds over the work table that is emptied
    // next; it makes them again on its next run.
    deleteQueries(database, [](const QString& n) {
        return n.compare(QStringLiteral("pmdya"), Qt::CaseInsensitive) == 0 || n.compare(QStringLiteral("sumpm"), Qt::CaseInsensitive) == 0 ||
               n.compare(QStringLiteral("zads"), Qt::CaseInsensitive) == 0;
    });
    ignoring(database, QStringLiteral("DELETE vremTablAnaliz.* From vremTablAnaliz;"));
    // BuildPlanProductsSql hands over its statement through this shared text. It is emptied here,
    // after each reading and at the end, so that the selects of one eater type are not inserted
    // again with the next.
    nutritionState().accumulatedSql.clear();

    std::vector<long long> eaterTypes;
    try {
        // Takes the eater types with status -1 of all menu types; the current menu type is passed
        // to BuildPlanProductsSql separately.
        auto rs = database.openRecordset(QStringLiteral("select t.id from type_eating as t,type_menu where t.status=-1 And "
                                                        "type_menu.id = t.id_type_menu;"),
                                         db::RecordsetType::Snapshot);
        for (; !rs->eof(); rs->moveNext())
            eaterTypes.push_back(static_cast<long long>(db::stored::number(rs->value(0))));
    } catch (const std::exception&) {
    }
    deleteQueries(database, [](const QString& n) { return n.startsWith(QStringLiteral("zap")); });

    // Each eater type's planned rows go into the work table by the statements that select them, one per
    // part of the union (the plan lines, then each nested dish), in that order.
    const long long typeMenuId = appState().currentTypeMenuId;
    // The columns are matched by position, so each select must deliver these nine in this order.
    const QString insert = QStringLiteral("INSERT INTO vremTablAnaliz (tid, pid, pname, plano, dname, shname, id_eating, tname, did) ");
    for (long long eaterType : eaterTypes) {
        BuildPlanProductsSql(typeMenuId, eaterType, dayFilter);
        QString text = nutritionState().accumulatedSql;
        nutritionState().accumulatedSql.clear();
        // Each "union all" gets a semicolon that serves as the splitting mark. "A; union all B;"
        // becomes the parts "A; " and " B;", which the trimming below turns into the plain
        // statements "A" and "B".
        text.replace(QStringLiteral("union all"), QStringLiteral(";union all"));
        for (QString part : text.split(QStringLiteral(";union all"))) {
            part = part.trimmed();
            while (part.endsWith(QLatin1Char(';')))
                part.chop(1);
            // Splitting an empty text still gives one empty part, so an eater type without a
            // statement is passed over here.
            if (part.trimmed().isEmpty())
                continue;
            try {
                database.execute(insert + part);
            } catch (const std::exception&) {
                return false;
            }
        }
    }
    nutritionState().accumulatedSql.clear();
    return true;
}

// The number of days the plan sums are spread over: without a day filter the days of the menu
// type, with one the countDays of its type_menu row, or again all its days when that is 0. The
// result can be 0, so the caller must guard its division.
long long NormsDayDivisor(long long typeMenuId, const QString& dayFilter)
{
    auto lookup = [typeMenuId](const QString& sql) {
        // The leading "0" lets an empty value read as 0, while "12" becomes "012" and still reads
        // as 12.
        const std::optional<double> v = db::JetValue::textToNumber(
            QStringLiteral("0") + db::JetValue::toText(DbLookupValue(sql, QStringLiteral("c"), {typeMenuId})));
        return v ? static_cast<long long>(db::JetValue::roundHalfEven(*v)) : 0LL;
    };
    const QString allDays = QStringLiteral("select count(id) as c from days where id_type_menu=?;");
    if (dayFilter.isEmpty())
        return lookup(allDays);
    const long long count = lookup(QStringLiteral("select countDays as c from type_menu where id=?;"));
    return count != 0 ? count : lookup(allDays);
}

// Gives an empty text when there is no database, when the days cannot be read or when each
// analysed day has dishes. A day counts as without dishes when plan_menu has no row for it.
QString EmptyPlanDaysNote(long long typeMenuId)
{
    db::Database* database = currentDatabase();
    if (!database)
        return {};
    const QString filter = BuildAnalysisDayFilter(1);
    QStringList names;
    try {
        auto days = database->openRecordset(
            QStringLiteral("select dname from days where id_type_menu=? and not id in (select distinct id_day from plan_menu)") +
                (filter.isEmpty() ? QString() : QStringLiteral(" and ") + filter) + QStringLiteral(" order by id;"),
            db::RecordsetType::Snapshot, {typeMenuId});
        for (; !days->eof(); days->moveNext())
            names << QStringLiteral("«") + textOf(days->value(0)) + QStringLiteral("»");
        CloseRecordset(days);
    } catch (const std::exception&) {
        return {};
    }
    if (names.isEmpty())
        return {};
    // Uses the same filter variant and the same lower limit of 1 as BuildNormsComparison, so that
    // the number named in the note is the one the sums were divided by.
    const long long divisor = std::max(1LL, NormsDayDivisor(typeMenuId, BuildAnalysisDayFilter(0)));
    // One day named X with a divisor of 10 gives "День без блюд: «X». Он учтен в среднем дне:
    // суммы разделены на 10", followed by the explanation; several days take the plural wording.
    return (names.size() == 1 ? QStringLiteral("День без блюд: ") : QStringLiteral("Дни без блюд: ")) + names.join(QStringLiteral(", ")) +
           (names.size() == 1 ? QStringLiteral(". Он учтен") : QStringLiteral(". Они учтены")) +
           QStringLiteral(" в среднем дне: суммы разделены на %1 — число анализируемых дней вместе с днями без блюд.").arg(divisor);
}

// Either all the tables and queries are renewed or, after an error, the rollback is asked for, the
// user is told and false comes back. The menu type is the current one of the application state, so
// the lists must afterwards be asked for that same type to find their rows in jjj.
bool BuildNormsComparison()
{
    db::Database* database = currentDatabase();
    if (!database)
        return false;
    const long long typeMenuId = appState().currentTypeMenuId;
    const QString dayFilter = BuildAnalysisDayFilter(0);
    try {
        database->beginTrans();
        // The false result is turned into an exception so that it takes the same way out as a
        // database error, through the rollback and the message.
        if (!FillPlannedQuantities(dayFilter))
            throw std::runtime_error("planned quantities");
        // The names must be free before the queries are made again, and zads1 reads cc, so cc is
        // made first. zads1 starts from the norms, which keeps products nobody planned, with a
        // plan of 0. For a sum of 500, a divisor of 10 and a norm of 60 it gives a plan of 50,
        // 83.33 per cent and a deviation of -10.
        deleteQueries(*database, [](const QString& n) { return n == QStringLiteral("cc") || n == QStringLiteral("zads1"); });
        // The numbers lead the grouping, so that the rows are told apart by them before any name is compared.
        database->createQueryDef(QStringLiteral("cc"), QStringLiteral("select pname, round(sum(plano) ,2) as p,tid,pid,shname  from "
                                                                      "vremTablAnaliz group by tid,pid,shname,pname"));
        // A plan-menu without days spreads its sums over one day rather than dividing by zero.
        long long divisor = NormsDayDivisor(typeMenuId, dayFilter);
        if (divisor <= 0)
            divisor = 1;
        // A stored query holds its values in its text: the database layer writes them in.
        database->createQueryDef(
            QStringLiteral("zads1"),
            db::FillJetParameters(
                QStringLiteral("SELECT t.id_type_menu,n.id_product,t.id, iif(isnull(cc.shname), t.shname,cc.shname) as "
                               "tt,iif(isnull(cc.pname),p.pname,cc.pname) as pp,round(sum(iif(cc.p is null,0,cc.p))/?,2) as plan,n.norm,"
                               "iif(norm>0, round(((sum(iif(cc.p is null,0,cc.p))/n.norm/?)*100),2),0) as otkl,iif(norm>0, "
                               "round(sum(iif(cc.p is null,0,cc.p))/?-n.norm,2),0) as otklRazn,n.gname  FROM ((norms as n left join "
                               "type_eating as t on n.id_type_eating=t.id)  left join cc  on cc.[pid]=n.id_product and cc.[tid] "
                               "=n.id_type_eating) left join products as p on n.id_product=p.id  where  not norm is null and  "
                               "t.id_type_menu=? and t.status=-1 group by t.shname,t.id,cc.shname,cc.pname,p.pname,n.norm,n.gname,"
                               "n.id_product,t.id_type_menu order by 3,n.gname,4"),
                {divisor, divisor, divisor, typeMenuId}));
        // The result table stays from one run to the next and is only emptied, so that the statements
        // prepared on it stay ready; one of another shape is made anew.
        bool filled = false;
        if (hasTable(*database, QStringLiteral("JJJ"))) {
            try {
                database->execute(QStringLiteral("delete * from jjj"));
                // Names no columns, so it relies on jjj having the shape of zads1. An error drops
                // the table, and the statement below makes it from the query.
                database->execute(QStringLiteral("insert into jjj select zads1.* from zads1"));
                filled = true;
            } catch (const std::exception&) {
                ignoring(*database, QStringLiteral("DROP TABLE jjj"));
            }
        }
        if (!filled)
            database->execute(QStringLiteral("select zads1.* into jjj from zads1"));
        database->commitTrans();
        return true;
    } catch (const std::exception& e) {
        // The rollback can fail too, for instance when the transaction never began. That second
        // error is swallowed, so the first one is still the one reported.
        try {
            database->rollback();
        } catch (const std::exception&) {
        }
        nutritionState().accumulatedSql.clear();
        // The general message appears when tellFileFailure returns false.
        if (!FailedAction::tellFileFailure(e))
            Messages::warning(kFailure);
        return false;
    }
}

// Builds two lists in one: the planned products without a norm, then the groups with their norms.
// It relies on vremTablAnaliz and jjj as BuildNormsComparison left them. The two queries are
// guarded separately, so an error in the first does not keep the second from being listed.
AnalysisRows NormsRows(long long typeMenuId, QString* listSql)
{
    AnalysisRows rows;
    db::Database* database = currentDatabase();
    if (!database)
        return rows;
    // Makes the same row as GroupedRows::header; the products without a norm form no groups, so
    // the grouping starts after them.
    auto header = [&](const QString& text, AnalysisCell::Colour colour) {
        AnalysisRow row;
        row.cell(1) = {text, true, colour};
        row.cell(4).text = QStringLiteral(" ");
        row.cell(5).text = QStringLiteral(" ");
        rows.push_back(row);
    };

    try {
        // Per eater type: a product whose planned rows have no norm of that very eater type is listed
        // here, whatever the norms of the other eater types hold, so no product leaves the analysis unseen.
        auto rs = database->openRecordset(
            QStringLiteral("select distinct v.pname, v.shname from vremtablanaliz as v left join (select distinct id_product, "
                           "id_type_eating from norms where not norm is null) as n on n.id_product=v.pid and n.id_type_eating=v.tid "
                           "where n.id_product is null order by v.shname, v.pname"),
            db::RecordsetType::Snapshot);
        if (!rs->eof())
            header(QStringLiteral("Продукты, которые есть в ПМ, но нет в нормах"), AnalysisCell::Colour::Normal);
        QString lastType;
        // The query sorts by eater type, so comparing with the previous row is enough to place the
        // captions. The first row gets one even if its type is an empty text, which would
        // otherwise equal the initial lastType.
        for (bool first = true; !rs->eof(); rs->moveNext(), first = false) {
            const QString type = textOf(rs->value(QStringLiteral("shname")));
            if (first || type != lastType)
                header(type, AnalysisCell::Colour::Caption);
            lastType = type;
            AnalysisRow row;
            row.cell(1).text = textOf(rs->value(QStringLiteral("pname")));
            // A dash stands in the norm column, as these products have no norm to show.
            row.cell(3).text = QStringLiteral("-");
            row.cell(4).text = QStringLiteral(" ");
            row.cell(5).text = QStringLiteral(" ");
            rows.push_back(row);
        }
        CloseRecordset(rs);
    } catch (const std::exception&) {
    }

    // A group none of whose products is planned shows its first product of each norm. The groups' largest
    // plan and first products are read once each, grouped, rather than looked up again for every row:
    // per row, the lookups would grow with the square of the eater types. The first products are taken
    // only of the groups without a plan, inside one grouped table that each row of the list finds by its
    // keys: two grouped tables side by side were paired with each other, every group with every group.
    const QString sql =
        QStringLiteral("select tt, gname, pp, plan, norm from jjj where id_type_menu=? and plan>0 union all select j.tt, j.gname, j.pp, "
                       "j.plan, j.norm from jjj as j, (select x.tt, x.gname, x.norm, min(x.id_product) as first from jjj as x, (select "
                       "tt, gname, max(plan) as most from jjj where id_type_menu=? group by tt, gname) as g where x.id_type_menu=? and "
                       "x.tt=g.tt and x.gname=g.gname and not g.most>0 group by x.tt, x.gname, x.norm) as f where j.id_type_menu=? and "
                       "f.tt=j.tt and f.gname=j.gname and f.norm=j.norm and j.id_product=f.first order by 1, 2, 3");
    // One value for each of the four placeholders in the statement. For a group without a plan
    // that holds products 7 and 12 under the same norm, min(id_product) lets product 7 through and
    // leaves 12 out.
    const db::SqlParams values{typeMenuId, typeMenuId, typeMenuId, typeMenuId};
    // The window keeps the list's statement whole, its values written in.
    if (listSql)
        *listSql = db::FillJetParameters(sql, values);
    GroupedRows list(rows);
    list.header(QStringLiteral("Итог"), AnalysisCell::Colour::Normal);
    try {
        auto rs = database->openRecordset(sql, db::RecordsetType::Snapshot, values);
        QString lastType;
        QString lastGroup;
        bool first = true;
        for (; !rs->eof(); rs->moveNext()) {
            // Skipped before any comparison, so a row without a product name neither opens a group
            // nor uses up the first row.
            if (rs->value(QStringLiteral("pp")).isNull())
                continue;
            const QString type = textOf(rs->value(QStringLiteral("tt")));
            const QString group = textOf(rs->value(QStringLiteral("gname")));
            // A new eater type starts its groups afresh, so its first group keeps its own header.
            const bool newType = first || type != lastType;
            if (newType)
                list.header(type, AnalysisCell::Colour::Caption);
            // The group takes the norm of its first row; later rows of the same group with another
            // norm add to the total but do not change the norm it is measured against.
            if (newType || group != lastGroup)
                list.group(group, db::stored::number(rs->value(QStringLiteral("norm"))));
            lastType = type;
            lastGroup = group;
            first = false;
            const QVariant plan = rs->value(QStringLiteral("plan"));
            // A missing plan is shown as an empty cell, not as 0, and adds nothing to the group's
            // total.
            list.product(textOf(rs->value(QStringLiteral("pp"))), plan.isNull() ? QString() : number(db::stored::number(plan)));
        }
        CloseRecordset(rs);
    } catch (const std::exception&) {
    }
    // Stands outside the try block so that the groups read before an error still get their totals.
    list.finish();
    return rows;
}

// Lists one day, or with dayId -1 each day under its own header. The plan here is the day's own
// sum, not divided by a number of days as in jjj. It reads vremTablAnaliz, so BuildNormsComparison
// must have filled it, and each call replaces the stored queries and ref2 of the previous one.
AnalysisRows NormsDayRows(long long typeMenuId, long long dayId, QString* listSql)
{
    AnalysisRows rows;
    db::Database* database = currentDatabase();
    if (!database)
        return rows;
    const bool allDays = dayId == -1;
    try {
        database->beginTrans();
        deleteQueries(*database, [](const QString& n) {
            return n == QStringLiteral("pmdya") || n == QStringLiteral("sumpm") || n == QStringLiteral("zads");
        });
        if (hasTable(*database, QStringLiteral("ref2")))
            ignoring(*database, QStringLiteral("DROP TABLE ref2"));
        const QString dayFilter = BuildAnalysisDayFilter(2);
        if (allDays) {
            // One row for each day, eater type and product, so that the same product in several
            // dishes of a day is measured against the norm as one sum.
            database->createQueryDef(QStringLiteral("sumpm"),
                                     QStringLiteral("SELECT [tid],round(sum(plano),2) as plan, pname,shname,[pid],dname,[did] from "
                                                    "vremTablAnaliz group by [did],[tid],[pid],dname,shname,pname order by [did];"));
            // The stored queries hold their values in their text: the database layer writes them in. A planned
            // row keeps its own day's name, so the days are only asked whether the menu type has an analysed
            // one; pairing every planned row with every day and removing the copies afterwards grew with the
            // square of the days and the eater types. Only a planned row of a day without a name takes the
            // names of the days as before, in a second part the query has only when there is such a row.
            const QString days = dayFilter.isEmpty() ? QString() : QStringLiteral(" and ") + dayFilter;
            // Shared by both parts of the union, which must deliver the same columns in the same
            // order. A plan of 45 against a norm of 60 gives 75 per cent and a deviation of -15; a
            // norm of 0 gives 0 for both.
            const QString columns = QStringLiteral(
                "iif(ISNULL(sumpm.shname),T.SHNAME,sumpm.shname) as ss,iif(isnull(sumpm.pname),products.pname,sumpm.pname) as pp,"
                "sumpm.plan as plan,n.norm,iif(norm>0, round(((sumpm.plan/n.norm)*100),2),0) as otkl,iif(norm>0, "
                "round(sumpm.plan-n.norm,2),0) as otklRazn,n.gname ");
            // Begins in the middle of a join: its first closing bracket belongs to the bracket
            // opened by the text placed before it. It carries one placeholder, so each use needs a
            // further value in the list.
            const QString planned = QStringLiteral(
                "left join products on products.id=n.id_product) inner join sumpm on sumpm.[pid]=n.id_product and "
                "sumpm.[tid]=n.id_type_eating Where t.id_type_menu = ? and t.status=-1 And Not norm Is Null and sumpm.plan>0 ");
            QString zads = QStringLiteral("SELECT distinct t.id_type_menu, sumpm.dname as dd, ") + columns +
                           QStringLiteral("FROM ((type_eating as t inner join norms as n on t.id=n.id_type_eating) ") + planned +
                           QStringLiteral("and not sumpm.dname is null and exists (select * from days as d where "
                                          "d.id_type_menu=t.id_type_menu") +
                           days + QStringLiteral(")");
            db::SqlParams values{typeMenuId};
            if (DbRecordCount(QStringLiteral("select * from vremTablAnaliz where dname is null")) > 0) {
                zads += QStringLiteral(" union SELECT t.id_type_menu, d.dname as dd, ") + columns +
                        QStringLiteral("FROM (((days as d inner join type_eating as t on d.id_type_menu=t.id_type_menu) inner join "
                                       "norms as n on t.id=n.id_type_eating) ") +
                        planned + QStringLiteral("and sumpm.dname is null") + days;
                // The second part repeats the shared text and with it the placeholder for the menu
                // type.
                values.push_back(typeMenuId);
            }
            database->createQueryDef(QStringLiteral("zads"), db::FillJetParameters(zads + QStringLiteral(";"), values));
        } else {
            // The day is picked already in sumpm, so zads needs no day column; the list statement
            // below therefore differs between the two cases.
            database->createQueryDef(QStringLiteral("sumpm"),
                                     db::FillJetParameters(QStringLiteral("SELECT [tid],round(sum(plano),2) as plan, pname,shname,[pid],dname,"
                                                                          "[did] from vremTablAnaliz where did=? group by dname,shname,pname,"
                                                                          "[pid],[did],[tid] order by [did];"),
                                                           {dayId}));
            // Although the joins start from the norms, the condition plan>0 lets through just the
            // products planned on that day.
            database->createQueryDef(
                QStringLiteral("zads"),
                db::FillJetParameters(QStringLiteral("SELECT distinct  t.id_type_menu, iif(ISNULL(sumpm.shname),T.SHNAME ,sumpm.shname) as "
                               "ss,iif(isnull(sumpm.pname),products.pname,sumpm.pname) as pp,iif((sumpm.plan) is null,0,sumpm.plan) "
                               "as plan,n.norm,iif(isnull(sumpm.plan),0,iif(norm>0, round(((sumpm.plan/n.norm)*100),2),0)) as "
                               "otkl,iif(isnull(sumpm.plan),-n.norm, iif(norm>0, round(sumpm.plan-n.norm,2),0) )as otklRazn,n.gname "
                               "FROM (( type_eating as t    left join  norms   as n on t.id=n.id_type_eating) left join products "
                               "on products.id=n.id_product) left join sumpm on sumpm.[pid]=n.id_product and clng(sumpm.[tid]) "
                               "=n.id_type_eating  Where t.id_type_menu = ? and t.status=-1 And Not norm Is Null and plan>0 order by  "
                               "1,n.gname,2 ;"),
                                      {typeMenuId}));
        }
        // "select ... into" creates the table itself, so ref2 must not exist at this point.
        if (hasTable(*database, QStringLiteral("ref2")))
            ignoring(*database, QStringLiteral("DROP TABLE ref2"));
        database->execute(QStringLiteral("select zads.* into ref2 from zads"));
        database->commitTrans();
    } catch (const std::exception& e) {
        try {
            database->rollback();
        } catch (const std::exception&) {
        }
        if (!FailedAction::tellFileFailure(e))
            Messages::warning(kFailure);
        // Nothing has been added yet, so the caller gets an empty list and *listSql is left
        // untouched.
        return rows;
    }

    // Shows planned rows, and a row with plan 0 when its group has no planned row for the same
    // eater type, and for the same day when all days are listed. The sort order must follow the
    // nesting of day, eater type and group, because the loop below compares each row with the one
    // before it.
    const QString sql =
        QStringLiteral("SELECT z1.* from ref2 as z1 where id_type_menu = ? and z1.plan>0 or (z1.plan=0 and  (select count(*) from ref2 as z2 "
                       "where id_type_menu = ?") +
        (allDays ? QStringLiteral(" and z2.gname=z1.gname and z1.dd=z2.dd and z1.ss=z2.ss and z2.plan>0 )=0) order by dd, ss, gname,pp")
                 : QStringLiteral(" and z2.gname=z1.gname  and z1.ss=z2.ss and z2.plan>0 )=0) order by ss, gname,pp"));
    const db::SqlParams values{typeMenuId, typeMenuId};
    // The window keeps the list's statement whole, its values written in.
    if (listSql)
        *listSql = db::FillJetParameters(sql, values);
    GroupedRows list(rows);
    try {
        auto rs = database->openRecordset(sql, db::RecordsetType::Snapshot, values);
        QString lastDay, lastType, lastGroup;
        bool first = true;
        for (; !rs->eof(); rs->moveNext()) {
            if (rs->value(QStringLiteral("pp")).isNull())
                continue;
            // A new day starts its eater types and groups afresh, a new eater type its groups.
            bool fresh = first;
            // Carries a change down to the inner levels: when the day changes while eater type and
            // group keep their names, both are still written again, and the new day's products do
            // not run into the previous day's total.
            if (allDays) {
                const QString day = textOf(rs->value(QStringLiteral("dd")));
                if (fresh || day != lastDay) {
                    list.header(day, AnalysisCell::Colour::Normal);
                    lastDay = day;
                    fresh = true;
                }
            }
            const QString type = textOf(rs->value(QStringLiteral("ss")));
            if (fresh || type != lastType) {
                list.header(type, AnalysisCell::Colour::Caption);
                lastType = type;
                fresh = true;
            }
            // The group is the innermost level, so it does not set fresh; nothing below it has to
            // start again.
            const QString group = textOf(rs->value(QStringLiteral("gname")));
            if (fresh || group != lastGroup) {
                list.group(group, db::stored::number(rs->value(QStringLiteral("norm"))));
                lastGroup = group;
            }
            // Cleared after a row has been used, so that skipped rows at the start do not cost the
            // first listed row its headers.
            first = false;
            list.product(textOf(rs->value(QStringLiteral("pp"))), number(db::stored::number(rs->value(QStringLiteral("plan")))));
        }
        CloseRecordset(rs);
    } catch (const std::exception&) {
    }
    // Runs after a reading error as well, so the groups gathered so far are completed.
    list.finish();
    return rows;
}
