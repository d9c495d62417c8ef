#include "data/schema/ValueLimits.h"

#include "platform/db/JetValue.h"

#include <QRegularExpression>

#include <cmath>
#include <unordered_map>

namespace {

struct LimitRow {
    const char* table;
    const char* column;
    const char16_t* caption;
    double minimum;
    bool aboveMinimum;
    double maximum;
    bool whole;
    bool belowMaximum = false;
};

// 100 g of food holds at most 100 g of protein, fat or carbohydrate and about 900 kcal (pure fat); a
// vitamin or mineral is given in mg or µg per 100 g, and 100 000 of either is more than any food holds.
constexpr double kGrams = 100;
constexpr double kEnergy = 900;
constexpr double kMicro = 100000;
constexpr double kMoney = 1e9;
constexpr double kRowWeight = 1e6;     // grams of a recipe row (a card may be written for a large batch)
constexpr double kPortion = 100000;    // grams of one portion
constexpr double kDayNorm = 100000;    // a day's norm of a nutrient, vitamin or product

const LimitRow kLimits[] = {
    {"products", "protein", u"Белки, г", 0, false, kGrams, false},
    {"products", "fat", u"Жиры, г", 0, false, kGrams, false},
    {"products", "carbohyd", u"Углеводы, г", 0, false, kGrams, false},
    {"products", "calories", u"Калорий, ккал", 0, false, kEnergy, false},
    {"products", "time_storage", u"Срок хранения", 0, false, 100000, true},
    {"products", "time_period", u"Период срока хранения", 0, false, 5, true},
    // All of a product inedible leaves nothing to cook (and no gross weight can be reckoned from a net one).
    {"products", "procNe", u"% несъедобной части", 0, false, 100, false, true},
    // The product editor offers whole units, tenths, hundredths and thousandths (1 to 4); 0 is a product
    // stored without a rule, which the program reckons to thousandths and its own export writes so.
    {"products", "rule_okr", u"Округлять до", 0, false, 4, true},
    {"products", "plpris", u"Плановая цена", 0, false, kMoney, false},
    {"products", "P_NDS", u"Процент НДС, %", 0, false, 100, false},
    {"card_recipes", "protein", u"Белки, г", 0, false, kGrams, false},
    {"card_recipes", "fat", u"Жиры, г", 0, false, kGrams, false},
    {"card_recipes", "carbohyd", u"Углеводы, г", 0, false, kGrams, false},
    {"card_recipes", "calories", u"Калорий, ккал", 0, false, kEnergy, false},
    {"card_recipes", "cost", u"Плановая стоимость", 0, false, kMoney, false},
    // The rest of a card's own figures: the composition of its output (base weight), the heat losses in
    // per cent, the base weight, the markup and the depth of its nested dishes.
    {"card_recipes", "protein_vih", u"Белки в выходе, г", 0, false, kGrams * kPortion / 100, false},
    {"card_recipes", "fat_vih", u"Жиры в выходе, г", 0, false, kGrams * kPortion / 100, false},
    {"card_recipes", "carbohyd_vih", u"Углеводы в выходе, г", 0, false, kGrams * kPortion / 100, false},
    {"card_recipes", "calories_vih", u"Калорий в выходе, ккал", 0, false, kEnergy * kPortion / 100, false},
    {"card_recipes", "pr_protein", u"Потери белков при тепловой обработке, %", 0, false, 100, false},
    {"card_recipes", "pr_fat", u"Потери жиров при тепловой обработке, %", 0, false, 100, false},
    {"card_recipes", "pr_carbohyd", u"Потери углеводов при тепловой обработке, %", 0, false, 100, false},
    {"card_recipes", "pr_calories", u"Потери калорийности при тепловой обработке, %", 0, false, 100, false},
    {"card_recipes", "pr_call", u"Потери калорийности при тепловой обработке, %", 0, false, 100, false},
    {"card_recipes", "pr_b1", u"Потери витамина B1 при тепловой обработке, %", 0, false, 100, false},
    {"card_recipes", "pr_b2", u"Потери витамина B2 при тепловой обработке, %", 0, false, 100, false},
    {"card_recipes", "pr_c", u"Потери витамина C при тепловой обработке, %", 0, false, 100, false},
    {"card_recipes", "pr_ca", u"Потери кальция при тепловой обработке, %", 0, false, 100, false},
    {"card_recipes", "pr_fe", u"Потери железа при тепловой обработке, %", 0, false, 100, false},
    {"card_recipes", "vih", u"Выход, г", 0, false, kPortion, true},
    {"card_recipes", "nacenka", u"Наценка, %", 0, false, 10000, false},
    {"card_recipes", "depthLevel", u"Уровень вложенности", 0, false, 1000, true},
    {"vitamin_quantity", "quantity", u"Содержание на 100 г", 0, false, kMicro, false},
    // A tech card's own vitamin row: the amount per 100 g of the dish, the heat loss in per cent, the
    // amount in the output and the output it is for.
    {"CARD_VITAMIN", "kol", u"Содержание на 100 г", 0, false, kMicro, false},
    {"CARD_VITAMIN", "kolpr", u"Потери при обработке, %", 0, false, 100, false},
    {"CARD_VITAMIN", "kol_vih", u"Содержание в выходе", 0, false, kMicro * kPortion / 100, false},
    {"CARD_VITAMIN", "vih", u"Выход, г", 0, false, kPortion, false},
    {"recipes", "brutto", u"Вес-брутто, г", 0, false, kRowWeight, false},
    {"recipes", "netto", u"Вес-нетто, г", 0, false, kRowWeight, false},
    // The weights as typed for a dish weight of their own, and that weight.
    {"recipes", "brutto2", u"Вес-брутто на вес блюда, г", 0, false, kRowWeight, false},
    {"recipes", "netto2", u"Вес-нетто на вес блюда, г", 0, false, kRowWeight, false},
    {"recipes", "vih_kol", u"Вес блюда для пересчета весов продуктов, г", 0, false, kRowWeight, true},
    // 0: the dish is not served to that eater type (the collections give such outputs). Outputs are kept
    // in whole grams: a fraction is refused, never cut to the gram below in silence.
    {"output", "output1", u"Выход, г", 0, false, kPortion, true},
    {"output", "output2", u"Выход 2, г", 0, false, kPortion, true},
    {"output", "output3", u"Выход 3, г", 0, false, kPortion, true},
    {"ed_izmer", "koef", u"Коэффициент пересчета в граммы", 0, true, 1e6, false},
    {"SEZON", "PROZ", u"Процент потерь", 0, false, 100, false},
    {"SEZON", "DAY_N", u"День начала", 1, false, 31, true},
    {"SEZON", "DAY_O", u"День окончания", 1, false, 31, true},
    // Months are counted from 0 (January); 12 stands for January as well.
    {"SEZON", "MES_N", u"Месяц начала", 0, false, 12, true},
    {"SEZON", "MES_O", u"Месяц окончания", 0, false, 12, true},
    {"norms", "norm", u"Норма", 0, false, kDayNorm, false},
    {"fnorms", "nfat", u"Жиры, г", 0, false, kDayNorm, false},
    {"fnorms", "nprotein", u"Белки, г", 0, false, kDayNorm, false},
    {"fnorms", "ncarbohyd", u"Углеводы, г", 0, false, kDayNorm, false},
    {"fnorms", "ncalories", u"Калорийность", 0, false, kDayNorm, false},
    {"fnorms", "nB1", u"B1, мг", 0, false, kDayNorm, false},
    {"fnorms", "nB2", u"B2, мг", 0, false, kDayNorm, false},
    {"fnorms", "nC", u"C, мг", 0, false, kDayNorm, false},
    {"fnorms", "nCa", u"Ca, мг", 0, false, kDayNorm, false},
    {"fnorms", "nFe", u"Fe, мг", 0, false, kDayNorm, false},
    {"FNORMS_VIT", "kol", u"Норма витамина", 0, false, kDayNorm, false},
    {"SOBBLUD", "objemMin", u"Объем блюд, г", 0, false, kPortion, false},
    {"SOBBLUD", "objemMax", u"Объем блюд наибольший, г", 0, false, kPortion, false},
    {"storage", "quantity", u"Количество", 0, true, kMoney, false},
    {"storage", "cost", u"Цена", 0, false, kMoney, false},
};

// The vitamin and mineral columns a tech card keeps beside its composition.
bool isCardVitamin(const QString& table, const QString& column)
{
    if (table.compare(QLatin1String("card_recipes"), Qt::CaseInsensitive) != 0)
        return false;
    for (const char* v : {"b1", "b2", "c", "ca", "fe"})
        if (column.compare(QLatin1String(v), Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

QString shown(double value, const QString& text)
{
    return text.isEmpty() ? QString::number(value, 'g', 15) : text.trimmed();
}

QString limitText(double value)
{
    return QString::number(value, 'g', 15);
}

}  // namespace

QDate FirstProgramDate() { return QDate(kFirstProgramYear, 1, 1); }
QDate LastProgramDate() { return QDate(kLastProgramYear, 12, 31); }

namespace {

// A table and column named in any letter case.
struct LimitName {
    QString table;
    QString column;
};

struct FoldedHash {
    size_t operator()(const LimitName& n) const
    {
        size_t h = 0;
        for (const QString* part : {&n.table, &n.column}) {
            for (const QChar c : *part) {
                // Plain Latin letters fold by themselves (every number of a file is checked: the names are
                // hashed for each of them).
                const char16_t u = c.unicode();
                h = h * 31 + (u < 0x80 ? (u >= u'A' && u <= u'Z' ? char16_t(u + 32) : u) : c.toCaseFolded().unicode());
            }
            h = h * 31 + u'.';
        }
        return h;
    }
};

struct FoldedEqual {
    bool operator()(const LimitName& a, const LimitName& b) const
    {
        return a.table.compare(b.table, Qt::CaseInsensitive) == 0 && a.column.compare(b.column, Qt::CaseInsensitive) == 0;
    }
};

using LimitsByName = std::unordered_map<LimitName, ValueLimit, FoldedHash, FoldedEqual>;

// The limits by table and column, made once: every number of a file is checked against them, so they
// are found by a look-up rather than by comparing the names of every row.
const LimitsByName& limitsByName()
{
    static const LimitsByName byName = [] {
        LimitsByName limits;
        for (const LimitRow& row : kLimits)
            limits.emplace(LimitName{QString::fromLatin1(row.table), QString::fromLatin1(row.column)},
                           ValueLimit{QString::fromUtf16(row.caption), row.minimum, row.aboveMinimum, row.maximum, row.whole, row.belowMaximum});
        return limits;
    }();
    return byName;
}

}  // namespace

std::optional<ValueLimit> ValueLimitOf(const QString& table, const QString& column)
{
    if (isCardVitamin(table, column))
        return ValueLimitOf(QStringLiteral("vitamin_quantity"), QStringLiteral("quantity"));
    const LimitsByName& limits = limitsByName();
    const auto found = limits.find(LimitName{table, column});
    if (found == limits.end())
        return std::nullopt;
    return found->second;
}

namespace {

enum class Breach { None, NotFinite, Negative, NotAbove, Below, Above, NotBelow, NotWhole };

// How `value` breaks `limit` (none: only a number that is not finite breaks it), with the bound it breaks.
Breach breachOf(const std::optional<ValueLimit>& limit, double value, double* bound)
{
    if (!std::isfinite(value))
        return Breach::NotFinite;
    if (!limit)
        return Breach::None;
    *bound = limit->minimum;
    // (a zero written "-0" is zero, no negative number)
    if (value < 0 && limit->minimum >= 0)
        return Breach::Negative;
    if (limit->aboveMinimum && value <= limit->minimum)
        return Breach::NotAbove;
    if (value < limit->minimum)
        return Breach::Below;
    *bound = limit->maximum;
    if (value > limit->maximum)
        return Breach::Above;
    if (limit->belowMaximum && value >= limit->maximum)
        return Breach::NotBelow;
    if (limit->whole && value != std::floor(value))
        return Breach::NotWhole;
    return Breach::None;
}

// Why `value` cannot be stored under `limit`, "" when it can (see ValueLimitRefusal).
QString refusalUnder(const std::optional<ValueLimit>& limit, double value, const QString& text)
{
    double bound = 0;
    const Breach breach = breachOf(limit, value, &bound);
    if (breach == Breach::None)
        return QString();
    const QString v = shown(value, text);
    switch (breach) {
    case Breach::None: return QString();
    case Breach::NotFinite: return QStringLiteral("«%1» не является конечным числом").arg(v);
    case Breach::Negative: return QStringLiteral("значение «%1» отрицательно").arg(v);
    case Breach::NotAbove: return QStringLiteral("значение «%1» должно быть больше %2").arg(v, limitText(bound));
    case Breach::Below: return QStringLiteral("значение «%1» меньше возможного (%2)").arg(v, limitText(bound));
    case Breach::Above: return QStringLiteral("значение «%1» больше возможного (%2)").arg(v, limitText(bound));
    case Breach::NotBelow: return QStringLiteral("значение «%1» должно быть меньше %2").arg(v, limitText(bound));
    case Breach::NotWhole: return QStringLiteral("значение «%1» должно быть целым числом").arg(v);
    }
    return QString();
}

// The same for a number written as text (see ValueTextRefusal).
QString textRefusalUnder(const std::optional<ValueLimit>& limit, const QString& text)
{
    const QString t = text.trimmed();
    if (t.isEmpty())
        return QString();
    const std::optional<double> value = db::JetValue::textToNumber(t);
    if (!value) {
        // A number written right whose size no number the program keeps can have is told as such.
        static const QRegularExpression written(QStringLiteral("^[+-]?(\\d+[.,]?\\d*|[.,]\\d+)[eE][+-]?\\d+$"));
        if (written.match(t).hasMatch()) {
            const qsizetype e = t.indexOf(QRegularExpression(QStringLiteral("[eE]")));
            if (t.at(e + 1) == QLatin1Char('-'))
                return QStringLiteral("значение «%1» так близко к нулю, что его нельзя записать").arg(t);
            return limit ? QStringLiteral("значение «%1» больше возможного (%2)").arg(t, limitText(limit->maximum))
                         : QStringLiteral("значение «%1» больше возможного").arg(t);
        }
        return QStringLiteral("«%1» не является числом").arg(t);
    }
    return refusalUnder(limit, *value, t);
}

}  // namespace

QString ValueLimitRefusal(const QString& table, const QString& column, double value, const QString& text)
{
    return refusalUnder(ValueLimitOf(table, column), value, text);
}

QString ValueLimitReason(const QString& table, const QString& column, double value)
{
    double bound = 0;
    switch (breachOf(ValueLimitOf(table, column), value, &bound)) {
    case Breach::None: return QString();
    case Breach::NotFinite: return QStringLiteral("это не конечное число");
    case Breach::Negative: return QStringLiteral("отрицательное число");
    case Breach::NotAbove: return QStringLiteral("число должно быть больше %1").arg(limitText(bound));
    case Breach::Below: return QStringLiteral("число меньше возможного для поля (%1)").arg(limitText(bound));
    case Breach::Above: return QStringLiteral("число больше возможного для поля (%1)").arg(limitText(bound));
    case Breach::NotBelow: return QStringLiteral("число должно быть меньше %1").arg(limitText(bound));
    case Breach::NotWhole: return QStringLiteral("нужно целое число");
    }
    return QString();
}

QString ValueTextRefusal(const QString& table, const QString& column, const QString& text)
{
    return textRefusalUnder(ValueLimitOf(table, column), text);
}

QString ValueFieldRefusal(const QString& table, const QString& column, const QString& text)
{
    // The limit is looked up once for the check and the field's caption.
    const std::optional<ValueLimit> limit = ValueLimitOf(table, column);
    return limit ? ValueFieldRefusal(*limit, text) : QString();
}

QString ValueFieldRefusal(const ValueLimit& limit, const QString& text)
{
    const QString why = textRefusalUnder(limit, text);
    return why.isEmpty() ? why : QStringLiteral("поле «%1»: %2").arg(limit.caption, why);
}

QString RowWeightsRefusal(double gross, double net)
{
    if (gross == 0 && net == 0)
        return QString();
    if (net <= 0)
        return QStringLiteral("вес нетто «%1» должен быть больше 0").arg(limitText(net));
    if (gross < net)
        return QStringLiteral("вес брутто «%1» меньше веса нетто «%2»").arg(limitText(gross), limitText(net));
    return QString();
}

QString DateLimitRefusal(const QDate& date, const QString& text)
{
    const QString t = text.isEmpty() ? date.toString(QStringLiteral("dd.MM.yyyy")) : text.trimmed();
    if (!date.isValid())
        return QStringLiteral("«%1» не является датой").arg(t);
    if (date < FirstProgramDate() || date > LastProgramDate())
        return QStringLiteral("дата «%1» вне лет, с которыми работает программа (%2–%3)")
            .arg(t)
            .arg(kFirstProgramYear)
            .arg(kLastProgramYear);
    return QString();
}
