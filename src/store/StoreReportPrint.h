#pragma once
#include "logic/stock/StoreReports.h"

#include <QDate>
#include <QList>
#include <QString>

#include <optional>

// The store's reports on paper: each one a workbook of one sheet made from the figures of
// StoreReports, saved in "Документы" like every print form. A4, as wide as one page, the title and the
// column header on every page, numbers stored as numbers (quantities as their documents hold them, in
// their products' digits; money "# ##0,00"); only money is totalled, quantities of different units never
// are.

// The prints; each returns the saved file's path, or "" when nothing was saved (an empty report says
// so and saves nothing).
QString PrintStoreBalances(long long storeId, const QDate& date, const QList<long long>& productIds = {});
QString PrintStoreMovementJournal(long long storeId, const QList<long long>& productIds, const QDate& from,
                                  const QDate& to);
// The book of material values: a page per product, unit and price with each document that moved it,
// whom it came from or went to, and the balance after it.
QString PrintStoreMaterialBook(long long storeId, const QDate& from, const QDate& to);
QString PrintStoreTurnover(long long storeId, const QDate& from, const QDate& to, bool withSums, bool withQuantities);
// The turnover statement of non-financial assets in the columns of form OKUD 0504035: a line per product,
// unit and price with its nomenclature number; receipts are the debit turnover, expenses and write-offs
// the credit turnover.
QString PrintStoreTurnoverOkud(long long storeId, const QDate& from, const QDate& to);
// The stock-balance statement: what each store holds of each product at the end of a day.
QString PrintStoreStockStatement(long long storeId, const QDate& date);
// The accumulation statement of receipts (or of expenses) by day, with or without a running total.
QString PrintStoreAccumulation(long long storeId, const QDate& from, const QDate& to, bool receipts, bool runningTotal);
// The same statement with a column per supplier.
QString PrintStoreAccumulationBySupplier(long long storeId, const QDate& from, const QDate& to, bool receipts);
// The statutory accumulation statements: of receipts (form OKUD 0504037, a row per receipt document by
// supplier, a column per product) and of expenses (form OKUD 0504038, a line per product and price, a
// column per day).
QString PrintStoreReceiptAccumulationOkud(long long storeId, const QDate& from, const QDate& to);
QString PrintStoreExpenseAccumulationOkud(long long storeId, const QDate& from, const QDate& to);
// The turnover statement split by supplier, with each supplier's totals.
QString PrintStoreSupplierTurnover(long long storeId, const QDate& from, const QDate& to);
// The card of one supplier: its particulars and its receipts of the period with their lines.
QString PrintStoreSupplierCard(long long supplierId, const QDate& from, const QDate& to);
// The inventory statement of a store at the end of a day (form OKUD 0504087): the book balance of each
// product with the counted columns left empty for the commission. Both inventory forms carry the basis of
// the count (the order, the days it began and ended: `basis` as the window shows it, else as saved); the
// statement also the materially responsible person's receipt under its requisites and statement over
// their signature under the table.
QString PrintStoreInventory(long long storeId, const QDate& date, const std::optional<InventoryBasis>& basis = std::nullopt);
// The comparison statement (form OKUD 0504092): each product counted whose count differs from the books,
// the surplus or shortage in quantity and sum; says so and saves nothing when nothing was counted that day.
// Both inventory forms ask before they print without a requisite the commission's papers need.
QString PrintStoreComparison(long long storeId, const QDate& date);
// The internal transfer notes of a store: each expense document of the period that issued its batches,
// a note of its own with its lines at their prices and the signatures of who handed over and who took.
QString PrintStoreTransferNotes(long long storeId, const QDate& from, const QDate& to);

// The commands of the main menu: each asks its parameters with the report parameter dialog and prints.
// "Остатки продуктов на выбранную дату": a store, its products and a date.
void StoreBalancesCommand();
// "Журнал учета движения товаров на складе": a store, a product or all, and a period.
void StoreMovementJournalCommand();
// "Оборотно-сальдовая ведомость": a period, a store or all, sums and/or quantities.
void StoreTurnoverCommand();
// "Оборотно-сальдовая ведомость (ОКУД 0504035)": a period and a store or all.
void StoreTurnoverOkudCommand();
// "Книга учета материальных ценностей": a period and a store or all.
void StoreMaterialBookCommand();
// "Ведомость учета остатков продуктов и товаров на складе": a store and a date.
void StoreStockStatementCommand();
// The accumulation statements: a period and a store or all; without a running total also whether the
// columns are the days, the suppliers or both (a statement each).
void StoreAccumulationCommand(bool receipts, bool runningTotal);
// The statutory accumulation statements (OKUD 0504037 of receipts, 0504038 of expenses): a period and a
// store or all.
void StoreAccumulationOkudCommand(bool receipts);
// "Оборотно-сальдовая ведомость по поставщикам": a period and a store or all.
void StoreSupplierTurnoverCommand();
// "Карточка поставщика": a period and a supplier.
void StoreSupplierCardCommand();
// "Инвентаризационная ведомость": a store and a day, then the window where the counts are typed.
void StoreInventoryCommand();
// "Сличительная ведомость": a store and a day whose counts were saved.
void StoreComparisonCommand();
// "Накладная на внутреннее перемещение, передачу товаров": a store and a period (today by default).
void StoreTransferNoteCommand();

// The journal of the products selected in the balances list of store `storeId`: asks the period.
void StoreMovementJournalOfProducts(long long storeId, const QList<long long>& productIds);
