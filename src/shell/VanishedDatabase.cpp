#include "shell/VanishedDatabase.h"

#include "platform/core/Messages.h"
#include "platform/core/SavedFileMessage.h"
#include "platform/core/Settings.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>

std::function<QString(const QString& suggested)>& vanishedDatabaseCopyChooser()
{
    static std::function<QString(const QString&)> chooser = [](const QString& suggested) {
        return QFileDialog::getSaveFileName(nullptr, QStringLiteral("Сохранить копию базы данных"), suggested,
                                            QStringLiteral("База данных (*.db)"));
    };
    return chooser;
}

void OfferCopyOfVanishedDatabase(const QString& path, const db::SaveDatabaseCopy& saveCopy)
{
    const QString question =
        QStringLiteral("Файл базы данных \"%1\" больше не находится на своём месте: %2. Изменения в него больше не записываются."
                       "\n\nВсё, что было записано до этой минуты, ещё цело. Сохранить копию базы данных в другую папку?")
            .arg(QDir::toNativeSeparators(path), db::whereDatabaseFileWent(path));
    const QString suggested = QDir::home().filePath(QFileInfo(path).fileName());
    while (Messages::show(question, MsgIcon::Warning, MsgButtons::YesNo) == MsgAnswer::Yes) {
        const QString target = vanishedDatabaseCopyChooser()(suggested);
        if (target.isEmpty())
            continue;
        try {
            saveCopy(target);
        } catch (const db::DbError& error) {
            Messages::error(error.message());
            continue;
        }
        // The next start opens the copy.
        SaveSetting(QStringLiteral("User"), QStringLiteral("DB"), target);
        SavedFileMessage::show(QStringLiteral("Копия базы данных сохранена в файле \"%1\". Закройте программу и запустите её снова: "
                                               "она откроет эту копию, и работу можно будет продолжить.")
                                    .arg(QDir::toNativeSeparators(target)),
                                target);
        return;
    }
    Messages::warning(QStringLiteral("Копия не сохранена. Пока файл базы данных недоступен, изменения не записываются."));
}
