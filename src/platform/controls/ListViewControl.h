#pragma once
#include <QColor>
#include <QList>
#include <QStringList>
#include <QTreeWidget>
#include <QVariant>
#include <functional>
#include <vector>

// A report-style list view: rows of cells under column headers, as every list window, document
// editor and analysis window shows them.
//
// Numbering follows the list windows' conventions: rows are counted from 1 and columns from 1.
// Column 1 is the row's own text; column c (c >= 2) is the row's sub-item c - 1. Each row may carry
// a key (a text such as "R125") by which it is found again, and a sort key that `sortRows` orders by.
// A column given the width 0 (or one too narrow to show a letter) is hidden; list windows use that for
// the key column 1.
//
// The cell the keys stand on (the focus mark, what a screen reader reads of the row) is never on a
// hidden column nor on a column without a heading where one has a heading: the row's cell there is made
// current instead (see speakingColumn).
//
// Header clicks are reported through `columnClicked`; what a click sorts by is decided by the caller.
class ListViewControl : public QTreeWidget {
    Q_OBJECT
public:
    enum Alignment { AlignLeft = 0, AlignRight = 1, AlignCenter = 2 };

    explicit ListViewControl(QWidget* parent = nullptr);

    // Columns.
    void clearColumns();
    // Adds a column at the end and returns its number. The first column is always left-aligned.
    int addColumn(const QString& caption, int alignment = AlignLeft, int widthTwips = 1440);
    // (columnCount() of the tree widget gives the number of columns.)
    QString columnCaption(int column) const;
    // Gives a column another caption (its figures now stand on another basis).
    void setColumnCaption(int column, const QString& caption);
    int columnAlignment(int column) const;
    // Column widths in twips; 0 hides the column.
    // The width of a column; a column that is shown is never narrower than its caption, so that the
    // caption is read whole (the list scrolls sideways instead).
    void setColumnWidthTwips(int column, int twips);
    int columnWidthTwips(int column) const;
    // Widens each shown column whose texts are wider than it to its widest text (of the first rows), up to
    // `widest` pixels: a short value ("Выполнен", a date with its time) is not cut to "Выполн…".
    void widenColumnsToTexts(int widest);

    // Rows.
    void clearRows();
    // Appends a row with the given key and text in column 1; returns its number.
    int addRow(const QString& key = QString(), const QString& text = QString());
    // Appends many rows in one step (a list of thousands fills much faster than row by row): each with
    // its key and its cells from column 1 on, a cell with its text, bold flag and colour (an invalid
    // colour keeps the default).
    struct Cell {
        QString text;
        bool bold = false;
        QColor color;
    };
    struct RowData {
        QString key;
        std::vector<Cell> cells;
        QVariant sortKey;   // the row's sort key (see sortRows), none when invalid
    };
    void appendRows(const std::vector<RowData>& rows);
    void removeRow(int row);
    int rowCount() const;
    QString rowKey(int row) const;
    // The row whose key equals `key`, or 0.
    int findRowByKey(const QString& key) const;

    // Cells. Reading a cell the row or column lacks gives an empty text; writing one is ignored.
    QString text(int row, int column) const;
    void setText(int row, int column, const QString& text);
    // Text colour and bold flag of a cell; cells start black and not bold.
    QColor textColor(int row, int column) const;
    // False when no cell has been given a text colour since the rows were last cleared, so that a caller
    // looking for coloured rows (the search's marks) need not read every row of a long list. A colour set
    // by any means, and rows put in by any other way than this control's own, count as colours.
    bool mayHaveTextColours() const { return m_coloured; }
    void setTextColor(int row, int column, const QColor& color);
    bool isBold(int row, int column) const;
    void setBold(int row, int column, bool bold);
    // The text shown when the pointer rests on a cell; cells start without one.
    QString toolTip(int row, int column) const;
    void setToolTip(int row, int column, const QString& text);

    // Selection and position.
    void setMultiSelect(bool multi);
    bool isMultiSelect() const;
    // Marks a row selected or not, leaving the other rows and the current one as they are (a single-
    // selection list has one selected row, which is its current one: there a selected row is made current).
    void setRowSelected(int row, bool selected);
    QList<int> selectedRows() const;
    // The row with the focus mark, 0 when none.
    int currentRow() const;
    // Puts the user on a row: it gets the focus mark, becomes the only selected row and is scrolled into
    // view, so that the row shown highlighted is the one the keys and commands act on and the arrows go on
    // from. Every place that moves the user to a row (a find, a refresh, a deletion's neighbour) goes here.
    void setCurrentRow(int row);
    void ensureRowVisible(int row);

    // Sorting. Every row carries a sort key; `sortRows` orders the rows by it with `less`, keeping the
    // order of rows whose keys are equal. Descending puts the greatest key first.
    using KeyLess = std::function<bool(const QVariant&, const QVariant&)>;
    void setSortKey(int row, const QVariant& key);
    // Gives many rows their sort key and the text of column `textColumn` at once (a list of thousands
    // takes them much faster than row by row); rows not named keep what they had.
    struct RowSortKey {
        int row = 0;
        QString text;
        QVariant key;
    };
    void setSortKeys(int textColumn, const std::vector<RowSortKey>& keys);
    void sortRows(const KeyLess& less, bool descending);
    // The column and direction of the last sort made through `setLastSort` (0 when none yet); callers
    // use them to turn the direction when the same header is clicked again.
    int lastSortColumn() const { return m_lastSortColumn; }
    bool lastSortDescending() const { return m_lastSortDescending; }
    void setLastSort(int column, bool descending);

signals:
    // A column header was clicked (column numbers from 1).
    void columnClicked(int column);
    // A row was double-clicked or activated with Enter.
    void rowActivated(int row);

protected:
    // A cell of a hidden column (the key column) stands, for the view's own placing of the keys' selection,
    // where its row's first shown cell is; see the definition.
    QRect visualRect(const QModelIndex& index) const override;

public:
    // The column a row's current cell stands on (0-based): the first shown column with a heading, else
    // the first shown one.
    int speakingColumn() const;

private:
    // The first column shown, in the order of the header (0-based, as the tree widget counts).
    int firstShownColumn() const;
    // Moves a current cell that stands on a hidden column, or on one without a heading, to its row's
    // speaking column.
    void keepCurrentSpeaking(const QModelIndex& current);
    // `pixels` raised to what the caption of `column` needs.
    int readableWidth(int column, int pixels) const;
    struct Column {
        QString caption;
        int alignment = AlignLeft;
        int widthTwips = 0;
    };
    QTreeWidgetItem* item(int row) const;
    bool validColumn(int column) const { return column >= 1 && column <= static_cast<int>(m_columns.size()); }
    void applyHeader();
    Qt::Alignment qtAlignment(int column) const;

    std::vector<Column> m_columns;
    int m_lastSortColumn = 0;
    bool m_lastSortDescending = false;
    bool m_settingWidth = false;
    bool m_coloured = false;
    bool m_ownInsertion = false;   // rows this control puts in itself, whose colours it knows
    bool m_movingCurrent = false;
};
