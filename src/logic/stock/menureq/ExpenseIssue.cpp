#include "logic/stock/menureq/ExpenseIssue.h"

#include "data/common/DocumentNumbering.h"
#include "platform/db/Database.h"
#include "platform/db/JetValue.h"
#include "platform/db/Recordset.h"
#include "logic/stock/BatchBalance.h"
#include "logic/stock/DocumentTotal.h"

#include <algorithm>
#include <map>

namespace menureq {

ExpenseIssued IssueIntoExpense(db::Database& database, const ExpenseIssue& issue)
{
    ExpenseIssued result;
    IssueScope scope;
    scope.date = issue.date;
    scope.storeId = issue.storeId;
    scope.leftOutExpenseIds = issue.leftOutExpenseIds;
    scope.leftOutExpenseIds << issue.expenseId;
    for (const FifoNeed& need : issue.needs)
        if (!scope.productIds.contains(need.productId))
            scope.productIds << need.productId;

    std::vector<FifoBatch> batches;
    std::map<long long, double> prices;
    if (!scope.productIds.isEmpty())
        for (const IssuableBatch& b : BatchBalance::issuable(database, scope)) {
            batches.push_back({b.stock.batchId, b.stock.productId, b.available, b.factor, b.useBy, b.batchDate});
            prices[b.stock.batchId] = b.price;
        }

    std::vector<FifoShortfall> shortfalls;
    const std::vector<FifoLine> lines =
        IssueByFifo(std::move(batches), issue.eaterTypes, issue.needs, issue.digits, 3, &result.balancesLeft, &shortfalls);
    AddExpenseLines(database, issue.expenseId, lines);
    result.lines = static_cast<int>(lines.size());
    result.written = lines;

    // A short product's row holds the document's whole need of it, all eater types together, and what
    // the document issues of it.
    std::map<long long, double> needGrams;
    for (const FifoNeed& need : issue.needs)
        if (std::find(issue.eaterTypes.begin(), issue.eaterTypes.end(), need.eaterTypeId) != issue.eaterTypes.end())
            needGrams[need.productId] += need.grams;
    std::map<long long, double> missingGrams;
    for (const FifoShortfall& s : shortfalls)
        missingGrams[s.productId] += s.neededGrams - s.issuedGrams;
    std::map<long long, std::pair<double, double>> shortGrams;
    for (const auto& [productId, missing] : missingGrams)
        shortGrams[productId] = {needGrams[productId], std::max(0.0, needGrams[productId] - missing)};
    // The document is named only in the rows of what it lacks.
    if (!shortGrams.empty())
        result.shortages = ShortagesFromGrams(database, shortGrams, StoreDocumentName(database, 22, issue.expenseId));
    // The document holds the lines just written alone: totalled from them, each at its batch's price, in
    // the order they were written (the order of their keys).
    std::vector<StoreLineFigures> figures;
    figures.reserve(lines.size());
    for (const FifoLine& line : lines)
        figures.push_back({line.quantity, prices[line.batchId], line.batchId});
    result.total = WriteDocumentTotalOf(database, 22, issue.expenseId, figures);
    return result;
}

void AddExpenseLines(db::Database& database, long long expenseId, const std::vector<FifoLine>& lines)
{
    // The lines go in through a recordset of no rows: the whole table would be read first.
    auto expense = database.openRecordset(QStringLiteral("select * from expense where id=0"), db::RecordsetType::Dynaset);
    // The fields are found by name once, not on every line.
    const int batch = expense->field(QStringLiteral("id_storage")).index();
    const int quantity = expense->field(QStringLiteral("quantity")).index();
    const int document = expense->field(QStringLiteral("id_expence_docum")).index();
    const int eaterType = expense->field(QStringLiteral("id_type_eating")).index();
    for (const FifoLine& line : lines) {
        expense->addNew();
        expense->setValue(batch, line.batchId);
        expense->setValue(quantity, line.quantity);
        expense->setValue(document, expenseId);
        expense->setValue(eaterType, line.eaterTypeId);
        expense->update();
    }
}

long long CreateExpenseHeader(db::Database& database, const QDate& date)
{
    auto header = database.openRecordset(QStringLiteral("expence_docum"), db::RecordsetType::Dynaset);
    header->addNew();
    header->setValue(QStringLiteral("№docum"), NextDocumentNumber(22, date));
    header->setValue(QStringLiteral("ddate"), date.isValid() ? QVariant(db::JetValue::toJetDate(date)) : QVariant());
    header->setValue(QStringLiteral("status"), 0);
    const long long id = static_cast<long long>(db::JetValue::toNumber(header->value(QStringLiteral("id"))).value_or(0.0));
    header->update();
    return id;
}

} // namespace menureq
