#pragma once
#include "platform/db/JetParameters.h"

#include <QString>
#include <vector>

// The six kinds of document the store document editor edits, as data: the caption, the header table and
// its fields, the line table and its columns, and the queries of the header and the lines. The window,
// the header writing, the OK command and the line commands all read them from here.

inline constexpr int StoreKindFoodNorms = 8;
inline constexpr int StoreKindDayMenu = 11;
inline constexpr int StoreKindExpense = 22;
inline constexpr int StoreKindReceipt = 24;
inline constexpr int StoreKindWriteOff = 25;
inline constexpr int StoreKindOrder = 28;

// One header field: the control kind is that of the field panel (0 text, 1 list, 2 check box, 3 date,
// 4 memo, 6 time); `limit` is a text's maximum length or a list's catalogue id; check 0 none, 1 filled,
// 2 filled and unique; format 0 free text, 2 decimal number.
struct HeaderFieldDef {
    QString caption;
    int kind = 0;
    QString dbName;
    int limit = 0;
    bool readOnly = false;
    int check = 0;
    int format = 0;
};

// One column of the line list: caption, the query field it shows, minimum width in twips, the share of
// the list's width (the width divided by it; 0 none), alignment 0 left, 1 right, 2 centre, and whether
// it holds money (shown to the kopeck with grouped thousands, as the lists show money).
struct LineColumnDef {
    QString caption;
    QString field;
    int minWidth = 0;
    int divisor = 0;
    int alignment = 0;
    bool money = false;
};

struct StoreKind {
    int code = 0;
    QString caption;            // "Расход"
    QString headerTable;        // "expence_docum"
    QString dateField;          // the document date, empty for food norms
    QString timeField;          // the time field, empty when the kind has none
    QString linesTable;         // "expense"; "NORMS_POINT" for food norms
    QString lineLink;           // the line's key of its document: "id_expence_docum"
    QString lineKey;            // the key of a line row: "id", "IDNP"
    int lineCode = 0;           // the record dialog's code of a line
    int numberField = -1;       // index of the "Номер" field; -1 none
    std::vector<HeaderFieldDef> fields;
    std::vector<LineColumnDef> columns;
    bool hasStatusQuestion() const { return code == 22 || code == 24 || code == 25 || code == 28; }
    bool movesStock() const { return code == 22 || code == 24 || code == 25; }
};

// The kind of window code `code`; nullptr for a code the editor does not edit.
const StoreKind* storeKind(int code);
// The codes the editor edits, in the order above.
const std::vector<int>& storeKindCodes();

// Where a line of a receipt, expense, write-off or order shows what its total and its paper read: the
// index in the kind's `columns` of each (the editor's cell k of a printed line is column k), found by the
// field the column shows, so that moving a column moves what reads it; -1 where the kind has none.
struct StoreLineCells {
    int name = -1;
    int quantity = -1;
    int unit = -1;
    int price = -1;
    int sum = -1;      // the line's sum without VAT
    int store = -1;
    int line = -1;     // the line's key (a receipt's: its batch)
    int batch = -1;    // the batch the line is or draws on (receipts and expenses)
};
StoreLineCells storeLineCells(int code);

// A SELECT with the values of its `?` marks, in their order.
struct StoreQuery {
    QString sql;
    db::SqlParams values;
};

// The header row's SELECT for a document id (0 yields no row).
StoreQuery headerQuery(int code, long long documentId);
// The line list's SELECT; a document id below 1 gives the kind's query for no document. The day menu's
// query is built by the day-menu lines (it groups the lines per eater type).
StoreQuery lineQuery(int code, long long documentId);
// The short name of the current currency ("" when there is none), for the money captions.
QString currencyShortName();
