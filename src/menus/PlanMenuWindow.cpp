// The plan-menu window itself: its opening and closing, the plan-menu chosen, the switch between the
// lists and the grid, the grid's filling and headers and the deletion of the grid's selected cells.
#include "menus/PlanMenuWindow.h"
#include "menus/PlanMenuWindowParts.h"

#include "data/common/ActionLog.h"
#include "data/common/AppState.h"
#include "data/common/DbAccess.h"
#include "data/common/FailedAction.h"
#include "data/common/InstitutionParts.h"
#include "data/common/ListCatalogue.h"
#include "data/common/MainWindowHost.h"
#include "data/common/StoredWindowNames.h"
#include "data/common/WindowCodes.h"
#include "data/common/WindowRouter.h"
#include "data/views/GridWheelFilter.h"
#include "data/views/ListSortKey.h"
#include "data/views/ListViews.h"
#include "logic/planning/PlanMenuLists.h"
#include "nutrition/ListTableModel.h"
#include "logic/planning/PlanMenuPrintRules.h"
#include "platform/controls/ComboBoxControl.h"
#include "platform/controls/ListViewControl.h"
#include "platform/controls/ToolBarRows.h"
#include "platform/core/Messages.h"
#include "platform/core/Settings.h"
#include "platform/core/StatusReporter.h"
#include "platform/db/Database.h"
#include "platform/db/DbError.h"
#include "dialogs/RecordDialogEntry.h"

#include <QAction>
#include <QCheckBox>
#include <QCloseEvent>
#include <QHeaderView>
#include <QLabel>
#include <QMdiArea>
#include <QMenu>
#include <QMdiSubWindow>
#include <QPointer>
#include <QScrollBar>
#include <QSplitter>
#include <QTableWidget>
#include <QTimer>
#include <QToolBar>

#include <algorithm>
#include <iterator>
#include <utility>

using namespace planmenuwindow;

PlanMenuWindow::PlanMenuWindow(QWidget* parent)
    : QWidget(parent)
{
    setObjectName(StoredWindowNames::of(staticMetaObject.className()));
    AppState& s = appState();
    m_windowKind = s.windowCode > 0 ? s.windowCode : KindPlanMenu;
    m_justLoaded = true;
    setWindowTitle(kindWindowTitle(m_windowKind));
    s.typeMenuStatus = 2;
    buildControls();
    SetListViewColumns(*m_days, {QString(), QStringLiteral("День"), QStringLiteral("id")}, {0, 0, 0});
    m_days->setColumnWidthTwips(1, 10);
    m_days->setColumnWidthTwips(3, 0);
    refreshOnActivation();
    EnableGridMouseWheel(this);
    resize(900, 560);
}

PlanMenuWindow::~PlanMenuWindow()
{
    if (!m_unloaded)
        unload();
}

long long PlanMenuWindow::menuTypeId() const
{
    return m_menuType->currentIndex() >= 0 ? m_menuType->selectedKey(0) : 0;
}

long long PlanMenuWindow::selectedDayId() const
{
    return lastColumnId(*m_days, m_days->currentRow());
}

long long PlanMenuWindow::selectedLineId() const
{
    return lastColumnId(*m_dishes, m_dishes->currentRow());
}

void PlanMenuWindow::rememberMenuType()
{
    SaveSetting(kUser, QStringLiteral("DG") + QString::number(m_windowKind), QString::number(m_menuType->currentIndex()));
}

// ---- activation ------------------------------------------------------------------------------------

void PlanMenuWindow::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    auto* sub = qobject_cast<QMdiSubWindow*>(parentWidget());
    if (!sub || sub == m_connectedSub)
        return;
    m_connectedSub = sub;
    if (QMdiArea* area = sub->mdiArea()) {
        // Activation is counted when the plan-menu window comes in front of another child window, not when
        // the program returns from a dialog of its own.
        connect(area, &QMdiArea::subWindowActivated, this, [this, sub](QMdiSubWindow* now) {
            static QPointer<QMdiSubWindow> previous;
            const bool wasOurs = previous == sub;
            previous = now;
            if (m_unloaded)
                return;
            if (now == sub && !wasOurs)
                QTimer::singleShot(0, this, [this] { if (!m_unloaded) refreshOnActivation(); });
            else if (now && now != sub && wasOurs)
                rememberOnLeaving();
        });
    }
}

