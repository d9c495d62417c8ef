// Loading the record dialog: opening the edited record, building the fields, the caption, the size and
// place of the dialog and where the focus starts when it shows.

#include "records/RecordDialogWidget.h"
#include "records/RecordDialogHelpers.h"

#include "dialogs/TitleRoom.h"
#include "data/common/ManualChapters.h"
#include "platform/core/ManualHelp.h"
#include "data/common/AppState.h"
#include "data/common/DbAccess.h"
#include "data/common/WindowCodes.h"
#include "data/views/SearchState.h"
#include "platform/core/Messages.h"
#include "platform/core/Twips.h"
#include "platform/db/Database.h"
#include "platform/db/JetValue.h"
#include "platform/db/Recordset.h"
#include "logic/records/RecordDialogRules.h"
#include "logic/records/RecordFormSteps.h"
#include "logic/records/RecordQuery.h"
#include "logic/records/RecordSavingRules.h"
#include "records/ShowRecordDialog.h"
#include "logic/records/FormRegistry.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QShowEvent>

using namespace recorddialog;

// ---- Loading ---------------------------------------------------------------------------------------

bool RecordDialogWidget::isNewRecord() const { return appState().currentRecordId < 1; }

// True only with an open recordset standing on a row; an empty result counts as no stored row.
bool RecordDialogWidget::hasStoredRow() const { return m_edited && m_edited->isOpen() && !m_edited->eof(); }

// The field whose text names the record in the caption.
int RecordDialogWidget::titleField() const { return m_kind >= 0 && m_kind < KindTitleFieldCount ? kindTitleFieldIndex[m_kind] : -1; }

// While loading, a field counts as made only once filling has reached it. With m_fillIndex at 2,
// fields 0 to 2 pass and field 3 does not, so a list's events cannot write into a field that will
// be filled later.
bool RecordDialogWidget::fieldMade(int i) const { return m_panel->hasField(i) && (!m_loading || i <= m_fillIndex); }

// No row, an empty name or a column the query does not return all give an invalid value, which
// valueText turns into empty text.
QVariant RecordDialogWidget::storedColumn(const QString& name) const
{
    if (!hasStoredRow() || name.isEmpty() || !m_edited->hasField(name))
        return QVariant();
    return m_edited->value(name);
}

QVariant RecordDialogWidget::storedValue(int i) const { return storedColumn(m_panel->descriptors().value(i).name); }

bool RecordDialogWidget::openEditedRecord()
{
    db::Database* database = currentDatabase();
    // A query that throws ends like one that finds no row: the recordset is dropped and the caller
    // gets false.
    try {
        if (database)
            m_edited = database->openRecordset(m_state.recordSql);
    } catch (const std::exception&) {
        m_edited.reset();
    }
    return hasStoredRow();
}

