#pragma once
#include <QString>

// "Плановые дни": when the database holds no plan day at all, offers to create a whole cycle of days
// ("День 1" .. "День N") of the institution's first menu type (DatabaseFirstMenuType) in one step.
class PlanDayCreation {
public:
    // Runs the question and the creation on the working database. Returns true when the list of plan
    // days is to be opened afterwards, false when the user ended the command.
    static bool run();
    // The typed day count as a 16-bit integer (halves to the even neighbour, "," or "." as the decimal
    // mark); false when the text is no number or lies outside the 16-bit range.
    static bool parseDayCount(const QString& text, int& count);
};
