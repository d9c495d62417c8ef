// The window router under the offscreen platform: bringing open windows forward, creating windows of
// the registered classes, codes whose class is not there yet, and the reference-book check.
#include "WorkingDatabase.h"

#include "data/common/AppState.h"
#include "data/common/ChildWindowCommands.h"
#include "data/common/MainWindowHost.h"
#include "data/common/WindowCodes.h"
#include "data/common/WindowPlacement.h"
#include "data/common/WindowRouter.h"
#include "platform/core/Settings.h"
#include "support/ScriptedMessages.h"
#include "support/TempDir.h"

#include <QApplication>
#include <QDialog>
#include <QFile>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

// A child window as the window classes make them: it copies the window code when it loads and sets
// its caption from it.
class TestChildWindow : public QWidget, public ChildWindowCommands {
public:
    // The caption is derived from the code captured here, so appState().windowCode has to be set
    // before a factory builds the window.
    explicit TestChildWindow(QWidget* parent = nullptr) : QWidget(parent), code(appState().windowCode)
    {
        setWindowTitle(kindWindowTitle(code));
    }
    // Counts its calls, which lets a test tell a window that was reloaded from one that was merely
    // brought forward.
    bool refreshOnActivation() override
    {
        ++activations;
        return true;
    }
    int code;
    int activations = 0;
};

// Stands in for the program's main window: a real QMainWindow around an MDI area. The last state
// given for the search items is kept in a flag that tests read and reset.
class TestHost : public MainWindowHost {
public:
    TestHost()
    {
        // The area is made without a parent; setCentralWidget hands it to the window, which
        // deletes it, so the host holds only a plain pointer.
        window.setCentralWidget(area = new QMdiArea);
        window.show();
    }
    QWidget* mainWidget() override { return &window; }
    QMdiArea* mdiArea() override { return area; }
    void setSearchItemsEnabled(bool enabled) override { searchEnabled = enabled; }

    QMainWindow window;
    QMdiArea* area = nullptr;
    bool searchEnabled = false;
};

// Gives each test its own home directory, its own host and factories for two window classes.
// Windows are opened through the router's public functions, then judged by the area's sub-windows,
// the count of factory calls and the log file.
class WindowRouterTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The environment belongs to the whole process, so the old value is kept for TearDown.
        // logLines reads the log from this directory.
        previousHome = qgetenv("KORVEL_HOME");
        qputenv("KORVEL_HOME", home.path().toUtf8());
        MainWindowHost::install(&host);
        // The lambda captures the fixture, so it must be unregistered before the fixture is
        // destroyed; TearDown does this.
        WindowRouter::registerFactory(WindowClass::ListWindow, [this](QWidget* parent) {
            ++created;
            return new TestChildWindow(parent);
        });
        WindowRouter::registerFactory(WindowClass::AnalysisWindow, [this](QWidget* parent) {
            ++created;
            return new TestChildWindow(parent);
        });
    }
    void TearDown() override
    {
        // subWindowList returns its list by value, so deleting a frame, which takes it out of the
        // area, does not disturb the loop. The frames go while the host is still installed.
        for (QMdiSubWindow* sub : host.area->subWindowList())
            delete sub;
        WindowRouter::unregisterFactory(WindowClass::ListWindow);
        WindowRouter::unregisterFactory(WindowClass::AnalysisWindow);
        // This class and the next are registered by single tests, in lambdas of their own.
        // Removing them here keeps them from reaching the following test.
        WindowRouter::unregisterFactory(WindowClass::ProductEditor);
        WindowRouter::unregisterFactory(WindowClass::MenuRequirementWindow);
        MainWindowHost::install(nullptr);
        AppState& s = appState();
        // appState() is shared by all tests of the process, so flags that a test raised are
        // lowered again here.
        s.gotoProductMode = false;
        s.expenseFromMenuReq = false;
        s.stockShortageFound = false;
        // A window loaded hidden has no frame in the area, so the loop above does not reach it.
        // Where none was loaded the pointer is null and the delete does nothing.
        delete s.hiddenMenuRequirementWindow.data();
        qputenv("KORVEL_HOME", previousHome);
    }

    // The code travels through appState().windowCode and not as an argument, so it must be set
    // before the call. TestChildWindow reads it from the same place.
    void open(int code, bool hidden = false)
    {
        appState().windowCode = code;
        OpenReferenceWindow(hidden);
    }
    // Returns the log messages in file order without their prefixes; a log that cannot be opened
    // gives an empty list.
    QStringList logLines() const
    {
        QFile f(home.file(QStringLiteral("logger")));
        if (!f.open(QIODevice::ReadOnly))
            return {};
        QStringList lines = QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        // Keeps what follows the first "): ", three characters long. For "ab): text" the marker is
        // at 2, so mid(5) leaves "text". This removes the variable part, and whole messages can be
        // compared.
        for (QString& l : lines)
            l = l.mid(l.indexOf(QStringLiteral("): ")) + 3);
        return lines;
    }
    // Null when no sub-window is active or its content is not a TestChildWindow. The tests
    // dereference the result directly, so call it only where such a window is expected in front.
    TestChildWindow* activeChild() const
    {
        QMdiSubWindow* sub = host.area->activeSubWindow();
        return sub ? dynamic_cast<TestChildWindow*>(sub->widget()) : nullptr;
    }

    // Declared before the host and so destroyed after it: the directory outlives the windows.
    TempDir home;
    QByteArray previousHome;
    TestHost host;
    int created = 0;
};

}  // namespace

