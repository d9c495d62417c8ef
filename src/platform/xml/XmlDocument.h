#pragma once
#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>

#include <memory>
#include <pugixml.hpp>

// A read-only DOM over pugixml with the lookups the package imports use: the document element,
// child nodes (comments included), qualified and local names, the trimmed text of a subtree and the
// first or every match of a simple path such as "//entities/vitamins". Whitespace-only text
// between elements is dropped, so the root element follows the XML declaration directly.

class XmlNode {
public:
    XmlNode() = default;
    explicit XmlNode(pugi::xml_node node) : m_node(node) {}

    bool isNull() const { return !m_node; }
    bool isElement() const { return m_node.type() == pugi::node_element; }
    // The qualified name ("ns:name") of an element; "#text", "#comment", "#cdata-section",
    // "#document" and "xml" (the declaration) for the other kinds.
    QString nodeName() const;
    // The name without its namespace prefix.
    QString baseName() const;
    // Whether this is an element whose name without its namespace prefix is `localName` (what
    // baseName() == localName tells, without making a text of the name).
    bool isNamed(const char* localName) const;
    XmlNode parent() const { return XmlNode(m_node.parent()); }
    // Every child node in document order: elements, texts, comments, processing instructions.
    QList<XmlNode> childNodes() const;
    // The child elements named `name` (qualified), in document order.
    QList<XmlNode> childElements(const QString& name) const;
    XmlNode firstChildElement(const QString& name) const;
    // The node after this one in document order inside `top`'s subtree, this node's own subtree
    // skipped unless `enter`; a null node after the last. Walks by the tree's links, so a document
    // of any depth is walked without recursion.
    XmlNode nextInOrder(const XmlNode& top, bool enter = true) const;
    // The text of every text and CDATA node below this one run together, trimmed at both ends.
    QString text() const;
    QString attribute(const QString& name) const;
    bool hasAttribute(const QString& name) const;
    QList<QPair<QString, QString>> attributes() const;
    bool hasAttributes() const { return m_node.first_attribute(); }
    // Every node matching an XPath expression, in document order; nothing for an invalid one.
    QList<XmlNode> selectNodes(const QString& xpath) const;
    // The first match in document order, or a null node.
    XmlNode selectSingleNode(const QString& xpath) const;

    pugi::xml_node raw() const { return m_node; }
    bool operator==(const XmlNode& other) const { return m_node == other.m_node; }

private:
    pugi::xml_node m_node;
};

class XmlDocument {
public:
    XmlDocument();

    // Elements nested deeper than this below the document are refused: no package file comes near,
    // and a tree of any depth would otherwise be handed to every reader of it.
    static constexpr int kMaxDepth = 10000;

    // Loads a file or a text, replacing what was loaded before. The encoding the XML declaration
    // names is honoured (windows-1251, KOI8-R, ...; UTF-8 when none is named). Returns false on a
    // parse error, on text that is not in its encoding (kEncodingError) or on a document nested
    // deeper than kMaxDepth (kTooDeep, the reason naming the file), which errorCode(),
    // errorReason() and errorLine() then describe; the document is empty.
    bool load(const QString& path);
    bool loadText(const QByteArray& text);

    static constexpr int kEncodingError = 100;
    static constexpr int kTooDeep = 101;
    // 0 after a successful load, else the parser's status code, kEncodingError or kTooDeep (never 0).
    int errorCode() const { return m_errorCode; }
    // The parse error in Russian words, with the line where it was found.
    QString errorReason() const { return m_errorReason; }
    int errorLine() const { return m_errorLine; }

    // The root element, or a null node when nothing is loaded.
    XmlNode documentElement() const;
    // The document node itself (its children are the declaration, comments and the root element).
    XmlNode documentNode() const { return XmlNode(*m_doc); }

private:
    // `inPlace`: the document is built in `text` itself, which it keeps (no copy of the file's text);
    // the positions an error names are then those of the altered text, so a file with an error is
    // read again the other way.
    bool loadText(QByteArray text, const QString& fileName, bool inPlace);
    bool finish(const pugi::xml_parse_result& result, const char* data, size_t size);
    static int lineAt(const char* data, size_t size, ptrdiff_t offset);

    std::unique_ptr<pugi::xml_document> m_doc;
    QByteArray m_text;   // the text a document built in place lives in
    int m_errorCode = 0;
    QString m_errorReason;
    int m_errorLine = 0;
};

// The first node lying more than `limit` levels below the document, or a null node; the tree is
// walked without recursion. (pugixml itself recurses when it removes a subtree.)
pugi::xml_node XmlNodeBeyondDepth(const pugi::xml_document& doc, int limit);

// Reads pugixml's UTF-8 text into a QString.
inline QString xmlText(const char* utf8) { return QString::fromUtf8(utf8); }
