#pragma once
#include <QList>
#include <QString>
#include <QStringList>

// Opens generated workbooks and documents in a real office suite: LibreOffice, headless, with its own
// profile in a temporary folder, converts a batch of files in one run (a run takes seconds, so a test
// program gathers its files and converts them once). Without LibreOffice the caller leaves its check through
// SKIP_WITHOUT_OFFICE() (support/RequiredProgram.h).
class OfficeCheck {
public:
    // True when `soffice` can be started.
    static bool available();

    // Converts every file into `outDir` with a LibreOffice filter: csvEverySheet() for workbooks
    // (one file "<base>-<sheet>.csv" a sheet, computed values, "." decimals), "html" for documents.
    // Returns false with LibreOffice's output in `log` when the run fails or times out.
    static bool convert(const QStringList& files, const QString& filter, const QString& outDir, QString* log = nullptr);
    static QString csvEverySheet();

    // The rows of a comma-separated file with double-quoted fields, as LibreOffice writes them.
    static QList<QStringList> readCsv(const QString& path);
};
