#include "logic/lists/ListColumns.h"

#include "data/common/DbAccess.h"
#include "data/common/MenuTypeSeasons.h"
#include "data/common/WindowCodes.h"
#include "nutrition/NutritionState.h"
#include "nutrition/VitaminLists.h"
#include "platform/db/JetFunctions.h"
#include "platform/db/JetValue.h"
#include "platform/db/PlainNumberText.h"

#include <map>

namespace {

constexpr int L = 0, R = 1, C = 2;         // alignments
constexpr int T = 0, N = 1, D = 2, X = -1;  // sort kinds; X: none

// One column of a fixed set: caption, field, divisor, minimum width, alignment, sort kind.
struct Col {
    const char16_t* caption;
    const char16_t* field;
    int divisor;
    int minWidth;
    int alignment;
    int sortKind;
};

// A fixed column set with the settings of its code. "@" in a caption stands for the base currency.
struct FixedSet {
    std::vector<Col> master;
    std::vector<Col> detail;
    const char16_t* source = u"";
    int masterSortColumn = 1;
    int detailSortColumn = 0;
    bool multiSelect = true;
};

// Where a source query says MENU_TYPE_NAME stands the menu type's name with its season, as the
// menu-type lists show it (MenuTypeNameWithSeasonSql).
#define MENU_TYPE_NAME u"{menu type name}"

const std::map<int, FixedSet>& fixedSets()
{
    static const std::map<int, FixedSet> sets = {
        {KindDishCategories, {{{u"Наименование", u"tname", 5, 10000, L, T}, {u"id", u"id", 0, 0, L, N}}, {},
                              u"type_meal", 2}},
        {KindProcessingTypes, {{{u"Наименование", u"cname", 2, 2000, L, T}, {u"id", u"id", 0, 0, L, N}}, {},
                               u"type_culinary", 2}},
        // Eater types stay listed without a menu type (an empty "Тип меню"), so that they can still be
        // edited or deleted in their own reference book.
        {KindEaterTypes,
         {{{u"Наименование", u"ename", 8, 2000, L, T},
           {u"Краткое наименование", u"shname", 8, 100, L, T},
           {u"Код категории", u"kod", 10, 1000, L, T},
           {u"Сотрудники", u"Pess", 10, 1000, C, T},
           {u"Тип меню", u"ttname", 10, 100, L, T},
           {u"Стоит на довольствии", u"stat", 8, 100, C, T},
           {u"Тип категории", u"tipp", 8, 100, L, T},
           {u"id ", u"t.id", 0, 0, L, N}},
          {},
          u"select *,iif([t.tip]=1,\"Школа\",iif([t.tip]=0,\"Детский сад\",\"\")) As tipp," MENU_TYPE_NAME
          u" as ttname,iif([t.status]=-1,\"Да\",iif([t.status]=0,\"Нет\",\"\")) As stat,iif([t.Pes]=-1,\"Да\","
          u"iif([t.Pes]=0,\"Нет\",\"\")) As Pess from type_eating as t left join type_menu as tm on "
          u"tm.id=t.id_type_menu order by ename;",
          2}},
        {KindRecipes,
         {{{u"Номер", u"number", 15, 1000, L, N},
           {u"Номер рецептуры", u"numrec", 15, 1000, L, N},
           {u"Наименование", u"c.cname", 6, 2000, L, T},
           {u"Сборник рецептур", u"namesh", 8, 1000, L, N},
           {u"id", u"id", 0, 0, L, X}},
          {{u"", u"vot", 13, 500, R, T},
           {u"Продукт", u"prname", 8, 2000, L, T},
           {u"Вес-брутто, г", u"bruttto", 8, 1000, C, N},
           {u"Вес-нетто, г", u"nettto", 8, 1000, C, N},
           {u"id1", u"p.id", 0, 0, L, X},
           {u"id", u"r.id", 0, 0, L, X}},
          u"", 2, 0, false}},
        {KindOutputs,
         {{{u"Номер", u"number", 15, 1000, L, N},
           {u"Номер рецептуры", u"numrec", 15, 1000, L, N},
           {u"Наименование", u"c.cname", 6, 2000, L, T},
           {u"Сборник рецептур", u"namesh", 8, 1000, L, N},
           {u"id", u"id", 0, 0, L, X}},
          {{u"Тип довольствующихся", u"s", 5, 1000, L, T},
           {u"Выход блюда, г", u"output", 12, 800, C, N},
           {u"id", u"id", 0, 0, L, T}},
          u"", 2, 2}},
        {KindFoodNorms,
         {{{u"Группа продуктов", u"gname", 3, 3000, L, T},
           {u"Продукт", u"pname", 2, 2000, L, T},
           {u"норма в день на 1 ребенка, г", u"norm", 0, 0, R, N},
           {u"id", u"id", 0, 0, L, N}},
          {}, u"", 2, 0, false}},
        {KindProductGroups, {{{u"Наименование", u"pname", 2, 4000, L, T}, {u"id", u"id", 0, 0, L, N}}, {},
                             u"product_group", 2}},
        // "Номер документа" holds numbers: it sorts as one.
        // "Тип меню" names every menu the day holds (a kindergarten's and a school's side by side): it takes
        // the room the short columns leave.
        {KindDayMenus,
         {{{u"Статус", u"stat", 10, 1000, L, T},
           {u"Тип меню", u"idd_tm", 3, 1000, L, T},
           {u"Дата", u"ddate", 12, 1000, C, D},
           {u"Номер документа", u"nom", 12, 1000, R, N},
           {u"Сумма, @", u"sum", 12, 1000, R, N},
           {u"Сформировано по:", u"st", 10, 1000, L, T},
           {u"Комментарий", u"comment", 6, 1500, L, T},
           {u"id", u"id", 0, 0, L, N}},
          {}, u"", 4}},
        // The unit column sorts by its text.
        {KindProducts,
         {{{u"Наименование", u"pname", 8, 2000, L, T},
           {u"Ед.изм.", u"ename", 16, 100, L, T},
           {u"Шифр продукта", u"schif", 12, 300, C, N},
           {u"Белки, г", u"protein", 12, 200, C, N},
           {u"Жиры, г", u"fat", 12, 200, C, N},
           {u"Углеводы, г", u"carbohyd", 12, 200, C, N},
           {u"Калорийность, ккал", u"calories", 12, 200, C, N},
           {u"Срок хранения", u"t_storage", 12, 300, C, T},
           {u"Округлять до", u"rul", 12, 300, L, T},
           {u"% несъедобной части", u"procNe", 9, 900, C, N},
           {u"Плановая цена, @", u"plpris", 9, 300, C, N},
           {u"Процент НДС, %", u"P_NDS", 9, 300, C, N},
           {u"id", u"p.id", 0, 0, L, N}},
          {}, u"", 2}},
        {KindVitamins,
         {{{u"Наименование", u"vname", 3, 2000, L, T},
           {u"Краткое наименование", u"shname", 3, 1000, L, T},
           {u"Участвует в расчетах", u"s", 5, 1000, L, T},
           {u"id", u"id", 0, 0, L, N}},
          {}, u"select *,iif(ispCard,\"Да\",\"Нет\") as s from vitamin", 2}},
        {KindVitaminContents,
         {{{u"Продукт", u"pname", 2, 2000, L, T}, {u"id", u"id", 0, 0, L, N}},
          {{u"Витамин", u"vna", 4, 500, L, T},
           {u"Содержание,мг", u"quantity", 4, 1000, C, N},
           {u"id", u"vq.id", 0, 0, L, N}},
          u"", 2, 2, false}},
        // The substitute's weight is a number and sorts as one.
        {KindReplacements,
         {{{u"Наименование", u"pname", 2, 2000, L, T}, {u"id", u"id", 0, 0, L, N}},
          {{u"Продукт-заменитель", u"pname", 8, 2000, L, T},
           {u"Вес заменителя, г", u"repl_weight", 8, 1000, C, N},
           {u"На вес продукта, г", u"pr_weight", 8, 1000, C, N},
           {u"id", u"r.id", 0, 0, L, N}},
          u"", 2, 2, false}},
        {KindVitaminisationJournal,
         {{{u"Дата", u"vdate", 8, 1000, L, D},
           {u"Витамин", u"shname", 11, 500, L, T},
           {u"Блюдо", u"cname", 6, 2000, L, T},
           {u"Количество питающихся", u"quantity_eatings", 8, 500, C, N},
           {u"Количество витамина на одного, мг", u"quantity_vita", 8, 500, R, N},
           {u"Общее количество, г", u"qv", 8, 500, R, N},
           {u"Время внесения", u"time11", 10, 1000, C, D},
           {u"Время приема", u"time22", 10, 1000, C, D},
           {u"Примечание", u"notes", 8, 1000, L, T},
           {u"id", u"id", 0, 0, L, N}},
          {}, u"", 2}},
        // Units sort by their names.
        {KindStoreBalances,
         {{{u"Продукт", u"pname", 4, 2000, L, T},
           {u"Ед.изм.", u"ename", 15, 500, L, T},
           {u"Остаток", u"ost", 8, 1000, C, N},
           {u"id1", u"s.id_ed_izmer", 0, 0, R, N},
           {u"id2", u"id_product", 0, 0, R, N}},
          {{u"Продукт", u"pname", 5, 2000, L, T},
           {u"Ед.изм.", u"ename", 15, 500, L, T},
           {u"Количество", u"quantity", 10, 1000, C, N},
           {u"Остаток", u"ost", 10, 1000, C, N},
           {u"Цена, @", u"cost", 10, 1000, R, N},
           {u"Температура хранения, °C", u"temphr", 12, 1000, R, N},
           {u"Реализовать до", u"date_realization1", 12, 1000, R, D},
           {u"Дата и время поставки", u"rdate22", 10, 1000, R, D},
           {u"Номер накладной", u"№docum", 8, 500, L, N},
           {u"Дата выработки", u"date_izg", 12, 1000, L, T},
           {u"Изготовитель", u"izg", 12, 1000, L, T},
           {u"Номер документа, подтверждающего безопасность", u"nom_sert", 12, 1000, L, T},
           {u"id1", u"id_receipt", 0, 0, R, N},
           {u"id", u"id", 0, 0, R, N}},
          u"", 2}},
        {KindExpense,
         {{{u"Статус", u"stat", 15, 1000, L, T},
           {u"Дата и время", u"ddatetime", 10, 1500, L, D},
           {u"Номер", u"№docum", 9, 1000, R, T},
           {u"Сумма, @", u"summ", 10, 1000, R, N},
           {u"Комментарий", u"comment", 3, 2000, L, T},
           {u"id", u"id", 0, 0, L, N}},
          {}, u"", 3}},
        {KindReceipts,
         {{{u"Статус", u"stat", 15, 1000, L, T},
           {u"Дата и время", u"rdatetime", 10, 1500, L, D},
           {u"Номер", u"№docum", 9, 1000, R, T},
           {u"Сумма, @", u"summ", 10, 1500, R, N},
           {u"Поставщик", u"sname", 4, 2000, L, T},
           {u"№ накладной поставщика", u"nomerNaklText", 9, 1500, L, T},
           {u"Комментарий", u"comment", 4, 2000, L, T},
           {u"id", u"r.id", 0, 0, L, N}},
          {}, u"", 3}},
        {KindWriteOffs,
         {{{u"Статус", u"stat", 15, 1000, L, T},
           {u"Дата и время", u"wdatetime", 10, 1500, L, D},
           {u"Номер", u"№docum", 9, 1000, R, T},
           {u"Сумма, @", u"summ", 10, 1000, R, N},
           {u"Комментарий", u"comment", 3, 2000, L, T},
           {u"id", u"id", 0, 0, L, N}},
          {}, u"", 3}},
        {KindOrders,
         {{{u"Поставлено", u"stat1", 15, 1000, L, T},
           {u"Статус", u"stat", 15, 1000, L, T},
           {u"Дата", u"odate", 12, 1500, L, D},
           {u"Номер", u"№docum", 9, 1000, R, T},
           {u"Сумма, @", u"summ", 10, 2000, R, N},
           {u"Поставщик", u"sname", 4, 2000, L, T},
           {u"Комментарий", u"comment", 4, 0, L, T},
           {u"id", u"o.id", 0, 0, L, N}},
          {}, u"", 4}},
        {KindSuppliers,
         {{{u"Наименование", u"sname", 6, 2000, L, T},
           {u"Контактное лицо", u"contact", 6, 2000, L, T},
           {u"Телефон", u"phone", 6, 1000, L, T},
           {u"Адрес", u"address", 6, 2000, L, T},
           {u"Директор", u"director", 6, 2000, L, T},
           {u"Примечание", u"notes", 6, 2000, L, T},
           {u"id", u"id", 0, 0, L, N}},
          {}, u"supplier", 2}},
        {KindUnits,
         {{{u"Наименование", u"ename", 10, 500, L, T},
           {u"Коэффициент пересчета в граммы", u"koef", 8, 3000, R, T},
           {u"id", u"id", 0, 0, L, N}},
          {}, u"ed_izmer", 2}},
        {KindPlanDays, {{{u"День", u"dname", 8, 2000, L, T}, {u"id", u"id", 0, 0, L, N}}, {}, u"", 3}},
        {KindMenuTypes,
         {{{u"Наименование", u"ttname", 3, 2000, L, T},
           {u"Формировать меню:", u"st", 7, 300, L, T},
           {u"Сумма долей сут. потребности, %", u"sumdolpotr", 6, 300, L, N},
           {u"id", u"id", 0, 0, L, N}},
          {},
          u"select *,iif(status=1,\"по категориям блюд\",\"по приемам пищи\") as st, " MENU_TYPE_NAME
          u" as ttname from type_menu;",
          2}},
        {KindUsers,
         {{{u"Пользователь", u"NAIM", 4, 250, L, T},
           {u"Роль", u"ROL", 4, 250, L, T},
           {u"Примечание", u"MEMO", 3, 250, L, T},
           {u"IDU", u"IDU", 0, 0, R, N}},
          {},
          u"SELECT USERS.*,IIF(USERS.ROLE=0,\"Администратор\",IIF(USERS.ROLE=1,\"Оператор\",\"Пользователь\")) AS ROL "
          u"FROM USERS ORDER BY USERS.NAIM;",
          2}},
        {KindStores, {{{u"Наименование", u"name", 3, 2000, L, T}, {u"IDSS", u"IDSS", 0, 0, L, N}}, {},
                      u"select * from storages;", 2}},
        {KindCurrencies,
         {{{u"Наименование", u"namev", 7, 1000, L, T},
           {u"Краткое наименование", u"shnamev", 9, 500, C, T},
           {u"Статус", u"stat", 9, 500, L, T},
           {u"IDVAL", u"IDVAL", 0, 0, L, N}},
          {}, u"select namev,shnamev,IDVAL,iif(status=-1,\"Основная\",\"\") as stat  from valuta;", 2}},
        {KindRecipeCollections,
         {{{u"Наименование", u"namev", 2, 600, L, T},
           {u"Краткое наименование", u"namesh", 5, 500, L, T},
           {u"id", u"id", 0, 0, R, N}},
          {}, u"select namev,namesh,id from receptur;", 2}},
        {KindMenuRequirements,
         {{{u"Статус", u"st", 7, 500, L, T},
           {u"Дата документа (ов) меню", u"ddate", 5, 500, L, D},
           {u"Стоимость", u"stoim", 7, 500, R, N},
           {u"№ документов меню", u"nom", 5, 500, R, N},
           {u"№ документа расхода", u"nomE", 7, 500, R, T},
           {u"IDM", u"IDM", 0, 0, L, N}},
          {}, u"", 2}},
        {KindFixedPlannedCost,
         {{{u"Дата", u"pldate", 7, 1000, L, D},
           {u"Стоимость,@", u"stoim", 5, 1000, C, N},
           {u"IDPLS", u"IDPLS", 0, 0, L, N}},
          {}, u"", 2}},
        // The meal column holds names and sorts as text.
        {KindTotalDishVolumes,
         {{{u"Прием пищи", u"ename", 7, 1000, L, T},
           {u"%VOLUME%, г", u"objem", 5, 1000, C, N},
           {u"IDso", u"IDso", 0, 0, L, N}},
          {}, u"", 1}},
        // Both period ends are texts "dd.mm" and sort alike.
        {KindSeasonalLosses,
         {{{u"Период с:", u"dn", 10, 500, L, T},
           {u"Период по:", u"do", 10, 500, L, T},
           {u"Процент потерь (брутто),%", u"proz", 6, 1000, C, N},
           {u"id", u"idsez", 0, 0, L, X}},
          {}, u"", 4}},
        {KindNutrientDistribution,
         {{{u"Тип питающихся", u"tip", 4, 2000, L, T},
           {u"Прием пищи", u"ename", 3, 2000, L, T},
           {u"Процент распределения", u"prRasp", 3, 2000, L, T},
           {u"id", u"idrc", 0, 0, L, N}},
          {},
          u"select *,iif(not status,proz1,proz1 & \"-\" & proz2)as prRasp, iif(vidTipDovl=0,\"Детский сад\",\"Школа\") as "
          u"tip from rasps_call,eating where eating.id=rasps_call.id_eating order by vidTipDovl,eating.ename",
          1}},
        {KindRooms, {{{u"Наименование", u"name", 3, 2000, L, T}, {u"idRoom", u"idRoom", 0, 0, L, N}}, {}, u"ROOM", 2}},
        {KindRoomEquipment,
         {{{u"Наименование помещения", u"Name", 4, 1000, L, T},
           {u"Оборудование", u"naim", 4, 1000, L, T},
           {u"Марка", u"marka", 6, 500, L, T},
           {u"Примечание", u"prim", 4, 1000, L, T},
           {u"IDRJ", u"IDRJ", 0, 0, L, N}},
          {},
          u"select * from ROOM_JUR as rj,OBORUDOV as o,ROOM as r where r.idRoom=rj.idRoom and o.idObor=rj.idObor",
          2}},
        {KindEquipment,
         {{{u"Наименование", u"naim", 3, 2000, L, T},
           {u"Марка", u"Marka", 6, 500, L, T},
           {u"idObor", u"idObor", 0, 0, L, N}},
          {}, u"OBORUDOV", 2}},
    };
    return sets;
}

ColumnSet toColumns(const std::vector<Col>& cols, const QString& currency)
{
    ColumnSet set;
    if (cols.empty())
        return set;
    set.push_back(ListColumn{QString(), QString(), 0, 0, 0, 0});   // the key column
    for (const Col& c : cols) {
        QString caption = QString::fromUtf16(c.caption);
        caption.replace(QStringLiteral("@"), currency);
        caption.replace(QStringLiteral("%VOLUME%"), totalDishVolumeCaption);
        // Money: a caption in the base currency, or the cost of a menu-requirement.
        const bool money = QStringView(c.caption).contains(u'@') || caption == QStringLiteral("Стоимость");
        const bool price = money && caption.startsWith(QStringLiteral("Цена"));
        set.push_back(ListColumn{caption, QString::fromUtf16(c.field), c.divisor, c.minWidth, c.alignment, c.sortKind, money, price});
    }
    return set;
}

// "x/" for a non-empty vitamin text x, nothing for an empty one.
QString V(const QString& text)
{
    return text.isEmpty() ? QString() : text + QLatin1Char('/');
}


// The dish detail list: its fixed columns with the vitamin columns between the actual and the planned cost.
ColumnSet dishDetailColumns(const ListSetupInputs& in)
{
    const VitaminColumnTexts& v = in.vitamins;
    const QString& c = in.currency;
    return ColumnsFromTexts(
        QStringLiteral("/Продукт/Ед.изм/Вес-брутто, г/Вес-нетто, г/Белки, г/Жиры, г/Углеводы, г/Калорийность, ккал/"
                       "Факт. стоимость, ")
            + c + QStringLiteral("/") + V(v.captions) + QStringLiteral("Плановая стоимость на выход блюда, г., ") + c
            + QStringLiteral("/id_c/id выхода/id"),
        QStringLiteral("0/8/0/10/10/20/20/15/8/12/") + V(v.specOnes) + QStringLiteral("20/0/0/0"),
        QStringLiteral("0/2000/0/1000/1000/200/200/500/1000/800/") + V(v.widths) + QStringLiteral("200/0/0/0"),
        QStringLiteral("0/0/0/2/2/2/2/2/2/1/") + V(v.aligns) + QStringLiteral("2/0/0/0"),
        QStringLiteral("/prod/ename/bruttto/nettto/rprotein/rfat/rcarbohyd/rcalories/stoim/") + V(v.fields)
            + QStringLiteral("price/PID/oid/rid"),
        QStringLiteral("0/0/0/1/1/1/1/1/1/1/") + V(v.numeric) + QStringLiteral("1/1/1/1"));
}

ColumnSet dishMasterColumns(const QString& currency)
{
    return toColumns({{u"Номер", u"number", 25, 1000, L, N},
                      {u"Номер рецептуры", u"numrec", 25, 1000, L, N},
                      {u"Наименование", u"c.cname", 6, 2000, L, T},
                      {u"Вид обработки", u"tc.cname", 8, 1000, L, T},
                      {u"Плановая стоимость на 100 г., @", u"cost", 8, 1000, L, N},
                      {u"Сборник рецептур", u"namesh", 8, 1000, L, T},
                      {u"id", u"id", 0, 0, L, N}},
                     currency);
}

ColumnSet techCardColumns(const ListSetupInputs& in)
{
    const VitaminColumnTexts& v = in.vitamins;
    QString lossCaptions = v.captions;
    lossCaptions.replace(QStringLiteral(" мг"), QStringLiteral("%"));
    QString lossFields = v.fields;
    lossFields.replace(QLatin1Char('$'), QLatin1Char('#'));
    return ColumnsFromTexts(
        QStringLiteral("/Номер/Номер рецептуры/Наименование/Белки на 100 г/Жиры на 100 г/Углеводы на 100 г/"
                       "Калорийность на 100 г/")
            + V(v.captions) + QStringLiteral("Вид обработки/Сборник рецептур/План. стоимость на 100 г., ") + in.currency
            + QStringLiteral("/% потери Б/% потери Ж/% потери У/% потери Э/") + V(lossCaptions)
            + QStringLiteral("Технология приготовления/Органолептическая оценка/id"),
        QStringLiteral("0/15/15/6/12/12/10/8/") + V(v.specOnes) + QStringLiteral("8/15/15/15/15/15/15/") + V(v.specOnes)
            + QStringLiteral("8/8/0"),
        QStringLiteral("0/1000/1000/2000/500/500/900/1000/") + V(v.widths) + QStringLiteral("600/1000/400/400/400/400/400/")
            + V(v.widths) + QStringLiteral("10000/400/0"),
        QStringLiteral("0/0/0/0/2/2/2/2/") + V(v.aligns) + QStringLiteral("0/0/2/2/2/2/2/") + V(v.aligns)
            + QStringLiteral("0/0/0"),
        QStringLiteral("/number/numrec/c.cname/protein/fat/carbohyd/calories/") + V(v.fields)
            + QStringLiteral("tc.cname/namesh/cost/pr_protein/pr_fat/pr_carbohyd/pr_call/") + V(lossFields)
            + QStringLiteral("description/orgOc/id"),
        QStringLiteral("0/0/0/0/1/1/1/1/") + V(v.numeric) + QStringLiteral("0/0/1/1/1/1/1/") + V(v.numeric)
            + QStringLiteral("0/0/1"));
}

ColumnSet physiologicalNormColumns(const ListSetupInputs& in)
{
    const VitaminColumnTexts& v = in.vitamins;
    return ColumnsFromTexts(
        QStringLiteral("/Тип довольствующихся/Белки, г/Жиры, г/Углеводы, г/Калорийность, ккал/") + V(v.captions)
            + QStringLiteral("IDF"),
        QStringLiteral("0/7/9/9/9/9/") + V(v.specOnes) + QStringLiteral("0"),
        QStringLiteral("0/2000/1000/1000/1000/1000/") + V(v.widths) + QStringLiteral("0"),
        QStringLiteral("0/0/2/2/2/2/") + V(v.aligns) + QStringLiteral("0"),
        QStringLiteral("/s/nprotein/nfat/ncarbohyd/ncalories/") + V(v.fields) + QStringLiteral("IDF"),
        QStringLiteral("0/0/1/1/1/1/") + V(v.numeric) + QStringLiteral("1"));
}

}  // namespace

