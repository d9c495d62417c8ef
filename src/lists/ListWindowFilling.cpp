// The list window's rows: the master list filled from its query, the detail list under the selected
// master row, the mark the master list keeps, and the plan-menu indicator tabs.
#include "lists/ListWindowWidget.h"
#include "data/common/ActionLog.h"
#include "data/common/AppState.h"
#include "data/common/DbAccess.h"
#include "data/common/WindowCodes.h"
#include "data/views/ListViewSearchRows.h"
#include "data/views/ListViews.h"
#include "lists/ListWindowHelpers.h"
#include "logic/lists/ListQueryBuilder.h"
#include "logic/lists/MasterRows.h"
#include "logic/lists/PlanMenuIndicators.h"
#include "platform/controls/ListViewControl.h"
#include "platform/core/Messages.h"
#include "platform/core/StatusReporter.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QFrame>
#include <QMdiSubWindow>
#include <QTabBar>
#include <QTimer>
#include <utility>

using namespace list_window;

namespace {

// The rows as the list control takes them, their texts moved.
std::vector<ListViewControl::RowData> rowDataOf(std::vector<ListRow>&& rows)
{
    std::vector<ListViewControl::RowData> data;
    data.reserve(rows.size());
    QString kinds[8];
    for (ListRow& r : rows) {
        ListViewControl::RowData d;
        const int kind = static_cast<int>(r.kind);
        if (kind >= 0 && kind < 8) {
            if (kinds[kind].isEmpty())
                kinds[kind] = QString::number(kind);
            d.key = kinds[kind];
        } else {
            d.key = QString::number(kind);
        }
        d.cells.reserve(r.cells.size());
        for (ListCell& cell : r.cells)
            d.cells.push_back(ListViewControl::Cell{std::move(cell.text), cell.bold, cell.color});
        data.push_back(std::move(d));
    }
    return data;
}

}  // namespace

bool ListWindowWidget::ref()
{
    ++m_fillCount;
    if (m_code == KindFoodNorms)
        TrimNormGroupNames();
    ListQueryInputs in;
    in.filter1 = filterKey(0);
    in.filter2 = filterKey(1);
    in.periodStart = m_pickers[0]->date();
    in.periodEnd = m_pickers[1]->date();
    if (m_code == KindProducts)
        in.productsExist = DbRecordCount(QStringLiteral("select top 1 id from products")) > 0;
    if (const auto sql = MasterListQuery(m_code, in))
        m_masterSource = *sql;
    // The store's balances come from the batch-balance service, the other lists from their source.
    MasterFill fill = m_code == KindStoreBalances && in.filter1 ? StoreBalanceRows(m_setup.master, *in.filter1, in.periodStart)
                                                                : FillMasterRows(m_code, m_setup.master, m_masterSource);
    if (!fill.error.isEmpty())
        WriteLog(QStringLiteral("Список \"") + windowTitle() + QStringLiteral("\" не заполнен: ") + fill.error);
    m_master->setMultiSelect(m_code == KindFoodNorms ? true : m_setup.multiSelect);
    // The rows are put in the list's order before they are shown.
    std::vector<ListViewControl::RowData> rows = rowDataOf(std::move(fill.rows));
    if (const int kind = masterSortKind(); kind >= 0 && m_code != KindFoodNorms)
        SortRowsForListView(*m_master, rows, m_masterSortColumn, m_masterSortDescending, kind, 0);
    m_master->clearRows();
    m_master->appendRows(rows);
    // The topmost row starts selected.
    if (m_master->rowCount() > 0)
        m_master->setCurrentRow(1);
    if (isDetailCode(m_code)) {
        if (m_master->rowCount() > 0)
            FillDetailList();
        else
            m_detail->clearRows();
    }
    if (m_code == KindProducts && appState().gotoProductMode)
        positionOnProduct();
    return true;
}

void ListWindowWidget::showRows(ListViewControl& lv, const std::vector<ListRow>& rows)
{
    lv.clearRows();
    lv.appendRows(rowDataOf(std::vector<ListRow>(rows)));
    widenToTexts(lv);
}

int ListWindowWidget::masterSortKind() const
{
    const int k = m_masterSortColumn - 1;
    if (k < 0 || k >= static_cast<int>(m_setup.master.size()))
        return -1;
    return m_setup.master[static_cast<size_t>(k)].sortKind;
}

void ListWindowWidget::sortMaster()
{
    if (const int kind = masterSortKind(); kind >= 0)
        SortListViewColumn(*m_master, m_masterSortColumn, m_masterSortDescending, kind, 0);
}

long long ListWindowWidget::masterRowId(int row) const
{
    return numberIn(m_master->text(row, m_master->columnCount()));
}

namespace {

// The rows of a page of store balances' batches: more than a pane shows, few enough to read at once.
constexpr int kDetailPage = 100;

}  // namespace

ListViewControl& ListWindowWidget::detailList()
{
    fillMoreDetailRows(true);
    return *m_detail;
}

void ListWindowWidget::fillMoreDetailRows(bool all)
{
    if (!m_detailMore)
        return;
    DetailInputs in = m_detailInputs;
    in.rowLimit = all ? 0 : kDetailPage;
    const DetailFill fill = FillDetailRows(in, m_setup.detail);
    m_detailMore = fill.moreRows;
    m_detailInputs.afterBatchId = fill.lastBatchId;
    m_detail->appendRows(rowDataOf(std::vector<ListRow>(fill.rows)));
}

