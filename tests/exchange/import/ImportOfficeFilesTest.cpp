// Workbooks saved by LibreOffice (data/balances.fods converted with "soffice --headless --convert-to
// xlsx" and "--convert-to 'xls:MS Excel 97'"): a first sheet of notes, then "По приходам" with shared
// strings, date cells, numbers and a formula (the second quantity is =C2*2).
#include "logic/exchange/import/ImportColumns.h"
#include "logic/exchange/import/ImportLoading.h"
#include "exchange/import/SpreadsheetImportDialog.h"
#include "lists/ListTestDatabase.h"
#include "data/common/AppState.h"
#include "platform/sheet/WorkbookReader.h"

#include <QLabel>
#include <QPushButton>
#include <gtest/gtest.h>

namespace {

std::vector<ImportRow> loadBalances(const char* file)
{
    QString error;
    auto reader = WorkbookReader::open(QStringLiteral(KORVEL_IMPORT_TEST_DATA "/") + QString::fromUtf8(file), &error);
    EXPECT_TRUE(reader) << error.toStdString();
    std::vector<ImportRow> rows;
    if (reader)
        EXPECT_TRUE(LoadImportRows(*reader, 19, ImportColumnSet(19, currentDatabase()), QString(), rows, &error)) << error.toStdString();
    return rows;
}

}  // namespace

TEST(ImportOfficeFiles, StoreBalancesReadFromXlsxAndXlsSavedByLibreOffice)
{
    ListTestDatabase database;
    database.exec({QStringLiteral("DELETE FROM VALUTA"),
                   QStringLiteral("INSERT INTO VALUTA (namev, shnamev, status) VALUES ('Рубль', 'руб.', True)")});
    const QStringList first{QStringLiteral("Мука пшеничная"), QStringLiteral("кг"), QStringLiteral("10"), QStringLiteral("45,5"),
                            QStringLiteral("30.06.2024"), QStringLiteral("01.03.2024")};
    const QStringList last{QStringLiteral("Соль йодированная"), QStringLiteral("кг"), QStringLiteral("3"), QStringLiteral("20"),
                           QStringLiteral("01.03.2025"), QStringLiteral("01.03.2024")};
    struct Case {
        const char* file;
        const char* formulaQuantity;
    };
    // The .xls reader gives formula cells empty, and an empty quantity stays empty, for the check to
    // refuse (the dialog says so for .xls files); the .xlsx keeps the value LibreOffice computed.
    for (const Case c : {Case{"balances.xlsx", "20"}, Case{"balances.xls", ""}}) {
        const std::vector<ImportRow> rows = loadBalances(c.file);
        ASSERT_EQ(rows.size(), 4u) << c.file;
        EXPECT_EQ(rows[0].cells, first) << c.file;
        EXPECT_EQ(rows[1].cells, (QStringList{QStringLiteral("Мука пшеничная"), QStringLiteral("кг"), QString::fromUtf8(c.formulaQuantity),
                                              QStringLiteral("46"), QStringLiteral("31.07.2024"), QStringLiteral("01.03.2024")}))
            << c.file;
        EXPECT_EQ(rows[2].cells[2], QStringLiteral("5,12")) << c.file << " (5.125, halves to even)";
        EXPECT_EQ(rows[3].cells, last) << c.file;
    }
}

// An .xls opened through the dialog: its status line says that formulas are not read.
TEST(ImportOfficeFiles, AnXlsInTheDialogSaysItsFormulasAreNotRead)
{
    ListTestDatabase database;
    database.exec({QStringLiteral("DELETE FROM VALUTA"),
                   QStringLiteral("INSERT INTO VALUTA (namev, shnamev, status) VALUES ('Рубль', 'руб.', True)")});
    QString status;
    SpreadsheetImportDialog::shownHook() = [&status](SpreadsheetImportDialog& dialog) {
        status = dialog.statusLine().text();
        dialog.cancelButton().click();
    };
    const QString path = QStringLiteral(KORVEL_IMPORT_TEST_DATA "/balances.xls");
    EXPECT_FALSE(SpreadsheetImportDialog::run(19, 1, QString(), [path](const QString&, const QString&, const QString&) { return path; }));
    SpreadsheetImportDialog::shownHook() = nullptr;
    EXPECT_EQ(status, QStringLiteral("Строк: 4. Требуется проверка качества данных. Нажмите кнопку \"Проверка\". "
                                     "Формулы в файлах .xls не читаются; для них сохраните книгу в формате .xlsx."));
}
