/*
 * Fills a list control by the number of its list, either with items written out here or with the
 * rows of a query. A list number has to agree in three places: the query, the key field that
 * becomes the item data and the shown field that becomes the text. FillListStatement gives the
 * query with its values apart, FillListSql gives one part as text, and FillList reads the rows
 * into the control. Many queries take their values from the shared AppState, so the caller sets
 * those before asking for the list. A query that cannot be opened or read to its end raises
 * nothing here: the control keeps what it has got so far.
 */
#include "data/common/ListCatalogue.h"

#include "data/common/SqlLiterals.h"
#include "data/common/AppState.h"
#include "data/common/DbAccess.h"
#include "data/common/MenuTypeSeasons.h"
#include "platform/controls/ListTarget.h"
#include "platform/db/Database.h"
#include "platform/db/JetFunctions.h"
#include "platform/db/JetValue.h"

#include <QDate>
#include <cmath>
#include <limits>
#include <vector>

namespace {

// One item of a fixed list: its text as UTF-8 and the number stored as its item data.
struct FixedItem {
    const char* text;
    int data;
};

// Card name shown in dish lists: name, number in the collection and recipe number.
QString cardName(const QString& alias = QString())
{
    // In a join the alias ties the columns to their table; without one they stand bare.
    const QString p = alias.isEmpty() ? QString() : alias + QLatin1Char('.');
    // Jet's & takes Null as empty text, so a card without a number still shows its name. A card
    // "Каша" with number 12 and numrec 3 shows as "Каша 12 3".
    return p + QStringLiteral("cname & \" \" & ") + p + QStringLiteral("number & \" \" & ") + p + QStringLiteral("numrec");
}

// Menu type name with the season suffix chosen by `sezon`.
QString menuTypeWithSeason()
{
    return MenuTypeNameWithSeasonSql() + QStringLiteral(" AS ttname");
}

// A recipe row that is not of the given kind (Null counts as not set).
QString notSet(const QString& field)
{
    // A comparison with Null is not true in SQL, so "<>-1" alone would drop the rows where the
    // field was never set. The brackets keep the Or together when the condition is joined to
    // others with "and".
    return QStringLiteral("(") + field + QStringLiteral(" Is Null Or ") + field + QStringLiteral("<>-1)");
}

// The query of `listType`, the program-wide values and ids it takes standing as `?` marks; `p` gets
// them in their order.
QString catalogueQuery(int listType, int id1, int id2, const QString& filter, db::SqlParams& p)
{
    const AppState& s = appState();
    const QString cards = QStringLiteral("select *, ") + cardName() + QStringLiteral(" AS card_name from card_recipes");
    const QString menuDishJoin = QStringLiteral(
        "(card_recipes INNER JOIN output ON output.id_card_recipe = card_recipes.id) "
        "INNER JOIN type_eating ON output.id_type_eating = type_eating.id");
    // The dishes of a plan-menu are those with an output for an eater type of its menu type (id1); with an
    // eater-type filter (" and (...)" on type_eating, as a day-menu line's eater-type list has it), those
    // with an output for an eater type the filter offers.
    const QString servedTypes = filter.isEmpty()
                                    ? QStringLiteral(" where type_eating.id_type_menu=?")
                                    : QStringLiteral(" where type_eating.id in (select id from type_eating where not status=0") + filter +
                                          QStringLiteral(")");
    // Has to follow the choice made for servedTypes: the filtered form holds no `?` mark of its
    // own, so id1 must not be passed with it or the later values would move to the wrong marks.
    const db::SqlParams servedParams = filter.isEmpty() ? db::SqlParams{id1} : db::SqlParams{};
    switch (listType) {
    case 0: return QStringLiteral("select * from type_meal order by tname");
    case 1: return QStringLiteral("select * from type_eating where not status=0 order by shname");
    case 2: return QStringLiteral("select * from product_group order by pname");
    case 3: return QStringLiteral("select * from ed_izmer order by id");
    case 4: return QStringLiteral("select * from type_culinary order by cname");
    case 6: return QStringLiteral("select * from supplier order by sname");
    // The product lists read only what they show and keep: a catalogue of thousands of products is sorted
    // and read without the rest of its columns.
    case 7: return QStringLiteral("select id, pname from products order by pname");
    case 8:
        // A product may have several storage rows; distinct shows it once.
        return QStringLiteral("select distinct products.pname, products.id from products INNER JOIN storage ON "
                              "storage.id_product = products.id order by products.pname");
    case 9: return QStringLiteral("select * from eating");
    case 10:
        return QStringLiteral("select id, ") + cardName()
            + QStringLiteral(" AS card_name, id_type_meal from card_recipes order by cname, id_type_meal, id");
    case 11:
        p = {s.selectedId};
        return QStringLiteral("select * from days where id_type_menu=? order by id");
    case 12: return QStringLiteral("select distinct gname from norms order by gname");
    case 13:
        p = {id1};
        return QStringLiteral("select * from days where id_type_menu=?");
    case 14:
        // A union takes its column names from the first select, so the products' pname is read as
        // shname, the shown field of this list.
        return QStringLiteral("select id, shname from vitamin union all select id, pname from products where "
                              "id_product_group in (select id from product_group where pname like \"*витамин*\")");
    case 15:
        // The batches a store line chooses from come from the batch-balance service (StockBatchChoices).
        return QString();
    case 17:
        // The LEFT JOIN keeps orders that have no supplier; their text then has only the date and
        // the document number.
        return QStringLiteral("select orders.id, orders.odate & \" \" & supplier.sname & \"  №\" & orders.[№docum] AS ord "
                              "from orders LEFT JOIN supplier ON orders.id_supplier = supplier.id "
                              "where orders.status=-1 and orders.status1=0");
    case 18: return QStringLiteral("select * from type_eating where not status=0 order by shname");
    case 19: return QStringLiteral("select *, ") + menuTypeWithSeason() + QStringLiteral(" from type_menu order by tname");
    case 21:
        p = {s.dialogCategoryId};
        return cards + QStringLiteral(" where id_type_meal=? order by cname");
    case 22:
        p = {s.eaterListTypeMenuId};
        return QStringLiteral("select * from type_eating where not status=0 and id_type_menu=? order by shname");
    case 23: {
        QString rows = QStringLiteral("recipes.id_card_recipes=?");
        p = {s.presetId3};
        // A record being edited is left out of its own list; when it is being copied, the source
        // record may be offered too.
        if (!s.copyRecord) {
            rows += QStringLiteral(" and recipes.id<>?");
            p.emplace_back(s.currentRecordId);
        }
        // the rows' condition stands twice, and its values with it
        const db::SqlParams once = p;
        p.insert(p.end(), once.begin(), once.end());
        rows += QStringLiteral(" and ") + notSet(QStringLiteral("recipes.isVariant")) + QStringLiteral(" and ")
            + notSet(QStringLiteral("recipes.isComment"));
        // recipes.id_product refers to a product or, when isCard is -1, to a dish card. Each half
        // joins its own table and takes only its own rows, so a product and a card with equal ids
        // are not mixed up.
        return QStringLiteral("select recipes.id, products.pname from recipes INNER JOIN products ON products.id = "
                              "recipes.id_product where ")
            + rows + QStringLiteral(" and ") + notSet(QStringLiteral("recipes.isCard"))
            + QStringLiteral(" union all select recipes.id, card_recipes.cname from recipes INNER JOIN card_recipes ON "
                             "card_recipes.id = recipes.id_product where ")
            + rows + QStringLiteral(" and recipes.isCard=-1");
    }
    case 24:
        p = {s.currentRecordId};
        return QStringLiteral("select comment from recipes where id=?");
    case 26: return QStringLiteral("select * from STORAGES");
    case 27:
        p = {s.documentTypeMenuStatus};
        return QStringLiteral("select *, ") + menuTypeWithSeason() + QStringLiteral(" from type_menu where status=? order by tname");
    case 28: return QStringLiteral("select ") + cardName() + QStringLiteral(" AS card_name, id from card_recipes order by cname");
    case 30:
        p = {s.searchWindowCode};
        return QStringLiteral("select * from NAMETABLE where nomTable=?");
    case 33: return QStringLiteral("select *, ") + menuTypeWithSeason() + QStringLiteral(" from type_menu where status_diet=-1");
    case 34: return cards + QStringLiteral(" order by cname");
    case 35:
    case 36: {
        QString sql = QStringLiteral("select card_recipes.*, ") + cardName(QStringLiteral("card_recipes"))
            + QStringLiteral(" AS card_name from card_recipes INNER JOIN complect ON card_recipes.id = "
                             "complect.id_card_recipes where id_type_menu=?");
        p = {s.eaterListTypeMenuId};
        // List 36 is list 35 narrowed to one dish category; its value goes second because its mark
        // does.
        if (listType == 36) {
            sql += QStringLiteral(" and id_type_meal=?");
            p.emplace_back(s.dialogCategoryId);
        }
        return sql + QStringLiteral(" order by card_recipes.cname");
    }
    case 37:
        p = {s.inputCategoryId};
        return cards + QStringLiteral(" where id_type_meal=? order by cname");
    case 38: return QStringLiteral("select * from RECEPTUR");
    case 39: return QStringLiteral("select *, \"№\" & nom & \" от \" & ddate AS f from day_menu order by ddate");
    case 41:
        p = {id2};
        // The two constant selects give a row for each row of type_eating, and the plain union
        // folds them into one apiece. The ids -1 and 0 put these choices before the eater types
        // with positive ids when sorted by id.
        return QStringLiteral("select \"Все довольствующиеся\" AS shname, -1 AS id from type_eating "
                              "union select \"По типам довольствующихся\" AS shname, 0 AS id from type_eating "
                              "union select distinct type_eating.shname, type_eating.id from MENUTR_POINT1 INNER JOIN "
                              "type_eating ON MENUTR_POINT1.id_type_eating = type_eating.id where MENUTR_POINT1.IDM1=? order by id");
    case 42:
        p = {s.currentDayMenuId};
        return QStringLiteral("select MENUTR.IDM, MENUTR.[date] & \" (\" & IIf(MENUTR.status=0,\"Черновик\",\"Утверждено\") "
                              "& \")\" AS ddf from MENUTM INNER JOIN MENUTR ON MENUTR.IDM = MENUTM.IDM "
                              "where MENUTM.id_day_menu=? order by MENUTR.status");
    case 43:
        p = {s.lineProductIdForm1};
        return QStringLiteral("select [replace].id_product_replace, products.pname from products INNER JOIN [replace] ON "
                              "products.id = [replace].id_product where products.id=?");
    case 45:
        // The values follow the marks from left to right: the category first, then the card to
        // leave out.
        p = {s.inputCategoryId, s.inputExcludedCardId};
        return cards + QStringLiteral(" where id_type_meal=? and id<>? order by cname");
    case 46: {
        const QString rows = QStringLiteral("recipes.id_card_recipes=? and recipes.id<>?");
        // The same condition stands in both halves of the union, so its pair of values is given
        // twice.
        p = {s.presetId3, s.currentRecordId, s.presetId3, s.currentRecordId};
        return QStringLiteral("select recipes.id, products.pname from recipes INNER JOIN products ON products.id = "
                              "recipes.id_product where ")
            + rows
            + QStringLiteral(" union all select recipes.id, card_recipes.cname from recipes INNER JOIN card_recipes ON "
                             "card_recipes.id = recipes.id_product where ")
            + rows;
    }
    case 49:
        p = {id1};
        return QStringLiteral("select id, pname from products where id<>? order by pname");
    case 51:
        p = {id1};
        return QStringLiteral("select * from type_eating where id<>? and not status=0");
    case 52:
        p = servedParams;
        // A dish has an output row for each eater type it is made for, so distinct is needed to
        // list it once. Jet sorts a distinct query only by expressions it selects, which is why
        // the whole card name expression is repeated in the order by instead of its alias.
        return QStringLiteral("select distinct card_recipes.id, ") + cardName(QStringLiteral("card_recipes"))
            + QStringLiteral(" AS card_name, card_recipes.id_type_meal from ") + menuDishJoin
            + servedTypes + QStringLiteral(" order by ")
            + cardName(QStringLiteral("card_recipes")) + QStringLiteral(", card_recipes.id_type_meal, card_recipes.id");
    case 53:
        p = servedParams;
        // The category's mark comes after the one servedTypes may hold, so its value is added
        // last: {id1, category} without a filter, {category} with one.
        p.emplace_back(s.dialogCategoryId);
        return QStringLiteral("select distinct card_recipes.id, ") + cardName(QStringLiteral("card_recipes"))
            + QStringLiteral(" AS card_name from ") + menuDishJoin + servedTypes
            + QStringLiteral(" and card_recipes.id_type_meal=? order by ") + cardName(QStringLiteral("card_recipes"));
    case 54:
        p = servedParams;
        // Jet wants nested joins in brackets, hence those around menuDishJoin before type_meal is
        // joined to it.
        return QStringLiteral("select distinct type_meal.tname, type_meal.id from (") + menuDishJoin
            + QStringLiteral(") INNER JOIN type_meal ON card_recipes.id_type_meal = type_meal.id") + servedTypes
            + QStringLiteral(" order by type_meal.tname");
    case 55:
        p = {s.selectedId, id1};
        return QStringLiteral("select * from days where id_type_menu=? and id<>? order by id");
    case 56: return QStringLiteral("select * from VIDZHIR");
    case 57: return QStringLiteral("select * from TIPZHAR");
    case 58: return QStringLiteral("select * from ROOM order by Name");
    case 59: return QStringLiteral("select * from OBORUDOV order by Naim");
    // The filter is put in as SQL text, not as a value, and has to begin with " and" to continue
    // the where clause.
    case 60: return QStringLiteral("select * from type_eating where not status=0") + filter + QStringLiteral(" order by shname");
    case 61:
        p = {s.documentTypeMenuStatus, s.savedTypeMenuId};
        return QStringLiteral("select *, ") + menuTypeWithSeason() + QStringLiteral(" from type_menu where status=? and id<>? order by tname");
    case 62: return QStringLiteral("select * from otdelenia");
    default: return QString();   // 5, 16, 20, 25, 29, 31, 32, 40, 44, 47, 48, 50: no query
    }
}

QString keyField(int listType)
{
    // The name must be a column the query of the same number returns, since FillList looks it up
    // in the result. A new query whose key is not "id" needs its own case here, or its items keep
    // no key.
    switch (listType) {
    case 12: return QStringLiteral("gname");
    case 15: return QStringLiteral("d.id");
    case 26: return QStringLiteral("IDSS");
    case 30: return QStringLiteral("IDNT");
    case 42: return QStringLiteral("IDM");
    case 43: return QStringLiteral("id_product_replace");
    case 56: return QStringLiteral("idzhir");
    case 57: return QStringLiteral("idzhar");
    case 58: return QStringLiteral("idRoom");
    case 59: return QStringLiteral("idObor");
    case 62: return QStringLiteral("ido");
    case 5: case 16: case 20: case 25: case 29: case 31: case 32: case 40: case 44: case 47:
        return QString();
    default: return QStringLiteral("id");
    }
}

QString shownField(int listType)
{
    // Where the query builds the text, the name here is its alias, such as card_name, ttname, ord
    // or ddf; renaming one in the query without the other leaves the rows with empty text.
    switch (listType) {
    case 0: case 54: return QStringLiteral("tname");
    case 1: case 14: case 18: case 22: case 41: case 51: case 60: return QStringLiteral("shname");
    case 2: case 7: case 8: case 23: case 43: case 46: case 49: return QStringLiteral("pname");
    case 3: case 9: return QStringLiteral("ename");
    case 4: return QStringLiteral("cname");
    case 6: return QStringLiteral("sname");
    case 10: case 21: case 28: case 34: case 35: case 36: case 37: case 45: case 52: case 53:
        return QStringLiteral("card_name");
    case 11: case 13: case 55: return QStringLiteral("dname");
    case 12: return QStringLiteral("gname");
    case 15: return QStringLiteral("storname1");
    case 17: return QStringLiteral("ord");
    case 19: case 27: case 33: case 61: return QStringLiteral("ttname");
    case 24: return QStringLiteral("comment");
    case 26: return QStringLiteral("name");
    case 30: return QStringLiteral("namePole");
    case 38: return QStringLiteral("namesh");
    case 39: return QStringLiteral("f");
    case 42: return QStringLiteral("ddf");
    case 56: case 57: case 62: return QStringLiteral("naim");
    case 58: return QStringLiteral("Name");
    case 59: return QStringLiteral("Naim");
    default: return QString();   // no shown field
    }
}

bool isTrue(const QVariant& value)
{
    // A value that gives no number counts as false; Jet's -1 for True counts as true, like any
    // other number but 0.
    const auto n = db::JetValue::toNumber(value);
    return n && *n != 0.0;
}

bool storeAccounting()
{
    return StoreAccountingOn();
}

// The item data a key field's value gives: the number its text begins with, as Val reads it (blanks
// skipped), 0 when the text begins with none.
int keyNumber(const QVariant& value)
{
    // Whole numbers, as keys mostly are, need no reading.
    if (value.typeId() == QMetaType::Int)
        return value.toInt();
    // A key that does not fit an int gives 0 rather than a cut-off number that could match another
    // row: 3000000000 becomes 0.
    if (value.typeId() == QMetaType::LongLong) {
        const qint64 whole = value.toLongLong();
        return whole < std::numeric_limits<int>::min() || whole > std::numeric_limits<int>::max() ? 0 : int(whole);
    }
    const double v = db::JetFunctions::val(db::JetValue::toText(value));
    if (!std::isfinite(v))
        return 0;
    // Halves go to the even neighbour, as Jet rounds them: 2.5 gives 2 and 3.5 gives 4.
    const double r = db::JetValue::roundHalfEven(v);
    // Checked before the cast, because converting a double outside the range of int is undefined
    // in C++.
    if (r < std::numeric_limits<int>::min() || r > std::numeric_limits<int>::max())
        return 0;
    return static_cast<int>(r);
}

// The items of a fixed list; false when `listType` is none.
bool fixedList(int listType, std::vector<std::pair<QString, int>>& items)
{
    // Appends to what is there, so a case may call it more than once to build a list in steps.
    auto add = [&items](std::initializer_list<FixedItem> list) {
        for (const FixedItem& i : list)
            items.emplace_back(QString::fromUtf8(i.text), i.data);
    };
    switch (listType) {
    case 5: add({{"час.", 1}, {"сут.", 2}, {"нед.", 3}, {"мес.", 4}, {"г.", 5}}); return true;
    case 16: add({{"Администратор", 0}, {"Оператор", 1}, {"Пользователь", 2}}); return true;
    case 20:
        add({{"категориям блюд", 1}});
        // The second choice is offered only when the organisation row has eatings set, so this
        // fixed list reads the database each time it is filled.
        if (isTrue(DbLookupValue(QStringLiteral("select * from INF;"), QStringLiteral("eatings"))))
            add({{"приемам пищи", 2}});
        return true;
    case 25: add({{"целых (1)", 1}, {"десятых (1,5)", 2}, {"сотых (1,55)", 3}, {"тысячных (1,555)", 4}}); return true;
    case 29: add({{"Вперед", 0}, {"Назад", 1}}); return true;
    case 32: add({{"Основная", 1}}); return true;   // 1: the mark of the base currency
    case 40: add({{"Все", 0}, {"Недостаток", 1}, {"В достатке", 2}}); return true;
    case 44: add({{"По приемам пищи", 0}, {"По категориям блюд", 1}}); return true;
    case 101:
        add({{"Меню-требование №299", 1}, {"Меню-требование №299-мех", 0}, {"Меню-требование по ОКУД 0504202", 2}});
        return true;
    case 102:
        for (int day = 1; day <= 31; ++day)
            items.emplace_back(QString::number(day), day);
        return true;
    case 103:
        // The data counts months from 0, unlike the days of list 102, whose data is the day
        // itself: March is 2, while day 2 is 2.
        add({{"Январь", 0}, {"Февраль", 1}, {"Март", 2}, {"Апрель", 3}, {"Май", 4}, {"Июнь", 5}, {"Июль", 6},
             {"Август", 7}, {"Сентябрь", 8}, {"Октябрь", 9}, {"Ноябрь", 10}, {"Декабрь", 11}});
        return true;
    case 250: add({{"СанПиН 2.3/2.4.3590-20", 3}, {"СанПиН 2.3/2.4.3590-20 (ред. 23г)", 4}}); return true;
    case 251: add({{"Детский сад", 0}, {"Школа", 1}}); return true;
    case 252:
        // The numbers depend on the store accounting: the planned product price is 1 with it and 0
        // without it. Code that reads or keeps the chosen number has to take the same setting into
        // account.
        if (storeAccounting())
            add({{"По последней поставке", 0}, {"По плановой цене продуктов", 1}, {"По плановой цене тех.карт", 2}});
        else
            add({{"По плановой цене продуктов", 0}, {"По плановой цене тех.карт", 1}});
        return true;
    case 253:
        for (const auto& season : SeasonChoices())
            items.push_back(season);
        return true;
    case 254:
        // Numbered as the first items of list 252 in either setting, so the same number means the
        // same price source in both lists.
        if (storeAccounting())
            add({{"По последней поставке", 0}, {"По плановой цене продуктов", 1}});
        else
            add({{"По плановой цене продуктов", 0}});
        return true;
    case 255: add({{"Брутто", 0}, {"Нетто", 1}, {"Брутто/Нетто", 2}}); return true;
    // Tells FillList to go on to the query of this number.
    default: return false;
    }
}

// A bound on the rows read into one control, so that the reading loop ends whatever the recordset
// reports.
constexpr int kMaxRows = 1000001;

}  // namespace

