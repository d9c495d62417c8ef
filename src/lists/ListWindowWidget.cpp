#include "lists/ListWindowWidget.h"
#include "data/common/StoredWindowNames.h"
#include "platform/core/ToolbarIcons.h"

#include "data/common/ActionLog.h"
#include "data/common/AppState.h"
#include "data/common/DbAccess.h"
#include "data/common/ListCatalogue.h"
#include "data/common/MainWindowHost.h"
#include "data/common/WindowCodes.h"
#include "data/common/WindowRouter.h"
#include "data/views/ComboAutoComplete.h"
#include "data/views/ComboSearchSections.h"
#include "data/views/ListViewSearchRows.h"
#include "data/views/ListViews.h"
#include "data/views/SearchState.h"
#include "logic/lists/ListCommands.h"
#include "logic/lists/ListFilters.h"
#include "logic/planning/InstitutionKind.h"
#include "logic/lists/ListLayout.h"
#include "platform/controls/ArrangedLayout.h"
#include "logic/lists/ListOperations.h"
#include "logic/lists/ListQueryBuilder.h"
#include "logic/lists/ListToolbar.h"
#include "logic/lists/MasterRows.h"
#include "logic/lists/PlanMenuIndicators.h"
#include "platform/controls/ComboBoxControl.h"
#include "platform/controls/ListViewControl.h"
#include "platform/controls/TypedDate.h"
#include "platform/core/Messages.h"
#include "platform/core/Settings.h"
#include "platform/core/StatusReporter.h"
#include "platform/core/Twips.h"
#include "platform/db/Database.h"
#include "platform/db/JetFunctions.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QCursor>
#include <QDateEdit>
#include <QFrame>
#include <QHBoxLayout>
#include <QHash>
#include <QIcon>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QMenu>
#include <QPointer>
#include <QTabBar>
#include <QTimer>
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

void setMenuItem(const QString& name, std::optional<bool> visible, std::optional<bool> enabled)
{
    MainWindowHost* host = MainWindowHost::instance();
    if (!host)
        return;
    if (QAction* item = host->menuItem(name)) {
        if (visible)
            item->setVisible(*visible);
        if (enabled)
            item->setEnabled(*enabled);
    }
}


long long numberIn(const QString& text)
{
    return static_cast<long long>(db::JetFunctions::val(QStringLiteral("0") + text));
}

bool isDetailCode(int code)
{
    return code == KindDishes || code == KindRecipes || code == KindOutputs || code == KindFoodNorms
        || code == KindVitaminContents || code == KindReplacements || code == KindStoreBalances;
}

// Codes whose toolbar commands act on the detail list, with the selected master row as the owner.
bool commandsOnDetail(int code)
{
    return code == KindStoreBalances || code == KindReplacements || code == KindVitaminContents
        || code == KindRecipes || code == KindOutputs;
}

const char* const kMenuKeys[][2] = {{"mnuDS1", "keyAdd"}, {"mnuDS2", "keyEdit"}, {"mnuDS3", "keyCopy"}, {"mnuDS4", "keyDel"}};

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
    Form_Activate();
}

ListWindowWidget::~ListWindowWidget()
{
    if (!m_unloaded)
        Form_Unload();
}

void ListWindowWidget::buildControls()
{
    m_toolbar = new QToolBar(this);
    m_toolbar->setObjectName(QStringLiteral("Toolbar1"));
    m_toolbar->setIconSize(QSize(16, 16));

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
                Cm1_Click(i);
        });
        connect(m_filters[i], &ComboBoxControl::textTyped, this, [this, i] { Cm1_Change(i); });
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
        Спр_ItemClick(m_master->indexOfTopLevelItem(item) + 1);
    });
    connect(m_master, &QTreeWidget::itemDoubleClicked, this, [this] { masterDoubleClick(); });
    connect(m_master, &ListViewControl::columnClicked, this, [this](int c) { masterColumnClick(c); });
    connect(m_detail, &QTreeWidget::itemClicked, this, [this] { detailClick(); });
    connect(m_detail, &QTreeWidget::itemDoubleClicked, this, [this] { detailDoubleClick(); });
    connect(m_detail, &ListViewControl::columnClicked, this, [this](int c) { detailColumnClick(c); });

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
            connect(action, &QAction::triggered, this, [this, key] { Toolbar1_ButtonClick(key); });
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
    for (QAction* a : m_toolbar->actions())
        if (a->objectName() == key)
            return a;
    return nullptr;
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

void ListWindowWidget::Form_Unload()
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
        Form_Unload();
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
                    Form_Activate();
                else if (was && !is && !m_unloaded)
                    Form_Deactivate();
            });
            // The area activates a new sub-window before its list is shown: that first activation was
            // not heard, and it is the one that loads the rows.
            if (sub->windowState().testFlag(Qt::WindowActive))
                Form_Activate();
        }
    }
    Form_Resize();
}

void ListWindowWidget::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    // A list shown on its own (modally, while products are short) activates as a top-level window.
    if (event->type() == QEvent::ActivationChange && isWindow() && !m_unloaded) {
        if (isActiveWindow())
            Form_Activate();
        else
            Form_Deactivate();
    }
}

// ---- activation and filters -----------------------------------------------------------------------

void ListWindowWidget::setMainMenuItems()
{
    for (const auto& pair : kMenuKeys)
        setMenuItem(QString::fromLatin1(pair[0]), std::nullopt, available(QString::fromLatin1(pair[1])));
}

