/*
 * Builds the rows of the detail list for the record selected in a master list, choosing the
 * builder by list code in FillDetailRows. The dish builder writes its composition as stored
 * queries, joins them to batch prices, reads the result whole and then adds headers, nested
 * compositions and output rows. The stored queries live in the current database and build on one
 * another, so they must be recreated before the statement that joins them is opened. Recipes use
 * one stored query of their own, while the other kinds open a single statement directly or, for
 * batches, after paging through the balance service. Rows, statement text, parameters and errors
 * are gathered in one DetailFill.
 */
#include "logic/lists/DetailRows.h"

#include "data/common/AppState.h"
#include "data/common/DbAccess.h"
#include "data/common/WindowCodes.h"
#include "logic/lists/ListQueryBuilder.h"
#include "nutrition/SeasonalLosses.h"
#include "platform/db/Database.h"
#include "platform/db/JetFunctions.h"
#include "platform/db/JetValue.h"
#include "platform/db/PlainNumberText.h"
#include "platform/db/Recordset.h"
#include "logic/stock/BatchBalance.h"
#include "platform/db/StoredValue.h"

#include <QHash>
#include <algorithm>
#include <memory>

using db::JetValue;

namespace {

// Nested dishes expand at most this many rows, a guard against a card that uses itself.
constexpr int MaxNestedRows = 32001;

QString text(const QVariant& v)
{
    return db::toPlainText(v);
}

// A field that the record lacks comes back as an invalid QVariant, so a missing column and a
// database Null are treated alike by the row builders.
bool isNull(const QVariant& v)
{
    return v.isNull() || !v.isValid();
}

// Jet stores True as -1, so the test is for non-zero rather than for 1. A Null flag counts as
// false.
bool isTrue(const QVariant& v)
{
    return !isNull(v) && v.toInt() != 0;
}

using db::stored::number;

// A number as the lists show it, rounded to `digits` decimals (halves to the even neighbour).
QString rounded(double value, int digits)
{
    return db::numberToPlainText(JetValue::roundHalfEven(value, digits));
}

// A cell read back as a number: "," taken as the decimal point.
double cellNumber(const QString& cell)
{
    QString s = cell;
    s.replace(QLatin1Char(','), QLatin1Char('.'));
    return db::JetFunctions::val(s);
}

// The id of whichever product the table returns first. Recipe rows with id_product 0, such as
// comment lines, name no product, and the composition queries tie them to this one: without it the
// join with products would drop the row or repeat it for the whole table. Fields taken from that
// product mean nothing on such a row.
long long firstProductId()
{
    return db::stored::whole(DbLookupValue(QStringLiteral("select * from products;"), QStringLiteral("id")));
}

// Deletes and creates stored queries in the given order; false with the message when one fails.
bool recreateQueries(const std::vector<std::pair<QString, QString>>& queries, QString& error)
{
    db::Database* database = currentDatabase();
    // With no open database the result is false and the message stays as the caller passed it.
    if (!database)
        return false;
    try {
        // The old queries go first, then the new ones are made in list order, so callers name a
        // query before those that read it: cc, then dateMax, then dateCost. The first exception
        // ends the work, and queries further down the list stay as they are at that moment.
        for (const auto& q : queries)
            database->deleteQueryDef(q.first);
        for (const auto& q : queries)
            database->createQueryDef(q.first, q.second);
        return true;
    } catch (const std::exception& e) {
        error = QString::fromUtf8(e.what());
        return false;
    }
}

// Null means either no open database, with the error untouched, or a failed statement, with its
// text in the error. Callers therefore test the pointer before they ask for eof.
std::unique_ptr<db::Recordset> open(const QString& sql, QString& error, const db::SqlParams& params = {})
{
    db::Database* database = currentDatabase();
    if (!database)
        return nullptr;
    try {
        return database->openRecordset(sql, db::RecordsetType::Snapshot, params);
    } catch (const std::exception& e) {
        error = QString::fromUtf8(e.what());
        return nullptr;
    }
}

// Lets a caller ask for a column that the statement may not return; the answer is then an invalid
// value, which isNull accepts.
QVariant field(const db::Recordset& rs, const QString& name)
{
    return rs.hasField(name) ? rs.value(name) : QVariant();
}

// The search starts at 1 because cell 0 of a row holds the row text and no field. The result is -1
// when the column set has no such field.
int columnOf(const ColumnSet& columns, const QString& field)
{
    for (size_t i = 1; i < columns.size(); ++i)
        if (columns[i].field.compare(field, Qt::CaseInsensitive) == 0)
            return static_cast<int>(i);
    return -1;
}

// ---- the dish: composition per eater type -------------------------------------------------------------

// The columns of the composition query `cc`/`cc1`, for portion weight `w` (a field or a number).
QString compositionColumns(const QString& w, bool nestedDishes)
{
    // Recipe weights are scaled as amounts per 100 g of output, nutrients as contents per 100 g of
    // product, hence the two divisions. With netto 50, a portion of 200 and fat 20, the row holds
    // 50*200/100 = 100 g and 20*100/100 = 20 of fat. A comment line gives "-", which
    // compositionRow passes on unchanged.
    auto nutrient = [&w](const QString& f, const QString& as) {
        return QStringLiteral("iif(iscomment=-1,\"-\",round((p.") + f + QStringLiteral("* (r.netto*") + w
            + QStringLiteral("/100)/100),2)) as ") + as;
    };
    // Both halves of a union are built here because a union pairs columns by position: a column
    // added to one half must be added to the other in the same place. For a nested dish, ename
    // carries the card number instead of a unit, and p.id is a card id, not a product id. The
    // weight w appears six times, in bruttto, nettto and the four nutrients, and cc1Query counts
    // on that.
    return QStringLiteral("o.id, r.id, t.id, comment, isvariant, iscomment, iscard, round((r.brutto*") + w
        + QStringLiteral("/100),2) as bruttto, id_maincard, round((r.netto*") + w + QStringLiteral("/100),2) as nettto, ")
        + (nestedDishes ? QStringLiteral("p.cname as pname, p.number as ename, ")
                        : QStringLiteral("p.pname as pname, e.ename as ename, "))
        + nutrient(QStringLiteral("fat"), QStringLiteral("rfat")) + QStringLiteral(", ")
        + nutrient(QStringLiteral("protein"), QStringLiteral("rprotein")) + QStringLiteral(", ")
        + nutrient(QStringLiteral("carbohyd"), QStringLiteral("rcarbohyd")) + QStringLiteral(", p.id, ")
        + nutrient(QStringLiteral("calories"), QStringLiteral("rcalories"));
}

// The composition queries are stored queries that later statements join: the file keeps their text
// whole, so the layer writes their values in.
QString ccQuery(long long dish, int institutionKind, long long first)
{
    // The first half takes the product and comment rows (iscard=0), the second the nested dishes
    // (iscard=-1). A recipe row comes back once per output record of the dish, so the result
    // already holds a composition for the eater types of this institution kind. The five values
    // below follow the marks in text order: kind, dish and first product, then kind and dish
    // again.
    const QString sql = QStringLiteral("SELECT ") + compositionColumns(QStringLiteral("output1"), false)
        + QStringLiteral(" FROM type_eating AS t, recipes AS r, products AS p, [output] AS o, ed_izmer AS e Where t.tip=? and "
                         "not t.status=0 and (((t.id) = [o].[id_type_eating]) And ((o.id_card_recipe) = ?) And iscard=0 and "
                         "((p.id_ed_izmer) = [e].[id]) And ((o.id_card_recipe) = [r].[id_card_recipes]) And "
                         "iif(r.id_product<>0,r.id_product = [p].[id],p.id=?)) ORDER BY t.id, o.id_card_recipe; union all  SELECT ")
        + compositionColumns(QStringLiteral("output1"), true)
        + QStringLiteral(" FROM type_eating AS t, recipes AS r, card_recipes AS p, [output] AS o Where t.tip=? and not "
                         "t.status=0 and t.id=[o].[id_type_eating] And o.id_card_recipe= ? And iscard=-1 And o.id_card_recipe "
                         "= [r].[id_card_recipes] and p.id=r.id_product;");
    return db::FillJetParameters(sql, {institutionKind, dish, first, institutionKind, dish});
}

// The nested dish's composition for `weight` grams: the weight stands as a mark in each of the six
// columns that scale by it.
QString cc1Query(long long nested, long long eaterType, double weight, long long first)
{
    // Unlike ccQuery, the portion weight is a given number and not the output1 field, since a
    // nested dish is scaled to the grams it has in the outer dish. The output table is still
    // joined, so a nested card without an output for this eater type yields no rows.
    const QString w = QStringLiteral("?");
    const QString sql = QStringLiteral("SELECT ") + compositionColumns(w, false)
        + QStringLiteral(" FROM type_eating AS t, recipes AS r, products AS p, [output] AS o, ed_izmer AS e Where not "
                         "t.status=0 and (((t.id) = [o].[id_type_eating]) And t.id=? and ((o.id_card_recipe) = ?) And iscard=0 "
                         "and ((p.id_ed_izmer) = [e].[id]) And ((o.id_card_recipe) = [r].[id_card_recipes]) and isvariant=0 and "
                         "iscomment=0 And iif(r.id_product<>0,r.id_product = [p].[id], p.id=?)) ORDER BY t.id, "
                         "o.id_card_recipe; union all SELECT ")
        + compositionColumns(w, true)
        + QStringLiteral(" FROM type_eating AS t, recipes AS r, card_recipes AS p, [output] AS o Where not t.status=0 and "
                         "t.id=[o].[id_type_eating] And t.id=? And o.id_card_recipe=? And iscard=-1 And o.id_card_recipe = "
                         "[r].[id_card_recipes] and p.id=r.id_product;");
    // The marks are filled by position, 17 in total: six weights, eater type, card and first
    // product for the first half, then six weights, eater type and card for the second. A change
    // in the number of weighted columns must change both sixes.
    db::SqlParams params(6, weight);
    params.insert(params.end(), {eaterType, nested, first});
    params.insert(params.end(), 6, weight);
    params.insert(params.end(), {eaterType, nested});
    return db::FillJetParameters(sql, params);
}

// The date of a counted batch, and whether it counts: entered directly, or from an approved receipt.
const QString BatchDate = QStringLiteral("iif(s.status=-1,iif(not rddate is null,rddate,#01/01/1990#),rdate)");
// The batch's own status decides when it is -1, otherwise the status of its receipt does. A batch
// without a matching receipt then compares Null with -1 and drops out.
const QString BatchCounts = QStringLiteral("IIf(s.Status = -1, s.Status, r.Status) = -1");

// Finds, per product of the composition, the date of its latest counted batch up to today. Nested
// dishes are excluded because their p.id is a card id and could match an unrelated product in
// storage. The conditions on the joined tables also remove products without such a batch, which
// later leaves their price Null. A directly entered batch without rddate is dated 1 January 1990,
// so it yields to a batch with a later date.
QString dateMaxQuery(const QString& composition, const QDate& today)
{
    const QString sql = QStringLiteral("SELECT s.id_product, max(") + BatchDate + QStringLiteral(") AS dd FROM ((") + composition
        + QStringLiteral(" LEFT JOIN storage AS s ON ") + composition
        + QStringLiteral(".[p.id]=s.id_product) LEFT JOIN receipt AS r ON r.id=s.id_receipt) LEFT JOIN ed_izmer AS e ON "
                         "e.id=s.id_ed_izmer Where ")
        + BatchCounts + QStringLiteral(" and iscard<>-1 and ") + BatchDate + QStringLiteral("<=? GROUP BY ") + composition
        + QStringLiteral(".[p.id], s.id_product;");
    return db::FillJetParameters(sql, {today});
}

// Turns the latest date into one price per product: the batch cost divided by its unit's koef and
// rounded, then the highest of that date's batches. A cost of 120 with koef 10 gives 12; if
// another batch of the same date gives 13, st is 13. It reads the query named by dateMax, which
// must exist first.
QString dateCostQuery(const QString& dateMax, int digits)
{
    const QString sql = QStringLiteral("select max(st1) as st,pid from (SELECT distinct s.id_product AS pid, "
                                       "round(s.cost/koef,?) AS st1 FROM ((") + dateMax + QStringLiteral(" LEFT JOIN storage AS s ON ")
        + dateMax
        + QStringLiteral(".[id_product]=s.id_product) LEFT JOIN ed_izmer AS e ON e.id=s.id_ed_izmer) left join receipt as r "
                         "on r.id=s.id_receipt Where ")
        + BatchDate + QStringLiteral("=dd and ") + BatchCounts + QStringLiteral(" GROUP BY s.id_product, s.cost, koef) group by pid");
    return db::FillJetParameters(sql, {digits});
}

// The alternative flag is tested before the comment flag, so a row with both shows the product
// name. The prefix is three blanks, the word and one blank, seven characters in total; heading()
// recognises it and cuts off exactly that length, so the two must change together.
QString prodColumn()
{
    return QStringLiteral("iif(isvariant=-1,\"   или \" & pname,iif(iscomment=-1,comment,pname)) as prod");
}

// The cost column; its two marks take the rounding digits.
QString stoimColumn(const QString& composition)
{
    // A product without a price has a Null product here and gets 0 instead. Top-level dish rows
    // show a cost worked out again in compositionRow, while the rows of a nested dish show this
    // column as it comes.
    return QStringLiteral("iif(not (st*") + composition + QStringLiteral(".bruttto) is null,(round(st*round(") + composition
        + QStringLiteral(".bruttto,?),?)),0) AS stoim");
}

// The vitamin contents per 100 g of the products of one fill, by product and short name.
class ProductVitamins {
public:
    // Reads the contents for the whole fill in one statement, so the rows later need only a
    // lookup. Call it before value().
    void load(const QList<long long>& products)
    {
        // An empty list would leave the IN clause with a mark but no value for it.
        if (products.isEmpty())
            return;
        // The marks are one "?" plus ",?" repeated for the rest, so three ids give "?,?,?". A
        // product used twice in the dish appears twice in the list, which does not change what IN
        // matches.
        const db::SqlParams ids(products.begin(), products.end());
        QString error;
        // one mark a product
        auto rs = open(QStringLiteral("select v.id_product, vi.shname, v.quantity from vitamin_quantity as v, vitamin as vi "
                                      "where vi.id=v.id_vitamin and v.id_product in (?")
                           + QStringLiteral(",?").repeated(products.size() - 1) + QStringLiteral(") order by v.id"),
                       error, ids);
        for (; rs && !rs->eof(); rs->moveNext()) {
            const QString key = QString::number(rs->value(0).toLongLong()) + QLatin1Char('|') + rs->value(1).toString().toLower();
            // When a product has the same vitamin recorded twice, the record with the lower id
            // wins, because the rows arrive in id order and later ones are skipped.
            if (!m_values.contains(key))
                m_values.insert(key, number(rs->value(2)));
        }
    }
    // No value means that nothing is recorded for the pair, which is distinct from a recorded
    // zero; the dish rows show "0" for both.
    std::optional<double> value(long long product, const QString& shname) const
    {
        const auto it = m_values.constFind(QString::number(product) + QLatin1Char('|') + shname.toLower());
        if (it == m_values.constEnd())
            return std::nullopt;
        return *it;
    }

private:
    // Keyed by product id, a bar and the short name in lower case, for example "12|b1", so column
    // names match whatever their case.
    QHash<QString, double> m_values;
};

// One record of a detail query, kept so that the vitamins of all its products are read at once.
using Record = QHash<QString, QVariant>;

// Copies the current row under lower-case names, so it can be used after the recordset has moved
// on. If two columns share a name the first one wins, so the aliases placed before cc.* in a
// statement take precedence over the starred columns.
Record readRecord(const db::Recordset& rs)
{
    Record r;
    const QStringList names = rs.fieldNames();
    for (int i = 0; i < names.size(); ++i) {
        const QString key = names.at(i).toLower();
        if (!r.contains(key))
            r.insert(key, rs.value(i));
    }
    return r;
}

// The name is lowered to match the keys of readRecord. An unknown name gives an invalid value
// rather than an error.
QVariant get(const Record& r, const QString& name)
{
    return r.value(name.toLower());
}

// Fills the detail of one dish in a single run(). The records are read completely before a row is
// built, because the vitamins are fetched for the whole product list and further statements are
// opened while the rows are being made. Nested dishes use stored queries of their own, ending in
// 1, so the dish's cc chain is left as it was.
class DishDetail {
public:
    DishDetail(const DetailInputs& in, const ColumnSet& columns, DetailFill& out)
        : m_in(in), m_columns(columns), m_out(out), m_n(static_cast<int>(columns.size()) - 1)
    {
        m_costColumn = columnOf(columns, QStringLiteral("stoim"));
        m_priceColumn = columnOf(columns, QStringLiteral("price"));
        m_outputTextColumn = columnOf(columns, QStringLiteral("nettto"));
    }

