#include "menus/MenuReqWindow.h"

#include "logic/stock/ShortageReport.h"

#include "data/common/ActionLog.h"
#include "data/common/AppState.h"
#include "data/common/DbAccess.h"
#include "data/common/ListCatalogue.h"
#include "data/common/WindowCodes.h"
#include "data/common/WindowRouter.h"
#include "menus/ProductReplacementDialog.h"
#include "logic/planning/MenuReqCost.h"
#include "logic/planning/MenuReqPrint.h"
#include "logic/planning/MenuReqProductList.h"
#include "platform/controls/ArrangedLayout.h"
#include "platform/controls/ComboBoxControl.h"
#include "platform/controls/ListViewControl.h"
#include "platform/core/Settings.h"
#include "platform/core/StatusReporter.h"
#include "platform/core/Twips.h"
#include "platform/db/Database.h"
#include "platform/db/JetFunctions.h"
#include "platform/db/JetValue.h"
#include "platform/db/PlainNumberText.h"
#include "dialogs/RecordDialogEntry.h"
#include "logic/stock/DocumentTotal.h"
#include "logic/stock/OkCommand.h"
#include "logic/stock/StoreDocumentHooks.h"
#include "logic/stock/menureq/MenuRequirementRoutines.h"
#include "logic/stock/menureq/MenuRequirementWork.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QGroupBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QTableWidget>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>

namespace {

const QString kUser = QStringLiteral("user");
const QString kMark = QStringLiteral("*");

QRect pixels(const QRect& twips)
{
    return QRect(Twips::toPixelsX(twips.left()), Twips::toPixelsY(twips.top()), Twips::toPixelsX(twips.width()),
                 Twips::toPixelsY(twips.height()));
}

long long lookupId(const QString& sql, const QString& field, const std::vector<QVariant>& params)
{
    const QVariant v = DbLookupValue(sql, field, params);
    if (v.isNull() || v.toString().isEmpty())
        return 0;
    return static_cast<long long>(db::JetFunctions::leadingNumber(v.toString()));
}

void setGeometryTwips(QWidget* w, const QRect& twips)
{
    w->setGeometry(pixels(twips));
}

} // namespace

MenuReqProgramState& menuReqProgramState()
{
    static MenuReqProgramState state;
    return state;
}

MenuReqDialogHooks& menuReqDialogHooks()
{
    static MenuReqDialogHooks hooks;
    return hooks;
}

MenuReqWindow::MenuReqWindow(QWidget* parent) : QWidget(parent)
{
    setAttribute(Qt::WA_DeleteOnClose);
    buildControls();
    load();
}

MenuReqWindow::~MenuReqWindow() = default;

// ---- controls --------------------------------------------------------------------------------------

void MenuReqWindow::buildControls()
{
    m_places = InitialMenuReqPlaces();
    const QSize size(Twips::toPixelsX(12810), Twips::toPixelsY(5070));

    m_toolbar = new QToolBar(this);
    m_toolbar->setGeometry(0, 0, Twips::toPixelsX(12810), Twips::toPixelsY(360));
    QAction* save = m_toolbar->addAction(QStringLiteral("Сохранить меню-требование"));
    save->setObjectName(QStringLiteral("keySav"));
    connect(save, &QAction::triggered, this, [this] { Toolbar1_ButtonClick(QStringLiteral("keySav")); });
    QAction* again = m_toolbar->addAction(QStringLiteral("Обновить МТ"));
    again->setObjectName(QStringLiteral("keyOtm"));
    connect(again, &QAction::triggered, this, [this] { Toolbar1_ButtonClick(QStringLiteral("keyOtm")); });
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
        connect(a, &QAction::triggered, this, [this, key] { Toolbar1_ButtonMenuClick(key); });
    }
    m_den->setMenu(m_printMenu);
    m_den->setEnabled(static_cast<bool>(menuReqPrintEntries().bPrint));
    connect(m_den, &QToolButton::clicked, this, [this] { Toolbar1_ButtonClick(QStringLiteral("Den")); });
    m_toolbar->addWidget(m_den);
    QAction* shortages = m_toolbar->addAction(QStringLiteral("Нехватка продуктов"));
    shortages->setObjectName(QStringLiteral("keyShort"));
    shortages->setToolTip(QStringLiteral("Потребность, остаток на складе и нехватка по каждому продукту"));
    connect(shortages, &QAction::triggered, this, [this] { Toolbar1_ButtonClick(QStringLiteral("keyShort")); });

    // The frame with the eater-type choice, the display mode, the total and the button, on a row of its
    // own under the commands, so that neither hides the other.
    m_frameBar = new QToolBar(this);
    auto* frame = new QWidget(m_frameBar);
    frame->setObjectName(QStringLiteral("Рамка4"));
    m_cm1 = new ComboBoxControl(frame);
    m_cm1->setMinimumWidth(Twips::toPixelsX(2535));
    m_cm1->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    m_cmPar = new ComboBoxControl(frame);
    m_cmPar->setMinimumWidth(Twips::toPixelsX(2535));
    m_cmPar->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    m_cmPar->setToolTip(QStringLiteral("Выберите тип отображения количества"));
    m_sumLabel = new QLabel(QStringLiteral("Сумма:"), frame);
    m_summText = new QLineEdit(QStringLiteral("0"), frame);
    m_summText->setFixedWidth(Twips::toPixelsX(1260));
    m_command1 = new QPushButton(QStringLiteral("Сохранить и закрыть"), frame);
    auto* row = new QHBoxLayout(frame);
    row->setContentsMargins(0, 0, 0, 0);
    row->addWidget(m_cm1);
    row->addWidget(m_cmPar);
    row->addSpacing(Twips::toPixelsX(120));
    row->addWidget(m_sumLabel);
    row->addWidget(m_summText);
    row->addWidget(m_command1);
    m_frameBar->addWidget(frame);
    const int barsWidth = std::max(m_toolbar->sizeHint().width(), m_frameBar->sizeHint().width());
    new ArrangedLayout(this, size.expandedTo(QSize(barsWidth, 0)), QSize(std::max(Twips::toPixelsX(9000), barsWidth), Twips::toPixelsY(4500)));
    resize(size.expandedTo(QSize(barsWidth, 0)));

    // The lists, the grid and the panel stand in a body under the two toolbar rows; their places are
    // reckoned as under one row of the design's height.
    m_body = new QWidget(this);
    m_cmdS = new ComboBoxControl(m_body);
    m_cmdS->setToolTip(QStringLiteral("Выберите тип групп"));
    m_cm2 = new ComboBoxControl(m_body);
    m_cm2->setToolTip(QStringLiteral("Выберите тип групп"));
    m_list = new ListViewControl(m_body);
    m_list->setHeaderHidden(true);
    m_check1 = new QCheckBox(QStringLiteral("Показать все блюда"), m_body);
    m_check1->setToolTip(QStringLiteral("Показывать все блюда, либо только блюда с выбранным продуктом"));
    m_hf1 = new QTableWidget(m_body);
    m_hf1->horizontalHeader()->hide();
    m_hf1->verticalHeader()->hide();
    m_hf1->verticalHeader()->setMinimumSectionSize(0);
    m_hf1->horizontalHeader()->setMinimumSectionSize(0);
    m_hf1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_hf1->setSelectionMode(QAbstractItemView::SingleSelection);
    m_hf1->setWordWrap(true);

    m_frame1 = new QGroupBox(QStringLiteral("Информационная панель:"), m_body);
    const char* captions[8] = {"Продукт: ", "Прием пищи:", "Блюдо:", "Выход блюда:", "Тип довольствующихся:",
                               "Количество довольствующихся:", "Остаток на складе:", "Необходимое количество:"};
    const char* starts[8] = {"-", "-", "-", "-", "-", "-", "0", "0"};
    // Captions and values in a grid the panel's height follows, "Заменить" beside the product's lines.
    auto* panelGrid = new QGridLayout(m_frame1);
    panelGrid->setVerticalSpacing(1);
    for (int i = 0; i < 8; ++i) {
        auto* caption = new QLabel(QString::fromUtf8(captions[i]), m_frame1);
        if (i == 1)
            m_groupCaption = caption;
        m_values[i] = new QLabel(QString::fromUtf8(starts[i]), m_frame1);
        panelGrid->addWidget(caption, i, 0);
        panelGrid->addWidget(m_values[i], i, 1);
    }
    panelGrid->setColumnStretch(1, 1);
    m_command2 = new QPushButton(QStringLiteral("Заменить"), m_frame1);
    panelGrid->addWidget(m_command2, 5, 2, 2, 1, Qt::AlignRight | Qt::AlignVCenter);

    connect(m_cm1, qOverload<int>(&QComboBox::activated), this, [this] { Cm1_Click(); });
    connect(m_cmPar, qOverload<int>(&QComboBox::activated), this, [this] { ref(); });
    connect(m_cm2, qOverload<int>(&QComboBox::activated), this, [this] { Cm2_Click(); });
    connect(m_cmdS, qOverload<int>(&QComboBox::activated), this, [this] { CmdS_Click(); });
    connect(m_check1, &QCheckBox::clicked, this, [this] { Check1_Click(); });
    connect(m_command1, &QPushButton::clicked, this, [this] { Command1_Click(); });
    connect(m_command2, &QPushButton::clicked, this, [this] { Command2_Click(); });
    connect(m_hf1, &QTableWidget::cellClicked, this, [this] { клик1(false); });
    connect(m_hf1, &QTableWidget::cellDoubleClicked, this, [this] { HF1_DblClick(); });
    connect(m_list, &QTreeWidget::itemClicked, this, [this] { List1_Click(); });
    m_hf1->installEventFilter(this);
    m_list->installEventFilter(this);
    m_cm1->installEventFilter(this);
    m_cm2->installEventFilter(this);
}

