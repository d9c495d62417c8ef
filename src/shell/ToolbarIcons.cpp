#include "shell/ToolbarIcons.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QFont>
#include <QPainter>
#include <QPixmap>

namespace {

void chooseIconTheme()
{
    static bool chosen = false;
    if (chosen)
        return;
    chosen = true;
    const QString current = QIcon::themeName();
    if (!current.isEmpty() && current != QLatin1String("hicolor"))
        return;
    for (const QString& path : QIcon::themeSearchPaths()) {
        if (QFileInfo::exists(QDir(path).filePath(QStringLiteral("Adwaita/index.theme")))) {
            QIcon::setThemeName(QStringLiteral("Adwaita"));
            return;
        }
    }
}

}  // namespace

QIcon ToolbarIcons::icon(const char* freedesktopName, QStyle::StandardPixmap fallback)
{
    chooseIconTheme();
    const QString name = QString::fromLatin1(freedesktopName);
    if (!name.isEmpty() && QIcon::hasThemeIcon(name))
        return QIcon::fromTheme(name);
    return QApplication::style()->standardIcon(fallback);
}

QIcon ToolbarIcons::programIcon()
{
    // A green tile with a white plate and the letter "K".
    QIcon result;
    for (int size : {16, 24, 32, 48, 64, 128}) {
        QPixmap picture(size, size);
        picture.fill(Qt::transparent);
        QPainter p(&picture);
        p.setRenderHint(QPainter::Antialiasing);
        const qreal r = size * 0.18;
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(0x4e, 0x7d, 0x2b));
        p.drawRoundedRect(QRectF(0, 0, size, size), r, r);
        p.setBrush(Qt::white);
        const qreal margin = size * 0.12;
        p.drawEllipse(QRectF(margin, margin, size - 2 * margin, size - 2 * margin));
        QFont font(QStringLiteral("DejaVu Sans"));
        font.setBold(true);
        font.setPixelSize(qMax(8, static_cast<int>(size * 0.55)));
        p.setFont(font);
        p.setPen(QColor(0x4e, 0x7d, 0x2b));
        p.drawText(QRectF(0, 0, size, size), Qt::AlignCenter, QStringLiteral("K"));
        p.end();
        result.addPixmap(picture);
    }
    return result;
}
