#pragma once
#include <QDate>
#include <QMetaType>
#include <QString>
#include <optional>

// The key by which a list-view row sorts on one of its columns. Keys of one column kind compare in
// the natural order of what the cell shows:
//   - text: alphabetically as the database compares texts (letter case ignored, Ё right after Е);
//   - number: numerically; commas read as decimal points, blanks (also non-breaking ones) skipped,
//     reading stops at the first character that cannot continue a number, a cell without a number
//     (a blank one included) counts as 0;
//   - date: empty cells first, then dates in calendar order, then week labels ("Нед…") and other texts
//     that are no date, alphabetically;
//   - weekday: "Пн" to "Вс", Monday first.
// A totals row's key is greater than every other key, so the totals row comes last in an ascending
// sort and first in a descending one.
class ListSortKey {
public:
    enum Kind { Text = 0, Number = 1, Date = 2, Weekday = 3 };

    ListSortKey() = default;
    // The key of cell text `cell` for a column of `kind`. No key (std::nullopt) for a kind outside 0 to
    // 3, and for a weekday column whose cell is no weekday abbreviation: the row then keeps the key it
    // had.
    static std::optional<ListSortKey> make(int kind, const QString& cell, bool totalsRow);

    // Strict weak order over keys of every kind (a row left with an older key of another kind still
    // sorts deterministically).
    static bool less(const ListSortKey& a, const ListSortKey& b);
    // The same over keys kept in QVariants; a QVariant without a key sorts before every key.
    static bool lessVariant(const QVariant& a, const QVariant& b);

    // The key written into the hidden key column, for display and debugging only.
    QString text() const { return m_display; }

    // A number read from the start of a cell as described above.
    static double readNumber(const QString& cell);
    // A date read from a cell as the database layer reads dates ("31.12.2024", "31.12.24", with or
    // without a time, "2024-12-31"); an invalid QDate when it is none.
    static QDate readDate(const QString& cell);
    // Position 0 ("Пн") to 6 ("Вс") of a weekday abbreviation, -1 for any other text.
    static int weekdayIndex(const QString& cell);

private:
    int m_rank = 0;        // which block of the order the key falls in; totals have the highest
    double m_number = 0;   // numeric part (number, day, weekday position)
    QString m_text;        // text part, collated
    QString m_display;
};

Q_DECLARE_METATYPE(ListSortKey)
