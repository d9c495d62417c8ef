// The one rule for files being written: a hidden partial name locked by its writer, the real name only
// when whole, and the clean-up of what a killed writer left.
#include "support/TempDir.h"

#include "platform/core/PartialFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <unistd.h>

namespace {

QStringList filesIn(const QString& folder)
{
    QStringList names = QDir(folder).entryList(QDir::Files | QDir::Hidden);
    names.sort();
    return names;
}

void touch(const QString& path)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("x");
}

}  // namespace

TEST(PartialFile, AFileTakesItsNameOnlyWhenCommittedAndNothingIsLeftOtherwise)
{
    TempDir dir;
    const QString target = dir.file("копия.db");
    touch(target);
    {
        PartialFile first(target), second(target);
        ASSERT_TRUE(first.isOpen() && second.isOpen());
        EXPECT_NE(first.path(), second.path()) << "each writer has a name of its own";
        EXPECT_TRUE(PartialFile::isPartialName(QFileInfo(first.path()).fileName()));
        EXPECT_TRUE(first.write("whole"));
        EXPECT_TRUE(second.write("half"));
        ASSERT_TRUE(first.commit());
    }
    EXPECT_EQ(filesIn(dir.path()), QStringList{QStringLiteral("копия.db")});
    QFile f(target);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), QByteArray("whole"));
    PartialFile nowhere(dir.file("нет/такой/папки.db"));
    EXPECT_FALSE(nowhere.isOpen());
    EXPECT_FALSE(nowhere.error().isEmpty());
}

TEST(PartialFile, TheCleanUpRemovesWhatAKilledWriterLeftAndNothingElse)
{
    TempDir dir;
    const QStringList leftovers = {QStringLiteral(".revoded-01.02.2026-10.00.db.4242.partial"),
                                   QStringLiteral(".revoded-01.02.2026-10.00.db.4242.partial-journal"),
                                   QStringLiteral(".a_day_20260101_090000.zip.77-1.partial"),
                                   QStringLiteral(".orphan.db.99.partial-journal")};
    const QStringList kept = {QStringLiteral("revoded.db"), QStringLiteral("заметки.partial"), QStringLiteral(".hidden.db"),
                              QStringLiteral("a.db.12.partial")};
    for (const QString& name : leftovers + kept)
        touch(dir.file(name));
    // A writer at work holds its lock: its file and its journal stay.
    const QString busy = dir.file(".busy.db.12.partial");
    touch(busy);
    touch(busy + QStringLiteral("-journal"));
    const int fd = ::open(QFile::encodeName(busy).constData(), O_RDONLY);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::flock(fd, LOCK_EX), 0);
    EXPECT_EQ(PartialFile::removeLeftovers(dir.path()), 3);
    QStringList expected = kept;
    expected << QStringLiteral(".busy.db.12.partial") << QStringLiteral(".busy.db.12.partial-journal");
    expected.sort();
    EXPECT_EQ(filesIn(dir.path()), expected);
    ::close(fd);
    EXPECT_EQ(PartialFile::removeLeftovers(dir.path()), 1);
}
