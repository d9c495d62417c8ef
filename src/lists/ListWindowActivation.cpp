// The list window's activation and filters: what runs each time the window comes to the front (the
// main window's menu, the filters chosen again, the rows refilled, the saved record selected), the
// period pickers, and the filter boxes as the commands and the shell read and choose them.
#include "lists/ListWindowWidget.h"
#include "data/common/AppState.h"
#include "data/common/DbAccess.h"
#include "data/common/ListCatalogue.h"
#include "data/common/MainWindowHost.h"
#include "data/common/WindowCodes.h"
#include "data/views/ComboAutoComplete.h"
#include "data/views/ComboSearchSections.h"
#include "data/views/SearchState.h"
#include "lists/ListWindowHelpers.h"
#include "logic/lists/ListFilters.h"
#include "logic/lists/ListOperations.h"
#include "logic/planning/InstitutionKind.h"
#include "platform/controls/ComboBoxControl.h"
#include "platform/controls/ListViewControl.h"
#include "platform/core/Settings.h"
#include "platform/core/StatusReporter.h"

#include <QDateEdit>
#include <utility>

using namespace list_window;

namespace {

const char* const kMenuKeys[][2] = {{"mnuDS1", "keyAdd"}, {"mnuDS2", "keyEdit"}, {"mnuDS3", "keyCopy"}, {"mnuDS4", "keyDel"}};

}  // namespace

void ListWindowWidget::setMainMenuItems()
{
    for (const auto& pair : kMenuKeys)
        setMenuItem(QString::fromLatin1(pair[0]), std::nullopt, available(QString::fromLatin1(pair[1])));
}

bool ListWindowWidget::refreshOnActivation()
{
    AppState& s = appState();
    const ListFilterSpec spec = ListFilters(m_code);
    // 1. The main window's menu as a list window needs it.
    MainWindowHost::showActionsMenu(actionsMenuName());
    if (MainWindowHost* host = MainWindowHost::instance())
        host->setSearchItemsEnabled(true);
    setMenuItem(QStringLiteral("mnuDS0"), false, std::nullopt);
    setMenuItem(QStringLiteral("mnuDS00"), false, std::nullopt);
    StatusReporter::current().setStatusText(QString());

    // 2. A second activation within the same second (the window system's activation that follows an
    // explicit call) reloads the list but does not refill the filters.
    const QTime now = QTime::currentTime();
    const QTime second(now.hour(), now.minute(), now.second());
    if (second != m_lastActivationTime) {
        // 6 (first, so that a list the restored filter fills reads its balances at today's date).
        if (m_firstActivation) {
            m_firstActivation = false;
            m_pickers[0]->setVisible(spec.bothPickers || spec.balanceDate);
            m_pickers[1]->setVisible(spec.bothPickers);
            if (spec.balanceDate) {
                m_pickers[0]->blockSignals(true);
                m_pickers[0]->setDate(QDate::currentDate());
                m_pickers[0]->blockSignals(false);
                m_pickers[0]->setFocus();
            }
        }
        // The filters chosen again here fill the rows once, below, not on each choice.
        m_restoringFilters = true;
        refillFilters();                                   // 3
        if (spec.restoreFirst && !s.skipListRefresh)       // 4
            restoreFirstFilter();
        else if (s.skipListRefresh && (m_code == KindRecipes || m_code == KindOutputs))
            chooseFilterKey(0, static_cast<int>(numberIn(
                                   DbLookupValue(QStringLiteral("select * from card_recipes where id=?;"),
                                                 QStringLiteral("id_type_meal"), {s.changedCardId})
                                       .toString())));
        if (spec.firstList < 0 || spec.hideFirstAfter)
            m_filters[0]->setVisible(false);
        if (spec.secondList >= 0) {                        // 5
            if (!s.skipListRefresh)
                restoreSecondFilter();
            else if (m_code == KindRecipes || m_code == KindOutputs)
                chooseFilterKey(1, DatabaseInstitutionKind());
            m_filters[1]->setVisible(true);
        } else {
            m_filters[1]->setVisible(false);
        }
        m_restoringFilters = false;
        m_listLoading = true;                              // 7
        masterClick();
        m_listLoading = false;
    }
    // 8. Plan days: a menu type without days asks for their number.
    if (m_code == KindPlanDays) {
        if (const auto type = filterKey(0); type && listOperations().CreatePlanDays)
            listOperations().CreatePlanDays(*type, 0);
    }
    // 9. Journals: the period first in the tab order, before the list.
    if (spec.bothPickers) {
        setTabOrder(m_pickers[0], m_pickers[1]);
        setTabOrder(m_pickers[1], m_master);
    }
    // 10. Reload, selecting the rows that were selected. The window system's activation that follows
    // the opening, before the window was left, finds the rows the opening filled: they are not read
    // again, however long the opening took.
    const bool filledAtOpen = m_filledAtOpen;
    const bool filterChosen = std::exchange(m_fillDeferred, false);
    m_filledAtOpen = false;
    if (!m_loadInProgress) {
        if (!filledAtOpen)
            ref();
        reselectSaved();
    } else if (filterChosen) {
        // The opening: a restored filter fills the rows.
        ref();
        resetSearchToList();
        m_filledAtOpen = true;
    }
    m_loadInProgress = false;                              // 11
    // The status line counts the rows the list holds now that it is read again, not those it held
    // before (a row added since is counted).
    {
        ListViewControl& shown = m_detail && m_detail->hasFocus() ? *m_detail : *m_master;
        if (shown.rowCount() == 0 || shown.currentRow() <= 0)
            StatusReporter::current().setStatusText(QString());
        else
            ShowListStatus(shown);
    }
    // Every list opens with the focus on its list and a row current, the first unless one was chosen:
    // Enter opens it, the arrows move and the commands on the selected row act at once.
    if (std::exchange(m_focusListAtOpen, false)) {
        if (m_master->currentRow() < 1 && m_master->rowCount() > 0)
            m_master->setCurrentRow(1);
        // The focus the window itself is given (as it opens, as it becomes active again) goes to the list.
        setFocusProxy(m_master);
        m_master->setFocus();
    }
    if (m_code == KindDishes && s.gotoProductMode)         // 12
        GoToDetailRowRecord();
    if (m_code == KindProducts && s.gotoProductMode)       // 13
        positionOnProduct();
    setMainMenuItems();                                    // 14
    m_lastActivationTime = second;                         // 15
    return true;
}

