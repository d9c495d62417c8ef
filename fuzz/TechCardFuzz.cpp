// Tech card files exchanged between kitchens: the input is the file as the user picks it for
// "Импорт технологических карт", read by the card file import. Each input is imported inside a
// transaction that is then rolled back, so each starts from the same database.

#include "FuzzHarness.h"

#include "data/common/AppState.h"
#include "logic/exchange/TechCardExchange.h"
#include "platform/db/Database.h"

#include <cstdlib>

namespace {

const QStringList kCardBooks = {"card_recipes", "recipes", "output", "CARD_VITAMIN", "RECEPTUR", "type_meal", "type_culinary",
                                "products", "vitamin_quantity", "SEZON", "product_group", "ed_izmer", "vitamin"};

QString g_database;

db::Database& database()
{
    if (!appState().currentDatabase)
        appState().currentDatabase = fuzz::openCopy(g_database);
    return *appState().currentDatabase;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    fuzz::startQuietly(argc, *argv);
    g_database = fuzz::databaseTemplate(kCardBooks);
    // Closed before the database layer's own statics go away at exit.
    std::atexit([] { appState().currentDatabase.reset(); });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QString file = fuzz::workFolder() + QStringLiteral("/Технологические карты.xml");
    if (!fuzz::writeFile(file, QByteArray(reinterpret_cast<const char*>(data), qsizetype(size))))
        return 0;
    db::Database& db = database();
    db.beginTrans();
    try {
        ImportTechCardsFile(db, file);
    } catch (const std::exception&) {
        // A failure the import let through is a fault as well, but not one this harness hunts.
    }
    try {
        db.rollback();
    } catch (const std::exception&) {
        // The transaction was lost: start again from a fresh copy.
        appState().currentDatabase.reset();
    }
    return 0;
}
