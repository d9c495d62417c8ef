#pragma once
#include "platform/xml/XmlDocument.h"

#include <QList>
#include <QString>

// Small helpers the package imports share: a name as a double-quoted Jet SQL literal, and the element
// children of a node (comments and text left out).

QString packageQuoted(const QString& text);
QList<XmlNode> elementChildren(const XmlNode& node);
