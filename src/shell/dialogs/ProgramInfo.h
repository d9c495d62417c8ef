#pragma once
#include <QString>

// The program's name, version and descriptions as the splash, the about box and the support letter
// show them.
class ProgramInfo {
public:
    static QString productName();                   // "Korvel"
    // "11.0.16.868": the program's version with its build number (ProgramVersion::text).
    static QString versionNumber();
    // "5.2.17": the three numbers in decimal without leading zeros.
    static QString versionNumber(int major, int minor, int revision);
    // "Версия 11.0.16.868"; with numbers given, "Версия 5.2.17".
    static QString versionText();
    static QString versionText(int major, int minor, int revision);
    static QString splashDescription();
    static QString aboutDescription();
};
