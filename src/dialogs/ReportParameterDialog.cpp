#include "dialogs/ReportParameterDialog.h"
#include "platform/controls/SaveKeys.h"
#include "platform/core/DialogParent.h"
#include "dialogs/TitleRoom.h"
#include "data/common/ManualChapters.h"
#include "platform/core/ManualHelp.h"

#include "data/common/AppState.h"
#include "data/common/DbAccess.h"
#include "data/common/ListCatalogue.h"
#include "data/common/MainWindowHost.h"
#include "platform/controls/ComboBoxControl.h"
#include "platform/controls/TypedDate.h"
#include "platform/core/Messages.h"
#include "platform/core/Settings.h"
#include "platform/db/Database.h"
#include "platform/db/Recordset.h"
#include "platform/core/Twips.h"
#include "platform/db/JetValue.h"
#include "dialogs/InputCodes.h"

#include <QAction>
#include <QCheckBox>
#include <QDateEdit>
#include <QEvent>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QGridLayout>
#include <QPushButton>
#include <QScrollBar>

#include <cmath>

namespace {

QGroupBox* frame(QWidget* parent, const QString& caption, int left, int top, int width, int height, bool visible)
{
    auto* box = Twips::place(new QGroupBox(caption, parent), left, top, width, height);
    box->setVisible(visible);
    return box;
}

QLabel* label(QWidget* parent, const QString& text, int left, int top, int width, int height)
{
    return Twips::place(new QLabel(text, parent), left, top, width, height);
}

QDateEdit* datePicker(QWidget* parent, int left, int top, int width, int height)
{
    auto* picker = Twips::place(new QDateEdit(QDate::currentDate(), parent), left, top, width, height);
    picker->setCalendarPopup(true);
    picker->setDisplayFormat(QStringLiteral("dd.MM.yyyy"));
    GuardTypedDates(picker);
    return picker;
}

ComboBoxControl* combo(QWidget* parent, int left, int top, int width, int height)
{
    return Twips::place(new ComboBoxControl(parent, true), left, top, width, height);
}

// The working week of the organisation: 0 five days, 1 six days, 2 seven days; no organisation row or
// an empty value count as the five-day week.
int workingWeek()
{
    const std::optional<double> week =
        db::JetValue::toNumber(DbLookupValue(QStringLiteral("select * from INF"), QStringLiteral("5week")));
    if (!week || !std::isfinite(*week))
        return 0;
    return static_cast<int>(db::JetValue::roundHalfEven(*week));
}

}  // namespace

ReportParameterDialog::ReportParameterDialog(QWidget* parent)
    : QDialog(parent)
{
    setModal(true);
    setWindowTitle(QStringLiteral("Бракераж готовой продукции"));
    setFixedSize(Twips::toPixelsX(4590), Twips::toPixelsY(1710));
    buildControls();
    loadForCode(appState().windowCode);
}

ReportParameterDialog::~ReportParameterDialog() = default;

