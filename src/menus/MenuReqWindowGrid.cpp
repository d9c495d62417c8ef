// The menu-requirement window's grid: its refresh, the total under it, its filling and colours, and
// the information panel of the selected cell.
#include "menus/MenuReqWindow.h"

#include "data/common/AppState.h"
#include "data/common/DbAccess.h"
#include "data/common/ListCatalogue.h"
#include "data/common/WindowCodes.h"
#include "data/common/WindowRouter.h"
#include "logic/planning/MenuReqCost.h"
#include "logic/planning/MenuReqProductList.h"
#include "logic/stock/DocumentTotal.h"
#include "logic/stock/OkCommand.h"
#include "logic/stock/ShortageReport.h"
#include "logic/stock/StoreDocumentHooks.h"
#include "logic/stock/menureq/MenuRequirementWork.h"
#include "menus/MenuReqWindowParts.h"
#include "platform/controls/ComboBoxControl.h"
#include "platform/controls/ListViewControl.h"
#include "platform/core/StatusReporter.h"
#include "platform/core/Twips.h"
#include "platform/db/Database.h"
#include "platform/db/JetFunctions.h"
#include "platform/db/JetValue.h"
#include "platform/db/PlainNumberText.h"

#include <QScrollArea>
#include <QCheckBox>
#include <QCloseEvent>
#include <QFontMetrics>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QStyle>
#include <QTableWidget>
#include <QToolBar>
#include <QToolButton>
#include <algorithm>
#include <vector>

using namespace menureqwindow;

// ---- refresh and grid -------------------------------------------------------------------------------

bool MenuReqWindow::ref()
{
    m_gridTable->clearSpans();
    m_gridTable->clear();
    m_gridTable->setRowCount(0);
    m_gridTable->setColumnCount(0);
    m_gridTable->hide();
    m_totalsTable->hide();
    if (m_shortageCombo->currentIndex() < 0 || m_storeChoice->currentIndex() < 0)
        return true;
    m_listFilling = true;
    const long long menuType = lookupId(QStringLiteral("select * from day_menu where id=?;"), QStringLiteral("id_type_menu"), {m_dayMenuId});
    const QVariant status = DbLookupValue(QStringLiteral("select * from type_menu where id=?;"), QStringLiteral("status"),
                                          {menuType});
    if (!status.isNull() && !status.toString().isEmpty())
        m_typeMenuStatus = status.toInt();
    appState().typeMenuStatus = m_typeMenuStatus;

    MenuReqPanelTexts texts = m_panel;
    if (m_list->isVisible()) {
        showCellPanel(false);
        texts = m_panel;
    } else {
        texts.product = QStringLiteral("-");
        texts.balance = QStringLiteral("0");
    }
    texts.group = texts.dish = texts.eaterType = QStringLiteral("-");
    texts.need = texts.eaters = QStringLiteral("0");
    applyPanel(texts);

    reloadLines();
    fillGrid();
    if (m_eaterChoice->currentText() != kAllEatersText)
        m_list->setFocus();
    arrangeControls();
    paintGrid();
    m_gridTable->show();
    showTotal();
    StatusReporter::current().setStatusText(QStringLiteral("Готово"));
    m_listFilling = false;
    return true;
}

void MenuReqWindow::showTotal()
{
    db::Database* database = currentDatabase();
    if (!database)
        return;
    // The day's one cost: issued and unchanged since, what its expense issued; else the planned cost of the
    // copy's lines, as its papers print it. The caption says which.
    MenuReqShownTotal total;
    try {
        total = MenuReqWindowTotal(*database, m_dayMenuId, m_workId, m_savedId, !m_change.marked(), appState().currentStoreId);
    } catch (const std::exception&) {
        total.caption = QStringLiteral("Сумма:");
        total.toolTip = QStringLiteral("Стоимость не рассчитана: база данных не прочитана");
    }
    m_sumLabel->setText(total.caption);
    m_sumLabel->setToolTip(total.toolTip);
    // The box is read, never typed: a screen reader names it by its caption.
    m_summText->setToolTip(total.toolTip);
    m_summText->setAccessibleName(total.caption);
    m_summText->setText(db::moneyText(total.sum));
}

