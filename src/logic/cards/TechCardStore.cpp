#include "logic/cards/TechCardStore.h"

#include "data/common/Transactions.h"
#include "logic/cards/CardNumbers.h"
#include "data/common/AppState.h"
#include "data/common/DbAccess.h"
#include "data/common/FailedAction.h"
#include "platform/core/Messages.h"
#include "platform/db/Database.h"
#include "platform/db/DbError.h"
#include "platform/db/Recordset.h"
#include "logic/records/FieldInputRules.h"

#include <QHash>

namespace {

QVariant textOrNull(const QString& text)
{
    const QString t = text.trimmed();
    return t.isEmpty() ? QVariant() : QVariant(t);
}

QVariant numberOrNull(const QString& text)
{
    double v = 0;
    if (text.trimmed().isEmpty() || !ReadDecimal(text, v))
        return QVariant();
    return v;
}

// A stored value as the figures keep it: null for an empty value, else a number.
QVariant storedNumber(const QVariant& v)
{
    if (!v.isValid() || v.isNull() || v.toString().isEmpty())
        return QVariant();
    return v.toDouble();
}

// Two values of a single-precision column are the same when they store the same.
bool sameStored(const QVariant& stored, const QVariant& value)
{
    const QVariant a = storedNumber(stored);
    const QVariant b = storedNumber(value);
    if (a.isNull() || b.isNull())
        return a.isNull() == b.isNull();
    return float(a.toDouble()) == float(b.toDouble());
}

void reportFailure(const QString& number, const QString& description)
{
    Messages::warning(QStringLiteral("Возникла ошибка при сохранении данных. Проверьте, изменились ли данные в "
                                     "справочнике. Ошибка: ") +
                      number + QLatin1Char(' ') + description);
}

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
        return v.selected ? v.key : 0LL;
    case FieldList2:
    case FieldNote:
        return textOrNull(v.text);
    default:
        return f.numberFormat == NumberFraction ? numberOrNull(v.text) : textOrNull(v.text);
    }
}

void writeCardRow(db::Recordset& rs, const CardFormValues& form, int grams, bool adding)
{
    for (int i = 0; i < form.fields.size(); ++i) {
        const FieldDescriptor& f = form.fields[i];
        if (f.name.isEmpty() || f.name.startsWith(QLatin1Char('$')) || f.controlType == FieldHeading)
            continue;
        // A figure the user did not change keeps what the file holds: a recount stored since (the planned
        // cost after a line's deletion) is never overwritten by the text the box showed before it.
        if (!adding && f.numberFormat != 0 && f.controlType == FieldText && form.values.value(i).asStored)
            continue;
        rs.setValue(f.name, generalValue(f, form.values.value(i)));
    }
    for (int i = 0; i < form.entries.size(); ++i) {
        const CompositionEntry& e = form.entries[i];
        if (e.isVitamin())
            continue;
        const BoxValues amount = CompositionBoxValues(form.figures, i, form.amounts.value(i), grams, false);
        rs.setValue(e.field, amount.perHundred);
        rs.setValue(e.field + QStringLiteral("_vih"), amount.forGrams);
        rs.setValue(QStringLiteral("pr_") + e.field, numberOrNull(form.losses.value(i)));
    }
    rs.setValue(QStringLiteral("vih"), grams);
}

// Only the rows of the vitamins the panel shows are replaced: the others keep their values, and so
// does a shown vitamin's row whose values the save would not change.
void writeVitaminRows(db::Database& db, long long cardId, const CardFormValues& form, int grams)
{
    auto values = [&](int i) { return CompositionBoxValues(form.figures, i, form.amounts.value(i), grams, true); };
    ReplaceShownVitaminRows(
        db, QStringLiteral("CARD_VITAMIN"), QStringLiteral("id_card_recipes"), cardId, form.entries,
        [&](int i, db::Recordset& rs) {
            const BoxValues amount = values(i);
            rs.setValue(QStringLiteral("kol"), amount.perHundred);
            rs.setValue(QStringLiteral("kol_vih"), amount.forGrams);
            rs.setValue(QStringLiteral("kolpr"), numberOrNull(form.losses.value(i)));
            rs.setValue(QStringLiteral("vih"), grams);
        },
        [&](int i, const db::Recordset& row) {
            const BoxValues amount = values(i);
            const QVariant rowGrams = row.value(QStringLiteral("vih"));
            return sameStored(row.value(QStringLiteral("kol")), amount.perHundred) &&
                   sameStored(row.value(QStringLiteral("kol_vih")), amount.forGrams) &&
                   sameStored(row.value(QStringLiteral("kolpr")), numberOrNull(form.losses.value(i))) &&
                   (storedNumber(rowGrams).isNull() || sameStored(rowGrams, grams));
        });
}

