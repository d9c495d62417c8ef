#include "platform/controls/ControlNames.h"

#include "platform/controls/AccessibleMenuItem.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QAccessible>
#include <QAccessibleWidget>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHash>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPointer>
#include <QRadioButton>
#include <QRegularExpression>
#include <QTextEdit>
#include <QToolButton>

#include <algorithm>
#include <climits>
#include <functional>

namespace {

// The property that marks a name given here (so that it is given again as the window changes), not by the
// window itself.
constexpr char kGivenName[] = "korvelGivenAccessibleName";

bool isField(const QWidget* w)
{
    if (qobject_cast<const QComboBox*>(w) || qobject_cast<const QAbstractSpinBox*>(w) || qobject_cast<const QTextEdit*>(w)
        || qobject_cast<const QPlainTextEdit*>(w))
        return true;
    // A line edit inside a combo box or a spin box is read as that box.
    if (qobject_cast<const QLineEdit*>(w))
        return !qobject_cast<const QComboBox*>(w->parentWidget()) && !qobject_cast<const QAbstractSpinBox*>(w->parentWidget());
    return false;
}

bool mayName(const QWidget* w)
{
    return w->accessibleName().isEmpty() || w->property(kGivenName).toString() == w->accessibleName();
}

void giveName(QWidget* w, const QString& name)
{
    if (name.isEmpty() || w->accessibleName() == name)
        return;
    w->setAccessibleName(name);
    w->setProperty(kGivenName, name);
}

QString labelText(const QLabel* label)
{
    return label && label->textFormat() != Qt::RichText ? ControlNames::plainLabel(label->text())
           : label ? ControlNames::plainLabel(QString(label->text()).remove(QRegularExpression(QStringLiteral("<[^>]*>"))))
                   : QString();
}

// The widget that stands before `field` in its parent's layout: the form's label, the cell to its left in a
// grid, the widget before it in a row.
QWidget* layoutNeighbour(QWidget* field)
{
    QWidget* parent = field->parentWidget();
    if (!parent || !parent->layout())
        return nullptr;
    QLayout* layout = parent->layout();
    // The field may stand in a nested layout of the parent's.
    std::function<QWidget*(QLayout*)> search = [&](QLayout* l) -> QWidget* {
        if (auto* form = qobject_cast<QFormLayout*>(l))
            if (QWidget* label = form->labelForField(field))
                return label;
        if (auto* grid = qobject_cast<QGridLayout*>(l)) {
            const int index = grid->indexOf(field);
            if (index >= 0) {
                int row, column, rowSpan, columnSpan;
                grid->getItemPosition(index, &row, &column, &rowSpan, &columnSpan);
                for (int c = column - 1; c >= 0; --c)
                    if (QLayoutItem* item = grid->itemAtPosition(row, c); item && item->widget())
                        return item->widget();
                return nullptr;
            }
        }
        for (int i = 0; i < l->count(); ++i) {
            QLayoutItem* item = l->itemAt(i);
            if (item->widget() == field) {
                if (qobject_cast<QBoxLayout*>(l))
                    for (int k = i - 1; k >= 0; --k)
                        if (QWidget* before = l->itemAt(k)->widget())
                            return before;
                return nullptr;
            }
            if (QLayout* inner = item->layout())
                if (QWidget* before = search(inner))
                    return before;
        }
        return nullptr;
    };
    return search(layout);
}

QLabel* layoutLabel(QWidget* field)
{
    return qobject_cast<QLabel*>(layoutNeighbour(field));
}

// The words of the check box (or option) that stands before `field` in its layout, which the field belongs
// to: a plan ticked and its day chosen beside it.
QString layoutCheckCaption(QWidget* field)
{
    QWidget* before = layoutNeighbour(field);
    if (!qobject_cast<QCheckBox*>(before) && !qobject_cast<QRadioButton*>(before))
        return QString();
    return ControlNames::plainLabel(static_cast<QAbstractButton*>(before)->text());
}

// The label beside `field` on its line, to its left, or else just above it, among its siblings: the windows
// that place their controls themselves.
QLabel* placedLabel(QWidget* field)
{
    QWidget* parent = field->parentWidget();
    if (!parent)
        return nullptr;
    const QRect f = field->geometry();
    QLabel* best = nullptr;
    int bestDistance = INT_MAX;
    for (QLabel* label : parent->findChildren<QLabel*>(QString(), Qt::FindDirectChildrenOnly)) {
        if (label->isHidden() || labelText(label).isEmpty())
            continue;
        const QRect l = label->geometry();
        const int middle = l.center().y();
        if (middle >= f.top() && middle <= f.bottom() && l.right() <= f.left() + 4) {
            const int distance = f.left() - l.right();
            if (distance < bestDistance) {
                best = label;
                bestDistance = distance;
            }
        }
    }
    if (best)
        return best;
    const int line = field->fontMetrics().height();
    for (QLabel* label : parent->findChildren<QLabel*>(QString(), Qt::FindDirectChildrenOnly)) {
        if (label->isHidden() || labelText(label).isEmpty())
            continue;
        const QRect l = label->geometry();
        const int gap = f.top() - l.bottom();
        if (gap >= -2 && gap <= 2 * line && l.left() < f.right() && l.right() > f.left() && gap < bestDistance) {
            best = label;
            bestDistance = gap;
        }
    }
    return best;
}

// The label that heads the column `field` stands in: the nearest one above it, overlapping it sideways,
// that is not its own label.
QString columnHeading(QWidget* field, const QLabel* own)
{
    QWidget* parent = field->parentWidget();
    if (!parent)
        return QString();
    const QRect f = field->geometry();
    const QLabel* best = nullptr;
    int bestGap = INT_MAX;
    for (QLabel* label : parent->findChildren<QLabel*>(QString(), Qt::FindDirectChildrenOnly)) {
        if (label == own || label->isHidden() || labelText(label).isEmpty())
            continue;
        const QRect l = label->geometry();
        const int gap = f.top() - l.bottom();
        if (gap >= 0 && l.left() < f.right() && l.right() > f.left() && gap < bestGap) {
            best = label;
            bestGap = gap;
        }
    }
    return best ? labelText(best) : QString();
}

QLabel* buddyLabel(QWidget* field, QWidget* window)
{
    for (QLabel* label : window->findChildren<QLabel*>())
        if (label->buddy() == field)
            return label;
    return nullptr;
}

QString groupTitle(const QWidget* w, const QWidget* window)
{
    for (const QWidget* p = w->parentWidget(); p && p != window; p = p->parentWidget())
        if (const auto* box = qobject_cast<const QGroupBox*>(p); box && !ControlNames::plainLabel(box->title()).isEmpty())
            return ControlNames::plainLabel(box->title());
    return QString();
}

// A combo box read by its name, its value apart (on this desktop the toolkit gives its value as its name).
class NamedComboBox : public QAccessibleWidget {
public:
    explicit NamedComboBox(QComboBox* box) : QAccessibleWidget(box, QAccessible::ComboBox) {}

