/*
 * Describes the store documents as data and writes the queries that read them. buildKinds fills
 * one StoreKind per document: its tables, header fields and line columns; the list is built once
 * and storeKind hands out pointers into it. storeLineCells finds the product, quantity, sum and
 * other cells by field name, so its callers need not know column positions. headerQuery and
 * lineQuery give SQL text with its parameters and leave running it to the caller. The names in the
 * definitions and the names the queries return have to be changed together.
 */
#include "logic/stock/StoreDocumentKinds.h"

#include "data/common/DbAccess.h"
#include "data/common/ListCatalogue.h"

namespace {

using F = HeaderFieldDef;
using C = LineColumnDef;

// The money captions carry the current currency's short name; "%1" stands for it.
QString money(const QString& caption)
{
    // Only the placeholder is added here. The kinds are built once and kept, so a currency name
    // written into the caption would stay after the current currency changed; currencyShortName
    // gives the name to put in.
    return caption + QStringLiteral(", %1");
}

// A column's place in its list is the index that storeLineCells reports. Each list opens with a
// column without caption or field, which puts the first real column at 1, where the print data
// expects the product name. Inserting or moving a column shifts every index after it.
std::vector<StoreKind> buildKinds()
{
    std::vector<StoreKind> kinds;

    // The only kind without a date field. StoreDocumentName tests for exactly that and gives it no
    // name.
    StoreKind norms;
    norms.code = StoreKindFoodNorms;
    norms.caption = QStringLiteral("Нормы питания");
    norms.headerTable = QStringLiteral("norms");
    norms.linesTable = QStringLiteral("NORMS_POINT");
    norms.lineLink = QStringLiteral("id_norms");
    norms.lineKey = QStringLiteral("IDNP");
    norms.lineCode = 67;
    norms.fields = {
        F{QStringLiteral("Тип довольствующихся"), 1, QStringLiteral("id_type_eating"), ListEaterTypes, false, 1, 0},
        F{QStringLiteral("Группа продуктов"), 1, QStringLiteral("gname"), ListNormGroups, false, 0, 0},
        F{QStringLiteral("Норма по группе продуктов"), 0, QStringLiteral("norm"), 0, false, 1, 2},
        F{QStringLiteral("Продукт"), 1, QStringLiteral("id_product"), ListProducts, false, 2, 0},
    };
    // These names come from joined tables: the meal's name from eating, the quantity and the key
    // from NORMS_POINT, as lineQuery reads them.
    norms.columns = {
        C{QString(), QString(), 0, 0, 0},
        C{QStringLiteral("Прием пищи"), QStringLiteral("ename"), 2000, 2, 0},
        C{QStringLiteral("Норма по приему пищи"), QStringLiteral("kol"), 800, 3, 2},
        C{QStringLiteral("id"), QStringLiteral("IDNP"), 0, 0, 0},
    };
    kinds.push_back(norms);

    StoreKind dayMenu;
    dayMenu.code = StoreKindDayMenu;
    dayMenu.caption = QStringLiteral("Меню на день");
    dayMenu.headerTable = QStringLiteral("day_menu");
    dayMenu.dateField = QStringLiteral("ddate");
    dayMenu.linesTable = QStringLiteral("day_menu_point");
    dayMenu.lineLink = QStringLiteral("id_day_menu");
    dayMenu.lineKey = QStringLiteral("id");
    dayMenu.lineCode = 17;
    // «Номер» is entry 0 of the fields in each kind that sets this index, so it has to stay first
    // in those lists.
    dayMenu.numberField = 0;
    // The field st is not stored with the day menu: headerQuery computes its text from the status
    // of the menu type, so the name exists only in that query's result.
    dayMenu.fields = {
        F{QStringLiteral("Номер"), 0, QStringLiteral("nom"), 20, false, 2, 0},
        F{QStringLiteral("Дата"), 3, QStringLiteral("ddate"), 0, false, 1, 0},
        F{QStringLiteral("Тип меню"), 4, QStringLiteral("idd_tm"), 0, true, 1, 0},
        F{QStringLiteral("Формируем по:"), 0, QStringLiteral("st"), 0, true, 0, 0},
    };
    // Columns 3 and 6 change with the grouping and the price basis (the day-menu lines set them).
    dayMenu.columns = {
        C{QString(), QString(), 0, 0, 0},
        // The shares of the width leave «Сумма», which the day menu's total adds, in view at the window's
        // opening size.
        C{QStringLiteral("Тип довольствующихся"), QStringLiteral("tt"), 1500, 8, 0},
        C{QStringLiteral("Количество"), QStringLiteral("quantity"), 400, 12, 2},
        C{QStringLiteral("Категория блюда"), QStringLiteral("tname"), 2000, 10, 0},
        C{QStringLiteral("Блюдо"), QStringLiteral("ccname"), 200, 6, 0},
        C{QStringLiteral("Выход, г"), QStringLiteral("out"), 500, 12, 2},
        C{money(QStringLiteral("Стоимость")), QStringLiteral("sum"), 1000, 10, 2, true},
        C{money(QStringLiteral("Сумма")), QStringLiteral("summ"), 1000, 11, 2, true},
        C{QStringLiteral("Жиры, г"), QStringLiteral("fatt"), 500, 12, 2},
        C{QStringLiteral("Белки, г"), QStringLiteral("proteinn"), 500, 12, 2},
        C{QStringLiteral("Углеводы, г"), QStringLiteral("carbohydd"), 500, 10, 2},
        C{QStringLiteral("Калорийность, ккал"), QStringLiteral("caloriess"), 500, 10, 2},
        C{QStringLiteral("В1, мг"), QStringLiteral("b11"), 500, 12, 2},
        C{QStringLiteral("В2, мг"), QStringLiteral("b22"), 500, 12, 2},
        C{QStringLiteral("С, мг"), QStringLiteral("ccc"), 500, 12, 2},
        C{QStringLiteral("Са, мг"), QStringLiteral("caa"), 500, 12, 2},
        C{QStringLiteral("Fe, мг"), QStringLiteral("fee"), 500, 12, 2},
        C{QStringLiteral("id1"), QStringLiteral("te.id"), 0, 0, 0},
        C{QStringLiteral("id"), QStringLiteral("dmp.id"), 0, 0, 0},
    };
    kinds.push_back(dayMenu);

    // An expense line does not name its product itself. It points to a batch in storage, and
    // product, unit, store and receipt number are reached through that batch.
    StoreKind expense;
    expense.code = StoreKindExpense;
    expense.caption = QStringLiteral("Расход");
    expense.headerTable = QStringLiteral("expence_docum");
    expense.dateField = QStringLiteral("ddate");
    expense.timeField = QStringLiteral("dtime");
    expense.linesTable = QStringLiteral("expense");
    expense.lineLink = QStringLiteral("id_expence_docum");
    expense.lineKey = QStringLiteral("id");
    expense.lineCode = 22;
    expense.numberField = 0;
    expense.fields = {
        F{QStringLiteral("Номер"), 0, QStringLiteral("№docum"), 20, false, 2, 0},
        F{QStringLiteral("Дата"), 3, QStringLiteral("ddate"), 0, false, 1, 0},
        F{QStringLiteral("Время"), 6, QStringLiteral("dtime"), 0, false, 1, 0},
    };
    // Several joined tables have columns of the same name, so these fields carry the table's
    // alias: s.id is the batch, ed.id the document and ex.id the line. The aliases must be those
    // used in lineQuery.
    expense.columns = {
        C{QString(), QString(), 0, 0, 0},
        C{QStringLiteral("Продукт"), QStringLiteral("pname"), 2000, 8, 0},
        C{QStringLiteral("Количество"), QStringLiteral("ex.quantity"), 800, 8, 2},
        C{QStringLiteral("Ед.изм."), QStringLiteral("e.ename"), 500, 8, 0},
        C{money(QStringLiteral("Цена")), QStringLiteral("cost"), 1000, 8, 1, true},
        C{money(QStringLiteral("Сумма")), QStringLiteral("summ"), 1000, 8, 1, true},
        C{QStringLiteral("Тип довольствующихся"), QStringLiteral("tt"), 1000, 8, 0},
        C{QStringLiteral("№ поставки"), QStringLiteral("docum"), 800, 8, 0},
        C{QStringLiteral("Склад"), QStringLiteral("name"), 800, 8, 1},
        C{QStringLiteral("id"), QStringLiteral("s.id"), 0, 0, 0},
        C{QStringLiteral("id"), QStringLiteral("ed.id"), 0, 0, 0},
        C{QStringLiteral("id"), QStringLiteral("ex.id"), 0, 0, 0},
    };
    kinds.push_back(expense);

    StoreKind receipt;
    receipt.code = StoreKindReceipt;
    receipt.caption = QStringLiteral("Приход");
    receipt.headerTable = QStringLiteral("receipt");
    receipt.dateField = QStringLiteral("rdate");
    receipt.timeField = QStringLiteral("rtime");
    // A receipt's lines are the batches themselves, kept in storage and linked by id_receipt. The
    // key of a line is therefore also the key of the batch that expenses and write-offs draw on.
    receipt.linesTable = QStringLiteral("storage");
    receipt.lineLink = QStringLiteral("id_receipt");
    receipt.lineKey = QStringLiteral("id");
    receipt.lineCode = 19;
    receipt.numberField = 0;
    receipt.fields = {
        F{QStringLiteral("Номер"), 0, QStringLiteral("№docum"), 20, false, 2, 0},
        F{QStringLiteral("Дата"), 3, QStringLiteral("rdate"), 0, false, 1, 0},
        F{QStringLiteral("Время"), 6, QStringLiteral("rtime"), 0, false, 1, 0},
        F{QStringLiteral("Поставщик"), 1, QStringLiteral("id_supplier"), ListSuppliers, false, 0, 0},
        F{QStringLiteral("№ накладной поставщика"), 0, QStringLiteral("nomerNaklText"), 20, false, 0, 0},
    };
    // The sums the receipt's total adds stand beside the quantity and the price they are made of, in
    // view at the window's opening size; the batch's dates and papers follow them.
    receipt.columns = {
        C{QString(), QString(), 0, 0, 0},
        C{QStringLiteral("Продукт"), QStringLiteral("pname"), 2000, 8, 0},
        C{QStringLiteral("Количество"), QStringLiteral("quantity"), 800, 12, 1},
        C{QStringLiteral("Ед.изм."), QStringLiteral("ename"), 500, 12, 0},
        C{money(QStringLiteral("Цена")), QStringLiteral("cost"), 500, 12, 1, true},
        C{money(QStringLiteral("Сумма")), QStringLiteral("sum"), 1000, 10, 1, true},
        C{money(QStringLiteral("Сумма с НДС")), QStringLiteral("sum_NDS"), 1000, 10, 1, true},
        C{QStringLiteral("Температура хранения, °C"), QStringLiteral("temphr"), 500, 8, 1},
        C{QStringLiteral("Срок реализации"), QStringLiteral("date_realization1"), 1000, 8, 2},
        C{QStringLiteral("Дата выработки"), QStringLiteral("date_izg"), 500, 8, 0},
        C{QStringLiteral("Изготовитель"), QStringLiteral("izg"), 500, 8, 0},
        C{QStringLiteral("Номер документа, подтверждающего безопасность"), QStringLiteral("nom_sert"), 500, 8, 0},
        C{QStringLiteral("Склад"), QStringLiteral("name"), 1000, 10, 0},
        C{QStringLiteral("id"), QStringLiteral("r.id"), 0, 0, 0},
        C{QStringLiteral("id"), QStringLiteral("s.id"), 0, 0, 0},
    };
    kinds.push_back(receipt);

    // Like an expense, a write-off reaches the product through a batch, but its lines carry a
    // reason in place of the eater type.
    StoreKind writeOff;
    writeOff.code = StoreKindWriteOff;
    writeOff.caption = QStringLiteral("Списание");
    writeOff.headerTable = QStringLiteral("spisanie");
    writeOff.dateField = QStringLiteral("wdate");
    writeOff.timeField = QStringLiteral("wtime");
    writeOff.linesTable = QStringLiteral("spisanie_point");
    writeOff.lineLink = QStringLiteral("id_spisanie");
    writeOff.lineKey = QStringLiteral("id");
    writeOff.lineCode = 21;
    writeOff.numberField = 0;
    writeOff.fields = {
        F{QStringLiteral("Номер"), 0, QStringLiteral("№docum"), 20, false, 2, 0},
        F{QStringLiteral("Дата"), 3, QStringLiteral("wdate"), 0, false, 1, 0},
        F{QStringLiteral("Время"), 6, QStringLiteral("wtime"), 0, false, 1, 0},
    };
    // The batch key s.id is not among these columns, so storeLineCells reports no batch cell for a
    // write-off; sp.id is the document and spp.id the line.
    writeOff.columns = {
        C{QString(), QString(), 0, 0, 0},
        C{QStringLiteral("Продукт"), QStringLiteral("pname"), 2000, 8, 0},
        C{QStringLiteral("Количество"), QStringLiteral("spp.quantity"), 800, 8, 2},
        C{QStringLiteral("Ед.изм."), QStringLiteral("ename"), 500, 8, 0},
        C{money(QStringLiteral("Цена")), QStringLiteral("cost"), 1000, 8, 1, true},
        C{money(QStringLiteral("Сумма")), QStringLiteral("summ"), 1000, 8, 1, true},
        C{QStringLiteral("Причина"), QStringLiteral("why"), 1000, 8, 0},
        C{QStringLiteral("Склад"), QStringLiteral("name"), 1000, 8, 1},
        C{QStringLiteral("id"), QStringLiteral("sp.id"), 0, 0, 0},
        C{QStringLiteral("id"), QStringLiteral("spp.id"), 0, 0, 0},
    };
    kinds.push_back(writeOff);

    // An order has a date but no time, and its lines name product, unit and store directly: no
    // batch exists for them to point to.
    StoreKind order;
    order.code = StoreKindOrder;
    order.caption = QStringLiteral("Заказ");
    order.headerTable = QStringLiteral("orders");
    order.dateField = QStringLiteral("odate");
    order.linesTable = QStringLiteral("order_point");
    order.lineLink = QStringLiteral("id_orders");
    order.lineKey = QStringLiteral("id");
    order.lineCode = 20;
    order.numberField = 0;
    order.fields = {
        F{QStringLiteral("Номер"), 0, QStringLiteral("№docum"), 20, false, 2, 0},
        F{QStringLiteral("Дата"), 3, QStringLiteral("odate"), 0, false, 1, 0},
        F{QStringLiteral("Поставщик"), 1, QStringLiteral("id_supplier"), ListSuppliers, false, 0, 0},
        F{QStringLiteral("Поставка по заказу"), 2, QStringLiteral("status1"), 0, false, 0, 0},
    };
    order.columns = {
        C{QString(), QString(), 0, 0, 0},
        C{QStringLiteral("Продукт"), QStringLiteral("pname"), 2000, 8, 0},
        C{QStringLiteral("Количество"), QStringLiteral("quantity"), 800, 8, 2},
        C{QStringLiteral("Ед.изм."), QStringLiteral("ename"), 500, 8, 0},
        C{money(QStringLiteral("Цена")), QStringLiteral("cost"), 1000, 8, 1, true},
        C{money(QStringLiteral("Сумма")), QStringLiteral("sum"), 1000, 8, 1, true},
        C{QStringLiteral("Склад"), QStringLiteral("name"), 800, 8, 0},
        C{QStringLiteral("id"), QStringLiteral("o.id"), 0, 0, 0},
        C{QStringLiteral("id"), QStringLiteral("op.id"), 0, 0, 0},
    };
    kinds.push_back(order);
    return kinds;
}

const std::vector<StoreKind>& kinds()
{
    // Built on first use and not changed afterwards, which keeps the pointers given by storeKind
    // valid for as long as the program runs.
    static const std::vector<StoreKind> all = buildKinds();
    return all;
}

}  // namespace

