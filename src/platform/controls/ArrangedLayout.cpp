#include "platform/controls/ArrangedLayout.h"

#include <QWidget>

ArrangedLayout::ArrangedLayout(QWidget* form, const QSize& hint, const QSize& minimum)
    : QLayout(form), m_hint(hint), m_minimum(minimum)
{
    setContentsMargins(0, 0, 0, 0);
}

void ArrangedLayout::addItem(QLayoutItem* item)
{
    // The form places its controls itself: an item handed here is not kept.
    delete item;
}

void ArrangedLayout::setLeast(const QSize& minimum)
{
    if (minimum == m_minimum)
        return;
    m_minimum = minimum;
    invalidate();
    if (QWidget* form = parentWidget())
        form->updateGeometry();
}
