#pragma once
#include <QDate>
#include <QString>
#include <QVariant>
#include <optional>
#include <vector>

namespace db {
class Database;
}

// What the product replacement dialog decides without its widgets: the line it replaces (handed over
// by the menu-requirement window as one struct), the substitutes its three sources offer, the
// substitute's quantities and stock balance, the arithmetic of its quantity boxes, and the rewrite of
// the work-copy rows on OK.

// The line handed to the dialog. The window resets it before every hand-over.
struct ProductReplacementLine {
    long long productId = 0;
    long long mealId = 0;          // the meal, or the dish category when the menu is formed by categories
    long long cardId = 0;
    long long eaterTypeId = 0;     // 0: all eaters
    long long eaterCount = 0;
    QString stockText;             // the balance as the window shows it
    QString grossAllText;          // the need for all eaters as the window shows it
    long long menuReqId = 0;       // the work copy
    QDate dayMenuDate;
    long long dayMenuId = 0;
    int typeMenuStatus = 2;        // 1: dish categories, else meals
    long long storeId = 0;         // 0: every store
    long long expenseDocId = -1;   // the copy's own expense, left out of balances; -1 none
    bool storeAccounting = true;
};

enum class ProductReplacementSource { Variants = 1, ReferenceBook = 2, Store = 3 };

struct ProductReplacementCandidate {
    long long productId = 0;
    QString name;
};

// The four quantity boxes of the substitute: per eater (grams) and for all eaters (its unit).
struct ProductReplacementQuantities {
    std::optional<QString> grossPerEater, netPerEater, grossAll, netAll;   // none: the box keeps its text
};

// Texts the dialog shows of the line.
struct ProductReplacementLineTexts {
    QString productName;
    QString unitName;             // the product's unit
    QString groupCaption;         // "Прием пищи:" or "Категория блюда:"
    QString groupName;
    QString dishName;
    QString eaterTypeName;        // or "Все довольствующиеся"
    QString grossAll, netAll;     // the line's quantities for all eaters
    QString stock;
};

class ProductReplacementRules {
public:
    ProductReplacementRules(db::Database& database, const ProductReplacementLine& line);

    ProductReplacementLineTexts lineTexts() const;

    bool sourceAvailable(ProductReplacementSource source) const;
    // The substitutes of a source by name; the store offers each product held there once.
    std::vector<ProductReplacementCandidate> candidates(ProductReplacementSource source) const;

    // The substitute's four quantities from the chosen source.
    ProductReplacementQuantities quantities(ProductReplacementSource source, long long substituteId) const;
    // The substitute's unit name ("" when it has none).
    QString unitName(long long productId) const;
    // Grams in one unit of the product as stored; 0 when it has no unit.
    double unitFactor(long long productId) const;
    // The substitute's balance at the day menu's date in the line's store, every batch counted in
    // grams and shown in the substitute's own unit (grams without one), the copy's own expense left out.
    QString substituteBalance(long long substituteId) const;
    // The line's eater count in the day menu (0 when none).
    long long lineEaterCount() const;
    // The line's gross and net quantities for all eaters (its first row); none when it has no row.
    std::optional<std::pair<double, double>> lineAllQuantities() const;

    // What OK writes.
    struct Choice {
        long long substituteId = 0;   // 0: nothing chosen
        bool partial = false;
        QString grossPerEater, grossAll, netPerEater, netAll;   // Text1, Text3, Text4, Text5
        QString remainingGross, remainingNet;                   // Text2, Text6
        QString balance;                                        // Label18
    };
    // Rewrites the line's rows of the work copy in one transaction and returns true, or writes nothing
    // and returns false when there is nothing to write: no substitute, all eaters, no eaters. A full
    // replacement into a substitute that already has a row in the line adds to that row. Throws
    // db::DbError when the write fails (nothing is then changed).
    bool apply(const Choice& choice);

private:
    // The condition on the menu-requirement copy's rows of the line with product `productId`, and the
    // values of its `?` marks.
    QString lineRowsWhere() const;
    std::vector<QVariant> lineRowsValues(long long productId) const;
    double eaterCountFor(long long typeId) const;
    int substituteDigits(long long substituteId) const;

    db::Database& m_db;
    ProductReplacementLine m_line;
};

// The arithmetic of the quantity boxes; texts with a decimal comma.
// The substitute's quantity for all eaters that replaces what the product no longer covers: the need
// less the remaining quantity, in grams, in the substitute's unit.
double ProductReplacementSubstituteForRemainder(double need, double remaining, double productFactor, double substituteFactor);
// The product's remaining quantity once the substitute covers `substituteAll` of its unit.
double ProductReplacementRemainderForSubstitute(double need, double substituteAll, double productFactor, double substituteFactor);
// Grams per eater of a quantity for all eaters, rounded to 2 decimals; none without eaters.
std::optional<double> ProductReplacementPerEater(double all, double factor, long long eaters);
// A typed quantity: "." becomes ","; none when it is not a number that is at least 0 ("" reads 0).
std::optional<double> ProductReplacementTypedQuantity(QString& text);
// A quantity rounded by the substitute's rule as a box shows it.
QString ProductReplacementQuantityText(double value, int digits);
