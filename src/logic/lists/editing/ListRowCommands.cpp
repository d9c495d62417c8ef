/*
 * Changes whole groups of rows for the list window: swapping neighbouring meals or plan days,
 * removing an eater type's norms, opening the category outputs and choosing the calculated
 * vitamins. The commands take their keys from the window's selection or first filter and, apart
 * from the outputs, which go through the record dialog, write to the database from here.
 * Multi-statement changes run in one transaction, so a failure leaves the old data in place. Once
 * the work is over, window.ref() reloads the lists. InstallListRowCommands puts the commands into
 * the slots of listOperations().
 */
#include "logic/lists/editing/ListRowCommands.h"

#include "data/common/AppState.h"
#include "data/common/DbAccess.h"
#include "data/common/FailedAction.h"
#include "data/common/WindowCodes.h"
#include "logic/lists/ListOperations.h"
#include "logic/lists/editing/ListEditing.h"
#include "nutrition/VitaminLists.h"
#include "platform/controls/ListViewControl.h"
#include "platform/core/Messages.h"
#include "platform/core/StatusReporter.h"
#include "platform/db/Database.h"
#include "platform/db/Recordset.h"
#include "dialogs/RecordDialogEntry.h"

namespace {

using Which = ListWindow::Which;

// A statement with the values of its `?` marks.
using Statement = std::pair<QString, db::SqlParams>;

// Executes the statements in the order given and keeps all of them or none. False means there was
// no database or something threw; in the second case the user has already been told, so callers
// just stop.
bool runInTransaction(const std::vector<Statement>& statements)
{
    db::Database* database = currentDatabase();
    if (!database)
        return false;
    database->beginTrans();
    try {
        for (const auto& [sql, params] : statements)
            database->execute(sql, params);
        database->commitTrans();
        return true;
    } catch (const std::exception& e) {
        try {
            // An error in the rollback itself is swallowed, so that the user still hears about the
            // failure that caused it.
            database->rollback();
        } catch (...) {
        }
        if (!FailedAction::tellFileFailure(e))
            Messages::warning(QStringLiteral("Изменения не сохранены: ") + QString::fromUtf8(e.what()));
        return false;
    }
}

}  // namespace

// The ids stay where they are while names and times cross over, and referring rows are turned to
// the other id. With Lunch as 3 and Dinner as 5, row 3 becomes Dinner, row 5 becomes Lunch, and a
// menu line that said 3 now says 5, so it still means Lunch.
bool ExchangeMeals(long long first, long long second)
{
    db::Database* database = currentDatabase();
    if (!database)
        return false;
    std::vector<Statement> statements;
    // The names and times change places; every row that names either meal follows its meal.
    for (const char* table : {"plan_menu", "menutr_point", "menutr_point1", "day_menu_point", "NORMS_POINT", "RASPS_CALL", "SOBBLUD"}) {
        const QString name = QString::fromLatin1(table);
        // An UPDATE on a table the database does not have would fail and roll back the whole
        // exchange.
        if (!database->hasTable(name))
            continue;
        // Both directions must happen in one statement. For 3 and 5, iif turns 3 into 5 and 5 into
        // 3; two separate updates would first merge the groups and then move both to the same id.
        statements.emplace_back(QStringLiteral("UPDATE %1 SET id_eating=iif(id_eating=?,?,?) WHERE id_eating=? OR id_eating=?;").arg(name),
                                db::SqlParams{first, second, first, first, second});
    }
    // Reading both rows first keeps the exchange independent of the engine's update order.
    auto rs = database->openRecordset(QStringLiteral("SELECT id, ename, [TIME] FROM eating WHERE id=? OR id=?;"),
                                      db::RecordsetType::Snapshot, {first, second});
    QVariant name[2], time[2];
    for (; !rs->eof(); rs->moveNext()) {
        // Slot 0 belongs to `first` and slot 1 to `second`, whatever order the rows arrive in.
        const int i = rs->value(0).toLongLong() == first ? 0 : 1;
        name[i] = rs->value(1);
        time[i] = rs->value(2);
    }
    rs.reset();
    database->beginTrans();
    try {
        for (int i = 0; i < 2; ++i) {
            auto row = database->openRecordset(QStringLiteral("SELECT * FROM eating WHERE id=?;"), db::RecordsetType::Dynaset,
                                               {i == 0 ? first : second});
            if (row->eof())
                continue;
            row->edit();
            // 1 - i picks the other meal's values: row 0 takes slot 1 and row 1 takes slot 0.
            row->setValue(QStringLiteral("ename"), name[1 - i]);
            row->setValue(QStringLiteral("TIME"), time[1 - i]);
            row->update();
        }
        for (const auto& [sql, params] : statements)
            database->execute(sql, params);
        database->commitTrans();
        return true;
    } catch (const std::exception& e) {
        try {
            database->rollback();
        } catch (...) {
        }
        if (!FailedAction::tellFileFailure(e))
            Messages::warning(QStringLiteral("Строка не перемещена: ") + QString::fromUtf8(e.what()));
        return false;
    }
}

