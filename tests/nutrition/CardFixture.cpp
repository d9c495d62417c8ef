/*
 * Inserts test rows into the database and keeps a second copy of the product and nested recipe
 * rows in m_rows. The ids handed back by the inserts link later rows to earlier ones. expand does
 * not read the database: it recurses through m_rows, so a row counts there if it came in through
 * productRow or nestedRow.
 */
#include "CardFixture.h"

long long CardFixture::unit(double koef)
{
    return m_d.insert(QStringLiteral("ed_izmer"), {{"koef", koef}}).toLongLong();
}

long long CardFixture::product(const QString& name, long long unit, QMap<QString, QVariant> fields)
{
    const long long id = m_d.insert(QStringLiteral("products"), {{"pname", name}, {"id_ed_izmer", unit}}).toLongLong();
    // The value is pasted into the statement as plain text: a number works as it is, while a
    // string would have to bring its own SQL quotes.
    for (auto it = fields.begin(); it != fields.end(); ++it)
        m_d.exec(QStringLiteral("UPDATE products SET [%1] = %2 WHERE id = %3").arg(it.key(), it.value().toString()).arg(id));
    return id;
}

long long CardFixture::card(const QString& name, QMap<QString, QVariant> fields)
{
    const long long id = m_d.insert(QStringLiteral("card_recipes"), {{"cname", name}}).toLongLong();
    for (auto it = fields.begin(); it != fields.end(); ++it)
        m_d.exec(QStringLiteral("UPDATE card_recipes SET [%1] = %2 WHERE id = %3").arg(it.key(), it.value().toString()).arg(id));
    return id;
}

long long CardFixture::eaterType(const QString& name, bool onAllowance, long long menuType)
{
    return m_d.insert(QStringLiteral("type_eating"),
                      {{"ename", name}, {"shname", name}, {"status", onAllowance ? -1 : 0}, {"id_type_menu", menuType}})
        .toLongLong();
}

void CardFixture::output(long long card, long long eaterType, int grams)
{
    m_d.insert(QStringLiteral("output"), {{"id_card_recipe", card}, {"id_type_eating", eaterType}, {"output1", grams}});
}

long long CardFixture::productRow(long long card, long long product, double brutto, double netto)
{
    m_rows.push_back({card, product, brutto, netto, false});
    return m_d
        .insert(QStringLiteral("recipes"), {{"id_card_recipes", card}, {"id_product", product}, {"brutto", brutto}, {"netto", netto},
                                            {"isCard", 0}, {"isComment", 0}, {"isVariant", 0}, {"id_MainCard", 0}})
        .toLongLong();
}

long long CardFixture::nestedRow(long long card, long long nestedCard, double brutto, double netto)
{
    // The id_product column holds a card id here. isCard = -1 marks it in the table and nested
    // marks it in m_rows, since a product and a card may share an id.
    m_rows.push_back({card, nestedCard, brutto, netto, true});
    return m_d
        .insert(QStringLiteral("recipes"), {{"id_card_recipes", card}, {"id_product", nestedCard}, {"brutto", brutto}, {"netto", netto},
                                            {"isCard", -1}, {"isComment", 0}, {"isVariant", 0}, {"id_MainCard", 0}})
        .toLongLong();
}

long long CardFixture::variantRow(long long card, long long mainRow, long long product, double brutto, double netto)
{
    // Not added to m_rows, so a variant is in the database but adds nothing to expand.
    return m_d
        .insert(QStringLiteral("recipes"), {{"id_card_recipes", card}, {"id_product", product}, {"brutto", brutto}, {"netto", netto},
                                            {"isCard", 0}, {"isComment", 0}, {"isVariant", -1}, {"id_MainCard", mainRow}})
        .toLongLong();
}

long long CardFixture::commentRow(long long card, long long mainRow, const QString& text)
{
    return m_d
        .insert(QStringLiteral("recipes"), {{"id_card_recipes", card}, {"id_product", 0}, {"comment", text}, {"isCard", 0},
                                            {"isComment", -1}, {"isVariant", 0}, {"id_MainCard", mainRow}})
        .toLongLong();
}

QMap<long long, std::pair<double, double>> CardFixture::expand(long long card, double grams) const
{
    QMap<long long, std::pair<double, double>> out;
    QList<long long> path;
    expandInto(card, grams, path, out);
    return out;
}

void CardFixture::expandInto(long long card, double grams, QList<long long>& path, QMap<long long, std::pair<double, double>>& out) const
{
    // The card joins the path before its rows are read, so a row nesting the card in itself is
    // skipped too. It leaves the path at the end, so two sibling rows may hold the same card and
    // both count.
    path.append(card);
    for (const Row& r : m_rows) {
        if (r.card != card)
            continue;
        const float brutto = float(r.brutto), netto = float(r.netto);
        if (!r.nested) {
            // Weights are per 100 g of card: brutto 50 in a card of 200 g adds 100. Repeated
            // products add up, starting from zero.
            out[r.item].first += brutto * grams / 100.0;
            out[r.item].second += netto * grams / 100.0;
        } else if (!path.contains(r.item)) {
            // A nested card is made in the net grams of its row: netto 40 at 100 g expands it for
            // 40 g, where a 10 g row adds 4.
            expandInto(r.item, netto * grams / 100.0, path, out);
        }
    }
    path.removeLast();
}
