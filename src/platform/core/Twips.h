#pragma once

// Sizes given in twips (1440 to the inch) turned into pixels at the screen's logical DPI and back.
class Twips {
public:
    static int toPixelsX(int twips);
    static int toPixelsY(int twips);
    static int fromPixelsX(int pixels);
    static int fromPixelsY(int pixels);
    // The logical DPI used when no screen is there (tests may also force one).
    static void setDpiOverride(double dpiX, double dpiY);
};
