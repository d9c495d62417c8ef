// Every paper of the store prints a quantity as its documents hold it: read back from the saved sheet,
// each quantity cell is the stored number and shows all its digits in the product's unit (2,005 kg of
// salt kept to hundredths, 0,333 kg of vanilla sugar, 22 eggs as a whole number of pieces); no number
// cell shows fewer digits than it holds, none is kept as text; where a paper prints a price, every
// line's quantity times its price is its sum.
#include "support/PaperCheck.h"
#include "support/ScriptedMessages.h"
#include "support/ShippedDatabase.h"

#include "data/common/AppState.h"
#include "data/common/OfficeHelpers.h"
#include "data/common/StoreDocumentOpening.h"
#include "logic/forms/PaperWriter.h"
#include "logic/forms/documents/StoreDocumentPrint.h"
#include "logic/stock/StoreDocumentHooks.h"
#include "logic/stock/StoreReports.h"
#include "platform/db/Database.h"
#include "platform/db/JetValue.h"
#include "platform/sheet/Workbook.h"
#include "platform/sheet/Worksheet.h"
#include "store/StoreDocumentWindow.h"
#include "store/StoreReportPrint.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <gtest/gtest.h>

#include <cmath>
#include <functional>

namespace {

const QDate kReceived(2026, 3, 2);
const QDate kIssued(2026, 3, 5);
const QDate kWrittenOff(2026, 3, 6);
const QDate kCounted(2026, 3, 10);
const QDate kFrom(2026, 3, 1);
const QDate kTo(2026, 3, 31);

const QString kSalt = QStringLiteral("Соль пищевая поваренная йодированная");
const QString kVanilla = QStringLiteral("Сахар ванильный");
const QString kEggs = QStringLiteral("Яйцо куриное");
const QString kSugar = QStringLiteral("Сахар-песок");
const QString kLump = QStringLiteral("Сахар-рафинад");
const QString kQuail = QStringLiteral("Яйцо перепелиное");

// A figure as a paper shows it, read back as a number: decimal comma, thousands grouped by blanks.
std::optional<double> shownNumber(QString text)
{
    text.remove(QChar(0x00A0)).remove(QChar(0x202F)).remove(QLatin1Char(' '));
    return db::JetValue::textToNumber(text);
}

// A quantity a paper must print on a line of its product, as the product's unit shows it.
struct Shown {
    QString product;
    QString text;   // "2,005", "22"
};

struct PaperCase {
    const char* name;
    std::function<QString()> print;   // the saved file
    QList<Shown> quantities;
    bool marksLump = false;   // the lump sugar's line joins its two batches at one price
};

// The rows of the sheet that are lines of `product`: a row that names it in a cell of its own, and the
// rows under a caption over the width of the table that names it with its unit ("Сахар-песок, кг") up to
// the next such caption.
QList<int> rowsOf(const Worksheet& sheet, const QString& product)
{
    QList<int> rows;
    bool underCaption = false;
    const auto [lastRow, lastCol] = sheet.lastUsedCell();
    for (int r = 1; r <= lastRow; ++r) {
        const std::optional<CellRange> wide = sheet.mergedAreaAt(r, 1);
        if (wide && wide->row1 == r && wide->col2 - wide->col1 >= 3) {
            underCaption = sheet.text(r, 1).startsWith(product + QStringLiteral(", "));
            continue;
        }
        bool named = underCaption;
        for (int c = 1; c <= lastCol && !named; ++c)
            named = sheet.value(r, c).kind == CellValue::Text && sheet.text(r, c).trimmed() == product;
        if (named)
            rows << r;
    }
    return rows;
}

// The note under a table that explains its marked sums; empty when there is none.
QString noteOf(const Worksheet& sheet)
{
    const auto [lastRow, lastCol] = sheet.lastUsedCell();
    for (int r = 1; r <= lastRow; ++r)
        if (sheet.text(r, 1).startsWith(QStringLiteral("* Сумма строки")))
            return sheet.text(r, 1);
    return QString();
}

class StorePapersQuantity : public ::testing::Test {
protected:
    ShippedDatabase file;
    long long store = 0, supplier = 0;
    long long receipt = 0, expense = 0, writeOff = 0, order = 0;

