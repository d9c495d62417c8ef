// "Отчет по детодням" made from the running program's menu on the shipped data with the sample
// documents, its period typed into the report parameter dialog, then printed to PDF by LibreOffice.
#include "OnAShippedDatabase.h"
#include "support/PaperCheck.h"
#include "support/ScriptedMessages.h"
#include "support/ShippedDatabase.h"
#include "support/TempDir.h"
#include "support/WhenModal.h"

#include "RunningProgram.h"
#include "data/common/AppState.h"
#include "data/common/OfficeHelpers.h"
#include "platform/core/Settings.h"
#include "platform/db/Database.h"
#include "platform/sheet/Workbook.h"
#include "platform/sheet/Worksheet.h"
#include "dialogs/ReportParameterDialog.h"
#include "logic/stock/ChildDayCost.h"
#include "logic/stock/ChildDays.h"
#include "platform/db/Recordset.h"
#include "store/ChildDayCostReport.h"

#include <QAction>
#include <QApplication>
#include <QDateEdit>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>

namespace {

// Checks the child-days report and the analysis of a child-day's cost from their trigger to the
// paper. Most tests answer the parameter dialog through a handler set up beforehand, trigger the
// menu item, find the saved workbook by title and period, reopen it and compare its cells; the
// plan tests call the print function directly. The expected figures come from the calculation
// functions run on the same open database or, for the draft day, from a query written here.
// Database rows a test needs are inserted or deleted before the calculation and the print, so that
// both see the same data. The workbook then goes to CheckPapers with the texts its paper must
// show.
class ChildDaysReportPrint : public OnAShippedDatabase {
protected:
};

}  // namespace

TEST_F(ChildDaysReportPrint, TheMenuItemPrintsTheEatersOfEachDayAndTheChildDays)
{
    RunningProgram program;
    MainWindow* main = program.main.data();
    ASSERT_NE(main, nullptr);
    // The period reaches three days to either side of the sample day, yet the table must hold one
    // day. The row search further down relies on this, since it looks for a single day line with
    // the totals right under it.
    const QDate from = ShippedDatabase::kSampleDay.addDays(-3);
    const QDate to = ShippedDatabase::kSampleDay.addDays(3);
    const ChildDaysTable table = ChildDaysOf(*appState().currentDatabase, from, to);
    ASSERT_EQ(table.days.size(), 1u);
    ASSERT_GT(table.total, 0);

    QAction* item = main->menuItem(QStringLiteral("mnuOtchDetodni"));
    ASSERT_TRUE(item->isEnabled());
    // The dialog's handler is set up before the item is triggered, because the dialog comes up
    // during the trigger and has to be answered there. The events are then processed so that what
    // the print left queued is done before the caller looks at the folder.
    const auto run = [&](const QDate& a, const QDate& b) {
        whenModal<ReportParameterDialog>([a, b](ReportParameterDialog* dialog) {
            dialog->periodFromDate->setDate(a);
            dialog->periodToDate->setDate(b);
            dialog->confirm();
        });
        item->trigger();
        QApplication::processEvents();
    };

    // A period without day menus says so and saves nothing.
    {
        ScriptedMessages msgs;
        msgs.expect(QStringLiteral("С 01.01.2025 по 31.01.2025 нет меню на день с количеством питающихся."));
        run(QDate(2025, 1, 1), QDate(2025, 1, 31));
        // The pattern carries no period, so a saved child-days report of whatever dates would fail
        // here. This check therefore has to stay ahead of the second print, which does leave such
        // a file.
        EXPECT_TRUE(QDir(DocumentsFolder()).entryList({QStringLiteral("Отчет по детодням*")}).isEmpty());
    }

    const QString name = QStringLiteral("Отчет по детодням с %1 по %2")
                             .arg(from.toString(QStringLiteral("dd.MM.yyyy")), to.toString(QStringLiteral("dd.MM.yyyy")));
    {
        ScriptedMessages msgs;
        // The expected text stops right after the period, and the file is later sought with a
        // wildcard, so the test does not fix what the program appends to the name.
        msgs.expect(QStringLiteral("Печатная форма отчета выполнена и сохранена в файле \"") + name);
        // The name was built with the earlier date first, so the message and the file match only
        // if the dates are put in order before the report is named.
        run(to, from);   // typed the wrong way round
    }
    const QStringList files = QDir(DocumentsFolder()).entryList({name + QStringLiteral("*.xlsx")});
    ASSERT_EQ(files.size(), 1);
    const QString file = QDir(DocumentsFolder()).absoluteFilePath(files.first());

    // The sheet holds the figures as numbers: the day's line and the child-days line.
    auto book = Workbook::open(file);
    ASSERT_TRUE(book);
    Worksheet& sheet = *book->activeSheet();
    // One column for the day, one for each eater type and one for the row's total. With three
    // types that makes five: the types stand in columns 2 to 4 and the total in 5, which is why
    // type i is read from column i + 2.
    const int columns = static_cast<int>(table.eaterTypes.size()) + 2;
    int dayRow = 0, totalRow = 0;
    for (int r = 1; r <= 10; ++r) {
        // A day line is known by numbers in both its first and its last column, the date being
        // stored as a number too. The totals line starts with a word and so cannot be taken for
        // one.
        if (sheet.value(r, 1).kind == CellValue::Number && sheet.value(r, columns).kind == CellValue::Number)
            dayRow = r;
        if (sheet.value(r, 1).text == QStringLiteral("Детодней"))
            totalRow = r;
    }
    ASSERT_GT(dayRow, 0);
    ASSERT_EQ(totalRow, dayRow + 1);
    for (size_t i = 0; i < table.eaterTypes.size(); ++i) {
        EXPECT_EQ(sheet.value(dayRow, static_cast<int>(i) + 2).number, table.days[0].eaters[i]);
        // The kind is compared as well as the value, so a total has to be stored as a number cell
        // and not as text that merely looks like one.
        EXPECT_EQ(sheet.value(totalRow, static_cast<int>(i) + 2).kind, CellValue::Number);
        EXPECT_EQ(sheet.value(totalRow, static_cast<int>(i) + 2).number, table.totals[i]);
    }
    EXPECT_EQ(sheet.value(totalRow, columns).number, table.total);

    Paper paper{file, {QStringLiteral("Отчет по детодням"), ShippedDatabase::kSampleDay.toString(QStringLiteral("dd.MM.yyyy")),
                       QStringLiteral("Детодней"), QString::number(table.total)}};
    for (const ChildDaysEaterType& type : table.eaterTypes)
        paper.mustShow << type.name;
    CheckPapers({paper}, dir.file(QStringLiteral("pdf")));
}

