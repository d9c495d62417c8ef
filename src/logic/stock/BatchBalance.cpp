#include "logic/stock/BatchBalance.h"

#include "data/common/SqlLiterals.h"
#include "platform/db/Database.h"
#include "platform/db/JetValue.h"

#include <QHash>
#include <QLocale>
#include <QStringList>
#include <algorithm>
#include <tuple>

namespace {

QString idList(const QList<long long>& ids)
{
    QStringList parts;
    parts.reserve(ids.size());
    for (long long id : ids)
        parts << QString::number(id);
    return parts.join(QLatin1Char(','));
}

double number(const QVariant& value)
{
    return db::JetValue::toNumber(value).value_or(0.0);
}

long long wholeNumber(const QVariant& value)
{
    return static_cast<long long>(number(value));
}

// The day of a date field; invalid for none.
QDate dayOf(const QVariant& value)
{
    const std::optional<double> date = db::JetValue::toDateNumber(value);
    return date ? db::JetValue::fromJetDate(*date).date() : QDate();
}

// The sums of the counted lines of one issuing kind, per batch.
struct IssueTable {
    const char* lines;        // the line table
    const char* header;       // the document table
    const char* documentKey;  // the line's key of its document
    const char* dateField;    // the document's date
    int kind;                 // 22 expense, 25 write-off
};

// A batch counts only while its store exists. Asked of each batch rather than as a list of stores, so
// that a product or batch filter picks the batches through its index: a store's list would match the
// whole history and be chosen instead.
const QString kStoreExists = QStringLiteral("exists (select st.IDSS from STORAGES as st where st.IDSS=s.IDSS)");

constexpr int kExpenseKind = 22;
const IssueTable kExpenses = {"expense", "expence_docum", "id_expence_docum", "ddate", 22};
const IssueTable kWriteOffs = {"spisanie_point", "spisanie", "id_spisanie", "wdate", 25};

QHash<long long, double> issuedPerBatch(db::Database& database, const IssueTable& t, const BalanceScope& scope,
                                        const QString& dayLiteral)
{
    const QString lines = QString::fromLatin1(t.lines);
    QString approved = QStringLiteral("d.status=-1");
    if (!scope.issuesOfAnyDate)
        approved += QStringLiteral(" and d.%1<=%2").arg(QString::fromLatin1(t.dateField), dayLiteral);
    QString counted = QStringLiteral("(%1)").arg(approved);
    if (scope.documentKind == t.kind && scope.documentId > 0)
        counted = QStringLiteral("(d.id=%1 or %2)").arg(QString::number(scope.documentId), counted);
    QString sql = QStringLiteral("select l.id_storage, sum(l.quantity) as q from %1 as l inner join %2 as d on "
                                 "l.%3=d.id where %4")
                      .arg(lines, QString::fromLatin1(t.header), QString::fromLatin1(t.documentKey), counted);
    if (t.kind == kExpenseKind) {
        QList<long long> leftOut = scope.leftOutExpenseIds;
        if (scope.leftOutExpenseId > 0)
            leftOut << scope.leftOutExpenseId;
        if (!leftOut.isEmpty())
            sql += QStringLiteral(" and d.id not in (%1)").arg(idList(leftOut));
    }
    if (scope.leftOutLineKind == t.kind && scope.leftOutLineId > 0)
        sql += QStringLiteral(" and l.id<>%1").arg(scope.leftOutLineId);
    if (!scope.batchIds.isEmpty())
        sql += QStringLiteral(" and l.id_storage in (%1)").arg(idList(scope.batchIds));
    if (!scope.productIds.isEmpty())
        sql += QStringLiteral(" and l.id_storage in (select id from storage where id_product in (%1))").arg(idList(scope.productIds));
    else if (scope.storeId > 0)
        sql += QStringLiteral(" and l.id_storage in (select id from storage where IDSS=%1)").arg(scope.storeId);
    sql += QStringLiteral(" group by l.id_storage");

    QHash<long long, double> sums;
    auto rs = database.openRecordset(sql, db::RecordsetType::Snapshot);
    for (; !rs->eof(); rs->moveNext())
        sums.insert(wholeNumber(rs->value(0)), number(rs->value(1)));
    return sums;
}

}  // namespace

