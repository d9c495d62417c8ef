/*
 * The four public starts differ only in the record they hand to one shared routine, which settles
 * the menu type, runs the checks that the record asks for and opens the analysis window. The
 * chosen menu type and the window code travel through the shared AppState, so both have to be in
 * place before the window is opened. The menu type comes from a replaceable chooser, by default
 * the program's own dialog, and the last choice is kept as a user setting to be offered first next
 * time. A failed check ends the start without a window.
 */
#include "logic/planning/AnalysisLaunchers.h"
#include "data/common/ManualChapters.h"
#include "platform/core/ManualHelp.h"

#include "data/common/ActionLog.h"
#include "data/common/AppState.h"
#include "data/common/DbAccess.h"
#include "data/common/ListCatalogue.h"
#include "data/common/MenuTypeSeasons.h"
#include "data/common/WindowCodes.h"
#include "data/common/WindowRouter.h"
#include "logic/planning/AnalysisRows.h"
#include "logic/planning/EaterTypeSeasons.h"
#include "platform/core/Messages.h"
#include "platform/core/Settings.h"
#include "platform/db/Database.h"
#include "platform/db/JetValue.h"
#include "platform/db/Recordset.h"
#include "data/common/MainWindowHost.h"
#include "platform/controls/ComboBoxControl.h"
#include "dialogs/InputCodes.h"
#include "dialogs/ReportParameterDialog.h"
#include "platform/db/StoredValue.h"

#include <cmath>
#include <exception>

