/*
 * Deletes the rows picked in a list window, following the rule its list code calls for.
 * RunDeletionWalk opens one outer transaction and takes the rows in runs of up to 64; for each row
 * applyRule finds a guarded rule, a plain rule or a function of its own. A rule checks for uses,
 * asks or refuses through Messages, runs its statements and answers with a DeletionOutcome that
 * tells the walk to go on or stop. DeletionRun is the state shared by the rules and the walk: the
 * counts, confirmations already given, and the cards and documents the deletions touched. The
 * outer transaction is committed at the end, or rolled back when the file fails or the user
 * declines a change to settled books.
 */
#include "logic/lists/editing/RowDeletion.h"
#include "logic/stock/SettledBooksCheck.h"

#include "data/common/DbAccess.h"
#include "platform/db/DatabaseFile.h"
#include "data/common/WindowCodes.h"
#include "platform/core/Messages.h"
#include "platform/db/Database.h"
#include "platform/db/DbError.h"
#include "platform/db/JetParameters.h"
#include "platform/db/Recordset.h"
#include "logic/stock/BatchBalance.h"
#include "logic/stock/DayMenuServing.h"
#include "logic/stock/DocumentTotal.h"
#include "logic/stock/OrderDelivery.h"

#include <QDateTime>
#include <QStringBuilder>
#include <algorithm>
#include <functional>
#include <map>
#include <vector>

namespace {

// Quotes a name for message text alone. Quotes inside the name are not doubled, so this is no way
// to build SQL.
QString q(const QString& name) { return QStringLiteral("\"") + name + QStringLiteral("\""); }

// What a rule works with for one row.
struct RuleContext {
    // The context holds references to the database, the run and the row, so it must not outlive
    // the call it is built for.
    db::Database& db;
    // Rules take the context as const and still change the run: const covers the reference, not
    // the object it names.
    DeletionRun& run;
    const DeletionRow& row;
    // Products: the deleted products whose own rows (norms, vitamin contents, seasonal losses) go
    // together at the end of the run of rows; null when each product's rows go with it.
    std::vector<long long>* productRowsLater = nullptr;
    QString name() const { return DeletionRowName(run.code, row.texts); }