    long long productId(const QString& name)
    {
        return file.value(QStringLiteral("select id from products where pname='%1'").arg(name), QStringLiteral("id")).toLongLong();
    }
    long long unitOf(long long product)
    {
        return file.value(QStringLiteral("select id_ed_izmer from products where id=%1").arg(product), QStringLiteral("id_ed_izmer")).toLongLong();
    }
    long long batch(long long product, double quantity, double price)
    {
        return file.insert(QStringLiteral("storage"), {{"id_receipt", receipt}, {"id_product", product}, {"quantity", quantity}, {"cost", price},
                                                        {"IDSS", store}, {"status", 0}, {"id_ed_izmer", unitOf(product)},
                                                        {"date_realization", QDate(2026, 12, 31)}})
            .toLongLong();
    }

    // A store of its own: one receipt of salt 2,005 kg, vanilla sugar 0,333 kg, 22 eggs and sugar at
    // two prices; an expense, a write-off, an order and a count of the store.
    void SetUp() override
    {
        file.exec(QStringLiteral(
            "UPDATE INF SET Naim='МБДОУ Детский сад № 7', struktur='Пищеблок', okpo='41234567', INN='6901012345', KPP='690101001', "
            "FamDir='Кузнецова', ImDir='Елена', OtchDir='Викторовна', famB='Иванова', ImB='Мария', OtchB='Петровна', "
            "famMat='Сидорова', ImMat='Ольга', OtchMat='Ивановна', famK='Петрова', ImK='Анна', OtchK='Сергеевна'"));
        store = file.insert(QStringLiteral("STORAGES"), {{"name", QStringLiteral("Склад бумаг")}}).toLongLong();
        supplier = file.insert(QStringLiteral("supplier"), {{"sname", QStringLiteral("ООО Бакалея")}}).toLongLong();
        const long long salt = productId(kSalt), vanilla = productId(kVanilla), eggs = productId(kEggs), sugar = productId(kSugar);
        ASSERT_GT(salt, 0);
        ASSERT_GT(vanilla, 0);
        ASSERT_GT(eggs, 0);
        ASSERT_GT(sugar, 0);
        receipt = file.insert(QStringLiteral("receipt"), {{"№docum", QStringLiteral("П-31")}, {"rdate", kReceived}, {"status", -1},
                                                          {"id_supplier", supplier}, {"nomerNaklText", QStringLiteral("Б-0302")}})
                      .toLongLong();
        const long long salted = batch(salt, 2.005, 24.25);
        const long long sweet = batch(vanilla, 0.333, 150);
        const long long laid = batch(eggs, 22, 11.5);
        const long long cheap = batch(sugar, 1.5, 78.5);
        const long long dear = batch(sugar, 3.54, 80);
        // Quail eggs, in pieces, without a rounding rule: whole pieces all the same.
        const long long quail = productId(kQuail);
        ASSERT_GT(quail, 0);
        file.exec(QStringLiteral("update products set rule_okr=Null where id=%1").arg(quail));
        const long long quails = batch(quail, 30, 5);
        const long long lump = productId(kLump);
        // Lump sugar in two batches at one price, each received, issued and left in kopecks the line
        // that joins them cannot multiply back to.
        const long long lump1 = batch(lump, 1.003, 24.25), lump2 = batch(lump, 1.003, 24.25);

        expense = file.insert(QStringLiteral("expence_docum"), {{"№docum", QStringLiteral("Р-31")}, {"ddate", kIssued}, {"status", -1}}).toLongLong();
        const long long eaters = file.value(QStringLiteral("select min(id) as id from type_eating"), QStringLiteral("id")).toLongLong();
        for (const auto& [batchId, quantity] : {std::pair{salted, 1.005}, std::pair{sweet, 0.111}, std::pair{laid, 11.0},
                                                std::pair{cheap, 1.5}, std::pair{dear, 1.0},
                                                std::pair{lump1, 0.505}, std::pair{lump2, 0.505}, std::pair{quails, 12.0}})
            file.insert(QStringLiteral("expense"),
                        {{"id_storage", batchId}, {"quantity", quantity}, {"id_expence_docum", expense}, {"id_type_eating", eaters}});
        writeOff = file.insert(QStringLiteral("spisanie"), {{"№docum", QStringLiteral("С-31")}, {"wdate", kWrittenOff}, {"status", -1}}).toLongLong();
        for (const auto& [batchId, quantity] : {std::pair{salted, 0.5}, std::pair{laid, 1.0}})
            file.insert(QStringLiteral("spisanie_point"),
                        {{"id_storage", batchId}, {"quantity", quantity}, {"id_spisanie", writeOff}, {"why", QStringLiteral("порча")}});
        order = file.insert(QStringLiteral("orders"), {{"№docum", QStringLiteral("З-31")}, {"odate", kReceived}, {"status", 0}, {"status1", 0},
                                                       {"id_supplier", supplier}})
                    .toLongLong();
        for (const auto& [product, quantity, price] : {std::tuple{salt, 2.005, 24.25}, std::tuple{vanilla, 0.333, 150.0}, std::tuple{eggs, 22.0, 11.5}})
            file.insert(QStringLiteral("order_point"), {{"id_orders", order}, {"id_product", product}, {"quantity", quantity}, {"cost", price},
                                                        {"id_ed_izmer", unitOf(product)}, {"IDSS", store}});

        // The count: one egg short, the rest as the books hold them.
        std::vector<StoreInventoryLine> lines = StoreInventory(file.database(), store, kCounted);
        for (StoreInventoryLine& line : lines) {
            line.counted = true;
            line.countedQuantity = line.book.quantity - (line.product == kEggs ? 1 : 0);
        }
        SaveStoreInventory(file.database(), store, kCounted, lines);
    }