void ListWindowWidget::reselectSaved()
{
    if (m_masterSelectedIndex != 0) {
        if (m_masterSelectedIndex <= m_master->rowCount())
            m_master->setCurrentRow(m_masterSelectedIndex);
        else
            m_master->clearSelection();
        if (m_detailSelectedIndex != 0 && m_master->currentRow() > 0) {
            FillDetailList();
            while (m_detailMore && m_detail->rowCount() < m_detailSelectedIndex)
                fillMoreDetailRows(false);
            if (m_detailSelectedIndex <= m_detail->rowCount())
                m_detail->setCurrentRow(m_detailSelectedIndex);
            else
                m_detail->clearSelection();
        }
    }
    // A new tech card: the outputs and recipes windows select it once it is in the list.
    AppState& s = appState();
    if ((m_code == KindRecipes || m_code == KindOutputs) && s.cardChanged) {
        const QString name = DbLookupValue(QStringLiteral("select * from card_recipes where id=?;"), QStringLiteral("cname"),
                                           {s.changedCardId})
                                 .toString();
        for (int row = 1; row <= m_master->rowCount(); ++row) {
            if (m_master->text(row, 4) != name)
                continue;
            m_master->setCurrentRow(row);
            break;
        }
        s.cardChanged = false;
        FillDetailList();
    }
}

void ListWindowWidget::setPeriod(const JournalPeriod& period)
{
    for (int i = 0; i < 2; ++i) {
        m_pickers[i]->blockSignals(true);
        m_pickers[i]->setDate(i == 0 ? period.start : period.end);
        m_pickers[i]->blockSignals(false);
    }
}

bool ListWindowWidget::showSavedRecord(long long recordId)
{
    // Lists without a period are reloaded by whoever changed them, as they know which owner to choose.
    if (m_unloaded || !ListFilters(m_code).bothPickers)
        return false;
    QString widened;
    {
        const QDate day = JournalRecordDate(m_code, recordId);
        const JournalPeriod shown{m_pickers[0]->date(), m_pickers[1]->date()};
        const JournalPeriod wide = WidenedJournalPeriod(shown, day);
        if (wide.start != shown.start || wide.end != shown.end) {
            setPeriod(wide);
            SaveJournalPeriod(m_code, wide, QDate::currentDate());
            const QString format = QStringLiteral("dd.MM.yyyy");
            widened = QStringLiteral("Период журнала расширен (") + wide.start.toString(format) + QStringLiteral(" - ") +
                      wide.end.toString(format) + QStringLiteral("), чтобы показать сохраненную запись от ") +
                      day.toString(format) + QStringLiteral(".");
        }
    }
    ref();
    selectRowById(recordId);
    if (!widened.isEmpty())
        StatusReporter::current().setStatusText(widened);
    return true;
}

QString ListWindowWidget::actionsMenuName() const
{
    return m_unloaded ? QString() : QStringLiteral("mnuDeySpr");
}

void ListWindowWidget::saveFilterChoices()
{
    m_filledAtOpen = false;   // coming back reads the rows again
    SaveSetting(QStringLiteral("User"), SavedFirstChoiceKey(m_code), QString::number(m_filters[0]->currentIndex()));
    if (m_code == KindDishes || m_code == KindRecipes || m_code == KindOutputs || m_code == KindTechCards)
        SaveSetting(QStringLiteral("User"), SavedSecondChoiceKey(m_code), QString::number(m_filters[1]->currentIndex()));
}

