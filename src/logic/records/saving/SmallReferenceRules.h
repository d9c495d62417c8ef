#pragma once
#include "logic/records/saving/SaveRefusal.h"

#include <QString>

// The saving rules of four small reference books: product replacements, units, the vitamin content of
// products and the currencies, of which exactly one is the base currency.

// Field indexes the rules name.
inline constexpr int ReplacementSubstituteField = 1;   // "Продукт-заменитель"
inline constexpr int UnitFactorField = 1;              // "Коэффициент пересчета в граммы"
inline constexpr int CurrencyBaseField = 2;            // "Основная"

// A product may not be replaced by itself.
SaveCheck checkReplacement(long long productId, long long substituteId);

// A unit needs a factor to grams other than 0, read with "." as the decimal mark after a leading "0":
// "0,5", "-1" and "abc" are refused, "0.5" and "1,5" pass.
SaveCheck checkUnitFactor(const QString& factorText);

// A product lists each vitamin once: refused when another row (not `excludedId`; 0 for a new row or a
// copy) of `vitamin_quantity` has the same product and vitamin. The message names both as the lists
// show them.
SaveCheck checkVitaminContent(long long productId, long long vitaminId, long long excludedId,
                              const QString& productText, const QString& vitaminText);

// Before a currency marked as the base one is written: every other currency (all but `excludedId`;
// 0 for a new row or a copy) loses the base mark. A failing write is skipped.
void clearOtherBaseCurrencies(long long excludedId);

// After a currency was written: when no currency is the base one, the currency with id 1 becomes it,
// or, without such a row, the one with the lowest id. Nothing changes in a table without currencies.
void ensureBaseCurrency();
