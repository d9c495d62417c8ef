// The papers of a day the store covers only in part, printed from the menu-requirement window of the
// running program on the shipped database: each figure a paper gives as issued and each total is what
// the day's expense issued (net: the net share of it), never more than left the store.
#include "OnAShippedDatabase.h"
#include "support/ScriptedMessages.h"
#include "support/ShortDay.h"
#include "support/WhenModal.h"

#include "RunningProgram.h"
#include "SampleMenuRequirement.h"
#include "data/common/AppState.h"
#include "data/common/OfficeHelpers.h"
#include "lists/ListWindowWidget.h"
#include "logic/stock/menureq/MenuRequirementWork.h"
#include "menus/MenuReqWindow.h"
#include "platform/controls/ListViewControl.h"
#include "platform/db/Database.h"
#include "platform/db/Recordset.h"
#include "platform/sheet/Workbook.h"
#include "platform/sheet/Worksheet.h"
#include "printing/menureq/MenuReqPrintParametersDialog.h"

#include <QAction>
#include <QApplication>
#include <QDateEdit>
#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QToolButton>
#include <algorithm>
#include <gtest/gtest.h>

namespace {

class IssuedPapers : public OnAShippedDatabase {};

// A line's share of what was given is cut to the thousandth: a product's figure of a few lines lies
// under the exact share by less than this.
constexpr double kCut = 0.01;

// What one product's need and issue come to over the eater types a paper counts.
struct ProductIssue {
    double grossNeed = 0, netNeed = 0;   // the menu-requirement's lines
    double given = 0, cost = 0;          // the expense
    // Per type: the gross need up to what was given, and the net need times the part of the gross need given.
    double grossShare = 0, netShare = 0;
};

// Per product name: the saved lines' need and what the expense gave, over the children's types
// (`childrenOnly`) or every type.
QHash<QString, ProductIssue> IssueOfTheDay(db::Database& database, long long saved, bool childrenOnly)
{
    struct PerType {
        double gross = 0, net = 0, given = 0, cost = 0;
    };
    QHash<QPair<QString, long long>, PerType> perType;
    const QString types = childrenOnly ? QStringLiteral(" and t.pes=0") : QString();
    for (auto rs = database.openRecordset(QStringLiteral("select p.pname, m.id_type_eating, sum(m.kolv), sum(m.kolNv) from menutr_point as m, "
                                                         "products as p, type_eating as t where m.idm=%1 and p.id=m.id_product and "
                                                         "t.id=m.id_type_eating%2 group by p.pname, m.id_type_eating").arg(saved).arg(types));
         !rs->eof(); rs->moveNext()) {
        PerType& t = perType[{rs->value(0).toString().simplified(), rs->value(1).toLongLong()}];
        t.gross += rs->value(2).toDouble();
        t.net += rs->value(3).toDouble();
    }
    for (auto rs = database.openRecordset(QStringLiteral("select p.pname, x.id_type_eating, sum(x.quantity*e.koef/e2.koef), sum(x.quantity*s.cost) "
                                                         "from menutr as m, expense as x, storage as s, ed_izmer as e, products as p, "
                                                         "ed_izmer as e2, type_eating as t where m.idm=%1 and x.id_expence_docum=m.id_ex and "
                                                         "s.id=x.id_storage and e.id=s.id_ed_izmer and p.id=s.id_product and e2.id=p.id_ed_izmer "
                                                         "and t.id=x.id_type_eating%2 group by p.pname, x.id_type_eating").arg(saved).arg(types));
         !rs->eof(); rs->moveNext()) {
        PerType& t = perType[{rs->value(0).toString().simplified(), rs->value(1).toLongLong()}];
        t.given += rs->value(2).toDouble();
        t.cost += rs->value(3).toDouble();
    }
    QHash<QString, ProductIssue> products;
    for (auto it = perType.cbegin(); it != perType.cend(); ++it) {
        ProductIssue& p = products[it.key().first];
        const PerType& t = it.value();
        p.grossNeed += t.gross;
        p.netNeed += t.net;
        p.given += t.given;
        p.cost += t.cost;
        p.grossShare += std::min(t.gross, t.given);
        p.netShare += t.gross > 0 ? t.net * std::min(1.0, t.given / t.gross) : t.net;
    }
    return products;
}

// The newest workbook in "Документы" whose name begins with `start`.
QString SavedPrint(const QString& start)
{
    const QFileInfoList files = QDir(DocumentsFolder()).entryInfoList({start + QStringLiteral("*.xlsx")}, QDir::Files, QDir::Time);
    return files.isEmpty() ? QString() : files.first().absoluteFilePath();
}

// The column of the first cell whose text begins with `caption`; 0 when none.
int CaptionColumn(const Worksheet& sheet, const QString& caption)
{
    const auto [rows, cols] = sheet.lastUsedCell();
    for (int r = 1; r <= std::min(rows, 60); ++r)
        for (int c = 1; c <= cols; ++c)
            if (sheet.text(r, c).simplified().startsWith(caption))
                return c;
    return 0;
}

// Each product's figure in column `column`: in the row of its name or, where a product has two rows
// (one eater and all eaters), in the second.
QHash<QString, double> ProductFigures(const Worksheet& sheet, const QStringList& products, int column)
{
    QHash<QString, double> figures;
    const auto [rows, cols] = sheet.lastUsedCell();
    for (int r = 1; r <= rows; ++r)
        for (int c = 1; c <= std::min(cols, 9); ++c) {
            const QString name = sheet.text(r, c).simplified();
            if (!products.contains(name) || figures.contains(name))
                continue;
            if (sheet.value(r + 1, column).kind == CellValue::Number && sheet.text(r + 1, c).isEmpty())
                figures.insert(name, sheet.value(r + 1, column).number);
            else if (sheet.value(r, column).kind == CellValue::Number)
                figures.insert(name, sheet.value(r, column).number);
        }
    return figures;
}

// The figure right of the first cell that reads `label`; -1 when there is none.
double FigureRightOf(const Worksheet& sheet, const QString& label)
{
    const auto [rows, cols] = sheet.lastUsedCell();
    for (int r = 1; r <= rows; ++r)
        for (int c = 1; c <= cols; ++c)
            if (sheet.text(r, c).simplified() == label) {
                double figure = -1;
                for (int k = c + 1; k <= cols; ++k)
                    if (sheet.value(r, k).kind == CellValue::Number)
                        figure = sheet.value(r, k).number;
                return figure;
            }
    return -1;
}

}  // namespace

