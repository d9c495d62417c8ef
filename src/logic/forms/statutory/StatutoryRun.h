#pragma once
#include "logic/forms/statutory/StatutoryData.h"

#include <QString>
#include <functional>
#include <memory>

class Workbook;
namespace db {
class Database;
}

// The frame of the statutory form runs: the notices and checks that refuse a run, the workbook made
// from the form's template, the header, the blocks in their order and the closing phase. Saving and
// opening the finished workbook belong to the print entry.
namespace statutory {

inline const QString kTemplate299 = QStringLiteral("Меню-требование№299.xlsx");
inline const QString kTemplateOkud = QStringLiteral("Меню-требование (ОКУД 0504202).xlsx");
inline const QString kPrefix299 = QStringLiteral("Меню-требование (форма № 299, брутто) на ");
inline const QString kPrefixOkud = QStringLiteral("Меню-требование (ОКУД 0504202, брутто) на ");
inline const QString kPrefix299Net = QStringLiteral("Меню-требование (форма № 299, нетто) на ");
inline const QString kPrefixOkudNet = QStringLiteral("Меню-требование (ОКУД 0504202, нетто) на ");

struct StatutoryRunOptions {
    QString templatePath;    // the form's template file
    // Writes the signature block from a row of the active sheet; nothing when unset.
    std::function<void(Workbook&, int row)> signatureBlock;
    // Form OKUD 0504202: the print parameters dialog, true after OK; unset counts as OK.
    std::function<bool()> askParameters;
};

struct StatutoryRunResult {
    std::unique_ptr<Workbook> book;   // null when the run was refused (its message shown)
    StatutorySnapshot snapshot;
};

// Form No. 299 of the document: the price-mode notice, the template and eater checks with their
// warnings, then the filled workbook.
StatutoryRunResult BuildForm299(db::Database& database, const StatutoryRequest& request, const StatutoryRunOptions& options);

// Form OKUD 0504202 of the document: the print parameters dialog (a cancelled dialog ends the run
// without a word), the template and eater checks with their warnings, then the filled workbook.
StatutoryRunResult BuildFormOkud(db::Database& database, const StatutoryRequest& request, const StatutoryRunOptions& options);

// The warning for a missing template; form OKUD 0504202's text ends without a full stop.
QString MissingTemplateMessage(const QString& templateFileName, bool fullStop);

}  // namespace statutory
