#include "platform/controls/AccessibleMenuItem.h"

#include "platform/controls/ControlNames.h"

#include <QAction>
#include <QApplication>
#include <QKeySequence>
#include <QMenu>
#include <QMenuBar>
#include <QStyle>

namespace {

QRect actionPlace(QWidget* holder, QAction* action)
{
    if (auto* menu = qobject_cast<QMenu*>(holder))
        return menu->actionGeometry(action);
    if (auto* bar = qobject_cast<QMenuBar*>(holder))
        return bar->actionGeometry(action);
    return {};
}

QAction* activeAction(QWidget* holder)
{
    if (auto* menu = qobject_cast<QMenu*>(holder))
        return menu->activeAction();
    if (auto* bar = qobject_cast<QMenuBar*>(holder))
        return bar->activeAction();
    return nullptr;
}

}  // namespace

bool BlockedByModalDialog(const QWidget* control)
{
    const QWidget* modal = QApplication::activeModalWidget();
    if (!modal || !control)
        return false;
    // A popup (a menu) counts as part of the window it opens from.
    for (const QWidget* w = control; w; w = w->parentWidget())
        if (w == modal)
            return false;
    return true;
}

AccessibleMenuItem::AccessibleMenuItem(QWidget* parent, QAction* action) : m_parent(parent), m_action(action) {}

bool AccessibleMenuItem::isValid() const
{
    return m_parent && m_action;
}

QObject* AccessibleMenuItem::object() const
{
    return m_action;
}

QWindow* AccessibleMenuItem::window() const
{
    return m_parent ? m_parent->window()->windowHandle() : nullptr;
}

QAccessibleInterface* AccessibleMenuItem::parent() const
{
    return m_parent ? QAccessible::queryAccessibleInterface(m_parent.data()) : nullptr;
}

QAccessibleInterface* AccessibleMenuItem::child(int index) const
{
    return index == 0 && m_action && m_action->menu() ? QAccessible::queryAccessibleInterface(m_action->menu()) : nullptr;
}

int AccessibleMenuItem::childCount() const
{
    return m_action && m_action->menu() ? 1 : 0;
}

int AccessibleMenuItem::indexOfChild(const QAccessibleInterface* child) const
{
    return child && m_action && m_action->menu() && child->object() == m_action->menu() ? 0 : -1;
}

QString AccessibleMenuItem::text(QAccessible::Text t) const
{
    if (!m_action)
        return {};
    switch (t) {
    case QAccessible::Name: return ControlNames::plainLabel(m_action->text());
    case QAccessible::Accelerator:
        return !m_action->shortcut().isEmpty() ? m_action->shortcut().toString(QKeySequence::NativeText)
                                               : QKeySequence::mnemonic(m_action->text()).toString(QKeySequence::NativeText);
    case QAccessible::Description:
        return m_action->toolTip() == ControlNames::plainLabel(m_action->text()) ? QString() : m_action->toolTip();
    default: return {};
    }
}

QRect AccessibleMenuItem::rect() const
{
    QWidget* holder = shownOn();
    if (!holder || !holder->isVisible() || !m_action || !m_action->isVisible())
        return {};
    const QRect place = actionPlace(holder, m_action);
    return QRect(holder->mapToGlobal(place.topLeft()), place.size());
}

QAccessible::Role AccessibleMenuItem::role() const
{
    return m_action && m_action->isSeparator() ? QAccessible::Separator : QAccessible::MenuItem;
}

QAccessible::State AccessibleMenuItem::state() const
{
    QAccessible::State s;
    if (!m_action)
        return s;
    QWidget* holder = shownOn();
    s.invisible = !holder || !holder->isVisible() || !m_action->isVisible();
    s.disabled = !m_action->isEnabled();
    s.focusable = m_action->isEnabled();
    s.focused = holder && activeAction(holder) == m_action;
    s.hotTracked = holder && holder->style()->styleHint(QStyle::SH_Menu_MouseTracking, nullptr, holder);
    s.checkable = m_action->isCheckable();
    s.checked = m_action->isChecked();
    s.hasPopup = m_action->menu() != nullptr;
    return s;
}

void* AccessibleMenuItem::interface_cast(QAccessible::InterfaceType type)
{
    return type == QAccessible::ActionInterface ? static_cast<QAccessibleActionInterface*>(this) : nullptr;
}

QStringList AccessibleMenuItem::actionNames() const
{
    if (!m_action || !m_action->isEnabled() || m_action->isSeparator() || BlockedByModalDialog(m_parent))
        return {};
    return {m_action->menu() ? showMenuAction() : pressAction()};
}

QStringList AccessibleMenuItem::keyBindingsForAction(const QString& name) const
{
    const QString key = text(QAccessible::Accelerator);
    return actionNames().contains(name) && !key.isEmpty() ? QStringList{key} : QStringList();
}