// "Анализ отклонения фактической себестоимости детодня от плана" over the sample day: the expense of
// the sample menu-requirement per child-day of each eater type, as the calculation gives it.
TEST_F(ChildDaysReportPrint, TheCostOfAChildDayIsPrintedAsTheCalculationGivesIt)
{
    RunningProgram program;
    MainWindow* main = program.main.data();
    ASSERT_NE(main, nullptr);
    db::Database& database = *appState().currentDatabase;
    const QDate day = ShippedDatabase::kSampleDay;
    const ChildDaysTable eaters = ChildDaysOf(database, day, day);
    ASSERT_FALSE(eaters.eaterTypes.empty());
    const long long type = eaters.eaterTypes.front().id;
    // A fixed plan for one eater type, inserted before the calculation and the print so that both
    // take it into account. The date literal reads the same whether the day or the month comes
    // first.
    database.execute(QStringLiteral("insert into PLSTOIM (id_type_eating, pldate, STOIM) values (%1, #01/01/2026#, 95.5)").arg(type));
    const ChildDayCostTable table = ChildDayCostOf(database, 0, day, day);
    ASSERT_GT(table.total.childDays, 0);
    ASSERT_GT(table.total.spent, 0);

    QAction* item = main->menuItem(QStringLiteral("mnuAnDD"));
    ASSERT_TRUE(item->isEnabled());
    // The single arg() call fills both places marked %1, so a day of 12.01.2026 gives "с
    // 12.01.2026 по 12.01.2026".
    const QString name = QStringLiteral("Анализ отклонения фактической себестоимости детодня от плана с %1 по %1")
                             .arg(day.toString(QStringLiteral("dd.MM.yyyy")));
    {
        ScriptedMessages msgs;
        msgs.expect(QStringLiteral("Печатная форма отчета выполнена и сохранена в файле \"") + name);
        whenModal<ReportParameterDialog>([day](ReportParameterDialog* dialog) {
            dialog->periodFromDate->setDate(day);
            dialog->periodToDate->setDate(day);
            dialog->confirm();
        });
        item->trigger();
        QApplication::processEvents();
    }
    const QStringList files = QDir(DocumentsFolder()).entryList({name + QStringLiteral("*.xlsx")});
    ASSERT_EQ(files.size(), 1);
    const QString file = QDir(DocumentsFolder()).absoluteFilePath(files.first());
    auto book = Workbook::open(file);
    ASSERT_TRUE(book);
    Worksheet& sheet = *book->activeSheet();
    Paper paper{file, {QStringLiteral("Стоимость детодня"), QStringLiteral("Итого")}};
    paper.sums << table.total.spent;
    bool planned = false;
    for (const ChildDayCostLine& line : table.lines) {
        bool found = false;
        // A row counts only when the name and the figures agree together, so another row with the
        // same name does not end the search. Columns 2 to 5 hold the child-days, the expense, the
        // actual cost and the planned cost. For a type without child-days only the name and the
        // expense are compared, there being nothing to divide the expense by.
        for (int r = 1; r <= 40 && !found; ++r)
            found = sheet.value(r, 1).text == line.eaterType && sheet.value(r, 3).kind == CellValue::Number
                    && std::abs(sheet.value(r, 3).number - line.spent) < 0.001
                    && (line.childDays == 0 || (sheet.value(r, 2).number == line.childDays
                                                && std::abs(sheet.value(r, 4).number - line.actual) < 0.001
                                                && std::abs(sheet.value(r, 5).number - line.planned) < 0.001));
        EXPECT_TRUE(found) << line.eaterType.toStdString();
        paper.mustShow << line.eaterType;
        // Shows that the inserted plan reached the calculation and was not just printed
        // consistently. The exact comparison works because 95.5 has an exact binary form.
        planned = planned || (line.eaterTypeId == type && line.planned == 95.5);
    }
    EXPECT_TRUE(planned);
    CheckPapers({paper}, dir.file(QStringLiteral("pdf")));
}