TEST_F(IssuedPapers, ADayTheStoreCoversInPartPrintsWhatTheExpenseIssued)
{
    RunningProgram program;
    MainWindow* main = program.main.data();
    ASSERT_NE(main, nullptr);
    db::Database& database = *appState().currentDatabase;
    const long long dayMenu = database.openRecordset(QStringLiteral("select min(id) from day_menu"))->value(0).toLongLong();
    const long long saved = database.openRecordset(QStringLiteral("select idm from menutm where id_day_menu=%1").arg(dayMenu))->value(0).toLongLong();
    ASSERT_GT(saved, 0);

    // The sample day fed to 400 eaters of each type and issued anew into its expense, as its approval
    // does: the store holds only part of what the day now needs.
    {
        const MenuRequirementWork::IssueResult issued = IssueTheDayToMoreEaters(database, dayMenu, saved, 400);
        ASSERT_EQ(issued.savedId, saved);
        ASSERT_TRUE(issued.overdrawn);
    }
    const QHash<QString, ProductIssue> all = IssueOfTheDay(database, saved, false);
    const QHash<QString, ProductIssue> children = IssueOfTheDay(database, saved, true);
    const QStringList products = all.keys();
    double expense = 0, childrenExpense = 0;
    int short_ = 0;
    for (const ProductIssue& p : all) {
        expense += p.cost;
        if (p.given < p.grossNeed - 1e-6)
            ++short_;
    }
    for (const ProductIssue& p : children)
        childrenExpense += p.cost;
    ASSERT_GT(short_, 0);
    ASSERT_GT(expense, 0);

    MenuReqWindow* window = OpenTheSampleMenuRequirement(*main);
    ASSERT_NE(window, nullptr);
    ASSERT_EQ(window->savedId(), saved);

    const auto print = [&](const std::function<void()>& command, const QString& start) {
        ScriptedMessages msgs;
        msgs.refuseUnexpected().answerBeyondScript(QStringLiteral("Печатная форма меню"), MsgAnswer::Ok);
        command();
        QApplication::processEvents();
        return SavedPrint(start);
    };
    const auto item = [&](const char* key) {
        return [window, key] {
            QAction* a = window->printMenu()->findChild<QAction*>(QString::fromLatin1(key));
            ASSERT_NE(a, nullptr);
            a->trigger();
        };
    };
    const auto button = [window] { window->findChild<QToolButton*>(QStringLiteral("Den"))->click(); };

    // Form No. 299 and form OKUD 0504202, each by «Печать» (net) and by the gross item of the arrow menu.
    struct Statutory {
        int schab;
        bool gross;
        const char* file;
        const char* issuedCaption;
        bool childrenOnly;
    };
    for (const Statutory& s : {Statutory{1, false, "Меню-требование (форма № 299, нетто)", "Фактически выдано продуктов питания на детей", true},
                               Statutory{1, true, "Меню-требование (форма № 299, брутто)", "Фактически выдано продуктов питания на детей", true},
                               Statutory{2, false, "Меню-требование (ОКУД 0504202, нетто)", "Всего выдано (количество)", false},
                               Statutory{2, true, "Меню-требование (ОКУД 0504202, брутто)", "Всего выдано (количество)", false}}) {
        SCOPED_TRACE(s.file);
        database.execute(QStringLiteral("update INF set schab=%1").arg(s.schab));
        if (s.schab == 2)
            whenModal<menureqprint::MenuReqPrintParametersDialog>([](menureqprint::MenuReqPrintParametersDialog* d) { d->saveSettings(); });
        const QString file = print(s.gross ? item("keyDenBrut") : std::function<void()>(button), QString::fromUtf8(s.file));
        ASSERT_FALSE(file.isEmpty());
        auto book = Workbook::open(file);
        ASSERT_TRUE(book);
        const Worksheet& sheet = *book->activeSheet();
        const QHash<QString, ProductIssue>& counted = s.childrenOnly ? children : all;
        const int column = CaptionColumn(sheet, QString::fromUtf8(s.issuedCaption));
        ASSERT_GT(column, 0);
        const QHash<QString, double> figures = ProductFigures(sheet, products, column);
        EXPECT_EQ(figures.size(), products.size());
        for (auto it = figures.cbegin(); it != figures.cend(); ++it) {
            const ProductIssue& p = counted.value(it.key());
            // What the expense gave, on the net form as on the gross: the column says what left the store.
            EXPECT_NEAR(it.value(), p.given, kCut) << it.key().toStdString();
            EXPECT_LE(it.value(), p.given + 1e-6) << it.key().toStdString();
        }
        const double total = FigureRightOf(sheet, QStringLiteral("Итого"));
        const double expected = s.childrenOnly ? childrenExpense : expense;
        EXPECT_NEAR(total, expected, std::max(0.01, expected * 1e-4));
        if (s.schab == 1)
            EXPECT_NEAR(FigureRightOf(sheet, QStringLiteral("Итого по меню-требованию на сумму, руб.")), total, 0.005);
    }

    // The requisition and the menu on form N 3-ОПит, net and gross: every quantity at most what was
    // given, their sums the expense's.
    struct DayForm {
        const char* key;
        const char* file;
        bool gross;
        const char* allCaption;
    };
    for (const DayForm& f : {DayForm{"keyTreb", "Требование на выдачу продуктов на", true, "Всего к выдаче"},
                             DayForm{"keyMTopit", "Меню по форме 3-ОПит (нетто)", false, nullptr},
                             DayForm{"keyMTopitBrut", "Меню по форме 3-ОПит (брутто)", true, nullptr}}) {
        SCOPED_TRACE(f.key);
        const QString file = print(item(f.key), QString::fromUtf8(f.file));
        ASSERT_FALSE(file.isEmpty());
        auto book = Workbook::open(file);
        ASSERT_TRUE(book);
        const Worksheet& sheet = *book->activeSheet();
        EXPECT_NEAR(FigureRightOf(sheet, QStringLiteral("Итого")), expense, 0.01);
        if (f.allCaption) {
            const QHash<QString, double> figures = ProductFigures(sheet, products, CaptionColumn(sheet, QString::fromUtf8(f.allCaption)));
            EXPECT_EQ(figures.size(), products.size());
            for (auto it = figures.cbegin(); it != figures.cend(); ++it)
                EXPECT_NEAR(it.value(), f.gross ? all.value(it.key()).given : all.value(it.key()).netShare, kCut) << it.key().toStdString();
            continue;
        }
        // The menu by dishes: a product's quantities of all its dishes add up to what was given at most.
        const int allColumn = CaptionColumn(sheet, QStringLiteral("Всего"));
        ASSERT_GT(allColumn, 0);
        QHash<QString, double> dishesTake;
        const auto [rows, cols] = sheet.lastUsedCell();
        for (int r = 1; r <= rows; ++r)
            if (const QString name = sheet.text(r, 1).simplified(); all.contains(name) && sheet.value(r, allColumn).kind == CellValue::Number)
                dishesTake[name] += sheet.value(r, allColumn).number;
        EXPECT_EQ(dishesTake.size(), products.size());
        for (auto it = dishesTake.cbegin(); it != dishesTake.cend(); ++it) {
            const ProductIssue& p = all.value(it.key());
            EXPECT_LE(it.value(), p.given + 1e-6) << it.key().toStdString();
            EXPECT_NEAR(it.value(), f.gross ? p.grossShare : p.netShare, kCut) << it.key().toStdString();
        }
    }

    // The cook's form, net and gross: each product's figure for every eater type is what was given at most.
    for (const auto& [key, gross] : {std::pair{"keyPrintPovar", false}, std::pair{"keyPrintPovarBrut", true}}) {
        SCOPED_TRACE(key);
        const QString file = print(item(key), QStringLiteral("Меню-требование для повара (") + (gross ? QStringLiteral("брутто") : QStringLiteral("нетто")));
        ASSERT_FALSE(file.isEmpty());
        auto book = Workbook::open(file);
        ASSERT_TRUE(book);
        const Worksheet& sheet = *book->activeSheet();
        const int allColumn = [&] {
            int c = 0;
            const auto [rows, cols] = sheet.lastUsedCell();
            for (int r = 1; r <= std::min(rows, 40) && c == 0; ++r)
                for (int k = 1; k <= cols; ++k)
                    if (sheet.text(r, k).simplified() == QStringLiteral("Всего"))
                        c = k;
            return c;
        }();
        ASSERT_GT(allColumn, 0);
        const QHash<QString, double> figures = ProductFigures(sheet, products, allColumn);
        EXPECT_EQ(figures.size(), products.size());
        for (auto it = figures.cbegin(); it != figures.cend(); ++it) {
            const ProductIssue& p = all.value(it.key());
            EXPECT_LE(it.value(), p.given + 1e-6) << it.key().toStdString();
            EXPECT_NEAR(it.value(), gross ? p.grossShare : p.netShare, kCut) << it.key().toStdString();
        }
    }
    CloseWindow(window);
}

