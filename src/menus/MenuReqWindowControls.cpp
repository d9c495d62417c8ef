// The menu-requirement window's controls: the choosers, the product list, the grid, the information
// panel and the toolbar as the window opens, the keys they pass to the window and their places as the
// window is resized.
#include "menus/MenuReqWindow.h"

#include "data/common/AppState.h"
#include "data/common/DbAccess.h"
#include "data/common/ListCatalogue.h"
#include "data/common/MainWindowHost.h"
#include "data/common/WindowCodes.h"
#include "data/common/WindowRouter.h"
#include "logic/planning/MenuReqCost.h"
#include "logic/planning/MenuReqPrint.h"
#include "logic/planning/MenuReqProductList.h"
#include "logic/stock/DocumentTotal.h"
#include "logic/stock/OkCommand.h"
#include "logic/stock/ShortageReport.h"
#include "logic/stock/StoreDocumentHooks.h"
#include "logic/stock/menureq/MenuRequirementWork.h"
#include "menus/ProductReplacementDialog.h"
#include "platform/controls/ArrangedLayout.h"
#include "platform/controls/ComboBoxControl.h"
#include "platform/controls/ListViewControl.h"
#include "platform/controls/SaveKeys.h"
#include "platform/controls/ShownColumns.h"
#include "platform/controls/MenuButtonKeys.h"
#include "platform/controls/WorkAreaScroll.h"
#include "platform/controls/WrappingRowLayout.h"
#include "platform/core/Twips.h"
#include "platform/db/Database.h"
#include "platform/db/JetFunctions.h"
#include "platform/db/JetValue.h"
#include "platform/db/PlainNumberText.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QFontMetrics>
#include <QGridLayout>
#include <QHeaderView>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyle>
#include <QShortcut>
#include <QTableWidget>
#include <QToolBar>
#include <QToolButton>
#include <algorithm>

namespace {

QRect pixels(const QRect& twips)
{
    return QRect(Twips::toPixelsX(twips.left()), Twips::toPixelsY(twips.top()), Twips::toPixelsX(twips.width()),
                 Twips::toPixelsY(twips.height()));
}

void setGeometryTwips(QWidget* w, const QRect& twips)
{
    w->setGeometry(pixels(twips));
}

} // namespace

// ---- controls --------------------------------------------------------------------------------------

