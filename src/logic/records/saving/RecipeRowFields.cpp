/*
 * Keeps the check boxes of a record dialog consistent and reshapes the recipe row to match them. A
 * click enters through CheckBoxClicked, which updates the changed mark and then branches on the
 * dialog kind. For recipes, recipeBoxes first settles which boxes stay ticked, then refreshes the
 * main-row field, and last stores the row's shape in the dialog state, from which
 * ShowRecipeRowField rebuilds field 3. That order is needed because the later steps read the ticks
 * and flags the earlier ones left.
 */
#include "logic/records/saving/RecipeRowFields.h"

#include "data/common/AppState.h"
#include "data/common/ListCatalogue.h"
#include "data/common/WindowCodes.h"
#include "data/views/SearchState.h"
#include "logic/records/RecordDialog.h"
#include "logic/records/RecordDialogRules.h"

namespace {

constexpr int NestedBox = 2;
constexpr int VariantBox = 6;
constexpr int CommentBox = 7;
constexpr int ItemField = 3;
constexpr int MainRowField = 8;

bool ticked(const RecordDialog& d, int i)
{
    return d.checkValue(i) == 1;
}

// Clears box i on behalf of the clicked one; a change counts like a click for the changed mark.
bool clear(RecordDialog& d, int i)
{
    // False for a box that was already empty lets recipeBoxes tell whether the row really left the
    // comment shape.
    if (!ticked(d, i))
        return false;
    d.setCheckValue(i, 0);
    if (QString::number(d.checkValue(i)) != d.tag(i))
        d.MarkRecordModified();
    return true;
}

// A comment excludes both other boxes, while nested dish and variant may stand together. With 2
// and 6 ticked, a click on 7 clears both, and the main-row field stays enabled because 7 now holds
// it open.
void recipeBoxes(RecordDialog& d, int index)
{
    bool shapeChanged = index == NestedBox || index == CommentBox;
    // Ticking the variant box alone leaves field 3 as it is; only when it displaces a comment must
    // that field be rebuilt. The call to clear stands first in the || so that it runs whatever
    // shapeChanged holds.
    if (index == VariantBox && ticked(d, VariantBox))
        shapeChanged = clear(d, CommentBox) || shapeChanged;
    if (index == CommentBox && ticked(d, CommentBox)) {
        clear(d, VariantBox);
        clear(d, NestedBox);
    }
    if (index == NestedBox && ticked(d, NestedBox))
        clear(d, CommentBox);
    ShowMainRowField(d);
    // Both flags must be set before ShowRecipeRowField, which reads them and not the boxes.
    d.state().recipeLineIsCard = ticked(d, NestedBox);
    d.state().recipeLineIsComment = ticked(d, CommentBox);
    if (shapeChanged)
        ShowRecipeRowField(d);
}

void printBoxes(RecordDialog& d, int index)
{
    // Unticking a box clears nothing, so a whole group may be empty. With box 2 just ticked, 1 and
    // 3 are cleared.
    auto exclusive = [&d, index](std::initializer_list<int> boxes) {
        bool member = false;
        for (int b : boxes)
            member = member || b == index;
        if (!member || !ticked(d, index))
            return;
        for (int b : boxes)
            if (b != index)
                clear(d, b);
    };
    exclusive({1, 2, 3});
    if (d.dialogKind() == KindPrintOptions)
        exclusive({5, 6});
}

}  // namespace

void CheckBoxClicked(RecordDialog& dialog, int index)
{
    // Values set while the dialog loads are no clicks: they neither mark the record nor clear
    // other boxes.
    if (dialog.isLoading())
        return;
    if (QString::number(dialog.checkValue(index)) != dialog.tag(index))
        dialog.MarkRecordModified();
    switch (dialog.dialogKind()) {
    case KindRecipes:
        recipeBoxes(dialog, index);
        break;
    case KindPrintOptions:
    case KindCardPrintOptions:
        printBoxes(dialog, index);
        break;
    case KindSearch:
        searchState().resetForParameterChange();
        break;
    default:
        break;
    }
}

