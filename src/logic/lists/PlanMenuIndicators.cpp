#include "logic/lists/PlanMenuIndicators.h"

#include "data/common/AppState.h"
#include "data/common/DbAccess.h"
#include "data/common/WindowCodes.h"
#include "nutrition/DishCost.h"
#include "nutrition/Lookups.h"
#include "nutrition/NutritionState.h"
#include "nutrition/VitaminLists.h"
#include "platform/db/Database.h"
#include "platform/db/JetFunctions.h"
#include "platform/db/JetValue.h"
#include "platform/db/PlainNumberText.h"

#include <QHash>
#include <memory>

using db::JetValue;

namespace {

struct EaterType {
    long long id;
    QString shname;
};

struct Vitamin {
    long long id;
    QString shname;
};

std::unique_ptr<db::Recordset> open(const QString& sql, const db::SqlParams& params = {})
{
    db::Database* database = currentDatabase();
    if (!database)
        return nullptr;
    try {
        return database->openRecordset(sql, db::RecordsetType::Snapshot, params);
    } catch (const std::exception&) {
        return nullptr;
    }
}

QString text(const QVariant& v)
{
    return db::toPlainText(v).replace(QStringLiteral("\r\n"), QStringLiteral(" "));
}

// A text read as a number: "," as the decimal point, its leading number.
double readNumber(const QString& t)
{
    QString s = t;
    s.replace(QLatin1Char(','), QLatin1Char('.'));
    return db::JetFunctions::val(s);
}

QString rounded(double value, int digits)
{
    return db::numberToPlainText(JetValue::roundHalfEven(value, digits));
}

// The source every indicator query reads: the dishes of the plan-menu with their outputs per eater type
// and the eater type's physiological norm.
QString source(bool withVitamins, bool withNorms = true)
{
    QString s = QStringLiteral("(((plan_menu as pl left join card_recipes as c on pl.id_card_recipes=c.id) left join output "
                               "as o on c.id=o.id_card_recipe) left join days on days.id=pl.id_day) left join type_eating "
                               "as t on t.id=o.id_type_eating");
    if (withNorms)
        s = QLatin1Char('(') + s + QStringLiteral(") left join fnorms as fn on fn.id_type_eating=t.id");
    if (withVitamins)
        s = QLatin1Char('(') + s + QStringLiteral(") left join card_vitamin on card_vitamin.id_card_recipes=c.id");
    return s;
}

QString withNorm(const QString& value, const QString& norm)
{
    return value + QStringLiteral(" & iif(isnull(fn.") + norm + QStringLiteral("),\"\",\" (\" & fn.") + norm
        + QStringLiteral(" & \")\")");
}

class Indicators {
public:
    explicit Indicators(const IndicatorInputs& in) : m_in(in) {}

    IndicatorTable build()
    {
        IndicatorTable table;
        if (!m_in.hasMasterRows || !m_in.hasDetailRows)
            return table;
        table.dayCaption =
            DbLookupValue(QStringLiteral("select * from days where id=?;"), QStringLiteral("dname"), {m_in.dayId}).toString();
        table.mealCaption = m_in.detailName;
        if (DbRecordCount(QStringLiteral("select * from plan_menu where id_day=?;"), {m_in.dayId}) == 0) {
            table.hide = true;
            return table;
        }
        if (auto rs = open(QStringLiteral("select * from type_eating where id_type_menu=? and not status=0 order by shname;"),
                           {m_in.menuTypeId})) {
            for (; !rs->eof(); rs->moveNext())
                m_eaters.push_back({rs->value(QStringLiteral("id")).toLongLong(), rs->value(QStringLiteral("shname")).toString()});
        }
        if (m_eaters.empty()) {
            table.hide = true;
            return table;
        }
        table.columns.push_back(ListColumn{QString(), QString(), 0, 500, 0, -1});
        table.columns.push_back(ListColumn{QStringLiteral("Показатель"), QString(), 3, 500, 1, -1});
        for (size_t k = 0; k < m_eaters.size(); ++k) {
            m_columnOf.insert(m_eaters[k].shname, static_cast<int>(k) + 2);
            table.columns.push_back(ListColumn{m_eaters[k].shname, QString(), 3, 500, 2, -1});
        }
        if (auto rs = open(QStringLiteral("select id, shname from vitamin where ispCard=true order by id")))
            for (; !rs->eof(); rs->moveNext())
                m_vitamins.push_back({rs->value(0).toLongLong(), rs->value(1).toString()});
        m_status = DbLookupValue(QStringLiteral("select * from type_menu where id=?;"), QStringLiteral("status"), {m_in.menuTypeId})
                       .toInt();
        buildRows(table);
        nutritionState().costTotal = 0;
        if (m_in.tab == 1)
            wholeMenu(table);
        else
            dayOrMeal(table);
        return table;
    }

private:
    int v() const { return static_cast<int>(m_vitamins.size()); }

