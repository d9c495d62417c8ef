/*
 * Holds the parallel tables that turn a window code into its table name, key field, captions and
 * title-field index, and the readers that look a code up. The position in each array is the code
 * itself; the trailing numbers are comments that nothing checks. The four readers share entry(),
 * which answers a code outside 0 to 70 with an empty text, the same answer a blank row gives. The
 * header must stay included, since its extern declarations give these const objects external
 * linkage.
 */
#include "data/common/WindowCodes.h"

// Defined ahead of the caption tables because row 55 of both copies it: objects in one source file
// are initialised in order of definition, so placed below them it would be copied before it was
// constructed. Between source files no such order holds, so a static object elsewhere that copies
// a text from here while being initialised may find it not yet filled in.
const QString totalDishVolumeCaption = QStringLiteral("Суммарный объем блюд");

// A row can't be removed or inserted in the middle: without row 33, code 34 would read "type_menu"
// instead of "INF", and the array would still compile, with an empty text at 70. Codes may share a
// table: 2, 32 and 54 name card_recipes, 12 and 56 products, 34, 39 and 40 INF, so a table name
// can't be turned back into one code. Rows 53 and 69 are blank and have no constant in the header;
// they hold the places of the codes after them.
const std::array<QString, KindCount> kindTableNames = {
    QStringLiteral("type_meal"),   // 0
    QStringLiteral("type_culinary"),   // 1
    QStringLiteral("card_recipes"),   // 2
    QStringLiteral("type_eating"),   // 3
    QStringLiteral("recipes"),   // 4
    QStringLiteral("output"),   // 5
    QStringLiteral("plan_menu"),   // 6
    QStringLiteral("eating"),   // 7
    QStringLiteral("norms"),   // 8
    QStringLiteral("quantity_eating"),   // 9
    QStringLiteral("product_group"),   // 10
    QStringLiteral("day_menu"),   // 11
    QStringLiteral("products"),   // 12
    QStringLiteral("vitamin"),   // 13
    QStringLiteral("vitamin_quantity"),   // 14
    QStringLiteral("replace"),   // 15
    QStringLiteral("vitamin_report"),   // 16
    QStringLiteral("day_menu_point"),   // 17
    QStringLiteral("return_on_storage"),   // 18
    QStringLiteral("storage"),   // 19
    QStringLiteral("order_point"),   // 20
    QStringLiteral("spisanie_point"),   // 21
    QStringLiteral("expense"),   // 22
    QStringLiteral("return_point"),   // 23
    QStringLiteral("receipt"),   // 24
    QStringLiteral("spisanie"),   // 25
    QStringLiteral("expence_docum"),   // 26
    QStringLiteral("supplier_return"),   // 27
    QStringLiteral("orders"),   // 28
    QStringLiteral("supplier"),   // 29
    QStringLiteral("ed_izmer"),   // 30
    QStringLiteral("days"),   // 31
    QStringLiteral("card_recipes"),   // 32
    QString(),   // 33
    QStringLiteral("INF"),   // 34
    QStringLiteral("type_menu"),   // 35
    QStringLiteral("USERS"),   // 36
    QStringLiteral("STORAGES"),   // 37
    QStringLiteral("fnorms"),   // 38
    QStringLiteral("INF"),   // 39
    QStringLiteral("INF"),   // 40
    QStringLiteral("nameTable"),   // 41
    QStringLiteral("valuta"),   // 42
    QStringLiteral("receptur"),   // 43
    QStringLiteral("MENUTR"),   // 44
    QStringLiteral("MENUTM"),   // 45
    QStringLiteral("MENUTR_POINT"),   // 46
    QStringLiteral("MENUTR1"),   // 47
    QStringLiteral("MENUTM1"),   // 48
    QStringLiteral("MENUTR_POINT1"),   // 49
    QString(),   // 50
    QString(),   // 51
    QStringLiteral("PLSTOIM"),   // 52
    QString(),   // 53
    QStringLiteral("card_recipes"),   // 54
    QStringLiteral("sobblud"),   // 55
    QStringLiteral("products"),   // 56
    QStringLiteral("sezon"),   // 57
    QString(),   // 58
    QStringLiteral("rasps_call"),   // 59
    QString(),   // 60
    QString(),   // 61
    QStringLiteral("vidzhir"),   // 62
    QStringLiteral("tipzhar"),   // 63
    QStringLiteral("room"),   // 64
    QStringLiteral("ROOM_JUR"),   // 65
    QStringLiteral("OBORUDOV"),   // 66
    QStringLiteral("NORMS_POINT"),   // 67
    QStringLiteral("uchzhir"),   // 68
    QString(),   // 69
    QString(),   // 70
};

