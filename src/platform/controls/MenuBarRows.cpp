#include "platform/controls/MenuBarRows.h"

#include "platform/controls/AccessibleMenuItem.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QActionEvent>
#include <QApplication>
#include <QHash>
#include <QKeyEvent>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QProxyStyle>
#include <QStyleFactory>
#include <QTimer>

// The application's style, but with Alt alone taken by one row only: the row that has the keyboard or
// an open menu, else the first. (Every menu bar of a window answers Alt by itself otherwise.)
class MenuBarRows::RowStyle : public QProxyStyle {
public:
    explicit RowStyle(const MenuBarRows* owner)
        : QProxyStyle(QStyleFactory::create(QApplication::style()->name()))
        , m_owner(owner)
    {
    }

    int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget, QStyleHintReturn* returnData) const override
    {
        if (hint == SH_MenuBar_AltKeyNavigation && widget == m_owner)
            return 0;   // the holder of the rows shows no menus of its own
        if (hint == SH_MenuBar_AltKeyNavigation && widget && !m_owner->m_destroying && widget != m_owner->keyboardRow())
            for (const QMenuBar* bar : m_owner->m_rows)
                if (bar == widget)
                    return 0;
        return QProxyStyle::styleHint(hint, option, widget, returnData);
    }

private:
    const MenuBarRows* m_owner;
};

namespace {

// What assistive technology (a screen reader, the desktop's automation) reads of the rows: one menu bar
// whose children are the menus shown, in order, whichever row shows them, each a menu item whose child
// is its menu, as a single menu bar reads. (The holder has no actions of its own, and the rows are its
// child widgets, so Qt's own reading would find no menus.)
QList<QAction*> shownMenus(const MenuBarRows* rows)
{
    QList<QAction*> shown;
    for (QAction* a : rows->menus())
        if (a->isVisible() && !a->isSeparator())
            shown << a;
    return shown;
}

// The holder of the rows that shows `menu`, or nullptr.
MenuBarRows* holderOf(QAction* menu)
{
    for (QObject* o : menu->associatedObjects())
        if (auto* bar = qobject_cast<QMenuBar*>(o))
            if (auto* rows = qobject_cast<MenuBarRows*>(bar->parentWidget()))
                return rows;
    return nullptr;
}

// One menu of the rows, shown on the row that holds it now.
class RowsMenuItem : public AccessibleMenuItem {
public:
    RowsMenuItem(MenuBarRows* rows, QAction* menu) : AccessibleMenuItem(rows, menu) {}

    void doAction(const QString& name) override
    {
        QMenuBar* bar = row();
        if (!bar || !actionNames().contains(name))
            return;
        if (m_action->menu() && m_action->menu()->isVisible())
            m_action->menu()->hide();
        else if (m_action->menu())
            bar->setActiveAction(m_action);
        else
            m_action->trigger();
    }

protected:
    QWidget* shownOn() const override { return row(); }

private:
    QMenuBar* row() const
    {
        auto* rows = static_cast<MenuBarRows*>(m_parent.data());
        return rows && m_action ? rows->rowOf(m_action) : nullptr;
    }
};

// The holder of the rows: a menu bar of the menus shown.
class RowsMenuBar : public QAccessibleWidget {
public:
    explicit RowsMenuBar(MenuBarRows* rows) : QAccessibleWidget(rows, QAccessible::MenuBar) {}

    int childCount() const override { return int(shownMenus(rows()).size()); }
    QAccessibleInterface* child(int index) const override
    {
        const QList<QAction*> shown = shownMenus(rows());
        return index >= 0 && index < shown.size() ? QAccessible::queryAccessibleInterface(shown.at(index)) : nullptr;
    }
    int indexOfChild(const QAccessibleInterface* child) const override
    {
        return child ? int(shownMenus(rows()).indexOf(qobject_cast<QAction*>(child->object()))) : -1;
    }
    QAccessibleInterface* childAt(int x, int y) const override
    {
        for (QMenuBar* bar : rows()->shownRows()) {
            const QPoint at = bar->mapFromGlobal(QPoint(x, y));
            if (!bar->rect().contains(at))
                continue;
            QAction* a = bar->actionAt(at);
            return a && a->isVisible() ? QAccessible::queryAccessibleInterface(a) : nullptr;
        }
        return nullptr;
    }
    QAccessibleInterface* focusChild() const override
    {
        for (QMenuBar* bar : rows()->shownRows())
            if (QAction* a = bar->activeAction())
                return QAccessible::queryAccessibleInterface(a);
        return nullptr;
    }

private:
    MenuBarRows* rows() const { return static_cast<MenuBarRows*>(widget()); }
};

QAccessibleInterface* rowsAccessible(const QString& className, QObject* object)
{
    if (className == QLatin1String("MenuBarRows"))
        if (auto* rows = qobject_cast<MenuBarRows*>(object))
            return new RowsMenuBar(rows);
    if (className == QLatin1String("QAction"))
        if (auto* action = qobject_cast<QAction*>(object); action && action->menu())
            if (MenuBarRows* rows = holderOf(action))
                return new RowsMenuItem(rows, action);
    return nullptr;
}

}  // namespace

