// The commands of the running program that used to stand greyed in the menus and toolbars, on the
// shipped database with its sample documents: the quality-control journals reached from every item,
// button and assistant link that names them, the export of the store documents as XML for the
// accounting program, the database of a new accounting period, and the update information.
#include "OnAShippedDatabase.h"
#include "support/RequiredProgram.h"
#include "support/ScriptedMessages.h"
#include "support/TempDir.h"
#include "support/KeptSetting.h"
#include "support/WhenModal.h"

#include "RunningProgram.h"
#include "data/common/AppState.h"
#include "dialogs/ReportParameterDialog.h"
#include "exchange/import/Export1cDialog.h"
#include "exchange/import/StoreExportCommand.h"
#include "logic/stock/StoreReports.h"
#include "platform/core/Folders.h"
#include "platform/db/Database.h"
#include "platform/db/JetValue.h"
#include "platform/db/Recordset.h"
#include "platform/xml/XmlDocument.h"
#include "shell/dialogs/DesktopLinks.h"
#include "shell/dialogs/OpenAssistant.h"
#include "shell/dialogs/ProgramInfo.h"
#include "shell/dialogs/ProgramUpdate.h"
#include "shell/dialogs/ServiceConfig.h"
#include "shell/dialogs/AssistantWindow.h"
#include "store/NewPeriodDatabaseCommand.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QCoreApplication>
#include <QDateEdit>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QPushButton>
#include <QStandardPaths>
#include <QTextBrowser>
#include <QToolButton>
#include <algorithm>
#include <cstdio>
#include <gtest/gtest.h>
#include <map>

namespace {

// Commands are driven as a user would reach them, through menu items, buttons and links of a
// running program, and the outcome is then read back from the files and database they leave. Links
// and files that the program hands to the desktop go to a recorder, so a test learns from the
// opened list which file or page a command ended with. Questions are answered in advance: the
// handler for a modal dialog, the file chooser and the expected messages are set up before the
// command is triggered. Expected figures come from queries of the database itself, put into text
// or maps that can be compared with what was written.
class StoreFileCommands : public OnAShippedDatabase {
protected:
    // Addresses handed to DesktopLinks, in the order they came, as QUrl text. A saved file
    // therefore stands here as a file URL and has to go through toLocalFile() before it can be
    // used as a path.
    QStringList opened;
    void SetUp() override
    {
        // The base fixture is set up first and the recorder put in place afterwards; TearDown
        // undoes the two in the opposite order.
        OnAShippedDatabase::SetUp();
        DesktopLinks::setOpener([this](const QUrl& url) {
            opened << url.toString();
            return true;
        });
    }
    void TearDown() override
    {
        // The recorder holds a pointer to this fixture, so it is taken out before the fixture
        // goes; left in place, the next link opened would append to a list that no longer exists.
        DesktopLinks::setOpener({});
        OnAShippedDatabase::TearDown();
    }

    // One text per record, its cells joined with a bar and their runs of white space reduced to
    // single blanks, so that whole results compare as string lists. A query without records gives
    // an empty list, for which value(0) yields an empty string instead of failing.
    static QStringList rows(db::Database& database, const QString& sql)
    {
        QStringList out;
        for (auto rs = database.openRecordset(sql); !rs->eof(); rs->moveNext()) {
            QStringList cells;
            for (int i = 0; i < rs->fieldCount(); ++i)
                cells << db::JetValue::toText(rs->value(i)).simplified();
            out << cells.join(QLatin1Char('|'));
        }
        return out;
    }
};

}  // namespace

