// The plan-menu window's rows: moving a dish line up or down, deleting the plan-menu, adding, changing,
// copying and deleting the rows of the lists through the record dialog.
#include "menus/PlanMenuWindow.h"

#include "data/common/AppState.h"
#include "data/common/DbAccess.h"
#include "data/common/FailedAction.h"
#include "data/common/InstitutionParts.h"
#include "data/common/ListCatalogue.h"
#include "data/common/WindowCodes.h"
#include "data/common/WindowRouter.h"
#include "data/views/ListSortKey.h"
#include "data/views/ListViews.h"
#include "dialogs/RecordDialogEntry.h"
#include "logic/planning/PlanMenuLists.h"
#include "menus/PlanMenuWindowParts.h"
#include "nutrition/ListTableModel.h"
#include "platform/controls/ComboBoxControl.h"
#include "platform/controls/ListViewControl.h"
#include "platform/core/Messages.h"
#include "platform/core/Settings.h"
#include "platform/db/Database.h"
#include "platform/db/DbError.h"

#include <QAction>
#include <QCheckBox>
#include <QCloseEvent>
#include <QLabel>
#include <QMdiSubWindow>
#include <QTableWidget>
#include <QToolBar>

#include <algorithm>
#include <iterator>

using namespace planmenuwindow;

void PlanMenuWindow::MovePlanMenuLine(int direction)
{
    ListViewControl& lv = *m_dishes;
    if (lv.selectedRows().isEmpty() || lv.currentRow() < 1) {
        Messages::warning(QStringLiteral("Не выделена строка. Сначала выделите строку, которую нужно переместить."));
        return;
    }
    const int row = lv.currentRow();
    const int neighbour = direction == 0 ? row - 1 : row + 1;
    if (neighbour < 1 || neighbour > lv.rowCount())
        return;
    try {
        ExchangePlanMenuLines(lastColumnId(lv, row), lastColumnId(lv, neighbour));
    } catch (const db::DbError& error) {
        if (!FailedAction::tellFileFailure(error))
            Messages::warning(QStringLiteral("Не удалось переместить строку: ") + error.message());
        return;
    }
    fillDishes(m_days->currentRow());
    lv.setFocus();
    lv.setMultiSelect(false);
    lv.setCurrentRow(neighbour);
    lv.ensureRowVisible(neighbour);
    lv.setMultiSelect(true);
}

void PlanMenuWindow::DeletePlanMenu()
{
    const long long typeId = menuTypeId();
    if (MenuTypeLineCount(typeId) <= 0) {
        Messages::warning(QStringLiteral("Невозможно выполнить операцию. Нет данных в выбранном план-меню."));
        return;
    }
    if (Messages::show(QStringLiteral("Удалить план-меню \"") + m_menuType->currentText()
                           + QStringLiteral("\" полностью? Внимание: отменить удаление будет невозможно, все данные "
                                            "придется вводить заново. Продолжить?"),
                       MsgIcon::Question, MsgButtons::OkCancel, MsgAnswer::Ok)
        != MsgAnswer::Ok)
        return;
    setStatus(QStringLiteral("Идет удаление плана-меню..."));
    try {
        DeleteMenuTypeLines(typeId);
        if (m_gridViewMode) {
            FillPlanMenuGrid(false, false);
            return;
        }
    } catch (const db::DbError& error) {
        if (!FailedAction::tellFileFailure(error))
            Messages::warning(QStringLiteral("Не удалось удалить план-меню: ") + error.message());
        setStatus(QStringLiteral("Удаление не выполнено"));
        return;
    }
    ref();
}

// ---- adding, changing and deleting -------------------------------------------------------------

void PlanMenuWindow::AddDish()
{
    AppState& s = appState();
    s.currentRecordId = 0;
    s.copyRecord = false;
    s.presetId2 = 0;
    s.presetId3 = 0;
    s.presetId2 = menuTypeId();
    if (s.presetId2 == 0) {
        if (m_menuType->count() == 0
            && Messages::show(QStringLiteral("Список типов меню пуст. Сначала заполните справочник \"Типы меню\", после "
                                             "чего можно будет создавать и/или редактировать план-меню. Открыть "
                                             "справочник типов меню?"),
                              MsgIcon::Warning, MsgButtons::YesNo, MsgAnswer::No)
                == MsgAnswer::Yes) {
            s.windowCode = KindMenuTypes;
            SaveSetting(kUser, QStringLiteral("DG") + QString::number(KindMenuTypes),
                        QString::number(m_menuType->currentIndex()));
            OpenReferenceWindow(false);
            s.windowCode = KindPlanMenu;
        }
        return;
    }
    if (m_gridViewMode) {
        OpenDishSelection(true);
        return;
    }
    s.presetId3 = selectedDayId();
    if (s.presetId3 != 0) {
        OpenPlanMenuRecord();
    } else if (m_days->rowCount() > 0) {
        Messages::warning(QStringLiteral("Сначала выберите плановый день, для которого необходимо добавить блюдо."));
    } else if (Messages::show(QStringLiteral("Список плановых дней пуст. Сначала заполните справочник \"Плановые дни\", "
                                             "после чего можно будет создавать и/или редактировать план-меню. Открыть "
                                             "справочник плановых дней?"),
                              MsgIcon::Warning, MsgButtons::YesNo, MsgAnswer::No)
               == MsgAnswer::Yes) {
        s.windowCode = KindPlanDays;
        SaveSetting(kUser, QStringLiteral("DG") + QString::number(KindPlanDays), QString::number(m_menuType->currentIndex()));
        OpenReferenceWindow(false);
        s.windowCode = KindPlanMenu;
    }
}

