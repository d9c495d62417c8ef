#pragma once
#include <QDateTime>
#include <QString>

// Two lookups other windows use as values: the use-by moment of a received product and the total dish
// volume norm of an eater type at a meal.

// The moment until which product `productId` received at `received` may be used: its shelf life
// (products.time_storage) added in its unit (time_period: 1 hours, 2 days, 3 weeks, 4 calendar months,
// 5 calendar years; a day the target month lacks becomes its last day). No product, no or another
// unit, or an empty or zero shelf life give `received` itself.
QDateTime ShelfLifeEnd(long long productId, const QDateTime& received);

// " (350)" for an exact norm of 350 g, " (350 - 400)" for an interval; an empty text when the eater
// type has no norm at that meal.
QString DishVolumeText(long long eaterTypeId, long long mealId);