    // Runs a statement; a failure throws and rolls the row back.
    void exec(const QString& sql, const db::SqlParams& params) const { db.execute(sql, params); }
    // Gives the first column of the first row, or an invalid QVariant when the query finds none.
    // Callers rely on that turning into an empty string or 0.
    QVariant value(const QString& sql, const db::SqlParams& params) const
    {
        auto rs = db.openRecordset(sql, db::RecordsetType::Snapshot, params);
        if (rs->eof())
            return {};
        return rs->value(0);
    }
    // No row, a NULL and a stored 0 come out alike as 0. A rule that must tell them apart reads
    // value() instead, as output() and user() do.
    long long number(const QString& sql, const db::SqlParams& params) const { return value(sql, params).toLongLong(); }
    // The table and field names are spliced into the SQL text and just the row's id is bound, so
    // the names must be constants of the code and not input.
    long long count(const QString& table, const QString& field) const
    {
        const std::optional<QVariant> n = db.lookupValue(
            QStringLiteral("SELECT Count(*) AS n FROM ") % table % QStringLiteral(" WHERE ") % table % QLatin1Char('.') % field % QStringLiteral("=?"),
            QStringLiteral("n"), {row.id});
        return n ? n->toLongLong() : 0;
    }
    // The rows of each table whose field names the row, counted by one statement, in the order given.
    std::vector<long long> counts(std::initializer_list<std::pair<const char16_t*, const char16_t*>> uses) const
    {
        // Builds one SELECT with a subquery per use. For {storage, id_product} and {norms,
        // id_product} it reads "SELECT (SELECT Count(*) FROM storage WHERE id_product=?), (SELECT
        // Count(*) FROM norms WHERE id_product=?)".
        QString sql;
        sql.reserve(100 * int(uses.size()));
        for (const auto& [table, field] : uses) {
            const QStringView t(table);
            sql += (sql.isEmpty() ? QLatin1String("SELECT (SELECT Count(*) FROM ") : QLatin1String(", (SELECT Count(*) FROM ")) % t
                % QLatin1String(" WHERE ") % QStringView(field) % QLatin1String("=?)");
        }
        // The row's id is bound once per mark, so there are as many values as uses. The local
        // `row` hides the member of that name, hence this->row.
        const std::optional<std::vector<QVariant>> row = db.lookupRow(sql, db::SqlParams(uses.size(), QVariant(this->row.id)));
        // The result keeps one entry per use even when the lookup gives no row, so a caller may
        // index it by the position of the use without checking its size.
        std::vector<long long> result(uses.size(), 0);
        if (row)
            for (size_t i = 0; i < result.size() && i < row->size(); ++i)
                result[i] = (*row)[i].toLongLong();
        return result;
    }
    // Compares `field` with the row's own id, whether that is the table's key or a field pointing
    // at the row. The names are spliced in as in count().
    void deleteBy(const QString& table, const QString& field) const
    {
        exec(QStringLiteral("DELETE FROM ") % table % QStringLiteral(" WHERE ") % field % QStringLiteral("=?"), {row.id});

    }
};

// A count guard: the rows of `table` whose `field` names the row refuse it with the text around the name.
struct Guard {
    const char16_t* table;
    const char16_t* field;
    // The refusal reads before + "name" + after, so `before` ends with a space where one is wanted
    // and `after` begins with its own comma.
    const char16_t* before;
    const char16_t* after;
};

// The guarded reference books: guards in order, then the row itself.
struct GuardedRule {
    // The order decides which refusal the user sees: a supplier with both orders and receipts is
    // told about the orders, since checking ends at the first guard that finds rows.
    std::vector<Guard> guards;
    const char16_t* table;
    const char16_t* key;
    std::vector<long long> baseIds = {};   // ids refused as base rows before any count
    const char16_t* baseBefore = u"";
    const char16_t* baseAfter = u"";
};

// Built on the first call and shared from then on. HasDeletionRule reads the same map, so an entry
// added here is enough for the walk to accept its code.
const std::map<int, GuardedRule>& guardedRules()
{
    static const std::map<int, GuardedRule> rules = {
        {KindDishCategories,
         {{{u"card_recipes", u"id_type_meal", u"Невозможно удалить категорию блюд ",
            u", так как она используется в справочнике технологических карт."}},
          u"type_meal", u"id"}},
        {KindProductGroups,
         {{{u"products", u"id_product_group", u"Невозможно удалить группу продуктов ",
            u", так как она используется в справочнике продуктов."}},
          u"product_group", u"id"}},
        {KindSuppliers,
         {{{u"orders", u"id_supplier", u"Невозможно удалить поставщика ",
            u", так как у него имеются заказы. Сначала удалите все записи в таблице \"Заказы\" для данного поставщика."},
           {u"receipt", u"id_supplier", u"Невозможно удалить поставщика ",
            u", так как от него имеются поставки. Сначала удалите все записи в таблице \"Поступления\" для данного поставщика."}},
          u"supplier", u"id"}},
        {KindUnits,
         {{{u"products", u"id_ed_izmer", u"Невозможно удалить единицу измерения ",
            u", так как она используется в справочнике продуктов."},
           {u"storage", u"id_ed_izmer", u"Невозможно удалить единицу измерения ", u", так как она используется на складе."}},
          u"ed_izmer", u"id", {1, 2}, u"Невозможно удалить единицу измерения ", u", так как она является базовой."}},
        {KindPlanDays,
         {{{u"plan_menu", u"id_day", u"Невозможно удалить плановый день ", u", так как для него составлено плановое меню."}},
          u"days", u"id"}},
        {KindMenuTypes,
         {{{u"days", u"id_type_menu", u"Невозможно удалить тип меню ", u", так как для него введены плановые дни."},
           {u"day_menu", u"id_type_menu", u"Невозможно удалить тип меню ", u", так как для него составлено меню на день."},
           {u"type_eating", u"id_type_menu", u"Невозможно удалить тип меню ",
            u", так как для него определен(ы) тип(ы) довольствующихся."}},
          u"type_menu", u"id"}},
        {KindStores,
         {{{u"storage", u"IDSS", u"Невозможно удалить склад ",
            u", так как он используется в документах прихода. Сначала удалите строки из документов."},
           {u"order_point", u"IDSS", u"Невозможно удалить склад ",
            u", так как он используется в документах заказа. Сначала удалите строки из документов."}},
          u"STORAGES", u"IDSS"}},
        {KindRecipeCollections,
         {{{u"card_recipes", u"id_receptur", u"Невозможно удалить сборник ",
            u", так как он используется в справочнике технологических карт."}},
          u"RECEPTUR", u"ID"}},
        {KindFryingFatTypes,
         {{{u"UCHZHIR", u"id_zhir", u"Невозможно удалить вид фритюрного жира", u", так как он указан в учете использованных жиров."}},
          u"VIDZHIR", u"IDzhir"}},
        {KindFryerTypes,
         {{{u"UCHZHIR", u"id_zhar", u"Невозможно удалить тип жарочного оборудования",
            u", так как он указан в учете использованных жиров."}},
          u"TIPZHAR", u"IDzhar"}},
        {KindRooms,
         {{{u"ROOM_JUR", u"idRoom", u"Невозможно удалить помещение ", u", так как оно используется в перечне тех. оборудования."}},
          u"ROOM", u"idRoom"}},
        {KindEquipment,
         {{{u"ROOM_JUR", u"idObor", u"Невозможно удалить оборудование ", u", так как оно используется в перечне тех. оборудования."}},
          u"OBORUDOV", u"idObor"}},
        {KindMeals,
         {{{u"plan_menu", u"id_eating", u"Невозможно удалить прием пищи ",
            u", так как он используется в плане-меню. Сначала удалите все записи в плане-меню для этого приема пищи."},
           {u"day_menu_point", u"id_eating", u"Невозможно удалить прием пищи ",
            u", так как он используется в дневном меню. Сначала удалите записи в меню на день для этого приема пищи."},
           {u"RASPS_CALL", u"id_eating", u"Невозможно удалить прием пищи ",
            u", так как он используется в справочнике \"Распределение пищевых веществ и энергии\". Сначала удалите записи в "
            u"справочнике для этого приема пищи."},
           {u"SOBBLUD", u"id_eating", u"Невозможно удалить прием пищи ",
            u", так как он используется в справочнике \"Суммарные объемы блюд\". Сначала удалите записи в справочнике для "
            u"этого приема пищи."}},
          u"eating", u"id"}},
    };
    return rules;
}

// Rows deleted at once, each by its key, then the listed detail rows.
struct PlainRule {
    const char16_t* table;
    const char16_t* key;
    // Null means the rule has no detail rows, and applyRule then skips the second statement.
    const char16_t* detailTable = nullptr;
    // The detail field is compared with the same id as the main key, so the detail rows must point
    // at the row directly.
    const char16_t* detailKey = nullptr;
};

// These codes are deleted with no count and no question by their rule, so a table that other rows
// refer to belongs in guardedRules instead. The physiological norms are the one entry with detail
// rows.
const std::map<int, PlainRule>& plainRules()
{
    static const std::map<int, PlainRule> rules = {
        {KindVitaminContents, {u"vitamin_quantity", u"id"}},
        {KindReplacements, {u"replace", u"id"}},
        {KindVitaminisationJournal, {u"vitamin_report", u"id"}},
        {KindPhysiologicalNorms, {u"FNORMS", u"IDF", u"FNORMS_VIT", u"idf"}},
        {KindFixedPlannedCost, {u"PLSTOIM", u"IDPLS"}},
        {KindTotalDishVolumes, {u"SOBBLUD", u"idSO"}},
        {KindSeasonalLosses, {u"SEZON", u"idSEZ"}},
        {KindNutrientDistribution, {u"RASPS_CALL", u"IDRC"}},
        {KindRoomEquipment, {u"ROOM_JUR", u"IDRJ"}},
        {KindFryingFatJournal, {u"UCHZHIR", u"IDuchzh"}},
    };
    return rules;
}

// The length is found by the closing zero, which u"" literals have.
QString s(const char16_t* text) { return QString::fromUtf16(text); }

// Refuses or deletes by the table's data alone. A refusal leaves the database untouched, because
// the one statement that writes comes after the checks.
DeletionOutcome runGuarded(const RuleContext& c, const GuardedRule& rule)
{
    // Base rows are refused by id even when unused: with baseIds {1, 2}, unit 1 stays though no
    // product or stock row names it.
    for (long long base : rule.baseIds)
        if (c.row.id == base)
            return RefuseRow(c.run, s(rule.baseBefore) + q(c.name()) + s(rule.baseAfter));
    for (const Guard& g : rule.guards)
        if (c.count(s(g.table), s(g.field)) > 0)
            return RefuseRow(c.run, s(g.before) + q(c.name()) + s(g.after));
    c.deleteBy(s(rule.table), s(rule.key));
    return DeletionOutcome::Deleted;
}

DeletionOutcome processingType(const RuleContext& c)
{
    const QString before = QStringLiteral("Невозможно удалить вид кулинарной обработки ");
    // The base type is known by its shown name, not by an id; the comparison ignores letter case.
    if (c.name().toLower() == QStringLiteral("без обработки"))
        return RefuseRow(c.run, before + q(c.name()) + QStringLiteral(", так как он является базовым."));
    if (c.count(QStringLiteral("card_recipes"), QStringLiteral("id_type_culinary")) > 0)
        return RefuseRow(c.run, before + q(c.name()) + QStringLiteral(", так как он используется в справочнике технологических карт."));
    c.deleteBy(QStringLiteral("type_culinary"), QStringLiteral("id"));
    return DeletionOutcome::Deleted;
}

// Refuses while a plan menu, a day menu or a menu-requirement uses the card. Use as a nested dish
// in other cards is no refusal: the user may agree to have it taken out of them, and those cards
// are then noted in the run.
DeletionOutcome dish(const RuleContext& c)
{
    const QString before = QStringLiteral("Невозможно удалить технологическую карту ") + q(c.name());
    if (c.count(QStringLiteral("plan_menu"), QStringLiteral("id_card_recipes")) > 0)
        return RefuseRow(c.run, before + QStringLiteral(", так как она используется в плане-меню. Сначала удалите строки с картой из плана-меню."));
    if (c.count(QStringLiteral("day_menu_point"), QStringLiteral("id_card_recipe")) > 0)
        return RefuseRow(c.run, before + QStringLiteral(", так как она используется в меню на день. Сначала удалите все строки с картой из меню на день."));
    if (c.count(QStringLiteral("menutr_point"), QStringLiteral("id_card")) > 0)
        return RefuseRow(c.run, before + QStringLiteral(", так как она используется в меню-требовании. Сначала удалите все строки с картой из меню-требования."));
    // The cards that hold the dish as a nested dish.
    QList<std::pair<QString, long long>> users;
    {
        // In a recipe row with iscard<>0, id_product holds the id of a card and not of a product,
        // which is why it is compared with the dish's id. DISTINCT names a card once even when it
        // nests the dish in several rows.
        auto rs = c.db.openRecordset(
            QStringLiteral("SELECT DISTINCT card_recipes.id, card_recipes.number, card_recipes.numrec, card_recipes.cname "
                           "FROM recipes, card_recipes WHERE recipes.id_card_recipes=card_recipes.id AND recipes.id_product=? "
                           "AND recipes.iscard<>0 ORDER BY card_recipes.cname;"),
            db::RecordsetType::Snapshot, {c.row.id});
        // Gives texts such as "№12/3 Name", or "№12 Name" when numrec is NULL.
        for (; !rs->eof(); rs->moveNext()) {
            QString text = QStringLiteral("№") + rs->value(1).toString();
            if (!rs->value(2).isNull())
                text += QStringLiteral("/") + rs->value(2).toString();
            text += QStringLiteral(" ") + rs->value(3).toString();
            users << std::make_pair(text, rs->value(0).toLongLong());
        }
    }
    if (!users.isEmpty()) {
        QString list;
        // The message lists at most 11 cards: with 12 users it shows 11 names and then "...".
        for (int i = 0; i < users.size() && i < 11; ++i)
            list += QStringLiteral("\n") + users[i].first;
        if (users.size() > 11)
            list += QStringLiteral("\n...");
        const QString text = QStringLiteral("Технологическая карта ") + q(c.name()) + QStringLiteral(" используется в качестве вложенного блюда в: ")
            + list + QStringLiteral(".\nУдалить вложенное блюдо из всех рецептур, где оно используется?");
        if (Messages::show(text, MsgIcon::Warning, MsgButtons::YesNo, MsgAnswer::No) != MsgAnswer::Yes)
            return DeletionOutcome::Skipped;
    }
    // The nested uses go with their variant and comment rows.
    c.exec(QStringLiteral("DELETE FROM recipes WHERE recipes.id_MainCard IN (SELECT r.id FROM recipes AS r WHERE r.id_product=? "
                          "AND r.iscard<>0) AND recipes.id_MainCard<>0;"), {c.row.id});
    // The rows that hang on a nested use are found through it by the statement above, so the uses
    // themselves can go only after that statement.
    c.exec(QStringLiteral("DELETE FROM recipes WHERE recipes.id_product=? AND recipes.iscard<>0;"), {c.row.id});
    // From here on the card's own rows go: its recipe, its outputs, the card itself and its
    // vitamins.
    c.deleteBy(QStringLiteral("recipes"), QStringLiteral("id_card_recipes"));
    c.deleteBy(QStringLiteral("output"), QStringLiteral("id_card_recipe"));
    c.deleteBy(QStringLiteral("card_recipes"), QStringLiteral("id"));
    c.deleteBy(QStringLiteral("card_vitamin"), QStringLiteral("id_card_recipes"));
    for (const auto& user : users) {
        // A card that nested itself has just been deleted, so it is not reported as affected.
        if (user.second == c.row.id)
            continue;
        // The bare name is read here because the text in `users` carries the number in front of
        // it.
        const QString cardName = c.value(QStringLiteral("SELECT cname FROM card_recipes WHERE id=?;"), {user.second}).toString();
        c.run.affectedCards << std::make_pair(cardName, user.second);
    }
    return DeletionOutcome::Deleted;
}

// Can put two questions: a warning when portions in day menus name the type, then the confirmation
// for its outputs and norms. Cancel on the first ends the walk, while No on the second passes over
// this row alone.
DeletionOutcome eaterType(const RuleContext& c)
{
    if (c.count(QStringLiteral("quantity_eating"), QStringLiteral("id_type_eating")) > 0) {
        const QString text = QStringLiteral("Для типа довольствующихся ") + c.name()
            + QStringLiteral(" составлены меню на день. Удалить тип вместе с меню? Внимание! Восстановить данные будет невозможно!");
        // StopWalk keeps what earlier rows deleted, since the walk still commits after it.
        if (Messages::show(text, MsgIcon::Question, MsgButtons::OkCancel, MsgAnswer::Ok) != MsgAnswer::Ok)
            return DeletionOutcome::StopWalk;
    }
    if (Messages::show(QStringLiteral("Удалить тип довольствующихся вместе с выходами и нормами?"), MsgIcon::Question, MsgButtons::YesNo,
                       MsgAnswer::Yes)
        != MsgAnswer::Yes) {
        // A declined row is taken off `remaining`, which RefuseRow reads to decide whether to
        // offer going on with the others.
        --c.run.remaining;
        return DeletionOutcome::Skipped;
    }
    c.exec(QStringLiteral("DELETE FROM NORMS_POINT WHERE NORMS_POINT.id_norms IN (SELECT n.id FROM norms AS n WHERE n.id_type_eating=?);"),
           {c.row.id});
    // The lines of the norms are found through the norms, so they had to go first. FNORMS_VIT and
    // FNORMS below follow the same order.
    c.deleteBy(QStringLiteral("norms"), QStringLiteral("id_type_eating"));
    c.deleteBy(QStringLiteral("output"), QStringLiteral("id_type_eating"));
    c.exec(QStringLiteral("DELETE FROM FNORMS_VIT WHERE FNORMS_VIT.idf IN (SELECT f.idf FROM FNORMS AS f WHERE f.ID_type_eating=?);"),
           {c.row.id});
    c.deleteBy(QStringLiteral("FNORMS"), QStringLiteral("ID_type_eating"));
    // Its dish volumes and planned costs go with it: nothing else lists them without their eater type.
    c.deleteBy(QStringLiteral("SOBBLUD"), QStringLiteral("id_type_eating"));
    c.deleteBy(QStringLiteral("PLSTOIM"), QStringLiteral("id_type_eating"));
    c.deleteBy(QStringLiteral("quantity_eating"), QStringLiteral("id_type_eating"));
    c.deleteBy(QStringLiteral("type_eating"), QStringLiteral("id"));
    return DeletionOutcome::Deleted;
}

DeletionOutcome recipeRow(const RuleContext& c)
{
    // Rows with id 0 are shown ingredients of a nested dish, as the refusal tells the user; they
    // have no recipe row of their own to delete.
    if (c.row.id == 0)
        return RefuseRow(c.run, QStringLiteral("Невозможно удалить продукт/блюдо ") + q(c.name())
                                    + QStringLiteral(", так как он/оно является ингредиентом вложенного блюда. Удалите вложенное блюдо."));
    // Variants point at their main row through id_MAINCARD, so deleting the main row first would
    // leave them pointing at nothing.
    if (c.count(QStringLiteral("recipes"), QStringLiteral("id_MAINCARD")) > 0)
        return RefuseRow(c.run, QStringLiteral("Невозможно удалить основной продукт/блюдо ") + q(c.name())
                                    + QStringLiteral(", так как для него добавлены варианты. Сначала удалите варианты."));
    auto rs = c.db.openRecordset(
        QStringLiteral("SELECT c.cname, c.id FROM card_recipes AS c, recipes AS r WHERE r.id_card_recipes=c.id AND r.id=?;"),
        db::RecordsetType::Snapshot, {c.row.id});
    // The card is looked up through the recipe row and therefore before it is deleted. With
    // several rows in a walk, the run holds the card of the last one found.
    if (!rs->eof()) {
        c.run.cardName = rs->value(0).toString();
        c.run.cardId = rs->value(1).toLongLong();
    }
    c.deleteBy(QStringLiteral("recipes"), QStringLiteral("id"));
    return DeletionOutcome::Deleted;
}

// An output is kept while a menu needs it: plan days of the eater type's menu type, or day menus
// that serve the dish to that eater type.
DeletionOutcome output(const RuleContext& c)
{
    // Both ids are read as text so that a NULL or a missing row gives an empty string, which
    // differs from a stored 0. The menu checks are skipped when either one is empty.
    const QString dishId = c.value(QStringLiteral("SELECT id_card_recipe FROM output WHERE id=?;"), {c.row.id}).toString();
    const QString eater = c.value(QStringLiteral("SELECT id_type_eating FROM output WHERE id=?;"), {c.row.id}).toString();
    const QString before = QStringLiteral("Невозможно удалить выход ") + q(c.name());
    if (!dishId.isEmpty() && !eater.isEmpty()) {
        // A plan day belongs to a menu type and not to an eater type, so the two meet through
        // id_type_menu.
        if (c.number(QStringLiteral("SELECT Count(plan_menu.id) FROM plan_menu, days, type_eating WHERE plan_menu.id_card_recipes=? AND "
                                    "days.id=plan_menu.id_day AND days.id_type_menu=type_eating.id_type_menu AND type_eating.id=?;"),
                     {dishId.toLongLong(), eater.toLongLong()})
            > 0)
            return RefuseRow(c.run, before + QStringLiteral(", так как блюдо используется в плане-меню."));
        if (DayMenusServeDish(c.db, dishId.toLongLong(), eater.toLongLong()))
            return RefuseRow(c.run, before + QStringLiteral(", так как блюдо используется в меню на день."));
    }
    // The warning is asked while the run has deleted nothing, so a Yes followed by a deletion
    // covers the later rows. A No ends the command instead of skipping one row.
    if (c.run.deleted == 0
        && Messages::show(QStringLiteral("Внимание! Для корректной работы в технологических картах должны быть введены выходы для каждого "
                                         "типа довольствующихся. Удалить выход?"),
                          MsgIcon::Question, MsgButtons::YesNo, MsgAnswer::Yes)
            != MsgAnswer::Yes)
        return DeletionOutcome::EndCommand;
    c.deleteBy(QStringLiteral("output"), QStringLiteral("id"));
    return DeletionOutcome::Deleted;
}

// The rows that belong to the deleted products alone (no other row's rule counts them): their norms
// with the norms' lines, their vitamin contents and their seasonal losses.
void DeleteProductRows(db::Database& db, const std::vector<long long>& products)
{
    // Returns early so that no IN list is built from zero ids; a run in which no product was
    // deleted comes here with an empty list.
    if (products.empty())
        return;
    // IdParameterList makes the text of the list and fills `ids` with its values, so the two
    // belong together. Each of the four statements holds that list once and can take the same
    // `ids`.
    db::SqlParams ids;
    const QString in = QStringLiteral(" IN ") + db::IdParameterList(products, ids);
    // The norm lines are found through the norms and must go before them.
    db.execute(QStringLiteral("DELETE FROM NORMS_POINT WHERE id_norms IN (SELECT id FROM norms WHERE id_product") + in + QLatin1Char(')'), ids);
    db.execute(QStringLiteral("DELETE FROM norms WHERE id_product") + in, ids);
    db.execute(QStringLiteral("DELETE FROM vitamin_quantity WHERE id_product") + in, ids);
    db.execute(QStringLiteral("DELETE FROM SEZON WHERE id_product") + in, ids);
}

// Counts the uses in one statement, refuses on stock, orders or recipes, and asks before deleting
// when a reference book holds data on the product. Its norms, vitamin contents and seasonal losses
// are then deleted at once or left to the end of the run.
DeletionOutcome product(const RuleContext& c)
{
    // Batches and order lines refuse first: a product with stock history never goes.
    const std::vector<long long> uses = c.counts({{u"storage", u"id_product"},
                                                  {u"order_point", u"id_product"},
                                                  {u"recipes", u"id_product"},
                                                  {u"norms", u"id_product"},
                                                  {u"replace", u"id_product"},
                                                  {u"replace", u"id_product_replace"},
                                                  {u"vitamin_quantity", u"id_product"}});
    const auto refuse = [&c](const QString& why) {
        return RefuseRow(c.run, QStringLiteral("Невозможно удалить продукт ") + q(c.name()) + why);
    };
    // The indexes follow the order of the list above: 0 storage, 1 order_point, 2 recipes, 3
    // norms, 4 and 5 the two sides of a replacement, 6 vitamin_quantity. A use added in the middle
    // shifts the ones after it.
    if (uses[0] > 0)
        return refuse(QStringLiteral(", так как он используется в справочнике поступлений."));
    if (uses[1] > 0)
        return refuse(QStringLiteral(", так как он используется в справочнике заказов."));
    if (uses[2] > 0)
        return refuse(QStringLiteral(", так как он используется в справочнике рецептур."));
    // Names just the first book that has data, though Yes deletes the product's rows in the others
    // too. A product with 3 norms and 2 vitamin rows is asked about under the norms book.
    QString book;
    if (uses[3] > 0)
        book = QStringLiteral("Нормы питания");
    else if (uses[4] > 0 || uses[5] > 0)
        book = QStringLiteral("Замен");
    else if (uses[6] > 0)
        book = QStringLiteral("Содержание витаминов");
    if (!book.isEmpty()) {
        const QString text = QStringLiteral("Для продукта ") + q(c.name()) + QStringLiteral(" заполнен справочник ") + q(book)
            + QStringLiteral(". Удалить продукт со всеми данными?");
        if (Messages::show(text, MsgIcon::Warning, MsgButtons::YesNo, MsgAnswer::No) != MsgAnswer::Yes) {
            --c.run.remaining;
            return DeletionOutcome::Skipped;
        }
    }
    // The product goes before the rows that name it; the savepoint around the rule brings it back
    // if a later statement fails.
    c.deleteBy(QStringLiteral("products"), QStringLiteral("id"));
    // Replacements of the product and by the product go at once: another product's counts see them.
    c.exec(QStringLiteral("DELETE FROM replace WHERE id_product=? OR id_product_replace=?"), {c.row.id, c.row.id});
    // When a list is given, the id is just noted and RunDeletionWalk clears the rows of the whole
    // run together. With null, as when rows are done singly, they go here so that the row's own
    // savepoint covers them.
    if (c.productRowsLater)
        c.productRowsLater->push_back(c.row.id);
    else
        DeleteProductRows(c.db, {c.row.id});
    return DeletionOutcome::Deleted;
}

DeletionOutcome vitamin(const RuleContext& c)
{
    // Ids 1 to 5, both ends included, are the base entries and are refused before any table is
    // counted.
    if (c.row.id >= 1 && c.row.id <= 5)
        return RefuseRow(c.run, QStringLiteral("Невозможно удалить базовый витамин/минерал \"") + c.name() + QStringLiteral("!"));
    const QString before = QStringLiteral("Невозможно удалить витамин/минерал ") + q(c.name());
    if (c.count(QStringLiteral("vitamin_quantity"), QStringLiteral("id_vitamin")) > 0)
        return RefuseRow(c.run, before + QStringLiteral(", так как он используется в справочнике \"Содержание витаминов\"."));
    if (c.count(QStringLiteral("vitamin_report"), QStringLiteral("id_vitamin")) > 0)
        return RefuseRow(c.run, before + QStringLiteral(", так как он используется в журнале витаминизации. Сначала удалите все записи из "
                                                        "журнала витаминизации для данного витамина."));
    c.deleteBy(QStringLiteral("vitamin"), QStringLiteral("id"));
    return DeletionOutcome::Deleted;
}

DeletionOutcome currency(const RuleContext& c)
{
    const QString before = QStringLiteral("Невозможно удалить валюту ") + q(c.name());
    // The base currency is known by its id and the main one by its stored status, so these are two
    // separate refusals.
    if (c.row.id == 1)
        return RefuseRow(c.run, before + QStringLiteral(", так как она является базовой."));
    // A status of -1 marks the main currency. A NULL status reads as 0 and lets the deletion go
    // on.
    if (c.number(QStringLiteral("SELECT status FROM valuta WHERE IDVAL=?;"), {c.row.id}) == -1)
        return RefuseRow(c.run, before + QStringLiteral(", так как она является основной."));
    c.deleteBy(QStringLiteral("VALUTA"), QStringLiteral("IDVAL"));
    return DeletionOutcome::Deleted;
}

// Asks about the rights of the current login, not about the row, and does so afresh for each row.
DeletionOutcome user(const RuleContext& c)
{
    // An empty login is the administrator's, as in the users dialog; any other login must be found with
    // the administrator's role.
    bool admin = c.run.currentLogin.isEmpty();
    if (!admin) {
        const QVariant role = c.value(QStringLiteral("SELECT role FROM users WHERE users.NAIM=?;"), {c.run.currentLogin});
        // Role 0 is the administrator's. A NULL role would also turn into 0, so an unknown login
        // and a NULL role are ruled out before the number is compared.
        admin = role.isValid() && !role.isNull() && role.toLongLong() == 0;
    }
    if (!admin) {
        Messages::show(QStringLiteral("Невозможно удалить пользователя ") + q(c.name()) + QStringLiteral(". Недостаточно прав."),
                       MsgIcon::Warning, MsgButtons::Ok);
        // The lack of rights holds for the other rows as well, so the walk ends here instead of
        // repeating the message for them.
        return DeletionOutcome::StopWalk;
    }
    c.deleteBy(QStringLiteral("USERS"), QStringLiteral("IDU"));
    return DeletionOutcome::Deleted;
}

// Handles two sorts of rows: a group row deletes the norms of its whole product group for the
// run's eater type, and a product row deletes one norm. The first Yes is remembered in the run and
// covers the later rows of both sorts.
DeletionOutcome foodNorm(const RuleContext& c)
{
    const QString group = c.row.normGroup;
    // Holds two marks, filled by groupParams in the same order. It is put into the statements with
    // arg(), while the group name itself stays a bound value.
    const QString groupCondition = QStringLiteral("norms.gname=? AND norms.id_type_eating=?");
    const db::SqlParams groupParams{group, c.run.normEaterTypeId};
    if (c.row.normGroupRow) {
        // Asked once per run: with three groups selected, the question names the first group and
        // its number of products, and Yes covers the other two.
        if (!c.run.normsConfirmed) {
            const long long n = c.number(QStringLiteral("SELECT Count(*) FROM norms WHERE %1;").arg(groupCondition), groupParams);
            const QString text = QStringLiteral("Удалить нормы для всей группы продуктов ") + group + QStringLiteral("? Продуктов в группе: ")
                + QString::number(n);
            if (Messages::show(text, MsgIcon::Warning, MsgButtons::YesNo, MsgAnswer::No) != MsgAnswer::Yes)
                return DeletionOutcome::EndCommand;
            c.run.normsConfirmed = true;
        }
        c.exec(QStringLiteral("DELETE FROM NORMS_POINT WHERE NORMS_POINT.id_norms IN (SELECT norms.id FROM norms WHERE %1);").arg(groupCondition),
               groupParams);
        // Comes after the NORMS_POINT statement, which finds its rows through these norms.
        c.exec(QStringLiteral("DELETE FROM norms WHERE %1;").arg(groupCondition), groupParams);

        return DeletionOutcome::Deleted;
    }
    // A row with neither the group mark nor an id has no norm behind it and is passed over without
    // a message.
    if (c.row.id == 0)
        return DeletionOutcome::Skipped;
    if (!c.run.normsConfirmed) {
        // The row carries the id of the norm, so the product's name is reached through the norm's
        // id_product.
        const QString productName =
            c.value(QStringLiteral("SELECT products.pname FROM norms, products WHERE norms.id_product=products.id AND norms.id=?;"),
                    {c.row.id})
                .toString();
        const QString text = QStringLiteral("Удалить продукт ") + q(productName) + QStringLiteral(" из группы продуктов ") + q(group)
            + QStringLiteral("?");
        if (Messages::show(text, MsgIcon::Warning, MsgButtons::YesNo, MsgAnswer::No) != MsgAnswer::Yes)
            return DeletionOutcome::EndCommand;
        c.run.normsConfirmed = true;
    }
    c.deleteBy(QStringLiteral("NORMS_POINT"), QStringLiteral("id_norms"));
    c.deleteBy(QStringLiteral("norms"), QStringLiteral("id"));
    return DeletionOutcome::Deleted;
}

// A line question: OK deletes, Cancel keeps the row.
bool askLine(DeletionRun& run, const QString& text)
{
    if (Messages::show(text, MsgIcon::Warning, MsgButtons::OkCancel, MsgAnswer::Ok) == MsgAnswer::Ok)
        return true;
    // Keeping a row lets the walk go on, but the row no longer counts towards the offer RefuseRow
    // makes.
    --run.remaining;
    return false;
}

DeletionOutcome dayMenu(const RuleContext& c)
{
    // Column 5 holds the day menu's number, the same column kJournalNameColumns gives for this
    // list.
    if (c.count(QStringLiteral("MENUTM"), QStringLiteral("ID_day_menu")) > 0)
        return RefuseRow(c.run, QStringLiteral("Невозможно удалить документ меню на день №") + q(c.row.column(5))
                                    + QStringLiteral(", так как на него составлено меню-требование."));
    c.deleteBy(QStringLiteral("day_menu"), QStringLiteral("id"));
    // The portions are tied to the lines of the menu and not to its header, so they must go while
    // the lines still exist to be found through.
    c.exec(QStringLiteral("DELETE FROM quantity_eating WHERE quantity_eating.id_day_menu_point IN (SELECT p.ID FROM day_menu_point AS p "
                          "WHERE p.id_day_menu=?);"), {c.row.id});
    c.deleteBy(QStringLiteral("day_menu_point"), QStringLiteral("id_day_menu"));
    return DeletionOutcome::Deleted;
}

// Deletes a stock batch with the issue and write-off lines taken from it. What depends on those
// lines, the documents to total again and the day the change counts from, is gathered first,
// because it can't be looked up once they are gone.
DeletionOutcome batch(const RuleContext& c)
{
    if (!askLine(c.run, QStringLiteral("Удалить продукт ") + c.row.column(2)
                            + QStringLiteral(" вместе со строками приходов, расходов и списания? Внимание! После удаления данные восстановить "
                                             "будет невозможно. Продолжить?")))
        return DeletionOutcome::Skipped;
    // The documents that issued from the batch get their totals again once its lines are gone.
    auto collect = [&c](int code, const QString& sql) {
        // The pair keeps the list code with the id, since an expense and a write-off may have the
        // same number as their id.
        auto rs = c.db.openRecordset(sql, db::RecordsetType::Snapshot, {c.row.id});

        for (; !rs->eof(); rs->moveNext())
            c.run.touchedDocuments.insert({code, rs->value(0).toLongLong()});
    };
    collect(KindExpense, QStringLiteral("SELECT DISTINCT id_expence_docum FROM expense WHERE id_storage=?;"));
    collect(KindWriteOffs, QStringLiteral("SELECT DISTINCT id_spisanie FROM spisanie_point WHERE id_storage=?;"));
    const QDate date = BatchCountsFrom(c.db, c.row.id);
    // The run keeps the earliest valid day over its batches: after batches counting from the 12th,
    // the 9th and the 15th it holds the 9th. An invalid day changes nothing.
    if (date.isValid() && (!c.run.earliestChange.isValid() || date < c.run.earliestChange))
        c.run.earliestChange = date;
    // The lines that point at the batch go before the batch.
    c.deleteBy(QStringLiteral("spisanie_point"), QStringLiteral("id_storage"));
    c.deleteBy(QStringLiteral("expense"), QStringLiteral("id_storage"));
    c.deleteBy(QStringLiteral("storage"), QStringLiteral("id"));
    // Goes over the documents the run has gathered so far, so those of earlier batches are written
    // again along with this row's.
    for (const auto& [code, document] : c.run.touchedDocuments)
        WriteDocumentTotal(c.db, code, document);
    return DeletionOutcome::Deleted;
}

// The day menus whose menu-requirements `sql` finds (its one mark the row's id): their stored totals are
// written again once the row is gone, since a day is priced by what its documents recorded, and the day
// shows one stored total in its journal, its window and its papers.
QList<long long> dayMenusOf(const RuleContext& c, const QString& sql)
{
    // Must be read before the row and its links are deleted, as the query finds the days through
    // them. Empty ids and repeats are dropped, so a day is written once.
    QList<long long> days;
    auto rs = c.db.openRecordset(sql, db::RecordsetType::Snapshot, {c.row.id});
    for (; !rs->eof(); rs->moveNext())
        if (const long long day = rs->value(0).toLongLong(); day > 0 && !days.contains(day))
            days << day;
    return days;
}

// Called after the deleting statements, so that the totals are worked out without the deleted row.
void writeDayTotals(const RuleContext& c, const QList<long long>& days)
{
    for (const long long day : days)
        WriteDocumentTotal(c.db, KindDayMenus, day);
}

DeletionOutcome expenseDocument(const RuleContext& c)
{
    // Status 0 is a draft and any other value is refused.
    if (c.number(QStringLiteral("SELECT status FROM expence_docum WHERE id=?;"), {c.row.id}) != 0)
        return RefuseRow(c.run, QStringLiteral("Невозможно удалить утвержденный документ, сначала сделайте документ черновиком, только потом "
                                               "выполните операцию заново."));
    // A document without lines goes without a question of its own.
    if (c.count(QStringLiteral("expense"), QStringLiteral("id_expence_docum")) > 0) {
        if (!askLine(c.run, QStringLiteral("Удалить документ №") + c.row.column(4) + QStringLiteral(" вместе со строками?")))
            return DeletionOutcome::Skipped;
        c.deleteBy(QStringLiteral("expense"), QStringLiteral("id_expence_docum"));
    }
    const QList<long long> days = dayMenusOf(
        c, QStringLiteral("SELECT DISTINCT MENUTM.id_day_menu FROM MENUTM, MENUTR WHERE MENUTM.idm=MENUTR.idm AND MENUTR.id_ex=?;"));
    // The days were collected just above because the UPDATE below clears id_ex, the link that
    // leads from the expense to its menu-requirement and day.
    c.deleteBy(QStringLiteral("expence_docum"), QStringLiteral("id"));
    // The menu-requirement no longer names the expense made from it.
    c.exec(QStringLiteral("UPDATE menutr SET id_ex=0 WHERE id_ex=?;"), {c.row.id});
    writeDayTotals(c, days);
    return DeletionOutcome::Deleted;
}

// The tables of one sort of store document, so that receipts, write-offs and orders can share
// storeDocument.
struct DocumentTables {
    const char16_t* lines;
    // The field of the lines table that holds the header's id.
    const char16_t* owner;
    const char16_t* header;
    // The column passed to row.column() for the number in messages: 4 for receipts and write-offs,
    // 5 for orders, matching kJournalNameColumns.
    int numberColumn;
};

// Deletes the lines, then the header, asking first when there are lines. For a receipt the lines
// are the stock batches themselves, hence the additional check on their use.
DeletionOutcome storeDocument(const RuleContext& c, const DocumentTables& t)
{
    if (c.run.code == KindReceipts) {
        // A receipt whose batches were issued or written off keeps them: the issue lines would lose their batch.
        const QStringList documents =
            BatchBalance::issuingDocuments(c.db, BoundSql{QStringLiteral("select id from storage where id_receipt=?"), {c.row.id}}, false);
        // The refusal comes before the question and before any delete, and names the documents
        // that used the batches so the user can find them.
        if (!documents.isEmpty())
            return RefuseRow(c.run, QStringLiteral("Невозможно удалить документ №") + c.row.column(t.numberColumn)
                                        + QStringLiteral(", так как продукты его партий уже использованы: ") + documents.join(QStringLiteral(", "))
                                        + QStringLiteral(". Сначала удалите эти строки."));
    }
    if (c.count(s(t.lines), s(t.owner)) > 0) {
        if (!askLine(c.run, QStringLiteral("Удалить документ №") + c.row.column(t.numberColumn) + QStringLiteral(" вместе со строками?")))
            return DeletionOutcome::Skipped;
        c.deleteBy(s(t.lines), s(t.owner));
    }
    c.deleteBy(s(t.header), QStringLiteral("id"));
    // An order whose receipt is gone is no longer delivered by it.
    if (c.run.code == KindReceipts)
        UpdateOrderDelivery(c.db, c.row.id);
    return DeletionOutcome::Deleted;
}

DeletionOutcome menuRequirement(const RuleContext& c)
{
    // A status of -1 marks an approved menu-requirement.
    if (c.number(QStringLiteral("SELECT status FROM menutr WHERE idm=?;"), {c.row.id}) == -1)
        return RefuseRow(c.run, QStringLiteral("Невозможно удалить меню-требование, так как оно утверждено."));
    // An id_ex of 0 means no expense was made. A nonzero one blocks the deletion only while that
    // expense still exists, so a leftover id does not hold the row.
    const long long expense = c.number(QStringLiteral("SELECT id_ex FROM menutr WHERE idm=?;"), {c.row.id});
    if (expense != 0 && c.number(QStringLiteral("SELECT Count(*) FROM expence_docum WHERE id=?;"), {expense}) > 0)
        return RefuseRow(c.run, QStringLiteral("Невозможно удалить меню-требование, так как на данный документ составлен расходный документ. "
                                               "Сначала удалите расход."));
    // The days are reached through MENUTM, the first table cleared below.
    const QList<long long> days = dayMenusOf(c, QStringLiteral("SELECT DISTINCT id_day_menu FROM MENUTM WHERE IDM=?;"));
    c.deleteBy(QStringLiteral("MENUTM"), QStringLiteral("IDM"));
    c.deleteBy(QStringLiteral("MENUTR_POINT"), QStringLiteral("IDM"));
    c.deleteBy(QStringLiteral("MENUTR"), QStringLiteral("IDM"));
    writeDayTotals(c, days);
    return DeletionOutcome::Deleted;
}

// Looks in the two tables first and then in the switch, so a code listed in a table does not reach
// a case of its own. A new case here must also be added to HasDeletionRule, or the walk returns
// before coming this far.
DeletionOutcome applyRule(const RuleContext& c)
{
    const int code = c.run.code;
    if (auto it = guardedRules().find(code); it != guardedRules().end())
        return runGuarded(c, it->second);
    if (auto it = plainRules().find(code); it != plainRules().end()) {
        const PlainRule& r = it->second;
        c.deleteBy(s(r.table), s(r.key));
        if (r.detailTable)
            c.deleteBy(s(r.detailTable), s(r.detailKey));
        return DeletionOutcome::Deleted;
    }
    switch (code) {
    case KindProcessingTypes: return processingType(c);
    case KindDishes:
    case KindTechCards: return dish(c);
    case KindEaterTypes: return eaterType(c);
    case KindRecipes: return recipeRow(c);
    case KindOutputs: return output(c);
    case KindProducts: return product(c);
    case KindVitamins: return vitamin(c);
    case KindCurrencies: return currency(c);
    case KindUsers: return user(c);
    case KindFoodNorms: return foodNorm(c);
    case KindDayMenus: return dayMenu(c);
    case KindStoreBalances: return batch(c);
    case KindExpense: return expenseDocument(c);
    // The braces give the lines table, its owner field, the header table and the number column.
    // The lines of a receipt are rows of storage.
    case KindReceipts: return storeDocument(c, {u"storage", u"id_receipt", u"receipt", 4});
    case KindWriteOffs: return storeDocument(c, {u"spisanie_point", u"id_spisanie", u"spisanie", 4});
    case KindOrders: return storeDocument(c, {u"order_point", u"id_orders", u"orders", 5});
    case KindMenuRequirements: return menuRequirement(c);
    default: return DeletionOutcome::Skipped;
    }
}

}  // namespace

