#include "store/RationReportPrint.h"

#include "data/common/AppState.h"
#include "data/common/DbAccess.h"
#include "data/common/ListCatalogue.h"
#include "data/common/ManualChapters.h"
#include "platform/core/ManualHelp.h"
#include "platform/controls/ComboBoxControl.h"
#include "platform/core/Messages.h"
#include "platform/core/StatusReporter.h"
#include "dialogs/InputCodes.h"
#include "dialogs/ReportParameterDialog.h"
#include "logic/forms/PaperWriter.h"
#include "logic/forms/Requisites.h"
#include "logic/stock/ChildDays.h"
#include "logic/stock/RationReports.h"

#include <QApplication>
#include <QCheckBox>
#include <QDateEdit>
#include <QGroupBox>
#include <QLabel>
#include <algorithm>
#include <cmath>
#include <optional>
#include <functional>

namespace {

QString dayText(const QDate& date)
{
    return date.toString(QStringLiteral("dd.MM.yyyy"));
}

// Why the period gives no statement: no day menu with eaters at all, or only day menus whose expense is
// not executed (drafts: nothing was issued for them, so there is nothing to count), each named.
QString nothingToPrint(const QDate& from, const QDate& to, const std::vector<ChildDaysLeftOut>& leftOut)
{
    const QString text =
        leftOut.empty()
            ? QStringLiteral("С %1 по %2 нет ни меню на день с количеством питающихся, ни расхода продуктов на питающихся.")
                  .arg(dayText(from), dayText(to))
            : QStringLiteral("С %1 по %2 нет ни меню на день с выполненным расходом, ни расхода продуктов на питающихся: в отчет входят "
                             "только дни, продукты которых выданы, а меню на день этого периода — черновики. %3 Выполните расход по их "
                             "меню-требованиям, чтобы они вошли в отчет.")
                  .arg(dayText(from), dayText(to), LeftOutSentence(leftOut));
    Messages::info(text);
    StatusReporter::current().setStatusText(QStringLiteral("Печатная форма не создана."));
    return QString();
}

QVariant cell(const PerEaterDay& value)
{
    return value ? QVariant(*value) : QVariant();
}

// The number format of a small figure of the chemical composition (a vitamin's hundredths of a milligram):
// two figures of its own, so that no figure prints 0,000 beside its share of the norm; "" where the
// column's own format, to the thousandth, shows it.
QString compositionFormat(const std::optional<double>& value)
{
    if (!value || *value <= 0 || *value >= 0.01)
        return {};
    const int digits = std::min(6, int(std::ceil(-std::log10(*value))) + 1);
    return QStringLiteral("0.") + QString(digits, QLatin1Char('0'));
}

QString sectionCaption(const QString& name, long long childDays)
{
    return QStringLiteral("Тип питающихся: %1. Детодней за период: %2").arg(name).arg(childDays);
}

}  // namespace