MenuBarRows::MenuBarRows(QWidget* parent)
    : QMenuBar(parent)
    , m_style(std::make_unique<RowStyle>(this))
{
    setNativeMenuBar(false);
    static const bool readable = (QAccessible::installFactory(rowsAccessible), true);
    Q_UNUSED(readable);
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    row(0)->show();
    // (The first row is there before the holder measures itself in its style.)
    setStyle(m_style.get());
}

MenuBarRows::~MenuBarRows()
{
    m_destroying = true;
    qApp->removeEventFilter(this);
    for (QMenuBar* bar : std::as_const(m_rows))
        bar->removeEventFilter(this);
    // The rows go before the style they are drawn in; the first, which owns the menus, last.
    // The holder leaves the rows' style before they go.
    setStyle(nullptr);
    for (qsizetype i = m_rows.size() - 1; i >= 0; --i)
        delete m_rows.at(i);
    m_rows.clear();
}

QMenuBar* MenuBarRows::row(int index)
{
    while (m_rows.size() <= index) {
        auto* bar = new QMenuBar(this);
        bar->setObjectName(m_rows.isEmpty() ? QStringLiteral("menuBar") : QStringLiteral("menuBar_%1").arg(m_rows.size() + 1));
        // The rows stand in the window whatever the desktop offers for menus.
        bar->setNativeMenuBar(false);
        bar->setStyle(m_style.get());
        bar->ensurePolished();
        bar->installEventFilter(this);
        bar->hide();
        m_rows << bar;
    }
    return m_rows.at(index);
}

QList<QAction*> MenuBarRows::menus() const
{
    QList<QAction*> all;
    for (QMenuBar* bar : m_rows)
        all << bar->actions();
    return all;
}

QList<QMenuBar*> MenuBarRows::shownRows() const
{
    QList<QMenuBar*> shown;
    for (QMenuBar* bar : m_rows)
        if (bar == m_rows.first() || !bar->isHidden())
            shown << bar;
    return shown;
}

QMenuBar* MenuBarRows::rowOf(const QAction* menu) const
{
    for (QMenuBar* bar : m_rows)
        if (bar->actions().contains(const_cast<QAction*>(menu)))
            return bar;
    return nullptr;
}

// The width each menu takes on a bar, 0 for a hidden one; the same on any row.
QList<int> MenuBarRows::itemWidths() const
{
    QList<int> widths;
    for (QMenuBar* bar : m_rows)
        for (QAction* a : bar->actions())
            widths << (a->isVisible() && !a->isSeparator() ? bar->actionGeometry(a).width() : 0);
    return widths;
}

// A bar puts its first menu past its frame, its margin and one spacing, and a spacing after every menu;
// whatever ends past its frame on the right goes behind its extension. Each row takes the menus that
// follow while they end within it (a menu wider than a whole row stands alone in its row); a hidden
// menu stays in the row of the menu before it.
MenuBarRows::RowMetrics MenuBarRows::rowMetrics() const
{
    const QMenuBar* bar = m_rows.first();
    const QStyle* style = bar->style();
    RowMetrics m;
    m.frame = style->pixelMetric(QStyle::PM_MenuBarPanelWidth, nullptr, bar);
    m.spacing = style->pixelMetric(QStyle::PM_MenuBarItemSpacing, nullptr, bar);
    m.start = m.frame + style->pixelMetric(QStyle::PM_MenuBarHMargin, nullptr, bar) + m.spacing;
    return m;
}

