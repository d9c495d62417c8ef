// The organisation card: the organisation's own data in the settings row INF.
#include "data/common/WindowCodes.h"
#include "logic/records/FormRegistry.h"

namespace {

// Columns: caption, width, control, field, size or list, locked, number, check. A heading stands for the
// field under it where that field has no caption. The taxpayer number is kept as the text of its 10 or
// 12 digits, the registration reason code as the text of its 9 characters.
const FieldDescriptors organisationFields = {
    Field("Наименование и местонахождение организации:", 0, FieldHeading, "", 0, 0, 0, 0),
    Field("", 2, FieldNote, "Naim", 0, 0, 0, 0),
    Field("Структурное подразделение", 2, FieldText, "struktur", 255, 0, 0, 0),
    Field("ОКПО", 2, FieldText, "okpo", 10, 0, 0, 0),
    Field("ИНН", 2, FieldText, "inn", 12, 0, NumberTaxpayerId, 0),
    Field("КПП", 2, FieldText, "KPP", 9, 0, NumberReasonCode, 0),
    Field("Время пребывания/режим питания:", 0, FieldHeading, "", 0, 0, 0, 0),
    Field("", 2, FieldText, "tupe_dou", 0, 1, 0, 0),
    Field("Руководитель:", 0, FieldHeading, "", 0, 0, 0, 0),
    Field("Фамилия", 2, FieldText, "FamDir", 100, 0, 0, 0),
    Field("Имя", 2, FieldText, "ImDir", 100, 0, 0, 0),
    Field("Отчество", 2, FieldText, "OtchDir", 100, 0, 0, 0),
    Field("Ответственный исполнитель:", 0, FieldHeading, "", 0, 0, 0, 0),
    Field("Фамилия", 2, FieldText, "FamMat", 100, 0, 0, 0),
    Field("Имя", 2, FieldText, "ImMat", 100, 0, 0, 0),
    Field("Отчество", 2, FieldText, "OtchMat", 100, 0, 0, 0),
    Field("Бухгалтер:", 0, FieldHeading, "", 0, 0, 0, 0),
    Field("Фамилия", 2, FieldText, "FamB", 100, 0, 0, 0),
    Field("Имя", 2, FieldText, "ImB", 100, 0, 0, 0),
    Field("Отчество", 2, FieldText, "OtchB", 100, 0, 0, 0),
    Field("Мед.сестра:", 0, FieldHeading, "", 0, 0, 0, 0),
    Field("Фамилия", 2, FieldText, "FamMS", 100, 0, 0, 0),
    Field("Имя", 2, FieldText, "ImMS", 100, 0, 0, 0),
    Field("Отчество", 2, FieldText, "OtchMS", 100, 0, 0, 0),
    Field("Кладовщик:", 0, FieldHeading, "", 0, 0, 0, 0),
    Field("Фамилия", 2, FieldText, "FamK", 100, 0, 0, 0),
    Field("Имя", 2, FieldText, "ImK", 100, 0, 0, 0),
    Field("Отчество", 2, FieldText, "OtchK", 100, 0, 0, 0),
    Field("Повар:", 0, FieldHeading, "", 0, 0, 0, 0),
    Field("Фамилия", 2, FieldText, "FamP", 100, 0, 0, 0),
    Field("Имя", 2, FieldText, "ImP", 100, 0, 0, 0),
    Field("Отчество", 2, FieldText, "OtchP", 100, 0, 0, 0),
};

}  // namespace

void RegisterOrganisationForm()
{
    RegisterFieldDescriptors(KindOrganisation,
                             [](const DescriptorSituation&, DescriptorResult& r) { r.fields = organisationFields; });
}
