#include "shell/dialogs/TransitionParametersDialog.h"

#include "data/common/AppState.h"
#include "data/common/DbAccess.h"
#include "data/maintenance/OrganisationParameters.h"
#include "platform/controls/ComboBoxControl.h"
#include "platform/core/Twips.h"
#include "platform/db/Database.h"
#include "platform/db/Recordset.h"

#include <algorithm>

#include <QCheckBox>
#include <QGroupBox>
#include <QHash>
#include <QLabel>
#include <QPushButton>

namespace {

constexpr int kRowsPerPage = 8;

void moveTop(QWidget* w, int top) { w->move(w->x(), Twips::toPixelsY(top)); }
void moveRight(QWidget* w, int by) { w->move(w->x() + by, w->y()); }
void widen(QWidget* w, int by) { w->resize(w->width() + by, w->height()); }

// How much wider a check box must be to show its whole text beside its box.
int shortfallOf(const QCheckBox* box) { return std::max(0, box->sizeHint().width() - box->width()); }
int bottomOf(const QWidget* w) { return Twips::fromPixelsY(w->y() + w->height()); }

}  // namespace

TransitionParametersDialog::TransitionParametersDialog(QWidget* parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("Параметры перехода"));
    Frame2 = Twips::place(new QGroupBox(QStringLiteral("Время пребывания:"), this), 120, 120, 6060, 735);
    Cm1 = Twips::place(new ComboBoxControl(Frame2), 240, 300, 5700, 315);
    Frame6 = Twips::place(new QGroupBox(QStringLiteral("Особенности режима питания: "), this), 120, 960, 6060, 855);
    ChP = Twips::place(new QCheckBox(QStringLiteral("Уплотненный полдник"), Frame6), 240, 240, 2400, 315);
    Cm2 = Twips::place(new ComboBoxControl(Frame6), 2760, 240, 3180, 315);
    Frame3 = Twips::place(new QGroupBox(QStringLiteral("Режим работы:"), this), 120, 960, 6060, 855);
    Combo1 = Twips::place(new ComboBoxControl(Frame3), 240, 240, 1900, 315);
    Check1 = Twips::place(new QCheckBox(QStringLiteral("Группа продленного дня"), Frame3), 2240, 240, 2200, 315);
    Combo2 = Twips::place(new ComboBoxControl(Frame3), 4480, 240, 1460, 315);
    Frame1 = Twips::place(new QGroupBox(QStringLiteral("Установите соответствие с типом довольствующихся по новому СанПиН:"), this), 120,
                   1920, 6060, 4035);
    for (int i = 0; i < 2; ++i) {
        Cmd2[i] = Twips::place(new QPushButton(i == 0 ? QStringLiteral("<") : QStringLiteral(">"), this), i == 0 ? 120 : 5805, 6060, 375, 375);
        connect(Cmd2[i], &QPushButton::clicked, this, [this, i] { Cmd2_Click(i); });
    }
    Command1 = Twips::place(new QPushButton(QStringLiteral("ОК"), this), 1920, 6060, 1215, 375);
    Command2 = Twips::place(new QPushButton(QStringLiteral("Отмена"), this), 3240, 6060, 1215, 375);
    Command1->setDefault(true);
    connect(Command1, &QPushButton::clicked, this, [this] { Command1_Click(); });
    connect(Command2, &QPushButton::clicked, this, [this] { Command2_Click(); });
    connect(Cm1, &QComboBox::currentIndexChanged, this, [this](int) { Cm1_Click(); });
    connect(Check1, &QCheckBox::toggled, this, [this](bool on) { Combo2->setEnabled(on); });
    setFixedSize(Twips::toPixelsX(6300), Twips::toPixelsY(6800));
    fitCaptions();
    Form_Load();
}

TransitionParametersDialog::~TransitionParametersDialog() = default;