bool MenuReqWindow::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (watched == m_hf1) {
            if (key == Qt::Key_Return || key == Qt::Key_Enter) {
                HF1_DblClick();
                return true;
            }
            if (key == Qt::Key_Left || key == Qt::Key_Right || key == Qt::Key_Up || key == Qt::Key_Down)
                клик1(false);
        } else if (watched == m_list) {
            List1_KeyDown(key);
        } else if (watched == m_cm2 && (key == Qt::Key_Return || key == Qt::Key_Enter)
                   && static_cast<QKeyEvent*>(event)->modifiers() == Qt::NoModifier) {
            m_list->setFocus();
        }
    } else if (event->type() == QEvent::KeyRelease && watched == m_cm1) {
        ref();
    }
    return QWidget::eventFilter(watched, event);
}

// ---- loading and state ------------------------------------------------------------------------------

bool MenuReqWindow::storeAccounting() const
{
    return StoreAccountingOn();
}

void MenuReqWindow::updateCaption()
{
    setWindowTitle(m_change.caption(m_baseCaption));
}

void MenuReqWindow::syncProgramIds()
{
    AppState& app = appState();
    app.currentDayMenuId = m_dayMenuId;
    currentMenuReqId() = m_workId;
}

void MenuReqWindow::load()
{
    AppState& app = appState();
    m_dayMenuId = app.currentDayMenuId;
    m_workId = currentMenuReqId();
    m_savedId = app.currentRecordId;
    WindowRouter::setDocumentOf(this, m_savedId);
    menuReqProgramState().pendingProductId = 0;
    m_listFilling = true;

    const QString allDishes = GetSetting(kUser, QStringLiteral("bludo_prod"), QString());
    m_check1->setChecked(allDishes == QStringLiteral("1") || allDishes.isEmpty());

    const QString title = kindWindowTitle(app.openerWindowCode);
    const QString numberDate = DbLookupValue(QStringLiteral("select (\" № \" & nom & \" от \" & ddate) as d from day_menu where id=?;"),
                                             QStringLiteral("d"), {m_dayMenuId}).toString();
    const QString copyNumber = DbLookupValue(QStringLiteral("select * from menutr1 where idm1=?;"), QStringLiteral("nk"), {m_workId}).toString();
    m_baseCaption = title + numberDate + QStringLiteral(" (") + copyNumber + QLatin1Char(')');
    m_baseCaption.remove(kMark);
    // A copy computed now and not yet saved opens marked.
    m_change.setUnsaved(m_savedId == 0);
    if (m_change.unsaved())
        m_change.mark();
    updateCaption();

    FillList(*m_cm1, ListMenuRequirementEaterTypes, false, 0, true, static_cast<int>(m_workId));
    chooseEaterChoice(0);
    FillList(*m_cmPar, ListWeightBasis);
    chooseDisplayMode(GetSetting(kUser, QStringLiteral("ParamMT_BN"), QStringLiteral("0")).toInt());
    FillList(*m_cm2, ListShortageFilter);
    chooseShortageFilter(0);
    app.fillListAllStores = true;
    FillList(*m_cmdS, ListStores);
    app.fillListAllStores = false;
    m_cmdS->setCurrentIndex(-1);
    if (!storeAccounting()) {
        m_cmdS->hide();
        m_cm2->hide();
    } else {
        m_cmdS->show();
        m_cm2->show();
        const long long store = lookupId(QStringLiteral("select * from menutm1 where idm1=?;"), QStringLiteral("IDSkl"), {m_workId});
        chooseStore(store == 0 ? 0 : m_cmdS->findKey(static_cast<int>(store)));
    }
    if (m_cmdS->currentIndex() < 0)
        chooseStore(0);
    app.currentStoreId = m_cmdS->selectedKey(0);
    m_shortageFilter = m_cm2->selectedKey(0);
    m_listFilling = false;
    ref();
}