double BatchStock::remainder() const
{
    return db::JetValue::roundHalfEven(received - expensed - writtenOff, 3);
}

std::vector<BatchStock> BatchBalance::compute(db::Database& database, const BalanceScope& scope)
{
    std::vector<BatchStock> result;
    const QString day = SqlDate(scope.date.isValid() ? scope.date : QDate::currentDate());
    try {
        QString sql = QStringLiteral(
                          "select s.id, s.id_product, s.IDSS, s.quantity, s.id_ed_izmer, e.koef from (storage as s left join "
                          "receipt as r on s.id_receipt=r.id) left join ed_izmer as e on e.id=s.id_ed_izmer where "
                          "iif(s.status=-1,s.status,r.status)=-1 and "
                          "iif(s.status=-1,iif(not s.rddate is null,s.rddate,#01/01/1990#),r.rdate)<=%1 and %2")
                          .arg(day, kStoreExists);
        if (scope.storeId > 0)
            sql += QStringLiteral(" and s.IDSS=%1").arg(scope.storeId);
        if (!scope.batchIds.isEmpty())
            sql += QStringLiteral(" and s.id in (%1)").arg(idList(scope.batchIds));
        if (!scope.productIds.isEmpty())
            sql += QStringLiteral(" and s.id_product in (%1)").arg(idList(scope.productIds));
        sql += QStringLiteral(" order by s.id");
        auto rs = database.openRecordset(sql, db::RecordsetType::Snapshot);
        for (; !rs->eof(); rs->moveNext()) {
            BatchStock stock;
            stock.batchId = wholeNumber(rs->value(0));
            stock.productId = wholeNumber(rs->value(1));
            stock.storeId = wholeNumber(rs->value(2));
            stock.received = number(rs->value(3));
            stock.unitId = wholeNumber(rs->value(4));
            stock.unitFactor = number(rs->value(5));
            result.push_back(stock);
        }
        rs.reset();
        if (result.empty())
            return result;
        const QHash<long long, double> expensed = issuedPerBatch(database, kExpenses, scope, day);
        const QHash<long long, double> writtenOff = issuedPerBatch(database, kWriteOffs, scope, day);
        for (BatchStock& stock : result) {
            // A negative sum (a correcting line) never adds stock, as the stock lists count it.
            stock.expensed = std::max(0.0, expensed.value(stock.batchId));
            stock.writtenOff = std::max(0.0, writtenOff.value(stock.batchId));
        }
    } catch (const std::exception&) {
        result.clear();
    }
    return result;
}

std::optional<BatchStock> BatchBalance::ofBatch(db::Database& database, long long batchId, BalanceScope scope)
{
    scope.batchIds = {batchId};
    const std::vector<BatchStock> stocks = compute(database, scope);
    if (stocks.empty())
        return std::nullopt;
    return stocks.front();
}

