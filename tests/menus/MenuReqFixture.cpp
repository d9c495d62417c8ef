#include "MenuReqFixture.h"

#include "data/common/AppState.h"
#include "platform/db/Database.h"
#include "logic/stock/menureq/MenuRequirementRoutines.h"
#include "logic/stock/menureq/MenuRequirementWork.h"

long long MenuReqFixture::add(const QString& table, const QString& columns, const QString& values)
{
    w.exec(QStringLiteral("insert into %1 (%2) values (%3)").arg(table, columns, values));
    return w.value(QStringLiteral("select max(id) from %1").arg(table)).toLongLong();
}

long long MenuReqFixture::unit(const QString& name, double koef)
{
    return add(QStringLiteral("ed_izmer"), QStringLiteral("ename, koef"), QStringLiteral("\"%1\", %2").arg(name).arg(koef));
}

long long MenuReqFixture::productOf(const QString& name, long long unitId, int rule)
{
    const long long id = w.product(name, rule);
    w.exec(QStringLiteral("update products set id_ed_izmer=%1 where id=%2").arg(unitId).arg(id));
    return id;
}

MenuReqFixture::MenuReqFixture()
{
    kg = unit(QStringLiteral("кг"), 1000);
    gram = unit(QStringLiteral("г"), 1);
    groats = productOf(QStringLiteral("Крупа"), kg, 4);
    rice = productOf(QStringLiteral("Рис"), kg, 4);
    salt = productOf(QStringLiteral("Соль"), gram, 1);
    water = productOf(QStringLiteral("Вода"), gram, 1);
    children = add(QStringLiteral("type_eating"), QStringLiteral("ename, shname, status"), QStringLiteral("\"Дети\", \"Дети\", -1"));
    staff = add(QStringLiteral("type_eating"), QStringLiteral("ename, shname, status"), QStringLiteral("\"Персонал\", \"Персонал\", -1"));
    breakfast = add(QStringLiteral("eating"), QStringLiteral("ename"), QStringLiteral("\"Завтрак\""));
    lunch = add(QStringLiteral("eating"), QStringLiteral("ename"), QStringLiteral("\"Обед\""));
    porridge = add(QStringLiteral("card_recipes"), QStringLiteral("cname, cost"), QStringLiteral("\"Каша\", 50"));
    soup = add(QStringLiteral("card_recipes"), QStringLiteral("cname, cost"), QStringLiteral("\"Суп\", 20"));
    auto recipe = [&](long long card, long long product, double brutto, double netto, bool variant = false, long long main = 0) {
        return add(QStringLiteral("recipes"),
                   QStringLiteral("id_card_recipes, id_product, brutto, netto, isCard, isComment, isVariant, id_MainCard"),
                   QStringLiteral("%1, %2, %3, %4, 0, 0, %5, %6").arg(card).arg(product).arg(brutto).arg(netto).arg(variant ? -1 : 0).arg(main));
    };
    recipe(porridge, groats, 10, 8);
    recipe(porridge, salt, 2, 2);
    const long long soupGroats = recipe(soup, groats, 5, 4);
    recipe(soup, rice, 6, 5, true, soupGroats);
    recipe(soup, water, 50, 50);
    for (long long card : {porridge, soup}) {
        add(QStringLiteral("output"), QStringLiteral("id_card_recipe, id_type_eating, output1"), QStringLiteral("%1, %2, 200").arg(card).arg(children));
        add(QStringLiteral("output"), QStringLiteral("id_card_recipe, id_type_eating, output1"), QStringLiteral("%1, %2, 300").arg(card).arg(staff));
    }
    menuType = add(QStringLiteral("type_menu"), QStringLiteral("status"), QStringLiteral("2"));
    menu = add(QStringLiteral("day_menu"), QStringLiteral("ddate, nom, [sum], id_type_menu, status, filtr"),
               QStringLiteral("%1, \"12\", 0, %2, 0, 2").arg(StoreDatabase::d(kDay)).arg(menuType));
    breakfastLine = add(QStringLiteral("day_menu_point"), QStringLiteral("id_day_menu, id_card_recipe, id_eating"),
                        QStringLiteral("%1, %2, %3").arg(menu).arg(porridge).arg(breakfast));
    lunchLine = add(QStringLiteral("day_menu_point"), QStringLiteral("id_day_menu, id_card_recipe, id_eating"),
                    QStringLiteral("%1, %2, %3").arg(menu).arg(soup).arg(lunch));
    auto eaters = [&](long long line, long long type, int count) {
        add(QStringLiteral("quantity_eating"), QStringLiteral("id_day_menu_point, id_type_eating, quantity"),
            QStringLiteral("%1, %2, %3").arg(line).arg(type).arg(count));
    };
    eaters(breakfastLine, children, 10);
    eaters(breakfastLine, staff, 3);
    eaters(lunchLine, children, 10);
    store1 = w.store(QStringLiteral("Основной"));
    store2 = w.store(QStringLiteral("Второй"));
    batch(groats, 2, 80, store1, kg);
    batch(groats, 1, 90, store2, kg);
    batch(rice, 3, 100, store1, kg);
    setStoreAccounting(true);
    AppState& app = appState();
    app.openerWindowCode = 50;
    app.menuReqModified = false;
    app.batchRecalcNeeded = false;
    app.expenseFromMenuReq = false;
    app.currentStoreId = 0;
}

long long MenuReqFixture::computeCopy()
{
    AppState& app = appState();
    app.currentDayMenuId = menu;
    app.currentRecordId = 0;
    currentMenuReqId() = MenuRequirementWork(w.db()).compute(menu);
    return currentMenuReqId();
}

void MenuReqFixture::openSaved(long long workId, long long savedId)
{
    AppState& app = appState();
    app.currentDayMenuId = menu;
    app.currentRecordId = savedId;
    currentMenuReqId() = workId;
}

long long MenuReqFixture::batch(long long productId, double quantity, double cost, long long storeId, long long unitId,
                                const QDate& received)
{
    const long long receipt = w.receipt(QStringLiteral("П%1").arg(productId), received, true);
    const long long id = w.batch(receipt, productId, quantity, cost, QDate(2030, 1, 1), storeId);
    w.exec(QStringLiteral("update storage set id_ed_izmer=%1 where id=%2").arg(unitId).arg(id));
    return id;
}

void MenuReqFixture::setStoreAccounting(bool on)
{
    if (w.count(QStringLiteral("select * from inf")) == 0)
        w.exec(QStringLiteral("insert into inf (VestSkl) values (0)"));
    w.exec(QStringLiteral("update inf set VestSkl=%1").arg(on ? -1 : 0));
}

double MenuReqFixture::lineValue(long long workId, long long productId, long long type, const char* field, long long card)
{
    QString sql = QStringLiteral("select %1 from menutr_point1 where idm1=%2 and id_product=%3 and id_type_eating=%4")
                      .arg(QString::fromLatin1(field))
                      .arg(workId)
                      .arg(productId)
                      .arg(type);
    if (card != 0)
        sql += QStringLiteral(" and id_card=%1").arg(card);
    return w.value(sql).toDouble();
}
