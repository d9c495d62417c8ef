/*
 * Drives RunImportPass on rows built in memory, with no workbook and no window, and compares the
 * accepted count, the rows left in the vector, the refusals and what the tables then hold. The
 * fixture owns the database object, and run() takes currentDatabase() both for the column set and
 * for the pass, so seeding through that object has to come before a run. With checkOnly set the
 * pass is expected to store nothing and to cut the vector down to the accepted rows. A test that
 * wants the importing pass to meet refused rows therefore builds them afresh or skips the check.
 */
#include "logic/exchange/import/ImportPasses.h"
#include "lists/ListTestDatabase.h"
#include "data/common/AppState.h"
#include "platform/db/Database.h"

#include <gtest/gtest.h>

namespace {

// Sets only the first two members of ImportRow, so sheetRow keeps its default. A test that wants a
// certain row number in a refusal has to assign it afterwards.
std::vector<ImportRow> rowsOf(const std::vector<QStringList>& cells)
{
    std::vector<ImportRow> rows;
    for (const QStringList& c : cells)
        rows.push_back({QString(), c});
    return rows;
}

// GoogleTest makes a new fixture object for each TEST_F, so the database member is constructed
// again before each body and rows stored by one test are not held over in that object.
class ImportPasses : public ::testing::Test {
protected:
    // The rows go in by reference because the pass removes refused ones from the caller's vector.
    // The column set is built anew on each call, from the database as it stands after the test's
    // own inserts.
    ImportPassResult run(int code, std::vector<ImportRow>& rows, bool checkOnly, const std::vector<int>& selected = {},
                         long long storeId = 0)
    {
        return RunImportPass(*currentDatabase(), code, ImportColumnSet(code, currentDatabase()), rows, checkOnly, selected, storeId);
    }
    QStringList column(const QString& sql, const QString& field) { return database.column(sql, field); }

    ListTestDatabase database;
};

// value(0) gives an empty string for a row with no cells, so such a row shows up as a mismatch in
// the comparison and not as an index failure.
QStringList firstCells(const std::vector<ImportRow>& rows)
{
    QStringList out;
    for (const ImportRow& r : rows)
        out << r.cells.value(0);
    return out;
}

}  // namespace

