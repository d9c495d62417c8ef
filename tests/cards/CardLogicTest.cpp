// The tech card and product editors' logic without windows: readers, geometry, list texts, the card
// and product saves and the row deletions, on a real database file.
#include "CardsDatabase.h"

#include "logic/cards/CardLayout.h"
#include "logic/cards/CardNumbers.h"
#include "logic/cards/CardRowDeletion.h"
#include "logic/cards/CardRowLists.h"
#include "logic/cards/ProductStore.h"
#include "logic/cards/TechCardStore.h"
#include "data/common/AppState.h"
#include "platform/db/DbError.h"
#include "dialogs/FieldPanel.h"
#include "support/ScriptedMessages.h"

#include <gtest/gtest.h>

namespace {

// A card form as the editor would hand it over, for the references of `d`.
CardFormValues cardForm(CardsDatabase& d, const QString& name, const QStringList& amounts = {},
                        const QString& base = QStringLiteral("100"))
{
    CardFormValues f;
    // The currency text goes into the label of the cost field, which the refusal for a bad cost
    // quotes as "План. стоимость, руб.".
    f.fields = TechCardGeneralFields(QStringLiteral("руб."));
    // The values run parallel to the fields, so they are sized first. A field not filled below
    // stays with empty text and nothing selected.
    f.values.resize(f.fields.size());
    // A list field carries its shown text, the id of the chosen row and the mark that a row is
    // selected. A typed field, such as the number below, has only its text.
    f.values[card_field::Category] = {QStringLiteral("Супы"), d.category, true};
    f.values[card_field::Number] = {QStringLiteral("12")};
    f.values[card_field::Name] = {name};
    f.values[card_field::Processing] = {QStringLiteral("Варка"), d.boiled, true};
    f.values[card_field::Collection] = {QStringLiteral("Сб2011"), d.collection, true};
    f.values[card_field::Cost] = {QStringLiteral("12,5")};
    // The entries are built from the vitamins in the database, so a test must call d.vitamins
    // before it builds a form. Otherwise the form has no boxes for them.
    f.entries = BuildCompositionEntries(false);
    for (int i = 0; i < f.entries.size(); ++i) {
        // The default "1" stands in only past the end of the given list. An empty string inside
        // the list stays empty, which lets a test leave one box blank.
        f.amounts << amounts.value(i, QStringLiteral("1"));
        f.losses << QStringLiteral("0");
    }
    f.baseWeight = base;
    return f;
}

// A null column reads as 0 here, so the tests check isNull on the value itself where a missing
// value must be told from a stored zero.
double num(CardsDatabase& d, const QString& sql, const QString& field) { return d.value(sql, field).toDouble(); }

}  // namespace

TEST(CardNumbers, BaseWeightIsAPositiveWholeNumber)
{
    // Text that does not begin as a number, such as "abc", reads as Zero just like an empty box,
    // while "12abc" and fractions read as NotWhole. Spaces around the number are accepted.
    struct Case {
        const char* text;
        BaseWeightReading reading;
        int grams;
    } cases[] = {
        {"100", BaseWeightReading::Valid, 100}, {" 250 ", BaseWeightReading::Valid, 250},
        {"0", BaseWeightReading::Zero, 0},      {"", BaseWeightReading::Zero, 0},
        {"abc", BaseWeightReading::Zero, 0},    {"-5", BaseWeightReading::Negative, 0},
        {"2,5", BaseWeightReading::NotWhole, 0}, {"1.5", BaseWeightReading::NotWhole, 0},
        {"12abc", BaseWeightReading::NotWhole, 0},
    };
    for (const Case& c : cases) {
        // Grams start at 0, and a refused reading must leave 0 there, so a caller finds no
        // half-read number such as 12 from "12abc".
        int grams = 0;
        EXPECT_EQ(ReadBaseWeight(QString::fromUtf8(c.text), grams), c.reading) << c.text;
        EXPECT_EQ(grams, c.grams) << c.text;
    }
}

TEST(CardNumbers, DecimalsTakeCommaOrPoint)
{
    struct Case {
        const char* text;
        bool ok;
        double value;
    } cases[] = {{"12,5", true, 12.5}, {"12.5", true, 12.5}, {"-3", true, -3}, {"0", true, 0},
                 {"", false, 0},       {"abc", false, 0},    {"1,2,3", false, 0}, {"1-2", false, 0}};
    for (const Case& c : cases) {
        double v = 0;
        EXPECT_EQ(ReadDecimal(QString::fromUtf8(c.text), v), c.ok) << c.text;
        // The number is compared only after a successful reading; for refused text the test sets
        // no rule on what v holds.
        if (c.ok) {
            EXPECT_DOUBLE_EQ(v, c.value) << c.text;
        }
    }
    // The two conversions are inverse. 3 in 50 g is 3 * 100 / 50 = 6 per 100 g, and 12.5 per 100 g
    // is 12.5 * 200 / 100 = 25 in 200 g.
    EXPECT_DOUBLE_EQ(PerHundredGrams(3, 50), 6);
    EXPECT_DOUBLE_EQ(ForGrams(12.5, 200), 25);
    EXPECT_DOUBLE_EQ(ForGrams(3.5, 150), 5.25);
    // The result is kept to two decimals, and the exact half here comes out as 0.12, not 0.13.
    // Ordinary half-up rounding would break this.
    EXPECT_DOUBLE_EQ(ForGrams(0.125, 100), 0.12);
}

