#include "printing/lists/KitchenCardParts.h"
#include "printing/lists/KitchenCardPrints.h"
#include "logic/lists/ListWindow.h"
#include "platform/controls/ListViewControl.h"
#include "platform/core/Messages.h"
#include "platform/core/StatusReporter.h"
#include "platform/db/Database.h"
#include "platform/sheet/Workbook.h"
#include "logic/forms/PrintOutput.h"
#include "data/common/AppState.h"

#include <QFileInfo>
#include <array>

using namespace kitchencards;

namespace {

const QString kCompositionTemplate = QStringLiteral("Химический состав блюд.xlsx");

}  // namespace

int FillDishComposition(Workbook& book, db::Database& database, const QList<long long>& cardIds)
{
    Worksheet& sheet = *book.activeSheet();
    CardWriter w(sheet, 2);
    QStringList captions{QStringLiteral("Белки, г"), QStringLiteral("Жиры, г"), QStringLiteral("Углеводы, г"), QStringLiteral("Энергетическая ценность, ккал")};
    for (const VitaminValue& v : readVitamins(database, 0))
        captions << v.name + QStringLiteral(", мг");
    const int lastCol = 3 + static_cast<int>(captions.size());
    w.wrappedLine(organisationName(database), lastCol);
    ++w.row;
    w.text(1, QStringLiteral("Химический состав и энергетическая ценность блюд"), true);
    sheet.merge({w.row, 1, w.row, lastCol});
    sheet.setHorizontalAlignment(CellRange::cell(w.row, 1), HAlign::Center);
    sheet.setFontSize(CellRange::cell(w.row, 1), QStringLiteral("12"));
    w.row += 2;
    const int top = w.row;
    w.text(1, QStringLiteral("№"));
    w.text(2, QStringLiteral("Наименование блюда"));
    w.text(3, QStringLiteral("Выход"));
    for (int i = 0; i < captions.size(); ++i)
        w.text(4 + i, captions[i]);
    sheet.setRowHeight(top, top, 96);
    w.headerStyle(top, lastCol);
    sheet.setOrientation({top, 4, top, lastCol}, 90);
    book.setPrintTitleRows(book.activeSheetIndex(), 1, top);
    ++w.row;
    int printed = 0;
    for (long long id : cardIds) {
        const CardHead head = readHead(database, id);
        if (!head.found)
            continue;
        const std::array<double, 4> nutrients = nutrientsPer100(head, id);
        QList<double> per100(nutrients.begin(), nutrients.end());
        for (const VitaminValue& v : readVitamins(database, id))
            per100 << v.per100;
        QList<std::pair<QString, double>> outputs{{QStringLiteral("100 г"), 100}};
        for (const Portion& p : readPortions(database, id))
            outputs.append({p.eaterType + QStringLiteral(" ") + p.outputText + QStringLiteral(" г"), p.grams});
        const int first = w.row;
        w.number(1, ++printed, QStringLiteral("0"));
        w.text(2, head.name);
        sheet.setWrapText(CellRange::cell(w.row, 2), true);
        sheet.setVerticalAlignment({first, 1, first, 2}, VAlign::Top);
        for (const auto& [label, grams] : outputs) {
            w.text(3, label);
            // The energy to tenths, the nutrients to hundredths, the vitamins and minerals to their own
            // precision.
            for (int i = 0; i < per100.size(); ++i) {
                const double value = per100[i] * grams / 100.0;
                w.number(4 + i, value, i == 3 ? QStringLiteral("0.0") : i < 4 ? QStringLiteral("0.00") : vitaminFormat(value));
            }
            ++w.row;
        }
        // One dish's rows form one block: its name over them all, never split by a page.
        sheet.merge({first, 1, w.row - 1, 1});
        sheet.merge({first, 2, w.row - 1, 2});
    }
    if (w.row > top + 1)
        sheet.setBorders({top, 1, w.row - 1, lastCol}, QStringLiteral("thin"), QStringLiteral("thin"));
    return printed;
}

void PrintDishComposition(ListWindow& window)
{
    db::Database* database = currentDatabase();
    ListViewControl& list = window.masterList();
    if (!database || list.rowCount() == 0) {
        Messages::warning(QStringLiteral("Справочник пуст. Печать невозможна."));
        return;
    }
    if (!QFileInfo::exists(PrintTemplatePath(kCompositionTemplate)) && !AskPrintWithoutTemplate(QStringLiteral("справочника "), kCompositionTemplate))
        return;
    StatusReporter::current().setStatusText(QStringLiteral("Идет создание печатной формы справочника."));
    std::unique_ptr<Workbook> book = openOrEmpty(kCompositionTemplate);
    FillDishComposition(*book, *database, everyRowId(list));
    savePaper(*book, QStringLiteral("Химический состав блюд"), QStringLiteral("справочника "));
}
