// The tech card editor's saving and closing: the save and what it refuses, the print after the save
// question, the card put back as it was stored, and the closing procedure with its question.
#include "cards/TechCardEditor.h"
#include "cards/CompositionPanel.h"
#include "cards/TechCardEditorHelpers.h"
#include "cards/TechnologyTextEditor.h"
#include "data/common/AppState.h"
#include "data/common/DbAccess.h"
#include "data/common/FailedAction.h"
#include "dialogs/FieldPanel.h"
#include "logic/records/FieldInputRules.h"
#include "nutrition/CardNutrients.h"
#include "nutrition/CardRecalculation.h"
#include "nutrition/NutritionState.h"
#include "platform/controls/ComboBoxControl.h"
#include "platform/controls/ListViewControl.h"
#include "platform/core/Messages.h"
#include "platform/core/StatusReporter.h"
#include "platform/db/Database.h"
#include "platform/db/Recordset.h"

#include <QCloseEvent>
#include <QLineEdit>

using namespace tech_card_editor;

CardFormValues TechCardEditor::formValues() const
{
    CardFormValues form;
    form.fields = m_panel->descriptors();
    form.values = panelValues();
    form.entries = m_entries;
    form.amounts = m_composition->texts();
    form.losses = m_loss->texts();
    form.baseWeight = m_baseWeight->text();
    form.figures = m_figures;
    return form;
}

void TechCardEditor::focusAfterRefusal(const CardSaveResult& result)
{
    switch (result.focus) {
    case CardFocus::General:
        if (QWidget* w = m_panel->control(result.index))
            w->setFocus();
        break;
    case CardFocus::Composition:
        m_composition->focusBox(result.index);
        break;
    case CardFocus::Loss:
        m_loss->focusBox(result.index);
        break;
    case CardFocus::BaseWeight:
        m_baseWeight->setFocus();
        m_baseWeight->selectAll();
        break;
    case CardFocus::None:
        // The database refused: the card keeps its mark, so the closing question asks again.
        MarkChanged();
        break;
    }
}

bool TechCardEditor::saveAndClose()
{
    m_state.changed = m_changed;
    // A base weight typed but not yet left (Ctrl+Enter in its box) converts the boxes first.
    convertCompositionToBaseWeight();
    const CardFormValues form = formValues();
    const CardSaveResult result = SaveTechCard(m_state, form);
    if (!result.saved) {
        focusAfterRefusal(result);
        return false;
    }
    // The heat losses only act through the computed composition: with the recalculation on, a card
    // saved with other losses shows and keeps the composition they give, as "Пересчитать" would.
    const bool lossesChanged = form.losses != m_storedLosses;
    m_storedLosses = form.losses;
    if (lossesChanged && CardRecalculationOffered())
        recomputeComposition();
    m_changed = m_state.changed;
    setCaptionFromName();
    // The boxes now show what is stored: refilled later (after a line's dialog), they mark the card only
    // where the file holds something else.
    takeShownValuesAsStored();
    m_loss->setTexts(m_loss->texts(), true);
    m_baseWeight->setProperty("tag", m_baseWeight->text());
    fillLists();
    // What "Нет" at closing and "Вернуть карту" go back to from now on.
    m_saved = TakeCardSnapshot(m_state.cardId);
    m_recountsAtSaved = CardCompositionRecounts(m_state.cardId);
    toolAction(QStringLiteral("keyRevert"))->setEnabled(!m_saved.empty());
    return true;
}

void TechCardEditor::printCard()
{
    if (!techCardPrintHook())
        return;
    // The print shows the card as stored: unsaved changes are saved first or left out, as the user says.
    if (!EnsureCardSaved(false, false) || m_state.cardId < 1 || m_state.copyMark)
        return;
    techCardPrintHook()(m_state.cardId);
}

bool TechCardEditor::rowsStoredSinceSaved() const
{
    return !m_saved.empty() && !m_saved.sameRows(TakeCardSnapshot(m_saved.cardId));
}

