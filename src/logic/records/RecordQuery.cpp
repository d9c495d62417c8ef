#include "logic/records/RecordQuery.h"

#include "data/common/AppState.h"
#include "data/common/WindowCodes.h"
#include "platform/db/JetParameters.h"

namespace {

RecordStatement standardStatement(int code, const QString& select = QStringLiteral("SeLECT * FROM "))
{
    const QString table = kindTableName(code);
    return {select + table + QStringLiteral(" WHERE ((") + table + QLatin1Char('.') + kindIdField(code) + QStringLiteral(")=?);"),
            {QVariant(appState().currentRecordId)}};
}

// The meal condition of the menu-requirement lines: only menus formed by meals split their lines by it.
QString mealCondition(db::SqlParams& params)
{
    const AppState& s = appState();
    if (s.typeMenuStatus == 1)
        return QString();
    params.push_back(QVariant(s.lineEatingId));
    return QStringLiteral(" and id_eating=?");
}

RecordStatement menuRequirementProductStatement()
{
    const AppState& s = appState();
    RecordStatement st;
    if (s.lineTypeEatingId != 0) {
        st.params = {QVariant(s.lineTypeEatingId), QVariant(s.lineCardId)};
        st.sql = QStringLiteral("SeLECT kol as k, kolv as kv,kolN as n, kolNv as nv FROM menutr_point1 WHERE id_type_eating=? and id_card=?")
            + mealCondition(st.params) + QStringLiteral(" and id_product=? and idm1=?;");
        st.params.push_back(QVariant(s.lineProductId));
        st.params.push_back(QVariant(s.lineMenuReqId));
        return st;
    }
    st.params = {QVariant(s.lineCardId)};
    st.sql = QStringLiteral("SeLECT sum(kol) as k,sum(kolv) as kv,sum(kolN) as n,sum(kolNv) as nv FROM menutr_point1 WHERE id_card=?")
        + mealCondition(st.params) + QStringLiteral(" and id_product=? and idm1=? ;");
    st.params.push_back(QVariant(s.lineProductId));
    st.params.push_back(QVariant(s.lineMenuReqId));
    return st;
}

}  // namespace

RecordStatement BuildRecordStatement(int code)
{
    const AppState& s = appState();
    switch (code) {
    case KindDishes:
        return standardStatement(KindTechCards, QStringLiteral("SELECT * FROM "));
    case KindReceipts:
        return standardStatement(KindStoreBalances);
    case KindWriteOffs:
        return standardStatement(KindWriteOffLines, QStringLiteral("SELECT * FROM "));
    case KindOrders:
        return standardStatement(KindOrderLines);
    case KindDayMenus:
        return standardStatement(KindDayMenuLines);
    case KindPrintOptions:
        return {QStringLiteral("SeLECT * FROM INF WHERE idlu=1;"), {}};
    case KindMenuRequirementDishes: {
        RecordStatement st;
        st.params = {QVariant(s.lineTypeEatingId), QVariant(s.lineCardId)};
        st.sql = QStringLiteral("SeLECT * FROM menutr_point1 WHERE id_type_eating=? and id_card=?") + mealCondition(st.params)
            + QStringLiteral(" and idm1=?;");
        st.params.push_back(QVariant(s.lineMenuReqId));
        return st;
    }
    case KindMenuRequirementProducts:
        return menuRequirementProductStatement();
    case KindFoodNorms: {
        const QString table = kindTableName(code);
        return {QStringLiteral("SeLECT * FROM ") + table + QStringLiteral(" WHERE ((") + table + QStringLiteral(".id)=?);"),
                {QVariant(s.currentRecordId)}};
    }
    default:
        return standardStatement(code);
    }
}

QString BuildRecordQuery(int code)
{
    const RecordStatement st = BuildRecordStatement(code);
    return db::FillJetParameters(st.sql, st.params);
}
