// A document another window writes to open it in the store document editor goes again when the user
// leaves the editor without saving it: the journal keeps no half-made draft.
#include "FlowTest.h"

#include "data/common/WindowCodes.h"
#include "platform/core/Settings.h"
#include "store/flows/DayMenuFromPlan.h"
#include "store/flows/NewListRecord.h"
#include "store/StoreDocumentWindow.h"
#include "support/WhenModal.h"

#include <QPushButton>
#include <QTest>

namespace {

class CancelledNewDocument : public FlowTest {
protected:
    void SetUp() override
    {
        FlowTest::SetUp();
        // The real editor, as the program opens it.
        listEditingHooks().showStoreDocument = [] { return OpenStoreDocumentEditor(); };
        savedHint = GetSetting(QStringLiteral("User"), QStringLiteral("vopr"));
        SaveSetting(QStringLiteral("User"), QStringLiteral("vopr"), QStringLiteral("0"));
        // Every day a working day, so that the day the suite runs on asks nothing.
        db.exec(QStringLiteral("update inf set [5week]=2"));
    }
    void TearDown() override
    {
        SaveSetting(QStringLiteral("User"), QStringLiteral("vopr"), savedHint);
        FlowTest::TearDown();
    }
    // Presses "Отмена" in the editor once it is shown; notes the lines it showed.
    void cancelInEditor(int* lines)
    {
        whenModal<StoreDocumentWindow>([lines](StoreDocumentWindow* editor) {
            *lines = editor->lines()->rowCount();
            QTest::mouseClick(editor->cancelButton(), Qt::LeftButton);
        });
    }
    QString savedHint;
};

TEST_F(CancelledNewDocument, ADayMenuFilledFromThePlanMenuAndCancelledIsGone)
{
    const long long type = db.menuType(QStringLiteral("Сад"), 2);
    const long long day = db.planDay(type, QStringLiteral("День 1"));
    const long long children = db.eaterType(type, QStringLiteral("Дети"));
    const long long soup = db.dish(QStringLiteral("Суп"), {children});
    // The dish's recipe row names a product that exists (the editor clears rows of missing products).
    db.exec(QStringLiteral("update recipes set id_product=%1 where id_card_recipes=%2").arg(db.product(QStringLiteral("Горох"))).arg(soup));
    db.planLine(day, db.meal(QStringLiteral("Обед"), QTime(12, 0)), 0, soup);
    const QString before = db.dump();
    planDays = QList<PlanDayChoice>{{type, day}};
    FakeListWindow window(KindDayMenus);

    // "Отмена", then "Нет" at the question: nothing of the day menu is left.
    msgs.expect(QStringLiteral("Заполнить меню из плана-меню?"), MsgAnswer::Yes);
    msgs.expect(QStringLiteral("Сохранить изменения?"), MsgAnswer::No);
    int shown = -1;
    cancelInEditor(&shown);
    NewDayMenuFromPlanMenus(window);
    EXPECT_EQ(shown, 1);
    EXPECT_EQ(db.dump(), before);
    EXPECT_FALSE(appState().documentJustMade);

    // "Да" keeps it, as OK would.
    msgs.expect(QStringLiteral("Заполнить меню из плана-меню?"), MsgAnswer::Yes);
    msgs.expect(QStringLiteral("Сохранить изменения?"), MsgAnswer::Yes);
    msgs.expect(QStringLiteral("Открыть меню-требование?"), MsgAnswer::No);
    cancelInEditor(&shown);
    NewDayMenuFromPlanMenus(window);
    EXPECT_EQ(db.rows("day_menu"), 1);
    EXPECT_EQ(db.rows("day_menu_point"), 1);
    EXPECT_EQ(db.rows("quantity_eating"), 1);
}

TEST_F(CancelledNewDocument, AReceiptMadeFromAnOrderAndCancelledIsGoneAndTheOrderStaysOpen)
{
    const long long order = db.order(QStringLiteral("3"), QDate(2026, 3, 2));
    db.exec(QStringLiteral("update orders set status=-1, status1=0 where id=%1").arg(order));
    db.orderLine(order, db.product(QStringLiteral("Молоко")), 2, 10);
    const QString before = db.dump();
    FakeListWindow orders(KindOrders);
    FakeListWindow::choose(orders.masterList(), {FakeListWindow::addRow(orders.masterList(), {"3"}, order)});
    msgs.expect(QStringLiteral("Сохранить изменения?"), MsgAnswer::No);
    int shown = -1;
    cancelInEditor(&shown);
    EnterOnBasis(orders);
    EXPECT_EQ(shown, 1);
    // The table of the orders' receipts, made with the first receipt from an order, keeps no link to it.
    EXPECT_EQ(db.dump({QStringLiteral("ORDER_RECEIPT")}), before);
    EXPECT_EQ(db.rows("ORDER_RECEIPT"), 0);
}

}  // namespace
