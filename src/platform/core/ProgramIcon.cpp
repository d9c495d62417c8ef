#include "platform/core/ProgramIcon.h"

#include <QFont>
#include <QPainter>
#include <QPixmap>

namespace ProgramIcon {

QImage draw(int size)
{
    QImage picture(size, size, QImage::Format_ARGB32_Premultiplied);
    picture.fill(Qt::transparent);
    QPainter p(&picture);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    const QColor green(0x4e, 0x7d, 0x2b);
    const qreal r = size * 0.18;
    p.setPen(Qt::NoPen);
    p.setBrush(green);
    p.drawRoundedRect(QRectF(0, 0, size, size), r, r);
    p.setBrush(Qt::white);
    const qreal margin = size * 0.12;
    p.drawEllipse(QRectF(margin, margin, size - 2 * margin, size - 2 * margin));
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setBold(true);
    font.setPixelSize(qMax(8, static_cast<int>(size * 0.55)));
    p.setFont(font);
    p.setPen(green);
    p.drawText(QRectF(0, 0, size, size), Qt::AlignCenter, QStringLiteral("K"));
    p.end();
    return picture;
}

QIcon icon()
{
    QIcon result;
    for (int size : {16, 24, 32, 48, 64, 128, 256})
        result.addPixmap(QPixmap::fromImage(draw(size)));
    return result;
}

}  // namespace ProgramIcon
