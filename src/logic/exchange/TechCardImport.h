#pragma once
#include "logic/exchange/TechCardHandOver.h"
#include "platform/xml/XmlDocument.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <functional>

namespace db {
class Database;
}

// The tech cards of a package's recipe-collection file: each "recipe" element under the root becomes a
// card with its collection, category, processing type, composition, vitamins, outputs per eater type,
// missing products and recipe rows. Dishes holding nested dishes load after the dishes they use.

// One recipe of the file: its dish name, whether it holds a nested dish, and the card made for it.
struct CollectionRecipe {
    XmlNode element;
    bool ready = false;
    bool hasNestedDish = false;
    QString name;
    long long cardId = 0;
    QString refusal;   // why the recipe is not imported (an impossible amount, a dish within itself); "" when it is
    QStringList addedProducts;   // the products the card's rows named and the database did not hold, added with it
    QStringList droppedOutputs;  // the eater types (short names in the file) whose outputs the database has no type for
};

// A card of a file as the file gives it, shown to the user before the card is written.
struct ImportedCardHeader {
    QString name, number, recipeNumber;
    QString collection;              // the collection's short name ("" when the file names none)
    long long collectionId = -1;     // the stored collection of that name; -1 when there is none yet
    QString category, culinary;      // the dish category and processing type as the file names them
    struct Outputs {
        QString eaterType;           // the eater type's short name as the file gives it
        long long eaterTypeId = 0;   // the stored eater type of that short name; 0 none
        double output[3] = {0, 0, 0};
    };
    QList<Outputs> outputs;          // per eater type the file describes, in file order
};
// Asked before a card new to the database is written: true with the user's choice in `choice` (name,
// numbers, collection, category, processing type as name/id pairs, outputs per eater type), false to
// skip the card.
using TechCardQuestion = std::function<bool(const ImportedCardHeader& card, TechCardHandOver& choice)>;

// Imports the recipes of the collection file. Returns false (after a message) when the file has no
// recipe or the database has no eater type; nothing is then imported. Database failures are thrown
// (db::DbError) so the caller can undo the file.
// Recipes the file gets impossible (see ReadCollectionRecipes) are not imported: their places and
// reasons go to `refusals`.
bool ImportCollectionRecipes(db::Database& database, const XmlDocument& document, QStringList* refusals = nullptr);
// The same for the recipes of the file as ReadCollectionRecipes read and checked them (the file's
// document kept open): a caller that has checked the file imports what it checked, without reading it
// again.
bool ImportCollectionRecipes(db::Database& database, QList<CollectionRecipe> recipes);

// The recipes of a collection file in file order, each with its name and whether it holds a nested dish.
// A recipe holding a number outside what its column allows (data/schema/ValueLimits.h: its cost,
// composition, vitamins, outputs per eater type, row weights, the description of a product a row uses),
// a dish that contains itself through its nested dishes, and a dish that nests such a refused dish get
// their `refusal` (naming the field) and are left out of the import: nothing of them is written.
QList<CollectionRecipe> ReadCollectionRecipes(db::Database& database, const XmlDocument& document);
// The refused recipes as lines of a report: "рецептура N «name»: reason".
QStringList RecipeRefusals(const QList<CollectionRecipe>& recipes);

// Imports the recipes: those without a nested dish first, then the others in file order (a file
// lists a nested dish before the dishes that use it).
// With `ask`, each card new to the database is written as the answer says, or skipped (its cardId stays 0).
void ImportRecipesInOrder(db::Database& database, QList<CollectionRecipe>& recipes, const TechCardQuestion& ask = {});

// Imports one recipe: recognises a stored card (then only adds its missing outputs) or creates it with
// its rows. Sets `recipe.cardId`. `recipes` is the file's list, for linking nested dishes.
void ImportTechCard(db::Database& database, CollectionRecipe& recipe, const QList<CollectionRecipe>& recipes,
                    const TechCardQuestion& ask = {});
