#include "menus/AnalysisWindowRegistration.h"

#include "data/common/WindowRouter.h"
#include "logic/planning/AnalysisPrint.h"
#include "menus/AnalysisWindow.h"

namespace {

AnalysisPrint*& installedPrint()
{
    static AnalysisPrint* print = nullptr;
    return print;
}

}  // namespace

AnalysisPrint* analysisPrint()
{
    return installedPrint();
}

void installAnalysisPrint(AnalysisPrint* print)
{
    installedPrint() = print;
}

void RegisterAnalysisWindows()
{
    WindowRouter::registerFactory(WindowClass::AnalysisWindow, [](QWidget* parent) { return new AnalysisWindow(parent); });
}
