#include "logic/stock/OkCommand.h"

#include "data/common/Transactions.h"
#include "logic/stock/SettledBooksCheck.h"
#include "data/common/AppState.h"
#include "data/common/DbAccess.h"
#include "data/common/FailedAction.h"
#include "platform/db/DbError.h"
#include "data/common/WindowCodes.h"
#include "data/common/WindowRouter.h"
#include "platform/core/LongWork.h"
#include "platform/core/Messages.h"
#include "platform/core/StopPoint.h"
#include "platform/db/UnfinishedAction.h"
#include "platform/db/Database.h"
#include "platform/db/JetValue.h"
#include "logic/stock/BatchBalance.h"
#include "logic/stock/DayCost.h"
#include "logic/stock/DocumentTotal.h"
#include "logic/stock/HeaderForm.h"
#include "logic/stock/HeaderWriter.h"
#include "logic/stock/OrderDelivery.h"
#include "logic/stock/ReceiptUseByDates.h"
#include "logic/stock/ShortageReport.h"
#include "logic/stock/StoreDocumentHooks.h"
#include "logic/stock/StoreDocumentKinds.h"
#include "logic/stock/StoreDocumentState.h"
#include "logic/stock/menureq/MenuRequirementRoutines.h"

#include <QLocale>
#include <QStringList>
#include <optional>