    void run()
    {
        const long long d = m_in.recordId;
        // No dish selected: the result stays without rows and without a master mark.
        if (d == 0)
            return;
        m_first = firstProductId();
        QString error;
        // Each query reads the one before it, so the order is fixed. An institution kind that is
        // not set is searched as 0. If a query could not be made, the statement opened below is
        // what reports to the result's error.
        recreateQueries({{QStringLiteral("cc"), ccQuery(d, m_in.filter2.value_or(0), m_first)},
                         {QStringLiteral("dateMax"), dateMaxQuery(QStringLiteral("cc"), m_in.today)},
                         {QStringLiteral("dateCost"), dateCostQuery(QStringLiteral("dateMax"), m_in.roundingDigits)}},
                        error);
        // The sort key keeps a row that points to a main row directly behind it. A row 15 without
        // a main row gets "15.00", that is 15; a row 20 with id_maincard 15 gets "15.1520", that
        // is 15.152, and so comes before a row 16. The eater type sorts first, which keeps its
        // rows together for the grouping below.
        m_out.sql = QStringLiteral("SELECT cc.t.id as tid, cc.o.id as oid,cc.r.id as rid,cc.p.id as pid,cc.*,") + prodColumn()
            + QStringLiteral(",") + stoimColumn(QStringLiteral("cc"))
            + QStringLiteral(",st FROM (cc  LEFT JOIN dateCost ON cc.p.id=dateCost.pid) ORDER BY cc.t.id, "
                             "val(iif(id_maincard<>0,id_maincard & \".\" & id_maincard & cc.r.id,cc.r.id & \".00\"))");
        std::vector<Record> records;
        // Both values belong to the marks of stoimColumn: the rounding of the gross weight and the
        // rounding of the cost.
        m_out.params = {m_in.roundingDigits, m_in.roundingDigits};
        if (auto rs = open(m_out.sql, m_out.error, m_out.params)) {
            for (; !rs->eof(); rs->moveNext())
                records.push_back(readRecord(*rs));
        }
        // Nested dishes carry a card id in pid and comment lines the id of the first product, so
        // neither may ask for vitamins.
        QList<long long> products;
        for (const Record& r : records)
            if (!isTrue(get(r, QStringLiteral("iscard"))) && !isTrue(get(r, QStringLiteral("iscomment"))))
                products << get(r, QStringLiteral("pid")).toLongLong();
        m_vitamins.load(products);
        loadVitaminIds();

        long long eaterType = records.empty() ? 0 : get(records.front(), QStringLiteral("tid")).toLongLong();
        long long previousOutput = 0;
        int headers = 0;
        for (const Record& r : records) {
            const long long outputId = get(r, QStringLiteral("oid")).toLongLong();
            QString rowText;
            // A new output id starts a new group. The finished group's output row is added while
            // eaterType still holds the old type, so this must come before the assignment below.
            // Output ids 7, 7, 9 give a header, two composition rows, an output row, a header, one
            // composition row and the closing output row.
            if (outputId != previousOutput) {
                if (headers != 0)
                    addOutputRow(eaterType, false);
                eaterType = get(r, QStringLiteral("tid")).toLongLong();
                addHeaderRow(eaterType);
                ++headers;
                rowText = QStringLiteral(" ");
            }
            compositionRow(r, rowText);
            previousOutput = outputId;
        }
        // The last group has no following record to close it, so its output row is added here. A
        // dish without records asks for eater type 0 and normally ends with a row that has only
        // its label.
        addOutputRow(records.empty() ? 0 : eaterType, true);
        m_out.mark = MasterMark{true, true, false, d};
    }

private:
    // The order of the tests sets the precedence: a nested dish stays NestedDish even when it is
    // also an alternative. Code that needs to know about the alternative must read isvariant
    // itself, as compositionRow does.
    RowKind kindOf(const Record& r) const
    {
        if (isTrue(get(r, QStringLiteral("iscard"))))
            return RowKind::NestedDish;
        if (isTrue(get(r, QStringLiteral("iscomment"))))
            return RowKind::Comment;
        if (isTrue(get(r, QStringLiteral("isvariant"))))
            return RowKind::Alternative;
        return RowKind::Product;
    }

