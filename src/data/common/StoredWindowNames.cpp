/*
 * Maps a window class name to its stored object name through one constant table, which of()
 * searches and begin() and end() open to iteration.
 */
#include "data/common/StoredWindowNames.h"

#include <cstring>
#include <iterator>

namespace StoredWindowNames {
namespace {

// Class names must match exactly, letter case and namespace included: the last row carries its
// menureqprint:: prefix because className() reports the qualified name.
const Entry Table[] = {
    {"MainWindow", "frmMain"},
    {"SplashScreen", "frmSplash"},
    {"AboutDialog", "frmAbout"},
    {"AssistantWindow", "frmBrowser"},
    {"PasswordDialog", "frmLogin"},
    {"PasswordConfirmationDialog", "frmLogin2"},
    {"SignInDialog", "frmLoginMulti"},
    {"ProgramOptionsDialog", "frmParameters"},
    {"SupportLetterDialog", "frmTPmail"},
    {"WebPageDialog", "FrmObnova"},
    {"DatabaseCheckDialog", "frmDatabaseCheck"},
    {"DatabaseProblemDialog", "frmDatabaseProblem"},
    {"RestoreCopyDialog", "frmRestoreCopy"},
    {"DriveChooserDialog", "frmDrive"},
    {"ListWindowWidget", "frmSprav"},
    {"RecordDialogWidget", "frmSD1"},
    {"StoreDocumentWindow", "frmPFSch"},
    {"TechCardEditor", "FrmSprav2"},
    {"ProductEditor", "FrmProd"},
    {"TechnologyTextEditor", "frmEditTech"},
    {"PlanMenuWindow", "frmPM"},
    {"DishSelectionDialog", "frmSD1Map"},
    {"HaccpDocumentsWindow", "frmHASSP"},
    {"menureqprint::MenuReqPrintParametersDialog", "FrmParamMT"},
};

}  // namespace

const Entry* begin() { return std::begin(Table); }
const Entry* end() { return std::end(Table); }

QString of(const char* windowClass)
{
    // A linear scan in which the first match wins, so a second row for the same class would never
    // be reached.
    for (const Entry& e : Table)
        if (std::strcmp(e.windowClass, windowClass) == 0)
            return QString::fromLatin1(e.storedName);
    return {};
}

}  // namespace StoredWindowNames
