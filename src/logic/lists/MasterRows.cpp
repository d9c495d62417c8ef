#include "logic/lists/MasterRows.h"

#include "data/common/ActionLog.h"
#include "data/common/AppState.h"
#include "data/common/DbAccess.h"
#include "data/common/MenuTypeSeasons.h"
#include "data/common/PerEaterQuantity.h"
#include "data/common/WindowCodes.h"
#include "platform/db/Database.h"
#include "platform/db/JetValue.h"
#include "platform/db/PlainNumberText.h"
#include "logic/stock/BatchBalance.h"
#include "logic/stock/DayCost.h"
#include "logic/stock/OrderDelivery.h"

#include <QHash>
#include <QStringList>
#include <map>
#include <memory>
#include <unordered_map>

namespace {

QString text(const QVariant& v)
{
    return db::toPlainText(v);
}

// Vitamin cells of one fill: every value the lists show, read by one query and kept by record and
// vitamin short name (letters compared without case, as the database compares them).
class VitaminCells {
public:
    VitaminCells(int code, const ColumnSet& columns)
    {
        // The vitamins the columns show, each by its place among them.
        QHash<QString, int> places;
        for (size_t k = 1; k < columns.size(); ++k) {
            const QString& f = columns[k].field;
            if (f.startsWith(QLatin1Char('$')) || (f.startsWith(QLatin1Char('#')) && code == KindTechCards)) {
                const QString name = f.mid(1).toLower();
                if (!places.contains(name))
                    places.insert(name, static_cast<int>(places.size()));
            }
        }
        if (places.isEmpty())
            return;
        m_names = places;
        QString sql;
        switch (code) {
        case KindProducts:
            sql = QStringLiteral("select vq.id_product as rid, v.shname as sh, vq.quantity as q1, 0 as q2 from "
                                 "vitamin_quantity as vq, vitamin as v where vq.id_vitamin=v.id order by vq.id");
            break;
        case KindTechCards:
            sql = QStringLiteral("select cv.id_card_recipes as rid, v.shname as sh, cv.kol as q1, cv.kolpr as q2 from "
                                 "card_vitamin as cv, vitamin as v where cv.id_vitamin=v.id order by cv.IDcv");
            break;
        case KindPhysiologicalNorms:
            sql = QStringLiteral("select fv.idf as rid, v.shname as sh, fv.kol as q1, 0 as q2 from fnorms_vit as fv, "
                                 "vitamin as v where fv.id_vitamin=v.id order by fv.idfv");
            break;
        default:
            return;
        }
        db::Database* database = currentDatabase();
        if (!database)
            return;
        try {
            auto rs = database->openRecordset(sql, db::RecordsetType::Snapshot);
            // The place of each short name as the rows spell it, worked out once per spelling.
            QHash<QString, int> spelt;
            for (; !rs->eof(); rs->moveNext()) {
                const QString name = rs->value(1).toString();
                auto known = spelt.constFind(name);
                if (known == spelt.constEnd())
                    known = spelt.insert(name, m_names.value(name.toLower(), -1));
                const int place = *known;
                if (place < 0)
                    continue;
                const long long id = rs->value(0).toLongLong();
                auto block = m_blocks.find(id);
                if (block == m_blocks.end()) {
                    block = m_blocks.emplace(id, m_cells.size()).first;
                    m_cells.resize(m_cells.size() + static_cast<size_t>(m_names.size()));
                }
                Cell& cell = m_cells[block->second + static_cast<size_t>(place)];
                // The first row of a record and vitamin counts, as the cell's own query would give it.
                if (!cell.present)
                    cell = {true, text(rs->value(2)), text(rs->value(3))};
            }
        } catch (const std::exception& e) {
            WriteLog(QStringLiteral("Список: витамины не прочитаны: ") + QString::fromUtf8(e.what()));
        }
    }
    // The place of the vitamin a column field ("$C", "#C") names, -1 for none.
    int place(const QString& field) const { return m_names.value(field.mid(1).toLower(), -1); }
    // "0" when the record has no row for the vitamin.
    QString cell(long long recordId, int place, bool loss) const
    {
        const auto block = m_blocks.find(recordId);
        if (place < 0 || block == m_blocks.end())
            return QStringLiteral("0");
        const Cell& c = m_cells[block->second + static_cast<size_t>(place)];
        if (!c.present)
            return QStringLiteral("0");
        return loss ? c.loss : c.content;
    }

private:
    struct Cell {
        bool present = false;
        QString content;
        QString loss;
    };
    QHash<QString, int> m_names;                        // short name in lower case -> place
    std::unordered_map<long long, size_t> m_blocks;     // record -> its first cell
    std::vector<Cell> m_cells;
};

QString recordIdField(int code)
{
    switch (code) {
    case KindProducts: return QStringLiteral("p.id");
    case KindTechCards: return QStringLiteral("ID");
    case KindPhysiologicalNorms: return QStringLiteral("idf");
    case KindOrders: return QStringLiteral("o.id");
    default: return QString();
    }
}

bool isVitaminColumn(int code, const QString& field)
{
    if (code == KindProducts || code == KindTechCards)
        return field.startsWith(QLatin1Char('$')) || field.startsWith(QLatin1Char('#'));
    if (code == KindPhysiologicalNorms)
        return field.startsWith(QLatin1Char('$'));
    return false;
}

int fieldIndex(const db::Recordset& rs, const QString& name)
{
    if (name.isEmpty() || !rs.hasField(name))
        return -1;
    return rs.field(name).index();
}

}  // namespace

