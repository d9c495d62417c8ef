#include "data/common/AppState.h"
#include "data/views/ComboAutoComplete.h"
#include "data/views/ListSortKey.h"
#include "data/views/ListViews.h"
#include "platform/controls/ComboBoxControl.h"
#include "platform/controls/ListViewControl.h"
#include "platform/core/Twips.h"
#include "support/TypeKeys.h"

#include <QHeaderView>
#include <QLineEdit>
#include <QTest>
#include <QVBoxLayout>
#include <gtest/gtest.h>
#include <ostream>

inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

namespace {

// A list view with the hidden key column, a value column and a name column with the totals mark.
struct SortFixture {
    ListViewControl lv;
    explicit SortFixture(const QStringList& values, const QStringList& names = {})
    {
        lv.addColumn(QString(), 0, 0);
        lv.addColumn(QStringLiteral("Значение"), 0, 1440);
        lv.addColumn(QStringLiteral("Наименование"), 0, 1440);
        for (int i = 0; i < values.size(); ++i) {
            const int r = lv.addRow(QStringLiteral("R%1").arg(i));
            lv.setText(r, 2, values.at(i));
            lv.setText(r, 3, i < names.size() ? names.at(i) : QString());
        }
    }
    QStringList column(int c) const
    {
        QStringList out;
        for (int r = 1; r <= lv.rowCount(); ++r)
            out << lv.text(r, c);
        return out;
    }
};

TEST(ListSortKeyTest, ReadsNumbersAsTheCellShowsThem)
{
    const struct {
        const char* cell;
        double value;
    } cases[] = {
        {"10", 10},         {"9,5", 9.5},       {"", 0},          {"-3", -3},      {"1 234,5", 1234.5},
        {"1\u00a0234,5", 1234.5}, {"12 кг", 12},  {"абв", 0},       {"3.25", 3.25},  {"-", 0},
        {"1,5,7", 1.5},     {"2e3", 2000},      {"7e", 7},        {" - 4", -4},
    };
    for (const auto& c : cases)
        EXPECT_DOUBLE_EQ(ListSortKey::readNumber(QString::fromUtf8(c.cell)), c.value) << c.cell;
}

struct SortCase {
    const char* name;
    int kind;
    bool descending;
    QStringList values;
    QStringList names;   // "Итого:" marks the totals row (totals column 2)
    QStringList expected;
};

std::vector<SortCase> sortCases()
{
    const QString T = QStringLiteral("Итого:");
    return {
        {"numbers ascending, blank as 0, totals last", ListSortKey::Number, false,
         {"10", "9,5", "", "-3", "100", "55"}, {"", "", "", "", "", T}, {"-3", "", "9,5", "10", "100", "55"}},
        {"numbers descending, totals first", ListSortKey::Number, true,
         {"10", "9,5", "", "-3", "100", "55"}, {"", "", "", "", "", T}, {"55", "100", "10", "9,5", "", "-3"}},
        {"numbers with grouped thousands", ListSortKey::Number, false,
         {"1 234,5", "999", "12 000"}, {}, {"999", "1 234,5", "12 000"}},
        {"dates across months and years, weeks after", ListSortKey::Date, false,
         {"Неделя 2", "01.02.2024", "31.12.2023", "15.01.2024", "Неделя 1"}, {},
         {"31.12.2023", "15.01.2024", "01.02.2024", "Неделя 1", "Неделя 2"}},
        {"dates descending", ListSortKey::Date, true,
         {"01.02.2024", "Нед. 1", "31.12.2023"}, {}, {"Нед. 1", "01.02.2024", "31.12.2023"}},
        {"weekdays Monday first", ListSortKey::Weekday, false,
         {"Вс", "Ср", "Пн", "Сб", "Вт", "Пт", "Чт"}, {}, {"Пн", "Вт", "Ср", "Чт", "Пт", "Сб", "Вс"}},
        {"text, letter case ignored, ё beside е, totals last", ListSortKey::Text, false,
         {"яблоко", "Ёрш", "елка", "Ж", "Итоги"}, {"", "", "", "", T}, {"елка", "Ёрш", "Ж", "яблоко", "Итоги"}},
        {"text descending, totals first", ListSortKey::Text, true,
         {"б", "а", "в"}, {T, "", ""}, {"б", "в", "а"}},
    };
}

TEST(SortListViewColumnTest, GivesTheNaturalOrderOfEachKind)
{
    for (const SortCase& c : sortCases()) {
        SortFixture f(c.values, c.names);
        SortListViewColumn(f.lv, 2, c.descending, c.kind, 2);
        EXPECT_EQ(f.column(2), c.expected) << c.name;
    }
}

// Rows sorted before they are shown end as the same rows shown and then sorted: the same order, the
// same keys in column 1, the same sort noted, and a header click sorts them on as before.
TEST(SortListViewColumnTest, RowsSortedBeforeShowingEndAsRowsSortedWhenShown)
{
    for (const SortCase& c : sortCases()) {
        SCOPED_TRACE(c.name);
        SortFixture shown(c.values, c.names);
        SortListViewColumn(shown.lv, 2, c.descending, c.kind, 2);
        SortFixture before({});
        std::vector<ListViewControl::RowData> rows;
        for (int i = 0; i < c.values.size(); ++i)
            rows.push_back({QStringLiteral("R%1").arg(i),
                            {{QString(), false, {}}, {c.values.at(i), false, {}}, {i < c.names.size() ? c.names.at(i) : QString(), false, {}}},
                            {}});
        SortRowsForListView(before.lv, rows, 2, c.descending, c.kind, 2);
        before.lv.appendRows(rows);
        EXPECT_EQ(before.column(2), c.expected);
        EXPECT_EQ(before.column(1), shown.column(1));
        EXPECT_EQ(before.column(3), shown.column(3));
        EXPECT_EQ(before.lv.lastSortColumn(), 2);
        EXPECT_EQ(before.lv.lastSortDescending(), c.descending);
        SortListViewColumn(before.lv, 3, false, ListSortKey::Text, 2);
        SortListViewColumn(shown.lv, 3, false, ListSortKey::Text, 2);
        EXPECT_EQ(before.column(2), shown.column(2));
    }
}

TEST(SortListViewColumnTest, TotalsMarkIsReadInAnyLetterCase)
{
    SortFixture f({"5", "1", "3"}, {"ИТОГО:", "", ""});
    SortListViewColumn(f.lv, 2, false, ListSortKey::Number, 2);
    EXPECT_EQ(f.column(2), QStringList({"1", "3", "5"}));
    SortFixture g({"5", "1", "3"}, {"итого:", "", ""});
    SortListViewColumn(g.lv, 2, true, ListSortKey::Number, 2);
    EXPECT_EQ(g.column(2), QStringList({"5", "3", "1"}));
    // Without a totals column no row is a totals row.
    SortFixture h({"5", "1", "3"}, {"ИТОГО:", "", ""});
    SortListViewColumn(h.lv, 2, false, ListSortKey::Number, 0);
    EXPECT_EQ(h.column(2), QStringList({"1", "3", "5"}));
}

TEST(SortListViewColumnTest, KeyColumnAndSmallColumnsChangeNothing)
{
    SortFixture f({"5", "1", "3"});
    SortListViewColumn(f.lv, 1, true, ListSortKey::Number, 0);
    SortListViewColumn(f.lv, 0, false, ListSortKey::Number, 0);
    EXPECT_EQ(f.column(2), QStringList({"5", "1", "3"}));
    EXPECT_EQ(f.lv.lastSortColumn(), 0);
    // The keys are written into the hidden column 1.
    SortListViewColumn(f.lv, 2, false, ListSortKey::Weekday, 0);
    SortFixture w({"Пт", "Пн"});
    SortListViewColumn(w.lv, 2, false, ListSortKey::Weekday, 0);
    EXPECT_EQ(w.column(1), QStringList({"00", "04"}));
}

TEST(SortListViewColumnTest, NoWeekdayKeepsTheFormerKey)
{
    // Rows first sorted by name; a weekday sort keeps the name key of the row that is no weekday.
    SortFixture f({"Ср", "итог", "Пн"}, {"в", "а", "б"});
    SortListViewColumn(f.lv, 3, false, ListSortKey::Text, 0);
    EXPECT_EQ(f.column(1), QStringList({"а", "б", "в"}));
    SortListViewColumn(f.lv, 2, false, ListSortKey::Weekday, 0);
    QStringList keys = f.column(1);
    EXPECT_EQ(f.column(2).indexOf("итог") >= 0, true);
    EXPECT_EQ(f.lv.text(f.column(2).indexOf("итог") + 1, 1), QStringLiteral("а"));
    // Weekday rows keep Monday before Wednesday.
    EXPECT_LT(f.column(2).indexOf("Пн"), f.column(2).indexOf("Ср"));
}

TEST(SortListViewColumnTest, HeaderClickSortsAndTurnsTheDirection)
{
    SortFixture f({"10", "9,5", "100"}, {"б", "в", "а"});
    SortListViewOnHeaderClick(f.lv, {ListSortKey::Text, ListSortKey::Text, ListSortKey::Number, ListSortKey::Text}, 0);
    f.lv.resize(500, 200);
    f.lv.show();
    QHeaderView* h = f.lv.header();
    const auto click = [&](int column) {
        const int x = h->sectionViewportPosition(column - 1) + h->sectionSize(column - 1) / 2;
        QTest::mouseClick(h->viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(x, h->height() / 2));
    };
    click(2);
    EXPECT_EQ(f.column(2), QStringList({"9,5", "10", "100"}));
    click(2);
    EXPECT_EQ(f.column(2), QStringList({"100", "10", "9,5"}));
    click(3);
    EXPECT_EQ(f.column(3), QStringList({"а", "б", "в"}));
}

TEST(SetListViewColumnsTest, NestedCaptionsGiveAColumnEachAndTheViewIsLeftHiddenAndEmpty)
{
    Twips::setDpiOverride(96, 96);
    ListViewControl lv;
    lv.addColumn(QStringLiteral("старая"));
    lv.addRow(QStringLiteral("R1"), QStringLiteral("x"));
    lv.show();
    SetListViewColumns(lv, {QString(), QStringLiteral("Наименование"), QStringList({"Б", "Ж", "У"})},
                       {0, 0, QVariantList({1, 1, 2})});
    EXPECT_FALSE(lv.isVisible());
    EXPECT_EQ(lv.rowCount(), 0);
    ASSERT_EQ(lv.columnCount(), 5);
    for (int c = 1; c <= 5; ++c)
        EXPECT_EQ(lv.columnWidthTwips(c), 10);
    EXPECT_EQ(lv.columnCaption(4), QStringLiteral("Ж"));
    EXPECT_EQ(lv.columnAlignment(5), ListViewControl::AlignCenter);
    Twips::setDpiOverride(0, 0);
}

class ComboAutoCompleteTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        cbo = new ComboBoxControl(&host);
        other = new QLineEdit(&host);
        auto* layout = new QVBoxLayout(&host);
        layout->addWidget(cbo);
        layout->addWidget(other);
        cbo->addItems({QStringLiteral("Молоко"), QStringLiteral("Морковь"), QStringLiteral("Сыр")});
        AttachComboAutoComplete(*cbo);
        host.show();
        host.activateWindow();
        QApplication::setActiveWindow(&host);
        cbo->setFocus();
        cbo->setEditText(QString());
    }
    void TearDown() override { appState().comboAutoComplete = true; }
    // Keys go where the keyboard focus is, as they do from a real keyboard.
    QWidget* focused() const
    {
        QWidget* w = QApplication::focusWidget();
        EXPECT_TRUE(w == cbo || w == cbo->lineEdit());
        return w ? w : cbo;
    }
    QWidget host;
    ComboBoxControl* cbo = nullptr;
    QLineEdit* other = nullptr;
};

