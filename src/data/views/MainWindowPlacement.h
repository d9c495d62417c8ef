#pragma once
#include <QRect>
#include <QString>
#include <functional>

class QWidget;

// Where the main window opens: the position, size and state it had when it was last closed, kept in
// the per-user settings ("Settings": "MainLeft", "MainTop", "MainWidth", "MainHeight" in twips and
// "MainState" 0 normal, 1 minimized, 2 maximized). Missing values give a window over the middle 80 %
// of the primary screen's work area; a window that was closed minimized opens normal; a stored
// rectangle that no longer lies on the work area of its screen (120 twips of tolerance on every side)
// is replaced by the middle 80 % of that screen; any unreadable value gives the fixed placement
// 1000, 1000, 10000 x 7000 twips, normal. Where the program places the window itself (no stored
// rectangle, or one off its screen) and the middle 80 % is narrower than the window needs to show its
// menus on one line (a small screen, or large text), it opens maximized over the whole work area,
// the middle 80 % kept as the rectangle it returns to.
class MainWindowPlacement {
public:
    // Rectangles with exclusive right and bottom edges, in twips or in pixels.
    struct Rect {
        double left = 0, top = 0, right = 0, bottom = 0;
    };
    struct Placement {
        double left = 0, top = 0, width = 0, height = 0;   // twips
        int state = 0;                                     // 0 normal, 2 maximized
        bool operator==(const Placement&) const = default;
    };

    // Work area in pixels to twips, each edge rounded to a whole number, halves to the even neighbour.
    static Rect rectToTwips(const Rect& pixels, double twipsPerPixelX, double twipsPerPixelY);
    // True when every edge of `window` lies within 120 twips of `area` (limits included).
    static bool isRectOnWorkArea(const Rect& window, const Rect& area);
    // The middle 80 % of a work area, normal state.
    static Placement middleOf(const Rect& area);
    static Placement fallback();

    // The placement from stored settings. `setting` reads one key ("" when it is missing);
    // `startArea` is the primary screen's work area in twips; `areaNear` gives the work area (twips) of
    // the screen nearest to a window rectangle (twips).
    // `leastWidth` (twips) is the width the window needs for its menus on one line.
    static Placement compute(const std::function<QString(const QString& key)>& setting, const Rect& startArea,
                             const std::function<Rect(const Rect& window)>& areaNear, double leastWidth = 0);

    // Reads the settings and places `window` (before it is shown); `leastWidth` in pixels as above.
    static void restore(QWidget* window, int leastWidth = 0);
    // Writes the settings from `window`: the rectangle only when it is not minimized, the state always.
    static void save(QWidget* window);

    // The work area of the primary screen, or of the screen nearest to `windowPixels`, in twips.
    static Rect primaryWorkArea();
    static Rect workAreaNear(const Rect& windowTwips);
};

// The routines the main window's load and unload call.
void RestoreMainWindowPlacement(QWidget* mainWindow, int leastWidth = 0);
void SaveMainWindowPlacement(QWidget* mainWindow);
