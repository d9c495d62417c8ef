#include "menus/AnalysisWindow.h"
#include "platform/core/WindowWork.h"

#include "data/common/StoredControlNames.h"
#include "data/common/AppState.h"
#include "data/common/DbAccess.h"
#include "data/common/FailedAction.h"
#include "data/common/WindowCodes.h"
#include "logic/planning/AnalysisDayRange.h"
#include "logic/planning/CalculationExpense.h"
#include "data/common/WindowRouter.h"
#include "logic/planning/AnalysisPrint.h"
#include "logic/planning/DistributionAnalysis.h"
#include "logic/planning/EaterTypeSeasons.h"
#include "menus/AnalysisParametersDialog.h"
#include "logic/planning/NormsAnalysis.h"
#include "logic/planning/PlanMenuNotes.h"
#include "logic/planning/PlanMenuPrintRules.h"
#include "logic/planning/ProductCalculation.h"
#include "logic/planning/ProductsByDishAnalysis.h"
#include "logic/planning/DishRepetitionAnalysis.h"
#include "platform/controls/ComboBoxControl.h"
#include "platform/controls/ListViewControl.h"
#include "platform/core/Messages.h"
#include "platform/core/StatusReporter.h"
#include "platform/core/Twips.h"
#include "platform/db/Database.h"
#include "platform/db/JetValue.h"

#include <algorithm>
#include <QStyle>
#include <QFontMetrics>
#include <QCloseEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QMdiSubWindow>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <cmath>

namespace {

std::vector<AnalysisColumn> hiddenFirst(std::vector<AnalysisColumn> columns)
{
    columns.insert(columns.begin(), AnalysisColumn{});
    return columns;
}

}  // namespace

QString AnalysisWindow::menuTypeDisplayName(long long typeMenuId)
{
    db::Database* database = currentDatabase();
    return database ? MenuTypeSeasonedName(*database, typeMenuId) : QString();
}