bool ListWindowWidget::Form_Activate()
{
    AppState& s = appState();
    const ListFilterSpec spec = ListFilters(m_code);
    // 1. The main window's menu as a list window needs it.
    MainWindowHost::showActionsMenu(actionsMenuName());
    if (MainWindowHost* host = MainWindowHost::instance())
        host->setSearchItemsEnabled(true);
    setMenuItem(QStringLiteral("mnuDS0"), false, std::nullopt);
    setMenuItem(QStringLiteral("mnuDS00"), false, std::nullopt);
    StatusReporter::current().setStatusText(QString());

    // 2. A second activation within the same second (the window system's activation that follows an
    // explicit call) reloads the list but does not refill the filters.
    const QTime now = QTime::currentTime();
    const QTime second(now.hour(), now.minute(), now.second());
    if (second != m_lastActivationTime) {
        // 6 (first, so that a list the restored filter fills reads its balances at today's date).
        if (m_firstActivation) {
            m_firstActivation = false;
            m_pickers[0]->setVisible(spec.bothPickers || spec.balanceDate);
            m_pickers[1]->setVisible(spec.bothPickers);
            if (spec.balanceDate) {
                m_pickers[0]->blockSignals(true);
                m_pickers[0]->setDate(QDate::currentDate());
                m_pickers[0]->blockSignals(false);
                m_pickers[0]->setFocus();
            }
        }
        // The filters chosen again here fill the rows once, below, not on each choice.
        m_restoringFilters = true;
        refillFilters();                                   // 3
        if (spec.restoreFirst && !s.skipListRefresh)       // 4
            restoreFirstFilter();
        else if (s.skipListRefresh && (m_code == KindRecipes || m_code == KindOutputs))
            chooseFilterKey(0, static_cast<int>(numberIn(
                                   DbLookupValue(QStringLiteral("select * from card_recipes where id=?;"),
                                                 QStringLiteral("id_type_meal"), {s.changedCardId})
                                       .toString())));
        if (spec.firstList < 0 || spec.hideFirstAfter)
            m_filters[0]->setVisible(false);
        if (spec.secondList >= 0) {                        // 5
            if (!s.skipListRefresh)
                restoreSecondFilter();
            else if (m_code == KindRecipes || m_code == KindOutputs)
                chooseFilterKey(1, DatabaseInstitutionKind());
            m_filters[1]->setVisible(true);
        } else {
            m_filters[1]->setVisible(false);
        }
        m_restoringFilters = false;
        m_listLoading = true;                              // 7
        masterClick();
        m_listLoading = false;
    }
    // 8. Plan days: a menu type without days asks for their number.
    if (m_code == KindPlanDays) {
        if (const auto type = filterKey(0); type && listOperations().CreatePlanDays)
            listOperations().CreatePlanDays(*type, 0);
    }
    // 9. Journals: the period first in the tab order, before the list.
    if (spec.bothPickers) {
        setTabOrder(m_pickers[0], m_pickers[1]);
        setTabOrder(m_pickers[1], m_master);
    }
    // 10. Reload, selecting the rows that were selected. The window system's activation that follows
    // the opening, before the window was left, finds the rows the opening filled: they are not read
    // again, however long the opening took.
    const bool filledAtOpen = m_filledAtOpen;
    const bool filterChosen = std::exchange(m_fillDeferred, false);
    m_filledAtOpen = false;
    if (!m_loadInProgress) {
        if (!filledAtOpen)
            ref();
        reselectSaved();
    } else if (filterChosen) {
        // The opening: a restored filter fills the rows.
        ref();
        resetSearchToList();
        m_filledAtOpen = true;
    }
    m_loadInProgress = false;                              // 11
    // Every list opens with the focus on its list and a row current, the first unless one was chosen:
    // Enter opens it, the arrows move and the commands on the selected row act at once.
    if (std::exchange(m_focusListAtOpen, false)) {
        if (m_master->currentRow() < 1 && m_master->rowCount() > 0) {
            m_master->setCurrentRow(1);
            m_master->setRowSelected(1, true);
        }
        // The focus the window itself is given (as it opens, as it becomes active again) goes to the list.
        setFocusProxy(m_master);
        m_master->setFocus();
    }
    if (m_code == KindDishes && s.gotoProductMode)         // 12
        GoToDetailRowRecord();
    if (m_code == KindProducts && s.gotoProductMode)       // 13
        positionOnProduct();
    setMainMenuItems();                                    // 14
    m_lastActivationTime = second;                         // 15
    return true;
}

void ListWindowWidget::reselectSaved()
{
    if (m_masterSelectedIndex != 0) {
        for (int row = 1; row <= m_master->rowCount(); ++row) {
            const bool chosen = row == m_masterSelectedIndex;
            m_master->setRowSelected(row, chosen);
            if (chosen) {
                m_master->setCurrentRow(row);
                m_master->ensureRowVisible(row);
            }
        }
        if (m_detailSelectedIndex != 0 && m_master->currentRow() > 0) {
            FillDetailList();
            for (int row = 1; row <= m_detail->rowCount(); ++row) {
                const bool chosen = row == m_detailSelectedIndex;
                m_detail->setRowSelected(row, chosen);
                if (chosen) {
                    m_detail->setCurrentRow(row);
                    m_detail->ensureRowVisible(row);
                }
            }
        }
    }
    // A new tech card: the outputs and recipes windows select it once it is in the list.
    AppState& s = appState();
    if ((m_code == KindRecipes || m_code == KindOutputs) && s.cardChanged) {
        const QString name = DbLookupValue(QStringLiteral("select * from card_recipes where id=?;"), QStringLiteral("cname"),
                                           {s.changedCardId})
                                 .toString();
        for (int row = 1; row <= m_master->rowCount(); ++row) {
            if (m_master->text(row, 4) != name)
                continue;
            m_master->clearSelection();
            m_master->setCurrentRow(row);
            m_master->setRowSelected(row, true);
            m_master->ensureRowVisible(row);
            break;
        }
        s.cardChanged = false;
        FillDetailList();
    }
}

void ListWindowWidget::setPeriod(const JournalPeriod& period)
{
    for (int i = 0; i < 2; ++i) {
        m_pickers[i]->blockSignals(true);
        m_pickers[i]->setDate(i == 0 ? period.start : period.end);
        m_pickers[i]->blockSignals(false);
    }
}

bool ListWindowWidget::showSavedRecord(long long recordId)
{
    // Lists without a period are reloaded by whoever changed them, as they know which owner to choose.
    if (m_unloaded || !ListFilters(m_code).bothPickers)
        return false;
    QString widened;
    {
        const QDate day = JournalRecordDate(m_code, recordId);
        const JournalPeriod shown{m_pickers[0]->date(), m_pickers[1]->date()};
        const JournalPeriod wide = WidenedJournalPeriod(shown, day);
        if (wide.start != shown.start || wide.end != shown.end) {
            setPeriod(wide);
            SaveJournalPeriod(m_code, wide, QDate::currentDate());
            const QString format = QStringLiteral("dd.MM.yyyy");
            widened = QStringLiteral("Период журнала расширен (") + wide.start.toString(format) + QStringLiteral(" - ") +
                      wide.end.toString(format) + QStringLiteral("), чтобы показать сохраненную запись от ") +
                      day.toString(format) + QStringLiteral(".");
        }
    }
    ref();
    selectRowById(recordId);
    if (!widened.isEmpty())
        StatusReporter::current().setStatusText(widened);
    return true;
}

