#include "ShippedPackages.h"

#include "data/common/AppState.h"
#include "data/common/DbAccess.h"
#include "data/maintenance/OrganisationParameters.h"
#include "logic/exchange/NewDatabasePackages.h"
#include "logic/exchange/PackageLoader.h"
#include "logic/planning/DishRepetitionAnalysis.h"
#include "logic/planning/DistributionAnalysis.h"
#include "logic/planning/EaterTypeSeasons.h"
#include "logic/planning/NormsAnalysis.h"
#include "logic/planning/PlanMenuNotes.h"
#include "records/saving/EaterTypeCopy.h"
#include "nutrition/NormTolerance.h"
#include "nutrition/PlanMenuIndicators.h"
#include "platform/controls/ComboBoxControl.h"
#include "platform/db/Database.h"
#include "shell/dialogs/NewDatabaseParametersDialog.h"
#include "support/ScriptedMessages.h"

#include <QCheckBox>
#include <QLabel>
#include <QHash>
#include <QLocale>
#include <QFile>
#include <QRegularExpression>
#include <QSet>
#include <algorithm>
#include <gtest/gtest.h>

// The program's own analyses run on the shipped cycle menus, each season in turn, for every stay and regime
// the first start's parameters dialog offers (each with a ready plan-menu filled in: the full-day menu, or the
// stay's or regime's own menu of its meals), loaded as a first start loads it, and every eater type it puts
// on allowance (diet variants among them), with the norms of that stay's share of the day: no food group lies outside 95-105 % of its norm but the groups named below with their
// reason; energy, fat and carbohydrate lie within 95-105 % of the need for the stay's share, protein not
// below its need nor above its ceiling, but the figures named below with their reason, and the indicators
// mark whatever lies below its norm or more than 5 % above it.

