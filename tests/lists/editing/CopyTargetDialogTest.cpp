#include "EditingDatabase.h"
#include "support/WhenModal.h"

#include "data/common/AppState.h"
#include "logic/lists/editing/InputChoosers.h"
#include "logic/lists/editing/OwnerCopies.h"
#include "platform/controls/ComboBoxControl.h"
#include "dialogs/ReportParameterDialog.h"

#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// The recipe-copy dialog opens on the category of the list with that category's dishes, the copied
// dish left out, whether the category is the first of the list or another one.
TEST(CopyTargetDialog, OpensWithTheDishesOfTheGivenCategory)
{
    EditingDatabase db;
    db.run({"DELETE FROM card_recipes", "DELETE FROM type_meal",
            "INSERT INTO type_meal (id, tname) VALUES (1, 'Напитки')", "INSERT INTO type_meal (id, tname) VALUES (2, 'Супы')",
            "INSERT INTO card_recipes (id, cname, id_type_meal, number) VALUES (10, 'Чай', 1, '1')",
            "INSERT INTO card_recipes (id, cname, id_type_meal, number) VALUES (11, 'Компот', 1, '2')",
            "INSERT INTO card_recipes (id, cname, id_type_meal, number) VALUES (12, 'Щи', 2, '3')",
            "INSERT INTO card_recipes (id, cname, id_type_meal, number) VALUES (13, 'Борщ', 2, '4')"});
    ownerCopyHooks() = OwnerCopyHooks();
    InstallInputChoosers();
    struct Case {
        long long category;
        long long excluded;
        QString category_text;
        QString dish;
        long long dishId;
    };
    const Case cases[] = {{1, 10, QStringLiteral("Напитки"), QStringLiteral("Компот"), 11},
                          {2, 13, QStringLiteral("Супы"), QStringLiteral("Щи"), 12}};
    for (const Case& c : cases) {
        QString shownCategory, shownDish;
        int dishCount = -1;
        whenModal<ReportParameterDialog>([&](ReportParameterDialog* dialog) {
            shownCategory = dialog->categoryCombo->currentText();
            shownDish = dialog->dishCombo->currentText();
            dishCount = dialog->dishCombo->count();
            QTest::mouseClick(dialog->printButton, Qt::LeftButton);
        });
        long long chosenCategory = 0;
        const std::optional<long long> dish = ownerCopyHooks().chooseCopyTarget(c.category, c.excluded, chosenCategory);
        EXPECT_EQ(shownCategory, c.category_text);
        EXPECT_TRUE(shownDish.startsWith(c.dish)) << shownDish.toStdString();
        EXPECT_EQ(dishCount, 1);
        ASSERT_TRUE(dish.has_value()) << c.category_text.toStdString();
        EXPECT_EQ(*dish, c.dishId);
        EXPECT_EQ(chosenCategory, c.category);
    }
    ownerCopyHooks() = OwnerCopyHooks();
}

}  // namespace
