#include "shell/dialogs/NewDatabaseParametersDialog.h"
#include "platform/controls/SaveKeys.h"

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
    kindergartenPlanMenuCheck = new QCheckBox(QStringLiteral("Заполнить план-меню"), this);
    kindergartenActCombo = list(this);
    stayCombo = list(this);
    compactSnackCheck = new QCheckBox(QStringLiteral("Уплотненный полдник"), this);
    mealPairCombo = list(this);
    kindergartenMenuNote = new QLabel(this);
    kindergartenMenuNote->setWordWrap(true);
    kindergartenMenuNote->hide();
    kindergartenFrame = frame(QStringLiteral("Параметры детского сада:"), this,
                   {kindergartenPlanMenuCheck, kindergartenMenuNote, frame(QStringLiteral("Выберите правовой акт:"), this, {kindergartenActCombo}),
                    frame(QStringLiteral("Время пребывания:"), this, {stayCombo}),
                    frame(QStringLiteral("Особенности режима питания: "), this, {compactSnackCheck, mealPairCombo})});
    static_cast<QVBoxLayout*>(kindergartenFrame->layout())->addStretch(1);

    schoolPlanMenuCheck = new QCheckBox(QStringLiteral("Заполнить план-меню"), this);
    schoolActCombo = list(this);
    shiftCombo = list(this);
    extendedDayCheck = new QCheckBox(QStringLiteral("Группа продленного дня"), this);
    extendedDayCombo = list(this);
    schoolRegimeFrame = frame(QStringLiteral("Режим работы:"), this, {shiftCombo, extendedDayCheck, extendedDayCombo});
    schoolFrame = frame(QStringLiteral("Параметры школы:"), this,
                   {schoolPlanMenuCheck, frame(QStringLiteral("Выберите правовой акт:"), this, {schoolActCombo}), schoolRegimeFrame});
    static_cast<QVBoxLayout*>(schoolFrame->layout())->addStretch(1);

    workingWeekCombo = list(this);
    sampleDocumentsCheck = new QCheckBox(QStringLiteral("Добавить примеры документов"), this);
    sampleDocumentsCheck->setToolTip(QStringLiteral("Меню на день, меню-требование, заказ, приход, расход и списание с пометкой «Пример», "
                                    "датированные предыдущим рабочим днем. Их можно удалить командой «Сервис - Удалить примеры документов»."));
    sampleDocumentsCheck->setChecked(false);
    auto* frame3 = frame(QStringLiteral("Режим работы организации:"), this, {workingWeekCombo, sampleDocumentsCheck});
    okButton = new QPushButton(QStringLiteral("ОК"), this);
    GiveDialogKeys(this, okButton);
    cancelButton = new QPushButton(QStringLiteral("Отмена"), this);
    okButton->setDefault(true);

    auto* grid = new QGridLayout(this);
    grid->addWidget(kindergartenFrame, 0, 0);
    grid->addWidget(schoolFrame, 0, 1);
    grid->addWidget(frame3, 1, 0);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(okButton);
    buttons->addWidget(cancelButton);
    grid->addLayout(buttons, 1, 1, Qt::AlignBottom);
    grid->setColumnStretch(0, 1);
    grid->setColumnStretch(1, 1);

    connect(kindergartenActCombo, &QComboBox::currentIndexChanged, this, [this](int) { fillStaysOfAct(); });
    connect(stayCombo, &QComboBox::currentIndexChanged, this, [this](int) { enableRegimeChoices(); });
    connect(mealPairCombo, &QComboBox::currentIndexChanged, this, [this](int) { offerKindergartenMenu(); });
    connect(compactSnackCheck, &QCheckBox::toggled, this, [this](bool) { offerKindergartenMenu(); });
    connect(kindergartenPlanMenuCheck, &QCheckBox::toggled, this, [this](bool on) {
        if (kindergartenPlanMenuCheck->isEnabled())
            m_dsWanted = on;
    });
    connect(schoolActCombo, &QComboBox::currentIndexChanged, this, [this](int) { applySchoolAct(); });
    connect(extendedDayCheck, &QCheckBox::toggled, this, [this](bool on) { extendedDayCombo->setEnabled(on); });
    connect(okButton, &QPushButton::clicked, this, [this] { acceptParameters(); });
    connect(cancelButton, &QPushButton::clicked, this, [this] { cancel(); });

    FillValuedList(*workingWeekCombo, WorkingWeekItems());
    workingWeekCombo->setCurrentIndex(0);
    FillValuedList(*mealPairCombo, MealPairItems());
    mealPairCombo->setCurrentIndex(1);
    {
        // The act's list is filled without its handler, which would run on the first item added, before the
        // meal pairs are there; the stay list and what it enables then follow the act that is shown.
        const QSignalBlocker quiet(kindergartenActCombo);
        FillValuedList(*kindergartenActCombo, LegalActItems());
        kindergartenActCombo->setCurrentIndex(0);
    }
    fillStaysOfAct();
    // Most kindergartens keep children 10,5-12 hours, the stay the ready menus are made for.
    stayCombo->selectKey(kFullDayStay);
    enableRegimeChoices();
    for (const auto& [box, school] : {std::pair{kindergartenPlanMenuCheck, false}, std::pair{schoolPlanMenuCheck, true}}) {
        const bool offered = m_partHeld[school ? 1 : 0] && offer && offer(school);
        box->setChecked(offered);
        box->setEnabled(offered);
        if (!school)
            m_dsOffered = m_dsWanted = offered;
    }
    // A part the organisation does not have has nothing to set.
    kindergartenFrame->setEnabled(m_partHeld[0]);
    schoolFrame->setEnabled(m_partHeld[1]);
    offerKindergartenMenu();
    {
        const QSignalBlocker quiet(schoolActCombo);
        FillValuedList(*schoolActCombo, LegalActItems());
        schoolActCombo->setCurrentIndex(0);
    }
    applySchoolAct();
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

