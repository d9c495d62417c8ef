#include "data/schema/BaseTableCatalogue.h"

#include "data/schema/CatalogueRow.h"

namespace {
using Field = CatalogueRow::Field;
using namespace daocode;

// Fields of each base table in column order: name, DAO type, size as the engine reports it (the length
// of a Text, 0 for a Memo), attributes (17 counter key, 1 fixed, 2 variable).
namespace base {

// 1. Dish categories.
const Field type_meal[] = {
    {"id",    Long,      4, 17},
    {"tname", Text,    255,  2},
};

// 2. Kinds of culinary processing.
const Field type_culinary[] = {
    {"id",    Long,      4, 17},
    {"cname", Text,    255,  2},
};

// 3. Dishes: one technological card per dish, with its composition per 100 g of dish.
const Field card_recipes[] = {
    {"id",               Long,      4, 17},
    {"cname",            Text,    255,  2},
    {"id_type_meal",     Long,      4,  1},
    {"id_type_culinary", Long,      4,  1},
    {"description",      Memo,      0,  2},
    {"fat",              Single,    4,  1},
    {"protein",          Single,    4,  1},
    {"carbohyd",         Single,    4,  1},
    {"calories",         Single,    4,  1},
    {"b1",               Single,    4,  1},
    {"b2",               Single,    4,  1},
    {"c",                Single,    4,  1},
    {"ca",               Single,    4,  1},
    {"fe",               Single,    4,  1},
};

// 4. Eater types (age and eater groups) of a menu type.
const Field type_eating[] = {
    {"id",           Long,      4, 17},
    {"ename",        Text,    255,  2},
    {"shname",       Text,     50,  2},
    {"status",       Boolean,   1,  1},
    {"id_type_menu", Long,      4,  1},
};

// 5. Ingredient rows of a technological card.
const Field recipes[] = {
    {"id",              Long,      4, 17},
    {"id_card_recipes", Long,      4,  1},
    {"id_product",      Long,      4,  1},
    {"brutto",          Single,    4,  1},
    {"netto",           Single,    4,  1},
    {"isComment",       Boolean,   1,  1},
    {"isVariant",       Boolean,   1,  1},
    {"id_MainCard",     Long,      4,  1},
    {"comment",         Text,    255,  2},
};

// 6. Outputs: grams of one portion of a dish for one eater type.
const Field output[] = {
    {"id",             Long,      4, 17},
    {"id_card_recipe", Long,      4,  1},
    {"id_type_eating", Long,      4,  1},
    {"output1",        Long,      4,  1},
    {"output2",        Long,      4,  1},
    {"output3",        Long,      4,  1},
};

// 7. Plan-menu lines: a dish placed on a plan day, at a meal, under a dish category.
const Field plan_menu[] = {
    {"id",              Long,      4, 17},
    {"id_day",          Long,      4,  1},
    {"id_eating",       Long,      4,  1},
    {"id_card_recipes", Long,      4,  1},
    {"id_type_meal",    Long,      4,  1},
};

// 8. Meals (breakfast, lunch and so on).
const Field eating[] = {
    {"id",    Long,      4, 17},
    {"ename", Text,    100,  2},
};

// 9. Daily food norms per eater type and product or product group.
const Field norms[] = {
    {"id",             Long,      4, 17},
    {"id_type_eating", Long,      4,  1},
    {"norm",           Single,    4,  1},
    {"id_product",     Long,      4,  1},
    {"gname",          Text,    255,  2},
};

// 10. Number of eaters of one eater type for one day-menu line.
const Field quantity_eating[] = {
    {"id",                Long,      4, 17},
    {"id_day_menu_point", Long,      4,  1},
    {"id_type_eating",    Long,      4,  1},
    {"quantity",          Long,      4,  1},
};

// 11. Product groups.
const Field product_group[] = {
    {"id",    Long,      4, 17},
    {"pname", Text,    255,  2},
};

// 12. Day menus: one document per date and menu type.
const Field day_menu[] = {
    {"id",           Long,      4, 17},
    {"ddate",        Date,      8,  1},
    {"status",       Boolean,   1,  1},
    {"comment",      Memo,      0,  2},
    {"id_type_menu", Long,      4,  1},
};

// 13. Products with their composition per 100 g.
const Field products[] = {
    {"id",               Long,      4, 17},
    {"id_ed_izmer",      Long,      4,  1},
    {"id_product_group", Long,      4,  1},
    {"fat",              Single,    4,  1},
    {"protein",          Single,    4,  1},
    {"carbohyd",         Single,    4,  1},
    {"calories",         Single,    4,  1},
    {"time_storage",     Long,      4,  1},
    {"time_period",      Long,      4,  1},
};

// 14. Vitamins and minerals.
const Field vitamin[] = {
    {"id",     Long,      4, 17},
    {"vname",  Text,    255,  2},
    {"shname", Text,     10,  2},
};

// 15. Vitamin and mineral content of a product.
const Field vitamin_quantity[] = {
    {"id",         Long,      4, 17},
    {"id_product", Long,      4,  1},
    {"id_vitamin", Long,      4,  1},
    {"quantity",   Single,    4,  1},
};

// 16. Product substitutions: a weight of a substitute for a weight of a product.
const Field replace[] = {
    {"id",                 Long,      4, 17},
    {"id_product",         Long,      4,  1},
    {"id_product_replace", Long,      4,  1},
    {"pr_weight",          Single,    4,  1},
    {"repl_weight",        Single,    4,  1},
};

// 17. Vitaminisation journal.
const Field vitamin_report[] = {
    {"id",               Long,      4, 17},
    {"id_vitamin",       Long,      4,  1},
    {"id_cards_recipes", Long,      4,  1},
    {"vdate",            Date,      8,  1},
    {"time1",            Date,      8,  1},
    {"time2",            Date,      8,  1},
    {"notes",            Memo,      0,  2},
    {"quantity_eatings", Long,      4,  1},
    {"quantity_vita",    Single,    4,  1},
};

// 18. Day-menu lines: a dish served at a meal of a day menu.
const Field day_menu_point[] = {
    {"id",             Long,      4, 17},
    {"id_card_recipe", Long,      4,  1},
    {"id_day_menu",    Long,      4,  1},
    {"id_eating",      Long,      4,  1},
};

// 19. Returns of products to the store.
const Field return_on_storage[] = {
    {"id",         Long,      4, 17},
    {"quantity",   Long,      4,  1},
    {"id_product", Long,      4,  1},
    {"№docum",     Text,     20,  2},
    {"rdate",      Date,      8,  1},
};

// 20. Store batches: one row per received batch of a product.
const Field storage[] = {
    {"id",               Long,      4, 17},
    {"id_product",       Long,      4,  1},
    {"quantity",         Single,    4,  1},
    {"date_realization", Date,      8,  1},
    {"id_receipt",       Long,      4,  1},
    {"cost",             Single,    4,  1},
    {"id_ed_izmer",      Long,      4,  1},
    {"nds",              Long,      4,  1},
    {"status",           Boolean,   1,  1},
};

// 21. Lines of an order to a supplier.
const Field order_point[] = {
    {"id",          Long,      4, 17},
    {"id_product",  Long,      4,  1},
    {"id_orders",   Long,      4,  1},
    {"id_ed_izmer", Long,      4,  1},
    {"cost",        Single,    4,  1},
};

// 22. Lines of a write-off document; each line draws on a batch.
const Field spisanie_point[] = {
    {"id",          Long,      4, 17},
    {"id_spisanie", Long,      4,  1},
    {"id_storage",  Long,      4,  1},
    {"quantity",    Single,    4,  1},
    {"why",         Text,    255,  2},
};

// 23. Lines of an expense document; each line takes a quantity from a batch.
const Field expense[] = {
    {"id",               Long,      4, 17},
    {"id_storage",       Long,      4,  1},
    {"quantity",         Single,    4,  1},
    {"id_expence_docum", Long,      4,  1},
    {"id_type_eating",   Long,      4,  1},
};

// 24. Lines of a return.
const Field return_point[] = {
    {"id",         Long,      4, 17},
    {"id_storage", Long,      4,  1},
    {"quantity",   Long,      4,  1},
    {"№docum",     Text,     20,  2},
    {"id_return",  Long,      4,  1},
    {"weight",     Single,    4,  1},
    {"cost",       Single,    4,  1},
};

// 25. Receipt documents; their lines are batches in `storage`.
const Field receipt[] = {
    {"id",          Long,      4, 17},
    {"№docum",      Text,     20,  2},
    {"id_supplier", Long,      4,  1},
    {"rdate",       Date,      8,  1},
    {"comment",     Memo,      0,  2},
    {"status",      Boolean,   1,  1},
};

// 26. Write-off documents; lines in `spisanie_point`.
const Field spisanie[] = {
    {"id",      Long,      4, 17},
    {"№docum",  Text,     20,  2},
    {"wdate",   Date,      8,  1},
    {"status",  Boolean,   1,  1},
    {"comment", Memo,      0,  2},
};

// 27. Expense documents; lines in `expense`.
const Field expence_docum[] = {
    {"id",      Long,      4, 17},
    {"№docum",  Text,     20,  2},
    {"ddate",   Date,      8,  1},
    {"status",  Boolean,   1,  1},
    {"comment", Memo,      0,  2},
};

// 28. Returns to a supplier.
const Field supplier_return[] = {
    {"id",          Long,      4, 17},
    {"№docum",      Text,     20,  2},
    {"notes",       Memo,      0,  2},
    {"sum",         Single,    4,  1},
    {"rdate",       Date,      8,  1},
    {"id_supplier", Long,      4,  1},
};

// 29. Orders to suppliers; lines in `order_point`.
const Field orders[] = {
    {"id",          Long,      4, 17},
    {"odate",       Date,      8,  1},
    {"№docum",      Text,     20,  2},
    {"id_supplier", Long,      4,  1},
    {"status",      Boolean,   1,  1},
    {"status1",     Boolean,   1,  1},
    {"comment",     Memo,      0,  2},
};

// 30. Suppliers.
const Field supplier[] = {
    {"id",       Long,      4, 17},
    {"sname",    Text,    255,  2},
    {"phone",    Text,     50,  2},
    {"contact",  Text,    255,  2},
    {"address",  Memo,      0,  2},
    {"director", Text,    255,  2},
    {"notes",    Memo,      0,  2},
};

// 31. Units of measure with their factor to grams.
const Field ed_izmer[] = {
    {"id",    Long,      4, 17},
    {"ename", Text,     50,  2},
    {"koef",  Single,    4,  1},
};

// 32. Plan days of a menu type.
const Field days[] = {
    {"id",           Long,      4, 17},
    {"dname",        Text,    255,  2},
    {"id_type_menu", Long,      4,  1},
};

// 33. The settings row: the organisation's data, program-wide options and the schema version.
const Field INF[] = {
    {"IDLU",        Long,      4, 17},
    {"Naim",        Memo,      0,  2},
    {"FamDir",      Text,    100,  2},
    {"ImDir",       Text,    100,  2},
    {"OtchDir",     Text,    100,  2},
    {"REF",         Long,      4,  1},
    {"appMajor",    Long,      4,  1},
    {"appMinor",    Long,      4,  1},
    {"appRevision", Long,      4,  1},
    {"AREF",        Boolean,   1,  1},
    {"ASEC",        Integer,   2,  1},
    {"norms",       Boolean,   1,  1},
    {"eatings",     Boolean,   1,  1},
};

// 34. Menu types; plan days, eater types and day menus belong to one.
const Field type_menu[] = {
    {"id",     Long,      4, 17},
    {"tname",  Text,    255,  2},
    {"status", Long,      4,  1},
};

// 35. Users of the program's login.
const Field USERS[] = {
    {"IDU",  Long,      4, 17},
    {"NAIM", Text,     50,  2},
    {"ROLE", Byte,      1,  1},
    {"PSSW", Text,     15,  2},
    {"MEMO", Memo,      0,  2},
};

} // namespace base

const CatalogueRow kBaseTables[] = {
    {"type_meal",         base::type_meal,            "PrimaryKey", "+id"},
    {"type_culinary",     base::type_culinary,        "PrimaryKey", "+id"},
    {"card_recipes",      base::card_recipes,         "PrimaryKey", "+id"},
    {"type_eating",       base::type_eating,          "PrimaryKey", "+id"},
    {"recipes",           base::recipes,              "PrimaryKey", "+id"},
    {"output",            base::output,               "PrimaryKey", "+id"},
    {"plan_menu",         base::plan_menu,            "PrimaryKey", "+id"},
    {"eating",            base::eating,               "PrimaryKey", "+id"},
    {"norms",             base::norms,                "PrimaryKey", "+id"},
    {"quantity_eating",   base::quantity_eating,      "PrimaryKey", "+id"},
    {"product_group",     base::product_group,        "PrimaryKey", "+id"},
    {"day_menu",          base::day_menu,             "PrimaryKey", "+id"},
    {"products",          base::products,             "PrimaryKey", "+id"},
    {"vitamin",           base::vitamin,              "PrimaryKey", "+id"},
    {"vitamin_quantity",  base::vitamin_quantity,     "PrimaryKey", "+id"},
    {"replace",           base::replace,              "PrimaryKey", "+id"},
    {"vitamin_report",    base::vitamin_report,       "PrimaryKey", "+id"},
    {"day_menu_point",    base::day_menu_point,       "PrimaryKey", "+id"},
    {"return_on_storage", base::return_on_storage,    "PrimaryKey", "+id"},
    {"storage",           base::storage,              "PrimaryKey", "+id"},
    {"order_point",       base::order_point,          "PrimaryKey", "+id"},
    {"spisanie_point",    base::spisanie_point,       "PrimaryKey", "+id"},
    {"expense",           base::expense,              "PrimaryKey", "+id"},
    {"return_point",      base::return_point,         "PrimaryKey", "+id"},
    {"receipt",           base::receipt,              "PrimaryKey", "+id"},
    {"spisanie",          base::spisanie,             "PrimaryKey", "+id"},
    {"expence_docum",     base::expence_docum,        "PrimaryKey", "+id"},
    {"supplier_return",   base::supplier_return,      "PrimaryKey", "+id"},
    {"orders",            base::orders,               "PrimaryKey", "+id"},
    {"supplier",          base::supplier,             "PrimaryKey", "+id"},
    {"ed_izmer",          base::ed_izmer,             "PrimaryKey", "+id"},
    {"days",              base::days,                 "PrimaryKey", "+id"},
    {"INF",               base::INF,                  " ",          " "},   // no index
    {"type_menu",         base::type_menu,            "PrimaryKey", "+id"},
    {"USERS",             base::USERS,                "PrimaryKey", "+IDU"},
};
static_assert(std::size(kBaseTables) == kBaseTableCount);

} // namespace

void BaseTableCatalogue(int tableNumber, SchemaDescriptor& d)
{
    if (tableNumber < 1 || tableNumber > kBaseTableCount)
        return;
    kBaseTables[tableNumber - 1].describeInto(d);
}
