#pragma once
#include <QString>

// A sum of money in Russian words, as printed forms need it: "Одна тысяча двести тридцать четыре руб.
// 50 коп.". The amount is first brought to whole kopecks; the whole part is spelled, followed by the
// short name of the base currency (VALUTA.shnamev of the row with status true) and, when there are
// kopecks or `alwaysShowKopecks` is true, the two kopeck digits (with " коп." for roubles "руб.").
QString AmountInWords(double amount, bool alwaysShowKopecks);

// The same with the currency's short name given (no database is read).
QString AmountInWords(double amount, bool alwaysShowKopecks, const QString& currencyShortName);
