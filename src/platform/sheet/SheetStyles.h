#pragma once
#include "platform/sheet/SheetTypes.h"

#include <QByteArray>
#include <QHash>
#include <QString>

#include <functional>
#include <map>
#include <memory>
#include <tuple>
#include <pugixml.hpp>
#include <unordered_map>
#include <vector>

// The cell formats of a workbook (its styles part). A cell refers to a format by index; changing
// one property of a cell's format gives the index of a format that differs from it in that
// property only, made once and shared by every cell that asks for the same change.

// What a format shows, for reading back and for fitting column widths.
struct CellFormat {
    QString numberFormat;  // "General", "@", "#0.000", "dd.mm.yyyy" …
    QString fontName;
    double fontSize = 0;
    bool bold = false;
    HAlign horizontal = HAlign::General;
    VAlign vertical = VAlign::Bottom;
    int rotation = 0;
    bool wrap = false;
    bool quotePrefix = false;
    // Border line styles ("" none, "thin", "medium", …) of the four edges, and whether a diagonal is drawn.
    QString left, right, top, bottom;
    bool diagonal = false;
};

// A change of a format's borders: edges given a style (empty text: none) and edges left as they are.
struct BorderChange {
    std::optional<QString> left, right, top, bottom;
    bool clearDiagonals = false;
    QString key() const;
};

class SheetStyles {
public:
    SheetStyles();
    ~SheetStyles();

    // Reads a styles part; false when it is not one.
    bool load(const QByteArray& xml);
    // The formats of a new workbook: Arial 10, no borders.
    void createDefault();
    QByteArray save() const;
    bool changed() const { return m_changed; }

    int count() const { return static_cast<int>(m_xfs.size()); }
    CellFormat format(int xf) const;
    QString numberFormat(int xf) const;
    bool isDateFormat(int xf) const;
    // How many decimals a fixed format shows ("0.00" → 2), -1 for general.
    int fixedDecimals(int xf) const;
    // The digits of its value a number cell of the format shows, which is what it holds: the decimals
    // of a fixed format (of the value a hundred times, "0.0%", two more), kGeneralFigure where it shows
    // as many significant digits as fit, kAnyFigure for dates, times and exponents, whose value is
    // held as given.
    static constexpr int kGeneralFigure = -1;
    static constexpr int kAnyFigure = -2;
    int figureDigits(int xf) const;

    int withNumberFormat(int xf, const QString& code);
    int withFontSize(int xf, double points);
    int withBold(int xf, bool bold);
    int withHorizontal(int xf, HAlign a);
    int withVertical(int xf, VAlign a);
    int withRotation(int xf, int degrees);
    int withWrap(int xf, bool wrap);
    int withQuotePrefix(int xf, bool on);
    int withBorders(int xf, const BorderChange& change);

    // The workbook's normal font, which column widths are counted in.
    QString defaultFontName() const;
    double defaultFontSize() const;

    // Whether a number format code shows a date or time.
    static bool isDateCode(const QString& code);

private:
    template <typename F> int memoized(int xf, char property, int value, F make);
    int derive(int xf, const QString& key, const std::function<void(pugi::xml_node)>& edit);
    int internFont(pugi::xml_node font);
    int internBorder(pugi::xml_node border);
    int numberFormatId(const QString& code);
    void index();
    pugi::xml_node fontOf(int xf) const;

    std::unique_ptr<pugi::xml_document> m_doc;
    pugi::xml_node m_numFmts, m_fonts, m_borders, m_cellXfs;
    std::vector<pugi::xml_node> m_fontList, m_borderList, m_xfs;
    std::unordered_map<std::string, int> m_fontIndex, m_borderIndex, m_xfIndex;
    QHash<int, QString> m_customFormats;
    QHash<QString, int> m_derived;
    // Font size changes by (format, points): forms set sizes cell by cell, so they skip the text key.
    std::map<std::pair<int, double>, int> m_sizeDerived;
    // Number format changes by (format, code), for the same reason.
    QHash<std::pair<int, QString>, int> m_formatDerived;
    // The other one-property changes by (format, property, value), for the same reason.
    std::map<std::tuple<int, char, int>, int> m_simpleDerived;
    bool m_changed = false;
    // figureDigits by format, worked out once; kUnknownFigure where not yet.
    static constexpr signed char kUnknownFigure = -3;
    mutable std::vector<signed char> m_figureDigits;
};
