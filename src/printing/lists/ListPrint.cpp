#include "printing/lists/ListPrint.h"

#include "data/common/ActionLog.h"
#include "data/common/AppState.h"
#include "data/common/DbAccess.h"
#include "data/common/OfficeHelpers.h"
#include "data/common/WindowCodes.h"
#include "logic/lists/ListColumns.h"
#include "logic/lists/ListOperations.h"
#include "logic/lists/ListToolbar.h"
#include "logic/lists/ListWindow.h"
#include "platform/controls/ListViewControl.h"
#include "platform/core/Messages.h"
#include "platform/core/Settings.h"
#include "platform/core/StatusReporter.h"
#include "platform/sheet/Workbook.h"
#include "logic/forms/PrintOutput.h"
#include "logic/forms/Requisites.h"
#include "platform/sheet/Worksheet.h"
#include "dialogs/OptionListDialog.h"
#include "logic/forms/haccp/EquipmentList.h"
#include "printing/haccp/InspectionJournals.h"
#include "logic/forms/lists/FoodNormBook.h"
#include "printing/lists/KitchenCardPrints.h"
#include "printing/lists/ListPrintBody.h"
#include "printing/lists/ProductBookPrint.h"
#include "printing/lists/VolumeAndLossPrints.h"

#include <QApplication>
#include <QFileInfo>
#include <cmath>
#include <QWidget>

namespace {

const QString kEmptyList = QStringLiteral("Справочник пуст. Печать невозможна.");
const QString kNotCreated = QStringLiteral("Печатная форма не создана.");

void status(const QString& text)
{
    StatusReporter::current().setStatusText(text);
}

// A print the program has no form for: its questions were asked, nothing is made.
void notCreated()
{
    status(kNotCreated);
}

MsgAnswer ask(const QString& text, MsgButtons buttons, MsgAnswer defaultButton = MsgAnswer::Yes)
{
    return Messages::show(text, MsgIcon::Question, buttons, defaultButton);
}

// The workbook of a template, or an empty one when the template is missing or unreadable.
std::unique_ptr<Workbook> openTemplate(const QString& fileName)
{
    std::unique_ptr<Workbook> book = Workbook::open(PrintTemplatePath(fileName));
    if (!book) {
        book = std::make_unique<Workbook>();
        status(QStringLiteral("Создаем рабочий лист"));
    }
    return book;
}

void closeSearchDialogs()
{
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->isVisible() && w->windowTitle().startsWith(QStringLiteral("Найти")))
            w->close();
}

// The column choice before the print: false when the user declines.
bool chooseColumns(ListWindow& window, const ListPrintLayout& layout)
{
    const int code = layout.code;
    if (code == KindProducts || code == KindExpense || code == KindReceipts || code == KindWriteOffs || code == KindOrders)
        return true;
    ListViewControl& list = window.masterList();
    if (list.columnCount() - 1 <= 3)
        return ask(QStringLiteral("Печатать ") + layout.kindWordLower() + QString::fromUtf16(layout.title) + QLatin1Char('?'),
                   MsgButtons::YesNo, MsgAnswer::No) == MsgAnswer::Yes;
    AppState& s = appState();
    s.dialogMode = OptionListDialog::DialogModeColumnChooser;
    QVariantList captions;
    for (int c = 1; c <= list.columnCount(); ++c)
        captions.append(list.columnCaption(c));
    OptionListDialog chooser(window.widget());
    chooser.univers(captions, QVariantList(), QStringLiteral("Spr") + QString::number(code), 0, QString(), 0, false);
    s.windowCode = code;
    chooser.exec();
    if (!s.dialogResult) {
        status(kNotCreated);
        return false;
    }
    return true;
}