QString DayMenuTypesText(const QString& iddTm)
{
    if (iddTm.isEmpty())
        return QString();
    QString result;
    for (const QString& pair : iddTm.split(QLatin1Char('/'))) {
        const int star = pair.indexOf(QLatin1Char('*'));
        const QString typeId = star < 0 ? pair : pair.left(star);
        const QString dayId = star < 0 ? QString() : pair.mid(star + 1);
        if (!result.isEmpty())
            result += QLatin1Char(' ');
        // the pairs are ids as the day menu keeps them; a piece that is no number finds nothing
        auto key = [](const QString& text) {
            bool number = false;
            const long long id = text.toLongLong(&number);
            return number ? QVariant(id) : QVariant(text);
        };
        result += DbLookupValue(QStringLiteral("select *, ") + MenuTypeNameWithSeasonSql() +
                                    QStringLiteral(" as ttname from type_menu where id = ?"),
                                QStringLiteral("ttname"), {key(typeId)})
                      .toString()
            + QStringLiteral(" (")
            + DbLookupValue(QStringLiteral("select * from days where id = ?"), QStringLiteral("dname"), {key(dayId)}).toString()
            + QStringLiteral(")");
    }
    return result;
}

void TrimNormGroupNames()
{
    db::Database* database = currentDatabase();
    if (!database)
        return;
    try {
        database->beginTrans();
        auto rs = database->openRecordset(QStringLiteral("select * from norms"));
        for (; !rs->eof(); rs->moveNext()) {
            const QVariant name = rs->value(QStringLiteral("gname"));
            if (name.isNull() || name.toString().trimmed() == name.toString())
                continue;
            rs->edit();
            rs->setValue(QStringLiteral("gname"), name.toString().trimmed());
            rs->update();
        }
        database->commitTrans();
    } catch (const std::exception& e) {
        try {
            database->rollback();
        } catch (...) {
        }
        WriteLog(QStringLiteral("Нормы питания: названия групп не выровнены: ") + QString::fromUtf8(e.what()));
    }
}