void ListWindowWidget::FillDetailList()
{
    if (m_code == KindTechCards || !isDetailCode(m_code))
        return;
    m_detailMore = false;
    m_detail->clearRows();
    if (m_master->rowCount() == 0)
        return;
    const int row = m_master->currentRow();
    DetailInputs in;
    in.code = m_code;
    in.recordId = row > 0 ? masterRowId(row) : 0;
    m_detailOwner = in.recordId;
    in.unitId = row > 0 ? numberIn(m_master->text(row, static_cast<int>(m_setup.master.size()) - 1)) : 0;
    in.filter1 = filterKey(0);
    in.filter2 = filterKey(1);
    in.balanceDate = m_pickers[0]->date();
    in.today = QDate::currentDate();
    in.roundingDigits = appState().roundingDigits;
    if (m_code == KindDishes)
        in.seasonalLosses = DbLookupValue(QStringLiteral("select * from INF;"), QStringLiteral("Sezonnost")).toInt() != 0;
    // A sorted list needs all its rows; else only the first page is read.
    if (m_code == KindStoreBalances && m_detailSortColumn == 0)
        in.rowLimit = kDetailPage;
    const DetailFill fill = FillDetailRows(in, m_setup.detail);
    m_detailInputs = in;
    m_detailInputs.afterBatchId = fill.lastBatchId;
    m_detailMore = fill.moreRows;
    m_detailTotal = fill.totalRows;
    if (!fill.error.isEmpty())
        WriteLog(QStringLiteral("Список \"") + windowTitle() + QStringLiteral("\": строки не прочитаны: ") + fill.error);
    if (fill.productsEmpty) {
        Messages::info(QStringLiteral("Сначала заполните справочник продуктов."));
        QTimer::singleShot(0, this, [this] {
            if (auto* sub = qobject_cast<QMdiSubWindow*>(parentWidget()))
                sub->close();
            else
                close();
        });
        return;
    }
    applyMasterMark(fill.mark);
    showRows(*m_detail, fill.rows);
    if (fill.sortAfterFill) {
        const int k = m_detailSortColumn - 1;
        if (m_detailSortColumn != 0 && k >= 0 && k < static_cast<int>(m_setup.detail.size())
            && m_setup.detail[static_cast<size_t>(k)].sortKind >= 0)
            SortListViewColumn(*m_detail, m_detailSortColumn, m_detailSortDescending,
                               m_setup.detail[static_cast<size_t>(k)].sortKind, 0);
        if (isVisible())
            m_master->setFocus();
    }
}

void ListWindowWidget::applyMasterMark(const MasterMark& mark)
{
    if (!mark.apply)
        return;
    const int last = static_cast<int>(m_setup.master.size()) - 1;
    for (int row = 1; row <= m_master->rowCount(); ++row) {
        if (mark.keepNormGroups && m_master->rowKey(row) == QString::number(static_cast<int>(RowKind::NormGroup)))
            continue;
        const bool shown = mark.recordId > 0 && masterRowId(row) == mark.recordId;
        for (int k = 1; k <= last; ++k) {
            if (!mark.allColumns && m_setup.master[static_cast<size_t>(k)].divisor <= 0
                && m_setup.master[static_cast<size_t>(k)].minWidth <= 0)
                continue;
            m_master->setTextColor(row, k + 1, shown ? ListColors::red() : QColor(Qt::black));
            m_master->setBold(row, k + 1, shown);
        }
    }
}

void ListWindowWidget::FillPlanMenuIndicators()
{
    IndicatorInputs in;
    in.dayId = m_master->currentRow() > 0 ? masterRowId(m_master->currentRow()) : 0;
    in.hasMasterRows = m_master->rowCount() > 0;
    in.hasDetailRows = m_detail->rowCount() > 0;
    in.detailName = m_detail->currentRow() > 0 ? m_detail->text(m_detail->currentRow(), 2) : QString();
    in.menuTypeId = filterKey(0).value_or(0);
    in.tab = m_tabs->currentIndex() + 1;
    in.withCost = m_costCheck->isChecked();
    in.roundingDigits = appState().roundingDigits;
    const IndicatorTable table = BuildPlanMenuIndicators(in);
    if (!table.dayCaption.isNull())
        m_tabs->setTabText(1, table.dayCaption);
    if (!table.mealCaption.isNull())
        m_tabs->setTabText(2, table.mealCaption);
    if (table.hide) {
        m_indicators->clearRows();
        m_tabs->setVisible(false);
        m_indicatorFrame->setVisible(false);
        return;
    }
    m_indicatorColumns = table.columns;
    QVariantList captions, aligns;
    for (const ListColumn& c : table.columns) {
        captions << c.caption;
        aligns << c.alignment;
    }
    SetListViewColumns(*m_indicators, captions, aligns);
    showRows(*m_indicators, table.rows);
    sizeColumns(*m_indicators, m_indicatorColumns);
    if (table.costShown)
        StatusReporter::current().setStatusText(QStringLiteral("Стоимость посчитана"));
    m_indicators->setVisible(true);
    m_tabs->setVisible(true);
    m_indicatorFrame->setVisible(true);
}
