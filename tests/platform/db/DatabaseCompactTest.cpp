// Compacting the open database and the engine's own check of its pages.
#include "DbFixture.h"

#include <QFileInfo>

using namespace db;

TEST(DatabaseCompact, FreePagesGoAndTheRowsStayRefusedInsideATransaction)
{
    TempDir dir;
    auto database = Database::create(dir.file("c.db"));
    database->execute("CREATE TABLE t (id COUNTER PRIMARY KEY, s MEMO)");
    database->beginTrans();
    for (int i = 0; i < 500; ++i)
        database->execute(QStringLiteral("INSERT INTO t (s) VALUES ('%1')").arg(QString(2000, QLatin1Char('a' + i % 26))));
    database->commitTrans();
    database->execute("DELETE FROM t WHERE id > 10");

    database->beginTrans();
    EXPECT_THROW(database->compact(), DbError);
    database->rollback();

    const Database::CompactSizes sizes = database->compact();
    EXPECT_LT(sizes.after * 10, sizes.before) << sizes.after << " of " << sizes.before;
    EXPECT_EQ(sizes.after, QFileInfo(dir.file("c.db")).size()) << "the log is folded into the file";
    EXPECT_TRUE(database->integrityProblems().isEmpty());
    auto rs = database->openRecordset("SELECT count(*) AS n FROM t");
    EXPECT_EQ(rs->value("n").toInt(), 10);
}
