#include "shell/dialogs/OpenAssistant.h"
#include "platform/db/JetFunctions.h"

#include "data/common/MainWindowHost.h"
#include "platform/core/Folders.h"
#include "platform/core/Messages.h"
#include "platform/core/Settings.h"
#include "platform/core/Twips.h"
#include "data/common/ActionLog.h"
#include "shell/dialogs/ProgramOptions.h"
#include "shell/dialogs/AssistantWindow.h"

#include <QDir>
#include <QEvent>
#include <QFileInfo>
#include <QGuiApplication>
#include <QScreen>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>

namespace {

QPointer<AssistantWindow>& instance()
{
    static QPointer<AssistantWindow> window;
    return window;
}

// Saves the placement when the window holding the assistant closes, however it is closed.
class PlacementKeeper : public QObject {
public:
    using QObject::QObject;
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Close)
            AssistantWindow::savePlacement(static_cast<QWidget*>(watched));
        return false;
    }
};

}

QString assistantPagePath()
{
    return Folders::programFile(QStringLiteral("Помощник/index.htm"));
}

AssistantWindow* assistantWindow()
{
    return instance().data();
}

int assistantWish()
{
    QString wish = GetSetting(QStringLiteral("User"), QStringLiteral("IsOurHelp"), QString());
    if (wish.isEmpty()) {
        wish = QStringLiteral("1");
        SaveSetting(QStringLiteral("User"), QStringLiteral("IsOurHelp"), wish);
    }
    return static_cast<int>(db::JetFunctions::leadingNumber(wish));
}

void OpenAssistant(bool onRequest)
{
    const bool wanted = assistantWish() > 0;
    if (!onRequest && !wanted)
        return;
    const QString page = assistantPagePath();
    if (!QFileInfo::exists(page)) {
        if (onRequest) {
            Messages::warning(QStringLiteral("Файл страницы Помощника не найден. Он должен находиться в папке программы в файле: ")
                              + QDir::toNativeSeparators(page)
                              + QStringLiteral(" Вы можете воспользоваться руководством пользователя (Справка - Руководство пользователя)."));
        }
        return;
    }
    WriteLog(QStringLiteral("Открытие помощника"));

    if (AssistantWindow* open = instance().data()) {
        QWidget* holder = open->parentWidget() && qobject_cast<QMdiSubWindow*>(open->parentWidget()) ? open->parentWidget() : open;
        holder->show();
        holder->raise();
        holder->activateWindow();
        if (auto* sub = qobject_cast<QMdiSubWindow*>(holder); sub && sub->mdiArea())
            sub->mdiArea()->setActiveSubWindow(sub);
        return;
    }

    auto* window = new AssistantWindow;
    window->setAttribute(Qt::WA_DeleteOnClose);
    if (!window->loadStartPage()) {
        delete window;
        return;
    }
    instance() = window;

    QWidget* holder = window;
    QSize client;
    QMdiArea* area = MainWindowHost::instance() ? MainWindowHost::instance()->mdiArea() : nullptr;
    if (area) {
        QMdiSubWindow* sub = area->addSubWindow(window);
        sub->setAttribute(Qt::WA_DeleteOnClose);
        holder = sub;
        client = area->viewport()->size();
        // At the main window's load the area is not laid out yet: the window's own size, or the screen's
        // working area, stands in for its client area.
        if (!area->isVisible() || client.width() < 200 || client.height() < 200) {
            QWidget* top = area->window();
            if (top && top != area && top->isVisible() && top->width() >= 200 && top->height() >= 200)
                client = top->size();
            else if (const QScreen* screen = QGuiApplication::primaryScreen())
                client = screen->availableGeometry().size();
        }
    } else {
        client = QSize(Twips::toPixelsX(15000), Twips::toPixelsY(10000));
    }
    const AssistantWindow::Placement p = AssistantWindow::clampPlacement(
        AssistantWindow::storedPlacement(), Twips::fromPixelsX(client.width()), Twips::fromPixelsY(client.height()));
    holder->setGeometry(Twips::toPixelsX(static_cast<int>(p.left)), Twips::toPixelsY(static_cast<int>(p.top)),
                        Twips::toPixelsX(static_cast<int>(p.width)), Twips::toPixelsY(static_cast<int>(p.height)));
    holder->installEventFilter(new PlacementKeeper(holder));
    if (p.state == 2)
        holder->showMaximized();
    else
        holder->show();
}