TEST_F(ImportPasses, BooleanCellsAndKeysOfEaterTypes)
{
    // The table is emptied and given one known row, so that the count at the end can be worked
    // out: 1 seeded plus 7 accepted makes 8.
    database.exec({QStringLiteral("DELETE FROM type_eating"),
                   QStringLiteral("INSERT INTO type_eating (ename, shname, status) VALUES (\"Ясли\", \"я\", True)")});
    struct Case {
        QString name, shortName, status;
        bool accepted;
        bool stored;   // expected status when accepted
    };
    // An unknown word in the boolean column is no reason to refuse a row: "yes" and "+" are
    // accepted and stored as false, just like "Нет". The spellings stored as true here are "да" in
    // either case, "1" and "TRUE". The last four rows are refused for their keys or for a blank
    // required cell.
    const Case cases[] = {
        {QStringLiteral("Сад 1"), QStringLiteral("с1"), QStringLiteral("да"), true, true},
        {QStringLiteral("Сад 2"), QStringLiteral("с2"), QStringLiteral("ДА"), true, true},
        {QStringLiteral("Сад 3"), QStringLiteral("с3"), QStringLiteral("1"), true, true},
        {QStringLiteral("Сад 4"), QStringLiteral("с4"), QStringLiteral("TRUE"), true, true},
        {QStringLiteral("Сад 5"), QStringLiteral("с5"), QStringLiteral("Нет"), true, false},
        {QStringLiteral("Сад 6"), QStringLiteral("с6"), QStringLiteral("yes"), true, false},
        {QStringLiteral("Сад 7"), QStringLiteral("с7"), QStringLiteral("+"), true, false},
        {QStringLiteral("  ясли "), QStringLiteral("новое"), QStringLiteral("да"), false, false},   // key in the table, case and blanks aside
        {QStringLiteral("Школа"), QStringLiteral("С1"), QStringLiteral("да"), false, false},        // repeats a short name of the list
        {QStringLiteral("Пусто"), QStringLiteral("п"), QStringLiteral("   "), false, false},        // required cell blank
        {QStringLiteral("   "), QStringLiteral("б"), QStringLiteral("да"), false, false},           // key blank
    };
    std::vector<QStringList> cells;
    for (const Case& c : cases)
        cells.push_back({c.name, c.shortName, c.status});

    std::vector<ImportRow> checked = rowsOf(cells);
    const ImportPassResult check = run(3, checked, true);
    EXPECT_EQ(check.accepted, 7);
    EXPECT_EQ(checked.size(), 7u);
    // The check alone must leave the table untouched, so only the seeded name is there.
    EXPECT_EQ(column(QStringLiteral("SELECT ename FROM type_eating"), QStringLiteral("ename")), QStringList{QStringLiteral("Ясли")});

    // The checked vector has already lost its four refused rows. A fresh copy makes the importing
    // pass meet all eleven and refuse the same four by itself.
    std::vector<ImportRow> all = rowsOf(cells);
    const ImportPassResult imported = run(3, all, false);
    EXPECT_FALSE(imported.failed);
    EXPECT_EQ(imported.accepted, 7);
    for (const Case& c : cases) {
        const QStringList status = column(QStringLiteral("SELECT status FROM type_eating WHERE ename=\"%1\"").arg(c.name.trimmed()),
                                          QStringLiteral("status"));
        // Refused cases are not looked up by name, because "  ясли " may match the seeded row. The
        // total count below covers them. A stored True reads back as "-1" and False as "0".
        if (c.accepted) {
            EXPECT_EQ(status, QStringList{c.stored ? QStringLiteral("-1") : QStringLiteral("0")}) << c.name.toStdString();
        }
    }
    EXPECT_EQ(column(QStringLiteral("SELECT COUNT(*) AS n FROM type_eating"), QStringLiteral("n")), QStringList{QStringLiteral("8")});
}

TEST_F(ImportPasses, ValuesThatDoNotConvertRejectTheRowAndQuotesDoNoHarm)
{
    // Both decimal marks are accepted, "15,5" and "200.5". "немного" is no number, and "Ложка"
    // repeats the key of the second row with case aside, which leaves three of the five rows.
    std::vector<ImportRow> rows = rowsOf({
        {QStringLiteral("мешок \"большой\""), QStringLiteral("25000")},
        {QStringLiteral("ложка"), QStringLiteral("15,5")},
        {QStringLiteral("стакан"), QStringLiteral("200.5")},
        {QStringLiteral("щепотка"), QStringLiteral("немного")},
        {QStringLiteral("Ложка"), QStringLiteral("10")},
    });
    const ImportPassResult check = run(30, rows, true);
    EXPECT_EQ(check.accepted, 3);
    EXPECT_EQ(firstCells(rows), (QStringList{QStringLiteral("мешок \"большой\""), QStringLiteral("ложка"), QStringLiteral("стакан")}));

    // The import continues with the vector the check has cut to three rows, the same sequence as
    // pressing check and then OK in a window.
    const ImportPassResult imported = run(30, rows, false);
    EXPECT_EQ(imported.accepted, 3);
    EXPECT_EQ(column(QStringLiteral("SELECT koef FROM ed_izmer WHERE ename=\"ложка\""), QStringLiteral("koef")),
              QStringList{QStringLiteral("15,5")});
    // The value was given with a point and reads back with a comma, so the cell was converted to a
    // number on the way in.
    EXPECT_EQ(column(QStringLiteral("SELECT koef FROM ed_izmer WHERE ename=\"стакан\""), QStringLiteral("koef")),
              QStringList{QStringLiteral("200,5")});
    // a second import of the same rows adds nothing
    std::vector<ImportRow> again = rowsOf({{QStringLiteral("мешок \"большой\""), QStringLiteral("1")}});
    // The coefficient differs from the stored one, 1 against 25000, yet the row is refused: the
    // name alone is the key. The lookup also has to find a name that contains quotes.
    EXPECT_EQ(run(30, again, false).accepted, 0);
}

