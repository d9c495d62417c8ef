#pragma once
#include "platform/db/JetParameters.h"

#include <QString>
#include <vector>

class HeaderForm;
struct StoreDocumentState;
namespace db {
class Database;
}

// The group rules of a food norm, checked before its row is written. A norm row gives one product's
// norm for one eater type inside a named product group; the rows of a group (per eater type) carry the
// same norm. A product may have one norm per eater type. The rules may rename a group, move the norm
// into another group and give the whole group the norm typed; they ask their questions first and only
// hand back the statements to run, so that the caller writes them with the norm row in one transaction.
struct FoodNormPlan {
    enum Outcome { Go, Refuse, CloseWindow } outcome = Go;
    struct Statement {
        QString sql;             // with `?` marks
        db::SqlParams values;    // the marks' values, in order
    };
    std::vector<Statement> statements;   // changes to the other norm rows, in order
};

class FoodNormRules {
public:
    // Header fields: 0 eater type, 1 group, 2 norm, 3 product.
    static FoodNormPlan plan(db::Database& database, StoreDocumentState& state, HeaderForm& form);
    // The norm typed in the box: a non-negative number with a comma or a point; std::nullopt otherwise.
    static bool readNorm(const QString& text, double& norm);
};