// The captions are measured in the font the dialog is shown in: where one does not fit, the dialog grows
// wider by the largest shortfall, the check boxes take what their texts need and the lists beside them
// keep at least their own width.
void TransitionParametersDialog::fitCaptions()
{
    const int titleShortfall = Frame1->fontMetrics().horizontalAdvance(Frame1->title()) + Twips::toPixelsX(240) - Frame1->width();
    const int snackShortfall = shortfallOf(ChP);
    const int groupShortfall = shortfallOf(Check1);
    m_extraWidth = std::max({0, titleShortfall, snackShortfall, groupShortfall});
    if (m_extraWidth == 0)
        return;
    for (QWidget* frame : {static_cast<QWidget*>(Frame1), static_cast<QWidget*>(Frame2), static_cast<QWidget*>(Frame3),
                           static_cast<QWidget*>(Frame6), static_cast<QWidget*>(Cm1)})
        widen(frame, m_extraWidth);
    widen(ChP, snackShortfall);
    moveRight(Cm2, snackShortfall);
    widen(Cm2, m_extraWidth - snackShortfall);
    widen(Check1, groupShortfall);
    moveRight(Combo2, groupShortfall);
    widen(Combo2, m_extraWidth - groupShortfall);
    moveRight(Cmd2[1], m_extraWidth);
    moveRight(Command1, m_extraWidth / 2);
    moveRight(Command2, m_extraWidth / 2);
    setFixedWidth(width() + m_extraWidth);
}

void TransitionParametersDialog::Form_Load()
{
    AppState& state = appState();
    state.dialogResult = 0;
    m_school = state.dialogMode != 0;
    Frame2->setVisible(!m_school);
    Frame6->setVisible(!m_school);
    Frame3->setVisible(m_school);
    if (m_school) {
        Frame3->move(Frame2->pos());
        FillValuedList(*Combo1, SchoolRegimeItems(3));
        Combo1->setCurrentIndex(0);
        FillValuedList(*Combo2, AfterSchoolHoursItems());
        Combo2->setCurrentIndex(0);
        Combo2->setEnabled(false);
        setWindowTitle(windowTitle() + QStringLiteral(": ШК"));
    } else {
        FillValuedList(*Cm1, StayDurationItems(3));
        Cm1->setCurrentIndex(0);
        FillValuedList(*Cm2, MealPairItems());
        Cm2->setCurrentIndex(1);
        setWindowTitle(windowTitle() + QStringLiteral(": ДС"));
    }
    showOwnRegime();
    if (state.eaterTypeMapping.isEmpty()) {
        Frame1->hide();
        for (QPushButton* b : Cmd2)
            b->hide();
        const int top = bottomOf(m_school ? Frame3 : Frame6) + 50;
        moveTop(Command1, top);
        moveTop(Command2, top);
        setFixedHeight(Twips::toPixelsY(3135));
        return;
    }
    buildRows();
    if (Lb.size() <= kRowsPerPage) {
        for (QPushButton* b : Cmd2)
            b->hide();
        moveTop(Command1, 6060 + 50);
        moveTop(Command2, 6060 + 50);
        setFixedHeight(Twips::toPixelsY(6945));
    }
}

// The organisation works under its own stay and regime: the dialog opens with them, so that a plain
// OK moves to the new act without changing the share of the day the norms are reckoned for.
void TransitionParametersDialog::showOwnRegime()
{
    QString stayRegime;
    int share = 0;
    try {
        stayRegime = DbLookupValue(QStringLiteral("select * from inf"), QStringLiteral("tupe_dou")).toString();
        share = DbLookupValue(QStringLiteral("select * from inf"), QStringLiteral("type_dou_proc")).toInt();
    } catch (const std::exception&) {
        return;  // no organisation row to read: the first items stay offered
    }
    if (m_school) {
        if (const int regime = Combo1->findText(SchoolRegimeOf(stayRegime)); regime >= 0)
            Combo1->setCurrentIndex(regime);
        const int hours = Combo2->findText(AfterSchoolHoursOf(stayRegime));
        Check1->setChecked(hours >= 0);
        if (hours >= 0)
            Combo2->setCurrentIndex(hours);
        return;
    }
    const QString stayText = KindergartenStayOf(stayRegime).trimmed();
    const int stay = StayValueOf(stayText);
    if (stay < 0)
        return;
    if (Cm1->findKey(stay) < 0) {
        // A stay of the other act's wording only (13-14 hours): offered as the file holds it.
        Cm1->addListItem(stayText);
        Cm1->setListItemData(Cm1->listItemCount() - 1, stay);
    }
    Cm1->selectKey(stay);
    const StayRegimeAnswer regime = StayRegimeForShare(stay, share);
    Cm2->selectKey(regime.mealPair);
    ChP->setChecked(regime.compactSnack);
}

