#include "menus/PlanMenuWindow.h"

#include "data/common/ActionLog.h"
#include "data/common/AppState.h"
#include "data/common/DbAccess.h"
#include "data/common/InstitutionParts.h"
#include "data/common/ListCatalogue.h"
#include "data/common/MainWindowHost.h"
#include "data/common/StoredWindowNames.h"
#include "data/common/WindowCodes.h"
#include "data/common/WindowRouter.h"
#include "data/views/GridWheelFilter.h"
#include "data/views/ListSortKey.h"
#include "data/views/ListViews.h"
#include "logic/lists/ListLayout.h"
#include "logic/planning/PlanMenuLists.h"
#include "nutrition/ListTableModel.h"
#include "logic/planning/PlanMenuPrintRules.h"
#include "platform/controls/ComboBoxControl.h"
#include "platform/controls/ListViewControl.h"
#include "platform/core/Messages.h"
#include "platform/core/Settings.h"
#include "platform/core/StatusReporter.h"
#include "platform/db/Database.h"
#include "platform/db/DbError.h"
#include "dialogs/RecordDialogEntry.h"

#include <QAction>
#include <QCheckBox>
#include <QMenu>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QHeaderView>
#include <QScrollBar>
#include <QSplitter>
#include <QTableWidget>
#include <QTimer>
#include <QToolBar>
#include <QVBoxLayout>

#include <algorithm>
#include <iterator>

namespace {

const QString kUser = QStringLiteral("User");

void setStatus(const QString& text)
{
    StatusReporter::current().setStatusText(text);
}

long long lastColumnId(const ListViewControl& lv, int row)
{
    if (row < 1 || row > lv.rowCount())
        return 0;
    return lv.text(row, lv.columnCount()).trimmed().toLongLong();
}

}  // namespace

PlanMenuWindow::PlanMenuWindow(QWidget* parent)
    : QWidget(parent)
{
    setObjectName(StoredWindowNames::of(staticMetaObject.className()));
    AppState& s = appState();
    m_windowKind = s.windowCode > 0 ? s.windowCode : KindPlanMenu;
    m_justLoaded = true;
    setWindowTitle(kindWindowTitle(m_windowKind));
    s.typeMenuStatus = 2;
    buildControls();
    SetListViewColumns(*m_days, {QString(), QStringLiteral("День"), QStringLiteral("id")}, {0, 0, 0});
    m_days->setColumnWidthTwips(1, 10);
    m_days->setColumnWidthTwips(3, 0);
    Form_Activate();
    EnableGridMouseWheel(this);
    resize(900, 560);
}

PlanMenuWindow::~PlanMenuWindow()
{
    if (!m_unloaded)
        Form_Unload();
}

