// The store's reports made from the running program's menu items, their parameters typed into the
// report parameter dialog, then opened in LibreOffice and printed to PDF: each paper shows the figures
// the balance service gives, with readable text and without "###".
#include "OnAShippedDatabase.h"
#include "support/AddRow.h"
#include "support/PaperCheck.h"
#include "support/PdfText.h"
#include "support/StatementCheck.h"
#include "support/ScriptedMessages.h"
#include "support/ShippedDatabase.h"
#include "support/TempDir.h"
#include "support/TypeKeys.h"
#include "support/WhenModal.h"

#include "RunningProgram.h"
#include "data/common/AppState.h"
#include "data/common/OfficeHelpers.h"
#include "platform/controls/ComboBoxControl.h"
#include "platform/core/Settings.h"
#include "platform/db/Database.h"
#include "platform/db/Recordset.h"
#include "platform/sheet/Workbook.h"
#include "platform/sheet/Worksheet.h"
#include "lists/ListWindowWidget.h"
#include "platform/controls/ListViewControl.h"
#include "dialogs/ReportParameterDialog.h"
#include "store/InventoryCountDialog.h"
#include "logic/forms/Requisites.h"
#include "logic/stock/StoreReports.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QDateEdit>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QHash>
#include <QSet>
#include <QTest>
#include <gtest/gtest.h>
#include <iterator>

namespace {

const QDate kFrom(2026, 2, 1);
const QDate kTo(2026, 2, 28);

QString newestPrint()
{
    const QFileInfoList files = QDir(DocumentsFolder()).entryInfoList({QStringLiteral("*.xlsx")}, QDir::Files, QDir::Time);
    return files.isEmpty() ? QString() : files.first().absoluteFilePath();
}

// A figure as LibreOffice prints it in the sheet's format (grouping left out: the check ignores it).
QString shown(double value, int decimals)
{
    return QString::number(value, 'f', decimals);
}

// The decimals a quantity in `unit` prints with for a product without a rounding rule: whole pieces,
// kilograms to the thousandth.
int decimalsIn(const QString& unit)
{
    return unit == QStringLiteral("шт") ? 0 : 3;
}

// Chooses the store in the dialog's store list.
void chooseStore(ReportParameterDialog* dialog, long long store)
{
    for (int i = 0; i < dialog->storeCombo->count(); ++i)
        if (dialog->storeCombo->itemKey(i) == store)
            dialog->storeCombo->setCurrentIndex(i);
    dialog->fillProductsOfStore();
}

// The organisation card as an accountant fills it in once.
void fillOrganisationCard(db::Database& database)
{
    database.execute(QStringLiteral(
        "UPDATE INF SET Naim='МБДОУ Детский сад № 7 Ромашка', struktur='Пищеблок', okpo='41234567', INN='6901012345', KPP='690101001', "
        "FamDir='Кузнецова', ImDir='Елена', OtchDir='Викторовна', famB='Иванова', ImB='Мария', OtchB='Петровна', "
        "famMat='Сидорова', ImMat='Ольга', OtchMat='Ивановна', famK='Петрова', ImK='Анна', OtchK='Сергеевна'"));
}

// What the statements of the filled card must show.
StatementRequisites cardRequisites(bool unified)
{
    StatementRequisites r;
    r.organisation = QStringLiteral("Ромашка");
    r.okpo = QStringLiteral("41234567");
    r.signatures = unified ? QStringList{QStringLiteral("Материально ответственное лицо"), QStringLiteral("Исполнитель"),
                                         QStringLiteral("Главный бухгалтер")}
                           : QStringList{QStringLiteral("Материально ответственное лицо"), QStringLiteral("Бухгалтер")};
    return r;
}

class StoreReportsPrint : public OnAShippedDatabase {
protected:
    // A store of its own with a long product name, large figures and one product in two units: a
    // receipt of 03.02.2026 from a supplier of its own, a balance entered in January, an expense of
    // 10.02 and a write-off of 12.02.
    struct ReportStore {
        long long store = 0;
        long long supplier = 0;
        long long flour = 0;
        long long eggs = 0;
    };
    static ReportStore makeReportStore(db::Database& database)
    {
        ReportStore r;
        r.store = AddRow(database, QStringLiteral("STORAGES"), {{"name", QStringLiteral("Склад отчетов")}});
        const long long kg = AddRow(database, QStringLiteral("ed_izmer"), {{"ename", QStringLiteral("кг")}, {"koef", 1000}});
        const long long piece = AddRow(database, QStringLiteral("ed_izmer"), {{"ename", QStringLiteral("шт")}, {"koef", 50}});
        r.flour = AddRow(database, QStringLiteral("products"),
                                    {{"pname", QStringLiteral("Мука пшеничная хлебопекарная высшего сорта")}, {"id_ed_izmer", kg}});
        r.eggs = AddRow(database, QStringLiteral("products"), {{"pname", QStringLiteral("Яйцо куриное столовое")}, {"id_ed_izmer", piece}});
        r.supplier = AddRow(database, QStringLiteral("supplier"),
                                {{"sname", QStringLiteral("ООО \"Хлебная база\"")}, {"address", QStringLiteral("г. Тверь, ул. Мельничная, д. 1")}});
        const long long receipt = AddRow(database, QStringLiteral("receipt"),
                                      {{"№docum", QStringLiteral("П-17")}, {"rdate", QDate(2026, 2, 3)}, {"status", -1}, {"id_supplier", r.supplier},
                                       {"nomerNaklText", QStringLiteral("ХБ-0203")}});
        const long long b1 = AddRow(database, QStringLiteral("storage"),
                                 {{"id_receipt", receipt}, {"id_product", r.flour}, {"quantity", 12345.5}, {"cost", 987.65}, {"IDSS", r.store},
                                  {"status", 0}, {"id_ed_izmer", kg}, {"date_realization", QDate(2026, 12, 31)}});
        const long long b2 = AddRow(database, QStringLiteral("storage"),
                                 {{"id_receipt", receipt}, {"id_product", r.eggs}, {"quantity", 360}, {"cost", 11.5}, {"IDSS", r.store},
                                  {"status", 0}, {"id_ed_izmer", piece}, {"date_realization", QDate(2026, 3, 10)}});
        const long long b3 = AddRow(database, QStringLiteral("storage"),
                                 {{"id_receipt", 0}, {"id_product", r.eggs}, {"quantity", 4.5}, {"cost", 230}, {"IDSS", r.store},
                                  {"status", -1}, {"rddate", QDate(2026, 1, 15)}, {"id_ed_izmer", kg}, {"date_realization", QDate(2026, 3, 1)}});
        const long long expense = AddRow(database, QStringLiteral("expence_docum"),
                                      {{"№docum", QStringLiteral("Р-5")}, {"ddate", QDate(2026, 2, 10)}, {"status", -1}});
        AddRow(database, QStringLiteral("expense"), {{"id_storage", b1}, {"quantity", 1000.25}, {"id_expence_docum", expense}});
        AddRow(database, QStringLiteral("expense"), {{"id_storage", b2}, {"quantity", 120}, {"id_expence_docum", expense}});
        const long long writeOff = AddRow(database, QStringLiteral("spisanie"),
                                       {{"№docum", QStringLiteral("С-2")}, {"wdate", QDate(2026, 2, 12)}, {"status", -1}});
        AddRow(database, QStringLiteral("spisanie_point"), {{"id_storage", b3}, {"quantity", 0.75}, {"id_spisanie", writeOff}});
        return r;
    }

    // Runs the menu item, answers its parameter dialog with `answer` and OK, and gives the file saved
    // under a name starting with `saved`.
    static QString printFromMenu(MainWindow* main, const char* item, const QString& saved, std::function<void(ReportParameterDialog*)> answer)
    {
        ScriptedMessages msgs;
        msgs.expect(QStringLiteral("Печатная форма отчета выполнена и сохранена в файле \"") + saved);
        QAction* action = main->menuItem(QString::fromLatin1(item));
        EXPECT_TRUE(action->isEnabled()) << item;
        whenModal<ReportParameterDialog>([answer](ReportParameterDialog* dialog) {
            answer(dialog);
            dialog->confirm();
        });
        action->trigger();
        QApplication::processEvents();
        const QString file = newestPrint();
        EXPECT_TRUE(QFileInfo(file).fileName().startsWith(saved)) << file.toStdString();
        return file;
    }
};

}  // namespace

