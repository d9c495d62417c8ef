// Corrections of an approved receipt through the store document editor and its line dialog, on a file
// with the shipped package and the sample documents (the sample receipt, approved, and the sample day's
// approved expense that issued its batches): a quantity below what its batch has issued is refused unless the user has the
// documents issued anew, "Отмена" at any question leaves the file byte for byte as it was, and a price
// alone re-prices what the batch issued and issues nothing anew.
#include "support/FullDisk.h"
#include "support/KilledChild.h"
#include "support/ScriptedMessages.h"
#include "support/StoreDocumentPreset.h"
#include "store/menureq/SampleStore.h"
#include "support/TypeKeys.h"
#include "support/WhenModal.h"

#include "data/common/AppState.h"
#include "data/common/DbAccess.h"
#include "platform/controls/ComboBoxControl.h"
#include "platform/controls/ListViewControl.h"
#include "platform/core/Folders.h"
#include "platform/db/UnfinishedAction.h"
#include "platform/db/Database.h"
#include "platform/db/Recordset.h"
#include "logic/stock/ShortageReport.h"
#include "logic/stock/StoreDocumentHooks.h"
#include "logic/stock/menureq/MenuRequirementRoutines.h"
#include "logic/stock/menureq/SampleDocuments.h"
#include "data/common/WindowCodes.h"
#include "lists/ListWindowWidget.h"
#include "logic/lists/ListOperations.h"
#include "logic/lists/editing/ListEditing.h"
#include "records/RecordDialogWidget.h"
#include "records/saving/SavingRules.h"
#include "store/StoreDocumentWindow.h"
#include "support/DiskBytes.h"
#include "support/KeptSetting.h"
#include "support/TempDir.h"
#include "dialogs/ReportParameterDialog.h"
#include "store/NewPeriodDatabaseCommand.h"

#include <QDateEdit>
#include <QDir>
#include <QFileInfo>

#include <QAction>
#include <QApplication>
#include <QCoreApplication>
#include <QProcess>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>
#include <cmath>
#include <csignal>
#include <sys/resource.h>
#include <iostream>

namespace {

constexpr int Quantity = 2, Price = 3;
const QString kUseByQuestion = QStringLiteral("Пересчитать дату реализации");
const QString kBelowIssued = QStringLiteral("нельзя уменьшить до");
const QString kExecute = QStringLiteral("Выполнить приход?");

QString number(double value)
{
    return QString::number(value, 'f', 3);
}

class ReceiptCorrection : public ::testing::Test {
protected:
    // The file wires the store routines as the program does; the other tests of the program find the
    // hooks as they were.
    const StoreDocumentHooks hooksBefore = storeDocumentHooks();
    SampleStore file{QDate(2026, 9, 1)};
    long long receipt = 0;
    long long batch = 0;
    QString product;
    double issued = 0;   // what the batch has issued
    std::vector<ReportTable> tables;

    void SetUp() override
    {
        RegisterSavingRules();
        RegisterMenuRequirementRoutines();
        // The sample write-off of what the expense left goes: the batches keep it.
        file.exec(QStringLiteral("delete * from spisanie_point"));
        file.exec(QStringLiteral("delete * from spisanie"));
        reportTableWindow() = [this](const ReportTable& table) { tables.push_back(table); };
        // The batch the sample expense took most of, of a product the store holds in no other batch.
        const long long expense = file.expenseId;
        {
            auto rs = file.database().openRecordset(QStringLiteral("select e.id_storage, s.id_product from expense as e inner join storage as s "
                                                                   "on s.id=e.id_storage where e.id_expence_docum=%1 order by e.quantity desc, "
                                                                   "e.id_storage")
                                                        .arg(expense),
                                                    db::RecordsetType::Snapshot);
            for (; !rs->eof() && batch == 0; rs->moveNext())
                if (file.count(QStringLiteral("select id from storage where id_product=%1").arg(rs->value(1).toLongLong())) == 1)
                    batch = rs->value(0).toLongLong();
        }
        ASSERT_GT(batch, 0);
        receipt = file.value(QStringLiteral("select id_receipt from storage where id=%1").arg(batch), QStringLiteral("id_receipt")).toLongLong();
        product = file.value(QStringLiteral("select p.pname from products as p, storage as s where s.id_product=p.id and s.id=%1").arg(batch),
                             QStringLiteral("pname"))
                      .toString();
        issued = file.value(QStringLiteral("select sum(quantity) as q from expense where id_storage=%1").arg(batch), QStringLiteral("q")).toDouble();
        ASSERT_GT(issued, 0.002);
        ASSERT_EQ(file.value(QStringLiteral("select status from receipt where id=%1").arg(receipt), QStringLiteral("status")).toInt(), -1);
    }
    void TearDown() override
    {
        reportTableWindow() = nullptr;
        storeDocumentHooks() = hooksBefore;
        RegisterRecordSavingRules(nullptr);
        dropPendingModalHandlers();
    }

    void openReceipt() { PresetStoreDocument(24, receipt); }