TEST_F(ImportPasses, StoreBalancesLookUpProductAndUnitAndGoIntoTheChosenStore)
{
    database.exec({QStringLiteral("INSERT INTO products (pname) VALUES (\"Капуста белокочанная\")"),
                   QStringLiteral("INSERT INTO ed_izmer (ename, koef) VALUES (\"кочан\", 1500)")});
    const long long storeId = 7;
    // The first row names its product in another case and must still find it. The second names a
    // product that was not added above, and the third has a good product and unit but a text that
    // is no date, so one row of the three goes in.
    std::vector<ImportRow> rows = rowsOf({
        {QStringLiteral("капуста БЕЛОКОЧАННАЯ"), QStringLiteral("кочан"), QStringLiteral("2,5"), QStringLiteral("40,12"),
         QStringLiteral("01.03.2026"), QStringLiteral("10.01.2026")},
        {QStringLiteral("Ананас"), QStringLiteral("кочан"), QStringLiteral("1"), QStringLiteral("1"), QStringLiteral("01.03.2026"),
         QStringLiteral("10.01.2026")},
        {QStringLiteral("Капуста белокочанная"), QStringLiteral("кочан"), QStringLiteral("1"), QStringLiteral("1"),
         QStringLiteral("не дата"), QStringLiteral("10.01.2026")},
    });
    // The empty list means no selection. It has to be written out here to reach the store argument
    // after it.
    const ImportPassResult imported = run(19, rows, false, {}, storeId);
    EXPECT_EQ(imported.accepted, 1);
    const QString sql = QStringLiteral("SELECT storage.*, products.pname FROM storage INNER JOIN products ON storage.id_product=products.id "
                                       "WHERE products.pname=\"Капуста белокочанная\"");
    EXPECT_EQ(column(sql, QStringLiteral("IDSS")), QStringList{QStringLiteral("7")});
    EXPECT_EQ(column(sql, QStringLiteral("status")), QStringList{QStringLiteral("-1")});
    EXPECT_EQ(column(sql, QStringLiteral("quantity")), QStringList{QStringLiteral("2,5")});
    // Only the first ten characters, dd.mm.yyyy, are compared, so a time part after the date would
    // not matter.
    EXPECT_EQ(column(sql, QStringLiteral("date_realization")).value(0).left(10), QStringLiteral("01.03.2026"));
}

TEST_F(ImportPasses, TwoOrMoreSelectedRowsImportOnlyThoseOneSelectedImportsAll)
{
    const std::vector<QStringList> cells = {{QStringLiteral("Пн")}, {QStringLiteral("Вт")}, {QStringLiteral("Ср")}};
    std::vector<ImportRow> two = rowsOf(cells);
    // Selected indexes count from 0 in the vector, so 0 and 2 take "Пн" and "Ср" and leave "Вт"
    // out.
    EXPECT_EQ(run(31, two, false, {0, 2}).accepted, 2);
    EXPECT_EQ(column(QStringLiteral("SELECT dname FROM days ORDER BY dname"), QStringLiteral("dname")),
              (QStringList{QStringLiteral("Пн"), QStringLiteral("Ср")}));

    // The two days stored above would otherwise be refused as repeated keys, and the next run
    // could not accept three.
    database.exec({QStringLiteral("DELETE FROM days")});
    std::vector<ImportRow> one = rowsOf(cells);
    // One selected row counts as no selection, so the whole list is imported.
    EXPECT_EQ(run(31, one, false, {1}).accepted, 3);
    std::vector<ImportRow> none;
    EXPECT_EQ(run(31, none, true).accepted, 0);
}

