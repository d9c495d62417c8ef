#pragma once
#include <QDate>
#include <QString>
#include <optional>
#include <vector>

namespace db {
class Database;
}

// What the children were given against what they should be given: the ration-control statements (the
// products issued per eater and day beside the food norms) and the chemical-composition reports (the
// protein, fat, carbohydrates, energy and calculation vitamins per eater and day beside the
// physiological norms). Eaters are the child-days of the day menus whose expense is executed (ChildDaysOf,
// which names the day menus left out, for the reports to print under their tables); what was issued is
// what the balance service counts as approved expense lines of the period, each line in the eater type
// it was issued for (lines without an eater type belong to no ration and are left out).
//
// Gross and net: gross is what the store issued, in grams (the quantity times its batch unit's grams);
// net leaves out the product's inedible part (products.procNe, %), as the tech card's composition does.
// The chemical composition net is what the served dishes hold: each dish line's output for the eater
// type times the composition of 100 g of its tech card (the card's stored calculation, heat losses
// included), and on an issued day what one portion held as the day's menu-requirement recorded it
// (IssuedRecipes), whatever the recipe became since; gross is what the issued products hold raw: their
// grams times the composition of 100 g of each product.

// A figure per day of a statement; empty where the day had no eaters of the type.
using PerEaterDay = std::optional<double>;

struct RationProduct {
    long long productId = 0;
    QString name;
    std::vector<PerEaterDay> perEater;   // grams per eater, one per day of the eater type
    double grams = 0;                    // issued over the period for all eaters
    double average = 0;                  // grams per child-day
};

// A food norm group, or the products issued without a norm of the eater type (no norm).
struct RationGroup {
    QString name;
    std::optional<double> norm;          // grams per eater and day
    std::vector<PerEaterDay> perEater;
    double grams = 0;
    double average = 0;
    // The average's deviation from the norm, per cent of it; empty without a norm above 0.
    std::optional<double> deviation() const;
    std::vector<RationProduct> products;   // those issued, by name
};

struct RationEaterType {
    long long id = 0;
    QString name;
    std::vector<QDate> days;             // the days with eaters or issues, by date
    std::vector<long long> eaters;       // per day
    long long childDays = 0;
    std::vector<RationGroup> groups;     // by name; the products without a norm last
};

// The ration control of the days `from` to `to` for eater type `eaterTypeId` (0: every eater type with
// eaters or issues in the period), gross or net. Figures per eater are rounded to 0,01 g.
std::vector<RationEaterType> RationControlOf(db::Database& database, long long eaterTypeId, const QDate& from, const QDate& to,
                                             bool net);

// One indicator of the chemical composition: protein, fat, carbohydrates (g), energy (kcal) and each
// calculation vitamin or mineral (mg).
struct CompositionRow {
    QString name;
    QString unit;
    std::optional<double> norm;          // the physiological norm per eater and day
    double amount = 0;                   // over the period for all eaters
    double average = 0;                  // per child-day
    // The average against the norm, per cent of it; empty without a norm above 0.
    std::optional<double> percent() const;
};

struct CompositionEaterType {
    long long id = 0;
    QString name;
    long long childDays = 0;
    std::vector<CompositionRow> rows;    // protein, fat, carbohydrates, energy, then the vitamins by key
};

// The chemical composition of the days `from` to `to` for eater type `eaterTypeId` (0: every eater
// type with eaters or issues in the period): net from the dishes served, gross from the products
// issued. Averages are rounded to 0,01 (vitamins to 0,0001).
std::vector<CompositionEaterType> ChemicalCompositionOf(db::Database& database, long long eaterTypeId, const QDate& from,
                                                        const QDate& to, bool gross);