// "Бракераж готовой продукции" and "Бракераж пищевых продуктов" of the menus, the toolbar and the
// assistant run the HACCP menu's journal commands: each asks the period and saves its journal.
TEST_F(StoreFileCommands, TheQualityControlItemsButtonsAndLinksMakeTheHaccpJournals)
{
    RunningProgram program;
    MainWindow* main = program.main.data();
    ASSERT_NE(main, nullptr);
    // The assistant may already be open after the start, so it is opened here just when it is
    // absent. Two of the entries below need its page view.
    if (!assistantWindow())
        OpenAssistant(true);
    QApplication::processEvents();
    AssistantWindow* assistant = assistantWindow();
    ASSERT_NE(assistant, nullptr);

    const QString finished = QStringLiteral("Бракеражный журнал готовой продукции");
    const QString perishable = QStringLiteral("Бракеражный журнал скоропортящихся пищевых продуктов");
    // Each way in is kept as a function and run later, inside the loop, so that the dialog handler
    // and the expected message are ready before the command starts. The journal is the beginning
    // of both the message's file name and the saved file's name.
    const struct {
        const char* what;
        std::function<void()> use;
        QString journal;
    } entries[] = {
        {"menu item mnuBrakeragGP", [&] { main->menuItem(QStringLiteral("mnuBrakeragGP"))->trigger(); }, finished},
        {"menu item mnuBrakerajProd", [&] { main->menuItem(QStringLiteral("mnuBrakerajProd"))->trigger(); }, perishable},
        {"menu item mnuOtBr", [&] { main->menuItem(QStringLiteral("mnuOtBr"))->trigger(); }, perishable},
        {"toolbar button keyBrakeraj", [&] { main->toolButton(QStringLiteral("keyBrakeraj"))->click(); }, finished},
        {"toolbar button keyBr", [&] { main->toolButton(QStringLiteral("keyBr"))->click(); }, perishable},
        {"assistant link БракеражПродукции",
         [&] { emit assistant->pageView->anchorClicked(QUrl(QStringLiteral("БракеражПродукции"))); }, finished},
        {"assistant link БракеражПродуктов",
         [&] { emit assistant->pageView->anchorClicked(QUrl(QStringLiteral("БракеражПродуктов"))); }, perishable},
    };
    for (const char* name : {"mnuBrakeragGP", "mnuBrakerajProd", "mnuOtBr"})
        EXPECT_TRUE(main->menuItem(QString::fromLatin1(name))->isEnabled()) << name;
    // A disabled tool button ignores click(), so without this check a greyed button would show up
    // below merely as a dialog that was not asked for.
    for (const char* key : {"keyBrakeraj", "keyBr"})
        EXPECT_TRUE(main->toolButton(QString::fromLatin1(key))->isEnabled()) << key;
    for (const auto& e : entries) {
        SCOPED_TRACE(e.what);
        bool asked = false;
        // The handler is registered ahead of the command because the modal dialog holds up the
        // code that opened it. The flag proves that the period was really asked, which the saved
        // file alone would not show.
        whenModal<ReportParameterDialog>([&](ReportParameterDialog* dialog) {
            asked = true;
            dialog->periodFromDate->setDate(QDate(2026, 9, 1));
            dialog->periodToDate->setDate(QDate(2026, 9, 30));
            dialog->printButton->click();
        });
        // The list grows over all the entries, so each one is measured against its size
        // beforehand: exactly one more address must appear, and the last one is then this entry's
        // file.
        const int before = int(opened.size());
        {
            ScriptedMessages msgs;
            msgs.expect(QStringLiteral("Печатная форма журнала выполнена и сохранена в файле \"") + e.journal);
            e.use();
            QApplication::processEvents();
        }
        EXPECT_TRUE(asked);
        ASSERT_EQ(int(opened.size()), before + 1);
        const QString file = QUrl(opened.last()).toLocalFile();
        EXPECT_TRUE(QFileInfo(file).fileName().startsWith(e.journal)) << file.toStdString();
        EXPECT_GT(QFileInfo(file).size(), 0);
    }
}

