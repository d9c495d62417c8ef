// A day whose eater counts changed after its menu-requirement was approved, issued again through the
// menu-requirement window and the store document editor, on the sample documents' store: the
// menu-requirement keeps its one expense, whose lines are replaced, and the user is shown per product
// what it issued before and after.
#include "support/FullDisk.h"
#include "support/ScriptedMessages.h"
#include "store/menureq/SampleStore.h"
#include "support/WhenModal.h"
#include "support/MenuWindows.h"

#include "data/common/AppState.h"
#include "menus/MenuReqWindow.h"
#include "platform/core/Folders.h"
#include "platform/core/StopPoint.h"
#include "platform/db/Database.h"
#include "platform/db/JetValue.h"
#include "platform/db/Recordset.h"
#include "dialogs/FieldPanel.h"
#include "store/ShortageReportDialog.h"
#include "store/StoreWindowRegistration.h"
#include "store/StoreDocumentWindow.h"
#include "logic/stock/ShortageReport.h"
#include "logic/stock/StoreDocumentHooks.h"
#include "logic/stock/menureq/MenuRequirementRoutines.h"
#include "logic/stock/menureq/MenuRequirementWork.h"
#include "support/DiskBytes.h"

#include <QAction>
#include <QFileInfo>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QPointer>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>
#include <QToolBar>
#include <gtest/gtest.h>
#include <functional>
#include <cmath>
#include <cstring>
#include <optional>
#include <csignal>
#include <sys/resource.h>
#include <map>

namespace {

class MenuReqReissue : public ::testing::Test {
protected:
    const StoreDocumentHooks hooksBefore = storeDocumentHooks();
    SampleStore file{QDate(2026, 9, 1)};
    std::vector<ReportTable> tables;
    std::vector<ShortageReport> shortages;

    void SetUp() override
    {
        RegisterMenuRequirementRoutines();
        RegisterStoreDocumentEditor();
        reportTableWindow() = [this](const ReportTable& table) { tables.push_back(table); };
        shortageReportViewer() = [this](const ShortageReport& report) { shortages.push_back(report); };
    }
    void TearDown() override
    {
        reportTableWindow() = nullptr;
        shortageReportViewer() = nullptr;
        storeDocumentHooks() = hooksBefore;
        dropPendingModalHandlers();
    }

    // Every expense line: the document's number, status and total, the batch, quantity and the batch's
    // price, the eater type.
    QString expenseLines()
    {
        QString text;
        auto rs = file.database().openRecordset(
            QStringLiteral("select d.id, d.[№docum], d.status, d.[SUM], e.id_storage, e.quantity, s.cost, e.id_type_eating from "
                           "(expence_docum as d left join expense as e on e.id_expence_docum=d.id) left join storage as s on "
                           "s.id=e.id_storage order by d.id, e.id_storage, e.id_type_eating"),
            db::RecordsetType::Snapshot);
        for (; !rs->eof(); rs->moveNext())
            text += QStringLiteral("%1 № %2|%3|%4|batch %5|%6|%7|%8\n")
                        .arg(rs->value(0).toLongLong())
                        .arg(rs->value(1).toString(), rs->value(2).toString())
                        .arg(rs->value(3).toDouble(), 0, 'f', 2)
                        .arg(rs->value(4).toLongLong())
                        .arg(rs->value(5).toDouble(), 0, 'f', 3)
                        .arg(rs->value(6).toDouble(), 0, 'f', 2)
                        .arg(rs->value(7).toLongLong());
        return text;
    }

    QByteArray bytes() { return DatabaseBytesOnDisk(file.path()); }

    // Fewer eaters came than the approved day counted.
    void fewerEaters()
    {
        file.exec(QStringLiteral("update quantity_eating set quantity=quantity-1 where quantity>1 and id_day_menu_point in (select id "
                                 "from day_menu_point where id_day_menu=%1)")
                      .arg(file.dayMenuId));
    }

    // The store document editor opened next gets OK pressed; `shown` tells that it opened.
    static void okInNextEditor(bool& shown)
    {
        whenModal<StoreDocumentWindow>([&shown](StoreDocumentWindow* editor) {
            shown = true;
            QTest::mouseClick(editor->okButton(), Qt::LeftButton);
            if (editor->isVisible())
                editor->done(QDialog::Rejected);   // OK refused: the test fails after, it does not wait
        });
    }

