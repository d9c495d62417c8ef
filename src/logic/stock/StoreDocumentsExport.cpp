/*
 * Collects the store documents of a period from the database and writes them as XML. The
 * collecting step reads each wanted kind whose status is true through one shared row layout, adds
 * an opening balance document if asked, then totals and sorts the list. The writing step works
 * only from that finished list and needs no database. Line sums are filled in after a kind's rows
 * are all read, and totals after that, so the order of these steps matters.
 */
#include "logic/stock/StoreDocumentsExport.h"

#include "logic/stock/DocumentTotal.h"
#include "logic/stock/StoreReports.h"
#include "platform/db/Database.h"
#include "platform/db/JetValue.h"
#include "platform/db/Recordset.h"
#include "platform/db/StoredValue.h"

#include <QXmlStreamWriter>
#include <algorithm>
#include <map>
#include <tuple>

namespace {

// Used both for document totals and to test whether a price is already in whole kopecks.
double money(double value)
{
    return db::JetValue::roundMoney(value);
}

// Keeps the three decimals the XML prints, so 2.34567 becomes 2.346. Sums are not worked out from
// this value.
double thousandths(double value)
{
    return db::JetValue::roundHalfEven(value, 3);
}

using db::stored::whole;
using db::stored::number;
using db::stored::dayOf;

// Trims the ends and collapses inner runs of whitespace, so a field holding only spaces comes out
// empty and passes for missing in the later isEmpty tests.
QString text(const QVariant& value)
{
    return db::JetValue::toText(value).simplified();
}

// One document kind's query: the header's table, number, date, the join of its lines to their batches
// and the line's quantity; every kind gives the same columns. Its two `?` marks take the first and the
// last day.
struct KindQuery {
    // Stored in each document and compared while grouping rows, because ids of different header
    // tables may coincide.
    ExportedDocument::Kind kind;
    // The reader takes columns by position, so a change to one select list must be made in all
    // three and in the reader. The ordering by date, document id and line id keeps the rows of one
    // document together.
    const char* sql;
};

// Columns: 0 document id, 1 number, 2 date, 3 comment, 4 header supplier id, 5 header supplier, 6 line
// id, 7 product id, 8 product, 9 product code, 10 unit id, 11 unit, 12 quantity, 13 price, 14 use-by
// date, 15 store id, 16 store, 17 batch supplier id, 18 batch supplier, 19 reason, 20 the batch the line
// draws on (0 for a receipt, whose lines are its batches).
const KindQuery kQueries[] = {
    {ExportedDocument::Receipt,
     "select d.id, d.[№docum], d.rdate, d.comment, d.id_supplier, su.sname, s.id, s.id_product, p.pname, p.schif, s.id_ed_izmer, "
     "e.ename, s.quantity, s.cost, s.date_realization, s.IDSS, st.name, d.id_supplier, su.sname, '', 0 "
     "from ((((receipt as d inner join storage as s on s.id_receipt=d.id) left join supplier as su on su.id=d.id_supplier) "
     "left join products as p on p.id=s.id_product) left join ed_izmer as e on e.id=s.id_ed_izmer) "
     "left join STORAGES as st on st.IDSS=s.IDSS "
     "where d.status=true and d.rdate>=? and d.rdate<=? order by d.rdate, d.id, s.id"},
    {ExportedDocument::Expense,
     "select d.id, d.[№docum], d.ddate, d.comment, 0, '', l.id, s.id_product, p.pname, p.schif, s.id_ed_izmer, "
     "e.ename, l.quantity, s.cost, s.date_realization, s.IDSS, st.name, r.id_supplier, su.sname, '', l.id_storage "
     "from ((((((expence_docum as d inner join expense as l on l.id_expence_docum=d.id) left join storage as s on s.id=l.id_storage) "
     "left join products as p on p.id=s.id_product) left join ed_izmer as e on e.id=s.id_ed_izmer) "
     "left join STORAGES as st on st.IDSS=s.IDSS) left join receipt as r on r.id=s.id_receipt) "
     "left join supplier as su on su.id=r.id_supplier "
     "where d.status=true and d.ddate>=? and d.ddate<=? order by d.ddate, d.id, l.id"},
    {ExportedDocument::WriteOff,
     "select d.id, d.[№docum], d.wdate, d.comment, 0, '', l.id, s.id_product, p.pname, p.schif, s.id_ed_izmer, "
     "e.ename, l.quantity, s.cost, s.date_realization, s.IDSS, st.name, r.id_supplier, su.sname, l.why, l.id_storage "
     "from ((((((spisanie as d inner join spisanie_point as l on l.id_spisanie=d.id) left join storage as s on s.id=l.id_storage) "
     "left join products as p on p.id=s.id_product) left join ed_izmer as e on e.id=s.id_ed_izmer) "
     "left join STORAGES as st on st.IDSS=s.IDSS) left join receipt as r on r.id=s.id_receipt) "
     "left join supplier as su on su.id=r.id_supplier "
     "where d.status=true and d.wdate>=? and d.wdate<=? order by d.wdate, d.id, l.id"},
};

// Appends one kind's documents to `out` in two passes: the rows first become documents and lines,
// then the sums worked out for all the lines together are put back into them.
void readKind(db::Database& database, const KindQuery& query, const StoreExportScope& scope, std::vector<ExportedDocument>& out)
{
    // The values bind by position, first day then last, and both days are included.
    auto rs = database.openRecordset(QString::fromUtf8(query.sql), db::RecordsetType::Snapshot, {scope.from, scope.to});
    // The lines read, to be given their sums as their documents add them.
    std::vector<StoreLineFigures> figures;
    // Each place is a document index and a line index. Pointers would not do, since both vectors
    // may reallocate while they grow.
    std::vector<std::pair<size_t, size_t>> places;
    for (; !rs->eof(); rs->moveNext()) {
        const long long id = whole(rs->value(0));
        // A new document starts when the id or the kind differs from the last one added. The kind
        // is needed because `out` may already end with another kind: receipt 5 followed by expense
        // 5 must stay two documents. A header without lines gives no row through the inner join,
        // so it is not exported.
        if (out.empty() || out.back().id != id || out.back().kind != query.kind) {
            ExportedDocument d;
            d.kind = query.kind;
            d.id = id;
            d.number = text(rs->value(1));
            d.date = dayOf(rs->value(2));
            // Only the ends are trimmed here, so line breaks inside a comment survive, unlike in
            // the other texts.
            d.comment = db::JetValue::toText(rs->value(3)).trimmed();
            d.supplierId = whole(rs->value(4));
            d.supplier = text(rs->value(5));
            out.push_back(d);
        }
        ExportedLine l;
        l.productId = whole(rs->value(7));
        l.product = text(rs->value(8));
        l.productCode = text(rs->value(9));
        l.unitId = whole(rs->value(10));
        l.unit = text(rs->value(11));
        // The sum is the line's as its document adds it: the stored quantity, not the thousandths written,
        // at the price, to the kopeck (the lines of one batch adding up to its money); so the document's
        // total is its stored sum.
        const double quantity = number(rs->value(12));
        l.quantity = thousandths(quantity);
        l.price = number(rs->value(13));
        // The values are positional: unrounded quantity, price, batch drawn on, line id, document
        // id. This list and `places` grow in step, one entry for each row.
        figures.push_back({quantity, l.price, whole(rs->value(20)), whole(rs->value(6)), id});
        // Must come before the line is added, while the line count still equals the index the new
        // line will get: the first line of the third document is {2, 0}.
        places.push_back({out.size() - 1, out.back().lines.size()});
        l.useBy = dayOf(rs->value(14));
        l.storeId = whole(rs->value(15));
        l.store = text(rs->value(16));
        l.supplierId = whole(rs->value(17));
        l.supplier = text(rs->value(18));
        // A supplier without a name counts as none, so its id is dropped too; the XML decides by
        // the name alone whether to write a supplier.
        if (l.supplier.isEmpty())
            l.supplierId = 0;
        l.reason = text(rs->value(19));
        out.back().lines.push_back(l);
    }
    // Needs the complete list, because lines drawing on one batch are summed with regard to each
    // other, even across documents. Result i belongs to place i.
    const std::vector<double> sums = StoreLineSums(figures);
    for (size_t i = 0; i < places.size(); ++i)
        out[places[i].first].lines[places[i].second].sum = sums[i];
}

// An invalid date leaves the attribute out instead of writing it empty.
void writeDate(QXmlStreamWriter& xml, const QString& name, const QDate& date)
{
    if (date.isValid())
        xml.writeAttribute(name, date.toString(Qt::ISODate));
}

// Writes an element with attributes and no content. An empty code is left out, while the name is
// written even when empty.
void writeReference(QXmlStreamWriter& xml, const QString& element, long long id, const QString& name, const QString& code = QString())
{
    xml.writeStartElement(element);
    xml.writeAttribute(QStringLiteral("id"), QString::number(id));
    if (!code.isEmpty())
        xml.writeAttribute(QStringLiteral("code"), code);
    xml.writeAttribute(QStringLiteral("name"), name);
    xml.writeEndElement();
}

}  // namespace

