#include "shell/WorkTables.h"

#include "data/common/AppState.h"
#include "data/common/DbAccess.h"
#include "data/common/FailedAction.h"
#include "data/common/Transactions.h"
#include "platform/db/Database.h"

namespace {

void runIgnoringErrors(const QString& sql)
{
    db::Database* database = currentDatabase();
    if (!database)
        return;
    try {
        database->execute(sql);
    } catch (const std::exception&) {
    }
}

}  // namespace

void WorkTables::emptyOnUnload()
{
    db::Database* database = currentDatabase();
    if (!database)
        return;
    // Work tables that hold nothing (no menu-requirement worked in them) are left alone: the end writes
    // nothing for them. A file that cannot even be read for that has told of itself already.
    bool holding = false;
    try {
        for (const char* table : {"menutr1", "menutm1", "menutr_point1"})
            holding = holding
                      || database->lookupValue(QStringLiteral("select count(*) as n from %1").arg(QLatin1String(table)), QStringLiteral("n"))
                                 .value_or(0)
                                 .toLongLong()
                             > 0;
    } catch (const std::exception&) {
        return;
    }
    if (!holding)
        return;
    try {
        RunInTransaction(*database, [database] {
            database->execute(QStringLiteral("DELETE menutr1.* From menutr1;"));
            database->execute(QStringLiteral("DELETE menutm1.* From menutm1;"));
            database->execute(QStringLiteral("DELETE menutr_point1.* From menutr_point1;"));
        });
    } catch (const std::exception& error) {
        // A disk that refuses the commit leaves the work copies, which harm nothing and go at the next start.
        FailedAction::tellWorkTablesLeft(error);
    }
}

void WorkTables::ClearMenuRequirementWork()
{
    runIgnoringErrors(QStringLiteral("delete * from menutr_point1"));
    runIgnoringErrors(QStringLiteral("delete * from menutr1"));
    runIgnoringErrors(QStringLiteral("delete * from menutm1"));
}

void WorkTables::CopyStockToStorage1(const QString& sql, bool withReceipt)
{
    db::Database* database = currentDatabase();
    if (!database)
        return;
    std::unique_ptr<db::Recordset> source;
    std::unique_ptr<db::Recordset> target;
    try {
        source = database->openRecordset(sql);
    } catch (const std::exception&) {
        return;   // no source: nothing to copy
    }
    try {
        target = database->openRecordset(QStringLiteral("select * from storage1"));
    } catch (const std::exception&) {
        target.reset();
    }
    auto copy = [&](const QString& to, const QVariant& value) {
        try {
            target->setValue(to, value);
        } catch (const std::exception&) {
        }
    };
    auto from = [&](const QString& name) -> QVariant {
        try {
            return source->value(name);
        } catch (const std::exception&) {
            return QVariant();
        }
    };
    while (!source->eof()) {
        if (target) {
            try {
                target->addNew();
                copy(QStringLiteral("id_product"), from(QStringLiteral("id_product")));
                copy(QStringLiteral("quantity"), from(QStringLiteral("ost")));
                copy(QStringLiteral("date_realization"), from(QStringLiteral("date_realization")));
                copy(QStringLiteral("id_receipt"), withReceipt ? from(QStringLiteral("id_receipt")) : QVariant());
                copy(QStringLiteral("cost"), from(QStringLiteral("cost")));
                copy(QStringLiteral("id_ed_izmer"), from(QStringLiteral("ed_izmer.id")));
                copy(QStringLiteral("NDS"), from(QStringLiteral("NDS")));
                copy(QStringLiteral("status"), -1);
                copy(QStringLiteral("idss"), from(QStringLiteral("idss")));
                copy(QStringLiteral("rddate"), from(QStringLiteral("rdate22")));
                target->update();
            } catch (const std::exception&) {
                try {
                    target->cancelUpdate();
                } catch (const std::exception&) {
                }
            }
        }
        source->moveNext();
    }
    CloseRecordset(target);
    CloseRecordset(source);
}