void MenuReqWindow::buildControls()
{
    m_places = InitialMenuReqPlaces();
    const QSize size(Twips::toPixelsX(12810), Twips::toPixelsY(5070));

    m_toolbar = new QToolBar(this);
    m_toolbar->setGeometry(0, 0, Twips::toPixelsX(12810), Twips::toPixelsY(360));
    // Tab reaches every command, and «Печать» opens its forms from the keyboard (Down, Alt+Down, F4).
    MenuButtonKeys::reach(m_toolbar);
    QAction* save = m_toolbar->addAction(QStringLiteral("Сохранить меню-требование"));
    save->setObjectName(QStringLiteral("keySav"));
    connect(save, &QAction::triggered, this, [this] { runToolbarCommand(QStringLiteral("keySav")); });
    QAction* again = m_toolbar->addAction(QStringLiteral("Обновить МТ"));
    again->setObjectName(QStringLiteral("keyOtm"));
    connect(again, &QAction::triggered, this, [this] { runToolbarCommand(QStringLiteral("keyOtm")); });
    m_den = new QToolButton(m_toolbar);
    m_den->setObjectName(QStringLiteral("Den"));
    m_den->setText(QStringLiteral("Печать"));
    m_den->setPopupMode(QToolButton::MenuButtonPopup);
    m_printMenu = new QMenu(m_den);
    for (const MenuReqPrintItem& item : MenuReqPrintItems()) {
        QAction* a = item.isSeparator() ? m_printMenu->addSeparator() : m_printMenu->addAction(item.text);
        a->setObjectName(item.key);
        a->setVisible(item.shownAtLoad);
        a->setEnabled(MenuReqPrintItemEnabled(item));
        const QString key = item.key;
        connect(a, &QAction::triggered, this, [this, key] { runToolbarMenuCommand(key); });
    }
    m_den->setMenu(m_printMenu);
    m_den->setEnabled(static_cast<bool>(menuReqPrintEntries().bPrint));
    connect(m_den, &QToolButton::clicked, this, [this] { runToolbarCommand(QStringLiteral("Den")); });
    m_toolbar->addWidget(m_den);
    QAction* shortages = m_toolbar->addAction(QStringLiteral("Нехватка продуктов"));
    shortages->setObjectName(QStringLiteral("keyShort"));
    shortages->setToolTip(QStringLiteral("Потребность, остаток на складе и нехватка по каждому продукту"));
    connect(shortages, &QAction::triggered, this, [this] { runToolbarCommand(QStringLiteral("keyShort")); });

    // The frame with the eater-type choice, the display mode, the total and the button, on a row of its
    // own under the commands, so that neither hides the other. Where the window is narrower than the row,
    // the row goes on to a second line rather than laying one control over another: each stays whole.
    m_choicesRow = new QWidget(this);
    m_choicesRow->setObjectName(QStringLiteral("Рамка4"));
    auto* row = new WrappingRowLayout(m_choicesRow);
    row->setContentsMargins(m_toolbar->layout()->contentsMargins());
    m_eaterChoice = new ComboBoxControl(m_choicesRow);
    m_eaterChoice->setMinimumWidth(Twips::toPixelsX(2535));
    m_eaterChoice->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    m_cmPar = new ComboBoxControl(m_choicesRow);
    m_cmPar->setMinimumWidth(Twips::toPixelsX(2535));
    m_cmPar->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    m_cmPar->setToolTip(QStringLiteral("Выберите тип отображения количества"));
    // The total's caption never leaves its figure for another line.
    auto* total = new QWidget(m_choicesRow);
    m_sumLabel = new QLabel(QStringLiteral("Сумма:"), total);
    m_summText = new QLineEdit(QStringLiteral("0"), total);
    m_summText->setFixedWidth(Twips::toPixelsX(1260));
    // The total is the day's cost of the lines, stored by the save from them: it is read, never typed. It
    // keeps the focus (a screen reader reads it with its caption).
    m_summText->setReadOnly(true);
    m_summText->setObjectName(QStringLiteral("menuReqTotal"));
    m_sumLabel->setBuddy(m_summText);
    auto* totalLine = new QHBoxLayout(total);
    totalLine->setContentsMargins(0, 0, 0, 0);
    totalLine->addWidget(m_sumLabel);
    totalLine->addWidget(m_summText);
    m_saveAndCloseButton = new QPushButton(QStringLiteral("Сохранить и закрыть"), m_choicesRow);
    row->addWidget(m_eaterChoice);
    row->addWidget(m_cmPar);
    // The total and the button stand at the row's end.
    row->addItem(new QSpacerItem(Twips::toPixelsX(120), 0, QSizePolicy::Expanding, QSizePolicy::Minimum));
    row->addWidget(total);
    row->addWidget(m_saveAndCloseButton);
    // The row grows a line as its choices fill and its total's caption changes.
    m_choicesRow->installEventFilter(this);
    const int barsWidth = std::max(m_toolbar->sizeHint().width(), row->minimumSize().width());
    new ArrangedLayout(this, size.expandedTo(QSize(barsWidth, 0)), QSize(std::max(Twips::toPixelsX(9000), barsWidth), Twips::toPixelsY(4500)));
    resize(size.expandedTo(QSize(barsWidth, 0)));

    // The lists, the grid and the panel stand in a body under the two toolbar rows; their places are
    // reckoned as under one row of the design's height.
    m_body = new QWidget(this);
    m_storeChoice = new ComboBoxControl(m_body);
    m_storeChoice->setToolTip(QStringLiteral("Выберите тип групп"));
    m_shortageCombo = new ComboBoxControl(m_body);
    m_shortageCombo->setToolTip(QStringLiteral("Выберите тип групп"));
    m_list = new ListViewControl(m_body);
    m_list->setHeaderHidden(true);
    // A name longer than the list is wide goes on to a second line rather than being cut.
    m_list->setUniformRowHeights(false);
    m_list->setWordWrap(true);
    m_allDishesCheck = new QCheckBox(QStringLiteral("Показать все блюда"), m_body);
    m_allDishesCheck->setToolTip(QStringLiteral("Показывать все блюда, либо только блюда с выбранным продуктом"));
    m_gridTable = new QTableWidget(m_body);
    m_gridTable->horizontalHeader()->hide();
    m_gridTable->verticalHeader()->hide();
    m_gridTable->verticalHeader()->setMinimumSectionSize(0);
    m_gridTable->horizontalHeader()->setMinimumSectionSize(0);
    m_gridTable->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_gridTable->setSelectionMode(QAbstractItemView::SingleSelection);
    m_gridTable->setWordWrap(true);
    // Tab goes on to the next control of the window, as everywhere else; the arrows move between cells.
    m_gridTable->setTabKeyNavigation(false);
    // The grid scrolls by pixels, not by whole rows and columns: the cell the keys reach stands whole in a
    // low grid (a row taller than the room a row step leaves would be cut at the bottom).
    m_gridTable->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    m_gridTable->setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    // The columns of dishes not shown stay out of the keys' way: the cell the panel describes is in view.
    ShownColumns::keep(m_gridTable);
    m_totalsTable = new QTableWidget(m_body);
    m_totalsTable->setObjectName(QStringLiteral("totalsRows"));
    m_totalsTable->horizontalHeader()->hide();
    m_totalsTable->verticalHeader()->hide();
    m_totalsTable->verticalHeader()->setMinimumSectionSize(0);
    m_totalsTable->horizontalHeader()->setMinimumSectionSize(0);
    m_totalsTable->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_totalsTable->setSelectionMode(QAbstractItemView::NoSelection);
    m_totalsTable->setFocusPolicy(Qt::NoFocus);
    m_totalsTable->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_totalsTable->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_totalsTable->setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    m_totalsTable->setWordWrap(true);
    m_totalsTable->hide();
    // The totals follow the grid sideways, and come into view with its current row where the window is
    // scrolled (a small screen).
    connect(m_gridTable->horizontalScrollBar(), &QScrollBar::valueChanged, m_totalsTable->horizontalScrollBar(), &QScrollBar::setValue);
    WorkAreaScroll::keepInViewWith(m_gridTable, m_totalsTable);

    // The panel stands in an area of its own that scrolls where the window is too low for the panel's lines
    // beside the grid's: the grid keeps its current row and both totals in view first.
    m_panelArea = new QScrollArea(m_body);
    m_panelArea->setFrameShape(QFrame::NoFrame);
    m_panelArea->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_panelArea->setWidgetResizable(true);
    m_panelArea->setFocusPolicy(Qt::NoFocus);
    m_infoPanel = new QGroupBox(QStringLiteral("Информационная панель:"), m_panelArea);
    const char* captions[8] = {"Продукт: ", "Прием пищи:", "Блюдо:", "Выход блюда:", "Тип довольствующихся:",
                               "Количество довольствующихся:", "Остаток на складе:", "Необходимое количество:"};
    const char* starts[8] = {"-", "-", "-", "-", "-", "-", "0", "0"};
    // Captions and values in a grid the panel's height follows (placed by placeInfoPanel).
    auto* panelGrid = new QGridLayout(m_infoPanel);
    panelGrid->setVerticalSpacing(1);
    for (int i = 0; i < 8; ++i) {
        m_captions[i] = new QLabel(QString::fromUtf8(captions[i]), m_infoPanel);
        m_values[i] = new QLabel(QString::fromUtf8(starts[i]), m_infoPanel);
    }
    m_groupCaption = m_captions[1];
    panelGrid->setHorizontalSpacing(QFontMetrics(m_infoPanel->font()).averageCharWidth() * 2);
    m_replaceButton = new QPushButton(QStringLiteral("&Заменить"), m_infoPanel);
    placeInfoPanel(false);
    m_panelArea->setWidget(m_infoPanel);

    connect(m_eaterChoice, qOverload<int>(&QComboBox::activated), this, [this] { showChosenEaters(); });
    connect(m_cmPar, qOverload<int>(&QComboBox::activated), this, [this] { ref(); });
    connect(m_shortageCombo, qOverload<int>(&QComboBox::activated), this, [this] { refillShortageList(); });
    connect(m_storeChoice, qOverload<int>(&QComboBox::activated), this, [this] { switchStore(); });
    connect(m_allDishesCheck, &QCheckBox::clicked, this, [this] { rememberAllDishes(); });
    connect(m_saveAndCloseButton, &QPushButton::clicked, this, [this] { saveAndClose(); });
    connect(m_replaceButton, &QPushButton::clicked, this, [this] { replaceProduct(); });
    // The panel follows the current cell however it is chosen: a click, the arrows, Home, End, the pages.
    connect(m_gridTable, &QTableWidget::currentCellChanged, this, [this] { showCellPanel(false); });
    connect(m_gridTable, &QTableWidget::cellClicked, this, [this] { showCellPanel(false); });
    connect(m_gridTable, &QTableWidget::cellDoubleClicked, this, [this] { openLineDialog(); });
    // The grid and the panel follow the product list's current row however it moves: a click, the arrows,
    // Home, End, the pages, a typed letter.
    connect(m_list, &QTreeWidget::currentItemChanged, this, [this] { followMovedProduct(); });
    connect(m_list, &QTreeWidget::itemClicked, this, [this] { followMovedProduct(); });
    m_gridTable->installEventFilter(this);
    m_list->installEventFilter(this);
    m_eaterChoice->installEventFilter(this);
    // The menu key (or a right click) on the grid or the product list offers the window's «Действия».
    for (QAbstractScrollArea* view : {static_cast<QAbstractScrollArea*>(m_gridTable), static_cast<QAbstractScrollArea*>(m_list)}) {
        view->setContextMenuPolicy(Qt::CustomContextMenu);
        connect(view, &QWidget::customContextMenuRequested, this, [this, view](const QPoint& pos) {
            offerActionsMenu();
            if (MainWindowHost* host = MainWindowHost::instance())
                if (QMenu* actions = host->menu(QStringLiteral("mnuDeyMT")))
                    actions->popup(view->viewport()->mapToGlobal(pos));
        });
    }
    m_shortageCombo->installEventFilter(this);
    // The keys of the other editors: Ctrl+Enter is "Сохранить и закрыть" wherever the focus stands, Esc
    // closes the window (which asks first when closing could lose a change or leave the copy unapproved).
    InstallSaveKeys(this, [this] { saveAndClose(); });
    auto* escape = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    escape->setContext(Qt::WidgetWithChildrenShortcut);
    connect(escape, &QShortcut::activated, this, [this] {
        if (auto* sub = qobject_cast<QMdiSubWindow*>(parentWidget()))
            sub->close();
        else
            close();
    });
}

