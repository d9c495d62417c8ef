#pragma once
#include "logic/cards/CardDescriptors.h"
#include "logic/cards/EditorChecks.h"

#include <QStringList>

// The product editor's state and its work on the database, without widgets: the composition shown for
// a product and the save of the product row with one `vitamin_quantity` row per vitamin shown, in one
// transaction.

struct ProductState {
    long long productId = 0;   // 0: a new product; for an unsaved copy, the product copied
    bool copyMark = false;
    bool changed = false;      // a copy starts changed
    bool osbn = false;         // the product row has been written
};

struct ProductFormValues {
    FieldDescriptors fields;
    QVector<PanelValue> values;
    CompositionEntries entries;
    QStringList amounts;       // per 100 g
};

struct ProductSaveResult {
    bool saved = false;
    bool compositionAtFault = false;  // else the general field `index`
    int index = -1;
};

// Checks and writes the product. A refusal shows its message and writes nothing; a database failure
// shows "Возникла ошибка при сохранении данных…" and leaves the file as before. On success the state
// holds the written product's id and dialogResult is set.
ProductSaveResult SaveProduct(ProductState& state, const ProductFormValues& form);

// The stored composition of a product, one text per entry ("0" where nothing is stored).
QStringList LoadProductComposition(long long productId, const CompositionEntries& entries);

// After a save: advises adding a product without food norms to "Нормы питания" and opens that list on
// "Да".
void OfferFoodNorms(long long productId);

// The product's name as the caption shows it (every "*" removed).
QString ProductCaptionName(long long productId);
