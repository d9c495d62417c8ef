/*
 * Recalculates and saves product quantities of a menu-requirement, held in four columns: kol and
 * kolN per eater, kolv and kolNv as totals, gross and net. In the dialog these are fields 1, 4, 2
 * and 5, and a change in one can be carried to its partner through the eater count and the unit
 * factor. Stored rows yield their eater count from kol, kolv and the factor, so it must be taken
 * before those columns are overwritten. When a line stands for all eater types, shares given by
 * row position spread it, which makes row order and counting part of the result.
 */
#include "records/saving/MenuRequirementRules.h"

#include "data/common/AppState.h"
#include "data/common/DbAccess.h"
#include "platform/core/Messages.h"
#include "platform/db/Database.h"
#include "platform/db/JetValue.h"
#include "platform/db/Recordset.h"
#include "logic/records/FieldInputRules.h"
#include "logic/records/RecordDialog.h"
#include "platform/db/JetFunctions.h"
#include "platform/db/StoredValue.h"

namespace {

using db::stored::number;


// The factor leads from the per-eater measure to the unit of the total: with a factor of 1000, 50
// per eater for 20 eaters is 50 / 1000 × 20 = 1.
double unitFactor(const QVariant& unitId)
{
    // A row without a unit (Null, read as 0) finds none and counts no factor.
    return number(DbLookupValue(QStringLiteral("select * from ed_izmer where id=?;"), QStringLiteral("koef"), {db::stored::whole(unitId)}));
}

// The eater count of a stored row: its total back to grams over its per-eater quantity.
long long eaterCount(double kol, double kolv, double factor)
{
    // For a total of 1, a factor of 1000 and 50 per eater this gives 20. Rounding to a whole
    // number evens out the rounding of the stored quantities; 0 per eater gives 0 instead of a
    // division by zero, and callers skip such rows.
    return kol == 0 ? 0 : static_cast<long long>(db::JetValue::roundHalfEven(kolv * factor / kol));
}

bool askRecalculation(RecordDialog& dialog, int target)
{
    return Messages::show(QStringLiteral("Пересчитать данные поля \"") + dialog.labelText(target) + QStringLiteral("\"?"),
                          MsgIcon::Question, MsgButtons::YesNo) == MsgAnswer::Yes;
}

// The tag gets the same text as the field, so the two agree after a value set by code.
void showQuantity(RecordDialog& dialog, int field, double value)
{
    const QString text = NumberText(value);
    dialog.setFieldText(field, text);
    dialog.setTag(field, text);
}

// The line's meal, when its column has one: " and id_eating=?", the meal added to `params`.
QString mealCondition(db::SqlParams& params)
{
    // The meal is added to the end of `params`, so the call must be made exactly when the values
    // of all earlier `?` marks are in and those of later marks are not.
    const long long meal = appState().lineEatingId;
    if (meal <= 0)
        return QString();
    params.push_back(meal);
    return QStringLiteral(" and id_eating=?");
}

}  // namespace

void RecalcLineQuantityOf(RecordDialog& dialog, int target, int source, long digits, int eaters, double factor)
{
    // A factor or an eater count of 0 leaves the target unchanged even after a "Yes", since each
    // is a divisor in one of the directions.
    if (askRecalculation(dialog, target) && factor != 0 && eaters != 0) {
        const double v = db::JetFunctions::leadingNumber(dialog.fieldText(source));
        // Fields 1 and 4 hold per-eater values and go to a total; other sources are totals and go
        // back to one eater.
        const bool perEater = source == 1 || source == 4;
        showQuantity(dialog, target, RoundQuantity(perEater ? v / factor * eaters : v * factor / eaters, static_cast<int>(digits)));
    }
    // When the OK button already has the focus, it is pressed from here, after the target has its
    // value and whatever the user answered.
    if (dialog.okButtonHasFocus())
        dialog.pressOk();
}

void DistributeLineQuantityOf(RecordDialog& dialog, int target, int source, const QString& rowsSql, const QStringList& shares)
{
    std::unique_ptr<db::Recordset> rows;
    try {
        rows = currentDatabase()->openRecordset(rowsSql, db::RecordsetType::Snapshot);
    } catch (const std::exception&) {
        // If the rows cannot be read, the function ends without a question, a change or a press of
        // OK.
        return;
    }
    if (askRecalculation(dialog, target)) {
        const double v = db::JetFunctions::leadingNumber(dialog.fieldText(source));
        const bool perEater = source == 1 || source == 4;
        double sum = 0;
        // Shares are counted from 1 and the counter advances for skipped rows too, so each share
        // stays with its row. `value(i)` gives an empty string past the end of the list instead of
        // failing.
        for (int i = 1; !rows->eof(); rows->moveNext(), ++i) {
            const double factor = unitFactor(rows->value(QStringLiteral("id_ed_izmer")));
            const long long n = eaterCount(number(rows->value(QStringLiteral("kol"))), number(rows->value(QStringLiteral("kolv"))), factor);
            if (n == 0 || factor == 0)
                continue;
            // A per-eater value of 60 with a share of 50 gives a part of 30; with a factor of 1000
            // and 20 eaters the row adds 0.6.
            const double part = v * db::JetFunctions::leadingNumber(shares.value(i)) / 100;
            // Each row is rounded by its own product's rule before it is added, so the sum shown
            // is one of rounded amounts.
            sum += RoundQuantity(perEater ? part / factor * n : part * factor / n, ProductQuantityDigits(rows->value(QStringLiteral("rule_okr"))));
        }
        showQuantity(dialog, target, sum);
    }
    if (dialog.okButtonHasFocus())
        dialog.pressOk();
}

