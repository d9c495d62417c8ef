#pragma once
#include "logic/planning/AnalysisRows.h"

#include <QString>

// The plan-menu against the food norms: the planned grams of the analysed plan days per eater type and
// product (work table VREMTABLANALIZ), compared with the norms per eater type and norm group (stored
// queries "cc" and "zads1", work table jjj), and the list made from them. Every routine works on the
// menu type `currentTypeMenuId`.

// The longest text stored as one piece of the planned-quantity query.
inline constexpr int kPlanPieceLength = 7300;
// The select that yields no row and gives a continued piece its column names.
extern const QString kEmptyPlanHead;

// Cuts one eater type's union text into pieces stored as "zap" + number (counted on in `counter`),
// each at most kPlanPieceLength characters or ending with the one union part that took it past;
// continuations stand behind kEmptyPlanHead with the day filter.
void StorePlanPieces(QString text, const QString& dayFilter, int& counter);

// Fills VREMTABLANALIZ with the planned grams for every eater type on allowance. False when a piece
// could not be read or a row not written.
bool FillPlannedQuantities(const QString& dayFilter);

// Fills the planned quantities and builds jjj, in one transaction: a failure shows "Извините, невозможно
// создать "Анализ", сообщите разработчику!", leaves the tables of the previous run and returns false.
bool BuildNormsComparison();

// Whether a group's amount for the average day misses its norm: more than 5 % off it. A norm of 0 (a
// group the eater type does not get) is met by nothing at all, and missed by any amount above it.
bool GroupNormMissed(double amount, double norm);

// The days the sums are spread over: every plan day of the menu type, or the stored count of a range.
long long NormsDayDivisor(long long typeMenuId, const QString& dayFilter);

// What the analysis says of the analysed plan days of menu type `typeMenuId` that hold no dish: their
// names, and that the average day counts them (the sums are spread over every analysed day, as
// NormsDayDivisor gives them). Empty when every analysed day holds a dish. Reads the analysed range of
// `currentTypeMenuId`.
QString EmptyPlanDaysNote(long long typeMenuId);

// The upper list of the norms analysis from VREMTABLANALIZ and jjj as the last comparison left them:
// products without a norm per eater type, then per eater type and norm group the group line (total,
// norm, deviation, per cent; red outside 95 to 105 %) and its products. The comparison query goes to
// `listSql`.
AnalysisRows NormsRows(long long typeMenuId, QString* listSql = nullptr);

// The lower list of the norms analysis for one plan day (`dayId`), or for every analysed day one after
// another (-1), from VREMTABLANALIZ as the last comparison left it; rebuilds "sumpm", "zads" and ref2.
AnalysisRows NormsDayRows(long long typeMenuId, long long dayId, QString* listSql = nullptr);
