// Running the main window's commands: menu items and toolbar buttons to their commands or to the active
// child window, and the window menu's arrangement, clipboard and window-list items.

#include "shell/MainWindow.h"
#include "data/common/FailedAction.h"

#include "data/common/ActionLog.h"
#include "data/common/AppState.h"
#include "data/common/ChildWindowCommands.h"
#include "data/common/WindowRouter.h"
#include "platform/core/IgnoringErrors.h"
#include "shell/ToolbarTree.h"

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QDate>
#include <QDateTime>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QPlainTextEdit>
#include <QStatusBar>
#include <QTextEdit>
#include <QToolBar>

// ---- commands -------------------------------------------------------------------------------------

QString MainWindow::itemName(const QString& member)
{
    return member.endsWith(QLatin1String("_Click")) ? member.left(member.size() - 6) : member;
}

bool MainWindow::runCommand(const QString& member)
{
    const QString name = itemName(member);
    if (!offers(name))
        return false;
    const auto it = m_commands.constFind(name);
    // A command that fails is told, its changes undone; the program goes on.
    FailedAction::run(it.value());
    return true;
}

void MainWindow::openWindowCode(int code)
{
    ignoringErrors([code] {
        appState().windowCode = code;
        OpenReferenceWindow(false);
    });
}

ChildWindowCommands* MainWindow::activeChildCommands() const
{
    QMdiSubWindow* sub = m_mdi->activeSubWindow();
    if (!sub)
        return nullptr;
    if (auto* commands = dynamic_cast<ChildWindowCommands*>(sub->widget()))
        return commands;
    return dynamic_cast<ChildWindowCommands*>(sub);
}

void MainWindow::forwardToChild(const QString& childKey)
{
    if (ChildWindowCommands* child = activeChildCommands())
        child->runToolbarCommand(childKey);
}

QString MainWindow::toolCommand(const QString& key) const
{
    for (const auto* buttons : {&ToolbarTree::mainButtons(), &ToolbarTree::operationButtons()})
        for (const ToolButtonDef& b : *buttons)
            if (QString::fromUtf16(b.key) == key)
                return QString::fromUtf16(b.command);
    return QString();
}

QString MainWindow::toolMenuCommand(const QString& key) const
{
    for (const auto* items : {&ToolbarTree::mainMenuItems(), &ToolbarTree::operationMenuItems()})
        for (const ToolMenuItemDef& item : *items)
            if (QString::fromUtf16(item.key) == key)
                return QString::fromUtf16(item.command);
    return QString();
}

void MainWindow::runMainToolbarCommand(const QString& key)
{
    // The buttons carry no caption, so the entry is the prefix alone.
    WriteLog(QStringLiteral("Кнопка тулбара "));
    const QString cmd = toolCommand(key);
    if (!cmd.isEmpty())
        runCommand(cmd);
}

void MainWindow::runMainToolbarMenuItem(const QString& key, const QString& text)
{
    WriteLog(QStringLiteral("Кнопка тулбара ") + text);
    const QString cmd = toolMenuCommand(key);
    if (!cmd.isEmpty())
        runCommand(cmd);
}

void MainWindow::runOperationCommand(const QString& key)
{
    const QString cmd = toolCommand(key);
    if (!cmd.isEmpty())
        runCommand(cmd);
}

void MainWindow::runOperationMenuItem(const QString& key)
{
    const QString cmd = toolMenuCommand(key);
    if (!cmd.isEmpty())
        runCommand(cmd);
}

void MainWindow::toggleBar(const QString& name)
{
    QAction* item = m_items.value(name);
    const bool on = item->isChecked();   // QAction has already inverted the check mark
    if (name == QLatin1String("mnuViewToolbar"))
        m_mainBar->setVisible(on);
    else if (name == QLatin1String("mnuOper"))
        m_operationsBar->setVisible(on);
    else
        statusBar()->setVisible(on);
}

