// The day menu in the store document editor: its menu type, its lines grouped by meal or dish
// category with the nutrients of each dish, and the cost basis the lines are priced at.
#include "store/StoreDocumentWindow.h"

#include "logic/stock/IssuedDayMenuCost.h"

#include "data/common/AppState.h"
#include "data/common/DbAccess.h"
#include "data/common/FailedAction.h"
#include "data/common/Transactions.h"
#include "platform/controls/ComboBoxControl.h"
#include "platform/controls/ListViewControl.h"
#include "platform/core/Messages.h"
#include "platform/db/Database.h"
#include "platform/db/JetValue.h"
#include "platform/db/PlainNumberText.h"
#include "dialogs/FieldPanel.h"
#include "logic/planning/EaterTypeSeasons.h"
#include "logic/stock/DocumentTotal.h"
#include "logic/stock/IssuedRecipes.h"
#include "platform/db/StoredValue.h"
#include "nutrition/CalculationTransaction.h"
#include "store/StoreDocumentCells.h"
#include "store/StoreHeaderForm.h"

#include <QAction>
#include <QSignalBlocker>

#include <map>
#include <tuple>

using storedocument::cellText;
using storedocument::formedByText;
using storedocument::number;

namespace {

// The content of one vitamin or mineral in a dish's output, as the card's vitamin row per 100 g gives
// it, to 3 decimals, under `alias`; `output` is the output's expression. The vitamin's short name is the
// statement's next parameter.
QString dishVitaminColumn(const QString& alias, const QString& output)
{
    return QStringLiteral("round((select k.kol from card_vitamin as k, vitamin as v where k.id_card_recipes=c.id and "
                          "k.id_vitamin=v.id and v.shname=?)*%1/100,3) AS ").arg(output) + alias;
}

// The columns of a dish's nutrients in its output and the vitamins' short names they show.
struct NutrientColumn {
    const char* field;
    const char* vitamin;   // nullptr: fat, protein, carbohydrates or energy
    int decimals;
};
constexpr NutrientColumn kNutrientColumns[] = {
    {"fatt", nullptr, 2}, {"proteinn", nullptr, 2}, {"carbohydd", nullptr, 2}, {"caloriess", nullptr, 2},
    {"b11", "B1", 3},     {"b22", "B2", 3},         {"ccc", "C", 3},           {"caa", "Ca", 3},
    {"fee", "Fe", 3},
};

// The ids of the vitamins the columns show, by short name.
QHash<QString, long long> dishVitaminIds()
{
    QHash<QString, long long> ids;
    try {
        auto rs = currentDatabase()->openRecordset(QStringLiteral("select id, shname from vitamin order by id"), db::RecordsetType::Snapshot);
        for (; !rs->eof(); rs->moveNext()) {
            const QString name = rs->value(1).toString().trimmed();
            if (!ids.contains(name))
                ids.insert(name, db::stored::whole(rs->value(0)));
        }
    } catch (const std::exception&) {
    }
    return ids;
}

// The figure of column `field` from a portion's nutrients as the issued day recorded them, rounded as the
// column shows it; nothing for a column that is not a nutrient's. A vitamin the file does not know is
// shown empty, as a card without it is.
std::optional<QVariant> issuedNutrient(const IssuedRecipes::Nutrients& n, const QString& field, const QHash<QString, long long>& vitaminIds)
{
    for (const NutrientColumn& c : kNutrientColumns) {
        if (field != QLatin1String(c.field))
            continue;
        double value = 0;
        if (!c.vitamin) {
            value = field == QLatin1String("fatt")       ? n.fat
                    : field == QLatin1String("proteinn") ? n.protein
                    : field == QLatin1String("carbohydd") ? n.carbohydrates
                                                          : n.energy;
        } else {
            const auto id = vitaminIds.constFind(QString::fromLatin1(c.vitamin));
            if (id == vitaminIds.constEnd())
                return QVariant();
            value = n.vitamins.value(*id);
        }
        return QVariant(db::JetValue::roundHalfEven(value, c.decimals));
    }
    return std::nullopt;
}

}  // namespace