TEST_F(StoreReportsPrint, EachReportOfTheMenuPrintsTheServiceFigures)
{
    RunningProgram program;
    MainWindow* main = program.main.data();
    ASSERT_NE(main, nullptr);
    db::Database& database = *appState().currentDatabase;

    const ReportStore data = makeReportStore(database);
    fillOrganisationCard(database);
    const long long store = data.store, eggs = data.eggs;
    QList<Paper> papers;
    const auto run = [main](const char* item, const QString& saved, std::function<void(ReportParameterDialog*)> answer) {
        return printFromMenu(main, item, saved, std::move(answer));
    };

    // The balances at the end of 20.02.2026: each batch with its quantity, price and sum as numbers.
    {
        const QString file = run("mnuStr1", QStringLiteral("Остатки продуктов на складе на 20.02.2026"), [store](ReportParameterDialog* d) {
            chooseStore(d, store);
            d->stockToDate->setDate(QDate(2026, 2, 20));
        });
        const std::vector<StoreBalanceLine> lines = StoreBalancesAt(database, store, QDate(2026, 2, 20));
        ASSERT_EQ(lines.size(), 3u);
        auto book = Workbook::open(file);
        ASSERT_TRUE(book);
        Paper paper{file, {QStringLiteral("Склад отчетов"), QStringLiteral("Мука пшеничная")}};
        for (const StoreBalanceLine& line : lines) {
            bool found = false;
            for (int r = 1; r <= 20 && !found; ++r)
                found = book->activeSheet()->value(r, 8).kind == CellValue::Number
                    && std::abs(book->activeSheet()->value(r, 8).number - line.sum) < 0.001
                    && std::abs(book->activeSheet()->value(r, 6).number - line.quantity) < 1e-9;
            EXPECT_TRUE(found) << line.product.toStdString();
            paper.mustShow << shown(line.price, 2);
        }
        paper.mustShow << QStringLiteral("11,345.250") << QStringLiteral("11,205,136.16");   // 12345.5 - 1000.25 at 987.65
        papers << paper;
    }

    // The movement journal of the eggs: the receipt, the expense, the write-off, in both units apart.
    {
        const QString file = run("mnuOtJ", QStringLiteral("Журнал учета движения товаров на складе"), [store, eggs](ReportParameterDialog* d) {
            chooseStore(d, store);
            for (int i = 0; i < d->productCombo->count(); ++i)
                if (d->productCombo->itemKey(i) == eggs)
                    d->productCombo->setCurrentIndex(i);
            d->stockFromDate->setDate(kFrom);
            d->stockToDate->setDate(kTo);
        });
        const std::vector<StoreProductJournal> journals = StoreMovementJournal(database, store, {eggs}, kFrom, kTo);
        ASSERT_EQ(journals.size(), 2u);   // pieces and kilograms
        Paper paper{file, {QStringLiteral("Приход № П-17"), QStringLiteral("Расход № Р-5"), QStringLiteral("Списание № С-2")}};
        for (const StoreProductJournal& j : journals)
            paper.mustShow << shown(j.opening.quantity, decimalsIn(j.unit)) << shown(j.closing.quantity, decimalsIn(j.unit));
        EXPECT_FALSE(paper.mustShow.join(QString()).contains(QStringLiteral("Мука")));
        papers << paper;
    }

    // The turnover statement with sums and quantities, every store.
    {
        const QString file = run("mnuObr1", QStringLiteral("Оборотно-сальдовая ведомость"), [store](ReportParameterDialog* d) {
            chooseStore(d, store);
            d->stockFromDate->setDate(kFrom);
            d->stockToDate->setDate(kTo);
            d->includeSumsCheck->setChecked(true);
            d->includeQuantitiesCheck->setChecked(true);
        });
        Paper paper{file, {QStringLiteral("Оборотно-сальдовая ведомость")}};
        for (const StoreTurnoverLine& line : StoreTurnover(database, store, kFrom, kTo))
            if (line.closing.quantity < 1000)
                paper.mustShow << shown(line.expenses.quantity, decimalsIn(line.unit)) << shown(line.closing.quantity, decimalsIn(line.unit));
        papers << paper;
    }

    // The statutory turnover statement of the same month: a line per price with receipts as the debit
    // and the expense and the write-off as the credit turnover.
    {
        const QString file = run("mnuObr2", QStringLiteral("Оборотная ведомость (ОКУД 0504035)"), [store](ReportParameterDialog* d) {
            chooseStore(d, store);
            d->stockFromDate->setDate(kFrom);
            d->stockToDate->setDate(kTo);
        });
        Paper paper{file, {QStringLiteral("ОКУД 0504035"), QStringLiteral("Мука пшеничная"), QStringLiteral("987.65")}};
        for (const StoreTurnoverLine& line : StoreTurnoverAtPrices(database, store, kFrom, kTo))
            paper.mustShow << QLocale(QLocale::English).toString(line.expenses.quantity + line.writeOffs.quantity, 'f', decimalsIn(line.unit));
        papers << paper;
    }

    // The stock-balance statement at 20.02.2026: the flour's batches make one line.
    {
        const QString file = run("mnuVedost", QStringLiteral("Ведомость учета остатков продуктов на складе на 20.02.2026"), [store](ReportParameterDialog* d) {
            chooseStore(d, store);
            d->stockToDate->setDate(QDate(2026, 2, 20));
        });
        const std::vector<StoreStockLine> lines = StoreStockStatement(database, store, QDate(2026, 2, 20));
        ASSERT_EQ(lines.size(), 3u);   // flour; eggs in pieces and in kilograms
        papers << Paper{file, {QStringLiteral("Склад отчетов"), QStringLiteral("11,345.250"), QStringLiteral("11,205,136.16")}};
    }

    // The accumulation statement of expenses with a running total: the day of the expense.
    {
        const QString file = run("mnuVed", QStringLiteral("Накопительная ведомость расхода продуктов питания нарастающим итогом"),
                                 [store](ReportParameterDialog* d) {
                                     chooseStore(d, store);
                                     d->stockFromDate->setDate(kFrom);
                                     d->stockToDate->setDate(kTo);
                                 });
        papers << Paper{file, {QStringLiteral("10.02"), QStringLiteral("1,000.250"), QStringLiteral("120")}};
    }

    // The print of "Остатки на складе": "Нет" prints the balances of the list's store at its date, "Да"
    // the journal of the selected products for a period asked.
    {
        main->menuItem(QStringLiteral("mnuOstatok"))->trigger();
        QApplication::processEvents();
        QMdiSubWindow* sub = main->mdiArea()->activeSubWindow();
        auto* list = sub ? qobject_cast<ListWindowWidget*>(sub->widget()) : nullptr;
        ASSERT_NE(list, nullptr);
        ASSERT_TRUE(list->chooseFilterKey(0, static_cast<int>(store)));
        QApplication::processEvents();
        const QString today = QDate::currentDate().toString(QStringLiteral("dd.MM.yyyy"));
        {
            ScriptedMessages msgs;
            msgs.expect(QStringLiteral("Печатать журнал учета движения товаров на складе по выделенным продуктам?"), MsgAnswer::No);
            msgs.expect(QStringLiteral("Печатная форма отчета выполнена и сохранена в файле \"Остатки продуктов на складе на ") + today);
            main->menuItem(QStringLiteral("mnuFilePrint"))->trigger();
            QApplication::processEvents();
        }
        papers << Paper{newestPrint(), {QStringLiteral("Склад отчетов"), QStringLiteral("11,345.250"), QStringLiteral("240")}};
        list->masterList().setRowSelected(1, true);
        {
            ScriptedMessages msgs;
            msgs.expect(QStringLiteral("Печатать журнал учета движения товаров на складе по выделенным продуктам?"), MsgAnswer::Yes);
            msgs.expect(QStringLiteral("Печатная форма отчета выполнена и сохранена в файле \"Журнал учета движения товаров на складе"));
            whenModal<ReportParameterDialog>([](ReportParameterDialog* d) {
                d->periodFromDate->setDate(kFrom);
                d->periodToDate->setDate(kTo);
                d->confirm();
            });
            main->menuItem(QStringLiteral("mnuFilePrint"))->trigger();
            QApplication::processEvents();
        }
        papers << Paper{newestPrint(), {QStringLiteral("Приход № П-17"), QStringLiteral("Остаток на конец")}};
    }

    CheckPapers(papers, dir.file(QStringLiteral("pdf")));
    // Each is a statement an accountant signs: the organisation, the store's responsible person and the
    // signature lines; the unified turnover statement carries its codes block.
    QStringList files;
    for (const Paper& p : papers)
        files << p.file;
    CheckStatements(files, cardRequisites(false), dir.file(QStringLiteral("pdf")));
    for (const Paper& p : papers) {
        const PdfText text = PdfText::load(dir.file(QStringLiteral("pdf/")) + QFileInfo(p.file).completeBaseName() + QStringLiteral(".pdf"));
        ASSERT_FALSE(text.pages.isEmpty());
        EXPECT_TRUE(text.contains(QStringLiteral("Петрова А.С."))) << QFileInfo(p.file).fileName().toStdString();
        EXPECT_TRUE(text.contains(QStringLiteral("Пищеблок"))) << QFileInfo(p.file).fileName().toStdString();
        if (!UnifiedFormCode(p.file).isEmpty()) {
            EXPECT_TRUE(text.contains(QStringLiteral("Форма по ОКУД 0504035")));
            EXPECT_TRUE(text.contains(QStringLiteral("Главный бухгалтер ______________ / Иванова М.П. /")));
        }
    }
}

