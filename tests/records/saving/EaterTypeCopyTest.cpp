/*
 * Runs copyNewEaterTypeData against a scratch database and compares what the new eater type 9
 * holds afterwards with what its source held. fillSource lays down two possible sources,
 * ScriptedMessages gives the answers to the questions asked along the way, and a callback plays
 * the choice of a source. The source comes either from documentTypeMenuId in the shared
 * application state or from that callback, and the flag passed before the callback decides which.
 * The tests read the tables back by the id of the new type, since parent rows get new keys while
 * they are copied.
 */
#include "SavingDatabase.h"
#include "support/ScriptedMessages.h"

#include "data/common/AppState.h"
#include "logic/planning/PlanMenuNotes.h"
#include "platform/db/Database.h"
#include "records/saving/EaterTypeCopy.h"

#include <gtest/gtest.h>

namespace {

// ScriptedMessages is given fragments rather than whole messages: a later test expects just the
// last word of the completion text.
const char* outputsQuestion = "Скопировать выходы для нового типа довольствующихся";
// Leaves out the sentence about copied outputs that can stand in front of this question, so the
// fragment fits with or without it. QuestionsFollowWhatIsThere therefore looks at the start of the
// message separately.
const char* normsQuestion = "Добавить (скопировать) нормы питания и физиологические нормы";

// Eater type 1 with one output, one food norm of three meal lines, one dish volume and one
// physiological norm with two vitamin norms; eater type 2 with an output of its own.
void fillSource(SavingDatabase& file)
{
    // Ids are written out because the child rows refer to them: the meal lines belong to norm 5
    // and the vitamin rows to physiological norm 4. The recipes differ too, 10 for type 1 and 11
    // for type 2, so a copied output shows which source it came from.
    file.execAll({
        QStringLiteral("INSERT INTO type_eating (id, shname, status) VALUES (1, 'Ясли', -1)"),
        QStringLiteral("INSERT INTO type_eating (id, shname, status) VALUES (2, 'Сад', -1)"),
        QStringLiteral("INSERT INTO output (id_card_recipe, id_type_eating, output1, output2, output3) VALUES (10, 1, 150, 20, 0)"),
        QStringLiteral("INSERT INTO output (id_card_recipe, id_type_eating, output1, output2, output3) VALUES (11, 2, 200, 0, 0)"),
        QStringLiteral("INSERT INTO norms (id, id_type_eating, id_product, gname, norm) VALUES (5, 1, 7, 'Мясо', 55)"),
        QStringLiteral("INSERT INTO NORMS_POINT (id_norms, id_eating, kol) VALUES (5, 1, 10)"),
        QStringLiteral("INSERT INTO NORMS_POINT (id_norms, id_eating, kol) VALUES (5, 2, 20)"),
        QStringLiteral("INSERT INTO NORMS_POINT (id_norms, id_eating, kol) VALUES (5, 3, 25)"),
        QStringLiteral("INSERT INTO SOBBLUD (id_type_eating, id_eating, objemMin, objemMax, status) VALUES (1, 1, 300, 350, -1)"),
        QStringLiteral("INSERT INTO FNORMS (IDF, id_type_eating, nfat, nprotein) VALUES (4, 1, 47, 54)"),
        QStringLiteral("INSERT INTO FNORMS_VIT (idf, id_vitamin, kol) VALUES (4, 1, 0.5)"),
        QStringLiteral("INSERT INTO FNORMS_VIT (idf, id_vitamin, kol) VALUES (4, 2, 45)"),
    });
}

}  // namespace

