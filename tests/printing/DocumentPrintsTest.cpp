// The store document prints into their generated templates, the HACCP documents, the window of the
// HACCP documents, and a real office suite opening one output of each kind.
#include "PrintDatabase.h"
#include <QLayout>

#include "data/common/OfficeHelpers.h"
#include "platform/core/Folders.h"
#include "platform/core/StatusReporter.h"
#include "platform/document/WordDocument.h"
#include "platform/db/Database.h"
#include "platform/db/Recordset.h"
#include "platform/sheet/Workbook.h"
#include "logic/forms/PrintOutput.h"
#include "logic/forms/documents/StoreDocumentPrint.h"
#include "logic/forms/haccp/HaccpDocuments.h"
#include "printing/haccp/HaccpDocumentsWindow.h"
#include "support/OfficeCheck.h"
#include "support/PaperCheck.h"
#include "support/RequiredProgram.h"
#include "support/PdfText.h"
#include "support/StatementCheck.h"
#include "support/ScriptedMessages.h"
#include "support/TempDir.h"

#include <QDir>
#include <QFileInfo>
#include <tuple>
#include <QFile>
#include <QPushButton>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

// A line of kind `code` as its editor shows it: each figure in the column the kind shows it in.
QStringList line(const char* name, const char* quantity, const char* unit, const char* price, const char* sum, int code)
{
    const StoreLineCells at = storeLineCells(code);
    QStringList cells(storeKind(code)->columns.size());
    cells[at.name] = QString::fromUtf8(name);
    cells[at.quantity] = QString::fromUtf8(quantity);
    cells[at.unit] = QString::fromUtf8(unit);
    cells[at.price] = QString::fromUtf8(price);
    cells[at.sum] = QString::fromUtf8(sum);
    return cells;
}

class StoreDocumentPrintTest : public ::testing::Test {
protected:
    StoreDocumentPrintTest()
    {
        data.organisation(QStringLiteral("Детский сад № 5\r\nг. Энск"), QStringLiteral("Иванова"), QStringLiteral("Мария"),
                          QStringLiteral("Петровна"));
        const long long kg = data.unit(QStringLiteral("кг"));
        milk = data.product(QStringLiteral("Молоко"), kg, 0, 3);
        bread = data.product(QStringLiteral("Хлеб"), kg, 0, 1);
        unit = kg;
    }
    StoreDocumentPrintData document(int code)
    {
        StoreDocumentPrintData d;
        d.code = code;
        d.number = QStringLiteral("12/1");
        d.date = QDateTime(QDate(2026, 3, 2), QTime(0, 0));
        d.supplier = QStringLiteral("ООО Ромашка");
        d.lines = {line("Молоко", "1,5", "кг", "80", "120", code), line("Молоко", "2", "кг", "80", "160", code),
                   line("Хлеб", "0,4", "кг", "50", "20", code)};
        return d;
    }
    // Fills the kind's template and reads the saved file back.
    std::unique_ptr<Workbook> printed(const StoreDocumentPrintData& d, const QString& kindWord, int expectedLines)
    {
        auto book = Workbook::open(PrintTemplatePath(QStringLiteral("Документ ") + kindWord + QStringLiteral(".xlsx")));
        EXPECT_TRUE(book);
        if (!book)
            return std::make_unique<Workbook>();
        EXPECT_EQ(FillStoreDocument(*book->activeSheet(), data.database(), d), expectedLines);
        const QString path = dir.file(kindWord + QStringLiteral(".xlsx"));
        EXPECT_TRUE(book->save(path));
        outputs.append(path);
        return Workbook::open(path);
    }
    PrintDatabase data;
    TempDir dir;
    long long milk = 0, bread = 0, unit = 0;
    static QStringList outputs;
};
QStringList StoreDocumentPrintTest::outputs;

}  // namespace

