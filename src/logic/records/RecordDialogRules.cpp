#include "logic/records/RecordDialogRules.h"

#include "data/common/WindowCodes.h"
#include "platform/db/JetParameters.h"
#include "platform/db/JetValue.h"
#include "logic/records/FieldInputRules.h"

FieldPanelLayout RecordDialogLayout(int code)
{
    FieldPanelLayout layout;
    switch (code) {
    case KindOrganisation:
    case KindMenuRequirementDishes:
    case KindMenuRequirementProducts:
        layout.labelWidth = 1500;
        break;
    case KindPrintOptions:
    case KindCardPrintOptions:
        layout.labelWidth = 150;
        layout.labelsForHeadingsOnly = true;
        break;
    default:
        break;
    }
    switch (code) {
    case KindRecipeCollections:
        layout.widthUnit = 1800;
        layout.textWidthReduction = 50;
        break;
    case KindMenuRequirementDishes:
    case KindMenuRequirementProducts:
        layout.widthUnit = 1800;
        break;
    case KindPrintOptions:
    case KindCardPrintOptions:
        layout.widthUnit = 2800;
        break;
    default:
        break;
    }
    // The organisation card breaks its columns between two persons, so that the accountant's surname,
    // name and patronymic stand together under their heading.
    if (code == KindOrganisation)
        layout.maxRows = 17;
    if (code == KindTechCards) {
        layout.labelLefts.insert(18, 550);
        layout.labelLefts.insert(28, 550);
    }
    return layout;
}

namespace {

// The word naming a new record in the caption, agreeing with the gender of the record's noun: "Новый"
// (a supplier, a product), "Новое" (a dish, a write-off), else "Новая" (a category, a recipe).
QString newRecordWord(int code)
{
    switch (code) {
    // A kind of treatment, eater type, output, meal, product, vitamin, return, balance, expense, receipt,
    // document, order, supplier, plan day, calculation, menu type, user, store, collection, total volume,
    // product, loss percentage, fat kind, equipment type, list of equipment.
    case 1: case 3: case 5: case 7: case 12: case 13: case 18: case 19: case 22: case 24: case 26: case 27:
    case 28: case 29: case 31: case 33: case 35: case 36: case 37: case 43: case 55: case 56: case 57:
    case 62: case 63: case 65:
        return QStringLiteral("Новый");
    // A dish, plan-menu, number of eaters, day menu, content, write-off, menu requirement, distribution,
    // room, equipment, use of fryer fat.
    case 2: case 6: case 9: case 11: case 14: case 25: case 44: case 50: case 59: case 64: case 66: case 68:
        return QStringLiteral("Новое");
    default:
        return QStringLiteral("Новая");
    }
}

}  // namespace

QString RecordDialogCaption(int code, const QString& title, bool newOrCopy)
{
    QString caption;
    switch (code) {
    case KindPrintOptions:
    case KindCardPrintOptions:
        caption = kindSingularCaption(KindPrintOptions);
        break;
    case KindCategoryOutputs:
        caption = QStringLiteral("Выход по категориям блюд");
        break;
    case KindMenuRequirementDishes:
        caption = title;
        break;
    case KindMenuRequirementProducts:
        caption = QStringLiteral("Продукт: ") + title;
        break;
    case KindSearch:
        return QStringLiteral("Найти: ") + title;
    case KindOrganisation:
    case KindVitaminisationJournal:
        caption = kindSingularCaption(code) + QStringLiteral(": ") + title;
        break;
    default:
        caption = kindSingularCaption(code) + QStringLiteral(": ") + (newOrCopy ? newRecordWord(code) : title);
        break;
    }
    caption.remove(QLatin1Char('*'));
    return caption;
}

QString MarkedCaption(const QString& caption, bool recordModified)
{
    if ((QLatin1Char(' ') + caption).contains(QLatin1Char('*')) && recordModified)
        return caption;
    return caption + QStringLiteral(" *");
}

QString DayMenuEaterTypeFilter(const QString& dayMenuTypeMenuIds, long long dayMenuId)
{
    QStringList parts;
    db::SqlParams params;
    for (const QString& element : dayMenuTypeMenuIds.split(QLatin1Char('/'))) {
        const int star = element.indexOf(QLatin1Char('*'));
        if (star < 0)
            continue;
        parts << QStringLiteral(" id_type_menu=?");
        // the keys are menu-type ids; anything else kept there is compared as the text it is
        bool number = false;
        const long long id = element.left(star).toLongLong(&number);
        params.push_back(number ? QVariant(id) : QVariant(element.left(star)));
    }
    if (parts.isEmpty())
        return QString();
    if (dayMenuId > 0) {
        parts << QStringLiteral(" id in (select q.id_type_eating from quantity_eating as q, day_menu_point as d where "
                                "q.id_day_menu_point=d.id and d.id_day_menu=?)");
        params.push_back(QVariant(dayMenuId));
    }
    // the list's filter is kept as text by the list that takes it: the layer writes the ids in
    return db::FillJetParameters(QStringLiteral(" and (") + parts.join(QStringLiteral(" or ")) + QStringLiteral(")"), params);
}

QStringList NumberDuplicateTexts(const QStringList& texts)
{
    QStringList out = texts;
    for (int i = 0; i < out.size(); ++i) {
        if (out[i].contains(QLatin1Char('[')) || out[i].contains(QLatin1Char(']')))
            continue;
        const QString text = out[i];
        int n = 1;
        for (int j = i + 1; j < out.size(); ++j) {
            if (out[j] == text)
                out[j] += QStringLiteral(" [") + QString::number(++n) + QStringLiteral("]");
        }
        if (n > 1)
            out[i] += QStringLiteral(" [1]");
    }
    return out;
}

QStringList LineShares(const QVector<double>& rowValues, double total)
{
    QStringList shares{QString()};
    if (total == 0)
        return shares;
    for (double v : rowValues)
        shares << NumberText(db::JetValue::roundHalfEven(v * 100 / total, 5));
    return shares;
}