    // Builds a nested dish's title from the first word of its name, its number and its numrec. The
    // name "Борщ с мясом" with number 45 and numrec 12 gives "Борщ №45 (12):". An alternative
    // keeps its prefix and gets no colon, as no composition follows it.
    QString heading(const Record& r) const
    {
        const long long pid = get(r, QStringLiteral("pid")).toLongLong();
        const QString numrec =
            DbLookupValue(QStringLiteral("SELECT numrec from card_recipes where id=?;"), QStringLiteral("numrec"), {pid}).toString();
        // The leading "0" gives an empty numrec a number to read. A result of zero leaves the
        // bracketed part out.
        const long long num = static_cast<long long>(JetValue::roundHalfEven(db::JetFunctions::val(QStringLiteral("0") + numrec)));
        const QString n = text(get(r, QStringLiteral("ename")));
        const QString s = num != 0 ? QStringLiteral(" (") + QString::number(num) + QStringLiteral(")") : QString();
        const QString prod = text(get(r, QStringLiteral("prod")));
        if (prod.startsWith(QStringLiteral("   или")))
            return QStringLiteral("   или ") + FirstWord(prod.mid(7)) + QStringLiteral("№") + n + s;
        return FirstWord(prod) + QStringLiteral("№") + n + s + QStringLiteral(":");
    }

