// "Импорт" of a list window in the running program: the workbook chosen in the file dialog, its rows
// shown, "Проверка" removing the rows that would fail, "OK" adding the rest and the list reloaded.
#include "support/ScriptedMessages.h"
#include "support/WhenModal.h"

#include "RunningProgram.h"
#include "data/common/AppState.h"
#include "data/common/WindowCodes.h"
#include "exchange/import/SpreadsheetImportDialog.h"
#include "lists/ListWindowWidget.h"
#include "platform/controls/ComboBoxControl.h"
#include "platform/controls/ListViewControl.h"
#include "platform/db/Database.h"
#include "platform/db/Recordset.h"
#include "platform/sheet/Workbook.h"
#include "platform/sheet/Worksheet.h"
#include "shell/MainWindow.h"

#include <QAction>
#include <QDateTime>
#include <QApplication>
#include <QFileDialog>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Runs a query and flattens the whole result into one string: cells joined by "|", rows by a
// newline. Two rows holding 3 and 7 in one column give "3\n7", a single value comes back bare, so
// it can go straight into another query, and no rows give an empty string.
QString column(const QString& sql)
{
    QStringList out;
    auto rs = currentDatabase()->openRecordset(sql);
    for (; !rs->eof(); rs->moveNext()) {
        QStringList cells;
        for (int i = 0; i < rs->fieldCount(); ++i) {
            const QVariant v = rs->value(i);
            // Dates are written out as day.month.year, so the expected text needs no time part: 30
            // June 2024 reads 30.06.2024.
            cells << (v.typeId() == QMetaType::QDateTime ? v.toDateTime().toString(QStringLiteral("dd.MM.yyyy")) : v.toString());
        }
        out << cells.join(QLatin1Char('|'));
    }
    return out.join(QLatin1Char('\n'));
}

}  // namespace

TEST(ImportCommand, StoreBalancesFromAnOfficeWorkbookGoIntoTheStoreOfTheList)
{
    RunningProgram program;
    MainWindow* main = program.main.data();
    ASSERT_NE(main, nullptr);
    db::Database& database = *currentDatabase();
    database.execute(QStringLiteral("INSERT INTO ed_izmer (ename, koef) VALUES ('кг', 1000)"));
    database.execute(QStringLiteral("INSERT INTO products (pname, id_ed_izmer) VALUES ('Мука пшеничная', 1)"));
    database.execute(QStringLiteral("INSERT INTO products (pname, id_ed_izmer) VALUES ('Сахар', 1)"));
    database.execute(QStringLiteral("INSERT INTO storages (name) VALUES ('Склад №2')"));
    // The id is read back, not assumed, and kept as text: it goes as a number into the filter and
    // as text into the final query and its expected rows.
    const QString storeTwo = column(QStringLiteral("SELECT IDSS FROM storages WHERE name='Склад №2'"));

    main->menuItem(QStringLiteral("mnuOstatok"))->trigger();
    QApplication::processEvents();
    QMdiSubWindow* sub = main->mdiArea()->activeSubWindow();
    ASSERT_NE(sub, nullptr);
    auto* list = qobject_cast<ListWindowWidget*>(sub->widget());
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(list->ownWindowCode(), KindStoreBalances);
    ASSERT_TRUE(list->filter(0)->selectKey(storeTwo.toInt()));
    QApplication::processEvents();
    // Counted after the filter has been set to the second store, so that the comparison at the end
    // is between two counts of the same store.
    const int rowsBefore = list->masterList().rowCount();

    const QString workbook = QStringLiteral(KORVEL_IMPORT_TEST_DATA "/balances.xlsx");
    // Both dialog handlers are set up before the import is triggered, because the test's own code
    // cannot answer a modal dialog while the command is waiting on it.
    whenModal<QFileDialog>([workbook](QFileDialog* files) {
        EXPECT_EQ(files->windowTitle(), QStringLiteral("Импорт"));
        acceptFileDialog(files, workbook);
    });
    QString loaded, checked;
    // Starting at -1 makes a dialog that never opened show up as a failed count below instead of
    // passing for an empty list.
    int shownRows = -1, keptRows = -1;
    // The order matters: status and row count are read as loaded, then again after the check, and
    // only then is OK pressed. The results go to locals of the test and are compared after the
    // command has returned.
    whenModal<SpreadsheetImportDialog>([&](SpreadsheetImportDialog* dialog) {
        loaded = dialog->statusLine().text();
        shownRows = dialog->list().rowCount();
        dialog->checkButton().click();
        checked = dialog->statusLine().text();
        keptRows = dialog->list().rowCount();
        dialog->okButton().click();
    });
    ScriptedMessages messages;
    // One refused row and three imported ones account for the four rows of the workbook.
    messages.expect(QStringLiteral("Из файла \"balances.xlsx\" не приняты строки: 1."));
    messages.expect(QStringLiteral("Импортировано строк: 3."));
    QAction* import = list->button(QStringLiteral("keyImp"));
    ASSERT_NE(import, nullptr);
    // Triggering a disabled QAction does nothing, so without this test a greyed-out command would
    // only surface later as missing rows.
    ASSERT_TRUE(import->isVisible() && import->isEnabled());
    import->trigger();
    QApplication::processEvents();

    // All four rows are listed on loading, the bad one included; it is the check that brings them
    // down to three.
    EXPECT_EQ(shownRows, 4);
    EXPECT_EQ(loaded, QStringLiteral("Строк: 4. Требуется проверка качества данных. Нажмите кнопку \"Проверка\"."));
    EXPECT_EQ(keptRows, 3);
    EXPECT_EQ(checked, QStringLiteral("Строк к добавлению: 3"));
    // value(0) yields an empty string when no message was shown, so this fails as an expectation
    // instead of reading past the end of the list.
    EXPECT_TRUE(messages.shown().value(0).contains(QStringLiteral(", столбец \"Продукт\": "))) << messages.shown().value(0).toStdString();
    // The formula cell arrives as its value; the unknown product stays out; the numbers have two
    // decimals, halves to even.
    EXPECT_EQ(column(QStringLiteral("SELECT p.pname, s.quantity, s.cost, s.IDSS, s.date_realization, s.rddate "
                                    "FROM storage AS s, products AS p WHERE s.id_product = p.id AND s.IDSS = %1 ORDER BY s.id").arg(storeTwo))
                  .toStdString(),
              (QStringList{QStringLiteral("Мука пшеничная|10|45.5|%1|30.06.2024|01.03.2024").arg(storeTwo),
                           QStringLiteral("Мука пшеничная|20|46|%1|31.07.2024|01.03.2024").arg(storeTwo),
                           QStringLiteral("Сахар|5.12|80|%1|01.03.2025|01.03.2024").arg(storeTwo)})
                  .join(QLatin1Char('\n'))
                  .toStdString());
    EXPECT_GT(list->masterList().rowCount(), rowsBefore);
}