TEST(CardLayout, CompositionPanelsPlaceAndPage)
{
    // The arguments are the entry's index and the rows on a page. With 13 rows, entry 13 falls on
    // page 13 / 13 = 1 in row 13 % 13 = 0, so it takes the same top, 240, as entry 0.
    const CompositionPlace first = PlaceCompositionEntry(0, 13);
    EXPECT_EQ(first.box, QRect(1500, 240, 1200, 315));
    EXPECT_EQ(first.label, QRect(120, 340, 1275, 255));
    EXPECT_EQ(PlaceCompositionEntry(13, 13).box.top(), 240);   // page 1 starts at the top again
    EXPECT_EQ(PlaceCompositionEntry(13, 13).page, 1);
    // The page buttons stand in the row just below the last entry. With a row step of 360,
    // thirteen rows put them at 13 * 360 + 240 = 4920.
    EXPECT_EQ(PageBackButton(13), QRect(1500, 13 * 360 + 240, 375, 375));
    // The forward button ends at the right edge of the boxes: 1500 + 1200 - 375 = 2325.
    EXPECT_EQ(PageForwardButton(12).left(), 1500 + 1200 - 375);
    // The result is the zero-based number of the last row in use, not a count: min(14, 13) - 1 =
    // 12 and min(8, 13) - 1 = 7.
    EXPECT_EQ(CompositionRowsOnPage(14, 13), 12);
    EXPECT_EQ(CompositionRowsOnPage(8, 13), 7);

    // A turn past either end leaves the page as it is. A full last page opens no empty one after
    // it: 24 entries at 12 a page fill pages 0 and 1, so forward from page 1 stays on 1.
    struct Turn {
        int page;
        bool forward;
        int count;
        int rows;
        int expected;
    } turns[] = {
        {0, true, 14, 13, 1},  {1, true, 14, 13, 1},  {1, true, 26, 13, 1}, {1, false, 26, 13, 0},
        {0, false, 26, 13, 0}, {0, true, 30, 12, 1},  {1, true, 30, 12, 2}, {2, true, 30, 12, 2},
        {1, true, 24, 12, 1},  {0, true, 12, 12, 0},
    };
    for (const Turn& t : turns)
        EXPECT_EQ(TurnCompositionPage(t.page, t.forward, t.count, t.rows), t.expected)
            << t.page << (t.forward ? ">" : "<") << t.count;
    // Both ends of the range are inclusive, and the last is cut to the entries there are. Page 2
    // of 30 entries at 12 a page starts at 24 and ends at 29, not 35.
    EXPECT_EQ(CompositionPageRange(2, 30, 12), std::make_pair(24, 29));
    EXPECT_EQ(CompositionPageRange(1, 14, 13), std::make_pair(13, 13));
}

TEST(CardLayout, WindowsFollowTheirPanels)
{
    // The card's twelve fields with two notes fill rows 0 to 13 of one column.
    FieldPanelLayout card;
    card.maxRows = 14;
    const FieldPanelGeometry g = ComputeFieldPanelGeometry(TechCardGeneralFields(QString()), card);
    EXPECT_EQ(g.frameWidth, 7140);
    // The height is that of the rows, 14 * 360 = 5040, with 240 above and 100 below, 5380 in all.
    // The layouts below take it as their input.
    EXPECT_EQ(g.frameHeight, (13 + 1) * 360 + 240 + 100);
    // The first argument is the height taken at the top of the window. The frames start 50 below
    // it, at 330 + 50 = 380, and the same gap of 50 parts the frames from one another.
    const CardEditorLayout l = ComputeCardEditorLayout(330, g.frameWidth, g.frameHeight);
    EXPECT_EQ(l.generalFrame, QRect(0, 380, 7140, g.frameHeight));
    EXPECT_EQ(l.compositionFrame, QRect(7190, 380, 3300, g.frameHeight));
    EXPECT_EQ(l.lossFrame.left(), 7190 + 3300 + 50);
    EXPECT_EQ(l.baseWeightLeft, 7190);
    // The window is as wide as its three frames and 200 for the gaps and edges, 13940 in all. The
    // output list then gets what the ingredient list leaves, 13940 - 7140 = 6800.
    EXPECT_EQ(l.windowWidth, 7140 + 3300 + 3300 + 200);
    EXPECT_EQ(l.windowHeight, g.frameHeight + 360 + 500 + 2415);
    EXPECT_EQ(l.ingredientList, QRect(0, 330 + g.frameHeight + 50, 7140, 2415));
    EXPECT_EQ(l.outputList.width(), l.windowWidth - 7140);

    FieldPanelLayout product;
    product.maxRows = 12;
    const FieldPanelGeometry p = ComputeFieldPanelGeometry(ProductGeneralFields(QString()), product);
    // Eleven fields, the perishable mark the last: rows 0 to 10.
    EXPECT_EQ(p.lastRow, 10);
    // The last three arguments are button widths. The frame height follows the card's rule from
    // the last row's number: (10 + 1) * 360 + 240 + 100 = 4300.
    const ProductEditorLayout one = ComputeProductEditorLayout(p.frameWidth, p.lastRow, false, 10, 1000, 1000, 1000);
    EXPECT_EQ(one.generalFrame.height(), 4300);
    EXPECT_EQ(one.compositionFrame, QRect(7190, 0, 3300, 4300));
    EXPECT_EQ(one.windowWidth, 7140 + 3300 + 200);
    EXPECT_EQ(one.windowHeight, 4300 + 860);
    // The buttons are laid from the right edge of the composition frame, 10490, leftwards with 50
    // between them: help at 9490, cancel at 8440, OK at 7390. The 3100 for OK is three widths of
    // 1000 and two gaps.
    EXPECT_EQ(one.helpLeft, 7190 + 3300 - 1000);
    EXPECT_EQ(one.cancelLeft, one.helpLeft - 1050);
    EXPECT_EQ(one.okLeft, 7190 + 3300 - 3100);
    EXPECT_EQ(one.buttonTop, 4350);
    // With the flag on and 11 for the fourth argument the frame grows by two rows of 360, from
    // 4300 to 5020, although the general panel still ends at row 10. The composition side can
    // therefore set the height of both frames.
    EXPECT_EQ(ComputeProductEditorLayout(p.frameWidth, p.lastRow, true, 11, 1, 1, 1).generalFrame.height(), 5020);

    // The second list holds divisors of the whole width and the third the least widths. 7140 / 13
    // gives 549 and 7140 / 2 gives 3570, while a divisor of 0 hides the column with width 0.
    EXPECT_EQ(ListColumnWidths(7140, {0, 13, 2, 5, 5, 0, 0}, {0, 500, 2000, 1000, 1000, 0, 0}),
              QVector<int>({0, 549, 3570, 1428, 1428, 0, 0}));
    // 1300 / 13 is 100, below the least width, so the column gets 500.
    EXPECT_EQ(ListColumnWidths(1300, {13}, {500}), QVector<int>({500}));
    EXPECT_EQ(CentredOrigin(1000, 800, 400, 200), QPoint(300, 300));
}