void MenuReqWindow::chooseEaterChoice(int index)
{
    m_cm1->setCurrentIndex(index);
    Cm1_Click();
}

void MenuReqWindow::chooseDisplayMode(int index)
{
    m_cmPar->setCurrentIndex(index < m_cmPar->count() ? index : -1);
    ref();
}

void MenuReqWindow::chooseShortageFilter(int index)
{
    m_cm2->setCurrentIndex(index);
    Cm2_Click();
}

void MenuReqWindow::chooseStore(int index)
{
    m_cmdS->setCurrentIndex(index);
    if (index >= 0)
        CmdS_Click();
}

void MenuReqWindow::setShowAllDishes(bool on)
{
    m_check1->setChecked(on);
    Check1_Click();
}

// ---- activation and balances ------------------------------------------------------------------------

void MenuReqWindow::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    auto* sub = qobject_cast<QMdiSubWindow*>(parentWidget());
    static const char* kConnected = "menuReqActivationConnected";
    if (!sub || sub->property(kConnected).toBool())
        return;
    sub->setProperty(kConnected, true);
    if (QMdiArea* area = sub->mdiArea()) {
        connect(area, &QMdiArea::subWindowActivated, this, [this, sub](QMdiSubWindow* now) {
            if (now == sub && !m_unloaded)
                QTimer::singleShot(0, this, [this] {
                    if (!m_unloaded)
                        Form_Activate();
                });
        });
    }
}

bool MenuReqWindow::Form_Activate()
{
    if (m_activating)
        return true;
    m_activating = true;
    m_change.takeLineChange(appState().menuReqModified);
    updateCaption();
    refreshBalances();
    Cm2_Click();
    m_activating = false;
    return true;
}

long long MenuReqWindow::approvedExpenseId() const
{
    const long long id = ownExpenseId();
    if (id <= 0)
        return -1;
    return lookupId(QStringLiteral("select id from expence_docum where id=? and status=-1;"), QStringLiteral("id"), {id}) == id ? id : -1;
}

long long MenuReqWindow::ownExpenseId() const
{
    // The expense already made from an approved menu-requirement of this day menu.
    const long long id = lookupId(QStringLiteral("select menutr.id_ex from menutr, menutm where menutr.idm=menutm.idm and "
                                                 "menutm.id_day_menu=? and menutr.status=-1 order by menutr.idm;"),
                                  QStringLiteral("id_ex"), {m_dayMenuId});
    return id > 0 ? id : -1;
}

void MenuReqWindow::refreshBalances()
{
    AppState& app = appState();
    db::Database* database = currentDatabase();
    if (!database)
        return;
    app.currentStoreId = m_cmdS->selectedKey(0);
    const QDate date = DbLookupValue(QStringLiteral("select * from day_menu where id=?;"), QStringLiteral("ddate"), {m_dayMenuId})
                           .toDateTime()
                           .date();
    try {
        RefreshMenuReqBalances(*database, m_workId, date, app.currentStoreId, ownExpenseId());
    } catch (const std::exception&) {
        // The balances stay as they were; the window goes on with them.
    }
}

void MenuReqWindow::CmdS_Click()
{
    appState().currentStoreId = m_cmdS->selectedKey(0);
    if (m_activating)
        return;
    m_activating = true;
    refreshBalances();
    Cm2_Click();
    m_activating = false;
}

// ---- product list -----------------------------------------------------------------------------------

void MenuReqWindow::reloadLines()
{
    m_lines.clear();
    if (db::Database* database = currentDatabase()) {
        try {
            m_lines = ReadMenuReqLines(*database, m_workId);
        } catch (const std::exception&) {
        }
    }
}

ShortageReport MenuReqWindow::shortageReport()
{
    refreshBalances();
    reloadLines();
    QHash<long long, QString> units;
    if (db::Database* database = currentDatabase()) {
        try {
            auto rs = database->openRecordset(
                QStringLiteral("select distinct m.id_product, e.ename from (menutr_point1 as m left join products as p on "
                               "p.id=m.id_product) left join ed_izmer as e on e.id=p.id_ed_izmer where m.idm1=?"),
                db::RecordsetType::Snapshot, {m_workId});
            for (; !rs->eof(); rs->moveNext())
                units.insert(rs->value(0).toLongLong(), rs->value(1).toString());
        } catch (const std::exception&) {
        }
    }
    ShortageReport report;
    const QDate date = DbLookupValue(QStringLiteral("select * from day_menu where id=?;"), QStringLiteral("ddate"), {m_dayMenuId})
                           .toDateTime()
                           .date();
    report.title = QStringLiteral("Продукты, которых на складе меньше, чем нужно по меню-требованию на %1 (остаток, который "
                                  "можно выдать на эту дату):")
                       .arg(date.toString(QStringLiteral("dd.MM.yyyy")));
    report.issuedCaption = QStringLiteral("Остаток");
    report.rows = MenuReqShortages(m_lines, units);
    return report;
}

void MenuReqWindow::showShortages()
{
    const ShortageReport report = shortageReport();
    if (report.empty()) {
        Messages::info(QStringLiteral("Всех продуктов меню-требования на складе достаточно."));
        return;
    }
    ShowShortageTable(report);
}