AnalysisWindow::AnalysisWindow(QWidget* parent)
    : QWidget(parent)
{
    AppState& state = appState();
    m_mode = state.windowCode;
    setAttribute(Qt::WA_DeleteOnClose);

    resultList = new ListViewControl(this);
    resultList->setObjectName(StoredControlNames::of(staticMetaObject.className(), "resultList"));
    detailList = new ListViewControl(this);
    detailList->setObjectName(StoredControlNames::of(staticMetaObject.className(), "detailList"));
    selectorFrame = new QFrame(this);
    selectorCombo = new ComboBoxControl(selectorFrame);
    selectorCombo->setObjectName(StoredControlNames::of(staticMetaObject.className(), "selectorCombo"));
    auto* selectorLayout = new QHBoxLayout(selectorFrame);
    selectorLayout->setContentsMargins(0, 0, 0, 0);
    selectorLayout->addWidget(selectorCombo);
    // The distribution says by which rule a meal's share is marked, the rule the plan-menu grid keeps.
    if (m_mode == KindDistributionAnalysis) {
        auto* rule = new QLabel(MealShareRuleText(), selectorFrame);
        rule->setObjectName(QStringLiteral("shareRule"));
        rule->setWordWrap(true);
        selectorLayout->addWidget(rule, 1);
    } else {
        selectorLayout->addStretch();
    }

    auto* buttonFrame = new QFrame(this);
    parametersButton = new QPushButton(QStringLiteral("Параметры"), buttonFrame);
    okButton = new QPushButton(QStringLiteral("OK"), buttonFrame);
    cancelButton = new QPushButton(QStringLiteral("Отмена"), buttonFrame);
    auto* buttons = new QHBoxLayout(buttonFrame);
    buttons->setContentsMargins(0, 0, 0, 0);
    buttons->addWidget(parametersButton);
    buttons->addWidget(okButton);
    buttons->addWidget(cancelButton);
    m_rangeFrame = new QFrame(this);
    rangeLabel = new QLabel(m_rangeFrame);
    auto* labelLayout = new QHBoxLayout(m_rangeFrame);
    labelLayout->setContentsMargins(0, 0, 0, 0);
    labelLayout->addWidget(rangeLabel);

    auto* bottom = new QHBoxLayout;
    bottom->addWidget(m_rangeFrame, 1);
    bottom->addStretch();
    bottom->addWidget(buttonFrame);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(3, 3, 3, 3);
    if (m_mode == KindDistributionAnalysis)
        layout->addWidget(selectorFrame);
    layout->addWidget(resultList, 4);
    outsideReasons = new QPlainTextEdit(this);
    outsideReasons->setObjectName(QStringLiteral("outsideReasons"));
    outsideReasons->setReadOnly(true);
    outsideReasons->setMaximumHeight(outsideReasons->fontMetrics().lineSpacing() * 5 + 12);
    outsideReasons->setVisible(false);
    layout->addWidget(outsideReasons);
    if (m_mode == KindNormsAnalysis)
        layout->addWidget(selectorFrame);
    layout->addWidget(detailList, 6);
    layout->addLayout(bottom);

    const bool ranged = m_mode == KindNormsAnalysis || m_mode == KindDistributionAnalysis;
    parametersButton->setVisible(ranged);
    selectorFrame->setVisible(ranged);
    m_rangeFrame->setVisible(ranged);
    detailList->setVisible(m_mode != KindProductCalculation);

    const QString name = QStringLiteral("\"") + menuTypeDisplayName(state.currentTypeMenuId) + QStringLiteral("\"");
    switch (m_mode) {
    case KindDishRepetitionAnalysis:
        setWindowTitle(QStringLiteral("Анализ плана-меню ") + name + QStringLiteral(" на повтор блюд в разрезе 3х дней"));
        m_mainColumns = hiddenFirst({{QStringLiteral("№ карты/№ рецептуры"), 6, 500, 0, QStringLiteral("numrec_number")},
                                     {QStringLiteral("Блюдо"), 2, 3000, 0, QStringLiteral("cname")},
                                     {QStringLiteral("id"), 0, 0, 0, QStringLiteral("id")}});
        m_detailColumns = hiddenFirst({{QStringLiteral("Дни подачи"), 4, 2000, 0, QStringLiteral("dname")}});
        break;
    case KindNormsAnalysis: {
        setWindowTitle(QStringLiteral("Анализ плана-меню ") + name + QStringLiteral(" на соответствие нормам питания"));
        const std::vector<AnalysisColumn> columns{{QStringLiteral("Продукт"), 3, 2000, 0, QStringLiteral("pp")},
                                                  {QStringLiteral("План, г"), 8, 1000, 2, QStringLiteral("plan")},
                                                  {QStringLiteral("Норма, г"), 8, 1000, 2, QStringLiteral("norm")},
                                                  {QStringLiteral("Отклонение, +/-"), 8, 900, 2, QStringLiteral("otklRazn")},
                                                  {QStringLiteral("План к норме, %"), 8, 1000, 2, QStringLiteral("otkl")}};
        m_mainColumns = hiddenFirst(columns);
        m_detailColumns = hiddenFirst(columns);
        break;
    }
    case KindDistributionAnalysis: {
        setWindowTitle(QStringLiteral("Анализ распределения пищевых веществ и энергии плана-меню ") + name);
        const std::vector<AnalysisColumn> columns{{QStringLiteral("Прием пищи"), 4, 2000, 0, QStringLiteral("ename")},
                                                  {QStringLiteral("План, %"), 5, 1000, 2, QStringLiteral("prozz")},
                                                  {QStringLiteral("Норма, %"), 5, 1000, 2, QStringLiteral("norma")}};
        m_mainColumns = hiddenFirst(columns);
        m_detailColumns = hiddenFirst(columns);
        m_fillingCombo = true;
        const QStringList factors{QStringLiteral("Калорийность"), QStringLiteral("Белки"), QStringLiteral("Жиры"), QStringLiteral("Углеводы")};
        for (int i = 0; i < factors.size(); ++i) {
            selectorCombo->addItem(factors[i]);
            selectorCombo->setItemKey(i, i);
        }
        selectorCombo->setCurrentIndex(0);
        m_fillingCombo = false;
        break;
    }
    case KindProductsByDishAnalysis:
        setWindowTitle(QStringLiteral("Анализ продуктов в разрезе блюд плана-меню ") + name);
        m_mainColumns = hiddenFirst({{QStringLiteral("Продукт"), 1, 2000, 0, QStringLiteral("pname")},
                                     {QStringLiteral("id"), 0, 0, 0, QStringLiteral("pid")}});
        m_detailColumns = hiddenFirst({{QStringLiteral("День"), 7, 500, 0, QStringLiteral("dname")},
                                       {QStringLiteral("Основное блюдо № карты/№ рецептуры"), 3, 3000, 0, QStringLiteral("numrec_number")},
                                       {QStringLiteral("Вложенное блюдо № карты/№ рец."), 3, 3000, 0, QStringLiteral("numrec_number_vloj")},
                                       {QStringLiteral("did"), 0, 0, 0, QStringLiteral("did")},
                                       {QStringLiteral("cidpr"), 0, 0, 0, QStringLiteral("cidpr")},
                                       {QStringLiteral("cid"), 0, 0, 0, QStringLiteral("cid")}});
        break;
    default:
        setWindowTitle(QStringLiteral("Расход продуктов питания"));
        m_calcDocumentId = state.currentDocumentId;
        m_calcDayMenuId = state.currentDocumentId;
        m_calcDate = state.periodStart;
        m_mainColumns = hiddenFirst({{QStringLiteral("Продукт"), 4, 2000, 0, QStringLiteral("pname")},
                                     {QStringLiteral("Тип довольствующихся"), 8, 1000, 0, QStringLiteral("shname")},
                                     {QStringLiteral("Необходимое количество по типу"), 5, 1000, 0, QStringLiteral("kolgr")},
                                     {QStringLiteral("Необходимое количество, всего"), 5, 1000, 0, QStringLiteral("kol")},
                                     {QStringLiteral("Остаток на складе"), 6, 1000, 0, QStringLiteral("os")},
                                     {QStringLiteral("id"), 0, 0, 1, QStringLiteral("id")}});
        break;
    }
    setColumns(resultList, m_mainColumns);
    setColumns(detailList, m_detailColumns);
    if (ranged)
        showRangeStatus();
    if (m_mode == KindNormsAnalysis)
        fillDayCombo();
    selectorCombo->setToolTip(m_mode == KindNormsAnalysis ? QString() : QStringLiteral("Выберите по какому фактору выполнить расчет"));
    connect(selectorCombo, qOverload<int>(&QComboBox::activated), this, [this](int) {
        if (m_fillingCombo)
            return;
        if (m_mode == KindNormsAnalysis)
            refreshDetailList();
        else if (m_mode == KindDistributionAnalysis)
            ref();
    });
    connect(parametersButton, &QPushButton::clicked, this, &AnalysisWindow::changeParameters);

    connect(cancelButton, &QPushButton::clicked, this, &QWidget::close);
    connect(okButton, &QPushButton::clicked, this, &AnalysisWindow::finish);
    connect(resultList, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem* item) {
        showRowDetails(resultList->indexOfTopLevelItem(item) + 1);
        updateListStatus(resultList);
    });
    // The details follow the current row however the keys move it, as they follow a click.
    connect(resultList, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem* item) {
        if (!item)
            return;
        updateListStatus(resultList);
        if (resultList->hasFocus())
            showRowDetails(resultList->indexOfTopLevelItem(item) + 1);
    });

    resize(Twips::toPixelsX(11000), Twips::toPixelsY(8500));
    refreshOnActivation();
}

