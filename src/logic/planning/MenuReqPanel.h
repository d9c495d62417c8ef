#pragma once
#include "logic/planning/MenuReqGrid.h"

#include <QString>

// The information panel of the menu-requirement window: what the selected grid cell stands for
// (product, meal or dish category, dish, output, eater type, eaters, store balance, need), read from
// the grid model and the working database. The line dialogs and the replacement take their input from
// these texts.

struct MenuReqPanelTexts {
    QString product = QStringLiteral("-");    // Label2
    QString group = QStringLiteral("-");      // Label11
    QString dish = QStringLiteral("-");       // Label1
    QString output = QStringLiteral("-");     // Label17
    QString eaterType = QStringLiteral("-");  // Label12
    QString eaters = QStringLiteral("-");     // Label13
    QString balance = QStringLiteral("0");    // Label9
    QString need = QStringLiteral("0");       // Label10
    bool operator==(const MenuReqPanelTexts&) const = default;
};

enum class MenuReqButtonState { Keep, Enable, Disable };

inline const QString kAllEatersText = QStringLiteral("Все довольствующиеся");
inline const QString kByEaterTypesText = QStringLiteral("По типам довольствующихся");

struct MenuReqPanelInput {
    int row = 0, column = 0;             // the selection's end cell
    int currentRow = 0, currentColumn = 0;
    QString eaterChoiceText;             // Cm1's text
    long long eaterChoiceKey = -1;       // -1 all eaters, 0 by eater types, else an eater type
    int listRowCount = 0;
    QString listProductName;             // the product of the list's selected row
    QString listSelectedProductName;     // the product of the list row last clicked
    long long workId = 0;
    long long dayMenuId = 0;
    int typeMenuStatus = 2;
    bool storeAccounting = true;
};

struct MenuReqPanelResult {
    MenuReqPanelTexts texts;
    MenuReqButtonState replaceButton = MenuReqButtonState::Keep;
};

// The panel after a click on a cell, starting from `previous` (lines a click does not write keep
// their text).
MenuReqPanelResult ComputeMenuReqPanel(const MenuReqGrid& grid, const MenuReqPanelInput& input,
                                       const MenuReqPanelTexts& previous);

// The balance line of a product: its balance in its unit rounded to its rule's decimals (rule -1: the
// "tochOkrugl" precision), with the grams in brackets when `withGrams`; "-" without store accounting
// or without a line of the product in the copy.
QString MenuReqBalanceText(const QString& productName, long long workId, bool storeAccounting, bool withGrams,
                           bool oddRow);