    QString text(QAccessible::Text t) const override
    {
        if (t == QAccessible::Value)
            return box()->isEditable() && box()->lineEdit() ? box()->lineEdit()->text() : box()->currentText();
        if (t == QAccessible::Name) {
            const QString name = QAccessibleWidget::text(t);
            return name.isEmpty() ? box()->currentText() : name;
        }
        return QAccessibleWidget::text(t);
    }
    int childCount() const override { return box()->isEditable() && box()->lineEdit() ? 2 : 1; }
    QAccessibleInterface* child(int index) const override
    {
        if (index == 0)
            return QAccessible::queryAccessibleInterface(box()->view());
        if (index == 1 && box()->isEditable() && box()->lineEdit())
            return QAccessible::queryAccessibleInterface(box()->lineEdit());
        return nullptr;
    }
    int indexOfChild(const QAccessibleInterface* child) const override
    {
        if (!child)
            return -1;
        if (child->object() == box()->view())
            return 0;
        if (box()->lineEdit() && child->object() == box()->lineEdit())
            return 1;
        return -1;
    }
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }
    QAccessible::State state() const override
    {
        QAccessible::State s = QAccessibleWidget::state();
        s.expandable = true;
        s.expanded = box()->view() && box()->view()->isVisible();
        s.editable = box()->isEditable();
        return s;
    }
    QStringList actionNames() const override { return {showMenuAction(), pressAction()}; }
    void doAction(const QString& name) override
    {
        if (name != showMenuAction() && name != pressAction())
            return QAccessibleWidget::doAction(name);
        // The list opens after the accessibility call has had its answer.
        QPointer<QComboBox> b = box();
        QMetaObject::invokeMethod(
            b, [b] {
                if (b && b->isVisible())
                    b->view() && b->view()->isVisible() ? b->hidePopup() : b->showPopup();
            },
            Qt::QueuedConnection);
    }

private:
    QComboBox* box() const { return static_cast<QComboBox*>(widget()); }
};