    // Selects the line of the corrected batch's product.
    static void selectLine(StoreDocumentWindow& window, const QString& name)
    {
        for (int row = 1; row <= window.lines()->rowCount(); ++row)
            if (window.lines()->text(row, 2) == name) {
                window.lines()->setCurrentRow(row);
                window.lines()->setRowSelected(row, true);
                return;
            }
        ADD_FAILURE() << "no line of " << name.toStdString();
    }

    // Opens the selected line's dialog, types `text` over field `field` and presses OK; a dialog OK
    // refused is left with "Отмена".
    static void retype(StoreDocumentWindow& window, int field, const QString& text)
    {
        typeInNextDialog(field, text);
        window.toolbarAction(QStringLiteral("keyEdit"))->trigger();
    }
    // The next record dialog gets `text` typed over field `field` and OK pressed.
    static void typeInNextDialog(int field, const QString& text)
    {
        whenModal<RecordDialogWidget>([field, text](RecordDialogWidget* dialog) {
            ASSERT_TRUE(QTest::qWaitForWindowActive(dialog));
            dialog->focusField(field);
            QTest::qWait(1);
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_A, Qt::ControlModifier);
            TypeKeys(QApplication::focusWidget(), text);
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            QTest::mouseClick(dialog->okButton(), Qt::LeftButton);
            if (dialog->isVisible())
                QTest::mouseClick(dialog->cancelButton(), Qt::LeftButton);
        });
    }

    // Every approved or draft issue line: document, its status and total, batch, quantity, the batch's
    // price, eater type.
    QString issueLines()
    {
        QString text;
        for (const auto& [header, lines, key] : {std::tuple{"expence_docum", "expense", "id_expence_docum"},
                                                 std::tuple{"spisanie", "spisanie_point", "id_spisanie"}}) {
            auto rs = file.database().openRecordset(
                QStringLiteral("select d.[№docum], d.status, d.[SUM], l.id_storage, l.quantity, s.cost from (%2 as l inner join %1 as d "
                               "on d.id=l.%3) inner join storage as s on s.id=l.id_storage order by d.id, l.id_storage, l.id")
                    .arg(QLatin1String(header), QLatin1String(lines), QLatin1String(key)),
                db::RecordsetType::Snapshot);
            for (; !rs->eof(); rs->moveNext())
                text += QStringLiteral("%1 %2|%3|%4|batch %5|%6|%7\n")
                            .arg(QLatin1String(header), rs->value(0).toString(), rs->value(1).toString())
                            .arg(rs->value(2).toDouble(), 0, 'f', 2)
                            .arg(rs->value(3).toLongLong())
                            .arg(number(rs->value(4).toDouble()))
                            .arg(rs->value(5).toDouble(), 0, 'f', 2);
        }
        return text;
    }

    QByteArray bytes() { return DatabaseBytesOnDisk(file.path()); }

    double stored(const QString& sql, const QString& field) { return file.value(sql, field).toDouble(); }
};

} // namespace

// The walk's carrots: a quantity below what was issued, "Нет" to the question that names the expense,
// then "Отмена" at the editor's OK and at its closing question: nothing of it is in the file.
TEST_F(ReceiptCorrection, AQuantityBelowWhatWasIssuedIsRefusedAndCancellingLeavesTheFileAsItWas)
{
    openReceipt();
    StoreDocumentWindow window;
    ASSERT_TRUE(window.loaded());
    window.show();
    const QString rowsBefore = issueLines();
    const QString dump = file.dump();
    const QByteArray before = bytes();

    ScriptedMessages messages;
    messages.refuseUnexpected().answerBeyondScript(kUseByQuestion, MsgAnswer::No);
    messages.expect(kBelowIssued, MsgAnswer::No);
    // The dialog is left with "Отмена", its typing not kept.
    messages.expect(QStringLiteral("Сохранить изменения?"), MsgAnswer::No);
    selectLine(window, product);
    retype(window, Quantity, QStringLiteral("0,001"));
    const QString refusal = messages.shown().filter(kBelowIssued).value(0);
    EXPECT_TRUE(refusal.contains(QStringLiteral("Расход № "))) << refusal.toStdString();
    EXPECT_TRUE(refusal.contains(product)) << refusal.toStdString();
    EXPECT_TRUE(messages.allUsed()) << messages.shown().join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(issueLines() == rowsBefore);
    EXPECT_TRUE(file.dump() == dump);
    EXPECT_TRUE(bytes() == before);

    // A changed comment, written by OK before its question: "Отмена" takes it back, and so does the
    // closing question's.
    window.commentBox()->setText(QStringLiteral("исправлено"));
    {
        ScriptedMessages cancelled;
        cancelled.expect(kExecute, MsgAnswer::Cancel);
        QTest::mouseClick(window.okButton(), Qt::LeftButton);
        EXPECT_TRUE(window.isVisible());
        EXPECT_TRUE(cancelled.allUsed());
    }
    EXPECT_TRUE(file.dump() == dump);
    EXPECT_TRUE(bytes() == before);
    {
        ScriptedMessages cancelled;
        cancelled.expect(QStringLiteral("Сохранить изменения?"), MsgAnswer::Cancel);
        QTest::keyClick(window.lines(), Qt::Key_Escape);
        EXPECT_TRUE(window.isVisible());
        cancelled.expect(QStringLiteral("Сохранить изменения?"), MsgAnswer::Yes);
        cancelled.expect(kExecute, MsgAnswer::Cancel);
        QTest::keyClick(window.lines(), Qt::Key_Escape);
        EXPECT_TRUE(window.isVisible());
        EXPECT_TRUE(cancelled.allUsed());
    }
    EXPECT_TRUE(file.dump() == dump);
    EXPECT_TRUE(bytes() == before);
    ScriptedMessages leave;
    leave.expect(QStringLiteral("Сохранить изменения?"), MsgAnswer::No);
    window.close();
    EXPECT_TRUE(bytes() == before);
    EXPECT_TRUE(tables.empty());
}

