// The kitchen's papers made from the running program's commands on the shipped database with its sample
// documents, then opened in LibreOffice and printed to PDF: each paper shows the names and figures the
// program computed, with readable text, without "###", on a bounded number of pages.
#include "OnAShippedDatabase.h"
#include "support/PaperCheck.h"
#include "support/PdfText.h"
#include "support/ScriptedMessages.h"
#include "support/ShippedDatabase.h"
#include "support/TempDir.h"
#include "support/WhenModal.h"
#include "support/MenuWindows.h"
#include "PrintOptionsAnswer.h"

#include "RunningProgram.h"
#include "data/common/AppState.h"
#include "data/common/DbAccess.h"
#include "data/common/OfficeHelpers.h"
#include "data/common/WindowCodes.h"
#include "lists/ListWindowWidget.h"
#include "menus/MenuReqWindow.h"
#include "logic/planning/PlanMenuGrid.h"
#include "logic/planning/PlanMenuLists.h"
#include "logic/forms/PaperWriter.h"
#include "menus/PlanMenuWindow.h"
#include "menus/AnalysisWindow.h"
#include "logic/planning/DishRepetitionAnalysis.h"
#include "logic/planning/ProductsByDishAnalysis.h"
#include "store/StoreDocumentWindow.h"
#include "platform/sheet/Workbook.h"
#include "nutrition/CardCost.h"
#include "dialogs/ReportParameterDialog.h"
#include "logic/forms/haccp/HaccpDocuments.h"
#include "printing/haccp/HaccpDocumentsWindow.h"
#include "printing/haccp/InspectionJournals.h"
#include "logic/stock/menureq/SampleDocuments.h"
#include "platform/controls/ComboBoxControl.h"
#include "platform/controls/ListViewControl.h"
#include "platform/core/Settings.h"
#include "platform/db/Database.h"
#include "platform/db/Recordset.h"
#include "platform/db/JetValue.h"
#include "platform/sheet/Worksheet.h"

#include <QAction>
#include <QApplication>
#include <QDateEdit>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QLocale>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMap>
#include <QMenu>
#include <cmath>
#include <gtest/gtest.h>

namespace {

class KitchenPapers : public OnAShippedDatabase {
protected:
    QList<Paper> papers;
    // The papers that are signed off or shown to an inspector, each page readable alone.
    QList<FormPaper> forms;


    static ListWindowWidget* openList(MainWindow& main, const QString& menuItem)
    {
        main.menuItem(menuItem)->trigger();
        QApplication::processEvents();
        QMdiSubWindow* sub = main.mdiArea()->activeSubWindow();
        return sub ? qobject_cast<ListWindowWidget*>(sub->widget()) : nullptr;
    }

    // The file a command saved in "Документы" under a name beginning with `start`.
    static QString savedPrint(const QString& start)
    {
        const QFileInfoList files = QDir(DocumentsFolder()).entryInfoList({start + QStringLiteral("*.xlsx")}, QDir::Files, QDir::Time);
        return files.isEmpty() ? QString() : files.first().absoluteFilePath();
    }

    // The PDFs stay in KORVEL_TEST_OUTPUT/kitchen-papers/<test> for a reviewer.
    void checkPapers()
    {
        const QString test = QString::fromUtf8(::testing::UnitTest::GetInstance()->current_test_info()->name());
        CheckPapers(papers, QStringLiteral(KORVEL_TEST_OUTPUT) + QStringLiteral("/kitchen-papers/") + test, forms);
    }
};

}  // namespace

TEST_F(KitchenPapers, EachPrintMakesItsPaper)
{
    RunningProgram program;
    MainWindow* main = program.main.data();
    ASSERT_NE(main, nullptr);
    db::Database& database = *appState().currentDatabase;

    // Tech cards: every dish of the dishes list as the window opens, each card starting a page.
    {
        ListWindowWidget* dishes = openList(*main, QStringLiteral("mnuCards1"));
        ASSERT_NE(dishes, nullptr);
        ListViewControl& list = dishes->masterList();
        ASSERT_GE(list.rowCount(), 2);
        QList<long long> ids;
        for (int row = 1; row <= list.rowCount(); ++row)
            ids << list.text(row, list.columnCount()).trimmed().toLongLong();
        {
            ScriptedMessages msgs;
            // The cards of the list's category, per 100 g.
            answerPrintOptions({2, 1, true, false});
            msgs.expect(QStringLiteral("Печатная форма технологической карты выполнена и сохранена в файле \"Технологические карты ("));
            main->menuItem(QStringLiteral("mnuFilePrint"))->trigger();
            QApplication::processEvents();
        }
        // One page a card, each with its products, outputs and approval.
        Paper paper{savedPrint(QStringLiteral("Технологические карты")), {}, static_cast<int>(ids.size())};
        paper.onEveryPage = QStringLiteral("Наименование продукта");
        ASSERT_TRUE(QFileInfo(paper.file).fileName().startsWith(QStringLiteral("Технологические карты"))) << paper.file.toStdString();
        // Each card carries the head's approval and the recipe number of the shipped collection.
        paper.mustShow << QStringLiteral("Технологическая карта №") << QStringLiteral("УТВЕРЖДАЮ") << QStringLiteral("Выход, г");
        for (long long id : ids) {
            auto rs = database.openRecordset(QStringLiteral("select cname, protein, numRec from card_recipes where id=%1").arg(id));
            EXPECT_FALSE(rs->value(QStringLiteral("numRec")).toString().trimmed().isEmpty()) << id;
            paper.mustShow << QStringLiteral("Номер рецептуры: ") + rs->value(QStringLiteral("numRec")).toString().trimmed();
            // The name and the protein of 100 g of the dish, as the office suite shows numbers here.
            paper.mustShow << rs->value(QStringLiteral("cname")).toString().trimmed()
                           << QString::number(rs->value(QStringLiteral("protein")).toDouble(), 'f', 2);
            auto product = database.openRecordset(
                QStringLiteral("select p.pname from recipes as r, products as p where p.id=r.id_product and r.iscard=0 and r.iscomment=0 "
                               "and r.id_card_recipes=%1 order by r.id").arg(id));
            if (!product->eof())
                paper.mustShow << product->value(QStringLiteral("pname")).toString().trimmed();
        }
        paper.minPages = static_cast<int>(ids.size());
        papers << paper;
        // A card a page: its title and the head's approval on page 1, the products under the header on each.
        QStringList cardProducts;
        for (long long id : ids)
            for (auto rs = database.openRecordset(QStringLiteral("select p.pname from recipes as r, products as p where p.id=r.id_product and "
                                                                 "r.iscard=0 and r.iscomment=0 and r.id_card_recipes=%1").arg(id));
                 !rs->eof(); rs->moveNext())
                cardProducts << rs->value(0).toString().trimmed();
        forms << FormPaper{paper.file, QStringLiteral("Технологическая карта №"), {QStringLiteral("УТВЕРЖДАЮ"), paper::organisationName(database)},
                           QStringLiteral("Наименование продукта"), cardProducts, std::nullopt, static_cast<int>(ids.size())};
        // The chemical composition of the same dishes from the list's print menu.
        {
            ScriptedMessages msgs;
            msgs.expect(QStringLiteral("Печатная форма справочника выполнена и сохранена в файле \"Химический состав блюд"));
            dishes->printMenuItem(QStringLiteral("HimSostav"))->trigger();
            QApplication::processEvents();
        }
        Paper composition{savedPrint(QStringLiteral("Химический состав блюд")), {QStringLiteral("Энергетическая ценность, ккал")}, 8};
        for (long long id : ids) {
            auto rs = database.openRecordset(QStringLiteral("select cname, calories from card_recipes where id=%1").arg(id));
            // The energy of 100 g with one decimal: a stored figure ending in 5 may be rounded either way.
            const double energy = rs->value(QStringLiteral("calories")).toDouble();
            composition.mustShow << rs->value(QStringLiteral("cname")).toString().trimmed();
            composition.mustShowOneOf << QStringList{QString::number(energy - 0.0001, 'f', 1), QString::number(energy + 0.0001, 'f', 1)};
        }
        composition.minPages = 2;
        composition.onEveryPage = QStringLiteral("Наименование блюда");
        papers << composition;
    }

    // The costing card of the first tech card, per 100 g and by the outputs of the eater types.
    {
        ListWindowWidget* cards = openList(*main, QStringLiteral("mnuCards2"));
        ASSERT_NE(cards, nullptr);
        ListViewControl& list = cards->masterList();
        ASSERT_GE(list.rowCount(), 1);
        // The first card with outputs: a dish that has none (a diet's dish no eater type keeps) is printed
        // per 100 g whichever card is asked for.
        long long card = 0;
        for (int row = 1; row <= list.rowCount() && card == 0; ++row) {
            list.setCurrentRow(row);
            const long long id = cards->selectedId(ListWindow::Which::Master);
            if (database.openRecordset(QStringLiteral("select count(*) from output where id_card_recipe=%1 and (output1>0 or output2>0 or output3>0)")
                                           .arg(id))->value(0).toInt() > 0)
                card = id;
        }
        ASSERT_GT(card, 0);
        const QString name = database.openRecordset(QStringLiteral("select cname from card_recipes where id=%1").arg(card))
                                 ->value(QStringLiteral("cname")).toString().trimmed();
        // The card is checked by hand: each printed sum is the printed norm of 100 dishes times the printed
        // price (the paper check reckons every row), and 100 g cost what the card's stored cost says.
        QStringList products;
        for (const CardCostLine& line : CardPlannedCostLines(card))
            products << line.name;
        const CardCosting planned = CostCardFor100Dishes(CardPlannedCostLines(card), 100);
        ASSERT_FALSE(products.isEmpty());
        ASSERT_GT(planned.total, 0);
        // Per 100 g at planned prices; by the outputs at the prices of the last receipt up to the sample day.
        database.execute(QStringLiteral("update INF set VestSkl=-1"));
        const std::vector<CardCostLine> received = CardLastReceiptCostLines(card, QDate(2026, 9, 1), 0);
        ASSERT_FALSE(received.empty());
        for (const bool per100 : {true, false}) {
            whenModal<ReportParameterDialog>([per100](ReportParameterDialog* dialog) {
                for (int i = 0; i < dialog->priceBasisCombo->count(); ++i)
                    if (dialog->priceBasisCombo->itemKey(i) == (per100 ? 1 : 0))
                        dialog->priceBasisCombo->setCurrentIndex(i);
                dialog->applyPriceBasis();
                dialog->costingDate->setDate(QDate(2026, 9, 1));
                dialog->costingStoreCombo->setCurrentIndex(dialog->costingStoreCombo->count() - 1);
                dialog->printButton->click();
            });
            {
                ScriptedMessages msgs;
                msgs.expect(QStringLiteral("Печатать Калькуляционную карточку?"), per100 ? MsgAnswer::Yes : MsgAnswer::No);
                msgs.expect(QStringLiteral("Печатная форма калькуляционной карточки выполнена и сохранена в файле \"Калькуляционная карточка ") +
                            (per100 ? QStringLiteral("на 100 г ") : QStringLiteral("по выходам ")));
                main->menuItem(QStringLiteral("mnuFilePrint"))->trigger();
                QApplication::processEvents();
            }
            Paper paper{savedPrint(QStringLiteral("Калькуляционная карточка ") + (per100 ? QStringLiteral("на 100 г") : QStringLiteral("по выходам"))), {name, products.first(), products.last(), QStringLiteral("Цена продажи")}, 1};
            {
                auto book = Workbook::open(paper.file);
                ASSERT_TRUE(book);
                const Worksheet& sheet = *book->activeSheet();
                int lines = 0;
                for (int r = 1; r <= sheet.lastUsedCell().first; ++r)
                    if (sheet.value(r, 3).kind == CellValue::Number && sheet.value(r, 1).kind == CellValue::Number)
                        ++lines;
                EXPECT_EQ(lines, products.size());
                EXPECT_TRUE(IsCostingPaper(paper.file));
                // On one page: the title, the approval and the dish, each product under the header, the total.
                forms << FormPaper{paper.file, QStringLiteral("Калькуляционная карточка №"), {QStringLiteral("УТВЕРЖДАЮ"), name},
                                   QStringLiteral("Наименование продукта"), products, std::nullopt, 1};
            }
            if (per100) {
                paper.sums << planned.total << planned.dish;
                paper.mustShow << QStringLiteral("по плановым ценам");
            } else {
                paper.mustShow << QStringLiteral("по ценам последней поставки на 01.09.2026");
                paper.sums << received.front().pricePerKilogram;
            }
            papers << paper;
        }
    }

    // The vitaminisation journal: an entry of today for the first dish, printed from the journal window.
    {
        const long long vitamin = database.openRecordset(QStringLiteral("select id from vitamin where shname='C'"))->value(QStringLiteral("id")).toLongLong();
        const auto dish = database.openRecordset(QStringLiteral("select id, cname from card_recipes order by id"));
        const long long dishId = dish->value(QStringLiteral("id")).toLongLong();
        const QString dishName = dish->value(QStringLiteral("cname")).toString().trimmed();
        database.execute(QStringLiteral("insert into vitamin_report (id_vitamin, id_cards_recipes, vdate, time1, time2, notes, quantity_eatings, "
                                        "quantity_vita, pro, qv) values (%1, %2, date(), #10:30#, #12:15#, 'Журнальная отметка', 37, 0.035, 0, 1.295)")
                             .arg(vitamin).arg(dishId));
        ListWindowWidget* journal = openList(*main, QStringLiteral("mnuRVitamin"));
        ASSERT_NE(journal, nullptr);
        ASSERT_EQ(journal->masterList().rowCount(), 1);
        // The window shows the dose of one eater as the paper prints it: in milligrams, not 0,035 g.
        int doseColumn = 0;
        for (int c = 1; c <= journal->masterList().columnCount(); ++c)
            if (journal->masterList().columnCaption(c) == QStringLiteral("Количество витамина на одного, мг"))
                doseColumn = c;
        ASSERT_GT(doseColumn, 0);
        EXPECT_EQ(journal->masterList().text(1, doseColumn), QStringLiteral("35"));
        {
            ScriptedMessages msgs;
            msgs.expect(QStringLiteral("Печатать журнал витаминизации?"), MsgAnswer::Yes);
            msgs.expect(QStringLiteral("Печатная форма журнала выполнена и сохранена в файле \"Журнал проведения витаминизации"));
            main->menuItem(QStringLiteral("mnuFilePrint"))->trigger();
            QApplication::processEvents();
        }
        papers << Paper{savedPrint(QStringLiteral("Журнал проведения витаминизации")),
                        {dishName, QStringLiteral("Журнальная отметка"), QStringLiteral("37"), QStringLiteral("1.295"), QStringLiteral("35") /* the dose of one eater, in whole mg */, QStringLiteral("10:30"),
                         QStringLiteral("12:15"), QStringLiteral("Подпись ответственного"), QStringLiteral("(аскорбиновая кислота)")},
                        1};
    }

    checkPapers();
}