void ReportParameterDialog::buildControls()
{
    periodFrame = frame(this, QStringLiteral("Выберите период:"), 0, 0, 4575, 1215, true);
    periodFromLabel = label(periodFrame, QStringLiteral("С:"), 120, 240, 1335, 255);
    periodToLabel = label(periodFrame, QStringLiteral("По:"), 2280, 240, 1335, 255);
    periodFromDate = datePicker(periodFrame, 120, 480, 1935, 315);
    periodToDate = datePicker(periodFrame, 2280, 480, 2055, 315);
    withPricesCheck = Twips::place(new QCheckBox(QStringLiteral("С учетом цены"), periodFrame), 120, 840, 4095, 255);
    withPricesCheck->setVisible(false);

    yearFrame = frame(this, QStringLiteral("Выберите год:"), 0, 120, 4575, 975, false);
    yearEdit = Twips::place(new QLineEdit(QStringLiteral("2009"), yearFrame), 1440, 360, 1185, 375);
    yearEdit->setToolTip(QStringLiteral("год"));
    // The up-down arrows: the upper one raises the year.
    yearScroll = Twips::place(new QScrollBar(Qt::Vertical, yearFrame), 2626, 360, 255, 375);
    yearScroll->setRange(1999, 2050);
    yearScroll->setSingleStep(1);
    yearScroll->setPageStep(1);
    yearScroll->setInvertedAppearance(true);
    yearScroll->setInvertedControls(true);
    yearScroll->setValue(1999);
    yearScroll->setToolTip(QStringLiteral("Выберите год"));
    yearScroll->installEventFilter(this);

    listFrame = frame(this, QStringLiteral("Выберите плановый день:"), 0, 120, 4575, 975, false);
    listCombo = combo(listFrame, 120, 360, 4335, 315);

    dayFrame = frame(this, QStringLiteral("Выберите день:"), 0, 120, 4575, 975, false);
    dayDate = datePicker(dayFrame, 1440, 360, 1935, 315);

    stockReportFrame = frame(this, QStringLiteral("Параметры печати:"), 0, 0, 4575, 2655, false);
    stockPeriodLabel = label(stockReportFrame, QStringLiteral("Период:"), 120, 240, 1815, 255);
    stockFromLabel = label(stockReportFrame, QStringLiteral("С:"), 120, 480, 1335, 255);
    stockToLabel = label(stockReportFrame, QStringLiteral("По:"), 2280, 480, 1335, 255);
    stockFromDate = datePicker(stockReportFrame, 120, 720, 1935, 315);
    stockToDate = datePicker(stockReportFrame, 2280, 720, 2055, 315);
    storeLabel = label(stockReportFrame, QStringLiteral("Склад:"), 120, 1200, 735, 255);
    storeCombo = combo(stockReportFrame, 840, 1200, 3495, 315);
    includeLabel = label(stockReportFrame, QStringLiteral("Включать в ведомость:"), 120, 1560, 3615, 255);
    includeSumsCheck = Twips::place(new QCheckBox(QStringLiteral("Сумму"), stockReportFrame), 120, 1920, 1695, 255);
    includeQuantitiesCheck = Twips::place(new QCheckBox(QStringLiteral("Количество"), stockReportFrame), 120, 2280, 1815, 255);
    productLabel = label(stockReportFrame, QStringLiteral("Склад:"), 120, 1920, 735, 255);
    productLabel->setVisible(false);
    productCombo = combo(stockReportFrame, 960, 1920, 3495, 315);
    productCombo->setVisible(false);

    recipeCopyFrame = frame(this, QStringLiteral("Параметры копирования:"), 0, 0, 4575, 1215, false);
    categoryLabel = new QLabel(QStringLiteral("Выберите категорию блюда:"), recipeCopyFrame);
    categoryCombo = combo(recipeCopyFrame, 2040, 240, 2295, 315);
    dishLabel = new QLabel(QStringLiteral("Выберите блюдо:"), recipeCopyFrame);
    dishCombo = combo(recipeCopyFrame, 2040, 720, 2295, 315);
    // Captions beside their lists at the user's font; the dialog widens for them when it copies.
    auto* copyGrid = new QGridLayout(recipeCopyFrame);
    copyGrid->addWidget(categoryLabel, 0, 0);
    copyGrid->addWidget(categoryCombo, 0, 1);
    copyGrid->addWidget(dishLabel, 1, 0);
    copyGrid->addWidget(dishCombo, 1, 1);
    copyGrid->setColumnStretch(1, 1);
    copyGrid->setContentsMargins(6, 2, 6, 2);
    copyGrid->setVerticalSpacing(4);
    for (QComboBox* list : {static_cast<QComboBox*>(categoryCombo), static_cast<QComboBox*>(dishCombo)})
        list->setMinimumWidth(Twips::toPixelsX(2295));

    costingCardFrame = frame(this, QStringLiteral("Параметры печати:"), 0, 0, 4575, 1695, false);
    costingDateLabel = label(costingCardFrame, QStringLiteral("Выберите дату:"), 120, 360, 1815, 255);
    costingDate = datePicker(costingCardFrame, 1680, 240, 1935, 315);
    priceBasisLabel = label(costingCardFrame, QStringLiteral("Цена:"), 120, 720, 735, 255);
    priceBasisCombo = combo(costingCardFrame, 840, 660, 3495, 315);
    costingStoreLabel = label(costingCardFrame, QStringLiteral("Склад:"), 120, 1200, 735, 255);
    costingStoreCombo = combo(costingCardFrame, 840, 1080, 3495, 315);

    printButton = Twips::place(new QPushButton(QStringLiteral("Печать"), this), 0, 1320, 1215, 315);
    GiveDialogKeys(this, printButton);
    printButton->setDefault(true);
    printButton->setAutoDefault(true);
    cancelButton = Twips::place(new QPushButton(QStringLiteral("Отмена"), this), 1320, 1320, 1215, 315);
    cancelButton->setAutoDefault(false);
    helpButton = Twips::place(new QPushButton(QStringLiteral("Помощь"), this), 3360, 1320, 1215, 315);
    helpButton->setAutoDefault(false);

    connect(printButton, &QPushButton::clicked, this, [this] { confirm(); });
    connect(cancelButton, &QPushButton::clicked, this, [this] { cancel(); });
    connect(helpButton, &QPushButton::clicked, this, [this] { openHelp(); });
    // Prints ask through this dialog unless the caller names another chapter on it.
    ManualHelp::setChapter(this, ManualChapters::Printing);
    connect(categoryCombo, &QComboBox::currentIndexChanged, this, [this](int) { fillDishesOfCategory(); });
    connect(periodFromDate, &QDateEdit::dateChanged, this, [this](const QDate&) { followPeriodStart(); });
    connect(yearScroll, &QScrollBar::valueChanged, this, [this](int) { showChosenYear(); });
    connect(priceBasisCombo, &QComboBox::currentIndexChanged, this, [this](int) { applyPriceBasis(); });
    connect(storeCombo, &QComboBox::activated, this, [this](int) { fillProductsOfStore(); });
}

