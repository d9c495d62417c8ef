// The plan-menu window's keys and clicks: the keys of the lists and the grid, the double clicks of the
// lists and the commands of the toolbar's buttons.
#include "menus/PlanMenuWindow.h"

#include "data/common/ActionLog.h"
#include "data/common/AppState.h"
#include "data/common/InstitutionParts.h"
#include "data/common/WindowCodes.h"
#include "data/common/WindowRouter.h"
#include "data/views/GridWheelFilter.h"
#include "data/views/ListSortKey.h"
#include "data/views/ListViews.h"
#include "logic/planning/PlanMenuLists.h"
#include "menus/PlanMenuWindowParts.h"
#include "nutrition/ListTableModel.h"
#include "platform/controls/ComboBoxControl.h"
#include "platform/controls/ListViewControl.h"
#include "platform/core/Messages.h"
#include "platform/core/Settings.h"
#include "platform/db/Database.h"

#include <QAction>
#include <QCheckBox>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QMdiSubWindow>
#include <QTableWidget>
#include <QTimer>
#include <QToolBar>

#include <algorithm>
#include <iterator>

using namespace planmenuwindow;

// ---- keys and clicks -------------------------------------------------------------------------------

bool PlanMenuWindow::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_grid->viewport() && gridViewportEvent(event))
        return true;
    if (event->type() == QEvent::Resize && (watched == m_days->viewport() || watched == m_dishes->viewport()))
        applyListWidths();
    if (event->type() == QEvent::KeyPress && watched == m_grid) {
        auto* key = static_cast<QKeyEvent*>(event);
        const bool modified = key->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier);
        const int k = key->key();
        if (modified) {
            if (k == Qt::Key_C)
                CutOrCopyCell(true);
            else if (k == Qt::Key_V)
                PasteDish();
            else if (k == Qt::Key_X)
                CutOrCopyCell(false);
            else
                return false;
            return true;
        }
        switch (k) {
        case Qt::Key_Delete: DeleteGridSelection(); return true;
        case Qt::Key_Return:
        case Qt::Key_Enter: openCellDish(); return true;
        case Qt::Key_Insert: AddDish(); return true;
        case Qt::Key_F9: CutOrCopyCell(true); return true;
        case Qt::Key_Escape:
            if (m_copyPending || m_cutPending) {
                FillPlanMenuGrid(false, false);
                setStatus(QStringLiteral("Операция отменена пользователем"));
            }
            return true;
        default: break;
        }
    }
    if (event->type() == QEvent::KeyPress && (watched == m_days || watched == m_dishes)) {
        auto* key = static_cast<QKeyEvent*>(event);
        const bool fromDishes = watched == m_dishes;
        const int k = key->key();
        if (k == Qt::Key_Insert || k == Qt::Key_Return || k == Qt::Key_Enter || k == Qt::Key_F9 || k == Qt::Key_Delete) {
            if (key->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier))
                return true;
            HandleListKey(k, fromDishes);
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void PlanMenuWindow::HandleListKey(int key, bool fromDishList)
{
    const bool enter = key == Qt::Key_Return || key == Qt::Key_Enter;
    if (enter && !fromDishList) {
        m_dishes->setFocus();
        return;
    }
    if (PlanMenuEditLocked()) {
        ShowEditLockMessage();
        return;
    }
    if (key == Qt::Key_Insert)
        AddDish();
    else if (enter)
        EditDish();
    else if (key == Qt::Key_F9)
        CopyListRow();
    else if (key == Qt::Key_Delete) {
        if (fromDishList)
            DeleteSelectedListRows();
        else
            offerPlanDaysList();
    }
}

void PlanMenuWindow::offerPlanDaysList()
{
    if (PlanMenuEditLocked()) {
        ShowEditLockMessage();
        return;
    }
    if (Messages::show(QStringLiteral("Плановые дни редактируются в справочнике плановых дней. Открыть справочник?"),
                       MsgIcon::Warning, MsgButtons::YesNo, MsgAnswer::No)
        != MsgAnswer::Yes)
        return;
    AppState& s = appState();
    s.windowCode = KindPlanDays;
    SaveSetting(kUser, QStringLiteral("DG") + QString::number(KindPlanDays), QString::number(m_menuType->currentIndex()));
    OpenReferenceWindow(false);
    s.windowCode = KindPlanMenu;
}

void PlanMenuWindow::openOrAddDish()
{
    if (PlanMenuEditLocked()) {
        ShowEditLockMessage();
        return;
    }
    if (m_dishes->rowCount() == 0)
        AddDish();
    else
        EditDish();
}

bool PlanMenuWindow::runToolbarCommand(const QString& key)
{
    WriteLog(QStringLiteral("Кнопка тулбара ") + key + QStringLiteral(" (") + windowTitle() + QStringLiteral(")"));
    const bool editing = key == QLatin1String("keyAdd") || key == QLatin1String("keyEdit")
        || key == QLatin1String("keyCopy") || key == QLatin1String("keyDel") || key == QLatin1String("keyDelAll")
        || key == QLatin1String("keyUp") || key == QLatin1String("keyDown") || key == QLatin1String("keyCopy1");
    if (editing && PlanMenuEditLocked()) {
        ShowEditLockMessage();
        return true;
    }
    appState().copyRecord = false;
    if (key == QLatin1String("keyAdd"))
        AddDish();
    else if (key == QLatin1String("keyEdit") && m_gridViewMode)
        openCellDish();   // as Enter on the cell: the dish opened, an empty place offered a new one
    else if (key == QLatin1String("keyEdit"))
        EditDish();
    else if (key == QLatin1String("keyCopy") && m_gridViewMode)
        CutOrCopyCell(true);
    else if (key == QLatin1String("keyCopy"))
        CopyListRow();
    else if (key == QLatin1String("keyCut"))
        CutOrCopyCell(false);
    else if (key == QLatin1String("keyPaste"))
        PasteDish();
    else if (key == QLatin1String("keyCopy1"))
        CopyPlanDay();
    else if (key == QLatin1String("keyFind"))
        openTechCard();
    else if (key == QLatin1String("keyAn"))
        startAnalysis(QStringLiteral("keyAnn"));
    else if (key == QLatin1String("PrintV"))
        askAndPrint();
    else if (key == QLatin1String("keyDel") && m_gridViewMode)
        DeleteGridSelection();
    else if (key == QLatin1String("keyTable") || key == QLatin1String("keyMap")) {
        m_gridViewMode = key == QLatin1String("keyMap") && MenuTypeStatus(menuTypeId(), m_typeMenuStatus) == 2;
        rememberMenuType();
        refreshOnActivation();
        focusWorkArea();
    } else if (key == QLatin1String("keyDel")) {
        if (m_days->hasFocus())
            offerPlanDaysList();
        else
            DeleteSelectedListRows();
    } else if (key == QLatin1String("keyDelAll"))
        DeletePlanMenu();
    else if (key == QLatin1String("keyUp") && !m_gridViewMode)
        MovePlanMenuLine(0);
    else if (key == QLatin1String("keyDown") && !m_gridViewMode)
        MovePlanMenuLine(1);
    else
        return false;
    return true;
}
