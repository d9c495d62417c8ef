/*
 * Composes the chain of saved SQL queries that works out the stock remaining on a date, and stores
 * that chain in the database. Each batch's received quantity is reduced by approved issues and
 * write-offs; outside the Expired family the remainders are then converted by unit coefficient,
 * summed by product and, where a need is given, matched to the needed products. The stages read
 * one another by query name, so the names spelled inside the SQL texts must agree with the family
 * suffix. BalanceQueryStages only produces names and texts in dependency order, while
 * BuildBalanceQueries deletes the family's old queries and creates the new ones.
 */
#include "logic/stock/menureq/StockBalanceQueries.h"

#include "platform/db/Database.h"

namespace menureq {

namespace {

// The date a batch counts from. A batch with its own status -1 uses rddate, or 1 January 1990 when
// that is null, so an undated batch passes any later cutoff; other batches use rdate.
const QString kBatchDate = QStringLiteral("iif(storage.status=-1,iif(not rddate is null,rddate,#01/01/1990#),rdate)");

struct Family {
    BalanceFamily family;
    QString suffix;
    QString received;   // the name of the received stage, without the suffix
};

// remainderStage spells the same two names itself, so a change here has to be made there as well.
QString receivedName(BalanceFamily family)
{
    return family == BalanceFamily::Expired ? QStringLiteral("prihod") : QStringLiteral("kol_na_sklade");
}

// " and <column> in (…)" for a request limited to some products; empty otherwise.
QString productFilter(const BalanceQueryRequest& r, const QString& column)
{
    // An empty product list means no restriction, not an empty result. Families other than Mnd
    // ignore productIds altogether.
    if (r.family != BalanceFamily::Mnd || r.productIds.isEmpty())
        return QString();
    QStringList ids;
    for (long long id : r.productIds)
        ids << QString::number(id);
    return QStringLiteral(" and ") + column + QStringLiteral(" in (") + ids.join(QLatin1Char(',')) + QStringLiteral(")");
}

// The same for lines naming a batch: only the batches of those products.
QString batchFilter(const BalanceQueryRequest& r, const QString& column)
{
    const QString products = productFilter(r, QStringLiteral("id_product"));
    if (products.isEmpty())
        return QString();
    // mid(5) cuts the leading " and " from the product condition so that it can follow "where": "
    // and id_product in (5,7)" becomes "id_product in (5,7)".
    return QStringLiteral(" and ") + column + QStringLiteral(" in (select id from storage where ") + products.mid(5) + QStringLiteral(")");
}

// Selects the batches in force by the date d, inclusive. A batch qualifies through its own status
// -1 or, failing that, through the status of its receipt; the left join to receipt keeps batches
// that have no receipt.
QString receivedStage(const BalanceQueryRequest& r, const QString& d, const QString& s)
{
    // Starting from storages brings in IDSS for remainderStage to pass on. A store without batches
    // yields a row of nulls, which the status condition drops.
    if (r.family == BalanceFamily::Expired && r.withStoreColumn)
        return QStringLiteral("SELECT storage.IDSS,storage.id_product, storage.id, storage.quantity FROM (storages left join storage on "
                              "storages.IDSS=storage.IDSS) LEFT JOIN receipt ON storage.id_receipt=receipt.id WHERE "
                              "(((IIf([storage].[status]=-1,[storage].[status],[receipt].[status]))=-1)) and ") +
               kBatchDate + QStringLiteral("<=#") + d + QStringLiteral("#;");
    // The text ends inside an open date literal, so every case below has to supply the closing #.
    QString text = QStringLiteral("SELECT storage.id_product, storage.id, storage.quantity FROM storage LEFT JOIN receipt ON "
                                  "storage.id_receipt=receipt.id WHERE (((IIf(storage.status=-1,storage.status,receipt.status))=-1)) and ") +
                   kBatchDate + QStringLiteral("<=#") + d;
    const bool store = r.storeId != 0;
    switch (r.family) {
    case BalanceFamily::Expired:
        return text + QStringLiteral("#;");
    case BalanceFamily::Mnd:
        return text + QStringLiteral("# ") + productFilter(r, QStringLiteral("storage.id_product")) + QStringLiteral(";");
    case BalanceFamily::Base:
    case BalanceFamily::Window:
        // A storeId of 0 means all stores. Only Base and Window narrow the batches by store;
        // Expired and Mnd ignore the field.
        if (store)
            return text + QStringLiteral("# and idss=") + s + QStringLiteral(";");
        return text + (r.family == BalanceFamily::Base ? QStringLiteral("#;") : QStringLiteral("# ;"));
    }
    return text;
}

// Sums the issued quantity per batch over expense documents with status -1 up to d. Unlike in the
// other stage functions, x here is not the name suffix but the condition that leaves one document
// out, and Expired does not apply it.
QString expensedStage(const BalanceQueryRequest& r, const QString& d, const QString& s, const QString& x)
{
    const QString plainHead = QStringLiteral("SELECT expense.id_storage, sum(quantity) AS r FROM expense LEFT JOIN expence_docum ON "
                                             "expense.id_expence_docum=expence_docum.id Where expence_docum.Status = -1 and ddate<=#");
    const QString group = QStringLiteral(" GROUP BY expense.id_storage;");
    const bool store = r.storeId != 0;
    switch (r.family) {
    case BalanceFamily::Expired:
        if (r.withStoreColumn)
            return QStringLiteral("SELECT expense.id_storage, sum(expense.quantity) AS r FROM ((expense LEFT JOIN expence_docum ON "
                                  "expense.id_expence_docum=expence_docum.id) left join storage on expense.id_storage=storage.id) left "
                                  "join storages on storages.IDSS=storage.IDSS Where expence_docum.Status = -1 and ddate<=#") +
                   d + QStringLiteral("#") + group;
        return plainHead + d + QStringLiteral("#") + group;
    case BalanceFamily::Mnd:
        return plainHead + d + QStringLiteral("# ") + x + batchFilter(r, QStringLiteral("expense.id_storage")) + group;
    case BalanceFamily::Base:
    case BalanceFamily::Window:
        // Without a store, Base needs no link to the batch and takes the short form; Window uses
        // the joined form either way.
        if (r.family == BalanceFamily::Base && !store)
            return plainHead + d + QStringLiteral("# ") + x + group;
        // The join to storage makes the idss condition possible. Since storage has a quantity
        // column too, the sum must name expense.quantity. With document 12 left out and store 3,
        // the conditions end in "and expence_docum.id<>12 and storage.idss=3".
        return QStringLiteral("SELECT expense.id_storage, sum(expense.quantity) AS r FROM ((expense LEFT JOIN expence_docum ON "
                              "expense.id_expence_docum=expence_docum.id)left join storage on expense.id_storage=storage.id)  left join "
                              "storages on storages.idss=storage.idss    Where expence_docum.Status = -1 and ddate<=#") +
               d + QStringLiteral("# ") + x + (store ? QStringLiteral(" and storage.idss=") + s : QString()) +
               QStringLiteral("   GROUP BY expense.id_storage;");
    }
    return QString();
}

// The write-off counterpart of expensedStage, also one sum per batch. The left-out expense
// document has no effect here: approved write-offs count regardless of it.
QString writtenOffStage(const BalanceQueryRequest& r, const QString& d, const QString& s)
{
    const QString group = QStringLiteral(" GROUP BY spisanie_point.id_storage;");
    const QString joined = QStringLiteral("SELECT spisanie_point.id_storage, sum(spisanie_point.quantity) AS s FROM (spisanie_point LEFT "
                                          "JOIN spisanie ON spisanie.id=spisanie_point.id_spisanie) left join storage on "
                                          "storage.id=spisanie_point.id_storage ");
    const bool store = r.storeId != 0;
    if (r.family == BalanceFamily::Expired && r.withStoreColumn)
        return QStringLiteral("SELECT spisanie_point.id_storage, sum(spisanie_point.quantity) AS s FROM (((spisanie_point LEFT JOIN "
                              "spisanie ON spisanie.id=spisanie_point.id_spisanie) left join storage on "
                              "spisanie_point.id_storage=storage.id)left join storages on storages.IDSS=storage.IDSS) Where "
                              "spisanie.Status = -1  and wdate<=#") +
               d + QStringLiteral("#") + group;
    if (r.family == BalanceFamily::Window || (r.family == BalanceFamily::Base && store))
        return joined + QStringLiteral(" Where spisanie.Status = -1 and wdate<=#") + d +
               (store ? QStringLiteral("# and idss=") + s + group : QStringLiteral("# ") + group);
    // Serves Mnd, Base without a store and Expired without the store column. The bare quantity
    // works because storage is not joined; adding that join would make the name ambiguous.
    return QStringLiteral("SELECT spisanie_point.id_storage, sum(quantity) AS s FROM spisanie_point LEFT JOIN spisanie ON "
                          "spisanie.id=spisanie_point.id_spisanie Where spisanie.Status = -1 and wdate<=#") +
           d + QStringLiteral("#") + (r.family == BalanceFamily::Mnd ? batchFilter(r, QStringLiteral("spisanie_point.id_storage")) : QString()) +
           group;
}

// Computes received minus issued minus written off for each batch. A batch with no issues or
// write-offs gets null from the left joins, and iif(r>0,r,0) turns that into 0; plain subtraction
// would make the whole remainder null. For example, 100 received, 30 issued and no write-off row
// gives 100-30-0 = 70.
QString remainderStage(const BalanceQueryRequest& r, const QString& x)
{
    if (r.family == BalanceFamily::Expired) {
        const QString p = QStringLiteral("prihod") + x;
        // IDSS can be selected only because receivedStage adds it under the same withStoreColumn
        // flag.
        return QStringLiteral("SELECT [") + p + QStringLiteral("].") + (r.withStoreColumn ? QStringLiteral("IDSS,[") + p + QStringLiteral("].") : QString()) +
               QStringLiteral("id, quantity-iif(r>0,r,0)-iif(s>0,s,0) AS ostatok FROM (") + p + QStringLiteral(" LEFT JOIN rashod") + x +
               QStringLiteral(" ON [") + p + QStringLiteral("].id=rashod") + x + QStringLiteral(".id_storage) LEFT JOIN spisano") + x +
               QStringLiteral(" ON spisano") + x + QStringLiteral(".id_storage=[") + p + QStringLiteral("].id;");
    }
    const QString k = QStringLiteral("kol_na_sklade") + x;
    return QStringLiteral("SELECT ") + k + QStringLiteral(".id, quantity-iif(r>0,r,0)-iif(s>0,s,0) AS ostatok FROM (") + k +
           QStringLiteral(" LEFT JOIN rashod") + x + QStringLiteral(" ON ") + k + QStringLiteral(".id=rashod") + x +
           QStringLiteral(".id_storage) LEFT JOIN spisano") + x + QStringLiteral(" ON spisano") + x + QStringLiteral(".id_storage=") + k +
           QStringLiteral(".id;");
}

// Multiplies each batch remainder by the coefficient of the batch's own unit, so that batches kept
// in different units can be added. Grouping includes the unit, so one product may give several
// rows: 3 at koef 1000 and 500 at koef 1 give 3000 and 500, which productStage adds up to 3500.
QString gramsStage(const BalanceQueryRequest& r, const QString& s, const QString& x)
{
    const bool store = r.storeId != 0 && r.family != BalanceFamily::Mnd;
    return QStringLiteral("SELECT p.id, sum(ostatok*koef) AS ost FROM ostatokStor") + x +
           QStringLiteral(" AS os, products AS p, storage AS s, ed_izmer AS e Where os.id = s.id And p.id = s.id_product And s.id_ed_izmer = e.id") +
           (store ? QStringLiteral(" and idss=") + s : QString()) + QStringLiteral(" GROUP BY e.id,  pname, ename,p.id;");
}

// Reduces the per-unit rows to one total per product, under the column name pid that
// unitBalanceStage joins on. Base and Window round to whole numbers, while Mnd keeps the fraction.
QString productStage(const BalanceQueryRequest& r)
{
    switch (r.family) {
    case BalanceFamily::Window:
        return QStringLiteral("SELECT ostGrammHpos.id as pid, ROUND(sum(ostGrammHpos.ost),0)  as ostEd FROM ostGrammHpos GROUP BY ostGrammHpos.id;");
    case BalanceFamily::Mnd:
        return QStringLiteral("SELECT ostGramm_MND.id as pid, (sum(ostGramm_MND.ost))  as ostEd FROM ostGramm_MND GROUP BY ostGramm_MND.id;");
    default:
        return QStringLiteral("SELECT p.id as pid,p.pname, ROUND(sum(ostGramm.ost),0)  as ostEd FROM ostGramm, products AS p, ed_izmer AS "
                              "e Where ostGramm.id =p.id And p.id_ed_izmer = e.id GROUP BY p.id, p.pname, e.ename,e.id;");
    }
}

// Lists the products the balance is wanted for. Base and Window take the distinct products of the
// document itemsId, each from its own table; Mnd totals the rows of nn_MND, so the caller's
// needSql has to supply id, kol1 and kol1N.
QString neededStage(const BalanceQueryRequest& r)
{
    switch (r.family) {
    case BalanceFamily::Window:
        return QStringLiteral("SELECT distinct id_product from menutr_point1 where idm1=") + QString::number(r.itemsId) + QStringLiteral(";");
    case BalanceFamily::Mnd:
        return QStringLiteral("SELECT p.id, round(sum(kol1),0)  AS kol,round(sum(kol1N),0)  AS kolN,koef,quantity as q FROM "
                              "nn_MND,products AS p,ed_izmer AS e Where e.id = p.id_ed_izmer And p.id = nn_MND.id GROUP BY p.id, "
                              "e.ename,koef,quantity;");
    default:
        return QStringLiteral("SELECT distinct id_product from menutr_point where idm=") + QString::number(r.itemsId) + QStringLiteral(";");
    }
}

// Converts the product total back into the product's own unit by dividing by its koef: 3500 at
// koef 1000 gives 3.5.
QString unitBalanceStage(const BalanceQueryRequest& r, const QString& x)
{
    // The left join keeps a needed product that has no stock row, with a null os. In the other
    // families the inner join leaves such a product out.
    if (r.family == BalanceFamily::Mnd)
        return QStringLiteral("SELECT distinct i.id, kol,kolN,(ostEd/i.koef)  as os, q FROM itogo_MND as i left join ostEd_izmer_MND as oe "
                              "on cint(i.id)=cint(oe.pid) GROUP BY i.id, kol,kolN,ostEd/i.koef,q ;");
    const QString o = QStringLiteral("ostEd_izmer") + x, i = QStringLiteral("itogo") + x;
    return QStringLiteral("SELECT (ostEd/koef)  as os,") + i + QStringLiteral(".id_product FROM  ") + o + QStringLiteral(", ") + i +
           QStringLiteral(",ed_izmer,products where ") + i + QStringLiteral(".id_product=") + o +
           QStringLiteral(".[pid] and products.id_ed_izmer=ed_izmer.id and products.id=") + i + QStringLiteral(".id_product and ") + o +
           QStringLiteral(".[pid]=products.id;");
}

} // namespace

// Separate suffixes let the families' queries exist side by side in one database. productStage and
// unitBalanceStage also contain suffixed names written out in full, which must follow any change
// here.
QString BalanceSuffix(BalanceFamily family)
{
    switch (family) {
    case BalanceFamily::Mnd:
        return QStringLiteral("_MND");
    case BalanceFamily::Expired:
        return QStringLiteral("A");
    case BalanceFamily::Window:
        return QStringLiteral("Hpos");
    case BalanceFamily::Base:
        break;
    }
    return QString();
}

// Returns name and text pairs without touching the database. The order matters: each stage comes
// after those it reads, so creating them in sequence never refers to a later query.
std::vector<std::pair<QString, QString>> BalanceQueryStages(const BalanceQueryRequest& r)
{
    const QString x = BalanceSuffix(r.family);
    // Access SQL reads a date between # signs month first, whatever the regional settings: 5 March
    // 2024 must be written 03/05/2024.
    const QString d = r.date.toString(QStringLiteral("MM/dd/yyyy"));
    const QString s = QString::number(r.storeId);
    // Leaving a document out keeps the quantities it issued in the balance, as if it had not been
    // approved. An id of 0 leaves nothing out.
    const bool excludes = r.leftOutExpenseId != 0 &&
                          (r.family == BalanceFamily::Base || r.family == BalanceFamily::Mnd || r.family == BalanceFamily::Window);
    const QString left = excludes ? QStringLiteral("and expence_docum.id<>") + QString::number(r.leftOutExpenseId) : QStringLiteral(" ");
    const QString received = receivedName(r.family) + x;

    std::vector<std::pair<QString, QString>> stages;
    if (r.family == BalanceFamily::Expired)
        stages.emplace_back(received, receivedStage(r, d, s));
    stages.emplace_back(QStringLiteral("rashod") + x, expensedStage(r, d, s, left));
    stages.emplace_back(QStringLiteral("spisano") + x, writtenOffStage(r, d, s));
    if (r.family != BalanceFamily::Expired)
        stages.emplace_back(received, receivedStage(r, d, s));
    stages.emplace_back(QStringLiteral("ostatokStor") + x, remainderStage(r, x));
    // Expired ends with the remainder per batch; it has no product totals and no list of needed
    // products.
    if (r.family == BalanceFamily::Expired)
        return stages;
    stages.emplace_back(QStringLiteral("ostGramm") + x, gramsStage(r, s, x));
    stages.emplace_back(QStringLiteral("ostEd_izmer") + x, productStage(r));
    if (r.family == BalanceFamily::Mnd) {
        // Without a need query there is nothing to compare with, so the Mnd chain stops at the
        // product totals.
        if (r.needSql.isEmpty())
            return stages;
        stages.emplace_back(QStringLiteral("nn_MND"), r.needSql);
    }
    stages.emplace_back(QStringLiteral("itogo") + x, neededStage(r));
    stages.emplace_back(QStringLiteral("rr") + x, unitBalanceStage(r, x));
    return stages;
}

// Names every query the family can own, not just those of one request, so that rebuilding a
// shorter chain also removes the later stages of a longer one.
QStringList BalanceQueryNames(BalanceFamily family)
{
    const QString x = BalanceSuffix(family);
    QStringList names;
    BalanceQueryRequest all;
    all.family = family;
    // Any non-empty text makes the Mnd chain run to its end; only the names are used and the SQL
    // is discarded.
    all.needSql = QStringLiteral("-");
    for (const auto& stage : BalanceQueryStages(all))
        names << stage.first;
    // No stage of these two families produces this name. Listing it makes BuildBalanceQueries
    // delete a query so named along with the rest.
    if (family == BalanceFamily::Base || family == BalanceFamily::Mnd)
        names << QStringLiteral("prihod") + x;
    return names;
}

// Replaces the family's saved queries with those of the request. For Expired the first failure is
// thrown to the caller, possibly with the chain half built; for the other families the work goes
// on and the result is false if any step failed.
bool BuildBalanceQueries(db::Database& database, const BalanceQueryRequest& request)
{
    const bool strict = request.family == BalanceFamily::Expired;
    const QStringList names = BalanceQueryNames(request.family);
    bool complete = true;
    auto step = [&](auto&& action) {
        try {
            action();
        } catch (...) {
            if (strict)
                throw;
            complete = false;
        }
    };
    // The whole deletion is one step, so a failure skips the remaining deletions, and outside
    // Expired the creation below still runs. Names are compared without case, as Access treats
    // them.
    step([&] {
        const QStringList existing = database.queryDefNames();
        for (auto it = existing.crbegin(); it != existing.crend(); ++it)
            if (names.contains(*it, Qt::CaseInsensitive))
                database.deleteQueryDef(*it);
    });
    // Each query is a step of its own, so outside Expired one that cannot be created does not keep
    // the following ones from being tried.
    for (const auto& [name, text] : BalanceQueryStages(request))
        step([&] { database.createQueryDef(name, text); });
    return complete;
}

} // namespace menureq