QList<int> MenuBarRows::split(int width) const
{
    const auto [frame, spacing, start] = rowMetrics();
    // The first row leaves room for the corner widgets.
    const auto [left, right] = cornerRoom();
    QList<int> rows;
    int current = 0;
    int x = start;
    int count = 0;
    for (const int w : itemWidths()) {
        if (w > 0) {
            const int room = current == 0 ? width - left - right : width;
            if (count > 0 && width > 0 && x + w > room - frame) {
                ++current;
                x = start;
                count = 0;
            }
            x += w + spacing;
            ++count;
        }
        rows << current;
    }
    return rows;
}

std::pair<int, int> MenuBarRows::cornerRoom() const
{
    const int margin = style()->pixelMetric(QStyle::PM_MenuBarHMargin, nullptr, this) +
                       style()->pixelMetric(QStyle::PM_MenuBarPanelWidth, nullptr, this);
    const auto room = [&](Qt::Corner corner) {
        const QWidget* w = cornerWidget(corner);
        return w && !w->isHidden() ? margin + w->sizeHint().width() : 0;
    };
    return {room(Qt::TopLeftCorner), room(Qt::TopRightCorner)};
}

int MenuBarRows::oneRowWidth() const
{
    const auto [frame, spacing, start] = rowMetrics();
    // As `split` lays them out: the start, each menu with a spacing after it but the last, the frame.
    int width = start + frame;
    int shown = 0;
    for (const int w : itemWidths())
        if (w > 0) {
            width += w + spacing;
            ++shown;
        }
    return shown > 0 ? width - spacing : width;
}

int MenuBarRows::rowHeight() const
{
    return m_rows.first()->heightForWidth(std::max(width(), 1));
}

int MenuBarRows::heightForWidth(int width) const
{
    if (m_rows.isEmpty())
        return QMenuBar::heightForWidth(width);
    const QList<int> rows = split(width);
    const QList<int> widths = itemWidths();
    int used = 1;
    for (qsizetype i = 0; i < rows.size(); ++i)
        if (widths.at(i) > 0)
            used = std::max(used, rows.at(i) + 1);
    return used * rowHeight();
}

QSize MenuBarRows::sizeHint() const
{
    if (m_rows.isEmpty())
        return QMenuBar::sizeHint();
    return QSize(m_rows.first()->sizeHint().width(), heightForWidth(width() > 0 ? width() : m_rows.first()->sizeHint().width()));
}

QSize MenuBarRows::minimumSizeHint() const
{
    if (m_rows.isEmpty())
        return QMenuBar::minimumSizeHint();
    int widest = 0;
    for (const int w : itemWidths())
        widest = std::max(widest, w);
    return QSize(widest + 2 * rowMetrics().start, rowHeight());
}

void MenuBarRows::arrange()
{
    if (m_destroying || width() <= 0)
        return;
    // Not under an open menu: its row keeps its menus until it closes.
    if (openRow()) {
        m_height = -1;
        return;
    }
    const QList<int> rows = split(width());
    const QList<QAction*> all = menus();
    QList<int> now;
    for (int r = 0; r < m_rows.size(); ++r)
        for (qsizetype i = 0; i < m_rows.at(r)->actions().size(); ++i)
            now << r;
    const bool moved = rows != now;
    m_moving = true;
    if (moved) {
        QHash<QAction*, int> order;
        for (qsizetype i = 0; i < all.size(); ++i)
            order.insert(all.at(i), int(i));
        for (qsizetype i = 0; i < all.size(); ++i) {
            QAction* a = all.at(i);
            QMenuBar* from = rowOf(a);
            QMenuBar* to = row(rows.at(i));
            if (from == to)
                continue;
            QAction* before = nullptr;
            for (QAction* b : to->actions())
                if (order.value(b) > i) {
                    before = b;
                    break;
                }
            from->removeAction(a);
            to->insertAction(before, a);
        }
    }
    const int h = rowHeight();
    const auto [left, right] = cornerRoom();
    // The corner widgets stand in the first row's band, the one on the left too (a menu bar would centre it
    // on its whole height).
    if (QWidget* corner = cornerWidget(Qt::TopLeftCorner); corner && !corner->isHidden())
        corner->move(corner->x(), std::max(0, (h - corner->height()) / 2));
    int y = 0;
    for (QMenuBar* bar : std::as_const(m_rows)) {
        bool on = bar == m_rows.first();
        for (QAction* a : bar->actions())
            on = on || a->isVisible();
        if (on) {
            if (y == 0)
                bar->setGeometry(left, 0, width() - left - right, h);
            else
                bar->setGeometry(0, y, width(), h);
            y += h;
        }
        if (bar->isHidden() == on)
            bar->setVisible(on);
    }
    m_moving = false;
    if (moved || y != m_height) {
        m_height = y;
        updateGeometry();
    }
}

