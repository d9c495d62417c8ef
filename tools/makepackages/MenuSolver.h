#pragma once
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

// A stay a first start offers whose norms are another share of the day than the full-day menus serve
// (menus/stays.tsv): its menu serves the full-day menus' dishes at the meals of the stay, in portions of
// its own (menus/stay_outputs.tsv), and its package file is named by `key`.
struct StayMenu {
    QString part, key;
    double share = 0;
    QStringList meals;
    QHash<QString, QString> mergedInto;   // a meal of the full day whose dishes the stay serves at another (the compact snack)
};
QList<StayMenu> StayMenus(const QString& dataFolder);
// One dish of a cycle menu on a day ("День N") and meal.
struct CycleMenuLine {
    QString season, day, meal, card;
};
// The lines of a part's cycle menus (menus/menus.tsv); with a stay, those of the stay's menu: the dishes chosen
// for it (menus/stay_menus.tsv), or, not `chosen` or none chosen, the full day's dishes of its meals (those of a
// meal merged into another at that one) and the dishes menus/stay_dishes.tsv adds for it.
QList<CycleMenuLine> CycleMenuLines(const QString& dataFolder, const QString& part, const StayMenu* stay = nullptr, bool chosen = true);
// A stay's portions by card number: grams for 1-3, 3-7, 7-11 and 12-18 years.
QHash<QString, QList<double>> StayOutputs(const QString& dataFolder, const QString& stay);
// A food group (or a meal's share, "доля" and the meal, or a figure of the day) a stay's menu cannot bring
// within its band, with the reason (menus/stay_groups_outside.tsv). A reason is true of one season's menu and
// one age, which it names: the package gives it to that season's menu type and the eater types of that age
// alone. A reason without a season or an age (a group no dish of the stay's meals holds) holds for every one.
struct StayGroupOutside {
    QString stay, group, reason;
    QString season, age;   // "(осенне-зимний)" as the menus write it, "7-11"; empty: every season, every age
};
QList<StayGroupOutside> StayGroupsOutside(const QString& dataFolder);

// The shipped recipe amounts and outputs against the rules the program's own analyses apply to the
// cycle menus: every card one a cook would make (the rows of each kind, and of each product with a range of
// its own, within collection/row_ranges.tsv; every output within its portions, no younger age served more
// than an older one), every card's energy per 100 g and its rows' net grams together per 100 g within the
// ranges of its dish class, every food group of the act within 95-105 % of its norm over the cycle for
// every age the menu serves but the groups of act/groups_outside.tsv, the protein of the average day
// between the day's share of the need and of its ceiling (act/protein_ceiling.tsv) and its energy, fat and
// carbohydrate within 95-105 % of it (a figure act/nutrients_held.tsv names at most where it is held), each meal's
// share of the day's energy within its row of the distribution table, and no dish but those of
// menus/daily_dishes.tsv twice in a day or again within two days before or after.

// What breaks a rule or a range, one line each; empty when every one holds.
QStringList CheckReferenceData(const QString& dataFolder);

// Solves linear programs over the card rows' net grams (outputs fixed) and the outputs (rows fixed), in
// turns, each bounded around the tables' present values. What a cook would make binds every program; the
// rules above are bought at a high price inside it until every rule holds (the last turns aiming just
// inside the rules). Writes card_rows.tsv and outputs.tsv only when every rule holds afterwards; otherwise
// leaves them and returns what breaks. Tables that meet every rule and range are left as they are.
QStringList SolveReferenceData(const QString& dataFolder, bool anew = false);

// Composes each stay's menu (menus/stays.tsv) as the full-day menus are, the rows of the cards fixed: first its
// dishes, chosen from those the full day serves at the stay's meals and those of the meals the stay does not
// serve that its meals may take (a dish in place of one of its kind, an egg, fruit or sweets left out or added
// where the meal takes them on other days), with no dish but the daily ones again within two days; then their
// portions; every rule above over the stay's menu at the stay's share of the day. A food group or figure no
// choice of the dishes brings within its rule, or the chosen ones cannot while the rest holds, is named with its
// reason in menus/stay_groups_outside.tsv. Writes menus/stay_menus.tsv, menus/stay_outputs.tsv and
// menus/stay_groups_outside.tsv.
QStringList SolveStayMenus(const QString& dataFolder);

// Tells the reasons of menus/stay_groups_outside.tsv again, each of its row's season and age, as the stays' menus
// stand in menus/stay_menus.tsv and menus/stay_outputs.tsv, in the words SolveStayMenus names them with; rewrites
// only the reasons. A named group or figure that stands within its rule now keeps its reason and is listed in
// `within`.
QStringList ReasonStayMenus(const QString& dataFolder, QStringList* within);

// For each age of each part, the least protein (g) of a full day whose food groups lie within 95-105 % of
// their norms and whose energy, fat and carbohydrate lie within 95-105 % of the need, with the products'
// grams that give it.
QStringList LeastProtein(const QString& dataFolder);

// For each season of each part and each age, the protein of a full day as the tables stand and the least the
// same menus (their dishes, days and meals) can hold while every rule and range above is kept, the outputs
// free within their portions; per age, the least the food sets allow beside it and, by food group, the
// products and dishes that carry the protein of the menus above it. The rows move within the bounds of one
// turn of a solve around the tables as they stand. Refuses tables that break a rule.
QStringList LeastProteinMenus(const QString& dataFolder);
