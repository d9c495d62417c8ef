/*
 * Works out how the energy or one nutrient of a plan-menu spreads over its meals and judges each
 * meal's share against its prescribed band. DistributionRows rebuilds the stored queries qq and
 * qq2, reads the period list from their join, then reads the day list with a query of its own. The
 * period pass also collects the bands per eater type and meal, which the day pass needs for the
 * meals a day leaves out, so the two can't be swapped. Both passes build their rows through
 * mealRow, which marks a share red when ShareOutsideBand puts it outside.
 */
#include "logic/planning/DistributionAnalysis.h"

#include "data/common/AppState.h"
#include "data/common/DbAccess.h"
#include "logic/planning/AnalysisDayRange.h"
#include "nutrition/CardExpansion.h"
#include "nutrition/SqlNumber.h"
#include "platform/db/Database.h"
#include "platform/db/JetParameters.h"
#include "platform/db/JetValue.h"
#include "platform/db/Recordset.h"
#include "platform/db/StoredValue.h"

#include <QLocale>
#include <QSet>
#include <functional>
#include <limits>
#include <map>

namespace {

// A caption row with no figures. A day's header is built uncoloured and may be turned red later by
// DistributionRows, once the meals below it have been judged.
AnalysisRow header(const QString& text, AnalysisCell::Colour colour)
{
    AnalysisRow row;
    row.cell(1) = {text, true, colour};
    row.cell(2).text = QStringLiteral(" ");
    row.cell(3).text = QStringLiteral(" ");
    return row;
}

// A null share leaves the figure blank and still marks the row, because ShareOutsideBand counts it
// as outside. The figure is written in the user's locale, while the judgement uses the number
// itself and not this text.
AnalysisRow mealRow(const QString& meal, const QVariant& share, const QString& band, double allowance)
{
    AnalysisRow row;
    row.cell(1).text = meal;
    row.cell(2).text = share.isNull() ? QString() : QLocale().toString(db::stored::number(share), 'g', 15);
    row.cell(3).text = band;
    if (ShareOutsideBand(share, band, allowance))
        row.markRed(3);
    return row;
}

// One meal of one eater type on one day, as the day query gives it.
struct DayMeal {
    // Shown in the day's header only; rows are grouped by dayId, so two days of the same name stay
    // apart.
    QString day;
    long long dayId = 0;
    QString type;
    long long typeId = 0;
    // The key by which a day's meals are matched with the bands of the period list.
    long long mealId = 0;
    QString meal;
    // Kept as a QVariant so that a null share, which is shown blank, stays distinct from a share
    // of 0.
    QVariant share;
    QString band;
};

}  // namespace

bool ShareOutsideBand(const QVariant& share, const QString& band, double allowance)
{
    // Tested before the band is read, so a missing share is outside even where no band is
    // prescribed.
    if (share.isNull() || !share.isValid())
        return true;
    // "20 - 25" splits into "20 " and " 25", while "20" gives one part that serves as both front
    // and back. An empty band gives no part at all, and then a share that is present is never
    // outside.
    const QStringList parts = band.split(QLatin1Char('-'), Qt::SkipEmptyParts);
    if (parts.isEmpty())
        return false;
    auto read = [](QString t) {
        t = t.trimmed();
        t.replace(QLatin1Char(','), QLatin1Char('.'));
        return t.toDouble();
    };
    return ShareOutsideNorm(db::stored::number(share), read(parts.front()), read(parts.back()), parts.size() > 1, allowance);
}

bool ShareOutsideNorm(double share, double minimum, double maximum, bool interval, double allowance)
{
    // The limits themselves still pass. With an allowance of 0, a single 20 accepts 19.5 to 20.5
    // and "20 - 25" accepts 20 to 25; with the day's allowance of 5 these become 14.5 to 25.5 and
    // 15 to 30.
    double low = minimum;
    double high = interval ? maximum : minimum;
    if (!interval) {
        low -= 0.5;
        high += 0.5;
    }
    return share < low - allowance || share > high + allowance;
}

// The result is joined into the SQL text as a column name, which a parameter can't carry; every
// factor ends in one of these four fixed names.
QString DistributionFactorField(int factor)
{
    switch (factor) {
    case 1: return QStringLiteral("protein");
    case 2: return QStringLiteral("fat");
    case 3: return QStringLiteral("carbohyd");
    default: return QStringLiteral("calories");
    }
}

