/*
 * Lets the user pick one day from a list that the caller has filled, and hands back that day's
 * key. The constructor creates the controls and places the fixed ones, while setHint() sets
 * everything that depends on whether a hint is shown. OK goes through takeChosenDay(), which
 * stores the key before it closes the dialog, so the caller reads chosenDayId() after exec()
 * reports acceptance.
 */
#include "store/autoorder/AutoOrderDayDialog.h"
#include "platform/controls/SaveKeys.h"

#include "platform/controls/ComboBoxControl.h"
#include "platform/core/Messages.h"
#include "platform/core/Twips.h"

#include <QGroupBox>
#include <QLabel>
#include <QPushButton>

namespace {

// Sizes of the two layouts, in twips.
struct DayChooserLayout {
    int formHeight;
    int frameHeight;
    int buttonTop;
};
// The hint starts at 780 and is 550 high, so it ends at 1330, inside the 1435 frame; the buttons
// follow at 1440.
constexpr DayChooserLayout kWithHint{2250, 1435, 1440};
constexpr DayChooserLayout kWithoutHint{1755, 855, 960};
constexpr int kFormWidth = 4935;
constexpr int kHintHeight = 550;

}  // namespace

AutoOrderDayDialog::AutoOrderDayDialog(QWidget* parent)
    : QDialog(parent)
{
    dayFrame = new QGroupBox(QStringLiteral("Выберите день из плана - меню:"), this);
    dayLabel = new QLabel(QStringLiteral("День:"), dayFrame);
    dayCombo = new ComboBoxControl(dayFrame, true);
    noteLabel = new QLabel(dayFrame);
    noteLabel->setWordWrap(true);
    Ok = new QPushButton(QStringLiteral("OK"), this);
    GiveDialogKeys(this, Ok);
    Cancel = new QPushButton(QStringLiteral("Отмена"), this);
    Ok->setDefault(true);
    auto x = [](int twips) { return Twips::toPixelsX(twips); };
    auto y = [](int twips) { return Twips::toPixelsY(twips); };
    dayFrame->move(x(120), 0);
    dayLabel->setGeometry(x(120), y(330), x(600), y(300));
    dayCombo->setGeometry(x(780), y(285), x(3855), y(315));
    noteLabel->setGeometry(x(120), y(780), x(4515), y(kHintHeight));
    connect(Ok, &QPushButton::clicked, this, &AutoOrderDayDialog::takeChosenDay);
    connect(Cancel, &QPushButton::clicked, this, &AutoOrderDayDialog::cancel);
    // The frame size, the button positions and the window size are set only in setHint(), so it
    // must run once even without a hint.
    setHint(QString());
}

void AutoOrderDayDialog::setHint(const QString& hint)
{
    const DayChooserLayout& layout = hint.isEmpty() ? kWithoutHint : kWithHint;
    noteLabel->setText(hint);
    noteLabel->setVisible(!hint.isEmpty());
    auto x = [](int twips) { return Twips::toPixelsX(twips); };
    auto y = [](int twips) { return Twips::toPixelsY(twips); };
    dayFrame->resize(x(kFormWidth - 360), y(layout.frameHeight));
    // With a step of 1215, OK starts at 2265 and Cancel at 3480; each is 1095 wide, which leaves a
    // gap of 120.
    Ok->setGeometry(x(kFormWidth - 2 * 1215 - 240), y(layout.buttonTop), x(1095), y(375));
    Cancel->setGeometry(x(kFormWidth - 1215 - 240), y(layout.buttonTop), x(1095), y(375));
    setFixedSize(x(kFormWidth), y(layout.formHeight) - 0);
}

void AutoOrderDayDialog::takeChosenDay()
{
    const int index = dayCombo->currentIndex();
    // Typed text that names no day selects nothing.
    if (index < 0 || dayCombo->currentText() != dayCombo->itemText(index)) {
        Messages::warning(QStringLiteral("Необходимо обязательно выбрать день из плана-меню."));
        // The dialog stays open and the stored key is unchanged.
        return;
    }
    m_chosenDayId = dayCombo->itemKey(index);
    accept();
}

void AutoOrderDayDialog::cancel()
{
    reject();
}