void MenuBarRows::arrangeLater()
{
    if (m_pending || m_destroying)
        return;
    m_pending = true;
    QTimer::singleShot(0, this, [this] {
        m_pending = false;
        arrange();
    });
}

void MenuBarRows::resizeEvent(QResizeEvent* event)
{
    QMenuBar::resizeEvent(event);
    arrange();
}

bool MenuBarRows::event(QEvent* event)
{
    // A row's menus changed their room (a menu shown, hidden or renamed), or a corner widget came or went.
    if (event->type() == QEvent::LayoutRequest || event->type() == QEvent::ChildAdded || event->type() == QEvent::ChildRemoved)
        arrangeLater();
    return QMenuBar::event(event);
}

QMenuBar* MenuBarRows::openRow() const
{
    for (QMenuBar* bar : m_rows) {
        const QAction* a = bar->activeAction();
        if (a && a->menu() && a->menu()->isVisible())
            return bar;
    }
    return nullptr;
}

QMenuBar* MenuBarRows::keyboardRow() const
{
    if (m_enteringRow)
        return m_enteringRow;
    const QWidget* focus = QApplication::focusWidget();
    for (QMenuBar* bar : m_rows)
        if (bar == focus)
            return bar;
    if (QMenuBar* open = openRow())
        return open;
    return m_rows.value(0);
}

QAction* MenuBarRows::neighbour(const QAction* current, bool forward) const
{
    const bool disabledToo = m_rows.first()->style()->styleHint(QStyle::SH_Menu_AllowActiveAndDisabled, nullptr, m_rows.first());
    QList<QAction*> order;
    for (QMenuBar* bar : shownRows())
        for (QAction* a : bar->actions())
            if (a == current || (a->isVisible() && !a->isSeparator() && !a->text().isEmpty() && (disabledToo || a->isEnabled())))
                order << a;
    const qsizetype at = order.indexOf(const_cast<QAction*>(current));
    if (at < 0 || order.size() < 2)
        return nullptr;
    return order.at((at + (forward ? 1 : order.size() - 1)) % order.size());
}

void MenuBarRows::moveTo(QMenuBar* from, QAction* to, bool firstItem)
{
    QMenuBar* target = rowOf(to);
    if (!target)
        return;
    QMenu* open = nullptr;
    if (QAction* a = from->activeAction(); a && a->menu() && a->menu()->isVisible())
        open = a->menu();
    const bool keyboard = QApplication::focusWidget() == from;
    m_moving = true;
    // The row left gives up its menu and its highlight; the keyboard goes back where it was before.
    if (open)
        open->hide();
    if (keyboard) {
        QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
        QCoreApplication::sendEvent(from, &escape);
    }
    if (open) {
        target->setActiveAction(to);
        QMenu* menu = to->menu();
        if (firstItem && menu && menu->isVisible()) {
            const bool disabledToo = menu->style()->styleHint(QStyle::SH_Menu_AllowActiveAndDisabled, nullptr, menu);
            for (QAction* item : menu->actions())
                if (!item->isSeparator() && item->isVisible() && (disabledToo || item->isEnabled())) {
                    menu->setActiveAction(item);
                    break;
                }
        }
    } else {
        // The row taken to gets the keyboard as Alt pressed and let go gives it to the first row, and then
        // the highlight goes along it to the menu.
        m_enteringRow = target;
        // (A key event of Alt itself reports its modifiers as they are after it, whatever it was made with.)
        const Qt::KeyboardModifiers held =
            QKeyEvent(QEvent::KeyPress, Qt::Key_Alt, Qt::NoModifier).modifiers() == Qt::AltModifier ? Qt::NoModifier : Qt::AltModifier;
        QKeyEvent alt(QEvent::ShortcutOverride, Qt::Key_Alt, held);
        QCoreApplication::sendEvent(window(), &alt);
        QKeyEvent letGo(QEvent::KeyRelease, Qt::Key_Alt, Qt::NoModifier);
        QCoreApplication::sendEvent(window(), &letGo);
        m_enteringRow = nullptr;
        const Qt::Key along = target->actions().indexOf(to) < target->actions().size() / 2 ? Qt::Key_Right : Qt::Key_Left;
        for (qsizetype i = 0; i < target->actions().size() && target->activeAction() && target->activeAction() != to; ++i) {
            QKeyEvent step(QEvent::KeyPress, along, Qt::NoModifier);
            QCoreApplication::sendEvent(target, &step);
        }
    }
    m_moving = false;
}

