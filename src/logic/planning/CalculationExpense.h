#pragma once
#include "logic/stock/ShortageReport.h"

#include <QDate>
#include <exception>
#include <functional>
#include <vector>

// Issuing the need of a product calculation from the store: for every fed eater type of the menu type
// the day menu's need is taken from the stock batches into the lines of one new expense document, by
// the issue every expense of a day's needs goes through (menureq::IssueIntoExpense).

struct CalculationExpenseResult {
    long long documentId = 0;                 // the new expense document; 0 when none was written
    // Per product the need could not be issued in full for: need, issued and missing.
    std::vector<ProductShortage> shortages;
    std::exception_ptr failure;               // why none was written, when the writes failed
};
// Writes, in one transaction, a new draft expense document dated `date` with the lines that issue the
// need of day menu `dayMenuId` (one portion of every dish line for each fed eater type of menu type
// `typeMenuId`, each need row rounded by its product's rule) and its total. The need rows of each eater
// type are stored as the query "ccRash".
CalculationExpenseResult IssueCalculationExpense(long long dayMenuId, long long typeMenuId, const QDate& date);
// What the expense of `date` could not issue, as the report the user is shown after the issue.
ShortageReport CalculationShortageReport(const CalculationExpenseResult& result, const QDate& date);

// Shows a new expense document in the store document editor, where the user checks and approves it;
// installed by the store documents. Without it the document stays a draft in the expense journal.
std::function<void(long long documentId)>& calculationExpenseViewer();
