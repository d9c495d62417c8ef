#pragma once
#include <QList>
#include <QString>
#include <array>

// The header of a tech card being imported from XML, shared between the loader and the dialog of
// import parameters ("Параметры импорта"): the dialog shows what the file says and hands back the
// user's choice before the card is written.

// The outputs of a card for one eater type of the database.
struct TechCardOutputRecord {
    long long eaterType = 0;            // type_eating.id; below 1 gives no output row
    double output[3] = {0, 0, 0};       // grams
};

struct TechCardHandOver {
    QString cardName;
    QString cardNumber;
    QString recipeNumber;
    // Each name/id pair means the existing row with that id when the name is empty or the id is not
    // -1, otherwise an entry of that name, found by name or created.
    QString collectionName;
    long long collectionId = -1;        // RECEPTUR
    QString categoryName;
    long long categoryId = -1;          // type_meal
    QString culinaryName;
    long long culinaryId = -1;          // type_culinary
    QList<TechCardOutputRecord> outputs;

    // What the opener fills for the dialog: the outputs of each eater type the file describes (grams, as
    // the file gives them), indexed by the keys of the dialog's XML eater-type boxes, and the number of diets.
    QList<std::array<double, 3>> xmlTypeOutputs;
    int dietCount = 0;
};

// The program-wide hand-over.
inline TechCardHandOver& techCardHandOver()
{
    static TechCardHandOver value;
    return value;
}
