/*
 * Checks how reasons for out-of-norm menu lines are stored in the database, read back and attached
 * to analysis rows. StorePlanMenuNote writes a note, PlanMenuNotes loads those of one menu type,
 * and the two Attach functions match them to red rows, taking the eater type from the heading
 * above. They hand back readable lines and also write tooltips into the rows passed in, so both
 * results are checked. The database tests go through the one current database, while the others
 * build notes as a plain hash.
 */
#include "MenuDatabase.h"
#include "data/common/AppState.h"
#include "logic/planning/PlanMenuNotes.h"
#include "platform/db/Database.h"

#include <gtest/gtest.h>

namespace {

// The red mark goes on the percent in cell 5. A non-bold name stands for a product line, which
// must stay unexplained even when it is red and its name has a note.
AnalysisRow line(const QString& name, const QString& plan, const QString& norm, const QString& percent, bool red, bool bold = true)
{
    AnalysisRow row;
    row.cell(1) = {name, bold, AnalysisCell::Colour::Normal};
    row.cell(2).text = plan;
    row.cell(3).text = norm;
    row.cell(4).text = QStringLiteral(" ");
    row.cell(5).text = percent;
    if (red)
        row.markRed(5);
    return row;
}

// The Caption colour and bold type make this a heading; its text is the eater type named in front
// of the explained rows that follow, up to the next heading.
AnalysisRow heading(const QString& text)
{
    AnalysisRow row;
    row.cell(1) = {text, true, AnalysisCell::Colour::Caption};
    return row;
}

// Here the red mark goes on the norm band in cell 3, not on the share itself, unlike the percent
// mark of a norms row.
AnalysisRow mealShare(const QString& name, const QString& share, const QString& band, bool red)
{
    AnalysisRow row;
    row.cell(1).text = name;
    row.cell(2).text = share;
    row.cell(3).text = band;
    if (red)
        row.markRed(3);
    return row;
}

}  // namespace

// A note is stored once per menu type and group, in a table the first note makes; a file without notes
// gives none, and a menu type without notes none either.
TEST(PlanMenuNotes, AreStoredOncePerMenuTypeAndGroup)
{
    // The fixture comes before the current database is dereferenced. What is stored through that
    // reference is read back through the fixture, so both must work on the same database.
    MenuDatabase data;
    db::Database& database = *appState().currentDatabase;
    ASSERT_FALSE(database.hasTable(kPlanMenuNotesTable));
    // Reading has to cope with the missing table, since no note has been stored yet.
    EXPECT_TRUE(PlanMenuNotes(1).isEmpty());
    StorePlanMenuNote(database, 7, QStringLiteral("Сыр"), QStringLiteral("дает 137 % нормы"));
    // A second note for the same menu type and group is dropped, not written over the first: the
    // reason with 137 % stays.
    StorePlanMenuNote(database, 7, QStringLiteral("Сыр"), QStringLiteral("другая причина"));
    StorePlanMenuNote(database, 8, QStringLiteral("Сыр"), QStringLiteral("дает 120 % нормы"));
    StorePlanMenuNote(database, 7, QStringLiteral("доля Полдник"), QStringLiteral("подает блюда ужина"));
    // Four calls leave three rows. Ordering by id shows them in the order they were stored, with
    // menu type 8 keeping its own note for the same group.
    EXPECT_EQ(data.rows(QStringLiteral("select id_type_menu, gname, reason from plan_menu_notes order by id")),
              (QStringList{QStringLiteral("7|Сыр|дает 137 % нормы"), QStringLiteral("8|Сыр|дает 120 % нормы"),
                           QStringLiteral("7|доля Полдник|подает блюда ужина")}));
    // Notes stored without an eater type land in everyType: the cheese and the meal share of menu
    // type 7, but not the cheese note of type 8.
    EXPECT_EQ(PlanMenuNotes(7).everyType.size(), 2);
    // No eater type was given with this note, so asking for it under any heading name, here
    // "Ясли", finds it.
    EXPECT_EQ(PlanMenuNotes(7).reason(QStringLiteral("Ясли"), QStringLiteral("Сыр")), QStringLiteral("дает 137 % нормы"));
    EXPECT_TRUE(PlanMenuNotes(9).isEmpty()) << "a menu the user made has no notes";
}

