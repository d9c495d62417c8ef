// A workbook of every import kind that reads numbers or dates refuses a row holding a value outside
// what its field allows (the ranges the record dialogs use), naming the workbook, the row and the
// column, and counts it; the database stays byte for byte as it was.
#include "ImportTestSupport.h"
#include "data/common/AppState.h"
#include "lists/ListTestDatabase.h"
#include "logic/exchange/import/ImportLoading.h"
#include "logic/exchange/import/ImportPasses.h"
#include "platform/db/Database.h"
#include "platform/sheet/WorkbookReader.h"

#include <QDate>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Reads the whole file in one go; a file that cannot be opened gives an empty array.
QByteArray bytesOf(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// One refused import. The code picks the column set, and the cells go into sheet row 2 under the
// header, which is why every refusal names row 2.
struct Row {
    int code;
    const char* what;
    std::vector<QVariant> cells;   // one per column of the code's set, in set order
    QString refusal;               // "Строка 2, столбец …: …"
    QString stored = QString();    // a row the database holds before the import
};

}  // namespace

TEST(ImportLimits, ARowOutsideItsFieldsRangeIsRefusedByRowAndColumnAndNothingIsWritten)
{
    const QString milk = QStringLiteral("Молоко"), kg = QStringLiteral("кг"), nursery = QStringLiteral("я");
    const QDate today(2026, 12, 13);
    // Each row breaks one rule and is otherwise plausible, so exactly one refusal is expected.
    // Zero and negative numbers get different texts: a unit of 0 g must be "greater than 0", one
    // of -5 g is "negative". Upper limits depend on the column: 100000 for a norm, 1000000000 for
    // a quantity. Dates are tried both as text and as real date cells.
    const Row rows[] = {
        {8, "a negative food norm", {QStringLiteral("Молочные"), milk, -390.0, nursery},
         QStringLiteral("Строка 2, столбец \"Норма\": значение «-390» отрицательно.")},
        {8, "a food norm of a billion grams", {QStringLiteral("Молочные"), milk, 1e9, nursery},
         QStringLiteral("Строка 2, столбец \"Норма\": значение «1000000000» больше возможного (100000).")},
        {19, "a use-by date of 31.12.9999", {milk, kg, 5.0, 80.0, QStringLiteral("31.12.9999"), today},
         QStringLiteral("Строка 2, столбец \"Реализовать до\": дата «31.12.9999» вне лет, с которыми работает программа (1990–2099).")},
        {19, "a delivery in 1900", {milk, kg, 5.0, 80.0, today, QDate(1900, 1, 2)},
         QStringLiteral("Строка 2, столбец \"Дата поставки\": дата «02.01.1900» вне лет, с которыми работает программа (1990–2099).")},
        {19, "a quantity of 1e12", {milk, kg, 1e12, 80.0, today, today},
         QStringLiteral("Строка 2, столбец \"Количество\": значение «1000000000000» больше возможного (1000000000).")},
        {30, "a unit of no grams", {QStringLiteral("пусто"), 0.0},
         QStringLiteral("Строка 2, столбец \"Коэффициент пересчета в граммы\": значение «0» должно быть больше 0.")},
        {30, "a unit of -5 g", {QStringLiteral("минус"), -5.0},
         QStringLiteral("Строка 2, столбец \"Коэффициент пересчета в граммы\": значение «-5» отрицательно.")},
        {38, "a negative fat norm", {nursery, -1.0, 42.0, 203.0, 1400.0, 0.5, 0.6, 45.0, 800.0, 10.0},
         QStringLiteral("Строка 2, столбец \"Жиры, г\": значение «-1» отрицательно.")},
        {38, "an energy norm of 1e9", {nursery, 47.0, 42.0, 203.0, 1e9, 0.5, 0.6, 45.0, 800.0, 10.0},
         QStringLiteral("Строка 2, столбец \"Калорийность, г\": значение «1000000000» больше возможного (100000).")},
        {38, "a second norm set for an eater type", {nursery, 47.0, 42.0, 203.0, 1400.0, 0.5, 0.6, 45.0, 800.0, 10.0},
         QStringLiteral("Строка 2, столбец \"Тип довольствующихся\": \"я\" уже есть в справочнике."),
         QStringLiteral("INSERT INTO fnorms (id_type_eating, nfat) SELECT id, 50 FROM type_eating WHERE shname = \"я\"")},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        // A new database for each row keeps the stored norm set of the last case away from the
        // others.
        ListTestDatabase database;
        // The product, unit and eater type that the cells name must exist, so that the refusal is
        // about the value and not about an unknown name.
        database.exec({QStringLiteral("INSERT INTO products (pname) VALUES (\"Молоко\")"),
                       QStringLiteral("INSERT INTO ed_izmer (ename, koef) VALUES (\"кг\", 1000)"),
                       QStringLiteral("INSERT INTO type_eating (ename, shname, status) VALUES (\"Ясли\", \"я\", True)")});
        // This has to follow the inserts above: the stored norm set finds its eater type by the
        // short name "я".
        if (!r.stored.isEmpty())
            database.exec({r.stored});
        // The database is closed so that the setup is in the file before its bytes are taken as
        // the reference, then opened again for the import.
        appState().currentDatabase->close();
        const QByteArray before = bytesOf(database.path());
        appState().currentDatabase = db::Database::open(database.path(), true);

        // The header is built from the same column set the loader searches with, so every cell
        // lands in its own column.
        const std::vector<ImportColumn> columns = ImportColumnSet(r.code, currentDatabase());
        std::vector<QVariant> header;
        for (const ImportColumn& c : columns)
            header.push_back(c.caption);
        QTemporaryDir dir;
        // Code 19 is loaded only from the sheet of receipts, so its workbook needs that sheet
        // name; the other codes take any sheet here.
        const QString path = WriteTestWorkbook(dir.path(), {header, r.cells},
                                               r.code == 19 ? ImportBalanceSheetName() : QStringLiteral("Лист1"), QStringLiteral("Остатки.xlsx"));
        QString error;
        auto reader = WorkbookReader::open(path, &error);
        ASSERT_NE(reader, nullptr) << error.toStdString();
        std::vector<ImportRow> loaded;
        // Loading has to succeed even with the bad value, since it is the pass below that judges
        // ranges.
        ASSERT_TRUE(LoadImportRows(*reader, r.code, columns, QString(), loaded, &error)) << error.toStdString();
        ASSERT_EQ(loaded.size(), 1u);
        const ImportPassResult result = RunImportPass(*currentDatabase(), r.code, columns, loaded, false, {}, 1);
        // A refused row is not a failed pass: failed stays false, nothing is accepted, and the
        // reason goes into refusals.
        EXPECT_FALSE(result.failed) << result.error.toStdString();
        EXPECT_EQ(result.accepted, 0);
        EXPECT_EQ(result.refusals.join('\n').toStdString(), r.refusal.toStdString());
        // The report puts the workbook name and the number of refused rows, here 1, above the
        // refusals themselves.
        EXPECT_EQ(ImportRefusalReport(result.refusals, 30, QStringLiteral("Остатки.xlsx")).toStdString(),
                  (QStringLiteral("Из файла \"Остатки.xlsx\" не приняты строки: 1.\n") + r.refusal).toStdString());
        // Closed again before the comparison, so that anything the pass wrote would have reached
        // the file.
        appState().currentDatabase->close();
        EXPECT_EQ(bytesOf(database.path()), before) << "the database file changed";
    }
}
