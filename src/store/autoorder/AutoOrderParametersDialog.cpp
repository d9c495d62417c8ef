/*
 * Edits the automatic order's settings, one tab per menu type, through a work copy in the
 * database. load() fills the work copy and the controls and must succeed before the dialog is run.
 * From then on the handlers write the include mark, the store and the eater counts to the work
 * copy for the type in m_shownTypeMenuId, and showTab() reads them back when the tab changes. OK
 * passes the work copy to SaveSettings(), while leaving without saving clears it. m_loading keeps
 * the handlers from taking load()'s own changes for the user's.
 */
#include "store/autoorder/AutoOrderParametersDialog.h"
#include "platform/controls/SaveKeys.h"

#include "data/common/AppState.h"
#include "data/common/DbAccess.h"
#include "data/common/FailedAction.h"
#include "data/common/ListCatalogue.h"
#include "data/common/ManualChapters.h"
#include "platform/controls/ComboBoxControl.h"
#include "platform/controls/ListViewControl.h"
#include "platform/core/ManualHelp.h"
#include "platform/core/Messages.h"
#include "platform/db/Database.h"
#include "platform/core/Twips.h"
#include "logic/stock/autoorder/AutoOrderSettings.h"
#include "store/autoorder/EaterCountDialog.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QTabBar>
#include <QVBoxLayout>
#include <exception>

using namespace autoorder;

namespace {

const QString kTitle = QStringLiteral("Параметры автозаказа");

}  // namespace

// Only builds and connects the controls; the database is first read in load(). The signals are
// already connected by then, so filling the controls there does run the handlers.
AutoOrderParametersDialog::AutoOrderParametersDialog(db::Database& database, QWidget* parent)
    : QDialog(parent), m_db(database)
{
    setWindowTitle(kTitle);
    ManualHelp::setChapter(this, ManualChapters::Store);
    useCheck = new QCheckBox(QStringLiteral("Использовать автоматический заказ"), this);
    menuTypeTabs = new QTabBar(this);
    menuTypeTabs->setExpanding(false);
    includeCheck = new QCheckBox(QStringLiteral("Учитывать в расчетах"), this);
    storeCombo = new ComboBoxControl(this, true);
    eaterList = new ListViewControl(this);
    daysLabel = new QLabel(QStringLiteral("Создавать автоматический заказ на:"), this);
    // The days box with its up-down arrows: 1 to 5 days.
    daysAheadSpin = new QSpinBox(this);
    daysAheadSpin->setRange(1, 5);
    // Set before the signal is connected, so it marks no change. It stays in force when load()
    // finds no saved number of days.
    daysAheadSpin->setValue(3);
    Ok = new QPushButton(QStringLiteral("OK"), this);
    GiveDialogKeys(this, Ok);
    Cancel = new QPushButton(QStringLiteral("Отмена"), this);
    // Push buttons in a QDialog are auto-default, so Enter pressed in a box could otherwise
    // trigger one of them.
    Ok->setAutoDefault(false);
    Cancel->setAutoDefault(false);

    auto* store = new QHBoxLayout;
    store->addWidget(includeCheck);
    store->addWidget(storeCombo, 1);
    auto* days = new QHBoxLayout;
    days->addWidget(daysLabel);
    days->addWidget(daysAheadSpin);
    days->addStretch();
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(Ok);
    buttons->addWidget(Cancel);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(useCheck);
    layout->addWidget(menuTypeTabs);
    layout->addLayout(store);
    layout->addWidget(eaterList, 1);
    layout->addLayout(days);
    layout->addLayout(buttons);
    resize(Twips::toPixelsX(6600), Twips::toPixelsY(5400));

    connect(useCheck, &QCheckBox::toggled, this, &AutoOrderParametersDialog::useToggled);
    connect(includeCheck, &QCheckBox::toggled, this, &AutoOrderParametersDialog::includeToggled);
    connect(menuTypeTabs, &QTabBar::currentChanged, this, &AutoOrderParametersDialog::showTab);
    // A typed store name is taken when the list loses focus, a picked one at once through
    // activated.
    connect(storeCombo, &ComboBoxControl::focusLost, this, &AutoOrderParametersDialog::storeChosen);
    connect(storeCombo, qOverload<int>(&QComboBox::activated), this, &AutoOrderParametersDialog::storeChosen);
    connect(storeCombo, &QComboBox::editTextChanged, this, [this] {
        if (!m_loading)
            markChanged();
    });
    connect(daysAheadSpin, qOverload<int>(&QSpinBox::valueChanged), this, [this] {
        if (!m_loading)
            markChanged();
    });
    connect(eaterList, &ListViewControl::rowActivated, this, &AutoOrderParametersDialog::askEaterCount);
    connect(Ok, &QPushButton::clicked, this, &AutoOrderParametersDialog::saveSettings);
    connect(Cancel, &QPushButton::clicked, this, &AutoOrderParametersDialog::cancel);
}