// Returns false only when the record to edit or copy cannot be found. The order matters: the
// window code picks the query, the row is opened before the descriptors are built, and the panel
// exists before its fields are filled.
bool RecordDialogWidget::load()
{
    AppState& s = appState();
    CloseRecordset(m_aux);
    searchState().searchParamsChanged = false;
    s.searchDialogWindowCode = s.searchWindowCode;
    m_kind = s.windowCode;
    ManualHelp::setChapter(this, ManualChapters::forWindowCode(m_kind));
    s.recordDialogDate = QDate::currentDate();
    if (m_kind == KindExpense)
        m_state.lineDocumentDate = s.periodStart;
    else if (m_kind == KindWriteOffs)
        m_state.lineDocumentDate = s.documentDate;
    // While this is set, the list and date handlers do not mark the record as modified, so filling
    // the fields is not taken for the user's work.
    m_loading = true;
    s.dialogResult = 0;
    // A copy counts as modified from the start, even if the user changes nothing in it.
    m_modified = s.copyRecord;
    if (s.currentRecordId == 0)
        m_state.recipeLineIsComment = false;
    m_state.recordSql = BuildRecordQuery(m_kind == KindCardPrintOptions ? KindPrintOptions : m_kind);

    const bool lineCodes = m_kind == KindMenuRequirementDishes || m_kind == KindMenuRequirementProducts;
    // For a new line of these two codes the query is still opened, but finding no row is no error
    // here, so the result is ignored.
    if (lineCodes && s.currentRecordId == 0)
        openEditedRecord();
    // Search and category outputs have no stored record to open, and ids below 1 mean a new one.
    if (m_kind != KindSearch && m_kind != KindCategoryOutputs && s.currentRecordId >= 1) {
        if (!openEditedRecord()) {
            Messages::warning(QStringLiteral("Не найдена ") +
                              (s.copyRecord ? QStringLiteral("копируемая") : QStringLiteral("редактируемая")) +
                              QStringLiteral(" запись. Обновите окно (F5), выделите другую строку."));
            // The flag must be cleared on this way out too, or later changes would go unmarked.
            m_loading = false;
            return false;
        }
    }

    const DescriptorResult built = BuildFieldDescriptors(m_kind);
    if (m_kind == KindRecipes) {
        m_state.recipeLineIsCard = built.recipeLineIsCard;
        m_state.recipeLineIsComment = built.recipeLineIsComment;
    }
    // Only some kinds set the category; for the rest the value already in the shared state stays.
    if (built.setsDialogCategoryId)
        s.dialogCategoryId = built.dialogCategoryId;

    // A new product or output has no row of its own, so the row of its parent group or card is
    // opened beside it. Failure to open it does not stop the load.
    if (isNewRecord() && currentDatabase()) {
        ignoringErrors([&] {
            if (m_kind == KindProducts)
                m_aux = currentDatabase()->openRecordset(
                    QStringLiteral("SELECT product_group.* FROM product_group WHERE product_group.id=?"),
                    db::RecordsetType::Dynaset, {s.parentRecordId});
            else if (m_kind == KindOutputs)
                m_aux = currentDatabase()->openRecordset(
                    QStringLiteral("SELECT card_recipes.* FROM card_recipes WHERE card_recipes.id=?"),
                    db::RecordsetType::Dynaset, {s.parentRecordId});
        });
    }

    m_panel->build(built.fields, RecordDialogLayout(m_kind));
    for (int i = 0; i < m_panel->fieldCount(); ++i) {
        if (QWidget* w = m_panel->control(i)) {
            w->installEventFilter(this);
        }
    }
    // The index moves before the fill, so that the field being filled already passes fieldMade.
    // Each fill has its own guard: one failing field leaves the others to be filled.
    for (int i = 0; i < m_panel->fieldCount(); ++i) {
        m_fillIndex = i;
        ignoringErrors([&] { fillField(i); });
    }
    // Now past the last field, so every existing field passes fieldMade during completeLoad,
    // although m_loading is still set.
    m_fillIndex = m_panel->fieldCount();
    // Runs before m_loading is cleared so that values set by the completion steps do not mark the
    // record through the change handlers.
    completeLoad();
    m_listCache.clear();
    m_loading = false;
    return true;
}