AnalysisWindow::~AnalysisWindow() = default;

void AnalysisWindow::setColumns(ListViewControl* list, const std::vector<AnalysisColumn>& columns)
{
    list->clearColumns();
    list->clearRows();
    for (const AnalysisColumn& column : columns)
        list->addColumn(column.caption, column.alignment, 10);
    list->setRootIsDecorated(false);
    applyColumnWidths(list, columns);
}

void AnalysisWindow::applyColumnWidths(ListViewControl* list, const std::vector<AnalysisColumn>& columns)
{
    const int listWidth = Twips::fromPixelsX(list->width());
    for (std::size_t i = 0; i < columns.size(); ++i) {
        const AnalysisColumn& c = columns[i];
        int width = c.widthDivisor > 0 ? static_cast<int>(db::JetValue::roundHalfEven(double(listWidth) / c.widthDivisor)) : 0;
        if (width < c.minWidth)
            width = c.minWidth;
        list->setColumnWidthTwips(static_cast<int>(i) + 1, width);
    }
    fitHeadings(list);
}

void AnalysisWindow::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    applyColumnWidths(resultList, m_mainColumns);
    applyColumnWidths(detailList, m_detailColumns);
}

void AnalysisWindow::fitHeadings(ListViewControl* list)
{
    // A heading stands in the first column with nothing beside it; the first column widens to it, into
    // the list's free room where there is some, else the list scrolls sideways (a small window, twice
    // the scale): the heading is read whole either way.
    if (!list || list->columnCount() < 2)
        return;
    QFont bold = list->font();
    bold.setBold(true);
    const QFontMetrics metrics(bold);
    const int margin = 2 * (list->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, list) + 1) + metrics.averageCharWidth();
    int needed = 0;
    for (int r = 1; r <= list->rowCount(); ++r) {
        bool alone = true;
        for (int c = 3; c <= list->columnCount() && alone; ++c)
            alone = list->text(r, c).trimmed().isEmpty();
        if (alone)
            needed = std::max(needed, metrics.horizontalAdvance(list->text(r, 2)) + margin);
    }
    if (needed > list->columnWidth(1))
        list->setColumnWidth(1, needed);
}

