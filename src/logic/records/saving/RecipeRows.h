#pragma once

// Nesting of dishes in the ingredient rows of tech cards.

// True when tech card `cardId` holds `dishId` as a nested dish, directly or through its own nested
// dishes at any depth. Every nested-dish row counts, variants and comments included. A cycle already
// in the data (not made through the record dialog) ends the walk instead of recursing without end.
bool DishContainsDish(long long cardId, long long dishId);
