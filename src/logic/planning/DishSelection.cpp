/*
 * Builds the statement behind the dish list and saves the dish picked from it. The statement is
 * assembled piece by piece with `?` marks, and the values are collected in the same order and
 * written in at the end. Saving first asks whether the output may be stored, then writes the plan
 * line and the output in one transaction. The output belongs to a card and an eater type, not to a
 * plan line, so changing it affects every line with that card.
 */
#include "logic/planning/DishSelection.h"

#include "data/common/AppState.h"
#include "data/common/DbAccess.h"
#include "platform/db/JetLike.h"
#include "data/common/Transactions.h"
#include "logic/planning/EaterTypeSeasons.h"
#include "logic/stock/DayMenuServing.h"
#include "platform/db/Database.h"
#include "platform/db/DbError.h"
#include "platform/db/JetFunctions.h"
#include "platform/db/JetParameters.h"
#include "platform/db/JetValue.h"
#include "platform/db/Recordset.h"

#include <cmath>

namespace {

// The values of one portion of `amount` grams ("d.output1" or a `?` mark), or per 100 g without an eater type.
QString valueColumns(bool perPortion, const QString& amount)
{
    // Both forms use the same column names, so a reader of the result need not know which was
    // built.
    if (!perPortion)
        return QStringLiteral("card_recipes.calories as cal, card_recipes.protein as pp, card_recipes.fat as ff, "
                              "card_recipes.carbohyd as car");
    auto portion = [&](const char* field, const char* name) {
        // Card values are per 100 g: 120 calories and a portion of 150 g give 150*120/100 = 180.
        return QStringLiteral("round(") + amount + QStringLiteral("*card_recipes.") + QLatin1String(field)
            + QStringLiteral("/100,2) as ") + QLatin1String(name);
    };
    return portion("calories", "cal") + QStringLiteral(", ") + portion("protein", "pp") + QStringLiteral(", ")
        + portion("fat", "ff") + QStringLiteral(", ") + portion("carbohyd", "car");
}

}  // namespace

DishQueryRequest DishQuery(DishQueryMode mode, long long eaterTypeId, long long cardId, long long output, const QString& searchText,
                           bool byProduct)
{
    DishQueryRequest r;
    r.mode = mode;
    r.eaterTypeId = eaterTypeId;
    r.cardId = cardId;
    r.output = output;
    r.searchText = searchText;
    r.byProduct = byProduct;
    return r;
}

// Each value must be pushed in the order its mark appears in the finished text: portion amounts,
// then eater type, then the condition. ChosenForOutput with output 200, eater type 3 and card 12
// collects 200, 200, 200, 200, 3, 12.
QString BuildDishQuery(const DishQueryRequest& r)
{
    const bool withEater = r.eaterTypeId != 0;
    // The product search counts only in Search mode; in the other modes the flag is ignored.
    const bool byProduct = r.mode == DishQueryMode::Search && r.byProduct;
    const QString card = QStringLiteral("card_recipes.cname & \" - \" & card_recipes.number & "
                                        "iif(card_recipes.numRec is null or card_recipes.numRec=\"\",\"\",\" (\" & "
                                        "card_recipes.numRec & \")\") as card");
    // The values of the `?` marks, in their order.
    db::SqlParams values;
    QString amount = QStringLiteral("d.output1");
    // The given output replaces the stored one, with one mark for each of the four value columns.
    // Without an eater type the values are per 100 g, and no output may be pushed because no mark
    // would take it.
    if (r.mode == DishQueryMode::ChosenForOutput && withEater) {
        amount = QStringLiteral("?");
        for (int i = 0; i < 4; ++i)
            values.push_back(r.output);
    }
    // The join with the recipe lines repeats a card for each matching product; `distinct` folds
    // these back into one row.
    QString sql = byProduct ? QStringLiteral("select distinct ") : QStringLiteral("select ");
    sql += card + QStringLiteral(", ") + valueColumns(withEater, amount);
    if (withEater && !byProduct)
        sql += QStringLiteral(", d.output1");
    sql += QStringLiteral(", card_recipes.id as idcard, card_recipes.cname from ");
    QString source = QStringLiteral("card_recipes");
    if (withEater) {
        // The eater type is filtered inside the subquery so that the left join keeps cards with no
        // output for it. The same condition in the outer `where` would drop them.
        source = QStringLiteral("card_recipes left join (select * from output where id_type_eating=?) as d on card_recipes.id=d.id_card_recipe");
        values.push_back(r.eaterTypeId);
    }
    // Jet wants each further join to enclose the previous one in parentheses, hence the two opened
    // in front.
    if (byProduct)
        source = QStringLiteral("((") + source + QStringLiteral(") left join recipes on card_recipes.id=recipes.id_card_recipes) "
                                                               "left join products on recipes.id_product=products.id");
    sql += source;
    switch (r.mode) {
    case DishQueryMode::Chosen:
    case DishQueryMode::ChosenForOutput:
        sql += QStringLiteral(" where card_recipes.id=?");
        values.push_back(r.cardId);
        break;
    case DishQueryMode::Search:
        sql += QStringLiteral(" where lcase(") + (byProduct ? QStringLiteral("pname") : QStringLiteral("card_recipes.cname"))
            + QStringLiteral(") like ?");
        // Both sides are lowered so that case does not matter, and the stars let the text stand
        // anywhere in the name.
        values.push_back(QStringLiteral("*") + db::JetLike::literal(r.searchText.toLower()) + QStringLiteral("*"));
        break;
    case DishQueryMode::All:
        break;
    }
    // The list window and the portion checks take the statement whole: the database layer writes its
    // values in, each as the literal of its type.
    return db::FillJetParameters(sql + QStringLiteral(" order by card_recipes.cname;"), values);
}

