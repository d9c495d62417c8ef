#include "logic/stock/ShortageReport.h"

#include "platform/core/Messages.h"
#include "platform/db/Database.h"
#include "platform/db/JetValue.h"
#include "platform/db/Recordset.h"

#include <QLocale>
#include <QStringList>
#include <algorithm>

namespace {

QString quantity(double value)
{
    return QLocale(QLocale::Russian, QLocale::Russia).toString(db::JetValue::roundHalfEven(value, 3), 'f', 3).remove(QChar(0xA0));
}

} // namespace

QString ShortageReportText(const ShortageReport& report)
{
    QStringList lines;
    if (!report.title.isEmpty())
        lines << report.title;
    lines << QStringList{QStringLiteral("Продукт"), QStringLiteral("Ед. изм."), QStringLiteral("Требуется"),
                         report.issuedCaption, QStringLiteral("Не хватает")}
                 .join(QLatin1Char('\t'));
    for (const ProductShortage& row : report.rows)
        lines << QStringList{row.product, row.unit, quantity(row.need), quantity(row.issued), quantity(row.shortage())}
                     .join(QLatin1Char('\t'));
    return lines.join(QLatin1Char('\n'));
}

std::vector<ProductShortage> ShortagesFromGrams(db::Database& database,
                                                const std::map<long long, std::pair<double, double>>& grams)
{
    std::vector<ProductShortage> rows;
    if (grams.empty())
        return rows;
    QStringList ids;
    for (const auto& entry : grams)
        ids << QString::number(entry.first);
    struct Product {
        QString name;
        QString unit;
        double factor = 1;
    };
    std::map<long long, Product> products;
    auto rs = database.openRecordset(QStringLiteral("select p.id, p.pname, e.ename, e.koef from products as p left join "
                                                    "ed_izmer as e on p.id_ed_izmer=e.id where p.id in (%1)")
                                         .arg(ids.join(QLatin1Char(','))),
                                     db::RecordsetType::Snapshot);
    for (; !rs->eof(); rs->moveNext()) {
        const double factor = db::JetValue::toNumber(rs->value(3)).value_or(0.0);
        products[static_cast<long long>(db::JetValue::toNumber(rs->value(0)).value_or(0))] =
            {db::JetValue::toText(rs->value(1)), db::JetValue::toText(rs->value(2)), factor == 0 ? 1.0 : factor};
    }
    for (const auto& [productId, needIssued] : grams) {
        const Product p = products.count(productId) ? products[productId] : Product{QStringLiteral("Продукт %1").arg(productId), {}, 1};
        rows.push_back({productId, p.name, p.unit, needIssued.first / p.factor, needIssued.second / p.factor});
    }
    std::stable_sort(rows.begin(), rows.end(),
                     [](const ProductShortage& a, const ProductShortage& b) { return a.product.localeAwareCompare(b.product) < 0; });
    return rows;
}

std::function<void(const ShortageReport&)>& shortageReportViewer()
{
    static std::function<void(const ShortageReport&)> viewer;
    return viewer;
}

void ShowShortageReport(const ShortageReport& report)
{
    if (report.empty())
        return;
    if (shortageReportViewer())
        shortageReportViewer()(report);
    else
        Messages::warning(ShortageReportText(report));
}

std::function<void(const ShortageReport&)>& shortageTableWindow()
{
    static std::function<void(const ShortageReport&)> window;
    return window;
}

void ShowShortageTable(const ShortageReport& report)
{
    if (shortageTableWindow())
        shortageTableWindow()(report);
    else
        ShowShortageReport(report);
}
