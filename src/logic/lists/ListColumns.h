#pragma once
#include <QString>
#include <QStringList>
#include <QVariant>
#include <vector>

// The column description of the list window's lists and what else a window code sets when the window
// loads: one entry per column (caption, record-set field, width divisor, minimum width in twips,
// alignment, sort kind), the record source, the first sort columns and the selection mode. Column 0 is
// the hidden key column that sorting writes its keys into; the last master column of most codes holds
// the record id.

struct ListColumn {
    QString caption;
    QString field;       // may carry an alias ("c.cname"); "$x"/"#x": content / loss of vitamin x
    int divisor = 0;     // width = list width / divisor; 0 gives no share of the width
    int minWidth = 0;    // twips; a column with divisor 0 and minimum 0 is hidden
    int alignment = 0;   // 0 left, 1 right, 2 centre
    int sortKind = -1;   // 0 text, 1 number, 2 date, 3 weekday; -1: the column does not sort
    bool money = false;  // an amount of money: shown to the kopeck with grouped thousands ("8 039,36")
    bool price = false;  // a price among them: with the parts of a kopeck it has ("0,08137")
};
using ColumnSet = std::vector<ListColumn>;

// The per-vitamin column texts of the nutrition calculation ("/"-joined, one entry per calculation
// vitamin, empty when there is none).
struct VitaminColumnTexts {
    QString captions;   // short name + ", мг"
    QString specOnes;   // width divisors
    QString widths;     // minimum widths
    QString aligns;
    QString fields;     // "$" + short name
    QString numeric;    // sort kinds
};

// What the set-up of a window code reads from the database when the window loads.
struct ListSetupInputs {
    QString currency;              // short name of the base currency, "" when none
    VitaminColumnTexts vitamins;   // the calculation vitamins in key order
    int kindergartenActCode = 0;   // INF.newsanpin read as a number
};

struct ListCodeSetup {
    bool known = false;            // the code has a column set of its own
    ColumnSet master;
    ColumnSet detail;              // empty for codes without a detail list
    QString masterSource;          // a table name or SELECT text; empty: built by the list contents
    int masterSortColumn = 1;      // 1-based list-view column; 1 keeps the query's order
    int detailSortColumn = 0;      // 0: the detail list is not sorted after filling
    bool multiSelect = true;
    QString keyDelAllTooltip;      // code 8 gives "keyDelAll" its own tooltip
};

// The set-up of window code `code`. A code without a column set gives `known` false and empty lists.
ListCodeSetup ListColumnSetup(int code, const ListSetupInputs& inputs);

// Reads the inputs of the set-up from the working database (base currency, calculation vitamins,
// kindergarten legal act); missing values give their neutral defaults.
ListSetupInputs ReadListSetupInputs();

// The text of value `value` in a cell of `column`: money as db::moneyText writes it, "8 039,36", a price
// as db::priceText ("0,08137"); a
// value the query already wrote as text, and every other column's value, as the lists write any value.
QString ListCellText(const ListColumn& column, const QVariant& value);

// Codes whose detail list gets columns when the window loads.
bool HasDetailColumns(int code);

// The columns of a list built from parallel "/"-joined texts (the first entry is the key column's);
// a missing number reads as 0, a missing sort kind as "does not sort".
ColumnSet ColumnsFromTexts(const QString& captions, const QString& divisors, const QString& minWidths,
                           const QString& aligns, const QString& fields, const QString& sortKinds);

// The column texts of the calculation vitamins, in key order, from the nutrition calculation.
VitaminColumnTexts BuildVitaminColumns(bool wideColumns);
