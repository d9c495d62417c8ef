#pragma once
#include "logic/lists/DetailRows.h"
#include "logic/lists/ListColumns.h"
#include "logic/lists/ListFilters.h"
#include "logic/lists/ListWindow.h"
#include "data/views/SearchableWindow.h"

#include <QTime>
#include <QWidget>
#include <memory>

class ComboBoxControl;
class ListViewControl;
class ListViewSearchRows;
class QAction;
class QCheckBox;
class QDateEdit;
class QMenu;
class QTabBar;
class QToolBar;
class ToolBarRows;
class QFrame;
class SearchRows;

// The list window: one reference book or document journal, chosen by the window code it is opened
// with. A master list of the records, for some codes a detail list under the selected record, a
// toolbar shaped for the code with the filters and the period, the status line and the "Действия"
// menu. The columns, queries and rows come from the plain logic of this folder; the commands are the
// slots of ListOperations.
class ListWindowWidget : public QWidget, public ListWindow, public SearchableWindow {
    Q_OBJECT
public:
    // Reads the code from the program-wide `windowCode` and loads itself; the first activation fills the
    // filters and the rows.
    explicit ListWindowWidget(QWidget* parent = nullptr);
    ~ListWindowWidget() override;

    // Members the main window and other windows call by name.
    bool ref() override;
    bool printWindow() override;
    bool runToolbarCommand(const QString& key) override;
    bool refreshOnActivation() override;
    QString actionsMenuName() const override;
    bool showSavedRecord(long long recordId) override;
    void saveFilterChoices();
    void fillDetailOfRow(int row);
    void SetIds();

    // ListWindow.
    QWidget* widget() override { return this; }
    int ownWindowCode() const override { return m_code; }
    ListViewControl& masterList() override { return *m_master; }
    // How many times the rows were filled since the window was made.
    int fillCount() const { return m_fillCount; }
    // Every row of the detail list: the rows of a list read a page at a time are all read first.
    ListViewControl& detailList() override;
    Which commandList() const override;
    QList<long long> selectedIds(Which which) const override;
    long long selectedId(Which which) const override;
    bool selectRowById(long long id) override;
    RowKind detailRowKind(int row) const override;
    std::optional<int> filterKey(int index) const override;
    bool chooseFilterKey(int index, int key) override;
    int filterCount(int index) const override;
    int filterIndex(int index) const override;
    QString filterText(int index) const override;
    QList<QPair<QString, int>> filterItems(int index) const override;
    QDate periodStart() const override;
    QDate periodEnd() const override;
    int masterSortColumn() const override { return m_masterSortColumn; }
    bool masterSortDescending() const override { return m_masterSortDescending; }
    void FillDetailList() override;

    // The master list as the rows "Найти..." and "Найти далее..." search; a list chosen by a first
    // filter (products by group, dishes by category) has that filter's choices as its sections, which a
    // search "Во всех разделах" walks.
    SearchRows& searchRows() override;
    SearchSections* searchSections() override;
    void showFoundRow() override;

    // Controls, for the shell and for tests.
    QToolBar* toolbar() const { return m_toolbar; }
    QAction* button(const QString& key) const;
    QAction* printMenuItem(const QString& key) const;
    ComboBoxControl* filter(int index) const { return m_filters[index]; }
    QDateEdit* picker(int index) const { return m_pickers[index]; }
    QTabBar* indicatorTabs() const { return m_tabs; }
    ListViewControl& indicatorList() { return *m_indicators; }
    QCheckBox* costCheck() const { return m_costCheck; }
    const ListCodeSetup& setup() const { return m_setup; }

