// Walks every command the running program offers (see ProgramWalk.h) on the offscreen platform.
#include "app/ProgramWalk.h"
#include "data/common/ManualChapters.h"
#include "platform/core/ManualHelp.h"
#include "platform/core/StatusReporter.h"
#include "shell/dialogs/AssistantLinks.h"
#include "shell/dialogs/UserManual.h"

#include <QAbstractButton>
#include <QRadioButton>
#include <QFile>
#include <QRegularExpression>
#include <map>

#include <gmock/gmock.h>
#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>
#include <QTest>
#include <algorithm>

using walking::Walk;

TEST_F(Walk, EveryEnabledLinkButtonAndMenuItemDoesItsWork)
{
    walkEverything();

    // The database file commands are reached with a database open.
    for (const char* name : {"mnuFileOpen", "mnuFileSaveAs", "mnuFileSaveTo", "mnuFileOpenFrom", "mnuToolsAcc", "mnuToolsArh",
                             "mnuToolsMail", "mnuProverka"}) {
        const QString prefix = QStringLiteral("menu item %1 ").arg(QString::fromLatin1(name));
        EXPECT_TRUE(std::any_of(m_walked.begin(), m_walked.end(), [&prefix](const QString& w) { return w.startsWith(prefix); }))
            << name;
    }
}

namespace {

// The program with a list-window class that registers and then opens nothing, as a window that fails
// to build would.
class WalkWithABrokenWindow : public Walk {
protected:
    void beforeStart() override
    {
        WindowRouter::registerFactory(WindowClass::ListWindow, [](QWidget*) -> QWidget* { return nullptr; });
    }
    void TearDown() override
    {
        Walk::TearDown();
        WindowRouter::unregisterFactory(WindowClass::ListWindow);
        WireProgram();
    }
};

}  // namespace

TEST_F(WalkWithABrokenWindow, AnItemWhoseWindowDoesNotOpenFailsNamingTheItem)
{
    QAction* products = m_main->menuItem(QStringLiteral("mnuProducts1"));
    ASSERT_TRUE(products->isEnabled());
    ::testing::TestPartResultArray failures;
    {
        ::testing::ScopedFakeTestPartResultReporter reporter(
            ::testing::ScopedFakeTestPartResultReporter::INTERCEPT_ONLY_CURRENT_THREAD, &failures);
        walk(QStringLiteral("menu item mnuProducts1"), [&] { return products->isEnabled(); }, [&] { products->trigger(); });
    }
    ASSERT_EQ(failures.size(), 1);
    EXPECT_THAT(failures.GetTestPartResult(0).message(), ::testing::HasSubstr("menu item mnuProducts1 is enabled but did nothing"));
}

namespace {

// Records the status line's texts while it passes them on.
class StatusRecorder : public StatusReporter {
public:
    explicit StatusRecorder(StatusReporter& next) : m_next(next) { StatusReporter::install(this); }
    ~StatusRecorder() override { StatusReporter::install(&m_next); }
    void setStatusText(const QString& text) override
    {
        texts << text;
        m_next.setStatusText(text);
    }
    void setProgressRange(int max) override { m_next.setProgressRange(max); }
    void setProgressValue(int value) override { m_next.setProgressValue(value); }
    QStringList texts;

private:
    StatusReporter& m_next;
};

// The walk, and in every window it opens each print item and print button: a shown item is enabled,
// and choosing it (answering "Да" to its questions and closing the dialogs it shows) never ends in
// "Печатная форма не создана." unless the user cancelled a dialog on the way or a message said why.
class WalkThePrints : public Walk {
protected:
    QStringList m_printsTried;

