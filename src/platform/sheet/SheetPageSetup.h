#pragma once
#include <QString>

// How a sheet is laid out on paper: the orientation, the paper, the margins in inches and either a
// fixed scale or "as wide as one page" (as many pages tall as it takes).
struct SheetPageSetup {
    bool landscape = false;
    int paperSize = 9;  // the paper code of the workbook format: 9 is A4
    double left = 0.7, right = 0.7, top = 0.75, bottom = 0.75, header = 0.3, footer = 0.3;
    int scale = 100;  // per cent, 10 to 400; used when not fitting to the width
    bool fitToWidth = false;
    // The order the pages of a sheet wider and longer than a page are printed in: false down the first
    // columns' pages, then the next columns'; true across each band of rows before the band below.
    bool acrossThenDown = false;
    // The text printed at the foot of every page, in the codes of the workbook format ("&P" the page,
    // "&N" the pages, "&L", "&C", "&R" the left, centre and right part); empty for none.
    QString footerText;
    // The paper the pages laid out for `paperSize` are printed on when the printer has no such paper (0:
    // the same paper): once the pages are laid out, each is shrunk whole onto one sheet of this one, so
    // that a form laid out on A3 comes out of an A4 printer page for page.
    int printedOn = 0;
    bool operator==(const SheetPageSetup&) const = default;

    // The paper codes the layer lays out for: A3 (a kitchen's large working paper) and A4, the default.
    static constexpr int kA3 = 8;
    static constexpr int kA4 = 9;
    // The paper's width and height in inches as it lies (landscape turns it); A4 for any other code.
    double paperWidth() const { return landscape ? longSide() : shortSide(); }
    double paperHeight() const { return landscape ? shortSide() : longSide(); }
    // The printable width and height in points, inside the margins.
    double printableWidth() const { return (paperWidth() - left - right) * 72; }
    double printableHeight() const { return (paperHeight() - top - bottom) * 72; }

private:
    double shortSide() const { return paperSize == kA3 ? 11.69 : 8.27; }
    double longSide() const { return paperSize == kA3 ? 16.54 : 11.69; }
};
