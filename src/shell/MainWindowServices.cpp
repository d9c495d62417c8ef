// What the main window does for the other windows: the status bar, the database and store menus, the
// norm switch, the title and the unloading of the child windows.

#include "shell/MainWindow.h"

#include "data/common/AppState.h"
#include "data/common/DbAccess.h"
#include "data/common/StoredWindowNames.h"
#include "data/common/WindowRouter.h"
#include "data/maintenance/DatabaseCheckAndRepair.h"
#include "data/maintenance/NameCleanups.h"
#include "platform/core/IgnoringErrors.h"
#include "platform/core/Settings.h"
#include "shell/BooleanText.h"
#include "shell/CommandHooks.h"
#include "shell/MainWindowItems.h"
#include "shell/ToolbarTree.h"
#include "shell/dialogs/AssistantWindow.h"
#include "shell/dialogs/OpenAssistant.h"

#include <QApplication>
#include <QFileInfo>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QProgressBar>
#include <QToolBar>

// ---- services to other windows --------------------------------------------------------------------

void MainWindow::setSearchItemsEnabled(bool enabled)
{
    setControlEnabled(QStringLiteral("mnuPoisk"), enabled);
    setControlEnabled(QStringLiteral("mnuPoiskd"), enabled);
}

void MainWindow::setStatusText(const QString& text)
{
    m_panels[0]->setText(text);
}

void MainWindow::setProgressRange(int max)
{
    if (max <= 0) {
        m_progress->setVisible(false);
        return;
    }
    m_progress->setRange(0, max);
    m_progress->setValue(0);
    m_progress->setVisible(true);
}

void MainWindow::setProgressValue(int value)
{
    m_progress->setValue(value);
}

void MainWindow::setNormsCommandsEnabled(bool enabled)
{
    for (const QString& name : MainWindowItems::normItems())
        setControlEnabled(name, enabled);
    if (AssistantWindow* assistant = assistantWindow())
        assistant->refreshLinks();
}

void MainWindow::readLegalActCode()
{
    bool ok = false;
    const int code = DbLookupValue(QStringLiteral("select * from inf"), QStringLiteral("NewSanpin")).toInt(&ok);
    if (ok)
        appState().newSanpin = code;
}

void MainWindow::applyNormSwitch()
{
    const auto norms = BooleanText::parse(DbLookupValue(QStringLiteral("select * from INF;"), QStringLiteral("norms")));
    setNormsCommandsEnabled(norms.value_or(false));
}

void MainWindow::showTitle()
{
    const AppState& state = appState();
    const QString file = state.databasePrepared ? QFileInfo(state.databasePath).fileName() : QString();
    setWindowTitle(file.isEmpty() ? state.mainWindowTitle : state.mainWindowTitle + QStringLiteral(" - ") + file);
}

void MainWindow::redoDatabaseSetUp()
{
    AppState& state = appState();
    if (!state.databasePrepared) {
        showTitle();
        ShowDatabaseMenus(false);
        applyNormSwitch();
        setStatusText(QString());
        return;
    }
    if (m_databaseMenusShut)
        ShowDatabaseMenus(true);
    ignoringErrors([] { DatabaseCheckAndRepair(true, true); });
    ignoringErrors([] { SetDefaultCollectionName(); });
    applyNormSwitch();
    // A database without the store option shows the store items as they were designed.
    const auto store = BooleanText::parse(DbLookupValue(QStringLiteral("select * from inf"), QStringLiteral("VestSkl")));
    ВключениеВыключениеСклада(store.value_or(true));
    if (commandHooks().seedSeasonalLosses)
        ignoringErrors([] { commandHooks().seedSeasonalLosses(); });
    ignoringErrors([] { ReplaceLineBreaksInNames(); });
    readLegalActCode();
    showTitle();
    setStatusText(QStringLiteral("Готово"));
}

void MainWindow::ShowDatabaseMenus(bool show)
{
    m_databaseMenusShut = !show;
    for (const QString& name : MainWindowItems::databaseShownItems())
        setControlVisible(name, show);
    for (const QString& name : MainWindowItems::databaseEnabledItems())
        setControlEnabled(name, show);
    const auto vn = BooleanText::parse(GetSetting(QStringLiteral("User"), QStringLiteral("vn"), QStringLiteral("False")));
    setControlEnabled(QStringLiteral("mnuNorms"), vn.value_or(false));
    for (const ToolButtonDef& b : ToolbarTree::mainButtons())
        if (b.kind != ToolButtonDef::Separator)
            setControlEnabled(QString::fromUtf16(b.key), show);
    for (const QString& key : MainWindowItems::alwaysEnabledButtons())
        setControlEnabled(key, true);
    setControlEnabled(QStringLiteral("keyStart"), show);
}

void MainWindow::ВключениеВыключениеСклада(bool viklVkl)
{
    for (const QString& name : MainWindowItems::storeItems())
        setControlVisible(name, viklVkl);
    if (!viklVkl)
        UnloadChildWindows();
    m_mainBar->setVisible(m_items.value(QStringLiteral("mnuViewToolbar"))->isChecked());
}

QList<QWidget*> MainWindow::loadedWindows() const
{
    // The router's windows (the child windows, then its modal or hidden ones), each as the window that
    // closes it, then any other open window of the program.
    QList<QWidget*> windows;
    for (QWidget* w : WindowRouter::loadedWindows()) {
        auto* sub = qobject_cast<QMdiSubWindow*>(w->parentWidget());
        windows.append(sub ? sub : w);
    }
    for (QMdiSubWindow* sub : m_mdi->subWindowList(QMdiArea::CreationOrder))
        if (!windows.contains(sub))
            windows.append(sub);
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w != this && w->isVisible() && !qobject_cast<QMenu*>(w) && !windows.contains(w))
            windows.append(w);
    return windows;
}

void MainWindow::UnloadChildWindows()
{
    const QList<QWidget*> windows = loadedWindows();
    for (auto it = windows.rbegin(); it != windows.rend(); ++it) {
        QWidget* w = *it;
        auto* sub = qobject_cast<QMdiSubWindow*>(w);
        const bool isAssistant = w->objectName() == StoredWindowNames::of("AssistantWindow")
                                 || (sub && sub->widget() && sub->widget()->objectName() == StoredWindowNames::of("AssistantWindow"));
        if (!isAssistant)
            w->close();
    }
}

bool MainWindow::UnLoadAll(bool all)
{
    const QList<QWidget*> windows = loadedWindows();
    for (auto it = windows.rbegin(); it != windows.rend(); ++it) {
        if (!(*it)->close())
            return false;
    }
    if (all && !m_unloading)
        return close();
    return true;
}
