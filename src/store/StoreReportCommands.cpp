// The store reports' commands of the main menu: each asks its parameters in the report parameter
// dialog and prints.
#include "store/StoreReportPrint.h"
#include "store/StoreReportPaper.h"
#include "platform/core/DialogParent.h"
#include "data/common/AppState.h"
#include "data/common/DbAccess.h"
#include "data/common/ListCatalogue.h"
#include "data/common/ManualChapters.h"
#include "platform/controls/ComboBoxControl.h"
#include "platform/core/ManualHelp.h"
#include "platform/core/Messages.h"
#include "dialogs/InputCodes.h"
#include "dialogs/ReportParameterDialog.h"
#include "store/InventoryCountDialog.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QLabel>
#include <functional>

using namespace storereport;

namespace {

// The store's reports ask their parameters in the report dialog, whose "Помощь" and F1 open the
// storekeeper's chapter: its table says what each report holds, what it asks and when it is due.
bool askStoreReport(int code, const QString& title, const std::function<void(ReportParameterDialog&)>& prepare,
                    const std::function<void(ReportParameterDialog&)>& read = {})
{
    return AskReportParameters(
        code, title,
        [&prepare](ReportParameterDialog& dialog) {
            ManualHelp::setChapter(&dialog, ManualChapters::StorekeeperMonth);
            if (prepare)
                prepare(dialog);
        },
        read);
}

// The stores of the report parameter dialog, the store of the balances list chosen when there is one.
void fillStores(ReportParameterDialog& dialog, bool withAll)
{
    FillList(*dialog.storeCombo, ListStores);
    if (withAll) {
        dialog.storeCombo->addItem(QStringLiteral("Все склады"));
        dialog.storeCombo->setItemKey(dialog.storeCombo->count() - 1, 0);
    }
    int chosen = dialog.storeCombo->count() > 0 ? 0 : -1;
    for (int i = 0; i < dialog.storeCombo->count(); ++i)
        if (dialog.storeCombo->itemKey(i) == appState().currentStoreId && appState().currentStoreId > 0)
            chosen = i;
    dialog.storeCombo->setCurrentIndex(chosen);
}

}  // namespace

namespace {

// A report at one date (the balances): the period's start is not asked; the stores' list offers "Все
// склады" too, as every balance paper does.
void prepareOneDate(ReportParameterDialog& dialog)
{
    dialog.stockPeriodLabel->setText(QStringLiteral("Дата:"));
    dialog.stockFromLabel->setVisible(false);
    dialog.stockFromDate->setVisible(false);
    dialog.stockToLabel->setText(QStringLiteral("На:"));
    dialog.stockFromDate->setDate(QDate::currentDate());
    dialog.stockToDate->setDate(QDate::currentDate());
    fillStores(dialog, true);
    dialog.fillProductsOfStore();
}

// A paper that always has both quantities and sums: the two ticks are set and cannot be taken off.
void keepQuantitiesAndSums(ReportParameterDialog& dialog)
{
    for (QCheckBox* box : {dialog.includeSumsCheck, dialog.includeQuantitiesCheck}) {
        box->setChecked(true);
        box->setEnabled(false);
    }
}

QDate monthStart()
{
    const QDate today = QDate::currentDate();
    return QDate(today.year(), today.month(), 1);
}

// The period the report parameter dialog offers first: this month up to today.
void offerThisMonth(ReportParameterDialog& dialog)
{
    dialog.stockFromDate->setDate(monthStart());
    dialog.stockToDate->setDate(QDate::currentDate());
}

QList<long long> chosenProducts()
{
    const long long product = appState().inputProductId;
    return product > 0 ? QList<long long>{product} : QList<long long>{};
}

}  // namespace

void StoreBalancesCommand()
{
    askStoreReport(
        InputProductReportOptions, QStringLiteral("Остатки продуктов на выбранную дату"),
        [](ReportParameterDialog& dialog) {
            prepareOneDate(dialog);
        },
        [](ReportParameterDialog& dialog) { PrintStoreBalances(appState().selectedId, dialog.stockToDate->date(), chosenProducts()); });
}

void StoreMovementJournalCommand()
{
    askStoreReport(
        InputProductReportOptions, QStringLiteral("Журнал учета движения товаров на складе"),
        [](ReportParameterDialog& dialog) {
            offerThisMonth(dialog);
            fillStores(dialog, false);
            dialog.fillProductsOfStore();
        },
        [](ReportParameterDialog&) {
            const AppState& app = appState();
            PrintStoreMovementJournal(app.selectedId, chosenProducts(), app.periodStart, app.periodEnd);
        });
}

void StoreTurnoverCommand()
{
    appState().selectedId = 0;
    askStoreReport(
        InputStockReportOptions, QStringLiteral("Оборотно-сальдовая ведомость"),
        [](ReportParameterDialog& dialog) {
            offerThisMonth(dialog);
            fillStores(dialog, true);
        },
        [](ReportParameterDialog&) {
            const AppState& app = appState();
            PrintStoreTurnover(app.selectedId, app.stockReportPeriodStart, app.stockReportPeriodEnd,
                               app.stockReportWithSums != 0, app.stockReportWithQuantities != 0);
        });
}

