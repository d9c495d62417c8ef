#include "logic/records/RecordQuery.h"

#include "data/common/AppState.h"
#include "data/common/WindowCodes.h"

namespace {

QString standardText(int code, const QString& select = QStringLiteral("SeLECT * FROM "))
{
    const QString table = kindTableName(code);
    return select + table + QStringLiteral(" WHERE ((") + table + QLatin1Char('.') + kindIdField(code) +
           QStringLiteral(")=") + QString::number(appState().currentRecordId) + QStringLiteral(");");
}

// The meal condition of the menu-requirement lines: only menus formed by meals split their lines by it.
QString mealCondition()
{
    const AppState& s = appState();
    if (s.typeMenuStatus == 1)
        return QString();
    return QStringLiteral(" and id_eating=") + QString::number(s.lineEatingId);
}

QString menuRequirementProductText()
{
    const AppState& s = appState();
    if (s.lineTypeEatingId != 0)
        return QStringLiteral("SeLECT kol as k, kolv as kv,kolN as n, kolNv as nv FROM menutr_point1 WHERE id_type_eating=") +
               QString::number(s.lineTypeEatingId) + QStringLiteral(" and id_card=") + QString::number(s.lineCardId) +
               mealCondition() + QStringLiteral(" and id_product=") + QString::number(s.lineProductId) +
               QStringLiteral(" and idm1=") + QString::number(s.lineMenuReqId) + QStringLiteral(";");
    return QStringLiteral("SeLECT sum(kol) as k,sum(kolv) as kv,sum(kolN) as n,sum(kolNv) as nv FROM menutr_point1 WHERE id_card=") +
           QString::number(s.lineCardId) + mealCondition() + QStringLiteral(" and id_product=") +
           QString::number(s.lineProductId) + QStringLiteral(" and idm1=") + QString::number(s.lineMenuReqId) +
           QStringLiteral(" ;");
}

}  // namespace

QString BuildRecordQuery(int code)
{
    const AppState& s = appState();
    switch (code) {
    case KindDishes:
        return standardText(KindTechCards, QStringLiteral("SELECT * FROM "));
    case KindReceipts:
        return standardText(KindStoreBalances);
    case KindWriteOffs:
        return standardText(KindWriteOffLines, QStringLiteral("SELECT * FROM "));
    case KindOrders:
        return standardText(KindOrderLines);
    case KindDayMenus:
        return standardText(KindDayMenuLines);
    case KindPrintOptions:
        return QStringLiteral("SeLECT * FROM INF WHERE idlu=1;");
    case KindMenuRequirementDishes:
        return QStringLiteral("SeLECT * FROM menutr_point1 WHERE id_type_eating=") + QString::number(s.lineTypeEatingId) +
               QStringLiteral(" and id_card=") + QString::number(s.lineCardId) + mealCondition() +
               QStringLiteral(" and idm1=") + QString::number(s.lineMenuReqId) + QStringLiteral(";");
    case KindMenuRequirementProducts:
        return menuRequirementProductText();
    case KindFoodNorms: {
        const QString table = kindTableName(code);
        return QStringLiteral("SeLECT * FROM ") + table + QStringLiteral(" WHERE ((") + table + QStringLiteral(".id)=") +
               QString::number(s.currentRecordId) + QStringLiteral(");");
    }
    default:
        return standardText(code);
    }
}