void MenuReqWindow::FillShortageList()
{
    m_list->hide();
    m_list->clearColumns();
    m_list->clearRows();
    m_list->addColumn(QString(), ListViewControl::AlignLeft, 10);
    m_list->addColumn(QString(), ListViewControl::AlignLeft, std::max(0, Twips::fromPixelsX(m_list->width()) - 50));
    reloadLines();
    const auto rows = FilterProductList(ProductDifferences(m_lines, ReadRoundingDigits()), m_shortageFilter, storeAccounting());
    std::vector<ListViewControl::RowData> data;
    data.reserve(rows.size());
    for (const MenuReqListRow& r : rows)
        data.push_back({QStringLiteral("P%1").arg(r.productId), {{QString(), false, QColor()}, {r.name, false, r.colour}}});
    m_list->appendRows(data);
}

void MenuReqWindow::Cm1_Click()
{
    Cm2_Click();
}

void MenuReqWindow::Cm2_Click()
{
    MenuReqProgramState& shared = menuReqProgramState();
    m_listFilling = true;
    if (m_list->isVisible())
        m_shortageFilter = m_cm2->selectedKey(0);
    FillShortageList();
    m_listFilling = false;
    if (shared.pendingProductId != 0) {
        shared.selectedProductName = DbLookupValue(QStringLiteral("select * from products where id=?;"),
                                                   QStringLiteral("pname"), {shared.pendingProductId}).toString();
    } else {
        List1_Click();
    }
    const QString key = shared.pendingProductId != 0 ? QStringLiteral("P%1").arg(shared.pendingProductId) : QString();
    int found = key.isEmpty() ? 0 : m_list->findRowByKey(key);
    for (int r = 1; found == 0 && r <= m_list->rowCount(); ++r) {
        if (m_list->text(r, 2) == shared.selectedProductName)
            found = r;
    }
    if (found > 0)
        m_list->setCurrentRow(found);
    ref();
}

long long MenuReqWindow::selectedListProductId() const
{
    const int row = m_list->currentRow();
    return row > 0 ? m_list->rowKey(row).mid(1).toLongLong() : 0;
}

QString MenuReqWindow::selectedListProductName() const
{
    const int row = m_list->currentRow();
    return row > 0 ? m_list->text(row, 2) : QString();
}

void MenuReqWindow::List1_Click()
{
    if (m_list->currentRow() > 0) {
        m_listSelectedProductName = selectedListProductName();
        m_listSelectedProductId = selectedListProductId();
    }
    клик1(true);
    if (!m_listFilling)
        ref();
}

void MenuReqWindow::List1_KeyDown(int key)
{
    const int i = m_list->currentRow();
    const int n = m_list->rowCount();
    if (i <= 0)
        return;   // an empty list or no row: nothing to follow
    int target = i;
    if (key == Qt::Key_Down)
        target = i < n ? i + 1 : i;
    else if (key == Qt::Key_Up)
        target = i > 1 ? i - 1 : i;
    m_listSelectedProductName = m_list->text(target, 2);
    m_listSelectedProductId = m_list->rowKey(target).mid(1).toLongLong();
    клик1(true);
    ref();
}

void MenuReqWindow::selectProduct(long long productId)
{
    const int row = m_list->findRowByKey(QStringLiteral("P%1").arg(productId));
    if (row > 0)
        m_list->setCurrentRow(row);
    List1_Click();
}

void MenuReqWindow::Check1_Click()
{
    SaveSetting(QStringLiteral("User"), QStringLiteral("bludo_prod"), m_check1->isChecked() ? QStringLiteral("1") : QStringLiteral("0"));
    ref();
}

// ---- refresh and grid -------------------------------------------------------------------------------

bool MenuReqWindow::ref()
{
    m_hf1->clearSpans();
    m_hf1->clear();
    m_hf1->setRowCount(0);
    m_hf1->setColumnCount(0);
    m_hf1->hide();
    if (m_cm2->currentIndex() < 0 || m_cmdS->currentIndex() < 0)
        return true;
    m_listFilling = true;
    const long long menuType = lookupId(QStringLiteral("select * from day_menu where id=?;"), QStringLiteral("id_type_menu"), {m_dayMenuId});
    const QVariant status = DbLookupValue(QStringLiteral("select * from type_menu where id=?;"), QStringLiteral("status"),
                                          {menuType});
    if (!status.isNull() && !status.toString().isEmpty())
        m_typeMenuStatus = status.toInt();
    appState().typeMenuStatus = m_typeMenuStatus;

    MenuReqPanelTexts texts = m_panel;
    if (m_list->isVisible()) {
        клик1(false);
        texts = m_panel;
    } else {
        texts.product = QStringLiteral("-");
        texts.balance = QStringLiteral("0");
    }
    texts.group = texts.dish = texts.eaterType = QStringLiteral("-");
    texts.need = texts.eaters = QStringLiteral("0");
    applyPanel(texts);

    reloadLines();
    fillGrid();
    if (m_cm1->currentText() != kAllEatersText)
        m_list->setFocus();
    Form_Resize();
    paintGrid();
    m_hf1->show();
    showTotal();
    StatusReporter::current().setStatusText(QStringLiteral("Готово"));
    m_listFilling = false;
    return true;
}

void MenuReqWindow::showTotal()
{
    db::Database* database = currentDatabase();
    if (!database)
        return;
    // Issued and unchanged since, the menu-requirement costs what its expense took from the batches; else
    // it is estimated by the day menu's cost basis. The caption says which.
    const long long expense = m_savedId > 0 && !m_change.marked()
                                  ? lookupId(QStringLiteral("select id_ex from menutr where idm=?;"), QStringLiteral("id_ex"), {m_savedId})
                                  : 0;
    const QVariant issued = expense > 0 ? DbLookupValue(QStringLiteral("select [sum] from expence_docum where id=?;"),
                                                        QStringLiteral("sum"), {expense})
                                        : QVariant();
    if (issued.isValid() && !issued.isNull() && !issued.toString().isEmpty()) {
        m_sumLabel->setText(QStringLiteral("Сумма (расход):"));
        m_sumLabel->setToolTip(QStringLiteral("По ценам партий, выданных по документу расхода"));
        m_summText->setText(db::moneyText(db::JetValue::toNumber(issued).value_or(0.0)));
        return;
    }
    const long long filtr = lookupId(QStringLiteral("select * from day_menu where id=?;"), QStringLiteral("filtr"), {m_dayMenuId});
    const DayMenuCostBasis basis = DayMenuCostBasisOf(storeAccounting(), filtr);
    m_sumLabel->setText(basis == DayMenuCostBasis::LatestReceipts  ? QStringLiteral("Сумма (поставка):")
                        : basis == DayMenuCostBasis::PlannedPrices ? QStringLiteral("Сумма (план):")
                                                                   : QStringLiteral("Сумма (тех.карты):"));
    m_sumLabel->setToolTip(QStringLiteral("Стоимость ") + DayMenuCostCaption(basis, QDate()));
    m_summText->setText(db::moneyText(MenuReqTotalCost(*database, m_dayMenuId, m_workId, storeAccounting(),
                                                            appState().currentStoreId, appState().roundingDigits)));
}

