#pragma once
#include <QDate>
#include <QHash>
#include <QString>
#include <QVariant>

#include <map>
#include <optional>
#include <tuple>
#include <vector>

namespace db {
class Database;
}

// What an issued day's dishes were cooked by: the grams of each product the day's approved
// menu-requirement recorded for one portion of a dish for an eater type, and what those grams hold and
// cost. An issued day keeps them whatever the tech card's recipe became since, as it keeps the output it
// served (ServedOutput); a day whose menu-requirement is not approved records nothing, and its figures
// follow the tech cards as they stand.
//
// A portion's nutrients are reckoned as the tech card reckons its composition: the net grams of each
// product times the product's composition of 100 g, less the heat-treatment losses of the card that
// holds the product directly (the dish itself, or the nested dish that holds it; the dish's own where the
// recipe holds the product no more, a product put in by a replacement among them).
class IssuedRecipes {
public:
    // Fat, protein, carbohydrates, energy and each vitamin or mineral of one portion, unrounded.
    struct Nutrients {
        double protein = 0;
        double fat = 0;
        double carbohydrates = 0;
        double energy = 0;
        QHash<long long, double> vitamins;   // mg, by vitamin id
    };
    // How a portion's products are priced.
    enum class Prices { Planned, LatestReceipt };

    // Nothing recorded: every figure follows the tech cards.
    IssuedRecipes() = default;
    // The lines the approved menu-requirement of day menu `dayMenuId` recorded.
    static IssuedRecipes OfDayMenu(db::Database& database, long long dayMenuId);
    // The same for every day menu dated `from` to `to`.
    static IssuedRecipes OfDays(db::Database& database, const QDate& from, const QDate& to);

    bool empty() const { return m_portions.empty(); }
    // Whether the day recorded dish `card` for eater type `type`.
    bool recorded(long long dayMenu, long long card, long long type) const;
    // What one portion of the dish for the type held as the day recorded it, at meal `meal` (0: none
    // named; a meal the day did not record the dish at takes its first recorded meal's). Nothing where the
    // day recorded no line of the dish for the type.
    std::optional<Nutrients> nutrients(long long dayMenu, long long card, long long type, long long meal) const;
    // What one portion's recorded gross grams cost: at the products' planned prices, each product's
    // amount and the sum to the program's rounding digits (as a menu-requirement line's dish is priced),
    // or at each product's latest receipt up to `date`, each product's amount to those digits. Nothing
    // where the day recorded no line of the dish for the type. The prices are read once for all portions.
    std::optional<double> cost(long long dayMenu, long long card, long long type, long long meal, Prices prices, const QDate& date) const;

private:
    struct Line {
        long long product = 0;
        double gross = 0;   // grams per eater
        double net = 0;
    };
    using Key = std::tuple<long long, long long, long long>;   // day menu, dish, eater type
    // The recorded products of one portion, by meal (0: the lines carry none), in the order of the meals.
    using Meals = std::map<long long, std::vector<Line>>;
    struct ProductFacts {
        double content[4] = {0, 0, 0, 0};   // fat, protein, carbohydrates, energy of 100 g
        QHash<long long, double> vitamins;    // mg in 100 g, by vitamin id
        double plannedPerGram = 0;
        bool planned = false;
    };
    struct Losses {
        double nutrients[4] = {0, 0, 0, 0};   // fat, protein, carbohydrates, energy, %
        QHash<long long, double> vitamins;      // %, by vitamin id
    };

    void read(db::Database& database, const QString& where, const std::vector<QVariant>& params);
    const std::vector<Line>* linesOf(long long dayMenu, long long card, long long type, long long meal) const;
    // The card whose losses apply to `product` in dish `card`: the one that holds it directly.
    long long holderOf(long long card, long long product) const;

    db::Database* m_db = nullptr;
    std::map<Key, Meals> m_portions;
    QHash<long long, ProductFacts> m_products;
    QHash<long long, Losses> m_losses;                       // by card
    std::map<std::pair<long long, long long>, long long> m_holders;   // dish, product: holding card
    mutable std::map<QDate, QHash<long long, double>> m_latestPrices;   // per gram, by date
    int m_digits = 3;
};
