#include "data/common/AppState.h"
#include "data/common/WindowCodes.h"
#include "data/views/ComboSearchSections.h"
#include "data/views/ListViewSearchRows.h"
#include "data/views/ReferenceSearch.h"
#include "data/views/SearchCommands.h"
#include "data/views/SearchRows.h"
#include "data/views/SearchSections.h"
#include "data/views/SearchState.h"
#include "platform/controls/ComboBoxControl.h"
#include "platform/controls/ListViewControl.h"
#include "platform/db/Database.h"
#include "support/ScriptedMessages.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>
#include <set>
#include <vector>

namespace {

using R = ReferenceSearch::Result;

// Rows with one searchable sub-item, their marks and the selection.
struct FakeRows : SearchRows {
    QStringList cells;
    std::set<int> marked;
    int selected = 0;
    int current = 0;   // taking the selection off leaves the current row
    int focusCount = 0;
    int rowCount() const override { return static_cast<int>(cells.size()); }
    QString subItemText(int row, int subItem) const override
    {
        EXPECT_GE(row, 1);
        EXPECT_LE(row, rowCount());
        return subItem == 1 && row >= 1 && row <= rowCount() ? cells.at(row - 1) : QString();
    }
    bool isRowMarked(int row) const override { return marked.count(row) > 0; }
    void setRowMarked(int row, bool m) override { m ? (void)marked.insert(row) : (void)marked.erase(row); }
    void unselectAll() override { selected = 0; }
    int currentRow() const override { return current; }
    void selectRow(int row) override { selected = current = row; }
    void focusList() override { ++focusCount; }
};

// Sections whose choice reloads the rows.
struct FakeSections : SearchSections {
    FakeRows& rows;
    std::vector<QStringList> sections;
    int index = 0;
    FakeSections(FakeRows& r, std::vector<QStringList> s, int start) : rows(r), sections(std::move(s)), index(start)
    {
        rows.cells = index >= 0 ? sections[index] : QStringList();
    }
    int count() const override { return static_cast<int>(sections.size()); }
    int currentIndex() const override { return index; }
    void setCurrentIndex(int i) override
    {
        index = i;
        rows.cells = sections[i];
        rows.marked.clear();
        // A list reloaded stands on its first row.
        rows.selected = rows.current = rows.cells.isEmpty() ? 0 : 1;
    }
};

QStringList tenRows(int matchAt)
{
    QStringList rows;
    for (int i = 1; i <= 10; ++i)
        rows << (i == matchAt ? QStringLiteral("Молоко") : QStringLiteral("Хлеб %1").arg(i));
    return rows;
}

class ReferenceSearchTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        appState().searchWindowCode = KindMeals;
        appState().searchInProgress = false;
        state.searchPosition = 1;
        state.resetForParameterChange();
    }
    void startAt(long row)
    {
        state.searchPosition = row;
        state.resetForParameterChange();
    }
    R step(SearchRows& rows, SearchSections* sections = nullptr, int direction = 0, int all = 0,
           const QString& sample = QStringLiteral("мол"), int whole = 0)
    {
        ReferenceSearch search(state, [](int id) { return id == 5 ? std::optional<int>(1) : std::nullopt; },
                               [this] { ++reopened; });
        return search.step(rows, sections, {sample, 5, direction, all, whole});
    }
    SearchState state;
    int reopened = 0;
};

TEST_F(ReferenceSearchTest, SampleMatchesPartsOrWholeWordsOfTheCell)
{
    const struct {
        const char* cell;
        const char* sample;
        int whole;
        bool found;
    } cases[] = {
        {"Молоко", "мол", 0, true},         {"Кисломолочный", "мол", 0, true}, {"Молоко", "мол", 1, false},
        {"МОЛ", "мол", 1, true},            {"Молоко", "мол*", 1, true},       {"Кисломолочный", "мол*", 1, false},
        {"Хлеб", "?леб", 1, true},          {"Хлеб", "[к-м]*", 1, false},      {"Лук", "[к-м]*", 1, true},
        {"Сок 2", "#", 0, true},            {"Сок", "#", 0, false},            {"Сок", "[!а-я]ок", 1, false},
        // "Только слово целиком" takes the sample as whole words of the cell, wherever they stand.
        {"Молоко коровье 3,2%", "молоко", 1, true}, {"Сгущенное молоко", "молоко", 1, true},
        {"Каша (молоко, рис)", "молоко", 1, true},  {"Кисломолочный продукт", "молоко", 1, false},
        {"Молоко коровье", "мол", 1, false},        {"Йогурт ёлочный", "ёлочный", 1, true},
    };
    for (const auto& c : cases) {
        FakeRows rows;
        rows.cells = {"---", QString::fromUtf8(c.cell), "---"};
        startAt(1);
        ScriptedMessages msgs;
        if (!c.found)
            msgs.expect(QStringLiteral("Поиск завершен. Образец не найден"));
        const R r = step(rows, nullptr, 0, 0, QString::fromUtf8(c.sample), c.whole);
        EXPECT_EQ(r, c.found ? R::Found : R::FinishedNotFound) << c.cell << " / " << c.sample << " / " << c.whole;
    }
}

