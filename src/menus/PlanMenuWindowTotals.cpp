// The plan-menu window's totals: the totals list of the list view under its tab strip (whole plan-menu,
// selected day, selected meal or dish category), the indicator list of the grid's selected cell, their
// cost and vitamin boxes kept in step by the switches, and the grid's section width buttons.
#include "menus/PlanMenuWindow.h"

#include "data/common/AppState.h"
#include "data/common/DbAccess.h"
#include "data/common/StoredControlNames.h"
#include "data/views/ListViews.h"
#include "logic/planning/PlanMenuLists.h"
#include "nutrition/PlanMenuIndicators.h"
#include "nutrition/PlanMenuTotals.h"
#include "platform/controls/ComboBoxControl.h"
#include "platform/controls/ListViewControl.h"
#include "platform/controls/WrappingRowLayout.h"
#include "platform/core/Settings.h"
#include "platform/core/StatusReporter.h"
#include "platform/db/JetFunctions.h"

#include <QCheckBox>
#include <QHeaderView>
#include <QLabel>
#include <QScrollBar>
#include <QHBoxLayout>
#include <QPushButton>
#include <QTabBar>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {

// Shows a list of indicators: its columns with their widths from the list's width, and its rows with their
// bold and red marks.
void showTable(ListViewControl& lv, const ListTableModel& table, const QList<int>& minWidths)
{
    QVariantList captions;
    QVariantList alignments;
    for (const IndicatorColumn& column : table.columns) {
        captions << column.caption;
        alignments << column.alignment;
    }
    if (captions.isEmpty()) {
        lv.clearRows();
        return;
    }
    SetListViewColumns(lv, captions, alignments);
    QList<int> minimums = minWidths;
    if (minimums.isEmpty())
        for (const IndicatorColumn& column : table.columns)
            minimums << column.minWidth;
    const QList<int> widths = ListColumnWidths(lv.viewport()->width() * 15, table.widthDivisors(), minimums);
    for (int c = 0; c < table.columnCount(); ++c)
        lv.setColumnWidthTwips(c + 1, widths.value(c));
    for (int r = 0; r < table.rowCount(); ++r) {
        const int row = lv.addRow();
        for (int c = 0; c < table.columnCount(); ++c) {
            const IndicatorCell& cell = table.cell(r, c);
            lv.setText(row, c + 1, cell.text);
            if (cell.bold)
                lv.setBold(row, c + 1, true);
            if (cell.red)
                lv.setTextColor(row, c + 1, QColor(255, 0, 0));
        }
    }
    // A label ("меню (среднесуточное)", "норм (среднесуточное)") or a large figure is read whole: its
    // column widens to it and the list scrolls sideways where the columns outgrow it.
    lv.widenColumnsToTexts(std::max(lv.viewport()->width(), lv.fontMetrics().averageCharWidth() * 40));
    lv.setVisible(true);
}

}  // namespace