void AnalysisWindow::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (auto* sub = qobject_cast<QMdiSubWindow*>(parentWidget())) {
        if (!sub->property("korvelAnalysisActivation").toBool()) {
            sub->setProperty("korvelAnalysisActivation", true);
            connect(sub, &QMdiSubWindow::windowStateChanged, this, [this](Qt::WindowStates before, Qt::WindowStates now) {
                if (now.testFlag(Qt::WindowActive) && !before.testFlag(Qt::WindowActive) && !m_unloaded)
                    refreshOnActivation();
            });
        }
    }
    applyColumnWidths(resultList, m_mainColumns);
    applyColumnWidths(detailList, m_detailColumns);
}

void AnalysisWindow::paint(ListViewControl* list, const AnalysisRows& rows)
{
    list->setUpdatesEnabled(false);
    list->clearRows();
    const QColor red(255, 0, 0);
    const QColor caption = list->palette().color(QPalette::Active, QPalette::Highlight);
    for (const AnalysisRow& row : rows) {
        const int r = list->addRow();
        for (std::size_t c = 0; c < row.cells.size(); ++c) {
            const AnalysisCell& cell = row.cells[c];
            const int column = static_cast<int>(c) + 2;
            list->setText(r, column, cell.text);
            if (cell.bold)
                list->setBold(r, column, true);
            if (!cell.toolTip.isEmpty())
                list->setToolTip(r, column, cell.toolTip);
            if (cell.colour == AnalysisCell::Colour::Red)
                list->setTextColor(r, column, red);
            else if (cell.colour == AnalysisCell::Colour::Caption)
                list->setTextColor(r, column, caption);
        }
    }
    list->setUpdatesEnabled(true);
    fitHeadings(list);
}

bool AnalysisWindow::refreshOnActivation()
{
    // The window system's activation right after the load's own call falls within the same second.
    const QTime now = QTime::currentTime();
    const QTime second(now.hour(), now.minute(), now.second());
    if (m_lastActiveTime.isValid() && second == m_lastActiveTime)
        return true;
    if (m_mode == KindNormsAnalysis || m_mode == KindDistributionAnalysis) {
        parametersButton->setVisible(true);
        showRangeStatus();
    }
    const long long typeMenuId = appState().currentTypeMenuId;
    if (m_mode == KindDishRepetitionAnalysis) {
        const AnalysisRows rows = DishRepeatRows(typeMenuId);
        paint(resultList, rows);
        if (!rows.empty()) {
            resultList->setCurrentRow(1);
            showRowDetails(1);
        }
    } else {
        ref();
    }
    if (m_mode == KindProductsByDishAnalysis)
        resultList->setFocus();
    const QTime after = QTime::currentTime();
    m_lastActiveTime = QTime(after.hour(), after.minute(), after.second());
    return true;
}

void AnalysisWindow::showRangeStatus()
{
    const QString text = AnalysisRangeStatusText();
    if (!text.isNull())
        rangeLabel->setText(text);
}

void AnalysisWindow::fillDayCombo()
{
    m_fillingCombo = true;
    selectorCombo->clear();
    for (const AnalysisDayItem& item : AnalysisDayItems()) {
        selectorCombo->addItem(item.text);
        selectorCombo->setItemKey(selectorCombo->count() - 1, static_cast<int>(item.id));
    }
    selectorCombo->setCurrentIndex(0);
    m_fillingCombo = false;
}

