#include "records/saving/SaveSequence.h"

#include "platform/core/StopPoint.h"

#include "data/common/AppState.h"
#include "data/common/DbAccess.h"
#include "data/common/FailedAction.h"
#include "data/common/WindowCodes.h"
#include "platform/core/Messages.h"
#include "platform/db/Database.h"
#include "platform/db/DatabaseFile.h"
#include "platform/db/DbError.h"
#include "platform/db/Recordset.h"
#include "logic/records/FieldInputRules.h"
#include "logic/records/RecordDialog.h"
#include "records/saving/FieldWrite.h"
#include "logic/records/saving/GenericFieldChecks.h"
#include "records/saving/SaveSteps.h"

#include <algorithm>

namespace {

bool isOneOf(int value, std::initializer_list<int> values)
{
    return std::find(values.begin(), values.end(), value) != values.end();
}

const QString lockMessage = QStringLiteral(
    "Извините, но эта строка (или соседняя строка) данного справочника редактируется другим пользователем. "
    "Одновременное внесение изменений несколькими пользователями в одну строку может привести к порче данных. "
    "Попробуйте отредактировать строку в другое время. Сейчас возможен только просмотр.");

// A failure of the database layer that ends the press: the edit or update of the row, or any write of
// a step. It carries the message already shown.
struct PressFailed {
    bool closeDialog = false;
};

void showDatabaseError(const db::DbError& error)
{
    // A full disk, a file that may not be written or is gone is told as it is: nothing about the record
    // changed, and looking at the reference book would not help.
    if (FailedAction::tellFileFailure(error))
        return;
    Messages::warning(saveErrorMessage(error.code(), error.message()));
}

// A list field whose typed text is the beginning of an entry gets that entry, as the typing does while
// completion is switched on.
void completeTypedLists(RecordDialog& dialog)
{
    if (!appState().comboAutoComplete)
        return;
    for (int i = 0; i < dialog.fieldCount(); ++i) {
        if (dialog.descriptor(i).controlType != FieldList || dialog.comboIndex(i) >= 0)
            continue;
        const QString typed = dialog.fieldText(i);
        if (typed.isEmpty())
            continue;
        for (int item = 0; item < dialog.comboCount(i); ++item) {
            if (dialog.comboItemText(i, item).toUpper().startsWith(typed.toUpper())) {
                dialog.setComboIndex(i, item);
                break;
            }
        }
    }
}

StepResult prologue(SaveContext& ctx)
{
    CloseRecordset(ctx.dialog.auxRecordset());
    completeTypedLists(ctx.dialog);
    return StepResult::Continue;
}

// The existing row goes into edit mode before anything is checked, as the first guarded write.
void startEdit(SaveContext& ctx)
{
    if (ctx.addsRow() ||
        isOneOf(ctx.kind, {KindSearch, KindMenuRequirementDishes, KindMenuRequirementProducts, KindCategoryOutputs}))
        return;
    ctx.row = ctx.dialog.editedRecord();
    if (!ctx.row)
        return;
    try {
        ctx.row->edit();
    } catch (const db::DbError& error) {
        Messages::warning(QStringLiteral("Возникла ошибка при сохранении данных. Проверьте, изменились ли данные в "
                                         "справочнике. Ошибка: ") +
                          QString::number(error.code()) + QLatin1Char(' ') + error.message());
        Messages::warning(lockMessage);
        throw PressFailed();
    }
}

// Required, format and unique tests of the text and list fields.
StepResult fieldChecks(SaveContext& ctx)
{
    RecordDialog& d = ctx.dialog;
    const bool commentRow = ctx.kind == KindRecipes && d.state().recipeLineIsComment;
    const bool commentTicked = ctx.kind == KindRecipes && d.checkValue(7) == 1;
    for (int i = 0; i < d.fieldCount(); ++i) {
        const FieldDescriptor& f = d.descriptor(i);
        const DecimalFieldContext numberContext{ctx.kind, f.name, i, commentTicked};
        // A number of the right form outside what its field allows is refused, the field required or not.
        const auto beyondLimit = [&] { return valueLimitMessage(f.numberFormat, ctx.trimmed(i), f.caption, numberContext); };
        if (f.check <= CheckNone) {
            if (f.controlType == FieldText && !ctx.trimmed(i).isEmpty() && hasValidFormat(f.numberFormat, ctx.trimmed(i), numberContext))
                if (const QString beyond = beyondLimit(); !beyond.isEmpty())
                    return ctx.refuse(beyond, i);
            continue;
        }
        const QString v = ctx.trimmed(i);
        if (f.controlType == FieldList) {
            if (commentRow && i == 3) {
                if (v.isEmpty())
                    return ctx.refuse(QStringLiteral("Необходимо обязательно ввести комментарий."), 3);
                continue;
            }
            if (commentRow && i == 8)
                continue;
            if (d.comboIndex(i) < 0 || v.isEmpty())
                return ctx.refuse(requiredListMessage(f.caption), i);
            if (f.check == CheckUnique && ctx.addsRow()) {
                const bool duplicate = (ctx.kind == KindReplacements && i == 1 && replacementExists(ctx.key(0), ctx.key(1))) ||
                                       (ctx.kind == KindFoodNorms && i == 3 &&
                                        foodNormExists(ctx.key(0), ctx.key(3), d.fieldText(1))) ||
                                       (ctx.kind == KindTotalDishVolumes && i == 1 && dishVolumeExists(ctx.key(0), ctx.key(1)));
                if (duplicate)
                    return ctx.refuse(duplicateMessage(v, f.caption, false), i);
            }
            continue;
        }
        if (f.controlType != FieldText && f.controlType != FieldNote)
            continue;
        const bool weightOfCommentRow = ctx.kind == KindRecipes && (i == 4 || i == 5) && commentTicked;
        if (v.isEmpty() && !weightOfCommentRow)
            return ctx.refuse(requiredTextMessage(f.caption), i);
        if (!hasValidFormat(f.numberFormat, v, numberContext))
            return ctx.refuse(badFormatMessage(v, f.caption), i);
        if (const QString beyond = beyondLimit(); !beyond.isEmpty())
            return ctx.refuse(beyond, i);
        if (f.check == CheckUnique &&
            isDuplicateFieldValue(kindTableName(ctx.kind), kindIdField(ctx.kind), f.name, v,
                                  f.numberFormat == FormatWholeNumber, ctx.excludedId())) {
            if (ctx.kind == KindDishes || i == 3) {
                if (Messages::show(duplicateMessage(v, f.caption, true), MsgIcon::None, MsgButtons::YesNo,
                                   MsgAnswer::Yes) != MsgAnswer::Yes) {
                    d.focusField(i, true);
                    return StepResult::Refused;
                }
                continue;
            }
            return ctx.refuse(duplicateMessage(v, f.caption, false), i);
        }
    }
    return StepResult::Continue;
}

// The table a new row of a window code is added to.
QString newRowTable(int kind)
{
    switch (kind) {
    case KindTechCards: return QStringLiteral("card_recipes");
    case KindStoreBalances:
    case KindReceipts: return QStringLiteral("storage");
    case KindWriteOffs: return QStringLiteral("spisanie_point");
    case KindOrders: return QStringLiteral("order_point");
    case KindDayMenus: return QStringLiteral("day_menu_point");
    default: return kindTableName(kind);
    }
}

StepResult recordOpen(SaveContext& ctx)
{
    if (!ctx.addsRow())
        return StepResult::Continue;
    const AppState& s = appState();
    ctx.newRow = currentDatabase()->openRecordset(newRowTable(ctx.dialog.dialogKind() == KindTechCards ? KindTechCards : ctx.kind));
    ctx.newRow->addNew();
    ctx.row = ctx.newRow.get();
    db::Recordset& r = *ctx.row;
    switch (ctx.kind) {
    case KindStoreBalances:
        if (s.currentDocumentId != 0)
            r.setValue(QStringLiteral("id_receipt"), s.currentDocumentId);
        else
            r.setValue(QStringLiteral("status"), -1);
        break;
    case KindReceipts:
        if (s.currentDocumentId != 0)
            r.setValue(QStringLiteral("id_receipt"), s.currentDocumentId);
        break;
    case KindNormLines: r.setValue(QStringLiteral("id_norms"), s.currentDocumentId); break;
    case KindExpense: r.setValue(QStringLiteral("id_expence_docum"), s.currentDocumentId); break;
    case KindOrders: r.setValue(QStringLiteral("id_orders"), s.currentDocumentId); break;
    case KindWriteOffs: r.setValue(QStringLiteral("id_spisanie"), s.currentDocumentId); break;
    case KindMenuTypes: r.setValue(QStringLiteral("allDays"), -1); break;
    case KindDayMenus: r.setValue(QStringLiteral("id_day_menu"), s.documentDayMenuId); break;
    default: break;
    }
    return StepResult::Continue;
}

void commit(SaveContext& ctx)
{
    if (isOneOf(ctx.kind, {KindSearch, KindCategoryOutputs, KindPrintOptions}))
        ctx.modified = false;
    if (!ctx.modified || !ctx.row)
        return;
    try {
        ctx.row->update();
    } catch (const db::ConversionError&) {
        throw;
    } catch (const db::DbError& error) {
        showDatabaseError(error);
        throw PressFailed();
    }
}

void closeDialog(SaveContext& ctx)
{
    AppState& s = appState();
    s.listRowToSelect = s.listRowToSelect + 1 > 30000 ? 0 : s.listRowToSelect + 1;
    if (isOneOf(ctx.kind, {KindFoodNorms, KindPlanMenu, KindProducts, KindOutputs, KindPlanDays}))
        s.presetId1 = ctx.key(0);
    if (ctx.kind == KindPlanMenu)
        s.parentRecordId = ctx.key(1);
    ctx.dialog.setRecordModified(false);
    s.skipListRefresh = false;
    s.cardChanged = false;
}

// A refused or failed press: the row's pending values are dropped and everything written is rolled back.
void abandon(SaveContext& ctx, db::Database& database)
{
    if (ctx.row && ctx.row == ctx.dialog.editedRecord()) {
        try {
            ctx.row->cancelUpdate();
        } catch (const db::DbError&) {
        }
    }
    ctx.newRow.reset();
    try {
        database.rollback();
    } catch (const db::DbError&) {
    }
}

// A value its column cannot take: the message names the field by its caption and says what the column
// allows; the text stays as typed.
void refuseUnconvertible(SaveContext& ctx, const db::ConversionError& error)
{
    for (int i = 0; i < ctx.dialog.fieldCount(); ++i) {
        if (ctx.dialog.descriptor(i).name.compare(error.fieldName(), Qt::CaseInsensitive) == 0) {
            ctx.refuse(UnstorableValueMessage(ctx.trimmed(i), ctx.dialog.descriptor(i).caption, error.reason()), i);
            return;
        }
    }
    Messages::warning(QStringLiteral("Запись не сохранена: ") + error.message() + QLatin1Char('.'));
}

// What a press may change besides the file: the opening values and presets it hands on, the answers of
// the windows a step asks, and the dialog's own marks. A press that stores nothing puts them back, so
// the next press finds the dialog exactly as this one did (a new record stays new).
class PressSnapshot {
public:
    explicit PressSnapshot(RecordDialog& dialog)
        : m_dialog(dialog), m_dialogState(dialog.state()), m_modified(dialog.recordModified()), m_caption(dialog.caption())
    {
        const AppState& s = appState();
        m_windowCode = s.windowCode;
        m_currentRecordId = s.currentRecordId;
        m_copyRecord = s.copyRecord;
        m_parentRecordId = s.parentRecordId;
        m_dialogResult = s.dialogResult;
        m_selectedId = s.selectedId;
        m_presetId1 = s.presetId1;
        m_presetId2 = s.presetId2;
        m_presetId3 = s.presetId3;
        m_dialogCategoryId = s.dialogCategoryId;
        m_typeMenuStatus = s.typeMenuStatus;
        m_documentTypeMenuId = s.documentTypeMenuId;
        m_savedTypeMenuId = s.savedTypeMenuId;
        m_typeMenuAddedFromList = s.typeMenuAddedFromList;
        m_listRowToSelect = s.listRowToSelect;
        m_changedCardId = s.changedCardId;
        m_skipListRefresh = s.skipListRefresh;
        m_cardChanged = s.cardChanged;
        m_menuReqModified = s.menuReqModified;
    }

