#pragma once
#include <QString>
#include <QStringList>
#include <QVariant>
#include <vector>

// A working database for one plan-menu test: a copy of a file made once per test program by the
// program's own create and open calls, installed as the working database and removed afterwards. The
// writers add the rows the plan-menu tests need and return their keys.
// Every row of a query on the working database as its values joined by "|".
QStringList QueryRows(const QString& sql);

class MenuDatabase {
public:
    MenuDatabase();
    ~MenuDatabase();
    MenuDatabase(const MenuDatabase&) = delete;
    MenuDatabase& operator=(const MenuDatabase&) = delete;

    void exec(const QString& jetSql);
    QVariant value(const QString& sql);
    long long count(const QString& sql);
    // Every row of a query as its values joined by "|".
    QStringList rows(const QString& sql);
    long long insert(const QString& table, const QString& columns, const QString& values);

    // A menu type formed by `status` (1 dish categories, 2 meals) with `dayCount` days "День 1"...
    long long menuType(const QString& name, int status = 1);
    std::vector<long long> days(long long typeMenuId, int count);
    long long meal(const QString& name);
    long long dish(const QString& name);
    long long place(long long dayId, long long dishId, long long mealId = 0, long long categoryId = 0);
};