TEST_F(StoreReportsPrint, SupplierStatutoryAndInventoryPapersPrintTheServiceFigures)
{
    RunningProgram program;
    MainWindow* main = program.main.data();
    ASSERT_NE(main, nullptr);
    db::Database& database = *appState().currentDatabase;
    const ReportStore data = makeReportStore(database);
    fillOrganisationCard(database);
    const long long store = data.store;
    const auto period = [store](ReportParameterDialog* d) {
        chooseStore(d, store);
        d->stockFromDate->setDate(kFrom);
        d->stockToDate->setDate(kTo);
    };
    QList<Paper> papers;

    // The statutory statement of receipts: the receipt of the supplier in one row, a column per product.
    {
        const QString file = printFromMenu(main, "mnuVedPOKUD", QStringLiteral("Накопительная ведомость по приходу продуктов питания (ОКУД 0504037)"), period);
        const StoreReceiptRegister reg = StoreReceiptsBySupplier(database, store, kFrom, kTo);
        ASSERT_EQ(reg.rows.size(), 1u);
        ASSERT_EQ(reg.products.size(), 2u);
        EXPECT_EQ(reg.rows[0].supplierId, data.supplier);
        papers << Paper{file, {QStringLiteral("ОКУД 0504037"), QStringLiteral("Хлебная база"), QStringLiteral("Приход № П-17"),
                               QStringLiteral("12,345.500"), QStringLiteral("360")}, 1, 1, {}, {reg.rows[0].sum}};
    }
    // The statutory statement of expenses: a line per product and price, the day of the expense.
    {
        const QString file = printFromMenu(main, "mnuVedROKUD", QStringLiteral("Накопительная ведомость по расходу продуктов питания (ОКУД 0504038)"), period);
        const StoreAccumulation statement = StoreAccumulationStatement(database, store, kFrom, kTo, false, false, true);
        ASSERT_EQ(statement.lines.size(), 2u);
        double total = 0;
        for (const StoreAccumulationLine& line : statement.lines)
            total += line.total.sum;
        papers << Paper{file, {QStringLiteral("ОКУД 0504038"), QStringLiteral("10.02"), QStringLiteral("1,000.250"), QStringLiteral("987.65"),
                               QStringLiteral("120")}, 1, 1, {}, {statement.lines[0].total.sum, total}};
    }
    // The turnover statement by supplier: the supplier's batches apart from the balance entered.
    {
        const QString file = printFromMenu(main, "mnuVedPos", QStringLiteral("Оборотно-сальдовая ведомость по поставщикам"), period);
        const std::vector<StoreTurnoverLine> lines = StoreSupplierTurnover(database, store, kFrom, kTo);
        ASSERT_EQ(lines.size(), 3u);
        EXPECT_EQ(lines[0].supplierId, 0);   // the eggs entered as a balance
        EXPECT_NEAR(lines[0].closing.quantity, 3.75, 1e-9);
        papers << Paper{file, {QStringLiteral("Хлебная база"), QStringLiteral("Без поставщика"), QStringLiteral("11,345.250"), QStringLiteral("3.750"),
                               QStringLiteral("Итого по поставщику")}};
        // The same item under "Отчеты" runs it too.
        EXPECT_TRUE(main->menuItem(QStringLiteral("mnuObrPos"))->isEnabled());
    }
    // The supplier card: the supplier's particulars and its receipt with the lines.
    {
        const long long supplier = data.supplier;
        const QString file = printFromMenu(main, "mnuCardPost", QStringLiteral("Карточка поставщика ООО Хлебная база"), [supplier](ReportParameterDialog* d) {
            for (int i = 0; i < d->storeCombo->count(); ++i)
                if (d->storeCombo->itemKey(i) == supplier)
                    d->storeCombo->setCurrentIndex(i);
            d->stockFromDate->setDate(kFrom);
            d->stockToDate->setDate(kTo);
        });
        const StoreSupplierCard card = StoreSupplierCardOf(database, supplier, kFrom, kTo);
        ASSERT_EQ(card.receipts.size(), 1u);
        papers << Paper{file, {QStringLiteral("Мельничная"), QStringLiteral("П-17"), QStringLiteral("ХБ-0203"), QStringLiteral("Склад отчетов"),
                               QStringLiteral("12,345.500")}, 1, 1, {}, {card.sum}};
    }
    // The accumulation statement of receipts with a column per supplier instead of per day.
    {
        const QString file = printFromMenu(main, "mnuVed3", QStringLiteral("Накопительная ведомость прихода продуктов питания по поставщикам"),
                                           [period](ReportParameterDialog* d) {
                                               period(d);
                                               d->includeSumsCheck->setChecked(false);
                                               d->includeQuantitiesCheck->setChecked(true);
                                           });
        papers << Paper{file, {QStringLiteral("Хлебная база"), QStringLiteral("12,345.500"), QStringLiteral("360")}};
    }

    // The internal transfer note of the month: the expense Р-5 from the store to the kitchen, its lines at
    // the batches' prices, from "Отчеты" and from "Склад", "Отчеты" alike.
    {
        const QString file = printFromMenu(main, "mnuNaklSkl", QStringLiteral("Накладная на внутреннее перемещение склада Склад отчетов"), period);
        const std::vector<StoreTransferNote> notes = StoreTransferNotes(database, store, kFrom, kTo);
        ASSERT_EQ(notes.size(), 1u);
        ASSERT_EQ(notes[0].lines.size(), 2u);
        EXPECT_EQ(notes[0].number, QStringLiteral("Р-5"));
        EXPECT_NEAR(notes[0].sum, 1000.25 * 987.65 + 120 * 11.5, 0.006);
        papers << Paper{file, {QStringLiteral("Накладная № Р-5 от 10.02.2026"), QStringLiteral("Склад отчетов"), QStringLiteral("1,000.250"),
                               QStringLiteral("120"), QStringLiteral("987.65"), QStringLiteral("Получил")}, 1, 1, {}, {notes[0].lines[0].amount.sum, notes[0].sum}};
        EXPECT_TRUE(main->menuItem(QStringLiteral("mnuSSS"))->isEnabled());
    }
    // The inventory at 20.02: the counts typed line by line, the statement printed with its counted
    // columns empty, the comparison statement after the counts are saved.
    const QDate day(2026, 2, 20);
    {
        ScriptedMessages msgs;
        msgs.expect(QStringLiteral("Фактическое количество «много» не принято"));
        msgs.expect(QStringLiteral("Печатная форма отчета выполнена и сохранена в файле \"Инвентаризационная ведомость (ОКУД 0504087) склада Склад отчетов на 20.02.2026"));
        msgs.expect(QStringLiteral("Печатная форма отчета выполнена и сохранена в файле \"Сличительная ведомость (ОКУД 0504092) склада Склад отчетов на 20.02.2026"));
        msgs.expect(QStringLiteral("Сохранить введенное фактическое наличие?"), MsgAnswer::No);
        bool shown = false;
        whenModal<ReportParameterDialog>([&](ReportParameterDialog* d) {
            chooseStore(d, store);
            d->stockToDate->setDate(day);
            whenModal<InventoryCountDialog>([&](InventoryCountDialog* w) {
                shown = true;
                ListViewControl* list = w->list();
                ASSERT_EQ(list->rowCount(), 3);   // flour; eggs in kilograms; eggs in pieces
                EXPECT_EQ(list->text(1, 3), QStringLiteral("11345,25"));
                EXPECT_EQ(list->currentRow(), 1);
                QLineEdit* field = w->countField();
                TypeKeys(field, QStringLiteral("11000"));
                QTest::keyClick(field, Qt::Key_Return);
                EXPECT_EQ(list->currentRow(), 2);
                QTest::keyClick(field, Qt::Key_Return);   // the eggs in kilograms are not counted
                EXPECT_EQ(list->currentRow(), 3);
                TypeKeys(field, QStringLiteral("много"));
                QTest::keyClick(field, Qt::Key_Return);
                EXPECT_EQ(list->currentRow(), 3);
                field->clear();
                TypeKeys(field, QStringLiteral("250"));
                QTest::keyClick(field, Qt::Key_Return);
                EXPECT_EQ(list->text(3, 5), QStringLiteral("10"));
                // The basis of the count: the order it was taken on and the days it took.
                TypeKeys(w->orderNumberField(), QStringLiteral("17-о"));
                w->orderDateBox()->setDate(QDate(2026, 2, 18));
                w->endedBox()->setDate(QDate(2026, 2, 21));
                EXPECT_TRUE(w->modified());
                EXPECT_FALSE(database.hasTable(QStringLiteral("INVENT")));   // nothing stored before a save
                w->printButton()->click();
                EXPECT_FALSE(database.hasTable(QStringLiteral("INVENT_HEAD")));   // printing stores nothing
                // The unified form's requisites: the basis, the count's days, the responsible person's receipt
                // under the requisites and statement over their signature under the table.
                papers << Paper{newestPrint(), {QStringLiteral("ИНВЕНТАРИЗАЦИОННАЯ ВЕДОМОСТЬ"), QStringLiteral("11,345.250"),
                                                QStringLiteral("Фактическое наличие"), QStringLiteral("Председатель комиссии"),
                                                QStringLiteral("Основание для проведения инвентаризации: приказ № 17-о от 18.02.2026"),
                                                QStringLiteral("Инвентаризация: начата 20.02.2026, окончена 21.02.2026"),
                                                QStringLiteral("Дата начала инвентаризации"), QStringLiteral("Дата окончания инвентаризации"),
                                                QStringLiteral("РАСПИСКА. К началу проведения инвентаризации все расходные и приходные документы"),
                                                QStringLiteral("претензий к инвентаризационной комиссии не имею")}, 2};
                w->comparisonButton()->click();
                EXPECT_FALSE(w->modified());
                // A change left without saving is dropped at "Нет".
                list->setCurrentRow(1);
                field->setText(QStringLiteral("11345,25"));
                QTest::keyClick(field, Qt::Key_Return);
                QTest::keyClick(w, Qt::Key_Escape);
            });
            d->confirm();
        });
        main->menuItem(QStringLiteral("mnuInVed"))->trigger();
        QApplication::processEvents();
        EXPECT_TRUE(shown);
    }
    // Exactly the two counted lines are stored for the store and day.
    auto rs = database.openRecordset(QStringLiteral("select id_product, kolf from INVENT where IDSS=%1 and idate=#02/20/2026# order by kolf").arg(store));
    QList<std::pair<long long, double>> counted;
    for (; !rs->eof(); rs->moveNext())
        counted << std::pair{rs->value(0).toLongLong(), rs->value(1).toDouble()};
    EXPECT_EQ(counted, (QList<std::pair<long long, double>>{{data.eggs, 250}, {data.flour, 11000}}));
    EXPECT_EQ(database.openRecordset(QStringLiteral("select count(*) from INVENT"))->value(0).toInt(), 2);
    // The basis was saved with the counts, one row for the store and day.
    {
        auto basis = database.openRecordset(QStringLiteral("select IDSS, idate, order_number, order_date, begun, ended from INVENT_HEAD"));
        ASSERT_FALSE(basis->eof());
        EXPECT_EQ(basis->value(0).toLongLong(), store);
        EXPECT_EQ(basis->value(1).toDateTime().date(), day);
        EXPECT_EQ(basis->value(2).toString(), QStringLiteral("17-о"));
        EXPECT_EQ(basis->value(3).toDateTime().date(), QDate(2026, 2, 18));
        EXPECT_EQ(basis->value(4).toDateTime().date(), day);
        EXPECT_EQ(basis->value(5).toDateTime().date(), QDate(2026, 2, 21));
        basis->moveNext();
        EXPECT_TRUE(basis->eof());
        EXPECT_EQ(StoreInventoryBasis(database, store, day), (InventoryBasis{QStringLiteral("17-о"), QDate(2026, 2, 18), day, QDate(2026, 2, 21)}));
    }

    const std::vector<StoreInventoryLine> lines = StoreInventory(database, store, day);
    ASSERT_EQ(lines.size(), 3u);
    const StoreAmount shortage = lines[0].difference();
    const StoreAmount surplus = lines[2].difference();
    EXPECT_NEAR(shortage.quantity, -345.25, 1e-9);
    EXPECT_NEAR(surplus.quantity, 10, 1e-9);
    EXPECT_NEAR(surplus.sum, 115, 1e-9);
    papers << Paper{newestPrint(), {QStringLiteral("СЛИЧИТЕЛЬНАЯ ВЕДОМОСТЬ"), QStringLiteral("345.250"), QStringLiteral("10"),
                                    QStringLiteral("Не пересчитано"),
                                    QStringLiteral("Основание для проведения инвентаризации: приказ № 17-о от 18.02.2026"),
                                    QStringLiteral("Инвентаризация: начата 20.02.2026, окончена 21.02.2026")}, 1, 1, {}, {-shortage.sum, surplus.sum}};

    // The comparison statement from the menu prints what was saved; a day without counts says so.
    papers << Paper{printFromMenu(main, "mnuSlVed", QStringLiteral("Сличительная ведомость (ОКУД 0504092) склада Склад отчетов на 20.02.2026"),
                                  [store, day](ReportParameterDialog* d) {
                                      chooseStore(d, store);
                                      d->stockToDate->setDate(day);
                                  }),
                    {QStringLiteral("345.250")}, 1, 1, {}, {-shortage.sum, surplus.sum}};
    {
        ScriptedMessages msgs;
        msgs.expect(QStringLiteral("На складе «Склад отчетов» на 21.02.2026 фактическое наличие не введено"));
        whenModal<ReportParameterDialog>([store, day](ReportParameterDialog* d) {
            chooseStore(d, store);
            d->stockToDate->setDate(day.addDays(1));
            d->confirm();
        });
        const QString before = newestPrint();
        main->menuItem(QStringLiteral("mnuSlVedSkl"))->trigger();
        QApplication::processEvents();
        EXPECT_EQ(newestPrint(), before);
    }

    CheckPapers(papers, dir.file(QStringLiteral("pdf")));
    QStringList unified, statements, inventory;
    for (const Paper& p : papers) {
        const QString name = QFileInfo(p.file).fileName();
        if (name.startsWith(QStringLiteral("Инвентаризационная")) || name.startsWith(QStringLiteral("Сличительная")))
            inventory << p.file;
        else if (!UnifiedFormCode(name).isEmpty())
            unified << p.file;
        // The supplier card is headed and signed as the other statements.
        else if (!name.startsWith(QStringLiteral("Накладная")))
            statements << p.file;
    }
    EXPECT_EQ(unified.size(), 2);
    EXPECT_EQ(inventory.size(), 3);
    CheckStatements(unified, cardRequisites(true), dir.file(QStringLiteral("pdf")));
    CheckStatements(statements, cardRequisites(false), dir.file(QStringLiteral("pdf")));
    StatementRequisites commission = cardRequisites(false);
    commission.signatures = QStringList{QStringLiteral("Председатель комиссии"), QStringLiteral("Члены комиссии"),
                                        QStringLiteral("Материально ответственное лицо"), QStringLiteral("Руководитель учреждения")};
    CheckStatements(inventory, commission, dir.file(QStringLiteral("pdf")));
    // The comparison statement totals the surplus and the shortage in money for the whole statement and
    // adds no quantities of different products, not even of one unit.
    const PdfText comparison =
        PdfText::load(dir.file(QStringLiteral("pdf/")) + QFileInfo(inventory.last()).completeBaseName() + QStringLiteral(".pdf"));
    EXPECT_TRUE(comparison.contains(QStringLiteral("Итого"))) << comparison.all().toStdString();
    EXPECT_FALSE(comparison.contains(QStringLiteral("Итого количество"))) << comparison.all().toStdString();
}

