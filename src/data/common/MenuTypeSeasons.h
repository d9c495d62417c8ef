#pragma once
#include <QString>
#include <QVariant>

#include <utility>
#include <vector>

// The seasons a menu type is made for (type_menu.sezon): no season (Null or 0), 1 autumn-winter,
// 2 spring-summer, 3 spring, 4 summer, 5 winter, 6 autumn, 7 winter-spring, 8 summer-autumn. A code
// below zero counts as no season, a code above 8 as summer-autumn (as SeasonHoldsMonth reads them).
// A menu type's name carries its season in parentheses, "Меню школы (осенне-зимний)"; every text and
// query that shows it takes the season names from here.

// The season's name as a menu type's name shows it ("осенне-зимний"); "" for no season.
QString SeasonName(long long code);

// What follows a menu type's name for the season `season` (a value of type_menu.sezon):
// " (осенне-зимний)"; "" for no season (Null, 0 or below).
QString MenuTypeSeasonSuffix(const QVariant& season);

// A menu type's name with its season: `name` followed by MenuTypeSeasonSuffix(season).
QString MenuTypeNameWithSeason(const QString& name, const QVariant& season);

// The same inside a query: a Jet SQL expression of the name column and the season column that gives
// what MenuTypeNameWithSeason gives, "tname & iif(...)" (without an alias).
QString MenuTypeNameWithSeasonSql(const QString& nameColumn = QStringLiteral("tname"),
                                  const QString& seasonColumn = QStringLiteral("sezon"));

// The seasons as a selector offers them, each name capitalised ("Осенне-зимний") with its code,
// 1 to 8.
std::vector<std::pair<QString, int>> SeasonChoices();