    // The menu-requirement window of the sample day, its work copy computed anew from the day menu.
    QPointer<MenuReqWindow> recomputedWindow()
    {
        AppState& app = appState();
        app.currentDayMenuId = file.dayMenuId;
        app.currentRecordId = file.savedMenuReqId;
        currentMenuReqId() = MenuRequirementWork(file.database()).load(file.dayMenuId, file.savedMenuReqId);
        QPointer<MenuReqWindow> window = new MenuReqWindow;
        window->show();
        window->refreshOnActivation();
        ScriptedMessages messages;
        messages.expect(QStringLiteral("Создать заново меню-требование по меню на день?"), MsgAnswer::Yes);
        window->toolbar()->findChild<QAction*>(QStringLiteral("keyOtm"))->trigger();
        EXPECT_TRUE(messages.allUsed());
        return window;
    }

    // What an expense issues per product, in grams.
    std::map<long long, double> issuedGrams(long long expense)
    {
        std::map<long long, double> grams;
        auto rs = file.database().openRecordset(QStringLiteral("select s.id_product, e.quantity*u.koef from (expense as e inner join storage "
                                                               "as s on s.id=e.id_storage) inner join ed_izmer as u on u.id=s.id_ed_izmer "
                                                               "where e.id_expence_docum=%1")
                                                    .arg(expense),
                                                db::RecordsetType::Snapshot);
        for (; !rs->eof(); rs->moveNext())
            grams[rs->value(0).toLongLong()] += rs->value(1).toDouble();
        return grams;
    }
};

// One figure for a product's need of a day, wherever the program shows or issues it: the
// menu-requirement window's «Нехватка продуктов», the expense its save issues with the table of what
// the store lacks, and the expense issued anew after a receipt is moved to an earlier day, after an
// eater count changes and after the expense is made a draft and approved again. The product is counted
// in hundredths of a kilogram and shared among several eater types, on the sample documents' store.
class MenuReqOneNeed : public MenuReqReissue {
protected:
    long long product = 0;
    QString productName;

    void SetUp() override
    {
        MenuReqReissue::SetUp();
        // The sample write-off of what the expense left goes: the batches keep it.
        file.exec(QStringLiteral("delete * from spisanie_point"));
        file.exec(QStringLiteral("delete * from spisanie"));
    }