void StoreDocumentWindow::refillDayMenuColumns()
{
    m_columns = m_kind->columns;
    const QString basis = m_costMethod->currentText().toLower();
    for (LineColumnDef& c : m_columns)
        if (c.caption.contains(QLatin1String("%1")))
            c.caption = c.caption.arg(m_currency);
    m_columns[3].caption = m_typeMenuStatus == 1 ? QStringLiteral("Категория блюда") : QStringLiteral("Прием пищи");
    m_columns[3].field = m_typeMenuStatus == 1 ? QStringLiteral("tname") : QStringLiteral("ename");
    m_columns[6].caption = QStringLiteral("Стоимость ") + basis + QStringLiteral(", ") + m_currency;
    if (!m_loading) {
        m_list->clearColumns();
        for (const LineColumnDef& c : m_columns)
            m_list->addColumn(c.caption, c.alignment, 10);
    }
}

long long StoreDocumentWindow::storedTypeMenuId() const
{
    if (m_state.dayMenuId < 1)
        return 0;
    return static_cast<long long>(number(
        DbLookupValue(QStringLiteral("select * from day_menu where id=?"), QStringLiteral("id_type_menu"),
                      {m_state.dayMenuId})
            .toString()));
}

void StoreDocumentWindow::RegroupDayMenu()
{
    const int index = m_menuType->currentIndex();
    if (index == m_menuTypeIndex)
        return;
    const long long chosen = index < 0 ? 0 : m_menuType->itemKey(index);
    if (m_state.dayMenuId > 0 &&
        DbRecordCount(QStringLiteral("select id from day_menu_point where id_day_menu=?"), {m_state.dayMenuId}) > 0) {
        Messages::warning(QStringLiteral("Тип меню нельзя сменить: в меню на день уже есть блюда для типов довольствующихся "
                                         "меню \"%1\". Сначала удалите строки меню на день.")
                              .arg(m_menuTypeIndex >= 0 ? m_menuType->itemText(m_menuTypeIndex) : QString()));
        const QSignalBlocker quiet(m_menuType);
        m_menuType->setCurrentIndex(m_menuTypeIndex);
        return;
    }
    m_menuTypeIndex = index;
    if (index < 0) {
        m_panel->setText(3, QString());
        ref();
        return;
    }
    // A plan-menu of a season its part's eater types are not attached to serves nobody: it says which
    // menu they belong to and offers to move them, so that the day menu has eater types to count.
    OfferEaterTypesForMenuType(chosen);
    m_state.typeMenuId = chosen;
    appState().documentTypeMenuId = chosen;
    m_typeMenuStatus = int(number(
        DbLookupValue(QStringLiteral("select * from type_menu where id=?;"), QStringLiteral("status"), {chosen}).toString()));
    // The menu type's first plan day stands beside it, as when a day menu is made from a plan day.
    const long long day = static_cast<long long>(number(
        DbLookupValue(QStringLiteral("select min(id) as d from days where id_type_menu=?"), QStringLiteral("d"),
                      {chosen}).toString()));
    const QString keys = QStringLiteral("%1*%2").arg(chosen).arg(day);
    m_panel->setText(2, menuTypesText(keys));
    m_panel->setTag(2, keys);
    m_panel->setText(3, formedByText(m_typeMenuStatus));
    markChanged();
    refillDayMenuColumns();
    ref();
}

