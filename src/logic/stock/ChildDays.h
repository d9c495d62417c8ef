#pragma once
#include <QDate>
#include <QString>
#include <QStringList>
#include <vector>

namespace db {
class Database;
}

// Child-days: the eaters fed on each day of a period, per eater type. The eaters of a day menu of one
// eater type are the most any of its dish lines serves that type, as the menu-requirement counts them;
// the day menus of one date are added together. A child-day is one eater fed on one day. Only the day
// menus whose expense is issued ("Выполнен расход": their menu-requirement carried out) count: a day
// menu still waiting for its issue is left out and named, so that the eaters are those the issued
// products fed.

struct ChildDaysEaterType {
    long long id = 0;
    QString name;       // the short name
};

struct ChildDaysDay {
    QDate date;
    std::vector<long long> eaters;   // per eater type of the table, in its order
    long long total = 0;
};

// A day menu of the period with eaters whose expense is not issued.
struct ChildDaysLeftOut {
    QDate date;
    QString number;           // the day menu's number
    long long eaters = 0;     // all its eaters, every eater type
};

struct ChildDaysTable {
    std::vector<ChildDaysEaterType> eaterTypes;   // those with eaters in the period, by id
    std::vector<ChildDaysDay> days;                // the days with eaters, by date
    std::vector<long long> totals;                 // child-days per eater type
    long long total = 0;
    std::vector<ChildDaysLeftOut> leftOut;         // by date and number
};

// "Меню на день № 5 от 07.12.2026 (питающихся 78)": how a report names a day menu it left out.
QString LeftOutDayMenuText(const ChildDaysLeftOut& day);
// What every report that counts child-days prints under its table for the day menus it left out: a
// heading, then each day menu (LeftOutDayMenuText); nothing when it left none out.
QStringList LeftOutNote(const std::vector<ChildDaysLeftOut>& days);
// The same in one sentence, for a message that nothing was left to print: "Не выдано: …; …." ("" for none).
QString LeftOutSentence(const std::vector<ChildDaysLeftOut>& days);

// The child-days of the days `from` to `to` (both included).
ChildDaysTable ChildDaysOf(db::Database& database, const QDate& from, const QDate& to);