void TechCardEditor::reloadCard()
{
    std::unique_ptr<db::Recordset> record;
    try {
        record = currentDatabase()->openRecordset(QStringLiteral("SELECT * FROM card_recipes WHERE id=?;"),
                                                  db::RecordsetType::Dynaset, {m_state.cardId});
    } catch (const std::exception&) {
    }
    m_loading = true;
    loadFieldValues(record.get(), card_field::Category, m_state.categoryId, {card_field::Processing, card_field::Collection},
                    {card_field::Cost});
    loadCompositionBoxes(true);
    m_loading = false;
    nutritionState().lossFieldList.clear();
    fillLists();
    applyProcessingRule();
    m_composition->setTitle(BaseWeightCaption.arg(m_baseWeight->text()));
    m_changed = false;
    m_state.changed = false;
    setWindowTitle(title() + QStringLiteral(": ") + CardCaptionName(m_state.cardId));
}

bool TechCardEditor::revertCard()
{
    if (m_saved.empty()) {
        Messages::warning(QStringLiteral("Карта еще не сохранена: возвращать нечего."));
        return false;
    }
    if (!windowTitle().endsWith(QLatin1Char('*')) && !rowsStoredSinceSaved()) {
        Messages::info(QStringLiteral("Карта не изменялась с открытия окна (или с последнего сохранения)."));
        return false;
    }
    if (Messages::show(QStringLiteral("Вернуть карту к виду при открытии окна (или при последнем сохранении)? Будут отменены "
                                      "изменения полей карты, строки рецептуры и выходы, записанные в их окнах, и "
                                      "пересчитанный состав."),
                       MsgIcon::Question, MsgButtons::YesNo, MsgAnswer::No) != MsgAnswer::Yes)
        return false;
    if (std::exception_ptr failure; !RestoreCardSnapshot(m_saved, &failure)) {
        if (!FailedAction::tellFileFailure(failure))
            Messages::warning(QStringLiteral("Не удалось вернуть карту: база данных отказала в записи. Карта осталась как была."));
        return false;
    }
    // The composition is again the one stored at the last save: no recount stands since.
    m_recountsAtSaved = CardCompositionRecounts(m_saved.cardId);
    reloadCard();
    StatusReporter::current().setStatusText(QStringLiteral("Карта возвращена к виду при последнем сохранении (или при открытии окна)."));
    return true;
}

void TechCardEditor::setCaptionFromName()
{
    QString name = m_panel->text(FieldIndexByCaption(m_panel->descriptors(), QStringLiteral("Наименование")));
    setWindowTitle(title() + QStringLiteral(": ") + name.remove(QLatin1Char('*')));
}

void TechCardEditor::applyProcessingRule()
{
    if (m_processingField < 0)
        return;
    m_loss->setBoxesEnabled(m_panel->text(m_processingField) != QStringLiteral("Без обработки"));
}

void TechCardEditor::comboLeft(int field)
{
    if (field == m_processingField)
        applyProcessingRule();
}

bool TechCardEditor::EnsureCardSaved(bool forDelete, bool allowUnsaved)
{
    const bool notWritten = m_state.cardId == 0 || m_state.copyMark;
    if (!windowTitle().endsWith(QLatin1Char('*'))) {
        if (!notWritten)
            return true;
        Messages::warning(QStringLiteral("Необходимо сначала заполнить поля для технологической карты."));
        if (QWidget* number = m_panel->control(card_field::Number))
            number->setFocus();
        return false;
    }
    if (!notWritten && allowUnsaved)
        return true;
    // Unsaved changes are never saved without asking: "Да" saves, "Нет" goes on without saving (a card
    // not yet written has no rows to work on, so nothing is done), "Отмена" goes back to the card.
    const QString question =
        notWritten ? QStringLiteral("Карта не сохранена. Сохранить карту? \"Да\" – сохранить, \"Нет\" – не сохранять "
                                    "(строки можно изменять только у сохраненной карты), \"Отмена\" – вернуться к карте.")
                   : QStringLiteral("Есть несохраненные данные карты. Сохранить карту? \"Да\" – сохранить, \"Нет\" – не "
                                    "сохранять и продолжить, \"Отмена\" – вернуться к карте.");
    const MsgAnswer answer = Messages::show(question, MsgIcon::Warning, MsgButtons::YesNoCancel);
    if (answer == MsgAnswer::No)
        return !notWritten;
    if (answer != MsgAnswer::Yes)
        return false;
    m_state.osbn = false;
    saveAndClose();
    if (!m_state.osbn)
        return false;
    // The save lists the rows anew (for a copy, the listed rows were the copied card's): a deletion is
    // asked for again on the saved card.
    if (forDelete) {
        Messages::info(QStringLiteral("Карта сохранена. Повторите действие удаления."));
        return false;
    }
    return true;
}

