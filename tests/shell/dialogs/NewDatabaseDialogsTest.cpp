#include "DialogsFixture.h"
#include "support/ScriptedMessages.h"

#include "data/maintenance/OrganisationParameters.h"
#include "platform/controls/ComboBoxControl.h"
#include "platform/core/Settings.h"
#include "dialogs/FillingProgressWindow.h"
#include "shell/dialogs/TransitionParametersDialog.h"
#include "shell/dialogs/NewDatabaseParametersDialog.h"

#include "data/common/AppState.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QRegularExpression>
#include <gtest/gtest.h>

namespace {

TEST(NewDatabaseParameters, RegimeCodesOfTheStayChoices)
{
    struct Case {
        int stay, pair;
        bool compact;
        int code;
    } const cases[] = {{0, 0, false, 6}, {0, 1, false, 7}, {0, 2, false, 8}, {0, 3, false, 9}, {0, 4, false, 8}, {0, 5, false, 10},
                       {1, 3, true, 1},  {2, 0, false, 4}, {2, 0, true, 5},  {3, 0, true, 3},  {4, 0, false, 4}};
    for (const Case& c : cases)
        EXPECT_EQ(RegimeCode(c.stay, c.pair, c.compact), c.code) << "stay " << c.stay << " pair " << c.pair << " compact " << c.compact;
}

// The stay-regime text of the organisation card, written and read back: a kindergarten alone, both
// parts, and a school alone, which names no kindergarten stay.
TEST(NewDatabaseParameters, StayRegimeTextOfEachKindOfOrganisation)
{
    struct Case {
        QString stay;
        bool school;
        QString shift, hours, text;
    } const cases[] = {
        {QStringLiteral("24 часа"), false, QStringLiteral("односменный"), QString(), QStringLiteral("24 часа")},
        {QStringLiteral("8-10 часов"), true, QStringLiteral("двухсменный"), QStringLiteral("до 14:00"),
         QStringLiteral("ДС: 8-10 часов ШК: двухсменный/до 14:00")},
        {QString(), true, QStringLiteral("односменный"), QString(), QStringLiteral("ШК: односменный")},
        {QString(), true, QStringLiteral("двухсменный"), QStringLiteral("до 16:00"), QStringLiteral("ШК: двухсменный/до 16:00")},
    };
    for (const Case& c : cases) {
        const QString text = StayRegimeText(c.stay, c.school, c.shift, c.hours);
        EXPECT_EQ(text, c.text);
        if (c.stay.isEmpty())
            EXPECT_FALSE(text.contains(QStringLiteral("ДС"))) << text.toStdString();
        EXPECT_EQ(KindergartenStayOf(text), c.stay) << text.toStdString();
        EXPECT_EQ(SchoolRegimeOf(text), c.school ? c.shift : QString()) << text.toStdString();
        EXPECT_EQ(AfterSchoolHoursOf(text), c.hours) << text.toStdString();
    }
}

// A short stay is told apart by the pair of meals it serves: the summary and the organisation's stay name
// the pair chosen, and the stay read back from that text is the short stay still.
TEST(NewDatabaseParameters, AShortStayNamesItsPairOfMeals)
{
    EXPECT_EQ(KindergartenStayText(0, QStringLiteral("до 5 часов"), 1), QStringLiteral("до 5 часов (завтрак и обед)"));
    EXPECT_EQ(KindergartenStayText(2, QStringLiteral("11-12 часов"), 1), QStringLiteral("11-12 часов"));
    EXPECT_EQ(StayValueOf(QStringLiteral("до 5 часов (завтрак и обед)")), 0);
    EXPECT_EQ(StayValueOf(QStringLiteral("до 5 часов")), 0);
    EXPECT_EQ(KindergartenStayOf(QStringLiteral("ДС: до 5 часов (обед и полдник) ШК: односменный")), QStringLiteral("до 5 часов (обед и полдник)"));

    NewDatabaseParametersDialog dialog([](bool school) { return !school; });
    dialog.kindergartenActCombo->selectKey(3);
    dialog.stayCombo->selectKey(0);
    ASSERT_TRUE(dialog.mealPairCombo->isEnabled());
    dialog.mealPairCombo->setCurrentIndex(3);
    ScriptedMessages messages;
    messages.expect(QStringLiteral("Время пребывания: до 5 часов (обед и полдник)"));
    dialog.okButton->click();
    EXPECT_TRUE(messages.allUsed());
    EXPECT_EQ(dialog.answers().stayText, QStringLiteral("до 5 часов (обед и полдник)"));
}

TEST(NewDatabaseParameters, DialogDefaultsActSwitchesAndAnswers)
{
    NewDatabaseParametersDialog dialog([](bool school) { return !school; });
    EXPECT_TRUE(dialog.kindergartenPlanMenuCheck->isChecked());
    EXPECT_FALSE(dialog.schoolPlanMenuCheck->isEnabled()) << "the school package offers no plan-menu";
    // The stay the shipped kindergarten menus serve: the whole day's norms.
    EXPECT_EQ(dialog.stayCombo->currentText(), QStringLiteral("11-12 часов"));
    EXPECT_EQ(dialog.mealPairCombo->currentText(), QStringLiteral("ЗАВТРАК/ОБЕД"));
    EXPECT_FALSE(dialog.mealPairCombo->isEnabled());
    EXPECT_TRUE(dialog.compactSnackCheck->isEnabled());
    EXPECT_FALSE(dialog.compactSnackCheck->isChecked());
    EXPECT_FALSE(dialog.extendedDayCombo->isEnabled());

    ScriptedMessages defaults;
    defaults.expect(QStringLiteral("Время пребывания: 11-12 часов"));
    NewDatabaseParametersDialog asOpened([](bool school) { return !school; });
    asOpened.okButton->click();
    EXPECT_EQ(asOpened.answers().regimeVariant, 4) << "100 % of the day";
    EXPECT_EQ(asOpened.answers().stayText, QStringLiteral("11-12 часов"));
    EXPECT_EQ(asOpened.answers().regimeVariant, NewDatabaseAnswers().regimeVariant) << "the answers without the dialog are the same";
    EXPECT_EQ(asOpened.answers().stayText, NewDatabaseAnswers().stayText);

    dialog.kindergartenActCombo->selectKey(4);
    dialog.stayCombo->selectKey(3);
    dialog.kindergartenActCombo->selectKey(3);
    EXPECT_EQ(dialog.stayCombo->currentText(), QStringLiteral("до 5 часов")) << "act 3 has no 13-14 hours: the first stay";
    dialog.stayCombo->selectKey(2);
    dialog.kindergartenActCombo->selectKey(4);
    EXPECT_EQ(dialog.stayCombo->currentText(), QStringLiteral("10,5-12 часов")) << "the same value under the other act";

    dialog.extendedDayCheck->setChecked(true);
    dialog.schoolActCombo->selectKey(4);
    EXPECT_TRUE(dialog.extendedDayCheck->isHidden());
    EXPECT_EQ(dialog.schoolRegimeFrame->title(), QStringLiteral("Режим питания:"));
    EXPECT_EQ(dialog.shiftCombo->count(), 4);
    dialog.shiftCombo->selectKey(3);

    ScriptedMessages messages;
    messages.expect(QStringLiteral("Группа продленного дня: до 14:00"));
    dialog.okButton->click();
    const NewDatabaseAnswers& a = dialog.answers();
    EXPECT_EQ(a.newSanpin, 4);
    EXPECT_EQ(a.regimeVariant, 4);
    EXPECT_EQ(a.newSanpinSch, 4);
    EXPECT_EQ(a.schoolShiftMode, 3);
    EXPECT_EQ(a.afterSchoolGroup, 1) << "the hidden box still counts";
    EXPECT_TRUE(a.fillPlanMenuDs);
    EXPECT_FALSE(a.fillPlanMenuSch);
    EXPECT_EQ(GetSetting(QStringLiteral("Settings"), QStringLiteral("plDS")), QStringLiteral("True"));
}

// Every school regime comes with a ready menu of its own share of the day: the summary tells of no eater type
// left without one, filled or not, under either act.
TEST(NewDatabaseParameters, TheSummaryLeavesNoSchoolEaterTypeWithoutAMenu)
{
    struct Case {
        bool fill;
        int act;
    } const cases[] = {{true, 3}, {true, 4}, {false, 3}, {false, 4}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.act) + (c.fill ? " filled" : " empty"));
        NewDatabaseParametersDialog dialog([](bool) { return true; }, nullptr, [](bool school, const QString&) { return school ? 70 : 100; });
        dialog.schoolActCombo->selectKey(c.act);
        dialog.schoolPlanMenuCheck->setChecked(c.fill);
        const QString summary = dialog.summary();
        EXPECT_FALSE(summary.contains(QStringLiteral("не ставятся на довольствие"))) << summary.toStdString();
        EXPECT_FALSE(summary.contains(QStringLiteral("готовое план-меню детского сада"))) << "the stay offered is the kindergarten menu's";
    }
}