// The day-menu forms of the menu-requirement window, opened on the sample menu-requirement from its
// journal: the requisition, the menu on form N 3-ОПит net and gross, the menu with and without costing.
TEST_F(KitchenPapers, TheMenuRequirementWindowPrintsTheDayMenuForms)
{
    RunningProgram program;
    MainWindow* main = program.main.data();
    ASSERT_NE(main, nullptr);
    db::Database& database = *appState().currentDatabase;

    ListWindowWidget* journal = openList(*main, QStringLiteral("mnuM"));
    ASSERT_NE(journal, nullptr);
    // The journal shows the month of the sample documents.
    journal->picker(0)->setDate(QDate(2026, 9, 1));
    journal->picker(1)->setDate(QDate(2026, 9, 30));
    QApplication::processEvents();
    ASSERT_GE(journal->masterList().rowCount(), 1);
    journal->masterList().setCurrentRow(1);
    {
        ScriptedMessages msgs;
        msgs.refuseUnexpected();
        journal->button(QStringLiteral("keyEdit"))->trigger();
        QApplication::processEvents();
    }
    MenuReqWindow* window = main->findChild<MenuReqWindow*>();
    ASSERT_NE(window, nullptr);
    const long long work = window->workId();
    ASSERT_GT(work, 0);

    // What the program computed: the products of the work copy, the dishes of the day menu, and the
    // prices the expense paid, which make the requisition's total the expense's.
    QStringList products;
    for (auto rs = database.openRecordset(QStringLiteral("select distinct p.pname from products as p, menutr_point1 as m where "
                                                         "m.id_product=p.id and m.idm1=%1 order by p.pname").arg(work));
         !rs->eof(); rs->moveNext())
        products << rs->value(0).toString().trimmed();
    ASSERT_GE(products.size(), 2);
    QStringList dishes;
    for (auto rs = database.openRecordset(QStringLiteral("select distinct c.cname from card_recipes as c, menutr_point1 as m where "
                                                         "m.id_card=c.id and m.idm1=%1").arg(work));
         !rs->eof(); rs->moveNext())
        dishes << rs->value(0).toString().trimmed();
    ASSERT_GE(dishes.size(), 2);
    const double issued = database.openRecordset(QStringLiteral("select sum([sum]) as s from expence_docum"))->value(QStringLiteral("s")).toDouble();
    ASSERT_GT(issued, 0);

    const struct {
        const char* key;
        const char* file;
        const char* title;
        int maxPages;
        bool total;
    } forms[] = {
        {"keyTreb", "Требование на выдачу продуктов на", "Требование на выдачу продуктов питания", 2, true},
        {"keyMTopit", "Меню по форме 3-ОПит (нетто)", "Меню (форма N 3-ОПит), нетто", 6, false},
        // The menu by dishes prices what the dishes need; the whole batches the issue took show only on the
        // requisition, so its total is checked there.
        {"keyMTopitBrut", "Меню по форме 3-ОПит (брутто)", "Меню (форма N 3-ОПит), брутто", 6, false},
        {"keyRodM", "Меню с калькуляцией", "Меню с калькуляцией", 2, false},
        {"keyRodM1", "Меню без калькуляции", "Меню", 2, false},
    };
    for (const auto& f : forms) {
        SCOPED_TRACE(f.key);
        QAction* item = window->printMenu()->findChild<QAction*>(QString::fromLatin1(f.key));
        ASSERT_NE(item, nullptr);
        ASSERT_TRUE(item->isEnabled() && item->isVisible());
        {
            ScriptedMessages msgs;
            msgs.expect(QStringLiteral("Печатная форма меню выполнена и сохранена в файле \"") + QString::fromUtf8(f.file));
            item->trigger();
            QApplication::processEvents();
        }
        Paper paper{savedPrint(QString::fromUtf8(f.file)), {QString::fromUtf8(f.title)}, f.maxPages};
        ASSERT_FALSE(paper.file.isEmpty());
        if (QByteArray(f.key) != "keyTreb")
            paper.mustShow << dishes.first() << dishes.last();
        // The menu posted for parents gives each dish's output and energy value.
        if (QByteArray(f.key).startsWith("keyRodM"))
            paper.mustShow << QStringLiteral("Энерг. ценн., ккал") << QStringLiteral("Энергетическая ценность за день, ккал");
        if (QByteArray(f.key).startsWith("keyTreb") || QByteArray(f.key).startsWith("keyMTopit"))
            paper.mustShow << products.first() << products.last();
        paper.onEveryPage = QByteArray(f.key) == "keyTreb" ? QStringLiteral("Наименование продукта")
                            : QByteArray(f.key).startsWith("keyMTopit") ? QStringLiteral("Наименование блюд и продуктов")
                                                                       : QStringLiteral("Прием пищи, блюдо");
        if (f.total)
            paper.sums << issued;
        papers << paper;
        // Each page read alone: the title (with its weights where the form has both) and the organisation on
        // page 1, the header and a row's name on every page, the requisition's total the expense's.
        const bool byProducts = QByteArray(f.key) == "keyTreb" || QByteArray(f.key).startsWith("keyMTopit");
        FormPaper form{paper.file, QString::fromUtf8(f.title), {paper::organisationName(database)}, paper.onEveryPage,
                       byProducts ? products : dishes, std::nullopt, f.maxPages};
        if (f.total)
            form.totalSum = issued;
        if (QByteArray(f.key) == "keyMTopit")
            form.weights = QStringLiteral("нетто");
        if (QByteArray(f.key) == "keyMTopitBrut")
            form.weights = QStringLiteral("брутто");
        QString named = QString::fromUtf8(f.file);
        if (!named.endsWith(QStringLiteral(" на")))
            named += QStringLiteral(" на");
        form.pageTitle = named + QStringLiteral(" 01.09.2026");
        this->forms << form;
    }
    {
        ScriptedMessages msgs;
        msgs.refuseUnexpected();
        window->close();
        QApplication::processEvents();
    }
    checkPapers();
}

