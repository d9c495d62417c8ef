// The list window's making: its controls and its toolbar shaped for the window code, the unload, and
// the layout that follows the window's size. Its activation, rows, selection and commands live in the
// ListWindow*.cpp files beside it.
#include "lists/ListWindowWidget.h"
#include "data/common/StoredWindowNames.h"
#include "platform/core/ToolbarIcons.h"

#include "data/common/AppState.h"
#include "data/common/ListCatalogue.h"
#include "data/common/MainWindowHost.h"
#include "data/common/WindowCodes.h"
#include "data/common/WindowRouter.h"
#include "data/views/ComboAutoComplete.h"
#include "data/views/ComboSearchSections.h"
#include "data/views/ListViewSearchRows.h"
#include "data/views/ListViews.h"
#include "logic/lists/ListCommands.h"
#include "logic/lists/ListFilters.h"
#include "logic/lists/ListLayout.h"
#include "platform/controls/ArrangedLayout.h"
#include "logic/lists/ListOperations.h"
#include "logic/lists/ListToolbar.h"
#include "platform/controls/ComboBoxControl.h"
#include "platform/controls/ListViewControl.h"
#include "platform/controls/ToolBarRows.h"
#include "platform/controls/TypedDate.h"
#include "platform/core/Twips.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QDateEdit>
#include <QFrame>
#include <QHBoxLayout>
#include <QHash>
#include <QIcon>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QMenu>
#include <QScrollBar>
#include <QTabBar>
#include <QToolBar>
#include <QToolButton>
#include <utility>

namespace {

QVariantList asVariants(const ColumnSet& columns, bool captions)
{
    QVariantList list;
    for (const ListColumn& c : columns)
        list << (captions ? QVariant(c.caption) : QVariant(c.alignment));
    return list;
}

// The picture of a toolbar button: the desktop icon theme's, else Qt's own standard picture.
QIcon buttonIcon(int picture)
{
    struct Picture {
        const char* name;
        QStyle::StandardPixmap fallback;
    };
    static const QHash<int, Picture> pictures = {
        {1, {"list-add", QStyle::SP_FileDialogNewFolder}},
        {2, {"document-print", QStyle::SP_DialogSaveButton}},
        {3, {"document-properties", QStyle::SP_FileDialogDetailedView}},
        {4, {"edit-copy", QStyle::SP_FileLinkIcon}},
        {5, {"edit-delete", QStyle::SP_TrashIcon}},
        {6, {"edit-clear", QStyle::SP_DialogResetButton}},
        {9, {"document-open", QStyle::SP_DialogOpenButton}},
        {13, {"edit-copy", QStyle::SP_FileLinkIcon}},
        {34, {"go-down", QStyle::SP_ArrowDown}},
        {35, {"go-up", QStyle::SP_ArrowUp}},
        {37, {"view-refresh", QStyle::SP_BrowserReload}},
        {39, {"go-jump", QStyle::SP_ArrowForward}},
        {40, {"view-list", QStyle::SP_FileDialogListView}},
        {41, {"system-run", QStyle::SP_MediaPlay}},
        {49, {"document-new", QStyle::SP_FileIcon}},
        {52, {"document-save-as", QStyle::SP_DialogSaveButton}},
        {54, {"accessories-calculator", QStyle::SP_FileDialogInfoView}},
        {55, {"x-office-spreadsheet", QStyle::SP_FileDialogContentsView}},
        {57, {"x-office-spreadsheet", QStyle::SP_FileDialogContentsView}},
        {58, {"x-office-spreadsheet", QStyle::SP_FileDialogContentsView}},
    };
    const auto found = pictures.constFind(picture);
    return found == pictures.constEnd() ? QIcon() : ToolbarIcons::icon(found->name, found->fallback);
}

}  // namespace

long& ListWindowWidget::listDragState()
{
    static long state = 1;
    return state;
}

// ---- load -----------------------------------------------------------------------------------------

