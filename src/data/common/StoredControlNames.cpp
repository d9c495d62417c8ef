#include "data/common/StoredControlNames.h"

#include <cstring>
#include <iterator>

namespace StoredControlNames {
namespace {

// clang-format off
const Entry Table[] = {
// The shell, its dialogs, the shared dialogs, the list window and the imports.
#include "data/common/StoredControlNamesShell.inc"
// The plan-menu, menu-requirement and analysis windows, the store, the cards, the prints, the record
// dialog.
#include "data/common/StoredControlNamesWindows.inc"
    {nullptr, nullptr, nullptr},  // closes the table, so that it is never empty while a section is
};
// clang-format on

}  // namespace

const Entry* begin() { return std::begin(Table); }
const Entry* end() { return std::end(Table) - 1; }

QString of(const char* windowClass, const char* control)
{
    for (const Entry* e = begin(); e != end(); ++e)
        if (std::strcmp(e->windowClass, windowClass) == 0 && std::strcmp(e->control, control) == 0)
            return QString::fromUtf8(e->storedName);
    return QString::fromUtf8(control);
}

}  // namespace StoredControlNames
