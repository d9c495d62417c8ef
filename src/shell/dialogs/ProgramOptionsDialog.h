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

    QCheckBox* Check5 = nullptr;
    QCheckBox* Check1 = nullptr;
    QCheckBox* Check2 = nullptr;
    QCheckBox* Check13 = nullptr;
    QRadioButton* Option1 = nullptr;
    QRadioButton* Option2 = nullptr;
    QRadioButton* Option3 = nullptr;
    ComboBoxControl* Combo1 = nullptr;
    QCheckBox* ChOdin = nullptr;
    QCheckBox* ListA3 = nullptr;      // the kindergarten's wide forms on A3
    QCheckBox* ListA3SCH = nullptr;   // the school's
    QCheckBox* ListA3NaA4 = nullptr;  // A3 sheets shrunk onto A4 paper
    QCheckBox* Check3 = nullptr;
    QCheckBox* Check4 = nullptr;
    QCheckBox* Check6 = nullptr;
    QCheckBox* Check9 = nullptr;
    QCheckBox* Check10 = nullptr;
    QCheckBox* Check12 = nullptr;
    QCheckBox* Check7 = nullptr;
    QCheckBox* Check11 = nullptr;
    QCheckBox* Check15 = nullptr;
    QCheckBox* Check8 = nullptr;
    QLineEdit* Text1 = nullptr;
    ComboBoxControl* CmPrAct = nullptr;
    ComboBoxControl* CmPrActSch = nullptr;
    QLineEdit* Text2 = nullptr;
    QLineEdit* Text3 = nullptr;
    QLineEdit* Text4 = nullptr;
    QLineEdit* Text5 = nullptr;
    QSpinBox* UpDn1 = nullptr;
    QPushButton* OKButton = nullptr;
    QPushButton* CancelButton = nullptr;
    QPushButton* Комманда2 = nullptr;

private:
    void Form_Load();
    void OKButton_Click();
    void Check3_Click();
    void Check8_Click();
};
