/*
 * Runs the import dialog from file choice to stored rows without a user. A chooser function stands
 * in for the file picker, shownHook() receives the dialog once it is shown and clicks its buttons,
 * and ScriptedMessages holds the message boxes to expect. All three must be ready before run() is
 * called, since the whole exchange takes place inside that call. The tests then compare the texts
 * copied out by the hook, the result of run() and the database contents.
 */
#include "ImportTestSupport.h"
#include "exchange/import/SpreadsheetImportDialog.h"
#include "lists/ListTestDatabase.h"
#include "platform/controls/ListViewControl.h"
#include "platform/zip/ZipArchive.h"
#include "support/ScriptedMessages.h"

#include <QDate>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// The path is captured by value, so the returned function does not depend on the caller's string.
// It also checks the file filter the dialog asks for, at each call.
SpreadsheetImportDialog::FileChooser chooserOf(const QString& path)
{
    return [path](const QString&, const QString&, const QString& filter) {
        EXPECT_EQ(filter, QStringLiteral("Книги Excel (*.xlsx *.xls)"));
        return path;
    };
}

// The hook is reached without an object and so outlives a test, while its lambdas may capture that
// test's locals by reference. Clearing it in a destructor also works when a fatal assertion leaves
// the test early.
struct HookReset {
    ~HookReset() { SpreadsheetImportDialog::shownHook() = nullptr; }
};

}  // namespace

TEST(SpreadsheetImportDialog, ChecksThenImportsSuppliersFromAWorkbook)
{
    // A name with "%1" in it is quoted as it stands in the refusal.
    ListTestDatabase database;
    database.exec({QStringLiteral("INSERT INTO supplier (sname) VALUES (\"Хлебозавод\")")});
    QTemporaryDir dir;
    // The header is sheet row 1, so the first supplier is row 2 in the messages. Rows with a name
    // alone are enough: "Овощебаза" has no phone or address and is accepted. Of four rows, row 3
    // repeats the seeded supplier with case aside and row 5 repeats row 2, which leaves two.
    const QString path = WriteTestWorkbook(dir.path(), {
        {QStringLiteral("Наименование"), QStringLiteral("Телефон"), QStringLiteral("Адрес")},
        {QStringLiteral("Молокозавод %1"), QStringLiteral("22-33-44"), QStringLiteral("ул. Садовая, 1")},
        {QStringLiteral("ХЛЕБОЗАВОД")},
        {QStringLiteral("Овощебаза")},
        {QStringLiteral("Молокозавод %1")},
    });
    HookReset reset;
    QString afterLoad, afterCheck;
    int rowsAfterCheck = -1;
    // Status texts and the row count are copied into locals at once, because each click changes
    // what the dialog shows and the hook is the place where the dialog can be reached.
    SpreadsheetImportDialog::shownHook() = [&](SpreadsheetImportDialog& dialog) {
        afterLoad = dialog.statusLine().text();
        dialog.checkButton().click();
        afterCheck = dialog.statusLine().text();
        rowsAfterCheck = dialog.list().rowCount();
        dialog.okButton().click();
    };
    ScriptedMessages messages;
    // Were the name put into the text before a later QString::arg call, its "%1" would be taken
    // for a placeholder and replaced. The expected line holds the name unchanged.
    messages.expect(QStringLiteral("Из файла \"book.xlsx\" не приняты строки: 2.\n"
                                   "Строка 3, столбец \"Наименование\": \"ХЛЕБОЗАВОД\" уже есть в справочнике.\n"
                                   "Строка 5, столбец \"Наименование\": \"Молокозавод %1\" уже есть в строке 2."));
    messages.expect(QStringLiteral("Импортировано строк: 2."));
    EXPECT_TRUE(SpreadsheetImportDialog::run(29, 0, QString(), chooserOf(path)));
    EXPECT_EQ(afterLoad, QStringLiteral("Строк: 4. Требуется проверка качества данных. Нажмите кнопку \"Проверка\"."));
    EXPECT_EQ(afterCheck, QStringLiteral("Строк к добавлению: 2"));
    EXPECT_EQ(rowsAfterCheck, 2);
    // Ordering by id shows the order of insertion: the seeded supplier first, then the accepted
    // rows in file order.
    EXPECT_EQ(database.column(QStringLiteral("SELECT sname FROM supplier ORDER BY id"), QStringLiteral("sname")),
              (QStringList{QStringLiteral("Хлебозавод"), QStringLiteral("Молокозавод %1"), QStringLiteral("Овощебаза")}));
    EXPECT_EQ(database.column(QStringLiteral("SELECT address FROM supplier WHERE sname=\"Молокозавод %1\""), QStringLiteral("address")),
              QStringList{QStringLiteral("ул. Садовая, 1")});
}

