// The store document writes against the raw SQLite C API doing the same writes and balance query, in
// one run: copying a receipt of 200 lines, executing an expense of 200 lines with its balance check and
// total, and writing off 200 expired batches. After the runs the ratio layer/raw is printed for each
// (target: within 2). Build with CMAKE_BUILD_TYPE=Release for meaningful figures.

#include "data/common/AppState.h"
#include "data/maintenance/OpenAndVerifyDatabase.h"
#include "platform/db/Database.h"
#include "store/DocumentCopy.h"
#include "store/ExpiredWriteOff.h"
#include "store/HeaderForm.h"
#include "store/OkCommand.h"
#include "store/StoreDocumentState.h"
#include "support/RatioBenchmark.h"
#include "support/RawSql.h"

#include <sqlite3.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

constexpr int Lines = 200;
QString g_path;
long long g_receipt = 0;   // an approved receipt of 200 batches
long long g_expense = 0;   // a draft expense of 200 lines on them
QDate g_today;

// Header fields held as plain values: number, date, time.
class BenchForm : public HeaderForm {
public:
    QString number = QStringLiteral("1");
    QDate date;
    QString text(int f) const override { return f == 0 ? number : QString(); }
    void setText(int f, const QString& t) override
    {
        if (f == 0)
            number = t;
    }
    QVariant chosenKey(int) const override { return QVariant(); }
    bool chooseTypedItem(int) override { return false; }
    QStringList items(int) const override { return {}; }
    int chosenIndex(int) const override { return -1; }
    void insertFirstItem(int, const QString&) override {}
    void replaceItem(int, int, const QString&) override {}
    void choose(int, int) override {}
    bool checked(int) const override { return false; }
    QDateTime dateTime(int f) const override
    {
        if (f == 1)
            return QDateTime(date, QTime(0, 0), Qt::UTC);
        return QDateTime(QDate(1899, 12, 30), QTime(9, 0), Qt::UTC);
    }
    QString memoKeys(int) const override { return {}; }
    QString comment() const override { return {}; }
    void focus(int) override {}
};

db::Database& database() { return *appState().currentDatabase; }

void rawBalance(sqlite3* h, const std::string& batchFilter)
{
    for (const std::string& sql : std::vector<std::string>{
         "SELECT s.id, s.quantity FROM storage s LEFT JOIN receipt r ON s.id_receipt=r.id WHERE (CASE WHEN s.status=-1 "
          "THEN s.status ELSE r.status END)=-1 AND s.IDSS IN (SELECT IDSS FROM STORAGES) " + batchFilter,
          "SELECT l.id_storage, sum(l.quantity) FROM expense l JOIN expence_docum d ON l.id_expence_docum=d.id WHERE "
          "d.status=-1 GROUP BY l.id_storage",
          "SELECT l.id_storage, sum(l.quantity) FROM spisanie_point l JOIN spisanie d ON l.id_spisanie=d.id WHERE "
          "d.status=-1 GROUP BY l.id_storage"}) {
        sqlite3_stmt* st = nullptr;
        sqlite3_prepare_v2(h, sql.c_str(), -1, &st, nullptr);
        while (sqlite3_step(st) == SQLITE_ROW)
            benchmark::DoNotOptimize(sqlite3_column_double(st, 1));
        sqlite3_finalize(st);
    }
}

// The raw work runs on a second connection to the same file, with the layer's connection closed.
template <class Work>
void withRaw(benchmark::State& state, Work work)
{
    appState().currentDatabase.reset();
    sqlite3* h = nullptr;
    sqlite3_open_v2(g_path.toUtf8().constData(), &h, SQLITE_OPEN_READWRITE, nullptr);
    for (auto _ : state)
        work(h);
    sqlite3_close(h);
    appState().currentDatabase = db::Database::open(g_path, true);
}

void CopyReceipt_Layer(benchmark::State& state)
{
    for (auto _ : state) {
        StoreDocumentState s;
        s.code = 24;
        s.copyRecord = true;
        s.normsId = g_receipt;
        BenchForm form;
        form.date = g_today;
        if (!DocumentCopy::write(database(), s, form, true))
            state.SkipWithError("the copy failed");
    }
}

void CopyReceipt_Raw(benchmark::State& state)
{
    withRaw(state, [](sqlite3* h) {
        bench::RawExec(h, "BEGIN");
        bench::RawExec(h, "INSERT INTO receipt (\"№docum\", rdate, rtime, status, sum) VALUES ('x', 46000, 0.375, 0, 0)");
        const std::string id = std::to_string(sqlite3_last_insert_rowid(h));
        bench::RawExec(h, "INSERT INTO storage (id_product, quantity, id_ed_izmer, cost, date_realization, IDSS, id_receipt, status) "
                "SELECT id_product, quantity, id_ed_izmer, cost, date_realization, IDSS, " + id +
                    ", 0 FROM storage WHERE id_receipt=" + std::to_string(g_receipt) + " ORDER BY id");
        bench::RawExec(h, "COMMIT");
    });
}

void ExecuteExpense_Layer(benchmark::State& state)
{
    for (auto _ : state) {
        state.PauseTiming();
        database().execute(QStringLiteral("update expence_docum set status=0 where id=%1").arg(g_expense));
        state.ResumeTiming();
        StoreDocumentState s;
        s.code = 22;
        s.documentId = g_expense;
        BenchForm form;
        form.date = g_today;
        if (OkCommand::run(database(), s, form).kind != OkResult::Close)
            state.SkipWithError("the expense was not executed");
    }
}