// Without a fixed planned cost the plan of a day is what its day menu costs one eater at the dishes'
// stored costs: the paper prints the plan, the fact and the deviation of each eater type, in all and for
// each day, on the kindergarten's and on the school's sample day.
static void expectPlanFactAndDeviationPerDay(const QDate& day)
{
    db::Database& database = *appState().currentDatabase;
    // The fixed plans go before the calculation and the print, so that in both the plan can only
    // come from the day menu.
    database.execute(QStringLiteral("delete from PLSTOIM"));
    const ChildDayCostTable table = ChildDayCostOf(database, 0, day, day);
    // A failed ASSERT leaves this helper only, not the test that called it; nothing follows the
    // call in either test, so nothing runs on with missing data.
    ASSERT_FALSE(table.days.empty());
    for (const ChildDayCostDayLine& line : table.days) {
        EXPECT_GT(line.planned, 0) << line.eaterType.toStdString();
        EXPECT_GT(line.actual, 0) << line.eaterType.toStdString();
    }
    QString file;
    {
        ScriptedMessages msgs;
        msgs.expect(QStringLiteral("Печатная форма отчета выполнена и сохранена в файле"));
        // Printed without the menu and the dialog; the call gives back the path of the file, so
        // the documents folder need not be searched.
        file = PrintChildDayCost(day, day);
    }
    auto book = Workbook::open(file);
    ASSERT_TRUE(book);
    const Worksheet& sheet = *book->activeSheet();
    Paper paper{file, {QStringLiteral("По дням и типам питающихся")}};
    for (const ChildDayCostDayLine& line : table.days) {
        // The label of a per-day line is the date, a space and the eater type. The period is a
        // single day, so the same date serves for every line.
        const QString name = day.toString(QStringLiteral("dd.MM.yyyy")) + QLatin1Char(' ') + line.eaterType;
        int row = 0;
        // Sheet rows count from 1, so 0 stands for "not found yet" and also ends the loop at the
        // first match.
        for (int r = 1; r <= sheet.lastUsedCell().first && row == 0; ++r)
            if (sheet.text(r, 1) == name)
                row = r;
        ASSERT_GT(row, 0) << name.toStdString();
        EXPECT_EQ(sheet.value(row, 2).number, line.eaters);
        EXPECT_NEAR(sheet.value(row, 4).number, line.actual, 0.001);
        EXPECT_NEAR(sheet.value(row, 5).number, line.planned, 0.001);
        // The deviation is the fact less the plan: 110.20 against 95.50 gives 14.70, and a cost
        // below the plan gives a negative number.
        EXPECT_NEAR(sheet.value(row, 6).number, line.actual - line.planned, 0.001);
        EXPECT_EQ(sheet.value(row, 7).kind, CellValue::Number);
        paper.mustShow << name;
    }
    // The eater types' lines carry their plan too.
    for (const ChildDayCostLine& line : table.lines)
        if (line.childDays > 0)
            EXPECT_GT(line.planned, 0) << line.eaterType.toStdString();
    // The kindergarten's and the school's test may run at once in two processes on the same sample day:
    // each converts its paper in a folder of its own.
    const QString suite = QString::fromLatin1(::testing::UnitTest::GetInstance()->current_test_info()->test_suite_name());
    CheckPapers({paper}, QStringLiteral(KORVEL_TEST_OUTPUT) + QStringLiteral("/child-day-cost/") + suite + QLatin1Char('-')
            + day.toString(QStringLiteral("yyyyMMdd")));
}

