#pragma once
#include <QString>
#include <QVariant>

namespace db {

// A number as a window shows it: the digits JetValue::numberToText gives (up to 15 significant, 7 for
// Single, decimal comma) written out in full however large or small: "0,00005", never "5E-05".
QString numberToPlainText(double value, bool single = false);
// JetValue::toText with numbers written out in full: the text of a value in a list cell.
QString toPlainText(const QVariant& value);
// An amount of money as every list, journal and document editor shows it: rounded to the kopeck
// (JetValue::roundMoney, as the papers print it), two decimals and thousands grouped by non-breaking
// blanks, "8 039,36". JetValue::textToNumber reads it back.
QString moneyText(double amount);
// Whether a price has parts of a kopeck (225,25 a kilogram is 0,22525 a gram).
bool hasPartsOfKopeck(double price);
// A price as windows show it: as moneyText, with the parts of a kopeck a price converted to another unit
// keeps written out ("0,08137", "1 225,2525"), so that a line shows the price its batch stands at.
QString priceText(double price);

}  // namespace db
