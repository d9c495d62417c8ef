// Loading a products file of 1,000 products and a recipe collection of 300 tech cards (5 rows and one
// output each) against inserting the same rows through the raw SQLite C API in one transaction, in one
// run. After the runs the ratio layer/raw is printed (target: within 3). Build with
// CMAKE_BUILD_TYPE=Release for meaningful figures.

#include "support/RatioBenchmark.h"

#include "data/common/AppState.h"
#include "data/maintenance/OpenAndVerifyDatabase.h"
#include "exchange/PackageLoader.h"
#include "platform/core/Messages.h"
#include "platform/db/Database.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <string>

namespace {

constexpr int Products = 1000;
constexpr int Cards = 300;
constexpr int RowsPerCard = 5;
QString g_template, g_work, g_products, g_collection;

QByteArray productsFile()
{
    QByteArray x = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<entities><ed_izmers><u><ename>кг</ename><koef>1000</koef></u></ed_izmers><products>";
    for (int i = 1; i <= Products; ++i)
        x += QStringLiteral("<p><pname>Продукт %1</pname><fat>1,5</fat><protein>2</protein><carbohyd>3</carbohyd><calories>40</calories>"
                            "<ename>кг</ename><products_group><pname>Группа %2</pname></products_group></p>")
                 .arg(i)
                 .arg(i % 20)
                 .toUtf8();
    return x + "</products></entities>";
}

QByteArray collectionFile()
{
    QByteArray x = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<entities><name>Сборник</name>";
    for (int c = 1; c <= Cards; ++c) {
        x += QStringLiteral("<recipe><name>Блюдо %1</name><number>%1</number><type>Гарниры</type>"
                            "<author><namev>Сборник</namev><namesh>С</namesh></author>"
                            "<weight><type>1-3</type><output1>150</output1></weight>")
                 .arg(c)
                 .toUtf8();
        for (int r = 0; r < RowsPerCard; ++r)
            x += QStringLiteral("<ingredient><name>Продукт %1</name><isCard>0</isCard><isComment>0</isComment><brutto>12,5</brutto>"
                                "<netto>10</netto></ingredient>")
                     .arg((c * RowsPerCard + r) % Products + 1)
                     .toUtf8();
        x += "</recipe>";
    }
    return x + "</entities>";
}

void freshCopy()
{
    QFile::remove(g_work);
    QFile::copy(g_template, g_work);
    QFile(g_work).setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
}

void LoadPackage_Layer(benchmark::State& state)
{
    for (auto _ : state) {
        state.PauseTiming();
        freshCopy();
        appState().currentDatabase = db::Database::open(g_work, true);
        PackageLoadContext context;
        context.database = appState().currentDatabase.get();
        state.ResumeTiming();
        ImportProductsFile(context, g_products);
        ImportRecipeCollectionFile(context, g_collection, true);
        state.PauseTiming();
        appState().currentDatabase->close();
        appState().currentDatabase.reset();
        state.ResumeTiming();
    }
}

void exec(sqlite3* db, const char* sql) { sqlite3_exec(db, sql, nullptr, nullptr, nullptr); }

void LoadPackage_Raw(benchmark::State& state)
{
    for (auto _ : state) {
        state.PauseTiming();
        freshCopy();
        sqlite3* db = nullptr;
        sqlite3_open(g_work.toUtf8().constData(), &db);
        state.ResumeTiming();
        exec(db, "BEGIN");
        exec(db, "INSERT INTO ed_izmer (ename, koef) VALUES ('кг', 1000)");
        sqlite3_stmt* group = nullptr;
        sqlite3_prepare_v2(db, "INSERT INTO product_group (pname) VALUES (?)", -1, &group, nullptr);
        for (int g = 0; g < 20; ++g) {
            const QByteArray name = QStringLiteral("Группа %1").arg(g).toUtf8();
            sqlite3_bind_text(group, 1, name.constData(), -1, SQLITE_TRANSIENT);
            sqlite3_step(group);
            sqlite3_reset(group);
        }
        sqlite3_finalize(group);
        sqlite3_stmt* product = nullptr;
        sqlite3_prepare_v2(db, "INSERT INTO products (PNAME, fat, protein, carbohyd, calories, id_ed_izmer, id_product_group) "
                               "VALUES (?, 1.5, 2, 3, 40, 1, ?)", -1, &product, nullptr);
        for (int i = 1; i <= Products; ++i) {
            const QByteArray name = QStringLiteral("Продукт %1").arg(i).toUtf8();
            sqlite3_bind_text(product, 1, name.constData(), -1, SQLITE_TRANSIENT);
            sqlite3_bind_int(product, 2, i % 20 + 1);
            sqlite3_step(product);
            sqlite3_reset(product);
        }
        sqlite3_finalize(product);
        exec(db, "INSERT INTO type_meal (tname) VALUES ('Гарниры')");
        exec(db, "INSERT INTO RECEPTUR (namev, namesh) VALUES ('Сборник', 'С')");
        sqlite3_stmt *card = nullptr, *row = nullptr, *output = nullptr;
        sqlite3_prepare_v2(db, "INSERT INTO card_recipes (cname, number, id_type_meal, id_receptur, ORGOC) VALUES (?, ?, 1, 1, ' ')", -1,
                           &card, nullptr);
        sqlite3_prepare_v2(db, "INSERT INTO recipes (id_card_recipes, id_product, brutto, netto) VALUES (?, ?, 12.5, 10)", -1, &row, nullptr);
        sqlite3_prepare_v2(db, "INSERT INTO output (id_card_recipe, id_type_eating, output1) VALUES (?, 1, 150)", -1, &output, nullptr);
        for (int c = 1; c <= Cards; ++c) {
            const QByteArray name = QStringLiteral("Блюдо %1").arg(c).toUtf8(), number = QByteArray::number(c);
            sqlite3_bind_text(card, 1, name.constData(), -1, SQLITE_TRANSIENT);
            sqlite3_bind_text(card, 2, number.constData(), -1, SQLITE_TRANSIENT);
            sqlite3_step(card);
            sqlite3_reset(card);
            const sqlite3_int64 id = sqlite3_last_insert_rowid(db);
            for (int r = 0; r < RowsPerCard; ++r) {
                sqlite3_bind_int64(row, 1, id);
                sqlite3_bind_int(row, 2, (c * RowsPerCard + r) % Products + 1);
                sqlite3_step(row);
                sqlite3_reset(row);
            }
            sqlite3_bind_int64(output, 1, id);
            sqlite3_step(output);
            sqlite3_reset(output);
        }
        sqlite3_finalize(card);
        sqlite3_finalize(row);
        sqlite3_finalize(output);
        exec(db, "COMMIT");
        state.PauseTiming();
        sqlite3_close(db);
        state.ResumeTiming();
    }
}

BENCHMARK(LoadPackage_Layer)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(3)->ComputeStatistics("min", bench::Minimum);
BENCHMARK(LoadPackage_Raw)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(3)->ComputeStatistics("min", bench::Minimum);

bool prepare(const QString& folder)
{
    const QDir home(folder);
    g_template = home.filePath(QStringLiteral("template.db"));
    g_work = home.filePath(QStringLiteral("work.db"));
    if (!OpenAndVerifyDatabase(g_template, true) || !OpenAndVerifyDatabase(g_template, false))
        return false;
    {
        auto d = db::Database::open(g_template, true);
        d->beginTrans();
        for (const char* table : {"vitamin", "products", "vitamin_quantity", "SEZON", "product_group", "ed_izmer", "eating",
                                  "type_culinary", "card_recipes", "recipes", "output", "CARD_VITAMIN", "RECEPTUR", "type_meal",
                                  "type_eating", "type_menu"})
            d->execute(QStringLiteral("DELETE FROM ") + QString::fromLatin1(table));
        d->execute(QStringLiteral("INSERT INTO type_eating (id, shname, ename) VALUES (1, \"1-3\", \"Ясли\")"));
        d->commitTrans();
        d->close();
    }
    g_products = home.filePath(QStringLiteral("Продукты.xml"));
    g_collection = home.filePath(QStringLiteral("Сборник.xml"));
    QFile p(g_products), c(g_collection);
    return p.open(QIODevice::WriteOnly) && p.write(productsFile()) > 0 && c.open(QIODevice::WriteOnly) && c.write(collectionFile()) > 0;
}

}  // namespace

int main(int argc, char** argv)
{
    return bench::RunRatioBenchmarks(
        argc, argv, [](const QString& path) { return prepare(QFileInfo(path).absolutePath()); }, {"LoadPackage"});
}