QString MenuReqWindow::actionsMenuName() const
{
    return m_unloaded ? QString() : QStringLiteral("mnuDeyMT");
}

void MenuReqWindow::offerActionsMenu()
{
    MainWindowHost* host = MainWindowHost::instance();
    QMenu* actions = host ? host->menu(QStringLiteral("mnuDeyMT")) : nullptr;
    if (!actions || m_unloaded)
        return;
    // The commands of this window's toolbar, in its order, «Печать» a submenu of its forms (which the
    // window keeps shown, hidden and enabled as its state asks).
    actions->clear();
    for (QAction* command : m_toolbar->actions()) {
        if (m_toolbar->widgetForAction(command) == m_den) {
            m_printMenu->setTitle(QStringLiteral("&Печать"));
            actions->addMenu(m_printMenu)->setEnabled(m_den->isEnabled());
        } else if (!command->isSeparator() && !command->text().isEmpty()) {
            actions->addAction(command);
        }
    }
}

bool MenuReqWindow::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (watched == m_gridTable) {
            if (key == Qt::Key_Return || key == Qt::Key_Enter) {
                openLineDialog();
                return true;
            }
        } else if (watched == m_shortageCombo && (key == Qt::Key_Return || key == Qt::Key_Enter)
                   && static_cast<QKeyEvent*>(event)->modifiers() == Qt::NoModifier) {
            m_list->setFocus();
        }
    } else if (event->type() == QEvent::FocusIn && watched == m_gridTable) {
        // The first arrow pressed in the grid moves between products, not over its headings.
        enterGridAtProduct();
    } else if (event->type() == QEvent::KeyRelease && watched == m_eaterChoice) {
        ref();
    } else if (event->type() == QEvent::LayoutRequest && watched == m_choicesRow) {
        // A choice filled or a caption changed: the row may need another line, or one fewer, and the
        // window its widest control.
        arrangeControls();
        updateGeometry();
    }
    return QWidget::eventFilter(watched, event);
}