void MenuReqWindow::fillGrid()
{
    MenuReqProgramState& shared = menuReqProgramState();
    const bool storeOn = storeAccounting();
    MenuReqGridInput input;
    input.grouping = m_typeMenuStatus;
    input.displayMode = m_cmPar->currentIndex();
    input.allDishes = m_allDishesCheck->isChecked();
    input.extraColumnWidth = m_extraColumnWidth;
    const int choice = m_eaterChoice->currentIndex();
    m_groupCaption->setText(m_typeMenuStatus == 1 ? QStringLiteral("Категория блюда:") : QStringLiteral("Прием пищи:"));
    m_replaceButton->setEnabled(false);
    shared.selectedProductName = m_listSelectedProductName;
    if (choice <= 0) {
        m_panelArea->hide();
        m_shortageCombo->hide();
        m_storeChoice->hide();
        m_list->hide();
        m_allDishesCheck->hide();
        m_grid = FillGridAllEaters(m_lines, input);
        return;
    }
    m_panelArea->show();
    m_shortageCombo->setVisible(storeOn);
    m_storeChoice->setVisible(storeOn);
    m_list->show();
    m_allDishesCheck->show();
    m_allDishesCheck->setEnabled(true);
    // The followed product: the one brought forward after a change, else the list's current one.
    long long product = m_listSelectedProductId;
    if (choice == 1 && shared.pendingProductId != 0) {
        product = shared.pendingProductId;
        shared.selectedProductName = DbLookupValue(QStringLiteral("select * from products where id=?;"),
                                                   QStringLiteral("pname"), {product}).toString();
        shared.pendingProductId = 0;
    } else if (shared.selectedProductName.isEmpty()) {
        product = selectedListProductId();
    }
    m_followedProductId = product;
    input.productId = product;
    if (choice == 1) {
        m_grid = FillGridByEaterTypes(m_lines, input);
        menuReqProgramState().form1Line = ProductReplacementLine();
        appState().lineProductIdForm1 = 0;
    } else {
        input.typeEatingId = m_eaterChoice->selectedKey(0);
        input.typeEatingName = m_eaterChoice->currentText();
        m_grid = FillGridOneEaterType(m_lines, input);
    }
}

void MenuReqWindow::paintGrid()
{
    const MenuReqGrid& g = m_grid;
    m_gridTable->setRowCount(g.rows);
    m_gridTable->setColumnCount(g.columns);
    for (int r = 0; r < g.rows; ++r) {
        for (int c = 0; c < g.columns; ++c) {
            const MenuReqGridCell& cell = g.cells[r][c];
            auto* item = new QTableWidgetItem(cell.text);
            if (cell.bold || cell.large) {
                QFont f = m_gridTable->font();
                f.setBold(cell.bold);
                if (cell.large)
                    f.setPointSize(12);
                item->setFont(f);
            }
            if (cell.centred)
                item->setTextAlignment(Qt::AlignCenter);
            if (r <= 2 || c == 0)
                item->setBackground(palette().button());
            m_gridTable->setItem(r, c, item);
        }
        const int h = g.rowHeights[r];
        m_gridTable->setRowHidden(r, h == 0);
        if (h > 0)
            m_gridTable->setRowHeight(r, Twips::toPixelsY(h));
    }
    for (int c = 0; c < g.columns; ++c) {
        m_gridTable->setColumnHidden(c, g.columnWidths[c] == 0);
        if (g.columnWidths[c] > 0)
            m_gridTable->setColumnWidth(c, Twips::toPixelsX(g.columnWidths[c]));
    }
    // The first column names the products (or the eater types): wide enough for each name whole at the
    // font the user has, whatever the screen's scale, wrapped over the rows the name stands in, never
    // narrower than its design.
    if (g.columns > 0 && g.columnWidths[0] > 0) {
        const int margins = 2 * (m_gridTable->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, m_gridTable) + 1) + 4;
        int width = m_gridTable->columnWidth(0);
        for (int r = 0; r < g.rows; ++r) {
            const QTableWidgetItem* item = m_gridTable->item(r, 0);
            if (!item || m_gridTable->isRowHidden(r) || item->text().isEmpty())
                continue;
            int height = 0;
            for (int k = r; k < r + std::max(1, m_gridTable->rowSpan(r, 0)) && k < g.rows; ++k)
                height += m_gridTable->isRowHidden(k) ? 0 : m_gridTable->rowHeight(k);
            const QFontMetrics metrics(item->font());
            const int oneLine = metrics.horizontalAdvance(item->text()) + margins;
            while (width < oneLine
                   && metrics.boundingRect(QRect(0, 0, width - margins, 100000), Qt::TextWordWrap, item->text()).height() > height - 2)
                width = std::min(oneLine, width + 8);
        }
        m_gridTable->setColumnWidth(0, width);
    }
    for (const MenuReqSpan& s : ComputeMergeSpans(g))
        m_gridTable->setSpan(s.row, s.column, s.rowSpan, s.columnSpan);
    fitGridHeader();
    fitGridRows();
    pinTotals();
}