    void inspect(const QString& item, QWidget* window) override
    {
        QList<QAction*> prints;
        for (QMenu* menu : window->findChildren<QMenu*>())
            for (QAction* action : menu->actions())
                if (isPrintItem(action))
                    prints << action;
        for (QAction* action : window->findChildren<QAction*>())
            if ((action->objectName() == QLatin1String("PrintV") || action->objectName() == QLatin1String("PrintV1")) && !prints.contains(action))
                prints << action;
        for (QAction* action : prints) {
            if (!action->isVisible() || action->isSeparator() || action->text().isEmpty() && action->objectName().isEmpty())
                continue;
            const QString name = item + QStringLiteral(" → ") + action->objectName();
            EXPECT_TRUE(action->isEnabled()) << name.toStdString() << " is shown but disabled";
            if (!action->isEnabled())
                continue;
            m_printsTried << name;
            StatusRecorder status(StatusReporter::current());
            ScriptedMessages boxes;
            boxes.refuseUnexpected();
            boxes.answerBeyondScript(QStringLiteral("Печатать"), MsgAnswer::Yes);
            QStringList dialogs;
            {
                walking::ModalCloser closer;
                action->trigger();
                walking::settle();
                dialogs = closer.closed;
            }
            // A print may refuse with a reason (an empty list, no data for the period): a box says so.
            const bool explained = std::any_of(boxes.shown().begin(), boxes.shown().end(),
                                               [](const QString& text) { return !text.startsWith(QStringLiteral("Печатать")); });
            if (dialogs.isEmpty() && !explained)
                EXPECT_FALSE(status.texts.contains(QStringLiteral("Печатная форма не создана.")))
                    << name.toStdString() << " ended without a printed form; boxes: " << boxes.shown().join(QStringLiteral(" | ")).toStdString();
        }
    }

    static bool isPrintItem(const QAction* action)
    {
        static const QStringList keys{QStringLiteral("keyPlan"), QStringLiteral("keyPlanCalc"), QStringLiteral("keypl"), QStringLiteral("keyplCalc"),
                                      QStringLiteral("keyCard"), QStringLiteral("keyCalc"), QStringLiteral("HimSostav"), QStringLiteral("keyPlanCalcS"),
                                      QStringLiteral("keyplCalcS"), QStringLiteral("keyPrintPMP"), QStringLiteral("keyTreb"), QStringLiteral("keyDen"),
                                      QStringLiteral("keyPrintPovar"), QStringLiteral("keyMTopit"), QStringLiteral("keyDenBrut"),
                                      QStringLiteral("keyPrintPovarBrut"), QStringLiteral("keyMTopitBrut"), QStringLiteral("keyRodM"),
                                      QStringLiteral("keyRodM1"), QStringLiteral("keyNorms"), QStringLiteral("keyBook"), QStringLiteral("keyBook1")};
        return keys.contains(action->objectName());
    }
};

}  // namespace

TEST_F(WalkThePrints, NoShownPrintItemIsDisabledOrEndsWithoutItsForm)
{
    walkEverything();
    // The walk reached the print items of the dishes list and of the plan-menu window.
    // The captions as the tree names them: the menus add the letters that choose their items.
    for (const char* reached : {"mnuCards1 \"Блюда\" → keyCard", "mnuPlan \"План-меню\" → keyplCalc", "mnuRVitamin \"Журнал витаминизации\" → PrintV1"})
        EXPECT_TRUE(std::any_of(m_printsTried.begin(), m_printsTried.end(),
                                [&](const QString& p) { return QString(p).remove(QLatin1Char('&')).contains(QString::fromUtf8(reached)); }))
            << reached << "\n" << m_printsTried.join(QStringLiteral("\n")).toStdString();
}

