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
#include <QHash>
#include <algorithm>
#include <QDir>
#include <QRegularExpression>
#include "platform/sheet/Workbook.h"
#include "platform/sheet/Worksheet.h"
#include "platform/sheet/SheetTypes.h"
#include <QFileInfo>
#include "data/common/OfficeHelpers.h"
#include <QApplication>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <gtest/gtest.h>

namespace {

class SchoolWidePapers : public OnAShippedSchoolDatabase {};
class KindergartenWidePapers : public OnAShippedDatabase {};

// The list the menu item opened: the newest list window of the area, whether or not the window system
// has made it the active one yet. What the area holds is said when none is found.
ListWindowWidget* openList(MainWindow& main, const QString& menuItem, QString* seen)
{
    QAction* item = main.menuItem(menuItem);
    if (!item || !item->isEnabled()) {
        *seen = QStringLiteral("the menu item is missing or disabled");
        return nullptr;
    }
    item->trigger();
    QApplication::processEvents();
    ListWindowWidget* list = nullptr;
    for (QMdiSubWindow* sub : main.mdiArea()->subWindowList(QMdiArea::CreationOrder)) {
        *seen += (sub->widget() ? QString::fromLatin1(sub->widget()->metaObject()->className()) : QStringLiteral("(empty)"))
                 + QStringLiteral(" \"") + sub->windowTitle() + QStringLiteral("\"; ");
        if (auto* found = qobject_cast<ListWindowWidget*>(sub->widget()); found && found->isVisible())
            list = found;
    }
    return list;
}

QString filtersOf(ListWindowWidget& list)
{
    return QStringLiteral("filters \"%1\" / \"%2\"").arg(list.filterText(0), list.filterText(1));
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
            QString seen;
            ListWindowWidget* list = openList(*main, QString::fromLatin1(item), &seen);
            ASSERT_NE(list, nullptr) << seen.toStdString();
            EXPECT_EQ(list->filterKey(1).value_or(-1), kind) << filtersOf(*list).toStdString();
            EXPECT_GT(list->masterList().rowCount(), 0) << filtersOf(*list).toStdString();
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

namespace {

// A school's name as long as the organisation card holds it: 200 characters.
QString longSchoolName()
{
    QString name = QStringLiteral("Муниципальное бюджетное общеобразовательное учреждение «Средняя общеобразовательная школа № 12 с "
                                  "углубленным изучением отдельных предметов» Красноармейского района г. Волгограда, ул. Ленина, д. 15");
    while (name.size() < 200)
        name.insert(name.size() - 3, QLatin1Char('1'));
    return name;
}

}  // namespace

// The school's 48 tech cards of its plan-menu with the longest recipes (the cards of semi-finished parts
// among them), printed in one file for an organisation of a 200-character name: each table's head stands
// on the page of its first rows and opens every page its rows run on to, no row hides its name (a
// product of a nested dish, indented, wraps on to the lines its row has), and every heat loss the card
// holds is printed as it is stored.
TEST_F(SchoolWidePapers, TheSchoolsTechCardsKeepEachTablesHeadWithItsRows)
{
    RunningProgram program;
    db::Database& database = *appState().currentDatabase;
    const QString name = longSchoolName();
    ASSERT_EQ(name.size(), 200);
    database.execute(QStringLiteral("update INF set naim=?"), {name});
    QList<long long> cards;
    for (auto rs = database.openRecordset(QStringLiteral("select c.id, c.number from card_recipes as c where c.id in (select id_card_recipes from plan_menu) "
                                                         "order by (select count(*) from recipes as r where r.id_card_recipes=c.id and r.iscard<>0) desc, "
                                                         "(select count(*) from recipes as r where r.id_card_recipes=c.id) desc, c.id"));
         !rs->eof() && cards.size() < 48; rs->moveNext())
        cards << rs->value(0).toLongLong();
    ASSERT_EQ(cards.size(), 48);
    ASSERT_GE(database.openRecordset(QStringLiteral("select count(*) from (select distinct id_card_recipes from recipes where iscard<>0 and "
                                                    "id_card_recipes in (select id_card_recipes from plan_menu))"))->value(0).toInt(), 10);
    {
        ScriptedMessages msgs;
        msgs.expect(QStringLiteral("Печатная форма технологической карты выполнена и сохранена в файле"));
        PrintTechCardsOf(cards, TechCardFormFor(true, 4));
    }
    const QFileInfoList files = QDir(DocumentsFolder()).entryInfoList({QStringLiteral("Технологические карты*.xlsx")}, QDir::Files, QDir::Time);
    ASSERT_FALSE(files.isEmpty());
    const QString file = files.first().absoluteFilePath();

    // In the sheet: no page ends on a table's head, every page that opens inside a table opens on its head.
    QStringList faults;
    qsizetype pagesDown = 0;
    {
        auto book = Workbook::open(file);
        ASSERT_TRUE(book);
        const Worksheet& sheet = *book->activeSheet();
        const auto headRow = [&](int r) {
            return sheet.text(r, 2) == QStringLiteral("Наименование продукта") || sheet.text(r, 3) == QStringLiteral("брутто") ||
                   sheet.text(r, 1) == QStringLiteral("Выход") || sheet.text(r, 1) == QStringLiteral("Химический состав и энергетическая ценность");
        };
        const auto tableRow = [&](int r) {
            return sheet.value(r, 4).kind == CellValue::Number && !headRow(r);
        };
        pagesDown = 1 + std::count_if(sheet.pageBreaks().cbegin(), sheet.pageBreaks().cend(), [&](int b) { return b < sheet.lastUsedCell().first; });
        for (const int b : sheet.pageBreaks()) {
            if (headRow(b))
                faults << QStringLiteral("row %1 «%2»: a head at the foot of a page").arg(b).arg(sheet.text(b, 1) + sheet.text(b, 2));
            if (tableRow(b) && tableRow(b + 1))
                faults << QStringLiteral("row %1 «%2»: a page opens inside a table without its head").arg(b + 1).arg(sheet.text(b + 1, 2));
        }
        // Every stored heat loss of a card is in its card's line of losses, as stored: vitamin C's «C 60».
        QHash<QString, QString> lossLines;   // by the card's name
        QString card;
        for (int r = 1; r <= sheet.lastUsedCell().first; ++r) {
            const QString text = sheet.text(r, 1);
            if (text.startsWith(QStringLiteral("Наименование блюда: ")))
                card = text.mid(20).trimmed();
            else if (text.startsWith(QStringLiteral("Потери при тепловой обработке, %: ")))
                lossLines.insert(card, text);
        }
        for (auto rs = database.openRecordset(QStringLiteral("select v.shname, cv.kolpr, c.cname, c.id from CARD_VITAMIN as cv, vitamin as v, card_recipes as c "
                                                             "where v.id=cv.id_vitamin and c.id=cv.id_card_recipes and cv.kolpr>0"));
             !rs->eof(); rs->moveNext()) {
            if (!cards.contains(rs->value(3).toLongLong()))
                continue;
            const QString loss = QStringLiteral(", ") + rs->value(0).toString().trimmed() + QLatin1Char(' ') + formatSheetNumber(rs->value(1).toDouble());
            const QString name = rs->value(2).toString().trimmed();
            if (!(lossLines.value(name) + QLatin1Char(',')).contains(loss + QLatin1Char(',')))
                faults << QStringLiteral("«%1»: no loss «%2» in «%3»").arg(name, loss, lossLines.value(name));
        }
        EXPECT_EQ(lossLines.size(), cards.size());
    }
    EXPECT_TRUE(faults.isEmpty()) << faults.join(QLatin1Char('\n')).toStdString();

    const QString out = QStringLiteral(KORVEL_TEST_OUTPUT) + QStringLiteral("/wide-papers/school-cards");
    QDir(out).removeRecursively();
    // Two pages a card, a quarter of them a third: a composition block moved whole on to the next page
    // takes the card's last lines with it.
    const int cardCount = static_cast<int>(cards.size());
    CheckPapers({Paper{file, {name}, 2 * cardCount + cardCount / 4, cardCount}}, out);
    // On paper, as the office suite lays it out: every page that shows a recipe's line or a composition's
    // row shows the head of its table.
    const PdfText pdf = PdfText::load(out + QLatin1Char('/') + QFileInfo(file).completeBaseName() + QStringLiteral(".pdf"));
    ASSERT_TRUE(pdf.read);
    // The office suite ends the pages where the sheet does, and adds no page of its own.
    EXPECT_EQ(pdf.pages.size(), pagesDown);
    static const QRegularExpression space(QStringLiteral("\\s+"));
    for (int page = 0; page < pdf.pages.size(); ++page) {
        const QString text = QString(pdf.pages[page]).remove(space);
        if (text.contains(QStringLiteral("Выход,г")) && !text.contains(QStringLiteral("Наименованиепродукта")))
            ADD_FAILURE() << "page " << page + 1 << " shows a recipe's output without the recipe's head";
        if (text.contains(QStringLiteral("Наименованиепродукта")) && !text.contains(QStringLiteral("Выход,г")) &&
            !text.contains(QStringLiteral("брутто")))
            ADD_FAILURE() << "page " << page + 1 << " ends on a recipe's head";
        // Every page names its card: its first page in the title, a page it runs on to over its rows.
        if (!text.contains(QStringLiteral("Наименованиеблюда:")))
            ADD_FAILURE() << "page " << page + 1 << " does not name its card";
    }
}

// A school's card served to eleven eater types, storing the losses of four vitamins, printed alone for
// an organisation whose card names its responsible executive. The line of losses names every loss the
// card stores, the executive is named under the card, every eater type's recipe columns are printed
// before the pages of the text and the signature, and every page names the card, and names the
// organisation and the dish whole over its rows (a page across cut both to the width of the names'
// columns), nothing cut.
TEST_F(SchoolWidePapers, AWideTechCardShowsItsLossesItsExecutiveAndItsNameOnEveryPage)
{
    RunningProgram program;
    db::Database& database = *appState().currentDatabase;
    const auto number = [&](const QString& sql, const db::SqlParams& params = {}) {
        return database.openRecordset(sql, db::RecordsetType::Snapshot, params)->value(0);
    };
    const long long card = number(QStringLiteral("select top 1 r.id_card_recipes, count(*) from recipes as r, day_menu_point as p "
                                                 "where p.id_card_recipe=r.id_card_recipes and r.iscard=0 group by r.id_card_recipes "
                                                 "order by count(*) desc, r.id_card_recipes")).toLongLong();
    ASSERT_GT(card, 0);
    const QString cardName = number(QStringLiteral("select cname from card_recipes where id=?"), {card}).toString().trimmed();
    const QString cardNumber = number(QStringLiteral("select number from card_recipes where id=?"), {card}).toString().trimmed();
    // Eleven school eater types, each served the card.
    const long long model = number(QStringLiteral("select min(t.id) from type_eating as t, output as o where o.id_type_eating=t.id and "
                                                  "t.status=-1 and t.tip=1 and o.id_card_recipe=?"), {card}).toLongLong();
    ASSERT_GT(model, 0);
    for (int i = number(QStringLiteral("select count(*) from type_eating as t, output as o where o.id_type_eating=t.id and t.status=-1 and "
                                       "t.tip=1 and o.id_card_recipe=? and o.output1>0"), {card}).toInt() + 1; i <= 11; ++i) {
        database.execute(QStringLiteral("insert into type_eating (shname, ename, status, id_type_menu, tip) select ?, ?, status, id_type_menu, tip "
                                        "from type_eating where id=?"),
                         {QStringLiteral("Группа %1").arg(i), QStringLiteral("Пробная группа %1").arg(i), model});
        const long long type = number(QStringLiteral("select max(id) from type_eating")).toLongLong();
        database.execute(QStringLiteral("insert into output (id_card_recipe, id_type_eating, output1) values (?, ?, ?)"), {card, type, 150 + 10 * i});
    }
    QStringList eaterTypes;
    for (auto rs = database.openRecordset(QStringLiteral("select t.shname from type_eating as t, output as o where o.id_type_eating=t.id and "
                                                         "t.status=-1 and t.tip=1 and o.id_card_recipe=%1 and o.output1>0 order by t.id").arg(card));
         !rs->eof(); rs->moveNext())
        eaterTypes << rs->value(0).toString().trimmed();
    ASSERT_EQ(eaterTypes.size(), 11);
    // The losses of vitamins C, B1, B2 and A.
    const QList<std::pair<QString, int>> losses{{QStringLiteral("C"), 60}, {QStringLiteral("B1"), 25}, {QStringLiteral("B2"), 15}, {QStringLiteral("A"), 40}};
    for (const auto& [vitamin, loss] : losses) {
        const long long id = number(QStringLiteral("select id from vitamin where shname=?"), {vitamin}).toLongLong();
        ASSERT_GT(id, 0) << vitamin.toStdString();
        database.execute(QStringLiteral("delete from CARD_VITAMIN where id_card_recipes=? and id_vitamin=?"), {card, id});
        database.execute(QStringLiteral("insert into CARD_VITAMIN (id_card_recipes, id_vitamin, kol, kolpr) values (?, ?, 1.5, ?)"), {card, id, loss});
    }
    database.execute(QStringLiteral("update INF set famMat=?, ImMat=?, OtchMat=?"), {QStringLiteral("Скворцова"), QStringLiteral("Анна"), QStringLiteral("Петровна")});
    const QString executive = QStringLiteral("Скворцова А.П.");
    // An organisation's name longer than the products' names' columns that every page across repeats.
    const QString organisation = QStringLiteral("МБОУ «Средняя общеобразовательная школа № 7 «Радуга» г. Ромашкино»");
    database.execute(QStringLiteral("update INF set naim=?"), {organisation});
    {
        ScriptedMessages msgs;
        msgs.expect(QStringLiteral("Печатная форма технологической карты выполнена и сохранена в файле"));
        PrintTechCardsOf({card}, TechCardFormFor(true, 4));
    }
    const QFileInfoList files = QDir(DocumentsFolder()).entryInfoList({QStringLiteral("Технологическая карта*.xlsx")}, QDir::Files, QDir::Time);
    ASSERT_FALSE(files.isEmpty());
    const QString file = files.first().absoluteFilePath();
    // In the sheet: the line of losses and the executive's line.
    {
        auto book = Workbook::open(file);
        ASSERT_TRUE(book);
        const Worksheet& sheet = *book->activeSheet();
        QString lossLine, executiveLine;
        for (int r = 1; r <= sheet.lastUsedCell().first; ++r) {
            if (sheet.text(r, 1).startsWith(QStringLiteral("Потери при тепловой обработке, %: ")))
                lossLine = sheet.text(r, 1);
            if (sheet.text(r, 1).startsWith(QStringLiteral("Ответственный исполнитель")))
                executiveLine = sheet.text(r, 1);
        }
        for (const auto& [vitamin, loss] : losses)
            EXPECT_TRUE(lossLine.contains(QStringLiteral(", %1 %2").arg(vitamin).arg(loss))) << lossLine.toStdString();
        for (const char* nutrient : {"белки", "жиры", "углеводы", "энерг. ценность"})
            EXPECT_TRUE(lossLine.contains(QString::fromUtf8(nutrient))) << lossLine.toStdString();
        EXPECT_TRUE(executiveLine.contains(executive)) << executiveLine.toStdString();
    }
    const QString out = QStringLiteral(KORVEL_TEST_OUTPUT) + QStringLiteral("/wide-papers/school-eleven-types");
    QDir(out).removeRecursively();
    CheckPapers({Paper{file, eaterTypes + QStringList{executive}, 6, 2}}, out);
    const PdfText pdf = PdfText::load(out + QLatin1Char('/') + QFileInfo(file).completeBaseName() + QStringLiteral(".pdf"));
    ASSERT_TRUE(pdf.read);
    static const QRegularExpression space(QStringLiteral("\\s+"));
    const auto squeezed = [](QString text) { return text.remove(space); };
    // The page of the technology text and of the signature; every eater type's recipe caption stands on a
    // page before it.
    int textPage = -1, signaturePage = -1;
    for (int page = 0; page < pdf.pages.size(); ++page) {
        const QString text = squeezed(pdf.pages[page]);
        if (textPage < 0 && text.contains(QStringLiteral("Технологияприготовления:")))
            textPage = page;
        if (text.contains(QStringLiteral("Ответственныйисполнитель:")))
            signaturePage = page;
        EXPECT_TRUE(text.contains(squeezed(cardName))) << "page " << page + 1 << " does not name the card";
        EXPECT_TRUE(text.contains(squeezed(QStringLiteral("Технологическая карта № ") + cardNumber))) << "page " << page + 1;
        // Over its rows, not only at its foot, every page names the organisation and the dish whole: the
        // pages across the recipe in the columns they repeat, the page the composition opens over it.
        EXPECT_TRUE(text.contains(squeezed(organisation))) << "page " << page + 1 << " does not name the organisation whole";
        EXPECT_TRUE(text.contains(squeezed(QStringLiteral("Наименование блюда: ") + cardName)) ||
                    text.contains(squeezed(QStringLiteral("«") + cardName + QStringLiteral("» (продолжение)"))))
            << "page " << page + 1 << " does not name the dish whole over its rows";
    }
    EXPECT_TRUE(pdf.cut.isEmpty()) << pdf.cut.join(QStringLiteral("; ")).toStdString();
    ASSERT_GE(textPage, 0);
    ASSERT_GE(signaturePage, textPage);
    for (const QString& type : eaterTypes) {
        int captionPage = -1;
        for (int page = 0; page < pdf.pages.size() && captionPage < 0; ++page)
            if (squeezed(pdf.pages[page]).contains(squeezed(QStringLiteral("Расход на 1 порцию ") + type)))
                captionPage = page;
        EXPECT_GE(captionPage, 0) << type.toStdString();
        EXPECT_LT(captionPage, textPage) << type.toStdString() << ": its recipe columns after the technology text";
    }

    // Printed with another card in one file, each page still names the card it belongs to: the pages of
    // a recipe in its title, the page its composition and texts open over them.
    const long long other = number(QStringLiteral("select min(id_card_recipe) from day_menu_point where id_card_recipe<>?"), {card}).toLongLong();
    ASSERT_GT(other, 0);
    {
        ScriptedMessages msgs;
        msgs.expect(QStringLiteral("Печатная форма технологической карты выполнена и сохранена в файле"));
        PrintTechCardsOf({card, other}, TechCardFormFor(true, 4));
    }
    const QFileInfoList both = QDir(DocumentsFolder()).entryInfoList({QStringLiteral("Технологические карты (2)*.xlsx")}, QDir::Files, QDir::Time);
    ASSERT_FALSE(both.isEmpty());
    const QString twoOut = out + QStringLiteral("-two");
    QDir(twoOut).removeRecursively();
    CheckPapers({Paper{both.first().absoluteFilePath(), {cardName}, 12, 4}}, twoOut);
    const PdfText two = PdfText::load(twoOut + QLatin1Char('/') + both.first().completeBaseName() + QStringLiteral(".pdf"));
    ASSERT_TRUE(two.read);
    for (int page = 0; page < two.pages.size(); ++page) {
        const QString text = squeezed(two.pages[page]);
        EXPECT_TRUE(text.contains(QStringLiteral("Наименованиеблюда:")) || text.contains(QStringLiteral("(продолжение)")))
            << "page " << page + 1 << " of two cards does not name its card";
    }
}
