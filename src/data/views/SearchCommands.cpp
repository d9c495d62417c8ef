#include "data/views/SearchCommands.h"

#include "data/common/DbAccess.h"
#include "data/common/WindowCodes.h"

int SearchCommands::searchWindowCodeFor(const QString& caption)
{
    if (caption.isEmpty())
        return -1;
    for (int code = 0; code <= 43; ++code) {
        if (kindWindowTitle(code) == caption)
            return code;
    }
    return -1;
}

bool SearchCommands::hasSearchFields(int windowCode)
{
    return DbRecordCount(QStringLiteral("select * from nametable where nomTable=?;"), {windowCode}) > 0;

}

SearchCommands::NextAction SearchCommands::nextAction(bool searchDialogLoaded, const QStringList& openWindowCaptions,
                                                      const QString& searchFormCaption,
                                                      const QString& activeWindowCaption)
{
    // The searched list is looked for by its own caption (the window code of the moment is the search
    // dialog's own code, which no list window carries).
    const bool listOpen = !searchFormCaption.isEmpty() && openWindowCaptions.contains(searchFormCaption);
    if (searchDialogLoaded && listOpen)
        return searchFormCaption == activeWindowCaption ? NextAction::RunStep : NextAction::Nothing;
    return NextAction::OpenDialog;
}
