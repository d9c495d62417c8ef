/*
 * Saves a tech card form to the database and reads a card's composition back into text boxes.
 * SaveTechCard checks the form, then writes the card row, the shown vitamin rows and, for a copy,
 * the source's recipe rows and outputs in one transaction; the caller's state takes the new id
 * only after that succeeds. Amounts are stored twice, per hundred grams and as typed for the base
 * weight in vih: LoadCardComposition chooses between the two, while RecalculateForGrams works from
 * the per-hundred values. Entries, amounts and losses are parallel lists, so their order has to
 * match.
 */
#include "cards/TechCardStore.h"

#include "data/common/Transactions.h"
#include "cards/CardNumbers.h"
#include "data/common/AppState.h"
#include "data/common/DbAccess.h"
#include "platform/core/Messages.h"
#include "platform/db/Database.h"
#include "platform/db/DbError.h"
#include "platform/db/Recordset.h"
#include "records/FieldInputRules.h"

#include <QHash>

namespace {

// A blank text becomes an invalid QVariant, so an emptied box hands over no value rather than an
// empty string.
QVariant textOrNull(const QString& text)
{
    const QString t = text.trimmed();
    return t.isEmpty() ? QVariant() : QVariant(t);
}

// Gives no value both for a blank box and for a text ReadDecimal refuses; otherwise such a text
// would be written as the 0 that v starts with.
QVariant numberOrNull(const QString& text)
{
    double v = 0;
    if (text.trimmed().isEmpty() || !ReadDecimal(text, v))
        return QVariant();
    return v;
}

// `grams` has to be a weight that baseWeightAccepted let through: a zero or negative reading ends
// the save before this conversion is reached.
QVariant perHundredOrNull(const QString& text, int grams)
{
    double v = 0;
    if (text.trimmed().isEmpty() || !ReadDecimal(text, v))
        return QVariant();
    return PerHundredGrams(v, grams);
}

void reportFailure(const QString& number, const QString& description)
{
    Messages::warning(QStringLiteral("Возникла ошибка при сохранении данных. Проверьте, изменились ли данные в "
                                     "справочнике. Ошибка: ") +
                      number + QLatin1Char(' ') + description);
}

// Reports a numbered point of the save to the hook. The test is needed because calling an empty
// std::function throws.
void step(int n)
{
    if (cardSaveStepHook())
        cardSaveStepHook()(n);
}

// A number typed into one of the boxes has to go to the file as a number (the planned cost).
QVariant generalValue(const FieldDescriptor& f, const PanelValue& v)
{
    switch (f.controlType) {
    case FieldList:
        // A list with nothing chosen stores the key 0, not a null.
        return v.selected ? v.key : 0LL;
    case FieldList2:
    case FieldNote:
        return textOrNull(v.text);
    default:
        // Only the NumberFraction format is converted to a number; the remaining formats go in as
        // trimmed text.
        return f.numberFormat == NumberFraction ? numberOrNull(v.text) : textOrNull(v.text);
    }
}

// Fills a row that the caller has already put into addNew or edit state; the caller also calls
// update, so nothing is stored by this routine alone.
void writeCardRow(db::Recordset& rs, const CardFormValues& form, int grams)
{
    for (int i = 0; i < form.fields.size(); ++i) {
        const FieldDescriptor& f = form.fields[i];
        // Skipped fields still take up a position, so i keeps pointing at the matching element of
        // form.values.
        if (f.name.isEmpty() || f.name.startsWith(QLatin1Char('$')) || f.controlType == FieldHeading)
            continue;
        rs.setValue(f.name, generalValue(f, form.values.value(i)));
    }
    for (int i = 0; i < form.entries.size(); ++i) {
        const CompositionEntry& e = form.entries[i];
        // Vitamins have no columns in the card row; writeVitaminRows stores them under the same
        // index i.
        if (e.isVitamin())
            continue;
        // A nutrient has three columns: for a field x, x takes the value per hundred grams, x_vih
        // the number as typed and pr_x the loss.
        rs.setValue(e.field, perHundredOrNull(form.amounts.value(i), grams));
        rs.setValue(e.field + QStringLiteral("_vih"), numberOrNull(form.amounts.value(i)));
        rs.setValue(QStringLiteral("pr_") + e.field, numberOrNull(form.losses.value(i)));
    }
    // A filled vih is what makes LoadCardComposition read the _vih columns; with a null here it
    // would show the per-hundred values instead.
    rs.setValue(QStringLiteral("vih"), grams);
}

// Only the rows of the vitamins the panel shows are replaced: the others keep their values.
void writeVitaminRows(db::Database& db, long long cardId, const CardFormValues& form, int grams)
{
    // The callback's i is used as an index into form.amounts and form.losses, so it has to be the
    // position in form.entries. Each vitamin row gets its own vih, which LoadCardComposition tests
    // row by row.
    ReplaceShownVitaminRows(db, QStringLiteral("CARD_VITAMIN"), QStringLiteral("id_card_recipes"), cardId, form.entries,
                            [&](int i, db::Recordset& rs) {
                                rs.setValue(QStringLiteral("kol"), perHundredOrNull(form.amounts.value(i), grams));
                                rs.setValue(QStringLiteral("kol_vih"), numberOrNull(form.amounts.value(i)));
                                rs.setValue(QStringLiteral("kolpr"), numberOrNull(form.losses.value(i)));
                                rs.setValue(QStringLiteral("vih"), grams);
                            });
}

// Copies every column of `from`'s current row except those in `skip` into a new row of `table`.
long long copyRow(db::Database& db, const QString& table, db::Recordset& from, const QStringList& skip,
                  const QHash<QString, QVariant>& set)
{
    auto to = db.openRecordset(table);
    to->addNew();
    // The id is read between addNew and update, so this relies on the database assigning it as
    // soon as the row is begun. Callers need it to link dependent rows.
    const long long newId = to->value(QStringLiteral("id")).toLongLong();
    for (const QString& name : from.fieldNames()) {
        // Names are compared without regard to case, so the id_MainCard entry also matches a
        // column reported as id_maincard. Callers list id in `skip`, which keeps the source's id
        // from overwriting the new one.
        if (skip.contains(name, Qt::CaseInsensitive) || !to->hasField(name))
            continue;
        to->setValue(name, from.value(name));
    }
    // Applied after the copied columns, so a value in `set` wins over the source's.
    for (auto it = set.begin(); it != set.end(); ++it)
        to->setValue(it.key(), it.value());
    to->update();
    return newId;
}

// A copy takes the source's recipe rows and outputs. Main rows go first, so each variant or comment
// row finds the new id of the row it belongs to through the map of source ids to new ids.
void copyRowsAndOutputs(db::Database& db, long long sourceId, long long newId)
{
    QHash<long long, long long> newIds;
    const QStringList skip = {QStringLiteral("id"), QStringLiteral("id_card_recipes"), QStringLiteral("id_MainCard")};
    // For example, source row 10 is a main row and row 11 has id_MainCard 10. The first pass
    // copies 10, say as 50, and records 10 to 50; the second copies 11 with id_MainCard 50. In the
    // opposite order the map would still be empty and the link would become 0.
    for (const bool mains : {true, false}) {
        // Copies carry newId as their owner, so the rows added inside the loop do not match this
        // filter on sourceId.
        auto rs = db.openRecordset(
            QStringLiteral("select * from recipes where id_card_recipes=%1 and %2 order by id;")
                .arg(sourceId)
                .arg(mains ? QStringLiteral("(id_maincard=0 or id_maincard is null)") : QStringLiteral("id_maincard<>0")));
        for (; !rs->eof(); rs->moveNext()) {
            const long long sourceRow = rs->value(QStringLiteral("id")).toLongLong();
            const long long main = rs->value(QStringLiteral("id_MainCard")).toLongLong();
            // A row whose main row is not in the map gets 0, the value the first query treats as a
            // main row, instead of an id belonging to the source card.
            QHash<QString, QVariant> set{{QStringLiteral("id_card_recipes"), newId},
                                         {QStringLiteral("id_MainCard"), mains ? 0LL : newIds.value(main, 0)}};
            newIds.insert(sourceRow, copyRow(db, QStringLiteral("recipes"), *rs, skip, set));
        }
    }
    // This table names its owner column id_card_recipe, without the final s that recipes uses.
    auto outputs = db.openRecordset(QStringLiteral("select * from output where id_card_recipe=%1;").arg(sourceId));
    for (; !outputs->eof(); outputs->moveNext())
        copyRow(db, QStringLiteral("output"), *outputs, {QStringLiteral("id"), QStringLiteral("id_card_recipe")},
                {{QStringLiteral("id_card_recipe"), newId}});
}

// Starts a card added from the plan menu with one output row for the eater type chosen there,
// output1 being 0.
void addPlanMenuOutput(db::Database& db, long long cardId, long long typeEatingId)
{
    auto rs = db.openRecordset(QStringLiteral("output"));
    rs->addNew();
    rs->setValue(QStringLiteral("id_card_recipe"), cardId);
    rs->setValue(QStringLiteral("id_type_eating"), typeEatingId);
    rs->setValue(QStringLiteral("output1"), 0);
    rs->update();
}

// Valid is the one reading that lets the save go on; the others tell the user the reason and
// return false, after which SaveTechCard points the focus at the base weight box.
bool baseWeightAccepted(const QString& text, int& grams)
{
    switch (ReadBaseWeight(text, grams)) {
    case BaseWeightReading::Valid:
        return true;
    case BaseWeightReading::Zero:
        Messages::warning(QStringLiteral("Укажите количество грамм отличное от нуля в поле \"Химический состав на:\"!"));
        return false;
    case BaseWeightReading::Negative:
        Messages::info(QStringLiteral("Вы ввели отрицательное значение!"));
        return false;
    case BaseWeightReading::NotWhole:
        Messages::warning(QStringLiteral("Введите целое число. Здесь можно вводить только цифры!"));
        return false;
    }
    return false;
}

// The number and recipe number may already be used in the chosen collection by another card.
bool numberAccepted(const TechCardState& state, const CardFormValues& form)
{
    using namespace card_field;
    const PanelValue collection = form.values.value(Collection);
    const QString number = form.values.value(Number).text;
    const QString recipe = form.values.value(RecipeNumber).text;
    // The card's own id is excluded, so saving an existing card again does not report itself as a
    // duplicate. Both texts go through a single two-argument arg call, so a number that happens to
    // contain %4 is not taken for a placeholder.
    const long long d = DbRecordCount(QStringLiteral("select id from card_recipes where id_receptur=%1 and id<>%2 "
                                                     "and number=\"%3\" and numrec=\"%4\";")
                                          .arg(collection.key)
                                          .arg(state.cardId)
                                          .arg(SqlEscape(number), SqlEscape(recipe)));
    if (d == 0)
        return true;
    // A duplicate is allowed if the user confirms it; an answer other than Yes stops the save with
    // the focus on the number.
    return Messages::show(QStringLiteral("Технологическая карта с номером \"") + number +
                              QStringLiteral("\" из сборника рецептур \"") + collection.text +
                              QStringLiteral("\" уже добавлена. Продолжить сохранение?"),
                          MsgIcon::Question, MsgButtons::YesNo) == MsgAnswer::Yes;
}

}  // namespace