bool PlanMenuWindow::refreshOnActivation()
{
    if (m_activating)
        return true;
    m_activating = true;
    AppState& s = appState();
    if (MainWindowHost* host = MainWindowHost::instance())
        host->setSearchItemsEnabled(true);
    applyView();
    m_selecting = true;
    m_menuType->clear();
    FillList(*m_menuType, ListMenuTypes);
    m_menuType->setCurrentIndex(-1);
    m_selecting = false;
    m_menuType->setToolTip(QStringLiteral("Выберите тип меню"));
    if (!s.skipListRefresh) {
        const QString saved = GetSetting(kUser, QStringLiteral("DG") + QString::number(m_windowKind));
        // Until the user has chosen a plan-menu the window opens on the institution's own.
        int i = saved.trimmed().isEmpty() ? std::max(0, m_menuType->findKey(static_cast<int>(DatabaseFirstMenuType()))) : saved.toInt();
        const int count = m_menuType->count();
        if (i > count - 1)
            i = count - 1;
        if (count > 0 && i < 0)
            i = 0;
        if (i < -1)
            i = -1;
        if (i >= 0)
            m_menuType->setCurrentIndex(i);
    }
    if (!m_justLoaded)
        EnsureMenuTypeAndDays();
    if (!m_justLoaded && !m_gridViewMode && !s.skipListRefresh)
        RefreshListView();
    m_justLoaded = false;
    ApplyEditLock();
    if (std::exchange(m_focusAtOpen, false))
        focusWorkArea();
    WriteLog(QStringLiteral("Операция выполнена - обновление окна"));
    m_activating = false;
    return true;
}

// The window's keys (Insert, Enter, F9, Delete, the arrows) act on the grid, or on the lists with a day
// chosen: the window opens, and comes back from a change of view, with the focus there and not on the
// plan-menu's chooser, and the focus the window itself is given goes there too.
void PlanMenuWindow::focusWorkArea()
{
    if (m_gridViewMode) {
        setFocusProxy(m_grid);
        m_grid->setFocus();
        return;
    }
    if (m_days->currentRow() < 1 && m_days->rowCount() > 0) {
        m_days->setCurrentRow(1);
        showDayDishes(1);
    }
    setFocusProxy(m_days);
    m_days->setFocus();
}

void PlanMenuWindow::rememberOnLeaving()
{
    rememberMenuType();
}

QString PlanMenuWindow::actionsMenuName() const
{
    if (m_unloaded)
        return QString();
    return m_gridViewMode ? QStringLiteral("keyAct") : QStringLiteral("mnuDeySpr");
}

bool PlanMenuWindow::offersToolbarCommand(const QString& buttonKey) const
{
    const QAction* button = toolAction(buttonKey);
    return !button || (button->isVisible() && button->isEnabled());
}

void PlanMenuWindow::closeEvent(QCloseEvent* event)
{
    if (!m_unloaded)
        unload();
    QWidget::closeEvent(event);
}

void PlanMenuWindow::unload()
{
    m_unloaded = true;
    if (MainWindowHost* host = MainWindowHost::instance())
        host->setSearchItemsEnabled(false);
    if (MainWindowHost* host = MainWindowHost::instance())
        host->actionsMenuChanged();
    UnloadRecordDialog();
}

void PlanMenuWindow::switchMenuType()
{
    rememberMenuType();
    EnsureMenuTypeAndDays();
    m_typeMenuStatus = MenuTypeStatus(menuTypeId(), appState().typeMenuStatus);
    appState().typeMenuStatus = m_typeMenuStatus;
    if (m_gridViewMode && m_typeMenuStatus != 2)
        m_gridViewMode = false;
    applyView();
    if (m_gridViewMode) {
        appState().eaterListTypeMenuId = menuTypeId();
        m_selecting = true;
        m_eaterType->clear();
        FillList(*m_eaterType, ListMenuEaterTypes);
        m_eaterType->setCurrentIndex(m_eaterType->count() > 0 ? 0 : -1);
        m_selecting = false;
        m_keepCopy = true;
        FillPlanMenuGrid(false, false);
        m_keepCopy = false;
        if (m_copyPending)
            setStatus(QStringLiteral("Скопированное можно вставить в этот план-меню: укажите ячейку и выберите \"Вставить\""));
    } else {
        ref();
    }
}