namespace {

using db::stored::whole;

// The values are bound to the `?` marks of the statement in their order.
bool hasRow(const QString& sql, const std::vector<QVariant>& values = {})
{
    return DbRecordCount(sql, values) > 0;
}

// None also skips the offer to move eater types; the other two make that offer first and then look
// for the rows their own analysis is reckoned from.
enum class Check { None, Norms, Distribution };

// `onlyByMeals` matters only when the user is asked for a menu type. `startLine` is logged before
// the checks and `endLine` after the window call, so a refused start leaves a start line with no
// end line.
struct Launch {
    int code;
    bool onlyByMeals;
    QString startLine;
    QString endLine;
    Check check;
};

// The current menu type and the saved setting change only on success; an empty list, an absent
// chooser or a cancelled choice leaves both as they were. The window code, however, stays
// InputChooseFromList on these exits.
bool chooseMenuType(bool onlyByMeals)
{
    AppState& state = appState();
    state.windowCode = InputChooseFromList;
    const std::vector<MenuTypeChoiceItem> items = AnalysisMenuTypeItems(onlyByMeals);
    if (items.empty()) {
        Messages::warning(QStringLiteral("Не заполнен справочник \"Типы меню\". Анализ меню невозможен."));
        return false;
    }
    const MenuTypeChooser& chooser = analysisMenuTypeChooser();
    if (!chooser)
        return false;
    long long chosen = 0;
    // Cancelled, or confirmed without a chosen plan-menu: nothing is analysed.
    if (!chooser(QStringLiteral("Анализ плана-меню"), QStringLiteral("Выберите план-меню"), items,
                 AnalysisPreselectedIndex(items, GetSetting(QStringLiteral("User"), QStringLiteral("an"))), chosen))
        return false;
    state.currentTypeMenuId = chosen;
    SaveSetting(QStringLiteral("User"), QStringLiteral("an"), QString::number(chosen));
    return true;
}

// True when the distribution table has a row for at least one kind of eater type in this menu
// type; otherwise the user is warned here and the caller just stops.
bool distributionRowsExist(long long typeMenuId)
{
    QString condition;
    try {
        auto kinds = currentDatabase()->openRecordset(
            QStringLiteral("select distinct tip from type_eating where id_type_menu=?;"),
            db::RecordsetType::Snapshot, {typeMenuId});
        // Each distinct kind adds one alternative: `tip` 0 looks for vidTipDovl 0, any other value
        // for -1.
        for (; !kinds->eof(); kinds->moveNext())
            condition += whole(kinds->value(QStringLiteral("tip"))) == 0 ? QStringLiteral(" or vidTipDovl=0") : QStringLiteral(" or vidTipDovl=-1");
        CloseRecordset(kinds);
    } catch (const std::exception&) {
    }
    // Dropping three characters removes the leading " or". Kinds 0 and 1 give " or vidTipDovl=0 or
    // vidTipDovl=-1", which becomes " and ( vidTipDovl=0 or vidTipDovl=-1)". With no kind read the
    // condition stays empty, and any row of the join is enough.
    if (!condition.isEmpty())
        condition = QStringLiteral(" and (") + condition.mid(3) + QStringLiteral(")");
    if (hasRow(QStringLiteral("SELECT * from eating,rasps_call where eating.id=rasps_call.id_eating ") + condition +
               QStringLiteral(";")))
        return true;
    // Needed only for the wording of the warning: the first kind found decides between
    // kindergarten and school.
    const long long kind = whole(
        DbLookupValue(QStringLiteral("select distinct tip from type_eating where id_type_menu=?"), QStringLiteral("tip"),
                      {typeMenuId}));
    Messages::warning(QStringLiteral("Невозможно выполнить анализ распределения пищевых веществ и энергии плана-меню, так как "
                                     "справочник \"Распределение пищевых веществ и энергии\" не заполнен для типов "
                                     "довольствующихся") +
                      (kind == 0 ? QStringLiteral(" ДЕТСКОГО САДА") : QStringLiteral(" ШКОЛЫ")) + QStringLiteral("."));
    return false;
}

// The checks run from the general to the particular: a filled plan-menu, then attached eater
// types, then the data of the one analysis. Each failing step returns before the window is opened.
void launch(const Launch& l)
{
    AppState& state = appState();
    if (!state.analysisOnCurrentMenu && !chooseMenuType(l.onlyByMeals))
        return;
    WriteLog(l.startLine);
    // The caller's flag serves one start only. Without this reset the next start would skip the
    // chooser and silently reuse the current menu type.
    state.analysisOnCurrentMenu = false;
    // Has to follow the choice of the menu type, which leaves its own code in the same shared
    // field.
    state.windowCode = l.code;
    const long long typeMenuId = state.currentTypeMenuId;
    // The join needs a dish line on a day, so a menu type that has days but no dishes on them
    // counts as not filled.
    if (!hasRow(QStringLiteral("SELECT * from plan_menu, days where plan_menu.id_day=days.id and days.id_type_menu=?;"), {typeMenuId})) {
        Messages::warning(QStringLiteral("Невозможно выполнить анализ, так как выбранное Вами план-меню не заполнено."));
        return;
    }
    // A plan-menu of a season its part's eater types are not attached to serves nobody: the analyses
    // by eater type say which menu they belong to and offer to move them here.
    if (l.check != Check::None && !OfferEaterTypesForMenuType(typeMenuId))
        return;
    // One norm with a product set, for one eater type of this menu type whose status is not 0, is
    // enough to go on.
    if (l.check == Check::Norms &&
        !hasRow(QStringLiteral("SELECT * from type_eating,norms where not type_eating.status=0 and "
                               "type_eating.id=norms.id_type_eating and type_eating.id_type_menu= ? and id_product<>0;"),
                {typeMenuId})) {
        Messages::warning(QStringLiteral("Невозможно выполнить анализ плана-меню, так как на выбранный Вами тип меню не "
                                         "введены нормы питания."));
        return;
    }
    if (l.check == Check::Distribution && !distributionRowsExist(typeMenuId))
        return;
    OpenReferenceWindow(false);
    WriteLog(l.endLine);
}

}  // namespace

