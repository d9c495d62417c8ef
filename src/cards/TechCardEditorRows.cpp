// The tech card editor's row commands: the toolbar's add, open, copy and delete of ingredient and output
// rows, the technology text, and the recalculation of the composition from the rows.
#include "cards/TechCardEditor.h"
#include "cards/CompositionPanel.h"
#include "cards/TechCardEditorHelpers.h"
#include "cards/TechnologyTextEditor.h"
#include "data/common/ActionLog.h"
#include "data/common/AppState.h"
#include "data/common/DbAccess.h"
#include "data/common/FailedAction.h"
#include "data/common/WindowCodes.h"
#include "dialogs/FieldPanel.h"
#include "dialogs/RecordDialogEntry.h"
#include "logic/cards/CardNumbers.h"
#include "logic/cards/CardRowDeletion.h"
#include "logic/records/FieldInputRules.h"
#include "nutrition/CardNutrients.h"
#include "nutrition/CardRecalculation.h"
#include "platform/controls/ListViewControl.h"
#include "platform/core/Messages.h"
#include "platform/core/StatusReporter.h"

#include <QLineEdit>

using namespace tech_card_editor;

// The list the toolbar's row commands act on: the one with the focus, else the one that had it last,
// else the ingredients (a new card's rows start there). A toolbar button takes no focus, so a press
// after typing into a box acts on a list all the same, as the list's own key would.
ListViewControl* TechCardEditor::activeList() const
{
    QWidget* f = focusWidget();
    if (f == m_ingredients || f == m_outputs)
        return static_cast<ListViewControl*>(f);
    return m_lastList ? m_lastList : m_ingredients;
}

void TechCardEditor::runToolbarCommand(const QString& key)
{
    WriteLog(QStringLiteral("Кнопка тулбара  (") + windowTitle() + QLatin1Char(')'));
    appState().copyRecord = false;
    ListViewControl* active = activeList();
    if (key == QLatin1String("keyMemo")) {
        const int field = m_panel->fieldOf(focusWidget());
        if (field >= 0 && m_panel->note(field))
            editTechnology(field);
    } else if (key == QLatin1String("keyAdd")) {
        addListRow(active);
    } else if (key == QLatin1String("keyEdit")) {
        openListRow(active);
    } else if (key == QLatin1String("keyCopy")) {
        copyListRow(active);
    } else if (key == QLatin1String("keyRevert")) {
        revertCard();
    } else if (key == QLatin1String("keyPrint")) {
        printCard();
    } else if (key == QLatin1String("keyDel")) {
        const int column = active == m_ingredients ? IngredientIdColumn : OutputIdColumn;
        if (active->currentRow() > 0 && rowId(active, active->currentRow(), column) > 0)
            deleteListRows(active);
    }
}

void TechCardEditor::addListRow(ListViewControl* list)
{
    if (!EnsureCardSaved(false, false))
        return;
    AppState& s = appState();
    s.currentRecordId = 0;
    s.copyRecord = false;
    openRowDialog(list);
}

void TechCardEditor::openListRow(ListViewControl* list)
{
    AppState& s = appState();
    s.currentRecordId = 0;
    if (!EnsureCardSaved(false, false) || list->rowCount() == 0 || list->currentRow() == 0)
        return;
    s.currentRecordId = rowId(list, list->currentRow(), list == m_ingredients ? IngredientIdColumn : OutputIdColumn);
    if (s.currentRecordId > 0) {
        s.copyRecord = false;
        openRowDialog(list);
    }
}

void TechCardEditor::copyListRow(ListViewControl* list)
{
    if (!EnsureCardSaved(false, false))
        return;
    if (list == m_ingredients && m_state.cardId == 0) {
        Messages::warning(QStringLiteral("Сначала заполните данные о технологической карте, после чего можно будет вводить "
                                         "ингредиенты."));
        return;
    }
    AppState& s = appState();
    s.presetId1 = s.presetId2 = s.presetId3 = 0;
    s.currentRecordId = 0;
    if (list->rowCount() == 0) {
        Messages::warning(QStringLiteral("Нет строк для копирования!"));
        return;
    }
    if (list->currentRow() == 0)
        return;
    s.currentRecordId = rowId(list, list->currentRow(), list == m_ingredients ? IngredientIdColumn : OutputIdColumn);
    if (s.currentRecordId > 0) {
        s.copyRecord = true;
        openRowDialog(list);
    }
}

void TechCardEditor::openRowDialog(ListViewControl* list)
{
    AppState& s = appState();
    s.recordDialogFromCard = true;
    if (list == m_ingredients) {
        s.windowCode = KindRecipes;
        s.presetId3 = m_state.cardId;
    } else {
        s.windowCode = KindOutputs;
        s.parentRecordId = m_state.cardId;
        s.presetId2 = m_state.cardId;
    }
    UnloadRecordDialog();
    s.cardDialogHasOwner = true;
    const long long recountsBefore = CardCompositionRecounts(m_state.cardId);
    // A line stored by its dialog is the last change of the recipe: whether its recount was made decides
    // what the closing question promises.
    if (ShowRecordDialog(this) && list == m_ingredients)
        m_lastRowsRecounted = CardCompositionRecounts(m_state.cardId) != recountsBefore;
    s.cardDialogHasOwner = false;
    s.recordDialogFromCard = false;
    loadCompositionBoxes(false);
    showStoredCost();
    s.windowCode = KindTechCard;
    m_rowDialogFromIngredients = list == m_ingredients;
    reloadLists();
}

