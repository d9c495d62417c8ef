#pragma once
#include <QDate>
#include <QString>
#include <QVariant>
#include <optional>
#include <utility>
#include <vector>

// The Jet SQL of the list window's master list: per window code, the SELECT built from the chosen
// filter entries and the period. Plain functions, so that the texts are run and
// checked against a database without a window.

struct ListQueryInputs {
    std::optional<int> filter1;   // item key of the first filter's choice; nullopt: no choice
    std::optional<int> filter2;   // the same for the second filter
    QDate periodStart;            // journals; for code 19 the balance date
    QDate periodEnd;
    bool productsExist = true;    // code 12: the products table has rows
};

// A master query: its text, the filters' ids and the period's dates standing as `?` marks, and those
// values in their order.
struct MasterStatement {
    QString sql;
    std::vector<QVariant> params;
};

// The master query of `code`, or nullopt for a code whose record source is the one set when the
// window loads.
std::optional<MasterStatement> MasterListStatement(int code, const ListQueryInputs& in);
// The same query as one Jet text, its values written in by the database layer, for a list that keeps
// its source as text.
std::optional<QString> MasterListQuery(int code, const ListQueryInputs& in);

