#include "support/PaperCheck.h"

#include "support/OfficeCheck.h"
#include "support/RequiredProgram.h"
#include "support/PdfText.h"

#include "platform/sheet/Workbook.h"
#include "platform/sheet/Worksheet.h"

#include <QDir>
#include <QFile>
#include <QFont>
#include <QFontMetricsF>
#include <algorithm>
#include <cmath>
#include <memory>
#include <QFileInfo>
#include <QLocale>
#include <QRegularExpression>
#include <gtest/gtest.h>

namespace {

// A sum of money as the office suite may show it in "#,##0.00": "6,522.40", "6 522,40" or plain.
QString money(double value)
{
    return QLocale(QLocale::English, QLocale::UnitedStates).toString(value, 'f', 2);
}

bool showsMoney(const PdfText& text, double value)
{
    const QString en = money(value);
    QString ru = en;
    ru.replace(QLatin1Char(','), QLatin1Char(' ')).replace(QLatin1Char('.'), QLatin1Char(','));
    return text.contains(en) || text.contains(ru) || text.contains(QString::number(value, 'f', 2));
}

// A text laid out in the font of its cell as Qt's own word wrap does it, in points.
struct Measured {
    double longestLine = 0;   // unwrapped: the text's length
    int lines = 1;            // wrapped at the room given
    bool wordBroken = false;  // a word wider than the room
};

Measured measure(const QString& text, const CellFormat& f, const QString& defaultFont, double defaultSize, double roomPoints)
{
    QFont base(defaultFont);
    base.setPointSizeF(defaultSize);
    // A column width counts digits of the workbook's font, 5.25 points each as the office suite prints.
    const double pointsPerPixel = 5.25 / QFontMetricsF(base).horizontalAdvance(QLatin1Char('0'));
    QFont font(f.fontName.isEmpty() ? defaultFont : f.fontName);
    font.setPointSizeF(f.fontSize > 0 ? f.fontSize : defaultSize);
    font.setBold(f.bold);
    const QFontMetricsF metrics(font);
    Measured m;
    m.longestLine = metrics.boundingRect(QRectF(0, 0, 1e6, 1e6), 0, text).width() * pointsPerPixel;
    const double room = std::max(1.0, roomPoints / pointsPerPixel);
    const QRectF wrapped = metrics.boundingRect(QRectF(0, 0, room, 1e6), Qt::TextWordWrap, text);
    m.lines = std::max(1, static_cast<int>(std::lround(wrapped.height() / metrics.lineSpacing())));
    m.wordBroken = wrapped.width() > room + 0.5;
    return m;
}

}  // namespace

QStringList TextsCutByTheirRows(const QString& file)
{
    auto book = Workbook::open(file);
    if (!book)
        return {QStringLiteral("не открывается")};
    const QString defaultFont = book->styles().defaultFontName();
    const double defaultSize = book->styles().defaultFontSize();
    QStringList cut;
    for (int s = 0; s < book->sheetCount(); ++s) {
        const Worksheet& sheet = *book->sheet(s);
        const auto [rows, cols] = sheet.lastUsedCell();
        for (int r = 1; r <= rows; ++r)
            for (int c = 1; c <= cols; ++c) {
                const QString text = sheet.text(r, c);
                const CellFormat f = sheet.format(r, c);
                if (text.isEmpty() || (!f.wrap && f.rotation == 0))
                    continue;
                const CellRange area = sheet.mergedAreaAt(r, c).value_or(CellRange::cell(r, c));
                double wide = 0, tall = 0;
                for (int col = area.col1; col <= area.col2; ++col)
                    wide += sheet.columnWidth(col) * 5.25;
                for (int row = area.row1; row <= area.row2; ++row)
                    tall += sheet.rowHeight(row);
                const double line = (f.fontSize > 0 ? f.fontSize : defaultSize) * 1.1;
                bool fits = true;
                if (f.rotation == 0) {
                    const Measured m = measure(text, f, defaultFont, defaultSize, wide - 2);
                    fits = m.lines * line <= tall + 1 && !m.wordBroken;
                } else if (!f.wrap) {
                    fits = measure(text, f, defaultFont, defaultSize, 1e6).longestLine <= tall + 1;
                } else {
                    const Measured m = measure(text, f, defaultFont, defaultSize, tall - 2);
                    fits = m.lines * line <= wide + 1 && !m.wordBroken;
                }
                if (!fits)
                    cut << QStringLiteral("%1!R%2C%3 «%4»").arg(sheet.name()).arg(r).arg(c).arg(text);
            }
    }
    return cut;
}

