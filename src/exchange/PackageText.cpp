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
