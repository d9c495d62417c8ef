#include "EditingDatabase.h"
#include "FakeListWindow.h"
#include "support/ScriptedMessages.h"

#include "data/common/AppState.h"
#include "data/common/WindowCodes.h"
#include "logic/lists/editing/ListEditing.h"

#include <gtest/gtest.h>

namespace {

// The editors replaced by fakes that note what they were handed and answer as told.
class Opening : public ::testing::Test {
protected:
    void SetUp() override
    {
        saved = listEditingHooks();
        listEditingHooks().showRecordDialog = [this] {
            const AppState& s = appState();
            opened << QStringLiteral("dialog %1 record %2 copy %3 parent %4").arg(s.windowCode).arg(s.currentRecordId).arg(s.copyRecord).arg(s.parentRecordId);
            if (newId)
                appState().currentRecordId = newId;
            return save;
        };
        listEditingHooks().openRouterWindow = [this] {
            AppState& s = appState();
            opened << QStringLiteral("router %1 card %2 product %3 copy %4")
                          .arg(s.windowCode)
                          .arg(s.cardDialogCardId)
                          .arg(s.productDialogProductId)
                          .arg(s.copyRecord);
            if (s.windowCode == KindTechCard && newId)
                s.cardDialogCardId = newId;
        };
        listEditingHooks().showStoreDocument = [this] {
            opened << QStringLiteral("document %1 %2").arg(appState().windowCode).arg(appState().currentDocumentId);
            return save;
        };
    }
    void TearDown() override { listEditingHooks() = saved; }
    EditingDatabase db;
    ListEditingHooks saved;
    QStringList opened;
    bool save = true;
    long long newId = 0;
};

TEST_F(Opening, EditHandsTheRecordToItsEditorAndSelectsItAgain)
{
    FakeListWindow window(KindProductGroups);
    window.addRow(window.masterList(), {"", "Овощи"}, 4);
    const int row = window.addRow(window.masterList(), {"", "Крупы"}, 7);
    FakeListWindow::choose(window.masterList(), {row});
    EditSelectedRow(window, ListWindow::Which::Master);
    EXPECT_EQ(opened, QStringList{"dialog 10 record 7 copy 0 parent 0"});
    EXPECT_EQ(window.log, (QStringList{"ref", "select 7"}));
    // A copy opens the same record as a copy; the dialog leaves the new id, which is selected.
    opened.clear();
    window.log.clear();
    newId = 12;
    CopySelectedRow(window, ListWindow::Which::Master);
    EXPECT_EQ(opened, QStringList{"dialog 10 record 7 copy 1 parent 0"});
    EXPECT_EQ(window.log.last(), "select 12");
}

TEST_F(Opening, NothingSelectedOpensNothingButAddStillWorks)
{
    FakeListWindow window(KindProductGroups);
    window.addRow(window.masterList(), {"", "Овощи"}, 4);
    window.masterList().clearSelection();
    window.masterList().setCurrentRow(0);
    appState().currentRecordId = 4;   // an earlier record must not open
    EditSelectedRow(window, ListWindow::Which::Master);
    CopySelectedRow(window, ListWindow::Which::Master);
    EXPECT_TRUE(opened.isEmpty());
    AddNewRecord(window);
    EXPECT_EQ(opened, QStringList{"dialog 10 record 0 copy 0 parent 0"});
}

TEST_F(Opening, ProductsAndCardsOpenThroughTheRouterWithTheirOwnerFilter)
{
    db.run({"INSERT INTO ed_izmer (id, ename) VALUES (1, 'кг')", "INSERT INTO product_group (id, pname) VALUES (3, 'Овощи')",
            "INSERT INTO type_meal (id, tname) VALUES (1, 'Супы')", "INSERT INTO type_culinary (id, cname) VALUES (1, 'без обработки')"});
    FakeListWindow products(KindProducts);
    products.filters[0] = 3;
    FakeListWindow::choose(products.masterList(), {products.addRow(products.masterList(), {"", "Морковь"}, 8)});
    EditSelectedRow(products, ListWindow::Which::Master);
    EXPECT_EQ(opened, QStringList{"router 56 card 0 product 8 copy 0"});
    EXPECT_EQ(products.log, (QStringList{"ref", "select 8"}));

    opened.clear();
    appState().cardDialogCardId = 0;
    newId = 40;
    FakeListWindow cards(KindTechCards);
    cards.filters[0] = 1;
    FakeListWindow::choose(cards.masterList(), {cards.addRow(cards.masterList(), {"", "", "", "Борщ"}, 9)});
    CopySelectedRow(cards, ListWindow::Which::Master);
    EXPECT_EQ(opened, QStringList{"router 54 card 9 product 8 copy 1"});
    EXPECT_EQ(cards.log.last(), "select 40");
}

TEST_F(Opening, GuardsRefuseBaseUnitsAndAuxiliaryOutputRowsAndLimitBaseVitamins)
{
    FakeListWindow units(KindUnits);
    FakeListWindow::choose(units.masterList(), {units.addRow(units.masterList(), {"", "кг"}, 1)});
    {
        ScriptedMessages msgs;
        msgs.expect("Невозможно редактировать базовую единицу измерения \"кг\"!");
        EditSelectedRow(units, ListWindow::Which::Master);
        EXPECT_TRUE(opened.isEmpty());
    }
    FakeListWindow outputs(KindOutputs);
    FakeListWindow::choose(outputs.masterList(), {outputs.addRow(outputs.masterList(), {"", "Борщ"}, 5)});
    FakeListWindow::choose(outputs.detailList(), {outputs.addRow(outputs.detailList(), {"", "Ясли"}, 0)});
    {
        ScriptedMessages msgs;
        msgs.expect("Выбранную строку невозможно скопировать, она является вспомогательной.");
        CopySelectedRow(outputs, ListWindow::Which::Detail);
    }
    FakeListWindow vitamins(KindVitamins);
    FakeListWindow::choose(vitamins.masterList(), {vitamins.addRow(vitamins.masterList(), {"", "C"}, 2)});
    bool limited = false;
    listEditingHooks().showRecordDialog = [&limited] {
        limited = appState().baseVitaminEdit;
        return false;
    };
    ScriptedMessages msgs;
    msgs.expect("возможно отредактировать только поле \"Участвует в расчетах\"!");
    EditSelectedRow(vitamins, ListWindow::Which::Master);
    EXPECT_TRUE(limited);
    EXPECT_FALSE(appState().baseVitaminEdit);
}

TEST_F(Opening, DocumentsOpenInTheStoreDocumentEditor)
{
    FakeListWindow receipts(KindReceipts);
    FakeListWindow::choose(receipts.masterList(), {receipts.addRow(receipts.masterList(), {"", "1"}, 6)});
    EditSelectedRow(receipts, ListWindow::Which::Master);
    EXPECT_EQ(opened, QStringList{"document 24 6"});
    EXPECT_EQ(receipts.log, (QStringList{"ref", "select 6"}));
}

}  // namespace

