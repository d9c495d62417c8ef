/*
 * Works out the small texts and numbers the record dialog needs: field layout, captions, an SQL
 * condition, numbered list texts and row shares. The functions keep nothing between calls, so
 * their order is free. Captions are tied together by the star: RecordDialogCaption strips it from
 * record titles and MarkedCaption adds it for a changed record.
 */
#include "records/RecordDialogRules.h"

#include "data/common/WindowCodes.h"
#include "platform/db/JetValue.h"
#include "records/FieldInputRules.h"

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
    // A second switch because the groups differ: KindOrganisation sets only a label width,
    // KindRecipeCollections only the unit and the text reduction.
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
    if (code == KindTechCards) {
        layout.labelLefts.insert(18, 550);
        layout.labelLefts.insert(28, 550);
    }
    return layout;
}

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
    // Returns before the star removal below, so a star in the sought text is kept.
    case KindSearch:
        return QStringLiteral("Найти: ") + title;
    case KindOrganisation:
    case KindVitaminisationJournal:
        caption = kindSingularCaption(code) + QStringLiteral(": ") + title;
        break;
    default:
        caption = kindSingularCaption(code) + QStringLiteral(": ") + (newOrCopy ? QStringLiteral("Новая") : title);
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

QString DayMenuEaterTypeFilter(const QString& dayMenuTypeMenuIds)
{
    QStringList parts;
    for (const QString& element : dayMenuTypeMenuIds.split(QLatin1Char('/'))) {
        const int star = element.indexOf(QLatin1Char('*'));
        if (star < 0)
            continue;
        // The id is what precedes the star: "3*1/5" yields only " id_type_menu=3", as an element
        // without a star is skipped.
        parts << QStringLiteral(" id_type_menu=") + element.left(star);
    }
    if (parts.isEmpty())
        return QString();
    // Starts with "and" to follow an existing condition; the brackets keep the "or" terms
    // together.
    return QStringLiteral(" and (") + parts.join(QStringLiteral(" or ")) + QStringLiteral(")");
}

QStringList NumberDuplicateTexts(const QStringList& texts)
{
    QStringList out = texts;
    for (int i = 0; i < out.size(); ++i) {
        // Bracketed texts are passed over, which also skips repeats already numbered here: A, B, A
        // becomes A [1], B, A [2].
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
    // Entry 0 is a blank, so row shares start at index 1; a zero total returns the blank alone and
    // avoids the division. Rows 2 and 6 of total 8 give 25 and 75.
    QStringList shares{QString()};
    if (total == 0)
        return shares;
    for (double v : rowValues)
        shares << NumberText(db::JetValue::roundHalfEven(v * 100 / total, 5));
    return shares;
}