void ReportParameterDialog::loadForCode(int code)
{
    // The frames not named for a code keep their designed state: only the period frame shows.
    switch (code) {
    case InputChooseFromList:
        listFrame->setVisible(true);
        listFrame->setTitle(QStringLiteral("Выберите день из плана-меню:"));
        yearFrame->setVisible(false);
        periodFrame->setVisible(false);
        break;
    case InputChooseOpenOrder:
    case InputChoosePlanMenuAlt:
    case InputChoosePlanMenu:
    case InputChooseEaterType:
    case InputChooseStore:
        // The caller shows the frame once it has filled the list.
        listFrame->setTitle(code == InputChooseOpenOrder    ? QStringLiteral("Выберите невыполненный заказ:")
                         : code == InputChooseEaterType ? QStringLiteral("Выберите тип довольствующегося:")
                         : code == InputChooseStore     ? QStringLiteral("Выберите склад:")
                                                        : QStringLiteral("Выберите план-меню:"));
        yearFrame->setVisible(false);
        periodFrame->setVisible(false);
        break;
    case InputCostingCard:
        loadCostingCard();
        break;
    case InputPeriodFromWorkingWeek:
        yearFrame->setVisible(false);
        break;
    case InputMenuRequirementDay:
        dayFrame->setVisible(true);
        setWindowTitle(QStringLiteral("Меню-требование"));
        yearFrame->setVisible(false);
        periodFrame->setVisible(false);
        listFrame->setVisible(false);
        break;
    case InputChooseYear: {
        yearFrame->setVisible(true);
        periodFrame->setVisible(false);
        // Setting the arrows' value here is no change by the user: the year text stays without the
        // sign blank the arrows write.
        const int year = QDate::currentDate().year();
        const QSignalBlocker block(yearScroll);
        yearEdit->setText(QString::number(year));
        yearScroll->setValue(year);
        Twips::place(yearScroll, 2700, 400, 255, 375);
        Twips::place(yearEdit, 1500, 400, 1185, 375);
        break;
    }
    case InputStockReportOptions:
    case InputProductReportOptions:
        loadStockReport(code);
        break;
    case InputCopyOptions:
        recipeCopyFrame->setVisible(true);
        recipeCopyFrame->resize(recipeCopyFrame->size().expandedTo(QSize(recipeCopyFrame->sizeHint().width(), 0)));
        setFixedSize(std::max(width(), recipeCopyFrame->width()), height());
        yearFrame->setVisible(false);
        periodFrame->setVisible(false);
        stockReportFrame->setVisible(false);
        listFrame->setVisible(false);
        break;
    case InputChoosePeriod:
        periodFrame->setVisible(true);
        yearFrame->setVisible(false);
        stockReportFrame->setVisible(false);
        listFrame->setVisible(false);
        break;
    default:
        break;
    }
}

void ReportParameterDialog::prepareChooser(const QString& caption, const QString& frameCaption)
{
    setWindowTitle(caption);
    listFrame->setTitle(frameCaption);
    listFrame->setVisible(true);
    periodFrame->setVisible(false);
    printButton->setText(QStringLiteral("OK"));
}