// Gives null for a code that has no kind, so the result has to be tested before use, as
// storeLineCells and headerQuery do.
const StoreKind* storeKind(int code)
{
    for (const StoreKind& k : kinds())
        if (k.code == code)
            return &k;
    return nullptr;
}

const std::vector<int>& storeKindCodes()
{
    // Written out apart from buildKinds: a kind added there does not appear in this list until its
    // code is added here too.
    static const std::vector<int> codes = {8, 11, 22, 24, 25, 28};
    return codes;
}

// For an unknown code, and for a cell the kind does not have, the defaults of StoreLineCells
// stand.
StoreLineCells storeLineCells(int code)
{
    StoreLineCells cells;
    const StoreKind* kind = storeKind(code);
    if (!kind)
        return cells;
    // A field may be named with its table's alias ("ex.quantity").
    const auto is = [](const QString& field, QLatin1String name) {
        // The dot is what keeps names apart: "ex.quantity" ends with ".quantity" and matches
        // "quantity", while "pname", "ename" and "tname" do not match "name" and so are not taken
        // for the store.
        return field == name || field.endsWith(QLatin1Char('.') + name);
    };
    // A later match replaces an earlier one. The day menu has both sum, at 6, and summ, at 7, and
    // the loop ends with 7, the «Сумма» column. In a receipt sum_NDS matches neither name, so the
    // sum stays at 5, the one without tax.
    for (int k = 0; k < int(kind->columns.size()); ++k) {
        const QString& field = kind->columns[k].field;
        if (is(field, QLatin1String("pname")))
            cells.name = k;
        else if (is(field, QLatin1String("quantity")))
            cells.quantity = k;
        else if (is(field, QLatin1String("ename")))
            cells.unit = k;
        else if (is(field, QLatin1String("cost")))
            cells.price = k;
        else if (is(field, QLatin1String("sum")) || is(field, QLatin1String("summ")))
            cells.sum = k;
        else if (is(field, QLatin1String("name")))
            cells.store = k;
        // Compared whole, since a match on the ending ".id" would take every key column of the
        // line. An expense has its batch key at 9 and a receipt at 14.
        if (field == QLatin1String("s.id"))
            cells.batch = k;
    }
    // The key of a line by the table its lines are kept in.
    const QString lineKey = code == StoreKindExpense    ? QStringLiteral("ex.id")
                            : code == StoreKindReceipt  ? QStringLiteral("s.id")
                            : code == StoreKindWriteOff ? QStringLiteral("spp.id")
                            : code == StoreKindOrder    ? QStringLiteral("op.id")
                                                        : QString();
    // The test for an empty key matters: the first column's field is empty too, so for food norms
    // and the day menu an empty key would match column 0. For a receipt the line and the batch are
    // the same cell, 14; for an expense the line is at 11 and the batch at 9.
    for (int k = 0; k < int(kind->columns.size()); ++k)
        if (!lineKey.isEmpty() && kind->columns[k].field == lineKey)
            cells.line = k;
    return cells;
}

