// The list catalogue's queries against a small database, the fixed lists, and list filling.
#include "WorkingDatabase.h"

#include "data/common/AppState.h"
#include "data/common/ListCatalogue.h"
#include "platform/controls/ListTarget.h"
#include "platform/db/Database.h"

#include <QDate>
#include <gtest/gtest.h>
#include <vector>

namespace {

// A list control without a widget: items with their texts and item data.
class RecordedList : public ListTarget {
public:
    void clearListItems() override { items.clear(); }
    // An item's data is 0 until setListItemData is called for its index.
    void addListItem(const QString& text) override { items.push_back({text, 0}); }
    int listItemCount() const override { return static_cast<int>(items.size()); }
    // An index outside the list is ignored here, while listItemData throws std::out_of_range for
    // one, a negative index included, since the cast turns it into a huge value.
    void setListItemData(int index, int data) override
    {
        if (index >= 0 && index < listItemCount())
            items[static_cast<size_t>(index)].second = data;
    }
    int listItemData(int index) const override { return items.at(static_cast<size_t>(index)).second; }

    // Keeps the item order, as data() does, so position i in both results belongs to the same
    // item.
    QStringList texts() const
    {
        QStringList out;
        for (const auto& i : items)
            out << i.first;
        return out;
    }
    QList<int> data() const
    {
        QList<int> out;
        for (const auto& i : items)
            out << i.second;
        return out;
    }

    // The text comes first and the item data second. Tests also compare these pairs directly.
    std::vector<std::pair<QString, int>> items;
};

// Fills a new list with keepItems false, so a result holds just what this call added. Tests of
// appending call FillList themselves. A filter or id2 is given after useExtra, which decides
// whether the extra arguments count.
RecordedList fill(int listType, int id1 = 0, bool useExtra = false, int id2 = 0, const QString& filter = QString())
{
    RecordedList list;
    FillList(list, listType, false, id1, useExtra, id2, filter);
    return list;
}

// Lists depend on the database and on fields of the application state, which outlive a test. The
// fixture therefore saves the state, seeds a small database, and puts the state back afterwards.
class ListCatalogue : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The order of these three values must match the std::get indices in TearDown.
        saved = {appState().selectedId, appState().copyRecord, appState().currentRecordId};
        work.createTables();
        // Row ids come from the insertion order, and later rows and the tests refer to them as
        // plain numbers: Супы is category 1 and Гарниры 2, Щи is dish 1 and Каша 2. Inserting a
        // row in the middle would shift those references, so add new rows at the end of a table's
        // group.
        work.execAll({
            QStringLiteral("INSERT INTO type_meal (tname) VALUES (\"Супы\")"),
            QStringLiteral("INSERT INTO type_meal (tname) VALUES (\"Гарниры\")"),
            QStringLiteral("INSERT INTO type_menu (tname, status, sezon) VALUES (\"Основное\", 1, 1)"),
            QStringLiteral("INSERT INTO type_menu (tname, status, sezon) VALUES (\"Летнее\", 1, Null)"),
            QStringLiteral("INSERT INTO type_menu (tname, status, sezon) VALUES (\"Особое\", 2, 9)"),
            QStringLiteral("INSERT INTO type_eating (ename, shname, status, id_type_menu) VALUES (\"Ясли\", \"1-3\", -1, 1)"),
            QStringLiteral("INSERT INTO type_eating (ename, shname, status, id_type_menu) VALUES (\"Сад\", \"3-7\", -1, 1)"),
            QStringLiteral("INSERT INTO type_eating (ename, shname, status, id_type_menu) VALUES (\"Старый\", \"0\", 0, 1)"),
            QStringLiteral("INSERT INTO card_recipes (cname, id_type_meal, [number], numRec) VALUES (\"Щи\", 1, \"12\", \"3\")"),
            QStringLiteral("INSERT INTO card_recipes (cname, id_type_meal, [number], numRec) VALUES (\"Каша\", 2, Null, \"7\")"),
            QStringLiteral("INSERT INTO product_group (pname) VALUES (\"Овощи\")"),
            QStringLiteral("INSERT INTO product_group (pname) VALUES (\"Витамины\")"),
            QStringLiteral("INSERT INTO ed_izmer (ename, koef) VALUES (\"кг\", 1000)"),
            QStringLiteral("INSERT INTO products (pname, id_product_group, id_ed_izmer) VALUES (\"Капуста\", 1, 1)"),
            QStringLiteral("INSERT INTO products (pname, id_product_group, id_ed_izmer) VALUES (\"Аскорбинка\", 2, 1)"),
            QStringLiteral("INSERT INTO vitamin (vname, shname) VALUES (\"Витамин C\", \"C\")"),
            QStringLiteral("INSERT INTO norms (id_type_eating, gname) VALUES (1, \"Овощи\")"),
            QStringLiteral("INSERT INTO norms (id_type_eating, gname) VALUES (1, \"12 Мясо\")"),
            QStringLiteral("INSERT INTO output (id_card_recipe, id_type_eating) VALUES (1, 1)"),
            QStringLiteral("INSERT INTO output (id_card_recipe, id_type_eating) VALUES (1, 2)"),
            QStringLiteral("INSERT INTO days (dname, id_type_menu) VALUES (\"День 1\", 1)"),
            QStringLiteral("INSERT INTO days (dname, id_type_menu) VALUES (\"День 2\", 1)"),
            QStringLiteral("INSERT INTO STORAGES (name) VALUES (\"Основной склад\")"),
            QStringLiteral("INSERT INTO VALUTA (namev, shnamev, status) VALUES (\"Рубль\", \"руб.\", -1)"),
            QStringLiteral("INSERT INTO INF (eatings, VestSkl) VALUES (0, 0)"),
        });
    }
    void TearDown() override
    {
        appState().selectedId = std::get<0>(saved);
        appState().copyRecord = std::get<1>(saved);
        appState().currentRecordId = std::get<2>(saved);
        // These two are put back to fixed values, not saved ones, so tests may set them without
        // cleaning up.
        appState().fillListAllStores = false;
        appState().presetId3 = 0;
    }

    WorkingDatabase work;
    std::tuple<long long, bool, long long> saved;
};

}  // namespace

