// Which type of the new act each of the database's own eater types is proposed to become in the
// legal-act transition: by its age group and kind, never by the act's first type when there is a sign
// of its age.
#include "logic/exchange/EaterTypeCorrespondence.h"

#include <gtest/gtest.h>

namespace {

// The act's kindergarten and school types with the energy needs of their ages.
const QList<ActEaterType> kAct = {
    {QStringLiteral("Ясли"), QStringLiteral("Дети от 1 до 3 лет"), 1400},
    {QStringLiteral("Сад"), QStringLiteral("Дети от 3 до 7 лет"), 1800},
    {QStringLiteral("Мл. школьники"), QStringLiteral("Обучающиеся 7-11 лет"), 2350},
    {QStringLiteral("Мл. школьники (целиакия)"), QStringLiteral("Обучающиеся 7-11 лет, безглютеновое питание"), 2350},
    {QStringLiteral("Мл. школьники (с/д)"), QStringLiteral("Обучающиеся 7-11 лет с сахарным диабетом"), 2350},
};

OwnEaterType own(long long id, const char* shortName, const char* name, double energy, QList<QString> outputs = {})
{
    return {id, QString::fromUtf8(shortName), QString::fromUtf8(name), energy, outputs};
}

}  // namespace

TEST(EaterTypeCorrespondence, EachOwnTypeIsProposedByItsAgeAndKind)
{
    // The database's own norms are kept at 75 % of the day: «Сад» 1350, «Ясли» 1050 kcal.
    const OwnEaterType garden = own(1, "Сад", "Дети от 3 до 7 лет", 1350, {QStringLiteral("10|200"), QStringLiteral("11|180")});
    const OwnEaterType nursery = own(2, "Ясли", "Дети от 1 до 3 лет", 1050, {QStringLiteral("10|150"), QStringLiteral("11|150")});
    const OwnEaterType pupils = own(3, "Мл. школьники", "", 2350);
    struct Case {
        const char* name;
        OwnEaterType type;
        const char* proposed;
    };
    const Case cases[] = {
        {"its own short name", own(4, "сад ", "", 0), "Сад"},
        {"renamed, its description kept", own(5, "Ясельная", "Дети от 1 до 3 лет", 0), "Ясли"},
        {"copied with its norm under a name of its own", own(6, "Сад б/м", "Без молока", 1350), "Сад"},
        {"copied with its outputs only", own(7, "Сад б/м", "", 0, {QStringLiteral("10|200"), QStringLiteral("11|180")}), "Сад"},
        {"renamed with a description of its own", own(8, "Малыши", "Группа малышей", 1050), "Ясли"},
        {"a norm of its own nearest a younger child's", own(9, "Кратковременная", "", 1000), "Ясли"},
        {"a pupil's copy naming its diet", own(10, "Мл. шк. с/д", "", 2350), "Мл. школьники (с/д)"},
        {"a pupil's copy naming no diet", own(11, "Мл. шк. 2", "", 2350), "Мл. школьники"},
        {"nothing to tell its age", own(12, "Прочие", "", 0), "Ясли"},
    };
    for (const Case& c : cases) {
        const QList<QString> proposed = ProposedActEaterTypes({garden, nursery, pupils, c.type}, kAct);
        ASSERT_EQ(proposed.size(), 4) << c.name;
        EXPECT_EQ(proposed.mid(0, 3), (QList<QString>{QStringLiteral("Сад"), QStringLiteral("Ясли"), QStringLiteral("Мл. школьники")})) << c.name;
        EXPECT_EQ(proposed.at(3), QString::fromUtf8(c.proposed)) << c.name;
    }
    EXPECT_EQ(ProposedActEaterTypes({garden}, {}), QList<QString>{QString()});
}
