#include "printing/statutory/StatutoryRun.h"

#include "platform/core/Messages.h"
#include "platform/core/StatusReporter.h"
#include "platform/sheet/Workbook.h"
#include "printing/statutory/Form299Blocks.h"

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

StatutoryRunResult BuildForm299(db::Database& database, const StatutoryRequest& request, const StatutoryRunOptions& options)
{
    StatutoryRunResult out;
    out.snapshot = LoadStatutoryHeader(database, request);
    StatutorySnapshot& snap = out.snapshot;
    if (snap.prices.cardCostNotice)
        Messages::info(kCardCostNotice);
    StatusReporter::current().setStatusText(QStringLiteral("Идет создание печатной формы меню-требования..."));
    if (!QFileInfo::exists(options.templatePath)) {
        Messages::warning(MissingTemplateMessage(QFileInfo(options.templatePath).fileName(), true));
        return out;
    }
    if (snap.positiveTypeCount == 0) {
        Messages::warning(kNoTypes);
        return out;
    }
    if (snap.positiveCountRows == 0) {
        Messages::warning(kNoCounts);
        return out;
    }
    QString error;
    std::unique_ptr<Workbook> book = Workbook::open(options.templatePath, &error);
    if (!book) {
        Messages::info(error);
        return out;
    }
    book->selectSheet(QStringLiteral("Лист1"));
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
    WriteQuantities299(sheet, snap, fonts, s, F, Z, options.printBrut);
    CloseForm299(*book, snap, fonts, s, F, L, Z, options.signatureBlock);
    out.book = std::move(book);
    return out;
}

}  // namespace statutory
