#include "ShippedPackages.h"

#include "data/common/AppState.h"
#include "data/common/WindowCodes.h"
#include "menus/PlanMenuWindow.h"
#include "platform/controls/ComboBoxControl.h"
#include "platform/core/Settings.h"
#include "platform/db/Database.h"
#include "platform/db/Recordset.h"

#include <QApplication>
#include <QHash>
#include <QHeaderView>
#include <QMap>
#include <QSet>
#include <QTableWidget>
#include <gtest/gtest.h>
#include <memory>

// The diet eater types of the shipped menus get nothing their diet excludes (act/diet_exclusions.tsv: a
// product, every product of a norm group, or a dish class), nested dishes opened, in any dish of any plan
// day of either season they are served; and for every dish their diet excludes, the same day and meal serve
// them a dish in its place that the eater type of their age without a diet is not served.

namespace {

struct Exclusions {
    QHash<QString, QString> products, normKeys, classes;   // what: the reason
};

struct Card {
    QString name, dishClass;
    QList<QPair<long long, bool>> rows;   // product or nested dish, nested
};

class Diets {
public:
    Diets()
    {
        for (const auto& row : ReferenceTableRows(QStringLiteral("act/diet_exclusions.tsv"))) {
            Exclusions& e = m_exclusions[row.value(QStringLiteral("diet"))];
            const QString kind = row.value(QStringLiteral("kind")), what = row.value(QStringLiteral("what"));
            (kind == QLatin1String("product") ? e.products : kind == QLatin1String("norm_key") ? e.normKeys : e.classes)
                .insert(what, row.value(QStringLiteral("reason")));
        }
        for (const auto& row : ReferenceTableRows(QStringLiteral("products/products.tsv")))
            m_normKey.insert(row.value(QStringLiteral("name")), row.value(QStringLiteral("norm_key")));
        for (const auto& row : ReferenceTableRows(QStringLiteral("collection/cards.tsv")))
            m_class.insert(row.value(QStringLiteral("name")), row.value(QStringLiteral("portion")));
        for (const auto& row : ReferenceTableRows(QStringLiteral("act/eater_types.tsv")))
            if (!row.value(QStringLiteral("diet")).isEmpty())
                m_dietOf.insert(row.value(QStringLiteral("shname")), row.value(QStringLiteral("diet")));
            else
                m_baseOf.insert(row.value(QStringLiteral("age")) + QLatin1Char('/') + row.value(QStringLiteral("share")),
                                row.value(QStringLiteral("shname")));
        for (const auto& row : ReferenceTableRows(QStringLiteral("act/eater_types.tsv")))
            if (!row.value(QStringLiteral("diet")).isEmpty())
                m_base.insert(row.value(QStringLiteral("shname")),
                              m_baseOf.value(row.value(QStringLiteral("age")) + QLatin1Char('/') + row.value(QStringLiteral("share"))));
    }
    const QHash<QString, QString>& dietOf() const { return m_dietOf; }
    QString baseOf(const QString& dietType) const { return m_base.value(dietType); }

    // What of the card the diet excludes, each with its reason; empty when the diet allows it all.
    QStringList excluded(const QString& diet, long long card, const QHash<long long, Card>& cards, const QHash<long long, QString>& products,
                         int depth = 0) const
    {
        QStringList found;
        const Exclusions& e = m_exclusions[diet];
        const Card& c = cards.value(card);
        if (e.classes.contains(c.dishClass))
            found << QStringLiteral("%1 (%2)").arg(c.name, e.classes.value(c.dishClass));
        for (const auto& [id, nested] : c.rows) {
            if (nested) {
                if (depth < 20)
                    found << excluded(diet, id, cards, products, depth + 1);
                continue;
            }
            const QString product = products.value(id);
            if (e.products.contains(product))
                found << QStringLiteral("%1 (%2)").arg(product, e.products.value(product));
            else if (e.normKeys.contains(m_normKey.value(product)))
                found << QStringLiteral("%1 (%2)").arg(product, e.normKeys.value(m_normKey.value(product)));
        }
        return found;
    }
    QString classOf(const QString& cardName) const { return m_class.value(cardName); }

private:
    QHash<QString, Exclusions> m_exclusions;
    QHash<QString, QString> m_normKey, m_class, m_dietOf, m_baseOf, m_base;
};

}  // namespace

