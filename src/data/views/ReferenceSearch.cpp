#include "data/views/ReferenceSearch.h"

#include "data/common/AppState.h"
#include "data/common/DbAccess.h"
#include "data/common/WindowCodes.h"
#include "platform/db/JetLike.h"
#include "data/views/SearchRows.h"
#include "data/views/SearchSections.h"
#include "data/views/SearchState.h"
#include "platform/core/Messages.h"
#include "platform/db/JetValue.h"

#include <algorithm>
#include <vector>

namespace {
const QString MsgEmpty = QStringLiteral("Справочник пуст! Поиск невозможен.");
const QString MsgFinished = QStringLiteral("Поиск завершен.");
const QString MsgNotFound = QStringLiteral("Поиск завершен. Образец не найден");
const QString MsgFinishedEmpty = QStringLiteral("Поиск завершен. Справочник пуст.");
}

namespace {

// The sample with a "[" that opens no set of its own (no "]" follows it in the sample) standing for
// itself as "[[]": the patterns of "Только слово целиком" put a set after the sample, which such a "["
// would otherwise open, searching for something the user never typed.
QString bracketsAsTyped(const QString& sample)
{
    QString out;
    for (qsizetype i = 0; i < sample.size(); ++i) {
        if (sample.at(i) == QLatin1Char('[') && sample.indexOf(QLatin1Char(']'), i + 1) < 0)
            out += QStringLiteral("[[]");
        else
            out += sample.at(i);
    }
    return out;
}

}  // namespace

ReferenceSearch::ReferenceSearch(SearchState& state, ColumnLookup lookup, std::function<void()> reopenDialog)
    : m_state(state)
    , m_lookup(std::move(lookup))
    , m_reopenDialog(std::move(reopenDialog))
{
}

bool ReferenceSearch::isSectionedList(int code)
{
    switch (code) {
    case KindDishes:
    case KindRecipes:
    case KindPlanMenu:
    case KindFoodNorms:
    case KindProducts:
    case KindVitaminContents:
    case KindReplacements:
    case KindStoreBalances:
    case KindTechCards:
        return true;
    default:
        return false;
    }
}

std::optional<int> ReferenceSearch::databaseColumn(int fieldId)
{
    const QVariant v = DbLookupValue(QStringLiteral("select * from nametable where idnt=?;"), QStringLiteral("xpole"), {fieldId});

    const std::optional<double> n = db::JetValue::toNumber(v);
    if (!n || v.toString().isEmpty())
        return std::nullopt;
    return static_cast<int>(db::JetValue::roundHalfEven(*n));
}

ReferenceSearch::Result ReferenceSearch::step(SearchRows& rows, SearchSections* sections, const Parameters& p)
{
    const bool sectioned = isSectionedList(appState().searchWindowCode);
    if (sectioned && sections && sections->count() == 0) {
        Messages::warning(MsgEmpty);
        return Result::EmptyList;
    }
    const std::optional<int> column = m_lookup ? m_lookup(p.fieldId) : std::nullopt;
    if (!column)
        return Result::UnknownColumn;
    m_subItem = *column;
    m_forward = p.direction != 1;
    const QString sample = bracketsAsTyped(p.sample.toLower());
    m_patterns.clear();
    if (p.wholeWord == 1) {
        // "Только слово целиком": the sample stands as whole words in the cell, at its start, its end, in
        // its middle or as the whole cell, between characters that are no letter or digit ("молоко"
        // finds "Молоко коровье 3,2%" and "Сгущенное молоко", not "Кисломолочный").
        const QString apart = QStringLiteral("[!а-яёa-z0-9]");
        m_patterns = {sample, sample + apart + QStringLiteral("*"), QStringLiteral("*") + apart + sample,
                      QStringLiteral("*") + apart + sample + apart + QStringLiteral("*")};
    } else {
        m_patterns = {QStringLiteral("*") + sample + QStringLiteral("*")};
    }
    m_rows = &rows;
    m_sections = sections;
    m_startSection = sections ? sections->currentIndex() : -1;
    m_startRow = rows.currentRow();
    const Result result = p.allSections == 1 && sectioned && sections ? allSectionsStep(rows, *sections) : singleListStep(rows);
    // A step that goes on in another section goes on from there.
    if (result == Result::NoMatchYet && (!sections || sections->currentIndex() == m_startSection))
        keepStartRow();
    return result;
}

