// The program on a real desktop as a new user meets it: started on a fresh data folder, the first start
// makes the database with the defaults of its collection and parameters dialogs, then every window the
// menus, toolbars and assistant open is looked at on the screen before it is closed. Each must be at
// least its stated size, show every caption whole at the default font, put a record dialog's focus on a
// field to type in, and leave no child window behind when closed. A screenshot of each goes to the
// screens folder (named in the log) for a reviewer.
#include "app/ProgramWalk.h"
#include "data/maintenance/ProgramVersion.h"
#include "platform/core/Settings.h"
#include "desktop/WhatTheUserSees.h"

#include "menus/PlanMenuWindow.h"
#include "dialogs/OptionListDialog.h"
#include "shell/dialogs/NewDatabaseParametersDialog.h"

#include <QCheckBox>

#include <QDir>
#include <QFile>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QGuiApplication>
#include <QMenu>
#include <QPixmap>
#include <QPushButton>
#include <QRegularExpression>
#include <QScreen>
#include <QTableWidget>
#include <QSet>
#include <QThread>
#include <QToolBar>
#include <QWidgetAction>
#include <cstdio>
#include <memory>
#include <optional>

namespace {

// The least a window may be when it opens: a dialog at least this, a child window at least this share
// of the main window's work area (or maximised).
const QSize DialogMinimum(200, 100);
constexpr double ChildShare = 0.6;

// Dialogs that edit one record: they open with the focus on a field to type in. (The document editor
// opens on its lines, where Insert and Enter work.)
const QStringList RecordDialogs{QStringLiteral("RecordDialogWidget"), QStringLiteral("TechCardEditor"), QStringLiteral("ProductEditor")};

// Waits, bounded, until the window is on the screen and the window manager has framed and placed it.
void showOnScreen(QWidget* window)
{
    QElapsedTimer clock;
    clock.start();
    QWidget* top = window->window();
    while (clock.elapsed() < 3000 && !(top->windowHandle() && top->windowHandle()->isExposed()))
        walking::settle();
    for (int i = 0; i < 5; ++i) {
        walking::settle();
        QThread::msleep(20);
    }
}

// The walk is long: its items are spread over shares, each run by a test process of its own side by side.
constexpr int WalkShares = 4;

// Where one share keeps its screenshots and the kinds of window it looked at.
QString shareFolder(int share)
{
    return QStringLiteral("%1/walk-%2").arg(QString::fromUtf8(KORVEL_DESKTOP_SCREENS)).arg(share + 1);
}

const char KindsFile[] = "kinds-looked-at.txt";

class DesktopWalk : public walking::Walk, public ::testing::WithParamInterface<int> {
protected:
    void SetUp() override
    {
        m_share = GetParam();
        m_shares = WalkShares;
        m_screens = shareFolder(m_share);
        QDir(m_screens).removeRecursively();
        ASSERT_TRUE(QDir().mkpath(m_screens));
        std::printf("Screenshots of every window: %s\n", m_screens.toLocal8Bit().constData());
        std::fflush(stdout);
        // A first start is the user's first: the settings the suite's earlier tests left in this process (a
        // journal kept on their sample day, where the walk's documents are not) go, all but the version run.
        QDir(QFileInfo(settingsFilePath(appExeName())).absolutePath()).removeRecursively();
        SaveSetting(QStringLiteral("User"), QStringLiteral("ProgramVersion"), ProgramVersion::text());
        Walk::SetUp();
        m_firstStartBoxes.reset();
        EXPECT_EQ(m_firstStart, (QStringList{QStringLiteral("OptionListDialog"), QStringLiteral("NewDatabaseParametersDialog")}))
            << "the first start asks for the collection and the parameters of the new database";
    }

    // The first start makes the database, as for a user who starts the program for the first time.
    void prepareDatabase() override {}

    void beforeStart() override
    {
        m_firstStartBoxes.emplace();
        m_firstStartBoxes->refuseUnexpected().answerBeyondScript(QStringLiteral("База данных будет создана"), MsgAnswer::Ok);
        // The collection and parameters dialogs are looked at, then accepted as they open.
        m_answering = std::make_unique<QTimer>();
        m_answering->setInterval(20);
        QObject::connect(m_answering.get(), &QTimer::timeout, [this] {
            QWidget* modal = QApplication::activeModalWidget();
            if (!modal || modal == m_lastFirstStartDialog)
                return;
            QPushButton* ok = nullptr;
            if (auto* chooser = qobject_cast<OptionListDialog*>(modal))
                ok = chooser->OKButton;
            else if (auto* parameters = qobject_cast<NewDatabaseParametersDialog*>(modal)) {
                // The walk opens the example documents' windows too.
                parameters->sampleDocumentsCheck->setChecked(true);
                ok = parameters->okButton;
            }
            if (!ok)
                return;
            m_lastFirstStartDialog = modal;
            m_firstStart << QString::fromLatin1(modal->metaObject()->className());
            m_answering->stop();
            inspect(QStringLiteral("first start"), modal);
            m_answering->start();
            ok->click();
        });
        m_answering->start();
    }

