#pragma once
#include <QString>

// The dialogs' lines of the action log.
void shellLog(const QString& text);