TEST(CardRowLists, Texts)
{
    // Only the first word of the dish's name is shown, so "Суп" and "Суп гороховый" give the same
    // text. The weight appears in brackets when it is not 0, and the last argument drops the
    // closing colon.
    EXPECT_EQ(NestedDishText(QStringLiteral("Суп"), QStringLiteral("12"), 0, false), QStringLiteral("Суп №12:"));
    EXPECT_EQ(NestedDishText(QStringLiteral("Суп гороховый"), QStringLiteral("12"), 0, false), QStringLiteral("Суп №12:"));
    EXPECT_EQ(NestedDishText(QStringLiteral("Суп гороховый"), QStringLiteral("12"), 245, false),
              QStringLiteral("Суп №12 (245):"));
    EXPECT_EQ(NestedDishText(QStringLiteral("Суп"), QStringLiteral("12"), 0, true), QStringLiteral("Суп №12"));
    // Zero outputs are dropped from the end only. A zero before a filled output stays, as in
    // "0/0/50", because the place tells which output a number is.
    EXPECT_EQ(OutputsText(0, 0, 0), QStringLiteral("0"));
    EXPECT_EQ(OutputsText(200, 0, 0), QStringLiteral("200"));
    EXPECT_EQ(OutputsText(150, 200, 0), QStringLiteral("150/200"));
    EXPECT_EQ(OutputsText(0, 0, 50), QStringLiteral("0/0/50"));
    EXPECT_LT(RecipeSortKey(10, 12), RecipeSortKey(9, 12));   // 12.1210 before 12.129
    // Row 15, a variant of row 12, must sort after 12 and before 13. This is what keeps a variant
    // right under its main row in the list even when it was added later than the rows that follow.
    EXPECT_LT(RecipeSortKey(15, 12), RecipeSortKey(13, 0));
    EXPECT_GT(RecipeSortKey(15, 12), RecipeSortKey(12, 0));
}

// Builds a card with a plain row, a variant, a nested dish and a row whose product is gone, then
// checks the order and texts of the lists the editor shows.
TEST(CardRowLists, IngredientsWithNestedDishesAndOutputsByMenuType)
{
    CardsDatabase d;
    const long long soup = d.card(QStringLiteral("Суп гороховый"), QStringLiteral("7"));
    const long long peas = d.product(QStringLiteral("Горох"));
    d.recipeRow(soup, peas, 40, 30);
    const long long main = d.card(QStringLiteral("Обед"));
    const long long carrot = d.product(QStringLiteral("Морковь"));
    const long long row = d.recipeRow(main, carrot, 20, 16);
    const long long variant = d.recipeRow(main, peas, 10, 8, row, true);
    // For a nested dish isCard is -1 and id_product holds a card's id instead of a product's. Its
    // netto of 50 is what scales the soup's own peas: 40 * 50 / 100 = 20 and 30 * 50 / 100 = 15.
    const long long nested = d.insert(QStringLiteral("recipes"), {{"id_card_recipes", main}, {"id_product", soup},
                                                                  {"netto", 50}, {"isCard", -1}, {"isVariant", 0},
                                                                  {"isComment", 0}, {"id_MainCard", 0}})
                                 .toLongLong();
    const long long gone = d.product(QStringLiteral("Исчезнет"));
    const long long orphan = d.recipeRow(main, gone, 5, 5);
    // The product goes after its recipe row is written, which leaves the row pointing at nothing.
    d.exec(QStringLiteral("DELETE FROM products WHERE id=%1").arg(gone));

    const QVector<IngredientRow> rows = ReadIngredientRows(main);
    // Four rows belong to the card itself; the fifth is the soup's ingredient, put in under the
    // nested dish.
    ASSERT_EQ(rows.size(), 5);
    EXPECT_EQ(rows[0].rowId, row);
    EXPECT_EQ(rows[0].name, QStringLiteral("Морковь"));
    EXPECT_EQ(rows[1].rowId, variant);
    EXPECT_EQ(rows[1].label, QStringLiteral("или"));
    EXPECT_EQ(rows[2].rowId, nested);
    EXPECT_EQ(rows[2].name, QStringLiteral("Суп №7:"));
    EXPECT_TRUE(rows[2].bold);
    // An id of 0 marks a row that is not the card's own. DeleteIngredientRows refuses to delete
    // such a row.
    EXPECT_EQ(rows[3].rowId, 0);   // the nested soup's peas, halved
    EXPECT_EQ(rows[3].name, QStringLiteral("      >Горох"));
    EXPECT_EQ(rows[3].brutto, QStringLiteral("20"));
    EXPECT_EQ(rows[3].netto, QStringLiteral("15"));
    EXPECT_EQ(rows[4].rowId, orphan);   // a deleted product's row stays listed, to be deleted
    EXPECT_EQ(rows[4].name.trimmed(), QString());

    d.output(main, d.eaterB, 200);
    d.insert(QStringLiteral("output"), {{"id_card_recipe", main}, {"id_type_eating", d.eaterA}, {"output1", 150},
                                        {"output2", 200}, {"output3", 0}});
    const QVector<OutputRow> outputs = ReadOutputRows(main);
    // The two outputs come with a header row that names their menu type, so the list is one longer
    // than the table.
    ASSERT_EQ(outputs.size(), 3);
    EXPECT_TRUE(outputs[0].header);
    EXPECT_EQ(outputs[0].eaterType, QStringLiteral("Детский сад"));
    EXPECT_EQ(outputs[1].eaterType, QStringLiteral("3-7"));   // "Сад" before "Ясли"
    EXPECT_EQ(outputs[2].outputs, QStringLiteral("150/200"));
}