ListWindowWidget::ListWindowWidget(QWidget* parent)
    : QWidget(parent)
{
    setObjectName(StoredWindowNames::of(staticMetaObject.className()));
    AppState& s = appState();
    m_firstActivation = true;
    m_focusListAtOpen = true;
    m_code = s.windowCode;
    m_loadInProgress = true;
    m_masterSortColumn = 1;
    setWindowTitle(kindWindowTitle(m_code));
    buildControls();
    setPeriod(ListFilters(m_code).bothPickers ? ReadJournalPeriod(m_code, QDate::currentDate())
                                              : JournalPeriod{QDate::currentDate().addDays(-7), QDate::currentDate()});

    m_setup = ListColumnSetup(m_code, ReadListSetupInputs());
    m_masterSource = m_setup.masterSource;
    m_masterSortColumn = m_setup.masterSortColumn;
    m_detailSortColumn = m_setup.detailSortColumn;
    m_master->setMultiSelect(m_setup.multiSelect);
    SetListViewColumns(*m_master, asVariants(m_setup.master, true), asVariants(m_setup.master, false));
    if (HasDetailColumns(m_code))
        SetListViewColumns(*m_detail, asVariants(m_setup.detail, true), asVariants(m_setup.detail, false));
    shapeToolbar();
    if (m_code != KindPlanMenu) {
        m_tabs->setVisible(false);
        m_indicatorFrame->setVisible(false);
    }
    const int height = (m_code == KindDishes || m_code == KindFoodNorms || m_code == KindProducts) ? 8500 : 6500;
    const QSize size(Twips::toPixelsX(13000), Twips::toPixelsY(height));
    new ArrangedLayout(this, size, QSize(Twips::toPixelsX(7200), Twips::toPixelsY(4500)));
    resize(size);
    refreshOnActivation();
}

ListWindowWidget::~ListWindowWidget()
{
    if (!m_unloaded)
        finishClosing();
}