TEST_F(StoreDocumentPrintTest, ReceiptMergesEqualLinesAndFillsItsCells)
{
    auto book = printed(document(24), QStringLiteral("Приход"), 2);
    const Worksheet& s = *book->activeSheet();
    EXPECT_EQ(s.text(1, 9), QStringLiteral("Детский сад № 5 г. Энск"));
    EXPECT_EQ(s.text(3, 30), QStringLiteral("Иванова М.П."));
    EXPECT_EQ(s.text(18, 21), QStringLiteral("12/1"));
    EXPECT_TRUE(s.value(18, 31).isDate);
    EXPECT_EQ(s.text(18, 31), QStringLiteral("02.03.2026"));
    EXPECT_EQ(s.text(20, 9), QStringLiteral("ООО Ромашка"));
    EXPECT_EQ(s.text(35, 2), QStringLiteral("Молоко"));
    EXPECT_TRUE(s.mergedAreas().contains(CellRange{35, 2, 35, 29}));
    EXPECT_EQ(s.text(35, 30), QStringLiteral("кг"));
    EXPECT_TRUE(s.mergedAreas().contains(CellRange{36, 46, 36, 49}));
    EXPECT_DOUBLE_EQ(s.value(35, 34).number, 3.5);
    EXPECT_DOUBLE_EQ(s.value(35, 46).number, 280);
    EXPECT_TRUE(s.format(35, 34).wrap);
    EXPECT_FALSE(s.format(36, 34).wrap);   // the last line is not wrapped
    // Bread is counted whole, but 0,4 was received: the paper prints what the receipt holds.
    EXPECT_DOUBLE_EQ(s.value(36, 34).number, 0.4);
    EXPECT_EQ(s.format(36, 34).numberFormat, QStringLiteral("#,##0.0"));
    EXPECT_EQ(s.format(35, 30).numberFormat, QStringLiteral("@"));
    for (int row : {37, 38}) {
        EXPECT_DOUBLE_EQ(s.value(row, 46).number, 300) << row;
        EXPECT_DOUBLE_EQ(s.value(row, 34).number, 3.9) << row;
    }
    EXPECT_EQ(s.text(37, 2), QStringLiteral("Итого"));   // the template's totals moved under the lines
    EXPECT_TRUE(s.text(45, 7).startsWith(QStringLiteral("Триста")));
}

TEST_F(StoreDocumentPrintTest, ExpenseAndOrder)
{
    auto expense = printed(document(22), QStringLiteral("Расход"), 2);
    EXPECT_EQ(expense->activeSheet()->text(1, 9), QStringLiteral("Детский сад № 5 г. Энск"));
    EXPECT_TRUE(expense->activeSheet()->text(3, 30).isEmpty());
    EXPECT_TRUE(expense->activeSheet()->text(45, 7).startsWith(QStringLiteral("Триста")));

    auto order = printed(document(28), QStringLiteral("Заказ"), 2);
    const Worksheet& s = *order->activeSheet();
    EXPECT_EQ(s.text(1, 9), QStringLiteral("Детский сад № 5 г. Энск"));
    EXPECT_EQ(s.text(13, 21), QStringLiteral("12/1"));
    EXPECT_EQ(s.text(15, 2), QStringLiteral("Поставщик: ООО Ромашка"));
    EXPECT_EQ(s.text(31, 2), QStringLiteral("Хлеб"));
    EXPECT_DOUBLE_EQ(s.value(32, 46).number, 300);
    EXPECT_TRUE(s.text(40, 7).startsWith(QStringLiteral("Триста")));
}