    // A product counted in hundredths of a kilogram, needed by more than one eater type (more than the
    // 0,3 kg the store is left with, less than 4 kg), whose saved lines are the shares of its need
    // rounded once: they add up to a figure in hundredths.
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
            EXPECT_NEAR(once, sum, 1e-9) << id;
            EXPECT_NEAR(typesRounded, sum, 1e-9) << id;
            // A need the later batch of 5 kg below covers.
            if (types.size() > 1 && sum > 0.3 && sum < 4 && file.count(QStringLiteral("select id from storage where id_product=%1").arg(id)) == 1) {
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

    // «Сохранить меню-требование» with «Да» to every question: the expense is issued and approved in the
    // store document editor.
    void saveAndIssue(MenuReqWindow& window)
    {
        ScriptedMessages messages;
        messages.refuseUnexpected().answerBeyondScript(QStringLiteral("Выполнить расход?"), MsgAnswer::Yes);
        messages.answerBeyondScript(QStringLiteral("которых либо нет на складе"), MsgAnswer::Yes);
        bool editorShown = false;
        okInNextEditor(editorShown);
        window.toolbar()->findChild<QAction*>(QStringLiteral("keySav"))->trigger();
        EXPECT_TRUE(editorShown);
        EXPECT_EQ(file.value(QStringLiteral("select status from expence_docum where id=%1").arg(file.expenseId)).toInt(), -1)
            << messages.shown().join(QLatin1Char('\n')).toStdString();
    }
};

} // namespace

TEST_F(MenuReqReissue, AChangedDayIsIssuedAnewIntoItsOneExpense)
{
    const long long dayMenu = file.dayMenuId;
    const long long saved = file.savedMenuReqId;
    const long long expense = file.expenseId;
    ASSERT_GT(expense, 0);
    ASSERT_EQ(file.value(QStringLiteral("select status from expence_docum where id=%1").arg(expense), QStringLiteral("status")).toInt(), -1);
    const long long expensesBefore = file.count(QStringLiteral("select * from expence_docum"));
    const std::map<long long, double> before = issuedGrams(expense);
    const QString linesBefore = expenseLines();

    fewerEaters();
    QPointer<MenuReqWindow> window = recomputedWindow();
    ASSERT_TRUE(window);

    // "Сохранить меню-требование": the expense is issued and shown in the editor, whose OK approves it.
    ScriptedMessages messages;
    messages.expect(QStringLiteral("Выполнить расход?"), MsgAnswer::Yes);
    messages.expect(QStringLiteral("Выполнить расход?"), MsgAnswer::Yes);
    bool editorShown = false;
    okInNextEditor(editorShown);
    window->toolbar()->findChild<QAction*>(QStringLiteral("keySav"))->trigger();
    EXPECT_TRUE(editorShown);
    EXPECT_TRUE(shortages.empty());
    EXPECT_TRUE(messages.allUsed()) << messages.shown().join(QLatin1Char('\n')).toStdString();
    if (window)
        window->close();

    // No second expense: the menu-requirement's own one was issued anew and approved again.
    EXPECT_EQ(file.count(QStringLiteral("select * from expence_docum")), expensesBefore);
    EXPECT_EQ(file.count(QStringLiteral("select * from expence_docum where status=-1")), 1);
    EXPECT_EQ(file.value(QStringLiteral("select id_ex from menutr where idm=%1").arg(saved), QStringLiteral("id_ex")).toLongLong(), expense);
    EXPECT_EQ(file.value(QStringLiteral("select status from expence_docum where id=%1").arg(expense), QStringLiteral("status")).toInt(), -1);
    EXPECT_EQ(file.count(QStringLiteral("select * from menutr as m inner join menutm as t on t.idm=m.idm where t.id_day_menu=%1").arg(dayMenu)),
              1);
    const QString linesAfter = expenseLines();
    EXPECT_NE(linesAfter, linesBefore);
    // Fewer eaters take no more of any product, and the expense costs what its lines cost.
    const std::map<long long, double> after = issuedGrams(expense);
    EXPECT_EQ(after.size(), before.size());
    for (const auto& [product, grams] : after)
        EXPECT_LE(grams, before.count(product) ? before.at(product) + 1e-6 : 0.0) << product;
    EXPECT_NEAR(file.value(QStringLiteral("select [SUM] from expence_docum where id=%1").arg(expense), QStringLiteral("SUM")).toDouble(),
                file.value(QStringLiteral("select sum(e.quantity*s.cost) as t from expense as e, storage as s where s.id=e.id_storage and "
                                          "e.id_expence_docum=%1")
                               .arg(expense),
                           QStringLiteral("t"))
                    .toDouble(),
                0.006);
    // The user was shown the expense, and per product what it issued before and after.
    int changed = 0;
    for (const auto& [product, grams] : before)
        if (std::abs(after.count(product) ? after.at(product) - grams : grams) > 1e-6)
            ++changed;
    ASSERT_GT(changed, 0);
    ASSERT_FALSE(tables.empty());
    const ReportTable& table = tables.front();
    EXPECT_EQ(table.rows.size(), changed);
    const QString document = StoreDocumentName(file.database(), 22, expense);
    for (const QStringList& row : table.rows) {
        EXPECT_EQ(row[0], document);
        EXPECT_NE(row[3], row[4]) << row.join(QLatin1Char('|')).toStdString();
    }
}

// "Отмена" in the store document editor the re-issue opens, or closing it, leaves the file byte for byte
// as it was before "Сохранить меню-требование": the approved expense keeps its lines, the
// menu-requirement stays approved; the window then shows the menu-requirement as stored, without the
// mark of a change, its copy computed anew gone with the action the user left.
TEST_F(MenuReqReissue, LeavingTheEditorOfTheReissueLeavesTheFileAsItWas)
{
    const long long expense = file.expenseId;
    const QString linesBefore = expenseLines();
    fewerEaters();
    QPointer<MenuReqWindow> window = recomputedWindow();
    ASSERT_TRUE(window);
    const auto recompute = [&] {
        ScriptedMessages messages;
        messages.expect(QStringLiteral("Создать заново меню-требование по меню на день?"), MsgAnswer::Yes);
        window->toolbar()->findChild<QAction*>(QStringLiteral("keyOtm"))->trigger();
        EXPECT_TRUE(messages.allUsed());
    };
    const auto lines = [&](const QString& table, const QString& key, long long id) {
        QStringList rows;
        auto rs = file.database().openRecordset(
            QStringLiteral("select id_product, id_type_eating, id_card, kol, kolv from %1 where %2=? order by 1, 2, 3").arg(table, key),
            db::RecordsetType::Snapshot, {id});
        for (; !rs->eof(); rs->moveNext())
            rows << QStringLiteral("%1|%2|%3|%4|%5")
                        .arg(rs->value(0).toString(), rs->value(1).toString(), rs->value(2).toString(), rs->value(3).toString(),
                             rs->value(4).toString());
        return rows;
    };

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
        if (!window->changeState().marked())
            recompute();
        ASSERT_TRUE(window->changeState().marked());
        const QString dump = file.dump();
        const QByteArray before = bytes();
        tables.clear();
        ScriptedMessages messages;
        messages.expect(QStringLiteral("Выполнить расход?"), MsgAnswer::Yes);
        messages.expect(QStringLiteral("Расход не выполнен"), MsgAnswer::Ok);
        bool editorShown = false;
        whenModal<StoreDocumentWindow>([&](StoreDocumentWindow* editor) {
            editorShown = true;
            // The editor shows the expense issued anew, not yet approved.
            EXPECT_EQ(file.value(QStringLiteral("select status from expence_docum where id=%1").arg(expense), QStringLiteral("status")).toInt(), 0);
            way.leave(editor);
            if (editor->isVisible())
                editor->done(QDialog::Rejected);
        });
        window->toolbar()->findChild<QAction*>(QStringLiteral("keySav"))->trigger();
        EXPECT_TRUE(editorShown);
        EXPECT_TRUE(messages.allUsed()) << messages.shown().join(QLatin1Char('\n')).toStdString();
        ASSERT_TRUE(window);
        EXPECT_TRUE(window->isVisible());
        EXPECT_TRUE(expenseLines() == linesBefore);
        EXPECT_EQ(file.value(QStringLiteral("select status from expence_docum where id=%1").arg(expense), QStringLiteral("status")).toInt(), -1);
        EXPECT_EQ(file.value(QStringLiteral("select status from menutr where idm=%1").arg(file.savedMenuReqId), QStringLiteral("status")).toInt(), -1);
        EXPECT_TRUE(file.dump() == dump);
        EXPECT_TRUE(bytes() == before);
        // Then the window reads the menu-requirement as stored.
        for (int i = 0; i < 3; ++i)
            QApplication::processEvents();
        ASSERT_TRUE(window);
        EXPECT_FALSE(window->changeState().marked());
        EXPECT_FALSE(window->windowTitle().endsWith(QStringLiteral("*"))) << window->windowTitle().toStdString();
        EXPECT_EQ(window->savedId(), file.savedMenuReqId);
        EXPECT_EQ(lines(QStringLiteral("menutr_point1"), QStringLiteral("idm1"), window->workId()),
                  lines(QStringLiteral("menutr_point"), QStringLiteral("idm"), file.savedMenuReqId));
        EXPECT_TRUE(expenseLines() == linesBefore);
    }
    recompute();