void PlanMenuWindow::buildControls()
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 2);
    // Two rows: the menu type and eater type with the repetition check, then the commands, so that every
    // command stays in sight in a window the width of a small screen.
    m_choiceBar = new QToolBar(this);
    m_toolbar = new QToolBar(this);
    m_toolbar->setObjectName(QStringLiteral("Toolbar1"));
    m_menuType = new ComboBoxControl(m_toolbar, true);
    m_menuType->setObjectName(QStringLiteral("Cm1_0"));
    m_menuType->setToolTip(QStringLiteral("Выберите тип меню"));
    m_menuType->setMinimumWidth(220);
    m_choiceBar->addWidget(m_menuType);
    m_eaterType = new ComboBoxControl(m_toolbar, true);
    m_eaterType->setObjectName(QStringLiteral("Cm1_1"));
    m_eaterType->setToolTip(QStringLiteral("Выберите тип довольствующихся"));
    m_eaterType->setMinimumWidth(160);
    m_eaterAction = m_choiceBar->addWidget(m_eaterType);
    struct Button {
        const char* key;
        const char* text;
        const char* tip;
    };
    const Button buttons[] = {
        {"keyAdd", "Добавить", "Добавить блюдо (Insert)"},
        {"keyEdit", "Изменить", "Изменить строку (Enter)"},
        {"keyCopy", "Копировать", "Копировать строку (F9)"},
        {"keyCut", "Вырезать", "Вырезать блюдо (Ctrl+X)"},
        {"keyPaste", "Вставить", "Вставить (Ctrl+V)"},
        {"keyDel", "Удалить", "Удалить выделенные строки (Delete)"},
        {"keyCopy1", "Копировать день", "Копировать день в другой план-меню"},
        {"keyDelAll", "Удалить план-меню", "Удалить все блюда выбранного план-меню"},
        {"keyUp", "Вверх", "Переместить блюдо вверх"},
        {"keyDown", "Вниз", "Переместить блюдо вниз"},
        {"keyFind", "Открыть рецептуру", "Открыть рецептуру"},
        {"keyAn", "Анализ", "Анализ плана-меню на соответствие нормам питания"},
        {"PrintV", "Печать", "Печать план-меню"},
        {"keyTable", "Режим таблицы", "Режим таблицы"},
        {"keyMap", "Режим планшета", "Режим планшета"},
    };
    for (const Button& b : buttons) {
        // The analyses, the prints and the two views go on the first row, beside the choices.
        const bool onChoiceRow = QByteArray(b.key) == "keyAn" || QByteArray(b.key) == "PrintV" || QByteArray(b.key) == "keyTable"
            || QByteArray(b.key) == "keyMap";
        QAction* action = (onChoiceRow ? m_choiceBar : m_toolbar)->addAction(QString::fromUtf8(b.text));
        action->setObjectName(QString::fromLatin1(b.key));
        action->setToolTip(QString::fromUtf8(b.tip));
        const QString key = QString::fromLatin1(b.key);
        connect(action, &QAction::triggered, this, [this, key] { Toolbar1_ButtonClick(key); });
    }
    // The menus of three buttons: the analyses, finding or opening the dish, and the prints (offered once
    // the printing subsystem has installed itself). A tip of "-" puts a separator after the item.
    const Button analyses[] = {
        {"keyAnn", "Анализ плана-меню на соответствие нормам питания", ""},
        {"keyAnPr", "Анализ распределения пищевых веществ и энергии плана-меню", ""},
        {"keyAnPrPov", "Анализ плана-меню на повтор блюд в разрезе 3х дней", ""},
        {"keyAnProd", "Анализ продуктов в разрезе блюд плана-меню", ""},
    };
    const Button finds[] = {{"keyFind1", "Найти блюдо", ""}, {"keyFindOpen", "Открыть рецептуру", ""}};
    const Button prints[] = {
        {"keyPrintPMP", "План-меню (планшет)", "-"},
        {"keyPlan", "План-меню по блюдам (по СанПиН)", ""},
        {"keyPlanCalcS", "План-меню по блюдам с калькуляцией (по СанПиН)", ""},
        {"keyPlanCalc", "План-меню по блюдам (с калькуляцией)", "-"},
        {"keypl", "План-меню по продуктам (по СанПиН)", ""},
        {"keyplCalcS", "План-меню по продуктам с калькуляцией (по СанПиН)", ""},
        {"keyplCalc", "План-меню по продуктам (с калькуляцией)", "-"},
        {"keyCard", "Технологические карты", ""},
        {"keyCalc", "Калькуляционная карточка", ""},
    };
    const bool printer = static_cast<bool>(planMenuPrinter());
    auto addMenu = [this](const char* button, const Button* items, std::size_t count, bool enabled) {
        auto* menu = new QMenu(this);
        for (std::size_t i = 0; i < count; ++i) {
            QAction* item = menu->addAction(QString::fromUtf8(items[i].text));
            item->setObjectName(QString::fromLatin1(items[i].key));
            item->setEnabled(enabled);
            const QString key = QString::fromLatin1(items[i].key);
            connect(item, &QAction::triggered, this, [this, key] { Toolbar1_ButtonMenuClick(key); });
            if (items[i].tip[0] == '-')
                menu->addSeparator();
        }
        toolAction(QLatin1String(button))->setMenu(menu);
    };
    addMenu("keyAn", analyses, std::size(analyses), true);
    addMenu("keyFind", finds, std::size(finds), true);
    addMenu("PrintV", prints, std::size(prints), printer);
    toolAction(QStringLiteral("PrintV"))->setEnabled(printer);
    m_check4 = new QCheckBox(QStringLiteral("Выполнять проверку на повтор блюд"), m_toolbar);
    m_check4->setObjectName(QStringLiteral("Check4"));
    m_check4->setChecked(GetSetting(kUser, QStringLiteral("PMPB"), QStringLiteral("1")) != QLatin1String("0"));
    connect(m_check4, &QCheckBox::toggled, this,
            [](bool on) { SaveSetting(kUser, QStringLiteral("PMPB"), on ? QStringLiteral("1") : QStringLiteral("0")); });
    m_choiceBar->insertWidget(toolAction(QStringLiteral("keyAn")), m_check4);
    m_choiceBar->insertSeparator(toolAction(QStringLiteral("keyAn")));
    layout->addWidget(m_choiceBar);
    layout->addWidget(m_toolbar);
    m_tooltip = new QLabel(this);
    m_tooltip->setObjectName(QStringLiteral("Text1"));
    m_tooltip->setFrameShape(QFrame::Box);
    m_tooltip->setAutoFillBackground(true);
    m_tooltip->hide();

    m_grid = new QTableWidget(this);
    m_grid->setObjectName(QStringLiteral("HF"));
    m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_grid->setSelectionMode(QAbstractItemView::SingleSelection);
    m_grid->setWordWrap(true);
    // The day names and the dish ordinals stand in the grid's headers, so they stay in place while the
    // grid scrolls; the model's row 0 and column 0 they come from are hidden.
    m_grid->horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    m_grid->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    m_grid->verticalHeader()->setSectionsClickable(false);
    // A click on a day's name chooses the day, as its cell of row 0 does (the day's commands then act on it).
    m_grid->horizontalHeader()->setSectionsClickable(true);
    m_grid->horizontalHeader()->setHighlightSections(false);
    connect(m_grid->horizontalHeader(), &QHeaderView::sectionPressed, this, [this](int column) {
        if (column > 0 && column < m_gridModel.columnCount)
            m_grid->setCurrentCell(0, column - (column - 1) % 3);
    });
    m_grid->installEventFilter(this);
    m_grid->viewport()->installEventFilter(this);
    m_grid->viewport()->setMouseTracking(true);
    m_grid->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(m_grid, &QWidget::customContextMenuRequested, this, [this](const QPoint& pos) {
        m_tooltip->hide();
        const QModelIndex index = m_grid->indexAt(pos);
        if (index.isValid())
            m_grid->setCurrentCell(index.row(), index.column());
        showActionsMenu(m_grid->viewport()->mapToGlobal(pos));
    });
    connect(m_grid, &QTableWidget::currentCellChanged, this, [this](int, int, int, int) {
        if (!m_filling)
            HF_Click();
    });
    connect(m_grid, &QTableWidget::cellDoubleClicked, this, [this](int, int) { HF_DblClick(); });
    m_gridPane = new QWidget(this);
    auto* gridLayout = new QVBoxLayout(m_gridPane);
    gridLayout->setContentsMargins(0, 0, 0, 0);
    gridLayout->addWidget(m_grid, 3);
    gridLayout->addWidget(buildIndicatorFrame(), 1);
    layout->addWidget(m_gridPane, 1);

    auto* listPane = new QSplitter(Qt::Horizontal, this);
    m_listPane = listPane;
    auto* splitter = new QSplitter(Qt::Vertical, listPane);
    m_days = new ListViewControl(splitter);
    m_days->setObjectName(QStringLiteral("Спр"));
    m_dishes = new ListViewControl(splitter);
    m_dishes->setObjectName(QStringLiteral("Спр2"));
    m_dishes->setMultiSelect(true);
    SortListViewOnHeaderClick(*m_days, {0, 0, ListSortKey::Text, 0}, 0);
    splitter->setStretchFactor(0, 1);
    splitter->setStretchFactor(1, 2);
    // Neither list may be squeezed away (the day list was left with no height while the grid was shown).
    splitter->setChildrenCollapsible(false);
    listPane->setChildrenCollapsible(false);
    m_days->setMinimumHeight(m_days->fontMetrics().height() * 5);
    buildTotalsFrame(listPane);
    listPane->setStretchFactor(0, 7);
    listPane->setStretchFactor(1, 3);
    layout->addWidget(listPane, 1);

    m_days->installEventFilter(this);
    m_dishes->installEventFilter(this);
    m_days->viewport()->installEventFilter(this);
    m_dishes->viewport()->installEventFilter(this);
    // A right click on either list offers the main window's "Действия"; on the dish list it selects the row
    // under the mouse first.
    for (ListViewControl* list : {m_days, m_dishes}) {
        list->setContextMenuPolicy(Qt::CustomContextMenu);
        connect(list, &QWidget::customContextMenuRequested, this, [this, list](const QPoint& pos) {
            if (list == m_dishes) {
                if (QTreeWidgetItem* item = m_dishes->itemAt(pos)) {
                    m_dishes->setMultiSelect(false);
                    m_dishes->setCurrentItem(item);
                    m_dishes->setMultiSelect(true);
                    ShowListStatus(*m_dishes);
                }
            }
            if (MainWindowHost* host = MainWindowHost::instance())
                if (QMenu* menu = host->menu(QStringLiteral("mnuDeySpr")))
                    menu->popup(list->viewport()->mapToGlobal(pos));
        });
    }
    connect(m_menuType, &QComboBox::currentIndexChanged, this, [this](int) {
        if (!m_selecting)
            Cm1_Click();
    });
    connect(m_eaterType, &QComboBox::currentIndexChanged, this, [this](int) {
        if (!m_selecting)
            FillPlanMenuGrid(false, false);
    });
    connect(m_days, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem*, int) {
        Спр_ItemClick(m_days->currentRow());
        ShowListStatus(*m_days);
    });
    connect(m_days, &QTreeWidget::itemDoubleClicked, this, [this](QTreeWidgetItem*, int) { Спр_DblClick(); });
    connect(m_dishes, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem*, int) {
        m_dishListIndex = m_dishes->currentRow();
        ShowListStatus(*m_dishes);
        UpdateOpenCommands();
        ShowPlanMenuTotals();
    });
    connect(m_dishes, &QTreeWidget::itemDoubleClicked, this, [this](QTreeWidgetItem*, int) { Спр2_DblClick(); });
}

