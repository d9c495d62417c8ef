#include "logic/planning/DistributionAnalysis.h"

#include "data/common/AppState.h"
#include "data/common/DbAccess.h"
#include "logic/planning/AnalysisDayRange.h"
#include "nutrition/CardExpansion.h"
#include "nutrition/SqlNumber.h"
#include "platform/db/Database.h"
#include "platform/db/JetValue.h"
#include "platform/db/Recordset.h"

#include <QLocale>
#include <functional>

namespace {

// Fills rows by the row rules: day headers (red, bold) when `withDays`, eater-type headers, data rows
// (red when no share could be computed). `lastType` is carried from one list to the next.
void addRows(AnalysisRows& rows, db::Recordset& rs, bool withDays, QString& lastDay, QString& lastType)
{
    auto header = [&](const QString& text, AnalysisCell::Colour colour) {
        AnalysisRow row;
        row.cell(1) = {text, true, colour};
        row.cell(2).text = QStringLiteral(" ");
        row.cell(3).text = QStringLiteral(" ");
        rows.push_back(row);
    };
    if (withDays) {
        const QString day = AnalysisCellText(rs.value(QStringLiteral("dname")));
        if (day != lastDay) {
            lastDay = day;
            header(day, AnalysisCell::Colour::Red);
            // A new day starts its eater types afresh.
            lastType.clear();
        }
    }
    const QString type = AnalysisCellText(rs.value(QStringLiteral("tt")));
    if (type != lastType) {
        lastType = type;
        header(type, AnalysisCell::Colour::Caption);
    }
    AnalysisRow row;
    row.cell(1).text = AnalysisCellText(rs.value(QStringLiteral("ename")));
    const QVariant share = rs.value(QStringLiteral("prozz"));
    row.cell(2).text = share.isNull() ? QString() : QLocale().toString(ValueOrZero(share), 'g', 15);
    row.cell(3).text = AnalysisCellText(rs.value(QStringLiteral("norma")));
    if (share.isNull())
        for (int c = 1; c <= 3; ++c)
            row.cell(c).colour = AnalysisCell::Colour::Red;
    rows.push_back(row);
}

}  // namespace

QString DistributionFactorField(int factor)
{
    switch (factor) {
    case 1: return QStringLiteral("protein");
    case 2: return QStringLiteral("fat");
    case 3: return QStringLiteral("carbohyd");
    default: return QStringLiteral("calories");
    }
}