void MoveListRow(ListWindow& window, int direction)
{
    const int code = window.ownWindowCode();
    if (code != KindMeals && code != KindPlanDays)
        return;
    ListViewControl& list = window.masterList();
    const int row = list.currentRow();
    // Rows count from 1. A current row is not enough: something must also be selected.
    if (row < 1 || row > list.rowCount() || list.selectedRows().isEmpty()) {
        Messages::warning(QStringLiteral("Не выделена строка. Сначала выделите строку, которую нужно переместить."));
        return;
    }
    const int neighbour = direction == 0 ? row - 1 : row + 1;
    // Moving row 1 up gives 0 and moving the last row down gives rowCount + 1; both end quietly.
    if (neighbour < 1 || neighbour > list.rowCount())
        return;
    const long long first = ListRowId(list, row), second = ListRowId(list, neighbour);
    bool moved = false;
    if (code == KindMeals) {
        moved = ExchangeMeals(first, second);
    } else {
        // Both names are read before either update, because the first update overwrites one of
        // them.
        const QVariant a = DbLookupValue(QStringLiteral("SELECT * FROM days WHERE id=?;"), QStringLiteral("dname"),
                                         {first});
        const QVariant b = DbLookupValue(QStringLiteral("SELECT * FROM days WHERE id=?;"), QStringLiteral("dname"),
                                         {second});
        // the names change places as texts: a day without a name takes an empty one
        const QString rename = QStringLiteral("UPDATE days SET dname=? WHERE id=?;");
        moved = runInTransaction({{rename, {b.toString(), first}}, {rename, {a.toString(), second}}});
    }
    if (!moved)
        return;
    window.ref();
    // The list is fetched again after the reload, and the row is capped in case the list became
    // shorter. The detail list is then refilled for the newly selected row.
    ListViewControl& after = window.masterList();
    after.setFocus();
    SelectListRow(after, std::min(neighbour, after.rowCount()));
    window.FillDetailList();
}

void DeleteEaterTypeNorms(ListWindow& window)
{
    // Without a chosen eater type there is nothing to delete, and the user is not asked.
    const std::optional<int> eater = window.filterKey(0);
    if (!eater)
        return;
    const QString name = DbLookupValue(QStringLiteral("select * from type_eating where id=?;"), QStringLiteral("shname"), {*eater}).toString();
    if (Messages::show(QStringLiteral("Удалить нормы для типа довольствующего  \"") + name
                           + QStringLiteral("\" полностью? Внимание: отменить удаление будет невозможно, все данные придется вводить заново. "
                                            "Продолжить?"),
                       MsgIcon::Question, MsgButtons::OkCancel, MsgAnswer::Ok)
        != MsgAnswer::Ok)
        return;
    StatusReporter::current().setStatusText(QStringLiteral("Идет удаление норм питания..."));
    // The meal lines go first, since they are found through their norms; once the norms were gone,
    // the subquery would match nothing.
    if (!runInTransaction({{QStringLiteral("DELETE FROM NORMS_POINT WHERE id_norms IN (SELECT n.id FROM norms AS n WHERE n.id_type_eating=?);"),
                            {*eater}},
                           {QStringLiteral("DELETE FROM norms WHERE id_type_eating=?;"), {*eater}}}))
        return;
    window.ref();
    if (window.masterList().currentRow() > 0)
        window.FillDetailList();
}

// The dialog hook takes no arguments, so the window code, eater type and category are put into the
// application state before it is called.
void CategoryOutputs(ListWindow& window)
{
    AppState& s = appState();
    s.windowCode = KindCategoryOutputs;
    ListViewControl& detail = window.detailList();
    const int row = detail.currentRow();
    if (row > 0) {
        // When column 3 of the current row is empty, the short name comes from the row below: for
        // row 4, column 2 of row 5.
        const QString shortName = detail.text(row, 3).isEmpty() ? detail.text(row + 1, 2) : detail.text(row, 2);
        // The leading zero turns a failed lookup into id 0, while "12" becomes "012" and still
        // reads as 12.
        s.outputsTypeEatingId = (QStringLiteral("0")
                                 + DbLookupValue(QStringLiteral("select * from type_eating where status=-1 and shname=?;"),
                                                 QStringLiteral("id"), {shortName})
                                       .toString())
                                    .toLongLong();
    }
    s.outputsComboId = window.filterKey(0).value_or(0);
    UnloadRecordDialog();
    if (listEditingHooks().showRecordDialog)
        listEditingHooks().showRecordDialog();
    window.ref();
}

void SwitchCalculationVitamins(ListWindow& window)
{
    const MsgAnswer answer = Messages::show(QStringLiteral("Включить в расчет все витамины? \"Да\" - все сразу витамины, \"Нет\" - витамины только по "
                                                           "выбранному СанПиН, \"Отмена\" - отменить."),
                                            MsgIcon::Question, MsgButtons::YesNoCancel, MsgAnswer::Yes);
    if (answer == MsgAnswer::Cancel)
        return;
    // Yes sets the flag on every vitamin; No leaves the choice to SelectCardVitamins for the
    // current newSanpin setting. Cancel has already returned without changing anything.
    if (answer == MsgAnswer::Yes)
        runInTransaction({{QStringLiteral("UPDATE vitamin SET ispcard=-1;"), {}}});
    else
        SelectCardVitamins(appState().newSanpin);
    window.ref();
}

void InstallListRowCommands()
{
    ListOperations& op = listOperations();
    op.MoveRow = MoveListRow;
    op.DeleteAllNorms = DeleteEaterTypeNorms;
    op.Выходы = CategoryOutputs;
    op.ВключитьВитаминыВсе = SwitchCalculationVitamins;
}
