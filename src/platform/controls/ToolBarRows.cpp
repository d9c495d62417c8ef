#include "platform/controls/ToolBarRows.h"
#include "platform/controls/ControlNames.h"
#include "platform/controls/MenuButtonKeys.h"

#include <QApplication>
#include <QBoxLayout>
#include <QEvent>
#include <QHash>
#include <QMainWindow>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QWidgetAction>

namespace {

// The box layout, among the layouts of `w`'s parent, that holds `w` itself.
QBoxLayout* boxHolding(QLayout* layout, const QWidget* w)
{
    if (!layout)
        return nullptr;
    for (int i = 0; i < layout->count(); ++i) {
        QLayoutItem* item = layout->itemAt(i);
        if (item->widget() == w)
            return qobject_cast<QBoxLayout*>(layout);
        if (QBoxLayout* inner = boxHolding(item->layout(), w))
            return inner;
    }
    return nullptr;
}

// The main window whose toolbar areas hold `bar`, if one does.
QMainWindow* mainWindowHolding(const QToolBar* bar)
{
    auto* window = qobject_cast<QMainWindow*>(bar->parentWidget());
    return window && window->toolBarArea(const_cast<QToolBar*>(bar)) != Qt::NoToolBarArea ? window : nullptr;
}

// Whether a layout places the rows beside `first` (a box layout or a main window's toolbar area), so that
// they need no places of their own.
bool laidOut(const QToolBar* first)
{
    return mainWindowHolding(first) || (first->parentWidget() && boxHolding(first->parentWidget()->layout(), first));
}

// The width a toolbar's layout gives the control of an action: its size hint within its least and
// greatest sizes, whether it is shown at the moment or not.
int itemWidth(const QWidget* w)
{
    if (!w || w->sizePolicy().horizontalPolicy() == QSizePolicy::Ignored)
        return 0;
    QSize s = w->sizeHint().expandedTo(w->minimumSizeHint());
    s = s.boundedTo(w->maximumSize()).expandedTo(w->minimumSize());
    return s.width();
}

}  // namespace

ToolBarRows::ToolBarRows(QToolBar* first)
    : QObject(first)
{
    // A screen reader presses the buttons as it is told of them (see ControlNames).
    ControlNames::watch();
    m_rows << first;
    first->installEventFilter(this);
}

bool ToolBarRows::holds(const QToolBar* bar)
{
    if (!bar || !bar->parentWidget())
        return false;
    for (const ToolBarRows* rows : bar->parentWidget()->findChildren<ToolBarRows*>())
        if (rows->m_rows.contains(bar))
            return true;
    return false;
}

QToolBar* ToolBarRows::row(int index)
{
    while (m_rows.size() <= index) {
        QToolBar* first = m_rows.first();
        auto* bar = new QToolBar(first->parentWidget());
        bar->setObjectName(QStringLiteral("%1_%2").arg(first->objectName()).arg(m_rows.size() + 1));
        bar->setIconSize(first->iconSize());
        bar->setToolButtonStyle(first->toolButtonStyle());
        bar->setMovable(first->isMovable());
        bar->setFloatable(first->isFloatable());
        bar->setOrientation(first->orientation());
        // A toolbar the keyboard reaches is reached in all its rows.
        if (MenuButtonKeys::reached(first))
            MenuButtonKeys::reach(bar);
        bar->setWindowTitle(first->windowTitle());
        bar->hide();
        if (QMainWindow* window = mainWindowHolding(first)) {
            // In a line of its own right under the row before it, ahead of any toolbar that followed that row.
            QToolBar* last = m_rows.last();
            window->insertToolBar(last, bar);
            window->insertToolBar(bar, last);
            window->insertToolBarBreak(bar);
        } else if (QBoxLayout* box = boxHolding(first->parentWidget() ? first->parentWidget()->layout() : nullptr, m_rows.last()))
            box->insertWidget(box->indexOf(m_rows.last()) + 1, bar);
        bar->installEventFilter(this);
        m_rows << bar;
    }
    return m_rows.at(index);
}

