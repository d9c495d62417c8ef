#pragma once
#include <QByteArray>
#include <QString>

#include <pugixml.hpp>

// Helpers for the XML parts of office files: element lookup by local name (files written by other
// programs may put a prefix on every element), serialisation and escaping for the writers.
namespace ooxml {

// The name without its prefix: "x:row" → "row".
const char* localName(const char* name);
bool is(pugi::xml_node node, const char* local);
pugi::xml_node child(pugi::xml_node parent, const char* local);
pugi::xml_node nextSibling(pugi::xml_node node, const char* local);
// The element's prefix with its colon ("x:"), or "" for none.
QByteArray prefixOf(pugi::xml_node node);

// Loads a part; false when it is not well-formed XML or is nested deeper than XmlDocument::kMaxDepth
// (the document is then empty).
bool load(pugi::xml_document& doc, const QByteArray& xml);
// The document as UTF-8 with the standalone declaration office programs expect.
QByteArray save(const pugi::xml_document& doc);
QByteArray nodeText(pugi::xml_node node);

// Text escaped for an XML element or attribute value, appended to `out`.
void appendEscaped(QByteArray& out, const QString& text);

// The part a relationship target names, resolved against the folder of the part holding it:
// ("xl/workbook.xml", "worksheets/sheet1.xml") → "xl/worksheets/sheet1.xml".
QString resolveTarget(const QString& sourcePart, const QString& target);
// "xl/workbook.xml" → "xl/_rels/workbook.xml.rels".
QString relsPartOf(const QString& part);

} // namespace ooxml