void ReportParameterDialog::setChooserDetail(const QString& text)
{
    if (!chooserDetail) {
        chooserDetail = new QPlainTextEdit(this);
        chooserDetail->setObjectName(QStringLiteral("chooserDetail"));
        chooserDetail->setReadOnly(true);
        chooserDetail->setLineWrapMode(QPlainTextEdit::WidgetWidth);
        chooserDetail->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        chooserDetail->setGeometry(Twips::toPixelsX(0), Twips::toPixelsY(120), Twips::toPixelsX(4575), Twips::toPixelsY(1500));
        // The list below the text, the buttons below the list.
        listFrame->move(listFrame->x(), chooserDetail->geometry().bottom() + Twips::toPixelsY(60));
        placeButtons(Twips::fromPixelsY(listFrame->geometry().bottom()) + 120, 3500);
    }
    chooserDetail->setPlainText(text);
    chooserDetail->setVisible(true);
}

bool ReportParameterDialog::chosenKey(const ComboBoxControl* combo, long long& key)
{
    const int index = combo->currentIndex();
    if (index < 0 || index >= combo->count())
        return false;
    // A typed text that is not the selected item's is no choice.
    if (combo->isEditable() && combo->currentText() != combo->itemText(index))
        return false;
    key = combo->itemKey(index);
    return true;
}

void ReportParameterDialog::confirm()
{
    AppState& state = appState();
    const int code = state.windowCode;
    if (code == InputPeriodWithPrices)
        state.inputWithPrices = withPricesCheck->isChecked() ? -1 : 0;
    if (code == InputPeriodWithPrices || code == InputCostingCard || code == InputPeriodFromWorkingWeek ||
        code == InputChoosePeriod) {
        state.periodStart = periodFromDate->date();
        state.periodEnd = periodToDate->date();
        if (state.periodStart > state.periodEnd)
            std::swap(state.periodStart, state.periodEnd);
    }
    if (code == InputCostingCard && !acceptCostingCard())
        return;
    if ((code == InputStockReportOptions || code == InputProductReportOptions) && !acceptStockReport(code))
        return;
    if (isChooserInputCode(code)) {
        long long key = 0;
        if (chosenKey(listCombo, key))
            state.selectedId = key;
    }
    if (code == InputMenuRequirementDay)
        state.periodStart = dayDate->date();
    if (code == InputChooseYear)
        state.inputYearText = yearEdit->text();
    if (code == InputCopyOptions) {
        long long key = 0;
        if (chosenKey(categoryCombo, key))
            state.inputCategoryId = key;
        if (chosenKey(dishCombo, key))
            state.inputCardId = key;
    }
    state.inputChosenDate = state.periodStart;
    state.dialogResult = -1;
    accept();
}

void ReportParameterDialog::cancel()
{
    reject();
}

void ReportParameterDialog::openHelp()
{
    // The dialog asks for the parameters of a print, an analysis or a copy: the caller names the chapter.
    ManualHelp::open(ManualHelp::chapterOf(this));
}

void ReportParameterDialog::fillDishesOfCategory()
{
    AppState& state = appState();
    if (state.fillingInputCombos)
        return;
    long long key = 0;
    if (!chosenKey(categoryCombo, key))
        return;
    state.inputCategoryId = key;
    FillList(*dishCombo, ListDishesOfCategory);
    if (dishCombo->count() > 0)
        dishCombo->setCurrentIndex(0);
}

void ReportParameterDialog::followPeriodStart()
{
    AppState& state = appState();
    if (state.windowCode != InputPeriodFromWorkingWeek && state.windowCode != InputWorkingDaysPeriod)
        return;
    state.periodStart = periodFromDate->date();
    state.periodEnd = workingDaysPeriodEnd(state.periodStart, workingWeek());
    periodToDate->setDate(state.periodEnd);
}

void ReportParameterDialog::showChosenYear()
{
    // The year as a number written to text: a blank stands in the place of the sign.
    yearEdit->setText(QLatin1Char(' ') + QString::number(yearScroll->value()));
}

void ReportParameterDialog::showEvent(QShowEvent* event)
{
    widenToTitle(this);
    QDialog::showEvent(event);
}

bool ReportParameterDialog::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == yearScroll && event->type() == QEvent::MouseButtonRelease)
        showChosenYear();
    return QDialog::eventFilter(watched, event);
}

// ---- calculation card and store statement parameters ----------------------------------------------