void NewDatabaseParametersDialog::fillStaysOfAct()
{
    const int remembered = stayCombo->selectedKey(0);
    FillValuedList(*stayCombo, StayDurationItems(kindergartenActCombo->selectedKey(3)));
    if (!stayCombo->selectKey(remembered))
        stayCombo->setCurrentIndex(0);
    enableRegimeChoices();
}

void NewDatabaseParametersDialog::enableRegimeChoices()
{
    const int stay = stayCombo->selectedKey(0);
    if (kindergartenActCombo->selectedKey(3) != 3) {
        mealPairCombo->setEnabled(false);
        compactSnackCheck->setEnabled(false);
        offerKindergartenMenu();
        return;
    }
    mealPairCombo->setEnabled(stay == 0);
    compactSnackCheck->setEnabled(stay == 2 || stay == 3);
    offerKindergartenMenu();
}

QString NewDatabaseParametersDialog::kindergartenMenuRefusal() const
{
    if (!m_dsOffered || !m_menuShare)
        return {};
    const int stay = stayCombo->selectedKey(0);
    // A stay with a ready menu of its own is served by that menu, made for its share of the day and its meals.
    const QString stayMenu = StayMenuKey(stay, mealPairCombo->selectedKey(0), compactSnackCheck->isChecked());
    const int own = stayMenu.isEmpty() ? 0 : m_menuShare(false, stayMenu);
    return ReadyKindergartenMenuRefusal(stay, mealPairCombo->selectedKey(0), compactSnackCheck->isChecked(), own > 0 ? own : m_menuShare(false, QString()),
                                        stayCombo->currentText(), own > 0);
}

void NewDatabaseParametersDialog::offerKindergartenMenu()
{
    // Runs while the constructor still builds the lists: the check box is set up after them.
    if (!kindergartenPlanMenuCheck)
        return;
    const QString refusal = kindergartenMenuRefusal();
    kindergartenMenuNote->setText(refusal);
    kindergartenMenuNote->setVisible(!refusal.isEmpty());
    fitHeight();
    const bool served = m_dsOffered && refusal.isEmpty();
    {
        const QSignalBlocker quiet(kindergartenPlanMenuCheck);
        kindergartenPlanMenuCheck->setEnabled(served);
        kindergartenPlanMenuCheck->setChecked(served && m_dsWanted);
    }
}

void NewDatabaseParametersDialog::applySchoolAct()
{
    const int act = schoolActCombo->selectedKey(3);
    FillValuedList(*shiftCombo, SchoolRegimeItems(act));
    shiftCombo->setCurrentIndex(0);
    if (act == 3) {
        FillValuedList(*extendedDayCombo, AfterSchoolHoursItems());
        extendedDayCombo->setCurrentIndex(0);
        extendedDayCheck->show();
        extendedDayCombo->show();
        extendedDayCombo->setEnabled(extendedDayCheck->isChecked());
        schoolRegimeFrame->setTitle(QStringLiteral("Режим работы:"));
    } else {
        extendedDayCheck->hide();
        extendedDayCombo->hide();
        schoolRegimeFrame->setTitle(QStringLiteral("Режим питания:"));
    }
    fitHeight();
}

