#include "logic/records/FormLookups.h"

#include "platform/db/JetFunctions.h"

#include "data/common/DbAccess.h"
#include "nutrition/NutritionState.h"
#include "platform/db/JetValue.h"
#include "logic/records/FieldInputRules.h"

QString BaseCurrencyShortName()
{
    const QVariant v = DbLookupValue(QStringLiteral("select * from valuta where status=-1"), QStringLiteral("shnamev"));
    return v.isNull() ? QString() : v.toString();
}

double LookupNumber(const QString& sql, const QString& field, const std::vector<QVariant>& params)
{
    const QVariant v = DbLookupValue(sql, field, params);
    if (!v.isValid() || v.isNull())
        return 0;
    if (v.typeId() == QMetaType::QString)
        return db::JetFunctions::leadingNumber(QStringLiteral("0") + v.toString(), true);
    return db::JetValue::toNumber(v).value_or(0);
}

bool LookupFlag(const QString& sql, const QString& field, const std::vector<QVariant>& params)
{
    return LookupNumber(sql, field, params) != 0;
}

FieldDescriptors FieldsWithVitamins(const QString (&ownTexts)[8])
{
    const NutritionState& n = nutritionState();
    const QString vitaminLists[8] = {n.vitaminCaptions, n.vitaminSpecOnes, n.vitaminAligns, n.vitaminFields,
                                     n.vitaminFieldSpecA, n.vitaminFieldSpecB, n.vitaminFieldSpecC,
                                     n.vitaminFieldTypes};
    QStringList lists[8];
    for (int l = 0; l < 8; ++l) {
        QString text = ownTexts[l];
        if (!vitaminLists[l].isEmpty())
            text += QLatin1Char('/') + vitaminLists[l];
        lists[l] = text.split(QLatin1Char('/'));
    }
    FieldDescriptors fields;
    for (int i = 0; i < lists[0].size(); ++i) {
        auto number = [&](int l) { return lists[l].value(i).toInt(); };
        fields << Field(lists[0][i], number(1), number(2), lists[3].value(i), number(4), number(6), number(7), number(5));
    }
    return fields;
}