// Only a group line marked red whose group has a reason is explained: not a group within its band, not a
// product line of the same name, not a group without a reason.
TEST(PlanMenuNotes, NameTheReasonOfARedGroupLineOnly)
{
    // A plain hash carries no eater types, so its reasons hold under both headings below.
    const QHash<QString, QString> notes{{QStringLiteral("Сыр"), QStringLiteral("причина сыра")},
                                        {QStringLiteral("Сахар"), QStringLiteral("причина сахара")},
                                        {QStringLiteral("Масло"), QStringLiteral("причина масла")}};
    // Rows 1 and 6 are the ones to explain. Row 2 is sugar at 100 %, unmarked; row 3 is red but
    // has no note; row 5 is red and has a note but is not bold. Sugar thus appears twice with one
    // note, and only the mark tells the two apart.
    AnalysisRows rows{heading(QStringLiteral("Ясли")),
                      line(QStringLiteral("Сыр"), QStringLiteral("6,85"), QStringLiteral("5"), QStringLiteral("137"), true),
                      line(QStringLiteral("Сахар"), QStringLiteral("25"), QStringLiteral("25"), QStringLiteral("100"), false),
                      line(QStringLiteral("Рыба"), QStringLiteral("10"), QStringLiteral("20"), QStringLiteral("50"), true),
                      heading(QStringLiteral("Сад")),
                      line(QStringLiteral("Масло"), QStringLiteral("1"), QString(), QStringLiteral(" "), true, false),
                      line(QStringLiteral("Сахар"), QStringLiteral("30"), QStringLiteral("25"), QStringLiteral("120"), true)};
    const QStringList lines = AttachNormsReasons(rows, notes);
    EXPECT_EQ(lines, (QStringList{QStringLiteral("Ясли: Сыр — 137 % нормы; причина: причина сыра"),
                                  QStringLiteral("Сад: Сахар — 120 % нормы; причина: причина сахара")}));
    // Indexed by row, headings included. The loop below wants the tooltip on each cell of an
    // explained row and on no cell of the others.
    const bool tipped[] = {false, true, false, false, false, false, true};
    for (std::size_t r = 0; r < rows.size(); ++r)
        for (const AnalysisCell& cell : rows[r].cells)
            EXPECT_EQ(!cell.toolTip.isEmpty(), tipped[r]) << "row " << r;
    EXPECT_TRUE(rows[1].cells[0].toolTip.contains(QStringLiteral("причина сыра")));
    // The call needs rows it may change, hence the copy. It still carries the tooltips set above,
    // so only the returned lines can be checked here.
    AnalysisRows none = rows;
    EXPECT_TRUE(AttachNormsReasons(none, {}).isEmpty());
}