QList<QAction*> ToolBarRows::actions() const
{
    QList<QAction*> all;
    for (QToolBar* bar : m_rows)
        all << bar->actions();
    return all;
}

QAction* ToolBarRows::action(const QString& name) const
{
    for (QToolBar* bar : m_rows)
        for (QAction* a : bar->actions())
            if (a->objectName() == name)
                return a;
    return nullptr;
}

QWidget* ToolBarRows::widgetForAction(QAction* action) const
{
    for (QToolBar* bar : m_rows)
        if (QWidget* w = bar->widgetForAction(action))
            return w;
    return nullptr;
}

QList<QToolBar*> ToolBarRows::shownRows() const
{
    QList<QToolBar*> shown{m_rows.first()};
    for (int i = 1; i < m_rows.size(); ++i)
        for (QAction* a : m_rows.at(i)->actions())
            if (a->isVisible()) {
                shown << m_rows.at(i);
                break;
            }
    return shown;
}

// The row of every action (in the order of `actions()`) when the rows are `width` wide: each row takes the
// actions that follow while they fit, an action wider than a whole row standing alone in its row. A
// hidden action stays in the row of the action before it.
QList<int> ToolBarRows::split(int width) const
{
    struct Item {
        int width = 0;
        bool shown = false;
    };
    QList<Item> items;
    for (QToolBar* bar : m_rows)
        for (QAction* a : bar->actions())
            items << Item{itemWidth(bar->widgetForAction(a)), a->isVisible()};
    QToolBar* first = m_rows.first();
    const int spacing = first->layout() ? std::max(0, first->layout()->spacing()) : 0;
    // What a row takes besides its items and the spacing between them (its margins and frame), read off
    // the first row as it stands.
    int firstWidth = 0;
    int firstCount = 0;
    for (int i = 0; i < first->actions().size(); ++i)
        if (items.at(i).shown) {
            firstWidth += items.at(i).width + (firstCount > 0 ? spacing : 0);
            ++firstCount;
        }
    const int frame = firstCount > 0 ? std::max(0, first->sizeHint().width() - firstWidth) : 0;
    QList<int> rows;
    int current = 0;
    int used = 0;
    int count = 0;
    for (const Item& item : items) {
        if (item.shown) {
            const int needs = count > 0 ? used + spacing + item.width : item.width;
            if (count > 0 && width > 0 && needs + frame > width) {
                ++current;
                used = item.width;
                count = 1;
            } else {
                used = needs;
                ++count;
            }
        }
        rows << current;
    }
    return rows;
}

// Moves the actions into the rows `rows` gives them, keeping their order; true when one moved.
bool ToolBarRows::move(const QList<int>& rows)
{
    const QList<QAction*> all = actions();
    QHash<QAction*, int> order;
    QHash<QAction*, QToolBar*> shownIn;
    for (int i = 0; i < all.size(); ++i)
        order.insert(all.at(i), i);
    for (QToolBar* bar : m_rows)
        for (QAction* a : bar->actions())
            shownIn.insert(a, bar);
    bool moved = false;
    m_moving = true;
    for (int i = 0; i < all.size() && i < rows.size(); ++i) {
        QAction* a = all.at(i);
        QToolBar* from = shownIn.value(a);
        QToolBar* to = row(rows.at(i));
        if (from == to)
            continue;
        // What the old button had of its own, and the keyboard if it was in a field that moves.
        QToolButton::ToolButtonPopupMode popup = QToolButton::DelayedPopup;
        Qt::ToolButtonStyle style = from->toolButtonStyle();
        bool ownPopup = false;
        if (auto* button = qobject_cast<QToolButton*>(from->widgetForAction(a)); button && !qobject_cast<QWidgetAction*>(a)) {
            popup = button->popupMode();
            style = button->toolButtonStyle();
            ownPopup = true;
        }
        QWidget* focused = nullptr;
        if (auto* field = qobject_cast<QWidgetAction*>(a); field && field->defaultWidget() && QApplication::focusWidget()
                                                             && field->defaultWidget()->isAncestorOf(QApplication::focusWidget()))
            focused = QApplication::focusWidget();
        QAction* before = nullptr;
        for (QAction* b : to->actions())
            if (order.value(b) > i) {
                before = b;
                break;
            }
        from->removeAction(a);
        to->insertAction(before, a);
        shownIn.insert(a, to);
        if (auto* button = qobject_cast<QToolButton*>(to->widgetForAction(a)); button && ownPopup) {
            button->setPopupMode(popup);
            if (style != from->toolButtonStyle())
                button->setToolButtonStyle(style);
        }
        if (focused)
            focused->setFocus();
        moved = true;
    }
    m_moving = false;
    if (moved)
        keepTabOrder();
    return moved;
}