TEST(SpreadsheetImportDialog, CancelAfterTheCheckWritesNothing)
{
    ListTestDatabase database;
    QTemporaryDir dir;
    // The day name is a valid row, so the empty table at the end is due to the cancel and not to a
    // refusal.
    const QString path = WriteTestWorkbook(dir.path(), {{QStringLiteral("День")}, {QStringLiteral("Понедельник")}});
    HookReset reset;
    SpreadsheetImportDialog::shownHook() = [](SpreadsheetImportDialog& dialog) {
        dialog.checkButton().click();
        dialog.cancelButton().click();
    };
    EXPECT_FALSE(SpreadsheetImportDialog::run(31, 0, QString(), chooserOf(path)));
    EXPECT_TRUE(database.column(QStringLiteral("SELECT dname FROM days"), QStringLiteral("dname")).isEmpty());
}

TEST(SpreadsheetImportDialog, ABadFileOrNoFileNameSaysSoAndOpensNothing)
{
    ListTestDatabase database;
    QTemporaryDir dir;
    // The extension passes for a workbook but the content is plain text, so the failure has to
    // come from reading the file.
    const QString path = dir.filePath(QStringLiteral("list.xlsx"));
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("not a workbook");
    // Closing flushes the text to disk before the dialog opens the same path.
    f.close();
    HookReset reset;
    // Reaching the hook at all is the failure here, since loading must stop before the dialog is
    // shown.
    SpreadsheetImportDialog::shownHook() = [](SpreadsheetImportDialog&) { ADD_FAILURE() << "the dialog must not open"; };
    ScriptedMessages messages;
    // Only the opening words are given; the reason that follows the colon is left open. Two
    // messages are listed for three runs, because a name made of blanks is reported and an empty
    // one is not.
    messages.expect(QStringLiteral("Книга не загружена: "));
    messages.expect(QStringLiteral("Не было выбрано имя файла."));
    EXPECT_FALSE(SpreadsheetImportDialog::run(31, 0, QString(), chooserOf(path)));
    EXPECT_FALSE(SpreadsheetImportDialog::run(31, 0, QString(), chooserOf(QStringLiteral("  "))));
    EXPECT_FALSE(SpreadsheetImportDialog::run(31, 0, QString(), chooserOf(QString())));   // cancelled: no box
}

