#include "shell/dialogs/TransitionParametersDialog.h"
#include "platform/controls/SaveKeys.h"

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
    stayFrame = Twips::place(new QGroupBox(QStringLiteral("Время пребывания:"), this), 120, 120, 6060, 735);
    stayCombo = Twips::place(new ComboBoxControl(stayFrame), 240, 300, 5700, 315);
    mealRegimeFrame = Twips::place(new QGroupBox(QStringLiteral("Особенности режима питания: "), this), 120, 960, 6060, 855);
    compactSnackCheck = Twips::place(new QCheckBox(QStringLiteral("Уплотненный полдник"), mealRegimeFrame), 240, 240, 2400, 315);
    mealPairCombo = Twips::place(new ComboBoxControl(mealRegimeFrame), 2760, 240, 3180, 315);
    schoolRegimeFrame = Twips::place(new QGroupBox(QStringLiteral("Режим работы:"), this), 120, 960, 6060, 855);
    shiftCombo = Twips::place(new ComboBoxControl(schoolRegimeFrame), 240, 240, 1900, 315);
    extendedDayCheck = Twips::place(new QCheckBox(QStringLiteral("Группа продленного дня"), schoolRegimeFrame), 2240, 240, 2200, 315);
    extendedDayCombo = Twips::place(new ComboBoxControl(schoolRegimeFrame), 4480, 240, 1460, 315);
    eaterTypesFrame = Twips::place(new QGroupBox(QStringLiteral("Установите соответствие с типом довольствующихся по новому СанПиН:"), this), 120,
                   1920, 6060, 4035);
    for (int i = 0; i < 2; ++i) {
        pageButtons[i] = Twips::place(new QPushButton(i == 0 ? QStringLiteral("<") : QStringLiteral(">"), this), i == 0 ? 120 : 5805, 6060, 375, 375);
        connect(pageButtons[i], &QPushButton::clicked, this, [this, i] { turnPage(i); });
    }
    okButton = Twips::place(new QPushButton(QStringLiteral("ОК"), this), 1920, 6060, 1215, 375);
    GiveDialogKeys(this, okButton);
    cancelButton = Twips::place(new QPushButton(QStringLiteral("Отмена"), this), 3240, 6060, 1215, 375);
    okButton->setDefault(true);
    connect(okButton, &QPushButton::clicked, this, [this] { acceptParameters(); });
    connect(cancelButton, &QPushButton::clicked, this, [this] { cancel(); });
    connect(stayCombo, &QComboBox::currentIndexChanged, this, [this](int) { enableRegimeChoices(); });
    connect(extendedDayCheck, &QCheckBox::toggled, this, [this](bool on) { extendedDayCombo->setEnabled(on); });
    setFixedSize(Twips::toPixelsX(6300), Twips::toPixelsY(6800));
    fitCaptions();
    loadParameters();
}

TransitionParametersDialog::~TransitionParametersDialog() = default;

// The captions are measured in the font the dialog is shown in: where one does not fit, the dialog grows
// wider by the largest shortfall, the check boxes take what their texts need and the lists beside them
// keep at least their own width.
void TransitionParametersDialog::fitCaptions()
{
    const int titleShortfall = eaterTypesFrame->fontMetrics().horizontalAdvance(eaterTypesFrame->title()) + Twips::toPixelsX(240) - eaterTypesFrame->width();
    const int snackShortfall = shortfallOf(compactSnackCheck);
    const int groupShortfall = shortfallOf(extendedDayCheck);
    m_extraWidth = std::max({0, titleShortfall, snackShortfall, groupShortfall});
    if (m_extraWidth == 0)
        return;
    for (QWidget* frame : {static_cast<QWidget*>(eaterTypesFrame), static_cast<QWidget*>(stayFrame), static_cast<QWidget*>(schoolRegimeFrame),
                           static_cast<QWidget*>(mealRegimeFrame), static_cast<QWidget*>(stayCombo)})
        widen(frame, m_extraWidth);
    widen(compactSnackCheck, snackShortfall);
    moveRight(mealPairCombo, snackShortfall);
    widen(mealPairCombo, m_extraWidth - snackShortfall);
    widen(extendedDayCheck, groupShortfall);
    moveRight(extendedDayCombo, groupShortfall);
    widen(extendedDayCombo, m_extraWidth - groupShortfall);
    moveRight(pageButtons[1], m_extraWidth);
    moveRight(okButton, m_extraWidth / 2);
    moveRight(cancelButton, m_extraWidth / 2);
    setFixedWidth(width() + m_extraWidth);
}