TEST_F(WindowRouterTest, SecondCallBringsTheOpenListWindowForward)
{
    open(KindProducts);
    ASSERT_EQ(host.area->subWindowList().size(), 1);
    EXPECT_TRUE(host.searchEnabled);
    open(KindSuppliers);
    EXPECT_EQ(activeChild()->code, KindSuppliers);
    // Lowered by hand, so that the check below shows whether the third call raises it again.
    host.searchEnabled = false;

    open(KindProducts);
    EXPECT_EQ(host.area->subWindowList().size(), 2);
    EXPECT_EQ(created, 2);
    EXPECT_EQ(activeChild()->code, KindProducts);
    EXPECT_EQ(activeChild()->activations, 0);
    EXPECT_FALSE(host.searchEnabled);   // untouched when a window is only brought forward
    // Every request is logged, also the third one, which only brought a window forward.
    EXPECT_EQ(logLines(), (QStringList{QStringLiteral("Открытие окна Продукты (12)"),
                                       QStringLiteral("Открытие окна Поставщики (29)"),
                                       QStringLiteral("Открытие окна Продукты (12)")}));
}

TEST_F(WindowRouterTest, GotoProductModeReloadsTheBroughtForwardWindow)
{
    open(KindProducts);
    open(KindSuppliers);
    // The flag is what differs from the plain case above: with it, bringing the window forward
    // also calls refreshOnActivation once.
    appState().gotoProductMode = true;
    open(KindProducts);
    EXPECT_EQ(activeChild()->code, KindProducts);
    EXPECT_EQ(activeChild()->activations, 1);
}

// Unlike list windows, a second request for the same analysis code does not reuse the open window,
// and the search items stay off.
TEST_F(WindowRouterTest, AnalysisCodesOpenANewWindowEveryTime)
{
    open(KindDistributionAnalysis);
    open(KindDistributionAnalysis);
    EXPECT_EQ(host.area->subWindowList().size(), 2);
    EXPECT_FALSE(host.searchEnabled);
}

// The fixture registers no factory for the class behind KindPlanMenu. The request is logged first
// and the refusal second, hence two lines.
TEST_F(WindowRouterTest, CodeWithoutItsWindowClassOpensNothingAndSaysSoInTheLog)
{
    open(KindPlanMenu);
    EXPECT_TRUE(host.area->subWindowList().isEmpty());
    const QStringList lines = logLines();
    ASSERT_EQ(lines.size(), 2);
    EXPECT_EQ(lines[0], QStringLiteral("Открытие окна План-меню (6)"));
    EXPECT_TRUE(lines[1].contains(QStringLiteral("кода 6 не открыто")));
}

TEST_F(WindowRouterTest, ModalEditorReturnsWhenClosed)
{
    WindowRouter::registerFactory(WindowClass::ProductEditor, [this](QWidget* parent) {
        auto* dialog = new QDialog(parent);
        dialog->setWindowTitle(QStringLiteral("Продукт: Капуста"));
        // open() blocks in the dialog's modal loop, so the closing has to be arranged from inside
        // the factory; without it the test would hang. With the dialog as context, the timer call
        // is dropped if the dialog dies first.
        QTimer::singleShot(50, dialog, &QDialog::accept);
        ++created;
        return dialog;
    });
    WorkingDatabase work;
    open(KindProduct);
    EXPECT_EQ(created, 1);
    EXPECT_TRUE(host.area->subWindowList().isEmpty());
    EXPECT_TRUE(WindowRouter::loadedWindows().isEmpty());
}

TEST_F(WindowRouterTest, HiddenMenuRequirementWindowIsLoadedNotShown)
{
    WindowRouter::registerFactory(WindowClass::MenuRequirementWindow, [](QWidget* parent) {
        return new TestChildWindow(parent);
    });
    // A hidden load ends in appState().hiddenMenuRequirementWindow instead of the area. The test
    // leaves the window there and TearDown deletes it.
    open(KindMenuRequirement, true);
    ASSERT_TRUE(appState().hiddenMenuRequirementWindow);
    EXPECT_FALSE(appState().hiddenMenuRequirementWindow->isVisible());
    EXPECT_TRUE(host.area->subWindowList().isEmpty());
}

