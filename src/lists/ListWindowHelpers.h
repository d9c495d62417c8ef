#pragma once
// The small rules the list window's files share: which codes have a detail list, which act on it, the
// leading number of a cell's text, and the main window's menu items the window shows or enables.
#include "data/common/MainWindowHost.h"
#include "data/common/WindowCodes.h"
#include "platform/db/JetFunctions.h"

#include <QAction>
#include <QString>
#include <optional>

namespace list_window {

inline void setMenuItem(const QString& name, std::optional<bool> visible, std::optional<bool> enabled)
{
    MainWindowHost* host = MainWindowHost::instance();
    if (!host)
        return;
    if (QAction* item = host->menuItem(name)) {
        if (visible)
            item->setVisible(*visible);
        if (enabled)
            item->setEnabled(*enabled);
    }
}

inline long long numberIn(const QString& text)
{
    return static_cast<long long>(db::JetFunctions::val(QStringLiteral("0") + text));
}

inline bool isDetailCode(int code)
{
    return code == KindDishes || code == KindRecipes || code == KindOutputs || code == KindFoodNorms
        || code == KindVitaminContents || code == KindReplacements || code == KindStoreBalances;
}

// Codes whose toolbar commands act on the detail list, with the selected master row as the owner.
inline bool commandsOnDetail(int code)
{
    return code == KindStoreBalances || code == KindReplacements || code == KindVitaminContents
        || code == KindRecipes || code == KindOutputs;
}

}  // namespace list_window
