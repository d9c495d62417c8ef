#pragma once
#include "data/common/ChildWindowCommands.h"

#include <QPoint>
#include <QWidget>

#include "logic/planning/PlanMenuGrid.h"
#include "nutrition/PlanMenuSwitches.h"

#include <map>
#include <memory>

class ComboBoxControl;
class QCheckBox;
class QLabel;
class QTabBar;
class QMenu;
class QTableWidget;
class ListViewControl;
class QMdiSubWindow;
class QToolBar;
class ToolBarRows;

// The plan-menu window (window code 6): the plan days of the menu type chosen in its combo, and the
// dish lines of the selected day grouped by meal or by dish category; or, for a menu type formed by
// meals, the grid of plan days by meals for one eater type. In the lists dishes are added, changed and
// copied through the record dialog; in the grid through the dish-selection dialog, and cut, copied,
// pasted and dragged between cells. A plan day can be copied into another plan-menu. The edit lock
// ("zapretPlM") refuses every change.
class PlanMenuWindow : public QWidget, public ChildWindowCommands {
    Q_OBJECT
public:
    explicit PlanMenuWindow(QWidget* parent = nullptr);
    ~PlanMenuWindow() override;

    bool ref() override;
    bool runToolbarCommand(const QString& key) override;
    bool refreshOnActivation() override;
    QString actionsMenuName() const override;
    bool offersToolbarCommand(const QString& buttonKey) const override;
    // The print command: the print question for the selected plan day; false while no printer is installed.
    bool printWindow() override;
    void showDayDishes(int row);
    void SetIds();
    // The grid's commands: the click on the current cell, the double-click, cut or copy of the current
    // cell, paste into it, the drop of the dragged dish on a cell, and the dish-selection dialog.
    void followCurrentCell();
    void openCellDish();
    void CutOrCopyCell(bool isCopy);
    void PasteDish();
    void dropDraggedDish(int row, int column);
    void OpenDishSelection(bool isNew);
    void CopyPlanDay();
    void runToolbarMenuCommand(const QString& key);
    bool copyPending() const { return m_copyPending; }
    bool cutPending() const { return m_cutPending; }
    QCheckBox* repeatCheck() const { return m_repeatCheck; }
    QAction* toolAction(const QString& key) const;

    ComboBoxControl* menuTypeCombo() const { return m_menuType; }
    ListViewControl* dayList() const { return m_days; }
    ListViewControl* dishList() const { return m_dishes; }
    ListViewControl* totalsList() const { return m_totals; }
    ListViewControl* indicatorList() const { return m_indicators; }
    QTabBar* totalsTabs() const { return m_tabs; }
    QCheckBox* switchBox(PlanMenuSwitch box) const { return m_switchBoxes.at(box); }
    ComboBoxControl* eaterTypeCombo() const { return m_eaterType; }
    QTableWidget* grid() const { return m_grid; }
    const PlanMenuGrid& gridModel() const { return m_gridModel; }
    bool gridViewMode() const { return m_gridViewMode; }

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildControls();
    void switchMenuType();
    void EnsureMenuTypeAndDays();
    void ShowDayDishes(int dayRow);
    void ShowDayDishOutputs(int dayRow);
    void fillDishes(int dayRow);
    void markDay(long long dayId);
    void ShowListStatus(ListViewControl& lv);
    void HandleListKey(int key, bool fromDishList);
    void offerPlanDaysList();
    void openOrAddDish();
    void AddDish();
    void EditDish();
    void CopyListRow();
    void OpenPlanMenuRecord();
    void DeleteSelectedListRows();
    void MovePlanMenuLine(int direction);
    void DeletePlanMenu();
    void FillPlanMenuGrid(bool restoreCell, bool keepFocus);
    void applyGridHeaders();
    void DeleteGridSelection();
    void applyView();
    bool MoveDish(bool countEveryRow);
    bool repeatDeclined(long long cardId, long long dayId, bool countEveryRow, const QString& question);
    void clearPending();
    void markCell(int row, int column);
    void setDishCommands(bool enabled);
    void openTechCard();
    void startAnalysis(const QString& key);
    void showActionsMenu(const QPoint& globalPos);
    // Puts the menus of «Анализ» and «Печать» into the grid's «Действия».
    void offerArrowMenusInActions();
    // Puts them into `actions` after its own items, or takes them out again.
    void offerArrowMenusIn(QMenu* actions);
    static void withdrawArrowMenus(QMenu* actions);
    // The question "by dishes or by products" of «Печать» itself, and its print.
    void askAndPrint();
    bool gridViewportEvent(QEvent* event);
    void ApplyEditLock();
    void UpdateOpenCommands();
    void RefreshListView();
    void applyListWidths();
    void printFromMenu(const QString& key);
    void FindDishInReference();
    QWidget* buildIndicatorFrame();
    void buildTotalsFrame(QWidget* parent);
    void ShowPlanMenuTotals();
    void ShowCellIndicators();
    void fitIndicatorHeight();
    void stepRowNameWidth(int index);
    PlanMenuCellIds currentCellIds() const;
    long long selectedCardId() const;   // the dish of the grid cell, or of the selected dish line
    long long eaterTypeId() const;
    void rememberOnLeaving();
    void unload();
    long long menuTypeId() const;
    long long selectedDayId() const;
    long long selectedLineId() const;
    void selectRowByLastColumn(ListViewControl& lv, long long id);
    void rememberMenuType();
    void focusWorkArea();

