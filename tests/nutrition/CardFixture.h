#pragma once
#include "NutritionDatabase.h"

#include <QMap>
#include <QVariant>
#include <vector>

// Tech cards, products and outputs for the calculation tests, with an independent reckoning of what a
// card expands to: recipe rows held in memory and walked recursively, so the tests compare the
// database's expansion with plain arithmetic.
class CardFixture {
public:
    explicit CardFixture(NutritionDatabase& d) : m_d(d) {}

    long long unit(double koef);
    long long product(const QString& name, long long unit, QMap<QString, QVariant> fields = {});
    long long card(const QString& name, QMap<QString, QVariant> fields = {});
    long long eaterType(const QString& name, bool onAllowance = true, long long menuType = 1);
    void output(long long card, long long eaterType, int grams);
    // Recipe rows; returns the row id.
    long long productRow(long long card, long long product, double brutto, double netto);
    long long nestedRow(long long card, long long nestedCard, double brutto, double netto);
    long long variantRow(long long card, long long mainRow, long long product, double brutto, double netto);
    long long commentRow(long long card, long long mainRow, const QString& text);

    // Gross and net grams per product of `card` made in `grams` grams: self-nested rows and cards met
    // again on their own path are skipped.
    QMap<long long, std::pair<double, double>> expand(long long card, double grams) const;

private:
    struct Row {
        long long card, item;
        double brutto, netto;
        bool nested;
    };
    void expandInto(long long card, double grams, QList<long long>& path, QMap<long long, std::pair<double, double>>& out) const;

    NutritionDatabase& m_d;
    std::vector<Row> m_rows;
};