// ---- layout ----------------------------------------------------------------------------------------

QSize MenuReqWindow::minimumSizeHint() const
{
    QSize least = QWidget::minimumSizeHint();
    if (m_choicesRow)
        least.setWidth(std::max(least.width(), m_choicesRow->layout()->minimumSize().width()));
    return least;
}

// The information panel's captions and values: what the cell stands for (product, meal, dish, output) on
// the left, the eaters and the quantities on the right, "Заменить" at the end; four lines leave the grid
// above its rows. Where the two pairs of a line do not fit side by side, one pair a line, the values
// wrapped between words and "Заменить" under them.
void MenuReqWindow::placeInfoPanel(bool onePairALine)
{
    auto* grid = static_cast<QGridLayout*>(m_infoPanel->layout());
    for (int i = 0; i < 8; ++i) {
        grid->removeWidget(m_captions[i]);
        grid->removeWidget(m_values[i]);
    }
    grid->removeWidget(m_replaceButton);
    constexpr int Lines = 4;
    for (int i = 0; i < 8; ++i) {
        m_values[i]->setWordWrap(onePairALine);
        if (onePairALine) {
            grid->addWidget(m_captions[i], i, 0, Qt::AlignLeft | Qt::AlignTop);
            grid->addWidget(m_values[i], i, 1);
        } else {
            const int column = i < Lines ? 0 : 2;
            grid->addWidget(m_captions[i], i % Lines, column);
            grid->addWidget(m_values[i], i % Lines, column + 1);
        }
    }
    if (onePairALine)
        grid->addWidget(m_replaceButton, 8, 0, 1, 2, Qt::AlignRight | Qt::AlignVCenter);
    else
        grid->addWidget(m_replaceButton, 0, 4, Lines, 1, Qt::AlignRight | Qt::AlignVCenter);
    grid->setColumnStretch(1, onePairALine ? 1 : 3);
    grid->setColumnStretch(3, onePairALine ? 0 : 1);
    m_onePairALine = onePairALine;
}

