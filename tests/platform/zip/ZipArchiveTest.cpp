#include "platform/zip/ZipArchive.h"
#include "support/TempDir.h"

#include <QDir>
#include <QFile>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <vector>
#include <algorithm>
#include <sys/file.h>
#include <unistd.h>
#include <zip.h>

namespace {

// Builds an archive with names given as raw bytes, the way other archivers store them (libzip
// marks a name UTF-8 only when its bytes are valid UTF-8).
void writeRawArchive(const QString& path, const QList<std::pair<QByteArray, QByteArray>>& entries)
{
    int code = 0;
    zip_t* z = zip_open(QFile::encodeName(path).constData(), ZIP_CREATE | ZIP_TRUNCATE, &code);
    ASSERT_NE(z, nullptr);
    for (const auto& [name, data] : entries) {
        zip_source_t* src = zip_source_buffer(z, data.constData(), static_cast<zip_uint64_t>(data.size()), 0);
        ASSERT_GE(zip_file_add(z, name.constData(), src, ZIP_FL_ENC_GUESS), 0) << name.constData();
    }
    ASSERT_EQ(zip_close(z), 0);
}

QByteArray readFile(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace

TEST(ZipArchive, WrittenEntriesReadBackInOrderWithCyrillicNames)
{
    TempDir dir;
    const QString path = dir.file(QStringLiteral("пакет.zip"));
    const QList<ZipEntry> entries = {
        {QStringLiteral("[Content_Types].xml"), QByteArray("<Types/>")},
        {QStringLiteral("Продукты/Продукты.xml"), QByteArray(10000, 'x')},
        {QStringLiteral("empty.bin"), QByteArray()},
    };
    QString error;
    ASSERT_TRUE(ZipArchive::write(path, entries, &error)) << error.toStdString();
    const auto back = ZipArchive::readAll(path, &error);
    ASSERT_TRUE(back.has_value()) << error.toStdString();
    ASSERT_EQ(back->size(), 3);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(back->at(i).name, entries.at(i).name);
        EXPECT_EQ(back->at(i).data, entries.at(i).data);
    }
    EXPECT_TRUE(QDir(dir.path()).entryList(QDir::Hidden | QDir::Files).contains(QStringLiteral("пакет.zip")));
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Hidden | QDir::Files).size(), 1) << "no temporary file is left";
}

// The writer is told how far the compression is, and a stop it asks for writes nothing (an existing
// file stays as it was).
TEST(ZipArchive, TheCompressionTellsHowFarItIsAndStopsWhenAsked)
{
    TempDir dir;
    const QString path = dir.file(QStringLiteral("big.zip"));
    QByteArray data;
    data.reserve(3 << 20);
    for (int i = 0; i < 400000; ++i) {
        data.append(QByteArray::number((i * 7919LL) % 100003));
        data.append(',');
    }
    std::vector<double> told;
    QString error;
    ASSERT_TRUE(ZipArchive::write(path, {{QStringLiteral("a.db"), data}}, &error, QString(), [&](double done) {
        told.push_back(done);
        return true;
    })) << error.toStdString();
    ASSERT_FALSE(told.empty());
    EXPECT_TRUE(std::is_sorted(told.begin(), told.end()));
    EXPECT_GE(told.back(), 0.9);
    const auto back = ZipArchive::readAll(path);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->front().data, data);
    const QByteArray before = [&] {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }();
    int calls = 0;
    EXPECT_FALSE(ZipArchive::write(path, {{QStringLiteral("b.db"), data}}, &error, QString(), [&](double) { return ++calls < 2; }));
    QFile after(path);
    ASSERT_TRUE(after.open(QIODevice::ReadOnly));
    EXPECT_EQ(after.readAll(), before);
    EXPECT_TRUE(QDir(dir.path()).entryList({QStringLiteral(".*partial*")}, QDir::Files | QDir::Hidden).isEmpty());
}

