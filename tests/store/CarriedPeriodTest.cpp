// A file whose balances went into a new period's file: the balances that a change would make differ
// are named, and deleting a batch of the store's balances from its list asks first; «Нет» keeps
// everything, «Да» deletes. On the sample documents' store.
#include "store/menureq/SampleStore.h"
#include "support/KeptSetting.h"
#include "support/ScriptedMessages.h"

#include "data/common/WindowCodes.h"
#include "logic/lists/editing/RowDeletion.h"
#include "logic/stock/CarriedPeriod.h"
#include "logic/stock/LineOperations.h"
#include "logic/stock/StoreDocumentKinds.h"
#include "logic/stock/StoreDocumentState.h"

#include <QDir>
#include <gtest/gtest.h>

// Three kinds of difference go through one comparison: a changed sum, a balance that is gone and a
// balance that is new. A missing side counts as zero, and the lines are expected in ascending key
// order.
TEST(CarriedPeriod, TheChangedBalancesAreNamedOneByOne)
{
    CarriedBalances before;
    before[{1, 7, 1}] = {QStringLiteral("Основной"), QStringLiteral("Картофель"), QStringLiteral("кг"), 120, 10506};
    before[{1, 8, 1}] = {QStringLiteral("Основной"), QStringLiteral("Морковь"), QStringLiteral("кг"), 10, 400};
    CarriedBalances after = before;
    // Only the sum moves, from 10506 to 10710, so the expected text shows the same quantity, %1,
    // on both sides of the arrow.
    after[{1, 7, 1}].sum = 10710;
    // A balance absent afterwards is named as going from 10 on 400 to zero on zero, not skipped.
    after.erase({1, 8, 1});
    after[{2, 9, 2}] = {QStringLiteral("Овощной"), QStringLiteral("Лук"), QStringLiteral("кг"), 2.5, 100};
    const QStringList changes = CarriedBalanceChanges(before, after);
    // The expected numbers are formatted with the Russian locale, three decimals for a quantity
    // and two for a sum, so its separators need not be typed into the texts.
    const QLocale ru(QLocale::Russian, QLocale::Russia);
    EXPECT_EQ(changes, (QStringList{QStringLiteral("Основной · Картофель, кг: %1 на %2 -> %1 на %3")
                                        .arg(ru.toString(120.0, 'f', 3), ru.toString(10506.0, 'f', 2), ru.toString(10710.0, 'f', 2)),
                                    QStringLiteral("Основной · Морковь, кг: %1 на %2 -> %3 на %4")
                                        .arg(ru.toString(10.0, 'f', 3), ru.toString(400.0, 'f', 2), ru.toString(0.0, 'f', 3),
                                             ru.toString(0.0, 'f', 2)),
                                    QStringLiteral("Овощной · Лук, кг: %1 на %2 -> %3 на %4")
                                        .arg(ru.toString(0.0, 'f', 3), ru.toString(0.0, 'f', 2), ru.toString(2.5, 'f', 3),
                                             ru.toString(100.0, 'f', 2))}));
    // Equal maps must give an empty list.
    EXPECT_TRUE(CarriedBalanceChanges(before, before).isEmpty());
}

