#pragma once
#include <QList>
#include <QString>

// What a PDF written by LibreOffice shows: the text of each page (decoded through the fonts' Unicode
// maps) and the smallest text size used, as printed (the font size times the page's scaling). Enough
// to check a converted print form; not a general PDF reader.
struct PdfText {
    QStringList pages;          // the text of each page, pieces separated by spaces and line breaks
    double smallestSize = 0;    // points; 0 when the file shows no text
    bool read = false;          // false when the file could not be read
    // The texts drawn past the edge of the area they are clipped to, a cell's or the page's (the
    // office suite draws a text too long for its room whole and clips it): "page 3: «МЕНЮ-ТРЕБОВАНИЕ…»".
    QStringList cut;

    static PdfText load(const QString& path);
    QString all() const { return pages.join(QLatin1Char('\n')); }
    // True when the text holds `needle`, white space ignored on both sides (a cell's text may be
    // wrapped or set in pieces).
    bool contains(const QString& needle) const;
};