    void restore() const
    {
        AppState& s = appState();
        s.windowCode = m_windowCode;
        s.currentRecordId = m_currentRecordId;
        s.copyRecord = m_copyRecord;
        s.parentRecordId = m_parentRecordId;
        s.dialogResult = m_dialogResult;
        s.selectedId = m_selectedId;
        s.presetId1 = m_presetId1;
        s.presetId2 = m_presetId2;
        s.presetId3 = m_presetId3;
        s.dialogCategoryId = m_dialogCategoryId;
        s.typeMenuStatus = m_typeMenuStatus;
        s.documentTypeMenuId = m_documentTypeMenuId;
        s.savedTypeMenuId = m_savedTypeMenuId;
        s.typeMenuAddedFromList = m_typeMenuAddedFromList;
        s.listRowToSelect = m_listRowToSelect;
        s.changedCardId = m_changedCardId;
        s.skipListRefresh = m_skipListRefresh;
        s.cardChanged = m_cardChanged;
        s.menuReqModified = m_menuReqModified;
        m_dialog.state() = m_dialogState;
        m_dialog.setRecordModified(m_modified);
        m_dialog.setCaption(m_caption);
    }

private:
    RecordDialog& m_dialog;
    RecordDialogState m_dialogState;
    bool m_modified;
    QString m_caption;
    int m_windowCode = 0;
    long long m_currentRecordId = 0;
    bool m_copyRecord = false;
    long long m_parentRecordId = 0;
    int m_dialogResult = 0;
    long long m_selectedId = 0;
    long long m_presetId1 = 0, m_presetId2 = 0, m_presetId3 = 0;
    long long m_dialogCategoryId = 0;
    int m_typeMenuStatus = 0;
    long long m_documentTypeMenuId = 0;
    long long m_savedTypeMenuId = 0;
    bool m_typeMenuAddedFromList = false;
    int m_listRowToSelect = 0;
    long long m_changedCardId = 0;
    bool m_skipListRefresh = false;
    bool m_cardChanged = false;
    bool m_menuReqModified = false;
};

bool runsPhase(const SaveContext& ctx, SavePhase phase)
{
    const bool checksAndWrite = phase >= SavePhase::FieldChecks && phase <= SavePhase::FieldWrite;
    if (checksAndWrite && (ctx.kind == KindPrintOptions || !ctx.modified))
        return false;
    if (phase == SavePhase::FieldWrite && ctx.kind == KindSearch)
        return false;
    return true;
}

}  // namespace

