#include "logic/planning/ProductReplacementRules.h"

#include "data/common/DbAccess.h"
#include "data/common/Transactions.h"
#include "logic/planning/MenuReqGrid.h"
#include "platform/db/Database.h"
#include "platform/db/JetParameters.h"
#include "platform/db/JetFunctions.h"
#include "platform/db/JetValue.h"
#include "logic/stock/BatchBalance.h"

#include <QHash>

namespace {

// The first row of `sql` with `values` for its `?` marks, or nullptr.
std::unique_ptr<db::Recordset> firstRow(db::Database& database, const QString& sql, const db::SqlParams& values)
{
    auto rs = database.openRecordset(sql, db::RecordsetType::Snapshot, values);
    if (rs->eof())
        return nullptr;
    return rs;
}

QVariant lookup(db::Database& database, const QString& sql, const QString& field, const db::SqlParams& values)
{
    try {
        auto rs = firstRow(database, sql, values);
        return rs ? rs->value(field) : QVariant(QString());
    } catch (const std::exception&) {
        return QVariant(QString());
    }
}

bool hasRows(db::Database& database, const QString& sql, const db::SqlParams& values)
{
    try {
        return firstRow(database, sql, values) != nullptr;
    } catch (const std::exception&) {
        return false;
    }
}

double boxNumber(const QString& text)
{
    return db::JetFunctions::leadingNumber(text, true);
}

// A unit factor for conversions: a product without a usable factor is counted in grams.
double conversionFactor(double factor)
{
    return factor > 0 ? factor : 1;
}

} // namespace

ProductReplacementRules::ProductReplacementRules(db::Database& database, const ProductReplacementLine& line)
    : m_db(database), m_line(line)
{
}

QString ProductReplacementRules::lineRowsWhere() const
{
    // Lines of a menu formed by dish categories carry no meal.
    return m_line.typeMenuStatus != 1 ? QStringLiteral(" where id_product=? and id_card=? and id_type_eating=? and id_eating=? and idm1=?")
                                      : QStringLiteral(" where id_product=? and id_card=? and id_type_eating=? and idm1=?");
}

std::vector<QVariant> ProductReplacementRules::lineRowsValues(long long productId) const
{
    std::vector<QVariant> values{productId, m_line.cardId, m_line.eaterTypeId};
    if (m_line.typeMenuStatus != 1)
        values.push_back(m_line.mealId);
    values.push_back(m_line.menuReqId);
    return values;
}

ProductReplacementLineTexts ProductReplacementRules::lineTexts() const
{
    ProductReplacementLineTexts t;
    t.productName = lookup(m_db, QStringLiteral("select * from products where id=?;"), QStringLiteral("pname"), {m_line.productId}).toString();
    t.unitName = unitName(m_line.productId);
    if (m_line.typeMenuStatus == 1) {
        t.groupCaption = QStringLiteral("Категория блюда:");
        t.groupName = lookup(m_db, QStringLiteral("select * from type_meal where id=?;"), QStringLiteral("tname"), {m_line.mealId}).toString();
    } else {
        t.groupCaption = QStringLiteral("Прием пищи:");
        t.groupName = lookup(m_db, QStringLiteral("select * from eating where id=?;"), QStringLiteral("ename"), {m_line.mealId}).toString();
    }
    t.dishName = lookup(m_db, QStringLiteral("select * from card_recipes where id=?;"), QStringLiteral("cname"), {m_line.cardId}).toString();
    t.eaterTypeName = m_line.eaterTypeId != 0
                          ? lookup(m_db, QStringLiteral("select * from type_eating where id=?;"), QStringLiteral("shname"), {m_line.eaterTypeId})
                                .toString()
                          : QStringLiteral("Все довольствующиеся");
    t.stock = m_line.storeAccounting ? m_line.stockText : QStringLiteral("0");
    t.grossAll = m_line.grossAllText;
    if (const auto q = lineAllQuantities()) {
        t.grossAll = MenuReqNumberText(q->first);
        t.netAll = MenuReqNumberText(q->second);
    }
    return t;
}

