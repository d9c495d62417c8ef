#pragma once
#include "data/maintenance/NewDatabaseCreation.h"

#include <QDialog>
#include <functional>

class ComboBoxControl;
class QCheckBox;
class QGroupBox;
class QLabel;
class QPushButton;

// "Параметры:": the parameters of a new database for the kindergarten and the school part: the legal
// act, whether the package's ready plan-menus are loaded, the kindergarten's stay duration (with the
// meal pair of a short stay and the compact afternoon snack), the school's shift mode or meal regime
// and after-school group, and the working week; a part the organisation does not have is shown disabled
// and summed up as absent. OK keeps the answers, saves the plan-menu choices
// ("Settings", "plDS" / "plSCH") and shows their summary; "Отмена" and the close box cancel the new
// database.
class NewDatabaseParametersDialog : public QDialog {
    Q_OBJECT
public:
    // Whether a part's package holds ready plan-menus to offer (false also when no collection was chosen).
    using PlanMenuOffer = std::function<bool(bool school)>;

    // The share of the day (per cent) a part's ready menu is made for; with a stay (StayMenuKey), of the
    // stay's own ready menu; 0 when it has none.
    using PlanMenuShare = std::function<int(bool school, const QString& stayMenu)>;

    // Whether the organisation has the part (false when its collection was declined); both when not given.
    using PartHeld = std::function<bool(bool school)>;

    explicit NewDatabaseParametersDialog(const PlanMenuOffer& offer, QWidget* parent = nullptr, const PlanMenuShare& menuShare = {},
                      const PartHeld& partHeld = {});
    ~NewDatabaseParametersDialog() override;

    // The answers after OK.
    const NewDatabaseAnswers& answers() const { return m_answers; }
    // Shows the dialog; true after OK.
    static bool ask(NewDatabaseAnswers& answers, const PlanMenuOffer& offer, QWidget* parent = nullptr,
                    const PlanMenuShare& menuShare = {}, const PartHeld& partHeld = {});

    void acceptParameters();
    void cancel();
    // The summary shown after OK.
    QString summary() const;

    QGroupBox* kindergartenFrame = nullptr;       // "Параметры детского сада:", disabled without the part
    QGroupBox* schoolFrame = nullptr;       // "Параметры школы:", disabled without the part
    QCheckBox* kindergartenPlanMenuCheck = nullptr;       // kindergarten: "Заполнить план-меню"
    QLabel* kindergartenMenuNote = nullptr;        // why the ready kindergarten menu is not filled for the chosen stay
    ComboBoxControl* kindergartenActCombo = nullptr;
    ComboBoxControl* stayCombo = nullptr;
    QCheckBox* compactSnackCheck = nullptr;
    ComboBoxControl* mealPairCombo = nullptr;
    QCheckBox* schoolPlanMenuCheck = nullptr;       // school: "Заполнить план-меню"
    ComboBoxControl* schoolActCombo = nullptr;
    QGroupBox* schoolRegimeFrame = nullptr;
    ComboBoxControl* shiftCombo = nullptr;
    QCheckBox* extendedDayCheck = nullptr;
    ComboBoxControl* extendedDayCombo = nullptr;
    ComboBoxControl* workingWeekCombo = nullptr;
    QCheckBox* sampleDocumentsCheck = nullptr;         // "Добавить примеры документов", off by default
    QPushButton* okButton = nullptr;
    QPushButton* cancelButton = nullptr;

protected:
    void showEvent(QShowEvent* event) override;

private:
    // The reason under "Заполнить план-меню" wraps over several lines: the dialog takes the height its
    // contents need at its width, so that no list or frame is squeezed under a longer reason.
    void fitHeight();
    void fillStaysOfAct();
    void enableRegimeChoices();
    void applySchoolAct();
    void collect();
    // Offers the ready kindergarten menu only for a stay it serves, and says why not for the others.
    void offerKindergartenMenu();
    QString kindergartenMenuRefusal() const;

    NewDatabaseAnswers m_answers;
    bool m_dsOffered = false;   // the kindergarten package holds ready plan-menus
    bool m_dsWanted = false;    // the user's own choice of filling them, kept while a stay they do not serve is shown
    PlanMenuShare m_menuShare;
    bool m_partHeld[2] = {true, true};   // kindergarten, school
};
