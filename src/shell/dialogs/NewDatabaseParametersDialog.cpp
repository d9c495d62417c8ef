#include "shell/dialogs/NewDatabaseParametersDialog.h"

#include "data/common/AppState.h"
#include "data/common/ManualChapters.h"
#include "data/common/MenuTypeSeasons.h"
#include "platform/core/ManualHelp.h"
#include "data/maintenance/OrganisationParameters.h"
#include "logic/planning/EaterTypeSeasons.h"
#include "nutrition/SeasonalLosses.h"
#include "platform/controls/ComboBoxControl.h"
#include "platform/core/Messages.h"
#include "platform/core/Settings.h"

#include <QCheckBox>
#include <QDate>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLayout>
#include <QPushButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace {

// A titled frame holding its controls one under the other.
QGroupBox* frame(const QString& title, QWidget* parent, std::initializer_list<QWidget*> controls)
{
    auto* box = new QGroupBox(title, parent);
    auto* column = new QVBoxLayout(box);
    for (QWidget* w : controls) {
        w->setParent(box);
        column->addWidget(w);
    }
    return box;
}

// A list wide enough for its longest entry, so that no choice is shown cut off.
ComboBoxControl* list(QWidget* parent)
{
    auto* box = new ComboBoxControl(parent);
    box->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    return box;
}

}  // namespace

