// The paper of an issued day menu, on a database made as the first start makes it: it costs what the
// expense of its menu-requirement gave, line by line and in all, not what the last delivery would cost,
// as the editor shows it and the day's stored total holds it.
#include "support/ShippedDatabase.h"

#include "platform/db/Database.h"
#include "platform/db/JetValue.h"
#include "platform/db/PlainNumberText.h"
#include "logic/stock/DocumentTotal.h"
#include "logic/stock/StoreDocumentHooks.h"
#include "store/StoreDocumentWindow.h"

#include <QLabel>
#include <QRegularExpression>
#include <QTest>
#include <gtest/gtest.h>

TEST(IssuedDayMenuPrint, AnIssuedDaysPaperCostsWhatItsExpenseGave)
{
    ShippedDatabase file;
    const long long dayMenu = file.sampleDayMenu(), expense = file.sampleExpense();
    ASSERT_GT(expense, 0);
    file.exec(QStringLiteral("update inf set VestSkl=-1"));
    file.exec(QStringLiteral("update day_menu set filtr=0 where id=%1").arg(dayMenu));
    // A dearer batch of every issued product received on the day of its issued batch: the last delivery
    // is not what the store issued at.
    file.exec(QStringLiteral("insert into storage (id_product, quantity, cost, id_ed_izmer, status, IDSS, rddate, date_realization) "
                             "select id_product, 100, cost*2+1, id_ed_izmer, -1, IDSS, rddate, date_realization from storage where id in "
                             "(select id_storage from expense where id_expence_docum=%1)").arg(expense));
    const double issued = file.value(QStringLiteral("select [sum] as s from expence_docum where id=%1").arg(expense), QStringLiteral("s")).toDouble();
    ASSERT_GT(issued, 0);
    const QString number = file.value(QStringLiteral("select [№docum] as n from expence_docum where id=%1").arg(expense), QStringLiteral("n"))
                               .toString().trimmed();
    const QDate issuedOn = file.value(QStringLiteral("select ddate as d from expence_docum where id=%1").arg(expense), QStringLiteral("d")).toDate();

    const StoreDocumentHooks hooksBefore = storeDocumentHooks();
    std::optional<StoreDocumentPrintData> printed;
    storeDocumentHooks().printDocument = [&](const StoreDocumentPrintData& data) { printed = data; };
    file.openSampleDayMenuNext();
    auto window = std::make_unique<StoreDocumentWindow>();
    ASSERT_TRUE(window->loaded());
    window->show();
    QTest::qWait(10);
    const QString shown = window->totalLabel()->text();
    window->printDocument();
    window->close();
    storeDocumentHooks() = hooksBefore;

    // The editor, its paper and the stored total are the expense's, whatever the day's basis would give.
    EXPECT_TRUE(shown.startsWith(QStringLiteral("Итого по выданному со склада расходом № %1 от %2: %3 ")
                                     .arg(number, issuedOn.toString(QStringLiteral("dd.MM.yyyy")), db::moneyText(issued))))
        << shown.toStdString();
    ASSERT_TRUE(printed.has_value());
    EXPECT_EQ(printed->total, shown);
    EXPECT_EQ(file.value(QStringLiteral("select [sum] as s from day_menu where id=%1").arg(dayMenu), QStringLiteral("s")).toDouble(), issued);
    {
        // What the last delivery would cost is another figure: the expense's is not the estimate's by chance.
        file.exec(QStringLiteral("update menutr set status=0 where id_ex=%1").arg(expense));
        const std::optional<double> estimate = WriteDocumentTotal(file.database(), 11, dayMenu);
        ASSERT_TRUE(estimate.has_value());
        EXPECT_NE(db::moneyText(*estimate), db::moneyText(issued));
    }
    // Its lines add up to it, each a portion's cost times the eaters to the kopeck's rounding.
    const int sum = printed->captions.indexOf(QRegularExpression(QStringLiteral("Сумма.*")));
    const int portion = printed->captions.indexOf(QRegularExpression(QStringLiteral("Стоимость.*")));
    const int eaters = printed->captions.indexOf(QStringLiteral("Количество"));
    ASSERT_GE(sum, 0);
    ASSERT_GE(portion, 0);
    ASSERT_GE(eaters, 0);
    double total = 0;
    for (const QStringList& line : printed->lines) {
        const double lineSum = db::JetValue::textToNumber(line.value(sum)).value_or(0);
        const double n = db::JetValue::textToNumber(line.value(eaters)).value_or(0);
        total += lineSum;
        if (n > 0)
            EXPECT_NEAR(db::JetValue::textToNumber(line.value(portion)).value_or(0) * n, lineSum, 0.005 * n) << line.join(QLatin1Char('|')).toStdString();
    }
    EXPECT_NEAR(total, issued, 1e-6);
}