void ReferenceSearch::keepStartRow()
{
    if (!m_rows)
        return;
    // Going back is no choice of the user's: the search keeps its state.
    AppState& s = appState();
    const bool searching = s.searchInProgress;
    s.searchInProgress = true;
    if (m_sections && m_startSection >= 0 && m_startSection < m_sections->count() && m_sections->currentIndex() != m_startSection)
        m_sections->setCurrentIndex(m_startSection);
    if (m_startRow >= 1 && m_startRow <= m_rows->rowCount())
        m_rows->selectRow(m_startRow);
    s.searchInProgress = searching;
}

bool ReferenceSearch::clearMarks(SearchRows& rows)
{
    rows.unselectAll();
    if (!rows.mayHaveMarkedRows())
        return false;
    bool cleared = false;
    for (int r = 1; r <= rows.rowCount(); ++r) {
        if (rows.isRowMarked(r)) {
            rows.setRowMarked(r, false);
            cleared = true;
        }
    }
    return cleared;
}

std::pair<long, bool> ReferenceSearch::scan(SearchRows& rows)
{
    m_rangeCut = false;
    const long n = rows.rowCount();
    const long start = m_state.searchStartPosition;
    const long wanted = m_state.searchWrapped ? (m_forward ? start - 1 : start + 1) : (m_forward ? n : 1);
    // The scan never addresses rows the list does not have: the list may have been reloaded with
    // fewer rows than when the search began.
    long last = m_forward ? std::min(wanted, n) : std::max(wanted, 1L);
    long i = m_forward ? std::clamp(m_state.searchPosition, 1L, n + 1) : std::clamp(m_state.searchPosition, 0L, n);
    std::vector<db::JetLike> patterns;
    for (const QString& p : m_patterns)
        patterns.emplace_back(p);
    const long stepBy = m_forward ? 1 : -1;
    for (; m_forward ? i <= last : i >= last; i += stepBy) {
        const QString text = rows.subItemText(static_cast<int>(i), m_subItem).toLower();
        if (std::any_of(patterns.begin(), patterns.end(), [&text](const db::JetLike& p) { return p.matches(text); }))
            return {i, true};
    }
    // After the turn, a range that ends beyond the rows the list has is over where the search began.
    m_rangeCut = m_state.searchWrapped && (wanted > n || wanted < 1);
    if (m_rangeCut)
        i = start;
    return {i, false};
}

void ReferenceSearch::handleMatch(SearchRows& rows, long row)
{
    rows.selectRow(static_cast<int>(row));
    if (m_marksCleared && !rows.isRowMarked(static_cast<int>(row))) {
        rows.setRowMarked(static_cast<int>(row), true);
        m_marksCleared = false;
    }
    m_state.searchPosition = m_forward ? row + 1 : row - 1;
    ++m_state.searchMatchCount;
}

ReferenceSearch::Result ReferenceSearch::finish(Result result)
{
    const QString text = result == Result::Finished ? MsgFinished
                         : result == Result::FinishedNotFound ? MsgNotFound
                                                               : MsgFinishedEmpty;
    // Once every match was shown the search is back at its start; a search that found nothing leaves
    // the user where he was.
    if (result != Result::Finished)
        keepStartRow();
    Messages::info(text);
    m_state.resetAfterFinish();
    if (m_reopenDialog)
        m_reopenDialog();
    return result;
}