// Pairs with kindTableNames row by row: the blank rows are the same in both (33, 50, 51, 53, 58,
// 60, 61, 69 and 70), and codes sharing a table share its key, as 34, 39 and 40 do with IDLU. When
// a row's table changes, its key must be checked here too, or a statement built from both could
// name a field the table doesn't have.
const std::array<QString, KindCount> kindIdFields = {
    QStringLiteral("id"),   // 0
    QStringLiteral("id"),   // 1
    QStringLiteral("id"),   // 2
    QStringLiteral("id"),   // 3
    QStringLiteral("id"),   // 4
    QStringLiteral("id"),   // 5
    QStringLiteral("id"),   // 6
    QStringLiteral("id"),   // 7
    QStringLiteral("id"),   // 8
    QStringLiteral("id"),   // 9
    QStringLiteral("id"),   // 10
    QStringLiteral("id"),   // 11
    QStringLiteral("id"),   // 12
    QStringLiteral("id"),   // 13
    QStringLiteral("id"),   // 14
    QStringLiteral("id"),   // 15
    QStringLiteral("id"),   // 16
    QStringLiteral("id"),   // 17
    QStringLiteral("id"),   // 18
    QStringLiteral("id"),   // 19
    QStringLiteral("id"),   // 20
    QStringLiteral("id"),   // 21
    QStringLiteral("id"),   // 22
    QStringLiteral("id"),   // 23
    QStringLiteral("id"),   // 24
    QStringLiteral("id"),   // 25
    QStringLiteral("id"),   // 26
    QStringLiteral("id"),   // 27
    QStringLiteral("id"),   // 28
    QStringLiteral("id"),   // 29
    QStringLiteral("id"),   // 30
    QStringLiteral("id"),   // 31
    QStringLiteral("id"),   // 32
    QString(),   // 33
    QStringLiteral("IDLU"),   // 34
    QStringLiteral("id"),   // 35
    QStringLiteral("IDU"),   // 36
    QStringLiteral("IDSS"),   // 37
    QStringLiteral("IDF"),   // 38
    QStringLiteral("IDLU"),   // 39
    QStringLiteral("IDLU"),   // 40
    QStringLiteral("IDNT"),   // 41
    QStringLiteral("IDVAL"),   // 42
    QStringLiteral("id"),   // 43
    QStringLiteral("IDM"),   // 44
    QStringLiteral("IDTM"),   // 45
    QStringLiteral("IDMP"),   // 46
    QStringLiteral("IDM1"),   // 47
    QStringLiteral("IDTM1"),   // 48
    QStringLiteral("IDMP1"),   // 49
    QString(),   // 50
    QString(),   // 51
    QStringLiteral("IDPLS"),   // 52
    QString(),   // 53
    QStringLiteral("id"),   // 54
    QStringLiteral("idso"),   // 55
    QStringLiteral("id"),   // 56
    QStringLiteral("idsez"),   // 57
    QString(),   // 58
    QStringLiteral("idrc"),   // 59
    QString(),   // 60
    QString(),   // 61
    QStringLiteral("IDzhir"),   // 62
    QStringLiteral("IDzhar"),   // 63
    QStringLiteral("idRoom"),   // 64
    QStringLiteral("IDRJ"),   // 65
    QStringLiteral("idObor"),   // 66
    QStringLiteral("IDNP"),   // 67
    QStringLiteral("IDuchzh"),   // 68
    QString(),   // 69
    QString(),   // 70
};

