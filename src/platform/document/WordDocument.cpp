#include "platform/document/WordDocument.h"
#include "platform/xml/OoxmlParts.h"
#include "platform/zip/ZipArchive.h"

#include <QFileInfo>

#include <functional>
#include <pugixml.hpp>
#include <vector>

namespace {

struct Piece {
    pugi::xml_node t;  // a <w:t>
    qsizetype start;   // where its text starts in the paragraph's text
    QString text;
};

// The text elements of one paragraph, in order; text boxes inside it are paragraphs of their own.
void collectPieces(pugi::xml_node node, std::vector<Piece>& out, qsizetype& at)
{
    for (pugi::xml_node c = node.first_child(); c; c = c.next_sibling()) {
        if (c.type() != pugi::node_element)
            continue;
        if (ooxml::is(c, "txbxContent") || ooxml::is(c, "p"))
            continue;
        if (ooxml::is(c, "t")) {
            const QString text = QString::fromUtf8(c.child_value());
            out.push_back({c, at, text});
            at += text.size();
        } else {
            collectPieces(c, out, at);
        }
    }
}

void collectParagraphs(pugi::xml_node node, std::vector<pugi::xml_node>& out)
{
    for (pugi::xml_node c = node.first_child(); c; c = c.next_sibling()) {
        if (c.type() != pugi::node_element)
            continue;
        if (ooxml::is(c, "p"))
            out.push_back(c);
        collectParagraphs(c, out);
    }
}

void setText(pugi::xml_node t, const QString& text)
{
    t.text().set(text.toUtf8().constData());
    if (!t.attribute("xml:space"))
        t.append_attribute("xml:space").set_value("preserve");
}

// A text element holding line ends becomes texts with line breaks between them, in the same run.
void splitLines(pugi::xml_node t)
{
    QString text = QString::fromUtf8(t.child_value());
    if (!text.contains(QLatin1Char('\r')) && !text.contains(QLatin1Char('\n')))
        return;
    text.replace(QLatin1String("\r\n"), QLatin1String("\n")).replace(QLatin1Char('\r'), QLatin1Char('\n'));
    const QStringList lines = text.split(QLatin1Char('\n'));
    const QByteArray prefix = ooxml::prefixOf(t);
    setText(t, lines.first());
    pugi::xml_node after = t;
    for (qsizetype i = 1; i < lines.size(); ++i) {
        after = t.parent().insert_child_after((prefix + "br").constData(), after);
        pugi::xml_node next = t.parent().insert_child_after((prefix + "t").constData(), after);
        setText(next, lines.at(i));
        after = next;
    }
}

} // namespace

struct WordDocument::Impl {
    QList<ZipEntry> entries;
    QString mainPart;
    pugi::xml_document main;
    pugi::xml_document contentTypes;
};

WordDocument::WordDocument() : d(std::make_unique<Impl>()) {}
WordDocument::~WordDocument() = default;

std::unique_ptr<WordDocument> WordDocument::open(const QString& path, QString* error)
{
    auto fail = [&](const QString& why) {
        if (error)
            *error = why;
        return nullptr;
    };
    if (!QFileInfo(path).isFile())
        return fail(QStringLiteral("Файл «%1» не найден.").arg(path));
    QString why;
    auto entries = ZipArchive::readAll(path, &why);
    if (!entries)
        return fail(QStringLiteral("Файл «%1» не является документом Word (.docx): %2").arg(path, why));
    std::unique_ptr<WordDocument> doc(new WordDocument());
    doc->d->entries = std::move(*entries);
    auto part = [&](const QString& name) -> QByteArray {
        for (const ZipEntry& e : std::as_const(doc->d->entries)) {
            if (e.name == name)
                return e.data;
        }
        return {};
    };
    doc->d->mainPart = QStringLiteral("word/document.xml");
    pugi::xml_document rels;
    if (ooxml::load(rels, part(QStringLiteral("_rels/.rels")))) {
        for (pugi::xml_node r = rels.document_element().first_child(); r; r = r.next_sibling()) {
            if (QByteArray(r.attribute("Type").value()).endsWith("/officeDocument"))
                doc->d->mainPart = ooxml::resolveTarget(QString(), QString::fromUtf8(r.attribute("Target").value()));
        }
    }
    if (!ooxml::load(doc->d->main, part(doc->d->mainPart)) || !ooxml::is(doc->d->main.document_element(), "document")
        || !ooxml::load(doc->d->contentTypes, part(QStringLiteral("[Content_Types].xml"))))
        return fail(QStringLiteral("Файл «%1» не является документом Word (.docx).").arg(path));
    return doc;
}