void RecordDialogWidget::completeLoad()
{
    const AppState& s = appState();
    RunCompletionSteps(m_kind, CompletionStep::OptionPair, *this);

    // The buttons follow every field in the tab order.
    QWidget* previous = nullptr;
    // Each control is linked to the one before it, and labels are skipped because they take no
    // input. Fields A and B give the pairs A-B, B-OK, OK-Cancel and Cancel-Help.
    for (int i = 0; i < m_panel->fieldCount(); ++i) {
        QWidget* w = m_panel->control(i);
        if (!w || qobject_cast<QLabel*>(w))
            continue;
        if (previous)
            setTabOrder(previous, w);
        previous = w;
    }
    // The fill button is placed in the same row further down but is not part of this chain.
    for (QPushButton* b : {m_ok, m_cancel, m_help}) {
        if (previous)
            setTabOrder(previous, b);
        previous = b;
    }

    RunCompletionSteps(m_kind, CompletionStep::ZeroAmounts, *this);

    // Frame, dialog and the row of buttons; the dialog is centred on the screen.
    const FieldPanelGeometry& g = m_panel->geometry();
    m_panel->move(0, 0);
    // Sizes are in twips and converted for the screen. A frame 3000 high puts the buttons at 3100
    // and makes the dialog 3910 high, which leaves 810 for the button row and the space below it.
    const int buttonsTop = Twips::toPixelsY(g.frameHeight + 100);
    for (QPushButton* b : {m_ok, m_cancel, m_help, m_fill})
        b->move(b->x(), buttonsTop);
    const QSize size(Twips::toPixelsX(g.frameWidth + 90), Twips::toPixelsY(g.frameHeight + 910));
    setFixedSize(size);
    if (QScreen* screen = QApplication::primaryScreen()) {
        const QRect area = screen->availableGeometry();
        // The available area can start away from 0,0, for example beside a taskbar, so its origin
        // is added. A 600-pixel dialog in an area 1920 wide starting at 0 lands at x = 660.
        move(area.x() + (area.width() - size.width()) / 2, area.y() + (area.height() - size.height()) / 2);
    }

    // The general title comes first; a few kinds replace it below with a looked-up name, a field's
    // text or the search caption, before the caption is set.
    QString title = m_state.recordTitleText;
    if (m_kind == KindMenuRequirementDishes)
        title = valueText(DbLookupValue(QStringLiteral("select * from card_recipes where id=?;"), QStringLiteral("cname"),
                                        {s.lineCardId}));
    m_fill->setVisible(m_kind == KindDishes);
    // Without a registered fill hook the button shows for dishes but stays disabled.
    m_fill->setEnabled(static_cast<bool>(recordDialogHooks().fillDish));
    RunCompletionSteps(m_kind, CompletionStep::Search, *this);
    RunCompletionSteps(m_kind, CompletionStep::PlanMenuPreset, *this);
    RunCompletionSteps(m_kind, CompletionStep::PrintOptions, *this);
    RunCompletionSteps(m_kind, CompletionStep::NewRecordPresets, *this);
    if (m_kind == KindMenuRequirementProducts)
        title = valueText(DbLookupValue(QStringLiteral("select * from products where id=?;"), QStringLiteral("pname"),
                                        {s.lineProductId}));
    if (m_kind == KindVitaminisationJournal)
        title = m_panel->text(2);
    if (m_kind == KindSearch)
        title = searchState().searchFormCaption;
    // A copy is captioned as a new record although it has a current record id.
    setCaption(RecordDialogCaption(m_kind, title, s.currentRecordId == 0 || s.copyRecord));
    // OK works only where the saving rules can save this code.
    m_ok->setEnabled(recordSavingRules().canSave(m_kind));
}

// The dialog's own message boxes give the activation back without the dialog having been left, so the
// activation steps run when the dialog is shown (the kept search dialog each time it shows again).
void RecordDialogWidget::showEvent(QShowEvent* event)
{
    // Widening comes before the base class handles the show event.
    widenToTitle(this);
    QDialog::showEvent(event);
    if (!event->spontaneous())
        runActivationSteps();
}

void RecordDialogWidget::runActivationSteps()
{
    const AppState& s = appState();
    // A copy takes the focus rules of a new record here.
    const bool edited = s.currentRecordId != 0 && !s.copyRecord;
    switch (m_kind) {
    case KindSearch:
        // The search dialog is kept between showings, so a mark from the last time must be
        // cleared.
        m_modified = false;
        focusField(0);
        break;
    case KindPlanMenu:
        focusField(3);
        break;
    case KindRecipes:
        // An existing line starts in field 5 if it is a card or a comment and in field 4
        // otherwise; a new or copied one starts in field 3.
        if (edited)
            focusField(m_state.recipeLineIsCard || m_state.recipeLineIsComment ? 5 : 4);
        else
            focusField(3);
        break;
    case KindVitaminContents:
        focusField(edited ? 2 : 1);
        break;
    case KindFoodNorms:
        // The focus goes to the first part still missing: the group, then field 2, then field 3
        // when both are filled.
        if (comboIndex(1) < 0)
            focusField(1);
        else if (fieldText(2).isEmpty())
            focusField(2);
        else
            focusField(3);
        break;
    case KindDayMenus:
        // For a new line no field is chosen here, so the loop after the switch picks one.
        if (s.currentRecordId != 0)
            focusField(3);
        break;
    case KindMenuRequirementProducts:
        // An error in the share calculation must not keep the dialog from being shown.
        if (s.lineTypeEatingId == 0)
            ignoringErrors([this] { computeLineShares(); });
        break;
    default:
        break;
    }
    // Typing goes into a field, never onto a button: when no step above chose a field, the first one
    // that takes input has the focus.
    for (int i = 0; i < m_panel->fieldCount() && m_panel->fieldOf(focusWidget()) < 0; ++i)
        if (!m_panel->checkBox(i))
            focusField(i);
    // Comes last, when the focus has already been placed.
    RunCompletionSteps(m_kind, CompletionStep::Activate, *this);
}
