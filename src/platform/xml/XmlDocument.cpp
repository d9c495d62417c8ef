/*
 * Loads XML into a pugixml tree and reads it through XmlNode, a light handle that does not own
 * what it points at. Loading first brings the bytes to an encoding the parser takes, then parses,
 * then refuses a tree that is too deep. A file is parsed in its own buffer first, and only when
 * that fails is it read again and parsed from a copy to describe the error. Handles from an
 * earlier load become invalid with the next load or when the document is destroyed.
 */
#include "platform/xml/XmlDocument.h"

#include <cstring>

#include "platform/xml/XmlEncoding.h"

#include <QFile>
#include <QFileInfo>

#include <exception>

namespace {

// The defaults drop the declaration, comments and processing instructions; they are asked for here
// because childNodes() and nodeName() report them.
constexpr unsigned kParseOptions =
    pugi::parse_default | pugi::parse_declaration | pugi::parse_comments | pugi::parse_pi;

QString reasonText(pugi::xml_parse_status status)
{
    switch (status) {
    case pugi::status_file_not_found: return QStringLiteral("файл не найден");
    case pugi::status_io_error: return QStringLiteral("ошибка чтения файла");
    case pugi::status_out_of_memory: return QStringLiteral("недостаточно памяти");
    case pugi::status_unrecognized_tag: return QStringLiteral("неверный тег");
    case pugi::status_bad_pi: return QStringLiteral("неверная инструкция обработки или объявление XML");
    case pugi::status_bad_comment: return QStringLiteral("неверный комментарий");
    case pugi::status_bad_cdata: return QStringLiteral("неверный раздел CDATA");
    case pugi::status_bad_doctype: return QStringLiteral("неверное объявление типа документа");
    case pugi::status_bad_pcdata: return QStringLiteral("неверный текст");
    case pugi::status_bad_start_element: return QStringLiteral("неверный открывающий тег");
    case pugi::status_bad_attribute: return QStringLiteral("неверный атрибут");
    case pugi::status_bad_end_element: return QStringLiteral("неверный закрывающий тег");
    case pugi::status_end_element_mismatch: return QStringLiteral("закрывающий тег не соответствует открывающему");
    case pugi::status_no_document_element: return QStringLiteral("в документе нет корневого элемента");
    // Takes the statuses that have no wording of their own, so a failed parse always gets a
    // reason.
    default: return QStringLiteral("внутренняя ошибка разбора");
    }
}

// The node after `node` in document order below `top`, its subtree skipped when `enter` is false;
// null after the last one. Walks by the tree's links, so any depth costs no stack.
pugi::xml_node nextInOrder(pugi::xml_node node, pugi::xml_node top, bool enter)
{
    // If `top` holds A and B, and A holds C, the walk from A goes to C, then climbs back to A and
    // on to B, then climbs to `top` and ends.
    if (enter) {
        if (const pugi::xml_node child = node.first_child())
            return child;
    }
    // The test against `top` comes before its sibling is looked at; otherwise the walk would run
    // on into nodes outside the subtree.
    for (; node && node != top; node = node.parent()) {
        if (const pugi::xml_node sibling = node.next_sibling())
            return sibling;
    }
    return {};
}

void appendText(pugi::xml_node top, QByteArray& out)
{
    // Only elements are entered, and comments and processing instructions add nothing to the text.
    for (pugi::xml_node n = top.first_child(); n; n = nextInOrder(n, top, n.type() == pugi::node_element)) {
        if (n.type() == pugi::node_pcdata || n.type() == pugi::node_cdata)
            out.append(n.value());
    }
}

} // namespace

