#pragma once
#include "data/common/ChildWindowCommands.h"
#include "logic/planning/ProductReplacementRules.h"
#include "logic/planning/MenuReqCommands.h"
#include "logic/planning/MenuReqGrid.h"
#include "logic/planning/MenuReqLayout.h"
#include "logic/planning/MenuReqPanel.h"
#include "logic/stock/ShortageReport.h"

#include <QWidget>
#include <functional>

class ComboBoxControl;
class ListViewControl;
class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QScrollArea;
class QTableWidget;
class QToolBar;
class QToolButton;
class QAction;

// What the menu-requirement windows share with their dialogs and with each other: the product to bring
// forward after a line was changed or replaced, the current product's name, and the line handed to the
// replacement dialog.
struct MenuReqProgramState {
    long long pendingProductId = 0;
    QString selectedProductName;
    ProductReplacementLine form1Line;
};
MenuReqProgramState& menuReqProgramState();

// The dialogs the window opens for a line; tests put stand-ins here. Empty: the record dialog (codes 45
// and 46 on the program-wide line values) and the replacement dialog.
struct MenuReqDialogHooks {
    std::function<void()> lineDialog;
    std::function<void(const ProductReplacementLine&)> replacementDialog;
};
MenuReqDialogHooks& menuReqDialogHooks();

// The menu-requirement window (code 50): one work copy of one day menu as a product-by-dish grid in
// three layouts, the product list with its shortages, the information panel and the total cost; it
// saves, approves, performs the expense and computes the copy anew, and asks what to do with unsaved
// changes when it closes. Each opening makes a new window with its own copy.
class MenuReqWindow : public QWidget, public ChildWindowCommands {
    Q_OBJECT
public:
    explicit MenuReqWindow(QWidget* parent = nullptr);
    ~MenuReqWindow() override;

    bool ref() override;
    bool refreshOnActivation() override;
    bool runToolbarCommand(const QString& key) override;
    bool printWindow() override;
    // The window's own «Действия» on the main window's bar: its toolbar's commands with the forms of
    // «Печать» as a submenu.
    QString actionsMenuName() const override;
    void showChosenEaters();
    void refillShortageList();
    void saveAndClose();
    void showCellPanel(bool skladObnv = false);
    void openLineDialog();
    void replaceProduct();
    void followListProduct();
    // Chooses an item of a selector from code; its click action runs as a user's choice does.
    void chooseEaterChoice(int index);
    void chooseDisplayMode(int index);
    void chooseShortageFilter(int index);
    void chooseStore(int index);
    void setShowAllDishes(bool on);
    // Saves the copy as a draft, asking nothing, and drops the changed mark; the day menu's status follows
    // only without store accounting. No control of the window runs it.
    void SaveWithShownTotal();
    // Runs one print menu item.
    void runToolbarMenuCommand(const QString& key);
    // "Нехватка продуктов": the products whose need goes beyond what the store can issue at the day
    // menu's date, with need, balance and shortage, as a table the user can copy or print.
    ShortageReport shortageReport();
    void showShortages();