TEST_F(StoreDocumentPrintTest, WriteOffReadsItsOwnLinesById)
{
    const long long writeOff = data.insert(QStringLiteral("spisanie"), {{"№docum", QStringLiteral("7\"А")}, {"wdate", QDate(2026, 3, 2)}}).toLongLong();
    const long long milkBatch = data.batch(milk, unit, 80.5);
    const long long breadBatch = data.batch(bread, unit, 50);
    for (const auto& [batch, quantity] : {std::pair{milkBatch, 1.0}, {milkBatch, 0.5}, {breadBatch, 0.2}})
        data.insert(QStringLiteral("spisanie_point"), {{"id_spisanie", writeOff}, {"id_storage", batch}, {"quantity", quantity}, {"why", QStringLiteral("порча")}});
    StoreDocumentPrintData d = document(25);
    d.documentId = writeOff;
    d.number = QStringLiteral("7\"А");
    auto book = printed(d, QStringLiteral("Списание"), 2);
    const Worksheet& s = *book->activeSheet();
    EXPECT_EQ(s.text(3, 30), QStringLiteral("Иванова М.П."));
    EXPECT_EQ(s.text(42, 2), QStringLiteral("Молоко"));
    EXPECT_DOUBLE_EQ(s.value(42, 30).number, 1.5);
    EXPECT_EQ(s.text(42, 34), QStringLiteral("порча"));
    EXPECT_DOUBLE_EQ(s.value(42, 46).number, 120.75);
    // What was written off, as stored: 0.2 of a whole-unit product is 0,2, which the sum 10,00 is the price of.
    EXPECT_DOUBLE_EQ(s.value(43, 30).number, 0.2);
    EXPECT_EQ(s.text(43, 30), QStringLiteral("0,2"));
    EXPECT_TRUE(s.mergedAreas().contains(CellRange{42, 34, 42, 41}));
    EXPECT_DOUBLE_EQ(s.value(44, 46).number, 130.75);
    EXPECT_TRUE(s.text(48, 18).startsWith(QStringLiteral("130,75 ")));
    EXPECT_TRUE(s.text(48, 29).startsWith(QStringLiteral("Сто тридцать")));
    // The commission, the materially responsible person and the accountant sign under the sum, and every
    // page is numbered.
    EXPECT_TRUE(s.text(51, 2).startsWith(QStringLiteral("Члены комиссии  ___")));
    EXPECT_TRUE(s.text(52, 2).startsWith(QStringLiteral("Материально ответственное лицо  ___")));
    EXPECT_TRUE(s.text(53, 2).startsWith(QStringLiteral("Бухгалтер  ___")));
    ASSERT_TRUE(s.pageSetup());
    EXPECT_TRUE(s.pageSetup()->footerText.contains(QStringLiteral("Лист &P из &N")));
    EXPECT_TRUE(s.pageSetup()->footerText.contains(QStringLiteral("Документ Списание №7\"А от 02.03.2026")));
}

// What an accountant checks on every kind: the organisation's whole name wrapped in its cell, the order's
// supplier as the order stores it, each quantity with its product's decimals and each price, sum and total
// as money, the write-off's sum in figures too.
TEST_F(StoreDocumentPrintTest, WholeOrganisationSupplierProductDigitsAndMoneyOnEveryKind)
{
    const QString organisation = QStringLiteral("Муниципальное дошкольное образовательное учреждение «Детский сад комбинированного вида № 285 "
                                                "Краснооктябрьского района Волгограда», 400000, г. Волгоград, ул. Мира, д. 1");
    data.organisation(organisation, QStringLiteral("Иванова"), QStringLiteral("Мария"), QStringLiteral("Петровна"));
    const long long supplier = data.insert(QStringLiteral("supplier"), {{"sname", QStringLiteral("ООО «Продснаб»")}}).toLongLong();
    const long long order = data.insert(QStringLiteral("orders"), {{"id_supplier", supplier}}).toLongLong();
    // Salt is kept to the hundredth; the write-off holds 0,018 of it, as stored.
    const long long salt = data.product(QStringLiteral("Соль йодированная"), unit, 0, 3);
    const long long writeOff = data.insert(QStringLiteral("spisanie"), {{"№docum", QStringLiteral("3")}, {"wdate", QDate(2026, 3, 2)}}).toLongLong();
    data.insert(QStringLiteral("spisanie_point"),
                {{"id_spisanie", writeOff}, {"id_storage", data.batch(salt, unit, 300)}, {"quantity", 0.018}, {"why", QStringLiteral("порча")}});
    const struct {
        int code;
        const char* kind;
        int firstLine;
    } kinds[] = {{24, "Приход", 35}, {22, "Расход", 35}, {28, "Заказ", 30}, {25, "Списание", 42}};
    for (const auto& k : kinds) {
        SCOPED_TRACE(k.kind);
        StoreDocumentPrintData d = document(k.code);
        d.lines = {line("Молоко", "1,5", "кг", "80", "120", k.code), line("Хлеб", "2", "кг", "50", "100", k.code),
                   line("Соль йодированная", "0,02", "кг", "300,00", "6,00", k.code)};
        if (k.code == 28) {
            d.documentId = order;
            d.supplier.clear();   // as the order's editor gives it
        }
        if (k.code == 25)
            d.documentId = writeOff;
        auto book = printed(d, QString::fromUtf8(k.kind), k.code == 25 ? 1 : 3);
        const Worksheet& s = *book->activeSheet();
        EXPECT_EQ(s.text(1, 9), organisation);
        EXPECT_TRUE(s.format(1, 9).wrap);
        if (k.code == 28) {
            EXPECT_EQ(s.text(15, 2), QStringLiteral("Поставщик: ООО «Продснаб»"));
        }
        // Salt: the hundredth of its product, 0,02 × 300,00 = 6,00; written off, 0,018 × 300,00 = 5,40.
        const int row = k.firstLine + (k.code == 25 ? 0 : 2);
        const int quantityColumn = k.code == 25 ? 30 : 34;
        EXPECT_EQ(s.text(row, 2), QStringLiteral("Соль йодированная"));
        EXPECT_EQ(s.format(row, quantityColumn).numberFormat, k.code == 25 ? QStringLiteral("#,##0.000") : QStringLiteral("#,##0.00"));
        EXPECT_EQ(s.text(row, quantityColumn), k.code == 25 ? QStringLiteral("0,018") : QStringLiteral("0,02"));
        EXPECT_EQ(s.text(row, 42), QStringLiteral("300,00"));
        EXPECT_EQ(s.text(row, 46), k.code == 25 ? QStringLiteral("5,40") : QStringLiteral("6,00"));
        if (k.code != 25) {
            EXPECT_EQ(s.format(k.firstLine, 34).numberFormat, QStringLiteral("#,##0.00"));   // milk: two decimals
            EXPECT_EQ(s.text(k.firstLine + 1, 34), QStringLiteral("2"));                      // bread: whole units
        } else {
            EXPECT_TRUE(s.text(row + 5, 18).startsWith(QStringLiteral("5,40 "))) << s.text(row + 5, 18).toStdString();
        }
        EXPECT_EQ(CostingFaults(outputs.last()).join(QStringLiteral("; ")).toStdString(), "");
        EXPECT_EQ(TextsCutByTheirRows(outputs.last()).join(QStringLiteral("; ")).toStdString(), "");
    }
}

