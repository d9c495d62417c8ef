// A short day read on paper: the sample day cut to four dishes, two eater types of different counts,
// a store holding about half of what the day needs and the sugar in two batches at different prices,
// issued through the menu-requirement; then every paper of the day is read per eater type against
// what the file holds of the issue.
#include "OnAShippedDatabase.h"
#include "support/AddRow.h"
#include "support/ScriptedMessages.h"
#include "support/WhenModal.h"

#include "RunningProgram.h"
#include "SampleMenuRequirement.h"
#include "data/common/AppState.h"
#include "data/common/OfficeHelpers.h"
#include "logic/stock/DocumentTotal.h"
#include "logic/stock/menureq/MenuRequirementWork.h"
#include "menus/MenuReqWindow.h"
#include "platform/db/Database.h"
#include "platform/db/Recordset.h"
#include "platform/sheet/Workbook.h"
#include "platform/sheet/Worksheet.h"
#include "printing/menureq/MenuReqPrintParametersDialog.h"
#include "dialogs/ReportParameterDialog.h"
#include "lists/ListWindowWidget.h"
#include "platform/controls/ComboBoxControl.h"
#include "platform/controls/ListViewControl.h"
#include "store/StoreDocumentWindow.h"
#include "shell/MainWindow.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QMdiArea>
#include <QMdiSubWindow>

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMenu>
#include <QTextStream>
#include <QToolButton>
#include <gtest/gtest.h>

#include <cmath>
#include <map>

namespace {

class HalfCoveredDayPapers : public OnAShippedDatabase {
protected:
    static constexpr long long kNursery = 1, kGarden = 2;
    static constexpr int kNurseryEaters = 12, kGardenEaters = 29, kStaffEaters = 5;
    long long staff = 0;

    db::Database* database = nullptr;
    long long dayMenu = 0, saved = 0, expense = 0, sugar = 0;
    std::vector<menureq::FifoLine> written;

    QVariant value(const QString& sql) { return database->openRecordset(sql)->value(0); }

    MenuRequirementWork::IssueResult issue()
    {
        appState().currentDayMenuId = dayMenu;
        MenuRequirementWork work(*database);
        const long long workId = work.compute(dayMenu, true);
        MenuRequirementWork::IssueOptions silent;
        silent.silent = true;
        const MenuRequirementWork::IssueResult issued = work.issue(workId, dayMenu, saved, silent);
        work.clear(workId);
        return issued;
    }

