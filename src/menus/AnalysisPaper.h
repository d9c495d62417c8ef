#pragma once
#include <QString>

class Workbook;
class AnalysisWindow;
class ListViewControl;

// The print of an analysis window: its lists as shown (the visible columns with their captions, the
// rows in their order, numbers as numbers, bold where the window has it), each value the window marks
// red followed by the sign "(!)" (a number keeps its value and shows the sign through its format),
// with a line saying what the sign means, under a title naming the analysis, the menu type, the days
// analysed and the eater types.

struct AnalysisPaperResult {
    int rows = 0;
    int marked = 0;   // cells marked red in the window, printed with the sign
};

// Writes one list as a table from the writer's row on; returns its rows and marked cells.
AnalysisPaperResult FillAnalysisPaper(Workbook& book, AnalysisWindow& window, bool school);

// Installs the print for the analysis windows.
void RegisterAnalysisPaper();