    void buildRows(IndicatorTable& table)
    {
        const QString currency = DbLookupValue(QStringLiteral("select * from valuta where status=-1"), QStringLiteral("shnamev")).toString();
        const QString volume = totalDishVolumeCaption;
        QStringList captions;
        QStringList fields{QString()};
        auto vitaminRows = [&](QChar sign) {
            for (const Vitamin& x : m_vitamins) {
                captions << x.shname + QStringLiteral(", мг");
                fields << sign + x.shname;
            }
        };
        auto nutrients = [&](const QStringList& names) {
            const QStringList titles = {QStringLiteral("Белки, г"), QStringLiteral("Жиры, г"), QStringLiteral("Углеводы, г"),
                                        QStringLiteral("Калории, ккал")};
            captions << titles;
            fields << names;
        };
        if (m_in.tab == 1) {
            captions << QStringLiteral("В целом:");
            fields << QString();
            nutrients({QStringLiteral("pp"), QStringLiteral("ff"), QStringLiteral("car"), QStringLiteral("cal")});
            vitaminRows(QLatin1Char('$'));
            captions << QStringLiteral("Стоимость по факт.(по плановым)ценам|чел,") + currency << volume + QStringLiteral(", г")
                     << QStringLiteral("В среднем:");
            fields << QStringLiteral("stoim") << QStringLiteral("sumOutBlud") << QString();
            nutrients({QStringLiteral("ppp"), QStringLiteral("fff"), QStringLiteral("carr"), QStringLiteral("call")});
            vitaminRows(QLatin1Char('#'));
            captions << QStringLiteral("Стоимость по факт.(по плановым)ценам|чел, ") + currency << volume;
            fields << QStringLiteral("stoimm") << QStringLiteral("sumOutBludd");
        } else {
            captions << QString();
            fields << QString();
            nutrients({QStringLiteral("pp"), QStringLiteral("ff"), QStringLiteral("car"), QStringLiteral("cal")});
            vitaminRows(QLatin1Char('$'));
            captions << QStringLiteral("Стоимость по факт.(по плановым)ценам|чел, ") + currency << volume + QStringLiteral(", г");
            fields << QStringLiteral("stoim") << QStringLiteral("sumOutBlud");
        }
        m_fields = fields;
        const int columns = static_cast<int>(table.columns.size());
        for (const QString& caption : captions) {
            ListRow row(columns);
            row.set(1, caption);
            table.rows.push_back(std::move(row));
        }
        table.rows[0].cells[1].bold = true;
        if (m_in.tab == 1)
            table.rows[static_cast<size_t>(7 + v())].cells[1].bold = true;
    }

    // The cell of row i (1-based) and the column of the eater type named `shname`; nullptr when the
    // eater type has no column.
    ListCell* cell(IndicatorTable& table, int row, const QString& shname)
    {
        const int column = m_columnOf.value(shname, -1);
        if (column < 0 || row < 1 || row > static_cast<int>(table.rows.size()))
            return nullptr;
        return &table.rows[static_cast<size_t>(row - 1)].cells[static_cast<size_t>(column)];
    }

    // The nutrient columns; `params` gets the values of their marks (the rounding digits, the days).
    QString nutrientSelect(bool averages, db::SqlParams& params)
    {
        const std::pair<const char*, const char*> names[] = {
            {"ff", "fat"}, {"pp", "protein"}, {"car", "carbohyd"}, {"cal", "calories"}};
        const char* normOf[] = {"nfat", "nprotein", "ncarbohyd", "ncalories"};
        const char* averageNames[] = {"fff", "ppp", "carr", "call"};
        const int r = m_in.roundingDigits;
        QString select = QStringLiteral("SELECT t.id, t.shname");
        for (int k = 0; k < 4; ++k) {
            const QString sum = QStringLiteral("round(sum(output1*c.") + QString::fromLatin1(names[k].second)
                + QStringLiteral("/100),?)");
            const QString norm = QString::fromLatin1(normOf[k]);
            params.emplace_back(r);
            if (m_in.tab == 1) {
                select += QStringLiteral(", ") + sum + QStringLiteral(" as ") + QString::fromLatin1(names[k].first);
                if (averages) {
                    select += QStringLiteral(", ")
                        + withNorm(QStringLiteral("round(sum(output1*c.") + QString::fromLatin1(names[k].second)
                                       + QStringLiteral("/100)/?,?)"),
                                   norm)
                        + QStringLiteral(" as ") + QString::fromLatin1(averageNames[k]);
                    params.emplace_back(m_days);
                    params.emplace_back(r);
                }
            } else {
                select += QStringLiteral(", ") + withNorm(sum, norm) + QStringLiteral(" as ") + QString::fromLatin1(names[k].first);
            }
        }
        select += QStringLiteral(", sum(output1) as sumOutBlud");
        if (m_in.tab == 1) {
            select += QStringLiteral(", sum(output1)/? as sumOutBludd");
            params.emplace_back(m_days);
        }
        return select;
    }

