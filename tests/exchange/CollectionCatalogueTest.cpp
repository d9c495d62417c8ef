#include "logic/exchange/CollectionCatalogue.h"
#include "platform/zip/ZipArchive.h"
#include "support/ScriptedMessages.h"
#include "support/TempDir.h"

#include <QDir>
#include <gtest/gtest.h>

namespace {

QByteArray collection(const QByteArray& rootOpen, const char* name)
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n" + rootOpen + "<name>" + name + "</name><x>второй</x></entities>";
}

TEST(CollectionCatalogue, NamesPackagesAndFindsTheChosenOne)
{
    TempDir dir;
    const QString folder = dir.file(QStringLiteral("Детский сад"));
    const QString unpack = dir.file(QStringLiteral("Tempp"));
    QDir().mkpath(folder);
    ASSERT_TRUE(ZipArchive::write(folder + QStringLiteral("/b.zip"), {{QStringLiteral("Сборник.xml"), collection("<entities>", "Сборник Б")}}));
    ASSERT_TRUE(ZipArchive::write(folder + QStringLiteral("/a.zip"),
                                  {{QStringLiteral("Сборник.xml"), collection("<entities v=\"1\">", kDefaultCollectionName.toUtf8().constData())}}));
    ASSERT_TRUE(ZipArchive::write(folder + QStringLiteral("/c.zip"), {{QStringLiteral("Продукты.xml"), "<entities/>"}}));
    EXPECT_EQ(ListRecipeCollections(folder, unpack), QStringList({kDefaultCollectionName, QStringLiteral("Сборник Б")}));
    EXPECT_EQ(FindCollectionPackage(folder, QStringLiteral("Сборник Б"), unpack), folder + QStringLiteral("/b.zip"));
    EXPECT_EQ(ReadCollectionName(folder + QStringLiteral("/a.zip"), true, true, unpack), QStringLiteral("второй"));
    ScriptedMessages messages;
    messages.expect(QStringLiteral("не соответствует файлу идеального меню"));
    EXPECT_EQ(ReadCollectionName(folder + QStringLiteral("/b.zip"), false, true, unpack), QString());
    messages.expect(QStringLiteral("В папке \"Пусто\" нет ни одного подходящего файла!"));
    QDir().mkpath(dir.file(QStringLiteral("Пусто")));
    EXPECT_TRUE(ListRecipeCollections(dir.file(QStringLiteral("Пусто")), unpack).isEmpty());
    messages.expect(QStringLiteral("Не найдена папка со сборниками: ") + QDir::toNativeSeparators(dir.file(QStringLiteral("нет"))));
    EXPECT_TRUE(ListRecipeCollections(dir.file(QStringLiteral("нет")), unpack).isEmpty());
}

}  // namespace
