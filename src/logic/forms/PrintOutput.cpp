#include "logic/forms/PrintOutput.h"

#include "dialogs/FileChoosers.h"

#include "platform/sheet/Workbook.h"

#include "data/common/OfficeHelpers.h"
#include "platform/core/Folders.h"
#include "platform/core/Messages.h"
#include "platform/core/SavedFileMessage.h"
#include "platform/core/StatusReporter.h"

#include <QDir>
#include <QFileInfo>

PrintResultTexts PrintResultTexts::forKind(const QString& kindWord)
{
    const QString head = QStringLiteral("Печатная форма ") + kindWord;
    return {head + QStringLiteral("выполнена и сохранена в файле "), head + QStringLiteral("выполнена."),
            head + QStringLiteral("выполнена, но не сохранена в файле."),
            head + QStringLiteral("выполнена, но не сохранена.")};
}

std::function<void(const QString&)>& printedFileOpener()
{
    static std::function<void(const QString&)> opener;
    return opener;
}

std::function<QString(const QString& path)>& printedFileRefusal()
{
    static std::function<QString(const QString&)> refusal;
    return refusal;
}

std::function<QString(const QString&)>& printFileChooser()
{
    static std::function<QString(const QString&)> chooser = [](const QString& suggested) {
        return ChooseFileToSave(QStringLiteral("Сохранить печатную форму"),
                                QDir::homePath() + QLatin1Char('/') + suggested);
    };
    return chooser;
}

bool AskPrintWithoutTemplate(const QString& what, const QString& fileName)
{
    return Messages::show(QStringLiteral("Шаблон ") + what + QStringLiteral("не найден! Он должен находиться в файле \"") + fileName +
                              QStringLiteral("\" в папке \"Шаблоны\". Выполнить печать без шаблона?"),
                          MsgIcon::Warning, MsgButtons::YesNo, MsgAnswer::No) == MsgAnswer::Yes;
}

QString PrintTemplatePath(const QString& fileName)
{
    return Folders::programFile(QStringLiteral("Шаблоны/") + fileName);
}

PrintSaver WorkbookPrintSaver(Workbook& book)
{
    return [&book](const QString& path, QString* error) {
        book.fitToPaper();
        book.layOutPagesDown();
        return book.save(path, error);
    };
}

QString SavePrintForm(const PrintSaver& save, const QString& baseName, const QString& extension,
                      const PrintResultTexts& texts, bool announce)
{
    const QString folder = DocumentsFolder();
    const QString fileName = FirstFreeFileName(folder, baseName, extension);
    QString path = folder + QLatin1Char('/') + fileName;
    QString error;
    if (!save(path, &error)) {
        // Nothing is left open to keep the form, so the user may put it elsewhere before it is gone.
        Messages::info(texts.notSavedMessage);
        StatusReporter::current().setStatusText(texts.notSavedStatus);
        path.clear();
        if (Messages::askYesNo(QStringLiteral("Сохранить печатную форму в другом файле?"), MsgAnswer::No)) {
            const QString chosen = printFileChooser() ? printFileChooser()(fileName) : QString();
            if (chosen.isEmpty() || !save(chosen, &error)) {
                if (!chosen.isEmpty())
                    Messages::warning(QStringLiteral("Печатная форма не сохранена: ") + error);
                return QString();
            }
            path = chosen;
        } else {
            return QString();
        }
    }
    // Known before the message, so that a form nothing opens is told there and not in a second message
    // after it.
    const QString cannotOpen = announce && printedFileOpener() && printedFileRefusal() ? printedFileRefusal()(path) : QString();
    if (announce)
        SavedFileMessage::show(texts.savedMessage + QLatin1Char('"') + QFileInfo(path).fileName() + QStringLiteral("\".\n")
                                    + QStringLiteral("Полный путь к файлу: ")
                                    + QDir::toNativeSeparators(QFileInfo(path).absoluteFilePath())
                                    + (cannotOpen.isEmpty() ? QString() : QStringLiteral("\n\n") + cannotOpen),
                                path);
    StatusReporter::current().setStatusText(texts.savedStatus);
    if (printedFileOpener() && cannotOpen.isEmpty())
        printedFileOpener()(path);
    return path;
}
