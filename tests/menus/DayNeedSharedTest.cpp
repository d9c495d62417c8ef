// A product's need of a day is rounded once by its rule and shared among the eater types and their dish
// lines: the menu-requirement's lines add up to it, and its expense issues each eater type exactly the
// type's lines, no more. On the databases the first start makes (the kindergarten's and the school's
// sample day), and after the day is issued anew through the menu-requirement window.
#include "support/ScriptedMessages.h"
#include "support/ShippedDatabase.h"
#include "support/MenuWindows.h"
#include "support/WhenModal.h"

#include "data/common/AppState.h"
#include "data/common/DbAccess.h"
#include "logic/stock/ProductNeed.h"
#include "logic/stock/ShortageReport.h"
#include "logic/stock/StoreDocumentHooks.h"
#include "logic/stock/menureq/MenuRequirementRoutines.h"
#include "logic/stock/menureq/MenuRequirementWork.h"
#include "menus/MenuReqWindow.h"
#include "platform/db/Database.h"
#include "platform/db/JetValue.h"
#include "platform/db/Recordset.h"
#include "store/StoreDocumentWindow.h"
#include "store/StoreWindowRegistration.h"

#include <QAction>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QToolBar>
#include <gtest/gtest.h>
#include <cmath>
#include <map>
#include <memory>

namespace {

using PerType = std::map<long long, std::map<long long, double>>;   // product, eater type: quantity

PerType rowsPerType(db::Database& database, const QString& sql)
{
    PerType result;
    auto rs = database.openRecordset(sql, db::RecordsetType::Snapshot);
    for (; !rs->eof(); rs->moveNext())
        result[rs->value(0).toLongLong()][rs->value(1).toLongLong()] += rs->value(2).toDouble();
    return result;
}

// What the menu-requirement's lines hold, per product and eater type, in the product's unit.
PerType needed(db::Database& database, long long savedId)
{
    return rowsPerType(database, QStringLiteral("select id_product, id_type_eating, kolv from menutr_point where idm=%1").arg(savedId));
}

// What the expense issues, per product and eater type, in the product's unit (a batch may count in another).
PerType issued(db::Database& database, long long expenseId)
{
    return rowsPerType(database, QStringLiteral("select s.id_product, e.id_type_eating, e.quantity*u.koef/pu.koef from ((((expense as e "
                                                "inner join storage as s on s.id=e.id_storage) inner join ed_izmer as u on "
                                                "u.id=s.id_ed_izmer) inner join products as p on p.id=s.id_product) inner join ed_izmer "
                                                "as pu on pu.id=p.id_ed_izmer) where e.id_expence_docum=%1")
                                     .arg(expenseId));
}

// Every product: each saved line a figure in the steps its day need was rounded in, the lines of each
// eater type adding up to what the expense issues to the type, and their sum a need rounded once.
// Returns the day need per product.
std::map<long long, double> expectSharedAndIssued(db::Database& database, long long savedId, long long expenseId)
{
    const PerType need = needed(database, savedId);
    const PerType issue = issued(database, expenseId);
    std::map<long long, double> totals;
    EXPECT_FALSE(need.empty());
    for (const auto& [product, types] : need) {
        const QString name = database.openRecordset(QStringLiteral("select pname from products where id=%1").arg(product))->value(0).toString();
        SCOPED_TRACE(name.toStdString());
        const int digits = ProductQuantityDigits(
            database.openRecordset(QStringLiteral("select rule_okr from products where id=%1").arg(product))->value(0));
        double total = 0;
        for (const auto& [type, quantity] : types) {
            const double given = issue.count(product) && issue.at(product).count(type) ? issue.at(product).at(type) : 0.0;
            EXPECT_NEAR(given, quantity, 1e-9) << "eater type " << type;
            total += quantity;
        }
        for (const auto& [type, quantity] : issue.count(product) ? issue.at(product) : std::map<long long, double>{})
            EXPECT_TRUE(types.count(type)) << "issued to eater type " << type << " without a line";
        EXPECT_NEAR(needs::DayNeed(total, digits), total, 1e-9);
        const double step = std::pow(10.0, -needs::NeedDecimals(total, digits));
        auto lines = database.openRecordset(QStringLiteral("select kolv from menutr_point where idm=%1 and id_product=%2").arg(savedId).arg(product),
                                            db::RecordsetType::Snapshot);
        for (; !lines->eof(); lines->moveNext()) {
            const double steps = lines->value(0).toDouble() / step;
            EXPECT_NEAR(steps, std::round(steps), 1e-6) << lines->value(0).toDouble();
        }
        totals[product] = total;

    }
    for (const auto& [product, types] : issue)
        EXPECT_TRUE(need.count(product)) << "issued product " << product << " without a line";
    return totals;
}

double totalOf(db::Database& database, const std::map<long long, double>& totals, const QString& name)
{
    auto rs = database.openRecordset(QStringLiteral("select id from products where pname=?"), db::RecordsetType::Snapshot, {name});
    return rs->eof() || !totals.count(rs->value(0).toLongLong()) ? -1.0 : totals.at(rs->value(0).toLongLong());
}

}  // namespace