TEST_F(ReferenceSearchTest, ForwardSearchTurnsAtTheEndAndFinishesAtItsStart)
{
    FakeRows rows;
    rows.cells = tenRows(3);
    startAt(5);
    EXPECT_EQ(step(rows), R::Found);   // rows 5..10, turn, row 3
    EXPECT_EQ(rows.selected, 3);
    EXPECT_TRUE(state.searchWrapped);
    EXPECT_EQ(state.searchPosition, 4);
    ScriptedMessages msgs;
    msgs.expect(QStringLiteral("Поиск завершен."));
    EXPECT_EQ(step(rows), R::Finished);   // row 4 only
    EXPECT_EQ(msgs.shown(), QStringList({"Поиск завершен."}));
    EXPECT_EQ(reopened, 1);
    // Finishing takes the search back to its start.
    EXPECT_EQ(state.searchPosition, 5);
    EXPECT_FALSE(state.searchWrapped);
    EXPECT_EQ(state.searchMatchCount, 0);
    EXPECT_EQ(state.searchColumn, -1);
}

TEST_F(ReferenceSearchTest, NoMatchFinishesInOneStep)
{
    FakeRows rows;
    rows.cells = tenRows(0);
    startAt(5);
    ScriptedMessages msgs;
    msgs.expect(QStringLiteral("Поиск завершен. Образец не найден"));
    EXPECT_EQ(step(rows), R::FinishedNotFound);
    EXPECT_EQ(state.searchPosition, 5);
}

TEST_F(ReferenceSearchTest, MatchOnTheLastRowTurnsAtOnce)
{
    FakeRows rows;
    rows.cells = tenRows(10);
    startAt(3);
    EXPECT_EQ(step(rows), R::Found);
    EXPECT_EQ(rows.selected, 10);
    EXPECT_TRUE(state.searchWrapped);
    EXPECT_EQ(state.searchPosition, 1);
    ScriptedMessages msgs;
    msgs.expect(QStringLiteral("Поиск завершен."));
    EXPECT_EQ(step(rows), R::Finished);   // rows 1 and 2 hold nothing
}

TEST_F(ReferenceSearchTest, AListReloadedShorterStillFinishes)
{
    FakeRows rows;
    rows.cells = {"Хлеб", "Сок", "Чай", "Рис", "Сыр"};
    startAt(8);   // begun when the list had more rows
    ScriptedMessages msgs;
    msgs.expect(QStringLiteral("Поиск завершен. Образец не найден"));
    EXPECT_EQ(step(rows), R::FinishedNotFound);
    startAt(8);
    msgs.expect(QStringLiteral("Поиск завершен. Образец не найден"));
    EXPECT_EQ(step(rows, nullptr, 1), R::FinishedNotFound);
}

TEST_F(ReferenceSearchTest, BackwardSearch)
{
    FakeRows rows;
    rows.cells = tenRows(7);
    startAt(5);
    EXPECT_EQ(step(rows, nullptr, 1), R::Found);   // rows 5..1, turn, 10..7
    EXPECT_EQ(rows.selected, 7);
    EXPECT_EQ(state.searchPosition, 6);
    ScriptedMessages msgs;
    msgs.expect(QStringLiteral("Поиск завершен."));
    EXPECT_EQ(step(rows, nullptr, 1), R::Finished);
}

