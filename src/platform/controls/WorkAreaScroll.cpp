#include "platform/controls/WorkAreaScroll.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QGuiApplication>
#include <QEvent>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QVariant>
#include <algorithm>

namespace {

constexpr const char* kFollowed = "workAreaFollowsCurrent";

// How far a scroll bar moves so that [from, to] stands within [0, length): the least move, the start
// first where both ends cannot stand in view.
int moveFor(int from, int to, int length)
{
    if (to >= length && from > 0)
        return std::min(to - length + 1, from);
    if (from < 0)
        return from;
    return 0;
}

// The child window of `area` that holds `control`, or nullptr.
QMdiSubWindow* childWindowOf(QMdiArea* area, QWidget* control)
{
    for (QWidget* w = control; w; w = w->parentWidget()) {
        if (auto* sub = qobject_cast<QMdiSubWindow*>(w))
            return sub->mdiArea() == area ? sub : nullptr;
        if (w->isWindow())
            return nullptr;
    }
    return nullptr;
}

constexpr const char* kCompanion = "workAreaKeepsInViewWith";

// The widget kept in view with `control`'s current cell, when one is shown.
QWidget* companionOf(const QWidget* control)
{
    auto* with = qobject_cast<QWidget*>(control ? control->property(kCompanion).value<QObject*>() : nullptr);
    return with && with->isVisible() ? with : nullptr;
}

}  // namespace

void WorkAreaScroll::keepInViewWith(QAbstractItemView* view, QWidget* companion)
{
    if (view)
        view->setProperty(kCompanion, QVariant::fromValue<QObject*>(companion));
}

void WorkAreaScroll::bringIntoView(QMdiArea* area, QWidget* control)
{
    QMdiSubWindow* sub = area && control ? childWindowOf(area, control) : nullptr;
    // (A maximized child window larger than the area, by its least size, scrolls too.)
    if (!sub || sub->isMinimized())
        return;
    QWidget* viewport = area->viewport();
    QRect wanted(control->mapTo(viewport, QPoint(0, 0)), control->size());
    if (auto* view = qobject_cast<QAbstractItemView*>(control); view && view->currentIndex().isValid()) {
        const QRect cell = view->visualRect(view->currentIndex());
        if (cell.isValid()) {
            // The current cell as the view shows it (within its own room).
            const QRect shown = cell.intersected(view->viewport()->rect());
            if (!shown.isEmpty())
                wanted = QRect(view->viewport()->mapTo(viewport, shown.topLeft()), shown.size());
        }
    }
    if (QWidget* with = companionOf(control)) {
        // The current cell first: the companion as far as the room allows beside it.
        const QRect both = wanted.united(QRect(with->mapTo(viewport, QPoint(0, 0)), with->size()));
        if (both.height() <= viewport->height())
            wanted = QRect(wanted.left(), both.top(), wanted.width(), both.height());
    }
    // A control larger than the area shows its top left part.
    wanted.setWidth(std::min(wanted.width(), viewport->width()));
    wanted.setHeight(std::min(wanted.height(), viewport->height()));
    const int dx = moveFor(wanted.left(), wanted.right(), viewport->width());
    const int dy = moveFor(wanted.top(), wanted.bottom(), viewport->height());
    if (dx != 0)
        area->horizontalScrollBar()->setValue(area->horizontalScrollBar()->value() + dx);
    if (dy != 0)
        area->verticalScrollBar()->setValue(area->verticalScrollBar()->value() + dy);
}

namespace {

// Whether the keyboard has moved in the work area since a child window was opened or chosen: a window
// shows itself as it stands, its toolbars too, and the control it gives the keyboard as it comes up is
// not followed; from the user's next key on, the keyboard moving within it is. (Told by the keys
// themselves, not by a time: a quick hand or a slow machine would fall on the wrong side of one.)
class KeyboardMoves : public QObject {
public:
    explicit KeyboardMoves(QMdiArea* area) : QObject(area)
    {
        connect(area, &QMdiArea::subWindowActivated, this, [this](QMdiSubWindow* sub) {
            // The same window active again (the program's window back in front, a dialog closed over it)
            // keeps the control the user left the keyboard on.
            if (!sub || sub == m_chosen)
                return;
            m_chosen = sub;
            m_moving = false;
            ++m_choice;
        });
        qApp->installEventFilter(this);
    }

    bool moving() const { return m_moving; }
    // Counts the windows chosen: what was asked under one choice is not done under the next.
    unsigned choice() const { return m_choice; }

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::KeyPress && watched->isWidgetType())
            m_moving = true;
        return false;
    }

private:
    QPointer<QMdiSubWindow> m_chosen;
    bool m_moving = false;
    unsigned m_choice = 0;
};

}  // namespace

namespace {

// A key a control of a child window leaves unused (Down on a grid's last row, Page Down at a list's end)
// goes on to the work area, which would scroll by it and take the control the keys stand on out of view:
// the work area scrolls only by its own scroll bars and as it follows the keyboard.
class NoScrollByLeftKeys : public QObject {
public:
    using QObject::QObject;
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() != QEvent::KeyPress || QApplication::focusWidget() == watched)
            return false;
        switch (static_cast<QKeyEvent*>(event)->key()) {
        case Qt::Key_Up:
        case Qt::Key_Down:
        case Qt::Key_Left:
        case Qt::Key_Right:
        case Qt::Key_PageUp:
        case Qt::Key_PageDown:
        case Qt::Key_Home:
        case Qt::Key_End:
            event->accept();
            return true;
        default:
            return false;
        }
    }
};

}  // namespace

