#include "platform/document/WordDocument.h"
#include "platform/zip/ZipArchive.h"
#include "support/OfficeCheck.h"
#include "support/RequiredProgram.h"
#include "support/TempDir.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

namespace {

const QByteArray kDecl = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n";

// A template as Word writes one: a placeholder split over runs of differing format, and a text box
// stored twice (as a drawing and as its older VML copy).
QByteArray body()
{
    const QByteArray box = "<w:txbxContent><w:p><w:r><w:t>Учреждение: &lt;Д</w:t></w:r><w:r><w:t>ОО&gt;</w:t></w:r></w:p></w:txbxContent>";
    return "<w:document xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\""
           " xmlns:mc=\"http://schemas.openxmlformats.org/markup-compatibility/2006\""
           " xmlns:wp=\"http://schemas.openxmlformats.org/drawingml/2006/wordprocessingDrawing\""
           " xmlns:a=\"http://schemas.openxmlformats.org/drawingml/2006/main\""
           " xmlns:wps=\"http://schemas.microsoft.com/office/word/2010/wordprocessingShape\""
           " xmlns:v=\"urn:schemas-microsoft-com:vml\" mc:Ignorable=\"wps\"><w:body>"
           "<w:p><w:r><w:t xml:space=\"preserve\">Утверждаю: заведующий </w:t></w:r><w:r><w:t>&lt;ФИО</w:t></w:r>"
           "<w:r><w:rPr><w:b/></w:rPr><w:t>ЗавДОО&gt;</w:t></w:r><w:r><w:t xml:space=\"preserve\"> от &lt;ДатаТек&gt;</w:t></w:r></w:p>"
           "<w:p><w:r><mc:AlternateContent><mc:Choice Requires=\"wps\"><w:drawing><wp:anchor distT=\"0\" distB=\"0\" distL=\"0\" distR=\"0\" simplePos=\"0\" relativeHeight=\"1\" behindDoc=\"0\" locked=\"0\" layoutInCell=\"1\" allowOverlap=\"1\">"
           "<wp:simplePos x=\"0\" y=\"0\"/><wp:positionH relativeFrom=\"column\"><wp:posOffset>0</wp:posOffset></wp:positionH>"
           "<wp:positionV relativeFrom=\"paragraph\"><wp:posOffset>0</wp:posOffset></wp:positionV><wp:extent cx=\"3000000\" cy=\"600000\"/>"
           "<wp:wrapNone/><wp:docPr id=\"1\" name=\"Надпись 1\"/><a:graphic><a:graphicData uri=\"http://schemas.microsoft.com/office/word/2010/wordprocessingShape\">"
           "<wps:wsp><wps:cNvSpPr txBox=\"1\"/><wps:spPr><a:xfrm><a:off x=\"0\" y=\"0\"/><a:ext cx=\"3000000\" cy=\"600000\"/></a:xfrm><a:prstGeom prst=\"rect\"><a:avLst/></a:prstGeom></wps:spPr>"
           "<wps:txbx>" + box + "</wps:txbx><wps:bodyPr/></wps:wsp></a:graphicData></a:graphic></wp:anchor></w:drawing></mc:Choice>"
           "<mc:Fallback><w:pict><v:shape style=\"width:236pt;height:47pt\"><v:textbox>" + box + "</v:textbox></v:shape></w:pict></mc:Fallback>"
           "</mc:AlternateContent></w:r></w:p>"
           "<w:p><w:r><w:t>Без замен</w:t></w:r></w:p><w:sectPr/></w:body></w:document>";
}

bool writeTemplate(const QString& path, bool asTemplate)
{
    const QByteArray mainType = asTemplate ? "application/vnd.openxmlformats-officedocument.wordprocessingml.template.main+xml"
                                           : "application/vnd.openxmlformats-officedocument.wordprocessingml.document.main+xml";
    return ZipArchive::write(path,
        {{QStringLiteral("[Content_Types].xml"),
          kDecl + "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
                  "<Default Extension=\"rels\" ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/>"
                  "<Default Extension=\"xml\" ContentType=\"application/xml\"/>"
                  "<Override PartName=\"/word/document.xml\" ContentType=\"" + mainType + "\"/></Types>"},
         {QStringLiteral("_rels/.rels"),
          kDecl + "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
                  "<Relationship Id=\"rId1\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument\" Target=\"word/document.xml\"/>"
                  "</Relationships>"},
         {QStringLiteral("word/document.xml"), kDecl + body()},
         {QStringLiteral("word/media/logo.bin"), QByteArray("\x00\x01logo", 6)}});
}

void fill(WordDocument& doc)
{
    EXPECT_EQ(doc.replaceText(QStringLiteral("<ДОО>"), QStringLiteral("МБДОУ «Детский сад № 5»\r\nг. Курск")), 2);
    EXPECT_EQ(doc.replaceText(QStringLiteral("<ФИОЗавДОО>"), QStringLiteral("А.Б.Иванова")), 1);
    EXPECT_EQ(doc.replaceText(QStringLiteral("<ДатаТек>"), QStringLiteral("01.03.2024")), 1);
    EXPECT_EQ(doc.replaceText(QStringLiteral("<Нет>"), QStringLiteral("x")), 0);
}

} // namespace