// Order matters here: the stored queries must exist before the period list reads them, and the
// period list must have filled the bands before the day list is put together. Without an open
// database both lists come back empty.
DistributionResult DistributionRows(long long typeMenuId, int factor)
{
    DistributionResult result;
    db::Database* database = currentDatabase();
    if (!database)
        return result;
    // Clears the stored queries of an earlier run. An error here is swallowed and ends the
    // clearing early, but the analysis goes on and replaces qq and qq2 below anyway.
    try {
        const QStringList names = database->queryDefNames();
        for (auto it = names.crbegin(); it != names.crend(); ++it)
            if (*it == QStringLiteral("qq") || *it == QStringLiteral("qq2") || *it == QStringLiteral("qq3"))
                database->deleteQueryDef(*it);
    } catch (const std::exception&) {
    }
    // The day condition is joined behind existing where clauses, so it gets its " and " here; an
    // empty filter adds nothing and leaves all days in.
    const QString d = BuildAnalysisDayFilter(0);
    const QString dd = d.isEmpty() ? QString() : QStringLiteral(" and ") + d;
    // Collects the kinds of norm the menu type's eater types use: a tip of 0 asks for
    // vidTipDovl=0, any other value or null for -1. Tips 0 and 1 give " or vidTipDovl=0 or
    // vidTipDovl=-1".
    QString kinds;
    ForEachAnalysisRow(QStringLiteral("select distinct tip from type_eating where id_type_menu=?;"), {typeMenuId}, [&](db::Recordset& rs) {
        const QVariant tip = rs.value(0);
        kinds += !tip.isNull() && db::stored::number(tip) == 0 ? QStringLiteral(" or vidTipDovl=0") : QStringLiteral(" or vidTipDovl=-1");
    });
    // mid(3) cuts the leading " or", so the example becomes " and ( vidTipDovl=0 or
    // vidTipDovl=-1)". A menu type without eater types gets no condition.
    const QString k = kinds.isEmpty() ? QString() : QStringLiteral(" and (") + kinds.mid(3) + QStringLiteral(")");
    const QString f = DistributionFactorField(factor);
    // The per cent of the daily need that the whole plan-menu stands for. Shares are multiplied by
    // it: a meal with 450 of a total of 1800 is 25 at a scale of 100, but 20 at a scale of 80.
    double scale = db::stored::number(DbLookupValue(QStringLiteral("select * from type_menu where id=?;"),
                                             QStringLiteral("sumdolpotr"), {typeMenuId}));
    // A scale of 0 would turn every share into 0, so it is read as the full day.
    if (scale == 0)
        scale = 100;
    // The scale is written as a Single field keeps it.
    const QVariant s = float(scale);

    // The stored queries hold their values in their text: the database layer writes them in.
    ReplaceStoredQuery(
        QStringLiteral("qq"),
        db::FillJetParameters(QStringLiteral("select shname,eating.id, qa.ename,  norma, vidTipDovl, type_eating.id from ( SELECT DISTINCT eating.id, ename, "
                       "iif(w.status,w.proz1 & \" - \" & w.proz2,w.proz1) AS norma, vidTipDovl  FROM (SELECT  ename,eating.id from "
                       "rasps_call, eating  where eating.id=rasps_call.id_eating  union all select  ename,e2.id from plan_menu,eating "
                       "as e2 where e2.id=plan_menu.id_eating ") +
            dd + QStringLiteral(")  AS g, rasps_call AS w  Where eating.ID = w.id_eating ") + k +
            QStringLiteral(" ORDER BY vidTipDovl, eating.id) as qa, type_eating where qa.vidTipDovl=iif(type_eating.tip=1,-1,"
                           "type_eating.tip) and  type_eating.id_type_menu =? ORDER BY vidTipDovl, eating.id"),
                              {typeMenuId}));
    // The physiological norms take no part in the figures; joining them would count a line once per
    // norm row, so they are left out.
    ReplaceStoredQuery(
        QStringLiteral("qq2"),
        db::FillJetParameters(QStringLiteral("select t.id,t.shname  as tshname,eating.ename,eating.id,   round(sum(output1*") + f +
            QStringLiteral("/100),1) as cal,dd.calf, round((cal/dd.calf)*?,1) as prozz From ((((((plan_menu as pl left join card_recipes as c on pl.id_card_recipes=c.id) left join "
                           "output as o on c.id=o.id_card_recipe) left join days on days.id=pl.id_day ) left join type_eating as t on "
                           "t.id=o.id_type_eating) left join eating on eating.id=pl.id_eating) left join  (select t.id,t.shname,  "
                           "round(sum(output1*") +
            f +
            QStringLiteral("/100),1) as calf From ((((plan_menu as pl left join card_recipes as c on pl.id_card_recipes=c.id) left join "
                           "output as o on c.id=o.id_card_recipe) left join days on days.id=pl.id_day ) left join type_eating as t on "
                           "t.id=o.id_type_eating) where  t.id_type_menu=days.id_type_menu  and not t.status=0 ") +
            dd +
            QStringLiteral(" group by t.id,shname  order by shname) as dd on dd.[t.id]=t.id) Where t.id_type_menu = days.id_type_menu "
                           "And Not t.status = 0 And days.id_type_menu = ? ") +
            dd + QStringLiteral(" group by t.id,t.shname,eating.ename,eating.id ,dd.calf order by t.shname"),
                              {s, typeMenuId}));

    // The meals of the menu type's own regime: those its plan-menu serves on any of its days.
    QSet<long long> regime;
    // The day filter is left out on purpose of the list's rule: a meal served only on days outside
    // the analysis still belongs to the regime.
    ForEachAnalysisRow(QStringLiteral("select distinct pl.id_eating from plan_menu as pl, days as d where d.id=pl.id_day and "
                                      "d.id_type_menu=?"),
                       {typeMenuId}, [&](db::Recordset& rs) { regime.insert(static_cast<long long>(db::stored::number(rs.value(0)))); });
    // The band of each eater type's meal, for the meals a day leaves out; ordered by eater type, so that
    // a day's eater type finds its own meals without passing those of every other type.
    std::map<std::pair<long long, long long>, std::pair<QString, QString>> bands;
    // The rows come ordered by eater type, so a change of name is enough to start a new block with
    // its caption.
    QString lastType;
    // The left join keeps a meal that has a band in qq but no figures in qq2; its prozz is null,
    // so mealRow shows it blank and red.
    ForEachAnalysisRow(QStringLiteral("SELECT vidTipDovl, qq.ename,qq.[type_eating.id],qq.norma,qq.qa.id,qq.shname as tt,qq2.cal,qq2.calf,qq2.prozz "
                              "from qq left join qq2 on qq.qa.id=qq2.eating.id and  qq2.[t.id]=qq.type_eating.id group by qq.shname, "
                              "vidTipDovl,qq.qa.id,qq.ename,qq.[type_eating.id],qq.norma,qq2.cal,qq2.calf,qq2.prozz  order by  "
                              "qq.[type_eating.id],qq.qa.id"),
               [&](db::Recordset& rs) {
                   // Columns 2 and 4 are the ids of the eater type and the meal, read by position;
                   // a change to the select list must keep these places.
                   const long long meal = static_cast<long long>(db::stored::number(rs.value(4)));
                   // Skipped before the caption is written, so an eater type with no meal of the
                   // regime gets neither a caption nor bands.
                   if (!regime.contains(meal))
                       return;
                   const QString type = AnalysisCellText(rs.value(QStringLiteral("tt")));
                   if (type != lastType) {
                       lastType = type;
                       result.allDays.push_back(header(type, AnalysisCell::Colour::Caption));
                   }
                   const QString name = AnalysisCellText(rs.value(QStringLiteral("ename")));
                   const QString band = AnalysisCellText(rs.value(QStringLiteral("norma")));
                   // Should a meal come more than once for an eater type, the last band read is
                   // the one the day list uses for a missing meal.
                   bands.insert_or_assign({static_cast<long long>(db::stored::number(rs.value(2))), meal}, std::pair{name, band});
                   // Over the whole period no allowance is given: the band alone decides.
                   result.allDays.push_back(mealRow(name, rs.value(QStringLiteral("prozz")), band, 0));
               });
    std::vector<DayMeal> dayMeals;
    // Unlike qq2, which divides by the total of all analysed days, the inner select here totals
    // the same day and eater type, so each share is relative to its own day. The scale is passed
    // before the menu type because its placeholder stands earlier in the text. The loop below
    // relies on the order by: rows of one day, and within it of one eater type, must be adjacent.
    ForEachAnalysisRow(QStringLiteral("select tip, vidTipDovl, t.id,t.shname  as tt,eating.ename, eating.id as eid, round(sum(output1*") + f +
                   QStringLiteral("/100),1) as cal,days.dname,days.id , iif(rasps_call.status,rasps_call.proz1 & \" - \" & "
                                  "rasps_call.proz2,rasps_call.proz1) as norma ,round((cal/(select round(sum(output1*") +
                   f +
                   QStringLiteral("/100),1) as calf From ((plan_menu as pl left join card_recipes as c on pl.id_card_recipes=c.id) "
                                  "left join output as o on c.id=o.id_card_recipe) where   pl.id_day=days.id and o.id_type_eating= "
                                  "t.id))*?,1) as prozz From ((((((plan_menu as pl left join card_recipes as c on pl.id_card_recipes=c.id) left "
                                  "join output as o on c.id=o.id_card_recipe) left join days on days.id=pl.id_day ) left join type_eating "
                                  "as t on t.id=o.id_type_eating) left join eating on eating.id=pl.id_eating)  ) left join rasps_call on "
                                  "rasps_call.id_eating=eating.id Where t.id_type_menu = days.id_type_menu And Not t.status = 0 And "
                                  "days.id_type_menu = ?") +
                   k + QStringLiteral(" And vidTipDovl = IIf(tip = 1, -1, tip) ") + dd +
                   QStringLiteral(" group by tip, vidTipDovl, days.id,t.id,t.shname,eating.ename,days.dname, iif(rasps_call.status,"
                                  "rasps_call.proz1 & \" - \" & rasps_call.proz2,rasps_call.proz1),eating.id  order by days.id,t.shname, "
                                  "eating.id"),
               {s, typeMenuId}, [&](db::Recordset& rs) {
                   DayMeal m;
                   m.day = AnalysisCellText(rs.value(QStringLiteral("dname")));
                   // Position 8 is days.id and position 2 below is t.id; both depend on the order
                   // of the select list.
                   m.dayId = static_cast<long long>(db::stored::number(rs.value(8)));
                   m.type = AnalysisCellText(rs.value(QStringLiteral("tt")));
                   m.typeId = static_cast<long long>(db::stored::number(rs.value(2)));
                   m.mealId = static_cast<long long>(db::stored::number(rs.value(QStringLiteral("eid"))));
                   m.meal = AnalysisCellText(rs.value(QStringLiteral("ename")));
                   m.share = rs.value(QStringLiteral("prozz"));
                   m.band = AnalysisCellText(rs.value(QStringLiteral("norma")));
                   dayMeals.push_back(m);
               });
    // Per day and eater type: its meals in the order of the regime, a regime meal the day leaves out
    // with a share of 0; the day's header is red when a meal of it is.
    for (std::size_t i = 0; i < dayMeals.size();) {
        // Only the innermost loop moves i on, and it takes at least one row each time it is
        // reached, so the nested loops share one pass over dayMeals.
        const long long dayId = dayMeals[i].dayId;
        // Kept as an index, since the rows appended below may move the list's storage and would
        // leave a reference dangling.
        const std::size_t dayHeader = result.byDay.size();
        result.byDay.push_back(header(dayMeals[i].day, AnalysisCell::Colour::Normal));
        bool dayMarked = false;
        while (i < dayMeals.size() && dayMeals[i].dayId == dayId) {
            const long long typeId = dayMeals[i].typeId;
            result.byDay.push_back(header(dayMeals[i].type, AnalysisCell::Colour::Caption));
            // Keyed by meal id, which puts added meals in their place among the planned ones; of
            // several rows for one meal the last is kept.
            std::map<long long, DayMeal> meals;
            for (; i < dayMeals.size() && dayMeals[i].dayId == dayId && dayMeals[i].typeId == typeId; ++i)
                meals[dayMeals[i].mealId] = dayMeals[i];
            // Starts at the smallest possible meal id of this eater type and stops at the next
            // type. With keys (3,1), (3,4) and (5,1), type 3 visits the first two only.
            for (auto it = bands.lower_bound({typeId, std::numeric_limits<long long>::min()});
                 it != bands.cend() && it->first.first == typeId; ++it)
                if (!meals.count(it->first.second)) {
                    DayMeal missing;
                    missing.meal = it->second.first;
                    missing.band = it->second.second;
                    // A number rather than null, so the row shows 0 and is judged like any share.
                    // A band of "20" marks it, as 0 is below 14.5; a band of "5" doesn't, as its
                    // lower limit falls to -0.5.
                    missing.share = 0.0;
                    meals[it->first.second] = missing;
                }
            for (const auto& [meal, m] : meals) {
                result.byDay.push_back(mealRow(m.meal, m.share, m.band, kDayMealAllowance));
                // Takes the verdict from the finished row instead of judging again, so the header
                // can't disagree with the rows under it.
                dayMarked = dayMarked || result.byDay.back().cells[0].colour == AnalysisCell::Colour::Red;
            }
        }
        // Done after the last eater type of the day, because a marked meal of any of them colours
        // the one header they share.
        if (dayMarked)
            result.byDay[dayHeader].cell(1).colour = AnalysisCell::Colour::Red;
    }
    return result;
}