TEST_F(ReferenceSearchTest, ListsOfOneOrTwoRowsAreSearched)
{
    FakeRows rows;
    rows.cells = {"Хлеб", "Молоко"};
    startAt(1);
    EXPECT_EQ(step(rows), R::Found);
    EXPECT_EQ(rows.selected, 2);
    ScriptedMessages msgs;
    msgs.expect(QStringLiteral("Поиск завершен."));
    EXPECT_EQ(step(rows), R::Finished);

    FakeRows one;
    one.cells = {"Хлеб"};
    startAt(1);
    msgs.expect(QStringLiteral("Поиск завершен. Образец не найден"));
    EXPECT_EQ(step(one), R::FinishedNotFound);
}

TEST_F(ReferenceSearchTest, EmptyListCannotBeSearched)
{
    FakeRows rows;
    ScriptedMessages msgs;
    msgs.expect(QStringLiteral("Справочник пуст! Поиск невозможен."));
    EXPECT_EQ(step(rows), R::EmptyList);
    EXPECT_EQ(msgs.requests().front().icon, MsgIcon::Warning);
}

TEST_F(ReferenceSearchTest, UnknownColumnDoesNothing)
{
    FakeRows rows;
    rows.cells = tenRows(3);
    ReferenceSearch search(state, [](int) { return std::optional<int>(); });
    EXPECT_EQ(search.step(rows, nullptr, {"мол", 77, 0, 0, 0}), R::UnknownColumn);
    EXPECT_EQ(rows.selected, 0);
}

TEST_F(ReferenceSearchTest, RedMarksAreClearedAndTheFoundRowIsMarkedOnlyThen)
{
    FakeRows rows;
    rows.cells = tenRows(6);
    rows.marked = {2};
    startAt(1);
    EXPECT_EQ(step(rows), R::Found);
    EXPECT_EQ(rows.marked, std::set<int>({6}));
    // Nothing was red in the next pass: the found row stays unmarked.
    rows.cells[7] = QStringLiteral("молоко");
    rows.marked.clear();
    EXPECT_EQ(step(rows), R::Found);
    EXPECT_EQ(rows.selected, 8);
    EXPECT_TRUE(rows.marked.empty());
}

class AllSectionsTest : public ReferenceSearchTest {
protected:
    void SetUp() override
    {
        ReferenceSearchTest::SetUp();
        appState().searchWindowCode = KindProducts;
    }
};

