// The plan-menu window's lists: the plan days of the chosen plan-menu, the dishes of the selected day
// with their outputs, the widths of the lists' columns and the row found again by its id.
#include "menus/PlanMenuWindow.h"

#include "data/common/AppState.h"
#include "data/common/DbAccess.h"
#include "data/common/InstitutionParts.h"
#include "data/common/ListCatalogue.h"
#include "data/common/MainWindowHost.h"
#include "data/common/StoredWindowNames.h"
#include "data/common/WindowRouter.h"
#include "data/views/ListViews.h"
#include "logic/lists/ListLayout.h"
#include "logic/planning/PlanMenuLists.h"
#include "menus/PlanMenuWindowParts.h"
#include "nutrition/ListTableModel.h"
#include "platform/controls/ComboBoxControl.h"
#include "platform/controls/ListViewControl.h"
#include "platform/core/Settings.h"
#include "platform/db/Database.h"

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

// ---- lists -----------------------------------------------------------------------------------------

bool PlanMenuWindow::ref()
{
    const long long typeId = menuTypeId();
    m_days->clearRows();
    for (const PlanDayRow& day : ReadPlanDays(typeId)) {
        const int row = m_days->addRow();
        m_days->setText(row, 2, day.name);
        m_days->setText(row, 3, QString::number(day.id));
    }
    applyListWidths();
    if (m_days->rowCount() == 0) {
        m_dishes->clearRows();
        ShowPlanMenuTotals();
        return true;
    }
    m_days->setCurrentRow(1);
    fillDishes(1);
    return true;
}

void PlanMenuWindow::showDayDishes(int row)
{
    m_dayListIndex = row;
    m_dishListIndex = 0;
    fillDishes(row);
}

void PlanMenuWindow::RefreshListView()
{
    // The lists come back with the rows last clicked selected again, found by position.
    if (m_dayListIndex < 1 || m_dayListIndex > m_days->rowCount())
        return;
    selectRowByLastColumn(*m_days, lastColumnId(*m_days, m_dayListIndex));
    fillDishes(m_dayListIndex);
    if (m_dishListIndex < 1 || m_dishListIndex > m_dishes->rowCount())
        return;
    m_dishes->setMultiSelect(false);
    m_dishes->setCurrentRow(m_dishListIndex);
    m_dishes->ensureRowVisible(m_dishListIndex);
    m_dishes->setMultiSelect(true);
    ShowPlanMenuTotals();
}

void PlanMenuWindow::ShowDayDishOutputs(int dayRow)
{
    if (m_menuType->currentIndex() < 0)
        return;
    const long long typeId = menuTypeId();
    m_typeMenuStatus = MenuTypeStatus(typeId, m_typeMenuStatus);
    appState().typeMenuStatus = m_typeMenuStatus;
    m_dishes->clearRows();
    if (m_days->rowCount() == 0)
        return;
    const long long dayId = lastColumnId(*m_days, dayRow);
    if (dayId == 0)
        return;
    markDay(dayId);
    const OutputsView view = BuildOutputsView(typeId, dayId, m_typeMenuStatus);
    QVariantList captions, alignments;
    for (const QString& c : view.captions) {
        captions << c;
        alignments << 0;
    }
    SetListViewColumns(*m_dishes, captions, alignments);
    const int n = static_cast<int>(view.captions.size()) - 6;
    m_dishes->setColumnWidthTwips(1, 10);
    m_dishes->setColumnWidthTwips(2, 2000);
    m_dishes->setColumnWidthTwips(3, 5000);
    m_dishes->setColumnWidthTwips(4, 1000);
    for (int i = 0; i < n; ++i)
        m_dishes->setColumnWidthTwips(5 + i, 1000);
    m_dishes->setColumnWidthTwips(5 + n, 0);
    m_dishes->setColumnWidthTwips(6 + n, 0);
    m_dishes->setVisible(true);
    FillListViewFromSql(*m_dishes, view.rowTemplate, view.captions, view.sources, view.dishLinesSql, QStringLiteral("p.id"));
}

