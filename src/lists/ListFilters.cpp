#include "lists/ListFilters.h"

#include "data/common/ListCatalogue.h"
#include "data/common/WindowCodes.h"
#include "platform/db/JetFunctions.h"

#include <cmath>

ListFilterSpec ListFilters(int code)
{
    ListFilterSpec f;
    const QString categories = QStringLiteral("Выберите категорию блюд");
    const QString kinds = QStringLiteral("Выберите тип категории довольствующихся");
    const QString groups = QStringLiteral("Выберите группу продуктов");
    const QString eaterType = QStringLiteral("Выберите тип довольствующего");
    switch (code) {
    case KindDishes:
    case KindRecipes:
    case KindOutputs:
    case KindTechCards:
        f.firstList = ListDishCategories;
        f.firstTooltip = categories;
        f.secondList = ListInstitutionKinds;
        f.secondTooltip = kinds;
        f.restoreFirst = true;
        break;
    case KindFoodNorms:
        f.firstList = ListEaterTypesAlt;
        f.firstTooltip = eaterType;
        f.restoreFirst = true;
        break;
    case KindProducts:
    case KindVitaminContents:
    case KindReplacements:
        f.firstList = ListProductGroups;
        f.firstTooltip = groups;
        f.restoreFirst = true;
        break;
    case KindStoreBalances:
        f.firstList = ListStores;
        f.firstTooltip = QStringLiteral("Выберите Склад");
        f.restoreFirst = true;
        f.balanceDate = true;
        break;
    case KindPlanDays:
        f.firstList = ListMenuTypes;
        f.firstTooltip = QStringLiteral("Выберите Тип меню");
        f.restoreFirst = true;
        break;
    case KindRecipeCollections:
        f.refillFirst = false;
        f.restoreFirst = true;
        f.hideFirstAfter = true;
        break;
    case 53:
        f.refillFirst = false;
        f.restoreFirst = true;
        break;
    case KindFixedPlannedCost:
    case KindTotalDishVolumes:
        f.firstList = ListEaterTypes;
        f.firstTooltip = eaterType;
        f.restoreFirst = true;
        break;
    case KindSeasonalLosses:
        f.firstList = ListProducts;
        f.firstTooltip = QStringLiteral("Выберите продукт");
        f.restoreFirst = true;
        break;
    case KindDayMenus:
    case KindVitaminisationJournal:
    case KindExpense:
    case KindReceipts:
    case KindWriteOffs:
    case KindOrders:
    case KindMenuRequirements:
        f.bothPickers = true;
        break;
    default:
        break;
    }
    return f;
}

QString SavedFirstChoiceKey(int code)
{
    return QStringLiteral("DG") + QString::number(code);
}

QString SavedSecondChoiceKey(int code)
{
    return QStringLiteral("DG_TIP") + QString::number(code);
}

int ReadSavedIndex(const QString& stored)
{
    const double v = db::JetFunctions::val(QStringLiteral("0") + stored);
    if (!std::isfinite(v) || v > 1e9 || v < -1e9)
        return 0;
    return static_cast<int>(v);
}

int ClampSavedIndex(int saved, int count)
{
    int n = saved;
    if (n > count - 1)
        n = count - 1;
    if (count > 0 && n < 0)
        n = 0;
    if (n < -1)
        n = -1;
    return n;
}
