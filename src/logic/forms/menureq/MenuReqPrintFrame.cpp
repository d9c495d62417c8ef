#include "logic/forms/menureq/MenuReqPrintFrame.h"

#include "data/common/AppState.h"
#include "data/common/DbAccess.h"
#include "data/common/SqlLiterals.h"
#include "logic/planning/MenuReqPrint.h"
#include "logic/planning/PlanMenuLists.h"
#include "platform/core/Folders.h"
#include "platform/core/Messages.h"
#include "platform/core/StatusReporter.h"
#include "platform/sheet/SelectionBorders.h"
#include "platform/sheet/Workbook.h"
#include "logic/forms/PrintOutput.h"
#include "logic/forms/menureq/CookForm.h"
#include "logic/forms/menureq/GeneralForm.h"
#include "logic/forms/menureq/SignatureBlock.h"

#include <QFileInfo>

namespace menureqprint {

namespace {

const QString kProgress = QStringLiteral("Идет создание печатной формы меню-требования...");

// The template of a form; nothing, after the warning, when it is missing or cannot be read.
std::unique_ptr<Workbook> openTemplate(const QString& fileName)
{
    std::unique_ptr<Workbook> book = Workbook::open(PrintTemplatePath(fileName));
    if (!book || !book->sheet(QStringLiteral("Лист1")))
        Messages::warning(QStringLiteral("Шаблон Меню-требования не найден! Он должен находиться в файле \"") + fileName
                          + QStringLiteral("\" в папке \"Шаблоны\". Печать невозможна"));
    else
        return book;
    return nullptr;
}

bool hasEaters(long long dayMenuId)
{
    const QVariant r = DbLookupValue(QStringLiteral("select count(type_eating.id) as r from quantity_eating as q,day_menu_point as dm,"
                                                    "type_eating where dm.id=q.id_day_menu_point and dm.id_day_menu=? and "
                                                    "quantity>0 and type_eating.id=q.id_type_eating;"),
                                     QStringLiteral("r"), {dayMenuId});
    if (r.toLongLong() > 0)
        return true;
    Messages::warning(QStringLiteral("Печать невозможна! Нет активных типов довольствующихся!"));
    return false;
}

}  // namespace

bool HasLinesToPrint(long long savedId)
{
    if (DbRecordCount(QStringLiteral("select idm from menutr_point where idm=?"), {savedId}) > 0)
        return true;
    Messages::warning(QStringLiteral("Печать невозможна! Меню-требование не сохранено или не содержит продуктов."));
    return false;
}

namespace {

QString save(Workbook& book, const QString& prefix, const QDate& date, bool announce)
{
    PrintResultTexts texts = PrintResultTexts::forKind(QStringLiteral("меню-требования "));
    const QString dateText = date.isValid() ? date.toString(QStringLiteral("dd.MM.yyyy")) : QString();
    return SavePrintForm(WorkbookPrintSaver(book), prefix + dateText,
                         QStringLiteral(".xlsx"), texts, announce);
}

}  // namespace

MenuReqPrintDocument PrintDocumentOf(long long dayMenuId, long long savedId, long long storeId)
{
    MenuReqPrintDocument doc;
    doc.dayMenuId = dayMenuId;
    doc.savedId = savedId;
    doc.storeId = storeId;
    doc.roundingDigits = appState().roundingDigits;
    const QVariant type =
        DbLookupValue(QStringLiteral("select id_type_menu from day_menu where id=?"), QStringLiteral("id_type_menu"), {dayMenuId});
    doc.typeMenuStatus = MenuTypeStatus(type.toLongLong(), 2);
    return doc;
}

QString PrintMenuRequirementForm(const MenuReqPrintDocument& document, bool printBrut)
{
    StatusReporter::current().setStatusText(kProgress);
    db::Database* database = currentDatabase();
    if (!database)
        return QString();
    if (!HasLinesToPrint(document.savedId))
        return QString();
    std::unique_ptr<Workbook> book = openTemplate(kGeneralTemplate);
    if (!book || !hasEaters(document.dayMenuId))
        return QString();
    book->selectSheet(QStringLiteral("Лист1"));
    const MenuReqPrintData data(*database, document);
    FillGeneralForm(*book, data, printBrut);
    StatusReporter::current().setStatusText(kProgress + QStringLiteral("100%"));
    book->activeSheet()->setActiveCell(1, 1);
    return save(*book, QStringLiteral("Меню-требование (") + WeightsWord(printBrut) + QStringLiteral(") на "), data.dayMenu().date, true);
}

QString PrintCookForm(const MenuReqPrintDocument& document, bool notMsg, bool printBrut)
{
    StatusReporter::current().setStatusText(kProgress);
    db::Database* database = currentDatabase();
    if (!database)
        return QString();
    if (!HasLinesToPrint(document.savedId))
        return QString();
    std::unique_ptr<Workbook> book = openTemplate(kCookTemplate);
    if (!book || !book->sheet(QStringLiteral("Лист2"))) {
        if (book)
            Messages::warning(QStringLiteral("Шаблон Меню-требования не найден! Он должен находиться в файле \"") + kCookTemplate
                              + QStringLiteral("\" в папке \"Шаблоны\". Печать невозможна"));
        return QString();
    }
    if (!hasEaters(document.dayMenuId))
        return QString();
    const MenuReqPrintData data(*database, document);
    const int eaterTypeCount = static_cast<int>(data.fedEaterTypes().size());
    StatusReporter::current().setStatusText(kProgress + QStringLiteral("1%"));
    book->selectSheet(QStringLiteral("Лист1"));
    const CookTableLayout layout = FillCookTable(*book, data, eaterTypeCount, printBrut);
    StatusReporter::current().setStatusText(kProgress + QStringLiteral("100%"));
    FinishCookForm(*book, data, layout, eaterTypeCount, printBrut);
    return save(*book, QStringLiteral("Меню-требование для повара (") + WeightsWord(printBrut) + QStringLiteral(") на "), data.dayMenu().date, !notMsg);
}

void RegisterMenuReqPrintForms()
{
    menuReqPrintEntries().bPrint = [](const MenuReqPrintContext& context, long paramm, bool notMsg, bool printBrut) {
        const MenuReqPrintDocument doc = PrintDocumentOf(context.dayMenuId, context.savedId, context.storeId);
        if (paramm == 1)
            PrintCookForm(doc, notMsg, printBrut);
        else
            PrintMenuRequirementForm(doc, printBrut);
    };
}

}  // namespace menureqprint