long long PlanMenuWindow::menuTypeId() const
{
    return m_menuType->currentIndex() >= 0 ? m_menuType->selectedKey(0) : 0;
}

long long PlanMenuWindow::selectedDayId() const
{
    return lastColumnId(*m_days, m_days->currentRow());
}

long long PlanMenuWindow::selectedLineId() const
{
    return lastColumnId(*m_dishes, m_dishes->currentRow());
}

void PlanMenuWindow::rememberMenuType()
{
    SaveSetting(kUser, QStringLiteral("DG") + QString::number(m_windowKind), QString::number(m_menuType->currentIndex()));
}

// ---- activation ------------------------------------------------------------------------------------

void PlanMenuWindow::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    auto* sub = qobject_cast<QMdiSubWindow*>(parentWidget());
    if (!sub || sub == m_connectedSub)
        return;
    m_connectedSub = sub;
    if (QMdiArea* area = sub->mdiArea()) {
        // Activation is counted when the plan-menu window comes in front of another child window, not when
        // the program returns from a dialog of its own.
        connect(area, &QMdiArea::subWindowActivated, this, [this, sub](QMdiSubWindow* now) {
            static QPointer<QMdiSubWindow> previous;
            const bool wasOurs = previous == sub;
            previous = now;
            if (m_unloaded)
                return;
            if (now == sub && !wasOurs)
                QTimer::singleShot(0, this, [this] { if (!m_unloaded) Form_Activate(); });
            else if (now && now != sub && wasOurs)
                Form_Deactivate();
        });
    }
}

bool PlanMenuWindow::Form_Activate()
{
    if (m_activating)
        return true;
    m_activating = true;
    AppState& s = appState();
    if (MainWindowHost* host = MainWindowHost::instance())
        host->setSearchItemsEnabled(true);
    applyView();
    m_selecting = true;
    m_menuType->clear();
    FillList(*m_menuType, ListMenuTypes);
    m_menuType->setCurrentIndex(-1);
    m_selecting = false;
    m_menuType->setToolTip(QStringLiteral("Выберите тип меню"));
    if (!s.skipListRefresh) {
        const QString saved = GetSetting(kUser, QStringLiteral("DG") + QString::number(m_windowKind));
        // Until the user has chosen a plan-menu the window opens on the institution's own.
        int i = saved.trimmed().isEmpty() ? std::max(0, m_menuType->findKey(static_cast<int>(DatabaseFirstMenuType()))) : saved.toInt();
        const int count = m_menuType->count();
        if (i > count - 1)
            i = count - 1;
        if (count > 0 && i < 0)
            i = 0;
        if (i < -1)
            i = -1;
        if (i >= 0)
            m_menuType->setCurrentIndex(i);
    }
    if (!m_justLoaded)
        EnsureMenuTypeAndDays();
    if (!m_justLoaded && !m_gridViewMode && !s.skipListRefresh)
        RefreshListView();
    m_justLoaded = false;
    ApplyEditLock();
    WriteLog(QStringLiteral("Операция выполнена - обновление окна"));
    m_activating = false;
    return true;
}

void PlanMenuWindow::Form_Deactivate()
{
    rememberMenuType();
}

QString PlanMenuWindow::actionsMenuName() const
{
    if (m_unloaded)
        return QString();
    return m_gridViewMode ? QStringLiteral("keyAct") : QStringLiteral("mnuDeySpr");
}

void PlanMenuWindow::closeEvent(QCloseEvent* event)
{
    if (!m_unloaded)
        Form_Unload();
    QWidget::closeEvent(event);
}

void PlanMenuWindow::Form_Unload()
{
    m_unloaded = true;
    if (MainWindowHost* host = MainWindowHost::instance())
        host->setSearchItemsEnabled(false);
    if (MainWindowHost* host = MainWindowHost::instance())
        host->actionsMenuChanged();
    UnloadRecordDialog();
}

void PlanMenuWindow::Cm1_Click()
{
    rememberMenuType();
    EnsureMenuTypeAndDays();
    m_typeMenuStatus = MenuTypeStatus(menuTypeId(), appState().typeMenuStatus);
    appState().typeMenuStatus = m_typeMenuStatus;
    if (m_gridViewMode && m_typeMenuStatus != 2)
        m_gridViewMode = false;
    applyView();
    if (m_gridViewMode) {
        appState().eaterListTypeMenuId = menuTypeId();
        m_selecting = true;
        m_eaterType->clear();
        FillList(*m_eaterType, ListMenuEaterTypes);
        m_eaterType->setCurrentIndex(m_eaterType->count() > 0 ? 0 : -1);
        m_selecting = false;
        m_keepCopy = true;
        FillPlanMenuGrid(false, false);
        m_keepCopy = false;
        if (m_copyPending)
            setStatus(QStringLiteral("Скопированное можно вставить в этот план-меню: укажите ячейку и выберите \"Вставить\""));
    } else {
        ref();
    }
}

