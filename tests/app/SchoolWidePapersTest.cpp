// The wide papers of a school, whose six eater types make every table wider than a kindergarten's: the
// dish and tech card lists open on the database's own institution kind, the tech card and the parents'
// menu read page by page with the names on every page and the approval on the first.
#include "OnAShippedDatabase.h"
#include "support/PaperCheck.h"
#include "support/PdfText.h"
#include "support/ScriptedMessages.h"

#include "RunningProgram.h"
#include "data/common/AppState.h"
#include "lists/ListWindowWidget.h"
#include "logic/forms/menureq/DayMenuForms.h"
#include "logic/forms/menureq/MenuReqPrintFrame.h"
#include "logic/lists/ListFilters.h"
#include "logic/lists/ListWindow.h"
#include "data/common/WindowCodes.h"
#include "platform/core/Settings.h"
#include "platform/controls/ListViewControl.h"
#include "platform/db/Database.h"
#include "platform/db/Recordset.h"
#include "printing/lists/KitchenCardPrints.h"
#include "shell/MainWindow.h"

#include <QAction>
#include <QDir>
#include <QRegularExpression>
#include "platform/sheet/Workbook.h"
#include "platform/sheet/Worksheet.h"
#include <QFileInfo>
#include "data/common/OfficeHelpers.h"
#include <QApplication>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <gtest/gtest.h>

namespace {

class SchoolWidePapers : public OnAShippedSchoolDatabase {};
class KindergartenWidePapers : public OnAShippedDatabase {};

ListWindowWidget* openList(MainWindow& main, const QString& menuItem)
{
    main.menuItem(menuItem)->trigger();
    QApplication::processEvents();
    QMdiSubWindow* sub = main.mdiArea()->activeSubWindow();
    return sub ? qobject_cast<ListWindowWidget*>(sub->widget()) : nullptr;
}

// The dishes and tech cards lists open filtered to the database's institution kind (0 a kindergarten):
// as on a first start, with no kind chosen in them before, and after a choice of the other kind made on
// another database (the choice is kept per user), which this database feeds no one of.
void expectListsOnTheKind(int kind)
{
    for (const QString& saved : {QString(), QString::number(1 - kind)}) {
        SCOPED_TRACE(saved.toStdString());
        for (const int code : {KindDishes, KindTechCards})
            SaveSetting(QStringLiteral("User"), SavedSecondChoiceKey(code), saved);
        RunningProgram program;
        MainWindow* main = program.main.data();
        ASSERT_NE(main, nullptr);
        for (const char* item : {"mnuCards1", "mnuCards2"}) {
            SCOPED_TRACE(item);
            ListWindowWidget* list = openList(*main, QString::fromLatin1(item));
            ASSERT_NE(list, nullptr);
            EXPECT_EQ(list->filterKey(1).value_or(-1), kind);
            EXPECT_GT(list->masterList().rowCount(), 0);
            list->close();
            QApplication::processEvents();
        }
    }
}

}  // namespace

TEST_F(SchoolWidePapers, TheDishListsOpenOnTheSchoolsOwnKind)
{
    expectListsOnTheKind(1);
}

TEST_F(KindergartenWidePapers, TheDishListsOpenOnTheKindergartensOwnKind)
{
    expectListsOnTheKind(0);
}

