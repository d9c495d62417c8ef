#include "ShippedPackages.h"

#include <gtest/gtest.h>

namespace {

struct PartCase {
    bool school;
    long long eaterTypes;
    long long menus;   // the ready menus of the package: the part's and those of the regimes of another share of the day
};

const PartCase kParts[] = {{false, 2, 1}, {true, 14, 3}};

}  // namespace

// Each part loads clean for each edition: the whole data set is there, nothing points at a row that is
// not, and a second load adds nothing. Any message box would fail the test.
TEST(ShippedPackages, EachPartAndEditionLoadsCleanAndOnce)
{
    for (const PartCase& part : kParts) {
        for (const ShippedEdition& edition : ShippedEditions()) {
            SCOPED_TRACE((part.school ? "school " : "kindergarten ") + edition.act.toStdString());
            ShippedPackageDatabase data;
            data.load(part.school, edition);
            EXPECT_EQ(data.count(QStringLiteral("SELECT * FROM products")), ReferenceTableRows(QStringLiteral("products/products.tsv")).size());
            EXPECT_EQ(data.count(QStringLiteral("SELECT * FROM card_recipes")), ShippedCardCount());
            EXPECT_EQ(data.count(QStringLiteral("SELECT * FROM type_eating")), part.eaterTypes);
            // Every eater type stands on a ready menu of its regime's share of the day, on allowance: the part's
            // menu, or one shift, the second shift and the after-school group until 14:00 on the menus of their meals.
            EXPECT_EQ(data.count(QStringLiteral("SELECT * FROM type_eating WHERE id_type_menu IS NULL OR status = False")), 0);
            EXPECT_EQ(data.count(QStringLiteral("SELECT * FROM type_menu")), 2 * part.menus);
            EXPECT_EQ(data.count(QStringLiteral("SELECT * FROM type_menu WHERE sezon = 1")), part.menus);
            EXPECT_EQ(data.count(QStringLiteral("SELECT * FROM days")), 20 * part.menus);
            EXPECT_EQ(data.count(QStringLiteral("SELECT * FROM days WHERE id_type_menu IN (SELECT id FROM type_menu WHERE sezon = 2)")), 10 * part.menus);
            // Every eater type has its needs, dish volumes, food norms and an output of every card.
            EXPECT_EQ(data.count(QStringLiteral("SELECT * FROM FNORMS")), part.eaterTypes);
            EXPECT_EQ(data.count(QStringLiteral("SELECT * FROM FNORMS_VIT")), 13 * part.eaterTypes);
            EXPECT_EQ(data.count(QStringLiteral("SELECT * FROM output")), ShippedCardCount() * part.eaterTypes);
            EXPECT_EQ(data.count(QStringLiteral("SELECT DISTINCT id_type_eating FROM norms")), part.eaterTypes);
            EXPECT_EQ(data.count(QStringLiteral("SELECT DISTINCT gname FROM norms")), part.school ? 31 : 30);
            EXPECT_GT(data.count(QStringLiteral("SELECT * FROM SOBBLUD")), 0);
            EXPECT_GT(data.count(QStringLiteral("SELECT * FROM RASPS_CALL")), 0);
            EXPECT_EQ(data.count(QStringLiteral("SELECT * FROM replace")), part.school ? 0 : 25);
            EXPECT_EQ(data.count(QStringLiteral("SELECT * FROM vitamin WHERE ispCard = True")), 13);
            EXPECT_EQ(data.count(QStringLiteral("SELECT * FROM vitamin_quantity")), 13 * ReferenceTableRows(QStringLiteral("products/products.tsv")).size());
            EXPECT_EQ(data.count(QStringLiteral("SELECT * FROM SEZON")), 8);

            // No row points at id 0.
            for (const char* sql :
                 {"SELECT * FROM plan_menu WHERE id_day = 0 OR id_eating = 0 OR id_card_recipes = 0 OR id_type_meal = 0",
                  "SELECT * FROM recipes WHERE id_product = 0 OR id_card_recipes = 0",
                  "SELECT * FROM norms WHERE id_product = 0 OR id_type_eating = 0",
                  "SELECT * FROM FNORMS_VIT WHERE id_vitamin = 0 OR idf = 0",
                  "SELECT * FROM vitamin_quantity WHERE id_vitamin = 0",
                  "SELECT * FROM CARD_VITAMIN WHERE id_vitamin = 0",
                  "SELECT * FROM output WHERE id_type_eating = 0",
                  "SELECT * FROM SOBBLUD WHERE id_eating = 0",
                  "SELECT * FROM products WHERE id_ed_izmer = 0 OR id_product_group = 0",
                  "SELECT * FROM card_recipes WHERE id_type_meal <= 0 OR id_type_culinary <= 0 OR id_receptur <= 0",
                  "SELECT * FROM type_eating WHERE id_type_menu = 0"})
                EXPECT_EQ(data.count(QString::fromLatin1(sql)), 0) << sql;
            // Every plan day has lines, and each line's card has an output for the part's eater types.
            EXPECT_EQ(data.count(QStringLiteral("SELECT DISTINCT id_day FROM plan_menu")), 20 * part.menus);

            const QStringList before = data.tableCounts();
            data.load(part.school, edition);
            EXPECT_EQ(data.tableCounts(), before);
        }
    }
}
