/*
 * Tests what was typed into a record form before it is saved, and words the refusals.
 * hasValidFormat judges the shape of a text, valueLimitMessage the range its column can store, and
 * isDuplicateFieldValue and the three functions at the end ask the database whether a like row is
 * already there. They share no state and write nothing, so the caller picks the checks and acts on
 * the results.
 */
#include "logic/records/saving/GenericFieldChecks.h"

#include "data/common/DbAccess.h"
#include "data/common/SqlLiterals.h"
#include "data/common/WindowCodes.h"
#include "data/schema/ValueLimits.h"
#include "logic/records/FieldInputRules.h"
#include "platform/db/JetValue.h"
#include "platform/db/JetFunctions.h"

#include <QTime>

bool hasValidFormat(int format, const QString& value, const DecimalFieldContext& context)
{
    const QString v = value.trimmed();
    switch (format) {
    case FormatWholeNumber:
        return db::JetValue::textToNumber(v).has_value();
    case FormatDecimal: {
        // A leading "0" lets an empty text read as 0 and makes a minus sign unreadable, so negative
        // numbers fail as "not a number".
        const std::optional<double> number = db::JetValue::textToNumber(QLatin1Char('0') + v);
        // Window code 2 is decided here, before the exceptions below: 0 passes, and so does an
        // empty text, which reads as 0.
        if (context.dialogKind == 2)
            return number.has_value() && *number >= 0;
        // Each exception is tied to its window code, so cost is exempt in code 24 but not in code
        // 25. In code 4 the fields are known by position and need the comment mark as well.
        const bool zeroAllowed =
            (context.dialogKind == 4 && (context.fieldIndex == 4 || context.fieldIndex == 5) &&
             context.recipeCommentTicked) ||
            ((context.dialogKind == 19 || context.dialogKind == 24 || context.dialogKind == 28) &&
             (context.column.compare(QStringLiteral("cost"), Qt::CaseInsensitive) == 0 ||
              context.column.compare(QStringLiteral("sum"), Qt::CaseInsensitive) == 0)) ||
            (context.dialogKind == 8 && context.column.compare(QStringLiteral("norm"), Qt::CaseInsensitive) == 0);
        if (zeroAllowed)
            return true;
        // An empty text arrives here as 0 and is refused just like a typed 0, while "5" is read as
        // "05" and passes.
        return number.has_value() && *number != 0;
    }
    case FormatTime: {
        // A pattern has to fit the whole text, so "8:05:30" fails the first and passes the second.
        // "24:00" fails both.
        for (const QString& pattern : {QStringLiteral("H:mm"), QStringLiteral("H:mm:ss")})
            if (QTime::fromString(v, pattern).isValid())
                return true;
        return false;
    }
    // FormatAnyText and unknown formats accept everything.
    default:
        return true;
    }
}

QString valueLimitMessage(int format, const QString& value, const QString& caption, const DecimalFieldContext& context)
{
    if (format != FormatWholeNumber && format != FormatDecimal)
        return QString();
    // No "0" is put in front here, unlike in hasValidFormat, so a minus sign stays readable and a
    // negative number is held against the limits.
    const std::optional<double> number = db::JetValue::textToNumber(value.trimmed());
    // An unreadable text gives no message, because its form is the concern of hasValidFormat.
    if (!number)
        return QString();
    const QString reason = ValueLimitReason(kindTableName(context.dialogKind), context.column, *number);
    return reason.isEmpty() ? QString() : UnstorableValueMessage(value.trimmed(), caption, reason);
}

QString requiredTextMessage(const QString& caption)
{
    return QStringLiteral("Необходимо обязательно заполнить поле ") + quoted(caption) + QLatin1Char('.');
}

QString requiredListMessage(const QString& caption)
{
    return QStringLiteral("Необходимо обязательно выбрать строку в списке ") + quoted(caption) + QLatin1Char('.');
}

QString badFormatMessage(const QString& value, const QString& caption)
{
    return QStringLiteral("Значение ") + quoted(value) + QStringLiteral(" поля ") + quoted(caption) +
           QStringLiteral(" не корректно. Измените введенное значение.");
}

// The flag changes just the closing sentence; asking the question and obeying the answer is left
// to the caller.
QString duplicateMessage(const QString& value, const QString& caption, bool asQuestion)
{
    return QStringLiteral("Значение ") + quoted(value) + QStringLiteral(" поля ") + quoted(caption) +
           QStringLiteral(" уже имеется в другой строке справочника. ") +
           (asQuestion ? QStringLiteral("Продолжить сохранение?") : QStringLiteral("Измените введенное значение."));
}

bool isDuplicateFieldValue(const QString& table, const QString& keyField, const QString& column,
                           const QString& value, bool wholeNumber, long long excludedId)
{
    const QString v = value.trimmed();
    // The table and its fields are names written into the text; the typed value and the excluded id are bound.
    const QString exclusion = excludedId != 0 ? QStringLiteral(" AND ((%1.%2)<>?)").arg(table, keyField) : QString();
    // For table days, column dname and key id, the condition reads ((days.dname)=?) followed by
    // AND ((days.id)<>?) when a row is excluded.
    const QString sql = QStringLiteral("SELECT * FROM %1 WHERE (((%1.%2)=?) %3);").arg(table, column, exclusion);
    // The value comes first and the id second, matching the order of the placeholders. The test on
    // excludedId must stay the same as the one that builds the exclusion, or the counts of
    // placeholders and parameters differ.
    auto withExclusion = [excludedId](QVariant value) {
        std::vector<QVariant> params{std::move(value)};
        if (excludedId != 0)
            params.emplace_back(excludedId);
        return params;
    };
    if (wholeNumber) {
        // The typed number is compared as a number, whatever decimal mark it was typed with.
        const std::optional<double> typed = db::JetValue::textToNumber(v);
        if (!typed)
            return false;
        const std::optional<double> stored = db::JetValue::toNumber(DbLookupValue(sql, column, withExclusion(*typed)));
        return stored && *stored == *typed;
    }
    const QVariant stored = DbLookupValue(sql, column, withExclusion(v));
    if (!stored.isValid() || stored.isNull())
        return false;
    const QString text = db::JetValue::toText(stored);
    // The query merely finds a candidate; the match is confirmed here with Qt's upper-casing,
    // which covers Cyrillic. A stored empty text never counts as a duplicate.
    return !text.isEmpty() && text.toUpper() == v.toUpper();
}

bool replacementExists(long long productId, long long replacementId)
{
    // The substitute is bound first because the SQL names it first, the reverse of the function's
    // parameters. A row replacing A by B does not count for B by A.
    return DbRecordCount(QStringLiteral("SELECT * FROM replace WHERE replace.id_product_replace=? and id_product=?"),
                         {replacementId, productId}) > 0;
}

bool foodNormExists(long long typeEatingId, long long productId, const QString& groupName)
{
    return DbRecordCount(QStringLiteral("SELECT * FROM norms WHERE id_type_eating=? and id_product=? and gname=?;"),
                         {typeEatingId, productId, groupName}) > 0;
}

bool dishVolumeExists(long long typeEatingId, long long mealId)
{
    return DbRecordCount(QStringLiteral("SELECT * FROM sobblud WHERE sobblud.id_type_eating=? and id_eating=?"),
                         {typeEatingId, mealId}) > 0;
}
