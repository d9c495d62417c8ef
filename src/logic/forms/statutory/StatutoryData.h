#pragma once
#include "logic/forms/menureq/PlannedDayPaper.h"
#include "logic/forms/menureq/PriceLines.h"
#include "logic/forms/menureq/SignatureBlock.h"
#include "logic/stock/IssueCover.h"

#include <QDate>
#include <QHash>
#include <QPair>
#include <QString>
#include <QVariant>
#include <functional>
#include <optional>
#include <vector>

namespace db {
class Database;
}

// What the statutory menu-requirement forms (No. 299 and OKUD 0504202) read of a document, gathered
// once per print so that every block of a form is a plain function of a sheet and this snapshot.
namespace statutory {

// The document a form is printed of.
struct StatutoryRequest {
    long long dayMenuId = 0;
    long long savedId = 0;       // MENUTR.IDM of the saved menu-requirement
    long long storeId = 0;       // the store chosen in the window, 0 every store
    int typeMenuStatus = 2;      // 1: menus formed by dish categories, else by meals
    int roundingDigits = 3;
    // The quantities printed: gross, what the store issues (its expense then stands in for the dish
    // columns' sums), or net, what the dishes take.
    bool gross = true;
    // The actual cost of one eater's day ration of a type in the saved menu-requirement; 0 when unset.
    std::function<double(long long typeId, long long count, const QDate& date, long long savedId)> actualCost;
};

// Where the product prices of form No. 299 come from, decoded from the store-accounting option and the
// day menu's price mode as the menu-requirement's own costing does.
enum class PriceSource { BatchPrices, PlannedPrices, None };
struct PriceDecision {
    PriceSource source = PriceSource::None;
    bool cardCostNotice = false;   // the day menu prices by tech cards: say so and use planned prices
};
PriceDecision DecidePriceSource(bool storeAccounting, long long filtr);

// The settings row INF as the headers print it (Null fields stay Null); `inn` is the taxpayer number
// with the registration reason code ("ИНН/КПП").
struct StatutoryOrganisation {
    QVariant naim, famDir, imDir, otchDir, famK, imK, otchK, famMat, imMat, otchMat, okpo, struktur, inn;
    bool storeAccounting = false;
};

struct StatEaterType {
    long long id = 0;
    QString shortName;
    QString code;            // type_eating.Kod
    long long count = 0;     // the largest count of the type on the day menu's lines
    bool staff = false;
    // Planned cost of one eater's day ration on the menu date: the fixed planned cost in force, 0 where none.
    double planned = 0;
    double actual = 0;       // actual cost of one eater's day ration in the saved menu-requirement
};

// The eater types over a form's columns are named by their codes, which the form's eater-type block
// lists beside their names: a code stands across a narrow column on one line, where a name stood
// upright in a tall head. Where one of `types` has no code, every type is named by its name.
bool TypesHaveCodes(const std::vector<StatEaterType>& types);
// The label of the type `typeId` over its columns: its code when every one of `types` has one, else `name`.
QString TypeLabel(const std::vector<StatEaterType>& types, long long typeId, const QString& name);

struct StatQuantity {
    double kol = 0, kolN = 0, kolv = 0, kolNv = 0;
    // For one eater in grams, and for all eaters of the line's type in the product's unit, gross or net.
    double perEater(bool gross) const { return gross ? kol : kolN; }
    double allEaters(bool gross) const { return gross ? kolv : kolNv; }
};

// One dish column: a dish served to one eater type within a dish category or a meal.
struct StatDishColumn {
    long long groupId = 0;
    QString groupName;
    long long cardId = 0;
    QString cardName;
    long long typeId = 0;
    QString typeShortName;
    double output = 0;
    std::optional<long long> eaterCount;            // the largest count of the type on the dish's lines
    // Per product; repeated lines add up. Once issued, the share of each line's need that the expense covered.
    QHash<long long, StatQuantity> quantities;
};

struct StatProduct {
    long long id = 0;
    QString name;
    QString unit;
    QString code;             // products.schif
    double koef = 0;          // grams in one unit
    QVariant price;           // per unit; Null: no price is printed
    // Issued at the batches' prices, the prices of the batches it left the store at, lowest first: one is
    // `price`; several are printed each, `price` then Null.
    std::vector<double> issuedPrices;
    // Issued at the batches' prices: a line for each price the product left the store at for the eater
    // types whose money the form adds up, each its quantity times its price to the kopeck; the product's
    // row prints their sums' total, and its price where there is one.
    std::vector<menureqprint::PricedLine> priced;
    // A row under a product left at several prices, for one of them ("в т.ч. по цене 78,50"): no product
    // of its own (id 0), its quantity, price and sum only.
    bool isPriceLine = false;
    menureqprint::PricedLine priceLine;
    // Whether the product is counted in its unit (pieces, packs) rather than weighed or measured (кг, г, л,
    // мл), whose one eater's quantity the forms give in grams.
    bool counted() const;
};

struct StatutorySnapshot {
    StatutoryRequest request;
    QDate date;
    QVariant number;                          // day_menu.nom
    long long filtr = 0;                      // day_menu.filtr
    StatutoryOrganisation organisation;
    int positiveTypeCount = 0;                // eater types with a count above 0 (both checks of the run)
    long long positiveCountRows = 0;          // count rows above 0
    std::vector<StatEaterType> eaterTypes;    // every type with counts, by id (form No. 299)
    std::vector<StatEaterType> childTypes;    // children's types with a count above 0, by id
    int staffTypeCount = 0;                   // staff types with a count above 0
    std::vector<StatDishColumn> dishColumns;  // children's dish columns in form order
    std::vector<StatProduct> products;        // by trimmed name, then id
    // Form OKUD 0504202.
    std::vector<StatEaterType> childTypesCounted;  // children's types with count rows (0 included), by id
    long long staffHeadcount = 0;                  // the sum of each staff type's largest count
    std::vector<StatDishColumn> staffColumns;      // staff dish columns in form order
    QVariant firstStaffTypeId;                     // the staff type named by the pair "на персонал"
    PriceDecision prices;
    bool pricesIssued = false;                // batch prices taken from the menu-requirement's expense
    // What the menu-requirement's expense issued against its need (nothing read before the issue).
    IssueCover cover;
    // The menu-requirement has an expense: the forms state what it issued (nothing, where it issued none).
    bool hasIssue = false;
    // Before the expense is executed, the day's planned cost: every price, sum and cost per eater the form
    // prints, as every other paper of the day prints it (empty once issued).
    menureqprint::PlannedDayCost planned;
    // Before the issue, the children's part of a product's planned sum (form No. 299 leaves the staff's to
    // its own columns, as it does with what the expense gave them).
    double plannedChildrenSumOf(long long productId) const;
    // What one eater type's eaters cost together, as the form states it: issued, what the expense gave
    // them; before, their part of the planned cost.
    double costOfType(long long typeId) const;
    // The note of the costs per eater whose product with the eaters misses their cost (see
    // menureqprint::PerEaterRoundingNote), over `types`.
    QString perEaterNote(const std::vector<StatEaterType>& types) const;
    // What the expense issued per (product, eater type), in the product's unit: gross what it gave, net the
    // net share of it (the net need times the part of the gross need it covered); empty before the issue.
    // The forms' totals per eater type show it in place of the sums of the dish columns.
    QHash<QPair<long long, long long>, double> issued;
    // What the issued quantities cost per (product, eater type), at the prices of their batches.
    QHash<QPair<long long, long long>, double> issuedCost;
    // What left the store of a product for the eater types that `belongs` accepts, in the product's unit:
    // the expense's quantity, gross and net form alike (0 before the issue).
    template <class F>
    double issuedQuantityOf(long long productId, F belongs) const
    {
        double quantity = 0;
        for (auto it = cover.givenPerType().cbegin(); it != cover.givenPerType().cend(); ++it)
            if (it.key().first == productId && belongs(it.key().second))
                quantity += it->quantity;
        return quantity;
    }
    // What the expense's issue to the eater types that `belongs` accepts cost of a product.
    template <class F>
    double issuedCostOf(long long productId, F belongs) const
    {
        double sum = 0;
        for (auto it = issuedCost.cbegin(); it != issuedCost.cend(); ++it)
            if (it.key().first == productId && belongs(it.key().second))
                sum += it.value();
        return sum;
    }
    // Before the issue, a net form's line: the net quantity it prints at the planned price `price`, its sum
    // that quantity times the price to the kopeck.
    menureqprint::PricedLine netLine(double quantity, double price) const;
    // The children's part of the day's planned cost: form No. 299's money before the issue.
    double childrenPlannedCost() const;
    // Before the issue, what a net form's sums are and what is to leave the store (`grossCost`, the planned
    // cost of the gross need its gross form prints); empty for a gross form and once issued.
    QString plannedNetNote(double grossCost) const;
    // The lines whose sums took a kopeck of their price's rounding, to be noted under the form.
    std::vector<std::pair<QString, menureqprint::PricedLine>> notedLines() const;
    // The paper chosen for the day's part (A3, shrunk onto A4 or not).
    menureqprint::ChosenPaper paper;
    bool byCategories() const { return request.typeMenuStatus == 1; }
    // One eater's quantity of product `productId` in `q`, gross or net as the request asks, as the product's
    // row counts it: grams of a weighed or measured product, its units (pieces) of a counted one. It is the
    // column's quantity for all its `eaters` over them, rounded (DishPortionFigure), so that the figure
    // beside that quantity is its share; the line's own figure where the column counts no eaters.
    double perEater(long long productId, const StatQuantity& q, std::optional<long long> eaters) const;
};

// Reads the header data and the checks' counts only (enough to refuse a run).
StatutorySnapshot LoadStatutoryHeader(db::Database& database, const StatutoryRequest& request);
// Reads everything form No. 299 prints; replaces the stored price queries when prices come from batches.
void LoadForm299Body(db::Database& database, StatutorySnapshot& snapshot);

// Reads everything form OKUD 0504202 prints.
void LoadFormOkudBody(db::Database& database, StatutorySnapshot& snapshot);

// Replaces the stored price queries ccmtN, dateMaxmtN and dateCostmtN (dependants dropped first) for a
// menu-requirement, its menu date and store (0 every store).
void ReplacePriceQueries(db::Database& database, long long savedId, const QDate& date, long long storeId);
// The prices per product id that dateCostmtN gives for the menu-requirement `savedId`, its menu date and
// store (0 every store); rounding them as the form prints them is left to the caller.
QHash<long long, double> ReadBatchPrices(db::Database& database, long long savedId, const QDate& date, long long storeId);

}  // namespace statutory