// Sets the new output on the matching rows of one dish and eater type and scales their quantities
// by the ratio of new to old output.
StepResult saveDishOutput(SaveContext& ctx)
{
    const AppState& s = appState();
    const double output = db::JetFunctions::leadingNumber(ctx.trimmed(0));
    db::SqlParams params{s.lineTypeEatingId, s.lineCardId};
    const QString meal = mealCondition(params);
    params.push_back(s.lineMenuReqId);
    auto rows = currentDatabase()->openRecordset(
        QStringLiteral("SeLECT * FROM menutr_point1 WHERE id_type_eating=? and id_card=? %1 and idm1=?;").arg(meal),
        db::RecordsetType::Dynaset, params);
    for (; !rows->eof(); rows->moveNext()) {
        // The old output is read before it is overwritten, because the ratio needs it.
        const double old = number(rows->value(QStringLiteral("output")));
        rows->edit();
        rows->setValue(QStringLiteral("output"), output);
        // A row without an output cannot be scaled: its quantities stay.
        if (old != 0) {
            // The ratio is rounded to two decimals first: from 150 to 200 it is 1.33, and a
            // quantity of 60 becomes 79.8 before the product's own rounding.
            const double ratio = db::JetValue::roundHalfEven(output / old, 2);
            const int digits = ProductQuantityDigits(DbLookupValue(
                QStringLiteral("select * from products where id=?"), QStringLiteral("rule_okr"),
                {db::stored::whole(rows->value(QStringLiteral("id_product")))}));
            // Per-eater and total columns, gross and net, take the same ratio and so stay in
            // proportion, apart from rounding.
            for (const char* column : {"kol", "kolv", "kolN", "kolNv"}) {
                const QString c = QString::fromLatin1(column);
                rows->setValue(c, RoundQuantity(ratio * number(rows->value(c)), digits));
            }
        }
        rows->update();
    }
    return StepResult::SkipToMarks;
}

// With an eater type set, the four typed quantities go to a row as they are. Without one, only the
// two totals are used: they are split by the shares, and the per-eater values are worked out again
// for each row.
StepResult saveProductLine(SaveContext& ctx)
{
    const AppState& s = appState();
    // The rows of this dish and product (and of its meal when the column has one), in one order for
    // the shares, the recalculation and the save.
    db::SqlParams keys{s.lineCardId};
    const QString common = QStringLiteral("id_card=?%1 and products.id=menutr_point1.id_product and id_product=? and idm1=?")
                               .arg(mealCondition(keys));
    keys.push_back(s.lineProductId);
    keys.push_back(s.lineMenuReqId);
    db::Database& database = *currentDatabase();
    if (s.lineTypeEatingId != 0) {
        db::SqlParams params{s.lineTypeEatingId};
        // The eater type's `?` comes first in this WHERE, so its value goes in front of the shared
        // keys.
        params.insert(params.end(), keys.begin(), keys.end());
        auto rows = database.openRecordset(
            QStringLiteral("SeLECT * FROM menutr_point1,products  WHERE  id_type_eating=? and %1 ORDER BY menutr_point1.IDMP1;").arg(common),
            db::RecordsetType::Dynaset, params);
        // Only the first row by IDMP1 takes the typed values.
        if (!rows->eof()) {
            rows->edit();
            const std::pair<const char*, int> fields[] = {{"kol", 1}, {"kolv", 2}, {"kolN", 4}, {"kolNv", 5}};
            for (const auto& [column, field] : fields)
                rows->setValue(QString::fromLatin1(column), db::JetFunctions::leadingNumber(ctx.text(field)));
            rows->update();
        }
        return StepResult::SkipToMarks;
    }
    const double gross = db::JetFunctions::leadingNumber(ctx.text(2));
    const double net = db::JetFunctions::leadingNumber(ctx.text(5));
    auto rows = database.openRecordset(QStringLiteral("SeLECT * FROM menutr_point1,products  WHERE  %1 ORDER BY menutr_point1.IDMP1;").arg(common),
                                       db::RecordsetType::Dynaset, keys);
    // The order by IDMP1 ties row i to share i; a skipped row still uses up its number.
    for (int i = 1; !rows->eof(); rows->moveNext(), ++i) {
        const double factor = unitFactor(rows->value(QStringLiteral("id_ed_izmer")));
        // The eater count comes from the old quantities and has to be worked out before the new
        // ones are set below.
        const long long n = eaterCount(number(rows->value(QStringLiteral("kol"))), number(rows->value(QStringLiteral("kolv"))), factor);
        // A row without eaters has no per-eater value to follow: it keeps its quantities.
        if (n == 0)
            continue;
        const int digits = ProductQuantityDigits(rows->value(QStringLiteral("rule_okr")));
        rows->edit();
        // A gross total of 10 with a share of 25 gives this row 2.5; for 50 eaters and a factor of
        // 1000 that is 2.5 / 50 × 1000 = 50 per eater.
        const double kolv = RoundQuantity(gross * db::JetFunctions::leadingNumber(s.lineValuesB.value(i)) / 100, digits);
        const double kolNv = RoundQuantity(net * db::JetFunctions::leadingNumber(s.lineValuesD.value(i)) / 100, digits);
        rows->setValue(QStringLiteral("kolv"), kolv);
        rows->setValue(QStringLiteral("kol"), RoundQuantity(kolv / n * factor, digits));
        rows->setValue(QStringLiteral("kolNv"), kolNv);
        rows->setValue(QStringLiteral("kolN"), RoundQuantity(kolNv / n * factor, digits));
        rows->update();
    }
    return StepResult::SkipToMarks;
}
