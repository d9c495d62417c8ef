// One figure for a product's need of a day, wherever the program shows or issues it: the
// menu-requirement window's «Нехватка продуктов», the expense its save issues with the table of what
// the store lacks, and the expense issued anew after a receipt is moved to an earlier day, after an
// eater count changes and after the expense is made a draft and approved again. The product is one
// whose lines round on their own to figures that do not add up to their rounded sum (butter at
// hundredths of a kilogram, with lines of a few grams), on the sample documents' store.
#include "store/menureq/SampleStore.h"
#include "support/ScriptedMessages.h"
#include "support/WhenModal.h"

#include "data/common/AppState.h"
#include "menus/MenuReqWindow.h"
#include "platform/db/Database.h"
#include "platform/db/JetValue.h"
#include "platform/db/Recordset.h"
#include "store/ShortageReportDialog.h"
#include "store/StoreWindowRegistration.h"
#include "store/frmPFSch.h"
#include "dialogs/FieldPanel.h"
#include "logic/stock/ShortageReport.h"
#include "logic/stock/StoreDocumentHooks.h"
#include "logic/stock/menureq/MenuRequirementRoutines.h"
#include "logic/stock/menureq/MenuRequirementWork.h"

#include <QAction>
#include <QPointer>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>
#include <QToolBar>
#include <gtest/gtest.h>
#include <cmath>
#include <map>

namespace {

class MenuReqOneNeed : public ::testing::Test {
protected:
    const StoreDocumentHooks hooksBefore = storeDocumentHooks();
    SampleStore file{QDate(2026, 9, 1)};
    std::vector<ShortageReport> shortages;
    long long product = 0;
    QString productName;

    void SetUp() override
    {
        RegisterMenuRequirementRoutines();
        RegisterStoreDocumentEditor();
        reportTableWindow() = [](const ReportTable&) {};
        shortageReportViewer() = [this](const ShortageReport& report) { shortages.push_back(report); };
        // The sample write-off of what the expense left goes: the batches keep it.
        file.exec(QStringLiteral("delete * from spisanie_point"));
        file.exec(QStringLiteral("delete * from spisanie"));
    }
    void TearDown() override
    {
        reportTableWindow() = nullptr;
        shortageReportViewer() = nullptr;
        storeDocumentHooks() = hooksBefore;
        dropPendingModalHandlers();
    }

    // A product counted in hundredths of a kilogram whose saved lines, each rounded on its own, add up
    // to a figure off the hundredths, and whose eater types' parts rounded each to hundredths add up to
    // yet another figure.
    void chooseProduct()
    {
        std::map<long long, std::map<long long, double>> perType;
        auto rs = file.database().openRecordset(
            QStringLiteral("select m.id_product, m.id_type_eating, m.kolv from (menutr_point as m inner join products as p on "
                           "p.id=m.id_product) inner join ed_izmer as e on e.id=p.id_ed_izmer where m.idm=%1 and p.rule_okr=3 and "
                           "e.koef=1000 order by m.id_product")
                .arg(file.savedMenuReqId),
            db::RecordsetType::Snapshot);
        for (; !rs->eof(); rs->moveNext())
            perType[rs->value(0).toLongLong()][rs->value(1).toLongLong()] += rs->value(2).toDouble();
        for (const auto& [id, types] : perType) {
            double sum = 0, typesRounded = 0;
            for (const auto& [type, q] : types) {
                sum += q;
                typesRounded += db::JetValue::roundHalfEven(q, 2);
            }
            const double once = db::JetValue::roundHalfEven(sum, 2);
            if (types.size() > 1 && std::abs(once - sum) > 1e-6 && std::abs(once - typesRounded) > 1e-6
                && file.count(QStringLiteral("select id from storage where id_product=%1").arg(id)) == 1) {
                product = id;
                break;
            }
        }
        ASSERT_GT(product, 0);
        productName = file.value(QStringLiteral("select pname from products where id=%1").arg(product)).toString();
    }

