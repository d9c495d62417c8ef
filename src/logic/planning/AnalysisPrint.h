#pragma once

class AnalysisWindow;

// The print of an analysis window (every analysis). The spreadsheet print forms
// install one; until then "Печать..." on an analysis window does nothing.
class AnalysisPrint {
public:
    virtual ~AnalysisPrint() = default;
    // Prints what the window shows; `school` chooses the school edition of the legal act. True when
    // it printed.
    virtual bool printAnalysis(AnalysisWindow& window, bool school) = 0;
};

// The installed print; nullptr while there is none.
AnalysisPrint* analysisPrint();
void installAnalysisPrint(AnalysisPrint* print);