// Without a database, or when the name cannot be read, the caption is empty.
QString DishSelectionCaption(long long menuTypeId)
{
    if (db::Database* d = currentDatabase()) {
        try {
            return MenuTypeSeasonedName(*d, menuTypeId);
        } catch (const db::DbError&) {
        }
    }
    return QString();
}

// May change the caller's text: points become commas, and a text without a number becomes "0". A
// negative number is reported before any change.
OutputTextCheck CheckOutputText(QString& text)
{
    if (db::JetFunctions::leadingNumber(text) < 0)
        return OutputTextCheck::Negative;
    text.replace(QLatin1Char('.'), QLatin1Char(','));
    if (db::JetFunctions::leadingNumber(text) != 0)
        return OutputTextCheck::Accepted;
    bool ok = false;
    // A leading number of 0 can mean a real zero or no number at all, so the whole text is parsed.
    // "0.0" is accepted and stays as "0,0"; "abc" and an empty text fail the parse and are
    // reported.
    const double whole = QString(text).replace(QLatin1Char(','), QLatin1Char('.')).trimmed().toDouble(&ok);
    if (ok && whole == 0)
        return OutputTextCheck::Accepted;
    text = QStringLiteral("0");
    return OutputTextCheck::NotANumber;
}

long long OutputFromText(const QString& text)
{
    // In the default rounding mode halves go to the even neighbour: 2.5 gives 2 and 3.5 gives 4.
    return static_cast<long long>(std::nearbyint(db::JetFunctions::leadingNumber(text)));
}

// An empty result means the save may go on. Without an eater type or an output text no output
// would be written, so there is nothing to refuse. The number tested is rounded exactly as the one
// saved.
QString DishSelectionRefusal(const DishSelectionSave& save)
{
    db::Database* d = currentDatabase();
    const QString text = save.outputText.trimmed();
    if (!d || save.eaterTypeId == 0 || text.isEmpty())
        return {};
    return ZeroOutputRefusal(*d, save.cardId, save.eaterTypeId, static_cast<double>(OutputFromText(text)));
}

// Returns the id of the plan line written, or 0 when the line to change no longer exists; in that
// case the output is not touched either. A closed database or a refusal throws.
long long SaveDishSelection(const DishSelectionSave& save)
{
    db::Database* d = currentDatabase();
    if (!d)
        throw db::DbError(QStringLiteral("База данных не открыта"));
    // Tested before the transaction begins, so a refused save has written nothing.
    if (const QString refusal = DishSelectionRefusal(save); !refusal.isEmpty())
        throw db::DbError(refusal);
    long long written = 0;
    RunInTransaction(*d, [&] {
        // With `asNewLine` a given line stays as it is and a second one is added.
        const bool changing = save.lineId != 0 && !save.asNewLine;
        // When adding, the id 0 only serves to open the recordset for the new record.
        auto line = d->openRecordset(QStringLiteral("select * from plan_menu where id=?;"), db::RecordsetType::Dynaset,
                                     {changing ? save.lineId : 0LL});
        if (changing) {
            if (line->eof())
                return;
            line->edit();
        } else {
            line->addNew();
        }
        line->setValue(QStringLiteral("id_day"), save.dayId);
        line->setValue(QStringLiteral("id_eating"), save.mealId);
        line->setValue(QStringLiteral("id_card_recipes"), save.cardId);
        // Read before the update: Jet assigns the counter when the record is added, and after the
        // update a recordset does not stand on the new record.
        written = line->value(QStringLiteral("id")).toLongLong();
        line->update();
        line->close();

        // Leaves only the transaction body; the plan line is already written and is kept.
        if (save.eaterTypeId == 0)
            return;
        const QString text = save.outputText.trimmed();
        auto output = d->openRecordset(QStringLiteral("select * from output where id_card_recipe =? and id_type_eating =?;"),
                                       db::RecordsetType::Dynaset, {save.cardId, save.eaterTypeId});
        // A blank text neither changes a stored output nor creates one.
        if (!output->eof()) {
            if (!text.isEmpty()) {
                output->edit();
                output->setValue(QStringLiteral("output1"), OutputFromText(text));
                output->update();
            }
        } else if (!text.isEmpty() && OutputFromText(text) >= 0) {
            output->addNew();
            output->setValue(QStringLiteral("id_card_recipe"), save.cardId);
            output->setValue(QStringLiteral("id_type_eating"), save.eaterTypeId);
            output->setValue(QStringLiteral("output1"), OutputFromText(text));
            output->update();
        }
        output->close();
    });
    return written;
}