    // Saved again and approved in the editor, the day is issued anew into its one expense. Up to the
    // editor's OK, a kill would leave the day as it was: the mark the next start of the file reads says
    // so, and only that.
    const auto marked = [] {
        QStringList texts;
        const QDir data(Folders::dataFolder());
        for (const QString& name : data.entryList({QStringLiteral(".action.*.unfinished")}, QDir::Files | QDir::Hidden)) {
            QFile marker(data.filePath(name));
            if (marker.open(QIODevice::ReadOnly))
                texts << QString::fromUtf8(marker.readAll()).section(QLatin1Char('\n'), 0, 1);
        }
        return texts;
    };
    QList<QStringList> markedAtEachQuestion;
    ScriptedMessages messages;
    messages.whileShown([&](const QString&) { markedAtEachQuestion << marked(); });
    messages.expect(QStringLiteral("Выполнить расход?"), MsgAnswer::Yes);
    messages.expect(QStringLiteral("Выполнить расход?"), MsgAnswer::Yes);
    whenModal<StoreDocumentWindow>([&](StoreDocumentWindow* editor) {
        QTest::mouseClick(editor->okButton(), Qt::LeftButton);
        if (editor->isVisible())
            editor->done(QDialog::Rejected);
    });
    window->toolbar()->findChild<QAction*>(QStringLiteral("keySav"))->trigger();
    EXPECT_TRUE(messages.allUsed()) << messages.shown().join(QLatin1Char('\n')).toStdString();
    if (window)
        window->close();
    EXPECT_EQ(file.count(QStringLiteral("select * from expence_docum where status=-1")), 1);
    EXPECT_EQ(file.value(QStringLiteral("select status from expence_docum where id=%1").arg(expense), QStringLiteral("status")).toInt(), -1);
    EXPECT_NE(expenseLines(), linesBefore);
    ASSERT_EQ(markedAtEachQuestion.size(), 2);
    // The question of the menu-requirement comes before anything is written; the editor's comes inside the
    // issue, before its OK is stored.
    EXPECT_TRUE(markedAtEachQuestion.at(0).isEmpty()) << markedAtEachQuestion.at(0).join('|').toStdString();
    EXPECT_EQ(markedAtEachQuestion.at(1),
              QStringList{QStringLiteral("выполнение расхода по меню-требованию на %1\nменю-требование и его расход остались такими, какими "
                                         "были до сохранения: расход выполнен со своими прежними строками, остатки на складе — прежними")
                              .arg(file.value(QStringLiteral("select ddate from day_menu where id=%1").arg(file.dayMenuId), QStringLiteral("ddate"))
                                       .toDate()
                                       .toString(QStringLiteral("dd.MM.yyyy")))});
    EXPECT_TRUE(marked().isEmpty());
}