    // The plan-menu's rows the figures count: the menu type's, of the day (tabs 2 and 3), of the meal or
    // dish category (tab 3). `params` gets the values of its marks.
    QString condition(db::SqlParams& params) const
    {
        QString where = QStringLiteral(" where t.id_type_menu = days.id_type_menu and days.id_type_menu=? and not t.status=0");
        params.emplace_back(m_in.menuTypeId);
        if (m_in.tab >= 2) {
            where += QStringLiteral(" and days.id=?");
            params.emplace_back(m_in.dayId);
        }
        if (m_in.tab == 3) {
            where += m_status == 2 ? QStringLiteral(" and pl.id_eating=?") : QStringLiteral(" and pl.id_type_meal=?");
            params.emplace_back(m_mealId);
        }
        return where;
    }

    // The nutrient figures per eater type.
    std::unique_ptr<db::Recordset> openNutrients(bool averages)
    {
        db::SqlParams params;
        const QString select = nutrientSelect(averages, params);
        const QString where = condition(params);
        return open(select + QStringLiteral(" from ") + source(false) + where + grouping(), params);
    }

    QString grouping() const
    {
        return QStringLiteral(" group by t.id, shname, fn.nfat, fn.nprotein, fn.ncarbohyd, fn.ncalories order by shname");
    }

    void wholeMenu(IndicatorTable& table)
    {
        m_days = DbLookupValue(QStringLiteral("select count(id) as cid from days where id_type_menu=?;"), QStringLiteral("cid"),
                               {m_in.menuTypeId})
                     .toLongLong();
        const int V = v();
        const int rows = static_cast<int>(table.rows.size());
        if (m_days > 0) {
            if (auto rs = openNutrients(true)) {
                for (; !rs->eof(); rs->moveNext()) {
                    const QString shname = rs->value(QStringLiteral("shname")).toString();
                    const long long eater = rs->value(QStringLiteral("id")).toLongLong();
                    for (int i = 2; i <= rows; ++i) {
                        ListCell* c = cell(table, i, shname);
                        if (!c)
                            break;
                        const QString& f = m_fields.at(i);
                        if (i == 8 + V) {
                            c->text = QStringLiteral("Факт(норма)");
                            c->bold = true;
                        } else if (i == 6 + V || i == 13 + 2 * V) {
                            if (i == 6 + V)
                                wholeMenuCost(table, shname, eater);
                        } else if (!f.isEmpty() && !f.startsWith(QLatin1Char('$')) && !f.startsWith(QLatin1Char('#'))) {
                            const QVariant value = rs->hasField(f) ? rs->value(f) : QVariant();
                            c->text = f.startsWith(QLatin1String("sumOutBlud")) ? rounded(readNumber(text(value)), 0) : text(value);
                        }
                    }
                }
            }
        }
        vitaminPass(table);
        if (m_costShown)
            table.costShown = true;
    }

    void wholeMenuCost(IndicatorTable& table, const QString& shname, long long eater)
    {
        if (!m_in.withCost)
            return;
        const int V = v();
        const int r = m_in.roundingDigits;
        double t1 = 0, t2 = 0;
        if (auto days = open(QStringLiteral("select * from days where id_type_menu=?;"), {m_in.menuTypeId})) {
            for (; !days->eof(); days->moveNext()) {
                const double c = PlanMenuCost(days->value(QStringLiteral("id")).toLongLong(), eater, PlanMenuCostMode::Day);
                t1 = JetValue::roundHalfEven(t1 + JetValue::roundHalfEven(c, r), r);
                t2 = JetValue::roundHalfEven(t2 + nutritionState().costTotal, r);
            }
        }
        if (ListCell* c = cell(table, 6 + V, shname))
            c->text = rounded(t1, r) + QLatin1Char('(') + rounded(t2, r) + QLatin1Char(')');
        double k = readNumber(
            DbLookupValue(QStringLiteral("select count(id) as c from days where id_type_menu=?;"), QStringLiteral("c"), {m_in.menuTypeId})
                .toString());
        if (k <= 0)
            k = 1;
        if (ListCell* c = cell(table, 13 + 2 * V, shname))
            c->text = rounded(t1 / k, r) + QLatin1Char('(') + rounded(t2 / k, r) + QLatin1Char(')');
        m_costShown = true;
    }