// The same batch is deleted twice through the list's deletion walk, first refused and then agreed
// to. The second pass has something to delete only because the first kept the batch.
TEST(CarriedPeriod, DeletingABalanceBatchOfTheCarriedPeriodAsksFirst)
{
    KeptSetting record(QStringLiteral("User"), QStringLiteral("CarriedPeriods"));
    SampleStore file{QDate(2026, 9, 1)};
    const long long product = file.product(QStringLiteral("Картофель молодой"), 3);
    const long long store = file.value(QStringLiteral("select min(IDSS) from STORAGES")).toLongLong();
    // The later of the batch's two dates is its use-by date; the other, 10.09.2026, precedes the
    // 15.09.2026 recorded below, so this balance is among those carried over.
    const long long batch = file.balanceBatch(product, 12, 45, QDate(2026, 12, 1), QDate(2026, 9, 10), store);
    // Native separators differ between platforms, so the path is converted once and the same text
    // is looked for in the record and in the question.
    const QString newFile = QDir::toNativeSeparators(QStringLiteral("/media/archive/новый период.db"));
    RememberCarriedPeriod(file.path(), QDate(2026, 9, 15), newFile);
    // Without this record the walk would have no reason to ask, so the test stops here if it was
    // not kept.
    ASSERT_EQ(CarriedPeriodOf(file.path()).newFile, newFile);

    // Runs the walk for the one batch with two scripted answers: the ordinary deletion question
    // gets Ok, the carried-period question gets `answer`. The run is returned so that the caller
    // can check what was deleted.
    const auto remove = [&](MsgAnswer answer) {
        ScriptedMessages messages;
        messages.expect(QStringLiteral("Удалить продукт"), MsgAnswer::Ok);
        messages.expect(QStringLiteral("перенесены в новую базу данных"), answer);
        DeletionRun run;
        run.code = KindStoreBalances;
        run.remaining = 1;
        DeletionRow row;
        row.position = 1;
        row.id = batch;
        row.texts = {QString(), QStringLiteral("Картофель молодой")};
        // The walk returns true for a refusal too; only anythingDeleted tells the two outcomes
        // apart.
        EXPECT_TRUE(RunDeletionWalk(file.database(), run, {row}));
        EXPECT_TRUE(messages.allUsed()) << messages.shown().join(QLatin1Char('\n')).toStdString();
        // The carried-period question comes second. value(1) gives an empty string if it was not
        // shown, so the checks below fail instead of reading past the end.
        const QString asked = messages.shown().value(1);
        EXPECT_TRUE(asked.contains(QStringLiteral("15.09.2026")) && asked.contains(newFile)
                    && asked.contains(QStringLiteral("Картофель молодой, ")))
            << asked.toStdString();
        return run;
    };
    // Taken after the batch and the record are set up, so any difference later comes from the
    // walk.
    const QString before = file.dump();
    const DeletionRun kept = remove(MsgAnswer::No);
    EXPECT_FALSE(kept.anythingDeleted);
    EXPECT_TRUE(file.dump() == before);
    const DeletionRun deleted = remove(MsgAnswer::Yes);
    EXPECT_TRUE(deleted.anythingDeleted);
    EXPECT_EQ(file.count(QStringLiteral("select * from storage where id=%1").arg(batch)), 0);
}

// A line deleted in the editor of an approved document is written at once, so it asks there: «Нет»
// leaves the file as it was, «Да» deletes the line.
TEST(CarriedPeriod, DeletingADocumentsLineInItsEditorAsksFirst)
{
    KeptSetting record(QStringLiteral("User"), QStringLiteral("CarriedPeriods"));
    SampleStore file{QDate(2026, 9, 1)};
    const long long product = file.product(QStringLiteral("Картофель молодой"), 3);
    const long long store = file.value(QStringLiteral("select min(IDSS) from STORAGES")).toLongLong();
    const long long batch = file.balanceBatch(product, 12, 45, QDate(2026, 12, 1), QDate(2026, 9, 10), store);
    // The editor works on a document, so the receipt that holds the batch is looked up from the
    // batch's own row.
    const long long receipt = file.value(QStringLiteral("select id_receipt from storage where id=%1").arg(batch)).toLongLong();
    RememberCarriedPeriod(file.path(), QDate(2026, 9, 15), QStringLiteral("новый период.db"));
    StoreDocumentState state;
    state.code = StoreKindReceipt;
    state.documentId = receipt;
    const QString before = file.dump();
    {
        ScriptedMessages messages;
        messages.expect(QStringLiteral("перенесены в новую базу данных"), MsgAnswer::No);
        // Refusal is reported as -1, which differs from a count of deleted rows.
        EXPECT_EQ(LineOperations::deleteRows(file.database(), state, {{batch, 0}}), -1);
        EXPECT_TRUE(messages.allUsed()) << messages.shown().join(QLatin1Char('\n')).toStdString();
        // Here the carried-period question is the first and only message; the script expects no
        // ordinary deletion question before it.
        EXPECT_TRUE(messages.shown().value(0).contains(QStringLiteral("Картофель молодой, "))) << messages.shown().value(0).toStdString();
    }
    EXPECT_TRUE(file.dump() == before);
    {
        ScriptedMessages messages;
        messages.expect(QStringLiteral("перенесены в новую базу данных"), MsgAnswer::Yes);
        // The same call, now agreed to, returns the number of lines deleted.
        EXPECT_EQ(LineOperations::deleteRows(file.database(), state, {{batch, 0}}), 1);
        EXPECT_TRUE(messages.allUsed());
    }
    EXPECT_EQ(file.count(QStringLiteral("select * from storage where id=%1").arg(batch)), 0);
}
