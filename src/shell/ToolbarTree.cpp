#include "shell/ToolbarTree.h"

namespace {

using B = ToolButtonDef;

const std::vector<ToolButtonDef> kMainButtons = {
    {u"keyUch", u"Организация", B::Button, "go-home", QStyle::SP_DirHomeIcon, u"mnuUchr"},
    {u"keyTip", u"Типы довольствующихся", B::Button, "system-users", QStyle::SP_FileDialogDetailedView, u"mnuTEating"},
    {u"", u"", B::Separator, "", QStyle::SP_CustomBase, u""},
    {u"keyNew", u"Создать базу данных", B::Button, "document-new", QStyle::SP_FileIcon, u"mnuFileCr"},
    {u"Open", u"Открыть базу данных", B::Button, "document-open", QStyle::SP_DialogOpenButton, u"mnuFileOpen"},
    {u"Save", u"Сохранить базу данных как", B::Button, "document-save-as", QStyle::SP_DialogSaveButton, u"mnuFileSaveAs"},
    {u"", u"", B::Separator, "", QStyle::SP_CustomBase, u""},
    {u"Print", u"Печать справочника", B::Button, "document-print", QStyle::SP_FileDialogContentsView, u"mnuFilePrint"},
    {u"", u"", B::Separator, "", QStyle::SP_CustomBase, u""},
    {u"keyDiet", u"Типы меню: Диеты", B::Button, "x-office-address-book", QStyle::SP_FileDialogListView, u"mnuTypeMenu"},
    {u"kyePlan", u"План-меню", B::Button, "x-office-calendar", QStyle::SP_FileDialogInfoView, u"mnuPlan"},
    {u"keyPl", u"Анализ плана-меню", B::Button, "edit-find", QStyle::SP_FileDialogContentsView, u"mnuPM"},
    {u"keyPlAn", u"Анализ распределения пищевых веществ и энергии", B::Button, "x-office-presentation",
     QStyle::SP_ComputerIcon, u"mnuAnKall"},
    {u"keyPlAnPov", u"Анализ плана-меню на повтор блюд в разрезе 3х дней", B::Button, "media-playlist-repeat",
     QStyle::SP_BrowserReload, u"mnuPMPovtor"},
    {u"", u"", B::Separator, "", QStyle::SP_CustomBase, u""},
    {u"keyMenuDay", u"Журнал меню на день", B::Button, "x-office-document", QStyle::SP_FileIcon, u"mnuDayMenu"},
    {u"keyMT", u"Журнал меню-требований", B::Button, "x-office-spreadsheet", QStyle::SP_FileDialogDetailedView, u"mnuM"},
    {u"keyVedKontr", u"Ведомость контроля за рационом питания", B::DropDown, "document-properties",
     QStyle::SP_FileDialogInfoView, u"mnuVedKon1"},
    {u"keyVed", u"Отчеты о химическом составе", B::DropDown, "accessories-text-editor",
     QStyle::SP_FileDialogContentsView, u""},
    {u"", u"", B::Separator, "", QStyle::SP_CustomBase, u""},
    {u"SpravProducts", u"Продукты", B::Button, "folder", QStyle::SP_DirIcon, u"mnuProducts1"},
    {u"keySod", u"Содержание витаминов и минералов", B::Button, "dialog-information",
     QStyle::SP_MessageBoxInformation, u"mnuVitaKol"},
    {u"keyNorm", u"Нормы питания", B::Button, "accessories-dictionary", QStyle::SP_FileDialogListView, u"mnuNorms"},
    {u"keyBlu", u"Добавить технологическую карту", B::Button, "list-add", QStyle::SP_FileDialogNewFolder, u"mnuNovCard"},
    {u"SpravCards", u"Блюда ", B::DropDown, "folder-open", QStyle::SP_DirOpenIcon, u"mnuCards1"},
    {u"", u"", B::Separator, "", QStyle::SP_CustomBase, u""},
    {u"keyBrakeraj", u"Бракераж готовой продукции", B::Button, "emblem-default", QStyle::SP_DialogApplyButton,
     u"mnuBrakeragGP"},
    {u"keyBr", u"Бракераж пищевых продуктов", B::Button, "emblem-important", QStyle::SP_MessageBoxWarning, u"mnuBrakerajProd"},
    {u"keyVitamin", u"Журнал витаминизации", B::Button, "appointment-new", QStyle::SP_FileDialogInfoView, u"mnuRVitamin"},
    {u"", u"", B::Separator, "", QStyle::SP_CustomBase, u""},
    {u"keyStart", u"Ваш помощник", B::Button, "help-browser", QStyle::SP_DialogHelpButton, u"mnuBrowser"},
    {u"keyHelp", u"Руководство пользователя", B::Button, "help-contents", QStyle::SP_TitleBarContextHelpButton,
     u"mnuHelpManual"},
    {u"keyMailTP", u"Письмо в техническую поддержку", B::Button, "mail-message-new", QStyle::SP_CommandLink,
     u"mnuTPemail"},
};

const std::vector<ToolMenuItemDef> kMainMenuItems = {
    {u"keyVedKontr", u"Ведомость контроля за рационом питания (брутто)", u"keyVedBr", u"mnuVedKon"},
    {u"keyVedKontr", u"Ведомость контроля за рационом питания (нетто)", u"keyVedNt", u"mnuVedKon1"},
    {u"keyVed", u"Отчет о химическом составе (нетто)", u"keyNet", u"mnuSostav"},
    {u"keyVed", u"Отчет о химическом составе (брутто)", u"keyBru", u"mnuSostav1"},
    {u"SpravCards", u"Блюда", u"keyBl", u"mnuCards1"},
    {u"SpravCards", u"-", u"keySep", u""},
    {u"SpravCards", u"Технологические карты", u"keyTex", u"mnuCards2"},
    {u"SpravCards", u"Выходы", u"keyVih", u"mnuOutput"},
    {u"SpravCards", u"Рецептуры", u"keyRez", u"mnuRecipes"},
};

const std::vector<ToolButtonDef> kOperationButtons = {
    {u"keySkl", u"Склады", B::Button, "system-file-manager", QStyle::SP_DriveHDIcon, u"mnuStorage1"},
    {u"keyPost", u"Поставщики", B::Button, "package-x-generic", QStyle::SP_DirLinkIcon, u"mnuSupplier1"},
    {u"", u"", B::Separator, "", QStyle::SP_CustomBase, u""},
    {u"keySklad", u"Остатки на складе", B::Button, "accessories-calculator", QStyle::SP_FileDialogDetailedView, u"mnuOstatok"},
    {u"", u"", B::Separator, "", QStyle::SP_CustomBase, u""},
    {u"keyZak", u"Заказ", B::Button, "document-send", QStyle::SP_FileIcon, u"mnuOrder"},
    {u"keyPrih", u"Приход", B::Button, "go-down", QStyle::SP_ArrowDown, u"mnuReceip"},
    {u"keyRasch", u"Расход", B::Button, "go-up", QStyle::SP_ArrowUp, u"mnuExpense"},
    {u"keySps", u"Списание", B::Button, "edit-delete", QStyle::SP_TrashIcon, u"mnuSpisanie"},
    {u"", u"", B::Separator, "", QStyle::SP_CustomBase, u""},
    {u"keyJur", u"Журнал учета движения товаров на складе", B::Button, "emblem-documents",
     QStyle::SP_FileDialogContentsView, u"mnuOtJ"},
    {u"kyeObr", u"Оборотно-сальдовая ведомость", B::Button, "x-office-spreadsheet", QStyle::SP_FileDialogDetailedView,
     u"mnuObr1"},
    {u"kyeVedUch", u"Ведомость учета остатков продуктов на складе", B::Button, "text-x-generic",
     QStyle::SP_FileDialogInfoView, u"mnuVedost"},
    {u"keyNak", u"Накопительные ведомости", B::DropDown, "folder-documents", QStyle::SP_DirIcon, u""},
};

const std::vector<ToolMenuItemDef> kOperationMenuItems = {
    {u"keyNak", u"Накопительная ведомость прихода продуктов питания нарастающим итогом", u"keyNakprNar", u"mnuVed2"},
    {u"keyNak", u"Накопительная ведомость прихода продуктов питания", u"keyNakpr", u"mnuVed3"},
    {u"keyNak", u"Накопительная ведомость прихода продуктов питания (ОКУД 0504037)", u"keyOKUD_Ved", u"mnuVedPOKUD"},
    {u"keyNak", u"Накопительная ведомость расхода продуктов питания нарастающим итогом", u"keyNakrasNar", u"mnuVed"},
    {u"keyNak", u"Накопительная ведомость расхода продуктов питания", u"keyNakras", u"mnuVed1"},
    {u"keyNak", u"Накопительная ведомость расхода продуктов питания (ОКУД 0504038)", u"keyOKUD_Ved1", u"mnuVedROKUD"},
};

}  // namespace

const std::vector<ToolButtonDef>& ToolbarTree::mainButtons() { return kMainButtons; }
const std::vector<ToolMenuItemDef>& ToolbarTree::mainMenuItems() { return kMainMenuItems; }
const std::vector<ToolButtonDef>& ToolbarTree::operationButtons() { return kOperationButtons; }
const std::vector<ToolMenuItemDef>& ToolbarTree::operationMenuItems() { return kOperationMenuItems; }
