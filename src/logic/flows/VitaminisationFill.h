#pragma once
#include <QDate>

class ListWindow;
namespace db {
class Database;
}

// "Автоматический расчет" of the vitaminisation journal: for every product of the vitamin product
// group that an approved menu-requirement of the period issues for a dish at a meal, one journal row of
// that dish, product, date and meal per dose a person it was given (IssuedVitaminDoses: the eater types
// given one dose together, a type given another in a row of its own), with those eaters, what was issued
// to them and the dose. What a menu-requirement issued is what its expense gave: a day whose store
// covered none of a preparation has no row of it, a day covered in part the share that was given. A
// later run over the same days updates those rows in place; a row it wrote before in the period for a
// dose nobody is given any more (a preparation the day's expense did not issue, a day whose
// menu-requirement is no longer approved or whose expense is no longer executed) goes; rows entered by
// hand stay.

// The period's run on the working database, in one transaction. Says why when there is nothing to fill
// (no vitamin group, no approved menu-requirement in the period, no product in the group), names the
// days' expenses still drafts (they issued nothing yet) and says so when the write failed (nothing is
// written then). Returns the number of rows written (added or updated).
int FillVitaminisationJournal(const QDate& periodStart, const QDate& periodEnd);
// The same over the list window's period.
void FillVitaminisationJournalOfList(ListWindow& window);
