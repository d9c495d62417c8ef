#include "EditingDatabase.h"
#include "support/ScriptedMessages.h"

#include "data/common/AppState.h"
#include "data/common/WindowCodes.h"
#include "logic/lists/editing/RowDeletion.h"
#include "platform/db/Database.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <utility>

namespace {

DeletionRow row(long long id, const QString& name, int nameColumn = 2)
{
    DeletionRow r;
    r.id = id;
    r.position = 1;
    r.texts = QStringList(nameColumn > 0 ? nameColumn : 0, QString());
    if (nameColumn > 0)
        r.texts[nameColumn - 1] = name;
    return r;
}

class RowDeletion : public ::testing::Test {
protected:
    EditingDatabase db;
    db::Database& database() { return *appState().currentDatabase; }
    DeletionRun walk(int code, const QList<DeletionRow>& rows)
    {
        DeletionRun run;
        run.code = code;
        run.remaining = static_cast<int>(rows.size());
        EXPECT_TRUE(RunDeletionWalk(database(), run, rows));
        return run;
    }
};

// One guard per case: the referring row refuses the deletion with its text and nothing goes; without
// it the row goes and its neighbour stays.
struct GuardCase {
    int code;
    QStringList setup;       // the row (id 7), its neighbour (id 8)
    QString reference;       // a row that refers to 7
    QString refusal;
    QString remaining;       // counts the rows left of the table, 7 and 8
};

TEST_F(RowDeletion, CountGuardsRefuseWithTheirTextAndOtherwiseDeleteTheRowAlone)
{
    const std::vector<GuardCase> cases = {
        {KindDishCategories, {"INSERT INTO type_meal (id, tname) VALUES (7, 'Супы')", "INSERT INTO type_meal (id, tname) VALUES (8, 'Каши')"},
         "INSERT INTO card_recipes (id, cname, id_type_meal) VALUES (50, 'Борщ', 7)",
         "Невозможно удалить категорию блюд \"Имя\", так как она используется в справочнике технологических карт.",
         "SELECT Count(*) FROM type_meal WHERE id IN (7,8)"},
        {KindProductGroups, {"INSERT INTO product_group (id, pname) VALUES (7, 'Овощи')", "INSERT INTO product_group (id, pname) VALUES (8, 'Крупы')"},
         "INSERT INTO products (id, pname, id_product_group) VALUES (50, 'Морковь', 7)",
         "Невозможно удалить группу продуктов \"Имя\", так как она используется в справочнике продуктов.",
         "SELECT Count(*) FROM product_group WHERE id IN (7,8)"},
        {KindMenuTypes, {"INSERT INTO type_menu (id, tname) VALUES (7, 'Сад')", "INSERT INTO type_menu (id, tname) VALUES (8, 'Школа')"},
         "INSERT INTO type_eating (id, ename, id_type_menu) VALUES (50, 'Ясли', 7)",
         "Невозможно удалить тип меню \"Имя\", так как для него определен(ы) тип(ы) довольствующихся.",
         "SELECT Count(*) FROM type_menu WHERE id IN (7,8)"},
        {KindStores, {"INSERT INTO STORAGES (IDSS, name) VALUES (7, 'Склад 1')", "INSERT INTO STORAGES (IDSS, name) VALUES (8, 'Склад 2')"},
         "INSERT INTO order_point (id_orders, id_product, IDSS) VALUES (1, 1, 7)",
         "Невозможно удалить склад \"Имя\", так как он используется в документах заказа. Сначала удалите строки из документов.",
         "SELECT Count(*) FROM STORAGES WHERE IDSS IN (7,8)"},
        {KindFryingFatTypes, {"INSERT INTO VIDZHIR (IDzhir, naim) VALUES (7, 'Масло')", "INSERT INTO VIDZHIR (IDzhir, naim) VALUES (8, 'Жир')"},
         "INSERT INTO UCHZHIR (id_zhir, id_zhar) VALUES (7, 1)",
         "Невозможно удалить вид фритюрного жира\"Имя\", так как он указан в учете использованных жиров.",
         "SELECT Count(*) FROM VIDZHIR WHERE IDzhir IN (7,8)"},
        {KindMeals, {"INSERT INTO eating (id, ename) VALUES (7, 'Обед')", "INSERT INTO eating (id, ename) VALUES (8, 'Ужин')"},
         "INSERT INTO SOBBLUD (id_eating, id_type_eating) VALUES (7, 1)",
         "Невозможно удалить прием пищи \"Имя\", так как он используется в справочнике \"Суммарные объемы блюд\". Сначала удалите записи в "
         "справочнике для этого приема пищи.",
         "SELECT Count(*) FROM eating WHERE id IN (7,8)"},
    };
    for (const GuardCase& c : cases) {
        SCOPED_TRACE(c.code);
        db.run(c.setup);
        db.run({c.reference});
        {
            ScriptedMessages msgs;
            msgs.expect(c.refusal, MsgAnswer::Ok);
            const DeletionRun run = walk(c.code, {row(7, QStringLiteral("Имя"))});
            EXPECT_EQ(run.deleted, 0);
            EXPECT_TRUE(msgs.allUsed());
            ASSERT_EQ(msgs.shown().size(), 1);
            EXPECT_EQ(msgs.shown().first(), c.refusal);
        }
        EXPECT_EQ(db.number(c.remaining), 2);
        // Without the reference the row goes, its neighbour stays.
        const QString table = c.reference.section(QLatin1Char(' '), 2, 2);
        db.run({QStringLiteral("DELETE FROM ") + table});
        const DeletionRun run = walk(c.code, {row(7, QStringLiteral("Имя"))});
        EXPECT_EQ(run.deleted, 1);
        EXPECT_EQ(db.number(c.remaining), 1);
    }
}

TEST_F(RowDeletion, TheRefusalOffersToGoOnWhileOtherRowsRemainAndNoStopsTheWalk)
{
    db.run({"INSERT INTO product_group (id, pname) VALUES (1, 'А')", "INSERT INTO product_group (id, pname) VALUES (2, 'Б')",
            "INSERT INTO product_group (id, pname) VALUES (3, 'В')", "INSERT INTO products (id, pname, id_product_group) VALUES (1, 'x', 2)"});
    {
        // The first is deleted, the second refused while three rows were selected; No stops before the third.
        ScriptedMessages msgs;
        msgs.expect("Удалить остальные выделенные строки?", MsgAnswer::No);
        const DeletionRun run = walk(KindProductGroups, {row(1, "А"), row(2, "Б"), row(3, "В")});
        EXPECT_EQ(run.deleted, 1);
        EXPECT_EQ(msgs.requests().front().buttons, MsgButtons::YesNo);
        EXPECT_EQ(msgs.requests().front().defaultButton, MsgAnswer::No);
    }
    EXPECT_EQ(db.number("SELECT Count(*) FROM product_group"), 2);
    ScriptedMessages msgs;
    msgs.expect("Невозможно удалить группу", MsgAnswer::Yes);
    const DeletionRun run = walk(KindProductGroups, {row(2, "Б"), row(3, "В")});
    EXPECT_EQ(run.deleted, 1);
    EXPECT_EQ(db.number("SELECT Count(*) FROM product_group"), 1);
}

TEST_F(RowDeletion, AProductWithBatchesIsRefusedFirstAndYesRemovesEveryDetailRow)
{
    db.run({"INSERT INTO products (id, pname) VALUES (1, 'Морковь')", "INSERT INTO products (id, pname) VALUES (2, 'Свекла')",
            "INSERT INTO norms (id, id_product, id_type_eating, gname) VALUES (10, 1, 1, 'Овощи')",
            "INSERT INTO NORMS_POINT (id_norms) VALUES (10)", "INSERT INTO replace (id_product, id_product_replace) VALUES (1, 2)",
            "INSERT INTO replace (id_product, id_product_replace) VALUES (2, 1)",
            "INSERT INTO vitamin_quantity (id_product, id_vitamin, quantity) VALUES (1, 1, 5)",
            "INSERT INTO SEZON (id_product) VALUES (1)", "INSERT INTO storage (id, id_product, quantity) VALUES (5, 1, 3)"});
    {
        ScriptedMessages msgs;
        msgs.expect("Невозможно удалить продукт \"Морковь\", так как он используется в справочнике поступлений.");
        EXPECT_EQ(walk(KindProducts, {row(1, "Морковь")}).deleted, 0);
    }
    db.run({"DELETE FROM storage"});
    {
        ScriptedMessages msgs;
        msgs.expect("Для продукта \"Морковь\" заполнен справочник \"Нормы питания\". Удалить продукт со всеми данными?", MsgAnswer::No);
        EXPECT_EQ(walk(KindProducts, {row(1, "Морковь")}).deleted, 0);
    }
    ScriptedMessages msgs;
    msgs.expect("Нормы питания", MsgAnswer::Yes);
    EXPECT_EQ(walk(KindProducts, {row(1, "Морковь")}).deleted, 1);
    EXPECT_EQ(db.number("SELECT Count(*) FROM products"), 1);
    for (const char* table : {"norms", "NORMS_POINT", "replace", "vitamin_quantity", "SEZON"})
        EXPECT_EQ(db.number(QStringLiteral("SELECT Count(*) FROM ") + table), 0) << table;
}

// Each use of a product alone: the refusal or the question that names it; after No the product stays.
TEST_F(RowDeletion, EachUseOfAProductGivesItsOwnRefusalOrQuestion)
{
    struct Case {
        const char* use;
        const char* text;
        MsgAnswer answer;   // Ok to a refusal, No to the question
    };
    const Case cases[] = {
        {"INSERT INTO order_point (id_product) VALUES (1)", "так как он используется в справочнике заказов.", MsgAnswer::Ok},
        {"INSERT INTO recipes (id_product) VALUES (1)", "так как он используется в справочнике рецептур.", MsgAnswer::Ok},
        {"INSERT INTO replace (id_product, id_product_replace) VALUES (2, 1)", "заполнен справочник \"Замен\"", MsgAnswer::No},
        {"INSERT INTO vitamin_quantity (id_product, id_vitamin, quantity) VALUES (1, 1, 5)", "заполнен справочник \"Содержание витаминов\"", MsgAnswer::No},
    };
    db.run({"INSERT INTO products (id, pname) VALUES (1, 'Морковь')", "INSERT INTO products (id, pname) VALUES (2, 'Свекла')"});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.use);
        db.run({c.use});
        {
            ScriptedMessages msgs;
            msgs.expect(QString::fromUtf8(c.text), c.answer);
            EXPECT_EQ(walk(KindProducts, {row(1, "Морковь")}).deleted, 0);
        }
        EXPECT_EQ(db.number("SELECT Count(*) FROM products WHERE id=1"), 1);
        db.run({"DELETE FROM order_point", "DELETE FROM recipes", "DELETE FROM replace", "DELETE FROM vitamin_quantity"});
    }
}