// "Да" issues the documents that took from the batch anew in date order, in the press of the line: the
// expense keeps what the corrected batch holds, is told short of the rest, and no batch is below zero.
TEST_F(ReceiptCorrection, AgreeingIssuesTheExpensesAnewWithinTheCorrectedBatch)
{
    openReceipt();
    StoreDocumentWindow window;
    ASSERT_TRUE(window.loaded());
    window.show();
    const QString rowsBefore = issueLines();
    const long long expense = file.expenseId;
    const QString otherLines = QStringLiteral("select id_storage, quantity, id_type_eating from expense where id_expence_docum=%1 and "
                                              "id_storage<>%2 order by id_storage, id_type_eating, quantity")
                                   .arg(expense)
                                   .arg(batch);
    const auto others = [&] {
        QString text;
        auto rs = file.database().openRecordset(otherLines, db::RecordsetType::Snapshot);
        for (; !rs->eof(); rs->moveNext())
            text += QStringLiteral("%1 %2 %3;").arg(rs->value(0).toLongLong()).arg(number(rs->value(1).toDouble())).arg(rs->value(2).toLongLong());
        return text;
    };
    const QString otherBefore = others();
    const double corrected = std::floor(issued * 500) / 1000;   // about half of what was issued
    ASSERT_GT(corrected, 0);

    ScriptedMessages messages;
    messages.refuseUnexpected().answerBeyondScript(kUseByQuestion, MsgAnswer::No);
    messages.expect(kBelowIssued, MsgAnswer::Yes);
    selectLine(window, product);
    retype(window, Quantity, QLocale(QLocale::Russian).toString(corrected, 'f', 3));
    EXPECT_TRUE(messages.allUsed()) << messages.shown().join(QLatin1Char('\n')).toStdString();

    // The batch holds the corrected quantity and has issued exactly that; the other lines stand.
    EXPECT_NEAR(stored(QStringLiteral("select quantity from storage where id=%1").arg(batch), QStringLiteral("quantity")), corrected, 1e-9);
    EXPECT_NEAR(stored(QStringLiteral("select sum(quantity) as q from expense where id_storage=%1").arg(batch), QStringLiteral("q")), corrected,
                5e-4);
    EXPECT_EQ(others(), otherBefore);
    EXPECT_NE(issueLines(), rowsBefore);
    EXPECT_EQ(file.value(QStringLiteral("select status from expence_docum where id=%1").arg(expense), QStringLiteral("status")).toInt(), -1);
    // Totals are their lines'.
    EXPECT_NEAR(stored(QStringLiteral("select [SUM] from expence_docum where id=%1").arg(expense), QStringLiteral("SUM")),
                stored(QStringLiteral("select sum(e.quantity*s.cost) as t from expense as e, storage as s where s.id=e.id_storage and "
                                      "e.id_expence_docum=%1")
                           .arg(expense),
                       QStringLiteral("t")),
                0.006);
    EXPECT_NEAR(stored(QStringLiteral("select [SUM] from receipt where id=%1").arg(receipt), QStringLiteral("SUM")),
                stored(QStringLiteral("select sum(quantity*cost) as t from storage where id_receipt=%1").arg(receipt), QStringLiteral("t")), 0.006);
    // The user is shown the expense, the product, what it issued before and after and what is missing.
    ASSERT_EQ(tables.size(), 1u);
    ASSERT_EQ(tables[0].rows.size(), 1);
    const QStringList row = tables[0].rows[0];
    EXPECT_TRUE(row[0].startsWith(QStringLiteral("Расход № "))) << row.join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(row[1], product);
    EXPECT_EQ(row[3], ReportQuantity(issued));
    EXPECT_EQ(row[4], ReportQuantity(corrected));
    // What is missing is reckoned as every shortage is, at the product's rounding: what the corrected batch no
    // longer gives, to that rounding.
    EXPECT_NEAR(QString(row[5]).remove(QChar(0x00A0)).remove(QLatin1Char(' ')).replace(QLatin1Char(','), QLatin1Char('.')).toDouble(),
                issued - corrected, 0.01)
        << row.join(QLatin1Char('|')).toStdString();

    // The receipt's OK issues nothing more.
    ScriptedMessages ok;
    ok.expect(kExecute, MsgAnswer::Yes);
    QTest::mouseClick(window.okButton(), Qt::LeftButton);
    EXPECT_FALSE(window.isVisible());
    EXPECT_TRUE(ok.allUsed());
    EXPECT_EQ(tables.size(), 1u);
}

