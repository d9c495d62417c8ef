// Workbooks for the import: the first byte of the input chooses (modulo 3): 0 the whole file as the
// user picks it (.xlsx, .xls or anything), 1 the first sheet's XML part of an .xlsx made around it,
// 2 formulas, one a line, in column A of such a sheet with numbers in column B. Every cell the
// import could read is read; a made workbook is also opened for editing and saved.

#include "FuzzHarness.h"

#include "platform/sheet/Workbook.h"
#include "platform/sheet/WorkbookReader.h"
#include "platform/zip/ZipArchive.h"

#include <algorithm>

namespace {

const QByteArray kDecl = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n";
const QByteArray kMain = "http://schemas.openxmlformats.org/spreadsheetml/2006/main";
const QByteArray kRel = "http://schemas.openxmlformats.org/officeDocument/2006/relationships";

QList<ZipEntry> workbookAround(const QByteArray& sheet)
{
    return {
        {QStringLiteral("[Content_Types].xml"),
         kDecl + "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
                 "<Default Extension=\"rels\" ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/>"
                 "<Default Extension=\"xml\" ContentType=\"application/xml\"/>"
                 "<Override PartName=\"/xl/workbook.xml\" ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml\"/>"
                 "<Override PartName=\"/xl/styles.xml\" ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.styles+xml\"/>"
                 "<Override PartName=\"/xl/worksheets/sheet1.xml\" ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.worksheet+xml\"/>"
                 "</Types>"},
        {QStringLiteral("_rels/.rels"),
         kDecl + "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
                 "<Relationship Id=\"rId1\" Type=\"" + kRel + "/officeDocument\" Target=\"xl/workbook.xml\"/></Relationships>"},
        {QStringLiteral("xl/workbook.xml"),
         kDecl + "<workbook xmlns=\"" + kMain + "\" xmlns:r=\"" + kRel + "\"><sheets><sheet name=\"Лист1\" sheetId=\"1\" r:id=\"rId1\"/>"
                 "</sheets></workbook>"},
        {QStringLiteral("xl/_rels/workbook.xml.rels"),
         kDecl + "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
                 "<Relationship Id=\"rId1\" Type=\"" + kRel + "/worksheet\" Target=\"worksheets/sheet1.xml\"/>"
                 "<Relationship Id=\"rId2\" Type=\"" + kRel + "/styles\" Target=\"styles.xml\"/></Relationships>"},
        {QStringLiteral("xl/styles.xml"),
         kDecl + "<styleSheet xmlns=\"" + kMain + "\"><fonts count=\"1\"><font><sz val=\"11\"/><name val=\"Calibri\"/></font></fonts>"
                 "<fills count=\"1\"><fill><patternFill patternType=\"none\"/></fill></fills><borders count=\"1\"><border/></borders>"
                 "<cellStyleXfs count=\"1\"><xf/></cellStyleXfs><cellXfs count=\"1\"><xf numFmtId=\"0\" fontId=\"0\" fillId=\"0\" "
                 "borderId=\"0\"/></cellXfs></styleSheet>"},
        {QStringLiteral("xl/worksheets/sheet1.xml"), sheet},
    };
}

QByteArray sheetOfFormulas(const QByteArray& lines)
{
    QByteArray data;
    int row = 0;
    for (const QByteArray& line : lines.split('\n')) {
        if (++row > 2000)
            break;
        const QByteArray r = QByteArray::number(row);
        data += "<row r=\"" + r + "\"><c r=\"A" + r + "\"><f>" + QString::fromUtf8(line).toHtmlEscaped().toUtf8() + "</f></c><c r=\"B" + r
            + "\"><v>" + r + "</v></c></row>";
    }
    return kDecl + "<worksheet xmlns=\"" + kMain + "\"><sheetData>" + data + "</sheetData></worksheet>";
}

// Every cell the import could read of every sheet, within a bounded window (a sheet may claim a
// cell at its very end).
void readAll(WorkbookReader& reader)
{
    for (int s = 0; s < reader.sheetNames().size(); ++s) {
        if (!reader.selectSheet(s))
            continue;
        const auto [rows, cols] = reader.lastUsedCell();
        for (int r = 1; r <= std::min(rows, 300); ++r)
            for (int c = 1; c <= std::min(cols, 40); ++c)
                reader.value(r, c).toText();
        reader.value(rows, cols);
    }
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    fuzz::startQuietly(argc, *argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    const int kind = data[0] % 3;
    const QByteArray body(reinterpret_cast<const char*>(data + 1), qsizetype(size - 1));
    const QString path = fuzz::workFolder() + QStringLiteral("/book");
    if (kind == 0 ? !fuzz::writeFile(path, body) : !ZipArchive::write(path, workbookAround(kind == 1 ? body : sheetOfFormulas(body))))
        return 0;
    QString error;
    if (auto reader = WorkbookReader::open(path, &error))
        readAll(*reader);
    if (kind != 0) {
        if (auto book = Workbook::open(path, &error)) {
            if (Worksheet* sheet = book->sheet(0)) {
                sheet->insertRow(2);
                sheet->deleteColumns(3, 3);
            }
            book->save(fuzz::workFolder() + QStringLiteral("/saved.xlsx"), &error);
        }
    }
    return 0;
}
