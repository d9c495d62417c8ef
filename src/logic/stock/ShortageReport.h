#pragma once
#include <QString>
#include <functional>
#include <map>
#include <vector>

namespace db {
class Database;
}

// What an issue could not give out: per product the need, what was issued and what is missing, in the
// product's own unit. One report per user action, shown as one table the user can copy.
struct ProductShortage {
    long long productId = 0;
    QString product;
    QString unit;
    double need = 0;
    double issued = 0;
    double shortage() const { return need - issued; }
};

struct ShortageReport {
    QString title;                                   // what the report is about
    QString issuedCaption = QStringLiteral("Выдано");   // the third column ("Остаток" for a balance)
    std::vector<ProductShortage> rows;
    bool empty() const { return rows.empty(); }
};

// The report as text: its title, then a tab-separated table with a heading line, quantities to the
// thousandth with a decimal comma.
QString ShortageReportText(const ShortageReport& report);

// Rows from grams per product (needed, issued), with the products' names and units, by name. Products
// whose unit has no factor count in grams.
std::vector<ProductShortage> ShortagesFromGrams(db::Database& database,
                                                const std::map<long long, std::pair<double, double>>& grams);

// Shows a report that is not empty: in the viewer the windows install, else as a warning message.
void ShowShortageReport(const ShortageReport& report);
std::function<void(const ShortageReport&)>& shortageReportViewer();

// Shows the report as a table when the user asks for it ("Нехватка продуктов"): in the table window the
// store's windows give, else as ShowShortageReport shows it.
void ShowShortageTable(const ShortageReport& report);
std::function<void(const ShortageReport&)>& shortageTableWindow();