// The form is filled for 50 g, so the save must double the amounts for the columns per 100 g and
// keep the typed ones beside them: protein 3 becomes 6, with 3 in protein_vih.
TEST(TechCardSave, NewCardPerBaseWeightWithVitaminRows)
{
    CardsDatabase d;
    d.vitamins(2, 1);
    TechCardState state;
    ScriptedMessages msgs;
    CardFormValues form = cardForm(d, QStringLiteral("Щи"), {QStringLiteral("3"), QStringLiteral("1,5"), QString(),
                                                             QStringLiteral("40"), QStringLiteral("0,2")},
                                   QStringLiteral("50"));
    // An empty amount is refused by the save, so the blank passed above is filled in here. An
    // empty loss, as set two lines below, is allowed.
    form.amounts[2] = QStringLiteral("2");
    form.losses[0] = QStringLiteral("10");
    form.losses[3] = QString();
    ASSERT_TRUE(SaveTechCard(state, form).saved);
    ASSERT_GT(state.cardId, 0);
    const QString card = QStringLiteral("select * from card_recipes where id=%1").arg(state.cardId);
    EXPECT_DOUBLE_EQ(num(d, card, QStringLiteral("protein")), 6);
    EXPECT_DOUBLE_EQ(num(d, card, QStringLiteral("protein_vih")), 3);
    // The loss is stored as typed, 10, and is not scaled to 100 g as the amounts are.
    EXPECT_DOUBLE_EQ(num(d, card, QStringLiteral("pr_protein")), 10);
    EXPECT_TRUE(d.value(card, QStringLiteral("pr_calories")).isNull());   // an empty box stores no value
    EXPECT_DOUBLE_EQ(num(d, card, QStringLiteral("fat")), 3);
    EXPECT_DOUBLE_EQ(num(d, card, QStringLiteral("cost")), 12.5);
    EXPECT_EQ(num(d, card, QStringLiteral("vih")), 50);
    EXPECT_EQ(d.value(card, QStringLiteral("cname")).toString(), QStringLiteral("Щи"));
    // One of the three vitamins is outside the calculations. It has no box in the form and gets no
    // row, so the card has two.
    EXPECT_EQ(d.count(QStringLiteral("select * from card_vitamin where id_card_recipes=%1").arg(state.cardId)), 2);
    // The fifth box is the first vitamin, after protein, fat, carbohydrates and calories. Its 0,2
    // in 50 g is stored as 0.2 * 100 / 50 = 0.4.
    EXPECT_DOUBLE_EQ(num(d, QStringLiteral("select kol from card_vitamin where id_card_recipes=%1 and id_vitamin=(select id "
                                           "from vitamin where shname='V1')")
                                .arg(state.cardId),
                         QStringLiteral("kol")),
                     0.4);
    EXPECT_EQ(appState().dialogResult, 1);

    // A second save edits the same card, per 100 g now.
    form.baseWeight = QStringLiteral("100");
    // The state still holds the id from the first save, which makes this save an edit of that card
    // and not a second card.
    state.changed = true;
    ASSERT_TRUE(SaveTechCard(state, form).saved);
    EXPECT_EQ(d.count(QStringLiteral("select * from card_recipes")), 1);
    // The typed 3 is unchanged, but it is now for 100 g, so the stored value falls from 6 to 3.
    EXPECT_DOUBLE_EQ(num(d, card, QStringLiteral("protein")), 3);
}

TEST(TechCardSave, RefusalsWriteNothing)
{
    CardsDatabase d;
    d.vitamins(1);
    // Each case spoils one thing in a form that would otherwise save, and names the message and
    // the part of the window where the input must go back.
    struct Case {
        const char* what;
        std::function<void(CardFormValues&)> change;
        const char* message;
        CardFocus focus;
    } cases[] = {
        {"zero grams", [](CardFormValues& f) { f.baseWeight = QStringLiteral("0"); }, "Укажите количество грамм",
         CardFocus::BaseWeight},
        {"fraction of grams", [](CardFormValues& f) { f.baseWeight = QStringLiteral("2,5"); }, "Введите целое число",
         CardFocus::BaseWeight},
        {"no category", [](CardFormValues& f) { f.values[card_field::Category].selected = false; },
         "выбрать строку в списке \"Категория блюда\"", CardFocus::General},
        {"no name", [](CardFormValues& f) { f.values[card_field::Name].text = QStringLiteral("  "); },
         "заполнить поле \"Наименование\"", CardFocus::General},
        {"bad cost", [](CardFormValues& f) { f.values[card_field::Cost].text = QStringLiteral("1,2,3"); },
         "поля \"План. стоимость, руб.\" не корректно", CardFocus::General},
        {"no fat", [](CardFormValues& f) { f.amounts[1] = QString(); }, "заполнить поле \"Жиры, г\"", CardFocus::Composition},
        {"negative loss", [](CardFormValues& f) { f.losses[2] = QStringLiteral("-3"); },
         "Значение \"-3\" поля \"Углеводы, г\" не корректно", CardFocus::Loss},
    };
    // The cases share one database but take a fresh state and form, so a row written by one
    // refused save would also show in the counts of the cases after it.
    for (const Case& c : cases) {
        ScriptedMessages msgs;
        msgs.expect(QString::fromUtf8(c.message));
        TechCardState state;
        CardFormValues form = cardForm(d, QStringLiteral("Щи"));
        c.change(form);
        const CardSaveResult r = SaveTechCard(state, form);
        EXPECT_FALSE(r.saved) << c.what;
        EXPECT_EQ(r.focus, c.focus) << c.what;
        // A refused save must leave the id at 0; with another id the next try would be taken for
        // an edit of a card that does not exist.
        EXPECT_EQ(state.cardId, 0) << c.what;
        EXPECT_EQ(d.count(QStringLiteral("select * from card_recipes")), 0) << c.what;
        EXPECT_EQ(d.count(QStringLiteral("select * from card_vitamin")), 0) << c.what;
    }
}