void AnalysisWindow::refreshDetailList()
{
    if (m_mode == KindProductsByDishAnalysis) {
        // The chosen product's row is marked; the others lose their mark.
        if (m_selectedProductId > 0) {
            const int last = resultList->columnCount();
            for (int r = 1; r <= resultList->rowCount(); ++r) {
                const bool chosen = QStringLiteral("0%1").arg(resultList->text(r, last)).toLongLong() == m_selectedProductId;
                for (int c = 2; c <= last; ++c) {
                    resultList->setTextColor(r, c, chosen ? QColor(255, 0, 0) : QColor(0, 0, 0));
                    resultList->setBold(r, c, chosen);
                }
            }
        }
        paint(detailList, ProductDishRows(m_selectedProductId, &m_listSql));
        return;
    }
    if (m_mode != KindNormsAnalysis)
        return;
    const int index = selectorCombo->currentIndex();
    const long long dayId = index >= 0 ? selectorCombo->itemKey(index) : -1;
    paint(detailList, NormsDayRows(appState().currentTypeMenuId, dayId, &m_listSql));
}

void AnalysisWindow::changeParameters()
{
    AppState& state = appState();
    state.dialogResult = 0;
    {
        AnalysisParametersDialog dialog(this);
        if (!dialog.loaded())
            return;
        dialog.exec();
    }
    if (!state.dialogResult)
        return;
    if (m_mode == KindNormsAnalysis)
        fillDayCombo();
    showRangeStatus();
    ref();
}

bool AnalysisWindow::ref()
{
    if (m_mode == KindNormsAnalysis) {
        if (!BuildNormsComparison())
            return true;
        const long long typeMenuId = appState().currentTypeMenuId;
        AnalysisRows rows = NormsRows(typeMenuId, &m_listSql);
        const QStringList reasons = AttachNormsReasons(rows, PlanMenuNotes(typeMenuId));
        paint(resultList, rows);
        showOutsideReasons(reasons, EmptyPlanDaysNote(typeMenuId));
        refreshDetailList();
        StatusReporter::current().setStatusText(QStringLiteral("Анализ плана-меню выполнен."));
    }
    if (m_mode == KindDistributionAnalysis) {
        const int index = selectorCombo->currentIndex();
        const long long typeMenuId = appState().currentTypeMenuId;
        const int factor = index >= 0 ? selectorCombo->itemKey(index) : 0;
        DistributionResult result = DistributionRows(typeMenuId, factor);
        const PlanMenuReasons notes = PlanMenuNotes(typeMenuId);
        const QStringList reasons =
            AttachFigureReasons(result.allDays, typeMenuId, factor, notes) + AttachDistributionReasons(result.allDays, notes, factor);
        paint(resultList, result.allDays);
        showOutsideReasons(reasons);
        paint(detailList, result.byDay);
        StatusReporter::current().setStatusText(QStringLiteral("Анализ плана-меню выполнен."));
    }
    appState().stockShortageFound = false;
    if (m_mode == KindProductCalculation) {
        const ProductCalculationResult result = ProductCalculationRows(m_calcDayMenuId, m_calcDate);
        m_calcDate = result.date;
        paint(resultList, result.rows);
        appState().stockShortageFound = result.stockShortage;
    }
    if (m_mode == KindProductsByDishAnalysis) {
        paint(resultList, ProductsByDishRows(appState().currentTypeMenuId));
        m_selectedProductId = 0;
        if (resultList->rowCount() > 0) {
            resultList->setCurrentRow(1);
            m_selectedProductId = QStringLiteral("0%1").arg(resultList->text(1, resultList->columnCount())).toLongLong();
        }
        refreshDetailList();
    }
    commonEnd();
    return true;
}

void AnalysisWindow::showOutsideReasons(const QStringList& lines, const QString& lead)
{
    m_analysedDaysNote = lead;
    m_outsideReasonLines = lines.isEmpty() ? QStringList() : QStringList{kOutsideReasonsHeading} + lines;
    if (lines.isEmpty() && lead.isEmpty()) {
        outsideReasons->clear();
        outsideReasons->setVisible(false);
        return;
    }
    QStringList text;
    if (!lead.isEmpty())
        text << lead;
    if (!lines.isEmpty())
        text << kOutsideReasonsHeading << lines;
    outsideReasons->setPlainText(text.join(QLatin1Char('\n')));
    outsideReasons->setVisible(true);
}