// The sample day of each kind as the first start wrote it: the yeast's and the citric acid's need of the
// kindergarten day (0,0087 and 0,0065 kg, counted in hundredths) is 0,01 kg, issued as 0,01 kg in all.
TEST(DayNeedShared, TheFirstStartsSampleDaysIssueEachEaterTypeItsShareOfTheRoundedNeed)
{
    {
        SCOPED_TRACE("kindergarten");
        ShippedDatabase file;
        const std::map<long long, double> totals = expectSharedAndIssued(file.database(), file.sampleMenuRequirement(), file.sampleExpense());
        EXPECT_NEAR(totalOf(file.database(), totals, QStringLiteral("Дрожжи хлебопекарные прессованные")), 0.01, 1e-9);
        EXPECT_NEAR(totalOf(file.database(), totals, QStringLiteral("Кислота лимонная")), 0.01, 1e-9);
    }
    {
        SCOPED_TRACE("school");
        ShippedSchoolDatabase file;
        const std::map<long long, double> totals = expectSharedAndIssued(file.database(), file.sampleMenuRequirement(), file.sampleExpense());
        EXPECT_NEAR(totalOf(file.database(), totals, QStringLiteral("Дрожжи хлебопекарные прессованные")), 0.13, 1e-9);
        EXPECT_NEAR(totalOf(file.database(), totals, QStringLiteral("Сахар ванильный")), 0.02, 1e-9);
    }
    {
        // A school with kindergarten groups: its sample day is the kindergarten's, its types the same.
        SCOPED_TRACE("both kinds");
        ShippedBothKindsDatabase file;
        const std::map<long long, double> totals = expectSharedAndIssued(file.database(), file.sampleMenuRequirement(), file.sampleExpense());
        EXPECT_NEAR(totalOf(file.database(), totals, QStringLiteral("Дрожжи хлебопекарные прессованные")), 0.01, 1e-9);
        EXPECT_NEAR(totalOf(file.database(), totals, QStringLiteral("Кислота лимонная")), 0.01, 1e-9);
    }
}

// The kindergarten day computed anew in the menu-requirement window and saved («Сохранить
// меню-требование», the expense approved in the store document editor): the re-issued expense gives
// each eater type its lines, the day's total the need rounded once.
TEST(DayNeedShared, TheDayIssuedAnewFromTheWindowGivesEachEaterTypeItsLines)
{
    const StoreDocumentHooks hooksBefore = storeDocumentHooks();
    ShippedDatabase file;
    RegisterMenuRequirementRoutines();
    RegisterStoreDocumentEditor();
    reportTableWindow() = [](const ReportTable&) {};
    shortageReportViewer() = [](const ShortageReport&) {};
    const long long dayMenu = file.sampleDayMenu();
    const long long saved = file.sampleMenuRequirement();
    const long long expense = file.sampleExpense();
    // The sample write-off goes, so that the batches hold the whole day again.
    file.exec(QStringLiteral("delete * from spisanie_point"));
    file.exec(QStringLiteral("delete * from spisanie"));

    AppState& app = appState();
    app.currentDayMenuId = dayMenu;
    app.currentRecordId = saved;
    currentMenuReqId() = MenuRequirementWork(file.database()).load(dayMenu, saved);
    QPointer<MenuReqWindow> window = new MenuReqWindow;
    window->show();
    window->refreshOnActivation();
    {
        ScriptedMessages messages;
        messages.expect(QStringLiteral("Создать заново меню-требование по меню на день?"), MsgAnswer::Yes);
        window->toolbar()->findChild<QAction*>(QStringLiteral("keyOtm"))->trigger();
        EXPECT_TRUE(messages.allUsed());
    }
    {
        ScriptedMessages messages;
        messages.refuseUnexpected().answerBeyondScript(QStringLiteral("Выполнить расход?"), MsgAnswer::Yes);
        messages.answerBeyondScript(QStringLiteral("которых либо нет на складе"), MsgAnswer::Yes);
        bool editorShown = false;
        whenModal<StoreDocumentWindow>([&editorShown](StoreDocumentWindow* editor) {
            editorShown = true;
            QTest::mouseClick(editor->okButton(), Qt::LeftButton);
            if (editor->isVisible())
                editor->done(QDialog::Rejected);
        });
        window->toolbar()->findChild<QAction*>(QStringLiteral("keySav"))->trigger();
        EXPECT_TRUE(editorShown);
        EXPECT_EQ(file.value(QStringLiteral("select status from expence_docum where id=%1").arg(expense), QStringLiteral("status")).toInt(), -1)
            << messages.shown().join(QLatin1Char('\n')).toStdString();
    }
    if (window)
        window->close();
    delete window.data();
    EXPECT_EQ(file.value(QStringLiteral("select id_ex from menutr where idm=%1").arg(saved), QStringLiteral("id_ex")).toLongLong(), expense);
    const std::map<long long, double> totals = expectSharedAndIssued(file.database(), saved, expense);
    EXPECT_NEAR(totalOf(file.database(), totals, QStringLiteral("Дрожжи хлебопекарные прессованные")), 0.01, 1e-9);

    reportTableWindow() = nullptr;
    shortageReportViewer() = nullptr;
    storeDocumentHooks() = hooksBefore;
    dropPendingModalHandlers();
}
