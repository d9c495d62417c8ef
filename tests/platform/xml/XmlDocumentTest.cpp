#include "platform/xml/XmlDocument.h"
#include "support/TempDir.h"

#include <QFile>
#include <gtest/gtest.h>

namespace {

const QByteArray kPackage = R"(<?xml version="1.0" encoding="UTF-8"?>
<entities xmlns:k="urn:korvel">
  <!-- note -->
  <sanpin>  СанПиН 2.3/2.4.3590-20 </sanpin>
  <recipe id="7">
    <author><namev>Иванова</namev> <namesh>А. А.</namesh></author>
    <k:name>Каша</k:name>
  </recipe>
  <vitamins><vitamin>C</vitamin></vitamins>
</entities>
)";

} // namespace

TEST(XmlDocument, NamesChildrenTextAndAttributes)
{
    XmlDocument doc;
    ASSERT_TRUE(doc.loadText(kPackage));
    EXPECT_EQ(doc.errorCode(), 0);
    const XmlNode root = doc.documentElement();
    EXPECT_EQ(root.nodeName(), QStringLiteral("entities"));
    const QList<XmlNode> top = doc.documentNode().childNodes();
    ASSERT_EQ(top.size(), 2);
    EXPECT_EQ(top.at(0).nodeName(), QStringLiteral("xml"));
    EXPECT_EQ(top.at(1), root) << "the root element is the second node after the declaration";

    const QList<XmlNode> children = root.childNodes();
    ASSERT_EQ(children.size(), 4) << "whitespace-only text is dropped, comments kept";
    EXPECT_EQ(children.at(0).nodeName(), QStringLiteral("#comment"));
    EXPECT_EQ(children.at(1).text(), QStringLiteral("СанПиН 2.3/2.4.3590-20"));

    const XmlNode recipe = root.firstChildElement(QStringLiteral("recipe"));
    EXPECT_TRUE(recipe.hasAttributes());
    EXPECT_EQ(recipe.attribute(QStringLiteral("id")), QStringLiteral("7"));
    EXPECT_FALSE(root.firstChildElement(QStringLiteral("sanpin")).hasAttributes());
    EXPECT_EQ(recipe.firstChildElement(QStringLiteral("author")).text(), QStringLiteral("ИвановаА. А."))
        << "texts of the subtree run together";
    const XmlNode name = recipe.childNodes().at(1);
    EXPECT_EQ(name.nodeName(), QStringLiteral("k:name"));
    EXPECT_EQ(name.baseName(), QStringLiteral("name"));
    EXPECT_EQ(name.parent(), recipe);
}

TEST(XmlDocument, PathLookups)
{
    XmlDocument doc;
    ASSERT_TRUE(doc.loadText(kPackage));
    const XmlNode root = doc.documentElement();
    struct Case {
        const char* xpath;
        int count;
        const char* firstText;
    };
    const Case cases[] = {
        {"//sanpin", 1, "СанПиН 2.3/2.4.3590-20"},
        {"//entities/vitamins", 1, "C"},
        {"//entities/missing", 0, ""},
        {".//namev", 1, "Иванова"},
        {"//*", 9, ""},
        {"///broken[", 0, ""},
    };
    for (const Case& c : cases) {
        const QList<XmlNode> found = root.selectNodes(QString::fromUtf8(c.xpath));
        EXPECT_EQ(found.size(), c.count) << c.xpath;
        if (c.count > 0 && *c.firstText) {
            EXPECT_EQ(found.first().text(), QString::fromUtf8(c.firstText)) << c.xpath;
        }
    }
    EXPECT_TRUE(root.selectSingleNode(QStringLiteral("//nothing")).isNull());
}

TEST(XmlDocument, ParseErrorsGiveCodeReasonAndLine)
{
    XmlDocument doc;
    EXPECT_FALSE(doc.loadText("<?xml version=\"1.0\"?>\n<entities>\n<a></b>\n</entities>"));
    EXPECT_NE(doc.errorCode(), 0);
    EXPECT_EQ(doc.errorLine(), 3);
    EXPECT_TRUE(doc.errorReason().contains(QStringLiteral("закрывающий тег"))) << doc.errorReason().toStdString();
    EXPECT_TRUE(doc.documentElement().isNull());

    TempDir dir;
    EXPECT_FALSE(doc.load(dir.file(QStringLiteral("none.xml"))));
    EXPECT_NE(doc.errorCode(), 0);

    QFile f(dir.file(QStringLiteral("ok.xml")));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(kPackage);
    f.close();
    ASSERT_TRUE(doc.load(f.fileName()));
    EXPECT_EQ(doc.errorCode(), 0);
    EXPECT_EQ(doc.documentElement().nodeName(), QStringLiteral("entities"));
}

namespace {

// Writes `text` to a file at `path`: whether it was written whole.
bool written(const QString& path, const QByteArray& text)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(text) == text.size();
}

} // namespace