// A name already in use is a question, not a refusal, and so is a number within the same
// collection. The name is asked first, and the save goes on only after Yes.
TEST(TechCardSave, NameAndNumberQuestions)
{
    CardsDatabase d;
    d.card(QStringLiteral("Суп \"Лесной\""), QStringLiteral("12"));
    {
        ScriptedMessages msgs;
        // The stored name differs in the case of its Cyrillic letters, so the comparison must
        // ignore case. The quotes inside it must pass through the check unharmed.
        msgs.expect(QStringLiteral("Значение \"суп \"лесной\"\" поля \"Наименование\" уже имеется"), MsgAnswer::No);
        TechCardState state;
        const CardSaveResult r = SaveTechCard(state, cardForm(d, QStringLiteral("суп \"лесной\"")));
        EXPECT_FALSE(r.saved);
        EXPECT_EQ(r.index, card_field::Name);
    }
    {
        ScriptedMessages msgs;
        // Yes to the name leads on to the question about the number, and No there stops the save.
        // The count below still finds only the card made at the start.
        msgs.expect(QStringLiteral("уже имеется в другой строке"), MsgAnswer::Yes);
        msgs.expect(QStringLiteral("Технологическая карта с номером \"12\" из сборника рецептур \"Сб2011\" уже добавлена"),
                    MsgAnswer::No);
        TechCardState state;
        CardFormValues form = cardForm(d, QStringLiteral("СУП \"ЛЕСНОЙ\""));
        d.exec(QStringLiteral("UPDATE card_recipes SET numrec=\"\" "));
        EXPECT_FALSE(SaveTechCard(state, form).saved);
        EXPECT_EQ(d.count(QStringLiteral("select * from card_recipes")), 1);
    }
    {
        ScriptedMessages msgs;
        TechCardState state;
        CardFormValues form = cardForm(d, QStringLiteral("Борщ"));
        form.values[card_field::Number].text = QStringLiteral("1\"2");   // a quote in the number goes in escaped
        EXPECT_TRUE(SaveTechCard(state, form).saved);
    }
}

// A card's typed name and number enter the save's checks as written and are stored unchanged (the
// number column holds 10 characters).
TEST(TechCardSave, NamesAndNumbersWithSpecialCharacters)
{
    // These are texts that go wrong when built into a query or message carelessly: "%1" and "%2"
    // are placeholders of QString::arg, the apostrophe and backslash matter in quoting, and "_"
    // and "%" are wildcards of LIKE.
    const QStringList names = {QStringLiteral("%1"), QStringLiteral("%2"), QStringLiteral("%2 и %1"), QStringLiteral("Д'Арт"),
                               QStringLiteral("a\\b"), QStringLiteral("50_50"), QStringLiteral("100%")};
    for (const QString& name : names) {
        SCOPED_TRACE(name.toStdString());
        // A new database for each name keeps the final count at two cards.
        CardsDatabase d;
        d.card(name, name);
        d.exec(QStringLiteral("UPDATE card_recipes SET numrec=\"\" "));
        {
            ScriptedMessages msgs;
            msgs.expect(QStringLiteral("уже имеется в другой строке"), MsgAnswer::Yes);
            // The expected text is joined with + because arg would treat a "%1" inside the name as
            // its own placeholder.
            msgs.expect(QStringLiteral("Технологическая карта с номером \"") + name + QStringLiteral("\""), MsgAnswer::No);
            TechCardState state;
            CardFormValues form = cardForm(d, name);
            form.values[card_field::Number].text = name;
            EXPECT_FALSE(SaveTechCard(state, form).saved);
        }
        ScriptedMessages msgs;
        TechCardState state;
        // The added letter makes the name and number new while keeping the special characters, so
        // no question is due. The longest, "%2 и %1x", has 8 characters and fits the number
        // column.
        const QString other = name + QStringLiteral("x");
        CardFormValues form = cardForm(d, other);
        form.values[card_field::Number].text = other;
        ASSERT_TRUE(SaveTechCard(state, form).saved);
        const QString card = QStringLiteral("select * from card_recipes where id=%1").arg(state.cardId);
        EXPECT_EQ(d.value(card, QStringLiteral("cname")).toString(), other);
        EXPECT_EQ(d.value(card, QStringLiteral("number")).toString(), other);
        // The card made at the start and the one just saved; the save answered with No has added
        // nothing.
        EXPECT_EQ(d.count(QStringLiteral("select * from card_recipes")), 2);
    }
}

TEST(TechCardSave, CopyTakesRowsVariantsAndOutputs)
{
    CardsDatabase d;
    d.vitamins(1, 1);
    const long long source = d.card(QStringLiteral("Рагу"));
    const long long potato = d.product(QStringLiteral("Картофель"));
    const long long carrot = d.product(QStringLiteral("Морковь"));
    const long long main1 = d.recipeRow(source, potato, 50, 40);
    const long long main2 = d.recipeRow(source, potato, 30, 20);   // the same product twice
    // The variants are added crosswise, the first to the second main row, and both main rows hold
    // the same product. A copy that matched rows by order or by product would hang them under the
    // wrong one. The brutto differs in the four rows so that each can be found in the copy.
    d.recipeRow(source, carrot, 5, 4, main2, true);
    d.recipeRow(source, carrot, 6, 5, main1, true);
    d.output(source, d.eaterA, 180);
    // The vitamin not used in calculations keeps its row on the source.
    d.exec(QStringLiteral("INSERT INTO card_vitamin (id_vitamin, id_card_recipes, kol) SELECT id, %1, 7 FROM vitamin WHERE "
                          "shname='V2'")
               .arg(source));

    ScriptedMessages msgs;
    // The state begins with the source's id and the copy mark on. The save makes a new card, puts
    // its id in the state and takes the mark off, so the next save edits the copy and does not
    // copy again.
    TechCardState state{source, true, true, d.category};
    const CardSaveResult r = SaveTechCard(state, cardForm(d, QStringLiteral("Рагу овощное")));
    ASSERT_TRUE(r.saved);
    EXPECT_NE(state.cardId, source);
    EXPECT_FALSE(state.copyMark);
    const long long copy = state.cardId;
    EXPECT_EQ(d.count(QStringLiteral("select * from recipes where id_card_recipes=%1").arg(copy)), 4);
    EXPECT_EQ(d.count(QStringLiteral("select * from output where id_card_recipe=%1 and output1=180").arg(copy)), 1);
    // Each variant stays under the copy of its own main row.
    const long long newMain1 = d.value(QStringLiteral("select id from recipes where id_card_recipes=%1 and brutto=50").arg(copy),
                                       QStringLiteral("id"))
                                   .toLongLong();
    const long long newMain2 = d.value(QStringLiteral("select id from recipes where id_card_recipes=%1 and brutto=30").arg(copy),
                                       QStringLiteral("id"))
                                   .toLongLong();
    EXPECT_EQ(d.value(QStringLiteral("select id_MainCard from recipes where id_card_recipes=%1 and brutto=6").arg(copy),
                      QStringLiteral("id_MainCard"))
                  .toLongLong(),
              newMain1);
    EXPECT_EQ(d.value(QStringLiteral("select id_MainCard from recipes where id_card_recipes=%1 and brutto=5").arg(copy),
                      QStringLiteral("id_MainCard"))
                  .toLongLong(),
              newMain2);
    // The rows are copied, not moved: the source keeps its four.
    EXPECT_EQ(d.count(QStringLiteral("select * from recipes where id_card_recipes=%1").arg(source)), 4);

    // A later save of the card keeps the row of a vitamin it does not show.
    d.exec(QStringLiteral("INSERT INTO card_vitamin (id_vitamin, id_card_recipes, kol) SELECT id, %1, 7 FROM vitamin WHERE "
                          "shname='V2'")
               .arg(copy));
    ASSERT_TRUE(SaveTechCard(state, cardForm(d, QStringLiteral("Рагу овощное"))).saved);
    // Still four rows: with the copy mark off, this save has not copied the recipe a second time.
    EXPECT_EQ(d.count(QStringLiteral("select * from recipes where id_card_recipes=%1").arg(copy)), 4);
    // One row is V1, written by the save, and the other is V2, added just above and left alone.
    EXPECT_EQ(d.count(QStringLiteral("select * from card_vitamin where id_card_recipes=%1").arg(copy)), 2);
}