void NewDatabaseParametersDialog::collect()
{
    NewDatabaseAnswers& a = m_answers;
    a.fillPlanMenuDs = kindergartenPlanMenuCheck->isChecked();
    a.fillPlanMenuSch = schoolPlanMenuCheck->isChecked();
    a.workingWeek = workingWeekCombo->selectedKey(0);
    a.newSanpin = kindergartenActCombo->selectedKey(3);
    a.regimeVariant = RegimeCode(stayCombo->selectedKey(0), mealPairCombo->selectedKey(0), compactSnackCheck->isChecked());
    a.stayMenu = StayMenuKey(stayCombo->selectedKey(0), mealPairCombo->selectedKey(0), compactSnackCheck->isChecked());
    a.newSanpinSch = schoolActCombo->selectedKey(3);
    if (shiftCombo->currentIndex() < 0)
        shiftCombo->setCurrentIndex(0);
    a.schoolShiftMode = shiftCombo->selectedKey(1);
    a.afterSchoolGroup = 0;
    a.afterSchoolHoursText.clear();
    if (a.newSanpinSch == 3 || a.newSanpinSch == 4) {
        a.afterSchoolGroup = extendedDayCheck->isChecked() ? 1 : 0;
        if (extendedDayCheck->isChecked()) {
            if (extendedDayCombo->currentIndex() < 0)
                extendedDayCombo->setCurrentIndex(0);
            a.schoolHoursMode = extendedDayCombo->selectedKey(1);
            a.afterSchoolHoursText = extendedDayCombo->currentText();
        }
    }
    a.sampleDocuments = sampleDocumentsCheck->isChecked();
    a.stayText = KindergartenStayText(stayCombo->selectedKey(0), stayCombo->currentText(), mealPairCombo->selectedKey(0));
    a.schoolRegimeText = shiftCombo->currentText();
}

QString NewDatabaseParametersDialog::summary() const
{
    QStringList lines = {QStringLiteral("База данных будет создана с параметрами: ")};
    // The stay as the organisation will keep it: a short one with its pair of meals, a compact afternoon
    // snack said.
    QString stay = KindergartenStayText(stayCombo->selectedKey(0), stayCombo->currentText(), mealPairCombo->selectedKey(0));
    if (compactSnackCheck->isEnabled() && compactSnackCheck->isChecked())
        stay += QStringLiteral(", уплотненный полдник");
    if (m_partHeld[0])
        lines << QStringLiteral("Детский сад:") << QStringLiteral("Правовой акт: ") + kindergartenActCombo->currentText()
              << QStringLiteral("Рабочая неделя: ") + workingWeekCombo->currentText() << QStringLiteral("Время пребывания: ") + stay
              << (kindergartenPlanMenuCheck->isChecked() ? QStringLiteral("План-меню будет заполнен.") : QStringLiteral("План-меню будет пуст."));
    else
        lines << QStringLiteral("Детский сад: нет в организации.");
    if (m_partHeld[1]) {
        lines << QStringLiteral("Школа: ") << QStringLiteral("Правовой акт: ") + schoolActCombo->currentText()
              << QStringLiteral("Рабочая неделя: ") + workingWeekCombo->currentText() << QStringLiteral("Режим работы: ") + shiftCombo->currentText();
        if (extendedDayCheck->isChecked())
            lines << QStringLiteral("Группа продленного дня: ") + extendedDayCombo->currentText();
        lines << (schoolPlanMenuCheck->isChecked() ? QStringLiteral("План-меню будет заполнен.") : QStringLiteral("План-меню будет пуст."));
    } else {
        lines << QStringLiteral("Школа: нет в организации.");
    }
    // The ready plan-menus exist for two seasons; the eater types go to the one of today's season.
    if (schoolPlanMenuCheck->isChecked() || kindergartenPlanMenuCheck->isChecked()) {
        const bool springSummer = SeasonHoldsMonth(2, QDate::currentDate().month());
        lines << QStringLiteral("Готовые план-меню составлены на два сезона. Типы довольствующихся будут отнесены к план-меню "
                                "текущего сезона (%1); при смене сезона их переносят в план-меню другого сезона – это "
                                "предложат анализы плана-меню и меню на день (см. руководство, глава \"План-меню\").")
                     .arg(springSummer ? SeasonName(2) + QStringLiteral(", март – август") : SeasonName(1) + QStringLiteral(", сентябрь – февраль"));
    }
    lines << SeasonalLossesOffStatement();
    lines << (sampleDocumentsCheck->isChecked() ? QStringLiteral("Будут добавлены примеры документов с пометкой «Пример», датированные предыдущим рабочим днем; "
                                                 "удалить их: «Сервис - Удалить примеры документов».")
                                : QStringLiteral("Примеры документов не добавляются."));
    // The ready kindergarten menu is filled only for the stay it serves; for another stay the user is told why.
    if (const QString refusal = kindergartenMenuRefusal(); !refusal.isEmpty())
        lines << QStringLiteral("Внимание: ") + refusal;
    // The school's regimes of another share of the day than its three-meal menu (the shifts, the short
    // after-school group) come with ready menus of their own meals: no eater type is left without one.
    return lines.join(QStringLiteral("\r\n"));
}

void NewDatabaseParametersDialog::acceptParameters()
{
    collect();
    SaveSetting(QStringLiteral("Settings"), QStringLiteral("plDS"), m_answers.fillPlanMenuDs ? QStringLiteral("True") : QStringLiteral("False"));
    SaveSetting(QStringLiteral("Settings"), QStringLiteral("plSCH"), m_answers.fillPlanMenuSch ? QStringLiteral("True") : QStringLiteral("False"));
    Messages::info(summary());
    accept();
}

void NewDatabaseParametersDialog::cancel()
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