std::vector<BatchMovement> BatchBalance::movements(db::Database& database, const MovementScope& scope)
{
    std::vector<BatchMovement> result;
    const QString to = SqlDate(scope.to.isValid() ? scope.to : QDate::currentDate());
    // The batches `compute` counts: received by an approved receipt or entered as a balance, in a store
    // that exists.
    QString batches = QStringLiteral("iif(s.status=-1,s.status,r.status)=-1 and ") + kStoreExists;
    if (scope.storeId > 0)
        batches += QStringLiteral(" and s.IDSS=%1").arg(scope.storeId);
    if (!scope.productIds.isEmpty())
        batches += QStringLiteral(" and s.id_product in (%1)").arg(idList(scope.productIds));
    const auto period = [&](const QString& dateField) {
        QString where = QStringLiteral(" and %1<=%2").arg(dateField, to);
        if (scope.from.isValid())
            where += QStringLiteral(" and %1>=%2").arg(dateField, SqlDate(scope.from));
        return where;
    };
    try {
        const QString received = QStringLiteral("iif(s.status=-1,iif(not s.rddate is null,s.rddate,#01/01/1990#),r.rdate)");
        auto rs = database.openRecordset(
            QStringLiteral("select s.id, s.id_product, s.IDSS, s.quantity, %1, s.status, r.[№docum] from storage as s left "
                           "join receipt as r on s.id_receipt=r.id where %2%3")
                .arg(received, batches, period(received)),
            db::RecordsetType::Snapshot);
        for (; !rs->eof(); rs->moveNext()) {
            BatchMovement m;
            m.batchId = wholeNumber(rs->value(0));
            m.productId = wholeNumber(rs->value(1));
            m.storeId = wholeNumber(rs->value(2));
            m.quantity = number(rs->value(3));
            m.date = dayOf(rs->value(4));
            if (number(rs->value(5)) == 0)
                m.documentNumber = db::JetValue::toText(rs->value(6));
            result.push_back(m);
        }
        rs.reset();
        for (const IssueTable* t : {&kExpenses, &kWriteOffs}) {
            const QString dateField = QStringLiteral("d.") + QString::fromLatin1(t->dateField);
            auto lines = database.openRecordset(
                QStringLiteral("select l.id, s.id, s.id_product, s.IDSS, l.quantity, %1, d.[№docum] from ((%2 as l inner join "
                               "%3 as d on l.%4=d.id) inner join storage as s on s.id=l.id_storage) left join receipt as r "
                               "on s.id_receipt=r.id where d.status=-1 and %5%6")
                    .arg(dateField, QString::fromLatin1(t->lines), QString::fromLatin1(t->header),
                         QString::fromLatin1(t->documentKey), batches, period(dateField)),
                db::RecordsetType::Snapshot);
            for (; !lines->eof(); lines->moveNext()) {
                BatchMovement m;
                m.kind = t->kind == kExpenseKind ? BatchMovement::Expense : BatchMovement::WriteOff;
                m.lineId = wholeNumber(lines->value(0));
                m.batchId = wholeNumber(lines->value(1));
                m.productId = wholeNumber(lines->value(2));
                m.storeId = wholeNumber(lines->value(3));
                m.quantity = number(lines->value(4));
                m.date = dayOf(lines->value(5));
                m.documentNumber = db::JetValue::toText(lines->value(6));
                result.push_back(m);
            }
        }
    } catch (const std::exception&) {
        result.clear();
    }
    std::stable_sort(result.begin(), result.end(), [](const BatchMovement& a, const BatchMovement& b) {
        return std::tie(a.date, a.kind, a.batchId, a.lineId) < std::tie(b.date, b.kind, b.batchId, b.lineId);
    });
    return result;
}

