#pragma once

class Workbook;

// Frames the current selection of the workbook's active sheet as the print forms want it: no
// diagonal lines, a medium outline, and thin lines between the cells unless `noInsideLines` is
// non-zero (the lines inside are then left as they are). Does nothing when there is no sheet.
void SetExcelSelectionBorders(Workbook& book, int noInsideLines);
