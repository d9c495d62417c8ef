/*
 * Decides what a plan-menu print contains and in which layout, and builds the SQL that lists the
 * products of a dish. AskPlanMenuPrint and PlanMenuMenuPrintJob each turn a user's choice into a
 * PlanMenuPrintJob; a job may be used only when they return true. The layout flags come from the
 * legal act code, the kind of institution and a user setting, while ProductsOfDishSql works apart
 * from them, following nested cards recursively.
 */
#include "logic/planning/PlanMenuPrintRules.h"

#include "data/common/AppState.h"
#include "data/common/DbAccess.h"
#include "logic/planning/InstitutionKind.h"
#include "logic/planning/PlanMenuLists.h"
#include "nutrition/NestingPath.h"
#include "platform/core/Messages.h"
#include "platform/core/Settings.h"
#include "platform/db/Database.h"
#include "platform/db/DbError.h"
#include "platform/db/JetParameters.h"
#include "platform/db/JetValue.h"
#include "platform/db/Recordset.h"

#include <vector>

namespace {

// Appends one "union all SELECT" for the card's own products, then calls itself for each nested
// card with that card's weight as the new `grams`. For 200 grams, a netto of 50 and koef 1000 give
// 50*200/100/1000 = 0.1.
void appendProducts(long long cardId, float grams, QString& accumulated, NestingPath& path)
{
    // The grams as a Single keeps them.
    const QVariant g = grams;
    // The parts are handed on as text and run joined: the database layer writes their values in.
    accumulated += db::FillJetParameters(
        QStringLiteral("union all SELECT pname,ename,netto*?/100/koef as neto1,brutto*?/100/koef as bruto1,p.id FROM recipes AS r,products AS p,"
                       "ed_izmer as e Where e.id=p.id_ed_izmer and iif(iscomment=0,p.id=r.id_product,p.id=1) and iscard<>-1 and "
                       "r.id_card_recipes=? and iscomment=0 and isvariant=0;"),
        {g, g, cardId});
    const long long nestedCount = DbLookupValue(QStringLiteral("select count(id) as w from recipes where iscard=-1 and iscomment=0 "
                                                               "and isvariant=0 and id_card_recipes=?;"),
                                                QStringLiteral("w"), {cardId})
                                      .toLongLong();
    db::Database* d = currentDatabase();
    if (nestedCount <= 0 || !d)
        return;
    // Nested cards are gathered before any is expanded, so the recordset is closed by then and
    // deep nesting does not hold one open per level. In these rows `id_product` is the id of a
    // card. With 200 grams, a netto of 30 makes 60 the weight handed down.
    std::vector<std::pair<long long, float>> nested;
    try {
        auto rs = d->openRecordset(QStringLiteral("SELECT id_product,iscard,id, netto*?/100 as nettto FROM recipes AS r Where id_card_recipes = ? "
                                                  "And isCard=-1 and iscomment=0 and isvariant=0 order by id_card_recipes desc;"),
                                   db::RecordsetType::Snapshot, {g, cardId});
        for (; !rs->eof(); rs->moveNext())
            nested.emplace_back(rs->value(QStringLiteral("id_product")).toLongLong(),
                                static_cast<float>(rs->value(QStringLiteral("nettto")).toDouble()));
    } catch (const db::DbError&) {
        // The card's own products are already in the text and stay there; the path has not been
        // touched yet.
        return;
    }
    // The path holds the cards now being expanded, from the dish downwards, and MayExpandNested
    // judges by it whether to go deeper. It must be shared by reference through the whole
    // recursion.
    path.insert(cardId);
    for (const auto& [card, weight] : nested)
        if (MayExpandNested(card, cardId, path))
            appendProducts(card, weight, accumulated, path);
    // Taken off again so that a later branch that uses the same card does not find it on its path.
    path.remove(cardId);
}

}  // namespace

// Adds to what `accumulated` already holds and returns the whole text, so several dishes can be
// gathered in one string. Each part begins with "union all", so the text is not a query by itself.
// Every call starts with an empty path.
QString ProductsOfDishSql(long long cardId, float grams, QString& accumulated)
{
    NestingPath path;
    appendProducts(cardId, grams, accumulated, path);
    return accumulated;
}

bool SchoolMenuType(long long menuTypeId)
{
    return MenuTypeInstitutionKind(menuTypeId) != 0;
}

int PlanMenuLegalActCode(long long menuTypeId)
{
    const QString field = SchoolMenuType(menuTypeId) ? QStringLiteral("NewSanpinSCH") : QStringLiteral("NewSanpin");
    // A null field gives 0, which SanpinLayout answers with the plain layout.
    return DbLookupValue(QStringLiteral("select * from inf"), field).toInt();
}

bool SanpinLayout(int legalActCode)
{
    return legalActCode == 1 || legalActCode == 3 || legalActCode == 4;
}

bool PlanMenuVisasWanted()
{
    bool ok = false;
    const double flag = GetSetting(QStringLiteral("User"), QStringLiteral("PrintPMSogls")).trimmed().toDouble(&ok);
    // Visas are printed unless the setting is a number equal to 0; an empty or unreadable setting
    // means yes.
    return !ok || flag != 0;
}

