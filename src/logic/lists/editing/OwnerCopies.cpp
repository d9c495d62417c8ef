/*
 * Copies the rows that belong to one owner to another: a product's replacements and seasonal
 * losses, an eater type's outputs and norms, a dish's ingredients, a plan day's dishes. A command
 * makes sure the source has rows, lets the user pick the target through the dialogs in
 * ownerCopyHooks(), and writes inside inTransaction, so a failed copy leaves the target as it was.
 * Except for outputs, the window is then moved to the target by showOwner. Picks made through
 * choose() are also left in appState().selectedId. The hooks have to be set before
 * InstallOwnerCopies runs, because it fills the command slots according to them.
 */
#include "logic/lists/editing/OwnerCopies.h"

#include "data/common/AppState.h"
#include "data/common/DbAccess.h"
#include "data/common/FailedAction.h"
#include "data/common/ListCatalogue.h"
#include "data/common/WindowCodes.h"
#include "logic/lists/ListOperations.h"
#include "logic/lists/editing/ListEditing.h"
#include "nutrition/SeasonalPeriod.h"
#include "platform/controls/ListViewControl.h"
#include "platform/core/Messages.h"
#include "platform/db/Database.h"
#include "platform/db/Recordset.h"

namespace {

using Which = ListWindow::Which;

// Runs `work` in one transaction; a failure rolls everything back and is reported.
bool inTransaction(const std::function<void(db::Database&)>& work)
{
    // With no database open, `work` is not called and the caller gets false without a message from
    // here.
    db::Database* database = currentDatabase();
    if (!database)
        return false;
    database->beginTrans();
    try {
        // Throwing is the only way for `work` to report failure. A plain return, even an early
        // one, counts as success and is committed.
        work(*database);
        database->commitTrans();
        return true;
    } catch (const std::exception& e) {
        try {
            // A failing rollback must not hide the first error, which is reported below.
            database->rollback();
        } catch (...) {
        }
        // The general warning appears only when tellFileFailure has not dealt with the error
        // itself.
        if (!FailedAction::tellFileFailure(e))
            Messages::warning(QStringLiteral("Копирование не выполнено, данные не изменены: ") + QString::fromUtf8(e.what()));
        return false;
    }
}

// Asks for a target; nullopt when cancelled or not chosen (the warning then shown).
std::optional<long long> choose(const QString& caption, const QString& listCaption, const ChoiceItems& items, long long preselect,
                                const QString& noChoice)
{
    const ChooseFromList& chooser = ownerCopyHooks().chooseFromList;
    // A missing dialog is treated like a cancelled one, so callers need only one check.
    if (!chooser)
        return std::nullopt;
    const std::optional<long long> chosen = chooser(caption, listCaption, items, preselect);
    if (!chosen)
        return std::nullopt;
    // The dialog has two ways of giving no target: nullopt for cancel, which stays silent, and -1
    // for confirming without a pick, which shows the caller's warning. Both reach the caller as
    // nullopt.
    if (*chosen == -1) {
        Messages::warning(noChoice);
        return std::nullopt;
    }
    // The pick is also shared through the application state. A command that asks twice leaves its
    // second answer there.
    appState().selectedId = *chosen;
    return chosen;
}

// Shows the owner's rows: the filter on the owner, the list reloaded, the row selected.
void showOwner(ListWindow& window, long long filterOwner, long long row)
{
    // An unset filter reads as -1 and so differs from every positive owner. An owner of 0 leaves
    // the filter alone, and the filter is not set again when it already shows the owner.
    if (filterOwner > 0 && window.filterKey(0).value_or(-1) != filterOwner)
        window.chooseFilterKey(0, static_cast<int>(filterOwner));
    window.ref();
    // The row can be selected only after the reload, when the copied data is in the list. Callers
    // pass 0 when no particular row should be selected.
    if (row > 0)
        window.selectRowById(row);
}

// Stored months count from 0, so 0 becomes "01", 8 becomes "09" and 11 becomes "12".
QString twoDigits(int month) { return QStringLiteral("%1").arg(month + 1, 2, 10, QLatin1Char('0')); }

}  // namespace

OwnerCopyHooks& ownerCopyHooks()
{
    // One shared instance, created on the first call; hooks set through the returned reference are
    // seen by all commands here.
    static OwnerCopyHooks hooks;
    return hooks;
}

