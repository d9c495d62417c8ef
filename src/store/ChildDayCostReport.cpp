/*
 * Prints how the actual cost of a child-day deviates from the planned one over a period.
 * ChildDayCostCommand asks for the period, and PrintChildDayCost gets the computed table, lays it
 * out as a sheet and saves it. Totals by eater type come first, then one row for each day and
 * type, then the notes on what was left out. Every row has the same seven cells, so the columns,
 * cellsOf and the day rows have to be changed together.
 */
#include "store/ChildDayCostReport.h"

#include "data/common/AppState.h"
#include "data/common/DbAccess.h"
#include "data/common/ManualChapters.h"
#include "platform/core/Messages.h"
#include "platform/core/StatusReporter.h"
#include "dialogs/InputCodes.h"
#include "dialogs/ReportParameterDialog.h"
#include "logic/forms/PaperWriter.h"
#include "logic/forms/Requisites.h"
#include "logic/stock/ChildDayCost.h"

#include <QApplication>
#include <QDateEdit>

namespace {

QString dayText(const QDate& date)
{
    return date.toString(QStringLiteral("dd.MM.yyyy"));
}

// Builds the seven cells in the order of the sheet's columns. An empty QVariant stands for a value
// that does not exist, as opposed to a real zero.
QList<QVariant> cellsOf(const ChildDayCostLine& line)
{
    // Without child-days there is no cost of one; without a planned cost nothing to deviate from.
    const bool perDay = line.childDays > 0;
    // Also guards the division below: a planned cost of 0 gives no percentage. With a planned cost
    // of 120 and a deviation of 12 the last cell is 10.
    const bool plan = perDay && line.planned != 0;
    return {line.eaterType,
            perDay ? QVariant(line.childDays) : QVariant(),
            line.spent,
            perDay ? QVariant(line.actual) : QVariant(),
            plan ? QVariant(line.planned) : QVariant(),
            plan ? QVariant(line.deviation()) : QVariant(),
            plan ? QVariant(line.deviation() / line.planned * 100) : QVariant()};
}

}  // namespace

// Returns what saving the sheet returns, or an empty string when no database is open or the period
// has no lines.
QString PrintChildDayCost(const QDate& from, const QDate& to)
{
    db::Database* database = currentDatabase();
    if (!database)
        return QString();
    StatusReporter::current().setStatusText(QStringLiteral("Идет создание печатной формы отчета."));
    const ChildDayCostTable table = ChildDayCostOf(*database, 0, from, to);
    if (table.lines.empty()) {
        QString text = QStringLiteral("С %1 по %2 нет ни меню на день с выполненным расходом, ни расхода продуктов.")
                           .arg(dayText(from), dayText(to));
        // Menus that were left out may be the reason why the table is empty, so the message names
        // them too.
        if (!table.leftOut.empty())
            text += QLatin1Char(' ') + LeftOutSentence(table.leftOut);
        Messages::info(text);
        StatusReporter::current().setStatusText(QStringLiteral("Печатная форма не создана."));
        return QString();
    }
    const QString title = QStringLiteral("Анализ отклонения фактической себестоимости детодня от плана");
    const QString perChildDay = QStringLiteral("Стоимость детодня");
    const QString period = QStringLiteral("с %1 по %2").arg(dayText(from), dayText(to));
    const paper::Requisites req = paper::LoadRequisites(*database);
    // The last four columns share the text in perChildDay. The percentage uses the Money kind like
    // the costs beside it.
    paper::ReportTable sheet(title, QString(),
                      {{QStringLiteral("Тип питающихся"), {}, 26, paper::ReportColumn::Text},
                       {QStringLiteral("Детодней"), {}, 10, paper::ReportColumn::Quantity},
                       {QStringLiteral("Сумма расхода"), {}, 15, paper::ReportColumn::Money},
                       {QStringLiteral("Фактическая"), perChildDay, 12, paper::ReportColumn::Money},
                       {QStringLiteral("Плановая"), perChildDay, 12, paper::ReportColumn::Money},
                       {QStringLiteral("Отклонение"), perChildDay, 12, paper::ReportColumn::Money},
                       {QStringLiteral("Отклонение, %"), perChildDay, 15, paper::ReportColumn::Money}},
                      false,
                      paper::StoreStatementHead(req, QStringLiteral("все склады"), period,
                                                QStringLiteral("фактическая — по ценам выданных партий; плановая — фиксированная плановая стоимость, а где "
                                                               "она не задана — стоимость блюд меню на день по технологическим картам"),
                                                title + QLatin1Char(' ') + period));
    for (const ChildDayCostLine& line : table.lines)
        sheet.row(cellsOf(line));
    // The total passes through cellsOf as well, so it gets the same empty cells when there are no
    // child-days or no plan.
    sheet.row(cellsOf(table.total), true);
    // Each day and eater type: its eaters, what the day's expenses issued for it, the fact, the plan and
    // the deviation of one eater's day.
    if (!table.days.empty()) {
        // This caption parts the day rows from the totals, since both stand in one table under the
        // same column headings.
        sheet.caption(QStringLiteral("По дням и типам питающихся"));
        for (const ChildDayCostDayLine& day : table.days) {
            // Day rows test the planned cost alone, unlike cellsOf, which also requires
            // child-days.
            const bool plan = day.planned != 0;
            // The first cell joins date and eater type, and the number of eaters stands in the
            // child-days column.
            sheet.row({dayText(day.date) + QLatin1Char(' ') + day.eaterType, QVariant(day.eaters), day.spent, day.actual,
                       plan ? QVariant(day.planned) : QVariant(), plan ? QVariant(day.deviation()) : QVariant(),
                       plan ? QVariant(day.deviation() / day.planned * 100) : QVariant()});
        }
    }
    // The day menus whose menu-requirement is not issued yet: neither their eaters nor a cost counted.
    for (const QString& line : LeftOutNote(table.leftOut))
        sheet.caption(line);
    sheet.signatures(paper::StoreStatementSignatures(req, false));
    // The period is part of the name passed to save(), so reports for different periods get
    // different names.
    return sheet.save(title + QStringLiteral(" с %1 по %2").arg(dayText(from), dayText(to)));
}

void ChildDayCostCommand()
{
    QDate from, to;
    // Nothing is printed unless the period dialog returns true; the text returned by the printing
    // is not needed here.
    if (AskReportPeriod(QStringLiteral("Анализ отклонения фактической себестоимости детодня от плана"), from, to, ManualChapters::DietitianWeek))
        PrintChildDayCost(from, to);
}