namespace {

// The lookups of one row by its id, the `?` mark of `sql`.
long long lookupId(db::Database& database, const QString& sql, const QString& field, long long id)
{
    return static_cast<long long>(db::JetValue::toNumber(DbLookupValue(&database, sql, field, {id})).value_or(0.0));
}

QString lookupText(db::Database& database, const QString& sql, const QString& field, long long id)
{
    return db::JetValue::toText(DbLookupValue(&database, sql, field, {id}));
}

QDate lookupDate(db::Database& database, const QString& sql, const QString& field, long long id)
{
    const std::optional<double> d = db::JetValue::toDateNumber(DbLookupValue(&database, sql, field, {id}));
    return d ? db::JetValue::fromJetDate(*d).date() : QDate();
}

QDate formDate(const HeaderForm& form)
{
    const QDateTime v = form.dateTime(OkCommand::DateField);
    return v.isValid() ? v.date() : QDate();
}

// The user stopped a long re-issue: the document was not executed.
void showStopped()
{
    Messages::info(QStringLiteral("Выполнение документа прервано: документ и выданные после него документы остались без изменений."));
}

void showWriteFailure(const std::exception& error)
{
    // A full disk, a file that may not be written or is gone is named with the file; the press wrote nothing.
    if (FailedAction::tellFileFailure(error))
        return;
    Messages::show(HeaderWriter::writeFailureText(0, QString::fromUtf8(error.what())), MsgIcon::Warning);
}

// Runs `writes` in one transaction; false (after the message) when the database refused.
bool inTransaction(db::Database& database, const std::function<void()>& writes)
{
    try {
        RunInTransaction(database, writes);
        return true;
    } catch (const WorkStopped&) {
        showStopped();
        return false;
    } catch (const std::exception& error) {
        showWriteFailure(error);
        return false;
    }
}

// The approved issue documents drawing on the batches of receipt `receiptId`, with the earliest date.
struct Issues {
    QStringList names;
    QDate earliest;
};

Issues approvedIssuesOfReceipt(db::Database& database, long long receiptId)
{
    Issues issues;
    issues.names = BatchBalance::issuingDocuments(
        database, BoundSql{QStringLiteral("select id from storage where id_receipt=?"), {receiptId}}, true, &issues.earliest);
    return issues;
}

bool receiptApproved(db::Database& database, long long receiptId)
{
    return db::JetValue::toNumber(DbLookupValue(&database, QStringLiteral("select status from receipt where id=?"),
                                                QStringLiteral("status"), {receiptId}))
               .value_or(0.0) != 0;
}

// Step 1: the header, with a receipt's batches redated in the same transaction. `redated` tells
// whether a stored receipt got another date.
OkResult::Kind saveHeader(db::Database& database, StoreDocumentState& state, HeaderForm& form, bool& redated)
{
    redated = false;
    if (!state.documentChanged)
        return OkResult::Close;
    std::function<void(db::Database&)> redate;
    std::function<bool()> checked;
    bool useByDates = false;
    if (state.code == StoreKindReceipt && state.documentId > 0) {
        const QDate stored =
            lookupDate(database, QStringLiteral("select * from receipt where id=?"), QStringLiteral("rdate"), state.documentId);
        const QDate wanted = formDate(form);
        if (stored != wanted && wanted.isValid()) {
            redated = true;
            if (receiptApproved(database, state.documentId)) {
                const Issues issues = approvedIssuesOfReceipt(database, state.documentId);
                if (issues.earliest.isValid() && wanted > issues.earliest) {
                    Messages::warning(QStringLiteral("Дату прихода нельзя перенести на %1: продукты этого прихода уже "
                                                     "выданы документами: %2.")
                                          .arg(wanted.toString(QStringLiteral("dd.MM.yyyy")), issues.names.join(QStringLiteral(", "))));
                    form.focus(OkCommand::DateField);
                    return OkResult::StayOpen;
                }
            }
            // The batches' use-by dates follow the new day only when the user asks, once the header
            // has passed its checks.
            // A use-by date reckoned from an earlier day may fall before an issue already made from the
            // batch: the products would have been issued spoiled. The recalculation is then refused.
            checked = [&database, &useByDates, &form, receiptId = state.documentId, stored, wanted] {
                useByDates =
                    DbRecordCount(&database, QStringLiteral("select * from storage where id_receipt=? ;"), {receiptId}) != 0 &&
                    Messages::show(QStringLiteral("Пересчитать даты реализации продуктов?"), MsgIcon::Question, MsgButtons::YesNo,
                                   MsgAnswer::No) == MsgAnswer::Yes;
                if (!useByDates)
                    return true;
                const QStringList conflicts = ReceiptUseByConflicts(database, receiptId, stored, wanted);
                if (conflicts.isEmpty())
                    return true;
                Messages::warning(QStringLiteral("Даты реализации нельзя пересчитать от %1: продукты оказались бы выданы после "
                                                 "срока реализации:\n%2\nОтветьте \"Нет\" на вопрос о пересчете, чтобы перенести "
                                                 "приход с прежними датами реализации, или сначала измените эти документы.")
                                      .arg(wanted.toString(QStringLiteral("dd.MM.yyyy")), conflicts.join(QLatin1Char('\n'))));
                form.focus(OkCommand::DateField);
                return false;
            };
            const QDateTime time = form.dateTime(2);
            const long long receiptId = state.documentId;
            redate = [receiptId, stored, wanted, time, &useByDates](db::Database& db) {
                db.execute(QStringLiteral("update storage set rddate=?, rdtime=? where id_receipt=?"),
                           {wanted, time.isValid() ? QVariant(time.time().toString(QStringLiteral("HH:mm:ss"))) : QVariant(),
                            receiptId});
                if (useByDates)
                    RecalcReceiptUseByDates(db, receiptId, stored, wanted);
            };
        }
    }
    switch (HeaderWriter::save(database, state, form, redate, checked)) {
    case HeaderOutcome::Refused:
        return OkResult::StayOpen;
    case HeaderOutcome::CloseWithoutSaving:
        return OkResult::CloseWithoutSaving;
    case HeaderOutcome::Written:
        break;
    }
    state.pendingCopy = false;
    appState().pendingCopy = false;
    return OkResult::Close;
}

void closeWritten(StoreDocumentState& state)
{
    state.documentChanged = false;
    state.headerSaved = false;
    appState().dialogResult = true;
    appState().currentRecordId = state.headerId();
}

OkResult foodNorm(db::Database& database, StoreDocumentState& state, HeaderForm& form)
{
    if (state.copyRecord || state.pendingCopy)
        state.documentChanged = true;
    OkResult r;
    switch (HeaderWriter::save(database, state, form)) {
    case HeaderOutcome::Refused:
        return r;
    case HeaderOutcome::CloseWithoutSaving:
        r.kind = OkResult::CloseWithoutSaving;
        return r;
    case HeaderOutcome::Written:
        break;
    }
    state.copyRecord = false;
    state.pendingCopy = false;
    appState().pendingCopy = false;
    closeWritten(state);
    r.kind = OkResult::Close;
    return r;
}

QString statusQuestion(int code)
{
    const bool order = code == StoreKindOrder;
    const QString first = order ? QStringLiteral("Утвердить ") : QStringLiteral("Выполнить ");
    const QString second = order ? QStringLiteral("утвердить") : QStringLiteral("выполнить");
    return first + kindSingularCaption(code).toLower() + QStringLiteral("? \"Да\" - ") + second +
           QStringLiteral(", \"Нет\" - сохранить как черновик, \"Отмена\" - вернуться.");
}

// Every shortage asked; false when the user keeps the document a draft. `found` tells whether there
// was any.
bool acceptShortages(db::Database& database, int code, long long documentId, const QDate& date, bool& found)
{
    const std::vector<BatchShortage> shortages = BatchBalance::shortagesOnApproval(database, code, documentId, date);
    found = !shortages.empty();
    for (const BatchShortage& s : shortages)
        if (Messages::show(BatchBalance::shortageQuestion(s), MsgIcon::Warning, MsgButtons::YesNo, MsgAnswer::No) !=
            MsgAnswer::Yes)
            return false;
    return true;
}

// A receipt whose batches are already past their use-by date at its date is received only when the
// user agrees: such a batch is never issued and goes whole into the expired write-off.
bool acceptExpiredBatches(db::Database& database, long long receiptId, const QDate& date)
{
    if (!date.isValid())
        return true;
    QStringList expired;
    auto rs = database.openRecordset(QStringLiteral("select p.pname, s.quantity, e.ename, s.date_realization from (storage as s "
                                                    "left join products as p on p.id=s.id_product) left join ed_izmer as e on "
                                                    "e.id=s.id_ed_izmer where s.id_receipt=? and s.date_realization<? order by s.id"),
                                     db::RecordsetType::Snapshot, {receiptId, date});
    const QLocale ru(QLocale::Russian, QLocale::Russia);
    for (; !rs->eof(); rs->moveNext()) {
        const std::optional<double> useBy = db::JetValue::toDateNumber(rs->value(3));
        expired << QStringLiteral("Срок реализации партии продукта \"%1\" (%2 %3) истек %4, раньше даты прихода %5.")
                       .arg(db::JetValue::toText(rs->value(0)),
                            ru.toString(db::JetValue::toNumber(rs->value(1)).value_or(0.0), 'f', 3).remove(QChar(0xA0)),
                            db::JetValue::toText(rs->value(2)),
                            useBy ? db::JetValue::fromJetDate(*useBy).date().toString(QStringLiteral("dd.MM.yyyy")) : QString(),
                            date.toString(QStringLiteral("dd.MM.yyyy")));
    }
    rs.reset();
    if (expired.isEmpty())
        return true;
    return Messages::show(expired.join(QLatin1Char('\n')) +
                              QStringLiteral("\nТакая партия не выдается в расход и будет предложена к списанию. Выполнить приход?"),
                          MsgIcon::Warning, MsgButtons::YesNo, MsgAnswer::No) == MsgAnswer::Yes;
}

// The writes of an executed expense: the other menu-requirements of its day menu and their expenses go
// back to drafts, its own menu-requirement and the day menu are approved.
void approveExpenseLinks(db::Database& database, long long expenseId, long long dayMenuId)
{
    if (dayMenuId > 0) {
        auto rs = database.openRecordset(QStringLiteral("select menutr.idm, id_ex from menutr,menutm where "
                                                        "menutm.idm=menutr.idm and  menutm.id_day_menu=? and id_ex<>?"),
                                         db::RecordsetType::Snapshot, {dayMenuId, expenseId});
        QList<long long> requirements, expenses;
        for (; !rs->eof(); rs->moveNext()) {
            requirements << rs->value(0).toLongLong();
            expenses << rs->value(1).toLongLong();
        }
        rs.reset();
        for (long long e : expenses)
            database.execute(QStringLiteral("update expence_docum set status=0 where id=?"), {e});
        for (long long m : requirements)
            database.execute(QStringLiteral("update menutr set status=0 where idm=?"), {m});
    }
    database.execute(QStringLiteral("update menutr set status=-1 where id_ex=?"), {expenseId});
    // The menu-requirement costs what the expense issued now (the day's total below rewrites the cost of
    // the day's menu-requirements with it).
    if (dayMenuId <= 0)
        WriteMenuRequirementCostsOfExpense(database, expenseId);
    if (dayMenuId > 0) {
        database.execute(QStringLiteral("update day_menu set status=-1 where id=?"), {dayMenuId});
        // The day is priced by the menu-requirement now approved: its stored total follows.
        WriteDocumentTotal(database, StoreKindDayMenu, dayMenuId);
    }
}

void draftExpenseLinks(db::Database& database, long long expenseId, long long dayMenuId)
{
    database.execute(QStringLiteral("update menutr set status=0 where id_ex=?"), {expenseId});
    // Nothing is issued now: the menu-requirement costs its planned cost again (with the day's total
    // below where it has a day menu).
    if (dayMenuId <= 0)
        WriteMenuRequirementCostsOfExpense(database, expenseId);
    // The day menu is the one the menu-requirement belongs to (found by its link, not by its number,
    // which repeats from year to year).
    if (dayMenuId > 0) {
        database.execute(QStringLiteral("update day_menu set status=0 where id=?"), {dayMenuId});
        // A day no longer issued is priced by its tech cards again: its stored total follows.
        WriteDocumentTotal(database, StoreKindDayMenu, dayMenuId);
    }
}

// What an issue document (an expense or a write-off) dated `date` could not issue, as the report names it.
ShortageReport shortageReport(db::Database& database, int code, long long documentId, const QDate& date,
                              const std::vector<ProductShortage>& missing)
{
    ShortageReport report;
    if (missing.empty())
        return report;
    const StoreKind* kind = storeKind(code);
    report.title = QStringLiteral("%1 № %2 от %3 выполнен не полностью: на складе нет столько продуктов. Выдано только то, "
                                  "что есть на складе:")
                       .arg(kindSingularCaption(code),
                            lookupText(database, QStringLiteral("select * from %1 where id=?").arg(kind->headerTable),
                                       QStringLiteral("№docum"), documentId),
                            date.toString(QStringLiteral("dd.MM.yyyy")));
    report.rows = missing;
    return report;
}

// What an issue's press shows once it is stored: what it could not issue and the documents issued anew.
std::function<void()> issueReports(const ShortageReport& report, const ReissueReport& reissued)
{
    return [report, reissued] {
        if (!report.empty())
            ShowShortageReport(report);
        if (!reissued.empty())
            ShowReportTable(ReissueTable(reissued, QStringLiteral("Выданы заново документы:")));
    };
}

// A receipt to be executed has lines, and a supplier unless the user goes on without one; false after
// the refusal or a "Нет" (the window stays open).
bool receiptReadyToExecute(db::Database& database, const StoreDocumentState& state, HeaderForm& form)
{
    if (DbRecordCount(&database, QStringLiteral("select id from storage where id_receipt=?"), {state.documentId}) == 0) {
        Messages::warning(QStringLiteral("В приходе нет ни одной строки. Добавьте продукты (\"Новая строка\") или сохраните "
                                         "приход как черновик."));
        return false;
    }
    if (lookupId(database, QStringLiteral("select id_supplier from receipt where id=?"), QStringLiteral("id_supplier"),
                 state.documentId) < 1) {
        if (Messages::show(QStringLiteral("Не выбран поставщик. Выполнить приход без поставщика?"), MsgIcon::Warning,
                           MsgButtons::YesNo, MsgAnswer::No) != MsgAnswer::Yes) {
            form.focus(OkCommand::SupplierField);
            return false;
        }
    }
    return true;
}

OkResult storeDocument(db::Database& database, StoreDocumentState& state, HeaderForm& form, bool redated)
{
    OkResult r;
    const StoreKind* kind = storeKind(state.code);
    const long long id = state.documentId;
    AppState& app = appState();
    // Only an expense is the expense of a menu-requirement: a receipt, a write-off or an order whose id
    // equals some day's expense id has no day menu, and leaves the day menu being worked on alone.
    const long long dayMenu =
        state.code == StoreKindExpense
            ? lookupId(database, QStringLiteral("SELECT * from menutr, menutm where menutr.idm=menutm.idm and id_ex=?;"),
                       QStringLiteral("id_day_menu"), id)
            : 0;
    if (state.code == StoreKindExpense)
        app.currentDayMenuId = dayMenu;

    const MsgAnswer answer =
        Messages::show(statusQuestion(state.code), MsgIcon::Question, MsgButtons::YesNoCancel, MsgAnswer::Yes);
    if (answer == MsgAnswer::Cancel)
        return r;
    const QDate date = lookupDate(database, QStringLiteral("select * from %1 where id=?").arg(kind->headerTable), kind->dateField, id);
    bool execute = answer == MsgAnswer::Yes;
    bool shortagesFound = false;
    // A draft expense of a day menu holds the need its menu-requirement was saved with: once the day menu
    // has changed since, executing it would issue a need the day no longer has. It is issued from the
    // menu-requirement, recounted, instead.
    if (execute && state.code == StoreKindExpense && dayMenu > 0 &&
        lookupId(database, QStringLiteral("select * from expence_docum where id=?"), QStringLiteral("status"), id) == 0) {
        const long long saved = lookupId(database, QStringLiteral("select * from menutr where id_ex=?"), QStringLiteral("idm"), id);
        const auto answers = storeDocumentHooks().savedAnswersDayMenu;
        if (saved > 0 && answers && !answers(database, saved, dayMenu)) {
            Messages::warning(QStringLiteral("Расход не выполнен: меню на день изменилось после того, как было рассчитано его "
                                             "меню-требование, и строки этого расхода выдают прежнюю потребность. Откройте "
                                             "меню-требование, обновите его («Обновить МТ») и выполните расход из него."));
            return r;
        }
    }
    if (execute && state.code == StoreKindReceipt && !receiptReadyToExecute(database, state, form))
        return r;
    if (execute && (state.code == StoreKindExpense || state.code == StoreKindWriteOff))
        execute = acceptShortages(database, state.code, id, date, shortagesFound);
    if (execute && state.code == StoreKindReceipt && !acceptExpiredBatches(database, id, date))
        return r;

    if (!execute && state.code == StoreKindReceipt && receiptApproved(database, id)) {
        const Issues issues = approvedIssuesOfReceipt(database, id);
        if (!issues.names.isEmpty()) {
            Messages::warning(QStringLiteral("Приход нельзя сохранить как черновик: продукты этого прихода уже выданы "
                                             "документами: %1.")
                                  .arg(issues.names.join(QStringLiteral(", "))));
            return r;
        }
    }

    // An executed expense of a day menu made a draft takes the day's issue back: the day menu asks so
    // before it becomes a draft, and so does its expense.
    if (!execute && state.code == StoreKindExpense && dayMenu > 0 &&
        lookupId(database, QStringLiteral("select * from expence_docum where id=?"), QStringLiteral("status"), id) != 0 &&
        !DayMenuDraftAgreed(database, dayMenu))
        return r;

    // Going on despite shortages issues what the store holds, never more. An executed document dated D
    // has what the store held on D: the approved documents dated later that took it are issued anew in
    // the same transaction, after the user has been told which.
    std::vector<ProductShortage> missing;
    ReissueReport reissued;
    const auto settle = storeDocumentHooks().settleIssueLines;
    // A receipt approved before and kept on its day changes no stock by this press: its corrected lines
    // issued anew what they changed as they were stored.
    const bool stockUnchanged = state.code == StoreKindReceipt && !redated && receiptApproved(database, id);
    const auto reissue = execute && kind->movesStock() && !stockUnchanged ? storeDocumentHooks().reissueLaterDocuments : nullptr;
    // A kill before the press is stored leaves the document as it was; the next start of the file says so.
    std::optional<UnfinishedAction> underWay;
    const QString named = QStringLiteral("«%1 № %2 от %3»")
                              .arg(kindSingularCaption(state.code),
                                   lookupText(database, QStringLiteral("select * from %1 where id=?").arg(kind->headerTable),
                                              QStringLiteral("№docum"), id),
                                   date.toString(QStringLiteral("dd.MM.yyyy")));
    const bool wasApproved =
        lookupId(database, QStringLiteral("select * from %1 where id=?").arg(kind->headerTable), QStringLiteral("status"), id) != 0;
    if (execute)
        underWay.emplace(QStringLiteral("выполнение документа ") + named,
                         stockUnchanged || wasApproved ? QStringLiteral("документ и остатки на складе остались прежними")
                                                       : QStringLiteral("документ остался черновиком, остатки на складе — прежними"),
                         database.path());
    else if (wasApproved && kind->movesStock())
        underWay.emplace(QStringLiteral("отмена выполнения документа ") + named,
                         QStringLiteral("документ остался выполненным, остатки на складе — прежними"), database.path());
    const auto writes = [&] {
        if (execute && shortagesFound && settle)
            missing = settle(state.code, id, date);
        // The document's own status first: the day menu an expense issues is priced by whether it is executed.
        database.execute(QStringLiteral("update %1 set status=? where id=?").arg(kind->headerTable), {execute ? -1 : 0, id});
        if (state.code == StoreKindExpense) {
            if (execute)
                approveExpenseLinks(database, id, dayMenu);
            else
                draftExpenseLinks(database, id, dayMenu);
        }
        if (state.code == StoreKindReceipt)
            UpdateOrderDelivery(database, id);
        if (state.code == StoreKindOrder)
            UpdateDeliveryOfOrder(database, id);
        if (reissue && date.isValid())
            reissued = reissue(state.code, id, date);
    };
    if (reissue && date.isValid()) {
        // The approval and the re-issue it makes are done once, inside the press's transaction: what it
        // changed is put to the user before anything is stored, and "Нет" undoes it with the rest of
        // the press (the window stays open).
        try {
            writes();
        } catch (const WorkStopped&) {
            showStopped();
            return r;
        } catch (const std::exception& error) {
            showWriteFailure(error);
            return r;
        }
        if (!reissued.empty() && !Messages::askYesNo(ReissueQuestion(reissued, date)))
            return r;
    } else if (!inTransaction(database, writes)) {
        return r;
    }
    r.afterCommit = issueReports(shortageReport(database, state.code, id, date, missing), reissued);

    closeWritten(state);
    r.kind = OkResult::Close;
    const int code = state.code;
    const bool fromMenuRequirement = app.expenseFromMenuReq;
    r.afterClose = [code, execute, fromMenuRequirement] {
        AppState& app = appState();
        // The later documents were issued anew with the approval; a draft re-issues nothing.
        if (execute && (code == StoreKindExpense || code == StoreKindReceipt || code == StoreKindWriteOff))
            app.batchRecalcNeeded = false;
        if (!execute && code == StoreKindExpense && fromMenuRequirement) {
            app.windowCode = KindMenuRequirements;
            OpenReferenceWindow(false);
        }
    };
    return r;
}

bool hasEaterCounts(db::Database& database, long long dayMenuId)
{
    const QVariant q = DbLookupValue(&database,
                                     QStringLiteral("select sum(quantity) as q from day_menu_point as d,quantity_eating as q "
                                                    "where q.id_day_menu_point=d.id and d.id_day_menu=?;"),
                                     QStringLiteral("q"), {dayMenuId});
    return db::JetValue::toNumber(q).value_or(0.0) != 0;
}

// Whether expense `expenseId` was made from an approved menu-requirement.
bool fromMenuRequirement(db::Database& database, long long expenseId)
{
    return DbRecordCount(&database, QStringLiteral("select idm from menutr where id_ex=? and status=-1"), {expenseId}) > 0;
}

// What the day menu's press stored of its date, when it was put to the user, and what the expenses
// moved with it re-issued.
struct DayMenuDates {
    bool asked = false;
    QString doneAs;
    std::function<void()> reports;
};

// The day menu's date `date` kept in step with its expense, inside the press's transaction: when the
// expense of its first menu-requirement is dated otherwise, the user chooses between moving every
// linked menu-requirement and expense to `date` and keeping the day menu on the expense's date. An
// approved expense moved takes the checks and the re-issue the OK of its own editor makes when its date
// changes: every batch must be received by the new date and not be past its use-by date there (each
// shortage asked, «Да» issuing what the store holds on that day from the product's other batches), and
// the approved documents dated after it that took what it now needs are issued anew, put to the user in
// one question. False after a «Нет» to any of them: the press is then not stored.
bool keepDayMenuDates(db::Database& database, long long dayMenuId, const QDate& date, DayMenuDates& out)
{
    const long long expenseId =
        lookupId(database, QStringLiteral("select * from menutm, menutr where id_day_menu=? and menutr.idm=menutm.idm"),
                 QStringLiteral("id_ex"), dayMenuId);
    const QDate expenseDate =
        expenseId >= 1 ? lookupDate(database, QStringLiteral("select * from expence_docum where id=?"), QStringLiteral("ddate"), expenseId)
                       : QDate();
    QDate kept = date;
    if (date.isValid() && expenseDate.isValid() && expenseDate != date) {
        // Up to the commit of the press, a kill leaves every date as it was; the next start says so.
        const QString was = expenseDate.toString(QStringLiteral("dd.MM.yyyy"));
        const QString now = date.toString(QStringLiteral("dd.MM.yyyy"));
        out.asked = true;
        UnfinishedAction underWay(QStringLiteral("изменение даты меню на день с %1 на %2").arg(was, now),
                                  QStringLiteral("даты меню на день, его меню-требований и расходов остались прежними"), database.path());
        const bool change = Messages::show(
                                QStringLiteral("Дата утвержденного документа меню на день должна соответствовать дате "
                                               "утвержденного документа расхода. Изменить дату у всех связанных "
                                               "документов? \"Да\" - изменить, \"Нет\" - оставить прежней."),
                                MsgIcon::Question, MsgButtons::YesNo) == MsgAnswer::Yes;
        if (change) {
            QList<long long> moved;   // the approved expenses that were dated otherwise
            auto rs = database.openRecordset(
                QStringLiteral("select menutm.idm, id_ex from menutm,menutr where menutm.idm=menutr.idm and id_day_menu=?"),
                db::RecordsetType::Snapshot, {dayMenuId});
            for (; !rs->eof(); rs->moveNext()) {
                const long long requirement = rs->value(0).toLongLong(), expense = rs->value(1).toLongLong();
                if (expense > 0 && !moved.contains(expense) &&
                    lookupId(database, QStringLiteral("select * from expence_docum where id=?"), QStringLiteral("status"), expense) != 0 &&
                    lookupDate(database, QStringLiteral("select * from expence_docum where id=?"), QStringLiteral("ddate"), expense) != date)
                    moved << expense;
                database.execute(QStringLiteral("update expence_docum set ddate=? where id=?"), {date, expense});
                database.execute(QStringLiteral("update menutr set [date]=?, date_m=? where idm=?"), {date, date, requirement});
            }
            rs.reset();
            const auto settle = storeDocumentHooks().settleIssueLines;
            const auto reissue = storeDocumentHooks().reissueLaterDocuments;
            ShortageReport report;
            ReissueReport reissued;
            // Each moved expense is issued anew on its new day, as any re-issue issues it: one made from
            // a menu-requirement gives the day's need from what the store holds then, not its old lines,
            // so that is issued first (inside the press, undone by a «Нет») and what the day's need lacks
            // there is what is asked. Another expense keeps its lines, and what their batches lack there
            // is asked. Each is asked once for all the expenses, not a question per batch or product.
            std::map<long long, std::vector<ProductShortage>> issuedAnew;
            std::vector<ProductShortage> lacking;
            std::vector<BatchShortage> shortages;
            QList<long long> shortOnes;
            for (long long expense : moved) {
                if (settle && fromMenuRequirement(database, expense)) {
                    const std::vector<ProductShortage>& missing = issuedAnew[expense] = settle(StoreKindExpense, expense, date);
                    lacking.insert(lacking.end(), missing.begin(), missing.end());
                    continue;
                }
                const std::vector<BatchShortage> missing = BatchBalance::shortagesOnApproval(database, StoreKindExpense, expense, date);
                if (!missing.empty())
                    shortOnes << expense;
                shortages.insert(shortages.end(), missing.begin(), missing.end());
            }
            if (!lacking.empty()
                && Messages::show(DayNeedShortageQuestion(lacking), MsgIcon::Warning, MsgButtons::YesNo, MsgAnswer::No) != MsgAnswer::Yes)
                return false;
            if (!shortages.empty()
                && Messages::show(BatchBalance::shortagesQuestion(shortages), MsgIcon::Warning, MsgButtons::YesNo, MsgAnswer::No) != MsgAnswer::Yes)
                return false;
            for (long long expense : moved) {
                const auto anew = issuedAnew.find(expense);
                if (anew != issuedAnew.end() || (shortOnes.contains(expense) && settle)) {
                    const ShortageReport missing = shortageReport(database, StoreKindExpense, expense, date,
                                                                  anew != issuedAnew.end() ? anew->second
                                                                                           : settle(StoreKindExpense, expense, date));
                    if (report.empty())
                        report.title = missing.title;
                    report.rows.insert(report.rows.end(), missing.rows.begin(), missing.rows.end());
                }
                if (reissue) {
                    const ReissueReport more = reissue(StoreKindExpense, expense, date);
                    reissued.documents << more.documents;
                    reissued.changes.insert(reissued.changes.end(), more.changes.begin(), more.changes.end());
                }
            }
            if (!reissued.empty() && !Messages::askYesNo(ReissueQuestion(reissued, date)))
                return false;
            out.reports = issueReports(report, reissued);
            out.doneAs = QStringLiteral("меню на день, его меню-требования и расходы — с датой %1").arg(now);
        } else {
            kept = expenseDate;
            out.doneAs = QStringLiteral("меню на день — с датой %1, как его расходы").arg(was);
        }
    }
    // The header as written holds the date of the form; kept otherwise, the day menu's total follows it.
    if (kept.isValid() &&
        kept != lookupDate(database, QStringLiteral("select * from day_menu where id=?"), QStringLiteral("ddate"), dayMenuId)) {
        database.execute(QStringLiteral("update day_menu set ddate=? where id=?"), {kept, dayMenuId});
        WriteDocumentTotal(database, StoreKindDayMenu, dayMenuId);
    }
    return true;
}

// The day menu `dayMenuId` and every menu-requirement and expense of it become drafts: what they issued
// goes back to the store. A day that was issued is priced by its tech cards once it is a draft: its
// stored total follows. Runs in the caller's transaction; throws db::DbError.
void takeDayIssueBack(db::Database& database, long long dayMenuId)
{
    const bool wasIssued = DbRecordCount(&database,
                                         QStringLiteral("select menutr.idm from menutm, menutr where menutm.idm=menutr.idm and "
                                                        "menutm.id_day_menu=? and menutr.status<>0"),
                                         {dayMenuId}) > 0;
    auto rs = database.openRecordset(QStringLiteral("select menutr.idm, id_ex from menutm, menutr where menutm.idm=menutr.idm and "
                                                    "menutm.id_day_menu=?"),
                                     db::RecordsetType::Snapshot, {dayMenuId});
    QList<std::pair<long long, long long>> documents;
    for (; !rs->eof(); rs->moveNext())
        documents << std::pair{rs->value(0).toLongLong(), rs->value(1).toLongLong()};
    rs.reset();
    for (const auto& [requirement, expense] : documents) {
        database.execute(QStringLiteral("update menutr set status=0 where idm=?"), {requirement});
        if (expense != 0)
            database.execute(QStringLiteral("update expence_docum set status=0 where id=?"), {expense});
    }
    database.execute(QStringLiteral("update day_menu set status=0 where id=?"), {dayMenuId});
    // Nothing of the day is issued now: its total and its menu-requirements' cost are the planned cost,
    // whatever lines their draft expenses still hold.
    if (wasIssued)
        WriteDocumentTotal(database, StoreKindDayMenu, dayMenuId);
}

// After the day menu's window has closed: the work copy of the menu-requirement and its window.
void dayMenuIntoMenuRequirement(long long dayMenuId)
{
    db::Database* database = currentDatabase();
    if (!database)
        return;
    AppState& app = appState();
    app.dialogResult = true;
    app.currentDayMenuId = dayMenuId;
    app.currentRecordId = 0;

    // A day menu has one menu-requirement window: open, it is brought forward, never a second one made.
    if (BringDocumentWindowForward(WindowClass::MenuRequirementWindow, dayMenuId))
        return;
    StoreDocumentHooks& hooks = storeDocumentHooks();
    const QString saved = QStringLiteral("select * from menutm where id_day_menu=?;");
    const long long savedCount = DbRecordCount(database, saved, {dayMenuId});
    bool fresh = savedCount == 0;
    if (!fresh)
        fresh = RecountOfDayMenuRequirementChosen(dayMenuId);
    // A work copy that could not be made (the user has been told why) opens no window to issue from.
    if (fresh) {
        if (hooks.computeMenuRequirement && !hooks.computeMenuRequirement())
            return;
    } else if (savedCount > 1) {
        long long chosen = -1;
        app.selectedId = -1;
        if (!hooks.chooseMenuRequirement || !hooks.chooseMenuRequirement(chosen))
            return;
        if (chosen == -1) {
            Messages::show(QStringLiteral("Не был выбран документ меню-требования."), MsgIcon::Warning);
            return;
        }
        app.currentRecordId = chosen;
        if (hooks.fillMenuRequirementFromStock && !hooks.fillMenuRequirementFromStock())
            return;
    } else {
        app.currentRecordId = lookupId(*database, saved, QStringLiteral("idm"), dayMenuId);
        if (hooks.fillMenuRequirementFromStock && !hooks.fillMenuRequirementFromStock())
            return;
    }
    app.windowCode = KindMenuRequirement;
    app.openerWindowCode = KindMenuRequirement;
    OpenReferenceWindow(false);
}

OkResult dayMenu(db::Database& database, StoreDocumentState& state, HeaderForm& form)
{
    OkResult r;
    const MsgAnswer answer = Messages::show(
        QStringLiteral("Открыть меню-требование? \"Да\" - открыть, \"Нет\" - сохранить меню на день как черновик, "
                       "\"Отмена\" - вернуться."),
        MsgIcon::Question, MsgButtons::YesNoCancel, MsgAnswer::Yes);
    if (answer == MsgAnswer::Cancel)
        return r;
    const long long dayMenuId = state.dayMenuId;
    AppState& app = appState();
    if (answer == MsgAnswer::No) {
        // A draft day menu takes back what its menu-requirements issued: that changes the books, so the
        // user is asked first, with the documents named.
        if (!DayMenuDraftAgreed(database, dayMenuId))
            return r;
        if (!inTransaction(database, [&] { takeDayIssueBack(database, dayMenuId); }))
            return r;
        closeWritten(state);
        r.kind = OkResult::Close;
        return r;
    }

    const QDate date = formDate(form);
    StoreDocumentHooks& hooks = storeDocumentHooks();
    // A day menu without eaters goes no further: nothing is written off for it either.
    if (!hasEaterCounts(database, dayMenuId)) {
        Messages::show(QStringLiteral("Сначала введите количество питающихся."), MsgIcon::Warning);
        return r;
    }
    // An issued day whose dishes or counts the editor changed is changed only through the day's own
    // question, before anything else is asked or written: «Да» keeps the change with the issue taken back
    // (the day and its documents drafts, the products back in store), so that its menu-requirement is
    // issued again from the day as it now stands; «Нет» leaves the window open with the change still
    // held and the file as it was.
    if (state.dayLinesChanged && !ApprovedOfDayMenu(database, dayMenuId).isEmpty()) {
        if (!DayMenuDraftAgreed(database, dayMenuId))
            return r;
        takeDayIssueBack(database, dayMenuId);
    }
    const bool autoWriteOffOff =
        db::JetValue::toNumber(DbLookupValue(&database, QStringLiteral("select * from inf"), QStringLiteral("AvtSpis")))
            .value_or(0.0) != 0;
    // The write-off is held for its editor: left there without saving, it goes as if never written.
    std::optional<HeldForEditor> held;
    if (!autoWriteOffOff && hooks.writeOffExpiredStock && hooks.showDocument)
        held.emplace(database);
    if (held && !hooks.writeOffExpiredStock(date)) {
        held->discard();
    } else if (held) {
        const long long savedRecord = app.currentRecordId;
        // The write-off was written to be shown: left with "Отмена" (and "Нет" to keeping it), it goes again.
        app.documentJustMade = true;
        hooks.showDocument(StoreKindWriteOff, app.expiredWriteOffId);
        app.documentJustMade = false;
        app.windowCode = StoreKindDayMenu;
        app.currentRecordId = savedRecord;
    }
    // The day menu's date and its expenses' are settled with the user before anything is stored.
    DayMenuDates dates;
    if (!keepDayMenuDates(database, dayMenuId, date, dates)) {
        r.headerAsStored = dates.asked;
        form.focus(OkCommand::DateField);
        return r;
    }
    state.documentChanged = false;
    state.headerSaved = false;
    r.kind = OkResult::Close;
    r.doneAs = dates.doneAs;
    if (dates.asked)
        r.afterCommit = [reports = dates.reports] {
            StopPoint("day-menu-dates-stored");
            if (reports)
                reports();
        };
    r.afterClose = [dayMenuId] { dayMenuIntoMenuRequirement(dayMenuId); };
    return r;
}

}  // namespace