namespace {

// The program's chooser dialog in its one-list layout.
bool chooseInDialog(const QString& caption, const QString& frameCaption, const std::vector<MenuTypeChoiceItem>& items,
                    int preselected, long long& chosenId)
{
    AppState& state = appState();
    state.windowCode = InputChooseFromList;
    MainWindowHost* host = MainWindowHost::instance();
    ReportParameterDialog dialog(host ? host->mainWidget() : nullptr);
    ManualHelp::setChapter(&dialog, ManualChapters::Analyses);
    for (const MenuTypeChoiceItem& item : items) {
        dialog.listCombo->addItem(item.text);
        // The key goes to the item just added, which is the last one; it carries the menu type's
        // id back from the list.
        dialog.listCombo->setItemKey(dialog.listCombo->count() - 1, static_cast<int>(item.id));
    }
    dialog.listCombo->setCurrentIndex(preselected);
    dialog.prepareChooser(caption, frameCaption);
    // The result is shared between dialogs, so it is cleared before this one runs; a value left by
    // an earlier dialog would otherwise turn a cancel into a confirmation.
    state.dialogResult = 0;
    dialog.exec();
    if (!state.dialogResult)
        return false;
    // Confirmed without a plan-menu chosen: nothing to analyse.
    long long key = 0;
    if (!ReportParameterDialog::chosenKey(dialog.listCombo, key))
        return false;
    chosenId = key;
    return true;
}

}  // namespace

// Returned by reference, so assigning to the result replaces the chooser for all later starts. An
// empty function makes a start that has to ask end without a message.
MenuTypeChooser& analysisMenuTypeChooser()
{
    static MenuTypeChooser chooser = chooseInDialog;
    return chooser;
}

// Both statements must deliver the columns `ttname` and `id`. A failure while reading keeps the
// items read so far, and a query that cannot be opened gives an empty list, just as an empty table
// does.
std::vector<MenuTypeChoiceItem> AnalysisMenuTypeItems(bool onlyByMeals)
{
    std::vector<MenuTypeChoiceItem> items;
    db::Database* database = currentDatabase();
    if (!database)
        return items;
    const QString sql = onlyByMeals
                            ? QStringLiteral("select *,") + MenuTypeNameWithSeasonSql() + QStringLiteral(" as ttname from type_menu where status=2;")
                            : FillListSql(ListMenuTypes, ListSqlQuery);
    try {
        auto rs = database->openRecordset(sql, db::RecordsetType::Snapshot);
        for (; !rs->eof(); rs->moveNext())
            items.push_back({AnalysisCellText(rs->value(QStringLiteral("ttname"))), whole(rs->value(QStringLiteral("id")))});
        CloseRecordset(rs);
    } catch (const std::exception&) {
    }
    return items;
}

int AnalysisPreselectedIndex(const std::vector<MenuTypeChoiceItem>& items, const QString& setting)
{
    if (items.empty())
        return -1;
    if (setting.isEmpty())
        return 0;
    // For ids 7 and 12 the setting "12" gives index 1. A setting that is not a number, or the id
    // of a menu type no longer offered, matches nothing, so the user has to choose.
    const std::optional<double> wanted = db::JetValue::textToNumber(setting);
    for (std::size_t i = 0; i < items.size(); ++i)
        if (wanted && static_cast<double>(items[i].id) == *wanted)
            return static_cast<int>(i);
    return -1;
}

void AnalyzePlanMenuNorms()
{
    launch({KindNormsAnalysis, false, QStringLiteral("Формирование анализа ПМ"), QStringLiteral("Окончание анализа ПМ"),
            Check::Norms});
}

// The one start that restricts the offered menu types to those formed by meals.
void AnalyzePlanMenuDistribution()
{
    launch({KindDistributionAnalysis, true,
            QStringLiteral("Формирование анализа ПМ распределения пищевых веществ и энергии"),
            QStringLiteral("Окончание анализа ПМ на колорийности"), Check::Distribution});
}

// Needs no norms, distribution or eater types: a filled plan-menu is enough, so no further check
// is asked for.
void AnalyzePlanMenuRepeats()
{
    launch({KindDishRepetitionAnalysis, false, QStringLiteral("Формирование анализа ПМ на повтор блюд"),
            QStringLiteral("Окончание анализа ПМ на повтор блюд"), Check::None});
}

void AnalyzePlanMenuProducts()
{
    launch({KindProductsByDishAnalysis, false, QStringLiteral("Формирование анализа ПМ продукты в блюдах"),
            QStringLiteral("Окончание анализа ПМ"), Check::None});
}
