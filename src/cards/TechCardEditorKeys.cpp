// The tech card editor's keys: the focus moving from box to box, and the keys on its lists and boxes.
#include "cards/TechCardEditor.h"
#include "cards/CompositionPanel.h"
#include "cards/TechCardEditorHelpers.h"
#include "cards/TechnologyTextEditor.h"
#include "dialogs/FieldPanel.h"
#include "platform/controls/ListViewControl.h"

#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

using namespace tech_card_editor;

void TechCardEditor::FocusNextField(int index, int area)
{
    if (area == 0)
        return CardEditorBase::FocusNextField(index, area);
    const int last = m_composition->count() - 1;
    if (area == 1) {
        if (index < last) {
            m_composition->focusBox(index + 1);
            return;
        }
        for (int j = 0; j <= last; ++j)
            if (m_loss->box(j)->isVisible() && m_loss->box(j)->isEnabled()) {
                m_loss->focusBox(j);
                return;
            }
        return;
    }
    if (index < last) {
        if (m_loss->box(index + 1)->isEnabled())
            m_loss->focusBox(index + 1);
        return;
    }
    m_ok->setFocus();
}

bool TechCardEditor::handleListKey(ListViewControl* list, QKeyEvent* key)
{
    if ((key->modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier)
        return false;
    switch (key->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        openListRow(list);
        return true;
    case Qt::Key_F9:
        copyListRow(list);
        return true;
    case Qt::Key_Delete:
        deleteListRows(list);
        return true;
    case Qt::Key_Escape:
        // As in the card's boxes: the window's closing, with its question when something is unsaved.
        reject();
        return true;
    default:
        return false;
    }
}

bool TechCardEditor::eventFilter(QObject* watched, QEvent* event)
{
    auto* list = qobject_cast<ListViewControl*>(watched);
    if (list && (list == m_ingredients || list == m_outputs)) {
        if (event->type() == QEvent::Resize)
            fitListColumns();
        if (event->type() == QEvent::FocusIn)
            m_lastList = list;
        // The caption of the list with the focus is marked: an empty list shows no current row.
        QLabel* caption = list == m_ingredients ? m_ingredientsCaption : m_outputsCaption;
        if (caption && (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut)) {
            QFont font = caption->font();
            font.setBold(event->type() == QEvent::FocusIn);
            caption->setFont(font);
        }
        if (event->type() == QEvent::KeyPress) {
            auto* key = static_cast<QKeyEvent*>(event);
            if (handleListKey(list, key))
                return true;
        } else if (event->type() == QEvent::KeyRelease) {
            const int k = static_cast<QKeyEvent*>(event)->key();
            if (k == Qt::Key_Up || k == Qt::Key_Down)
                showListStatus(list);
        }
        return CardEditorBase::eventFilter(watched, event);
    }
    if (watched == m_baseWeight) {
        if (event->type() == QEvent::FocusIn) {
            QMetaObject::invokeMethod(m_baseWeight, &QLineEdit::selectAll, Qt::QueuedConnection);
        } else if (event->type() == QEvent::FocusOut) {
            const auto reason = static_cast<QFocusEvent*>(event)->reason();
            if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason)
                baseWeightLeft();
        } else if (event->type() == QEvent::KeyPress) {
            auto* key = static_cast<QKeyEvent*>(event);
            if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) &&
                (key->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
                if (m_composition->count() > 0)
                    m_composition->focusBox(0);
                else
                    m_ok->setFocus();
                return true;
            }
        }
    }
    if (event->type() == QEvent::MouseButtonDblClick && m_panel) {
        for (int i = 0; i < m_panel->fieldCount(); ++i)
            if (QPlainTextEdit* note = m_panel->note(i); note && note->viewport() == watched) {
                editTechnology(i);
                return true;
            }
    }
    return CardEditorBase::eventFilter(watched, event);
}