namespace {

struct CostingTable {
    int headerFirst = 0, headerLast = 0;
    int price = 0;
    QList<std::pair<int, int>> pairs;   // quantity column, sum column
};

// The costing tables of a sheet: a row with a caption beginning "Цена" and, in it or the row under it,
// quantity and sum captions.
QList<CostingTable> costingTables(const Worksheet& sheet)
{
    QList<CostingTable> tables;
    const auto [rows, cols] = sheet.lastUsedCell();
    const auto caption = [&](int r, int c) {
        const std::optional<CellRange> area = sheet.mergedAreaAt(r, c);
        return area ? sheet.text(area->row1, area->col1).trimmed() : sheet.text(r, c).trimmed();
    };
    for (int r = 1; r <= rows; ++r) {
        CostingTable t;
        for (int c = 1; c <= cols && t.price == 0; ++c)
            if (sheet.value(r, c).kind == CellValue::Text && caption(r, c).startsWith(QStringLiteral("Цена")))
                t.price = c;
        if (t.price == 0)
            continue;
        for (int hr = r; hr <= std::min(rows, r + 1) && t.pairs.isEmpty(); ++hr) {
            int quantity = 0;
            for (int c = 1; c <= cols; ++c) {
                const QString text = sheet.value(hr, c).kind == CellValue::Text ? caption(hr, c) : QString();
                // The statutory forms name their quantity by what leaves the store: «Фактически выдано…»,
                // «Подлежит выдаче…» (No. 299), «Всего выдано…», «Всего к выдаче…» (0504202).
                if (text.startsWith(QStringLiteral("Норма")) || text.startsWith(QStringLiteral("Количество"), Qt::CaseInsensitive)
                    || text.startsWith(QStringLiteral("кол-во"), Qt::CaseInsensitive) || text.startsWith(QStringLiteral("Фактически выдано"))
                    || text.startsWith(QStringLiteral("Подлежит выдаче")) || text.startsWith(QStringLiteral("Всего выдано"))
                    || text.startsWith(QStringLiteral("Всего к выдаче")))
                    quantity = c;
                else if (text.startsWith(QStringLiteral("Сумма"), Qt::CaseInsensitive) && quantity > 0)
                    t.pairs.append({quantity, c});
            }
            t.headerLast = hr;
        }
        if (t.pairs.isEmpty())
            continue;
        t.headerFirst = r;
        tables << t;
        r = t.headerLast;
    }
    return tables;
}

QString figure(double v)
{
    return QLocale(QLocale::Russian).toString(v, 'g', 12);
}

}  // namespace

bool IsCostingPaper(const QString& file)
{
    auto book = Workbook::open(file);
    return book && IsCostingPaper(*book);
}

bool IsCostingPaper(const Workbook& book)
{
    for (int s = 0; s < book.sheetCount(); ++s)
        if (!costingTables(*book.sheet(s)).isEmpty())
            return true;
    return false;
}

QStringList CostingFaults(const QString& file)
{
    auto book = Workbook::open(file);
    if (!book)
        return {QStringLiteral("не открывается")};
    return CostingFaults(*book);
}

