#include "records/saving/FieldWrite.h"

#include "data/common/AppState.h"
#include "data/common/DbAccess.h"
#include "data/common/WindowCodes.h"
#include "platform/db/DbError.h"
#include "platform/db/JetValue.h"
#include "platform/db/Recordset.h"
#include "logic/records/RecordDialog.h"
#include "platform/db/JetFunctions.h"

namespace {

bool named(const QString& column, const char* name)
{
    return column.compare(QLatin1String(name), Qt::CaseInsensitive) == 0;
}

// Sets a column; a column the row does not have is skipped, a value the column cannot take ends the
// press (ConversionError goes up to the press).
void put(db::Recordset& row, const QString& column, const QVariant& value)
{
    if (!row.hasField(column))
        return;
    row.setValue(column, value);
}

QVariant listValue(const SaveContext& ctx, int i)
{
    return ctx.dialog.comboIndex(i) >= 0 ? QVariant(ctx.dialog.comboKey(i, 0)) : QVariant(0);
}

// The general value of field i by its control type; an invalid QVariant for a field that writes
// nothing.
std::optional<QVariant> generalValue(const SaveContext& ctx, int i)
{
    RecordDialog& d = ctx.dialog;
    switch (d.descriptor(i).controlType) {
    case FieldText:
    case FieldNote:
    case FieldSpin:
    case FieldList2:
        return trimmedTextValue(d.fieldText(i));
    case FieldList:
        return listValue(ctx, i);
    case FieldCheck:
        return QVariant(d.checkValue(i) == 1 ? -1 : 0);
    case FieldDate: {
        const QDateTime value = d.dateValue(i);
        return value.isNull() ? QVariant() : QVariant(value);
    }
    case FieldTime: {
        const QDateTime value = d.dateValue(i);
        return value.isNull() ? QVariant() : QVariant(value.time().toString(QStringLiteral("hh:mm:ss")));
    }
    default:
        return std::nullopt;
    }
}

// Kind-specific writes; true when the field was handled here.
bool writeException(SaveContext& ctx, int i)
{
    RecordDialog& d = ctx.dialog;
    db::Recordset& row = *ctx.row;
    const FieldDescriptor& f = d.descriptor(i);
    const AppState& s = appState();
    switch (ctx.kind) {
    case KindRecipes:
        if (f.controlType == FieldText && (i == 4 || i == 5)) {
            if (d.fieldText(0) == QStringLiteral("100")) {
                put(row, f.name, trimmedTextValue(d.fieldText(i)));
            } else {
                const std::optional<double> scaled = weightPer100g(d.fieldText(0), d.fieldText(i));
                put(row, f.name, scaled ? QVariant(*scaled) : QVariant(0));
                put(row, f.name + QLatin1Char('2'), trimmedTextValue(d.fieldText(i)));
            }
            return true;
        }
        if (f.controlType == FieldList && i == 3) {
            if (d.state().recipeLineIsComment) {
                put(row, f.name, d.fieldText(3));
                put(row, QStringLiteral("id_product"), 0);
            } else {
                put(row, f.name, listValue(ctx, i));
                put(row, QStringLiteral("comment"), QString());
            }
            return true;
        }
        return false;
    case KindFoodNorms:
        if (f.controlType == FieldList && i == 1) {
            put(row, f.name, d.comboIndex(i) >= 0 ? QVariant(d.comboItemText(i, d.comboIndex(i))) : QVariant(0));
            return true;
        }
        return false;
    case KindDayMenus:
        return named(f.name, "quantity") || named(f.name, "id_type_eating") ||
               (i == 0 && f.controlType == FieldList && s.typeMenuStatus == 1);
    case KindVitaminisationJournal:
        if (f.controlType == FieldList && i == 1) {
            if (d.comboIndex(i) < 0) {
                put(row, f.name, 0);
            } else {
                put(row, f.name, d.comboKey(i, 0));
                const long long vitamins = DbRecordCount(QStringLiteral("select id,shname from vitamin;"));
                put(row, QStringLiteral("PRO"), d.comboIndex(i) >= vitamins ? -1 : 0);
            }
            return true;
        }
        return false;
    case KindStoreBalances:
        return named(f.name, "sum");
    case KindReceipts:
        return f.controlType == FieldText && i == 4;
    case KindOrders:
        if (f.controlType == FieldText && i == 4)
            return true;
        if (f.controlType == FieldText && i == 2) {
            put(row, f.name, trimmedTextValue(d.fieldText(i)));
            put(row, f.name + QLatin1Char('1'), trimmedTextValue(d.fieldText(i)));
            return true;
        }
        return false;
    default:
        return false;
    }
}

}  // namespace

QVariant trimmedTextValue(const QString& text)
{
    const QString t = text.trimmed();
    return t.isEmpty() ? QVariant() : QVariant(t);
}

std::optional<double> weightPer100g(const QString& dishWeightText, const QString& weightText)
{
    const std::optional<double> dishWeight = db::JetValue::textToNumber(dishWeightText.trimmed());
    if (!dishWeight || *dishWeight <= 0)
        return std::nullopt;
    const QString w = weightText.trimmed();
    const double weight = w.isEmpty() ? 0.0 : db::JetValue::textToNumber(w).value_or(0.0);
    double value = db::JetValue::roundHalfEven(weight * 100 / *dishWeight, 2);
    if (value == 0)
        value = db::JetValue::roundHalfEven(weight * 100 / *dishWeight, 4);
    return value;
}

StepResult writeFieldValues(SaveContext& ctx)
{
    if (!ctx.row)
        return StepResult::Continue;
    RecordDialog& d = ctx.dialog;
    for (int i = 0; i < d.fieldCount(); ++i) {
        const FieldDescriptor& f = d.descriptor(i);
        // Vitamin fields ("$" and a short name) are rows of their own, written after the record.
        if (f.name.isEmpty() || f.name.startsWith(QLatin1Char('$')))
            continue;
        if (writeException(ctx, i))
            continue;
        if (const std::optional<QVariant> value = generalValue(ctx, i))
            put(*ctx.row, f.name, *value);
    }
    return StepResult::Continue;
}

StepResult setOpenerPresets(SaveContext& ctx)
{
    AppState& s = appState();
    RecordDialog& d = ctx.dialog;
    auto keep = [&d](long long& preset, int field) {
        if (d.comboIndex(field) >= 0)
            preset = d.comboKey(field, 0);
    };
    switch (ctx.kind) {
    case KindRecipes: keep(s.presetId3, 1); break;
    case KindOutputs: keep(s.presetId3, 0); break;
    case KindPlanMenu: keep(s.presetId3, 1); break;
    case KindDayMenus: keep(s.presetId2, 2); break;
    case KindVitaminContents:
        keep(s.presetId2, 1);
        keep(s.presetId3, 0);
        break;
    case KindStoreBalances: keep(s.presetId3, 0); break;
    default: break;
    }
    if (s.windowCode == KindTechCards && ctx.addsRow())
        ctx.newTechCardSaved = true;
    if (ctx.addsRow() && ctx.newRow && (ctx.kind != KindDayMenus || ctx.modified)) {
        const QString keyField = kindIdField(ctx.kind == KindDishes && d.dialogKind() == KindTechCards ? KindTechCards : ctx.kind);
        if (ctx.newRow->hasField(keyField)) {
            s.currentRecordId = ctx.newRow->value(keyField).toLongLong();
            ctx.savedId = s.currentRecordId;
        }
    } else {
        ctx.savedId = ctx.recordId;
    }
    return StepResult::Continue;
}