void MenuReqWindow::fillGrid()
{
    MenuReqProgramState& shared = menuReqProgramState();
    const bool storeOn = storeAccounting();
    MenuReqGridInput input;
    input.grouping = m_typeMenuStatus;
    input.displayMode = m_cmPar->currentIndex();
    input.allDishes = m_check1->isChecked();
    input.extraColumnWidth = m_extraColumnWidth;
    const int choice = m_cm1->currentIndex();
    m_groupCaption->setText(m_typeMenuStatus == 1 ? QStringLiteral("Категория блюда:") : QStringLiteral("Прием пищи:"));
    m_command2->setEnabled(false);
    shared.selectedProductName = m_listSelectedProductName;
    if (choice <= 0) {
        m_frame1->hide();
        m_cm2->hide();
        m_cmdS->hide();
        m_list->hide();
        m_check1->hide();
        m_grid = FillGridAllEaters(m_lines, input);
        return;
    }
    m_frame1->show();
    m_cm2->setVisible(storeOn);
    m_cmdS->setVisible(storeOn);
    m_list->show();
    m_check1->show();
    m_check1->setEnabled(true);
    // The followed product: the one brought forward after a change, else the list's current one.
    long long product = m_listSelectedProductId;
    if (choice == 1 && shared.pendingProductId != 0) {
        product = shared.pendingProductId;
        shared.selectedProductName = DbLookupValue(QStringLiteral("select * from products where id=?;"),
                                                   QStringLiteral("pname"), {product}).toString();
        shared.pendingProductId = 0;
    } else if (shared.selectedProductName.isEmpty()) {
        product = selectedListProductId();
    }
    m_followedProductId = product;
    input.productId = product;
    if (choice == 1) {
        m_grid = FillGridByEaterTypes(m_lines, input);
        menuReqProgramState().form1Line = ProductReplacementLine();
        appState().lineProductIdForm1 = 0;
    } else {
        input.typeEatingId = m_cm1->selectedKey(0);
        input.typeEatingName = m_cm1->currentText();
        m_grid = FillGridOneEaterType(m_lines, input);
    }
}

void MenuReqWindow::paintGrid()
{
    const MenuReqGrid& g = m_grid;
    m_hf1->setRowCount(g.rows);
    m_hf1->setColumnCount(g.columns);
    for (int r = 0; r < g.rows; ++r) {
        for (int c = 0; c < g.columns; ++c) {
            const MenuReqGridCell& cell = g.cells[r][c];
            auto* item = new QTableWidgetItem(cell.text);
            if (cell.bold || cell.large) {
                QFont f = m_hf1->font();
                f.setBold(cell.bold);
                if (cell.large)
                    f.setPointSize(12);
                item->setFont(f);
            }
            if (cell.centred)
                item->setTextAlignment(Qt::AlignCenter);
            if (r <= 2 || c == 0)
                item->setBackground(palette().button());
            m_hf1->setItem(r, c, item);
        }
        const int h = g.rowHeights[r];
        m_hf1->setRowHidden(r, h == 0);
        if (h > 0)
            m_hf1->setRowHeight(r, Twips::toPixelsY(h));
    }
    for (int c = 0; c < g.columns; ++c) {
        m_hf1->setColumnHidden(c, g.columnWidths[c] == 0);
        if (g.columnWidths[c] > 0)
            m_hf1->setColumnWidth(c, Twips::toPixelsX(g.columnWidths[c]));
    }
    for (const MenuReqSpan& s : ComputeMergeSpans(g))
        m_hf1->setSpan(s.row, s.column, s.rowSpan, s.columnSpan);
}

void MenuReqWindow::selectCell(int row, int column)
{
    m_hf1->setCurrentCell(row, column);
    клик1(false);
}

// ---- information panel ------------------------------------------------------------------------------

void MenuReqWindow::applyPanel(const MenuReqPanelTexts& t)
{
    m_panel = t;
    const QString* texts[8] = {&t.product, &t.group, &t.dish, &t.output, &t.eaterType, &t.eaters, &t.balance, &t.need};
    for (int i = 0; i < 8; ++i)
        m_values[i]->setText(*texts[i]);
}

void MenuReqWindow::клик1(bool)
{
    MenuReqPanelInput in;
    in.row = m_hf1->currentRow();
    in.column = m_hf1->currentColumn();
    in.currentRow = in.row;
    in.currentColumn = in.column;
    in.eaterChoiceText = m_cm1->currentText();
    in.eaterChoiceKey = m_cm1->selectedKey(-1);
    in.listRowCount = m_list->rowCount();
    in.listProductName = selectedListProductName();
    in.listSelectedProductName = m_listSelectedProductName;
    in.workId = m_workId;
    in.dayMenuId = m_dayMenuId;
    in.typeMenuStatus = m_typeMenuStatus;
    in.storeAccounting = storeAccounting();
    const MenuReqPanelResult result = ComputeMenuReqPanel(m_grid, in, m_panel);
    applyPanel(result.texts);
    if (result.replaceButton != MenuReqButtonState::Keep)
        m_command2->setEnabled(result.replaceButton == MenuReqButtonState::Enable);
}

// ---- layout ----------------------------------------------------------------------------------------

void MenuReqWindow::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    Form_Resize();
}

