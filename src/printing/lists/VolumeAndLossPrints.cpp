#include "printing/lists/VolumeAndLossPrints.h"

#include "data/common/SqlLiterals.h"
#include "platform/db/Database.h"
#include "platform/db/JetValue.h"
#include "platform/db/Recordset.h"
#include "platform/sheet/Worksheet.h"
#include "printing/lists/ListPrintBody.h"

namespace {

void writeValue(Worksheet& sheet, int row, int col, const QVariant& v)
{
    if (v.typeId() == QMetaType::QString)
        sheet.setText(row, col, v.toString());
    else if (!v.isNull())
        sheet.setNumber(row, col, v.toDouble());
}

void writeVolumeTitle(Worksheet& sheet)
{
    sheet.setText(1, 1, QStringLiteral("Суммарный объем блюд"));
    sheet.setBold(CellRange::cell(1, 1), true);
    sheet.merge({1, 1, 1, 4});
    sheet.setHorizontalAlignment(CellRange::cell(1, 1), HAlign::Center);
    sheet.setVerticalAlignment(CellRange::cell(1, 1), VAlign::Center);
    sheet.setFontSize(CellRange::cell(1, 1), QStringLiteral("14"));
}

void writeEaterLabel(Worksheet& sheet, int row, const QString& name)
{
    sheet.setText(row, 1, QStringLiteral("Тип довольствующегося"));
    sheet.setBold(CellRange::cell(row, 1), true);
    sheet.merge({row, 3, row, 4});
    sheet.setText(row, 3, name);
    sheet.setBold(CellRange::cell(row, 3), true);
}

QString twoDigits(const QVariant& v, int add)
{
    return QStringLiteral("%1").arg(v.toInt() + add, 2, 10, QLatin1Char('0'));
}

}  // namespace

QVariant DishVolumeValue(const QVariant& status, const QVariant& minimum, const QVariant& maximum)
{
    const bool interval = !status.isNull() && status.toInt() != 0;
    if (interval && !maximum.isNull() && maximum.toDouble() != 0)
        return db::JetValue::toText(minimum) + QStringLiteral(" - ") + db::JetValue::toText(maximum);
    return minimum.isNull() ? QVariant() : QVariant(minimum.toDouble());
}

void PrintDishVolumesAll(Worksheet& sheet, db::Database& database, const ListPrintSnapshot& list)
{
    writeVolumeTitle(sheet);
    int r = 2;
    for (int i = 0; i < list.filterItems.size(); ++i) {
        if (i > 0) {
            sheet.pasteFrom(sheet, CellRange::rows(1, 3), r, 1);
            ++r;
        }
        writeEaterLabel(sheet, r, list.filterItems[i].first);
        int k = 0;
        try {
            auto rs = database.openRecordset(QStringLiteral("select * from sobblud, eating where id_type_eating=? and "
                                                            "eating.id=sobblud.id_eating;"),
                                             db::RecordsetType::Snapshot, {list.filterItems[i].second});
            for (; !rs->eof(); rs->moveNext(), ++k) {
                sheet.setText(r + k + 2, 1, rs->value(QStringLiteral("ename")).toString());
                writeValue(sheet, r + k + 2, 2,
                           DishVolumeValue(rs->value(QStringLiteral("status")), rs->value(QStringLiteral("objemMin")),
                                           rs->value(QStringLiteral("objemMax"))));
            }
        } catch (...) {
        }
        if (k > 0)
            FramePrintRange(sheet, r + 2, 1, r + k + 1, 2);
        r += k + 4;
    }
    sheet.setActiveCell(1, 1);
}

void PrintDishVolumesHeader(Worksheet& sheet, const ListPrintSnapshot& list)
{
    writeVolumeTitle(sheet);
    writeEaterLabel(sheet, 2, list.filterText());
}

int PrintSeasonalLossRows(Worksheet& sheet, db::Database& database, bool allProducts, long long productId)
{
    QString sql = QStringLiteral("select products.pname as pname, sezon.day_n as day_n, sezon.mes_n as mes_n, "
                                 "sezon.day_o as day_o, sezon.mes_o as mes_o, sezon.proz as proz from sezon, products "
                                 "where sezon.id_product=products.id");
    sql += allProducts ? QStringLiteral(" order by products.pname;")
                       : QStringLiteral(" and sezon.id_product=?;");
    int n = -1;
    int periods = 0;
    int number = 0;
    QString lastProduct;
    bool first = true;
    try {
        auto rs = database.openRecordset(sql, db::RecordsetType::Snapshot, allProducts ? db::SqlParams{} : db::SqlParams{productId});
        for (; !rs->eof(); rs->moveNext()) {
            ++n;
            const QString name = rs->value(QStringLiteral("pname")).toString();
            if (allProducts && (first || name != lastProduct)) {
                first = false;
                sheet.merge({n + 5, 1, n + 5, 4});
                sheet.setText(n + 5, 1, name);
                sheet.setBold(CellRange::cell(n + 5, 1), true);
                lastProduct = name;
                number = 0;
                ++n;
            }
            ++number;
            ++periods;
            sheet.setNumber(n + 5, 1, number);
            sheet.setText(n + 5, 2, twoDigits(rs->value(QStringLiteral("day_n")), 0) + QLatin1Char('.') +
                                        twoDigits(rs->value(QStringLiteral("mes_n")), 1));
            sheet.setText(n + 5, 3, twoDigits(rs->value(QStringLiteral("day_o")), 0) + QLatin1Char('.') +
                                        twoDigits(rs->value(QStringLiteral("mes_o")), 1));
            writeValue(sheet, n + 5, 4, rs->value(QStringLiteral("proz")));
        }
    } catch (...) {
    }
    if (n >= 0)
        FramePrintRange(sheet, 5, 1, n + 5, 4);
    sheet.setActiveCell(1, 1);
    return periods;
}