TEST(SpreadsheetImportDialog, StoreBalanceCellsThatDoNotReadExactlyAreRefusedWithRowColumnAndReason)
{
    ListTestDatabase database;
    // One currency is left in the table, with the short name "руб.", which matches the price
    // column's title "Цена, руб." in the sheet and in the refusals.
    database.exec({QStringLiteral("DELETE FROM valuta"),
                   QStringLiteral("INSERT INTO valuta (namev, shnamev, status) VALUES ('Рубль', 'руб.', -1)"),
                   QStringLiteral("INSERT INTO products (pname) VALUES (\"Морковь\")"),
                   QStringLiteral("INSERT INTO ed_izmer (ename, koef) VALUES (\"кг\", 1000)")});
    // The count is taken before the import and compared as a difference, so the test does not rely
    // on the storage table being empty.
    const QStringList before = database.column(QStringLiteral("SELECT count(*) AS n FROM storage"), QStringLiteral("n"));
    const QDate useBy(2026, 3, 1), delivered(2026, 1, 10);
    // Product, unit and delivery date are the same good values in each row, so a refusal can only
    // come from the quantity, the price or the use-by date.
    auto row = [&](const QVariant& quantity, const QVariant& price, const QVariant& until) {
        return std::vector<QVariant>{QStringLiteral("Морковь"), QStringLiteral("кг"), quantity, price, until, delivered};
    };
    QTemporaryDir dir;
    const QString path = WriteTestWorkbook(dir.path(),
                                           {
                                               {QStringLiteral("Продукт"), QStringLiteral("Ед.изм."), QStringLiteral("Количество"),
                                                QStringLiteral("Цена, руб."), QStringLiteral("Реализовать до"), QStringLiteral("Дата поставки")},
                                               row(QStringLiteral("1 000,50"), 40.0, useBy),              // row 2: read as 1000,5
                                               row(QStringLiteral("1\u00a0250"), QStringLiteral("12,5"), useBy),   // row 3: 1250
                                               row(-3.0, 40.0, useBy),                                     // row 4
                                               row(2.0, 30.0, 45000.0),                                    // row 5: a number, no date
                                               row(QStringLiteral("12abc"), 30.0, useBy),                  // row 6
                                               row(0.0, 30.0, useBy),                                      // row 7
                                               row(1.0, -5.0, useBy),                                      // row 8
                                               row(1.0, 5.0, QStringLiteral("0,5")),                       // row 9
                                           },
                                           QStringLiteral("По приходам"));
    // Declared before the hook is installed, so the hook is cleared on whichever way the test
    // ends.
    HookReset reset;
    int rowsAfterCheck = -1;
    SpreadsheetImportDialog::shownHook() = [&](SpreadsheetImportDialog& dialog) {
        dialog.checkButton().click();
        rowsAfterCheck = dialog.list().rowCount();
        dialog.okButton().click();
    };
    ScriptedMessages messages;
    // The opening line is enough here. The six reasons are looked for one by one in the recorded
    // message further down, so a failure names the line that is absent.
    messages.expect(QStringLiteral("Из файла \"book.xlsx\" не приняты строки: 6."));
    messages.expect(QStringLiteral("Импортировано строк: 2."));
    // The second argument is the store: the 3 comes back in the IDSS column of both stored rows.
    EXPECT_TRUE(SpreadsheetImportDialog::run(19, 3, QString(), chooserOf(path)));
    EXPECT_EQ(rowsAfterCheck, 2);
    // value(0) gives an empty string if no message was shown, so the checks below fail with a
    // report and do not index past the end.
    const QString report = messages.shown().value(0);
    // The two date lines stop before the end of their sentence because the message continues there
    // with more text.
    for (const char* line : {"Строка 4, столбец \"Количество\": значение -3 отрицательно.",
                             "Строка 5, столбец \"Реализовать до\": \"45000\" не является датой",
                             "Строка 6, столбец \"Количество\": \"12abc\" не является числом.",
                             "Строка 7, столбец \"Количество\": количество должно быть больше нуля.",
                             "Строка 8, столбец \"Цена, руб.\": значение -5 отрицательно.",
                             "Строка 9, столбец \"Реализовать до\": \"0,5\" не является датой"})
        EXPECT_TRUE(report.contains(QString::fromUtf8(line))) << line << "\n" << report.toStdString();
    // The two good rows and nothing else.
    EXPECT_EQ(database.column(QStringLiteral("SELECT count(*) AS n FROM storage"), QStringLiteral("n")).value(0).toInt(),
              before.value(0).toInt() + 2);
    // Stored balances refer to the product by id, so the name is reached through a join. Ordering
    // by storage.id keeps the file's order, and the lists below can be compared item by item.
    const QString stored = QStringLiteral("SELECT storage.* FROM storage INNER JOIN products ON storage.id_product=products.id "
                                          "WHERE products.pname=\"Морковь\" ORDER BY storage.id");
    // "1 000,50" is stored as the number 1000,5 and the text with the no-break space as 1250, so
    // both went in as numbers without their separators.
    EXPECT_EQ(database.column(stored, QStringLiteral("quantity")), (QStringList{QStringLiteral("1000,5"), QStringLiteral("1250")}));
    EXPECT_EQ(database.column(stored, QStringLiteral("cost")), (QStringList{QStringLiteral("40"), QStringLiteral("12,5")}));
    EXPECT_EQ(database.column(stored, QStringLiteral("IDSS")), (QStringList{QStringLiteral("3"), QStringLiteral("3")}));
    // An empty result would pass this loop unnoticed; the quantity comparison above has already
    // required exactly two rows.
    for (const QString& date : database.column(stored, QStringLiteral("date_realization")))
        EXPECT_EQ(date.left(10), QStringLiteral("01.03.2026"));
}