// Blank rows here don't follow those of the table names: 33 and 50 have a caption but no table,
// while 41 and 45 to 49 have a table but no caption, so a blank caption doesn't mean that the code
// has no records. Code 51 belongs to two constants in the header, so a caption given to that row
// would serve both.
const std::array<QString, KindCount> kindSingularCaptions = {
    QStringLiteral("Категория блюд"),   // 0
    QStringLiteral("Вид кулинарной обработки"),   // 1
    QStringLiteral("Блюда"),   // 2
    QStringLiteral("Типы довольствующихся"),   // 3
    QStringLiteral("Рецептуры"),   // 4
    QStringLiteral("Выходы блюд"),   // 5
    QStringLiteral("План-меню"),   // 6
    QStringLiteral("Приемы пищи"),   // 7
    QStringLiteral("Нормы питания"),   // 8
    QStringLiteral("Количество довольствующихся"),   // 9
    QStringLiteral("Группы продуктов"),   // 10
    QStringLiteral("Журнал меню на день"),   // 11
    QStringLiteral("Продукты"),   // 12
    QStringLiteral("Витамины и минералы"),   // 13
    QStringLiteral("Содержание витаминов и минералов"),   // 14
    QStringLiteral("Замена"),   // 15
    QStringLiteral("Журнал витаминизации"),   // 16
    QStringLiteral("Позиция меню на день"),   // 17
    QStringLiteral("Возврат на склад"),   // 18
    QStringLiteral("Остатки на складе"),   // 19
    QStringLiteral("Точка заказа"),   // 20
    QStringLiteral("Точка списания"),   // 21
    QStringLiteral("Расход"),   // 22
    QStringLiteral("Точка возврата"),   // 23
    QStringLiteral("Приход"),   // 24
    QStringLiteral("Списание"),   // 25
    QStringLiteral("Расх документ"),   // 26
    QStringLiteral("Возврат поставщику"),   // 27
    QStringLiteral("Заказ"),   // 28
    QStringLiteral("Поставщики"),   // 29
    QStringLiteral("Единицы измерения"),   // 30
    QStringLiteral("Плановые дни"),   // 31
    QStringLiteral("Технологические карты"),   // 32
    QStringLiteral("Расчет продуктов"),   // 33
    QStringLiteral("Организация"),   // 34
    QStringLiteral("Типы меню"),   // 35
    QStringLiteral("Пользователи"),   // 36
    QStringLiteral("Склады"),   // 37
    QStringLiteral("Физиологические нормы"),   // 38
    QStringLiteral("Параметры печати"),   // 39
    QStringLiteral("Поиск"),   // 40
    QString(),   // 41
    QStringLiteral("Валюты"),   // 42
    QStringLiteral("Сборники рецептур"),   // 43
    QStringLiteral("Журнал меню-требований"),   // 44
    QString(),   // 45
    QString(),   // 46
    QString(),   // 47
    QString(),   // 48
    QString(),   // 49
    QStringLiteral("Меню-требование"),   // 50
    QString(),   // 51
    QStringLiteral("Фиксированная плановая стоимость"),   // 52
    QString(),   // 53
    QStringLiteral("Технологическая карта"),   // 54
    totalDishVolumeCaption,   // 55
    QStringLiteral("Продукт"),   // 56
    QStringLiteral("Сезонные проценты потерь"),   // 57
    QString(),   // 58
    QStringLiteral("Распределение ") + QStringLiteral("пищевых веществ и энергии"),   // 59
    QString(),   // 60
    QString(),   // 61
    QStringLiteral("Вид фритюрного жира"),   // 62
    QStringLiteral("Тип жарочного оборудования"),   // 63
    QStringLiteral("Помещение"),   // 64
    QStringLiteral("Перечень тех.оборудования"),   // 65
    QStringLiteral("Оборудование"),   // 66
    QStringLiteral("Нормы питания"),   // 67
    QStringLiteral("Использование фритюрных жиров"),   // 68
    QString(),   // 69
    QString(),   // 70
};

// Differs from kindSingularCaptions only at 0, 1, 62, 63 and 64, where the title is plural, and at
// 34, which has a caption but no title. The other rows repeat the same text, so a new wording has
// to be entered in both tables, except for row 55, which both take from totalDishVolumeCaption.
const std::array<QString, KindCount> kindWindowTitles = {
    QStringLiteral("Категории блюд"),   // 0
    QStringLiteral("Виды кулинарной обработки"),   // 1
    QStringLiteral("Блюда"),   // 2
    QStringLiteral("Типы довольствующихся"),   // 3
    QStringLiteral("Рецептуры"),   // 4
    QStringLiteral("Выходы блюд"),   // 5
    QStringLiteral("План-меню"),   // 6
    QStringLiteral("Приемы пищи"),   // 7
    QStringLiteral("Нормы питания"),   // 8
    QStringLiteral("Количество довольствующихся"),   // 9
    QStringLiteral("Группы продуктов"),   // 10
    QStringLiteral("Журнал меню на день"),   // 11
    QStringLiteral("Продукты"),   // 12
    QStringLiteral("Витамины и минералы"),   // 13
    QStringLiteral("Содержание витаминов и минералов"),   // 14
    QStringLiteral("Замена"),   // 15
    QStringLiteral("Журнал витаминизации"),   // 16
    QStringLiteral("Позиция меню на день"),   // 17
    QStringLiteral("Возврат на склад"),   // 18
    QStringLiteral("Остатки на складе"),   // 19
    QStringLiteral("Точка заказа"),   // 20
    QStringLiteral("Точка списания"),   // 21
    QStringLiteral("Расход"),   // 22
    QStringLiteral("Точка возврата"),   // 23
    QStringLiteral("Приход"),   // 24
    QStringLiteral("Списание"),   // 25
    QStringLiteral("Расх документ"),   // 26
    QStringLiteral("Возврат поставщику"),   // 27
    QStringLiteral("Заказ"),   // 28
    QStringLiteral("Поставщики"),   // 29
    QStringLiteral("Единицы измерения"),   // 30
    QStringLiteral("Плановые дни"),   // 31
    QStringLiteral("Технологические карты"),   // 32
    QStringLiteral("Расчет продуктов"),   // 33
    QString(),   // 34
    QStringLiteral("Типы меню"),   // 35
    QStringLiteral("Пользователи"),   // 36
    QStringLiteral("Склады"),   // 37
    QStringLiteral("Физиологические нормы"),   // 38
    QStringLiteral("Параметры печати"),   // 39
    QStringLiteral("Поиск"),   // 40
    QString(),   // 41
    QStringLiteral("Валюты"),   // 42
    QStringLiteral("Сборники рецептур"),   // 43
    QStringLiteral("Журнал меню-требований"),   // 44
    QString(),   // 45
    QString(),   // 46
    QString(),   // 47
    QString(),   // 48
    QString(),   // 49
    QStringLiteral("Меню-требование"),   // 50
    QString(),   // 51
    QStringLiteral("Фиксированная плановая стоимость"),   // 52
    QString(),   // 53
    QStringLiteral("Технологическая карта"),   // 54
    totalDishVolumeCaption,   // 55
    QStringLiteral("Продукт"),   // 56
    QStringLiteral("Сезонные проценты потерь"),   // 57
    QString(),   // 58
    QStringLiteral("Распределение ") + QStringLiteral("пищевых веществ и энергии"),   // 59
    QString(),   // 60
    QString(),   // 61
    QStringLiteral("Виды фритюрных жиров"),   // 62
    QStringLiteral("Типы жарочного оборудования"),   // 63
    QStringLiteral("Помещения"),   // 64
    QStringLiteral("Перечень тех.оборудования"),   // 65
    QStringLiteral("Оборудование"),   // 66
    QStringLiteral("Нормы питания"),   // 67
    QStringLiteral("Использование фритюрных жиров"),   // 68
    QString(),   // 69
    QString(),   // 70
};