// "Экспорт данных в XML...": the approved receipts, expenses and write-offs of the period and the
// balances at its start go into the file as the documents stand in the database, read back by an XML
// parser (and checked against the schema when xmllint is there); a period without documents writes
// nothing.
TEST_F(StoreFileCommands, TheXmlExportWritesTheApprovedDocumentsOfThePeriodWithTheirLines)
{
    RunningProgram program;
    MainWindow* main = program.main.data();
    ASSERT_NE(main, nullptr);
    db::Database& database = *appState().currentDatabase;
    const QDate from(2026, 9, 1), to(2026, 9, 30);
    ASSERT_TRUE(main->menuItem(QStringLiteral("mnu1C"))->isEnabled());

    // What the database holds: per approved document of the period, its kind, number, date, lines and
    // total (quantity times price of each line, to the kopeck, added up).
    const auto period = [&](const char* field) {
        // Jet date literals are written month first, whatever the locale, and both ends of the
        // period are included.
        return QStringLiteral("%1>=#09/01/2026# and %1<=#09/30/2026#").arg(QString::fromLatin1(field));
    };
    std::map<QString, std::pair<int, double>> expected;   // "kind|number|date" -> lines, total
    // The queries passed in must return number, date, quantity and price in this order, one record
    // per document line. Records with the same kind, number and date fall under one key and add
    // up; the reading of the file groups the same way, so two documents sharing a number on one
    // day still compare correctly.
    const auto collect = [&](const QString& kind, const QString& sql) {
        for (auto rs = database.openRecordset(sql); !rs->eof(); rs->moveNext()) {
            const QDate date = db::JetValue::fromJetDate(*db::JetValue::toDateNumber(rs->value(1))).date();
            const QString key = kind + u'|' + db::JetValue::toText(rs->value(0)).simplified() + u'|' + date.toString(Qt::ISODate);
            auto& e = expected[key];
            e.first += 1;
            // The quantity is rounded to three decimals before it is multiplied, and the product
            // to two. The order matters: 0.3336 at a price of 100 becomes 0.334 and gives 33.40,
            // while rounding just the product would give 33.36.
            e.second += db::JetValue::roundHalfEven(db::JetValue::roundHalfEven(*db::JetValue::toNumber(rs->value(2)), 3) *
                                                         *db::JetValue::toNumber(rs->value(3)),
                                                     2);
        }
    };
    // A receipt's lines are the storage batches themselves. The two queries after it take the
    // quantity from the document's own line and the price from the batch which that line draws on.
    collect(QStringLiteral("receipt"), QStringLiteral("select r.[№docum], r.rdate, s.quantity, s.cost from receipt as r, storage as s where "
                                                      "s.id_receipt=r.id and r.status=true and ") + period("r.rdate"));
    collect(QStringLiteral("expense"), QStringLiteral("select d.[№docum], d.ddate, l.quantity, s.cost from expence_docum as d, expense as l, "
                                                      "storage as s where l.id_expence_docum=d.id and s.id=l.id_storage and d.status=true and ") +
                                           period("d.ddate"));
    collect(QStringLiteral("writeOff"), QStringLiteral("select d.[№docum], d.wdate, l.quantity, s.cost from spisanie as d, spisanie_point as l, "
                                                       "storage as s where l.id_spisanie=d.id and s.id=l.id_storage and d.status=true and ") +
                                            period("d.wdate"));
    // With no documents in the period the comparisons below would pass on two empty maps and prove
    // nothing.
    ASSERT_FALSE(expected.empty());
    // The balance at the start of the period is the one at the end of the day before, here 31
    // August 2026; the opening document in the file must carry that date.
    const std::vector<StoreBalanceLine> opening = StoreBalancesAt(database, 0, from.addDays(-1));

    TempDir dir;
    const QString file = dir.file(QStringLiteral("документы.xml"));
    // The chooser is a replaceable function reached by reference. The present one is kept and put
    // back at the end, since the replacement refers to local variables of this test.
    const auto chooser = storeExportFileChooser();
    QString suggested;
    storeExportFileChooser() = [&](const QString& s) {
        suggested = s;
        return file;
    };
    // The dates are captured by value because the handler runs after this helper has returned,
    // when the command opens its dialog. Kinds 0, 1, 2 and 5 are ticked and 3 and 4 cleared,
    // whatever the dialog proposed; the file is then held to four kinds of document: receipts,
    // expenses, write-offs and the opening balance.
    const auto answerParameters = [](QDate start, QDate end) {
        whenModal<Export1cDialog>([start, end](Export1cDialog* dialog) {
            dialog->periodStart().setDate(start);
            dialog->periodEnd().setDate(end);
            for (int i = 0; i < 6; ++i)
                dialog->kind(i).setChecked(i != 3 && i != 4);
            dialog->okButton().click();
        });
    };
    answerParameters(from, to);
    QString report;
    {
        ScriptedMessages msgs;
        msgs.expect(QStringLiteral("Выгружено документов: "));
        main->menuItem(QStringLiteral("mnu1C"))->trigger();
        QApplication::processEvents();
        report = msgs.shown().value(0);
    }
    EXPECT_TRUE(suggested.endsWith(QStringLiteral("Документы склада 01.09.2026-30.09.2026.xml"))) << suggested.toStdString();

    XmlDocument xml;
    ASSERT_TRUE(xml.load(file));
    const XmlNode root = xml.documentElement();
    EXPECT_EQ(root.nodeName(), QStringLiteral("storeDocuments"));
    EXPECT_EQ(root.attribute(QStringLiteral("from")), QStringLiteral("2026-09-01"));
    EXPECT_EQ(root.attribute(QStringLiteral("to")), QStringLiteral("2026-09-30"));
    std::map<QString, std::pair<int, double>> written;
    int documents = 0, lines = 0, openingLines = 0;
    // Every document counts towards the two totals that the closing message reports, the opening
    // balance included. Each line's sum is recomputed from its own quantity and price, and the
    // document's total from its line sums, with half a kopeck allowed for the conversion from text
    // to double.
    for (const XmlNode& d : root.childElements(QStringLiteral("document"))) {
        ++documents;
        const QList<XmlNode> documentLines = d.childElements(QStringLiteral("line"));
        lines += int(documentLines.size());
        double total = 0;
        for (const XmlNode& l : documentLines) {
            const double quantity = l.firstChildElement(QStringLiteral("quantity")).text().toDouble();
            const double price = l.firstChildElement(QStringLiteral("price")).text().toDouble();
            const double sum = l.firstChildElement(QStringLiteral("sum")).text().toDouble();
            EXPECT_NEAR(sum, db::JetValue::roundHalfEven(quantity * price, 2), 0.005);
            EXPECT_FALSE(l.firstChildElement(QStringLiteral("product")).attribute(QStringLiteral("name")).isEmpty());
            EXPECT_FALSE(l.firstChildElement(QStringLiteral("unit")).attribute(QStringLiteral("name")).isEmpty());
            total += sum;
        }
        EXPECT_NEAR(d.attribute(QStringLiteral("total")).toDouble(), total, 0.005);
        const QString kind = d.attribute(QStringLiteral("kind"));
        // Opening balances have no counterpart among the documents queried above, so they are left
        // out of the map and checked by date and by number of lines. Without the continue they
        // would add keys and upset the comparison of sizes.
        if (kind == QLatin1String("openingBalance")) {
            openingLines += int(documentLines.size());
            EXPECT_EQ(d.attribute(QStringLiteral("date")), QStringLiteral("2026-08-31"));
            continue;
        }
        if (kind == QLatin1String("receipt")) {
            EXPECT_FALSE(d.firstChildElement(QStringLiteral("supplier")).isNull()) << d.attribute(QStringLiteral("number")).toStdString();
        }
        auto& w = written[kind + u'|' + d.attribute(QStringLiteral("number")) + u'|' + d.attribute(QStringLiteral("date"))];
        w.first += int(documentLines.size());
        w.second += total;
    }
    EXPECT_EQ(openingLines, int(opening.size()));
    // Equal sizes, together with every expected key being found below, make the two sets of
    // documents the same. An unapproved document, or one of a kind not ticked, would show here as
    // an extra key.
    ASSERT_EQ(written.size(), expected.size());
    for (const auto& [key, e] : expected) {
        ASSERT_TRUE(written.count(key)) << key.toStdString();
        EXPECT_EQ(written[key].first, e.first) << key.toStdString();
        EXPECT_NEAR(written[key].second, e.second, 0.005) << key.toStdString();
    }
    EXPECT_TRUE(report.contains(QStringLiteral("Выгружено документов: %1, строк: %2").arg(documents).arg(lines))) << report.toStdString();
    EXPECT_TRUE(report.contains(QDir::toNativeSeparators(file))) << report.toStdString();

    // The schema lies in the program folder and beside the file; the file keeps to it.
    const QString schema = Folders::programFile(QStringLiteral("Обмен/store-documents.xsd"));
    ASSERT_TRUE(QFileInfo::exists(schema)) << schema.toStdString();
    EXPECT_TRUE(QFileInfo::exists(dir.file(QStringLiteral("store-documents.xsd"))));
    // The result is empty when the program is present and otherwise a text saying what is missing.
    // Without xmllint the schema check fails the test under CI, while elsewhere the text is
    // printed and the test goes on.
    const QString noXmllint = RequiredProgram::missing(QStringLiteral("xmllint"), QStringLiteral("libxml2-utils"));
    if (noXmllint.isEmpty()) {
        QProcess check;
        check.start(QStringLiteral("xmllint"), {QStringLiteral("--noout"), QStringLiteral("--schema"), schema, file});
        ASSERT_TRUE(check.waitForFinished(30000));
        EXPECT_EQ(check.exitCode(), 0) << check.readAllStandardError().toStdString();
    } else if (RequiredProgram::underCi()) {
        ADD_FAILURE() << noXmllint.toStdString();
    } else {
        std::fprintf(stderr, "%s\n", qPrintable(noXmllint));
    }

    // A period without approved documents writes no file.
    QFile::remove(file);
    answerParameters(QDate(2020, 1, 1), QDate(2020, 1, 31));
    {
        ScriptedMessages msgs;
        msgs.expect(QStringLiteral("За период с 01.01.2020 по 31.01.2020 нет утвержденных документов выбранных видов: файл не создан."));
        main->menuItem(QStringLiteral("mnu1C"))->trigger();
        QApplication::processEvents();
    }
    EXPECT_FALSE(QFileInfo::exists(file));
    storeExportFileChooser() = chooser;
}

