/*
 * Checks the tests that typed values pass before a record is saved: their format, the wording of
 * the messages, and whether the value is already in the database. The format and message functions
 * need only their arguments, while the duplicate checks query the database that SavingDatabase
 * sets up for the test. Besides plain hits and misses, the cases cover letter case, the edited row
 * itself and names made of characters that have a meaning in a query.
 */
#include "SavingDatabase.h"

#include "logic/records/saving/GenericFieldChecks.h"
#include "logic/records/saving/MenuTypeRules.h"

#include <gtest/gtest.h>

TEST(GenericFieldChecks, FormatsByKindAndColumn)
{
    // One row of the table: a format and a typed value, then the four parts of
    // DecimalFieldContext, then the expected verdict.
    struct Case {
        int format;
        const char* value;
        int kind;
        const char* column;
        int index;
        bool comment;
        bool valid;
    };
    // Most rows are about zero in a decimal field, where the verdict depends on the context: "0"
    // passes as the cost of kind 24 but fails as its quantity, and a brutto of "0" in kind 4
    // passes only on a comment row. Negative and empty values fail in the decimal cases given
    // here, and the typed decimal separator is a comma.
    const Case cases[] = {
        {FormatWholeNumber, "12", 3, "", 1, false, true},
        {FormatWholeNumber, "12a", 3, "", 1, false, false},
        {FormatDecimal, "12,5", 12, "fat", 2, false, true},
        {FormatDecimal, "0", 12, "fat", 2, false, false},
        {FormatDecimal, "-5", 12, "fat", 2, false, false},
        {FormatDecimal, "", 12, "fat", 2, false, false},
        {FormatDecimal, "0", 2, "vih", 2, false, true},        // tech cards: zero passes
        {FormatDecimal, "-5", 2, "vih", 2, false, false},      // but not a negative number
        {FormatDecimal, "0", 24, "cost", 3, false, true},      // a free price
        {FormatDecimal, "0", 28, "sum", 4, false, true},
        {FormatDecimal, "0", 24, "quantity", 2, false, false},
        {FormatDecimal, "0", 8, "norm", 4, false, true},
        {FormatDecimal, "0", 4, "brutto", 4, true, true},      // comment row: no weights
        {FormatDecimal, "0", 4, "brutto", 4, false, false},
        {FormatTime, "8:30", 68, "", 1, false, true},
        {FormatTime, "25:00", 68, "", 1, false, false},
        {FormatAnyText, "что угодно", 0, "", 0, false, true},
    };
    for (const Case& c : cases) {
        // The context is filled for the other formats too, as hasValidFormat takes it in each
        // call.
        const DecimalFieldContext context{c.kind, QString::fromUtf8(c.column), c.index, c.comment};
        // A failed expectation does not end the loop, so the added text is needed to tell which
        // row of the table failed.
        EXPECT_EQ(hasValidFormat(c.format, QString::fromUtf8(c.value), context), c.valid)
            << "format " << c.format << " value '" << c.value << "' kind " << c.kind;
    }
}

TEST(GenericFieldChecks, Messages)
{
    EXPECT_EQ(requiredTextMessage(QStringLiteral("Наименование")),
              QStringLiteral("Необходимо обязательно заполнить поле \"Наименование\"."));
    // With true as the last argument the text ends by asking whether to go on saving. The adjacent
    // literals form one string.
    EXPECT_EQ(duplicateMessage(QStringLiteral("Хлеб"), QStringLiteral("Наименование"), true),
              QStringLiteral("Значение \"Хлеб\" поля \"Наименование\" уже имеется в другой строке справочника. "
                             "Продолжить сохранение?"));
}

TEST(GenericFieldChecks, UniqueValuesIgnoreCaseAndKeepQuotes)
{
    SavingDatabase file;
    file.execAll({QStringLiteral("INSERT INTO eating (ename) VALUES ('Обед')"),
                  QStringLiteral("INSERT INTO eating (ename) VALUES ('Полдник \"сладкий\"')"),
                  QStringLiteral("INSERT INTO STORAGES (name) VALUES ('Основной')")});
    // The id is read back because the insert does not set it; the last case needs it to leave that
    // row out.
    const QString obedId = file.rows(QStringLiteral("select id from eating where ename='Обед'")).value(0);

    // The field excluded is the id of a row to ignore; 0 ignores none, as for a new record.
    struct Case {
        const char* value;
        long long excluded;
        bool duplicate;
    };
    // Surrounding spaces do not make a value new, just as letter case does not. The value that
    // ends at the first quote must not be found, which shows that the whole name is compared and
    // not only its beginning.
    const Case cases[] = {
        {"ОБЕД", 0, true},                   // Cyrillic letters in another case
        {"обед", 0, true},
        {" Обед ", 0, true},
        {"Ужин", 0, false},
        {"Полдник \"сладкий\"", 0, true},    // the quote is doubled in the query
        {"Полдник \"", 0, false},
        {"Обед", obedId.toLongLong(), false}, // the edited row itself
    };
    // The arguments are table, key column, checked column, typed value, whether it is compared as
    // a whole number, and the excluded id.
    for (const Case& c : cases)
        EXPECT_EQ(isDuplicateFieldValue(QStringLiteral("eating"), QStringLiteral("id"), QStringLiteral("ename"),
                                        QString::fromUtf8(c.value), false, c.excluded),
                  c.duplicate)
            << c.value;
}