TEST_F(ChildDaysReportPrint, WithoutAFixedPlanTheDayMenuGivesThePlanOfEachDayAndEaterType)
{
    RunningProgram program;
    expectPlanFactAndDeviationPerDay(ShippedDatabase::kSampleDay);
}

namespace {
// A suite of its own, so that the same check runs on the school's database and its name keeps the
// converted paper in a separate folder.
class SchoolChildDaysReportPrint : public OnAShippedSchoolDatabase {};
}  // namespace

TEST_F(SchoolChildDaysReportPrint, WithoutAFixedPlanTheDayMenuGivesThePlanOfEachDayAndEaterType)
{
    RunningProgram program;
    db::Database& database = *appState().currentDatabase;
    // The school's day is taken from its earliest day menu instead of the shared constant. With no
    // day menus min() yields null, which is no valid date, and the next check stops the test.
    const QDate day = database.openRecordset(QStringLiteral("select min(ddate) from day_menu"))->value(0).toDate();
    ASSERT_TRUE(day.isValid());
    expectPlanFactAndDeviationPerDay(day);
}

namespace {

// A copy of the sample day menu dated `date`, saved with its eaters but not issued: its menu-requirement
// is "Не выполнен расход". Returns the copy's id.
long long draftDayMenu(db::Database& database, const QDate& date, const QString& number)
{
    // Reads the first cell of the first row without checking for the end: the queries passed to it
    // are plain min() or max() selections, which give one row even over an empty table.
    const auto value = [&](const QString& sql, const db::SqlParams& params = {}) {
        return database.openRecordset(sql, db::RecordsetType::Snapshot, params)->value(0).toLongLong();
    };
    const long long sample = value(QStringLiteral("select min(id) from day_menu"));
    database.execute(QStringLiteral("insert into day_menu (ddate, nom, id_type_menu, filtr, status) select ?, ?, id_type_menu, filtr, 0 "
                                    "from day_menu where id=?"),
                     {date, number, sample});
    // The new row's id is taken as the largest one, here and for the points and the requirement
    // below. This holds as long as ids grow and nothing else inserts between the two statements.
    const long long copy = value(QStringLiteral("select max(id) from day_menu"));
    QList<std::tuple<long long, long long, long long>> points;
    {
        // The points are read into a list and the recordset is released first, because the loop
        // below inserts into the same table.
        auto rs = database.openRecordset(QStringLiteral("select id, id_card_recipe, id_eating from day_menu_point where id_day_menu=? order by id"),
                                         db::RecordsetType::Snapshot, {sample});
        for (; !rs->eof(); rs->moveNext())
            points.append({rs->value(0).toLongLong(), rs->value(1).toLongLong(), rs->value(2).toLongLong()});
    }
    // Eaters hang on a point, not on the menu, so each copied point needs its new id before its
    // eaters can follow. If point 5 is copied as 40, the quantities of 5 are inserted again under
    // 40.
    for (const auto& [point, card, meal] : points) {
        database.execute(QStringLiteral("insert into day_menu_point (id_day_menu, id_card_recipe, id_eating) values (?, ?, ?)"),
                         {copy, card, meal});
        const long long line = value(QStringLiteral("select max(id) from day_menu_point"));
        database.execute(QStringLiteral("insert into quantity_eating (id_day_menu_point, id_type_eating, quantity) select ?, "
                                        "id_type_eating, quantity from quantity_eating where id_day_menu_point=?"),
                         {line, point});
    }
    // Its menu-requirement, saved and not carried out.
    database.execute(QStringLiteral("insert into menutr ([date], status, id_ex) values (?, 0, 0)"), {date});
    const long long requirement = value(QStringLiteral("select max(idm) from menutr"));
    // This link ties the unissued requirement to the copied menu; without it the copy would be a
    // day menu with no requirement at all.
    database.execute(QStringLiteral("insert into menutm (idm, id_day_menu) values (?, ?)"), {requirement, copy});
    return copy;
}

// Every text of the sheet, row by row.
QStringList sheetTexts(const Worksheet& sheet)
{
    QStringList texts;
    for (int r = 1; r <= sheet.lastUsedCell().first; ++r)
        for (int c = 1; c <= sheet.lastUsedCell().second; ++c)
            if (!sheet.text(r, c).isEmpty())
                texts << sheet.text(r, c);
    return texts;
}

}  // namespace

