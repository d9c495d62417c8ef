#pragma once
#include <QString>
#include <map>
#include <vector>

namespace db {
class Database;
}

// The plan-menu the norms analysis is measured and checked on: 10 days for one eater type, dishes
// holding products and nested dishes two levels deep, products with every rounding rule, norm groups
// of several products, a group nothing in the plan feeds and a planned product without a norm.
// `WriteNormsBenchFixture` clears the tables it fills and writes the rows in one transaction; the
// description stays in memory so that the figures can be computed from it without the database.
struct NormsBenchFixture {
    struct Product {
        long long id = 0;
        QString name;
        int rule = 0;   // rule_okr
    };
    struct Line {         // one row of a dish
        long long item = 0;   // product or, nested, dish id
        double netto = 0;
        bool nested = false;
    };
    struct Norm {
        long long product = 0;
        double norm = 0;
        QString group;
    };
    long long menuType = 0;
    long long eater = 0;
    QString eaterName;
    std::vector<long long> days;
    std::map<long long, Product> products;
    std::map<long long, std::vector<Line>> dishes;    // dish id -> its rows
    std::map<long long, int> outputs;                  // top dish id -> portion for the eater type
    std::vector<std::pair<long long, long long>> plan;  // (day id, dish id)
    std::vector<Norm> norms;
};

NormsBenchFixture WriteNormsBenchFixture(db::Database& database);

// The figures of the comparison computed straight from the fixture, with the analysis's rounding
// steps: each planned row to its product's rule, nested weights to four places, the ten-day sum to
// hundredths, the average day to hundredths, the group's per cent and deviation to hundredths.
struct NormsFigures {
    struct ProductFigure {
        QString group;
        double norm = 0;
        double plan = 0;          // the average day, rounded to hundredths
        double percent = 0;       // per product, as the comparison table holds it
        double difference = 0;
    };
    struct GroupFigure {
        double norm = 0;
        double total = 0;
        double percent = 0;
        double deviation = 0;
        bool red = false;
    };
    std::map<QString, ProductFigure> products;       // by product name, products with a norm
    std::map<QString, GroupFigure> groups;           // by group name
    std::vector<QString> withoutNorm;                // planned products without a norm, by name
    std::map<QString, std::map<QString, double>> days;   // day name -> product name -> day sum (hundredths)
    double bareTotal = 0;                            // every planned gram of the ten days, unrounded
};

NormsFigures ComputeNormsFigures(const NormsBenchFixture& fixture);

// A number as the analysis lists show it read back (decimal comma or point).
double NormsCellNumber(const QString& text);