// The two inspection journals from the HACCP menu for the month of the sample documents: a row per dish
// of the day menu and per batch of the approved receipt, in the columns of the sanitary rules.
TEST_F(KitchenPapers, TheInspectionJournalsListTheDishesAndTheReceivedBatchesOfThePeriod)
{
    RunningProgram program;
    MainWindow* main = program.main.data();
    ASSERT_NE(main, nullptr);
    db::Database& database = *appState().currentDatabase;
    const QDate from(2026, 9, 1), to(2026, 9, 30);

    QStringList dishes;
    for (auto rs = database.openRecordset(QStringLiteral("select c.cname from card_recipes as c, day_menu_point as p where c.id=p.id_card_recipe"));
         !rs->eof(); rs->moveNext())
        dishes << rs->value(0).toString().trimmed();
    ASSERT_GE(dishes.size(), 2);
    // The shipped products carry the perishable mark: milk, meat and fish, not cereals or sugar.
    const auto marked = [&](const char* name) {
        return database.openRecordset(QStringLiteral("select iif(perishable, 1, 0) from products where pname='%1'").arg(QString::fromUtf8(name)))
                   ->value(0).toInt() == 1;
    };
    for (const char* name : {"Молоко 3,2%", "Творог 5%", "Говядина 1 категории", "Филе куриное", "Минтай (филе)", "Яйцо куриное"})
        EXPECT_TRUE(marked(name)) << name;
    for (const char* name : {"Крупа манная", "Сахар-песок", "Молоко сгущенное с сахаром 8,5%", "Консервы рыбные натуральные (сайра)"})
        EXPECT_FALSE(marked(name)) << name;
    // The perishable batches are those of the marked products: a received product the user unmarks is not
    // listed, one the user marks is.
    const auto kept = database.openRecordset(QStringLiteral("select s.id, s.id_product, p.pname from receipt as r, storage as s, products as p "
                                                            "where s.id_receipt=r.id and p.id=s.id_product and r.status=true and p.perishable=true "
                                                            "order by s.id"));
    ASSERT_FALSE(kept->eof());
    const QString lasting = kept->value(QStringLiteral("pname")).toString().trimmed();
    database.execute(QStringLiteral("update products set perishable=false where id=%1").arg(kept->value(QStringLiteral("id_product")).toLongLong()));
    const auto unmarked = database.openRecordset(QStringLiteral("select s.id_product from receipt as r, storage as s, products as p "
                                                                "where s.id_receipt=r.id and p.id=s.id_product and r.status=true and p.perishable=false "
                                                                "and p.pname<>'%1' order by s.id").arg(lasting));
    ASSERT_FALSE(unmarked->eof());
    database.execute(QStringLiteral("update products set perishable=true where id=%1").arg(unmarked->value(0).toLongLong()));
    QStringList received;
    for (auto rs = database.openRecordset(QStringLiteral("select p.pname, sp.sname from receipt as r, storage as s, products as p, supplier as sp "
                                                         "where s.id_receipt=r.id and p.id=s.id_product and sp.id=r.id_supplier and r.status=true "
                                                         "and p.perishable=true"));
         !rs->eof(); rs->moveNext())
        received << rs->value(0).toString().trimmed() << rs->value(1).toString().trimmed();
    ASSERT_GE(received.size(), 2);
    // A batch kept at +4 °C says so beside its use-by date.
    const QString cooled = received.first();
    database.execute(QStringLiteral("update storage set temphr=4 where id_product in (select id from products where pname='%1')").arg(cooled));
    // A maker's name of longer words than its column holds widens the column; the journal still stands on one
    // page across, its last column «Примечание» with the others.
    database.execute(QStringLiteral("update storage set izg='Агрокомбинат «Красноармейский»' where id_product in (select id from products "
                                    "where pname='%1')").arg(cooled));
    // The dishes are made for their meal's hour; a meal without an hour leaves it to the hand.
    QMap<QString, double> hours;
    for (auto rs = database.openRecordset(QStringLiteral("select ename, [TIME] from eating")); !rs->eof(); rs->moveNext())
        if (const std::optional<double> t = db::JetValue::toDateNumber(rs->value(1)))
            hours.insert(rs->value(0).toString().trimmed(), *t - std::floor(*t));
    const QString noHour = database.openRecordset(QStringLiteral("select e.ename from day_menu_point as p, eating as e where e.id=p.id_eating order by p.id"))
                               ->value(0).toString().trimmed();
    ASSERT_TRUE(hours.contains(noHour));
    hours.remove(noHour);
    ASSERT_FALSE(hours.isEmpty());
    database.execute(QStringLiteral("update eating set [TIME]=null where ename='%1'").arg(noHour));

    QStringList receivedProducts;
    for (int i = 0; i < received.size(); i += 2)
        receivedProducts << received[i];
    // The manufacturer, the production date and the safety document of each batch, as its receipt line holds them.
    QStringList perishableShows = received;
    for (auto rs = database.openRecordset(QStringLiteral("select s.izg, s.date_izg, s.nom_sert from receipt as r, storage as s, products as p "
                                                         "where s.id_receipt=r.id and p.id=s.id_product and r.status=true and p.perishable=true"));
         !rs->eof(); rs->moveNext()) {
        ASSERT_FALSE(rs->value(0).toString().trimmed().isEmpty());
        ASSERT_FALSE(rs->value(2).toString().trimmed().isEmpty());
        perishableShows << rs->value(0).toString().trimmed() << rs->value(1).toDate().toString(QStringLiteral("dd.MM.yyyy"))
                        << rs->value(2).toString().trimmed();
    }
    perishableShows.removeDuplicates();
    const struct {
        const char* item;
        const char* file;
        QStringList shows;
        const char* header;
        const char* title;
        QStringList rowNames;
    } journals[] = {
        {"mnuKeyBrGotHassp", "Бракеражный журнал готовой продукции", dishes, "Примечание", "Журнал бракеража готовой пищевой продукции", dishes},
        {"mnuKeyBrSkorProd", "Бракеражный журнал скоропортящихся пищевых продуктов", perishableShows, "Фасовка",
         "Журнал бракеража скоропортящейся пищевой продукции", receivedProducts},
    };
    for (const auto& j : journals) {
        SCOPED_TRACE(j.item);
        whenModal<ReportParameterDialog>([&](ReportParameterDialog* dialog) {
            dialog->periodFromDate->setDate(from);
            dialog->periodToDate->setDate(to);
            dialog->printButton->click();
        });
        {
            ScriptedMessages msgs;
            msgs.expect(QStringLiteral("Печатная форма журнала выполнена и сохранена в файле \"") + QString::fromUtf8(j.file) +
                        QStringLiteral(" с 01.09.2026 по 30.09.2026"));
            main->menuItem(QString::fromLatin1(j.item))->trigger();
            QApplication::processEvents();
        }
        Paper paper{savedPrint(QString::fromUtf8(j.file)), j.shows, 4};
        paper.mustShow << QStringLiteral("01.09.2026") << QStringLiteral("30.09.2026");
        // The perishable journal's rows: the day and hour of the receipt, the packaging left for the hand, the
        // safety document as the batch records it (the sample batches record none; a waybill is none).
        if (QByteArray(j.item) == "mnuKeyBrSkorProd") {
            paper.mustShow << QStringLiteral("Условия хранения, конечный срок реализации");
            auto book = Workbook::open(paper.file);
            ASSERT_TRUE(book);
            const Worksheet& sheet = *book->activeSheet();
            int rows = 0;
            for (int r = 1; r <= sheet.lastUsedCell().first; ++r) {
                EXPECT_NE(sheet.text(r, 2).trimmed(), lasting) << r;
                if (sheet.value(r, 1).kind != CellValue::Number || !received.contains(sheet.text(r, 2).trimmed()))
                    continue;
                ++rows;
                EXPECT_EQ(sheet.format(r, 1).numberFormat, QStringLiteral("dd.mm.yyyy hh:mm")) << r;
                EXPECT_GT(sheet.value(r, 1).number - std::floor(sheet.value(r, 1).number), 0.0) << r;
                EXPECT_TRUE(sheet.value(r, 3).isEmpty()) << r;
                // The production date, the manufacturer and the safety document of the batch.
                EXPECT_EQ(sheet.value(r, 4).kind, CellValue::Number) << r;
                EXPECT_FALSE(sheet.text(r, 5).trimmed().isEmpty()) << r;
                EXPECT_FALSE(sheet.text(r, 8).trimmed().isEmpty()) << r;
                if (sheet.text(r, 2).trimmed() == cooled) {
                    EXPECT_TRUE(sheet.text(r, 10).startsWith(QStringLiteral("при +4 °C\nдо "))) << r;
                } else {
                    EXPECT_EQ(sheet.value(r, 10).kind, CellValue::Number) << r;
                    EXPECT_EQ(sheet.format(r, 10).numberFormat, QStringLiteral("dd.mm.yyyy")) << r;
                }
            }
            EXPECT_EQ(rows * 2, received.size());
            paper.mustShow << QStringLiteral("при +4 °C до") << QStringLiteral("Агрокомбинат «Красноармейский»");
            ASSERT_TRUE(sheet.pageSetup());
            EXPECT_TRUE(sheet.pageSetup()->fitToWidth) << "the journal runs on to a second page across";
        }
        // The finished dishes' date with their meal's hour, or the blanks for the hour of making.
        if (QByteArray(j.item) == "mnuKeyBrGotHassp") {
            paper.mustShow << QStringLiteral("01.09.2026 __:__");
            auto book = Workbook::open(paper.file);
            ASSERT_TRUE(book);
            const Worksheet& sheet = *book->activeSheet();
            int timed = 0, untimed = 0;
            for (int r = 1; r <= sheet.lastUsedCell().first; ++r) {
                if (sheet.value(r, 1).kind != CellValue::Number || !sheet.text(r, 3).contains(QLatin1Char('\n')))
                    continue;
                const QString meal = sheet.text(r, 3).section(QLatin1Char('\n'), 1, 1).section(QLatin1Char(';'), 0, 0).trimmed();
                const double hour = sheet.value(r, 1).number - std::floor(sheet.value(r, 1).number);
                if (meal == noHour) {
                    ++untimed;
                    EXPECT_EQ(sheet.format(r, 1).numberFormat, QStringLiteral("dd.mm.yyyy\" __:__\"")) << r;
                    EXPECT_EQ(hour, 0.0) << r;
                } else {
                    ++timed;
                    ASSERT_TRUE(hours.contains(meal)) << meal.toStdString();
                    EXPECT_EQ(sheet.format(r, 1).numberFormat, QStringLiteral("dd.mm.yyyy hh:mm")) << r;
                    EXPECT_NEAR(hour, hours.value(meal), 1e-6) << r;
                }
            }
            EXPECT_GT(timed, 0);
            EXPECT_GT(untimed, 0);
        }
        paper.onEveryPage = QString::fromUtf8(j.header);
        papers << paper;
        // Each page names the journal and its period and shows the header and the rows' names.
        const QString title = QString::fromUtf8(j.title);
        FormPaper form{paper.file, title, {paper::organisationName(database), QStringLiteral("с 01.09.2026 по 30.09.2026")},
                       QString::fromUtf8(j.header), j.rowNames, std::nullopt, 4};
        form.pageTitle = title + QStringLiteral(" с 01.09.2026 по 30.09.2026");
        forms << form;
    }
    // A period without documents says so and saves nothing.
    whenModal<ReportParameterDialog>([&](ReportParameterDialog* dialog) {
        dialog->periodFromDate->setDate(QDate(2025, 1, 1));
        dialog->periodToDate->setDate(QDate(2025, 1, 31));
        dialog->printButton->click();
    });
    {
        ScriptedMessages msgs;
        msgs.expect(QStringLiteral("Нет меню на день за период с 01.01.2025 по 31.01.2025."));
        main->menuItem(QStringLiteral("mnuKeyBrGotHassp"))->trigger();
        QApplication::processEvents();
    }
    checkPapers();
}