// The disk is full when the re-issue is committed (after the editor's OK): the program does not end.
// The whole action is undone, the user is told the file and the cause and what stayed, and the window
// answers: saved again with room on the disk, the day is issued anew.
TEST_F(MenuReqReissue, AReissueWhoseCommitTheFullDiskRefusesIsUndoneToldAndTheWindowGoesOn)
{
    const long long expense = file.expenseId;
    const QString linesBefore = expenseLines();
    fewerEaters();
    QPointer<MenuReqWindow> window = recomputedWindow();
    ASSERT_TRUE(window);
    const QString dump = file.dump();
    const QString path = file.path();

    std::optional<FullDisk> full;
    ScriptedMessages messages;
    messages.expect(QStringLiteral("Выполнить расход?"), MsgAnswer::Yes);
    messages.expect(QStringLiteral("Выполнить расход?"), MsgAnswer::Yes);
    messages.expect(QStringLiteral("Действие не выполнено"), MsgAnswer::Ok);
    bool editorShown = false;
    whenModal<StoreDocumentWindow>([&](StoreDocumentWindow* editor) {
        editorShown = true;
        QTest::mouseClick(editor->okButton(), Qt::LeftButton);
        if (editor->isVisible())
            editor->done(QDialog::Rejected);
        // The editor's OK is written inside the action; from now on the disk holds no more.
        full.emplace(FullDisk::beyond(path));
    });
    window->toolbar()->findChild<QAction*>(QStringLiteral("keySav"))->trigger();
    full.reset();
    EXPECT_TRUE(editorShown);
    EXPECT_TRUE(messages.allUsed()) << messages.shown().join(QLatin1Char('\n')).toStdString();
    ASSERT_EQ(messages.shown().size(), 3) << messages.shown().join(QLatin1Char('\n')).toStdString();
    const QString told = messages.shown().back();
    EXPECT_TRUE(told.startsWith(QStringLiteral("Действие не выполнено: ошибка при работе с базой данных «%1». На диске недостаточно места: "
                                               "освободите место на диске с базой данных (папка %2)")
                                    .arg(QDir::toNativeSeparators(path), QDir::toNativeSeparators(QFileInfo(path).absolutePath()))))
        << told.toStdString();
    EXPECT_TRUE(told.endsWith(QStringLiteral("Меню-требование и его расход остались такими, какими были до сохранения."))) << told.toStdString();
    EXPECT_EQ(messages.requests().back().icon, MsgIcon::Error);
    ASSERT_TRUE(window);
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(file.db().transactionLevel(), 0);
    EXPECT_TRUE(expenseLines() == linesBefore);
    EXPECT_EQ(file.value(QStringLiteral("select status from expence_docum where id=%1").arg(expense), QStringLiteral("status")).toInt(), -1);
    EXPECT_TRUE(file.dump() == dump);

    ScriptedMessages again;
    again.expect(QStringLiteral("Выполнить расход?"), MsgAnswer::Yes);
    again.expect(QStringLiteral("Выполнить расход?"), MsgAnswer::Yes);
    bool shownAgain = false;
    okInNextEditor(shownAgain);
    window->toolbar()->findChild<QAction*>(QStringLiteral("keySav"))->trigger();
    EXPECT_TRUE(shownAgain);
    EXPECT_TRUE(again.allUsed()) << again.shown().join(QLatin1Char('\n')).toStdString();
    if (window)
        window->close();
    EXPECT_NE(expenseLines(), linesBefore);
    EXPECT_EQ(file.value(QStringLiteral("select status from expence_docum where id=%1").arg(expense), QStringLiteral("status")).toInt(), -1);
}

