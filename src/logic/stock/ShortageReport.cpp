/*
 * Turns what an issue could not give out, and what a re-issue changed, into tables, questions and
 * messages. ShortagesFromGrams makes rows in each product's unit, ShortageTable and ReissueTable
 * turn rows into cell texts, and ReportTableText flattens a table for a message box. The Show
 * functions pass their report to a std::function held in a static variable, which the windows
 * assign, and fall back to a message while it is empty. The shortage table has one step more:
 * table window, then viewer, then warning.
 */
#include "logic/stock/ShortageReport.h"

#include "data/common/DbAccess.h"
#include "logic/stock/ProductNeed.h"
#include "logic/stock/StoreDocumentKinds.h"
#include "platform/core/Messages.h"
#include "platform/db/Database.h"
#include "platform/db/JetValue.h"
#include "platform/db/Recordset.h"

#include <QLocale>
#include <QStringList>
#include <algorithm>
#include <cmath>

QString ReportQuantity(double value)
{
    // The locale groups thousands with no-break spaces; they are removed, so 1234.5 is written
    // 1234,500 and not 1 234,500.
    return QLocale(QLocale::Russian, QLocale::Russia).toString(db::JetValue::roundHalfEven(value, 3), 'f', 3).remove(QChar(0xA0));
}

ReportTable ShortageTable(const ShortageReport& report)
{
    // Both optional columns are settled over the whole report before any row is written, so
    // headings and rows have the same number of cells. One row that names a document is enough for
    // the column; the rows without one get an empty cell.
    const bool documents = std::any_of(report.rows.begin(), report.rows.end(), [](const ProductShortage& r) { return !r.document.isEmpty(); });
    const bool types = std::any_of(report.rows.begin(), report.rows.end(), [](const ProductShortage& r) { return !r.eaterType.isEmpty(); });
    ReportTable table;
    table.windowTitle = QStringLiteral("Нехватка продуктов");
    table.title = report.title;
    if (documents)
        table.headings << QStringLiteral("Документ");
    table.headings << QStringLiteral("Продукт");
    if (types)
        table.headings << QStringLiteral("Тип питающихся");
    table.headings << QStringLiteral("Ед. изм.");
    // Must be taken before the quantity headings are added: it is 2 with neither optional column,
    // 3 with one and 4 with both.
    const int firstNumber = static_cast<int>(table.headings.size());
    table.headings << QStringLiteral("Требуется") << report.issuedCaption << QStringLiteral("Не хватает");
    table.numberColumns = {firstNumber, firstNumber + 1, firstNumber + 2};
    for (const ProductShortage& row : report.rows) {
        QStringList cells;
        if (documents)
            cells << row.document;
        cells << row.product;
        if (types)
            cells << row.eaterType;
        // The shortage is what the need shown lacks of the issued quantity shown, so every row adds up.
        const double need = db::JetValue::roundHalfEven(row.need, 3);
        const double issued = db::JetValue::roundHalfEven(row.issued, 3);
        // A need of 1.0006 and an issue of 0.5004 show as 1,001, 0,500 and 0,501; the raw
        // difference, 0.5002, would show as 0,500 and not add up.
        cells << row.unit << ReportQuantity(need) << ReportQuantity(issued) << ReportQuantity(need - issued);
        table.rows << cells;
    }
    return table;
}

