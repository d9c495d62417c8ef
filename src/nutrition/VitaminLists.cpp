/*
 * Turns the vitamin table into "/"-joined description lists in nutritionState() and sets the
 * ispCard flag that picks the calculation vitamins. BuildVitaminColumnLists reads the short names
 * once and expands them through one of two entry tables, so entry n of each list in a set belongs
 * to the same vitamin. Both sets write the captions, spec ones, aligns and fields, so the last
 * call decides what those hold. Changing the flags does not rebuild the lists; they have to be
 * built again afterwards.
 */
#include "nutrition/VitaminLists.h"

#include "data/common/AppState.h"
#include "data/common/DbAccess.h"
#include "data/common/FailedAction.h"
#include "nutrition/NutritionState.h"
#include "platform/db/Database.h"
#include "platform/db/Recordset.h"

namespace {

struct VitaminName {
    const char* shortName;
    const char* fullName;
};

const VitaminName kVitaminNames[] = {
    {"B1", "Витамин B1 (тиамин)"},
    {"B2", "Витамин B2 (рибофлавин)"},
    {"C", "Витамин C"},
    {"Fe", "Железо"},
    {"Ca", "Кальций"},
    {"A", "Витамин A"},
    {"Mg", "Магний"},
    {"E", "Витамин E"},
    {"D", "Витамин D"},
    {"K", "Калий"},
    {"P", "Фосфор"},
    {"I", "Йод"},
    {"Se", "Селен"},
    {"F", "Фтор"},
    {"Zn", "Цинк"},
};

// One list of a set: where it lives and the entry each vitamin appends (%1 is the short name).
struct ListEntry {
    // A pointer to member, so one routine can fill whichever list the table names.
    QString NutritionState::*list;
    const char* entry;
};

const ListEntry kColumnSet[] = {
    {&NutritionState::vitaminCaptions, "%1, мг"},
    {&NutritionState::vitaminSpecOnes, "20"},
    {&NutritionState::vitaminWidths, nullptr},   // the minimum width, chosen per call
    {&NutritionState::vitaminAligns, "2"},
    {&NutritionState::vitaminFields, "$%1"},
    {&NutritionState::vitaminNumeric, "1"},
};

const ListEntry kFieldSet[] = {
    {&NutritionState::vitaminCaptions, "%1"},
    {&NutritionState::vitaminSpecOnes, "1"},
    {&NutritionState::vitaminAligns, "0"},
    {&NutritionState::vitaminFields, "$%1"},
    {&NutritionState::vitaminFieldSpecA, "0"},
    {&NutritionState::vitaminFieldSpecB, "0"},
    {&NutritionState::vitaminFieldSpecC, "0"},
    {&NutritionState::vitaminFieldTypes, "2"},
};

// The order by id fixes the position of each vitamin in all lists built from the result.
QStringList vitaminShortNames(bool allVitamins)
{
    QStringList names;
    db::Database* database = currentDatabase();
    if (!database)
        return names;
    try {
        auto rs = database->openRecordset(allVitamins ? QStringLiteral("select * from vitamin order by id;")
                                                      : QStringLiteral("select * from vitamin where ispCard=true order by id;"),
                                          db::RecordsetType::Snapshot);
        for (; !rs->eof(); rs->moveNext())
            names << rs->value(QStringLiteral("shname")).toString();
    } catch (...) {
        // A read that breaks off halfway gives no names rather than a partial list.
        names.clear();
    }
    return names;
}

}  // namespace

void BuildVitaminColumnLists(bool fieldSet, bool wideColumns, bool allVitamins)
{
    NutritionState& state = nutritionState();
    const QStringList names = vitaminShortNames(allVitamins);
    // For the names B1 and C the pattern "%1, мг" gives "B1, мг/C, мг" and the pattern "20" gives
    // "20/20". No names give an empty text.
    auto fill = [&](const ListEntry& e) {
        QStringList entries;
        const QString pattern = e.entry ? QString::fromUtf8(e.entry)
                                        : (wideColumns ? QStringLiteral("500") : QStringLiteral("150"));
        // arg() is called only where there is a marker to replace, since QString warns when it
        // finds none.
        for (const QString& name : names)
            entries << (pattern.contains(QLatin1String("%1")) ? pattern.arg(name) : pattern);
        state.*(e.list) = entries.join(QLatin1Char('/'));
    };
    if (fieldSet) {
        for (const ListEntry& e : kFieldSet)
            fill(e);
    } else {
        for (const ListEntry& e : kColumnSet)
            fill(e);
    }
}

QStringList CalculationVitaminShortNames()
{
    return vitaminShortNames(false);
}

// The match is exact and case-sensitive: "b1" comes back as "b1".
QString VitaminFullName(const QString& shortName)
{
    for (const VitaminName& v : kVitaminNames) {
        if (shortName == QLatin1String(v.shortName))
            return QString::fromUtf8(v.fullName);
    }
    return shortName;
}

// The names must be spelled as in vitamin.shname, because MarkCalculationVitamins looks rows up by
// them and adds a row for a name it does not find.
QStringList CardVitaminShortNames(int legalActCode)
{
    switch (legalActCode) {
    case 0:
        return {QStringLiteral("C")};
    case 1:
        return {QStringLiteral("B1"), QStringLiteral("B2"), QStringLiteral("C"), QStringLiteral("Fe"),
                QStringLiteral("Ca")};
    case 3:
    case 4:
        return {QStringLiteral("B1"), QStringLiteral("B2"), QStringLiteral("C"), QStringLiteral("Fe"),
                QStringLiteral("Ca"), QStringLiteral("A"),  QStringLiteral("Mg"), QStringLiteral("D"),
                QStringLiteral("K"),  QStringLiteral("P"),  QStringLiteral("I"),  QStringLiteral("Se"),
                QStringLiteral("F")};
    default:
        return {};
    }
}

// The flags are first cleared for the whole table and then set name by name, so an empty list
// leaves no calculation vitamin. The transaction keeps a failure in between from leaving the flags
// cleared.
bool MarkCalculationVitamins(const QStringList& shortNames)
{
    db::Database* database = currentDatabase();
    if (!database)
        return false;
    try {
        database->beginTrans();
        database->execute(QStringLiteral("UPDATE vitamin SET ispCard = 0;"));
        for (const QString& name : shortNames) {
            auto rs = database->openRecordset(QStringLiteral("select * from vitamin where shname=?;"), db::RecordsetType::Dynaset,
                                              {name});
            // A name listed twice finds the row written the first time and only edits it again.
            if (rs->eof())
                rs->addNew();
            else
                rs->edit();
            rs->setValue(QStringLiteral("vname"), VitaminFullName(name));
            rs->setValue(QStringLiteral("shname"), name);
            // -1 is how Jet stores True, which is what the query on ispCard=true matches.
            rs->setValue(QStringLiteral("ispCard"), -1);
            rs->update();
            CloseRecordset(rs);
        }
        database->commitTrans();
        return true;
    } catch (const std::exception& e) {
        // The rollback may throw too, for instance when beginTrans() itself failed; swallowing
        // that lets the first error reach the user.
        try {
            database->rollback();
        } catch (...) {
        }
        FailedAction::tellFileFailure(e);
        return false;
    }
}

// The result can be dropped because a failed write has already been reported to the user; without
// a database nothing happens and nothing is shown.
void SelectCardVitamins(int legalActCode)
{
    MarkCalculationVitamins(CardVitaminShortNames(legalActCode));
}