namespace {

// The eater types whose share of the day a part's menu serves, diet variants aside.
QStringList baseTypes(bool school)
{
    return school ? QStringList{QStringLiteral("Мл. школьники"), QStringLiteral("Ст.школьники")}
                  : QStringList{QStringLiteral("Ясли"), QStringLiteral("Сад")};
}

// A stay or regime the first start offers with a part's ready plan-menu filled in.
struct FilledOffer {
    bool school = false;
    ShippedEdition edition;
    FirstStartRegime regime;
};

// Every stay (with each meal pair of a short stay and with and without the compact afternoon snack) and every
// school regime (with and without each after-school group) of each act the real «Параметры:» dialog offers,
// where it leaves «Заполнить план-меню» ticked: what a first start fills.
QList<FilledOffer> filledOffers()
{
    QList<FilledOffer> offers;
    NewDatabaseParametersDialog dialog([](bool) { return true; }, nullptr,
                    [](bool school, const QString& stay) { return StayPackageMenuShare(ShippedPackageDatabase::packagePath(school), stay); });
    for (const ShippedEdition& edition : ShippedEditions()) {
        dialog.kindergartenActCombo->selectKey(edition.edition);
        for (int stay = 0; stay < dialog.stayCombo->count(); ++stay) {
            dialog.stayCombo->setCurrentIndex(stay);
            const int pairs = dialog.mealPairCombo->isEnabled() ? dialog.mealPairCombo->count() : 1;
            for (int pair = 0; pair < pairs; ++pair) {
                if (dialog.mealPairCombo->isEnabled())
                    dialog.mealPairCombo->setCurrentIndex(pair);
                for (bool compact : {false, true}) {
                    if (compact && !dialog.compactSnackCheck->isEnabled())
                        continue;
                    dialog.compactSnackCheck->setChecked(compact);
                    // No stay offered is left without a ready menu.
                    EXPECT_TRUE(dialog.kindergartenPlanMenuCheck->isEnabled() && dialog.kindergartenPlanMenuCheck->isChecked())
                        << dialog.kindergartenActCombo->currentText().toStdString() << ", " << dialog.stayCombo->currentText().toStdString() << ", "
                        << dialog.mealPairCombo->currentText().toStdString() << (compact ? ", уплотненный полдник: " : ": ")
                        << dialog.kindergartenMenuNote->text().toStdString();
                    if (!dialog.kindergartenPlanMenuCheck->isEnabled() || !dialog.kindergartenPlanMenuCheck->isChecked())
                        continue;
                    FilledOffer offer{false, edition, {}};
                    offer.regime.regimeVariant = RegimeCode(dialog.stayCombo->selectedKey(0), dialog.mealPairCombo->selectedKey(0), dialog.compactSnackCheck->isChecked());
                    offer.regime.stayMenu = StayMenuKey(dialog.stayCombo->selectedKey(0), dialog.mealPairCombo->selectedKey(0), dialog.compactSnackCheck->isChecked());
                    offer.regime.what = dialog.kindergartenActCombo->currentText() + QStringLiteral(", ") + dialog.stayCombo->currentText() +
                                        (dialog.mealPairCombo->isEnabled() ? QStringLiteral(", ") + dialog.mealPairCombo->currentText() : QString()) +
                                        (compact ? QStringLiteral(", уплотненный полдник") : QString());
                    offers << offer;
                }
            }
            dialog.compactSnackCheck->setChecked(false);
        }
        dialog.schoolActCombo->selectKey(edition.edition);
        for (int regime = 0; regime < dialog.shiftCombo->count(); ++regime) {
            dialog.shiftCombo->setCurrentIndex(regime);
            const bool groups = !dialog.extendedDayCheck->isHidden();
            for (int hours = groups ? -1 : 0; hours < (groups ? dialog.extendedDayCombo->count() : 1); ++hours) {
                if (groups) {
                    dialog.extendedDayCheck->setChecked(hours >= 0);
                    if (hours >= 0)
                        dialog.extendedDayCombo->setCurrentIndex(hours);
                }
                if (!dialog.schoolPlanMenuCheck->isEnabled() || !dialog.schoolPlanMenuCheck->isChecked())
                    continue;
                FilledOffer offer{true, edition, {}};
                offer.regime.schoolShiftMode = dialog.shiftCombo->selectedKey(1);
                offer.regime.afterSchoolGroup = groups && hours >= 0 ? 1 : 0;
                offer.regime.schoolHoursMode = groups && hours >= 0 ? dialog.extendedDayCombo->selectedKey(1) : 1;
                offer.regime.what = dialog.schoolActCombo->currentText() + QStringLiteral(", ") + dialog.shiftCombo->currentText() +
                                    (offer.regime.afterSchoolGroup ? QStringLiteral(", ГПД ") + dialog.extendedDayCombo->currentText() : QString());
                offers << offer;
            }
            dialog.extendedDayCheck->setChecked(false);
        }
    }
    return offers;
}

// Dishes that a cycle menu serves daily or every other day: bread, tea and fresh fruit
// (menus/daily_dishes.tsv), and the dishes a diet is served in their place (menus/diet_substitutes.tsv).
const QSet<QString>& dailyDishes()
{
    static const QSet<QString> names = [] {
        QSet<QString> daily, cards;
        for (const auto& row : ReferenceTableRows(QStringLiteral("menus/daily_dishes.tsv")))
            cards.insert(row.value(QStringLiteral("card")));
        for (const auto& row : ReferenceTableRows(QStringLiteral("menus/diet_substitutes.tsv")))
            if (cards.contains(row.value(QStringLiteral("card"))))
                cards.insert(row.value(QStringLiteral("substitute")));
        for (const auto& row : ReferenceTableRows(QStringLiteral("collection/cards.tsv")))
            if (cards.contains(row.value(QStringLiteral("number"))))
                daily.insert(row.value(QStringLiteral("name")));
        return daily;
    }();
    return names;
}

double number(const QString& text) { return QLocale().toDouble(text); }

// The food groups a menu may leave outside 95-105 % of their norm: cards a cook would make cannot reach them
// while every other rule holds. Nothing else may stay outside.
// A group a diet leaves outside by its nature is named with the diet: it stays outside for the eater types
// keeping that diet alone.
struct GroupOutside {
    bool school;
    QString group;
    QString reason;
    QString diet;
};
const QList<GroupOutside>& groupsOutside()
{
    static const QList<GroupOutside> groups = {
        {true, QStringLiteral("Дрожжи хлебопекарные"),
         QStringLiteral("the school's norm of yeast is 1-2 g a day against 15-20 g of flour (7-10 % of the flour), where a yeast dough "
                        "takes 2-5 %: the bakery that brings the flour group within its norm brings a third to a half of the yeast"),
         QString()},
        {true, QStringLiteral("Сахар"), QStringLiteral("the diabetic diet excludes added sugar: nothing else brings the sugar norm"),
         QStringLiteral("сахарный диабет")},
        {true, QStringLiteral("Кондитерские изделия"),
         QStringLiteral("the diabetic diet excludes confectionery: vegetables or bread stand in its place"), QStringLiteral("сахарный диабет")},
        {true, QStringLiteral("Макаронные изделия"),
         QStringLiteral("gluten-free pasta holds more energy than wheat pasta: a garnish within the energy of its class and the noodle soup "
                        "take less of it, and the gluten-free menu brings less than the norm of pasta"),
         QStringLiteral("целиакия")},
        {true, QStringLiteral("Соки плодовоовощные, напитки витаминизированные, в т.ч. инстантные"),
         QStringLiteral("the diabetic diet excludes fruit juices (free sugar) and the sweet vitamin drinks: unsweetened tea with milk is served "
                        "in their place, and only the tomato juice brings the group"),
         QStringLiteral("сахарный диабет")},
        // A meal's share of the day, named as "доля" and the meal: the distribution shows it as it stands.
        {true, QStringLiteral("доля Обед"),
         QStringLiteral("without added sugar and confectionery breakfast and the afternoon snack lose their energy while lunch keeps its "
                        "own: lunch holds more than 35 % of the day"),
         QStringLiteral("сахарный диабет")},
    };
    return groups;
}
bool mayStayOutside(bool school, const QString& group, const QString& diet)
{
    return std::any_of(groupsOutside().cbegin(), groupsOutside().cend(),
                       [&](const GroupOutside& g) { return g.school == school && g.group == group && (g.diet.isEmpty() || g.diet == diet); });
}

// What a stay's own menu cannot bring within its band (menus/stay_groups_outside.tsv): the stay serves the
// full-day menu's dishes at its own meals only, and a group the other meals bring (the supper's curd and fish
// at 8-10 hours) or a figure those groups carry stays outside, each named with its reason. The figures are
// named as the solve names them: a food group, a meal's share ("доля" and the meal) or "энергия", "белки",
// "жиры", "углеводы".
QHash<QString, QString> stayOutside(const QString& stay)
{
    QHash<QString, QString> named;
    if (stay.isEmpty())
        return named;
    for (const auto& row : ReferenceTableRows(QStringLiteral("menus/stay_groups_outside.tsv")))
        if (row.value(QStringLiteral("stay")) == stay) {
            EXPECT_FALSE(row.value(QStringLiteral("reason")).isEmpty()) << row.value(QStringLiteral("group")).toStdString();
            named.insert(row.value(QStringLiteral("group")), row.value(QStringLiteral("reason")));
        }
    return named;
}
QString indicatorName(int column)
{
    return column == 2 ? QStringLiteral("белки") : column == 4 ? QStringLiteral("жиры") : column == 6 ? QStringLiteral("углеводы") : QStringLiteral("энергия");
}
QString outsideKey(const GroupOutside& g) { return g.diet.isEmpty() ? g.group : g.group + QLatin1Char('/') + g.diet; }

// The groups named above are the lines of act/groups_outside.tsv, which the tool that solves the shipped
// tables leaves as they are: no other group may stay outside.
QStringList groupsOutsideTable()
{
    QStringList lines;
    for (const auto& row : ReferenceTableRows(QStringLiteral("act/groups_outside.tsv")))
        lines << row.value(QStringLiteral("part")) + QLatin1Char('/') + row.value(QStringLiteral("group")) +
                     (row.value(QStringLiteral("diet")).isEmpty() ? QString() : QLatin1Char('/') + row.value(QStringLiteral("diet")));
    return lines;
}

// The protein ceiling of a full day (act/protein_ceiling.tsv): the least protein the shipped dishes allow while
// every card stays one a cook would make and every food group, energy, fat and carbohydrate hold (`least_menus`,
// makepackages --least-protein-menus, checked against the study by ReferenceCheck), plus 5 % of the need. No menu
// that keeps the food sets can come under `least`, the least the food sets allow with any of the shipped products
// (makepackages --least-protein, which the build checks the table against): the shipped dishes lie above it.
TEST(ShippedMenus, ProteinCeilingIsTheLeastTheShippedDishesAllowPlusFivePerCentOfTheNeed)
{
    QHash<QString, double> needs;
    for (const auto& row : ReferenceTableRows(QStringLiteral("act/needs.tsv")))
        needs.insert(row.value(QStringLiteral("age")), row.value(QStringLiteral("protein")).toDouble());
    int ages = 0;
    for (const auto& row : ReferenceTableRows(QStringLiteral("act/protein_ceiling.tsv"))) {
        ++ages;
        const QString age = row.value(QStringLiteral("age"));
        SCOPED_TRACE(age.toStdString());
        const double need = row.value(QStringLiteral("need")).toDouble(), least = row.value(QStringLiteral("least")).toDouble();
        bool known = false;
        const double leastMenus = row.value(QStringLiteral("least_menus")).toDouble(&known);
        ASSERT_TRUE(known) << "the least protein of the shipped dishes is in the table";
        EXPECT_EQ(need, needs.value(age));
        // The food sets hold more protein than the need: a menu that keeps them shows protein above it.
        EXPECT_GT(least, need * 1.05);
        EXPECT_GE(leastMenus, least);
        EXPECT_NEAR(row.value(QStringLiteral("ceiling")).toDouble(), leastMenus + need * 0.05, 1e-9);
    }
    EXPECT_EQ(ages, 4);
}

// Makes the season's menu type the menu of every eater type, as the user does when the season changes:
// the analysis of a plan-menu that serves no eater type offers to move its part's eater types from the
// other season's menu, and "Да" moves them. Returns the season's menu type; `moved` tells whether the
// eater types were moved.
long long chooseSeason(ShippedPackageDatabase& data, const QString& menuName, int season, bool* moved)
{
    const long long menu =
        data.number(QStringLiteral("SELECT id FROM type_menu WHERE tname = \"%1\" AND sezon = %2").arg(menuName).arg(season), "id");
    const QString elsewhere = QStringLiteral("SELECT id FROM type_eating WHERE id_type_menu IN (SELECT id FROM type_menu WHERE tname = \"%1\" "
                                             "AND id <> %2)")
                                  .arg(menuName)
                                  .arg(menu);
    {
        ScriptedMessages messages;
        *moved = data.count(elsewhere) > 0;
        if (*moved)
            messages.expect(QStringLiteral("не обслуживает ни одного типа довольствующихся"), MsgAnswer::Yes);
        EXPECT_TRUE(OfferEaterTypesForMenuType(menu));
        EXPECT_TRUE(messages.allUsed()) << "the move is offered";
    }
    EXPECT_EQ(data.count(elsewhere), 0) << "every eater type of the menu is on the season's menu";
    appState().currentTypeMenuId = menu;
    return menu;
}

// What a full day of each age may hold at most of the indicators (columns of the indicator table: protein,
// fat, carbohydrate, energy): 105 % of the need, protein its ceiling (act/protein_ceiling.tsv); a figure the
// menus cannot yet bring within it, named with its reason in act/nutrients_held.tsv, where the menus hold it.
// A figure of a diet's menu below its rule by the diet's nature (the carbohydrate of the diabetic diet) is
// named with the diet and held not below where it stands (`heldLow`); a diet's line replaces the part's.
struct IndicatorLimit {
    double need = 0, rule = 0, held = 0, ruleLow = 0, heldLow = 0;
    QString reason;
};
QHash<QString, IndicatorLimit> indicatorLimits(const QString& part, const QString& age, const QString& diet = QString())
{
    const QHash<int, QString> columns = {{2, QStringLiteral("protein")}, {4, QStringLiteral("fat")}, {6, QStringLiteral("carbohydrate")}, {8, QStringLiteral("kcal")}};
    QHash<QString, IndicatorLimit> limits;
    for (const auto& row : ReferenceTableRows(QStringLiteral("act/needs.tsv")))
        if (row.value(QStringLiteral("age")) == age)
            for (const QString& nutrient : columns) {
                limits[nutrient].need = row.value(nutrient).toDouble();
                limits[nutrient].rule = limits[nutrient].held = limits[nutrient].need * 1.05;
                limits[nutrient].ruleLow = limits[nutrient].heldLow = limits[nutrient].need * (nutrient == QLatin1String("protein") ? 1 : 0.95);
            }
    for (const auto& row : ReferenceTableRows(QStringLiteral("act/protein_ceiling.tsv")))
        if (row.value(QStringLiteral("age")) == age)
            limits[QStringLiteral("protein")].rule = limits[QStringLiteral("protein")].held = row.value(QStringLiteral("ceiling")).toDouble();
    for (bool ofDiet : {false, true})
        for (const auto& row : ReferenceTableRows(QStringLiteral("act/nutrients_held.tsv")))
            if (row.value(QStringLiteral("part")) == part && row.value(QStringLiteral("age")) == age &&
                (ofDiet ? !diet.isEmpty() && row.value(QStringLiteral("diet")) == diet : row.value(QStringLiteral("diet")).isEmpty())) {
                IndicatorLimit& limit = limits[row.value(QStringLiteral("nutrient"))];
                const double held = row.value(QStringLiteral("held")).toDouble();
                EXPECT_TRUE(held > limit.rule || (!row.value(QStringLiteral("diet")).isEmpty() && held < limit.ruleLow))
                    << row.value(QStringLiteral("nutrient")).toStdString() << " " << held;
                if (held < limit.ruleLow)
                    limit.heldLow = held;
                else
                    limit.held = held;
                limit.reason = row.value(QStringLiteral("reason"));
                EXPECT_FALSE(limit.reason.isEmpty());
            }
    return limits;
}
QString indicatorNutrient(int column)
{
    return column == 2 ? QStringLiteral("protein") : column == 4 ? QStringLiteral("fat") : column == 6 ? QStringLiteral("carbohydrate") : QStringLiteral("kcal");
}

}  // namespace

