#pragma once
#include <QString>
#include <QVector>

// Deleting the selected rows of the tech card editor's lists, after the window has asked its question.
// Rows that must stay are refused one by one (with the choice to stop when more rows are selected);
// everything one run deletes is deleted in one transaction, so a failure deletes nothing.

struct CardDeletionRow {
    long long rowId = 0;   // 0: a display-only row
    QString text;          // what the refusal names: the ingredient's text, or the eater type
};

struct DeletionOutcome {
    int deleted = 0;           // rows really deleted
    bool cancelled = false;    // the user declined the outputs warning: nothing more happens
    QString cardName;          // the card whose recipe rows were deleted
    long long cardId = 0;
};

// Recipe rows: a nested dish's own ingredient and a main row with variants are refused.
DeletionOutcome DeleteIngredientRows(const QVector<CardDeletionRow>& selected);
// Outputs of card `cardId`: refused while the dish is in a plan-menu, a day menu or a menu-requirement
// of that eater type; the first deletable one asks the warning about outputs for every eater type.
// Menu-type header rows (no id) are passed over.
DeletionOutcome DeleteOutputRows(long long cardId, const QVector<CardDeletionRow>& selected);
