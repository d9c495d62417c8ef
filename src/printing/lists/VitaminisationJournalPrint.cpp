#include "data/common/PerEaterQuantity.h"
#include "printing/lists/KitchenCardParts.h"
#include "printing/lists/KitchenCardPrints.h"
#include "logic/lists/ListWindow.h"
#include "platform/core/StatusReporter.h"
#include "platform/db/Database.h"
#include "platform/db/JetValue.h"
#include "platform/db/Recordset.h"
#include "platform/sheet/Workbook.h"
#include "logic/forms/PrintOutput.h"
#include "logic/forms/SheetCellValue.h"
#include "printing/lists/ListPrintSnapshot.h"
#include "data/common/AppState.h"

#include <QFileInfo>
#include <QHash>
#include <algorithm>
#include <cmath>
#include <optional>

using namespace kitchencards;

namespace {

const QString kVitaminJournalTemplate = QStringLiteral("Журнал проведения витаминизации.xlsx");

}  // namespace

QHash<QString, QString> VitaminPreparationNames(db::Database& database)
{
    // The vitamins the journal meets by their chemical name as well.
    static const QHash<QString, QString> chemical{{QStringLiteral("C"), QStringLiteral("аскорбиновая кислота")},
                                                  {QStringLiteral("С"), QStringLiteral("аскорбиновая кислота")}};
    QHash<QString, QString> names;
    for (auto rs = database.openRecordset(QStringLiteral("select shname, vname from vitamin;"), db::RecordsetType::Snapshot); !rs->eof(); rs->moveNext()) {
        const QString shortName = fieldText(*rs, "shname");
        QString name = fieldText(*rs, "vname");
        if (shortName.isEmpty() || name.isEmpty())
            continue;
        if (chemical.contains(shortName))
            name += QStringLiteral(" (") + chemical.value(shortName) + QLatin1Char(')');
        names.insert(shortName, name);
    }
    return names;
}

