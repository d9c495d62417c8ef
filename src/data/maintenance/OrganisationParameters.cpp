#include "data/maintenance/OrganisationParameters.h"

#include "data/common/AppState.h"
#include "platform/controls/ListTarget.h"

#include <QStringList>

#include <algorithm>
#include <cmath>

ValuedItems LegalActItems()
{
    return {{QStringLiteral("СанПиН 2.3/2.4.3590-20"), 3}, {QStringLiteral("СанПиН 2.3/2.4.3590-20 (ред. 23г)"), 4}};
}

ValuedItems StayDurationItems(int act)
{
    if (act == 3)
        return {{QStringLiteral("до 5 часов"), 0}, {QStringLiteral("8-10 часов"), 1}, {QStringLiteral("11-12 часов"), 2},
                {QStringLiteral("24 часа"), 4}};
    return {{QStringLiteral("до 5 часов"), 0}, {QStringLiteral("8-10 часов"), 1}, {QStringLiteral("10,5-12 часов"), 2},
            {QStringLiteral("13-14 часов"), 3}, {QStringLiteral("24 часа"), 4}};
}

ValuedItems MealPairItems()
{
    ValuedItems items;
    const QStringList pairs = appState().mealSetPatterns[3].split(QLatin1Char('*'));
    for (int i = 0; i < pairs.size(); ++i)
        items.append({pairs[i], i});
    return items;
}

ValuedItems SchoolRegimeItems(int act)
{
    if (act == 3)
        return {{QStringLiteral("односменный"), 1}, {QStringLiteral("двухсменный"), 2}};
    return {{QStringLiteral("1 разовое"), 1}, {QStringLiteral("2х разовое"), 2}, {QStringLiteral("3х разовое"), 3},
            {QStringLiteral("4х разовое"), 4}};
}

ValuedItems AfterSchoolHoursItems() { return {{QStringLiteral("до 14:00"), 1}, {QStringLiteral("до 17:00 - 18:00"), 2}}; }

ValuedItems WorkingWeekItems()
{
    return {{QStringLiteral("5-дневная"), 0}, {QStringLiteral("6-дневная"), 1}, {QStringLiteral("7-дневная"), 2}};
}

int RegimeCode(int stayValue, int mealPair, bool compactSnack)
{
    // Short stays by the pair of meals served (the afternoon-snack and supper pair covers as much as
    // the second breakfast and lunch pair).
    static const int kShortStay[] = {6, 7, 8, 9, 8, 10};
    if (stayValue == 0)
        return mealPair >= 0 && mealPair < 6 ? kShortStay[mealPair] : 6;
    if (stayValue == 2)
        return compactSnack ? 5 : 4;
    return stayValue;
}

QString StayMenuKey(int stayValue, int mealPair, bool compactSnack)
{
    switch (stayValue) {
    case 0: {
        const QStringList pairs = appState().mealSetPatterns[3].split(QLatin1Char('*'));
        const QString pair = pairs.value(std::clamp(mealPair, 0, int(pairs.size()) - 1));
        return QStringLiteral("до 5 часов, ") + pair.toLower().replace(QLatin1Char('/'), QStringLiteral(" и "));
    }
    case 1: return QStringLiteral("8-10 часов");
    case 2: return compactSnack ? QStringLiteral("11-12 часов, уплотненный полдник") : QString();
    case 3: return QStringLiteral("13-14 часов");
    case 4: return QStringLiteral("24 часа");
    default: return {};
    }
}

QString KindergartenStayText(int stayValue, const QString& stayItem, int mealPair)
{
    if (stayValue != 0)
        return stayItem;
    // A short stay is told apart by the pair of meals it serves: the organisation's stay names it.
    const QStringList pairs = appState().mealSetPatterns[3].split(QLatin1Char('*'));
    if (mealPair < 0 || mealPair >= pairs.size())
        return stayItem;
    return stayItem + QStringLiteral(" (") + pairs[mealPair].toLower().replace(QLatin1Char('/'), QStringLiteral(" и ")) +
           QLatin1Char(')');
}

