#pragma once

class QRect;
class QWidget;

// Sizes given in twips (1440 to the inch) turned into pixels at the screen's logical DPI and back.
class Twips {
public:
    static int toPixelsX(int twips);
    static int toPixelsY(int twips);
    static int fromPixelsX(int pixels);
    static int fromPixelsY(int pixels);
    // The logical DPI used when no screen is there (tests may also force one).
    static void setDpiOverride(double dpiX, double dpiY);

    // Sets a widget's geometry given in twips and returns the widget, so that it can be placed as it is made.
    template <class W>
    static W* place(W* w, int left, int top, int width, int height)
    {
        setGeometry(w, left, top, width, height);
        return w;
    }
    template <class W>
    static W* place(W* w, const QRect& twips)
    {
        setGeometry(w, twips);
        return w;
    }
    static void setGeometry(QWidget* w, int left, int top, int width, int height);
    static void setGeometry(QWidget* w, const QRect& twips);
};
