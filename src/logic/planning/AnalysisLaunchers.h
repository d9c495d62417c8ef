#pragma once
#include <QString>
#include <functional>
#include <vector>

// The starts of the four plan-menu analyses. Each asks for the menu type unless the caller has set it
// (`analysisOnCurrentMenu` with `currentTypeMenuId`), checks that the analysis can be made, and opens a
// new analysis window for it.
void AnalyzePlanMenuNorms();
void AnalyzePlanMenuDistribution();
void AnalyzePlanMenuRepeats();
void AnalyzePlanMenuProducts();

struct MenuTypeChoiceItem {
    QString text;
    long long id = 0;
};
// The chooser of one item: captions, items, the index preselected (-1 none); true with `chosenId` when
// the user confirmed an item. The one chooser dialog of the program is installed here at start.
using MenuTypeChooser = std::function<bool(const QString& caption, const QString& frameCaption,
                                           const std::vector<MenuTypeChoiceItem>& items, int preselected,
                                           long long& chosenId)>;
MenuTypeChooser& analysisMenuTypeChooser();

// The menu types a launcher offers: all, or only those formed by meals.
std::vector<MenuTypeChoiceItem> AnalysisMenuTypeItems(bool onlyByMeals);
// The item preselected for the setting text "User", "an": the first item when it is empty, else the
// first item whose id equals its number, else none (-1).
int AnalysisPreselectedIndex(const std::vector<MenuTypeChoiceItem>& items, const QString& setting);