TEST_F(WindowRouterTest, OpeningTheMenuRequirementJournalClearsTheExpenseFlag)
{
    appState().expenseFromMenuReq = true;
    open(KindMenuRequirements);
    EXPECT_FALSE(appState().expenseFromMenuReq);
    // Raised again because the first call covers creating the journal and this one covers bringing
    // the existing journal forward. Both paths must clear the flag, and one sub-window at the end
    // shows that the second path was taken.
    appState().expenseFromMenuReq = true;
    open(KindMenuRequirements);
    EXPECT_FALSE(appState().expenseFromMenuReq);
    EXPECT_EQ(host.area->subWindowList().size(), 1);
}

TEST_F(WindowRouterTest, FocusAndShowDishesReachTheirWindows)
{
    FocusReferenceWindow();   // nothing open: nothing happens
    open(KindDishes);
    open(KindSuppliers);
    ShowDishesWindow();
    EXPECT_EQ(activeChild()->code, KindDishes);
    EXPECT_EQ(activeChild()->activations, 1);
    // Puts suppliers in front again, so that the dish window being active afterwards is the work
    // of FocusReferenceWindow. Both functions also refresh the window, hence the counts 1 and then
    // 2.
    open(KindSuppliers);
    FocusReferenceWindow();
    EXPECT_EQ(activeChild()->code, KindDishes);
    EXPECT_EQ(activeChild()->activations, 2);
}

TEST_F(WindowRouterTest, EnsureReferencesFilledAsksForTheFirstEmptyBook)
{
    WorkingDatabase work;
    work.createTables();
    // All tables are still empty here, yet the day menus pass without a question: which books are
    // required depends on the code asked for.
    EXPECT_TRUE(EnsureReferencesFilled(KindDayMenus));
    // With menu types and days filled, the meals book is the first empty one that the check for
    // KindPlanMenu meets.
    work.exec(QStringLiteral("INSERT INTO type_menu (tname) VALUES (\"Основное\")"));
    work.exec(QStringLiteral("INSERT INTO days (dname) VALUES (\"День 1\")"));
    {
        ScriptedMessages msgs;
        msgs.expect(QStringLiteral("Сначала необходимо заполнить данные в справочнике \"Приемы пищи\". Открыть справочник?"),
                    MsgAnswer::No);
        EXPECT_FALSE(EnsureReferencesFilled(KindPlanMenu));
        EXPECT_TRUE(host.area->subWindowList().isEmpty());
        EXPECT_EQ(msgs.requests().front().icon, MsgIcon::Question);
    }
    {
        ScriptedMessages msgs;
        msgs.expect(QStringLiteral("\"Приемы пищи\""), MsgAnswer::Yes);
        // Still false after Yes: the book has only been opened and is as empty as before, so the
        // caller must not go on.
        EXPECT_FALSE(EnsureReferencesFilled(KindPlanMenu));
        ASSERT_EQ(host.area->subWindowList().size(), 1);
        EXPECT_EQ(activeChild()->code, KindMeals);
    }
}

TEST_F(WindowRouterTest, StockShortageShowsBalancesAndReceiptsModally)
{
    appState().stockShortageFound = true;
    bool wasModal = false;
    // Runs inside the modal loop that open() starts: it notes that a modal widget exists and
    // closes it, which lets open() return. The flag is captured by reference and is read only
    // after that.
    QTimer::singleShot(50, [&wasModal]() {
        QWidget* modal = QApplication::activeModalWidget();
        wasModal = modal != nullptr;
        if (modal)
            modal->close();
    });
    open(KindStoreBalances);
    EXPECT_TRUE(wasModal);
    EXPECT_EQ(created, 1);
    EXPECT_TRUE(host.area->subWindowList().isEmpty());   // gone once the modal show returned
    EXPECT_TRUE(host.searchEnabled);                     // a new list window, modal or not

    // An open receipts journal is waited on until it closes.
    appState().stockShortageFound = false;
    open(KindReceipts);
    ASSERT_EQ(host.area->subWindowList().size(), 1);
    appState().stockShortageFound = true;
    QMdiSubWindow* sub = host.area->subWindowList().front();
    // Armed before open(), which does not return while the journal is open. The journal is reused
    // and not rebuilt, so the factory count ends at 2: one modal window and this one.
    QTimer::singleShot(50, sub, &QWidget::close);
    open(KindReceipts);
    // Either outcome counts as closed, since a closed frame may be hidden first and deleted later.
    EXPECT_TRUE(host.area->subWindowList().isEmpty() || !host.area->subWindowList().front()->isVisible());
    EXPECT_EQ(created, 2);
}