// The function-local static is built at the first call, so a hook can be set at any moment. The
// save calls it with 1 after the card row, 2 after the vitamin rows and 3 after the copied rows.
// All three calls are inside the transaction, so a std::exception thrown by the hook ends the save
// as a reported failure.
std::function<void(int)>& cardSaveStepHook()
{
    static std::function<void(int)> hook;
    return hook;
}

// On a refused check the result names the box to focus and, for lists, its index. Each early
// return leaves saveCompleted false and the card id and copy mark as they were, so the user can
// correct the form and save again.
CardSaveResult SaveTechCard(TechCardState& state, const CardFormValues& form)
{
    CardSaveResult result;
    state.saveCompleted = false;
    int grams = 0;
    if (!baseWeightAccepted(form.baseWeight, grams)) {
        result.focus = CardFocus::BaseWeight;
        return result;
    }
    // A new card always goes through the checks, so nothing is ever written for a card without a row.
    const bool writeRow = state.changed || state.cardId == 0 || state.copyMark;
    const bool adding = state.cardId == 0 || state.copyMark;
    if (writeRow) {
        // A result of 0 or more is the index of the field that failed, which is passed on for the
        // focus.
        const int field = CheckGeneralFields(form.fields, form.values,
                                             {QStringLiteral("card_recipes"), state.cardId, state.copyMark, card_field::Name});
        if (field >= 0)
            return {false, CardFocus::General, field};
        appState().dialogResult = 0;
        if (int i = CheckCompositionTexts(form.entries, form.amounts); i >= 0)
            return {false, CardFocus::Composition, i};
        if (int i = CheckCompositionTexts(form.entries, form.losses); i >= 0)
            return {false, CardFocus::Loss, i};
        if (!numberAccepted(state, form))
            return {false, CardFocus::General, card_field::Number};
    }

    db::Database* db = currentDatabase();
    if (!db)
        return result;
    const AppState& s = appState();
    // Only a brand-new card qualifies: a copy takes over its source's outputs in
    // copyRowsAndOutputs instead.
    const bool planMenuOutput = adding && !state.copyMark && s.cardAddedFromPlanMenu && s.currentTypeEatingId != 0;
    // The new id is held in a local until the transaction is over. Writing it to state earlier
    // would leave a failed save pointing at a row that was not kept, and the copy step would lose
    // its source id.
    long long cardId = state.cardId;
    try {
        RunInTransaction(*db, [&] {
            if (writeRow) {
                std::unique_ptr<db::Recordset> rs;
                if (adding) {
                    rs = db->openRecordset(QStringLiteral("card_recipes"));
                    rs->addNew();
                    cardId = rs->value(QStringLiteral("id")).toLongLong();
                } else {
                    rs = db->openRecordset(QStringLiteral("select * from card_recipes where id=%1;").arg(cardId));
                    // The card may have been deleted since it was opened. Throwing here stops
                    // before the first write and takes the same reporting path as a database
                    // error.
                    if (rs->eof())
                        throw db::DbError(QStringLiteral("Карта не найдена."));
                    rs->edit();
                }
                writeCardRow(*rs, form, grams);
                rs->update();
            }
            step(1);
            if (planMenuOutput)
                addPlanMenuOutput(*db, cardId, s.currentTypeEatingId);
            // Runs even when writeRow is false, so an unchanged existing card still has its shown
            // vitamin rows replaced.
            writeVitaminRows(*db, cardId, form, grams);
            step(2);
            // At this point state.cardId is still the source and cardId the new card; both ids are
            // needed.
            if (state.copyMark)
                copyRowsAndOutputs(*db, state.cardId, cardId);
            step(3);
        });
    } catch (const db::DbError& e) {
        // DbError is caught first because it carries a code to show; other exceptions are reported
        // with the code 0.
        reportFailure(QString::number(e.code()), e.message());
        return result;
    } catch (const std::exception& e) {
        reportFailure(QStringLiteral("0"), QString::fromUtf8(e.what()));
        return result;
    }

    // Reached only after the transaction has succeeded. Clearing copyMark with the new id in place
    // makes the next save edit this card rather than add another copy.
    state.cardId = cardId;
    state.copyMark = false;
    state.changed = true;
    state.osbn = true;
    // With no category chosen the previous one is kept.
    state.categoryId = form.values.value(card_field::Category).selected ? form.values.value(card_field::Category).key
                                                                        : state.categoryId;
    state.saveCompleted = true;
    AppState& w = appState();
    w.dialogResult = 1;
    w.skipListRefresh = false;
    w.cardChanged = false;
    result.saved = true;
    return result;
}