PlanMenuPrinter& planMenuPrinter()
{
    // Created on the first call and shared by all callers; the reference is not const, so a change
    // made through it holds for every later print.
    static PlanMenuPrinter printer;
    return printer;
}

bool AskPlanMenuPrint(long long menuTypeId, long long dayId, bool gridViewMode, PlanMenuPrintJob& job)
{
    const MsgAnswer answer = Messages::show(QStringLiteral("Печатать план-меню? \"Да\" - по блюдам, \"Нет\" - по продуктам, "
                                                           "\"Отмена\" - не печатать."),
                                            MsgIcon::Question, MsgButtons::YesNoCancel);
    // Any answer but yes or no leaves `job` as the caller passed it.
    if (answer != MsgAnswer::Yes && answer != MsgAnswer::No)
        return false;
    const bool dishes = answer == MsgAnswer::Yes;
    job = PlanMenuPrintJob();
    job.menuTypeId = menuTypeId;
    job.dayId = dayId;
    job.gridViewMode = gridViewMode;
    // An unreadable status falls back to 0 and so counts as a menu by categories. Those prints
    // keep the default layout flags.
    if (MenuTypeStatus(menuTypeId, 0) != 2) {
        job.kind = dishes ? PlanMenuPrintKind::CategoryDishes : PlanMenuPrintKind::CategoryProducts;
        return true;
    }
    job.kind = dishes ? PlanMenuPrintKind::Dishes : PlanMenuPrintKind::Products;
    job.sanpinLayout = SanpinLayout(PlanMenuLegalActCode(menuTypeId));
    job.schoolSanpin = SchoolMenuType(menuTypeId);
    job.visas = job.sanpinLayout && PlanMenuVisasWanted();
    return true;
}

bool PlanMenuMenuPrintJob(const QString& key, long long menuTypeId, long long dayId, long long cardId, bool gridViewMode,
                          PlanMenuPrintJob& job)
{
    // Item, print, layout: 0 by the legal act in force, 1 always SanPiN, 2 always plain.
    struct Item {
        const char* key;
        PlanMenuPrintKind kind;
        int layout;
    };
    // Each key occurs once, so the search below, which runs on after a match, finds at most one
    // item.
    static const Item items[] = {
        {"keyPrintPMP", PlanMenuPrintKind::Grid, 0},          {"keyPlan", PlanMenuPrintKind::Dishes, 0},
        {"keyPlanCalcS", PlanMenuPrintKind::DishesCosting, 1}, {"keyPlanCalc", PlanMenuPrintKind::DishesCosting, 2},
        {"keypl", PlanMenuPrintKind::Products, 0},              {"keyplCalcS", PlanMenuPrintKind::ProductsCosting, 1},
        {"keyplCalc", PlanMenuPrintKind::ProductsCosting, 2},  {"keyCard", PlanMenuPrintKind::TechCards, 0},
        {"keyCalc", PlanMenuPrintKind::CostingCard, 0},
    };
    const Item* item = nullptr;
    for (const Item& i : items)
        if (key == QLatin1String(i.key))
            item = &i;
    // An unknown key, or the grid print outside the grid view, is refused before `job` is touched.
    if (!item || (item->kind == PlanMenuPrintKind::Grid && !gridViewMode))
        return false;
    job = PlanMenuPrintJob();
    job.kind = item->kind;
    job.menuTypeId = menuTypeId;
    job.dayId = dayId;
    job.gridViewMode = gridViewMode;
    job.cardId = cardId;
    if (item->kind == PlanMenuPrintKind::CostingCard) {
        const MsgAnswer answer = Messages::show(QStringLiteral("Печатать Калькуляционную карточку? \"Да\" - на 100 г, \"Нет\" - "
                                                               "по выходам категорий довольствующихся, \"Отмена\" - не печатать."),
                                                MsgIcon::Question, MsgButtons::YesNoCancel);
        // By now `job` has been filled in, so after a cancelled question its contents must be
        // ignored.
        if (answer != MsgAnswer::Yes && answer != MsgAnswer::No)
            return false;
        job.per100Grams = answer == MsgAnswer::Yes;
        return true;
    }
    const bool school = SchoolMenuType(menuTypeId);
    job.legalActCode = PlanMenuLegalActCode(menuTypeId);
    if (item->kind == PlanMenuPrintKind::TechCards) {
        // Tech cards take the school form just for code 1, a narrower test than SanpinLayout, and
        // set neither layout nor visas.
        job.schoolSanpin = school && job.legalActCode == 1;
        return true;
    }
    // "keyplCalcS" (1) gets the SanPiN layout whatever the code, and never the school form.
    // "keyplCalc" (2) stays plain even under code 1, and therefore has no visas. "keyPlan" (0)
    // follows the code: 3 gives the SanPiN layout, 2 the plain one.
    job.sanpinLayout = item->layout == 1 || (item->layout == 0 && SanpinLayout(job.legalActCode));
    job.schoolSanpin = item->layout != 1 && school;
    job.visas = job.sanpinLayout && PlanMenuVisasWanted();
    return true;
}
