#include "logic/forms/menureq/MenuReqPrintData.h"

#include "data/common/SqlLiterals.h"
#include "platform/db/Database.h"
#include "platform/db/JetValue.h"
#include "platform/db/Recordset.h"
#include "logic/stock/DayMenuServing.h"
#include "nutrition/ServedDishes.h"
#include "platform/db/StoredValue.h"

#include <algorithm>
#include <memory>

namespace menureqprint {

namespace {

std::unique_ptr<db::Recordset> open(db::Database& database, const QString& sql, const db::SqlParams& params)
{
    try {
        return database.openRecordset(sql, db::RecordsetType::Snapshot, params);
    } catch (...) {
        return nullptr;
    }
}

using db::stored::whole;
using db::stored::number;

}  // namespace

MenuReqPrintData::MenuReqPrintData(db::Database& database, const MenuReqPrintDocument& document)
    : m_db(database), m_doc(document)
{
    try {
        m_cover = IssueCover::Read(m_db, m_doc.savedId);
    } catch (...) {
        // Unreadable: the figures stand as the lines hold them.
    }
    std::vector<SavedLine> read;
    auto lines = open(m_db, QStringLiteral("select id_product, id_type_eating, id_eating, id_card, output, kol, kolN, kolv, kolNv from ")
                                + linesTable() + QStringLiteral(" where ") + linesOf()
                                + (m_doc.fromWorkCopy ? QStringLiteral(" order by idmp1") : QStringLiteral(" order by idmp")),
                      {linesKey()});
    for (; lines && !lines->eof(); lines->moveNext()) {
        SavedLine l;
        l.product = whole(lines->value(0));
        l.type = whole(lines->value(1));
        l.meal = whole(lines->value(2));
        l.card = whole(lines->value(3));
        l.output = number(lines->value(4));
        l.kol = number(lines->value(5));
        l.kolN = number(lines->value(6));
        l.kolv = number(lines->value(7));
        l.kolNv = number(lines->value(8));
        read.push_back(l);
    }
    // Once issued, what left the store for all eaters is shared out over the lines that needed it.
    std::vector<IssueCover::LineNeed> needs;
    for (const SavedLine& l : read)
        needs.push_back({l.product, l.type, l.kolv, l.kolNv});
    const std::vector<IssueCover::LineShare> given = m_cover.sharedOut(needs);
    for (size_t i = 0; i < read.size(); ++i) {
        SavedLine& l = read[i];
        l.givenKolv = given[i].gross;
        l.givenKolNv = given[i].net;
        l.givenCost = given[i].cost;
        m_lines[qMakePair(l.card, l.type)].push_back(l);
    }
    auto counts = open(m_db, QStringLiteral("select d.id_card_recipe, d.id_eating, q.id_type_eating, q.quantity from "
                                            "quantity_eating as q, day_menu_point as d where d.id=q.id_day_menu_point and "
                                            "d.id_day_menu=?"),
                       {m_doc.dayMenuId});
    for (; counts && !counts->eof(); counts->moveNext())
        m_counts.push_back({whole(counts->value(0)), whole(counts->value(1)), whole(counts->value(2)), whole(counts->value(3))});
}

QString MenuReqPrintData::linesTable() const
{
    return m_doc.fromWorkCopy ? QStringLiteral("menutr_point1") : QStringLiteral("menutr_point");
}

QString MenuReqPrintData::linesOf() const
{
    return m_doc.fromWorkCopy ? QStringLiteral("idm1=?") : QStringLiteral("idm=?");
}

long long MenuReqPrintData::linesKey() const
{
    return m_doc.fromWorkCopy ? m_doc.workId : m_doc.savedId;
}

PrintDayMenu MenuReqPrintData::dayMenu() const
{
    PrintDayMenu menu;
    auto rs = open(m_db, QStringLiteral("select * from day_menu where id=?;"), {m_doc.dayMenuId});
    if (!rs || rs->eof())
        return menu;
    const auto date = db::JetValue::toDateNumber(rs->value(QStringLiteral("ddate")));
    if (date)
        menu.date = db::JetValue::fromJetDate(*date).date();
    menu.number = rs->value(QStringLiteral("nom")).toString();
    // The form prints the menu-requirement's total, which its window shows, not the day menu's estimate.
    auto saved = open(m_db, QStringLiteral("select stoim from menutr where idm=?;"), {m_doc.savedId});
    if (saved && !saved->eof())
        menu.requirementTotal = number(saved->value(QStringLiteral("stoim")));
    return menu;
}

std::vector<PrintEaterType> MenuReqPrintData::fedEaterTypes() const
{
    std::vector<PrintEaterType> types;
    auto rs = open(m_db, QStringLiteral("select distinct shname,type_eating.id from quantity_eating as q,day_menu_point as dm,type_eating "
                                        "where dm.id=q.id_day_menu_point and dm.id_day_menu=? and quantity>0 and "
                                        "type_eating.id=q.id_type_eating order by type_eating.id;"),
                   {m_doc.dayMenuId});
    for (; rs && !rs->eof(); rs->moveNext())
        types.push_back({whole(rs->value(1)), rs->value(0).toString(), 0});
    return types;
}

std::vector<PrintEaterType> MenuReqPrintData::eaterTypesWithCounts() const
{
    std::vector<PrintEaterType> types;
    auto rs = open(m_db, QStringLiteral("select t.id,t.shname as sname,max(quantity) as q from type_eating as t, quantity_eating as qe,"
                                        "day_menu_point as dmp where qe.id_type_eating=t.id and dmp.id_day_menu=? and "
                                        "dmp.id=qe.id_day_menu_point  group by t.id,t.shname order by t.id;"),
                   {m_doc.dayMenuId});
    for (; rs && !rs->eof(); rs->moveNext())
        types.push_back({whole(rs->value(0)), rs->value(1).toString(), whole(rs->value(2))});
    return types;
}

std::vector<PrintDishLine> MenuReqPrintData::dishLines(MealOrder order, bool onAllowanceOnly) const
{
    std::vector<PrintDishLine> result;
    QString sql;
    long long key = 0;   // the one id the query takes
    if (byCategories()) {
        const ServedOutputOfDay served = ServedOutputOfDayLines(m_db, m_doc.dayMenuId, QStringLiteral("o.id_card_recipe"),
                                                                QStringLiteral("o.id_type_eating"), QStringLiteral("o.output1"));
        sql = QStringLiteral("select e.id as gid, e.tname as gname, c.id as cid, c.cname as cname, t.id as tid, t.shname as sname, ") +
              served.expression +
              QStringLiteral(" as outp from day_menu_point as dmp,card_recipes as c,type_meal as e,type_eating as t,"
                             "quantity_eating as qe,output as o") +
              served.join +
              QStringLiteral(" where o.id_card_recipe=c.id and o.id_type_eating=t.id and "
                             "quantity<>0 and qe.id_type_eating=t.id and e.id=c.id_type_meal and c.id=dmp.id_card_recipe and "
                             "dmp.id=qe.id_day_menu_point and dmp.id_day_menu=? order by c.id_type_meal, e.id, "
                             "dmp.id_card_recipe, t.id, dmp.id;");
        key = m_doc.dayMenuId;
    } else {
        const QString orderBy = order == MealOrder::MealDish       ? QStringLiteral("e.id, c.id, t.id, m.output")
                                : order == MealOrder::MealTypeDish ? QStringLiteral("e.id, t.id, c.id, m.output")
                                                                   : QStringLiteral("e.id, c.cname, c.id, m.output, t.id");
        sql = QStringLiteral("select distinct e.id as gid, e.ename as gname, c.id as cid, c.cname as cname, t.id as tid, "
                             "t.shname as sname, m.output as outp from ") + linesTable() + QStringLiteral(" as m,card_recipes as c,eating as e,"
                             "type_eating as t where ")
            + (onAllowanceOnly ? QStringLiteral("t.status=-1 and ") : QString())
            + QStringLiteral("m.id_card=c.id and m.id_eating=e.id and m.id_type_eating = t.ID And ") + linesOf()
            + QStringLiteral(" order by ") + orderBy + QLatin1Char(';');
        key = linesKey();
    }
    auto rs = open(m_db, sql, {key});
    for (; rs && !rs->eof(); rs->moveNext()) {
        PrintDishLine l;
        l.groupId = whole(rs->value(0));
        l.groupName = rs->value(1).toString();
        l.cardId = whole(rs->value(2));
        l.cardName = rs->value(3).toString();
        l.typeId = whole(rs->value(4));
        l.typeShortName = rs->value(5).toString();
        l.output = number(rs->value(6));
        result.push_back(l);
    }
    // A dish an eater type is not served (its diet excludes it) has no line for the type, whatever the
    // day counted there.
    DropDishesNotServed(result, [](const PrintDishLine& l) { return l.cardId; }, [](const PrintDishLine& l) { return l.output; });
    return result;
}

std::vector<PrintProduct> MenuReqPrintData::products(bool byCode) const
{
    std::vector<PrintProduct> result;
    auto rs = open(m_db, QStringLiteral("select distinct trim(pname) as pnam,p.id,trim(ename) as enam,trim(schif) as sch,e.koef as koef from ")
                             + linesTable() + QStringLiteral(" as m , products as p,ed_izmer as e where ") + linesOf()
                             + QStringLiteral("  and p.id=m.id_product and e.id=p.id_ed_izmer order by ")
                             + (byCode ? QStringLiteral("Trim(schif), p.id;") : QStringLiteral("trim(pname), p.id;")),
                   {linesKey()});
    for (; rs && !rs->eof(); rs->moveNext())
        result.push_back({whole(rs->value(1)), rs->value(0).toString(), rs->value(2).toString(), rs->value(3).toString(),
                          number(rs->value(4))});
    return result;
}

bool CountedInItsUnit(const QString& unit, double koef)
{
    static const QStringList weighed = {QStringLiteral("кг"), QStringLiteral("г"), QStringLiteral("гр"), QStringLiteral("л"), QStringLiteral("мл")};
    return koef > 0 && !weighed.contains(QString(unit).remove(QLatin1Char('.')).trimmed().toLower());
}

bool PrintProduct::counted() const
{
    return CountedInItsUnit(unit, koef);
}

QVariant MenuReqPrintData::portions(long long cardId, long long typeId, long long mealId) const
{
    bool any = false;
    long long value = 0;
    for (const CountRow& c : m_counts) {
        if (c.card != cardId || (mealId != 0 && c.meal != mealId) || (typeId != 0 && c.type != typeId))
            continue;
        if (typeId == 0)
            value += c.quantity;
        else
            value = any ? std::max(value, c.quantity) : c.quantity;
        any = true;
    }
    return any ? QVariant(value) : QVariant();
}

QHash<long long, PrintQuantity> MenuReqPrintData::quantities(long long cardId, long long typeId, long long mealId,
                                                             const double* output, bool gross) const
{
    QHash<long long, PrintQuantity> result;
    const auto found = m_lines.constFind(qMakePair(cardId, typeId));
    if (found == m_lines.constEnd())
        return result;
    for (const SavedLine& l : *found) {
        if (mealId != 0 && l.meal != mealId)
            continue;
        if (output && static_cast<float>(l.output) != static_cast<float>(*output))
            continue;
        PrintQuantity& q = result[l.product];
        q.perEater += m_cover.scaled(l.product, l.type, gross ? l.kol : l.kolN);
        q.allEaters += gross ? l.givenKolv : l.givenKolNv;
        q.issuedCost += l.givenCost;
    }
    return result;
}

QHash<QPair<long long, long long>, double> MenuReqPrintData::productTotals(bool gross) const
{
    // Added in the order of the dishes and eater types, so that a total is the same number on every run.
    QList<QPair<long long, long long>> dishes = m_lines.keys();
    std::sort(dishes.begin(), dishes.end());
    QHash<QPair<long long, long long>, double> totals;
    for (const auto& dish : dishes)
        for (const SavedLine& l : m_lines.value(dish))
            totals[qMakePair(l.product, l.type)] += gross ? l.givenKolv : l.givenKolNv;
    return totals;
}

}  // namespace menureqprint