// Each stay's menu is composed for the stay (menus/stay_menus.tsv) from the full day's dishes: a dish its meals
// take is one the full day serves at that meal (a meal merged into it counting as it), one of a meal the stay does
// not serve (the supper's fish or curd dish at 8-10 hours), or one menus/stay_dishes.tsv gives the stay; every day of
// the cycle serves each of the stay's meals; no dish stands twice at a meal, nor, but the daily ones, twice within
// three days.
TEST(ShippedMenus, EachStaysMenuTakesTheFullDaysDishesItsMealsMayServe)
{
    QHash<QString, QString> kinds;   // card: its dish class
    for (const auto& row : ReferenceTableRows(QStringLiteral("collection/cards.tsv")))
        kinds.insert(row.value(QStringLiteral("number")), row.value(QStringLiteral("portion")));
    QSet<QString> daily;
    for (const auto& row : ReferenceTableRows(QStringLiteral("menus/daily_dishes.tsv")))
        daily.insert(row.value(QStringLiteral("card")));
    const auto fullDay = ReferenceTableRows(QStringLiteral("menus/menus.tsv"));
    const auto chosen = ReferenceTableRows(QStringLiteral("menus/stay_menus.tsv"));
    const auto added = ReferenceTableRows(QStringLiteral("menus/stay_dishes.tsv"));
    int changed = 0;
    for (const auto& stay : ReferenceTableRows(QStringLiteral("menus/stays.tsv"))) {
        const QString key = stay.value(QStringLiteral("key")), part = stay.value(QStringLiteral("part"));
        SCOPED_TRACE(key.toStdString());
        const QStringList meals = stay.value(QStringLiteral("meals")).split(QLatin1Char(','));
        QHash<QString, QString> merged;
        for (const QString& m : stay.value(QStringLiteral("merged")).split(QLatin1Char(','), Qt::SkipEmptyParts))
            merged.insert(m.section(QLatin1Char('>'), 0, 0), m.section(QLatin1Char('>'), 1));
        QSet<QString> mayServe;           // meal|card
        QSet<QString> fullDayLines;       // season|day|meal|card the full day serves at the stay's meals
        for (const auto& row : fullDay) {
            if (row.value(QStringLiteral("part")) != part)
                continue;
            const QString meal = merged.value(row.value(QStringLiteral("meal")), row.value(QStringLiteral("meal")));
            for (const QString& m : meals.contains(meal) ? QStringList{meal} : meals)
                mayServe.insert(m + QLatin1Char('|') + row.value(QStringLiteral("card")));
            if (meals.contains(meal))
                fullDayLines.insert(QStringList{row.value(QStringLiteral("season")), row.value(QStringLiteral("day")), meal, row.value(QStringLiteral("card"))}
                                        .join(QLatin1Char('|')));
        }
        for (const auto& row : added)
            if (row.value(QStringLiteral("stay")) == key)
                mayServe.insert(row.value(QStringLiteral("meal")) + QLatin1Char('|') + row.value(QStringLiteral("card")));
        QSet<QString> served;                        // season|day|meal
        QHash<QString, QList<int>> days;             // season|card: its days
        QSet<QString> lineSet;                       // season|day|meal|card
        int lines = 0;
        for (const auto& row : chosen) {
            if (row.value(QStringLiteral("stay")) != key)
                continue;
            ++lines;
            const QString meal = row.value(QStringLiteral("meal")), card = row.value(QStringLiteral("card")), season = row.value(QStringLiteral("season"));
            EXPECT_TRUE(meals.contains(meal)) << meal.toStdString();
            EXPECT_TRUE(mayServe.contains(meal + QLatin1Char('|') + card)) << meal.toStdString() << " " << card.toStdString();
            EXPECT_TRUE(kinds.contains(card)) << card.toStdString();
            served.insert(QStringList{season, row.value(QStringLiteral("day")), meal}.join(QLatin1Char('|')));
            const QString line = QStringList{season, row.value(QStringLiteral("day")), meal, card}.join(QLatin1Char('|'));
            EXPECT_FALSE(lineSet.contains(line)) << "a dish twice at one meal: " << line.toStdString();
            lineSet.insert(line);
            if (!fullDayLines.contains(QStringList{season, row.value(QStringLiteral("day")), meal, card}.join(QLatin1Char('|'))))
                ++changed;
            if (!daily.contains(card))
                days[season + QLatin1Char('|') + card].append(row.value(QStringLiteral("day")).section(QLatin1Char(' '), -1).toInt());
        }
        EXPECT_GT(lines, 0) << "the stay has a menu of its own";
        EXPECT_EQ(served.size(), 2 * 10 * meals.size()) << "every day serves each of the stay's meals in both seasons";
        for (auto d = days.cbegin(); d != days.cend(); ++d)
            for (int i = 0; i < d.value().size(); ++i)
                for (int j = i + 1; j < d.value().size(); ++j) {
                    const int apart = std::abs(d.value()[i] - d.value()[j]);
                    EXPECT_GT(std::min(apart, 10 - apart), 2) << d.key().toStdString();
                }
    }
    EXPECT_GT(changed, 0) << "the stays' menus are composed for them, not the full day's dishes of their meals alone";
}