// A new price re-prices what the batch issued and changes no quantity, neither in the line's press nor
// at the receipt's OK, even where the expense's lines are not what its menu-requirement would issue now.
TEST_F(ReceiptCorrection, APriceAloneRepricesAndOffersNoReissue)
{
    const long long expense = file.expenseId;
    // The expense's line of another product was corrected by hand: issuing it anew would change it.
    file.exec(QStringLiteral("update expense set quantity=quantity/2 where id=(select min(id) from expense where id_expence_docum=%1 and "
                             "id_storage<>%2)")
                  .arg(expense)
                  .arg(batch));
    file.exec(QStringLiteral("update expence_docum set [SUM]=(select sum(e.quantity*s.cost) from expense as e, storage as s where "
                             "s.id=e.id_storage and e.id_expence_docum=%1) where id=%1")
                  .arg(expense));
    const auto quantities = [&] {
        QString text;
        auto rs = file.database().openRecordset(
            QStringLiteral("select id_storage, quantity from expense order by id_expence_docum, id_storage, id"), db::RecordsetType::Snapshot);
        for (; !rs->eof(); rs->moveNext())
            text += QStringLiteral("%1=%2 ").arg(rs->value(0).toLongLong()).arg(number(rs->value(1).toDouble()));
        return text;
    };
    const QString before = quantities();
    const double oldSum = stored(QStringLiteral("select [SUM] from expence_docum where id=%1").arg(expense), QStringLiteral("SUM"));
    const double oldCost = stored(QStringLiteral("select cost from storage where id=%1").arg(batch), QStringLiteral("cost"));
    const double newCost = oldCost + 10;

    openReceipt();
    StoreDocumentWindow window;
    ASSERT_TRUE(window.loaded());
    window.show();
    ScriptedMessages messages;
    messages.refuseUnexpected().answerBeyondScript(kUseByQuestion, MsgAnswer::No);
    messages.expect(QStringLiteral("Изменилась цена партии"));
    selectLine(window, product);
    retype(window, Price, QLocale(QLocale::Russian).toString(newCost, 'f', 2));
    messages.expect(kExecute, MsgAnswer::Yes);
    QTest::mouseClick(window.okButton(), Qt::LeftButton);
    EXPECT_FALSE(window.isVisible());
    EXPECT_TRUE(messages.allUsed()) << messages.shown().join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(tables.empty());

    EXPECT_EQ(quantities(), before);
    EXPECT_NEAR(stored(QStringLiteral("select cost from storage where id=%1").arg(batch), QStringLiteral("cost")), newCost, 1e-6);
    EXPECT_NEAR(stored(QStringLiteral("select [SUM] from expence_docum where id=%1").arg(expense), QStringLiteral("SUM")), oldSum + 10 * issued,
                0.006);
    // The menu-requirement the expense issued keeps the expense's new total as its cost, as its journal
    // shows it.
    ASSERT_EQ(file.count(QStringLiteral("select * from menutr where id_ex=%1").arg(expense)), 1);
    EXPECT_NEAR(stored(QStringLiteral("select STOIM from menutr where id_ex=%1").arg(expense), QStringLiteral("STOIM")),
                stored(QStringLiteral("select [SUM] from expence_docum where id=%1").arg(expense), QStringLiteral("SUM")), 1e-9);
}

