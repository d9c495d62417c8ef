#include "logic/cards/EditorChecks.h"

#include "logic/cards/CardNumbers.h"
#include "data/common/DbAccess.h"
#include "platform/core/Messages.h"
#include "platform/db/DbError.h"
#include "logic/records/FieldInputRules.h"
#include "data/schema/ValueLimits.h"

namespace {

QString quoted(const QString& text) { return QLatin1Char('"') + text + QLatin1Char('"'); }

bool isTextKind(int kind) { return kind == FieldText || kind == FieldNote || kind == FieldSpin; }

bool formatHolds(const QString& text, int numberFormat)
{
    if (numberFormat == NumberWhole) {
        long long v = 0;
        return StrictWholeNumber(text, v) && v >= 0;
    }
    if (numberFormat == NumberFraction) {
        double v = 0;
        return ReadDecimal(text, v) && v >= 0;
    }
    return true;
}

// Why a number of the right form lies outside what its column allows ("" when it lies within).
QString beyondLimit(const QString& text, int numberFormat, const QString& table, const QString& column)
{
    double v = 0;
    if (numberFormat != NumberWhole && numberFormat != NumberFraction)
        return QString();
    if (!ReadDecimal(text, v))
        return QString();
    return ValueLimitReason(table, column, v);
}

// Why a composition amount per 100 g lies outside what its column allows (a vitamin as every vitamin
// amount); "" when it lies within.
QString compositionBeyondLimit(const QString& table, const CompositionEntry& entry, double per100g)
{
    if (table.isEmpty())
        return QString();
    return entry.isVitamin() ? ValueLimitReason(QStringLiteral("vitamin_quantity"), QStringLiteral("quantity"), per100g)
                             : ValueLimitReason(table, entry.field, per100g);
}

bool valueTaken(const FieldDescriptor& field, const QString& text, const UniqueCheck& unique)
{
    const QString t = unique.table;
    QString sql = QStringLiteral("SELECT * FROM %1 WHERE (((%1.%2)=?) ").arg(t, field.name);
    std::vector<QVariant> params{text};
    if (!unique.isCopy) {
        sql += QStringLiteral(" AND ((%1.id)<>?)").arg(t);
        params.emplace_back(unique.recordId);
    }
    sql += QStringLiteral(");");
    return DbRecordCount(sql, params) > 0;
}

}  // namespace

QString IncorrectValueMessage(const QString& text, const QString& caption)
{
    return QStringLiteral("Значение ") + quoted(text) + QStringLiteral(" поля ") + quoted(caption) +
           QStringLiteral(" не корректно. Измените введенное значение.");
}

int CheckGeneralFields(const FieldDescriptors& fields, const QVector<PanelValue>& values, const UniqueCheck& unique)
{
    for (int i = 0; i < fields.size(); ++i) {
        const FieldDescriptor& f = fields[i];
        const PanelValue v = values.value(i);
        const QString text = v.text.trimmed();
        if (f.controlType == FieldList || f.controlType == FieldList2) {
            if (f.check > 0 && (!v.selected || text.isEmpty())) {
                Messages::warning(QStringLiteral("Необходимо обязательно выбрать строку в списке ") + quoted(f.caption) +
                                  QStringLiteral("."));
                return i;
            }
            continue;
        }
        if (!isTextKind(f.controlType))
            continue;
        if (text.isEmpty()) {
            if (f.check > 0) {
                Messages::warning(QStringLiteral("Необходимо обязательно заполнить поле ") + quoted(f.caption) +
                                  QStringLiteral("."));
                return i;
            }
            continue;
        }
        if (!formatHolds(text, f.numberFormat)) {
            Messages::warning(IncorrectValueMessage(text, f.caption));
            return i;
        }
        if (const QString why = beyondLimit(text, f.numberFormat, unique.table, f.name); !why.isEmpty()) {
            Messages::warning(UnstorableValueMessage(text, f.caption, why));
            return i;
        }
        if (f.check == CheckUnique && valueTaken(f, text, unique)) {
            const QString head = QStringLiteral("Значение ") + quoted(text) + QStringLiteral(" поля ") + quoted(f.caption) +
                                 QStringLiteral(" уже имеется в другой строке справочника. ");
            if (i == unique.askingField) {
                if (Messages::show(head + QStringLiteral("Продолжить сохранение?"), MsgIcon::Question,
                                   MsgButtons::YesNo) != MsgAnswer::Yes)
                    return i;
                continue;
            }
            Messages::warning(head + QStringLiteral("Измените введенное значение."));
            return i;
        }
    }
    return -1;
}

int CheckCompositionTexts(const CompositionEntries& entries, const QStringList& texts, const QString& table, double per100)
{
    for (int i = 0; i < entries.size(); ++i) {
        const QString text = texts.value(i).trimmed();
        if (text.isEmpty()) {
            if (entries[i].check > 0) {
                Messages::warning(QStringLiteral("Необходимо обязательно заполнить поле ") + quoted(entries[i].caption) +
                                  QStringLiteral("."));
                return i;
            }
            continue;
        }
        double v = 0;
        if (!ReadDecimal(text, v) || v < 0) {
            Messages::warning(IncorrectValueMessage(text, entries[i].caption));
            return i;
        }
        if (const QString why = compositionBeyondLimit(table, entries[i], v * per100); !why.isEmpty()) {
            Messages::warning(UnstorableValueMessage(text, entries[i].caption, why));
            return i;
        }
    }
    return -1;
}

RefusedBox BoxOfColumn(const FieldDescriptors& fields, const CompositionEntries& entries, const QString& column)
{
    for (int i = 0; i < fields.size(); ++i)
        if (!fields[i].name.isEmpty() && fields[i].name.compare(column, Qt::CaseInsensitive) == 0)
            return {false, i};
    for (int i = 0; i < entries.size(); ++i) {
        const QString& f = entries[i].field;
        if (entries[i].isVitamin())
            continue;
        if (column.compare(f, Qt::CaseInsensitive) == 0 || column.compare(f + QStringLiteral("_vih"), Qt::CaseInsensitive) == 0 ||
            column.compare(QStringLiteral("pr_") + f, Qt::CaseInsensitive) == 0)
            return {true, i};
    }
    return {};
}

void ShowUnstorableValue(const db::ConversionError& error, const FieldDescriptors& fields,
                         const QVector<PanelValue>& values, const CompositionEntries& entries,
                         const QStringList& amounts, RefusedBox box)
{
    if (box.index >= 0 && box.composition && box.index < entries.size()) {
        Messages::warning(UnstorableValueMessage(amounts.value(box.index), entries[box.index].caption, error.reason()));
        return;
    }
    if (box.index >= 0 && !box.composition && box.index < fields.size()) {
        Messages::warning(UnstorableValueMessage(values.value(box.index).text, fields[box.index].caption, error.reason()));
        return;
    }
    Messages::warning(QStringLiteral("Данные не сохранены: ") + error.message() + QLatin1Char('.'));
}
