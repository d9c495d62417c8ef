#include "logic/exchange/CollectionCatalogue.h"
#include "platform/xml/XmlDocument.h"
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

// A package whose collection file is there but cannot be read is named with its file and the reason,
// never left out of the list without a word; a package of products only stays quiet.
TEST(CollectionCatalogue, APackageWhoseCollectionCannotBeReadIsNamed)
{
    TempDir dir;
    const QString folder = dir.file(QStringLiteral("Детский сад"));
    const QString unpack = dir.file(QStringLiteral("Tempp"));
    QDir().mkpath(folder);
    const QByteArray deep = QByteArray("<a>").repeated(XmlDocument::kMaxDepth + 1) + QByteArray("</a>").repeated(XmlDocument::kMaxDepth + 1);
    ASSERT_TRUE(ZipArchive::write(folder + QStringLiteral("/a.zip"), {{QStringLiteral("Сборник.xml"), collection("<entities>", "Сборник А")}}));
    ASSERT_TRUE(ZipArchive::write(folder + QStringLiteral("/deep.zip"),
                                  {{QStringLiteral("Сборник карт.xml"), collection("<entities>", ("Сборник Г" + deep).constData())}}));
    ASSERT_TRUE(ZipArchive::write(folder + QStringLiteral("/enc.zip"),
                                  {{QStringLiteral("Сборник.xml"), collection("<entities>", "Сборник \xc5")}}));
    ASSERT_TRUE(ZipArchive::write(folder + QStringLiteral("/products.zip"), {{QStringLiteral("Продукты.xml"), "<entities/>"}}));
    {
        ScriptedMessages messages;
        messages.expect(QStringLiteral("Сборник из пакета \"deep.zip\" не прочитан: в файле «Сборник карт.xml» элементы вложены глубже"));
        EXPECT_EQ(ListRecipeCollections(folder, unpack), QStringList({QStringLiteral("Сборник А")}));
        ASSERT_EQ(messages.shown().size(), 1);
        EXPECT_TRUE(messages.shown().front().contains(QStringLiteral("Сборник из пакета \"enc.zip\" не прочитан: в файле «Сборник.xml»")))
            << messages.shown().front().toStdString();
        EXPECT_FALSE(messages.shown().front().contains(QStringLiteral("products.zip")));
    }
    ScriptedMessages messages;
    messages.expect(QStringLiteral("Сборник из пакета \"deep.zip\" не прочитан"));
    bool refused = false;
    EXPECT_EQ(ReadCollectionName(folder + QStringLiteral("/deep.zip"), false, false, unpack, &refused), QString());
    EXPECT_TRUE(refused);
}

}  // namespace