// Builds the text and id pairs for a choice dialog, in the order of the query. A database error is
// not reported: the caller gets the items read up to then, which may be none.
ChoiceItems ChoiceItemsOf(const QString& sql, const QString& textField, const QString& idField, const std::vector<QVariant>& params)
{
    ChoiceItems items;
    db::Database* database = currentDatabase();
    if (!database)
        return items;
    try {
        auto rs = database->openRecordset(sql, db::RecordsetType::Snapshot, params);
        for (; !rs->eof(); rs->moveNext())
            items << std::make_pair(rs->value(textField).toString(), rs->value(idField).toLongLong());
    } catch (const std::exception&) {
    }
    return items;
}

// Adds the selected product's replacements to another product. Rows the target already has are
// kept, so this extends its list and does not replace it.
void CopyReplacementsToProduct(ListWindow& window)
{
    const long long source = window.selectedId(Which::Master);
    if (source < 1)
        return;
    if (DbRecordCount(QStringLiteral("select * from replace where id_product=?;"), {source}) == 0) {
        Messages::warning(QStringLiteral("Нет строк для копирования!"));
        return;
    }
    const auto target = choose(QStringLiteral("Выберите продукт, в который копировать..."), QStringLiteral("Выберите продукт:"),
                               ChoiceItemsOf(QStringLiteral("select * from products where id<>? order by pname;"),
                                             QStringLiteral("pname"), QStringLiteral("id"), {source}),
                               -1, QStringLiteral("Не был выбран продукт. Копирование невозможно."));
    if (!target)
        return;
    int copied = 0;
    // The count returned by execute decides whether anything is shown afterwards. If source 10 has
    // replacements 20, 30 and 40, and target 20 already has 30, only 40 is inserted: 20 would
    // replace itself and 30 is there already.
    const bool done = inTransaction([&](db::Database& database) {
        // Rows the target already has, and the target itself as its own replacement, are left out.
        copied = static_cast<int>(database.execute(
            QStringLiteral(
                "INSERT INTO replace (id_product, id_product_replace, pr_weight, repl_weight) SELECT ?, r.id_product_replace, "
                "r.pr_weight, r.repl_weight FROM replace AS r WHERE r.id_product=? AND r.id_product_replace<>? AND "
                "r.id_product_replace NOT IN (SELECT t.id_product_replace FROM replace AS t WHERE t.id_product=?) ORDER BY r.id;"),
            {*target, source, *target, *target}));
    });
    // When nothing was inserted, the window stays on the source product and no success message
    // appears.
    if (!done || copied == 0)
        return;
    Messages::info(QStringLiteral("Копирование выполнено! Скопировано продуктов-заменителей - %1.").arg(copied));
    // The filter has to show the target's product group before the target can be selected. The
    // leading zero makes a missing group 0, which showOwner takes as "keep the filter".
    const long long group = (QStringLiteral("0")
                             + DbLookupValue(QStringLiteral("select * from products where id=?;"), QStringLiteral("id_product_group"),
                                             {*target})
                                   .toString())
                                .toLongLong();
    showOwner(window, group, *target);
}

// Replaces all outputs of one eater type with those of another. Both types are asked for, so the
// window's selection plays no part and the window is not reloaded.
void CopyOutputsToEaterType(ListWindow& window)
{
    const QString noChoice = QStringLiteral("Не был выбран тип довольствующегося. Копирование невозможно.");
    // The join with `output` offers only types that have outputs, so the source needs no check for
    // being empty. Types with status 0 are left out here and in the target list.
    const auto source = choose(QStringLiteral("Выберите тип из которого копировать"), QStringLiteral("Выберите тип довольствующегося:"),
                               ChoiceItemsOf(QStringLiteral("select distinct id_type_eating,shname from output, type_eating where not "
                                                            "type_eating.status = 0 and output.id_type_eating=type_eating.id"),
                                             QStringLiteral("shname"), QStringLiteral("id_type_eating")),
                               -1, noChoice);
    if (!source)
        return;
    // The source is excluded from the targets. This matters because the target's rows are deleted
    // before the copy, and choosing the same type would leave nothing to copy.
    const auto target = choose(QStringLiteral("Выберите тип довольствующегося куда копировать выходы"), QStringLiteral("Выберите тип довольствующегося:"),
                               ChoiceItemsOf(QStringLiteral("select * from type_eating where not type_eating.status = 0 and id<>?;"),
                                             QStringLiteral("shname"), QStringLiteral("id"), {*source}),
                               -1, noChoice);
    if (!target)
        return;
    const bool filled = DbRecordCount(QStringLiteral("select * from output where id_type_eating=?;"), {*target}) > 0;
    // The question comes up only when the target has outputs that would be lost; any answer but
    // Yes stops here.
    if (filled
        && Messages::show(QStringLiteral("У выбранного типа довольствующегося, в который будем копировать выходы, данные уже заполнены. "
                                         "Продолжить копирование?"),
                          MsgIcon::Question, MsgButtons::YesNo, MsgAnswer::Yes)
            != MsgAnswer::Yes)
        return;
    // Deleting and inserting share one transaction, so if the insert fails the target gets its old
    // outputs back.
    const bool done = inTransaction([&](db::Database& database) {
        database.execute(QStringLiteral("DELETE FROM output WHERE output.id_type_eating=?;"), {*target});
        database.execute(
            QStringLiteral("INSERT INTO output (id_card_recipe, output1, output2, output3, id_type_eating) SELECT id_card_recipe, "
                           "output1, output2, output3, ? FROM output WHERE id_type_eating=? ORDER BY id;"),
            {*target, *source});
    });
    if (done)
        Messages::info(QStringLiteral("Копирование выполнено успешно!"));
    (void)window;
}