namespace {

// Selects the item whose key is the setting's number; the first item when the setting is empty, none
// when no item has that key.
void selectBySetting(ComboBoxControl* combo, const QString& setting)
{
    if (combo->count() == 0)
        return;
    if (setting.isEmpty()) {
        combo->setCurrentIndex(0);
        return;
    }
    combo->setCurrentIndex(combo->findKey(static_cast<int>(db::JetValue::toNumber(setting).value_or(-1))));
}

}  // namespace

void ReportParameterDialog::placeButtons(int topTwips, int outerHeightTwips)
{
    for (QPushButton* b : {printButton, cancelButton, helpButton})
        b->move(b->x(), Twips::toPixelsY(topTwips));
    const int frameHeight = frameGeometry().height() - geometry().height();
    setFixedHeight(Twips::toPixelsY(outerHeightTwips) - frameHeight);
}

void ReportParameterDialog::loadCostingCard()
{
    for (QWidget* w : {static_cast<QWidget*>(yearFrame), static_cast<QWidget*>(periodFrame), static_cast<QWidget*>(listFrame),
                       static_cast<QWidget*>(dayFrame)})
        w->setVisible(false);
    costingCardFrame->setVisible(true);
    setWindowTitle(QStringLiteral("Калькуляционная карточка"));
    const QDate stored = QDate::fromString(GetSetting(QStringLiteral("user"), QStringLiteral("dat")), QStringLiteral("dd.MM.yyyy"));
    costingDate->setDate(stored.isValid() ? stored : QDate::currentDate());
    FillList(*costingStoreCombo, ListStores);
    costingStoreCombo->addItem(QStringLiteral("Все"));
    costingStoreCombo->setItemKey(costingStoreCombo->count() - 1, 0);
    selectBySetting(costingStoreCombo, GetSetting(QStringLiteral("user"), QStringLiteral("calcStore")));
    {
        const QSignalBlocker block(priceBasisCombo);
        FillList(*priceBasisCombo, ListPriceBasis);
        selectBySetting(priceBasisCombo, GetSetting(QStringLiteral("user"), QStringLiteral("calcPrice")));
    }
    applyPriceBasis();
    placeButtons(Twips::fromPixelsY(costingCardFrame->y() + costingCardFrame->height()) + 50, 2500);
}

void ReportParameterDialog::loadStockReport(int code)
{
    stockReportFrame->setVisible(true);
    for (QWidget* w : {static_cast<QWidget*>(yearFrame), static_cast<QWidget*>(periodFrame), static_cast<QWidget*>(listFrame),
                       static_cast<QWidget*>(dayFrame)})
        w->setVisible(false);
    placeButtons(2700, 3500);
    const AppState& state = appState();
    if (code == InputStockReportOptions && state.turnoverReportCount != 1) {
        includeSumsCheck->setChecked(state.stockReportWithSums != 0);
        includeQuantitiesCheck->setChecked(state.stockReportWithQuantities != 0);
    }
    if (code == InputProductReportOptions) {
        includeSumsCheck->setVisible(false);
        includeQuantitiesCheck->setVisible(false);
        productCombo->setVisible(true);
        productLabel->setVisible(false);
    }
}

void ReportParameterDialog::applyPriceBasis()
{
    if (appState().windowCode != InputCostingCard)
        return;
    long long key = -1;
    const bool storeAccounting = StoreAccountingOn();
    const bool open = storeAccounting && chosenKey(priceBasisCombo, key) && key == 0;
    costingStoreCombo->setEnabled(open);
    costingStoreLabel->setEnabled(open);
}

void ReportParameterDialog::fillProductsOfStore()
{
    if (appState().windowCode != InputProductReportOptions)
        return;
    productCombo->clear();
    long long store = 0;
    db::Database* database = currentDatabase();
    if (!database || !chosenKey(storeCombo, store))
        return;
    try {
        // "Все склады" (key 0): the products of every store.
        auto rs = store == 0 ? database->openRecordset(QStringLiteral("select distinct pname,p.id from storage as s,products as p "
                                                                      "where s.id_product=p.id order by pname;"),
                                                       db::RecordsetType::Snapshot)
                             : database->openRecordset(QStringLiteral("select distinct pname,p.id from storage as s,products as p "
                                                                      "where s.id_product=p.id and idss=? order by pname;"),
                                                       db::RecordsetType::Snapshot, {store});

        if (rs->eof())
            return;
        productCombo->addItem(QStringLiteral("Все"));
        productCombo->setItemKey(0, 0);
        for (; !rs->eof(); rs->moveNext()) {
            productCombo->addItem(rs->value(QStringLiteral("pname")).toString());
            productCombo->setItemKey(productCombo->count() - 1, rs->value(QStringLiteral("ID")).toInt());
        }
        productCombo->setCurrentIndex(0);
    } catch (...) {
    }
}

