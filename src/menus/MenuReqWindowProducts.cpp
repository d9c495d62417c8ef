// The menu-requirement window's product list: the lines read back, the products short in the store
// and their report, the shortage filter and the product followed in the grid.
#include "menus/MenuReqWindow.h"

#include "data/common/ActionLog.h"
#include "data/common/AppState.h"
#include "data/common/DbAccess.h"
#include "data/common/ListCatalogue.h"
#include "data/common/WindowCodes.h"
#include "logic/planning/MenuReqCost.h"
#include "logic/planning/MenuReqProductList.h"
#include "logic/stock/DocumentTotal.h"
#include "logic/stock/OkCommand.h"
#include "logic/stock/ShortageReport.h"
#include "logic/stock/StoreDocumentHooks.h"
#include "logic/stock/menureq/MenuRequirementWork.h"
#include "menus/MenuReqWindowParts.h"
#include "menus/ProductReplacementDialog.h"
#include "platform/controls/ComboBoxControl.h"
#include "platform/controls/ListViewControl.h"
#include "platform/core/Settings.h"
#include "platform/core/Twips.h"
#include "platform/db/Database.h"
#include "platform/db/JetFunctions.h"
#include "platform/db/JetValue.h"
#include "platform/db/PlainNumberText.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QFontMetrics>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTableWidget>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>

using namespace menureqwindow;

// ---- product list -----------------------------------------------------------------------------------

void MenuReqWindow::reloadLines()
{
    m_lines.clear();
    if (db::Database* database = currentDatabase()) {
        try {
            m_lines = ReadMenuReqLines(*database, m_workId);
        } catch (const std::exception&) {
        }
    }
}

ShortageReport MenuReqWindow::shortageReport()
{
    refreshBalances();
    reloadLines();
    QHash<long long, QString> units;
    if (db::Database* database = currentDatabase()) {
        try {
            auto rs = database->openRecordset(
                QStringLiteral("select distinct m.id_product, e.ename from (menutr_point1 as m left join products as p on "
                               "p.id=m.id_product) left join ed_izmer as e on e.id=p.id_ed_izmer where m.idm1=?"),
                db::RecordsetType::Snapshot, {m_workId});
            for (; !rs->eof(); rs->moveNext())
                units.insert(rs->value(0).toLongLong(), rs->value(1).toString());
        } catch (const std::exception&) {
        }
    }
    ShortageReport report;
    const QDate date = DbLookupValue(QStringLiteral("select * from day_menu where id=?;"), QStringLiteral("ddate"), {m_dayMenuId})
                           .toDateTime()
                           .date();
    report.title = QStringLiteral("Продукты, которых на складе меньше, чем нужно по меню-требованию на %1 (остаток, который "
                                  "можно выдать на эту дату):")
                       .arg(date.toString(QStringLiteral("dd.MM.yyyy")));
    report.issuedCaption = QStringLiteral("Остаток");
    report.rows = MenuReqShortages(m_lines, units);
    return report;
}

void MenuReqWindow::showShortages()
{
    const ShortageReport report = shortageReport();
    if (report.empty()) {
        Messages::info(QStringLiteral("Всех продуктов меню-требования на складе достаточно."));
        return;
    }
    ShowShortageTable(report);
}

void MenuReqWindow::FillShortageList()
{
    m_list->hide();
    m_list->clearColumns();
    m_list->clearRows();
    m_list->addColumn(QString(), ListViewControl::AlignLeft, 10);
    m_list->addColumn(QString(), ListViewControl::AlignLeft, std::max(0, Twips::fromPixelsX(m_list->width()) - 50));
    reloadLines();
    const auto rows = FilterProductList(ProductDifferences(m_lines, ReadRoundingDigits()), m_shortageFilter, storeAccounting());
    std::vector<ListViewControl::RowData> data;
    data.reserve(rows.size());
    m_listNamesWidth = 0;
    const QFontMetrics metrics(m_list->font());
    for (const MenuReqListRow& r : rows) {
        data.push_back({QStringLiteral("P%1").arg(r.productId), {{QString(), false, QColor()}, {r.name, false, r.colour}}});
        m_listNamesWidth = std::max(m_listNamesWidth, metrics.horizontalAdvance(r.name));
    }
    m_list->appendRows(data);
}

void MenuReqWindow::showChosenEaters()
{
    refillShortageList();
}

void MenuReqWindow::refillShortageList()
{
    MenuReqProgramState& shared = menuReqProgramState();
    m_listFilling = true;
    if (m_list->isVisible())
        m_shortageFilter = m_shortageCombo->selectedKey(0);
    FillShortageList();
    m_listFilling = false;
    if (shared.pendingProductId != 0) {
        shared.selectedProductName = DbLookupValue(QStringLiteral("select * from products where id=?;"),
                                                   QStringLiteral("pname"), {shared.pendingProductId}).toString();
    } else {
        followListProduct();
    }
    const QString key = shared.pendingProductId != 0 ? QStringLiteral("P%1").arg(shared.pendingProductId) : QString();
    int found = key.isEmpty() ? 0 : m_list->findRowByKey(key);
    for (int r = 1; found == 0 && r <= m_list->rowCount(); ++r) {
        if (m_list->text(r, 2) == shared.selectedProductName)
            found = r;
    }
    if (found > 0) {
        // (The refresh below follows the row: the move is not followed on its own.)
        m_listFilling = true;
        m_list->setCurrentRow(found);
        m_listFilling = false;
    }
    ref();
}

long long MenuReqWindow::selectedListProductId() const
{
    const int row = m_list->currentRow();
    return row > 0 ? m_list->rowKey(row).mid(1).toLongLong() : 0;
}

QString MenuReqWindow::selectedListProductName() const
{
    const int row = m_list->currentRow();
    return row > 0 ? m_list->text(row, 2) : QString();
}

void MenuReqWindow::followListProduct()
{
    if (m_list->currentRow() > 0) {
        m_listSelectedProductName = selectedListProductName();
        m_listSelectedProductId = selectedListProductId();
    }
    showCellPanel(true);
    if (!m_listFilling)
        ref();
}

void MenuReqWindow::followMovedProduct()
{
    if (m_listFilling) {
        // A row chosen while the list or the grid is being filled is followed once that is over.
        QTimer::singleShot(0, this, [this] {
            if (!m_listFilling && !m_unloaded)
                followMovedProduct();
        });
        return;
    }
    // (A row the list makes current on its own as it takes the keyboard, unmarked, is not a choice.)
    const QTreeWidgetItem* current = m_list->currentItem();
    const long long product = current && current->isSelected() ? selectedListProductId() : 0;
    if (product == 0 || (product == m_listSelectedProductId && product == m_followedProductId))
        return;
    followListProduct();
}

void MenuReqWindow::selectProduct(long long productId)
{
    const int row = m_list->findRowByKey(QStringLiteral("P%1").arg(productId));
    if (row > 0)
        m_list->setCurrentRow(row);
    // (A row the list moved to is followed as it moves; the row that was current already, as a click.)
    if (selectedListProductId() != m_followedProductId || row <= 0)
        followListProduct();
}

void MenuReqWindow::rememberAllDishes()
{
    SaveSetting(QStringLiteral("User"), QStringLiteral("bludo_prod"), m_allDishesCheck->isChecked() ? QStringLiteral("1") : QStringLiteral("0"));
    ref();
}
