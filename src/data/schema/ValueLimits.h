#pragma once
#include <QDate>
#include <QString>

#include <optional>

// The values a number or date column may hold: the one table of ranges that the record dialogs, the card
// and product editors and every import (reference packages, workbooks, tech card files) check against.
// Composition is given per 100 g of food and cannot exceed what 100 g can hold; percentages lie between
// 0 and 100; outputs and unit factors are above 0; dates lie within the program's years.

struct ValueLimit {
    QString caption;            // the field in the user's words ("Белки, г")
    double minimum = 0;
    bool aboveMinimum = false;  // the minimum itself is refused (outputs, factors)
    double maximum = 0;
    bool whole = false;         // a whole number (days, months)
    bool belowMaximum = false;  // the maximum itself is refused (an inedible part of 100 % leaves no food)
};

// The program's years: the dates it keeps and reads from files lie from 1 January of the first to
// 31 December of the last.
inline constexpr int kFirstProgramYear = 1990;
inline constexpr int kLastProgramYear = 2099;
QDate FirstProgramDate();
QDate LastProgramDate();

// The limit of `table`.`column` (names compare without letter case), nullopt when the column has none.
// Every vitamin or mineral amount per 100 g (products, tech cards) has the limit of "vitamin_quantity"."quantity".
std::optional<ValueLimit> ValueLimitOf(const QString& table, const QString& column);

// Why `value` cannot be stored in `table`.`column`, in the user's words ("значение «-5» отрицательно"),
// "" when it can (also for a column without a limit). `text` is the value as written, for the message;
// empty: the number itself.
QString ValueLimitRefusal(const QString& table, const QString& column, double value, const QString& text = QString());
// The same reason without the value, for a dialog's message that shows the value itself ("число
// больше возможного для поля (100)").
QString ValueLimitReason(const QString& table, const QString& column, double value);
// The same for a number written as text (decimal comma or point): a text that is not a finite number is
// refused too. An empty text is no value and passes.
QString ValueTextRefusal(const QString& table, const QString& column, const QString& text);

// The one check of a number read from a file (packages, tech card files, legal-act files): why the text
// of `table`.`column` cannot be stored, as "поле «caption»: reason"; "" when it can or the column has no
// limit. Text that is no number ("abc") is refused like a number out of range: it is never stored as 0
// or left empty in silence.
QString ValueFieldRefusal(const QString& table, const QString& column, const QString& text);
// The same for a column whose limit the caller has looked up once (ValueLimitOf) for many texts.
QString ValueFieldRefusal(const ValueLimit& limit, const QString& text);

// The weights of one recipe row as the card editor keeps them: the net weight lies above 0 and the gross
// weight is not below it (a row weighing nothing at all, 0 and 0, stands for an ingredient the card
// names without using it). The reason in the user's words, "" when the row can be stored.
QString RowWeightsRefusal(double gross, double net);

// Why a date cannot be kept: outside the program's years; "" when it can.
QString DateLimitRefusal(const QDate& date, const QString& text = QString());