void StoreDocumentWindow::fillDayMenuRows()
{
    const long long id = m_state.dayMenuId;
    if (id < 1)
        return;
    // Grouped by the menu type the window shows, which is the stored one until the user chooses another.
    m_typeMenuStatus = int(number(
        DbLookupValue(QStringLiteral("select * from type_menu where id=?;"), QStringLiteral("status"),
                      {m_state.typeMenuId})
            .toString()));
    const bool byCategory = m_typeMenuStatus == 1;
    // A line shows the output its day was served at: an issued day keeps it whatever the dish's output
    // became since.
    const DayMenuLinesSql lines = DayMenuLines(*currentDatabase(), id, byCategory);
    const QString output = QLatin1Char('(') + lines.output + QLatin1Char(')');
    const QString sql =
        (QStringLiteral("SELECT c.nacenka, c.cost,c.id,c.cname & iif((c.number) is null,\"\", \" №\" & c.number) & "
                       "iif((c.numrec) is null,\"\", \"/\" & c.numrec) as ccname, quantity, %3 AS output1,%1, o.id_card_recipe AS "
                       "card, IIf(output3>0,%3 & \"/\" & output2 & \"/\" & output3,IIf(output2>0,%3 & \" / \" & "
                       "output2,IIf(%3>0,%3))) AS out, round(c.fat*%3/100,2) AS fatt, "
                       "round(c.protein*%3/100,2) AS proteinn, round(c.carbohyd*%3/100,2) AS carbohydd, "
                       "round(c.calories*%3/100,2) AS caloriess, ") +
        dishVitaminColumn(QStringLiteral("b11"), output) + QStringLiteral(", ") +
        dishVitaminColumn(QStringLiteral("b22"), output) + QStringLiteral(", ") +
        dishVitaminColumn(QStringLiteral("ccc"), output) + QStringLiteral(", ") +
        dishVitaminColumn(QStringLiteral("caa"), output) + QStringLiteral(", ") +
        dishVitaminColumn(QStringLiteral("fee"), output) +
        QStringLiteral(", o.id, o.id_type_eating AS line_type, te.shname as tt, te.id, dmp.id, dmp.id_eating AS line_meal,%2 "))
            .arg(byCategory ? QStringLiteral("tmm.tname") : QStringLiteral("ee.ename"),
                 byCategory ? QStringLiteral("tmm.id as eid") : QStringLiteral("ee.id as eid"), output) +
        lines.from +
        QStringLiteral(" ORDER BY %1, %2 ;")
            .arg(byCategory ? QStringLiteral("dmp.id") : QStringLiteral("ee.id"),
                 byCategory ? QStringLiteral("tmm.id") : QStringLiteral("dmp.id"));
    // The short names of the vitamin columns above, in their order, then the day menu's id.
    const db::SqlParams values{QStringLiteral("B1"), QStringLiteral("B2"), QStringLiteral("C"), QStringLiteral("Ca"),
                               QStringLiteral("Fe"), id};
    const DayMenuCostBasis basis = costBasis();
    const QDate date = costDate();
    const QHash<QString, long long> vitaminIds = dishVitaminIds();
    m_dayMenuTotal = 0;
    // The rows are read first and their portions priced together, so that each product's latest
    // receipt is read once for the whole menu rather than once a line.
    std::vector<DayMenuPortion> portions;
    std::vector<double> eaters;
    std::vector<QStringList> cells;   // the shown texts of each row, by column
    // An issued day shows what its dishes held and cost as its menu-requirement recorded them, whatever
    // their recipes became since; a day not issued follows the tech cards.
    IssuedRecipes issued;
    try {
        issued = IssuedRecipes::OfDayMenu(*currentDatabase(), id);
    } catch (const std::exception&) {
    }
    try {
        auto rs = currentDatabase()->openRecordset(sql, db::RecordsetType::Snapshot, values);
        for (; !rs->eof(); rs->moveNext()) {
            const DayMenuPortion portion{rs->value(QStringLiteral("card")).toLongLong(),
                                         db::JetValue::toNumber(rs->value(QStringLiteral("output1"))).value_or(0.0),
                                         db::JetValue::toNumber(rs->value(QStringLiteral("cost"))).value_or(0.0), id,
                                         db::stored::whole(rs->value(QStringLiteral("line_type"))),
                                         db::stored::whole(rs->value(QStringLiteral("line_meal")))};
            portions.push_back(portion);
            eaters.push_back(db::JetValue::toNumber(rs->value(QStringLiteral("quantity"))).value_or(0.0));
            const std::optional<IssuedRecipes::Nutrients> held =
                issued.nutrients(id, portion.cardId, portion.eaterTypeId, portion.mealId);
            QStringList texts;
            for (int k = 0; k < int(m_columns.size()); ++k) {
                const QString& field = m_columns[k].field;
                const std::optional<QVariant> recorded = held ? issuedNutrient(*held, field, vitaminIds) : std::nullopt;
                texts << (k == 0 ? QString()
                          : recorded ? cellText(*recorded)
                          : rs->hasField(field) ? cellText(rs->value(field))
                                                : QString());
            }
            cells.push_back(texts);
        }
    } catch (const std::exception&) {
    }
    std::vector<double> costs;
    std::optional<DayMenuDishCosts> papers;
    {
        // The prices are read through work queries the pricing writes for itself: shown only, they go
        // again with this transaction, so that a day menu looked at leaves its file as it was.
        CalculationTransaction shownOnly(currentDatabase());
        papers = DayMenuCostOfItsPapers(*currentDatabase(), id, byCategory);
        if (!papers || !papers->issued)
            costs = DayMenuPortionCosts(basis, portions, date, &issued);
    }
    // A day with a menu-requirement costs what its papers state: issued, each line is its dish's part of
    // what the eaters of its type were given; before the issue its dish's part of the day's planned cost.
    // The lines add up to the day's stored total, which its paper prints too. A dish the menu-requirement
    // does not list yet is priced by the day's own basis.
    m_dayMenuPapersBasis = papers ? papers->basis : QString();
    showDayMenuCostBasis(papers ? std::optional<bool>(papers->issued) : std::nullopt);
    std::vector<std::optional<double>> stated(cells.size());
    if (papers) {
        std::vector<DayMenuRow> rows;
        for (size_t i = 0; i < cells.size(); ++i)
            rows.push_back({portions[i].cardId, portions[i].eaterTypeId, byCategory ? 0LL : portions[i].mealId, eaters[i]});
        stated = DayMenuRowCosts(*papers, rows);
    }
    for (size_t i = 0; i < cells.size(); ++i) {
        const bool ofPapers = papers && (papers->issued || stated[i]);
        const double lineCost = ofPapers ? stated[i].value_or(0.0) : DayMenuLineCost(eaters[i], costs[i]);
        const double portion = !ofPapers ? costs[i] : eaters[i] > 0 ? lineCost / eaters[i] : 0.0;
        m_dayMenuTotal += lineCost;
        const int row = m_list->addRow();
        for (int k = 1; k < int(m_columns.size()); ++k) {
            const QString& field = m_columns[k].field;
            QString text;
            if (field == QLatin1String("sum"))
                text = db::moneyText(portion);
            else if (field == QLatin1String("summ"))
                text = db::moneyText(lineCost);
            else
                text = cells[i][k];
            m_list->setText(row, k + 1, text);
        }
    }
}