namespace {

// A kindergarten's store in March 2026: 60 products that move (four suppliers delivering on their days,
// the kitchen issued some of them each working day), a few products in two units or at a second price,
// three products that hold a balance entered in February and do not move, and three whose February
// batch was issued whole before March.
struct KindergartenMonth {
    long long store = 0;
    QStringList moving;     // the names of the products that moved in March
    QStringList held;       // those holding a balance without moving
    QStringList emptied;    // those with neither a balance nor a movement in March
};

const QDate kMonthFrom(2026, 3, 1);
const QDate kMonthTo(2026, 3, 31);

KindergartenMonth makeKindergartenMonth(db::Database& database)
{
    KindergartenMonth m;
    m.store = AddRow(database, QStringLiteral("STORAGES"), {{"name", QStringLiteral("Склад детского сада")}});
    const long long kg = AddRow(database, QStringLiteral("ed_izmer"), {{"ename", QStringLiteral("кг")}, {"koef", 1000}});
    const long long litre = AddRow(database, QStringLiteral("ed_izmer"), {{"ename", QStringLiteral("л")}, {"koef", 1000}});
    const long long piece = AddRow(database, QStringLiteral("ed_izmer"), {{"ename", QStringLiteral("шт")}, {"koef", 50}});
    struct Supplier {
        QString name;
        QList<int> days;   // the days of March it delivers on
    };
    const QList<Supplier> suppliers = {
        {QStringLiteral("ООО \"Хлебозавод № 2\""), {2, 5, 9, 12, 16, 19, 23, 26, 30}},
        {QStringLiteral("АО \"Молочный комбинат Вологодский\""), {2, 5, 9, 12, 16, 19, 23, 26, 30}},
        {QStringLiteral("ООО \"Продтовары-Юг\""), {2, 16}},
        {QStringLiteral("ИП Сидоров Петр Алексеевич"), {2, 10, 17, 24}},
    };
    // Name, unit, the supplier, the price, what one delivery brings and what a day's issue takes.
    struct Product {
        const char* name;
        int unit;   // 0 кг, 1 л, 2 шт
        int supplier;
        double price;
    };
    static const Product products[] = {
        {"Хлеб пшеничный формовой из муки высшего сорта", 0, 0, 62.40}, {"Хлеб ржано-пшеничный", 0, 0, 58.10},
        {"Батон нарезной", 0, 0, 71.25}, {"Булочка сдобная", 2, 0, 14.30}, {"Сухари панировочные", 0, 0, 118.00},
        {"Молоко питьевое пастеризованное 3,2 %", 1, 1, 78.35}, {"Кефир 2,5 %", 1, 1, 89.90}, {"Ряженка 4 %", 1, 1, 96.40},
        {"Творог 9 %", 0, 1, 412.00}, {"Сметана 15 %", 0, 1, 265.50}, {"Масло сливочное 72,5 %", 0, 1, 812.00},
        {"Сыр полутвердый Российский 50 %", 0, 1, 689.00}, {"Йогурт питьевой фруктовый 2,5 %", 1, 1, 142.60},
        {"Снежок 2,5 %", 1, 1, 104.20}, {"Молоко сгущенное цельное с сахаром", 0, 1, 384.00},
        {"Мука пшеничная хлебопекарная высшего сорта", 0, 2, 48.90}, {"Крупа манная", 0, 2, 67.30},
        {"Крупа гречневая ядрица", 0, 2, 96.80}, {"Крупа рисовая шлифованная", 0, 2, 88.10}, {"Крупа пшено", 0, 2, 54.20},
        {"Крупа овсяная Геркулес", 0, 2, 61.75}, {"Крупа ячневая", 0, 2, 43.60}, {"Крупа перловая", 0, 2, 41.90},
        {"Макаронные изделия группы А", 0, 2, 79.40}, {"Горох шлифованный колотый", 0, 2, 52.30},
        {"Сахар-песок", 0, 2, 74.50}, {"Соль поваренная пищевая йодированная", 0, 2, 21.80}, {"Чай черный байховый", 0, 2, 690.00},
        {"Какао-порошок", 0, 2, 820.00}, {"Кофейный напиток злаковый", 0, 2, 530.00}, {"Масло подсолнечное рафинированное", 1, 2, 142.00},
        {"Дрожжи хлебопекарные сухие", 0, 2, 960.00}, {"Крахмал картофельный", 0, 2, 128.00}, {"Кисель концентрат плодово-ягодный", 0, 2, 210.00},
        {"Сок яблочный восстановленный", 1, 2, 98.60}, {"Сухофрукты смесь для компота", 0, 2, 245.00}, {"Изюм", 0, 2, 312.00},
        {"Повидло яблочное", 0, 2, 186.00}, {"Ванилин", 0, 2, 4500.00}, {"Лист лавровый", 0, 2, 980.00},
        {"Картофель продовольственный свежий", 0, 3, 38.50}, {"Морковь столовая свежая", 0, 3, 42.70},
        {"Лук репчатый", 0, 3, 35.20}, {"Капуста белокочанная свежая", 0, 3, 31.60}, {"Свекла столовая свежая", 0, 3, 39.90},
        {"Огурцы свежие грунтовые", 0, 3, 164.00}, {"Помидоры свежие", 0, 3, 198.00}, {"Чеснок", 0, 3, 310.00},
        {"Яблоки свежие", 0, 3, 119.00}, {"Бананы", 0, 3, 132.00}, {"Апельсины", 0, 3, 148.00},
        {"Говядина бескостная охлажденная 1 категории", 0, 3, 690.00}, {"Филе куриное охлажденное", 0, 3, 398.00},
        {"Печень говяжья", 0, 3, 356.00}, {"Минтай мороженый без головы", 0, 3, 238.00}, {"Филе трески мороженое", 0, 3, 512.00},
        {"Яйцо куриное столовое С1", 2, 3, 11.40}, {"Зелень свежая укроп петрушка", 0, 3, 640.00},
        {"Горошек зеленый консервированный", 0, 2, 152.00}, {"Икра кабачковая", 0, 2, 171.00},
    };
    static_assert(std::size(products) == 60);
    const long long units[] = {kg, litre, piece};

    database.beginTrans();
    QList<long long> productIds;
    int code = 1000;
    for (const Product& p : products) {
        productIds << AddRow(database, QStringLiteral("products"),
                             {{"pname", QString::fromUtf8(p.name)}, {"id_ed_izmer", units[p.unit]}, {"schif", QString::number(++code)}});
        m.moving << QString::fromUtf8(p.name);
    }
    // The receipts: each supplier brings all its products on each of its days; the latest batch of a
    // product is what the kitchen is issued from.
    QHash<int, QList<std::pair<QDate, long long>>> batches;   // product index → (day received, batch)
    int number = 0;
    for (int s = 0; s < suppliers.size(); ++s) {
        const long long supplier = AddRow(database, QStringLiteral("supplier"), {{"sname", suppliers[s].name}});
        for (int day : suppliers[s].days) {
            const QDate date(2026, 3, day);
            const long long receipt = AddRow(database, QStringLiteral("receipt"),
                                             {{"№docum", QStringLiteral("П-%1").arg(++number)}, {"rdate", date}, {"status", -1},
                                              {"id_supplier", supplier}});
            for (int i = 0; i < 60; ++i) {
                const Product& p = products[i];
                if (p.supplier != s)
                    continue;
                // The groceries come at a new price in the second half of the month.
                const double price = p.supplier == 2 && day > 15 && i % 5 == 0 ? p.price * 1.04 : p.price;
                database.execute(QStringLiteral("INSERT INTO storage (id_receipt, id_product, quantity, cost, IDSS, status, id_ed_izmer, "
                                                "date_realization) VALUES (%1, %2, %3, %4, %5, 0, %6, #04/30/2026#)")
                                     .arg(receipt)
                                     .arg(productIds[i])
                                     .arg(p.unit == 2 ? 240 : 45.5)
                                     .arg(QString::number(price, 'f', 2))
                                     .arg(m.store)
                                     .arg(units[p.unit]));
                batches[i] << std::pair{date, database.openRecordset(QStringLiteral("select max(id) from storage"))->value(0).toLongLong()};
            }
        }
    }
    // The kitchen's issues: an expense document each working day, a product on every second or third day.
    int expenses = 0;
    for (QDate day = kMonthFrom; day <= kMonthTo; day = day.addDays(1)) {
        if (day.dayOfWeek() > 5)
            continue;
        const long long expense = AddRow(database, QStringLiteral("expence_docum"),
                                         {{"№docum", QStringLiteral("Р-%1").arg(++expenses)}, {"ddate", day}, {"status", -1}});
        for (int i = 0; i < 60; ++i) {
            if ((day.day() + i) % (2 + i % 2) != 0)
                continue;
            long long batch = 0;
            for (const auto& [received, id] : batches.value(i))
                if (received <= day)
                    batch = id;
            if (batch == 0)
                continue;
            const double quantity = products[i].unit == 2 ? 30 : 1.235 + 0.125 * (i % 7);
            database.execute(QStringLiteral("INSERT INTO expense (id_storage, quantity, id_expence_docum) VALUES (%1, %2, %3)")
                                 .arg(batch)
                                 .arg(QString::number(quantity, 'f', 3))
                                 .arg(expense));
        }
    }
    // Products that did not move in March: three still holding what was entered in February, three whose
    // February batch the kitchen used up in February.
    const long long february = AddRow(database, QStringLiteral("expence_docum"),
                                      {{"№docum", QStringLiteral("Р-фев")}, {"ddate", QDate(2026, 2, 20)}, {"status", -1}});
    const QStringList still = {QStringLiteral("Кукуруза консервированная"), QStringLiteral("Томатная паста"), QStringLiteral("Мед натуральный")};
    const QStringList gone = {QStringLiteral("Толокно овсяное"), QStringLiteral("Сахар-рафинад"), QStringLiteral("Хлопья кукурузные")};
    for (const QString& name : still + gone) {
        const long long id = AddRow(database, QStringLiteral("products"), {{"pname", name}, {"id_ed_izmer", kg}});
        const long long batch = AddRow(database, QStringLiteral("storage"),
                                       {{"id_receipt", 0}, {"id_product", id}, {"quantity", 4.0}, {"cost", 250.0}, {"IDSS", m.store},
                                        {"status", -1}, {"rddate", QDate(2026, 2, 10)}, {"id_ed_izmer", kg}, {"date_realization", QDate(2026, 12, 31)}});
        if (gone.contains(name))
            AddRow(database, QStringLiteral("expense"), {{"id_storage", batch}, {"quantity", 4.0}, {"id_expence_docum", february}});
    }
    database.commitTrans();
    m.held = still;
    m.emptied = gone;
    return m;
}

// The row of `sheet` whose column 2 reads `text`, 0 when none; `from` is where the search starts.
int rowNamed(const Worksheet& sheet, const QString& text, int from = 1)
{
    const int last = sheet.lastUsedCell().first;
    for (int r = from; r <= last; ++r)
        if (sheet.text(r, 2) == text)
            return r;
    return 0;
}

// The pages of a PDF that show `text` whole (white space ignored).
QList<int> pagesShowing(const PdfText& pdf, const QString& text)
{
    QString needle = text;
    needle.remove(QRegularExpression(QStringLiteral("\\s")));
    QList<int> found;
    for (int i = 0; i < pdf.pages.size(); ++i) {
        QString page = pdf.pages[i];
        page.remove(QRegularExpression(QStringLiteral("\\s")));
        if (page.contains(needle))
            found << i + 1;
    }
    return found;
}

}  // namespace