std::vector<IssuableBatch> BatchBalance::issuable(db::Database& database, const IssueScope& issue)
{
    std::vector<IssuableBatch> result;
    const QDate day = issue.date.isValid() ? issue.date : QDate::currentDate();
    try {
        // What the issue order needs of each batch of the products.
        struct Facts {
            double factor = 1;
            QDate useBy;
            QDate batchDate;
        };
        QHash<long long, Facts> facts;
        QList<long long> batchIds;
        QString sql = QStringLiteral("select s.id, e.koef, s.date_realization, iif(s.status=-1,iif(not s.rddate is null,"
                                     "s.rddate,#01/01/1990#),r.rdate) from (storage as s left join receipt as r on "
                                     "s.id_receipt=r.id) left join ed_izmer as e on s.id_ed_izmer=e.id where "
                                     "(s.date_realization is null or s.date_realization>=%1)")
                          .arg(SqlDate(day));
        if (issue.storeId > 0)
            sql += QStringLiteral(" and s.IDSS=%1").arg(issue.storeId);
        if (!issue.productIds.isEmpty())
            sql += QStringLiteral(" and s.id_product in (%1)").arg(idList(issue.productIds));
        auto rs = database.openRecordset(sql, db::RecordsetType::Snapshot);
        for (; !rs->eof(); rs->moveNext()) {
            Facts f;
            const double factor = number(rs->value(1));
            f.factor = factor == 0 ? 1.0 : factor;
            f.useBy = dayOf(rs->value(2));
            f.batchDate = dayOf(rs->value(3));
            const long long id = wholeNumber(rs->value(0));
            facts.insert(id, f);
            batchIds << id;
        }
        rs.reset();
        if (batchIds.isEmpty())
            return result;
        // The batches in date at the issue's day are counted by their ids while they are few (a use-by
        // date keeps them so however long the history); else by product, as a list of every batch id
        // would grow with the store's history. Those the issue may not take are passed over.
        BalanceScope scope;
        scope.date = day;
        scope.leftOutExpenseIds = issue.leftOutExpenseIds;
        if (batchIds.size() <= 2000)
            scope.batchIds = batchIds;
        else
            scope.productIds = issue.productIds;
        for (const BatchStock& stock : compute(database, scope)) {
            if (!facts.contains(stock.batchId))
                continue;
            const double available = stock.remainder();
            if (!(available > 0))
                continue;
            const Facts& f = facts[stock.batchId];
            result.push_back({stock, available, f.factor, f.useBy, f.batchDate});
        }
    } catch (const std::exception&) {
        result.clear();
    }
    return result;
}

std::vector<BatchShortage> BatchBalance::shortagesOnApproval(db::Database& database, int documentKind,
                                                             long long documentId, const QDate& documentDate)
{
    std::vector<BatchShortage> shortages;
    const IssueTable& t = documentKind == 22 ? kExpenses : kWriteOffs;
    if ((documentKind != 22 && documentKind != 25) || documentId <= 0)
        return shortages;
    try {
        // What the document takes from each batch, with the names the question shows.
        const QString sql = QStringLiteral(
                                "select l.id_storage, sum(l.quantity) as q, first(p.pname) as pn, first(r.[№docum]) as rn, "
                                "first(iif(s.status=-1,s.rddate,r.rdate)) as rd, first(s.status) as st, "
                                "first(s.date_realization) as du "
                                "from ((%1 as l left join storage as s on s.id=l.id_storage) left join products as p on "
                                "p.id=s.id_product) left join receipt as r on r.id=s.id_receipt where l.%2=%3 "
                                "group by l.id_storage order by l.id_storage")
                                .arg(QString::fromLatin1(t.lines), QString::fromLatin1(t.documentKey), QString::number(documentId));
        std::vector<BatchShortage> taken;
        auto rs = database.openRecordset(sql, db::RecordsetType::Snapshot);
        for (; !rs->eof(); rs->moveNext()) {
            BatchShortage s;
            s.batchId = wholeNumber(rs->value(0));
            s.quantity = number(rs->value(1));
            s.productName = db::JetValue::toText(rs->value(2));
            s.batchText = batchText(number(rs->value(5)) != 0, db::JetValue::toText(rs->value(3)), dayOf(rs->value(4)));
            const QDate useBy = dayOf(rs->value(6));
            if (documentKind == kExpenseKind && useBy.isValid() && documentDate.isValid() && useBy < documentDate)
                s.expiredOn = useBy;
            taken.push_back(s);
        }
        rs.reset();
        if (taken.empty())
            return shortages;

        BalanceScope withDocument;
        withDocument.date = documentDate;
        withDocument.documentKind = documentKind;
        withDocument.documentId = documentId;
        for (const BatchShortage& s : taken)
            withDocument.batchIds << s.batchId;

        QHash<long long, BatchStock> after;
        for (const BatchStock& b : compute(database, withDocument))
            after.insert(b.batchId, b);
        for (BatchShortage s : taken) {
            const auto it = after.constFind(s.batchId);
            if (it == after.constEnd()) {
                s.received = false;
                s.available = 0;
                shortages.push_back(s);
                continue;
            }
            s.received = true;
            if (s.expiredOn.isValid()) {
                s.available = db::JetValue::roundHalfEven(it->remainder() + s.quantity, 3);
                shortages.push_back(s);
                continue;
            }
            if (it->remainder() < 0) {
                s.received = true;
                s.available = db::JetValue::roundHalfEven(it->remainder() + s.quantity, 3);
                shortages.push_back(s);
            }
        }
    } catch (const std::exception&) {
    }
    return shortages;
}