// A price correction killed right before its commit, the instant the commit returned, and after the
// press was stored: the file holds the old price or the new one, and the next start of the file tells
// the correction as the file holds it, never a stored one as one that did not happen.
TEST_F(ReceiptCorrection, APriceCorrectionKilledRightAfterItsCommitIsToldAsMade)
{
    const double oldCost = stored(QStringLiteral("select cost from storage where id=%1").arg(batch), QStringLiteral("cost"));
    const double newCost = oldCost + 10;
    if (qEnvironmentVariableIsSet("KORVEL_CHILD_HOME")) {
        // The child: the program a kill ends at the named step, working in the data folder of the test
        // that started it.
        qputenv("KORVEL_HOME", qgetenv("KORVEL_CHILD_HOME"));
        std::cout << "[file] " << file.path().toStdString() << std::endl;
        openReceipt();
        StoreDocumentWindow window;
        ASSERT_TRUE(window.loaded());
        window.show();
        ScriptedMessages messages;
        messages.refuseUnexpected().answerBeyondScript(kUseByQuestion, MsgAnswer::No);
        selectLine(window, product);
        KillAtStepFromNowOn(SplitChildCase(qEnvironmentVariable("KORVEL_CHILD_CASE")).step);
        retype(window, Price, QLocale(QLocale::Russian).toString(newCost, 'f', 2));
        ADD_FAILURE() << "the press was not stored";
        return;
    }
    struct Case {
        const char* childCase;
        const char* step;
        bool stored;
    };
    const Case cases[] = {
        {"price@action-commit-due", "", false},
        {"price@action-committed", "", true},
        {"price", "press-stored", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.childCase);
        const KilledChild child = RunKilledAt(QStringLiteral("ReceiptCorrection.APriceCorrectionKilledRightAfterItsCommitIsToldAsMade"), c.step,
                                              QString::fromLatin1(c.childCase));
        const QString& output = child.output;
        const QString& childFile = child.file;
        ASSERT_TRUE(child.killed) << output.toStdString();
        ASSERT_FALSE(childFile.isEmpty()) << output.toStdString();
        {
            auto database = db::Database::open(childFile, true);
            EXPECT_NEAR(DbLookupValue(database.get(), QStringLiteral("select cost from storage where id=%1").arg(batch), QStringLiteral("cost"))
                            .toDouble(),
                        c.stored ? newCost : oldCost, 1e-6);
            database->close();
        }
        const QStringList told = UnfinishedAction::takeInterrupted(childFile);
        ASSERT_EQ(told.size(), 1) << output.toStdString();
        if (c.stored) {
            EXPECT_TRUE(told.front().startsWith(QStringLiteral("Прошлая работа программы прервалась сразу после действия «исправление строки "
                                                               "документа «Приход № ")))
                << told.front().toStdString();
            EXPECT_TRUE(told.front().contains(
                QStringLiteral("»: оно выполнено и записано, партия, выданные из нее документы и остатки на складе — с новыми значениями.")))
                << told.front().toStdString();
        } else {
            EXPECT_TRUE(told.front().contains(QStringLiteral("»: оно не выполнено, партия, выданные из нее документы и остатки на складе "
                                                             "остались прежними.")))
                << told.front().toStdString();
        }
        EXPECT_TRUE(UnfinishedAction::takeInterrupted(childFile).isEmpty());
    }
}

// The deletion of the example documents killed right before its commit and the instant the commit
// returned: the file holds the examples or not, and the next start tells the deletion as the file holds it.
TEST_F(ReceiptCorrection, TheExamplesDeletionKilledAroundItsCommitIsToldAsTheFileHoldsIt)
{
    const QString examples = QStringLiteral("select count(*) as n from receipt where comment=\"%1\"").arg(SampleDocumentsComment);
    ASSERT_GT(file.value(examples, QStringLiteral("n")).toInt(), 0);
    const ChildCase split = SplitChildCase(qEnvironmentVariable("KORVEL_CHILD_CASE"));
    if (!split.name.isEmpty()) {
        qputenv("KORVEL_HOME", qgetenv("KORVEL_CHILD_HOME"));
        std::cout << "[file] " << file.path().toStdString() << std::endl;
        ScriptedMessages messages;
        messages.expect(QStringLiteral("Удалить примеры документов"), MsgAnswer::Yes);
        KillAtStepFromNowOn(split.step);
        RemoveSampleDocumentsCommand();
        ADD_FAILURE() << "not killed: " << messages.shown().join('\n').toStdString();
        return;
    }
    const QString what = QStringLiteral("удаление примеров документов");
    struct Case {
        const char* childCase;
        bool stored;
    };
    for (const Case& c : {Case{"examples@action-commit-due", false}, Case{"examples@action-committed", true}}) {
        SCOPED_TRACE(c.childCase);
        const KilledChild child = RunKilledAt(QStringLiteral("ReceiptCorrection.TheExamplesDeletionKilledAroundItsCommitIsToldAsTheFileHoldsIt"), "",
                                              QString::fromLatin1(c.childCase));
        ASSERT_TRUE(child.killed) << child.output.toStdString();
        ASSERT_FALSE(child.file.isEmpty()) << child.output.toStdString();
        {
            auto database = db::Database::open(child.file, true);
            EXPECT_EQ(DbLookupValue(database.get(), examples, QStringLiteral("n")).toInt() == 0, c.stored) << child.output.toStdString();
            database->close();
        }
        const QStringList told = UnfinishedAction::takeInterrupted(child.file);
        ASSERT_EQ(told.size(), 1) << child.output.toStdString();
        EXPECT_EQ(told.front(), c.stored ? UnfinishedAction::doneLine(what, QStringLiteral("примеры документов удалены"))
                                         : UnfinishedAction::interruptedLine(what, QStringLiteral("примеры документов остались в базе данных")));
    }
}

