#include "store/ChildDaysReport.h"

#include "data/common/AppState.h"
#include "data/common/DbAccess.h"
#include "data/common/ManualChapters.h"
#include "platform/core/Messages.h"
#include "platform/core/StatusReporter.h"
#include "dialogs/InputCodes.h"
#include "dialogs/ReportParameterDialog.h"
#include "logic/forms/PaperWriter.h"
#include "logic/forms/Requisites.h"
#include "logic/stock/ChildDays.h"

#include <QApplication>
#include <QDateEdit>

namespace {

QString dayText(const QDate& date)
{
    return date.toString(QStringLiteral("dd.MM.yyyy"));
}

QStringList leftOutTexts(const std::vector<ChildDaysLeftOut>& days)
{
    QStringList texts;
    for (const ChildDaysLeftOut& day : days)
        texts << LeftOutDayMenuText(day);
    return texts;
}

}  // namespace

QString PrintChildDaysReport(const QDate& from, const QDate& to)
{
    db::Database* database = currentDatabase();
    if (!database)
        return QString();
    StatusReporter::current().setStatusText(QStringLiteral("Идет создание печатной формы отчета."));
    const ChildDaysTable table = ChildDaysOf(*database, from, to);
    if (table.days.empty()) {
        if (table.leftOut.empty())
            Messages::info(QStringLiteral("С %1 по %2 нет меню на день с количеством питающихся.").arg(dayText(from), dayText(to)));
        else
            Messages::info(QStringLiteral("С %1 по %2 нет меню на день с выполненным расходом. Детодни считаются по выданным "
                                          "меню-требованиям; не выдано: %3.")
                               .arg(dayText(from), dayText(to), leftOutTexts(table.leftOut).join(QStringLiteral("; "))));
        StatusReporter::current().setStatusText(QStringLiteral("Печатная форма не создана."));
        return QString();
    }
    std::vector<paper::ReportColumn> columns = {{QStringLiteral("Дата"), {}, 12, paper::ReportColumn::Date}};
    for (const ChildDaysEaterType& type : table.eaterTypes)
        columns.push_back({type.name, QStringLiteral("Количество питающихся"), 12, paper::ReportColumn::Quantity});
    columns.push_back({QStringLiteral("Всего"), {}, 12, paper::ReportColumn::Quantity});
    const bool landscape = table.eaterTypes.size() > 5;
    const QString period = QStringLiteral("с %1 по %2").arg(dayText(from), dayText(to));
    const paper::Requisites req = paper::LoadRequisites(*database);
    paper::ReportTable sheet(QStringLiteral("Отчет по детодням"), QString(), std::move(columns), landscape,
                             paper::StoreStatementHead(req, QStringLiteral("все склады"), period, QString(),
                                                       QStringLiteral("Отчет по детодням ") + period));
    for (const ChildDaysDay& day : table.days) {
        QList<QVariant> cells = {day.date};
        for (long long n : day.eaters)
            cells << QVariant(n);
        cells << QVariant(day.total);
        sheet.row(cells);
    }
    QList<QVariant> totals = {QStringLiteral("Детодней")};
    for (long long n : table.totals)
        totals << QVariant(n);
    totals << QVariant(table.total);
    sheet.row(totals, true);
    // The day menus whose menu-requirement is not issued yet are named under the table, not counted.
    for (const QString& line : LeftOutNote(table.leftOut))
        sheet.caption(line);
    sheet.signatures(paper::StoreStatementSignatures(req, false));
    return sheet.save(QStringLiteral("Отчет по детодням с %1 по %2").arg(dayText(from), dayText(to)));
}

void ChildDaysReportCommand()
{
    QDate from, to;
    if (AskReportPeriod(QStringLiteral("Отчет по детодням"), from, to, ManualChapters::DietitianWeek))
        PrintChildDaysReport(from, to);
}
