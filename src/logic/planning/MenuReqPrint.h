#pragma once
#include <QString>
#include <functional>
#include <vector>

// The print menu of the menu-requirement window ("Печать"): its eighteen items in order, which of
// them the window shows, and what each chosen item calls. The forms themselves belong to the printing
// subsystems, which register their entries here at start; an item whose entry is not registered is
// disabled.

// The document a print command prints: the window's day menu, work copy and saved menu-requirement.
struct MenuReqPrintContext {
    long long dayMenuId = 0;
    long long workId = 0;
    long long savedId = 0;
    long long storeId = 0;
};

struct MenuReqPrintEntries {
    // The menu-requirement form (paramm 0) or the cook's form (1), net or gross quantities.
    std::function<void(const MenuReqPrintContext&, long paramm, bool notMsg, bool printBrut)> bPrint;
    // A form of the day menu: kind 5 the menu on form N 3-ОПит, 3 the requisition for issuing
    // products, 0 the menu with or without costing; the costing flag, a third flag, gross quantities.
    std::function<void(const MenuReqPrintContext&, int kind, bool costing, bool third, bool gross)> printDayMenuForm;
};
MenuReqPrintEntries& menuReqPrintEntries();

// The variant of the day-menu print read by the menu forms: false with costing, true without.
bool& menuPrintVariant();

struct MenuReqPrintItem {
    enum class Action { None, MenuReqForm, DayMenuForm };
    QString key;
    QString text;
    bool shownAtLoad = true;
    Action action = Action::None;
    int formKind = 0;       // paramm of the menu-requirement forms, the kind of a day-menu form
    bool costing = false;
    bool third = false;
    bool gross = false;
    bool variant = false;   // menuPrintVariant set by the day-menu form 0 items: true for the menu without costing
    bool isSeparator() const { return text == QStringLiteral("-"); }
};

// The items in their order.
const std::vector<MenuReqPrintItem>& MenuReqPrintItems();

// True when the item's entry is registered, so that choosing it prints something.
bool MenuReqPrintItemEnabled(const MenuReqPrintItem& item);

// Runs a chosen item: writes "Кнопка тулбара <text> (<caption>)" to the action log, then calls the
// entry the item names. An unknown key only writes the log line.
void RunMenuReqPrintItem(const QString& key, const QString& text, const QString& windowCaption,
                         const MenuReqPrintContext& context);