void printSeasonalLosses(ListWindow& window)
{
    if (DbRecordCount(QStringLiteral("select * from sezon")) == 0) {
        Messages::warning(kEmptyList);
        return;
    }
    const MsgAnswer answer = ask(QStringLiteral("Печатать справочник \"Сезонные проценты потерь\" по продуктам? \"Да\" - по всем, "
                                                "\"Нет\" - по выбранному, \"Отмена\" - не печатать."),
                                 MsgButtons::YesNoCancel, MsgAnswer::No);
    if (answer == MsgAnswer::Cancel)
        return;
    const bool all = answer == MsgAnswer::Yes;
    const ListPrintSnapshot list = TakeListPrintSnapshot(window);
    if (!all && list.master.isEmpty()) {
        Messages::warning(QStringLiteral("У выбранного продукта нет данных. Печать невозможна."));
        return;
    }
    const QString templateName = all ? QStringLiteral("Справочник Сезонные проценты потерь (шаблон) все.xlsx")
                                     : QStringLiteral("Справочник Сезонные проценты потерь (шаблон).xlsx");
    if (!QFileInfo::exists(PrintTemplatePath(templateName)) && !AskPrintWithoutTemplate(QStringLiteral("справочника "), templateName))
        return;
    status(QStringLiteral("Идет создание печатной формы справочника."));
    std::unique_ptr<Workbook> book = Workbook::open(PrintTemplatePath(templateName));
    if (!book)
        book = std::make_unique<Workbook>();
    Worksheet& sheet = *book->activeSheet();
    if (!all && list.hasFilterChoice()) {
        sheet.setText(2, 1, QStringLiteral("Продукт: ") + list.filterText());
        sheet.merge({2, 1, 2, 4});
    }
    sheet.setText(1, 1, QStringLiteral("Сезонные проценты потерь"));
    sheet.setBold(CellRange::cell(1, 1), true);
    sheet.setFontSize(CellRange::cell(1, 1), QStringLiteral("14"));
    sheet.merge({1, 1, 1, 4});
    if (db::Database* database = currentDatabase())
        PrintSeasonalLossRows(sheet, *database, all, list.filterKey());
    QString base = all ? QStringLiteral("Справочник \"Сезонные проценты потерь\" все")
                       : QStringLiteral("Справочник \"Сезонные проценты потерь\" по продукту ") + QString(list.filterText()).remove(QLatin1Char(':'));
    SanitizeFileName(base);
    SavePrintForm(WorkbookPrintSaver(*book), base, QStringLiteral(".xlsx"),
                  PrintResultTexts::forKind(QStringLiteral("справочника ")));
}

void printStockBalances(ListWindow& window)
{
    const MsgAnswer answer = ask(QStringLiteral("Печатать журнал учета движения товаров на складе по выделенным продуктам? \"Да\" - журнал "
                                                "учета товаров на складе, \"Нет\" - остатки на выбранную дату, \"Отмена\" - не печатать."),
                                 MsgButtons::YesNoCancel, MsgAnswer::No);
    if (answer == MsgAnswer::Cancel)
        return;
    appState().selectedId = window.filterKey(0).value_or(0);
    if (answer == MsgAnswer::Yes && listOperations().ЖурналУчетаВыд)
        listOperations().ЖурналУчетаВыд(window);
    else if (answer == MsgAnswer::No && listOperations().PrintStoreBalancesAtDate)
        listOperations().PrintStoreBalancesAtDate(window);
    else
        notCreated();
}

bool isStoreJournal(int code)
{
    return code == KindReceipts || code == KindExpense || code == KindWriteOffs || code == KindOrders;
}

