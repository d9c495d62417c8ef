#pragma once
#include <QString>

// The user manual: the online manual when the maker's update service answers with something other
// than "N " or "N|", else the local "Руководство пользователя.pdf" of the program folder.
void OpenUserManual();

// The decision of the manual query: true when the answer sends the user to the online manual.
bool manualAnswerMeansOnline(const QString& answer);
// The local manual's path in the program folder.
QString localManualPath();