// The book of material values and the statutory statement of receipts of a kindergarten's month with 60
// products stay within four A4 pages each: a line per product, narrow columns of figures, the products
// that neither moved nor held anything left out, each product's line whole on one page.
TEST_F(StoreReportsPrint, AKindergartensMonthOfSixtyProductsPrintsOnFourPagesAtMost)
{
    RunningProgram program;
    MainWindow* main = program.main.data();
    ASSERT_NE(main, nullptr);
    db::Database& database = *appState().currentDatabase;
    const KindergartenMonth month = makeKindergartenMonth(database);
    fillOrganisationCard(database);
    const long long store = month.store;
    const auto period = [store](ReportParameterDialog* d) {
        chooseStore(d, store);
        d->stockFromDate->setDate(kMonthFrom);
        d->stockToDate->setDate(kMonthTo);
    };

    // The book: a line per product, unit and price with the balances at both ends and the month's
    // receipts and issues, the products holding a balance without moving among them.
    const std::vector<StoreProductJournal> pages = StoreMaterialBook(database, store, kMonthFrom, kMonthTo);
    ASSERT_EQ(pages.size(), 60u + 5u + 3u);   // five groceries at a second price; three held
    const QString bookFile = printFromMenu(main, "MnuBookUschOtch", QStringLiteral("Книга учета материальных ценностей с 01.03.2026 по 31.03.2026"), period);
    {
        auto book = Workbook::open(bookFile);
        ASSERT_TRUE(book);
        const Worksheet& sheet = *book->activeSheet();
        int from = 1;
        double opening = 0, in = 0, out = 0, closing = 0;
        for (const StoreProductJournal& page : pages) {
            SCOPED_TRACE(page.product.toStdString());
            const int r = rowNamed(sheet, page.product, from);
            ASSERT_GT(r, 0);
            from = r + 1;
            StoreAmount received, issued;
            for (const StoreJournalEntry& e : page.entries) {
                received += e.receipt;
                issued += e.expense;
                issued += e.writeOff;
            }
            EXPECT_EQ(sheet.text(r, 4), page.unit);
            EXPECT_NEAR(sheet.value(r, 5).number, page.price, 1e-9);
            EXPECT_NEAR(sheet.value(r, 6).number, page.opening.quantity, 1e-9);
            EXPECT_NEAR(sheet.value(r, 7).number, page.opening.sum, 1e-9);
            if (received.quantity != 0) {
                EXPECT_NEAR(sheet.value(r, 8).number, received.quantity, 1e-9);
                EXPECT_NEAR(sheet.value(r, 9).number, received.sum, 1e-9);
            } else {
                EXPECT_EQ(sheet.value(r, 8).kind, CellValue::Empty);
            }
            if (issued.quantity != 0) {
                EXPECT_NEAR(sheet.value(r, 10).number, issued.quantity, 1e-9);
                EXPECT_NEAR(sheet.value(r, 11).number, issued.sum, 1e-9);
            } else {
                EXPECT_EQ(sheet.value(r, 10).kind, CellValue::Empty);
            }
            EXPECT_NEAR(sheet.value(r, 12).number, page.closing.quantity, 1e-9);
            EXPECT_NEAR(sheet.value(r, 13).number, page.closing.sum, 1e-9);
            // The balance agrees with the movements.
            EXPECT_NEAR(page.opening.quantity + received.quantity - issued.quantity, page.closing.quantity, 1e-9);
            opening += page.opening.sum;
            in += received.sum;
            out += issued.sum;
            closing += page.closing.sum;
        }
        for (const QString& name : month.held) {
            const int r = rowNamed(sheet, name);
            ASSERT_GT(r, 0) << name.toStdString();
            EXPECT_NEAR(sheet.value(r, 6).number, 4, 1e-9);
            EXPECT_NEAR(sheet.value(r, 12).number, 4, 1e-9);
            EXPECT_EQ(sheet.value(r, 8).kind, CellValue::Empty);
        }
        for (const QString& name : month.emptied)
            EXPECT_EQ(rowNamed(sheet, name), 0) << name.toStdString();
        const int total = rowNamed(sheet, QStringLiteral("Итого по книге"));
        ASSERT_GT(total, 0);
        EXPECT_NEAR(sheet.value(total, 7).number, opening, 0.005);
        EXPECT_NEAR(sheet.value(total, 9).number, in, 0.005);
        EXPECT_NEAR(sheet.value(total, 11).number, out, 0.005);
        EXPECT_NEAR(sheet.value(total, 13).number, closing, 0.005);
    }

    // The statement of receipts: a line per product received with what each supplier brought, its
    // quantity and sum; a line per receipt document with its sum in its supplier's column.
    const StoreReceiptRegister reg = StoreReceiptsBySupplier(database, store, kMonthFrom, kMonthTo);
    ASSERT_EQ(reg.products.size(), 60u);
    ASSERT_EQ(reg.rows.size(), 24u);
    const QString receiptsFile = printFromMenu(main, "mnuVedPOKUD",
                                               QStringLiteral("Накопительная ведомость по приходу продуктов питания (ОКУД 0504037)"), period);
    double documents = 0;
    {
        auto book = Workbook::open(receiptsFile);
        ASSERT_TRUE(book);
        const Worksheet& sheet = *book->activeSheet();
        const int quantityColumn = 4 + 4 + 1, sumColumn = quantityColumn + 1;
        double products = 0;
        for (const StoreReceiptColumn& p : reg.products) {
            SCOPED_TRACE(p.product.toStdString());
            const int r = rowNamed(sheet, p.product);
            ASSERT_GT(r, 0);
            EXPECT_EQ(sheet.text(r, 4), p.unit);
            EXPECT_NEAR(sheet.value(r, quantityColumn).number, p.total.quantity, 1e-9);
            EXPECT_NEAR(sheet.value(r, sumColumn).number, p.total.sum, 0.005);
            // What the suppliers brought adds up to the product's quantity.
            double bySupplier = 0;
            for (int c = 5; c < quantityColumn; ++c)
                bySupplier += sheet.value(r, c).kind == CellValue::Number ? sheet.value(r, c).number : 0;
            EXPECT_NEAR(bySupplier, p.total.quantity, 1e-9);
            products += p.total.sum;
        }
        for (const QString& name : month.held + month.emptied)
            EXPECT_EQ(rowNamed(sheet, name), 0) << name.toStdString();
        for (const StoreReceiptRow& row : reg.rows) {
            const int r = rowNamed(sheet, QStringLiteral("%1 от %2").arg(row.document, row.date.toString(QStringLiteral("dd.MM.yyyy"))));
            ASSERT_GT(r, 0) << row.document.toStdString();
            EXPECT_NEAR(sheet.value(r, sumColumn).number, row.sum, 0.005);
            documents += row.sum;
        }
        const int total = rowNamed(sheet, QStringLiteral("Итого сумма"));
        ASSERT_GT(total, 0);
        EXPECT_NEAR(sheet.value(total, sumColumn).number, documents, 0.005);
        EXPECT_NEAR(products, documents, 0.01);
    }

    // On paper: A4, at most four pages each, "Лист N из M", the column header on every page, nothing
    // under 8 pt, no "###"; each product's name whole on one page with its line.
    const QString out = QStringLiteral(KORVEL_TEST_OUTPUT) + QStringLiteral("/store-month");
    QDir(out).removeRecursively();
    CheckPapers({Paper{bookFile, {QStringLiteral("Книга учета материальных ценностей")}, 4, 1, QStringLiteral("Наименование")},
                 Paper{receiptsFile, {QStringLiteral("ОКУД 0504037")}, 4, 1, QStringLiteral("Наименование продукта питания"), {documents}}},
                out);
    CheckStatements({bookFile}, cardRequisites(false), out);
    CheckStatements({receiptsFile}, cardRequisites(true), out);
    for (const auto& [file, names] : {std::pair{bookFile, month.moving + month.held}, std::pair{receiptsFile, month.moving}}) {
        const PdfText pdf = PdfText::load(out + QLatin1Char('/') + QFileInfo(file).completeBaseName() + QStringLiteral(".pdf"));
        ASSERT_TRUE(pdf.read) << file.toStdString();
        EXPECT_LE(pdf.pages.size(), 4) << file.toStdString();
        for (int i = 0; i < pdf.pages.size(); ++i)
            EXPECT_TRUE(pagesShowing(pdf, QStringLiteral("Лист %1 из %2").arg(i + 1).arg(pdf.pages.size())).contains(i + 1))
                << QFileInfo(file).fileName().toStdString() << ", page " << i + 1;
        for (const QString& name : names)
            EXPECT_FALSE(pagesShowing(pdf, name).isEmpty()) << QFileInfo(file).fileName().toStdString() << ": " << name.toStdString();
    }
}

