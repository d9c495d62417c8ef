// Every print form of the program made on the shipped database with its sample documents, then printed
// to PDF by LibreOffice: A4, readable (nothing under 8 pt), no "###", the column header on every page, a
// stated number of pages per form, and every figure stored as a number. The PDFs stay in the test's
// output folder (KORVEL_TEST_OUTPUT/every-form) for a reviewer to look at.
#include "OnAShippedDatabase.h"
#include "PrintOptionsAnswer.h"
#include "support/MenuWindows.h"
#include "support/PaperCheck.h"
#include "support/StatementCheck.h"
#include "support/PdfText.h"
#include "support/ScriptedMessages.h"
#include "support/ShippedDatabase.h"
#include "support/TempDir.h"
#include "support/WhenModal.h"

#include "RunningProgram.h"
#include "data/common/AppState.h"
#include "data/common/OfficeHelpers.h"
#include "data/common/WindowCodes.h"
#include "lists/ListWindowWidget.h"
#include "logic/planning/MenuReqPrint.h"
#include "platform/controls/ComboBoxControl.h"
#include "platform/core/Settings.h"
#include "platform/db/Database.h"
#include "platform/db/Recordset.h"
#include "platform/sheet/Workbook.h"
#include "platform/sheet/Worksheet.h"
#include "dialogs/ReportParameterDialog.h"
#include "dialogs/OptionListDialog.h"
#include "logic/forms/lists/ListPrintLayout.h"
#include "printing/menureq/MenuReqPrintParametersDialog.h"
#include "logic/forms/menureq/MenuReqPrintFrame.h"
#include "printing/statutory/StatutoryPrint.h"
#include "store/InventoryCountDialog.h"
#include "logic/stock/StoreReports.h"
#include "store/StoreDocumentWindow.h"

#include <QAction>
#include <QApplication>
#include <QPushButton>
#include <QCheckBox>
#include <QDateEdit>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSet>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

// Accepts the column chooser of a list print with the columns it proposes, as long as it lives.
class AcceptColumnChooser {
public:
    AcceptColumnChooser()
    {
        QObject::connect(&m_timer, &QTimer::timeout, [] {
            if (auto* dialog = qobject_cast<OptionListDialog*>(QApplication::activeModalWidget()))
                dialog->keepChoice();
        });
        m_timer.start(5);
    }

private:
    QTimer m_timer;
};

QSet<QString> printsSoFar()
{
    const QStringList names = QDir(DocumentsFolder()).entryList({QStringLiteral("*.xlsx")}, QDir::Files);
    return {names.begin(), names.end()};
}

// The files a step saved in "Документы".
QStringList newPrints(QSet<QString>& seen)
{
    QStringList made;
    for (const QString& name : printsSoFar())
        if (!seen.contains(name)) {
            seen.insert(name);
            made << DocumentsFolder() + QLatin1Char('/') + name;
        }
    return made;
}

// A text cell that holds a figure with a fraction or with its thousands grouped ("12,5", "1 234,56",
// "0.45"). Whole numbers written as text are the numbers of documents, codes and the numbered columns of
// the statutory forms; a day and month ("31.10") is a season's date.
bool looksLikeAFigure(const QString& text)
{
    static const QRegularExpression figure(QStringLiteral("^-?(\\d{1,3}([ \\x{00A0}\\x{202F}]\\d{3})+|\\d+)([,.]\\d+)?$"));
    static const QRegularExpression dayAndMonth(QStringLiteral("^[0-3]\\d\\.[01]\\d$"));
    const QString t = text.trimmed();
    if (!figure.match(t).hasMatch() || dayAndMonth.match(t).hasMatch())
        return false;
    return t.contains(QLatin1Char(',')) || t.contains(QLatin1Char('.')) || t.contains(QLatin1Char(' ')) || t.contains(QChar(0x00A0))
        || t.contains(QChar(0x202F));
}

// The figures a workbook keeps as text, "Лист!R5C3 «12,5»" each.
QStringList figuresStoredAsText(const QString& file)
{
    QStringList found;
    auto book = Workbook::open(file);
    if (!book)
        return {QStringLiteral("не открывается")};
    for (int s = 0; s < book->sheetCount(); ++s) {
        const Worksheet& sheet = *book->sheet(s);
        const auto [rows, cols] = sheet.lastUsedCell();
        for (int r = 1; r <= rows; ++r)
            for (int c = 1; c <= cols; ++c)
                if (sheet.value(r, c).kind == CellValue::Text && looksLikeAFigure(sheet.value(r, c).text))
                    found << QStringLiteral("%1!R%2C%3 «%4»").arg(sheet.name()).arg(r).arg(c).arg(sheet.value(r, c).text);
    }
    return found;
}