void MenuReqWindow::fitGridRows()
{
    const MenuReqGrid& g = m_grid;
    constexpr int FirstRow = 3;   // under the headings
    if (m_gridTable->rowCount() != g.rows || g.rows <= FirstRow)
        return;
    const int line = m_gridTable->showGrid() ? 1 : 0;
    const int margins = 2 * (m_gridTable->style()->pixelMetric(QStyle::PM_FocusFrameVMargin, nullptr, m_gridTable) + 1) + line;
    const int sideMargins = 2 * (m_gridTable->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, m_gridTable) + 1) + line;
    // The room under the headings: the grid's inside, less the horizontal scroll bar where the columns
    // are wider than the grid.
    int columnsWidth = 0, headings = 0;
    for (int c = 0; c < g.columns; ++c)
        columnsWidth += m_gridTable->isColumnHidden(c) ? 0 : m_gridTable->columnWidth(c);
    for (int r = 0; r < FirstRow; ++r)
        headings += m_gridTable->isRowHidden(r) ? 0 : m_gridTable->rowHeight(r);
    const int inside = 2 * m_gridTable->frameWidth();
    const bool sideways = columnsWidth > m_gridTable->width() - inside;
    const int room = m_gridTable->height() - inside - headings
                     - (sideways ? m_gridTable->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, m_gridTable) : 0);
    // Each row's design height, and a line of the grid's font: the least a row takes.
    const int oneLine = QFontMetrics(m_gridTable->font()).height() + margins;
    std::vector<int> design(g.rows, 0), least(g.rows, 0);
    int designRows = 0, leastRows = 0;
    for (int r = FirstRow; r < g.rows; ++r) {
        if (m_gridTable->isRowHidden(r))
            continue;
        design[r] = g.rowHeights[r] > 0 ? Twips::toPixelsY(g.rowHeights[r]) : m_gridTable->rowHeight(r);
        least[r] = std::min(oneLine, design[r]);
        designRows += design[r];
        leastRows += least[r];
    }
    // The texts are measured only where the design does not fit and a line a row would: each row then
    // takes what its texts need at their fonts.
    if (designRows > room && leastRows <= room) {
        leastRows = 0;
        for (int r = FirstRow; r < g.rows; ++r) {
            if (m_gridTable->isRowHidden(r))
                continue;
            for (int c = 0; c < g.columns; ++c) {
                const QTableWidgetItem* item = m_gridTable->item(r, c);
                if (!item || m_gridTable->isColumnHidden(c) || m_gridTable->rowSpan(r, c) > 1 || item->text().isEmpty())
                    continue;
                const int width = m_gridTable->visualRect(m_gridTable->model()->index(r, c)).width() - sideMargins;
                least[r] = std::max(least[r], QFontMetrics(item->font()).boundingRect(QRect(0, 0, std::max(1, width), 100000), Qt::TextWordWrap,
                                                                                      item->text()).height()
                                                  + margins);
            }
            least[r] = std::min(least[r], design[r]);
            leastRows += least[r];
        }
    }
    // The design where it fits, or where even the least does not (the grid scrolls either way).
    const bool shrink = designRows > room && leastRows <= room;
    const int spare = shrink ? room - leastRows : 0;
    const int slack = designRows - leastRows;
    std::vector<int> heights(g.rows, 0);
    for (int r = FirstRow; r < g.rows; ++r)
        heights[r] = shrink && slack > 0 ? least[r] + static_cast<int>(static_cast<long long>(design[r] - least[r]) * spare / slack) : design[r];
    // A name over several rows (an eater type, "Итого") keeps the room it takes, or the rows keep their design.
    if (shrink) {
        for (int r = FirstRow; r < g.rows; ++r) {
            const QTableWidgetItem* item = m_gridTable->item(r, 0);
            const int span = m_gridTable->rowSpan(r, 0);
            if (!item || item->text().isEmpty() || span < 2 || m_gridTable->isColumnHidden(0))
                continue;
            int height = 0;
            for (int k = r; k < r + span && k < g.rows; ++k)
                height += m_gridTable->isRowHidden(k) ? 0 : heights[k];
            const int width = m_gridTable->columnWidth(0) - sideMargins;
            if (QFontMetrics(item->font()).boundingRect(QRect(0, 0, std::max(1, width), 100000), Qt::TextWordWrap, item->text()).height() + line
                > height) {
                heights = design;
                break;
            }
        }
    }
    for (int r = FirstRow; r < g.rows; ++r)
        if (!m_gridTable->isRowHidden(r) && heights[r] > 0 && m_gridTable->rowHeight(r) != heights[r])
            m_gridTable->setRowHeight(r, heights[r]);
}

