#include "platform/controls/WrappingRowLayout.h"

#include <algorithm>
#include <vector>

namespace {

// The size an item takes: what it asks for, within what it allows.
QSize wanted(const QLayoutItem* item)
{
    return item->sizeHint().expandedTo(item->minimumSize()).boundedTo(item->maximumSize());
}

}  // namespace

WrappingRowLayout::WrappingRowLayout(QWidget* parent) : QLayout(parent) {}

WrappingRowLayout::~WrappingRowLayout()
{
    while (QLayoutItem* item = takeAt(0))
        delete item;
}

void WrappingRowLayout::addItem(QLayoutItem* item)
{
    m_items.append(item);
    invalidate();
}

QLayoutItem* WrappingRowLayout::itemAt(int index) const
{
    return index >= 0 && index < m_items.size() ? m_items.at(index) : nullptr;
}

QLayoutItem* WrappingRowLayout::takeAt(int index)
{
    if (index < 0 || index >= m_items.size())
        return nullptr;
    QLayoutItem* item = m_items.takeAt(index);
    invalidate();
    return item;
}

int WrappingRowLayout::count() const
{
    return static_cast<int>(m_items.size());
}

int WrappingRowLayout::heightForWidth(int width) const
{
    return arrange(QRect(0, 0, width, 0), false);
}

QSize WrappingRowLayout::sizeHint() const
{
    const QMargins m = contentsMargins();
    int width = 0;
    int height = 0;
    int gap = 0;
    bool first = true;
    for (QLayoutItem* item : m_items) {
        if (item->spacerItem()) {
            gap += item->sizeHint().width();
            continue;
        }
        if (item->isEmpty())
            continue;
        const QSize size = wanted(item);
        width += (first ? 0 : std::max(0, spacing()) + gap) + size.width();
        height = std::max(height, size.height());
        gap = 0;
        first = false;
    }
    return QSize(width + m.left() + m.right(), height + m.top() + m.bottom());
}

QSize WrappingRowLayout::minimumSize() const
{
    const QMargins m = contentsMargins();
    int width = 0;
    for (QLayoutItem* item : m_items)
        if (!item->spacerItem() && !item->isEmpty())
            width = std::max(width, wanted(item).width());
    return QSize(width + m.left() + m.right(), heightForWidth(width + m.left() + m.right()));
}

void WrappingRowLayout::setGeometry(const QRect& rect)
{
    QLayout::setGeometry(rect);
    arrange(rect, true);
}

int WrappingRowLayout::arrange(const QRect& rect, bool place) const
{
    const QRect area = rect.marginsRemoved(contentsMargins());
    const int space = std::max(0, spacing());
    struct Placed {
        QLayoutItem* item;
        int x;
        QSize size;
        int stretchesBefore;   // the growing spacers before it on its line
    };
    struct Line {
        std::vector<Placed> items;
        int stretches = 0;
    };
    std::vector<Line> lines(1);
    int x = 0;
    int gap = 0;
    int stretches = 0;
    for (QLayoutItem* item : m_items) {
        if (item->spacerItem()) {
            gap += item->sizeHint().width();
            if (item->expandingDirections() & Qt::Horizontal)
                ++stretches;
            continue;
        }
        if (item->isEmpty())
            continue;
        QSize size = wanted(item);
        // A control wider than the whole room takes the room, down to the least it allows.
        size.setWidth(std::max(std::min(size.width(), area.width()), item->minimumSize().width()));
        Line* line = &lines.back();
        if (!line->items.empty()) {
            if (x + space + gap + size.width() > area.width()) {
                line = &lines.emplace_back();
                x = 0;
            } else {
                x += space + gap;
                line->stretches += stretches;
            }
        }
        line->items.push_back({item, x, size, line->stretches});
        x += size.width();
        gap = 0;
        stretches = 0;
    }
    int y = 0;
    for (const Line& line : lines) {
        if (line.items.empty())
            continue;
        int height = 0;
        for (const Placed& p : line.items)
            height = std::max(height, p.size.height());
        const Placed& last = line.items.back();
        const int left = std::max(0, area.width() - last.x - last.size.width());
        if (y > 0)
            y += space;
        if (place)
            for (const Placed& p : line.items) {
                const int shift = line.stretches > 0 ? left * p.stretchesBefore / line.stretches : 0;
                p.item->setGeometry(QRect(QPoint(area.x() + p.x + shift, area.y() + y + (height - p.size.height()) / 2), p.size));
            }
        y += height;
    }
    const QMargins m = contentsMargins();
    return y + m.top() + m.bottom();
}