namespace {

TEST_F(Opening, AMenuRequirementOfADayMenuWithSeveralIsChosenThenOpenedOnItsWorkCopy)
{
    db.run({"INSERT INTO menutm (IDM, ID_day_menu) VALUES (7, 3)", "INSERT INTO menutm (IDM, ID_day_menu) VALUES (8, 3)"});
    listEditingHooks().chooseMenuRequirement = [](long long& chosen) {
        chosen = 8;
        return true;
    };
    listEditingHooks().fillMenuRequirementFromStock = [this] {
        opened << QStringLiteral("fill %1").arg(appState().currentRecordId);
        return true;
    };
    FakeListWindow journal(KindMenuRequirements);
    appState().currentRecordId = 0;
    appState().currentDayMenuId = 3;
    ScriptedMessages msgs;
    msgs.expect("По этому меню на день уже составлено меню-требование", MsgAnswer::No);
    OpenSelectedRecord(journal, ListWindow::Which::Master);
    ASSERT_EQ(opened.size(), 2);
    EXPECT_EQ(opened[0], "fill 8");
    EXPECT_TRUE(opened[1].startsWith("router 50 ")) << opened[1].toStdString();
}

}  // namespace

// A batch of the balances is settled by the press of its dialog, as a receipt's line is (the documents
// it issued to are refused or issued anew in that one transaction): the list issues nothing anew after
// the dialog, whatever changed.
TEST_F(Opening, TheListIssuesNothingAnewAfterABatchDialog)
{
    db.run({QStringLiteral("insert into products (id, pname) values (1, \"Молоко\")"),
            QStringLiteral("insert into storage (id, id_product, quantity, cost, IDSS, status, rddate) values (41, 1, 10, 88, 1, -1, #12/07/2026#)")});
    QList<QDate> recalculated;
    listEditingHooks().recalcBatchesAfterChange = [&recalculated](const QDate& date) {
        recalculated << date;
        return std::function<void()>();
    };
    QString change;
    listEditingHooks().showRecordDialog = [&] {
        db.run({change});
        return true;
    };
    FakeListWindow window(KindStoreBalances);
    const int row = window.addRow(window.detailList(), {"", "Молоко"}, 41);
    for (const char* sql : {"update storage set cost=86 where id=41", "update storage set quantity=8 where id=41"}) {
        change = QString::fromLatin1(sql);
        FakeListWindow::choose(window.detailList(), {row});
        EditSelectedRow(window, ListWindow::Which::Detail);
    }
    EXPECT_TRUE(recalculated.isEmpty());
}
