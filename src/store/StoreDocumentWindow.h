#pragma once
#include "logic/stock/DocumentTotal.h"
#include "logic/stock/StoreDocumentKinds.h"
#include "logic/stock/StoreDocumentState.h"

#include <QDialog>
#include <QHash>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

class ComboBoxControl;
class FieldPanel;
class ListViewControl;
class QAction;
class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;
class QToolBar;
class ToolBarRows;
class ArrangedLayout;
class StoreHeaderForm;
class UnfinishedAction;

// The store document editor: one window for food norms, day menus, expenses, receipts, write-offs and
// orders. It reads what to open from the program-wide opening values (windowCode, currentRecordId,
// copyRecord, normsId and the presets), shows the header fields and the lines, and routes its
// commands to the plain classes beside it (HeaderWriter, OkCommand, DocumentCopy, ExpiredWriteOff,
// LineOperations). Lines are added, opened and copied in the record dialog.
class StoreDocumentWindow : public QDialog {
    Q_OBJECT
public:
    explicit StoreDocumentWindow(QWidget* parent = nullptr);
    ~StoreDocumentWindow() override;

    // False when the record to open or copy no longer exists (the window then closes at once).
    bool loaded() const { return m_loaded; }
    // Reloads the lines and the total.
    void ref();
    // The OK command; true when the window closed.
    bool okCommand();
    // Prints the document as it is shown.
    void printDocument();

    // What tests and the opener read.
    const StoreDocumentState& state() const { return m_state; }
    FieldPanel* headerPanel() const { return m_panel; }
    ListViewControl* lines() const { return m_list; }
    QLabel* totalLabel() const { return m_total; }
    QLineEdit* commentBox() const { return m_comment; }
    QPushButton* okButton() const { return m_ok; }
    QPushButton* cancelButton() const { return m_cancel; }
    QPushButton* printButton() const { return m_print; }
    ComboBoxControl* costMethodCombo() const { return m_costMethod; }
    // A day menu's menu type; choosing another regroups the lines (RegroupDayMenu).
    ComboBoxControl* menuTypeCombo() const { return m_menuType; }
    QAction* toolbarAction(const QString& key) const { return m_actions.value(key); }
    QFrame* documentFrame() const { return m_frame; }

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void reject() override;

private:
    void buildWindow();
    void buildToolbar();
    bool loadDocument();
    void buildHeader();
    void fillHeaderValues();
    void applyCopyAndOffers();
    void setCaption();
    void applyLayout();
    void markChanged();
    void onTextChanged(int field);
    void onFieldChanged(int field);
    QString menuTypesText(const QString& keys) const;
    void refillDayMenuColumns();
    // A day menu's menu type chosen anew: the grouping of the lines and "Формируем по:" follow the
    // chosen type's formation. Only a day menu without lines changes its type, since its lines' eater
    // types belong to the menu type they were made for.
    void RegroupDayMenu();
    // The menu type the day menu is stored with.
    long long storedTypeMenuId() const;
    void fillDayMenuRows();
    void fillRows();
    void writeTotals();
    // A total of money with the currency: "8 039,36 руб.".
    QString totalText(double amount) const;
    // A day menu's cost basis chosen in the window, the date its portions are priced at, and the
    // basis stored with the total it gives (the user's choice of basis).
    DayMenuCostBasis costBasis() const;
    // The cost column's heading and the basis box after the day menu's lines are priced: `papersIssued`
    // empty where no menu-requirement's papers fix the figures, else whether they are issued ones.
    void showDayMenuCostBasis(std::optional<bool> papersIssued);
    QDate costDate() const;
    void storeCostBasis();
    bool saveFirst();
    void runToolbar(const QString& key);
    // "Списать просроченные": a write-off without lines is filled with the stock expired at its date.
    void offerExpiredWriteOff();
    // Asks, then fills the write-off with the expired stock at its date (ExpiredWriteOff::offer); true
    // when it wrote the lines.
    bool offerExpiredLines();
    // The toolbar's "Печать": the day menu asks first; then as the "Печать" button.
    void printFromToolbar();
    void addLine();
    void editSelectedLine(bool copy);
    void openLineEditor();
    void deleteSelected();
    void deleteAll();
    void moveLine(int direction);
    void cancelCommand();
    // The header's fields as stored, after a press refused their change whole.
    void showHeaderAsStored();
    bool closingAllowed();
    void removeUnconfirmedNormCopy();
    bool discardUnconfirmed();
    // A new store document or day menu this window writes for its lines (saved to add a line, filled
    // with the expired stock, or a copy written as the window opens), or one written just before the
    // window opened to be shown in it
    // (HeldForEditor), stays in a transaction the window holds until OK keeps it: leaving without
    // saving, or «Нет» to keeping it, rolls it back, so the file is as it was before it was written.
    bool holdsNewDocument() const;
    void beginHoldingNewDocument();
    // Ends the hold: commits (`keep`) or rolls back what the window wrote. False when the commit failed
    // (the writes are rolled back then and the message shown).
    bool endHoldingNewDocument(bool keep);
    // A stored day menu's changes (its lines and their counts, outputs and dishes, its menu type and cost
    // basis) are held the same way from the first command that writes one: nothing of them reaches the
    // file before the window's OK keeps them, and leaving the window asks whether to keep them. An issued
    // day thus changes only when its OK gets past the day's own questions. A kill meanwhile leaves the day
    // as stored, and the next start says so.
    void holdDayMenuChanges();
    // True while the window holds changes of a stored day menu that differ from what is stored.
    bool dayMenuChangesHeld() const;
    int selectedRow() const;
    long long rowId(int row, int fromEnd = 0) const;