TEST(GenericFieldChecks, UniqueWholeNumbersCompareAsNumbers)
{
    SavingDatabase file;
    file.exec(QStringLiteral("INSERT INTO type_eating (shname, status) VALUES ('Ясли', -1)"));
    // Has no condition, which is enough here because the table holds a single row.
    file.exec(QStringLiteral("UPDATE type_eating SET id_type_menu=12"));
    EXPECT_TRUE(isDuplicateFieldValue(QStringLiteral("type_eating"), QStringLiteral("id"),
                                      QStringLiteral("id_type_menu"), QStringLiteral("12"), true, 0));
    // A value with a fraction must not be cut down to 12 and then reported as a duplicate.
    EXPECT_FALSE(isDuplicateFieldValue(QStringLiteral("type_eating"), QStringLiteral("id"),
                                       QStringLiteral("id_type_menu"), QStringLiteral("12,5"), true, 0));
    EXPECT_FALSE(isDuplicateFieldValue(QStringLiteral("type_eating"), QStringLiteral("id"),
                                       QStringLiteral("id_type_menu"), QStringLiteral("13"), true, 0));
}

TEST(GenericFieldChecks, UniqueListsOfThreeKinds)
{
    SavingDatabase file;
    file.execAll({QStringLiteral("INSERT INTO replace (id_product, id_product_replace) VALUES (1, 2)"),
                  QStringLiteral("INSERT INTO norms (id_type_eating, id_product, gname, norm) VALUES (1, 5, 'Мясо', 50)"),
                  QStringLiteral("INSERT INTO sobblud (id_type_eating, id_eating) VALUES (3, 4)")});
    EXPECT_TRUE(replacementExists(1, 2));
    // A replacement has a direction: product 2 in place of 1 is stored, 1 in place of 2 is not.
    EXPECT_FALSE(replacementExists(2, 1));
    EXPECT_TRUE(foodNormExists(1, 5, QStringLiteral("МЯСО")));
    // The group name is part of what makes a norm unique, so the same eater type and product may
    // have a norm under another name.
    EXPECT_FALSE(foodNormExists(1, 5, QStringLiteral("Рыба")));
    EXPECT_TRUE(dishVolumeExists(3, 4));
    EXPECT_FALSE(dishVolumeExists(3, 5));
}

// A typed name enters each check's query as written: "%1", "%2", quotes, a backslash, "_" and "%"
// find the row that holds exactly that name and no other.
TEST(GenericFieldChecks, TypedNamesWithSpecialCharactersFindOnlyThemselves)
{
    // The numbered markers are those QString::arg() fills in: a name put into a query text and
    // followed by another arg() would have its own "%1" or "%2" replaced. Quotes and the backslash
    // could end or alter a literal, and "_" and "%" are wildcards in LIKE.
    const QStringList names = {QStringLiteral("%1"), QStringLiteral("%2"), QStringLiteral("%3"), QStringLiteral("%2 и %1"),
                               QStringLiteral("Суп \"Лесной\""), QStringLiteral("Д'Артаньян"), QStringLiteral("a\\b"),
                               QStringLiteral("50_50"), QStringLiteral("100%")};
    for (const QString& name : names) {
        SCOPED_TRACE(name.toStdString());
        // A new database for each name, so rows left by the previous name cannot cause a hit.
        SavingDatabase file;
        const long long menuType = file.insert(QStringLiteral("type_menu"), {{"tname", QStringLiteral("Осень")}, {"status", 2}}).toLongLong();
        const long long day = file.insert(QStringLiteral("days"), {{"dname", name}, {"id_type_menu", menuType}}).toLongLong();
        // A second day in the same menu type, so belonging to the menu type is not enough for a
        // match.
        file.insert(QStringLiteral("days"), {{"dname", QStringLiteral("0")}, {"id_type_menu", menuType}});
        const long long product = file.insert(QStringLiteral("products"), {{"pname", name}}).toLongLong();
        // Would be found if the underscore of "50_50" were dropped on the way into the query.
        file.insert(QStringLiteral("products"), {{"pname", QStringLiteral("5050")}});
        const long long eater = file.insert(QStringLiteral("type_eating"), {{"ename", QStringLiteral("Сад")}, {"id_type_menu", menuType}})
                                    .toLongLong();
        file.insert(QStringLiteral("norms"), {{"id_type_eating", eater}, {"id_product", product}, {"gname", name}, {"norm", 10}});
        // Differs from the stored name by one letter at the end and is stored nowhere, so a hit on
        // it means too loose a comparison.
        const QString other = name + QStringLiteral("x");

        // A returned value means that the name is taken; an empty optional lets it through.
        EXPECT_TRUE(checkPlanDayName(menuType, QStringLiteral("Осень"), name, 0).has_value());
        // The day's own id is excluded, so a day can be saved again under its unchanged name.
        EXPECT_FALSE(checkPlanDayName(menuType, QStringLiteral("Осень"), name, day).has_value());
        EXPECT_FALSE(checkPlanDayName(menuType, QStringLiteral("Осень"), other, 0).has_value());
        EXPECT_TRUE(isDuplicateFieldValue(QStringLiteral("products"), QStringLiteral("id"), QStringLiteral("pname"), name, false, 0));
        // With the matching product left out only "5050" remains, and that must not count as the
        // same name.
        EXPECT_FALSE(isDuplicateFieldValue(QStringLiteral("products"), QStringLiteral("id"), QStringLiteral("pname"), name, false, product));
        EXPECT_FALSE(isDuplicateFieldValue(QStringLiteral("products"), QStringLiteral("id"), QStringLiteral("pname"), other, false, 0));
        EXPECT_TRUE(foodNormExists(eater, product, name));
        EXPECT_FALSE(foodNormExists(eater, product, other));
    }
}
