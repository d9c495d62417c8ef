/*
 * Loads three separate sections of a legal-act document into the database: vitamin flags, the
 * distribution of nutrients between meals and product replacements. Each entry point looks up its
 * section and leaves the database alone when there is none. The last two fill a pending row from
 * an entry's child elements and then store or cancel it, while vitamins only have a flag changed
 * on rows that exist. Conversion failures of optional fields are swallowed; other database errors
 * pass to the caller with earlier rows already written, so the caller has to undo them.
 */
#include "logic/exchange/LegalActTables.h"

#include "data/common/DbAccess.h"
#include "logic/exchange/PackageText.h"
#include "platform/db/Database.h"
#include "platform/db/DbError.h"
#include "platform/db/Recordset.h"

#include <QSet>

namespace {

// Any other kind text, an empty one too, counts as a school.
const QString kKindergarten = QStringLiteral("Детский сад");

bool flagOf(const QString& text) { return text.toLower() == QLatin1String("true"); }

// Stores a text in a field of that name when the table has one; a text it cannot take leaves it unset.
void setIfField(db::Recordset& rs, const QString& name, const QString& text)
{
    // Element names serve as column names here, so an element without a matching column is dropped
    // and does not fail the row.
    if (!rs.hasField(name))
        return;
    try {
        rs.setValue(name, text);
    } catch (const db::ConversionError&) {
    }
}

// The first child's text of an element, "" when it has none (the kind of a distribution row).
QString firstChildText(const XmlNode& node)
{
    const QList<XmlNode> children = node.childNodes();
    return children.isEmpty() ? QString() : children.front().text();
}

// Finds the meal by its lower-cased name or adds it, and returns its id. The time is set only on a
// new meal; a stored one keeps its own.
long long mealId(db::Database& database, const XmlNode& eating)
{
    const QList<XmlNode> parts = elementChildren(eating);
    const QString name = parts.isEmpty() ? QString() : parts[0].text();
    const QString sql = QStringLiteral("SELECT * FROM eating WHERE lcase(ename) = ?");
    if (DbRecordCount(&database, sql, {name.toLower()}) > 0)
        return DbLookupValue(&database, sql, QStringLiteral("id"), {name.toLower()}).toLongLong();
    auto rs = packageNewRows(database, QStringLiteral("eating"));
    rs->addNew();
    // The id is read before update(), so it must already be assigned when addNew() returns.
    const long long id = rs->value(QStringLiteral("id")).toLongLong();
    rs->setValue(QStringLiteral("ename"), name);
    if (parts.size() >= 2)
        setIfField(*rs, QStringLiteral("TIME"), parts[1].text());
    rs->update();
    return id;
}

// A pair already stored is not added again, so loading a package twice changes nothing.
bool replacementStored(db::Database& database, const db::Recordset& pending)
{
    // The order counts: A replaced by B and B replaced by A are two different pairs.
    return DbRecordCount(&database, QStringLiteral("SELECT * FROM replace WHERE id_product = ? AND id_product_replace = ?"),
                         {pending.value(QStringLiteral("id_product")).toLongLong(),
                          pending.value(QStringLiteral("id_product_replace")).toLongLong()}) > 0;
}

}  // namespace

void ImportVitaminFlags(db::Database& database, const XmlDocument& document)
{
    const XmlNode section = document.documentNode().selectSingleNode(QStringLiteral("//entities/vitamins"));
    // Without the section the file says nothing about vitamins, so the stored choice stays.
    if (section.isNull())
        return;
    // All flags are cleared first, so a vitamin the file leaves out ends up unused.
    database.execute(QStringLiteral("UPDATE vitamin SET ispCard = False WHERE ispCard = True"));
    for (const XmlNode& entry : elementChildren(section)) {
        const QList<XmlNode> parts = entry.childNodes();
        if (parts.isEmpty())
            continue;
        // The first child is the name and the second the flag; an entry with a name alone counts
        // as not used.
        const bool used = parts.size() >= 2 && flagOf(parts[1].text());
        auto rs = database.openRecordset(QStringLiteral("SELECT * FROM vitamin WHERE vname = ?"), db::RecordsetType::Dynaset,
                                         {parts[0].text()});
        if (rs->eof())
            continue;
        rs->edit();
        rs->setValue(QStringLiteral("ispCard"), used);
        rs->update();
    }
}

void ImportNutrientDistribution(db::Database& database, const XmlDocument& document)
{
    const XmlNode section = document.documentNode().selectSingleNode(QStringLiteral("//entities/rasps_calls"));
    if (section.isNull())
        return;
    const QList<XmlNode> entries = elementChildren(section);
    // Only the institution kinds the file holds are replaced: the school package must not wipe the
    // kindergarten distribution loaded before it.
    QSet<bool> kinds;
    for (const XmlNode& entry : entries)
        for (const XmlNode& child : elementChildren(entry))
            if (child.baseName() == QLatin1String("shname"))
                kinds.insert(firstChildText(child) != kKindergarten);
    // A file with kindergarten rows alone gives the set {false}, so rows with vidTipDovl true
    // survive. The deletes come before the first insert, or they would take the new rows with
    // them.
    for (bool school : kinds)
        database.execute(QStringLiteral("DELETE FROM RASPS_CALL WHERE vidTipDovl = ?"), {school});
    auto rs = packageNewRows(database, QStringLiteral("RASPS_CALL"));
    for (const XmlNode& entry : entries) {
        rs->addNew();
        bool valid = true;
        for (const XmlNode& child : elementChildren(entry)) {
            const QString name = child.baseName();
            if (name == QLatin1String("eating")) {
                const long long id = mealId(database, child);
                valid = valid && id != 0;
                rs->setValue(QStringLiteral("id_eating"), id);
            } else if (name == QLatin1String("status")) {
                rs->setValue(QStringLiteral("status"), flagOf(child.text()));
            } else if (name == QLatin1String("shname")) {
                rs->setValue(QStringLiteral("vidTipDovl"), firstChildText(child) != kKindergarten);
            } else {
                setIfField(*rs, name, child.text());
            }
        }
        if (valid)
            rs->update();
        else
            rs->cancelUpdate();
    }
}

void ImportReplacements(db::Database& database, const XmlDocument& document)
{
    const XmlNode section = document.documentNode().selectSingleNode(QStringLiteral("//entities/replaces"));
    if (section.isNull())
        return;
    auto rs = packageNewRows(database, QStringLiteral("replace"));
    for (const XmlNode& entry : elementChildren(section)) {
        rs->addNew();
        bool valid = true;
        for (const XmlNode& child : elementChildren(entry)) {
            const QString name = child.baseName();
            if (name == QLatin1String("pname") || name == QLatin1String("pname_replace")) {
                const long long id =
                    DbLookupValue(&database, QStringLiteral("SELECT * FROM products WHERE PNAME = ?"), QStringLiteral("id"), {child.text()})
                        .toLongLong();

                // One unknown product drops the whole row, even when the other one is found.
                valid = valid && id > 0;
                rs->setValue(name == QLatin1String("pname") ? QStringLiteral("id_product") : QStringLiteral("id_product_replace"), id);
            } else {
                setIfField(*rs, name, child.text());
            }
        }
        // The pair is read back from the pending row, so this check has to follow the loop over
        // the children. A pair already stored keeps its own weights.
        if (valid && !replacementStored(database, *rs))
            rs->update();
        else
            rs->cancelUpdate();
    }
}
