/*
 * Restores the size and maximised state a window had last time and records them again when it
 * closes or hides. placeChild() and placeDialog() read the remembered values, fit the size between
 * the window's minimum and the space there is, apply it and attach a Keeper, whose event filter
 * calls remember(). Settings keys are the given name plus Width, Height or State, with sizes in
 * twips.
 */
#include "data/common/WindowPlacement.h"

#include "platform/core/Settings.h"
#include "platform/core/Twips.h"

#include <QEvent>
#include <QGuiApplication>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QScreen>
#include <QWidget>
#include <algorithm>

namespace {

const QString Section = QStringLiteral("Windows");

QSize bounded(QSize size, const QSize& minimum, const QSize& space)
{
    if (space.isValid() && !space.isEmpty())
        size = size.boundedTo(space);
    // Applied last, so the minimum wins over the space: 900x700 in 800x600 with a minimum of
    // 850x200 gives 850x600.
    return size.expandedTo(minimum);
}

QSize ownMinimum(const QWidget* w)
{
    return w->minimumSizeHint().expandedTo(w->minimumSize()).expandedTo(QSize(0, 0));
}

// Keeps the window's size remembered when it closes or hides (a dialog that ends is hidden, not closed).
class Keeper : public QObject {
public:
    // Parented to the window, which therefore deletes it.
    Keeper(QWidget* window, QString name) : QObject(window), m_name(std::move(name)) { window->installEventFilter(this); }
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if ((event->type() == QEvent::Close || event->type() == QEvent::Hide) && watched->isWidgetType()) {
            auto* w = static_cast<QWidget*>(watched);
            // At a Hide event isVisible() is already false, so that event is let through by its
            // type; a Close on a window already hidden is skipped.
            if (w->isVisible() || event->type() == QEvent::Hide)
                WindowPlacement::remember(m_name, w);
        }
        // False lets the event go on to the window.
        return false;
    }

private:
    QString m_name;
};

}  // namespace

QSize WindowPlacement::childSize(const QSize& area, const QSize& minimum, const QSize& remembered)
{
    // Without a remembered size, a 1000x800 area gives 900x720.
    const QSize wanted = remembered.isValid() && !remembered.isEmpty() ? remembered : area * 0.9;
    return bounded(wanted, minimum, area);
}

QSize WindowPlacement::dialogSize(const QSize& available, const QSize& minimum, const QSize& wanted, const QSize& remembered)
{
    return bounded(remembered.isValid() && !remembered.isEmpty() ? remembered : wanted, minimum, available);
}

QSize WindowPlacement::rememberedSize(const QString& name)
{
    bool okW = false, okH = false;
    const int w = GetSetting(Section, name + QStringLiteral("Width")).toInt(&okW);
    const int h = GetSetting(Section, name + QStringLiteral("Height")).toInt(&okH);
    // Missing, non-numeric, zero, negative or huge entries count as nothing remembered, and the
    // callers then use their default size.
    if (!okW || !okH || w <= 0 || h <= 0 || w > 1000000 || h > 1000000)
        return QSize();
    return QSize(Twips::toPixelsX(w), Twips::toPixelsY(h));
}

bool WindowPlacement::rememberedMaximized(const QString& name)
{
    return GetSetting(Section, name + QStringLiteral("State")) == QLatin1String("2");
}

void WindowPlacement::remember(const QString& name, const QWidget* window)
{
    if (name.isEmpty() || !window)
        return;
    const bool maximized = window->isMaximized();
    // A maximised window's size is not stored, so the last normal size survives; a minimised one
    // stores nothing at all.
    if (!maximized && !window->isMinimized()) {
        SaveSetting(Section, name + QStringLiteral("Width"), QString::number(Twips::fromPixelsX(window->width())));
        SaveSetting(Section, name + QStringLiteral("Height"), QString::number(Twips::fromPixelsY(window->height())));
    }
    if (!window->isMinimized())
        SaveSetting(Section, name + QStringLiteral("State"), maximized ? QStringLiteral("2") : QStringLiteral("0"));
}

void WindowPlacement::placeChild(QMdiSubWindow* sub, QMdiArea* area, const QString& name)
{
    if (!sub || !area)
        return;
    const QSize space = area->viewport()->size();
    sub->resize(childSize(space, ownMinimum(sub), rememberedSize(name)));
    // A new child window comes in at the top left; the area's own placement is for windows that fit.
    sub->move(0, 0);
    if (rememberedMaximized(name))
        sub->setWindowState(sub->windowState() | Qt::WindowMaximized);
    new Keeper(sub, name);
}

void WindowPlacement::placeDialog(QWidget* window, const QString& name)
{
    if (!window)
        return;
    const QScreen* screen = window->screen() ? window->screen() : QGuiApplication::primaryScreen();
    const QSize available = screen ? screen->availableGeometry().size() : QSize();
    const QSize minimum = ownMinimum(window);
    const QSize hint = window->sizeHint();
    // A size set explicitly, marked by WA_Resized, wins over the layout's hint.
    const QSize wanted = window->testAttribute(Qt::WA_Resized) || !hint.isValid() || hint.isEmpty() ? window->size() : hint;
    window->resize(dialogSize(available, minimum, wanted, rememberedSize(name)));
    const bool canGrow = window->maximumWidth() > window->width() || window->maximumHeight() > window->height();
    if (canGrow) {
        // Changing the flags of a visible window hides it, so this belongs before show(); the
        // Keeper is attached only afterwards and doesn't record that hide.
        window->setWindowFlag(Qt::WindowMaximizeButtonHint, true);
        window->setWindowFlag(Qt::WindowMinimizeButtonHint, false);
        if (rememberedMaximized(name))
            window->setWindowState(window->windowState() | Qt::WindowMaximized);
    }
    new Keeper(window, name);
}