// Finds the first day on which the deletion would change the stock books, for the settled-books
// check. It reads the rows' dates from the database and so must run before they are deleted.
BooksChange DeletionChange(db::Database& database, const DeletionRun& run, const QList<DeletionRow>& rows)
{
    BooksChange change;
    QDate from;
    // Lowers `from` to the day given: days 12, 9 and 15 leave 9.
    const auto earliest = [&](const QDate& day) {
        if (!from.isValid() || day < from)
            from = day;
    };
    // Store documents count here just when the walk is on the document list itself (onMaster);
    // otherwise the change is returned without a day.
    if ((run.code == KindReceipts || run.code == KindExpense || run.code == KindWriteOffs) && run.onMaster) {
        // Whole documents: each from its own day on.
        for (const DeletionRow& row : rows) {
            const QDate day = StoreDocumentChange(database, run.code, row.id).from;
            // One row without a valid day returns the change with no day set, even if earlier rows
            // had one.
            if (!day.isValid())
                return change;
            earliest(day);
        }
    } else if (run.code == KindStoreBalances) {
        // Batches, with the issues from them: each from the day it counts from.
        for (const DeletionRow& row : rows) {
            const QDate day = BatchCountsFrom(database, row.id);
            if (!day.isValid())
                return change;
            earliest(day);
        }
    } else {
        return change;
    }
    change.from = from;
    return change;
}