void ListWindowWidget::buildControls()
{
    m_toolbar = new QToolBar(this);
    m_toolbar->setObjectName(QStringLiteral("Toolbar1"));
    m_toolbar->setIconSize(QSize(16, 16));
    // A window narrower than its buttons shows the rest in rows under the first, never behind "››".
    m_toolbarRows = new ToolBarRows(m_toolbar);
    connect(m_toolbarRows, &ToolBarRows::rowsChanged, this, [this] { layOutControls(); });

    m_filterFrame = new QFrame(this);
    m_filterFrame->setObjectName(QStringLiteral("Рамка4"));
    auto* strip = new QHBoxLayout(m_filterFrame);
    strip->setContentsMargins(0, 0, 0, 0);
    for (int i = 0; i < 2; ++i) {
        m_filters[i] = new ComboBoxControl(m_filterFrame, true);
        m_filters[i]->setObjectName(QStringLiteral("Cm1_%1").arg(i));
        m_filters[i]->setMinimumWidth(Twips::toPixelsX(i == 0 ? 2985 : 1900));
        AttachComboAutoComplete(*m_filters[i]);
        m_filters[i]->installEventFilter(this);
        if (m_filters[i]->lineEdit())
            m_filters[i]->lineEdit()->installEventFilter(this);
        connect(m_filters[i], &QComboBox::currentIndexChanged, this, [this, i](int) {
            if (!m_filling)
                applyFilterChoice(i);
        });
        connect(m_filters[i], &ComboBoxControl::textTyped, this, [this, i] { applyTypedFilter(i); });
        strip->addWidget(m_filters[i]);
    }
    const QString tips[2] = {QStringLiteral("Начало периода"), QStringLiteral("Конец периода")};
    for (int i = 0; i < 2; ++i) {
        m_pickers[i] = new QDateEdit(m_filterFrame);
        m_pickers[i]->setObjectName(i == 0 ? QStringLiteral("DTPicker2") : QStringLiteral("DTPicker3"));
        m_pickers[i]->setCalendarPopup(true);
        m_pickers[i]->setDisplayFormat(QStringLiteral("dd.MM.yyyy"));
        m_pickers[i]->setToolTip(tips[i]);
        GuardTypedDates(m_pickers[i]);
        connect(m_pickers[i], &QDateEdit::dateChanged, this, [this] {
            if (ListFilters(m_code).bothPickers)
                SaveJournalPeriod(m_code, {m_pickers[0]->date(), m_pickers[1]->date()}, QDate::currentDate());
            ref();
        });
        strip->addWidget(m_pickers[i]);
    }
    buildToolbar();

    m_master = new ListViewControl(this);
    m_master->setObjectName(QStringLiteral("Спр"));
    m_detail = new ListViewControl(this);
    m_detail->setObjectName(QStringLiteral("Спр2"));
    m_detail->setVisible(false);
    m_searchRows = std::make_unique<ListViewSearchRows>(*m_master);
    for (ListViewControl* lv : {m_master, m_detail}) {
        lv->installEventFilter(this);
        lv->setContextMenuPolicy(Qt::CustomContextMenu);
        connect(lv, &QWidget::customContextMenuRequested, this, [this] { ShowActionsPopup(); });
    }
    connect(m_master, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem* item, int) {
        masterClick();
        fillDetailOfRow(m_master->indexOfTopLevelItem(item) + 1);
    });
    connect(m_master, &QTreeWidget::itemDoubleClicked, this, [this] { masterDoubleClick(); });
    connect(m_master, &ListViewControl::columnClicked, this, [this](int c) { masterColumnClick(c); });
    connect(m_detail, &QTreeWidget::itemClicked, this, [this] { detailClick(); });
    connect(m_detail, &QTreeWidget::itemDoubleClicked, this, [this] { detailDoubleClick(); });
    connect(m_detail, &ListViewControl::columnClicked, this, [this](int c) { detailColumnClick(c); });
    // The next page of a long detail list is read as the list reaches its end.
    connect(m_detail->verticalScrollBar(), &QScrollBar::valueChanged, this, [this](int value) {
        if (m_detailMore && value >= m_detail->verticalScrollBar()->maximum())
            fillMoreDetailRows(false);
    });

    m_tabs = new QTabBar(this);
    m_tabs->setObjectName(QStringLiteral("TS"));
    const std::pair<const char16_t*, const char16_t*> tabs[] = {
        {u"План-меню", u"Показатели за весь период плана-меню"},
        {u"", u"Показатели за выбранный день плана-меню"},
        {u"", u"Показатели за выбранный прием пищи плана-меню"}};
    for (const auto& [caption, tip] : tabs) {
        const int i = m_tabs->addTab(QString::fromUtf16(caption));
        m_tabs->setTabToolTip(i, QString::fromUtf16(tip));
    }
    connect(m_tabs, &QTabBar::tabBarClicked, this, [this](int index) {
        m_tabs->setCurrentIndex(index);
        FillPlanMenuIndicators();
    });
    m_indicatorFrame = new QFrame(this);
    m_indicatorFrame->setObjectName(QStringLiteral("Frame1"));
    m_indicators = new ListViewControl(m_indicatorFrame);
    m_indicators->setObjectName(QStringLiteral("Справ"));
    m_costCheck = new QCheckBox(QStringLiteral("Рассчитать стоимость"), m_indicatorFrame);
    m_costCheck->setObjectName(QStringLiteral("Check1"));
}

void ListWindowWidget::buildToolbar()
{
    for (const ListToolButton& b : ListToolButtons()) {
        const QString key = QString::fromUtf16(b.key);
        QAction* action = nullptr;
        if (b.kind == ListToolButton::Separator) {
            action = m_toolbar->addSeparator();
        } else if (b.kind == ListToolButton::Placeholder) {
            action = m_toolbar->addAction(QString());
            action->setEnabled(false);
        } else {
            action = m_toolbar->addAction(buttonIcon(b.picture), QString());
            action->setToolTip(QString::fromUtf16(b.tooltip));
            connect(action, &QAction::triggered, this, [this, key] { runToolbarCommand(key); });
        }
        action->setObjectName(key);
        if (b.kind == ListToolButton::DropDown) {
            m_printMenu = new QMenu(this);
            for (const PrintMenuItem& item : PrintDropDownItems()) {
                const QString itemKey = QString::fromUtf16(item.key);
                QAction* a = itemKey.isEmpty() ? m_printMenu->addSeparator()
                                               : m_printMenu->addAction(QString::fromUtf16(item.text));
                a->setObjectName(itemKey);
                a->setVisible(false);
                if (!itemKey.isEmpty())
                    connect(a, &QAction::triggered, this, [this, itemKey] {
                        if (listOperations().PrintMenuItem)
                            listOperations().PrintMenuItem(*this, itemKey);
                    });
            }
            action->setMenu(m_printMenu);
            if (auto* button = qobject_cast<QToolButton*>(m_toolbar->widgetForAction(action)))
                button->setPopupMode(QToolButton::MenuButtonPopup);
        }
    }
}