MasterFill FillMasterRows(int code, const ColumnSet& columns, const QString& source)
{
    MasterFill fill;
    db::Database* database = currentDatabase();
    if (!database || source.isEmpty() || columns.empty())
        return fill;
    // The rows are read once from first to last: one at a time, none kept but the list's own.
    std::unique_ptr<db::Recordset> rs;
    try {
        rs = database->openRecordset(source, db::RecordsetType::ForwardOnly);
    } catch (const std::exception& e) {
        fill.error = QString::fromUtf8(e.what());
        return fill;
    }
    const int n = static_cast<int>(columns.size()) - 1;
    std::vector<int> index(columns.size(), -1);
    for (int k = 1; k <= n; ++k)
        index[static_cast<size_t>(k)] = fieldIndex(*rs, columns[static_cast<size_t>(k)].field);
    const VitaminCells vitamins(code, columns);
    std::vector<int> vitaminPlace(columns.size(), -1);
    for (int k = 1; k <= n; ++k)
        if (isVitaminColumn(code, columns[static_cast<size_t>(k)].field))
            vitaminPlace[static_cast<size_t>(k)] = vitamins.place(columns[static_cast<size_t>(k)].field);
    const int idIndex = fieldIndex(*rs, recordIdField(code));
    QHash<QString, QString> menuTypeTexts;
    // An order's "Поставлено" is what its delivery routine decides.
    std::map<long long, OrderDeliveryState> deliveries;
    if (code == KindOrders) {
        try {
            deliveries = OrderDeliveryStates(*database, {});
        } catch (const std::exception& e) {
            fill.error = QString::fromUtf8(e.what());
        }
    }

    // Food norms: the previous record's group name and norm decide where a group ends.
    QString group;
    double norm = 0;
    const int groupIndex = code == KindFoodNorms ? index[1] : -1;
    const int normIndex = code == KindFoodNorms && n >= 3 ? index[3] : -1;

    // The cost of a day not yet issued is asked of the one routine on every fill, not read from its
    // stored figure: the prices it is reckoned at change with every receipt (a look writes nothing).
    const QString dayCostField = code == KindDayMenus           ? QStringLiteral("sum")
                                 : code == KindMenuRequirements ? QStringLiteral("stoim")
                                 : code == KindExpense          ? QStringLiteral("summ")
                                                                : QString();
    const int dayCostKey = dayCostField.isEmpty() ? -1 : fieldIndex(*rs, code == KindMenuRequirements ? QStringLiteral("idm") : QStringLiteral("id"));
    const auto notIssuedCost = [&](long long key) -> std::optional<double> {
        try {
            if (code == KindDayMenus)
                return NotIssuedDayMenuTotal(*database, key);
            const std::optional<MenuRequirementCost> cost =
                code == KindMenuRequirements ? NotIssuedMenuRequirementCost(*database, key) : DraftExpenseDayCost(*database, key);
            return cost ? std::optional<double>(cost->total) : std::nullopt;
        } catch (const std::exception& e) {
            WriteLog(QStringLiteral("Журнал: стоимость дня не рассчитана: ") + QString::fromUtf8(e.what()));
            return std::nullopt;
        }
    };

    try {
        for (; !rs->eof();) {
            ListRow row(n + 1);
            const long long recordId = idIndex >= 0 ? rs->value(idIndex).toLongLong() : 0;
            const std::optional<double> dayCost = dayCostKey >= 0 ? notIssuedCost(rs->value(dayCostKey).toLongLong()) : std::nullopt;
            for (int k = 1; k <= n; ++k) {
                const QString& f = columns[static_cast<size_t>(k)].field;
                const int i = index[static_cast<size_t>(k)];
                QString cell;
                if (isVitaminColumn(code, f)) {
                    row.set(k, vitamins.cell(recordId, vitaminPlace[static_cast<size_t>(k)], f.startsWith(QLatin1Char('#'))));
                    continue;
                }
                const QVariant v = i >= 0 ? rs->value(i) : QVariant();
                if (code == KindDayMenus && f == QLatin1String("idd_tm")) {
                    if (v.isNull() || !v.isValid()) {
                        cell = rs->hasField(QStringLiteral("ttname")) ? text(rs->value(QStringLiteral("ttname"))) : QString();
                    } else {
                        const QString key = v.toString();
                        if (!menuTypeTexts.contains(key))
                            menuTypeTexts.insert(key, DayMenuTypesText(key));
                        cell = menuTypeTexts.value(key);
                    }
                } else if (code == KindOrders && f == QLatin1String("stat1")) {
                    const auto delivery = deliveries.find(recordId);
                    cell = OrderDeliveryText(delivery == deliveries.end() ? OrderDeliveryState::Unmarked : delivery->second);
                } else if (dayCost && f == dayCostField) {
                    cell = db::moneyText(*dayCost);
                } else if (code == KindVitaminisationJournal && f == QLatin1String("quantity_vita")) {
                    // The dose a person as the journal's paper prints it: in milligrams, from the entry's
                    // total over its eaters.
                    const auto number = [&rs](const char* field) {
                        return rs->hasField(QString::fromLatin1(field)) ? db::JetValue::toNumber(rs->value(QString::fromLatin1(field)))
                                                                        : std::optional<double>();
                    };
                    int digits = 0;
                    if (const std::optional<double> mg = JournalDoseMilligrams(number("quantity_eatings"), number("qv"), number("quantity_vita"), &digits))
                        cell = QString::number(*mg, 'f', digits).replace(QLatin1Char('.'), QLatin1Char(','));
                } else if (f == QLatin1String("sum") && code == KindDayMenus) {
                    // The day's cost is money: two decimals and grouped thousands ("8 039,36").
                    const double sum = (v.isNull() || !v.isValid()) ? 0.0 : db::JetValue::toNumber(v).value_or(0.0);
                    cell = db::moneyText(sum);
                } else if (f == QLatin1String("sum") && code != KindFoodNorms) {
                    cell = ListCellText(columns[static_cast<size_t>(k)], (v.isNull() || !v.isValid()) ? QVariant(0) : v);
                } else {
                    cell = ListCellText(columns[static_cast<size_t>(k)], v);
                }
                row.set(k, OneLine(cell));
            }
            if (code == KindFoodNorms) {
                const QString recordGroup = groupIndex >= 0 ? text(rs->value(groupIndex)) : QString();
                const double recordNorm = normIndex >= 0 ? rs->value(normIndex).toDouble() : 0;
                // The group name shows on the first row of a group only.
                if (recordGroup == group && recordNorm == norm && !fill.rows.empty()
                    && fill.rows.back().kind != RowKind::NormGroup)
                    row.set(1, QString());
                group = recordGroup;
                norm = recordNorm;
                const QString shownNorm = row.text(3);
                fill.rows.push_back(std::move(row));
                rs->moveNext();
                bool closes = rs->eof();
                if (!closes) {
                    const QString nextGroup = groupIndex >= 0 ? text(rs->value(groupIndex)) : QString();
                    const double nextNorm = normIndex >= 0 ? rs->value(normIndex).toDouble() : 0;
                    closes = nextGroup != group || nextNorm != norm;
                }
                if (closes) {
                    ListRow groupRow(n + 1, RowKind::NormGroup);
                    groupRow.set(1, QStringLiteral("Норма по группе продуктов, г"));
                    groupRow.set(2, shownNorm);
                    groupRow.mark(1, 2, true, ListColors::activeCaption());
                    fill.rows.push_back(std::move(groupRow));
                }
                continue;
            }
            fill.rows.push_back(std::move(row));
            rs->moveNext();
        }
    } catch (const std::exception& e) {
        fill.error = QString::fromUtf8(e.what());
    }
    return fill;
}

