#pragma once
#include <QString>
#include <vector>

// The plan days an analysis covers, stored per menu type in type_menu (allDays, sDay, countDays): all
// days, or the first countDays days from the day sDay on, in the order the days were created. Every
// routine reads the menu type from the shared `currentTypeMenuId`.

// The condition that restricts an analysis to the range: "" for all days, else "(p=12 or p=13)" with
// p "id_day =" for kind 0, "id=" for kind 1 and "d.id=" for any other kind.
QString BuildAnalysisDayFilter(int filterKind);

struct AnalysisDayItem {
    QString text;
    long long id = 0;   // days.id; -1 for the closing "all days" item
};
// The day selector of the norms analysis: the days of the range, then "Все дни ПМ" (no range) or
// "Все дни по настройкам" (a range), the latter with the id -1.
std::vector<AnalysisDayItem> AnalysisDayItems();

// The text of the analysed-days label; a null text when the menu type is not there (label unchanged).
QString AnalysisRangeStatusText();

// What the parameters dialog stores on OK.
struct AnalysisRangeSetting {
    bool allDays = true;
    long long startDayId = 0;
    long long dayCount = 0;
};
// Reads the stored range; false when the menu type cannot be read.
bool ReadAnalysisRange(long long typeMenuId, AnalysisRangeSetting& setting);
// Writes the range. With allDays the start day and count keep their stored values.
bool SaveAnalysisRange(long long typeMenuId, const AnalysisRangeSetting& setting);
