/*
 * Calls the rules for small reference tables directly, without a dialog or a save sequence. The
 * checks return an empty SaveCheck when the entry is allowed, and otherwise a message or the field
 * to focus. The vitamin and currency functions take no database argument, so a SavingDatabase has
 * to be open before they are called.
 */
#include "SavingDatabase.h"

#include "logic/records/saving/SmallReferenceRules.h"

#include <gtest/gtest.h>

TEST(SmallReferenceRules, ReplacementAndUnitFactor)
{
    // A product cannot replace itself; the focus goes to the substitute, not to the product.
    EXPECT_TRUE(checkReplacement(3, 3).has_value());
    EXPECT_EQ(checkReplacement(3, 3)->focusField, ReplacementSubstituteField);
    EXPECT_FALSE(checkReplacement(3, 4).has_value());

    struct Case {
        const char* text;
        bool refused;
    };
    // The whole text must be a number above zero once outer blanks are dropped: " 0,5 " passes and
    // "1,5abc" does not. Comma and point both work as the decimal sign, and 0,001 must not be
    // taken for zero.
    const Case cases[] = {{"", true},       {"0", true},      {"0,0", true},     {"-1", true},  {"abc", true},
                          {"1,5abc", true}, {"0,5", false},   {" 0,5 ", false},  {"0.5", false}, {"1000", false},
                          {"1,5", false},   {"0,001", false}};
    for (const Case& c : cases)
        EXPECT_EQ(checkUnitFactor(QString::fromUtf8(c.text)).has_value(), c.refused) << c.text;
    EXPECT_EQ(checkUnitFactor(QStringLiteral("0"))->message,
              QStringLiteral("Внимание! Введите ненулевой коэффициент пересчета!"));
}

TEST(SmallReferenceRules, OneContentRowPerProductAndVitamin)
{
    SavingDatabase file;
    file.exec(QStringLiteral("INSERT INTO vitamin_quantity (id_product, id_vitamin, quantity) VALUES (7, 2, 1.5)"));
    const long long rowId = file.rows(QStringLiteral("select id from vitamin_quantity")).value(0).toLongLong();

    // The third argument is the id of the record being saved. With 0, a new record, the stored row
    // for product 7 and vitamin 2 is a duplicate.
    const SaveCheck added = checkVitaminContent(7, 2, 0, QStringLiteral("Морковь"), QStringLiteral("C"));
    ASSERT_TRUE(added.has_value());
    EXPECT_EQ(added->message, QStringLiteral("На продукт \"Морковь\" уже добавлен витамин \"C\"."));
    // With the row's own id the only match is the row itself, so an edit that keeps its vitamin is
    // allowed.
    EXPECT_FALSE(checkVitaminContent(7, 2, rowId, QStringLiteral("Морковь"), QStringLiteral("C")).has_value());
    EXPECT_FALSE(checkVitaminContent(7, 3, 0, QStringLiteral("Морковь"), QStringLiteral("A")).has_value());
}

TEST(SmallReferenceRules, ExactlyOneBaseCurrency)
{
    SavingDatabase file;
    // Removes the currencies of the new database so that keys 1 to 3 are free.
    file.exec(QStringLiteral("DELETE FROM valuta"));
    file.execAll({QStringLiteral("INSERT INTO valuta (IDVAL, namev, shnamev, status) VALUES (1, 'Рубль', 'руб.', -1)"),
                  QStringLiteral("INSERT INTO valuta (IDVAL, namev, shnamev, status) VALUES (2, 'Доллар', '$', 0)"),
                  QStringLiteral("INSERT INTO valuta (IDVAL, namev, shnamev, status) VALUES (3, 'Евро', 'EUR', 0)")});
    const QString bases = QStringLiteral("select IDVAL from valuta where status=-1 order by IDVAL");

    // A new base currency: every stored one loses the mark, the new row gets it from its check box.
    clearOtherBaseCurrencies(0);
    // No currency has id 0, so the rouble loses its mark too and for a moment there is no base.
    EXPECT_TRUE(file.rows(bases).isEmpty());
    // Stands in for the field write of the save, which comes between the two calls.
    file.exec(QStringLiteral("UPDATE valuta SET status=-1 WHERE IDVAL=3"));
    // One base exists now, so this call must leave it alone.
    ensureBaseCurrency();
    EXPECT_EQ(file.rows(bases), QStringList{QStringLiteral("3")});

    // The mark cleared on the only base currency goes back to id 1.
    file.exec(QStringLiteral("UPDATE valuta SET status=0 WHERE IDVAL=3"));
    ensureBaseCurrency();
    EXPECT_EQ(file.rows(bases), QStringList{QStringLiteral("1")});

    // Without a currency 1 the lowest id takes it.
    file.exec(QStringLiteral("DELETE FROM valuta WHERE IDVAL=1"));
    ensureBaseCurrency();
    EXPECT_EQ(file.rows(bases), QStringList{QStringLiteral("2")});

    // Editing currency 2 as the base leaves its own mark to the field write.
    clearOtherBaseCurrencies(2);
    EXPECT_EQ(file.rows(bases), QStringList{QStringLiteral("2")});
}