QString PrintRationControl(long long eaterTypeId, const QDate& from, const QDate& to, bool net)
{
    db::Database* database = currentDatabase();
    if (!database)
        return QString();
    StatusReporter::current().setStatusText(QStringLiteral("Идет создание печатной формы отчета."));
    const std::vector<RationEaterType> types = RationControlOf(*database, eaterTypeId, from, to, net);
    // The day menus whose expense is not executed count for nothing, and are named.
    const std::vector<ChildDaysLeftOut> leftOut = ChildDaysOf(*database, from, to).leftOut;
    if (types.empty())
        return nothingToPrint(from, to, leftOut);
    const QString kind = net ? QStringLiteral("нетто") : QStringLiteral("брутто");
    const QString title = QStringLiteral("Ведомость контроля за рационом питания (%1)").arg(kind);
    // The days of every section side by side: one column per day any eater type had.
    std::vector<QDate> days;
    for (const RationEaterType& t : types)
        days.insert(days.end(), t.days.begin(), t.days.end());
    std::sort(days.begin(), days.end());
    days.erase(std::unique(days.begin(), days.end()), days.end());
    // Grams per eater and per cent to the hundredth.
    std::vector<paper::ReportColumn> columns = {{QStringLiteral("№"), {}, 4, paper::ReportColumn::Text},
                                         {QStringLiteral("Группа продуктов, продукт"), {}, 36, paper::ReportColumn::Text},
                                         {QStringLiteral("Норма на 1 человека в день, г"), {}, 12, paper::ReportColumn::Money}};
    const QString perDay = QStringLiteral("Выдано на 1 человека по дням, г (%1)").arg(kind);
    for (const QDate& day : days)
        columns.push_back({day.toString(QStringLiteral("dd.MM")), perDay, 9, paper::ReportColumn::Money});
    columns.push_back({QStringLiteral("В среднем на 1 человека в день, г"), {}, 12, paper::ReportColumn::Money});
    columns.push_back({QStringLiteral("Отклонение от нормы, %"), {}, 11, paper::ReportColumn::Money});
    // Upright while the days leave room; a longer period is turned and runs on to pages at the right.
    const QString period = QStringLiteral("с %1 по %2").arg(dayText(from), dayText(to));
    const paper::Requisites req = paper::LoadRequisites(*database);
    paper::ReportTable sheet(title, QString(), columns, days.size() > 5,
                             paper::StoreStatementHead(req, QStringLiteral("все склады"), period, QString(), title + QLatin1Char(' ') + period));
    sheet.repeatColumns(1, 3);

    const auto dayCells = [&](const RationEaterType& t, const auto& valueOf) {
        QList<QVariant> cells;
        for (const QDate& day : days) {
            const auto it = std::find(t.days.begin(), t.days.end(), day);
            cells << (it == t.days.end() ? QVariant() : valueOf(static_cast<size_t>(it - t.days.begin())));
        }
        return cells;
    };
    for (const RationEaterType& t : types) {
        sheet.caption(sectionCaption(t.name, t.childDays));
        QList<QVariant> eaters = {{}, QStringLiteral("Количество питающихся"), {}};
        eaters << dayCells(t, [&](size_t d) { return t.eaters[d] > 0 ? QVariant(t.eaters[d]) : QVariant(); });
        sheet.row(eaters);
        int number = 0;
        for (const RationGroup& g : t.groups) {
            QList<QVariant> cells = {g.norm ? QVariant(++number) : QVariant(), g.name, cell(g.norm)};
            cells << dayCells(t, [&](size_t d) { return cell(g.perEater[d]); });
            cells << g.average << cell(g.deviation());
            sheet.row(cells, true);
            for (const RationProduct& p : g.products) {
                QList<QVariant> line = {{}, QStringLiteral("  ") + p.name, {}};
                line << dayCells(t, [&](size_t d) { return cell(p.perEater[d]); });
                line << p.average << QVariant();
                sheet.row(line);
            }
        }
    }
    for (const QString& line : LeftOutNote(leftOut))
        sheet.caption(line);
    sheet.signatures(paper::StoreStatementSignatures(req, false));
    return sheet.save(title + QStringLiteral(" с %1 по %2").arg(dayText(from), dayText(to)));
}