TEST(ShippedMenus, NormsDistributionIndicatorsAndRepetition)
{
    QHash<QString, QString> ages, diets;   // eater type: its age, its diet
    for (const auto& row : ReferenceTableRows(QStringLiteral("act/eater_types.tsv"))) {
        ages.insert(row.value(QStringLiteral("shname")), row.value(QStringLiteral("age")));
        diets.insert(row.value(QStringLiteral("shname")), row.value(QStringLiteral("diet")));
    }
    QHash<QString, double> highest;   // part/age/nutrient held above its rule: the most of a full day any menu holds
    QHash<QString, double> lowest;    // part/age/nutrient/diet held below its rule: the least of a full day any menu holds
    QStringList named;
    for (const GroupOutside& g : groupsOutside())
        named << (g.school ? QStringLiteral("Школа/") : QStringLiteral("Детский сад/")) + outsideKey(g);
    EXPECT_EQ(groupsOutsideTable(), named);
    const QList<FilledOffer> offers = filledOffers();
    for (bool school : {false, true})
        EXPECT_TRUE(std::any_of(offers.cbegin(), offers.cend(), [school](const FilledOffer& o) { return o.school == school; }))
            << "the first start fills the ready plan-menu of " << (school ? "the school" : "the kindergarten") << " for some regime";
    for (const FilledOffer& c : offers) {
        SCOPED_TRACE(c.regime.what.toStdString());
        ShippedPackageDatabase data;
        data.loadAsFirstStart(c.school, c.edition, c.regime);
        // A stay with a menu of its own is served by it, made for the stay's share of the day.
        if (!c.regime.stayMenu.isEmpty())
            EXPECT_EQ(data.number(QStringLiteral("SELECT max(sumdolpotr) AS s FROM type_menu"), "s"),
                      double(appState().dailyRequirementShareByRegime.at(c.regime.regimeVariant)));
        // Every eater type the first start loads is put on allowance and served by a ready menu: the base types,
        // their diet variants and the regimes of the same share of the day by the part's menu, a school regime of
        // another share (the shifts, the after-school group until 14:00) by the menu of its own meals.
        QStringList allTypes;
        QStringList menuNames;
        for (auto rs = appState().currentDatabase->openRecordset(QStringLiteral("SELECT t.shname, t.id_type_menu, t.status, m.tname FROM type_eating AS t "
                                                                                "LEFT JOIN type_menu AS m ON m.id = t.id_type_menu"));
             !rs->eof(); rs->moveNext()) {
            const std::string name = rs->value(0).toString().toStdString();
            allTypes << rs->value(0).toString();
            EXPECT_TRUE(rs->value(2).toBool()) << name << " is loaded off allowance";
            EXPECT_FALSE(rs->value(1).isNull() || rs->value(1).toLongLong() == 0) << name << " is served by no ready menu";
            if (!rs->value(3).toString().isEmpty() && !menuNames.contains(rs->value(3).toString()))
                menuNames << rs->value(3).toString();
        }
        for (const QString& base : baseTypes(c.school))
            EXPECT_TRUE(allTypes.contains(base)) << base.toStdString();
        int moves = 0;
        QSet<QString> allowedOutside;   // the named groups and shares outside their band in a season's menu
        for (const QString& menuName : menuNames) {
            SCOPED_TRACE(menuName.toStdString());
            // The eater types of this menu, and what the stay's own menu names as out of reach: a kindergarten stay's
            // menu is the stay's package's, a school regime's is named in brackets after the part's menu.
            QStringList eaterTypes;
            for (auto rs = appState().currentDatabase->openRecordset(QStringLiteral("SELECT t.shname FROM type_eating AS t, type_menu AS m WHERE "
                                                                                    "m.id = t.id_type_menu AND t.status = True AND m.tname = \"%1\"")
                                                                         .arg(menuName));
                 !rs->eof(); rs->moveNext())
                eaterTypes << rs->value(0).toString();
            const QString stayKey = !c.regime.stayMenu.isEmpty() ? c.regime.stayMenu
                                    : menuName.endsWith(QLatin1Char(')')) ? menuName.section(QStringLiteral(" ("), 1).chopped(1)
                                                                           : QString();
            const QHash<QString, QString> stayNamed = stayOutside(stayKey);
            QSet<QString> stayOutsideSeen;
            for (int season : {1, 2}) {
                SCOPED_TRACE((c.school ? "school, season " : "kindergarten, season ") + std::to_string(season));
                bool moved = false;
                const long long menu = chooseSeason(data, menuName, season, &moved);
                moves += moved ? 1 : 0;

                // Norms: every group line of the analysed eater types within 95-105 %.
                ASSERT_TRUE(BuildNormsComparison());
                QString eaterType;
                QStringList outside;
                int groups = 0;
                for (const AnalysisRow& row : NormsRows(menu)) {
                    if (row.cells.empty())
                        continue;
                    const QString first = row.cells[0].text;
                    if (row.cells.size() < 5 || row.cells[2].text.isEmpty()) {
                        if (row.cells.size() < 2 || row.cells[1].text.isEmpty())
                            eaterType = first;
                        continue;
                    }
                    if (!eaterTypes.contains(eaterType) || row.cells[4].text.trimmed().isEmpty())
                        continue;
                    ++groups;
                    // The analysis's own verdict: a red line is more than 5 % off its norm, or above a norm of 0.
                    const double percent = number(row.cells[4].text);
                    const bool red = row.cells[0].colour == AnalysisCell::Colour::Red;
                    const double norm = number(row.cells[2].text), amount = number(row.cells[1].text);
                    EXPECT_EQ(red, norm != 0 ? percent < 95 || percent > 105 : amount > 0)
                        << eaterType.toStdString() << ": " << first.toStdString() << " " << amount << " / " << norm;
                    if (red && stayNamed.contains(first))
                        stayOutsideSeen.insert(first);
                    else if (red && mayStayOutside(c.school, first, diets.value(eaterType))) {
                        allowedOutside.insert(diets.value(eaterType).isEmpty() ? first : first + QLatin1Char('/') + diets.value(eaterType));
                        if (!diets.value(eaterType).isEmpty() && mayStayOutside(c.school, first, QString()))
                            allowedOutside.insert(first);
                    }
                    else if (red)
                        outside.append(QStringLiteral("%1: %2 %3 / %4").arg(eaterType, first, row.cells[1].text, row.cells[2].text));
                }
                EXPECT_GE(groups, 29 * eaterTypes.size());
                EXPECT_EQ(outside, QStringList()) << outside.join(QStringLiteral("; ")).toStdString();

                // Distribution: each served meal's energy share inside its row (a single figure as a whole per cent).
                eaterType.clear();
                for (const AnalysisRow& row : DistributionRows(menu, 0).allDays) {
                    if (row.cells.size() < 3 || row.cells[1].text.trimmed().isEmpty()) {
                        if (!row.cells.empty() && row.cells[0].colour == AnalysisCell::Colour::Caption)
                            eaterType = row.cells[0].text;
                        continue;
                    }
                    if (!eaterTypes.contains(eaterType))
                        continue;
                    const double share = number(row.cells[1].text);
                    const QStringList band = row.cells[2].text.split(QStringLiteral(" - "));
                    const double low = number(band.front()), high = number(band.back());
                    const bool within = share >= low - (band.size() == 1 ? 0.5 : 0) && share <= high + (band.size() == 1 ? 0.5 : 0);
                    const QString meal = QStringLiteral("доля ") + row.cells[0].text.trimmed(), diet = diets.value(eaterType);
                    if (!within && stayNamed.contains(meal))
                        stayOutsideSeen.insert(meal);
                    else if (!within && !diet.isEmpty() && mayStayOutside(c.school, meal, diet))
                        allowedOutside.insert(meal + QLatin1Char('/') + diet);
                    else
                        EXPECT_TRUE(within) << eaterType.toStdString() << " " << row.cells[0].text.toStdString() << " " << share;
                }

                // Indicators of the menu average against the norm of the stay's share: energy, fat and carbohydrate
                // within 95-105 %, protein, which the food sets push above its need, not below it nor above its
                // ceiling; a figure named in act/nutrients_held.tsv not above where it is held. The indicators mark
                // what lies more than 5 % off the norm either way: that mark is the truth.
                const QString part = c.school ? QStringLiteral("Школа") : QStringLiteral("Детский сад");
                for (const QString& name : eaterTypes) {
                    ASSERT_TRUE(ages.contains(name)) << name.toStdString();
                    const QHash<QString, IndicatorLimit> limits = indicatorLimits(part, ages.value(name), diets.value(name));
                    IndicatorRequest request;
                    request.eaterTypeId = data.number(QStringLiteral("SELECT id FROM type_eating WHERE shname = \"%1\"").arg(name), "id");
                    request.menuTypeId = menu;
                    const ListTableModel table = ShowSelectedCellIndicators(request);
                    ASSERT_GE(table.rows.size(), 5);
                    for (int column : {2, 4, 6, 8}) {
                        const double amount = number(table.rows[3][column].text), norm = number(table.rows[4][column].text);
                        const std::string what = name.toStdString() + " " + table.columns.value(column).caption.toStdString() + " " +
                                                 std::to_string(amount) + " / " + std::to_string(norm);
                        ASSERT_GT(norm, 0) << what;
                        EXPECT_EQ(table.rows[3][column].red, OutsideNormTolerance(amount, norm)) << what;
                        // The norm is the need for the stay's share of the day: the limits of a full day take the same share.
                        const IndicatorLimit limit = limits.value(indicatorNutrient(column));
                        ASSERT_GT(limit.need, 0) << what;
                        // A figure the stay's menu cannot bring within its rule is named with its reason.
                        if (stayNamed.contains(indicatorName(column))) {
                            const double ruleLow = norm * limit.ruleLow / limit.need, rule = norm * limit.rule / limit.need;
                            if (amount < ruleLow || amount > rule)
                                stayOutsideSeen.insert(indicatorName(column));
                            continue;
                        }
                        EXPECT_GE(amount, norm * limit.heldLow / limit.need) << what << " " << limit.reason.toStdString();
                        if (limit.heldLow < limit.ruleLow) {
                            double& least = lowest[part + QLatin1Char('/') + ages.value(name) + QLatin1Char('/') + indicatorNutrient(column) +
                                                   QLatin1Char('/') + diets.value(name)];
                            least = least == 0 ? amount / norm * limit.need : std::min(least, amount / norm * limit.need);
                        }
                        EXPECT_LE(amount, norm * limit.held / limit.need) << what << " " << limit.reason.toStdString();
                        if (limit.held > limit.rule) {
                            double& most = highest[part + QLatin1Char('/') + ages.value(name) + QLatin1Char('/') + indicatorNutrient(column)];
                            most = std::max(most, amount / norm * limit.need);
                        }
                    }
                }

                // Repetition: only bread, tea and fruit come again within three days.
                for (const AnalysisRow& row : DishRepeatRows(menu))
                    if (row.cells.size() >= 2 && row.cells[0].colour == AnalysisCell::Colour::Red)
                        EXPECT_TRUE(dailyDishes().contains(row.cells[1].text)) << row.cells[1].text.toStdString();
            }
            // A group or figure named for the stay that comes within its band in every season leaves the list.
            for (auto named = stayNamed.cbegin(); named != stayNamed.cend(); ++named)
                EXPECT_TRUE(stayOutsideSeen.contains(named.key())) << named.key().toStdString() << " is within its band: it leaves the list";
        }
        // A group or share named as out of reach that comes within its band in every season leaves the list.
        for (const GroupOutside& g : groupsOutside())
            if (g.school == c.school)
                EXPECT_TRUE(allowedOutside.contains(outsideKey(g))) << outsideKey(g).toStdString() << " is within its band: it leaves the list";
        EXPECT_GE(moves, 1) << "the eater types changed season at least once";
    }
    // A figure named as held above its rule stands above it in some menu: once every menu comes within the
    // rule, its line goes.
    for (const auto& row : ReferenceTableRows(QStringLiteral("act/nutrients_held.tsv"))) {
        const QString key = row.value(QStringLiteral("part")) + QLatin1Char('/') + row.value(QStringLiteral("age")) + QLatin1Char('/') +
                            row.value(QStringLiteral("nutrient"));
        const QString diet = row.value(QStringLiteral("diet"));
        const IndicatorLimit limit =
            indicatorLimits(row.value(QStringLiteral("part")), row.value(QStringLiteral("age")), diet).value(row.value(QStringLiteral("nutrient")));
        if (limit.heldLow < limit.ruleLow) {
            const double least = lowest.value(key + QLatin1Char('/') + diet);
            EXPECT_GT(least, 0) << key.toStdString() << " " << diet.toStdString() << ": no eater type of the diet is on a menu";
            EXPECT_LT(least, limit.ruleLow) << key.toStdString() << " " << diet.toStdString() << " is within its rule: its line goes";
        } else
            EXPECT_GT(highest.value(key), limit.rule) << key.toStdString() << " is within its rule: its line goes";
    }
}