NewDatabaseParametersDialog::NewDatabaseParametersDialog(const PlanMenuOffer& offer, QWidget* parent, const PlanMenuShare& menuShare, const PartHeld& partHeld)
    : QDialog(parent), m_menuShare(menuShare)
{
    for (const bool school : {false, true})
        m_partHeld[school ? 1 : 0] = !partHeld || partHeld(school);
    setWindowTitle(QStringLiteral("Параметры:"));
    // F1 opens the first day's chapter, which walks through this window.
    ManualHelp::setChapter(this, ManualChapters::FirstDay);
    Check2 = new QCheckBox(QStringLiteral("Заполнить план-меню"), this);
    CmPrAct = list(this);
    Cm1 = list(this);
    ChP = new QCheckBox(QStringLiteral("Уплотненный полдник"), this);
    Cm2 = list(this);
    LbDsMenu = new QLabel(this);
    LbDsMenu->setWordWrap(true);
    LbDsMenu->hide();
    Frame6 = frame(QStringLiteral("Параметры детского сада:"), this,
                   {Check2, LbDsMenu, frame(QStringLiteral("Выберите правовой акт:"), this, {CmPrAct}),
                    frame(QStringLiteral("Время пребывания:"), this, {Cm1}),
                    frame(QStringLiteral("Особенности режима питания: "), this, {ChP, Cm2})});
    static_cast<QVBoxLayout*>(Frame6->layout())->addStretch(1);

    Check1 = new QCheckBox(QStringLiteral("Заполнить план-меню"), this);
    CmPrActSch = list(this);
    CmSm = list(this);
    ChPr = new QCheckBox(QStringLiteral("Группа продленного дня"), this);
    CmCh = list(this);
    Frame8 = frame(QStringLiteral("Режим работы:"), this, {CmSm, ChPr, CmCh});
    Frame7 = frame(QStringLiteral("Параметры школы:"), this,
                   {Check1, frame(QStringLiteral("Выберите правовой акт:"), this, {CmPrActSch}), Frame8});
    static_cast<QVBoxLayout*>(Frame7->layout())->addStretch(1);

    CmNed = list(this);
    ChEx = new QCheckBox(QStringLiteral("Добавить примеры документов"), this);
    ChEx->setToolTip(QStringLiteral("Меню на день, меню-требование, заказ, приход, расход и списание с пометкой «Пример», "
                                    "датированные предыдущим рабочим днем. Их можно удалить командой «Сервис - Удалить примеры документов»."));
    ChEx->setChecked(false);
    auto* frame3 = frame(QStringLiteral("Режим работы организации:"), this, {CmNed, ChEx});
    Command1 = new QPushButton(QStringLiteral("ОК"), this);
    Command2 = new QPushButton(QStringLiteral("Отмена"), this);
    Command1->setDefault(true);

    auto* grid = new QGridLayout(this);
    grid->addWidget(Frame6, 0, 0);
    grid->addWidget(Frame7, 0, 1);
    grid->addWidget(frame3, 1, 0);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(Command1);
    buttons->addWidget(Command2);
    grid->addLayout(buttons, 1, 1, Qt::AlignBottom);
    grid->setColumnStretch(0, 1);
    grid->setColumnStretch(1, 1);

    connect(CmPrAct, &QComboBox::currentIndexChanged, this, [this](int) { CmPrAct_Click(); });
    connect(Cm1, &QComboBox::currentIndexChanged, this, [this](int) { Cm1_Click(); });
    connect(Cm2, &QComboBox::currentIndexChanged, this, [this](int) { offerKindergartenMenu(); });
    connect(ChP, &QCheckBox::toggled, this, [this](bool) { offerKindergartenMenu(); });
    connect(Check2, &QCheckBox::toggled, this, [this](bool on) {
        if (Check2->isEnabled())
            m_dsWanted = on;
    });
    connect(CmPrActSch, &QComboBox::currentIndexChanged, this, [this](int) { CmPrActSch_Click(); });
    connect(ChPr, &QCheckBox::toggled, this, [this](bool on) { CmCh->setEnabled(on); });
    connect(Command1, &QPushButton::clicked, this, [this] { Command1_Click(); });
    connect(Command2, &QPushButton::clicked, this, [this] { Command2_Click(); });

    FillValuedList(*CmNed, WorkingWeekItems());
    CmNed->setCurrentIndex(0);
    FillValuedList(*Cm2, MealPairItems());
    Cm2->setCurrentIndex(1);
    {
        // The act's list is filled without its handler, which would run on the first item added, before the
        // meal pairs are there; the stay list and what it enables then follow the act that is shown.
        const QSignalBlocker quiet(CmPrAct);
        FillValuedList(*CmPrAct, LegalActItems());
        CmPrAct->setCurrentIndex(0);
    }
    CmPrAct_Click();
    // Most kindergartens keep children 10,5-12 hours, the stay the ready menus are made for.
    Cm1->selectKey(kFullDayStay);
    Cm1_Click();
    for (const auto& [box, school] : {std::pair{Check2, false}, std::pair{Check1, true}}) {
        const bool offered = m_partHeld[school ? 1 : 0] && offer && offer(school);
        box->setChecked(offered);
        box->setEnabled(offered);
        if (!school)
            m_dsOffered = m_dsWanted = offered;
    }
    // A part the organisation does not have has nothing to set.
    Frame6->setEnabled(m_partHeld[0]);
    Frame7->setEnabled(m_partHeld[1]);
    offerKindergartenMenu();
    {
        const QSignalBlocker quiet(CmPrActSch);
        FillValuedList(*CmPrActSch, LegalActItems());
        CmPrActSch->setCurrentIndex(0);
    }
    CmPrActSch_Click();
}

NewDatabaseParametersDialog::~NewDatabaseParametersDialog() = default;

void NewDatabaseParametersDialog::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    fitHeight();
}

void NewDatabaseParametersDialog::fitHeight()
{
    // Before the dialog is shown its first showing sizes it; a layout asked earlier answers for no width.
    QLayout* grid = layout();
    if (!grid || !isVisible())
        return;
    grid->activate();
    const int needed = grid->hasHeightForWidth() ? grid->totalHeightForWidth(width()) : grid->totalMinimumSize().height();
    setMinimumHeight(needed);
    if (height() < needed)
        resize(width(), needed);
}

void NewDatabaseParametersDialog::CmPrAct_Click()
{
    const int remembered = Cm1->selectedKey(0);
    FillValuedList(*Cm1, StayDurationItems(CmPrAct->selectedKey(3)));
    if (!Cm1->selectKey(remembered))
        Cm1->setCurrentIndex(0);
    Cm1_Click();
}