void TransitionParametersDialog::buildRows()
{
    const QStringList newTypes = appState().newEaterTypeList.split(QStringLiteral("/*/"), Qt::SkipEmptyParts);
    // The opener's proposal for each local type (by its age group and kind, so that a copied or renamed
    // type keeps the age of the type it was made from); without one, the type of the same name.
    QHash<QString, QString> proposed;
    for (const QString& item : appState().eaterTypeProposal.split(QStringLiteral("/*/"), Qt::SkipEmptyParts))
        if (const int separator = item.indexOf(QStringLiteral("||")); separator > 0)
            proposed.insert(item.left(separator), item.mid(separator + 2));
    for (const QString& item : appState().eaterTypeMapping.split(QStringLiteral("/*/"), Qt::SkipEmptyParts)) {
        const int separator = item.indexOf(QStringLiteral("||"));
        const QString key = separator < 0 ? item : item.left(separator);
        const QString name = separator < 0 ? QString() : item.mid(separator + 2);
        const int place = static_cast<int>(Lb.size()) % kRowsPerPage;
        // A long name takes the width the dialog grew by and wraps onto a second line within its row.
        auto* label = Twips::place(new QLabel(name, Frame1), 120, 300 + 450 * place, 2900, 435);
        widen(label, m_extraWidth);
        label->setWordWrap(true);
        label->setProperty("key", key);
        auto* list = Twips::place(new ComboBoxControl(Frame1), 3120, 360 + 450 * place, 2820, 315);
        moveRight(list, m_extraWidth);
        for (const QString& type : newTypes)
            list->addItem(type);
        const int proposal = newTypes.lastIndexOf(proposed.value(key));
        const int same = proposal >= 0 ? proposal : newTypes.lastIndexOf(name);
        list->setCurrentIndex(same >= 0 ? same : (newTypes.isEmpty() ? -1 : 0));
        const bool firstPage = Lb.size() < kRowsPerPage;
        label->setVisible(firstPage);
        list->setVisible(firstPage);
        Lb.append(label);
        CmT.append(list);
    }
}

void TransitionParametersDialog::Cm1_Click()
{
    const int stay = Cm1->selectedKey(-1);
    Cm2->setEnabled(stay == 0);
    ChP->setEnabled(stay == 2 || stay == 3);
}

void TransitionParametersDialog::showPage()
{
    for (int i = 0; i < Lb.size(); ++i) {
        const bool shown = i / kRowsPerPage == m_page;
        Lb[i]->setVisible(shown);
        CmT[i]->setVisible(shown);
    }
}

void TransitionParametersDialog::Cmd2_Click(int index)
{
    const int lastPage = (static_cast<int>(Lb.size()) - 1) / kRowsPerPage;
    m_page = index == 0 ? std::max(m_page - 1, 0) : std::min(m_page + 1, lastPage);
    showPage();
}

void TransitionParametersDialog::Command1_Click()
{
    AppState& state = appState();
    if (!m_school)
        state.regimeVariant = RegimeCode(Cm1->selectedKey(0), Cm2->selectedKey(0), ChP->isChecked());
    try {
        if (db::Database* database = currentDatabase()) {
            auto rs = database->openRecordset(QStringLiteral("select * from inf"));
            if (!rs->eof()) {
                rs->edit();
                if (m_school) {
                    const QString kindergarten = KindergartenStayOf(rs->value(QStringLiteral("tupe_dou")).toString());
                    rs->setValue(QStringLiteral("tupe_dou"),
                                 StayRegimeText(kindergarten, true, Combo1->currentText(),
                                                Check1->isChecked() ? Combo2->currentText() : QString()));
                } else {
                    rs->setValue(QStringLiteral("tupe_dou"), Cm1->currentText());
                    rs->setValue(QStringLiteral("type_dou_proc"), state.dailyRequirementShareByRegime.at(state.regimeVariant));
                }
                rs->update();
            }
            CloseRecordset(rs);
        }
    } catch (const std::exception&) {
        // A failing write of the organisation row is passed over; the mapping is still answered.
    }
    QString mapping;
    for (int i = 0; i < Lb.size(); ++i)
        mapping += Lb[i]->property("key").toString() + QStringLiteral("||") + CmT[i]->currentText() + QStringLiteral("/*/");
    state.eaterTypeMapping = mapping;
    state.dialogResult = 1;
    accept();
}

void TransitionParametersDialog::Command2_Click()
{
    reject();
}
