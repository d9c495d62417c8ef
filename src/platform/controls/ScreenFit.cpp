#include "platform/controls/ScreenFit.h"
#include "platform/controls/WorkAreaScroll.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialogButtonBox>
#include <QEvent>
#include <QHBoxLayout>
#include <QLayout>
#include <QMainWindow>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyle>
#include <QTimer>
#include <QToolBar>
#include <QVBoxLayout>
#include <QWidget>
#include <algorithm>

namespace {

// Set on a window once its form stands in a scroll area: shown again, it is not fitted twice.
const char* const FittedMark = "screenFitFitted";
// Set on the buttons a dialog names as those that end it.
const char* const ClosingMark = "screenFitClosing";

bool isOwnWindow(const QWidget* window)
{
    if (!window || !window->isWindow() || window->property(FittedMark).toBool())
        return false;
    switch (window->windowType()) {
    case Qt::Window:
    case Qt::Dialog:
    case Qt::Sheet:
    case Qt::Tool:
        break;
    default:
        return false;   // popups, tips, the splash window
    }
    // The main window has its own placement; a message box scrolls its own text.
    return !qobject_cast<const QMainWindow*>(window) && !qobject_cast<const QMessageBox*>(window);
}

// The frame the window manager puts around a window: as it framed this window or another window of the
// program already shown, else a title bar and thin edges.
QMargins frameOf(const QWidget* window)
{
    QList<QWidget*> framed{const_cast<QWidget*>(window)};
    framed << QApplication::topLevelWidgets();
    for (const QWidget* w : framed) {
        if (!w->isVisible() || w->isMinimized() || w->isMaximized() || (w != window && !w->isWindow()))
            continue;
        const QRect frame = w->frameGeometry();
        const QRect inner = w->geometry();
        if (frame != inner && frame.contains(inner))
            return {inner.left() - frame.left(), inner.top() - frame.top(), frame.right() - inner.right(), frame.bottom() - inner.bottom()};
    }
    const int title = window->style()->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, window);
    return {4, title + 4, 4, 4};
}

bool explicitlyHidden(const QWidget* w)
{
    return w->isHidden() && w->testAttribute(Qt::WA_WState_ExplicitShowHide);
}

QRect rectIn(const QWidget* w, const QWidget* form)
{
    return QRect(w->mapTo(form, QPoint(0, 0)), w->size());
}

// The buttons that close the form (OK, Отмена, Помощь, …): those it names, else its button box, else its
// lowest row of push buttons. They go under the scroll area even where the room shown would hold them
// at first: a form scrolled sideways or down would take them out of view with it.
QList<QWidget*> closingButtons(const QWidget* form)
{
    QList<QWidget*> row;
    for (QWidget* w : form->findChildren<QWidget*>())
        if (w->property(ClosingMark).toBool() && !explicitlyHidden(w))
            row << w;
    if (!row.isEmpty())
        return row;
    const QWidget* lowestBox = nullptr;
    for (const QDialogButtonBox* box : form->findChildren<QDialogButtonBox*>())
        if (!explicitlyHidden(box) && box->window() == form->window() && (!lowestBox || rectIn(box, form).bottom() > rectIn(lowestBox, form).bottom()))
            lowestBox = box;
    if (lowestBox) {
        row << const_cast<QWidget*>(lowestBox);
    } else {
        // (Buttons of a panel of the form, its pages' arrows, stay with the panel.)
        QList<QPushButton*> buttons;
        for (QPushButton* b : form->findChildren<QPushButton*>(QString(), Qt::FindDirectChildrenOnly))
            if (!explicitlyHidden(b))
                buttons << b;
        int lowest = -1;
        QRect band;
        for (const QPushButton* b : buttons) {
            const QRect r = rectIn(b, form);
            if (r.bottom() > lowest) {
                lowest = r.bottom();
                band = r;
            }
        }
        for (QPushButton* b : buttons) {
            const int middle = rectIn(b, form).center().y();
            if (middle >= band.top() && middle <= band.bottom())
                row << b;
        }
        std::sort(row.begin(), row.end(), [form](const QWidget* a, const QWidget* b) { return rectIn(a, form).x() < rectIn(b, form).x(); });
    }
    return row;
}