ColumnSet ColumnsFromTexts(const QString& captions, const QString& divisors, const QString& minWidths,
                           const QString& aligns, const QString& fields, const QString& sortKinds)
{
    const QStringList c = captions.split(QLatin1Char('/'));
    const QStringList d = divisors.split(QLatin1Char('/'));
    const QStringList m = minWidths.split(QLatin1Char('/'));
    const QStringList a = aligns.split(QLatin1Char('/'));
    const QStringList f = fields.split(QLatin1Char('/'));
    const QStringList s = sortKinds.split(QLatin1Char('/'));
    auto number = [](const QStringList& list, int i, int missing) { return i < list.size() ? list.at(i).toInt() : missing; };
    ColumnSet set;
    for (int i = 0; i < c.size(); ++i)
        set.push_back(ListColumn{c.at(i), i < f.size() ? f.at(i) : QString(), number(d, i, 0), number(m, i, 0),
                                 number(a, i, 0), number(s, i, -1), c.at(i).contains(QStringLiteral("стоимость"), Qt::CaseInsensitive)});
    return set;
}

bool HasDetailColumns(int code)
{
    return code == KindDishes || code == KindRecipes || code == KindOutputs || code == KindVitaminContents
        || code == KindReplacements || code == KindStoreBalances;
}

