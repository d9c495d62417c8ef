#pragma once
#include <span>

// The rows some later tables receive right after they are created.

// The first store and the base currency.
inline constexpr const char* kFirstStoreName = "Склад №1";
inline constexpr const char* kBaseCurrencyName = "Рубли";
inline constexpr const char* kBaseCurrencyShortName = "руб.";

// One caption of the search dialog: the caption, the window code of the list and the 1-based column
// of the list window it searches.
struct SearchFieldCaption {
    const char* caption;   // namePole
    int windowCode;        // nomTable
    int column;            // xpole
};
std::span<const SearchFieldCaption> SearchFieldCaptions();   // the 43 rows of NAMETABLE, in order

// The vitamins and minerals that tech cards and physiological norms once held in columns of their
// own, in migration order.
struct VitaminColumn {
    const char* cardColumn;   // card_recipes column, also the short name looked up in `vitamin`
    const char* lossColumn;   // card_recipes loss column
    const char* normColumn;   // FNORMS column
    const char* shortName;    // shname of a created vitamin (Latin letters)
    const char* name;         // vname of a created vitamin
};
std::span<const VitaminColumn> MigratedVitaminColumns();