// The lists start with "0" for each entry, so they have the full length on every return path.
// `found` stays false when the id is below 1, no database is open or the card row is missing.
CardComposition LoadCardComposition(long long cardId, const CompositionEntries& entries)
{
    CardComposition c;
    for (int i = 0; i < entries.size(); ++i) {
        c.amounts << QStringLiteral("0");
        c.losses << QStringLiteral("0");
    }
    db::Database* db = currentDatabase();
    if (cardId < 1 || !db)
        return c;
    try {
        auto card = db->openRecordset(QStringLiteral("select * from card_recipes where id=%1;").arg(cardId));
        if (card->eof())
            return c;
        c.found = true;
        const QVariant vih = card->value(QStringLiteral("vih"));
        // A card without vih has no amounts for a base weight of its own, so its boxes are filled
        // from the per-hundred columns.
        const bool perHundred = vih.isNull() || !vih.isValid();
        if (!perHundred && vih.toLongLong() > 0)
            c.baseWeight = QString::number(vih.toLongLong());
        for (int i = 0; i < entries.size(); ++i) {
            const CompositionEntry& e = entries[i];
            if (e.isVitamin()) {
                auto row = db->openRecordset(QStringLiteral("select * from card_vitamin where id_card_recipes=%1 and "
                                                            "id_vitamin=%2;")
                                                 .arg(cardId)
                                                 .arg(VitaminIdByShortName(e.vitaminShortName())));
                if (row->eof())
                    continue;
                // The vitamin row's own vih decides, not the card's: with 150 on the card and null
                // on the vitamin row, the nutrients come from _vih columns but this vitamin from
                // kol.
                const QVariant own = row->value(QStringLiteral("vih"));
                c.amounts[i] = BoxNumberText(row->value(own.isNull() ? QStringLiteral("kol") : QStringLiteral("kol_vih")));
                c.losses[i] = BoxNumberText(row->value(QStringLiteral("kolpr")));
            } else {
                c.amounts[i] = BoxNumberText(card->value(perHundred ? e.field : e.field + QStringLiteral("_vih")));
                c.losses[i] = BoxNumberText(card->value(QStringLiteral("pr_") + e.field));
            }
        }
    } catch (const std::exception&) {
    }
    return c;
}

