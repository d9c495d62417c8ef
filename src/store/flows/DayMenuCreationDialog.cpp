/*
 * Lets the user pair menu types with plan days. The constructor lays out the frame and has
 * buildRows read and sort the menu types, with addRow making the widgets of each. A row's index in
 * m_rows ties everything together: the click handlers, the enabling rule and the paging all use
 * it, so rows keep their order once built. OK gathers the ticked rows of every page into
 * m_choices, which ChoosePlanDaysInDialog hands to its caller.
 */
#include "store/flows/DayMenuCreationDialog.h"
#include "platform/controls/SaveKeys.h"
#include "data/common/ManualChapters.h"
#include "platform/core/ManualHelp.h"

#include "data/common/AppState.h"
#include "platform/controls/ComboBoxControl.h"
#include "platform/core/Messages.h"
#include "platform/core/Twips.h"
#include "platform/db/Database.h"
#include "platform/db/JetCollation.h"
#include "logic/flows/DayMenuChoiceRules.h"

#include <QCheckBox>
#include <QVBoxLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QGridLayout>
#include <QGroupBox>
#include <QPushButton>
#include <algorithm>

namespace {


}  // namespace

DayMenuCreationDialog::DayMenuCreationDialog(QWidget* parent)
    : QDialog(parent)
{
    setWindowTitle(QStringLiteral("Создание меню на день"));
    setModal(true);
    // The menus of a page in a grid (caption, day), the page buttons under them and the dialog's buttons
    // at the bottom right: each caption gets its room at the user's font.
    menusFrame = new QGroupBox(QStringLiteral("Выберите плановые меню и день"), this);
    // The grid has no parent until frameColumn takes it in below; addRow fills it later.
    m_rowsGrid = new QGridLayout;
    m_rowsGrid->setColumnStretch(1, 1);
    pageButtons[0] = new QPushButton(QStringLiteral("<"), menusFrame);
    pageButtons[1] = new QPushButton(QStringLiteral(">"), menusFrame);
    for (QPushButton* b : pageButtons) {
        b->setAutoDefault(false);
        b->setFixedWidth(Twips::toPixelsX(375));
    }
    auto* pages = new QHBoxLayout;
    pages->addWidget(pageButtons[0]);
    pages->addStretch(1);
    pages->addWidget(pageButtons[1]);
    auto* frameColumn = new QVBoxLayout(menusFrame);
    frameColumn->addLayout(m_rowsGrid);
    frameColumn->addStretch(1);
    frameColumn->addLayout(pages);
    okButton = new QPushButton(QStringLiteral("OK"), this);
    GiveDialogKeys(this, okButton);
    okButton->setDefault(true);
    cancelButton = new QPushButton(QStringLiteral("Отмена"), this);
    helpButton = new QPushButton(QStringLiteral("Помощь"), this);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(okButton);
    buttons->addWidget(cancelButton);
    buttons->addWidget(helpButton);
    // The menus of several parts (a kindergarten's and a school's) may make one day menu; the user is
    // told where each eater type's count goes before choosing.
    m_note = new QLabel(QStringLiteral("Отмеченные меню составят одно меню на день. Количество довольствующихся каждого "
                                       "типа ставится только на блюда его меню, которые ему положены (с выходом для "
                                       "этого типа), и при копировании количества на весь день тоже."),
                        this);
    m_note->setWordWrap(true);
    auto* column = new QVBoxLayout(this);
    column->addWidget(menusFrame, 1);
    column->addWidget(m_note);
    column->addLayout(buttons);
    connect(pageButtons[0], &QPushButton::clicked, this, [this] { turnPage(0); });
    connect(pageButtons[1], &QPushButton::clicked, this, [this] { turnPage(1); });
    connect(okButton, &QPushButton::clicked, this, &DayMenuCreationDialog::takeChosenDays);
    connect(cancelButton, &QPushButton::clicked, this, &DayMenuCreationDialog::cancel);
    ManualHelp::connectButton(helpButton, ManualChapters::DayMenus);
    // Enter is OK; no other button is pressed by a key typed elsewhere.
    for (QPushButton* b : {pageButtons[0], pageButtons[1], cancelButton, helpButton})
        b->setAutoDefault(false);
    // Must come after the frame and the grid exist, since addRow parents its widgets to the one
    // and places them in the other.
    buildRows();
    // The first plan-menu to tick has the focus, not a button a Space would press.
    if (!m_rows.isEmpty())
        m_rows.first().check->setFocus();
}

// Without a database, or when the query fails, the dialog simply has no rows; types read before a
// failure are dropped as well. OK then accepts an empty list.
void DayMenuCreationDialog::buildRows()
{
    db::Database* database = currentDatabase();
    if (!database)
        return;
    struct MenuType {
        long long id;
        QString name;
        QString formation;
    };
    QList<MenuType> types;
    try {
        // The join with days leaves out menu types that have no plan day, and "distinct" gives one
        // row per type instead of one per day.
        auto rs = database->openRecordset(QStringLiteral("select distinct type_menu.id, type_menu.tname, sezon, status from type_menu, days "
                                                         "where days.id_type_menu=type_menu.id"),
                                          db::RecordsetType::Snapshot);
        for (; !rs->eof(); rs->moveNext()) {
            const QVariant status = rs->value(QStringLiteral("status"));
            // The status is kept as text to serve as the row's formation; a null status becomes an
            // empty string.
            types << MenuType{rs->value(QStringLiteral("id")).toLongLong(),
                              MenuTypeDisplayName(rs->value(QStringLiteral("tname")).toString(), rs->value(QStringLiteral("sezon")), status),
                              status.isNull() ? QString() : status.toString()};
        }
    } catch (const std::exception&) {
        return;
    }
    // Sorting happens here because the display name is put together in code, not by the query. The
    // sort is stable, so types with equal names keep the order the query gave them.
    std::stable_sort(types.begin(), types.end(),
                     [](const MenuType& a, const MenuType& b) { return db::JetCollation::compare(a.name, b.name) < 0; });
    for (const MenuType& t : types)
        addRow(t.id, t.name, t.formation);
}