QString ListWindowWidget::actionsMenuName() const
{
    return m_unloaded ? QString() : QStringLiteral("mnuDeySpr");
}

void ListWindowWidget::Form_Deactivate()
{
    m_filledAtOpen = false;   // coming back reads the rows again
    SaveSetting(QStringLiteral("User"), SavedFirstChoiceKey(m_code), QString::number(m_filters[0]->currentIndex()));
    if (m_code == KindDishes || m_code == KindRecipes || m_code == KindOutputs || m_code == KindTechCards)
        SaveSetting(QStringLiteral("User"), SavedSecondChoiceKey(m_code), QString::number(m_filters[1]->currentIndex()));
}

void ListWindowWidget::refillFilters()
{
    const ListFilterSpec spec = ListFilters(m_code);
    m_filling = true;
    if (spec.firstList >= 0 && spec.refillFirst) {
        FillList(*m_filters[0], spec.firstList);
        m_filters[0]->setCurrentIndex(-1);
        m_filters[0]->setToolTip(spec.firstTooltip);
    }
    if (spec.secondList >= 0) {
        FillList(*m_filters[1], spec.secondList);
        m_filters[1]->setCurrentIndex(-1);
        m_filters[1]->setToolTip(spec.secondTooltip);
    }
    m_filling = false;
}

void ListWindowWidget::restoreFirstFilter()
{
    const QString saved = GetSetting(QStringLiteral("User"), SavedFirstChoiceKey(m_code));
    // The plan days open on the institution's own plan-menu until the user has chosen one.
    if (m_code == KindPlanDays && saved.trimmed().isEmpty() && chooseFilterKey(0, static_cast<int>(DatabaseFirstMenuType())))
        return;
    const int n = ClampSavedIndex(ReadSavedIndex(saved), m_filters[0]->count());
    if (n != m_filters[0]->currentIndex())
        m_filters[0]->setCurrentIndex(n);
}

void ListWindowWidget::restoreSecondFilter()
{
    const int n = ClampSavedIndex(InstitutionKindToOpen(GetSetting(QStringLiteral("User"), SavedSecondChoiceKey(m_code))),
                                  m_filters[1]->count());
    if (n != m_filters[1]->currentIndex())
        m_filters[1]->setCurrentIndex(n);
}

void ListWindowWidget::Cm1_Click(int index)
{
    SaveSetting(QStringLiteral("User"), index == 0 ? SavedFirstChoiceKey(m_code) : SavedSecondChoiceKey(m_code),
                QString::number(m_filters[index]->currentIndex()));
    // The store-balance list hands the chosen store on by its id, as the store documents read it.
    if (m_code == KindStoreBalances && index == 0)
        appState().currentStoreId = filterKey(0).value_or(0);
    if (m_restoringFilters) {
        m_fillDeferred = true;
        return;
    }
    ref();
    resetSearchToList();
    if (m_code == KindProducts && appState().gotoProductMode) {
        m_master->setFocus();
        AppState& s = appState();
        for (int row = 1; row <= m_master->rowCount(); ++row) {
            const bool hit = masterRowId(row) == s.gotoProductId;
            m_master->setRowSelected(row, hit);
            if (hit)
                m_master->ensureRowVisible(row);
        }
    }
}

void ListWindowWidget::Cm1_Change(int index)
{
    // Completion selects a matching item, which runs the choice handling.
    if (m_filters[index]->currentIndex() < 0 || m_filters[index]->currentText() != m_filters[index]->itemText(m_filters[index]->currentIndex())) {
        const int exact = m_filters[index]->findText(m_filters[index]->currentText(), Qt::MatchExactly | Qt::MatchCaseSensitive);
        if (exact >= 0)
            m_filters[index]->setCurrentIndex(exact);
    }
}

void ListWindowWidget::resetSearchToList()
{
    if (!appState().searchInProgress)
        searchState().resetForListChange();
}

void ListWindowWidget::positionOnProduct()
{
    AppState& s = appState();
    const int found = m_filters[0]->findKey(static_cast<int>(s.gotoProductGroupId));
    if (found >= 0 && found != m_filters[0]->currentIndex())
        m_filters[0]->setCurrentIndex(found);
    if (m_filters[0]->count() > 0 && m_filters[0]->currentIndex() < 0)
        m_filters[0]->setCurrentIndex(0);
    m_master->setFocus();
    for (int row = 1; row <= m_master->rowCount(); ++row) {
        const bool hit = masterRowId(row) == s.gotoProductId;
        m_master->setRowSelected(row, hit);
        if (hit) {
            m_master->setCurrentRow(row);
            m_master->ensureRowVisible(row);
        }
    }
}

std::optional<int> ListWindowWidget::filterKey(int index) const
{
    const ComboBoxControl* f = m_filters[index];
    if (!f || f->currentIndex() < 0)
        return std::nullopt;
    return f->itemKey(f->currentIndex());
}

QList<QPair<QString, int>> ListWindowWidget::filterItems(int index) const
{
    QList<QPair<QString, int>> items;
    if (const ComboBoxControl* f = m_filters[index])
        for (int i = 0; i < f->count(); ++i)
            items.append({f->itemText(i), f->itemKey(i)});
    return items;
}

bool ListWindowWidget::chooseFilterKey(int index, int key)
{
    const int found = m_filters[index]->findKey(key);
    if (found < 0)
        return false;
    if (found != m_filters[index]->currentIndex())
        m_filters[index]->setCurrentIndex(found);
    return true;
}

int ListWindowWidget::filterCount(int index) const
{
    return m_filters[index] ? m_filters[index]->count() : 0;
}

int ListWindowWidget::filterIndex(int index) const
{
    return m_filters[index] ? m_filters[index]->currentIndex() : -1;
}

QString ListWindowWidget::filterText(int index) const
{
    return m_filters[index] ? m_filters[index]->currentText() : QString();
}

QDate ListWindowWidget::periodStart() const { return m_pickers[0]->date(); }
QDate ListWindowWidget::periodEnd() const { return m_pickers[1]->date(); }

// ---- filling --------------------------------------------------------------------------------------

