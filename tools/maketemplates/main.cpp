// maketemplates DESCRIPTIONS_FOLDER PROGRAM_FOLDER
//
// Writes the print templates the program ships: every "<name>.txt" of DESCRIPTIONS_FOLDER becomes the
// workbook "Шаблоны/<name>.xlsx" of PROGRAM_FOLDER, and every "<name>.txt" of its "haccp" folder the
// Word document "Шаблоны ХАССП/<name>.docx", and every "<name>.txt" of its "examples" folder the
// sample workbook "Примеры/Импорт/<name>.xlsx" that the spreadsheet import of the reference lists
// reads. A description is a short list of lines, one operation each, so that a reviewer compares it
// with the cells the prints write:
//
//   width A:C 12        column widths (characters)
//   text B3 Наименование
//   number C4 12.5      a number (decimal point)
//   date D4 01.09.2026  a date
//   merge A1:E1
//   bold A3:E3 / wrap A3:E3 / center A3:E3 / left A3 / right A3
//   size A1 14          font size
//   height 3 30         row height (points)
//   frame A3:E3         a medium outline with thin lines inside
//   format E4:E9 #0.00  number format
//   page landscape fitwidth margins 0.3 0.3 0.25 0.25
//                       the paper layout on A4: landscape or portrait, "fitwidth" (one page wide, as
//                       many tall as it takes) or "scale 80" (per cent), and the left, right, top and
//                       bottom margins in inches
//   titles 1:3          the rows printed again at the top of every page (title and column header)
//   sheet Лист2         the following lines fill that sheet (the workbook has the sheets named so, in
//                       their order; without such a line its one sheet is "Лист1")
//
// A Word description holds paragraphs, one a line: "# text" a bold centred heading, "> text" a
// paragraph inside a text box, anything else a plain paragraph; "<ДОО>", "<ФИОЗавДОО>" and "<ДатаТек>"
// are the placeholders the program fills.

#include "platform/sheet/Workbook.h"
#include "platform/zip/ZipArchive.h"

#include <QCoreApplication>
#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>

#include <cstdio>

