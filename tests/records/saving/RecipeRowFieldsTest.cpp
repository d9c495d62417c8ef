/*
 * Tests how the recipe row form reacts to its check boxes and what saving an edited row does to
 * the rows linked to it. Both tests build a fake dialog from the recipe field descriptors and set
 * the shared appState() first. One drives CheckBoxClicked and reads the changed descriptors back;
 * the other runs the whole save sequence on a scratch database with scripted answers.
 */
#include "FakeRecordDialog.h"
#include "SavingDatabase.h"
#include "support/ScriptedMessages.h"

#include "data/common/AppState.h"
#include "data/common/WindowCodes.h"
#include "platform/db/Database.h"
#include "logic/records/FormRegistry.h"
#include "logic/records/saving/RecipeRowFields.h"
#include "records/saving/SaveSequence.h"

#include <gtest/gtest.h>

namespace {

// Descriptors must be registered before they are built. The "0" tags give boxes 2, 6 and 7 a known
// unticked starting tag; an id of 0 opens a new row.
FakeRecordDialog recipeDialog(long long recordId)
{
    RegisterBuiltInFieldDescriptors();
    AppState& s = appState();
    s.currentRecordId = recordId;
    s.copyRecord = false;
    s.windowCode = KindRecipes;
    FakeRecordDialog dialog(KindRecipes, BuildFieldDescriptors(KindRecipes).fields);
    for (int box : {2, 6, 7})
        dialog.setTag(box, QStringLiteral("0"));
    return dialog;
}

}  // namespace

TEST(RecipeRowFields, CommentExcludesVariantAndNestedDish)
{
    SavingDatabase file;
    FakeRecordDialog dialog = recipeDialog(0);
    dialog.check(6, 1);
    // check() sets only the box value, so the click handler is called separately to apply its
    // effects.
    CheckBoxClicked(dialog, 6);
    EXPECT_TRUE(dialog.fieldEnabled(8));
    EXPECT_EQ(dialog.descriptor(8).check, 1);
    EXPECT_TRUE(dialog.recordModified());

    dialog.check(2, 1);
    CheckBoxClicked(dialog, 2);
    dialog.check(7, 1);
    CheckBoxClicked(dialog, 7);
    EXPECT_EQ(dialog.checkValue(6), 0);
    EXPECT_EQ(dialog.checkValue(2), 0);
    EXPECT_TRUE(dialog.state().recipeLineIsComment);
    // Field 3 is redirected to another column: a comment row stores text there, an ordinary row a
    // product id.
    EXPECT_EQ(dialog.descriptor(3).name, QStringLiteral("comment"));
    EXPECT_EQ(dialog.labelText(8), QStringLiteral("Комментарий к"));
    EXPECT_EQ(dialog.descriptor(4).check, 0);

    // Unticking brings back the product column and the check on field 4, but not the variant
    // choice, so field 8 ends up disabled.
    dialog.check(7, 0);
    CheckBoxClicked(dialog, 7);
    EXPECT_EQ(dialog.descriptor(3).name, QStringLiteral("id_product"));
    EXPECT_EQ(dialog.descriptor(4).check, 1);
    EXPECT_FALSE(dialog.fieldEnabled(8));
}

TEST(RecipeRowFields, VariantTakesThePlaceOfItsMainRow)
{
    SavingDatabase file;
    // Card 1: main row 1 (product 5) with variants 2 and 3 and comment 4.
    file.execAll({QStringLiteral("INSERT INTO recipes (id, id_card_recipes, id_product, brutto, netto, isVariant, isComment, isCard, id_MainCard) VALUES (1, 1, 5, 10, 8, 0, 0, 0, 0)"),
                  QStringLiteral("INSERT INTO recipes (id, id_card_recipes, id_product, brutto, netto, isVariant, isComment, isCard, id_MainCard) VALUES (2, 1, 6, 10, 8, -1, 0, 0, 1)"),
                  QStringLiteral("INSERT INTO recipes (id, id_card_recipes, id_product, brutto, netto, isVariant, isComment, isCard, id_MainCard) VALUES (3, 1, 7, 10, 8, -1, 0, 0, 1)"),
                  QStringLiteral("INSERT INTO recipes (id, id_card_recipes, id_product, isVariant, isComment, isCard, id_MainCard, comment) VALUES (4, 1, 0, 0, -1, 0, 1, 'мыть')")});
    FakeRecordDialog dialog = recipeDialog(2);
    dialog.edited = file.database().openRecordset(QStringLiteral("select * from recipes where id=2"));
    // The loaded state says row 2 was a variant of row 1, while box 6 is left unticked; that
    // difference raises the question answered Yes below.
    dialog.state().loadedIsVariant = true;
    dialog.state().loadedMainRecipeId = 1;
    dialog.text(0, QStringLiteral("100")).list(1, {{QStringLiteral("Суп"), 1}}, 1)
        .list(3, {{QStringLiteral("Свекла"), 6}}, 6).text(4, QStringLiteral("10")).text(5, QStringLiteral("8")).modified(true);
    ScriptedMessages messages;
    messages.expect(QStringLiteral("Сделать продукт основным для вариантов или отдельным?"), MsgAnswer::Yes)
        .expect(QStringLiteral("Вы изменили рецептуру. Пересчитать пищевую ценность технологической карты \"Суп\""), MsgAnswer::No);
    EXPECT_EQ(RunSaveSequence(dialog), OkOutcome::Saved);
    // Row 2 becomes main (0|0), the old main row 1 becomes its variant (-1|2), and variant 3 moves
    // from 1 to 2. Comment 4 still points to row 1.
    EXPECT_EQ(file.rows(QStringLiteral("select id, isVariant, id_MainCard from recipes order by id")),
              (QStringList{QStringLiteral("1|-1|2"), QStringLiteral("2|0|0"), QStringLiteral("3|-1|2"), QStringLiteral("4|0|1")}));
}