QStringList CostingFaults(const Workbook& book)
{
    QStringList faults;
    for (int s = 0; s < book.sheetCount(); ++s) {
        const Worksheet& sheet = *book.sheet(s);
        // A price standing over a product's two lines (one eater, all of them) is read on both.
        const auto priceAt = [&sheet](int r, int c) {
            const std::optional<CellRange> area = sheet.mergedAreaAt(r, c);
            return area ? sheet.value(area->row1, area->col1) : sheet.value(r, c);
        };
        const int rows = sheet.lastUsedCell().first;
        const QList<CostingTable> tables = costingTables(sheet);
        for (int k = 0; k < tables.size(); ++k) {
            const CostingTable& t = tables[k];
            const int end = k + 1 < tables.size() ? tables[k + 1].headerFirst - 1 : rows;
            QList<double> running(t.pairs.size(), 0.0);
            QList<int> counted(t.pairs.size(), 0);
            for (int r = t.headerLast + 1; r <= end; ++r) {
                QString label;
                for (int c = 1; c < t.price && label.isEmpty(); ++c)
                    if (sheet.value(r, c).kind == CellValue::Text)
                        label = sheet.text(r, c).trimmed();
                const bool total = label.startsWith(QStringLiteral("Итого")) || label.startsWith(QStringLiteral("Общая стоимость"));
                for (int i = 0; i < t.pairs.size(); ++i) {
                    const auto [q, sumCol] = t.pairs[i];
                    const CellValue sum = sheet.value(r, sumCol);
                    if (total) {
                        // A total is held to the rows above it that the check could reckon.
                        if (counted[i] > 0 && sum.kind == CellValue::Number && std::abs(sum.number - running[i]) > 0.005 + 1e-9)
                            faults << QStringLiteral("%1!R%2C%3: итог %4, сумма строк %5").arg(sheet.name()).arg(r).arg(sumCol).arg(figure(sum.number), figure(running[i]));
                        running[i] = 0;
                        counted[i] = 0;
                        continue;
                    }
                    const CellValue price = priceAt(r, t.price), quantity = sheet.value(r, q);
                    if (sum.kind != CellValue::Number || price.kind != CellValue::Number || quantity.kind != CellValue::Number)
                        continue;
                    // The columns' numbers under the head (… 44, 45, 46) are no line.
                    if (quantity.number + 1 == price.number && price.number + 1 == sum.number && q < t.price && t.price < sumCol
                        && quantity.number == std::floor(quantity.number))
                        continue;
                    running[i] += sum.number;
                    ++counted[i];
                    // A sum marked «*» is one the paper's note explains.
                    if (sheet.format(r, sumCol).numberFormat.endsWith(QStringLiteral("\"*\"")))
                        continue;
                    // To the kopeck: within half a kopeck of the product (an exact half may go either way).
                    const double expected = quantity.number * price.number;
                    if (std::abs(sum.number - expected) > 0.005 + 1e-6)
                        faults << QStringLiteral("%1!R%2C%3: %4 × %5 = %6, напечатано %7")
                                      .arg(sheet.name()).arg(r).arg(sumCol)
                                      .arg(figure(quantity.number), figure(price.number), figure(expected), figure(sum.number));
                }
            }
        }
    }
    return faults;
}

namespace {

// The decimals a figure's text shows after its decimal mark ("1 650,00" 2, "30" 0, "12,5%" 1).
int decimalsOf(const QString& text)
{
    const qsizetype mark = text.indexOf(QRegularExpression(QStringLiteral("[.,]")));
    if (mark < 0)
        return 0;
    int n = 0;
    for (qsizetype i = mark + 1; i < text.size() && text.at(i).isDigit(); ++i)
        ++n;
    return n;
}

}  // namespace

QStringList FiguresOtherThanShown(const Workbook& book)
{
    QStringList faults;
    for (int s = 0; s < book.sheetCount(); ++s) {
        const Worksheet& sheet = *book.sheet(s);
        const auto [rows, cols] = sheet.lastUsedCell();
        for (int r = 1; r <= rows; ++r)
            for (int c = 1; c <= cols; ++c) {
                const CellValue v = sheet.value(r, c);
                if (v.kind != CellValue::Number || v.isDate || !sheet.formulaA1(r, c).isEmpty())
                    continue;
                const QString shown = sheet.text(r, c);
                static const QRegularExpression quoted(QStringLiteral("\"[^\"]*\""));
                const QString format = QString(sheet.format(r, c).numberFormat).remove(quoted);
                if (shown.isEmpty() || format.contains(QStringLiteral("E+"), Qt::CaseInsensitive)
                    || format.contains(QStringLiteral("E-"), Qt::CaseInsensitive))
                    continue;
                // The value's shortest decimal form has no digit the cell does not show.
                const QString held = QString::number(v.number, 'f', QLocale::FloatingPointShortest);
                const int allowed = decimalsOf(shown) + (shown.endsWith(QLatin1Char('%')) ? 2 : 0);
                if (decimalsOf(held) > allowed)
                    faults << QStringLiteral("%1!R%2C%3: %4, показано %5").arg(sheet.name()).arg(r).arg(c).arg(held, shown);
            }
    }
    return faults;
}

QStringList FiguresOtherThanShown(const QString& file)
{
    const std::unique_ptr<Workbook> book = Workbook::open(file);
    if (!book)
        return {QStringLiteral("не открывается")};
    return FiguresOtherThanShown(*book);
}