namespace {

OkResult press(db::Database& database, StoreDocumentState& state, HeaderForm& form)
{
    OkResult r;
    bool redated = false;
    const OkResult::Kind header = saveHeader(database, state, form, redated);
    if (header != OkResult::Close) {
        r.kind = header;
        return r;
    }
    switch (state.code) {
    case StoreKindFoodNorms:
        return foodNorm(database, state, form);
    case StoreKindDayMenu:
        return dayMenu(database, state, form);
    default:
        return storeDocument(database, state, form, redated);
    }
}

} // namespace

OkResult OkCommand::run(db::Database& database, StoreDocumentState& state, HeaderForm& form)
{
    // The press is one transaction: what a refusal, a failed write or "Отмена" at a question ends is
    // rolled back whole, the header written before the question included, and the document's state is
    // the one before the press.
    const StoreDocumentState before = state;
    const bool pendingCopy = appState().pendingCopy;
    const auto restore = [&] {
        state = before;
        appState().pendingCopy = pendingCopy;
    };
    OkResult r;
    // The press is marked from its first write to its commit, a question on the way included (the one of
    // a new period's balances); the document's own step gives the words when it changes the books.
    UnfinishedAction pressing(QString(), QString(), database.path());
    database.beginTrans();
    try {
        // What the press changes of settled books (the balances a new period's file was given, a settled
        // inventory's books) is put to the user before it is kept.
        SettledBooksCheck settled(database, StoreDocumentChange(database, state.code, state.headerId(), formDate(form)));
        r = press(database, state, form);
        if (r.kind != OkResult::StayOpen && !settled.keep()) {
            r = OkResult{};
            r.headerAsStored = true;
        }
        if (r.kind == OkResult::StayOpen) {
            database.rollback();
            restore();
        } else {
            // The commit stores the press: what follows (the reports shown) cannot make it look undone.
            if (database.transactionLevel() == 1)
                pressing.storedByNextCommit(r.doneAs);
            database.commitTrans();
        }
    } catch (const std::exception& error) {
        try {
            database.rollback();
        } catch (const std::exception&) {
        }
        restore();
        if (dynamic_cast<const WorkStopped*>(&error))
            showStopped();
        else
            showWriteFailure(error);
        r = OkResult{};
        return r;
    }
    if (r.afterCommit && !NoticesAfterAction::hold(r.afterCommit))
        r.afterCommit();
    return r;
}

