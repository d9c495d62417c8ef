#pragma once
#include <QDialog>

class ComboBoxControl;
class QCheckBox;
class QLabel;
class QLineEdit;
class QToolButton;

// "Параметры" of the norms and distribution analyses: all plan days of the menu type
// `currentTypeMenuId`, or a start day and a number of days. OK stores the choice in the menu type and
// sets `dialogResult`; "Отмена" stores nothing.
class AnalysisParametersDialog : public QDialog {
    Q_OBJECT
public:
    explicit AnalysisParametersDialog(QWidget* parent = nullptr);

    // False when the menu type could not be read (the user has been told); the dialog is then not shown.
    bool loaded() const { return m_loaded; }

    QCheckBox* allDaysCheck = nullptr;
    ComboBoxControl* startDayCombo = nullptr;
    QLineEdit* dayCountEdit = nullptr;
    QToolButton* up = nullptr;
    QToolButton* down = nullptr;

    // The number of days from the chosen start day to the last day (at least 1).
    long long daysFromStart() const { return m_daysFromStart; }
    void saveRange();
    void upClick();
    void downClick();

private:
    void enableRangeControls();
    void limitCountToStartDay();
    long long typedCount() const;

    bool m_loaded = false;
    long long m_dayCount = 0;
    long long m_daysFromStart = 1;
    QList<QWidget*> m_rangeControls;
};