// An item of a drop-down menu as a screen reader and the desktop's automation press it: the press is
// answered at once and the command runs after, with the menus closed, so that a dialog the command opens
// never holds the caller's answer back (nor leaves the menus open on the screen).
class QueuedMenuItem : public AccessibleMenuItem {
public:
    QueuedMenuItem(QMenu* menu, QAction* action) : AccessibleMenuItem(menu, action) {}

    void doAction(const QString& name) override
    {
        if (!actionNames().contains(name))
            return;
        if (m_action->menu()) {
            if (auto* menu = qobject_cast<QMenu*>(m_parent.data()))
                menu->setActiveAction(m_action);
            return;
        }
        QPointer<QAction> action = m_action;
        QMetaObject::invokeMethod(
            action,
            [action] {
                while (QWidget* popup = QApplication::activePopupWidget())
                    popup->close();
                if (action && action->isEnabled())
                    action->trigger();
            },
            Qt::QueuedConnection);
    }

protected:
    QWidget* shownOn() const override { return m_parent; }
};

// A tool button (a toolbar's command, a picture or an arrow beside a field) as a screen reader and the
// desktop's automation press it: the press is answered at once and the button is clicked after, so that
// a dialog its command opens never holds the caller's answer back; its menu opens the same way. A button
// of a window a modal dialog blocks takes no press.
class QueuedToolButton : public QAccessibleWidget {
public:
    explicit QueuedToolButton(QToolButton* button) : QAccessibleWidget(button, QAccessible::Button) {}

    QAccessible::Role role() const override
    {
        if (!button()->menu())
            return button()->isCheckable() ? QAccessible::CheckBox : QAccessible::PushButton;
        return button()->popupMode() == QToolButton::DelayedPopup ? QAccessible::ButtonDropDown : QAccessible::ButtonMenu;
    }
    QString text(QAccessible::Text t) const override
    {
        switch (t) {
        case QAccessible::Name: {
            QString name = button()->accessibleName();
            if (name.isEmpty())
                name = ControlNames::plainLabel(button()->text());
            if (name.isEmpty())
                name = ControlNames::plainLabel(button()->toolTip());
            return name.isEmpty() ? QAccessibleWidget::text(t) : name;
        }
        case QAccessible::Accelerator: {
            const QKeySequence key = QKeySequence::mnemonic(button()->text());
            return key.isEmpty() ? QAccessibleWidget::text(t) : key.toString(QKeySequence::NativeText);
        }
        default: return QAccessibleWidget::text(t);
        }
    }
    QAccessible::State state() const override
    {
        QAccessible::State s = QAccessibleWidget::state();
        s.pressed = button()->isDown();
        s.checkable = button()->isCheckable();
        s.checked = button()->isChecked();
        s.hasPopup = button()->menu() != nullptr;
        return s;
    }
    QStringList actionNames() const override
    {
        QStringList names;
        if (button()->isEnabled() && !BlockedByModalDialog(button())) {
            if (button()->menu())
                names << showMenuAction();
            if (!button()->menu() || button()->popupMode() != QToolButton::InstantPopup)
                names << (button()->isCheckable() ? toggleAction() : pressAction());
        }
        return names + QAccessibleWidget::actionNames();
    }
    void doAction(const QString& name) override
    {
        if (name != pressAction() && name != toggleAction() && name != showMenuAction())
            return QAccessibleWidget::doAction(name);
        if (!actionNames().contains(name))
            return;
        const bool menu = name == showMenuAction();
        QPointer<QToolButton> b = button();
        QMetaObject::invokeMethod(
            b,
            [b, menu] {
                if (!b || !b->isVisible() || !b->isEnabled() || BlockedByModalDialog(b))
                    return;
                if (menu)
                    b->showMenu();
                else
                    b->click();
            },
            Qt::QueuedConnection);
    }
    QStringList keyBindingsForAction(const QString& name) const override
    {
        const QString key = text(QAccessible::Accelerator);
        return name != setFocusAction() && actionNames().contains(name) && !key.isEmpty() ? QStringList{key}
                                                                                         : QAccessibleWidget::keyBindingsForAction(name);
    }

private:
    QToolButton* button() const { return static_cast<QToolButton*>(widget()); }
};