void MenuReqWindow::fitGridHeader()
{
    // The header's meals (or categories) and dish labels are read whole: a dish column widens until its
    // label takes no more lines than the header row was made for (never breaking a word), and a header
    // row whose texts still need more grows to them.
    constexpr int HeaderRows[] = {1, 2};
    const int margins = 2 * (m_gridTable->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, m_gridTable) + 1);
    // A cell's room leaves out the grid's line.
    const int line = m_gridTable->showGrid() ? 1 : 0;
    const auto metricsOf = [this](const QTableWidgetItem* item) { return QFontMetrics(item->data(Qt::FontRole).isValid() ? item->font() : m_gridTable->font()); };
    const auto textHeight = [&](const QTableWidgetItem* item, int width) {
        return metricsOf(item).boundingRect(QRect(0, 0, std::max(1, width - line - margins), 100000), Qt::TextWordWrap, item->text()).height() + 2 * line;
    };
    if (m_gridTable->rowCount() > 2 && !m_gridTable->isRowHidden(2)) {
        for (int c = 1; c < m_gridTable->columnCount(); ++c) {
            const QTableWidgetItem* item = m_gridTable->item(2, c);
            if (!item || item->text().trimmed().isEmpty() || m_gridTable->isColumnHidden(c) || m_gridTable->rowSpan(2, c) > 1)
                continue;
            const QFontMetrics metrics = metricsOf(item);
            int width = 0;
            for (const QString& word : item->text().split(QLatin1Char(' '), Qt::SkipEmptyParts))
                width = std::max(width, metrics.horizontalAdvance(word) + margins + line);
            width = std::max(width, m_gridTable->columnWidth(c));
            const int oneLine = metrics.horizontalAdvance(item->text()) + margins + line;
            while (width < oneLine && textHeight(item, width) > m_gridTable->rowHeight(2))
                width = std::min(oneLine, width + 8);
            m_gridTable->setColumnWidth(c, width);
        }
    }
    for (const int r : HeaderRows) {
        if (r >= m_gridTable->rowCount() || m_gridTable->isRowHidden(r))
            continue;
        int height = m_gridTable->rowHeight(r);
        for (int c = 0; c < m_gridTable->columnCount(); ++c) {
            const QTableWidgetItem* item = m_gridTable->item(r, c);
            // A cell over both header rows ("Итого") has their height together.
            if (!item || item->text().trimmed().isEmpty() || m_gridTable->isColumnHidden(c) || m_gridTable->rowSpan(r, c) > 1)
                continue;
            // A meal over several dishes is written across all their columns.
            const int width = m_gridTable->visualRect(m_gridTable->model()->index(r, c)).width() + line;
            height = std::max(height, textHeight(item, width));
        }
        m_gridTable->setRowHeight(r, height);
    }
}

