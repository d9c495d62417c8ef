#include "logic/records/FieldInputRules.h"

#include "data/common/DbAccess.h"
#include "platform/db/JetFunctions.h"
#include "platform/db/JetValue.h"
#include "platform/db/PlainNumberText.h"
#include "dialogs/FieldDescriptor.h"

#include <QRegularExpression>

namespace {

bool isTaxpayerId(const QString& text)
{
    static const QRegularExpression digits(QStringLiteral("^(\\d{10}|\\d{12})$"));
    return text.isEmpty() || digits.match(text).hasMatch();
}

// The code of the reason for registration (KPP): the tax office's four digits, the reason's two (digits
// or capital Latin letters) and a number of three digits.
bool isReasonCode(const QString& text)
{
    static const QRegularExpression code(QStringLiteral("^\\d{4}[0-9A-Z]{2}\\d{3}$"));
    return text.isEmpty() || code.match(text).hasMatch();
}

}  // namespace

bool StrictNumber(const QString& text, double& value)
{
    // The program's one reader of typed numbers: it reads back what the program writes ("1 650",
    // "82,5"), a point taken as the decimal mark too.
    const std::optional<double> v = db::JetValue::textToNumber(text);
    if (v)
        value = *v;
    return v.has_value();
}

bool StrictWholeNumber(const QString& text, long long& value)
{
    static const QRegularExpression whole(QStringLiteral("^[+-]?\\d+$"));
    const QString t = text.trimmed();
    if (!whole.match(t).hasMatch())
        return false;
    bool ok = false;
    const long long v = t.toLongLong(&ok);
    if (ok)
        value = v;
    return ok;
}

double FieldNumber(const QString& text)
{
    double value = 0;
    return StrictNumber(text, value) ? value : db::JetFunctions::leadingNumber(text);
}

QString NumberText(double value) { return db::numberToPlainText(value); }

LeaveOutcome ApplyLeaveRules(const QString& text, int numberFormat, int check)
{
    LeaveOutcome out;
    out.text = text;
    if (numberFormat == NumberTaxpayerId) {
        out.text = text.trimmed();
        if (!isTaxpayerId(out.text))
            out.failure = LeaveFailure::TaxpayerId;
        return out;
    }
    if (numberFormat == NumberReasonCode) {
        // Letters are typed in either case; the code holds capitals.
        out.text = text.trimmed().toUpper();
        if (!isReasonCode(out.text))
            out.failure = LeaveFailure::ReasonCode;
        return out;
    }
    if (numberFormat == NumberFraction) {
        if (db::JetFunctions::leadingNumber(out.text, false) < 0)
            out.negativeNotice = true;
        out.text.replace(QLatin1Char('.'), QLatin1Char(','));
    }
    const bool number = numberFormat == NumberWhole || numberFormat == NumberFraction;
    if (number && out.text.trimmed().isEmpty() && check == CheckNone)
        out.text = QStringLiteral("0");
    if (numberFormat == NumberWhole) {
        // The whole text must be a whole number: "12,5" and "12abc" are refused too.
        long long v = 0;
        if (!StrictWholeNumber(out.text, v))
            out.failure = LeaveFailure::WholeNumber;
    } else if (numberFormat == NumberFraction) {
        double v = 0;
        if (!StrictNumber(out.text, v))
            out.failure = LeaveFailure::Fraction;
    }
    return out;
}

QString LeaveFailureMessage(LeaveFailure failure)
{
    switch (failure) {
    case LeaveFailure::WholeNumber:
        return QStringLiteral("Введите целое число. Здесь можно вводить только цифры!");
    case LeaveFailure::Fraction:
        return QStringLiteral("Введите целое или дробное число. Здесь можно вводить только цифры, а целая часть от "
                              "дробной отделяется запятой!");
    case LeaveFailure::TaxpayerId:
        return QStringLiteral("ИНН состоит из 10 цифр (у организации) или 12 цифр (у индивидуального "
                              "предпринимателя). Исправьте значение или оставьте поле пустым.");
    case LeaveFailure::ReasonCode:
        return QStringLiteral("КПП состоит из 9 знаков: 4 цифры, 2 цифры или заглавные латинские буквы и 3 цифры. "
                              "Исправьте значение или оставьте поле пустым.");
    case LeaveFailure::None:
        break;
    }
    return QString();
}

QString UnstorableValueMessage(const QString& value, const QString& caption, const QString& reason)
{
    QString shown = value.trimmed();
    if (shown.size() > 60)
        shown = shown.left(57) + QStringLiteral("...");
    return QStringLiteral("Значение \"") + shown + QStringLiteral("\" поля \"") + caption +
           QStringLiteral("\" не может быть сохранено: ") + reason + QStringLiteral(". Измените введенное значение.");
}

QString NegativeValueMessage() { return QStringLiteral("Вы ввели отрицательное значение!"); }

QString VitaminJournalTotal(const QString& eaters, const QString& vitaminPerEater)
{
    return NumberText(VitaminJournalAmount(db::JetFunctions::leadingNumber(eaters, true), db::JetFunctions::leadingNumber(vitaminPerEater, true)));
}