TEST_F(ListCatalogue, EveryQueryRunsOnTheWorkingDatabase)
{
    // Tables and fields the built-in schema does not provide leave their lists empty.
    const QList<int> missingObjects = {33, 35, 36, 56, 57, 62};
    // Runs through the catalogue's whole range of ids, 0 to 62.
    for (int id = 0; id <= 62; ++id) {
        const QString sql = FillListSql(id, ListSqlQuery, 1, 1, QString());
        // Null and empty mean different things: null says the id is not in the catalogue, as for
        // 63 and -1, while an empty text is an entry without a query, as for 31.
        ASSERT_FALSE(sql.isNull()) << id;
        if (sql.isEmpty() || missingObjects.contains(id))
            continue;
        // A failing query is caught and reported with its id and text, so the loop still goes on
        // to the remaining lists.
        try {
            auto rs = currentDatabase()->openRecordset(sql, db::RecordsetType::Snapshot);
            const QString key = FillListSql(id, ListSqlKeyField);
            const QString shown = FillListSql(id, ListSqlShownField);
            EXPECT_TRUE(rs->hasField(shown)) << id << " " << shown.toStdString();
            // The recipe comment list is checked for its shown column only.
            if (id != ListRecipeComment) {
                EXPECT_TRUE(rs->hasField(key)) << id << " " << key.toStdString();
            }
        } catch (const std::exception& e) {
            ADD_FAILURE() << "list " << id << ": " << e.what() << "\n" << sql.toStdString();
        }
    }
    // Filling such a list must leave it empty without letting an exception out.
    for (int id : missingObjects)
        EXPECT_TRUE(fill(id).items.empty()) << id;
}

