#include "platform/controls/WorkAreaScroll.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QItemSelectionModel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QScrollBar>
#include <QTimer>
#include <algorithm>
#include <memory>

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

}  // namespace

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

void WorkAreaScroll::followKeyboard(QMdiArea* area)
{
    QPointer<QMdiArea> watched(area);
    // A window opened or chosen shows itself as it stands, its toolbars too: the control it gives the
    // keyboard as it comes up is not followed; the keyboard moving within it from then on is.
    auto chosen = std::make_shared<QElapsedTimer>();
    chosen->start();
    QObject::connect(area, &QMdiArea::subWindowActivated, area, [chosen](QMdiSubWindow*) { chosen->start(); });
    const auto settled = [chosen] { return chosen->elapsed() > 300; };
    QObject::connect(qApp, &QApplication::focusChanged, area, [watched, settled](QWidget*, QWidget* now) {
        if (!watched || !now || !childWindowOf(watched, now) || !settled())
            return;
        // Once the control has taken the keyboard (a table chooses its current cell as it does), and once
        // more after the window has laid itself out anew for what it now shows.
        QPointer<QWidget> control(now);
        QTimer::singleShot(0, watched, [watched, control] {
            if (!watched || !control || !control->hasFocus())
                return;
            bringIntoView(watched, control);
            QTimer::singleShot(0, watched, [watched, control] {
                if (watched && control && control->hasFocus())
                    bringIntoView(watched, control);
            });
        });
        // A list or a table is followed row by row while it has the keyboard.
        auto* view = qobject_cast<QAbstractItemView*>(now);
        if (!view || !view->selectionModel() || view->property(kFollowed).toBool())
            return;
        view->setProperty(kFollowed, true);
        QObject::connect(view->selectionModel(), &QItemSelectionModel::currentChanged, view, [watched, view, settled] {
            if (watched && view->hasFocus() && settled())
                bringIntoView(watched, view);
        });
    });
}
