// The write-off of expired stock that «Да» to the question makes is shown in the store document editor
// as a document not yet kept: «Отмена» there (with «Нет» to keeping it) takes it out again, so every
// table holds what it held before the question; OK keeps it approved. On the sample documents' store.
#include "support/ScriptedMessages.h"
#include "store/menureq/SampleStore.h"
#include "support/WhenModal.h"

#include "data/common/AppState.h"
#include "data/common/WindowCodes.h"
#include "logic/lists/editing/ListEditing.h"
#include "logic/stock/StoreDocumentHooks.h"
#include "logic/stock/menureq/MenuRequirementRoutines.h"
#include "platform/core/Settings.h"
#include "store/StoreDocumentWindow.h"
#include "store/StoreWindowRegistration.h"
#include "support/KeptSetting.h"

#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>
#include <functional>

namespace {

class ExpiredWriteOffWindow : public ::testing::Test {
protected:
    const StoreDocumentHooks hooksBefore = storeDocumentHooks();
    const ListEditingHooks listHooksBefore = listEditingHooks();
    KeptSetting asked{QStringLiteral("User"), QStringLiteral("ExpiredStockAsked")};
    SampleStore file{QDate(2026, 9, 1)};
    const QDate day{2026, 9, 2};
    long long batch = 0;

    void SetUp() override
    {
        RegisterMenuRequirementRoutines();
        RegisterStoreDocumentEditor();
        InstallListEditing();
        // The automatic write-off is on, as a new file has it.
        file.exec(QStringLiteral("update inf set AvtSpis=0"));
        // Cottage cheese received in August whose use-by date passed on 25.08.
        const long long product = file.product(QStringLiteral("Творог"), 4);
        const long long receipt = file.receipt(QStringLiteral("81"), QDate(2026, 8, 20), true);
        batch = file.batch(receipt, product, 2.5, 300, QDate(2026, 8, 25),
                           file.value(QStringLiteral("select min(IDSS) from STORAGES")).toLongLong());
    }
    void TearDown() override
    {
        storeDocumentHooks() = hooksBefore;
        listEditingHooks() = listHooksBefore;
        dropPendingModalHandlers();
    }

    // The question answered «Да» and the editor it opens left by `leave`.
    void offer(const std::function<void(StoreDocumentWindow*)>& leave, bool& shown)
    {
        SaveSetting(QStringLiteral("User"), QStringLiteral("ExpiredStockAsked"), QString());
        whenModal<StoreDocumentWindow>([&](StoreDocumentWindow* editor) {
            shown = true;
            // The write-off shown is the one the answer made, of the expired batch.
            EXPECT_EQ(file.count(QStringLiteral("select * from spisanie_point where id_storage=%1").arg(batch)), 1);
            leave(editor);
            if (editor->isVisible())
                editor->done(QDialog::Rejected);
        });
        OfferExpiredStockWriteOff(KindDayMenus, day);
    }
};

} // namespace

TEST_F(ExpiredWriteOffWindow, CancelInTheEditorTakesTheWriteOffOutAndOkKeepsIt)
{
    const QString before = file.dump();
    const long long writeOffs = file.count(QStringLiteral("select * from spisanie"));
    struct Leave {
        const char* name;
        std::function<void(StoreDocumentWindow*)> leave;
    };
    const Leave ways[] = {
        {"Отмена", [](StoreDocumentWindow* editor) { QTest::mouseClick(editor->cancelButton(), Qt::LeftButton); }},
        {"closing the editor", [](StoreDocumentWindow* editor) { editor->close(); }},
    };
    for (const Leave& way : ways) {
        SCOPED_TRACE(way.name);
        ScriptedMessages messages;
        messages.refuseUnexpected();
        messages.expect(QStringLiteral("вышел срок годности"), MsgAnswer::Yes);
        messages.expect(QStringLiteral("Сохранить изменения?"), MsgAnswer::No);
        bool shown = false;
        offer(way.leave, shown);
        EXPECT_TRUE(shown);
        EXPECT_TRUE(messages.allUsed()) << messages.shown().join(QLatin1Char('\n')).toStdString();
        EXPECT_EQ(file.count(QStringLiteral("select * from spisanie")), writeOffs);
        EXPECT_TRUE(file.dump() == before);
    }

    // OK keeps the write-off, approved, with the batch's whole balance.
    ScriptedMessages messages;
    messages.refuseUnexpected().answerBeyondScript(QStringLiteral("Выполнить списание?"), MsgAnswer::Yes);
    messages.expect(QStringLiteral("вышел срок годности"), MsgAnswer::Yes);
    bool shown = false;
    offer([](StoreDocumentWindow* editor) { QTest::mouseClick(editor->okButton(), Qt::LeftButton); }, shown);
    EXPECT_TRUE(shown);
    EXPECT_EQ(file.count(QStringLiteral("select * from spisanie")), writeOffs + 1);
    EXPECT_EQ(file.count(QStringLiteral("select * from spisanie as w inner join spisanie_point as l on l.id_spisanie=w.id where "
                                        "w.status=-1 and l.id_storage=%1 and l.quantity=2.5")
                             .arg(batch)),
              1);
}