// A price correction on a full disk (no file of the program may grow by more than a few bytes, as on a
// disk with no room left): the commit fails and the user is told the cause as it is, never the words
// about a reference book changed by someone else; the batch keeps its price and the program goes on.
TEST_F(ReceiptCorrection, APriceCorrectionOnAFullDiskIsToldAsAFullDisk)
{
    const double oldCost = stored(QStringLiteral("select cost from storage where id=%1").arg(batch), QStringLiteral("cost"));
    openReceipt();
    StoreDocumentWindow window;
    ASSERT_TRUE(window.loaded());
    window.show();
    ScriptedMessages messages;
    messages.refuseUnexpected()
        .answerBeyondScript(kUseByQuestion, MsgAnswer::No)
        .answerBeyondScript(QStringLiteral("Действие не выполнено"), MsgAnswer::Ok)
        .answerBeyondScript(QStringLiteral("Сохранить изменения?"), MsgAnswer::No);
    selectLine(window, product);
    {
        const FullDisk full(FullDisk::beyond(file.path()));
        retype(window, Price, QLocale(QLocale::Russian).toString(oldCost + 10, 'f', 2));
    }
    const QStringList told = messages.shown().filter(QStringLiteral("Действие не выполнено"));
    ASSERT_EQ(told.size(), 1) << messages.shown().join('\n').toStdString();
    EXPECT_TRUE(told.front().startsWith(QStringLiteral("Действие не выполнено: ошибка при работе с базой данных «%1». На диске недостаточно места")
                                            .arg(QDir::toNativeSeparators(file.path()))))
        << told.front().toStdString();
    EXPECT_TRUE(messages.shown().filter(QStringLiteral("Проверьте, изменились ли данные")).isEmpty()) << messages.shown().join('\n').toStdString();
    EXPECT_NEAR(stored(QStringLiteral("select cost from storage where id=%1").arg(batch), QStringLiteral("cost")), oldCost, 1e-9);
    EXPECT_TRUE(window.isVisible());
}

// After "Переход на новую базу данных" at the end of 15.09, the batch's price corrected in the old file
// is put to the user first, naming the new file and the balance that will differ from it: "Нет" leaves
// the file byte for byte as it was; "Да" keeps the price, re-prices the expense, and the new file keeps
// what it was given.
TEST_F(ReceiptCorrection, APriceCorrectedAfterTheNewPeriodWarnsNamingTheNewFileAndTheBalance)
{
    KeptSetting carriedRecord(QStringLiteral("User"), QStringLiteral("CarriedPeriods"));
    const QDate day(2026, 9, 15);
    TempDir dir;
    const QString newFile = dir.file(QStringLiteral("новый период.db"));
    {
        const auto chooser = newPeriodFileChooser();
        newPeriodFileChooser() = [&](const QString&) { return newFile; };
        whenModal<ReportParameterDialog>([&](ReportParameterDialog* dialog) {
            dialog->dayDate->setDate(day);
            dialog->printButton->click();
        });
        ScriptedMessages msgs;
        msgs.expect(QStringLiteral("Будет создана новая база данных"), MsgAnswer::Yes);
        msgs.expect(QStringLiteral("создана. Перенесено партий"), MsgAnswer::No);
        NewPeriodDatabaseCommand({});
        newPeriodFileChooser() = chooser;
        EXPECT_TRUE(msgs.allUsed()) << msgs.shown().join(QLatin1Char('\n')).toStdString();
    }
    ASSERT_TRUE(QFileInfo::exists(newFile));
    const double oldCost = stored(QStringLiteral("select cost from storage where id=%1").arg(batch), QStringLiteral("cost"));
    const double newCost = oldCost + 10;
    const double oldSum = stored(QStringLiteral("select [SUM] from expence_docum where id=%1").arg(file.expenseId), QStringLiteral("SUM"));

    openReceipt();
    StoreDocumentWindow window;
    ASSERT_TRUE(window.loaded());
    window.show();
    const QString dump = file.dump();
    const QByteArray before = bytes();
    const QString question = QStringLiteral("перенесены в новую базу данных");
    // While the question is up, the correction is marked for the next start of the file, should the
    // program be killed before an answer.
    QStringList markedWhileAsked;
    const auto markers = [] {
        QStringList texts;
        const QDir data(Folders::dataFolder());
        for (const QString& name : data.entryList({QStringLiteral(".action.*.unfinished")}, QDir::Files | QDir::Hidden)) {
            QFile marker(data.filePath(name));
            if (marker.open(QIODevice::ReadOnly))
                texts << QString::fromUtf8(marker.readAll());
        }
        return texts;
    };
    {
        ScriptedMessages messages;
        messages.whileShown([&](const QString& text) {
            if (text.contains(question))
                markedWhileAsked = markers();
        });
        messages.refuseUnexpected().answerBeyondScript(kUseByQuestion, MsgAnswer::No);
        messages.expect(question, MsgAnswer::No);
        messages.expect(QStringLiteral("Сохранить изменения?"), MsgAnswer::No);
        selectLine(window, product);
        retype(window, Price, QLocale(QLocale::Russian).toString(newCost, 'f', 2));
        EXPECT_TRUE(messages.allUsed()) << messages.shown().join(QLatin1Char('\n')).toStdString();
        const QString asked = messages.shown().filter(question).value(0);
        EXPECT_TRUE(asked.contains(QStringLiteral("15.09.2026"))) << asked.toStdString();
        EXPECT_TRUE(asked.contains(QDir::toNativeSeparators(newFile))) << asked.toStdString();
        EXPECT_TRUE(asked.contains(product + QStringLiteral(", "))) << asked.toStdString();
        EXPECT_TRUE(asked.contains(QStringLiteral(" -> "))) << asked.toStdString();
    }
    EXPECT_TRUE(file.dump() == dump);
    EXPECT_TRUE(bytes() == before);
    ASSERT_EQ(markedWhileAsked.size(), 1);
    EXPECT_TRUE(markedWhileAsked.front().startsWith(QStringLiteral("исправление строки документа «Приход № ")))
        << markedWhileAsked.front().toStdString();
    EXPECT_TRUE(markedWhileAsked.front().contains(QStringLiteral("партия, выданные из нее документы и остатки на складе остались прежними\n")
                                                  + QFileInfo(currentDatabase()->path()).canonicalFilePath()))
        << markedWhileAsked.front().toStdString();
    EXPECT_TRUE(markers().isEmpty());

    {
        ScriptedMessages messages;
        messages.refuseUnexpected().answerBeyondScript(kUseByQuestion, MsgAnswer::No);
        messages.expect(question, MsgAnswer::Yes);
        messages.expect(QStringLiteral("Изменилась цена партии"));
        selectLine(window, product);
        retype(window, Price, QLocale(QLocale::Russian).toString(newCost, 'f', 2));
        // The receipt's OK changes nothing more in the balances: no second question.
        messages.expect(kExecute, MsgAnswer::Yes);
        QTest::mouseClick(window.okButton(), Qt::LeftButton);
        EXPECT_FALSE(window.isVisible());
        EXPECT_TRUE(messages.allUsed()) << messages.shown().join(QLatin1Char('\n')).toStdString();
    }
    EXPECT_NEAR(stored(QStringLiteral("select cost from storage where id=%1").arg(batch), QStringLiteral("cost")), newCost, 1e-6);
    EXPECT_NEAR(stored(QStringLiteral("select [SUM] from expence_docum where id=%1").arg(file.expenseId), QStringLiteral("SUM")),
                oldSum + 10 * issued, 0.006);
    // The new period's file keeps the price it was given.
    auto fresh = db::Database::open(newFile, false);
    auto rs = fresh->openRecordset(QStringLiteral("select distinct cost from storage where id_product=(select id from products where "
                                                  "pname=?)"),
                                   db::RecordsetType::Snapshot, {product});
    ASSERT_FALSE(rs->eof());
    EXPECT_NEAR(rs->value(0).toDouble(), oldCost, 1e-6);
    rs.reset();
    fresh->close();
}

