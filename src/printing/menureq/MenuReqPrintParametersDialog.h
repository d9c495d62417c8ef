#pragma once
#include <QDialog>
#include <QString>

#include <array>

class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;

namespace menureqprint {

// One arrow step of a font-size box: an empty box starts from "3"; the value moves by 0.5 and stays
// within 3 to 25; the result is written with a decimal comma. Both "," and "." are read.
QString StepFontSize(const QString& text, bool up);

// The state of the five option boxes (0 "Dub", 1 "ProdMT", 2 "GroupMT", 3 "MinGr", 4 "SortShif").
struct ParamBoxes {
    std::array<bool, 5> checked{};
    std::array<bool, 5> enabled{true, true, true, true, true};
};
// Box 1 ("product names in the table head") decides boxes 3 and 0: checked, it checks and disables
// box 3 and unchecks and disables box 0; unchecked, both are enabled again with their values.
void ApplyProductNamesRule(ParamBoxes& boxes);

// Whether the user left the print parameters dialog with OK.
bool& mtPrintParamsOk();

// "Параметры печати меню-требования": the options of the menu-requirement forms. The statutory form
// OKUD 0504202 (INF.schab 2) gets the compact layout with only the first option and the font sizes;
// OK writes what the layout shows, Cancel nothing.
class MenuReqPrintParametersDialog : public QDialog {
    Q_OBJECT
public:
    explicit MenuReqPrintParametersDialog(QWidget* parent = nullptr);

    bool compactLayout() const { return m_compact; }

    std::array<QCheckBox*, 5> optionChecks{};
    std::array<QLabel*, 3> fontSizeLabels{};
    std::array<QLineEdit*, 3> fontSizeEdits{};
    std::array<QToolButton*, 3> fontUpButtons{};
    std::array<QToolButton*, 3> fontDownButtons{};
    QGroupBox* settingsFrame = nullptr;
    QPushButton* Ok = nullptr;
    QPushButton* Cancel = nullptr;
    QPushButton* Help = nullptr;

    void saveSettings();
    void cancel();
    void applyOptionRules(int index);

private:
    void placeControls();
    bool m_compact = false;
};

// Opens the dialog modally; true when the user left it with OK.
bool ShowPrintParameters(QWidget* parent = nullptr);

}  // namespace menureqprint
