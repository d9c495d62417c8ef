#pragma once
#include "platform/xml/XmlDocument.h"

#include <QString>

// Finding one element of a loaded package file by its path from the root element, such as
// "entities/recipe/author" below one recipe, and the node path that the lookup compares.

// The node names from the root element down to `node`, joined by "/" ("entities/recipe/number").
// "" for a null node or one lying 2000 or more levels below the root element.
QString XmlNodePath(const XmlNode& node);

// True when the node carries at least one attribute; false for nodes that cannot carry any.
bool XmlHasAttributes(const XmlNode& node);

// The first element of `start`'s subtree, `start` included, in document order, whose node path is
// `path` (always written from the root element). Names compare exactly, case and prefix included.
// A matching element's own descendants are not searched. A null node when nothing matches.
XmlNode FindXmlElementByPath(const XmlNode& start, const QString& path);

// The full walk of FindXmlElementByPath: the same search through the whole subtree, with the path's
// last step given.
XmlNode FindXmlElementByPathFrom(const XmlNode& element, const QString& lastStep, const QString& path);