TEST_F(ListCatalogue, EntriesOutsideTheCatalogueAndOtherParts)
{
    EXPECT_TRUE(FillListSql(63, ListSqlQuery).isNull());
    EXPECT_TRUE(FillListSql(-1, ListSqlQuery).isNull());
    EXPECT_TRUE(FillListSql(31, ListSqlQuery).isEmpty());
    EXPECT_EQ(FillListSql(15, ListSqlKeyField), QStringLiteral("d.id"));
    // Qt treats a null and an empty QString as equal, so this accepts either for a part outside
    // the known ones.
    EXPECT_EQ(FillListSql(0, 3), QString());
    // Mixes an entry without a query, ids past the catalogue and ListNone: filling by any of these
    // adds nothing.
    for (int id : {31, 47, 48, 50, 63, 100, 104, 249, ListNone})
        EXPECT_TRUE(fill(id).items.empty()) << id;
}

TEST_F(ListCatalogue, CatalogueListsCarryTextsAndKeys)
{
    // The rows were inserted in the opposite order, so this shows both the sorting by name and
    // that the keys 2 and 1 move with their texts.
    RecordedList categories = fill(ListDishCategories);
    EXPECT_EQ(categories.texts(), (QStringList{QStringLiteral("Гарниры"), QStringLiteral("Супы")}));
    EXPECT_EQ(categories.data(), (QList<int>{2, 1}));

    // The short names are shown, and Старый is left out because its status is 0.
    EXPECT_EQ(fill(ListEaterTypes).texts(), (QStringList{QStringLiteral("1-3"), QStringLiteral("3-7")}));
    // The text is the name, number and numRec joined by blanks. A Null number leaves its place
    // empty, hence the two blanks in "Каша  7".
    EXPECT_EQ(fill(ListDishes).texts(), (QStringList{QStringLiteral("Каша  7"), QStringLiteral("Щи 12 3")}));
    // A Null season adds nothing to the name, and code 9, past the last season, is shown like 8.
    EXPECT_EQ(fill(ListMenuTypes).texts(),
              (QStringList{QStringLiteral("Летнее"), QStringLiteral("Основное (осенне-зимний)"),
                           QStringLiteral("Особое (летне-осенний)")}));
    // Two sources meet here: the vitamin's short name, and the product from the group Витамины.
    // Капуста belongs to another group and stays out.
    EXPECT_EQ(fill(ListVitaminsAndPreparations).texts(), (QStringList{QStringLiteral("C"), QStringLiteral("Аскорбинка")}));
    EXPECT_EQ(fill(ListMenuTypeDays, 1).items.size(), 2u);
    EXPECT_EQ(fill(ListEaterTypesExcept, 1).texts(), (QStringList{QStringLiteral("3-7")}));
    // Щи has output rows for two eater types but is listed once. Каша has no output row and is
    // absent.
    EXPECT_EQ(fill(ListMenuDishes, 1).data(), (QList<int>{1}));
    EXPECT_EQ(fill(ListMenuDishCategories, 1).texts(), (QStringList{QStringLiteral("Супы")}));
    // The filter is a piece of SQL condition, so it brings its own leading " and".
    EXPECT_EQ(fill(ListEaterTypesFiltered, 0, true, 0, QStringLiteral(" and id=2")).texts(),
              (QStringList{QStringLiteral("3-7")}));
    // This list depends on the application state as well as on id1, so selectedId must be set
    // before the fill. День 1 is then left out.
    appState().selectedId = 1;
    EXPECT_EQ(fill(ListCurrentMenuDaysExcept, 1).texts(), (QStringList{QStringLiteral("День 2")}));
}

