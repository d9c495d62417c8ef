#include "data/schema/LaterTableCatalogue.h"

#include "data/schema/CatalogueRow.h"

namespace {
using Field = CatalogueRow::Field;
using namespace daocode;

// Fields of each later table in column order: name, DAO type, size entry, attributes. Only a Text length
// shapes a created column (a Date or Double is 8 bytes although its entry is 4). The key is the counter
// (17); other fields are fixed (1) or, for Text and Memo, variable (2), except ROOM_JUR.Prim (0) and the
// three non-key fields of SORT (4), which are kept as the format has always had them.
namespace later {

// 1. Stores.
const Field STORAGES[] = {
    {"IDSS", Long,      4, 17},
    {"name", Text,    255,  2},
};

// 2. Physiological daily norms, one row per eater type.
const Field FNORMS[] = {
    {"IDF",            Long,      4, 17},
    {"id_type_eating", Long,      4,  1},
    {"nfat",           Single,    4,  1},
    {"nprotein",       Single,    4,  1},
    {"ncarbohyd",      Single,    4,  1},
    {"ncalories",      Single,    4,  1},
    {"nB1",            Single,    4,  1},
    {"nB2",            Single,    4,  1},
    {"nCa",            Single,    4,  1},
    {"nC",             Single,    4,  1},
    {"nFe",            Single,    4,  1},
};

// 3. Captions of the searchable list columns of each window code (search dialog).
const Field NAMETABLE[] = {
    {"IDNT",     Long,      4, 17},
    {"namePole", Text,    255,  2},
    {"nomTable", Long,      4,  1},
    {"xpole",    Long,      4,  1},
};

// 4. Currencies.
const Field VALUTA[] = {
    {"IDVAL",   Long,      4, 17},
    {"namev",   Text,    255,  2},
    {"shnamev", Text,     50,  2},
    {"status",  Boolean,   1,  1},
};

// 5. Saved menu-requirements.
const Field MENUTR[] = {
    {"IDM",    Long,      4, 17},
    {"date",   Date,      4,  1},
    {"status", Boolean,   1,  1},
    {"id_ex",  Long,      4,  1},
    {"date_m", Date,      4,  1},
    {"nom_m",  Text,    255,  2},
};

// 6. Day menus of a saved menu-requirement.
const Field MENUTM[] = {
    {"IDTM",        Long,      4, 17},
    {"IDM",         Long,      4,  1},
    {"ID_day_menu", Long,      4,  1},
};

// 7. Product lines of a saved menu-requirement.
const Field MENUTR_POINT[] = {
    {"IDMP",           Long,      4, 17},
    {"id_product",     Long,      4,  1},
    {"id_type_eating", Long,      4,  1},
    {"id_eating",      Long,      4,  1},
    {"id_card",        Long,      4,  1},
    {"kol",            Double,    4,  1},
    {"kolv",           Double,    4,  1},
    {"output",         Single,    4,  1},
    {"IDM",            Long,      4,  1},
};

// 8. Menu-requirement work copy: header.
const Field MENUTR1[] = {
    {"IDM1",   Long,      4, 17},
    {"date",   Date,      4,  1},
    {"stoim",  Single,    4,  1},
    {"status", Boolean,   1,  1},
    {"id_ex",  Long,      4,  1},
    {"date_m", Date,      4,  1},
    {"nom_m",  Text,    255,  2},
    {"nk",     Long,      4,  1},
};

// 9. Menu-requirement work copy: day menus.
const Field MENUTM1[] = {
    {"IDTM1",       Long,      4, 17},
    {"IDM1",        Long,      4,  1},
    {"ID_day_menu", Long,      4,  1},
};

// 10. Menu-requirement work copy: product lines with the stock balance.
const Field MENUTR_POINT1[] = {
    {"IDMP1",          Long,      4, 17},
    {"id_product",     Long,      4,  1},
    {"id_type_eating", Long,      4,  1},
    {"id_eating",      Long,      4,  1},
    {"id_card",        Long,      4,  1},
    {"kol",            Double,    4,  1},
    {"kolv",           Double,    4,  1},
    {"output",         Single,    4,  1},
    {"ost",            Double,    4,  1},
    {"IDM1",           Long,      4,  1},
};

// 11. Fixed planned cost of a ration per eater type from a date.
const Field PLSTOIM[] = {
    {"IDPLS",          Long,      4, 17},
    {"id_type_eating", Long,      4,  1},
    {"pldate",         Date,      4,  1},
    {"stoim",          Single,    4,  1},
};

// 12. Work table of the plan-menu analyses: planned product quantities per plan day and eater type.
const Field VREMTABLANALIZ[] = {
    {"IDvrem",    Long,      4, 17},
    {"tid",       Long,      4,  1},
    {"pid",       Long,      4,  1},
    {"pname",     Text,    255,  2},
    {"plano",     Single,    4,  1},
    {"shname",    Text,    255,  2},
    {"dname",     Text,    255,  2},
    {"id_eating", Long,      4,  1},
    {"tname",     Text,    255,  2},
    {"did",       Long,      4,  1},
};

// 13. Automatic-order settings per menu type and store.
const Field AVTZAK[] = {
    {"IDAvt",        Long,      4, 17},
    {"id_storge",    Long,      4,  1},
    {"id_type_menu", Long,      4,  1},
    {"day",          Long,      4,  1},
};

// 14. Numbers of eaters per eater type of an automatic-order setting.
const Field AVTZAK_POINT[] = {
    {"IDAP",           Long,      4, 17},
    {"IDAvt",          Long,      4,  1},
    {"id_type_eating", Long,      4,  1},
    {"kol",            Long,      4,  1},
};

// 15. Work copy of the automatic-order settings.
const Field AVTZAK1[] = {
    {"IDAv",           Long,      4, 17},
    {"id_storge",      Long,      4,  1},
    {"id_type_menu",   Long,      4,  1},
    {"day",            Long,      4,  1},
    {"id_type_eating", Long,      4,  1},
    {"kol",            Long,      4,  1},
};

// 16. Work table of the automatic order: required quantities per product, unit and store.
const Field VREM_TAB[] = {
    {"IDVR",        Long,      4, 17},
    {"id_product",  Long,      4,  1},
    {"id_ed_izmer", Long,      4,  1},
    {"quantity",    Single,    4,  1},
    {"idss",        Long,      4,  1},
};

// 17. Plan days of a menu type for which an order document was made.
const Field ZAKAZ[] = {
    {"IDZ",          Long,      4, 17},
    {"id_type_menu", Long,      4,  1},
    {"id_day",       Long,      4,  1},
    {"id_orders",    Long,      4,  1},
};

// 18. Vitamin and mineral content of a tech card.
const Field CARD_VITAMIN[] = {
    {"IDcv",            Long,      4, 17},
    {"id_vitamin",      Long,      4,  1},
    {"id_card_recipes", Long,      4,  1},
    {"kol",             Single,    4,  1},
    {"kolpr",           Single,    4,  1},
};

// 19. Daily vitamin and mineral norms of a physiological norm row.
const Field FNORMS_VIT[] = {
    {"idfv",       Long,      4, 17},
    {"kol",        Single,    4,  1},
    {"id_vitamin", Long,      4,  1},
    {"idf",        Long,      4,  1},
};

// 20. Recipe collections.
const Field RECEPTUR[] = {
    {"ID",     Long,      4, 17},
    {"namev",  Text,    255,  2},
    {"namesh", Text,    100,  2},
};

// 21. Rooms of the catering unit.
const Field ROOM[] = {
    {"idRoom", Long,      4, 17},
    {"Name",   Text,    255,  2},
};

// 22. Technological equipment of each room.
const Field ROOM_JUR[] = {
    {"IDRJ",   Long,      4, 17},
    {"idRoom", Long,      4,  1},
    {"idObor", Long,      4,  1},
    {"Prim",   Memo,      0,  0},
};

// 23. Equipment.
const Field OBORUDOV[] = {
    {"idObor", Long,      4, 17},
    {"Naim",   Text,    255,  2},
    {"Marka",  Text,    255,  2},
};

// 24. Work table that no part of the system reads or writes.
const Field VREMNABVED[] = {
    {"idvremved", Long,      4, 17},
    {"tt",        Long,      4,  1},
    {"ename",     Text,    255,  2},
    {"koef",      Long,      4,  1},
    {"fat",       Single,    4,  1},
    {"protein",   Single,    4,  1},
    {"carbohyd",  Single,    4,  1},
    {"calories",  Single,    4,  1},
    {"id",        Long,      4,  1},
    {"pname",     Memo,      0,  2},
    {"shname",    Text,    255,  2},
    {"quantity",  Long,      4,  1},
    {"nettto",    Single,    4,  1},
    {"ddate",     Date,      4,  1},
};

// 25. Seasonal loss percentages of products.
const Field SEZON[] = {
    {"idSEZ",      Long,      4, 17},
    {"id_PRODUCT", Long,      4,  1},
    {"DAY_N",      Long,      4,  1},
    {"MES_N",      Long,      4,  1},
    {"DAY_O",      Long,      4,  1},
    {"MES_O",      Long,      4,  1},
    {"PROZ",       Single,    4,  1},
};

// 26. Total dish volume norms per eater type and meal.
const Field SOBBLUD[] = {
    {"idSO",           Long,      4, 17},
    {"id_type_eating", Long,      4,  1},
    {"id_eating",      Long,      4,  1},
    {"objemMin",       Single,    4,  1},
    {"objemMax",       Single,    4,  1},
};

// 27. Work table of the automatic order: stock balances per product and store.
const Field VREM_OS[] = {
    {"IDosvrem", Long,      4, 17},
    {"pid",      Long,      4,  1},
    {"idss",     Long,      4,  1},
    {"pname",    Text,    255,  2},
    {"osted",    Single,    4,  1},
    {"bolll",    Boolean,   1,  1},
    {"koef",     Long,      4,  1},
};

// 28. Work table of the automatic order and of the batch recalculation: required quantity per product.
const Field VREM_TAB_KOL[] = {
    {"IDtk",  Long,      4, 17},
    {"pid",   Long,      4,  1},
    {"pname", Text,    255,  2},
    {"kol",   Single,    4,  1},
    {"koef",  Long,      4,  1},
    {"eid",   Long,      4,  1},
};

// 29. Distribution of nutrients and energy between meals.
const Field RASPS_CALL[] = {
    {"IDRC",      Long,      4, 17},
    {"id_eating", Long,      4,  1},
    {"status",    Boolean,   1,  1},
    {"proz1",     Long,      4,  1},
    {"proz2",     Long,      4,  1},
};

// 30. Work table that no part of the system reads or writes.
const Field VREMTABLANALIZCALL[] = {
    {"IDvrem", Long,      4, 17},
    {"eid",    Long,      4,  1},
    {"plano",  Single,    4,  1},
    {"dname",  Text,    255,  2},
    {"did",    Long,      4,  1},
    {"tid",    Long,      4,  1},
};

// 31. Split of a product food norm between meals.
const Field NORMS_POINT[] = {
    {"IDNP",      Long,      4, 17},
    {"id_norms",  Long,      4,  1},
    {"id_eating", Long,      4,  1},
    {"kol",       Single,    4,  1},
};

// 32. Work table that no part of the system reads or writes.
const Field PM_PRINT[] = {
    {"IDPMP",   Long,      4, 17},
    {"id",      Long,      4,  1},
    {"pname",   Memo,      0,  2},
    {"ename",   Text,    255,  2},
    {"nettto",  Single,    4,  1},
    {"bruttto", Single,    4,  1},
};

// 33. Work table of the automatic order: product need per dish and eater type before rounding.
const Field VREMAUTOZ[] = {
    {"IDVAZ",           Long,      4, 17},
    {"id",              Long,      4,  1},
    {"kol1",            Single,    4,  1},
    {"tid",             Long,      4,  1},
    {"id_card_recipes", Long,      4,  1},
    {"koltip",          Long,      4,  1},
    {"rule_okr",        Long,      4,  1},
};

// 34. Work table of the plan-menu analysis of products by dish.
const Field VREMANPROD[] = {
    {"IDVAPB", Long,      4, 17},
    {"pid",    Long,      4,  1},
    {"pname",  Memo,      0,  2},
    {"did",    Long,      4,  1},
    {"cid",    Long,      4,  1},
    {"cidpr",  Long,      4,  1},
};

// 35. A table that no part of the system reads or writes.
const Field SORT[] = {
    {"ID",      Long,      4, 17},
    {"id_card", Long,      4,  4},
    {"ide",     Long,      4,  4},
    {"sort",    Long,      4,  4},
};

// 36. Frying-fat log (never created).
const Field UCHZHIR[] = {
    {"IDuchzh",    Long,      4, 17},
    {"id_zhir",    Long,      4,  1},
    {"id_zhar",    Long,      4,  1},
    {"id_product", Long,      4,  1},
    {"id_sotrud",  Long,      4,  1},
    {"isCard",     Boolean,   1,  1},
    {"dnach",      Date,      4,  1},
    {"dcon",       Date,      4,  1},
    {"ocnach",     Memo,      0,  2},
    {"ockon",      Memo,      0,  2},
    {"ostzhir",    Double,    4,  1},
    {"utzhir",     Double,    4,  1},
};

// 37. Kinds of frying fat (never created).
const Field VIDZHIR[] = {
    {"IDzhir", Long,      4, 17},
    {"naim",   Memo,      0,  2},
};

// 38. Types of frying equipment (never created).
const Field TIPZHAR[] = {
    {"IDzhar", Long,      4, 17},
    {"naim",   Memo,      0,  2},
};

} // namespace later

const CatalogueRow kLaterTables[] = {
    {"STORAGES",           later::STORAGES,              "PrimaryKey", "+IDSS"},
    {"FNORMS",             later::FNORMS,                "PrimaryKey", "+IDF"},
    {"NAMETABLE",          later::NAMETABLE,             "PrimaryKey", "+IDNT"},
    {"VALUTA",             later::VALUTA,                "PrimaryKey", "+IDVAL"},
    {"MENUTR",             later::MENUTR,                "PrimaryKey", "+IDM"},
    {"MENUTM",             later::MENUTM,                "PrimaryKey", "+IDTM"},
    {"MENUTR_POINT",       later::MENUTR_POINT,          "PrimaryKey", "+IDMP"},
    {"MENUTR1",            later::MENUTR1,               "PrimaryKey", "+IDM1"},
    {"MENUTM1",            later::MENUTM1,               "PrimaryKey", "+IDTM1"},
    {"MENUTR_POINT1",      later::MENUTR_POINT1,         "PrimaryKey", "+IDMP1"},
    {"PLSTOIM",            later::PLSTOIM,               "PrimaryKey", "+IDPLS"},
    {"VREMTABLANALIZ",     later::VREMTABLANALIZ,        "PrimaryKey", "+IDvrem"},
    {"AVTZAK",             later::AVTZAK,                "PrimaryKey", "+IDAvt"},
    {"AVTZAK_POINT",       later::AVTZAK_POINT,          "PrimaryKey", "+IDAP"},
    {"AVTZAK1",            later::AVTZAK1,               "PrimaryKey", "+IDAv"},
    {"VREM_TAB",           later::VREM_TAB,              "PrimaryKey", "+IDVR"},
    {"ZAKAZ",              later::ZAKAZ,                 "PrimaryKey", "+IDZ"},
    {"CARD_VITAMIN",       later::CARD_VITAMIN,          "PrimaryKey", "+IDcv"},
    {"FNORMS_VIT",         later::FNORMS_VIT,            "PrimaryKey", "+idfv"},
    {"RECEPTUR",           later::RECEPTUR,              "PrimaryKey", "+ID"},
    {"ROOM",               later::ROOM,                  "PrimaryKey", "+idRoom"},
    {"ROOM_JUR",           later::ROOM_JUR,              "PrimaryKey", "+IDRJ"},
    {"OBORUDOV",           later::OBORUDOV,              "PrimaryKey", "+idObor"},
    {"VREMNABVED",         later::VREMNABVED,            "PrimaryKey", "+idvremved"},
    {"SEZON",              later::SEZON,                 "PrimaryKey", "+idSEZ"},
    {"SOBBLUD",            later::SOBBLUD,               "PrimaryKey", "+idSO"},
    {"VREM_OS",            later::VREM_OS,               "PrimaryKey", "+IDosvrem"},
    {"VREM_TAB_KOL",       later::VREM_TAB_KOL,          "PrimaryKey", "+IDtk"},
    {"RASPS_CALL",         later::RASPS_CALL,            "PrimaryKey", "+IDRC"},
    {"VREMTABLANALIZCALL", later::VREMTABLANALIZCALL,    "PrimaryKey", "+IDvrem"},
    {"NORMS_POINT",        later::NORMS_POINT,           "PrimaryKey", "+IDNP"},
    {"PM_PRINT",           later::PM_PRINT,              "PrimaryKey", "+IDPMP"},
    {"VREMAUTOZ",          later::VREMAUTOZ,             "PrimaryKey", "+IDVAZ"},
    {"VREMANPROD",         later::VREMANPROD,            "PrimaryKey", "+IDVAPB"},
    {"SORT",               later::SORT,                  "PrimaryKey", "+ID"},
    {"UCHZHIR",            later::UCHZHIR,               "PrimaryKey", "+IDuchzh"},
    {"VIDZHIR",            later::VIDZHIR,               "PrimaryKey", "+IDzhir"},
    {"TIPZHAR",            later::TIPZHAR,               "PrimaryKey", "+IDzhar"},
};
static_assert(std::size(kLaterTables) == kLaterTableCount);

constexpr int kCollectionTableNumber = 20;   // RECEPTUR

} // namespace

void DescribeLaterTable(int tableNumber, SchemaDescriptor& d)
{
    if (tableNumber < 1 || tableNumber > kLaterTableCount)
        return;
    kLaterTables[tableNumber - 1].describeInto(d);
    if (tableNumber == kCollectionTableNumber)
        SetCollectionFieldDefaults(d);
    else
        d.schemaFieldValues.clear();
}

void SetCollectionFieldDefaults(SchemaDescriptor& d)
{
    const QString collection = QStringLiteral("Сборник");
    d.schemaFieldValues = QVariantList{QString(""), collection, collection};
}
