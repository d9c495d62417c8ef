/*
 * Fills a test database with one small, fully worked day menu and its menu-requirement, for tests
 * of the statutory forms. The constructor inserts reference rows first and keeps their ids in
 * members, because the dishes, head counts and requirement lines that follow refer to those ids.
 * Every row goes in through add, with line and batch as shorthands for requirement lines and
 * stock. The constructor puts no stock in, so a test that needs some calls batch, then takes
 * request to name the stored menu and requirement.
 */
#include "StatutoryFixture.h"

#include "data/common/AppState.h"
#include "platform/db/Database.h"

StatutoryFixture::StatutoryFixture()
    : TemplateDatabase(1, {"products", "card_recipes", "recipes", "output", "type_eating", "type_menu", "type_meal", "eating",
                           "day_menu", "day_menu_point", "quantity_eating", "menutr", "menutr_point", "storage", "receipt",
                           "plstoim", "ed_izmer", "STORAGES"})
{
    // koef is the number of grams in the unit, and the totals passed to line below depend on it:
    // groats and sugar are totalled in kilograms, milk in grams.
    kg = add(QStringLiteral("ed_izmer"), {{"ename", QStringLiteral("кг")}, {"koef", 1000}});
    gram = add(QStringLiteral("ed_izmer"), {{"ename", QStringLiteral("г")}, {"koef", 1}});
    small = add(QStringLiteral("type_eating"), {{"ename", QStringLiteral("Ясли")}, {"shname", QStringLiteral("1-3")}, {"Kod", QStringLiteral("01")}, {"pes", 0}, {"status", -1}});
    big = add(QStringLiteral("type_eating"), {{"ename", QStringLiteral("Сад")}, {"shname", QStringLiteral("3-7")}, {"Kod", QStringLiteral("02")}, {"pes", 0}, {"status", -1}});
    staff = add(QStringLiteral("type_eating"), {{"ename", QStringLiteral("Сотрудники")}, {"shname", QStringLiteral("Сотр")}, {"Kod", QStringLiteral("03")}, {"pes", -1}, {"status", -1}});
    breakfast = add(QStringLiteral("eating"), {{"ename", QStringLiteral("Завтрак")}});
    lunch = add(QStringLiteral("eating"), {{"ename", QStringLiteral("Обед")}});
    porridges = add(QStringLiteral("type_meal"), {{"tname", QStringLiteral("Каши")}});
    soups = add(QStringLiteral("type_meal"), {{"tname", QStringLiteral("Супы")}});
    porridge = add(QStringLiteral("card_recipes"), {{"cname", QStringLiteral("Каша")}, {"id_type_meal", porridges}});
    tea = add(QStringLiteral("card_recipes"), {{"cname", QStringLiteral("Чай")}, {"id_type_meal", porridges}});
    soup = add(QStringLiteral("card_recipes"), {{"cname", QStringLiteral("Суп")}, {"id_type_meal", soups}});
    groats = add(QStringLiteral("products"), {{"pname", QStringLiteral("Крупа ")}, {"id_ed_izmer", kg}, {"plpris", 50.5}, {"rule_okr", 3}});
    sugar = add(QStringLiteral("products"), {{"pname", QStringLiteral("Сахар")}, {"id_ed_izmer", kg}, {"rule_okr", 3}});
    milk = add(QStringLiteral("products"), {{"pname", QStringLiteral("Молоко")}, {"id_ed_izmer", gram}, {"plpris", 0.1}, {"rule_okr", 0}});
    // Each of the three dishes gets an output for each of the three eater types, 250 for staff and
    // 150 for the others, even for pairs that have no head count below.
    for (long long card : {porridge, tea, soup})
        for (long long type : {small, big, staff})
            add(QStringLiteral("output"), {{"id_card_recipe", card}, {"id_type_eating", type}, {"output1", type == staff ? 250 : 150}});
    const long long menuType = add(QStringLiteral("type_menu"), {{"tname", QStringLiteral("Сад")}, {"status", 2}});
    // day is read here but not set in this body, so it must already hold its value when the body
    // starts.
    menu = add(QStringLiteral("day_menu"), {{"ddate", QDateTime(day, QTime(0, 0))}, {"nom", QStringLiteral("7")}, {"filtr", 0},
                                            {"id_type_menu", menuType}, {"status", 0}});
    auto dishLine = [&](long long card, long long meal) {
        return add(QStringLiteral("day_menu_point"), {{"id_day_menu", menu}, {"id_card_recipe", card}, {"id_eating", meal}});
    };
    auto count = [&](long long point, long long type, int n) {
        add(QStringLiteral("quantity_eating"), {{"id_day_menu_point", point}, {"id_type_eating", type}, {"quantity", n}});
    };
    const long long p1 = dishLine(porridge, breakfast);
    const long long p2 = dishLine(tea, breakfast);
    const long long p3 = dishLine(soup, lunch);
    // The head counts differ by dish: breakfast is for 10 small and 12 big, lunch for 9 small and
    // 3 staff. The line totals below are multiplied out from these numbers, so change both
    // together.
    count(p1, small, 10);
    count(p1, big, 12);
    count(p2, small, 10);
    count(p2, big, 12);
    count(p3, small, 9);
    count(p3, staff, 3);
    // line stores req in each row as IDM, so this insert must come before the first call.
    req = add(QStringLiteral("MENUTR"), {{"date", QDateTime(day, QTime(0, 0))}, {"status", 0}});
    // The last two figures are the per-head gross and net times the head count, in the product's
    // unit: 30 g for 10 small is 300 g, or 0.3 kg, and 28 g net gives 0.28. Milk stays in grams,
    // so 100 for 10 is 1000. Groats come to 0.3 + 0.48 + 0.09 + 0.045 = 0.915 kg gross over the
    // day.
    line(porridge, small, breakfast, groats, 30, 28, 0.3, 0.28);
    line(porridge, big, breakfast, groats, 40, 38, 0.48, 0.456);
    line(porridge, small, breakfast, milk, 100, 100, 1000, 1000);
    line(porridge, big, breakfast, milk, 120, 120, 1440, 1440);
    line(tea, small, breakfast, sugar, 5, 5, 0.05, 0.05);
    line(tea, big, breakfast, sugar, 6, 6, 0.072, 0.072);
    line(soup, small, lunch, groats, 10, 9, 0.09, 0.081);
    line(soup, staff, lunch, groats, 15, 14, 0.045, 0.042);
    store1 = add(QStringLiteral("STORAGES"), {{"name", QStringLiteral("Основной")}});
    store2 = add(QStringLiteral("STORAGES"), {{"name", QStringLiteral("Второй")}});
    // An update without a condition changes the INF rows already there and adds none, so it relies
    // on the database having one.
    exec(QStringLiteral("update INF set Naim='Детский сад №5', FamDir='Иванова', ImDir='мария', OtchDir='петровна', famK='Петров', "
                        "ImK='олег', OtchK=Null, okpo='0123', struktur='Пищеблок', INN='7701', VestSkl=-1"));
    // The application state is shared beyond this object, so the store is set here instead of
    // being left as earlier code had it.
    appState().currentStoreId = 0;
}