QString DayNeedShortageQuestion(const std::vector<ProductShortage>& rows)
{
    struct Line {
        QString document, product, unit;
        double need = 0, issued = 0;
    };
    // A vector searched in order, not a map, keeps the lines in the order in which the rows first
    // name them.
    std::vector<Line> lines;
    for (const ProductShortage& row : rows) {
        // The unit is part of the key, so quantities in different units are not added together.
        // The eater type is left out of it, which is what joins the rows of one product.
        auto it = std::find_if(lines.begin(), lines.end(),
                               [&](const Line& l) { return l.document == row.document && l.product == row.product && l.unit == row.unit; });
        // A new line starts with zero quantities and the row is added below like any other. The
        // iterator is taken from insert, as the vector may have moved its storage.
        if (it == lines.end())
            it = lines.insert(lines.end(), Line{row.document, row.product, row.unit});
        it->need += row.need;
        it->issued += row.issued;
    }
    constexpr size_t kShown = 25;
    const auto withUnit = [](double quantity, const QString& unit) {
        return unit.isEmpty() ? ReportQuantity(quantity) : ReportQuantity(quantity) + QLatin1Char(' ') + unit;
    };
    QStringList texts;
    for (size_t i = 0; i < lines.size() && i < kShown; ++i) {
        const Line& l = lines[i];
        // All four texts go into one arg() call, so a percent sign in a product name is not taken
        // for a placeholder.
        texts << QStringLiteral("\"%1\"%2: требуется %3, на складе %4")
                     .arg(l.product, l.document.isEmpty() ? QString() : QStringLiteral(" (") + l.document + QLatin1Char(')'),
                          withUnit(l.need, l.unit), withUnit(l.issued, l.unit));
    }
    // With 27 lines the question lists 25 and ends with a count of 2.
    if (lines.size() > kShown)
        texts << QStringLiteral("и еще продуктов: %1").arg(lines.size() - kShown);
    return QStringLiteral("На новую дату на складе не хватает того, что требуется на день:\n%1\n\nПродолжить? Расход выдаст только то, "
                          "что есть на складе, из партий, срок реализации которых не истек.")
        .arg(texts.join(QLatin1Char('\n')));
}

// The heading line is written even when there are no rows; an empty title leaves no blank line
// before it.
QString ReportTableText(const ReportTable& table)
{
    QStringList lines;
    if (!table.title.isEmpty())
        lines << table.title;
    lines << table.headings.join(QLatin1Char('\t'));
    for (const QStringList& row : table.rows)
        lines << row.join(QLatin1Char('\t'));
    return lines.join(QLatin1Char('\n'));
}

QString ShortageReportText(const ShortageReport& report)
{
    return ReportTableText(ShortageTable(report));
}

std::vector<ProductShortage> ShortagesFromGrams(db::Database& database,
                                                const std::map<long long, std::pair<double, double>>& grams,
                                                const QString& document)
{
    std::vector<ProductShortage> rows;
    // Without products the query below would have an empty list after "in".
    if (grams.empty())
        return rows;
    db::SqlParams ids;
    for (const auto& entry : grams)
        ids.push_back(entry.first);
    struct Product {
        QString name;
        QString unit;
        double factor = 1;
        int digits = 3;   // the product's decimals, as its need is rounded
    };
    std::map<long long, Product> products;
    // The left join keeps a product that has no unit; its name is still found and its factor falls
    // back to 1.
    auto rs = database.openRecordset(QStringLiteral("select p.id, p.pname, e.ename, e.koef, p.rule_okr from products as p left join "
                                                    "ed_izmer as e on p.id_ed_izmer=e.id where p.id in %1")
                                         .arg(db::ParameterList(qsizetype(ids.size()))),
                                     db::RecordsetType::Snapshot, ids);
    for (; !rs->eof(); rs->moveNext()) {
        // A missing or zero koef becomes 1, so the quantity stays in grams and the division below
        // cannot be by zero.
        const double factor = db::JetValue::toNumber(rs->value(3)).value_or(0.0);
        products[static_cast<long long>(db::JetValue::toNumber(rs->value(0)).value_or(0))] = {
            db::JetValue::toText(rs->value(1)), db::JetValue::toText(rs->value(2)), factor == 0 ? 1.0 : factor,
            ProductQuantityDigits(rs->value(4))};
    }
    for (const auto& [productId, needIssued] : grams) {
        // A product no longer in the table still gets its row, named by its id, in grams and to
        // three decimals.
        const Product p = products.count(productId) ? products[productId] : Product{QStringLiteral("Продукт %1").arg(productId), {}, 1};
        // The need rounded as every need of the product is (a piece product's to the next whole piece) and
        // what was issued at the product's decimals: the shortage is their difference at that rounding.
        ProductShortage row{productId, p.name, p.unit, needs::DayNeed(needIssued.first / p.factor, p.digits),
                            db::JetValue::roundHalfEven(needIssued.second / p.factor, p.digits)};
        // What the product's rounding does not show is no shortage.
        if (db::JetValue::roundHalfEven(row.need - row.issued, 3) <= 0)
            continue;
        row.document = document;
        rows.push_back(row);
    }
    // The rows arrive in order of product id, from the map, and the stable sort keeps that order
    // among equal names.
    std::stable_sort(rows.begin(), rows.end(),
                     [](const ProductShortage& a, const ProductShortage& b) { return a.product.localeAwareCompare(b.product) < 0; });
    return rows;
}

