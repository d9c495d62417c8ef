#pragma once
#include <QString>
#include <functional>

// "Переход на новую базу данных": asks the day whose closing balances the new period starts with and the
// new file, says what will be carried over and asks to go on; then makes the new database (a copy of
// the working one without documents, its store starting with those balances), checks that its balances
// are the old ones batch by batch, and offers to work in it now (`switchTo` makes it the working
// database). The working database stays as it was; a failure leaves no new file behind.
void NewPeriodDatabaseCommand(const std::function<bool(const QString& path)>& switchTo);

// Asks for the new file (`suggested` the proposed path); "" when the user cancels. Tests replace it.
std::function<QString(const QString& suggested)>& newPeriodFileChooser();