QString PrintChemicalComposition(long long eaterTypeId, const QDate& from, const QDate& to, bool gross)
{
    db::Database* database = currentDatabase();
    if (!database)
        return QString();
    StatusReporter::current().setStatusText(QStringLiteral("Идет создание печатной формы отчета."));
    const std::vector<CompositionEaterType> types = ChemicalCompositionOf(*database, eaterTypeId, from, to, gross);
    // The day menus whose expense is not executed count for nothing, and are named.
    const std::vector<ChildDaysLeftOut> leftOut = ChildDaysOf(*database, from, to).leftOut;
    if (types.empty())
        return nothingToPrint(from, to, leftOut);
    const QString title = QStringLiteral("Отчет о химическом составе (%1)").arg(gross ? QStringLiteral("брутто") : QStringLiteral("нетто"));
    const QString source = gross ? QStringLiteral("по выданным продуктам") : QStringLiteral("по блюдам меню на день");
    const QString perEater = QStringLiteral("На 1 человека в день");
    const QString period = QStringLiteral("с %1 по %2").arg(dayText(from), dayText(to));
    const paper::Requisites req = paper::LoadRequisites(*database);
    paper::ReportTable sheet(title, QStringLiteral("Рассчитано ") + source,
                      {{QStringLiteral("Показатель"), {}, 30, paper::ReportColumn::Text},
                       {QStringLiteral("Ед. изм."), {}, 7, paper::ReportColumn::Text},
                       {QStringLiteral("Норма"), perEater, 11, paper::ReportColumn::Quantity},
                       {QStringLiteral("Фактически"), perEater, 11, paper::ReportColumn::Quantity},
                       {QStringLiteral("% нормы"), perEater, 10, paper::ReportColumn::Money},
                       {QStringLiteral("Всего за период"), {}, 14, paper::ReportColumn::Quantity}},
                      false,
                      paper::StoreStatementHead(req, QStringLiteral("все склады"), period, QString(), title + QLatin1Char(' ') + period));
    for (const CompositionEaterType& t : types) {
        sheet.caption(sectionCaption(t.name, t.childDays));
        for (const CompositionRow& row : t.rows) {
            sheet.row({row.name, row.unit, cell(row.norm), t.childDays > 0 ? QVariant(row.average) : QVariant(), cell(row.percent()),
                       row.amount});
            for (const auto& [column, value] : {std::pair{3, row.norm}, std::pair{4, std::optional<double>(row.average)},
                                                std::pair{6, std::optional<double>(row.amount)}})
                if (const QString format = compositionFormat(value); !format.isEmpty() && (column != 4 || t.childDays > 0))
                    sheet.formatLastRowCell(column, format);
        }
    }
    for (const QString& line : LeftOutNote(leftOut))
        sheet.caption(line);
    sheet.signatures(paper::StoreStatementSignatures(req, false));
    return sheet.save(title + QStringLiteral(" с %1 по %2").arg(dayText(from), dayText(to)));
}

namespace {

// The report parameter dialog asking a period and an eater type (or all): the store statement's frame
// with the eater types in place of the stores.
void askPeriodAndEaterType(const QString& title, const std::function<void(long long, const QDate&, const QDate&)>& print)
{
    AppState& app = appState();
    app.selectedId = 0;
    const auto prepare = [](ReportParameterDialog& dialog) {
        // What the month's ration reports show and what to do about them is told in the dietitian's chapter.
        ManualHelp::setChapter(&dialog, ManualChapters::DietitianWeek);
        const QDate today = QDate::currentDate();
        dialog.stockFromDate->setDate(QDate(today.year(), today.month(), 1));
        dialog.stockToDate->setDate(today);
        // Quantities per eater, no sums: the boxes of the statements stay out of sight, ticked for the OK.
        for (QCheckBox* box : {dialog.includeSumsCheck, dialog.includeQuantitiesCheck}) {
            box->setChecked(true);
            box->setVisible(false);
        }
        dialog.includeLabel->setVisible(false);
        dialog.storeLabel->setText(QStringLiteral("Питающиеся:"));
        dialog.storeLabel->adjustSize();
        const int left = dialog.storeLabel->x() + dialog.storeLabel->width() + 6;
        const int right = dialog.stockReportFrame->width() - 8;
        dialog.storeCombo->setGeometry(left, dialog.storeCombo->y(), right - left, dialog.storeCombo->height());
        dialog.storeCombo->addItem(QStringLiteral("Все"));
        dialog.storeCombo->setItemKey(0, 0);
        FillList(*dialog.storeCombo, ListEaterTypes, true);
        dialog.storeCombo->setCurrentIndex(0);
    };
    if (AskReportParameters(InputStockReportOptions, title, prepare))
        print(app.selectedId, app.stockReportPeriodStart, app.stockReportPeriodEnd);
}

}  // namespace

void RationControlCommand(bool net)
{
    askPeriodAndEaterType(QStringLiteral("Ведомость контроля за рационом питания (%1)").arg(net ? QStringLiteral("нетто") : QStringLiteral("брутто")),
                          [net](long long type, const QDate& from, const QDate& to) { PrintRationControl(type, from, to, net); });
}

void ChemicalCompositionCommand(bool gross)
{
    askPeriodAndEaterType(QStringLiteral("Отчет о химическом составе (%1)").arg(gross ? QStringLiteral("брутто") : QStringLiteral("нетто")),
                          [gross](long long type, const QDate& from, const QDate& to) { PrintChemicalComposition(type, from, to, gross); });
}