// A day menu saved beside the issued sample day whose menu-requirement is not carried out: both reports
// count the child-days of the issued day only (the draft's eaters would halve the cost of a child-day)
// and name the draft day under the table.
TEST_F(ChildDaysReportPrint, ADraftDayIsLeftOutOfBothReportsAndNamed)
{
    RunningProgram program;
    MainWindow* main = program.main.data();
    ASSERT_NE(main, nullptr);
    db::Database& database = *appState().currentDatabase;
    const QDate issued = ShippedDatabase::kSampleDay;
    // The next day, so that the printed period takes in both menus while their dates still tell
    // them apart.
    const QDate draft = issued.addDays(1);
    // The issued day's eaters, per eater type, as its day menu lists them.
    std::map<QString, long long> eaters;
    long long childDays = 0;
    {
        // Counts the eaters apart from the report's own calculation. The largest quantity over the
        // dishes is taken per type, since one child eats several of them: 20 at one dish and 18 at
        // another make 20, not 38. The range ends before the next day, so a time within the day
        // would still be included. Types without eaters are dropped, which also keeps the later
        // division by the count from meeting zero.
        auto rs = database.openRecordset(
            QStringLiteral("select t.shname, max(q.quantity) from day_menu as m, day_menu_point as p, quantity_eating as q, "
                           "type_eating as t where p.id_day_menu=m.id and q.id_day_menu_point=p.id and t.id=q.id_type_eating and "
                           "m.ddate>=? and m.ddate<? group by t.id, t.shname having max(q.quantity)>0"),
            db::RecordsetType::Snapshot, {issued, issued.addDays(1)});
        for (; !rs->eof(); rs->moveNext()) {
            eaters[rs->value(0).toString()] = rs->value(1).toLongLong();
            childDays += rs->value(1).toLongLong();
        }
    }
    ASSERT_GT(childDays, 0);
    draftDayMenu(database, draft, QStringLiteral("77"));
    // The copy took over the sample's quantities, so the draft is expected to be named with the
    // same number of eaters as the issued day.
    const QString named = QStringLiteral("Меню на день № 77 от %1 (питающихся %2)").arg(draft.toString(QStringLiteral("dd.MM.yyyy"))).arg(childDays);

    // Prints one report over both days and returns its path, or an empty string if no file was
    // found, which the callers check. The checks inside are EXPECT because ASSERT returns without
    // a value and cannot be used in a lambda that returns a string.
    const auto print = [&](const QString& menuItem, const QString& title) {
        const QString name = title + QStringLiteral(" с %1 по %2").arg(issued.toString(QStringLiteral("dd.MM.yyyy")),
                                                                      draft.toString(QStringLiteral("dd.MM.yyyy")));
        ScriptedMessages msgs;
        msgs.expect(QStringLiteral("Печатная форма отчета выполнена и сохранена в файле \"") + name);
        whenModal<ReportParameterDialog>([&](ReportParameterDialog* dialog) {
            dialog->periodFromDate->setDate(issued);
            dialog->periodToDate->setDate(draft);
            dialog->confirm();
        });
        QAction* item = main->menuItem(menuItem);
        EXPECT_TRUE(item->isEnabled());
        item->trigger();
        QApplication::processEvents();
        const QStringList files = QDir(DocumentsFolder()).entryList({name + QStringLiteral("*.xlsx")});
        EXPECT_EQ(files.size(), 1);
        return files.isEmpty() ? QString() : QDir(DocumentsFolder()).absoluteFilePath(files.first());
    };

    // "Отчет по детодням": the issued day's line only, its child-days, and the draft named.
    {
        const QString file = print(QStringLiteral("mnuOtchDetodni"), QStringLiteral("Отчет по детодням"));
        ASSERT_FALSE(file.isEmpty());
        auto book = Workbook::open(file);
        ASSERT_TRUE(book);
        const Worksheet& sheet = *book->activeSheet();
        int totalRow = 0, dayRows = 0;
        for (int r = 1; r <= sheet.lastUsedCell().first; ++r) {
            if (sheet.text(r, 1) == QStringLiteral("Детодней"))
                totalRow = r;
            if (sheet.value(r, 1).kind == CellValue::Number)
                ++dayRows;
        }
        ASSERT_GT(totalRow, 0);
        // The period covers two days with menus, so a second numeric first cell would mean the
        // draft had got a line of its own.
        EXPECT_EQ(dayRows, 1);
        const int columns = static_cast<int>(eaters.size()) + 2;
        EXPECT_EQ(sheet.value(totalRow, columns).number, childDays);
        EXPECT_TRUE(sheetTexts(sheet).contains(named)) << sheetTexts(sheet).join(QLatin1Char('|')).toStdString();
        CheckPapers({Paper{file, {QStringLiteral("Детодней"), QStringLiteral("Не учтены"), named}}}, dir.file(QStringLiteral("pdf-days")));
    }

    // The cost analysis: each type's child-days are the issued day's eaters, its cost per child-day what
    // the expense issued over them; the draft named.
    {
        const QString title = QStringLiteral("Анализ отклонения фактической себестоимости детодня от плана");
        const QString file = print(QStringLiteral("mnuAnDD"), title);
        ASSERT_FALSE(file.isEmpty());
        auto book = Workbook::open(file);
        ASSERT_TRUE(book);
        const Worksheet& sheet = *book->activeSheet();
        for (const auto& [type, count] : eaters) {
            int row = 0;
            for (int r = 1; r <= sheet.lastUsedCell().first && row == 0; ++r)
                if (sheet.text(r, 1) == type)
                    row = r;
            ASSERT_GT(row, 0) << type.toStdString();
            EXPECT_EQ(sheet.value(row, 2).number, count) << type.toStdString();
            const double spent = sheet.value(row, 3).number;
            EXPECT_GT(spent, 0) << type.toStdString();
            // The cost is rounded to two decimals the way the sheet is expected to hold it:
            // 1234.50 over 40 child-days is 30.8625, which becomes 3086.25, then 3086, then 30.86.
            EXPECT_NEAR(sheet.value(row, 4).number, std::round(spent / count * 100) / 100, 0.001) << type.toStdString();
        }
        int total = 0;
        for (int r = 1; r <= sheet.lastUsedCell().first && total == 0; ++r)
            if (sheet.text(r, 1) == QStringLiteral("Итого"))
                total = r;
        ASSERT_GT(total, 0);
        EXPECT_EQ(sheet.value(total, 2).number, childDays);
        // No line of the draft day among the days.
        const QString draftLine = draft.toString(QStringLiteral("dd.MM.yyyy")) + QLatin1Char(' ');
        // Only texts that begin with the draft's date and a space are refused, which is how a
        // per-day line starts. The note naming the draft holds the same date further on, so it
        // does not trip this check and is required right after.
        for (const QString& text : sheetTexts(sheet))
            EXPECT_FALSE(text.startsWith(draftLine)) << text.toStdString();
        EXPECT_TRUE(sheetTexts(sheet).contains(named));
    }
}
