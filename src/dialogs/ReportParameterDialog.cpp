#include "dialogs/ReportParameterDialog.h"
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
    Frame1 = frame(this, QStringLiteral("Выберите период:"), 0, 0, 4575, 1215, true);
    Label1 = label(Frame1, QStringLiteral("С:"), 120, 240, 1335, 255);
    Label2 = label(Frame1, QStringLiteral("По:"), 2280, 240, 1335, 255);
    DT1 = datePicker(Frame1, 120, 480, 1935, 315);
    DT2 = datePicker(Frame1, 2280, 480, 2055, 315);
    Check3 = Twips::place(new QCheckBox(QStringLiteral("С учетом цены"), Frame1), 120, 840, 4095, 255);
    Check3->setVisible(false);

    Frm3 = frame(this, QStringLiteral("Выберите год:"), 0, 120, 4575, 975, false);
    Txt1 = Twips::place(new QLineEdit(QStringLiteral("2009"), Frm3), 1440, 360, 1185, 375);
    Txt1->setToolTip(QStringLiteral("год"));
    // The up-down arrows: the upper one raises the year.
    UpDown1 = Twips::place(new QScrollBar(Qt::Vertical, Frm3), 2626, 360, 255, 375);
    UpDown1->setRange(1999, 2050);
    UpDown1->setSingleStep(1);
    UpDown1->setPageStep(1);
    UpDown1->setInvertedAppearance(true);
    UpDown1->setInvertedControls(true);
    UpDown1->setValue(1999);
    UpDown1->setToolTip(QStringLiteral("Выберите год"));
    UpDown1->installEventFilter(this);

    Frame2 = frame(this, QStringLiteral("Выберите плановый день:"), 0, 120, 4575, 975, false);
    Cm1 = combo(Frame2, 120, 360, 4335, 315);

    Frame3 = frame(this, QStringLiteral("Выберите день:"), 0, 120, 4575, 975, false);
    DTPicker2 = datePicker(Frame3, 1440, 360, 1935, 315);

    Frame4 = frame(this, QStringLiteral("Параметры печати:"), 0, 0, 4575, 2655, false);
    Label5 = label(Frame4, QStringLiteral("Период:"), 120, 240, 1815, 255);
    Label4 = label(Frame4, QStringLiteral("С:"), 120, 480, 1335, 255);
    Label3 = label(Frame4, QStringLiteral("По:"), 2280, 480, 1335, 255);
    DTP3 = datePicker(Frame4, 120, 720, 1935, 315);
    DTP1 = datePicker(Frame4, 2280, 720, 2055, 315);
    Label6 = label(Frame4, QStringLiteral("Склад:"), 120, 1200, 735, 255);
    Cmb1 = combo(Frame4, 840, 1200, 3495, 315);
    Label7 = label(Frame4, QStringLiteral("Включать в ведомость:"), 120, 1560, 3615, 255);
    Check1 = Twips::place(new QCheckBox(QStringLiteral("Сумму"), Frame4), 120, 1920, 1695, 255);
    Check2 = Twips::place(new QCheckBox(QStringLiteral("Количество"), Frame4), 120, 2280, 1815, 255);
    Label10 = label(Frame4, QStringLiteral("Склад:"), 120, 1920, 735, 255);
    Label10->setVisible(false);
    Combo3 = combo(Frame4, 960, 1920, 3495, 315);
    Combo3->setVisible(false);

    Frame5 = frame(this, QStringLiteral("Параметры копирования:"), 0, 0, 4575, 1215, false);
    Label8 = new QLabel(QStringLiteral("Выберите категорию блюда:"), Frame5);
    Combo1 = combo(Frame5, 2040, 240, 2295, 315);
    Label9 = new QLabel(QStringLiteral("Выберите блюдо:"), Frame5);
    Combo2 = combo(Frame5, 2040, 720, 2295, 315);
    // Captions beside their lists at the user's font; the dialog widens for them when it copies.
    auto* copyGrid = new QGridLayout(Frame5);
    copyGrid->addWidget(Label8, 0, 0);
    copyGrid->addWidget(Combo1, 0, 1);
    copyGrid->addWidget(Label9, 1, 0);
    copyGrid->addWidget(Combo2, 1, 1);
    copyGrid->setColumnStretch(1, 1);
    copyGrid->setContentsMargins(6, 2, 6, 2);
    copyGrid->setVerticalSpacing(4);
    for (QComboBox* list : {static_cast<QComboBox*>(Combo1), static_cast<QComboBox*>(Combo2)})
        list->setMinimumWidth(Twips::toPixelsX(2295));

    Frame6 = frame(this, QStringLiteral("Параметры печати:"), 0, 0, 4575, 1695, false);
    Label14 = label(Frame6, QStringLiteral("Выберите дату:"), 120, 360, 1815, 255);
    DTPicker3 = datePicker(Frame6, 1680, 240, 1935, 315);
    Label11 = label(Frame6, QStringLiteral("Цена:"), 120, 720, 735, 255);
    Combo4 = combo(Frame6, 840, 660, 3495, 315);
    Label13 = label(Frame6, QStringLiteral("Склад:"), 120, 1200, 735, 255);
    Combo5 = combo(Frame6, 840, 1080, 3495, 315);

    bPrint = Twips::place(new QPushButton(QStringLiteral("Печать"), this), 0, 1320, 1215, 315);
    bPrint->setDefault(true);
    bPrint->setAutoDefault(true);
    bCancel = Twips::place(new QPushButton(QStringLiteral("Отмена"), this), 1320, 1320, 1215, 315);
    bCancel->setAutoDefault(false);
    Комманда2 = Twips::place(new QPushButton(QStringLiteral("Помощь"), this), 3360, 1320, 1215, 315);
    Комманда2->setAutoDefault(false);

    connect(bPrint, &QPushButton::clicked, this, [this] { bPrint_Click(); });
    connect(bCancel, &QPushButton::clicked, this, [this] { bCancel_Click(); });
    connect(Комманда2, &QPushButton::clicked, this, [this] { Комманда2_Click(); });
    // Prints ask through this dialog unless the caller names another chapter on it.
    ManualHelp::setChapter(this, ManualChapters::Printing);
    connect(Combo1, &QComboBox::currentIndexChanged, this, [this](int) { Combo1_Change(); });
    connect(DT1, &QDateEdit::dateChanged, this, [this](const QDate&) { DT1_Change(); });
    connect(UpDown1, &QScrollBar::valueChanged, this, [this](int) { UpDown1_Change(); });
    connect(Combo4, &QComboBox::currentIndexChanged, this, [this](int) { Combo4_Click(); });
    connect(Cmb1, &QComboBox::activated, this, [this](int) { Cmb1_Click(); });
}