// Copies the norms of `source`, together with their meal lines, to a chosen eater type. The source
// comes from the caller, not from the window.
void CopyNormsToEaterType(ListWindow& window, long long source)
{
    if (DbRecordCount(QStringLiteral("select * from norms where id_type_eating=?;"), {source}) == 0) {
        const QString name = DbLookupValue(QStringLiteral("select * from type_eating where id=?;"), QStringLiteral("shname"),
                                           {source}).toString();
        Messages::warning(QStringLiteral("У выбранного типа довольствующихся \"") + name + QStringLiteral("\" нет данных о нормах. Копирование невозможно."));
        return;
    }
    const auto target = choose(QStringLiteral("Выберите тип довольствующегося куда копировать нормы"), QStringLiteral("Выберите тип довольствующегося:"),
                               ChoiceItemsOf(QStringLiteral("select * from type_eating where id<>? and not status=0;"),
                                             QStringLiteral("shname"), QStringLiteral("id"), {source}),
                               -1, QStringLiteral("Не был выбран тип довольствующегося. Копирование невозможно."));
    if (!target)
        return;
    // Stays false when the target has no norms or the user answers No. The copy then only adds
    // products the target lacks; Yes clears the target first.
    bool replace = false;
    if (DbRecordCount(QStringLiteral("select * from norms where id_type_eating=?;"), {*target}) > 0)
        replace = Messages::show(QStringLiteral("В выбранном типе довольствующихся уже введены данные о нормах. \"Да\" - заменить данные, "
                                                "\"Нет\" - дозаписать данные."),
                                 MsgIcon::Question, MsgButtons::YesNo, MsgAnswer::Yes)
            == MsgAnswer::Yes;
    const bool done = inTransaction([&](db::Database& database) {
        if (replace) {
            // The meal lines are found through the norms they belong to, so they have to be
            // deleted before those norms.
            database.execute(QStringLiteral("DELETE FROM NORMS_POINT WHERE id_norms IN (SELECT n.id FROM norms AS n WHERE n.id_type_eating=?);"),
                             {*target});
            database.execute(QStringLiteral("DELETE FROM norms WHERE id_type_eating=?;"), {*target});
        }
        auto rows = database.openRecordset(QStringLiteral("select * from norms where id_type_eating=? order by id;"),
                                           db::RecordsetType::Snapshot, {source});
        auto norms = database.openRecordset(QStringLiteral("norms"));
        auto points = database.openRecordset(QStringLiteral("NORMS_POINT"));
        for (; !rows->eof(); rows->moveNext()) {
            const QVariant product = rows->value(QStringLiteral("id_product"));
            // A product the target already has keeps its own norm and meal lines. If the source
            // has products 5 and 8 and the target has 5, only 8 is added. After a replacement the
            // target starts out empty.
            auto have = database.openRecordset(QStringLiteral("select id from norms where id_product=? and id_type_eating=?;"),
                                               db::RecordsetType::Snapshot, {product.toLongLong(), *target});
            if (!have->eof())
                continue;
            norms->addNew();
            norms->setValue(QStringLiteral("id_type_eating"), *target);
            norms->setValue(QStringLiteral("norm"), rows->value(QStringLiteral("norm")));
            norms->setValue(QStringLiteral("id_product"), product);
            norms->setValue(QStringLiteral("gname"), rows->value(QStringLiteral("gname")));
            // The new norm's id is taken while the added row is still being edited, because the
            // meal lines below must refer to it and not to the source norm.
            const QVariant key = norms->value(QStringLiteral("id"));
            norms->update();
            // The lines are looked up by the source norm's id and written with the new key, so the
            // source's own lines stay untouched.
            auto meals = database.openRecordset(QStringLiteral("select * from norms_point where id_norms=? order by IDNP;"),
                                                db::RecordsetType::Snapshot,
                                                {rows->value(QStringLiteral("id")).toLongLong()});
            for (; !meals->eof(); meals->moveNext()) {
                points->addNew();
                points->setValue(QStringLiteral("id_eating"), meals->value(QStringLiteral("id_eating")));
                points->setValue(QStringLiteral("kol"), meals->value(QStringLiteral("kol")));
                points->setValue(QStringLiteral("id_norms"), key);
                points->update();
            }
        }
    });
    if (!done)
        return;
    Messages::info(QStringLiteral("Копирование выполнено."));
    // Only the filter moves to the target type; 0 means no row is selected.
    showOwner(window, *target, 0);
}