void TechCardEditor::deleteListRows(ListViewControl* list)
{
    if (!EnsureCardSaved(true, false) || list->rowCount() == 0)
        return;
    const QList<int> selected = list->selectedRows();
    if (selected.isEmpty())
        return;
    const QString question = QStringLiteral("Удалить выделенн") +
                             (selected.size() < 2 ? QStringLiteral("ую строку?") : QStringLiteral("ые строки?"));
    if (Messages::show(question, MsgIcon::Warning, MsgButtons::YesNo, MsgAnswer::No) != MsgAnswer::Yes) {
        list->setFocus();
        return;
    }
    StatusReporter::current().setStatusText(QStringLiteral("Идет удаление строк..."));
    const bool ingredients = list == m_ingredients;
    QVector<CardDeletionRow> rows;
    for (int row : selected)
        rows.push_back({rowId(list, row, ingredients ? IngredientIdColumn : OutputIdColumn),
                        list->text(row, ingredients ? 3 : 2)});
    int first = selected.first();
    // A "Нет" to a row's own question (an output a day menu serves) stops the run: the rows deleted before it
    // stay deleted, and the status line ends with their count either way.
    const DeletionOutcome out = ingredients ? DeleteIngredientRows(rows) : DeleteOutputRows(m_state.cardId, rows);
    if (out.deleted > 0)
        MarkChanged();
    list->setFocus();
    if (ingredients && out.deleted > 0) {
        const long long recountsBefore = CardCompositionRecounts(m_state.cardId);
        OfferCardRecalculation(out.cardName, out.cardId, true);
        m_lastRowsRecounted = CardCompositionRecounts(m_state.cardId) != recountsBefore;
        loadCompositionBoxes(false);
        takeRecalculatedComposition();
        // A recount of the cost wrote the card's planned cost: the box shows it, and a save keeps it.
        showStoredCost();
    }
    if (out.deleted > 0) {
        fillLists();
        first = std::min(first, list->rowCount());
        if (first > 0)
            selectOnly(list, first);
    }
    StatusReporter::current().setStatusText(QStringLiteral("Удалено строк: %1").arg(out.deleted));
}

void TechCardEditor::showStoredCost()
{
    if (m_state.cardId < 1 || m_state.copyMark)
        return;
    const QVariant cost =
        DbLookupValue(QStringLiteral("select * from card_recipes where id=?;"), QStringLiteral("cost"), {m_state.cardId});
    const QString text = cost.isNull() || !cost.isValid() || cost.toString().isEmpty() ? QString() : NumberText(cost.toDouble());
    // The program put the figure there, not the user: it marks nothing, and the box counts as stored.
    const bool loading = m_loading;
    m_loading = true;
    m_panel->setText(card_field::Cost, text);
    m_panel->setTag(card_field::Cost, text);
    m_loading = loading;
}

void TechCardEditor::editTechnology(int field)
{
    const QString text = TechnologyTextEditor::EditText(m_panel->text(field), this);
    if (!appState().dialogResult)
        m_panel->setText(field, text);
}

void TechCardEditor::recalculateOnRequest()
{
    if (!EnsureCardSaved(false, true))
        return;
    int grams = 0;
    if (ReadBaseWeight(m_baseWeight->text(), grams) != BaseWeightReading::Valid) {
        baseWeightLeft();
        return;
    }
    recomputeComposition();
}

void TechCardEditor::recomputeComposition()
{
    int grams = 0;
    if (ReadBaseWeight(m_baseWeight->text(), grams) != BaseWeightReading::Valid)
        return;
    // The composition is worked out anew from the card's rows (their products, net weights and the
    // stored heat losses), so a value typed over it gives way to the computed one; then it is shown for
    // the grams typed. What this stores, "Нет" at closing and "Вернуть карту" put back.
    std::exception_ptr failure;
    if (m_state.cardId > 0 && !m_state.copyMark && m_ingredients->rowCount() > 0) {
        if (ComputeCardNutrients(m_state.cardId, false, &failure))
            m_lastRowsRecounted = true;
        else if (!FailedAction::tellFileFailure(failure))
            Messages::warning(QStringLiteral("Состав технологической карты не пересчитан: база данных отказала в расчете. Карта хранит "
                                             "прежний состав."));
    }
    if (const auto recalculated = RecalculateForGrams(m_state.cardId, m_entries, grams, m_composition->texts())) {
        m_figures = recalculated->figures;
        m_composition->setTexts(recalculated->amounts, false);
    }
}

void TechCardEditor::baseWeightLeft()
{
    int grams = 0;
    switch (ReadBaseWeight(m_baseWeight->text(), grams)) {
    case BaseWeightReading::Valid:
        // The boxes always hold the figures for the grams the caption names.
        convertCompositionToBaseWeight();
        m_composition->setTitle(BaseWeightCaption.arg(m_baseWeight->text()));
        return;
    case BaseWeightReading::Negative:
        Messages::info(NegativeValueMessage());
        break;
    case BaseWeightReading::Zero:
    case BaseWeightReading::NotWhole:
        Messages::warning(QStringLiteral("Введите целое число. Здесь можно вводить только цифры!"));
        break;
    }
    QMetaObject::invokeMethod(
        this,
        [this] {
            m_baseWeight->setFocus();
            m_baseWeight->setCursorPosition(0);
        },
        Qt::QueuedConnection);
}