class EveryFormOnPaper : public OnAShippedDatabase {
protected:
};

// The most pages a form may take on the shipped data (the products received and issued for the five
// meals of the sample day, about 130 dishes), by the start of its file name (the first that fits counts); a form not named here
// must fit one page. The menu-requirement forms put a column for each dish (and eater type) or product
// side by side: at 8 pt they run on to pages at the right, each repeating the names of its rows.
int pageBound(const QString& fileName)
{
    static const QList<std::pair<QString, int>> bounds = {
        {QStringLiteral("Справочник Продукты"), 8},                  // about 200 products with 13 vitamins, one page wide
        {QStringLiteral("Справочник Физиологические нормы"), 2},
        {QStringLiteral("Документ"), 2},                             // about 30 lines, from the first page on
        {QStringLiteral("Журнал учета движения"), 5},                // 30 products, five lines each
        {QStringLiteral("Книга учета материальных ценностей"), 4},   // a line per product and price, about 40
        {QStringLiteral("Накопительная ведомость по приходу продуктов питания (ОКУД 0504037)"), 4},   // a line per product received and per document
        {QStringLiteral("Оборотная ведомость (ОКУД 0504035)"), 2},   // a line per product and price, about 40
        {QStringLiteral("Накопительная ведомость по расходу продуктов питания (ОКУД 0504038)"), 2},   // the signatures
        {QStringLiteral("Накопительная ведомость"), 2},              // 30 products, long names on two lines
        {QStringLiteral("Ведомость контроля за рационом"), 4},       // two eater types, their groups and products
        {QStringLiteral("Накладная на внутреннее перемещение"), 3},   // the sample expense, a line per product issued
        {QStringLiteral("Оборотно-сальдовая"), 3},
        {QStringLiteral("Остатки продуктов"), 2},                    // a line per batch the examples keep, about 30
        {QStringLiteral("Инвентаризационная ведомость"), 3},         // a line per product in stock, about 30, the basis, the
                                                                     // responsible person's receipt and statement
        {QStringLiteral("Оборотная ведомость"), 3},                  // a line for each product in stock
        {QStringLiteral("Меню-требование для повара"), 4},
        {QStringLiteral("Меню-требование (форма № 299"), 9},         // three across (the children's store columns on the third), three down
        {QStringLiteral("Меню-требование (ОКУД 0504202"), 4},          // two across, two down, the signatures with the last products under the total
        {QStringLiteral("Меню-требование ("), 4},
    };
    for (const auto& [start, bound] : bounds)
        if (fileName.startsWith(start))
            return bound;
    return 1;
}

// The store's statements and reports by the start of their file names, the journals of its documents
// among them.
const QStringList kStatements = {
    QStringLiteral("Оборотно-сальдовая"), QStringLiteral("Оборотная ведомость"), QStringLiteral("Книга учета материальных ценностей"),
    QStringLiteral("Журнал учета движения"), QStringLiteral("Ведомость учета остатков"), QStringLiteral("Остатки продуктов"),
    QStringLiteral("Накопительная ведомость"), QStringLiteral("Ведомость контроля за рационом"), QStringLiteral("Отчет о химическом составе"),
    QStringLiteral("Отчет по детодням"), QStringLiteral("Анализ отклонения"), QStringLiteral("Журнал документов Приход"),
    QStringLiteral("Журнал документов Расход"), QStringLiteral("Журнал документов Списание"), QStringLiteral("Журнал документов Заказы"),
};

}  // namespace

