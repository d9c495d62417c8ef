#include "HandMadeWorkbook.h"

#include "platform/sheet/WorkbookReader.h"
#include "support/TempDir.h"

#include <QFile>
#include <gtest/gtest.h>

namespace {
QString dataFile(const char* name)
{
    return QStringLiteral(KORVEL_SHEET_TEST_DATA "/") + QString::fromUtf8(name);
}
} // namespace

// The committed file was written by LibreOffice as "Microsoft Excel 97": sheet "Лист1" with a
// header, a text, numbers, a date, a formula (B2*2), a Boolean and a formatted empty cell E5;
// sheet "По приходам" saved as the active one.
TEST(WorkbookReader, ReadsALegacyXlsThroughFreexl)
{
    QString error;
    auto r = WorkbookReader::open(dataFile("import.xls"), &error);
    ASSERT_TRUE(r) << error.toStdString();
    EXPECT_EQ(r->sheetNames(), (QStringList{QStringLiteral("Лист1"), QStringLiteral("По приходам")}));
    EXPECT_EQ(r->savedActiveSheet(), 0) << "the .xls reader cannot tell the saved sheet";
    EXPECT_EQ(r->lastUsedCell(), std::make_pair(5, 5));
    struct Case {
        int row, col;
        const char* text;
    };
    const Case cases[] = {
        {1, 1, "Наименование"}, {2, 1, "Мука пшеничная"}, {2, 2, "1,125"}, {2, 3, "01.03.2024"}, {3, 2, "2"},
        {3, 3, ""},  // the formula reads empty
        {2, 4, ""},  // so does the Boolean
        {9, 9, ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(r->value(c.row, c.col).toText(), QString::fromUtf8(c.text)) << c.row << "," << c.col;
    ASSERT_TRUE(r->selectSheet(1));
    EXPECT_EQ(r->value(1, 1).text, QStringLiteral("Остаток"));
    EXPECT_FALSE(r->selectSheet(2));
}

TEST(WorkbookReader, ReadsAnXlsxOnTheSheetItWasSavedOn)
{
    TempDir dir;
    HandMadeWorkbook t;
    t.activeTab = 1;
    t.sheets.append({QStringLiteral("A"), "<row r=\"1\"><c r=\"A1\"><v>1</v></c></row>", {}});
    t.sheets.append({QStringLiteral("B"), "<row r=\"2\"><c r=\"C2\"><v>2.5</v></c></row>", {}});
    // Saved under another extension: the content decides.
    const QString path = dir.file(QStringLiteral("book.xls"));
    ASSERT_TRUE(t.write(path));
    auto r = WorkbookReader::open(path);
    ASSERT_TRUE(r);
    EXPECT_EQ(r->currentSheet(), 1);
    EXPECT_EQ(r->lastUsedCell(), std::make_pair(2, 3));
    EXPECT_EQ(r->value(2, 3).toText(), QStringLiteral("2,5"));
}

TEST(WorkbookReader, OtherFilesAreRefusedWithAMessage)
{
    TempDir dir;
    QFile f(dir.file(QStringLiteral("list.xls")));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("Наименование;Количество\n");
    f.close();
    QString error;
    EXPECT_FALSE(WorkbookReader::open(f.fileName(), &error));
    EXPECT_TRUE(error.contains(QStringLiteral("не является книгой"))) << error.toStdString();
    QFile broken(dir.file(QStringLiteral("broken.xls")));
    ASSERT_TRUE(broken.open(QIODevice::WriteOnly));
    broken.write(QByteArray("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8) + QByteArray(100, '\0'));
    broken.close();
    EXPECT_FALSE(WorkbookReader::open(broken.fileName(), &error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_FALSE(WorkbookReader::open(dir.file(QStringLiteral("none.xlsx")), &error));
}