void PlanMenuWindow::applyView()
{
    m_gridPane->setVisible(m_gridViewMode);
    m_listPane->setVisible(!m_gridViewMode);
    // The lists share their height a third to the days, two thirds to the dishes, when they come into view
    // with none of it given out yet.
    if (auto* lists = qobject_cast<QSplitter*>(m_days->parentWidget()); lists && !m_gridViewMode) {
        const QList<int> sizes = lists->sizes();
        if (sizes.size() == 2 && (sizes[0] < m_days->minimumHeight() || sizes[1] == 0)) {
            const int total = std::max(sizes[0] + sizes[1], 3 * m_days->minimumHeight());
            lists->setSizes({total / 3, total - total / 3});
        }
    }
    m_eaterAction->setVisible(m_gridViewMode);
    for (QAction* action : m_toolbar->actions() + m_choiceBar->actions()) {
        const QString key = action->objectName();
        if (key == QLatin1String("keyTable"))
            action->setEnabled(m_gridViewMode);
        else if (key == QLatin1String("keyMap"))
            action->setEnabled(!m_gridViewMode);
        else if (key == QLatin1String("keyUp") || key == QLatin1String("keyDown")) {
            action->setVisible(!m_gridViewMode);
            action->setEnabled(!m_gridViewMode);
            action->setToolTip((key == QLatin1String("keyUp") ? QStringLiteral("Переместить блюдо вверх в ")
                                                              : QStringLiteral("Переместить блюдо вниз в "))
                               + (m_typeMenuStatus == 1 ? QStringLiteral("категории блюда") : QStringLiteral("приеме пищи")));
        } else if (key == QLatin1String("keyCopy1"))
            action->setVisible(!m_gridViewMode);
        else if (key == QLatin1String("keyAdd"))
            action->setToolTip(m_gridViewMode ? QStringLiteral("Добавить блюдо") : QStringLiteral("Новая запись"));
        else if (key == QLatin1String("keyEdit"))
            action->setToolTip(m_gridViewMode ? QStringLiteral("Изменить блюдо") : QStringLiteral("Изменить"));
        else if (key == QLatin1String("keyCut"))
            action->setVisible(m_gridViewMode);
        else if (key == QLatin1String("keyPaste")) {
            action->setVisible(m_gridViewMode);
            action->setEnabled(m_copyPending || m_cutPending);
        }
    }
    if (QAction* gridPrint = findChild<QAction*>(QStringLiteral("keyPrintPMP")))
        gridPrint->setVisible(m_gridViewMode);
    // The main window's actions menu of the shown view: the list one, or the grid one.
    if (!m_unloaded)
        MainWindowHost::showActionsMenu(actionsMenuName());
}

void PlanMenuWindow::FillPlanMenuGrid(bool restoreCell, bool keepFocus)
{
    setStatus(QStringLiteral("Идет заполнение планшета."));
    m_filling = true;
    // Another plan-menu chosen keeps a pending copy (its marked cell belonged to the other grid).
    if (m_keepCopy && m_copyPending) {
        m_cutPending = false;
        m_markRow = m_markColumn = -1;
    } else {
        clearPending();
    }
    const int width = GetSetting(kUser, QStringLiteral("minWidthRows"), QStringLiteral("2450")).toInt();
    const long long eater = m_eaterType->currentIndex() >= 0 ? m_eaterType->selectedKey(0) : 0;
    m_gridModel = BuildPlanMenuGrid(menuTypeId(), eater, restoreCell ? appState().planMenuCellId : 0, keepFocus,
                                    m_grid->currentRow(), m_grid->currentColumn(), width > 0 ? width : 2450);
    const PlanMenuGrid& g = m_gridModel;
    m_grid->setUpdatesEnabled(false);
    m_grid->clear();
    m_grid->clearSpans();
    m_grid->setRowCount(g.rowCount);
    m_grid->setColumnCount(g.columnCount);
    const QColor face = palette().color(QPalette::Button);
    for (int r = 0; r < g.rowCount; ++r) {
        m_grid->setRowHeight(r, g.rowHeights[r] / 15);
        // Spacer rows and separator columns have no size: hidden, the cursor keys step over them.
        m_grid->setRowHidden(r, g.rowHeights[r] == 0);
        for (int c = 0; c < g.columnCount; ++c) {
            const PlanMenuGridCell& cell = g.cells[r][c];
            auto* item = new QTableWidgetItem(cell.text);
            if (cell.header)
                item->setBackground(face);
            if (cell.bold) {
                QFont f = item->font();
                f.setBold(true);
                item->setFont(f);
            }
            if (cell.centred)
                item->setTextAlignment(Qt::AlignCenter);
            if (cell.red)
                item->setForeground(QColor(255, 0, 0));
            m_grid->setItem(r, c, item);
        }
    }
    for (int c = 0; c < g.columnCount; ++c) {
        m_grid->setColumnWidth(c, g.columnWidths[c] / 15);
        m_grid->setColumnHidden(c, g.columnWidths[c] == 0);
    }
    for (const PlanMenuGridSpan& span : g.spans)
        m_grid->setSpan(span.row, span.column, span.rowSpan, span.columnSpan);
    applyGridHeaders();
    m_grid->setUpdatesEnabled(true);
    // The grid opens at its start; the focus cell is then brought into view if it lies further on.
    m_grid->scrollToTop();
    m_grid->horizontalScrollBar()->setValue(0);
    if (g.focusRow < g.rowCount && g.focusColumn < g.columnCount) {
        // Choosing the first dish must not scroll: a grid without its full size yet would put that dish at its
        // top and hide the first meal's caption. Only a cell the user worked in is brought into view.
        const bool autoScroll = m_grid->hasAutoScroll();
        m_grid->setAutoScroll(false);
        m_grid->setCurrentCell(g.focusRow, g.focusColumn);
        m_grid->setAutoScroll(autoScroll);
        if (restoreCell || keepFocus)
            m_grid->scrollToItem(m_grid->item(g.focusRow, g.focusColumn), QAbstractItemView::EnsureVisible);
    }
    m_filling = false;
    HF_Click();
    setStatus(QString());

}

void PlanMenuWindow::applyGridHeaders()
{
    const PlanMenuGrid& g = m_gridModel;
    // Row 0 (day names) and column 0 (ordinals) become the headers; the header of a day's output column
    // stays empty, the day name standing over its dish column.
    for (int c = 0; c < g.columnCount; ++c) {
        const PlanMenuGridCell& cell = g.cells[0][c];
        const bool dishColumn = c > 0 && (c - 1) % 3 == 0;
        auto* header = new QTableWidgetItem(dishColumn ? cell.text : QString());
        if (cell.red)
            header->setForeground(QColor(255, 0, 0));
        m_grid->setHorizontalHeaderItem(c, header);
    }
    for (int r = 0; r < g.rowCount; ++r)
        m_grid->setVerticalHeaderItem(r, new QTableWidgetItem(g.cells[r][0].text));
    m_grid->setRowHidden(0, true);
    m_grid->setColumnHidden(0, true);
    m_grid->verticalHeader()->setMinimumWidth(g.columnWidths[0] / 15);
    // An output column is at least as wide as its widest value, so no share or volume is cut short.
    const QFontMetrics metrics(m_grid->font());
    for (int c = 2; c < g.columnCount; c += 3) {
        int width = g.columnWidths[c] / 15;
        for (int r = 1; r < g.rowCount; ++r) {
            const PlanMenuGridCell& cell = g.cells[r][c];
            if (cell.text.isEmpty())
                continue;
            QFont font = m_grid->font();
            font.setBold(cell.bold);
            width = std::max(width, QFontMetrics(font).horizontalAdvance(cell.text) + 2 * metrics.averageCharWidth());
        }
        m_grid->setColumnWidth(c, width);
    }
}