    // State for callers and tests.
    long long workId() const { return m_workId; }
    long long dayMenuId() const { return m_dayMenuId; }
    long long savedId() const { return m_savedId; }
    const MenuReqGrid& gridModel() const { return m_grid; }
    const MenuReqPanelTexts& panel() const { return m_panel; }
    const MenuReqChangeState& changeState() const { return m_change; }
    QString baseCaption() const { return m_baseCaption; }
    QTableWidget* grid() const { return m_gridTable; }
    // The strip that keeps the grid's «Итого» rows in view (shown by eater types and for one type).
    QTableWidget* totalsRows() const { return m_totalsTable; }
    ListViewControl* productList() const { return m_list; }
    ComboBoxControl* eaterChoice() const { return m_eaterChoice; }
    ComboBoxControl* displayMode() const { return m_cmPar; }
    ComboBoxControl* shortageFilter() const { return m_shortageCombo; }
    ComboBoxControl* storeChoice() const { return m_storeChoice; }
    QCheckBox* allDishes() const { return m_allDishesCheck; }
    QLineEdit* totalText() const { return m_summText; }
    QLabel* totalCaption() const { return m_sumLabel; }
    QPushButton* replaceButton() const { return m_replaceButton; }
    QPushButton* saveAndCloseButton() const { return m_saveAndCloseButton; }
    QMenu* printMenu() const { return m_printMenu; }
    QToolBar* toolbar() const { return m_toolbar; }
    double extraColumnWidth() const { return m_extraColumnWidth; }
    // Selects grid cell (row, column) as a click does.
    void selectCell(int row, int column);
    // Selects the product list's row of `productId` as a click does.
    void selectProduct(long long productId);
    // Never narrower than the widest control of the row of choices, which wraps but keeps each whole.
    QSize minimumSizeHint() const override;

protected:
    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildControls();
    // Puts the toolbar's commands and the print forms into the main window's «Действия» of this window.
    void offerActionsMenu();
    void load();
    void updateCaption();
    bool storeAccounting() const;
    void reloadLines();
    void FillShortageList();
    void fillGrid();
    void paintGrid();
    void fitGridHeader();
    // Where the grid cannot show all its rows at their design height but can at the height their texts
    // need, its product and total rows give up the difference, so that the total under them stays in view.
    void fitGridRows();
    // Whether grid cell (row, column) holds a quantity of a product: under the headings, before the
    // totals' rows and column.
    bool isProductCell(int row, int column) const;
    // The keyboard comes into the grid on a product's cell: the one it left, else the first shown.
    void enterGridAtProduct();
    void applyPanel(const MenuReqPanelTexts& texts);
    void arrangeControls();
    int fitInfoPanel(int width);
    int gridLeastHeight() const;
    void pinTotals();
    void placeInfoPanel(bool onePairALine);
    void refreshBalances();
    void switchStore();
    void rememberAllDishes();
    // Follows the product list's current row where it stands on another product than the one the grid and
    // the panel show (once a filling of the list is over).
    void followMovedProduct();
    long long selectedListProductId() const;
    QString selectedListProductName() const;
    // Asks about the changes and leaves the window's work; false when the user stays in the window.
    bool unload();
    // The save with a status and the day-menu flag; false when it failed (the user has been told) or the
    // user kept the day's issue. A draft save that would take back an executed expense first asks the day
    // menu's question (DayMenuDraftAgreed) unless `askTakeBack` is false (the expense issued anew by the
    // same action, which its editor's OK keeps or drops); "Нет" writes nothing and sets m_takeBackRefused.
    bool save(const MenuReqSave& how, bool askTakeBack = true);
    // After "Нет" to taking the day's issue back: the window's changes stand as they were.
    void keepUnsaved(bool unsaved, bool marked);
    // The expense; true when it went ahead.
    bool expense();
    bool runPlan(MenuReqCommand command, bool storeOn, MsgAnswer answer, bool markBefore);
    // The menu-requirement forms print the saved document: one never saved, or changed since, is saved
    // as a draft first when the user agrees. False: nothing is to be printed.
    bool savedForPrint();
    // The total and its caption: what the expense issued, or the planned cost of the lines (the day's one cost).
    void showTotal();
    void afterExpense(bool closeWindow);
    // After "Отмена" in the expense editor: the stored menu-requirement loaded anew, unmarked, or the
    // window closed without a question where nothing was stored.
    void showStored();
    // True (after telling the user) when this copy, never stored, would be a second menu-requirement of a
    // day menu that has one.
    bool secondOfDayRefused();
    void recompute();
    // Computes the copy anew from the day menu, asking nothing; false when it could not be computed (the
    // user has been told why).
    bool recomputeNow();
    // Whether the copy still answers its day menu (MenuRequirementWork::answersDayMenu).
    bool answersDayMenu() const;
    // A copy its day menu has changed under is neither saved nor issued: the user is told and offered
    // «Обновить МТ». True when the command is not to go on.
    bool refusedAsStale();
    // At opening: a saved menu-requirement whose day menu has changed since it was computed says so and
    // offers «Обновить МТ».
    void offerRecomputeIfStale();
    // The grid's current cell and whether the keyboard was in the grid (or on «Заменить»), taken before a
    // refresh that a dialog's closing or the window's activation makes, and given back after it with the
    // panel and «Заменить» that follow the cell.
    struct GridPlace {
        int row = -1;
        int column = -1;
        bool focused = false;
    };
    GridPlace gridPlace() const;
    void restoreGridPlace(const GridPlace& place);
    void syncProgramIds();
    long long ownExpenseId() const;
    // The expense of the day's approved menu-requirement when it stands approved, else -1.
    long long approvedExpenseId() const;

