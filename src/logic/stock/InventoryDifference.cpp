/*
 * Settles a stock count by writing draft documents, and later tells which documents came of it.
 * The count's lines are read once inside a transaction; lines left short feed a write-off drawn
 * from existing batches, and surplus parts feed a receipt that creates new batches. Each document
 * goes header first, then its link to the store and day, then its lines, then its total, because
 * the later steps need the header's id. The ids, numbers, line counts and sums gathered on the way
 * become the text shown to the user. The links are read back to name the documents of a count,
 * drafts included on request.
 */
#include "logic/stock/InventoryDifference.h"

#include "data/common/DbAccess.h"
#include "data/common/DocumentNumbering.h"
#include "data/common/Transactions.h"
#include "data/common/WindowCodes.h"
#include "platform/db/Database.h"
#include "platform/db/JetValue.h"
#include "platform/db/Recordset.h"
#include "logic/stock/DocumentTotal.h"

#include <QDateTime>
#include <QLocale>
#include <algorithm>
#include <cmath>

namespace {

const QString kShortageReason = QStringLiteral("Недостача по инвентаризации");

// Keeps a running sum of quantities comparable: in doubles 0.7 + 0.1 gives 0.7999999999999999,
// which would test as less than 0.8; rounded to three places it is 0.8 again.
double thousandths(double value)
{
    return db::JetValue::roundHalfEven(value, 3);
}

QDateTime day(const QDate& date)
{
    return QDateTime(date, QTime(0, 0), Qt::UTC);
}

// 30.12.1899 is day zero of Jet dates, so the stored value is a bare time: 06:00 is 0.25.
// Milliseconds are dropped.
QDateTime timeOfDay(const QTime& time)
{
    return QDateTime(QDate(1899, 12, 30), QTime(time.hour(), time.minute(), time.second()), Qt::UTC);
}

// The sign of what is left to settle decides the side; a line at exactly 0 is neither short nor
// over.
bool isShort(const StoreInventoryLine& line)
{
    return line.leftQuantity() < 0;
}

bool isOver(const StoreInventoryLine& line)
{
    return line.leftQuantity() > 0;
}

}  // namespace

int InventoryShortages(const std::vector<StoreInventoryLine>& lines)
{
    return static_cast<int>(std::count_if(lines.begin(), lines.end(), isShort));
}

int InventorySurpluses(const std::vector<StoreInventoryLine>& lines)
{
    return static_cast<int>(std::count_if(lines.begin(), lines.end(), isOver));
}

QStringList InventoryDocumentsMade(db::Database& database, long long storeId, const QDate& date, bool executedOnly)
{
    QStringList names;
    // Without the link table no document can be tied to a count, and the join below would fail.
    if (!database.hasTable(QStringLiteral("INVENT_DOCS")))
        return names;
    // The table name also forms the link column (id_spisanie, id_receipt), so one query text
    // serves both kinds; write-offs are named before receipts.
    for (const auto& [table, caption] : {std::pair{QStringLiteral("spisanie"), QStringLiteral("Списание")},
                                         std::pair{QStringLiteral("receipt"), QStringLiteral("Приход")}}) {
        // The inner join is what drops a link whose document has been deleted.
        auto rs = database.openRecordset(QStringLiteral("select d.[№docum], d.status from %1 as d inner join INVENT_DOCS as l on "
                                                        "l.id_%1=d.id where l.IDSS=? and l.idate=? order by d.id")
                                             .arg(table),
                                         db::RecordsetType::Snapshot, {storeId, date});
        // A draft has settled nothing yet: it is named as one.
        for (; !rs->eof(); rs->moveNext()) {
            // An empty status reads as 0 and so counts as a draft.
            const bool draft = db::JetValue::toNumber(rs->value(1)).value_or(0) == 0;
            if (!draft || !executedOnly)
                names << QStringLiteral("%1 № %2%3")
                             .arg(caption, db::JetValue::toText(rs->value(0)), draft ? QStringLiteral(" (черновик)") : QString());
        }
    }
    return names;
}