TEST(ZipArchive, FailedWriteLeavesTheExistingFile)
{
    TempDir dir;
    const QString path = dir.file(QStringLiteral("book.xlsx"));
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("old");
    f.close();
    QString error;
    EXPECT_FALSE(ZipArchive::write(dir.file(QStringLiteral("missing/book.xlsx")), {{QStringLiteral("a"), "b"}}, &error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_EQ(readFile(path), QByteArray("old"));
}

TEST(ZipArchive, ReadingSomethingThatIsNotAnArchiveFails)
{
    TempDir dir;
    const QString path = dir.file(QStringLiteral("book.xlsx"));
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("this is plain text, not a zip archive");
    f.close();
    QString error;
    EXPECT_FALSE(ZipArchive::readAll(path, &error).has_value());
    EXPECT_FALSE(error.isEmpty());
    EXPECT_FALSE(ZipArchive::readAll(dir.file(QStringLiteral("none.zip")), &error).has_value());
    EXPECT_EQ(ZipArchive::unpackFlat(path, dir.file(QStringLiteral("out"))).code, UnzipResult::ArchiveDamaged);
    EXPECT_EQ(ZipArchive::unpackFlat(dir.file(QStringLiteral("none.zip")), dir.file(QStringLiteral("out"))).code,
              UnzipResult::ArchiveMissing);
}

TEST(ZipArchive, UnpacksFlatUnderBaseNamesAndDecodesUnmarkedNamesAsCp866)
{
    TempDir dir;
    const QString archive = dir.file(QStringLiteral("p.zip"));
    // "Пакет.xml" in CP866, stored without the UTF-8 mark.
    const QByteArray cp866Name("\x8F\xA0\xAA\xA5\xE2.xml");
    writeRawArchive(archive, {{QByteArray("folder/"), QByteArray()},
                              {QByteArray("folder/deep/Продукты.xml"), QByteArray("<entities/>")},
                              {cp866Name, QByteArray("<x/>")},
                              {QByteArray("top.txt"), QByteArray("new")}});
    const QString out = dir.file(QStringLiteral("Tempp"));
    QDir().mkpath(out);
    QFile old(out + QStringLiteral("/top.txt"));
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write("old");
    old.close();

    const UnzipResult r = ZipArchive::unpackFlat(archive, out);
    ASSERT_TRUE(r.ok()) << r.detail.toStdString();
    EXPECT_EQ(r.files.size(), 3);
    EXPECT_EQ(readFile(out + QStringLiteral("/Продукты.xml")), QByteArray("<entities/>"));
    EXPECT_EQ(readFile(out + QStringLiteral("/Пакет.xml")), QByteArray("<x/>"));
    EXPECT_EQ(readFile(out + QStringLiteral("/top.txt")), QByteArray("new")) << "existing files are overwritten";
    EXPECT_FALSE(QFileInfo::exists(out + QStringLiteral("/folder")));
}

TEST(ZipArchive, UnsafeOrOversizedArchivesWriteNothing)
{
    struct Case {
        const char* name;
        QByteArray entryName;
        qint64 limit;
        UnzipResult::Code expected;
    };
    const Case cases[] = {
        {"climbs out", QByteArray("../evil.xml"), ZipArchive::kMaxUnpackedBytes, UnzipResult::UnsafeEntry},
        {"climbs out inside", QByteArray("a/../../evil.xml"), ZipArchive::kMaxUnpackedBytes, UnzipResult::UnsafeEntry},
        {"absolute", QByteArray("/etc/evil.xml"), ZipArchive::kMaxUnpackedBytes, UnzipResult::UnsafeEntry},
        {"backslashes", QByteArray("..\\evil.xml"), ZipArchive::kMaxUnpackedBytes, UnzipResult::UnsafeEntry},
        {"dot", QByteArray("a/."), ZipArchive::kMaxUnpackedBytes, UnzipResult::UnsafeEntry},
        {"too large", QByteArray("big.xml"), 500, UnzipResult::TooLarge},
        {"one base name twice", QByteArray("sub/good.xml"), ZipArchive::kMaxUnpackedBytes, UnzipResult::DuplicateName},
    };
    for (const Case& c : cases) {
        TempDir dir;
        const QString archive = dir.file(QStringLiteral("p.zip"));
        writeRawArchive(archive, {{QByteArray("good.xml"), QByteArray("<ok/>")}, {c.entryName, QByteArray(600, 'a')}});
        const QString out = dir.file(QStringLiteral("Tempp"));
        QDir().mkpath(out);
        QFile keep(out + QStringLiteral("/keep.xml"));
        ASSERT_TRUE(keep.open(QIODevice::WriteOnly));
        keep.close();
        const UnzipResult r = ZipArchive::unpackFlat(archive, out, true, c.limit);
        EXPECT_EQ(r.code, c.expected) << c.name;
        EXPECT_TRUE(r.detail.contains(QString::fromUtf8(c.entryName))) << c.name << ": " << r.detail.toStdString();
        EXPECT_EQ(QDir(out).entryList(QDir::Files), QStringList{QStringLiteral("keep.xml")}) << c.name;
        EXPECT_FALSE(QFileInfo::exists(dir.file(QStringLiteral("evil.xml")))) << c.name;
    }
}

TEST(ZipArchive, ClearingTheFolderHappensOnlyAfterTheChecks)
{
    TempDir dir;
    const QString archive = dir.file(QStringLiteral("p.zip"));
    writeRawArchive(archive, {{QByteArray("a.xml"), QByteArray("<a/>")}});
    const QString out = dir.file(QStringLiteral("Tempp"));
    QDir().mkpath(out + QStringLiteral("/sub"));
    QFile stale(out + QStringLiteral("/stale.xml"));
    ASSERT_TRUE(stale.open(QIODevice::WriteOnly));
    stale.close();
    ASSERT_TRUE(ZipArchive::unpackFlat(archive, out, true).ok());
    EXPECT_EQ(QDir(out).entryList(QDir::Files), QStringList{QStringLiteral("a.xml")});
    EXPECT_TRUE(QFileInfo(out + QStringLiteral("/sub")).isDir()) << "subfolders stay";
}

TEST(ZipArchive, PartialFilesOfACutShortWriteAreRemovedButNotOneBeingWritten)
{
    TempDir dir;
    const auto make = [&](const QString& name) {
        QFile f(dir.file(name));
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("PK");
        return dir.file(name);
    };
    make(QStringLiteral(".Меню.xlsx.4242.partial"));
    make(QStringLiteral(".Акт.docx.4242-1.partial"));
    const QString busy = make(QStringLiteral(".Отчёт.xlsx.77.partial"));
    make(QStringLiteral("Меню.xlsx"));
    make(QStringLiteral("заметки.partial"));   // not a hidden partial file: kept
    // a writer at work holds its lock
    const int fd = ::open(QFile::encodeName(busy).constData(), O_RDONLY);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::flock(fd, LOCK_EX), 0);

    EXPECT_EQ(ZipArchive::removePartialFiles(dir.path()), 2);
    QStringList left = QDir(dir.path()).entryList(QDir::Files | QDir::Hidden);
    left.sort();
    EXPECT_EQ(left, (QStringList{QStringLiteral(".Отчёт.xlsx.77.partial"), QStringLiteral("Меню.xlsx"), QStringLiteral("заметки.partial")}));
    ::close(fd);
    EXPECT_EQ(ZipArchive::removePartialFiles(dir.path()), 1);
}

TEST(ZipArchive, ReasonsAreGivenInRussian)
{
    TempDir dir;
    QFile f(dir.file(QStringLiteral("text.zip")));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("not an archive");
    f.close();
    QString error;
    EXPECT_FALSE(ZipArchive::readAll(f.fileName(), &error).has_value());
    EXPECT_EQ(error, QStringLiteral("это не ZIP-архив, или архив обрезан"));
    EXPECT_EQ(ZipArchive::unpackFlat(f.fileName(), dir.file(QStringLiteral("out"))).detail, error);
    EXPECT_EQ(ZipArchive::unpackFlat(dir.file(QStringLiteral("нет.zip")), dir.file(QStringLiteral("out"))).detail,
              QStringLiteral("файл не найден"));
}