namespace {
NoticesAfterAction* liveNotices = nullptr;
}  // namespace

NoticesAfterAction::NoticesAfterAction() : m_outer(liveNotices)
{
    liveNotices = this;
}

NoticesAfterAction::~NoticesAfterAction()
{
    liveNotices = m_outer;
}

void NoticesAfterAction::show()
{
    std::vector<std::function<void()>> held;
    held.swap(m_held);
    for (const auto& notice : held)
        notice();
}

bool NoticesAfterAction::hold(const std::function<void()>& notice)
{
    if (!liveNotices)
        return false;
    liveNotices->m_held.push_back(notice);
    return true;
}


bool DayMenuDraftAgreed(db::Database& database, long long dayMenuId)
{
    const QStringList approved = ApprovedOfDayMenu(database, dayMenuId);
    return approved.isEmpty() ||
           Messages::show(QStringLiteral("Меню на день станет черновиком, и будет отменено выполнение документов: %1. Продукты, "
                                         "выданные по ним, вернутся на склад. Продолжить? \"Да\" – сделать меню на день и документы черновиками, "
                                         "\"Нет\" – ничего не менять: документы остаются выполненными.")
                              .arg(approved.join(QStringLiteral(", "))),
                          MsgIcon::Question, MsgButtons::YesNo, MsgAnswer::No) == MsgAnswer::Yes;
}