namespace {

// The rows as the list control takes them, their texts moved.
std::vector<ListViewControl::RowData> rowDataOf(std::vector<ListRow>&& rows)
{
    std::vector<ListViewControl::RowData> data;
    data.reserve(rows.size());
    QString kinds[8];
    for (ListRow& r : rows) {
        ListViewControl::RowData d;
        const int kind = static_cast<int>(r.kind);
        if (kind >= 0 && kind < 8) {
            if (kinds[kind].isEmpty())
                kinds[kind] = QString::number(kind);
            d.key = kinds[kind];
        } else {
            d.key = QString::number(kind);
        }
        d.cells.reserve(r.cells.size());
        for (ListCell& cell : r.cells)
            d.cells.push_back(ListViewControl::Cell{std::move(cell.text), cell.bold, cell.color});
        data.push_back(std::move(d));
    }
    return data;
}

}  // namespace

bool ListWindowWidget::ref()
{
    ++m_fillCount;
    if (m_code == KindFoodNorms)
        TrimNormGroupNames();
    ListQueryInputs in;
    in.filter1 = filterKey(0);
    in.filter2 = filterKey(1);
    in.periodStart = m_pickers[0]->date();
    in.periodEnd = m_pickers[1]->date();
    if (m_code == KindProducts)
        in.productsExist = DbRecordCount(QStringLiteral("select top 1 id from products")) > 0;
    if (const auto sql = MasterListQuery(m_code, in))
        m_masterSource = *sql;
    // The store's balances come from the batch-balance service, the other lists from their source.
    MasterFill fill = m_code == KindStoreBalances && in.filter1 ? StoreBalanceRows(m_setup.master, *in.filter1, in.periodStart)
                                                                : FillMasterRows(m_code, m_setup.master, m_masterSource);
    if (!fill.error.isEmpty())
        WriteLog(QStringLiteral("Список \"") + windowTitle() + QStringLiteral("\" не заполнен: ") + fill.error);
    m_master->setMultiSelect(m_code == KindFoodNorms ? true : m_setup.multiSelect);
    // The rows are put in the list's order before they are shown.
    std::vector<ListViewControl::RowData> rows = rowDataOf(std::move(fill.rows));
    if (const int kind = masterSortKind(); kind >= 0 && m_code != KindFoodNorms)
        SortRowsForListView(*m_master, rows, m_masterSortColumn, m_masterSortDescending, kind, 0);
    m_master->clearRows();
    m_master->appendRows(rows);
    // The topmost row starts selected.
    if (m_master->rowCount() > 0) {
        m_master->clearSelection();
        m_master->setCurrentRow(1);
        m_master->setRowSelected(1, true);
    }
    if (isDetailCode(m_code)) {
        if (m_master->rowCount() > 0)
            FillDetailList();
        else
            m_detail->clearRows();
    }
    if (m_code == KindProducts && appState().gotoProductMode)
        positionOnProduct();
    return true;
}

void ListWindowWidget::showRows(ListViewControl& lv, const std::vector<ListRow>& rows)
{
    lv.clearRows();
    lv.appendRows(rowDataOf(std::vector<ListRow>(rows)));
}

int ListWindowWidget::masterSortKind() const
{
    const int k = m_masterSortColumn - 1;
    if (k < 0 || k >= static_cast<int>(m_setup.master.size()))
        return -1;
    return m_setup.master[static_cast<size_t>(k)].sortKind;
}

void ListWindowWidget::sortMaster()
{
    if (const int kind = masterSortKind(); kind >= 0)
        SortListViewColumn(*m_master, m_masterSortColumn, m_masterSortDescending, kind, 0);
}

long long ListWindowWidget::masterRowId(int row) const
{
    return numberIn(m_master->text(row, m_master->columnCount()));
}

void ListWindowWidget::FillDetailList()
{
    if (m_code == KindTechCards || !isDetailCode(m_code))
        return;
    m_detail->clearRows();
    if (m_master->rowCount() == 0)
        return;
    const int row = m_master->currentRow();
    DetailInputs in;
    in.code = m_code;
    in.recordId = row > 0 ? masterRowId(row) : 0;
    m_detailOwner = in.recordId;
    in.unitId = row > 0 ? numberIn(m_master->text(row, static_cast<int>(m_setup.master.size()) - 1)) : 0;
    in.filter1 = filterKey(0);
    in.filter2 = filterKey(1);
    in.balanceDate = m_pickers[0]->date();
    in.today = QDate::currentDate();
    in.roundingDigits = appState().roundingDigits;
    if (m_code == KindDishes)
        in.seasonalLosses = DbLookupValue(QStringLiteral("select * from INF;"), QStringLiteral("Sezonnost")).toInt() != 0;
    const DetailFill fill = FillDetailRows(in, m_setup.detail);
    if (!fill.error.isEmpty())
        WriteLog(QStringLiteral("Список \"") + windowTitle() + QStringLiteral("\": строки не прочитаны: ") + fill.error);
    if (fill.productsEmpty) {
        Messages::info(QStringLiteral("Сначала заполните справочник продуктов."));
        QTimer::singleShot(0, this, [this] {
            if (auto* sub = qobject_cast<QMdiSubWindow*>(parentWidget()))
                sub->close();
            else
                close();
        });
        return;
    }
    applyMasterMark(fill.mark);
    showRows(*m_detail, fill.rows);
    if (fill.sortAfterFill) {
        const int k = m_detailSortColumn - 1;
        if (m_detailSortColumn != 0 && k >= 0 && k < static_cast<int>(m_setup.detail.size())
            && m_setup.detail[static_cast<size_t>(k)].sortKind >= 0)
            SortListViewColumn(*m_detail, m_detailSortColumn, m_detailSortDescending,
                               m_setup.detail[static_cast<size_t>(k)].sortKind, 0);
        if (isVisible())
            m_master->setFocus();
    }
}

void ListWindowWidget::applyMasterMark(const MasterMark& mark)
{
    if (!mark.apply)
        return;
    const int last = static_cast<int>(m_setup.master.size()) - 1;
    for (int row = 1; row <= m_master->rowCount(); ++row) {
        if (mark.keepNormGroups && m_master->rowKey(row) == QString::number(static_cast<int>(RowKind::NormGroup)))
            continue;
        const bool shown = mark.recordId > 0 && masterRowId(row) == mark.recordId;
        for (int k = 1; k <= last; ++k) {
            if (!mark.allColumns && m_setup.master[static_cast<size_t>(k)].divisor <= 0
                && m_setup.master[static_cast<size_t>(k)].minWidth <= 0)
                continue;
            m_master->setTextColor(row, k + 1, shown ? ListColors::red() : QColor(Qt::black));
            m_master->setBold(row, k + 1, shown);
        }
    }
}