QAction* ListWindowWidget::button(const QString& key) const
{
    return m_toolbarRows->action(key);
}

QAction* ListWindowWidget::printMenuItem(const QString& key) const
{
    for (QAction* a : m_printMenu->actions())
        if (a->objectName() == key)
            return a;
    return nullptr;
}

bool ListWindowWidget::available(const QString& key) const
{
    return IsListActionAvailable(ListActionFor(key, m_code), m_code, listOperations());
}

void ListWindowWidget::shapeToolbar()
{
    // The filter strip takes the place of the placeholder that keeps room for it.
    const QString place = m_code == KindFoodNorms ? QStringLiteral("keySepAll") : QStringLiteral("keyPl");
    QAction* placeholder = button(place);
    m_filterFrameAction = m_toolbar->insertWidget(placeholder, m_filterFrame);
    m_filterFrameAction->setObjectName(QStringLiteral("Рамка4"));
    for (const ListToolButton& b : ListToolButtons()) {
        const QString key = QString::fromUtf16(b.key);
        QAction* a = button(key);
        const bool shown = IsListButtonShown(key, m_code);
        if (b.kind == ListToolButton::Placeholder) {
            a->setVisible(false);
            continue;
        }
        a->setVisible(shown);
        if (b.kind != ListToolButton::Separator)
            a->setToolTip(ListButtonTooltip(key, m_code));
    }
    m_filterFrameAction->setVisible(m_code != KindMeals);
    for (int i = 0; i < static_cast<int>(PrintDropDownItems().size()); ++i)
        m_printMenu->actions().at(i)->setVisible(IsPrintItemShown(i, m_code));
    if (!m_setup.keyDelAllTooltip.isEmpty())
        button(QStringLiteral("keyDelAll"))->setToolTip(m_setup.keyDelAllTooltip);
    updateCommandStates();
    button(QStringLiteral("keyFind"))->setEnabled(false);
}

// A button is enabled only when its command can run here.
void ListWindowWidget::updateCommandStates()
{
    for (const ListToolButton& b : ListToolButtons()) {
        if (b.kind != ListToolButton::Button && b.kind != ListToolButton::DropDown)
            continue;
        const QString key = QString::fromUtf16(b.key);
        if (key == QLatin1String("keyFind"))
            continue;
        bool on = available(key);
        if (key == QLatin1String("PrintV"))
            on = IsPrintDropDownEnabled(m_code) && (on || listOperations().PrintMenuItem);
        button(key)->setEnabled(on);
    }
    for (QAction* a : m_printMenu->actions())
        if (!a->isSeparator())
            a->setEnabled(bool(listOperations().PrintMenuItem));
}

void ListWindowWidget::finishClosing()
{
    m_unloaded = true;
    if (MainWindowHost* host = MainWindowHost::instance())
        host->actionsMenuChanged();
    if (MainWindowHost* host = MainWindowHost::instance())
        host->setSearchItemsEnabled(false);
    QList<QWidget*> windows = WindowRouter::loadedWindows();
    for (QWidget* w : QApplication::topLevelWidgets())
        if (!windows.contains(w))
            windows.append(w);
    for (QWidget* w : windows) {
        if (w == this || (w->objectName() != StoredWindowNames::of("RecordDialogWidget") && w->objectName() != StoredWindowNames::of("StoreDocumentWindow")))
            continue;
        w->close();
        w->deleteLater();
    }
    emit unloaded();
}

void ListWindowWidget::closeEvent(QCloseEvent* event)
{
    if (!m_unloaded)
        finishClosing();
    QWidget::closeEvent(event);
}

