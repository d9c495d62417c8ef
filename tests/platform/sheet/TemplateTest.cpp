/*
 * Opens hand-written templates with Workbook, edits and saves some of them, and checks the result
 * on two levels: cell values through a reopened book, and the raw XML of single parts through
 * entry. formTemplate gives the two editing tests the same two-sheet book, so a change to its
 * rows, strings or defined names shifts the expectations of both. The other tests write their own
 * files: one with the styles, cell types and shared formulas a reader must understand, and two
 * that must be refused with a message.
 */
#include "HandMadeWorkbook.h"

#include "platform/sheet/Workbook.h"
#include "platform/zip/ZipArchive.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

namespace {

// Gives the bytes of one part of the archive at path. An unreadable archive and an absent part
// both give an empty array, which a later test uses to see that a deleted sheet's part is gone.
QByteArray entry(const QString& path, const QString& name)
{
    const auto entries = ZipArchive::readAll(path);
    if (entries) {
        for (const ZipEntry& e : *entries) {
            if (e.name == name)
                return e.data;
        }
    }
    return {};
}

HandMadeWorkbook formTemplate()
{
    HandMadeWorkbook t;
    // Cells name these by position, from 0: A1 shows the plain string, B5 the rich one. The second
    // run needs xml:space to keep its leading space, so that the two runs join to "Подпись
    // кладовщика".
    t.sharedStrings = {"<si><t>Меню-требование</t></si>",
                       "<si><r><rPr><b/></rPr><t>Подпись</t></r><r><t xml:space=\"preserve\"> кладовщика</t></r></si>"};
    t.sheets.append({QStringLiteral("Лист1"),
                     "<row r=\"1\" ht=\"30\" customHeight=\"1\"><c r=\"A1\" t=\"s\"><v>0</v></c></row>"
                     "<row r=\"5\"><c r=\"B5\" t=\"s\"><v>1</v></c><c r=\"C5\"><v>3</v></c><c r=\"D5\"><f>C5*2</f><v>6</v></c></row>",
                     "<mergeCells count=\"1\"><mergeCell ref=\"A1:D1\"/></mergeCells>"
                     "<pageMargins left=\"0.2\" right=\"0.2\" top=\"0.3\" bottom=\"0.3\" header=\"0\" footer=\"0\"/>"
                     "<pageSetup paperSize=\"9\" orientation=\"landscape\" fitToHeight=\"0\"/>"});
    t.sheets.append({QStringLiteral("Лист2"), "<row r=\"2\"><c r=\"A2\"><v>42</v></c><c r=\"B2\"><f>A2*2</f><v>84</v></c></row>", {}});
    // localSheetId is the sheet's position in the list, counted from 0, not its sheetId, so it has
    // to be renumbered when an earlier sheet is deleted.
    t.definedNames = "<definedName name=\"_xlnm.Print_Area\" localSheetId=\"0\">Лист1!$A$1:$D$10</definedName>"
                     "<definedName name=\"_xlnm.Print_Titles\" localSheetId=\"1\">Лист2!$1:$2</definedName>";
    // No relationship points at these two parts, so a save that followed relationships alone would
    // lose them. The length 10 is three raw bytes and the seven letters of picture.
    t.extraParts = {{QStringLiteral("xl/media/image1.bin"), QByteArray("\x01\x02\x03picture", 10)},
                    {QStringLiteral("docProps/custom.xml"), QByteArray("<Properties/>")}};
    return t;
}

} // namespace

