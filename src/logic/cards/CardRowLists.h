#pragma once
#include <QString>
#include <QVector>

// The rows of the tech card editor's two lists, read from the database: the ingredients (products,
// variants, comments and nested dishes, each nested dish followed by its own ingredients scaled to the
// weight the card uses) and the outputs by eater type under their menu types. The window renders them.

struct IngredientRow {
    QString label;        // " ", "или", "Комментарий", or three blanks for a nested dish's ingredient
    QString name;
    QString brutto;
    QString netto;
    long long itemId = 0; // the product or nested card
    long long rowId = 0;  // the recipe row; 0 for a display-only row
    bool bold = false;
};

struct OutputRow {
    QString eaterType;    // the eater type's short name, or the menu type of a header row
    QString outputs;      // "200", "150/200", "0"
    long long rowId = 0;  // the output row; 0 for a menu-type header
    bool header = false;
};

// The ingredient rows of card `cardId`; none for 0. Rows of products deleted since are listed with an
// empty name, so that they can still be deleted.
// With `seasonMonth` (1 to 12) every product's gross shows the seasonal loss of that month, as the
// menu-requirement and the costing card reckon it for a date in it; 0 shows the gross as stored (the
// period of the product's smallest seasonal loss).
QVector<IngredientRow> ReadIngredientRows(long long cardId, int seasonMonth = 0);
// The output rows of card `cardId` for active eater types, by menu type, eater type and outputs.
QVector<OutputRow> ReadOutputRows(long long cardId);

// How a nested dish is named in the list: the head word of its name, "№", its number, the recipe
// number in brackets when it is not 0, and ":" unless the row is a variant.
QString NestedDishText(const QString& name, const QString& number, long long recipeNumber, bool variant);
// "150/200" for outputs 150, 200, 0; "0" when all are 0.
QString OutputsText(long long output1, long long output2, long long output3);
// The order of recipe rows: each main row by its id, its variants and comments right after it.
double RecipeSortKey(long long rowId, long long mainRowId);