namespace {

[[noreturn]] void fail(const QString& text)
{
    std::fprintf(stderr, "maketemplates: %s\n", text.toLocal8Bit().constData());
    std::exit(1);
}

QStringList readLines(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        fail(QStringLiteral("cannot read ") + path);
    QStringList lines;
    // Blanks at the end of a line belong to its text ("Поставщик: " is followed by a name).
    for (QString line : QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'))) {
        line.remove(QLatin1Char('\r'));
        const QString t = line.trimmed();
        if (!t.isEmpty() && !t.startsWith(QStringLiteral("//")))
            lines.append(line.mid(line.indexOf(t.at(0))));
    }
    return lines;
}

CellRange rangeOf(const QString& text, const QString& where)
{
    const QStringList parts = text.split(QLatin1Char(':'));
    int r1 = 0, c1 = 0, r2 = 0, c2 = 0;
    if (!parseCellAddress(parts[0], &r1, &c1))
        fail(where + QStringLiteral(": not a cell: ") + text);
    if (parts.size() > 1 && !parseCellAddress(parts[1], &r2, &c2))
        fail(where + QStringLiteral(": not a cell: ") + text);
    if (parts.size() == 1) {
        r2 = r1;
        c2 = c1;
    }
    return {r1, c1, r2, c2};
}

SheetPageSetup pageSetupOf(const QStringList& words, const QString& where)
{
    SheetPageSetup p;
    for (qsizetype i = 0; i < words.size(); ++i) {
        const QString& w = words[i];
        bool ok = true;
        if (w == QLatin1String("landscape") || w == QLatin1String("portrait")) {
            p.landscape = w == QLatin1String("landscape");
        } else if (w == QLatin1String("fitwidth")) {
            p.fitToWidth = true;
        } else if (w == QLatin1String("scale") && i + 1 < words.size()) {
            p.scale = words[++i].toInt(&ok);
        } else if (w == QLatin1String("margins") && i + 4 < words.size()) {
            double* sides[] = {&p.left, &p.right, &p.top, &p.bottom};
            for (double* side : sides) {
                bool good = false;
                *side = words[++i].toDouble(&good);
                ok = ok && good;
            }
        } else {
            ok = false;
        }
        if (!ok)
            fail(where + QStringLiteral(": not a page layout word: ") + w);
    }
    return p;
}

void makeWorkbook(const QString& description, const QString& target)
{
    const QStringList lines = readLines(description);
    QStringList sheetNames;
    for (const QString& line : lines)
        if (line.section(QLatin1Char(' '), 0, 0) == QLatin1String("sheet"))
            sheetNames.append(line.section(QLatin1Char(' '), 1));
    Workbook book(sheetNames);
    Worksheet* current = book.activeSheet();
    int lineNo = 0;
    for (const QString& line : lines) {
        ++lineNo;
        Worksheet& sheet = *current;
        const QString where = QFileInfo(description).fileName() + QLatin1Char(':') + QString::number(lineNo);
        const QString op = line.section(QLatin1Char(' '), 0, 0);
        const QString arg = line.section(QLatin1Char(' '), 1, 1);
        const QString rest = line.section(QLatin1Char(' '), 2);
        bool ok = true;
        if (op == QLatin1String("sheet")) {
            current = book.sheet(line.section(QLatin1Char(' '), 1));
            ok = current != nullptr;
            if (!ok)
                current = &sheet;
        } else if (op == QLatin1String("width")) {
            const QStringList cols = arg.split(QLatin1Char(':'));
            ok = sheet.setColumnWidth(columnFromLetters(cols.first()), columnFromLetters(cols.last()), rest.toDouble());
        } else if (op == QLatin1String("text")) {
            const CellRange r = rangeOf(arg, where);
            ok = sheet.setText(r.row1, r.col1, rest);
        } else if (op == QLatin1String("number")) {
            const CellRange r = rangeOf(arg, where);
            bool isNumber = false;
            const double value = rest.toDouble(&isNumber);
            ok = isNumber && sheet.setNumber(r.row1, r.col1, value);
        } else if (op == QLatin1String("date")) {
            const CellRange r = rangeOf(arg, where);
            const QDate date = QDate::fromString(rest, QStringLiteral("dd.MM.yyyy"));
            ok = date.isValid() && sheet.setDate(r.row1, r.col1, date);
        } else if (op == QLatin1String("merge")) {
            ok = sheet.merge(rangeOf(arg, where));
        } else if (op == QLatin1String("bold")) {
            ok = sheet.setBold(rangeOf(arg, where), true);
        } else if (op == QLatin1String("wrap")) {
            ok = sheet.setWrapText(rangeOf(arg, where), true);
        } else if (op == QLatin1String("center")) {
            ok = sheet.setHorizontalAlignment(rangeOf(arg, where), HAlign::Center) &&
                 sheet.setVerticalAlignment(rangeOf(arg, where), VAlign::Center);
        } else if (op == QLatin1String("left")) {
            ok = sheet.setHorizontalAlignment(rangeOf(arg, where), HAlign::Left);
        } else if (op == QLatin1String("right")) {
            ok = sheet.setHorizontalAlignment(rangeOf(arg, where), HAlign::Right);
        } else if (op == QLatin1String("size")) {
            ok = sheet.setFontSize(rangeOf(arg, where), rest);
        } else if (op == QLatin1String("height")) {
            ok = sheet.setRowHeight(arg.toInt(), arg.toInt(), rest.toDouble());
        } else if (op == QLatin1String("frame")) {
            ok = sheet.setBorders(rangeOf(arg, where), QStringLiteral("medium"), QStringLiteral("thin"));
        } else if (op == QLatin1String("format")) {
            ok = sheet.setNumberFormat(rangeOf(arg, where), rest);
        } else if (op == QLatin1String("page")) {
            ok = sheet.setPageSetup(pageSetupOf(line.split(QLatin1Char(' '), Qt::SkipEmptyParts).mid(1), where));
        } else if (op == QLatin1String("titles")) {
            const QStringList rows = arg.split(QLatin1Char(':'));
            ok = book.setPrintTitleRows(book.sheetNames().indexOf(sheet.name()), rows.first().toInt(), rows.last().toInt());
        } else {
            fail(where + QStringLiteral(": unknown operation ") + op);
        }
        if (!ok)
            fail(where + QStringLiteral(": cannot do ") + line);
    }
    book.sheet(0)->setActiveCell(1, 1);
    QString error;
    if (!book.save(target, &error))
        fail(target + QStringLiteral(": ") + error);
}

QByteArray escaped(const QString& text)
{
    return text.toHtmlEscaped().toUtf8();
}

QByteArray paragraph(const QString& text, bool heading)
{
    QByteArray p = "<w:p>";
    if (heading)
        p += "<w:pPr><w:jc w:val=\"center\"/></w:pPr>";
    p += "<w:r>";
    if (heading)
        p += "<w:rPr><w:b/><w:sz w:val=\"28\"/></w:rPr>";
    p += "<w:t xml:space=\"preserve\">" + escaped(text) + "</w:t></w:r></w:p>";
    return p;
}

QByteArray textBox(const QStringList& lines)
{
    QByteArray box = "<w:p><w:r><w:pict><v:shape id=\"box\" type=\"#_x0000_t202\" "
                     "style=\"width:420pt;height:" +
                     QByteArray::number(30 + 18 * lines.size()) +
                     "pt\" stroked=\"t\"><v:textbox><w:txbxContent>";
    for (const QString& line : lines)
        box += paragraph(line, false);
    box += "</w:txbxContent></v:textbox></v:shape></w:pict></w:r></w:p>";
    return box;
}

void makeDocument(const QString& description, const QString& target)
{
    QByteArray body;
    QStringList box;
    for (const QString& line : readLines(description)) {
        if (line.startsWith(QLatin1Char('>'))) {
            box.append(line.mid(1).trimmed());
            continue;
        }
        if (!box.isEmpty()) {
            body += textBox(box);
            box.clear();
        }
        body += line.startsWith(QLatin1Char('#')) ? paragraph(line.mid(1).trimmed(), true) : paragraph(line, false);
    }
    if (!box.isEmpty())
        body += textBox(box);
    const QByteArray document =
        "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
        "<w:document xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\" "
        "xmlns:v=\"urn:schemas-microsoft-com:vml\" xmlns:o=\"urn:schemas-microsoft-com:office:office\"><w:body>" +
        body +
        "<w:sectPr><w:pgSz w:w=\"11906\" w:h=\"16838\"/><w:pgMar w:top=\"1134\" w:right=\"850\" w:bottom=\"1134\" w:left=\"1701\" "
        "w:header=\"708\" w:footer=\"708\" w:gutter=\"0\"/></w:sectPr></w:body></w:document>";
    const QList<ZipEntry> entries = {
        {QStringLiteral("[Content_Types].xml"),
         "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
         "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
         "<Default Extension=\"rels\" ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/>"
         "<Default Extension=\"xml\" ContentType=\"application/xml\"/>"
         "<Override PartName=\"/word/document.xml\" "
         "ContentType=\"application/vnd.openxmlformats-officedocument.wordprocessingml.document.main+xml\"/></Types>"},
        {QStringLiteral("_rels/.rels"),
         "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
         "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
         "<Relationship Id=\"rId1\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument\" "
         "Target=\"word/document.xml\"/></Relationships>"},
        {QStringLiteral("word/document.xml"), document},
    };
    QString error;
    if (!ZipArchive::write(target, entries, &error))
        fail(target + QStringLiteral(": ") + error);
}

void makeAll(const QString& sourceFolder, const QString& targetFolder, const QString& extension, bool workbooks)
{
    QDir().mkpath(targetFolder);
    const QDir source(sourceFolder);
    for (const QFileInfo& file : source.entryInfoList({QStringLiteral("*.txt")}, QDir::Files, QDir::Name)) {
        const QString target = targetFolder + QLatin1Char('/') + file.completeBaseName() + extension;
        if (workbooks)
            makeWorkbook(file.filePath(), target);
        else
            makeDocument(file.filePath(), target);
    }
}

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() != 3)
        fail(QStringLiteral("usage: maketemplates DESCRIPTIONS_FOLDER PROGRAM_FOLDER"));
    makeAll(args[1], args[2] + QStringLiteral("/Шаблоны"), QStringLiteral(".xlsx"), true);
    makeAll(args[1] + QStringLiteral("/haccp"), args[2] + QStringLiteral("/Шаблоны ХАССП"), QStringLiteral(".docx"), false);
    makeAll(args[1] + QStringLiteral("/examples"), args[2] + QStringLiteral("/Примеры/Импорт"), QStringLiteral(".xlsx"), true);
    return 0;
}