// These strings are the values of the XML `kind` attribute, so renaming one changes the file
// format. A value outside the enum gives an empty string.
QString ExportedKindName(ExportedDocument::Kind kind)
{
    switch (kind) {
    case ExportedDocument::Receipt: return QStringLiteral("receipt");
    case ExportedDocument::Expense: return QStringLiteral("expense");
    case ExportedDocument::WriteOff: return QStringLiteral("writeOff");
    case ExportedDocument::OpeningBalance: return QStringLiteral("openingBalance");
    }
    return {};
}

std::vector<ExportedDocument> StoreDocumentsForExport(db::Database& database, const StoreExportScope& scope)
{
    std::vector<ExportedDocument> documents;
    if (scope.openingBalances) {
        ExportedDocument opening;
        opening.kind = ExportedDocument::OpeningBalance;
        // Being the day before the period, this date sorts the opening balance ahead of the
        // documents read for the period.
        opening.date = scope.from.addDays(-1);
        opening.number = QStringLiteral("Остатки");
        // The batches' suppliers, read once.
        std::map<long long, std::pair<long long, QString>> suppliers;
        auto rs = database.openRecordset(QStringLiteral("select s.id, r.id_supplier, su.sname from (storage as s inner join receipt as r on "
                                                        "r.id=s.id_receipt) left join supplier as su on su.id=r.id_supplier"),
                                         db::RecordsetType::Snapshot);
        for (; !rs->eof(); rs->moveNext())
            suppliers[whole(rs->value(0))] = {whole(rs->value(1)), text(rs->value(2))};
        // Releases the recordset before the balances are read from the same database.
        rs.reset();
        for (const StoreBalanceLine& b : StoreBalancesAt(database, 0, opening.date)) {
            ExportedLine l;
            l.productId = b.productId;
            l.product = b.product;
            l.unitId = b.unitId;
            l.unit = b.unit;
            l.storeId = b.storeId;
            l.store = b.store;
            l.quantity = b.quantity;
            l.price = b.price;
            // Each balance line is summed by itself, unlike document lines, which are summed
            // together by batch.
            l.sum = StoreLineSum(b.quantity, b.price);
            l.useBy = b.useBy;
            // The supplier stays unset when the batch is not in the map or its supplier has no
            // name.
            if (const auto it = suppliers.find(b.batchId); it != suppliers.end() && !it->second.second.isEmpty()) {
                l.supplierId = it->second.first;
                l.supplier = it->second.second;
            }
            opening.lines.push_back(l);
        }
        // With nothing in stock there is no opening document at all.
        if (!opening.lines.empty())
            documents.push_back(opening);
    }
    // The flags must stand in the same order as `kQueries`, since one index picks from both; a new
    // kind also needs the loop bound raised.
    const bool wanted[] = {scope.receipts, scope.expenses, scope.writeOffs};
    for (int k = 0; k < 3; ++k)
        if (wanted[k])
            readKind(database, kQueries[k], scope, documents);
    // The total adds the finished line sums, so it agrees with the lines as written. Rounding
    // removes binary residue, such as 0.1 + 0.2 giving slightly more than 0.3.
    for (ExportedDocument& d : documents) {
        double total = 0;
        for (const ExportedLine& l : d.lines)
            total += l.sum;
        d.total = money(total);
    }
    // Kinds were read one after another and are now interleaved by date, with the enum's order
    // deciding within a day. Stability keeps documents of the same day and kind in the order their
    // query gave.
    std::stable_sort(documents.begin(), documents.end(), [](const ExportedDocument& a, const ExportedDocument& b) {
        return std::tuple(a.date, int(a.kind)) < std::tuple(b.date, int(b.kind));
    });
    return documents;
}