// The journals the staff fill in by hand, printed from the HACCP menu: the temperatures of the
// refrigerating units of the rooms by day, the hygiene journal by working day with the kitchen's workers
// the organisation's card names, the medical examinations with the card's workers.
TEST_F(KitchenPapers, TheStaffJournalsPrintTheFormsOfTheSanitaryRules)
{
    RunningProgram program;
    MainWindow* main = program.main.data();
    ASSERT_NE(main, nullptr);
    db::Database& database = *appState().currentDatabase;
    database.execute(QStringLiteral("insert into ROOM (Name) values ('Горячий цех')"));
    database.execute(QStringLiteral("insert into ROOM (Name) values ('Кладовая')"));
    database.execute(QStringLiteral("insert into OBORUDOV (Naim, Marka) values ('Плита электрическая', 'ЭП-4ЖШ')"));
    database.execute(QStringLiteral("insert into OBORUDOV (Naim, Marka) values ('Шкаф холодильный', 'ШХ-0,7')"));
    database.execute(QStringLiteral("insert into OBORUDOV (Naim, Marka) values ('Ларь морозильный', 'МЛК-400')"));
    database.execute(QStringLiteral("insert into ROOM_JUR (idRoom, idObor) select r.idRoom, o.idObor from ROOM as r, OBORUDOV as o "
                                    "where (r.Name='Горячий цех' and o.Naim<>'Ларь морозильный') or (r.Name='Кладовая' and o.Naim='Ларь морозильный')"));
    database.execute(QStringLiteral("update INF set FamP='Петрова', [ImP]='Анна', OtchP='Сергеевна', FamK='Соколов', ImK='Иван', OtchK='Николаевич'"));
    const QDate from(2026, 9, 1), to(2026, 9, 30);

    const struct {
        const char* item;
        const char* file;
        bool period;
        QStringList shows;
        const char* header;
        int maxPages;
        QStringList rowNames;
    } journals[] = {
        {"mnuSkladHassp", "Журнал учета температурного режима холодильного оборудования", true,
         {QStringLiteral("Горячий цех"), QStringLiteral("Шкаф холодильный ШХ-0,7"), QStringLiteral("Кладовая"), QStringLiteral("Ларь морозильный МЛК-400"),
          QStringLiteral("Температура в градусах Цельсия"), QStringLiteral("Сентябрь 2026")},
         "Наименование холодильного оборудования", 1, {QStringLiteral("Шкаф холодильный ШХ-0,7"), QStringLiteral("Ларь морозильный МЛК-400")}},
        {"mnuJOsmPersHassp", "Гигиенический журнал (сотрудники)", true,
         {QStringLiteral("Петрова А.С."), QStringLiteral("Повар"), QStringLiteral("Соколов И.Н."), QStringLiteral("Кладовщик"),
          QStringLiteral("01.09.2026"), QStringLiteral("30.09.2026"), QStringLiteral("допущен / отстранен")},
         "Подпись медицинского работника", 4, {QStringLiteral("Петрова А.С.")}},
        {"mnuKeyOsmotrHassp", "Журнал учета результатов медицинских осмотров работников", false,
         {QStringLiteral("Петрова А.С."), QStringLiteral("Соколов И.Н."), QStringLiteral("Дата следующего медицинского осмотра")},
         "Ф.И.О. работника", 1, {QStringLiteral("Петрова А.С.")}},
    };
    for (const auto& j : journals) {
        SCOPED_TRACE(j.item);
        if (j.period)
            whenModal<ReportParameterDialog>([&](ReportParameterDialog* dialog) {
                dialog->periodFromDate->setDate(from);
                dialog->periodToDate->setDate(to);
                dialog->printButton->click();
            });
        {
            ScriptedMessages msgs;
            msgs.refuseUnexpected();
            msgs.expect(QStringLiteral("Печатная форма журнала выполнена и сохранена в файле \"") + QString::fromUtf8(j.file));
            main->menuItem(QString::fromLatin1(j.item))->trigger();
            QApplication::processEvents();
        }
        Paper paper{savedPrint(QString::fromUtf8(j.file)), j.shows, j.maxPages};
        ASSERT_FALSE(paper.file.isEmpty());
        paper.onEveryPage = QString::fromUtf8(j.header);
        auto book = Workbook::open(paper.file);
        ASSERT_TRUE(book);
        const Worksheet& sheet = *book->activeSheet();
        int rows = 0, days = 0;
        for (int r = 1; r <= sheet.lastUsedCell().first; ++r) {
            const QString unit = sheet.text(r, 2);
            // The plate is no refrigerating unit.
            EXPECT_FALSE(unit.startsWith(QStringLiteral("Плита"))) << r;
            if (QByteArray(j.item) == "mnuSkladHassp" && (unit.startsWith(QStringLiteral("Шкаф")) || unit.startsWith(QStringLiteral("Ларь")))) {
                ++rows;
                // September has 30 days: the 31st is struck out.
                EXPECT_TRUE(sheet.value(r, 3).isEmpty()) << r;
                EXPECT_EQ(sheet.text(r, 33), QStringLiteral("—")) << r;
            }
            if (QByteArray(j.item) == "mnuJOsmPersHassp" && sheet.text(r, 3) == QStringLiteral("Петрова А.С.")) {
                ++days;
                const QDate day = QDate(1899, 12, 30).addDays(static_cast<qint64>(sheet.value(r, 2).number));
                EXPECT_LE(day.dayOfWeek(), 5) << r;
            }
        }
        if (QByteArray(j.item) == "mnuSkladHassp")
            EXPECT_EQ(rows, 2);
        // September 2026 has 22 working days.
        if (QByteArray(j.item) == "mnuJOsmPersHassp")
            EXPECT_EQ(days, 22);
        papers << paper;
        // Each page names the journal (and its period) and shows the header and a row's name.
        const QString title = QString::fromUtf8(j.file);
        FormPaper form{paper.file, title, {paper::organisationName(database)}, QString::fromUtf8(j.header), j.rowNames, std::nullopt, j.maxPages};
        form.pageTitle = j.period ? title + QStringLiteral(" с 01.09.2026 по 30.09.2026") : title;
        forms << form;
    }
    checkPapers();
}

