#include "dialogs/TitleRoom.h"

#include <QFontMetrics>
#include <QScreen>
#include <QStyle>
#include <QWidget>

#include <algorithm>

void widenToTitle(QWidget* dialog)
{
    // The window manager writes the title in a bold face beside its buttons (about four of them, a title
    // bar's height each).
    QFont titleFont = dialog->font();
    titleFont.setBold(true);
    const QFontMetrics metrics(titleFont);
    const int barHeight = std::max(dialog->style()->pixelMetric(QStyle::PM_TitleBarHeight), metrics.height() + 8);
    int needed = metrics.horizontalAdvance(dialog->windowTitle()) + 5 * barHeight;
    if (QScreen* screen = dialog->screen())
        needed = std::min(needed, screen->availableGeometry().width() - 2 * barHeight);
    if (dialog->width() >= needed)
        return;
    const int shift = (needed - dialog->width()) / 2;
    for (QWidget* child : dialog->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        if (!child->isWindow())
            child->move(child->x() + shift, child->y());
    if (dialog->testAttribute(Qt::WA_Moved))
        dialog->move(std::max(0, dialog->x() - shift), dialog->y());
    dialog->setFixedSize(needed, dialog->height());
}
