#pragma once
#include <QDialog>

#include "logic/planning/DishSelection.h"

class ComboBoxControl;
class ListViewControl;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

// The dish-selection dialog of the plan-menu grid: the user finds a dish by its name or by a product of
// its recipe, may change its output for the eater type, picks the plan day and the meal and saves the
// dish into a plan-menu line. It opens on the program-wide currentTypeMenuId, currentTypeEatingId,
// planMenuDayId, planMenuEatingId, planMenuCardId, planMenuCellId, copyRecord and checkDishRepeats;
// after a save dialogResult is 1 and the planMenu* values name the line written.
class DishSelectionDialog : public QDialog {
    Q_OBJECT
public:
    explicit DishSelectionDialog(QWidget* parent = nullptr);

    void applyTypedOutput();       // "Изменить": the chosen dish with the typed output
    void chooseFoundDish(); // "Выбрать": the selected found dish becomes the chosen one
    bool checkTypedOutput(); // checks the typed output; false when it was refused
    void saveDish();
    void addNewCard();
    void search();

    ComboBoxControl* dayCombo() const { return m_day; }
    ComboBoxControl* mealCombo() const { return m_meal; }
    QLineEdit* outputBox() const { return m_output; }
    QLineEdit* searchBox() const { return m_search; }
    QRadioButton* byNameOption() const { return m_byName; }
    QRadioButton* byProductOption() const { return m_byProduct; }
    ListViewControl* chosenList() const { return m_chosen; }
    ListViewControl* foundList() const { return m_found; }
    // What the search says when it finds no dish (hidden while it finds some).
    QLabel* foundNote() const { return m_foundNote; }
    QLabel* eaterLabel() const { return m_eaterLabel; }
    QPushButton* changeButton() const { return m_change; }

    // Escape and the close box: with a change (another dish, output, day or meal than the dialog opened
    // with) the question of every window closed with changes; "Отмена" discards without asking.
    void reject() override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void buildControls();
    void FillDishList(ListViewControl& lv, const DishQueryRequest& request, long long outputOverride);
    void showChosenOutput();
    long long chosenCardId() const;
    // What a save would write: the dish, its output as chosen (a typed output counts once "Изменить"
    // has taken it), the day and the meal.
    QStringList shownChoice() const;

    ComboBoxControl* m_day = nullptr;
    ComboBoxControl* m_meal = nullptr;
    QLabel* m_eaterLabel = nullptr;
    QLineEdit* m_output = nullptr;
    QPushButton* m_change = nullptr;
    ListViewControl* m_chosen = nullptr;
    QRadioButton* m_byName = nullptr;
    QRadioButton* m_byProduct = nullptr;
    QLineEdit* m_search = nullptr;
    ListViewControl* m_found = nullptr;
    QLabel* m_foundNote = nullptr;
    long long m_eaterTypeId = 0;
    int m_savedRow = 1;
    int m_chosenRow = 0;
    int m_sortColumn = 0;
    bool m_sortDescending = false;
    QStringList m_openedChoice;
};