TEST_F(StoreDocumentPrintTest, SavedUnderTheFirstFreeNameAndEmptyDocumentsRefused)
{
    {
        ScriptedMessages msgs;
        msgs.expect(QStringLiteral("Печать невозможна, так как не заполнен документ. Сначала заполните документ информацией, а потом повторите операцию."));
        StoreDocumentPrintData empty = document(22);
        empty.lines.clear();
        PrintStoreDocument(empty);
    }
    QStringList opened;
    printedFileOpener() = [&opened](const QString& path) { opened << path; };
    for (const char* name : {"Документ Расход №12 1 от 02.03.2026.xlsx", "Документ Расход №12 1 от 02.03.2026 (1).xlsx"}) {
        ScriptedMessages msgs;
        msgs.expect(QStringLiteral("Печатная форма документа выполнена и сохранена в файле \"") + QString::fromUtf8(name) + QStringLiteral("\"."));
        PrintStoreDocument(document(22));
    }
    printedFileOpener() = nullptr;
    ASSERT_EQ(opened.size(), 2);
    EXPECT_EQ(opened[1], DocumentsFolder() + QStringLiteral("/Документ Расход №12 1 от 02.03.2026 (1).xlsx"));
}

TEST(PrintOutput, AFailedSaveIsReportedAndMayBeKeptElsewhere)
{
    TempDir dir;
    const QString elsewhere = dir.file(QStringLiteral("копия.xlsx"));
    printFileChooser() = [&elsewhere](const QString&) { return elsewhere; };
    Workbook book;
    int tries = 0;
    const PrintSaver save = [&](const QString& path, QString* error) {
        ++tries;
        return tries > 1 && book.save(path, error);
    };
    {
        ScriptedMessages msgs;
        msgs.expect(QStringLiteral("Печатная форма справочника выполнена, но не сохранена в файле."));
        msgs.expect(QStringLiteral("Сохранить печатную форму в другом файле?"), MsgAnswer::Yes);
        msgs.expect(QStringLiteral("Печатная форма справочника выполнена и сохранена в файле \"копия.xlsx\"."));
        EXPECT_EQ(SavePrintForm(save, QStringLiteral("Справочник"), QStringLiteral(".xlsx"), PrintResultTexts::forKind(QStringLiteral("справочника "))),
                  elsewhere);
    }
    tries = -5;
    {
        ScriptedMessages msgs;
        msgs.expect(QStringLiteral("выполнена, но не сохранена в файле."));
        msgs.expect(QStringLiteral("Сохранить печатную форму в другом файле?"), MsgAnswer::No);
        EXPECT_TRUE(SavePrintForm(save, QStringLiteral("Справочник"), QStringLiteral(".xlsx"), PrintResultTexts::forKind(QStringLiteral("справочника ")))
                        .isEmpty());
    }
    printFileChooser() = nullptr;
}