// The window's work copy is emptied as the window closes after a stored re-issue. A disk that has room
// for the re-issue's commit but none left for that emptying's is told, naming the file and the cause;
// what was stored stays, and the start of the program empties what the copy left.
using MenuRequirementWorkCopy = MenuReqReissue;

std::optional<FullDisk>& fullAfterTheStoredAction()
{
    static std::optional<FullDisk> full;
    return full;
}

TEST_F(MenuRequirementWorkCopy, AClearingTheDiskRefusesIsToldAndTheStoredReissueStays)
{
    const long long expense = file.expenseId;
    const QString linesBefore = expenseLines();
    fewerEaters();
    QPointer<MenuReqWindow> window = recomputedWindow();
    ASSERT_TRUE(window);
    const QString path = file.path();
    // From the instant the re-issue is stored, the disk holds no more.
    SetStopPointHook([](const char* step) {
        if (!fullAfterTheStoredAction() && std::strcmp(step, "action-committed") == 0)
            fullAfterTheStoredAction().emplace(1024);
    });
    ScriptedMessages messages;
    messages.refuseUnexpected()
        .expect(QStringLiteral("Выполнить расход?"), MsgAnswer::Yes)
        .expect(QStringLiteral("Выполнить расход?"), MsgAnswer::Yes)
        .expect(QStringLiteral("Рабочие таблицы меню-требования"), MsgAnswer::Ok);
    bool shown = false;
    okInNextEditor(shown);
    window->toolbar()->findChild<QAction*>(QStringLiteral("keySav"))->trigger();
    SetStopPointHook(nullptr);
    const bool diskFilled = fullAfterTheStoredAction().has_value();
    fullAfterTheStoredAction().reset();
    ASSERT_TRUE(shown);
    ASSERT_TRUE(diskFilled);
    EXPECT_TRUE(messages.allUsed()) << messages.shown().join(QLatin1Char('\n')).toStdString();
    ASSERT_EQ(messages.shown().size(), 3) << messages.shown().join(QLatin1Char('\n')).toStdString();
    const QString told = messages.shown().back();
    EXPECT_TRUE(told.startsWith(QStringLiteral("Рабочие таблицы меню-требования в базе данных «%1» не очищены. На диске недостаточно места")
                                    .arg(QDir::toNativeSeparators(path))))
        << told.toStdString();
    EXPECT_EQ(messages.requests().back().icon, MsgIcon::Warning);
    EXPECT_EQ(file.db().transactionLevel(), 0);
    // The re-issue stays stored.
    EXPECT_NE(expenseLines(), linesBefore);
    EXPECT_EQ(file.value(QStringLiteral("select status from expence_docum where id=%1").arg(expense), QStringLiteral("status")).toInt(), -1);
    if (window)
        window->close();
}

