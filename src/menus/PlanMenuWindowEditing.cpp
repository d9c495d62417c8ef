// The plan-menu window's grid editing: the click that publishes the dish of a cell, the dish-selection
// dialog, cut, copy and paste of cells, the drag of a dish onto another cell, the ingredient tool tip,
// the copy of a plan day into another plan-menu, the tech card and the analyses of the toolbar.
#include "menus/PlanMenuWindow.h"
#include "platform/core/WindowWork.h"
#include "menus/PlanMenuWindowParts.h"

#include "data/common/ActionLog.h"
#include "data/common/AppState.h"
#include "data/common/DbAccess.h"
#include "data/common/FailedAction.h"
#include "data/common/ListCatalogue.h"
#include "data/common/MainWindowHost.h"
#include "data/common/WindowCodes.h"
#include "data/common/WindowRouter.h"
#include "logic/planning/AnalysisLaunchers.h"
#include "logic/planning/PlanDayTools.h"
#include "logic/planning/PlanMenuDays.h"
#include "logic/planning/PlanMenuEditing.h"
#include "logic/planning/PlanMenuLists.h"
#include "logic/planning/PlanMenuPrintRules.h"
#include "menus/DishSelectionDialog.h"
#include "platform/controls/ComboBoxControl.h"
#include "platform/controls/ListViewControl.h"
#include "platform/controls/ToolBarRows.h"
#include "platform/core/Messages.h"
#include "platform/core/StatusReporter.h"
#include "platform/db/Database.h"
#include "platform/db/DbError.h"
#include "platform/db/JetValue.h"
#include "platform/db/Recordset.h"
#include "dialogs/InputCodes.h"
#include "dialogs/RecordDialogEntry.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QTableWidget>
#include <QToolBar>

using namespace planmenuwindow;

namespace {

// Each grid action here starts from the ids of the current cell: card, meal, day and plan line. A
// click publishes the ids of a dish in the shared AppState, where the dialogs, the paste and the
// move read them. Cut, copy and drag act on those published ids, while the target is taken from
// the grid's current cell at the moment of paste or drop. A copy also keeps its ids in the window
// and puts them back before it pastes. Printing, analyses and reference windows likewise get their
// input through AppState fields, which must be set before the call.
const QString kPasteRefusal =
    QStringLiteral("Невозможно выполнить операцию. Выберите ячейку с блюдом, приемом пищи или плановым днем.");

// The items of a list of the catalogue, as the chooser offers them.
std::vector<MenuTypeChoiceItem> choiceItems(int listType, int id1)
{
    // Without an open database the list stays empty; CopyPlanDay tests for that before it offers a
    // choice.
    std::vector<MenuTypeChoiceItem> items;
    db::Database* d = currentDatabase();
    if (!d)
        return items;
    // The names of the key and text columns come from the same catalogue entry as the query, so
    // all three calls must get the same list type and id1.
    const QString key = FillListSql(listType, ListSqlKeyField, id1);
    const QString shown = FillListSql(listType, ListSqlShownField, id1);
    try {
        auto rs = d->openRecordset(FillListSql(listType, ListSqlQuery, id1), db::RecordsetType::Snapshot);
        for (; !rs->eof(); rs->moveNext())
            items.push_back({db::JetValue::toText(rs->value(shown)), rs->value(key).toLongLong()});
    } catch (const db::DbError&) {
    }
    return items;
}

// Gives the row to preselect in a chooser. An id that is not in the list falls back to the first
// row, and an empty list gives -1. With ids 4, 7 and 9, id 7 gives 1 and id 5 gives 0.
int indexOfId(const std::vector<MenuTypeChoiceItem>& items, long long id)
{
    for (std::size_t i = 0; i < items.size(); ++i)
        if (items[i].id == id)
            return static_cast<int>(i);
    return items.empty() ? -1 : 0;
}

}  // namespace

// Looks in the main toolbar rows first and then in the choice rows, so a key present in both
// resolves to the main toolbar. The result can be null when neither row holds the key.
QAction* PlanMenuWindow::toolAction(const QString& key) const
{
    if (QAction* action = m_toolbarRows->action(key))
        return action;
    return m_choiceRows->action(key);
}

// Returns 0 when no eater type is chosen, so selectedKey is asked only with a valid selection.
long long PlanMenuWindow::eaterTypeId() const
{
    return m_eaterType->currentIndex() >= 0 ? m_eaterType->selectedKey(0) : 0;
}

// Resolves the cell anew on each call. Code that moves the grid cursor must therefore call this
// after the move to get the target and before it to get the source.
PlanMenuCellIds PlanMenuWindow::currentCellIds() const
{
    return ResolveGridCell(m_gridModel, m_grid->currentRow(), m_grid->currentColumn());
}

// In the list view the card id is the text of the last column. Rows below 1 give 0, and so does
// text that is not a number, so callers treat values up to 0 as no dish.
long long PlanMenuWindow::selectedCardId() const
{
    if (m_gridViewMode)
        return currentCellIds().cardId;
    if (m_dishes->currentRow() < 1)
        return 0;
    return m_dishes->text(m_dishes->currentRow(), m_dishes->columnCount() - 1).trimmed().toLongLong();
}