namespace {

// Converts the papers' files to PDF in `outDir` in one LibreOffice run. False when the check cannot go
// on: LibreOffice is not installed (the test is skipped, saying so) or the run failed (a failure).
bool convertToPdf(const QStringList& files, const QString& outDir)
{
    if (!OfficeCheck::available()) {
        [] { SKIP_WITHOUT_OFFICE(); }();
        return false;
    }
    QDir().mkpath(outDir);
    // The forms themselves stay beside their PDFs, for a reviewer and for the check of the installed package.
    for (const QString& file : files) {
        const QString kept = outDir + QLatin1Char('/') + QFileInfo(file).fileName();
        QFile::remove(kept);
        QFile::copy(file, kept);
    }
    QString log;
    const bool converted = OfficeCheck::convert(files, QStringLiteral("pdf"), outDir, &log);
    EXPECT_TRUE(converted) << log.toStdString();
    return converted;
}

QString pdfOf(const QString& file, const QString& outDir)
{
    return outDir + QLatin1Char('/') + QFileInfo(file).completeBaseName() + QStringLiteral(".pdf");
}

template <typename Papers>
QStringList filesOf(const Papers& papers)
{
    QStringList files;
    for (const auto& p : papers)
        if (!files.contains(p.file))
            files << p.file;
    return files;
}

void checkForms(const QList<FormPaper>& forms, const QString& outDir)
{
    for (const FormPaper& f : forms) {
        if (f.file.endsWith(QStringLiteral(".xlsx"))) {
            EXPECT_EQ(TextsCutByTheirRows(f.file).join(QStringLiteral("; ")).toStdString(), "") << QFileInfo(f.file).fileName().toStdString();
            EXPECT_EQ(CostingFaults(f.file).join(QStringLiteral("; ")).toStdString(), "") << QFileInfo(f.file).fileName().toStdString();
            EXPECT_EQ(FiguresOtherThanShown(f.file).join(QStringLiteral("; ")).toStdString(), "") << QFileInfo(f.file).fileName().toStdString();
        }
        const PdfText pdf = PdfText::load(pdfOf(f.file, outDir));
        EXPECT_EQ(FormPaperFaults(f, pdf).join(QLatin1Char('\n')).toStdString(), "") << QFileInfo(f.file).fileName().toStdString();
    }
}

}  // namespace

void CheckPapers(const QList<Paper>& papers, const QString& outDir, const QList<FormPaper>& forms)
{
    QStringList files = filesOf(papers) + filesOf(forms);
    files.removeDuplicates();
    if (!convertToPdf(files, outDir))
        return;
    checkForms(forms, outDir);
    for (const Paper& p : papers) {
        SCOPED_TRACE(QFileInfo(p.file).fileName().toStdString());
        if (p.file.endsWith(QStringLiteral(".xlsx"))) {
            EXPECT_EQ(TextsCutByTheirRows(p.file).join(QStringLiteral("; ")).toStdString(), "");
            EXPECT_EQ(CostingFaults(p.file).join(QStringLiteral("; ")).toStdString(), "");
            EXPECT_EQ(FiguresOtherThanShown(p.file).join(QStringLiteral("; ")).toStdString(), "");
        }
        const QString pdf = pdfOf(p.file, outDir);
        const PdfText text = PdfText::load(pdf);
        EXPECT_TRUE(text.read) << pdf.toStdString();
        if (!text.read)
            continue;
        EXPECT_GE(text.pages.size(), p.minPages);
        EXPECT_LE(text.pages.size(), p.maxPages);
        EXPECT_FALSE(text.all().contains(QStringLiteral("###")));
        EXPECT_GE(text.smallestSize, 7.95);
        static const QRegularExpression space(QStringLiteral("\\s+"));
        const QString header = QString(p.onEveryPage).remove(space);
        for (int i = 0; i < text.pages.size() && !header.isEmpty(); ++i)
            EXPECT_TRUE(QString(text.pages[i]).remove(space).contains(header)) << "page " << i + 1 << ": " << p.onEveryPage.toStdString();
        for (int i = 0; i < text.pages.size() && !p.headings.isEmpty(); ++i) {
            const QString page = QString(text.pages[i]).remove(space);
            EXPECT_TRUE(std::any_of(p.headings.cbegin(), p.headings.cend(), [&](const QString& h) { return page.contains(QString(h).remove(space)); }))
                << "page " << i + 1 << " names none of: " << p.headings.join(QStringLiteral(" | ")).toStdString();
        }
        for (const QString& s : p.mustShow)
            EXPECT_TRUE(text.contains(s)) << s.toStdString() << "\n" << text.all().left(3000).toStdString();
        for (const QStringList& either : p.mustShowOneOf)
            EXPECT_TRUE(std::any_of(either.cbegin(), either.cend(), [&](const QString& s) { return text.contains(s); }))
                << either.join(QStringLiteral(" | ")).toStdString() << "\n" << text.all().left(3000).toStdString();
        for (const double sum : p.sums)
            EXPECT_TRUE(showsMoney(text, sum)) << money(sum).toStdString() << "\n" << text.all().left(3000).toStdString();
    }
}

