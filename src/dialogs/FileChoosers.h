#pragma once
#include <QString>

// The desktop's file dialogs as the logic asks them: the file name chosen, or an empty text when the
// user cancels.
QString ChooseFileToSave(const QString& caption, const QString& suggestedPath, const QString& filter = QString());
QString ChooseFileToOpen(const QString& caption, const QString& folder, const QString& filter = QString());
