// makemanual: turns the user manual's HTML source into the PDF that ships in the program folder, with
// the page index the program uses to open the manual at a chapter.
//
//   makemanual <source.html> <output.pdf> [<picture folder>...]
//
// The page is A4 with 20 mm margins and the page number at the foot; the document title is taken from the
// source's <title>. Pictures named in <img src="..."> are looked up beside the source, then in each
// picture folder (the screenshots made by the build). The contents list is made from the chapter
// headings: every <h2> that holds <a name="..."> is a chapter, listed with the page it starts on. The
// page index "<output>.pages" (the output's name with ".pages" for ".pdf") has a line per chapter: its
// anchor, a tab and its page; then a line per section (<h3> that holds <a name="...">) in the same form, so
// that a window can open the manual at a part of a chapter. The program's version, the first line of the file the environment variable
// KORVEL_VERSION_FILE names (the one the build writes), takes the place of <!-- version --> in the source.
//
// The PDF is navigable: each row of the contents links its chapter, each <a href="#anchor"> of the text
// leads to its anchor and "#page-N" to page N; the outline (bookmarks) lists every chapter with its
// sections (<h3>). The index takes the place of <!-- index -->: the terms of the comment
// "<!-- index-terms ... -->", a line each "Term | anchor; anchor", each with the places that explain it (the
// title of the section or chapter the anchor marks and its page), each place a link. The writer makes the links as URI
// actions; they are turned into destinations in the file and the outline is added, both as an
// incremental update of the PDF the writer made.
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QRegularExpression>
#include <QTextBlock>
#include <QTextDocument>
#include <QAbstractTextDocumentLayout>

#include <QTextCursor>
#include <QTextList>
#include <QTextLayout>

#include <cstdio>
#include <map>
#include <set>