TEST(ShippedDiets, NoDietTypeIsServedWhatItsDietExcludesAndEachExcludedDishHasOneInItsPlace)
{
    const Diets diets;
    ASSERT_FALSE(diets.dietOf().isEmpty());
    for (bool school : {false, true}) {
        ShippedPackageDatabase data;
        data.load(school, ShippedEditions().front());
        db::Database& database = *appState().currentDatabase;
        QHash<long long, QString> products;
        for (auto rs = database.openRecordset(QStringLiteral("SELECT id, PNAME FROM products")); !rs->eof(); rs->moveNext())
            products.insert(rs->value(0).toLongLong(), rs->value(1).toString());
        QHash<long long, Card> cards;
        for (auto rs = database.openRecordset(QStringLiteral("SELECT id, cname FROM card_recipes")); !rs->eof(); rs->moveNext())
            cards[rs->value(0).toLongLong()] = {rs->value(1).toString(), diets.classOf(rs->value(1).toString()), {}};
        for (auto rs = database.openRecordset(QStringLiteral("SELECT id_card_recipes, id_product, isCard FROM recipes")); !rs->eof(); rs->moveNext())
            cards[rs->value(0).toLongLong()].rows.append({rs->value(1).toLongLong(), rs->value(2).toInt() != 0});
        QHash<QString, long long> typeIds;
        QHash<QString, QString> menuOf;   // eater type: the name of the menu that serves it
        for (auto rs = database.openRecordset(QStringLiteral("SELECT e.id, e.shname, m.tname FROM type_eating AS e, type_menu AS m "
                                                             "WHERE e.id_type_menu = m.id"));
             !rs->eof(); rs->moveNext()) {
            typeIds.insert(rs->value(1).toString(), rs->value(0).toLongLong());
            menuOf.insert(rs->value(1).toString(), rs->value(2).toString());
        }
        QHash<QPair<long long, long long>, double> outputs;   // (card, eater type)
        for (auto rs = database.openRecordset(QStringLiteral("SELECT id_card_recipe, id_type_eating, output1 FROM [output]")); !rs->eof(); rs->moveNext())
            outputs.insert({rs->value(0).toLongLong(), rs->value(1).toLongLong()}, rs->value(2).toDouble());
        // The plan lines of every season: (season and day, meal): dishes.
        QMap<QPair<QString, QString>, QList<long long>> lines;
        for (auto rs = database.openRecordset(QStringLiteral("SELECT t.tname & ' сезон ' & t.sezon, d.dname, e.ename, p.id_card_recipes FROM plan_menu AS p, days AS d, "
                                                             "eating AS e, type_menu AS t WHERE p.id_day = d.id AND p.id_eating = e.id AND "
                                                             "d.id_type_menu = t.id ORDER BY p.id"));
             !rs->eof(); rs->moveNext())
            lines[{rs->value(0).toString() + QLatin1Char(' ') + rs->value(1).toString(), rs->value(2).toString()}].append(rs->value(3).toLongLong());
        ASSERT_FALSE(lines.isEmpty());

        QStringList wrong;
        int served = 0;
        for (auto type = diets.dietOf().cbegin(); type != diets.dietOf().cend(); ++type) {
            if (!typeIds.contains(type.key()))
                continue;
            const long long id = typeIds.value(type.key()), base = typeIds.value(diets.baseOf(type.key()));
            ASSERT_GT(base, 0) << type.key().toStdString();
            ++served;
            for (auto line = lines.cbegin(); line != lines.cend(); ++line) {
                // The lines of the menu that serves the type (a regime of another share has its own).
                if (!line.key().first.startsWith(menuOf.value(type.key()) + QStringLiteral(" сезон ")))
                    continue;
                const QString where = QStringLiteral("%1, %2 %3").arg(type.key(), line.key().first, line.key().second);
                int excludedDishes = 0, inTheirPlace = 0;
                for (long long card : line.value()) {
                    const QStringList what = diets.excluded(type.value(), card, cards, products);
                    if (!what.isEmpty())
                        ++excludedDishes;
                    if (outputs.value({card, id}) <= 0)
                        continue;
                    if (!what.isEmpty())
                        wrong << QStringLiteral("%1: %2 — %3").arg(where, cards.value(card).name, what.join(QStringLiteral(", ")));
                    else if (outputs.value({card, base}) <= 0)
                        ++inTheirPlace;
                }
                if (excludedDishes > 0 && inTheirPlace == 0)
                    wrong << QStringLiteral("%1: нет блюда взамен исключенного").arg(where);
            }
        }
        EXPECT_EQ(served > 0, school);
        EXPECT_TRUE(wrong.isEmpty()) << wrong.size() << ":\n" << wrong.join(QLatin1Char('\n')).toStdString();
    }
}

