#pragma once
#include <QString>

// The names under which earlier versions of the program knew their windows. A window's class is named
// for what it shows; the name a stored file, a setting or an open-window lookup relies on stays what it
// was, and is kept here, once, next to the class it belongs to. Each window takes its object name from
// this table, so renaming a class never changes what is stored.
namespace StoredWindowNames {

struct Entry {
    const char* windowClass;  // the class, as QMetaObject::className() names it
    const char* storedName;   // its object name, by which it is found among the open windows and under
                              // which its placement is remembered
};

// Every window class with a stored name, one row each.
const Entry* begin();
const Entry* end();

// The stored name of a window class ("" for a class without one). A window calls it with its own
// staticMetaObject.className().
QString of(const char* windowClass);

// Per-user settings ("User" section) named after the window that first wrote them: the last folder of
// the ideal-menu import, of the spreadsheet import and of the support letter's attachment, and whether
// the spreadsheet import's file filter was used.
inline const QString IdealMenuImportFolderKey = QStringLiteral("frmEXPFile");
inline const QString SpreadsheetImportFolderKey = QStringLiteral("frmImpFile");
inline const QString SpreadsheetImportFilterKey = QStringLiteral("frmImpFltr");
inline const QString SupportLetterFolderKey = QStringLiteral("frmMAILFile");

}  // namespace StoredWindowNames
