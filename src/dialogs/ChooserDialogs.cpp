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
        dialog.Cm1->addListItem(items[i].first);
        dialog.Cm1->setListItemData(i, static_cast<int>(items[i].second));
    }
    if (!items.isEmpty()) {
        const int found = dialog.Cm1->findKey(static_cast<int>(preselect));
        dialog.Cm1->setCurrentIndex(found >= 0 ? found : 0);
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
    FillList(*dialog.Combo1, 0);
    if (dialog.Combo1->count() > 0) {
        const int found = dialog.Combo1->findKey(static_cast<int>(category));
        dialog.Combo1->setCurrentIndex(found >= 0 ? found : 0);
        s.inputCategoryId = dialog.Combo1->selectedKey(0);
    }
    s.fillingInputCombos = false;
    s.inputExcludedCardId = excludedCard;
    FillList(*dialog.Combo2, 45);
    if (dialog.Combo2->count() > 0)
        dialog.Combo2->setCurrentIndex(0);
    dialog.setWindowTitle(QStringLiteral("Копирование рецептуры"));
    dialog.Frame2->hide();
    dialog.Frame5->show();
    s.dialogResult = 0;
    dialog.exec();
    if (!s.dialogResult)
        return std::nullopt;
    chosenCategory = s.inputCategoryId;
    return s.inputCardId;
}
