#include "data/views/MainWindowPlacement.h"

#include "platform/core/Settings.h"
#include "platform/core/Twips.h"
#include "platform/db/JetValue.h"

#include <QEvent>
#include <QGuiApplication>
#include <QScreen>
#include <QWidget>
#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <optional>

namespace {
constexpr double Tolerance = 120;
const QString Section = QStringLiteral("Settings");
// The rectangle `restore` gave a window, kept on it for `save`.
constexpr const char* NormalPlace = "korvelNormalPlace";
// How far the window manager's frame reaches left of and above the window while it stands normal.
constexpr const char* FrameOffset = "korvelFrameOffset";
constexpr std::array<const char*, 4> RectKeys = {"MainLeft", "MainTop", "MainWidth", "MainHeight"};

double twipsPerPixel(bool horizontal)
{
    // Twips has no direct ratio; a large pixel count keeps the rounding out of it.
    const int px = 100000;
    return (horizontal ? Twips::fromPixelsX(px) : Twips::fromPixelsY(px)) / double(px);
}

MainWindowPlacement::Rect pixelsRect(const QRect& r)
{
    return {double(r.left()), double(r.top()), double(r.left() + r.width()), double(r.top() + r.height())};
}

// Keeps on the window the reach of its frame while it stands normal: a maximized window's rectangle to
// return to is known without its frame, the stored place is the frame's.
class FrameWatch : public QObject {
public:
    explicit FrameWatch(QWidget* window) : QObject(window)
    {
        setObjectName(QString::fromLatin1(Name));
        window->installEventFilter(this);
    }
    static constexpr const char* Name = "korvelFrameWatch";
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if ((event->type() == QEvent::Move || event->type() == QEvent::Resize) && watched->isWidgetType())
            keepFrameOffset(static_cast<QWidget*>(watched));
        return false;
    }
    static void keepFrameOffset(QWidget* window)
    {
        if (!window->isVisible() || (window->windowState() & (Qt::WindowMaximized | Qt::WindowMinimized | Qt::WindowFullScreen)))
            return;
        const QRect frame = window->frameGeometry();
        const QRect inner = window->geometry();
        if (frame != inner && frame.contains(inner))
            window->setProperty(FrameOffset, inner.topLeft() - frame.topLeft());
    }
};

struct BadValue {};

double number(const QString& text)
{
    const std::optional<double> v = db::JetValue::textToNumber(text);
    if (!v || !std::isfinite(*v))
        throw BadValue{};
    return *v;
}

// Values are applied as single-precision numbers of twips.
double single(double v)
{
    if (std::fabs(v) > std::numeric_limits<float>::max())
        throw BadValue{};
    return static_cast<double>(static_cast<float>(v));
}
} // namespace

MainWindowPlacement::Rect MainWindowPlacement::rectToTwips(const Rect& p, double tx, double ty)
{
    return {std::nearbyint(p.left * tx), std::nearbyint(p.top * ty), std::nearbyint(p.right * tx),
            std::nearbyint(p.bottom * ty)};
}

bool MainWindowPlacement::isRectOnWorkArea(const Rect& w, const Rect& a)
{
    const auto inX = [&](double x) { return x >= a.left - Tolerance && x <= a.right + Tolerance; };
    const auto inY = [&](double y) { return y >= a.top - Tolerance && y <= a.bottom + Tolerance; };
    return inX(w.left) && inX(w.right) && inY(w.top) && inY(w.bottom);
}

MainWindowPlacement::Placement MainWindowPlacement::middleOf(const Rect& a)
{
    Placement p;
    p.left = single(a.left + (a.right - a.left) * 0.1);
    p.top = single(a.top + (a.bottom - a.top) * 0.1);
    p.width = single(std::fabs((a.right - a.left) * 0.8));
    p.height = single(std::fabs((a.bottom - a.top) * 0.8));
    p.state = 0;
    return p;
}

MainWindowPlacement::Placement MainWindowPlacement::fallback() { return {1000, 1000, 10000, 7000, 0}; }

MainWindowPlacement::Placement MainWindowPlacement::compute(const std::function<QString(const QString&)>& setting,
                                                            const Rect& startArea,
                                                            const std::function<Rect(const Rect&)>& areaNear,
                                                            double leastWidth)
{
    // The middle of a work area, maximized where it is too narrow for the window's menus.
    const auto middle = [leastWidth](const Rect& area) {
        Placement p = middleOf(area);
        if (p.width < leastWidth)
            p.state = 2;
        return p;
    };
    try {
        const Placement defaults = middleOf(startArea);
        const auto read = [&](const QString& key, double def) {
            const QString text = setting(key);
            return text.isEmpty() ? def : single(number(text));
        };
        Placement p;
        p.left = read(QStringLiteral("MainLeft"), defaults.left);
        p.top = read(QStringLiteral("MainTop"), defaults.top);
        p.width = read(QStringLiteral("MainWidth"), defaults.width);
        p.height = read(QStringLiteral("MainHeight"), defaults.height);
        // Negative sizes are refused as a window refuses them.
        if (p.width < 0 || p.height < 0)
            throw BadValue{};
        const QString stateText = setting(QStringLiteral("MainState"));
        const double state = stateText.isEmpty() ? 0 : number(stateText);
        if (state == 1 || state == 0)
            p.state = 0;
        else if (state == 2)
            p.state = 2;
        else
            throw BadValue{};

        const Rect stored{std::nearbyint(p.left), std::nearbyint(p.top), std::nearbyint(p.left + p.width),
                          std::nearbyint(p.top + p.height)};
        const Rect current = areaNear(stored);
        // A maximized window covers the work area of its screen.
        const Rect window = p.state == 2 ? current : stored;
        if (!isRectOnWorkArea(window, current))
            return middle(current);
        const bool placedByUser = std::any_of(RectKeys.begin(), RectKeys.end(),
                                              [&](const char* key) { return !setting(QLatin1String(key)).isEmpty(); });
        if (!placedByUser && p.width < leastWidth)
            p.state = 2;
        return p;
    } catch (const BadValue&) {
        return fallback();
    }
}