class Fitter : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        const QEvent::Type type = event->type();
        if ((type != QEvent::Show && type != QEvent::Resize) || event->spontaneous() || !watched->isWidgetType())
            return false;
        auto* window = static_cast<QWidget*>(watched);
        if (!isOwnWindow(window) || (type == QEvent::Resize && !window->isVisible()))
            return false;
        // Before the window is on the screen where it can; and once more when its own showing (which
        // may fill it) or its own growing is over.
        if (type == QEvent::Show && ScreenFit::fitToScreen(window))
            return false;
        QTimer::singleShot(0, window, [window] { ScreenFit::fitToScreen(window); });
        return false;
    }
};

}  // namespace

void ScreenFit::fitEveryWindow(bool on)
{
    static QPointer<Fitter> installed;
    if (!on) {
        delete installed.data();
        return;
    }
    if (installed || !qApp)
        return;
    installed = new Fitter(qApp);
    qApp->installEventFilter(installed);
    // A form put in a scroll area follows the keyboard there.
    WorkAreaScroll::followKeyboardInForms();
}

void ScreenFit::keepInView(QWidget* buttons)
{
    if (buttons)
        buttons->setProperty(ClosingMark, true);
}

bool ScreenFit::wasFitted(const QWidget* window)
{
    return window && window->property(FittedMark).toBool();
}

bool ScreenFit::fitToScreen(QWidget* window)
{
    if (!isOwnWindow(window))
        return false;
    const QScreen* screen = window->screen() ? window->screen() : QGuiApplication::primaryScreen();
    if (!screen)
        return false;
    if (QLayout* own = window->layout())
        own->activate();
    const QRect free = screen->availableGeometry();
    const QMargins frame = frameOf(window);
    // (A pixel or two to spare: the frame's edges are whole pixels of the screen, not of the window.)
    const QSize room(free.width() - frame.left() - frame.right() - 2, free.height() - frame.top() - frame.bottom() - 2);
    const QSize form = window->size().expandedTo(window->minimumSize());
    if (form.width() <= room.width() && form.height() <= room.height())
        return false;
    window->setProperty(FittedMark, true);

    // The form, as laid out now, moves into a widget of its own: its layout with the controls it holds,
    // and the controls its own arithmetic placed, each where it stands.
    QList<QWidget*> controls;
    QList<QWidget*> shown;
    for (QWidget* w : window->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly)) {
        if (w->isWindow())
            continue;
        controls << w;
        if (!explicitlyHidden(w))
            shown << w;
    }
    // The control that has or will have the keyboard keeps it (a control moved to another parent loses it).
    const QPointer<QWidget> focus = window->focusWidget();
    auto* content = new QWidget;
    QLayout* own = window->layout();
    if (own)
        content->setLayout(own);
    else
        content->setMinimumSize(form);
    content->resize(form);
    for (QWidget* w : controls) {
        if (w->parentWidget() != window)
            continue;
        const QRect at = w->geometry();
        w->setParent(content);
        w->setGeometry(at);
    }
    for (QWidget* w : shown)
        w->setVisible(true);

    const int bar = window->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, window);
    const QMargins margins = own ? own->contentsMargins() : QMargins(8, 8, 8, 8);
    const QList<QWidget*> buttons = closingButtons(content);

    window->setMinimumSize(0, 0);
    window->setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    auto* scroll = new QScrollArea(window);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setWidget(content);
    auto* column = new QVBoxLayout(window);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(scroll, 1);
    scroll->show();
    int below = 0;
    if (!buttons.isEmpty()) {
        auto* row = new QHBoxLayout;
        row->setContentsMargins(margins.left(), margins.bottom(), margins.right(), margins.bottom());
        row->addStretch(1);
        for (QWidget* b : buttons) {
            const bool visible = !explicitlyHidden(b);
            row->addWidget(b);   // takes it out of the form
            b->setVisible(visible);
        }
        column->addLayout(row);
        below = row->sizeHint().height();
    }
    column->activate();
    if (focus && window->focusWidget() != focus)
        focus->setFocus(Qt::OtherFocusReason);

    // Within the room: the form's own size where it fits, with the scroll bars the other way when it
    // does not, and the row of buttons under it.
    QSize size = form;
    if (form.height() + below > room.height())
        size.rwidth() += bar;
    if (size.width() > room.width())
        size.rheight() += bar;
    size.rheight() += below;
    size = size.boundedTo(room).expandedTo(window->minimumSize());
    window->resize(size);
    window->move(free.left() + 1 + (room.width() - size.width()) / 2, free.top() + 1 + (room.height() - size.height()) / 2);
    return true;
}
