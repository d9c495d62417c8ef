#pragma once
#include <QString>

// Bringing the stored composition and planned cost of tech cards up to date after their recipes have
// changed.

// True when the user setting "User", "ispAvtRas" lets the program offer the recalculation: the setting
// empty (never saved), 1, or not a number.
bool CardRecalculationOffered();

// Called right after the recipe of one card changed: when the setting allows it, asks whether to
// recompute the card's nutritional value (No by default) and, while some product has a planned price,
// whether to recompute its cost; computes and stores what the user accepts. `fillEditorFields` goes
// to the composition calculation (true when the card editor takes the new values).
void OfferCardRecalculation(const QString& cardName, long long cardId, bool fillEditorFields);

// The list command "Расчет химического состава блюд" for a list of window code `windowCode`: only the
// lists of recipes (4) and tech cards (32) act. Asks whether to recompute all cards ("Да"), the
// selected one ("Нет", `selectedCardId`) or none; recomputes, counting on the status line, and reports
// the end. Returns true when the list should be reloaded (the user did not cancel).
bool RecalculateCardComposition(int windowCode, long long selectedCardId);
