#pragma once
#include "logic/stock/IssueCover.h"

#include <QDate>
#include <QHash>
#include <QString>
#include <QVariant>

#include <vector>

namespace db {
class Database;
}

// What the menu-requirement print forms read of the open document, gathered once per print: the day
// menu, its eater counts, the dish lines by dish category or by meal, and the saved product lines.
namespace menureqprint {

// The document of the menu-requirement window a print is made of.
struct MenuReqPrintDocument {
    long long dayMenuId = 0;
    long long savedId = 0;        // MENUTR.IDM; 0 while never saved
    long long workId = 0;         // the window's work copy (MENUTR1.IDM1)
    bool fromWorkCopy = false;    // the product lines of the work copy instead of the saved ones
    long long storeId = 0;        // the store chosen in the window, 0 every store
    int typeMenuStatus = 2;       // 1: menus formed by dish categories, else by meals
    int roundingDigits = 3;
};

struct PrintDayMenu {
    QDate date;
    QString number;
    double requirementTotal = 0;   // the saved menu-requirement's own total (MENUTR.STOIM)
};

// One eater type with the largest eater count it has over the day menu's lines.
struct PrintEaterType {
    long long id = 0;
    QString shortName;
    long long count = 0;
};

// One dish line: a dish for one eater type within a dish category or a meal.
struct PrintDishLine {
    long long groupId = 0;       // dish category (menus by categories) or meal
    QString groupName;
    long long cardId = 0;
    QString cardName;
    long long typeId = 0;
    QString typeShortName;
    double output = 0;
};

struct PrintProduct {
    long long id = 0;
    QString name;
    QString unit;
    QString code;
    double koef = 0;   // grams in one unit
    // Whether the product is counted in its unit (see CountedInItsUnit).
    bool counted() const;
};

// Whether a product whose unit is named `unit`, `koef` grams a unit, is counted in its unit (pieces,
// packs) rather than weighed or measured (кг, г, л, мл): one eater's quantity of it, which the lines
// keep in grams, is stated in its unit beside a quantity for all eaters in that unit.
bool CountedInItsUnit(const QString& unit, double koef);

// The quantities of one product in one dish line, its saved lines added up: once issued, the share of
// them that left the store. `issuedCost` is the line's part of what that cost, to the kopeck (0 before the
// issue).
struct PrintQuantity {
    double perEater = 0;
    double allEaters = 0;
    double issuedCost = 0;
};

class MenuReqPrintData {
public:
    MenuReqPrintData(db::Database& database, const MenuReqPrintDocument& document);

    db::Database& database() const { return m_db; }
    const MenuReqPrintDocument& document() const { return m_doc; }
    bool byCategories() const { return m_doc.typeMenuStatus == 1; }
    // The table of the product lines read and the condition that picks the document's lines, its
    // document's id standing as a `?` mark: linesKey() is that id.
    QString linesTable() const;
    QString linesOf() const;
    long long linesKey() const;

    PrintDayMenu dayMenu() const;
    // The eater types with a positive count on the day menu's lines, in ascending id.
    std::vector<PrintEaterType> fedEaterTypes() const;
    // Every eater type with a count on the day menu's lines (0 included), with its largest count.
    std::vector<PrintEaterType> eaterTypesWithCounts() const;
    // The dish lines. By categories: the day menu's lines with a non-zero count and an output of the
    // dish for the type, by category, dish, eater type, line. By meals: the saved lines' distinct
    // meal, dish, output and eater type (`onAllowanceOnly`: eater types on allowance only), in the
    // order `mealOrder` names.
    enum class MealOrder { MealDish, MealTypeDish, MealNameOutput };
    std::vector<PrintDishLine> dishLines(MealOrder order, bool onAllowanceOnly) const;
    // The products of the saved lines that have a unit, by trimmed name or by trimmed code.
    std::vector<PrintProduct> products(bool byCode) const;
    // The largest eater count of a type on the day menu's lines of a dish (at a meal when `mealId` is
    // not 0); the sum over every type when `typeId` is 0. Null when no line matches.
    QVariant portions(long long cardId, long long typeId, long long mealId) const;
    // What the expense of the saved menu-requirement issued against its need (nothing read before the issue).
    const IssueCover& cover() const { return m_cover; }
    // The quantities of one dish for one eater type (at one meal when `mealId` is not 0, of one output
    // when `output` is given), per product, gross or net; repeated lines add up. Once issued, each is the
    // share of the line's need that the expense covered: for all eaters as cover().sharedOut gives it over
    // the lines of the product and type (they add up to what left the store), for one eater as
    // cover().scaled does.
    QHash<long long, PrintQuantity> quantities(long long cardId, long long typeId, long long mealId, const double* output,
                                               bool gross) const;

    // Every line's quantity for all eaters of a product and eater type, gross or net, added up; once
    // issued, the shares of it that left the store, as quantities() gives them.
    QHash<QPair<long long, long long>, double> productTotals(bool gross) const;

private:
    struct SavedLine {
        long long product = 0, type = 0, meal = 0, card = 0;
        double output = 0, kol = 0, kolN = 0, kolv = 0, kolNv = 0;
        // Once issued, the line's share of what left the store for all eaters, gross and net, and its part
        // of what that cost, to the kopeck.
        double givenKolv = 0, givenKolNv = 0, givenCost = 0;
    };
    struct CountRow {
        long long card = 0, meal = 0, type = 0;
        long long quantity = 0;
    };
    db::Database& m_db;
    MenuReqPrintDocument m_doc;
    QHash<QPair<long long, long long>, std::vector<SavedLine>> m_lines;   // by dish and eater type
    std::vector<CountRow> m_counts;
    IssueCover m_cover;
};

}  // namespace menureqprint
