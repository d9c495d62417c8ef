#pragma once
#include "logic/forms/lists/ListPrintLayout.h"
#include "printing/lists/ListPrintSnapshot.h"

#include <QStringList>

class Workbook;
class Worksheet;

// The sheet of a list print: its name, the subtitle in row 2, one row per printed list row from row 4
// with the chosen columns, the frames, the title in row 1 and, for the store document journals, the
// totals row under the rows.

// Names the active sheet after the list.
void NameListSheet(Workbook& book, int code);

// Row 2 (and A1 for one product group), as the list's subtitle kind says.
void WriteListSubtitle(Worksheet& sheet, const ListPrintSnapshot& list, const ListPrintLayout& layout, bool allGroups);

struct ListBodyOptions {
    QStringList vitaminCaptions;  // the physiological norms' vitamin columns ("C, мг" …)
    QString columnChoice;         // the stored choice of printed columns, "" for all
};

// Everything after the subtitle: rows, columns, frames, title and totals. Returns the rows printed.
int FillListBody(Worksheet& sheet, const ListPrintSnapshot& list, const ListPrintLayout& layout,
                 const ListBodyOptions& options);

// Frames a range as the print forms do: a medium outline and thin lines inside.
void FramePrintRange(Worksheet& sheet, int row1, int col1, int row2, int col2);