    ComboBoxControl* m_eaterChoice = nullptr;
    ComboBoxControl* m_cmPar = nullptr;
    ComboBoxControl* m_shortageCombo = nullptr;
    ComboBoxControl* m_storeChoice = nullptr;
    QLabel* m_sumLabel = nullptr;
    QLineEdit* m_summText = nullptr;
    QPushButton* m_saveAndCloseButton = nullptr;
    QPushButton* m_replaceButton = nullptr;
    ListViewControl* m_list = nullptr;
    QCheckBox* m_allDishesCheck = nullptr;
    QTableWidget* m_gridTable = nullptr;
    // The grid's two «Итого» rows, kept under its rows in view however they scroll (a product's page).
    QTableWidget* m_totalsTable = nullptr;
    QGroupBox* m_infoPanel = nullptr;
    // The panel scrolls inside its place where the window is too low for it and the grid's rows together.
    QScrollArea* m_panelArea = nullptr;
    int m_panelNeed = 0;   // the height its lines take, in twips
    QWidget* m_choicesRow = nullptr;    // Рамка4: the choices, the total and "Сохранить и закрыть"
    QWidget* m_body = nullptr;
    QToolBar* m_toolbar = nullptr;
    QToolButton* m_den = nullptr;
    QMenu* m_printMenu = nullptr;
    QLabel* m_groupCaption = nullptr;   // Label6
    QLabel* m_values[8] = {};           // Label2, 11, 1, 17, 12, 13, 9, 10
    QLabel* m_captions[8] = {};
    bool m_onePairALine = false;

    long long m_workId = 0;
    bool m_takeBackRefused = false;   // the last save was refused at the question of taking the day's issue back
    bool m_saveRefused = false;   // the last save was refused as no menu-requirement of its day
    long long m_dayMenuId = 0;
    long long m_savedId = 0;
    bool m_listFilling = false;
    bool m_savingAndClosing = false;
    bool m_activating = false;
    bool m_unloaded = false;
    bool m_staleAtOpening = false;   // loaded from a saved menu-requirement its day menu has changed under
    bool m_editorWrote = false;      // the expense's editor was left by its OK (the expense approved or a draft)
    std::function<void()> m_issueReports;   // what the issue shows once the action is kept
    int m_shortageFilter = 0;
    QString m_listSelectedProductName;
    long long m_listSelectedProductId = 0;
    long long m_followedProductId = 0;
    double m_extraColumnWidth = 0;
    int m_listNamesWidth = 0;   // pixels the product list's longest name takes
    int m_typeMenuStatus = 2;
    QString m_baseCaption;
    MenuReqChangeState m_change;
    MenuReqGrid m_grid;
    MenuReqPanelTexts m_panel;
    MenuReqControlPlaces m_places;
    std::vector<MenuReqLine> m_lines;
};

// Registers the window with the router for code 50.
void RegisterMenuRequirementWindow();