QString currencyShortName()
{
    // The current currency is the record of valuta whose status is -1. It is asked for at each
    // call and not kept here.
    return DbLookupValue(QStringLiteral("select * from valuta where status=-1"), QStringLiteral("shnamev")).toString();
}

StoreQuery headerQuery(int code, long long documentId)
{
    const db::SqlParams id{documentId};
    switch (code) {
    case StoreKindFoodNorms:
        return {QStringLiteral("select * from norms where id=?;"), id};
    case StoreKindDayMenu:
        // The text of st follows the status of the menu type, not that of the day menu, which is
        // returned beside it as dm.status: 1 gives "по категориям блюд", anything else "по приемам
        // пищи". The tables are joined through id_type_menu, so a day menu whose type is gone
        // gives no header row.
        return {QStringLiteral("select ddate,comment,sum,dm.status,id_type_menu,idd_tm ,iif(t.status=1,\"по категориям "
                              "блюд\",\"по приемам пищи\") as st,nom from day_menu as dm,type_menu as t where "
                              "t.id=dm.id_type_menu and dm.id=?;"),
                id};
    default:
        break;
    }
    const StoreKind* kind = storeKind(code);
    // An unknown code gives a query without text, which the caller has to tell from a real one.
    if (!kind)
        return {};
    // arg() puts in only a table name from the fixed list; the id stays a bound parameter.
    return {QStringLiteral("select * from %1 where id=?;").arg(kind->headerTable), id};
}