void AnalysisWindow::commonEnd()
{
    // The rows keep the order in which the analysis added them; the first row is selected.
    if (resultList->rowCount() > 0) {
        resultList->setCurrentRow(1);
        resultList->ensureRowVisible(1);
    }
}

void AnalysisWindow::showRowDetails(int row)
{
    if (row < 1 || row > resultList->rowCount())
        return;
    if (m_mode == KindDishRepetitionAnalysis) {
        const QString idText = resultList->text(row, resultList->columnCount());
        const long long dishId = QStringLiteral("0%1").arg(idText).toLongLong();
        paint(detailList, DishDayRows(appState().currentTypeMenuId, dishId));
    } else if (m_mode == KindProductsByDishAnalysis) {
        m_selectedProductId = QStringLiteral("0%1").arg(resultList->text(row, resultList->columnCount())).toLongLong();
        refreshDetailList();
    }
}

void AnalysisWindow::updateListStatus(ListViewControl* list)
{
    if (list->rowCount() == 0 || list->currentRow() == 0)
        return;
    QString text = QStringLiteral("Строка: %1. Всего строк: %2. ").arg(list->currentRow()).arg(list->rowCount());
    if (list->isMultiSelect())
        text += QStringLiteral("Выделено строк: %1.").arg(list->selectedRows().size());
    StatusReporter::current().setStatusText(text);
}

bool AnalysisWindow::printWindow()
{
    // Every analysis prints its lists once a print of them is there.
    AnalysisPrint* print = analysisPrint();
    if (!print)
        return false;
    const WindowWork work(this, QStringLiteral("печать"));
    AppState& state = appState();
    const bool school = SchoolMenuType(state.currentTypeMenuId);
    if (m_mode == KindNormsAnalysis &&
        !Messages::askYesNo(QStringLiteral("Печатать Анализ \"План-меню\"?")))
        return true;
    return print->printAnalysis(*this, school);
}

void AnalysisWindow::unload()
{
    if (m_unloaded)
        return;
    m_unloaded = true;
    if (m_mode == KindProductsByDishAnalysis)
        return;
    db::Database* database = currentDatabase();
    if (!database)
        return;
    try {
        const QStringList tables = database->tableNames();
        for (auto it = tables.crbegin(); it != tables.crend(); ++it) {
            if (it->compare(QStringLiteral("ref2"), Qt::CaseInsensitive) == 0 ||
                it->compare(QStringLiteral("jjj"), Qt::CaseInsensitive) == 0) {
                database->execute(QStringLiteral("DROP TABLE ") + *it);
                break;
            }
        }
    } catch (const std::exception&) {
    }
}

void AnalysisWindow::closeEvent(QCloseEvent* event)
{
    unload();
    QWidget::closeEvent(event);
}

void AnalysisWindow::finish()
{
    if (m_mode != KindProductCalculation) {
        close();
        return;
    }
    AppState& state = appState();
    if (resultList->rowCount() == 0) {
        Messages::warning(QStringLiteral("Нет данных для расчета расхода продуктов!"));
        close();
        return;
    }
    if (state.stockShortageFound) {
        const MsgAnswer answer = Messages::show(
            QStringLiteral("На складе нет наименований продуктов! Сначала добавьте продукты на склад. Вы можете добавить продукты "
                           "на склад без поставки либо выполнить приход. \"Да\" - открыть склад, \"Нет\" - открыть приход, "
                           "\"Отмена\" - вернуться."),
            MsgIcon::Warning, MsgButtons::YesNoCancel);
        if (answer == MsgAnswer::Cancel)
            return;
        state.windowCode = answer == MsgAnswer::Yes ? KindStoreBalances : KindReceipts;
        OpenReferenceWindow(false);
        close();
        return;
    }
    state.periodStart = m_calcDate;
    const CalculationExpenseResult result =
        IssueCalculationExpense(m_calcDayMenuId, state.documentTypeMenuId, m_calcDate);
    if (result.documentId == 0) {
        if (!FailedAction::tellFileFailure(result.failure))
            Messages::warning(QStringLiteral("Не удалось создать расход продуктов."));
        return;
    }
    m_calcDocumentId = result.documentId;
    state.currentDocumentId = result.documentId;
    // What the stock could not give is reported as every issue reports it, not put onto another batch.
    ShowShortageReport(CalculationShortageReport(result, m_calcDate));
    if (calculationExpenseViewer())
        calculationExpenseViewer()(result.documentId);
    close();
}
