#include "ShippedPackages.h"

#include "data/common/AppState.h"
#include "data/common/DbAccess.h"
#include "platform/db/Database.h"
#include "platform/db/Recordset.h"

#include <gtest/gtest.h>
#include <cmath>

namespace {

// Within 10 % of the expected value; values below half a unit may differ by that half unit.
bool near(double actual, double expected)
{
    return std::abs(actual - expected) <= std::max(0.1 * std::abs(expected), 0.5);
}

}  // namespace

TEST(ShippedPackages, ProductEnergyAgreesWithItsNutrients)
{
    ShippedPackageDatabase data;
    data.load(false, ShippedEditions().front());
    auto rs = appState().currentDatabase->openRecordset(QStringLiteral("SELECT PNAME, protein, fat, carbohyd, calories FROM products"),
                                                        db::RecordsetType::Snapshot);
    int checked = 0;
    for (; !rs->eof(); rs->moveNext(), ++checked) {
        const double energy = 4 * rs->value(QStringLiteral("protein")).toDouble() + 9 * rs->value(QStringLiteral("fat")).toDouble() +
                              4 * rs->value(QStringLiteral("carbohyd")).toDouble();
        EXPECT_TRUE(near(rs->value(QStringLiteral("calories")).toDouble(), energy)) << rs->value(QStringLiteral("PNAME")).toString().toStdString();
    }
    EXPECT_EQ(checked, 200);
}

// Each card's composition per 100 g is what its net rows give with the composition of their products,
// or of the nested dish for a nested row.
TEST(ShippedPackages, CardCompositionAgreesWithItsRows)
{
    ShippedPackageDatabase data;
    data.load(false, ShippedEditions().front());
    const char* const fields[] = {"protein", "fat", "carbohyd", "calories"};
    QString sums;
    for (const char* f : fields)
        sums += QStringLiteral(", sum(r.netto * p.%1 / 100) AS %1").arg(QString::fromLatin1(f));
    const QString fromProducts = QStringLiteral("SELECT r.id_card_recipes AS card") + sums +
                                 QStringLiteral(" FROM recipes AS r, products AS p WHERE r.id_product = p.id AND r.isCard = 0 GROUP BY r.id_card_recipes");
    const QString fromDishes = QStringLiteral("SELECT r.id_card_recipes AS card") + sums +
                               QStringLiteral(" FROM recipes AS r, card_recipes AS p WHERE r.id_product = p.id AND r.isCard <> 0 GROUP BY r.id_card_recipes");
    auto rs = appState().currentDatabase->openRecordset(QStringLiteral("SELECT id, cname, protein, fat, carbohyd, calories FROM card_recipes"),
                                                        db::RecordsetType::Snapshot);
    int checked = 0;
    for (; !rs->eof(); rs->moveNext(), ++checked) {
        const long long card = rs->value(QStringLiteral("id")).toLongLong();
        for (const char* f : fields) {
            const QString field = QString::fromLatin1(f);
            const double rows = data.number(QStringLiteral("SELECT * FROM (%1) WHERE card = %2").arg(fromProducts).arg(card), f) +
                                data.number(QStringLiteral("SELECT * FROM (%1) WHERE card = %2").arg(fromDishes).arg(card), f);
            EXPECT_TRUE(near(rs->value(field).toDouble(), rows)) << rs->value(QStringLiteral("cname")).toString().toStdString() << " " << f;
        }
        const double vitaminC =
            data.number(QStringLiteral("SELECT sum(r.netto * q.quantity / 100) AS c FROM recipes AS r, vitamin_quantity AS q, vitamin AS v "
                                       "WHERE r.id_product = q.id_product AND q.id_vitamin = v.id AND v.shname = \"C\" AND r.isCard = 0 "
                                       "AND r.id_card_recipes = %1").arg(card), "c") +
            data.number(QStringLiteral("SELECT sum(r.netto * k.kol / 100) AS c FROM recipes AS r, CARD_VITAMIN AS k, vitamin AS v "
                                       "WHERE r.id_product = k.id_card_recipes AND k.id_vitamin = v.id AND v.shname = \"C\" AND r.isCard <> 0 "
                                       "AND r.id_card_recipes = %1").arg(card), "c");
        EXPECT_TRUE(near(data.number(QStringLiteral("SELECT kol FROM CARD_VITAMIN, vitamin WHERE CARD_VITAMIN.id_vitamin = vitamin.id "
                                                    "AND shname = \"C\" AND id_card_recipes = %1").arg(card), "kol"), vitaminC))
            << rs->value(QStringLiteral("cname")).toString().toStdString() << " C";
    }
    EXPECT_EQ(checked, 120);
}