TEST_F(RowDeletion, ARowFailingHalfWayIsRolledBackAloneAndReportedByName)
{
    db.run({"INSERT INTO type_menu (id, tname) VALUES (1, 'Сад')", "INSERT INTO type_eating (id, ename, id_type_menu) VALUES (1, 'Ясли', 1)",
            "INSERT INTO type_eating (id, ename, id_type_menu) VALUES (2, 'Сад', 1)",
            "INSERT INTO norms (id, id_product, id_type_eating) VALUES (10, 1, 1)", "INSERT INTO norms (id, id_product, id_type_eating) VALUES (11, 1, 2)",
            "INSERT INTO NORMS_POINT (id_norms) VALUES (10)", "INSERT INTO NORMS_POINT (id_norms) VALUES (11)"});
    // The eater type fails at its last statement, after its norms and their meal lines went.
    database().execute(QStringLiteral("DROP TABLE type_eating"));
    ScriptedMessages msgs;
    msgs.expect("Удалить тип довольствующихся вместе с выходами и нормами?", MsgAnswer::Yes);
    DeletionRun run;
    run.code = KindEaterTypes;
    run.remaining = 2;
    EXPECT_TRUE(RunDeletionWalk(database(), run, {row(1, "Ясли")}));
    EXPECT_EQ(run.deleted, 0);
    EXPECT_EQ(run.failedRows, QStringList{"Ясли"});
    EXPECT_EQ(db.number("SELECT Count(*) FROM norms"), 2);
    EXPECT_EQ(db.number("SELECT Count(*) FROM NORMS_POINT"), 2);
}

