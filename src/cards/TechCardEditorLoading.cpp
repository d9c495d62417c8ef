// The tech card editor's loading: the card read into the fields, the composition boxes for the base
// weight, the ingredient and output lists filled, and what runs when the window comes to the front.
#include "cards/TechCardEditor.h"
#include "cards/CompositionPanel.h"
#include "cards/TechCardEditorHelpers.h"
#include "cards/TechnologyTextEditor.h"
#include "data/common/AppState.h"
#include "data/common/DbAccess.h"
#include "data/common/WindowCodes.h"
#include "dialogs/FieldPanel.h"
#include "logic/cards/CardNumbers.h"
#include "logic/cards/CardRowLists.h"
#include "nutrition/NutritionState.h"
#include "nutrition/SeasonalLosses.h"
#include "platform/controls/ComboBoxControl.h"
#include "platform/controls/ListViewControl.h"
#include "platform/core/StatusReporter.h"
#include "platform/db/Database.h"
#include "platform/db/Recordset.h"

#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPlainTextEdit>

using namespace tech_card_editor;

void TechCardEditor::loadCard()
{
    AppState& s = appState();
    const FieldDescriptors fields = TechCardGeneralFields(MainCurrencyShortName());
    buildFieldPanel(fields, 14);
    std::unique_ptr<db::Recordset> record;
    if (m_state.cardId > 0 && currentDatabase()) {
        try {
            record = currentDatabase()->openRecordset(QStringLiteral("SELECT * FROM card_recipes WHERE id=?;"),
                                                      db::RecordsetType::Dynaset, {m_state.cardId});
        } catch (const std::exception&) {
        }
    }
    loadFieldValues(record.get(), card_field::Category, m_state.categoryId, {card_field::Processing, card_field::Collection},
                    {card_field::Cost});
    for (int i = 0; i < fields.size(); ++i)
        if (QPlainTextEdit* note = m_panel->note(i))
            note->viewport()->installEventFilter(this);
    m_processingField = FieldIndexByCaption(fields, QStringLiteral("Вид обработки"));

    m_entries = BuildCompositionEntries(false);
    m_composition->build(m_entries, QStringLiteral(", мг"));
    m_loss->build(m_entries, QString());
    for (CompositionPanel* panel : {m_composition, m_loss})
        for (int i = 0; i < panel->count(); ++i)
            watchKeys(panel->box(i));
    loadCompositionBoxes(true);
    m_loading = false;

    fillLists();
    reloadLists();
    if (ComboBoxControl* category = m_panel->combo(card_field::Category); category && category->currentText().isEmpty())
        category->setFocus();
    else if (QWidget* number = m_panel->control(card_field::Number))
        number->setFocus();
    m_composition->setTitle(BaseWeightCaption.arg(m_baseWeight->text()));
    applyProcessingRule();
    applyLayout();
    s.windowCode = KindTechCard;
}

void TechCardEditor::loadCompositionBoxes(bool asLoaded)
{
    const CardComposition c = LoadCardComposition(m_state.cardId, m_entries);
    // A refill after loading lets a changed value mark the card, as a typed one does.
    if (m_state.cardId < 1 || c.found) {
        m_baseWeight->setText(c.baseWeight);
        m_baseWeight->setProperty("tag", c.baseWeight);
    }
    m_composition->setTexts(c.amounts, true);
    m_loss->setTexts(c.losses, true);
    m_storedLosses = c.losses;
    m_figures = c.figures;
    int grams = 0;
    if (!c.found && ReadBaseWeight(m_baseWeight->text(), grams) == BaseWeightReading::Valid)
        m_figures.grams = grams;
    Q_UNUSED(asLoaded);
}

void TechCardEditor::takeRecalculatedComposition()
{
    QList<double>& pending = nutritionState().lossFieldList;
    if (pending.isEmpty())
        return;
    // The values handed over are the card's stored output values: loading them from the card keeps
    // what lies behind each box exactly.
    pending.clear();
    m_loading = true;
    loadCompositionBoxes(false);
    m_loading = false;
}

void TechCardEditor::convertCompositionToBaseWeight()
{
    int grams = 0;
    if (ReadBaseWeight(m_baseWeight->text(), grams) != BaseWeightReading::Valid || grams == m_figures.grams)
        return;
    m_composition->setTexts(ConvertCompositionBoxes(m_figures, m_entries, m_composition->texts(), grams), false);
}

void TechCardEditor::fillLists()
{
    m_ingredients->clearRows();
    m_outputs->clearRows();
    const int month = m_grossMonth->selectedKey(0);
    const bool seasonal = SeasonalLossesSwitchedOn();
    m_grossNote->setToolTip(seasonal ? QString() : SeasonalLossesOffStatement());
    m_grossNote->setText(!seasonal ? QStringLiteral("сезонные потери не учитываются: брутто – как в карте")
                         : month == 0 ? QStringLiteral("брутто карты: период наименьших сезонных потерь продуктов; меню-требование и "
                                                     "калькуляция берут потери месяца своей даты")
                                    : QStringLiteral("брутто с сезонными потерями месяца \"%1\" (как в меню-требовании и калькуляции "
                                                     "на дату этого месяца)")
                                          .arg(QLocale(QLocale::Russian).standaloneMonthName(month).toLower()));
    if (m_state.cardId < 1)
        return;
    for (const IngredientRow& r : ReadIngredientRows(m_state.cardId, month)) {
        const int row = m_ingredients->addRow(QString::number(r.rowId));
        const QStringList cells = {r.label, r.name, r.brutto, r.netto, QString::number(r.itemId),
                                   r.rowId > 0 ? QString::number(r.rowId) : QString()};
        for (int c = 0; c < cells.size(); ++c)
            m_ingredients->setText(row, c + 2, cells[c]);
        if (r.bold) {
            m_ingredients->setBold(row, 2, true);
            m_ingredients->setBold(row, 3, true);
        }
    }
    for (const OutputRow& r : ReadOutputRows(m_state.cardId)) {
        const int row = m_outputs->addRow(QString::number(r.rowId));
        m_outputs->setText(row, 2, r.eaterType);
        if (r.header) {
            m_outputs->setBold(row, 2, true);
            m_outputs->setTextColor(row, 2, palette().color(QPalette::Highlight));
            continue;
        }
        m_outputs->setText(row, 3, r.outputs);
        m_outputs->setText(row, OutputIdColumn, QString::number(r.rowId));
    }
}

void TechCardEditor::reselect(ListViewControl* list, long long id)
{
    const int column = list == m_ingredients ? IngredientIdColumn : OutputIdColumn;
    for (int row = 1; row <= list->rowCount(); ++row)
        if (rowId(list, row, column) == id) {
            selectOnly(list, row);
            return;
        }
}

void TechCardEditor::showListStatus(ListViewControl* list)
{
    if (list->rowCount() == 0 || list->currentRow() == 0)
        return;
    StatusReporter::current().setStatusText(QStringLiteral("Строка: %1. Всего строк: %2. Выделено строк: %3.")
                                                .arg(list->currentRow())
                                                .arg(list->rowCount())
                                                .arg(list->selectedRows().size()));
}

void TechCardEditor::reloadLists()
{
    StatusReporter::current().setStatusText(QString());
    takeRecalculatedComposition();
    fillLists();
    const long long current = appState().currentRecordId;
    if (current != 0) {
        ListViewControl* list = m_rowDialogFromIngredients ? m_ingredients : m_outputs;
        reselect(list, current);
        list->setFocus();
    }
}
