#pragma once
#include <QDialog>
#include <QList>

class ComboBoxControl;
class QCheckBox;
class QGroupBox;
class QLabel;
class QPushButton;

// "Параметры перехода": the parameters of moving one part of the organisation to a new legal act.
// `dialogMode` 0 asks the kindergarten's stay duration (with the meal pair of a short stay and the
// compact afternoon snack), any other value the school's shift mode and after-school group; both parts
// ask which eater type of the new act each local eater type of `eaterTypeMapping` becomes, offering
// `newEaterTypeList`, eight rows a page, each opening with the type `eaterTypeProposal` proposes for it
// (else the one of the same name, else the first). It opens with the stay and regime the organisation row holds. OK stores the stay-regime text (and for the kindergarten the
// regime code and its share) in the organisation row and the answered mapping in `eaterTypeMapping`;
// `dialogResult` tells whether OK was pressed.
class TransitionParametersDialog : public QDialog {
    Q_OBJECT
public:
    explicit TransitionParametersDialog(QWidget* parent = nullptr);
    ~TransitionParametersDialog() override;

    void turnPage(int index);
    void acceptParameters();
    void cancel();

    QGroupBox* stayFrame = nullptr;
    ComboBoxControl* stayCombo = nullptr;
    QGroupBox* mealRegimeFrame = nullptr;
    QCheckBox* compactSnackCheck = nullptr;
    ComboBoxControl* mealPairCombo = nullptr;
    QGroupBox* schoolRegimeFrame = nullptr;
    ComboBoxControl* shiftCombo = nullptr;
    QCheckBox* extendedDayCheck = nullptr;
    ComboBoxControl* extendedDayCombo = nullptr;
    QGroupBox* eaterTypesFrame = nullptr;
    QList<QLabel*> eaterTypeLabels;
    QList<ComboBoxControl*> eaterTypeCombos;
    QPushButton* pageButtons[2] = {nullptr, nullptr};
    QPushButton* okButton = nullptr;
    QPushButton* cancelButton = nullptr;

    int currentPage() const { return m_page; }

private:
    void loadParameters();
    void enableRegimeChoices();
    void showOwnRegime();
    void buildRows();
    void showPage();
    void fitCaptions();

    bool m_school = false;
    int m_page = 0;
    int m_extraWidth = 0;  // pixels the dialog grew by so that its captions fit
};