MainWindowPlacement::Rect MainWindowPlacement::primaryWorkArea()
{
    const QScreen* screen = QGuiApplication::primaryScreen();
    const QRect px = screen ? screen->availableGeometry() : QRect(0, 0, 1024, 768);
    return rectToTwips(pixelsRect(px), twipsPerPixel(true), twipsPerPixel(false));
}

MainWindowPlacement::Rect MainWindowPlacement::workAreaNear(const Rect& w)
{
    const QList<QScreen*> screens = QGuiApplication::screens();
    if (screens.size() <= 1)
        return primaryWorkArea();
    const double tx = twipsPerPixel(true), ty = twipsPerPixel(false);
    const QRect window(QPoint(int(w.left / tx), int(w.top / ty)), QPoint(int(w.right / tx) - 1, int(w.bottom / ty) - 1));
    // The screen the window overlaps most, else the one whose edge is nearest to it.
    const QScreen* best = nullptr;
    long long bestOverlap = 0;
    double bestDistance = std::numeric_limits<double>::max();
    for (const QScreen* s : screens) {
        const QRect g = s->geometry();
        const QRect overlap = g.intersected(window);
        const long long area = overlap.isEmpty() ? 0 : (long long)overlap.width() * overlap.height();
        const double dx = std::max({0, g.left() - window.right(), window.left() - g.right()});
        const double dy = std::max({0, g.top() - window.bottom(), window.top() - g.bottom()});
        const double distance = std::hypot(dx, dy);
        if (area > bestOverlap || (bestOverlap == 0 && area == 0 && distance < bestDistance)) {
            best = s;
            bestOverlap = area;
            bestDistance = distance;
        }
    }
    if (!best)
        return primaryWorkArea();
    return rectToTwips(pixelsRect(best->availableGeometry()), tx, ty);
}

void MainWindowPlacement::restore(QWidget* window, int leastWidth)
{
    if (!window)
        return;
    const Placement p = compute([](const QString& key) { return GetSetting(Section, key, QString()); },
                                primaryWorkArea(), &MainWindowPlacement::workAreaNear,
                                leastWidth * twipsPerPixel(true));
    window->setWindowState(Qt::WindowNoState);
    window->move(Twips::toPixelsX(int(std::lround(p.left))), Twips::toPixelsY(int(std::lround(p.top))));
    window->resize(std::max(1, Twips::toPixelsX(int(std::lround(p.width)))),
                   std::max(1, Twips::toPixelsY(int(std::lround(p.height)))));
    // A window maximized before it was ever shown normal may not know the rectangle it returns to.
    window->setProperty(NormalPlace, QRect(window->pos(), window->size()));
    if (!window->findChild<QObject*>(QString::fromLatin1(FrameWatch::Name), Qt::FindDirectChildrenOnly))
        new FrameWatch(window);
    if (p.state == 2)
        window->setWindowState(Qt::WindowMaximized);
}

void MainWindowPlacement::save(QWidget* window)
{
    if (!window)
        return;
    const bool minimized = window->isMinimized();
    if (!minimized) {
        // The position of the frame and the size of the window, as restore() applies them; a maximized
        // window keeps the rectangle it returns to when it is no longer maximized.
        const bool maximized = window->isMaximized();
        QRect normal = window->normalGeometry();
        const QRect placed = window->property(NormalPlace).toRect();
        if (maximized && (!normal.isValid() || (!window->property(FrameOffset).isValid() && placed.isValid()))) {
            // Never shown normal since `restore`: the rectangle it gave, its frame's place included.
            normal = placed;
        } else if (maximized) {
            // The rectangle to return to is the window's own, without its frame: the frame stands as far
            // left and higher as it did while the window was normal (else as it does now).
            const QPoint offset = window->property(FrameOffset).isValid() ? window->property(FrameOffset).toPoint()
                                                                          : window->geometry().topLeft() - window->frameGeometry().topLeft();
            normal.moveTopLeft(normal.topLeft() - offset);
        }
        const int x = maximized ? normal.x() : window->x();
        const int y = maximized ? normal.y() : window->y();
        const int w = maximized ? normal.width() : window->width();
        const int h = maximized ? normal.height() : window->height();
        // Without a rectangle to return to, the stored one stays.
        if (maximized && !normal.isValid()) {
            SaveSetting(Section, QStringLiteral("MainState"), QStringLiteral("2"));
            return;
        }
        SaveSetting(Section, QStringLiteral("MainLeft"), QString::number(Twips::fromPixelsX(x)));
        SaveSetting(Section, QStringLiteral("MainTop"), QString::number(Twips::fromPixelsY(y)));
        SaveSetting(Section, QStringLiteral("MainWidth"), QString::number(Twips::fromPixelsX(w)));
        SaveSetting(Section, QStringLiteral("MainHeight"), QString::number(Twips::fromPixelsY(h)));
    }
    const int state = minimized ? 1 : (window->isMaximized() ? 2 : 0);
    SaveSetting(Section, QStringLiteral("MainState"), QString::number(state));
}

void RestoreMainWindowPlacement(QWidget* mainWindow, int leastWidth) { MainWindowPlacement::restore(mainWindow, leastWidth); }
void SaveMainWindowPlacement(QWidget* mainWindow) { MainWindowPlacement::save(mainWindow); }
