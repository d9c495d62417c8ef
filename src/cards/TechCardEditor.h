#pragma once
#include "cards/CardEditorBase.h"
#include "logic/cards/CardSnapshot.h"
#include "logic/cards/TechCardStore.h"

class ComboBoxControl;
class CompositionPanel;
class ListViewControl;
class QAction;
class QLabel;
class QLineEdit;
class QMenu;
class QToolBar;

// The tech card editor (window code 54): one dish with its general fields, its composition and heat
// losses for a base weight, its ingredients and its outputs by eater type. It takes the card from
// appState().cardDialogCardId (0 for a new card; with copyRecord a copy of it) and hands the card shown
// and its dish category back when it closes; dialogResult tells whether a save wrote it.
class TechCardEditor : public CardEditorBase {
    Q_OBJECT
public:
    explicit TechCardEditor(QWidget* parent = nullptr);

    // False when the card was not found: the window has said so and must not be shown.
    bool loaded() const { return m_loaded; }
    const TechCardState& state() const { return m_state; }

    CompositionPanel* lossPanel() const { return m_loss; }
    QLineEdit* baseWeightBox() const { return m_baseWeight; }
    QPushButton* recalculateButton() const { return m_recalculate; }
    ListViewControl* ingredientList() const { return m_ingredients; }
    ListViewControl* outputList() const { return m_outputs; }
    // The month whose seasonal loss the ingredient list's gross shows (key 0: as stored, the smallest
    // loss), and the line that says which it is.
    ComboBoxControl* grossMonthBox() const { return m_grossMonth; }
    QLabel* grossNote() const { return m_grossNote; }
    QToolBar* toolBar() const { return m_toolbar; }
    QAction* toolAction(const QString& key) const;
    QMenu* rowMenu() const { return m_rowMenu; }

    // The save (the button "Сохранить карту"); true when the card was written.
    bool saveAndClose();
    // What runs each time the window comes to the front again.
    void reloadLists();
    // The toolbar's commands by key ("keyAdd", "keyEdit", "keyCopy", "keyDel", "keyMemo", "keyRevert").
    void runToolbarCommand(const QString& key);
    // "Пересчитать".
    void recalculateOnRequest();
    // The closing procedure; true when the window closed.
    bool closeWindow();
    // "Вернуть карту": after a question, the card and its rows go back to what was stored at its last
    // save (or when the window opened); true when they did.
    bool revertCard();
    // "Печать": the card as the tech card list prints it (after the save question when it is changed).
    void printCard();

    void FocusNextField(int index, int area) override;
    void reject() override;

protected:
    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildWindow();
    void loadCard();
    void applyLayout();
    void fitListColumns();
    void fillLists();
    void reselect(ListViewControl* list, long long rowId);
    void showListStatus(ListViewControl* list);
    CardFormValues formValues() const;
    void focusAfterRefusal(const CardSaveResult& result);
    void setCaptionFromName();
    void applyProcessingRule();
    void loadCompositionBoxes(bool asLoaded);
    // A recalculation left the card's new composition for the window: the boxes show it as stored.
    void takeRecalculatedComposition();
    // The boxes follow a valid base weight that differs from the grams their figures are for.
    void convertCompositionToBaseWeight();
    bool EnsureCardSaved(bool forDelete, bool allowUnsaved);
    ListViewControl* activeList() const;
    void addListRow(ListViewControl* list);
    void openListRow(ListViewControl* list);
    void copyListRow(ListViewControl* list);
    void deleteListRows(ListViewControl* list);
    void openRowDialog(ListViewControl* list);
    void editTechnology(int field);
    void handOver();
    void ctrlEnter() override;
    void comboLeft(int field) override;
    void baseWeightLeft();
    // The card's planned cost as the file holds it, shown in its box as stored (after a line's dialog or a
    // deletion whose recount rewrote it).
    void showStoredCost();
    // Computes the stored card's composition from its rows and shows it for the base weight typed.
    void recomputeComposition();
    bool handleListKey(ListViewControl* list, QKeyEvent* key);

    // Anything of the card stored since the last save (by the row dialogs, a recalculation).
    bool rowsStoredSinceSaved() const;
    void reloadCard();
    TechCardState m_state;
    CardSnapshot m_saved;    // the card as stored at the last save (or at opening; a new card or copy: none)
    long long m_recountsAtSaved = 0;   // the card's composition recounts (CardCompositionRecounts) at that time
    bool m_lastRowsRecounted = false;  // the last change of the recipe lines had its composition recounted
    QStringList m_storedLosses;   // the heat-loss boxes as stored at the last save (or at opening)
    CompositionEntries m_entries;
    CompositionFigures m_figures;   // what the program put into the amount boxes
    bool m_loaded = true;
    bool m_rowDialogFromIngredients = false;
    bool m_closeDecided = false;
    int m_processingField = -1;
    QToolBar* m_toolbar = nullptr;
    CompositionPanel* m_loss = nullptr;
    QLineEdit* m_baseWeight = nullptr;
    QLabel* m_baseWeightLabel = nullptr;
    QPushButton* m_recalculate = nullptr;
    QWidget* m_okFrame = nullptr;
    QWidget* m_baseFrame = nullptr;
    ListViewControl* m_ingredients = nullptr;
    QLabel* m_ingredientsCaption = nullptr;
    QLabel* m_outputsCaption = nullptr;
    ListViewControl* m_outputs = nullptr;
    ComboBoxControl* m_grossMonth = nullptr;
    QLabel* m_grossNote = nullptr;
    QMenu* m_rowMenu = nullptr;
    ListViewControl* m_lastList = nullptr;   // the list that had the focus last
};