// A journal of store documents is a statement the storekeeper and the accountant sign: the organisation
// and the responsible person before the period, the signature lines under the total, "Лист N из M" at
// the foot of every page. The journal of the day menus is the kitchen's: the organisation before the
// period, signed by the production manager and approved by the head.
void writeStatementParts(Worksheet& sheet, const paper::Requisites& r, const QString& pageTitle, bool store)
{
    const QString blank = QStringLiteral("________________");
    const auto orBlank = [&blank](const QString& v) { return v.isEmpty() ? blank : v; };
    const QString head =
        store ? QStringLiteral("Учреждение: %1. Структурное подразделение: %2. Материально ответственное лицо: %3. Период: %4")
                    .arg(orBlank(r.organisation), orBlank(r.subdivision), orBlank(r.storekeeper), sheet.text(2, 1))
              : QStringLiteral("Учреждение: %1. Период: %2").arg(orBlank(r.organisation), sheet.text(2, 1));
    const QList<std::pair<QString, QString>> people =
        store ? paper::StoreStatementSignatures(r, false)
              : QList<std::pair<QString, QString>>{{QStringLiteral("Заведующий производством"), QString()},
                                                   {QStringLiteral("Руководитель учреждения"), r.head}};
    const auto [lastRow, lastColumn] = sheet.lastUsedCell();
    double width = 0;
    for (int c = 1; c <= lastColumn; ++c)
        width += sheet.columnWidth(c);
    sheet.setText(2, 1, head);
    sheet.merge({2, 1, 2, lastColumn});
    sheet.setWrapText(CellRange::cell(2, 1), true);
    sheet.setRowHeight(2, 2, 14.0 * std::ceil(head.size() * 1.2 / std::max(10.0, width)) + 3);
    int row = lastRow + 2;
    for (const auto& [role, name] : people) {
        sheet.setText(row, 1, paper::signatureLine(role, name));
        sheet.setRowHeight(row, row, 20);
        sheet.setVerticalAlignment(CellRange::cell(row, 1), VAlign::Bottom);
        ++row;
    }
    SheetPageSetup page = sheet.pageSetup().value_or(SheetPageSetup{});
    page.footerText = paper::statementPageFooter(pageTitle);
    sheet.setPageSetup(page);
}

// Steps of the list print after its questions: the workbook, the sheet and the saving.
void makeListPrint(ListWindow& window, const ListPrintLayout& layout, const QString& templateFile, bool allGroups, bool allEaterTypes,
                   const QString& outputBase)
{
    const ListPrintSnapshot list = TakeListPrintSnapshot(window);
    std::unique_ptr<Workbook> book = openTemplate(templateFile);
    const QString startStatus = QStringLiteral("Идет создание печатной формы ") +
                                (layout.isJournal() ? QStringLiteral("журнала документов.") : QStringLiteral("справочника."));
    status(startStatus);
    NameListSheet(*book, layout.code);
    Worksheet& sheet = *book->activeSheet();
    WriteListSubtitle(sheet, list, layout, allGroups);
    db::Database* database = currentDatabase();
    if (layout.code == KindProducts) {
        if (database)
            PrintProductBook(sheet, *database, allGroups, list.filterKey());
    } else if (layout.code == KindTotalDishVolumes && allEaterTypes) {
        if (database)
            PrintDishVolumesAll(sheet, *database, list);
    } else {
        if (layout.code == KindTotalDishVolumes)
            PrintDishVolumesHeader(sheet, list);
        ListBodyOptions options;
        if (layout.code == KindPhysiologicalNorms) {
            const QString captions = ReadListSetupInputs().vitamins.captions;
            if (!captions.isEmpty())
                options.vitaminCaptions = captions.split(QLatin1Char('/'));
        }
        options.columnChoice = GetSetting(QStringLiteral("User"), QStringLiteral("Spr") + QString::number(layout.code));
        FillListBody(sheet, list, layout, options);
    }
    if (database && (isStoreJournal(layout.code) || layout.code == KindDayMenus))
        writeStatementParts(sheet, paper::LoadRequisites(*database), outputBase, isStoreJournal(layout.code));
    QString base = outputBase;
    SanitizeFileName(base);
    SavePrintForm(WorkbookPrintSaver(*book), base, QStringLiteral(".xlsx"),
                  PrintResultTexts::forKind(layout.kindWordGenitive()));
}