std::optional<std::pair<double, double>> ProductReplacementRules::lineAllQuantities() const
{
    try {
        auto rs = firstRow(m_db, QStringLiteral("select kolv, kolNv from menutr_point1") + lineRowsWhere(), lineRowsValues(m_line.productId));
        if (!rs)
            return std::nullopt;
        return std::make_pair(rs->value(0).toDouble(), rs->value(1).toDouble());
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

bool ProductReplacementRules::sourceAvailable(ProductReplacementSource source) const
{
    switch (source) {
    case ProductReplacementSource::Variants: {
        const QVariant variant = lookup(m_db, QStringLiteral("select * from recipes where id_product=? and id_card_recipes=? and iscard=0;"),
                                        QStringLiteral("isVariant"), {m_line.productId, m_line.cardId});
        if (variant.typeId() == QMetaType::QString && variant.toString().isEmpty())
            return false;
        return !candidates(ProductReplacementSource::Variants).empty();
    }
    case ProductReplacementSource::ReferenceBook:
        return hasRows(m_db, QStringLiteral("select * from replace where id_product=?;"), {m_line.productId});
    case ProductReplacementSource::Store: {
        if (!m_line.storeAccounting)
            return false;
        return m_line.storeId != 0 ? hasRows(m_db, QStringLiteral("select * from storage where idss=? ;"), {m_line.storeId})
                                   : hasRows(m_db, QStringLiteral("select * from storage  ;"), {});
    }
    }
    return false;
}

std::vector<ProductReplacementCandidate> ProductReplacementRules::candidates(ProductReplacementSource source) const
{
    const long long p = m_line.productId;
    const long long c = m_line.cardId;
    QString sql;
    db::SqlParams values;
    switch (source) {
    case ProductReplacementSource::Variants: {
        std::unique_ptr<db::Recordset> row;
        try {
            row = firstRow(m_db, QStringLiteral("select * from recipes where id_product=? and id_card_recipes=? and iscard=0;"), {p, c});
        } catch (const std::exception&) {
        }
        if (!row)
            return {};
        if (row->value(QStringLiteral("isVariant")).toInt() == 0) {
            sql = QStringLiteral("SELECT p.id, p.pname from recipes as r,products as p where r.id_product=p.id and id_mainCard=(select "
                                 "max(id) as idd from recipes where id_product=? and id_card_recipes=?) and iscard=0 order by pname;");
            values = {p, c};
        } else {
            const long long m = row->value(QStringLiteral("id_MainCard")).toLongLong();
            sql = QStringLiteral("SELECT p.id, p.pname from recipes as r,products as p where r.id_product=p.id and id_mainCard=? and "
                                 "id_product<>? and iscard=0 union select p.id, p.pname from recipes as r, products as p where "
                                 "r.id_product=p.id and r.id=? and iscard=0 order by pname;");
            values = {m, p, m};
        }
        break;
    }
    case ProductReplacementSource::ReferenceBook:
        sql = QStringLiteral("select p.id, p.pname from replace as r, products as p where p.id=r.id_product_replace and id_product=? "
                             "order by pname;");
        values = {p};
        break;
    case ProductReplacementSource::Store:
        sql = QStringLiteral("select distinct p.id, p.pname from storage as s, products as p where s.id_product=p.id and id_product<>?");
        values = {p};
        if (m_line.storeId != 0) {
            sql += QStringLiteral(" and idss=?");
            values.push_back(m_line.storeId);
        }
        sql += QStringLiteral(" order by pname;");
        break;
    }
    std::vector<ProductReplacementCandidate> list;
    try {
        for (auto rs = m_db.openRecordset(sql, db::RecordsetType::Snapshot, values); !rs->eof(); rs->moveNext())
            list.push_back({rs->value(0).toLongLong(), rs->value(1).toString()});
    } catch (const std::exception&) {
    }
    return list;
}

QString ProductReplacementRules::unitName(long long productId) const
{
    return lookup(m_db, QStringLiteral("select * from ed_izmer, products where products.id_ed_izmer=ed_izmer.id and products.id=?"),
                  QStringLiteral("ename"), {productId})
        .toString();
}

double ProductReplacementRules::unitFactor(long long productId) const
{
    return db::JetValue::toNumber(lookup(m_db, QStringLiteral("SELECT e.koef from products as p, ed_izmer as e where p.id_ed_izmer=e.id "
                                                            "and p.id=?;"),
                                         QStringLiteral("koef"), {productId}))
        .value_or(0);
}

int ProductReplacementRules::substituteDigits(long long substituteId) const
{
    const QVariant rule = lookup(m_db, QStringLiteral("select * from products where id=?;"), QStringLiteral("rule_okr"), {substituteId});
    if (rule.isNull() || rule.toString().isEmpty())
        return 0;
    const int r = rule.toInt();
    return r == 0 ? 3 : r - 1;
}

double ProductReplacementRules::eaterCountFor(long long typeId) const
{
    QString sql = QStringLiteral(
                      "SELECT quantity from quantity_eating as q, day_menu_point as d where d.id=q.id_day_menu_point and "
                      "id_type_eating=? and id_day_menu=? and id_card_recipe=?");
    db::SqlParams values{typeId, m_line.dayMenuId, m_line.cardId};
    if (m_line.typeMenuStatus != 1) {
        sql += QStringLiteral(" and id_eating=?");
        values.push_back(m_line.mealId);
    }
    return boxNumber(QStringLiteral("0") + lookup(m_db, sql + QStringLiteral(" ;"), QStringLiteral("quantity"), values).toString());
}

long long ProductReplacementRules::lineEaterCount() const
{
    return static_cast<long long>(eaterCountFor(m_line.eaterTypeId));
}

ProductReplacementQuantities ProductReplacementRules::quantities(ProductReplacementSource source, long long s) const
{
    ProductReplacementQuantities q;
    const int digits = substituteDigits(s);
    const double fs = unitFactor(s);
    auto text = [digits](double v) { return ProductReplacementQuantityText(v, digits); };
    try {
        if (source == ProductReplacementSource::Variants) {
            double g = 0, n = 0, ga = 0, na = 0;
            auto recipe = firstRow(m_db, QStringLiteral("select * from recipes where id_card_recipes=? and id_product=?;"), {m_line.cardId, s});
            for (auto rs = m_db.openRecordset(QStringLiteral("select * from menutr_point1") + lineRowsWhere(), db::RecordsetType::Snapshot,
                                              lineRowsValues(m_line.productId));
                 !rs->eof(); rs->moveNext()) {
                if (!recipe)
                    continue;
                const double output = rs->value(QStringLiteral("output")).toDouble();
                const double gi = recipe->value(QStringLiteral("brutto")).toDouble() * output / 100;
                const double ni = recipe->value(QStringLiteral("netto")).toDouble() * output / 100;
                const double e = eaterCountFor(rs->value(QStringLiteral("id_type_eating")).toLongLong());
                g += gi;
                n += ni;
                ga += gi * e;
                na += ni * e;
            }
            q.grossPerEater = text(g);
            q.netPerEater = text(n);
            // A substitute without a usable unit keeps its quantities for all eaters in grams.
            if (fs > 0) {
                ga /= fs;
                na /= fs;
            }
            q.grossAll = text(ga);
            q.netAll = text(na);
            return q;
        }
        auto line = firstRow(m_db, QStringLiteral("select * from menutr_point1") + lineRowsWhere(), lineRowsValues(m_line.productId));
        const double e = eaterCountFor(m_line.eaterTypeId);
        if (source == ProductReplacementSource::ReferenceBook) {
            auto r = firstRow(m_db, QStringLiteral("select r.repl_weight, r.pr_weight from replace as r, products as p where "
                                                   "p.id=r.id_product_replace and id_product=? and id_product_replace=?;"),
                              {m_line.productId, s});
            if (!r || !line)
                return q;
            const double pr = r->value(1).toDouble();
            if (pr == 0)
                return q;
            const double ratio = r->value(0).toDouble() / pr;
            q.grossPerEater = text(line->value(QStringLiteral("kol")).toDouble() * ratio);
            q.netPerEater = text(line->value(QStringLiteral("kolN")).toDouble() * ratio);
        } else {
            q.grossPerEater = line ? text(line->value(QStringLiteral("kol")).toDouble()) : QStringLiteral("0");
            q.netPerEater = line ? text(line->value(QStringLiteral("kolN")).toDouble()) : QStringLiteral("0");
            if (unitName(m_line.productId).isEmpty() && unitFactor(m_line.productId) == 0) {
                q.grossAll = QStringLiteral("0");
                q.netAll = QStringLiteral("0");
                return q;
            }
        }
        if (fs > 0) {
            q.grossAll = text(boxNumber(*q.grossPerEater) * e / fs);
            q.netAll = text(boxNumber(*q.netPerEater) * e / fs);
        }
    } catch (const std::exception&) {
    }
    return q;
}

QString ProductReplacementRules::substituteBalance(long long s) const
{
    QHash<long long, double> batchFactor;
    BalanceScope scope;
    scope.date = m_line.dayMenuDate;
    scope.leftOutExpenseId = m_line.expenseDocId > 0 ? m_line.expenseDocId : 0;
    try {
        QString sql = QStringLiteral("select s.id, e.koef from storage as s left join ed_izmer as e on e.id=s.id_ed_izmer where s.id_product=?");
        db::SqlParams values{s};
        if (m_line.storeId != 0) {
            sql += QStringLiteral(" and s.idss=?");
            values.push_back(m_line.storeId);
        }
        for (auto rs = m_db.openRecordset(sql, db::RecordsetType::Snapshot, values); !rs->eof(); rs->moveNext()) {
            batchFactor.insert(rs->value(0).toLongLong(), conversionFactor(rs->value(1).toDouble()));
            scope.batchIds << rs->value(0).toLongLong();
        }
    } catch (const std::exception&) {
        return QStringLiteral("0");
    }
    if (scope.batchIds.isEmpty())
        return QStringLiteral("0");
    double grams = 0;
    for (const BatchStock& b : BatchBalance::compute(m_db, scope))
        grams += b.remainder() * batchFactor.value(b.batchId, 1);
    return MenuReqNumberText(db::JetValue::roundHalfEven(grams / conversionFactor(unitFactor(s)), 3));
}

bool ProductReplacementRules::apply(const Choice& c)
{
    if (c.substituteId == 0 || m_line.eaterTypeId == 0)
        return false;
    const long long eaters = lineEaterCount();
    if (eaters <= 0)
        return false;
    const long long s = c.substituteId;
    RunInTransaction(m_db, [&] {
        auto substituteRow = m_db.openRecordset(QStringLiteral("select * from menutr_point1") + lineRowsWhere(), db::RecordsetType::Dynaset,
                                                lineRowsValues(s));
        auto addTo = [&](db::Recordset& rs) {
            rs.edit();
            rs.setValue(QStringLiteral("kol"), rs.value(QStringLiteral("kol")).toDouble() + boxNumber(c.grossPerEater));
            rs.setValue(QStringLiteral("kolv"), rs.value(QStringLiteral("kolv")).toDouble() + boxNumber(c.grossAll));
            rs.setValue(QStringLiteral("kolN"), rs.value(QStringLiteral("kolN")).toDouble() + boxNumber(c.netPerEater));
            rs.setValue(QStringLiteral("kolNv"), rs.value(QStringLiteral("kolNv")).toDouble() + boxNumber(c.netAll));
            rs.update();
        };
        auto rows = m_db.openRecordset(QStringLiteral("select * from menutr_point1") + lineRowsWhere(), db::RecordsetType::Dynaset,
                                       lineRowsValues(m_line.productId));
        if (!c.partial) {
            if (rows->eof())
                return;
            if (!substituteRow->eof()) {
                // The substitute already has a row in the line: the replaced quantity joins it.
                addTo(*substituteRow);
                rows->deleteRecord();
                return;
            }
            rows->edit();
            rows->setValue(QStringLiteral("id_product"), s);
            rows->setValue(QStringLiteral("kol"), boxNumber(c.grossPerEater));
            rows->setValue(QStringLiteral("kolv"), boxNumber(c.grossAll));
            rows->setValue(QStringLiteral("kolN"), boxNumber(c.netPerEater));
            rows->setValue(QStringLiteral("kolNv"), boxNumber(c.netAll));
            rows->setValue(QStringLiteral("ost"), boxNumber(c.balance));
            rows->update();
            return;
        }
        if (!rows->eof()) {
            const double k = conversionFactor(unitFactor(m_line.productId));
            const double g = boxNumber(c.remainingGross);
            const double r = boxNumber(c.remainingNet);
            const double kol = db::JetValue::roundHalfEven(g * k / eaters, 5);
            if (kol <= 0) {
                m_db.execute(QStringLiteral("DELETE menutr_point1.* From menutr_point1") + lineRowsWhere() + QLatin1Char(';'),
                             lineRowsValues(m_line.productId));
            } else {
                rows->edit();
                rows->setValue(QStringLiteral("kol"), kol);
                rows->setValue(QStringLiteral("kolN"), db::JetValue::roundHalfEven(r * k / eaters, 5));
                rows->setValue(QStringLiteral("kolv"), g);
                rows->setValue(QStringLiteral("kolNv"), r);
                rows->update();
            }
        }
        if (!substituteRow->eof()) {
            addTo(*substituteRow);
            return;
        }
        QString outputSql = QStringLiteral("select output from menutr_point1 where id_card=? and id_type_eating=?");
        db::SqlParams outputValues{m_line.cardId, m_line.eaterTypeId};
        if (m_line.typeMenuStatus != 1) {
            outputSql += QStringLiteral(" and id_eating=?");
            outputValues.push_back(m_line.mealId);
        }
        outputValues.push_back(m_line.menuReqId);
        const QVariant output = lookup(m_db, outputSql + QStringLiteral(" and idm1=?;"), QStringLiteral("output"), outputValues);
        auto table = m_db.openRecordset(QStringLiteral("menutr_point1"));
        table->addNew();
        table->setValue(QStringLiteral("id_product"), s);
        table->setValue(QStringLiteral("id_type_eating"), m_line.eaterTypeId);
        // Lines of a menu formed by dish categories carry no meal.
        table->setValue(QStringLiteral("id_eating"), m_line.typeMenuStatus == 1 ? QVariant() : QVariant(m_line.mealId));
        table->setValue(QStringLiteral("id_card"), m_line.cardId);
        table->setValue(QStringLiteral("kol"), boxNumber(c.grossPerEater));
        table->setValue(QStringLiteral("kolv"), boxNumber(c.grossAll));
        table->setValue(QStringLiteral("kolN"), boxNumber(c.netPerEater));
        table->setValue(QStringLiteral("kolNv"), boxNumber(c.netAll));
        if (!(output.typeId() == QMetaType::QString && output.toString().isEmpty()))
            table->setValue(QStringLiteral("output"), output);
        table->setValue(QStringLiteral("IDM1"), m_line.menuReqId);
        table->setValue(QStringLiteral("ost"), boxNumber(c.balance));
        table->update();
    });
    return true;
}

double ProductReplacementSubstituteForRemainder(double need, double remaining, double productFactor, double substituteFactor)
{
    return (need * conversionFactor(productFactor) - remaining * conversionFactor(productFactor)) / conversionFactor(substituteFactor);
}

double ProductReplacementRemainderForSubstitute(double need, double substituteAll, double productFactor, double substituteFactor)
{
    return need - substituteAll * conversionFactor(substituteFactor) / conversionFactor(productFactor);
}

std::optional<double> ProductReplacementPerEater(double all, double factor, long long eaters)
{
    if (eaters <= 0)
        return std::nullopt;
    return db::JetValue::roundHalfEven(all * conversionFactor(factor) / static_cast<double>(eaters), 2);
}

std::optional<double> ProductReplacementTypedQuantity(QString& text)
{
    text.replace(QLatin1Char('.'), QLatin1Char(','));
    const std::optional<double> n = db::JetValue::textToNumber(QStringLiteral("0") + text);
    if (!n || text.trimmed().startsWith(QLatin1Char('-')) || text.trimmed().startsWith(QLatin1Char('+')))
        return std::nullopt;
    return n;
}

QString ProductReplacementQuantityText(double value, int digits)
{
    return MenuReqNumberText(RoundQuantity(value, digits));
}
