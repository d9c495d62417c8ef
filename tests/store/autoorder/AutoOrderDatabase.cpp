#include "AutoOrderDatabase.h"
#include "support/StoredRows.h"

#include "platform/db/Database.h"
#include "platform/db/JetValue.h"
#include "platform/db/Recordset.h"

AutoOrderDatabase::AutoOrderDatabase()
{
    for (const char* table : {"plan_menu", "days", "type_eating", "type_menu", "AVTZAK", "AVTZAK_POINT", "AVTZAK1", "ZAKAZ",
                              "storage", "STORAGES"})
        exec(QStringLiteral("delete * from %1").arg(QLatin1String(table)));
}

long long AutoOrderDatabase::unit(const QString& name, double gramsPerUnit)
{
    return insert(QStringLiteral("ed_izmer"), {{"ename", name}, {"koef", gramsPerUnit}}).toLongLong();
}

long long AutoOrderDatabase::product(const QString& name, long long unitId, int rule, double plannedPrice)
{
    return insert(QStringLiteral("products"), {{"pname", name},
                                               {"id_ed_izmer", unitId},
                                               {"rule_okr", rule < 0 ? QVariant() : QVariant(rule)},
                                               {"plpris", plannedPrice}})
        .toLongLong();
}

long long AutoOrderDatabase::menuType(const QString& name)
{
    return insert(QStringLiteral("type_menu"), {{"tname", name}, {"status", 1}}).toLongLong();
}

long long AutoOrderDatabase::eaterType(long long menuTypeId, const QString& shortName, bool active)
{
    return insert(QStringLiteral("type_eating"),
                  {{"ename", shortName}, {"shname", shortName}, {"status", active ? -1 : 0}, {"id_type_menu", menuTypeId}})
        .toLongLong();
}

long long AutoOrderDatabase::planDays(long long menuTypeId, int count)
{
    long long first = 0;
    for (int i = 1; i <= count; ++i) {
        const long long id =
            insert(QStringLiteral("days"), {{"dname", QStringLiteral("День %1").arg(i)}, {"id_type_menu", menuTypeId}}).toLongLong();
        if (i == 1)
            first = id;
    }
    return first;
}

long long AutoOrderDatabase::card(const QString& name)
{
    return insert(QStringLiteral("card_recipes"), {{"cname", name}}).toLongLong();
}

void AutoOrderDatabase::recipe(long long cardId, long long productId, double gross)
{
    insert(QStringLiteral("recipes"), {{"id_card_recipes", cardId},
                                       {"id_product", productId},
                                       {"brutto", gross},
                                       {"netto", gross},
                                       {"isCard", 0},
                                       {"isComment", 0},
                                       {"isVariant", 0},
                                       {"id_MainCard", 0}});
}

void AutoOrderDatabase::output(long long cardId, long long eaterTypeId, int grams)
{
    insert(QStringLiteral("output"), {{"id_card_recipe", cardId}, {"id_type_eating", eaterTypeId}, {"output1", grams}});
}

void AutoOrderDatabase::plan(long long dayId, long long cardId)
{
    insert(QStringLiteral("plan_menu"), {{"id_day", dayId}, {"id_card_recipes", cardId}});
}

long long AutoOrderDatabase::setting(long long menuTypeId, long long storeId, int days,
                                     std::initializer_list<std::pair<long long, int>> eaters)
{
    const long long id =
        insert(QStringLiteral("AVTZAK"), {{"id_storge", storeId}, {"id_type_menu", menuTypeId}, {"day", days}}).toLongLong();
    for (const auto& [eaterTypeId, count] : eaters)
        insert(QStringLiteral("AVTZAK_POINT"), {{"IDAvt", id}, {"id_type_eating", eaterTypeId}, {"kol", count}});
    return id;
}

long long AutoOrderDatabase::stock(long long productId, long long unitId, double quantity, double cost, long long storeId,
                                   const QDate& delivered)
{
    return insert(QStringLiteral("storage"), {{"id_receipt", 0},
                                              {"id_product", productId},
                                              {"quantity", quantity},
                                              {"cost", cost},
                                              {"date_realization", db::JetValue::toJetDate(QDate(2030, 1, 1))},
                                              {"IDSS", storeId},
                                              {"status", -1},
                                              {"rddate", delivered.isValid() ? QVariant(db::JetValue::toJetDate(delivered)) : QVariant()},
                                              {"id_ed_izmer", unitId}})
        .toLongLong();
}

void AutoOrderDatabase::setStoreAccounting(bool on)
{
    exec(QStringLiteral("update inf set VestSkl=%1").arg(on ? -1 : 0));
}

QStringList AutoOrderDatabase::rows(const QString& sql)
{
    return StoredRows(db(), sql);
}
