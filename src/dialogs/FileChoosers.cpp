#include "dialogs/FileChoosers.h"

#include <QFileDialog>

QString ChooseFileToSave(const QString& caption, const QString& suggestedPath, const QString& filter)
{
    return QFileDialog::getSaveFileName(nullptr, caption, suggestedPath, filter);
}

QString ChooseFileToOpen(const QString& caption, const QString& folder, const QString& filter)
{
    return QFileDialog::getOpenFileName(nullptr, caption, folder, filter);
}
