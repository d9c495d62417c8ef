#pragma once
#include <QString>
#include <functional>

// "Экспорт данных в XML...": the period and the document kinds asked in "Параметры экспорта в 1С", then the
// approved store documents of that period and those kinds written with their lines to an XML file for
// the accounting program, with the file's schema beside it. Says how many documents and lines went into
// which file; a period without such documents writes nothing and says so.
void ExportStoreDocumentsCommand();

// Asks where to write the file (`suggested` the proposed path); "" when the user cancels. Tests replace it.
std::function<QString(const QString& suggested)>& storeExportFileChooser();
