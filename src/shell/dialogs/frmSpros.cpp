/*
 * Collects the parameters of a new database, for a kindergarten on the left and a school on the
 * right. The chosen legal act drives each side: its handler refills the dependent lists and
 * enables or shows what that act allows. OK copies the controls into m_answers through collect(),
 * saves two of the choices as settings, shows a summary and accepts. Callers use ask(), which runs
 * the dialog and hands the answers over on acceptance.
 */
#include "shell/dialogs/frmSpros.h"

#include "data/maintenance/OrganisationParameters.h"
#include "platform/controls/ComboBoxControl.h"
#include "platform/core/Messages.h"
#include "platform/core/Settings.h"
#include "platform/core/Twips.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QPushButton>
#include <QSignalBlocker>

namespace {

// Creates a list at a position inside its parent, in twips like the rest of the layout, with the
// one height all lists here share.
ComboBoxControl* list(QWidget* parent, int left, int top, int width)
{
    return Twips::place(new ComboBoxControl(parent), left, top, width, 315);
}

}  // namespace

frmSpros::frmSpros(const PlanMenuOffer& offer, QWidget* parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("Параметры:"));
    auto* frame6 = Twips::place(new QGroupBox(QStringLiteral("Параметры детского сада:"), this), 120, 120, 3180, 3900);
    Check2 = Twips::place(new QCheckBox(QStringLiteral("Заполнить план-меню"), frame6), 120, 300, 2900, 315);
    auto* frame4 = Twips::place(new QGroupBox(QStringLiteral("Выберите правовой акт:"), frame6), 120, 660, 2940, 735);
    CmPrAct = list(frame4, 120, 300, 2700);
    auto* frame1 = Twips::place(new QGroupBox(QStringLiteral("Время пребывания:"), frame6), 120, 1500, 2940, 735);
    Cm1 = list(frame1, 120, 300, 2700);
    auto* frame5 = Twips::place(new QGroupBox(QStringLiteral("Особенности режима питания: "), frame6), 120, 2340, 2940, 1400);
    ChP = Twips::place(new QCheckBox(QStringLiteral("Уплотненный полдник"), frame5), 120, 300, 2700, 315);
    Cm2 = list(frame5, 120, 720, 2700);

    auto* frame7 = Twips::place(new QGroupBox(QStringLiteral("Параметры школы:"), this), 3420, 120, 3180, 3900);
    Check1 = Twips::place(new QCheckBox(QStringLiteral("Заполнить план-меню"), frame7), 120, 300, 2900, 315);
    auto* frame9 = Twips::place(new QGroupBox(QStringLiteral("Выберите правовой акт:"), frame7), 120, 660, 2940, 735);
    CmPrActSch = list(frame9, 120, 300, 2700);
    Frame8 = Twips::place(new QGroupBox(QStringLiteral("Режим работы:"), frame7), 120, 1500, 2940, 2240);
    CmSm = list(Frame8, 120, 300, 2700);
    ChPr = Twips::place(new QCheckBox(QStringLiteral("Группа продленного дня"), Frame8), 120, 780, 2700, 315);
    CmCh = list(Frame8, 120, 1200, 2700);

    auto* frame3 = Twips::place(new QGroupBox(QStringLiteral("Режим работы организации:"), this), 120, 4140, 3180, 735);
    CmNed = list(frame3, 120, 300, 2940);
    Command1 = Twips::place(new QPushButton(QStringLiteral("ОК"), this), 3960, 4440, 1215, 375);
    Command2 = Twips::place(new QPushButton(QStringLiteral("Отмена"), this), 5340, 4440, 1215, 375);
    Command1->setDefault(true);
    setFixedSize(Twips::toPixelsX(6720), Twips::toPixelsY(5000));

    // The handlers are connected before the lists are filled, so filling a list can already run
    // them. Whatever a handler reads must therefore exist by then.
    connect(CmPrAct, &QComboBox::currentIndexChanged, this, [this](int) { CmPrAct_Click(); });
    connect(Cm1, &QComboBox::currentIndexChanged, this, [this](int) { Cm1_Click(); });
    connect(CmPrActSch, &QComboBox::currentIndexChanged, this, [this](int) { CmPrActSch_Click(); });
    connect(ChPr, &QCheckBox::toggled, this, [this](bool on) { CmCh->setEnabled(on); });
    connect(Command1, &QPushButton::clicked, this, [this] { Command1_Click(); });
    connect(Command2, &QPushButton::clicked, this, [this] { Command2_Click(); });

    FillValuedList(*CmNed, WorkingWeekItems());
    CmNed->setCurrentIndex(0);
    FillValuedList(*Cm2, MealPairItems());
    // The second meal pair is the starting choice, whereas the other lists start at their first
    // row.
    Cm2->setCurrentIndex(1);
    {
        // The act's list is filled without its handler, which would run on the first item added, before the
        // meal pairs are there; the stay list and what it enables then follow the act that is shown.
        const QSignalBlocker quiet(CmPrAct);
        FillValuedList(*CmPrAct, LegalActItems());
        CmPrAct->setCurrentIndex(0);
    }
    CmPrAct_Click();
    // The caller's function decides for each side whether a plan menu can be filled in. If it says
    // no, or no function was given, the box is cleared and locked; otherwise it starts ticked and
    // the user may clear it.
    for (const auto& [box, school] : {std::pair{Check2, false}, std::pair{Check1, true}}) {
        const bool offered = offer && offer(school);
        box->setChecked(offered);
        box->setEnabled(offered);
    }
    {
        const QSignalBlocker quiet(CmPrActSch);
        FillValuedList(*CmPrActSch, LegalActItems());
        CmPrActSch->setCurrentIndex(0);
    }
    // The signal was blocked during filling, so the handler is run by hand once to build the
    // regime list and the after-school controls.
    CmPrActSch_Click();
}