QStringList BatchBalance::issuingDocuments(db::Database& database, const QString& batchIds, bool approvedOnly,
                                          QDate* earliest, const QString& documentCondition)
{
    struct Named {
        QDate date;
        QString name;
    };
    std::vector<Named> found;
    for (const IssueTable* t : {&kExpenses, &kWriteOffs}) {
        const QString caption = t->kind == 22 ? QStringLiteral("Расход") : QStringLiteral("Списание");
        auto rs = database.openRecordset(
            QStringLiteral("select distinct h.[№docum], h.%1 from %2 as l inner join %3 as h on l.%4=h.id where "
                           "l.id_storage in (%5)%6")
                .arg(QString::fromLatin1(t->dateField), QString::fromLatin1(t->lines), QString::fromLatin1(t->header),
                     QString::fromLatin1(t->documentKey), batchIds,
                     (approvedOnly ? QStringLiteral(" and h.status=-1") : QString())
                         + (documentCondition.isEmpty() ? QString() : QStringLiteral(" and (%1)").arg(documentCondition))),
            db::RecordsetType::Snapshot);
        for (; !rs->eof(); rs->moveNext()) {
            const QDate date = dayOf(rs->value(1));
            found.push_back({date, QStringLiteral("%1 № %2 от %3")
                                       .arg(caption, rs->value(0).toString(), date.toString(QStringLiteral("dd.MM.yyyy")))});
        }
    }
    std::stable_sort(found.begin(), found.end(), [](const Named& a, const Named& b) { return a.date < b.date; });
    QStringList names;
    for (const Named& n : found)
        names << n.name;
    if (earliest)
        *earliest = found.empty() ? QDate() : found.front().date;
    return names;
}

QString BatchBalance::batchText(bool enteredAsBalance, const QString& receiptNumber, const QDate& date)
{
    const QString on = date.isValid() ? QStringLiteral(" от ") + date.toString(QStringLiteral("dd.MM.yyyy")) : QString();
    if (enteredAsBalance || receiptNumber.isEmpty())
        return QStringLiteral("остаток") + on;
    return QStringLiteral("приход № ") + receiptNumber + on;
}

QString BatchBalance::shortageQuestion(const BatchShortage& shortage)
{
    const QLocale ru(QLocale::Russian, QLocale::Russia);
    const QString quantity = ru.toString(shortage.quantity, 'f', 3);
    if (shortage.expiredOn.isValid())
        return QStringLiteral("Срок реализации партии продукта \"%1\" (%2) истек %3, раньше даты документа, а документ "
                              "списывает с нее %4. Продолжить? Расход возьмет продукт из партий, срок реализации которых не истек.")
            .arg(shortage.productName, shortage.batchText, shortage.expiredOn.toString(QStringLiteral("dd.MM.yyyy")), quantity);
    if (!shortage.received)
        return QStringLiteral("Партия продукта \"%1\" (%2) не поступила на склад к дате документа, а документ "
                              "списывает с нее %3. Продолжить? Документ возьмет только то, что есть на складе.")
            .arg(shortage.productName, shortage.batchText, quantity);
    return QStringLiteral("На складе не хватает продукта \"%1\" (%2): остаток %3, а документ списывает %4. "
                          "Продолжить? Документ возьмет только то, что есть на складе.")
        .arg(shortage.productName, shortage.batchText, ru.toString(shortage.available, 'f', 3), quantity);
}
