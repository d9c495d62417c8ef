#pragma once

// The tolerance the sanitary rules give a menu against its norms: the food groups, the energy and the
// protein, fat and carbohydrates may depart from their norm by 5 % either way. Every analysis and list
// that marks a value against a norm marks it by this rule, above the norm as well as below.
inline constexpr double kNormTolerancePercent = 5.0;

// Whether `amount` lies outside its norm's tolerance: more than 5 % above or below it (the per cent
// rounded to two decimals, halves to even). A norm of 0 is met by nothing at all and missed by any
// amount above it.
bool OutsideNormTolerance(double amount, double norm);
