// The menu-requirement window's table of shortages on a file as the program makes it (shipped
// package, sample documents), under the offscreen platform.
#include "store/menureq/SampleStore.h"
#include "support/ScriptedMessages.h"
#include "support/WhenModal.h"

#include "data/common/AppState.h"
#include "menus/MenuReqWindow.h"
#include "platform/db/Database.h"
#include "platform/sheet/Workbook.h"
#include "platform/sheet/Worksheet.h"
#include "store/ShortageReportDialog.h"
#include "logic/stock/StoreDocumentHooks.h"
#include "logic/stock/menureq/MenuRequirementRoutines.h"
#include "logic/stock/menureq/MenuRequirementWork.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QPointer>
#include <QPushButton>
#include <QTableWidget>
#include <QToolBar>
#include <gtest/gtest.h>

namespace {

void settle()
{
    for (int i = 0; i < 3; ++i) {
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

} // namespace

TEST(MenuReqShortageTable, TheWindowListsNeedBalanceAndShortagePerProductAsATableToCopy)
{
    const QDate day(2026, 9, 1);
    SampleStore w(day);
    // The sample receipt holds twice what the sample day needs, each eater type's part rounded up to
    // the product's decimals (a pinch of vanilla sugar takes a whole hundredth of a kilogram); with a
    // thousand times the eaters every product is short (the day's own expense, made anew from this
    // menu-requirement, does not count).
    w.exec(QStringLiteral("update quantity_eating set quantity=quantity*1000"));
    const long long products = w.count(QStringLiteral("select distinct id_product from menutr_point where idm=%1").arg(w.savedMenuReqId));

    AppState& app = appState();
    app.currentDayMenuId = w.dayMenuId;
    app.currentRecordId = 0;
    currentMenuReqId() = MenuRequirementWork(w.db()).compute(w.dayMenuId);
    const double need = w.value(QStringLiteral("select sum(kolv) from menutr_point1 where idm1=%1 and id_product=%2")
                                    .arg(currentMenuReqId())
                                    .arg(w.issuedProduct()))
                            .toDouble();
    const double balance = w.value(QStringLiteral("select quantity from storage where id=%1").arg(w.issuedBatch())).toDouble();
    ASSERT_GT(need, balance);
    QPointer<MenuReqWindow> window = new MenuReqWindow;
    window->show();
    window->refreshOnActivation();

    const ShortageReport report = window->shortageReport();
    EXPECT_EQ(static_cast<long long>(report.rows.size()), products);
    const QString name = w.value(QStringLiteral("select pname from products where id=%1").arg(w.issuedProduct())).toString();
    const auto row = std::find_if(report.rows.begin(), report.rows.end(),
                                  [&](const ProductShortage& r) { return r.productId == w.issuedProduct(); });
    ASSERT_NE(row, report.rows.end());
    EXPECT_NEAR(row->need, need, 1e-6);
    EXPECT_NEAR(row->issued, balance, 1e-6);
    EXPECT_NEAR(row->shortage(), need - balance, 1e-6);

    // "Нехватка продуктов" shows the table; "Копировать" puts it on the clipboard as text.
    QAction* action = window->toolbar()->findChild<QAction*>(QStringLiteral("keyShort"));
    ASSERT_TRUE(action);
    QStringList heading, cells;
    int rows = 0;
    whenModal<ShortageReportDialog>([&](ShortageReportDialog* dialog) {
        rows = dialog->table()->rowCount();
        for (int c = 0; c < dialog->table()->columnCount(); ++c)
            heading << dialog->table()->horizontalHeaderItem(c)->text();
        for (int r = 0; r < dialog->table()->rowCount(); ++r)
            if (dialog->table()->item(r, 0)->text() == name)
                for (int c = 0; c < dialog->table()->columnCount(); ++c)
                    cells << dialog->table()->item(r, c)->text();
        dialog->copyButton()->click();
        dialog->closeButton()->click();
    });
    action->trigger();
    EXPECT_EQ(rows, products);
    EXPECT_EQ(heading, (QStringList{QStringLiteral("Продукт"), QStringLiteral("Ед. изм."), QStringLiteral("Требуется"),
                                    QStringLiteral("Остаток"), QStringLiteral("Не хватает")}));
    ASSERT_EQ(cells.size(), 5);
    EXPECT_EQ(QApplication::clipboard()->text(), ShortageReportText(report));
    EXPECT_TRUE(QApplication::clipboard()->text().contains(cells.join(QLatin1Char('\t'))));

    ScriptedMessages messages;
    messages.expect(QStringLiteral("Были внесены изменения"), MsgAnswer::No);
    window->close();
    settle();
    EXPECT_TRUE(window.isNull());
}

TEST(MenuReqShortageTable, PrintingTheReportSavesItAsASheet)
{
    ShortageReport report;
    report.title = QStringLiteral("Нехватка на 01.09.2026");
    report.rows = {{1, QStringLiteral("Творог"), QStringLiteral("кг"), 2, 1.25}};
    ShortageReportDialog dialog(report);
    ScriptedMessages messages;
    messages.expect(QStringLiteral("Печатная форма документа выполнена и сохранена в файле"));
    const QString path = dialog.print();
    ASSERT_FALSE(path.isEmpty());
    const std::unique_ptr<Workbook> book = Workbook::open(path);
    ASSERT_TRUE(book);
    Worksheet& sheet = *book->activeSheet();
    EXPECT_EQ(sheet.text(1, 1), report.title);
    EXPECT_EQ(sheet.text(3, 5), QStringLiteral("Не хватает"));
    EXPECT_EQ(sheet.text(4, 1), QStringLiteral("Творог"));
    EXPECT_DOUBLE_EQ(sheet.value(4, 5).toNumber(), 0.75);
    EXPECT_TRUE(messages.allUsed());
}