// ---- layout ---------------------------------------------------------------------------------------

void ListWindowWidget::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    Form_Resize();
}

void ListWindowWidget::sizeColumns(ListViewControl& lv, const ColumnSet& columns)
{
    const int width = Twips::fromPixelsX(lv.viewport()->width() > 0 ? lv.width() : 0);
    for (size_t i = 0; i < columns.size(); ++i)
        lv.setColumnWidthTwips(static_cast<int>(i) + 1, ListColumnWidth(width, columns[i].divisor, columns[i].minWidth));
}

void ListWindowWidget::Form_Resize()
{
    if (!m_master)
        return;
    const int toolbarHeight = m_toolbar->sizeHint().height();
    m_toolbar->setGeometry(0, 0, width(), toolbarHeight);
    // The lists start under the toolbar row; their arithmetic is in twips from that row's bottom.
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

// ---- selection, keys, sorting, status -------------------------------------------------------------

void ListWindowWidget::ShowListStatus(ListViewControl& lv)
{
    if (lv.rowCount() == 0 || lv.currentRow() <= 0)
        return;
    StatusReporter::current().setStatusText(
        ListStatusText(lv.currentRow(), lv.rowCount(), lv.isMultiSelect(), static_cast<int>(lv.selectedRows().size())));
}

void ListWindowWidget::masterClick()
{
    ShowListStatus(*m_master);
    const int row = m_master->currentRow();
    if (!m_listLoading && row > 0)
        m_masterSelectedIndex = row;
    if (!appState().searchInProgress)
        searchState().resetToRow(row > 0 ? row : searchState().searchStartPosition);
}

void ListWindowWidget::masterKeyUp(int key)
{
    // Whatever key moved the selection (arrows, pages, Home, End, a typed letter), the detail list
    // follows the row the keyboard left selected, as it follows a click.
    const int row = m_master->currentRow();
    if (isDetailCode(m_code) && row > 0 && masterRowId(row) != m_detailOwner)
        FillDetailList();
    if (key != Qt::Key_Up && key != Qt::Key_Down)
        return;
    ShowListStatus(*m_master);
    if (!appState().searchInProgress && m_master->currentRow() > 0)
        searchState().resetToRow(m_master->currentRow());
}

void ListWindowWidget::detailClick()
{
    ShowListStatus(*m_detail);
    if (m_detail->currentRow() > 0)
        m_detailSelectedIndex = m_detail->currentRow();
    if (m_code == KindDishes || m_code == KindRecipes)
        UpdateDetailRowCommands();
}

void ListWindowWidget::detailKeyUp(int key)
{
    if (key != Qt::Key_Up && key != Qt::Key_Down)
        return;
    ShowListStatus(*m_detail);
    if (m_code == KindDishes || m_code == KindRecipes)
        UpdateDetailRowCommands();
}

void ListWindowWidget::Спр_ItemClick(int row)
{
    if (row < 1 || !isDetailCode(m_code))
        return;
    if (m_master->currentRow() != row)
        m_master->setCurrentRow(row);
    FillDetailList();
}

void ListWindowWidget::SetIds()
{
    AppState& s = appState();
    if (m_master->rowCount() == 0) {
        s.currentRecordId = -1;
        return;
    }
    const int row = m_master->currentRow();
    if (row > 0)
        s.currentRecordId = masterRowId(row);
}

bool ListWindowWidget::eventFilter(QObject* watched, QEvent* event)
{
    const bool press = event->type() == QEvent::KeyPress;
    const bool release = event->type() == QEvent::KeyRelease;
    if ((press || release) && (watched == m_master || watched == m_detail)) {
        auto* key = static_cast<QKeyEvent*>(event);
        const bool inDetail = watched == m_detail;
        if (release) {
            if (inDetail)
                detailKeyUp(key->key());
            else
                masterKeyUp(key->key());
            return false;
        }
        const int k = key->key();
        if (!inDetail && m_code == KindFoodNorms && (k == Qt::Key_Up || k == Qt::Key_Down))
            return false;
        const bool handled = k == Qt::Key_Insert || k == Qt::Key_Return || k == Qt::Key_Enter || k == Qt::Key_F9
            || k == Qt::Key_Delete || k == Qt::Key_Escape;
        if (handled) {
            HandleListKey(k, key->modifiers() & ~Qt::KeypadModifier, inDetail);
            return true;
        }
        return false;
    }
    if (press) {
        for (int i = 0; i < 2; ++i) {
            if (watched != m_filters[i] && watched != m_filters[i]->lineEdit())
                continue;
            auto* key = static_cast<QKeyEvent*>(event);
            if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) && (key->modifiers() & ~Qt::KeypadModifier) == 0) {
                m_master->setFocus();
                return true;
            }
        }
    }
    return QWidget::eventFilter(watched, event);
}

void ListWindowWidget::HandleListKey(int key, Qt::KeyboardModifiers modifiers, bool inDetail)
{
    if (modifiers != Qt::NoModifier)
        return;
    const ListOperations& op = listOperations();
    const int c = m_code;
    const bool detailFirst = c == KindRecipes || c == KindOutputs || c == KindVitaminContents || c == KindReplacements
        || c == KindStoreBalances;
    switch (key) {
    case Qt::Key_Insert:
        if (op.AddRecord)
            op.AddRecord(*this);
        break;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        if (detailFirst && !inDetail)
            m_detail->setFocus();
        else if (op.EditRecord)
            op.EditRecord(*this, detailFirst ? Which::Detail : Which::Master);
        break;
    case Qt::Key_F9:
        if (op.CopySelectedRecord)
            op.CopySelectedRecord(*this, Which::Master);
        break;
    case Qt::Key_Delete: {
        Which list = inDetail ? Which::Detail : Which::Master;
        if (c == KindRecipes || c == KindOutputs)
            list = Which::Detail;
        else if (c == KindDishes || c == KindFoodNorms)
            list = Which::Master;
        if (op.DeleteSelectedRows)
            op.DeleteSelectedRows(*this, list);
        break;
    }
    case Qt::Key_Escape:
        if (c == KindDishCategories || c == KindDishes || c == KindRecipes || c == KindOutputs || c == KindProducts) {
            if (inDetail)
                m_master->setFocus();
            else if (m_filters[0]->isVisible())
                m_filters[0]->setFocus();
        }
        break;
    default:
        break;
    }
}