// Five days of the kitchen's history (a day menu, its menu-requirement and issue, a receipt and a
// vitaminisation entry a day): each journal of the period printed from the HACCP menu, its rows read back
// and compared with the stored rows.
TEST_F(KitchenPapers, AFiveDayHistoryPrintsEachJournalWithTheStoredRows)
{
    RunningProgram program;
    MainWindow* main = program.main.data();
    ASSERT_NE(main, nullptr);
    db::Database& database = *appState().currentDatabase;
    const QDate from = ShippedDatabase::kSampleDay, to = from.addDays(4);
    for (QDate day = from.addDays(1); day <= to; day = day.addDays(1))
        ASSERT_TRUE(WriteSampleDocuments(day)) << day.toString(Qt::ISODate).toStdString();
    const auto dayOf = [](const CellValue& v) { return QDate(1899, 12, 30).addDays(static_cast<qint64>(std::floor(v.number))); };
    const auto dateOfField = [](const QVariant& v) {
        const std::optional<double> n = db::JetValue::toDateNumber(v);
        return n ? db::JetValue::fromJetDate(*n).date() : QDate();
    };

    // The stored rows: the dishes of each day menu, the perishable batches of the approved receipts.
    QStringList dishes, batches;
    for (auto rs = database.openRecordset(QStringLiteral("select d.ddate, c.cname from day_menu as d, day_menu_point as p, card_recipes as c where "
                                                         "p.id_day_menu=d.id and c.id=p.id_card_recipe"));
         !rs->eof(); rs->moveNext())
        dishes << dateOfField(rs->value(0)).toString(Qt::ISODate) + QLatin1Char(' ') + rs->value(1).toString().trimmed();
    for (auto rs = database.openRecordset(QStringLiteral("select r.rdate, p.pname, s.quantity from receipt as r, storage as s, products as p where "
                                                         "s.id_receipt=r.id and p.id=s.id_product and r.status=true and p.perishable=true"));
         !rs->eof(); rs->moveNext())
        batches << dateOfField(rs->value(0)).toString(Qt::ISODate) + QLatin1Char(' ') + rs->value(1).toString().trimmed() + QLatin1Char(' ') +
                       QString::number(rs->value(2).toDouble(), 'f', 3);
    int days = 0;
    for (auto rs = database.openRecordset(QStringLiteral("select distinct ddate from day_menu")); !rs->eof(); rs->moveNext())
        ++days;
    ASSERT_EQ(days, 5);
    ASSERT_GE(batches.size(), 5);

    const struct {
        const char* item;
        const char* file;
        int maxPages;
        const char* title;
        const char* header;
    } journals[] = {
        // Two pages a day for the dishes; the received batches, long names wrapped, three a day.
        {"mnuKeyBrGotHassp", "Бракеражный журнал готовой продукции", 2 * 5, "Журнал бракеража готовой пищевой продукции", "Наименование готового блюда"},
        {"mnuKeyBrSkorProd", "Бракеражный журнал скоропортящихся пищевых продуктов", 3 * 5 + 1, "Журнал бракеража скоропортящейся пищевой продукции",
         "Фасовка"},
        {"mnuSkladHassp", "Журнал учета температурного режима холодильного оборудования", 1, nullptr, nullptr},
        {"mnuJOsmPersHassp", "Гигиенический журнал (сотрудники)", 1, nullptr, nullptr},
    };
    for (const auto& j : journals) {
        SCOPED_TRACE(j.item);
        whenModal<ReportParameterDialog>([&](ReportParameterDialog* dialog) {
            dialog->periodFromDate->setDate(from);
            dialog->periodToDate->setDate(to);
            dialog->printButton->click();
        });
        {
            ScriptedMessages msgs;
            msgs.refuseUnexpected();
            msgs.expect(QStringLiteral("Печатная форма журнала выполнена и сохранена в файле \"") + QString::fromUtf8(j.file) +
                        QStringLiteral(" с 01.09.2026 по 05.09.2026"));
            main->menuItem(QString::fromLatin1(j.item))->trigger();
            QApplication::processEvents();
        }
        Paper paper{savedPrint(QString::fromUtf8(j.file)), {QStringLiteral("с 01.09.2026 по 05.09.2026")}, j.maxPages};
        ASSERT_FALSE(paper.file.isEmpty());
        auto book = Workbook::open(paper.file);
        ASSERT_TRUE(book);
        const Worksheet& sheet = *book->activeSheet();
        QStringList printed;
        for (int r = 1; r <= sheet.lastUsedCell().first; ++r) {
            if (sheet.value(r, 1).kind != CellValue::Number || sheet.format(r, 1).numberFormat.indexOf(QStringLiteral("yyyy")) < 0)
                continue;
            const QString day = dayOf(sheet.value(r, 1)).toString(Qt::ISODate);
            if (QByteArray(j.item) == "mnuKeyBrGotHassp")
                printed << day + QLatin1Char(' ') + sheet.text(r, 3).section(QLatin1Char('\n'), 0, 0);
            else
                printed << day + QLatin1Char(' ') + sheet.text(r, 2) + QLatin1Char(' ') + QString::number(sheet.value(r, 7).number, 'f', 3);
        }
        std::sort(printed.begin(), printed.end());
        if (QByteArray(j.item) == "mnuKeyBrGotHassp") {
            std::sort(dishes.begin(), dishes.end());
            EXPECT_EQ(printed, dishes);
        } else if (QByteArray(j.item) == "mnuKeyBrSkorProd") {
            std::sort(batches.begin(), batches.end());
            EXPECT_EQ(printed, batches);
        }
        papers << paper;
        // The inspection journals' pages over the five days each name the journal and show its rows' names.
        if (j.title) {
            QStringList names;
            for (const QString& row : printed)
                names << (QByteArray(j.item) == "mnuKeyBrGotHassp" ? row.section(QLatin1Char(' '), 1) : row.section(QLatin1Char(' '), 1, -2));
            FormPaper form{paper.file, QString::fromUtf8(j.title), {QStringLiteral("с 01.09.2026 по 05.09.2026")}, QString::fromUtf8(j.header), names,
                           std::nullopt, j.maxPages};
            form.pageTitle = QString::fromUtf8(j.title) + QStringLiteral(" с 01.09.2026 по 05.09.2026");
            forms << form;
        }
    }

    // The vitaminisation journal of the period: the entries of each day, a dose a row, with the eaters
    // given it.
    {
        ListWindowWidget* journal = openList(*main, QStringLiteral("mnuRVitamin"));
        ASSERT_NE(journal, nullptr);
        journal->picker(0)->setDate(from);
        journal->picker(1)->setDate(to);
        QApplication::processEvents();
        ASSERT_GE(journal->masterList().rowCount(), 5);
        ASSERT_EQ(journal->masterList().rowCount(), database.openRecordset(QStringLiteral("select count(*) from vitamin_report"))->value(0).toInt());
        EXPECT_EQ(database.openRecordset(QStringLiteral("select count(*) from (select distinct vdate from vitamin_report)"))->value(0).toInt(), 5);
        {
            ScriptedMessages msgs;
            msgs.expect(QStringLiteral("Печатать журнал витаминизации"), MsgAnswer::Yes);
            msgs.expect(QStringLiteral("Печатная форма журнала выполнена и сохранена в файле \"Журнал проведения витаминизации"));
            main->menuItem(QStringLiteral("mnuFilePrint"))->trigger();
            QApplication::processEvents();
        }
        // Each entry names the preparation the day issued to its dish.
        Paper paper{savedPrint(QStringLiteral("Журнал проведения витаминизации")), {QStringLiteral("Кислота аскорбиновая")}, 1};
        auto book = Workbook::open(paper.file);
        ASSERT_TRUE(book);
        const Worksheet& sheet = *book->activeSheet();
        QList<long long> eaters;
        for (int r = 1; r <= sheet.lastUsedCell().first; ++r)
            if (sheet.value(r, 1).kind == CellValue::Number && sheet.value(r, 4).kind == CellValue::Number)
                eaters << static_cast<long long>(sheet.value(r, 4).number);
        QList<long long> stored;
        for (auto rs = database.openRecordset(QStringLiteral("select quantity_eatings from vitamin_report")); !rs->eof(); rs->moveNext())
            stored << rs->value(0).toLongLong();
        EXPECT_EQ(eaters, stored);
        papers << paper;
    }
    checkPapers();
}

