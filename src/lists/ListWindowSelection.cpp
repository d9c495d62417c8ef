// The list window's selection, keys and sorting: clicks, double clicks and keys on the master and
// detail lists, the column sorts, the status line, and the selected rows and ids the commands act on.
#include "lists/ListWindowWidget.h"
#include "data/common/AppState.h"
#include "data/common/WindowCodes.h"
#include "data/common/WindowRouter.h"
#include "data/views/ComboSearchSections.h"
#include "data/views/ListViewSearchRows.h"
#include "data/views/ListViews.h"
#include "data/views/SearchState.h"
#include "lists/ListWindowHelpers.h"
#include "logic/lists/ListCommands.h"
#include "logic/lists/ListFilters.h"
#include "logic/lists/ListLayout.h"
#include "logic/lists/ListOperations.h"
#include "platform/controls/ComboBoxControl.h"
#include "platform/controls/ListViewControl.h"
#include "platform/core/Messages.h"
#include "platform/core/Settings.h"
#include "platform/core/StatusReporter.h"

#include <QKeyEvent>
#include <QLineEdit>

using namespace list_window;

void ListWindowWidget::ShowListStatus(ListViewControl& lv)
{
    if (lv.rowCount() == 0 || lv.currentRow() <= 0)
        return;
    // A list read a page at a time counts the rows not read yet too.
    const int rows = &lv == m_detail && m_detailMore && m_detailTotal > lv.rowCount() ? m_detailTotal : lv.rowCount();
    StatusReporter::current().setStatusText(
        ListStatusText(lv.currentRow(), rows, lv.isMultiSelect(), static_cast<int>(lv.selectedRows().size())));
}

void ListWindowWidget::masterClick()
{
    ShowListStatus(*m_master);
    const int row = m_master->currentRow();
    if (!m_listLoading && row > 0)
        m_masterSelectedIndex = row;
    if (!appState().searchInProgress)
        searchState().resetToRow(row > 0 ? row : searchState().searchStartPosition);
}

void ListWindowWidget::masterKeyUp(int key)
{
    // Whatever key moved the selection (arrows, pages, Home, End, a typed letter), the detail list
    // follows the row the keyboard left selected, as it follows a click.
    const int row = m_master->currentRow();
    if (isDetailCode(m_code) && row > 0 && masterRowId(row) != m_detailOwner)
        FillDetailList();
    if (key != Qt::Key_Up && key != Qt::Key_Down)
        return;
    ShowListStatus(*m_master);
    if (!appState().searchInProgress && m_master->currentRow() > 0)
        searchState().resetToRow(m_master->currentRow());
}

void ListWindowWidget::detailClick()
{
    ShowListStatus(*m_detail);
    if (m_detail->currentRow() > 0)
        m_detailSelectedIndex = m_detail->currentRow();
    if (m_code == KindDishes || m_code == KindRecipes)
        UpdateDetailRowCommands();
}

void ListWindowWidget::detailKeyUp(int key)
{
    if (key != Qt::Key_Up && key != Qt::Key_Down)
        return;
    ShowListStatus(*m_detail);
    if (m_code == KindDishes || m_code == KindRecipes)
        UpdateDetailRowCommands();
}

void ListWindowWidget::fillDetailOfRow(int row)
{
    if (row < 1 || !isDetailCode(m_code))
        return;
    if (m_master->currentRow() != row)
        m_master->setCurrentRow(row);
    FillDetailList();
}

void ListWindowWidget::SetIds()
{
    AppState& s = appState();
    if (m_master->rowCount() == 0) {
        s.currentRecordId = -1;
        return;
    }
    const int row = m_master->currentRow();
    if (row > 0)
        s.currentRecordId = masterRowId(row);
}