void PlanMenuWindow::setDishCommands(bool enabled)
{
    // Opening and cutting need a dish; with none selected a paste waits for another cell in the grid.
    if (QAction* action = toolAction(QStringLiteral("keyFind")))
        action->setEnabled(enabled);
    // The host may be absent, in which case only the window's own toolbar is updated.
    MainWindowHost* host = MainWindowHost::instance();
    for (const char* name : {"mnuDS0", "mnuOpenPM"})
        if (QAction* item = host ? host->menuItem(QLatin1String(name)) : nullptr)
            item->setEnabled(enabled);
    // Cut belongs to the grid view, so in the list view its state is left to ApplyEditLock.
    if (!m_gridViewMode)
        return;
    // The lock outweighs the selection: a selected dish in a locked plan still leaves Cut
    // disabled.
    if (QAction* cut = toolAction(QStringLiteral("keyCut")))
        cut->setEnabled(enabled && !PlanMenuEditLocked());
    if (QAction* item = host ? host->menuItem(QStringLiteral("mnuCutPM")) : nullptr)
        item->setEnabled(enabled && !PlanMenuEditLocked());
}

// Brings the toolbar, the main menu and the title in line with the edit lock. It knows nothing of
// the selected cell, so followCurrentCell calls it first and narrows the dish commands afterwards.
void PlanMenuWindow::ApplyEditLock()
{
    // openTechCard and FindDishInReference switch the window kind for the time of their call, and
    // the lock is not applied while another kind is set.
    if (m_windowKind != KindPlanMenu)
        return;
    const bool locked = PlanMenuEditLocked();
    for (const char* key : {"keyUp", "keyAdd", "keyEdit", "keyCopy", "keyCopy1", "keyDel", "keyDelAll", "keyDown", "keyCut"}) {
        QAction* action = toolAction(QLatin1String(key));
        // Moving a line up or down works in the list view only. In an unlocked grid keyAdd is
        // enabled while keyUp and keyDown stay disabled.
        const bool listOnly = qstrcmp(key, "keyUp") == 0 || qstrcmp(key, "keyDown") == 0;
        if (action)
            action->setEnabled(!locked && (!listOnly || !m_gridViewMode));
    }
    if (MainWindowHost* host = MainWindowHost::instance()) {
        for (const char* item : {"mnuDS1", "mnuDS2", "mnuDS3", "mnuDS4", "keyAddPM", "mnuEditPM", "mnuDelPM", "mnuCopyPM", "mnuCutPM"})
            if (QAction* action = host->menuItem(QLatin1String(item)))
                action->setEnabled(!locked);
        // The menu's Paste follows the toolbar's Paste, which this method leaves alone. Unlocking
        // therefore does not offer a paste when nothing has been cut or copied.
        if (QAction* paste = host->menuItem(QStringLiteral("mnuPastePM")))
            paste->setEnabled(!locked && toolAction(QStringLiteral("keyPaste"))->isEnabled());
    }
    setWindowTitle(locked ? QStringLiteral("План-меню - Закрыт доступ для редактирования") : QStringLiteral("План-меню"));
}

// ---- clicks ----------------------------------------------------------------------------------------

void PlanMenuWindow::followCurrentCell()
{
    // This must run before setDishCommands: it enables Cut for any cell of an unlocked plan, and
    // setDishCommands(false) below takes that back when the cell holds no dish.
    ApplyEditLock();
    if (m_menuType->currentIndex() < 0 || !m_gridViewMode)
        return;
    // While a cut or copy waits for its target, the published ids must stay those of the source.
    // Publishing the clicked cell here would make MoveDish take the target for the dish to move.
    if (m_copyPending || m_cutPending)
        return;
    AppState& s = appState();
    s.currentTypeMenuId = menuTypeId();
    ShowCellIndicators();
    m_tooltip->hide();
    if (PlanMenuEditLocked())
        return;
    const PlanMenuCellIds ids = currentCellIds();
    // A cell without a card only disables the dish commands; the ids published earlier are left as
    // they were.
    if (ids.cardId < 1) {
        setDishCommands(false);
        return;
    }
    // These four ids describe one cell and are published together. MoveDish and dropDraggedDish
    // later read them as the source of the move.
    s.planMenuCardId = ids.cardId;
    s.planMenuEatingId = ids.mealId;
    s.planMenuDayId = ids.dayId;
    s.planMenuCellId = ids.lineId;
    setDishCommands(true);
}

void PlanMenuWindow::openCellDish()
{
    m_copyPending = false;
    m_tooltip->hide();
    // The card id decides between the two ways: a filled cell opens its dish for editing, an empty
    // one starts a new dish.
    if (currentCellIds().cardId != 0)
        OpenDishSelection(false);
    else
        AddDish();
}

// Shows the main window's action menu at the given point. popup returns at once, so the chosen
// command runs after this method has ended.
void PlanMenuWindow::showActionsMenu(const QPoint& globalPos)
{
    MainWindowHost* host = MainWindowHost::instance();
    if (!host)
        return;
    if (QMenu* menu = host->menu(QStringLiteral("keyAct")))
        menu->popup(globalPos);
}

// ---- the dish-selection dialog -----------------------------------------------------------------------