QString ReadyKindergartenMenuRefusal(int stayValue, int mealPair, bool compactSnack, int menuShare, const QString& stayText,
                                     bool stayMenuOfItsOwn)
{
    if (menuShare <= 0)
        return {};
    const int regime = RegimeCode(stayValue, mealPair, compactSnack);
    const int normShare = appState().dailyRequirementShareByRegime.at(std::clamp(regime, 0, 10));
    const QString menu = QStringLiteral("Готовое план-меню детского сада составлено на %1 % суточной потребности "
                                        "(завтрак, второй завтрак, обед, полдник, ужин)")
                             .arg(menuShare);
    const QString stay = compactSnack && stayValue == 2 ? stayText + QStringLiteral(" с уплотненным полдником") : stayText;
    // A menu of another share would give every food group and the energy that share's ratio of the
    // norms (100 % against 75 % is 133 %): it is not filled rather than filled wrong.
    if (normShare != menuShare)
        return QStringLiteral("%1, а при времени пребывания \"%2\" нормы составляют %3 % суточной потребности: оно дало бы %4 % "
                              "этих норм. План-меню детского сада не заполняется – составьте его под свой режим.")
            .arg(menu, stay, QString::number(normShare), QString::number(std::lround(100.0 * menuShare / normShare)));
    // The round-the-clock stay serves a second supper the full-day menu does not have.
    if (stayValue == 4 && !stayMenuOfItsOwn)
        return QStringLiteral("%1, а при времени пребывания \"%2\" есть еще второй ужин. План-меню детского сада не заполняется – "
                              "составьте его под свой режим.")
            .arg(menu, stay);
    return {};
}

QString StayRegimeText(const QString& kindergartenStay, bool withSchool, const QString& schoolRegime,
                       const QString& afterSchoolHours)
{
    if (!withSchool)
        return kindergartenStay;
    QString school = QStringLiteral("ШК: ") + schoolRegime;
    if (!afterSchoolHours.isEmpty())
        school += QLatin1Char('/') + afterSchoolHours;
    // A school without a kindergarten has no kindergarten stay to name.
    if (kindergartenStay.trimmed().isEmpty())
        return school;
    return QStringLiteral("ДС: ") + kindergartenStay + QLatin1Char(' ') + school;
}

QString KindergartenStayOf(const QString& stayRegimeText)
{
    const QString prefix = QStringLiteral("ДС: ");
    if (stayRegimeText.startsWith(QStringLiteral("ШК: ")))
        return QString();
    const int school = stayRegimeText.indexOf(QStringLiteral(" ШК: "));
    if (!stayRegimeText.startsWith(prefix) || school < 0)
        return stayRegimeText;
    return stayRegimeText.mid(prefix.size(), school - prefix.size());
}

namespace {

// The school part of a stored stay-regime text: after " ШК: ", "" when there is none.
QString schoolPartOf(const QString& stayRegimeText)
{
    const QString marker = QStringLiteral(" ШК: ");
    if (stayRegimeText.startsWith(marker.mid(1)))
        return stayRegimeText.mid(marker.size() - 1);
    const int school = stayRegimeText.indexOf(marker);
    return school < 0 ? QString() : stayRegimeText.mid(school + marker.size());
}

}  // namespace

QString SchoolRegimeOf(const QString& stayRegimeText) { return schoolPartOf(stayRegimeText).section(QLatin1Char('/'), 0, 0); }

QString AfterSchoolHoursOf(const QString& stayRegimeText)
{
    const QString part = schoolPartOf(stayRegimeText);
    const int slash = part.indexOf(QLatin1Char('/'));
    return slash < 0 ? QString() : part.mid(slash + 1);
}

int StayValueOf(const QString& stayText)
{
    // A short stay's text names its pair of meals in brackets after the stay.
    const QString text = stayText.section(QStringLiteral(" ("), 0, 0).trimmed();
    for (const int act : {3, 4})
        for (const auto& [item, value] : StayDurationItems(act))
            if (item == text)
                return value;
    return -1;
}

StayRegimeAnswer StayRegimeForShare(int stayValue, int share)
{
    const auto& shares = appState().dailyRequirementShareByRegime;
    StayRegimeAnswer answer;
    if (stayValue == 0) {
        for (int pair = 0; pair < 6; ++pair)
            if (shares.at(RegimeCode(0, pair, false)) == share) {
                answer.mealPair = pair;
                break;
            }
    } else if (stayValue == 2) {
        answer.compactSnack = share == shares.at(RegimeCode(2, 0, true)) && share != shares.at(RegimeCode(2, 0, false));
    }
    return answer;
}

void FillValuedList(ListTarget& list, const ValuedItems& items)
{
    list.clearListItems();
    for (const auto& [text, value] : items) {
        list.addListItem(text);
        list.setListItemData(list.listItemCount() - 1, value);
    }
}