StoreQuery lineQuery(int code, long long documentId)
{
    const db::SqlParams id{documentId};
    // An id below 1 stands for a document not yet saved. The kinds that test this return a query
    // on id 0 without parameters, which gives the editor a recordset to open that has no lines of
    // a real document.
    const bool none = documentId < 1;
    switch (code) {
    case StoreKindFoodNorms:
        if (none)
            return {QStringLiteral(" select * from (NORMS left join NORMS_POINT on NORMS.id = NORMS_POINT.id_norms) left join "
                                   "eating on NORMS_POINT.id_eating =eating.id where   NORMS.id=0;")};
        // The left joins keep a norm that has no lines yet: it comes back as one row whose line
        // and meal columns are null, so a row here does not prove that a line exists.
        return {QStringLiteral(" select * from (NORMS left join NORMS_POINT on NORMS.id = NORMS_POINT.id_norms) left join "
                               "eating on NORMS_POINT.id_eating =eating.id where   NORMS.id=? order by eating.id;"),
                id};
    case StoreKindDayMenu:
        // Plain rows of day_menu_point, with no names of dishes or eater types joined and no order
        // set. An unsaved day menu has no query of its own here; its id is bound as it is.
        return {QStringLiteral("SELECT * FROM day_menu_point where id_day_menu=?;"), id};
    case StoreKindExpense:
        if (none)
            return {QStringLiteral("SELECT *, №docum as docum FROM expence_docum WHERE ((id)=0);")};
        // The inner query joins each line to its batch, unit, product, store and eater type, and
        // leaves out a line that lacks any of them or has no quantity above zero. The receipt is
        // joined outside with a left join, so a batch without a receipt keeps its line and shows
        // "Без № поставки". The order by name is repeated outside, because a join need not keep
        // the order of its subquery. The sum is computed: 2.5 at a price of 40 gives 100.
        return {QStringLiteral("select d.*,shname as tt,  iif((r.№docum) is null,\"Без № поставки\",r.№docum) as docum  "
                              "from (SELECT *,(cost*ex.quantity) as summ  FROM ed_izmer as e,storage as s, "
                              "storages,products as p,expence_docum as ed,expense as ex,type_eating as t  Where s.idss = "
                              "storages.idss And t.ID = ex.id_type_eating And e.ID = s.id_ed_izmer And p.ID = "
                              "s.id_product And ex.id_storage = s.ID And ex.id_expence_docum = ed.ID And ed.ID = ? And "
                              "ex.quantity > 0 ORDER BY pname) as d left join receipt as r on  r.id=d.id_receipt ORDER "
                              "BY pname"),
                id};
    case StoreKindReceipt:
        if (none)
            return {QStringLiteral("SELECT * FROM receipt WHERE ((id)=0);")};
        // FORMAT turns the date into text, and the result is named date_realization1 to match the
        // column definition. The sum is price times quantity, computed on reading, while sum_NDS
        // is read as stored.
        return {QStringLiteral("SELECT s.temphr,name,s.id,r.id, pname,quantity, cost,ename,FORMAT(date_realization, "
                              "'dd.mm.yyyy') as date_realization1, cost*quantity as sum, sum_NDS, "
                              "date_izg,izg,nom_sert FROM storages as st,ed_izmer as e,storage as s,products as "
                              "p,receipt as r WHERE st.IDSS=s.IDSS and  s.id_ed_izmer=e.id and p.id=s.id_product and "
                              "s.id_receipt=r.id and r.id=? ORDER BY pname;"),
                id};
    case StoreKindWriteOff:
        if (none)
            return {QStringLiteral("SELECT * FROM spisanie WHERE ((id)=0);")};
        // The quantity is the write-off's own, spp.quantity, and the batch s supplies product,
        // unit and store. Aliases must stay as they are: the columns ask for spp.quantity, sp.id
        // and spp.id by these names.
        return {QStringLiteral("SELECT *,(cost*spp.quantity) as summ FROM storages as ss,ed_izmer as e,storage as "
                              "s,products as p,spisanie_point as spp,spisanie as sp WHERE ss.IDSS=s.IDSS and "
                              "e.id=s.id_ed_izmer and p.id=s.id_product and sp.id=spp.id_spisanie and "
                              "spp.id_storage=s.id and sp.id=? ORDER BY pname;"),
                id};
    case StoreKindOrder:
        if (none)
            return {QStringLiteral("SELECT * FROM orders WHERE ((id)=0);")};
        // Quantity, price and unit are taken from the order line, so later receipts of the product
        // do not alter what an order shows.
        return {QStringLiteral("SELECT o.id,op.id, pname,op.quantity, op.cost,ename, op.cost*op.quantity as sum,name "
                              "FROM ed_izmer as e,order_point as op,products as p,orders as o,storages WHERE "
                              "op.IDSS=storages.IDSS and e.id=op.id_ed_izmer and p.id=op.id_product and "
                              "op.id_orders=o.id and o.id=? ORDER BY pname;"),
                id};
    default:
        return {};
    }
}