void listPrint(ListWindow& window, const ListPrintLayout& layout)
{
    const int code = layout.code;
    ListViewControl& master = window.masterList();
    const bool needsRows = code == KindDayMenus || code == KindExpense || code == KindReceipts || code == KindWriteOffs ||
                           code == KindOrders || code == KindStores || code == KindPhysiologicalNorms ||
                           code == KindNutrientDistribution || code == KindRooms || code == KindEquipment;
    const bool onDetail = code == KindVitaminContents || code == KindReplacements;
    if ((needsRows && master.rowCount() == 0) || (onDetail && window.detailList().rowCount() == 0)) {
        Messages::warning(kEmptyList);
        return;
    }
    const QString title = QString::fromUtf16(layout.title);
    QString templateFile = layout.templateBaseName() + QStringLiteral(".xlsx");
    QString outputBase = layout.kindWord() + title;
    bool allGroups = true;
    if (code == KindProducts) {
        const MsgAnswer answer = ask(QStringLiteral("Печатать справочник ") + title +
                                         QStringLiteral(" по группам продуктов? \"Да\" - по всем, \"Нет\" - по выбранной, \"Отмена\" - не печатать."),
                                     MsgButtons::YesNoCancel, MsgAnswer::No);
        if (answer == MsgAnswer::Cancel)
            return;
        allGroups = answer == MsgAnswer::Yes;
        templateFile = layout.templateBaseName() + (allGroups ? QStringLiteral(" все.xlsx") : QStringLiteral(" по выбранной группе.xlsx"));
        if (!QFileInfo::exists(PrintTemplatePath(templateFile)) && !AskPrintWithoutTemplate(QStringLiteral("справочника "), templateFile))
            return;
        const ListPrintSnapshot list = TakeListPrintSnapshot(window);
        outputBase += allGroups ? QStringLiteral(" все") : QStringLiteral(" по группе ") + QString(list.filterText()).remove(QLatin1Char(':'));
    }
    if (!chooseColumns(window, layout))
        return;
    status(QStringLiteral("Идет создание печатной формы ") +
           (layout.isJournal() ? QStringLiteral("журнала документов.") : QStringLiteral("справочника.")));
    bool allEaterTypes = true;
    if (code == KindTotalDishVolumes) {
        if (DbRecordCount(QStringLiteral("select * from sobblud")) == 0) {
            Messages::warning(kEmptyList);
            return;
        }
        allEaterTypes = ask(QStringLiteral("Печатать суммарный объем по всем типам довольствующихся? \"Да\" - по всем, \"Нет\" - выбранный тип."),
                            MsgButtons::YesNo) == MsgAnswer::Yes;
        if (!allEaterTypes && master.rowCount() == 0) {
            Messages::warning(kEmptyList);
            return;
        }
    }
    if (code == KindFixedPlannedCost && master.rowCount() == 0) {
        Messages::warning(kEmptyList);
        return;
    }
    if (code != KindProducts && !QFileInfo::exists(PrintTemplatePath(templateFile)) &&
        !AskPrintWithoutTemplate(layout.kindWordGenitive(), templateFile))
        return;
    makeListPrint(window, layout, templateFile, allGroups, allEaterTypes, outputBase);
}

}  // namespace

void PrintListWindow(ListWindow& window)
{
    const int code = window.ownWindowCode();
    if (code == KindRoomEquipment) {
        PrintEquipmentList();
        return;
    }
    if (code == KindMenuRequirements) {
        Messages::info(QStringLiteral("Для того, чтобы распечатать меню-требование выберите необходимый документ и откройте его."));
        return;
    }
    closeSearchDialogs();
    switch (code) {
    case KindOutputs:
        Messages::info(QStringLiteral("Данные печатаются из справочника \"Блюда\"."));
        return;
    case KindTechCards:
        PrintCostingCard(window);
        return;
    case KindSeasonalLosses:
        printSeasonalLosses(window);
        return;
    case KindVitaminisationJournal:
        // A journal of the period, not a reference list: it says what is missing and how it is filled.
        if (window.masterList().rowCount() == 0)
            Messages::warning(QStringLiteral("В журнале витаминизации за выбранный период нет записей. Печать невозможна. Журнал "
                                             "заполняется кнопкой \"Автоматический расчет\" по выполненным расходам дней или вручную."));
        else if (ask(QStringLiteral("Печатать журнал витаминизации?"), MsgButtons::YesNo) == MsgAnswer::Yes)
            PrintVitaminisationJournal(window);
        return;
    case KindDishes:
    case KindRecipes:
        PrintTechCards(window);
        return;
    case KindFoodNorms:
        PrintFoodNormBook();
        return;
    case KindStoreBalances:
        printStockBalances(window);
        return;
    default:
        break;
    }
    if (const std::optional<ListPrintLayout> layout = ListPrintLayoutOf(code))
        listPrint(window, *layout);
    else
        notCreated();
}

