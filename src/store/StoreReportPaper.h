#pragma once
#include "logic/forms/PaperWriter.h"
#include "logic/forms/Requisites.h"
#include "logic/stock/StoreReports.h"

#include <QDate>
#include <QHash>
#include <QString>
#include <QVariant>
#include <vector>

// What the store's papers share: the texts of days, periods and stores, the cells of quantities and
// money, and the head of a statement.
namespace storereport {

QString dayText(const QDate& date);
QString storeName(long long storeId);
// A quantity as its documents hold it, its product's rounding rule keeping `decimals` decimals: pieces
// whole, 2,005 kg of a product kept to hundredths with its thousandth.
QVariant quantityCell(double value, int decimals);
// The decimals a product's quantities in a unit print with (paper::quantityDecimals), read once for a
// paper; 3 for a product it does not know.
class ProductDigits {
public:
    ProductDigits();
    int of(long long productId, long long unitId) const;

private:
    QHash<long long, QVariant> m_rules;
    QHash<long long, QVariant> m_unitGrams;
};
QVariant moneyCell(double value);
double money(double value);
// "Нет данных …" when a report has nothing to show; nothing is saved then.
QString nothingToPrint(const QString& text);
paper::Requisites requisites();
QString periodText(const QDate& from, const QDate& to);
// A statement's balances are valued per batch and its movements are the documents' line sums, each to
// the kopeck, so a line's opening plus debit less credit may miss its closing by those kopecks. One line
// of such a statement: its name as the note gives it ("Кефир, л, цена 48,70") and its four sums.
struct RoundingMiss {
    QString line;
    double opening = 0;
    double debit = 0;
    double credit = 0;
    double closing = 0;
};
// The note under the statement naming each line that misses and by how much ("Кефир, л, цена 48,70:
// 0,01"); nothing when every line agrees.
void noteRoundingMisses(paper::ReportTable& sheet, const std::vector<RoundingMiss>& lines);
// The lines of a statement at one price whose quantity times that price misses the sum they print: a
// line that joins several batches, each valued to the kopeck, or several documents' lines, each
// rounded to it (two batches of 1,003 kg at 24,25 are worth 24,32 each, 48,64, where 2,006 × 24,25 is
// 48,65). The sum stays what the balances and the documents give; its cell carries «*» and the note
// under the table names the line, the figure and what its quantity times its price would be.
class PriceLineMarks {
public:
    struct Figure {
        QString caption;   // "приход", "остаток на конец"
        double quantity = 0;
        double sum = 0;
        int sumColumn = 0;   // of the table, from 1
    };
    // After the line `line` ("Сахар-рафинад, кг, цена 24,25") at `price` was written as the table's last
    // row; its product's quantities keep `decimals` decimals.
    void check(paper::ReportTable& sheet, const QString& line, double price, int decimals, const QList<Figure>& figures);
    // The note under the table; nothing when every line multiplies.
    void note(paper::ReportTable& sheet) const;

private:
    QStringList m_missed;
};

// A line of a turnover statement as the note names it ("Кефир, л"): its opening, its receipts, its
// expenses with its write-offs and its closing.
RoundingMiss turnoverMiss(const StoreTurnoverLine& line);
// The head of a statement of store `storeId`.
paper::StatementHead headOf(const paper::Requisites& r, long long storeId, const QString& period, const QString& pageTitle,
                            const QString& formCode = QString(), const QDate& date = QDate());

}  // namespace storereport