SaveContext::SaveContext(RecordDialog& dialog_, int kind_)
    : dialog(dialog_), kind(kind_)
{
    const AppState& s = appState();
    recordId = s.currentRecordId;
    isCopy = s.copyRecord;
    modified = dialog.recordModified();
}

StepResult SaveContext::refuse(const SaveRefusal& refusal)
{
    return refuse(refusal.message, refusal.focusField, refusal.selectAll);
}

StepResult SaveContext::refuse(const QString& message, int focusField, bool selectAll)
{
    Messages::warning(message);
    if (focusField >= 0)
        dialog.focusField(focusField, selectAll);
    return StepResult::Refused;
}

long long SaveContext::key(int i) const
{
    return dialog.comboIndex(i) >= 0 ? dialog.comboKey(i, 0) : 0;
}

QString SaveContext::text(int i) const
{
    return dialog.fieldText(i);
}

bool SaveContext::ticked(int i) const
{
    return dialog.checkValue(i) == 1;
}

QString saveErrorMessage(int code, const QString& description)
{
    return QStringLiteral("Возникла ошибка при сохранении данных. Проверьте, изменились ли данные в справочнике. "
                          "Ошибка: ") +
           QString::number(code) + QLatin1Char(' ') + description;
}

const std::vector<SaveStepEntry>& saveSteps()
{
    static const std::vector<SaveStepEntry> steps = [] {
        std::vector<SaveStepEntry> table = {
            {SavePhase::Prologue, {}, prologue},
            {SavePhase::FieldChecks, {}, fieldChecks},
            {SavePhase::RecordOpen, {}, recordOpen},
            {SavePhase::FieldWrite, {}, writeFieldValues},
            {SavePhase::OpenerPresets, {}, setOpenerPresets},
        };
        appendKindSteps(table);
        // Steps of one phase keep the order they were listed in.
        std::stable_sort(table.begin(), table.end(),
                         [](const SaveStepEntry& a, const SaveStepEntry& b) { return a.phase < b.phase; });
        return table;
    }();
    return steps;
}