ReferenceSearch::Result ReferenceSearch::singleListStep(SearchRows& rows)
{
    SearchState& s = m_state;
    for (;;) {
        const long n = rows.rowCount();
        if (n == 0) {
            Messages::warning(MsgEmpty);
            return Result::EmptyList;
        }
        if (s.searchPosition == s.searchStartPosition && s.searchWrapped && s.searchMatchCount > 0)
            return finish(Result::Finished);
        m_marksCleared = clearMarks(rows);
        const auto [i, found] = scan(rows);
        if (found) {
            handleMatch(rows, i);
            if (i == (m_forward ? n : 1) && !s.searchWrapped) {
                // A match on the last row turns the search: the next step starts at the other end.
                s.searchWrapped = true;
                s.searchPosition = m_forward ? 1 : n;
            }
            rows.focusList();
        } else if ((m_forward ? i == n + 1 : i == 0) && !s.searchWrapped) {
            s.searchWrapped = true;
            s.searchPosition = m_forward ? 1 : n;
            continue;
        }
        if (i == s.searchStartPosition && s.searchWrapped)
            return finish(s.searchMatchCount > 0 ? Result::Finished : Result::FinishedNotFound);
        return found ? Result::Found : Result::NoMatchYet;
    }
}

void ReferenceSearch::advanceSection(SearchRows& rows, SearchSections& sections)
{
    SearchState& s = m_state;
    const int count = sections.count();
    do {
        appState().searchInProgress = true;
        const int index = sections.currentIndex();
        int next;
        if (m_forward)
            next = index >= count - 1 ? 0 : index + 1;
        else
            next = index <= 0 ? count - 1 : index - 1;
        sections.setCurrentIndex(next);
        ++s.searchColumn;
    } while (s.searchColumn < count && rows.rowCount() == 0);
    const bool startValid = s.searchStartSection >= 0 && s.searchStartSection < count;
    // With no valid start section the search turns once it has gone round every section.
    if (sections.currentIndex() == s.searchStartSection || (!startValid && s.searchColumn >= count))
        s.searchWrapped = true;
    s.searchPosition = m_forward ? 1 : rows.rowCount();
}

ReferenceSearch::Result ReferenceSearch::allSectionsStep(SearchRows& rows, SearchSections& sections)
{
    SearchState& s = m_state;
    if (rows.rowCount() == 0 && sections.count() == 1) {
        Messages::warning(MsgEmpty);
        return Result::EmptyList;
    }
    if (s.searchParamsChanged) {
        s.searchStartSection = sections.currentIndex();
        s.searchParamsChanged = false;
    }
    if (s.searchPosition == s.searchStartPosition && s.searchWrapped && s.searchMatchCount > 0)
        return finish(Result::Finished);

    // Each advance moves one section on; after two full rounds the search has surely come back.
    const int limit = 2 * sections.count() + 2;
    int advances = 0;
    for (;;) {
        m_marksCleared = clearMarks(rows);
        long n = rows.rowCount();
        const bool pastEnd = m_forward ? s.searchPosition >= n + 1 : s.searchPosition <= 0;
        if (!s.searchWrapped && (n == 0 || pastEnd)) {
            advanceSection(rows, sections);
            ++advances;
            n = rows.rowCount();
        }
        appState().searchInProgress = false;
        const auto [i, found] = scan(rows);
        if (found) {
            handleMatch(rows, i);
            rows.focusList();
        } else if ((m_forward ? i == n + 1 : i == 0) && !s.searchWrapped) {
            advanceSection(rows, sections);
            if (++advances > limit)
                s.searchWrapped = true;
            continue;
        }
        appState().searchInProgress = false;
        if (i == s.searchStartPosition && s.searchWrapped && s.searchMatchCount > 0)
            return finish(Result::Finished);
        if ((i == 0 || i == 1 || m_rangeCut) && n == 0 && s.searchMatchCount == 0 && s.searchWrapped)
            return finish(Result::FinishedEmpty);
        if (i == s.searchStartPosition && s.searchWrapped && s.searchMatchCount == 0)
            return finish(Result::FinishedNotFound);
        return found ? Result::Found : Result::NoMatchYet;
    }
}

ReferenceSearch::Result FindInReferenceList(SearchRows& listView, SearchSections* sectionList, const QString& sample,
                                            int fieldId, int direction, int allSections, int wholeWord,
                                            const std::function<void()>& reopenDialog)
{
    ReferenceSearch search(searchState(), &ReferenceSearch::databaseColumn, reopenDialog);
    return search.step(listView, sectionList, {sample, fieldId, direction, allSections, wholeWord});
}