pugi::xml_node XmlNodeBeyondDepth(const pugi::xml_document& doc, int limit)
{
    // The library's own walk: it steps through the nodes without a call per step, and a file is walked
    // once for every load.
    struct Walker : pugi::xml_tree_walker {
        int limit = 0;
        pugi::xml_node deep;
        bool for_each(pugi::xml_node& node) override
        {
            // depth() counts the document's own children as 0.
            if (depth() + 1 <= limit)
                return true;
            // With a limit of 10000 a node at depth() 9999 still passes and one at 10000 stops
            // here. Returning false ends the walk, so this is the first such node in document
            // order.
            deep = node;
            return false;
        }
    } walker;
    walker.limit = limit;
    // Copies only the handle, which a const document needs for traverse(); the tree itself is
    // shared.
    pugi::xml_node(doc).traverse(walker);
    return walker.deep;
}

QString XmlNode::nodeName() const
{
    switch (m_node.type()) {
    case pugi::node_element:
    case pugi::node_pi:
        return xmlText(m_node.name());
    case pugi::node_pcdata: return QStringLiteral("#text");
    case pugi::node_cdata: return QStringLiteral("#cdata-section");
    case pugi::node_comment: return QStringLiteral("#comment");
    case pugi::node_document: return QStringLiteral("#document");
    case pugi::node_declaration: return QStringLiteral("xml");
    case pugi::node_doctype: return QStringLiteral("#doctype");
    default: return {};
    }
}

QString XmlNode::baseName() const
{
    const QString name = nodeName();
    // Only elements lose a prefix; a processing instruction's name is returned whole even if it
    // holds a colon.
    if (!isElement())
        return name;
    const qsizetype colon = name.indexOf(QLatin1Char(':'));
    return colon < 0 ? name : name.mid(colon + 1);
}

bool XmlNode::isNamed(const char* localName) const
{
    if (m_node.type() != pugi::node_element)
        return false;
    // Compares the parser's own bytes, so no QString is made; `localName` must therefore be UTF-8.
    const char* name = m_node.name();
    if (const char* colon = std::strchr(name, ':'))
        name = colon + 1;
    return std::strcmp(name, localName) == 0;
}

QList<XmlNode> XmlNode::childNodes() const
{
    QList<XmlNode> out;
    for (pugi::xml_node child = m_node.first_child(); child; child = child.next_sibling())
        out.append(XmlNode(child));
    return out;
}

QList<XmlNode> XmlNode::childElements(const QString& name) const
{
    QList<XmlNode> out;
    const QByteArray n = name.toUtf8();
    // pugixml compares the whole name, so "item" does not find "ns:item"; isNamed() is the test
    // that ignores prefixes.
    for (pugi::xml_node child = m_node.child(n.constData()); child; child = child.next_sibling(n.constData()))
        out.append(XmlNode(child));
    return out;
}

XmlNode XmlNode::firstChildElement(const QString& name) const
{
    return XmlNode(m_node.child(name.toUtf8().constData()));
}

XmlNode XmlNode::nextInOrder(const XmlNode& top, bool enter) const
{
    // The leading :: picks the free function above, which the member of the same name would
    // otherwise hide.
    return XmlNode(::nextInOrder(m_node, top.m_node, enter));
}

