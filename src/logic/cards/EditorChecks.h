#pragma once
#include "logic/cards/CardDescriptors.h"

#include <QString>
#include <QStringList>
#include <QVector>

// The checks the card and product editors run before they write anything. Each shows the refusal's
// message (warning icon) and answers the position at fault, or -1 when everything passed.

// What a save reads of one general field.
struct PanelValue {
    QString text;          // the box's or list's text
    long long key = 0;     // a list's selected key
    bool selected = false; // a list has a selected item
    bool asStored = false; // a text box shows what the file holds: the user has not changed it
};

// How a duplicate value of a field that must be unique is treated.
struct UniqueCheck {
    QString table;             // "card_recipes", "products"
    long long recordId = 0;    // the record shown; left out of the search unless `isCopy`
    bool isCopy = false;
    int askingField = -1;      // at this field a duplicate only asks whether to go on (the dish name)
};

// Required lists and texts, number formats (a whole number not below zero, a decimal number not below
// zero, within what the field's column of `unique.table` allows) of every field that holds text, and unique values. A field that is not required is checked
// only for its number format, and only when it is not empty.
int CheckGeneralFields(const FieldDescriptors& fields, const QVector<PanelValue>& values, const UniqueCheck& unique);

// The composition boxes: a required entry must hold a number not below zero; any other entry, when
// not empty, must hold such a number too. With `table`, each amount times `per100` (the amount per
// 100 g of food) must also lie within what its column of `table` allows (data/schema/ValueLimits.h).
int CheckCompositionTexts(const CompositionEntries& entries, const QStringList& texts, const QString& table = QString(),
                          double per100 = 1);

// "Значение "<text>" поля "<caption>" не корректно. Измените введенное значение."
QString IncorrectValueMessage(const QString& text, const QString& caption);

namespace db {
class ConversionError;
}

// The box whose value the file refused: a general field or a composition entry (-1: none known).
struct RefusedBox {
    bool composition = false;
    int index = -1;
};

// The box that writes `column`: the general field of that name, else the composition entry whose column
// it is (with the "_vih" and "pr_" columns the card keeps beside it); -1 when no box writes it.
RefusedBox BoxOfColumn(const FieldDescriptors& fields, const CompositionEntries& entries, const QString& column);

// Shows why the file refused a typed value: the caption of `box` and what its column allows (a number
// beyond the column's range, a text beyond its length), else the layer's own explanation.
void ShowUnstorableValue(const db::ConversionError& error, const FieldDescriptors& fields,
                         const QVector<PanelValue>& values, const CompositionEntries& entries,
                         const QStringList& amounts, RefusedBox box);