QStringList FormPaperFaults(const FormPaper& form, const PdfText& pdf)
{
    static const QRegularExpression space(QStringLiteral("\\s+"));
    const auto bare = [](QString t) { return t.remove(space); };
    QStringList faults;
    if (!pdf.read || pdf.pages.isEmpty())
        return {QStringLiteral("the PDF cannot be read")};
    const int pages = static_cast<int>(pdf.pages.size());
    if (pages > form.maxPages)
        faults << QStringLiteral("%1 pages, more than %2").arg(pages).arg(form.maxPages);
    if (pdf.smallestSize > 0 && pdf.smallestSize < 7.95)
        faults << QStringLiteral("text of %1 pt, under 8").arg(pdf.smallestSize);
    if (pdf.all().contains(QStringLiteral("###")))
        faults << QStringLiteral("a figure too wide for its column («###»)");
    for (const QString& cut : pdf.cut)
        faults << QStringLiteral("%1 cut at the edge of its cell or page").arg(cut);
    const QString first = bare(pdf.pages.first());
    if (!form.title.isEmpty() && !first.contains(bare(form.title)))
        faults << QStringLiteral("page 1: no title «%1»").arg(form.title);
    for (const QString& requisite : form.requisites)
        if (!first.contains(bare(requisite)))
            faults << QStringLiteral("page 1: no requisite «%1»").arg(requisite);
    for (int i = 0; i < pages; ++i) {
        const QString page = bare(pdf.pages[i]);
        if (!page.contains(QStringLiteral("Лист%1из%2").arg(i + 1).arg(pages)))
            faults << QStringLiteral("page %1: no «Лист %1 из %2»").arg(i + 1).arg(pages);
        if (!form.header.isEmpty() && !page.contains(bare(form.header)) && (form.secondHeader.isEmpty() || !page.contains(bare(form.secondHeader))))
            faults << QStringLiteral("page %1: no column header «%2»").arg(i + 1).arg(form.header);
        if (!form.pageTitle.isEmpty() && !page.contains(bare(form.pageTitle)))
            faults << QStringLiteral("page %1: no title «%2»").arg(i + 1).arg(form.pageTitle);
        if (!form.rowNames.isEmpty()
            && std::none_of(form.rowNames.cbegin(), form.rowNames.cend(), [&](const QString& name) { return page.contains(bare(name)); }))
            faults << QStringLiteral("page %1: no row name").arg(i + 1);
    }
    if (form.totalSum && !showsMoney(pdf, *form.totalSum))
        faults << QStringLiteral("no total sum %1").arg(money(*form.totalSum));
    if (!form.weights.isEmpty()) {
        if (!QFileInfo(form.file).fileName().contains(form.weights, Qt::CaseInsensitive))
            faults << QStringLiteral("the file name does not say «%1»").arg(form.weights);
        if (!form.title.contains(form.weights, Qt::CaseInsensitive))
            faults << QStringLiteral("the title does not say «%1»").arg(form.weights);
    }
    return faults;
}

void CheckFormPapers(const QList<FormPaper>& forms, const QString& outDir)
{
    if (convertToPdf(filesOf(forms), outDir))
        checkForms(forms, outDir);
}

QStringList SheetCells(const QString& file)
{
    QStringList cells;
    auto book = Workbook::open(file);
    EXPECT_TRUE(book) << file.toStdString();
    if (!book)
        return cells;
    const Worksheet& sheet = *book->activeSheet();
    const auto [lastRow, lastCol] = sheet.lastUsedCell();
    for (int r = 1; r <= lastRow; ++r)
        for (int c = 1; c <= lastCol; ++c)
            if (!sheet.text(r, c).isEmpty())
                cells << sheet.text(r, c);
    return cells;
}

QList<QStringList> NewestPrintRows(const QString& folder, const QString& title, int decimals)
{
    QList<QStringList> rows;
    const QFileInfoList files = QDir(folder).entryInfoList({title + QStringLiteral("*.xlsx")}, QDir::Files, QDir::Time);
    if (files.isEmpty())
        return rows;
    const std::unique_ptr<Workbook> book = Workbook::open(files.first().absoluteFilePath());
    if (!book)
        return rows;
    const double scale = std::pow(10.0, decimals);
    const Worksheet& page = *book->activeSheet();
    const auto [lastRow, lastColumn] = page.lastUsedCell();
    for (int r = 1; r <= lastRow; ++r) {
        QStringList cells;
        for (int c = 1; c <= lastColumn; ++c) {
            const CellValue v = page.value(r, c);
            cells << (v.kind == CellValue::Number ? QString::number(std::round(v.number * scale) / scale, 'g', 12) : v.text);
        }
        rows << cells;
    }
    return rows;
}