// Rows go a run of them at a time: one failing half-way among others is rolled back alone, the rows
// before and after it go as they would have, and no question is asked twice.
TEST_F(RowDeletion, ARowFailingAmongOthersIsRolledBackAloneAndNoQuestionIsAskedTwice)
{
    for (int id = 1; id <= 4; ++id)
        db.run({QStringLiteral("INSERT INTO products (id, pname) VALUES (%1, 'Продукт %1')").arg(id),
                QStringLiteral("INSERT INTO norms (id_type_eating, norm, id_product) VALUES (1, 50, %1)").arg(id),
                QStringLiteral("INSERT INTO SEZON (id_PRODUCT, PROZ) VALUES (%1, 10)").arg(id)});
    // The third product fails at its seasonal losses, after the product and its norms went.
    const QString path = appState().databasePath;
    appState().currentDatabase.reset();
    sqlite3* raw = nullptr;
    ASSERT_EQ(sqlite3_open(path.toUtf8().constData(), &raw), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(raw, "CREATE TRIGGER stop_third BEFORE DELETE ON SEZON WHEN OLD.id_PRODUCT=3 BEGIN SELECT RAISE(ABORT, 'refused'); END",
                           nullptr, nullptr, nullptr),
              SQLITE_OK);
    sqlite3_close(raw);
    appState().currentDatabase = db::Database::open(path, true);
    ScriptedMessages msgs;
    for (const auto& [name, answer] : {std::pair{"Продукт 1", MsgAnswer::Yes}, {"Продукт 2", MsgAnswer::No}, {"Продукт 3", MsgAnswer::Yes},
                                       {"Продукт 4", MsgAnswer::Yes}})
        msgs.expect(QStringLiteral("Для продукта \"%1\" заполнен справочник \"Нормы питания\"").arg(QString::fromUtf8(name)), answer);
    const DeletionRun run = walk(KindProducts, {row(1, "Продукт 1"), row(2, "Продукт 2"), row(3, "Продукт 3"), row(4, "Продукт 4")});
    EXPECT_EQ(msgs.shown().size(), 4);
    EXPECT_EQ(run.deleted, 2);
    EXPECT_EQ(run.remaining, 2);
    EXPECT_EQ(run.failedRows, QStringList{"Продукт 3"});
    EXPECT_EQ(db.number("SELECT Count(*) FROM products WHERE id IN (2, 3)"), 2);
    EXPECT_EQ(db.number("SELECT Count(*) FROM products"), 2);
    EXPECT_EQ(db.number("SELECT Count(*) FROM norms WHERE id_product IN (2, 3)"), 2);
    EXPECT_EQ(db.number("SELECT Count(*) FROM norms"), 2);
    EXPECT_EQ(db.number("SELECT Count(*) FROM SEZON"), 2);
}

