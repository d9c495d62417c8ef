#pragma once
#include <array>
#include <exception>
#include <optional>

// The chemical composition of a tech card: fat, protein, carbohydrates and energy of 100 g of the dish
// and of its output, and the content of every calculation vitamin, from the net grams of its rows
// (which already leave out the inedible part) times the composition of their products per 100 g, less
// the heat-treatment losses of the card that directly holds each product, nested cards included. The
// results are stored in the card's row and its CARD_VITAMIN rows (those of the calculation vitamins
// only, each with the grams of its output value) in one transaction, together with the work query "cc"
// and the work table "ccTable".

// Computes and stores the composition of card `cardId`. With `fillEditorFields` (and at least one
// calculation vitamin) leaves the output values in nutritionState().lossFieldList: protein, fat,
// carbohydrates, energy, then each vitamin's output value; otherwise leaves the list empty. A card
// that does not exist writes nothing (the list then holds zeros). Returns false when nothing could be
// stored (no database, a failing write): the stored composition is then unchanged, and `failure` (when
// given) gets why.
bool ComputeCardNutrients(long long cardId, bool fillEditorFields, std::exception_ptr* failure = nullptr);
// How many times this run of the program computed and stored the composition of card `cardId`: two
// readings differ when a recount was made between them (an editor's question then promises it).
long long CardCompositionRecounts(long long cardId);

// The composition of 100 g of card `cardId` as ComputeCardNutrients reckons it before rounding it to
// hundredths for storing: protein, fat, carbohydrates and energy, in that order. Nothing is stored:
// the work query and table the reckoning passes through are put back as they were. Nothing when the
// card cannot be reckoned (no database, a failing read).
std::optional<std::array<double, 4>> ReckonCardNutrientsPer100(long long cardId);

// Replaces the work table "ccTable" with the rows of the stored query "cc"; throws the file's error when
// the table can be neither made anew nor refilled, so that no calculation sums what an earlier one left.
void RebuildCcTable();