TEST_F(ListCatalogue, NormGroupKeysAreTheLeadingNumberOfTheName)
{
    // Blanks inside the leading number are skipped, as Val skips them.
    work.execAll({QStringLiteral("INSERT INTO norms (id_type_eating, gname) VALUES (1, \"2 5 Рыба\")")});
    RecordedList groups = fill(ListNormGroups);
    EXPECT_EQ(groups.texts(),
              (QStringList{QStringLiteral("12 Мясо"), QStringLiteral("2 5 Рыба"), QStringLiteral("Овощи")}));
    // The item data is the number read from the name, not the row id, and a name without a leading
    // number gives 0. The order is that of text, so "12" stands before "2 5" although 25 is
    // larger.
    EXPECT_EQ(groups.data(), (QList<int>{12, 25, 0}));
}

TEST_F(ListCatalogue, KeepItemsAppendsAndStoresPrefixAllStores)
{
    RecordedList list;
    // The existing item has data of its own, to show that keepItems leaves it alone and that the
    // store's key 1 goes to the new item at index 1, not to index 0.
    list.addListItem(QStringLiteral("прежний"));
    list.setListItemData(0, 99);
    FillList(list, ListStores, true);
    EXPECT_EQ(list.texts(), (QStringList{QStringLiteral("прежний"), QStringLiteral("Основной склад")}));
    EXPECT_EQ(list.data(), (QList<int>{99, 1}));

    // With the flag set, a row for all stores with data 0 is put before the stores from the table.
    appState().fillListAllStores = true;
    RecordedList stores = fill(ListStores);
    EXPECT_EQ(stores.texts(), (QStringList{QStringLiteral("Все склады"), QStringLiteral("Основной склад")}));
    EXPECT_EQ(stores.data(), (QList<int>{0, 1}));
    // The extra row does not depend on the query finding anything: it remains when there are no
    // stores.
    work.exec(QStringLiteral("DELETE * FROM STORAGES"));
    EXPECT_EQ(fill(ListStores).texts(), (QStringList{QStringLiteral("Все склады")}));
}

TEST_F(ListCatalogue, FixedListsFollowTheOptions)
{
    // The seeded INF row has both options off, which gives the shorter lists.
    EXPECT_EQ(fill(ListMenuGrouping).texts(), (QStringList{QStringLiteral("категориям блюд")}));
    EXPECT_EQ(fill(ListPriceBasisWithCards).data(), (QList<int>{0, 1}));
    EXPECT_EQ(fill(ListPriceBasis).texts(), (QStringList{QStringLiteral("По плановой цене продуктов")}));
    // Jet stores True as -1. The fills below see the change at once, so the options are read again
    // on a fill: grouping grows from one row to two, and the price lists gain a row as well.
    work.exec(QStringLiteral("UPDATE INF SET eatings=-1, VestSkl=-1"));
    EXPECT_EQ(fill(ListMenuGrouping).data(), (QList<int>{1, 2}));
    RecordedList withStore = fill(ListPriceBasisWithCards);
    EXPECT_EQ(withStore.texts().first(), QStringLiteral("По последней поставке"));
    EXPECT_EQ(withStore.data(), (QList<int>{0, 1, 2}));
    EXPECT_EQ(fill(ListPriceBasis).data(), (QList<int>{0, 1}));

    RecordedList days = fill(ListMonthDays);
    // An assertion, because items[30] below would be out of range in a shorter list.
    ASSERT_EQ(days.items.size(), 31u);
    EXPECT_EQ(days.items[30], (std::pair{QStringLiteral("31"), 31}));
    // Month data counts from 0, so December is 11, whereas the data of a month day is the day
    // itself.
    EXPECT_EQ(fill(ListMonths).items[11], (std::pair{QStringLiteral("Декабрь"), 11}));
    // The data here does not follow the row position: the first form carries 1 and the second 0.
    EXPECT_EQ(fill(ListMenuRequirementForms).data(), (QList<int>{1, 0, 2}));
    EXPECT_EQ(fill(ListSeasons).data().last(), 8);
    // The season selector: each season capitalised, as a menu type's name shows it in lower case.
    EXPECT_EQ(fill(ListSeasons).items,
              (std::vector<std::pair<QString, int>>{{QStringLiteral("Осенне-зимний"), 1}, {QStringLiteral("Весенне-летний"), 2},
                                                    {QStringLiteral("Весенний"), 3}, {QStringLiteral("Летний"), 4},
                                                    {QStringLiteral("Зимний"), 5}, {QStringLiteral("Осенний"), 6},
                                                    {QStringLiteral("Зимне-весенний"), 7}, {QStringLiteral("Летне-осенний"), 8}}));
    EXPECT_EQ(fill(ListMainMark).items.front(), (std::pair{QStringLiteral("Основная"), 1}));
}

