/*
 * Exports the store documents of a chosen period to an XML file. The command runs Export1cDialog,
 * copies its answers, reads the documents from the database, asks for a path, writes the file and
 * puts the schema next to it. Cancelling, an empty result or a failure to read or write ends it
 * early, so the log entry and the closing message are reached when the file has been written. The
 * path comes from a replaceable chooser function.
 */
#include "exchange/import/StoreExportCommand.h"

#include "data/common/ActionLog.h"
#include "data/common/AppState.h"
#include "data/common/DbAccess.h"
#include "data/common/MainWindowHost.h"
#include "dialogs/FileChoosers.h"
#include "exchange/import/Export1cDialog.h"
#include "logic/stock/StoreDocumentsExport.h"
#include "platform/core/Folders.h"
#include "platform/core/Messages.h"
#include "platform/db/JetValue.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

namespace {

QString dayText(const QDate& date)
{
    return date.toString(QStringLiteral("dd.MM.yyyy"));
}

}  // namespace

std::function<QString(const QString&)>& storeExportFileChooser()
{
    // Returned by reference, so a caller can replace the function for the rest of the program's
    // run. An empty answer means that no file was chosen.
    static std::function<QString(const QString&)> chooser = [](const QString& suggested) {
        return ChooseFileToSave(QStringLiteral("Экспорт данных в XML"), suggested, QStringLiteral("Файлы XML (*.xml)"));
    };
    return chooser;
}

void ExportStoreDocumentsCommand()
{
    db::Database* database = currentDatabase();
    if (!database)
        return;
    // Cleared first because the dialog sets this shared value on OK and leaves it alone on cancel;
    // a 1 left from earlier would pass for consent.
    appState().dialogResult = 0;
    StoreExportScope scope;
    bool orders = false, menuRequirements = false;
    {
        MainWindowHost* host = MainWindowHost::instance();
        Export1cDialog dialog(host ? host->mainWidget() : nullptr);
        dialog.exec();
        if (appState().dialogResult == 0)
            return;
        // The answers are copied out while the dialog exists; it is destroyed at the end of this
        // block. The indexes follow the order of the boxes in Export1cDialog.
        scope.from = dialog.periodStart().date();
        scope.to = dialog.periodEnd().date();
        scope.receipts = dialog.kind(0).isChecked();
        scope.expenses = dialog.kind(1).isChecked();
        scope.writeOffs = dialog.kind(2).isChecked();
        orders = dialog.kind(3).isChecked();
        menuRequirements = dialog.kind(4).isChecked();
        scope.openingBalances = dialog.kind(5).isChecked();
    }
    const QString period = QStringLiteral("с %1 по %2").arg(dayText(scope.from), dayText(scope.to));
    // The dialog accepts the dates in either order, so the test is made here, before the database
    // is read; equal dates pass.
    if (scope.from > scope.to) {
        Messages::warning(QStringLiteral("Начало периода позже его конца: выберите период заново. Файл не создан."));
        return;
    }
    // Orders change no stock and a menu-requirement's issue is an expense: neither is a document of its own here.
    const QString notExported = orders || menuRequirements
                                    ? QStringLiteral("\n\nЗаказы поставщикам и меню-требования в файл не входят: заказ не меняет "
                                                     "остатков, а выданное по меню-требованию выгружается документами расхода.")
                                    : QString();
    std::vector<ExportedDocument> documents;
    try {
        documents = StoreDocumentsForExport(*database, scope);
    } catch (const std::exception& e) {
        Messages::error(QStringLiteral("Документы не прочитаны из базы данных: %1. Файл не создан.").arg(QString::fromUtf8(e.what())));
        return;
    }
    if (documents.empty()) {
        Messages::info(QStringLiteral("За период %1 нет утвержденных документов выбранных видов: файл не создан.").arg(period) + notExported);
        return;
    }
    const QString suggested = QDir(Folders::dataSubfolder(QStringLiteral("Экспорт")))
                                  .filePath(QStringLiteral("Документы склада %1-%2.xml").arg(dayText(scope.from), dayText(scope.to)));
    QString path = storeExportFileChooser()(suggested);
    if (path.isEmpty())
        return;
    // A name typed without an extension gets one: "склад" becomes "склад.xml".
    if (QFileInfo(path).suffix().isEmpty())
        path += QStringLiteral(".xml");
    // simplified() trims the ends and folds inner runs of whitespace, line breaks included, into
    // single spaces.
    const QString organisation = db::JetValue::toText(DbLookupValue(QStringLiteral("select * from INF"), QStringLiteral("Naim"))).simplified();
    QSaveFile file(path);
    // QSaveFile writes to a temporary file and replaces the target in commit(), so a failure on
    // the way leaves an existing file as it was. The chain stops at the first step that fails.
    const bool written = file.open(QIODevice::WriteOnly) && file.write(StoreDocumentsXml(documents, organisation, scope.from, scope.to)) >= 0
                         && file.commit();
    if (!written) {
        Messages::error(QStringLiteral("Файл %1 не записан: %2").arg(QDir::toNativeSeparators(path), file.errorString()));
        return;
    }
    // The schema goes beside the file, so that the accounting side can check it.
    const QString schema = Folders::programFile(QStringLiteral("Обмен/") + StoreDocumentsSchemaName());
    const QString schemaCopy = QFileInfo(path).dir().filePath(StoreDocumentsSchemaName());
    // A schema already in that folder is kept, and a missing source is passed over without
    // stopping the export.
    if (QFileInfo::exists(schema) && !QFileInfo(schemaCopy).exists())
        QFile::copy(schema, schemaCopy);
    int lines = 0;
    for (const ExportedDocument& d : documents)
        lines += int(d.lines.size());
    // Logged after the commit, so the entry stands for a file that was written in full.
    WriteLog(QStringLiteral("Экспорт данных в XML ") + QDir::toNativeSeparators(path));
    Messages::info(QStringLiteral("Выгружено документов: %1, строк: %2 за период %3.\nФайл: %4")
                       .arg(documents.size())
                       .arg(lines)
                       .arg(period, QDir::toNativeSeparators(path))
                   + notExported);
}