// "Переход на новую базу данных": the new file keeps the reference books and plan-menus, holds no
// document, and its store holds at the end of the chosen day what the old one held, batch by batch with
// price, use-by date and supplier; the old file is left as it was.
TEST_F(StoreFileCommands, TheNewPeriodDatabaseStartsWithTheBalancesOfTheChosenDayBatchByBatch)
{
    // The program records which file went into which; the record is the test's own.
    KeptSetting carriedRecord(QStringLiteral("User"), QStringLiteral("CarriedPeriods"));
    RunningProgram program;
    MainWindow* main = program.main.data();
    ASSERT_NE(main, nullptr);
    db::Database& old = *appState().currentDatabase;
    const QString oldPath = old.path();
    const QDate day(2026, 9, 15);

    // The store's own history around the day: two suppliers' deliveries before it (one batch of which
    // an approved expense of the day partly took), and a delivery after it, which the new file must not
    // carry.
    const auto jet = [](QDate d) { return d.toString(QStringLiteral("MM/dd/yyyy")); };
    // The highest id stands for the record just inserted, so this has to be asked straight after
    // the insert and before another one into the same table.
    const auto lastId = [&](const QString& table) {
        return old.openRecordset(QStringLiteral("select max(id) from ") + table)->value(0).toLongLong();
    };
    old.execute(QStringLiteral("insert into supplier (sname) values (\"ООО Поставщик Один\")"));
    old.execute(QStringLiteral("insert into supplier (sname) values (\"ООО Поставщик Два\")"));
    const long long secondSupplier = lastId(QStringLiteral("supplier"));
    const long long store = old.openRecordset(QStringLiteral("select min(IDSS) from STORAGES"))->value(0).toLongLong();
    // The dates come to 5, 12 and 17 September, and the day of the month becomes the receipt's
    // number: П5, П12 and П17. The first supplier is reached as the second one's id less one,
    // which relies on the two inserts above having received consecutive ids.
    const struct {
        QDate date;
        long long supplier;
        double quantity;
        double price;
    } deliveries[] = {{day.addDays(-10), secondSupplier - 1, 12.5, 40}, {day.addDays(-3), secondSupplier, 7, 55.25},
                      {day.addDays(2), secondSupplier, 3, 60}};
    for (const auto& d : deliveries) {
        old.execute(QStringLiteral("insert into receipt ([№docum], rdate, status, id_supplier) values (\"П%1\", #%2#, -1, %3)")
                        .arg(d.date.day())
                        .arg(jet(d.date))
                        .arg(d.supplier));
        const long long receipt = lastId(QStringLiteral("receipt"));
        // Each receipt gets two batches of the same product that differ in quantity and price: for
        // П5 these are 12.5 at 40 and 13.5 at 41. The product with the highest id is used with its
        // own unit, and the use-by date lies 30 days after the delivery.
        for (int k = 0; k < 2; ++k)
            old.execute(QStringLiteral("insert into storage (id_receipt, id_product, quantity, cost, IDSS, status, id_ed_izmer, "
                                       "date_realization) select %1, id, %2, %3, %4, 0, id_ed_izmer, #%5# from products where id in "
                                       "(select top 1 id from products order by id desc)")
                            .arg(receipt)
                            .arg(d.quantity + k)
                            .arg(d.price + k)
                            .arg(store)
                            .arg(jet(d.date.addDays(30))));
    }
    old.execute(QStringLiteral("insert into expence_docum ([№docum], ddate, status, [SUM]) values (\"Р1\", #%1#, -1, 0)").arg(jet(day)));
    // The lowest batch id of П5 is its first batch, 12.5 at 40. Taking 5 from it leaves 7.5, the
    // figure looked for in the old balances below.
    old.execute(QStringLiteral("insert into expense (id_expence_docum, id_storage, quantity, id_type_eating) select %1, min(id), 5, 0 "
                               "from storage where id_receipt in (select id from receipt where [№docum]=\"П5\")")
                    .arg(lastId(QStringLiteral("expence_docum"))));

    const QStringList kept = {QStringLiteral("products"), QStringLiteral("card_recipes"), QStringLiteral("recipes"),
                              QStringLiteral("norms"),    QStringLiteral("plan_menu"),    QStringLiteral("type_eating"),
                              QStringLiteral("supplier"), QStringLiteral("STORAGES"),     QStringLiteral("INF")};
    // Tables that must be empty in the new file. Receipts and storage are not among them, because
    // the carried balances are entered there; they are added to the list just where the old file
    // is compared with itself.
    const QStringList documents = {QStringLiteral("expence_docum"), QStringLiteral("expense"), QStringLiteral("spisanie"),
                                   QStringLiteral("day_menu"),      QStringLiteral("MENUTR"),  QStringLiteral("orders")};
    // Each table gives a text such as orders=0. The equals sign is part of the later check for
    // empty tables: a count of 10 ends in =10 and so is not taken for zero.
    const auto counts = [&](db::Database& database, const QStringList& tables) {
        QStringList out;
        for (const QString& t : tables)
            out << t + u'=' + rows(database, QStringLiteral("select count(*) from ") + t).value(0);
        return out;
    };
    const QStringList oldKept = counts(old, kept);
    const QStringList oldDocuments = counts(old, documents + QStringList{QStringLiteral("receipt"), QStringLiteral("storage")});

    // A batch's balance as a report names it, and its supplier.
    const auto balances = [&](db::Database& database) {
        std::map<long long, QString> supplierOf;
        for (const QString& r : rows(database, QStringLiteral("select s.id, su.sname from (storage as s inner join receipt as r on "
                                                              "r.id=s.id_receipt) left join supplier as su on su.id=r.id_supplier")))
            supplierOf[r.section(u'|', 0, 0).toLongLong()] = r.section(u'|', 1);
        QStringList out;
        for (const StoreBalanceLine& b : StoreBalancesAt(database, 0, day))
            out << QStringLiteral("%1|%2|%3|%4|%5|%6|%7")
                       .arg(b.store, b.product, b.unit)
                       .arg(b.quantity, 0, 'f', 3)
                       .arg(b.price, 0, 'f', 2)
                       .arg(b.useBy.toString(Qt::ISODate), supplierOf[b.batchId]);
        std::sort(out.begin(), out.end());
        return out;
    };
    // Taken before the command runs, as the measure for both the number of batches it reports and
    // the contents of the new file. It holds the shipped store's own balances too, not just the
    // four batches added here.
    const QStringList oldBalances = balances(old);
    // The four batches delivered before the day, one of them less what the day's expense took.
    ASSERT_EQ(oldBalances.filter(QStringLiteral("ООО Поставщик")).size(), 4) << oldBalances.join(u'\n').toStdString();
    EXPECT_EQ(oldBalances.filter(QStringLiteral("|7.500|40.00|")).size(), 1) << oldBalances.join(u'\n').toStdString();

    TempDir dir;
    const QString path = dir.file(QStringLiteral("новый период.db"));
    const auto chooser = newPeriodFileChooser();
    newPeriodFileChooser() = [&](const QString&) { return path; };
    QString confirm;
    // The button's text is read before the click, while the dialog is certain to exist, and is
    // compared after the command has ended.
    whenModal<ReportParameterDialog>([&](ReportParameterDialog* dialog) {
        dialog->dayDate->setDate(day);
        confirm = dialog->printButton->text();
        dialog->printButton->click();
    });
    {
        ScriptedMessages msgs;
        // The first question is answered with yes so that the file is made. The second, which
        // comes once it exists, is answered with no, and the checks below then expect the old
        // database to be the current one still.
        msgs.expect(QStringLiteral("Будет создана новая база данных"), MsgAnswer::Yes);
        msgs.expect(QStringLiteral("создана. Перенесено партий: %1").arg(oldBalances.size()), MsgAnswer::No);
        main->menuItem(QStringLiteral("mnuNevDB"))->trigger();
        QApplication::processEvents();
    }
    newPeriodFileChooser() = chooser;
    // The dialog's button says what it does: it prints nothing.
    EXPECT_EQ(confirm, QStringLiteral("Создать"));
    // The program keeps working with the old file, which is as it was.
    EXPECT_EQ(appState().currentDatabase->path(), oldPath);
    EXPECT_EQ(counts(old, kept), oldKept);
    EXPECT_EQ(counts(old, documents + QStringList{QStringLiteral("receipt"), QStringLiteral("storage")}), oldDocuments);

    ASSERT_TRUE(QFileInfo::exists(path));
    // The new file is opened on its own beside the program's database, so the same counting and
    // balance helpers can be run on both.
    auto fresh = db::Database::open(path, false);
    EXPECT_EQ(counts(*fresh, kept), oldKept);
    for (const QString& c : counts(*fresh, documents))
        EXPECT_TRUE(c.endsWith(QStringLiteral("=0"))) << c.toStdString();
    // Only the receipts "Ввод остатков" of the chosen day, approved.
    const QStringList receipts = rows(*fresh, QStringLiteral("select [№docum], rdate, status from receipt"));
    ASSERT_FALSE(receipts.isEmpty());
    for (const QString& r : receipts)
        EXPECT_TRUE(r.startsWith(QStringLiteral("Ввод остатков|"))) << r.toStdString();
    // The number of approved receipts dated on the chosen day must equal the number of all
    // receipts, which rules out a single one with another date or status.
    EXPECT_EQ(rows(*fresh, QStringLiteral("select count(*) from receipt where status=true and rdate=#09/15/2026#")).value(0),
              QString::number(receipts.size()));
    // This one comparison covers store, product, unit, quantity, price, use-by date and supplier
    // of every batch. The delivery of 17 September would appear here as extra lines if its batches
    // had been carried with an earlier date.
    EXPECT_EQ(balances(*fresh), oldBalances);
    fresh->close();
}