int FillVitaminisationJournal(Workbook& book, const ListPrintSnapshot& list, const QString& organisation, const QHash<QString, QString>& preparations)
{
    Worksheet& sheet = *book.activeSheet();
    CardWriter w(sheet, 2);
    const int lastCol = 10;
    w.wrappedLine(organisation, lastCol);
    ++w.row;
    w.text(1, QStringLiteral("Журнал проведения витаминизации третьих и сладких блюд"), true);
    sheet.merge({w.row, 1, w.row, lastCol});
    sheet.setHorizontalAlignment(CellRange::cell(w.row, 1), HAlign::Center);
    sheet.setFontSize(CellRange::cell(w.row, 1), QStringLiteral("12"));
    ++w.row;
    if (list.periodStart.isValid() && list.periodEnd.isValid()) {
        w.text(1, QStringLiteral("за период с ") + list.periodStart.toString(QStringLiteral("dd.MM.yyyy")) + QStringLiteral(" по ") +
                      list.periodEnd.toString(QStringLiteral("dd.MM.yyyy")));
        sheet.merge({w.row, 1, w.row, lastCol});
        sheet.setHorizontalAlignment(CellRange::cell(w.row, 1), HAlign::Center);
    }
    w.row += 2;
    const int top = w.row;
    const QStringList captions{QStringLiteral("Дата"), QStringLiteral("Наименование витаминного препарата"), QStringLiteral("Наименование блюда"),
                               QStringLiteral("Количество питающихся"), QStringLiteral("Количество внесенного витаминного препарата на одного, мг"),
                               QStringLiteral("Общее количество внесенного витаминного препарата, г"),
                               QStringLiteral("Время внесения препарата или приготовления витаминизированного блюда"),
                               QStringLiteral("Время приема блюда"), QStringLiteral("Примечание"), QStringLiteral("Подпись ответственного")};
    for (int i = 0; i < captions.size(); ++i)
        w.text(1 + i, captions[i]);
    sheet.setRowHeight(top, top, 80);
    w.headerStyle(top, lastCol);
    book.setPrintTitleRows(book.activeSheetIndex(), top, top);
    ++w.row;
    int printed = 0;
    bool marked = false;
    for (const ListPrintRow& row : list.master) {
        // cells[1] is the date column; cells[0] the list's own sort text.
        const QDate date = QDate::fromString(row.subItem(1).trimmed(), QStringLiteral("dd.MM.yyyy"));
        if (date.isValid())
            sheet.setDate(w.row, 1, date);
        else
            w.text(1, row.subItem(1));
        for (int k = 2; k <= 9; ++k)
            WriteCellByValueRule(sheet, w.row, k, k == 2 ? preparations.value(row.subItem(2).trimmed(), row.subItem(2)) : row.subItem(k));
        // The total is what the entry holds (what the menu-requirements issued); the dose of one eater is
        // that total shared among the eaters, in milligrams as every paper states a dose (PerEaterDose): the
        // dose the menu-requirement's forms give one eater of the dish, in grams.
        // The list shows that dose as the paper prints it, in milligrams: it stands in for a missing total.
        const std::optional<double> eaters = db::JetValue::textToNumber(row.subItem(4).trimmed());
        const std::optional<double> shown = db::JetValue::textToNumber(row.subItem(5).trimmed());
        const std::optional<double> total = db::JetValue::textToNumber(row.subItem(6).trimmed());
        // The total stays what was issued: where the dose as printed times the eaters misses it, the
        // total carries the mark the note under the table explains.
        bool misses = false;
        int digits = 0;
        if (const std::optional<double> mg = JournalDoseMilligrams(eaters, total, shown ? std::optional<double>(*shown / 1000) : std::nullopt, &digits)) {
            const double milligrams = *mg;
            sheet.setNumber(w.row, 5, milligrams);
            sheet.setNumberFormat(CellRange::cell(w.row, 5), digits > 0 ? QStringLiteral("0.") + QString(digits, QLatin1Char('0')) : QStringLiteral("0"));
            if (eaters && *eaters > 0 && total)
                misses = std::llround(milligrams * *eaters) != std::llround(*total * 1000);
        }
        sheet.setNumberFormat(CellRange::cell(w.row, 1), QStringLiteral("dd.mm.yyyy"));
        sheet.setNumberFormat(CellRange::cell(w.row, 4), QStringLiteral("0"));
        sheet.setNumberFormat(CellRange::cell(w.row, 6), misses ? QStringLiteral("0.000\"*\"") : QStringLiteral("0.000"));
        marked = marked || misses;
        sheet.setWrapText({w.row, 2, w.row, 3}, true);
        sheet.setWrapText(CellRange::cell(w.row, 9), true);
        // Wrapped names get the lines they need: the office suite keeps a row's height as the file says.
        int lines = 1;
        for (const int k : {2, 3, 9})
            lines = std::max(lines, 1 + static_cast<int>(sheet.text(w.row, k).size() / std::max(1.0, sheet.columnWidth(k) - 2)));
        sheet.setRowHeight(w.row, w.row, 13.0 * lines + 2);
        ++w.row;
        ++printed;
    }
    if (w.row > top + 1)
        sheet.setBorders({top, 1, w.row - 1, lastCol}, QStringLiteral("thin"), QStringLiteral("thin"));
    else
        sheet.setBorders({top, 1, top, lastCol}, QStringLiteral("thin"), QStringLiteral("thin"));
    if (marked) {
        ++w.row;
        double width = 0;
        for (int c = 1; c <= lastCol; ++c)
            width += sheet.columnWidth(c);
        w.paragraph(VitaminisationRoundedDoseNote(), lastCol, std::max(10.0, width * 0.85));
    }
    return printed;
}

QString VitaminisationRoundedDoseNote()
{
    return QStringLiteral("* Общее количество — выданное по меню-требованиям; количество на одного — оно, деленное на число "
                          "питающихся, до миллиграмма: количество на одного × число питающихся отличается от общего на остаток "
                          "этого округления.");
}

void PrintVitaminisationJournal(ListWindow& window)
{
    db::Database* database = currentDatabase();
    if (!database)
        return;
    if (!QFileInfo::exists(PrintTemplatePath(kVitaminJournalTemplate)) &&
        !AskPrintWithoutTemplate(QStringLiteral("журнала "), kVitaminJournalTemplate))
        return;
    StatusReporter::current().setStatusText(QStringLiteral("Идет создание печатной формы журнала."));
    const ListPrintSnapshot list = TakeListPrintSnapshot(window);
    std::unique_ptr<Workbook> book = openOrEmpty(kVitaminJournalTemplate);
    FillVitaminisationJournal(*book, list, organisationName(*database), VitaminPreparationNames(*database));
    QString base = QStringLiteral("Журнал проведения витаминизации");
    if (list.periodStart.isValid() && list.periodEnd.isValid())
        base += QStringLiteral(" с ") + list.periodStart.toString(QStringLiteral("dd.MM.yyyy")) + QStringLiteral(" по ") +
                list.periodEnd.toString(QStringLiteral("dd.MM.yyyy"));
    savePaper(*book, base, QStringLiteral("журнала "));
}