void PlanMenuWindow::DeleteGridSelection()
{
    if (PlanMenuEditLocked()) {
        ShowEditLockMessage();
        return;
    }
    const int row = m_grid->currentRow();
    const int column = m_grid->currentColumn();
    const PlanMenuCellIds ids = ResolveGridCell(m_gridModel, row, column);
    const PlanMenuGridCell* cell = m_gridModel.cell(row, column);
    const QString text = cell ? cell->text : QString();
    if ((text.isEmpty() && ids.cardId == 0) || (ids.dayId == 0 && ids.mealId == 0 && ids.cardId == 0)
        || ((text.contains(QStringLiteral("Суммарный объем")) || text.contains(QStringLiteral("Калорийность")))
            && ids.cardId == 0)) {
        Messages::info(QStringLiteral("Невозможно выполнить операцию. Для удаления выделите ячейку с блюдом, приемом пищи "
                                      "или плановым днем."));
        return;
    }
    QString question;
    QString sql;
    db::SqlParams params;
    if (ids.lineId != 0) {
        question = QStringLiteral("Удалить выбранное блюдо?");
        sql = QStringLiteral("DELETE plan_menu.* From plan_menu WHERE id=?;");
        params = {ids.lineId};
    } else if (ids.mealId != 0) {
        question = QStringLiteral("Удалить все блюда из выбранного приема пищи?");
        sql = QStringLiteral("DELETE plan_menu.* From plan_menu WHERE id_day=? and id_eating=?;");
        params = {ids.dayId, ids.mealId};
    } else {
        question = QStringLiteral("Удалить все блюда из выбранного дня?");
        sql = QStringLiteral("DELETE plan_menu.* From plan_menu WHERE id_day=?;");
        params = {ids.dayId};
    }
    if (Messages::show(question, MsgIcon::Question, MsgButtons::YesNo, MsgAnswer::No) != MsgAnswer::Yes) {
        setStatus(QStringLiteral("Отменено пользователем"));
        return;
    }
    try {
        if (db::Database* d = currentDatabase())
            d->execute(sql, params);
    } catch (const db::DbError& error) {
        Messages::warning(QStringLiteral("Не удалось удалить: ") + error.message());
        setStatus(QStringLiteral("Удаление не выполнено"));
        return;
    }
    setStatus(QStringLiteral("Удаление выполнено"));
    FillPlanMenuGrid(false, true);
}

void PlanMenuWindow::EnsureMenuTypeAndDays()
{
    AppState& s = appState();
    if (m_menuType->currentIndex() < 0) {
        if (m_justLoaded)
            return;
        s.windowCode = KindMenuTypes;
        s.currentRecordId = 0;
        s.copyRecord = false;
        ShowRecordDialog(this);
        s.windowCode = KindPlanMenu;
        m_windowKind = KindPlanMenu;
        if (s.currentRecordId > 0) {
            m_selecting = true;
            m_menuType->clear();
            FillList(*m_menuType, ListMenuTypes);
            m_selecting = false;
            if (m_menuType->count() > 0)
                m_menuType->setCurrentIndex(0);
        }
        return;
    }
    if (m_justLoaded)
        return;
    if (CreateMissingPlanDays(menuTypeId(), 0))
        ref();
}

// ---- lists -----------------------------------------------------------------------------------------

bool PlanMenuWindow::ref()
{
    const long long typeId = menuTypeId();
    m_days->clearRows();
    for (const PlanDayRow& day : ReadPlanDays(typeId)) {
        const int row = m_days->addRow();
        m_days->setText(row, 2, day.name);
        m_days->setText(row, 3, QString::number(day.id));
    }
    applyListWidths();
    if (m_days->rowCount() == 0) {
        m_dishes->clearRows();
        ShowPlanMenuTotals();
        return true;
    }
    m_days->setCurrentRow(1);
    fillDishes(1);
    return true;
}

void PlanMenuWindow::Спр_ItemClick(int row)
{
    m_dayListIndex = row;
    m_dishListIndex = 0;
    fillDishes(row);
}

void PlanMenuWindow::RefreshListView()
{
    // The lists come back with the rows last clicked selected again, found by position.
    if (m_dayListIndex < 1 || m_dayListIndex > m_days->rowCount())
        return;
    selectRowByLastColumn(*m_days, lastColumnId(*m_days, m_dayListIndex));
    fillDishes(m_dayListIndex);
    if (m_dishListIndex < 1 || m_dishListIndex > m_dishes->rowCount())
        return;
    m_dishes->setMultiSelect(false);
    m_dishes->setCurrentRow(m_dishListIndex);
    m_dishes->ensureRowVisible(m_dishListIndex);
    m_dishes->setMultiSelect(true);
    ShowPlanMenuTotals();
}

void PlanMenuWindow::ShowDayDishOutputs(int dayRow)
{
    if (m_menuType->currentIndex() < 0)
        return;
    const long long typeId = menuTypeId();
    m_typeMenuStatus = MenuTypeStatus(typeId, m_typeMenuStatus);
    appState().typeMenuStatus = m_typeMenuStatus;
    m_dishes->clearRows();
    if (m_days->rowCount() == 0)
        return;
    const long long dayId = lastColumnId(*m_days, dayRow);
    if (dayId == 0)
        return;
    markDay(dayId);
    const OutputsView view = BuildOutputsView(typeId, dayId, m_typeMenuStatus);
    QVariantList captions, alignments;
    for (const QString& c : view.captions) {
        captions << c;
        alignments << 0;
    }
    SetListViewColumns(*m_dishes, captions, alignments);
    const int n = static_cast<int>(view.captions.size()) - 6;
    m_dishes->setColumnWidthTwips(1, 10);
    m_dishes->setColumnWidthTwips(2, 2000);
    m_dishes->setColumnWidthTwips(3, 5000);
    m_dishes->setColumnWidthTwips(4, 1000);
    for (int i = 0; i < n; ++i)
        m_dishes->setColumnWidthTwips(5 + i, 1000);
    m_dishes->setColumnWidthTwips(5 + n, 0);
    m_dishes->setColumnWidthTwips(6 + n, 0);
    m_dishes->setVisible(true);
    FillListViewFromSql(*m_dishes, view.rowTemplate, view.captions, view.sources, view.dishLinesSql, QStringLiteral("p.id"));
}

