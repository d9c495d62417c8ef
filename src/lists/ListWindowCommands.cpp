// The list window's commands: the toolbar buttons and the print menu, and the commands on a detail row
// (open its product, go to its record, the "Действия" menu).
#include "lists/ListWindowWidget.h"
#include "platform/core/WindowWork.h"
#include "data/common/ActionLog.h"
#include "data/common/AppState.h"
#include "data/common/DbAccess.h"
#include "data/common/MainWindowHost.h"
#include "data/common/WindowCodes.h"
#include "data/common/WindowRouter.h"
#include "lists/ListWindowHelpers.h"
#include "logic/lists/ListCommands.h"
#include "logic/lists/ListOperations.h"
#include "platform/controls/ComboBoxControl.h"
#include "platform/controls/ListViewControl.h"
#include "platform/core/Messages.h"
#include "platform/core/StatusReporter.h"

#include <QAction>
#include <QCursor>
#include <QMenu>

using namespace list_window;

bool ListWindowWidget::printWindow()
{
    if (!listOperations().printList)
        return false;
    const WindowWork work(this, QStringLiteral("печать"));
    listOperations().printList(*this);
    return true;
}

bool ListWindowWidget::runToolbarCommand(const QString& key)
{
    AppState& s = appState();
    const ListOperations& op = listOperations();
    s.copyRecord = false;
    WriteLog(QStringLiteral("Кнопка тулбара  (") + windowTitle() + QStringLiteral(")"));
    if (commandsOnDetail(m_code) && m_master->currentRow() > 0)
        s.parentRecordId = selectedId(Which::Master);
    const Which list = commandList();
    const ListAction action = ListActionFor(key, m_code);
    if (!IsListActionAvailable(action, m_code, op))
        return true;
    using A = ListAction;
    switch (action) {
    case A::Nothing: break;
    case A::CheckMenuRequirementsFound: op.CheckMenuRequirementsFound(*this); break;
    case A::EnableAllVitamins: op.ВключитьВитаминыВсе(*this); break;
    case A::RecalcComposition: {
        if (m_master->currentRow() > 0)
            s.parentRecordId = selectedId(Which::Master);
        const long long id = s.parentRecordId;
        op.sper(*this);
        reselectAfterRecalc(id);
        break;
    }
    case A::OpenFromDishDetail: openFromDishDetail(); break;
    case A::GoToDetailRecord: GoToDetailRowRecord(); break;
    case A::AddRecord: op.AddRecord(*this); break;
    case A::EditRecord: op.EditRecord(*this, list); break;
    case A::RecalcCardCosts:
        op.RecalcCardCosts(*this, filterKey(0).value_or(0));
        ref();
        break;
    case A::CategoryOutputs: op.Выходы(*this); break;
    case A::CopyRecord: op.CopySelectedRecord(*this, list); break;
    case A::CopySeasonalLosses: {
        if (m_filters[0]->currentIndex() < 0) {
            const int exact = m_filters[0]->findText(m_filters[0]->currentText(), Qt::MatchExactly | Qt::MatchCaseSensitive);
            if (exact >= 0)
                m_filters[0]->setCurrentIndex(exact);
        }
        seasonalCopyProductId() = filterKey(0).value_or(0);
        op.CopySeasonalLossesToProduct(*this);
        break;
    }
    case A::CopyNorms: op.CopyNormsToEaterType(*this, filterKey(0).value_or(0)); break;
    case A::CopyOutputs:
        op.CopyOutputsToEaterType(*this);
        ref();
        break;
    case A::CopyReplacements: op.CopyReplacementsToProduct(*this); break;
    case A::CopyDayOrRecipe: op.CopyDayOrRecipe(*this); break;
    case A::AnalyzePlanMenu: {
        const QVariant norms = DbLookupValue(QStringLiteral("select * from INF;"), QStringLiteral("norms"));
        if (norms.toInt() == 0) {
            Messages::warning(QStringLiteral("Выполнить анализ плана-меню на соответствие нормам питания невозможно, так как "
                                             "отключен параметр \"Использовать справочник \"Нормы питания\" в настройках "
                                             "программы."));
            break;
        }
        s.analysisOnCurrentMenu = true;
        StatusReporter::current().setStatusText(QStringLiteral("Идет анализ плана-меню..."));
        op.AnalyzePlanMenuNorms(*this);
        break;
    }
    case A::FillVitaminisationJournal:
        op.FillVitaminisationJournal(*this);
        ref();
        break;
    case A::DeleteRows:
        // Day menus have no detail rows: the command deletes the chosen day menus.
        op.DeleteSelectedRows(*this, m_code == KindDayMenus ? Which::Master : list);
        break;
    case A::Import:
        s.windowCode = m_code;
        if (m_code == KindDishes)
            op.ImportDishes(*this);
        else
            op.Import(*this);
        refreshOnActivation();
        ref();
        break;
    case A::ExportCards: op.ЭкспортXML(*this); break;
    case A::DeleteAllNorms: op.DeleteAllNorms(*this); break;
    case A::DeletePlanMenu: op.DeletePlanMenu(*this); break;
    case A::PrintFirst: runPrint(true); break;
    case A::PrintSecond: runPrint(false); break;
    case A::MoveUp: op.MoveRow(*this, 0); break;
    case A::MoveDown: op.MoveRow(*this, 1); break;
    case A::EnterOnBasis: op.EnterOnBasis(*this); break;
    }
    return true;
}