// Every way the window saves an issued day as a draft («Нет» to «Выполнить расход?» of «Сохранить
// меню-требование» and of «Сохранить и закрыть», «Да» to saving the changes on closing) takes back its
// expense: it first asks the day menu's question, naming what becomes a draft and saying the products
// return to the store. «Нет» leaves the file byte for byte and the window open with its changes; «Да»
// makes the day menu, the menu-requirement and the expense drafts.
TEST_F(MenuReqReissue, SavingAnIssuedDayAsADraftAsksFirst)
{
    const long long expense = file.expenseId;
    fewerEaters();
    QPointer<MenuReqWindow> window = recomputedWindow();
    ASSERT_TRUE(window);
    ASSERT_EQ(file.value(QStringLiteral("select status from day_menu where id=%1").arg(file.dayMenuId), QStringLiteral("status")).toInt(), -1);
    const QString dump = file.dump();
    const QByteArray before = bytes();
    const QString takeBack = QStringLiteral("Меню на день станет черновиком, и будет отменено выполнение документов: ");
    const QString named = StoreDocumentName(file.database(), 22, expense);

    struct Way {
        const char* name;
        QString question;
        MsgAnswer answer;
        std::function<void(MenuReqWindow*)> press;
    };
    const Way ways[] = {
        {"Сохранить меню-требование", QStringLiteral("Выполнить расход?"), MsgAnswer::No,
         [](MenuReqWindow* w) { w->toolbar()->findChild<QAction*>(QStringLiteral("keySav"))->trigger(); }},
        {"Сохранить и закрыть", QStringLiteral("Выполнить расход?"), MsgAnswer::No, [](MenuReqWindow* w) { w->saveAndClose(); }},
        {"closing with changes", QStringLiteral("Были внесены изменения"), MsgAnswer::Yes, [](MenuReqWindow* w) { w->close(); }},
    };
    for (const Way& way : ways) {
        SCOPED_TRACE(way.name);
        ScriptedMessages messages;
        messages.refuseUnexpected();
        messages.expect(way.question, way.answer);
        messages.expect(takeBack, MsgAnswer::No);
        way.press(window);
        QApplication::processEvents();
        EXPECT_TRUE(messages.allUsed()) << messages.shown().join(QLatin1Char('\n')).toStdString();
        ASSERT_GE(messages.shown().size(), 2);
        EXPECT_TRUE(messages.shown().at(1).contains(named)) << messages.shown().at(1).toStdString();
        EXPECT_TRUE(messages.shown().at(1).contains(QStringLiteral("Продукты, выданные по ним, вернутся на склад. Продолжить?")));
        ASSERT_TRUE(window);
        EXPECT_TRUE(window->isVisible());
        EXPECT_TRUE(window->windowTitle().endsWith(QLatin1Char('*'))) << window->windowTitle().toStdString();
        EXPECT_TRUE(file.dump() == dump);
        EXPECT_TRUE(bytes() == before);
    }

    // The expense's own editor: «Нет» to executing it asks the same before the day becomes a draft.
    {
        PresetStoreDocument(22, expense);
        StoreDocumentWindow editor;
        ASSERT_TRUE(editor.loaded());
        editor.show();
        ScriptedMessages messages;
        messages.refuseUnexpected();
        messages.expect(QStringLiteral("Выполнить расход? \"Да\""), MsgAnswer::No);
        messages.expect(takeBack, MsgAnswer::No);
        editor.okCommand();
        EXPECT_TRUE(messages.allUsed()) << messages.shown().join(QLatin1Char('\n')).toStdString();
        EXPECT_TRUE(editor.isVisible());
        EXPECT_TRUE(file.dump() == dump);
        EXPECT_TRUE(bytes() == before);
    }

    // «Да»: the day is taken back whole.
    ScriptedMessages messages;
    messages.refuseUnexpected();
    messages.expect(QStringLiteral("Выполнить расход?"), MsgAnswer::No);
    messages.expect(takeBack, MsgAnswer::Yes);
    window->toolbar()->findChild<QAction*>(QStringLiteral("keySav"))->trigger();
    EXPECT_TRUE(messages.allUsed()) << messages.shown().join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(file.value(QStringLiteral("select status from expence_docum where id=%1").arg(expense), QStringLiteral("status")).toInt(), 0);
    EXPECT_EQ(file.value(QStringLiteral("select status from menutr where idm=%1").arg(file.savedMenuReqId), QStringLiteral("status")).toInt(), 0);
    EXPECT_EQ(file.value(QStringLiteral("select status from day_menu where id=%1").arg(file.dayMenuId), QStringLiteral("status")).toInt(), 0);
    // A draft saved again has nothing left to take back: no question.
    messages.expect(QStringLiteral("Выполнить расход?"), MsgAnswer::No);
    window->toolbar()->findChild<QAction*>(QStringLiteral("keySav"))->trigger();
    EXPECT_TRUE(messages.allUsed()) << messages.shown().join(QLatin1Char('\n')).toStdString();
    if (window) {
        ScriptedMessages closing;
        closing.refuseUnexpected().answerBeyondScript(QStringLiteral("не утверждено"), MsgAnswer::No);
        window->close();
    }
}