void PlanMenuWindow::applyView()
{
    m_gridPane->setVisible(m_gridViewMode);
    m_listPane->setVisible(!m_gridViewMode);
    // The lists share their height a third to the days, two thirds to the dishes, when they come into view
    // with none of it given out yet.
    if (auto* lists = qobject_cast<QSplitter*>(m_days->parentWidget()); lists && !m_gridViewMode) {
        const QList<int> sizes = lists->sizes();
        if (sizes.size() == 2 && (sizes[0] < m_days->minimumHeight() || sizes[1] == 0)) {
            const int total = std::max(sizes[0] + sizes[1], 3 * m_days->minimumHeight());
            lists->setSizes({total / 3, total - total / 3});
        }
    }
    m_eaterAction->setVisible(m_gridViewMode);
    for (QAction* action : m_toolbarRows->actions() + m_choiceRows->actions()) {
        const QString key = action->objectName();
        if (key == QLatin1String("keyTable"))
            action->setEnabled(m_gridViewMode);
        else if (key == QLatin1String("keyMap"))
            action->setEnabled(!m_gridViewMode);
        else if (key == QLatin1String("keyUp") || key == QLatin1String("keyDown")) {
            action->setVisible(!m_gridViewMode);
            action->setEnabled(!m_gridViewMode);
            action->setToolTip((key == QLatin1String("keyUp") ? QStringLiteral("Переместить блюдо вверх в ")
                                                              : QStringLiteral("Переместить блюдо вниз в "))
                               + (m_typeMenuStatus == 1 ? QStringLiteral("категории блюда") : QStringLiteral("приеме пищи")));
        } else if (key == QLatin1String("keyCopy1"))
            action->setVisible(!m_gridViewMode);
        else if (key == QLatin1String("keyAdd"))
            action->setToolTip(m_gridViewMode ? QStringLiteral("Добавить блюдо") : QStringLiteral("Новая запись"));
        else if (key == QLatin1String("keyEdit"))
            action->setToolTip(m_gridViewMode ? QStringLiteral("Изменить блюдо") : QStringLiteral("Изменить"));
        else if (key == QLatin1String("keyCut"))
            action->setVisible(m_gridViewMode);
        else if (key == QLatin1String("keyPaste")) {
            action->setVisible(m_gridViewMode);
            action->setEnabled(m_copyPending || m_cutPending);
        }
    }
    if (QAction* gridPrint = findChild<QAction*>(QStringLiteral("keyPrintPMP")))
        gridPrint->setVisible(m_gridViewMode);
    // The main window's actions menu of the shown view: the list one, or the grid one.
    if (!m_unloaded) {
        offerArrowMenusInActions();
        MainWindowHost::showActionsMenu(actionsMenuName());
    }
}

void PlanMenuWindow::offerArrowMenusInActions()
{
    // The analyses and the forms behind the toolbar's arrows stand in the grid's «Действия» as well, so that
    // Alt+Д and the menu key reach each of them: those of the plan-menu window active now.
    MainWindowHost* host = MainWindowHost::instance();
    if (QMenu* actions = host ? host->menu(QStringLiteral("keyAct")) : nullptr)
        offerArrowMenusIn(actions);
}

namespace {
const char* const kArrowMenu = "arrowMenuOfPlanMenu";
}

void PlanMenuWindow::withdrawArrowMenus(QMenu* actions)
{
    for (QAction* a : actions->actions()) {
        if (!a->property(kArrowMenu).toBool())
            continue;
        if (a->isSeparator())
            delete a;
        else
            actions->removeAction(a);
    }
}

void PlanMenuWindow::offerArrowMenusIn(QMenu* actions)
{
    withdrawArrowMenus(actions);
    actions->addSeparator()->setProperty(kArrowMenu, true);
    for (const QString& key : {QStringLiteral("keyAn"), QStringLiteral("PrintV")}) {
        QAction* button = toolAction(key);
        if (!button || !button->menu())
            continue;
        button->menu()->setTitle(button->text());
        QAction* entry = actions->addMenu(button->menu());
        entry->setProperty(kArrowMenu, true);
        entry->setEnabled(button->isEnabled());
    }
}

