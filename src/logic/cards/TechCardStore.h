#pragma once
#include "logic/cards/CardDescriptors.h"
#include "logic/cards/EditorChecks.h"

#include <QStringList>
#include <QVariant>
#include <QVector>
#include <functional>
#include <optional>

// The tech card editor's state and its work on the database, without widgets: the composition shown
// for a card, "Пересчитать", and the save of a card with its vitamin rows, a copy's rows and outputs
// and the plan-menu output, in one transaction.

// What the editor knows of the card it shows.
struct TechCardState {
    long long cardId = 0;        // 0: a new card; for an unsaved copy, the card copied
    bool copyMark = false;       // a copy not yet written
    bool changed = false;        // the user changed a value (a copy starts changed)
    long long categoryId = 0;    // the dish category handed back to the opener
    bool osbn = false;           // the card row has been written
    bool saveCompleted = false;  // the last save ran to its end
};

// The figures behind the composition boxes. The program fills a box from what is stored (or converts
// it to other grams); for each such box it keeps the text it put there and the values behind it, so
// that a box the user has not touched saves exactly the stored value per 100 g, whatever grams the
// boxes show, and nothing drifts through rounding. A box whose text differs was typed: its number is
// for the grams of the base weight.
struct BoxFigure {
    bool known = false;   // the text below was put there by the program
    QString shown;        // that text
    QVariant perHundred;  // the value per 100 g behind it (null: none stored)
    QVariant forGrams;    // the value for the figures' grams behind it (null: none stored)
};
struct CompositionFigures {
    int grams = 100;              // the grams the boxes' figures are for
    QVector<BoxFigure> boxes;     // one per composition entry
};

// The value per 100 g and the value for `grams` that box `i` with `text` stands for (nulls for an
// empty box); a vitamin's (`vitamin`) to its own precision, the others' to hundredths.
struct BoxValues {
    QVariant perHundred;
    QVariant forGrams;
};
BoxValues CompositionBoxValues(const CompositionFigures& figures, int i, const QString& text, int grams, bool vitamin);

// Converts the boxes (`texts`, one per entry of `entries`) to `grams` when the base weight changes: an
// untouched box from its stored value per 100 g, a typed one from its number for the old grams; an
// empty box or one that is no number stays. Returns the new texts; `figures` then describes them.
QStringList ConvertCompositionBoxes(CompositionFigures& figures, const CompositionEntries& entries, const QStringList& texts, int grams);

// What the save reads of the window.
struct CardFormValues {
    FieldDescriptors fields;
    QVector<PanelValue> values;   // one per general field
    CompositionEntries entries;
    QStringList amounts;          // the composition boxes, for the base weight
    QStringList losses;           // the heat-loss boxes, percent
    QString baseWeight;
    CompositionFigures figures;   // what the program put into the amount boxes
};

// Where a refused save puts the focus.
enum class CardFocus { None, General, Composition, Loss, BaseWeight };
struct CardSaveResult {
    bool saved = false;
    CardFocus focus = CardFocus::None;
    int index = -1;
};

// Checks and writes the card. A refusal shows its message and writes nothing; a database failure shows
// "Возникла ошибка при сохранении данных…" and leaves the file as before. On success the state holds the
// written card's id, the copy mark is cleared and dialogResult is set.
CardSaveResult SaveTechCard(TechCardState& state, const CardFormValues& form);

// Called between the steps of a save while the transaction is open (1: card row written, 2: vitamin
// rows written, 3: copied rows written); a throwing hook makes the save fail there. Empty by default.
std::function<void(int step)>& cardSaveStepHook();

// The stored composition of a card as the panels show it: the base weight (100 when none is stored)
// and each entry's amount for that weight and its heat loss, with the figures behind the amounts. Every
// box "0" (and no figure known) for a card without a row.
struct CardComposition {
    bool found = false;
    QString baseWeight = QStringLiteral("100");
    QStringList amounts;
    QStringList losses;
    CompositionFigures figures;
};
CardComposition LoadCardComposition(long long cardId, const CompositionEntries& entries);

// "Пересчитать": the stored composition per 100 g converted to `grams`; an entry without a stored value
// keeps its text from `current` (and is then read as typed). Nothing when the card has no row.
struct RecalculatedComposition {
    QStringList amounts;
    CompositionFigures figures;
};
std::optional<RecalculatedComposition> RecalculateForGrams(long long cardId, const CompositionEntries& entries, int grams,
                                                           const QStringList& current);

// The card's name as its caption shows it (every "*" removed); "" when there is no such card.
QString CardCaptionName(long long cardId);
// True when card `cardId` has a row.
bool CardExists(long long cardId);