    // The kind of the selected detail row as the dish commands read it: 0 a nested dish, 1 nothing to
    // open, 2 a product.
    static long& listDragState();

signals:
    void unloaded();

protected:
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void changeEvent(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Load.
    void buildControls();
    void buildToolbar();
    void shapeToolbar();
    void finishClosing();
    // Activation and filters.
    void refillFilters();
    void restoreFirstFilter();
    void restoreSecondFilter();
    void applyFilterChoice(int index);
    void applyTypedFilter(int index);
    void resetSearchToList();
    void positionOnProduct();
    // Puts the master list on the row of the product the user goes to (appState().gotoProductId).
    void goToProductRow();
    void reselectSaved();
    void setMainMenuItems();
    // Filling.
    void showRows(ListViewControl& lv, const std::vector<ListRow>& rows);
    // Store balances list their batches a page at a time: the next page (or every row left) is read
    // when the list is scrolled to its end, sorted, or read by a command.
    void fillMoreDetailRows(bool all);
    void applyMasterMark(const MasterMark& mark);
    // The kind of key the master list sorts by (ListSortKey), -1 when its sort column does not sort.
    int masterSortKind() const;
    void sortMaster();
    // Layout.
    void layOutControls();
    void sizeColumns(ListViewControl& lv, const ColumnSet& columns);
    void widenToTexts(ListViewControl& lv);
    // Selection, keys, sorting.
    void masterClick();
    void masterKeyUp(int key);
    void detailClick();
    void detailKeyUp(int key);
    void HandleListKey(int key, Qt::KeyboardModifiers modifiers, bool inDetail);
    void masterColumnClick(int column);
    void detailColumnClick(int column);
    void masterDoubleClick();
    void detailDoubleClick();
    void ShowListStatus(ListViewControl& lv);
    // Detail-row commands.
    void UpdateDetailRowCommands();
    void OpenDetailRowProduct();
    void GoToDetailRowRecord();
    void ShowActionsPopup();
    void openFromDishDetail();
    void reselectAfterRecalc(long long id);
    void runPrint(bool firstVariant);
    long long detailRowRecordId(int row) const;
    long long masterRowId(int row) const;
    bool available(const QString& key) const;
    void updateCommandStates();
    // Shows `period` in the period pickers without reloading.
    void setPeriod(const JournalPeriod& period);
    // Indicator tabs.
    void FillPlanMenuIndicators();

    int m_code = 0;
    ListCodeSetup m_setup;
    bool m_loadInProgress = true;
    bool m_firstActivation = true;
    bool m_focusListAtOpen = true;   // the first activation puts the focus on the list
    bool m_unloaded = false;
    bool m_filling = false;          // filters being refilled: their choice handling waits
    bool m_listLoading = false;
    int m_masterSelectedIndex = 0;
    int m_detailSelectedIndex = 0;
    long long m_detailOwner = -1;    // the master row id the detail list was last filled for
    DetailInputs m_detailInputs;     // what the detail list was filled for, and where its next page starts
    bool m_detailMore = false;       // rows follow the detail list's last page
    int m_detailTotal = -1;          // then the rows of the whole list, as the status line counts them
    int m_masterSortColumn = 1;
    bool m_masterSortDescending = false;
    int m_detailSortColumn = 0;
    bool m_detailSortDescending = false;
    QTime m_lastActivationTime = QTime(0, 0);
    int m_fillCount = 0;
    bool m_filledAtOpen = false;     // the opening's own activation filled the rows
    bool m_restoringFilters = false; // an activation chooses the filters again: the rows are filled after
    bool m_fillDeferred = false;     // a filter was chosen while restoring
    QString m_masterSource;

    QToolBar* m_toolbar = nullptr;
    ToolBarRows* m_toolbarRows = nullptr;
    QMenu* m_printMenu = nullptr;
    QFrame* m_filterFrame = nullptr;
    QAction* m_filterFrameAction = nullptr;
    ComboBoxControl* m_filters[2] = {nullptr, nullptr};
    QDateEdit* m_pickers[2] = {nullptr, nullptr};
    ListViewControl* m_master = nullptr;
    ListViewControl* m_detail = nullptr;
    ListViewControl* m_indicators = nullptr;
    QTabBar* m_tabs = nullptr;
    QFrame* m_indicatorFrame = nullptr;
    QCheckBox* m_costCheck = nullptr;
    ColumnSet m_indicatorColumns;
    std::unique_ptr<ListViewSearchRows> m_searchRows;
    std::unique_ptr<SearchSections> m_searchSections;
};
