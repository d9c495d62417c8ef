// Jet SQL through the database layer: the input is one statement as the program or a stored query
// could write it. It is translated and run against a database made by the program's own create and
// open calls, inside a transaction that is then rolled back; a statement giving rows has its first
// rows read.

#include "FuzzHarness.h"

#include "platform/db/Database.h"
#include "platform/db/Recordset.h"

#include <cstdlib>
#include <memory>

namespace {

QString g_template;
std::unique_ptr<db::Database> g_database;

db::Database& database()
{
    if (!g_database)
        g_database = fuzz::openCopy(g_template);
    return *g_database;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    fuzz::startQuietly(argc, *argv);
    g_template = fuzz::databaseTemplate({});
    // Closed before the database layer's own statics go away at exit.
    std::atexit([] { g_database.reset(); });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QString sql = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));
    db::Database& db = database();
    db.beginTrans();
    try {
        if (db.returnsRows(sql)) {
            auto rs = db.openRecordset(sql, db::RecordsetType::Snapshot);
            for (int i = 0; i < 200 && !rs->eof(); ++i) {
                for (int f = 0; f < rs->fieldCount() && f < 50; ++f)
                    rs->value(f).toString();
                rs->moveNext();
            }
        } else {
            db.execute(sql);
        }
    } catch (const std::exception&) {
        // A refused statement is an ordinary outcome.
    }
    try {
        db.rollback();
        if (db.transactionLevel() != 0)
            throw std::runtime_error("transaction left open");
    } catch (const std::exception&) {
        // The statement ended the transaction itself: start again from a fresh copy.
        g_database.reset();
    }
    return 0;
}