void ToolBarRows::keepTabOrder()
{
    // A button made in a further row joins the window's Tab order at its end, behind every other control
    // of the window (and of the other windows of a work area): the rows' buttons and fields are put back
    // one after another in the toolbar's order, from the first row's place on.
    // (a button just made in a row the keyboard reaches takes the focus at once, not only once polished:
    // Qt orders only controls that take the focus)
    for (QToolBar* bar : m_rows)
        if (MenuButtonKeys::reached(bar))
            MenuButtonKeys::reach(bar);
    QWidget* previous = nullptr;
    for (QAction* a : actions()) {
        QWidget* w = widgetForAction(a);
        if (!w || w->focusPolicy() == Qt::NoFocus)
            continue;
        if (previous && previous->window() == w->window())
            QWidget::setTabOrder(previous, w);
        previous = w;
    }
}

int ToolBarRows::arrange(int width)
{
    m_width = width;
    if (width <= 0)
        return m_rows.first()->sizeHint().height();
    move(split(width));
    QToolBar* first = m_rows.first();
    const bool boxed = laidOut(first);
    const QList<QToolBar*> shown = shownRows();
    int y = first->y();
    int height = 0;
    for (QToolBar* bar : m_rows) {
        // The further rows are shown and hidden with the first.
        const bool on = shown.contains(bar) && !first->isHidden();
        if (bar != first && bar->isVisibleTo(bar->parentWidget()) != on)
            bar->setVisible(on);
        if (!on)
            continue;
        const int h = bar->sizeHint().height();
        if (!boxed)
            bar->setGeometry(first->x(), y, width, h);
        y += h;
        height += h;
    }
    return height;
}

void ToolBarRows::rearrangeLater()
{
    if (m_pending || m_moving)
        return;
    m_pending = true;
    QTimer::singleShot(0, this, [this] {
        m_pending = false;
        QToolBar* first = m_rows.first();
        const bool boxed = laidOut(first);
        const int width = boxed ? first->width() : m_width;
        if (width <= 0)
            return;
        const QList<int> rows = split(width);
        QList<int> now;
        for (int r = 0; r < m_rows.size(); ++r)
            for (int i = 0; i < m_rows.at(r)->actions().size(); ++i)
                now << r;
        if (rows == now)
            return;
        arrange(width);
        emit rowsChanged();
    });
}

bool ToolBarRows::eventFilter(QObject* watched, QEvent* event)
{
    // A row's buttons changed (one shown, hidden or grown), or the first row was given another width.
    if (event->type() == QEvent::LayoutRequest || (event->type() == QEvent::Resize && watched == m_rows.first()))
        rearrangeLater();
    // The first row shown or hidden takes the further rows with it.
    if (watched == m_rows.first() && (event->type() == QEvent::ShowToParent || event->type() == QEvent::HideToParent)) {
        const QList<QToolBar*> shown = shownRows();
        for (int i = 1; i < m_rows.size(); ++i)
            m_rows.at(i)->setVisible(!m_rows.first()->isHidden() && shown.contains(m_rows.at(i)));
    }
    return QObject::eventFilter(watched, event);
}