void TechCardEditor::handOver()
{
    AppState& s = appState();
    if (ComboBoxControl* category = m_panel ? m_panel->combo(card_field::Category) : nullptr;
        category && category->currentIndex() >= 0)
        s.cardDialogFilterId = category->selectedKey();
    s.cardDialogCardId = m_state.cardId;
}

bool TechCardEditor::closeWindow()
{
    handOver();
    // A new card nobody has typed into has nothing to lose: it closes without the question.
    const bool untouchedNewCard = m_state.cardId == 0 && !m_changed;
    // Rows and outputs are stored at their own dialog's OK, the card at "Сохранить карту": the question
    // says so, and "Нет" puts back what was stored since the last save (since the opening when the card
    // was not saved), so that what a save wrote stays. A new card (or a copy) is written only by a save.
    const bool rowsStored = rowsStoredSinceSaved();
    if ((windowTitle().endsWith(QLatin1Char('*')) && !untouchedNewCard) || rowsStored) {
        // Rows already stored say so in the question; a card changed in its boxes only asks the question
        // every window asks. The recounted composition is promised only when a row's recount was made
        // (its question answered «Да»): "Да" then keeps the composition the stored rows give, as the
        // question says; after «Нет» to every recount the stored composition is what it was.
        // A recount refused for the last line leaves a composition that does not hold it: none is promised.
        const bool recounted = rowsStored && CardCompositionRecounts(m_saved.cardId) != m_recountsAtSaved &&
                               m_lastRowsRecounted && m_ingredients->rowCount() > 0;
        const QString question =
            QStringLiteral("Были внесены изменения. Сохранить и закрыть? Строки рецептуры и выходы уже записаны при нажатии "
                           "\"ОК\" в их окнах") +
            (recounted ? QStringLiteral(", с ними пересчитанный состав") : QString()) +
            QStringLiteral(". \"Да\" – сохранить карту, \"Нет\" – не сохранять и "
                           "вернуть карту, ее строки, выходы и состав к виду при последнем сохранении (или при открытии окна), "
                           "\"Отмена\" – не выходить.");
        const MsgAnswer answer =
            rowsStored ? Messages::show(question, MsgIcon::Question, MsgButtons::YesNoCancel) : Messages::askSaveBeforeClosing();
        if (answer == MsgAnswer::Yes) {
            m_state.saveCompleted = false;
            saveAndClose();
            if (!m_state.saveCompleted)
                return false;
            if (recounted)
                recomputeComposition();
            m_changed = false;
            handOver();
        } else if (answer != MsgAnswer::No) {
            return false;
        } else if (std::exception_ptr failure; rowsStored && !RestoreCardSnapshot(m_saved, &failure)) {
            if (!FailedAction::tellFileFailure(failure))
                Messages::warning(QStringLiteral("Не удалось вернуть карту: база данных отказала в записи. Окно остается открытым."));
            return false;
        }
    } else if (m_changed && (m_ingredients->rowCount() == 0 || m_outputs->rowCount() == 0)) {
        const QString question = m_ingredients->rowCount() == 0
                                     ? QStringLiteral("Вы не внесли данные об ингредиентах. Закрыть окно?")
                                     : QStringLiteral("Вы не внесли данные о выходах блюда. Закрыть окно?");
        if (Messages::show(question, MsgIcon::Warning, MsgButtons::YesNo) != MsgAnswer::Yes)
            return false;
        m_changed = false;
    }
    m_closeDecided = true;
    done(QDialog::Rejected);
    return true;
}

void TechCardEditor::ctrlEnter()
{
    saveAndClose();
    closeWindow();
}

void TechCardEditor::reject()
{
    if (m_closeDecided || !m_loaded)
        return QDialog::reject();
    closeWindow();
}

void TechCardEditor::closeEvent(QCloseEvent* event)
{
    if (m_closeDecided || !m_loaded) {
        event->accept();
        return;
    }
    event->ignore();
    closeWindow();
}