namespace {

// A value an analysis shows outside its band, with the reason shown beside it.
struct ShownReason {
    QString eaterType;
    QString what;     // the group, "доля" and the meal, or the figure of the day
    double figure = 0;   // per cent of the norm, of the day or of the need, as shown
    int side = 0;        // -1 below its band, +1 above it
    QString reason;
    int groupsOutside = 0;   // the food groups the norms analysis of the menu shows outside their norm for the eater type
};

// The lines the analyses of `menu` (the norms and the distribution for each figure) put under their upper list:
// each value still outside its band that has a reason, as the window shows it.
QList<ShownReason> shownReasons(long long menu, const PlanMenuReasons& notes)
{
    QList<ShownReason> shown;
    const auto parse = [&](const QStringList& lines, const QRegularExpression& pattern, auto side) {
        for (const QString& line : lines) {
            const QRegularExpressionMatch m = pattern.match(line);
            EXPECT_TRUE(m.hasMatch()) << line.toStdString();
            if (!m.hasMatch())
                continue;
            ShownReason r{m.captured(1), m.captured(2), number(m.captured(3)), 0, m.captured(m.lastCapturedIndex())};
            r.side = side(m, r.figure);
            shown << r;
        }
    };
    const auto byHundred = [](const QRegularExpressionMatch&, double figure) { return figure < 100 ? -1 : 1; };
    EXPECT_TRUE(BuildNormsComparison());
    AnalysisRows norms = NormsRows(menu);
    // The group lines the norms analysis marks, per eater type: those of its comparison, under "Итог".
    QHash<QString, int> outside;
    bool compared = false;
    QString eaterType;
    for (const AnalysisRow& row : norms) {
        if (row.cells.empty())
            continue;
        const AnalysisCell& first = row.cells[0];
        compared = compared || first.text == QStringLiteral("Итог");
        if (first.colour == AnalysisCell::Colour::Caption)
            eaterType = first.text;
        else if (compared && first.colour == AnalysisCell::Colour::Red && first.bold && row.cells.size() >= 5 && !row.cells[2].text.isEmpty())
            ++outside[eaterType];
    }
    parse(AttachNormsReasons(norms, notes), QRegularExpression(QStringLiteral("^(?:(.*): )?(.+) — ([\\d\\s ,]+) % нормы; причина: (.*)$")), byHundred);
    for (int factor = 0; factor < 4; ++factor) {
        AnalysisRows rows = DistributionRows(menu, factor).allDays;
        parse(AttachFigureReasons(rows, menu, factor, notes),
              QRegularExpression(QStringLiteral("^(?:(.*): )?(.+) — ([\\d\\s ,]+) % потребности; причина: (.*)$")), byHundred);
        parse(AttachDistributionReasons(rows, notes, factor),
              QRegularExpression(QStringLiteral("^(?:(.*): )?(доля .+) — ([\\d,]+) % суток при норме ([\\d,]+)(?: - ([\\d,]+))? %; причина: (.*)$")),
              [](const QRegularExpressionMatch& m, double figure) { return figure < number(m.captured(4)) ? -1 : 1; });
    }
    for (ShownReason& r : shown)
        r.groupsOutside = outside.value(r.eaterType);
    return shown;
}

// What in `reason` is untrue of a value shown at `figure` per cent on side `side` of its band, of an eater type
// of `age` and `diet`, on a menu of `season` (1 autumn-winter, 2 spring-summer): an age, a diet or a season
// that is not the line's, a per cent quoted that is not the figure shown nor a bound in the same direction it
// respects, a bound of the portions the figure does not stand at, the absence of a group where it is there, and
// what it says of the other food groups (`groupsOutside`: those the norms analysis shows outside their norm for
// the eater type) that the norms analysis does not show.
QStringList untrueOf(const QString& reason, const QString& age, const QString& diet, int season, double figure, int side, int groupsOutside,
                     bool isShare)
{
    QStringList faults;
    static const QRegularExpression ages(QStringLiteral("(\\d+-\\d+) лет"));
    for (auto m = ages.globalMatch(reason); m.hasNext();)
        if (const QString quoted = m.next().captured(1); quoted != age)
            faults << QStringLiteral("возраст %1 у типа %2 лет").arg(quoted, age);
    if (reason.contains(QStringLiteral("осенне-зимн")) && season != 1)
        faults << QStringLiteral("осенне-зимний цикл в весенне-летнем меню");
    if (reason.contains(QStringLiteral("весенне-летн")) && season != 2)
        faults << QStringLiteral("весенне-летний цикл в осенне-зимнем меню");
    if (reason.contains(QStringLiteral("сахарн")) && diet != QStringLiteral("сахарный диабет"))
        faults << QStringLiteral("сахарный диабет у типа без этой диеты");
    if ((reason.contains(QStringLiteral("целиаки")) || reason.contains(QStringLiteral("глютен"))) && diet != QStringLiteral("целиакия"))
        faults << QStringLiteral("целиакия у типа без этой диеты");
    // A single per cent (not one end of a range, not a share of the flour) is the figure or a bound of it.
    static const QRegularExpression percents(QStringLiteral("(?<![\\d,.-])(\\d+(?:[,.]\\d+)?) %(?! муки)"));
    for (auto it = percents.globalMatch(reason); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        const double quoted = m.captured(1).replace(QLatin1Char(','), QLatin1Char('.')).toDouble();
        const double tolerance = m.captured(1).contains(QRegularExpression(QStringLiteral("[,.]"))) ? 0.05 : 0.5;
        const QString before = reason.mid(std::max(0, int(m.capturedStart()) - 40), std::min(40, int(m.capturedStart())));
        const bool most = before.contains(QStringLiteral("не более")) || before.contains(QStringLiteral("наибольш")) || before.contains(QStringLiteral("ниже"));
        const bool least = before.contains(QStringLiteral("не менее")) || before.contains(QStringLiteral("наименьш")) || before.contains(QStringLiteral("выше"));
        // A bound is true of the figure shown beside it as it is shown, to its hundredths: a least of 107,968 %
        // rounded to "108 %" is not kept by a figure of 107,97 %. A bound the portions give is quoted only
        // where it holds the line: the figure stands at it, within a point.
        if (most && (side > 0 || figure > quoted + 1e-9))
            faults << QStringLiteral("не более %1 % при %2 %").arg(m.captured(1)).arg(figure);
        else if (least && (side < 0 || figure < quoted - 1e-9))
            faults << QStringLiteral("не менее %1 % при %2 %").arg(m.captured(1)).arg(figure);
        else if ((before.contains(QStringLiteral("наибольш")) || before.contains(QStringLiteral("наименьш")) || before.contains(QStringLiteral("не более")) ||
                  before.contains(QStringLiteral("не менее"))) &&
                 std::abs(figure - quoted) > std::max(tolerance, 1.0))
            faults << QStringLiteral("граница %1 % далека от %2 %, не она держит строку").arg(m.captured(1)).arg(figure);
        else if (!most && !least && std::abs(figure - quoted) > tolerance)
            faults << QStringLiteral("%1 % при %2 %").arg(m.captured(1)).arg(figure);
    }
    // A reason says why the figure stands where it stands, not only where: beside what it states (the
    // figure, the menu's season and age, the count of the other groups, all in brackets) it gives a cause
    // after a colon; a share of the day says on which side of its row it stands.
    const QString unbracketed = QString(reason).remove(QRegularExpression(QStringLiteral("\\([^()]*\\)")));
    if (!unbracketed.contains(QStringLiteral(": ")))
        faults << QStringLiteral("не сказано, почему показатель вне нормы");
    if (isShare) {
        const bool saysAbove = reason.contains(QStringLiteral("выше")) || reason.contains(QStringLiteral("больше строки"));
        const bool saysBelow = reason.contains(QStringLiteral("ниже")) || reason.contains(QStringLiteral("меньше строки"));
        if (side > 0 ? !saysAbove || saysBelow : !saysBelow || saysAbove)
            faults << QStringLiteral("не сказано, почему доля %1 строки распределения").arg(side > 0 ? QStringLiteral("выше") : QStringLiteral("ниже"));
    }
    if (reason.contains(QStringLiteral("не больше трети")) && figure > 100.0 / 3 + 0.05)
        faults << QStringLiteral("не больше трети при %1 %").arg(figure);
    if ((reason.contains(QStringLiteral("не содержит")) || reason.contains(QStringLiteral("не содержат"))) && figure != 0)
        faults << QStringLiteral("группы нет, а показано %1 %").arg(figure);
    if (reason.contains(QStringLiteral(" г при норме")))
        faults << QStringLiteral("граммы, которых анализ не показывает рядом");
    // What a reason says of the other food groups is what the norms analysis of its menu shows for the eater type.
    static const QRegularExpression counted(QStringLiteral("групп продуктов вне нормы, как их показывает анализ норм: (\\d+)"));
    if (const QRegularExpressionMatch m = counted.match(reason); m.hasMatch()) {
        if (m.captured(1).toInt() != groupsOutside)
            faults << QStringLiteral("групп вне нормы %1, а анализ норм показывает %2").arg(m.captured(1)).arg(groupsOutside);
    } else if (reason.contains(QStringLiteral("в пределах")) && reason.contains(QStringLiteral("групп"))) {
        faults << QStringLiteral("говорит о группах в пределах нормы, а анализ норм показывает вне нормы %1").arg(groupsOutside);
    }
    return faults;
}

}  // namespace