    void dayOrMeal(IndicatorTable& table)
    {
        if (m_in.tab == 3) {
            const QString& name = m_in.detailName;
            m_mealId = m_status == 2
                ? DbLookupValue(QStringLiteral("select * from eating where ename= ?;"), QStringLiteral("id"), {name}).toLongLong()
                : DbLookupValue(QStringLiteral("select * from type_meal where tname= ?;"), QStringLiteral("id"), {name}).toLongLong();
        }
        const int V = v();
        const int rows = static_cast<int>(table.rows.size());
        const int r = m_in.roundingDigits;
        if (auto rs = openNutrients(false)) {
            for (; !rs->eof(); rs->moveNext()) {
                const QString shname = rs->value(QStringLiteral("shname")).toString();
                const long long eater = rs->value(QStringLiteral("id")).toLongLong();
                for (int i = 1; i <= rows; ++i) {
                    ListCell* c = cell(table, i, shname);
                    if (!c)
                        break;
                    const QString& f = m_fields.at(i);
                    if (i == 1) {
                        c->text = QStringLiteral("Факт(норма)");
                        c->bold = true;
                    } else if (i == 6 + V) {
                        if (m_in.withCost) {
                            const double cost = PlanMenuCost(m_in.dayId, eater,
                                                             m_in.tab == 3 ? PlanMenuCostMode::Meal : PlanMenuCostMode::Day,
                                                             m_mealId);
                            c->text = rounded(cost, r) + QLatin1Char('(') + rounded(nutritionState().costTotal, r) + QLatin1Char(')');
                            m_costShown = true;
                        }
                    } else if (i == rows && m_in.tab == 3 && m_status == 2) {
                        c->text = rounded(readNumber(text(rs->value(QStringLiteral("sumOutBlud")))), 3)
                            + DishVolumeText(eater, m_mealId);
                    } else if (!f.isEmpty() && !f.startsWith(QLatin1Char('$'))) {
                        c->text = rs->hasField(f) ? text(rs->value(f)) : QString();
                    }
                }
            }
        }
        vitaminPass(table);
        table.costShown = m_costShown;
    }

    void vitaminPass(IndicatorTable& table)
    {
        for (const Vitamin& x : m_vitamins) {
            db::SqlParams params;
            QString select = QStringLiteral("SELECT t.id, t.shname, sum(output1*kol/100) as v1");
            if (m_in.tab == 1) {
                select += QStringLiteral(", sum(output1*kol/100)/? as v11");
                params.emplace_back(m_days > 0 ? m_days : 1);
            }
            QString where = condition(params);
            where += m_in.tab == 1 ? QStringLiteral(" and id_vitamin=?") : QStringLiteral(" and (id_vitamin=? or id_vitamin is null)");
            params.emplace_back(x.id);
            const QString group = m_in.tab == 3 ? QStringLiteral(" group by t.id, shname order by shname") : grouping();
            auto rs = open(select + QStringLiteral(" from ") + source(true, m_in.tab != 3) + where + group, params);
            for (; rs && !rs->eof(); rs->moveNext()) {
                const QString shname = rs->value(QStringLiteral("shname")).toString();
                const double norm = JetValue::roundHalfEven(
                    readNumber(DbLookupValue(QStringLiteral("select * from fnorms_vit, fnorms where fnorms.idf = fnorms_vit.idf "
                                                            "and id_type_eating = ? and   id_vitamin=? ;"),
                                             QStringLiteral("kol"), {rs->value(QStringLiteral("id")), x.id})
                                   .toString()),
                    4);
                const QString normText = norm > 0 ? QLatin1Char('(') + JetValue::numberToText(norm) + QLatin1Char(')') : QString();
                const QVariant v1 = rs->value(QStringLiteral("v1"));
                for (int i = 1; i < static_cast<int>(m_fields.size()); ++i) {
                    ListCell* c = cell(table, i, shname);
                    if (!c)
                        break;
                    if (m_fields.at(i) == QLatin1Char('$') + x.shname) {
                        const double value = v1.isNull() || !v1.isValid() ? 0 : readNumber(text(v1));
                        c->text = rounded(value, 4) + (m_in.tab == 1 ? QString() : normText);
                    } else if (m_in.tab == 1 && m_fields.at(i) == QLatin1Char('#') + x.shname) {
                        c->text = rounded(readNumber(text(rs->value(QStringLiteral("v11")))), 4) + normText;
                    }
                }
            }
        }
    }

    const IndicatorInputs& m_in;
    std::vector<EaterType> m_eaters;
    std::vector<Vitamin> m_vitamins;
    QHash<QString, int> m_columnOf;
    QStringList m_fields;
    int m_status = 0;
    long long m_days = 0;
    long long m_mealId = 0;
    bool m_costShown = false;
};

}  // namespace

IndicatorTable BuildPlanMenuIndicators(const IndicatorInputs& in)
{
    nutritionState().accumulatedSql.clear();
    return Indicators(in).build();
}