void PlanMenuWindow::OpenDishSelection(bool isNew)
{
    if (PlanMenuEditLocked()) {
        ShowEditLockMessage();
        return;
    }
    // The dialog needs filled references, so nothing is published or opened when this check fails.
    if (!EnsureReferencesFilled(m_windowKind))
        return;
    UnloadRecordDialog();
    AppState& s = appState();
    // Without a chosen plan-menu the dialog gets type id 0 with status 2 instead of a status read
    // for a real plan-menu.
    if (m_menuType->currentIndex() >= 0) {
        s.typeMenuStatus = MenuTypeStatus(menuTypeId(), 2);
        s.currentTypeMenuId = menuTypeId();
    } else {
        s.typeMenuStatus = 2;
        s.currentTypeMenuId = 0;
    }
    s.currentTypeEatingId = eaterTypeId();
    EnsureMenuTypeAndDays();
    const PlanMenuCellIds ids = currentCellIds();
    s.planMenuCardId = isNew ? 0 : ids.cardId;
    s.planMenuEatingId = ids.mealId;
    s.planMenuDayId = ids.dayId;
    s.planMenuCellId = isNew ? 0 : ids.lineId;
    s.checkDishRepeats = m_repeatCheck->isChecked();
    s.windowCode = m_windowKind;
    {
        // The dialog is given only its parent, so all the AppState fields above must be set before
        // this point. The inner block destroys it before the grid is refilled.
        DishSelectionDialog dialog(this);
        dialog.exec();
    }
    // Acceptance is read from AppState and not from the return value of exec, and a dialog left
    // without a result causes no refill.
    if (s.dialogResult)
        FillPlanMenuGrid(true, false);
}

// ---- cut, copy, paste and drag -------------------------------------------------------------------------

void PlanMenuWindow::clearPending()
{
    // Ends both kinds of waiting operation together and disables Paste in the toolbar and the main
    // menu, so neither can start a paste without a source.
    m_copyPending = false;
    m_cutPending = false;
    m_markRow = m_markColumn = -1;
    if (QAction* paste = toolAction(QStringLiteral("keyPaste")))
        paste->setEnabled(false);
    if (MainWindowHost* host = MainWindowHost::instance())
        if (QAction* item = host->menuItem(QStringLiteral("mnuPastePM")))
            item->setEnabled(false);
}

// Remembers the position of the waiting cell and paints it. The position is stored even when the
// grid has no item there, in which case there is nothing to colour.
void PlanMenuWindow::markCell(int row, int column)
{
    m_markRow = row;
    m_markColumn = column;
    if (QTableWidgetItem* item = m_grid->item(row, column)) {
        item->setBackground(palette().color(QPalette::Highlight));
        item->setForeground(QColor(255, 255, 255));
    }
}

// Returns true only when the dish is found on the neighbouring days and the user does not agree to
// repeat it. With the repeat check switched off nothing is asked and the dish is accepted.
bool PlanMenuWindow::repeatDeclined(long long cardId, long long dayId, bool countEveryRow, const QString& question)
{
    if (!m_repeatCheck->isChecked())
        return false;
    // Called for its effect alone, ahead of the search for the dish, with the plan day that is
    // about to receive the dish.
    GetAdjacentPlanDays(menuTypeId(), dayId);
    if (!FindDishDays(cardId, dayId, countEveryRow, false))
        return false;
    // Any answer other than Yes counts as a refusal, so closing the question does not add the
    // dish.
    return Messages::show(question, MsgIcon::Question, MsgButtons::YesNo, MsgAnswer::No) != MsgAnswer::Yes;
}

void PlanMenuWindow::CutOrCopyCell(bool isCopy)
{
    if (PlanMenuEditLocked()) {
        ShowEditLockMessage();
        return;
    }
    // A new cut or copy replaces the waiting one: the old one is cancelled first and the method
    // goes on with the current cell, so the two flags are not set together.
    if (m_copyPending || m_cutPending) {
        clearPending();
        setStatus(QStringLiteral("Операция отменена пользователем"));
    }
    AppState& s = appState();
    s.typeMenuStatus = MenuTypeStatus(menuTypeId(), 2);
    s.currentTypeMenuId = menuTypeId();
    s.currentTypeEatingId = eaterTypeId();
    EnsureMenuTypeAndDays();
    const PlanMenuCellIds ids = currentCellIds();
    // The source ids are published afresh here, because followCurrentCell may have skipped the
    // current cell, for instance when it holds no dish.
    s.planMenuCardId = ids.cardId;
    s.planMenuEatingId = ids.mealId;
    s.planMenuDayId = ids.dayId;
    s.planMenuCellId = ids.lineId;
    const PlanMenuGridCell* cell = m_gridModel.cell(m_grid->currentRow(), m_grid->currentColumn());
    const QString text = cell ? cell->text : QString();
    // Cells with the total volume or the calorie figure are summaries, so without a card of their
    // own they are refused below.
    const bool checkRow = text.contains(QStringLiteral("Суммарный объем")) || text.contains(QStringLiteral("Калорийность"));
    const bool accepted = (!text.isEmpty() || ids.cardId != 0) && (ids.dayId != 0 || ids.mealId != 0 || ids.cardId != 0)
        && (ids.lineId != 0 || isCopy) && (ids.cardId != 0 || !checkRow);
    if (!accepted) {
        Messages::info(QStringLiteral("Невозможно выполнить операцию. Для ")
                       + (isCopy ? QStringLiteral("копирования") : QStringLiteral("вырезания"))
                       + QStringLiteral(" выделите ячейку с блюдом")
                       + (isCopy ? QStringLiteral(", приемом пищи или плановым днем") : QString()) + QStringLiteral("."));
        return;
    }
    setStatus(QStringLiteral("Укажите ячейку и выберите \"Вставить\""));
    (isCopy ? m_copyPending : m_cutPending) = true;
    // A separate copy of the ids is kept because other actions, such as the dish dialog, overwrite
    // the published ones. PasteDish restores them from here.
    m_copiedCard = ids.cardId;
    m_copiedMeal = ids.mealId;
    m_copiedDay = ids.dayId;
    m_copiedLine = ids.lineId;
    // The mark goes on the source cell, which is still the current one at this point.
    markCell(m_grid->currentRow(), m_grid->currentColumn());
    if (QAction* paste = toolAction(QStringLiteral("keyPaste")))
        paste->setEnabled(true);
    if (MainWindowHost* host = MainWindowHost::instance())
        if (QAction* item = host->menuItem(QStringLiteral("mnuPastePM")))
            item->setEnabled(true);
}