void ListWindowWidget::masterColumnClick(int column)
{
    if (m_code == KindMeals || m_code == KindFoodNorms || m_code == KindPlanDays || column < 2)
        return;
    if (column == m_masterSortColumn)
        m_masterSortDescending = !m_masterSortDescending;
    m_masterSortColumn = column;
    sortMaster();
}

void ListWindowWidget::detailColumnClick(int column)
{
    if (m_code == KindDishes || m_code == KindRecipes || m_code == KindOutputs || column < 2)
        return;
    if (column == m_detailSortColumn)
        m_detailSortDescending = !m_detailSortDescending;
    m_detailSortColumn = column;
    const int k = column - 1;
    if (k < static_cast<int>(m_setup.detail.size()) && m_setup.detail[static_cast<size_t>(k)].sortKind >= 0)
        SortListViewColumn(*m_detail, column, m_detailSortDescending, m_setup.detail[static_cast<size_t>(k)].sortKind, 0);
}

void ListWindowWidget::masterDoubleClick()
{
    AppState& s = appState();
    const ListOperations& op = listOperations();
    switch (m_code) {
    case KindDishes:
        s.cardDialogCardId = selectedId(Which::Master);
        s.cardDialogFilterId = filterKey(0).value_or(0);
        s.windowCode = KindTechCard;
        s.copyRecord = false;
        if (op.OpenRecordDialog)
            op.OpenRecordDialog(*this, Which::Master);
        break;
    case KindReplacements:
    case KindRecipes:
    case KindOutputs: {
        const bool products = m_code == KindReplacements;
        const QString question = products
            ? QStringLiteral("Продукты редактируются в справочнике продуктов. Открыть справочник?")
            : QStringLiteral("Блюда редактируются в справочнике технологических карт. Открыть справочник?");
        if (Messages::show(question, MsgIcon::Warning, MsgButtons::YesNo, MsgAnswer::No) != MsgAnswer::Yes)
            return;
        const int target = products ? KindProducts : KindTechCards;
        s.windowCode = target;
        SaveSetting(QStringLiteral("User"), SavedFirstChoiceKey(target), QString::number(m_filters[0]->currentIndex()));
        OpenReferenceWindow(false);
        break;
    }
    case KindVitaminContents:
    case KindStoreBalances:
        break;
    default:
        if (m_master->rowCount() > 0) {
            if (op.EditRecord)
                op.EditRecord(*this, Which::Master);
        } else if (op.AddRecord) {
            op.AddRecord(*this);
        }
        break;
    }
}

void ListWindowWidget::detailDoubleClick()
{
    AppState& s = appState();
    const ListOperations& op = listOperations();
    if (m_code == KindDishes) {
        s.cardDialogCardId = selectedId(Which::Master);
        s.cardDialogFilterId = filterKey(0).value_or(0);
        s.windowCode = KindTechCard;
        OpenReferenceWindow(false);
        const int found = m_filters[0]->findKey(static_cast<int>(s.cardDialogFilterId));
        if (found >= 0 && found != m_filters[0]->currentIndex())
            m_filters[0]->setCurrentIndex(found);
        ref();
        selectRowById(s.cardDialogCardId);
        return;
    }
    if (m_master->rowCount() == 0)
        return;
    if (m_detail->rowCount() > 0) {
        if (op.EditRecord)
            op.EditRecord(*this, Which::Detail);
    } else if (op.AddRecord) {
        op.AddRecord(*this);
    }
}

ListWindow::Which ListWindowWidget::commandList() const
{
    return commandsOnDetail(m_code) ? Which::Detail : Which::Master;
}

long long ListWindowWidget::detailRowRecordId(int row) const
{
    if (row < 1)
        return 0;
    const int n = static_cast<int>(m_setup.detail.size()) - 1;
    // Ingredient rows keep the id of their product or nested dish apart from the row's own id.
    if (m_code == KindDishes)
        return numberIn(m_detail->text(row, n - 2 + 1));
    if (m_code == KindRecipes)
        return numberIn(m_detail->text(row, n - 1 + 1));
    return numberIn(m_detail->text(row, n + 1));
}

QList<long long> ListWindowWidget::selectedIds(Which which) const
{
    QList<long long> ids;
    ListViewControl* lv = which == Which::Master ? m_master : m_detail;
    const int last = static_cast<int>((which == Which::Master ? m_setup.master : m_setup.detail).size());
    for (int row : lv->selectedRows())
        ids << numberIn(lv->text(row, last));
    return ids;
}

long long ListWindowWidget::selectedId(Which which) const
{
    ListViewControl* lv = which == Which::Master ? m_master : m_detail;
    const int row = lv->currentRow();
    if (row < 1)
        return 0;
    const int last = static_cast<int>((which == Which::Master ? m_setup.master : m_setup.detail).size());
    return numberIn(lv->text(row, last));
}

bool ListWindowWidget::selectRowById(long long id)
{
    for (int row = 1; row <= m_master->rowCount(); ++row) {
        if (masterRowId(row) != id)
            continue;
        const bool multi = m_master->isMultiSelect();
        m_master->setMultiSelect(false);
        m_master->clearSelection();
        m_master->setCurrentRow(row);
        m_master->setRowSelected(row, true);
        m_master->ensureRowVisible(row);
        m_master->setMultiSelect(multi);
        FillDetailList();
        return true;
    }
    return false;
}

RowKind ListWindowWidget::detailRowKind(int row) const
{
    if (row < 1 || row > m_detail->rowCount())
        return RowKind::Record;
    return static_cast<RowKind>(m_detail->rowKey(row).toInt());
}

SearchRows& ListWindowWidget::searchRows()
{
    return *m_searchRows;
}

SearchSections* ListWindowWidget::searchSections()
{
    if (ListFilters(m_code).firstList < 0)
        return nullptr;
    if (!m_searchSections)
        m_searchSections = std::make_unique<ComboSearchSections>(*m_filters[0]);
    return m_searchSections.get();
}

// ---- toolbar commands -----------------------------------------------------------------------------

bool ListWindowWidget::bPrint_Click()
{
    if (!listOperations().bPrint_Click)
        return false;
    listOperations().bPrint_Click(*this);
    return true;
}