QAccessibleInterface* namedCombo(const QString& className, QObject* object)
{
    if (className == QLatin1String("QToolButton"))
        if (auto* button = qobject_cast<QToolButton*>(object))
            return new QueuedToolButton(button);
    // (The program's own combo box by its class, before the toolkit's interface for every combo box.)
    if (className == QLatin1String("ComboBoxControl") || className == QLatin1String("QComboBox"))
        if (auto* box = qobject_cast<QComboBox*>(object))
            return new NamedComboBox(box);
    // An item of a drop-down menu (the menu bar's own menus are read by the bar).
    if (className == QLatin1String("QAction"))
        if (auto* action = qobject_cast<QAction*>(object); action && !action->menu())
            for (QObject* holder : action->associatedObjects())
                if (auto* menu = qobject_cast<QMenu*>(holder))
                    return new QueuedMenuItem(menu, action);
    return nullptr;
}

// Names every window as it is shown.
class WindowNamer : public QObject {
public:
    using QObject::QObject;
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Show && watched->isWidgetType()) {
            auto* w = static_cast<QWidget*>(watched);
            if (w->isWindow() || qobject_cast<QMdiSubWindow*>(w))
                ControlNames::nameControls(w);
        }
        return false;
    }
};

void watchOnce()
{
    ControlNames::watch();
}

}  // namespace

Q_COREAPP_STARTUP_FUNCTION(watchOnce)

namespace ControlNames {

QString plainLabel(const QString& text)
{
    QString s = text;
    s.replace(QStringLiteral("&&"), QStringLiteral("\x01"));
    s.remove(QLatin1Char('&'));
    s.replace(QLatin1Char('\x01'), QLatin1Char('&'));
    s = s.simplified();
    while (s.endsWith(QLatin1Char(':')))
        s.chop(1);
    return s.trimmed();
}

void nameByCaption(QWidget* control, const QString& caption)
{
    if (control && mayName(control))
        giveName(control, plainLabel(caption));
}

void watch()
{
    if (!qobject_cast<QApplication*>(QCoreApplication::instance()))
        return;
    // The interfaces here come before the toolkit's own for the same classes: the last factory installed
    // is asked first, and the toolkit installs its own as the application is made, after the first call.
    QAccessible::removeFactory(namedCombo);
    QAccessible::installFactory(namedCombo);
    static bool installed = false;
    if (installed)
        return;
    installed = true;
    QCoreApplication::instance()->installEventFilter(new WindowNamer(QCoreApplication::instance()));
}

void nameControls(QWidget* window)
{
    if (!window)
        return;
    struct Named {
        QWidget* field;
        QLabel* label;
        QString name;
    };
    QList<Named> fields;
    for (QWidget* w : window->findChildren<QWidget*>()) {
        if (isField(w)) {
            if (!mayName(w))
                continue;
            QLabel* label = buddyLabel(w, window);
            if (!label)
                label = layoutLabel(w);
            if (!label)
                label = placedLabel(w);
            QString name = labelText(label);
            if (name.isEmpty())
                name = plainLabel(w->toolTip());
            if (name.isEmpty())
                name = layoutCheckCaption(w);
            // The caption its form gave it, else, alone in its group, the group's title.
            if (name.isEmpty())
                name = w->property(kGivenName).toString();
            if (name.isEmpty())
                name = groupTitle(w, window);
            fields.append({w, label, name});
        } else if (auto* button = qobject_cast<QAbstractButton*>(w); button && mayName(button)) {
            // A button that shows only a picture (or an arrow) is read by its tooltip's words.
            if (plainLabel(button->text()).isEmpty())
                giveName(button, plainLabel(button->toolTip()));
        }
    }
    // Two fields that would sound alike are told apart by their group, then by their column's heading.
    QHash<QString, int> count;
    const auto countNames = [&] {
        count.clear();
        for (const Named& n : fields)
            if (!n.name.isEmpty())
                ++count[n.name];
    };
    countNames();
    for (Named& n : fields)
        if (count.value(n.name) > 1)
            if (const QString group = groupTitle(n.field, window); !group.isEmpty() && group != n.name)
                n.name = group + QStringLiteral(": ") + n.name;
    countNames();
    for (Named& n : fields)
        if (count.value(n.name) > 1)
            if (const QString heading = columnHeading(n.field, n.label); !heading.isEmpty())
                n.name = heading + QStringLiteral(": ") + n.name;
    for (const Named& n : fields)
        giveName(n.field, n.name);
}

}  // namespace ControlNames
