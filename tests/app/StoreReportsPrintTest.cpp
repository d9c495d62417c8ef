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
#include "lists/frmSprav.h"
#include "platform/controls/ListViewControl.h"
#include "dialogs/frmInput.h"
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
#include <QTest>
#include <gtest/gtest.h>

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

// Chooses the store in the dialog's store list.
void chooseStore(frmInput* dialog, long long store)
{
    for (int i = 0; i < dialog->Cmb1->count(); ++i)
        if (dialog->Cmb1->itemKey(i) == store)
            dialog->Cmb1->setCurrentIndex(i);
    dialog->Cmb1_Click();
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
    static QString printFromMenu(frmMain* main, const char* item, const QString& saved, std::function<void(frmInput*)> answer)
    {
        ScriptedMessages msgs;
        msgs.expect(QStringLiteral("Печатная форма отчета выполнена и сохранена в файле \"") + saved);
        QAction* action = main->menuItem(QString::fromLatin1(item));
        EXPECT_TRUE(action->isEnabled()) << item;
        whenModal<frmInput>([answer](frmInput* dialog) {
            answer(dialog);
            dialog->bPrint_Click();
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
    frmMain* main = program.main.data();
    ASSERT_NE(main, nullptr);
    db::Database& database = *appState().currentDatabase;

    const ReportStore data = makeReportStore(database);
    fillOrganisationCard(database);
    const long long store = data.store, eggs = data.eggs;
    QList<Paper> papers;
    const auto run = [main](const char* item, const QString& saved, std::function<void(frmInput*)> answer) {
        return printFromMenu(main, item, saved, std::move(answer));
    };

    // The balances at the end of 20.02.2026: each batch with its quantity, price and sum as numbers.
    {
        const QString file = run("mnuStr1", QStringLiteral("Остатки продуктов на складе на 20.02.2026"), [store](frmInput* d) {
            chooseStore(d, store);
            d->DTP1->setDate(QDate(2026, 2, 20));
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
        const QString file = run("mnuOtJ", QStringLiteral("Журнал учета движения товаров на складе"), [store, eggs](frmInput* d) {
            chooseStore(d, store);
            for (int i = 0; i < d->Combo3->count(); ++i)
                if (d->Combo3->itemKey(i) == eggs)
                    d->Combo3->setCurrentIndex(i);
            d->DTP3->setDate(kFrom);
            d->DTP1->setDate(kTo);
        });
        const std::vector<StoreProductJournal> journals = StoreMovementJournal(database, store, {eggs}, kFrom, kTo);
        ASSERT_EQ(journals.size(), 2u);   // pieces and kilograms
        Paper paper{file, {QStringLiteral("Приход № П-17"), QStringLiteral("Расход № Р-5"), QStringLiteral("Списание № С-2")}};
        for (const StoreProductJournal& j : journals)
            paper.mustShow << shown(j.opening.quantity, 3) << shown(j.closing.quantity, 3);
        EXPECT_FALSE(paper.mustShow.join(QString()).contains(QStringLiteral("Мука")));
        papers << paper;
    }

    // The turnover statement with sums and quantities, every store.
    {
        const QString file = run("mnuObr1", QStringLiteral("Оборотно-сальдовая ведомость"), [store](frmInput* d) {
            chooseStore(d, store);
            d->DTP3->setDate(kFrom);
            d->DTP1->setDate(kTo);
            d->Check1->setChecked(true);
            d->Check2->setChecked(true);
        });
        Paper paper{file, {QStringLiteral("Оборотно-сальдовая ведомость")}};
        for (const StoreTurnoverLine& line : StoreTurnover(database, store, kFrom, kTo))
            if (line.closing.quantity < 1000)
                paper.mustShow << shown(line.expenses.quantity, 3) << shown(line.closing.quantity, 3);
        papers << paper;
    }

    // The statutory turnover statement of the same month: a line per price with receipts as the debit
    // and the expense and the write-off as the credit turnover.
    {
        const QString file = run("mnuObr2", QStringLiteral("Оборотная ведомость (ОКУД 0504035)"), [store](frmInput* d) {
            chooseStore(d, store);
            d->DTP3->setDate(kFrom);
            d->DTP1->setDate(kTo);
        });
        Paper paper{file, {QStringLiteral("ОКУД 0504035"), QStringLiteral("Мука пшеничная"), QStringLiteral("987.65")}};
        for (const StoreTurnoverLine& line : StoreTurnoverAtPrices(database, store, kFrom, kTo))
            paper.mustShow << QLocale(QLocale::English).toString(line.expenses.quantity + line.writeOffs.quantity, 'f', 3);
        papers << paper;
    }

    // The stock-balance statement at 20.02.2026: the flour's batches make one line.
    {
        const QString file = run("mnuVedost", QStringLiteral("Ведомость учета остатков продуктов на складе на 20.02.2026"), [store](frmInput* d) {
            chooseStore(d, store);
            d->DTP1->setDate(QDate(2026, 2, 20));
        });
        const std::vector<StoreStockLine> lines = StoreStockStatement(database, store, QDate(2026, 2, 20));
        ASSERT_EQ(lines.size(), 3u);   // flour; eggs in pieces and in kilograms
        papers << Paper{file, {QStringLiteral("Склад отчетов"), QStringLiteral("11,345.250"), QStringLiteral("11,205,136.16")}};
    }

    // The accumulation statement of expenses with a running total: the day of the expense.
    {
        const QString file = run("mnuVed", QStringLiteral("Накопительная ведомость расхода продуктов питания нарастающим итогом"),
                                 [store](frmInput* d) {
                                     chooseStore(d, store);
                                     d->DTP3->setDate(kFrom);
                                     d->DTP1->setDate(kTo);
                                 });
        papers << Paper{file, {QStringLiteral("10.02"), QStringLiteral("1,000.250"), QStringLiteral("120.000")}};
    }

    // The print of "Остатки на складе": "Нет" prints the balances of the list's store at its date, "Да"
    // the journal of the selected products for a period asked.
    {
        main->menuItem(QStringLiteral("mnuOstatok"))->trigger();
        QApplication::processEvents();
        QMdiSubWindow* sub = main->mdiArea()->activeSubWindow();
        auto* list = sub ? qobject_cast<frmSprav*>(sub->widget()) : nullptr;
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
        papers << Paper{newestPrint(), {QStringLiteral("Склад отчетов"), QStringLiteral("11,345.250"), QStringLiteral("240.000")}};
        list->masterList().setRowSelected(1, true);
        {
            ScriptedMessages msgs;
            msgs.expect(QStringLiteral("Печатать журнал учета движения товаров на складе по выделенным продуктам?"), MsgAnswer::Yes);
            msgs.expect(QStringLiteral("Печатная форма отчета выполнена и сохранена в файле \"Журнал учета движения товаров на складе"));
            whenModal<frmInput>([](frmInput* d) {
                d->DT1->setDate(kFrom);
                d->DT2->setDate(kTo);
                d->bPrint_Click();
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
    frmMain* main = program.main.data();
    ASSERT_NE(main, nullptr);
    db::Database& database = *appState().currentDatabase;
    const ReportStore data = makeReportStore(database);
    fillOrganisationCard(database);
    const long long store = data.store;
    const auto period = [store](frmInput* d) {
        chooseStore(d, store);
        d->DTP3->setDate(kFrom);
        d->DTP1->setDate(kTo);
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
                               QStringLiteral("12,345.500"), QStringLiteral("360.000")}, 1, 1, {}, {reg.rows[0].sum}};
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
                               QStringLiteral("120.000")}, 1, 1, {}, {statement.lines[0].total.sum, total}};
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
        const QString file = printFromMenu(main, "mnuCardPost", QStringLiteral("Карточка поставщика ООО Хлебная база"), [supplier](frmInput* d) {
            for (int i = 0; i < d->Cmb1->count(); ++i)
                if (d->Cmb1->itemKey(i) == supplier)
                    d->Cmb1->setCurrentIndex(i);
            d->DTP3->setDate(kFrom);
            d->DTP1->setDate(kTo);
        });
        const StoreSupplierCard card = StoreSupplierCardOf(database, supplier, kFrom, kTo);
        ASSERT_EQ(card.receipts.size(), 1u);
        papers << Paper{file, {QStringLiteral("Мельничная"), QStringLiteral("П-17"), QStringLiteral("ХБ-0203"), QStringLiteral("Склад отчетов"),
                               QStringLiteral("12,345.500")}, 1, 1, {}, {card.sum}};
    }
    // The accumulation statement of receipts with a column per supplier instead of per day.
    {
        const QString file = printFromMenu(main, "mnuVed3", QStringLiteral("Накопительная ведомость прихода продуктов питания по поставщикам"),
                                           [period](frmInput* d) {
                                               period(d);
                                               d->Check1->setChecked(false);
                                               d->Check2->setChecked(true);
                                           });
        papers << Paper{file, {QStringLiteral("Хлебная база"), QStringLiteral("12,345.500"), QStringLiteral("360.000")}};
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
                               QStringLiteral("120.000"), QStringLiteral("987.65"), QStringLiteral("Получил")}, 1, 1, {}, {notes[0].lines[0].amount.sum, notes[0].sum}};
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
        whenModal<frmInput>([&](frmInput* d) {
            chooseStore(d, store);
            d->DTP1->setDate(day);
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
                EXPECT_TRUE(w->modified());
                EXPECT_FALSE(database.hasTable(QStringLiteral("INVENT")));   // nothing stored before a save
                w->printButton()->click();
                papers << Paper{newestPrint(), {QStringLiteral("ИНВЕНТАРИЗАЦИОННАЯ ВЕДОМОСТЬ"), QStringLiteral("11,345.250"),
                                                QStringLiteral("Фактическое наличие"), QStringLiteral("Председатель комиссии")}};
                w->comparisonButton()->click();
                EXPECT_FALSE(w->modified());
                // A change left without saving is dropped at "Нет".
                list->setCurrentRow(1);
                field->setText(QStringLiteral("11345,25"));
                QTest::keyClick(field, Qt::Key_Return);
                QTest::keyClick(w, Qt::Key_Escape);
            });
            d->bPrint_Click();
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

    const std::vector<StoreInventoryLine> lines = StoreInventory(database, store, day);
    ASSERT_EQ(lines.size(), 3u);
    const StoreAmount shortage = lines[0].difference();
    const StoreAmount surplus = lines[2].difference();
    EXPECT_NEAR(shortage.quantity, -345.25, 1e-9);
    EXPECT_NEAR(surplus.quantity, 10, 1e-9);
    EXPECT_NEAR(surplus.sum, 115, 1e-9);
    papers << Paper{newestPrint(), {QStringLiteral("СЛИЧИТЕЛЬНАЯ ВЕДОМОСТЬ"), QStringLiteral("345.250"), QStringLiteral("10.000"),
                                    QStringLiteral("Не пересчитано")}, 1, 1, {}, {-shortage.sum, surplus.sum}};

    // The comparison statement from the menu prints what was saved; a day without counts says so.
    papers << Paper{printFromMenu(main, "mnuSlVed", QStringLiteral("Сличительная ведомость (ОКУД 0504092) склада Склад отчетов на 20.02.2026"),
                                  [store, day](frmInput* d) {
                                      chooseStore(d, store);
                                      d->DTP1->setDate(day);
                                  }),
                    {QStringLiteral("345.250")}, 1, 1, {}, {-shortage.sum, surplus.sum}};
    {
        ScriptedMessages msgs;
        msgs.expect(QStringLiteral("На складе «Склад отчетов» на 21.02.2026 фактическое наличие не введено"));
        whenModal<frmInput>([store, day](frmInput* d) {
            chooseStore(d, store);
            d->DTP1->setDate(day.addDays(1));
            d->bPrint_Click();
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
        else if (!name.startsWith(QStringLiteral("Карточка")) && !name.startsWith(QStringLiteral("Накладная")))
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
    // The comparison statement totals the surplus and the shortage in quantity for each unit, in money
    // for the whole statement.
    const PdfText comparison =
        PdfText::load(dir.file(QStringLiteral("pdf/")) + QFileInfo(inventory.last()).completeBaseName() + QStringLiteral(".pdf"));
    EXPECT_TRUE(comparison.contains(QStringLiteral("Итого количество кг"))) << comparison.all().toStdString();
    EXPECT_TRUE(comparison.contains(QStringLiteral("Итого количество шт"))) << comparison.all().toStdString();
}

// The unified forms ask before they print without a requisite the organisation card leaves empty, naming
// it; "Нет" prints nothing, "Да" prints the form with a blank in its place.
TEST_F(StoreReportsPrint, AUnifiedFormNamesTheRequisitesTheCardLacks)
{
    RunningProgram program;
    frmMain* main = program.main.data();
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
    const auto period = [store](frmInput* d) {
        chooseStore(d, store);
        d->DTP3->setDate(kFrom);
        d->DTP1->setDate(kTo);
        d->bPrint_Click();
    };
    const QString question = QStringLiteral("В карточке организации (меню «Организация») не заполнено: ОКПО, бухгалтер. Без этого форма "
                                            "«Оборотная ведомость (ОКУД 0504035)» будет напечатана с пустыми местами. Печатать?");
    {
        ScriptedMessages msgs;
        msgs.expect(question, MsgAnswer::No);
        const QString before = newestPrint();
        whenModal<frmInput>(period);
        main->menuItem(QStringLiteral("mnuObr2"))->trigger();
        QApplication::processEvents();
        EXPECT_EQ(newestPrint(), before);
    }
    {
        ScriptedMessages msgs;
        msgs.expect(question, MsgAnswer::Yes);
        msgs.expect(QStringLiteral("Печатная форма отчета выполнена и сохранена в файле \"Оборотная ведомость (ОКУД 0504035)"));
        whenModal<frmInput>(period);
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
    frmMain* main = program.main.data();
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
