// The plan-menu window's controls: the plan-menu chooser, the toolbar and its actions, the day and dish
// lists, the grid, the totals under their tab strip and the switches, laid out as the window opens.
#include "menus/PlanMenuWindow.h"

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
#include "logic/planning/PlanMenuLists.h"
#include "logic/planning/PlanMenuPrintRules.h"
#include "menus/PlanMenuWindowParts.h"
#include "nutrition/ListTableModel.h"
#include "platform/controls/ComboBoxControl.h"
#include "platform/controls/ListViewControl.h"
#include "platform/controls/ToolBarRows.h"
#include "platform/controls/MenuButtonKeys.h"
#include "platform/core/Messages.h"
#include "platform/core/Settings.h"
#include "platform/db/Database.h"
#include "platform/db/DbError.h"

#include <QAction>
#include <QCheckBox>
#include <QCloseEvent>
#include <QHeaderView>
#include <QLabel>
#include <QMdiSubWindow>
#include <QMenu>
#include <QSplitter>
#include <QTableWidget>
#include <QTimer>
#include <QToolBar>
#include <QVBoxLayout>

#include <algorithm>
#include <iterator>

using namespace planmenuwindow;

void PlanMenuWindow::buildControls()
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 2);
    // Two rows: the menu type and eater type with the repetition check, then the commands, so that every
    // command stays in sight in a window the width of a small screen.
    m_choiceBar = new QToolBar(this);
    m_toolbar = new QToolBar(this);
    m_toolbar->setObjectName(QStringLiteral("Toolbar1"));
    // A window narrower than a row shows the rest of its commands in rows under it, never behind "››".
    // Tab reaches every command of both rows, and the arrow menus (the analyses, the prints) open from the
    // keyboard.
    MenuButtonKeys::reach(m_choiceBar);
    MenuButtonKeys::reach(m_toolbar);
    m_choiceRows = new ToolBarRows(m_choiceBar);
    m_toolbarRows = new ToolBarRows(m_toolbar);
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
        connect(action, &QAction::triggered, this, [this, key] { runToolbarCommand(key); });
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
            connect(item, &QAction::triggered, this, [this, key] { runToolbarMenuCommand(key); });
            if (items[i].tip[0] == '-')
                menu->addSeparator();
        }
        toolAction(QLatin1String(button))->setMenu(menu);
    };
    addMenu("keyAn", analyses, std::size(analyses), true);
    addMenu("keyFind", finds, std::size(finds), true);
    addMenu("PrintV", prints, std::size(prints), printer);
    toolAction(QStringLiteral("PrintV"))->setEnabled(printer);
    m_choiceBar->insertSeparator(toolAction(QStringLiteral("keyAn")));
    layout->addWidget(m_choiceBar);
    layout->addWidget(m_toolbar);
    // The rows a narrow window adds to its toolbars come on top of its height, not out of its grid's and
    // indicators' room: the window grows to what its controls need at its width.
    for (ToolBarRows* rows : {m_choiceRows, m_toolbarRows})
        connect(rows, &ToolBarRows::rowsChanged, this, [this] {
            const int needs = this->layout()->totalMinimumHeightForWidth(width());
            if (auto* sub = qobject_cast<QMdiSubWindow*>(parentWidget()); sub && needs > height())
                sub->resize(sub->width(), sub->height() + needs - height());
        });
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
    // Tab goes on to the window's other controls (the lists of types, the checks, the buttons), as
    // everywhere else; the arrows move between cells.
    m_grid->setTabKeyNavigation(false);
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
            followCurrentCell();
    });
    connect(m_grid, &QTableWidget::cellDoubleClicked, this, [this](int, int) { openCellDish(); });
    m_gridPane = new QWidget(this);
    auto* gridLayout = new QVBoxLayout(m_gridPane);
    gridLayout->setContentsMargins(0, 0, 0, 0);
    // The indicators take the height of their rows; the grid takes the rest.
    gridLayout->addWidget(m_grid, 1);
    gridLayout->addWidget(buildIndicatorFrame(), 0);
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
                    m_dishes->setCurrentRow(m_dishes->indexOfTopLevelItem(item) + 1);
                    ShowListStatus(*m_dishes);
                }
            }
            // The lists' «Действия» with the analyses and the print forms under it, as long as it is open.
            if (MainWindowHost* host = MainWindowHost::instance())
                if (QMenu* menu = host->menu(QStringLiteral("mnuDeySpr"))) {
                    offerArrowMenusIn(menu);
                    connect(
                        menu, &QMenu::aboutToHide, this,
                        [menu] {
                            QTimer::singleShot(0, menu, [menu] { withdrawArrowMenus(menu); });
                        },
                        Qt::SingleShotConnection);
                    menu->popup(list->viewport()->mapToGlobal(pos));
                }
        });
    }
    connect(m_menuType, &QComboBox::currentIndexChanged, this, [this](int) {
        if (!m_selecting)
            switchMenuType();
    });
    connect(m_eaterType, &QComboBox::currentIndexChanged, this, [this](int) {
        if (!m_selecting)
            FillPlanMenuGrid(false, false);
    });
    connect(m_days, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem*, int) {
        showDayDishes(m_days->currentRow());
        ShowListStatus(*m_days);
    });
    // The dishes, the totals and the commands follow a list's current row however the keys move it (the
    // arrows, the pages, Home, End, a typed letter), as they follow a click.
    connect(m_days, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem* item) {
        if (item && m_days->hasFocus()) {
            showDayDishes(m_days->currentRow());
            ShowListStatus(*m_days);
        }
    });
    connect(m_dishes, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem* item) {
        if (item && m_dishes->hasFocus()) {
            m_dishListIndex = m_dishes->currentRow();
            ShowListStatus(*m_dishes);
            UpdateOpenCommands();
            ShowPlanMenuTotals();
        }
    });
    connect(m_days, &QTreeWidget::itemDoubleClicked, this, [this](QTreeWidgetItem*, int) { offerPlanDaysList(); });
    connect(m_dishes, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem*, int) {
        m_dishListIndex = m_dishes->currentRow();
        ShowListStatus(*m_dishes);
        UpdateOpenCommands();
        ShowPlanMenuTotals();
    });
    connect(m_dishes, &QTreeWidget::itemDoubleClicked, this, [this](QTreeWidgetItem*, int) { openOrAddDish(); });
}
