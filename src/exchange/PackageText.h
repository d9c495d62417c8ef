#pragma once
#include "platform/xml/XmlDocument.h"

#include <QList>
#include <QString>

// Small helpers the package imports share: a name as a double-quoted Jet SQL literal, the element
// children of a node (comments and text left out), a descendant by name and an id by name.

namespace db {
class Database;
}

QString packageQuoted(const QString& text);
QList<XmlNode> elementChildren(const XmlNode& node);
// The first descendant element named `name` below `node` (null when there is none).
XmlNode packageDescendant(const XmlNode& node, const char* name);
// The id of the first row of `table` whose `column` equals `name` (letter case ignored), 0 when none.
long long packageLookupId(db::Database& database, const char* table, const char* column, const QString& name);
