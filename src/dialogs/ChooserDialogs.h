#pragma once
#include <QList>
#include <QString>
#include <optional>
#include <utility>

// The one parameter dialog ReportParameterDialog as the copies and journals ask it.

// Chooses one of `items` (caption, id) in a list titled `listCaption`, `preselect` chosen first; the id
// chosen, or nothing when the user cancels. `detail`, when given, is shown whole above the list in a box
// that wraps and scrolls.
std::optional<long long> ChooseFromListDialog(const QString& caption, const QString& listCaption,
                                              const QList<std::pair<QString, long long>>& items, long long preselect,
                                              const QString& detail = QString());

// Chooses the tech card a recipe is copied to: a category (`category` first) and a card of it other than
// `excludedCard`; the card chosen and its category in `chosenCategory`, or nothing when cancelled.
std::optional<long long> ChooseCopyTargetDialog(long long category, long long excludedCard, long long& chosenCategory);