TEST(WordDocument, PlaceholdersAreReplacedAcrossRunsAndInTextBoxes)
{
    TempDir dir;
    ASSERT_TRUE(writeTemplate(dir.file(QStringLiteral("Приказ.dotx")), true));
    QString error;
    auto doc = WordDocument::open(dir.file(QStringLiteral("Приказ.dotx")), &error);
    ASSERT_TRUE(doc) << error.toStdString();
    fill(*doc);
    ASSERT_TRUE(doc->save(dir.file(QStringLiteral("Приказ.docx")), &error)) << error.toStdString();

    auto back = WordDocument::open(dir.file(QStringLiteral("Приказ.docx")));
    ASSERT_TRUE(back);
    const QStringList lines = back->plainText().split(QLatin1Char('\n'));
    EXPECT_EQ(lines.value(0), QStringLiteral("Утверждаю: заведующий А.Б.Иванова от 01.03.2024"));
    EXPECT_EQ(lines.count(QStringLiteral("Учреждение: МБДОУ «Детский сад № 5»")), 2) << back->plainText().toStdString();
    EXPECT_EQ(lines.count(QStringLiteral("г. Курск")), 2) << "a line end in the value is a line break";
    EXPECT_TRUE(lines.contains(QStringLiteral("Без замен")));

    const auto entries = ZipArchive::readAll(dir.file(QStringLiteral("Приказ.docx")));
    ASSERT_TRUE(entries);
    for (const ZipEntry& e : *entries) {
        if (e.name == QLatin1String("[Content_Types].xml")) {
            EXPECT_TRUE(e.data.contains("wordprocessingml.document.main+xml")) << "saved as a document, not a template";
        } else if (e.name == QLatin1String("word/media/logo.bin")) {
            EXPECT_EQ(e.data, QByteArray("\x00\x01logo", 6));
        } else if (e.name == QLatin1String("word/document.xml")) {
            EXPECT_TRUE(e.data.contains("<w:rPr><w:b/></w:rPr>")) << "run formats are kept";
        }
    }
}

TEST(WordDocument, BadFilesAreRefusedWithAMessage)
{
    TempDir dir;
    QString error;
    EXPECT_FALSE(WordDocument::open(dir.file(QStringLiteral("нет.docx")), &error));
    EXPECT_TRUE(error.contains(QStringLiteral("не найден")));
    ASSERT_TRUE(ZipArchive::write(dir.file(QStringLiteral("a.docx")), {{QStringLiteral("x.txt"), "x"}}));
    EXPECT_FALSE(WordDocument::open(dir.file(QStringLiteral("a.docx")), &error));
    EXPECT_TRUE(error.contains(QStringLiteral("не является документом"))) << error.toStdString();
    ASSERT_TRUE(writeTemplate(dir.file(QStringLiteral("t.docx")), false));
    auto doc = WordDocument::open(dir.file(QStringLiteral("t.docx")));
    ASSERT_TRUE(doc);
    EXPECT_FALSE(doc->save(dir.file(QStringLiteral("нет/t.docx")), &error));
    EXPECT_FALSE(error.isEmpty());
}

TEST(WordDocument, LibreOfficeShowsTheFilledTextBoxes)
{
    SKIP_WITHOUT_OFFICE();
    TempDir dir;
    ASSERT_TRUE(writeTemplate(dir.file(QStringLiteral("t.docx")), false));
    auto doc = WordDocument::open(dir.file(QStringLiteral("t.docx")));
    ASSERT_TRUE(doc);
    fill(*doc);
    ASSERT_TRUE(doc->save(dir.file(QStringLiteral("filled.docx"))));
    const QString out = dir.file(QStringLiteral("html"));
    QDir().mkpath(out);
    QString log;
    ASSERT_TRUE(OfficeCheck::convert({dir.file(QStringLiteral("filled.docx"))}, QStringLiteral("html"), out, &log)) << log.toStdString();
    QFile html(out + QStringLiteral("/filled.html"));
    ASSERT_TRUE(html.open(QIODevice::ReadOnly)) << log.toStdString();
    const QString text = QString::fromUtf8(html.readAll());
    EXPECT_TRUE(text.contains(QStringLiteral("А.Б.Иванова")));
    EXPECT_TRUE(text.contains(QStringLiteral("01.03.2024")));
    EXPECT_TRUE(text.contains(QStringLiteral("Детский сад № 5"))) << "the text box's text is shown";
    EXPECT_FALSE(text.contains(QStringLiteral("&lt;ДОО&gt;")));
}