    // The seasonal loss changes the gross weight only; the net weight and the nutrients stay as
    // the query gave them. The cost of the row follows the adjusted weight, since it is computed
    // from the text shown in the gross column.
    double grossWeight(const Record& r) const
    {
        const double gross = number(get(r, QStringLiteral("bruttto")));
        if (m_in.seasonalLosses)
            return JetValue::roundHalfEven(ApplySeasonalLoss(m_in.today, get(r, QStringLiteral("pid")).toLongLong(), gross), 2);
        return JetValue::roundHalfEven(gross, 2);
    }

    // Prices a card for the given weight as of the fill's date. While no cost function has been
    // installed the cell stays empty, which is different from a shown zero.
    QString dishCost(long long card, double weight) const
    {
        const DetailCostServices& services = detailCostServices();
        if (!services.dishCostByLastReceipt)
            return QString();
        return db::moneyText(services.dishCostByLastReceipt(card, weight, m_in.today));
    }

    // Builds one row of the dish and, for a nested dish that is not an alternative, its
    // composition below it. The cells are filled from left to right and some read earlier ones:
    // the vitamins need the nettto cell and the cost needs the gross weight. In the column set,
    // nettto must therefore stand before the vitamin columns and bruttto before stoim.
    void compositionRow(const Record& r, const QString& rowText)
    {
        const RowKind kind = kindOf(r);
        ListRow row(m_n + 1, kind);
        row.set(0, rowText);
        const bool nested = kind == RowKind::NestedDish;
        const bool comment = kind == RowKind::Comment;
        const long long pid = get(r, QStringLiteral("pid")).toLongLong();
        QString grossShown;
        for (int i = 1; i <= m_n; ++i) {
            const QString& k = m_columns[static_cast<size_t>(i)].field;
            const QVariant v = get(r, k);
            // Both leading columns of a nested dish take the heading instead of their own fields.
            if (i <= 2) {
                row.set(i, nested ? heading(r) : OneLine(text(v)));
            } else if (k.startsWith(QLatin1Char('$'))) {
                if (nested || comment) {
                    row.set(i, QStringLiteral("-"));
                } else {
                    const auto q = m_vitamins.value(pid, k.mid(1));
                    // Content per 100 g times the net weight shown in this row: 0.6 with 150 g
                    // gives 0.9, kept to three decimals.
                    row.set(i, q ? rounded(*q * cellNumber(row.text(columnOf(m_columns, QStringLiteral("nettto")))) / 100, 3)
                                 : QStringLiteral("0"));
                }
            } else if (k.compare(QLatin1String("price"), Qt::CaseInsensitive) == 0) {
                // The price belongs to the dish as a whole and is filled in on its output row.
                row.set(i, QString());
            } else if (k.compare(QLatin1String("bruttto"), Qt::CaseInsensitive) == 0) {
                grossShown = nested ? QString() : rounded(grossWeight(r), 2);
                row.set(i, grossShown);
            } else if (text(v) == QLatin1String("-")) {
                row.set(i, QStringLiteral("-"));
            } else if (k.compare(QLatin1String("stoim"), Qt::CaseInsensitive) == 0) {
                // The cost is taken from the unit price st and the shown gross weight, so that it
                // includes the seasonal loss: a price of 0.25 and a weight of 120 give 30. Without
                // a price the cell is blank, not zero. Comment lines are excluded because they are
                // joined to the first product and could carry its price.
                const QVariant st = get(r, QStringLiteral("st"));
                if (isNull(st) || text(st).isEmpty() || comment)
                    row.set(i, QStringLiteral(" "));
                else
                    row.set(i, db::moneyText(JetValue::roundHalfEven(number(st), m_in.roundingDigits) * cellNumber(grossShown)));
            } else {
                row.set(i, isNull(v) ? QString() : rounded(number(v), 2));
            }
        }
        // A comment line names no product: no unit and no product id.
        if (comment) {
            row.set(columnOf(m_columns, QStringLiteral("ename")), QString());
            row.set(columnOf(m_columns, QStringLiteral("PID")), QString());
        }
        if (nested)
            row.cells[1].bold = true;
        // Read from the record, because the row kind hides the flag for nested dishes and
        // comments. The bold state set just above is passed through the marking, so an alternative
        // nested dish keeps its bold title.
        const bool alternative = isTrue(get(r, QStringLiteral("isvariant")));
        if (alternative || comment)
            row.mark(1, m_n, row.cells[1].bold, ListColors::darkShadow());
        // The row is moved away here, and pushing more rows may relocate the vector. expandNested
        // therefore gets the index of the title row and not a reference to it.
        m_out.rows.push_back(std::move(row));
        if (nested && !alternative)
            expandNested(r, static_cast<int>(m_out.rows.size()) - 1);
    }