QWidget* PlanMenuWindow::buildIndicatorFrame()
{
    auto* frame = new QWidget(this);
    frame->setObjectName(QStringLiteral("FrmListHF"));
    auto* layout = new QVBoxLayout(frame);
    layout->setContentsMargins(0, 0, 0, 0);
    // The switches and the section buttons go on in a second line where the window is narrower than they are.
    auto* row = new WrappingRowLayout;
    auto* cost = new QCheckBox(QStringLiteral("Рассчитать стоимость"), frame);
    cost->setObjectName(QStringLiteral("Check2"));
    auto* vitamins = new QCheckBox(QStringLiteral("Рассчитать витамины"), frame);
    vitamins->setObjectName(QStringLiteral("Check3"));
    m_switchBoxes[PlanMenuSwitch::GridCost] = cost;
    m_switchBoxes[PlanMenuSwitch::GridVitamins] = vitamins;
    row->addWidget(cost);
    row->addWidget(vitamins);
    // The check of repeated dishes stands once, with the grid's other switches: a second place in the
    // row of choices left it hidden in both.
    m_repeatCheck = new QCheckBox(QStringLiteral("Выполнять проверку на повтор блюд"), frame);
    m_repeatCheck->setObjectName(StoredControlNames::of(staticMetaObject.className(), "m_repeatCheck"));
    m_repeatCheck->setChecked(GetSetting(QStringLiteral("User"), QStringLiteral("PMPB"), QStringLiteral("1")) != QLatin1String("0"));
    connect(m_repeatCheck, &QCheckBox::toggled, this,
            [](bool on) { SaveSetting(QStringLiteral("User"), QStringLiteral("PMPB"), on ? QStringLiteral("1") : QStringLiteral("0")); });
    row->addWidget(m_repeatCheck);
    row->addItem(new QSpacerItem(0, 0, QSizePolicy::Expanding, QSizePolicy::Minimum));
    const char* const captions[] = {"Меньше ширина секций", "Больше ширина секций"};
    for (int i = 1; i >= 0; --i) {
        auto* button = new QPushButton(QString::fromUtf8(captions[i]), frame);
        button->setObjectName(QStringLiteral("Вид_") + QString::number(i));
        connect(button, &QPushButton::clicked, this, [this, i] { stepRowNameWidth(i); });
        row->addWidget(button);
    }
    layout->addLayout(row);
    m_indicators = new ListViewControl(frame);
    m_indicators->setObjectName(QStringLiteral("ListHF"));
    layout->addWidget(m_indicators, 0);
    fitIndicatorHeight();
    // Which rule makes a value red, so that a red figure is read against the right norm.
    auto* rule = new QLabel(IndicatorMarkingRule(), frame);
    rule->setObjectName(QStringLiteral("IndicatorRule"));
    rule->setWordWrap(true);
    layout->addWidget(rule);
    return frame;
}

void PlanMenuWindow::buildTotalsFrame(QWidget* parent)
{
    auto* side = new QWidget(parent);
    auto* layout = new QVBoxLayout(side);
    layout->setContentsMargins(0, 0, 0, 0);
    m_tabs = new QTabBar(side);
    m_tabs->setObjectName(QStringLiteral("TS"));
    m_tabs->addTab(QStringLiteral("План-меню"));
    m_tabs->setTabToolTip(0, QStringLiteral("Показатели за весь период плана-меню"));
    m_tabs->addTab(QString());
    m_tabs->setTabToolTip(1, QStringLiteral("Показатели за выбранный день плана-меню"));
    m_tabs->addTab(QString());
    m_tabs->setTabToolTip(2, QStringLiteral("Показатели за выбранный прием пищи плана-меню"));
    layout->addWidget(m_tabs);
    m_totalsFrame = new QWidget(side);
    m_totalsFrame->setObjectName(QStringLiteral("Frame1"));
    auto* frameLayout = new QVBoxLayout(m_totalsFrame);
    frameLayout->setContentsMargins(0, 0, 0, 0);
    m_totals = new ListViewControl(m_totalsFrame);
    m_totals->setObjectName(QStringLiteral("Справ"));
    frameLayout->addWidget(m_totals, 1);
    auto* cost = new QCheckBox(QStringLiteral("Рассчитать стоимость"), m_totalsFrame);
    cost->setObjectName(QStringLiteral("Check1"));
    auto* vitamins = new QCheckBox(QStringLiteral("Рассчитать витамины"), m_totalsFrame);
    vitamins->setObjectName(QStringLiteral("Check5"));
    m_switchBoxes[PlanMenuSwitch::ListCost] = cost;
    m_switchBoxes[PlanMenuSwitch::ListVitamins] = vitamins;
    frameLayout->addWidget(cost);
    frameLayout->addWidget(vitamins);
    layout->addWidget(m_totalsFrame, 1);
    connect(m_tabs, &QTabBar::currentChanged, this, [this](int) { ShowPlanMenuTotals(); });

    PlanMenuSwitches::Window window;
    window.ownWindowCode = [this] { return m_windowKind; };
    window.chosenMenuTypeId = [this] { return menuTypeId(); };
    window.chosenEaterTypeId = [this] { return eaterTypeId(); };
    window.setBox = [this](PlanMenuSwitch box, bool value) { m_switchBoxes.at(box)->setChecked(value); };
    window.fillTotals = [this] { ShowPlanMenuTotals(); };
    window.showIndicators = [this](long long, long long) { ShowCellIndicators(); };
    m_switches = std::make_unique<PlanMenuSwitches>(window);
    for (auto& [box, check] : m_switchBoxes) {
        const PlanMenuSwitch which = box;
        connect(check, &QCheckBox::toggled, this, [this, which](bool value) { m_switches->clicked(which, value); });
    }
}

