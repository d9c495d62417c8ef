#include "records/SearchDialog.h"

#include "data/common/AppState.h"
#include "data/common/WindowCodes.h"
#include "data/views/SearchCommands.h"
#include "data/views/ReferenceSearch.h"
#include "data/views/SearchState.h"
#include "records/ShowRecordDialog.h"
#include "records/RecordDialogWidget.h"
#include "platform/core/DialogParent.h"
#include "platform/core/Messages.h"

#include <QWidget>

bool FindInList(QWidget* searched)
{
    SearchState& search = searchState();
    AppState& s = appState();
    const QString caption = searched ? searched->windowTitle() : QString();
    search.searchFormCaption = caption;
    s.searchWindowCode = SearchCommands::searchWindowCodeFor(caption);
    if (s.searchWindowCode < 0 || !SearchCommands::hasSearchFields(s.searchWindowCode))
        return false;
    search.searchForm = searched;
    s.windowCode = KindSearch;
    ShowRecordDialog();
    return true;
}

void FindNextInList(QWidget* active, const QStringList& openWindowCaptions, const std::function<void()>& runStep)
{
    RecordDialogWidget* dialog = LoadedRecordDialog();
    const bool loaded = dialog && dialog->dialogKind() == KindSearch;
    switch (SearchCommands::nextAction(loaded, openWindowCaptions, searchState().searchFormCaption,
                                       active ? active->windowTitle() : QString())) {
    case SearchCommands::NextAction::RunStep:
        if (runStep)
            runStep();
        break;
    case SearchCommands::NextAction::Nothing:
        break;
    case SearchCommands::NextAction::OpenDialog:
        FindInList(active);
        break;
    }
}

void RunSearchStep()
{
    SearchState& search = searchState();
    auto* window = dynamic_cast<SearchableWindow*>(search.searchForm.data());
    if (!window)
        return;
    const auto showDialogAgain = [] {
        RecordDialogWidget* dialog = LoadedRecordDialog();
        if (dialog && dialog->dialogKind() == KindSearch)
            DialogParent::showAgainWithKeyboard(dialog);
    };
    // A step that fails is told, and the find window comes back with the text as typed.
    try {
        FindInReferenceList(window->searchRows(), window->searchSections(), search.searchText, search.searchFieldId,
                            search.searchDirection, search.searchAllSections, search.searchWholeWord, showDialogAgain);
        if (search.searchForm)
            window->showFoundRow();
    } catch (const std::exception& error) {
        appState().searchInProgress = false;
        search.resetAfterFinish();
        Messages::error(QStringLiteral("Поиск «%1» не выполнен: %2").arg(search.searchText, QString::fromUtf8(error.what())));
        showDialogAgain();
    }
}