// Places the panel's pairs for a panel `width` pixels wide and returns the height its lines take.
int MenuReqWindow::fitInfoPanel(int width)
{
    auto* grid = static_cast<QGridLayout*>(m_infoPanel->layout());
    auto widest = [](QLabel* const* labels, int from, int to) {
        int most = 0;
        for (int i = from; i < to; ++i)
            most = std::max(most, labels[i]->fontMetrics().horizontalAdvance(labels[i]->text()));
        return most;
    };
    const QMargins frame = m_infoPanel->contentsMargins() + grid->contentsMargins();
    const int sideBySide = frame.left() + frame.right() + widest(m_captions, 0, 4) + widest(m_values, 0, 4) + widest(m_captions, 4, 8)
                           + widest(m_values, 4, 8) + m_replaceButton->sizeHint().width() + 4 * grid->horizontalSpacing();
    bool onePairALine = width > 0 && sideBySide > width;
    // The sum above leaves out what the panel's own frame and labels add: side by side only where the
    // panel laid out so needs no more than it has.
    if (!onePairALine && width > 0) {
        if (m_onePairALine)
            placeInfoPanel(false);
        grid->activate();
        onePairALine = m_infoPanel->minimumSizeHint().width() > width;
    }
    if (onePairALine != m_onePairALine)
        placeInfoPanel(onePairALine);
    grid->activate();
    return onePairALine ? m_infoPanel->heightForWidth(width) : m_infoPanel->sizeHint().height();
}