void MainWindow::tileSubWindows(Qt::Orientation orientation)
{
    QList<QMdiSubWindow*> windows;
    for (QMdiSubWindow* sub : m_mdi->subWindowList(QMdiArea::StackingOrder))
        if (sub->isVisible() && !sub->isMinimized())
            windows.append(sub);
    if (windows.isEmpty())
        return;
    const QRect area = m_mdi->viewport()->rect();
    const int n = static_cast<int>(windows.size());
    for (int i = 0; i < n; ++i) {
        QMdiSubWindow* sub = windows.at(i);
        if (sub->isMaximized())
            sub->showNormal();
        if (orientation == Qt::Vertical) {   // one above the other
            const int h = area.height() / n;
            sub->setGeometry(0, i * h, area.width(), i == n - 1 ? area.height() - i * h : h);
        } else {                             // side by side
            const int w = area.width() / n;
            sub->setGeometry(i * w, 0, i == n - 1 ? area.width() - i * w : w, area.height());
        }
    }
}

void MainWindow::editCommand(bool copy, bool clear, bool paste)
{
    QMdiSubWindow* sub = m_mdi->activeSubWindow();
    QWidget* focus = QApplication::focusWidget();
    if (!sub || !focus || !sub->isAncestorOf(focus))
        return;
    QClipboard* clipboard = QApplication::clipboard();
    auto setText = [&](const QString& text) {
        if (auto* edit = qobject_cast<QLineEdit*>(focus))
            edit->setText(text);
        else if (auto* combo = qobject_cast<QComboBox*>(focus))
            combo->setEditText(text);
        else if (auto* plain = qobject_cast<QPlainTextEdit*>(focus))
            plain->setPlainText(text);
        else if (auto* rich = qobject_cast<QTextEdit*>(focus))
            rich->setPlainText(text);
    };
    QString text;
    bool hasText = true;
    if (auto* edit = qobject_cast<QLineEdit*>(focus))
        text = edit->text();
    else if (auto* combo = qobject_cast<QComboBox*>(focus))
        text = combo->currentText();
    else if (auto* plain = qobject_cast<QPlainTextEdit*>(focus))
        text = plain->toPlainText();
    else if (auto* rich = qobject_cast<QTextEdit*>(focus))
        text = rich->toPlainText();
    else
        hasText = false;
    if (!hasText)
        return;
    if (copy)
        clipboard->setText(text);
    if (clear)
        setText(QString());
    if (paste)
        setText(clipboard->text());
}

void MainWindow::fillWindowList()
{
    QMenu* windowMenu = m_menus.value(QStringLiteral("mnuWindow"));
    for (QAction* a : m_windowListActions) {
        windowMenu->removeAction(a);
        a->deleteLater();
    }
    m_windowListActions.clear();
    // The same command gives a maximized window back its own size.
    if (QAction* maximize = m_items.value(QStringLiteral("mnuWindowMaximize"))) {
        const QMdiSubWindow* active = m_mdi->activeSubWindow();
        maximize->setText(active && active->isMaximized() ? QStringLiteral("Восстановить &размер окна") : QStringLiteral("&Развернуть окно"));
    }
    const QList<QMdiSubWindow*> windows = m_mdi->subWindowList(QMdiArea::CreationOrder);
    if (windows.isEmpty())
        return;
    m_windowListActions.append(windowMenu->addSeparator());
    int number = 1;
    for (QMdiSubWindow* sub : windows) {
        QAction* a = windowMenu->addAction(QStringLiteral("&%1 %2").arg(number++).arg(sub->windowTitle()));
        a->setCheckable(true);
        a->setChecked(sub == m_mdi->activeSubWindow());
        connect(a, &QAction::triggered, this, [this, sub] { m_mdi->setActiveSubWindow(sub); });
        m_windowListActions.append(a);
    }
}

void MainWindow::updateClock()
{
    const QDateTime now = QDateTime::currentDateTime();
    m_panels[1]->setText(now.toString(QStringLiteral("dd.MM.yyyy")));
    m_panels[2]->setText(now.toString(QStringLiteral("H:mm")));
}