// Copies every column of `from`'s current row except those in `skip` into a new row of `table`.
long long copyRow(db::Database& db, const QString& table, db::Recordset& from, const QStringList& skip,
                  const QHash<QString, QVariant>& set)
{
    auto to = db.openRecordset(table);
    to->addNew();
    const long long newId = to->value(QStringLiteral("id")).toLongLong();
    for (const QString& name : from.fieldNames()) {
        if (skip.contains(name, Qt::CaseInsensitive) || !to->hasField(name))
            continue;
        to->setValue(name, from.value(name));
    }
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
    for (const bool mains : {true, false}) {
        auto rs = db.openRecordset(QStringLiteral("select * from recipes where id_card_recipes=? and %1 order by id;")
                                       .arg(mains ? QStringLiteral("(id_maincard=0 or id_maincard is null)")
                                                  : QStringLiteral("id_maincard<>0")),
                                   db::RecordsetType::Dynaset, {sourceId});
        for (; !rs->eof(); rs->moveNext()) {
            const long long sourceRow = rs->value(QStringLiteral("id")).toLongLong();
            const long long main = rs->value(QStringLiteral("id_MainCard")).toLongLong();
            QHash<QString, QVariant> set{{QStringLiteral("id_card_recipes"), newId},
                                         {QStringLiteral("id_MainCard"), mains ? 0LL : newIds.value(main, 0)}};
            newIds.insert(sourceRow, copyRow(db, QStringLiteral("recipes"), *rs, skip, set));
        }
    }
    auto outputs = db.openRecordset(QStringLiteral("select * from output where id_card_recipe=?;"),
                                    db::RecordsetType::Dynaset, {sourceId});
    for (; !outputs->eof(); outputs->moveNext())
        copyRow(db, QStringLiteral("output"), *outputs, {QStringLiteral("id"), QStringLiteral("id_card_recipe")},
                {{QStringLiteral("id_card_recipe"), newId}});
}

void addPlanMenuOutput(db::Database& db, long long cardId, long long typeEatingId)
{
    auto rs = db.openRecordset(QStringLiteral("output"));
    rs->addNew();
    rs->setValue(QStringLiteral("id_card_recipe"), cardId);
    rs->setValue(QStringLiteral("id_type_eating"), typeEatingId);
    rs->setValue(QStringLiteral("output1"), 0);
    rs->update();
}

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
    const long long d =
        DbRecordCount(QStringLiteral("select id from card_recipes where id_receptur=? and id<>? and number=? and numrec=?;"),
                      {collection.key, state.cardId, number, recipe});
    if (d == 0)
        return true;
    return Messages::show(QStringLiteral("Технологическая карта с номером \"") + number +
                              QStringLiteral("\" из сборника рецептур \"") + collection.text +
                              QStringLiteral("\" уже добавлена. Продолжить сохранение?"),
                          MsgIcon::Question, MsgButtons::YesNo) == MsgAnswer::Yes;
}

}  // namespace

