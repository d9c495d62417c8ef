/*
 * Builds the quoted names, child lists and id lookups with which package XML is matched to
 * database rows.
 */
#include "exchange/PackageText.h"

#include "data/common/DbAccess.h"

QString packageQuoted(const QString& text)
{
    return QLatin1Char('"') + SqlEscape(text) + QLatin1Char('"');
}

QList<XmlNode> elementChildren(const XmlNode& node)
{
    QList<XmlNode> result;
    for (const XmlNode& child : node.childNodes())
        if (child.isElement())
            result.append(child);
    return result;
}

XmlNode packageDescendant(const XmlNode& node, const char* name)
{
    return node.selectSingleNode(QStringLiteral(".//") + QString::fromLatin1(name));
}

long long packageLookupId(db::Database& database, const char* table, const char* column, const QString& name)
{
    // The three-argument arg fills all places in one pass, so a "%1" inside the name stays text.
    // An empty lookup value converts to 0.
    return DbLookupValue(&database,
                         QStringLiteral("SELECT id FROM %1 WHERE %2 = %3")
                             .arg(QString::fromLatin1(table), QString::fromLatin1(column), packageQuoted(name)),
                         QStringLiteral("id"))
        .toLongLong();
}