void MenuBarRows::watchMenu(QMenu* menu)
{
    for (const QPointer<QMenu>& watched : std::as_const(m_watched))
        if (watched == menu)
            return;
    m_watched << menu;
    // While a menu of the rows is open, the pointer is followed onto the other rows.
    connect(menu, &QMenu::aboutToShow, this, [this, menu] {
        if (!m_destroying && rowOf(menu->menuAction())) {
            qApp->installEventFilter(this);
            m_watchingPointer = true;
        }
    });
    connect(menu, &QMenu::aboutToHide, this, [this] {
        qApp->removeEventFilter(this);
        m_watchingPointer = false;
        arrangeLater();
    });
}

bool MenuBarRows::eventFilter(QObject* watched, QEvent* event)
{
    if (m_destroying)
        return false;
    if (rowEvent(watched, event))
        return true;
    // A corner widget shown or hidden changes the first row's room.
    const bool corner = watched && (watched == cornerWidget(Qt::TopLeftCorner) || watched == cornerWidget(Qt::TopRightCorner));
    if (corner && (event->type() == QEvent::ShowToParent || event->type() == QEvent::HideToParent))
        arrangeLater();
    return QMenuBar::eventFilter(watched, event);
}

bool MenuBarRows::rowEvent(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::MouseMove && m_watchingPointer && !m_moving && qobject_cast<QMenu*>(watched)) {
        QMenuBar* from = openRow();
        if (!from)
            return false;
        const QPoint at = static_cast<QMouseEvent*>(event)->globalPosition().toPoint();
        // Over an open menu the pointer is that menu's.
        for (QWidget* top : QApplication::topLevelWidgets())
            if (top->isVisible() && qobject_cast<QMenu*>(top) && top->geometry().contains(at))
                return false;
        for (QMenuBar* bar : std::as_const(m_rows)) {
            if (bar == from || bar->isHidden() || !bar->rect().contains(bar->mapFromGlobal(at)))
                continue;
            QAction* a = bar->actionAt(bar->mapFromGlobal(at));
            if (a && a->isVisible() && a->isEnabled() && a->menu()) {
                moveTo(from, a, false);
                return true;
            }
        }
        return false;
    }
    auto* bar = qobject_cast<QMenuBar*>(watched);
    if (!bar || !m_rows.contains(bar))
        return false;
    switch (event->type()) {
    case QEvent::ActionAdded:
        if (QMenu* menu = static_cast<QActionEvent*>(event)->action()->menu())
            watchMenu(menu);
        [[fallthrough]];
    case QEvent::ActionChanged:
    case QEvent::ActionRemoved:
        if (!m_moving)
            arrangeLater();
        break;
    case QEvent::KeyPress: {
        if (m_moving)
            break;
        auto* key = static_cast<QKeyEvent*>(event);
        int k = key->key();
        if (k == Qt::Key_Tab)
            k = Qt::Key_Right;
        else if (k == Qt::Key_Backtab)
            k = Qt::Key_Left;
        if (k != Qt::Key_Left && k != Qt::Key_Right)
            break;
        QAction* current = bar->activeAction();
        if (!current)
            break;
        const bool forward = (k == Qt::Key_Right) != bar->isRightToLeft();
        QAction* next = neighbour(current, forward);
        if (!next || rowOf(next) == bar)
            break;
        moveTo(bar, next, true);
        key->accept();
        return true;
    }
    default:
        break;
    }
    return false;
}