frmSpros::~frmSpros() = default;

void frmSpros::CmPrAct_Click()
{
    // The key is read before refilling, which replaces the rows. A stay that the new act also has
    // remains chosen; otherwise the first row is taken.
    const int remembered = Cm1->selectedKey(0);
    FillValuedList(*Cm1, StayDurationItems(CmPrAct->selectedKey(3)));
    if (!Cm1->selectKey(remembered))
        Cm1->setCurrentIndex(0);
    // Called explicitly because the index may be the same as before the refill, and then no signal
    // comes although the act has changed.
    Cm1_Click();
}

// Decides which meal options can be edited. Under act 3, stay 0 opens the meal pair, stays 2 and 3
// open the compact snack, and stay 1 opens neither; under another act both are locked. Locking
// keeps the values as they are, and collect() passes them to RegimeCode in every case.
void frmSpros::Cm1_Click()
{
    const int stay = Cm1->selectedKey(0);
    if (CmPrAct->selectedKey(3) != 3) {
        Cm2->setEnabled(false);
        ChP->setEnabled(false);
        return;
    }
    Cm2->setEnabled(stay == 0);
    ChP->setEnabled(stay == 2 || stay == 3);
}

// Rebuilds the school side for the chosen act. The regime list is always refilled and set to its
// first row, so an earlier choice there is lost when the act changes.
void frmSpros::CmPrActSch_Click()
{
    const int act = CmPrActSch->selectedKey(3);
    FillValuedList(*CmSm, SchoolRegimeItems(act));
    CmSm->setCurrentIndex(0);
    if (act == 3) {
        FillValuedList(*CmCh, AfterSchoolHoursItems());
        CmCh->setCurrentIndex(0);
        ChPr->show();
        CmCh->show();
        // The toggled signal comes only when the box changes, so the hours list has to be matched
        // to it here when it is shown.
        CmCh->setEnabled(ChPr->isChecked());
        Frame8->setTitle(QStringLiteral("Режим работы:"));
    } else {
        ChPr->hide();
        CmCh->hide();
        Frame8->setTitle(QStringLiteral("Режим питания:"));
    }
}