// The flag true stands for copying an existing type: the source is known beforehand and the
// callback must stay unused. Type 9 has no row in type_eating here, only an id under which
// leftovers may already lie.
TEST(EaterTypeCopy, CopiesEveryBookOfTheSource)
{
    SavingDatabase file;
    fillSource(file);
    file.exec(QStringLiteral("INSERT INTO output (id_card_recipe, id_type_eating, output1) VALUES (12, 9, 1)"));   // stale row of the new id
    // The reasons a ready menu gives for the source's figures outside their band, another type's, every type's and a
    // stale one of the new id.
    db::Database& database = *appState().currentDatabase;
    // The last argument is the eater type of the note. Where it is left out, the stored row has 0
    // there, which is how the note for every type reads back below.
    StorePlanMenuNote(database, 3, QStringLiteral("Сахар"), QStringLiteral("причина яслей"), 1);
    StorePlanMenuNote(database, 4, QStringLiteral("энергия"), QStringLiteral("причина яслей весной"), 1);
    StorePlanMenuNote(database, 3, QStringLiteral("Сахар"), QStringLiteral("причина сада"), 2);
    StorePlanMenuNote(database, 3, QStringLiteral("Чай"), QStringLiteral("причина всех"));
    StorePlanMenuNote(database, 3, QStringLiteral("Соль"), QStringLiteral("старая"), 9);
    // Names type 1 as the source. It has to be set before the call, since the callback below gives
    // no usable answer.
    appState().documentTypeMenuId = 1;
    ScriptedMessages messages;
    messages.expect(QString::fromUtf8(outputsQuestion), MsgAnswer::Yes)
        .expect(QStringLiteral("Выходы добавлены (скопированы). Добавить (скопировать)"), MsgAnswer::Yes)
        .expect(QStringLiteral("физиологических норм и норм питания для нового типа довольствующихся \"Школа\" завершено"));
    // A call of the callback is recorded as a failure, and it then returns an empty optional only
    // to satisfy the return type.
    EXPECT_TRUE(copyNewEaterTypeData(9, QStringLiteral("Школа"), true, [] {
        ADD_FAILURE() << "a copy never asks for the source";
        return std::optional<long long>();
    }));

    // The whole list is compared, so the stale row for recipe 12 must be gone as well as the row
    // for recipe 10 be there.
    EXPECT_EQ(file.rows(QStringLiteral("select id_card_recipe, output1, output2 from output where id_type_eating=9")),
              QStringList{QStringLiteral("10|150|20")});
    // The key of the copied norm is not known in advance, so it is read together with the figures
    // and split off. A row "12|7|Мясо|55" would give "12" as the key and "7|Мясо|55" to compare.
    const QStringList norms = file.rows(QStringLiteral("select id, id_product, gname, norm from norms where id_type_eating=9"));
    // Stops the test here if the copy is missing, because norms.at(0) needs a first element.
    ASSERT_EQ(norms.size(), 1);
    const QString newNorm = norms.at(0).section(QLatin1Char('|'), 0, 0);
    EXPECT_EQ(norms.at(0).section(QLatin1Char('|'), 1), QStringLiteral("7|Мясо|55"));
    // The three meal lines must hang on the new norm's key, not on 5, with their amounts
    // unchanged.
    EXPECT_EQ(file.rows(QStringLiteral("select id_eating, kol from NORMS_POINT where id_norms=%1 order by id_eating").arg(newNorm)),
              (QStringList{QStringLiteral("1|10"), QStringLiteral("2|20"), QStringLiteral("3|25")}));
    EXPECT_EQ(file.rows(QStringLiteral("select id_eating, objemMin, objemMax, status from SOBBLUD where id_type_eating=9")),
              QStringList{QStringLiteral("1|300|350|-1")});
    const QStringList fnorms = file.rows(QStringLiteral("select IDF, nfat from FNORMS where id_type_eating=9"));
    ASSERT_EQ(fnorms.size(), 1);
    // Two levels are followed here: the vitamin rows are found through the new physiological norm.
    // The amount 0.5 reads back as "0,5", with a decimal comma.
    EXPECT_EQ(file.rows(QStringLiteral("select id_vitamin, kol from FNORMS_VIT where idf=%1 order by id_vitamin")
                            .arg(fnorms.at(0).section(QLatin1Char('|'), 0, 0))),
              (QStringList{QStringLiteral("1|0,5"), QStringLiteral("2|45")}));
    // The copy shows its source's figures, and its source's reasons beside them; every other note is as it was.
    EXPECT_EQ(file.rows(QStringLiteral("select id_type_menu, id_type_eating, gname, reason from plan_menu_notes order by id_type_eating, id_type_menu, gname")),
              (QStringList{QStringLiteral("3|0|Чай|причина всех"), QStringLiteral("3|1|Сахар|причина яслей"), QStringLiteral("4|1|энергия|причина яслей весной"),
                           QStringLiteral("3|2|Сахар|причина сада"), QStringLiteral("3|9|Сахар|причина яслей"),
                           QStringLiteral("4|9|энергия|причина яслей весной")}));
    // The source keeps its rows.
    EXPECT_EQ(file.rows(QStringLiteral("select count(*) from NORMS_POINT where id_norms=5")), QStringList{QStringLiteral("3")});
}