void MenuReqWindow::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    arrangeControls();
}

void MenuReqWindow::arrangeControls()
{
    if (!m_toolbar || !m_list)
        return;
    if (m_list->isVisible() || m_eaterChoice->currentIndex() > 0) {
        // The widths that the extra column width gives to the list and the selectors.
        m_places.list.setWidth(static_cast<int>(1665 + m_extraColumnWidth));
        m_places.shortage.setWidth(static_cast<int>(1920 + m_extraColumnWidth));
        m_places.store.setWidth(static_cast<int>(1920 + m_extraColumnWidth));
        // The list is as wide as its longest product name at the user's font, up to a third of the window.
        const int chrome = Twips::toPixelsX(10) + 2 * m_list->frameWidth() + m_list->verticalScrollBar()->sizeHint().width() + m_list->indentation()
                           + 2 * (m_list->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, m_list) + 1) + 8;
        const int names = std::min(Twips::fromPixelsX(m_listNamesWidth + chrome), Twips::fromPixelsX(width() / 3));
        if (names > m_places.list.width()) {
            m_places.list.setWidth(names);
            m_places.shortage.setWidth(names);
            m_places.store.setWidth(names);
        }
    }
    const int commandsHeight = m_toolbar->sizeHint().height();
    const int frameHeight = m_choicesRow->layout()->heightForWidth(width());
    const int designBar = Twips::toPixelsY(360);
    const int offset = std::max(0, commandsHeight + frameHeight - designBar);
    m_body->setGeometry(0, offset, width(), std::max(0, height() - offset));
    m_body->lower();
    // The panel is as tall as its lines at the user's font, and no taller: the rest is the grid's. Where
    // the window is too low for both, the grid keeps its headings, the current row and both totals (all its
    // rows where they fit a line each) and the panel scrolls in what is left.
    const int panelRoom = [&] {
        const int body = Twips::fromPixelsY(m_body->height()) - m_places.store.top();
        return std::max(Twips::fromPixelsY(QFontMetrics(m_infoPanel->font()).height() * 3), body - Twips::fromPixelsY(gridLeastHeight()));
    }();
    const auto capPanel = [&](int width) {
        m_panelNeed = Twips::fromPixelsY(fitInfoPanel(Twips::toPixelsX(width)));
        if (m_panelNeed > panelRoom && m_eaterChoice->currentIndex() > 0) {
            // Scrolling: the lines are laid out beside the area's scroll bar.
            const int bar = m_panelArea->verticalScrollBar()->sizeHint().width();
            m_panelNeed = Twips::fromPixelsY(fitInfoPanel(std::max(1, Twips::toPixelsX(width) - bar)));
            return panelRoom;
        }
        return m_panelNeed;
    };
    m_places.panel.setHeight(capPanel(m_places.panel.width()));
    MenuReqResizeInput in;
    in.innerWidth = Twips::fromPixelsX(width());
    in.innerHeight = Twips::fromPixelsY(m_body->height());
    const QWidget* outer = parentWidget() ? parentWidget() : this;
    in.outerWidth = Twips::fromPixelsX(outer->width());
    in.toolbarHeight = 360;
    in.storeAccounting = storeAccounting();
    in.listVisible = m_eaterChoice->currentIndex() > 0;
    MenuReqResizeResult r = ResizeMenuReqWindow(m_places, in);
    // At the panel's new width its lines may be more or fewer.
    if (const int panelHeight = capPanel(r.places.panel.width()); panelHeight != m_places.panel.height()) {
        m_places.panel.setHeight(panelHeight);
        r = ResizeMenuReqWindow(m_places, in);
    }
    m_places = r.places;
    m_extraColumnWidth = r.extraColumnWidth;
    m_toolbar->setGeometry(0, 0, width(), commandsHeight);
    m_choicesRow->setGeometry(0, commandsHeight, width(), frameHeight);
    setGeometryTwips(m_list, m_places.list);
    // The names' column takes the list's room, its names wrapped where they are longer.
    if (m_list->columnCount() > 1) {
        const int names = std::max(1, m_list->viewport()->width() - m_list->columnWidth(0));
        // (Filled while the list had no room yet, the column may have been made too narrow to be shown.)
        m_list->setColumnHidden(1, false);
        m_list->setColumnWidth(1, names);
        const QFontMetrics metrics(m_list->font());
        const int room = names - 2 * (m_list->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, m_list) + 1);
        for (int r = 0; r < m_list->topLevelItemCount(); ++r) {
            QTreeWidgetItem* item = m_list->topLevelItem(r);
            const int height = metrics.boundingRect(QRect(0, 0, std::max(1, room), 100000), Qt::TextWordWrap, item->text(1)).height();
            item->setSizeHint(1, height > metrics.height() ? QSize(names, height + 4) : QSize());
        }
    }
    setGeometryTwips(m_shortageCombo, m_places.shortage);
    setGeometryTwips(m_storeChoice, m_places.store);
    setGeometryTwips(m_allDishesCheck, m_places.allDishes);
    setGeometryTwips(m_gridTable, m_places.grid);
    setGeometryTwips(m_panelArea, m_places.panel);
    m_infoPanel->setMinimumHeight(Twips::toPixelsY(m_panelNeed));
    fitGridRows();
    pinTotals();
}