TEST_F(RowDeletion, AnEaterTypeGoesWithItsNormsOutputsEaterCountsVolumesAndCosts)
{
    db.run({"INSERT INTO type_eating (id, ename) VALUES (1, 'Ясли')", "INSERT INTO type_eating (id, ename) VALUES (2, 'Сад')",
            "INSERT INTO norms (id, id_product, id_type_eating) VALUES (10, 1, 1)", "INSERT INTO norms (id, id_product, id_type_eating) VALUES (11, 1, 2)",
            "INSERT INTO NORMS_POINT (id_norms) VALUES (10)", "INSERT INTO NORMS_POINT (id_norms) VALUES (11)",
            "INSERT INTO output (id_card_recipe, id_type_eating) VALUES (1, 1)", "INSERT INTO quantity_eating (id_type_eating, id_day_menu_point) VALUES (1, 1)",
            "INSERT INTO SOBBLUD (id_type_eating, id_eating, objemMin) VALUES (1, 1, 350)",
            "INSERT INTO SOBBLUD (id_type_eating, id_eating, objemMin) VALUES (2, 1, 400)",
            "INSERT INTO PLSTOIM (id_type_eating, pldate, stoim) VALUES (1, #01/09/2024#, 120)",
            "INSERT INTO PLSTOIM (id_type_eating, pldate, stoim) VALUES (2, #01/09/2024#, 150)"});
    ScriptedMessages msgs;
    msgs.expect("Для типа довольствующихся Ясли составлены меню на день.", MsgAnswer::Ok);
    msgs.expect("Удалить тип довольствующихся вместе с выходами и нормами?", MsgAnswer::Yes);
    EXPECT_EQ(walk(KindEaterTypes, {row(1, "Ясли")}).deleted, 1);
    EXPECT_EQ(db.number("SELECT Count(*) FROM type_eating"), 1);
    EXPECT_EQ(db.number("SELECT Count(*) FROM norms"), 1);
    EXPECT_EQ(db.number("SELECT Count(*) FROM NORMS_POINT"), 1);
    EXPECT_EQ(db.number("SELECT Count(*) FROM output"), 0);
    EXPECT_EQ(db.number("SELECT Count(*) FROM quantity_eating"), 0);
    // Its dish volumes and planned costs go too; the other eater type keeps its own.
    EXPECT_EQ(db.number("SELECT Count(*) FROM SOBBLUD WHERE id_type_eating=1"), 0);
    EXPECT_EQ(db.number("SELECT Count(*) FROM PLSTOIM WHERE id_type_eating=1"), 0);
    EXPECT_EQ(db.number("SELECT Count(*) FROM SOBBLUD WHERE id_type_eating=2"), 1);
    EXPECT_EQ(db.number("SELECT Count(*) FROM PLSTOIM WHERE id_type_eating=2"), 1);
}

