#include "shell/IdealMenuImport.h"

#include "data/common/DbAccess.h"
#include "data/common/StoredWindowNames.h"
#include "platform/core/Folders.h"
#include "platform/core/Messages.h"
#include "platform/core/Settings.h"
#include "shell/CommandHooks.h"

#include <QFileDialog>
#include <QFileInfo>

void IdealMenuImport::run(const FileChooser& chooseFile)
{
    const QVariant archive = DbLookupValue(QStringLiteral("select * from inf"), QStringLiteral("arhividmenu"));
    const QString archivePath = archive.isValid() ? archive.toString() : QString();
    if (!archivePath.isEmpty()) {
        Messages::warning(QStringLiteral("К сожалению, повторный импорт идеального меню в базу данных запрещен. Вы "
                                         "можете воспользоваться архивной копией базы данных, которая расположена ")
                          + archivePath + QStringLiteral(", и выполнить импорт меню."));
        return;
    }
    const QString startFolder = GetSetting(QStringLiteral("User"), StoredWindowNames::IdealMenuImportFolderKey, Folders::programFolder());
    const QString chosen = chooseFile(startFolder, QStringLiteral("Импорт идеального меню"),
                                      QStringLiteral("ZIP-архивы идеального меню (*.zip)"));
    if (chosen.isNull())
        return;   // cancelled: nothing happens
    if (chosen.trimmed().isEmpty()) {
        Messages::warning(QStringLiteral("Не был выбран файл для импорта."));
        return;
    }
    SaveSetting(QStringLiteral("User"), StoredWindowNames::IdealMenuImportFolderKey, QFileInfo(chosen).absolutePath());
    if (commandHooks().importIdealMenu)
        commandHooks().importIdealMenu(true, chosen);
}

QString IdealMenuImport::chooseWithDialog(const QString& startFolder, const QString& title, const QString& filter)
{
    QFileDialog dialog(nullptr, title, startFolder, filter);
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    if (dialog.exec() != QDialog::Accepted)
        return QString();
    const QStringList files = dialog.selectedFiles();
    return files.isEmpty() ? QString(QLatin1String("")) : files.first();
}