ListCodeSetup ListColumnSetup(int code, const ListSetupInputs& in)
{
    ListCodeSetup setup;
    switch (code) {
    case KindDishes:
        setup.known = true;
        setup.master = dishMasterColumns(in.currency);
        setup.detail = dishDetailColumns(in);
        setup.masterSortColumn = 2;
        setup.detailSortColumn = 2;
        setup.multiSelect = false;
        return setup;
    case KindTechCards:
        setup.known = true;
        setup.master = techCardColumns(in);
        setup.masterSortColumn = 3;
        return setup;
    case KindPhysiologicalNorms:
        setup.known = true;
        setup.master = physiologicalNormColumns(in);
        setup.masterSortColumn = 2;
        setup.masterSource = QStringLiteral("select *, shname as s from fnorms,type_eating where "
                                            "type_eating.id=fnorms.id_type_eating and not type_eating.status=0 ;");
        return setup;
    case KindMeals:
        setup.known = true;
        // The meal times are not kept under the kindergarten act of code 4.
        if (in.kindergartenActCode == 4)
            setup.master = toColumns({{u"Наименование", u"ename", 2, 2000, L, T}, {u"id", u"id", 0, 0, L, N}}, in.currency);
        else
            setup.master = toColumns({{u"Наименование", u"ename", 2, 2000, L, T},
                                      {u"Время приема", u"time1", 4, 1000, L, T},
                                      {u"id", u"id", 0, 0, L, N}},
                                     in.currency);
        setup.masterSource = QStringLiteral(
            "select *,iif(time is null,\"\",format(timevalue(time),\"H:mm\"))as time1 from eating order by id");
        return setup;
    default:
        break;
    }
    const auto it = fixedSets().find(code);
    if (it == fixedSets().end())
        return setup;
    const FixedSet& f = it->second;
    setup.known = true;
    setup.master = toColumns(f.master, in.currency);
    setup.detail = toColumns(f.detail, in.currency);
    setup.masterSource = QString::fromUtf16(f.source).replace(QString::fromUtf16(MENU_TYPE_NAME), MenuTypeNameWithSeasonSql());
    setup.masterSortColumn = f.masterSortColumn;
    setup.detailSortColumn = f.detailSortColumn;
    setup.multiSelect = f.multiSelect;
    if (code == KindFoodNorms)
        setup.keyDelAllTooltip = QStringLiteral("Удалить нормы полностью");
    return setup;
}

QString ListCellText(const ListColumn& column, const QVariant& value)
{
    if (column.money && value.isValid() && !value.isNull() && value.typeId() != QMetaType::QString) {
        if (const std::optional<double> amount = db::JetValue::toNumber(value))
            return column.price ? db::priceText(*amount) : db::moneyText(*amount);
    }
    return db::toPlainText(value);
}

VitaminColumnTexts BuildVitaminColumns(bool wideColumns)
{
    BuildVitaminColumnLists(false, wideColumns, false);
    const NutritionState& n = nutritionState();
    return VitaminColumnTexts{n.vitaminCaptions, n.vitaminSpecOnes, n.vitaminWidths,
                              n.vitaminAligns,   n.vitaminFields,   n.vitaminNumeric};
}

ListSetupInputs ReadListSetupInputs()
{
    ListSetupInputs in;
    in.currency = DbLookupValue(QStringLiteral("select * from valuta where status=-1"), QStringLiteral("shnamev")).toString();
    in.vitamins = BuildVitaminColumns(false);
    in.kindergartenActCode
        = (QStringLiteral("0") + DbLookupValue(QStringLiteral("select * from inf"), QStringLiteral("newsanpin")).toString())
              .toInt();
    return in;
}