QString XmlNode::text() const
{
    // The usual element holds one text or none: read without gathering it first.
    if (m_node.type() == pugi::node_element) {
        const pugi::xml_node only = m_node.first_child();
        if (!only)
            return QString();
        // A second child of any kind, even a comment, sends the element to the gathering path
        // below, since more text may follow it.
        if ((only.type() == pugi::node_pcdata || only.type() == pugi::node_cdata) && !only.next_sibling()) {
            const char* value = only.value();
            if (!*value)
                return QString();
            // A text that begins and ends with a letter, a digit or a sign (or a Cyrillic letter) has
            // nothing to trim: it is converted without looking for spaces a second time.
            const size_t length = std::strlen(value);
            // Covers bytes 0x21 to 0x7F, which leaves out the space, tab and line breaks.
            const auto plainEnd = [](unsigned char c) { return c > 0x20 && c < 0x80; };
            // These lead bytes start U+0400 to U+047F, a range without any space character. Other
            // non-ASCII bytes take the trimming path, because a no-break space (C2 A0) is one that
            // trimmed() removes.
            const auto cyrillicLead = [](unsigned char c) { return c == 0xD0 || c == 0xD1; };
            const auto* bytes = reinterpret_cast<const unsigned char*>(value);
            const bool plainStart = plainEnd(bytes[0]) || cyrillicLead(bytes[0]);
            // The last character is judged by its final two bytes: "мир" ends in D1 80, a lead
            // byte and a continuation byte. The length test keeps a one-byte text from reading
            // before its start.
            const bool plainFinish = plainEnd(bytes[length - 1]) || (length >= 2 && cyrillicLead(bytes[length - 2]) && bytes[length - 1] >= 0x80);
            if (plainStart && plainFinish)
                return QString::fromUtf8(value, qsizetype(length));
            return QString::fromUtf8(value, qsizetype(length)).trimmed();
        }
    }
    // The pieces are joined before trimming, so spaces where two texts meet are kept and only the
    // outer ends are cut. A null node gives an empty string.
    QByteArray out;
    if (m_node.type() == pugi::node_pcdata || m_node.type() == pugi::node_cdata)
        out = m_node.value();
    else
        appendText(m_node, out);
    return QString::fromUtf8(out).trimmed();
}

QString XmlNode::attribute(const QString& name) const
{
    // A missing attribute reads as an empty string, just like one that is present but empty;
    // hasAttribute() tells them apart.
    return xmlText(m_node.attribute(name.toUtf8().constData()).value());
}

bool XmlNode::hasAttribute(const QString& name) const
{
    return m_node.attribute(name.toUtf8().constData());
}

QList<QPair<QString, QString>> XmlNode::attributes() const
{
    QList<QPair<QString, QString>> out;
    for (pugi::xml_attribute a = m_node.first_attribute(); a; a = a.next_attribute())
        out.append({xmlText(a.name()), xmlText(a.value())});
    return out;
}

QList<XmlNode> XmlNode::selectNodes(const QString& xpath) const
{
    QList<XmlNode> out;
    if (!m_node)
        return out;
    // pugixml throws on an expression it cannot compile, and the caller gets an empty list in
    // place of the exception.
    try {
        const pugi::xpath_node_set set = m_node.select_nodes(xpath.toUtf8().constData());
        for (const pugi::xpath_node& n : set) {
            // An expression may also select attributes; those have no node of their own and are
            // left out.
            if (n.node())
                out.append(XmlNode(n.node()));
        }
    } catch (const std::exception&) {
        out.clear();
    }
    return out;
}

XmlNode XmlNode::selectSingleNode(const QString& xpath) const
{
    const QList<XmlNode> all = selectNodes(xpath);
    return all.isEmpty() ? XmlNode() : all.first();
}

XmlDocument::XmlDocument() : m_doc(std::make_unique<pugi::xml_document>()) {}

bool XmlDocument::load(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        m_doc->reset();
        // A file that exists but cannot be opened counts as a read error, not as a missing one.
        m_errorCode = f.exists() ? pugi::status_io_error : pugi::status_file_not_found;
        m_errorReason = reasonText(static_cast<pugi::xml_parse_status>(m_errorCode));
        m_errorLine = 0;
        return false;
    }
    const QString fileName = QFileInfo(path).fileName();
    // The usual case ends here with one read and no second copy of the text held for the parser.
    if (loadText(f.readAll(), fileName, true))
        return true;
    // The error is told from the text as it was read.
    if (!f.seek(0))
        return false;
    return loadText(f.readAll(), fileName, false);
}

bool XmlDocument::loadText(const QByteArray& text)
{
    // Takes the copying path, so the caller's bytes stay untouched, and with no file name the
    // reasons mention none.
    return loadText(text, QString(), false);
}