bool ListWindowWidget::eventFilter(QObject* watched, QEvent* event)
{
    const bool press = event->type() == QEvent::KeyPress;
    const bool release = event->type() == QEvent::KeyRelease;
    if ((press || release) && (watched == m_master || watched == m_detail)) {
        auto* key = static_cast<QKeyEvent*>(event);
        const bool inDetail = watched == m_detail;
        if (release) {
            if (inDetail)
                detailKeyUp(key->key());
            else
                masterKeyUp(key->key());
            return false;
        }
        const int k = key->key();
        if (!inDetail && m_code == KindFoodNorms && (k == Qt::Key_Up || k == Qt::Key_Down))
            return false;
        const bool handled = k == Qt::Key_Insert || k == Qt::Key_Return || k == Qt::Key_Enter || k == Qt::Key_F9
            || k == Qt::Key_Delete || k == Qt::Key_Escape;
        if (handled) {
            HandleListKey(k, key->modifiers() & ~Qt::KeypadModifier, inDetail);
            return true;
        }
        return false;
    }
    if (press) {
        for (int i = 0; i < 2; ++i) {
            if (watched != m_filters[i] && watched != m_filters[i]->lineEdit())
                continue;
            auto* key = static_cast<QKeyEvent*>(event);
            if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) && (key->modifiers() & ~Qt::KeypadModifier) == 0) {
                m_master->setFocus();
                return true;
            }
        }
    }
    return QWidget::eventFilter(watched, event);
}

void ListWindowWidget::HandleListKey(int key, Qt::KeyboardModifiers modifiers, bool inDetail)
{
    if (modifiers != Qt::NoModifier)
        return;
    const ListOperations& op = listOperations();
    const int c = m_code;
    const bool detailFirst = c == KindRecipes || c == KindOutputs || c == KindVitaminContents || c == KindReplacements
        || c == KindStoreBalances;
    switch (key) {
    case Qt::Key_Insert:
        if (op.AddRecord)
            op.AddRecord(*this);
        break;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        if (detailFirst && !inDetail)
            m_detail->setFocus();
        else if (op.EditRecord)
            op.EditRecord(*this, detailFirst ? Which::Detail : Which::Master);
        break;
    case Qt::Key_F9:
        if (op.CopySelectedRecord)
            op.CopySelectedRecord(*this, Which::Master);
        break;
    case Qt::Key_Delete: {
        Which list = inDetail ? Which::Detail : Which::Master;
        if (c == KindRecipes || c == KindOutputs)
            list = Which::Detail;
        else if (c == KindDishes || c == KindFoodNorms)
            list = Which::Master;
        if (op.DeleteSelectedRows)
            op.DeleteSelectedRows(*this, list);
        break;
    }
    case Qt::Key_Escape:
        if (c == KindDishCategories || c == KindDishes || c == KindRecipes || c == KindOutputs || c == KindProducts) {
            if (inDetail)
                m_master->setFocus();
            else if (m_filters[0]->isVisible())
                m_filters[0]->setFocus();
        }
        break;
    default:
        break;
    }
}

void ListWindowWidget::masterColumnClick(int column)
{
    if (m_code == KindMeals || m_code == KindFoodNorms || m_code == KindPlanDays || column < 2)
        return;
    if (column == m_masterSortColumn)
        m_masterSortDescending = !m_masterSortDescending;
    m_masterSortColumn = column;
    sortMaster();
}

void ListWindowWidget::detailColumnClick(int column)
{
    if (m_code == KindDishes || m_code == KindRecipes || m_code == KindOutputs || column < 2)
        return;
    fillMoreDetailRows(true);
    if (column == m_detailSortColumn)
        m_detailSortDescending = !m_detailSortDescending;
    m_detailSortColumn = column;
    const int k = column - 1;
    if (k < static_cast<int>(m_setup.detail.size()) && m_setup.detail[static_cast<size_t>(k)].sortKind >= 0)
        SortListViewColumn(*m_detail, column, m_detailSortDescending, m_setup.detail[static_cast<size_t>(k)].sortKind, 0);
}

void ListWindowWidget::masterDoubleClick()
{
    AppState& s = appState();
    const ListOperations& op = listOperations();
    switch (m_code) {
    case KindDishes:
        s.cardDialogCardId = selectedId(Which::Master);
        s.cardDialogFilterId = filterKey(0).value_or(0);
        s.windowCode = KindTechCard;
        s.copyRecord = false;
        if (op.OpenRecordDialog)
            op.OpenRecordDialog(*this, Which::Master);
        break;
    case KindReplacements:
    case KindRecipes:
    case KindOutputs: {
        const bool products = m_code == KindReplacements;
        const QString question = products
            ? QStringLiteral("Продукты редактируются в справочнике продуктов. Открыть справочник?")
            : QStringLiteral("Блюда редактируются в справочнике технологических карт. Открыть справочник?");
        if (Messages::show(question, MsgIcon::Warning, MsgButtons::YesNo, MsgAnswer::No) != MsgAnswer::Yes)
            return;
        const int target = products ? KindProducts : KindTechCards;
        s.windowCode = target;
        SaveSetting(QStringLiteral("User"), SavedFirstChoiceKey(target), QString::number(m_filters[0]->currentIndex()));
        OpenReferenceWindow(false);
        break;
    }
    case KindVitaminContents:
    case KindStoreBalances:
        break;
    default:
        if (m_master->rowCount() > 0) {
            if (op.EditRecord)
                op.EditRecord(*this, Which::Master);
        } else if (op.AddRecord) {
            op.AddRecord(*this);
        }
        break;
    }
}

