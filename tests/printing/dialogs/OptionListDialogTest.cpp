/*
 * Drives the option dialog in its two modes: choosing a recipe collection for each of two groups,
 * and choosing the columns of a list. A test puts the mode into the shared state, constructs the
 * dialog, fills it with universDSSCH or univers, shows it and then clicks its buttons. Results are
 * read from outside the dialog: the result code in the shared state, the inf row of the database
 * for collections, and the user settings for columns.
 */
#include "data/common/AppState.h"
#include "platform/core/Settings.h"
#include "platform/db/Database.h"
#include "dialogs/OptionListDialog.h"
#include "support/TemplateDatabase.h"

#include <QCheckBox>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// The result is zeroed before each test, so a 0 afterwards means that nothing was confirmed. The
// mode is put back so that it does not leak into the next test.
class OptionDialogTest : public ::testing::Test {
protected:
    void SetUp() override { appState().dialogResult = 0; }
    void TearDown() override { appState().dialogMode = 0; }
    // Queries the table anew on each call and returns text, which is why stored numbers are
    // compared with strings such as "1".
    QString inf(const char* field) { return m_db.value(QStringLiteral("select * from inf"), QString::fromLatin1(field)).toString(); }

    TemplateDatabase m_db;
};

// Numbering starts at 1 while the button lists start at 0, so the button at index 1 carries "ДС
// 2".
QStringList names(const char* prefix, int count)
{
    QStringList list;
    for (int i = 1; i <= count; ++i)
        list << QStringLiteral("%1 %2").arg(QString::fromUtf8(prefix)).arg(i);
    return list;
}

// Qt reports a widget as visible only when its parents are shown too, so this is meaningful only
// after the dialog's show().
int visibleCount(const QList<QRadioButton*>& buttons)
{
    int n = 0;
    for (const QRadioButton* b : buttons)
        n += b->isVisible() ? 1 : 0;
    return n;
}

TEST_F(OptionDialogTest, RecipeCollectionsPreselectPageAndWriteTheChoice)
{
    // Index 3 fits the ten names of the first group; 7 lies beyond the two names of the second and
    // tests the fallback.
    m_db.exec(QStringLiteral("UPDATE inf SET vidsbornik = 3, vidsbornikSCH = 7"));
    appState().dialogMode = OptionListDialog::DialogModeRecipeCollection;
    OptionListDialog dialog;
    dialog.universDSSCH(names("ДС", 10), names("ШК", 2), QStringLiteral("0,1"));
    dialog.show();

    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Создание файла"));
    EXPECT_FALSE(dialog.columnChecks[0]->isVisible()) << "the column chooser's box is hidden";
    ASSERT_EQ(dialog.firstOptions.size(), 10);
    EXPECT_TRUE(dialog.firstOptions[3]->isChecked()) << "the stored kindergarten choice";
    EXPECT_TRUE(dialog.secondOptions[0]->isChecked()) << "a stored school index out of range gives the first";
    // A page holds nine options, so ten names give pages of 9 and 1.
    EXPECT_EQ(visibleCount(dialog.firstOptions), 9);
    EXPECT_TRUE(dialog.firstPageButtons[1]->isVisible());
    EXPECT_FALSE(dialog.secondPageButtons[1]->isVisible()) << "two school names need no paging";

    QTest::mouseClick(dialog.firstPageButtons[1], Qt::LeftButton);
    EXPECT_EQ(visibleCount(dialog.firstOptions), 1);
    EXPECT_TRUE(dialog.firstOptions[9]->isVisible());
    // A second step forward from page 1, the last one, must neither wrap round nor show an empty
    // page.
    QTest::mouseClick(dialog.firstPageButtons[1], Qt::LeftButton);
    EXPECT_EQ(dialog.pageIndex(), 1) << "the last page stays";
    QTest::mouseClick(dialog.firstPageButtons[0], Qt::LeftButton);
    EXPECT_EQ(visibleCount(dialog.firstOptions), 9);

    dialog.firstOptions[1]->setChecked(true);
    dialog.secondOptions[1]->setChecked(true);
    QTest::mouseClick(dialog.OKButton, Qt::LeftButton);
    EXPECT_EQ(appState().dialogResult, 1);
    // Both the zero-based index and the name are stored, so index 1 goes with "ДС 2" and "ШК 2".
    EXPECT_EQ(inf("vidsbornik"), QStringLiteral("1"));
    EXPECT_EQ(inf("nazvSbornik"), QStringLiteral("ДС 2"));
    EXPECT_EQ(inf("vidsbornikSCH"), QStringLiteral("1"));
    EXPECT_EQ(inf("nazvSbornikSCH"), QStringLiteral("ШК 2"));
}

TEST_F(OptionDialogTest, RecipeCollectionsCancelWritesNothing)
{
    appState().dialogMode = OptionListDialog::DialogModeRecipeCollection;
    // The name comes from the template database, so the test compares with what was there instead
    // of a fixed text.
    const QString before = inf("nazvSbornik");
    OptionListDialog dialog;
    dialog.universDSSCH(names("ДС", 2), names("ШК", 1), QString());
    dialog.show();
    dialog.firstOptions[1]->setChecked(true);
    QTest::mouseClick(dialog.CancelButton, Qt::LeftButton);
    EXPECT_EQ(appState().dialogResult, 0);
    EXPECT_EQ(inf("nazvSbornik"), before);
}

