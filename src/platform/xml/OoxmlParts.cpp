/*
 * Finds elements, loads and serialises parts, and works out part names for office packages.
 * Lookups compare only the part of a name after its colon, so child() and nextSibling() both rest
 * on is(), which rests on localName(). Writing goes through ByteWriter, which gathers pugixml's
 * output in a QByteArray. Part names are handled as plain strings with forward slashes and no
 * leading slash.
 */
#include "platform/xml/OoxmlParts.h"
#include "platform/xml/XmlDocument.h"

#include <QStringList>

#include <cstring>

namespace ooxml {

const char* localName(const char* name)
{
    // The result points into `name` itself, so it lives only as long as that string.
    const char* colon = std::strchr(name, ':');
    return colon ? colon + 1 : name;
}

bool is(pugi::xml_node node, const char* local)
{
    // The type is checked first, so texts, comments and null nodes never match.
    return node.type() == pugi::node_element && std::strcmp(localName(node.name()), local) == 0;
}

pugi::xml_node child(pugi::xml_node parent, const char* local)
{
    for (pugi::xml_node n = parent.first_child(); n; n = n.next_sibling()) {
        if (is(n, local))
            return n;
    }
    // A null node stands for "not found", and a null parent leads here too, so lookups can be
    // chained without checks between them.
    return {};
}

pugi::xml_node nextSibling(pugi::xml_node node, const char* local)
{
    for (pugi::xml_node n = node.next_sibling(); n; n = n.next_sibling()) {
        if (is(n, local))
            return n;
    }
    return {};
}

QByteArray prefixOf(pugi::xml_node node)
{
    const char* colon = std::strchr(node.name(), ':');
    // The + 1 takes the colon along: in "x:row" it stands at index 1, so two bytes are kept.
    return colon ? QByteArray(node.name(), static_cast<qsizetype>(colon - node.name() + 1)) : QByteArray();
}

bool load(pugi::xml_document& doc, const QByteArray& xml)
{
    // Whitespace-only text is kept when it is the sole child of its element, so a cell text of one
    // space survives while indentation between elements is dropped.
    if (!doc.load_buffer(xml.constData(), static_cast<size_t>(xml.size()), pugi::parse_default | pugi::parse_ws_pcdata_single,
                         pugi::encoding_utf8))
        return false;
    if (XmlNodeBeyondDepth(doc, XmlDocument::kMaxDepth)) {
        doc.reset();
        return false;
    }
    return true;
}

namespace {
// `out` has no default and must be set before the writer is passed to print(), which may call
// write() several times for one node.
struct ByteWriter : pugi::xml_writer {
    QByteArray* out;
    void write(const void* data, size_t size) override
    {
        out->append(static_cast<const char*>(data), static_cast<qsizetype>(size));
    }
};
} // namespace

QByteArray save(const pugi::xml_document& doc)
{
    QByteArray out("<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\r\n");
    ByteWriter w;
    w.out = &out;
    for (pugi::xml_node n = doc.first_child(); n; n = n.next_sibling()) {
        // The declaration is already written above, and a second one would make the output
        // malformed.
        if (n.type() != pugi::node_declaration)
            n.print(w, "", pugi::format_raw, pugi::encoding_utf8);
    }
    return out;
}

// Returns the node's own markup, tags included, and not its text content. Raw format adds no
// indentation or line breaks.
QByteArray nodeText(pugi::xml_node node)
{
    QByteArray out;
    ByteWriter w;
    w.out = &out;
    node.print(w, "", pugi::format_raw, pugi::encoding_utf8);
    return out;
}

void appendEscaped(QByteArray& out, const QString& text)
{
    const QByteArray utf8 = text.toUtf8();
    // Going byte by byte is sound in UTF-8: the bytes of a multi-byte character are all 0x80 or
    // above and match none of the cases.
    for (char ch : utf8) {
        switch (ch) {
        case '&': out.append("&amp;"); break;
        case '<': out.append("&lt;"); break;
        case '>': out.append("&gt;"); break;
        case '"': out.append("&quot;"); break;
        // An XML parser turns a raw carriage return into a line feed, so only a character
        // reference brings it back intact.
        case '\r': out.append("&#13;"); break;
        default:
            // Control characters other than tab and line feed are not allowed in XML 1.0.
            if (static_cast<unsigned char>(ch) < 0x20 && ch != '\t' && ch != '\n')
                break;
            out.append(ch);
        }
    }
}

QString resolveTarget(const QString& sourcePart, const QString& target)
{
    // A leading slash means the target counts from the package root, and the source part's folder
    // plays no role.
    if (target.startsWith(QLatin1Char('/')))
        return target.mid(1);
    QStringList parts = sourcePart.split(QLatin1Char('/'));
    parts.removeLast();
    // For "xl/worksheets/sheet1.xml" and "../media/image1.png" the folder is xl, worksheets; the
    // ".." drops worksheets, giving "xl/media/image1.png". A ".." with no folder left is ignored.
    for (const QString& step : target.split(QLatin1Char('/'))) {
        if (step == QLatin1String(".."))
            parts.isEmpty() ? void() : parts.removeLast();
        else if (step != QLatin1String(".") && !step.isEmpty())
            parts.append(step);
    }
    return parts.join(QLatin1Char('/'));
}

QString relsPartOf(const QString& part)
{
    const qsizetype slash = part.lastIndexOf(QLatin1Char('/'));
    // Without a slash the index is -1, so the folder is empty and the whole name is kept: "a.xml"
    // gives "_rels/a.xml.rels", and an empty part gives "_rels/.rels".
    return part.left(slash + 1) + QStringLiteral("_rels/") + part.mid(slash + 1) + QStringLiteral(".rels");
}

} // namespace ooxml
