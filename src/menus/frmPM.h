#pragma once
#include "data/common/ChildWindowCommands.h"

#include <QWidget>

#include "menus/PlanMenuGrid.h"

class ComboBoxControl;
class QTableWidget;
class ListViewControl;
class QMdiSubWindow;
class QToolBar;

// The plan-menu window (window code 6): the plan days of the menu type chosen in its combo, and the
// dish lines of the selected day grouped by meal or by dish category. Dishes are added, changed and
// copied through the record dialog and deleted from the dish list; the edit lock ("zapretPlM")
// refuses every change.
class frmPM : public QWidget, public ChildWindowCommands {
    Q_OBJECT
public:
    explicit frmPM(QWidget* parent = nullptr);
    ~frmPM() override;

    bool ref() override;
    bool Toolbar1_ButtonClick(const QString& key) override;
    bool Form_Activate() override;
    void Спр_ItemClick(int row);
    void SetIds();

    ComboBoxControl* menuTypeCombo() const { return m_menuType; }
    ListViewControl* dayList() const { return m_days; }
    ListViewControl* dishList() const { return m_dishes; }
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
    void Cm1_Click();
    void EnsureMenuTypeAndDays();
    void ShowDayDishes(int dayRow);
    void ShowDayDishOutputs(int dayRow);
    void fillDishes(int dayRow);
    void markDay(long long dayId);
    void ShowListStatus(ListViewControl& lv);
    void HandleListKey(int key, bool fromDishList);
    void Спр_DblClick();
    void Спр2_DblClick();
    void AddDish();
    void EditDish();
    void CopyListRow();
    void OpenPlanMenuRecord();
    void DeleteSelectedListRows();
    void MovePlanMenuLine(int direction);
    void DeletePlanMenu();
    void FillPlanMenuGrid(bool restoreCell, bool keepFocus);
    void DeleteGridSelection();
    void applyView();
    void Form_Deactivate();
    void Form_Unload();
    long long menuTypeId() const;
    long long selectedDayId() const;
    long long selectedLineId() const;
    void selectRowByLastColumn(ListViewControl& lv, long long id);
    void rememberMenuType();

    ComboBoxControl* m_menuType = nullptr;
    ListViewControl* m_days = nullptr;
    ListViewControl* m_dishes = nullptr;
    QToolBar* m_toolbar = nullptr;
    ComboBoxControl* m_eaterType = nullptr;
    QAction* m_eaterAction = nullptr;
    QTableWidget* m_grid = nullptr;
    PlanMenuGrid m_gridModel;
    bool m_gridViewMode = true;
    QWidget* m_listPane = nullptr;
    int m_windowKind = 6;
    bool m_justLoaded = true;
    bool m_activating = false;
    bool m_unloaded = false;
    bool m_selecting = false;
    int m_typeMenuStatus = 2;
    QMdiSubWindow* m_connectedSub = nullptr;
};