void PlanMenuWindow::PasteDish()
{
    if (PlanMenuEditLocked()) {
        ShowEditLockMessage();
        return;
    }
    AppState& s = appState();
    if (m_copyPending) {
        // What was copied, whichever plan-menu the grid shows now.
        s.planMenuCardId = m_copiedCard;
        s.planMenuEatingId = m_copiedMeal;
        s.planMenuDayId = m_copiedDay;
        s.planMenuCellId = m_copiedLine;
    }
    // Read at paste time, so the target is the cell the user has moved to since the cut or copy.
    const PlanMenuCellIds target = currentCellIds();
    // A cell without a plan day has nowhere to put a dish: a line written there would belong to no day.
    if ((s.planMenuDayId == 0 && s.planMenuEatingId == 0 && s.planMenuCardId == 0) || target.dayId == 0) {
        Messages::info(kPasteRefusal);
        return;
    }
    // A target cell without a meal, such as a plan day, takes the meal of the source. With source
    // meal 3, a target meal of 0 gives 3 and a target meal of 5 gives 5.
    const long long targetMeal = target.mealId != 0 ? target.mealId : s.planMenuEatingId;
    s.typeMenuStatus = MenuTypeStatus(menuTypeId(), 2);
    s.currentTypeMenuId = menuTypeId();
    try {
        if (!m_copyPending) {
            // A cut carries no ids of its own into the paste: MoveDish uses the published ones,
            // which followCurrentCell has left untouched since the cut.
            if (m_cutPending) {
                MoveDish(true);
                m_cutPending = false;
            }
        } else if (s.planMenuCellId != 0) {
            // The flag is raised only around this check, to mark it as a copy; MoveDish makes the
            // same check with the flag down.
            s.copyRecord = true;
            const bool free = CheckDishNotInDay(target.dayId, s.planMenuCardId, targetMeal);
            s.copyRecord = false;
            // The repeat question comes only after the dish has passed the check for the target
            // day. A refusal writes nothing and leaves the copy waiting, so another cell can be
            // tried.
            if (!free
                || repeatDeclined(s.planMenuCardId, target.dayId, true,
                                  QStringLiteral("Блюдо включено в План-меню в предыдущие или последующие два дня. Все равно добавить?"))) {
                FillPlanMenuGrid(true, false);
                return;
            }
            // From the smallest source to the largest: a plan line pastes one dish, a meal without
            // a line pastes the lines of that meal, and a day with neither pastes the whole day.
            s.planMenuCellId = InsertPlanMenuRow(target.dayId, targetMeal, s.planMenuCardId);
        } else if (s.planMenuEatingId != 0) {
            s.planMenuCellId = PasteMealLines(s.planMenuDayId, s.planMenuEatingId, target.dayId, targetMeal);
        } else {
            // A day that holds dishes already: its dishes are replaced or kept, as the user says.
            bool replace = false;
            // A day pasted onto itself is not asked about and keeps its dishes, since replace
            // stays false. An empty target day raises no question either.
            if (target.dayId != s.planMenuDayId &&
                DbRecordCount(currentDatabase(), QStringLiteral("SELECT id FROM plan_menu WHERE id_day=?"),
                              {target.dayId}) > 0) {
                const QString day =
                    DbLookupValue(QStringLiteral("select dname from days where id=?"), QStringLiteral("dname"),
                                  {target.dayId}).toString();
                const MsgAnswer answer = Messages::show(
                    QStringLiteral("В плановом дне \"%1\" уже есть блюда. Заменить их блюдами скопированного дня? \"Да\" – заменить, "
                                   "\"Нет\" – добавить к ним, \"Отмена\" – не вставлять.")
                        .arg(day),
                    MsgIcon::Question, MsgButtons::YesNoCancel);
                // Anything but Yes or No leaves before the first write, so cancelling changes no
                // dishes in the target day.
                if (answer != MsgAnswer::Yes && answer != MsgAnswer::No) {
                    FillPlanMenuGrid(true, false);
                    setStatus(QStringLiteral("Вставка отменена"));
                    return;
                }
                replace = answer == MsgAnswer::Yes;
            }
            s.planMenuCellId = PasteDayLines(s.planMenuDayId, target.dayId, replace);
        }
    } catch (const db::DbError& error) {
        // The general warning appears only when tellFileFailure has not dealt with the error
        // itself.
        if (!FailedAction::tellFileFailure(error))
            Messages::warning(QStringLiteral("Не удалось вставить: ") + error.message());
        // The grid is refilled after a failure too, so that it shows the stored state and not the
        // one expected from the paste.
        FillPlanMenuGrid(true, false);
        setStatus(QStringLiteral("Вставка не выполнена"));
        return;
    }
    FillPlanMenuGrid(true, false);
    setStatus(QStringLiteral("Готово."));
}