TEST(WorkbookTemplate, UntouchedPartsAreKeptByteForByte)
{
    TempDir dir;
    const QString path = dir.file(QStringLiteral("Шаблон.xlsx"));
    ASSERT_TRUE(formTemplate().write(path));
    auto book = Workbook::open(path);
    ASSERT_TRUE(book);
    Worksheet* s = book->sheet(QStringLiteral("Лист1"));
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->value(1, 1).text, QStringLiteral("Меню-требование"));
    EXPECT_EQ(s->value(5, 2).text, QStringLiteral("Подпись кладовщика"));
    EXPECT_EQ(s->value(5, 4).number, 6);
    s->setText(3, 3, QStringLiteral("Новый текст"));
    // Everything from row 2 down moves by one: the signature and formula go from row 5 to 6, so
    // C5*2 becomes C6*2, and the print area's last row goes from 10 to 11. Row 1 with its height
    // and merge stays where it is.
    ASSERT_TRUE(s->insertRow(2));
    const QString out = dir.file(QStringLiteral("Меню-требование.xlsx"));
    ASSERT_TRUE(book->save(out));

    // The edits touch the first sheet alone, and nothing on the second refers to it, so these
    // parts must come out identical.
    for (const char* part : {"xl/worksheets/sheet2.xml", "xl/media/image1.bin", "docProps/custom.xml", "_rels/.rels"})
        EXPECT_EQ(entry(out, QString::fromUtf8(part)), entry(path, QString::fromUtf8(part))) << part;
    const QByteArray sheet1 = entry(out, QStringLiteral("xl/worksheets/sheet1.xml"));
    EXPECT_TRUE(sheet1.contains("orientation=\"landscape\"")) << "page setup kept as authored";
    EXPECT_TRUE(sheet1.contains("<mergeCell ref=\"A1:D1\"/>"));
    // indexOf gives -1 for a missing element, which would pass on the left side; the mergeCell
    // check just above rules that out. The schema also wants mergeCells before pageMargins.
    EXPECT_LT(sheet1.indexOf("<mergeCells"), sheet1.indexOf("<pageMargins")) << "elements stay in file order";
    const QByteArray sst = entry(out, QStringLiteral("xl/sharedStrings.xml"));
    EXPECT_TRUE(sst.contains("<r><rPr><b/></rPr><t>Подпись</t></r>")) << "rich text of the template is kept";
    EXPECT_TRUE(sst.contains("Новый текст"));
    const QByteArray workbook = entry(out, QStringLiteral("xl/workbook.xml"));
    EXPECT_TRUE(workbook.contains("Лист1!$A$1:$D$11")) << "the print area grew with the inserted row";
    EXPECT_TRUE(workbook.contains("Лист2!$1:$2")) << "another sheet's print titles stay";

    auto back = Workbook::open(out);
    ASSERT_TRUE(back);
    Worksheet* r = back->sheet(0);
    EXPECT_EQ(r->value(6, 2).text, QStringLiteral("Подпись кладовщика"));
    EXPECT_EQ(r->formulaA1(6, 4), QStringLiteral("C6*2"));
    EXPECT_EQ(r->rowHeight(1), 30);
    EXPECT_EQ(back->sheet(1)->value(2, 1).number, 42);
}