bool ReportParameterDialog::acceptCostingCard()
{
    SaveSetting(QStringLiteral("user"), QStringLiteral("dat"), costingDate->date().toString(QStringLiteral("dd.MM.yyyy")));
    long long store = 0;
    // A closed store list (planned prices) asks for no store: the cost is taken over all of them.
    if (!costingStoreCombo->isEnabled()) {
        store = 0;
    } else if (!chosenKey(costingStoreCombo, store)) {
        Messages::warning(QStringLiteral("Выберите склад, по которому выполнять расчет стоимости."));
        costingStoreCombo->setFocus();
        return false;
    }
    SaveSetting(QStringLiteral("user"), QStringLiteral("calcStore"), QString::number(store));
    long long price = 0;
    if (!chosenKey(priceBasisCombo, price)) {
        Messages::warning(QStringLiteral("Выберите по какой цене выполнять расчет стоимости."));
        priceBasisCombo->setFocus();
        return false;
    }
    SaveSetting(QStringLiteral("user"), QStringLiteral("calcPrice"), QString::number(price));
    return true;
}

bool ReportParameterDialog::acceptStockReport(int code)
{
    AppState& state = appState();
    state.periodStart = stockFromDate->date();
    state.periodEnd = stockToDate->date();
    if (state.periodStart > state.periodEnd)
        std::swap(state.periodStart, state.periodEnd);
    long long store = 0;
    const bool storeChosen = chosenKey(storeCombo, store);
    if (code == InputProductReportOptions) {
        if (!storeChosen) {
            Messages::warning(QStringLiteral("Не был выбран склад. Необходимо обязательно выбрать из списка."));
            storeCombo->setFocus();
            return false;
        }
        state.selectedId = store;
        long long product = 0;
        if (!chosenKey(productCombo, product)) {
            Messages::warning(QStringLiteral("Не был выбран продукт. Необходимо обязательно выбрать из списка."));
            productCombo->setFocus();
            return false;
        }
        state.inputProductId = product;
        return true;
    }
    if (storeChosen)
        state.selectedId = store;
    SaveSetting(QStringLiteral("User"), QStringLiteral("ps"), includeSumsCheck->isChecked() ? QStringLiteral("1") : QStringLiteral("0"));
    SaveSetting(QStringLiteral("User"), QStringLiteral("pk"), includeQuantitiesCheck->isChecked() ? QStringLiteral("1") : QStringLiteral("0"));
    if (!includeSumsCheck->isChecked() && !includeQuantitiesCheck->isChecked()) {
        Messages::warning(QStringLiteral("Выберите по какому принципу формировать ведомость."));
        return false;
    }
    state.stockReportPeriodStart = state.periodStart;
    state.stockReportPeriodEnd = state.periodEnd;
    state.stockReportStoreIndex = storeChosen ? storeCombo->currentIndex() : -1;
    state.stockReportWithSums = includeSumsCheck->isChecked() ? -1 : 0;
    state.stockReportWithQuantities = includeQuantitiesCheck->isChecked() ? -1 : 0;
    return true;
}

bool AskReportParameters(int code, const QString& title, const std::function<void(ReportParameterDialog&)>& prepare,
                         const std::function<void(ReportParameterDialog&)>& read)
{
    AppState& app = appState();
    app.dialogResult = false;
    app.windowCode = code;
    ReportParameterDialog dialog(DialogParent::current());
    dialog.setWindowTitle(title);
    if (prepare)
        prepare(dialog);
    dialog.exec();
    if (!app.dialogResult)
        return false;
    if (read)
        read(dialog);
    return true;
}

bool AskReportPeriod(const QString& title, QDate& from, QDate& to, const QString& chapter)
{
    const QDate today = QDate::currentDate();
    if (!AskReportParameters(InputChoosePeriod, title, [&today, &chapter](ReportParameterDialog& dialog) {
            if (!chapter.isEmpty())
                ManualHelp::setChapter(&dialog, chapter);
            dialog.periodFromDate->setDate(QDate(today.year(), today.month(), 1));
            dialog.periodToDate->setDate(today);
        }))
        return false;
    from = appState().periodStart;
    to = appState().periodEnd;
    return from.isValid() && to.isValid();
}