namespace {

// What the program shows greyed by design as the walk starts (the main window with the assistant as
// its only child window, on a new database), with the reason. Anything else shown greyed lacks its
// command, and fails the test.
const std::map<QString, QString>& greyedByDesign()
{
    const QString noListWindow = QStringLiteral("acts on the active list or journal window, and the assistant is none");
    const QString normsOff = QStringLiteral("uses the food norms, which the new database's norm switch (\"norms\" of INF) leaves off");
    static const std::map<QString, QString> items = {
        {QStringLiteral("menu item mnuFilePrint"), noListWindow},
        {QStringLiteral("menu item mnuViewRefresh"), noListWindow},
        {QStringLiteral("menu item mnuDS1"), noListWindow},
        {QStringLiteral("menu item mnuDS2"), noListWindow},
        {QStringLiteral("menu item mnuDS3"), noListWindow},
        {QStringLiteral("menu item mnuDS4"), noListWindow},
        {QStringLiteral("toolbar button Print"), noListWindow},
        {QStringLiteral("menu item mnuNorms"), normsOff},
        {QStringLiteral("menu item mnuPM"), normsOff},
        {QStringLiteral("menu item mnuVedKon"), normsOff},
        {QStringLiteral("menu item mnuVedKon1"), normsOff},
        {QStringLiteral("menu item mnuSostav"), normsOff},
        {QStringLiteral("menu item mnuSostav1"), normsOff},
        {QStringLiteral("toolbar button keyPl"), normsOff},
        {QStringLiteral("toolbar button keyVedKontr"), normsOff},
        {QStringLiteral("toolbar button keyVed"), normsOff},
        {QStringLiteral("assistant link СправочникНормыПитания"), normsOff},
        {QStringLiteral("assistant link АнализПланаМеню"), normsOff},
        {QStringLiteral("assistant link ВедомостьРациона"), normsOff},
        {QStringLiteral("assistant link ВедомостьРациона1"), normsOff},
        {QStringLiteral("assistant link Брутто"), normsOff},
        {QStringLiteral("assistant link Нетто"), normsOff},
        // Enabled and disabled by the list windows as they take turns; greyed until one has been active.
        {QStringLiteral("menu item mnuPoisk"), QStringLiteral("searches in a list window, which turns it on and off")},
        {QStringLiteral("menu item mnuPoiskd"), QStringLiteral("searches again in a list window, which turns it on and off")},
    };
    return items;
}

}  // namespace

TEST_F(Walk, NothingShownIsGreyedForLackOfACommand)
{
    restoreBaseline();
    QStringList greyed;
    QString parents[8];
    for (const MenuItemDef& def : MenuTree::items()) {
        const QString name = QString::fromUtf16(def.name);
        parents[def.level] = name;
        if (def.command == MenuCommand::Menu || def.command == MenuCommand::Separator || m_main->menu(name))
            continue;
        bool shown = true;
        for (int level = 0; level <= def.level && shown; ++level)
            shown = m_main->isControlVisible(parents[level]);
        if (shown && !m_main->isControlEnabled(name))
            greyed << QStringLiteral("menu item ") + name;
    }
    const auto buttons = [&](const std::vector<ToolButtonDef>& defs, const std::vector<ToolMenuItemDef>& items) {
        for (const ToolButtonDef& def : defs) {
            const QString key = QString::fromUtf16(def.key);
            if (def.kind == ToolButtonDef::Separator || !m_main->isControlVisible(key))
                continue;
            if (!m_main->toolButton(key)->isEnabled())
                greyed << QStringLiteral("toolbar button ") + key;
            for (const ToolMenuItemDef& item : items)
                if (QString::fromUtf16(item.buttonKey) == key && QString::fromUtf16(item.text) != QLatin1String("-")
                    && !m_main->toolMenuItem(QString::fromUtf16(item.key))->isEnabled())
                    greyed << QStringLiteral("toolbar menu item ") + QString::fromUtf16(item.key);
        }
    };
    buttons(ToolbarTree::mainButtons(), ToolbarTree::mainMenuItems());
    buttons(ToolbarTree::operationButtons(), ToolbarTree::operationMenuItems());
    // The start page's command links that the page shows as plain text.
    ASSERT_NE(assistantWindow(), nullptr);
    QFile page(m_startPage.toLocalFile());
    ASSERT_TRUE(page.open(QIODevice::ReadOnly));
    const QString html = QString::fromUtf8(page.readAll());
    const QStringList offered = assistantWindow()->links();
    static const QRegularExpression href(QStringLiteral("href=\"([^\"]+)\""));
    for (auto it = href.globalMatch(html); it.hasNext();) {
        const QString word = it.next().captured(1);
        if (!AssistantLinks::memberFor(word).isEmpty() && !offered.contains(word)
            && !greyed.contains(QStringLiteral("assistant link ") + word))
            greyed << QStringLiteral("assistant link ") + word;
    }

    for (const QString& g : greyed)
        EXPECT_TRUE(greyedByDesign().count(g)) << g.toStdString() << " is shown greyed: it has no command";
    for (const auto& [item, reason] : greyedByDesign())
        if (!item.startsWith(QLatin1String("menu item mnuPoisk")))
            EXPECT_TRUE(greyed.contains(item)) << item.toStdString() << " (greyed because it " << reason.toStdString()
                                           << ") is no longer greyed: take it off the list";
}

