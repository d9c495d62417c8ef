#pragma once
#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>
#include <map>
#include <vector>

namespace db {
class Database;
}

// What an issue could not give out: per document and product the need, what was issued and what is
// missing, in the product's own unit. One report per user action, shown as one table the user can copy.
struct ProductShortage {
    long long productId = 0;
    QString product;
    QString unit;
    double need = 0;
    double issued = 0;
    // The document the row is about ("Расход № 3 от 07.12.2026"); empty when the report is about
    // something else than documents (a menu-requirement's balance).
    QString document;
    // The eater type, when the row is about one type only; empty for all the document's eaters.
    QString eaterType;
    double shortage() const { return need - issued; }
};

struct ShortageReport {
    QString title;                                   // what the report is about
    QString issuedCaption = QStringLiteral("Выдано");   // the issued column ("Остаток" for a balance)
    std::vector<ProductShortage> rows;
    bool empty() const { return rows.empty(); }
};

// A report as the table a window shows: the title, the column headings and the rows' texts. The
// columns `numberColumns` (counted from 0) hold quantities, written to the thousandth with a decimal
// comma.
struct ReportTable {
    QString windowTitle;
    QString title;
    QStringList headings;
    QList<QStringList> rows;
    QList<int> numberColumns;
};

// A quantity as the report tables write it: to the thousandth, with a decimal comma.
QString ReportQuantity(double value);

// The shortage report as a table: "Документ" when some row names one, "Продукт", "Тип питающихся"
// when some row is about one type, "Ед. изм.", "Требуется", the issued column and "Не хватает".
ReportTable ShortageTable(const ShortageReport& report);

// The one question put before a day's issue moves to a new date where the store lacks what the day
// needs: per document and product (its eater types' rows added) what the day needs («требуется») and
// what the store gives of it there, and whether to go on issuing what there is.
QString DayNeedShortageQuestion(const std::vector<ProductShortage>& rows);

// A table as text: its title, then a tab-separated heading line and rows.
QString ReportTableText(const ReportTable& table);
// The shortage report as that text.
QString ShortageReportText(const ShortageReport& report);

// Rows from grams per product (needed, issued), with the products' names and units, by name. Products
// whose unit has no factor count in grams. The need and the issued quantity are rounded by the
// product's rule (rule 1, whole units: the need raised to the next whole unit; none: thousandths), so
// that need = issued + shortage at that rounding; a product whose shortage the rounding does not show
// has no row. Each row names `document`.
std::vector<ProductShortage> ShortagesFromGrams(db::Database& database,
                                                const std::map<long long, std::pair<double, double>>& grams,
                                                const QString& document = QString());

// How a store document is named in the reports: "Расход № 3 от 07.12.2026" (22 expense, 25 write-off,
// 24 receipt).
QString StoreDocumentName(db::Database& database, int kind, long long documentId);

// What issuing later documents anew changed in one document and product: the quantity issued before
// and after, in the product's unit, what is still missing of it and the batches it now comes from.
struct ReissueChange {
    QString document;
    QString product;
    QString unit;
    double before = 0;
    double after = 0;
    double missing = 0;
    QString batchesAfter;
};

// What a re-issue changed: the documents, in date order, and their rows.
struct ReissueReport {
    QStringList documents;
    std::vector<ReissueChange> changes;
    bool empty() const { return documents.isEmpty(); }
};

// The one question put before documents dated after `from` are issued anew, naming them.
QString ReissueQuestion(const ReissueReport& report, const QDate& from);
// The table of what changed: "Документ", "Продукт", "Ед. изм.", "Было", "Стало", "Не хватает",
// "Партии", under `title`.
ReportTable ReissueTable(const ReissueReport& report, const QString& title);

// Shows a report that is not empty: in the viewer the windows install, else as a warning message.
void ShowShortageReport(const ShortageReport& report);
std::function<void(const ShortageReport&)>& shortageReportViewer();

// Shows the report as a table when the user asks for it ("Нехватка продуктов"): in the table window the
// store's windows give, else as ShowShortageReport shows it.
void ShowShortageTable(const ShortageReport& report);
std::function<void(const ShortageReport&)>& shortageTableWindow();

// Shows a table that has rows: in the table window the store's windows give, else as an information
// message.
void ShowReportTable(const ReportTable& table);
std::function<void(const ReportTable&)>& reportTableWindow();