// A meal's share is explained under its "доля" name while it is marked.
TEST(PlanMenuNotes, NameTheReasonOfAMarkedMealShare)
{
    // The key is "доля " plus the meal's name, while the row itself shows the bare name "Полдник".
    const QHash<QString, QString> notes{{QStringLiteral("доля Полдник"), QStringLiteral("подает блюда ужина")}};
    AnalysisRows rows{heading(QStringLiteral("Сад")), mealShare(QStringLiteral("Обед"), QStringLiteral("40"), QStringLiteral("30 - 35"), true),
                      mealShare(QStringLiteral("Полдник"), QStringLiteral("30,4"), QStringLiteral("10 - 15"), true), heading(QStringLiteral("Ясли")),
                      mealShare(QStringLiteral("Полдник"), QStringLiteral("14"), QStringLiteral("10 - 15"), false)};
    // The shares of protein, fat or carbohydrates are not those of energy the reason speaks of.
    for (int factor : {1, 2, 3}) {
        // A fresh copy for each factor keeps the original rows without tooltips for the energy
        // call that follows.
        AnalysisRows other = rows;
        EXPECT_TRUE(AttachDistributionReasons(other, notes, factor).isEmpty()) << factor;
        EXPECT_TRUE(other[2].cells[0].toolTip.isEmpty()) << factor;
    }
    // Factor 0 is energy. Of the two red rows only "Полдник" has a note: 30,4 lies outside 10 -
    // 15, while the 14 under "Ясли" lies within the band and is unmarked.
    EXPECT_EQ(AttachDistributionReasons(rows, notes, 0),
              QStringList{QStringLiteral("Сад: доля Полдник — 30,4 % суток при норме 10 - 15 %; причина: подает блюда ужина")});
    EXPECT_TRUE(rows[1].cells[0].toolTip.isEmpty());
    EXPECT_FALSE(rows[2].cells[0].toolTip.isEmpty());
    EXPECT_TRUE(rows[4].cells[0].toolTip.isEmpty());
}