namespace {

// The walk, pressing F1 in every window and dialog it opens: each opens the manual once, at a chapter
// the manual has, and each dialog names its chapter itself rather than borrowing the one of the window
// under it.
class WalkTheHelp : public Walk {
protected:
    void SetUp() override
    {
        Walk::SetUp();
        // What F1 asks for is noted, and the manual opened as the program opens it.
        m_savedOpener = ManualHelp::opener();
        ManualHelp::opener() = [this](const QString& chapter) {
            m_opened << chapter;
            if (m_savedOpener)
                m_savedOpener(chapter);
        };
    }
    void TearDown() override
    {
        ManualHelp::opener() = m_savedOpener;
        Walk::TearDown();
    }

    void inspect(const QString& item, QWidget* window) override
    {
        const QString name = item + QStringLiteral(" → ") + walking::describe(window);
        QWidget* target = window;
        if (auto* sub = qobject_cast<QMdiSubWindow*>(window)) {
            m_main->mdiArea()->setActiveSubWindow(sub);
            QApplication::setActiveWindow(m_main);
            target = sub->widget();
        } else if (ManualHelp::chapterOf(window).isEmpty()) {
            m_faults << name + QStringLiteral(": the dialog names no chapter of its own");
        }
        walking::settle();
        m_opened.clear();
        QTest::keyClick(target->focusWidget() ? target->focusWidget() : target, Qt::Key_F1);
        walking::settle();
        if (m_opened.size() != 1) {
            m_faults << name + QStringLiteral(": F1 opened the manual %1 times").arg(m_opened.size());
            return;
        }
        const QString chapter = m_opened.first();
        const auto& chapters = ManualChapters::all();
        const bool known = std::any_of(chapters.begin(), chapters.end(), [&chapter](const ManualChapter& c) { return c.anchor == chapter; });
        if (!known || manualChapterPage(chapter) < 1)
            m_faults << name + QStringLiteral(": F1 opens the manual at no chapter (\"%1\")").arg(chapter);
        else
            m_pressed << name + QStringLiteral(": ") + chapter;
        // The window's «Помощь» opens the chapter F1 opens.
        for (QAbstractButton* help : target->findChildren<QAbstractButton*>()) {
            if (QString(help->text()).remove(QLatin1Char('&')) != QStringLiteral("Помощь") || !help->isVisible() || !help->isEnabled())
                continue;
            m_opened.clear();
            help->click();
            walking::settle();
            if (m_opened != QStringList{chapter})
                m_faults << name + QStringLiteral(": «Помощь» opens %1 where F1 opens \"%2\"").arg(m_opened.join(QLatin1Char(',')), chapter);
            ++m_helpButtons;
        }
    }

    std::function<void(const QString&)> m_savedOpener;
    QStringList m_opened;
    QStringList m_pressed;
    QStringList m_faults;
    int m_helpButtons = 0;   // the «Помощь» buttons pressed beside F1
};

}  // namespace