    // The main window as it opens on a first start.
    void placeMainWindow() override { m_answering.reset(); }
    // The assistant stands between commands at a size a user would read it at.
    QRect baselineAssistantGeometry() const override
    {
        const QSize area = m_main->mdiArea()->viewport()->size();
        return QRect(17, 13, area.width() * 8 / 10, area.height() * 8 / 10);
    }

    // Closing what a command opened answers a question about unsaved changes with "Нет".
    void prepareBoxes(ScriptedMessages& boxes) override { boxes.answerBeyondScript(QStringLiteral("охранить"), MsgAnswer::No); }

    void inspect(const QString& item, QWidget* window) override
    {
        check(item, window);
        // The plan-menu grid opens at its start: the first meal's caption is in view, not scrolled past.
        if (auto* sub = qobject_cast<QMdiSubWindow*>(window))
            if (auto* plan = qobject_cast<PlanMenuWindow*>(sub->widget()); plan && plan->gridViewMode() && plan->grid()->rowCount() > 1)
                EXPECT_GE(plan->grid()->rowViewportPosition(1), 0)
                    << item.toStdString() << ": the plan-menu grid opens past the caption of its first meal";
        if (auto* sub = qobject_cast<QMdiSubWindow*>(window); sub && !m_inside)
            walkInside(item, sub);
    }

    // The windows a child window's own toolbar opens (its record dialogs and editors, print parameters,
    // choosers): each command of its toolbars and their menus once, deletions left out; what it opens is
    // looked at and closed, one level deep.
    void walkInside(const QString& item, QMdiSubWindow* sub)
    {
        m_inside = true;
        QPointer<QMdiSubWindow> guard = sub;
        QList<QPointer<QAction>> commands;
        for (QToolBar* bar : sub->widget()->findChildren<QToolBar*>()) {
            for (QAction* action : bar->actions()) {
                if (action->isSeparator() || !action->isVisible())
                    continue;
                if (action->menu()) {
                    for (QAction* entry : action->menu()->actions())
                        if (!entry->isSeparator() && entry->isVisible())
                            commands << entry;
                } else if (!qobject_cast<QWidgetAction*>(action)) {
                    commands << action;
                }
            }
        }
        for (const QPointer<QAction>& command : commands) {
            if (!guard || !command || !command->isEnabled())
                continue;
            const QString key = command->objectName().isEmpty() ? command->text() : command->objectName();
            if (key.contains(QLatin1String("Del")) || command->text().contains(QStringLiteral("Удал")))
                continue;
            m_main->mdiArea()->setActiveSubWindow(guard);
            walking::settle();
            const QString inner = item + QStringLiteral(" › ") + key;
            const walking::Snapshot before = walking::Snapshot::take(m_main);
            {
                walking::ModalCloser closer([this, &inner](QWidget* dialog) { check(inner, dialog); });
                command->trigger();
                walking::settle();
                for (const QString& stuck : closer.stuck)
                    ADD_FAILURE() << inner.toStdString() << ": the dialog " << stuck.toStdString() << " would not close";
            }
            closeNewWindows(before, inner);
        }
        m_inside = false;
    }