// By eater types and for one type the two «Итого» rows stand under the grid's rows in a strip of their own,
// so that they stay in view beside the row being edited however the rows scroll. The grid keeps them
// (hidden) for everything that reads them.
void MenuReqWindow::pinTotals()
{
    const int rows = m_gridTable->rowCount();
    const bool pinned = m_eaterChoice->currentIndex() > 0 && !m_gridTable->isHidden() && rows > 5
                        && m_gridTable->item(rows - 2, 0) && m_gridTable->item(rows - 2, 0)->text() == QStringLiteral("Итого");
    if (!pinned) {
        m_totalsTable->hide();
        if (m_totalsTable->rowCount() > 0 && rows > 5)
            for (int r = rows - 2; r < rows; ++r)
                m_gridTable->setRowHidden(r, m_grid.rows == rows && m_grid.rowHeights[r] == 0);
        m_totalsTable->setRowCount(0);
        if (m_gridTable->currentItem())
            m_gridTable->scrollToItem(m_gridTable->currentItem());
        return;
    }
    // The strip as the grid's last two rows are now: their texts, fonts, spans, heights and columns.
    if (m_totalsTable->rowCount() == 0 || !m_gridTable->isRowHidden(rows - 1)) {
        m_totalsTable->clearSpans();
        m_totalsTable->setRowCount(2);
        m_totalsTable->setColumnCount(m_gridTable->columnCount());
        for (int k = 0; k < 2; ++k) {
            const int r = rows - 2 + k;
            for (int c = 0; c < m_gridTable->columnCount(); ++c) {
                const QTableWidgetItem* item = m_gridTable->item(r, c);
                m_totalsTable->setItem(k, c, item ? item->clone() : new QTableWidgetItem);
            }
            m_totalsTable->setRowHeight(k, m_gridTable->rowHeight(r));
        }
        for (int c = 0; c < m_gridTable->columnCount(); ++c)
            if (m_gridTable->rowSpan(rows - 2, c) == 2 || m_gridTable->columnSpan(rows - 2, c) > 1)
                m_totalsTable->setSpan(0, c, std::min(2, m_gridTable->rowSpan(rows - 2, c)), m_gridTable->columnSpan(rows - 2, c));
        for (int r = rows - 2; r < rows; ++r)
            m_gridTable->setRowHidden(r, true);
    }
    for (int c = 0; c < m_gridTable->columnCount(); ++c) {
        m_totalsTable->setColumnHidden(c, m_gridTable->isColumnHidden(c));
        m_totalsTable->setColumnWidth(c, m_gridTable->columnWidth(c));
    }
    m_totalsTable->setShowGrid(m_gridTable->showGrid());
    m_totalsTable->setFont(m_gridTable->font());
    const int strip = m_totalsTable->rowHeight(0) + m_totalsTable->rowHeight(1) + 2 * m_totalsTable->frameWidth();
    // The strip takes the grid's foot, under its horizontal scroll bar's place; the grid keeps the rest.
    const QRect grid = pixels(m_places.grid);
    if (grid.height() > strip) {
        m_gridTable->setGeometry(grid.adjusted(0, 0, 0, -strip));
        fitGridRows();
    }
    // The strip's columns stand under the grid's: the grid's vertical scroll bar's width is left free.
    const int bar = m_gridTable->verticalScrollBar()->isVisible() ? m_gridTable->verticalScrollBar()->width() : 0;
    m_totalsTable->setGeometry(grid.left(), m_gridTable->geometry().bottom() + 1, std::max(1, grid.width() - bar), strip);
    m_totalsTable->horizontalScrollBar()->setValue(m_gridTable->horizontalScrollBar()->value());
    m_totalsTable->show();
    m_totalsTable->raise();
    if (m_gridTable->currentItem())
        m_gridTable->scrollToItem(m_gridTable->currentItem());
    // Laid out anew under the keys (the panel grew or shrank for the cell), the grid's current row and the
    // totals stay where the work area shows them.
    if (auto* sub = qobject_cast<QMdiSubWindow*>(parentWidget()); sub && sub->mdiArea() && m_gridTable->hasFocus())
        WorkAreaScroll::bringIntoView(sub->mdiArea(), m_gridTable);
}