void PlanMenuWindow::markDay(long long dayId)
{
    for (int r = 1; r <= m_days->rowCount(); ++r) {
        const bool marked = lastColumnId(*m_days, r) == dayId;
        m_days->setTextColor(r, 2, marked ? QColor(255, 0, 0) : QColor(0, 0, 0));
        m_days->setBold(r, 2, marked);
    }
}

void PlanMenuWindow::fillDishes(int dayRow)
{
    if (ShowDishOutputs())
        ShowDayDishOutputs(dayRow);
    else
        ShowDayDishes(dayRow);
    ShowPlanMenuTotals();
}

void PlanMenuWindow::applyListWidths()
{
    // Each column takes the list's width over its divisor, not below its minimum; column 1 stays 10 twips.
    auto apply = [](ListViewControl& lv, const QList<int>& divisors, const QList<int>& minimums) {
        if (lv.columnCount() != divisors.size())
            return;
        const QList<int> widths = ListColumnWidths(lv.viewport()->width() * 15, divisors, minimums);
        lv.setColumnWidthTwips(1, 10);
        for (int c = 2; c <= divisors.size(); ++c)
            lv.setColumnWidthTwips(c, widths[c - 1]);
    };
    apply(*m_days, {0, 2, 0}, {0, 1000, 0});
    apply(*m_dishes, {0, 6, 2, 6, 0, 0}, {0, 2000, 5000, 1000, 0, 0});
}

void PlanMenuWindow::ShowDayDishes(int dayRow)
{
    m_dishes->clearRows();
    if (m_days->rowCount() == 0)
        return;
    const bool byCategory = m_typeMenuStatus == 1;
    SetListViewColumns(*m_dishes,
                       {QString(), byCategory ? QStringLiteral("Категория блюда") : QStringLiteral("Прием пищи"),
                        QStringLiteral("Блюдо"), QStringLiteral("Номер рецептуры"), QStringLiteral("cid"),
                        QStringLiteral("pid")},
                       {0, 0, 0, 0, 0, 0});
    applyListWidths();
    m_dishes->setVisible(true);
    const long long dayId = lastColumnId(*m_days, dayRow);
    if (dayId == 0)
        return;
    markDay(dayId);
    const int status = MenuTypeStatus(menuTypeId(), m_typeMenuStatus);
    auto blank = [](const QString& t) { return t.isEmpty() ? QStringLiteral(" ") : t; };
    for (const PlanDishRow& line : ReadDayDishes(dayId, status)) {
        const int row = m_dishes->addRow();
        m_dishes->setText(row, 2, line.group);
        m_dishes->setText(row, 3, blank(line.dish));
        m_dishes->setText(row, 4, blank(line.number));
        m_dishes->setText(row, 5, QString::number(line.cardId));
        m_dishes->setText(row, 6, QString::number(line.lineId));
    }
}

void PlanMenuWindow::ShowListStatus(ListViewControl& lv)
{
    if (lv.rowCount() == 0)
        return;
    setStatus(ListStatusText(lv.currentRow(), lv.rowCount(), lv.isMultiSelect(), static_cast<int>(lv.selectedRows().size())));
}

void PlanMenuWindow::SetIds()
{
    appState().currentRecordId = m_days->rowCount() == 0 ? -1 : selectedDayId();
}

void PlanMenuWindow::selectRowByLastColumn(ListViewControl& lv, long long id)
{
    for (int r = 1; r <= lv.rowCount(); ++r) {
        if (lastColumnId(lv, r) == id) {
            lv.setMultiSelect(false);
            lv.setCurrentRow(r);
            lv.ensureRowVisible(r);
            lv.setMultiSelect(&lv == m_dishes);
            return;
        }
    }
}

// ---- keys and clicks -------------------------------------------------------------------------------