void ReportParameterDialog::loadForCode(int code)
{
    // The frames not named for a code keep their designed state: only the period frame shows.
    switch (code) {
    case InputChooseFromList:
        Frame2->setVisible(true);
        Frame2->setTitle(QStringLiteral("Выберите день из плана-меню:"));
        Frm3->setVisible(false);
        Frame1->setVisible(false);
        break;
    case InputChooseOpenOrder:
    case InputChoosePlanMenuAlt:
    case InputChoosePlanMenu:
    case InputChooseEaterType:
    case InputChooseStore:
        // The caller shows the frame once it has filled the list.
        Frame2->setTitle(code == InputChooseOpenOrder    ? QStringLiteral("Выберите невыполненный заказ:")
                         : code == InputChooseEaterType ? QStringLiteral("Выберите тип довольствующегося:")
                         : code == InputChooseStore     ? QStringLiteral("Выберите склад:")
                                                        : QStringLiteral("Выберите план-меню:"));
        Frm3->setVisible(false);
        Frame1->setVisible(false);
        break;
    case InputCostingCard:
        loadCostingCard();
        break;
    case InputPeriodFromWorkingWeek:
        Frm3->setVisible(false);
        break;
    case InputMenuRequirementDay:
        Frame3->setVisible(true);
        setWindowTitle(QStringLiteral("Меню-требование"));
        Frm3->setVisible(false);
        Frame1->setVisible(false);
        Frame2->setVisible(false);
        break;
    case InputChooseYear: {
        Frm3->setVisible(true);
        Frame1->setVisible(false);
        // Setting the arrows' value here is no change by the user: the year text stays without the
        // sign blank the arrows write.
        const int year = QDate::currentDate().year();
        const QSignalBlocker block(UpDown1);
        Txt1->setText(QString::number(year));
        UpDown1->setValue(year);
        Twips::place(UpDown1, 2700, 400, 255, 375);
        Twips::place(Txt1, 1500, 400, 1185, 375);
        break;
    }
    case InputStockReportOptions:
    case InputProductReportOptions:
        loadStockReport(code);
        break;
    case InputCopyOptions:
        Frame5->setVisible(true);
        Frame5->resize(Frame5->size().expandedTo(QSize(Frame5->sizeHint().width(), 0)));
        setFixedSize(std::max(width(), Frame5->width()), height());
        Frm3->setVisible(false);
        Frame1->setVisible(false);
        Frame4->setVisible(false);
        Frame2->setVisible(false);
        break;
    case InputChoosePeriod:
        Frame1->setVisible(true);
        Frm3->setVisible(false);
        Frame4->setVisible(false);
        Frame2->setVisible(false);
        break;
    default:
        break;
    }
}