QStringList ApprovedOfDayMenu(db::Database& database, long long dayMenuId, long long besidesSavedId)
{
    QStringList names;
    auto rs = database.openRecordset(QStringLiteral("select menutr.status, menutr.nom_m, menutr.[date], menutr.id_ex from menutm, menutr "
                                                    "where menutm.idm=menutr.idm and menutm.id_day_menu=? and menutr.idm<>? order by "
                                                    "menutr.idm"),
                                     db::RecordsetType::Snapshot, {dayMenuId, besidesSavedId > 0 ? besidesSavedId : 0});
    for (; !rs->eof(); rs->moveNext()) {
        if (db::JetValue::toNumber(rs->value(0)).value_or(0) != 0) {
            const QString number = db::JetValue::toText(rs->value(1)).trimmed();
            const QDate date = rs->value(2).toDateTime().date();
            names << QStringLiteral("Меню-требование%1%2")
                         .arg(number.isEmpty() ? QString() : QStringLiteral(" № ") + number,
                              date.isValid() ? QStringLiteral(" от ") + date.toString(QStringLiteral("dd.MM.yyyy")) : QString());
        }
        const long long expense = static_cast<long long>(db::JetValue::toNumber(rs->value(3)).value_or(0));
        if (expense != 0 &&
            db::JetValue::toNumber(DbLookupValue(&database, QStringLiteral("select status from expence_docum where id=?"),
                                                 QStringLiteral("status"), {expense}))
                    .value_or(0) != 0)
            names << StoreDocumentName(database, 22, expense);
    }
    return names;
}
