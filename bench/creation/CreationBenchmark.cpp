// Creating a complete new database with both shipped packages (schema, organisation row, packages,
// nutrient distribution, sample documents, final check) against loading the same two packages alone
// into a file made beforehand by the create and open calls, in one run. Before timing both are checked
// to hold the same packages. The ratio layer/raw is printed (target: within 1.5). Build with CMAKE_BUILD_TYPE=Release for meaningful figures.

#include "support/RatioBenchmark.h"

#include "data/common/AppState.h"
#include "data/maintenance/NewDatabaseCreation.h"
#include "data/maintenance/OpenAndVerifyDatabase.h"
#include "logic/exchange/CollectionCatalogue.h"
#include "logic/exchange/NewDatabasePackages.h"
#include "platform/core/StatusReporter.h"
#include "platform/db/Database.h"
#include "logic/stock/menureq/SampleDocuments.h"

#include <QFile>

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

void Creation_Layer(benchmark::State& state)
{
    for (auto _ : state) {
        state.PauseTiming();
        const QString path = freshPath();
        state.ResumeTiming();
        if (!createLayer(path))
            state.SkipWithError("the creation failed");
    }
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

void Creation_Raw(benchmark::State& state)
{
    for (auto _ : state) {
        state.PauseTiming();
        prepareRaw(freshPath());
        state.ResumeTiming();
        loadRaw();
        state.PauseTiming();
        appState().currentDatabase->close();
        appState().currentDatabase.reset();
        state.ResumeTiming();
    }
}

// The rows of the tables the packages fill.
QString packageRows(const QString& path)
{
    auto d = db::Database::open(path, true);
    QString rows;
    for (const char* table : {"products", "product_group", "card_recipes", "recipes", "output", "vitamin_quantity", "card_vitamin", "norms"})
        rows += QString::number(d->openRecordset(QStringLiteral("select count(*) from ") + QLatin1String(table))->value(0).toLongLong())
                + QLatin1Char(' ');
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
    const QString layer = packageRows(layerPath), raw = packageRows(rawPath);
    return bench::Agree("Creation", layer == raw, ("rows " + layer + "against " + raw).toStdString());
}

BENCHMARK(Creation_Layer)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(3)->ComputeStatistics("min", bench::Minimum);
BENCHMARK(Creation_Raw)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(3)->ComputeStatistics("min", bench::Minimum);

}  // namespace

int main(int argc, char** argv)
{
    return bench::RunRatioBenchmarks(
        argc, argv,
        [](const QString& path) {
            g_folder = QFileInfo(path).absolutePath();
            return samePackages();
        },
        {bench::Pair("Creation", 1.5)});
}