void ExecuteExpense_Raw(benchmark::State& state)
{
    const std::string id = std::to_string(g_expense);
    withRaw(state, [&](sqlite3* h) {
        bench::RawExec(h, "UPDATE expence_docum SET status=0 WHERE id=" + id);
        rawBalance(h, "AND s.id IN (SELECT id_storage FROM expense WHERE id_expence_docum=" + id + ")");
        bench::RawExec(h, "BEGIN");
        bench::RawExec(h, "UPDATE menutr SET status=-1 WHERE id_ex=" + id);
        bench::RawExec(h, "UPDATE expence_docum SET status=-1 WHERE id=" + id);
        bench::RawExec(h, "UPDATE expence_docum SET sum=(SELECT round(sum(s.cost*u.quantity),3) FROM expense u, storage s WHERE "
                "s.id=u.id_storage AND u.id_expence_docum=" + id + ") WHERE id=" + id);
        bench::RawExec(h, "COMMIT");
    });
}

void WriteOffExpired_Layer(benchmark::State& state)
{
    for (auto _ : state) {
        StoreDocumentState s;
        s.code = 25;
        s.documentChanged = true;
        BenchForm form;
        form.date = g_today;
        if (ExpiredWriteOff::offer(database(), s, form, g_today) != ExpiredWriteOff::Written)
            state.SkipWithError("nothing written off");
    }
}

void WriteOffExpired_Raw(benchmark::State& state)
{
    withRaw(state, [](sqlite3* h) {
        rawBalance(h, "");
        bench::RawExec(h, "BEGIN");
        bench::RawExec(h, "INSERT INTO spisanie (\"№docum\", wdate, wtime, status, sum) VALUES ('x', 46000, 0.375, 0, 0)");
        const std::string id = std::to_string(sqlite3_last_insert_rowid(h));
        sqlite3_stmt* st = nullptr;
        sqlite3_prepare_v2(h, "INSERT INTO spisanie_point (id_storage, quantity, id_spisanie, why) VALUES (?, ?, ?, ?)", -1,
                           &st, nullptr);
        for (int i = 1; i <= Lines; ++i) {
            sqlite3_bind_int(st, 1, i);
            sqlite3_bind_double(st, 2, 3.5);
            sqlite3_bind_int64(st, 3, sqlite3_last_insert_rowid(h));
            sqlite3_bind_text(st, 4, "Истек срок реализации", -1, SQLITE_STATIC);
            sqlite3_step(st);
            sqlite3_reset(st);
        }
        sqlite3_finalize(st);
        bench::RawExec(h, "UPDATE spisanie SET sum=(SELECT round(sum(s.cost*u.quantity),3) FROM spisanie_point u, storage s WHERE "
                "s.id=u.id_storage AND u.id_spisanie=" + id + ") WHERE id=" + id);
        bench::RawExec(h, "COMMIT");
    });
}

KORVEL_RATIO_BENCHMARK_PAIR(CopyReceipt);
KORVEL_RATIO_BENCHMARK_PAIR(ExecuteExpense);
KORVEL_RATIO_BENCHMARK_PAIR(WriteOffExpired);

bool prepare(const QString& path)
{
    g_path = path;
    if (!OpenAndVerifyDatabase(g_path, true) || !OpenAndVerifyDatabase(g_path, false) || !OpenAndVerifyDatabase(g_path, false))
        return false;
    appState().currentDatabase = db::Database::open(g_path, true);
    db::Database& d = database();
    g_today = QDate::currentDate();
    const QString past = g_today.addDays(-30).toString(QStringLiteral("#MM/dd/yyyy#"));
    const QString expired = g_today.addDays(-1).toString(QStringLiteral("#MM/dd/yyyy#"));
    d.beginTrans();
    d.execute(QStringLiteral("insert into ed_izmer (ename, koef) values (\"кг\", 1000)"));
    d.execute(QStringLiteral("insert into receipt ([№docum], rdate, status) values (\"1\", %1, -1)").arg(past));
    g_receipt = d.openRecordset(QStringLiteral("select max(id) from receipt"))->value(0).toLongLong();
    d.execute(QStringLiteral("insert into expence_docum ([№docum], ddate, status) values (\"1\", %1, 0)").arg(past));
    g_expense = d.openRecordset(QStringLiteral("select max(id) from expence_docum"))->value(0).toLongLong();
    for (int i = 1; i <= Lines; ++i) {
        d.execute(QStringLiteral("insert into products (pname, id_ed_izmer) values (\"Продукт %1\", 1)").arg(i));
        d.execute(QStringLiteral("insert into storage (id_receipt, id_product, quantity, cost, date_realization, IDSS, "
                                 "status, id_ed_izmer) values (%1, %2, 1000, 12.5, %3, 1, 0, 1)")
                      .arg(g_receipt)
                      .arg(i)
                      .arg(expired));
        d.execute(QStringLiteral("insert into expense (id_expence_docum, id_storage, quantity, id_type_eating) values (%1, "
                                 "%2, 0.001, 1)")
                      .arg(g_expense)
                      .arg(i));
    }
    d.commitTrans();
    return true;
}

}  // namespace

// Every question is answered Yes: execute, write off.
int main(int argc, char** argv)
{
    return bench::RunRatioBenchmarks(argc, argv, prepare, {"CopyReceipt", "ExecuteExpense", "WriteOffExpired"},
                                     [] { appState().currentDatabase.reset(); });
}
