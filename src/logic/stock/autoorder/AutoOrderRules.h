#pragma once
#include <QString>
#include <QVariant>
#include <optional>
#include <vector>

// The small rules of the automatic order, without the database: how a product's rounding rule reads,
// how one need row is rounded, and how the plan days of a menu type are walked as a cycle.

namespace autoorder {

// A product's rounding rule as stored (`products.rule_okr`): the whole number at the start of its text;
// a negative rule counts as 0. std::nullopt for Null, an empty text or a missing product.
std::optional<int> ProductRule(const QVariant& stored);

// Decimals of a stock figure kept in grams for rule `rule` (none: empty or missing): the rule minus
// one, and the setting "Settings", "tochOkrugl" for rule 0 or no rule.
int StockDecimals(std::optional<int> rule);

// The need of one row in the product's unit, rounded by the product's rule: rule 1 up to the next whole
// number; rules 0 (or none), 2, 3 and any other to 5, 1, 2 and 4 decimals, a result of 0 retried with
// the decimals of the next rules (rule 2 tries 1, 2, then 4 decimals), so a small need keeps a value.
double RoundNeedRow(double quantity, int rule);

// The quantity an order line asks of a supplier for a shortage of `shortage` units of `unitGrams` grams,
// rounded up to what is delivered: whole units for rule 1, tenths for rule 2, hundredths for rule 3,
// thousandths for rule 4 and beyond; a product without a rule (none, 0 or negative) in tenths of a unit
// of a kilogram or a litre and more, in whole units of a lighter unit (pieces, packs, grams). So a
// shortage of 3 g of lemons is ordered as 0,1 kg, never as 0,003 kg.
double OrderQuantity(double shortage, std::optional<int> rule, double unitGrams);

// The plan days of one menu type in ascending id, walked as a cycle: the day after the last is the
// first. Deleted days leave no hole, since days are counted by their place, not by their id.

// The day `offset` places after the day `fromDayId`; a day that is not among `dayIds` counts as standing
// just after the last day with a smaller id. 0 when there are no days.
long long PlanDayAfter(const std::vector<long long>& dayIds, long long fromDayId, long long offset);

// The `count` days from `firstDayId` on (at least one).
std::vector<long long> PlanDaysFrom(const std::vector<long long>& dayIds, long long firstDayId, long long count);

// The days as the condition of the need query on `pm.id_day` (" pm.id_day = 9 or pm.id_day = 10").
QString PlanDaysCondition(const std::vector<long long>& days);

// The hint of the plan-day chooser: which day the last order started with and which day follows the
// days it covered. An empty `lastDayName` gives the short form.
QString PlanDayHint(const QString& lastDayName, const QString& proposedDayName);

}  // namespace autoorder