void NewDatabaseParametersDialog::Cm1_Click()
{
    const int stay = Cm1->selectedKey(0);
    if (CmPrAct->selectedKey(3) != 3) {
        Cm2->setEnabled(false);
        ChP->setEnabled(false);
        offerKindergartenMenu();
        return;
    }
    Cm2->setEnabled(stay == 0);
    ChP->setEnabled(stay == 2 || stay == 3);
    offerKindergartenMenu();
}

QString NewDatabaseParametersDialog::kindergartenMenuRefusal() const
{
    if (!m_dsOffered || !m_menuShare)
        return {};
    const int stay = Cm1->selectedKey(0);
    // A stay with a ready menu of its own is served by that menu, made for its share of the day and its meals.
    const QString stayMenu = StayMenuKey(stay, Cm2->selectedKey(0), ChP->isChecked());
    const int own = stayMenu.isEmpty() ? 0 : m_menuShare(false, stayMenu);
    return ReadyKindergartenMenuRefusal(stay, Cm2->selectedKey(0), ChP->isChecked(), own > 0 ? own : m_menuShare(false, QString()),
                                        Cm1->currentText(), own > 0);
}

void NewDatabaseParametersDialog::offerKindergartenMenu()
{
    // Runs while the constructor still builds the lists: the check box is set up after them.
    if (!Check2)
        return;
    const QString refusal = kindergartenMenuRefusal();
    LbDsMenu->setText(refusal);
    LbDsMenu->setVisible(!refusal.isEmpty());
    fitHeight();
    const bool served = m_dsOffered && refusal.isEmpty();
    {
        const QSignalBlocker quiet(Check2);
        Check2->setEnabled(served);
        Check2->setChecked(served && m_dsWanted);
    }
}

void NewDatabaseParametersDialog::CmPrActSch_Click()
{
    const int act = CmPrActSch->selectedKey(3);
    FillValuedList(*CmSm, SchoolRegimeItems(act));
    CmSm->setCurrentIndex(0);
    if (act == 3) {
        FillValuedList(*CmCh, AfterSchoolHoursItems());
        CmCh->setCurrentIndex(0);
        ChPr->show();
        CmCh->show();
        CmCh->setEnabled(ChPr->isChecked());
        Frame8->setTitle(QStringLiteral("Режим работы:"));
    } else {
        ChPr->hide();
        CmCh->hide();
        Frame8->setTitle(QStringLiteral("Режим питания:"));
    }
    fitHeight();
}

void NewDatabaseParametersDialog::collect()
{
    NewDatabaseAnswers& a = m_answers;
    a.fillPlanMenuDs = Check2->isChecked();
    a.fillPlanMenuSch = Check1->isChecked();
    a.workingWeek = CmNed->selectedKey(0);
    a.newSanpin = CmPrAct->selectedKey(3);
    a.regimeVariant = RegimeCode(Cm1->selectedKey(0), Cm2->selectedKey(0), ChP->isChecked());
    a.stayMenu = StayMenuKey(Cm1->selectedKey(0), Cm2->selectedKey(0), ChP->isChecked());
    a.newSanpinSch = CmPrActSch->selectedKey(3);
    if (CmSm->currentIndex() < 0)
        CmSm->setCurrentIndex(0);
    a.schoolShiftMode = CmSm->selectedKey(1);
    a.afterSchoolGroup = 0;
    a.afterSchoolHoursText.clear();
    if (a.newSanpinSch == 3 || a.newSanpinSch == 4) {
        a.afterSchoolGroup = ChPr->isChecked() ? 1 : 0;
        if (ChPr->isChecked()) {
            if (CmCh->currentIndex() < 0)
                CmCh->setCurrentIndex(0);
            a.schoolHoursMode = CmCh->selectedKey(1);
            a.afterSchoolHoursText = CmCh->currentText();
        }
    }
    a.sampleDocuments = ChEx->isChecked();
    a.stayText = Cm1->currentText();
    a.schoolRegimeText = CmSm->currentText();
}