// A second menu-requirement for a day whose menu-requirement is approved: "Сохранить" and "Да" to the
// issue, or leaving the window and agreeing to approve it, refuse it before anything is written,
// naming the approved documents and saying what to do; the approved menu-requirement and its expense
// stay as they were, and no second expense is made.
TEST_F(MenuReqReissue, ASecondMenuRequirementForADayIsRefusedNamingTheApprovedOne)
{
    AppState& app = appState();
    app.currentDayMenuId = file.dayMenuId;
    app.currentRecordId = 0;
    currentMenuReqId() = MenuRequirementWork(file.database()).compute(file.dayMenuId);
    QPointer<MenuReqWindow> window = new MenuReqWindow;
    window->show();
    window->refreshOnActivation();
    const QString dump = file.dump();
    const QString linesBefore = expenseLines();
    const long long expensesBefore = file.count(QStringLiteral("select * from expence_docum"));
    const QString approvedName = file.value(QStringLiteral("select nom_m from menutr where idm=%1").arg(file.savedMenuReqId),
                                            QStringLiteral("nom_m")).toString().trimmed();
    {
        ScriptedMessages messages;
        messages.expect(QStringLiteral("Выполнить расход?"), MsgAnswer::Yes);
        messages.expect(QStringLiteral("Расход не выполнен: на этот день уже выполнены документы: Меню-требование № ") + approvedName,
                        MsgAnswer::Ok);
        bool editorShown = false;
        whenModal<StoreDocumentWindow>([&](StoreDocumentWindow* editor) {
            editorShown = true;
            editor->done(QDialog::Rejected);
        });
        window->toolbar()->findChild<QAction*>(QStringLiteral("keySav"))->trigger();
        EXPECT_FALSE(editorShown);
        EXPECT_TRUE(messages.allUsed()) << messages.shown().join(QLatin1Char('\n')).toStdString();
        ASSERT_EQ(messages.shown().size(), 2);
        const QString refusal = messages.shown().at(1);
        EXPECT_TRUE(refusal.contains(StoreDocumentName(file.database(), 22, file.expenseId))) << refusal.toStdString();
        EXPECT_TRUE(refusal.contains(QStringLiteral("сохраните как черновик"))) << refusal.toStdString();
    }
    ASSERT_TRUE(window);
    EXPECT_TRUE(window->isVisible());
    EXPECT_TRUE(file.dump() == dump);
    EXPECT_TRUE(expenseLines() == linesBefore);

    // Leaving the window and agreeing to approve it is refused the same way: nothing of it is written.
    {
        ScriptedMessages messages;
        messages.expect(QStringLiteral("Утвердить меню-требование и выполнить расход?"), MsgAnswer::Yes);
        messages.expect(QStringLiteral("Расход не выполнен: на этот день уже выполнены документы"), MsgAnswer::Ok);
        window->close();
        EXPECT_TRUE(messages.allUsed()) << messages.shown().join(QLatin1Char('\n')).toStdString();
    }
    EXPECT_EQ(file.count(QStringLiteral("select * from menutr as m inner join menutm as t on t.idm=m.idm where t.id_day_menu=%1")
                             .arg(file.dayMenuId)),
              1);
    EXPECT_EQ(file.count(QStringLiteral("select * from menutr where status=-1")), 1);
    EXPECT_EQ(file.value(QStringLiteral("select status from menutr where idm=%1").arg(file.savedMenuReqId), QStringLiteral("status")).toInt(),
              -1);
    EXPECT_EQ(file.count(QStringLiteral("select * from expence_docum where status=-1")), 1);
    EXPECT_EQ(file.value(QStringLiteral("select status from expence_docum where id=%1").arg(file.expenseId), QStringLiteral("status")).toInt(),
              -1);
    EXPECT_TRUE(expenseLines() == linesBefore);
    EXPECT_EQ(file.count(QStringLiteral("select * from expence_docum")), expensesBefore);
    if (window)
        delete window.data();
}

TEST_F(MenuReqOneNeed, TheNeedIsOneFigureInTheCheckTheIssueItsShortagesAndEveryReissue)
{
    chooseProduct();
    // The store holds less of it than the day needs.
    const long long batch = file.value(QStringLiteral("select id from storage where id_product=%1").arg(product)).toLongLong();
    file.exec(QStringLiteral("update storage set quantity=0.3 where id=%1").arg(batch));

    QPointer<MenuReqWindow> window = recomputedWindow();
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
        PresetStoreDocument(24, later);
        StoreDocumentWindow editor;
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
        PresetStoreDocument(22, file.expenseId);
        StoreDocumentWindow editor;
        ASSERT_TRUE(editor.loaded());
        editor.show();
        ScriptedMessages messages;
        messages.refuseUnexpected().answerBeyondScript(QStringLiteral("Выполнить расход?"), answer);
        messages.answerBeyondScript(QStringLiteral("Изменения этого документа затрагивают"), MsgAnswer::Yes);
        messages.answerBeyondScript(QStringLiteral("Меню на день станет черновиком"), MsgAnswer::Yes);
        editor.okCommand();
        EXPECT_EQ(file.value(QStringLiteral("select status from expence_docum where id=%1").arg(file.expenseId)).toInt(),
                  answer == MsgAnswer::Yes ? -1 : 0)
            << messages.shown().join(QLatin1Char('\n')).toStdString();
    }
    EXPECT_EQ(issued().toStdString(), checked.toStdString()) << "made a draft and approved again";
}