namespace {

// The same batch entered as an opening balance of the store ("Остатки на складе"), corrected in the
// balances list: it takes the receipt line's path, in the press of its dialog.
class BalanceCorrection : public ReceiptCorrection {
protected:
    const ListEditingHooks listHooksBefore = listEditingHooks();
    const ListOperations operationsBefore = listOperations();
    long long store = 0;

    void SetUp() override
    {
        ReceiptCorrection::SetUp();
        InstallListEditing();
        const QDate day = file.value(QStringLiteral("select rdate from receipt where id=%1").arg(receipt), QStringLiteral("rdate")).toDate();
        file.exec(QStringLiteral("update storage set status=-1, id_receipt=Null, rddate=#%1# where id=%2")
                      .arg(day.toString(QStringLiteral("MM/dd/yyyy")))
                      .arg(batch));
        store = file.value(QStringLiteral("select IDSS from storage where id=%1").arg(batch), QStringLiteral("IDSS")).toLongLong();
    }
    void TearDown() override
    {
        listEditingHooks() = listHooksBefore;
        listOperations() = operationsBefore;
        ReceiptCorrection::TearDown();
    }

    // The balances list of the batch's store, on the batch's row.
    void openBalance(ListWindowWidget& list)
    {
        ComboBoxControl* stores = list.filter(0);
        for (int i = 0; i < stores->count(); ++i)
            if (stores->itemKey(i) == store)
                stores->setCurrentIndex(i);
        list.ref();
        const long long productId = file.value(QStringLiteral("select id_product from storage where id=%1").arg(batch),
                                               QStringLiteral("id_product"))
                                        .toLongLong();
        ASSERT_TRUE(list.selectRowById(productId));
        list.FillDetailList();
        ASSERT_TRUE(SelectListRowById(list.detailList(), batch));
    }

    // Types `text` over field `field` of the batch's dialog and presses OK.
    static void retype(ListWindowWidget& list, int field, const QString& text)
    {
        typeInNextDialog(field, text);
        list.runToolbarCommand(QStringLiteral("keyEdit"));
    }
};

} // namespace

