// The batches a document would take below zero on its approval, and how they are named to the user.
#include "logic/stock/BatchBalance.h"

#include "logic/stock/BatchCounting.h"
#include "logic/stock/KeptRemainders.h"

#include "platform/db/Database.h"
#include "platform/db/JetParameters.h"
#include "platform/db/JetValue.h"
#include "platform/db/Recordset.h"
#include "platform/db/StoredValue.h"

#include <QHash>
#include <QLocale>
#include <QSet>

using namespace batchbalance;

namespace {

// A quantity of a batch as the questions name it: to the thousandth, with the batch's unit.
QString amountText(double quantity, const QString& unit)
{
    // Russian formatting gives a decimal comma, and three decimals are written even for a whole
    // figure: 3 with the unit "пач." becomes "3,000 пач.". Without a unit nothing follows the
    // figure, not even the space.
    const QLocale ru(QLocale::Russian, QLocale::Russia);
    const QString figure = ru.toString(quantity, 'f', 3);
    return unit.isEmpty() ? figure : figure + QLatin1Char(' ') + unit;
}

// What the document does with the batch, in the user's words: "документ выдает 3,000 пач.".
QString takenText(const BatchShortage& s)
{
    return (s.issued ? QStringLiteral("документ выдает ") : QStringLiteral("документ списывает ")) + amountText(s.quantity, s.unit);
}

}  // namespace

