#pragma once
#include <QHash>
#include <QPair>

#include <map>
#include <vector>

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
    // The part of `quantity` (one eater's need of the product for the type, in grams) that left the store:
    // the quantity itself where the whole need was given, else its share cut to the thousandth, so that no
    // figure made of such parts states more than was given.
    double scaled(long long product, long long type, double quantity) const;
    // One line's need of a product for an eater type, for all its eaters, gross and net, in the product's unit.
    struct LineNeed {
        long long product = 0;
        long long type = 0;
        double gross = 0;
        double net = 0;
    };
    // The part of a line's need that left the store, gross and net, and the line's part of what it cost.
    struct LineShare {
        double gross = 0;
        double net = 0;
        double cost = 0;
    };
    // The parts of the lines' needs that left the store, in the order of `lines` (of any products and
    // types): each need as it stands where the whole need was given; else each share to the thousandth:
    // the types given less than their need of one product add up to their shares' sum rounded to the
    // thousandth, which is what was given where the lines are all the product's lines, each type within
    // a thousandth of its share, and the lines of one type add up to its part. Each share is cut to the
    // thousandth and the thousandths the cuts lost go one each to the parts that lost most (the earlier
    // where they lost alike), so that no line is stated more than a thousandth above its share and the
    // lines a paper prints add up to what left the store; gross and net each on their own.
    // The cost of what the type was given of the product is shared out over its lines by their gross
    // need in the same way, to the kopeck: the lines' costs add up to exactly what the expense's lines
    // for it cost where the lines are all the product's lines for the type (0 before the issue).
    // Issued, the lines of a product a type needed none of (gross) and was given none of are given
    // nothing, net too: a net need the day's rounding left where the gross need came to none.
    std::vector<LineShare> sharedOut(const std::vector<LineNeed>& lines) const;
    // What the expense gave the type of the product (nothing before the issue).
    Given given(long long product, long long type) const { return m_given.value({product, type}); }
    // Every product and eater type the expense gave something, with what it gave.
    const QHash<Key, Given>& givenPerType() const { return m_given; }
    // The prices of the batches the expense took the product from (for one eater type, or every type when
    // `type` is 0), each converted to the product's unit as the batch's price stands, lowest first, with
    // what left the store at it: its quantity in the product's unit and its cost, each line to the kopeck.
    // Empty before the issue and where the expense gave none of the product.
    using PricedLots = std::map<double, Given>;
    PricedLots pricesOf(long long product, long long type = 0) const;

private:
    // sharedOut of one kind of need: `quantities` of the lines `keys`.
    std::vector<double> sharedOut(const std::vector<Key>& keys, const std::vector<double>& quantities) const;
    // The lines' parts of the cost of what each product and type was given, by their `gross` need.
    std::vector<double> costsOf(const std::vector<Key>& keys, const std::vector<double>& gross) const;

    bool m_issued = false;
    bool m_draft = false;
    QHash<Key, double> m_needed;   // the lines' gross need for all eaters, in the product's unit
    QHash<Key, Given> m_given;
    QHash<Key, PricedLots> m_priced;   // by product and eater type
};
