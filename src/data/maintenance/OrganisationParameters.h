#pragma once
#include <QList>
#include <QPair>
#include <QString>

// The organisation's catering parameters that the new-database questionnaire and the legal-act
// transition ask: the lists they offer (text and value), the stay-regime code that picks the share of
// the daily requirement, and the stay-regime text kept in the organisation row.

using ValuedItems = QList<QPair<QString, int>>;

class ListTarget;
// Fills a list control with the items, each keyed by its value.
void FillValuedList(ListTarget& list, const ValuedItems& items);

// The legal acts a new database may follow (codes 3 and 4).
ValuedItems LegalActItems();
// The stay durations of a kindergarten under the legal-act code `act` (act 3 has no value 3).
ValuedItems StayDurationItems(int act);
// The stay offered first: 10,5-12 hours (11-12 hours under act 3), the whole day's norms, which the
// shipped kindergarten menus serve.
constexpr int kFullDayStay = 2;
// The six meal pairs of a short stay (values 0..5).
ValuedItems MealPairItems();
// Shift modes (school act 3) or meal regimes (other acts).
ValuedItems SchoolRegimeItems(int act);
// Hours of the after-school group.
ValuedItems AfterSchoolHoursItems();
// Working week: 5-, 6- and 7-day (values 0..2).
ValuedItems WorkingWeekItems();

// The regime code (index into the daily-requirement shares) for a stay value: a short stay (0) by its
// meal pair, the 10,5-12 hour stay (2) by the compact afternoon snack, the others as they are.
int RegimeCode(int stayValue, int mealPair, bool compactSnack);

// The stay whose ready kindergarten menu is a menu of its own (its meals in its portions, at its share of
// the day), named as its package is: "" for the full-day stay the part's own package serves.
QString StayMenuKey(int stayValue, int mealPair, bool compactSnack);

// The kindergarten stay as the organisation keeps it: the stay's item, a short stay (value 0) with its
// pair of meals, "до 5 часов (завтрак и обед)".
QString KindergartenStayText(int stayValue, const QString& stayItem, int mealPair);

// Why the ready kindergarten plan-menu, made for `menuShare` % of the day over breakfast, second
// breakfast, lunch, afternoon snack and supper, cannot serve a stay: its norms are another share of the
// day (the shorter stays, the compact afternoon snack) or it has a meal the menu lacks (the second supper
// of the 24-hour stay). "" when the menu serves the stay, or its share is not known (0).
// `stayMenuOfItsOwn`: the menu is the stay's own, made for its meals.
QString ReadyKindergartenMenuRefusal(int stayValue, int mealPair, bool compactSnack, int menuShare, const QString& stayText,
                                     bool stayMenuOfItsOwn = false);

// The stay-regime text of the organisation row: the kindergarten stay text alone, or with a school
// part "ДС: <stay> ШК: <shift>[/<hours>]"; a school without a kindergarten (an empty stay) "ШК: <shift>[/<hours>]".
QString StayRegimeText(const QString& kindergartenStay, bool withSchool, const QString& schoolRegime,
                       const QString& afterSchoolHours);

// The kindergarten stay text inside a stored stay-regime text (the whole text when it has no school part,
// "" when it has only a school part).
QString KindergartenStayOf(const QString& stayRegimeText);
// The school regime and the after-school hours inside a stored stay-regime text ("" when it has no
// school part, or no after-school group).
QString SchoolRegimeOf(const QString& stayRegimeText);
QString AfterSchoolHoursOf(const QString& stayRegimeText);

// The stay value of a stay text under either act's wording (a short stay's meal pair after it left
// aside), -1 when the text names no stay.
int StayValueOf(const QString& stayText);
// The meal pair and the compact afternoon snack that give `share` % of the day for the stay value:
// the inverse of RegimeCode over the shares of the daily requirement (the first pair of that share).
struct StayRegimeAnswer {
    int mealPair = 1;
    bool compactSnack = false;
};
StayRegimeAnswer StayRegimeForShare(int stayValue, int share);