// The summary's lines read as the rest of the program's: no blank before a colon, the kindergarten's act
// as the school's.
TEST(NewDatabaseParameters, TheSummaryPutsNoBlankBeforeAColon)
{
    NewDatabaseParametersDialog dialog([](bool) { return true; }, nullptr, [](bool school, const QString&) { return school ? 70 : 100; });
    const QString summary = dialog.summary();
    ASSERT_TRUE(summary.contains(QStringLiteral("Детский сад:"))) << summary.toStdString();
    EXPECT_FALSE(summary.contains(QStringLiteral(" :"))) << summary.toStdString();
    EXPECT_TRUE(summary.contains(QStringLiteral("Правовой акт: "))) << summary.toStdString();
}

TEST(NewDatabaseParameters, CancelGivesNoAnswers)
{
    NewDatabaseParametersDialog dialog({});
    EXPECT_FALSE(dialog.kindergartenPlanMenuCheck->isEnabled()) << "no collection chosen: nothing to fill";
    dialog.show();
    dialog.cancelButton->click();
    EXPECT_EQ(dialog.result(), QDialog::Rejected);
}

// What of a text the user cannot read in `w`: empty when the whole text is shown inside the widget and
// the widget inside its parent.
QString cutText(const QWidget* w)
{
    const QFontMetrics fm = w->fontMetrics();
    const QRect room = w->parentWidget() ? w->parentWidget()->rect() : w->rect();
    if (!room.contains(w->geometry()))
        return QStringLiteral("reaches out of its parent");
    if (const auto* label = qobject_cast<const QLabel*>(w)) {
        if (!label->wordWrap()) {
            if (label->sizeHint().width() > label->width() || fm.height() > label->height())
                return QStringLiteral("needs %1×%2, has %3×%4")
                    .arg(label->sizeHint().width()).arg(fm.height()).arg(label->width()).arg(label->height());
            return {};
        }
        // Wrapped lines break between words only: a word wider than the label is cut all the same.
        for (const QString& word : label->text().split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts))
            if (fm.horizontalAdvance(word) > label->contentsRect().width())
                return QStringLiteral("the word «%1» is wider than the label").arg(word);
        if (label->heightForWidth(label->width()) > label->height())
            return QStringLiteral("wrapped needs %1 high, has %2").arg(label->heightForWidth(label->width())).arg(label->height());
        return {};
    }
    if (const auto* box = qobject_cast<const QGroupBox*>(w)) {
        const int needed = fm.horizontalAdvance(box->title()) + 8;
        return needed > box->width() ? QStringLiteral("needs %1, has %2").arg(needed).arg(box->width()) : QString();
    }
    if (const auto* check = qobject_cast<const QCheckBox*>(w))
        return check->sizeHint().width() > check->width() ? QStringLiteral("needs %1, has %2").arg(check->sizeHint().width()).arg(check->width())
                                                          : QString();
    return {};
}

