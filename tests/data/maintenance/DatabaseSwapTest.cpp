// The restore's swap of the working file, cut short at each of its instants: the next start finishes
// it or puts the old file back, says which, and leaves nothing beside the working file.
#include "support/TempDir.h"

#include "data/maintenance/DatabaseSwap.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>

namespace {

void write(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
}

QByteArray read(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<none>");
}

}  // namespace

TEST(DatabaseSwap, ASwapCutShortIsFinishedOrUndoneAndTheUserIsTold)
{
    struct Case {
        const char* instant;
        bool marker, working, incoming, previous;   // what the kill left
        const char* result;                          // the working file's contents after the start
        const char* told;
    };
    const Case cases[] = {
        {"the copy written, no marker yet", false, true, true, false, "old", "прервано до замены файла"},
        {"the marker written", true, true, true, false, "new", "прервано и завершено"},
        {"the old file moved aside", true, false, true, true, "new", "прервано и завершено"},
        {"the copy in place", true, true, false, true, "new", "восстановлена из копии"},
        {"the old file removed", true, true, false, false, "new", "восстановлена из копии"},
        {"the copy lost, the old file aside", true, false, false, true, "old", "возвращена на место"},
        {"the earlier versions' swap", false, false, false, false, "old", "возвращена на место"},
        {"nothing cut short", false, true, false, false, "old", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.instant);
        TempDir dir;
        const QString working = dir.file("revoded.db");
        if (c.working)
            write(working, c.marker && !c.incoming ? "new" : "old");
        if (c.incoming)
            write(DatabaseSwap::incomingPath(working), "new");
        if (c.previous)
            write(DatabaseSwap::previousPath(working), "old");
        if (c.marker)
            write(DatabaseSwap::markerPath(working), "origin=/media/usb/revoded-01.02.2026-10.00.db\nsafety=/data/Архив/a.zip\n");
        if (QLatin1String(c.instant) == QLatin1String("the earlier versions' swap")) {
            write(working + QStringLiteral(".replaced"), "old");
            write(working + QStringLiteral(".restore"), "new");
        }
        const QString told = DatabaseSwap::recover(working);
        EXPECT_EQ(read(working), QByteArray(c.result));
        if (QByteArray(c.told).isEmpty())
            EXPECT_TRUE(told.isEmpty()) << told.toStdString();
        else
            EXPECT_TRUE(told.contains(QString::fromUtf8(c.told))) << told.toStdString();
        EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("revoded.db")});
    }
}

TEST(DatabaseSwap, TheSwapPutsTheCopyInPlaceAndUndoPutsTheOldFileBack)
{
    TempDir dir;
    const QString working = dir.file("revoded.db");
    write(working, "old");
    write(DatabaseSwap::incomingPath(working), "new");
    QString error;
    ASSERT_TRUE(DatabaseSwap::swap(working, QStringLiteral("копия"), QStringLiteral("архив"), &error)) << error.toStdString();
    EXPECT_EQ(read(working), QByteArray("new"));
    EXPECT_TRUE(QFileInfo::exists(DatabaseSwap::markerPath(working)));
    DatabaseSwap::undo(working);
    EXPECT_EQ(read(working), QByteArray("old"));
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("revoded.db")});

    write(DatabaseSwap::incomingPath(working), "new");
    ASSERT_TRUE(DatabaseSwap::swap(working, QStringLiteral("копия"), QStringLiteral("архив"), &error));
    DatabaseSwap::finish(working);
    EXPECT_EQ(read(working), QByteArray("new"));
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("revoded.db")});
    // Without a copy to put in place nothing moves.
    EXPECT_FALSE(DatabaseSwap::swap(working, QStringLiteral("копия"), QStringLiteral("архив"), &error));
    EXPECT_EQ(read(working), QByteArray("new"));
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("revoded.db")});
}