    // Adds the composition of a nested dish below its title row, scaled to the net weight it has
    // in the outer dish. It goes one level down: a dish found inside is listed with its cost but
    // not opened further.
    void expandNested(const Record& r, int rowIndex)
    {
        const long long card = get(r, QStringLiteral("pid")).toLongLong();
        const double netto = number(get(r, QStringLiteral("nettto")));
        if (m_costColumn > 0)
            m_out.rows[static_cast<size_t>(rowIndex)].set(m_costColumn, dishCost(card, netto));
        QString error;
        // The weight and card are written into the query text, so the three queries are made anew
        // for every nested dish that is expanded. They must be read before the next one replaces
        // them.
        recreateQueries({{QStringLiteral("cc1"), cc1Query(card, get(r, QStringLiteral("tid")).toLongLong(), netto, firstProductId())},
                         {QStringLiteral("dateMax1"), dateMaxQuery(QStringLiteral("cc1"), m_in.today)},
                         {QStringLiteral("dateCost1"), dateCostQuery(QStringLiteral("dateMax1"), m_in.roundingDigits)}},
                        error);
        const QString sql = QStringLiteral("SELECT cc1.p.id as pid,cc1.t.id as tid, cc1.o.id as oid,cc1.r.id as rid,cc1.*,")
            + prodColumn() + QStringLiteral(",") + stoimColumn(QStringLiteral("cc1"))
            + QStringLiteral(" FROM (cc1 LEFT JOIN dateCost1 ON cc1.p.id=dateCost1.pid) ORDER BY cc1.t.id, iscomment desc, "
                             "iif(isvariant=-1,\"0\" & id_maincard,\"0\") & \",\" & cc1.r.id, iscard desc");
        auto rs = open(sql, error, {m_in.roundingDigits, m_in.roundingDigits});
        // If the statement could not be opened, the loop does not start and the title row stands
        // alone.
        for (int count = 0; rs && !rs->eof() && count < MaxNestedRows; rs->moveNext(), ++count) {
            const Record n = readRecord(*rs);
            const bool dish = isTrue(get(n, QStringLiteral("iscard")));
            ListRow row(m_n + 1, dish ? RowKind::NestedNestedDish : RowKind::NestedProduct);
            for (int i = 1; i <= m_n; ++i) {
                const QString& k = m_columns[static_cast<size_t>(i)].field;
                const QVariant v = get(n, k);
                if (i == 1) {
                    row.set(1, dish ? QStringLiteral("          >") + FirstWord(text(get(n, QStringLiteral("prod"))))
                                          + QStringLiteral("№") + text(get(n, QStringLiteral("ename")))
                                    : QStringLiteral("              >") + OneLine(text(get(n, QStringLiteral("prod")))));
                } else if (i == 2) {
                    // For a dish this column would hold the field's raw value, so it is left
                    // empty; the name and number are already in column 1.
                    row.set(2, dish ? QString() : OneLine(text(v)));
                } else if (k.startsWith(QLatin1Char('$')) || k.compare(QLatin1String("price"), Qt::CaseInsensitive) == 0) {
                    row.set(i, QString());
                } else if (dish && k.compare(QLatin1String("bruttto"), Qt::CaseInsensitive) == 0) {
                    row.set(i, QString());
                } else {
                    // A "-" from the query is kept as text, because reading it as a number would
                    // lose it.
                    row.set(i, isNull(v) ? QString() : (text(v) == QLatin1String("-") ? text(v) : rounded(number(v), 2)));
                }
            }
            if (dish) {
                row.cells[1].bold = true;
                // Replaces the query's cost, which is based on product batches, with the cost of
                // the whole card for its net weight.
                if (m_costColumn > 0)
                    row.set(m_costColumn, dishCost(get(n, QStringLiteral("pid")).toLongLong(),
                                                   JetValue::roundHalfEven(number(get(n, QStringLiteral("nettto"))),
                                                                           m_in.roundingDigits)));
            }
            m_out.rows.push_back(std::move(row));
        }
    }

    // Opens the group of an eater type with its short name in bold red. A type with status 0 is
    // not found and leaves the name empty.
    void addHeaderRow(long long eaterType)
    {
        ListRow row(m_n + 1, RowKind::Header);
        row.set(1, OneLine(DbLookupValue(QStringLiteral("select shname from type_eating where id=? and not status=0;"),
                                         QStringLiteral("shname"), {eaterType})
                               .toString()));
        if (m_costColumn > 0)
            row.set(m_costColumn, QStringLiteral(" "));
        row.cells[1].bold = true;
        row.cells[1].color = ListColors::red();
        m_out.rows.push_back(std::move(row));
    }

    // Maps the short names used in the vitamin columns to the ids under which card_vitamin stores
    // the dish's contents. It must run before the first output row; a name that is missing here
    // shows as "0".
    void loadVitaminIds()
    {
        QString error;
        auto rs = open(QStringLiteral("select id, shname from vitamin where ispCard=true order by id"), error);
        for (; rs && !rs->eof(); rs->moveNext())
            m_vitaminIds.insert(rs->value(1).toString().toLower(), rs->value(0).toLongLong());
    }

    // The output of the dish for one eater type: its weight, nutrients and vitamins of the main output,
    // planned and actual cost. Vitamin values go under the column of their own short name.
    void addOutputRow(long long eaterType, bool closing)
    {
        ListRow row(m_n + 1, RowKind::Output);
        row.set(1, QStringLiteral("Выход блюда, г"));
        // The output text lists as many parts as are filled: 200, 50 and 0 give "200/50", and no
        // output gives an empty text. Nutrients and price use output1 alone, so a cost of 80 and
        // an output1 of 250 give a price of 200.
        const QString sql = QStringLiteral(
                                "select shname,o.*,iif(o.output3>0,output1 & \"/\" & output2 & \"/\" & output3,"
                                "iif(o.output2>0,output1 & \"/\" & output2,iif(o.output1>0,output1 & \"\",\"\"))) as out,"
                                "round((output1*fat/100),2) as ofat,round((output1*protein/100),2) as oprotein,"
                                "round((output1*carbohyd/100),2) as ocarbohyd,round((output1*calories/100),2) as ocalories ,"
                                "  ((c.cost *output1 )/100) as price from output as o,card_recipes as c,type_eating as t "
                                "where not t.status=0 and t.id=o.id_type_eating and c.id=o.id_card_recipe and c.id=? and t.id=? "
                                "order by o.id_type_eating;");
        QString error;
        auto rs = open(sql, error, {m_in.recordId, eaterType});
        const bool hasRow = rs && !rs->eof();
        // Only the closing row may stay bare with its label. Without a record, a row between
        // groups still gets its zeros from the code below.
        if (closing && !hasRow) {
            finishOutputRow(row);
            return;
        }
        const QString out = hasRow ? text(field(*rs, QStringLiteral("out"))) : QString();
        auto numberOrZero = [&](const QString& name) {
            const QString t = hasRow ? text(field(*rs, name)) : QString();
            return t.isEmpty() ? QStringLiteral("0") : t;
        };
        if (m_outputTextColumn > 0)
            row.set(m_outputTextColumn, out);
        const std::pair<const char*, const char*> nutrients[] = {
            {"rprotein", "oprotein"}, {"rfat", "ofat"}, {"rcarbohyd", "ocarbohyd"}, {"rcalories", "ocalories"}};
        for (const auto& [column, name] : nutrients)
            row.set(columnOf(m_columns, QString::fromLatin1(column)), numberOrZero(QString::fromLatin1(name)));
        // Vitamins of the main output from the dish's content per 100 g.
        QHash<long long, double> contents;
        // The first content recorded for a vitamin counts, in the order of IDcv; later ones are
        // skipped.
        if (auto cv = open(QStringLiteral("select id_vitamin, kol from card_vitamin where id_card_recipes=? order by IDcv"), error,
                           {m_in.recordId})) {
            for (; !cv->eof(); cv->moveNext())
                if (!contents.contains(cv->value(0).toLongLong()))
                    contents.insert(cv->value(0).toLongLong(), number(cv->value(1)));
        }
        const double output1 = hasRow ? number(field(*rs, QStringLiteral("output1"))) : 0;
        for (int i = 1; i <= m_n; ++i) {
            const QString& k = m_columns[static_cast<size_t>(i)].field;
            if (!k.startsWith(QLatin1Char('$')))
                continue;
            // The way from column to value has two steps: short name to vitamin id, then id to
            // content. An unknown name becomes -1, which is expected to match no content and so
            // shows "0". A content of 0.5 with an output1 of 200 gives 1.
            const long long vitaminId = m_vitaminIds.value(k.mid(1).toLower(), -1);
            row.set(i, contents.contains(vitaminId) ? rounded(output1 * contents.value(vitaminId) / 100, 3)
                                                    : QStringLiteral("0"));
        }
        if (m_priceColumn > 0) {
            const QVariant price = hasRow ? field(*rs, QStringLiteral("price")) : QVariant();
            row.set(m_priceColumn, db::moneyText(number(price)));
        }
        if (m_costColumn > 0) {
            // Without an output there is no weight to price, so a zero amount is shown and the
            // cost function is not called.
            if (out.isEmpty()) {
                row.set(m_costColumn, db::moneyText(0));
            } else {
                // Only the main output is priced: "200/50" gives 200, and a text without a slash
                // is read whole.
                const int slash = out.indexOf(QLatin1Char('/'));
                const double w = cellNumber(slash >= 0 ? out.left(slash) : out);
                row.set(m_costColumn, dishCost(m_in.recordId, w));
            }
        }
        finishOutputRow(row);
    }