void ShowMainRowField(RecordDialog& dialog)
{
    const bool enabled = ticked(dialog, VariantBox) || ticked(dialog, CommentBox);
    dialog.setFieldEnabled(MainRowField, enabled);
    // Selection, text and the required mark go together, so a disabled field keeps no leftover
    // value and is not demanded.
    if (!enabled) {
        dialog.setComboIndex(MainRowField, -1);
        dialog.setFieldText(MainRowField, QString());
        dialog.descriptor(MainRowField).check = 0;
        return;
    }
    appState().presetId3 = dialog.comboKey(1, 0);
    // The list is filled only while nothing is selected, so a main row already chosen survives
    // further clicks.
    if (dialog.comboIndex(MainRowField) < 0) {
        dialog.refillCombo(MainRowField, ListRecipeComponents);
        QStringList names;
        for (int i = 0; i < dialog.comboCount(MainRowField); ++i)
            names << dialog.comboItemText(MainRowField, i);
        const QStringList numbered = NumberDuplicateTexts(names);
        for (int i = 0; i < numbered.size(); ++i)
            if (numbered[i] != names[i])
                dialog.renameComboItem(MainRowField, i, numbered[i]);
    }
    dialog.descriptor(MainRowField).check = 1;
}

void ShowRecipeRowField(RecordDialog& dialog)
{
    // Text and key are read before the refill or clearing below, which would lose them. Key 0
    // stands for no selection.
    const int chosen = dialog.comboIndex(ItemField);
    const QString previousText = chosen >= 0 ? dialog.comboItemText(ItemField, chosen) : dialog.fieldText(ItemField);
    const long long previousKey = chosen >= 0 ? dialog.comboKey(ItemField, 0) : 0;
    FieldDescriptor& item = dialog.descriptor(ItemField);
    // The earlier value is put back at the end, not plain false, so a call made during loading
    // does not end the loading state.
    const bool loading = dialog.isLoading();
    dialog.setLoading(true);   // the refill is no change of the user's
    if (dialog.state().recipeLineIsComment) {
        dialog.setLabelText(ItemField, QStringLiteral("Комментарий"));
        dialog.setLabelText(MainRowField, QStringLiteral("Комментарий к"));
        dialog.clearCombo(ItemField);
        // The name of the product or dish shown before becomes the starting text of the comment.
        dialog.setFieldText(ItemField, previousText);
        item.name = QStringLiteral("comment");
        item.caption = QStringLiteral("Комментарий");
        dialog.descriptor(4).check = 0;
        dialog.descriptor(5).check = 0;
        dialog.descriptor(4).numberFormat = 0;
    } else if (dialog.state().recipeLineIsCard) {
        dialog.setLabelText(ItemField, QStringLiteral("Вложенное блюдо"));
        dialog.refillCombo(ItemField, ListDishNames);
        dialog.setComboIndex(ItemField, -1);
        dialog.setFieldText(ItemField, QString());
        // A nested dish is stored in the same column as a product; the row's iscard mark tells
        // them apart.
        item.name = QStringLiteral("id_product");
        item.caption = QStringLiteral("Вложенное блюдо");
        dialog.descriptor(4).check = 0;
        dialog.descriptor(5).check = 1;
        dialog.descriptor(4).numberFormat = 0;
    } else {
        dialog.setLabelText(ItemField, QStringLiteral("Продукт"));
        dialog.refillCombo(ItemField, ListProducts);
        // The entry is found again by key because its position may differ after the refill. The
        // tag takes the new position, so the refill alone does not look like a change. Without an
        // earlier selection the text is emptied, so a comment does not remain as a product name.
        if (previousKey != 0 && dialog.selectComboKey(ItemField, previousKey))
            dialog.setTag(ItemField, QString::number(dialog.comboIndex(ItemField)));
        else if (chosen < 0)
            dialog.setFieldText(ItemField, QString());
        item.name = QStringLiteral("id_product");
        item.caption = QStringLiteral("Продукт");
        dialog.descriptor(4).check = 1;
        dialog.descriptor(5).check = 1;
        dialog.descriptor(4).numberFormat = 2;
    }
    dialog.setLoading(loading);
}
