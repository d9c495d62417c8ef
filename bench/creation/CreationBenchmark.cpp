// Creating a complete new database with both shipped packages (schema, organisation row, packages,
// nutrient distribution, sample documents, final check) against loading the same two packages alone
// into a file made beforehand by the create and open calls, in one run. Before timing both are checked
// to hold the same packages. The two sides take turns, creation against load, and the ratio layer/raw is
// the median of the rounds' (goal: within 1.5); beside it the creation as the first of a program just
// started, the statement translations the process shares not yet made (for the load: forgotten after its
// file was made), under the same goal. Build with CMAKE_BUILD_TYPE=Release for meaningful figures.

#include "support/RatioBenchmark.h"
#include "support/TurnTiming.h"

#include "data/common/AppState.h"
#include "data/maintenance/NewDatabaseCreation.h"
#include "data/maintenance/OpenAndVerifyDatabase.h"
#include "logic/exchange/CollectionCatalogue.h"
#include "logic/exchange/NewDatabasePackages.h"
#include "platform/core/StatusReporter.h"
#include "platform/db/Database.h"
#include "platform/db/ProcessConnections.h"
#include "platform/db/Recordset.h"
#include "logic/stock/menureq/SampleDocuments.h"

#include <QCryptographicHash>
#include <QFile>
#include <QFileInfo>

namespace {

QString g_folder;

QString freshPath()
{
    static int n = 0;
    const QString path = g_folder + QStringLiteral("/new%1.db").arg(++n);
    QFile::remove(path);
    return path;
}

// Both parts take the shipped default collection, as a user who accepts the proposed choice.
bool chooseDefaultCollections()
{
    currentDatabase()->execute(QStringLiteral("UPDATE inf SET nazvSbornik = \"%1\", nazvSbornikSCH = \"%1\"").arg(kDefaultCollectionName));
    return true;
}

bool createLayer(const QString& path)
{
    NewDatabaseCreation::Hooks hooks;
    hooks.chooseCollection = &chooseDefaultCollections;
    hooks.askParameters = [](NewDatabaseAnswers& answers) {
        answers.fillPlanMenuSch = true;
        answers.sampleDocuments = true;
        return true;
    };
    SetNewDatabasePackageHooks(hooks);
    hooks.writeSampleDocuments = [] { return WriteSampleDocuments(SampleDocumentsDate(QDate::currentDate())); };
    NewDatabaseCreation creation(hooks, StatusReporter::current());
    return creation.run(path);
}

// The file made by the create and open calls, open as the working database with the collections chosen.
void prepareRaw(const QString& path)
{
    OpenAndVerifyDatabase(path, true);
    OpenAndVerifyDatabase(path, false);
    appState().currentDatabase = db::Database::open(path, true);
    chooseDefaultCollections();
}

void loadRaw()
{
    NewDatabaseAnswers answers;
    answers.fillPlanMenuSch = true;
    int counter = 1;
    currentDatabase()->beginTrans();
    LoadNewDatabasePackage(ChosenCollectionPackage(false), LegalActNameForCode(3, false), true, answers, counter);
    LoadNewDatabasePackage(ChosenCollectionPackage(true), LegalActNameForCode(3, true), false, answers, counter);
    currentDatabase()->commitTrans();
}

// The rows of the tables the packages fill: how many each table holds, and a digest of every column of
// every row, so that rows of the same number but other content differ too.
QString packageRows(const QString& path, QString* digest = nullptr)
{
    auto d = db::Database::open(path, true);
    QString rows;
    QCryptographicHash hash(QCryptographicHash::Sha1);
    for (const char* table : {"products", "product_group", "card_recipes", "recipes", "output", "vitamin_quantity", "card_vitamin", "norms"}) {
        long long count = 0;
        for (auto rs = d->openRecordset(QStringLiteral("select * from ") + QLatin1String(table) + QStringLiteral(" order by 1"),
                                        db::RecordsetType::Snapshot);
             !rs->eof(); rs->moveNext(), ++count)
            for (int c = 0; c < rs->fieldCount(); ++c)
                hash.addData((rs->value(c).toString() + QLatin1Char('|')).toUtf8());
        rows += QString::number(count) + QLatin1Char(' ');
    }
    if (digest)
        *digest = QString::fromLatin1(hash.result().toHex().left(12));
    return rows;
}

bool samePackages()
{
    const QString layerPath = freshPath(), rawPath = freshPath();
    if (!createLayer(layerPath))
        return false;
    appState().currentDatabase.reset();
    prepareRaw(rawPath);
    loadRaw();
    appState().currentDatabase.reset();
    QString layerDigest, rawDigest;
    const QString layer = packageRows(layerPath, &layerDigest), raw = packageRows(rawPath, &rawDigest);
    // Two files that both came out empty agree on nothing: the packages must have filled rows.
    long long filled = 0;
    for (const QString& count : layer.split(QLatin1Char(' '), Qt::SkipEmptyParts))
        filled += count.toLongLong();
    return bench::Agree("Creation", filled > 0 && layer == raw && layerDigest == rawDigest,
                        ("rows " + layer + "against " + raw + ", their content " + layerDigest + " against " + rawDigest).toStdString());
}

// A creation is a third of a second or more: one a run is work enough for the clock.
constexpr int CreationRuns = 9;
constexpr int CreationOpenings = 5;

// One creation of a new file, timed; `first`: as the first of the program, its translations not made.
void layerRun(bench::Stopwatch& watch, bool first, bool& done)
{
    const QString path = freshPath();
    if (first)
        db::forgetSharedTranslations();
    watch.start();
    done = createLayer(path) && done;
    watch.stop();
    appState().currentDatabase.reset();
    QFile::remove(path);
}

// The two packages loaded into a file made beforehand, timed; `first`: the translations the making of the
// file left forgotten before the load.
void rawRun(bench::Stopwatch& watch, bool first)
{
    const QString path = freshPath();
    prepareRaw(path);
    if (first)
        db::forgetSharedTranslations();
    watch.start();
    loadRaw();
    watch.stop();
    appState().currentDatabase->close();
    appState().currentDatabase.reset();
    QFile::remove(path);
}

bool creationInTurn()
{
    bool done = true;
    const bench::TurnSide layer{"Creation_Layer", [&](bench::Stopwatch& w) { layerRun(w, false, done); },
                                [&](bench::Stopwatch& w) { layerRun(w, true, done); }};
    const bench::TurnSide raw{"Creation_Raw", [](bench::Stopwatch& w) { rawRun(w, false); },
                              [](bench::Stopwatch& w) { rawRun(w, true); }};
    const auto [layerTimes, rawTimes] = bench::TimeInTurn(layer, raw, CreationRuns, CreationOpenings);
    if (!done)
        std::printf("%-16s a creation FAILED\n", "Creation");
    return bench::PrintGrowth("Creation", layerTimes, rawTimes, 1.5, "one creation") && done;
}

// The data made in the run's folder and both sides checked to agree.
bool prepare(const QString& path)
{
    g_folder = QFileInfo(path).absolutePath();
    return samePackages();
}

}  // namespace

int main(int argc, char** argv)
{
    return bench::RunBenchmarkProgram(argc, argv,
                                      {[](const QString& home) { return prepare(home + QStringLiteral("/revoded.db")); },
                                       [] { return creationInTurn() ? bench::Outcome::GoalsMet : bench::Outcome::GoalMissed; },
                                       [] { appState().currentDatabase.reset(); }});
}