// Every caption of the legal-act transition's dialog is read whole in both of its parts, with local eater
// types named as long as the organisation names them.
TEST(LegalActTransitionParameters, EveryCaptionIsShownWhole)
{
    DialogsDatabase database;
    AppState& state = appState();
    for (const int mode : {0, 1}) {
        SCOPED_TRACE(mode == 0 ? "kindergarten" : "school");
        state.dialogMode = mode;
        state.eaterTypeMapping = QStringLiteral("1||3-7/*/2||Дети от 1,5 до 3 лет (ясельные группы)/*/3||Сотрудники/*/");
        state.newEaterTypeList = QStringLiteral("Дети 1-3 лет/*/Дети 3-7 лет/*/");
        TransitionParametersDialog dialog;
        dialog.show();
        QStringList faults;
        for (QWidget* w : dialog.findChildren<QWidget*>()) {
            if (!w->isVisibleTo(&dialog))
                continue;
            QString caption;
            if (const auto* label = qobject_cast<QLabel*>(w))
                caption = label->text();
            else if (const auto* box = qobject_cast<QGroupBox*>(w))
                caption = box->title();
            else if (const auto* check = qobject_cast<QCheckBox*>(w))
                caption = check->text();
            else
                continue;
            if (const QString fault = cutText(w); !fault.isEmpty())
                faults << QStringLiteral("«%1»: %2").arg(caption, fault);
        }
        EXPECT_TRUE(faults.isEmpty()) << faults.join(QLatin1Char('\n')).toStdString();
        EXPECT_EQ(dialog.eaterTypesFrame->title(), QStringLiteral("Установите соответствие с типом довольствующихся по новому СанПиН:"));
    }
}

TEST(NewDatabaseProgress, TheBarStandsInForTheStatusSinkWhileItIsThere)
{
    {
        FillingProgressWindow bar;
        bar.show();
        EXPECT_EQ(bar.windowTitle(), QStringLiteral("Заполнение БД"));
        StatusReporter::current().setProgressRange(12);
        StatusReporter::current().setProgressValue(5);
        StatusReporter::current().setStatusText(QStringLiteral("Шаг"));
        EXPECT_EQ(bar.progressBar->value(), 5);
        EXPECT_EQ(bar.stepLabel->text(), QStringLiteral("Шаг"));
        StatusReporter::current().setProgressValue(40);
        EXPECT_EQ(bar.progressBar->value(), 12) << "kept within the bar";
    }
    StatusReporter::current().setProgressValue(3);   // the silent sink again: nothing to crash on
}

}  // namespace