TEST(WorkbookTemplate, RowsCopiedToTheOtherSheetBeforeTheFirstIsDeleted)
{
    TempDir dir;
    const QString path = dir.file(QStringLiteral("Шаблон.xlsx"));
    ASSERT_TRUE(formTemplate().write(path));
    auto book = Workbook::open(path);
    ASSERT_TRUE(book);
    Worksheet* first = book->sheet(QStringLiteral("Лист1"));
    Worksheet* second = book->sheet(QStringLiteral("Лист2"));
    // Rows 1 to 5 land on 11 to 15, ten lower: the title, its merge and its height of 30 go to row
    // 11, and C5*2 becomes C15*2 = 6. Row 2 of the target lies outside that band and keeps its 42.
    ASSERT_TRUE(second->pasteFrom(*first, CellRange::rows(1, 5), 11, 1));
    ASSERT_TRUE(book->selectSheet(QStringLiteral("Лист2")));
    ASSERT_TRUE(book->deleteSheet(QStringLiteral("Лист1")));
    ASSERT_TRUE(book->save(dir.file(QStringLiteral("out.xlsx"))));

    auto back = Workbook::open(dir.file(QStringLiteral("out.xlsx")));
    ASSERT_TRUE(back);
    EXPECT_EQ(back->sheetNames(), QStringList{QStringLiteral("Лист2")});
    Worksheet* r = back->sheet(0);
    EXPECT_EQ(r->value(11, 1).text, QStringLiteral("Меню-требование"));
    EXPECT_EQ(r->formulaA1(15, 4), QStringLiteral("C15*2")) << "relative references move with the copy";
    EXPECT_EQ(r->value(15, 4).number, 6);
    EXPECT_TRUE(r->mergedAreas().contains(CellRange({11, 1, 11, 4})));
    EXPECT_EQ(r->rowHeight(11), 30);
    EXPECT_EQ(r->value(2, 1).number, 42);
    const QByteArray workbook = entry(dir.file(QStringLiteral("out.xlsx")), QStringLiteral("xl/workbook.xml"));
    EXPECT_FALSE(workbook.contains("Лист1!$A$1")) << "the deleted sheet's print area went with it";
    // Лист2 was at position 1 and is now at 0, so its print titles must carry the new
    // localSheetId.
    EXPECT_TRUE(workbook.contains("localSheetId=\"0\">Лист2!$1:$2"));
    // The sheet that stays is not moved into the freed part name: sheet1.xml must be gone from the
    // archive.
    EXPECT_TRUE(entry(dir.file(QStringLiteral("out.xlsx")), QStringLiteral("xl/worksheets/sheet1.xml")).isEmpty());
}