namespace {

// The tech card of the sample day's dish with the most products and the parents' menu of the sample day
// (with and without the prices of a portion), in the form of the database's institution kind. The tech
// card stands one page across: the approval, the title, every product and every eater type's portion on
// its first page, the type at 8 points at least, only the technology running on to a page below. The
// menu: the title on the first page, the column header and the dishes' names on every page, each eater
// type's columns whole on one page, nothing cut at the page's edge.
void expectTheWidePapersReadPageByPage(bool school)
{
    RunningProgram program;
    db::Database& database = *appState().currentDatabase;
    const long long card = database.openRecordset(QStringLiteral("select top 1 r.id_card_recipes, count(*) from recipes as r, day_menu_point as p "
                                                                 "where p.id_card_recipe=r.id_card_recipes and r.iscard=0 group by r.id_card_recipes "
                                                                 "order by count(*) desc, r.id_card_recipes"))
                                   ->value(0).toLongLong();
    ASSERT_GT(card, 0);
    QStringList products;
    for (auto rs = database.openRecordset(QStringLiteral("select p.pname from recipes as r, products as p where p.id=r.id_product and r.iscard=0 "
                                                         "and r.iscomment=0 and r.id_card_recipes=%1").arg(card));
         !rs->eof(); rs->moveNext())
        products << rs->value(0).toString().trimmed();
    QStringList eaterTypes;
    for (auto rs = database.openRecordset(QStringLiteral("select distinct t.shname from type_eating as t, output as o where o.id_type_eating=t.id "
                                                         "and t.status=true and t.tip=%1 and o.id_card_recipe=%2").arg(school ? 1 : 0).arg(card));
         !rs->eof(); rs->moveNext())
        eaterTypes << rs->value(0).toString().trimmed();
    ASSERT_GE(eaterTypes.size(), school ? 6 : 2);
    {
        ScriptedMessages msgs;
        msgs.expect(QStringLiteral("Печатная форма технологической карты выполнена и сохранена в файле"));
        PrintTechCardsOf({card}, TechCardFormFor(school, 4));
    }
    const QFileInfoList cards = QDir(DocumentsFolder()).entryInfoList({QStringLiteral("Технологическая карта*.xlsx")}, QDir::Files, QDir::Time);
    ASSERT_FALSE(cards.isEmpty());
    const QString techCard = cards.first().absoluteFilePath();
    {
        auto book = Workbook::open(techCard);
        ASSERT_TRUE(book);
        EXPECT_TRUE(book->activeSheet()->columnBreaks().isEmpty());
        EXPECT_TRUE(book->activeSheet()->pageSetup().value_or(SheetPageSetup{}).fitToWidth);
    }
    QList<Paper> papers{Paper{techCard, products + eaterTypes, 2}};

    QList<FormPaper> forms;
    const long long dayMenu = database.openRecordset(QStringLiteral("select min(id) from day_menu"))->value(0).toLongLong();
    const long long saved = database.openRecordset(QStringLiteral("select idm from menutm where id_day_menu=%1").arg(dayMenu))->value(0).toLongLong();
    ASSERT_GT(saved, 0);
    QStringList dishes;
    for (auto rs = database.openRecordset(QStringLiteral("select distinct c.cname from card_recipes as c, day_menu_point as p where "
                                                         "c.id=p.id_card_recipe and p.id_day_menu=%1").arg(dayMenu));
         !rs->eof(); rs->moveNext())
        dishes << rs->value(0).toString().trimmed();
    // The menu's lines, a meal's name or a dish each, some 20 a page down; with the price of a portion
    // four eater types' columns a page across.
    const int meals = database.openRecordset(QStringLiteral("select count(*) from (select distinct id_eating from day_menu_point where id_day_menu=%1)")
                                                 .arg(dayMenu))->value(0).toInt();
    const int fed = database.openRecordset(QStringLiteral("select count(*) from (select distinct q.id_type_eating from quantity_eating as q, "
                                                          "day_menu_point as p where q.id_day_menu_point=p.id and q.quantity>0 and p.id_day_menu=%1)")
                                               .arg(dayMenu))->value(0).toInt();
    const int pagesDown = (static_cast<int>(dishes.size()) + meals + 19) / 20;
    for (const bool costing : {false, true}) {
        ScriptedMessages msgs;
        msgs.expect(QStringLiteral("Печатная форма меню выполнена и сохранена в файле"));
        const QString file = menureqprint::PrintDayMenuForm(menureqprint::PrintDocumentOf(dayMenu, saved, 0),
                                                            menureqprint::DayMenuForm::Menu, costing, false);
        ASSERT_FALSE(file.isEmpty());
        // The parents' menu of the sample day stands on one page; with the price of a portion a school's
        // six eater types run on to a second page across.
        forms << FormPaper{file, costing ? QStringLiteral("Меню с калькуляцией") : QStringLiteral("Меню"), {},
                           QStringLiteral("Прием пищи, блюдо"), dishes, std::nullopt, pagesDown * (costing ? (fed + 3) / 4 : 1)};
        papers << Paper{file, dishes, forms.last().maxPages};
        papers.last().onEveryPage = QStringLiteral("Прием пищи, блюдо");
    }
    const QString out = QStringLiteral(KORVEL_TEST_OUTPUT) + QStringLiteral("/wide-papers/") +
                        (school ? QStringLiteral("school") : QStringLiteral("kindergarten"));
    QDir(out).removeRecursively();
    CheckPapers(papers, out, forms);
    // The tech card's first page holds its approval, its title and its whole recipe table.
    const PdfText pdf = PdfText::load(out + QLatin1Char('/') + QFileInfo(techCard).completeBaseName() + QStringLiteral(".pdf"));
    ASSERT_TRUE(pdf.read);
    ASSERT_FALSE(pdf.pages.isEmpty());
    static const QRegularExpression space(QStringLiteral("\\s+"));
    const QString first = QString(pdf.pages.first()).remove(space);
    for (const QString& text : QStringList{QStringLiteral("УТВЕРЖДАЮ"), QStringLiteral("Технологическая карта №"), QStringLiteral("Наименование продукта")} +
                                   products + eaterTypes)
        EXPECT_TRUE(first.contains(QString(text).remove(space))) << "page 1: " << text.toStdString();
    EXPECT_TRUE(pdf.cut.isEmpty()) << pdf.cut.join(QStringLiteral("; ")).toStdString();
    // Every page that shows rows of the composition table shows its head: the table's rows are named by
    // their outputs in column A under the head that names the figures.
    QStringList compositionRows;
    {
        auto book = Workbook::open(techCard);
        ASSERT_TRUE(book);
        const Worksheet& sheet = *book->activeSheet();
        int r = 1;
        while (r <= sheet.lastUsedCell().first && sheet.text(r, 3) != QStringLiteral("Белки, г"))
            ++r;
        ASSERT_LE(r, sheet.lastUsedCell().first);
        // A copy of the head where a page begins inside the table is passed over.
        for (++r; r <= sheet.lastUsedCell().first && (sheet.value(r, 3).kind == CellValue::Number || sheet.text(r, 3) == QStringLiteral("Белки, г")); ++r)
            if (sheet.value(r, 3).kind == CellValue::Number)
                compositionRows << sheet.text(r, 1);
    }
    ASSERT_EQ(compositionRows.size(), eaterTypes.size() + 1);
    for (int page = 0; page < pdf.pages.size(); ++page) {
        const QString text = QString(pdf.pages[page]).remove(space);
        // "100 г" stands in the recipe's head as well; an eater type's row is named by the type and its output.
        for (const QString& row : compositionRows)
            if (row.contains(QStringLiteral(", ")) && text.contains(QString(row).remove(space))) {
                EXPECT_TRUE(text.contains(QStringLiteral("Белки,г"))) << "page " << page + 1 << " shows «" << row.toStdString() << "» without the head";
                break;
            }
    }
}

}  // namespace

TEST_F(SchoolWidePapers, TheTechCardAndTheParentsMenuReadPageByPage)
{
    expectTheWidePapersReadPageByPage(true);
}

TEST_F(KindergartenWidePapers, TheTechCardAndTheParentsMenuReadPageByPage)
{
    expectTheWidePapersReadPageByPage(false);
}
