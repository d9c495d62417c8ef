#include "FlowTest.h"

#include "platform/controls/ComboBoxControl.h"
#include "store/flows/DayMenuCreationDialog.h"

#include <QCheckBox>
#include <QPushButton>
#include <QTest>

namespace {

class DayMenuDialog : public FlowTest {};

TEST_F(DayMenuDialog, TickingPagingAndOkReturnTheChoiceInRowOrder)
{
    // Ten menu types with days, alternating the formation; one without days is not listed.
    QList<long long> types;
    QList<long long> secondDays;
    for (int i = 0; i < 10; ++i) {
        const long long type = db.menuType(QStringLiteral("Меню %1").arg(QChar(u'Я' - i)), i % 2 ? 1 : 2);
        db.planDay(type, QStringLiteral("День 1"));
        secondDays << db.planDay(type, QStringLiteral("День 2"));
        types << type;
    }
    db.menuType(QStringLiteral("Без дней"), 2);
    db.exec(QStringLiteral("update type_menu set tname=\"%1\" where id=%2").arg(QString(70, u'Ж')).arg(types[5]));

    DayMenuCreationDialog dialog;
    dialog.show();
    ASSERT_EQ(dialog.rowCount(), 10);
    // Ordered by display name: the long name sorts among the "Ж"s first, then "Меню А", "Меню Б", ...
    EXPECT_EQ(dialog.menuCheck(0)->text(), QString(57, u'Ж') + QStringLiteral("..."));
    EXPECT_EQ(dialog.menuCheck(0)->toolTip(), QString(70, u'Ж') + QStringLiteral(" по категориям блюд"));
    // Then Ц, Ч, Ш, Щ, Ы, Ь, Э, Ю, Я: by categories and by meals in turn.
    EXPECT_EQ(dialog.menuCheck(1)->text(), QStringLiteral("Меню Ц по категориям блюд"));
    EXPECT_EQ(dialog.menuCheck(2)->text(), QStringLiteral("Меню Ч по приемам пищи"));
    EXPECT_FALSE(dialog.dayCombo(2)->isEnabled());
    EXPECT_TRUE(dialog.menuCheck(8)->isVisible());
    EXPECT_FALSE(dialog.menuCheck(9)->isVisible());

    // Ticking a row by meals disables every row by dish categories.
    QTest::mouseClick(dialog.menuCheck(2), Qt::LeftButton);
    EXPECT_TRUE(dialog.dayCombo(2)->isEnabled());
    EXPECT_FALSE(dialog.menuCheck(1)->isEnabled());
    EXPECT_FALSE(dialog.menuCheck(3)->isEnabled());
    EXPECT_TRUE(dialog.menuCheck(4)->isEnabled());
    dialog.dayCombo(2)->setCurrentIndex(1);

    // ">" shows row 9 in the first slot; a second ">" stays; "<" comes back.
    QTest::mouseClick(dialog.pageButtons[1], Qt::LeftButton);
    EXPECT_FALSE(dialog.menuCheck(1)->isVisible());
    EXPECT_TRUE(dialog.menuCheck(9)->isVisible());
    EXPECT_EQ(dialog.menuCheck(9)->y(), dialog.menuCheck(0)->y());
    QTest::mouseClick(dialog.pageButtons[1], Qt::LeftButton);
    EXPECT_EQ(dialog.page(), 1);
    QTest::mouseClick(dialog.menuCheck(9), Qt::LeftButton);
    QTest::mouseClick(dialog.pageButtons[0], Qt::LeftButton);
    EXPECT_TRUE(dialog.menuCheck(1)->isVisible());

    QTest::mouseClick(dialog.okButton, Qt::LeftButton);
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    // Row 2 is "Меню Ч" with its second day, row 9 "Меню Я" with its first.
    EXPECT_EQ(dialog.choices(), (QList<PlanDayChoice>{{types[8], secondDays[8]}, {types[0], secondDays[0] - 1}}));
}

TEST_F(DayMenuDialog, CancelAndNoRows)
{
    DayMenuCreationDialog dialog;
    dialog.show();
    EXPECT_EQ(dialog.rowCount(), 0);
    QTest::mouseClick(dialog.okButton, Qt::LeftButton);
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_TRUE(dialog.choices().isEmpty());
    DayMenuCreationDialog other;
    other.show();
    QTest::mouseClick(other.cancelButton, Qt::LeftButton);
    EXPECT_EQ(other.result(), QDialog::Rejected);
}

}  // namespace