TEST_F(RowDeletion, ANestedDishGoesFromEveryCardWithItsVariantRows)
{
    db.run({"INSERT INTO card_recipes (id, cname, [number]) VALUES (1, 'Соус', '5')", "INSERT INTO card_recipes (id, cname, [number]) VALUES (2, 'Рагу', '7')",
            "INSERT INTO recipes (id, id_card_recipes, id_product, iscard, id_MainCard) VALUES (20, 2, 1, -1, 0)",
            "INSERT INTO recipes (id, id_card_recipes, id_product, iscard, isVariant, id_MainCard) VALUES (21, 2, 9, 0, -1, 20)",
            "INSERT INTO recipes (id, id_card_recipes, id_product, iscard, id_MainCard) VALUES (22, 2, 8, 0, 0)",
            "INSERT INTO recipes (id, id_card_recipes, id_product, iscard, id_MainCard) VALUES (23, 1, 8, 0, 0)",
            "INSERT INTO output (id_card_recipe, id_type_eating) VALUES (1, 1)"});
    ScriptedMessages msgs;
    msgs.expect("Технологическая карта \"Соус\" используется в качестве вложенного блюда в: \n№7 Рагу.\nУдалить вложенное блюдо", MsgAnswer::Yes);
    const DeletionRun run = walk(KindDishes, {row(1, "Соус", 4)});
    EXPECT_EQ(run.deleted, 1);
    ASSERT_EQ(run.affectedCards.size(), 1);
    EXPECT_EQ(run.affectedCards.first().second, 2);
    EXPECT_EQ(db.number("SELECT Count(*) FROM recipes"), 1);   // Рагу keeps its own row 22
    EXPECT_EQ(db.number("SELECT Count(*) FROM recipes WHERE id=22"), 1);
    EXPECT_EQ(db.number("SELECT Count(*) FROM card_recipes"), 1);
    EXPECT_EQ(db.number("SELECT Count(*) FROM output"), 0);
}