    ComboBoxControl* m_menuType = nullptr;
    ListViewControl* m_days = nullptr;
    ListViewControl* m_dishes = nullptr;
    QToolBar* m_choiceBar = nullptr;
    QToolBar* m_toolbar = nullptr;
    ToolBarRows* m_choiceRows = nullptr;
    ToolBarRows* m_toolbarRows = nullptr;
    ComboBoxControl* m_eaterType = nullptr;
    QAction* m_eaterAction = nullptr;
    QTableWidget* m_grid = nullptr;
    PlanMenuGrid m_gridModel;
    bool m_gridViewMode = true;
    QWidget* m_listPane = nullptr;
    QWidget* m_gridPane = nullptr;
    // The totals of the list view under their tab strip, the indicators of the grid's cell, and the cost
    // and vitamin boxes of both, kept in step by the switches.
    QTabBar* m_tabs = nullptr;
    QWidget* m_totalsFrame = nullptr;
    ListViewControl* m_totals = nullptr;
    ListViewControl* m_indicators = nullptr;
    std::map<PlanMenuSwitch, QCheckBox*> m_switchBoxes;
    std::unique_ptr<PlanMenuSwitches> m_switches;
    int m_windowKind = 6;
    bool m_justLoaded = true;
    bool m_focusAtOpen = true;
    bool m_activating = false;
    bool m_unloaded = false;
    bool m_selecting = false;
    int m_typeMenuStatus = 2;
    QMdiSubWindow* m_connectedSub = nullptr;
    QCheckBox* m_repeatCheck = nullptr;
    QLabel* m_tooltip = nullptr;   // the ingredients of the dish under the mouse
    bool m_copyPending = false;
    bool m_cutPending = false;
    // What a copy took (dish line, meal, plan day): it stays when another plan-menu is chosen, so a
    // day or a dish can be pasted into that plan-menu.
    long long m_copiedCard = 0, m_copiedMeal = 0, m_copiedDay = 0, m_copiedLine = 0;
    bool m_keepCopy = false;
    int m_markRow = -1;
    int m_markColumn = -1;
    bool m_filling = false;
    QPoint m_pressPos;
    long long m_pressLine = 0;   // the dish line under a left press: a drag of it may start
    bool m_dragging = false;
    int m_listDragState = 0;
    int m_dayListIndex = 0;    // the rows last clicked in the day and dish lists, selected again on activation
    int m_dishListIndex = 0;   // 1: the selected dish line has no tech card, nothing to open or find
};
