#pragma once
#include "store/StoreDatabase.h"

#include <QString>
#include <QStringList>
#include <initializer_list>
#include <utility>

// The working database of the automatic-order tests: the store fixture with the menu types, eater
// types, plan days and dishes a plan-menu needs, and the automatic-order settings. Menu types, eater
// types, plan days, plan-menu lines and stores the template brings are removed first.
class AutoOrderDatabase : public StoreDatabase {
public:
    AutoOrderDatabase();

    long long unit(const QString& name, double gramsPerUnit);
    // A product counted in `unitId`, with a rounding rule (-1: none) and a planned price.
    long long product(const QString& name, long long unitId, int rule, double plannedPrice = 0);
    long long menuType(const QString& name);
    long long eaterType(long long menuTypeId, const QString& shortName, bool active = true);
    // `count` plan days "День 1"... of the menu type; returns the first day's id.
    long long planDays(long long menuTypeId, int count);
    long long card(const QString& name);
    // A product row of a dish: `gross` grams per 100 g of output.
    void recipe(long long cardId, long long productId, double gross);
    void output(long long cardId, long long eaterTypeId, int grams);
    void plan(long long dayId, long long cardId);
    // A saved setting with its eaters per eater type.
    long long setting(long long menuTypeId, long long storeId, int days,
                      std::initializer_list<std::pair<long long, int>> eaters);
    // A batch of `quantity` units of `unitId`, entered directly as a balance, delivered `delivered`.
    long long stock(long long productId, long long unitId, double quantity, double cost, long long storeId,
                    const QDate& delivered = QDate(2026, 1, 1));
    void setStoreAccounting(bool on);
    // The rows of `sql`, each as its columns' texts joined by "|".
    QStringList rows(const QString& sql);
};
