#include "logic/lists/ListCommands.h"

#include "data/common/WindowCodes.h"
#include "logic/lists/ListOperations.h"

#include <set>

namespace {

struct CommandRow {
    const char16_t* key;
    std::set<int> codes;   // empty: every code not taken by an earlier row of the same key
    ListAction action;
};

const std::vector<CommandRow>& commandTable()
{
    using A = ListAction;
    static const std::vector<CommandRow> rows = {
        {u"keyPeresch", {KindMenuRequirements}, A::CheckMenuRequirementsFound},
        {u"keyPeresch", {}, A::Nothing},
        {u"keyper", {KindVitamins}, A::EnableAllVitamins},
        {u"keyper", {}, A::RecalcComposition},
        {u"keyFind", {KindDishes}, A::OpenFromDishDetail},
        {u"keyFind", {}, A::GoToDetailRecord},
        {u"keyAdd", {}, A::AddRecord},
        {u"keyEdit", {}, A::EditRecord},
        {u"keyStoimBl", {KindTechCards, KindDishes}, A::RecalcCardCosts},
        {u"keyStoimBl", {}, A::Nothing},
        {u"keyVich", {}, A::CategoryOutputs},
        {u"keyCopy", {}, A::CopyRecord},
        {u"keyCopy1", {KindSeasonalLosses}, A::CopySeasonalLosses},
        {u"keyCopy1", {KindFoodNorms}, A::CopyNorms},
        {u"keyCopy1", {KindOutputs}, A::CopyOutputs},
        {u"keyCopy1", {KindReplacements}, A::CopyReplacements},
        {u"keyCopy1", {}, A::CopyDayOrRecipe},
        {u"keyAn", {}, A::AnalyzePlanMenu},
        {u"keyAvtoJ1", {}, A::FillVitaminisationJournal},
        {u"keyDel", {}, A::DeleteRows},
        {u"keyImp", {}, A::Import},
        {u"keyExp", {KindDishes}, A::ExportCards},
        {u"keyExp", {}, A::Nothing},
        {u"keyDelAll", {KindFoodNorms}, A::DeleteAllNorms},
        {u"keyDelAll", {}, A::DeletePlanMenu},
        {u"PrintV1", {}, A::PrintFirst},
        {u"PrintV", {}, A::PrintSecond},
        {u"keyUp", {}, A::MoveUp},
        {u"keyDown", {}, A::MoveDown},
        {u"keyVvesti", {KindDayMenus, KindOrders}, A::EnterOnBasis},
        {u"keyVvesti", {}, A::Nothing},
    };
    return rows;
}

}  // namespace

ListAction ListActionFor(const QString& key, int code)
{
    for (const CommandRow& row : commandTable()) {
        if (key != QString::fromUtf16(row.key))
            continue;
        if (row.codes.empty() || row.codes.count(code))
            return row.action;
    }
    return ListAction::Nothing;
}

bool IsListActionAvailable(ListAction action, int code, const ListOperations& op)
{
    using A = ListAction;
    switch (action) {
    case A::Nothing: return false;
    case A::CheckMenuRequirementsFound: return bool(op.CheckMenuRequirementsFound);
    case A::EnableAllVitamins: return bool(op.ВключитьВитаминыВсе);
    case A::RecalcComposition: return bool(op.sper);
    case A::OpenFromDishDetail: return op.EditRecord || op.OpenRecordDialog;
    case A::GoToDetailRecord: return code == KindRecipes;
    case A::AddRecord: return bool(op.AddRecord);
    case A::EditRecord: return bool(op.EditRecord);
    case A::RecalcCardCosts: return bool(op.RecalcCardCosts);
    case A::CategoryOutputs: return bool(op.Выходы);
    case A::CopyRecord: return bool(op.CopySelectedRecord);
    case A::CopySeasonalLosses: return bool(op.CopySeasonalLossesToProduct);
    case A::CopyNorms: return bool(op.CopyNormsToEaterType);
    case A::CopyOutputs: return bool(op.CopyOutputsToEaterType);
    case A::CopyReplacements: return bool(op.CopyReplacementsToProduct);
    case A::CopyDayOrRecipe: return bool(op.CopyDayOrRecipe);
    case A::AnalyzePlanMenu: return bool(op.AnalyzePlanMenuNorms);
    case A::FillVitaminisationJournal: return bool(op.FillVitaminisationJournal);
    case A::DeleteRows: return bool(op.DeleteSelectedRows);
    case A::Import:
        // code 69 has no column set to import
        return code == KindDishes ? bool(op.ImportDishes) : code != 69 && bool(op.Import);
    case A::ExportCards: return bool(op.ЭкспортXML);
    case A::DeleteAllNorms: return bool(op.DeleteAllNorms);
    case A::DeletePlanMenu: return bool(op.DeletePlanMenu);
    case A::PrintFirst:
        if (code == KindDayMenus)
            return bool(op.PrintDayMenu);
        if (code == KindVitaminisationJournal)
            return bool(op.PrintVitaminisationJournal);
        if (code == KindDishes || code == KindRecipes)
            return bool(op.PrintTechCards);
        return bool(op.printList);
    case A::PrintSecond:
        if (code == KindDishes || code == KindRecipes)
            return bool(op.PrintTechCards);
        if (code == KindFoodNorms)
            return bool(op.PrintFoodNorms);
        return bool(op.printList);
    case A::MoveUp:
    case A::MoveDown: return bool(op.MoveRow);
    case A::EnterOnBasis: return bool(op.EnterOnBasis);
    }
    return false;
}
