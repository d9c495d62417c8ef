#pragma once
#include <QString>
#include <QStringList>

// The shipped recipe amounts and outputs against the rules the program's own analyses apply to the
// cycle menus: every card's energy per 100 g and its rows' net grams together per 100 g within the ranges
// of its dish class, every output within
// the act's portion masses of its class and age, every food group of the act within 95-105 % of its
// norm over the cycle for every age the menu serves, the energy,
// protein, fat and carbohydrate of the average day at least the day's share of the needs, each meal's
// share of the day's energy within its row of the distribution table, and no dish but those of
// menus/daily_dishes.tsv twice in a day or again within two days before or after.

// What breaks a rule, one line each; empty when every rule holds.
QStringList CheckReferenceData(const QString& dataFolder);

// Solves linear programs over the card rows' net grams (outputs fixed) and the outputs (rows fixed),
// in turns, each bounded around the tables' present values. When a rule above breaks, or anew, the turns
// first buy every rule (and what a cook would make at a lower price) until every rule holds; then, every
// rule kept, they move the rows and outputs towards what a cook would make, nothing plausible made
// implausible, until a turn gains nothing. Writes card_rows.tsv and outputs.tsv only when every rule holds
// afterwards, and names on stderr what a cook would still not make; otherwise leaves them and returns what
// breaks. Tables that meet every rule and are plausible throughout are left as they are.
QStringList SolveReferenceData(const QString& dataFolder, bool anew = false);
