#pragma once
#include "dialogs/FieldPanel.h"
#include "logic/stock/HeaderForm.h"
#include "platform/controls/ComboBoxControl.h"

#include <QCheckBox>
#include <QLineEdit>

// The header fields of the window as the header writing reads them.
class StoreHeaderForm : public HeaderForm {
public:
    StoreHeaderForm(FieldPanel* panel, QLineEdit* comment) : m_panel(panel), m_comment(comment) {}

    QString text(int f) const override { return m_panel->text(f); }
    void setText(int f, const QString& t) override
    {
        if (ComboBoxControl* c = m_panel->combo(f)) {
            c->setCurrentIndex(-1);
            c->setEditText(t);
            return;
        }
        m_panel->setText(f, t);
    }
    QVariant chosenKey(int f) const override
    {
        ComboBoxControl* c = m_panel->combo(f);
        if (!c || c->currentIndex() < 0)
            return QVariant();
        return c->itemKey(c->currentIndex());
    }
    bool chooseTypedItem(int f) override
    {
        ComboBoxControl* c = m_panel->combo(f);
        if (!c)
            return false;
        const QString typed = c->currentText().trimmed();
        for (int i = 0; i < c->count(); ++i)
            if (c->itemText(i).compare(typed, Qt::CaseInsensitive) == 0) {
                c->setCurrentIndex(i);
                return true;
            }
        c->setEditText(QString());
        return false;
    }
    QStringList items(int f) const override
    {
        QStringList all;
        if (ComboBoxControl* c = m_panel->combo(f))
            for (int i = 0; i < c->count(); ++i)
                all << c->itemText(i);
        return all;
    }
    int chosenIndex(int f) const override
    {
        ComboBoxControl* c = m_panel->combo(f);
        if (!c)
            return -1;
        // A typed text that differs from the chosen item's is a new name, not a choice.
        if (c->currentIndex() >= 0 && c->isEditable() && c->currentText() != c->itemText(c->currentIndex()))
            return -1;
        return c->currentIndex();
    }
    void insertFirstItem(int f, const QString& t) override
    {
        if (ComboBoxControl* c = m_panel->combo(f))
            c->insertItem(0, t);
    }
    void replaceItem(int f, int index, const QString& t) override
    {
        if (ComboBoxControl* c = m_panel->combo(f))
            c->setItemText(index, t);
    }
    void choose(int f, int index) override
    {
        if (ComboBoxControl* c = m_panel->combo(f))
            c->setCurrentIndex(index);
    }
    bool checked(int f) const override
    {
        QCheckBox* b = m_panel->checkBox(f);
        return b && b->isChecked();
    }
    QDateTime dateTime(int f) const override
    {
        DateField* d = m_panel->dateField(f);
        return d ? d->value() : QDateTime();
    }
    QString memoKeys(int f) const override { return m_panel->tag(f); }
    QString comment() const override { return m_comment ? m_comment->text() : QString(); }
    void focus(int f) override
    {
        if (QWidget* w = m_panel->control(f))
            w->setFocus();
    }

private:
    FieldPanel* m_panel;
    QLineEdit* m_comment;
};
