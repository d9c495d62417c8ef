// A flow whose write fails half-way leaves nothing of it behind and says so.
#include "FlowTest.h"

#include "data/common/WindowCodes.h"
#include "store/flows/DayMenuFromPlan.h"
#include "logic/flows/ReceiptFromOrder.h"
#include "store/flows/NewListRecord.h"

namespace {

class FailedWrite : public FlowTest {};

TEST_F(FailedWrite, NothingIsLeftHalfWritten)
{
    // The day menu's eater counts cannot be written: no header, no line stays.
    const long long type = db.menuType(QStringLiteral("Сад"), 2);
    const long long day = db.planDay(type, QStringLiteral("День 1"));
    const long long children = db.eaterType(type, QStringLiteral("Дети"));
    db.planLine(day, db.meal(QStringLiteral("Обед"), QTime(12, 0)), 0, db.dish(QStringLiteral("Суп"), {children}));
    db.exec(QStringLiteral("drop table quantity_eating"));
    planDays = QList<PlanDayChoice>{{type, day}};
    msgs.expect(QStringLiteral("Заполнить меню из плана-меню?"), MsgAnswer::Yes)
        .expect(QStringLiteral("Не удалось записать меню на день. Меню на день не создано."));
    FakeListWindow dayMenus(KindDayMenus);
    NewDayMenuFromPlanMenus(dayMenus);
    EXPECT_EQ(db.rows("day_menu"), 0);
    EXPECT_EQ(db.rows("day_menu_point"), 0);
    EXPECT_EQ(log, QStringList{"plan days"});

    // The receipt's batches cannot be written: no receipt stays and the order stays open.
    const long long order = db.order(QStringLiteral("3"), QDate(2024, 3, 1));
    db.exec(QStringLiteral("update orders set status=-1 where id=%1").arg(order));
    db.orderLine(order, db.product(QStringLiteral("Молоко")), 1, 10);
    db.exec(QStringLiteral("drop table storage"));
    FakeListWindow orders(KindOrders);
    FakeListWindow::choose(orders.masterList(), {FakeListWindow::addRow(orders.masterList(), {"3"}, order)});
    msgs.expect(QStringLiteral("Не удалось создать документ прихода по заказу. Ничего не записано."));
    EnterOnBasis(orders);
    EXPECT_EQ(db.rows("receipt"), 0);
    EXPECT_EQ(db.value(QStringLiteral("select * from orders where id=%1").arg(order), "status1").toInt(), 0);
}

}  // namespace