// Every reason a shipped menu stores for what it cannot bring within its band (each stay and regime the first
// start fills, each of its menu types, both seasons, every eater type it serves, and a type the dietitian copies
// from a diet type) is read against the analyses of that menu and type: each stands only beside a value still
// outside its band and is true of it — the type's age and diet, the menu's season, the figure shown or a bound
// in the same direction that the figure respects, a bound of the portions only where the figure stands at it, and
// the other food groups as the norms analysis of that menu shows them — and no stored reason is left that no line
// of its menu shows.
TEST(ShippedMenus, EveryStoredReasonIsTrueOfTheLineItStandsBeside)
{
    QHash<QString, QString> ages, diets;   // eater type: its age, its diet
    for (const auto& row : ReferenceTableRows(QStringLiteral("act/eater_types.tsv"))) {
        ages.insert(row.value(QStringLiteral("shname")), row.value(QStringLiteral("age")));
        diets.insert(row.value(QStringLiteral("shname")), row.value(QStringLiteral("diet")));
    }
    const QString copied = QStringLiteral("Мой тип (целиакия)"), copiedFrom = QStringLiteral("Ст.школьники (целиакия)");
    ages.insert(copied, ages.value(copiedFrom));
    diets.insert(copied, diets.value(copiedFrom));
    int checked = 0, copiedShown = 0, sourceShown = 0;
    for (const FilledOffer& c : filledOffers()) {
        SCOPED_TRACE(c.regime.what.toStdString());
        ShippedPackageDatabase data;
        data.loadAsFirstStart(c.school, c.edition, c.regime);
        db::Database& database = *appState().currentDatabase;
        // The dietitian's own type, copied from a diet type of the full-day school menu with its outputs and norms.
        const long long source = data.number(QStringLiteral("SELECT id FROM type_eating WHERE shname = \"%1\"").arg(copiedFrom), "id");
        if (source > 0) {
            database.execute(QStringLiteral("INSERT INTO type_eating (shname, ename, id_type_menu, status) SELECT ?, ename, id_type_menu, status "
                                            "FROM type_eating WHERE id = ?"),
                             {copied, source});
            const long long copy = data.number(QStringLiteral("SELECT id FROM type_eating WHERE shname = \"%1\"").arg(copied), "id");
            ScriptedMessages messages;
            messages.expect(QStringLiteral("Скопировать выходы"), MsgAnswer::Yes);
            messages.expect(QStringLiteral("нормы питания"), MsgAnswer::Yes);
            messages.expect(QStringLiteral("завершено"), MsgAnswer::Ok);
            appState().documentTypeMenuId = source;
            EXPECT_TRUE(copyNewEaterTypeData(copy, copied, true));
        }
        QList<std::pair<long long, QString>> menus;   // menu type: its name
        for (auto rs = database.openRecordset(QStringLiteral("SELECT DISTINCT m.tname FROM type_eating AS t, type_menu AS m WHERE m.id = t.id_type_menu"));
             !rs->eof(); rs->moveNext())
            for (int season : {1, 2})
                menus.append({season, rs->value(0).toString()});
        for (const auto& [season, menuName] : menus) {
            SCOPED_TRACE(menuName.toStdString() + (season == 1 ? ", осенне-зимний" : ", весенне-летний"));
            bool moved = false;
            const long long menu = chooseSeason(data, menuName, int(season), &moved);
            const PlanMenuReasons notes = PlanMenuNotes(menu);
            QSet<QString> shownNotes;   // eater type / what
            for (const ShownReason& r : shownReasons(menu, notes)) {
                ++checked;
                if (r.eaterType == copied)
                    ++copiedShown;
                if (r.eaterType == copiedFrom)
                    ++sourceShown;
                shownNotes.insert(r.eaterType + QLatin1Char('/') + r.what);
                EXPECT_TRUE(ages.contains(r.eaterType)) << r.eaterType.toStdString();
                const QStringList faults = untrueOf(r.reason, ages.value(r.eaterType), diets.value(r.eaterType), int(season), r.figure, r.side, r.groupsOutside,
                                                 r.what.startsWith(QStringLiteral("доля ")));
                EXPECT_TRUE(faults.isEmpty()) << r.eaterType.toStdString() << ": " << r.what.toStdString() << " " << r.figure << " %: "
                                              << faults.join(QStringLiteral("; ")).toStdString() << "\n  " << r.reason.toStdString();
            }
            if (!database.hasTable(kPlanMenuNotesTable))
                continue;
            // No reason is stored for a line its menu does not show outside its band.
            for (auto rs = database.openRecordset(QStringLiteral("SELECT n.gname, t.shname FROM plan_menu_notes AS n LEFT JOIN type_eating AS t ON "
                                                                 "t.id = n.id_type_eating WHERE n.id_type_menu = ?"),
                                                  db::RecordsetType::Snapshot, {menu});
                 !rs->eof(); rs->moveNext()) {
                const QString what = rs->value(0).toString(), eaterType = rs->value(1).toString();
                const bool shown = eaterType.isEmpty() ? std::any_of(shownNotes.cbegin(), shownNotes.cend(),
                                                                     [&](const QString& s) { return s.endsWith(QLatin1Char('/') + what); })
                                                       : shownNotes.contains(eaterType + QLatin1Char('/') + what);
                EXPECT_TRUE(shown) << (eaterType.isEmpty() ? "every type" : eaterType.toStdString()) << ": " << what.toStdString()
                                   << " is stored but within its band";
            }
        }
    }
    EXPECT_GT(checked, 100);
    EXPECT_GT(sourceShown, 0);
    EXPECT_EQ(copiedShown, sourceShown) << "the copied type shows its source's reasons";
}

