#pragma once
#include <QColor>
#include <QString>
#include <vector>

// The rows the list window shows, as plain data: cell texts with their bold flag and colour, and the
// kind of each row, so that the commands know what a row stands for without reading its look back.

enum class RowKind {
    Record,            // one record of the list (master rows, plain detail rows)
    NormGroup,         // food norms: the norm of the group of products above it
    Header,            // dish detail: the eater type whose rows follow
    Product,           // a product line of a dish
    Alternative,       // an alternative product ("или")
    Comment,           // a comment line: no product
    NestedDish,        // a dish used as an ingredient
    NestedProduct,     // a product of a nested dish, one level down
    NestedNestedDish,  // a dish used inside a nested dish (listed, not expanded)
    Output,            // dish detail: the output of the eater type's portion
    MenuTypeHeading,   // outputs: the menu type whose eater types follow
};

struct ListCell {
    QString text;
    bool bold = false;
    QColor color;   // invalid: the list's default text colour
};

struct ListRow {
    RowKind kind = RowKind::Record;
    std::vector<ListCell> cells;   // index = column; cell 0 is the hidden key column

    explicit ListRow(int columns = 0, RowKind k = RowKind::Record) : kind(k), cells(static_cast<size_t>(columns)) {}
    void set(int column, const QString& text)
    {
        if (column >= 0 && column < static_cast<int>(cells.size()))
            cells[static_cast<size_t>(column)].text = text;
    }
    QString text(int column) const
    {
        return column >= 0 && column < static_cast<int>(cells.size()) ? cells[static_cast<size_t>(column)].text : QString();
    }
    // Bold and colour for the cells from `first` to `last`.
    void mark(int first, int last, bool bold, const QColor& color);
};

// The colours the lists mark rows with.
namespace ListColors {
QColor red();            // the shown master row; dish detail headers
QColor activeCaption();  // group rows, output rows and menu-type headings
QColor darkShadow();     // alternative and comment lines
}

// Every carriage-return line-feed pair replaced by one blank.
QString OneLine(const QString& text);
