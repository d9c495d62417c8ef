#include "HandMadeWorkbook.h"

#include "platform/sheet/WorkbookReader.h"
#include "support/TempDir.h"

#include <QFile>
#include <gtest/gtest.h>
#include <sys/wait.h>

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

// An .xls is read in a child process that ends with the reading: the file that made the library read
// out of bounds is refused or read without touching this process, and no process is left behind.
TEST(WorkbookReader, AnXlsIsReadInAChildProcessThatEndsWithTheReading)
{
    QString error;
    const QString hostile = QStringLiteral(KORVEL_SHEET_TEST_DATA "/hostile/xls_freexl_stack_read.xls");
    for (int i = 0; i < 3; ++i) {
        if (auto r = WorkbookReader::open(hostile, &error)) {
            for (int s = 0; s < r->sheetNames().size(); ++s) {
                ASSERT_TRUE(r->selectSheet(s));
                const auto [rows, cols] = r->lastUsedCell();
                EXPECT_LE(rows, 65536);
                EXPECT_LE(cols, 256);
                r->value(rows, cols);
            }
        } else {
            EXPECT_FALSE(error.isEmpty());
        }
        auto good = WorkbookReader::open(dataFile("import.xls"), &error);
        ASSERT_TRUE(good) << error.toStdString();
        EXPECT_EQ(good->value(2, 1).text, QStringLiteral("Мука пшеничная"));
    }
    // No ended reading process is left for this one to collect.
    int status = 0;
    EXPECT_LE(::waitpid(-1, &status, WNOHANG), 0) << "a reading process was left behind";
}

// A cell the file gets wrong refuses the workbook, naming the file, the cell and the reason, instead of
// being read as another cell's or another string's value.
TEST(WorkbookReader, ImpossibleCellsAreRefusedWithTheirPlace)
{
    TempDir dir;
    struct Case {
        const char* sheetData;
        const char* refusal;
    } const cases[] = {
        {"<row r=\"1\"><c r=\"A1\" t=\"s\"><v>x</v></c></row>", "лист «Лист1», ячейка A1: номер общей строки «x»"},
        {"<row r=\"2\"><c r=\"B2\" t=\"s\"><v>7</v></c></row>", "лист «Лист1», ячейка B2: номер общей строки «7»"},
        {"<row r=\"1\"><c r=\"XFE1\"><v>5</v></c></row>", "лист «Лист1», строка 1: адрес ячейки «XFE1» неверен или лежит за пределами листа"},
        {"<row r=\"3\"><c r=\"A1048577\"><v>5</v></c></row>", "адрес ячейки «A1048577»"},
        {"<row r=\"3\"><c r=\"C4\"><v>5</v></c></row>", "лист «Лист1», ячейка C4: ячейка записана в строке 3"},
    };
    for (const Case& c : cases) {
        HandMadeWorkbook t;
        t.sharedStrings = {"<si><t>первая</t></si>"};
        t.sheets.append({QStringLiteral("Лист1"), c.sheetData, {}});
        const QString path = dir.file(QStringLiteral("book.xlsx"));
        ASSERT_TRUE(t.write(path));
        QString error;
        EXPECT_FALSE(WorkbookReader::open(path, &error)) << c.sheetData;
        EXPECT_TRUE(error.contains(path)) << error.toStdString();
        EXPECT_TRUE(error.contains(QString::fromUtf8(c.refusal))) << error.toStdString();
    }
    // A saved number no spreadsheet can hold is that one cell's error value, as a spreadsheet shows it:
    // the workbook opens and its other cells read as they are.
    for (const char* number : {"NaN", "inf", "-inf", "abc"}) {
        HandMadeWorkbook t;
        t.sheets.append({QStringLiteral("Лист1"), QByteArray("<row r=\"1\"><c r=\"A1\"><v>") + number + "</v></c><c r=\"B1\"><v>5</v></c></row>", {}});
        const QString path = dir.file(QStringLiteral("numbers.xlsx"));
        ASSERT_TRUE(t.write(path));
        QString error;
        auto reader = WorkbookReader::open(path, &error);
        ASSERT_TRUE(reader) << number << ": " << error.toStdString();
        EXPECT_EQ(reader->value(1, 1).kind, CellValue::Error) << number;
        EXPECT_EQ(reader->value(1, 1).text, QStringLiteral("#NUM!")) << number;
        EXPECT_EQ(reader->value(1, 2).number, 5.0);
    }
    // The last moment of 31.12.9999 rounds to no date: it reads as its number, which no date column takes.
    CellValue late = CellValue::fromNumber(2958465.99999999);
    late.isDate = true;
    EXPECT_FALSE(late.toText().contains(QStringLiteral("10000"))) << late.toText().toStdString();
    EXPECT_FALSE(late.toText().contains(QLatin1Char('.'))) << late.toText().toStdString();
    CellValue last = CellValue::fromNumber(2958465.5);
    last.isDate = true;
    EXPECT_EQ(last.toText(), QStringLiteral("31.12.9999 12:00:00"));
}