// A search that finds nothing leaves the list on the row it stood on, selected, in its own section.
TEST_F(AllSectionsTest, AFailedSearchKeepsTheCurrentRowAndItsSection)
{
    const struct {
        const char* name;
        bool sectioned;
        int all;
    } cases[] = {{"one list", false, 0}, {"its section", true, 0}, {"every section", true, 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        appState().searchWindowCode = c.sectioned ? KindProducts : KindMeals;
        FakeRows rows;
        FakeSections sections(rows, {{"Хлеб", "Сок"}, {"Чай", "Рис", "Мёд", "Сыр"}, {"Соль"}}, 1);
        rows.selectRow(3);
        startAt(3);
        ScriptedMessages msgs;
        msgs.expect(QStringLiteral("Поиск завершен. Образец не найден"));
        EXPECT_EQ(step(rows, c.sectioned ? &sections : nullptr, 0, c.all), R::FinishedNotFound);
        EXPECT_EQ(sections.index, 1);
        EXPECT_EQ(rows.current, 3);
        EXPECT_EQ(rows.selected, 3);
        EXPECT_TRUE(msgs.allUsed());
    }
}

TEST_F(AllSectionsTest, RunsThroughTheSectionsBackToTheStart)
{
    FakeRows rows;
    FakeSections sections(rows, {{"Хлеб", "Сок"}, {}, {"Молоко", "Чай"}, {"Сыр"}}, 0);
    startAt(1);
    EXPECT_EQ(step(rows, &sections, 0, 1), R::Found);
    EXPECT_EQ(sections.index, 2);
    EXPECT_EQ(rows.selected, 1);
    EXPECT_EQ(state.searchStartSection, 0);
    EXPECT_FALSE(appState().searchInProgress);
    ScriptedMessages msgs;
    msgs.expect(QStringLiteral("Поиск завершен."));
    EXPECT_EQ(step(rows, &sections, 0, 1), R::Finished);
    EXPECT_EQ(sections.index, 0);
}

TEST_F(AllSectionsTest, AllSectionsEmpty)
{
    FakeRows rows;
    FakeSections sections(rows, {{}, {}, {}}, 0);
    startAt(1);
    ScriptedMessages msgs;
    msgs.expect(QStringLiteral("Поиск завершен. Справочник пуст."));
    EXPECT_EQ(step(rows, &sections, 0, 1), R::FinishedEmpty);
}

TEST_F(AllSectionsTest, AllSectionsEmptyStartedFurtherDown)
{
    FakeRows rows;
    FakeSections sections(rows, {{}, {}}, 1);
    startAt(5);
    ScriptedMessages msgs;
    msgs.expect(QStringLiteral("Поиск завершен. Справочник пуст."));
    EXPECT_EQ(step(rows, &sections, 0, 1), R::FinishedEmpty);
}

TEST_F(AllSectionsTest, NoMatchInAnySectionFinishes)
{
    FakeRows rows;
    FakeSections sections(rows, {{"Хлеб", "Сок"}, {"Чай"}, {"Сыр", "Рис", "Мёд"}}, 1);
    startAt(1);
    ScriptedMessages msgs;
    msgs.expect(QStringLiteral("Поиск завершен. Образец не найден"));
    EXPECT_EQ(step(rows, &sections, 0, 1), R::FinishedNotFound);
    EXPECT_EQ(sections.index, 1);
}

TEST_F(AllSectionsTest, BackwardThroughSections)
{
    FakeRows rows;
    FakeSections sections(rows, {{"Молоко"}, {"Хлеб", "Сок"}, {"Чай"}}, 1);
    startAt(2);
    EXPECT_EQ(step(rows, &sections, 1, 1), R::Found);
    EXPECT_EQ(sections.index, 0);
    EXPECT_EQ(rows.selected, 1);
}

TEST_F(AllSectionsTest, WithoutACurrentSectionTheSearchStillEnds)
{
    FakeRows rows;
    FakeSections sections(rows, {{"Хлеб"}, {"Чай", "Сок"}}, -1);
    startAt(1);
    ScriptedMessages msgs;
    msgs.expect(QStringLiteral("Поиск завершен"));
    const R r = step(rows, &sections, 0, 1);
    EXPECT_TRUE(r == R::FinishedNotFound || r == R::FinishedEmpty) << int(r);
}

TEST_F(AllSectionsTest, SectionedWindowWithoutSections)
{
    FakeRows rows;
    FakeSections sections(rows, {}, -1);
    ScriptedMessages msgs;
    msgs.expect(QStringLiteral("Справочник пуст! Поиск невозможен."));
    EXPECT_EQ(step(rows, &sections, 0, 1), R::EmptyList);
}

TEST_F(AllSectionsTest, OneEmptySectionCannotBeSearched)
{
    FakeRows rows;
    FakeSections sections(rows, {{}}, 0);
    ScriptedMessages msgs;
    msgs.expect(QStringLiteral("Справочник пуст! Поиск невозможен."));
    EXPECT_EQ(step(rows, &sections, 0, 1), R::EmptyList);
}

TEST(SearchStateTest, ListWindowResetsAreSkippedWhileTheSearchSwitchesSections)
{
    SearchState s;
    s.searchPosition = 7;
    s.searchStartPosition = 3;
    s.searchWrapped = true;
    s.searchMatchCount = 2;
    appState().searchInProgress = true;
    s.resetForListChange();
    EXPECT_EQ(s.searchPosition, 7);
    appState().searchInProgress = false;
    s.resetToRow(4);
    EXPECT_EQ(s.searchPosition, 4);
    EXPECT_EQ(s.searchStartPosition, 4);
    EXPECT_FALSE(s.searchWrapped);
    EXPECT_EQ(s.searchMatchCount, 0);
    EXPECT_EQ(s.searchColumn, -1);
}

TEST(SearchCommandsTest, FindNextLooksForTheSearchedWindow)
{
    using A = SearchCommands::NextAction;
    const QString products = kindWindowTitle(KindProducts);
    const QStringList open = {QStringLiteral("Korvel"), products, kindWindowTitle(KindMeals)};
    EXPECT_EQ(SearchCommands::nextAction(true, open, products, products), A::RunStep);
    EXPECT_EQ(SearchCommands::nextAction(true, open, products, kindWindowTitle(KindMeals)), A::Nothing);
    EXPECT_EQ(SearchCommands::nextAction(false, open, products, products), A::OpenDialog);
    EXPECT_EQ(SearchCommands::nextAction(true, {QStringLiteral("Korvel")}, products, QStringLiteral("Korvel")),
              A::OpenDialog);
    EXPECT_EQ(SearchCommands::searchWindowCodeFor(products), KindProducts);
    EXPECT_EQ(SearchCommands::searchWindowCodeFor(QStringLiteral("Нет такого окна")), -1);
    EXPECT_EQ(SearchCommands::searchWindowCodeFor(QString()), -1);
}

TEST(ListViewSearchRowsTest, MarksPaintEverySubItemAndSelectionFollows)
{
    ListViewControl lv;
    lv.addColumn(QString(), 0, 0);
    lv.addColumn(QStringLiteral("Наименование"));
    lv.addColumn(QStringLiteral("Шифр"));
    for (int i = 0; i < 3; ++i) {
        const int r = lv.addRow(QStringLiteral("R%1").arg(i));
        lv.setText(r, 2, i == 1 ? QStringLiteral("Молоко") : QStringLiteral("Хлеб"));
    }
    ListViewSearchRows rows(lv);
    EXPECT_EQ(rows.subItemText(2, 1), QStringLiteral("Молоко"));
    rows.setRowMarked(2, true);
    EXPECT_TRUE(rows.isRowMarked(2));
    EXPECT_EQ(lv.textColor(2, 3), QColor(Qt::red));
    EXPECT_TRUE(lv.isBold(2, 3));
    rows.setRowMarked(2, false);
    EXPECT_FALSE(lv.isBold(2, 2));
    rows.selectRow(3);
    EXPECT_EQ(lv.selectedRows(), QList<int>({3}));
    rows.unselectAll();
    EXPECT_TRUE(lv.selectedRows().isEmpty());

    SearchState state;
    appState().searchWindowCode = KindMeals;
    ReferenceSearch search(state, [](int) { return std::optional<int>(1); });
    EXPECT_EQ(search.step(rows, nullptr, {"мол", 1, 0, 0, 0}), ReferenceSearch::Result::Found);
    EXPECT_EQ(lv.selectedRows(), QList<int>({2}));

    ComboBoxControl sections;
    sections.addItems({"a", "b"});
    ComboSearchSections s(sections);
    s.setCurrentIndex(1);
    EXPECT_EQ(sections.currentIndex(), 1);
    EXPECT_EQ(s.count(), 2);
}

} // namespace