// Copies the controls into m_answers. It has to run before the settings are saved, since those are
// taken from the answers and not from the boxes.
void frmSpros::collect()
{
    NewDatabaseAnswers& a = m_answers;
    a.fillPlanMenuDs = Check2->isChecked();
    a.fillPlanMenuSch = Check1->isChecked();
    a.workingWeek = CmNed->selectedKey(0);
    a.newSanpin = CmPrAct->selectedKey(3);
    // Stay, meal pair and snack are folded into one regime code; the text of the stay is kept
    // separately in stayText.
    a.regimeVariant = RegimeCode(Cm1->selectedKey(0), Cm2->selectedKey(0), ChP->isChecked());
    a.newSanpinSch = CmPrActSch->selectedKey(3);
    // A list without a current row is moved to its first, so that the key here and the text below
    // come from the same row.
    if (CmSm->currentIndex() < 0)
        CmSm->setCurrentIndex(0);
    a.schoolShiftMode = CmSm->selectedKey(1);
    // Reset first, so that a second call leaves no after-school values behind when the act or the
    // box has changed.
    a.afterSchoolGroup = 0;
    a.afterSchoolHoursText.clear();
    if (a.newSanpinSch == 3 || a.newSanpinSch == 4) {
        a.afterSchoolGroup = ChPr->isChecked() ? 1 : 0;
        if (ChPr->isChecked()) {
            if (CmCh->currentIndex() < 0)
                CmCh->setCurrentIndex(0);
            // Written just when the box is ticked; afterSchoolGroup tells a reader whether this
            // value counts.
            a.schoolHoursMode = CmCh->selectedKey(1);
            a.afterSchoolHoursText = CmCh->currentText();
        }
    }
    a.stayText = Cm1->currentText();
    a.schoolRegimeText = CmSm->currentText();
}

// Reads the controls and not m_answers, so it is called after collect(), which may still have
// moved a list to its first row. The working week is named under both headings because one list
// serves both sides.
QString frmSpros::summary() const
{
    QStringList lines = {QStringLiteral("База данных будет создана с параметрами: "), QStringLiteral("Детский сад:"),
                         QStringLiteral("Правовой акт : ") + CmPrAct->currentText(), QStringLiteral("Рабочая неделя: ") + CmNed->currentText(),
                         QStringLiteral("Время пребывания: ") + Cm1->currentText(),
                         Check2->isChecked() ? QStringLiteral("План-меню будет заполнен.") : QStringLiteral("План-меню будет пуст."),
                         QStringLiteral("Школа: "), QStringLiteral("Правовой акт: ") + CmPrActSch->currentText(),
                         QStringLiteral("Рабочая неделя: ") + CmNed->currentText(), QStringLiteral("Режим работы: ") + CmSm->currentText()};
    if (ChPr->isChecked())
        lines << QStringLiteral("Группа продленного дня: ") + CmCh->currentText();
    lines << (Check1->isChecked() ? QStringLiteral("План-меню будет заполнен.") : QStringLiteral("План-меню будет пуст."));
    return lines.join(QStringLiteral("\r\n"));
}

void frmSpros::Command1_Click()
{
    collect();
    // The choices are stored as the words "True" and "False", which whoever reads these settings
    // has to expect.
    SaveSetting(QStringLiteral("Settings"), QStringLiteral("plDS"), m_answers.fillPlanMenuDs ? QStringLiteral("True") : QStringLiteral("False"));
    SaveSetting(QStringLiteral("Settings"), QStringLiteral("plSCH"), m_answers.fillPlanMenuSch ? QStringLiteral("True") : QStringLiteral("False"));
    Messages::info(summary());
    accept();
}

void frmSpros::Command2_Click()
{
    reject();
}

bool frmSpros::ask(NewDatabaseAnswers& answers, const PlanMenuOffer& offer, QWidget* parent)
{
    frmSpros dialog(offer, parent);
    // On cancel the caller's answers stay untouched. On OK they are copied out before the local
    // dialog is destroyed.
    if (dialog.exec() != QDialog::Accepted)
        return false;
    answers = dialog.answers();
    return true;
}
