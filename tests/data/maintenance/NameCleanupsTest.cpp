#include "MaintenanceFixture.h"

#include "data/common/AppState.h"
#include "data/maintenance/NameCleanups.h"

namespace {

class NameCleanupsTest : public MaintenanceFixture {
protected:
    void SetUp() override
    {
        MaintenanceFixture::SetUp();
        makeCurrentFile();
        db = open();
        appState().databasePrepared = true;
    }
    void TearDown() override
    {
        db.reset();
        MaintenanceFixture::TearDown();
    }
    QVariant collectionName() { return value(*db, QStringLiteral("select nazvSbornik as v from INF")); }
    void setCollectionName(const QVariant& name)
    {
        auto inf = db->openRecordset(QStringLiteral("INF"));
        inf->edit();
        inf->setValue(QStringLiteral("nazvSbornik"), name);
        inf->update();
    }

    std::unique_ptr<db::Database> db;
};

TEST_F(NameCleanupsTest, DefaultCollectionNameFillsOnlyAnEmptyName)
{
    appState().databasePrepared = false;
    SetDefaultCollectionName(db.get());
    EXPECT_TRUE(collectionName().isNull());

    appState().databasePrepared = true;
    SetDefaultCollectionName(db.get());
    EXPECT_EQ(collectionName().toString(), QStringLiteral("160 блюд, мет. указания, Москва"));

    setCollectionName(QStringLiteral("Свой вариант"));
    SetDefaultCollectionName(db.get());
    EXPECT_EQ(collectionName().toString(), QStringLiteral("Свой вариант"));

    setCollectionName(QString(""));
    SetDefaultCollectionName(db.get());
    EXPECT_EQ(collectionName().toString(), QStringLiteral("160 блюд, мет. указания, Москва"));
}

TEST_F(NameCleanupsTest, LineBreaksInNamesBecomeBlanks)
{
    struct Case {
        const char* table;
        const char* column;
        QVariant stored;
        QVariant expected;
    };
    const Case cases[] = {
        {"products", "PNAME", QStringLiteral("Молоко\r\nпастеризованное"), QStringLiteral("Молоко пастеризованное")},
        {"products", "PNAME", QStringLiteral("Сыр\r\n"), QStringLiteral("Сыр ")},
        {"card_recipes", "cname", QStringLiteral("Каша\r\n\r\nманная"), QStringLiteral("Каша  манная")},
        {"type_eating", "ename", QStringLiteral("Ясли\r\nгруппа"), QStringLiteral("Ясли группа")},
        {"type_eating", "shname", QStringLiteral("Я\nс"), QStringLiteral("Я\nс")},
        {"type_eating", "shname", QStringLiteral("Я\rс"), QStringLiteral("Я\rс")},
        {"card_recipes", "cname", QVariant(), QVariant()},
    };
    QList<QVariant> ids;
    for (const Case& c : cases)
        ids << insert(*db, QString::fromLatin1(c.table), {{c.column, c.stored}});
    ReplaceLineBreaksInNames(db.get());
    for (qsizetype i = 0; i < ids.size(); ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE(c.stored.toString().toStdString());
        EXPECT_EQ(value(*db, QStringLiteral("select %1 as v from %2 where id=%3").arg(QString::fromLatin1(c.column),
                                                                                   QString::fromLatin1(c.table),
                                                                                   ids[i].toString())),
                  c.expected);
    }
}

} // namespace
