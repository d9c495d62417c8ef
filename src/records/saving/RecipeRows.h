#pragma once
#include <QStringList>

// Rules of the ingredient rows of tech cards that need no window: nesting of dishes and the numbering
// of repeated names in the list of main rows.

// True when tech card `cardId` holds `dishId` as a nested dish, directly or through its own nested
// dishes at any depth. Every nested-dish row counts, variants and comments included. A cycle already
// in the data (not made through the record dialog) ends the walk instead of recursing without end.
bool DishContainsDish(long long cardId, long long dishId);

// Names repeated in a list of main rows get " [1]", " [2]", ... in list order; names that already
// carry a bracket are left alone, so numbering twice changes nothing.
QStringList numberRepeatedNames(QStringList names);
