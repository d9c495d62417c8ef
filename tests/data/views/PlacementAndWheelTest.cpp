#include "data/views/GridWheelFilter.h"
#include "data/views/MainWindowPlacement.h"
#include "platform/core/Settings.h"
#include "platform/core/Twips.h"

#include <QApplication>
#include <QMap>
#include <QScrollBar>
#include <QStandardItemModel>
#include <QTableView>
#include <QVBoxLayout>
#include <QWheelEvent>
#include <gtest/gtest.h>

namespace {

using P = MainWindowPlacement::Placement;
using Rect = MainWindowPlacement::Rect;

// 0, 0, 1920, 1040 pixels at 15 twips per pixel.
const Rect Area{0, 0, 28800, 15600};

P computeWith(const QMap<QString, QString>& stored, const Rect& near = Area)
{
    return MainWindowPlacement::compute([&](const QString& key) { return stored.value(key); }, Area,
                                        [&](const Rect&) { return near; });
}

TEST(MainWindowPlacementTest, WorkAreaToTwipsRoundsHalvesToEven)
{
    const Rect t = MainWindowPlacement::rectToTwips({0, 0, 1920, 1040}, 15, 15);
    EXPECT_EQ(t.right, 28800);
    EXPECT_EQ(t.bottom, 15600);
    const Rect h = MainWindowPlacement::rectToTwips({1, 3, 5, 7}, 0.5, 0.5);
    EXPECT_EQ(h.left, 0);    // 0.5 -> 0
    EXPECT_EQ(h.top, 2);     // 1.5 -> 2
    EXPECT_EQ(h.right, 2);   // 2.5 -> 2
    EXPECT_EQ(h.bottom, 4);  // 3.5 -> 4
}

TEST(MainWindowPlacementTest, StoredValuesDefaultsAndFallbacks)
{
    const struct {
        const char* name;
        QMap<QString, QString> stored;
        P expected;
    } cases[] = {
        {"first start", {}, {2880, 1560, 23040, 12480, 0}},
        {"stored normal", {{"MainLeft", "300"}, {"MainTop", "200"}, {"MainWidth", "9000"}, {"MainHeight", "6000"}},
         {300, 200, 9000, 6000, 0}},
        {"closed minimized opens normal",
         {{"MainLeft", "300"}, {"MainTop", "200"}, {"MainWidth", "9000"}, {"MainHeight", "6000"}, {"MainState", "1"}},
         {300, 200, 9000, 6000, 0}},
        {"maximized", {{"MainLeft", "-60"}, {"MainTop", "-60"}, {"MainWidth", "28920"}, {"MainHeight", "15720"},
                       {"MainState", "2"}},
         {-60, -60, 28920, 15720, 2}},
        {"sticks out by 120 twips at most", {{"MainLeft", "-120"}, {"MainTop", "-120"}, {"MainWidth", "29040"},
                                             {"MainHeight", "15840"}},
         {-120, -120, 29040, 15840, 0}},
        {"left of the work area", {{"MainLeft", "-121"}, {"MainTop", "0"}, {"MainWidth", "9000"}, {"MainHeight", "6000"}},
         {2880, 1560, 23040, 12480, 0}},
        {"moved off screen while maximized keeps nothing", {{"MainLeft", "-30000"}, {"MainState", "0"}},
         {2880, 1560, 23040, 12480, 0}},
        {"width not a number", {{"MainWidth", "широкое"}}, {1000, 1000, 10000, 7000, 0}},
        {"state not a number", {{"MainState", "x"}}, {1000, 1000, 10000, 7000, 0}},
        {"state out of range", {{"MainState", "7"}}, {1000, 1000, 10000, 7000, 0}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(computeWith(c.stored), c.expected) << c.name;
}

TEST(MainWindowPlacementTest, OffScreenGoesToTheMiddleOfTheNearestScreen)
{
    const Rect right{28800, 0, 57600, 15600};
    const P p = computeWith({{"MainLeft", "-20000"}, {"MainTop", "0"}, {"MainWidth", "9000"}, {"MainHeight", "6000"}},
                            right);
    EXPECT_EQ(p, (P{31680, 1560, 23040, 12480, 0}));
}

// Where the middle 80 % is too narrow for the window's menus on one line, a window the program places
// itself opens maximized, keeping the middle as the rectangle it returns to; one the user placed keeps
// its place and state.
TEST(MainWindowPlacementTest, TooNarrowForItsMenusOpensMaximized)
{
    const Rect right{28800, 0, 57600, 15600};
    const struct {
        const char* name;
        QMap<QString, QString> stored;
        double leastWidth;
        Rect near;
        P expected;
    } cases[] = {
        {"first start, menus fit", {}, 23040, Area, {2880, 1560, 23040, 12480, 0}},
        {"first start, menus wider than the middle", {}, 23041, Area, {2880, 1560, 23040, 12480, 2}},
        {"only the state stored", {{"MainState", "0"}}, 30000, Area, {2880, 1560, 23040, 12480, 2}},
        {"placed by the user", {{"MainLeft", "300"}, {"MainTop", "200"}, {"MainWidth", "9000"}, {"MainHeight", "6000"}},
         30000, Area, {300, 200, 9000, 6000, 0}},
        {"off its screen", {{"MainLeft", "-20000"}, {"MainTop", "0"}, {"MainWidth", "9000"}, {"MainHeight", "6000"}},
         30000, right, {31680, 1560, 23040, 12480, 2}},
        {"unreadable values keep their fixed place", {{"MainWidth", "широкое"}}, 30000, Area,
         {1000, 1000, 10000, 7000, 0}},
    };
    for (const auto& c : cases) {
        const P p = MainWindowPlacement::compute([&](const QString& key) { return c.stored.value(key); }, Area,
                                                 [&](const Rect&) { return c.near; }, c.leastWidth);
        EXPECT_EQ(p, c.expected) << c.name;
    }
}

TEST(MainWindowPlacementTest, SaveAndRestoreRoundTrip)
{
    Twips::setDpiOverride(96, 96);
    {
        QWidget w;
        w.move(40, 30);
        w.resize(400, 300);
        SaveMainWindowPlacement(&w);
    }
    EXPECT_EQ(GetSetting(QStringLiteral("Settings"), QStringLiteral("MainLeft")), QStringLiteral("600"));
    EXPECT_EQ(GetSetting(QStringLiteral("Settings"), QStringLiteral("MainWidth")), QStringLiteral("6000"));
    EXPECT_EQ(GetSetting(QStringLiteral("Settings"), QStringLiteral("MainState")), QStringLiteral("0"));
    QWidget restored;
    RestoreMainWindowPlacement(&restored);
    EXPECT_EQ(restored.pos(), QPoint(40, 30));
    EXPECT_EQ(restored.size(), QSize(400, 300));
    EXPECT_FALSE(restored.isMaximized());

    SaveSetting(QStringLiteral("Settings"), QStringLiteral("MainState"), QStringLiteral("2"));
    QWidget maximized;
    RestoreMainWindowPlacement(&maximized);
    EXPECT_TRUE(maximized.windowState() & Qt::WindowMaximized);

    SaveSetting(QStringLiteral("Settings"), QStringLiteral("MainWidth"), QStringLiteral("abc"));
    QWidget fallback;
    RestoreMainWindowPlacement(&fallback);
    EXPECT_EQ(fallback.size(), QSize(Twips::toPixelsX(10000), Twips::toPixelsY(7000)));
    for (const char* key : {"MainLeft", "MainTop", "MainWidth", "MainHeight", "MainState"})
        DeleteSetting(appExeName(), QStringLiteral("Settings"), QString::fromLatin1(key));
    Twips::setDpiOverride(0, 0);
}

TEST(GridWheelTest, RowsPerWheelEvent)
{
    const struct {
        const char* name;
        std::vector<int> distances;
        bool shift;
        std::vector<int> rows;
        int remainder;
    } cases[] = {
        {"one notch down", {-120}, false, {3}, 0},
        {"one notch up", {120}, false, {-3}, 0},
        {"Shift alone: ten times", {-120}, true, {30}, 0},
        {"half notches accumulate", {-60, -60, -60}, false, {0, 3, 0}, -60},
        {"two notches at once", {-240}, false, {6}, 0},
        {"turning back cancels", {-60, 60}, false, {0, 0}, 0},
    };
    for (const auto& c : cases) {
        int remainder = 0;
        std::vector<int> rows;
        for (int d : c.distances)
            rows.push_back(GridWheelFilter::wheelRows(d, remainder, 3, c.shift));
        EXPECT_EQ(rows, c.rows) << c.name;
        EXPECT_EQ(remainder, c.remainder) << c.name;
    }
    EXPECT_EQ(GridWheelFilter::clampTopRow(-2, 1, 50), 1);
    EXPECT_EQ(GridWheelFilter::clampTopRow(0, 1, 50), 1);
    EXPECT_EQ(GridWheelFilter::clampTopRow(60, 1, 50), 49);
    EXPECT_EQ(GridWheelFilter::clampTopRow(20, 1, 50), 20);
}

class GridWheelWidgetTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        QApplication::setWheelScrollLines(3);
        model.setRowCount(200);
        model.setColumnCount(3);
        grid = new QTableView(&window);
        focusGrid = new QTableView(&window);
        auto* layout = new QVBoxLayout(&window);
        layout->addWidget(grid);
        layout->addWidget(focusGrid);
        grid->setModel(&model);
        grid->setVerticalScrollMode(QAbstractItemView::ScrollPerItem);
        window.resize(400, 600);
        window.show();
        EnableGridMouseWheel(&window);
        focusGrid->setFocus();   // the focus elsewhere does not matter
    }
    void wheel(int distance, Qt::KeyboardModifiers mods = Qt::NoModifier)
    {
        const QPointF pos(20, 20);
        QWheelEvent ev(pos, grid->viewport()->mapToGlobal(pos), QPoint(), QPoint(0, distance), Qt::NoButton, mods,
                       Qt::NoScrollPhase, false);
        QApplication::sendEvent(grid->viewport(), &ev);
    }
    QWidget window;
    QStandardItemModel model;
    QTableView* grid = nullptr;
    QTableView* focusGrid = nullptr;
};

TEST_F(GridWheelWidgetTest, WheelScrollsTheGridUnderThePointerByRows)
{
    EXPECT_EQ(GridWheelFilter::topRow(grid), 0);
    wheel(-120);
    EXPECT_EQ(GridWheelFilter::topRow(grid), 3);
    wheel(-120, Qt::ShiftModifier);
    EXPECT_EQ(GridWheelFilter::topRow(grid), 33);
    wheel(120);
    EXPECT_EQ(GridWheelFilter::topRow(grid), 30);
    wheel(-60);
    EXPECT_EQ(GridWheelFilter::topRow(grid), 30);
    wheel(-60);
    EXPECT_EQ(GridWheelFilter::topRow(grid), 33);
    // Far up stops at the first row.
    for (int i = 0; i < 5; ++i)
        wheel(120, Qt::ShiftModifier);
    EXPECT_EQ(GridWheelFilter::topRow(grid), 0);
}

TEST_F(GridWheelWidgetTest, EnablingTwiceKeepsOneHookPerGrid)
{
    auto* later = new QTableView(&window);
    window.layout()->addWidget(later);
    EnableGridMouseWheel(&window);
    const auto filters = window.findChildren<GridWheelFilter*>();
    ASSERT_EQ(filters.size(), 1);
    EXPECT_TRUE(filters.front()->hasGrid(later));
    EXPECT_TRUE(filters.front()->hasGrid(grid));
    wheel(-120);
    EXPECT_EQ(GridWheelFilter::topRow(grid), 3);   // not scrolled twice
}

} // namespace