// With the flag false the source has to be chosen. Outputs and norms are two separate questions,
// yet one choice must serve both. Type 2 has no norms while the norm tables do hold rows of type
// 1, and the completion message is still expected.
TEST(EaterTypeCopy, NewEaterTypeChoosesItsSourceOnce)
{
    SavingDatabase file;
    fillSource(file);
    int choices = 0;
    ScriptedMessages messages;
    messages.expect(QString::fromUtf8(outputsQuestion), MsgAnswer::Yes)
        .expect(QString::fromUtf8(normsQuestion), MsgAnswer::Yes)
        .expect(QStringLiteral("завершено"));
    // The counter is captured by reference so that the calls made inside the copy are visible
    // after it returns.
    EXPECT_TRUE(copyNewEaterTypeData(9, QStringLiteral("Школа"), false, [&choices] {
        ++choices;
        return std::optional<long long>(2);
    }));
    EXPECT_EQ(choices, 1);
    // The chosen source is left in the shared state, the same field from which the copying case
    // takes its source.
    EXPECT_EQ(appState().documentTypeMenuId, 2);
    EXPECT_EQ(file.rows(QStringLiteral("select id_card_recipe from output where id_type_eating=9")),
              QStringList{QStringLiteral("11")});
}

TEST(EaterTypeCopy, CancelledOrEmptyChoiceEndsTheSave)
{
    // An empty optional is a cancelled choice; -1 is a choice confirmed with nothing selected.
    // Each pass gets its own database and its own script of messages.
    for (const std::optional<long long> answer : {std::optional<long long>(), std::optional<long long>(-1)}) {
        SavingDatabase file;
        fillSource(file);
        ScriptedMessages messages;
        messages.expect(QString::fromUtf8(outputsQuestion), MsgAnswer::Yes);
        // Tests whether the optional holds a value, not what the value is, so -1 enters this
        // branch. Only that case is told to the user; a cancelled choice ends without a further
        // message.
        if (answer)
            messages.expect(QStringLiteral("Не был выбран тип довольствующихся. Добавление (копирование) невозможно."));
        // False tells the caller not to go on with the save, although the question about outputs
        // was answered Yes.
        EXPECT_FALSE(copyNewEaterTypeData(9, QStringLiteral("Школа"), false, [answer] { return answer; }));
        EXPECT_TRUE(file.rows(QStringLiteral("select id from output where id_type_eating=9")).isEmpty());
    }
}

TEST(EaterTypeCopy, QuestionsFollowWhatIsThere)
{
    // No outputs at all: the norms question comes without its prefix; both answered No copy nothing.
    SavingDatabase file;
    // Without rows in output there is nothing to offer from that book, so its question must be
    // skipped altogether.
    file.exec(QStringLiteral("INSERT INTO type_eating (id, shname, status) VALUES (1, 'Ясли', -1)"));
    {
        ScriptedMessages messages;
        messages.expect(QString::fromUtf8(normsQuestion), MsgAnswer::No);
        EXPECT_TRUE(copyNewEaterTypeData(9, QStringLiteral("Школа"), false, [] { return std::optional<long long>(1); }));
        // The first request must not begin with the sentence about outputs already copied, as none
        // were.
        EXPECT_FALSE(messages.requests().front().text.startsWith(QStringLiteral("Выходы")));
    }
    // Empty norm and physiological-norm books: both failures are told, the volumes still copied.
    file.exec(QStringLiteral("INSERT INTO SOBBLUD (id_type_eating, id_eating, objemMin) VALUES (1, 1, 300)"));
    {
        ScriptedMessages messages;
        messages.expect(QString::fromUtf8(normsQuestion), MsgAnswer::Yes)
            .expect(QStringLiteral("Добавление (копирование) норм питания для нового типа довольствующихся \"Школа\" не удалось"))
            .expect(QStringLiteral("Добавление (копирование) физиологических норм для нового типа довольствующихся \"Школа\" не удалось"));
        // Still true: a book that could not be copied is reported, but it does not stop the save
        // or the books after it.
        EXPECT_TRUE(copyNewEaterTypeData(9, QStringLiteral("Школа"), false, [] { return std::optional<long long>(1); }));
    }
    EXPECT_EQ(file.rows(QStringLiteral("select objemMin from SOBBLUD where id_type_eating=9")), QStringList{QStringLiteral("300")});
}
