#pragma once
#include "logic/exchange/TechCardImport.h"

#include <QDialog>
#include <QList>
#include <QString>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTabBar;
class QWidget;

// The rules of the tech-card import parameters, apart from the window.
namespace cardimport {

// The first column of the diet page after "<" (forward false) or ">" (forward true). Diets stand in
// columns of 15, a page shows two neighbouring columns; the page never goes before the first nor past
// the last that holds a diet.
int NextDietPage(int firstColumn, bool forward, int dietCount);

// An output typed in grams: "," read as ".", then the leading number of the text (0 without one).
double OutputGrams(const QString& text);

// Whether an output box's text can be handed over: empty (no output for that eater type) or a number of
// grams not below 0 (0: the dish is not served to that eater type).
bool OutputAccepted(const QString& text);

}  // namespace cardimport

// "Параметры импорта": the name, numbers, recipe collection, dish category and processing type of one
// tech card being imported from XML, and per eater type of the database the three outputs taken from
// one of the eater types the file describes. The opener fills every box and list; OK checks them (an
// empty output box gives that eater type no output, an output of 0 is kept as 0) and
// hands the choice over in techCardHandOver() (and sets the shared dialog result), "Отмена" and Esc
// hand nothing over. A panel of diet boxes lies right of the window as it opens.
class CardImportDialog : public QDialog {
    Q_OBJECT
public:
    explicit CardImportDialog(QWidget* parent = nullptr);

    // Entry boxes: 0 recipe collection, 1 dish category, 2 processing type. An item's key is -1 for no
    // choice, 0 for a new entry named by its text, else the id of an existing row.
    enum Entry { Collection = 0, Category = 1, Culinary = 2 };

    // For the opener.
    void setCard(const QString& name, const QString& number, const QString& recipeNumber);
    void addEntryItem(Entry entry, const QString& text, long long key);
    // One tab per eater type of the database, its id as the tab's tag (a text, as the opener gives it);
    // its XML eater-type box gets the file's eater types, each keyed by its index in the hand-over's
    // xmlTypeOutputs.
    void addEaterTab(const QString& caption, const QString& tag, const QStringList& xmlTypes);
    void addDiet(const QString& name);

    QLineEdit& nameBox() { return *m_name; }
    QLineEdit& numberBox() { return *m_number; }
    QLineEdit& recipeNumberBox() { return *m_recipeNumber; }
    QComboBox& entryBox(Entry entry) { return *m_entries[entry]; }
    QLabel& entryNote(Entry entry) { return *m_notes[entry]; }
    QTabBar& tabs() { return *m_tabs; }
    QComboBox& xmlTypeBox(int tab) { return *m_xmlTypes[tab]; }
    QLineEdit& outputBox(int tab, int output) { return *m_outputs[tab][output]; }
    QCheckBox& diet(int k) { return *m_diets[k]; }
    int dietCount() const { return int(m_diets.size()); }
    int dietPage() const { return m_dietPage; }
    QPushButton& okButton() { return *m_ok; }
    QPushButton& cancelButton() { return *m_cancel; }
    QPushButton& previousDiets() { return *m_previousDiets; }
    QPushButton& nextDiets() { return *m_nextDiets; }
    QPushButton& clearDiets() { return *m_clearDiets; }
    QPushButton& markDiets() { return *m_markDiets; }

    void importCards();
    // Asks about one card of a tech card import before it is written: the dialog filled with the card as
    // the file gives it (each entry box with the stored rows and, when the file's entry is not stored, a
    // new entry of the file's name, the file's one selected), a tab per eater type of the database with
    // the outputs of the file's eater type of the same short name (empty when the file holds none for
    // it: that eater type then gets no output, and the import's summary names it), and the menu types
    // as diets. True after OK with the user's choice in `choice`; false after "Отмена".
    static bool askAbout(const ImportedCardHeader& card, TechCardHandOver& choice, QWidget* parent = nullptr);
    // Shows the boxes of the tab at `index` (0-based) and hides those of the others.
    void showTab(int index);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void updateNote(Entry entry);
    void takeXmlOutputs(int tab);
    void showDietPage();
    void pageDiets(bool forward);
    QWidget* nextInChain(QWidget* from) const;
    void watch(QWidget* w);
    bool refuse(const QString& message, QWidget* focus);

    QLineEdit* m_name = nullptr;
    QLineEdit* m_number = nullptr;
    QLineEdit* m_recipeNumber = nullptr;
    QComboBox* m_entries[3] = {};
    QLabel* m_notes[3] = {};
    QTabBar* m_tabs = nullptr;
    QWidget* m_tabArea = nullptr;
    QList<QComboBox*> m_xmlTypes;
    QList<QList<QLineEdit*>> m_outputs;
    QWidget* m_dietFrame = nullptr;
    QList<QCheckBox*> m_diets;
    int m_dietPage = 0;
    QPushButton* m_ok = nullptr;
    QPushButton* m_cancel = nullptr;
    QPushButton* m_previousDiets = nullptr;
    QPushButton* m_nextDiets = nullptr;
    QPushButton* m_clearDiets = nullptr;
    QPushButton* m_markDiets = nullptr;
};
