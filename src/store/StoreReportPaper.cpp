/*
 * Supplies the store's printed papers with shared texts, cell values and head data, and with two
 * checks that explain differences of a few kopecks. ProductDigits loads its rules once in the
 * constructor and then answers from memory. noteRoundingMisses takes the finished lines and tests
 * opening plus debit less credit against closing, while PriceLineMarks works in two steps: check
 * runs after a row is written and collects what misses, and note prints the collection under the
 * table. Both compare whole kopecks, so tiny binary remainders in the doubles do not count as a
 * difference.
 */
#include "store/StoreReportPaper.h"

#include "data/common/AppState.h"
#include "data/common/DbAccess.h"
#include "platform/core/Messages.h"
#include "platform/core/StatusReporter.h"
#include "platform/db/JetValue.h"
#include "platform/db/PlainNumberText.h"
#include "platform/db/Database.h"
#include "platform/db/Recordset.h"
#include "logic/stock/DocumentTotal.h"

#include <QLocale>
#include <QStringList>
#include <cmath>

namespace storereport {

QString dayText(const QDate& date)
{
    return date.toString(QStringLiteral("dd.MM.yyyy"));
}

QString storeName(long long storeId)
{
    // Zero or a negative id stands for all stores together, so no lookup is made for it.
    if (storeId <= 0)
        return QStringLiteral("все склады");
    return DbLookupValue(QStringLiteral("select name from STORAGES where IDSS=?"), QStringLiteral("name"), {storeId})
        .toString();
}

QVariant quantityCell(double value, int decimals)
{
    return paper::storedQuantityCell(value, decimals);
}

ProductDigits::ProductDigits()
{
    db::Database* database = currentDatabase();
    if (!database)
        return;
    // A failed query is swallowed so that the paper can still be built: whatever was read before
    // it stays, and of() falls back to 3 decimals for a product whose rule was not loaded.
    try {
        for (auto rs = database->openRecordset(QStringLiteral("select id, rule_okr from products"), db::RecordsetType::Snapshot); !rs->eof(); rs->moveNext())
            m_rules.insert(rs->value(0).toLongLong(), rs->value(1));
        for (auto rs = database->openRecordset(QStringLiteral("select id, koef from ed_izmer"), db::RecordsetType::Snapshot); !rs->eof(); rs->moveNext())
            m_unitGrams.insert(rs->value(0).toLongLong(), rs->value(1));
    } catch (const std::exception&) {
    }
}

int ProductDigits::of(long long productId, long long unitId) const
{
    // contains tells a product that was not read from one that was read with a null rule; the
    // second goes on to quantityDecimals.
    if (!m_rules.contains(productId))
        return 3;
    // A unit that was not loaded gives an invalid QVariant here, not an error.
    return paper::quantityDecimals(m_rules.value(productId), m_unitGrams.value(unitId));
}

QVariant moneyCell(double value)
{
    return value;
}

double money(double value)
{
    return db::JetValue::roundMoney(value);
}

QString nothingToPrint(const QString& text)
{
    Messages::info(text);
    StatusReporter::current().setStatusText(QStringLiteral("Печатная форма не создана."));
    // The Print functions hand this empty string straight back, so their callers get the same
    // result for no data as for no open database.
    return QString();
}

// The prices of the store's statements: each batch at the price it was received at.
const QString kBatchPrices = QStringLiteral("фактическая стоимость (цены поступивших партий)");

paper::Requisites requisites()
{
    db::Database* database = currentDatabase();
    return database ? paper::LoadRequisites(*database) : paper::Requisites{};
}

QString periodText(const QDate& from, const QDate& to)
{
    return QStringLiteral("с %1 по %2").arg(dayText(from), dayText(to));
}

paper::StatementHead headOf(const paper::Requisites& r, long long storeId, const QString& period, const QString& pageTitle,
                            const QString& formCode, const QDate& date)
{
    return paper::StoreStatementHead(r, storeName(storeId), period, kBatchPrices, pageTitle, formCode, date);
}

void PriceLineMarks::check(paper::ReportTable& sheet, const QString& line, double price, int decimals, const QList<Figure>& figures)
{
    QStringList missed;
    for (const Figure& f : figures) {
        const double product = StoreLineSum(f.quantity, price);
        // Both sides become whole kopecks before they are compared: a sum of 36,39 against 1,5 ×
        // 24,25 = 36,375 gives 3639 against 3638, so the cell is marked. A zero quantity is
        // skipped.
        if (f.quantity == 0 || std::llround(money(f.sum) * 100) == std::llround(product * 100))
            continue;
        sheet.formatLastRowCell(f.sumColumn, paper::kMarkedMoney);
        missed << QStringLiteral("%1 %2, а %3 × %4 = %5")
                      .arg(f.caption, db::moneyText(money(f.sum)), QLocale(QLocale::Russian).toString(f.quantity, 'f', paper::storedQuantityDecimals(f.quantity, decimals)),
                           db::moneyText(price), db::moneyText(product));
    }
    // Figures of one line that miss share one entry, so the line's name is written once and its
    // figures follow it.
    if (!missed.isEmpty())
        m_missed << QStringLiteral("%1: %2").arg(line, missed.join(QStringLiteral(", ")));
}

void PriceLineMarks::note(paper::ReportTable& sheet) const
{
    if (m_missed.isEmpty())
        return;
    sheet.caption(QStringLiteral("* Сумма строки — стоимость ее партий (остаток каждой партии × цена, до копейки) или сумма строк документов "
                                 "(каждая до копейки), поэтому количество × цена отличается от нее на копейки округления. %1.")
                      .arg(m_missed.join(QStringLiteral("; "))));
}

void noteRoundingMisses(paper::ReportTable& sheet, const std::vector<RoundingMiss>& lines)
{
    QStringList misses;
    for (const RoundingMiss& l : lines) {
        // Each sum is rounded to kopecks first and the balance is then struck in integers. With
        // nothing at the start, 36,38 in, 36,39 out and nothing left, expected is 0 + 3638 - 3639
        // = -1 and the miss is 0 - (-1) = 1, printed as 0,01. The miss is negative when the
        // closing is below what the movements give.
        const long long expected = std::llround(money(l.opening) * 100) + std::llround(money(l.debit) * 100) - std::llround(money(l.credit) * 100);
        const long long miss = std::llround(money(l.closing) * 100) - expected;
        if (miss != 0)
            misses << QStringLiteral("%1: %2").arg(l.line, db::moneyText(double(miss) / 100));
    }
    if (misses.isEmpty())
        return;
    sheet.caption(QStringLiteral("Остаток на конец отличается от остатка на начало с оборотами (приход минус расход) на копейки "
                                 "округления: остаток оценен по партиям, каждая до копейки, а обороты — суммами строк документов, "
                                 "каждая до копейки. Остаток на конец минус (остаток на начало + приход − расход): %1.")
                      .arg(misses.join(QStringLiteral("; "))));
}

}  // namespace storereport
