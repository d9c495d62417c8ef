// The store's reports made from the running program's menu items, their parameters typed into the
// report parameter dialog, then opened in LibreOffice and printed to PDF: each paper shows the figures
// the balance service gives, with readable text and without "###".
#include "OnAShippedDatabase.h"
#include "support/AddRow.h"
#include "support/PaperCheck.h"
#include "support/ScriptedMessages.h"
#include "support/ShippedDatabase.h"
#include "support/TempDir.h"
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
#include "printing/dialogs/frmInput.h"
#include "store/StoreReports.h"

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

class StoreReportsPrint : public OnAShippedDatabase {
protected:
};

}  // namespace

TEST_F(StoreReportsPrint, EachReportOfTheMenuPrintsTheServiceFigures)
{
    RunningProgram program;
    frmMain* main = program.main.data();
    ASSERT_NE(main, nullptr);
    db::Database& database = *appState().currentDatabase;

    // A store of its own with a long product name, large figures and one product in two units.
    const long long store = AddRow(database, QStringLiteral("STORAGES"), {{"name", QStringLiteral("Склад отчетов")}});
    const long long kg = AddRow(database, QStringLiteral("ed_izmer"), {{"ename", QStringLiteral("кг")}, {"koef", 1000}});
    const long long piece = AddRow(database, QStringLiteral("ed_izmer"), {{"ename", QStringLiteral("шт")}, {"koef", 50}});
    const long long flour = AddRow(database, QStringLiteral("products"),
                                {{"pname", QStringLiteral("Мука пшеничная хлебопекарная высшего сорта")}, {"id_ed_izmer", kg}});
    const long long eggs = AddRow(database, QStringLiteral("products"), {{"pname", QStringLiteral("Яйцо куриное столовое")}, {"id_ed_izmer", piece}});
    const long long receipt = AddRow(database, QStringLiteral("receipt"),
                                  {{"№docum", QStringLiteral("П-17")}, {"rdate", QDate(2026, 2, 3)}, {"status", -1}});
    const long long b1 = AddRow(database, QStringLiteral("storage"),
                             {{"id_receipt", receipt}, {"id_product", flour}, {"quantity", 12345.5}, {"cost", 987.65}, {"IDSS", store},
                              {"status", 0}, {"id_ed_izmer", kg}, {"date_realization", QDate(2026, 12, 31)}});
    const long long b2 = AddRow(database, QStringLiteral("storage"),
                             {{"id_receipt", receipt}, {"id_product", eggs}, {"quantity", 360}, {"cost", 11.5}, {"IDSS", store},
                              {"status", 0}, {"id_ed_izmer", piece}, {"date_realization", QDate(2026, 3, 10)}});
    const long long b3 = AddRow(database, QStringLiteral("storage"),
                             {{"id_receipt", 0}, {"id_product", eggs}, {"quantity", 4.5}, {"cost", 230}, {"IDSS", store},
                              {"status", -1}, {"rddate", QDate(2026, 1, 15)}, {"id_ed_izmer", kg}, {"date_realization", QDate(2026, 3, 1)}});
    const long long expense = AddRow(database, QStringLiteral("expence_docum"),
                                  {{"№docum", QStringLiteral("Р-5")}, {"ddate", QDate(2026, 2, 10)}, {"status", -1}});
    AddRow(database, QStringLiteral("expense"), {{"id_storage", b1}, {"quantity", 1000.25}, {"id_expence_docum", expense}});
    AddRow(database, QStringLiteral("expense"), {{"id_storage", b2}, {"quantity", 120}, {"id_expence_docum", expense}});
    const long long writeOff = AddRow(database, QStringLiteral("spisanie"),
                                   {{"№docum", QStringLiteral("С-2")}, {"wdate", QDate(2026, 2, 12)}, {"status", -1}});
    AddRow(database, QStringLiteral("spisanie_point"), {{"id_storage", b3}, {"quantity", 0.75}, {"id_spisanie", writeOff}});

    QList<Paper> papers;
    const auto run = [&](const char* item, const QString& saved, std::function<void(frmInput*)> answer) {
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
}
