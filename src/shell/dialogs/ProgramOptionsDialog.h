#pragma once
#include "shell/dialogs/ProgramOptions.h"

#include <QDialog>

class ComboBoxControl;
class QCheckBox;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QSpinBox;

// "Параметры": the per-user and organisation-wide options. OK saves them and brings the main window
// into line; "Отмена" changes nothing.
class ProgramOptionsDialog : public QDialog {
    Q_OBJECT
public:
    explicit ProgramOptionsDialog(QWidget* parent = nullptr);
    static void showOptions(QWidget* owner);

    // What the controls hold now.
    ProgramOptions::Values values() const;

    QCheckBox* dishTotalsCheck = nullptr;
    QCheckBox* byMealsCheck = nullptr;
    QCheckBox* useNormsCheck = nullptr;
    QCheckBox* lockPlanMenuCheck = nullptr;
    QRadioButton* fiveDayWeekOption = nullptr;
    QRadioButton* sixDayWeekOption = nullptr;
    QRadioButton* sevenDayWeekOption = nullptr;
    ComboBoxControl* requirementTemplateCombo = nullptr;
    QCheckBox* onePortionCheck = nullptr;
    QCheckBox* kindergartenA3Check = nullptr;      // the kindergarten's wide forms on A3
    QCheckBox* schoolA3Check = nullptr;   // the school's
    QCheckBox* shrinkA3ToA4Check = nullptr;  // A3 sheets shrunk onto A4 paper
    QCheckBox* storeAccountingCheck = nullptr;
    QCheckBox* noAutoWriteOffCheck = nullptr;
    QCheckBox* seasonalLossesCheck = nullptr;
    QCheckBox* cardRequisitesCheck = nullptr;
    QCheckBox* dishOutputsCheck = nullptr;
    QCheckBox* categoryTemplateCheck = nullptr;
    QCheckBox* autoCalculationCheck = nullptr;
    QCheckBox* cardPerPageCheck = nullptr;
    QCheckBox* approvalVisasCheck = nullptr;
    QCheckBox* vatCheck = nullptr;
    QLineEdit* vatRateEdit = nullptr;
    ComboBoxControl* kindergartenActCombo = nullptr;
    ComboBoxControl* schoolActCombo = nullptr;
    QLineEdit* updateServerEdit = nullptr;
    QLineEdit* updateTimeoutEdit = nullptr;
    QLineEdit* updateLoginEdit = nullptr;
    QLineEdit* updatePasswordEdit = nullptr;
    QSpinBox* roundingDigitsSpin = nullptr;
    QPushButton* OKButton = nullptr;
    QPushButton* CancelButton = nullptr;
    QPushButton* helpButton = nullptr;

private:
    void loadOptions();
    void saveOptions();
    void enableStoreOptions();
    void enableVatRate();
};