namespace {

struct Chapter {
    QString anchor;
    QString heading;  // as written, with its number
    int page = 0;
};

// The chapters in source order: <h2 ...><a name="anchor"></a>heading</h2>.
std::vector<Chapter> chaptersOf(const QString& html)
{
    std::vector<Chapter> chapters;
    static const QRegularExpression h2(QStringLiteral("<h2[^>]*>\\s*<a name=\"([^\"]+)\"></a>(.*?)</h2>"),
                                       QRegularExpression::DotMatchesEverythingOption);
    for (auto it = h2.globalMatch(html); it.hasNext();) {
        const auto m = it.next();
        QString heading = m.captured(2);
        heading.remove(QRegularExpression(QStringLiteral("<[^>]*>")));
        chapters.push_back({m.captured(1), heading.simplified(), 0});
    }
    return chapters;
}

// The anchors of the sections in source order: <h3 ...><a name="anchor"></a>...</h3>.
QStringList sectionAnchorsOf(const QString& html)
{
    QStringList anchors;
    static const QRegularExpression h3(QStringLiteral("<h3[^>]*>\\s*<a name=\"([^\"]+)\"></a>"));
    for (auto it = h3.globalMatch(html); it.hasNext();)
        anchors << it.next().captured(1);
    return anchors;
}

// The contents list that replaces <!-- contents --> in the source.
QString contentsTable(const std::vector<Chapter>& chapters)
{
    QString rows;
    for (const Chapter& c : chapters)
        rows += QStringLiteral("<tr><td><a href=\"#%1\">%2</a></td><td align=\"right\"><a href=\"#%1\">%3</a></td></tr>\n")
                    .arg(c.anchor, c.heading.toHtmlEscaped(), c.page > 0 ? QString::number(c.page) : QStringLiteral("000"));
    return QStringLiteral("<table width=\"100%\" cellpadding=\"2\">\n") + rows + QStringLiteral("</table>\n");
}

struct Layout {
    QTextDocument doc;
    qreal pageHeight = 0;
    // The pictures the text names that were found nowhere.
    QStringList missingPictures;
};

// The widest picture in the text column, in the 96-per-inch pixels of the HTML source.
constexpr int kColumnPixels = 640;

void lay(Layout& l, QPdfWriter& writer, QString html, const QStringList& pictureFolders, const QString& sourceFolder)
{
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPointSizeF(10.5);
    l.doc.setDefaultFont(font);
    l.doc.documentLayout()->setPaintDevice(&writer);
    // Each picture is handed to the document from its file; one without a width of its own is shown at
    // its size, narrowed to the text column.
    static const QRegularExpression img(QStringLiteral("<img src=\"([^\"]+)\"\\s*>"));
    QString laid;
    qsizetype from = 0;
    for (auto it = img.globalMatch(html); it.hasNext();) {
        const auto m = it.next();
        const QString name = m.captured(1);
        QImage picture;
        for (const QString& folder : QStringList(sourceFolder) + pictureFolders) {
            const QString path = QDir(folder).filePath(name);
            if (QFileInfo::exists(path)) {
                picture = QImage(path);
                break;
            }
        }
        laid += html.mid(from, m.capturedStart() - from);
        from = m.capturedEnd();
        if (picture.isNull()) {
            l.missingPictures << name;
            laid += QStringLiteral("<i>[нет рисунка %1]</i>").arg(name.toHtmlEscaped());
            continue;
        }
        l.doc.addResource(QTextDocument::ImageResource, QUrl(name), picture);
        laid += QStringLiteral("<img src=\"%1\" width=\"%2\">").arg(name).arg(qMin(picture.width(), kColumnPixels));
    }
    laid += html.mid(from);
    l.doc.setHtml(laid);
    l.doc.setDocumentMargin(0);
    // The foot of each page keeps a line for the page number.
    const qreal foot = writer.logicalDpiY() * 0.3;
    l.pageHeight = writer.height() - foot;
    l.doc.setPageSize(QSizeF(writer.width(), l.pageHeight));
}

// A place in the laid-out document: its page (from 1) and its height on that page, in the writer's units
// from the top of the page's text area.
struct Place {
    int page = 0;
    qreal y = 0;
};

// The place of the line that holds document position `position` of block `b`.
Place placeOf(const Layout& l, const QTextBlock& b, int position)
{
    const QRectF block = l.doc.documentLayout()->blockBoundingRect(b);
    qreal y = block.top();
    if (const QTextLayout* text = b.layout()) {
        const QTextLine line = text->lineForTextPosition(position - b.position());
        if (line.isValid())
            y += line.y();
    }
    const int page = static_cast<int>(y / l.pageHeight);
    return {page + 1, y - page * l.pageHeight};
}

// The page (from 0) of height `y` of the document, and whether `line` of a block whose top is at `top`
// crosses the lower edge of the page it starts on.
int pageOf(const Layout& l, qreal y)
{
    return static_cast<int>(y / l.pageHeight);
}

bool crossesEdge(const Layout& l, qreal top, const QTextLine& line)
{
    const qreal y = top + line.y();
    return y + line.height() > (pageOf(l, y) + 1) * l.pageHeight + 0.01;
}

// The layout draws a paragraph that crosses the edge of a page on both pages, clipped to each: the lines
// beyond the edge are hidden but stay in that page's text, so a reader's search or copy (and the index's
// reader) would find them twice. Each such paragraph is split at the edge into two, the second without
// the space above it and the indent of a first line, and outside the list the first belongs to (the
// list's numbers stay as they were): the pages look as before and each line is in its own page's text.
// A paragraph whose first line would be cut by the edge starts on the next page.
void splitParagraphsAtPageEdges(Layout& l)
{
    for (QTextBlock b = l.doc.begin(); b.isValid(); b = b.next()) {
        // Laid out whole again after each change.
        l.doc.pageCount();
        const QTextLayout* text = b.layout();
        if (!text || text->lineCount() == 0)
            continue;
        const qreal top = l.doc.documentLayout()->blockBoundingRect(b).top();
        int edge = -1;
        for (int i = 0; i < text->lineCount() && edge < 0; ++i)
            if (crossesEdge(l, top, text->lineAt(i)) ||
                (i > 0 && pageOf(l, top + text->lineAt(i).y()) != pageOf(l, top + text->lineAt(i - 1).y())))
                edge = i;
        if (edge < 0)
            continue;
        QTextCursor cursor(b);
        if (edge == 0) {
            QTextBlockFormat next = b.blockFormat();
            next.setPageBreakPolicy(QTextFormat::PageBreak_AlwaysBefore);
            cursor.setBlockFormat(next);
            continue;
        }
        QTextBlockFormat before = b.blockFormat();
        before.setBottomMargin(0);
        cursor.setBlockFormat(before);
        QTextBlockFormat after = b.blockFormat();
        after.setTopMargin(0);
        after.setTextIndent(0);
        cursor.setPosition(b.position() + text->lineAt(edge).textStart());
        cursor.insertBlock(after, cursor.charFormat());
        if (QTextList* list = cursor.block().textList())
            list->remove(cursor.block());
        // The next block is the paragraph's rest, split again when it crosses another edge.
    }
}

// A heading whose text starts on the next page would stand alone at the foot of its page: it starts that
// page itself, with its text. Laid out whole again after each heading moved.
void keepHeadingsWithText(Layout& l)
{
    for (QTextBlock b = l.doc.begin(); b.isValid(); b = b.next()) {
        const QTextBlock next = b.next();
        if (b.blockFormat().headingLevel() == 0 || !next.isValid() || b.text().trimmed().isEmpty())
            continue;
        l.doc.pageCount();
        const qreal top = l.doc.documentLayout()->blockBoundingRect(b).top();
        qreal textTop = l.doc.documentLayout()->blockBoundingRect(next).top();
        if (next.layout() && next.layout()->lineCount() > 0)
            textTop += next.layout()->lineAt(0).y();
        if (pageOf(l, top) == pageOf(l, textTop))
            continue;
        QTextBlockFormat format = b.blockFormat();
        format.setPageBreakPolicy(QTextFormat::PageBreak_AlwaysBefore);
        QTextCursor(b).setBlockFormat(format);
    }
}

// The first line of the laid-out document that the edge of a page cuts, as "page N: «text»"; empty
// when there is none.
QString cutLine(const Layout& l)
{
    l.doc.pageCount();
    for (QTextBlock b = l.doc.begin(); b.isValid(); b = b.next()) {
        const qreal top = l.doc.documentLayout()->blockBoundingRect(b).top();
        for (int i = 0; b.layout() && i < b.layout()->lineCount(); ++i) {
            const QTextLine line = b.layout()->lineAt(i);
            if (crossesEdge(l, top, line))
                return QStringLiteral("page %1: «%2»").arg(pageOf(l, top + line.y()) + 1).arg(b.text().mid(line.textStart(), line.textLength()));
        }
    }
    return QString();
}

// The place where each anchor of the document starts.
std::map<QString, Place> anchorPlaces(const Layout& l)
{
    std::map<QString, Place> places;
    for (QTextBlock b = l.doc.begin(); b.isValid(); b = b.next()) {
        for (auto it = b.begin(); !it.atEnd(); ++it) {
            for (const QString& name : it.fragment().charFormat().anchorNames())
                places.emplace(name, placeOf(l, b, it.fragment().position()));
        }
    }
    return places;
}

// The page (from 1) on which each anchor of the document starts.
std::map<QString, int> anchorPages(const Layout& l)
{
    std::map<QString, int> pages;
    for (const auto& [name, place] : anchorPlaces(l))
        pages.emplace(name, place.page);
    return pages;
}

// One bookmark of the outline: a chapter (level 2) or a section of it (level 3).
struct Bookmark {
    QString title;
    int level = 2;
    Place place;
};

// The chapters and sections in document order: the headings after the first chapter's anchor.
std::vector<Bookmark> bookmarksOf(const Layout& l, const std::vector<Chapter>& chapters)
{
    std::vector<Bookmark> marks;
    std::set<QString> chapterHeadings;
    for (const Chapter& c : chapters)
        chapterHeadings.insert(c.heading);
    bool started = false;
    for (QTextBlock b = l.doc.begin(); b.isValid(); b = b.next()) {
        const int level = b.blockFormat().headingLevel();
        const QString text = b.text().simplified();
        if (level == 2 && chapterHeadings.count(text)) {
            started = true;
            marks.push_back({text, 2, placeOf(l, b, b.position())});
        } else if (level == 3 && started && !text.isEmpty()) {
            marks.push_back({text, 3, placeOf(l, b, b.position())});
        }
    }
    return marks;
}

// The index terms of the source's "<!-- index-terms ... -->": each term with the anchors of the places that
// explain it.
struct IndexTerm {
    QString term;
    QStringList places;
};

std::vector<IndexTerm> indexTermsOf(const QString& html)
{
    std::vector<IndexTerm> terms;
    static const QRegularExpression block(QStringLiteral("<!-- index-terms\\s*(.*?)-->"), QRegularExpression::DotMatchesEverythingOption);
    const auto m = block.match(html);
    if (!m.hasMatch())
        return terms;
    for (const QString& line : m.captured(1).split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        const QString term = line.section(QLatin1Char('|'), 0, 0).trimmed();
        QStringList places;
        for (const QString& place : line.section(QLatin1Char('|'), 1).split(QLatin1Char(';'), Qt::SkipEmptyParts))
            places << place.trimmed();
        if (!term.isEmpty() && !places.isEmpty())
            terms.push_back({term, places});
    }
    std::sort(terms.begin(), terms.end(), [](const IndexTerm& a, const IndexTerm& b) {
        return QString::localeAwareCompare(a.term.toLower(), b.term.toLower()) < 0;
    });
    return terms;
}

// The title of the place an anchor marks: the heading it stands in, else the lead of its paragraph (the
// text up to its first full stop).
QString placeTitle(const QTextBlock& b)
{
    const QString text = b.text().simplified();
    if (b.blockFormat().headingLevel() > 0)
        return text;
    const qsizetype stop = text.indexOf(QLatin1Char('.'));
    return stop > 0 ? text.left(stop) : text;
}

// The index: each term with the places that explain it, each the title of its section (or chapter) with
// the page it starts on, a link to that place. A term whose place no anchor marks stops the manual.
QString indexOf(const Layout& l, const std::vector<IndexTerm>& terms, bool& complete)
{
    std::map<QString, std::pair<Place, QString>> places;
    for (QTextBlock b = l.doc.begin(); b.isValid(); b = b.next())
        for (auto it = b.begin(); !it.atEnd(); ++it)
            for (const QString& name : it.fragment().charFormat().anchorNames())
                places.emplace(name, std::pair{placeOf(l, b, it.fragment().position()), placeTitle(b)});
    QString html;
    complete = true;
    for (const IndexTerm& t : terms) {
        QStringList links;
        for (const QString& anchor : t.places) {
            const auto found = places.find(anchor);
            if (found == places.end()) {
                std::fprintf(stderr, "makemanual: the index term %s names the place %s, which no anchor marks\n", qPrintable(t.term),
                             qPrintable(anchor));
                complete = false;
                continue;
            }
            const auto& [place, title] = found->second;
            links << QStringLiteral("<a href=\"#%1\">%2</a>, %3").arg(anchor, title.toHtmlEscaped()).arg(place.page);
        }
        html += QStringLiteral("<p style=\"margin-top:0; margin-bottom:2px\">%1 — %2</p>\n")
                    .arg(t.term.toHtmlEscaped(), links.join(QStringLiteral("; ")));
    }
    return html;
}

// The PDF string of `text`: UTF-16BE with its byte order mark, in hexadecimal.
QByteArray pdfText(const QString& text)
{
    QByteArray hex = "<FEFF";
    for (const QChar c : text)
        hex += QByteArray::number(c.unicode(), 16).rightJustified(4, '0').toUpper();
    return hex + '>';
}

// What the PDF needs to turn the links into destinations and to add the outline.
struct Navigation {
    std::map<QString, Place> anchors;
    std::vector<Bookmark> bookmarks;
    qreal unitsPerPoint = 1;  // the writer's units per PDF point
    qreal topPoints = 0;      // the top margin, in points
};

// Turns the writer's URI links to "#anchor" and "#page-N" into destinations and adds the outline, as an
// incremental update appended to the PDF in `data`. False, with the reason, when the file is not laid
// out as expected.
bool addNavigation(QByteArray& data, const Navigation& nav, QString* error)
{
    static const QRegularExpression rootRe(QStringLiteral("/Root (\\d+) 0 R"));
    static const QRegularExpression startRe(QStringLiteral("startxref\\s+(\\d+)"));
    static const QRegularExpression sizeRe(QStringLiteral("/Size (\\d+)"));
    static const QRegularExpression infoRe(QStringLiteral("/Info (\\d+) 0 R"));
    const auto info = infoRe.match(QString::fromLatin1(data.right(400)));
    const QString latin = QString::fromLatin1(data);
    QRegularExpressionMatch root, start, size;
    for (auto it = rootRe.globalMatch(latin); it.hasNext();)
        root = it.next();
    for (auto it = startRe.globalMatch(latin); it.hasNext();)
        start = it.next();
    for (auto it = sizeRe.globalMatch(latin); it.hasNext();)
        size = it.next();
    if (!root.hasMatch() || !start.hasMatch() || !size.hasMatch()) {
        *error = QStringLiteral("no trailer");
        return false;
    }
    const int rootId = root.captured(1).toInt();
    const QRegularExpression catalogRe(QStringLiteral("(?:^|\\n)%1 0 obj\\s*<<(.*?)>>\\s*endobj").arg(rootId),
                                       QRegularExpression::DotMatchesEverythingOption);
    const auto catalog = catalogRe.match(latin);
    static const QRegularExpression pagesRe(QStringLiteral("/Pages (\\d+) 0 R"));
    const auto pagesRef = pagesRe.match(catalog.captured(1));
    if (!catalog.hasMatch() || !pagesRef.hasMatch()) {
        *error = QStringLiteral("no catalog");
        return false;
    }
    const QRegularExpression kidsRe(QStringLiteral("(?:^|\\n)%1 0 obj\\s*<<[^>]*?/Kids\\s*\\[([^\\]]*)\\]").arg(pagesRef.captured(1)));
    const auto kids = kidsRe.match(latin);
    if (!kids.hasMatch()) {
        *error = QStringLiteral("no page tree");
        return false;
    }
    std::vector<int> pageIds;
    static const QRegularExpression refRe(QStringLiteral("(\\d+) 0 R"));
    for (auto it = refRe.globalMatch(kids.captured(1)); it.hasNext();)
        pageIds.push_back(it.next().captured(1).toInt());
    const auto destination = [&](const Place& place) -> QByteArray {
        if (place.page < 1 || place.page > static_cast<int>(pageIds.size()))
            return {};
        const qreal mediaHeight = 842;
        const qreal top = mediaHeight - nav.topPoints - place.y / nav.unitsPerPoint + 4;
        return QStringLiteral("[%1 0 R /XYZ 0 %2 0]").arg(pageIds[static_cast<size_t>(place.page - 1)]).arg(top, 0, 'f', 2).toLatin1();
    };

    QByteArray update = "\n";
    std::vector<std::pair<int, qsizetype>> offsets;
    const auto object = [&](int id, const QByteArray& body) {
        offsets.emplace_back(id, data.size() + update.size());
        update += QByteArray::number(id) + " 0 obj\n" + body + "\nendobj\n";
    };
    // The links: each writer's annotation again with a destination in place of its URI.
    static const QRegularExpression linkRe(
        QStringLiteral("(?:^|\\n)(\\d+) 0 obj\\s*<<\\s*/Type /Annot\\s*/Subtype /Link\\s*/Rect \\[([^\\]]*)\\]\\s*/Border \\[0 0 0\\]\\s*"
                       "/A <<\\s*/Type /Action\\s*/S /URI\\s*/URI \\(#([^)]*)\\)\\s*>>\\s*>>"));
    int links = 0;
    for (auto it = linkRe.globalMatch(latin); it.hasNext();) {
        const auto m = it.next();
        const QString target = m.captured(3);
        Place place;
        if (target.startsWith(QLatin1String("page-")))
            place = {target.mid(5).toInt(), 0};
        else if (nav.anchors.count(target))
            place = nav.anchors.at(target);
        const QByteArray dest = destination(place);
        if (dest.isEmpty()) {
            *error = QStringLiteral("a link to %1, which the manual does not have").arg(target);
            return false;
        }
        object(m.captured(1).toInt(),
               "<<\n/Type /Annot\n/Subtype /Link\n/Rect [" + m.captured(2).toLatin1() + "]\n/Border [0 0 0]\n/Dest " + dest + "\n>>");
        ++links;
    }
    // The outline: the chapters, each with its sections.
    int next = size.captured(1).toInt();
    const int outlines = next++;
    struct Item {
        int id;
        int parent;
        const Bookmark* mark;
        std::vector<size_t> children;
    };
    std::vector<Item> items;
    std::vector<size_t> tops;
    for (const Bookmark& b : nav.bookmarks) {
        if (b.level == 2 || tops.empty()) {
            items.push_back({next++, outlines, &b, {}});
            tops.push_back(items.size() - 1);
        } else {
            items.push_back({next++, items[tops.back()].id, &b, {}});
            items[tops.back()].children.push_back(items.size() - 1);
        }
    }
    const auto linkSiblings = [&](const std::vector<size_t>& list) {
        for (size_t i = 0; i < list.size(); ++i) {
            const Item& item = items[list[i]];
            QByteArray body = "<<\n/Title " + pdfText(item.mark->title) + "\n/Parent " + QByteArray::number(item.parent) + " 0 R\n/Dest "
                              + destination(item.mark->place) + "\n";
            if (i > 0)
                body += "/Prev " + QByteArray::number(items[list[i - 1]].id) + " 0 R\n";
            if (i + 1 < list.size())
                body += "/Next " + QByteArray::number(items[list[i + 1]].id) + " 0 R\n";
            if (!item.children.empty())
                body += "/First " + QByteArray::number(items[item.children.front()].id) + " 0 R\n/Last "
                        + QByteArray::number(items[item.children.back()].id) + " 0 R\n/Count -"
                        + QByteArray::number(static_cast<int>(item.children.size())) + "\n";
            object(item.id, body + ">>");
        }
    };
    if (!tops.empty()) {
        object(outlines, "<<\n/Type /Outlines\n/First " + QByteArray::number(items[tops.front()].id) + " 0 R\n/Last "
                             + QByteArray::number(items[tops.back()].id) + " 0 R\n/Count " + QByteArray::number(static_cast<int>(tops.size()))
                             + "\n>>");
        linkSiblings(tops);
        for (const size_t top : tops)
            linkSiblings(items[top].children);
        object(rootId, "<<" + catalog.captured(1).toLatin1() + "/Outlines " + QByteArray::number(outlines)
                           + " 0 R\n/PageMode /UseOutlines\n>>");
    }
    // The cross-reference section of the update, an entry for each object written.
    std::sort(offsets.begin(), offsets.end());
    const qsizetype xref = data.size() + update.size();
    update += "xref\n0 1\n0000000000 65535 f \n";
    for (const auto& [id, offset] : offsets)
        update += QByteArray::number(id) + " 1\n" + QByteArray::number(offset).rightJustified(10, '0') + " 00000 n \n";
    update += "trailer\n<<\n/Size " + QByteArray::number(next) + "\n/Root " + QByteArray::number(rootId) + " 0 R\n"
              + (info.hasMatch() ? "/Info " + info.captured(1).toLatin1() + " 0 R\n" : QByteArray()) + "/Prev "
              + start.captured(1).toLatin1() + "\n>>\nstartxref\n" + QByteArray::number(xref) + "\n%%EOF\n";
    data += update;
    std::fprintf(stderr, "makemanual: %d links, %zu bookmarks\n", links, nav.bookmarks.size());
    return true;
}

}  // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() < 3) {
        std::fprintf(stderr, "usage: makemanual <source.html> <output.pdf> [<picture folder>...]\n");
        return 2;
    }
    QFile source(args.at(1));
    if (!source.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "makemanual: cannot read %s\n", qPrintable(args.at(1)));
        return 1;
    }
    QString version;
    if (const QString versionFile = qEnvironmentVariable("KORVEL_VERSION_FILE"); !versionFile.isEmpty()) {
        QFile file(versionFile);
        if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) {
            std::fprintf(stderr, "makemanual: cannot read the version from %s\n", qPrintable(versionFile));
            return 1;
        }
        version = QString::fromUtf8(file.readLine()).trimmed();
    }
    const QString html = QString::fromUtf8(source.readAll()).replace(QStringLiteral("<!-- version -->"), version.toHtmlEscaped());
    const QString sourceFolder = QFileInfo(args.at(1)).absolutePath();
    const QStringList pictureFolders = args.mid(3);
    const QString output = QFileInfo(args.at(2)).absoluteFilePath();
    const QString partial = output + QStringLiteral(".part");
    QString indexPath = output;
    if (indexPath.endsWith(QLatin1String(".pdf")))
        indexPath.chop(4);
    indexPath += QStringLiteral(".pages");

    std::vector<Chapter> chapters = chaptersOf(html);
    static const QString contentsMark = QStringLiteral("<!-- contents -->");
    static const QString indexMark = QStringLiteral("<!-- index -->");
    const std::vector<IndexTerm> terms = indexTermsOf(html);
    QString indexHtml;
    Navigation nav;
    std::map<QString, int> sectionPages;   // the page of every anchor of the final layout
    {
        QPdfWriter writer(partial);
        writer.setPageSize(QPageSize(QPageSize::A4));
        writer.setPageMargins(QMarginsF(20, 20, 20, 15), QPageLayout::Millimeter);
        writer.setResolution(300);
        writer.setCreator(QStringLiteral("Korvel"));

        // Laid out once with a contents list of placeholder numbers to learn the chapters' pages, then
        // again with the real numbers: the list keeps its size, so the pages stay.
        int pageCount = 0;
        std::map<QString, int> pages;
        {
            Layout first;
            lay(first, writer, QString(html).replace(contentsMark, contentsTable(chapters)), pictureFolders, sourceFolder);
            keepHeadingsWithText(first);
            pages = anchorPages(first);
            // The index stands last: what comes before it lies on the same pages once it is filled.
            bool complete = true;
            indexHtml = indexOf(first, terms, complete);
            if (!complete) {
                QFile::remove(partial);
                return 1;
            }
        }
        for (Chapter& c : chapters) {
            const auto it = pages.find(c.anchor);
            c.page = it == pages.end() ? 0 : it->second;
        }
        Layout final;
        lay(final, writer, QString(html).replace(contentsMark, contentsTable(chapters)).replace(indexMark, indexHtml), pictureFolders,
            sourceFolder);
        // A manual with a placeholder instead of a picture is not made: the build stops, naming the pictures.
        if (!final.missingPictures.isEmpty()) {
            std::fprintf(stderr, "makemanual: no picture %s\n", qPrintable(final.missingPictures.join(QStringLiteral(", "))));
            QFile::remove(partial);
            return 1;
        }
        keepHeadingsWithText(final);
        splitParagraphsAtPageEdges(final);
        // A line the edge of a page cuts in two would print half on each page.
        if (const QString cut = cutLine(final); !cut.isEmpty()) {
            std::fprintf(stderr, "makemanual: a line is cut by the edge of its page, %s\n", qPrintable(cut));
            QFile::remove(partial);
            return 1;
        }
        writer.setTitle(final.doc.metaInformation(QTextDocument::DocumentTitle));
        pages = anchorPages(final);
        for (const Chapter& c : chapters) {
            const auto it = pages.find(c.anchor);
            if (it == pages.end() || it->second != c.page) {
                std::fprintf(stderr, "makemanual: the pages of chapter %s moved\n", qPrintable(c.anchor));
                return 1;
            }
        }
        sectionPages = pages;
        pageCount = final.doc.pageCount();
        nav.anchors = anchorPlaces(final);
        nav.bookmarks = bookmarksOf(final, chapters);
        nav.unitsPerPoint = writer.resolution() / 72.0;
        nav.topPoints = 20 / 25.4 * 72;

        QPainter painter(&writer);
        QFont footFont(QStringLiteral("DejaVu Sans"));
        footFont.setPointSizeF(9);
        for (int page = 0; page < pageCount; ++page) {
            if (page > 0)
                writer.newPage();
            painter.save();
            painter.translate(0, -page * final.pageHeight);
            QAbstractTextDocumentLayout::PaintContext context;
            const QRectF area(0, page * final.pageHeight, writer.width(), final.pageHeight);
            painter.setClipRect(area);
            // The layout draws a line that touches the clip's edge: the first line of the next page
            // starts right on it. A hair inside the page leaves it to its own page.
            context.clip = area.adjusted(0, 1, 0, -1);
            final.doc.documentLayout()->draw(&painter, context);
            painter.restore();
            painter.setFont(footFont);
            painter.drawText(QRectF(0, final.pageHeight, writer.width(), writer.height() - final.pageHeight),
                             Qt::AlignRight | Qt::AlignBottom, QString::number(page + 1));
        }
    }
    {
        QFile pdf(partial);
        if (!pdf.open(QIODevice::ReadWrite)) {
            std::fprintf(stderr, "makemanual: cannot read %s\n", qPrintable(partial));
            return 1;
        }
        QByteArray data = pdf.readAll();
        const qsizetype written = data.size();
        QString error;
        if (!addNavigation(data, nav, &error)) {
            std::fprintf(stderr, "makemanual: the links and the outline were not made: %s\n", qPrintable(error));
            pdf.close();
            QFile::remove(partial);
            return 1;
        }
        pdf.seek(written);
        pdf.write(data.mid(written));
    }
    QFile::remove(output);
    if (!QFile::rename(partial, output)) {
        std::fprintf(stderr, "makemanual: cannot write %s\n", qPrintable(output));
        return 1;
    }
    QFile index(indexPath);
    if (!index.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Text)) {
        std::fprintf(stderr, "makemanual: cannot write %s\n", qPrintable(indexPath));
        return 1;
    }
    for (const Chapter& c : chapters)
        index.write((c.anchor + QLatin1Char('\t') + QString::number(c.page) + QLatin1Char('\n')).toUtf8());
    for (const QString& anchor : sectionAnchorsOf(html)) {
        const auto it = sectionPages.find(anchor);
        if (it != sectionPages.end())
            index.write((anchor + QLatin1Char('\t') + QString::number(it->second) + QLatin1Char('\n')).toUtf8());
    }
    return 0;
}
