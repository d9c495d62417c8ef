#pragma once
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

class SearchRows;
class SearchSections;
struct SearchState;

// One step of the search in a reference list: from the current position in the chosen direction to
// the next row whose chosen column fits the sample. The search runs over the end of the list once,
// goes on from the other end up to the row where it began and then reports that it is finished (and
// the search dialog reappears). In a sectioned list with "Во всех разделах" it moves the section list
// on whenever it runs off the end of the current section, until it is back at the start section.
// Lists of any non-empty size are searched; an empty list gives "Справочник пуст! Поиск невозможен.".
class ReferenceSearch {
public:
    enum class Result {
        EmptyList,          // nothing to search (warning shown)
        UnknownColumn,      // the column id names no searchable column; nothing done
        Found,              // a row was found and selected; the search goes on with the next step
        NoMatchYet,         // the step ended without a match and without finishing
        Finished,           // "Поиск завершен."
        FinishedNotFound,   // "Поиск завершен. Образец не найден"
        FinishedEmpty,      // "Поиск завершен. Справочник пуст."
    };
    struct Parameters {
        QString sample;
        int fieldId = 0;
        int direction = 0;      // 0 forward, 1 backward
        int allSections = 0;
        int wholeWord = 0;
    };
    // The sub-item searched for a NAMETABLE column id; std::nullopt when there is none.
    using ColumnLookup = std::function<std::optional<int>(int fieldId)>;

    ReferenceSearch(SearchState& state, ColumnLookup lookup, std::function<void()> reopenDialog = {});

    // One step over `rows`; `sections` is the window's section list (may be null for unsectioned
    // windows). Reads and moves the state's position; the searched window code and the flag that the
    // search switches the section are AppState's searchWindowCode and searchInProgress.
    Result step(SearchRows& rows, SearchSections* sections, const Parameters& p);

    // Window codes whose lists are shown section by section.
    static bool isSectionedList(int windowCode);
    // The searchable column (NAMETABLE."xpole") of a column id, from the working database.
    static std::optional<int> databaseColumn(int fieldId);

private:
    Result singleListStep(SearchRows& rows);
    Result allSectionsStep(SearchRows& rows, SearchSections& sections);
    bool clearMarks(SearchRows& rows);
    // Scans the current range; returns the row where the scan stopped and whether it matched.
    std::pair<long, bool> scan(SearchRows& rows);
    void handleMatch(SearchRows& rows, long row);
    void advanceSection(SearchRows& rows, SearchSections& sections);
    Result finish(Result result);
    // A step that found nothing leaves the window on the section and the row it began with.
    void keepStartRow();

    SearchState& m_state;
    ColumnLookup m_lookup;
    std::function<void()> m_reopenDialog;
    // Per step.
    bool m_forward = true;
    int m_subItem = 1;
    QStringList m_patterns;   // a cell fits when it fits any of them
    bool m_marksCleared = false;
    bool m_rangeCut = false;   // the last scan's range ended beyond the rows of the list
    SearchRows* m_rows = nullptr;
    SearchSections* m_sections = nullptr;
    int m_startSection = -1;
    int m_startRow = 0;
};

// The search step of the "Найти далее" button and command: the program-wide state, the column from
// the working database, the search dialog reopened by `reopenDialog` when the search finishes.
ReferenceSearch::Result FindInReferenceList(SearchRows& listView, SearchSections* sectionList,
                                            const QString& sample, int fieldId, int direction,
                                            int allSections, int wholeWord,
                                            const std::function<void()>& reopenDialog = {});