TEST(WorkbookTemplate, ReadsWhatOtherProgramsWrite)
{
    TempDir dir;
    HandMadeWorkbook t;
    // The quoted "кг" is literal text within a number format. E2 uses it and must still read as
    // the plain number 2, neither a date nor with the unit added.
    t.numFmts = "<numFmt numFmtId=\"164\" formatCode=\"dd/mm/yy;@\"/><numFmt numFmtId=\"165\" formatCode=\"&quot;кг&quot; 0.0\"/>";
    // The s attributes below index this list from 0: s="1" is built-in date format 14, s="2" and
    // s="3" are the two custom formats, s="4" is a general style for an empty cell.
    t.cellXfs = "<xf numFmtId=\"0\"/><xf numFmtId=\"14\" applyNumberFormat=\"1\"/><xf numFmtId=\"164\" applyNumberFormat=\"1\"/>"
                "<xf numFmtId=\"165\" applyNumberFormat=\"1\"/><xf numFmtId=\"0\" fontId=\"0\" borderId=\"0\"/>";
    t.sharedStrings = {"<si><t>Наименование</t></si>", "<si><r><t>Мука </t></r><r><rPr><i/></rPr><t>пшеничная</t></r></si>"};
    // Counted from 0, so the second sheet must be the active one after opening.
    t.activeTab = 1;
    t.sheets.append({QStringLiteral("Справка"), "<row r=\"1\"><c r=\"A1\"><v>1</v></c></row>", {}});
    t.sheets.append({QStringLiteral("По приходам"),
                     "<row r=\"1\"><c r=\"A1\" t=\"s\"><v>0</v></c><c r=\"B1\" t=\"inlineStr\"><is><t>Цена, руб.</t></is></c></row>"
                     "<row r=\"2\"><c r=\"A2\" t=\"s\"><v>1</v></c><c r=\"B2\"><v>1.125</v></c><c r=\"C2\" s=\"1\"><v>45352</v></c>"
                     "<c r=\"D2\" s=\"2\"><v>45353.5</v></c><c r=\"E2\" s=\"3\"><v>2</v></c></row>"
                     "<row r=\"3\"><c r=\"A3\" t=\"b\"><v>1</v></c><c r=\"B3\" t=\"e\"><v>#N/A</v></c>"
                     "<c r=\"C3\"><f t=\"shared\" ref=\"C3:C4\" si=\"0\">B2*2</f><v>2.25</v></c></row>"
                     "<row r=\"4\"><c r=\"C4\"><f t=\"shared\" si=\"0\"/><v>0</v></c><c r=\"D4\" t=\"str\"><f>VLOOKUP(A1,A1:B2,2)</f><v>Цена</v></c></row>"
                     "<row r=\"9\"><c r=\"G9\" s=\"4\"/></row>",
                     {}});
    const QString path = dir.file(QStringLiteral("import.xlsx"));
    ASSERT_TRUE(t.write(path));
    auto book = Workbook::open(path);
    ASSERT_TRUE(book);
    EXPECT_EQ(book->sheetNames(), (QStringList{QStringLiteral("Справка"), QStringLiteral("По приходам")}));
    EXPECT_EQ(book->activeSheetIndex(), 1);
    Worksheet* s = book->activeSheet();
    struct Case {
        int row, col;
        const char* text;
        CellValue::Kind kind;
    };
    // Serial 45352 is 1 March 2024, and the .5 in 45353.5 is noon the next day; its time shows
    // although dd/mm/yy has none, so the text does not follow the format. C4 takes the shared
    // formula one row down, B3*2, and gets B3's #N/A instead of its saved 0. The lookup in D4
    // could return B1 or B2 at most, and neither is "Цена", so that text is the saved value.
    const Case cases[] = {
        {1, 1, "Наименование", CellValue::Text},
        {1, 2, "Цена, руб.", CellValue::Text},
        {2, 1, "Мука пшеничная", CellValue::Text},
        {2, 2, "1,125", CellValue::Number},
        {2, 3, "01.03.2024", CellValue::Number},
        {2, 4, "02.03.2024 12:00:00", CellValue::Number},
        {2, 5, "2", CellValue::Number},
        {3, 1, "True", CellValue::Boolean},
        {3, 2, "#N/A", CellValue::Error},
        {3, 3, "2,25", CellValue::Number},
        {4, 3, "#N/A", CellValue::Error},
        {4, 4, "Цена", CellValue::Text},
        {9, 7, "", CellValue::Empty},
    };
    for (const Case& c : cases) {
        const CellValue v = s->value(c.row, c.col);
        EXPECT_EQ(v.kind, c.kind) << c.row << "," << c.col;
        EXPECT_EQ(v.toText(), QString::fromUtf8(c.text)) << c.row << "," << c.col;
    }
    EXPECT_EQ(s->formulaA1(4, 3), QStringLiteral("B3*2")) << "a shared formula is read for each of its cells";
    // G9 has a style but no value: it reads as empty, yet it still sets the last used cell to row
    // 9, column 7.
    EXPECT_EQ(s->lastUsedCell(), std::make_pair(9, 7));
}

TEST(WorkbookTemplate, FilesThatAreNotWorkbooksAreRefusedWithAMessage)
{
    TempDir dir;
    const QString zip = dir.file(QStringLiteral("a.xlsx"));
    // A sound zip archive without any workbook parts, so the refusal has to come from its
    // contents.
    ASSERT_TRUE(ZipArchive::write(zip, {{QStringLiteral("readme.txt"), "hello"}}));
    QString error;
    EXPECT_FALSE(Workbook::open(zip, &error));
    EXPECT_TRUE(error.contains(QStringLiteral("не является книгой"))) << error.toStdString();
    const QString broken = dir.file(QStringLiteral("b.xlsx"));
    HandMadeWorkbook t;
    // The c element is left open before </row>, so the sheet's XML is malformed; the message must
    // say which sheet it was.
    t.sheets.append({QStringLiteral("Лист1"), "<row r=\"1\"><c r=\"A1\"><v>1</v></row>", {}});
    ASSERT_TRUE(t.write(broken));
    EXPECT_FALSE(Workbook::open(broken, &error));
    EXPECT_TRUE(error.contains(QStringLiteral("Лист1"))) << error.toStdString();
}
