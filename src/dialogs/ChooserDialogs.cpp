#include "dialogs/ChooserDialogs.h"

#include "data/common/AppState.h"
#include "data/common/ListCatalogue.h"
#include "platform/controls/ComboBoxControl.h"
#include "dialogs/InputCodes.h"
#include "dialogs/ReportParameterDialog.h"

#include <QGroupBox>
#include <QPushButton>

std::optional<long long> ChooseFromListDialog(const QString& caption, const QString& listCaption,
                                              const QList<std::pair<QString, long long>>& items, long long preselect,
                                              const QString& detail)
{
    AppState& s = appState();
    s.selectedId = -1;
    s.dialogResult = 0;
    s.windowCode = InputChoosePlanMenu;
    ReportParameterDialog dialog;
    for (int i = 0; i < items.size(); ++i) {
        dialog.listCombo->addListItem(items[i].first);
        dialog.listCombo->setListItemData(i, static_cast<int>(items[i].second));
    }
    if (!items.isEmpty()) {
        const int found = dialog.listCombo->findKey(static_cast<int>(preselect));
        dialog.listCombo->setCurrentIndex(found >= 0 ? found : 0);
    }
    dialog.prepareChooser(caption, listCaption);
    if (!detail.isEmpty())
        dialog.setChooserDetail(detail);
    dialog.exec();
    if (!s.dialogResult)
        return std::nullopt;
    return s.selectedId;
}

std::optional<long long> ChooseCopyTargetDialog(long long category, long long excludedCard, long long& chosenCategory)
{
    AppState& s = appState();
    s.inputCategoryId = category;
    s.inputCardId = -1;
    s.windowCode = InputCopyOptions;
    ReportParameterDialog dialog;
    // The categories are filled and the given one chosen without the change handler; the dishes are then
    // filled once for the category that is shown, whichever place it has in the list.
    s.fillingInputCombos = true;
    FillList(*dialog.categoryCombo, 0);
    if (dialog.categoryCombo->count() > 0) {
        const int found = dialog.categoryCombo->findKey(static_cast<int>(category));
        dialog.categoryCombo->setCurrentIndex(found >= 0 ? found : 0);
        s.inputCategoryId = dialog.categoryCombo->selectedKey(0);
    }
    s.fillingInputCombos = false;
    s.inputExcludedCardId = excludedCard;
    FillList(*dialog.dishCombo, 45);
    if (dialog.dishCombo->count() > 0)
        dialog.dishCombo->setCurrentIndex(0);
    dialog.setWindowTitle(QStringLiteral("Копирование рецептуры"));
    dialog.listFrame->hide();
    dialog.recipeCopyFrame->show();
    s.dialogResult = 0;
    dialog.exec();
    if (!s.dialogResult)
        return std::nullopt;
    chosenCategory = s.inputCategoryId;
    return s.inputCardId;
}