    // What the day's expense holds of the product, in kilograms, as the report tables write it.
    QString issued()
    {
        return ReportQuantity(file.value(QStringLiteral("select sum(e.quantity) as q from expense as e inner join storage as s on "
                                                        "s.id=e.id_storage where e.id_expence_docum=%1 and s.id_product=%2")
                                             .arg(file.expenseId)
                                             .arg(product),
                                         QStringLiteral("q"))
                                  .toDouble());
    }

    // The menu-requirement window of the sample day with its work copy made anew from the day menu.
    QPointer<frmHPos> recomputedWindow()
    {
        AppState& app = appState();
        app.currentDayMenuId = file.dayMenuId;
        app.currentRecordId = file.savedMenuReqId;
        currentMenuReqId() = MenuRequirementWork(file.database()).load(file.dayMenuId, file.savedMenuReqId);
        QPointer<frmHPos> window = new frmHPos;
        window->show();
        window->Form_Activate();
        ScriptedMessages messages;
        messages.expect(QStringLiteral("Создать заново меню-требование по меню на день?"), MsgAnswer::Yes);
        window->toolbar()->findChild<QAction*>(QStringLiteral("keyOtm"))->trigger();
        EXPECT_TRUE(messages.allUsed());
        return window;
    }

    // «Сохранить меню-требование» with «Да» to every question: the expense is issued and approved in the
    // store document editor.
    void saveAndIssue(frmHPos& window)
    {
        ScriptedMessages messages;
        messages.refuseUnexpected().answerBeyondScript(QStringLiteral("Выполнить расход?"), MsgAnswer::Yes);
        messages.answerBeyondScript(QStringLiteral("которых либо нет на складе"), MsgAnswer::Yes);
        bool editorShown = false;
        whenModal<frmPFSch>([&](frmPFSch* editor) {
            editorShown = true;
            QTest::mouseClick(editor->okButton(), Qt::LeftButton);
            if (editor->isVisible())
                editor->done(QDialog::Rejected);
        });
        window.toolbar()->findChild<QAction*>(QStringLiteral("keySav"))->trigger();
        EXPECT_TRUE(editorShown);
        EXPECT_EQ(file.value(QStringLiteral("select status from expence_docum where id=%1").arg(file.expenseId)).toInt(), -1)
            << messages.shown().join(QLatin1Char('\n')).toStdString();
    }

    // Opens store document `id` of `kind` in the editor.
    static void openDocument(int kind, long long id)
    {
        AppState& app = appState();
        app.windowCode = kind;
        app.currentRecordId = id;
        app.copyRecord = false;
        app.normsId = 0;
        app.expenseDocCreated = false;
        app.documentFromBasis = false;
        app.documentJustMade = false;
    }
};

} // namespace

