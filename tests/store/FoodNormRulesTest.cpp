/*
 * Checks how HeaderWriter::save writes a food norm, document code 8, into the norms table, where
 * the products of one group and one eater type are expected to share a norm. Each test inserts
 * rows with norm(), builds the document state and a filled form, and scripts the answers to the
 * questions before it calls save. It then compares the outcome, the focused field and the stored
 * rows. The form's fields are 0 eater type, 1 group, 2 norm as typed text and 3 product.
 */
#include "FakeHeaderForm.h"
#include "StoreDatabase.h"

#include "platform/db/Database.h"
#include "logic/stock/HeaderWriter.h"
#include "logic/stock/StoreDocumentState.h"
#include "support/ScriptedMessages.h"

#include <gtest/gtest.h>

namespace {

class FoodNormRulesTest : public ::testing::Test {
protected:
    // Declared before the product ids, because members are initialised in declaration order and
    // the ids come from calls on this store.
    StoreDatabase w;
    long long milk = w.product(QStringLiteral("Молоко"));
    long long kefir = w.product(QStringLiteral("Кефир"));
    long long bread = w.product(QStringLiteral("Хлеб"));

    // The group goes into a double-quoted SQL literal through chained arg calls, so it must hold
    // no quote and no place marker such as %3; the tests pass only plain names here and let save
    // write the special ones. The returned id is the greatest in the table, which is the new row
    // as long as ids grow.
    long long norm(long long eater, const QString& group, double value, long long product)
    {
        w.exec(QStringLiteral("insert into norms (id_type_eating, gname, norm, id_product) values (%1, \"%2\", %3, %4)")
                   .arg(eater)
                   .arg(group)
                   .arg(value)
                   .arg(product));
        return w.value(QStringLiteral("select max(id) from norms")).toLongLong();
    }
    double normOf(long long id) { return w.value(QStringLiteral("select norm from norms where id=%1").arg(id)).toDouble(); }
    QString groupOf(long long id)
    {
        return w.value(QStringLiteral("select gname from norms where id=%1").arg(id)).toString();
    }

