// Reference-data packages: an archive as the user picks it, or one XML file of a package. The first
// byte of the input chooses: 0 the whole archive, 1 the products file, 2 the legal-act file, 3 the
// recipe collection (the byte is taken modulo 4; bit 2 chooses the school part). Every input is
// loaded inside a transaction that is then rolled back, so each starts from the same database.

#include "FuzzHarness.h"

#include "data/common/AppState.h"
#include "logic/exchange/PackageLoader.h"
#include "platform/db/Database.h"
#include "platform/zip/ZipArchive.h"

#include <cstdlib>

namespace {

const QStringList kReferenceBooks = {"vitamin", "products", "vitamin_quantity", "SEZON", "product_group", "ed_izmer", "eating",
                                     "type_culinary", "type_eating", "type_menu", "FNORMS", "FNORMS_VIT", "SOBBLUD", "norms",
                                     "NORMS_POINT", "replace", "RASPS_CALL", "card_recipes", "recipes", "output", "CARD_VITAMIN",
                                     "RECEPTUR", "type_meal", "days", "plan_menu"};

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
    g_database = fuzz::databaseTemplate(kReferenceBooks);
    // Closed before the database layer's own statics go away at exit.
    std::atexit([] { appState().currentDatabase.reset(); });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    const int kind = data[0] % 4;
    const bool kindergarten = (data[0] & 4) == 0;
    const QByteArray body(reinterpret_cast<const char*>(data + 1), qsizetype(size - 1));
    const QString archive = fuzz::workFolder() + QStringLiteral("/package.zip");
    static const char* const names[] = {nullptr, "Продукты.xml", "СанПиН 2.3-2.4.3590-20.xml", "Сборник технологических карт.xml"};
    if (kind == 0 ? !fuzz::writeFile(archive, body) : !ZipArchive::write(archive, {{QString::fromUtf8(names[kind]), body}}))
        return 0;
    db::Database& db = database();
    PackageLoadContext context;
    context.database = &db;
    context.unpackFolder = fuzz::workFolder() + QStringLiteral("/Tempp");
    context.fillPlanMenu = true;
    db.beginTrans();
    try {
        LoadReferencePackage(context, archive, kind == 2 && (data[0] & 8) ? QStringLiteral("СанПиН 2.3/2.4.3590-20") : QString(),
                             kindergarten);
        if (kind == 3 || kind == 0)
            PackageHasPlans(archive, context.unpackFolder);
    } catch (const std::exception&) {
        // A failure the loader let through is a fault as well, but not one this harness hunts.
    }
    try {
        db.rollback();
    } catch (const std::exception&) {
        // The transaction was lost: start again from a fresh copy.
        appState().currentDatabase.reset();
    }
    return 0;
}
