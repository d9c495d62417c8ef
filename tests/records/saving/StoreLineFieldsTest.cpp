/*
 * Pins the values a store line derives from its other fields: the use-by date, the sums and price,
 * and the default unit. The sum and unit functions read their inputs from the dialog and from the
 * database, and write the results back into the dialog. Each step changes one or two inputs and
 * recalculates, so later expectations depend on the values left by earlier ones.
 */
#include "FakeRecordDialog.h"
#include "SavingDatabase.h"
#include "support/ScriptedMessages.h"

#include "data/common/AppState.h"
#include "data/common/WindowCodes.h"
#include "logic/records/FormRegistry.h"
#include "logic/records/saving/StoreLineFields.h"

#include <gtest/gtest.h>

TEST(StoreLineFields, UseByDateByShelfLife)
{
    struct Case {
        QDate produced;
        double amount;
        int period;
        QDate useBy;
    };
    // The period code selects the unit: with 2, an amount of 5 adds 5 days; with 3, 2 adds 14
    // days; 4 adds months and 5 years. A day missing from the target month becomes its last day,
    // so 31 January gives 28 or 29 February. Code 0 gives a null date.
    const Case cases[] = {
        {QDate(2024, 3, 10), 36, 1, QDate(2024, 3, 12)},  // 1.5 days give 2
        {QDate(2024, 3, 10), 30, 1, QDate(2024, 3, 11)},  // 1.25 days give 1
        {QDate(2024, 3, 10), 60, 1, QDate(2024, 3, 12)},  // 2.5 days give 2 (to even)
        {QDate(2024, 3, 10), 5, 2, QDate(2024, 3, 15)},
        {QDate(2024, 3, 10), 2, 3, QDate(2024, 3, 24)},
        {QDate(2023, 1, 31), 1, 4, QDate(2023, 2, 28)},
        {QDate(2024, 1, 31), 1, 4, QDate(2024, 2, 29)},
        {QDate(2024, 2, 29), 1, 5, QDate(2025, 2, 28)},
        {QDate(2024, 3, 10), 5, 0, QDate()},
    };
    for (const Case& c : cases)
        EXPECT_EQ(useByDate(c.produced, c.amount, c.period), c.useBy) << c.amount << " in " << c.period;
}

TEST(StoreLineFields, AmountsFromQuantityAndPrice)
{
    SavingDatabase file;
    file.exec(QStringLiteral("INSERT INTO products (id, pname, P_NDS) VALUES (3, 'Мука', 0)"));
    // Tax is switched off, so the rate of 20 must have no effect and both sums are 3 * 12,5 =
    // 37,5.
    file.exec(QStringLiteral("UPDATE inf SET NDS=0, NDS_PR=20"));
    RegisterBuiltInFieldDescriptors();
    appState().currentRecordId = 0;
    FakeRecordDialog dialog(KindReceipts, BuildFieldDescriptors(KindReceipts).fields);
    dialog.list(0, {{QStringLiteral("Мука"), 3}}, 3).text(2, QStringLiteral("3")).text(3, QStringLiteral("12,5"));
    RecalcAmountsOf(dialog);
    EXPECT_EQ(dialog.fieldText(4), QStringLiteral("37,5"));
    EXPECT_EQ(dialog.fieldText(5), QStringLiteral("37,5"));

    // With tax on and a product rate of 0, the general rate applies: 3 * 10 = 30, plus 20 percent
    // is 36.
    file.exec(QStringLiteral("UPDATE inf SET NDS=-1"));
    dialog.text(3, QStringLiteral("10"));
    RecalcAmountsOf(dialog);
    EXPECT_EQ(dialog.fieldText(5), QStringLiteral("36"));
    // A product's own rate wins over the general one: 30 plus 10 percent is 33.
    file.exec(QStringLiteral("UPDATE products SET P_NDS=10"));
    RecalcAmountsOf(dialog);
    EXPECT_EQ(dialog.fieldText(5), QStringLiteral("33"));

    // A zero price leaves the plain sum at its earlier 30 and sets only the sum with tax to 0.
    dialog.text(3, QStringLiteral("0"));
    RecalcAmountsOf(dialog);
    EXPECT_EQ(dialog.fieldText(4), QStringLiteral("30"));
    EXPECT_EQ(dialog.fieldText(5), QStringLiteral("0"));

    // The opposite direction: 100 / 3 gives the price, kept to three decimals.
    dialog.text(4, QStringLiteral("100"));
    RecalcFromAmountOf(dialog);
    EXPECT_EQ(dialog.fieldText(3), QStringLiteral("33,333"));
    // With quantity 0 there is nothing to divide by, so the typed price stays.
    dialog.text(2, QStringLiteral("0")).text(3, QStringLiteral("7"));
    RecalcFromAmountOf(dialog);
    EXPECT_EQ(dialog.fieldText(3), QStringLiteral("7"));

    // The sum is the line's as its document holds it: to the kopeck, half a kopeck up, whatever the
    // rounding of quantities; that sum gives the same price back.
    dialog.text(2, QStringLiteral("0,5")).text(3, QStringLiteral("58,09"));
    // 0,5 * 58,09 is 29,045, which rounds up to 29,05.
    RecalcAmountsOf(dialog);
    EXPECT_EQ(dialog.fieldText(4), QStringLiteral("29,05"));
    // Plain division would give 29,05 / 0,5 = 58,1. The price in the field already leads to this
    // sum, so it must stay.
    RecalcFromAmountOf(dialog);
    EXPECT_EQ(dialog.fieldText(3), QStringLiteral("58,09"));
}

TEST(StoreLineFields, UnitOfTheLatestBatchElseTheCard)
{
    SavingDatabase file;
    // Both cards name unit 1, but only product 3 has a batch, and that batch is in unit 2.
    file.execAll({QStringLiteral("INSERT INTO products (id, pname, id_ed_izmer) VALUES (3, 'Мука', 1)"),
                  QStringLiteral("INSERT INTO products (id, pname, id_ed_izmer) VALUES (4, 'Соль', 1)"),
                  QStringLiteral("INSERT INTO storage (id_product, id_ed_izmer, quantity) VALUES (3, 2, 5)")});
    RegisterBuiltInFieldDescriptors();
    appState().currentRecordId = 0;
    FakeRecordDialog dialog(KindReceipts, BuildFieldDescriptors(KindReceipts).fields);
    const QVector<FakeRecordDialog::Item> units = {{QStringLiteral("кг"), 1}, {QStringLiteral("мешок"), 2}};
    // Unit 1 is selected at the start, so finding 2 afterwards proves that the batch decided.
    dialog.list(0, {{QStringLiteral("Мука"), 3}, {QStringLiteral("Соль"), 4}}, 3).list(1, units, 1);
    SelectDefaultLineUnitOf(dialog);
    EXPECT_EQ(dialog.comboKey(1), 2);
    EXPECT_EQ(dialog.tag(1), QStringLiteral("1"));
    dialog.list(0, {{QStringLiteral("Мука"), 3}, {QStringLiteral("Соль"), 4}}, 4);
    SelectDefaultLineUnitOf(dialog);
    // Product 4 has no batch, so the card's unit 1 must replace the 2 left by the previous call.
    EXPECT_EQ(dialog.comboKey(1), 1);
}