bool ListWindowWidget::Toolbar1_ButtonClick(const QString& key)
{
    AppState& s = appState();
    const ListOperations& op = listOperations();
    s.copyRecord = false;
    WriteLog(QStringLiteral("Кнопка тулбара  (") + windowTitle() + QStringLiteral(")"));
    if (commandsOnDetail(m_code) && m_master->currentRow() > 0)
        s.parentRecordId = selectedId(Which::Master);
    const Which list = commandList();
    const ListAction action = ListActionFor(key, m_code);
    if (!IsListActionAvailable(action, m_code, op))
        return true;
    using A = ListAction;
    switch (action) {
    case A::Nothing: break;
    case A::CheckMenuRequirementsFound: op.CheckMenuRequirementsFound(*this); break;
    case A::EnableAllVitamins: op.ВключитьВитаминыВсе(*this); break;
    case A::RecalcComposition: {
        if (m_master->currentRow() > 0)
            s.parentRecordId = selectedId(Which::Master);
        const long long id = s.parentRecordId;
        op.sper(*this);
        reselectAfterRecalc(id);
        break;
    }
    case A::OpenFromDishDetail: openFromDishDetail(); break;
    case A::GoToDetailRecord: GoToDetailRowRecord(); break;
    case A::AddRecord: op.AddRecord(*this); break;
    case A::EditRecord: op.EditRecord(*this, list); break;
    case A::RecalcCardCosts:
        op.RecalcCardCosts(*this, filterKey(0).value_or(0));
        ref();
        break;
    case A::CategoryOutputs: op.Выходы(*this); break;
    case A::CopyRecord: op.CopySelectedRecord(*this, list); break;
    case A::CopySeasonalLosses: {
        if (m_filters[0]->currentIndex() < 0) {
            const int exact = m_filters[0]->findText(m_filters[0]->currentText(), Qt::MatchExactly | Qt::MatchCaseSensitive);
            if (exact >= 0)
                m_filters[0]->setCurrentIndex(exact);
        }
        seasonalCopyProductId() = filterKey(0).value_or(0);
        op.CopySeasonalLossesToProduct(*this);
        break;
    }
    case A::CopyNorms: op.CopyNormsToEaterType(*this, filterKey(0).value_or(0)); break;
    case A::CopyOutputs:
        op.CopyOutputsToEaterType(*this);
        ref();
        break;
    case A::CopyReplacements: op.CopyReplacementsToProduct(*this); break;
    case A::CopyDayOrRecipe: op.CopyDayOrRecipe(*this); break;
    case A::AnalyzePlanMenu: {
        const QVariant norms = DbLookupValue(QStringLiteral("select * from INF;"), QStringLiteral("norms"));
        if (norms.toInt() == 0) {
            Messages::warning(QStringLiteral("Выполнить анализ плана-меню на соответствие нормам питания невозможно, так как "
                                             "отключен параметр \"Использовать справочник \"Нормы питания\" в настройках "
                                             "программы."));
            break;
        }
        s.analysisOnCurrentMenu = true;
        StatusReporter::current().setStatusText(QStringLiteral("Идет анализ плана-меню..."));
        op.AnalyzePlanMenuNorms(*this);
        break;
    }
    case A::FillVitaminisationJournal:
        op.FillVitaminisationJournal(*this);
        ref();
        break;
    case A::DeleteRows:
        // Day menus have no detail rows: the command deletes the chosen day menus.
        op.DeleteSelectedRows(*this, m_code == KindDayMenus ? Which::Master : list);
        break;
    case A::Import:
        s.windowCode = m_code;
        if (m_code == KindDishes)
            op.ImportDishes(*this);
        else
            op.Import(*this);
        Form_Activate();
        ref();
        break;
    case A::ExportCards: op.ЭкспортXML(*this); break;
    case A::DeleteAllNorms: op.DeleteAllNorms(*this); break;
    case A::DeletePlanMenu: op.DeletePlanMenu(*this); break;
    case A::PrintFirst: runPrint(true); break;
    case A::PrintSecond: runPrint(false); break;
    case A::MoveUp: op.MoveRow(*this, 0); break;
    case A::MoveDown: op.MoveRow(*this, 1); break;
    case A::EnterOnBasis: op.EnterOnBasis(*this); break;
    }
    return true;
}

void ListWindowWidget::reselectAfterRecalc(long long id)
{
    for (int row = 1; row <= m_master->rowCount(); ++row) {
        if (masterRowId(row) != id)
            continue;
        const bool multi = m_master->isMultiSelect();
        m_master->setMultiSelect(false);
        m_master->setCurrentRow(row);
        m_master->setRowSelected(row, true);
        m_master->ensureRowVisible(row);
        m_master->setMultiSelect(multi);
        if (m_code == KindRecipes)
            FillDetailList();
        return;
    }
}

void ListWindowWidget::runPrint(bool firstVariant)
{
    const ListOperations& op = listOperations();
    AppState& s = appState();
    SetIds();
    const QString empty = QStringLiteral("Справочник пуст. Сначала заполните справочник, после чего можно будет распечатать документ.");
    if (s.currentRecordId < 0) {
        Messages::warning(empty);
        return;
    }
    if (!firstVariant) {
        if (s.currentRecordId == 0)
            return;
        if (m_code == KindDishes || m_code == KindRecipes)
            op.PrintTechCards(*this);
        else if (m_code == KindFoodNorms)
            op.PrintFoodNorms(*this);
        else
            op.bPrint_Click(*this);
        return;
    }
    if (m_code == KindDayMenus) {
        if (Messages::show(QStringLiteral("Печатать меню?"), MsgIcon::Question, MsgButtons::YesNo) == MsgAnswer::Yes)
            op.PrintDayMenu(*this);
    } else if (m_code == KindVitaminisationJournal) {
        if (Messages::show(QStringLiteral("Печатать журнал витаминизации?"), MsgIcon::Question, MsgButtons::YesNo)
            == MsgAnswer::Yes)
            op.PrintVitaminisationJournal(*this);
    } else if (m_code == KindDishes || m_code == KindRecipes) {
        op.PrintTechCards(*this);
    } else if ((m_code == KindVitaminContents || m_code == KindReplacements) && m_detail->rowCount() == 0) {
        Messages::warning(QStringLiteral("У выбранного продукта нет данных. Печать невозможна."));
    } else {
        op.bPrint_Click(*this);
    }
}