// Moves the published dish to the current cell, for both the pasted cut and the drag. Returns
// false, with nothing moved, when the day check fails or the user declines a repeat.
bool PlanMenuWindow::MoveDish(bool countEveryRow)
{
    AppState& s = appState();
    s.currentRecordId = s.planMenuCellId;
    s.copyRecord = false;
    const PlanMenuCellIds target = currentCellIds();
    // The same fallback as in PasteDish: a target without a meal keeps the dish in the meal it
    // came from.
    const long long targetMeal = target.mealId != 0 ? target.mealId : s.planMenuEatingId;
    // A dish moved within its own day stands on the same days as before: there is no repeat to ask about.
    const long long fromDay = DbLookupValue(QStringLiteral("select id_day from plan_menu where id=?"),
                                            QStringLiteral("id_day"), {s.planMenuCellId}).toLongLong();
    // The order matters: the user is asked about neighbouring days only if the target day accepts
    // the dish. A line moved from day 7 to another meal of day 7 skips the question, as fromDay
    // equals the target day.
    if (!CheckDishNotInDay(target.dayId, s.planMenuCardId, targetMeal)
        || (fromDay != target.dayId && repeatDeclined(s.planMenuCardId, target.dayId, countEveryRow,
                          QStringLiteral("Блюдо включено в План-меню в предыдущие или последующие два дня. Все равно добавить?"))))
        return false;
    // The target is passed in the order line, card, meal, day, which differs from the order in
    // which the ids are published.
    const long long line = MovePlanMenuDish(s.planMenuCellId, s.planMenuCardId,
                                            {target.lineId, target.cardId, target.mealId, target.dayId});
    // A result of 0 brings no new line id, so the published one is kept.
    if (line != 0)
        s.planMenuCellId = line;
    FillPlanMenuGrid(true, false);
    return true;
}

void PlanMenuWindow::dropDraggedDish(int row, int column)
{
    // The dragged dish stays the one published when the drag began: moving the cursor onto the target
    // must not publish the target's dish in its place.
    m_filling = true;
    m_grid->setCurrentCell(row, column);
    m_filling = false;
    const PlanMenuCellIds target = currentCellIds();
    // Dropping a dish back on its own cell gives the same line id and ends here, without a
    // question or a write.
    if (target.lineId == appState().planMenuCellId)
        return;
    // The same rule as for a paste: a dish can be dropped only where there is a plan day.
    if (target.dayId == 0) {
        Messages::info(kPasteRefusal);
        return;
    }
    try {
        MoveDish(false);
    } catch (const db::DbError& error) {
        if (!FailedAction::tellFileFailure(error))
            Messages::warning(QStringLiteral("Не удалось переместить блюдо: ") + error.message());
        FillPlanMenuGrid(true, false);
    }
}