    // The day cut to the dishes of the cards `cards`, counted `kNurseryEaters` and `kGardenEaters`; the
    // store's batches of its products set to about half of what it needs, the sugar in two batches at
    // 78,50 and 81,37; issued anew.
    void prepareAndIssue()
    {
        database = appState().currentDatabase.get();
        ASSERT_NE(database, nullptr);
        dayMenu = value(QStringLiteral("select min(id) from day_menu")).toLongLong();
        saved = value(QStringLiteral("select idm from menutm where id_day_menu=%1").arg(dayMenu)).toLongLong();
        ASSERT_GT(saved, 0);
        sugar = value(QStringLiteral("select id from products where pname='Сахар-песок'")).toLongLong();
        ASSERT_GT(sugar, 0);
        const QString kept = QStringLiteral("(1, 90, 83, 15)");
        database->execute(QStringLiteral("delete from quantity_eating where id_day_menu_point in (select id from day_menu_point where "
                                         "id_day_menu=%1 and id_card_recipe not in %2)").arg(dayMenu).arg(kept));
        database->execute(QStringLiteral("delete from day_menu_point where id_day_menu=%1 and id_card_recipe not in %2").arg(dayMenu).arg(kept));
        database->execute(QStringLiteral("update quantity_eating set quantity=iif(id_type_eating=%1, %2, %3) where quantity>0 and id_day_menu_point in "
                                         "(select id from day_menu_point where id_day_menu=%4)")
                              .arg(kNursery).arg(kNurseryEaters).arg(kGardenEaters).arg(dayMenu));
        // The staff, fed the same dishes in their own portions.
        staff = AddRow(*database, QStringLiteral("type_eating"), {{"ename", QStringLiteral("Сотрудники")}, {"shname", QStringLiteral("Сотр")}, {"status", -1},
                                                                   {"id_type_menu", 1}, {"Pes", -1}, {"Kod", QStringLiteral("03")}, {"tip", 0}});
        for (const auto& [card, output] : {std::pair{1, 250}, std::pair{90, 200}, std::pair{15, 250}, std::pair{83, 75}})
            AddRow(*database, QStringLiteral("output"), {{"id_card_recipe", card}, {"id_type_eating", staff}, {"output1", output}, {"output2", 0}, {"output3", 0}});
        database->execute(QStringLiteral("insert into quantity_eating (id_day_menu_point, id_type_eating, quantity) select id, %1, %2 from day_menu_point "
                                         "where id_day_menu=%3").arg(staff).arg(kStaffEaters).arg(dayMenu));
        // A first issue with the store full, to learn what the day needs.
        database->execute(QStringLiteral("update storage set quantity=quantity*100"));
        MenuRequirementWork::IssueResult first = issue();
        ASSERT_EQ(first.savedId, saved);
        ASSERT_FALSE(first.overdrawn);
        expense = value(QStringLiteral("select id_ex from menutr where idm=%1").arg(saved)).toLongLong();
        ASSERT_GT(expense, 0);
        // Half of each product's need in its one batch; sugar's 40 % in its batch at 78,50 and 15 % in a later one at 81,37.
        struct Need {
            long long product, batch, unit;
            double need;
        };
        std::vector<Need> needs;
        for (auto rs = database->openRecordset(QStringLiteral("select m.id_product, sum(m.kolv) from menutr_point as m where m.idm=%1 "
                                                              "group by m.id_product").arg(saved));
             !rs->eof(); rs->moveNext())
            needs.push_back({rs->value(0).toLongLong(), 0, 0, rs->value(1).toDouble()});
        for (Need& n : needs) {
            auto rs = database->openRecordset(QStringLiteral("select s.id, s.id_ed_izmer, e.koef, e2.koef from storage as s, ed_izmer as e, "
                                                             "products as p, ed_izmer as e2 where s.id_product=%1 and e.id=s.id_ed_izmer and "
                                                             "p.id=s.id_product and e2.id=p.id_ed_izmer").arg(n.product));
            ASSERT_FALSE(rs->eof()) << n.product;
            n.batch = rs->value(0).toLongLong();
            const double inBatchUnit = n.need * rs->value(3).toDouble() / rs->value(2).toDouble();
            const double part = n.product == sugar ? 0.4 : 0.5;
            double q = std::round(inBatchUnit * part * 1000.0) / 1000.0;
            if (rs->value(1).toLongLong() == 3)   // eggs: whole pieces
                q = std::floor(inBatchUnit * part);
            database->execute(QStringLiteral("update storage set quantity=%1 where id=%2").arg(q).arg(n.batch));
            if (n.product == sugar) {
                database->execute(QStringLiteral("update storage set cost=78.5 where id=%1").arg(n.batch));
                database->execute(QStringLiteral("insert into storage (id_product, quantity, cost, id_ed_izmer, status, IDSS, rddate, date_realization, "
                                                 "id_receipt, nds) select id_product, %1, 81.37, id_ed_izmer, status, IDSS, rddate, date_realization, "
                                                 "id_receipt, nds from storage where id=%2")
                                      .arg(std::round(inBatchUnit * 0.15 * 1000.0) / 1000.0).arg(n.batch));
            }
        }
        const long long receipt = value(QStringLiteral("select min(id) from receipt")).toLongLong();
        ASSERT_TRUE(WriteDocumentTotal(*database, 24, receipt).has_value());
        MenuRequirementWork::IssueResult second = issue();
        ASSERT_EQ(second.savedId, saved);
        ASSERT_TRUE(second.overdrawn);
        written = second.written;
        ASSERT_EQ(value(QStringLiteral("select count(distinct id_storage) from expense where id_expence_docum=%1 and id_storage in "
                                       "(select id from storage where id_product=%2)").arg(expense).arg(sugar)).toInt(), 2);
    }
};

void Dump(const Workbook& book, const QString& path)
{
    QFile f(path);
    f.open(QIODevice::WriteOnly | QIODevice::Truncate);
    QTextStream out(&f);
    for (int s = 0; s < book.sheetCount(); ++s) {
        const Worksheet& sheet = *book.sheet(s);
        out << "=== sheet " << book.sheetNames().value(s) << "\n";
        const auto [rows, cols] = sheet.lastUsedCell();
        for (int r = 1; r <= rows; ++r) {
            QStringList cells;
            for (int c = 1; c <= cols; ++c) {
                const QString t = sheet.text(r, c).simplified();
                if (!t.isEmpty())
                    cells << QStringLiteral("%1=%2").arg(c).arg(sheet.value(r, c).kind == CellValue::Number ? QString::number(sheet.value(r, c).number, 'g', 12) + QStringLiteral("[") + t + QStringLiteral("]") : t);
            }
            if (!cells.isEmpty())
                out << r << ": " << cells.join(QStringLiteral(" | ")) << "\n";
        }
    }
}

QString SavedPrint(const QString& start)
{
    const QFileInfoList files = QDir(DocumentsFolder()).entryInfoList({start + QStringLiteral("*.xlsx")}, QDir::Files, QDir::Time);
    return files.isEmpty() ? QString() : files.first().absoluteFilePath();
}

}  // namespace

