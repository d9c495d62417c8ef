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
// anchor, a tab and its page. The program's version, from the environment variable KORVEL_VERSION, takes
// the place of <!-- version --> in the source.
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

#include <cstdio>
#include <map>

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

// The contents list that replaces <!-- contents --> in the source.
QString contentsTable(const std::vector<Chapter>& chapters)
{
    QString rows;
    for (const Chapter& c : chapters)
        rows += QStringLiteral("<tr><td>%1</td><td align=\"right\">%2</td></tr>\n")
                    .arg(c.heading.toHtmlEscaped(), c.page > 0 ? QString::number(c.page) : QStringLiteral("000"));
    return QStringLiteral("<table width=\"100%\" cellpadding=\"2\">\n") + rows + QStringLiteral("</table>\n");
}

struct Layout {
    QTextDocument doc;
    qreal pageHeight = 0;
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
            std::fprintf(stderr, "makemanual: no picture %s\n", qPrintable(name));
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

// The page (from 1) on which each anchor of the document starts.
std::map<QString, int> anchorPages(const Layout& l)
{
    std::map<QString, int> pages;
    QAbstractTextDocumentLayout* layout = l.doc.documentLayout();
    for (QTextBlock b = l.doc.begin(); b.isValid(); b = b.next()) {
        for (auto it = b.begin(); !it.atEnd(); ++it) {
            for (const QString& name : it.fragment().charFormat().anchorNames())
                pages.emplace(name, static_cast<int>(layout->blockBoundingRect(b).top() / l.pageHeight) + 1);
        }
    }
    return pages;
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
    const QString html = QString::fromUtf8(source.readAll()).replace(QStringLiteral("<!-- version -->"),
                                                                     qEnvironmentVariable("KORVEL_VERSION").toHtmlEscaped());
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
            pages = anchorPages(first);
        }
        for (Chapter& c : chapters) {
            const auto it = pages.find(c.anchor);
            c.page = it == pages.end() ? 0 : it->second;
        }
        Layout final;
        lay(final, writer, QString(html).replace(contentsMark, contentsTable(chapters)), pictureFolders, sourceFolder);
        writer.setTitle(final.doc.metaInformation(QTextDocument::DocumentTitle));
        pages = anchorPages(final);
        for (const Chapter& c : chapters) {
            const auto it = pages.find(c.anchor);
            if (it == pages.end() || it->second != c.page) {
                std::fprintf(stderr, "makemanual: the pages of chapter %s moved\n", qPrintable(c.anchor));
                return 1;
            }
        }
        pageCount = final.doc.pageCount();

        QPainter painter(&writer);
        QFont footFont(QStringLiteral("DejaVu Sans"));
        footFont.setPointSizeF(9);
        for (int page = 0; page < pageCount; ++page) {
            if (page > 0)
                writer.newPage();
            painter.save();
            painter.translate(0, -page * final.pageHeight);
            QAbstractTextDocumentLayout::PaintContext context;
            context.clip = QRectF(0, page * final.pageHeight, writer.width(), final.pageHeight);
            painter.setClipRect(context.clip);
            final.doc.documentLayout()->draw(&painter, context);
            painter.restore();
            painter.setFont(footFont);
            painter.drawText(QRectF(0, final.pageHeight, writer.width(), writer.height() - final.pageHeight),
                             Qt::AlignRight | Qt::AlignBottom, QString::number(page + 1));
        }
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
    return 0;
}