// ---- detail-row commands --------------------------------------------------------------------------

void ListWindowWidget::UpdateDetailRowCommands()
{
    if (m_code != KindDishes && m_code != KindRecipes)
        return;
    long state = 1;
    if (m_detail->currentRow() > 0) {
        switch (detailRowKind(m_detail->currentRow())) {
        case RowKind::NestedDish:
        case RowKind::NestedNestedDish:
            state = 0;
            break;
        case RowKind::Product:
        case RowKind::Alternative:
        case RowKind::NestedProduct:
            state = 2;
            break;
        default:
            state = 1;
            break;
        }
    }
    listDragState() = state;
    QAction* find = button(QStringLiteral("keyFind"));
    find->setEnabled(state != 1 && available(QStringLiteral("keyFind")));
    if (state == 0)
        find->setToolTip(QStringLiteral("Открыть блюдо"));
    else if (state == 2)
        find->setToolTip(QStringLiteral("Открыть продукт"));
    button(QStringLiteral("keySepF"))->setEnabled(state != 1);
    setMenuItem(QStringLiteral("mnuDS0"), state != 1 && find->isEnabled(), find->isEnabled());
    setMenuItem(QStringLiteral("mnuDS00"), true, std::nullopt);
}

void ListWindowWidget::OpenDetailRowProduct()
{
    if (m_code != KindDishes && m_code != KindRecipes)
        return;
    const long long id = detailRowRecordId(m_detail->currentRow());
    if (id <= 0)
        return;
    AppState& s = appState();
    const long long group = numberIn(DbLookupValue(QStringLiteral("select id_product_group from products where id=?;"),
                                                   QStringLiteral("id_product_group"), {id})
                                         .toString());
    s.gotoProductMode = true;
    s.gotoProductId = id;
    s.gotoProductGroupId = group;
    s.windowCode = KindProducts;
    OpenReferenceWindow(false);
    s.windowCode = m_code;
    s.gotoProductId = 0;
    s.gotoProductGroupId = 0;
    s.gotoProductMode = false;
}

void ListWindowWidget::GoToDetailRowRecord()
{
    if (m_code != KindDishes && m_code != KindRecipes)
        return;
    AppState& s = appState();
    const long state = listDragState();
    if (state == 1 && !s.gotoProductMode)
        return;
    if (state == 2 && !s.gotoProductMode) {
        OpenDetailRowProduct();
        return;
    }
    long long id = 0;
    long long group = 0;
    if (s.gotoProductMode) {
        id = s.gotoProductId;
        group = s.gotoProductGroupId;
    } else {
        const int row = m_detail->currentRow();
        const RowKind kind = detailRowKind(row);
        if (kind != RowKind::NestedDish && kind != RowKind::NestedNestedDish)
            return;
        id = detailRowRecordId(row);
        if (id < 1)
            return;
        group = numberIn(DbLookupValue(QStringLiteral("select id_type_meal from card_recipes where id=?;"),
                                       QStringLiteral("id_type_meal"), {id})

                             .toString());
    }
    if (filterKey(0).value_or(-1) != group) {
        const int found = m_filters[0]->findKey(static_cast<int>(group));
        if (found >= 0)
            m_filters[0]->setCurrentIndex(found);
    }
    selectRowById(id);
    m_master->setFocus();
}

void ListWindowWidget::openFromDishDetail()
{
    AppState& s = appState();
    const ListOperations& op = listOperations();
    const long state = listDragState();
    const long long id = detailRowRecordId(m_detail->currentRow());
    if (state == 0) {
        m_code = KindTechCard;
        s.windowCode = KindTechCard;
        s.cardDialogCardId = id;
        if (id > 0 && op.EditRecord) {
            op.EditRecord(*this, Which::Detail);
            m_code = KindDishes;
            s.windowCode = KindDishes;
            FillDetailList();
        }
    } else if (state == 2) {
        m_code = KindProduct;
        s.windowCode = KindProduct;
        s.productDialogProductId = id;
        if (id > 0 && op.OpenRecordDialog) {
            s.copyRecord = false;
            op.OpenRecordDialog(*this, Which::Master);
            m_code = KindDishes;
            s.windowCode = KindDishes;
            FillDetailList();
        }
    }
    m_code = KindDishes;
    s.windowCode = KindDishes;
}

void ListWindowWidget::ShowActionsPopup()
{
    if (m_code == KindDishes)
        return;
    MainWindowHost* host = MainWindowHost::instance();
    QMenu* menu = host ? host->menu(QStringLiteral("mnuDeySpr")) : nullptr;
    if (menu)
        menu->popup(QCursor::pos());
}

// ---- indicator tabs -------------------------------------------------------------------------------

void ListWindowWidget::FillPlanMenuIndicators()
{
    IndicatorInputs in;
    in.dayId = m_master->currentRow() > 0 ? masterRowId(m_master->currentRow()) : 0;
    in.hasMasterRows = m_master->rowCount() > 0;
    in.hasDetailRows = m_detail->rowCount() > 0;
    in.detailName = m_detail->currentRow() > 0 ? m_detail->text(m_detail->currentRow(), 2) : QString();
    in.menuTypeId = filterKey(0).value_or(0);
    in.tab = m_tabs->currentIndex() + 1;
    in.withCost = m_costCheck->isChecked();
    in.roundingDigits = appState().roundingDigits;
    const IndicatorTable table = BuildPlanMenuIndicators(in);
    if (!table.dayCaption.isNull())
        m_tabs->setTabText(1, table.dayCaption);
    if (!table.mealCaption.isNull())
        m_tabs->setTabText(2, table.mealCaption);
    if (table.hide) {
        m_indicators->clearRows();
        m_tabs->setVisible(false);
        m_indicatorFrame->setVisible(false);
        return;
    }
    m_indicatorColumns = table.columns;
    QVariantList captions, aligns;
    for (const ListColumn& c : table.columns) {
        captions << c.caption;
        aligns << c.alignment;
    }
    SetListViewColumns(*m_indicators, captions, aligns);
    showRows(*m_indicators, table.rows);
    sizeColumns(*m_indicators, m_indicatorColumns);
    if (table.costShown)
        StatusReporter::current().setStatusText(QStringLiteral("Стоимость посчитана"));
    m_indicators->setVisible(true);
    m_tabs->setVisible(true);
    m_indicatorFrame->setVisible(true);
}
