#pragma once
#include "nutrition/SeasonalPeriod.h"

#include <QDate>
#include <QHash>
#include <optional>
#include <utility>
#include <vector>

// Seasonal losses: the gross weight of a vegetable rescaled from the loss its recipes were written for
// (the product's smallest seasonal percentage) to the loss of the season of a given date, and the
// default periods written into an empty reference book.

// True when the organisation uses seasonal losses in its quantity and cost calculations (INF.Sezonnost).
bool SeasonalLossesSwitchedOn();

// What a paper says of the gross weights it shows, when the organisation uses seasonal losses (else
// ""): the tech card, the menu-requirement and the costing card reckon the loss of the month of their
// date.
QString SeasonalGrossStatement(const QDate& date);
// That no seasonal loss is reckoned and where it is switched on: what the first start and the card
// editor say while seasonal losses are off (as in a new database).
QString SeasonalLossesOffStatement();

// The quantity in grams rescaled to the season of `date`: (100 − base) × quantity / (100 − season),
// rounded half to even to 2 decimals, where base is the product's smallest percentage and season the
// percentage of its first period (in ascending percentage) containing the date, 0 when none does.
// A product without periods, a season of 100 % or a database that cannot be read return the quantity
// unchanged and unrounded.
double ApplySeasonalLoss(const QDate& date, long long productId, double quantity);

// The same conversion for many rows of one calculation at one date: each product's periods are read
// once. The reference book must not change while it is in use.
class SeasonalLossTable {
public:
    explicit SeasonalLossTable(const QDate& date) : m_date(date) {}
    double apply(long long productId, double quantity);

private:
    struct Rates {
        double base = 0.0;
        std::vector<std::pair<SeasonalPeriod, double>> periods;   // in ascending percentage
    };
    std::optional<Rates> readRates(long long productId) const;
    QDate m_date;
    QHash<long long, std::optional<Rates>> m_rates;
};

// When the reference book of seasonal losses is empty: writes the default periods for every product
// whose lower-cased name contains one of the vegetable words (each product gets a vegetable's periods
// once), in one transaction, and then asks the user to check the reference book. With rows already
// there, or no product matching, it writes and shows nothing. Returns the number of rows written.
int SeedSeasonalLosses();