// The unified forms ask before they print without a requisite the organisation card leaves empty, naming
// it; "Нет" prints nothing, "Да" prints the form with a blank in its place.
TEST_F(StoreReportsPrint, AUnifiedFormNamesTheRequisitesTheCardLacks)
{
    RunningProgram program;
    MainWindow* main = program.main.data();
    ASSERT_NE(main, nullptr);
    db::Database& database = *appState().currentDatabase;
    const ReportStore data = makeReportStore(database);
    fillOrganisationCard(database);
    database.execute(QStringLiteral("UPDATE INF SET okpo='', famB=''"));

    const paper::Requisites card = paper::LoadRequisites(database);
    EXPECT_EQ(card.storekeeper, QStringLiteral("Петрова А.С."));
    EXPECT_EQ(card.head, QStringLiteral("Кузнецова Е.В."));
    EXPECT_EQ(card.inn, QStringLiteral("6901012345"));
    EXPECT_EQ(card.kpp, QStringLiteral("690101001"));
    EXPECT_EQ(card.taxpayerCodes(), QStringLiteral("6901012345/690101001"));
    EXPECT_EQ(card.missing(paper::UnifiedFormRequisites()), (QStringList{QStringLiteral("ОКПО"), QStringLiteral("бухгалтер")}));

    const long long store = data.store;
    const auto period = [store](ReportParameterDialog* d) {
        chooseStore(d, store);
        d->stockFromDate->setDate(kFrom);
        d->stockToDate->setDate(kTo);
        d->confirm();
    };
    const QString question = QStringLiteral("В карточке организации (Справочники - Организация) не заполнено: ОКПО, бухгалтер. Без этого форма "
                                            "«Оборотная ведомость (ОКУД 0504035)» будет напечатана с пустыми местами. Печатать?");
    {
        ScriptedMessages msgs;
        msgs.expect(question, MsgAnswer::No);
        const QString before = newestPrint();
        whenModal<ReportParameterDialog>(period);
        main->menuItem(QStringLiteral("mnuObr2"))->trigger();
        QApplication::processEvents();
        EXPECT_EQ(newestPrint(), before);
    }
    {
        ScriptedMessages msgs;
        msgs.expect(question, MsgAnswer::Yes);
        msgs.expect(QStringLiteral("Печатная форма отчета выполнена и сохранена в файле \"Оборотная ведомость (ОКУД 0504035)"));
        whenModal<ReportParameterDialog>(period);
        main->menuItem(QStringLiteral("mnuObr2"))->trigger();
        QApplication::processEvents();
    }
    auto book = Workbook::open(newestPrint());
    ASSERT_TRUE(book);
    const Worksheet& sheet = *book->activeSheet();
    QStringList texts;
    for (int r = 1; r <= 8; ++r)
        for (int c = 1; c <= 12; ++c)
            texts << sheet.text(r, c);
    EXPECT_TRUE(texts.contains(QStringLiteral("0504035")));
    EXPECT_TRUE(texts.contains(QStringLiteral("по ОКПО")));
    EXPECT_TRUE(texts.contains(QStringLiteral("Склад: Склад отчетов. Материально ответственное лицо: Петрова А.С.")));
    EXPECT_TRUE(sheet.pageSetup()->footerText.contains(QStringLiteral("Лист &P из &N")));
}