// Works in two steps: the document's lines are summed by batch, then the balance is computed just
// for the batches that the kept remainders cannot clear. What is returned follows the batch id
// order of the query. An expired batch is returned even when it holds enough.
std::vector<BatchShortage> BatchBalance::shortagesOnApproval(db::Database& database, int documentKind,
                                                             long long documentId, const QDate& documentDate)
{
    std::vector<BatchShortage> shortages;
    const IssueTable& t = documentKind == 22 ? kExpenses : kWriteOffs;
    // Other document kinds and ids that are not positive give an empty list before the database is
    // touched, so the table chosen above is used for kinds 22 and 25 alone.
    if ((documentKind != 22 && documentKind != 25) || documentId <= 0)
        return shortages;
    // Grouping by batch turns several lines on one batch into a single sum, because it is their
    // total that the batch must cover. The left joins keep a line whose product, receipt or unit
    // row is absent. A batch with status -1 takes its date from the storage row, any other from
    // its receipt.
    try {
        // What the document takes from each batch, with the names the question shows.
        const QString sql = QStringLiteral(
                                "select l.id_storage, sum(l.quantity) as q, first(p.pname) as pn, first(r.[№docum]) as rn, "
                                "first(iif(s.status=-1,s.rddate,r.rdate)) as rd, first(s.status) as st, "
                                "first(s.date_realization) as du, sum(iif(l.quantity>0,l.quantity,0)) as qp, first(u.ename) as un "
                                "from (((%1 as l left join storage as s on s.id=l.id_storage) left join products as p on "
                                "p.id=s.id_product) left join receipt as r on r.id=s.id_receipt) left join ed_izmer as u on "
                                "u.id=s.id_ed_izmer where l.%2=? "
                                "group by l.id_storage order by l.id_storage")
                                .arg(QString::fromLatin1(t.lines), QString::fromLatin1(t.documentKey));
        struct Taken {
            BatchShortage shortage;
            // Differs from the shortage's quantity when some lines are negative: lines of 5 and -2
            // give a quantity of 3 but 5 here. The kept remainders are tested against this larger
            // figure.
            double atMost = 0;        // what the lines that take something take
            QVariant receipt, receivedOn, balance;
        };
        std::vector<Taken> taken;
        auto rs = database.openRecordset(sql, db::RecordsetType::Snapshot, {documentId});
        for (; !rs->eof(); rs->moveNext()) {
            Taken line;
            BatchShortage& s = line.shortage;
            s.batchId = whole(rs->value(0));
            s.quantity = number(rs->value(1));
            s.productName = db::JetValue::toText(rs->value(2));
            line.receipt = rs->value(3);
            line.receivedOn = rs->value(4);
            line.balance = rs->value(5);
            const QDate useBy = dayOf(rs->value(6));
            // Only an issue is held to the use-by date; a write-off of an expired batch is not
            // marked. The comparison is strict: a batch usable by 10 March is still good for a
            // document of 10 March and expired for one of 11 March. An invalid expiredOn means
            // "not expired" in all the code below.
            if (documentKind == kExpenseKind && useBy.isValid() && documentDate.isValid() && useBy < documentDate)
                s.expiredOn = useBy;
            line.atMost = number(rs->value(7));
            s.unit = db::JetValue::toText(rs->value(8)).trimmed();
            s.issued = documentKind == kExpenseKind;
            taken.push_back(line);
        }
        // The recordset is let go here, before the calls below work on the same database.
        rs.reset();

        // A batch received by the document's date that holds something with every approved issue of any
        // date counted and the document's lines besides holds enough at that date, whatever the issues
        // dated later: its balance is not counted. Only the others are.
        const QDate day = documentDate.isValid() ? documentDate : QDate::currentDate();
        const std::shared_ptr<KeptRemainders> kept = keptRemaindersOf(database);
        QSet<long long> takenBatches;
        for (const Taken& line : taken)
            takenBatches.insert(line.shortage.batchId);
        // Only the batches this document touches are brought up to date. When that does not
        // succeed, no kept figure is used and every batch goes on to the full computation.
        const bool keptKnown = kept->bringBatchesUpToDate(database, takenBatches);
        // The scope names the document itself, so the remainders computed with it already have the
        // document's lines taken off. The test for a remainder below zero and the sum that gives
        // back the available quantity both rest on this.
        BalanceScope withDocument;
        withDocument.date = documentDate;
        withDocument.documentKind = documentKind;
        withDocument.documentId = documentId;
        for (const Taken& line : taken) {
            const BatchShortage& s = line.shortage;
            const std::optional<double> least = keptKnown ? kept->leastHeld(s.batchId, line.atMost) : std::nullopt;
            // A batch escapes the computation only if it is not expired, its least holding is
            // known and not negative, and it was received by the day. With a least holding of 2
            // and a receipt in time it is cleared; with -1 it is computed. An expired batch must
            // stay in, since it is reported whatever it holds.
            if (s.expiredOn.isValid() || !least || *least < 0 || !kept->receivedBy(s.batchId, day))
                withDocument.batchIds << s.batchId;
        }
        if (withDocument.batchIds.isEmpty())
            return shortages;

        QHash<long long, BatchStock> after;
        for (const BatchStock& b : compute(database, withDocument))
            after.insert(b.batchId, b);
        const QSet<long long> doubtful(withDocument.batchIds.cbegin(), withDocument.batchIds.cend());
        for (const Taken& line : taken) {
            BatchShortage s = line.shortage;
            // A cleared batch was not asked for in the computation, so it would be absent from the
            // results and be taken below for one never received. It has to be passed over before
            // the lookup.
            if (!doubtful.contains(s.batchId))
                continue;
            const auto it = after.constFind(s.batchId);
            // No computed row for a batch that was asked for is read as a batch not yet in store
            // at the document's date, so nothing is available from it.
            if (it == after.constEnd()) {
                s.received = false;
                s.available = 0;
            } else if (s.expiredOn.isValid() || it->remainder() < 0) {
                s.received = true;
                // The remainder is the one after the document, so adding the document's quantity
                // back gives what was there before it: -2 left after taking 5 means 3 were
                // available. Rounding to three places matches the precision shown to the user.
                s.available = db::JetValue::roundHalfEven(it->remainder() + s.quantity, 3);
            } else {
                continue;
            }
            // A status other than zero marks a batch entered as a balance, which is then named
            // without a receipt number.
            s.batchText = batchText(number(line.balance) != 0, db::JetValue::toText(line.receipt), dayOf(line.receivedOn));
            shortages.push_back(s);
        }
    } catch (const std::exception&) {
    }
    return shortages;
}

