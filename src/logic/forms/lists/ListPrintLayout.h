#pragma once
#include <QString>

#include <optional>

// The list prints by window code: the print title that names the template and the file, how many
// list columns are printed and whether a running number comes first, what stands in row 2 and how
// row 1 is written. Codes without an entry are not printed as lists.
struct ListPrintLayout {
    enum class Subtitle { None, Period, Group, Product, Filter, Volumes };
    enum class Title { Centred, LeftWide, LeftWideSmall, Template };
    int code = 0;
    const char16_t* title = u"";
    int columns = 0;
    int rowNumbers = 1;
    Subtitle subtitle = Subtitle::None;
    Title row1 = Title::Centred;

    bool isJournal() const;
    // "Справочник " or "Журнал документов ", and the other forms of the kind word.
    QString kindWord() const;
    QString kindWordLower() const;     // "справочник " / "журнал документов "
    QString kindWordGenitive() const;  // "справочника " / "журнала документов "
    // The template's base name: kind word, title, " (шаблон)".
    QString templateBaseName() const;
    // The column of the journals' sums: 6 for orders, 5 for the other journals, 0 elsewhere.
    int sumColumn() const;
};

std::optional<ListPrintLayout> ListPrintLayoutOf(int code);

// The sheet columns a stored column choice removes, in the order they are deleted (each number taken
// after the deletions before it). `upperBound` is the upper bound of the list's column captions; a list
// of fewer than three data columns loses none. Missing positions of the choice count as "1"; any
// character but a digit 1–9 removes its column.
QList<int> ColumnDeletionPlan(int upperBound, const QString& storedChoice, int rowNumbers);
