// The nutrition calculation as the program wires it into the list window: "keyper" of the tech card
// lists recomputes the composition and reloads the list, the dish lists' cost command recomputes costs.
#include "support/ScriptedMessages.h"
#include "support/TempDir.h"

#include "app/ProgramWiring.h"
#include "data/common/AppState.h"
#include "data/common/DbAccess.h"
#include "data/common/WindowCodes.h"
#include "data/maintenance/OpenAndVerifyDatabase.h"
#include "logic/lists/ListOperations.h"
#include "platform/controls/ListViewControl.h"
#include "platform/db/Database.h"
#include "shell/CommandHooks.h"

#include <gtest/gtest.h>

namespace {

// A list window of one code with one selected row, counting its reloads.
class FakeList : public ListWindow {
public:
    FakeList(int code, long long selected) : m_code(code), m_selected(selected) {}
    QWidget* widget() override { return &m_master; }
    int ownWindowCode() const override { return m_code; }
    ListViewControl& masterList() override { return m_master; }
    ListViewControl& detailList() override { return m_detail; }
    Which commandList() const override { return Which::Master; }
    QList<long long> selectedIds(Which) const override { return {m_selected}; }
    long long selectedId(Which) const override { return m_selected; }
    bool selectRowById(long long) override { return true; }
    RowKind detailRowKind(int) const override { return RowKind::Record; }
    std::optional<int> filterKey(int) const override { return std::nullopt; }
    bool chooseFilterKey(int, int) override { return false; }
    QDate periodStart() const override { return {}; }
    QDate periodEnd() const override { return {}; }
    int masterSortColumn() const override { return 0; }
    bool masterSortDescending() const override { return false; }
    void FillDetailList() override {}
    bool ref() override
    {
        ++reloads;
        return true;
    }
    int reloads = 0;

private:
    int m_code;
    long long m_selected;
    ListViewControl m_master, m_detail;
};

}  // namespace

TEST(NutritionWiring, ListCommandsRecomputeTechCards)
{
    TempDir dir;
    const QString path = dir.file(QStringLiteral("work.db"));
    ASSERT_TRUE(OpenAndVerifyDatabase(path, true));
    ASSERT_TRUE(OpenAndVerifyDatabase(path, false));
    appState().currentDatabase = db::Database::open(path);
    db::Database& d = *appState().currentDatabase;
    d.execute(QStringLiteral("DELETE FROM vitamin"));
    d.execute(QStringLiteral("INSERT INTO ed_izmer (id, koef) VALUES (901, 1000)"));
    d.execute(QStringLiteral("INSERT INTO products (id, pname, id_ed_izmer, fat, plpris) VALUES (901, 'Масло', 901, 80, 500)"));
    d.execute(QStringLiteral("INSERT INTO type_meal (id, tname) VALUES (901, 'Каши')"));
    d.execute(QStringLiteral("INSERT INTO card_recipes (id, cname, id_type_meal) VALUES (901, 'Каша', 901)"));
    d.execute(QStringLiteral("INSERT INTO recipes (id_card_recipes, id_product, brutto, netto, isCard, isComment, isVariant) "
                             "VALUES (901, 901, 10, 10, 0, 0, 0)"));

    listOperations() = ListOperations();
    WireProgram();
    ASSERT_TRUE(bool(listOperations().sper));
    ASSERT_TRUE(bool(listOperations().RecalcCardCosts));

    FakeList dishes(KindDishes, 901);
    {
        ScriptedMessages none;
        listOperations().sper(dishes);   // not a tech card list: nothing asked, nothing reloaded
    }
    EXPECT_EQ(dishes.reloads, 0);

    FakeList cards(KindTechCards, 901);
    {
        ScriptedMessages msgs;
        msgs.expect(QStringLiteral("Рассчитывать химический состав всех блюд?"), MsgAnswer::No)
            .expect(QStringLiteral("Расчет химического состава завершен."));
        listOperations().sper(cards);
    }
    EXPECT_EQ(cards.reloads, 1);
    EXPECT_DOUBLE_EQ(DbLookupValue(QStringLiteral("select fat from card_recipes where id=901"), QStringLiteral("fat")).toDouble(), 8.0);
    {
        ScriptedMessages msgs;
        msgs.expect(QStringLiteral("Пересчитать стоимость технологических карт категории \"Каши\"?"), MsgAnswer::Yes)
            .expect(QStringLiteral("Пересчет выполнен."));
        listOperations().RecalcCardCosts(cards, 901);
    }
    EXPECT_DOUBLE_EQ(DbLookupValue(QStringLiteral("select cost from card_recipes where id=901"), QStringLiteral("cost")).toDouble(), 5.0);

    listOperations() = ListOperations();
    commandHooks() = CommandHooks();
    appState().currentDatabase.reset();
}