// Gives "приход № 15 от 01.02.2024" for a receipt and "остаток от 01.02.2024" for a balance. A
// batch with no receipt number is also named as a balance, and an invalid date leaves out the "от"
// part.
QString BatchBalance::batchText(bool enteredAsBalance, const QString& receiptNumber, const QDate& date)
{
    const QString on = date.isValid() ? QStringLiteral(" от ") + date.toString(QStringLiteral("dd.MM.yyyy")) : QString();
    if (enteredAsBalance || receiptNumber.isEmpty())
        return QStringLiteral("остаток") + on;
    return QStringLiteral("приход № ") + receiptNumber + on;
}

QString BatchBalance::shortagesQuestion(const std::vector<BatchShortage>& shortages)
{
    // Caps the length of the message: of 30 shortages 25 are listed and a last line says that 5
    // more remain.
    constexpr size_t kShown = 25;
    QStringList lines;
    bool issues = false, writeOffs = false;
    // Looks at all the shortages, not just those listed, so the verb chosen below also covers the
    // ones past the cap.
    for (const BatchShortage& s : shortages)
        (s.issued ? issues : writeOffs) = true;
    for (size_t i = 0; i < shortages.size() && i < kShown; ++i) {
        const BatchShortage& s = shortages[i];
        const QString takes = takenText(s);
        // Expiry is tested first, because an expired batch may also be short or not received and
        // gets one line only. The arguments go in through a single call, so a percent sign in a
        // product name is not taken for a placeholder.
        if (s.expiredOn.isValid())
            lines << QStringLiteral("\"%1\" (%2): срок реализации истек %3, раньше даты документа; %4")
                         .arg(s.productName, s.batchText, s.expiredOn.toString(QStringLiteral("dd.MM.yyyy")), takes);
        else if (!s.received)
            lines << QStringLiteral("\"%1\" (%2): партия не поступила на склад к дате документа; %3").arg(s.productName, s.batchText, takes);
        else
            lines << QStringLiteral("\"%1\" (%2): остаток %3, %4").arg(s.productName, s.batchText, amountText(s.available, s.unit), takes);
    }
    if (shortages.size() > kShown)
        lines << QStringLiteral("и еще партий: %1").arg(shortages.size() - kShown);
    const QString take = issues && writeOffs ? QStringLiteral("выдают и списывают")
                         : writeOffs         ? QStringLiteral("списывают")
                                             : QStringLiteral("выдают");
    return QStringLiteral("На новую дату на складе нет того, что %1 документы:\n%2\n\nПродолжить? Документы возьмут только то, что есть "
                          "на складе, из партий, срок реализации которых не истек.")
        .arg(take, lines.join(QLatin1Char('\n')));
}

// The wording for a single batch, with its cases in the same order as in the list: expired, not
// received, too little. The promise to take the product from other batches stands only in the
// expired case, which arises for issues alone.
QString BatchBalance::shortageQuestion(const BatchShortage& shortage)
{
    const QString quantity = amountText(shortage.quantity, shortage.unit);
    const QString verb = shortage.issued ? QStringLiteral("выдает") : QStringLiteral("списывает");
    if (shortage.expiredOn.isValid())
        return QStringLiteral("Срок реализации партии продукта \"%1\" (%2) истек %3, раньше даты документа, а документ "
                              "%4 с нее %5. Продолжить? Расход возьмет продукт из партий, срок реализации которых не истек.")
            .arg(shortage.productName, shortage.batchText, shortage.expiredOn.toString(QStringLiteral("dd.MM.yyyy")), verb, quantity);
    if (!shortage.received)
        return QStringLiteral("Партия продукта \"%1\" (%2) не поступила на склад к дате документа, а документ "
                              "%3 с нее %4. Продолжить? Документ возьмет только то, что есть на складе.")
            .arg(shortage.productName, shortage.batchText, verb, quantity);
    return QStringLiteral("На складе не хватает продукта \"%1\" (%2): остаток %3, а документ %4 %5. "
                          "Продолжить? Документ возьмет только то, что есть на складе.")
        .arg(shortage.productName, shortage.batchText, amountText(shortage.available, shortage.unit), verb, quantity);
}