void PlanMenuWindow::EditDish()
{
    AppState& s = appState();
    s.presetId1 = s.presetId2 = s.presetId3 = 0;
    s.currentRecordId = 0;
    if (m_gridViewMode) {
        OpenDishSelection(false);
        return;
    }
    s.presetId2 = menuTypeId();
    if (m_dishes->rowCount() == 0) {
        Messages::warning(QStringLiteral("Нет строк для редактирования!"));
        return;
    }
    s.currentRecordId = selectedLineId();
    if (s.currentRecordId > 0) {
        s.copyRecord = false;
        OpenPlanMenuRecord();
    }
}

void PlanMenuWindow::CopyListRow()
{
    AppState& s = appState();
    s.presetId1 = s.presetId2 = s.presetId3 = 0;
    s.currentRecordId = 0;
    if (m_dishes->rowCount() == 0) {
        Messages::warning(QStringLiteral("Нет строк для копирования!"));
        return;
    }
    s.currentRecordId = selectedLineId();
    if (s.currentRecordId > 0) {
        s.copyRecord = true;
        OpenPlanMenuRecord();
    }
}

void PlanMenuWindow::OpenPlanMenuRecord()
{
    AppState& s = appState();
    if (!EnsureReferencesFilled(m_windowKind))
        return;
    UnloadRecordDialog();
    const long long typeId = menuTypeId();
    s.typeMenuStatus = MenuTypeStatus(typeId, s.typeMenuStatus);
    s.eaterListTypeMenuId = typeId;
    s.selectedId = selectedDayId();
    if (s.copyRecord) {
        s.presetId2 = typeId;
        s.presetId3 = s.selectedId;
    }
    s.planMenuPresetId = -1;
    const int dishRow = m_dishes->currentRow();
    const QString group = dishRow >= 1 ? m_dishes->text(dishRow, 2).trimmed() : QString();
    const long long dayLines = DbLookupValue(QStringLiteral("SELECT count(id) as t from plan_menu where id_day=?;"),
                                             QStringLiteral("t"), {s.selectedId})
                                   .toLongLong();
    if (dayLines > 0 && !group.isEmpty() && s.currentRecordId == 0) {
        const QString sql = s.typeMenuStatus == 1 ? QStringLiteral("select * from type_meal where tname=?;")
                                                  : QStringLiteral("select * from eating where ename=?;");
        const QVariant id = DbLookupValue(sql, QStringLiteral("id"), {group});
        if (!id.isNull() && id.isValid())
            s.planMenuPresetId = id.toLongLong();
    }
    if (m_menuType->currentIndex() >= 0)
        s.presetId1 = typeId;
    s.windowCode = m_windowKind;
    s.parentRecordId = typeId;
    const bool saved = ShowRecordDialog(this);
    if (saved) {
        const long long savedLine = s.currentRecordId;
        const long long savedDay = s.presetId3;
        const int index = m_menuType->findKey(static_cast<int>(s.presetId1));
        if (index >= 0 && index != m_menuType->currentIndex()) {
            m_selecting = true;
            m_menuType->setCurrentIndex(index);
            m_selecting = false;
        }
        ref();
        for (int r = 1; r <= m_days->rowCount(); ++r) {
            if (lastColumnId(*m_days, r) == savedDay) {
                selectRowByLastColumn(*m_days, savedDay);
                fillDishes(r);
                break;
            }
        }
        selectRowByLastColumn(*m_dishes, savedLine);
        m_dishes->setFocus();
    } else {
        m_dishes->setFocus();
    }
}

void PlanMenuWindow::DeleteSelectedListRows()
{
    ListViewControl& lv = *m_dishes;
    if (lv.rowCount() == 0)
        return;
    const QList<int> selected = lv.selectedRows();
    const QString question = QStringLiteral("Удалить выделенн")
        + (selected.size() < 2 ? QStringLiteral("ую строку?") : QStringLiteral("ые строки?"));
    if (Messages::show(question, MsgIcon::Warning, MsgButtons::YesNo, MsgAnswer::No) != MsgAnswer::Yes) {
        lv.setFocus();
        return;
    }
    setStatus(QStringLiteral("Идет удаление строк..."));
    std::vector<long long> ids;
    int position = 0;
    for (int row : selected) {
        if (position == 0)
            position = row;
        ids.push_back(lastColumnId(lv, row));
    }
    int deleted = 0;
    try {
        deleted = DeletePlanMenuLines(ids);
    } catch (const db::DbError& error) {
        if (!FailedAction::tellFileFailure(error))
            Messages::warning(QStringLiteral("Не удалось удалить строки: ") + error.message());
        setStatus(QStringLiteral("Удаление не выполнено"));
        return;
    }
    lv.setFocus();
    if (deleted > 0) {
        fillDishes(m_days->currentRow());
        if (lv.rowCount() < position)
            position = lv.rowCount();
        if (position > 0) {
            lv.setMultiSelect(false);
            lv.setCurrentRow(position);
            lv.ensureRowVisible(position);
            lv.setMultiSelect(true);
        }
    }
    setStatus(QStringLiteral("Удалено строк: ") + QString::number(deleted));
}
