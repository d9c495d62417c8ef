#pragma once
#include <QString>

// What the dish-selection dialog of the plan-menu grid computes and writes, apart from its controls: the
// dish queries of its two lists, its caption, the check and reading of a typed output, and the save of
// the chosen dish into a plan-menu line together with the dish's output for the eater type.

// The rows a dish query gives: the chosen dish (0), every dish (1), the dishes found by a search text
// (2), or the chosen dish with the values of a portion of a given output (3).
enum class DishQueryMode { Chosen = 0, All = 1, Search = 2, ChosenForOutput = 3 };

struct DishQueryRequest {
    DishQueryMode mode = DishQueryMode::All;
    long long eaterTypeId = 0;    // 0: values per 100 g and no output column
    long long cardId = 0;         // the chosen dish (modes 0 and 3)
    long long output = 0;         // the output of mode 3
    QString searchText;           // mode 2
    bool byProduct = false;       // mode 2: search the products of the recipes instead of the dish names
};

// A request with its fields in order.
DishQueryRequest DishQuery(DishQueryMode mode, long long eaterTypeId, long long cardId = 0, long long output = 0,
                           const QString& searchText = QString(), bool byProduct = false);

// The query of one dish list: one row per tech card with "card" (name, " - ", number and the recipe number
// in parentheses), "pp", "ff", "car", "cal" (a portion of the output with an eater type, else per 100 g),
// "output1" (with an eater type, except by product) and "idcard", ordered by name.
QString BuildDishQuery(const DishQueryRequest& request);

// The dialog's caption: the menu type's name with its season, without "*".
QString DishSelectionCaption(long long menuTypeId);

// The check of an output typed into the output box when it is left.
enum class OutputTextCheck {
    Accepted,     // the text may stay (every "." already turned into ",")
    Negative,     // it starts with a negative number: the text stays, the user is told
    NotANumber,   // it reads as 0 but is no zero: the text becomes "0", the user is told
};
OutputTextCheck CheckOutputText(QString& text);

// The output a text stands for: its leading number with the decimal comma, rounded to a whole number with
// halves to the even neighbour.
long long OutputFromText(const QString& text);

// What the OK of the dialog saves.
struct DishSelectionSave {
    long long lineId = 0;         // the plan_menu line being changed; 0 adds one
    bool asNewLine = false;       // add a line even though lineId is set
    long long dayId = 0;
    long long mealId = 0;
    long long cardId = 0;
    long long eaterTypeId = 0;    // 0 writes no output
    QString outputText;           // the output shown for the chosen dish; empty leaves the output alone
};

// Why the save may not be made, empty when it may: an output of 0 in place of the dish's stored one for an
// eater type the day menus serve it to is refused, as deleting that output is.
QString DishSelectionRefusal(const DishSelectionSave& save);

// Writes the plan_menu line and the dish's output for the eater type in one transaction and returns the
// id of the line written; 0 when the line to change no longer exists (nothing is written then). A
// refused save (DishSelectionRefusal) writes nothing and throws its refusal as a database error; a database
// error rolls everything back and goes on to the caller.
long long SaveDishSelection(const DishSelectionSave& save);