void PlanMenuWindow::ShowPlanMenuTotals()
{
    if (m_gridViewMode || !m_totals || m_filling)
        return;
    TotalsRequest request;
    request.menuTypeId = menuTypeId();
    request.dayId = selectedDayId();
    request.tab = static_cast<TotalsTab>(m_tabs->currentIndex() + 1);
    request.costs = m_switchBoxes.at(PlanMenuSwitch::ListCost)->isChecked();
    request.vitamins = m_switchBoxes.at(PlanMenuSwitch::ListVitamins)->isChecked();
    request.dayListHasRows = m_days->rowCount() > 0;
    request.mealListHasRows = m_dishes->rowCount() > 0;
    const int dishRow = m_dishes->currentRow();
    if (dishRow >= 1) {
        request.mealName = m_dishes->text(dishRow, 2).trimmed();
        const QString sql = MenuTypeStatus(request.menuTypeId, m_typeMenuStatus) == 1
            ? QStringLiteral("select * from type_meal where tname=?;")
            : QStringLiteral("select * from eating where ename=?;");
        request.mealOrCategoryId = DbLookupValue(sql, QStringLiteral("id"), {request.mealName}).toLongLong();
    }
    const PlanMenuTotals totals = FillPlanMenuTotals(request);
    switch (totals.outcome) {
    case PlanMenuTotals::Outcome::Emptied:
        m_totals->clearRows();
        m_tabs->setVisible(true);
        m_totalsFrame->setVisible(true);
        break;
    case PlanMenuTotals::Outcome::Hidden:
        m_totals->clearRows();
        m_tabs->setVisible(false);
        m_totalsFrame->setVisible(false);
        StatusReporter::current().setStatusText(QString());
        break;
    case PlanMenuTotals::Outcome::Filled:
        m_tabs->setVisible(true);
        m_totalsFrame->setVisible(true);
        m_tabs->setTabText(1, totals.dayTabCaption);
        m_tabs->setTabText(2, totals.mealTabCaption);
        showTable(*m_totals, totals.table, totals.minWidths);
        break;
    }
}

void PlanMenuWindow::ShowCellIndicators()
{
    if (!m_indicators)
        return;
    IndicatorRequest request;
    request.eaterTypeId = eaterTypeId();
    request.menuTypeId = menuTypeId();
    const PlanMenuCellIds ids = currentCellIds();
    request.selection = {ids.cardId, ids.mealId, ids.dayId};
    request.costs = m_switchBoxes.at(PlanMenuSwitch::GridCost)->isChecked();
    request.vitamins = m_switchBoxes.at(PlanMenuSwitch::GridVitamins)->isChecked();
    showTable(*m_indicators, ShowSelectedCellIndicators(request), {});
    fitIndicatorHeight();
}

void PlanMenuWindow::fitIndicatorHeight()
{
    // Every row of the indicators in view (the selection's, its meal's, its day's, the menu's and the
    // norms, a few more with the costs or vitamins), room for a scroll bar under them, and no more.
    constexpr int UsualRows = 5;
    const int rows = std::max(UsualRows, m_indicators->topLevelItemCount());
    const int row = m_indicators->topLevelItemCount() > 0 ? m_indicators->sizeHintForRow(0)
                                                          : m_indicators->fontMetrics().height() + 2;
    m_indicators->setFixedHeight(m_indicators->header()->sizeHint().height() + rows * std::max(row, 1) +
                                 m_indicators->horizontalScrollBar()->sizeHint().height() + 2 * m_indicators->frameWidth());
}

void PlanMenuWindow::stepRowNameWidth(int index)
{
    const QString key = QStringLiteral("minWidthRows");
    int width = static_cast<int>(db::JetFunctions::val(QStringLiteral("0") + GetSetting(QStringLiteral("User"), key, QStringLiteral("2450"))));
    width += index == 0 ? -50 : 50;
    if (width < 2450)
        width = 2450;
    SaveSetting(QStringLiteral("User"), key, QString::number(width));
    for (int c = 1; c < m_gridModel.columnCount; c += 3) {
        m_gridModel.columnWidths[c] = width;
        m_grid->setColumnWidth(c, width / 15);
    }
}