    // Both ways out of addOutputRow end here, so the row is marked and stored exactly once. The
    // last three columns are left out of the marking, which makes it depend on the layout of the
    // column set.
    void finishOutputRow(ListRow& row)
    {
        row.mark(1, m_n - 3, true, ListColors::activeCaption());
        m_out.rows.push_back(std::move(row));
    }

    // The inputs, columns and result are held by reference and must outlive the object;
    // FillDetailRows uses it as a temporary within one statement.
    const DetailInputs& m_in;
    const ColumnSet& m_columns;
    DetailFill& m_out;
    // The index of the last column; rows are created with one cell more, for the row text in cell
    // 0.
    const int m_n;
    // This and the next two stay -1 when the column set lacks the field, and code that writes
    // through them first tests for a value above 0.
    int m_costColumn = -1;
    int m_priceColumn = -1;
    int m_outputTextColumn = -1;
    long long m_first = 0;
    ProductVitamins m_vitamins;
    QHash<QString, long long> m_vitaminIds;
};

// ---- the recipe of a card ---------------------------------------------------------------------------

void recipeDetail(const DetailInputs& in, const ColumnSet& columns, DetailFill& out)
{
    // The queries below need a first product for comment lines, so an empty products table is
    // reported by a flag of its own before anything else is touched.
    if (DbRecordCount(QStringLiteral("select * from products")) == 0) {
        out.productsEmpty = true;
        return;
    }
    const long long first = firstProductId();
    auto vot = QStringLiteral("iif(iscomment=-1,\"Комментарий\",iif(isvariant=-1,\"или\",\" \")) as vot");
    // In the product half ename repeats the net weight, while in the nested half it holds the card
    // number with numrec in brackets, which the title uses. Comment lines are joined to the first
    // product, but prname shows their own text. The three marks are the first product, then the
    // card once for each half.
    const QString cc2 =
        QStringLiteral("SELECT iscard,") + vot
        + QStringLiteral(",iif(iscomment=-1,comment,pname) as prname,iscomment,isvariant,id_maincard,p.id,r.id,netto as "
                         "nettto,brutto as bruttto,netto as ename from recipes as r,products as p, card_recipes as c WHERE "
                         "iif(r.id_product<>0,p.id=r.id_product,p.id=?) and iscard<>-1 and r.id_card_recipes=c.id and "
                         "r.id_card_recipes=?; union all SELECT iscard,") + vot
        + QStringLiteral(",iif(iscomment=-1,comment,p.cname) as prname,iscomment,isvariant,id_maincard,p.id,r.id,netto as "
                         "nettto,brutto as bruttto,p.number & iif(isnull(p.numrec),\"\",\" (\" & p.numrec & \")\") as ename "
                         "from recipes as r,card_recipes as p, card_recipes as c WHERE p.id=r.id_product and iscard=-1 and "
                         "r.id_card_recipes=c.id and r.id_card_recipes=?;");
    // a stored query: the file keeps its text whole, so the layer writes its values in
    recreateQueries({{QStringLiteral("cc2"), db::FillJetParameters(cc2, {first, in.recordId, in.recordId})}}, out.error);
    // The card whose recipe is shown is the one the recipe-row editors work on.
    appState().currentDocumentId = in.recordId;
    // The same sort key as in the dish detail: a row with id_maincard 15 lands between rows 15 and
    // 16.
    out.sql = QStringLiteral("select * from cc2 order by val(iif(id_maincard<>0,id_maincard & \".\" & id_maincard & cc2.r.id,"
                             "cc2.r.id & \".00\"))");
    const int n = static_cast<int>(columns.size()) - 1;
    auto rs = open(out.sql, out.error);
    for (; rs && !rs->eof(); rs->moveNext()) {
        const Record r = readRecord(*rs);
        const bool nested = isTrue(get(r, QStringLiteral("iscard")));
        const bool variant = isTrue(get(r, QStringLiteral("isvariant")));
        RowKind kind = RowKind::Product;
        // A nested dish wins over a comment, and a comment over an alternative, as in
        // DishDetail::kindOf.
        if (nested)
            kind = RowKind::NestedDish;
        else if (isTrue(get(r, QStringLiteral("iscomment"))))
            kind = RowKind::Comment;
        else if (variant)
            kind = RowKind::Alternative;
        ListRow row(n + 1, kind);
        for (int i = 1; i <= n; ++i) {
            const QVariant v = get(r, columns[static_cast<size_t>(i)].field);
            // Column 2 becomes the title of a nested dish. The colon announces the rows that
            // follow, so an alternative, which is not expanded, does without it.
            if (nested && i == 2)
                row.set(2, FirstWord(text(get(r, QStringLiteral("prname")))) + QStringLiteral("№")
                               + text(get(r, QStringLiteral("ename"))) + (variant ? QString() : QStringLiteral(":")));
            else if (nested && i == 3)
                row.set(3, QString());
            else
                row.set(i, isNull(v) ? QStringLiteral(" ") : OneLine(text(v)));
        }
        if (nested) {
            row.cells[1].bold = true;
            if (n >= 2)
                row.cells[2].bold = true;
        }
        out.rows.push_back(std::move(row));
        // Only a nested dish that is not an alternative has a composition to add.
        if (!nested || variant)
            continue;
        // the nested dish's rows scaled to the weight it has in this recipe
        const double w = number(get(r, QStringLiteral("nettto")));
        // For a nested row this is a card id, because the second half of cc2 takes p from
        // card_recipes.
        const QVariant card = get(r, QStringLiteral("p.id"));
        // The card's weights are taken per 100 g: a gross of 80 in a nested dish of 150 g becomes
        // 120. Nothing joins this result, so it is opened directly with parameters and no stored
        // query is made.
        const QString weights = QStringLiteral("round((r.brutto*?/100),2) as bruttto, round((r.netto*?/100),2) as nettto, ");
        const QString sql = QStringLiteral("SELECT \"   \" as vot,r.id,p.id,iscard,") + weights
            + QStringLiteral("p.pname as prname,netto as ename FROM recipes AS r, products AS p Where r.id_card_recipes = ? And "
                             "iscard=0 and isvariant=0 and iscomment=0 And iif( r.id_product<>0,r.id_product = [p].[id], "
                             "p.id=?); union all SELECT \"   \" as vot,r.id,p.id,iscard,")
            + weights
            + QStringLiteral("p.cname,number FROM recipes AS r, card_recipes AS p Where r.id_card_recipes = ? And iscard<>0 and "
                             "isvariant=0 and iscomment=0 And r.id_product = [p].[id];");
        QString error;
        // Seven values in text order: two weights, card and first product for the product half,
        // then two weights and the card for the nested half. If opening fails, the title row
        // simply has no rows below it.
        auto nestedRs = open(sql, error, {w, w, card, first, w, w, card});
        for (; nestedRs && !nestedRs->eof(); nestedRs->moveNext()) {
            const Record nr = readRecord(*nestedRs);
            const bool dish = isTrue(get(nr, QStringLiteral("iscard")));
            ListRow sub(n + 1, dish ? RowKind::NestedNestedDish : RowKind::NestedProduct);
            // Only the first five columns are filled for these rows; any further ones keep their
            // initial state. Dishes found here are listed but not opened again.
            for (int i = 1; i <= std::min(n, 5); ++i) {
                const QVariant v = get(nr, columns[static_cast<size_t>(i)].field);
                if (i == 2)
                    sub.set(2, dish ? QStringLiteral("    >") + FirstWord(text(get(nr, QStringLiteral("prname"))))
                                          + QStringLiteral("№") + text(get(nr, QStringLiteral("ename")))
                                    : QStringLiteral("      >") + OneLine(text(get(nr, QStringLiteral("prname")))));
                else if (i == 3)
                    sub.set(3, dish ? QString() : OneLine(text(v)));
                else
                    sub.set(i, OneLine(text(v)));
            }
            if (dish && n >= 2)
                sub.cells[2].bold = true;
            out.rows.push_back(std::move(sub));
        }
    }
}

// ---- outputs, vitamins, replacements, batches --------------------------------------------------------

QString outputText(const QString& separator, const QString& none)
{
    // Builds the SQL expression for an output text, used for both display and sorting. The
    // separator is put inside SQL quotes here, whereas none is inserted as it stands and must
    // bring its own quotes. With "/" the values 200, 50 and 30 give "200/50/30", and with output3
    // at 0 they give "200/50".
    return QStringLiteral("iif(output3>0,output1 & \"") + separator + QStringLiteral("\" & output2 & \"") + separator
        + QStringLiteral("\" & output3,iif(output2>0,output1 & \"") + separator
        + QStringLiteral("\" & output2,iif(output1>0,output1 & \"\",") + none + QStringLiteral(")))");
}

void outputDetail(const DetailInputs& in, const ColumnSet& columns, DetailFill& out)
{
    out.sql = QStringLiteral("SELECT  o.id,shname as s,") + outputText(QStringLiteral("/"), QStringLiteral("\"0\""))
        + QStringLiteral(" as output,tp.tname From ((output as o left join type_eating as t on o.id_type_eating=t.id) left "
                         "join  card_recipes as c on o.id_card_recipe=c.id) left join type_menu as tp on "
                         "tp.id=t.id_type_menu WHERE  not   t.status=0 and  c.id=?   ORDER BY tp.tname,t.ename,")
        + outputText(QStringLiteral(" / "), QStringLiteral("\"\"")) + QStringLiteral(";");
    const int n = static_cast<int>(columns.size()) - 1;
    QString lastMenuType;
    out.params = {in.recordId};
    auto rs = open(out.sql, out.error, out.params);
    for (; rs && !rs->eof(); rs->moveNext()) {
        const QVariant menuType = field(*rs, QStringLiteral("tname"));
        // The statement sorts by tname, so a change of name marks the start of a new block and a
        // type gets one heading. Rows without a menu type get none and leave the remembered name
        // as it is.
        if (!isNull(menuType) && text(menuType) != lastMenuType) {
            ListRow heading(n + 1, RowKind::MenuTypeHeading);
            heading.set(1, OneLine(text(menuType)));
            heading.mark(1, 1, true, ListColors::activeCaption());
            out.rows.push_back(std::move(heading));
            lastMenuType = text(menuType);
        }
        ListRow row(n + 1);
        for (int i = 1; i <= n; ++i)
            row.set(i, OneLine(text(field(*rs, columns[static_cast<size_t>(i)].field))));
        out.rows.push_back(std::move(row));
    }
}

// Rows straight from a query: a Null shows as one blank.
// The detail rows of `out.sql`, a column per field; a field of `computed` takes its value from its
// function of the row instead of the query.
using ComputedFields = QHash<QString, std::function<QVariant(db::Recordset&)>>;
void plainDetail(const ColumnSet& columns, DetailFill& out, const ComputedFields& computed = {})
{
    const int n = static_cast<int>(columns.size()) - 1;
    auto rs = open(out.sql, out.error, out.params);
    // After a failed statement the result has its error, no rows and no request to sort.
    if (!rs)
        return;
    // Each column's source is settled once before the loop: a function from computed, else the
    // field's position, else neither, which shows as a blank. The pointers refer into computed,
    // which must stay unchanged during the call. The lookup in computed is case-sensitive, unlike
    // columnOf.
    std::vector<int> index(columns.size(), -1);
    std::vector<const std::function<QVariant(db::Recordset&)>*> compute(columns.size(), nullptr);
    for (int i = 1; i <= n; ++i) {
        const QString& f = columns[static_cast<size_t>(i)].field;
        const auto c = computed.constFind(f);
        if (c != computed.constEnd())
            compute[static_cast<size_t>(i)] = &c.value();
        else
            index[static_cast<size_t>(i)] = rs->hasField(f) ? rs->field(f).index() : -1;
    }
    for (; !rs->eof(); rs->moveNext()) {
        ListRow row(n + 1);
        for (int i = 1; i <= n; ++i) {
            const int k = index[static_cast<size_t>(i)];
            const auto* c = compute[static_cast<size_t>(i)];
            const QVariant v = c ? (*c)(*rs) : k >= 0 ? rs->value(k) : QVariant();
            row.set(i, isNull(v) ? QStringLiteral(" ") : OneLine(ListCellText(columns[static_cast<size_t>(i)], v)));
        }
        out.rows.push_back(std::move(row));
    }
    out.sortAfterFill = true;
}

void batchDetail(const DetailInputs& in, const ColumnSet& columns, DetailFill& out)
{
    // Set before the early returns, so a list without batches carries it too.
    out.sortAfterFill = true;
    // The balance needs a store and an open database; without either the list stays empty.
    if (!in.filter1 || !appState().currentDatabase)
        return;
    // Only the shown product's batches in the store: their remainders at the list's date come from the
    // batch-balance service, which reads the lines of these batches only. A product holds a batch for
    // every delivery it ever had, so a long history is read a page at a time, in the order of the
    // batches: the lines of a page's batches alone, whatever lies before or after them.
    BalanceScope scope;
    scope.date = in.balanceDate;
    scope.productIds = {in.recordId};
    scope.storeId = *in.filter1;
    scope.afterBatchId = in.afterBatchId;
    QHash<long long, double> remainders;
    db::SqlParams batches;
    // Repeats until the page is full or the batches run out, since batches in another unit use up
    // places without being listed. With rowLimit 50 the first pass asks for 51; if 51 come and 10
    // of the 50 taken are in another unit, 40 are kept and the next pass asks for 11. A row limit
    // of 0 reads everything in one pass.
    while (true) {
        // One batch more than asked tells whether another page follows.
        scope.limit = in.rowLimit > 0 ? in.rowLimit - int(batches.size()) + 1 : 0;
        const std::vector<BatchStock> stocks = BatchBalance::compute(*appState().currentDatabase, scope);
        // The extra batch is left for the next page. Another pass is made only while places are
        // free, so it asks for at least two and takes at least one, which keeps the loop moving.
        const size_t taken = in.rowLimit > 0 ? std::min(stocks.size(), size_t(scope.limit - 1)) : stocks.size();
        for (size_t i = 0; i < taken; ++i) {
            const BatchStock& stock = stocks[i];
            // Moved forward before the unit test, so a skipped batch is not read again by the next
            // pass or the next page.
            out.lastBatchId = stock.batchId;
            // (a batch of the product in another unit is not listed; the page goes on past it)
            if (stock.unitId != in.unitId)
                continue;
            remainders.insert(stock.batchId, stock.remainder());
            batches.emplace_back(stock.batchId);
        }
        out.moreRows = in.rowLimit > 0 && stocks.size() > taken;
        if (!out.moreRows || int(batches.size()) >= in.rowLimit)
            break;
        scope.afterBatchId = out.lastBatchId;
    }
    // The first page of several tells how long the whole list is.
    if (out.moreRows && in.afterBatchId == 0)
        out.totalRows = BatchBalance::receivedBatchCount(*appState().currentDatabase, in.recordId, *in.filter1, in.unitId,
                                                         in.balanceDate)
                            .value_or(-1);
    // An IN clause needs at least one value. The flags for further pages and the total have been
    // set by now and remain valid for the caller.
    if (batches.empty())
        return;
    // The marks are filled in order: the batch ids first, then the unit and the product added
    // below. Three batches make five values.
    out.params = batches;
    out.sql = QStringLiteral(
                  "SELECT pname,rddate, ename, storage.quantity,storage.temphr,storage.cost,FORMAT(date_realization, "
                  "'dd.mm.yyyy') as date_realization1,iif(storage.status=0,FORMAT(rdate, 'dd.mm.yyyy') & \" \" & rtime,"
                  "iif(not rddate is null,FORMAT(rddate, 'dd.mm.yyyy') & \" \" & rdtime,FORMAT(#01/01/1990#, 'dd.mm.yyyy'))) as "
                  "rdate22 ,№docum,storage.id_receipt,storage.id, rtime, rdtime,date_izg,izg,nom_sert FROM ((storage left join "
                  "products on products.id = storage.id_product) left join ed_izmer on storage.id_ed_izmer = ed_izmer.id) left "
                  "join receipt on storage.id_receipt=receipt.id Where storage.id in (?")
        + QStringLiteral(",?").repeated(qsizetype(batches.size()) - 1)
        + QStringLiteral(") and storage.id_ed_izmer=? and storage.id_product=? order by storage.id;");
    out.params.emplace_back(in.unitId);
    out.params.emplace_back(in.recordId);
    // The remainder is not a column of the statement; it is looked up by batch id in what the
    // balance service returned. The lambda holds remainders by reference, which is enough because
    // plainDetail finishes before this function returns.
    plainDetail(columns, out, {{QStringLiteral("ost"), [&remainders](db::Recordset& rs) {
                                    return QVariant(remainders.value(rs.value(QStringLiteral("id")).toLongLong()));
                                }}});
}

}  // namespace