TEST_F(WalkTheHelp, F1InEveryWindowAndDialogOpensTheManualAtItsChapter)
{
    walkEverything();
    EXPECT_TRUE(m_faults.isEmpty()) << m_faults.join(QLatin1Char('\n')).toStdString();
    EXPECT_GT(m_helpButtons, 0) << "the walk met no «Помощь» to press";
    // The walk pressed F1 in child windows and in dialogs, and they opened their own chapters.
    // The captions as the tree names them: the menus add the letters that choose their items.
    for (const char* pressed : {"mnuPlan \"План-меню\" → QMdiSubWindow", "mnuUchr \"Организация\" → RecordDialogWidget", "mnuToolsOptions"})
        EXPECT_TRUE(std::any_of(m_pressed.begin(), m_pressed.end(),
                                [&](const QString& p) { return QString(p).remove(QLatin1Char('&')).contains(QString::fromUtf8(pressed)); }))
            << pressed << "\n" << m_pressed.join(QLatin1Char('\n')).toStdString();
    for (const QString& p : m_pressed)
        if (QString(p).remove(QLatin1Char('&')).contains(QStringLiteral("mnuPlan \"План-меню\" → QMdiSubWindow")))
            EXPECT_TRUE(p.endsWith(ManualChapters::PlanMenu)) << p.toStdString();
    // The dialogs of the store's month-end reports open the storekeeper's chapter, those of the month's
    // ration reports the dietitian's, the restore window the chapter on copies.
    const std::pair<const char*, QString> trades[] = {
        {"mnuInVed", ManualChapters::StorekeeperMonth},      {"mnuSlVed", ManualChapters::StorekeeperMonth},
        {"mnuObr2", ManualChapters::StorekeeperMonth},       {"mnuVedROKUD", ManualChapters::StorekeeperMonth},
        {"MnuBookUschOtch", ManualChapters::StorekeeperMonth},
        {"mnuOtchDetodni", ManualChapters::DietitianWeek},   {"mnuAnDD", ManualChapters::DietitianWeek},
        {"mnuFileOpenFrom", ManualChapters::Backup},
    };
    for (const auto& [item, chapter] : trades) {
        const QString name = QStringLiteral("menu item %1 ").arg(QString::fromLatin1(item));
        bool pressed = false;
        for (const QString& p : m_pressed) {
            if (!p.startsWith(name))
                continue;
            pressed = true;
            EXPECT_TRUE(p.endsWith(QStringLiteral(": ") + chapter)) << p.toStdString();
        }
        EXPECT_TRUE(pressed) << item << "\n" << m_pressed.join(QLatin1Char('\n')).toStdString();
    }
}

namespace {

// The walk, going round every window and dialog it opens by Tab and again by Shift+Tab: each goes through
// every control the user can use there (shown, enabled, taking the focus by Tab) and comes back to the
// control it started from, never held by a grid or list on the way.
class WalkTheTab : public Walk {
protected:
    static QString nameOf(const QWidget* w)
    {
        if (!w)
            return QStringLiteral("(nothing)");
        QString text;
        if (const auto* button = qobject_cast<const QAbstractButton*>(w))
            text = button->text();
        if (text.isEmpty())
            text = w->accessibleName().isEmpty() ? w->toolTip() : w->accessibleName();
        return QStringLiteral("%1 %2 «%3»").arg(QString::fromLatin1(w->metaObject()->className()), w->objectName(), text.left(40));
    }

    // The controls of `window` the keys should reach: shown, enabled, taking the focus by Tab (a control
    // that hands its focus to another counts as that one).
    static QList<QWidget*> reachable(QWidget* window)
    {
        QList<QWidget*> controls;
        for (QWidget* w : window->findChildren<QWidget*>()) {
            if (w->focusProxy() || !(w->focusPolicy() & Qt::TabFocus) || !w->isVisible() || !w->isEnabled() || w->window() != window->window())
                continue;
            if (qobject_cast<QMenu*>(w->window()))
                continue;
            controls << w;
        }
        return controls;
    }