TEST(HaccpDocuments, AllSevenAreFilledAndAMissingTemplateIsReported)
{
    PrintDatabase data;
    data.organisation(QStringLiteral("Детский сад № 5"), QStringLiteral("Иванова"), QStringLiteral("Мария"), QVariant());
    {
        // The equipment list has no entries: the message and the status bar both say it was not made.
        struct LastStatus : StatusReporter {
            LastStatus() { StatusReporter::install(this); }
            ~LastStatus() override { StatusReporter::install(nullptr); }
            void setStatusText(const QString& t) override { text = t; }
            void setProgressRange(int) override {}
            void setProgressValue(int) override {}
            QString text;
        } status;
        ScriptedMessages msgs;
        msgs.expect(QStringLiteral("Печатные формы документов по ХАССП выполнены и сохранены в папке"));
        const QStringList saved = MakeHaccpDocuments(HaccpAllDocuments);
        ASSERT_FALSE(msgs.shown().isEmpty());
        EXPECT_TRUE(msgs.shown().last().endsWith(QStringLiteral("\". Перечень технологического оборудования не создан."))) << msgs.shown().last().toStdString();
        EXPECT_EQ(status.text, QStringLiteral("Печатные формы документов по ХАССП выполнены. Перечень технологического оборудования не создан."));
        ASSERT_EQ(saved.size(), 7);
        for (const QString& path : saved) {
            EXPECT_TRUE(path.endsWith(QStringLiteral(".docx")));
            auto doc = WordDocument::open(path);
            ASSERT_TRUE(doc) << path.toStdString();
            const QString text = doc->plainText();
            EXPECT_FALSE(text.contains(QLatin1Char('<'))) << path.toStdString();
            EXPECT_TRUE(text.contains(QStringLiteral("Детский сад № 5")) || text.contains(QStringLiteral("М.Иванова"))) << path.toStdString();
        }
        EXPECT_TRUE(WordDocument::open(saved[0])->plainText().contains(QStringLiteral("М.Иванова")));
    }
    {
        const QString plan = FirstFreeFileName(DocumentsFolder(), QStringLiteral("План ХАССП"), QStringLiteral(".docx"));
        EXPECT_NE(plan, QStringLiteral("План ХАССП.docx"));
        ScriptedMessages msgs;
        msgs.expect(QStringLiteral("Печатная форма выполнена и сохранена в файле \"") + plan + QStringLiteral("\"."));
        EXPECT_EQ(MakeHaccpDocuments(1).size(), 1);
    }
    TempDir empty;
    QDir().mkpath(empty.file(QStringLiteral("Помощник")));
    Folders::setProgramFolderOverride(empty.path());
    {
        ScriptedMessages msgs;
        msgs.expect(QStringLiteral("Шаблон документа по ХАССП не найден. Без шаблона документ не может быть распечатан."));
        EXPECT_TRUE(MakeHaccpDocuments(0).isEmpty());
    }
    Folders::setProgramFolderOverride(QString());
}

// The order on the HACCP working group has a number to write in and its date, and names the group's
// members from the organisation card; a member the card does not name gets a line to write the name on.
TEST(HaccpDocuments, TheWorkingGroupOrderNamesItsMembers)
{
    PrintDatabase data;
    data.organisation(QStringLiteral("Детский сад № 5"), QStringLiteral("Иванова"), QStringLiteral("Мария"), QStringLiteral("Петровна"));
    data.exec(QStringLiteral("update inf set famP='Кузнецова', [ImP]='Ольга', OtchP='Сергеевна', famK='Соколова', ImK='Анна', OtchK='Ивановна', "
                             "famMS=null, ImMS=null, OtchMS=null"));
    ScriptedMessages msgs;
    msgs.expect(QStringLiteral("Печатная форма выполнена и сохранена в файле"));
    const QStringList saved = MakeHaccpDocuments(2);
    ASSERT_EQ(saved.size(), 1);
    const QString text = WordDocument::open(saved.first())->plainText().simplified();
    EXPECT_FALSE(text.contains(QLatin1Char('<'))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("Приказ № ______"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("от ") + QDate::currentDate().toString(QStringLiteral("dd.MM.yyyy"))));
    EXPECT_TRUE(text.contains(QStringLiteral("руководитель организации Иванова М.П.")));
    EXPECT_TRUE(text.contains(QStringLiteral("заведующий производством (повар) — Кузнецова О.С.")));
    EXPECT_TRUE(text.contains(QStringLiteral("кладовщик — Соколова А.И.")));
    EXPECT_TRUE(text.contains(QStringLiteral("медицинский работник (врач, диетсестра) — ____________________")));
}

