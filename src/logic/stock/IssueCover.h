#pragma once
#include <QHash>
#include <QPair>

namespace db {
class Database;
}

// What the expense of a saved menu-requirement issued against what its lines need, per product and
// eater type: the one reading of "what left the store" for the day's papers and the vitaminisation
// journal. The menu-requirement keeps its need; a figure that states what was given takes the share of
// it that the expense covered.
class IssueCover {
public:
    // What the expense gave one eater type of one product: the quantity in the product's unit and its
    // cost at the prices of the batches it was taken from, the sum of its lines' sums, each to the kopeck
    // as the expense's sum adds it.
    struct Given {
        double quantity = 0;
        double cost = 0;
    };
    using Key = QPair<long long, long long>;   // product, eater type

    // Nothing read: no expense, every need stands as it is.
    IssueCover() = default;
    // The menu-requirement `savedId` (MENUTR.IDM): its lines' gross need and, once its expense is executed,
    // what that expense issued (nothing when the expense has no lines). A draft expense has issued nothing:
    // until it is executed nothing left the store, and the papers state the need.
    static IssueCover Read(db::Database& database, long long savedId);

    // Whether the menu-requirement has an executed expense: its figures then are what the expense issued.
    bool issued() const { return m_issued; }
    // Whether the menu-requirement's expense is still a draft: nothing has left the store yet (a figure of
    // what was given is none; the papers state the need).
    bool draft() const { return m_draft; }
    // The part of the gross need of the product for the type that left the store: 1 before the issue and
    // where the expense gave the whole need (or more: whole batches and rounding), else what it gave over
    // what was needed; 0 where it gave nothing.
    double share(long long product, long long type) const;
    // The part of `quantity` (a line's need of the product for the type, in its unit or in grams for one
    // eater) that left the store: the quantity itself where the whole need was given, else its share cut
    // to the thousandth, so that no figure made of such parts states more than was given.
    double scaled(long long product, long long type, double quantity) const;
    // What the expense gave the type of the product (nothing before the issue).
    Given given(long long product, long long type) const { return m_given.value({product, type}); }
    // Every product and eater type the expense gave something, with what it gave.
    const QHash<Key, Given>& givenPerType() const { return m_given; }
    // The part of the cost of what the type was given of the product that falls to a line needing `gross`
    // of it: the cost shared out over the lines by their gross need. 0 where nothing was needed or given.
    double costOf(long long product, long long type, double gross) const;

private:
    bool m_issued = false;
    bool m_draft = false;
    QHash<Key, double> m_needed;   // the lines' gross need for all eaters, in the product's unit
    QHash<Key, Given> m_given;
};
