#include "logic/forms/statutory/StatutoryRun.h"

#include "platform/core/Messages.h"
#include "platform/core/StatusReporter.h"
#include "platform/sheet/Workbook.h"
#include "logic/forms/statutory/Form299Blocks.h"
#include "logic/forms/statutory/FormOkudBlocks.h"

#include <QFileInfo>

namespace statutory {

namespace {

const QString kNoTypes = QStringLiteral("Печать невозможна! Нет активных типов довольствующихся!");
const QString kNoCounts = QStringLiteral("Невозможно сформировать меню-требование! Укажите количество довольствующихся!");
const QString kCardCostNotice = QStringLiteral(
    "В Меню на день установлен расчет цен по плановым ценам технологических карт, однако данный тип расчета цен неприменим "
    "для меню-требования. Расчет цен будет выполнен по плановым ценам продуктов.");

}  // namespace

QString MissingTemplateMessage(const QString& templateFileName, bool fullStop)
{
    return QStringLiteral("Шаблон Меню-требования не найден! Он должен находиться в файле \"") + templateFileName +
           QStringLiteral("\" в папке \"Шаблоны\". Печать невозможна") + (fullStop ? QStringLiteral(".") : QString());
}

namespace {

// The checks both forms make before a workbook exists; the template's workbook when they pass.
std::unique_ptr<Workbook> OpenChecked(const StatutorySnapshot& snap, const StatutoryRunOptions& options, bool fullStop)
{
    StatusReporter::current().setStatusText(QStringLiteral("Идет создание печатной формы меню-требования..."));
    if (!QFileInfo::exists(options.templatePath)) {
        Messages::warning(MissingTemplateMessage(QFileInfo(options.templatePath).fileName(), fullStop));
        return nullptr;
    }
    if (snap.positiveTypeCount == 0) {
        Messages::warning(kNoTypes);
        return nullptr;
    }
    if (snap.positiveCountRows == 0) {
        Messages::warning(kNoCounts);
        return nullptr;
    }
    QString error;
    std::unique_ptr<Workbook> book = Workbook::open(options.templatePath, &error);
    if (!book) {
        Messages::warning(error);
        return nullptr;
    }
    book->selectSheet(QStringLiteral("Лист1"));
    return book;
}

}  // namespace

StatutoryRunResult BuildForm299(db::Database& database, const StatutoryRequest& request, const StatutoryRunOptions& options)
{
    StatutoryRunResult out;
    out.snapshot = LoadStatutoryHeader(database, request);
    StatutorySnapshot& snap = out.snapshot;
    if (snap.prices.cardCostNotice)
        Messages::info(kCardCostNotice);
    std::unique_ptr<Workbook> book = OpenChecked(snap, options, true);
    if (!book)
        return out;
    Worksheet& sheet = *book->activeSheet();
    const StatutoryFonts fonts = ReadStatutoryFonts();
    WriteHeader299(sheet, snap, fonts);

    LoadForm299Body(database, snap);
    const EaterBlockResult eaters = WriteEaterBlock299(sheet, snap, fonts);
    const int s = eaters.inserted;
    const int F = WriteDishColumns299(sheet, snap, fonts, s);
    const ChildColumnsResult children = WriteChildColumns299(sheet, snap, fonts, s, F);
    const int L = WriteStaffColumns299(sheet, fonts, s, F, children.nextColumn);
    const int Z = WriteProductRows299(sheet, snap, fonts, s, F, children.expenseColumn, L);
    WriteQuantities299(sheet, snap, fonts, s, F, Z);
    CloseForm299(*book, snap, fonts, s, F, L, Z, options.signatureBlock);
    out.book = std::move(book);
    return out;
}

StatutoryRunResult BuildFormOkud(db::Database& database, const StatutoryRequest& request, const StatutoryRunOptions& options)
{
    StatutoryRunResult out;
    if (options.askParameters && !options.askParameters())
        return out;
    out.snapshot = LoadStatutoryHeader(database, request);
    StatutorySnapshot& snap = out.snapshot;
    std::unique_ptr<Workbook> book = OpenChecked(snap, options, false);
    if (!book)
        return out;
    Worksheet& sheet = *book->activeSheet();
    const StatutoryFonts fonts = ReadStatutoryFonts();
    WriteHeaderOkud(sheet, snap, fonts);
    LoadFormOkudBody(database, snap);
    const int R = WriteEaterBlockOkud(sheet, snap, fonts);
    const OkudColumns columns = WriteHeaderColumnsOkud(sheet, snap, fonts, R);
    const OkudPagePlan plan = WriteProductRowsOkud(sheet, snap, fonts, R, columns);
    WriteQuantitiesOkud(sheet, snap, fonts, R, columns, plan);
    CloseFormOkud(*book, snap, fonts, R, columns, plan, options.signatureBlock);
    out.book = std::move(book);
    return out;
}

}  // namespace statutory