DistributionResult DistributionRows(long long typeMenuId, int factor)
{
    DistributionResult result;
    db::Database* database = currentDatabase();
    if (!database)
        return result;
    try {
        const QStringList names = database->queryDefNames();
        for (auto it = names.crbegin(); it != names.crend(); ++it)
            if (*it == QStringLiteral("qq") || *it == QStringLiteral("qq2") || *it == QStringLiteral("qq3"))
                database->deleteQueryDef(*it);
    } catch (const std::exception&) {
    }
    const QString m = QString::number(typeMenuId);
    const QString d = BuildAnalysisDayFilter(0);
    const QString dd = d.isEmpty() ? QString() : QStringLiteral(" and ") + d;
    QString kinds;
    ForEachAnalysisRow(QStringLiteral("select distinct tip from type_eating where id_type_menu=%1;").arg(typeMenuId), [&](db::Recordset& rs) {
        const QVariant tip = rs.value(0);
        kinds += QStringLiteral(" or vidTipDovl=") + (!tip.isNull() && ValueOrZero(tip) == 0 ? QStringLiteral("0") : QStringLiteral("-1"));
    });
    const QString k = kinds.isEmpty() ? QString() : QStringLiteral(" and (") + kinds.mid(3) + QStringLiteral(")");
    const QString f = DistributionFactorField(factor);
    double scale = ValueOrZero(DbLookupValue(QStringLiteral("select * from type_menu where id=%1;").arg(typeMenuId),
                                             QStringLiteral("sumdolpotr")));
    if (scale == 0)
        scale = 100;
    const QString s = SqlSingle(scale);

    ReplaceStoredQuery(
        QStringLiteral("qq"),
        QStringLiteral("select shname,eating.id, qa.ename,  norma, vidTipDovl, type_eating.id from ( SELECT DISTINCT eating.id, ename, "
                       "iif(w.status,w.proz1 & \" - \" & w.proz2,w.proz1) AS norma, vidTipDovl  FROM (SELECT  ename,eating.id from "
                       "rasps_call, eating  where eating.id=rasps_call.id_eating  union all select  ename,e2.id from plan_menu,eating "
                       "as e2 where e2.id=plan_menu.id_eating ") +
            dd + QStringLiteral(")  AS g, rasps_call AS w  Where eating.ID = w.id_eating ") + k +
            QStringLiteral(" ORDER BY vidTipDovl, eating.id) as qa, type_eating where qa.vidTipDovl=iif(type_eating.tip=1,-1,"
                           "type_eating.tip) and  type_eating.id_type_menu =") +
            m + QStringLiteral(" ORDER BY vidTipDovl, eating.id"));
    // The physiological norms take no part in the figures; joining them would count a line once per
    // norm row, so they are left out.
    ReplaceStoredQuery(
        QStringLiteral("qq2"),
        QStringLiteral("select t.id,t.shname  as tshname,eating.ename,eating.id,   round(sum(output1*") + f +
            QStringLiteral("/100),1) as cal,dd.calf, round((cal/dd.calf)*") + s +
            QStringLiteral(",1) as prozz From ((((((plan_menu as pl left join card_recipes as c on pl.id_card_recipes=c.id) left join "
                           "output as o on c.id=o.id_card_recipe) left join days on days.id=pl.id_day ) left join type_eating as t on "
                           "t.id=o.id_type_eating) left join eating on eating.id=pl.id_eating) left join  (select t.id,t.shname,  "
                           "round(sum(output1*") +
            f +
            QStringLiteral("/100),1) as calf From ((((plan_menu as pl left join card_recipes as c on pl.id_card_recipes=c.id) left join "
                           "output as o on c.id=o.id_card_recipe) left join days on days.id=pl.id_day ) left join type_eating as t on "
                           "t.id=o.id_type_eating) where  t.id_type_menu=days.id_type_menu  and not t.status=0 ") +
            dd +
            QStringLiteral(" group by t.id,shname  order by shname) as dd on dd.[t.id]=t.id) Where t.id_type_menu = days.id_type_menu "
                           "And Not t.status = 0 And days.id_type_menu = ") +
            m + QStringLiteral(" ") + dd + QStringLiteral(" group by t.id,t.shname,eating.ename,eating.id ,dd.calf order by t.shname"));

    QString lastDay;
    QString lastType;
    ForEachAnalysisRow(QStringLiteral("SELECT vidTipDovl, qq.ename,qq.[type_eating.id],qq.norma,qq.qa.id,qq.shname as tt,qq2.cal,qq2.calf,qq2.prozz "
                              "from qq left join qq2 on qq.qa.id=qq2.eating.id and  qq2.[t.id]=qq.type_eating.id group by qq.shname, "
                              "vidTipDovl,qq.qa.id,qq.ename,qq.[type_eating.id],qq.norma,qq2.cal,qq2.calf,qq2.prozz  order by  "
                              "qq.[type_eating.id],qq.qa.id"),
               [&](db::Recordset& rs) { addRows(result.allDays, rs, false, lastDay, lastType); });
    // The day list starts its eater types afresh.
    lastType.clear();
    ForEachAnalysisRow(QStringLiteral("select tip, vidTipDovl, t.id,t.shname  as tt,eating.ename,   round(sum(output1*") + f +
                   QStringLiteral("/100),1) as cal,days.dname,days.id , iif(rasps_call.status,rasps_call.proz1 & \" - \" & "
                                  "rasps_call.proz2,rasps_call.proz1) as norma ,round((cal/(select round(sum(output1*") +
                   f +
                   QStringLiteral("/100),1) as calf From ((plan_menu as pl left join card_recipes as c on pl.id_card_recipes=c.id) "
                                  "left join output as o on c.id=o.id_card_recipe) where   pl.id_day=days.id and o.id_type_eating= "
                                  "t.id))*") +
                   s +
                   QStringLiteral(",1) as prozz From ((((((plan_menu as pl left join card_recipes as c on pl.id_card_recipes=c.id) left "
                                  "join output as o on c.id=o.id_card_recipe) left join days on days.id=pl.id_day ) left join type_eating "
                                  "as t on t.id=o.id_type_eating) left join eating on eating.id=pl.id_eating)  ) left join rasps_call on "
                                  "rasps_call.id_eating=eating.id Where t.id_type_menu = days.id_type_menu And Not t.status = 0 And "
                                  "days.id_type_menu = ") +
                   m + k + QStringLiteral(" And vidTipDovl = IIf(tip = 1, -1, tip) ") + dd +
                   QStringLiteral(" group by tip, vidTipDovl, days.id,t.id,t.shname,eating.ename,days.dname, iif(rasps_call.status,"
                                  "rasps_call.proz1 & \" - \" & rasps_call.proz2,rasps_call.proz1),eating.id  order by days.id,t.shname, "
                                  "eating.id"),
               [&](db::Recordset& rs) { addRows(result.byDay, rs, true, lastDay, lastType); });
    return result;
}
