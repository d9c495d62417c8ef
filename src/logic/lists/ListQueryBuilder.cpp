#include "logic/lists/ListQueryBuilder.h"

#include "data/common/MenuTypeSeasons.h"
#include "data/common/WindowCodes.h"
#include "platform/db/JetParameters.h"

namespace {

const QString& menuTypeName()
{
    static const QString text = MenuTypeNameWithSeasonSql();
    return text;
}

// The total of a store document in the journals: money, to the kopeck with grouped thousands.
// `sum`: the expression of the total, the document's [SUM] unless given.
QString sumColumn(const QString& sum = QStringLiteral("sum"))
{
    return QStringLiteral("format(round (%1,2),\"#,##0.00\") as summ").arg(sum);
}

QString period(db::SqlParams& params, const QString& field, const ListQueryInputs& in)
{
    params.emplace_back(in.periodStart);
    params.emplace_back(in.periodEnd);
    return field + QStringLiteral(">=? and ") + field + QStringLiteral("<=?");
}

// The text of the master query of `code`, with `?` marks where the filters' ids and the period's dates
// go; `p` gets those values in their order.
std::optional<QString> masterText(int code, const ListQueryInputs& in, db::SqlParams& p)
{
    const bool one = in.filter1.has_value();
    const bool both = in.filter1.has_value() && in.filter2.has_value();
    switch (code) {
    case KindSeasonalLosses:
        if (!one)
            return QStringLiteral("select  * from sezon where id_product=0 ;");
        p = {in.filter1.value_or(0)};
        return QStringLiteral(" select  *, iif(len(day_n)<2,0 & day_n,day_n) & \".\" & iif(len(mes_n+1) <2,0 & (mes_n+1) ,"
                              "(mes_n+1)) as dN,  iif(len(day_o)<2,0 & day_o,day_o) & \".\" & iif(len(mes_o+1) <2,0 & "
                              "(mes_o+1) ,(mes_o+1)) as do from sezon where id_product=?   ;");
    case KindTotalDishVolumes:
        if (!one)
            return QStringLiteral("select *  from sobblud  where sobblud.id_type_eating=0;");
        p = {in.filter1.value_or(0)};
        return QStringLiteral("select * ,iif(not status,objemmin,objemmin & \" - \" & objemmax) as objem from "
                              "sobblud,eating  where sobblud.id_type_eating=? and eating.id=sobblud.id_eating ORDER BY ename;");
    case KindFixedPlannedCost:
        if (!one)
            return QStringLiteral("select *  from PLSTOIM  where PLSTOIM.id_type_eating=0;");
        p = {in.filter1.value_or(0)};
        return QStringLiteral("select *  from PLSTOIM  where PLSTOIM.id_type_eating=? ORDER BY pldate;");
    case KindMenuRequirements:
        // The menu-requirement's stored cost: what its executed expense issued (a batch's price corrected
        // since reprices it), else its planned cost, never the sum of a draft expense's lines.
        p = {in.periodStart, in.periodEnd};
        return QStringLiteral("SELECT date,m.stoim as stoim,iif(isnull(e.id),\"Нет документа расхода\",e.№docum) as nomE,"
                              "iif(m.status=-1,\"Выполнен расход\",\"Не выполнен расход\") AS st,e.id,m.idm,nom,"
                              "day_menu.ddate  from ((menutr as m left join expence_docum as e on m.id_ex=e.id)  left "
                              "join menutm on m.idm=menutm.idm )left join day_menu on day_menu.id=menutm.id_day_menu  "
                              "where date>=?  and date<=?;");
    case KindDayMenus:
        return QStringLiteral("SELECT ") + menuTypeName()
            + QStringLiteral(" as ttname,iif(t.status=1,\"по категориям блюд\",\"по приемам пищи\") as st,ddate,comment,"
                             "dm.id,dm.sum,iif(dm.status=-1,\"Выполнен расход\",\"Не выполнен расход\") AS stat,nom, "
                             "idd_tm From type_menu as t,day_menu as dm where t.id=dm.id_type_menu and ")
            + period(p, QStringLiteral("ddate"), in) + QStringLiteral(" group by dm.id,ddate,comment,dm.status,")
            + menuTypeName() + QStringLiteral(",t.status,dm.sum,nom,idd_tm;");
    case KindFoodNorms:
        if (!one)
            return QStringLiteral("SELECT norms.*, products.pname, type_eating.shname From type_eating, products, norms "
                                  "WHERE  products.id = norms.id_product and type_eating.id = norms.id_type_eating and "
                                  "type_eating.id=0 and not type_eating.status=0 ;");
        p = {in.filter1.value_or(0)};
        return QStringLiteral("SELECT norms.*, products.pname, type_eating.shname From type_eating, products, norms "
                              "WHERE  products.id = norms.id_product and type_eating.id = norms.id_type_eating  and not "
                              "type_eating.status=0 and type_eating.id=? ORDER BY norms.gname, products.pname;");
    case KindStoreBalances:
        // The rows come from the batch-balance service (StoreBalanceRows); the source stays empty.
        return QStringLiteral("SELECT * FROM storage AS s where id=0;");
    case KindRecipes:
    case KindOutputs:
        if (!both)
            return QStringLiteral("SELECT c.number,c.cname,c.id_type_culinary,namesh,tc.cname,c.id ,fat,protein,carbohyd,"
                                  "calories,b1,b2,c,ca,fe,numrec FROM card_recipes as c,type_culinary as tc, receptur as r  "
                                  "WHERE c.id_type_culinary=tc.id and ((c.id_type_meal)=0) and r.id=c.id_receptur;");
    {
        p = {in.filter1.value_or(0), in.filter2.value_or(0)};
        return QStringLiteral("SELECT  distinct c.number,c.cname,c.id_type_culinary,namesh,tc.cname,c.id , fat,protein,"
                              "carbohyd,calories,b1,b2,c,ca,fe,numrec FROM (((card_recipes as c left join type_culinary as "
                              "tc on c.id_type_culinary = tc.ID) left join  receptur as r on  r.ID = c.id_receptur) left "
                              "join output on output.id_card_recipe = c.ID ) left join  type_eating on type_eating.ID = "
                              "output.id_type_eating Where   ((c.id_type_meal) = ?)   And (type_eating.tip = ?  or isnull(type_eating.tip)) ORDER BY c.id;");
    }
    case KindPlanDays:
        if (!one)
            return QStringLiteral("select * from days where id_type_menu=0;");
        p = {in.filter1.value_or(0)};
        return QStringLiteral("SELECT * From days WHERE id_type_menu=?;");
    case KindVitaminisationJournal: {
        const QString times = QStringLiteral(
            "select vr.*,iif(vr.time1 is null,\"\",format(timevalue(vr.time1),\"H:mm\"))as time11,iif(vr.time2 is null,"
            "\"\",format(timevalue(vr.time2),\"H:mm\")) as time22,");
        const QString vitamins = period(p, QStringLiteral("vdate"), in);
        const QString products = period(p, QStringLiteral("vdate"), in);
        return times
            + QStringLiteral("v.shname,c.cname from vitamin_report as vr,vitamin as v,card_recipes as c where "
                             "c.id=vr.id_cards_recipes and v.id=vr.id_vitamin and ")
            + vitamins + QStringLiteral(" and pro=0;Union All ") + times
            + QStringLiteral("p.pname,c.cname from vitamin_report as vr,products as p,card_recipes as c where "
                             "c.id=vr.id_cards_recipes and p.id=vr.id_vitamin and ")
            + products + QStringLiteral(" And pro = -1 ;");
    }
    case KindDishes:
        if (!both)
            return QStringLiteral("SELECT c.number,c.cname,c.id_type_culinary,tc.cname,c.id,cost,namesh,numrec FROM "
                                  "card_recipes as c,type_culinary as tc, receptur as r  WHERE c.id_type_culinary=tc.id "
                                  "and ((c.id_type_meal)=0) and r.id=c.id_receptur;");
    {
        p = {in.filter1.value_or(0), in.filter2.value_or(0)};
        return QStringLiteral("SELECT  distinct c.number,c.cname,c.id_type_culinary,namesh,tc.cname,c.id , cost,numrec "
                              "FROM (((card_recipes as c left join type_culinary as tc on c.id_type_culinary = tc.ID) "
                              "left join  receptur as r on r.ID = c.id_receptur) left join  output on  "
                              "output.id_card_recipe = c.ID) left join  type_eating on type_eating.ID = "
                              "output.id_type_eating Where   ((c.id_type_meal) = ?) And (type_eating.tip = ? or isnull(type_eating.tip)) ORDER BY c.id;");
    }
    case KindTechCards:
        if (!both)
            return QStringLiteral("SELECT c.number,c.cname,numrec,c.id_type_culinary,c.description,tc.cname,c.id,b1,b2,c,"
                                  "ca,fe,fat,protein,carbohyd,calories,cost,pr_fat,pr_carbohyd,pr_call,pr_c,pr_ca,pr_fe,"
                                  "pr_b1,pr_b2,pr_protein,orgOc FROM card_recipes as c,type_culinary as tc  WHERE "
                                  "c.id_type_culinary=tc.id and ((c.id_type_meal)=0);");
    {
        p = {in.filter1.value_or(0), in.filter2.value_or(0)};
        return QStringLiteral("SELECT distinct  c.number,numrec,c.cname,namesh,c.id_type_culinary,c.description,tc.cname,"
                              "c.id,b1,b2,c,ca,fe,fat,protein,carbohyd,calories,cost,pr_fat,pr_carbohyd,pr_call,pr_c,"
                              "pr_ca,pr_fe,pr_b1,pr_b2,pr_protein,orgOc  FROM (((card_recipes as c left join "
                              "type_culinary as tc on  c.id_type_culinary = tc.ID) left join receptur as r on r.ID = "
                              "c.id_receptur)  left join output on output.id_card_recipe = c.ID) left join  type_eating "
                              "on type_eating.ID = output.id_type_eating Where  ((c.id_type_meal) = ?)  and (  type_eating.tip = ? or  isnull( type_eating.tip)) ORDER BY c.id;");
    }
    case KindExpense:
        // A draft expense of a menu-requirement has issued nothing: it stands at its menu-requirement's
        // cost, the day's planned cost, as every other window and paper of the day states it.
        return QStringLiteral("select *, ddate & \" \" & dtime as ddatetime,iif([status]=-1,\"Выполнен\",iif([status]=0,"
                              "\"Черновик\",\"\")) as stat, ")
            + sumColumn(QStringLiteral("iif([status]=0 and exists (select m.idm from menutr as m where m.id_ex=expence_docum.id), "
                                       "(select max(m.stoim) from menutr as m where m.id_ex=expence_docum.id), [sum])"))
            + QStringLiteral(" from expence_docum where ") + period(p, QStringLiteral("ddate"), in)
            + QStringLiteral(";");
    case KindReceipts:
        return QStringLiteral("select *, rdate & \" \" & rtime as rdatetime,iif([r.status]=-1,\"Выполнен\","
                              "iif([r.status]=0,\"Черновик\",\"\")) as stat,  ")
            + sumColumn()
            + QStringLiteral(" from receipt as r left join supplier as s on s.id=r.id_supplier where ")
            + period(p, QStringLiteral("rdate"), in) + QStringLiteral(";");
    case KindOrders:
        // "Поставлено" is what the order's delivery routine decides, filled in with the rows.
        return QStringLiteral("select *,iif([status]=-1,\"Утвержден\",iif([status]=0,\"Черновик\",\"\")) as stat,\"\" as stat1,  ")
            + sumColumn()
            + QStringLiteral(" from orders as o left join supplier as s on s.id=o.id_supplier where ")
            + period(p, QStringLiteral("odate"), in) + QStringLiteral(";");
    case KindWriteOffs:
        return QStringLiteral("select *,wdate & \" \" & wtime as wdatetime,iif([status]=-1,\"Выполнено\",iif([status]=0,"
                              "\"Черновик\",\"\")) as stat,  ")
            + sumColumn() + QStringLiteral(" from spisanie as sp where ") + period(p, QStringLiteral("wdate"), in)
            + QStringLiteral(";");
    case KindReplacements:
    case KindVitaminContents:
        if (!one)
            return QStringLiteral("SELECT * FROM products as p WHERE p.id_product_group=0;");
        p = {in.filter1.value_or(0)};
        return QStringLiteral("SELECT * FROM products as p WHERE p.id_product_group=? ORDER BY pname;");
    case KindProducts:
        if (!one || !in.productsExist)
            return QStringLiteral("SELECT * FROM products as p WHERE p.id_product_group=0;");
        p = {in.filter1.value_or(0)};
        // The columns the list shows, and no others.
        return QStringLiteral("SELECT p.id, p.pname, e.ename, p.schif, p.protein, p.fat, p.carbohyd, p.calories, "
                              "p.procNe, p.plpris, p.P_NDS, (time_storage & \" \" & IIf([time_period]=1,\"час.\",IIf([time_period]=2,"
                              "\"сут.\",IIf([time_period]=3,\"нед.\",IIf([time_period]=4,\"мес.\",IIf([time_period]=5,"
                              "\"г.\",\"\")))))) AS t_storage,IIf([rule_okr]=1,\"целых (1)\",IIf([rule_okr]=2,\"десятых "
                              "(1,5)\",IIf([rule_okr]=3,\"сотых (1,55)\",IIf([rule_okr]=4,\"тысячных (1,555)\",\"\")))) "
                              "as rul FROM "
                              "products as p,ed_izmer as e WHERE p.id_ed_izmer=e.id and p.id_product_group=? ORDER BY p.pname;");
    default:
        return std::nullopt;
    }
}

}  // namespace

std::optional<MasterStatement> MasterListStatement(int code, const ListQueryInputs& in)
{
    db::SqlParams p;
    const std::optional<QString> sql = masterText(code, in, p);
    if (!sql)
        return std::nullopt;
    return MasterStatement{*sql, std::move(p)};
}

std::optional<QString> MasterListQuery(int code, const ListQueryInputs& in)
{
    const std::optional<MasterStatement> st = MasterListStatement(code, in);
    if (!st)
        return std::nullopt;
    return db::FillJetParameters(st->sql, st->params);
}