// Below what the balance issued: refused, naming the expense; "Нет" leaves the file byte for byte as it
// was. "Да" issues the expense anew within the corrected batch in the same press.
TEST_F(BalanceCorrection, AQuantityBelowWhatWasIssuedTakesTheReceiptLinesPath)
{
    appState().windowCode = KindStoreBalances;
    ListWindowWidget list;
    list.show();
    openBalance(list);
    const QString rowsBefore = issueLines();
    const QString dump = file.dump();
    const QByteArray before = bytes();
    {
        ScriptedMessages messages;
        messages.refuseUnexpected().answerBeyondScript(kUseByQuestion, MsgAnswer::No);
        messages.expect(kBelowIssued, MsgAnswer::No);
        messages.expect(QStringLiteral("Сохранить изменения?"), MsgAnswer::No);
        retype(list, Quantity, QStringLiteral("0,001"));
        const QString refusal = messages.shown().filter(kBelowIssued).value(0);
        EXPECT_TRUE(refusal.contains(QStringLiteral("в остатках"))) << refusal.toStdString();
        EXPECT_TRUE(refusal.contains(QStringLiteral("Расход № "))) << refusal.toStdString();
        EXPECT_TRUE(refusal.contains(product)) << refusal.toStdString();
        EXPECT_TRUE(messages.allUsed()) << messages.shown().join(QLatin1Char('\n')).toStdString();
    }
    EXPECT_TRUE(issueLines() == rowsBefore);
    EXPECT_TRUE(file.dump() == dump);
    EXPECT_TRUE(bytes() == before);
    EXPECT_TRUE(tables.empty());

    const double corrected = std::floor(issued * 500) / 1000;   // about half of what was issued
    ASSERT_GT(corrected, 0);
    const long long expense = file.expenseId;
    openBalance(list);
    {
        ScriptedMessages messages;
        messages.refuseUnexpected().answerBeyondScript(kUseByQuestion, MsgAnswer::No);
        messages.expect(kBelowIssued, MsgAnswer::Yes);
        retype(list, Quantity, QLocale(QLocale::Russian).toString(corrected, 'f', 3));
        EXPECT_TRUE(messages.allUsed()) << messages.shown().join(QLatin1Char('\n')).toStdString();
    }
    EXPECT_NEAR(stored(QStringLiteral("select quantity from storage where id=%1").arg(batch), QStringLiteral("quantity")), corrected, 1e-9);
    EXPECT_NEAR(stored(QStringLiteral("select sum(quantity) as q from expense where id_storage=%1").arg(batch), QStringLiteral("q")), corrected,
                5e-4);
    EXPECT_EQ(file.value(QStringLiteral("select status from expence_docum where id=%1").arg(expense), QStringLiteral("status")).toInt(), -1);
    EXPECT_NEAR(stored(QStringLiteral("select [SUM] from expence_docum where id=%1").arg(expense), QStringLiteral("SUM")),
                stored(QStringLiteral("select sum(e.quantity*s.cost) as t from expense as e, storage as s where s.id=e.id_storage and "
                                      "e.id_expence_docum=%1")
                           .arg(expense),
                       QStringLiteral("t")),
                0.006);
    // Shown once: the expense and what it issued of the product before and after.
    ASSERT_EQ(tables.size(), 1u);
    ASSERT_EQ(tables[0].rows.size(), 1);
    EXPECT_EQ(tables[0].rows[0][1], product);
    EXPECT_EQ(tables[0].rows[0][3], ReportQuantity(issued));
    EXPECT_EQ(tables[0].rows[0][4], ReportQuantity(corrected));
}

// A price alone re-prices what the balance issued and asks nothing about issuing anew.
TEST_F(BalanceCorrection, APriceAloneReprices)
{
    const long long expense = file.expenseId;
    const double oldSum = stored(QStringLiteral("select [SUM] from expence_docum where id=%1").arg(expense), QStringLiteral("SUM"));
    const double oldCost = stored(QStringLiteral("select cost from storage where id=%1").arg(batch), QStringLiteral("cost"));
    const auto quantities = [&] {
        QString text;
        auto rs = file.database().openRecordset(QStringLiteral("select id_storage, quantity from expense order by id"), db::RecordsetType::Snapshot);
        for (; !rs->eof(); rs->moveNext())
            text += QStringLiteral("%1=%2 ").arg(rs->value(0).toLongLong()).arg(number(rs->value(1).toDouble()));
        return text;
    };
    const QString before = quantities();
    appState().windowCode = KindStoreBalances;
    ListWindowWidget list;
    list.show();
    openBalance(list);
    ScriptedMessages messages;
    messages.refuseUnexpected().answerBeyondScript(kUseByQuestion, MsgAnswer::No);
    messages.expect(QStringLiteral("Изменилась цена партии"));
    retype(list, Price, QLocale(QLocale::Russian).toString(oldCost + 10, 'f', 2));
    EXPECT_TRUE(messages.allUsed()) << messages.shown().join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(tables.empty());
    EXPECT_EQ(quantities(), before);
    EXPECT_NEAR(stored(QStringLiteral("select cost from storage where id=%1").arg(batch), QStringLiteral("cost")), oldCost + 10, 1e-6);
    EXPECT_NEAR(stored(QStringLiteral("select [SUM] from expence_docum where id=%1").arg(expense), QStringLiteral("SUM")), oldSum + 10 * issued,
                0.006);
}