// Every store and catering report has a command of its own under its name in the menu tree, enabled and
// shown in the running program on the shipped database, wherever the tree puts it.
TEST_F(StoreReportsPrint, EveryReportHasItsEnabledCommandUnderItsTreeName)
{
    RunningProgram program;
    MainWindow* main = program.main.data();
    ASSERT_NE(main, nullptr);
    const QString receiptsRunning = QStringLiteral("Накопительная ведомость прихода продуктов нарастающим итогом");
    const QString receipts = QStringLiteral("Накопительная ведомость прихода продуктов");
    const QString expensesRunning = QStringLiteral("Накопительная ведомость расхода продуктов нарастающим итогом");
    const QString expenses = QStringLiteral("Накопительная ведомость расхода продуктов");
    const QString journal = QStringLiteral("Журнал учета движения товаров на складе");
    const QString book = QStringLiteral("Книга учета материальных ценностей");
    const QString stock = QStringLiteral("Ведомость учета остатков продуктов и товаров на складе");
    const QString balances = QStringLiteral("Остатки продуктов на выбранную дату");
    const QString turnover = QStringLiteral("Оборотно-сальдовая ведомость");
    const QString turnoverOkud = QStringLiteral("Оборотно-сальдовая ведомость (ОКУД 0504035)");
    const QString bySupplier = QStringLiteral("Оборотно-сальдовая ведомость по поставщикам");
    const QString transfer = QStringLiteral("Накладная на внутреннее перемещение, передачу товаров");
    const QString comparison = QStringLiteral("Сличительная ведомость");
    const QList<std::pair<const char*, QString>> items = {
        {"mnuOtN1", expensesRunning}, {"mnuVed", expensesRunning}, {"mnuOtN2", expenses}, {"mnuVed1", expenses},
        {"mnuVedROKUD1", QStringLiteral("Накопительная ведомость расхода (ОКУД 0504038)")},
        {"mnuVedROKUD", QStringLiteral("Накопительная ведомость расхода (ОКУД 0504038)")},
        {"mnuOtN3", receiptsRunning}, {"mnuVed2", receiptsRunning}, {"mnuOtN4", receipts}, {"mnuVed3", receipts},
        {"mnuVedNacopOKUD", QStringLiteral("Накопительная ведомость прихода (ОКУД 0504037)")},
        {"mnuVedPOKUD", QStringLiteral("Накопительная ведомость прихода (ОКУД 0504037)")},
        {"mnuOtJ", journal}, {"mnuJur", journal}, {"MnuBookUsch", book}, {"MnuBookUschOtch", book},
        {"mnuOtV", stock}, {"mnuVedost", stock}, {"mnuObrOkud", turnoverOkud}, {"mnuObr2", turnoverOkud},
        {"mnuObr", turnover}, {"mnuObr1", turnover}, {"mnuVedPos", bySupplier}, {"mnuObrPos", bySupplier},
        {"mnuStr1", balances}, {"mnuStr", balances}, {"mnuSSS", transfer}, {"mnuNaklSkl", transfer},
        {"mnuSlVedSkl", comparison}, {"mnuSlVed", comparison}, {"mnuInVed", QStringLiteral("Инвентаризационная ведомость")},
        {"mnuCardPost", QStringLiteral("Карточка поставщика")},
        {"mnuAnDD", QStringLiteral("Анализ отклонения фактической себестоимости детодня от плана")},
        {"mnuVedKon", QStringLiteral("Ведомость контроля за рационом питания (брутто)")},
        {"mnuVedKon1", QStringLiteral("Ведомость контроля за рационом питания (нетто)")},
        {"mnuSostav", QStringLiteral("Отчет о химическом составе (нетто)")},
        {"mnuSostav1", QStringLiteral("Отчет о химическом составе (брутто)")},
        {"mnuOtchDetodni", QStringLiteral("Отчет по детодням")},
    };
    for (const auto& [name, caption] : items) {
        SCOPED_TRACE(name);
        QAction* action = main->menuItem(QString::fromLatin1(name));
        ASSERT_NE(action, nullptr);
        // The tree's name; the menu adds the letter that chooses the item.
        EXPECT_EQ(action->text().remove(QLatin1Char('&')), caption);
        EXPECT_TRUE(action->isEnabled());
        EXPECT_TRUE(action->isVisible());
    }
}