void StoreTurnoverOkudCommand()
{
    appState().selectedId = 0;
    askStoreReport(
        InputStockReportOptions, QStringLiteral("Оборотно-сальдовая ведомость (ОКУД 0504035)"),
        [](ReportParameterDialog& dialog) {
            offerThisMonth(dialog);
            keepQuantitiesAndSums(dialog);
            fillStores(dialog, true);
        },
        [](ReportParameterDialog&) {
            const AppState& app = appState();
            PrintStoreTurnoverOkud(app.selectedId, app.stockReportPeriodStart, app.stockReportPeriodEnd);
        });
}

void StoreMaterialBookCommand()
{
    appState().selectedId = 0;
    askStoreReport(
        InputStockReportOptions, QStringLiteral("Книга учета материальных ценностей"),
        [](ReportParameterDialog& dialog) {
            offerThisMonth(dialog);
            keepQuantitiesAndSums(dialog);
            fillStores(dialog, true);
        },
        [](ReportParameterDialog&) {
            const AppState& app = appState();
            PrintStoreMaterialBook(app.selectedId, app.stockReportPeriodStart, app.stockReportPeriodEnd);
        });
}

void StoreStockStatementCommand()
{
    askStoreReport(
        InputProductReportOptions, QStringLiteral("Ведомость учета остатков продуктов и товаров на складе"),
        [](ReportParameterDialog& dialog) {
            prepareOneDate(dialog);
        },
        [](ReportParameterDialog& dialog) { PrintStoreStockStatement(appState().selectedId, dialog.stockToDate->date()); });
}

namespace {

// The report parameter dialog of the turnover statement (code 14) used for another report: its boxes
// are hidden or carry other choices, and the ticks the turnover statement remembers stay as they were.
void askOtherReport(const QString& title, const std::function<void(ReportParameterDialog&)>& prepare,
                    const std::function<void(ReportParameterDialog&)>& read)
{
    AppState& app = appState();
    const auto sums = app.stockReportWithSums;
    const auto quantities = app.stockReportWithQuantities;
    app.selectedId = 0;
    askStoreReport(InputStockReportOptions, title, prepare, read);
    app.stockReportWithSums = sums;
    app.stockReportWithQuantities = quantities;
}

void hideChoices(ReportParameterDialog& dialog)
{
    dialog.includeSumsCheck->setChecked(true);
    dialog.includeQuantitiesCheck->setChecked(true);
    dialog.includeLabel->setVisible(false);
    dialog.includeSumsCheck->setVisible(false);
    dialog.includeQuantitiesCheck->setVisible(false);
}

void preparePeriodAndStore(ReportParameterDialog& dialog, bool withAll)
{
    offerThisMonth(dialog);
    hideChoices(dialog);
    fillStores(dialog, withAll);
}

// One day and one store: the period's start is not asked.
void prepareDayAndStore(ReportParameterDialog& dialog)
{
    dialog.stockPeriodLabel->setText(QStringLiteral("Дата:"));
    dialog.stockFromLabel->setVisible(false);
    dialog.stockFromDate->setVisible(false);
    dialog.stockToLabel->setText(QStringLiteral("На:"));
    dialog.stockFromDate->setDate(QDate(2000, 1, 1));
    dialog.stockToDate->setDate(QDate::currentDate());
    hideChoices(dialog);
    fillStores(dialog, false);
}

// The store the dialog answered, or 0 after saying that none was chosen.
long long chosenStore()
{
    const long long store = appState().selectedId;
    if (store <= 0)
        Messages::warning(QStringLiteral("Не был выбран склад. Необходимо обязательно выбрать из списка."));
    return store;
}

}  // namespace

void StoreAccumulationCommand(bool receipts, bool runningTotal)
{
    const QString title = QStringLiteral("Накопительная ведомость ") + (receipts ? QStringLiteral("прихода") : QStringLiteral("расхода"));
    if (runningTotal) {
        // A running total runs over the days: the statement is by day only.
        askOtherReport(
            title, [](ReportParameterDialog& dialog) { preparePeriodAndStore(dialog, true); },
            [receipts](ReportParameterDialog&) {
                const AppState& app = appState();
                PrintStoreAccumulation(app.selectedId, app.periodStart, app.periodEnd, receipts, true);
            });
        return;
    }
    askOtherReport(
        title,
        [](ReportParameterDialog& dialog) {
            offerThisMonth(dialog);
            dialog.includeLabel->setText(QStringLiteral("Количество в колонках:"));
            dialog.includeSumsCheck->setText(QStringLiteral("по дням"));
            dialog.includeQuantitiesCheck->setText(QStringLiteral("по поставщикам"));
            for (QCheckBox* box : {dialog.includeSumsCheck, dialog.includeQuantitiesCheck})
                box->resize(box->sizeHint().expandedTo(box->size()));
            dialog.includeSumsCheck->setChecked(true);
            dialog.includeQuantitiesCheck->setChecked(false);
            fillStores(dialog, true);
        },
        [receipts](ReportParameterDialog& dialog) {
            const AppState& app = appState();
            if (dialog.includeSumsCheck->isChecked())
                PrintStoreAccumulation(app.selectedId, app.periodStart, app.periodEnd, receipts, false);
            if (dialog.includeQuantitiesCheck->isChecked())
                PrintStoreAccumulationBySupplier(app.selectedId, app.periodStart, app.periodEnd, receipts);
        });
}