QString NewDatabaseParametersDialog::summary() const
{
    QStringList lines = {QStringLiteral("База данных будет создана с параметрами: ")};
    if (m_partHeld[0])
        lines << QStringLiteral("Детский сад:") << QStringLiteral("Правовой акт : ") + CmPrAct->currentText()
              << QStringLiteral("Рабочая неделя: ") + CmNed->currentText() << QStringLiteral("Время пребывания: ") + Cm1->currentText()
              << (Check2->isChecked() ? QStringLiteral("План-меню будет заполнен.") : QStringLiteral("План-меню будет пуст."));
    else
        lines << QStringLiteral("Детский сад: нет в организации.");
    if (m_partHeld[1]) {
        lines << QStringLiteral("Школа: ") << QStringLiteral("Правовой акт: ") + CmPrActSch->currentText()
              << QStringLiteral("Рабочая неделя: ") + CmNed->currentText() << QStringLiteral("Режим работы: ") + CmSm->currentText();
        if (ChPr->isChecked())
            lines << QStringLiteral("Группа продленного дня: ") + CmCh->currentText();
        lines << (Check1->isChecked() ? QStringLiteral("План-меню будет заполнен.") : QStringLiteral("План-меню будет пуст."));
    } else {
        lines << QStringLiteral("Школа: нет в организации.");
    }
    // The ready plan-menus exist for two seasons; the eater types go to the one of today's season.
    if (Check1->isChecked() || Check2->isChecked()) {
        const bool springSummer = SeasonHoldsMonth(2, QDate::currentDate().month());
        lines << QStringLiteral("Готовые план-меню составлены на два сезона. Типы довольствующихся будут отнесены к план-меню "
                                "текущего сезона (%1); при смене сезона их переносят в план-меню другого сезона – это "
                                "предложат анализы плана-меню и меню на день (см. руководство, глава \"План-меню\").")
                     .arg(springSummer ? SeasonName(2) + QStringLiteral(", март – август") : SeasonName(1) + QStringLiteral(", сентябрь – февраль"));
    }
    lines << SeasonalLossesOffStatement();
    lines << (ChEx->isChecked() ? QStringLiteral("Будут добавлены примеры документов с пометкой «Пример», датированные предыдущим рабочим днем; "
                                                 "удалить их: «Сервис - Удалить примеры документов».")
                                : QStringLiteral("Примеры документов не добавляются."));
    // The ready kindergarten menu is filled only for the stay it serves; for another stay the user is told why.
    if (const QString refusal = kindergartenMenuRefusal(); !refusal.isEmpty())
        lines << QStringLiteral("Внимание: ") + refusal;
    // The school's regimes of another share of the day than its three-meal menu (the shifts, the short
    // after-school group) come with ready menus of their own meals: no eater type is left without one.
    return lines.join(QStringLiteral("\r\n"));
}

void NewDatabaseParametersDialog::Command1_Click()
{
    collect();
    SaveSetting(QStringLiteral("Settings"), QStringLiteral("plDS"), m_answers.fillPlanMenuDs ? QStringLiteral("True") : QStringLiteral("False"));
    SaveSetting(QStringLiteral("Settings"), QStringLiteral("plSCH"), m_answers.fillPlanMenuSch ? QStringLiteral("True") : QStringLiteral("False"));
    Messages::info(summary());
    accept();
}

void NewDatabaseParametersDialog::Command2_Click()
{
    reject();
}

bool NewDatabaseParametersDialog::ask(NewDatabaseAnswers& answers, const PlanMenuOffer& offer, QWidget* parent, const PlanMenuShare& menuShare,
                   const PartHeld& partHeld)
{
    NewDatabaseParametersDialog dialog(offer, parent, menuShare, partHeld);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    answers = dialog.answers();
    return true;
}