MasterFill StoreBalanceRows(const ColumnSet& columns, long long storeId, const QDate& date)
{
    MasterFill fill;
    db::Database* database = currentDatabase();
    if (!database || columns.empty() || storeId <= 0)
        return fill;
    BalanceScope scope;
    scope.date = date;
    scope.storeId = storeId;
    scope.holdingOnly = true;
    // Each product and unit's balance: its batches' balances added up, then rounded to the thousandth;
    // a product the store received that holds nothing is listed with its nought.
    std::map<std::pair<long long, long long>, double> balances;
    for (const auto& productUnit : BatchBalance::receivedProductUnits(*database, storeId, date))
        balances[productUnit] = 0;
    for (const BatchStock& stock : BatchBalance::compute(*database, scope))
        balances[{stock.productId, stock.unitId}] += stock.received - stock.expensed - stock.writtenOff;
    if (balances.empty())
        return fill;
    QHash<long long, QVariant> products, units;
    try {
        // one mark a product; the map holds each product's units next to each other
        db::SqlParams ids;
        for (const auto& [key, balance] : balances)
            if (ids.empty() || ids.back().toLongLong() != key.first)
                ids.emplace_back(key.first);
        auto rs = database->openRecordset(QStringLiteral("select id, pname from products where id in (?")
                                              + QStringLiteral(",?").repeated(qsizetype(ids.size()) - 1) + QStringLiteral(")"),
                                          db::RecordsetType::Snapshot, ids);
        for (; !rs->eof(); rs->moveNext())
            products.insert(rs->value(0).toLongLong(), rs->value(1));
        rs = database->openRecordset(QStringLiteral("select id, ename from ed_izmer"), db::RecordsetType::Snapshot);
        for (; !rs->eof(); rs->moveNext())
            units.insert(rs->value(0).toLongLong(), rs->value(1));
    } catch (const std::exception& e) {
        fill.error = QString::fromUtf8(e.what());
        return fill;
    }
    const int n = static_cast<int>(columns.size()) - 1;
    for (const auto& [key, balance] : balances) {
        const auto product = products.constFind(key.first);
        const auto unit = units.constFind(key.second);
        if (product == products.constEnd() || unit == units.constEnd())
            continue;
        ListRow row(n + 1);
        for (int k = 1; k <= n; ++k) {
            const QString& f = columns[static_cast<size_t>(k)].field;
            QVariant v;
            if (f == QLatin1String("pname"))
                v = *product;
            else if (f == QLatin1String("ename"))
                v = *unit;
            else if (f == QLatin1String("ost"))
                v = db::JetValue::roundHalfEven(balance, 3);
            else if (f == QLatin1String("s.id_ed_izmer"))
                v = key.second;
            else if (f == QLatin1String("id_product"))
                v = key.first;
            row.set(k, OneLine(text(v)));
        }
        fill.rows.push_back(std::move(row));
    }
    return fill;
}