// Writes in document order, and the order of calls is binding: an element's attributes must all be
// written before its first child or text.
QByteArray StoreDocumentsXml(const std::vector<ExportedDocument>& documents, const QString& organisation, const QDate& from,
                             const QDate& to)
{
    QByteArray out;
    QXmlStreamWriter xml(&out);
    xml.setAutoFormatting(true);
    xml.setAutoFormattingIndent(1);
    xml.writeStartDocument();
    xml.writeStartElement(QStringLiteral("storeDocuments"));
    // Declared before the attribute that uses it, so that the attribute gets the `xsi` prefix and
    // not one made up by the writer.
    xml.writeNamespace(QStringLiteral("http://www.w3.org/2001/XMLSchema-instance"), QStringLiteral("xsi"));
    xml.writeAttribute(QStringLiteral("http://www.w3.org/2001/XMLSchema-instance"), QStringLiteral("noNamespaceSchemaLocation"),
                       StoreDocumentsSchemaName());
    xml.writeAttribute(QStringLiteral("version"), QStringLiteral("1"));
    xml.writeAttribute(QStringLiteral("organisation"), organisation);
    writeDate(xml, QStringLiteral("from"), from);
    writeDate(xml, QStringLiteral("to"), to);
    xml.writeAttribute(QStringLiteral("currency"), QStringLiteral("RUB"));
    for (const ExportedDocument& d : documents) {
        xml.writeStartElement(QStringLiteral("document"));
        xml.writeAttribute(QStringLiteral("kind"), ExportedKindName(d.kind));
        xml.writeAttribute(QStringLiteral("id"), QString::number(d.id));
        xml.writeAttribute(QStringLiteral("number"), d.number);
        writeDate(xml, QStringLiteral("date"), d.date);
        // Fixed notation with a decimal point whatever the locale: 1234.5 is written as 1234.50.
        xml.writeAttribute(QStringLiteral("total"), QString::number(d.total, 'f', 2));
        // Only a receipt has a supplier of its own; for other kinds the supplier appears on the
        // lines, taken from the batch.
        if (d.kind == ExportedDocument::Receipt && !d.supplier.isEmpty())
            writeReference(xml, QStringLiteral("supplier"), d.supplierId, d.supplier);
        if (!d.comment.isEmpty())
            xml.writeTextElement(QStringLiteral("comment"), d.comment);
        for (const ExportedLine& l : d.lines) {
            xml.writeStartElement(QStringLiteral("line"));
            writeReference(xml, QStringLiteral("product"), l.productId, l.product, l.productCode);
            writeReference(xml, QStringLiteral("unit"), l.unitId, l.unit);
            writeReference(xml, QStringLiteral("store"), l.storeId, l.store);
            if (!l.supplier.isEmpty())
                writeReference(xml, QStringLiteral("supplier"), l.supplierId, l.supplier);
            // Three decimals are printed even for whole amounts, so 2 becomes 2.000.
            xml.writeTextElement(QStringLiteral("quantity"), QString::number(l.quantity, 'f', 3));
            // A price in kopecks is written with its two decimals, a finer one as it stands.
            xml.writeTextElement(QStringLiteral("price"), money(l.price) == l.price ? QString::number(l.price, 'f', 2)
                                                                                      : QString::number(l.price, 'g', 15));
            xml.writeTextElement(QStringLiteral("sum"), QString::number(l.sum, 'f', 2));
            // Use-by date and reason are optional: the element is left out when there is no value.
            if (l.useBy.isValid())
                xml.writeTextElement(QStringLiteral("useBy"), l.useBy.toString(Qt::ISODate));
            if (!l.reason.isEmpty())
                xml.writeTextElement(QStringLiteral("reason"), l.reason);
            xml.writeEndElement();
        }
        xml.writeEndElement();
    }
    xml.writeEndElement();
    xml.writeEndDocument();
    return out;
}