TEST_F(ImportPasses, FoodNormsRejectUnknownProductsAndEaterTypes)
{
    database.exec({QStringLiteral("INSERT INTO products (pname) VALUES (\"Морковь\")"),
                   QStringLiteral("INSERT INTO type_eating (ename, shname, status) VALUES (\"Ясли\", \"я1\", True)")});
    // The fourth cell is matched with the short name of an eater type. The third row fails on its
    // product and the fourth on that short name.
    std::vector<ImportRow> rows = rowsOf({
        {QStringLiteral("Ясли"), QStringLiteral("Морковь"), QStringLiteral("20,5"), QStringLiteral("я1")},
        {QStringLiteral("Ясли"), QStringLiteral("Морковь"), QStringLiteral("20,5"), QStringLiteral("я1")},
        {QStringLiteral("Ясли"), QStringLiteral("Свекла"), QStringLiteral("10"), QStringLiteral("я1")},
        {QStringLiteral("Ясли"), QStringLiteral("Морковь"), QStringLiteral("10"), QStringLiteral("нет такого")},
    });
    const ImportPassResult imported = run(8, rows, false);
    EXPECT_EQ(imported.accepted, 2);   // two equal norms both go in: no key
    EXPECT_EQ(column(QStringLiteral("SELECT norm FROM norms WHERE gname=\"Ясли\""), QStringLiteral("norm")),
              (QStringList{QStringLiteral("20,5"), QStringLiteral("20,5")}));
}

TEST_F(ImportPasses, AnImportWithoutACheckStoresNothingOfARefusedRowAndSaysWhy)
{
    database.exec({QStringLiteral("INSERT INTO products (pname) VALUES (\"Свекла\")"),
                   QStringLiteral("INSERT INTO ed_izmer (ename, koef) VALUES (\"кг\", 1000)")});
    // The three rows share one product, so anything stored of a refused row would appear as a
    // further quantity in the last query.
    std::vector<ImportRow> rows = rowsOf({
        {QStringLiteral("Свекла"), QStringLiteral("кг"), QStringLiteral("2"), QStringLiteral("30"), QStringLiteral("01.03.2026"),
         QStringLiteral("10.01.2026")},
        {QStringLiteral("Свекла"), QStringLiteral("кг"), QStringLiteral("2"), QStringLiteral("30"), QStringLiteral("1 2"),
         QStringLiteral("10.01.2026")},
        {QStringLiteral("Свекла"), QStringLiteral("кг"), QString(), QStringLiteral("30"), QStringLiteral("01.03.2026"),
         QStringLiteral("10.01.2026")},
    });
    // Only this row gets a sheet row. Its refusal says 8, while the third row, left without one,
    // is reported by its place in the vector: index 2 gives row 3.
    rows[1].sheetRow = 8;
    const ImportPassResult imported = run(19, rows, false, {}, 1);
    EXPECT_EQ(imported.accepted, 1);
    // A fatal assertion, because the lines below index into the list.
    ASSERT_EQ(imported.refusals.size(), 2);
    // The message goes on after this text, so only its beginning is compared.
    EXPECT_TRUE(imported.refusals[0].startsWith(QStringLiteral("Строка 8, столбец \"Реализовать до\": \"1 2\" не является датой")))
        << imported.refusals[0].toStdString();
    EXPECT_EQ(imported.refusals[1], QStringLiteral("Строка 3, столбец \"Количество\": не заполнено."));
    EXPECT_EQ(column(QStringLiteral("SELECT quantity FROM storage WHERE id_product IN (SELECT id FROM products WHERE pname=\"Свекла\")"),
                     QStringLiteral("quantity")),
              QStringList{QStringLiteral("2")});
}
