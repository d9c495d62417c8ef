#pragma once
#include <QDate>
#include <QString>

// The filters and period pickers of the list window by window code, and the reading of the choices
// saved for a code under "User", "DG<code>" (first filter) and "DG_TIP<code>" (second filter).

struct ListFilterSpec {
    int firstList = -1;          // list id filled into the first filter; -1: none
    QString firstTooltip;
    bool refillFirst = true;     // false: the saved choice is applied to the items it has (43, 53)
    bool restoreFirst = false;   // the saved first choice is restored at activation
    bool hideFirstAfter = false; // 43: hidden once the choice is applied
    int secondList = -1;
    QString secondTooltip;
    bool bothPickers = false;    // journals: start and end of the period
    bool balanceDate = false;    // store balances: the start picker alone, today
};

ListFilterSpec ListFilters(int code);

// The settings keys of the saved choices.
QString SavedFirstChoiceKey(int code);    // "DG" + code
QString SavedSecondChoiceKey(int code);   // "DG_TIP" + code

// A saved choice as stored text: the number at the start of "0" + text ("05" is 5; "-1", "", "x" are 0).
int ReadSavedIndex(const QString& stored);
// The institution kind a list of dishes or tech cards opens on (its second filter's index, the items
// keyed by the kind), for the choice saved as `saved`: the database's own kind when none was saved or
// when the database feeds no eater type of the saved kind and does feed the other.
int InstitutionKindToOpen(const QString& saved);

// The index to select in a filter of `count` items for a saved index: the last item when beyond it,
// the first when the filter has items and the index is negative, -1 (nothing) in an empty filter.
int ClampSavedIndex(int saved, int count);

// The period of a journal (a list with both period pickers). It opens on the period last chosen for the
// journal, kept under "User", "PeriodStart<code>" and "PeriodEnd<code>", else on the last 7 days up to
// today. A period that reaches today or later is kept as days counted from today, so that it moves on
// with the calendar ("the last week up to tomorrow"); a period wholly in the past is kept as its dates.
struct JournalPeriod {
    QDate start;
    QDate end;
};
JournalPeriod ReadJournalPeriod(int code, const QDate& today);
void SaveJournalPeriod(int code, const JournalPeriod& period, const QDate& today);
// The period widened just enough to hold `day` (as it was when it holds it already).
JournalPeriod WidenedJournalPeriod(const JournalPeriod& period, const QDate& day);
// The date of the journal's record `id` (a document's date, a journal entry's day); invalid when the
// journal has no such record or no dates.
QDate JournalRecordDate(int code, long long id);
