// The forms of suppliers, units of measure, plan days, menu types, users and stores.
#include "data/common/DbAccess.h"
#include "data/common/ListCatalogue.h"
#include "data/common/WindowCodes.h"
#include "platform/core/Settings.h"
#include "platform/db/JetValue.h"
#include "logic/records/FormRegistry.h"
#include "logic/records/FormLookups.h"

namespace {

const FieldDescriptors supplierFields = {
    Field("Наименование", 2, FieldText, "sname", 255, 0, 0, 2),
    Field("Контактное лицо", 2, FieldText, "contact", 255, 0, 0, 0),
    Field("Телефоны", 2, FieldText, "phone", 50, 0, 0, 0),
    Field("Адрес", 2, FieldNote, "address", 0, 0, 0, 0),
    Field("Директор", 2, FieldText, "director", 255, 0, 0, 0),
    Field("Примечание", 2, FieldNote, "notes", 0, 0, 0, 0),
};

const FieldDescriptors unitFields = {
    Field("Наименование", 2, FieldText, "ename", 50, 0, 0, 2),
    Field("Коэффициент пересчета в граммы", 2, FieldText, "koef", 0, 0, 2, 1),
};

const FieldDescriptors planDayFields = {
    Field("Тип меню", 2, FieldList, "id_type_menu", ListMenuTypes, 0, 0, 1),
    Field("Наименование", 2, FieldText, "dname", 255, 0, 0, 1),
};

// A new menu type or a copy also asks how many plan days to create ("Количество дней", no column).
const FieldDescriptors menuTypeFields = {
    Field("Наименование", 2, FieldText, "tname", 255, 0, 0, 1),
    Field("Сезон", 2, FieldList, "sezon", ListSeasons, 0, 0, 0),
    Field("Формировать меню по:", 2, FieldList, "status", ListMenuGrouping, 0, 0, 1),
    Field("Сумма долей сут. потребности, %", 2, FieldText, "sumdolpotr", 20, 0, 2, 1),
    Field("Количество дней", 2, FieldText, "", 2, 0, 1, 1),
};

// The two password fields are masked and never show what is stored.
FieldDescriptors userFields(int roleLocked)
{
    return {
        Field("Пользователь", 2, FieldText, "NAIM", 50, 0, 0, 2),
        Field("Роль", 2, FieldList, "ROLE", ListUserRoles, roleLocked, 0, 1),
        Field("Пароль", 1, FieldPassword, "PSSW", 15, 0, 0, 0),
        Field("Подтверждение пароля", 1, FieldPassword, "PSSW", 15, 0, 0, 0),
        Field("Примечание", 2, FieldNote, "MEMO", 0, 0, 0, 0),
    };
}

const FieldDescriptors storeFields = {
    Field("Наименование", 2, FieldText, "name", 50, 0, 0, 2),
};

}  // namespace

// Only an administrator may change a user's role, or anyone while the program has no administrator
// yet (its first set-up). A login that names no user unlocks nothing.
int UserRoleLocked()
{
    const bool anyAdministrator = DbRecordCount(QStringLiteral("select * from users where role=0")) > 0;
    if (!anyAdministrator)
        return 0;
    const QString login = GetSetting(QStringLiteral("User"), QStringLiteral("Login"), QString());
    const QVariant role = DbLookupValue(QStringLiteral("select role from users where naim=?;"), QStringLiteral("role"), {login});
    const bool found = !login.isEmpty() && role.isValid() && !role.isNull() &&
                       !(role.typeId() == QMetaType::QString && role.toString().isEmpty());
    const bool knownAdministrator = found && db::JetValue::toNumber(role).value_or(-1) == 0;
    return knownAdministrator ? 0 : 1;
}

void RegisterSmallReferenceForms()
{
    RegisterFieldDescriptors(KindSuppliers, [](const DescriptorSituation&, DescriptorResult& r) { r.fields = supplierFields; });
    RegisterFieldDescriptors(KindUnits, [](const DescriptorSituation&, DescriptorResult& r) { r.fields = unitFields; });
    RegisterFieldDescriptors(KindPlanDays, [](const DescriptorSituation&, DescriptorResult& r) { r.fields = planDayFields; });
    RegisterFieldDescriptors(KindMenuTypes, [](const DescriptorSituation& s, DescriptorResult& r) {
        r.fields = menuTypeFields;
        if (s.currentRecordId != 0 && !s.copyRecord)
            r.fields.removeLast();
    });
    RegisterFieldDescriptors(KindUsers, [](const DescriptorSituation&, DescriptorResult& r) { r.fields = userFields(UserRoleLocked()); });
    RegisterFieldDescriptors(KindStores, [](const DescriptorSituation&, DescriptorResult& r) { r.fields = storeFields; });
}