bool HasDeletionRule(int code)
{
    // Must hold the same codes as the switch in applyRule; the codes of the two rule tables are
    // looked up there and need no entry.
    static const std::set<int> others = {KindProcessingTypes, KindDishes, KindTechCards, KindEaterTypes, KindRecipes, KindOutputs,
                                         KindProducts, KindVitamins, KindCurrencies, KindUsers, KindFoodNorms, KindDayMenus,
                                         KindStoreBalances, KindExpense, KindReceipts, KindWriteOffs, KindOrders, KindMenuRequirements};
    return guardedRules().count(code) || plainRules().count(code) || others.count(code);
}

// Columns are counted from 1, as DeletionRowName reads them. It covers the lists that
// kJournalNameColumns does not.
int DeletionNameColumn(int code)
{
    switch (code) {
    case KindDishes:
    case KindTechCards: return 4;
    case KindRecipes: return 3;
    default: return 2;
    }
}

namespace {

// The columns of a journal row that name its document, as its list shows them (column 1 is the row's
// own text): the document's number and its date (a date with its time for the store documents).
struct JournalNameColumns {
    int code;
    int number;
    int date;
};
// A code found here is named by number and date in DeletionRowName; one that is absent falls back
// to the single column of DeletionNameColumn.
constexpr JournalNameColumns kJournalNameColumns[] = {
    {KindDayMenus, 5, 4},
    {KindExpense, 4, 3},
    {KindReceipts, 4, 3},
    {KindWriteOffs, 4, 3},
    {KindOrders, 5, 4},
    // A menu-requirement is known by the day menu it was made for.
    {KindMenuRequirements, 5, 3},
};

}  // namespace