void ListWindowWidget::reselectAfterRecalc(long long id)
{
    for (int row = 1; row <= m_master->rowCount(); ++row) {
        if (masterRowId(row) != id)
            continue;
        m_master->setCurrentRow(row);
        if (m_code == KindRecipes)
            FillDetailList();
        return;
    }
}

void ListWindowWidget::runPrint(bool firstVariant)
{
    const WindowWork work(this, QStringLiteral("печать"));
    const ListOperations& op = listOperations();
    AppState& s = appState();
    SetIds();
    const QString empty = QStringLiteral("Справочник пуст. Сначала заполните справочник, после чего можно будет распечатать документ.");
    if (s.currentRecordId < 0) {
        Messages::warning(empty);
        return;
    }
    if (!firstVariant) {
        if (s.currentRecordId == 0)
            return;
        if (m_code == KindDishes || m_code == KindRecipes)
            op.PrintTechCards(*this);
        else if (m_code == KindFoodNorms)
            op.PrintFoodNorms(*this);
        else
            op.printList(*this);
        return;
    }
    if (m_code == KindDayMenus) {
        if (Messages::show(QStringLiteral("Печатать меню?"), MsgIcon::Question, MsgButtons::YesNo) == MsgAnswer::Yes)
            op.PrintDayMenu(*this);
    } else if (m_code == KindVitaminisationJournal) {
        if (Messages::show(QStringLiteral("Печатать журнал витаминизации?"), MsgIcon::Question, MsgButtons::YesNo)
            == MsgAnswer::Yes)
            op.PrintVitaminisationJournal(*this);
    } else if (m_code == KindDishes || m_code == KindRecipes) {
        op.PrintTechCards(*this);
    } else if ((m_code == KindVitaminContents || m_code == KindReplacements) && m_detail->rowCount() == 0) {
        Messages::warning(QStringLiteral("У выбранного продукта нет данных. Печать невозможна."));
    } else {
        op.printList(*this);
    }
}

// ---- detail-row commands --------------------------------------------------------------------------