void PlanMenuWindow::FillPlanMenuGrid(bool restoreCell, bool keepFocus)
{
    setStatus(QStringLiteral("Идет заполнение планшета."));
    m_filling = true;
    // Another plan-menu chosen keeps a pending copy (its marked cell belonged to the other grid).
    if (m_keepCopy && m_copyPending) {
        m_cutPending = false;
        m_markRow = m_markColumn = -1;
    } else {
        clearPending();
    }
    const int width = GetSetting(kUser, QStringLiteral("minWidthRows"), QStringLiteral("2450")).toInt();
    const long long eater = m_eaterType->currentIndex() >= 0 ? m_eaterType->selectedKey(0) : 0;
    m_gridModel = BuildPlanMenuGrid(menuTypeId(), eater, restoreCell ? appState().planMenuCellId : 0, keepFocus,
                                    m_grid->currentRow(), m_grid->currentColumn(), width > 0 ? width : 2450);
    const PlanMenuGrid& g = m_gridModel;
    m_grid->setUpdatesEnabled(false);
    m_grid->clear();
    m_grid->clearSpans();
    m_grid->setRowCount(g.rowCount);
    m_grid->setColumnCount(g.columnCount);
    const QColor face = palette().color(QPalette::Button);
    for (int r = 0; r < g.rowCount; ++r) {
        m_grid->setRowHeight(r, g.rowHeights[r] / 15);
        // Spacer rows and separator columns have no size: hidden, the cursor keys step over them.
        m_grid->setRowHidden(r, g.rowHeights[r] == 0);
        for (int c = 0; c < g.columnCount; ++c) {
            const PlanMenuGridCell& cell = g.cells[r][c];
            auto* item = new QTableWidgetItem(cell.text);
            if (cell.header)
                item->setBackground(face);
            if (cell.bold) {
                QFont f = item->font();
                f.setBold(true);
                item->setFont(f);
            }
            if (cell.centred)
                item->setTextAlignment(Qt::AlignCenter);
            if (cell.red)
                item->setForeground(QColor(255, 0, 0));
            m_grid->setItem(r, c, item);
        }
    }
    for (int c = 0; c < g.columnCount; ++c) {
        m_grid->setColumnWidth(c, g.columnWidths[c] / 15);
        m_grid->setColumnHidden(c, g.columnWidths[c] == 0);
    }
    for (const PlanMenuGridSpan& span : g.spans)
        m_grid->setSpan(span.row, span.column, span.rowSpan, span.columnSpan);
    applyGridHeaders();
    m_grid->setUpdatesEnabled(true);
    // The grid opens at its start; the focus cell is then brought into view if it lies further on.
    m_grid->scrollToTop();
    m_grid->horizontalScrollBar()->setValue(0);
    if (g.focusRow < g.rowCount && g.focusColumn < g.columnCount) {
        // Choosing the first dish must not scroll: a grid without its full size yet would put that dish at its
        // top and hide the first meal's caption. Only a cell the user worked in is brought into view.
        const bool autoScroll = m_grid->hasAutoScroll();
        m_grid->setAutoScroll(false);
        m_grid->setCurrentCell(g.focusRow, g.focusColumn);
        m_grid->setAutoScroll(autoScroll);
        if (restoreCell || keepFocus)
            m_grid->scrollToItem(m_grid->item(g.focusRow, g.focusColumn), QAbstractItemView::EnsureVisible);
    }
    m_filling = false;
    followCurrentCell();
    setStatus(QString());

}