// Copies seasonal loss periods from the product given by seasonalCopyProductId(), not from the
// list selection, and leaves out periods the target already covers with a percentage of its own.
void CopySeasonalLossesToProduct(ListWindow& window)
{
    const long long source = seasonalCopyProductId();
    if (DbRecordCount(QStringLiteral("select * from sezon where id_product=?;"), {source}) == 0) {
        const QString name = DbLookupValue(QStringLiteral("select * from products where id=?;"), QStringLiteral("pname"),
                                           {source}).toString();
        Messages::warning(QStringLiteral("У выбранного продукта \"") + name + QStringLiteral("\" нет данных о сезонности. Копирование невозможно."));
        return;
    }
    const auto target = choose(QStringLiteral("Выберите продукт, в который копировать..."), QStringLiteral("Выберите продукт:"),
                               ChoiceItemsOf(QStringLiteral("select * from products where id<>? order by pname;"),
                                             QStringLiteral("pname"), QStringLiteral("id"), {source}),
                               -1, QStringLiteral("Не был выбран продукт. Копирование невозможно."));
    if (!target)
        return;
    const QString targetName =
        DbLookupValue(QStringLiteral("select * from products where id=?;"), QStringLiteral("pname"), {*target}).toString();
    // Notes about skipped periods are gathered here and shown after the commit, so no message box
    // holds the transaction open and none appears when the copy fails.
    QStringList skipped;
    int copied = 0;
    const bool done = inTransaction([&](db::Database& database) {
        // The target's periods are read once, before anything is added. Source periods are
        // therefore compared only with what the target had at the start, not with each other's
        // copies.
        QList<SeasonalPeriod> existing;
        auto have = database.openRecordset(QStringLiteral("select * from sezon where id_product=?;"), db::RecordsetType::Snapshot,
                                           {*target});
        for (; !have->eof(); have->moveNext())
            existing << SeasonalPeriod::fromStored(have->value(QStringLiteral("MES_N")).toInt(), have->value(QStringLiteral("MES_O")).toInt());
        auto rows = database.openRecordset(QStringLiteral("select * from sezon where id_product=? order by idSEZ;"),
                                           db::RecordsetType::Snapshot, {source});
        auto table = database.openRecordset(QStringLiteral("SEZON"));
        for (; !rows->eof(); rows->moveNext()) {
            const int firstMonth = rows->value(QStringLiteral("MES_N")).toInt();
            const int lastMonth = rows->value(QStringLiteral("MES_O")).toInt();
            const SeasonalPeriod period = SeasonalPeriod::fromStored(firstMonth, lastMonth);
            // A target period lying within the source period's months keeps the target's percentage.
            const bool inside = std::any_of(existing.begin(), existing.end(), [&period](const SeasonalPeriod& p) {
                // Only months are compared, and empty periods block nothing. For a source period
                // over months 3 to 6, a target period over 4 to 5 lies inside and the source row
                // is skipped; one over 2 to 5 starts earlier, so the row is copied.
                return !p.isEmpty() && p.firstMonth >= period.firstMonth && p.lastMonth <= period.lastMonth;
            });
            if (inside) {
                // The months go through twoDigits because they are stored from 0: day 1 with
                // stored month 8 is shown as "1.09".
                skipped << QStringLiteral("Процент сезонных отходов ") + rows->value(QStringLiteral("PROZ")).toString() + QStringLiteral("% на период с ")
                        + rows->value(QStringLiteral("DAY_N")).toString() + QStringLiteral(".") + twoDigits(firstMonth) + QStringLiteral(" по ")
                        + rows->value(QStringLiteral("DAY_O")).toString() + QStringLiteral(".") + twoDigits(lastMonth)
                        + QStringLiteral(" не будет скопирован, так как в продукте \"") + targetName + QStringLiteral("\" уже добавлен процент.");
                continue;
            }
            table->addNew();
            table->setValue(QStringLiteral("id_PRODUCT"), *target);
            for (const char* field : {"DAY_N", "MES_N", "DAY_O", "MES_O", "PROZ"})
                table->setValue(QString::fromLatin1(field), rows->value(QString::fromLatin1(field)));
            table->update();
            ++copied;
        }
    });
    if (!done)
        return;
    // These notes are shown even when every period was skipped; in that case the command ends
    // below without a success message or reload.
    for (const QString& text : skipped)
        Messages::info(text);
    if (copied == 0)
        return;
    Messages::info(QStringLiteral("Копирование выполнено."));
    showOwner(window, *target, 0);
}

