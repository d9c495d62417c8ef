#pragma once
// What the tech card editor's files share: the caption of the composition for a base weight, the
// window's title, the id in a row of its lists, and the selection of one row.
#include "data/common/WindowCodes.h"
#include "platform/controls/ListViewControl.h"
#include "platform/db/JetFunctions.h"

#include <QString>

namespace tech_card_editor {

inline const QString BaseWeightCaption = QStringLiteral("Химический состав на %1 г:");

inline constexpr int IngredientIdColumn = 7;
inline constexpr int OutputIdColumn = 4;

inline QString title() { return kindWindowTitle(KindTechCard); }

inline long long rowId(const ListViewControl* list, int row, int column)
{
    return static_cast<long long>(db::JetFunctions::leadingNumber(QLatin1Char('0') + list->text(row, column), false));
}

// The row becomes the only selected one and is brought into view.
inline void selectOnly(ListViewControl* list, int row)
{
    list->clearSelection();
    list->setCurrentRow(row);
    list->setRowSelected(row, true);
    list->ensureRowVisible(row);
}

}  // namespace tech_card_editor