// Every print of the plan-menu window's print menu on the shipped plan-menu, from the grid view it opens
// in: the grid, by dishes and by products in both layouts and with costing, the tech cards of the
// chosen dish and its costing card.
TEST_F(KitchenPapers, ThePlanMenuWindowPrintsEveryItemOfItsPrintMenu)
{
    RunningProgram program;
    MainWindow* main = program.main.data();
    ASSERT_NE(main, nullptr);
    db::Database& database = *appState().currentDatabase;
    main->menuItem(QStringLiteral("mnuPlan"))->trigger();
    QApplication::processEvents();
    PlanMenuWindow* window = main->findChild<PlanMenuWindow*>();
    ASSERT_NE(window, nullptr);
    ASSERT_TRUE(window->gridViewMode());

    // The plan day of the grid's current cell, its dishes and the products they take.
    const long long day = ResolveGridCell(window->gridModel(), window->grid()->currentRow(), window->grid()->currentColumn()).dayId;
    ASSERT_GT(day, 0);
    QStringList dishes;
    for (auto rs = database.openRecordset(QStringLiteral("select c.cname from plan_menu as p, card_recipes as c where c.id=p.id_card_recipes and "
                                                         "p.id_day=%1 order by p.id").arg(day));
         !rs->eof(); rs->moveNext())
        dishes << rs->value(0).toString().trimmed();
    ASSERT_GE(dishes.size(), 3);
    const QString product = database.openRecordset(QStringLiteral("select p.pname from plan_menu as m, recipes as r, products as p where "
                                                                  "r.id_card_recipes=m.id_card_recipes and p.id=r.id_product and r.iscard=0 and "
                                                                  "r.iscomment=0 and m.id_day=%1 order by m.id, r.id").arg(day))
                                ->value(0).toString().trimmed();

    // The whole cycle is printed: every plan day of the menu type, its days named.
    const long long menuType = database.openRecordset(QStringLiteral("select id_type_menu from days where id=%1").arg(day))->value(0).toLongLong();
    QStringList days;
    for (const PlanDayRow& d : ReadPlanDays(menuType))
        days << d.name;
    ASSERT_GE(days.size(), 2);
    const int cycle = static_cast<int>(days.size());
    // The sections of the SanPiN layout by dishes: a day of one eater type.
    QStringList dayAndType;
    for (auto rs = database.openRecordset(QStringLiteral("select shname from type_eating where status=true and id_type_menu=%1 order by id").arg(menuType));
         !rs->eof(); rs->moveNext())
        for (const QString& d : days)
            dayAndType << d + QStringLiteral(" — ") + rs->value(0).toString().trimmed();
    ASSERT_GE(dayAndType.size(), 2 * cycle);
    // The rows of the cycle's pages: its dishes, and the products they take.
    // The menu type as the window's list names it, with its season.
    const QString menuTypeName = window->menuTypeCombo()->currentText().trimmed();
    ASSERT_TRUE(menuTypeName.endsWith(QStringLiteral(" (осенне-зимний)")) || menuTypeName.endsWith(QStringLiteral(" (весенне-летний)")))
        << menuTypeName.toStdString();
    QStringList cycleDishes, cycleProducts;
    for (auto rs = database.openRecordset(QStringLiteral("select distinct c.cname from plan_menu as p, card_recipes as c, days as d where "
                                                         "c.id=p.id_card_recipes and d.id=p.id_day and d.id_type_menu=%1").arg(menuType));
         !rs->eof(); rs->moveNext())
        cycleDishes << rs->value(0).toString().trimmed();
    for (auto rs = database.openRecordset(QStringLiteral("select distinct pr.pname from plan_menu as p, recipes as r, products as pr, days as d where "
                                                         "r.id_card_recipes=p.id_card_recipes and pr.id=r.id_product and r.iscard=0 and r.iscomment=0 "
                                                         "and d.id=p.id_day and d.id_type_menu=%1").arg(menuType));
         !rs->eof(); rs->moveNext())
        cycleProducts << rs->value(0).toString().trimmed();

    // Pages: the grid a band of four days; by dishes in the SanPiN layout a section per eater type and
    // day, by products a day's products for each type side by side.
    const struct {
        const char* key;
        const char* file;
        const char* header;
        bool products;
        int maxPages;
        bool sanpin;
    } prints[] = {
        {"keyPrintPMP", "План-меню (планшет)", "", false, 8, false},
        {"keyPlan", "План-меню по блюдам (по СанПиН)", "Прием пищи", false, 3 * cycle, true},
        {"keyPlanCalcS", "План-меню по блюдам с калькуляцией (по СанПиН)", "Прием пищи", false, 3 * cycle, true},
        {"keyPlanCalc", "План-меню по блюдам с калькуляцией ", "Прием пищи", false, cycle, false},
        {"keypl", "План-меню по продуктам (по СанПиН)", "Наименование продукта", true, 2 * cycle, true},
        {"keyplCalcS", "План-меню по продуктам с калькуляцией (по СанПиН)", "Наименование продукта", true, 3 * cycle, true},
        {"keyplCalc", "План-меню по продуктам с калькуляцией ", "Наименование продукта", true, 2 * cycle, false},
    };
    for (const auto& p : prints) {
        SCOPED_TRACE(p.key);
        QAction* item = window->findChild<QAction*>(QString::fromLatin1(p.key));
        ASSERT_NE(item, nullptr);
        ASSERT_TRUE(item->isEnabled());
        const QStringList before = QDir(DocumentsFolder()).entryList(QDir::Files);
        {
            ScriptedMessages msgs;
            msgs.expect(QStringLiteral("Печатная форма план-меню выполнена и сохранена в файле \"") + QString::fromUtf8(p.file));
            item->trigger();
            QApplication::processEvents();
        }
        QStringList made = QDir(DocumentsFolder()).entryList(QDir::Files);
        for (const QString& f : before)
            made.removeAll(f);
        ASSERT_EQ(made.size(), 1);
        Paper paper{DocumentsFolder() + QLatin1Char('/') + made.first(), {dishes.first()}, p.maxPages};
        if (QByteArray(p.key) != "keyPrintPMP")
            paper.mustShow = QStringList{p.products ? product : dishes.first(), p.products ? product : dishes.last()};
        else
            paper.mustShow << dishes.last();
        paper.mustShow << days;
        // The visas over the SanPiN layout, as the options ask by default.
        if (p.sanpin)
            paper.mustShow << QStringLiteral("СОГЛАСОВАНО") << QStringLiteral("УТВЕРЖДАЮ");
        paper.onEveryPage = QString::fromUtf8(p.header);
        // Every page says which day (and eater type) its rows belong to: each page the program starts
        // opens with the heading of its rows.
        paper.headings = p.sanpin && !p.products ? dayAndType : days;
        {
            auto book = Workbook::open(paper.file);
            ASSERT_TRUE(book);
            const Worksheet& sheet = *book->activeSheet();
            for (const int b : sheet.pageBreaks()) {
                bool heading = false;
                for (int c = 1; c <= sheet.lastUsedCell().second; ++c)
                    heading = heading || paper.headings.contains(sheet.text(b + 1, c).trimmed());
                EXPECT_TRUE(heading) << "the page after row " << b << " opens with " << sheet.text(b + 1, 1).toStdString();
            }
            // By products with costing each sum is the printed gross times the printed price, and the day's
            // cost the sum of its printed sums: a price, then net, gross and sum for each eater type.
            if (p.products && QByteArray(p.key) != "keypl") {
                QMap<int, double> day;
                int lines = 0, days = 0;
                for (int r = 1; r <= sheet.lastUsedCell().first; ++r) {
                    if (sheet.text(r, 1) == QStringLiteral("Итого за день")) {
                        ++days;
                        for (auto it = day.cbegin(); it != day.cend(); ++it)
                            EXPECT_NEAR(sheet.value(r, it.key()).number, it.value(), 0.001) << "row " << r;
                        day.clear();
                        continue;
                    }
                    if (sheet.value(r, 3).kind != CellValue::Number || sheet.text(r, 1).isEmpty())
                        continue;
                    for (int c = 4; c + 2 <= sheet.lastUsedCell().second; c += 3)
                        if (sheet.value(r, c + 2).kind == CellValue::Number) {
                            ++lines;
                            const double gross = db::JetValue::roundHalfEven(sheet.value(r, c + 1).number, 3);
                            EXPECT_NEAR(sheet.value(r, c + 2).number, db::JetValue::roundHalfEven(gross * sheet.value(r, 3).number, 2), 1e-9)
                                << sheet.text(r, 1).toStdString() << " row " << r;
                            day[c + 2] += sheet.value(r, c + 2).number;
                        }
                }
                EXPECT_GT(lines, cycle);
                EXPECT_EQ(days, cycle);
            }
        }
        papers << paper;
        // Each page names the plan-menu and its menu type at its foot; the visas and the organisation stand on page 1.
        const QString title = QString::fromUtf8(p.file).trimmed();
        FormPaper form{paper.file, title, {paper::organisationName(database), QStringLiteral("Тип меню: ") + menuTypeName}, QString::fromUtf8(p.header),
                       p.products ? cycleProducts : cycleDishes, std::nullopt, p.maxPages};
        if (p.sanpin)
            form.requisites << QStringLiteral("СОГЛАСОВАНО") << QStringLiteral("УТВЕРЖДАЮ");
        form.pageTitle = title + QLatin1Char(' ') + menuTypeName;
        forms << form;
    }
    // With the option turned off the plan-menu goes without the visas (the print with them is kept aside).
    const QString withVisas = dir.file(QFileInfo(papers[1].file).fileName());
    ASSERT_TRUE(QFile::copy(papers[1].file, withVisas));
    const QString withoutVisas = papers[1].file;
    papers[1].file = withVisas;
    forms[1].file = withVisas;
    SaveSetting(QStringLiteral("User"), QStringLiteral("PrintPMSogls"), QStringLiteral("0"));
    {
        ScriptedMessages msgs;
        msgs.expect(QStringLiteral("Печатная форма план-меню выполнена и сохранена в файле \"План-меню по блюдам (по СанПиН)"));
        window->findChild<QAction*>(QStringLiteral("keyPlan"))->trigger();
        QApplication::processEvents();
    }
    DeleteSetting(appExeName(), QStringLiteral("User"), QStringLiteral("PrintPMSogls"));
    {
        auto book = Workbook::open(savedPrint(QStringLiteral("План-меню по блюдам (по СанПиН)")));
        ASSERT_TRUE(book);
        const Worksheet& sheet = *book->activeSheet();
        EXPECT_EQ(sheet.text(1, 1), paper::organisationName(database)) << withoutVisas.toStdString();
        for (int r = 1; r <= sheet.lastUsedCell().first; ++r)
            for (int c = 1; c <= sheet.lastUsedCell().second; ++c)
                EXPECT_NE(sheet.text(r, c), QStringLiteral("УТВЕРЖДАЮ")) << r << "," << c;
    }
    checkPapers();
}