bool XmlDocument::loadText(QByteArray text, const QString& fileName, bool inPlace)
{
    // The old tree goes first: when it was built in place, its names and values point into m_text,
    // which is released next.
    m_doc->reset();
    m_text.clear();
    QString why;
    std::optional<XmlUtf8> utf8 = xmlTextAsUtf8(text, &why);
    if (!utf8) {
        m_errorCode = kEncodingError;
        m_errorReason = fileName.isEmpty() ? why : QStringLiteral("в файле «%1» ").arg(fileName) + why;
        m_errorLine = 0;
        return false;
    }
    if (inPlace) {
        // The only reference left to the text, so that it is not copied when written to.
        const pugi::xml_encoding encoding = utf8->wide ? pugi::encoding_auto : pugi::encoding_utf8;
        m_text = std::move(utf8->text);
        utf8.reset();
        text.clear();
        // From here the tree's strings may lie inside m_text, so it must not be changed or
        // released while the tree is in use. Wide text is converted by the parser first.
        const pugi::xml_parse_result r =
            m_doc->load_buffer_inplace(m_text.data(), static_cast<size_t>(m_text.size()), kParseOptions, encoding);
        // Depth is checked before finish(), because finish() records success and clears the error
        // fields.
        if (r && !XmlNodeBeyondDepth(*m_doc, kMaxDepth))
            return finish(r, m_text.constData(), static_cast<size_t>(m_text.size()));
        // The same order as at the start: the tree is dropped before the buffer it may point into.
        m_doc->reset();
        m_text.clear();
        m_errorCode = r ? kTooDeep : r.status;
        return false;
    }
    const QByteArray& parsed = utf8->text;
    const pugi::xml_parse_result r = m_doc->load_buffer(parsed.constData(), static_cast<size_t>(parsed.size()), kParseOptions,
                                                        utf8->wide ? pugi::encoding_auto : pugi::encoding_utf8);
    // On success this sets the error code to 0; a tree that proves too deep then overwrites it
    // below.
    if (!finish(r, parsed.constData(), static_cast<size_t>(parsed.size())))
        return false;
    if (const pugi::xml_node deep = XmlNodeBeyondDepth(*m_doc, kMaxDepth)) {
        // Refused, so that no reader of the tree can be led to exhaust the stack.
        m_errorCode = kTooDeep;
        // The offset must be taken before the reset further down, which frees the node that `deep`
        // points at.
        m_errorLine = lineAt(parsed.constData(), static_cast<size_t>(parsed.size()), deep.offset_debug());
        m_errorReason = QStringLiteral("элементы вложены глубже %1 уровней (строка %2)").arg(kMaxDepth).arg(m_errorLine);
        if (!fileName.isEmpty())
            m_errorReason = QStringLiteral("в файле «%1» ").arg(fileName) + m_errorReason;
        m_doc->reset();
        return false;
    }
    return true;
}

int XmlDocument::lineAt(const char* data, size_t size, ptrdiff_t offset)
{
    int line = 1;
    const size_t end = offset < 0 ? 0 : std::min(size, static_cast<size_t>(offset));
    for (size_t i = 0; i < end; ++i)
        line += data[i] == '\n';
    return line;
}

// Turns a parse result into the error fields. `data` must be the very bytes that were parsed,
// since result.offset counts from their start.
bool XmlDocument::finish(const pugi::xml_parse_result& result, const char* data, size_t size)
{
    if (result) {
        m_errorCode = 0;
        m_errorReason.clear();
        m_errorLine = 0;
        return true;
    }
    // Whatever was parsed before the error is discarded, so a failed load leaves an empty
    // document. The result is a separate value and stays readable after the reset.
    m_doc->reset();
    m_errorCode = result.status;
    m_errorLine = lineAt(data, size, result.offset);
    m_errorReason = reasonText(result.status) + QStringLiteral(" (строка %1)").arg(m_errorLine);
    return false;
}

XmlNode XmlDocument::documentElement() const
{
    // Picks the first element among the document's children, passing over the declaration and
    // comments; after a failed load this is a null node.
    return XmlNode(m_doc->document_element());
}
