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
#include "platform/db/Recordset.h"
#include "logic/stock/menureq/SampleDocuments.h"

#include <QCryptographicHash>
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

BENCHMARK(Creation_Layer)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(3)->ComputeStatistics("min", bench::Minimum);
BENCHMARK(Creation_Raw)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(3)->ComputeStatistics("min", bench::Minimum);

// The data made in the run's folder and both sides checked to agree.
bool prepare(const QString& path)
{
    g_folder = QFileInfo(path).absolutePath();
    return samePackages();
}

}  // namespace

int main(int argc, char** argv)
{
    return bench::RunRatioBenchmarks(argc, argv, prepare, {bench::Pair("Creation", 1.5)});
}
