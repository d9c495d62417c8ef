/*
 * Builds an .xlsx package in memory as strings and hands the finished parts to ZipArchive::write.
 * One pass over the sheets fills the content types, the workbook's relationships, its sheet list
 * and the worksheet parts side by side, tied together by the sheet's number. The caller's XML goes
 * in as it stands, neither escaped nor checked, so a test can also write a malformed sheet. Names
 * and fragments must therefore already be valid XML wherever the book is meant to be readable.
 */
#include "HandMadeWorkbook.h"

#include "platform/zip/ZipArchive.h"

namespace {
const QByteArray kDecl = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n";
const QByteArray kMain = "http://schemas.openxmlformats.org/spreadsheetml/2006/main";
const QByteArray kRel = "http://schemas.openxmlformats.org/officeDocument/2006/relationships";
} // namespace

bool HandMadeWorkbook::write(const QString& path) const
{
    // The Default entries give a type by extension, so extraParts ending in .xml, .bin or .rels
    // need no Override; a part with another extension would have no content type.
    QByteArray types = kDecl + "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
                               "<Default Extension=\"rels\" ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/>"
                               "<Default Extension=\"xml\" ContentType=\"application/xml\"/>"
                               "<Default Extension=\"bin\" ContentType=\"application/octet-stream\"/>"
                               "<Override PartName=\"/xl/workbook.xml\" ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml\"/>"
                               "<Override PartName=\"/xl/styles.xml\" ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.styles+xml\"/>"
                               "<Override PartName=\"/xl/sharedStrings.xml\" ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.sharedStrings+xml\"/>";
    // rIdS and rIdT end in letters, so they cannot clash with the rId1, rId2, … that the loop
    // gives the sheets.
    QByteArray rels = kDecl + "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
                              "<Relationship Id=\"rIdS\" Type=\"" + kRel + "/styles\" Target=\"styles.xml\"/>"
                              "<Relationship Id=\"rIdT\" Type=\"" + kRel + "/sharedStrings\" Target=\"sharedStrings.xml\"/>";
    QByteArray book = kDecl + "<workbook xmlns=\"" + kMain + "\" xmlns:r=\"" + kRel + "\"><bookViews><workbookView activeTab=\""
        + QByteArray::number(activeTab) + "\"/></bookViews><sheets>";
    QList<ZipEntry> parts;
    for (int i = 0; i < sheets.size(); ++i) {
        // Sheet numbers start at 1: the sheet at i = 0 gets sheetId 1, rId1 and
        // worksheets/sheet1.xml. The number must agree in all these places, or the workbook would
        // point at a part that is not there.
        const QByteArray n = QByteArray::number(i + 1);
        types += "<Override PartName=\"/xl/worksheets/sheet" + n
            + ".xml\" ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.worksheet+xml\"/>";
        rels += "<Relationship Id=\"rId" + n + "\" Type=\"" + kRel + "/worksheet\" Target=\"worksheets/sheet" + n + ".xml\"/>";
        book += "<sheet name=\"" + sheets[i].name.toUtf8() + "\" sheetId=\"" + n + "\" r:id=\"rId" + n + "\"/>";
        parts.append({QStringLiteral("xl/worksheets/sheet%1.xml").arg(i + 1),
                      kDecl + "<worksheet xmlns=\"" + kMain + "\" xmlns:r=\"" + kRel + "\"><sheetViews><sheetView workbookViewId=\"0\"/></sheetViews><sheetData>"
                          + sheets[i].sheetData + "</sheetData>" + sheets[i].afterData + "</worksheet>"});
    }
    book += "</sheets>";
    if (!definedNames.isEmpty())
        book += "<definedNames>" + definedNames + "</definedNames>";
    book += "</workbook>";
    types += "</Types>";
    rels += "</Relationships>";
    QByteArray sst = kDecl + "<sst xmlns=\"" + kMain + "\">";
    for (const QByteArray& si : sharedStrings)
        sst += si;
    sst += "</sst>";
    // The children follow the schema's order: numFmts, fonts, fills, borders, cellXfs. A cell's s
    // attribute is an index into cellXfs counted from 0, so the order of the caller's xf elements
    // matters.
    const QByteArray styles = kDecl + "<styleSheet xmlns=\"" + kMain + "\">" + (numFmts.isEmpty() ? QByteArray() : "<numFmts>" + numFmts + "</numFmts>")
        + "<fonts><font><sz val=\"11\"/><name val=\"Calibri\"/></font></fonts><fills><fill><patternFill patternType=\"none\"/></fill></fills>"
          "<borders><border/></borders><cellXfs>" + cellXfs + "</cellXfs></styleSheet>";

    QList<ZipEntry> all = {{QStringLiteral("[Content_Types].xml"), types},
                           {QStringLiteral("_rels/.rels"),
                            kDecl + "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
                                    "<Relationship Id=\"rId1\" Type=\"" + kRel + "/officeDocument\" Target=\"xl/workbook.xml\"/></Relationships>"},
                           {QStringLiteral("xl/workbook.xml"), book},
                           {QStringLiteral("xl/_rels/workbook.xml.rels"), rels},
                           {QStringLiteral("xl/styles.xml"), styles},
                           {QStringLiteral("xl/sharedStrings.xml"), sst}};
    all += parts;
    // Added as given: a name equal to one above would put two entries of that name in the list.
    for (const auto& [name, data] : extraParts)
        all.append({name, data});
    return ZipArchive::write(path, all);
}