TEST_F(ListCatalogue, MenuRequirementEaterTypesStartWithTheTwoConstantRows)
{
    // The same row is inserted twice to show that an eater type used repeatedly is listed once.
    work.exec(QStringLiteral("INSERT INTO MENUTR_POINT1 (id_type_eating, IDM1) VALUES (2, 5)"));
    work.exec(QStringLiteral("INSERT INTO MENUTR_POINT1 (id_type_eating, IDM1) VALUES (2, 5)"));
    // The extra arguments are switched on, so id2 = 5 selects the rows whose IDM1 is 5. Two fixed
    // rows with data -1 and 0 come first, then "3-7" with its id 2.
    RecordedList list = fill(ListMenuRequirementEaterTypes, 0, true, 5);
    EXPECT_EQ(list.texts(), (QStringList{QStringLiteral("Все довольствующиеся"), QStringLiteral("По типам довольствующихся"),
                                         QStringLiteral("3-7")}));
    EXPECT_EQ(list.data(), (QList<int>{-1, 0, 2}));
    // Without the extra arguments IDM1 is compared with 0.
    EXPECT_EQ(fill(ListMenuRequirementEaterTypes, 0, false, 5).items.size(), 2u);
}

TEST_F(ListCatalogue, RecipeComponentsLeaveOutTheEditedRowUnlessCopied)
{
    // In the third row isCard is set, so its id_product 2 means the dish Каша; elsewhere 2 is the
    // product Аскорбинка. The second and fourth rows both name that product, yet it appears once
    // in the lists below.
    work.execAll({
        QStringLiteral("INSERT INTO recipes (id_card_recipes, id_product, isComment, isVariant, isCard) VALUES (1, 1, 0, 0, 0)"),
        QStringLiteral("INSERT INTO recipes (id_card_recipes, id_product, isComment, isVariant, isCard) VALUES (1, 2, 0, -1, 0)"),
        QStringLiteral("INSERT INTO recipes (id_card_recipes, id_product, isComment, isVariant, isCard) VALUES (1, 2, 0, 0, -1)"),
        QStringLiteral("INSERT INTO recipes (id_card_recipes, id_product, isComment, isVariant) VALUES (1, 2, 0, 0)"),
    });
    // fill passes no ids here, so what the list needs from the application state must be set
    // first. Record 1 is the Капуста row.
    appState().presetId3 = 1;
    appState().currentRecordId = 1;
    appState().copyRecord = false;
    EXPECT_EQ(fill(ListRecipeComponents).texts(), (QStringList{QStringLiteral("Аскорбинка"), QStringLiteral("Каша")}));
    // The current record is still 1, but with copyRecord set its row is no longer left out, so
    // Капуста comes back.
    appState().copyRecord = true;
    EXPECT_EQ(fill(ListRecipeComponents).texts(),
              (QStringList{QStringLiteral("Капуста"), QStringLiteral("Аскорбинка"), QStringLiteral("Каша")}));
    EXPECT_EQ(fill(ListRecipeComponentsExcept).items.size(), 6u);
}