TEST(TechCardSave, PlanMenuCardGetsItsOutput)
{
    CardsDatabase d;
    // The application state is shared by the tests of the process, so the mark is taken off again
    // at the end. Left on, it would give later new cards an output too.
    appState().cardAddedFromPlanMenu = true;
    appState().currentTypeEatingId = d.eaterB;
    ScriptedMessages msgs;
    TechCardState state;
    ASSERT_TRUE(SaveTechCard(state, cardForm(d, QStringLiteral("Каша"))).saved);
    // The new card gets an output row for the current eater type with a weight of 0, to be filled
    // in later.
    EXPECT_EQ(d.count(QStringLiteral("select * from output where id_card_recipe=%1 and id_type_eating=%2 and output1=0")
                          .arg(state.cardId)
                          .arg(d.eaterB)),
              1);
    appState().cardAddedFromPlanMenu = false;
}

// The save is made to fail at three different steps with two kinds of error, and after the six
// tries the database must equal its first dump. This holds only if the save undoes its earlier
// steps when a later one throws.
TEST(TechCardSave, FailureHalfWayLeavesTheFileAsItWas)
{
    CardsDatabase d;
    d.vitamins(2);
    const long long source = d.card(QStringLiteral("Плов"));
    d.recipeRow(source, d.product(QStringLiteral("Рис")), 60, 60);
    const QString before = d.dump();
    // An empty dump would make the comparison at the end pass without proving anything.
    ASSERT_FALSE(before.isEmpty());
    // A failure of the file itself (a full disk) is told as it is, naming the file; any other failure in
    // the words the save has always used.
    const struct {
        int code;
        const char* text;
        const char* told;
    } failures[] = {{13, "database or disk is full", "На диске недостаточно места"},
                    {19, "ограничение нарушено", "Возникла ошибка при сохранении данных. Проверьте, изменились ли данные в справочнике. "
                                                 "Ошибка: 19 ограничение нарушено"}};
    for (const auto& failure : failures)
        for (int failingStep : {1, 2, 3}) {
            SCOPED_TRACE(failure.code);
            // The hook is called with the step's number during the save and throws in place of a
            // real database failure. It holds a reference to the current failure, so it must be
            // replaced or cleared before that goes out of use.
            cardSaveStepHook() = [failingStep, &failure](int step) {
                if (step == failingStep)
                    throw db::DbError(QString::fromUtf8(failure.text), QString(), failure.code);
            };
            ScriptedMessages msgs;
            msgs.expect(QString::fromUtf8(failure.told));
            TechCardState state{source, true, true, d.category};
            EXPECT_FALSE(SaveTechCard(state, cardForm(d, QStringLiteral("Плов узбекский"))).saved);
            // The state must still name the source with the copy mark on, so that another try is
            // again a copy and does not overwrite the source.
            EXPECT_EQ(state.cardId, source);
            EXPECT_TRUE(state.copyMark);
            // This also proves that the failing step was reached: without the throw there would be
            // no message to use up.
            EXPECT_TRUE(msgs.allUsed());
        }
    // The hook is global. Left in place, it would make the saves of later tests fail.
    cardSaveStepHook() = nullptr;
    EXPECT_EQ(d.dump(), before);
}

TEST(TechCardStore, CompositionForTheBaseWeightAndRecalculation)
{
    CardsDatabase d;
    d.vitamins(1);
    const long long card = d.card(QStringLiteral("Суп"));
    // The card has protein for both weights, 12.5 * 250 / 100 = 31.25, while fat is left unset to
    // show what an empty column gives.
    d.exec(QStringLiteral("UPDATE card_recipes SET protein=12.5, protein_vih=31.25, pr_protein=12.5, vih=250 WHERE id=%1")
               .arg(card));
    d.exec(QStringLiteral("INSERT INTO card_vitamin (id_vitamin, id_card_recipes, kol, kol_vih, kolpr) SELECT id, %1, 3.5, 8, "
                          "4 FROM vitamin")
               .arg(card));
    const CompositionEntries entries = BuildCompositionEntries(false);
    ASSERT_EQ(entries.size(), 5);
    const CardComposition c = LoadCardComposition(card, entries);
    EXPECT_EQ(c.baseWeight, QStringLiteral("250"));
    // Numbers are put in the boxes with a comma and without needless zeros: "31,25", and "25"
    // below.
    EXPECT_EQ(c.amounts[0], QStringLiteral("31,25"));
    EXPECT_EQ(c.losses[0], QStringLiteral("12,5"));
    EXPECT_EQ(c.amounts[1], QStringLiteral("0"));
    // The vitamin row has no grams of its own: its value per 100 g is shown for the card's 250 g.
    EXPECT_EQ(c.amounts[4], QStringLiteral("8,75"));
    EXPECT_EQ(c.losses[4], QStringLiteral("4"));

    // The recalculation starts from the stored value per 100 g, not from the text in the box: 12.5
    // * 200 / 100 = 25. The texts passed in serve only where nothing is stored.
    const auto at200 = RecalculateForGrams(card, entries, 200, c.amounts);
    ASSERT_TRUE(at200);
    EXPECT_EQ(at200->amounts[0], QStringLiteral("25"));
    EXPECT_EQ(at200->amounts[1], QStringLiteral("0"));   // nothing stored: the box keeps its text
    // The vitamin goes the same way: 3.5 * 150 / 100 = 5.25.
    EXPECT_EQ(RecalculateForGrams(card, entries, 150, c.amounts)->amounts[4], QStringLiteral("5,25"));

    // Card id 0 means a new card, which starts at 100 g with zeros in its five boxes.
    const CardComposition fresh = LoadCardComposition(0, entries);
    EXPECT_EQ(fresh.baseWeight, QStringLiteral("100"));
    EXPECT_EQ(fresh.amounts, QStringList(5, QStringLiteral("0")));
}

