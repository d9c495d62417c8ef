#include "platform/controls/FlowLayout.h"

#include <QSpacerItem>
#include <QStyle>
#include <QWidget>
#include <algorithm>

FlowLayout::FlowLayout(QWidget* parent, int spacing)
    : QLayout(parent), m_spacing(spacing)
{
}

FlowLayout::~FlowLayout()
{
    while (QLayoutItem* item = takeAt(0))
        delete item;
}

void FlowLayout::addStretch()
{
    addItem(new QSpacerItem(0, 0, QSizePolicy::Expanding, QSizePolicy::Minimum));
}

void FlowLayout::addItem(QLayoutItem* item)
{
    m_items.append(item);
}

QLayoutItem* FlowLayout::itemAt(int index) const
{
    return index >= 0 && index < m_items.size() ? m_items.at(index) : nullptr;
}

QLayoutItem* FlowLayout::takeAt(int index)
{
    return index >= 0 && index < m_items.size() ? m_items.takeAt(index) : nullptr;
}

int FlowLayout::gap() const
{
    if (m_spacing >= 0)
        return m_spacing;
    const QWidget* parent = parentWidget();
    return parent ? parent->style()->pixelMetric(QStyle::PM_LayoutHorizontalSpacing, nullptr, parent) : 6;
}

int FlowLayout::heightForWidth(int width) const
{
    return place(QRect(0, 0, width, 0), false);
}

QSize FlowLayout::minimumSize() const
{
    // As narrow as its widest control.
    QSize size;
    for (QLayoutItem* item : m_items)
        if (!item->isEmpty() && !item->spacerItem())
            size = size.expandedTo(item->minimumSize());
    const QMargins m = contentsMargins();
    return size + QSize(m.left() + m.right(), m.top() + m.bottom());
}

QSize FlowLayout::sizeHint() const
{
    // All on one line.
    int width = 0;
    int height = 0;
    int shown = 0;
    for (QLayoutItem* item : m_items) {
        if (item->isEmpty() || item->spacerItem())
            continue;
        width += item->sizeHint().width() + (shown++ > 0 ? gap() : 0);
        height = std::max(height, item->sizeHint().height());
    }
    const QMargins m = contentsMargins();
    return QSize(width + m.left() + m.right(), height + m.top() + m.bottom());
}

void FlowLayout::setGeometry(const QRect& rect)
{
    QLayout::setGeometry(rect);
    place(rect, true);
}

// Lays the items out in lines inside `rect` (placing them when `apply`) and returns the height they take.
int FlowLayout::place(const QRect& rect, bool apply) const
{
    const QRect inner = rect.marginsRemoved(contentsMargins());
    const int spacing = gap();
    // The lines: the items of each, and what each line leaves free for its stretches.
    struct Line {
        QList<QLayoutItem*> items;
        int width = 0;
        int height = 0;
        int stretches = 0;
    };
    QList<Line> lines(1);
    for (QLayoutItem* item : m_items) {
        if (item->spacerItem()) {
            lines.last().items << item;
            ++lines.last().stretches;
            continue;
        }
        if (item->isEmpty())
            continue;
        const QSize hint = item->sizeHint();
        Line& line = lines.last();
        const int needs = line.width > 0 ? line.width + spacing + hint.width() : hint.width();
        if (line.width > 0 && needs > inner.width()) {
            lines.append(Line{});
            lines.last().items << item;
            lines.last().width = hint.width();
            lines.last().height = hint.height();
            continue;
        }
        line.items << item;
        line.width = needs;
        line.height = std::max(line.height, hint.height());
    }
    int y = inner.y();
    int height = 0;
    for (int l = 0; l < lines.size(); ++l) {
        const Line& line = lines.at(l);
        if (line.width == 0)
            continue;
        if (height > 0) {
            y += spacing;
            height += spacing;
        }
        const int free = std::max(0, inner.width() - line.width);
        int x = inner.x();
        bool first = true;
        for (QLayoutItem* item : line.items) {
            if (item->spacerItem()) {
                x += free / std::max(1, line.stretches);
                continue;
            }
            if (!first)
                x += spacing;
            first = false;
            const QSize hint = item->sizeHint();
            const int w = std::min(hint.width(), inner.width());
            if (apply)
                item->setGeometry(QRect(x, y + (line.height - hint.height()) / 2, w, hint.height()));
            x += w;
        }
        y += line.height;
        height += line.height;
    }
    const QMargins m = contentsMargins();
    return height + m.top() + m.bottom();
}