std::function<void(int)>& cardSaveStepHook()
{
    static std::function<void(int)> hook;
    return hook;
}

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
        const int field = CheckGeneralFields(form.fields, form.values,
                                             {QStringLiteral("card_recipes"), state.cardId, state.copyMark, card_field::Name});
        if (field >= 0)
            return {false, CardFocus::General, field};
        appState().dialogResult = 0;
        if (int i = CheckCompositionTexts(form.entries, form.amounts, QStringLiteral("card_recipes"), 100.0 / grams); i >= 0)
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
    const bool planMenuOutput = adding && !state.copyMark && s.cardAddedFromPlanMenu && s.currentTypeEatingId != 0;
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
                    rs = db->openRecordset(QStringLiteral("select * from card_recipes where id=?;"),
                                           db::RecordsetType::Dynaset, {cardId});
                    if (rs->eof())
                        throw db::DbError(QStringLiteral("Карта не найдена."));
                    rs->edit();
                }
                writeCardRow(*rs, form, grams, adding);
                rs->update();
            }
            step(1);
            if (planMenuOutput)
                addPlanMenuOutput(*db, cardId, s.currentTypeEatingId);
            writeVitaminRows(*db, cardId, form, grams);
            step(2);
            if (state.copyMark)
                copyRowsAndOutputs(*db, state.cardId, cardId);
            step(3);
        });
    } catch (const db::ConversionError& e) {
        const RefusedBox box = BoxOfColumn(form.fields, form.entries, e.fieldName());
        ShowUnstorableValue(e, form.fields, form.values, form.entries, form.amounts, box);
        return {false, box.index < 0 ? CardFocus::None : box.composition ? CardFocus::Composition : CardFocus::General, box.index};
    } catch (const db::DbError& e) {
        if (!FailedAction::tellFileFailure(e))
            reportFailure(QString::number(e.code()), e.message());
        return result;
    } catch (const std::exception& e) {
        if (!FailedAction::tellFileFailure(e))
            reportFailure(QStringLiteral("0"), QString::fromUtf8(e.what()));
        return result;
    }

    state.cardId = cardId;
    state.copyMark = false;
    state.changed = true;
    state.osbn = true;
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

namespace {

// The value for `grams` of a value per 100 g, and back: a vitamin's to its own precision.
double forGramsOf(bool vitamin, double perHundred, int grams)
{
    return vitamin ? VitaminForGrams(perHundred, grams) : ForGrams(perHundred, grams);
}

double perHundredOf(bool vitamin, double amount, int grams)
{
    return vitamin ? VitaminPerHundredGrams(amount, grams) : PerHundredGrams(amount, grams);
}

}  // namespace

BoxValues CompositionBoxValues(const CompositionFigures& figures, int i, const QString& text, int grams, bool vitamin)
{
    if (i >= 0 && i < figures.boxes.size()) {
        const BoxFigure& f = figures.boxes[i];
        if (f.known && f.shown == text) {
            if (figures.grams == grams)
                return {f.perHundred, f.forGrams};
            if (f.perHundred.isNull())
                return {};
            return {f.perHundred, forGramsOf(vitamin, f.perHundred.toDouble(), grams)};
        }
    }
    double v = 0;
    if (text.trimmed().isEmpty() || !ReadDecimal(text, v))
        return {};
    return {perHundredOf(vitamin, v, grams), v};
}