// Every analysis of the plan-menu printed from the main window's print command while its window is
// active: the lists as shown, the values marked red carrying the sign "(!)" (a number through its
// format), the sign explained, the menu type and eater types named.
TEST_F(KitchenPapers, EveryAnalysisPrintsItsListsWithTheirMarks)
{
    RunningProgram program;
    MainWindow* main = program.main.data();
    ASSERT_NE(main, nullptr);
    db::Database& database = *appState().currentDatabase;
    const QString eaterType = database.openRecordset(QStringLiteral("select ename from type_eating where status=true order by id"))
                                  ->value(0).toString().trimmed();
    int marked = 0;
    QString normsFile;
    for (const char* item : {"mnuPM", "mnuAnKall", "mnuPMPovtor", "mnuAnProdCard"}) {
        SCOPED_TRACE(item);
        // The plan-menu to analyse: the one the chooser offers.
        whenModal<ReportParameterDialog>([](ReportParameterDialog* dialog) { dialog->printButton->click(); });
        {
            ScriptedMessages msgs;
            msgs.refuseUnexpected();
            main->menuItem(QString::fromLatin1(item))->trigger();
            QApplication::processEvents();
        }
        AnalysisWindow* window = ActiveChildWindow<AnalysisWindow>(*main);
        ASSERT_NE(window, nullptr);
        ASSERT_GE(window->resultList->rowCount(), 1);
        const QStringList before = QDir(DocumentsFolder()).entryList(QDir::Files);
        {
            ScriptedMessages msgs;
            if (QByteArray(item) == "mnuPM")
                msgs.expect(QStringLiteral("Печатать Анализ \"План-меню\"?"), MsgAnswer::Yes);
            msgs.expect(QStringLiteral("Печатная форма анализа выполнена и сохранена в файле"));
            main->menuItem(QStringLiteral("mnuFilePrint"))->trigger();
            QApplication::processEvents();
        }
        QStringList made = QDir(DocumentsFolder()).entryList(QDir::Files);
        for (const QString& f : before)
            made.removeAll(f);
        ASSERT_EQ(made.size(), 1);
        const QString file = DocumentsFolder() + QLatin1Char('/') + made.first();
        if (QByteArray(item) == "mnuPM")
            normsFile = file;
        // Each value the window shows in red carries the sign on the paper.
        auto book = Workbook::open(file);
        ASSERT_TRUE(book);
        const Worksheet& sheet = *book->activeSheet();
        const auto signedCellShows = [&](const QString& text) {
            for (int r = 1; r <= sheet.lastUsedCell().first; ++r)
                for (int c = 1; c <= sheet.lastUsedCell().second; ++c) {
                    const QString shown = sheet.text(r, c).trimmed();
                    if (shown == text + QStringLiteral(" (!)") || (shown == text && sheet.format(r, c).numberFormat.contains(QStringLiteral("(!)"))))
                        return true;
                }
            return false;
        };
        const auto legendShown = [&] {
            for (int r = 1; r <= sheet.lastUsedCell().first; ++r)
                if (sheet.text(r, 1).startsWith(QStringLiteral("Знаком «(!)» отмечены значения вне допуска нормы")))
                    return true;
            return false;
        };
        ListViewControl& list = *window->resultList;
        int markedHere = 0;
        const QByteArray key(item);
        // The rows of the paper whose column `c` shows `text`.
        const auto rowsShowing = [&](int c, const QString& text) {
            QList<int> rows;
            for (int r = 1; r <= sheet.lastUsedCell().first; ++r)
                if (sheet.text(r, c).trimmed() == text)
                    rows << r;
            return rows;
        };
        if (key == "mnuPMPovtor") {
            // Every dish with all the days it is served on; a repeated one says so with the sign.
            for (int r = 1; r <= list.rowCount(); ++r) {
                const QString dish = list.text(r, 3).trimmed();
                const QList<int> rows = rowsShowing(2, dish);
                ASSERT_EQ(rows.size(), 1) << dish.toStdString();
                const bool repeated = list.textColor(r, 3) == QColor(255, 0, 0);
                EXPECT_EQ(sheet.text(rows.first(), 4), repeated ? QStringLiteral("да (!)") : QStringLiteral("нет")) << dish.toStdString();
                for (const AnalysisRow& day : DishDayRows(appState().currentTypeMenuId, list.text(r, list.columnCount()).toLongLong()))
                    EXPECT_TRUE(sheet.text(rows.first(), 3).contains(day.cells.front().text.trimmed())) << dish.toStdString();
                markedHere += repeated ? 1 : 0;
            }
        } else if (key == "mnuAnProdCard") {
            // Every product with each dish it stands in, the days named, and its grams in a portion.
            int quantities = 0;
            for (int r = 1; r <= list.rowCount(); ++r) {
                const QString product = list.text(r, 2).trimmed();
                const QList<int> rows = rowsShowing(1, product);
                int days = 0;
                for (const int row : rows)
                    days += static_cast<int>(sheet.text(row, 2).split(QStringLiteral(", ")).size());
                EXPECT_EQ(days, static_cast<int>(ProductDishRows(list.text(r, list.columnCount()).toLongLong()).size())) << product.toStdString();
                for (const int row : rows)
                    for (int c = 5; c <= sheet.lastUsedCell().second; ++c)
                        quantities += sheet.value(row, c).kind == CellValue::Number && sheet.value(row, c).number > 0 ? 1 : 0;
            }
            EXPECT_GT(quantities, list.rowCount());
        } else {
            for (int r = 1; r <= list.rowCount(); ++r)
                for (int c = 2; c <= list.columnCount(); ++c)
                    if (list.columnWidthTwips(c) > 0 && list.textColor(r, c) == QColor(255, 0, 0) && !list.text(r, c).trimmed().isEmpty()) {
                        ++markedHere;
                        EXPECT_TRUE(signedCellShows(list.text(r, c).trimmed())) << list.text(r, c).toStdString();
                    }
        }
        if (markedHere > 0 && key != "mnuPMPovtor")
            EXPECT_TRUE(legendShown());
        // Neighbouring cells read apart: a figure standing at its cell's right edge is never followed by a
        // text starting at its neighbour's left edge ("21,9|20 - 25" reads as one text on paper).
        QStringList runTogether;
        for (int r = 1; r <= sheet.lastUsedCell().first; ++r)
            for (int c = 1; c < sheet.lastUsedCell().second; ++c) {
                if (sheet.text(r, c).trimmed().isEmpty() || sheet.text(r, c + 1).trimmed().isEmpty())
                    continue;
                const HAlign left = sheet.format(r, c).horizontal, right = sheet.format(r, c + 1).horizontal;
                const bool atRightEdge = left == HAlign::Right || (left == HAlign::General && sheet.value(r, c).kind == CellValue::Number);
                const bool atLeftEdge = right == HAlign::Left || (right == HAlign::General && sheet.value(r, c + 1).kind != CellValue::Number);
                if (atRightEdge && atLeftEdge)
                    runTogether << QStringLiteral("R%1C%2 «%3|%4»").arg(r).arg(c).arg(sheet.text(r, c), sheet.text(r, c + 1));
            }
        EXPECT_TRUE(runTogether.isEmpty()) << runTogether.size() << ": " << runTogether.mid(0, 5).join(QStringLiteral("; ")).toStdString();
        marked += markedHere;
        // The products by dish name every dish of every product: the shipped plan-menu's water and salt
        // stand in most dishes.
        Paper paper{file, {eaterType, list.text(1, 2).trimmed(), list.text(list.rowCount(), 2).trimmed()}, key == "mnuAnProdCard" ? 30 : 12};
        paper.onEveryPage = list.columnCaption(2).section(QLatin1Char(' '), 0, 0);
        papers << paper;
        window->close();
        QApplication::processEvents();
    }
    // The shipped plan-menu misses some norms, so the marks were looked at.
    EXPECT_GT(marked, 0);
    checkPapers();
    // The norms' second list is of one day: it says so at its start and on every page it runs on to.
    const PdfText pdf = PdfText::load(QStringLiteral(KORVEL_TEST_OUTPUT) + QStringLiteral("/kitchen-papers/EveryAnalysisPrintsItsListsWithTheirMarks/") +
                                      QFileInfo(normsFile).completeBaseName() + QStringLiteral(".pdf"));
    if (!pdf.read)
        return;   // no office suite: checkPapers has said so
    static const QRegularExpression space(QStringLiteral("\\s+"));
    const QString day = QStringLiteral("Выполнениенормзаодинденьплана-меню:");
    int first = 0;
    while (first < pdf.pages.size() && !QString(pdf.pages[first]).remove(space).contains(day))
        ++first;
    ASSERT_LT(first, pdf.pages.size() - 1) << "the day's list starts on page " << first + 1 << " of " << pdf.pages.size();
    for (int page = first; page < pdf.pages.size(); ++page)
        EXPECT_TRUE(QString(pdf.pages[page]).remove(space).contains(day)) << "page " << page + 1;
}