TEST_F(ComboAutoCompleteTest, TypingCompletesAndSelectsTheTail)
{
    TypeKeys(focused(), QStringLiteral("мор"));
    EXPECT_EQ(cbo->currentText(), QStringLiteral("Морковь"));
    EXPECT_EQ(cbo->currentIndex(), 1);
    EXPECT_EQ(cbo->selectedText(), QStringLiteral("ковь"));

    cbo->setEditText(QString());
    TypeKeys(focused(), QStringLiteral("мо"));
    EXPECT_EQ(cbo->currentText(), QStringLiteral("Молоко"));
    EXPECT_EQ(cbo->selectedText(), QStringLiteral("локо"));
    // Typing on replaces the completed part.
    TypeKeys(focused(), QStringLiteral("р"));
    EXPECT_EQ(cbo->currentText(), QStringLiteral("Морковь"));
    EXPECT_EQ(cbo->selectedText(), QStringLiteral("ковь"));
}

TEST_F(ComboAutoCompleteTest, NoMatchLeavesTheTypedText)
{
    TypeKeys(focused(), QStringLiteral("хлеб"));
    EXPECT_EQ(cbo->currentText(), QStringLiteral("хлеб"));
    EXPECT_EQ(cbo->selectedText(), QString());
}

TEST_F(ComboAutoCompleteTest, BackspaceRemovesTheCompletionWithTheLastTypedLetter)
{
    TypeKeys(focused(), QStringLiteral("сы"));
    EXPECT_EQ(cbo->currentText(), QStringLiteral("Сыр"));
    QTest::keyClick(focused(), Qt::Key_Backspace);
    // "р" (completed) and "ы" (typed) are gone; "С" completes again to the first match.
    EXPECT_EQ(cbo->currentText(), QStringLiteral("Сыр"));
    EXPECT_EQ(cbo->selectedText(), QStringLiteral("ыр"));
    // With the whole text selected Backspace is left to the box.
    cbo->lineEdit()->selectAll();
    QTest::keyClick(focused(), Qt::Key_Backspace);
    EXPECT_EQ(cbo->currentText(), QString());
}