void DayMenuCreationDialog::addRow(long long typeMenuId, const QString& displayName, const QString& formation)
{
    // Taken before the row is appended, so j is the index the row will have in m_rows.
    const int j = rowCount();
    const int slot = MenuTypeRowSlot(j);
    Row row;
    row.typeMenuId = typeMenuId;
    row.formation = formation;
    row.check = new QCheckBox(MenuTypeCaption(displayName), menusFrame);
    row.check->setToolTip(displayName);
    row.combo = new ComboBoxControl(menusFrame);
    row.combo->setMinimumWidth(Twips::toPixelsX(2800));
    // Rows of other pages share the grid's lines and stay hidden until their page is turned to.
    m_rowsGrid->addWidget(row.check, slot, 0, Qt::AlignLeft | Qt::AlignVCenter);
    m_rowsGrid->addWidget(row.combo, slot, 1);
    try {
        // A failed read keeps the row with the days read so far. If there are none, the list has
        // no current item and takeChosenDays refuses the row once it is ticked.
        auto days = currentDatabase()->openRecordset(QStringLiteral("select * from days where days.id_type_menu=?"),
                                                     db::RecordsetType::Snapshot, {typeMenuId});
        for (; !days->eof(); days->moveNext()) {
            row.combo->addListItem(days->value(QStringLiteral("dname")).toString());
            // The key of the item just added is the day's id; takeChosenDays reads it back for the
            // pair.
            row.combo->setItemKey(row.combo->count() - 1, days->value(QStringLiteral("id")).toInt());
        }
    } catch (const std::exception&) {
    }
    // The first day is preselected, so ticking the menu type is enough for a valid choice.
    if (row.combo->count() > 0)
        row.combo->setCurrentIndex(0);
    // The day list opens up only when its menu type is ticked, in enableMenuTypeRows.
    row.combo->setEnabled(false);
    // The first page holds rows 0 to 8; row 9 starts hidden and appears through turnPage.
    const bool shown = j < 9;
    row.check->setVisible(shown);
    row.combo->setVisible(shown);
    // The signal clicked comes from the user's action, not from setChecked in code. Capturing j by
    // value is enough because rows are only ever appended.
    connect(row.check, &QCheckBox::clicked, this, [this, j] { enableMenuTypeRows(j); });
    m_rows << row;
}

// The rule gets the formation and tick of every row, hidden pages included, so a tick on one page
// also governs the check boxes of the others. Only the enabling changes here; no tick is set or
// removed.
void DayMenuCreationDialog::enableMenuTypeRows(int index)
{
    m_rows[index].combo->setEnabled(m_rows[index].check->isChecked());
    QList<QString> formations;
    QList<bool> ticked;
    for (const Row& r : m_rows) {
        formations << r.formation;
        ticked << r.check->isChecked();
    }
    const QList<bool> enabled = EnabledMenuTypeRows(formations, ticked, index);
    for (int j = 0; j < rowCount(); ++j)
        m_rows[j].check->setEnabled(enabled[j]);
}

// All rows are hidden before the new page is shown, because rows of different pages occupy the
// same grid cells. The range from MenuTypePageRows includes its last row.
void DayMenuCreationDialog::turnPage(int index)
{
    m_page = TurnMenuTypePage(m_page, rowCount(), index == 1);
    for (const Row& r : m_rows) {
        r.check->hide();
        r.combo->hide();
    }
    const auto [first, last] = MenuTypePageRows(m_page, rowCount());
    for (int j = first; j <= last; ++j) {
        m_rows[j].check->show();
        m_rows[j].combo->show();
    }
}

// Collects ticked rows from all pages, not just the visible one. Clearing first keeps a second OK,
// after a refused one, from adding the same pairs twice. With nothing ticked it still accepts, and
// the caller gets an empty list.
void DayMenuCreationDialog::takeChosenDays()
{
    m_choices.clear();
    for (const Row& r : m_rows) {
        if (!r.check->isChecked())
            continue;
        if (r.combo->currentIndex() < 0) {
            Messages::warning(QStringLiteral("Необходимо обязательно выбрать из списка день у плана меню \"") + r.check->text()
                              + QStringLiteral("\"."));
            r.combo->setFocus();
            return;
        }
        m_choices << PlanDayChoice{r.typeMenuId, r.combo->itemKey(r.combo->currentIndex())};
    }
    accept();
}

void DayMenuCreationDialog::cancel()
{
    reject();
}

// An empty list means OK without a tick, nullopt means the user backed out; callers can treat the
// two differently. The choices are copied into the result before the dialog is destroyed.
std::optional<QList<PlanDayChoice>> ChoosePlanDaysInDialog()
{
    DayMenuCreationDialog dialog;
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    return dialog.choices();
}