// What the manual says of the school's diet types is what the analyses of the school's ready menu show in either
// season: the diabetic types' carbohydrates and energy of the day (per cent of the need), their lunch's share of the
// day's energy, the coeliac types' pasta (per cent of the norm).
TEST(ShippedMenus, TheManualGivesTheDietTypesFiguresTheAnalysesShow)
{
    QFile file(QStringLiteral(KORVEL_MANUAL_SOURCE));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    QString manual = QString::fromUtf8(file.readAll());
    manual = manual.remove(QRegularExpression(QStringLiteral("<[^>]*>"))).simplified();
    const qsizetype at = manual.indexOf(QStringLiteral("Типы питающихся с диетой."));
    ASSERT_GE(at, 0);
    const QString text = manual.mid(at, 2000);
    const auto range = [&](const QString& pattern) {
        const QRegularExpressionMatch m = QRegularExpression(pattern).match(text);
        EXPECT_TRUE(m.hasMatch()) << pattern.toStdString();
        return std::pair<double, double>{m.captured(1).toDouble(), m.captured(2).isEmpty() ? m.captured(1).toDouble() : m.captured(2).toDouble()};
    };
    struct Said {
        QString eaterTypes;   // the eater types it is said of, by the start of their short name and their diet
        QString what;
        std::pair<double, double> band;   // as the manual gives it, "около": within a point
        QList<double> shown = {};
    };
    QList<Said> said = {
        {QStringLiteral("(с/д)"), QStringLiteral("углеводы"), range(QStringLiteral("углеводы их меню около (\\d+)–(\\d+) % потребности"))},
        {QStringLiteral("Мл. школьники (с/д)"), QStringLiteral("энергия"), range(QStringLiteral("энергия у младших около (\\d+)()"))},
        {QStringLiteral("Ст.школьники (с/д)"), QStringLiteral("энергия"), range(QStringLiteral("у старших около (\\d+)–(\\d+) %"))},
        {QStringLiteral("(целиакия)"), QStringLiteral("Макаронные изделия"), range(QStringLiteral("«Макаронные изделия», около (\\d+)–(\\d+) % нормы"))},
    };
    const double lunchAbove = range(QStringLiteral("обед дает больше (\\d+)() % энергии дня")).first;
    ShippedPackageDatabase data;
    data.loadAsFirstStart(true, ShippedEditions().front(), {});
    int lunches = 0;
    for (int season : {1, 2}) {
        bool moved = false;
        const long long menu = chooseSeason(data, QStringLiteral("Меню школы"), season, &moved);
        // Every value outside its band, as the analyses list it under a reason.
        PlanMenuReasons probe;
        ASSERT_TRUE(BuildNormsComparison());
        for (const AnalysisRow& row : NormsRows(menu))
            if (!row.cells.empty())
                probe.everyType.insert(row.cells[0].text, QStringLiteral("?"));
        for (const char* what : {"энергия", "белки", "жиры", "углеводы", "доля Обед"})
            probe.everyType.insert(QString::fromUtf8(what), QStringLiteral("?"));
        for (const ShownReason& r : shownReasons(menu, probe)) {
            if (r.what == QStringLiteral("доля Обед") && r.eaterType.endsWith(QStringLiteral("(с/д)"))) {
                ++lunches;
                EXPECT_GT(r.figure, lunchAbove) << r.eaterType.toStdString();
            }
            for (Said& s : said)
                if (r.what == s.what && (r.eaterType == s.eaterTypes || (s.eaterTypes.startsWith(QLatin1Char('(')) && r.eaterType.endsWith(s.eaterTypes))))
                    s.shown << r.figure;
        }
    }
    EXPECT_EQ(lunches, 4) << "both diabetic types' lunch in both seasons";
    for (const Said& s : said) {
        ASSERT_FALSE(s.shown.isEmpty()) << s.eaterTypes.toStdString() << " " << s.what.toStdString();
        const double least = *std::min_element(s.shown.cbegin(), s.shown.cend()), most = *std::max_element(s.shown.cbegin(), s.shown.cend());
        EXPECT_LE(std::abs(least - s.band.first), 1) << s.eaterTypes.toStdString() << " " << s.what.toStdString() << ": " << least;
        EXPECT_LE(std::abs(most - s.band.second), 1) << s.eaterTypes.toStdString() << " " << s.what.toStdString() << ": " << most;
    }
}