// "Импорт" of the food norms list: the norms of known products and eater types go in, a row left without a
// group takes the group the list shows, and a row whose product or eater type is not in the reference books
// is refused with its reason, not stored as a norm of nothing.
TEST(ImportCommand, FoodNormsFromTheNormsListRefuseRowsOfUnknownProductsOrEaterTypes)
{
    RunningProgram program;
    MainWindow* main = program.main.data();
    ASSERT_NE(main, nullptr);
    db::Database& database = *currentDatabase();
    database.execute(QStringLiteral("INSERT INTO products (pname) VALUES ('Крупа гречневая')"));
    database.execute(QStringLiteral("INSERT INTO type_eating (ename, shname, status) VALUES ('Ясли', 'я1', True)"));
    // This norm has no product and no eater type itself, so the count of such norms taken below is
    // at least 1 before the import. That is why the test later compares the two counts and does
    // not expect zero.
    database.execute(QStringLiteral("INSERT INTO norms (gname, id_product, norm, id_type_eating) VALUES ('Ясли', 0, 1, 0)"));
    const QString carrot = column(QStringLiteral("SELECT id FROM products WHERE pname='Крупа гречневая'"));
    const QString nursery = column(QStringLiteral("SELECT id FROM type_eating WHERE shname='я1'"));
    // The ids already present, one per line, become the NOT IN list that singles out the imported
    // rows. The norm inserted above keeps that list from being empty, which would break the query.
    const QString normsBefore = column(QStringLiteral("SELECT id FROM norms ORDER BY id"));
    const QString orphansBefore = column(QStringLiteral("SELECT count(*) FROM norms WHERE id_product=0 OR id_type_eating=0"));

    ASSERT_TRUE(main->runCommand(QStringLiteral("mnuNorms")));
    QApplication::processEvents();
    QMdiSubWindow* sub = main->mdiArea()->activeSubWindow();
    ASSERT_NE(sub, nullptr);
    auto* list = qobject_cast<ListWindowWidget*>(sub->widget());
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(list->ownWindowCode(), KindFoodNorms);
    // This is the group the row without one must receive. It has to be non-empty, or a filled-in
    // group could not be told from one left blank.
    const QString group = list->filterText(0);
    ASSERT_FALSE(group.isEmpty());

    // The folder and the workbook in it are deleted when this object goes out of scope, so it has
    // to live until the import is done.
    QTemporaryDir folder;
    const QString workbook = folder.filePath(QStringLiteral("нормы.xlsx"));
    {
        // The workbook object lives only in this block and is gone before the program opens the
        // saved file.
        Workbook book;
        Worksheet* sheet = book.sheet(0);
        const QStringList header{QStringLiteral("Группа"), QStringLiteral("Продукт"), QStringLiteral("Норма"), QStringLiteral("Тип")};
        for (int c = 0; c < header.size(); ++c)
            sheet->setText(1, c + 1, header.at(c));
        // Two rows to accept, the second without a group, then one with an unknown product and one
        // with an unknown eater type.
        const struct {
            const char* group;
            const char* product;
            double norm;
            const char* type;
        } rows[] = {{"Сад", "Крупа гречневая", 20.5, "я1"}, {"", "Крупа гречневая", 15, "я1"}, {"Сад", "Продукт, которого нет", 10, "я1"}, {"Сад", "Крупа гречневая", 10, "нет такого"}};
        for (int r = 0; r < 4; ++r) {
            // A missing group leaves the cell unwritten instead of holding an empty text. Row 1 is
            // the header, so r = 0 lands in sheet row 2.
            if (*rows[r].group)
                sheet->setText(r + 2, 1, QString::fromUtf8(rows[r].group));
            sheet->setText(r + 2, 2, QString::fromUtf8(rows[r].product));
            sheet->setNumber(r + 2, 3, rows[r].norm);
            sheet->setText(r + 2, 4, QString::fromUtf8(rows[r].type));
        }
        ASSERT_TRUE(book.save(workbook));
    }
    whenModal<QFileDialog>([workbook](QFileDialog* files) {
        acceptFileDialog(files, workbook);
    });
    // OK is pressed without the check first, unlike in the test above, so the bad rows are still
    // in the list and have to be refused while adding.
    whenModal<SpreadsheetImportDialog>([&](SpreadsheetImportDialog* dialog) { dialog->okButton().click(); });
    ScriptedMessages messages;
    messages.expect(QStringLiteral("Импортировано строк: 2."));
    QAction* import = list->button(QStringLiteral("keyImp"));
    ASSERT_NE(import, nullptr);
    ASSERT_TRUE(import->isVisible() && import->isEnabled());
    import->trigger();
    QApplication::processEvents();

    // The two refusals are named in the report.
    ASSERT_EQ(messages.shown().size(), 1);
    // Each refusal is recognised by the column it concerns: the product for the third row, the
    // eater type for the fourth. The size asserted above makes at(0) valid.
    EXPECT_TRUE(messages.shown().at(0).contains(QStringLiteral("Продукт"))) << messages.shown().at(0).toStdString();
    EXPECT_TRUE(messages.shown().at(0).contains(QStringLiteral("Тип"))) << messages.shown().at(0).toStdString();
    // Only rows whose ids were not there before are compared. In the second expected row %3 is the
    // group shown by the list, put in place of the empty cell; the multi-argument arg() replaces
    // all markers in one pass, so a percent sign in the group's name would not be expanded again.
    EXPECT_EQ(column(QStringLiteral("SELECT gname, id_product, norm, id_type_eating FROM norms WHERE id NOT IN (%1) ORDER BY id")
                         .arg(normsBefore.split(QLatin1Char('\n')).join(QLatin1Char(','))))
                  .toStdString(),
              (QStringList{QStringLiteral("Сад|%1|20.5|%2").arg(carrot, nursery), QStringLiteral("%3|%1|15|%2").arg(carrot, nursery, group)})
                  .join(QLatin1Char('\n'))
                  .toStdString());
    // No norm of nothing was written.
    EXPECT_EQ(column(QStringLiteral("SELECT count(*) FROM norms WHERE id_product=0 OR id_type_eating=0")), orphansBefore);

    // The working database is left as the test found it for the tests after it.
    list->close();
    // The norm inserted at the start has zero ids, so the first two conditions miss it and it is
    // matched by its group name. Norms go before the product and eater type they refer to.
    database.execute(QStringLiteral("DELETE FROM norms WHERE id_product=%1 OR id_type_eating=%2 OR gname='Ясли'").arg(carrot, nursery));
    database.execute(QStringLiteral("DELETE FROM products WHERE id=%1").arg(carrot));
    database.execute(QStringLiteral("DELETE FROM type_eating WHERE id=%1").arg(nursery));
}
