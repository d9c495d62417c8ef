#include "platform/controls/ComboBoxControl.h"
#include "platform/controls/ControlNames.h"

#include <QFocusEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QStandardItemModel>

#include <algorithm>

ComboBoxControl::ComboBoxControl(QWidget* parent, bool typed)
    : QComboBox(parent)
{
    setInsertPolicy(QComboBox::NoInsert);
    setTyped(typed);
    // Read by its label, not its value, by a screen reader; the windows named as they are shown.
    ControlNames::watch();
}

void ComboBoxControl::setTyped(bool typed)
{
    if (typed == isEditable())
        return;
    setEditable(typed);
    if (typed) {
        // QComboBox gives every editable box an inline completer of its own; ours completes by the
        // prefix rule below instead.
        setCompleter(nullptr);
        setInsertPolicy(QComboBox::NoInsert);
        connect(lineEdit(), &QLineEdit::textEdited, this, [this](const QString&) { emit textTyped(); });
    }
}

int ComboBoxControl::itemKey(int index) const
{
    if (index < 0 || index >= count())
        return 0;
    return itemData(index, Qt::UserRole).toInt();
}

void ComboBoxControl::setItemKey(int index, int key)
{
    if (index < 0 || index >= count())
        return;
    setItemData(index, key, Qt::UserRole);
}

int ComboBoxControl::selectedKey(int none) const
{
    const int index = currentIndex();
    return index < 0 ? none : itemKey(index);
}

int ComboBoxControl::findKey(int key) const
{
    for (int i = 0; i < count(); ++i) {
        if (itemKey(i) == key)
            return i;
    }
    return -1;
}

bool ComboBoxControl::selectKey(int key)
{
    const int index = findKey(key);
    if (index < 0)
        return false;
    setCurrentIndex(index);
    return true;
}

void ComboBoxControl::addItems(const QStringList& texts, const QList<int>& keys)
{
    auto* standard = qobject_cast<QStandardItemModel*>(model());
    if (!standard || modelColumn() != 0 || rootModelIndex().isValid()) {
        const int first = count();
        QComboBox::addItems(texts);
        for (int n = 0; n < texts.size() && n < keys.size(); ++n)
            if (keys[n] != 0)
                setItemKey(first + n, keys[n]);
        return;
    }
    // The items are made whole before they join the list, so that the list takes them all at once.
    const qsizetype room = std::max(0, maxCount() - count());
    const qsizetype taken = std::min(room, texts.size());
    if (taken == 0)
        return;
    QList<QStandardItem*> items;
    items.reserve(taken);
    for (qsizetype n = 0; n < taken; ++n) {
        auto* item = new QStandardItem(texts[n]);
        if (n < keys.size() && keys[n] != 0)
            item->setData(keys[n], Qt::UserRole);
        items.append(item);
    }
    standard->invisibleRootItem()->appendRows(items);
}

void ComboBoxControl::clearListItems()
{
    clear();
    if (isEditable())
        setEditText(QString());
}

void ComboBoxControl::addListItem(const QString& text)
{
    addItem(text, 0);
}

bool ComboBoxControl::completeTypedText()
{
    if (!isEditable())
        return false;
    const QString typed = currentText();
    if (typed.isEmpty())
        return false;
    const int n = typed.size();
    for (int i = 0; i < count(); ++i) {
        const QString item = itemText(i);
        if (item.left(n).compare(typed, Qt::CaseInsensitive) != 0 || item.size() < n)
            continue;
        setCurrentIndex(i);
        // The edit text follows the item even when the item was already the current one.
        if (currentText() != item)
            setEditText(item);
        lineEdit()->setSelection(n, item.size() - n);
        return true;
    }
    return false;
}

bool ComboBoxControl::selectTypedItem(int keyCode)
{
    if (!isEditable())
        return false;
    const QString typed = currentText();
    for (int i = 0; i < count(); ++i) {
        if (itemText(i) == typed) {
            setCurrentIndex(i);
            if (currentText() != typed)
                setEditText(typed);
            return true;
        }
    }
    if (keyCode == 8)
        return false;
    // A typed value that is not in the list is not kept.
    setCurrentIndex(-1);
    setEditText(QString());
    return true;
}

bool ComboBoxControl::extendCompletionBack()
{
    if (!isEditable())
        return false;
    QLineEdit* edit = lineEdit();
    if (edit->selectedText() == edit->text())
        return false;
    const int start = textSelectionStart();
    const int length = textSelectionLength();
    if (start < 1)
        return false;
    edit->setSelection(start - 1, length + 1);
    return true;
}

int ComboBoxControl::textSelectionStart() const
{
    if (!isEditable())
        return 0;
    const QLineEdit* edit = lineEdit();
    return edit->hasSelectedText() ? edit->selectionStart() : edit->cursorPosition();
}

int ComboBoxControl::textSelectionLength() const
{
    if (!isEditable())
        return 0;
    return static_cast<int>(lineEdit()->selectedText().size());
}

QString ComboBoxControl::selectedText() const
{
    return isEditable() ? lineEdit()->selectedText() : QString();
}

void ComboBoxControl::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Backspace && !(event->modifiers() & Qt::ShiftModifier))
        emit backspacePressed();
    QComboBox::keyPressEvent(event);
}

void ComboBoxControl::focusOutEvent(QFocusEvent* event)
{
    QComboBox::focusOutEvent(event);
    if (event->reason() != Qt::PopupFocusReason)
        emit focusLost();
}
