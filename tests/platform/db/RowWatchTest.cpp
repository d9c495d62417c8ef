/*
 * Checks which row changes a database reports to a registered watcher. The Recorder names the
 * columns to watch and collects each report; the test then runs writes by SQL and by recordset and
 * compares the collected list with the expected one after each step. The steps build on one
 * another, so their order matters.
 */
#include "DbFixture.h"

#include <tuple>
#include <vector>

using namespace db;

namespace {

// Every row change the connection reports: the watched column's index, its value before and after.
class Recorder : public RowWatch {
public:
    std::vector<std::pair<QString, QString>> watchedColumns() const override
    {
        // The position in this list is the number rowChanged receives: 0 for w.id, 1 for w.k, 2
        // for v.n. The letter case differs from the tables on purpose of matching without regard
        // to it.
        return {{QStringLiteral("W"), QStringLiteral("ID")}, {QStringLiteral("w"), QStringLiteral("k")}, {QStringLiteral("v"), QStringLiteral("n")}};
    }
    void rowChanged(int table, long long before, long long after) override { changes.emplace_back(table, before, after); }
    void lost() override { ++losses; }

    std::vector<std::tuple<int, long long, long long>> changes;
    int losses = 0;
};

class RowWatchTest : public DbFixture {};

}  // namespace

TEST_F(RowWatchTest, ReportsTheWatchedValuesOfEveryRowWrittenByStatementsAndRecordsets)
{
    // A table keyed by its counter (the row's own id) and one keyed by a number column.
    run({"CREATE TABLE w (id COUNTER PRIMARY KEY, k LONG)", "CREATE TABLE v (n LONG, k LONG, CONSTRAINT pk PRIMARY KEY (n))"});
    const auto watch = std::make_shared<Recorder>();
    db->setRowWatch(watch);
    using Change = std::tuple<int, long long, long long>;
    struct Step {
        const char* name;
        std::function<void()> write;
        std::vector<Change> reported;
    };
    // A changed row is reported once for each watched column, even an unchanged one. Zero stands
    // for no value before an insert or after a delete, so a stored 0 that is deleted reads as 0,
    // 0.
    const Step steps[] = {
        {"insert", [&] { run({"INSERT INTO w (k) VALUES (7)"}); }, {{0, 0, 1}, {1, 0, 7}}},
        {"update of the other column", [&] { run({"UPDATE w SET k = 8 WHERE id = 1"}); }, {{0, 1, 1}, {1, 7, 8}}},
        {"update of the key", [&] { run({"UPDATE w SET id = 5 WHERE id = 1"}); }, {{0, 1, 5}, {1, 8, 8}}},
        {"recordset's new row", [&] {
             // Matches no row; the recordset serves only to add one.
             auto rs = db->openRecordset(QStringLiteral("select * from w where id=0"));
             rs->addNew();
             rs->setValue(QStringLiteral("k"), 9);
             rs->update();
         }, {{0, 0, 6}, {1, 0, 9}}},
        {"recordset's edit", [&] {
             auto rs = db->openRecordset(QStringLiteral("select * from w where id=6"));
             rs->edit();
             rs->setValue(QStringLiteral("k"), 0);
             rs->update();
         }, {{0, 6, 6}, {1, 9, 0}}},
        {"delete of one row", [&] { run({"DELETE FROM w WHERE id = 5"}); }, {{0, 5, 0}, {1, 8, 0}}},
        {"delete of every row", [&] { run({"DELETE * FROM w"}); }, {{0, 6, 0}, {1, 0, 0}}},
        {"a number key inserted, changed and deleted",
         [&] { run({"INSERT INTO v (n, k) VALUES (40, 1)", "UPDATE v SET n = 41", "DELETE FROM v"}); },
         {{2, 0, 40}, {2, 40, 41}, {2, 41, 0}}},
    };
    for (const Step& step : steps) {
        // Drops the reports of the step before, so each comparison covers one step alone.
        watch->changes.clear();
        step.write();
        EXPECT_EQ(watch->changes, step.reported) << step.name;
    }
    EXPECT_EQ(watch->losses, 0);
}
