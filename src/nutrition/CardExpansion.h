#pragma once
#include <QString>

// The expansion of tech cards into the products they consume. Each builder writes one union query,
// a branch for the card's (or menu's) own product rows and one more per nested dish found
// recursively, into nutritionState().accumulatedSql and stores it as the query "cc", which the caller
// reads right after the call. Variant and comment rows never take part. A nested row that names its
// own card is skipped at every level, and a card met again further down its own path (a cycle through
// other dishes) is not expanded again: a line naming it goes to the action log. Weights are grams per
// 100 g of a card's output; a factor is the grams of the card being made.

// The products of one card for one eater type and a number of eaters. Returns the summary over "cc":
// one row per product (rule_okr, id, ww, ww1, nn, nn1, pname) in order of product names.
QString BuildCardProductsQuery(long long cardId, long long eaterTypeId, double eaterCount);
// The gross products of the dishes of the plan days the condition names (over pm.id_day) for one
// eater type, with the number of eaters.
void BuildPlanOrderQuery(const QString& daysCondition, long long eaterTypeId, long long eaterCount, long long menuTypeId);
// The gross and net products of the dishes of one day menu for one eater type.
void BuildDayMenuProductsQuery(long long dayMenuId, long long eaterTypeId);
// The net and gross products of one card (nested cards rounded to 3 decimals) with the loss
// percentages of the card that directly holds each product, and one "pr_" column per calculation
// vitamin.
void CardNutrientsSql(long long cardId);

// The recursive companions: append the branches of a nested card and of the cards nested in it and
// return the whole accumulated text.
QString AppendCardProductsSql(long long cardId, double factor, double totalFactor);
QString AppendPlanSubCardSql(long long cardId, double factor, long long eaterTypeId, long long eaterCount);
QString AppendDayMenuSubCardSql(long long cardId, double factor, long long eaterTypeId, long long eaterCount);
QString AppendCardNutrientsSql(long long cardId, double netFactor, double grossFactor);

// Stores a long union text as the queries "zapr" + number, pieces of about 7300 characters cut at
// "union all", each branch exactly once; `counter` is the number of the last piece before and after.
// An empty text stores nothing. Deletes nothing.
void SplitUnionQuery(const QString& text, int& counter);

// Replaces the stored query `name` with `sql`; false (and the query missing) when the text is refused.
bool ReplaceStoredQuery(const QString& name, const QString& sql);