void PlanMenuWindow::markDay(long long dayId)
{
    for (int r = 1; r <= m_days->rowCount(); ++r) {
        const bool marked = lastColumnId(*m_days, r) == dayId;
        m_days->setTextColor(r, 2, marked ? QColor(255, 0, 0) : QColor(0, 0, 0));
        m_days->setBold(r, 2, marked);
    }
}

void PlanMenuWindow::fillDishes(int dayRow)
{
    if (ShowDishOutputs())
        ShowDayDishOutputs(dayRow);
    else
        ShowDayDishes(dayRow);
    ShowPlanMenuTotals();
}

void PlanMenuWindow::applyListWidths()
{
    // Each column takes the list's width over its divisor, not below its minimum; column 1 stays 10 twips.
    auto apply = [](ListViewControl& lv, const QList<int>& divisors, const QList<int>& minimums) {
        if (lv.columnCount() != divisors.size())
            return;
        const QList<int> widths = ListColumnWidths(lv.viewport()->width() * 15, divisors, minimums);
        lv.setColumnWidthTwips(1, 10);
        for (int c = 2; c <= divisors.size(); ++c)
            lv.setColumnWidthTwips(c, widths[c - 1]);
    };
    apply(*m_days, {0, 2, 0}, {0, 1000, 0});
    apply(*m_dishes, {0, 6, 2, 6, 0, 0}, {0, 2000, 5000, 1000, 0, 0});
}

void PlanMenuWindow::ShowDayDishes(int dayRow)
{
    m_dishes->clearRows();
    if (m_days->rowCount() == 0)
        return;
    const bool byCategory = m_typeMenuStatus == 1;
    SetListViewColumns(*m_dishes,
                       {QString(), byCategory ? QStringLiteral("Категория блюда") : QStringLiteral("Прием пищи"),
                        QStringLiteral("Блюдо"), QStringLiteral("Номер рецептуры"), QStringLiteral("cid"),
                        QStringLiteral("pid")},
                       {0, 0, 0, 0, 0, 0});
    applyListWidths();
    m_dishes->setVisible(true);
    const long long dayId = lastColumnId(*m_days, dayRow);
    if (dayId == 0)
        return;
    markDay(dayId);
    const int status = MenuTypeStatus(menuTypeId(), m_typeMenuStatus);
    auto blank = [](const QString& t) { return t.isEmpty() ? QStringLiteral(" ") : t; };
    for (const PlanDishRow& line : ReadDayDishes(dayId, status)) {
        const int row = m_dishes->addRow();
        m_dishes->setText(row, 2, line.group);
        m_dishes->setText(row, 3, blank(line.dish));
        m_dishes->setText(row, 4, blank(line.number));
        m_dishes->setText(row, 5, QString::number(line.cardId));
        m_dishes->setText(row, 6, QString::number(line.lineId));
    }
}

void PlanMenuWindow::ShowListStatus(ListViewControl& lv)
{
    if (lv.rowCount() == 0)
        return;
    setStatus(ListStatusText(lv.currentRow(), lv.rowCount(), lv.isMultiSelect(), static_cast<int>(lv.selectedRows().size())));
}

void PlanMenuWindow::SetIds()
{
    appState().currentRecordId = m_days->rowCount() == 0 ? -1 : selectedDayId();
}

void PlanMenuWindow::selectRowByLastColumn(ListViewControl& lv, long long id)
{
    for (int r = 1; r <= lv.rowCount(); ++r) {
        if (lastColumnId(lv, r) == id) {
            lv.setMultiSelect(false);
            lv.setCurrentRow(r);
            lv.ensureRowVisible(r);
            lv.setMultiSelect(&lv == m_dishes);
            return;
        }
    }
}