// Returns false, after telling the user, when there is no menu type to make a tab for; the caller
// must then not run the dialog.
bool AutoOrderParametersDialog::load()
{
    // While this is set, markChanged() does nothing and includeToggled() writes nothing to the
    // work copy. Each way out of load() has to reset it, or later edits would be lost.
    m_loading = true;
    ClearWork(m_db);
    const std::vector<AutoOrderMenuType> types = MenuTypesWithActiveEaters(m_db);
    if (types.empty()) {
        Messages::info(QStringLiteral("Для создания параметров автоматического заказа необходимо сначала внести данные о плане-меню."));
        m_loading = false;
        return false;
    }
    {
        // Adding the tabs shows none yet: the first is shown once the rest is ready.
        const QSignalBlocker blockTabs(menuTypeTabs);
        // The menu type's id travels as tab data, which is how showTab() gets from a tab index to
        // its type.
        for (const AutoOrderMenuType& type : types)
            menuTypeTabs->setTabData(menuTypeTabs->addTab(type.name), type.id);
    }
    // Comes before the copy, so that the work copy is made from the tidied settings.
    TidySavedSettings(m_db);
    const long long savedDays = CopySettingsToWork(m_db);
    // A positive number of saved days also means that automatic ordering is in use.
    if (savedDays > 0) {
        m_skipTabReload = true;
        useCheck->setChecked(true);   // its handler enables the controls
        // The box keeps the value within its range of 1 to 5, so a saved 9 would show as 5.
        daysAheadSpin->setValue(static_cast<int>(savedDays));
        m_skipTabReload = false;
    } else {
        useCheck->setChecked(false);
        // Called directly because clearing a box that is already clear emits no toggled signal,
        // and the controls would stay enabled.
        useToggled();
    }

    eaterList->clearColumns();
    eaterList->addColumn(QString(), ListViewControl::AlignLeft, 0);
    const int listWidth = 6300;
    eaterList->addColumn(QStringLiteral("Тип довольствующихся"), ListViewControl::AlignLeft, std::max(listWidth / 2, 100));
    eaterList->addColumn(QStringLiteral("Количество"), ListViewControl::AlignLeft, std::max(listWidth / 3, 100));
    // A column of zero width keeps the work row's id with the row without showing it.
    eaterList->addColumn(QStringLiteral("IDAv"), ListViewControl::AlignLeft, 0);

    AppState& app = appState();
    // The flag is shared by the whole program, so it is raised just for this one fill and dropped
    // straight after.
    app.fillListAllStores = true;
    FillList(*storeCombo, ListStores);
    app.fillListAllStores = false;
    storeCombo->setCurrentIndex(storeCombo->count() > 0 ? 0 : -1);

    // useToggled() has switched the store list together with the other controls; this ties it to
    // the include box again.
    includeToggled();
    // Signals were blocked while the tabs were added, so the first tab has to be shown by hand,
    // still under m_loading.
    showTab();
    m_loading = false;
    return true;
}

// Puts the asterisk in the title once, at the first change after loading.
void AutoOrderParametersDialog::markChanged()
{
    if (m_changed || m_loading)
        return;
    m_changed = true;
    setWindowTitle(kTitle + QStringLiteral(" *"));
}

// Gives 0 when no store is selected.
long long AutoOrderParametersDialog::selectedStore() const
{
    const int index = storeCombo->currentIndex();
    return index >= 0 ? storeCombo->itemKey(index) : 0;
}