// Longer than the other tables: 71 to 78 have an entry here but no row there, so an index valid
// here may be out of range in them. The entries are 0 except at 4 and 34, which give 1, and at 32,
// which gives 3; codes 2 and 54 give 0 although they share the table of 32. No reader below covers
// this table, so a caller must keep the code within 0 to 78.
const std::array<short, KindTitleFieldCount> kindTitleFieldIndex = {
    0,   // 0
    0,   // 1
    0,   // 2
    0,   // 3
    1,   // 4
    0,   // 5
    0,   // 6
    0,   // 7
    0,   // 8
    0,   // 9
    0,   // 10
    0,   // 11
    0,   // 12
    0,   // 13
    0,   // 14
    0,   // 15
    0,   // 16
    0,   // 17
    0,   // 18
    0,   // 19
    0,   // 20
    0,   // 21
    0,   // 22
    0,   // 23
    0,   // 24
    0,   // 25
    0,   // 26
    0,   // 27
    0,   // 28
    0,   // 29
    0,   // 30
    0,   // 31
    3,   // 32
    0,   // 33
    1,   // 34
    0,   // 35
    0,   // 36
    0,   // 37
    0,   // 38
    0,   // 39
    0,   // 40
    0,   // 41
    0,   // 42
    0,   // 43
    0,   // 44
    0,   // 45
    0,   // 46
    0,   // 47
    0,   // 48
    0,   // 49
    0,   // 50
    0,   // 51
    0,   // 52
    0,   // 53
    0,   // 54
    0,   // 55
    0,   // 56
    0,   // 57
    0,   // 58
    0,   // 59
    0,   // 60
    0,   // 61
    0,   // 62
    0,   // 63
    0,   // 64
    0,   // 65
    0,   // 66
    0,   // 67
    0,   // 68
    0,   // 69
    0,   // 70
    0,   // 71
    0,   // 72
    0,   // 73
    0,   // 74
    0,   // 75
    0,   // 76
    0,   // 77
    0,   // 78
};

// The readers differ only in the table they pass. The result is returned by value, so a caller
// can't change the table through it, and Qt's implicit sharing keeps the copy cheap.
static QString entry(const std::array<QString, KindCount>& table, int code)
{
    // Both bounds are tested before indexing because std::array's [] doesn't check, and a negative
    // code cast to size_t would become a huge index. Code 70 reads the last row; 71 and -1 give an
    // empty text.
    return code >= 0 && code < KindCount ? table[static_cast<size_t>(code)] : QString();
}

// Together with kindIdField() it gives a table and its key: 36 yields "USERS" and "IDU". For 33
// both are empty, so test the result before building a statement from it.
QString kindTableName(int code) { return entry(kindTableNames, code); }
QString kindIdField(int code) { return entry(kindIdFields, code); }
QString kindSingularCaption(int code) { return entry(kindSingularCaptions, code); }
// Empty for 34, where kindSingularCaption() does give a text.
QString kindWindowTitle(int code) { return entry(kindWindowTitles, code); }