    // The paper of store document `id` of `code` as its editor's «Печать» fills and saves it.
    QString documentPaper(int code, long long id)
    {
        PresetStoreDocument(code, id, false);
        StoreDocumentWindow window;
        EXPECT_TRUE(window.loaded());
        StoreDocumentPrintData given;
        storeDocumentHooks().printDocument = [&given](const StoreDocumentPrintData& d) { given = d; };
        window.printDocument();
        storeDocumentHooks().printDocument = nullptr;
        const QDir folder(DocumentsFolder());
        const QStringList before = folder.entryList({QStringLiteral("*.xlsx")}, QDir::Files);
        PrintStoreDocument(given);
        for (const QString& name : folder.entryList({QStringLiteral("*.xlsx")}, QDir::Files))
            if (!before.contains(name))
                return folder.filePath(name);
        return QString();
    }
};

}  // namespace

TEST_F(StorePapersQuantity, EveryStorePaperPrintsEachQuantityAsStored)
{
    // What each paper shows of the four products: the receipt's 2,005 kg of salt, 0,333 kg of vanilla
    // sugar and 22 eggs, or what the expense, the write-off and the count left of them, in the
    // product's unit: salt and sugar kept to hundredths, eggs whole.
    const QList<Shown> received = {{kSalt, QStringLiteral("2,005")}, {kVanilla, QStringLiteral("0,333")}, {kEggs, QStringLiteral("22")},
                                   {kSugar, QStringLiteral("1,50")}, {kSugar, QStringLiteral("3,54")}};
    const QList<Shown> issued = {{kSalt, QStringLiteral("1,005")}, {kVanilla, QStringLiteral("0,111")}, {kEggs, QStringLiteral("11")},
                                 {kSugar, QStringLiteral("1,50")}, {kSugar, QStringLiteral("1,00")}};
    const QList<Shown> left = {{kSalt, QStringLiteral("0,50")}, {kVanilla, QStringLiteral("0,222")}, {kEggs, QStringLiteral("10")},
                               {kSugar, QStringLiteral("2,54")}};
    const auto both = [](QList<Shown> a, const QList<Shown>& b) { return a << b; };
    const QList<Shown> quails = {{kQuail, QStringLiteral("30")}, {kQuail, QStringLiteral("12")}, {kQuail, QStringLiteral("18")}};
    const long long s = store;
    const PaperCase cases[] = {
        {"receipt", [&] { return documentPaper(24, receipt); }, both(received, {quails[0]})},
        {"expense", [&] { return documentPaper(22, expense); }, both(issued, {quails[1]})},
        {"write-off", [&] { return documentPaper(25, writeOff); }, {{kSalt, QStringLiteral("0,50")}, {kEggs, QStringLiteral("1")}}},
        {"order", [&] { return documentPaper(28, order); },
         {{kSalt, QStringLiteral("2,005")}, {kVanilla, QStringLiteral("0,333")}, {kEggs, QStringLiteral("22")}}},
        {"balances", [s] { return PrintStoreBalances(s, kCounted); }, both(left, {quails[2]})},
        // The journal keeps a product's document as one line: sugar 5,04 kg in, 2,50 kg out.
        {"movement journal", [s] { return PrintStoreMovementJournal(s, {}, kFrom, kTo); },
         {{kSalt, QStringLiteral("2,005")}, {kVanilla, QStringLiteral("0,333")}, {kEggs, QStringLiteral("22")}, {kSugar, QStringLiteral("5,04")},
          {kSalt, QStringLiteral("1,005")}, {kVanilla, QStringLiteral("0,111")}, {kEggs, QStringLiteral("11")}, {kSugar, QStringLiteral("2,50")},
          {kSalt, QStringLiteral("0,50")}, {kVanilla, QStringLiteral("0,222")}, {kEggs, QStringLiteral("10")}, {kSugar, QStringLiteral("2,54")}}},
        {"material book", [s] { return PrintStoreMaterialBook(s, kFrom, kTo); },
         {{kSalt, QStringLiteral("2,005")}, {kSalt, QStringLiteral("1,505")}, {kVanilla, QStringLiteral("0,333")}, {kEggs, QStringLiteral("22")},
          {kEggs, QStringLiteral("12")}, {kEggs, QStringLiteral("10")}},
         true},
        {"turnover", [s] { return PrintStoreTurnover(s, kFrom, kTo, true, true); },
         both({{kSalt, QStringLiteral("2,005")}, {kVanilla, QStringLiteral("0,333")}, {kEggs, QStringLiteral("22")}, {kEggs, QStringLiteral("11")},
               {kSugar, QStringLiteral("5,04")}, {kSugar, QStringLiteral("2,54")}},
              quails)},
        {"turnover 0504035", [s] { return PrintStoreTurnoverOkud(s, kFrom, kTo); },
         {{kSalt, QStringLiteral("2,005")}, {kVanilla, QStringLiteral("0,333")}, {kEggs, QStringLiteral("22")}, {kSugar, QStringLiteral("3,54")}},
         true},
        {"stock statement", [s] { return PrintStoreStockStatement(s, kCounted); }, left},
        {"accumulation of receipts", [s] { return PrintStoreAccumulation(s, kFrom, kTo, true, false); },
         {{kSalt, QStringLiteral("2,005")}, {kVanilla, QStringLiteral("0,333")}, {kEggs, QStringLiteral("22")}, {kSugar, QStringLiteral("5,04")}}},
        {"accumulation of expenses to date", [s] { return PrintStoreAccumulation(s, kFrom, kTo, false, true); },
         {{kSalt, QStringLiteral("1,005")}, {kVanilla, QStringLiteral("0,111")}, {kEggs, QStringLiteral("11")}, {kSugar, QStringLiteral("2,50")}}},
        {"accumulation by supplier", [s] { return PrintStoreAccumulationBySupplier(s, kFrom, kTo, true); },
         {{kSalt, QStringLiteral("2,005")}, {kEggs, QStringLiteral("22")}}},
        {"receipts 0504037", [s] { return PrintStoreReceiptAccumulationOkud(s, kFrom, kTo); },
         {{kSalt, QStringLiteral("2,005")}, {kVanilla, QStringLiteral("0,333")}, {kEggs, QStringLiteral("22")}, {kSugar, QStringLiteral("5,04")}}},
        {"expenses 0504038", [s] { return PrintStoreExpenseAccumulationOkud(s, kFrom, kTo); }, issued, true},
        {"turnover by supplier", [s] { return PrintStoreSupplierTurnover(s, kFrom, kTo); },
         {{kSalt, QStringLiteral("2,005")}, {kVanilla, QStringLiteral("0,333")}, {kEggs, QStringLiteral("22")}, {kEggs, QStringLiteral("10")}}},
        {"supplier card", [this] { return PrintStoreSupplierCard(supplier, kFrom, kTo); }, received},
        {"inventory 0504087", [s] { return PrintStoreInventory(s, kCounted); },
         both(left, {{kEggs, QStringLiteral("9")}}), true},
        {"comparison 0504092", [s] { return PrintStoreComparison(s, kCounted); },
         {{kEggs, QStringLiteral("10")}, {kEggs, QStringLiteral("9")}, {kEggs, QStringLiteral("1")}}},
        {"transfer note", [s] { return PrintStoreTransferNotes(s, kIssued, kIssued); }, both(issued, {quails[1]})},
    };
    ScriptedMessages msgs;
    msgs.refuseUnexpected();
    for (const PaperCase& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = c.print();
        ASSERT_FALSE(path.isEmpty());
        auto book = Workbook::open(path);
        ASSERT_TRUE(book);
        const Worksheet& sheet = *book->activeSheet();
        // On every line of the four products: a number shows every digit it holds, and a figure is
        // never kept as text.
        for (const QString& product : {kSalt, kVanilla, kEggs, kSugar, kQuail})
            for (const int r : rowsOf(sheet, product)) {
                const auto [lastRow, lastCol] = sheet.lastUsedCell();
                for (int col = 1; col <= lastCol; ++col) {
                    const CellValue v = sheet.value(r, col);
                    const QString text = sheet.text(r, col).trimmed();
                    if (v.kind == CellValue::Text && !text.contains(QLatin1Char(' ')) && text.contains(QLatin1Char(','))) {
                        EXPECT_FALSE(shownNumber(text).has_value())
                            << product.toStdString() << " R" << r << "C" << col << " a figure kept as text: " << text.toStdString();
                    }
                    if (v.kind != CellValue::Number || v.isDate)
                        continue;
                    const std::optional<double> shown = shownNumber(text);
                    ASSERT_TRUE(shown.has_value()) << product.toStdString() << " R" << r << "C" << col << " «" << text.toStdString() << "»";
                    EXPECT_NEAR(*shown, v.number, 1e-9) << product.toStdString() << " R" << r << "C" << col << " shows «" << text.toStdString()
                                                        << "» of " << v.number;
                }
            }
        // Each quantity the paper states of a product stands on a line of it as the stored number, shown
        // in the product's unit: pieces whole, kilograms with every digit received or issued.
        for (const Shown& q : c.quantities) {
            const double stored = *shownNumber(q.text);
            QStringList seen;
            bool found = false;
            for (const int r : rowsOf(sheet, q.product)) {
                const auto [lastRow, lastCol] = sheet.lastUsedCell();
                for (int col = 1; col <= lastCol; ++col) {
                    const CellValue v = sheet.value(r, col);
                    if (v.kind != CellValue::Number || v.isDate || std::abs(v.number - stored) > 1e-9)
                        continue;
                    seen << sheet.text(r, col).trimmed();
                    found = found || sheet.text(r, col).trimmed() == q.text;
                }
            }
            EXPECT_TRUE(found) << q.product.toStdString() << ": " << q.text.toStdString() << " printed as «"
                               << seen.join(QStringLiteral("», «")).toStdString() << "»";
        }
        // Where the paper prices its lines, each line's quantity times its price is its sum, or the sum
        // (batches valued each to the kopeck, document lines each rounded) carries «*» and the note
        // under the table names its line: two batches of 1,003 kg of lump sugar at 24,25 are worth
        // 24,32 each, where 2,006 × 24,25 is 48,65; 0,505 kg issued of each is 12,25 twice, where
        // 1,01 × 24,25 is 24,49.
        EXPECT_EQ(CostingFaults(path).join(QStringLiteral("\n")).toStdString(), "") << path.toStdString();
        QStringList marked;
        const auto [lastRow, lastCol] = sheet.lastUsedCell();
        for (int r = 1; r <= lastRow; ++r)
            for (int col = 1; col <= lastCol; ++col)
                if (sheet.value(r, col).kind == CellValue::Number && sheet.format(r, col).numberFormat == paper::kMarkedMoney)
                    for (int first = 1; first < col; ++first)
                        if (sheet.value(r, first).kind == CellValue::Text) {
                            marked << sheet.text(r, first).trimmed();
                            break;
                        }
        for (const QString& name : marked)
            EXPECT_TRUE(noteOf(sheet).contains(name + QStringLiteral(", "))) << name.toStdString() << "\n" << noteOf(sheet).toStdString();
        EXPECT_EQ(marked.contains(kLump), c.marksLump) << marked.join(QStringLiteral(", ")).toStdString();
    }
}