// Serves two windows. In the recipes window it copies a dish's ingredients to another dish;
// otherwise it copies the dishes of a plan day to another day. The two paths share only the source
// id taken from the master list.
void CopyRecipeOrPlanDay(ListWindow& window)
{
    AppState& s = appState();
    const long long source = window.selectedId(Which::Master);
    if (window.ownWindowCode() == KindRecipes) {
        if (DbRecordCount(QStringLiteral("select * from recipes where id_card_recipes=?;"), {source}) == 0 || source < 1) {
            Messages::warning(QStringLiteral("На выбранное блюдо нет данных. Копирование невозможно."));
            return;
        }
        const ChooseCopyTarget& chooser = ownerCopyHooks().chooseCopyTarget;
        if (!chooser)
            return;
        // Starts as the category shown in the filter and is handed to the dialog. Its value after
        // the loop is what gets remembered and used to show the target dish.
        long long category = window.filterKey(0).value_or(0);
        std::optional<long long> card;
        // Asks again while the user picks the source dish itself. Cancelling leaves the command,
        // and any other answer leaves the loop.
        for (;;) {
            card = chooser(window.filterKey(0).value_or(0), source, category);
            if (!card)
                return;
            if (*card != source)
                break;
            Messages::warning(QStringLiteral("Невозможно копировать ингредиенты блюда самого в себя. Выберите другое блюдо куда копировать."));
        }
        // Confirmed without a dish: nothing to copy into.
        if (*card < 1)
            return;
        const bool done = inTransaction([&](db::Database& database) {
            // The order puts each main row directly before its dependent rows, which the loop
            // below relies on. Main row 12 sorts as 12.00, row 15 belonging to it as 12.1215, and
            // main row 13 as 13.00, giving 12, 15, 13.
            auto rows = database.openRecordset(QStringLiteral("select * from recipes where id_card_recipes=? order by val(iif(id_maincard<>0,"
                                                              "id_maincard & \".\" & id_maincard & id, id & \".00\"));"),
                                               db::RecordsetType::Snapshot, {source});
            auto table = database.openRecordset(QStringLiteral("recipes"));
            // Holds the new id of the latest main row copied; it is 0 until there is one.
            QVariant lastMain = 0;
            for (; !rows->eof(); rows->moveNext()) {
                // Variants and comments hang on a main row; the other rows are main rows
                // themselves.
                const bool dependent = rows->value(QStringLiteral("isVariant")).toInt() != 0 || rows->value(QStringLiteral("isComment")).toInt() != 0;
                table->addNew();
                table->setValue(QStringLiteral("id_card_recipes"), *card);
                for (const char* field : {"id_product", "brutto", "netto", "isComment", "isVariant", "comment", "isCard"})
                    table->setValue(QString::fromLatin1(field), rows->value(QString::fromLatin1(field)));
                // The source's main id means nothing in the target dish, so it is replaced by the
                // new one. If main row 12 is copied as 40, its variant 15 gets 40 here, while a
                // main row gets 0.
                table->setValue(QStringLiteral("id_MainCard"), dependent ? lastMain : QVariant(0));
                // Taken before update() ends the adding of the row, since later dependent rows
                // need this id.
                const QVariant key = table->value(QStringLiteral("id"));
                table->update();
                // Dependent rows must not change lastMain, or a second variant would hang on the
                // first and not on their common main row.
                if (!dependent)
                    lastMain = key;
            }
        });
        s.inputCategoryId = category;
        if (done)
            showOwner(window, category, *card);
        return;
    }
    // A plan day into another day of a menu type grouped the same way.
    if (source < 1 || DbRecordCount(QStringLiteral("select * from plan_menu where id_day=?;"), {source}) == 0) {
        Messages::warning(QStringLiteral("На выбранный день нет данных. Копирование невозможно."));
        return;
    }
    const long long menuType = window.filterKey(0).value_or(0);
    // A menu type without a status reads as "0" and gives 0, so it is handled like any status
    // other than 2 below.
    const long long status =
        (QStringLiteral("0") + DbLookupValue(QStringLiteral("select * from type_menu where id=?;"), QStringLiteral("status"),
                                             {menuType}).toString())
            .toLongLong();
    // Set before the statement for list 27 is built, as that call is given nothing but the list
    // number.
    s.documentTypeMenuStatus = status;
    const ListStatement otherTypes = FillListStatement(27);
    const ChoiceItems types =
        ChoiceItemsOf(otherTypes.sql, FillListSql(27, ListSqlShownField), FillListSql(27, ListSqlKeyField), otherTypes.params);
    // The current menu type is preselected, since another day of the same menu is a possible
    // target.
    const auto targetType = choose(QStringLiteral("Выберите план-меню куда копировать"), QStringLiteral("Выберите план-меню:"), types, menuType,
                                   QStringLiteral("Не был выбран план-меню. Копирование невозможно."));
    if (!targetType)
        return;
    // Leaving out the source day keeps a day from being copied onto itself when the same menu type
    // is chosen.
    const ChoiceItems days = ChoiceItemsOf(QStringLiteral("select * from days where id_type_menu=? and id<>? order by id;"),
                                           QStringLiteral("dname"), QStringLiteral("id"), {*targetType, source});
    // Reached when the chosen menu type has no day other than the source; an empty choice dialog
    // is not opened.
    if (days.isEmpty()) {
        Messages::warning(QStringLiteral("Не заполнен справочник \"Плановые дни\". Выбор планового дня невозможен."));
        return;
    }
    const auto day = choose(QStringLiteral("Выберите, в какой день копировать"), QStringLiteral("Выберите день из плана-меню:"), days, -1,
                            QStringLiteral("Не был выбран плановый день. Копирование невозможно."));
    if (!day)
        return;
    const bool done = inTransaction([&](db::Database& database) {
        // a day of a menu grouped by meals keeps each dish's meal; one grouped by categories has none
        const QString meal = status == 2 ? QStringLiteral("id_eating") : QStringLiteral("Null");
        // The dishes are added to those the target day already has; nothing is deleted. Only the
        // fixed column text chosen above goes in through arg, while the ids are bound as
        // parameters.
        database.execute(QStringLiteral("INSERT INTO plan_menu (id_day, id_eating, id_card_recipes, id_type_meal) SELECT ?, %1, "
                                        "id_card_recipes, id_type_meal FROM plan_menu WHERE id_day=? ORDER BY id;")
                             .arg(meal),
                         {*day, source});
    });
    // The menu type becomes the filter and the target day the selected row.
    if (done)
        showOwner(window, *targetType, *day);
}

// Looks at the hooks once, at the time of the call. A slot whose dialog is not set by then is left
// as it was, so setting the hook later has no effect on the slot.
void InstallOwnerCopies()
{
    ListOperations& op = listOperations();
    if (ownerCopyHooks().chooseFromList) {
        op.CopyReplacementsToProduct = CopyReplacementsToProduct;
        op.CopyOutputsToEaterType = CopyOutputsToEaterType;
        op.CopyNormsToEaterType = CopyNormsToEaterType;
        op.CopySeasonalLossesToProduct = CopySeasonalLossesToProduct;
    }
    // This slot depends only on the dish dialog. The plan day path uses the list dialog as well,
    // and without it choose() ends the command quietly.
    if (ownerCopyHooks().chooseCopyTarget)
        op.CopyDayOrRecipe = CopyRecipeOrPlanDay;
}