// An output may not go while its dish is used in the plan-menu, in a day menu or in MENUTR_POINT.
// The blocks set up one use at a time and clear it before the next, so each refusal has a single
// cause.
TEST(CardRowDeletion, OutputsInUseAreRefused)
{
    CardsDatabase d;
    const long long card = d.card(QStringLiteral("Каша"));
    const long long a = d.output(card, d.eaterA, 150);
    const long long b = d.output(card, d.eaterB, 200);
    const long long day = d.insert(QStringLiteral("days"), {{"dname", QStringLiteral("1")}, {"id_type_menu", d.menuType}})
                              .toLongLong();
    const long long line = d.insert(QStringLiteral("plan_menu"), {{"id_day", day}, {"id_card_recipes", card}}).toLongLong();
    {
        ScriptedMessages msgs;
        // While selected rows remain, a refusal also asks whether to go on with them. The one for
        // the last row has nothing left to ask about, so it is scripted without an answer.
        msgs.expect(QStringLiteral("Невозможно удалить выход \"1-3\", так как блюдо используется в плане-меню.\n\nУдалить "
                                   "остальные выделенные строки?"),
                    MsgAnswer::Yes);
        msgs.expect(QStringLiteral("Невозможно удалить выход \"3-7\", так как блюдо используется в плане-меню."));
        const DeletionOutcome out = DeleteOutputRows(card, {{a, QStringLiteral("1-3")}, {b, QStringLiteral("3-7")}});
        EXPECT_EQ(out.deleted, 0);
    }
    d.exec(QStringLiteral("DELETE FROM plan_menu WHERE id=%1").arg(line));
    const long long menu = d.insert(QStringLiteral("day_menu"), {{"id_type_menu", d.menuType}}).toLongLong();
    d.insert(QStringLiteral("day_menu_point"), {{"id_day_menu", menu}, {"id_card_recipe", card}});
    {
        ScriptedMessages msgs;
        msgs.expect(QStringLiteral("так как блюдо используется в меню на день."));
        EXPECT_EQ(DeleteOutputRows(card, {{a, QStringLiteral("1-3")}}).deleted, 0);
    }
    d.exec(QStringLiteral("DELETE FROM day_menu_point"));
    // A day menu that counts the eater type still serves it after the eater type has moved to another
    // season's plan-menu: its output stays.
    const long long point = d.insert(QStringLiteral("day_menu_point"), {{"id_day_menu", menu}, {"id_card_recipe", card}}).toLongLong();
    // The quantity row ties the day menu to this eater type directly. The check must look here,
    // since the type's own id_type_menu no longer leads to the menu after the update below.
    d.insert(QStringLiteral("quantity_eating"), {{"id_day_menu_point", point}, {"id_type_eating", d.eaterA}, {"quantity", 20}});
    d.exec(QStringLiteral("UPDATE type_eating SET id_type_menu=%1 WHERE id=%2").arg(d.menuType + 100).arg(d.eaterA));
    {
        ScriptedMessages msgs;
        msgs.expect(QStringLiteral("Невозможно удалить выход \"1-3\", так как блюдо используется в меню на день."));
        EXPECT_EQ(DeleteOutputRows(card, {{a, QStringLiteral("1-3")}}).deleted, 0);
    }
    // The eater type goes back to its menu and the day menu is emptied, so that only the next row
    // can hold an output.
    d.exec(QStringLiteral("UPDATE type_eating SET id_type_menu=%1 WHERE id=%2").arg(d.menuType).arg(d.eaterA));
    d.exec(QStringLiteral("DELETE FROM quantity_eating"));
    d.exec(QStringLiteral("DELETE FROM day_menu_point"));
    // This row names only the 3-7 eaters, so their output is held while the one for 1-3 is free to
    // go.
    d.insert(QStringLiteral("MENUTR_POINT"), {{"id_card", card}, {"id_type_eating", d.eaterB}});
    {
        ScriptedMessages msgs;
        msgs.expect(QStringLiteral("Невозможно удалить выход \"3-7\", так как блюдо используется в меню на день."),
                    MsgAnswer::Yes);
        msgs.expect(QStringLiteral("Внимание! Для корректной работы"), MsgAnswer::Yes);
        // The header row (no id) is passed over; the free output goes after the warning.
        const DeletionOutcome out = DeleteOutputRows(card, {{0, QStringLiteral("Детский сад")}, {b, QStringLiteral("3-7")},
                                                            {a, QStringLiteral("1-3")}});
        EXPECT_EQ(out.deleted, 1);
    }
    EXPECT_EQ(d.count(QStringLiteral("select * from output where id=%1").arg(a)), 0);
    EXPECT_EQ(d.count(QStringLiteral("select * from output where id=%1").arg(b)), 1);
}