TEST_F(ComboAutoCompleteTest, LosingTheFocusKeepsOnlyAListedText)
{
    cbo->setEditText(QStringLiteral("молоко"));
    ComboSelectTypedItem(*cbo, 8);
    EXPECT_EQ(cbo->currentText(), QStringLiteral("молоко"));
    other->setFocus();
    cbo->setFocus();
    QApplication::processEvents();
    cbo->setEditText(QStringLiteral("молоко"));
    other->setFocus();
    QApplication::processEvents();
    EXPECT_EQ(cbo->currentText(), QString());   // the comparison is case-sensitive

    cbo->setFocus();
    cbo->setEditText(QStringLiteral("Сыр"));
    other->setFocus();
    QApplication::processEvents();
    EXPECT_EQ(cbo->currentText(), QStringLiteral("Сыр"));
    EXPECT_EQ(cbo->currentIndex(), 2);
}

TEST_F(ComboAutoCompleteTest, SwitchedOffDoesNothing)
{
    appState().comboAutoComplete = false;
    TypeKeys(focused(), QStringLiteral("мор"));
    EXPECT_EQ(cbo->currentText(), QStringLiteral("мор"));
    ComboSelectTypedItem(*cbo, 0);
    EXPECT_EQ(cbo->currentText(), QStringLiteral("мор"));
}

} // namespace