TEST_F(OptionDialogTest, ColumnChooserKeepsTheTickedColumnsPerWindow)
{
    SaveSetting(QStringLiteral("User"), QStringLiteral("Spr7"), QStringLiteral("0"));   // too short: every box ticked
    // The list gets 22 captions: a leading placeholder, 20 real columns and a closing key column.
    QVariantList captions{QStringLiteral("-")};
    for (int i = 1; i <= 20; ++i)
        captions << QStringLiteral("Графа %1").arg(i);
    captions << QStringLiteral("ключ");
    appState().dialogMode = OptionListDialog::DialogModeColumnChooser;
    {
        OptionListDialog dialog;
        dialog.univers(captions, {}, QStringLiteral("Spr7"), 0, QString(), 0, false);
        dialog.show();
        ASSERT_EQ(dialog.columnChecks.size(), 20) << "the first and the last caption are never offered";
        EXPECT_EQ(dialog.columnChecks[0]->text(), QStringLiteral("Графа 1"));
        EXPECT_EQ(dialog.choiceString(), QString(20, QLatin1Char('1')));
        // A column of boxes holds 15, so index 15 starts the next one at the height of index 0,
        // and 20 boxes split into 15 and 5.
        EXPECT_GT(dialog.columnChecks[15]->x(), dialog.columnChecks[0]->x()) << "the 16th column heads the second column of boxes";
        EXPECT_EQ(dialog.columnChecks[15]->y(), dialog.columnChecks[0]->y());

        QTest::mouseClick(dialog.firstPageButtons[1], Qt::LeftButton);
        EXPECT_EQ(dialog.pageIndex(), 0) << "20 entries make one page of two columns";
        dialog.columnChecks[2]->setChecked(false);
        dialog.columnChecks[19]->setChecked(false);
        QTest::mouseClick(dialog.CancelButton, Qt::LeftButton);
    }
    EXPECT_EQ(GetSetting(QStringLiteral("User"), QStringLiteral("Spr7")), QStringLiteral("0")) << "Отмена keeps the stored choice";
    {
        // A new dialog reads the setting again, so it starts with all boxes ticked and not with
        // the cancelled changes.
        OptionListDialog dialog;
        dialog.univers(captions, {}, QStringLiteral("Spr7"), 0, QString(), 0, false);
        dialog.show();
        dialog.columnChecks[2]->setChecked(false);
        dialog.columnChecks[19]->setChecked(false);
        QTest::mouseClick(dialog.OKButton, Qt::LeftButton);
        EXPECT_EQ(appState().dialogResult, 1);
    }
    // One character per offered column: the zeros at positions 3 and 20 are the boxes with indexes
    // 2 and 19.
    EXPECT_EQ(GetSetting(QStringLiteral("User"), QStringLiteral("Spr7")), QStringLiteral("11011111111111111110"));
    OptionListDialog again;
    again.univers(captions, {}, QStringLiteral("Spr7"), 0, QString(), 0, false);
    again.show();
    EXPECT_FALSE(again.columnChecks[2]->isChecked());
    // The neighbour is still ticked, so the saved positions are not shifted by one when they are
    // read back.
    EXPECT_TRUE(again.columnChecks[3]->isChecked());
}

// A nested list among the captions is a group of columns. Offered whole it takes one box with the
// caption passed to univers, giving three boxes; offered by member it takes one box for each inner
// caption, giving four.
TEST(OptionDialogColumns, GroupedColumnOfferedWholeOrMemberByMember)
{
    const QVariantList captions{QStringLiteral("-"), QStringLiteral("Дата"),
                                QVariantList{QStringLiteral("Белки"), QStringLiteral("Жиры")}, QStringLiteral("Сумма"),
                                QStringLiteral("ключ")};
    appState().dialogMode = OptionListDialog::DialogModeColumnChooser;
    struct Case {
        bool members;
        QStringList offered;
    } const cases[] = {
        {false, {QStringLiteral("Дата"), QStringLiteral("Состав"), QStringLiteral("Сумма")}},
        {true, {QStringLiteral("Дата"), QStringLiteral("Белки"), QStringLiteral("Жиры"), QStringLiteral("Сумма")}},
    };
    for (const Case& c : cases) {
        OptionListDialog dialog;
        // The 2 matches the index of the nested list in captions, counted with the leading
        // placeholder.
        dialog.univers(captions, {}, QStringLiteral("SprTest"), 2, QStringLiteral("Состав"), 0, c.members);
        dialog.show();
        QStringList shown;
        for (const QCheckBox* box : dialog.columnChecks)
            shown << box->text();
        EXPECT_EQ(shown, c.offered) << (c.members ? "members" : "whole");
    }
}

}  // namespace