    // A group found in the list is chosen by its key. Any other name stays as typed text with no
    // chosen item, which is how a test enters a new group name. The norm is passed as text so that
    // decimal commas and malformed values reach save unchanged.
    FakeHeaderForm form(long long eater, const QString& group, const QString& normText, long long product)
    {
        FakeHeaderForm f(4);
        f.setList(0, {QStringLiteral("Ясли"), QStringLiteral("Сад")}, {QVariant(1), QVariant(2)});
        f.chooseKey(0, eater);
        const QStringList groups = {QStringLiteral("Молочные"), QStringLiteral("Хлебные")};
        f.setList(1, groups, {QVariant(groups[0]), QVariant(groups[1])});
        if (groups.contains(group))
            f.chooseKey(1, group);
        else
            f.fields[1].text = group;
        f.fields[2].text = normText;
        f.setList(3, {QStringLiteral("Молоко"), QStringLiteral("Кефир"), QStringLiteral("Хлеб")},
                  {QVariant(milk), QVariant(kefir), QVariant(bread)});
        f.chooseKey(3, product);
        return f;
    }
    // An id of 0 means a new norm, any other id an edit of that row. The changed flag must be set,
    // since save writes nothing for an unchanged document.
    StoreDocumentState state(long long id)
    {
        StoreDocumentState s;
        s.code = 8;
        s.documentId = id;
        s.documentChanged = true;
        return s;
    }
};

TEST_F(FoodNormRulesTest, ASecondNormOfTheProductIsRefusedBeforeAnyGroupChange)
{
    const long long a = norm(1, QStringLiteral("Молочные"), 300, milk);
    StoreDocumentState s = state(0);
    // The typed 350 also differs from the group's 300, so settling the group norm before the
    // duplicate check would alter the existing row. The equal dumps below show that the refusal
    // comes first.
    FakeHeaderForm f = form(1, QStringLiteral("Молочные"), QStringLiteral("350"), milk);
    const QString before = w.dump();
    ScriptedMessages msgs;
    msgs.expect(QStringLiteral("Продукт \"Молоко\" уже добавлен в нормы в группу \"Молочные\"."));
    EXPECT_EQ(HeaderWriter::save(w.db(), s, f), HeaderOutcome::Refused);
    // Field 3 is the product, the value that has to be changed to get past the refusal.
    EXPECT_EQ(f.focused, 3);
    EXPECT_EQ(w.dump(), before);
    EXPECT_DOUBLE_EQ(normOf(a), 300);
}

TEST_F(FoodNormRulesTest, NewNormJoiningAGroupSetsOrTakesTheGroupNorm)
{
    for (MsgAnswer answer : {MsgAnswer::Yes, MsgAnswer::No}) {
        w.exec(QStringLiteral("delete from norms"));
        const long long a = norm(1, QStringLiteral("Молочные"), 300, milk);
        // Same group name but another eater type: the group norm must be looked up by both, or
        // this 200 would be overwritten on Yes.
        const long long other = norm(2, QStringLiteral("Молочные"), 200, milk);
        StoreDocumentState s = state(0);
        // The decimal comma is part of the case: the text 350,5 must be stored as 350.5.
        FakeHeaderForm f = form(1, QStringLiteral("Молочные"), QStringLiteral("350,5"), kefir);
        ScriptedMessages msgs;
        msgs.expect(QStringLiteral("Вы изменили норму для группы продуктов \"Молочные\""), answer);
        ASSERT_EQ(HeaderWriter::save(w.db(), s, f), HeaderOutcome::Written);
        // Yes gives the typed norm to the whole group, No gives the group's 300 to the new row;
        // either way both rows end up equal.
        const double expected = answer == MsgAnswer::Yes ? 350.5 : 300;
        EXPECT_DOUBLE_EQ(normOf(a), expected);
        // The state began with id 0, so this read works only because save puts the new row's id
        // into it.
        EXPECT_DOUBLE_EQ(normOf(s.documentId), expected);
        EXPECT_DOUBLE_EQ(normOf(other), 200);     // another eater type's group stays
    }
}

TEST_F(FoodNormRulesTest, MovedNormIsComparedWithTheChosenGroup)
{
    const long long moved = norm(1, QStringLiteral("Молочные"), 300, milk);
    const long long stays = norm(1, QStringLiteral("Молочные"), 300, kefir);
    const long long target = norm(1, QStringLiteral("Хлебные"), 150, bread);
    StoreDocumentState s = state(moved);
    // The typed 300 equals the norm of the old group and differs from the 150 of the chosen one.
    // The second question can therefore arise only from a comparison with the chosen group.
    FakeHeaderForm f = form(1, QStringLiteral("Хлебные"), QStringLiteral("300"), milk);
    ScriptedMessages msgs;
    // No to this question moves the edited row alone, so kefir stays in the old group with its
    // 300.
    msgs.expect(QStringLiteral("Вы изменили наименование группы продуктов!"), MsgAnswer::No);
    msgs.expect(QStringLiteral("Вы изменили норму для группы продуктов \"Хлебные\""), MsgAnswer::No);
    ASSERT_EQ(HeaderWriter::save(w.db(), s, f), HeaderOutcome::Written);
    // No to the second question also puts the group's norm back into the form, replacing the typed
    // 300.
    EXPECT_EQ(f.fields[2].text, QStringLiteral("150"));
    EXPECT_DOUBLE_EQ(normOf(target), 150);        // the chosen group keeps its own norm
    EXPECT_DOUBLE_EQ(normOf(moved), 150);
    EXPECT_EQ(groupOf(moved), QStringLiteral("Хлебные"));
    EXPECT_EQ(groupOf(stays), QStringLiteral("Молочные"));
    EXPECT_DOUBLE_EQ(normOf(stays), 300);
}

// A group name typed with "%1", "%2", quotes, a backslash, "_" or "%" renames the whole group and
// later finds it, as written.
TEST_F(FoodNormRulesTest, GroupNamesWithSpecialCharacters)
{
    for (const QString& name : {QStringLiteral("%1"), QStringLiteral("%2"), QStringLiteral("%2 и %1"), QStringLiteral("Сыр \"Российский\""),
                                QStringLiteral("Д'Артаньян"), QStringLiteral("a\\b"), QStringLiteral("50_50"), QStringLiteral("100%")}) {
        SCOPED_TRACE(name.toStdString());
        w.exec(QStringLiteral("delete from norms"));
        const long long a = norm(1, QStringLiteral("Молочные"), 300, milk);
        // A second member that is never edited itself; its new name below shows that the whole
        // group was renamed.
        const long long b = norm(1, QStringLiteral("Молочные"), 300, kefir);
        {
            StoreDocumentState s = state(a);
            FakeHeaderForm f = form(1, name, QStringLiteral("300"), milk);
            ScriptedMessages msgs;
            msgs.expect(QStringLiteral("Вы ввели новое наименование группы продуктов!"), MsgAnswer::Yes);
            ASSERT_EQ(HeaderWriter::save(w.db(), s, f), HeaderOutcome::Written);
        }
        EXPECT_EQ(groupOf(a), name);
        EXPECT_EQ(groupOf(b), name);
        StoreDocumentState s = state(0);
        FakeHeaderForm f = form(1, name, QStringLiteral("350"), bread);
        // form() left the name as typed text, because its fixed list lacks it. The list is
        // replaced with one that holds the name so that it can be chosen as an existing group.
        f.setList(1, {name, QStringLiteral("Хлебные")}, {QVariant(name), QVariant(QStringLiteral("Хлебные"))});
        f.chooseKey(1, name);   // the renamed group, chosen from the list
        ScriptedMessages msgs;
        // Joined with + because arg would treat a %1 inside the name as a place marker.
        msgs.expect(QStringLiteral("Вы изменили норму для группы продуктов \"") + name + QStringLiteral("\""), MsgAnswer::Yes);
        ASSERT_EQ(HeaderWriter::save(w.db(), s, f), HeaderOutcome::Written);
        EXPECT_EQ(groupOf(s.documentId), name);
        // All three rows at 350 show that the group was found by its exact name: a and b held 300
        // until this save.
        for (long long id : {a, b, s.documentId})
            EXPECT_DOUBLE_EQ(normOf(id), 350);
    }
}

TEST_F(FoodNormRulesTest, RenamedGroupAndBadNorms)
{
    const long long a = norm(1, QStringLiteral("Молочные"), 300, milk);
    const long long b = norm(1, QStringLiteral("Молочные"), 300, kefir);
    {
        StoreDocumentState s = state(a);
        FakeHeaderForm f = form(1, QStringLiteral("Молочные продукты"), QStringLiteral("300"), milk);
        ScriptedMessages msgs;
        msgs.expect(QStringLiteral("Вы ввели новое наименование группы продуктов!"), MsgAnswer::Yes);
        ASSERT_EQ(HeaderWriter::save(w.db(), s, f), HeaderOutcome::Written);
        EXPECT_EQ(groupOf(a), QStringLiteral("Молочные продукты"));
        EXPECT_EQ(groupOf(b), QStringLiteral("Молочные продукты"));
    }
    // The text 1e3 is a valid number to a plain conversion to double (1000), yet it must be
    // refused like a negative value or letters.
    for (const QString& bad : {QStringLiteral("-1"), QStringLiteral("abc"), QStringLiteral("1e3")}) {
        StoreDocumentState s = state(a);
        FakeHeaderForm f = form(1, QStringLiteral("Хлебные"), bad, milk);
        // Shows the renamed group in the list. The choice is item 1, so changing item 0 does not
        // affect it.
        f.fields[1].items[0] = QStringLiteral("Молочные продукты");
        ScriptedMessages msgs;
        msgs.expect(QStringLiteral("Значение \"%1\" поля \"Норма по группе продуктов\" не корректно.").arg(bad));
        EXPECT_EQ(HeaderWriter::save(w.db(), s, f), HeaderOutcome::Refused) << bad.toStdString();
        // Field 2 is the norm. The form also moves the product to another group, but only the
        // norm's message is scripted.
        EXPECT_EQ(f.focused, 2);
    }
}

}  // namespace