namespace {

// Deletes the three remembered values of each window, with keys such as List12Width, so that a
// test starts with nothing remembered and leaves nothing behind.
void forgetWindowSizes()
{
    for (const QString& name : {QStringLiteral("List12"), QStringLiteral("Analysis60")})
        for (const char* key : {"Width", "Height", "State"})
            DeleteSetting(appExeName(), QStringLiteral("Windows"), name + QLatin1String(key));
}

// Lets closed windows really go. No event loop runs in these tests, so processEvents leaves
// deferred deletions waiting and they are sent explicitly; the rounds repeat because a deletion
// can post further events.
void settle()
{
    for (int i = 0; i < 3; ++i) {
        QApplication::processEvents();
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

}  // namespace

TEST(WindowPlacementTest, SizesFollowTheRememberedSizeTheAreaAndTheMinimum)
{
    struct Case {
        QSize space, minimum, remembered, child;
    } cases[] = {
        {{1000, 600}, {100, 100}, {}, {900, 540}},              // nothing remembered: most of the area
        {{1000, 600}, {100, 100}, {500, 300}, {500, 300}},      // the remembered size
        {{1000, 600}, {100, 100}, {2000, 900}, {1000, 600}},    // a size larger than the area is cut to it
        {{1000, 600}, {600, 400}, {300, 200}, {600, 400}},      // never below what the layout needs
        {{300, 200}, {600, 400}, {}, {600, 400}},               // the minimum wins over a small area
        {{1000, 600}, {100, 100}, {0, -5}, {900, 540}},         // an unusable remembered size is ignored
    };
    for (const Case& c : cases) {
        EXPECT_EQ(WindowPlacement::childSize(c.space, c.minimum, c.remembered), c.child) << c.remembered.width();
        const QSize dialog = WindowPlacement::dialogSize(c.space, c.minimum, QSize(321, 123), c.remembered);
        // The order decides: cut to the area first, then raised to the minimum, so the minimum
        // wins. In the fifth case 321x123 is cut to 300x123 by the 300x200 area and then raised to
        // 600x400. Unlike a child window, a dialog with nothing remembered keeps its own size and
        // does not take nine tenths of the area.
        const QSize expected = (c.remembered.isValid() && !c.remembered.isEmpty() ? c.remembered : QSize(321, 123))
                                   .boundedTo(c.space)
                                   .expandedTo(c.minimum);
        EXPECT_EQ(dialog, expected) << c.remembered.width();
    }
}

TEST_F(WindowRouterTest, ChildWindowOpensFillingTheAreaThenAtItsRememberedSizeAndState)
{
    // A remembered size would take precedence over the nine tenths of the area that are checked
    // first.
    forgetWindowSizes();
    host.window.resize(1000, 700);
    // The viewport gets its final size only once the resize has been processed, and the expected
    // sizes are computed from it.
    settle();
    const QSize area = host.area->viewport()->size();

    // A window without a layout of its own still opens at a usable size, not as a bare title bar.
    open(KindProducts);
    QMdiSubWindow* sub = host.area->activeSubWindow();
    ASSERT_NE(sub, nullptr);
    EXPECT_EQ(sub->size(), area * 0.9);
    sub->resize(520, 330);
    sub->close();
    // The closed frame must be gone before the next open, or the request could meet the old window
    // instead of building one from the remembered size.
    settle();

    open(KindProducts);
    sub = host.area->activeSubWindow();
    ASSERT_NE(sub, nullptr);
    EXPECT_EQ(sub->size(), QSize(520, 330));
    sub->showMaximized();
    sub->close();
    settle();

    open(KindProducts);
    sub = host.area->activeSubWindow();
    ASSERT_NE(sub, nullptr);
    EXPECT_TRUE(sub->isMaximized());
    sub->showNormal();
    EXPECT_EQ(sub->size(), QSize(520, 330));   // maximising kept the size it had before
    forgetWindowSizes();
}

TEST_F(WindowRouterTest, AWindowThatClosesItselfTakesItsChildWindowFrameWithIt)
{
    open(KindDistributionAnalysis);
    open(KindDistributionAnalysis);
    ASSERT_EQ(host.area->subWindowList().size(), 2);
    // Closes the inner widget and not its frame; an empty frame left in the area would keep the
    // count at 2.
    activeChild()->close();   // its "OK" or "Отмена"
    settle();
    EXPECT_EQ(host.area->subWindowList().size(), 1);
    host.area->subWindowList().first()->widget()->close();
    settle();
    EXPECT_TRUE(host.area->subWindowList().isEmpty());
    forgetWindowSizes();
}