void StoreAccumulationOkudCommand(bool receipts)
{
    askOtherReport(
        receipts ? QStringLiteral("Накопительная ведомость прихода (ОКУД 0504037)")
                 : QStringLiteral("Накопительная ведомость расхода (ОКУД 0504038)"),
        [](ReportParameterDialog& dialog) { preparePeriodAndStore(dialog, true); },
        [receipts](ReportParameterDialog&) {
            const AppState& app = appState();
            if (receipts)
                PrintStoreReceiptAccumulationOkud(app.selectedId, app.periodStart, app.periodEnd);
            else
                PrintStoreExpenseAccumulationOkud(app.selectedId, app.periodStart, app.periodEnd);
        });
}

void StoreSupplierTurnoverCommand()
{
    askOtherReport(
        QStringLiteral("Оборотно-сальдовая ведомость по поставщикам"), [](ReportParameterDialog& dialog) { preparePeriodAndStore(dialog, true); },
        [](ReportParameterDialog&) {
            const AppState& app = appState();
            PrintStoreSupplierTurnover(app.selectedId, app.periodStart, app.periodEnd);
        });
}

void StoreSupplierCardCommand()
{
    askOtherReport(
        QStringLiteral("Карточка поставщика"),
        [](ReportParameterDialog& dialog) {
            offerThisMonth(dialog);
            hideChoices(dialog);
            dialog.storeLabel->setText(QStringLiteral("Поставщик:"));
            dialog.storeLabel->resize(dialog.storeLabel->sizeHint().expandedTo(dialog.storeLabel->size()));
            const QRect combo = dialog.storeCombo->geometry();
            const int left = dialog.storeLabel->geometry().right() + 8;
            dialog.storeCombo->setGeometry(left, combo.top(), std::max(combo.right() - left, 120), combo.height());
            FillList(*dialog.storeCombo, ListSuppliers);
            dialog.storeCombo->setCurrentIndex(dialog.storeCombo->count() > 0 ? 0 : -1);
        },
        [](ReportParameterDialog&) {
            const AppState& app = appState();
            if (app.selectedId <= 0) {
                Messages::warning(QStringLiteral("Не был выбран поставщик. Необходимо обязательно выбрать из списка."));
                return;
            }
            PrintStoreSupplierCard(app.selectedId, app.periodStart, app.periodEnd);
        });
}

void StoreInventoryCommand()
{
    askOtherReport(
        QStringLiteral("Инвентаризационная ведомость"), [](ReportParameterDialog& dialog) { prepareDayAndStore(dialog); },
        [](ReportParameterDialog& dialog) {
            const long long store = chosenStore();
            if (store > 0)
                InventoryCountDialog::run(store, storeName(store), dialog.stockToDate->date(), DialogParent::current());
        });
}

void StoreComparisonCommand()
{
    askOtherReport(
        QStringLiteral("Сличительная ведомость"), [](ReportParameterDialog& dialog) { prepareDayAndStore(dialog); },
        [](ReportParameterDialog& dialog) {
            const long long store = chosenStore();
            if (store > 0)
                PrintStoreComparison(store, dialog.stockToDate->date());
        });
}

void StoreMovementJournalOfProducts(long long storeId, const QList<long long>& productIds)
{
    askStoreReport(
        InputChoosePeriod, QStringLiteral("Журнал учета движения товаров на складе"),
        [](ReportParameterDialog& dialog) {
            dialog.periodFromDate->setDate(monthStart());
            dialog.periodToDate->setDate(QDate::currentDate());
        },
        [storeId, productIds](ReportParameterDialog&) {
            PrintStoreMovementJournal(storeId, productIds, appState().periodStart, appState().periodEnd);
        });
}

void StoreTransferNoteCommand()
{
    askOtherReport(
        QStringLiteral("Накладная на внутреннее перемещение, передачу товаров"),
        [](ReportParameterDialog& dialog) {
            preparePeriodAndStore(dialog, false);
            // Notes are printed for a day as a rule.
            dialog.stockFromDate->setDate(QDate::currentDate());
        },
        [](ReportParameterDialog&) {
            const long long store = chosenStore();
            if (store > 0)
                PrintStoreTransferNotes(store, appState().periodStart, appState().periodEnd);
        });
}
