#pragma once
#include <QAccessible>
#include <QPointer>

class QAction;
class QWidget;

// Whether `control` stands in a window that a modal dialog blocks (any window but the dialog on top and
// what it holds): a press through the accessibility interface is refused there, as a click is.
bool BlockedByModalDialog(const QWidget* control);

// A menu item as a screen reader and the desktop's automation read it: an action shown on a menu or on
// a menu bar, named by its words without the mnemonic's '&', its key the shortcut or else the mnemonic,
// its menu (when it opens one) its one child, placed where the widget that shows it draws it. What a
// press does is the kind's own (`doAction`).
class AccessibleMenuItem : public QAccessibleInterface, public QAccessibleActionInterface {
public:
    // `parent`: what the item is read under (its menu, or the menu bar); `action`: the item.
    AccessibleMenuItem(QWidget* parent, QAction* action);

    bool isValid() const override;
    QObject* object() const override;
    QWindow* window() const override;
    QAccessibleInterface* parent() const override;
    QAccessibleInterface* child(int index) const override;
    int childCount() const override;
    int indexOfChild(const QAccessibleInterface* child) const override;
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }
    QAccessibleInterface* focusChild() const override { return nullptr; }
    QString text(QAccessible::Text t) const override;
    void setText(QAccessible::Text, const QString&) override {}
    QRect rect() const override;
    QAccessible::Role role() const override;
    QAccessible::State state() const override;
    void* interface_cast(QAccessible::InterfaceType type) override;

    QStringList actionNames() const override;
    QStringList keyBindingsForAction(const QString& name) const override;

protected:
    // The menu or menu bar that shows the item now; null when none does.
    virtual QWidget* shownOn() const = 0;

    QPointer<QWidget> m_parent;
    QPointer<QAction> m_action;
};
