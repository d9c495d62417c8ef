#include "platform/controls/ListBoxControl.h"

ListBoxControl::ListBoxControl(QWidget* parent)
    : QListWidget(parent)
{
    setSelectionMode(QAbstractItemView::SingleSelection);
}

void ListBoxControl::setMultiSelect(bool multi)
{
    setSelectionMode(multi ? QAbstractItemView::ExtendedSelection : QAbstractItemView::SingleSelection);
}

int ListBoxControl::itemKey(int index) const
{
    const QListWidgetItem* it = (index >= 0 && index < count()) ? item(index) : nullptr;
    return it ? it->data(Qt::UserRole).toInt() : 0;
}

void ListBoxControl::setItemKey(int index, int key)
{
    if (QListWidgetItem* it = (index >= 0 && index < count()) ? item(index) : nullptr)
        it->setData(Qt::UserRole, key);
}

int ListBoxControl::selectedKey(int none) const
{
    const int index = currentRow();
    return index < 0 ? none : itemKey(index);
}

int ListBoxControl::findKey(int key) const
{
    for (int i = 0; i < count(); ++i) {
        if (itemKey(i) == key)
            return i;
    }
    return -1;
}

bool ListBoxControl::selectKey(int key)
{
    const int index = findKey(key);
    if (index < 0)
        return false;
    setCurrentRow(index);
    return true;
}

QString ListBoxControl::itemTextAt(int index) const
{
    const QListWidgetItem* it = (index >= 0 && index < count()) ? item(index) : nullptr;
    return it ? it->text() : QString();
}

void ListBoxControl::addListItem(const QString& text)
{
    auto* it = new QListWidgetItem(text);
    it->setData(Qt::UserRole, 0);
    addItem(it);
}