void ReportParameterDialog::prepareChooser(const QString& caption, const QString& frameCaption)
{
    setWindowTitle(caption);
    Frame2->setTitle(frameCaption);
    Frame2->setVisible(true);
    Frame1->setVisible(false);
    bPrint->setText(QStringLiteral("OK"));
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
        Frame2->move(Frame2->x(), chooserDetail->geometry().bottom() + Twips::toPixelsY(60));
        placeButtons(Twips::fromPixelsY(Frame2->geometry().bottom()) + 120, 3500);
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

void ReportParameterDialog::bPrint_Click()
{
    AppState& state = appState();
    const int code = state.windowCode;
    if (code == InputPeriodWithPrices)
        state.inputWithPrices = Check3->isChecked() ? -1 : 0;
    if (code == InputPeriodWithPrices || code == InputCostingCard || code == InputPeriodFromWorkingWeek ||
        code == InputChoosePeriod) {
        state.periodStart = DT1->date();
        state.periodEnd = DT2->date();
        if (state.periodStart > state.periodEnd)
            std::swap(state.periodStart, state.periodEnd);
    }
    if (code == InputCostingCard && !acceptCostingCard())
        return;
    if ((code == InputStockReportOptions || code == InputProductReportOptions) && !acceptStockReport(code))
        return;
    if (isChooserInputCode(code)) {
        long long key = 0;
        if (chosenKey(Cm1, key))
            state.selectedId = key;
    }
    if (code == InputMenuRequirementDay)
        state.periodStart = DTPicker2->date();
    if (code == InputChooseYear)
        state.inputYearText = Txt1->text();
    if (code == InputCopyOptions) {
        long long key = 0;
        if (chosenKey(Combo1, key))
            state.inputCategoryId = key;
        if (chosenKey(Combo2, key))
            state.inputCardId = key;
    }
    state.inputChosenDate = state.periodStart;
    state.dialogResult = -1;
    accept();
}

void ReportParameterDialog::bCancel_Click()
{
    reject();
}

void ReportParameterDialog::Комманда2_Click()
{
    // The dialog asks for the parameters of a print, an analysis or a copy: the caller names the chapter.
    ManualHelp::open(ManualHelp::chapterOf(this));
}

void ReportParameterDialog::Combo1_Change()
{
    AppState& state = appState();
    if (state.fillingInputCombos)
        return;
    long long key = 0;
    if (!chosenKey(Combo1, key))
        return;
    state.inputCategoryId = key;
    FillList(*Combo2, ListDishesOfCategory);
    if (Combo2->count() > 0)
        Combo2->setCurrentIndex(0);
}

void ReportParameterDialog::DT1_Change()
{
    AppState& state = appState();
    if (state.windowCode != InputPeriodFromWorkingWeek && state.windowCode != InputWorkingDaysPeriod)
        return;
    state.periodStart = DT1->date();
    state.periodEnd = workingDaysPeriodEnd(state.periodStart, workingWeek());
    DT2->setDate(state.periodEnd);
}

void ReportParameterDialog::UpDown1_Change()
{
    // The year as a number written to text: a blank stands in the place of the sign.
    Txt1->setText(QLatin1Char(' ') + QString::number(UpDown1->value()));
}

void ReportParameterDialog::showEvent(QShowEvent* event)
{
    widenToTitle(this);
    QDialog::showEvent(event);
}

bool ReportParameterDialog::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == UpDown1 && event->type() == QEvent::MouseButtonRelease)
        UpDown1_Change();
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
    for (QPushButton* b : {bPrint, bCancel, Комманда2})
        b->move(b->x(), Twips::toPixelsY(topTwips));
    const int frameHeight = frameGeometry().height() - geometry().height();
    setFixedHeight(Twips::toPixelsY(outerHeightTwips) - frameHeight);
}