void WorkAreaScroll::followKeyboard(QMdiArea* area)
{
    area->installEventFilter(new NoScrollByLeftKeys(area));
    followKeyboardInForms();
    QPointer<QMdiArea> watched(area);
    auto* keys = new KeyboardMoves(area);
    QObject::connect(qApp, &QApplication::focusChanged, area, [watched, keys](QWidget*, QWidget* now) {
        if (!watched || !now || !childWindowOf(watched, now))
            return;
        // A list or a table is followed row by row while it has the keyboard, also one that took it as
        // its window came up: the user's first arrow in it brings its current row into view.
        if (auto* view = qobject_cast<QAbstractItemView*>(now); view && view->selectionModel() && !view->property(kFollowed).toBool()) {
            view->setProperty(kFollowed, true);
            QObject::connect(view->selectionModel(), &QItemSelectionModel::currentChanged, view, [watched, view, keys] {
                if (!watched || !view->hasFocus() || !keys->moving())
                    return;
                bringIntoView(watched, view);
                // Once more after the window has laid itself out for the cell (its panel, its totals).
                QPointer<QAbstractItemView> moved(view);
                QTimer::singleShot(0, watched, [watched, moved] {
                    if (watched && moved && moved->hasFocus())
                        bringIntoView(watched, moved);
                });
            });
        }
        if (!keys->moving())
            return;
        // Once the control has taken the keyboard (a table chooses its current cell as it does), and once
        // more after the window has laid itself out anew for what it now shows.
        QPointer<QWidget> control(now);
        const unsigned choice = keys->choice();
        const auto stillHere = [watched, control, keys, choice] {
            return watched && control && control->hasFocus() && keys->choice() == choice;
        };
        QTimer::singleShot(0, watched, [watched, control, stillHere] {
            if (!stillHere())
                return;
            bringIntoView(watched, control);
            QTimer::singleShot(0, watched, [watched, control, stillHere] {
                if (stillHere())
                    bringIntoView(watched, control);
            });
        });
    });
}

void WorkAreaScroll::bringIntoViewInForms(QWidget* control)
{
    if (!control)
        return;
    // The part wanted, in the control's own terms: the current cell as the view shows it, else the whole.
    QRect wanted = control->rect();
    if (auto* view = qobject_cast<QAbstractItemView*>(control); view && view->currentIndex().isValid()) {
        const QRect shown = view->visualRect(view->currentIndex()).intersected(view->viewport()->rect());
        if (!shown.isEmpty())
            wanted = QRect(view->viewport()->mapTo(control, shown.topLeft()), shown.size());
    }
    if (QWidget* with = companionOf(control)) {
        const QRect both = wanted.united(QRect(with->mapTo(control->window(), QPoint()) - control->mapTo(control->window(), QPoint()), with->size()));
        wanted = QRect(wanted.left(), both.top(), wanted.width(), both.height());
    }
    // From the innermost area out: each shows what the one inside it shows.
    for (QWidget* p = control->parentWidget(); p && !p->isWindow(); p = p->parentWidget()) {
        auto* area = qobject_cast<QScrollArea*>(p);
        if (!area || !area->widget() || !area->widget()->isAncestorOf(control))
            continue;
        const QSize room = area->viewport()->size();
        QRect r(control->mapTo(area->widget(), wanted.topLeft()), wanted.size().boundedTo(room));
        if (r.isEmpty())
            continue;
        // The least move that brings the part in (its top left where it cannot stand whole).
        const auto bring = [](QScrollBar* bar, int from, int to, int length) {
            if (from < bar->value())
                bar->setValue(from);
            else if (to >= bar->value() + length)
                bar->setValue(to - length + 1);
        };
        bring(area->horizontalScrollBar(), r.left(), r.right(), room.width());
        bring(area->verticalScrollBar(), r.top(), r.bottom(), room.height());
    }
}

void WorkAreaScroll::followKeyboardInForms()
{
    static bool installed = false;
    if (installed || !qApp)
        return;
    installed = true;
    const auto inScrollArea = [](const QWidget* w) {
        for (const QWidget* p = w ? w->parentWidget() : nullptr; p && !p->isWindow(); p = p->parentWidget())
            if (qobject_cast<const QScrollArea*>(p))
                return true;
        return false;
    };
    QObject::connect(qApp, &QApplication::focusChanged, qApp, [inScrollArea](QWidget*, QWidget* now) {
        // A control clicked is where the pointer is: the keyboard's moves only are followed.
        if (!now || !inScrollArea(now) || QGuiApplication::mouseButtons() != Qt::NoButton)
            return;
        if (auto* view = qobject_cast<QAbstractItemView*>(now); view && view->selectionModel() && !view->property("formFollowsCurrent").toBool()) {
            view->setProperty("formFollowsCurrent", true);
            QObject::connect(view->selectionModel(), &QItemSelectionModel::currentChanged, view, [view] {
                if (view->hasFocus() && QGuiApplication::mouseButtons() == Qt::NoButton)
                    bringIntoViewInForms(view);
            });
        }
        bringIntoViewInForms(now);
        // Once more after the control has chosen its current cell and its window laid itself out.
        QPointer<QWidget> control(now);
        QTimer::singleShot(0, qApp, [control] {
            if (control && control->hasFocus())
                bringIntoViewInForms(control);
        });
    });
}