    void check(const QString& item, QWidget* window)
    {
        showOnScreen(window);
        QStringList faults;
        if (auto* sub = qobject_cast<QMdiSubWindow*>(window)) {
            const QSize area = m_main->mdiArea()->viewport()->size();
            const QSize minimum(static_cast<int>(area.width() * ChildShare), static_cast<int>(area.height() * ChildShare));
            faults << seen::sizeFaults(window, sub->isMaximized() ? QSize() : minimum);
            // Made as small as it lets itself be, a child window still shows its toolbars' buttons and fields.
            if (!sub->isMaximized()) {
                const QSize was = sub->size();
                sub->resize(sub->minimumSizeHint().expandedTo(sub->minimumSize()));
                showOnScreen(window);
                for (const QString& f : seen::hiddenToolButtons(window))
                    faults << QStringLiteral("at its least size %1×%2: %3").arg(sub->width()).arg(sub->height()).arg(f);
                sub->resize(was);
                showOnScreen(window);
            }
        } else {
            faults << seen::sizeFaults(window, DialogMinimum) << seen::titleFaults(window);
        }
        faults << seen::unreadableTexts(window);
        if (RecordDialogs.contains(QString::fromLatin1(window->metaObject()->className())) && seen::hasFieldToTypeIn(window)
            && !seen::isEditableField(window->focusWidget()))
            faults << QStringLiteral("the focus is on %1, not on a field to type in").arg(seen::focusHolder(window));
        QWidget* form = qobject_cast<QMdiSubWindow*>(window) ? static_cast<QMdiSubWindow*>(window)->widget() : window;
        if (form)
            m_classesSeen.insert(QString::fromLatin1(form->metaObject()->className()));
        const QString shot = screenshot(item, window);
        for (const QString& f : faults)
            ADD_FAILURE() << item.toStdString() << ": " << walking::describe(window).toStdString() << ": " << f.toStdString()
                          << "\n  (screenshot " << shot.toStdString() << ")";
        ++m_inspected;
    }

    QString screenshot(const QString& item, QWidget* window)
    {
        QString slug = item + QLatin1Char('-') + window->windowTitle();
        slug.replace(QRegularExpression(QStringLiteral("[^\\w]+"), QRegularExpression::UseUnicodePropertiesOption), QStringLiteral("-"));
        const QString path = QStringLiteral("%1/%2-%3.png").arg(m_screens).arg(m_inspected + 1, 3, 10, QLatin1Char('0')).arg(slug.left(80));
        QScreen* screen = window->screen() ? window->screen() : QGuiApplication::primaryScreen();
        if (!screen || !screen->grabWindow(0).save(path)) {
            ADD_FAILURE() << "no screenshot could be written to " << path.toStdString();
            return QString();
        }
        return path;
    }

    QString m_screens;
    std::optional<ScriptedMessages> m_firstStartBoxes;
    std::unique_ptr<QTimer> m_answering;
    QPointer<QWidget> m_lastFirstStartDialog;
    QStringList m_firstStart;
    int m_inspected = 0;
    bool m_inside = false;
    QSet<QString> m_classesSeen;
};

}  // namespace

TEST_P(DesktopWalk, EveryWindowIsWholeReadableAndClosesOnA1366By768Screen)
{
    // The main window fits the screen it starts on.
    EXPECT_TRUE(m_main->screen()->availableGeometry().contains(m_main->frameGeometry()))
        << "the main window leaves the screen: " << m_main->frameGeometry().width() << "×" << m_main->frameGeometry().height();
    walkEverything();
    // What kinds of window this share looked at, for the check of all shares together.
    QFile kinds(m_screens + QLatin1Char('/') + QLatin1String(KindsFile));
    ASSERT_TRUE(kinds.open(QIODevice::WriteOnly | QIODevice::Truncate)) << kinds.fileName().toStdString();
    QStringList seen = m_classesSeen.values();
    seen.sort();
    kinds.write(seen.join(QLatin1Char('\n')).toUtf8());
    std::printf("share %d of %d: %d windows looked at; screenshots in %s\n", m_share + 1, m_shares, m_inspected,
                m_screens.toLocal8Bit().constData());
}

INSTANTIATE_TEST_SUITE_P(Shares, DesktopWalk, ::testing::Range(0, WalkShares));

// Run after every share of the walk: together they reached the kinds of window a user works in.
TEST(DesktopWalkShares, TogetherTheyLookAtEveryKindOfWindowAUserWorksIn)
{
    QSet<QString> seen;
    for (int share = 0; share < WalkShares; ++share) {
        QFile kinds(shareFolder(share) + QLatin1Char('/') + QLatin1String(KindsFile));
        ASSERT_TRUE(kinds.open(QIODevice::ReadOnly)) << "share " << share + 1 << " of the walk did not finish: no "
                                                     << kinds.fileName().toStdString();
        for (const QString& kind : QString::fromUtf8(kinds.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts))
            seen.insert(kind);
    }
    for (const char* kind : {"OptionListDialog", "NewDatabaseParametersDialog", "ListWindowWidget", "RecordDialogWidget", "TechCardEditor", "ProductEditor", "StoreDocumentWindow", "PlanMenuWindow", "MenuReqWindow",
                             "HaccpDocumentsWindow", "DayMenuCreationDialog", "ReportParameterDialog"})
        EXPECT_TRUE(seen.contains(QString::fromLatin1(kind))) << "no window " << kind << " was looked at";
}
