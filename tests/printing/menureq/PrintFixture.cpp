#include "PrintFixture.h"

#include "data/common/AppState.h"
#include "platform/db/Database.h"
#include "platform/db/Recordset.h"

namespace {

QString jetDate(const QDate& d)
{
    return d.toString(QStringLiteral("#MM/dd/yyyy#"));
}

}  // namespace

long long PrintFixture::add(const QString& table, const QString& columns, const QString& values)
{
    exec(QStringLiteral("insert into %1 (%2) values (%3)").arg(table, columns, values));
    return value(QStringLiteral("select max(%1) as k from %2").arg(table == QLatin1String("MENUTR") ? QStringLiteral("IDM") : QStringLiteral("id"), table),
                 QStringLiteral("k"))
        .toLongLong();
}

void PrintFixture::line(long long card, long long meal, long long type, long long product, double kol, double kolN, int count)
{
    const double koef = product == salt ? 1.0 : 1000.0;
    exec(QStringLiteral("insert into menutr_point (IDM, id_product, id_type_eating, id_eating, id_card, output, kol, kolN, kolv, kolNv) "
                        "values (%1, %2, %3, %4, %5, %6, %7, %8, %9, %10)")
             .arg(saved).arg(product).arg(type).arg(meal).arg(card)
             .arg(type == children ? 200 : 250)
             .arg(kol).arg(kolN).arg(kol * count / koef).arg(kolN * count / koef));
}

void PrintFixture::setByCategories(bool on)
{
    exec(QStringLiteral("update type_menu set status=%1 where id=%2").arg(on ? 1 : 2).arg(menuType));
}

PrintFixture::PrintFixture()
{
    kg = add(QStringLiteral("ed_izmer"), QStringLiteral("ename, koef"), QStringLiteral("'кг', 1000"));
    gram = add(QStringLiteral("ed_izmer"), QStringLiteral("ename, koef"), QStringLiteral("'г', 1"));
    groats = add(QStringLiteral("products"), QStringLiteral("pname, schif, id_ed_izmer, plpris"), QStringLiteral("'Крупа', '0102', %1, 80").arg(kg));
    milk = add(QStringLiteral("products"), QStringLiteral("pname, schif, id_ed_izmer, plpris"), QStringLiteral("'Молоко', '010', %1, 60").arg(kg));
    salt = add(QStringLiteral("products"), QStringLiteral("pname, schif, id_ed_izmer, plpris"), QStringLiteral("'Соль', '9', %1, 0.02").arg(gram));
    children = add(QStringLiteral("type_eating"), QStringLiteral("ename, shname, status"), QStringLiteral("'Дети', '1-3', -1"));
    staff = add(QStringLiteral("type_eating"), QStringLiteral("ename, shname, status"), QStringLiteral("'Персонал', 'Персонал', -1"));
    breakfast = add(QStringLiteral("eating"), QStringLiteral("ename"), QStringLiteral("'Завтрак'"));
    lunch = add(QStringLiteral("eating"), QStringLiteral("ename"), QStringLiteral("'Обед'"));
    porridges = add(QStringLiteral("type_meal"), QStringLiteral("tname"), QStringLiteral("'Каши'"));
    drinks = add(QStringLiteral("type_meal"), QStringLiteral("tname"), QStringLiteral("'Напитки'"));
    porridge = add(QStringLiteral("card_recipes"), QStringLiteral("cname, cost, id_type_meal"), QStringLiteral("'Каша', 50, %1").arg(porridges));
    cocoa = add(QStringLiteral("card_recipes"), QStringLiteral("cname, cost, id_type_meal"), QStringLiteral("'Какао', 20, %1").arg(drinks));
    soup = add(QStringLiteral("card_recipes"), QStringLiteral("cname, cost, id_type_meal"), QStringLiteral("'Суп', 10, %1").arg(porridges));
    for (long long card : {porridge, cocoa, soup}) {
        add(QStringLiteral("output"), QStringLiteral("id_card_recipe, id_type_eating, output1"), QStringLiteral("%1, %2, 200").arg(card).arg(children));
        add(QStringLiteral("output"), QStringLiteral("id_card_recipe, id_type_eating, output1"), QStringLiteral("%1, %2, 250").arg(card).arg(staff));
    }
    menuType = add(QStringLiteral("type_menu"), QStringLiteral("status"), QStringLiteral("2"));
    menu = add(QStringLiteral("day_menu"), QStringLiteral("ddate, nom, [sum], id_type_menu, status, filtr"),
               QStringLiteral("%1, '7', 1234.5, %2, 0, 1").arg(jetDate(kDay)).arg(menuType));
    auto dayLine = [&](long long card, long long meal, std::initializer_list<std::pair<long long, int>> counts) {
        const long long l = add(QStringLiteral("day_menu_point"), QStringLiteral("id_day_menu, id_card_recipe, id_eating"),
                                QStringLiteral("%1, %2, %3").arg(menu).arg(card).arg(meal));
        for (auto [type, count] : counts)
            add(QStringLiteral("quantity_eating"), QStringLiteral("id_day_menu_point, id_type_eating, quantity"),
                QStringLiteral("%1, %2, %3").arg(l).arg(type).arg(count));
    };
    dayLine(porridge, breakfast, {{children, 10}, {staff, 3}});
    dayLine(cocoa, breakfast, {{children, 10}});
    dayLine(soup, lunch, {{children, 12}, {staff, 4}});
    saved = add(QStringLiteral("MENUTR"), QStringLiteral("[date], status"), QStringLiteral("%1, 0").arg(jetDate(kDay)));
    exec(QStringLiteral("insert into MENUTM (IDM, ID_day_menu) values (%1, %2)").arg(saved).arg(menu));
    line(porridge, breakfast, children, groats, 40, 38, 10);
    line(porridge, breakfast, children, milk, 100, 100, 10);
    line(porridge, breakfast, staff, groats, 50, 47, 3);
    line(porridge, breakfast, staff, milk, 120, 120, 3);
    line(cocoa, breakfast, children, milk, 150, 150, 10);
    line(soup, lunch, children, groats, 10, 9, 12);
    line(soup, lunch, children, salt, 2, 2, 12);
    line(soup, lunch, staff, groats, 12, 11, 4);
    line(soup, lunch, staff, salt, 2, 2, 4);
    if (count(QStringLiteral("select * from inf")) == 0)
        exec(QStringLiteral("insert into inf (VestSkl) values (0)"));
    exec(QStringLiteral("update inf set VestSkl=0, schab=0, FamDir='Иванова', "
                        "ImDir='мария', OtchDir='петровна', okpo='123', INN='7700', famB='Петрова', ImB='Анна', OtchB=Null, "
                        "famMS='Сидорова', ImMS=Null, OtchMS='Ивановна', famMat=Null, famP='Кузнецова', [ImP]='ольга', OtchP='игоревна', "
                        "famK='Смирнов', ImK='', OtchK='Петрович'"));
    exec(QStringLiteral("insert into PLSTOIM (id_type_eating, pldate, stoim) values (%1, #01/01/2026#, 120)").arg(children));
    exec(QStringLiteral("insert into PLSTOIM (id_type_eating, pldate, stoim) values (%1, #03/11/2026#, 150)").arg(children));
    auto inf = database().openRecordset(QStringLiteral("INF"), db::RecordsetType::Table);
    inf->edit();
    inf->setValue(QStringLiteral("Naim"), QStringLiteral("Детский сад №1\r\nг. Город"));
    inf->update();
    appState().roundingDigits = 2;
}