ListStatement FillListStatement(int listType, int id1, int id2, const QString& filter)
{
    ListStatement st;
    // Outside 0 to 62 there is no query and the statement stays empty, which FillList takes as
    // nothing to read. The fixed lists from 101 up are such numbers.
    if (listType >= 0 && listType <= 62)
        st.sql = catalogueQuery(listType, id1, id2, filter, st.params);
    return st;
}

QString FillListSql(int listType, int part, int id1, int id2, const QString& filter)
{
    if (listType < 0 || listType > 62)
        return QString();
    switch (part) {
    // Only this part depends on the ids, the filter and the AppState values; the field names
    // follow from listType alone.
    case ListSqlQuery: {
        const ListStatement st = FillListStatement(listType, id1, id2, filter);
        return QStringLiteral("") + db::FillJetParameters(st.sql, st.params);
    }
    case ListSqlKeyField: return QStringLiteral("") + keyField(listType);
    case ListSqlShownField: return QStringLiteral("") + shownField(listType);
    default: return QStringLiteral("");
    }
}

void FillList(ListTarget& ctl, int listType, bool keepItems, int id1, bool useExtra, int id2, const QString& filter)
{
    if (!keepItems)
        ctl.clearListItems();

    std::vector<std::pair<QString, int>> fixed;
    // Fixed lists come first and return, so they are filled without a recordset, and id1, id2 and
    // the filter have no effect on them.
    if (fixedList(listType, fixed)) {
        for (const auto& [text, data] : fixed) {
            ctl.addListItem(text);
            // The data goes to the last item, so this relies on the control having put the new
            // text at the end.
            ctl.setListItemData(ctl.listItemCount() - 1, data);
        }
        return;
    }
    if (listType == ListNone)
        return;

    // Without useExtra, id2 and the filter are dropped even if the caller gave them. The statement
    // is built before the database is checked, as it needs only the values in memory.
    const ListStatement st = FillListStatement(listType, id1, useExtra ? id2 : 0, useExtra ? filter : QString());
    // Added before the query is run, so it stands ahead of the stores and is there even when no
    // store can be read. Its data 0 stands for no single store.
    if (listType == ListStores && appState().fillListAllStores) {
        ctl.addListItem(QStringLiteral("Все склады"));
        ctl.setListItemData(ctl.listItemCount() - 1, 0);
    }
    db::Database* database = currentDatabase();
    if (st.sql.isEmpty() || !database)
        return;
    // Read once, front to back, as the rows come: a list of thousands of products is not kept twice.
    std::unique_ptr<db::Recordset> rs;
    try {
        rs = database->openRecordset(st.sql, db::RecordsetType::ForwardOnly, st.params);
    } catch (...) {
        // A query that cannot be opened leaves the list without rows; the caller gets no sign of
        // it.
        return;
    }
    // The shown and the key field are found once for the whole list, not on every row.
    const auto columnOf = [&rs](const QString& name) {
        try {
            return rs->field(name).index();
        } catch (...) {
            // A name the result does not have gives -1, which the loop below tests before reading.
            // The rows are still added then, with empty text or without a key.
            return -1;
        }
    };
    const int shown = columnOf(FillListSql(listType, ListSqlShownField));
    const int key = columnOf(FillListSql(listType, ListSqlKeyField));
    // The outer try covers the moves between rows: if one fails, reading stops, the items added so
    // far stay and the recordset is still closed below.
    try {
        for (int row = 0; row < kMaxRows && rs && !rs->eof(); ++row) {
            QString text;
            // A value that cannot be read costs only its own text. The row is still added, so the
            // key set next belongs to this item and not to the one before.
            try {
                if (shown >= 0)
                    text = db::JetValue::toText(rs->value(shown));
            } catch (...) {
                text.clear();
            }
            ctl.addListItem(text);
            // A key field the query does not give leaves the item data at 0.
            if (key >= 0)
                try {
                    // Failures are swallowed here so that moveNext is still reached; one
                    // unreadable key leaves its item without data and the rest of the list goes
                    // on.
                    ctl.setListItemData(ctl.listItemCount() - 1, keyNumber(rs->value(key)));
                } catch (...) {
                }
            rs->moveNext();
        }
    } catch (...) {
    }
    CloseRecordset(rs);
}