void PlanMenuWindow::applyGridHeaders()
{
    const PlanMenuGrid& g = m_gridModel;
    // Row 0 (day names) and column 0 (ordinals) become the headers; the header of a day's output column
    // stays empty, the day name standing over its dish column.
    for (int c = 0; c < g.columnCount; ++c) {
        const PlanMenuGridCell& cell = g.cells[0][c];
        const bool dishColumn = c > 0 && (c - 1) % 3 == 0;
        auto* header = new QTableWidgetItem(dishColumn ? cell.text : QString());
        if (cell.red)
            header->setForeground(QColor(255, 0, 0));
        m_grid->setHorizontalHeaderItem(c, header);
    }
    for (int r = 0; r < g.rowCount; ++r)
        m_grid->setVerticalHeaderItem(r, new QTableWidgetItem(g.cells[r][0].text));
    m_grid->setRowHidden(0, true);
    m_grid->setColumnHidden(0, true);
    m_grid->verticalHeader()->setMinimumWidth(g.columnWidths[0] / 15);
    // An output column is at least as wide as its widest value, so no share or volume is cut short.
    const QFontMetrics metrics(m_grid->font());
    for (int c = 2; c < g.columnCount; c += 3) {
        int width = g.columnWidths[c] / 15;
        for (int r = 1; r < g.rowCount; ++r) {
            const PlanMenuGridCell& cell = g.cells[r][c];
            if (cell.text.isEmpty())
                continue;
            QFont font = m_grid->font();
            font.setBold(cell.bold);
            width = std::max(width, QFontMetrics(font).horizontalAdvance(cell.text) + 2 * metrics.averageCharWidth());
        }
        m_grid->setColumnWidth(c, width);
    }
}

void PlanMenuWindow::DeleteGridSelection()
{
    if (PlanMenuEditLocked()) {
        ShowEditLockMessage();
        return;
    }
    const int row = m_grid->currentRow();
    const int column = m_grid->currentColumn();
    const PlanMenuCellIds ids = ResolveGridCell(m_gridModel, row, column);
    const PlanMenuGridCell* cell = m_gridModel.cell(row, column);
    const QString text = cell ? cell->text : QString();
    if ((text.isEmpty() && ids.cardId == 0) || (ids.dayId == 0 && ids.mealId == 0 && ids.cardId == 0)
        || ((text.contains(QStringLiteral("Суммарный объем")) || text.contains(QStringLiteral("Калорийность")))
            && ids.cardId == 0)) {
        Messages::info(QStringLiteral("Невозможно выполнить операцию. Для удаления выделите ячейку с блюдом, приемом пищи "
                                      "или плановым днем."));
        return;
    }
    QString question;
    QString sql;
    db::SqlParams params;
    if (ids.lineId != 0) {
        question = QStringLiteral("Удалить выбранное блюдо?");
        sql = QStringLiteral("DELETE plan_menu.* From plan_menu WHERE id=?;");
        params = {ids.lineId};
    } else if (ids.mealId != 0) {
        question = QStringLiteral("Удалить все блюда из выбранного приема пищи?");
        sql = QStringLiteral("DELETE plan_menu.* From plan_menu WHERE id_day=? and id_eating=?;");
        params = {ids.dayId, ids.mealId};
    } else {
        question = QStringLiteral("Удалить все блюда из выбранного дня?");
        sql = QStringLiteral("DELETE plan_menu.* From plan_menu WHERE id_day=?;");
        params = {ids.dayId};
    }
    if (Messages::show(question, MsgIcon::Question, MsgButtons::YesNo, MsgAnswer::No) != MsgAnswer::Yes) {
        setStatus(QStringLiteral("Отменено пользователем"));
        return;
    }
    try {
        if (db::Database* d = currentDatabase())
            d->execute(sql, params);
    } catch (const db::DbError& error) {
        if (!FailedAction::tellFileFailure(error))
            Messages::warning(QStringLiteral("Не удалось удалить: ") + error.message());
        setStatus(QStringLiteral("Удаление не выполнено"));
        return;
    }
    setStatus(QStringLiteral("Удаление выполнено"));
    FillPlanMenuGrid(false, true);
}

void PlanMenuWindow::EnsureMenuTypeAndDays()
{
    AppState& s = appState();
    if (m_menuType->currentIndex() < 0) {
        if (m_justLoaded)
            return;
        s.windowCode = KindMenuTypes;
        s.currentRecordId = 0;
        s.copyRecord = false;
        ShowRecordDialog(this);
        s.windowCode = KindPlanMenu;
        m_windowKind = KindPlanMenu;
        if (s.currentRecordId > 0) {
            m_selecting = true;
            m_menuType->clear();
            FillList(*m_menuType, ListMenuTypes);
            m_selecting = false;
            if (m_menuType->count() > 0)
                m_menuType->setCurrentIndex(0);
        }
        return;
    }
    if (m_justLoaded)
        return;
    if (CreateMissingPlanDays(menuTypeId(), 0))
        ref();
}