void MenuReqWindow::Form_Resize()
{
    if (!m_toolbar || !m_list)
        return;
    if (m_list->isVisible() || m_cm1->currentIndex() > 0) {
        // The widths that the extra column width gives to the list and the selectors.
        m_places.list.setWidth(static_cast<int>(1665 + m_extraColumnWidth));
        m_places.shortage.setWidth(static_cast<int>(1920 + m_extraColumnWidth));
        m_places.store.setWidth(static_cast<int>(1920 + m_extraColumnWidth));
    }
    const int commandsHeight = m_toolbar->sizeHint().height();
    const int frameHeight = m_frameBar->sizeHint().height();
    const int designBar = Twips::toPixelsY(360);
    const int offset = std::max(0, commandsHeight + frameHeight - designBar);
    m_body->setGeometry(0, offset, width(), std::max(0, height() - offset));
    m_body->lower();
    // The panel is as tall as its lines at the user's font.
    m_places.panel.setHeight(std::max(m_places.panel.height(), Twips::fromPixelsY(m_frame1->sizeHint().height())));
    MenuReqResizeInput in;
    in.innerWidth = Twips::fromPixelsX(width());
    in.innerHeight = Twips::fromPixelsY(m_body->height());
    const QWidget* outer = parentWidget() ? parentWidget() : this;
    in.outerWidth = Twips::fromPixelsX(outer->width());
    in.toolbarHeight = 360;
    in.storeAccounting = storeAccounting();
    in.listVisible = m_cm1->currentIndex() > 0;
    const MenuReqResizeResult r = ResizeMenuReqWindow(m_places, in);
    m_places = r.places;
    m_extraColumnWidth = r.extraColumnWidth;
    m_toolbar->setGeometry(0, 0, width(), commandsHeight);
    m_frameBar->setGeometry(0, commandsHeight, width(), frameHeight);
    setGeometryTwips(m_list, m_places.list);
    setGeometryTwips(m_cm2, m_places.shortage);
    setGeometryTwips(m_cmdS, m_places.store);
    setGeometryTwips(m_check1, m_places.allDishes);
    setGeometryTwips(m_hf1, m_places.grid);
    setGeometryTwips(m_frame1, m_places.panel);

}

// ---- line dialogs ----------------------------------------------------------------------------------

void MenuReqWindow::HF1_DblClick()
{
    AppState& app = appState();
    MenuReqProgramState& shared = menuReqProgramState();
    const int row = m_hf1->currentRow(), col = m_hf1->currentColumn();
    const int n = m_grid.rows, m = m_grid.columns;
    bool opened = false;
    app.lineProductId = 0;
    auto mealOf = [&](int column) {
        return lookupId(QStringLiteral("select * from eating where ename=?;"), QStringLiteral("id"), {m_grid.text(1, column)});
    };
    auto open = [&](int code) {
        app.lineMenuReqId = m_workId;
        app.windowCode = code;
        if (menuReqDialogHooks().lineDialog)
            menuReqDialogHooks().lineDialog();
        else
            ShowRecordDialog(this);
        opened = true;
    };
    const long long choiceKey = m_cm1->selectedKey(-1);
    // A dish header opens the dish line of one chosen eater type; under all eaters or by eater types
    // there is no single eater type to open.
    if (row == 2 && col != 0 && col != m - 1 && choiceKey > 0) {
        app.lineTypeEatingId = choiceKey;
        app.lineCardId = m_grid.cardAt(col);
        app.lineEatingId = mealOf(col);
        const std::optional<double> eaters = db::JetValue::textToNumber(m_panel.eaters);
        if (eaters)
            app.lineEaterCount = static_cast<long long>(*eaters);
        open(KindMenuRequirementDishes);
    } else if (row > 2 && row < n - 2 && col != 0 && col != m - 1 && !m_grid.text(row, col).isEmpty()) {
        app.lineTypeEatingId = 0;
        if (m_cm1->currentText() != kAllEatersText && m_cm1->currentText() != kByEaterTypesText)
            app.lineTypeEatingId = choiceKey;
        else if (m_cm1->currentText() == kByEaterTypesText)
            app.lineTypeEatingId = m_grid.rowTypeEatingIds[row];
        app.lineCardId = m_grid.cardAt(col);
        app.lineEatingId = mealOf(col);
        app.lineProductId = m_panel.eaterType == kAllEatersText ? m_grid.rowProductIds[row] : m_followedProductId;
        open(KindMenuRequirementProducts);
    }
    m_change.takeLineChange(app.menuReqModified);
    updateCaption();
    shared.pendingProductId = app.lineProductId;
    if (opened) {
        Cm2_Click();
        ref();
    }
}

void MenuReqWindow::Command2_Click()
{
    AppState& app = appState();
    MenuReqProgramState& shared = menuReqProgramState();
    if (app.openerWindowCode != KindMenuRequirement || m_panel.dish == QStringLiteral("-"))
        return;
    ProductReplacementLine line;
    line.productId = m_followedProductId;
    if (m_typeMenuStatus == 1)
        line.mealId = lookupId(QStringLiteral("select * from type_meal where tname=?;"), QStringLiteral("id"), {m_panel.group});
    else
        line.mealId = lookupId(QStringLiteral("select * from eating where ename=?;"), QStringLiteral("id"), {m_panel.group});
    line.cardId = m_grid.cardAt(m_hf1->currentColumn());
    line.eaterTypeId = m_cm1->currentIndex() == 1 ? m_grid.rowTypeEatingIds[std::max(0, m_hf1->currentRow())]
                                                  : lookupId(QStringLiteral("select * from type_eating where shname=?;"),
                                                             QStringLiteral("id"), {m_panel.eaterType});
    line.eaterCount = static_cast<long long>(db::JetFunctions::leadingNumber(m_panel.eaters));
    line.stockText = m_panel.balance;
    line.grossAllText = m_panel.need;
    line.menuReqId = m_workId;
    line.dayMenuId = m_dayMenuId;
    line.dayMenuDate = DbLookupValue(QStringLiteral("select * from day_menu where id=?;"), QStringLiteral("ddate"), {m_dayMenuId}).toDateTime().date();
    line.typeMenuStatus = m_typeMenuStatus;
    line.storeId = app.currentStoreId;
    line.expenseDocId = ownExpenseId();
    line.storeAccounting = storeAccounting();
    shared.form1Line = line;
    app.lineProductIdForm1 = line.productId;
    app.lineMenuReqId = m_workId;
    syncProgramIds();
    if (menuReqDialogHooks().replacementDialog) {
        menuReqDialogHooks().replacementDialog(line);
    } else {
        ProductReplacementDialog dialog(line, this);
        dialog.exec();
    }
    if (app.menuReqModified) {
        m_change.mark();
        updateCaption();
        shared.selectedProductName = DbLookupValue(QStringLiteral("select * from products where id=?;"),
                                                   QStringLiteral("pname"), {shared.pendingProductId}).toString();
        m_listSelectedProductName = shared.selectedProductName;
        if (shared.pendingProductId != 0)
            m_listSelectedProductId = shared.pendingProductId;
    }
    Cm2_Click();
}