// Every balance paper ("Остатки продуктов на выбранную дату", "Ведомость учета остатков продуктов и
// товаров на складе") offers «Все склады»: the paper then lists the balances of every store, each store
// with its own total, as the report's figures have them.
TEST_F(StoreReportsPrint, TheBalancesOfferEveryStoreAtOnce)
{
    RunningProgram program;
    MainWindow* main = program.main.data();
    ASSERT_NE(main, nullptr);
    db::Database& database = *appState().currentDatabase;
    const ReportStore data = makeReportStore(database);
    const QDate day = ShippedDatabase::kSampleDay;
    const std::vector<StoreBalanceLine> lines = StoreBalancesAt(database, 0, day);
    QSet<long long> stores;
    for (const StoreBalanceLine& line : lines)
        stores << line.storeId;
    ASSERT_GE(stores.size(), 2);
    ASSERT_TRUE(stores.contains(data.store));

    const QString dayShown = day.toString(QStringLiteral("dd.MM.yyyy"));
    struct Paper {
        const char* item;
        QString saved;
        int columns;
        bool productChosen;    // the dialog asks for a product too
    };
    const Paper papers[] = {
        {"mnuStr1", QStringLiteral("Остатки продуктов на складе на ") + dayShown, 8, true},
        {"mnuOtV", QStringLiteral("Ведомость учета остатков продуктов на складе на ") + dayShown, 5, true},
        {"mnuVedost", QStringLiteral("Ведомость учета остатков продуктов на складе на ") + dayShown, 5, true},
    };
    for (const Paper& paper : papers) {
        SCOPED_TRACE(paper.item);
        QString offered;
        const QString file = printFromMenu(main, paper.item, paper.saved, [&](ReportParameterDialog* d) {
            offered = d->storeCombo->count() > 0 ? d->storeCombo->itemText(d->storeCombo->count() - 1) : QString();
            chooseStore(d, 0);
            EXPECT_EQ(d->storeCombo->currentText(), QStringLiteral("Все склады"));
            if (paper.productChosen && d->productCombo->isVisible()) {
                // The products of every store, "Все" first.
                ASSERT_GT(d->productCombo->count(), 1);
                EXPECT_EQ(d->productCombo->itemKey(0), 0);
                d->productCombo->setCurrentIndex(0);
            }
            d->stockToDate->setDate(day);
        });
        EXPECT_EQ(offered, QStringLiteral("Все склады"));
        auto book = Workbook::open(file);
        ASSERT_TRUE(book);
        QStringList texts;
        int storeTotals = 0;
        for (int r = 1; r <= 400; ++r)
            for (int c = 1; c <= paper.columns; ++c) {
                const CellValue v = book->activeSheet()->value(r, c);
                if (v.kind == CellValue::Text) {
                    texts << v.text;
                    storeTotals += v.text == QStringLiteral("Итого по складу") ? 1 : 0;
                }
            }
        EXPECT_EQ(storeTotals, stores.size());
        for (const StoreBalanceLine& line : lines)
            EXPECT_TRUE(texts.join(QLatin1Char('\n')).contains(line.store)) << line.store.toStdString();
    }
}