// The plan-menu window shows each eater type of the shipped school menus what it is served, and only that:
// a dish its diet excludes is no line of a diet type's grid, its substitute stands there with its output,
// and the types without a diet see none of the substitutes. Read from the window's own grid, for every
// eater type of both seasons' menus, against the plan lines and the outputs the package gives each type.
TEST(ShippedDiets, ThePlanMenuGridShowsEachEaterTypeOnlyTheDishesItIsServed)
{
    const Diets diets;
    ShippedPackageDatabase data;
    data.load(true, ShippedEditions().front());
    db::Database& database = *appState().currentDatabase;
    QHash<long long, QString> products;
    for (auto rs = database.openRecordset(QStringLiteral("SELECT id, PNAME FROM products")); !rs->eof(); rs->moveNext())
        products.insert(rs->value(0).toLongLong(), rs->value(1).toString());
    QHash<long long, Card> cards;
    QHash<long long, QString> cardTexts;   // as the grid names a dish: "name - number (recipe number)"
    for (auto rs = database.openRecordset(QStringLiteral("SELECT id, cname, number, numRec FROM card_recipes")); !rs->eof(); rs->moveNext()) {
        cards[rs->value(0).toLongLong()] = {rs->value(1).toString(), diets.classOf(rs->value(1).toString()), {}};
        const QString recipe = rs->value(3).toString();
        cardTexts.insert(rs->value(0).toLongLong(), rs->value(1).toString() + QStringLiteral(" - ") + rs->value(2).toString() +
                                                        (recipe.isEmpty() ? QString() : QStringLiteral(" (") + recipe + QLatin1Char(')')));
    }
    for (auto rs = database.openRecordset(QStringLiteral("SELECT id_card_recipes, id_product, isCard FROM recipes")); !rs->eof(); rs->moveNext())
        cards[rs->value(0).toLongLong()].rows.append({rs->value(1).toLongLong(), rs->value(2).toInt() != 0});
    QHash<QPair<long long, long long>, double> outputs;   // (card, eater type)
    for (auto rs = database.openRecordset(QStringLiteral("SELECT id_card_recipe, id_type_eating, output1 FROM [output]")); !rs->eof(); rs->moveNext())
        outputs.insert({rs->value(0).toLongLong(), rs->value(1).toLongLong()}, rs->value(2).toDouble());

    SaveSetting(QStringLiteral("User"), QStringLiteral("zapretPlM"), QStringLiteral("0"));
    SaveSetting(QStringLiteral("User"), QStringLiteral("PMPB"), QStringLiteral("0"));
    appState().windowCode = KindPlanMenu;
    auto window = std::make_unique<PlanMenuWindow>();
    window->resize(1200, 800);
    window->show();
    QApplication::processEvents();
    int menus = 0, dietTypes = 0;
    // The school's three-meal menu, which the diet types keep (a regime of another share has a menu of its own meals).
    for (auto menu = database.openRecordset(QStringLiteral("SELECT id, tname FROM type_menu WHERE tname = \"Меню школы\" ORDER BY id"));
         !menu->eof(); menu->moveNext()) {
        const long long menuId = menu->value(0).toLongLong();
        // The eater types are those of the menu; both seasons are shown in turn by moving them.
        database.execute(QStringLiteral("UPDATE type_eating SET id_type_menu = %1 WHERE id_type_menu IN (SELECT id FROM type_menu WHERE tname = "
                                        "\"Меню школы\")")
                             .arg(menuId));
        window->menuTypeCombo()->setCurrentIndex(window->menuTypeCombo()->findKey(int(menuId)));
        QApplication::processEvents();
        ASSERT_TRUE(window->gridViewMode());
        ++menus;
        // The dishes served to each type: day name and dish text with the type's output.
        QMap<QString, QStringList> planned;   // day: dishes as "text|output" of the plan lines
        QMap<QString, QList<long long>> plannedCards;
        for (auto rs = database.openRecordset(QStringLiteral("SELECT d.dname, p.id_card_recipes FROM plan_menu AS p, days AS d WHERE p.id_day = d.id "
                                                             "AND d.id_type_menu = %1 ORDER BY p.id")
                                                  .arg(menuId));
             !rs->eof(); rs->moveNext())
            plannedCards[rs->value(0).toString()].append(rs->value(1).toLongLong());
        ASSERT_FALSE(plannedCards.isEmpty());
        ComboBoxControl& types = *window->eaterTypeCombo();
        ASSERT_GT(types.count(), 0);
        for (int i = 0; i < types.count(); ++i) {
            types.setCurrentIndex(i);
            QApplication::processEvents();
            const long long typeId = types.itemKey(i);
            const QString typeName = types.itemText(i);
            SCOPED_TRACE(menu->value(1).toString().toStdString() + ", " + typeName.toStdString());
            const QString diet = diets.dietOf().value(typeName);
            dietTypes += diet.isEmpty() ? 0 : 1;
            // What the window shows: per day the dish texts of the dish rows with their outputs.
            QMap<QString, QStringList> shown;
            QTableWidget& grid = *window->grid();
            const PlanMenuGrid& model = window->gridModel();
            for (int c = 1; c + 1 < grid.columnCount(); c += 3) {
                const QString day = grid.horizontalHeaderItem(c)->text();
                for (int r = 1; r < grid.rowCount(); ++r)
                    if (model.rowKinds[size_t(r)] == PlanMenuGridRowKind::Dish && grid.item(r, c) && !grid.item(r, c)->text().isEmpty())
                        shown[day] << grid.item(r, c)->text() + QLatin1Char('|') + (grid.item(r, c + 1) ? grid.item(r, c + 1)->text() : QString());
            }
            QMap<QString, QStringList> expected;
            for (auto day = plannedCards.cbegin(); day != plannedCards.cend(); ++day)
                for (long long card : day.value()) {
                    const double output = outputs.value({card, typeId});
                    if (!diet.isEmpty())
                        EXPECT_TRUE(output <= 0 || diets.excluded(diet, card, cards, products).isEmpty())
                            << day.key().toStdString() << ": " << cardTexts.value(card).toStdString() << " is served though the diet excludes it";
                    if (output > 0)
                        expected[day.key()] << cardTexts.value(card) + QLatin1Char('|') + QString::number(output);
                }
            QStringList missing, extra;
            for (auto day = expected.cbegin(); day != expected.cend(); ++day)
                for (const QString& dish : day.value())
                    if (!shown.value(day.key()).contains(dish))
                        missing << day.key() + QStringLiteral(": ") + dish;
            for (auto day = shown.cbegin(); day != shown.cend(); ++day)
                for (const QString& dish : day.value())
                    if (!expected.value(day.key()).contains(dish))
                        extra << day.key() + QStringLiteral(": ") + dish;
            EXPECT_EQ(missing, QStringList()) << "not shown: " << missing.join(QStringLiteral("; ")).toStdString();
            EXPECT_EQ(extra, QStringList()) << "shown, not served: " << extra.join(QStringLiteral("; ")).toStdString();
            // A diet type sees the substitutes, a type without a diet none of them.
            int substitutes = 0;
            for (const QStringList& dishes : std::as_const(shown))
                for (const QString& dish : dishes)
                    substitutes += dish.contains(QStringLiteral("(без глютена)")) || dish.contains(QStringLiteral("(без сахара)")) ? 1 : 0;
            EXPECT_EQ(substitutes > 0, !diet.isEmpty()) << substitutes;
        }
    }
    EXPECT_EQ(menus, 2);
    EXPECT_GE(dietTypes, 8) << "both diets of both ages on both menus";
    window.reset();
}