void ReportParameterDialog::loadCostingCard()
{
    for (QWidget* w : {static_cast<QWidget*>(Frm3), static_cast<QWidget*>(Frame1), static_cast<QWidget*>(Frame2),
                       static_cast<QWidget*>(Frame3)})
        w->setVisible(false);
    Frame6->setVisible(true);
    setWindowTitle(QStringLiteral("Калькуляционная карточка"));
    const QDate stored = QDate::fromString(GetSetting(QStringLiteral("user"), QStringLiteral("dat")), QStringLiteral("dd.MM.yyyy"));
    DTPicker3->setDate(stored.isValid() ? stored : QDate::currentDate());
    FillList(*Combo5, ListStores);
    Combo5->addItem(QStringLiteral("Все"));
    Combo5->setItemKey(Combo5->count() - 1, 0);
    selectBySetting(Combo5, GetSetting(QStringLiteral("user"), QStringLiteral("calcStore")));
    {
        const QSignalBlocker block(Combo4);
        FillList(*Combo4, ListPriceBasis);
        selectBySetting(Combo4, GetSetting(QStringLiteral("user"), QStringLiteral("calcPrice")));
    }
    Combo4_Click();
    placeButtons(Twips::fromPixelsY(Frame6->y() + Frame6->height()) + 50, 2500);
}

void ReportParameterDialog::loadStockReport(int code)
{
    Frame4->setVisible(true);
    for (QWidget* w : {static_cast<QWidget*>(Frm3), static_cast<QWidget*>(Frame1), static_cast<QWidget*>(Frame2),
                       static_cast<QWidget*>(Frame3)})
        w->setVisible(false);
    placeButtons(2700, 3500);
    const AppState& state = appState();
    if (code == InputStockReportOptions && state.turnoverReportCount != 1) {
        Check1->setChecked(state.stockReportWithSums != 0);
        Check2->setChecked(state.stockReportWithQuantities != 0);
    }
    if (code == InputProductReportOptions) {
        Check1->setVisible(false);
        Check2->setVisible(false);
        Combo3->setVisible(true);
        Label10->setVisible(false);
    }
}

void ReportParameterDialog::Combo4_Click()
{
    if (appState().windowCode != InputCostingCard)
        return;
    long long key = -1;
    const bool storeAccounting = StoreAccountingOn();
    const bool open = storeAccounting && chosenKey(Combo4, key) && key == 0;
    Combo5->setEnabled(open);
    Label13->setEnabled(open);
}