void StoreDocumentWindow::showDayMenuCostBasis(std::optional<bool> papersIssued)
{
    // The cost column names the basis its figures have: what the expense issued, or the planned cost the
    // menu-requirement's papers state (at the products' planned prices where the day is costed by tech
    // cards, which prices no product); a day without one, the basis chosen in the box.
    const DayMenuCostBasis basis = costBasis();
    QString heading = m_costMethod->currentText().toLower();
    if (papersIssued)
        heading = *papersIssued ? QStringLiteral("по выданному со склада")
                                : DayMenuCostCaption(basis == DayMenuCostBasis::CardCost ? DayMenuCostBasis::PlannedPrices : basis, QDate()) +
                                      QStringLiteral(" (не выдано)");
    if (m_columns.size() > 6) {
        m_columns[6].caption = QStringLiteral("Стоимость ") + heading + QStringLiteral(", ") + m_currency;
        m_list->setColumnCaption(7, m_columns[6].caption);
    }
    // An issued day's figures are what its expense issued: no basis of the box changes them, so it is not
    // offered until the issue is taken back; it says why.
    const bool issued = papersIssued.value_or(false);
    m_costMethod->setEnabled(!issued);
    if (QAction* byDate = m_actions.value(QStringLiteral("keyUpdateSumma")))
        byDate->setEnabled(!issued);
    m_costMethod->setToolTip(issued ? QStringLiteral("Стоимость дня – по выданному со склада по документу расхода; способ расчета "
                                                     "применяется, когда расход снова станет черновиком")
                                    : QStringLiteral("Способ расчета стоимости меню на день"));
}

DayMenuCostBasis StoreDocumentWindow::costBasis() const
{
    const bool storeAccounting = StoreAccountingOn();
    const int filtr = m_costMethod->currentIndex() < 0 ? 0 : m_costMethod->itemKey(m_costMethod->currentIndex());
    return DayMenuCostBasisOf(storeAccounting, filtr);
}

QDate StoreDocumentWindow::costDate() const
{
    if (m_actions.value(QStringLiteral("keyUpdateSumma"))->isChecked() && m_form->dateTime(1).isValid())
        return m_form->dateTime(1).date();
    return QDate::currentDate();
}

void StoreDocumentWindow::storeCostBasis()
{
    const long long id = m_state.dayMenuId;
    if (id < 1)
        return;
    const int filtr = m_costMethod->currentIndex() < 0 ? 0 : m_costMethod->itemKey(m_costMethod->currentIndex());
    db::Database& database = *currentDatabase();
    holdDayMenuChanges();
    try {
        RunInTransaction(database, [&] {
            database.execute(QStringLiteral("update day_menu set filtr=? where id=?"), {filtr, id});
            WriteDocumentTotal(database, StoreKindDayMenu, id);
        });
    } catch (const std::exception& error) {
        if (!FailedAction::tellFileFailure(error))
            Messages::warning(QStringLiteral("Не удалось сохранить способ расчета стоимости меню."));
    }
}