// The least height the grid keeps beside the panel: its headings, its frame and scroll bar, and every row at
// a line of text where they fit half the window; else the current row (or the first) and both totals.
int MenuReqWindow::gridLeastHeight() const
{
    const int rows = m_gridTable->rowCount();
    if (rows <= 3)
        return 0;
    const int line = m_gridTable->showGrid() ? 1 : 0;
    const int oneLine = QFontMetrics(m_gridTable->font()).height() + 2 * (m_gridTable->style()->pixelMetric(QStyle::PM_FocusFrameVMargin, nullptr, m_gridTable) + 1) + line;
    const auto least = [&](int r) { return m_gridTable->isRowHidden(r) ? 0 : std::min(oneLine, std::max(1, m_gridTable->rowHeight(r))); };
    int fixed = 2 * m_gridTable->frameWidth() + m_gridTable->horizontalScrollBar()->sizeHint().height();
    for (int r = 0; r < 3; ++r)
        fixed += m_gridTable->isRowHidden(r) ? 0 : m_gridTable->rowHeight(r);
    int all = 0;
    // The totals (standing in their strip, hidden in the grid) at the height they were made for.
    const auto total = [&](int r) { return m_grid.rows == rows ? std::min(oneLine, Twips::toPixelsY(m_grid.rowHeights[r])) : oneLine; };
    for (int r = 3; r < rows - 2; ++r)
        all += least(r);
    all += total(rows - 2) + total(rows - 1) + 2 * m_totalsTable->frameWidth();
    if (fixed + all <= m_body->height() / 2)
        return fixed + all;
    const int current = m_gridTable->currentRow() >= 3 && m_gridTable->currentRow() < rows - 2 ? m_gridTable->currentRow() : 3;
    return fixed + least(current) + total(rows - 2) + total(rows - 1) + 2 * m_totalsTable->frameWidth();
}