void ListWindowWidget::refillFilters()
{
    const ListFilterSpec spec = ListFilters(m_code);
    m_filling = true;
    if (spec.firstList >= 0 && spec.refillFirst) {
        FillList(*m_filters[0], spec.firstList);
        m_filters[0]->setCurrentIndex(-1);
        m_filters[0]->setToolTip(spec.firstTooltip);
    }
    if (spec.secondList >= 0) {
        FillList(*m_filters[1], spec.secondList);
        m_filters[1]->setCurrentIndex(-1);
        m_filters[1]->setToolTip(spec.secondTooltip);
    }
    m_filling = false;
}

void ListWindowWidget::restoreFirstFilter()
{
    const QString saved = GetSetting(QStringLiteral("User"), SavedFirstChoiceKey(m_code));
    // The plan days open on the institution's own plan-menu until the user has chosen one.
    if (m_code == KindPlanDays && saved.trimmed().isEmpty() && chooseFilterKey(0, static_cast<int>(DatabaseFirstMenuType())))
        return;
    const int n = ClampSavedIndex(ReadSavedIndex(saved), m_filters[0]->count());
    if (n != m_filters[0]->currentIndex())
        m_filters[0]->setCurrentIndex(n);
}

void ListWindowWidget::restoreSecondFilter()
{
    const int n = ClampSavedIndex(InstitutionKindToOpen(GetSetting(QStringLiteral("User"), SavedSecondChoiceKey(m_code))),
                                  m_filters[1]->count());
    if (n != m_filters[1]->currentIndex())
        m_filters[1]->setCurrentIndex(n);
}

void ListWindowWidget::applyFilterChoice(int index)
{
    SaveSetting(QStringLiteral("User"), index == 0 ? SavedFirstChoiceKey(m_code) : SavedSecondChoiceKey(m_code),
                QString::number(m_filters[index]->currentIndex()));
    // The store-balance list hands the chosen store on by its id, as the store documents read it.
    if (m_code == KindStoreBalances && index == 0)
        appState().currentStoreId = filterKey(0).value_or(0);
    if (m_restoringFilters) {
        m_fillDeferred = true;
        return;
    }
    ref();
    resetSearchToList();
    if (m_code == KindProducts && appState().gotoProductMode) {
        m_master->setFocus();
        goToProductRow();
    }
}

void ListWindowWidget::applyTypedFilter(int index)
{
    // Completion selects a matching item, which runs the choice handling.
    if (m_filters[index]->currentIndex() < 0 || m_filters[index]->currentText() != m_filters[index]->itemText(m_filters[index]->currentIndex())) {
        const int exact = m_filters[index]->findText(m_filters[index]->currentText(), Qt::MatchExactly | Qt::MatchCaseSensitive);
        if (exact >= 0)
            m_filters[index]->setCurrentIndex(exact);
    }
}

void ListWindowWidget::goToProductRow()
{
    // The product's row is the current and only selected one; none is when the list lacks it.
    const long long id = appState().gotoProductId;
    for (int row = 1; row <= m_master->rowCount(); ++row) {
        if (masterRowId(row) == id) {
            m_master->setCurrentRow(row);
            return;
        }
    }
    m_master->clearSelection();
}

void ListWindowWidget::resetSearchToList()
{
    if (!appState().searchInProgress)
        searchState().resetForListChange();
}

void ListWindowWidget::positionOnProduct()
{
    AppState& s = appState();
    const int found = m_filters[0]->findKey(static_cast<int>(s.gotoProductGroupId));
    if (found >= 0 && found != m_filters[0]->currentIndex())
        m_filters[0]->setCurrentIndex(found);
    if (m_filters[0]->count() > 0 && m_filters[0]->currentIndex() < 0)
        m_filters[0]->setCurrentIndex(0);
    m_master->setFocus();
    goToProductRow();
}

std::optional<int> ListWindowWidget::filterKey(int index) const
{
    const ComboBoxControl* f = m_filters[index];
    if (!f || f->currentIndex() < 0)
        return std::nullopt;
    return f->itemKey(f->currentIndex());
}

QList<QPair<QString, int>> ListWindowWidget::filterItems(int index) const
{
    QList<QPair<QString, int>> items;
    if (const ComboBoxControl* f = m_filters[index])
        for (int i = 0; i < f->count(); ++i)
            items.append({f->itemText(i), f->itemKey(i)});
    return items;
}

bool ListWindowWidget::chooseFilterKey(int index, int key)
{
    const int found = m_filters[index]->findKey(key);
    if (found < 0)
        return false;
    if (found != m_filters[index]->currentIndex())
        m_filters[index]->setCurrentIndex(found);
    return true;
}

int ListWindowWidget::filterCount(int index) const
{
    return m_filters[index] ? m_filters[index]->count() : 0;
}

int ListWindowWidget::filterIndex(int index) const
{
    return m_filters[index] ? m_filters[index]->currentIndex() : -1;
}

QString ListWindowWidget::filterText(int index) const
{
    return m_filters[index] ? m_filters[index]->currentText() : QString();
}

QDate ListWindowWidget::periodStart() const { return m_pickers[0]->date(); }
QDate ListWindowWidget::periodEnd() const { return m_pickers[1]->date(); }