// A cell whose saved number no spreadsheet can hold («inf», as some programs write an infinite value)
// refuses its own row, named by its row and column, and the file's other rows are imported; nothing of
// the refused row is stored.
TEST(SpreadsheetImportDialog, ACellThatIsNoNumberRefusesItsRowByRowAndColumn)
{
    ListTestDatabase database;
    database.exec({QStringLiteral("DELETE FROM valuta"),
                   QStringLiteral("INSERT INTO valuta (namev, shnamev, status) VALUES ('Рубль', 'руб.', -1)"),
                   QStringLiteral("INSERT INTO products (pname) VALUES (\"Морковь\")"),
                   QStringLiteral("INSERT INTO ed_izmer (ename, koef) VALUES (\"кг\", 1000)")});
    const int before = database.column(QStringLiteral("SELECT count(*) AS n FROM storage"), QStringLiteral("n")).value(0).toInt();
    const QDate useBy(2026, 3, 1), delivered(2026, 1, 10);
    auto row = [&](double quantity) {
        return std::vector<QVariant>{QStringLiteral("Морковь"), QStringLiteral("кг"), quantity, 40.0, useBy, delivered};
    };
    QTemporaryDir dir;
    // 777.25 serves as a marker that occurs once in the sheet. It has an exact binary value, so it
    // is expected in the file as plain "777.25". With the header in row 1, it lands in row 3.
    const QString path = WriteTestWorkbook(dir.path(),
                                           {{QStringLiteral("Продукт"), QStringLiteral("Ед.изм."), QStringLiteral("Количество"),
                                             QStringLiteral("Цена, руб."), QStringLiteral("Реализовать до"), QStringLiteral("Дата поставки")},
                                            row(2.0), row(777.25), row(3.0)},
                                           QStringLiteral("По приходам"));
    // The quantity of row 3 saved as «inf».
    std::optional<QList<ZipEntry>> entries = ZipArchive::readAll(path);
    // Fatal, because the loop below dereferences the optional.
    ASSERT_TRUE(entries);
    bool patched = false;
    // The search is limited to worksheet parts, and the text includes the value tags, so other
    // parts of the archive are left as they were.
    for (ZipEntry& e : *entries)
        if (e.name.startsWith(QStringLiteral("xl/worksheets/")) && e.data.contains("<v>777.25</v>")) {
            e.data.replace("<v>777.25</v>", "<v>inf</v>");
            patched = true;
        }
    // If the number had been written in another form, nothing would be replaced and the import
    // would run on a good file. This stops the test before that.
    ASSERT_TRUE(patched);
    // The archive is written back to the same path, which the chooser then hands to the dialog.
    ASSERT_TRUE(ZipArchive::write(path, *entries));

    HookReset reset;
    SpreadsheetImportDialog::shownHook() = [&](SpreadsheetImportDialog& dialog) {
        dialog.checkButton().click();
        dialog.okButton().click();
    };
    ScriptedMessages messages;
    // The infinite value reaches the import as the error value #NUM!. C3 is the quantity column,
    // third from the left, in sheet row 3.
    messages.expect(QStringLiteral("Из файла \"book.xlsx\" не приняты строки: 1.\n"
                                   "Строка 3, столбец \"Количество\": в ячейке C3 значение ошибки #NUM!, а не значение поля."));
    messages.expect(QStringLiteral("Импортировано строк: 2."));
    EXPECT_TRUE(SpreadsheetImportDialog::run(19, 3, QString(), chooserOf(path)));
    EXPECT_EQ(database.column(QStringLiteral("SELECT count(*) AS n FROM storage"), QStringLiteral("n")).value(0).toInt(), before + 2);
    // The quantities of rows 2 and 4 are stored in file order with nothing between them, so the
    // refused row left no partial record.
    EXPECT_EQ(database.column(QStringLiteral("SELECT storage.quantity FROM storage INNER JOIN products ON storage.id_product=products.id "
                                             "WHERE products.pname=\"Морковь\" ORDER BY storage.id"),
                              QStringLiteral("quantity")),
              (QStringList{QStringLiteral("2"), QStringLiteral("3")}));
}