InventoryDocuments MakeInventoryDocuments(db::Database& database, long long storeId, const QString& storeName, const QDate& date,
                                          const QTime& now)
{
    InventoryDocuments made;
    const QString comment = InventoryDocumentsComment(storeName, date);
    RunInTransaction(database, [&] {
        PrepareInventoryDocumentLinks(database);
        const std::vector<StoreInventoryLine> lines = StoreInventory(database, storeId, date);
        if (InventoryShortages(lines) > 0) {
            auto header = database.openRecordset(QStringLiteral("spisanie"));
            header->addNew();
            // The id is taken from the new row before update(), since the link, the lines and the
            // total all refer to it.
            made.writeOffId = header->value(QStringLiteral("id")).toLongLong();
            made.writeOffNumber = NextDocumentNumber(KindWriteOffs, date);
            header->setValue(QStringLiteral("№docum"), made.writeOffNumber);
            header->setValue(QStringLiteral("wdate"), day(date));
            header->setValue(QStringLiteral("wtime"), timeOfDay(now));
            // Status 0 makes it a draft; balances count only documents with status -1, so stock
            // does not move yet.
            header->setValue(QStringLiteral("status"), 0);
            header->setValue(QStringLiteral("comment"), comment);
            header->update();
            // Each document is linked by its own call, with 0 in the place of the other kind's id.
            LinkInventoryDocument(database, storeId, date, made.writeOffId, 0);
            auto points = database.openRecordset(QStringLiteral("spisanie_point"));
            for (const StoreInventoryLine& line : lines) {
                if (!isShort(line))
                    continue;
                double taken = 0;
                for (const StoreInventoryPart& part : line.parts) {
                    // Part quantities are negative when short, and a part with batch id 0 has no
                    // batch to write off from.
                    if (part.batchId == 0 || part.left >= 0)
                        continue;
                    points->addNew();
                    points->setValue(QStringLiteral("id_spisanie"), made.writeOffId);
                    points->setValue(QStringLiteral("id_storage"), part.batchId);
                    points->setValue(QStringLiteral("quantity"), -part.left);
                    points->setValue(QStringLiteral("why"), kShortageReason);
                    points->update();
                    ++made.writeOffLines;
                    taken = thousandths(taken - part.left);
                }
                // A line short by 6 with batch parts of -2 and -3 gets two write-off lines, taken
                // reaches 5, and the product is listed as uncovered.
                if (taken < -line.leftQuantity())
                    made.uncovered << line.product;
            }
            made.writeOffSum = WriteDocumentTotal(database, KindWriteOffs, made.writeOffId).value_or(0);
        }
        // Judged on the same lines read before the write-off was written, so both documents come
        // from one reading of the count.
        if (InventorySurpluses(lines) > 0) {
            auto header = database.openRecordset(QStringLiteral("receipt"));
            header->addNew();
            made.receiptId = header->value(QStringLiteral("id")).toLongLong();
            made.receiptNumber = NextDocumentNumber(KindReceipts, date);
            header->setValue(QStringLiteral("№docum"), made.receiptNumber);
            header->setValue(QStringLiteral("rdate"), day(date));
            header->setValue(QStringLiteral("rtime"), timeOfDay(now));
            header->setValue(QStringLiteral("status"), 0);
            header->setValue(QStringLiteral("comment"), comment);
            header->update();
            LinkInventoryDocument(database, storeId, date, 0, made.receiptId);
            auto batches = database.openRecordset(QStringLiteral("storage"));
            for (const StoreInventoryLine& line : lines) {
                for (const StoreInventoryPart& part : line.parts) {
                    // Here the parts decide, not the line's sign: a positive part without a batch
                    // is the surplus, and each becomes a batch of its own.
                    if (part.batchId != 0 || part.left <= 0)
                        continue;
                    batches->addNew();
                    batches->setValue(QStringLiteral("id_product"), line.productId);
                    batches->setValue(QStringLiteral("quantity"), part.left);
                    batches->setValue(QStringLiteral("cost"), part.price);
                    batches->setValue(QStringLiteral("id_ed_izmer"), line.unitId);
                    batches->setValue(QStringLiteral("IDSS"), storeId);
                    batches->setValue(QStringLiteral("id_receipt"), made.receiptId);
                    // With its own status 0 the batch counts in the balance only once its receipt
                    // has status -1.
                    batches->setValue(QStringLiteral("status"), 0);
                    // An invalid date is stored as null, which issuing treats as no use-by limit.
                    batches->setValue(QStringLiteral("date_realization"), part.useBy.isValid() ? QVariant(day(part.useBy)) : QVariant());
                    batches->update();
                    ++made.receiptLines;
                }
            }
            made.receiptSum = WriteDocumentTotal(database, KindReceipts, made.receiptId).value_or(0);
        }
    });
    return made;
}

QString InventoryDocumentsReport(const InventoryDocuments& made, const QDate& date)
{
    const QLocale ru(QLocale::Russian, QLocale::Russia);
    const QString on = date.toString(QStringLiteral("dd.MM.yyyy"));
    QStringList parts;
    // The two-argument arg() fills number and date in one pass, then each later call fills the
    // lowest mark left: 2 lines and 150.5 end as "строк 2 на сумму 150,50".
    if (made.writeOffId > 0)
        parts << QStringLiteral("списание недостачи № %1 от %2: строк %3 на сумму %4")
                     .arg(made.writeOffNumber, on)
                     .arg(made.writeOffLines)
                     .arg(ru.toString(made.writeOffSum, 'f', 2));
    if (made.receiptId > 0)
        parts << QStringLiteral("приход излишков № %1 от %2: строк %3 на сумму %4")
                     .arg(made.receiptNumber, on)
                     .arg(made.receiptLines)
                     .arg(ru.toString(made.receiptSum, 'f', 2));
    QString text = QStringLiteral("Созданы черновики документов: %1. Проверьте их в журналах \"Списание\" и \"Приход\" и выполните, "
                                  "чтобы учет совпал с фактическим наличием.")
                       .arg(parts.join(QStringLiteral("; ")));
    if (!made.uncovered.isEmpty())
        text += QStringLiteral(" Недостача не списана целиком (на складе нет столько партий): %1.")
                    .arg(made.uncovered.join(QStringLiteral(", ")));
    return text;
}