// Builds the name that messages and failedRows show. An expense with "17" in column 4 and a day
// with its time in column 3 becomes "№ 17 от" and the day; an empty part is left out together with
// its prefix.
QString DeletionRowName(int code, const QStringList& texts)
{
    // Column 4 reads texts[3]. A column outside the row gives an empty string instead of an error,
    // and line breaks or repeated spaces in a cell become single spaces.
    const auto cell = [&texts](int column) { return column >= 1 && column <= texts.size() ? texts[column - 1].simplified() : QString(); };
    for (const JournalNameColumns& j : kJournalNameColumns) {
        if (j.code != code)
            continue;
        const QString number = cell(j.number);
        // Keeps the part before the first space, which drops the time from a date that has one.
        const QString date = cell(j.date).section(QLatin1Char(' '), 0, 0);
        QStringList parts;
        if (!number.isEmpty())
            parts << QStringLiteral("№ ") + number;
        if (!date.isEmpty())
            parts << QStringLiteral("от ") + date;
        return parts.join(QLatin1Char(' '));
    }
    return cell(DeletionNameColumn(code));
}

// Tells why a row stays and lets the user end the walk there. The rules return its result
// directly, so it must not be called for a row that has already been partly deleted.
DeletionOutcome RefuseRow(DeletionRun& run, const QString& text)
{
    // With `remaining` at 3 the text gets the question about the other rows and Yes/No buttons; at
    // 1 there is just OK.
    const bool more = run.remaining > 1;
    const QString shown = more ? text + QStringLiteral("\n\nУдалить остальные выделенные строки?") : text;
    const MsgAnswer answer =
        Messages::show(shown, MsgIcon::Warning, more ? MsgButtons::YesNo : MsgButtons::Ok, more ? MsgAnswer::No : MsgAnswer::Ok);
    // No is the one answer that ends the walk. OK and Yes both go on to the next row.
    if (answer == MsgAnswer::No)
        return DeletionOutcome::StopWalk;
    --run.remaining;
    return DeletionOutcome::Skipped;
}