// One instance for the whole program, created on first use and handed out by reference so that its
// functions can be installed from elsewhere. A missing dishCostByLastReceipt is allowed and leaves
// the dish costs empty.
DetailCostServices& detailCostServices()
{
    static DetailCostServices services;
    return services;
}

// The blank stays at the end, and one is added when the name has none: "Борщ с мясом" and "Борщ"
// both give "Борщ ". Titles append "№" directly and rely on it; an empty name gives a single
// blank.
QString FirstWord(const QString& name)
{
    const int blank = name.indexOf(QLatin1Char(' '));
    return blank < 0 ? name + QLatin1Char(' ') : name.left(blank + 1);
}

DetailFill FillDetailRows(const DetailInputs& in, const ColumnSet& columns)
{
    DetailFill out;
    // Dishes leave early because DishDetail sets its own mark and handles a missing record itself.
    if (in.code == KindDishes) {
        DishDetail(in, columns, out).run();
        return out;
    }
    const bool marks = in.code == KindRecipes || in.code == KindOutputs || in.code == KindFoodNorms
        || in.code == KindVitaminContents || in.code == KindReplacements;
    // Food norms are marked even when no record is selected; the other kinds need an id. Store
    // balances are not in the list and leave the mark untouched.
    if (marks && (in.code == KindFoodNorms || in.recordId != 0))
        out.mark = MasterMark{true, false, in.code == KindFoodNorms, in.recordId};
    // Placed after the mark, so food norms without a record still return theirs. The builders
    // below can count on a non-zero id.
    if (in.recordId == 0)
        return out;
    switch (in.code) {
    case KindRecipes:
        recipeDetail(in, columns, out);
        break;
    case KindOutputs:
        outputDetail(in, columns, out);
        break;
    case KindVitaminContents:
        // The name with the short name in brackets is computed in the statement as vna, and the
        // sort repeats the whole expression.
        out.sql = QStringLiteral("SELECT *, vname & \" (\" & shname & \")\" as vna from vitamin_quantity as vq,products as "
                                 "p,vitamin as v WHERE p.id=vq.id_product and v.id=vq.id_vitamin and vq.id_product=? ORDER BY "
                                 "vname & \" (\" & shname & \")\";");
        out.params = {in.recordId};
        plainDetail(columns, out);
        break;
    case KindReplacements:
        // The product is joined through id_product_replace, so the row shows the replacement while
        // the filter is on the product being replaced.
        out.sql = QStringLiteral("SELECT * from replace as r,products as p WHERE p.id=r.id_product_replace and r.id_product=? "
                                 "ORDER BY p.pname;");
        out.params = {in.recordId};
        plainDetail(columns, out);
        break;
    case KindStoreBalances:
        batchDetail(in, columns, out);
        break;
    default:
        // Food norms mark the shown row only: the list window shows no detail columns for them.
        break;
    }
    return out;
}