void ListWindowWidget::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (auto* sub = qobject_cast<QMdiSubWindow*>(parentWidget())) {
        if (!sub->property("korvelListActivation").toBool()) {
            sub->setProperty("korvelListActivation", true);
            connect(sub, &QMdiSubWindow::windowStateChanged, this, [this](Qt::WindowStates before, Qt::WindowStates now) {
                const bool was = before.testFlag(Qt::WindowActive);
                const bool is = now.testFlag(Qt::WindowActive);
                if (is && !was)
                    refreshOnActivation();
                else if (was && !is && !m_unloaded)
                    saveFilterChoices();
            });
            // The area activates a new sub-window before its list is shown: that first activation was
            // not heard, and it is the one that loads the rows.
            if (sub->windowState().testFlag(Qt::WindowActive))
                refreshOnActivation();
        }
    }
    layOutControls();
}

void ListWindowWidget::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    // A list shown on its own (modally, while products are short) activates as a top-level window.
    if (event->type() == QEvent::ActivationChange && isWindow() && !m_unloaded) {
        if (isActiveWindow())
            refreshOnActivation();
        else
            saveFilterChoices();
    }
}

// ---- layout ---------------------------------------------------------------------------------------

void ListWindowWidget::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    layOutControls();
}

void ListWindowWidget::sizeColumns(ListViewControl& lv, const ColumnSet& columns)
{
    const int width = Twips::fromPixelsX(lv.viewport()->width() > 0 ? lv.width() : 0);
    for (size_t i = 0; i < columns.size(); ++i)
        lv.setColumnWidthTwips(static_cast<int>(i) + 1, ListColumnWidth(width, columns[i].divisor, columns[i].minWidth));
    widenToTexts(lv);
}

void ListWindowWidget::widenToTexts(ListViewControl& lv)
{
    // A column is widened to its texts up to a third of the list, so that the others stay in sight.
    lv.widenColumnsToTexts(std::max(lv.viewport()->width() / 3, lv.fontMetrics().averageCharWidth() * 12));
}

void ListWindowWidget::layOutControls()
{
    if (!m_master)
        return;
    m_toolbar->move(0, 0);
    const int toolbarHeight = m_toolbarRows->arrange(width());
    // The lists start under the toolbar's rows; their arithmetic is in twips from the last row's bottom.
    const int top = Twips::fromPixelsY(toolbarHeight) - 400;
    const int w = Twips::fromPixelsX(width());
    const int h = Twips::fromPixelsY(height()) - top;
    auto place = [top](QWidget* widget, const std::optional<QRect>& r) {
        if (!r)
            return;
        widget->setGeometry(Twips::toPixelsX(r->left()), Twips::toPixelsY(r->top() + top), Twips::toPixelsX(r->width()),
                            Twips::toPixelsY(r->height()));
    };
    if (!m_tabs->isVisible() && m_code != KindPlanMenu) {
        const ListGeometry g = ListLayoutWithoutTabs(m_code, w, h);
        place(m_master, g.master);
        sizeColumns(*m_master, m_setup.master);
        m_master->setVisible(true);
        if (g.hasDetail) {
            place(m_detail, g.detail);
            sizeColumns(*m_detail, m_setup.detail);
            m_detail->setVisible(true);
        }
    } else {
        const IndicatorGeometry g = ListLayoutWithTabs(w, h);
        place(m_master, g.master);
        place(m_detail, g.detail);
        place(m_tabs, g.tabs);
        place(m_indicatorFrame, g.frame);
        sizeColumns(*m_master, m_setup.master);
        sizeColumns(*m_detail, m_setup.detail);
        m_indicators->setGeometry(0, 0, m_indicatorFrame->width(), std::max(0, m_indicatorFrame->height() - Twips::toPixelsY(300)));
        sizeColumns(*m_indicators, m_indicatorColumns);
        m_costCheck->move(0, m_indicators->height() + Twips::toPixelsY(50));
        m_master->setVisible(true);
        m_detail->setVisible(true);
    }
    if (m_code == KindProducts && appState().gotoProductMode)
        positionOnProduct();
}