bool RunDeletionWalk(db::Database& database, DeletionRun& run, const QList<DeletionRow>& rows)
{
    // A list without a rule is left before any transaction is opened.
    if (!HasDeletionRule(run.code))
        return true;
    // The run may come in with a count from before this walk, so an undo goes back to this value
    // and not to 0.
    const int deletedBefore = run.deleted;
    // What one row's rule gave the walk: go on, stop, or its statements failed.
    enum class Step { Next, Stop, Failed };
    // Turns a rule's outcome into a step and keeps the run's counters. Exceptions pass through it
    // to the caller, which owns the savepoint.
    const auto applyTo = [&](const DeletionRow& row, std::vector<long long>* productRowsLater = nullptr) {
        const DeletionOutcome outcome = applyRule(RuleContext{database, run, row, productRowsLater});
        if (outcome == DeletionOutcome::Deleted) {
            ++run.deleted;
            run.anythingDeleted = true;
        } else if (outcome == DeletionOutcome::StopWalk) {
            return Step::Stop;
        } else if (outcome == DeletionOutcome::EndCommand) {
            // Tells the caller that the command was ended, not just the walk. Rows deleted before
            // it are still committed.
            run.endedAtOnce = true;
            return Step::Stop;
        }
        return Step::Next;
    };
    // A failure of the file itself (a full disk, a file that may not be written) is no row's fault: the
    // whole walk is undone and told once.
    std::exception_ptr fileFailure;
    // A row in a savepoint of its own: when its statements fail it is rolled back alone and named.
    const auto alone = [&](const DeletionRow& row) {
        // The documents are copied whole, while for the cards the old length is enough because
        // rules just append to them.
        const auto touched = run.touchedDocuments;
        const auto affected = run.affectedCards.size();
        database.beginTrans();
        try {
            const Step step = applyTo(row);
            database.commitTrans();
            return step;
        } catch (const std::exception& e) {
            database.rollback();
            if (db::isFileFailure(e)) {
                fileFailure = std::current_exception();
                return Step::Stop;
            }
            // The rolled back row must leave no trace in these lists, or its cards and documents
            // would be reported as changed.
            run.touchedDocuments = touched;
            run.affectedCards.resize(affected);
            run.failedRows << RuleContext{database, run, row}.name();
            --run.remaining;
            // Failed does not stop the caller's loop; the next row is tried.
            return Step::Failed;
        }
    };
    // The rows go a run of them in one savepoint, which costs the file's pages one copy per run rather
    // than one per row. When a row of the run fails, the run is rolled back and done again a row at a
    // time, each in its own savepoint, the questions already answered given their answers again.
    constexpr qsizetype kRun = 64;
    // The outer transaction holds the savepoints of all runs, so the whole walk can still be
    // undone at the end. The change is worked out right after it opens, while the rows to be
    // deleted can still be read.
    database.beginTrans();
    // A deletion that changes settled books (a new period's balances, a settled inventory) is put to
    // the user before it is kept.
    SettledBooksCheck settled(database, DeletionChange(database, run, rows));
    bool stopped = false;
    for (qsizetype first = 0; first < rows.size() && !stopped;) {
        // 150 rows are taken as 0-63, 64-127 and 128-149.
        const qsizetype end = std::min(rows.size(), first + kRun);
        // A full copy, because a failed run must take back the counters, confirmations and lists
        // its rows changed before it is done again.
        const DeletionRun before = run;
        // Must exist before the first question of the run is asked, so that the answers can be
        // given again in the second pass.
        MessageReplay answers;
        bool failed = false;
        qsizetype next = first;
        // Belongs to this run of rows alone, so products of a run that is rolled back are not
        // carried into the next one.
        std::vector<long long> productRows;
        database.beginTrans();
        try {
            for (; next < end && !stopped; ++next) {
                // Output rows with id 0 have no stored row to delete and are passed over before
                // any rule could warn or refuse.
                if (run.code == KindOutputs && rows[next].id == 0)
                    continue;
                stopped = applyTo(rows[next], &productRows) == Step::Stop;
            }
            // Runs even when a rule stopped the walk, since products deleted before the stop still
            // need their rows cleared. It shares the savepoint with them, so both stay or go
            // together.
            DeleteProductRows(database, productRows);
            database.commitTrans();
        } catch (const std::exception& e) {
            failed = true;
            // Keeping the exception marks the failure as the file's; trying the rows singly would
            // not help then.
            if (db::isFileFailure(e))
                fileFailure = std::current_exception();
        }
        if (!failed) {
            first = next;
            continue;
        }
        database.rollback();
        // Restores the run to match the database, which is back where this run of rows began.
        run = before;
        if (fileFailure)
            break;
        // A rule may have stopped the walk just before a later statement of the run failed, so the
        // flag is cleared for the second pass.
        stopped = false;
        answers.replay();
        // The second pass gives no list for product rows, so each product's rows go inside its own
        // savepoint and a failing product takes nothing from the others.
        for (next = first; next < end && !stopped; ++next) {
            if (run.code == KindOutputs && rows[next].id == 0)
                continue;
            stopped = alone(rows[next]) == Step::Stop;
        }
        first = next;
    }
    // A write the file refused undoes the whole walk, and the run keeps the failure to tell it.
    const auto undoWhole = [&](std::exception_ptr failure) {
        // A rollback that fails as well is swallowed, so that the first failure is the one kept
        // and told.
        try {
            database.rollback();
        } catch (...) {
        }
        run.deleted = deletedBefore;
        run.anythingDeleted = false;
        // Rows named earlier as failed are dropped, since the whole walk failed and one message
        // stands for it.
        run.failedRows.clear();
        run.failure = failure;
        return false;
    };
    if (fileFailure)
        return undoWhole(fileFailure);
    // The user is asked just when something was deleted. Declining undoes the walk but returns
    // true, because it is a choice and not a failure.
    if (run.anythingDeleted && !settled.keep()) {
        database.rollback();
        run.deleted = deletedBefore;
        run.anythingDeleted = false;
        run.endedAtOnce = true;
        return true;
    }
    // The changes become lasting only here, so a full disk may first show up at this commit and is
    // handled like a file failure during the walk.
    try {
        database.commitTrans();
    } catch (const std::exception&) {
        return undoWhole(std::current_exception());
    }
    return true;
}