    StoreDocumentState m_state;
    const StoreKind* m_kind = nullptr;
    std::vector<LineColumnDef> m_columns;
    std::unique_ptr<StoreHeaderForm> m_form;
    bool m_loaded = false;
    bool m_loading = true;
    bool m_closing = false;
    bool m_closeAsked = false;
    bool m_headerFocused = false;   // a new document's first header field got the focus
    bool m_hintConsidered = false;
    bool m_openedNew = false;   // opened for a new document or a copy, not on a stored one
    bool m_edited = false;      // the user has changed something in the window
    int m_heldLevel = 0;        // the transaction level of the hold of a new document (0: none)
    bool m_dayHeld = false;     // the hold is of a stored day menu's changes
    QString m_dayAsStored;      // that day menu as stored when the hold began
    QString m_dayLinesAsStored; // and its lines with their counts
    std::unique_ptr<UnfinishedAction> m_dayHoldAction;   // what a kill during that hold is told as
    QString m_titleText;
    QString m_currency;
    int m_typeMenuStatus = 0;

    QToolBar* m_toolbar = nullptr;
    QHash<QString, QAction*> m_actions;
    QToolBar* m_costBar = nullptr;
    // Both bars go on in rows where the window is narrower than their commands.
    ToolBarRows* m_toolbarRows = nullptr;
    ToolBarRows* m_costRows = nullptr;
    // The form's arithmetic layout and the least size of its design.
    ArrangedLayout* m_arranged = nullptr;
    QSize m_least;
    // A day menu opened at its lines on a screen too low for its form: the form scrolls to them.
    bool m_scrollToLines = false;
    void scrollToLines();
    QAction* m_costMethodAction = nullptr;
    ComboBoxControl* m_costMethod = nullptr;
    QAction* m_menuTypeLabelAction = nullptr;
    QAction* m_menuTypeAction = nullptr;
    ComboBoxControl* m_menuType = nullptr;
    int m_menuTypeIndex = -1;   // the menu type shown, as its index in the list
    double m_dayMenuTotal = 0;  // the sum of the day menu's line sums as listed
    // A day menu with a menu-requirement: what its papers state its lines cost on ("по выданному со склада
    // расходом № 12 от 01.09.2026", or a planned basis not issued), else "".
    QString m_dayMenuPapersBasis;
    QFrame* m_frame = nullptr;
    FieldPanel* m_panel = nullptr;
    ListViewControl* m_list = nullptr;
    QLabel* m_total = nullptr;
    QFrame* m_commentFrame = nullptr;
    QLabel* m_commentLabel = nullptr;
    QLineEdit* m_comment = nullptr;
    QFrame* m_buttons = nullptr;
    QPushButton* m_ok = nullptr;
    QPushButton* m_cancel = nullptr;
    QPushButton* m_print = nullptr;
};

// Opens the store document editor for the program-wide opening values, modally, as the list windows
// do. Returns dialogResult.
bool OpenStoreDocumentEditor(QWidget* parent = nullptr);