// ---- commands ----------------------------------------------------------------------------------------

double MenuReqWindow::shownTotal() const
{
    // Money is shown with its thousands grouped ("8 056,30"), as typed it may be plain.
    if (const std::optional<double> total = db::JetValue::textToNumber(m_summText->text()))
        return *total;
    return db::JetFunctions::leadingNumber(m_summText->text(), true);
}

bool MenuReqWindow::save(const MenuReqSave& how)
{
    db::Database* database = currentDatabase();
    if (!database)
        return false;
    syncProgramIds();
    MenuRequirementWork::SaveOptions options;
    options.totalCost = shownTotal();
    options.approved = how.status == -1;
    options.updateDayMenuStatus = how.dayMenuFlag == -1;
    options.storeId = appState().currentStoreId;
    try {
        m_savedId = MenuRequirementWork(*database).save(m_workId, m_dayMenuId, m_savedId, options);
        WindowRouter::setDocumentOf(this, m_savedId);
        appState().currentRecordId = m_savedId;
        return true;
    } catch (const std::exception&) {
        Messages::error(QStringLiteral("Не удалось сохранить меню-требование. Изменения не записаны."));
        return false;
    }
}

bool MenuReqWindow::expense()
{
    AppState& app = appState();
    db::Database* database = currentDatabase();
    app.expenseFromMenuReq = false;
    if (!database)
        return false;
    syncProgramIds();
    // The issue itself asks whether to go on when a product is short in its store.
    MenuRequirementWork work(*database);
    MenuRequirementWork::IssueOptions options;
    options.storeId = app.currentStoreId;
    options.totalCost = shownTotal();
    options.storeAccounting = true;
    MenuRequirementWork::IssueResult result;
    try {
        result = work.issue(m_workId, m_dayMenuId, m_savedId, options);
    } catch (const std::exception&) {
        Messages::error(QStringLiteral("Не удалось выполнить расход. Изменения не записаны."));
        return false;
    }
    if (result.declined)
        return false;
    m_savedId = result.savedId;
    WindowRouter::setDocumentOf(this, m_savedId);
    app.currentRecordId = m_savedId;
    app.expenseFromMenuReq = true;
    if (storeDocumentHooks().showDocument)
        storeDocumentHooks().showDocument(KindExpense, result.expenseId);
    return true;
}

bool MenuReqWindow::runPlan(MenuReqCommand command, bool storeOn, MsgAnswer answer, bool markBefore)
{
    AppState& app = appState();
    const MenuReqPlan plan = PlanMenuReqCommand(command, storeOn, answer);
    // A day menu keeps one approved menu-requirement and one expense made from it: the issue of a second
    // one would take back the first one's without asking, so it is refused before anything is written.
    if (plan.expense) {
        if (db::Database* database = currentDatabase()) {
            const QStringList approved = ApprovedOfDayMenu(*database, m_dayMenuId, m_savedId);
            if (!approved.isEmpty()) {
                Messages::error(QStringLiteral("Расход не выполнен: на этот день уже выполнены документы: %1. По меню на день "
                                               "выполняется одно меню-требование. Чтобы выдать продукты по этому меню-требованию, "
                                               "откройте выполненное, отмените его выполнение (сохраните как черновик) и выполните "
                                               "это; чтобы изменить выданное, исправьте выполненное меню-требование. Это "
                                               "меню-требование можно сохранить как черновик.")
                                    .arg(approved.join(QStringLiteral(", "))));
                return false;
            }
        }
    }
    if (plan.holdsWorkCopy)
        m_change.startApproval(app.batchRecalcNeeded);
    // Issuing anew a day whose expense stands approved is one action up to the editor's OK: "Отмена" or
    // closing the editor, or any failure on the way, leaves the file as it was before the press, the
    // approved expense and its lines included.
    db::Database* database = currentDatabase();
    const long long approvedBefore = plan.expense && database ? approvedExpenseId() : -1;
    const long long savedBefore = m_savedId;
    const bool reissue = approvedBefore > 0;
    if (reissue)
        database->beginTrans();
    bool saved = false;
    bool went = false;
    try {
        if (plan.save)
            saved = save(*plan.save);
        if (plan.expense)
            went = expense();
    } catch (...) {
        if (reissue)
            database->rollback();
        throw;
    }
    if (reissue) {
        const bool approved = went && approvedExpenseId() == approvedBefore;
        if (approved) {
            database->commitTrans();
        } else {
            database->rollback();
            m_savedId = savedBefore;
            WindowRouter::setDocumentOf(this, m_savedId);
            app.currentRecordId = m_savedId;
            app.expenseFromMenuReq = false;
            saved = false;
            if (went)
                Messages::info(QStringLiteral("Расход не выполнен: меню-требование и его расход остались такими, какими были до "
                                              "сохранения."));
            went = false;
        }
    }
    if (!plan.expense)
        return true;
    if (!went && plan.holdsWorkCopy) {
        m_change.approvalRefused(app.batchRecalcNeeded, markBefore, saved);
        updateCaption();
    }
    return went;
}

void MenuReqWindow::afterExpense(bool closeWindow)
{
    AppState& app = appState();
    if (!app.expenseFromMenuReq)
        return;
    if (closeWindow) {
        if (auto* sub = qobject_cast<QMdiSubWindow*>(parentWidget()))
            sub->close();
        else
            close();
    }
    app.windowCode = KindMenuRequirements;
    OpenReferenceWindow(false);
    if (closeWindow)
        app.windowCode = KindExpense;
}

void MenuReqWindow::recompute()
{
    if (!Messages::askYesNo(QStringLiteral("Создать заново меню-требование по меню на день?")))
        return;
    db::Database* database = currentDatabase();
    if (!database)
        return;
    try {
        MenuRequirementWork work(*database);
        work.clear(m_workId);
        m_workId = work.compute(m_dayMenuId);
        currentMenuReqId() = m_workId;
    } catch (const std::exception&) {
        Messages::error(QStringLiteral("Не удалось рассчитать меню-требование."));
        return;
    }
    m_change.setUnsaved(true);
    Cm2_Click();
    m_change.mark();
    updateCaption();
}