void TransitionParametersDialog::loadParameters()
{
    AppState& state = appState();
    state.dialogResult = 0;
    m_school = state.dialogMode != 0;
    stayFrame->setVisible(!m_school);
    mealRegimeFrame->setVisible(!m_school);
    schoolRegimeFrame->setVisible(m_school);
    if (m_school) {
        schoolRegimeFrame->move(stayFrame->pos());
        FillValuedList(*shiftCombo, SchoolRegimeItems(3));
        shiftCombo->setCurrentIndex(0);
        FillValuedList(*extendedDayCombo, AfterSchoolHoursItems());
        extendedDayCombo->setCurrentIndex(0);
        extendedDayCombo->setEnabled(false);
        setWindowTitle(windowTitle() + QStringLiteral(": ШК"));
    } else {
        FillValuedList(*stayCombo, StayDurationItems(3));
        stayCombo->setCurrentIndex(0);
        FillValuedList(*mealPairCombo, MealPairItems());
        mealPairCombo->setCurrentIndex(1);
        setWindowTitle(windowTitle() + QStringLiteral(": ДС"));
    }
    showOwnRegime();
    if (state.eaterTypeMapping.isEmpty()) {
        eaterTypesFrame->hide();
        for (QPushButton* b : pageButtons)
            b->hide();
        const int top = bottomOf(m_school ? schoolRegimeFrame : mealRegimeFrame) + 50;
        moveTop(okButton, top);
        moveTop(cancelButton, top);
        setFixedHeight(Twips::toPixelsY(3135));
        return;
    }
    buildRows();
    if (eaterTypeLabels.size() <= kRowsPerPage) {
        for (QPushButton* b : pageButtons)
            b->hide();
        moveTop(okButton, 6060 + 50);
        moveTop(cancelButton, 6060 + 50);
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
        if (const int regime = shiftCombo->findText(SchoolRegimeOf(stayRegime)); regime >= 0)
            shiftCombo->setCurrentIndex(regime);
        const int hours = extendedDayCombo->findText(AfterSchoolHoursOf(stayRegime));
        extendedDayCheck->setChecked(hours >= 0);
        if (hours >= 0)
            extendedDayCombo->setCurrentIndex(hours);
        return;
    }
    const QString stayText = KindergartenStayOf(stayRegime).trimmed();
    const int stay = StayValueOf(stayText);
    if (stay < 0)
        return;
    if (stayCombo->findKey(stay) < 0) {
        // A stay of the other act's wording only (13-14 hours): offered as the file holds it.
        stayCombo->addListItem(stayText);
        stayCombo->setListItemData(stayCombo->listItemCount() - 1, stay);
    }
    stayCombo->selectKey(stay);
    const StayRegimeAnswer regime = StayRegimeForShare(stay, share);
    mealPairCombo->selectKey(regime.mealPair);
    compactSnackCheck->setChecked(regime.compactSnack);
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
        const int place = static_cast<int>(eaterTypeLabels.size()) % kRowsPerPage;
        // A long name takes the width the dialog grew by and wraps onto a second line within its row.
        auto* label = Twips::place(new QLabel(name, eaterTypesFrame), 120, 300 + 450 * place, 2900, 435);
        widen(label, m_extraWidth);
        label->setWordWrap(true);
        label->setProperty("key", key);
        auto* list = Twips::place(new ComboBoxControl(eaterTypesFrame), 3120, 360 + 450 * place, 2820, 315);
        moveRight(list, m_extraWidth);
        for (const QString& type : newTypes)
            list->addItem(type);
        const int proposal = newTypes.lastIndexOf(proposed.value(key));
        const int same = proposal >= 0 ? proposal : newTypes.lastIndexOf(name);
        list->setCurrentIndex(same >= 0 ? same : (newTypes.isEmpty() ? -1 : 0));
        const bool firstPage = eaterTypeLabels.size() < kRowsPerPage;
        label->setVisible(firstPage);
        list->setVisible(firstPage);
        eaterTypeLabels.append(label);
        eaterTypeCombos.append(list);
    }
}

void TransitionParametersDialog::enableRegimeChoices()
{
    const int stay = stayCombo->selectedKey(-1);
    mealPairCombo->setEnabled(stay == 0);
    compactSnackCheck->setEnabled(stay == 2 || stay == 3);
}

void TransitionParametersDialog::showPage()
{
    for (int i = 0; i < eaterTypeLabels.size(); ++i) {
        const bool shown = i / kRowsPerPage == m_page;
        eaterTypeLabels[i]->setVisible(shown);
        eaterTypeCombos[i]->setVisible(shown);
    }
}

void TransitionParametersDialog::turnPage(int index)
{
    const int lastPage = (static_cast<int>(eaterTypeLabels.size()) - 1) / kRowsPerPage;
    m_page = index == 0 ? std::max(m_page - 1, 0) : std::min(m_page + 1, lastPage);
    showPage();
}

void TransitionParametersDialog::acceptParameters()
{
    AppState& state = appState();
    if (!m_school)
        state.regimeVariant = RegimeCode(stayCombo->selectedKey(0), mealPairCombo->selectedKey(0), compactSnackCheck->isChecked());
    try {
        if (db::Database* database = currentDatabase()) {
            auto rs = database->openRecordset(QStringLiteral("select * from inf"));
            if (!rs->eof()) {
                rs->edit();
                if (m_school) {
                    const QString kindergarten = KindergartenStayOf(rs->value(QStringLiteral("tupe_dou")).toString());
                    rs->setValue(QStringLiteral("tupe_dou"),
                                 StayRegimeText(kindergarten, true, shiftCombo->currentText(),
                                                extendedDayCheck->isChecked() ? extendedDayCombo->currentText() : QString()));
                } else {
                    rs->setValue(QStringLiteral("tupe_dou"),
                                 KindergartenStayText(stayCombo->selectedKey(0), stayCombo->currentText(), mealPairCombo->selectedKey(0)));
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
    for (int i = 0; i < eaterTypeLabels.size(); ++i)
        mapping += eaterTypeLabels[i]->property("key").toString() + QStringLiteral("||") + eaterTypeCombos[i]->currentText() + QStringLiteral("/*/");
    state.eaterTypeMapping = mapping;
    state.dialogResult = 1;
    accept();
}

void TransitionParametersDialog::cancel()
{
    reject();
}