QStringList ConvertCompositionBoxes(CompositionFigures& figures, const CompositionEntries& entries, const QStringList& texts, int grams)
{
    QStringList out = texts;
    QVector<BoxFigure> boxes(texts.size());
    for (int i = 0; i < texts.size(); ++i) {
        const BoxFigure old = figures.boxes.value(i);
        const bool vitamin = i < entries.size() && entries[i].isVitamin();
        const bool untouched = old.known && old.shown == texts[i];
        QVariant perHundred;
        double typed = 0;
        if (untouched)
            perHundred = old.perHundred;
        else if (!texts[i].trimmed().isEmpty() && ReadDecimal(texts[i], typed))
            perHundred = perHundredOf(vitamin, typed, figures.grams);
        else
            continue;   // empty, or no number: the save says so
        if (perHundred.isNull()) {
            boxes[i] = {true, texts[i], QVariant(), QVariant()};
            continue;
        }
        const double forGrams = forGramsOf(vitamin, perHundred.toDouble(), grams);
        out[i] = NumberText(forGrams);
        boxes[i] = {true, out[i], perHundred, forGrams};
    }
    figures.grams = grams;
    figures.boxes = boxes;
    return out;
}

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
        auto card = db->openRecordset(QStringLiteral("select * from card_recipes where id=?;"),
                                      db::RecordsetType::Dynaset, {cardId});
        if (card->eof())
            return c;
        c.found = true;
        const QVariant vih = card->value(QStringLiteral("vih"));
        const bool perHundred = vih.isNull() || !vih.isValid();
        int grams = 100;
        if (!perHundred && vih.toLongLong() > 0) {
            grams = int(vih.toLongLong());
            c.baseWeight = QString::number(grams);
        }
        c.figures.grams = grams;
        c.figures.boxes.resize(entries.size());
        for (int i = 0; i < entries.size(); ++i) {
            const CompositionEntry& e = entries[i];
            QVariant stored;
            QVariant forGrams;
            if (e.isVitamin()) {
                auto row = db->openRecordset(QStringLiteral("select * from card_vitamin where id_card_recipes=? and "
                                                            "id_vitamin=?;"),
                                                            db::RecordsetType::Dynaset, {cardId, VitaminIdByShortName(e.vitaminShortName())});
                if (row->eof())
                    continue;
                stored = storedNumber(row->value(QStringLiteral("kol")));
                // The output value counts only for the grams it was written for; a row without them
                // (or for other grams) shows its value per 100 g converted to the card's grams.
                if (sameStored(row->value(QStringLiteral("vih")), grams))
                    forGrams = storedNumber(row->value(QStringLiteral("kol_vih")));
                else if (!stored.isNull())
                    forGrams = grams == 100 ? stored : QVariant(VitaminForGrams(stored.toDouble(), grams));
                c.losses[i] = BoxNumberText(row->value(QStringLiteral("kolpr")));
            } else {
                stored = storedNumber(card->value(e.field));
                forGrams = perHundred ? stored : storedNumber(card->value(e.field + QStringLiteral("_vih")));
                c.losses[i] = BoxNumberText(card->value(QStringLiteral("pr_") + e.field));
            }
            c.amounts[i] = BoxNumberText(forGrams);
            c.figures.boxes[i] = {true, c.amounts[i], stored, forGrams};
        }
    } catch (const std::exception&) {
    }
    return c;
}

std::optional<RecalculatedComposition> RecalculateForGrams(long long cardId, const CompositionEntries& entries, int grams,
                                                           const QStringList& current)
{
    db::Database* db = currentDatabase();
    if (cardId < 1 || !db)
        return std::nullopt;
    RecalculatedComposition out;
    out.amounts = current;
    out.figures.grams = grams;
    out.figures.boxes.resize(current.size());
    try {
        auto card = db->openRecordset(QStringLiteral("select * from card_recipes where id=?;"),
                                      db::RecordsetType::Dynaset, {cardId});
        if (card->eof())
            return std::nullopt;
        for (int i = 0; i < entries.size() && i < out.amounts.size(); ++i) {
            QVariant stored;
            if (entries[i].isVitamin()) {
                auto row = db->openRecordset(QStringLiteral("select * from card_vitamin where id_card_recipes=? and "
                                                            "id_vitamin=?;"),
                                                            db::RecordsetType::Dynaset, {cardId, VitaminIdByShortName(entries[i].vitaminShortName())});
                if (!row->eof())
                    stored = storedNumber(row->value(QStringLiteral("kol")));
            } else {
                stored = storedNumber(card->value(entries[i].field));
            }
            if (stored.isNull())
                continue;
            const double forGrams = forGramsOf(entries[i].isVitamin(), stored.toDouble(), grams);
            out.amounts[i] = NumberText(forGrams);
            out.figures.boxes[i] = {true, out.amounts[i], stored, forGrams};
        }
    } catch (const std::exception&) {
    }
    return out;
}

QString CardCaptionName(long long cardId)
{
    return DbLookupValue(QStringLiteral("select * from card_recipes where id=?;"), QStringLiteral("cname"), {cardId})
        .toString()
        .remove(QLatin1Char('*'));
}

bool CardExists(long long cardId)
{
    return DbRecordCount(QStringLiteral("select id from card_recipes where id=?;"), {cardId}) > 0;
}
