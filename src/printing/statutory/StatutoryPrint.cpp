#include "printing/statutory/StatutoryPrint.h"

#include "data/common/AppState.h"
#include "data/common/DbAccess.h"
#include "logic/planning/MenuReqPrint.h"
#include "platform/core/StatusReporter.h"
#include "platform/sheet/Workbook.h"
#include "logic/forms/PrintOutput.h"
#include "printing/menureq/MenuReqPrintParametersDialog.h"
#include "logic/forms/menureq/MenuReqPrintCost.h"
#include "logic/forms/menureq/MenuReqPrintFrame.h"
#include "logic/forms/menureq/SignatureBlock.h"
#include "logic/forms/statutory/StatutoryRun.h"

namespace statutory {

namespace {

StatutoryRequest requestOf(const MenuReqPrintContext& context, bool gross)
{
    const menureqprint::MenuReqPrintDocument doc =
        menureqprint::PrintDocumentOf(context.dayMenuId, context.savedId, context.storeId);
    StatutoryRequest r;
    r.dayMenuId = doc.dayMenuId;
    r.savedId = doc.savedId;
    r.storeId = doc.storeId;
    r.typeMenuStatus = doc.typeMenuStatus;
    r.roundingDigits = doc.roundingDigits;
    r.gross = gross;
    r.actualCost = [doc](long long typeId, long long count, const QDate& date, long long savedId) {
        db::Database* database = currentDatabase();
        if (!database)
            return 0.0;
        menureqprint::PrintCostRequest cost;
        cost.dayMenuId = doc.dayMenuId;
        cost.eaterTypeId = typeId;
        cost.eaterCount = count;
        cost.menuDate = date;
        cost.savedId = savedId;
        cost.storeId = doc.storeId;
        cost.roundingDigits = doc.roundingDigits;
        return menureqprint::MenuRequirementCostForPrint(*database, cost);
    };
    return r;
}

// The form's template and its signatures, which stand from `firstColumn` on, right of the product
// columns that every page repeats; the form moves them on to its last page across, under its total.
StatutoryRunOptions optionsFor(const QString& templateName, int firstColumn)
{
    StatutoryRunOptions o;
    o.templatePath = PrintTemplatePath(templateName);
    o.signatureBlock = [firstColumn](Workbook& book, int row) {
        menureqprint::SignaturePlace place;
        place.column = firstColumn;
        place.line = 2;
        place.gap = 0;
        // The signatures sign the form's total: they stand on its page with the last product's line.
        place.withLastLine = true;
        if (db::Database* database = currentDatabase())
            menureqprint::PrintSignatureBlock(book, *database, row, place);
    };
    return o;
}

QString finish(StatutoryRunResult& run, const QString& prefix, bool notMsg)
{
    if (!run.book)
        return QString();
    const QString date = run.snapshot.date.isValid() ? run.snapshot.date.toString(QStringLiteral("dd.MM.yyyy")) : QString();
    Workbook& book = *run.book;
    const QString path = SavePrintForm(WorkbookPrintSaver(book),
                                                     prefix + date, QStringLiteral(".xlsx"),
                                                     PrintResultTexts::forKind(QStringLiteral("меню-требования ")),
                                                     !notMsg);
    return path;
}

}  // namespace

int ChosenMenuRequirementForm()
{
    const QVariant v = DbLookupValue(QStringLiteral("select schab from INF;"), QStringLiteral("schab"));
    return v.typeId() == QMetaType::QString ? 0 : v.toInt();
}

QString PrintForm299(const MenuReqPrintContext& context, bool notMsg, bool gross)
{
    db::Database* database = currentDatabase();
    if (!database || !menureqprint::HasLinesToPrint(context.savedId))
        return QString();
    StatutoryRunResult run = BuildForm299(*database, requestOf(context, gross), optionsFor(kTemplate299, 9));
    return finish(run, gross ? kPrefix299 : kPrefix299Net, notMsg);
}

QString PrintFormOkud0504202(const MenuReqPrintContext& context, bool notMsg, bool gross)
{
    db::Database* database = currentDatabase();
    if (!database || !menureqprint::HasLinesToPrint(context.savedId))
        return QString();
    StatutoryRunOptions options = optionsFor(kTemplateOkud, 8);
    options.askParameters = [] { return menureqprint::ShowPrintParameters(); };
    StatutoryRunResult run = BuildFormOkud(*database, requestOf(context, gross), options);
    return finish(run, gross ? kPrefixOkud : kPrefixOkudNet, notMsg);
}

void RegisterStatutoryForms()
{
    auto before = menuReqPrintEntries().bPrint;
    menuReqPrintEntries().bPrint = [before](const MenuReqPrintContext& context, long paramm, bool notMsg, bool printBrut) {
        if (paramm == 0) {
            const int form = ChosenMenuRequirementForm();
            if (form == 1) {
                PrintForm299(context, notMsg, printBrut);
                return;
            }
            if (form == 2) {
                PrintFormOkud0504202(context, notMsg, printBrut);
                return;
            }
        }
        if (before)
            before(context, paramm, notMsg, printBrut);
    };
}

}  // namespace statutory