TEST(HaccpWindow, ButtonsMakeOneDocumentOrAll)
{
    PrintDatabase data;
    data.organisation(QStringLiteral("Школа № 1"), QStringLiteral("Петров"), QStringLiteral("Иван"), QStringLiteral("Ильич"));
    HaccpDocumentsWindow window;
    ASSERT_EQ(window.documentButtons.size(), 9);
    EXPECT_EQ(window.documentButtons[8]->text(), QStringLiteral("Все документы по ХАССП"));
    EXPECT_EQ(window.documentButtons[4]->text(), QStringLiteral("Блок-схема производства"));
    window.layout()->activate();
    EXPECT_LT(window.documentButtons[8]->y(), window.documentButtons[0]->y());
    const QString folder = DocumentsFolder();
    const QString risk = FirstFreeFileName(folder, QStringLiteral("Таблица анализа риска"), QStringLiteral(".docx"));
    {
        ScriptedMessages msgs;
        msgs.expect(QLatin1Char('"') + risk + QLatin1Char('"'));
        window.documentButtons[6]->click();
    }
    EXPECT_TRUE(QFile::exists(folder + QLatin1Char('/') + risk));
    const qsizetype before = QDir(folder).entryList({QStringLiteral("*.docx")}).size();
    {
        ScriptedMessages msgs;
        msgs.expect(QStringLiteral("Печатные формы документов по ХАССП выполнены и сохранены в папке"));
        window.documentButtons[8]->click();
    }
    EXPECT_EQ(QDir(folder).entryList({QStringLiteral("*.docx")}).size(), before + 7);
    window.show();
    window.documentButtons[5]->click();   // the equipment list: the window closes
    EXPECT_FALSE(window.isVisible());
}

TEST_F(StoreDocumentPrintTest, OfficeSuiteOpensEveryKind)
{
    SKIP_WITHOUT_OFFICE();
    QStringList files;
    auto receipt = printed(document(24), QStringLiteral("Приход"), 2);
    files << outputs.last();
    auto list = Workbook::open(PrintTemplatePath(QStringLiteral("Журнал документов Приход (шаблон).xlsx")));
    ASSERT_TRUE(list);
    list->activeSheet()->setNumber(4, 5, 2.5);
    list->activeSheet()->setFormulaLocal(5, 5, QStringLiteral("=СУММ(R4C5:R4C5)"));
    ASSERT_TRUE(list->save(dir.file(QStringLiteral("journal.xlsx"))));
    files << dir.file(QStringLiteral("journal.xlsx"));
    auto word = WordDocument::open(Folders::programFile(QStringLiteral("Шаблоны ХАССП/План ХАССП.docx")));
    ASSERT_TRUE(word);
    word->replaceText(QStringLiteral("<ДОО>"), QStringLiteral("Сад"));
    ASSERT_TRUE(word->save(dir.file(QStringLiteral("plan.docx"))));
    files << dir.file(QStringLiteral("plan.docx"));
    const QString out = dir.file(QStringLiteral("pdf"));
    QDir().mkpath(out);
    QString log;
    ASSERT_TRUE(OfficeCheck::convert(files, QStringLiteral("pdf"), out, &log)) << log.toStdString();
    for (const char* name : {"Приход.pdf", "journal.pdf", "plan.pdf"})
        EXPECT_GT(QFileInfo(out + QLatin1Char('/') + QString::fromUtf8(name)).size(), 1000) << name << log.toStdString();
}