TEST_F(RowDeletion, FoodNormsTakeKindAndGroupFromEachRowAndDeleteMealLinesOfEveryNorm)
{
    db.run({"INSERT INTO products (id, pname) VALUES (1, 'Морковь')", "INSERT INTO products (id, pname) VALUES (2, 'Лук')",
            "INSERT INTO norms (id, id_product, id_type_eating, gname) VALUES (10, 1, 1, 'Овощи \"свежие\"')",
            "INSERT INTO norms (id, id_product, id_type_eating, gname) VALUES (11, 2, 1, 'Овощи \"свежие\"')",
            "INSERT INTO norms (id, id_product, id_type_eating, gname) VALUES (12, 1, 1, 'Крупы')",
            "INSERT INTO norms (id, id_product, id_type_eating, gname) VALUES (13, 1, 2, 'Овощи \"свежие\"')",
            "INSERT INTO NORMS_POINT (id_norms) VALUES (10)", "INSERT INTO NORMS_POINT (id_norms) VALUES (11)",
            "INSERT INTO NORMS_POINT (id_norms) VALUES (12)"});
    DeletionRow group = row(0, "Норма по группе продуктов, г");
    group.normGroup = "Овощи \"свежие\"";
    group.normGroupRow = true;
    DeletionRow cereal = row(12, "Крупы");
    cereal.normGroup = "Крупы";
    ScriptedMessages msgs;
    msgs.expect("Удалить нормы для всей группы продуктов Овощи \"свежие\"? Продуктов в группе: 2", MsgAnswer::Yes);
    DeletionRun run;
    run.code = KindFoodNorms;
    run.normEaterTypeId = 1;
    run.remaining = 2;
    EXPECT_TRUE(RunDeletionWalk(database(), run, {group, cereal}));
    EXPECT_EQ(run.deleted, 2);
    EXPECT_EQ(db.number("SELECT Count(*) FROM norms"), 1);   // the other eater type's norm
    EXPECT_EQ(db.number("SELECT Count(*) FROM NORMS_POINT"), 0);
}

TEST_F(RowDeletion, UsersAreDeletedOnlyByTheAdministratorAndAQuoteNeverPassesForOne)
{
    db.run({"INSERT INTO USERS (IDU, NAIM, role) VALUES (1, 'admin', 0)", "INSERT INTO USERS (IDU, NAIM, role) VALUES (2, 'cook', 1)",
            "INSERT INTO USERS (IDU, NAIM, role) VALUES (3, 'x', 1)"});
    struct Case {
        QString login;
        bool allowed;
    };
    for (const Case& c : {Case{"cook", false}, Case{"a\" or \"1\"=\"1", false}, Case{"admin", true}, Case{"", true}}) {
        SCOPED_TRACE(c.login.toStdString());
        ScriptedMessages msgs;
        if (!c.allowed)
            msgs.expect("Невозможно удалить пользователя \"x\". Недостаточно прав.");
        DeletionRun run;
        run.code = KindUsers;
        run.currentLogin = c.login;
        run.remaining = 1;
        EXPECT_TRUE(RunDeletionWalk(database(), run, {row(3, "x")}));
        EXPECT_EQ(run.deleted, c.allowed ? 1 : 0);
        if (c.allowed)
            db.run({"INSERT INTO USERS (IDU, NAIM, role) VALUES (3, 'x', 1)"});
    }
}

