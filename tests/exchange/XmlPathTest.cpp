#include "logic/exchange/ProductsImport.h"
#include "logic/exchange/XmlPath.h"
#include "platform/db/JetFunctions.h"

#include <QStringList>

#include <cstring>

#include <gtest/gtest.h>

namespace {

const char* kRecipes = R"(<?xml version="1.0" encoding="UTF-8"?>
<entities>
  <name>Сборник</name>
  <recipe><ingredient><number>7</number></ingredient><number>1</number><author>Иванов</author></recipe>
  <recipe><number>2</number><author>Петров</author><x:tag xmlns:x="urn:x">п</x:tag></recipe>
</entities>)";

TEST(XmlPath, FindsTheFirstElementOfAPathInsideTheStartElement)
{
    XmlDocument document;
    ASSERT_TRUE(document.loadText(kRecipes));
    const XmlNode root = document.documentElement();
    const QList<XmlNode> recipes = root.childElements(QStringLiteral("recipe"));
    ASSERT_EQ(recipes.size(), 2);
    struct Case {
        const char* label;
        XmlNode start;
        const char* path;
        const char* expectedText;   // nullptr: nothing is found
    };
    const Case cases[] = {
        {"root itself", root, "entities", "Сборник71Иванов2Петровп"},
        {"second recipe's author", recipes[1], "entities/recipe/author", "Петров"},
        {"recipe's own number past an ingredient's", recipes[0], "entities/recipe/number", "1"},
        {"ingredient's number", recipes[0], "entities/recipe/ingredient/number", "7"},
        {"first of two in document order", root, "entities/recipe/author", "Иванов"},
        {"letter case differs", root, "entities/recipe/Author", nullptr},
        {"path not from the root", recipes[0], "recipe/number", nullptr},
        {"prefixed element by its prefix", root, "entities/recipe/x:tag", "п"},
        {"prefixed element without its prefix", root, "entities/recipe/tag", nullptr},
        {"text nodes are never found", root, "entities/name/#text", nullptr},
    };
    for (const Case& c : cases) {
        const XmlNode found = FindXmlElementByPath(c.start, QString::fromUtf8(c.path));
        if (!c.expectedText)
            EXPECT_TRUE(found.isNull()) << c.label;
        else
            EXPECT_EQ(found.text(), QString::fromUtf8(c.expectedText)) << c.label;
    }
}

TEST(XmlPath, NodePathsAndAttributes)
{
    XmlDocument document;
    ASSERT_TRUE(document.loadText(R"(<?xml version="1.0"?><entities><a k="1">t</a></entities>)"));
    const XmlNode a = document.documentElement().firstChildElement(QStringLiteral("a"));
    EXPECT_EQ(XmlNodePath(document.documentElement()), QStringLiteral("entities"));
    EXPECT_EQ(XmlNodePath(a), QStringLiteral("entities/a"));
    EXPECT_TRUE(XmlHasAttributes(a));
    EXPECT_FALSE(XmlHasAttributes(document.documentElement()));
    EXPECT_FALSE(XmlHasAttributes(a.childNodes().front()));   // the text node
}

TEST(XmlPath, AnElementTooDeepHasNoPathAndIsNotFound)
{
    QByteArray text = "<entities>";
    for (int i = 0; i < 2000; ++i)
        text += "<d>";
    text += "<deep/>";
    for (int i = 0; i < 2000; ++i)
        text += "</d>";
    text += "</entities>";
    XmlDocument document;
    ASSERT_TRUE(document.loadText(text));
    const XmlNode deep = document.documentElement().selectSingleNode(QStringLiteral("//deep"));
    ASSERT_FALSE(deep.isNull());
    EXPECT_EQ(XmlNodePath(deep), QString());
}

TEST(PackageNumbers, LeadingNumbersOfPackageTexts)
{
    struct Case {
        const char* text;
        bool commaIsPoint;
        double expected;
    } const cases[] = {
        {"12,5", true, 12.5}, {"12.5", true, 12.5}, {"12,5 г", true, 12.5}, {"3,5", false, 3},
        {"31", false, 31},    {"abc", true, 0},     {"", false, 0},         {" 7", false, 7},
    };
    for (const Case& c : cases)
        EXPECT_DOUBLE_EQ(PackageLeadingNumber(QString::fromUtf8(c.text), c.commaIsPoint), c.expected) << c.text;
}