TEST_F(EveryFormOnPaper, EachFormFitsA4AndKeepsItsFiguresAsNumbers)
{
    RunningProgram program;
    MainWindow* main = program.main.data();
    ASSERT_NE(main, nullptr);
    db::Database& database = *appState().currentDatabase;
    QSet<QString> seen = printsSoFar();
    QStringList files;

    ScriptedMessages msgs;
    msgs.refuseUnexpected()
        .answerBeyondScript(QStringLiteral("Печатать"), MsgAnswer::Yes)
        .answerBeyondScript(QStringLiteral("\"Да\" - журнал учета товаров"), MsgAnswer::No)
        .answerBeyondScript(QStringLiteral("Печатать суммарный объем по всем"), MsgAnswer::Yes);
    AcceptColumnChooser chooser;

    // The list prints of every kind of list, journals of the documents among them.
    QList<int> codes;
    for (int code = 0; code <= 70; ++code)
        if (ListPrintLayoutOf(code) || code == KindDishes || code == KindTechCards || code == KindSeasonalLosses)
            codes << code;
    for (int code : codes) {
        if (code == KindStoreBalances || code == KindMenuRequirements)
            continue;
        SCOPED_TRACE(code);
        appState().windowCode = code;
        ListWindowWidget list;
        list.show();
        list.refreshOnActivation();
        // Journals of documents show the sample month.
        if (list.picker(0) && list.picker(1) && list.picker(0)->isVisible()) {
            list.picker(0)->setDate(ShippedDatabase::kSampleDay.addDays(-31));
            list.picker(1)->setDate(ShippedDatabase::kSampleDay.addDays(31));
        }
        QApplication::processEvents();
        // The costing card asks its price basis first.
        if (code == KindTechCards)
            whenModal<ReportParameterDialog>([](ReportParameterDialog* d) {
                d->priceBasisCombo->setCurrentIndex(0);
                d->printButton->click();
            });
        // The tech cards ask their options: the selected card, per the outputs of the eater types.
        if (code == KindDishes || code == KindRecipes)
            answerPrintOptions({1, 2, true, true});
        list.printWindow();
        QApplication::processEvents();
        files << newPrints(seen);
    }
    // The chemical composition of the dishes.
    {
        appState().windowCode = KindDishes;
        ListWindowWidget dishes;
        dishes.show();
        dishes.refreshOnActivation();
        dishes.printMenuItem(QStringLiteral("HimSostav"))->trigger();
        QApplication::processEvents();
        files << newPrints(seen);
    }

    // The store documents of the sample day, each printed from its editor.
    for (const auto& [code, table] : {std::pair{24, "receipt"}, std::pair{22, "expence_docum"}, std::pair{25, "spisanie"}, std::pair{28, "orders"}}) {
        SCOPED_TRACE(code);
        auto rs = database.openRecordset(QStringLiteral("select min(id) as id from ") + QString::fromLatin1(table));
        const long long id = rs->value(QStringLiteral("id")).toLongLong();
        if (id <= 0)
            continue;
        PresetStoreDocument(code, id);
        StoreDocumentWindow editor;
        editor.show();
        QApplication::processEvents();
        editor.printDocument();
        QApplication::processEvents();
        editor.close();
        const QStringList printed = newPrints(seen);
        // The order names its supplier as the order stores it.
        if (code == 28) {
            ASSERT_EQ(printed.size(), 1);
            auto book = Workbook::open(printed.first());
            ASSERT_TRUE(book);
            const QString supplier = database.openRecordset(QStringLiteral("select s.sname from orders as o, supplier as s where s.id=o.id_supplier and o.id=%1").arg(id))
                                         ->value(0).toString();
            ASSERT_FALSE(supplier.isEmpty());
            EXPECT_EQ(book->activeSheet()->text(15, 2), QStringLiteral("Поставщик: ") + supplier);
        }
        files << printed;
    }

    // The menu-requirement forms of the sample day: the general form, the cook's form and the two
    // statutory forms.
    {
        const long long dayMenu = database.openRecordset(QStringLiteral("select min(id) as id from day_menu"))->value(QStringLiteral("id")).toLongLong();
        const long long saved = database.openRecordset(QStringLiteral("select idm from menutm where id_day_menu=%1").arg(dayMenu))
                                    ->value(QStringLiteral("idm")).toLongLong();
        const long long store = database.openRecordset(QStringLiteral("select min(IDSS) as s from STORAGES"))->value(QStringLiteral("s")).toLongLong();
        ASSERT_GT(saved, 0);
        const menureqprint::MenuReqPrintDocument document = menureqprint::PrintDocumentOf(dayMenu, saved, store);
        EXPECT_FALSE(menureqprint::PrintMenuRequirementForm(document, true).isEmpty());
        EXPECT_FALSE(menureqprint::PrintCookForm(document, true, true).isEmpty());
        MenuReqPrintContext context{dayMenu, 0, saved, store};
        EXPECT_FALSE(statutory::PrintForm299(context, true).isEmpty());
        whenModal<menureqprint::MenuReqPrintParametersDialog>([](menureqprint::MenuReqPrintParametersDialog* d) { d->saveSettings(); });
        EXPECT_FALSE(statutory::PrintFormOkud0504202(context, true).isEmpty());
        files << newPrints(seen);
    }

    // The store's reports over the sample month, every store.
    // The ration-control statements and the chemical-composition reports ask the same period and all
    // eater types in the same dialog. The accumulation statements without a running total are printed by
    // day and by supplier; the supplier card is of the first supplier; the transfer notes are of the
    // first store.
    for (const char* item : {"mnuStr1", "mnuOtJ", "mnuObr1", "mnuObr2", "mnuVedost", "mnuVed3", "mnuVed", "MnuBookUschOtch", "mnuVed1", "mnuVed2", "mnuVedKon",
                             "mnuVedKon1", "mnuSostav", "mnuSostav1", "mnuVedPOKUD", "mnuVedROKUD", "mnuVedPos", "mnuCardPost", "mnuNaklSkl"}) {
        SCOPED_TRACE(item);
        whenModal<ReportParameterDialog>([](ReportParameterDialog* d) {
            d->stockFromDate->setDate(ShippedDatabase::kSampleDay.addDays(-30));
            d->stockToDate->setDate(ShippedDatabase::kSampleDay);
            d->includeSumsCheck->setChecked(true);
            d->includeQuantitiesCheck->setChecked(true);
            d->confirm();
            if (d->isVisible())
                d->reject();
        });
        main->menuItem(QString::fromLatin1(item))->trigger();
        QApplication::processEvents();
        files << newPrints(seen);
    }

    // The inventory of the first store at the sample day, with a count typed for its first product: the
    // inventory statement and the comparison statement from the inventory window.
    {
        const long long store = database.openRecordset(QStringLiteral("select min(IDSS) as s from STORAGES"))->value(QStringLiteral("s")).toLongLong();
        auto batch = database.openRecordset(QStringLiteral("select id_product, id_ed_izmer from storage where IDSS=%1 order by id").arg(store));
        StoreInventoryLine counted;
        counted.productId = batch->value(0).toLongLong();
        counted.unitId = batch->value(1).toLongLong();
        counted.counted = true;
        counted.countedQuantity = 2.5;
        std::vector<StoreInventoryLine> lines = StoreInventory(database, store, ShippedDatabase::kSampleDay);
        lines.push_back(counted);
        SaveStoreInventory(database, store, ShippedDatabase::kSampleDay, lines);
        whenModal<ReportParameterDialog>([](ReportParameterDialog* d) {
            d->stockToDate->setDate(ShippedDatabase::kSampleDay);
            whenModal<InventoryCountDialog>([](InventoryCountDialog* w) {
                w->printButton()->click();
                w->comparisonButton()->click();
                w->close();
            });
            d->confirm();
        });
        main->menuItem(QStringLiteral("mnuInVed"))->trigger();
        QApplication::processEvents();
        files << newPrints(seen);
    }

    // The child-days of the sample month and the cost of a child-day against the plan.
    whenModal<ReportParameterDialog>([](ReportParameterDialog* d) {
        d->periodFromDate->setDate(ShippedDatabase::kSampleDay.addDays(-30));
        d->periodToDate->setDate(ShippedDatabase::kSampleDay);
        d->confirm();
    });
    main->menuItem(QStringLiteral("mnuOtchDetodni"))->trigger();
    QApplication::processEvents();
    files << newPrints(seen);
    whenModal<ReportParameterDialog>([](ReportParameterDialog* d) {
        d->periodFromDate->setDate(ShippedDatabase::kSampleDay.addDays(-30));
        d->periodToDate->setDate(ShippedDatabase::kSampleDay);
        d->confirm();
    });
    main->menuItem(QStringLiteral("mnuAnDD"))->trigger();
    QApplication::processEvents();
    files << newPrints(seen);

    ASSERT_GE(files.size(), 35) << files.join(QLatin1Char('\n')).toStdString() << "\nboxes shown:\n"
                                << msgs.shown().join(QLatin1Char('\n')).toStdString();
    QList<Paper> papers;
    for (const QString& file : files) {
        SCOPED_TRACE(QFileInfo(file).fileName().toStdString());
        EXPECT_EQ(figuresStoredAsText(file).join(QStringLiteral("; ")).toStdString(), "");
        Paper paper{file, {}, pageBound(QFileInfo(file).fileName()), 1, {}};
        // The chemical composition: a block of rows a dish, its name and a row for each eater type's
        // portion, some 32 rows a page.
        if (QFileInfo(file).fileName().startsWith(QStringLiteral("Химический состав блюд")))
            if (auto book = Workbook::open(file))
                paper.maxPages = (book->activeSheet()->lastUsedCell().first + 31) / 32;
        // The rows repeated on every page hold the column header: its longest caption (of the repeated
        // columns, where the table runs on to pages at the right) shows on each page.
        if (auto book = Workbook::open(file)) {
            const int index = book->activeSheetIndex();
            const Worksheet& sheet = *book->activeSheet();
            const auto rows = book->printTitleRows(index);
            const auto columns = book->printTitleColumns(index);
            const int first = columns ? columns->first : 1, last = columns ? columns->second : sheet.lastUsedCell().second;
            for (int r = rows ? rows->first : 1; rows && r <= rows->second; ++r)
                for (int c = first; c <= last; ++c) {
                    const QString t = sheet.text(r, c).simplified();
                    if (t.size() > paper.onEveryPage.size() && t.size() < 40)
                        paper.onEveryPage = t;
                }
            // The product book stands one page wide: every page shows the caption of its last column.
            if (QFileInfo(file).fileName().startsWith(QStringLiteral("Справочник Продукты")) && rows) {
                const int lastColumn = sheet.lastUsedCell().second;
                paper.onEveryPage = sheet.text(rows->second, lastColumn).simplified();
                EXPECT_FALSE(paper.onEveryPage.isEmpty()) << "the product book's last column has no caption";
            }
        }
        papers << paper;
    }
    // The user manual's table of printed forms names the file each print saves: a name in its "Файл" column
    // (several parted by "; ", <…> standing for a part the print fills in) matches every file printed here.
    {
        QFile manual(QStringLiteral(KORVEL_MANUAL_SOURCE));
        ASSERT_TRUE(manual.open(QIODevice::ReadOnly));
        const QString html = QString::fromUtf8(manual.readAll());
        const qsizetype from = html.indexOf(QStringLiteral("<a name=\"printing\">"));
        const QString chapter = html.mid(from, html.indexOf(QStringLiteral("<h2"), from + 1) - from);
        static const QRegularExpression row(QStringLiteral("<tr><td>[^\n]*?</td><td>[^\n]*?</td><td>([^\n]*?)</td></tr>"));
        static const QRegularExpression placeholder(QStringLiteral("<[^<>]+>"));
        QList<QRegularExpression> named;
        for (auto it = row.globalMatch(chapter); it.hasNext();) {
            const QString cell = it.next().captured(1).replace(QStringLiteral("&lt;"), QStringLiteral("<")).replace(QStringLiteral("&gt;"), QStringLiteral(">"));
            for (const QString& name : cell.split(QStringLiteral("; "))) {
                QString pattern;
                qsizetype at = 0;
                for (auto p = placeholder.globalMatch(name); p.hasNext();) {
                    const auto m = p.next();
                    pattern += QRegularExpression::escape(name.mid(at, m.capturedStart() - at)) + QStringLiteral(".+");
                    at = m.capturedEnd();
                }
                pattern += QRegularExpression::escape(name.mid(at));
                named << QRegularExpression(QRegularExpression::anchoredPattern(pattern));
            }
        }
        ASSERT_GE(named.size(), 10);
        QStringList unnamed;
        for (const Paper& p : papers) {
            const QString name = QFileInfo(p.file).fileName();
            if (std::none_of(named.begin(), named.end(), [&name](const QRegularExpression& r) { return r.match(name).hasMatch(); }))
                unnamed << name;
        }
        EXPECT_TRUE(unnamed.isEmpty()) << "the manual's table of printed forms names no such file:\n"
                                       << unnamed.join(QLatin1Char('\n')).toStdString();
    }
    const QString out = QStringLiteral(KORVEL_TEST_OUTPUT) + QStringLiteral("/every-form");
    QDir(out).removeRecursively();
    CheckPapers(papers, out);
    // Form No. 299 runs on to pages at the right; the organisation's block (name, subdivision, codes,
    // storekeeper) stands whole on its first page.
    const QString organisation = database.openRecordset(QStringLiteral("select naim from INF"))->value(0).toString().simplified();
    static const QRegularExpression blanks(QStringLiteral("\\s+"));
    for (const Paper& p : papers) {
        if (!QFileInfo(p.file).fileName().startsWith(QStringLiteral("Меню-требование (форма № 299")))
            continue;
        const PdfText text = PdfText::load(out + QLatin1Char('/') + QFileInfo(p.file).completeBaseName() + QStringLiteral(".pdf"));
        ASSERT_FALSE(text.pages.isEmpty());
        const QString first = QString(text.pages[0]).remove(blanks);
        for (const QString& label : {QStringLiteral("Учреждение"), QStringLiteral("Структурное подразделение"), QStringLiteral("по ОКПО"),
                                     QStringLiteral("Кладовщик"), QStringLiteral("ИНН"), organisation})
            EXPECT_TRUE(first.contains(QString(label).remove(blanks))) << label.toStdString() << "\n" << text.pages[0].toStdString();
    }
    // The store's statements and reports and the journals of its documents are signed by an accountant:
    // each names the organisation and the store's responsible person, has its signature lines and
    // "Лист N из M" on every page; the unified forms carry their codes block. The receipt, expense,
    // write-off and order documents carry the same requisites and are signed by the materially
    // responsible person and the accountant (the sample data have no write-off).
    {
        StatementRequisites store, unified, commission;
        store.organisation = unified.organisation = commission.organisation = organisation;
        store.signatures = {QStringLiteral("Материально ответственное лицо"), QStringLiteral("Бухгалтер")};
        unified.signatures = {QStringLiteral("Материально ответственное лицо"), QStringLiteral("Исполнитель"), QStringLiteral("Главный бухгалтер")};
        commission.signatures = {QStringLiteral("Председатель комиссии"), QStringLiteral("Члены комиссии"),
                                 QStringLiteral("Материально ответственное лицо"), QStringLiteral("Руководитель учреждения")};
        QStringList statements, unifiedForms, inventory, documents;
        for (const Paper& p : papers) {
            const QString name = QFileInfo(p.file).fileName();
            if (name.startsWith(QStringLiteral("Инвентаризационная")) || name.startsWith(QStringLiteral("Сличительная")))
                inventory << p.file;
            else if (!UnifiedFormCode(name).isEmpty() && !name.startsWith(QStringLiteral("Меню-требование")))
                unifiedForms << p.file;
            else if (name.startsWith(QStringLiteral("Документ ")))
                documents << p.file;
            else if (std::any_of(kStatements.begin(), kStatements.end(), [&name](const QString& start) { return name.startsWith(start); }))
                statements << p.file;
        }
        EXPECT_EQ(unifiedForms.size(), 3) << unifiedForms.join(QLatin1Char('\n')).toStdString();
        EXPECT_EQ(inventory.size(), 2);
        EXPECT_GE(statements.size(), 20) << statements.join(QLatin1Char('\n')).toStdString();
        CheckStatements(unifiedForms, unified, out);
        CheckStatements(statements, store, out);
        CheckStatements(inventory, commission, out);
        // The example receipt, expense, write-off and order.
        EXPECT_EQ(documents.size(), 4) << documents.join(QLatin1Char('\n')).toStdString();
        CheckStatements(documents, store, out);
    }
    // The pages of each form that runs to more than one repeat its header.
    for (const Paper& p : papers) {
        // A statutory form that breaks its pages itself copies its table head under each break.
        auto book = Workbook::open(p.file);
        if (book && !book->activeSheet()->pageBreaks().isEmpty())
            continue;
        const PdfText text = PdfText::load(out + QLatin1Char('/') + QFileInfo(p.file).completeBaseName() + QStringLiteral(".pdf"));
        if (text.pages.size() > 1) {
            EXPECT_FALSE(p.onEveryPage.isEmpty()) << QFileInfo(p.file).fileName().toStdString() << " has no header repeated on its "
                                                  << text.pages.size() << " pages";
        }
    }
}