TEST_F(RowDeletion, DocumentsGoWithTheirLinesAndAReceiptWhoseBatchesWereIssuedIsRefused)
{
    db.run({"INSERT INTO receipt (id, [№docum], rdate, status) VALUES (1, '12', #01/10/2026#, -1)",
            "INSERT INTO storage (id, id_product, quantity, id_receipt, status, cost) VALUES (5, 1, 3, 1, 0, 10)",
            "INSERT INTO expence_docum (id, [№docum], ddate, status) VALUES (3, '4', #01/12/2026#, 0)",
            "INSERT INTO expense (id_storage, quantity, id_expence_docum) VALUES (5, 1, 3)",
            "INSERT INTO menutr (idm, status, id_ex) VALUES (9, 0, 3)"});
    DeletionRow receipt = row(1, "");
    receipt.texts = QStringList{"", "", "", "12"};
    {
        ScriptedMessages msgs;
        msgs.expect("Невозможно удалить документ №12, так как продукты его партий уже использованы: Расход № 4 от 12.01.2026.");
        EXPECT_EQ(walk(KindReceipts, {receipt}).deleted, 0);
    }
    DeletionRow expense = row(3, "");
    expense.texts = QStringList{"", "", "", "4"};
    {
        ScriptedMessages msgs;
        msgs.expect("Удалить документ №4 вместе со строками?", MsgAnswer::Ok);
        EXPECT_EQ(walk(KindExpense, {expense}).deleted, 1);
    }
    EXPECT_EQ(db.number("SELECT Count(*) FROM expense"), 0);
    EXPECT_EQ(db.number("SELECT id_ex FROM menutr WHERE idm=9"), 0);
    ScriptedMessages msgs;
    msgs.expect("Удалить документ №12 вместе со строками?", MsgAnswer::Ok);
    EXPECT_EQ(walk(KindReceipts, {receipt}).deleted, 1);
    EXPECT_EQ(db.number("SELECT Count(*) FROM storage"), 0);
    EXPECT_EQ(db.number("SELECT Count(*) FROM receipt"), 0);
}

TEST_F(RowDeletion, ABatchGoesWithItsIssueLinesAndTheDocumentsGetTheirTotalsAgain)
{
    db.run({"INSERT INTO storage (id, id_product, quantity, status, cost, rddate) VALUES (5, 1, 3, 1, 10, #01/05/2026#)",
            "INSERT INTO storage (id, id_product, quantity, status, cost, rddate) VALUES (6, 1, 3, 1, 2, #01/05/2026#)",
            "INSERT INTO expence_docum (id, [№docum], ddate, status, [sum]) VALUES (3, '4', #01/12/2026#, 0, 24)",
            "INSERT INTO expense (id_storage, quantity, id_expence_docum) VALUES (5, 2, 3)",
            "INSERT INTO expense (id_storage, quantity, id_expence_docum) VALUES (6, 2, 3)"});
    DeletionRow batch = row(5, "Морковь");
    ScriptedMessages msgs;
    msgs.expect("Удалить продукт Морковь вместе со строками приходов, расходов и списания?", MsgAnswer::Ok);
    const DeletionRun run = walk(KindStoreBalances, {batch});
    EXPECT_EQ(run.deleted, 1);
    EXPECT_EQ(run.earliestChange, QDate(2026, 1, 5));
    EXPECT_EQ(db.number("SELECT Count(*) FROM expense"), 1);
    EXPECT_EQ(db.number("SELECT [sum] FROM expence_docum WHERE id=3"), 4);
}

TEST_F(RowDeletion, AMenuRequirementIsRefusedWhenApprovedOrWhenItsExpenseExists)
{
    db.run({"INSERT INTO menutr (idm, status, id_ex) VALUES (1, -1, 0)", "INSERT INTO menutr (idm, status, id_ex) VALUES (2, 0, 3)",
            "INSERT INTO menutr (idm, status, id_ex) VALUES (4, 0, 77)", "INSERT INTO expence_docum (id, [№docum]) VALUES (3, '1')",
            "INSERT INTO MENUTM (IDM, ID_day_menu) VALUES (4, 1)", "INSERT INTO MENUTR_POINT (IDM) VALUES (4)"});
    ScriptedMessages msgs;
    msgs.expect("Невозможно удалить меню-требование, так как оно утверждено.", MsgAnswer::Yes);
    msgs.expect("Невозможно удалить меню-требование, так как на данный документ составлен расходный документ.", MsgAnswer::Yes);
    const DeletionRun run = walk(KindMenuRequirements, {row(1, ""), row(2, ""), row(4, "")});
    EXPECT_EQ(run.deleted, 1);
    EXPECT_EQ(db.number("SELECT Count(*) FROM menutr"), 2);
    EXPECT_EQ(db.number("SELECT Count(*) FROM MENUTM"), 0);
    EXPECT_EQ(db.number("SELECT Count(*) FROM MENUTR_POINT"), 0);
}

}  // namespace
