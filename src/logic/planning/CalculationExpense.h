#pragma once
#include <QDate>
#include <QString>
#include <functional>
#include <map>
#include <vector>

// Issuing the need of a product calculation from the store: for every fed eater type of the menu type
// the day menu's need is taken from the stock batches, product by product and batch by batch in the
// order of their use-by dates, into the lines of one new expense document.

// A batch of a product with what is left of it, in its own unit, and the grams of one unit.
struct StockBatch {
    long long batchId = 0;
    long long productId = 0;
    double balance = 0;
    double unitFactor = 1;
};
struct IssueLine {
    long long batchId = 0;
    double quantity = 0;   // in the batch's unit, to the thousandth
};
struct BatchWalk {
    std::vector<IssueLine> lines;
    std::map<long long, double> unmetGrams;   // per product, what no batch could give
};

// Takes `needGrams` (grams per product) from `batches` (ordered by product and then use-by date): each
// batch gives what it has left, at most the need converted into its unit; no line exceeds a batch's
// balance, and the balances are reduced, so that a later walk (the next eater type) sees what is left.
// What stays unmet is reported per product, never added to another line.
BatchWalk WalkBatches(const std::map<long long, double>& needGrams, std::vector<StockBatch>& batches);

struct CalculationExpenseResult {
    long long documentId = 0;                 // the new expense document; 0 when none was written
    std::map<long long, double> unmetGrams;   // per product, summed over the eater types
};
// Writes, in one transaction, a new expense document dated `date` with the lines that issue the need of
// day menu `dayMenuId` for every fed eater type of menu type `typeMenuId`, and its total. The need rows
// of each eater type are stored as the query "ccRash"; the stock is what BatchBalance lets an issue of that date take.
CalculationExpenseResult IssueCalculationExpense(long long dayMenuId, long long typeMenuId, const QDate& date);
// The text naming what stays unmet: product names with the grams missing, one a line.
QString UnmetNeedText(const std::map<long long, double>& unmetGrams);

// Shows a new expense document in the store document editor, where the user checks and approves it;
// installed by the store documents. Without it the document stays a draft in the expense journal.
std::function<void(long long documentId)>& calculationExpenseViewer();
