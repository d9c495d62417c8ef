#pragma once
#include <QDialog>

class ComboBoxControl;
class QGroupBox;
class QLabel;
class QPushButton;

// The plan-day chooser of the automatic order: the day of a menu type's plan-menu from which the order
// counts its days. The caller captions it, fills `dayCombo` (item data: the day id), selects a day and
// chooses the layout; OK without a day is refused with a message.
class AutoOrderDayDialog : public QDialog {
    Q_OBJECT
public:
    explicit AutoOrderDayDialog(QWidget* parent = nullptr);

    // The layout with the hint `hint` under the list, or, for an empty hint, the smaller one without it.
    void setHint(const QString& hint);

    // The chosen day after OK; 0 before.
    long long chosenDayId() const { return m_chosenDayId; }

    void takeChosenDay();
    void cancel();

    QGroupBox* dayFrame = nullptr;
    QLabel* dayLabel = nullptr;
    ComboBoxControl* dayCombo = nullptr;
    QLabel* noteLabel = nullptr;
    QPushButton* Ok = nullptr;
    QPushButton* Cancel = nullptr;

private:
    long long m_chosenDayId = 0;
};