bool PlanMenuWindow::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_grid->viewport() && gridViewportEvent(event))
        return true;
    if (event->type() == QEvent::Resize && (watched == m_days->viewport() || watched == m_dishes->viewport()))
        applyListWidths();
    if (event->type() == QEvent::KeyPress && watched == m_grid) {
        auto* key = static_cast<QKeyEvent*>(event);
        const bool modified = key->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier);
        const int k = key->key();
        if (modified) {
            if (k == Qt::Key_C)
                CutOrCopyCell(true);
            else if (k == Qt::Key_V)
                PasteDish();
            else if (k == Qt::Key_X)
                CutOrCopyCell(false);
            else
                return false;
            return true;
        }
        switch (k) {
        case Qt::Key_Delete: DeleteGridSelection(); return true;
        case Qt::Key_Return:
        case Qt::Key_Enter: HF_DblClick(); return true;
        case Qt::Key_Insert: AddDish(); return true;
        case Qt::Key_F9: CutOrCopyCell(true); return true;
        case Qt::Key_Escape:
            if (m_copyPending || m_cutPending) {
                FillPlanMenuGrid(false, false);
                setStatus(QStringLiteral("Операция отменена пользователем"));
            }
            return true;
        default: break;
        }
    }
    if (event->type() == QEvent::KeyPress && (watched == m_days || watched == m_dishes)) {
        auto* key = static_cast<QKeyEvent*>(event);
        const bool fromDishes = watched == m_dishes;
        const int k = key->key();
        if (!fromDishes && (k == Qt::Key_Up || k == Qt::Key_Down)) {
            // The list moves its selection itself; the dishes follow the newly selected day.
            QTimer::singleShot(0, this, [this] {
                Спр_ItemClick(m_days->currentRow());
                ShowListStatus(*m_days);
            });
            return false;
        }
        if (k == Qt::Key_Insert || k == Qt::Key_Return || k == Qt::Key_Enter || k == Qt::Key_F9 || k == Qt::Key_Delete) {
            if (key->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier))
                return true;
            HandleListKey(k, fromDishes);
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void PlanMenuWindow::HandleListKey(int key, bool fromDishList)
{
    const bool enter = key == Qt::Key_Return || key == Qt::Key_Enter;
    if (enter && !fromDishList) {
        m_dishes->setFocus();
        return;
    }
    if (PlanMenuEditLocked()) {
        ShowEditLockMessage();
        return;
    }
    if (key == Qt::Key_Insert)
        AddDish();
    else if (enter)
        EditDish();
    else if (key == Qt::Key_F9)
        CopyListRow();
    else if (key == Qt::Key_Delete) {
        if (fromDishList)
            DeleteSelectedListRows();
        else
            Спр_DblClick();
    }
}

void PlanMenuWindow::Спр_DblClick()
{
    if (PlanMenuEditLocked()) {
        ShowEditLockMessage();
        return;
    }
    if (Messages::show(QStringLiteral("Плановые дни редактируются в справочнике плановых дней. Открыть справочник?"),
                       MsgIcon::Warning, MsgButtons::YesNo, MsgAnswer::No)
        != MsgAnswer::Yes)
        return;
    AppState& s = appState();
    s.windowCode = KindPlanDays;
    SaveSetting(kUser, QStringLiteral("DG") + QString::number(KindPlanDays), QString::number(m_menuType->currentIndex()));
    OpenReferenceWindow(false);
    s.windowCode = KindPlanMenu;
}

void PlanMenuWindow::Спр2_DblClick()
{
    if (PlanMenuEditLocked()) {
        ShowEditLockMessage();
        return;
    }
    if (m_dishes->rowCount() == 0)
        AddDish();
    else
        EditDish();
}

bool PlanMenuWindow::Toolbar1_ButtonClick(const QString& key)
{
    WriteLog(QStringLiteral("Кнопка тулбара ") + key + QStringLiteral(" (") + windowTitle() + QStringLiteral(")"));
    const bool editing = key == QLatin1String("keyAdd") || key == QLatin1String("keyEdit")
        || key == QLatin1String("keyCopy") || key == QLatin1String("keyDel") || key == QLatin1String("keyDelAll")
        || key == QLatin1String("keyUp") || key == QLatin1String("keyDown") || key == QLatin1String("keyCopy1");
    if (editing && PlanMenuEditLocked()) {
        ShowEditLockMessage();
        return true;
    }
    appState().copyRecord = false;
    if (key == QLatin1String("keyAdd"))
        AddDish();
    else if (key == QLatin1String("keyEdit") && m_gridViewMode)
        OpenDishSelection(false);
    else if (key == QLatin1String("keyEdit"))
        EditDish();
    else if (key == QLatin1String("keyCopy") && m_gridViewMode)
        CutOrCopyCell(true);
    else if (key == QLatin1String("keyCopy"))
        CopyListRow();
    else if (key == QLatin1String("keyCut"))
        CutOrCopyCell(false);
    else if (key == QLatin1String("keyPaste"))
        PasteDish();
    else if (key == QLatin1String("keyCopy1"))
        CopyPlanDay();
    else if (key == QLatin1String("keyFind"))
        openTechCard();
    else if (key == QLatin1String("keyAn"))
        startAnalysis(QStringLiteral("keyAnn"));
    else if (key == QLatin1String("PrintV"))
        bPrint_Click();
    else if (key == QLatin1String("keyDel") && m_gridViewMode)
        DeleteGridSelection();
    else if (key == QLatin1String("keyTable") || key == QLatin1String("keyMap")) {
        m_gridViewMode = key == QLatin1String("keyMap") && MenuTypeStatus(menuTypeId(), m_typeMenuStatus) == 2;
        rememberMenuType();
        Form_Activate();
    } else if (key == QLatin1String("keyDel")) {
        if (m_days->hasFocus())
            Спр_DblClick();
        else
            DeleteSelectedListRows();
    } else if (key == QLatin1String("keyDelAll"))
        DeletePlanMenu();
    else if (key == QLatin1String("keyUp") && !m_gridViewMode)
        MovePlanMenuLine(0);
    else if (key == QLatin1String("keyDown") && !m_gridViewMode)
        MovePlanMenuLine(1);
    else
        return false;
    return true;
}

void PlanMenuWindow::MovePlanMenuLine(int direction)
{
    ListViewControl& lv = *m_dishes;
    if (lv.selectedRows().isEmpty() || lv.currentRow() < 1) {
        Messages::warning(QStringLiteral("Не выделена строка. Сначала выделите строку, которую нужно переместить."));
        return;
    }
    const int row = lv.currentRow();
    const int neighbour = direction == 0 ? row - 1 : row + 1;
    if (neighbour < 1 || neighbour > lv.rowCount())
        return;
    try {
        ExchangePlanMenuLines(lastColumnId(lv, row), lastColumnId(lv, neighbour));
    } catch (const db::DbError& error) {
        Messages::warning(QStringLiteral("Не удалось переместить строку: ") + error.message());
        return;
    }
    fillDishes(m_days->currentRow());
    lv.setFocus();
    lv.setMultiSelect(false);
    lv.setCurrentRow(neighbour);
    lv.ensureRowVisible(neighbour);
    lv.setMultiSelect(true);
}

void PlanMenuWindow::DeletePlanMenu()
{
    const long long typeId = menuTypeId();
    if (MenuTypeLineCount(typeId) <= 0) {
        Messages::warning(QStringLiteral("Невозможно выполнить операцию. Нет данных в выбранном план-меню."));
        return;
    }
    if (Messages::show(QStringLiteral("Удалить план-меню \"") + m_menuType->currentText()
                           + QStringLiteral("\" полностью? Внимание: отменить удаление будет невозможно, все данные "
                                            "придется вводить заново. Продолжить?"),
                       MsgIcon::Question, MsgButtons::OkCancel, MsgAnswer::Ok)
        != MsgAnswer::Ok)
        return;
    setStatus(QStringLiteral("Идет удаление плана-меню..."));
    try {
        DeleteMenuTypeLines(typeId);
        if (m_gridViewMode) {
            FillPlanMenuGrid(false, false);
            return;
        }
    } catch (const db::DbError& error) {
        Messages::warning(QStringLiteral("Не удалось удалить план-меню: ") + error.message());
        setStatus(QStringLiteral("Удаление не выполнено"));
        return;
    }
    ref();
}

// ---- adding, changing and deleting -------------------------------------------------------------

void PlanMenuWindow::AddDish()
{
    AppState& s = appState();
    s.currentRecordId = 0;
    s.copyRecord = false;
    s.presetId2 = 0;
    s.presetId3 = 0;
    s.presetId2 = menuTypeId();
    if (s.presetId2 == 0) {
        if (m_menuType->count() == 0
            && Messages::show(QStringLiteral("Список типов меню пуст. Сначала заполните справочник \"Типы меню\", после "
                                             "чего можно будет создавать и/или редактировать план-меню. Открыть "
                                             "справочник типов меню?"),
                              MsgIcon::Warning, MsgButtons::YesNo, MsgAnswer::No)
                == MsgAnswer::Yes) {
            s.windowCode = KindMenuTypes;
            SaveSetting(kUser, QStringLiteral("DG") + QString::number(KindMenuTypes),
                        QString::number(m_menuType->currentIndex()));
            OpenReferenceWindow(false);
            s.windowCode = KindPlanMenu;
        }
        return;
    }
    if (m_gridViewMode) {
        OpenDishSelection(true);
        return;
    }
    s.presetId3 = selectedDayId();
    if (s.presetId3 != 0) {
        OpenPlanMenuRecord();
    } else if (m_days->rowCount() > 0) {
        Messages::warning(QStringLiteral("Сначала выберите плановый день, для которого необходимо добавить блюдо."));
    } else if (Messages::show(QStringLiteral("Список плановых дней пуст. Сначала заполните справочник \"Плановые дни\", "
                                             "после чего можно будет создавать и/или редактировать план-меню. Открыть "
                                             "справочник плановых дней?"),
                              MsgIcon::Warning, MsgButtons::YesNo, MsgAnswer::No)
               == MsgAnswer::Yes) {
        s.windowCode = KindPlanDays;
        SaveSetting(kUser, QStringLiteral("DG") + QString::number(KindPlanDays), QString::number(m_menuType->currentIndex()));
        OpenReferenceWindow(false);
        s.windowCode = KindPlanMenu;
    }
}

void PlanMenuWindow::EditDish()
{
    AppState& s = appState();
    s.presetId1 = s.presetId2 = s.presetId3 = 0;
    s.currentRecordId = 0;
    if (m_gridViewMode) {
        OpenDishSelection(false);
        return;
    }
    s.presetId2 = menuTypeId();
    if (m_dishes->rowCount() == 0) {
        Messages::warning(QStringLiteral("Нет строк для редактирования!"));
        return;
    }
    s.currentRecordId = selectedLineId();
    if (s.currentRecordId > 0) {
        s.copyRecord = false;
        OpenPlanMenuRecord();
    }
}

void PlanMenuWindow::CopyListRow()
{
    AppState& s = appState();
    s.presetId1 = s.presetId2 = s.presetId3 = 0;
    s.currentRecordId = 0;
    if (m_dishes->rowCount() == 0) {
        Messages::warning(QStringLiteral("Нет строк для копирования!"));
        return;
    }
    s.currentRecordId = selectedLineId();
    if (s.currentRecordId > 0) {
        s.copyRecord = true;
        OpenPlanMenuRecord();
    }
}

void PlanMenuWindow::OpenPlanMenuRecord()
{
    AppState& s = appState();
    if (!EnsureReferencesFilled(m_windowKind))
        return;
    UnloadRecordDialog();
    const long long typeId = menuTypeId();
    s.typeMenuStatus = MenuTypeStatus(typeId, s.typeMenuStatus);
    s.eaterListTypeMenuId = typeId;
    s.selectedId = selectedDayId();
    if (s.copyRecord) {
        s.presetId2 = typeId;
        s.presetId3 = s.selectedId;
    }
    s.planMenuPresetId = -1;
    const int dishRow = m_dishes->currentRow();
    const QString group = dishRow >= 1 ? m_dishes->text(dishRow, 2).trimmed() : QString();
    const long long dayLines = DbLookupValue(QStringLiteral("SELECT count(id) as t from plan_menu where id_day=?;"),
                                             QStringLiteral("t"), {s.selectedId})
                                   .toLongLong();
    if (dayLines > 0 && !group.isEmpty() && s.currentRecordId == 0) {
        const QString sql = s.typeMenuStatus == 1 ? QStringLiteral("select * from type_meal where tname=?;")
                                                  : QStringLiteral("select * from eating where ename=?;");
        const QVariant id = DbLookupValue(sql, QStringLiteral("id"), {group});
        if (!id.isNull() && id.isValid())
            s.planMenuPresetId = id.toLongLong();
    }
    if (m_menuType->currentIndex() >= 0)
        s.presetId1 = typeId;
    s.windowCode = m_windowKind;
    s.parentRecordId = typeId;
    const bool saved = ShowRecordDialog(this);
    if (saved) {
        const long long savedLine = s.currentRecordId;
        const long long savedDay = s.presetId3;
        const int index = m_menuType->findKey(static_cast<int>(s.presetId1));
        if (index >= 0 && index != m_menuType->currentIndex()) {
            m_selecting = true;
            m_menuType->setCurrentIndex(index);
            m_selecting = false;
        }
        ref();
        for (int r = 1; r <= m_days->rowCount(); ++r) {
            if (lastColumnId(*m_days, r) == savedDay) {
                selectRowByLastColumn(*m_days, savedDay);
                fillDishes(r);
                break;
            }
        }
        selectRowByLastColumn(*m_dishes, savedLine);
        m_dishes->setFocus();
    } else {
        m_dishes->setFocus();
    }
}

void PlanMenuWindow::DeleteSelectedListRows()
{
    ListViewControl& lv = *m_dishes;
    if (lv.rowCount() == 0)
        return;
    const QList<int> selected = lv.selectedRows();
    const QString question = QStringLiteral("Удалить выделенн")
        + (selected.size() < 2 ? QStringLiteral("ую строку?") : QStringLiteral("ые строки?"));
    if (Messages::show(question, MsgIcon::Warning, MsgButtons::YesNo, MsgAnswer::No) != MsgAnswer::Yes) {
        lv.setFocus();
        return;
    }
    setStatus(QStringLiteral("Идет удаление строк..."));
    std::vector<long long> ids;
    int position = 0;
    for (int row : selected) {
        if (position == 0)
            position = row;
        ids.push_back(lastColumnId(lv, row));
    }
    int deleted = 0;
    try {
        deleted = DeletePlanMenuLines(ids);
    } catch (const db::DbError& error) {
        Messages::warning(QStringLiteral("Не удалось удалить строки: ") + error.message());
        setStatus(QStringLiteral("Удаление не выполнено"));
        return;
    }
    lv.setFocus();
    if (deleted > 0) {
        fillDishes(m_days->currentRow());
        if (lv.rowCount() < position)
            position = lv.rowCount();
        if (position > 0) {
            lv.setMultiSelect(false);
            lv.setCurrentRow(position);
            lv.ensureRowVisible(position);
            lv.setMultiSelect(true);
        }
    }
    setStatus(QStringLiteral("Удалено строк: ") + QString::number(deleted));
}