int WordDocument::replaceText(const QString& text, const QString& value)
{
    if (text.isEmpty())
        return 0;
    std::vector<pugi::xml_node> paragraphs;
    collectParagraphs(d->main.document_element(), paragraphs);
    int count = 0;
    for (pugi::xml_node p : paragraphs) {
        qsizetype from = 0;
        for (;;) {
            std::vector<Piece> pieces;
            qsizetype length = 0;
            collectPieces(p, pieces, length);
            QString joined;
            for (const Piece& piece : pieces)
                joined += piece.text;
            const qsizetype found = joined.indexOf(text, from);
            if (found < 0)
                break;
            const qsizetype end = found + text.size();
            bool first = true;
            for (Piece& piece : pieces) {
                const qsizetype pieceEnd = piece.start + piece.text.size();
                if (pieceEnd <= found || piece.start >= end)
                    continue;
                // The first piece the occurrence touches takes the value; the others lose their share.
                const qsizetype cutFrom = std::max<qsizetype>(found, piece.start) - piece.start;
                const qsizetype cutTo = std::min(end, pieceEnd) - piece.start;
                QString updated = piece.text.left(cutFrom) + (first ? value : QString()) + piece.text.mid(cutTo);
                first = false;
                setText(piece.t, updated);
            }
            ++count;
            from = found + value.size();
        }
    }
    if (count > 0) {
        std::vector<pugi::xml_node> texts;
        for (pugi::xml_node p : paragraphs) {
            std::vector<Piece> pieces;
            qsizetype at = 0;
            collectPieces(p, pieces, at);
            for (const Piece& piece : pieces)
                texts.push_back(piece.t);
        }
        for (pugi::xml_node t : texts)
            splitLines(t);
    }
    return count;
}

QString WordDocument::plainText() const
{
    std::vector<pugi::xml_node> paragraphs;
    collectParagraphs(d->main.document_element(), paragraphs);
    QStringList lines;
    for (pugi::xml_node p : paragraphs) {
        QString line;
        std::function<void(pugi::xml_node)> walk = [&](pugi::xml_node n) {
            for (pugi::xml_node c = n.first_child(); c; c = c.next_sibling()) {
                if (c.type() != pugi::node_element || ooxml::is(c, "txbxContent") || ooxml::is(c, "p"))
                    continue;
                if (ooxml::is(c, "t"))
                    line += QString::fromUtf8(c.child_value());
                else if (ooxml::is(c, "br"))
                    line += QLatin1Char('\n');
                else
                    walk(c);
            }
        };
        walk(p);
        lines.append(line);
    }
    return lines.join(QLatin1Char('\n'));
}

bool WordDocument::save(const QString& path, QString* error)
{
    // A template's main part is declared as a template; the saved file is a document.
    bool typesChanged = false;
    for (pugi::xml_node o = d->contentTypes.document_element().first_child(); o; o = o.next_sibling()) {
        pugi::xml_attribute type = o.attribute("ContentType");
        const QByteArray value(type.value());
        if (value.contains("wordprocessingml.template.main+xml")) {
            type.set_value(QByteArray(value).replace("template.main+xml", "document.main+xml").constData());
            typesChanged = true;
        }
    }
    QList<ZipEntry> out;
    for (const ZipEntry& e : std::as_const(d->entries)) {
        if (e.name == d->mainPart)
            out.append({e.name, ooxml::save(d->main)});
        else if (typesChanged && e.name == QLatin1String("[Content_Types].xml"))
            out.append({e.name, ooxml::save(d->contentTypes)});
        else
            out.append(e);
    }
    QString why;
    if (!ZipArchive::write(path, out, &why)) {
        if (error)
            *error = QStringLiteral("Не удалось сохранить файл «%1»: %2").arg(path, why);
        return false;
    }
    return true;
}
