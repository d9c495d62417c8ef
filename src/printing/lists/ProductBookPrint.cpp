#include "printing/lists/ProductBookPrint.h"

#include "data/common/SqlLiterals.h"
#include "platform/core/StatusReporter.h"
#include "platform/db/Database.h"
#include "platform/db/JetValue.h"
#include "platform/db/Recordset.h"
#include "platform/sheet/Workbook.h"
#include "platform/sheet/Worksheet.h"
#include "platform/sheet/SheetPageSetup.h"
#include "printing/lists/ListPrintBody.h"

#include <QHash>

namespace {

// The thirteen values of a product row, in their column order.
const char* const kValueFields[] = {"prname", "ename", "schif", "protein", "fat", "carbohyd", "calories",
                                    "t_storage", "rul", "procne", "plpris", "tvit", "tlak"};
constexpr int kValueCount = 13;

// The products of every group, or of one group whose id stands as the one mark.
QString productQuery(bool allGroups)
{
    QString sql = QStringLiteral(
        "select p.id as pid, p.pname as prname, pg.id as gid, pg.pname as gname, e.ename as ename, p.schif as schif, "
        "p.protein as protein, p.fat as fat, p.carbohyd as carbohyd, p.calories as calories, "
        "(p.time_storage & \" \" & IIf([time_period]=1,\"час.\",IIf([time_period]=2,\"сут.\",IIf([time_period]=3,\"нед.\","
        "IIf([time_period]=4,\"мес.\",IIf([time_period]=5,\"г.\",\"\")))))) AS t_storage, "
        "IIf([rule_okr]=1,\"целых (1)\",IIf([rule_okr]=2,\"десятых (1,5)\",IIf([rule_okr]=3,\"сотых (1,55)\","
        "IIf([rule_okr]=4,\"тысячных (1,555)\",\"\")))) as rul, p.procne as procne, p.plpris as plpris, "
        "iif(p.trueVit,\"Да\",\"Нет\") as tvit, iif(p.trueLak,\"Да\",\"Нет\") as tlak "
        "from (products as p left join product_group as pg on pg.id=p.id_product_group) "
        "left join ed_izmer as e on e.id=p.id_ed_izmer");
    if (allGroups)
        return sql + QStringLiteral(" order by pg.pname, pg.id, p.pname;");
    return sql + QStringLiteral(" where p.id_product_group=? order by pg.id, p.pname;");
}

// The number format of a value column that holds a figure (protein, fat, carbohydrates, energy, waste,
// planned price); empty for a text.
QString numberFormatOf(int valueIndex)
{
    switch (valueIndex) {
    case 3:
    case 4:
    case 5:
        return QStringLiteral("0.0");
    case 6:
        return QStringLiteral("0");
    case 9:
        return QStringLiteral("0.##");
    case 10:
        return QStringLiteral("#,##0.00");
    default:
        return {};
    }
}

struct VitaminColumns {
    QList<long long> ids;
    QStringList captions;
    QHash<QPair<long long, long long>, QVariant> contents;  // (product, vitamin) → quantity
};

// The calculation vitamins in the order the database gives them, and every stored content of them,
// read in one query rather than one lookup per cell.
VitaminColumns readVitamins(db::Database& database)
{
    VitaminColumns v;
    auto rs = database.openRecordset(QStringLiteral("select * from vitamin where ispcard=-1"), db::RecordsetType::Snapshot);
    for (; !rs->eof(); rs->moveNext()) {
        v.ids.append(rs->value(QStringLiteral("id")).toLongLong());
        v.captions.append(rs->value(QStringLiteral("shname")).toString() + QStringLiteral(", мг"));
    }
    auto q = database.openRecordset(QStringLiteral("select vq.id_product as pid, vq.id_vitamin as vid, vq.quantity as q "
                                                   "from vitamin_quantity as vq, vitamin as v where v.id=vq.id_vitamin and v.ispcard=-1"),
                                    db::RecordsetType::Snapshot);
    v.contents.reserve(q->recordCount());
    for (; !q->eof(); q->moveNext())
        v.contents.insert({q->value(0).toLongLong(), q->value(1).toLongLong()}, q->value(2));
    return v;
}

// The book on landscape A4 one page wide at 8 pt: the products' names wrapped, the groups' names and the
// captions of the figures' narrow columns upright.
void layOnPaper(Worksheet& sheet, bool allGroups, int count)
{
    const int lastCol = sheet.lastUsedCell().second;
    const int first = allGroups ? 2 : 1;   // the number column
    const int lastRow = count + 3;
    sheet.setFontSize({2, 1, lastRow, lastCol}, QStringLiteral("8"));
    // Widths in digits of the sheet's 10 pt type: the unit, the code, the composition, the waste and the
    // flags take a few letters at 8 pt.
    sheet.setColumnWidth(1, lastCol, 4.2);
    // The group's name upright beside its products.
    if (allGroups) {
        sheet.setColumnWidth(1, 1, 3.2);
        sheet.setOrientation({4, 1, lastRow, 1}, 90);
        sheet.setHorizontalAlignment({4, 1, lastRow, 1}, HAlign::Center);
        sheet.setVerticalAlignment({4, 1, lastRow, 1}, VAlign::Center);
    }
    sheet.setColumnWidth(first, first, 3.2);
    sheet.setColumnWidth(first + 1, first + 1, 18);   // the name
    sheet.setWrapText({4, first + 1, lastRow, first + 1}, true);
    sheet.setColumnWidth(first + 2, first + 2, 3.4);  // the unit
    sheet.setColumnWidth(first + 3, first + 3, 4);    // the code
    sheet.setColumnWidth(first + 4, first + 7, 4.2);  // the composition
    sheet.setColumnWidth(first + 8, first + 8, 6.2);  // the storage time
    sheet.setColumnWidth(first + 9, first + 9, 10.5); // the rounding rule, on one line
    sheet.setColumnWidth(first + 10, first + 10, 3.6); // the waste
    // The captions of the figures' columns upright.
    sheet.setOrientation({3, first + 2, 3, lastCol}, 90);
    sheet.setRowHeight(3, 3, 80);
    SheetPageSetup page = sheet.pageSetup().value_or(SheetPageSetup{});
    page.landscape = true;
    page.fitToWidth = true;
    page.left = page.right = 0.2;
    sheet.setPageSetup(page);
}

}  // namespace