// Form No. 299 and form OKUD 0504202 print as the plan of one person's day the fixed planned cost valid
// on the day, 0 for a type that has none, as the general form does.
TEST_F(IssuedPapers, TheStatutoryFormsPlanIsTheFixedPlannedCostValidOnTheDay)
{
    RunningProgram program;
    MainWindow* main = program.main.data();
    ASSERT_NE(main, nullptr);
    db::Database& database = *appState().currentDatabase;
    const long long dayMenu = database.openRecordset(QStringLiteral("select min(id) from day_menu"))->value(0).toLongLong();
    const QDate day = database.openRecordset(QStringLiteral("select ddate from day_menu where id=%1").arg(dayMenu))->value(0).toDate();
    std::vector<std::pair<long long, QString>> types;
    for (auto rs = database.openRecordset(QStringLiteral("select distinct t.id, t.shname, t.pes from quantity_eating as q, day_menu_point as d, "
                                                         "type_eating as t where q.id_day_menu_point=d.id and d.id_day_menu=%1 and "
                                                         "t.id=q.id_type_eating and q.quantity>0 and t.pes=0 order by t.id").arg(dayMenu));
         !rs->eof(); rs->moveNext())
        types.push_back({rs->value(0).toLongLong(), rs->value(1).toString().simplified()});
    ASSERT_GE(types.size(), 2u);
    // The planned prices would price the others' rations: they are not the plan.
    ASSERT_GT(database.openRecordset(QStringLiteral("select count(*) from products where plpris>0"))->value(0).toInt(), 0);
    // The first type: 87,45 from a month before the day, 99,00 only from the day after. The others: none.
    database.execute(QStringLiteral("delete from plstoim"));
    database.execute(QStringLiteral("insert into plstoim (id_type_eating, pldate, stoim) values (?, ?, 87.45)"), {types[0].first, day.addMonths(-1)});
    database.execute(QStringLiteral("insert into plstoim (id_type_eating, pldate, stoim) values (?, ?, 99)"), {types[0].first, day.addDays(1)});

    MenuReqWindow* window = OpenTheSampleMenuRequirement(*main);
    ASSERT_NE(window, nullptr);
    for (const auto& [schab, file] : {std::pair{1, "Меню-требование (форма № 299, нетто)"}, std::pair{2, "Меню-требование (ОКУД 0504202, нетто)"}}) {
        SCOPED_TRACE(file);
        database.execute(QStringLiteral("update INF set schab=%1").arg(schab));
        if (schab == 2)
            whenModal<menureqprint::MenuReqPrintParametersDialog>([](menureqprint::MenuReqPrintParametersDialog* d) { d->saveSettings(); });
        {
            ScriptedMessages msgs;
            msgs.refuseUnexpected().answerBeyondScript(QStringLiteral("Печатная форма меню"), MsgAnswer::Ok);
            window->findChild<QToolButton*>(QStringLiteral("Den"))->click();
            QApplication::processEvents();
        }
        const QString printed = SavedPrint(QString::fromUtf8(file));
        ASSERT_FALSE(printed.isEmpty());
        auto book = Workbook::open(printed);
        ASSERT_TRUE(book);
        const Worksheet& sheet = *book->activeSheet();
        const int planned = CaptionColumn(sheet, QStringLiteral("Плановая стоимость на 1 чел."));
        ASSERT_GT(planned, 0);
        int captionRow = 0;
        for (int r = 1; r <= 30 && captionRow == 0; ++r)
            if (sheet.text(r, planned).simplified().startsWith(QStringLiteral("Плановая стоимость на 1 чел.")))
                captionRow = r;
        // Each type's row of the eater-type block under the caption.
        for (size_t i = 0; i < types.size(); ++i) {
            SCOPED_TRACE(types[i].second.toStdString());
            int row = 0;
            for (int r = captionRow + 1; r <= captionRow + 15 && row == 0; ++r)
                for (int c = 1; c < planned; ++c)
                    if (sheet.text(r, c).simplified() == types[i].second)
                        row = r;
            ASSERT_GT(row, 0);
            EXPECT_EQ(sheet.value(row, planned).kind, CellValue::Number);
            EXPECT_NEAR(sheet.value(row, planned).toNumber(), i == 0 ? 87.45 : 0.0, 0.0001);
        }
    }
    CloseWindow(window);
}
