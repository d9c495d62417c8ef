#include "logic/planning/MenuReqPrint.h"

#include "data/common/ActionLog.h"

namespace {

using Action = MenuReqPrintItem::Action;

MenuReqPrintItem item(const char* key, const char* text, bool shown, Action action = Action::None, int kind = 0,
                      bool costing = false, bool third = false, bool gross = false, bool variant = false)
{
    return {QString::fromUtf8(key), QString::fromUtf8(text), shown, action, kind, costing, third, gross, variant};
}

} // namespace

MenuReqPrintEntries& menuReqPrintEntries()
{
    static MenuReqPrintEntries entries;
    return entries;
}

bool& menuPrintVariant()
{
    static bool variant = false;
    return variant;
}

const std::vector<MenuReqPrintItem>& MenuReqPrintItems()
{
    static const std::vector<MenuReqPrintItem> items = {
        item("keyVse", "Печатать все документы выписки питания", false),
        item("keySV", "-", false),
        item("keyVedPorc", "Меню-раскладка", false),
        item("keyTreb", "Требование на выдачу продуктов (МТ)", true, Action::DayMenuForm, 3, true, false, true),
        item("keyTrebSep", "-", true),
        item("keyVedRasd", "Раздаточная ведомость", false),
        item("keySvodPorc", "Сводные сведения (порционник)", false),
        item("keyS", "-", false),
        item("keyDen", "Печать меню-требования (нетто)", true, Action::MenuReqForm, 0, false, false, false),
        item("keyPrintPovar", "Печать меню для повара (нетто)", true, Action::MenuReqForm, 1, false, false, false),
        item("keyMTopit", "Печать меню по форме N 3-ОПит (нетто)", true, Action::DayMenuForm, 5, true, false, false),
        item("keySepr", "-", true),
        item("keyDenBrut", "Печать меню-требования (брутто)", true, Action::MenuReqForm, 0, false, false, true),
        item("keyPrintPovarBrut", "Печать меню для повара (брутто)", true, Action::MenuReqForm, 1, false, false, true),
        item("keyMTopitBrut", "Печать меню по форме N 3-ОПит (брутто)", true, Action::DayMenuForm, 5, true, false, true),
        item("keySepr2", "-", true),
        item("keyRodM", "Печать меню с калькуляцией", true, Action::DayMenuForm, 0, true, false, false, false),
        item("keyRodM1", "Печать меню без калькуляции", true, Action::DayMenuForm, 0, false, false, false, true),
    };
    return items;
}

bool MenuReqPrintItemEnabled(const MenuReqPrintItem& item)
{
    const MenuReqPrintEntries& entries = menuReqPrintEntries();
    switch (item.action) {
    case Action::MenuReqForm: return static_cast<bool>(entries.bPrint);
    case Action::DayMenuForm: return static_cast<bool>(entries.printDayMenuForm);
    case Action::None: return false;
    }
    return false;
}

void RunMenuReqPrintItem(const QString& key, const QString& text, const QString& windowCaption, const MenuReqPrintContext& context)
{
    WriteLog(QStringLiteral("Кнопка тулбара ") + text + QStringLiteral(" (") + windowCaption + QLatin1Char(')'));
    for (const MenuReqPrintItem& i : MenuReqPrintItems()) {
        if (i.key != key)
            continue;
        const MenuReqPrintEntries& entries = menuReqPrintEntries();
        switch (i.action) {
        case Action::MenuReqForm:
            if (entries.bPrint)
                entries.bPrint(context, i.formKind, false, i.gross);
            break;
        case Action::DayMenuForm:
            // The menu (form 0) is printed with costing or, the variant set, without it.
            if (i.formKind == 0)
                menuPrintVariant() = i.variant;
            if (entries.printDayMenuForm)
                entries.printDayMenuForm(context, i.formKind, i.costing, i.third, i.gross);
            break;
        case Action::None:
            break;
        }
        return;
    }
}