// A file is parsed in the text read from it, which the parser rewrites (line ends, entities): the line
// of an error is still that of the file as written.
TEST(XmlDocument, FileErrorsNameTheLineOfTheFileAsWritten)
{
    TempDir dir;
    const struct {
        const char* label;
        QByteArray text;
        int line;
    } cases[] = {
        {"CR LF line ends", "<?xml version=\"1.0\"?>\r\n<entities>\r\n<a>x\r\ny\r\n</a>\r\n<a></b>\r\n</entities>", 6},
        {"CR line ends", "<?xml version=\"1.0\"?>\r<entities>\r<a>x\ry</a>\r<a></b>\r</entities>", 1},
        {"entities before the error", "<entities>\n<a>&amp;&amp;\n&lt;&#10;&#10;</a>\n<a t=\"&quot;\n\"></b>\n</entities>", 5},
    };
    for (const auto& c : cases) {
        const QString path = dir.file(QStringLiteral("ошибка.xml"));
        ASSERT_TRUE(written(path, c.text));
        XmlDocument fromText, fromFile;
        EXPECT_FALSE(fromText.loadText(c.text)) << c.label;
        EXPECT_FALSE(fromFile.load(path)) << c.label;
        EXPECT_EQ(fromText.errorLine(), c.line) << c.label;
        EXPECT_EQ(fromFile.errorLine(), c.line) << c.label;
        EXPECT_EQ(fromFile.errorCode(), fromText.errorCode()) << c.label;
        EXPECT_EQ(fromFile.errorReason(), fromText.errorReason()) << c.label;
        EXPECT_TRUE(fromFile.documentElement().isNull()) << c.label;
    }
    // A sound file read after a refused one is whole.
    XmlDocument doc;
    const QString path = dir.file(QStringLiteral("ok.xml"));
    ASSERT_TRUE(written(path, "<entities>\r\n<a>&amp;x&lt;</a></entities>"));
    EXPECT_FALSE(doc.load(dir.file(QStringLiteral("ошибка.xml"))));
    ASSERT_TRUE(doc.load(path));
    EXPECT_EQ(doc.documentElement().firstChildElement(QStringLiteral("a")).text(), QStringLiteral("&x<"));
}

namespace {

// <entities> holding `levels` nested <a>, the innermost holding `inner`.
QByteArray nested(int levels, const QByteArray& inner = "x")
{
    return "<entities>" + QByteArray("<a>").repeated(levels) + inner + QByteArray("</a>").repeated(levels) + "</entities>";
}

} // namespace

TEST(XmlDocument, DocumentsNestedPastTheLimitAreRefusedNamingTheFile)
{
    TempDir dir;
    XmlDocument doc;
    struct Case {
        const char* label;
        int levels;      // below the root element
        bool loads;
    };
    const Case cases[] = {
        {"at the limit", XmlDocument::kMaxDepth - 2, true},  // the root element and the text count as levels
        {"one past the limit", XmlDocument::kMaxDepth - 1, false},
        {"100000 levels", 100000, false},
        {"a million levels", 1000000, false},
    };
    for (const Case& c : cases) {
        const QString path = dir.file(QStringLiteral("Сборник технологических карт.xml"));
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n" + nested(c.levels));
        f.close();
        EXPECT_EQ(doc.load(path), c.loads) << c.label;
        if (c.loads) {
            EXPECT_EQ(doc.documentElement().text(), QStringLiteral("x")) << c.label;
            continue;
        }
        EXPECT_EQ(doc.errorCode(), XmlDocument::kTooDeep) << c.label;
        EXPECT_EQ(doc.errorLine(), 2) << c.label;
        EXPECT_TRUE(doc.errorReason().contains(QStringLiteral("«Сборник технологических карт.xml»"))) << doc.errorReason().toStdString();
        EXPECT_TRUE(doc.errorReason().contains(QStringLiteral("глубже 10000 уровней"))) << doc.errorReason().toStdString();
        EXPECT_TRUE(doc.documentElement().isNull()) << c.label;
    }
    EXPECT_FALSE(doc.loadText(nested(300000)));
    EXPECT_EQ(doc.errorCode(), XmlDocument::kTooDeep);
}

// A tree deeper than any stack of recursive calls could hold, made directly: its texts and walks
// go by the tree's links.
TEST(XmlDocument, TextsAndWalksOfAnyDepthTakeNoStack)
{
    pugi::xml_document raw;
    const QByteArray text = nested(1000000, "<b>x</b><!--c--><![CDATA[y]]>");
    ASSERT_TRUE(raw.load_buffer(text.constData(), size_t(text.size())));
    const XmlNode root(raw.document_element());
    EXPECT_EQ(root.text(), QStringLiteral("xy"));
    int elements = 0;
    for (XmlNode n = root; !n.isNull(); n = n.nextInOrder(root))
        elements += n.isElement();
    EXPECT_EQ(elements, 1000000 + 2);
    const XmlNode first = root.firstChildElement(QStringLiteral("a"));
    EXPECT_TRUE(first.nextInOrder(root, false).isNull()) << "a skipped subtree ends the walk of the root's only child";
    EXPECT_FALSE(root.selectSingleNode(QStringLiteral("//b")).isNull());
}
