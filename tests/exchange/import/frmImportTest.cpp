/*
 * Takes the frmImport window through its import without a user: a chooser function supplies the
 * path, shownHook() clicks the buttons once the window is shown, and ScriptedMessages lists the
 * expected boxes. These have to be set up before run(), which does the work and returns true after
 * an import and false after a cancel or a failed load. The database is read afterwards to see what
 * was stored.
 */
#include "ImportTestSupport.h"
#include "exchange/import/frmImport.h"
#include "lists/ListTestDatabase.h"
#include "platform/controls/ListViewControl.h"
#include "support/ScriptedMessages.h"

#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Replaces the file picker with a fixed path and checks, on each call, the filter the window
// passes.
frmImport::FileChooser chooserOf(const QString& path)
{
    return [path](const QString&, const QString&, const QString& filter) {
        EXPECT_EQ(filter, QStringLiteral("Книги Excel (*.xlsx *.xls)"));
        return path;
    };
}

// The hook is shared by the tests and can hold references to one test's locals, so it is cleared
// at scope exit, including an early return from a fatal assertion.
struct HookReset {
    ~HookReset() { frmImport::shownHook() = nullptr; }
};

}  // namespace

TEST(frmImportWindow, ChecksThenImportsSuppliersFromAWorkbook)
{
    ListTestDatabase database;
    database.exec({QStringLiteral("INSERT INTO supplier (sname) VALUES (\"Хлебозавод\")")});
    QTemporaryDir dir;
    // Four data rows follow the header. "ХЛЕБОЗАВОД" matches the seeded supplier with case aside
    // and the last row repeats the first, so two remain.
    const QString path = WriteTestWorkbook(dir.path(), {
        {QStringLiteral("Наименование"), QStringLiteral("Телефон"), QStringLiteral("Адрес")},
        {QStringLiteral("Молокозавод"), QStringLiteral("22-33-44"), QStringLiteral("ул. Садовая, 1")},
        {QStringLiteral("ХЛЕБОЗАВОД")},
        {QStringLiteral("Овощебаза")},
        {QStringLiteral("Молокозавод")},
    });
    HookReset reset;
    QString afterLoad, afterCheck;
    int rowsAfterCheck = -1;
    // The texts are copied between the clicks, because the check replaces the status line and
    // shortens the list.
    frmImport::shownHook() = [&](frmImport& dialog) {
        afterLoad = dialog.statusLine().text();
        dialog.checkButton().click();
        afterCheck = dialog.statusLine().text();
        rowsAfterCheck = dialog.list().rowCount();
        dialog.okButton().click();
    };
    ScriptedMessages messages;
    // The only box scripted is the final count; no message about the two refused rows is listed
    // here.
    messages.expect(QStringLiteral("Импортировано строк: 2."));
    EXPECT_TRUE(frmImport::run(29, 0, QString(), chooserOf(path)));
    EXPECT_EQ(afterLoad, QStringLiteral("Строк: 4. Требуется проверка качества данных. Нажмите кнопку \"Проверка\"."));
    EXPECT_EQ(afterCheck, QStringLiteral("Строк к добавлению: 2"));
    EXPECT_EQ(rowsAfterCheck, 2);
    // By id, the seeded supplier comes first and the imported ones follow in file order.
    EXPECT_EQ(database.column(QStringLiteral("SELECT sname FROM supplier ORDER BY id"), QStringLiteral("sname")),
              (QStringList{QStringLiteral("Хлебозавод"), QStringLiteral("Молокозавод"), QStringLiteral("Овощебаза")}));
    EXPECT_EQ(database.column(QStringLiteral("SELECT address FROM supplier WHERE sname=\"Молокозавод\""), QStringLiteral("address")),
              QStringList{QStringLiteral("ул. Садовая, 1")});
}

TEST(frmImportWindow, CancelAfterTheCheckWritesNothing)
{
    ListTestDatabase database;
    QTemporaryDir dir;
    // The row is valid, so only the cancel can account for the empty table.
    const QString path = WriteTestWorkbook(dir.path(), {{QStringLiteral("День")}, {QStringLiteral("Понедельник")}});
    HookReset reset;
    frmImport::shownHook() = [](frmImport& dialog) {
        dialog.checkButton().click();
        dialog.cancelButton().click();
    };
    EXPECT_FALSE(frmImport::run(31, 0, QString(), chooserOf(path)));
    EXPECT_TRUE(database.column(QStringLiteral("SELECT dname FROM days"), QStringLiteral("dname")).isEmpty());
}

TEST(frmImportWindow, ABadFileOrNoFileNameSaysSoAndOpensNothing)
{
    ListTestDatabase database;
    QTemporaryDir dir;
    // Plain text under an .xlsx name passes the choice of file and fails on reading.
    const QString path = dir.filePath(QStringLiteral("list.xlsx"));
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("not a workbook");
    f.close();
    HookReset reset;
    // The hook runs only for a shown window, so a call to it fails the test.
    frmImport::shownHook() = [](frmImport&) { ADD_FAILURE() << "the dialog must not open"; };
    ScriptedMessages messages;
    // The text after the colon is left open. The unreadable file and the blank name give one box
    // each, and the empty name gives none.
    messages.expect(QStringLiteral("Произошла непредвиденная ошибка: "));
    messages.expect(QStringLiteral("Не было выбрано имя файла."));
    EXPECT_FALSE(frmImport::run(31, 0, QString(), chooserOf(path)));
    EXPECT_FALSE(frmImport::run(31, 0, QString(), chooserOf(QStringLiteral("  "))));
    EXPECT_FALSE(frmImport::run(31, 0, QString(), chooserOf(QString())));   // cancelled: no box
}