// Returns the new row's key as a number; a key that doesn't convert to one comes back as 0.
long long StatutoryFixture::add(const QString& table, std::initializer_list<std::pair<const char*, QVariant>> values)
{
    return insert(table, values).toLongLong();
}

// Nothing is calculated here: kolv and kolNv must arrive already multiplied by the head count and
// converted to the product's unit. The output is 150 for every eater type.
void StatutoryFixture::line(long long card, long long type, long long meal, long long product, double kol, double kolN,
                            double kolv, double kolNv)
{
    add(QStringLiteral("menutr_point"), {{"IDM", req}, {"id_card", card}, {"id_type_eating", type}, {"id_eating", meal},
                                         {"id_product", product}, {"output", 150}, {"kol", kol}, {"kolN", kolN},
                                         {"kolv", kolv}, {"kolNv", kolNv}});
}

// The receipt goes in first because the stock row needs its id. Approval is recorded only on the
// receipt, as -1 or 0; the stock row has status 0 either way. The quantity is always 10, counted
// in the unit passed.
void StatutoryFixture::batch(long long product, long long unit, double cost, const QDate& date, long long store, bool approved)
{
    const long long receipt = add(QStringLiteral("receipt"), {{"rdate", QDateTime(date, QTime(0, 0))}, {"status", approved ? -1 : 0}});
    add(QStringLiteral("storage"), {{"id_product", product}, {"id_receipt", receipt}, {"id_ed_izmer", unit}, {"quantity", 10},
                                    {"cost", cost}, {"status", 0}, {"IDSS", store}});
}

// The menu type status comes from the caller and isn't read from the stored type_menu row, which
// holds 2, so one database can serve requests for different statuses.
statutory::StatutoryRequest StatutoryFixture::request(int typeMenuStatus) const
{
    statutory::StatutoryRequest r;
    r.dayMenuId = menu;
    r.savedId = req;
    r.typeMenuStatus = typeMenuStatus;
    r.roundingDigits = 2;
    return r;
}