void AutoOrderParametersDialog::showTab()
{
    const int index = menuTypeTabs->currentIndex();
    if (index < 0)
        return;
    // Must be set before the include box changes below: the box's handler writes to the type held
    // here, and would otherwise put the new tab's mark on the previous type.
    m_shownTypeMenuId = menuTypeTabs->tabData(index).toLongLong();
    const AutoOrderTab tab = LoadTab(m_db, m_shownTypeMenuId, daysAheadSpin->value());
    // The include box's own handler runs: a state that differs from the tab shown before marks a change.
    includeCheck->setChecked(tab.included);
    // A tab shown for the first time has no store of its own yet, so the first in the list is
    // proposed.
    if (tab.firstShown) {
        storeCombo->setCurrentIndex(storeCombo->count() > 0 ? 0 : -1);
    } else {
        const int store = storeCombo->findKey(static_cast<int>(tab.storeId));
        if (store >= 0)
            storeCombo->setCurrentIndex(store);
    }
    eaterList->clearRows();
    for (const AutoOrderWorkRow& row : tab.rows) {
        // The row's key is its eater type, so a number always reaches the eater type it was typed for.
        const int r = eaterList->addRow(QString::number(row.eaterTypeId));
        eaterList->setText(r, ColumnName, row.shortName);
        eaterList->setText(r, ColumnEaters, QString::number(row.eaters));
        // Blank on a first showing; askEaterCount() fills in the id once a number is entered.
        eaterList->setText(r, ColumnWorkId, tab.firstShown ? QString() : QString::number(row.workId));
    }
}

void AutoOrderParametersDialog::useToggled()
{
    markChanged();
    const bool use = useCheck->isChecked();
    for (QWidget* w : {static_cast<QWidget*>(menuTypeTabs), static_cast<QWidget*>(includeCheck), static_cast<QWidget*>(storeCombo),
                       static_cast<QWidget*>(eaterList), static_cast<QWidget*>(daysAheadSpin)})
        w->setEnabled(use);
    // Switching use on reads the tab again, but not during load(), which shows it itself at the
    // end.
    if (use && !m_skipTabReload && !m_loading)
        showTab();
}

void AutoOrderParametersDialog::includeToggled()
{
    markChanged();
    // Disabled first, then enabled again only if both the include box and the use box are checked.
    storeCombo->setEnabled(false);
    // The id is 0 until the first tab is shown, when there is no type to write to.
    if (m_shownTypeMenuId != 0 && !m_loading)
        SetTabIncluded(m_db, m_shownTypeMenuId, includeCheck->isChecked());
    if (includeCheck->isChecked())
        storeCombo->setEnabled(useCheck->isChecked());
}

// Writes the chosen store to the work copy for the shown type. It also runs before an eater count
// is stored and before saving, so a choice still pending in the list is not missed.
void AutoOrderParametersDialog::storeChosen()
{
    const int index = storeCombo->currentIndex();
    // Typed text that names no store leaves the rows as they are.
    if (m_shownTypeMenuId == 0 || index < 0 || storeCombo->currentText() != storeCombo->itemText(index))
        return;
    SetTabStore(m_db, m_shownTypeMenuId, storeCombo->itemKey(index));
}

void AutoOrderParametersDialog::askEaterCount(int row)
{
    // Rows count from 1, so the last valid row equals rowCount(). Counts can be changed only while
    // the menu type is included.
    if (!includeCheck->isChecked() || row < 1 || row > eaterList->rowCount())
        return;
    const long long eaterTypeId = eaterList->rowKey(row).toLongLong();
    EaterCountDialog prompt(eaterList->text(row, ColumnName), eaterList->text(row, ColumnEaters).toInt(), this);
    if (prompt.exec() != QDialog::Accepted)
        return;
    storeChosen();
    const long long workId =
        SetEaters(m_db, m_shownTypeMenuId, eaterTypeId, prompt.value(), selectedStore(), daysAheadSpin->value(), includeCheck->isChecked());
    // The row is updated in place, without loading the tab again.
    eaterList->setText(row, ColumnWorkId, QString::number(workId));
    eaterList->setText(row, ColumnEaters, QString::number(prompt.value()));
    markChanged();
}

void AutoOrderParametersDialog::saveSettings()
{
    // A store typed or picked last counts even when the list kept the focus.
    storeChosen();
    try {
        SaveSettings(m_db, useCheck->isChecked(), daysAheadSpin->value());
    } catch (const std::exception& error) {
        if (!FailedAction::tellFileFailure(error))
            Messages::error(QStringLiteral("Не удалось сохранить параметры автозаказа. ") + WriteFailureCause(error, m_db.path()));
        // After a failure the dialog stays open with m_saved still false, so the user can try
        // again or cancel.
        return;
    }
    // Set only once SaveSettings() has returned normally. ShowAutoOrderParameters() reads it after
    // the dialog closes and commits its transaction only if it is true.
    m_saved = true;
    accept();
}

void AutoOrderParametersDialog::cancel()
{
    markChanged();
    if (Messages::askYesNo(QStringLiteral("Были внесены изменения. Сохранить?"))) {
        // If saving fails here, the dialog stays open just as after OK.
        saveSettings();
        return;
    }
    ClearWork(m_db);
    reject();
}
