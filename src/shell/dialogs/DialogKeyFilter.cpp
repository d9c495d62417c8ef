#include "shell/dialogs/DialogKeyFilter.h"

#include <QEvent>
#include <QKeyEvent>
#include <QWidget>

DialogKeyFilter::DialogKeyFilter(QWidget* dialog, Handler handler)
    : QObject(dialog)
    , m_handler(std::move(handler))
{
}

DialogKeyFilter* DialogKeyFilter::install(QWidget* dialog, Handler handler)
{
    auto* filter = new DialogKeyFilter(dialog, std::move(handler));
    dialog->installEventFilter(filter);
    for (QWidget* w : dialog->findChildren<QWidget*>())
        w->installEventFilter(filter);
    return filter;
}

bool DialogKeyFilter::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress && m_handler && m_handler(static_cast<QKeyEvent*>(event)))
        return true;
    return QObject::eventFilter(watched, event);
}