// A diet's note concerns the eater types that keep the diet: stored with the eater type, read under the
// name the analyses head its lines with (wherever the type now is), and shown under that type alone; a
// note for every type is shown under each, and an eater type's own note goes before it.
TEST(PlanMenuNotes, ADietsNoteIsShownUnderTheEaterTypesThatKeepTheDiet)
{
    MenuDatabase data;
    db::Database& database = *appState().currentDatabase;
    const long long menu = data.menuType(QStringLiteral("Школа Сезон"));
    // Adds an eater type with the same full and short name and returns its id, which is what a
    // note is stored with.
    const auto eater = [&](const char* name) {
        return data.insert(QStringLiteral("type_eating"), QStringLiteral("ename, shname, status, id_type_menu, tip"),
                           QStringLiteral("\"%1\", \"%1\", -1, %2, 0").arg(QString::fromUtf8(name)).arg(menu));
    };
    eater("Мл. школьники");
    const long long diabetic = eater("Мл. школьники (с/д)");
    // Without the last argument the note is stored with eater type 0, which stands for every type.
    StorePlanMenuNote(database, menu, QStringLiteral("Чай"), QStringLiteral("причина чая"));
    StorePlanMenuNote(database, menu, QStringLiteral("Дрожжи хлебопекарные"), QStringLiteral("причина дрожжей"));
    StorePlanMenuNote(database, menu, QStringLiteral("Сахар"), QStringLiteral("причина сахара"), diabetic);
    // The eater type is part of what makes a note unique, so this repeat for the same type is
    // dropped and the first sugar reason stays.
    StorePlanMenuNote(database, menu, QStringLiteral("Сахар"), QStringLiteral("другая причина"), diabetic);
    StorePlanMenuNote(database, menu, QStringLiteral("доля Обед"), QStringLiteral("причина обеда"), diabetic);
    StorePlanMenuNote(database, menu, QStringLiteral("энергия"), QStringLiteral("причина энергии"), diabetic);
    EXPECT_EQ(data.rows(QStringLiteral("select id_type_menu, id_type_eating, gname, reason from plan_menu_notes order by id")),
              (QStringList{QStringLiteral("%1|0|Чай|причина чая").arg(menu), QStringLiteral("%1|0|Дрожжи хлебопекарные|причина дрожжей").arg(menu),
                           QStringLiteral("%1|%2|Сахар|причина сахара").arg(menu).arg(diabetic),
                           QStringLiteral("%1|%2|доля Обед|причина обеда").arg(menu).arg(diabetic),
                           QStringLiteral("%1|%2|энергия|причина энергии").arg(menu).arg(diabetic)}));
    // The diabetic type moves to the other season's menu type: its notes stay its own.
    data.exec(QStringLiteral("update type_eating set id_type_menu = 0 where id = %1").arg(diabetic));
    // Loaded after the move on purpose: the notes are found by their own menu type and the eater's
    // name by its id, so the eater type's present menu type must not filter them out.
    const PlanMenuReasons notes = PlanMenuNotes(menu);
    struct Case {
        const char* eaterType;
        const char* group;
        // Empty means no reason is expected; QString compares a null and an empty string as equal,
        // so either passes.
        const char* reason;
    };
    // The last case names an eater type that has no note. Sharing the "(с/д)" ending with the
    // diabetic type must not lend it that type's sugar reason.
    const Case cases[] = {
        {"Мл. школьники", "Дрожжи хлебопекарные", "причина дрожжей"},
        {"Мл. школьники (с/д)", "Дрожжи хлебопекарные", "причина дрожжей"},
        {"Мл. школьники", "Чай", "причина чая"},
        {"Мл. школьники", "Сахар", ""},
        {"Мл. школьники (с/д)", "Сахар", "причина сахара"},
        {"Мл. школьники", "доля Обед", ""},
        {"Мл. школьники (с/д)", "доля Обед", "причина обеда"},
        {"Ст.школьники (с/д)", "Сахар", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(notes.reason(QString::fromUtf8(c.eaterType), QString::fromUtf8(c.group)), QString::fromUtf8(c.reason)) << c.eaterType << " " << c.group;
    // names() asks about a group without an eater type, so a note that belongs to the diabetic
    // type alone is enough.
    EXPECT_TRUE(notes.names(QStringLiteral("энергия")));
    EXPECT_FALSE(notes.names(QStringLiteral("белки")));

    // On the lists: the sugar marked under both types is explained under the diabetic type only.
    AnalysisRows rows{heading(QStringLiteral("Мл. школьники")),
                      line(QStringLiteral("Дрожжи хлебопекарные"), QStringLiteral("0,5"), QStringLiteral("1,5"), QStringLiteral("33"), true),
                      line(QStringLiteral("Сахар"), QStringLiteral("30"), QStringLiteral("25"), QStringLiteral("120"), true),
                      heading(QStringLiteral("Мл. школьники (с/д)")),
                      line(QStringLiteral("Дрожжи хлебопекарные"), QStringLiteral("0,5"), QStringLiteral("1,5"), QStringLiteral("33"), true),
                      line(QStringLiteral("Сахар"), QStringLiteral("0"), QStringLiteral("25"), QStringLiteral("0"), true)};
    // Three of the four red rows are explained, in row order: yeast under both headings through
    // the note for every type, sugar only under the diabetic one.
    EXPECT_EQ(AttachNormsReasons(rows, notes),
              (QStringList{QStringLiteral("Мл. школьники: Дрожжи хлебопекарные — 33 % нормы; причина: причина дрожжей"),
                           QStringLiteral("Мл. школьники (с/д): Дрожжи хлебопекарные — 33 % нормы; причина: причина дрожжей"),
                           QStringLiteral("Мл. школьники (с/д): Сахар — 0 % нормы; причина: причина сахара")}));
    EXPECT_TRUE(rows[2].cells[0].toolTip.isEmpty()) << "the diet's reason is not the other type's";
    EXPECT_TRUE(rows[5].cells[0].toolTip.contains(QStringLiteral("причина сахара")));
    // Both shares, 36 and 38, lie above 30 - 35 and are marked, so the heading alone decides which
    // one gets the reason.
    AnalysisRows shares{heading(QStringLiteral("Мл. школьники")), mealShare(QStringLiteral("Обед"), QStringLiteral("36"), QStringLiteral("30 - 35"), true),
                        heading(QStringLiteral("Мл. школьники (с/д)")), mealShare(QStringLiteral("Обед"), QStringLiteral("38"), QStringLiteral("30 - 35"), true)};
    EXPECT_EQ(AttachDistributionReasons(shares, notes, 0),
              QStringList{QStringLiteral("Мл. школьники (с/д): доля Обед — 38 % суток при норме 30 - 35 %; причина: причина обеда")});
    EXPECT_TRUE(shares[1].cells[0].toolTip.isEmpty());
}
