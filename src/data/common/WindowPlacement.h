#pragma once
#include <QSize>
#include <QString>

class QMdiArea;
class QMdiSubWindow;
class QWidget;

// Where the windows the router opens go, and how big: each window opens at the size and state
// (normal or maximised) it had when the user last closed it, kept per window in the per-user settings
// (section "Windows": "<name>Width", "<name>Height" in twips, "<name>State" 0 normal, 2 maximised).
// Without a remembered size a child window of the main window fills most of the main window's area, and
// a dialog opens at the size it asks for. Never smaller than what the window's layout needs, never
// larger than the space it opens in.
namespace WindowPlacement {

// The size of a child window of an area of `area` pixels: `remembered` when valid, else 90 % of the
// area; raised to `minimum` and kept within the area (the minimum wins over the area).
QSize childSize(const QSize& area, const QSize& minimum, const QSize& remembered);
// The size of a dialog on a screen of `available` pixels: `remembered` when valid, else `wanted`;
// raised to `minimum` and kept within the screen.
QSize dialogSize(const QSize& available, const QSize& minimum, const QSize& wanted, const QSize& remembered);

// The remembered size in pixels (invalid when none is stored or it is unreadable) and maximised state.
QSize rememberedSize(const QString& name);
bool rememberedMaximized(const QString& name);
// Keeps `window`'s size (unless it is maximised or minimised, the size before stays) and state.
void remember(const QString& name, const QWidget* window);

// Sizes a new child window (before it is shown) and keeps its size remembered when it closes.
void placeChild(QMdiSubWindow* sub, QMdiArea* area, const QString& name);
// Sizes a new dialog or other top-level window (before it is shown), lets the user maximise it when it
// can grow, and keeps its size remembered when it closes.
void placeDialog(QWidget* window, const QString& name);

}  // namespace WindowPlacement