OkOutcome RunSaveSequence(RecordDialog& dialog)
{
    db::Database* database = currentDatabase();
    if (!database)
        return OkOutcome::Refused;
    // A tech card opened from its list is saved under the rules of dishes.
    const int dialogKind = dialog.dialogKind();
    SaveContext ctx(dialog, dialogKind == KindTechCards ? KindDishes : dialogKind);
    // OK on a new record nobody filled in stores nothing and closes as Cancel would; so does OK on a
    // record left as it was opened (a copy excepted, which OK makes), once the opening steps have seen
    // whether the dialog shows something the row lacks: nothing is written, not even its document's
    // total again, and a full disk never refuses it.
    const auto storesNothing = [&] {
        return (ctx.recordId == 0 || !ctx.isCopy) && !ctx.modified &&
               !isOneOf(dialogKind, {KindPrintOptions, KindCardPrintOptions, KindSearch, KindCategoryOutputs,
                                     KindMenuRequirementDishes, KindMenuRequirementProducts});
    };
    if (ctx.recordId == 0 && storesNothing())
        return OkOutcome::ClosedUnsaved;

    const PressSnapshot before(dialog);
    database->beginTrans();
    try {
        bool skipToMarks = false;
        for (int p = 0; p < static_cast<int>(SavePhase::Close); ++p) {
            const auto phase = static_cast<SavePhase>(p);
            if ((skipToMarks && phase < SavePhase::AfterSaveMarks) || !runsPhase(ctx, phase))
                continue;
            if (phase == SavePhase::Commit) {
                commit(ctx);
                continue;
            }
            for (const SaveStepEntry& entry : saveSteps()) {
                if (entry.phase != phase ||
                    (!entry.kinds.empty() &&
                     std::find(entry.kinds.begin(), entry.kinds.end(), ctx.kind) == entry.kinds.end()))
                    continue;
                const StepResult result = entry.step(ctx);
                if (result == StepResult::Refused || result == StepResult::CloseUnsaved)
                    throw PressFailed{result == StepResult::CloseUnsaved};
                if (result == StepResult::SkipToMarks) {
                    skipToMarks = true;
                    break;
                }
            }
            if (phase == SavePhase::Prologue) {
                if (storesNothing())
                    throw PressFailed{true};
                startEdit(ctx);
            }
        }
        for (const SaveStepEntry& entry : saveSteps())
            if (entry.phase == SavePhase::Close &&
                (entry.kinds.empty() || std::find(entry.kinds.begin(), entry.kinds.end(), ctx.kind) != entry.kinds.end()))
                entry.step(ctx);
        // The commit stores the correction when no outer transaction holds it: from the instant it is in
        // the file a kill is told as a correction made, whatever follows (the dialog's closing, the
        // windows it opens).
        if (ctx.underWay && database->transactionLevel() == 1)
            ctx.underWay->storedByNextCommit(QStringLiteral("партия, выданные из нее документы и остатки на складе — с новыми значениями"));
        database->commitTrans();
        StopPoint("press-stored");
    } catch (const PressFailed& failed) {
        abandon(ctx, *database);
        before.restore();
        return failed.closeDialog ? OkOutcome::ClosedUnsaved : OkOutcome::Refused;
    } catch (const db::ConversionError& error) {
        abandon(ctx, *database);
        before.restore();
        refuseUnconvertible(ctx, error);
        return OkOutcome::Refused;
    } catch (const db::DbError& error) {
        abandon(ctx, *database);
        before.restore();
        showDatabaseError(error);
        return OkOutcome::Refused;
    } catch (const std::exception& error) {
        abandon(ctx, *database);
        before.restore();
        Messages::warning(QStringLiteral("Возникла ошибка при сохранении данных: ") + QString::fromUtf8(error.what()) +
                          QStringLiteral(". Запись не сохранена."));
        return OkOutcome::Refused;
    }
    if (dialogKind == KindSearch) {
        for (const auto& open : ctx.afterCommit)
            open();
        return OkOutcome::Hidden;
    }
    closeDialog(ctx);
    for (const auto& open : ctx.afterCommit)
        open();
    return OkOutcome::Saved;
}