TEST_F(MenuReqOneNeed, TheNeedIsOneFigureInTheCheckTheIssueItsShortagesAndEveryReissue)
{
    chooseProduct();
    // The store holds less of it than the day needs.
    const long long batch = file.value(QStringLiteral("select id from storage where id_product=%1").arg(product)).toLongLong();
    file.exec(QStringLiteral("update storage set quantity=0.3 where id=%1").arg(batch));

    QPointer<frmHPos> window = recomputedWindow();
    ASSERT_TRUE(window);

    // «Нехватка продуктов»: the need before the issue.
    QString checked;
    whenModal<ShortageReportDialog>([&](ShortageReportDialog* dialog) {
        for (int r = 0; r < dialog->table()->rowCount(); ++r)
            if (dialog->table()->item(r, 0)->text() == productName) {
                EXPECT_EQ(dialog->table()->horizontalHeaderItem(2)->text(), QStringLiteral("Требуется"));
                EXPECT_EQ(dialog->table()->item(r, 3)->text(), ReportQuantity(0.3));
                checked = dialog->table()->item(r, 2)->text();
            }
        dialog->closeButton()->click();
    });
    window->toolbar()->findChild<QAction*>(QStringLiteral("keyShort"))->trigger();
    ASSERT_FALSE(checked.isEmpty()) << productName.toStdString();

    // The save issues what the store holds and shows the same need in the table of shortages.
    saveAndIssue(*window);
    if (window)
        window->close();
    QString shortageNeed;
    for (const ShortageReport& report : shortages)
        for (const ProductShortage& row : report.rows)
            if (row.productId == product) {
                shortageNeed = ReportQuantity(row.need);
                EXPECT_EQ(ReportQuantity(row.issued), ReportQuantity(0.3));
            }
    EXPECT_EQ(shortageNeed.toStdString(), checked.toStdString());
    EXPECT_EQ(issued().toStdString(), ReportQuantity(0.3).toStdString());

    // A receipt of the product entered after the day, moved to the day before it: the expense is issued
    // anew and now gives the whole need.
    const long long later = file.receipt(QStringLiteral("77"), QDate(2026, 9, 5), true,
                                         file.value(QStringLiteral("select id_supplier from receipt where id=%1").arg(file.receiptId)).toLongLong());
    const long long laterBatch =
        file.batch(later, product, 5, 600, QDate(2026, 12, 1), file.value(QStringLiteral("select IDSS from storage where id=%1").arg(batch)).toLongLong());
    file.exec(QStringLiteral("update storage set id_ed_izmer=%1 where id=%2")
                  .arg(file.value(QStringLiteral("select id_ed_izmer from storage where id=%1").arg(batch)).toLongLong())
                  .arg(laterBatch));
    {
        openDocument(24, later);
        frmPFSch editor;
        ASSERT_TRUE(editor.loaded());
        editor.show();
        editor.headerPanel()->dateField(1)->setValue(QDateTime(QDate(2026, 8, 31), QTime(0, 0), Qt::UTC));
        ScriptedMessages messages;
        messages.expect(QStringLiteral("Пересчитать даты реализации продуктов?"), MsgAnswer::No);
        messages.expect(QStringLiteral("Выполнить приход?"), MsgAnswer::Yes);
        messages.refuseUnexpected();
        messages.answerBeyondScript(QStringLiteral("Изменения этого документа затрагивают"), MsgAnswer::Yes);
        EXPECT_TRUE(editor.okCommand()) << messages.shown().join(QLatin1Char('\n')).toStdString();
    }
    EXPECT_EQ(issued().toStdString(), checked.toStdString()) << "receipt moved earlier";

    // Another dish's eater count changes: the day is issued anew, the product's need is what it was.
    const long long otherLine = file.value(QStringLiteral("select min(d.id) from day_menu_point as d where d.id_day_menu=%1 and not "
                                                          "d.id_card_recipe in (select id_card from menutr_point where idm=%2 and "
                                                          "id_product=%3)")
                                               .arg(file.dayMenuId)
                                               .arg(file.savedMenuReqId)
                                               .arg(product))
                                    .toLongLong();
    ASSERT_GT(otherLine, 0);
    file.exec(QStringLiteral("update quantity_eating set quantity=quantity+2 where id_day_menu_point=%1").arg(otherLine));
    window = recomputedWindow();
    ASSERT_TRUE(window);
    saveAndIssue(*window);
    if (window)
        window->close();
    EXPECT_EQ(issued().toStdString(), checked.toStdString()) << "an eater count changed";

    // The expense made a draft and approved again in its editor.
    for (const MsgAnswer answer : {MsgAnswer::No, MsgAnswer::Yes}) {
        openDocument(22, file.expenseId);
        frmPFSch editor;
        ASSERT_TRUE(editor.loaded());
        editor.show();
        ScriptedMessages messages;
        messages.refuseUnexpected().answerBeyondScript(QStringLiteral("Выполнить расход?"), answer);
        messages.answerBeyondScript(QStringLiteral("Изменения этого документа затрагивают"), MsgAnswer::Yes);
        editor.okCommand();
        EXPECT_EQ(file.value(QStringLiteral("select status from expence_docum where id=%1").arg(file.expenseId)).toInt(),
                  answer == MsgAnswer::Yes ? -1 : 0)
            << messages.shown().join(QLatin1Char('\n')).toStdString();
    }
    EXPECT_EQ(issued().toStdString(), checked.toStdString()) << "made a draft and approved again";
}