// Recomputes the amounts from the stored per-hundred values, not from the boxes, so changing the
// weight repeatedly does not pile up rounding. An empty list means there is no card to work from;
// on an exception the values replaced so far are returned with the rest of `current`.
QStringList RecalculateForGrams(long long cardId, const CompositionEntries& entries, int grams,
                                const QStringList& current)
{
    db::Database* db = currentDatabase();
    if (cardId < 1 || !db)
        return {};
    QStringList out = current;
    try {
        auto card = db->openRecordset(QStringLiteral("select * from card_recipes where id=%1;").arg(cardId));
        if (card->eof())
            return {};
        for (int i = 0; i < entries.size(); ++i) {
            QVariant stored;
            if (entries[i].isVitamin()) {
                auto row = db->openRecordset(QStringLiteral("select * from card_vitamin where id_card_recipes=%1 and "
                                                            "id_vitamin=%2;")
                                                 .arg(cardId)
                                                 .arg(VitaminIdByShortName(entries[i].vitaminShortName())));
                if (!row->eof())
                    stored = row->value(QStringLiteral("kol"));
            } else {
                stored = card->value(entries[i].field);
            }
            // A box without a stored value keeps its current text, and the size test covers a
            // `current` shorter than `entries`.
            if (stored.isValid() && !stored.isNull() && i < out.size())
                out[i] = NumberText(ForGrams(stored.toDouble(), grams));
        }
    } catch (const std::exception&) {
    }
    return out;
}

// Every asterisk is removed from the name, not just a leading or trailing one.
QString CardCaptionName(long long cardId)
{
    return DbLookupValue(QStringLiteral("select * from card_recipes where id=%1;").arg(cardId), QStringLiteral("cname"))
        .toString()
        .remove(QLatin1Char('*'));
}

bool CardExists(long long cardId)
{
    return DbRecordCount(QStringLiteral("select id from card_recipes where id=%1;").arg(cardId)) > 0;
}
