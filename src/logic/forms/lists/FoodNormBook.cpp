#include "logic/forms/lists/FoodNormBook.h"

#include "data/common/AppState.h"
#include "data/common/SqlLiterals.h"
#include "platform/core/Messages.h"
#include "platform/core/StatusReporter.h"
#include "platform/db/Database.h"
#include "platform/db/Recordset.h"
#include "platform/sheet/Workbook.h"
#include "logic/forms/PaperWriter.h"

#include <QLocale>

#include <cmath>

namespace {

const QString kTemplate = QStringLiteral("Нормы питания.xlsx");

struct EaterType {
    long long id = 0;
    QString name;
};

struct Group {
    QString name;
    double norm = 0;
    bool sameNorm = true;
    QList<std::pair<QString, double>> products;
};

QString normFormat(double grams)
{
    return std::abs(grams - std::round(grams)) < 1e-9 ? paper::kWhole : paper::kHundredths;
}

}  // namespace

FoodNormBookResult FillFoodNormBook(Workbook& book, db::Database& database)
{
    FoodNormBookResult result;
    Worksheet& sheet = *book.activeSheet();
    paper::Writer w(sheet);
    const int lastCol = 4;
    QList<EaterType> types;
    auto rs = database.openRecordset(QStringLiteral("select id, ename from type_eating where not status=0 order by id;"), db::RecordsetType::Snapshot);
    for (; !rs->eof(); rs->moveNext())
        types.append({rs->value(0).toLongLong(), rs->value(1).toString().trimmed()});
    rs.reset();
    w.wrappedLine(paper::organisationName(database), lastCol);
    ++w.row;
    w.line(QStringLiteral("Нормы питания"), lastCol, true);
    w.row += 2;
    const int top = w.row;
    w.header({QStringLiteral("№"), QStringLiteral("Группа продуктов"), QStringLiteral("Норма в день на 1 человека, г"), QStringLiteral("Продукты группы")}, 30);
    ++w.row;
    w.beginPages(book, false, lastCol, top, top);
    for (const EaterType& type : types) {
        QList<Group> groups;
        auto n = database.openRecordset(QStringLiteral("select n.gname, n.norm, p.pname from norms as n left join products as p on p.id=n.id_product "
                                                       "where n.id_type_eating=? order by n.gname, p.pname;"),
                                        db::RecordsetType::Snapshot, {type.id});
        for (; !n->eof(); n->moveNext()) {
            const QString group = n->value(0).toString().trimmed();
            const double norm = n->value(1).toDouble();
            if (groups.isEmpty() || groups.last().name != group)
                groups.append({group, norm, true, {}});
            Group& g = groups.last();
            g.sameNorm = g.sameNorm && std::abs(g.norm - norm) < 1e-9;
            g.norm = std::max(g.norm, norm);
            const QString product = n->value(2).toString().trimmed();
            if (!product.isEmpty())
                g.products.append({product, norm});
        }
        if (groups.isEmpty())
            continue;
        // Each eater type begins a page.
        if (result.eaterTypes > 0)
            sheet.addPageBreakAfter(w.row - 1);
        ++result.eaterTypes;
        w.text(1, type.name, true);
        sheet.setFontSize(CellRange::cell(w.row, 1), QStringLiteral("11"));
        sheet.merge({w.row, 1, w.row, lastCol});
        ++w.row;
        int number = 0;
        for (const Group& g : groups) {
            w.number(1, ++number, paper::kWhole);
            w.text(2, g.name, true);
            w.number(3, g.norm, normFormat(g.norm));
            // The products of the group in one cell; one with a norm of its own shows it.
            QStringList products;
            for (const auto& [product, norm] : g.products)
                products << (g.sameNorm ? product : product + QStringLiteral(" (") + QLocale(QLocale::Russian).toString(norm) + QStringLiteral(" г)"));
            const QString list = products.join(QStringLiteral(", "));
            w.text(4, list);
            w.fitRow({{2, g.name}, {4, list}});
            sheet.setVerticalAlignment({w.row, 1, w.row, lastCol}, VAlign::Top);
            ++w.row;
            ++result.groups;
            w.keep(w.row - 1);
        }
    }
    --w.row;
    w.frame(top, lastCol);
    return result;
}

void PrintFoodNormBook()
{
    db::Database* database = currentDatabase();
    if (!database)
        return;
    if (!paper::templateOrConsent(kTemplate, QStringLiteral("норм питания ")))
        return;
    StatusReporter::current().setStatusText(QStringLiteral("Идет создание печатной формы норм питания."));
    std::unique_ptr<Workbook> book = paper::openTemplate(kTemplate);
    if (FillFoodNormBook(*book, *database).groups == 0) {
        Messages::info(QStringLiteral("Нормы питания не заполнены. Печать невозможна."));
        StatusReporter::current().setStatusText(QStringLiteral("Печатная форма не создана."));
        return;
    }
    paper::save(*book, QStringLiteral("Нормы питания"), QStringLiteral("норм питания "));
}

void PrintFoodNormBook(ListWindow&)
{
    PrintFoodNormBook();
}