// The food norm book from the main window's print command while the food norms list is active: a section
// per eater type with each food group, its norm and its products.
TEST_F(KitchenPapers, TheFoodNormBookListsEachGroupWithItsNormAndProducts)
{
    RunningProgram program;
    MainWindow* main = program.main.data();
    ASSERT_NE(main, nullptr);
    db::Database& database = *appState().currentDatabase;
    ASSERT_NE(openList(*main, QStringLiteral("mnuNorms")), nullptr);
    auto rs = database.openRecordset(QStringLiteral("select t.ename, n.gname, n.norm, p.pname from norms as n, type_eating as t, products as p "
                                                    "where t.id=n.id_type_eating and p.id=n.id_product and not t.status=0 order by t.id, n.gname, p.pname"));
    ASSERT_FALSE(rs->eof());
    Paper paper{QString(), {rs->value(0).toString().trimmed(), rs->value(1).toString().trimmed(), rs->value(3).toString().trimmed(),
                            QString::number(rs->value(2).toDouble())},
                6, 2};
    {
        ScriptedMessages msgs;
        msgs.expect(QStringLiteral("Печатная форма норм питания выполнена и сохранена в файле \"Нормы питания"));
        main->menuItem(QStringLiteral("mnuFilePrint"))->trigger();
        QApplication::processEvents();
    }
    paper.file = savedPrint(QStringLiteral("Нормы питания"));
    paper.onEveryPage = QStringLiteral("Продукты группы");
    papers << paper;
    checkPapers();
}

// The list of technological equipment: printed after the HACCP documents by "Все документы по ХАССП" and
// from the room equipment list that "Перечень тех. оборудования" opens.
TEST_F(KitchenPapers, TheEquipmentListIsPrintedWithTheHaccpDocumentsAndFromItsWindow)
{
    RunningProgram program;
    MainWindow* main = program.main.data();
    ASSERT_NE(main, nullptr);
    db::Database& database = *appState().currentDatabase;
    database.execute(QStringLiteral("insert into ROOM (Name) values ('Горячий цех')"));
    database.execute(QStringLiteral("insert into ROOM (Name) values ('Холодный цех')"));
    database.execute(QStringLiteral("insert into OBORUDOV (Naim, Marka) values ('Плита электрическая четырехконфорочная', 'ЭП-4ЖШ')"));
    database.execute(QStringLiteral("insert into OBORUDOV (Naim, Marka) values ('Шкаф холодильный', 'ШХ-0,7')"));
    database.execute(QStringLiteral("insert into ROOM_JUR (idRoom, idObor, Prim) select r.idRoom, o.idObor, 'инв. № 101' from ROOM as r, OBORUDOV as o "
                                    "where r.Name='Горячий цех' and o.Naim='Плита электрическая четырехконфорочная'"));
    database.execute(QStringLiteral("insert into ROOM_JUR (idRoom, idObor, Prim) select r.idRoom, o.idObor, 'инв. № 102' from ROOM as r, OBORUDOV as o "
                                    "where r.Name='Холодный цех' and o.Naim='Шкаф холодильный'"));
    const QStringList shows{QStringLiteral("Горячий цех"), QStringLiteral("Холодный цех"), QStringLiteral("Плита электрическая четырехконфорочная"),
                            QStringLiteral("ШХ-0,7"), QStringLiteral("инв. № 102")};

    whenModal<HaccpDocumentsWindow>([](HaccpDocumentsWindow* dialog) {
        dialog->documentButtons[HaccpAllDocuments]->click();
        dialog->close();
    });
    {
        ScriptedMessages msgs;
        msgs.expect(QStringLiteral("Печатные формы документов по ХАССП выполнены и сохранены в папке"));
        main->menuItem(QStringLiteral("keyHass"))->trigger();
        QApplication::processEvents();
    }
    const QString afterDocuments = savedPrint(QStringLiteral("Перечень технологического оборудования"));
    ASSERT_FALSE(afterDocuments.isEmpty());
    papers << Paper{afterDocuments, shows, 1};

    whenModal<HaccpDocumentsWindow>([](HaccpDocumentsWindow* dialog) { dialog->documentButtons[HaccpEquipmentList]->click(); });
    main->menuItem(QStringLiteral("keyHass"))->trigger();
    QApplication::processEvents();
    ASSERT_NE(ActiveChildWindow<ListWindowWidget>(*main), nullptr);
    {
        ScriptedMessages msgs;
        msgs.expect(QStringLiteral("Печатная форма перечня оборудования выполнена и сохранена в файле \"Перечень технологического оборудования"));
        main->menuItem(QStringLiteral("mnuFilePrint"))->trigger();
        QApplication::processEvents();
    }
    const QString fromWindow = savedPrint(QStringLiteral("Перечень технологического оборудования"));
    ASSERT_NE(fromWindow, afterDocuments);
    papers << Paper{fromWindow, shows, 1};
    checkPapers();
}

// The day-menu editor's "Печать" on the sample day menu: the menu as the editor shows it, its title with
// the number and the date and the organisation on page 1, the header, a dish and the paper's name on
// every page, the total the editor shows under the money column. The day is issued: the editor, its
// paper and its stored total all state what its expense gave.
TEST_F(KitchenPapers, TheDayMenuEditorPrintsTheMenuItShows)
{
    RunningProgram program;
    MainWindow* main = program.main.data();
    ASSERT_NE(main, nullptr);
    db::Database& database = *appState().currentDatabase;
    const auto menu = database.openRecordset(QStringLiteral("select id, nom, ddate from day_menu order by id"));
    ASSERT_FALSE(menu->eof());
    const long long dayMenu = menu->value(QStringLiteral("id")).toLongLong();
    const std::optional<double> day = db::JetValue::toDateNumber(menu->value(QStringLiteral("ddate")));
    ASSERT_TRUE(day);
    const QString title = QStringLiteral("Меню на день № ") + menu->value(QStringLiteral("nom")).toString().trimmed() + QStringLiteral(" от ") +
                          db::JetValue::fromJetDate(*day).date().toString(QStringLiteral("dd.MM.yyyy"));
    PresetStoreDocument(11, dayMenu);
    StoreDocumentWindow editor;
    editor.show();
    QApplication::processEvents();
    // What the editor shows: the dishes and the total with its basis.
    ListViewControl& lines = *editor.lines();
    int dishColumn = 0;
    for (int c = 1; c <= lines.columnCount(); ++c)
        if (lines.columnCaption(c) == QStringLiteral("Блюдо"))
            dishColumn = c;
    ASSERT_GT(dishColumn, 0);
    QStringList dishes;
    for (int r = 1; r <= lines.rowCount(); ++r)
        dishes << lines.text(r, dishColumn).trimmed();
    ASSERT_GE(dishes.size(), 5);
    const QString shown = editor.totalLabel()->text();
    QString figure = shown.section(QLatin1Char(':'), 1).remove(QStringLiteral("руб.")).remove(QChar(0x00A0)).remove(QLatin1Char(' '));
    bool ok = false;
    const double total = QLocale(QLocale::Russian).toDouble(figure, &ok);
    ASSERT_TRUE(ok && total > 0) << shown.toStdString();
    EXPECT_TRUE(shown.startsWith(QStringLiteral("Итого по выданному со склада расходом № "))) << shown.toStdString();
    const auto sums = database.openRecordset(QStringLiteral("select d.[SUM], e.[SUM] from day_menu as d, menutm as t, menutr as m, expence_docum as e "
                                                            "where d.id=%1 and t.id_day_menu=d.id and m.idm=t.idm and e.id=m.id_ex").arg(dayMenu));
    ASSERT_FALSE(sums->eof());
    EXPECT_NEAR(sums->value(0).toDouble(), total, 1e-9);
    EXPECT_NEAR(sums->value(1).toDouble(), total, 1e-9);

    QAction* print = editor.toolbarAction(QStringLiteral("keyPrint"));
    ASSERT_NE(print, nullptr);
    ASSERT_TRUE(print->isVisible() && print->isEnabled());
    {
        ScriptedMessages msgs;
        msgs.refuseUnexpected();
        msgs.expect(QStringLiteral("Печатать меню?"), MsgAnswer::Yes);
        msgs.expect(QStringLiteral("Печатная форма меню выполнена и сохранена в файле \"") + title);
        print->trigger();
        QApplication::processEvents();
    }
    const QString file = savedPrint(title);
    ASSERT_FALSE(file.isEmpty());
    // The lines' sums as printed add up to the total under them, the total the editor shows.
    {
        auto book = Workbook::open(file);
        ASSERT_TRUE(book);
        const Worksheet& sheet = *book->activeSheet();
        int nameColumn = 0, sumColumn = 0, header = 0;
        for (int r = 1; r <= sheet.lastUsedCell().first && !header; ++r)
            for (int c = 1; c <= sheet.lastUsedCell().second; ++c) {
                if (sheet.text(r, c) == QStringLiteral("Блюдо"))
                    nameColumn = c, header = r;
                if (sheet.text(r, c).startsWith(QStringLiteral("Сумма")))
                    sumColumn = c;
            }
        ASSERT_GT(nameColumn, 0);
        ASSERT_GT(sumColumn, 0);
        double added = 0;
        int printedLines = 0, totalRow = 0;
        for (int r = header + 1; r <= sheet.lastUsedCell().first; ++r) {
            if (sheet.text(r, nameColumn) == QStringLiteral("Итого"))
                totalRow = r;
            else if (sheet.value(r, sumColumn).kind == CellValue::Number)
                added += sheet.value(r, sumColumn).number, ++printedLines;
        }
        EXPECT_EQ(printedLines, dishes.size());
        ASSERT_GT(totalRow, 0);
        EXPECT_NEAR(sheet.value(totalRow, sumColumn).number, added, 0.001);
        EXPECT_NEAR(sheet.value(totalRow, sumColumn).number, total, 0.001);
    }
    papers << Paper{file, {shown.section(QLatin1Char(':'), 0, 0)}, 4};
    FormPaper form{file, title, {paper::organisationName(database)}, QStringLiteral("Блюдо"), dishes, total, 4};
    form.pageTitle = title;
    forms << form;
    {
        ScriptedMessages msgs;
        msgs.refuseUnexpected();
        editor.close();
        QApplication::processEvents();
    }
    checkPapers();
}
