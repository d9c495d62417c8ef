#pragma once
#include <QString>
#include <vector>

// The chapters of the user manual that windows open with "Помощь" and F1. Each chapter is named by the
// anchor of its heading in the manual's source (docs/manual/manual.html); the manual's page index
// gives the page it starts on.
struct ManualChapter {
    QString anchor;
    QString heading;  // the heading as the manual prints it, without its number
};

namespace ManualChapters {

// A section of the chapter on installing: the first start of a new version says it is installed.
inline const QString Upgrade = QStringLiteral("upgrade");
inline const QString FirstDay = QStringLiteral("first-day");
inline const QString DietitianWeek = QStringLiteral("dietitian-week");
inline const QString StorekeeperMonth = QStringLiteral("storekeeper-month");
inline const QString Start = QStringLiteral("start");
inline const QString MainWindow = QStringLiteral("main-window");
inline const QString Lists = QStringLiteral("lists");
inline const QString Reference = QStringLiteral("reference");
inline const QString TechCards = QStringLiteral("tech-cards");
inline const QString PlanMenu = QStringLiteral("plan-menu");
inline const QString Analyses = QStringLiteral("analyses");
inline const QString DayMenus = QStringLiteral("day-menus");
inline const QString MenuRequirement = QStringLiteral("menu-requirement");
inline const QString Store = QStringLiteral("store");
inline const QString Printing = QStringLiteral("printing");
inline const QString Kitchen = QStringLiteral("kitchen");
inline const QString Import = QStringLiteral("import");
inline const QString Packages = QStringLiteral("packages");
inline const QString Database = QStringLiteral("database");
inline const QString Backup = QStringLiteral("backup");
inline const QString Options = QStringLiteral("options");
inline const QString Assistant = QStringLiteral("assistant");
inline const QString Support = QStringLiteral("support");
inline const QString Messages = QStringLiteral("messages");

// Every chapter (or section) a window opens, in the manual's order.
const std::vector<ManualChapter>& all();

// The chapter about the windows of window code `code`; the chapter on list windows for a code that has
// no chapter of its own.
QString forWindowCode(int code);

}  // namespace ManualChapters