bool MenuReqWindow::Toolbar1_ButtonClick(const QString& key)
{
    QString text = key;
    if (key == QStringLiteral("keySav"))
        text = QStringLiteral("Сохранить меню-требование");
    else if (key == QStringLiteral("keyOtm"))
        text = QStringLiteral("Обновить МТ");
    else if (key == QStringLiteral("Den"))
        text = QStringLiteral("Печать");
    else if (key == QStringLiteral("keyShort"))
        text = QStringLiteral("Нехватка продуктов");
    WriteLog(QStringLiteral("Кнопка тулбара ") + text + QStringLiteral(" (") + windowTitle() + QLatin1Char(')'));
    syncProgramIds();
    if (key == QStringLiteral("keyOtm")) {
        recompute();
    } else if (key == QStringLiteral("keySav")) {
        m_change.setUnsaved(false);
        SaveSetting(kUser, QStringLiteral("ParamMT_BN"), QString::number(std::max(0, m_cmPar->currentIndex())));
        const bool markBefore = m_change.marked();
        m_change.unmark();
        updateCaption();
        const bool storeOn = storeAccounting();
        const MenuReqQuestion q = MenuReqQuestionFor(MenuReqCommand::Save, storeOn);
        const MsgAnswer answer = Messages::show(q.text, MsgIcon::Question, q.buttons);
        const bool went = runPlan(MenuReqCommand::Save, storeOn, answer, markBefore);
        if (storeOn && answer == MsgAnswer::Yes && went)
            afterExpense(true);
    } else if (key == QStringLiteral("Den")) {
        bPrint_Click();
    } else if (key == QStringLiteral("keyShort")) {
        showShortages();
    } else {
        return false;
    }
    return true;
}

void MenuReqWindow::SaveWithShownTotal()
{
    const bool storeOn = storeAccounting();
    save({0, storeOn ? 0 : -1});
    m_change.unmark();
    updateCaption();
}

bool MenuReqWindow::savedForPrint()
{
    if (m_savedId > 0 && !m_change.marked())
        return true;
    if (Messages::show(QStringLiteral("Печатается сохраненное меню-требование. Сохранить меню-требование (без утверждения) "
                                      "перед печатью?"),
                       MsgIcon::Question, MsgButtons::YesNo) != MsgAnswer::Yes)
        return false;
    // A draft beside the day menu's other menu-requirements: the day menu's status stays as it is.
    if (!save(MenuReqSave{0, 0}))
        return false;
    m_change.setUnsaved(false);
    m_change.unmark();
    updateCaption();
    return m_savedId > 0;
}

bool MenuReqWindow::bPrint_Click()
{
    if (!menuReqPrintEntries().bPrint)
        return false;
    if (!savedForPrint())
        return true;
    menuReqPrintEntries().bPrint({m_dayMenuId, m_workId, m_savedId, appState().currentStoreId}, 0, false, false);
    return true;
}

void MenuReqWindow::Toolbar1_ButtonMenuClick(const QString& key)
{
    for (const MenuReqPrintItem& item : MenuReqPrintItems()) {
        if (item.key == key) {
            if (item.action == MenuReqPrintItem::Action::MenuReqForm && !savedForPrint())
                return;
            RunMenuReqPrintItem(key, item.text, windowTitle(), {m_dayMenuId, m_workId, m_savedId, appState().currentStoreId});
            return;
        }
    }
}

void MenuReqWindow::Command1_Click()
{
    m_change.setUnsaved(false);
    m_savingAndClosing = true;
    const bool markBefore = m_change.marked();
    m_change.unmark();
    updateCaption();
    syncProgramIds();
    const bool storeOn = storeAccounting();
    const MenuReqQuestion q = MenuReqQuestionFor(MenuReqCommand::SaveAndClose, storeOn);
    const MsgAnswer answer = Messages::show(q.text, MsgIcon::Question, q.buttons);
    QPointer<MenuReqWindow> self(this);
    if (storeOn && answer == MsgAnswer::Yes) {
        if (runPlan(MenuReqCommand::SaveAndClose, storeOn, answer, markBefore))
            afterExpense(true);
    } else {
        runPlan(MenuReqCommand::SaveAndClose, storeOn, answer, markBefore);
        if (!storeOn)
            SaveSetting(kUser, QStringLiteral("ParamMT_BN"), QString::number(std::max(0, m_cmPar->currentIndex())));
        if (auto* sub = qobject_cast<QMdiSubWindow*>(parentWidget()))
            sub->close();
        else
            close();
    }
    if (self)
        m_savingAndClosing = false;
}

void MenuReqWindow::closeEvent(QCloseEvent* event)
{
    if (!m_unloaded)
        Form_Unload();
    event->accept();
}

void MenuReqWindow::Form_Unload()
{
    m_unloaded = true;
    AppState& app = appState();
    syncProgramIds();
    if (m_change.closingDoesNothing(app.batchRecalcNeeded))
        return;
    const bool storeOn = storeAccounting();
    std::optional<MenuReqCommand> command;
    if (m_change.marked()) {
        m_change.setUnsaved(false);
        m_change.unmark();
        updateCaption();
        command = MenuReqCommand::CloseWithChanges;
    } else if (!m_savingAndClosing) {
        const QVariant status = DbLookupValue(QStringLiteral("select * from menutr where idm = ?;"), QStringLiteral("status"), {m_savedId});
        if (status.toInt() != -1)
            command = MenuReqCommand::CloseNotApproved;
    }
    if (command) {
        const MenuReqQuestion q = MenuReqQuestionFor(*command, storeOn);
        const MsgAnswer answer = Messages::show(q.text, MsgIcon::Question, q.buttons);
        const bool went = runPlan(*command, storeOn, answer, false);
        if (went && PlanMenuReqCommand(*command, storeOn, answer).expense && app.expenseFromMenuReq) {
            app.windowCode = KindMenuRequirements;
            OpenReferenceWindow(false);
        }
    }
    syncProgramIds();
    if (db::Database* database = currentDatabase()) {
        try {
            MenuRequirementWork(*database).clear(m_workId);
        } catch (const std::exception&) {
        }
    }
}

void RegisterMenuRequirementWindow()
{
    WindowRouter::registerFactory(WindowClass::MenuRequirementWindow, [](QWidget* parent) { return new MenuReqWindow(parent); });
}