// The plain texts a file gives (digits with one decimal point or comma) are read as the general reading
// of a number reads them, to the last bit: a rounding of one's own would store other weights and prices.
TEST(PackageNumbers, PlainTextsReadToTheLastBitAsAnyNumberText)
{
    QStringList texts = {QStringLiteral("0,1"), QStringLiteral("0.3"), QStringLiteral(".5"), QStringLiteral("5."), QStringLiteral("00012,340"),
                         QStringLiteral("123456789012345"), QStringLiteral("12345678901234,5"), QStringLiteral("1234567890123456"),
                         QStringLiteral("9007199254740993"), QStringLiteral("0,000000000000001"), QStringLiteral("1,2,3"),
                         QStringLiteral("1.2.3"), QStringLiteral(","), QStringLiteral("."), QStringLiteral("-1,5"), QStringLiteral("+2")};
    quint32 seed = 12345;
    const auto next = [&seed] { return seed = seed * 1664525u + 1013904223u; };
    for (int i = 0; i < 3000; ++i) {
        QString t;
        const int digits = 1 + int(next() % 17);
        const int point = int(next() % (digits + 2));
        for (int d = 0; d < digits; ++d) {
            if (d == point)
                t += next() % 2 ? QLatin1Char(',') : QLatin1Char('.');
            t += QChar(u'0' + next() % 10);
        }
        texts << t;
    }
    for (const QString& t : texts)
        for (const bool commaIsPoint : {true, false}) {
            QString general = t;
            if (commaIsPoint)
                general.replace(QLatin1Char(','), QLatin1Char('.'));
            const double expected = db::JetFunctions::val(general);
            const double read = PackageLeadingNumber(t, commaIsPoint);
            EXPECT_EQ(std::memcmp(&read, &expected, sizeof read), 0) << t.toStdString() << " " << commaIsPoint << ": " << read << " against " << expected;
        }
}

}  // namespace

#include "logic/exchange/CollectionPlans.h"

namespace {

TEST(PlanSeasons, SeasonTextsGiveTheirCodes)
{
    const std::pair<const char*, int> cases[] = {
        {"(осенне-зимний)", 1}, {"(весенне-летний)", 2}, {"(весенний)", 3}, {"(летний)", 4},
        {"(зимний)", 5},        {"(осенний)", 6},        {"(зимне-весенний)", 7}, {"(Летний)", 8}, {"", 8},
    };
    for (const auto& [text, code] : cases)
        EXPECT_EQ(PlanSeasonCode(QString::fromUtf8(text)), code) << text;
}

}  // namespace

namespace {

// A tree deeper than any stack of recursive calls could hold, made directly (a loaded document
// refuses such depth): the lookups walk it by the tree's links.
TEST(XmlPath, LookupsInATreeOfAnyDepthTakeNoStack)
{
    const int levels = 500000;
    const QByteArray text = "<entities>" + QByteArray("<a>").repeated(levels) + "<b>x</b>" + QByteArray("</a>").repeated(levels)
        + "<plans><planStr>p</planStr></plans></entities>";
    pugi::xml_document raw;
    ASSERT_TRUE(raw.load_buffer(text.constData(), size_t(text.size())));
    const XmlNode root(raw.document_element());
    EXPECT_EQ(FindXmlElementByPath(root, QStringLiteral("entities/plans/planStr")).text(), QStringLiteral("p"));
    EXPECT_TRUE(FindXmlElementByPath(root, QStringLiteral("entities/a/a/c")).isNull());
    EXPECT_EQ(FindXmlElementByPathFrom(root, QStringLiteral("planStr"), QStringLiteral("entities/plans/planStr")).text(),
              QStringLiteral("p"));
    EXPECT_TRUE(FindXmlElementByPathFrom(root, QStringLiteral("c"), QStringLiteral("entities/c")).isNull());
    // A path following the chain within the depth the paths cover is found.
    QString path = QStringLiteral("entities");
    for (int i = 0; i < 1500; ++i)
        path += QStringLiteral("/a");
    const XmlNode a1500 = FindXmlElementByPath(root, path);
    ASSERT_FALSE(a1500.isNull());
    EXPECT_EQ(XmlNodePath(a1500), path);
    const XmlNode b = root.selectSingleNode(QStringLiteral("//b"));
    ASSERT_FALSE(b.isNull());
    EXPECT_EQ(XmlNodePath(b), QString()) << "far past 2000 levels";
    EXPECT_TRUE(FindXmlElementByPath(root, path + QStringLiteral("/b")).isNull());
}

}  // namespace