// A document of twenty lines prints on one page, and each of its line columns shows something: the
// name, the unit, the quantity, the price and the sum, no empty columns between them. The page carries
// the requisites of the organisation card, the store of the lines and its materially responsible
// person, the signature lines of the kind and "Лист 1 из 1", as an accountant signs it.
TEST_F(StoreDocumentPrintTest, TwentyLinesPrintOnOnePageWithTheRequisitesAndNoEmptyColumns)
{
    SKIP_WITHOUT_OFFICE();
    {
        auto inf = data.database().openRecordset(QStringLiteral("inf"), db::RecordsetType::Dynaset);
        inf->edit();
        inf->setValue(QStringLiteral("struktur"), QStringLiteral("Пищеблок"));
        inf->setValue(QStringLiteral("okpo"), QStringLiteral("12345678"));
        inf->setValue(QStringLiteral("famK"), QStringLiteral("Сидорова"));
        inf->setValue(QStringLiteral("ImK"), QStringLiteral("Анна"));
        inf->setValue(QStringLiteral("OtchK"), QStringLiteral("Ивановна"));
        inf->setValue(QStringLiteral("famB"), QStringLiteral("Кузнецова"));
        inf->setValue(QStringLiteral("ImB"), QStringLiteral("Ольга"));
        inf->update();
    }
    StatementRequisites expected;
    expected.organisation = QStringLiteral("Детский сад № 5 г. Энск");
    QStringList files;
    QList<QStringList> signatures;
    for (const auto& [code, kindWord, roles] :
         {std::tuple{24, "Приход", QStringList{QStringLiteral("Сдал"), QStringLiteral("Материально ответственное лицо"), QStringLiteral("Бухгалтер")}},
          {22, "Расход", QStringList{QStringLiteral("Материально ответственное лицо"), QStringLiteral("Получил"), QStringLiteral("Бухгалтер")}},
          {28, "Заказ", QStringList{QStringLiteral("Материально ответственное лицо"), QStringLiteral("Бухгалтер")}}}) {
        SCOPED_TRACE(kindWord);
        StoreDocumentPrintData d = document(code);
        d.lines.clear();
        const int storeColumn = storeLineCells(code).store;
        for (int i = 1; i <= 20; ++i) {
            const QByteArray name = QStringLiteral("Крупа гречневая ядрица быстроразваривающаяся, фасовка %1").arg(i).toUtf8();
            QStringList cells = line(name.constData(), "12,5", "кг", "80", "1000", code);
            cells.resize(std::max<qsizetype>(cells.size(), storeColumn + 1));
            cells[storeColumn] = i == 1 ? QStringLiteral("Склад продуктов") : QStringLiteral("Овощехранилище");
            d.lines << cells;
        }
        auto book = Workbook::open(PrintTemplatePath(QStringLiteral("Документ ") + QString::fromUtf8(kindWord) + QStringLiteral(".xlsx")));
        ASSERT_TRUE(book);
        Worksheet& sheet = *book->activeSheet();
        ASSERT_EQ(FillStoreDocument(sheet, data.database(), d), 20);
        const int first = StoreDocumentCellsOf(code)->baseRow + 1;
        for (int row = first; row < first + 20; ++row)
            for (const CellRange& area : sheet.mergedAreas())
                if (area.row1 == row)
                    EXPECT_FALSE(sheet.text(row, area.col1).isEmpty()) << "row " << row << ", column " << area.col1;
        const QString path = dir.file(QStringLiteral("Двадцать строк ") + QString::fromUtf8(kindWord) + QStringLiteral(".xlsx"));
        ASSERT_TRUE(WorkbookPrintSaver(*book)(path, nullptr));
        files << path;
        signatures << roles;
    }
    const QString out = dir.file(QStringLiteral("twenty"));
    QDir().mkpath(out);
    QString log;
    ASSERT_TRUE(OfficeCheck::convert(files, QStringLiteral("pdf"), out, &log)) << log.toStdString();
    for (int i = 0; i < files.size(); ++i) {
        SCOPED_TRACE(files[i].toStdString());
        const PdfText text = PdfText::load(out + QLatin1Char('/') + QFileInfo(files[i]).completeBaseName() + QStringLiteral(".pdf"));
        ASSERT_TRUE(text.read);
        EXPECT_EQ(text.pages.size(), 1) << text.pages.value(1).toStdString();
        EXPECT_TRUE(text.contains(QStringLiteral("фасовка 20")));
        expected.signatures = signatures[i];
        EXPECT_EQ(StatementFaults(text, expected, QString()).join(QStringLiteral("; ")).toStdString(), "") << text.all().toStdString();
        const QString page = QString(text.pages.value(0)).simplified();
        for (const QString& requisite : {QStringLiteral("Пищеблок"), QStringLiteral("по ОКПО 12345678"), QStringLiteral("Склад продуктов, Овощехранилище"),
                                         QStringLiteral("Сидорова А.И."), QStringLiteral("/ Кузнецова О. /")})
            EXPECT_TRUE(page.contains(requisite)) << requisite.toStdString() << "\n" << page.toStdString();
    }
}
