#include "logic/records/FormRegistry.h"

#include "data/common/AppState.h"

#include <QHash>

namespace {

QHash<int, DescriptorBuilder>& forms()
{
    static QHash<int, DescriptorBuilder> registry;
    return registry;
}

}  // namespace

void RegisterSimpleReferenceForms();
void RegisterOrganisationForm();
void RegisterDishRowForms();
void RegisterNormAndMenuLineForms();
void RegisterProductForm();
void RegisterStockBatchForm();
void RegisterStoreLineForms();
void RegisterCardForms();
void RegisterSmallReferenceForms();
void RegisterPhysiologicalNormForm();
void RegisterParameterForms();
void RegisterMenuRequirementForms();
void RegisterSmallTableForms();
void RegisterRoomForms();

void RegisterBuiltInFieldDescriptors()
{
    static bool done = false;
    if (done)
        return;
    done = true;
    RegisterSimpleReferenceForms();
    RegisterOrganisationForm();
    RegisterDishRowForms();
    RegisterNormAndMenuLineForms();
    RegisterProductForm();
    RegisterStockBatchForm();
    RegisterStoreLineForms();
    RegisterCardForms();
    RegisterSmallReferenceForms();
    RegisterPhysiologicalNormForm();
    RegisterParameterForms();
    RegisterMenuRequirementForms();
    RegisterSmallTableForms();
    RegisterRoomForms();
}

void RegisterFieldDescriptors(int code, DescriptorBuilder builder) { forms().insert(code, std::move(builder)); }

bool HasFieldDescriptors(int code)
{
    RegisterBuiltInFieldDescriptors();
    return forms().contains(code);
}

DescriptorResult BuildFieldDescriptors(int code, const DescriptorSituation& situation)
{
    RegisterBuiltInFieldDescriptors();
    DescriptorResult result;
    const auto it = forms().constFind(code);
    if (it == forms().constEnd())
        return result;
    try {
        (*it)(situation, result);
    } catch (const std::exception&) {
        // A failed lookup leaves the fields assigned before it.
    }
    return result;
}

DescriptorResult BuildFieldDescriptors(int code)
{
    const AppState& s = appState();
    DescriptorSituation situation;
    situation.currentRecordId = s.currentRecordId;
    situation.copyRecord = s.copyRecord;
    situation.stockRowFromList = s.stockRowFromList;
    situation.typeMenuStatus = s.typeMenuStatus;
    return BuildFieldDescriptors(code, situation);
}
