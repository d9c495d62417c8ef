// A menu type's name with its season: the text the program builds and the query expression the lists
// use agree for every season code, no season and codes outside the list.
#include "WorkingDatabase.h"

#include "data/common/AppState.h"
#include "data/common/MenuTypeSeasons.h"
#include "platform/db/Database.h"
#include "platform/db/Recordset.h"

#include <gtest/gtest.h>

TEST(MenuTypeSeasons, TheNameWithItsSeasonIsTheSameAsTextAndInAQuery)
{
    struct Case {
        QVariant season;
        const char* name;
        const char* shown;
    };
    const Case cases[] = {
        {QVariant(), "Меню школы", "Меню школы"},
        {0, "Меню школы", "Меню школы"},
        {1, "Меню школы", "Меню школы (осенне-зимний)"},
        {2, "Меню школы", "Меню школы (весенне-летний)"},
        {3, "Сад", "Сад (весенний)"},
        {4, "Сад", "Сад (летний)"},
        {5, "Сад", "Сад (зимний)"},
        {6, "Сад", "Сад (осенний)"},
        {7, "Сад", "Сад (зимне-весенний)"},
        {8, "Сад", "Сад (летне-осенний)"},
        // A code past the list counts as summer-autumn, one below zero as no season, as the season's
        // months are read.
        {9, "Сад", "Сад (летне-осенний)"},
        {-1, "Сад", "Сад"},
        // The name stands as it is kept: a quote, the mark of a diet menu, spaces.
        {1, "Ясли* \"Б\" ", "Ясли* \"Б\"  (осенне-зимний)"},
    };
    WorkingDatabase work;
    work.exec(QStringLiteral("CREATE TABLE type_menu (id COUNTER, tname TEXT(255), status LONG, sezon LONG)"));
    db::Database& database = *appState().currentDatabase;
    {
        auto rows = database.openRecordset(QStringLiteral("type_menu"), db::RecordsetType::Dynaset);
        for (const Case& c : cases) {
            rows->addNew();
            rows->setValue(QStringLiteral("tname"), QString::fromUtf8(c.name));
            rows->setValue(QStringLiteral("sezon"), c.season);
            rows->update();
        }
    }
    auto rs = database.openRecordset(QStringLiteral("select tname, sezon, ") + MenuTypeNameWithSeasonSql() +
                                         QStringLiteral(" as ttname from type_menu order by id"),
                                     db::RecordsetType::Snapshot);
    for (const Case& c : cases) {
        const QString expected = QString::fromUtf8(c.shown);
        SCOPED_TRACE(expected.toStdString());
        EXPECT_EQ(MenuTypeNameWithSeason(QString::fromUtf8(c.name), c.season), expected);
        ASSERT_FALSE(rs->eof());
        EXPECT_EQ(rs->value(QStringLiteral("sezon")).isNull(), c.season.isNull());
        EXPECT_EQ(rs->value(QStringLiteral("ttname")).toString(), expected);
        // The text from the values as the database gives them back.
        EXPECT_EQ(MenuTypeNameWithSeason(rs->value(QStringLiteral("tname")).toString(), rs->value(QStringLiteral("sezon"))), expected);
        rs->moveNext();
    }
    EXPECT_TRUE(rs->eof());
    // With the columns named by a table's alias, as a query over two tables asks.
    auto joined = database.openRecordset(QStringLiteral("select ") + MenuTypeNameWithSeasonSql(QStringLiteral("m.tname"), QStringLiteral("m.sezon")) +
                                             QStringLiteral(" as ttname from type_menu as m where m.sezon=2"),
                                         db::RecordsetType::Snapshot);
    ASSERT_FALSE(joined->eof());
    EXPECT_EQ(joined->value(0).toString(), QStringLiteral("Меню школы (весенне-летний)"));
}