// Watches the mouse events of the grid's viewport. Returning true keeps the event from the table,
// and false lets the table handle it as usual, so clicks still select cells.
bool PlanMenuWindow::gridViewportEvent(QEvent* event)
{
    switch (event->type()) {
    case QEvent::MouseButtonPress: {
        auto* mouse = static_cast<QMouseEvent*>(event);
        m_dragging = false;
        // A press first forgets the previous one. If the method then leaves early, for another
        // button, a locked plan or a point outside the cells, the line stays 0 and no drag can
        // start.
        m_pressLine = 0;
        m_tooltip->hide();
        if (mouse->button() != Qt::LeftButton || PlanMenuEditLocked())
            return false;
        const QModelIndex index = m_grid->indexAt(mouse->position().toPoint());
        if (!index.isValid())
            return false;
        m_pressPos = mouse->position().toPoint();
        // A cell without a plan line stores 0, which the move handler reads as nothing to drag.
        m_pressLine = ResolveGridCell(m_gridModel, index.row(), index.column()).lineId;
        return false;
    }
    case QEvent::MouseMove: {
        auto* mouse = static_cast<QMouseEvent*>(event);
        const QPoint pos = mouse->position().toPoint();
        if (m_pressLine != 0 && (mouse->buttons() & Qt::LeftButton)) {
            // The drag starts only once the pointer has travelled past the drag distance, so a plain click
            // stays a click.
            if (!m_dragging && (pos - m_pressPos).manhattanLength() >= QApplication::startDragDistance()) {
                m_dragging = true;
                m_grid->viewport()->setCursor(Qt::DragMoveCursor);
            }
            // Once dragging, the move is kept from the table, so it does not extend the selection.
            // Before that the table still receives it.
            return m_dragging;
        }
        const QModelIndex index = m_grid->indexAt(pos);
        // The keys are ordered column first, then row. The tip needs a key for this cell and for
        // its right neighbour, so a dish cell whose neighbour has no key shows none.
        const bool dish = index.isValid() && m_gridModel.dishKeys.count({index.column(), index.row()})
            && m_gridModel.dishKeys.count({index.column() + 1, index.row()});
        if (!dish) {
            m_tooltip->hide();
            return false;
        }
        // IngredientToolTip reports the number of lines through this variable, and the height of
        // the tip below is computed from it.
        int lines = 1;
        m_tooltip->setText(IngredientToolTip(ResolveGridCell(m_gridModel, index.row(), index.column()).cardId, eaterTypeId(), &lines)
                               .replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
        // The label is placed in the window's coordinates, so the viewport position has to be
        // converted first.
        const QPoint at = m_grid->viewport()->mapTo(this, pos);
        // These are integer divisions: the offset is 350 / 15 = 23 and the width 2600 / 15 = 173.
        // The line count is multiplied before dividing, so four lines give 1100 / 15 = 73.
        m_tooltip->setGeometry(at.x() + 350 / 15, at.y() + 350 / 15, 2600 / 15, 275 * lines / 15);
        m_tooltip->show();
        m_tooltip->raise();
        return false;
    }
    case QEvent::MouseButtonRelease: {
        auto* mouse = static_cast<QMouseEvent*>(event);
        // The drag state is saved and then cleared before the drop is handled, because the drop
        // may open a message box and must not find a drag still running.
        const bool dropped = m_dragging;
        m_dragging = false;
        m_pressLine = 0;
        m_grid->viewport()->unsetCursor();
        if (!dropped)
            return false;
        const QModelIndex index = m_grid->indexAt(mouse->position().toPoint());
        // Releasing outside the cells ends the drag without moving the dish.
        if (index.isValid())
            dropDraggedDish(index.row(), index.column());
        return true;
    }
    case QEvent::Leave:
        m_tooltip->hide();
        return false;
    default:
        return false;
    }
}

// ---- copying a plan day into another plan-menu -------------------------------------------------------

void PlanMenuWindow::CopyPlanDay()
{
    AppState& s = appState();
    // The grid takes the day from the current cell, the list view from its own day selection.
    const long long source = m_gridViewMode ? currentCellIds().dayId : selectedDayId();
    // A day without plan lines is refused before any choice is offered.
    if (DbRecordCount(QStringLiteral("select * from plan_menu where id_day=?;"), {source}) <= 0) {
        Messages::warning(QStringLiteral("На выбранный день нет данных. Копирование невозможно."));
        return;
    }
    s.documentTypeMenuId = menuTypeId();
    s.documentTypeMenuStatus = MenuTypeStatus(s.documentTypeMenuId, 2);
    const std::vector<MenuTypeChoiceItem> menus = choiceItems(ListMenuTypesByStatus, 0);
    if (menus.empty()) {
        Messages::warning(QStringLiteral("Не был выбран план-меню. Копирование невозможно."));
        return;
    }
    s.selectedId = -1;
    s.windowCode = InputChoosePlanMenu;
    // The chooser writes the picked id here and returns false when nothing was chosen, which ends
    // the copy before any write.
    long long targetMenu = -1;
    if (!analysisMenuTypeChooser()(QStringLiteral("Выберите план-меню куда копировать"), QStringLiteral("Выберите плановый день:"),
                                   menus, indexOfId(menus, s.documentTypeMenuId), targetMenu))
        return;
    // The target plan-menu must be published before the day list is built: choiceItems is handed
    // only the source day, not the menu.
    s.documentTypeMenuId = targetMenu;
    s.selectedId = targetMenu;
    const std::vector<MenuTypeChoiceItem> days = choiceItems(ListCurrentMenuDaysExcept, static_cast<int>(source));
    if (days.empty()) {
        Messages::warning(QStringLiteral("Не заполнен справочник \"Плановые дни\". Выбор планового дня невозможен."));
        return;
    }
    s.windowCode = InputChooseFromList;
    long long targetDay = -1;
    if (!analysisMenuTypeChooser()(QStringLiteral("Выберите, в какой день копировать"), QStringLiteral("Выберите плановый день:"),
                                   days, indexOfId(days, source), targetDay))
        return;
    // The chosen day is published and the window code set back from the chooser's to the
    // plan-menu's before the lines are copied.
    s.selectedId = targetDay;
    s.windowCode = KindPlanMenu;
    try {
        CopyPlanDayLines(source, targetDay, s.documentTypeMenuStatus == 2);
    } catch (const db::DbError& error) {
        if (!FailedAction::tellFileFailure(error))
            Messages::warning(QStringLiteral("Не удалось скопировать день: ") + error.message());
        return;
    }
    // If the target is another plan-menu, changing the selection brings the window to it. If it is
    // the one already shown, the selection does not change, so the grid has to be refilled here.
    const int index = m_menuType->findKey(static_cast<int>(targetMenu));
    if (index >= 0 && index != m_menuType->currentIndex())
        m_menuType->setCurrentIndex(index);   // the window follows the target plan-menu
    else if (m_gridViewMode)
        FillPlanMenuGrid(false, false);
    // The list view is refreshed first, then the target day is selected by the id in its last
    // column, and only then are its dishes loaded, since fillDishes needs the new row.
    if (!m_gridViewMode) {
        ref();
        selectRowByLastColumn(*m_days, targetDay);
        fillDishes(m_days->currentRow());
    }
    setStatus(QStringLiteral("Готово."));
}

// ---- printing ------------------------------------------------------------------------------------------

bool PlanMenuWindow::printWindow()
{
    // The main window's «Печать...» (Ctrl+P) offers every form of «Печать» where the keyboard is: the
    // arrows choose one, Enter prints it.
    QAction* print = toolAction(QStringLiteral("PrintV"));
    // Returns false when no printer is set or the print button has no menu, which tells the caller
    // that nothing was offered.
    if (!planMenuPrinter() || !print || !print->menu())
        return false;
    // The menu opens at the focused control if that lies inside this window, otherwise at the
    // middle of the window itself.
    QWidget* at = focusWidget() && isAncestorOf(focusWidget()) ? focusWidget() : this;
    QPoint place = at->rect().center();
    // In the grid the middle could be far from the cursor, so the menu opens just under the
    // current cell.
    if (at == m_grid && m_grid->currentItem())
        place = m_grid->viewport()->mapTo(m_grid, m_grid->visualItemRect(m_grid->currentItem()).bottomLeft());
    QMenu* forms = print->menu();
    // popup does not wait for a choice, so the loop below runs with the menu already open and
    // highlights its first usable entry.
    forms->popup(at->mapToGlobal(place));
    for (QAction* form : forms->actions())
        if (form->isVisible() && form->isEnabled() && !form->isSeparator()) {
            forms->setActiveAction(form);
            break;
        }
    return true;
}

void PlanMenuWindow::askAndPrint()
{
    if (!planMenuPrinter())
        return;
    // Held until the method returns, so it spans both the print questions and the printing.
    const WindowWork work(this, QStringLiteral("печать"));
    AppState& s = appState();
    s.documentTypeMenuId = menuTypeId();
    long long day = 0;
    if (m_gridViewMode) {
        day = currentCellIds().dayId;
    } else {
        // In the list view SetIds has to run first, as the day is then read from the published
        // record id.
        SetIds();
        day = s.currentRecordId;
    }
    s.currentRecordId = day;
    if (day < 0) {
        Messages::warning(QStringLiteral("Справочник пуст. Сначала заполните справочник, после чего можно будет распечатать документ."));
        return;
    }
    PlanMenuPrintJob job;
    // The job is filled by the print questions and goes to the printer only if they were
    // completed.
    if (AskPlanMenuPrint(s.documentTypeMenuId, day, m_gridViewMode, job))
        planMenuPrinter()(job);
}

// ---- tech card and analyses ----------------------------------------------------------------------

void PlanMenuWindow::openTechCard()
{
    AppState& s = appState();
    const long long card = selectedCardId();
    if (card <= 0)
        return;
    // The window kind is switched before OpenReferenceWindow and set back after it, together with
    // the window code. An early return added between them would leave this window acting as a tech
    // card.
    m_windowKind = KindTechCard;
    s.windowCode = KindTechCard;
    s.cardDialogCardId = card;
    OpenReferenceWindow(false);
    m_windowKind = KindPlanMenu;
    s.windowCode = KindPlanMenu;
    // Whichever view is active is refilled after the reference window call, so changes made there
    // can show.
    if (m_gridViewMode)
        FillPlanMenuGrid(true, false);
    else
        fillDishes(m_days->currentRow());
}

void PlanMenuWindow::runToolbarMenuCommand(const QString& key)
{
    // The action is searched by its object name only to log a readable caption; if it is not found
    // the key is logged and the command still runs.
    QAction* item = findChild<QAction*>(key);
    WriteLog(QStringLiteral("Кнопка тулбара ") + (item ? item->text() : key) + QStringLiteral(" (") + windowTitle()
             + QStringLiteral(")"));
    // Exact keys are tested before the keyAn prefix, which covers keyAnn, keyAnPr, keyAnPrPov and
    // keyAnProd. Every other key is taken as a print form.
    if (key == QLatin1String("keyFind1"))
        FindDishInReference();
    else if (key == QLatin1String("keyFindOpen"))
        openTechCard();
    else if (key.startsWith(QLatin1String("keyAn")))
        startAnalysis(key);
    else
        printFromMenu(key);
}

void PlanMenuWindow::printFromMenu(const QString& key)
{
    if (!planMenuPrinter())
        return;
    AppState& s = appState();
    // In the list view there is no current grid cell, so the ids stay at their defaults and the
    // day is read through SetIds below.
    const PlanMenuCellIds cell = m_gridViewMode ? currentCellIds() : PlanMenuCellIds();
    const long long card = selectedCardId();
    long long day = cell.dayId;
    if (!m_gridViewMode) {
        SetIds();
        day = s.currentRecordId;
    }
    s.currentRecordId = day;
    if (key == QLatin1String("keyPlan") || key == QLatin1String("keyPlanCalcS") || key == QLatin1String("keyPlanCalc"))
        s.documentTypeMenuId = menuTypeId();
    // The card form also gets a preset print option, and in the grid the ids of the current cell,
    // even if no click has published them.
    if (key == QLatin1String("keyCard")) {
        s.windowCode = KindPlanMenu;
        s.printOptionPreset = 3;
        if (m_gridViewMode) {
            s.planMenuCardId = cell.cardId;
            s.planMenuEatingId = cell.mealId;
            s.planMenuDayId = cell.dayId;
            s.planMenuCellId = cell.lineId;
        }
    }
    PlanMenuPrintJob job;
    // Nothing is printed when no job can be made for the key. The eater type is added afterwards,
    // with 0 for none chosen.
    if (PlanMenuMenuPrintJob(key, menuTypeId(), day, card, m_gridViewMode, job)) {
        job.eaterTypeId = m_eaterType->currentIndex() >= 0 ? m_eaterType->selectedKey(0) : 0;
        planMenuPrinter()(job);
    }
}

void PlanMenuWindow::UpdateOpenCommands()
{
    const int row = m_dishes->currentRow();
    // The state is 1 when the selected dish row has no positive card id in its last column. Row 2
    // with an empty last column gives 1; row 0 or an empty list gives 0.
    m_listDragState = m_dishes->rowCount() > 0 && row >= 1
            && m_dishes->text(row, m_dishes->columnCount() - 1).trimmed().toLongLong() <= 0
        ? 1
        : 0;
    // An empty list also has state 0, so the row count is tested as well to keep the commands
    // disabled.
    setDishCommands(m_listDragState == 0 && m_dishes->rowCount() > 0);
    if (MainWindowHost* host = MainWindowHost::instance())
        if (QAction* action = host->menuItem(QStringLiteral("mnuDS0")))
            action->setVisible(m_listDragState == 0);
}

void PlanMenuWindow::FindDishInReference()
{
    // State 1 marks a row without a dish card, for which there is nothing to find.
    if (m_listDragState == 1)
        return;
    const long long card = selectedCardId();
    if (card <= 0)
        return;
    AppState& s = appState();
    // The dish's category is looked up because the reference window is given both the group and
    // the dish to go to.
    const long long category =
        DbLookupValue(QStringLiteral("select id_type_meal from card_recipes where id=?;"), QStringLiteral("id_type_meal"), {card})
            .toLongLong();
    // The jump target is set before the window opens and cleared after it, so that a later opening
    // of the reference does not jump to this dish.
    s.gotoProductMode = true;
    s.gotoProductId = card;
    s.gotoProductGroupId = category;
    s.windowCode = KindDishes;
    m_windowKind = KindDishes;
    OpenReferenceWindow(false);
    m_windowKind = KindPlanMenu;
    s.gotoProductId = 0;
    s.gotoProductGroupId = 0;
    s.gotoProductMode = false;
}

void PlanMenuWindow::startAnalysis(const QString& key)
{
    AppState& s = appState();
    if (key == QLatin1String("keyAnn")) {
        // The comparison with the norms depends on a setting in the inf table; a missing value or
        // 0 stops it with an explanation.
        const QVariant norms = DbLookupValue(QStringLiteral("select * from inf"), QStringLiteral("norms"));
        if (norms.isNull() || norms.toLongLong() == 0) {
            Messages::warning(QStringLiteral("Выполнить анализ плана-меню на соответствие нормам питания невозможно, так как "
                                             "отключен параметр \"Использовать справочник \"Нормы питания\" в настройках "
                                             "программы."));
            return;
        }
    }
    s.currentTypeMenuId = menuTypeId();
    // The distribution analysis works by meals, so it is refused unless the plan-menu's status is
    // 2.
    if (key == QLatin1String("keyAnPr") && MenuTypeStatus(s.currentTypeMenuId, 0) != 2) {
        Messages::info(QStringLiteral("Анализ распределения пищевых веществ и энергии можно выполнить только для плана-меню по "
                                      "приемам пищи!"));
        return;
    }
    // The flag and the plan-menu id must be set before the launchers below, which are called
    // without arguments.
    s.analysisOnCurrentMenu = true;
    setStatus(QStringLiteral("Идет анализ плана-меню..."));
    // The keys are compared whole because keyAnPr is also the beginning of keyAnPrPov, and a
    // prefix test would start the wrong analysis.
    if (key == QLatin1String("keyAnn"))
        AnalyzePlanMenuNorms();
    else if (key == QLatin1String("keyAnPr"))
        AnalyzePlanMenuDistribution();
    else if (key == QLatin1String("keyAnPrPov"))
        AnalyzePlanMenuRepeats();
    else if (key == QLatin1String("keyAnProd")) {
        AnalyzePlanMenuProducts();
        s.analysisOnCurrentMenu = false;
    }
}
