#include "platform/core/DialogParent.h"

#include <QApplication>
#include <QPointer>
#include <QWidget>

namespace DialogParent {

namespace {

QPointer<QWidget>& mainWindowPointer()
{
    static QPointer<QWidget> window;
    return window;
}

}  // namespace

bool closesOnItsOwn(const QWidget* window)
{
    const Qt::WindowType type = window->windowType();
    return type == Qt::SplashScreen || type == Qt::Popup || type == Qt::ToolTip;
}

QWidget* current()
{
    for (QWidget* candidate : {QApplication::activeModalWidget(), QApplication::activeWindow()}) {
        if (!candidate)
            continue;
        QWidget* window = candidate->window();
        if (window->isVisible() && !closesOnItsOwn(window))
            return window;
    }
    return mainWindowPointer().data();
}

void setMainWindow(QWidget* window)
{
    mainWindowPointer() = window;
}

QWidget* mainWindow()
{
    return mainWindowPointer().data();
}

}  // namespace DialogParent