// Deletes a main row, its variant and a nested dish's ingredient in one selection. Only the
// variant may go, and Yes to each refusal carries the deletion on to the next row.
TEST(CardRowDeletion, IngredientsWithVariantsAndNestedRows)
{
    CardsDatabase d;
    const long long card = d.card(QStringLiteral("Рагу"));
    const long long p = d.product(QStringLiteral("Картофель"));
    const long long main = d.recipeRow(card, p, 50, 40);
    const long long variant = d.recipeRow(card, p, 5, 4, main, true);
    ScriptedMessages msgs;
    msgs.expect(QStringLiteral("Невозможно удалить основной продукт/блюдо \"Картофель\", так как для него добавлены варианты."),
                MsgAnswer::Yes);
    msgs.expect(QStringLiteral("Невозможно удалить продукт/блюдо \"      >Лук\", так как он/оно является ингредиентом "
                               "вложенного блюда."),
                MsgAnswer::Yes);
    // The main row comes first and is refused because its variant still exists at that moment,
    // although the variant is selected too and goes right after it.
    const DeletionOutcome out = DeleteIngredientRows({{main, QStringLiteral("Картофель")}, {variant, QStringLiteral("Картофель")},
                                                      {0, QStringLiteral("      >Лук")}});
    EXPECT_EQ(out.deleted, 1);
    // The outcome names the card the rows belonged to, which the caller did not pass in.
    EXPECT_EQ(out.cardId, card);
    EXPECT_EQ(out.cardName, QStringLiteral("Рагу"));
    EXPECT_EQ(d.count(QStringLiteral("select * from recipes")), 1);
}

TEST(ProductSave, RowAndVitaminRowsAndChecks)
{
    CardsDatabase d;
    // Unlike a card, a product shows the vitamins outside the calculations too: four nutrients and
    // 1 + 2 vitamins make the seven entries checked below.
    d.vitamins(1, 2);
    d.product(QStringLiteral("Морковь"));
    ProductFormValues form;
    form.fields = ProductGeneralFields(QString());
    form.values.resize(form.fields.size());
    form.values[0] = {QStringLiteral("Овощи"), d.group, true};
    // The spaces around the name are cut off by the save, and the row read back below holds
    // "Свекла".
    form.values[1] = {QStringLiteral("  Свекла  ")};
    form.values[2] = {QStringLiteral("кг"), d.unit, true};
    form.values[4] = {QStringLiteral("5")};
    form.values[5] = {QStringLiteral("сутки"), 1, true};
    form.values[6] = {QStringLiteral("0,001"), 3, true};
    form.values[8] = {QStringLiteral("45.5")};
    form.entries = BuildCompositionEntries(true);
    ASSERT_EQ(form.entries.size(), 7);
    // Two boxes are left empty, calories and the second vitamin. For a product this is allowed,
    // while a card's empty amount is refused.
    form.amounts = {QStringLiteral("1,5"), QStringLiteral("0,1"), QStringLiteral("8,8"), QString(), QStringLiteral("10"),
                    QString(), QStringLiteral("0,02")};

    // The field number serves twice: it picks the value to spoil and is the index the save must
    // return to point at that field. The shelf life must be a whole number, not negative and not
    // empty.
    struct Refusal {
        int field;
        const char* text;
        const char* message;
    } refusals[] = {
        {1, "МОРКОВЬ", "Значение \"МОРКОВЬ\" поля \"Наименование\" уже имеется в другой строке справочника. Измените"},
        {4, "1,5", "Значение \"1,5\" поля \"Срок хранения\" не корректно"},
        {4, "-3", "Значение \"-3\" поля \"Срок хранения\" не корректно"},
        {4, "", "Необходимо обязательно заполнить поле \"Срок хранения\"."},
        {8, "abc", "поля \"Плановая цена,  за единицу измерения\" не корректно"},
    };
    for (const Refusal& r : refusals) {
        ProductFormValues bad = form;
        bad.values[r.field].text = QString::fromUtf8(r.text);
        ScriptedMessages msgs;
        msgs.expect(QString::fromUtf8(r.message));
        ProductState state;
        const ProductSaveResult result = SaveProduct(state, bad);
        EXPECT_FALSE(result.saved) << r.text;
        EXPECT_EQ(result.index, r.field) << r.text;
    }
    // Only the carrot made at the start is there, so none of the refused saves has written a
    // product.
    EXPECT_EQ(d.count(QStringLiteral("select * from products")), 1);

    ScriptedMessages msgs;
    ProductState state;
    ASSERT_TRUE(SaveProduct(state, form).saved);
    const QString row = QStringLiteral("select * from products where id=%1").arg(state.productId);
    EXPECT_EQ(d.value(row, QStringLiteral("pname")).toString(), QStringLiteral("Свекла"));
    EXPECT_DOUBLE_EQ(num(d, row, QStringLiteral("plpris")), 45.5);
    EXPECT_EQ(num(d, row, QStringLiteral("time_storage")), 5);
    EXPECT_TRUE(d.value(row, QStringLiteral("schif")).isNull());
    // The empty box is stored as null, not as 0, although the composition read back below shows it
    // as "0".
    EXPECT_TRUE(d.value(row, QStringLiteral("calories")).isNull());
    // The vitamin left empty gets a row as well, so there are three.
    EXPECT_EQ(d.count(QStringLiteral("select * from vitamin_quantity where id_product=%1").arg(state.productId)), 3);
    // The save sets the filter of the product dialog to the group of the saved product.
    EXPECT_EQ(appState().productDialogFilterId, d.group);
    EXPECT_EQ(LoadProductComposition(state.productId, form.entries),
              QStringList({QStringLiteral("1,5"), QStringLiteral("0,1"), QStringLiteral("8,8"), QStringLiteral("0"),
                           QStringLiteral("10"), QStringLiteral("0"), QStringLiteral("0,02")}));

    // Saved again unchanged: only the vitamin rows are written anew, no second product.
    ASSERT_TRUE(SaveProduct(state, form).saved);
    // The two are the carrot and the beetroot: the id kept in the state makes the second save
    // write to the same product.
    EXPECT_EQ(d.count(QStringLiteral("select * from products")), 2);
    // Still three rows: the old ones are replaced, not added to.
    EXPECT_EQ(d.count(QStringLiteral("select * from vitamin_quantity")), 3);
}