void ListWindowWidget::UpdateDetailRowCommands()
{
    if (m_code != KindDishes && m_code != KindRecipes)
        return;
    long state = 1;
    if (m_detail->currentRow() > 0) {
        switch (detailRowKind(m_detail->currentRow())) {
        case RowKind::NestedDish:
        case RowKind::NestedNestedDish:
            state = 0;
            break;
        case RowKind::Product:
        case RowKind::Alternative:
        case RowKind::NestedProduct:
            state = 2;
            break;
        default:
            state = 1;
            break;
        }
    }
    listDragState() = state;
    QAction* find = button(QStringLiteral("keyFind"));
    find->setEnabled(state != 1 && available(QStringLiteral("keyFind")));
    if (state == 0)
        find->setToolTip(QStringLiteral("Открыть блюдо"));
    else if (state == 2)
        find->setToolTip(QStringLiteral("Открыть продукт"));
    button(QStringLiteral("keySepF"))->setEnabled(state != 1);
    setMenuItem(QStringLiteral("mnuDS0"), state != 1 && find->isEnabled(), find->isEnabled());
    setMenuItem(QStringLiteral("mnuDS00"), true, std::nullopt);
}

void ListWindowWidget::OpenDetailRowProduct()
{
    if (m_code != KindDishes && m_code != KindRecipes)
        return;
    const long long id = detailRowRecordId(m_detail->currentRow());
    if (id <= 0)
        return;
    AppState& s = appState();
    const long long group = numberIn(DbLookupValue(QStringLiteral("select id_product_group from products where id=?;"),
                                                   QStringLiteral("id_product_group"), {id})
                                         .toString());
    s.gotoProductMode = true;
    s.gotoProductId = id;
    s.gotoProductGroupId = group;
    s.windowCode = KindProducts;
    OpenReferenceWindow(false);
    s.windowCode = m_code;
    s.gotoProductId = 0;
    s.gotoProductGroupId = 0;
    s.gotoProductMode = false;
}

void ListWindowWidget::GoToDetailRowRecord()
{
    if (m_code != KindDishes && m_code != KindRecipes)
        return;
    AppState& s = appState();
    const long state = listDragState();
    if (state == 1 && !s.gotoProductMode)
        return;
    if (state == 2 && !s.gotoProductMode) {
        OpenDetailRowProduct();
        return;
    }
    long long id = 0;
    long long group = 0;
    if (s.gotoProductMode) {
        id = s.gotoProductId;
        group = s.gotoProductGroupId;
    } else {
        const int row = m_detail->currentRow();
        const RowKind kind = detailRowKind(row);
        if (kind != RowKind::NestedDish && kind != RowKind::NestedNestedDish)
            return;
        id = detailRowRecordId(row);
        if (id < 1)
            return;
        group = numberIn(DbLookupValue(QStringLiteral("select id_type_meal from card_recipes where id=?;"),
                                       QStringLiteral("id_type_meal"), {id})

                             .toString());
    }
    if (filterKey(0).value_or(-1) != group) {
        const int found = m_filters[0]->findKey(static_cast<int>(group));
        if (found >= 0)
            m_filters[0]->setCurrentIndex(found);
    }
    selectRowById(id);
    m_master->setFocus();
}

void ListWindowWidget::openFromDishDetail()
{
    AppState& s = appState();
    const ListOperations& op = listOperations();
    const long state = listDragState();
    const long long id = detailRowRecordId(m_detail->currentRow());
    if (state == 0) {
        m_code = KindTechCard;
        s.windowCode = KindTechCard;
        s.cardDialogCardId = id;
        if (id > 0 && op.EditRecord) {
            op.EditRecord(*this, Which::Detail);
            m_code = KindDishes;
            s.windowCode = KindDishes;
            FillDetailList();
        }
    } else if (state == 2) {
        m_code = KindProduct;
        s.windowCode = KindProduct;
        s.productDialogProductId = id;
        if (id > 0 && op.OpenRecordDialog) {
            s.copyRecord = false;
            op.OpenRecordDialog(*this, Which::Master);
            m_code = KindDishes;
            s.windowCode = KindDishes;
            FillDetailList();
        }
    }
    m_code = KindDishes;
    s.windowCode = KindDishes;
}

void ListWindowWidget::ShowActionsPopup()
{
    if (m_code == KindDishes)
        return;
    MainWindowHost* host = MainWindowHost::instance();
    QMenu* menu = host ? host->menu(QStringLiteral("mnuDeySpr")) : nullptr;
    if (menu)
        menu->popup(QCursor::pos());
}