int PrintProductBook(Worksheet& sheet, db::Database& database, bool allGroups, long long groupId)
{
    const int numberColumn = allGroups ? 2 : 1;
    const int firstVitamin = numberColumn + kValueCount + 1;
    int count = 0;
    // A group's name stands once beside its products: merged over them when the group ends.
    int groupRow = 0, groupEnd = 0;
    const auto mergeGroup = [&] {
        if (groupEnd > groupRow)
            sheet.merge({groupRow, 1, groupEnd, 1});
        groupEnd = 0;
    };
    try {
        const VitaminColumns vitamins = readVitamins(database);
        auto rs = database.openRecordset(productQuery(allGroups), db::RecordsetType::Snapshot,
                                         allGroups ? db::SqlParams{} : db::SqlParams{groupId});
        rs->moveLast();
        const int total = rs->recordCount();
        rs->moveFirst();
        for (int v = 0; v < vitamins.captions.size(); ++v)
            sheet.setText(3, firstVitamin + v, vitamins.captions[v]);
        // The fields by position, looked up once rather than by name in every row.
        const auto fieldOf = [&rs](const char* name) { return rs->field(QLatin1String(name)).index(); };
        const int productField = fieldOf("pid"), groupField = fieldOf("gid"), groupNameField = fieldOf("gname");
        int valueFields[kValueCount];
        for (int i = 0; i < kValueCount; ++i)
            valueFields[i] = fieldOf(kValueFields[i]);
        long long previousGroup = -1;
        bool firstGroup = true;
        for (; !rs->eof(); rs->moveNext()) {
            ++count;
            const int row = count + 3;
            if (allGroups) {
                const long long group = rs->value(groupField).toLongLong();
                if (firstGroup || group != previousGroup) {
                    mergeGroup();
                    firstGroup = false;
                    previousGroup = group;
                    sheet.setText(row, 1, rs->value(groupNameField).toString());
                    groupRow = row;
                }
                groupEnd = row;
            }
            sheet.setNumber(row, numberColumn, count);
            for (int i = 0; i < kValueCount; ++i) {
                const QVariant value = rs->value(valueFields[i]);
                const int col = numberColumn + 1 + i;
                if (const QString format = numberFormatOf(i); !format.isEmpty()) {
                    if (const std::optional<double> number = db::JetValue::toNumber(value); number && !value.isNull()) {
                        sheet.setNumber(row, col, *number);
                        sheet.setNumberFormat(CellRange::cell(row, col), format);
                    }
                    continue;
                }
                const QString text = db::JetValue::toText(value);
                if (!text.isEmpty())
                    sheet.setText(row, col, text);
            }
            const long long product = rs->value(productField).toLongLong();
            for (int v = 0; v < vitamins.ids.size(); ++v) {
                const auto found = vitamins.contents.constFind({product, vitamins.ids[v]});
                if (found == vitamins.contents.constEnd())
                    sheet.setNumber(row, firstVitamin + v, 0);
                else if (!found->isNull())
                    sheet.setNumber(row, firstVitamin + v, db::JetValue::toNumber(*found).value_or(0));
            }
            StatusReporter::current().setStatusText(QStringLiteral("Напечатан продукт %1 из %2").arg(count).arg(total));
        }
        mergeGroup();
        const int lastColumn = firstVitamin + static_cast<int>(vitamins.ids.size()) - 1;
        FramePrintRange(sheet, 3, 1, 3, lastColumn);
        if (count > 0)
            FramePrintRange(sheet, 4, 1, count + 3, lastColumn);
        // The whole book's first columns get their widths on paper below; a group's book fits its columns.
        if (allGroups)
            sheet.setText(1, 1, QStringLiteral("Продукты"));
        else
            sheet.autoFitColumns(1, lastColumn);
        sheet.setBold(CellRange::cell(1, 1), true);
        sheet.setFontSize(CellRange::cell(1, 1), allGroups ? QStringLiteral("14") : QStringLiteral("12"));
        sheet.merge({1, 1, 1, lastColumn});
        sheet.setHorizontalAlignment(CellRange::cell(1, 1), HAlign::Center);
        sheet.setVerticalAlignment(CellRange::cell(1, 1), VAlign::Center);
        sheet.setActiveCell(1, 1);
    } catch (...) {
        mergeGroup();
    }
    sheet.deleteColumns(13, 13);
    sheet.deleteColumns(13, 13);
    layOnPaper(sheet, allGroups, count);
    // On paper every page repeats the column captions and, where the vitamins run on to further pages,
    // the number and name of each product.
    if (Workbook* book = sheet.workbook()) {
        const int index = book->sheetNames().indexOf(sheet.name());
        book->setPrintTitleRows(index, 3, 3);
        book->setPrintTitleColumns(index, numberColumn, numberColumn + 1);
    }
    return count;
}