// "Обновить программу": the version, how this installation is updated, and the news page when the
// service settings name one.
TEST_F(StoreFileCommands, TheUpdateCommandTellsTheVersionTheWayToUpdateAndOpensTheNewsPage)
{
    TempDir dir;
    const QString executable = QStringLiteral("/usr/bin/korvel");
    // The temporary folder stands in for the package lists and is still empty, so the same path
    // counts as a source build here and as a Debian package once a list names it.
    EXPECT_EQ(ProgramUpdate::installationOf(executable, dir.path()), ProgramUpdate::Installation::SourceBuild);
    {
        // The inner block closes the file, and so writes out its buffer, before the list is read
        // by the next call.
        QFile list(dir.file(QStringLiteral("korvel.list")));
        ASSERT_TRUE(list.open(QIODevice::WriteOnly));
        list.write("/.\n/usr\n/usr/bin\n/usr/bin/korvel\n/usr/share/korvel\n");
    }
    EXPECT_EQ(ProgramUpdate::installationOf(executable, dir.path()), ProgramUpdate::Installation::DebianPackage);
    // A list exists by now but does not name this path: the running executable itself decides, not
    // the mere presence of the package's list.
    EXPECT_EQ(ProgramUpdate::installationOf(QStringLiteral("/home/user/korvel/build/bin/korvel"), dir.path()),
              ProgramUpdate::Installation::SourceBuild);
    EXPECT_TRUE(ProgramUpdate::text(QStringLiteral("1.2.3"), ProgramUpdate::Installation::DebianPackage, executable, QString())
                    .contains(QStringLiteral("apt install --only-upgrade korvel")));
    // The first start of a new version adds to the database: the text does not say it stays unchanged.
    EXPECT_FALSE(ProgramUpdate::text(QStringLiteral("1.2.3"), ProgramUpdate::Installation::DebianPackage, executable, QString())
                     .contains(QStringLiteral("База данных при обновлении не меняется")));

    RunningProgram program;
    MainWindow* main = program.main.data();
    ASSERT_NE(main, nullptr);
    QAction* update = main->menuItem(QStringLiteral("mnuObnova"));
    ASSERT_TRUE(update->isEnabled());
    const QString version = QStringLiteral("версия ") + ProgramInfo::versionNumber();
    {
        ScriptedMessages msgs;
        msgs.expect(version);
        update->trigger();
        QApplication::processEvents();
        const QString text = msgs.shown().value(0);
        EXPECT_TRUE(text.contains(QStringLiteral("собрана из исходного кода"))) << text.toStdString();
        EXPECT_TRUE(text.contains(QStringLiteral("Страница новостей об обновлениях не задана"))) << text.toStdString();
    }
    // With no news page set the command must stop at its message and hand nothing to the desktop.
    // This also leaves the list empty for the exact comparison at the end.
    EXPECT_TRUE(opened.isEmpty());

    const QString config = ServiceConfig::defaultPath();
    // The settings folder need not exist yet, and QFile does not create missing folders when it
    // opens a file for writing.
    QDir().mkpath(QFileInfo(config).absolutePath());
    {
        QFile ini(config);
        ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
        ini.write("[Service]\nupdateNewsPage=https://example.org/korvel/news\n");
    }
    {
        // The same menu item is used again without a restart, so the page written a moment ago has
        // to be picked up when the command runs, not just at the program's start.
        ScriptedMessages msgs;
        msgs.expect(QStringLiteral("Сейчас откроется страница новостей об обновлениях: https://example.org/korvel/news"));
        update->trigger();
        QApplication::processEvents();
    }
    // The settings lie at the program's default path and not in the temporary folder, so they are
    // removed by hand; otherwise a later test would find a news page set.
    QFile::remove(config);
    EXPECT_EQ(opened, (QStringList{QStringLiteral("https://example.org/korvel/news")}));
}