void ListWindowWidget::detailDoubleClick()
{
    AppState& s = appState();
    const ListOperations& op = listOperations();
    if (m_code == KindDishes) {
        s.cardDialogCardId = selectedId(Which::Master);
        s.cardDialogFilterId = filterKey(0).value_or(0);
        s.windowCode = KindTechCard;
        OpenReferenceWindow(false);
        const int found = m_filters[0]->findKey(static_cast<int>(s.cardDialogFilterId));
        if (found >= 0 && found != m_filters[0]->currentIndex())
            m_filters[0]->setCurrentIndex(found);
        ref();
        selectRowById(s.cardDialogCardId);
        return;
    }
    if (m_master->rowCount() == 0)
        return;
    if (m_detail->rowCount() > 0) {
        if (op.EditRecord)
            op.EditRecord(*this, Which::Detail);
    } else if (op.AddRecord) {
        op.AddRecord(*this);
    }
}

ListWindow::Which ListWindowWidget::commandList() const
{
    return commandsOnDetail(m_code) ? Which::Detail : Which::Master;
}

long long ListWindowWidget::detailRowRecordId(int row) const
{
    if (row < 1)
        return 0;
    const int n = static_cast<int>(m_setup.detail.size()) - 1;
    // Ingredient rows keep the id of their product or nested dish apart from the row's own id.
    if (m_code == KindDishes)
        return numberIn(m_detail->text(row, n - 2 + 1));
    if (m_code == KindRecipes)
        return numberIn(m_detail->text(row, n - 1 + 1));
    return numberIn(m_detail->text(row, n + 1));
}

QList<long long> ListWindowWidget::selectedIds(Which which) const
{
    QList<long long> ids;
    ListViewControl* lv = which == Which::Master ? m_master : m_detail;
    const int last = static_cast<int>((which == Which::Master ? m_setup.master : m_setup.detail).size());
    for (int row : lv->selectedRows())
        ids << numberIn(lv->text(row, last));
    return ids;
}

long long ListWindowWidget::selectedId(Which which) const
{
    ListViewControl* lv = which == Which::Master ? m_master : m_detail;
    const int row = lv->currentRow();
    if (row < 1)
        return 0;
    const int last = static_cast<int>((which == Which::Master ? m_setup.master : m_setup.detail).size());
    return numberIn(lv->text(row, last));
}

bool ListWindowWidget::selectRowById(long long id)
{
    for (int row = 1; row <= m_master->rowCount(); ++row) {
        if (masterRowId(row) != id)
            continue;
        m_master->setCurrentRow(row);
        FillDetailList();
        return true;
    }
    return false;
}

RowKind ListWindowWidget::detailRowKind(int row) const
{
    if (row < 1 || row > m_detail->rowCount())
        return RowKind::Record;
    return static_cast<RowKind>(m_detail->rowKey(row).toInt());
}

SearchRows& ListWindowWidget::searchRows()
{
    return *m_searchRows;
}

void ListWindowWidget::showFoundRow()
{
    // The status line and the detail list follow the row found, also in a section the search switched to.
    const int row = m_master->currentRow();
    if (isDetailCode(m_code) && row > 0 && masterRowId(row) != m_detailOwner)
        FillDetailList();
    if (row > 0)
        ShowListStatus(*m_master);
    else
        StatusReporter::current().setStatusText(QString());
}

SearchSections* ListWindowWidget::searchSections()
{
    if (ListFilters(m_code).firstList < 0)
        return nullptr;
    if (!m_searchSections)
        m_searchSections = std::make_unique<ComboSearchSections>(*m_filters[0]);
    return m_searchSections.get();
}