void PrintListMenuItem(ListWindow& window, const QString& itemKey)
{
    QString itemText;
    for (const PrintMenuItem& item : PrintDropDownItems())
        if (QString::fromUtf16(item.key) == itemKey)
            itemText = QString::fromUtf16(item.text);
    WriteLog(QStringLiteral("Кнопка тулбара ") + itemText + QStringLiteral(" (") + window.widget()->windowTitle() + QLatin1Char(')'));
    const int code = window.ownWindowCode();
    if (itemKey == QLatin1String("HimSostav")) {
        if (listOperations().ПечатьХимическогоСоставаБлюд)
            listOperations().ПечатьХимическогоСоставаБлюд(window);
        else
            notCreated();
    } else if (itemKey == QLatin1String("keyBook")) {
        if (ask(QStringLiteral("Печатать бракеражный журнал готовой продукции?"), MsgButtons::YesNo) == MsgAnswer::Yes)
            PrintFinishedDishJournal();
    } else if (itemKey == QLatin1String("keyNorms")) {
        if (ask(QStringLiteral("Печатать нормы питания?"), MsgButtons::YesNo) == MsgAnswer::Yes)
            PrintFoodNormBook();
    } else if (itemKey == QLatin1String("keyBook1")) {
        if (ask(QStringLiteral("Печатать бракеражный журнал пищевых продуктов?"), MsgButtons::YesNo) == MsgAnswer::Yes)
            PrintPerishableJournal();
    } else if (itemKey == QLatin1String("keyCard")) {
        PrintTechCards(window);
    } else if (itemKey == QLatin1String("keyCalc") && code == KindDishes) {
        PrintCostingCard(window);
    } else {
        AppState& s = appState();
        s.currentRecordId = window.masterList().rowCount() == 0 ? -1 : window.selectedId(ListWindow::Which::Master);
        if (s.currentRecordId < 0) {
            Messages::warning(QStringLiteral("Справочник пуст. Сначала заполните справочник, после чего можно будет распечатать документы."));
        } else if (s.currentRecordId > 0 && code == KindVitaminisationJournal) {
            if (ask(QStringLiteral("Печатать журнал витаминизации?"), MsgButtons::YesNo) == MsgAnswer::Yes)
                PrintVitaminisationJournal(window);
        } else if (s.currentRecordId > 0 && code == KindFoodNorms) {
            if (ask(QStringLiteral("Печатать нормы питания?"), MsgButtons::YesNo) == MsgAnswer::Yes)
                PrintFoodNormBook();
        } else {
            PrintListWindow(window);
        }
    }
}

void RegisterListPrints()
{
    ListOperations& op = listOperations();
    op.printList = [](ListWindow& w) { PrintListWindow(w); };
    op.PrintMenuItem = [](ListWindow& w, const QString& key) { PrintListMenuItem(w, key); };
    op.ПечатьХимическогоСоставаБлюд = [](ListWindow& w) { PrintDishComposition(w); };
    op.PrintFoodNorms = [](ListWindow& w) { PrintFoodNormBook(w); };
    op.PrintVitaminisationJournal = [](ListWindow& w) { PrintVitaminisationJournal(w); };
}