bool MenuReqWindow::isProductCell(int row, int column) const
{
    const int rows = m_gridTable->rowCount(), columns = m_gridTable->columnCount();
    return row >= 3 && row < rows - 2 && column >= 1 && column < columns - 1 && !m_gridTable->isRowHidden(row)
           && !m_gridTable->isColumnHidden(column) && m_gridTable->rowHeight(row) > 0;
}

void MenuReqWindow::enterGridAtProduct()
{
    if (isProductCell(m_gridTable->currentRow(), m_gridTable->currentColumn()))
        return;
    for (int r = 3; r < m_gridTable->rowCount() - 2; ++r)
        for (int c = 1; c < m_gridTable->columnCount() - 1; ++c)
            if (isProductCell(r, c)) {
                m_gridTable->setCurrentCell(r, c);
                return;
            }
}

void MenuReqWindow::selectCell(int row, int column)
{
    m_gridTable->setCurrentCell(row, column);
    showCellPanel(false);
}

// ---- information panel ------------------------------------------------------------------------------

void MenuReqWindow::applyPanel(const MenuReqPanelTexts& t)
{
    m_panel = t;
    const QString* texts[8] = {&t.product, &t.group, &t.dish, &t.output, &t.eaterType, &t.eaters, &t.balance, &t.need};
    for (int i = 0; i < 8; ++i)
        m_values[i]->setText(*texts[i]);
    // A longer product or dish than the panel was placed for: its pairs go one a line, or its lines grow,
    // so that every caption and value stays whole.
    if (m_panelArea->isVisible() && !m_listFilling) {
        const bool pairsBefore = m_onePairALine;
        const int height = Twips::fromPixelsY(fitInfoPanel(Twips::toPixelsX(m_places.panel.width())));
        if (pairsBefore != m_onePairALine || height != m_panelNeed)
            arrangeControls();
    }
}

void MenuReqWindow::showCellPanel(bool)
{
    MenuReqPanelInput in;
    in.row = m_gridTable->currentRow();
    in.column = m_gridTable->currentColumn();
    in.currentRow = in.row;
    in.currentColumn = in.column;
    in.eaterChoiceText = m_eaterChoice->currentText();
    in.eaterChoiceKey = m_eaterChoice->selectedKey(-1);
    in.listRowCount = m_list->rowCount();
    in.listProductName = selectedListProductName();
    in.listSelectedProductName = m_listSelectedProductName;
    in.workId = m_workId;
    in.dayMenuId = m_dayMenuId;
    in.typeMenuStatus = m_typeMenuStatus;
    in.storeAccounting = storeAccounting();
    const MenuReqPanelResult result = ComputeMenuReqPanel(m_grid, in, m_panel);
    applyPanel(result.texts);
    if (result.replaceButton != MenuReqButtonState::Keep)
        m_replaceButton->setEnabled(result.replaceButton == MenuReqButtonState::Enable);
}

MenuReqWindow::GridPlace MenuReqWindow::gridPlace() const
{
    GridPlace place;
    place.row = m_gridTable->currentRow();
    place.column = m_gridTable->currentColumn();
    // The window's own focus widget stays while a dialog it opened has the keyboard.
    const QWidget* focused = focusWidget();
    place.focused = focused == m_gridTable || focused == m_replaceButton;
    return place;
}

void MenuReqWindow::restoreGridPlace(const GridPlace& place)
{
    if (place.row < 0 || place.column < 0 || place.row >= m_gridTable->rowCount() || place.column >= m_gridTable->columnCount()
        || m_gridTable->isRowHidden(place.row) || m_gridTable->isColumnHidden(place.column))
        return;
    m_gridTable->setCurrentCell(place.row, place.column);
    showCellPanel(false);
    if (place.focused)
        m_gridTable->setFocus();
}
