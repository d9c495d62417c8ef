#pragma once
#include "logic/lists/ListWindow.h"

#include <QList>
#include <QString>
#include <QVariant>
#include <functional>
#include <optional>
#include <utility>
#include <vector>

// The bulk copies of the list window's "copy all rows" button: replacements to another product, outputs
// of one eater type to another, norms to another eater type, seasonal losses to another product, a
// recipe to another dish and a plan day to another day. Each writes in one transaction.

using ChoiceItems = QList<std::pair<QString, long long>>;

// The chooser dialog the copies ask through: the caption, the caption of its list, the items and the
// id to preselect (the first item when none has it). nullopt when cancelled; -1 when confirmed
// without a choice.
using ChooseFromList =
    std::function<std::optional<long long>(const QString& caption, const QString& listCaption, const ChoiceItems& items, long long preselect)>;
// The copy-target dialog of a recipe: a dish category and a dish of it (the excluded dish left out of
// the first filling). nullopt when cancelled; the chosen dish (-1 without one) and its category.
using ChooseCopyTarget = std::function<std::optional<long long>(long long category, long long excludedCard, long long& chosenCategory)>;

struct OwnerCopyHooks {
    ChooseFromList chooseFromList;
    ChooseCopyTarget chooseCopyTarget;
};
OwnerCopyHooks& ownerCopyHooks();

// The rows of a query as chooser items: the text of `textField` and the id of `idField`. The values of
// the query's `?` marks are `params`, in their order.
ChoiceItems ChoiceItemsOf(const QString& sql, const QString& textField, const QString& idField,
                          const std::vector<QVariant>& params = {});

void CopyReplacementsToProduct(ListWindow& window);
void CopyOutputsToEaterType(ListWindow& window);
void CopyNormsToEaterType(ListWindow& window, long long sourceTypeEatingId);
void CopySeasonalLossesToProduct(ListWindow& window);
void CopyRecipeOrPlanDay(ListWindow& window);

// Fills the copy slots of the list window while a chooser is there to ask with.
void InstallOwnerCopies();