namespace {

TEST(FindInReferenceListTest, TheColumnComesFromTheSearchFieldTable)
{
    TempDir dir;
    appState().currentDatabase = db::Database::create(dir.file(QStringLiteral("search.mdb")));
    appState().currentDatabase->execute(
        QStringLiteral("CREATE TABLE NAMETABLE (IDNT LONG, namePole TEXT(255), nomTable LONG, xpole LONG)"));
    appState().currentDatabase->execute(
        QStringLiteral("INSERT INTO NAMETABLE (IDNT, namePole, nomTable, xpole) VALUES (21, \"Шифр\", 12, 2)"));
    EXPECT_EQ(ReferenceSearch::databaseColumn(21), std::optional<int>(2));
    EXPECT_EQ(ReferenceSearch::databaseColumn(22), std::nullopt);
    EXPECT_TRUE(SearchCommands::hasSearchFields(12));
    EXPECT_FALSE(SearchCommands::hasSearchFields(7));

    FakeRows rows;
    rows.cells = {"Молоко", "Хлеб"};   // sub-item 1 only: sub-item 2 reads empty
    appState().searchWindowCode = KindMeals;
    searchState().searchPosition = 1;
    searchState().resetForParameterChange();
    ScriptedMessages msgs;
    msgs.expect(QStringLiteral("Поиск завершен. Образец не найден"));
    int reopened = 0;
    EXPECT_EQ(FindInReferenceList(rows, nullptr, QStringLiteral("мол"), 21, 0, 0, 0, [&] { ++reopened; }),
              ReferenceSearch::Result::FinishedNotFound);
    EXPECT_EQ(reopened, 1);
    EXPECT_EQ(FindInReferenceList(rows, nullptr, QStringLiteral("мол"), 22, 0, 0, 0),
              ReferenceSearch::Result::UnknownColumn);
    appState().currentDatabase.reset();
}

} // namespace