QString StoreDocumentName(db::Database& database, int kind, long long documentId)
{
    const StoreKind* k = storeKind(kind);
    // Gives an empty name for an unknown kind and for one without a date field, such as the food
    // norms.
    if (!k || k->dateField.isEmpty())
        return {};
    // Table and field names come from the fixed list of kinds and only the id is bound as a
    // parameter. The number is read from №docum, the column expenses, receipts, write-offs and
    // orders share.
    auto rs = database.openRecordset(QStringLiteral("select [№docum], %1 from %2 where id=?").arg(k->dateField, k->headerTable),
                                     db::RecordsetType::Snapshot, {documentId});
    if (rs->eof())
        return {};
    const std::optional<double> date = db::JetValue::toDateNumber(rs->value(1));
    return QStringLiteral("%1 № %2 от %3")
        .arg(k->caption, db::JetValue::toText(rs->value(0)),
             date ? db::JetValue::fromJetDate(*date).date().toString(QStringLiteral("dd.MM.yyyy")) : QString());
}

QString ReissueQuestion(const ReissueReport& report, const QDate& from)
{
    // A re-issue of a year names hundreds of documents: the question names the first ones and counts the
    // rest, so that it keeps to the screen with its buttons; the table shown after the re-issue lists
    // every document that changed.
    constexpr int kNamed = 10;
    // Twelve documents give ten names and " и еще 2"; ten or fewer are all named.
    QString documents = report.documents.mid(0, kNamed).join(QStringLiteral(", "));
    if (report.documents.size() > kNamed)
        documents += QStringLiteral(" и еще %1 (все изменения будут показаны таблицей)").arg(report.documents.size() - kNamed);
    return QStringLiteral("Изменения этого документа затрагивают партионный учет продуктов на складе. Программа заново "
                          "выдаст продукты по документам, начиная с даты %1, в порядке дат; изменятся документы: %2. "
                          "Выполнить?")
        .arg(from.toString(QStringLiteral("dd.MM.yyyy")), documents);
}

ReportTable ReissueTable(const ReissueReport& report, const QString& title)
{
    ReportTable table;
    table.windowTitle = QStringLiteral("Документы, выданные заново");
    table.title = title;
    table.headings = QStringList{QStringLiteral("Документ"), QStringLiteral("Продукт"), QStringLiteral("Ед. изм."),
                                 QStringLiteral("Было"), QStringLiteral("Стало"), QStringLiteral("Не хватает"),
                                 QStringLiteral("Партии")};
    // «Было», «Стало» and «Не хватает»; this table has no optional columns, so the positions are
    // fixed. Moving a heading means changing them.
    table.numberColumns = {3, 4, 5};
    for (const ReissueChange& c : report.changes)
        table.rows << QStringList{c.document, c.product, c.unit, ReportQuantity(c.before), ReportQuantity(c.after),
                                  ReportQuantity(c.missing), c.batchesAfter};
    return table;
}

std::function<void(const ShortageReport&)>& shortageReportViewer()
{
    // Created on the first call, so it can be assigned during start-up whatever the order of
    // static initialisation. The caller gets the variable itself and installs a viewer by
    // assigning to it.
    static std::function<void(const ShortageReport&)> viewer;
    return viewer;
}

void ShowShortageReport(const ShortageReport& report)
{
    if (report.empty())
        return;
    if (shortageReportViewer())
        shortageReportViewer()(report);
    else
        Messages::warning(ShortageReportText(report));
}

std::function<void(const ShortageReport&)>& shortageTableWindow()
{
    static std::function<void(const ShortageReport&)> window;
    return window;
}

void ShowShortageTable(const ShortageReport& report)
{
    // An empty report goes to the table window as well; only the fallback, ShowShortageReport,
    // leaves it unshown.
    if (shortageTableWindow())
        shortageTableWindow()(report);
    else
        ShowShortageReport(report);
}

std::function<void(const ReportTable&)>& reportTableWindow()
{
    static std::function<void(const ReportTable&)> window;
    return window;
}

void ShowReportTable(const ReportTable& table)
{
    if (table.rows.isEmpty())
        return;
    // Unlike a shortage, this has no viewer in between: without a window the text goes straight to
    // an information message.
    if (reportTableWindow())
        reportTableWindow()(table);
    else
        Messages::info(ReportTableText(table));
}
