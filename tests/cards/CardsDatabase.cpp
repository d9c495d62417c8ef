#include "CardsDatabase.h"

#include "data/common/AppState.h"
#include "data/common/DbAccess.h"
#include "platform/db/Database.h"
#include "platform/db/Recordset.h"

#include <QProcess>
#include <gtest/gtest.h>

CardsDatabase::CardsDatabase()
    : TemplateDatabase(1, {"vitamin", "products", "card_recipes", "recipes", "output", "card_vitamin", "vitamin_quantity",
                           "type_eating", "type_menu", "type_meal", "type_culinary", "receptur", "product_group", "days",
                           "plan_menu", "day_menu", "day_menu_point", "menutr_point", "norms", "valuta"})
{
    category = insert(QStringLiteral("type_meal"), {{"tname", QStringLiteral("Супы")}}).toLongLong();
    boiled = insert(QStringLiteral("type_culinary"), {{"cname", QStringLiteral("Варка")}}).toLongLong();
    raw = insert(QStringLiteral("type_culinary"), {{"cname", QStringLiteral("Без обработки")}}).toLongLong();
    collection = insert(QStringLiteral("RECEPTUR"), {{"namev", QStringLiteral("Сборник 2011")}, {"namesh", QStringLiteral("Сб2011")}})
                     .toLongLong();
    menuType = insert(QStringLiteral("type_menu"), {{"tname", QStringLiteral("Детский сад")}, {"status", 2}}).toLongLong();
    eaterA = insert(QStringLiteral("type_eating"), {{"ename", QStringLiteral("Ясли")}, {"shname", QStringLiteral("1-3")},
                                                    {"status", -1}, {"id_type_menu", menuType}})
                 .toLongLong();
    eaterB = insert(QStringLiteral("type_eating"), {{"ename", QStringLiteral("Сад")}, {"shname", QStringLiteral("3-7")},
                                                    {"status", -1}, {"id_type_menu", menuType}})
                 .toLongLong();
    group = insert(QStringLiteral("product_group"), {{"pname", QStringLiteral("Овощи")}}).toLongLong();
    unit = insert(QStringLiteral("ed_izmer"), {{"ename", QStringLiteral("кг")}, {"koef", 1}}).toLongLong();
    AppState& s = appState();
    s.cardDialogCardId = s.cardDialogFilterId = s.productDialogProductId = s.productDialogFilterId = 0;
    s.copyRecord = false;
    s.currentRecordId = 0;
    s.dialogResult = 0;
    s.cardAddedFromPlanMenu = false;
    s.currentTypeEatingId = 0;
}

QString CardsDatabase::dump()
{
    appState().currentDatabase->close();
    QProcess p;
    p.start(QStringLiteral("sqlite3"), {path(), QStringLiteral(".dump")});
    p.waitForFinished(30000);
    const QString out = QString::fromUtf8(p.readAllStandardOutput());
    appState().currentDatabase = db::Database::open(path());
    return out;
}

void CardsDatabase::vitamins(int calculation, int others)
{
    for (int i = 1; i <= calculation + others; ++i)
        insert(QStringLiteral("vitamin"), {{"vname", QStringLiteral("Витамин %1").arg(i)}, {"shname", QStringLiteral("V%1").arg(i)},
                                          {"ispCard", i <= calculation ? -1 : 0}});
}

long long CardsDatabase::card(const QString& name, const QString& number)
{
    return insert(QStringLiteral("card_recipes"), {{"cname", name}, {"number", number}, {"id_type_meal", category},
                                                   {"id_type_culinary", boiled}, {"id_receptur", collection}})
        .toLongLong();
}

long long CardsDatabase::product(const QString& name)
{
    return insert(QStringLiteral("products"), {{"pname", name}, {"id_ed_izmer", unit}, {"id_product_group", group},
                                               {"time_storage", 2}, {"time_period", 2}, {"rule_okr", 3}})
        .toLongLong();
}

long long CardsDatabase::recipeRow(long long card, long long product, double brutto, double netto, long long mainRow,
                                   bool variant)
{
    return insert(QStringLiteral("recipes"), {{"id_card_recipes", card}, {"id_product", product}, {"brutto", brutto},
                                              {"netto", netto}, {"isComment", 0}, {"isVariant", variant ? -1 : 0},
                                              {"isCard", 0}, {"id_MainCard", mainRow}})
        .toLongLong();
}

long long CardsDatabase::output(long long card, long long eaterType, long long grams)
{
    return insert(QStringLiteral("output"), {{"id_card_recipe", card}, {"id_type_eating", eaterType}, {"output1", grams},
                                             {"output2", 0}, {"output3", 0}})
        .toLongLong();
}