    // Radio buttons that exclude one another are one stop of the keys (the arrows choose among them):
    // `control` counts as reached when another of its group was.
    static bool groupReached(const QWidget* control, const QList<QWidget*>& met)
    {
        const auto* radio = qobject_cast<const QRadioButton*>(control);
        if (!radio || !radio->autoExclusive())
            return false;
        return std::any_of(met.begin(), met.end(), [radio](const QWidget* at) {
            const auto* other = qobject_cast<const QRadioButton*>(at);
            return other && other->autoExclusive() && other->parentWidget() == radio->parentWidget();
        });
    }

    // Goes round by Tab (or Shift+Tab) from `start`; the controls met, in order, until the focus came back.
    static QList<QWidget*> round(QWidget* start, bool forward, int limit)
    {
        QList<QWidget*> met;
        start->setFocus(forward ? Qt::TabFocusReason : Qt::BacktabFocusReason);
        walking::settle();
        // (a control that takes Tab for steps of its own, as a page of links does, is left after them)
        bool left = false;
        for (int i = 0; i < limit; ++i) {
            QWidget* at = QApplication::focusWidget();
            if (!at)
                break;
            QTest::keyClick(at, Qt::Key_Tab, forward ? Qt::NoModifier : Qt::ShiftModifier);
            walking::settle();
            QWidget* now = QApplication::focusWidget();
            if (now != start) {
                left = true;
                met << now;
            } else if (left) {
                met << now;
                break;
            }
        }
        return met;
    }

    void inspect(const QString& item, QWidget* window) override
    {
        const QString name = item + QStringLiteral(" → ") + walking::describe(window);
        QWidget* target = window;
        if (auto* sub = qobject_cast<QMdiSubWindow*>(window)) {
            m_main->mdiArea()->setActiveSubWindow(sub);
            QApplication::setActiveWindow(m_main);
            target = sub->widget();
        } else {
            window->activateWindow();
            QApplication::setActiveWindow(window);
        }
        walking::settle();
        if (!target)
            return;
        const QList<QWidget*> controls = reachable(target);
        if (controls.size() < 2)
            return;
        ++m_windows;
        QWidget* start = target->focusWidget() && controls.contains(target->focusWidget()) ? target->focusWidget() : controls.first();
        for (const bool forward : {true, false}) {
            // (a page of links takes a Tab for each of its links before the keys go on)
            const QList<QWidget*> met = round(start, forward, 3 * static_cast<int>(controls.size()) + 200);
            const QString keys = forward ? QStringLiteral("Tab") : QStringLiteral("Shift+Tab");
            if (met.isEmpty() || met.last() != start)
                m_faults << name + QStringLiteral(": %1 from %2 does not come back (it stays at %3)")
                                       .arg(keys, nameOf(start), nameOf(met.isEmpty() ? nullptr : met.last()));
            QStringList missed;
            for (QWidget* control : controls)
                if (!met.contains(control) && control != start && !groupReached(control, met + QList<QWidget*>{start}))
                    missed << nameOf(control);
            if (!missed.isEmpty())
                m_faults << name + QStringLiteral(": %1 never reaches %2").arg(keys, missed.join(QStringLiteral(", ")));
            for (QWidget* at : met)
                if (at && at != target && !target->isAncestorOf(at)) {
                    m_faults << name + QStringLiteral(": %1 leaves the window for %2").arg(keys, nameOf(at));
                    break;
                }
        }
    }

    QStringList m_faults;
    int m_windows = 0;
};

}  // namespace

TEST_F(WalkTheTab, TabAndShiftTabGoRoundEveryControlOfEveryWindow)
{
    walkEverything();
    EXPECT_GT(m_windows, 20) << "the walk went round too few windows";
    EXPECT_TRUE(m_faults.isEmpty()) << m_faults.join(QLatin1Char('\n')).toStdString();
}