TEST_F(HalfCoveredDayPapers, Explore)
{
    RunningProgram program;
    MainWindow* main = program.main.data();
    ASSERT_NE(main, nullptr);
    ASSERT_NO_FATAL_FAILURE(prepareAndIssue());
    const QString out = QStringLiteral("/work/h-audit-dump/");
    QDir().mkpath(out);
    {
        QFile f(out + QStringLiteral("sql.txt"));
        f.open(QIODevice::WriteOnly | QIODevice::Truncate);
        QTextStream o(&f);
        for (auto rs = database->openRecordset(QStringLiteral("select p.pname, x.id_type_eating, x.id_storage, x.quantity, s.cost, s.id_ed_izmer, s.quantity from expense as x, storage as s, products as p where x.id_expence_docum=%1 and s.id=x.id_storage and p.id=s.id_product order by p.pname, x.id_type_eating, x.id_storage").arg(expense)); !rs->eof(); rs->moveNext())
            o << rs->value(0).toString() << " | t" << rs->value(1).toString() << " | b" << rs->value(2).toString() << " | " << rs->value(3).toString() << " x " << rs->value(4).toString() << " u" << rs->value(5).toString() << " (batch " << rs->value(6).toString() << ")\n";
        o << "--- written\n";
        for (const auto& l : written)
            o << "p" << l.productId << " t" << l.eaterTypeId << " b" << l.batchId << " " << l.quantity << "\n";
        o << "--- need\n";
        for (auto rs = database->openRecordset(QStringLiteral("select p.pname, m.id_type_eating, m.id_card, m.id_eating, m.kolv, m.kolNv, m.kol, m.kolN from menutr_point as m, products as p where m.idm=%1 and p.id=m.id_product order by p.pname, m.id_type_eating").arg(saved)); !rs->eof(); rs->moveNext())
            o << rs->value(0).toString() << " | t" << rs->value(1).toString() << " | card " << rs->value(2).toString() << " meal " << rs->value(3).toString() << " | " << rs->value(4).toString() << " net " << rs->value(5).toString() << " | one " << rs->value(6).toString() << " / " << rs->value(7).toString() << "\n";
        o << "--- expense sum " << value(QStringLiteral("select sum from expence_docum where id=%1").arg(expense)).toString() << "\n";
    }
    MenuReqWindow* window = OpenTheSampleMenuRequirement(*main);
    ASSERT_NE(window, nullptr);
    const auto print = [&](const QString& key, const QString& start, const QString& name) {
        ScriptedMessages msgs;
        msgs.refuseUnexpected().answerBeyondScript(QStringLiteral("Печатная форма меню"), MsgAnswer::Ok);
        QAction* a = window->printMenu()->findChild<QAction*>(key);
        ASSERT_NE(a, nullptr) << key.toStdString();
        a->trigger();
        QApplication::processEvents();
        const QString file = SavedPrint(start);
        ASSERT_FALSE(file.isEmpty()) << start.toStdString();
        auto book = Workbook::open(file);
        ASSERT_TRUE(book);
        Dump(*book, out + name + QStringLiteral(".txt"));
        QFile::remove(file);
    };
    for (int status : {2, 1}) {
        database->execute(QStringLiteral("update type_menu set status=%1").arg(status));
        const QString st = QString::number(status);
        database->execute(QStringLiteral("update INF set schab=0"));
        print(QStringLiteral("keyDen"), QString(), QStringLiteral("general-net-") + st);
        print(QStringLiteral("keyDenBrut"), QString(), QStringLiteral("general-gross-") + st);
        database->execute(QStringLiteral("update INF set schab=1"));
        print(QStringLiteral("keyDen"), QString(), QStringLiteral("299-net-") + st);
        print(QStringLiteral("keyDenBrut"), QString(), QStringLiteral("299-gross-") + st);
        database->execute(QStringLiteral("update INF set schab=2"));
        whenModal<menureqprint::MenuReqPrintParametersDialog>([](menureqprint::MenuReqPrintParametersDialog* d) { d->saveSettings(); });
        print(QStringLiteral("keyDen"), QString(), QStringLiteral("okud-net-") + st);
        whenModal<menureqprint::MenuReqPrintParametersDialog>([](menureqprint::MenuReqPrintParametersDialog* d) { d->saveSettings(); });
        print(QStringLiteral("keyDenBrut"), QString(), QStringLiteral("okud-gross-") + st);
        for (const char* key : {"keyTreb", "keyPrintPovar", "keyPrintPovarBrut", "keyMTopit", "keyMTopitBrut", "keyRodM", "keyRodM1"})
            print(QString::fromLatin1(key), QString(), QString::fromLatin1(key) + QStringLiteral("-") + st);
    }
    CloseWindow(window);

    // The expense's own paper, printed from its editor opened from the journal.
    {
        main->menuItem(QStringLiteral("mnuExpense"))->trigger();
        QApplication::processEvents();
        QMdiSubWindow* sub = main->mdiArea()->activeSubWindow();
        auto* journal = sub ? qobject_cast<ListWindowWidget*>(sub->widget()) : nullptr;
        ASSERT_NE(journal, nullptr);
        journal->picker(0)->setDate(QDate(2026, 9, 1));
        journal->picker(1)->setDate(QDate(2026, 9, 30));
        QApplication::processEvents();
        ASSERT_GE(journal->masterList().rowCount(), 1);
        journal->masterList().setCurrentRow(1);
        ScriptedMessages msgs;
        msgs.refuseUnexpected().answerBeyondScript(QStringLiteral("Печатная форма"), MsgAnswer::Ok);
        whenModal<StoreDocumentWindow>([](StoreDocumentWindow* editor) {
            editor->printDocument();
            editor->done(QDialog::Rejected);
        });
        journal->button(QStringLiteral("keyEdit"))->trigger();
        QApplication::processEvents();
        const QString file = SavedPrint(QString());
        ASSERT_FALSE(file.isEmpty());
        auto book = Workbook::open(file);
        ASSERT_TRUE(book);
        Dump(*book, out + QStringLiteral("expense.txt"));
        QFile::remove(file);
        for (const QString& s : msgs.shown())
            qDebug() << s;
    }
    // The turnover statements of the day.
    for (const char* item : {"mnuObr1", "mnuObr2"}) {
        ScriptedMessages msgs;
        msgs.refuseUnexpected().answerBeyondScript(QStringLiteral("Печатная форма"), MsgAnswer::Ok).answerBeyondScript(QStringLiteral("Печатать?"), MsgAnswer::Yes);
        whenModal<ReportParameterDialog>([](ReportParameterDialog* d) {
            d->stockFromDate->setDate(QDate(2026, 9, 1));
            d->stockToDate->setDate(QDate(2026, 9, 1));
            if (d->includeSumsCheck)
                d->includeSumsCheck->setChecked(true);
            if (d->includeQuantitiesCheck)
                d->includeQuantitiesCheck->setChecked(true);
            d->confirm();
        });
        main->menuItem(QString::fromLatin1(item))->trigger();
        QApplication::processEvents();
        const QString file = SavedPrint(QString());
        ASSERT_FALSE(file.isEmpty()) << item;
        auto book = Workbook::open(file);
        ASSERT_TRUE(book);
        Dump(*book, out + QString::fromLatin1(item) + QStringLiteral(".txt"));
        QFile::remove(file);
    }
}