void ReportParameterDialog::Cmb1_Click()
{
    if (appState().windowCode != InputProductReportOptions)
        return;
    Combo3->clear();
    long long store = 0;
    db::Database* database = currentDatabase();
    if (!database || !chosenKey(Cmb1, store))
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
        Combo3->addItem(QStringLiteral("Все"));
        Combo3->setItemKey(0, 0);
        for (; !rs->eof(); rs->moveNext()) {
            Combo3->addItem(rs->value(QStringLiteral("pname")).toString());
            Combo3->setItemKey(Combo3->count() - 1, rs->value(QStringLiteral("ID")).toInt());
        }
        Combo3->setCurrentIndex(0);
    } catch (...) {
    }
}

bool ReportParameterDialog::acceptCostingCard()
{
    SaveSetting(QStringLiteral("user"), QStringLiteral("dat"), DTPicker3->date().toString(QStringLiteral("dd.MM.yyyy")));
    long long store = 0;
    // A closed store list (planned prices) asks for no store: the cost is taken over all of them.
    if (!Combo5->isEnabled()) {
        store = 0;
    } else if (!chosenKey(Combo5, store)) {
        Messages::warning(QStringLiteral("Выберите склад, по которому выполнять расчет стоимости."));
        Combo5->setFocus();
        return false;
    }
    SaveSetting(QStringLiteral("user"), QStringLiteral("calcStore"), QString::number(store));
    long long price = 0;
    if (!chosenKey(Combo4, price)) {
        Messages::warning(QStringLiteral("Выберите по какой цене выполнять расчет стоимости."));
        Combo4->setFocus();
        return false;
    }
    SaveSetting(QStringLiteral("user"), QStringLiteral("calcPrice"), QString::number(price));
    return true;
}

bool ReportParameterDialog::acceptStockReport(int code)
{
    AppState& state = appState();
    state.periodStart = DTP3->date();
    state.periodEnd = DTP1->date();
    if (state.periodStart > state.periodEnd)
        std::swap(state.periodStart, state.periodEnd);
    long long store = 0;
    const bool storeChosen = chosenKey(Cmb1, store);
    if (code == InputProductReportOptions) {
        if (!storeChosen) {
            Messages::warning(QStringLiteral("Не был выбран склад. Необходимо обязательно выбрать из списка."));
            Cmb1->setFocus();
            return false;
        }
        state.selectedId = store;
        long long product = 0;
        if (!chosenKey(Combo3, product)) {
            Messages::warning(QStringLiteral("Не был выбран продукт. Необходимо обязательно выбрать из списка."));
            Combo3->setFocus();
            return false;
        }
        state.inputProductId = product;
        return true;
    }
    if (storeChosen)
        state.selectedId = store;
    SaveSetting(QStringLiteral("User"), QStringLiteral("ps"), Check1->isChecked() ? QStringLiteral("1") : QStringLiteral("0"));
    SaveSetting(QStringLiteral("User"), QStringLiteral("pk"), Check2->isChecked() ? QStringLiteral("1") : QStringLiteral("0"));
    if (!Check1->isChecked() && !Check2->isChecked()) {
        Messages::warning(QStringLiteral("Выберите по какому принципу формировать ведомость."));
        return false;
    }
    state.stockReportPeriodStart = state.periodStart;
    state.stockReportPeriodEnd = state.periodEnd;
    state.stockReportStoreIndex = storeChosen ? Cmb1->currentIndex() : -1;
    state.stockReportWithSums = Check1->isChecked() ? -1 : 0;
    state.stockReportWithQuantities = Check2->isChecked() ? -1 : 0;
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
            dialog.DT1->setDate(QDate(today.year(), today.month(), 1));
            dialog.DT2->setDate(today);
        }))
        return false;
    from = appState().periodStart;
    to = appState().periodEnd;
    return from.isValid() && to.isValid();
}
