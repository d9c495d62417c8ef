#include "platform/core/Twips.h"

#include <QGuiApplication>
#include <QRect>
#include <QScreen>
#include <QWidget>
#include <cmath>

namespace {
double g_dpiX = 0, g_dpiY = 0;

double dpi(bool horizontal)
{
    const double forced = horizontal ? g_dpiX : g_dpiY;
    if (forced > 0)
        return forced;
    if (QGuiApplication::instance()) {
        if (const QScreen* s = QGuiApplication::primaryScreen())
            return horizontal ? s->logicalDotsPerInchX() : s->logicalDotsPerInchY();
    }
    return 96.0;
}
}

int Twips::toPixelsX(int twips) { return static_cast<int>(std::lround(twips * dpi(true) / 1440.0)); }
int Twips::toPixelsY(int twips) { return static_cast<int>(std::lround(twips * dpi(false) / 1440.0)); }
int Twips::fromPixelsX(int pixels) { return static_cast<int>(std::lround(pixels * 1440.0 / dpi(true))); }
int Twips::fromPixelsY(int pixels) { return static_cast<int>(std::lround(pixels * 1440.0 / dpi(false))); }
void Twips::setDpiOverride(double dpiX, double dpiY)
{
    g_dpiX = dpiX;
    g_dpiY = dpiY;
}

void Twips::setGeometry(QWidget* w, int left, int top, int width, int height)
{
    w->setGeometry(toPixelsX(left), toPixelsY(top), toPixelsX(width), toPixelsY(height));
}

void Twips::setGeometry(QWidget* w, const QRect& twips)
{
    setGeometry(w, twips.left(), twips.top(), twips.width(), twips.height());
}
