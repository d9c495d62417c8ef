// The four menu-requirement forms of the sample day (the general form, the cook's form, form No. 299 and
// form OKUD 0504202), printed on the shipped database and read back as PDF pages: each page can be read
// alone, the requisites stand whole on page 1, the weights are said, and the money figures are those
// of the stored expense. The PDFs stay in KORVEL_TEST_OUTPUT/menu-requirement for a reviewer.
#include "OnAShippedDatabase.h"
#include "support/PaperCheck.h"
#include "support/AddRow.h"
#include "support/KeptSetting.h"
#include "support/OfficeCheck.h"
#include "support/PdfText.h"
#include "support/RequiredProgram.h"
#include "support/ScriptedMessages.h"
#include "support/WhenModal.h"

#include "RunningProgram.h"
#include "data/common/AppState.h"
#include "data/common/OfficeHelpers.h"
#include "logic/forms/menureq/DayMenuForms.h"
#include "logic/forms/menureq/MenuReqPrintFrame.h"
#include "logic/forms/menureq/SignatureBlock.h"
#include "logic/planning/MenuReqPrint.h"
#include "logic/stock/menureq/MenuRequirementWork.h"
#include "nutrition/SeasonalLosses.h"
#include "platform/db/Database.h"
#include "platform/db/Recordset.h"
#include "platform/zip/ZipArchive.h"
#include "platform/sheet/Workbook.h"
#include "platform/sheet/Worksheet.h"
#include "printing/menureq/MenuReqPrintParametersDialog.h"
#include "printing/statutory/StatutoryPrint.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHashSeed>
#include <QLocale>
#include <QSet>
#include <QSizeF>
#include <QRegularExpression>
#include <algorithm>
#include <map>
#include <vector>
#include <gtest/gtest.h>

namespace {

class MenuRequirementPapers : public OnAShippedDatabase {};

QString text(db::Database& database, const QString& sql)
{
    auto rs = database.openRecordset(sql);
    return rs->eof() ? QString() : rs->value(0).toString().simplified();
}

// The working database's day menu (the first one) with its approved menu-requirement as stored: the
// products its lines issue and the dishes of the day.
struct StoredDay {
    long long dayMenu = 0, saved = 0, store = 0;
    QDate date;
    QString number;
    QStringList products, dishes;

    // The first day menu unless `dayMenu` is given.
    static StoredDay read(db::Database& database, long long dayMenu = 0)
    {
        StoredDay d;
        d.dayMenu = dayMenu > 0 ? dayMenu : database.openRecordset(QStringLiteral("select min(id) from day_menu"))->value(0).toLongLong();
        d.saved = database.openRecordset(QStringLiteral("select idm from menutm where id_day_menu=%1").arg(d.dayMenu))->value(0).toLongLong();
        d.store = database.openRecordset(QStringLiteral("select min(IDSS) from STORAGES"))->value(0).toLongLong();
        d.date = database.openRecordset(QStringLiteral("select ddate from day_menu where id=%1").arg(d.dayMenu))->value(0).toDate();
        d.number = text(database, QStringLiteral("select nom from day_menu where id=%1").arg(d.dayMenu));
        for (auto rs = database.openRecordset(QStringLiteral("select distinct p.pname from products as p, menutr_point as m where m.id_product=p.id and m.idm=%1").arg(d.saved));
             !rs->eof(); rs->moveNext())
            d.products << rs->value(0).toString().simplified();
        for (auto rs = database.openRecordset(QStringLiteral("select distinct c.cname from card_recipes as c, day_menu_point as p where c.id=p.id_card_recipe and p.id_day_menu=%1").arg(d.dayMenu));
             !rs->eof(); rs->moveNext())
            d.dishes << rs->value(0).toString().simplified();
        return d;
    }
};

// The general and the cook's form of the day, net and gross (general net, cook's net, general gross,
// cook's gross), with what every page of them must show.
QList<FormPaper> generalAndCookForms(const StoredDay& day, const QStringList& requisites)
{
    const menureqprint::MenuReqPrintDocument document = menureqprint::PrintDocumentOf(day.dayMenu, day.saved, day.store);
    const auto title = [&](const QString& head, bool gross) { return menureqprint::MenuRequirementTitle(head, gross, day.number, day.date); };
    QList<FormPaper> forms;
    ScriptedMessages msgs;
    msgs.refuseUnexpected().answerBeyondScript(QStringLiteral("Печатная форма меню-требования выполнена и сохранена в файле"), MsgAnswer::Ok);
    for (const bool gross : {false, true}) {
        FormPaper general{menureqprint::PrintMenuRequirementForm(document, gross), title(QStringLiteral("МЕНЮ-ТРЕБОВАНИЕ НА ВЫДАЧУ ПРОДУКТОВ ПИТАНИЯ"), gross),
                          requisites};
        general.header = QStringLiteral("Наименование продукта");
        general.secondHeader = QStringLiteral("Прием пищи, блюдо");
        general.rowNames = day.products + day.dishes;
        general.weights = menureqprint::WeightsWord(gross);
        general.pageTitle = general.title;
        forms << general;
        // The cook's form names the organisation on its first page.
        FormPaper cook{menureqprint::PrintCookForm(document, true, gross), title(QStringLiteral("МЕНЮ-ТРЕБОВАНИЕ ДЛЯ ПОВАРА"), gross),
                       requisites.mid(0, 1)};
        cook.header = QStringLiteral("Наименование продукта");
        cook.rowNames = day.products;
        cook.weights = menureqprint::WeightsWord(gross);
        cook.pageTitle = cook.title;
        forms << cook;
    }
    for (const FormPaper& f : forms)
        EXPECT_TRUE(QFileInfo::exists(f.file)) << f.title.toStdString();
    return forms;
}

// The general form gives each product's quantity for all eaters of the day, and the cook's form each
// eater type's: the figures are the stored lines'.
void expectTheStoredQuantities(const QList<FormPaper>& forms, const StoredDay& day, db::Database& database)
{
    for (const FormPaper& f : forms) {
        const bool gross = f.weights == QStringLiteral("брутто");
        const bool cookForm = f.title.contains(QStringLiteral("ДЛЯ ПОВАРА"));
        SCOPED_TRACE(f.title.toStdString());
        auto book = Workbook::open(f.file);
        ASSERT_TRUE(book);
        const Worksheet& sheet = *book->activeSheet();
        const auto [rows, cols] = sheet.lastUsedCell();
        // The column of all eaters ("Всего") in the head of the table (of its last band, on a table written
        // in bands one under another) and the row of each product by its name under that head.
        // Issued, the general form's last column is what left the store, the expense's quantities.
        int head = 0, all = 0, lastHead = 0;
        bool left = false;
        for (int r = 1; r <= rows && all == 0; ++r)
            for (int c = 1; c <= cols; ++c) {
                const QString t = sheet.text(r, c).simplified();
                if (t == QStringLiteral("Наименование продукта"))
                    lastHead = r;
                else if (lastHead > 0 && r <= lastHead + 8 && (t == QStringLiteral("Всего") || t == QStringLiteral("Отпуск со склада")) &&
                         all == 0) {
                    all = c;
                    head = lastHead;
                    left = t == QStringLiteral("Отпуск со склада");
                }
            }
        QHash<QString, int> rowOf;
        for (int r = head + 1; r <= rows && head > 0; ++r)
            for (int c = 1; c <= 3; ++c) {
                const QString t = sheet.text(r, c).simplified();
                if (day.products.contains(t) && !rowOf.contains(t))
                    rowOf.insert(t, r);
            }
        ASSERT_GT(all, 0);
        ASSERT_EQ(rowOf.size(), day.products.size());
        const QString sql =
            left ? QStringLiteral("select p.pname, sum(x.quantity*e.koef/e2.koef) from menutr as m, expense as x, storage as s, ed_izmer as e, "
                                  "products as p, ed_izmer as e2 where m.idm=%1 and x.id_expence_docum=m.id_ex and s.id=x.id_storage and "
                                  "e.id=s.id_ed_izmer and p.id=s.id_product and e2.id=p.id_ed_izmer group by p.pname").arg(day.saved)
                 : QStringLiteral("select p.pname, sum(m.%1) from menutr_point as m, products as p where m.idm=%2 and "
                                  "p.id=m.id_product group by p.pname").arg(gross ? QStringLiteral("kolv") : QStringLiteral("kolNv")).arg(day.saved);
        for (auto rs = database.openRecordset(sql);
             !rs->eof(); rs->moveNext()) {
            const QString name = rs->value(0).toString().simplified();
            // The cook's form gives one portion above all eaters: the second row of the product.
            const int r = rowOf.value(name) + (cookForm ? 1 : 0);
            EXPECT_NEAR(sheet.value(r, all).number, rs->value(1).toDouble(), 1e-6) << name.toStdString();
        }
    }
}

// A page across of the cook's form ends where a dish ends, so each page names its dishes; a page down
// ends after a product's two rows, never between them.
void expectCookPagesEndWithDishesAndProducts(const FormPaper& cook)
{
    SCOPED_TRACE(cook.file.toStdString());
    auto book = Workbook::open(cook.file);
    ASSERT_TRUE(book);
    const Worksheet& sheet = *book->activeSheet();
    for (const int b : sheet.columnBreaks()) {
        const std::optional<CellRange> dish = sheet.mergedAreaAt(7, b + 1);
        EXPECT_TRUE(!dish || dish->col1 == b + 1) << "the page after column " << b << " opens inside a dish";
        EXPECT_FALSE(sheet.text(7, b + 1).isEmpty() && sheet.text(5, b + 1).isEmpty()) << b;
    }
    for (const int b : sheet.pageBreaks()) {
        const std::optional<CellRange> product = sheet.mergedAreaAt(b, 2);
        EXPECT_TRUE(!product || product->row2 == b) << "the page after row " << b << " splits a product";
    }
}

// The cook's signatures stand whole once, at the table's end: on the sheet every cell of the block lies
// on the last page across (right of the last column break, so no repeated name column carries part of
// it) and below the last page break; in the PDF each post, signature line and name caption is on the
// last page and on no other.
void expectTheSignaturesOnceOnTheLastPage(const FormPaper& cook, const QString& outDir)
{
    SCOPED_TRACE(cook.file.toStdString());
    auto book = Workbook::open(cook.file);
    ASSERT_TRUE(book);
    const Worksheet& sheet = *book->activeSheet();
    const auto [rows, cols] = sheet.lastUsedCell();
    const QList<int> across = sheet.columnBreaks();
    const QList<int> down = sheet.pageBreaks();
    const QStringList posts{QStringLiteral("Бухгалтер"), QStringLiteral("Врач (диетсестра)"), QStringLiteral("Ответственный исполнитель"),
                            QStringLiteral("Повар"), QStringLiteral("Кладовщик")};
    int found = 0;
    for (int r = 1; r <= rows; ++r)
        for (int c = 1; c <= cols; ++c) {
            const QString t = sheet.text(r, c);
            if (!posts.contains(t) && t != QStringLiteral("(подпись)") && t != QStringLiteral("(расшифровка подписи)"))
                continue;
            ++found;
            const CellRange area = sheet.mergedAreaAt(r, c).value_or(CellRange::cell(r, c));
            EXPECT_TRUE(across.isEmpty() ? area.col1 > 1 : area.col1 > across.last()) << t.toStdString() << " at column " << c;
            EXPECT_TRUE(down.isEmpty() || area.row1 > down.last()) << t.toStdString() << " at row " << r;
        }
    EXPECT_EQ(found, 15);
    const PdfText pdf = PdfText::load(outDir + QLatin1Char('/') + QFileInfo(cook.file).completeBaseName() + QStringLiteral(".pdf"));
    ASSERT_TRUE(pdf.read);
    static const QRegularExpression space(QStringLiteral("\\s+"));
    for (int i = 0; i < pdf.pages.size(); ++i) {
        const QString page = QString(pdf.pages[i]).remove(space);
        const bool last = i + 1 == pdf.pages.size();
        for (const QString& post : posts)
            EXPECT_EQ(page.count(QString(post).remove(space)), last ? 1 : 0) << "page " << i + 1 << ": " << post.toStdString();
        EXPECT_EQ(page.count(QStringLiteral("(подпись)")), last ? 5 : 0) << "page " << i + 1;
        EXPECT_EQ(page.count(QStringLiteral("(расшифровкаподписи)")), last ? 5 : 0) << "page " << i + 1;
    }
}


// The sample day with `extra` dishes more, from the plan-menu's next days: a day menu of its own a day
// later, 15 eaters of each eater type of its menu type at every dish, its menu-requirement computed
// and saved as the menu-requirement window does it.
long long largerDay(db::Database& database, long long sampleDayMenu, int extra = 4)
{
    auto sample = database.openRecordset(QStringLiteral("select * from day_menu where id=%1").arg(sampleDayMenu));
    const long long menuType = sample->value(QStringLiteral("id_type_menu")).toLongLong();
    const long long day = AddRow(database, QStringLiteral("day_menu"), {{"ddate", sample->value(QStringLiteral("ddate")).toDate().addDays(1)},
                                                                       {"status", 0},
                                                                       {"id_type_menu", menuType},
                                                                       {"nom", QStringLiteral("2")},
                                                                       {"filtr", 0},
                                                                       {"idd_tm", QStringLiteral("1*1")},
                                                                       {"SUM", 0}});
    std::vector<std::pair<long long, long long>> lines;   // dish, meal
    for (auto rs = database.openRecordset(QStringLiteral("select id_card_recipe, id_eating from day_menu_point where id_day_menu=%1 order by id").arg(sampleDayMenu));
         !rs->eof(); rs->moveNext())
        lines.emplace_back(rs->value(0).toLongLong(), rs->value(1).toLongLong());
    const size_t sampleDishes = lines.size();
    const size_t wanted = sampleDishes + static_cast<size_t>(extra);
    for (auto rs = database.openRecordset(QStringLiteral("select p.id_card_recipes, p.id_eating from plan_menu as p, days as d where p.id_day=d.id and "
                                                         "d.id_type_menu=%1 and d.id>(select min(id) from days where id_type_menu=%1) order by d.id, p.id")
                                              .arg(menuType));
         !rs->eof() && lines.size() < wanted; rs->moveNext()) {
        const long long dish = rs->value(0).toLongLong();
        if (std::none_of(lines.begin(), lines.end(), [&](const auto& l) { return l.first == dish; }))
            lines.emplace_back(dish, rs->value(1).toLongLong());
    }
    EXPECT_EQ(lines.size(), wanted);
    std::vector<long long> types;
    for (auto rs = database.openRecordset(QStringLiteral("select id from type_eating where id_type_menu=%1 order by id").arg(menuType)); !rs->eof(); rs->moveNext())
        types.push_back(rs->value(0).toLongLong());
    for (const auto& [dish, meal] : lines) {
        const long long point = AddRow(database, QStringLiteral("day_menu_point"), {{"id_card_recipe", dish}, {"id_day_menu", day}, {"id_eating", meal}});
        for (const long long type : types)
            AddRow(database, QStringLiteral("quantity_eating"), {{"id_day_menu_point", point}, {"id_type_eating", type}, {"quantity", 15}});
    }
    appState().currentDayMenuId = day;
    MenuRequirementWork work(database);
    const long long workId = work.compute(day, true);
    MenuRequirementWork::SaveOptions options;
    options.storeId = 0;
    work.save(workId, day, 0, options);
    work.clear(workId);
    return day;
}

// What the expense of the day's menu-requirement issued, at the prices of its batches.
double IssuedByTheExpense(db::Database& database, long long saved)
{
    return database.openRecordset(QStringLiteral("select sum(x.quantity*s.cost) from menutr as m, expense as x, storage as s "
                                                 "where m.idm=%1 and x.id_expence_docum=m.id_ex and s.id=x.id_storage").arg(saved))
        ->value(0).toDouble();
}

// Form No. 299 and form OKUD 0504202 of the day (they print what the store issues: gross), with what
// every page of them must show, within the budget of `maxPages`.
QList<FormPaper> statutoryForms(const StoredDay& day, const QStringList& requisites299, const QStringList& requisitesOkud, int maxPages)
{
    const MenuReqPrintContext context{day.dayMenu, 0, day.saved, day.store};
    const QString title = menureqprint::MenuRequirementTitle(QStringLiteral("МЕНЮ-ТРЕБОВАНИЕ НА ВЫДАЧУ ПРОДУКТОВ ПИТАНИЯ"), true, day.number, day.date);
    const double issued = IssuedByTheExpense(*appState().currentDatabase, day.saved);
    EXPECT_GT(issued, 0);
    FormPaper form299{statutory::PrintForm299(context, true), title, requisites299};
    form299.header = QStringLiteral("Наименование продукта");
    whenModal<menureqprint::MenuReqPrintParametersDialog>([](menureqprint::MenuReqPrintParametersDialog* d) { d->saveSettings(); });
    FormPaper okud{statutory::PrintFormOkud0504202(context, true), title, requisitesOkud};
    QList<FormPaper> forms{form299, okud};
    for (FormPaper& f : forms) {
        EXPECT_TRUE(QFileInfo::exists(f.file)) << f.title.toStdString();
        f.rowNames = day.products;
        f.totalSum = issued;
        f.maxPages = maxPages;
        f.weights = QStringLiteral("брутто");
    }
    return forms;
}

// A statutory form runs on to pages further right, which repeat the products' columns and the table
// head: those columns hold nothing above the head, so such a page shows no piece of the approval, the
// title, the requisites or the eater types. A page across ends where a dish's columns end: no dish named
// over its eater types' columns runs across a page's end, and the PDF shows every dish's name. `split`
// gets the dishes whose columns two pages share, each named on both.
void expectPagesAcrossToCutNothing(const FormPaper& form, const QStringList& dishes, const QString& outDir, QStringList* split)
{
    SCOPED_TRACE(form.file.toStdString());
    auto book = Workbook::open(form.file);
    ASSERT_TRUE(book);
    const Worksheet& sheet = *book->activeSheet();
    const auto columns = book->printTitleColumns(0);
    ASSERT_TRUE(columns);
    int head = 0;
    for (int r = 1; r <= sheet.lastUsedCell().first && head == 0; ++r)
        for (int c = columns->first; c <= columns->second; ++c)
            if (sheet.text(r, c).simplified() == QStringLiteral("Наименование продукта"))
                head = r;
    ASSERT_GT(head, 5);
    for (int r = 1; r < head; ++r)
        for (int c = columns->first; c <= columns->second; ++c)
            EXPECT_EQ(sheet.text(r, c), QString()) << "R" << r << "C" << c;
    ASSERT_FALSE(sheet.columnBreaks().isEmpty());
    int named = 0;
    for (const CellRange& area : sheet.mergedAreas()) {
        const QString name = sheet.text(area.row1, area.col1).simplified();
        if (!dishes.contains(name))
            continue;
        ++named;
        for (const int b : sheet.columnBreaks()) {
            EXPECT_FALSE(area.col1 <= b && b < area.col2) << name.toStdString() << " runs across the page end after column " << b;
            const std::optional<CellRange> next = sheet.mergedAreaAt(area.row1, b + 1);
            if (area.col2 == b && next && next->col1 == b + 1 && sheet.text(next->row1, next->col1).simplified() == name)
                *split << name;
        }
    }
    EXPECT_GT(named, 0);
    const PdfText pdf = PdfText::load(outDir + QLatin1Char('/') + QFileInfo(form.file).completeBaseName() + QStringLiteral(".pdf"));
    for (const QString& dish : dishes)
        EXPECT_TRUE(pdf.contains(dish)) << dish.toStdString();
}

}  // namespace

// Printed again under a new seed of the program's hashes, each form saves the same file: neither its
// figures nor the order of its formats follow the order in which a hash gives its entries.
TEST_F(MenuRequirementPapers, EachFormSavesTheSameFileEveryTime)
{
    RunningProgram program;
    db::Database& database = *appState().currentDatabase;
    const StoredDay day = StoredDay::read(database);
    ASSERT_GT(day.saved, 0);
    ScriptedMessages msgs;
    msgs.refuseUnexpected().answerBeyondScript(QStringLiteral("Печатная форма меню-требования выполнена и сохранена в файле"), MsgAnswer::Ok);
    // The sheets, their styles and shared texts; the document's properties carry the time of saving.
    const auto contents = [](const QString& file) {
        QMap<QString, QByteArray> parts;
        for (const ZipEntry& e : ZipArchive::readAll(file).value_or(QList<ZipEntry>()))
            if (!e.name.startsWith(QStringLiteral("docProps/")))
                parts.insert(e.name, e.data);
        return parts;
    };
    QList<QMap<QString, QByteArray>> first;
    for (int run = 0; run < 3; ++run) {
        QHashSeed::resetRandomGlobalSeed();
        const QList<FormPaper> forms = generalAndCookForms(day, {}) + statutoryForms(day, {}, {}, 4);
        for (int i = 0; i < forms.size(); ++i) {
            const QMap<QString, QByteArray> parts = contents(forms[i].file);
            ASSERT_FALSE(parts.isEmpty()) << forms[i].file.toStdString();
            if (run == 0) {
                first << parts;
                continue;
            }
            for (auto it = parts.cbegin(); it != parts.cend(); ++it)
                EXPECT_TRUE(first[i].value(it.key()) == it.value()) << forms[i].title.toStdString() << ": " << it.key().toStdString()
                                                                    << " differs from the first print";
        }
    }
}

TEST_F(MenuRequirementPapers, EveryPageOfEachFormCanBeReadAloneAndTheSumsAreTheExpenses)
{
    RunningProgram program;
    db::Database& database = *appState().currentDatabase;
    const StoredDay day = StoredDay::read(database);
    const long long saved = day.saved;
    ASSERT_GT(saved, 0);
    // The organisation's requisites as a user types them once.
    database.execute(QStringLiteral("update INF set okpo='12345678', INN='6950012345', KPP='695001001', struktur='Пищеблок', famK='Соколова', "
                                    "ImK='Анна', OtchK='Ивановна'"));
    const QString organisation = text(database, QStringLiteral("select naim from INF"));
    const QString okpo = text(database, QStringLiteral("select okpo from INF"));
    // The taxpayer number is printed with the registration reason code.
    const QString inn = text(database, QStringLiteral("select INN from INF")) + QLatin1Char('/') + text(database, QStringLiteral("select KPP from INF"));
    ASSERT_EQ(inn, QStringLiteral("6950012345/695001001"));
    ASSERT_FALSE(organisation.isEmpty() || okpo.isEmpty());

    const double issued = IssuedByTheExpense(database, saved);
    const QStringList products = day.products;
    ASSERT_GE(products.size(), 2);
    ASSERT_GE(day.dishes.size(), 2);

    QList<FormPaper> forms = generalAndCookForms(day, {organisation, okpo, inn});
    ScriptedMessages msgs;
    msgs.refuseUnexpected().answerBeyondScript(QStringLiteral("Печатная форма меню-требования выполнена и сохранена в файле"), MsgAnswer::Ok);
    QList<FormPaper> statutoryPapers =
        statutoryForms(day, {organisation, QStringLiteral("по ОКПО"), okpo, QStringLiteral("ИНН/КПП"), inn, QStringLiteral("Кладовщик"), QStringLiteral("Соколова А.И.")},
                       {organisation, QStringLiteral("0504202"), QStringLiteral("ИНН/КПП"), inn}, 4);
    // Form No. 299 with its correction columns: three across (the children's store columns with the
    // signatures on the third), three down. Form OKUD 0504202: two across, three down (the codes' key
    // over the table head of every sheet moves the last products with the total and the signatures
    // onto a third sheet down).
    statutoryPapers[0].maxPages = 9;
    statutoryPapers[1].maxPages = 6;
    const FormPaper& form299 = statutoryPapers[0];
    forms << statutoryPapers;

    // Form No. 299 adds each product's sum for all its eaters into its total; the figures are the expense's.
    {
        auto book = Workbook::open(form299.file);
        ASSERT_TRUE(book);
        const Worksheet& sheet = *book->activeSheet();
        // What was actually given the children is what the expense gave them: with no corrections, the
        // store's expense column, product by product.
        int issuedColumn = 0, actualColumn = 0;
        for (int r = 1; r <= 40; ++r)
            for (int c = 9; c <= sheet.lastUsedCell().second; ++c) {
                if (sheet.text(r, c).startsWith(QStringLiteral("Отпуск продуктов питания со склада (дети)")))
                    issuedColumn = c;
                if (sheet.text(r, c).startsWith(QStringLiteral("Фактически выдано продуктов питания на детей")))
                    actualColumn = c;
            }
        ASSERT_GT(issuedColumn, 0);
        ASSERT_GT(actualColumn, 0);
        int given = 0;
        for (int r = 1; r < sheet.lastUsedCell().first; ++r) {
            // A product's second row holds its figures for all eaters.
            if (!day.products.contains(sheet.text(r, 4).simplified()))
                continue;
            EXPECT_EQ(sheet.value(r + 1, actualColumn).kind, CellValue::Number) << r + 1;
            EXPECT_NEAR(sheet.value(r + 1, actualColumn).number, sheet.value(r + 1, issuedColumn).number, 1e-6) << r + 1;
            ++given;
        }
        EXPECT_EQ(given, day.products.size());
        bool found = false;
        for (int r = 1; r <= sheet.lastUsedCell().first && !found; ++r)
            if (sheet.text(r, 4) == QStringLiteral("Итого"))
                for (int c = 9; c <= sheet.lastUsedCell().second; ++c)
                    if (!sheet.formulaLocal(r, c).isEmpty()) {
                        EXPECT_NEAR(sheet.value(r, c).number, issued, 0.005);
                        found = true;
                    }
        EXPECT_TRUE(found);
    }
    expectTheStoredQuantities(forms.mid(0, 4), day, database);
    // The cook's form runs two pages wide.
    for (const FormPaper& f : {forms[1], forms[3]}) {
        auto book = Workbook::open(f.file);
        ASSERT_TRUE(book);
        ASSERT_FALSE(book->activeSheet()->columnBreaks().isEmpty()) << f.file.toStdString();
        expectCookPagesEndWithDishesAndProducts(f);
    }
    const QString out = QStringLiteral(KORVEL_TEST_OUTPUT) + QStringLiteral("/menu-requirement");
    QDir(out).removeRecursively();
    CheckFormPapers(forms, out);
    for (const FormPaper& f : {forms[1], forms[3]})
        expectTheSignaturesOnceOnTheLastPage(f, out);
    for (const FormPaper& f : statutoryPapers) {
        QStringList split;
        expectPagesAcrossToCutNothing(f, day.dishes, out, &split);
        EXPECT_EQ(split.join(QStringLiteral(", ")).toStdString(), "");
    }
    // The workbooks stay beside their PDFs.
    for (const FormPaper& f : forms)
        QFile::copy(f.file, out + QLatin1Char('/') + QFileInfo(f.file).fileName());
}

// A day with four dishes more than the sample's: the forms pack to the paper and stay within their
// pages, each page read alone, the figures those of the stored lines and the cook's signatures whole
// once on the last page.
TEST_F(MenuRequirementPapers, ADayWithMoreDishesStaysWithinItsPages)
{
    RunningProgram program;
    db::Database& database = *appState().currentDatabase;
    const StoredDay day = StoredDay::read(database, largerDay(database, StoredDay::read(database).dayMenu));
    ASSERT_GT(day.saved, 0);
    QList<FormPaper> forms = generalAndCookForms(day, {text(database, QStringLiteral("select naim from INF"))});
    // The general form's columns are the day's meals and eater types, not its dishes: one page across
    // still, and the products and dishes the four dishes add run on to a third page down. The cook's
    // form has a column per dish and eater type: 21 dishes for 2 eater types with the code and the
    // totals take 46 columns, about 21 of them a page at 8 pt, so three pages across, each two down.
    for (FormPaper& f : forms)
        f.maxPages = f.title.contains(QStringLiteral("ДЛЯ ПОВАРА")) ? 6 : 3;
    expectTheStoredQuantities(forms, day, database);
    for (const FormPaper& f : {forms[1], forms[3]})
        expectCookPagesEndWithDishesAndProducts(f);
    const QString out = QStringLiteral(KORVEL_TEST_OUTPUT) + QStringLiteral("/menu-requirement-larger");
    QDir(out).removeRecursively();
    CheckFormPapers(forms, out);
    for (const FormPaper& f : {forms[1], forms[3]})
        expectTheSignaturesOnceOnTheLastPage(f, out);
}

// The parents' menu of a day with the price of a portion ends its pages where it lays them out: each
// dish's line whole on a page that opens with the column head, the day's totals and the signatures with
// the last dish, and no page the office suite adds for lines that did not fit.
void expectTheMenuToEndItsPagesWhereItLaysThemOut(const StoredDay& day, const QString& out)
{
    ScriptedMessages msgs;
    msgs.expect(QStringLiteral("Печатная форма меню выполнена и сохранена в файле"));
    FormPaper menu{menureqprint::PrintDayMenuForm(menureqprint::PrintDocumentOf(day.dayMenu, day.saved, 0), menureqprint::DayMenuForm::Menu, true, false),
                   QStringLiteral("Меню с калькуляцией"), {}, QStringLiteral("Прием пищи, блюдо"), day.dishes};
    auto book = Workbook::open(menu.file);
    ASSERT_TRUE(book);
    menu.maxPages = static_cast<int>((book->activeSheet()->columnBreaks().size() + 1) * (book->activeSheet()->pageBreaks().size() + 1));
    EXPECT_GT(book->activeSheet()->pageBreaks().size(), 0);
    CheckFormPapers({menu}, out);
}

// A day of 30 dishes more than the sample's, which no page budget holds: the general form's dishes run
// on to a page of their own and the cook's products on to pages down. Whatever the pages, each of them
// opens with its table's head and shows a line of it, no text is cut, and the signatures stand whole
// once, on the last page with the last line they sign.
TEST_F(MenuRequirementPapers, ADayOfManyDishesKeepsEveryPageReadableAndTheSignaturesWhole)
{
    RunningProgram program;
    db::Database& database = *appState().currentDatabase;
    const StoredDay day = StoredDay::read(database, largerDay(database, StoredDay::read(database).dayMenu, 30));
    ASSERT_GT(day.saved, 0);
    QList<FormPaper> forms = generalAndCookForms(day, {text(database, QStringLiteral("select naim from INF"))});
    for (FormPaper& f : forms)
        f.maxPages = 40;   // not the budget: what every page shows
    const QString out = QStringLiteral(KORVEL_TEST_OUTPUT) + QStringLiteral("/menu-requirement-many");
    QDir(out).removeRecursively();
    CheckFormPapers(forms, out);
    for (const FormPaper& f : forms)
        expectTheSignaturesOnceOnTheLastPage(f, out);
    expectTheMenuToEndItsPagesWhereItLaysThemOut(day, out + QStringLiteral("/menu"));
    // The general form's dishes run on to a page further down that opens with their head again.
    const PdfText general = PdfText::load(out + QLatin1Char('/') + QFileInfo(forms[0].file).completeBaseName() + QStringLiteral(".pdf"));
    ASSERT_TRUE(general.read);
    static const QRegularExpression space(QStringLiteral("\\s+"));
    int dishPages = 0;
    for (const QString& page : general.pages)
        dishPages += QString(page).remove(space).contains(QStringLiteral("Приемпищи,блюдо")) ? 1 : 0;
    EXPECT_GE(dishPages, 2);
}

// The columns a dish's name stands over on a form's sheet (a column per eater type it is served),
// summed over the pages across it is named on.
int columnsOfDish(const QString& file, const QString& dish)
{
    auto book = Workbook::open(file);
    if (!book)
        return -1;
    const Worksheet& sheet = *book->activeSheet();
    const auto [rows, cols] = sheet.lastUsedCell();
    int columns = 0;
    for (int r = 1; r <= rows; ++r)
        for (int c = 1; c <= cols; ++c)
            if (sheet.text(r, c).simplified() == dish) {
                const CellRange area = sheet.mergedAreaAt(r, c).value_or(CellRange::cell(r, c));
                columns += area.col2 - area.col1 + 1;
            }
    return columns;
}

// A dish the day counts eaters of a type at, whose output for that type is 0 while the other type has
// one (the type's diet excludes it): the papers show the type no column and no line of it, and the
// dishes served to both types keep both.
TEST_F(MenuRequirementPapers, APaperShowsAnEaterTypeOnlyTheDishesItIsServed)
{
    RunningProgram program;
    db::Database& database = *appState().currentDatabase;
    const StoredDay sample = StoredDay::read(database);
    auto dishes = database.openRecordset(QStringLiteral("select p.id_card_recipe, c.cname from day_menu_point as p, card_recipes as c where "
                                                        "c.id=p.id_card_recipe and p.id_day_menu=%1 order by p.id").arg(sample.dayMenu));
    const long long excluded = dishes->value(0).toLongLong();
    const QString excludedName = dishes->value(1).toString().simplified();
    dishes->moveNext();
    const QString servedName = dishes->value(1).toString().simplified();
    const long long menuType = database.openRecordset(QStringLiteral("select id_type_menu from day_menu where id=%1").arg(sample.dayMenu))->value(0).toLongLong();
    auto types = database.openRecordset(QStringLiteral("select id, shname from type_eating where id_type_menu=%1 order by id").arg(menuType));
    types->moveNext();
    const long long dietType = types->value(0).toLongLong();
    const QString dietTypeName = types->value(1).toString().simplified();
    ASSERT_GT(dietType, 0);
    database.execute(QStringLiteral("update output set output1=0 where id_card_recipe=%1 and id_type_eating=%2").arg(excluded).arg(dietType));
    const StoredDay day = StoredDay::read(database, largerDay(database, sample.dayMenu, 0));
    ASSERT_GT(day.saved, 0);
    ASSERT_GT(database.openRecordset(QStringLiteral("select count(*) from menutr_point where idm=%1 and id_card=%2 and id_type_eating=%3")
                                         .arg(day.saved).arg(excluded).arg(dietType))->value(0).toInt(), 0)
        << "the day counts the type's eaters at the dish";

    const QList<FormPaper> forms = generalAndCookForms(day, {});
    const MenuReqPrintContext context{day.dayMenu, 0, day.saved, day.store};
    ScriptedMessages msgs;
    msgs.refuseUnexpected().answerBeyondScript(QStringLiteral("Печатная форма меню-требования выполнена и сохранена в файле"), MsgAnswer::Ok);
    const QString form299 = statutory::PrintForm299(context, true);
    for (const QString& file : {forms[1].file, form299}) {
        SCOPED_TRACE(QFileInfo(file).fileName().toStdString());
        EXPECT_EQ(columnsOfDish(file, excludedName), 1);
        EXPECT_EQ(columnsOfDish(file, servedName), 2);
    }
    // The general form's dishes: the type's portions and output of the dish stay empty.
    auto book = Workbook::open(forms[0].file);
    ASSERT_TRUE(book);
    const Worksheet& sheet = *book->activeSheet();
    const auto [rows, cols] = sheet.lastUsedCell();
    int head = 0, typeColumn = 0, dishRow = 0;
    for (int r = 1; r <= rows && typeColumn == 0; ++r)
        if (sheet.text(r, 1).simplified() == QStringLiteral("Прием пищи, блюдо"))
            for (int c = 2; c <= cols; ++c)
                if (sheet.text(r, c).simplified() == dietTypeName) {
                    head = r;
                    typeColumn = c;
                }
    for (int r = head + 1; r <= rows && dishRow == 0 && head > 0; ++r)
        if (sheet.text(r, 1).simplified() == excludedName)
            dishRow = r;
    ASSERT_GT(dishRow, 0);
    EXPECT_EQ(sheet.text(dishRow, typeColumn), QString());
    EXPECT_EQ(sheet.text(dishRow, typeColumn + 1), QString());
}

class SchoolMenuRequirementPapers : public OnAShippedSchoolDatabase {};

// The pages a form lays itself out on (its pages across times its pages down), a budget that follows
// what the day prints, so long as the pages are full: on average a page across holds at least
// `columnsAcross` columns beside the `titleColumns` repeated on every page, and a page down at least
// `linesDown` of `lines` (the signatures' page down of a statutory form counted).
int laidOutPages(const QString& file, int titleColumns, double columnsAcross, int lines, double linesDown)
{
    auto book = Workbook::open(file);
    if (!book)
        return 0;
    const Worksheet& sheet = *book->activeSheet();
    const int across = static_cast<int>(sheet.columnBreaks().size()) + 1;
    const int down = static_cast<int>(sheet.pageBreaks().size()) + 1;
    EXPECT_GE((sheet.lastUsedCell().second - titleColumns) / static_cast<double>(across), columnsAcross) << across << " pages across";
    EXPECT_GE(lines / static_cast<double>(down), linesDown) << down << " pages down";
    return across * down;
}

// The rows the sheet of a form fills.
int rowsOf(const QString& file)
{
    auto book = Workbook::open(file);
    return book ? book->activeSheet()->lastUsedCell().first : 0;
}

// A school's sample day (the shipped collection's school menu, 15 eaters of each school eater type, its
// menu-requirement computed and approved): the general and the cook's form, net and gross, read alone
// page by page within their budget, with each product's quantities those of the stored lines.
TEST_F(SchoolMenuRequirementPapers, TheGeneralAndTheCooksFormOfASchoolDayReadAlonePageByPage)
{
    RunningProgram program;
    db::Database& database = *appState().currentDatabase;
    const StoredDay day = StoredDay::read(database);
    ASSERT_GT(day.saved, 0);
    // The day is the school's: every eater counted is of a school eater type, and it was issued.
    EXPECT_EQ(database.openRecordset(QStringLiteral("select count(*) from quantity_eating as q, type_eating as t, day_menu_point as p where "
                                                    "q.id_type_eating=t.id and q.id_day_menu_point=p.id and p.id_day_menu=%1 and t.tip<>1").arg(day.dayMenu))
                  ->value(0).toInt(),
              0);
    EXPECT_GE(database.openRecordset(QStringLiteral("select count(*) from type_eating where tip=1"))->value(0).toInt(), 2);
    EXPECT_GT(database.openRecordset(QStringLiteral("select id_ex from menutr where idm=%1").arg(day.saved))->value(0).toLongLong(), 0);
    ASSERT_GE(day.products.size(), 2);
    ASSERT_GE(day.dishes.size(), 2);

    const QString organisation = text(database, QStringLiteral("select naim from INF"));
    QList<FormPaper> forms = generalAndCookForms(day, {organisation});
    // The general form is one page across: its bands of eater types, each with the day's products, and
    // the dishes under them run on to pages down of some 25 rows at the least (the bands' heads are tall,
    // the eater types' names upright in them). The cook's form gives every dish a column per
    // eater type it is served (the sample school day's 13 dishes for 6 eater types: 78 columns, with the
    // code and the totals 86), their figures at 8 pt (a kilogram to the ten-thousandth) about 30 pt a
    // column, so some 15 columns a page beside the products' names at the least, and a page down some 10
    // of the products' two rows under the dishes' names.
    for (FormPaper& f : forms) {
        SCOPED_TRACE(f.title.toStdString());
        f.maxPages = f.title.contains(QStringLiteral("ДЛЯ ПОВАРА")) ? laidOutPages(f.file, 9, 15, static_cast<int>(day.products.size()), 10)
                                                                   : laidOutPages(f.file, 3, 0, rowsOf(f.file), 25);
    }
    expectTheStoredQuantities(forms, day, database);
    for (const FormPaper& f : {forms[1], forms[3]})
        expectCookPagesEndWithDishesAndProducts(f);
    const QString out = QStringLiteral(KORVEL_TEST_OUTPUT) + QStringLiteral("/menu-requirement-school");
    QDir(out).removeRecursively();
    CheckFormPapers(forms, out);
    for (const FormPaper& f : {forms[1], forms[3]})
        expectTheSignaturesOnceOnTheLastPage(f, out);
}

// A school's day of 30 dishes more than the sample's: the parents' menu with the price of a portion, its
// six eater types on two pages across, ends its pages down where it lays them out.
TEST_F(SchoolMenuRequirementPapers, ADayOfManyDishesKeepsTheMenusPagesWhereTheyAreLaidOut)
{
    RunningProgram program;
    db::Database& database = *appState().currentDatabase;
    const StoredDay day = StoredDay::read(database, largerDay(database, StoredDay::read(database).dayMenu, 30));
    ASSERT_GT(day.saved, 0);
    const QString out = QStringLiteral(KORVEL_TEST_OUTPUT) + QStringLiteral("/menu-school-many");
    QDir(out).removeRecursively();
    expectTheMenuToEndItsPagesWhereItLaysThemOut(day, out);
}

// The school's sample day printed on form No. 299 and form OKUD 0504202: every page read alone, no text
// cut at a page's edge, the total sum the expense's. Each dish has a column for each eater type it is
// served (the sample school day's 13 dishes for six eater types: 78 columns), of some 25 to 30 pt with
// their figures at 8 pt, some 15 of them a page across beside the products' names at the least; the
// eater types' names stand upright in the head, which leaves room for some 10 products a page down at
// the least, the signatures on a page down of their own where the last one has no room. Every page across ends where a dish ends, the
// first page too, whose head of the form stands within the dishes it holds: no dish's columns are
// shared by two pages.
TEST_F(SchoolMenuRequirementPapers, TheStatutoryFormsOfASchoolDayReadAlonePageByPage)
{
    RunningProgram program;
    db::Database& database = *appState().currentDatabase;
    const StoredDay day = StoredDay::read(database);
    ASSERT_GT(day.saved, 0);
    ASSERT_GE(day.dishes.size(), 2);
    const QString organisation = text(database, QStringLiteral("select naim from INF"));
    ScriptedMessages msgs;
    msgs.refuseUnexpected().answerBeyondScript(QStringLiteral("Печатная форма меню-требования выполнена и сохранена в файле"), MsgAnswer::Ok);
    QList<FormPaper> forms = statutoryForms(day, {organisation}, {organisation, QStringLiteral("0504202")}, 12);
    for (FormPaper& f : forms) {
        f.rowNames << QStringLiteral("Бухгалтер");
        SCOPED_TRACE(f.title.toStdString());
        f.maxPages = laidOutPages(f.file, f.file.contains(QStringLiteral("299")) ? 8 : 7, 15, static_cast<int>(day.products.size()), 9);
    }
    const QString out = QStringLiteral(KORVEL_TEST_OUTPUT) + QStringLiteral("/statutory-school");
    QDir(out).removeRecursively();
    CheckFormPapers(forms, out);
    for (const FormPaper& f : forms) {
        QStringList split;
        expectPagesAcrossToCutNothing(f, day.dishes, out, &split);
        EXPECT_EQ(split.join(QStringLiteral(", ")).toStdString(), "");
    }
}

// The menu-requirement's "Печать" shows what the day's expense issued as the actual cost, whatever the
// day menu's prices were reckoned on (batches, planned product prices, the tech cards' cost, none).
TEST_F(MenuRequirementPapers, TheActualCostIsWhatTheExpenseIssuedWhateverThePriceMode)
{
    RunningProgram program;
    db::Database& database = *appState().currentDatabase;
    const StoredDay day = StoredDay::read(database);
    ASSERT_GT(day.saved, 0);
    const double issued = IssuedByTheExpense(database, day.saved);
    ASSERT_GT(issued, 0);
    ScriptedMessages msgs;
    msgs.refuseUnexpected().answerBeyondScript(QStringLiteral("Печатная форма меню-требования выполнена и сохранена в файле"), MsgAnswer::Ok);
    for (const char* filtr : {"0", "1", "2", "null"}) {
        SCOPED_TRACE(filtr);
        database.execute(QStringLiteral("update day_menu set filtr=%1 where id=%2").arg(QString::fromLatin1(filtr)).arg(day.dayMenu));
        const QString file =
            menureqprint::PrintMenuRequirementForm(menureqprint::PrintDocumentOf(day.dayMenu, day.saved, day.store), false);
        auto book = Workbook::open(file);
        ASSERT_TRUE(book);
        const Worksheet& sheet = *book->activeSheet();
        // The block's row of the actual cost of all eaters: its last figure is the column of every type.
        int row = 0;
        for (int r = 1; r <= 20 && row == 0; ++r)
            for (int c = 1; c <= 6; ++c)
                if (sheet.text(r, c) == QStringLiteral("Фактическая стоимость всего"))
                    row = r;
        ASSERT_GT(row, 0);
        double all = -1;
        for (int c = 1; c <= sheet.lastUsedCell().second; ++c)
            if (sheet.value(row, c).kind == CellValue::Number)
                all = sheet.value(row, c).number;
        EXPECT_NEAR(all, issued, 0.0051);
    }
}

namespace {

// An organisation's name as long as the card holds: 200 characters.
QString LongestOrganisationName()
{
    QString name = QStringLiteral("Муниципальное бюджетное общеобразовательное учреждение «Средняя общеобразовательная школа № 112 "
                                  "с углубленным изучением отдельных предметов» Красноармейского района г. Волгограда, ул. Ленина, 1");
    while (name.size() < 200)
        name += QLatin1Char('0' + name.size() % 10);
    return name.left(200);
}

// The dishes whose columns two pages across share: a dish's area running across a page's end, or the
// next page opening with the rest of it (named again, or unnamed). Dish names stand in one row of the head.
QStringList DishesSplitAcrossPages(const Worksheet& sheet, const QStringList& dishes)
{
    QHash<int, int> rows;
    for (const CellRange& area : sheet.mergedAreas())
        if (dishes.contains(sheet.text(area.row1, area.col1).simplified()))
            ++rows[area.row1];
    const auto [lastRow, lastCol] = sheet.lastUsedCell();
    for (int r = 1; r <= lastRow; ++r)
        for (int c = 1; c <= lastCol; ++c)
            if (!sheet.mergedAreaAt(r, c) && dishes.contains(sheet.text(r, c).simplified()))
                ++rows[r];
    int dishRow = 0;
    for (auto it = rows.cbegin(); it != rows.cend(); ++it)
        if (dishRow == 0 || it.value() > rows.value(dishRow))
            dishRow = it.key();
    QStringList split;
    if (dishRow == 0)
        return {QStringLiteral("no row of dish names")};
    for (const int b : sheet.columnBreaks()) {
        const CellRange here = sheet.mergedAreaAt(dishRow, b).value_or(CellRange::cell(dishRow, b));
        const CellRange next = sheet.mergedAreaAt(dishRow, b + 1).value_or(CellRange::cell(dishRow, b + 1));
        const QString name = sheet.text(here.row1, here.col1).simplified();
        const QString nextName = sheet.text(next.row1, next.col1).simplified();
        if (here.col2 > b || (dishes.contains(name) && (nextName == name || (nextName.isEmpty() && next.col1 <= lastCol &&
                                                                                                  !sheet.value(dishRow + 1, b + 1).isEmpty()))))
            split << QStringLiteral("%1 after column %2").arg(name).arg(b);
    }
    return split;
}

// The products on the last page down of a form (below its last page break): a page of a few lines is
// one a kitchen would not print.
int ProductsOnTheLastPageDown(const Worksheet& sheet, const QStringList& products)
{
    const QList<int> down = sheet.pageBreaks();
    const int from = down.isEmpty() ? 1 : down.last() + 1;
    QSet<QString> seen;
    for (int r = from; r <= sheet.lastUsedCell().first; ++r)
        for (int c = 1; c <= 9; ++c)
            if (const QString t = sheet.text(r, c).simplified(); products.contains(t))
                seen.insert(t);
    return static_cast<int>(seen.size());
}

// The columns of a form's table headed by an eater type (its code or its name) that hold no figure
// under the head: a column a real form would drop. The corrections of form No. 299, one column per
// eater type under «Снятие (-) добавление (+)», are written in by hand and stay empty on paper.
QStringList EmptyEaterTypeColumns(const Worksheet& sheet, db::Database& database)
{
    QSet<int> byHand;
    for (const CellRange& area : sheet.mergedAreas())
        if (sheet.text(area.row1, area.col1).simplified() == QStringLiteral("Снятие (-) добавление (+)"))
            for (int c = area.col1; c <= area.col2; ++c)
                byHand.insert(c);
    QSet<QString> labels;
    for (auto rs = database.openRecordset(QStringLiteral("select kod, shname from type_eating")); !rs->eof(); rs->moveNext())
        for (const int i : {0, 1})
            if (const QString t = rs->value(i).toString().simplified(); !t.isEmpty())
                labels.insert(t);
    const auto [rows, cols] = sheet.lastUsedCell();
    int head = 0;
    for (int r = 1; r <= rows && head == 0; ++r)
        for (int c = 1; c <= 8; ++c)
            if (sheet.text(r, c).simplified() == QStringLiteral("Наименование продукта"))
                head = r;
    QStringList empty;
    for (int c = 9; c <= cols && head > 0; ++c) {
        QString label;
        for (int r = head; r <= head + 10 && label.isEmpty(); ++r)
            if (const QString t = sheet.text(r, c).simplified(); labels.contains(t))
                label = t;
        if (label.isEmpty() || byHand.contains(c))
            continue;
        bool figure = false;
        for (int r = head + 11; r <= rows && !figure; ++r)
            figure = sheet.value(r, c).kind == CellValue::Number;
        if (!figure)
            empty << QStringLiteral("%1 (column %2)").arg(label).arg(c);
    }
    return empty;
}

// The day's wide forms (No. 299, OKUD 0504202, the general form and the cook's form gross and net) at
// the longest organisation name, on the paper chosen for the day's part, within their sheets, as a
// kitchen files them: no dish split across sheets, every sheet down of the table holding a good share of
// its products and every sheet the table's head with rows under it, the signatures with the names of
// the organisation card on the sheet of the form's last total, no text cut, no type under 8 pt, and
// every figure named: No. 299's correction columns one per children's eater type with their total, the
// sum of form No. 299 only on a product's line for all eaters, the eaters and outputs of form OKUD
// 0504202 with their captions, the planned cost per person from the planned prices. The statutory forms
// drop a column an eater type heads that would stay empty (but for the corrections, written by hand),
// and every form of gross quantities says which month's seasonal loss they carry.
// Whose day: a kindergarten's, a school's, the kindergarten's day of an organisation of both parts, or
// that day feeding the school's eaters as well.
enum class DayParts { Kindergarten, School, BothKindergartenDay, Both };

struct DayFormsCase {
    const char* name;
    DayParts parts;
    bool a3Kindergarten;   // the paper chosen for each part
    bool a3School;
    bool a3 = false;       // the paper the day's forms come out on
    int sheets299 = 4;     // the sheets of each form
    int maxSheets = 4;     // form OKUD 0504202 and the cook's forms
    int generalSheets = 4;
    int okudSheets = 0;     // form OKUD 0504202, gross and net; 0: maxSheets
    bool okpo = false;      // the organisation card holds an OKPO code
};

class DayFormsOnPaper : public OnAShippedDatabase, public ::testing::WithParamInterface<DayFormsCase> {
protected:
    QString shippedFile() const override
    {
        switch (GetParam().parts) {
        case DayParts::School: return ShippedSchoolDatabaseFile();
        case DayParts::BothKindergartenDay:
        case DayParts::Both: return ShippedBothKindsDatabaseFile();
        case DayParts::Kindergarten: break;
        }
        return ShippedDatabaseFile();
    }
};

// A day of an organisation of both parts that feeds its kindergarten's and its school's eaters alike:
// the sample day's dishes counted for every eater type of the school's three-meal menu as well (the
// first shift's types, on allowance with a menu of their own, are not the day's), its menu-requirement
// computed again and approved.
void FeedTheSchoolOnTheSampleDay(db::Database& database, const StoredDay& day)
{
    const QString schoolTypes = QStringLiteral("t.tip=1 and t.status=true and t.id_type_menu in (select id from type_menu where tname=?)");
    const QString schoolMenu = QStringLiteral("Меню школы");
    ASSERT_GE(database.openRecordset(QStringLiteral("select count(*) from type_eating as t where ") + schoolTypes, db::RecordsetType::Snapshot,
                                     {schoolMenu})
                  ->value(0)
                  .toInt(),
              6);
    database.execute(QStringLiteral("insert into quantity_eating (id_day_menu_point, id_type_eating, quantity) select p.id, t.id, 15 from "
                                    "day_menu_point as p, type_eating as t where p.id_day_menu=? and ") + schoolTypes,
                     {day.dayMenu, schoolMenu});
    // The school's eaters are served what the school's types have outputs for.
    database.execute(QStringLiteral("insert into output (id_card_recipe, id_type_eating, output1) select distinct p.id_card_recipe, t.id, 200 from "
                                    "day_menu_point as p, type_eating as t where p.id_day_menu=? and ") + schoolTypes +
                         QStringLiteral(" and not exists (select * from output as o where o.id_card_recipe=p.id_card_recipe and o.id_type_eating=t.id)"),
                     {day.dayMenu, schoolMenu});
    appState().currentDayMenuId = day.dayMenu;
    MenuRequirementWork work(database);
    const long long workId = work.compute(day.dayMenu, true);
    MenuRequirementWork::SaveOptions options;
    options.storeId = 0;
    options.approved = true;
    work.save(workId, day.dayMenu, day.saved, options);
    work.clear(workId);
}

// More children's types of the school's three-meal menu, coded "09" and "10" unless others are given,
// each a copy of a type the school has: fed by FeedTheSchoolOnTheSampleDay as the others are.
void AddTwoCodedSchoolTypes(db::Database& database,
                            const QList<std::pair<QString, QString>>& added = {{QStringLiteral("09"), QStringLiteral("Ст.школьники (ОВЗ)")},
                                                                               {QStringLiteral("10"), QStringLiteral("Ст.школьники (спорт)")}})
{
    auto source = database.openRecordset(QStringLiteral("select * from type_eating where tip=1 and status=true and kod='04'"));
    ASSERT_FALSE(source->eof());
    QStringList names, marks;
    for (const QString& field : source->fieldNames())
        if (field.compare(QStringLiteral("id"), Qt::CaseInsensitive) != 0) {
            names << QLatin1Char('[') + field + QLatin1Char(']');
            marks << QStringLiteral("?");
        }
    for (const auto& [code, name] : added) {
        db::SqlParams values;
        for (const QString& field : source->fieldNames()) {
            if (field.compare(QStringLiteral("id"), Qt::CaseInsensitive) == 0)
                continue;
            if (field.compare(QStringLiteral("kod"), Qt::CaseInsensitive) == 0)
                values.push_back(code);
            else if (field.compare(QStringLiteral("ename"), Qt::CaseInsensitive) == 0 || field.compare(QStringLiteral("shname"), Qt::CaseInsensitive) == 0)
                values.push_back(name);
            else
                values.push_back(source->value(field));
        }
        database.execute(QStringLiteral("insert into type_eating (%1) values (%2)").arg(names.join(QLatin1Char(',')), marks.join(QLatin1Char(','))), values);
    }
}

// The key to the eater types' codes a statutory form's sheet holds (the text of a cell that opens with
// «Коды категорий довольствующихся:»), empty when it holds none.
QString CodesKey(const Worksheet& sheet)
{
    const auto [rows, cols] = sheet.lastUsedCell();
    for (int r = 1; r <= std::min(rows, 60); ++r)
        for (int c = 1; c <= cols; ++c)
            if (sheet.text(r, c).startsWith(QStringLiteral("Коды категорий довольствующихся:")))
                return sheet.text(r, c);
    return {};
}

// Form OKUD 0504202 of the day's net quantities, with what its gross form's pages must show but the
// total (the net quantities at the store's prices are not what it issued).
FormPaper NetFormOkud(const StoredDay& day, const FormPaper& gross)
{
    const MenuReqPrintContext context{day.dayMenu, 0, day.saved, day.store};
    whenModal<menureqprint::MenuReqPrintParametersDialog>([](menureqprint::MenuReqPrintParametersDialog* d) { d->saveSettings(); });
    FormPaper net = gross;
    net.file = statutory::PrintFormOkud0504202(context, true, false);
    EXPECT_TRUE(QFileInfo::exists(net.file));
    net.title = menureqprint::MenuRequirementTitle(QStringLiteral("МЕНЮ-ТРЕБОВАНИЕ НА ВЫДАЧУ ПРОДУКТОВ ПИТАНИЯ"), false, day.number, day.date);
    net.weights = QStringLiteral("нетто");
    net.totalSum.reset();
    return net;
}

// No page's foot of the forms holds more than the 255 characters a spreadsheet allows there. Where the
// day's children's types have codes, which name them over the dish columns, the statutory forms among
// them (`statutory`) key them, every type with its code, whole on every sheet, a sheet further right or
// down too; where they have none, those forms name the types by their names and hold no key. `types`,
// when not 0, is how many children's types the day has.
void ExpectCodesKeyedOnEverySheet(db::Database& database, const StoredDay& day, const QList<FormPaper>& forms, const QList<int>& statutory,
                                  const QString& out, int types)
{
    static const QRegularExpression space(QStringLiteral("\\s+"));
    QStringList pairs;
    bool coded = true;
    for (auto rs = database.openRecordset(QStringLiteral("select distinct t.id, t.shname, t.kod from type_eating as t, quantity_eating as q, day_menu_point as d "
                                                         "where q.id_type_eating=t.id and q.id_day_menu_point=d.id and d.id_day_menu=? and "
                                                         "q.quantity>0 and t.pes=0 order by t.id"),
                                          db::RecordsetType::Snapshot, {day.dayMenu});
         !rs->eof(); rs->moveNext()) {
        coded = coded && !rs->value(2).toString().trimmed().isEmpty();
        pairs << rs->value(2).toString().trimmed() + QStringLiteral(" — ") + rs->value(1).toString().trimmed();
    }
    if (types > 0)
        EXPECT_EQ(pairs.size(), types);
    for (const FormPaper& f : forms) {
        auto book = Workbook::open(f.file);
        ASSERT_TRUE(book);
        EXPECT_LE(book->activeSheet()->pageSetup().value_or(SheetPageSetup{}).footerText.size(), 255) << QFileInfo(f.file).fileName().toStdString();
    }
    for (const int form : statutory) {
        SCOPED_TRACE(QFileInfo(forms[form].file).fileName().toStdString());
        auto book = Workbook::open(forms[form].file);
        ASSERT_TRUE(book);
        const QString key = CodesKey(*book->activeSheet());
        if (!coded) {
            EXPECT_TRUE(key.isEmpty()) << key.toStdString();
            continue;
        }
        ASSERT_FALSE(key.isEmpty()) << "no key to the eater types' codes";
        for (const QString& pair : pairs)
            EXPECT_TRUE(key.contains(pair)) << pair.toStdString();
        const PdfText pdf = PdfText::load(out + QLatin1Char('/') + QFileInfo(forms[form].file).completeBaseName() + QStringLiteral(".pdf"));
        ASSERT_TRUE(pdf.read);
        for (int i = 0; i < pdf.pages.size(); ++i)
            EXPECT_TRUE(QString(pdf.pages[i]).remove(space).contains(QString(key).remove(space))) << "sheet " << i + 1 << " of " << pdf.pages.size();
    }
}

// The codes block of a form OKUD 0504202 stands on its first sheet: each value (the form's code, the
// date, the OKPO code, the number) in the block's column right beside its label, none of them beyond the
// sheet's first page across or down; the first sheet shows them, and no other sheet shows the block.
void ExpectCodesBoxOnTheFirstSheet(const QString& file, const QString& out, const QString& okpo, const StoredDay& day)
{
    static const QRegularExpression space(QStringLiteral("\\s+"));
    SCOPED_TRACE(QFileInfo(file).fileName().toStdString());
    auto book = Workbook::open(file);
    ASSERT_TRUE(book);
    const Worksheet& sheet = *book->activeSheet();
    const int cols = sheet.lastUsedCell().second;
    const auto labelAt = [&](const QString& label) {
        for (int r = 1; r <= 10; ++r)
            for (int c = 1; c <= cols; ++c)
                if (sheet.text(r, c).simplified() == label)
                    return std::pair{r, sheet.mergedAreaAt(r, c).value_or(CellRange::cell(r, c)).col2};
        return std::pair{0, 0};
    };
    const auto [formRow, formLabelEnd] = labelAt(QStringLiteral("Форма по ОКУД"));
    ASSERT_GT(formRow, 0);
    int box = 0;
    for (int c = formLabelEnd + 1; c <= cols && box == 0; ++c)
        if (sheet.text(formRow, c) == QStringLiteral("0504202"))
            box = c;
    ASSERT_GT(box, 0) << "no form code beside its label";
    const CellRange boxArea = sheet.mergedAreaAt(formRow, box).value_or(CellRange::cell(formRow, box));
    if (!sheet.columnBreaks().isEmpty())
        EXPECT_LE(boxArea.col2, sheet.columnBreaks().front()) << "the codes block runs beyond the first page across";
    for (const auto& [label, value] : {std::pair{QStringLiteral("Дата"), day.date.toString(QStringLiteral("dd.MM.yyyy"))},
                                       {QStringLiteral("по ОКПО"), okpo}, {QStringLiteral("Номер"), day.number}}) {
        const auto [row, labelEnd] = labelAt(label);
        ASSERT_GT(row, 0) << label.toStdString();
        EXPECT_LT(labelEnd, box) << label.toStdString();
        if (!sheet.pageBreaks().isEmpty())
            EXPECT_LE(row, sheet.pageBreaks().front()) << label.toStdString();
        for (int c = labelEnd + 1; c < box; ++c)
            EXPECT_TRUE(sheet.value(row, c).isEmpty()) << label.toStdString() << " column " << c;
        EXPECT_EQ(sheet.value(row, box).toText().toStdString(), value.toStdString()) << label.toStdString();
    }
    const PdfText pdf = PdfText::load(out + QLatin1Char('/') + QFileInfo(file).completeBaseName() + QStringLiteral(".pdf"));
    ASSERT_TRUE(pdf.read);
    const QString first = QString(pdf.pages.first()).remove(space);
    for (const QString& shown : {QStringLiteral("ФормапоОКУД"), QStringLiteral("0504202"), QStringLiteral("Дата"), QStringLiteral("поОКПО"), QStringLiteral("Номер")})
        EXPECT_TRUE(first.contains(shown)) << shown.toStdString();
    if (!okpo.isEmpty())
        EXPECT_TRUE(first.contains(okpo));
    for (int i = 1; i < pdf.pages.size(); ++i) {
        const QString page = QString(pdf.pages[i]).remove(space);
        EXPECT_FALSE(page.contains(QStringLiteral("поОКПО")) || page.contains(QStringLiteral("ФормапоОКУД"))) << "sheet " << i + 1;
        if (!okpo.isEmpty())
            EXPECT_FALSE(page.contains(okpo)) << "sheet " << i + 1;
    }
}

// The columns of form No. 299's children's corrections: the texts under «Снятие (-) добавление (+)»
// from left to right, then the heading of the column after them; empty when the form has no such head.
QStringList CorrectionColumns(const Worksheet& sheet)
{
    const auto [rows, cols] = sheet.lastUsedCell();
    for (int r = 1; r <= std::min(rows, 40); ++r)
        for (int c = 9; c <= cols; ++c) {
            if (sheet.text(r, c).simplified() != QStringLiteral("Снятие (-) добавление (+)"))
                continue;
            const CellRange head = sheet.mergedAreaAt(r, c).value_or(CellRange::cell(r, c));
            QStringList shown;
            for (int cc = head.col1; cc <= head.col2; ++cc)
                shown << sheet.text(head.row2 + 1, cc).simplified();
            shown << sheet.text(r, head.col2 + 1).simplified();
            return shown;
        }
    return {};
}

// The size of the pages of a PDF, in points, as its first page's media box gives it: {0, 0} when none.
QSizeF PdfPageSize(const QString& pdf)
{
    QFile file(pdf);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    static const QRegularExpression box(QStringLiteral("/MediaBox\\s*\\[\\s*0\\s+0\\s+([0-9.]+)\\s+([0-9.]+)\\s*\\]"));
    const QRegularExpressionMatch m = box.match(QString::fromLatin1(file.readAll()));
    return m.hasMatch() ? QSizeF(m.captured(1).toDouble(), m.captured(2).toDouble()) : QSizeF();
}

}  // namespace

TEST_P(DayFormsOnPaper, FitTheirSheetsWithEveryFigureNamedAndTheSignaturesUnderTheTotal)
{
    const DayFormsCase& param = GetParam();
    std::vector<std::unique_ptr<KeptSetting>> kept;
    for (const char* key : {"ListA3", "ListA3SCH", "ListA3NaA4"})
        kept.push_back(std::make_unique<KeptSetting>(QStringLiteral("User"), QString::fromLatin1(key)));
    SaveSetting(QStringLiteral("User"), QStringLiteral("ListA3"), param.a3Kindergarten ? QStringLiteral("1") : QStringLiteral("0"));
    SaveSetting(QStringLiteral("User"), QStringLiteral("ListA3SCH"), param.a3School ? QStringLiteral("1") : QStringLiteral("0"));
    SaveSetting(QStringLiteral("User"), QStringLiteral("ListA3NaA4"), QStringLiteral("0"));
    RunningProgram program;
    db::Database& database = *appState().currentDatabase;
    const QString organisation = LongestOrganisationName();
    database.execute(QStringLiteral("update INF set naim='%1'").arg(organisation));
    // The people who sign, as the organisation card holds them.
    database.execute(QStringLiteral("update INF set famB='Бухгалтерова', ImB='Елена', OtchB='Викторовна', famK='Кладовщикова', ImK='Ольга', "
                                    "OtchK='Петровна', famMat='Ответственная', ImMat='Анна', OtchMat='Сергеевна', famP='Поварова', [ImP]='Нина', "
                                    "OtchP='Ивановна', famMS='Медикова', ImMS='Вера', OtchMS='Львовна'"));
    const QStringList signers{QStringLiteral("Бухгалтерова Е.В."), QStringLiteral("Кладовщикова О.П."), QStringLiteral("Поварова Н.И.")};
    database.execute(QStringLiteral("delete from plstoim"));   // no fixed planned cost
    database.execute(QStringLiteral("update INF set Sezonnost=-1"));   // the organisation reckons seasonal losses
    const QString okpo = param.okpo ? QStringLiteral("57301234") : QString();
    database.execute(QStringLiteral("update INF set okpo=?"), {param.okpo ? QVariant(okpo) : QVariant()});
    StoredDay day = StoredDay::read(database);
    ASSERT_GT(day.saved, 0);
    if (param.parts == DayParts::Both) {
        FeedTheSchoolOnTheSampleDay(database, day);
        day = StoredDay::read(database);
    }
    if (param.parts == DayParts::School)   // every eater type the first start offers the school, each served its own dishes
        ASSERT_GE(database.openRecordset(QStringLiteral("select count(*) from type_eating where tip=1"))->value(0).toInt(), 6);
    ScriptedMessages msgs;
    msgs.refuseUnexpected().answerBeyondScript(QStringLiteral("Печатная форма меню-требования выполнена и сохранена в файле"), MsgAnswer::Ok);
    QList<FormPaper> forms = statutoryForms(day, {organisation}, {organisation, QStringLiteral("0504202")}, param.maxSheets);
    const QList<FormPaper> generalAndCook = generalAndCookForms(day, {organisation});
    forms << generalAndCook[1] << generalAndCook[3];
    for (FormPaper& f : forms)
        f.maxPages = param.maxSheets;
    forms[0].maxPages = param.sheets299;
    // The general form, net and gross, at the day's planned cost.
    for (const int i : {0, 2}) {
        forms << generalAndCook[i];
        forms.last().maxPages = param.generalSheets;
    }
    const int generalForm = static_cast<int>(forms.size()) - 1;
    forms << NetFormOkud(day, forms[1]);
    if (param.okudSheets > 0)
        forms[1].maxPages = forms.last().maxPages = param.okudSheets;
    const int okudNet = static_cast<int>(forms.size()) - 1;
    const QString out = QStringLiteral(KORVEL_TEST_OUTPUT) + QStringLiteral("/day-forms-") + QString::fromLatin1(param.name);
    QDir(out).removeRecursively();
    CheckFormPapers(forms, out);

    static const QRegularExpression space(QStringLiteral("\\s+"));
    const double issued = IssuedByTheExpense(database, day.saved);
    for (const FormPaper& f : forms) {
        SCOPED_TRACE(QFileInfo(f.file).fileName().toStdString());
        auto book = Workbook::open(f.file);
        ASSERT_TRUE(book);
        const Worksheet& sheet = *book->activeSheet();
        EXPECT_EQ(sheet.pageSetup().value_or(SheetPageSetup{}).paperSize, param.a3 ? SheetPageSetup::kA3 : SheetPageSetup::kA4);
        EXPECT_EQ(DishesSplitAcrossPages(sheet, day.dishes).join(QStringLiteral("; ")).toStdString(), "");
        if (f.totalSum)
            EXPECT_EQ(EmptyEaterTypeColumns(sheet, database).join(QStringLiteral("; ")).toStdString(), "");
        const int pagesDown = static_cast<int>(sheet.pageBreaks().size()) + 1;
        if (pagesDown > 1 && f.totalSum)
            EXPECT_GE(ProductsOnTheLastPageDown(sheet, day.products), std::min<int>(day.products.size(), 3))
                << pagesDown << " pages down";
        // The signatures stand together on the last sheet, which holds the form's last total, each line with
        // the name the organisation card holds.
        const PdfText pdf = PdfText::load(out + QLatin1Char('/') + QFileInfo(f.file).completeBaseName() + QStringLiteral(".pdf"));
        ASSERT_TRUE(pdf.read);
        for (int i = 0; i < pdf.pages.size(); ++i) {
            const QString page = QString(pdf.pages[i]).remove(space);
            const bool last = i + 1 == pdf.pages.size();
            EXPECT_EQ(page.count(QStringLiteral("(подпись)")), last ? 5 : 0) << "sheet " << i + 1 << " of " << pdf.pages.size();
            for (const QString& signer : signers)
                if (last)
                    EXPECT_TRUE(page.contains(QString(signer).remove(space))) << signer.toStdString();
        }
        // The gross forms say on their first sheet which month's seasonal loss their quantities carry.
        const QString season = QString(SeasonalGrossStatement(day.date)).remove(space);
        ASSERT_FALSE(season.isEmpty());
        if (f.weights == QStringLiteral("брутто"))
            EXPECT_TRUE(QString(pdf.pages.first()).remove(space).contains(season)) << "no line of the seasonal loss";
        if (f.totalSum) {
            PdfText lastSheet;
            lastSheet.pages = {pdf.pages.last()};
            const QString en = QLocale(QLocale::English, QLocale::UnitedStates).toString(issued, 'f', 2);
            const QString ru = QLocale(QLocale::Russian).toString(issued, 'f', 2);
            EXPECT_TRUE(lastSheet.contains(en) || lastSheet.contains(ru)) << "the last sheet has no total " << ru.toStdString();
        }
    }

    // Form No. 299: a correction column per children's eater type, headed by the type as the eater-type
    // columns are, then their total and the actual issue; a product's sum only on its line for all its
    // eaters.
    {
        auto book = Workbook::open(forms[0].file);
        ASSERT_TRUE(book);
        const Worksheet& sheet = *book->activeSheet();
        QStringList childTypes;
        const bool byCode = database.openRecordset(QStringLiteral("select count(*) from type_eating where pes=0 and (kod is null or kod='') and id in "
                                                                  "(select q.id_type_eating from quantity_eating as q, day_menu_point as d where "
                                                                  "q.id_day_menu_point=d.id and d.id_day_menu=%1 and q.quantity>0)").arg(day.dayMenu))
                                ->value(0).toInt() == 0;
        for (auto rs = database.openRecordset(QStringLiteral("select distinct t.id, t.shname, t.kod from type_eating as t, quantity_eating as q, day_menu_point as d "
                                                             "where q.id_type_eating=t.id and q.id_day_menu_point=d.id and d.id_day_menu=%1 and "
                                                             "q.quantity>0 and t.pes=0 order by t.id").arg(day.dayMenu));
             !rs->eof(); rs->moveNext())
            childTypes << rs->value(byCode ? 2 : 1).toString().simplified();
        ASSERT_FALSE(childTypes.isEmpty());
        EXPECT_EQ(CorrectionColumns(sheet).join(QLatin1Char('|')).toStdString(),
                  (childTypes + QStringList{QStringLiteral("Всего"),
                                            QStringLiteral("Фактически выдано продуктов питания на детей с учетом снятия и добавления")})
                      .join(QLatin1Char('|')).toStdString());
        const auto [rows, cols] = sheet.lastUsedCell();
        int sumColumn = 0;
        for (int r = 1; r <= 40 && sumColumn == 0; ++r)
            for (int c = 9; c <= cols; ++c)
                if (sheet.text(r, c) == QStringLiteral("Сумма"))
                    sumColumn = c;
        ASSERT_GT(sumColumn, 0);
        int products = 0;
        for (int r = 1; r < rows; ++r) {
            if (!day.products.contains(sheet.text(r, 4).simplified()))
                continue;
            ++products;
            EXPECT_TRUE(sheet.value(r, sumColumn).isEmpty()) << sheet.text(r, 4).toStdString() << ": " << sheet.text(r, sumColumn).toStdString();
            EXPECT_EQ(sheet.value(r + 1, sumColumn).kind, CellValue::Number) << sheet.text(r, 4).toStdString();
        }
        EXPECT_EQ(products, day.products.size());
    }
    ExpectCodesKeyedOnEverySheet(database, day, forms, {0, 1, okudNet}, out, 0);
    for (const int form : {1, okudNet})
        ExpectCodesBoxOnTheFirstSheet(forms[form].file, out, okpo, day);
    // Form OKUD 0504202: the dishes' eaters and outputs are named on every sheet.
    {
        const PdfText pdf = PdfText::load(out + QLatin1Char('/') + QFileInfo(forms[1].file).completeBaseName() + QStringLiteral(".pdf"));
        for (int i = 0; i < pdf.pages.size(); ++i) {
            const QString page = QString(pdf.pages[i]).remove(space);
            EXPECT_TRUE(page.contains(QStringLiteral("Количестводовольствующихся,чел."))) << "sheet " << i + 1;
            EXPECT_TRUE(page.contains(QStringLiteral("Выходпорции,г"))) << "sheet " << i + 1;
        }
    }
    // The planned cost per person, with no fixed one set: 0 in the eater-type rows of the statutory forms
    // and in the eater-type columns of the general form, whose plan is the fixed planned cost alone,
    // whatever one eater's quantities come to at the planned prices.
    std::map<QString, double> plannedOf;
    for (auto rs = database.openRecordset(QStringLiteral("select t.id, t.shname, sum(m.kolv*p.plpris) from menutr_point as m, products as p, type_eating as t "
                                                         "where p.id=m.id_product and t.id=m.id_type_eating and m.idm=%1 group by t.id, t.shname").arg(day.saved));
         !rs->eof(); rs->moveNext()) {
        const double eaters = database.openRecordset(QStringLiteral("select max(q.quantity) from quantity_eating as q, day_menu_point as d where "
                                                                    "q.id_day_menu_point=d.id and d.id_day_menu=%1 and q.id_type_eating=%2")
                                                         .arg(day.dayMenu).arg(rs->value(0).toLongLong()))->value(0).toDouble();
        ASSERT_GT(eaters, 0);
        plannedOf[rs->value(1).toString().simplified()] = rs->value(2).toDouble() / eaters;
    }
    for (const int form : {0, 1}) {
        SCOPED_TRACE(QFileInfo(forms[form].file).fileName().toStdString());
        auto book = Workbook::open(forms[form].file);
        ASSERT_TRUE(book);
        const Worksheet& sheet = *book->activeSheet();
        // The block's column of the planned cost, by its caption.
        int plannedColumn = 0;
        for (int r = 1; r <= 30 && plannedColumn == 0; ++r)
            for (int c = 1; c <= 40; ++c)
                if (sheet.text(r, c).startsWith(QStringLiteral("Плановая стоимость")))
                    plannedColumn = c;
        ASSERT_GT(plannedColumn, 0);
        int typesSeen = 0;
        for (const auto& [type, planned] : plannedOf)
            for (int r = 5; r <= 30; ++r)
                for (int c = 1; c <= 30; ++c)
                    if (sheet.text(r, c).simplified() == type && sheet.mergedAreaAt(r, c) && sheet.mergedAreaAt(r, c)->col2 > c) {
                        ++typesSeen;
                        EXPECT_GT(planned, 0) << type.toStdString();
                        EXPECT_EQ(sheet.value(r, plannedColumn).kind, CellValue::Number) << type.toStdString();
                        EXPECT_EQ(sheet.value(r, plannedColumn).toNumber(), 0) << type.toStdString();
                    }
        EXPECT_GT(typesSeen, 0);
    }
    {
        SCOPED_TRACE(QFileInfo(forms[generalForm].file).fileName().toStdString());
        auto book = Workbook::open(forms[generalForm].file);
        ASSERT_TRUE(book);
        const Worksheet& sheet = *book->activeSheet();
        int namesRow = 0, plannedRow = 0;
        for (int r = 1; r <= 30; ++r) {
            if (sheet.text(r, 1).simplified() == QStringLiteral("Показатели"))
                namesRow = r;
            if (sheet.text(r, 1).simplified() == QStringLiteral("Плановая стоимость на 1 чел."))
                plannedRow = r;
        }
        ASSERT_GT(namesRow, 0);
        ASSERT_GT(plannedRow, 0);
        int typesSeen = 0;
        for (int c = 4; c <= sheet.lastUsedCell().second; ++c)
            if (const auto found = plannedOf.find(sheet.text(namesRow, c).simplified()); found != plannedOf.end()) {
                ++typesSeen;
                EXPECT_EQ(sheet.value(plannedRow, c).kind, CellValue::Number) << found->first.toStdString();
                EXPECT_EQ(sheet.value(plannedRow, c).toNumber(), 0) << found->first.toStdString();
            }
        EXPECT_EQ(typesSeen, static_cast<int>(plannedOf.size()));
    }
}

// The general form's plan of an eater type is its fixed planned cost valid on the form's date: the
// latest dated on or before it (not one that starts later), 0 where none is set, whatever the products'
// planned prices; the plan of all the eaters of a type is their count times it.
TEST_F(MenuRequirementPapers, TheGeneralFormsPlanIsTheFixedPlannedCostValidOnItsDate)
{
    RunningProgram program;
    db::Database& database = *appState().currentDatabase;
    const StoredDay day = StoredDay::read(database);
    ASSERT_GT(day.saved, 0);
    std::vector<std::pair<long long, QString>> types;
    for (auto rs = database.openRecordset(QStringLiteral("select distinct t.id, t.shname from menutr_point as m, type_eating as t where "
                                                         "t.id=m.id_type_eating and m.idm=%1 order by t.id").arg(day.saved));
         !rs->eof(); rs->moveNext())
        types.push_back({rs->value(0).toLongLong(), rs->value(1).toString().simplified()});
    ASSERT_GE(types.size(), 2u);
    // The first type: 87,45 from a month before the day, 99,00 only from the day after. The others: none.
    database.execute(QStringLiteral("delete from plstoim"));
    database.execute(QStringLiteral("insert into plstoim (id_type_eating, pldate, stoim) values (?, ?, 87.45)"), {types[0].first, day.date.addMonths(-1)});
    database.execute(QStringLiteral("insert into plstoim (id_type_eating, pldate, stoim) values (?, ?, 99)"), {types[0].first, day.date.addDays(1)});
    ASSERT_GT(database.openRecordset(QStringLiteral("select count(*) from products where plpris>0"))->value(0).toInt(), 0);

    const QList<FormPaper> forms = generalAndCookForms(day, {});
    auto book = Workbook::open(forms[0].file);
    ASSERT_TRUE(book);
    const Worksheet& sheet = *book->activeSheet();
    int namesRow = 0, countRow = 0, plannedRow = 0, plannedAllRow = 0;
    for (int r = 1; r <= 30; ++r) {
        const QString label = sheet.text(r, 1).simplified();
        if (label == QStringLiteral("Показатели"))
            namesRow = r;
        else if (label.startsWith(QStringLiteral("Количество")) && countRow == 0)
            countRow = r;
        else if (label == QStringLiteral("Плановая стоимость на 1 чел."))
            plannedRow = r;
        else if (label.startsWith(QStringLiteral("Плановая стоимость")) && plannedRow > 0 && plannedAllRow == 0)
            plannedAllRow = r;
    }
    ASSERT_GT(namesRow, 0);
    ASSERT_GT(plannedRow, 0);
    int seen = 0;
    for (int c = 4; c <= sheet.lastUsedCell().second; ++c)
        for (size_t i = 0; i < types.size(); ++i)
            if (sheet.text(namesRow, c).simplified() == types[i].second) {
                ++seen;
                const double expected = i == 0 ? 87.45 : 0.0;
                EXPECT_EQ(sheet.value(plannedRow, c).kind, CellValue::Number) << types[i].second.toStdString();
                EXPECT_NEAR(sheet.value(plannedRow, c).toNumber(), expected, 0.0001) << types[i].second.toStdString();
                if (countRow > 0 && plannedAllRow > 0)
                    EXPECT_NEAR(sheet.value(plannedAllRow, c).toNumber(), expected * sheet.value(countRow, c).toNumber(), 0.0051)
                        << types[i].second.toStdString();
            }
    EXPECT_EQ(seen, static_cast<int>(types.size()));
}

INSTANTIATE_TEST_SUITE_P(, DayFormsOnPaper,
                         // A3 is chosen for the school only. A kindergarten's day keeps A4: form No. 299 on nine
                         // sheets (three across: the dishes on two, the children's store columns from the daily
                         // output to the sum with the signatures on the third; three down), the cook's forms on
                         // four (two across, two down), form OKUD 0504202 on six (three down: the codes' key
                         // over the table head of every sheet moves the last products with the total and the
                         // signatures onto a third sheet down), the general form on two. A school's, with every eater type
                         // the first start offers, on A3: No. 299 on eight sheets (four across, two down), the
                         // others on six (three across, two down), the general form on three. The kindergarten's
                         // day of an organisation with a school keeps A4 as a kindergarten's; that day feeding the
                         // school's eaters as well is the school's too, on A3: No. 299 on ten sheets (five across,
                         // two down), the others on eight, the general form on four. On A4 the school's 13 dishes for six types (some 90 columns of 8 pt figures) run
                         // five sheets across and three down, the general form on five.
                         ::testing::Values(DayFormsCase{"kindergarten", DayParts::Kindergarten, false, true, false, 9, 4, 2, 6},
                                           DayFormsCase{"school-a4", DayParts::School, false, false, false, 15, 15, 5},
                                           DayFormsCase{"school-a3", DayParts::School, false, true, true, 8, 6, 3, 0, true},
                                           DayFormsCase{"both-kindergarten", DayParts::BothKindergartenDay, false, true, false, 9, 4, 2, 6},
                                           DayFormsCase{"both", DayParts::Both, false, true, true, 10, 8, 4, 0, true}),
                         [](const ::testing::TestParamInfo<DayFormsCase>& info) {
                             std::string name;
                             for (const char ch : std::string(info.param.name))
                                 if (ch != '-')
                                     name += ch;
                             return name;
                         });

namespace {

// Every part's day printed on A4 sheets, whatever an earlier test chose.
class TenCodedTypesOnPaper : public OnAShippedBothKindsDatabase {
protected:
    void SetUp() override
    {
        OnAShippedBothKindsDatabase::SetUp();
        for (const char* key : {"ListA3", "ListA3SCH", "ListA3NaA4"}) {
            m_kept.push_back(std::make_unique<KeptSetting>(QStringLiteral("User"), QString::fromLatin1(key)));
            SaveSetting(QStringLiteral("User"), QString::fromLatin1(key), QStringLiteral("0"));
        }
    }
    std::vector<std::unique_ptr<KeptSetting>> m_kept;
};

}  // namespace

// A day of ten coded children's types (the both parts' sample day fed to the school's types as well, two
// more of them added) on A4, the organisation's name at its longest: form No. 299 and form OKUD 0504202,
// gross and net, key every code whole on every sheet, wider than a page's foot could hold, the codes
// block of form OKUD 0504202 beside its labels on the first sheet, each page read alone; the general
// form, gross and net, names the organisation whole and is signed on its last sheet.
TEST_F(TenCodedTypesOnPaper, TheStatutoryFormsKeyEveryCodeWholeOnEverySheet)
{
    RunningProgram program;
    db::Database& database = *appState().currentDatabase;
    const QString organisation = LongestOrganisationName();
    const QString okpo = QStringLiteral("57301234");
    database.execute(QStringLiteral("update INF set naim=?, okpo=?"), {organisation, okpo});
    StoredDay day = StoredDay::read(database);
    ASSERT_GT(day.saved, 0);
    AddTwoCodedSchoolTypes(database);
    FeedTheSchoolOnTheSampleDay(database, day);
    day = StoredDay::read(database);
    // The requisition, costed: its ten types' columns run on to a page further right, which repeats the
    // products' names; the organisation's name stands whole over the first page's columns.
    QString requisition;
    {
        ScriptedMessages msgs;
        msgs.refuseUnexpected().expect(QStringLiteral("Печатная форма меню выполнена и сохранена в файле"));
        requisition = menureqprint::PrintDayMenuForm(menureqprint::PrintDocumentOf(day.dayMenu, day.saved, day.store),
                                                     menureqprint::DayMenuForm::Requisition, true, true);
    }
    ScriptedMessages msgs;
    msgs.refuseUnexpected().answerBeyondScript(QStringLiteral("Печатная форма меню-требования выполнена и сохранена в файле"), MsgAnswer::Ok);
    // Some 130 columns of 8 pt figures run nine sheets across and three down.
    QList<FormPaper> forms = statutoryForms(day, {organisation}, {organisation, QStringLiteral("0504202")}, 27);
    forms << NetFormOkud(day, forms[1]);
    // The general form, net and gross: the ten types' costs in two rows of blocks, the table in bands one
    // under another, each as wide as a page, on nine sheets.
    const QList<FormPaper> generalAndCook = generalAndCookForms(day, {organisation});
    for (const int i : {0, 2}) {
        forms << generalAndCook[i];
        forms.last().maxPages = 9;
    }
    FormPaper requisitionPaper{requisition, QStringLiteral("Требование на выдачу продуктов питания"), {organisation},
                               QStringLiteral("Наименование продукта"), day.products};
    requisitionPaper.maxPages = 6;
    forms << requisitionPaper;
    const QString out = QStringLiteral(KORVEL_TEST_OUTPUT) + QStringLiteral("/statutory-ten-types");
    QDir(out).removeRecursively();
    CheckFormPapers(forms, out);
    // Each of its sheets is one page down of the table as wide as the page: no page further right holds
    // the tail of a column, and the signatures stand under the dishes on the last sheet.
    for (const int general : {3, 4}) {
        expectTheSignaturesOnceOnTheLastPage(forms[general], out);
        auto book = Workbook::open(forms[general].file);
        ASSERT_TRUE(book);
        const PdfText pdf = PdfText::load(out + QLatin1Char('/') + QFileInfo(forms[general].file).completeBaseName() + QStringLiteral(".pdf"));
        EXPECT_EQ(pdf.pages.size(), book->activeSheet()->pageBreaks().size() + 1) << forms[general].file.toStdString();
    }
    ExpectCodesKeyedOnEverySheet(database, day, forms, {0, 1, 2}, out, 10);
    for (const int form : {1, 2})
        ExpectCodesBoxOnTheFirstSheet(forms[form].file, out, okpo, day);
}

// Twelve types: two rows of the costs' blocks, and the dishes, whose two columns a type would run past
// an A4 page, in two bands of six types one under another. Each sheet is one page down, the name whole
// on the first, the signatures on the last.
TEST_F(TenCodedTypesOnPaper, TheGeneralFormOfTwelveTypesStaysOneSheetWide)
{
    RunningProgram program;
    db::Database& database = *appState().currentDatabase;
    const QString organisation = LongestOrganisationName();
    database.execute(QStringLiteral("update INF set naim=?"), {organisation});
    StoredDay day = StoredDay::read(database);
    ASSERT_GT(day.saved, 0);
    AddTwoCodedSchoolTypes(database, {{QStringLiteral("09"), QStringLiteral("Ст.школьники (ОВЗ)")},
                                      {QStringLiteral("10"), QStringLiteral("Ст.школьники (спорт)")},
                                      {QStringLiteral("11"), QStringLiteral("Ст.школьники (кадеты)")},
                                      {QStringLiteral("12"), QStringLiteral("Ст.школьники (ГПД)")}});
    FeedTheSchoolOnTheSampleDay(database, day);
    day = StoredDay::read(database);
    QList<FormPaper> forms = generalAndCookForms(day, {organisation});
    forms = {forms[0], forms[2]};
    for (FormPaper& f : forms)
        f.maxPages = 12;
    const QString out = QStringLiteral(KORVEL_TEST_OUTPUT) + QStringLiteral("/general-form-twelve-types");
    QDir(out).removeRecursively();
    CheckFormPapers(forms, out);
    for (const FormPaper& f : forms) {
        expectTheSignaturesOnceOnTheLastPage(f, out);
        auto book = Workbook::open(f.file);
        ASSERT_TRUE(book);
        const Worksheet& sheet = *book->activeSheet();
        const PdfText pdf = PdfText::load(out + QLatin1Char('/') + QFileInfo(f.file).completeBaseName() + QStringLiteral(".pdf"));
        EXPECT_EQ(pdf.pages.size(), sheet.pageBreaks().size() + 1) << f.file.toStdString();
        // The heads of the dishes (a page they run on to opens with a copy) name every type, six across.
        QSet<QString> named;
        for (int r = 1; r <= sheet.lastUsedCell().first; ++r) {
            if (sheet.text(r, 1) != QStringLiteral("Прием пищи, блюдо"))
                continue;
            for (int c = 4; c <= sheet.lastUsedCell().second; ++c)
                if (const QString t = sheet.text(r, c).simplified(); !t.isEmpty()) {
                    named.insert(t);
                    EXPECT_LE(c, 3 + 2 * 6) << t.toStdString() << " at row " << r;
                }
        }
        EXPECT_EQ(named.size(), 12);
    }
}

namespace {

class SchoolDayFormsOnAnA4Printer : public OnAShippedSchoolDatabase {};

}  // namespace

// Asked for A3 shrunk onto an A4 printer, the school's forms, whose type would come to under 6 pt shrunk
// (some seven tenths of their 8 pt), are laid out on A4 sheets at their own size instead: the file says
// A4 paper, with no shrink and no print scale under its type's, the PDF has more pages than the A3 one,
// each of A4 size, and no text on them under 6 pt.
TEST_F(SchoolDayFormsOnAnA4Printer, NoFormIsShrunkToTypeTooSmallToReadButLaidOnMoreA4Sheets)
{
    SKIP_WITHOUT_OFFICE();
    std::vector<std::unique_ptr<KeptSetting>> kept;
    for (const char* key : {"ListA3", "ListA3SCH", "ListA3NaA4"})
        kept.push_back(std::make_unique<KeptSetting>(QStringLiteral("User"), QString::fromLatin1(key)));
    SaveSetting(QStringLiteral("User"), QStringLiteral("ListA3"), QStringLiteral("0"));
    SaveSetting(QStringLiteral("User"), QStringLiteral("ListA3SCH"), QStringLiteral("1"));
    RunningProgram program;
    db::Database& database = *appState().currentDatabase;
    const StoredDay day = StoredDay::read(database);
    const MenuReqPrintContext context{day.dayMenu, 0, day.saved, day.store};
    ScriptedMessages msgs;
    msgs.refuseUnexpected();
    QStringList files;
    for (const bool onA4 : {false, true}) {
        SaveSetting(QStringLiteral("User"), QStringLiteral("ListA3NaA4"), onA4 ? QStringLiteral("1") : QStringLiteral("0"));
        files << statutory::PrintForm299(context, true);
        ASSERT_FALSE(files.last().isEmpty());
    }
    {
        auto large = Workbook::open(files[0]);
        auto shrunk = Workbook::open(files[1]);
        ASSERT_TRUE(large && shrunk);
        const SheetPageSetup a3 = large->activeSheet()->pageSetup().value_or(SheetPageSetup{});
        const SheetPageSetup a4 = shrunk->activeSheet()->pageSetup().value_or(SheetPageSetup{});
        EXPECT_EQ(a3.paperSize, SheetPageSetup::kA3);
        EXPECT_EQ(a4.paperSize, SheetPageSetup::kA4);
        EXPECT_EQ(a4.printedOn, 0);
        EXPECT_GE(a4.fitToWidth ? 100 : a4.scale, 94);
        // More sheets across than the A3 pages have.
        EXPECT_GT(shrunk->activeSheet()->columnBreaks().size(), large->activeSheet()->columnBreaks().size());
    }
    const QString out = QStringLiteral(KORVEL_TEST_OUTPUT) + QStringLiteral("/day-forms-a3-on-a4");
    QDir(out).removeRecursively();
    QDir().mkpath(out);
    QString log;
    ASSERT_TRUE(OfficeCheck::convert(files, QStringLiteral("pdf"), out, &log)) << log.toStdString();
    QList<int> pages;
    QList<QSizeF> sizes;
    for (const QString& file : files) {
        const QString pdf = out + QLatin1Char('/') + QFileInfo(file).completeBaseName() + QStringLiteral(".pdf");
        pages << PdfText::load(pdf).pages.size();
        sizes << PdfPageSize(pdf);
    }
    EXPECT_GT(pages[0], 1);
    EXPECT_GT(pages[1], pages[0]);
    // Landscape A3 is 1191 × 842 points, landscape A4 842 × 595.
    EXPECT_NEAR(sizes[0].width(), 1191, 2);
    EXPECT_NEAR(sizes[1].width(), 842, 2);
    EXPECT_NEAR(sizes[1].height(), 595, 2);
    for (const QString& file : files)
        EXPECT_GE(PdfText::load(out + QLatin1Char('/') + QFileInfo(file).completeBaseName() + QStringLiteral(".pdf")).smallestSize, 6)
            << file.toStdString();
}

namespace {

class SchoolDayMenuOnForm3Opit : public OnAShippedSchoolDatabase {};

}  // namespace

// The school's day on form 3-ОПит runs on to several sheets down: no sheet opens with a row cut off from
// its dish (a product's line, a line of one of its prices), each opens with a meal or a dish; LibreOffice
// lays the pages where the file ends them; every line multiplies or is marked «*» for its note.
TEST_F(SchoolDayMenuOnForm3Opit, NoSheetHoldsARowCutFromItsDish)
{
    RunningProgram program;
    db::Database& database = *appState().currentDatabase;
    const StoredDay day = StoredDay::read(database);
    QStringList files;
    for (const bool gross : {false, true}) {
        SCOPED_TRACE(gross ? "gross" : "net");
        ScriptedMessages msgs;
        msgs.expect(QStringLiteral("Печатная форма меню выполнена и сохранена в файле"));
        const QString file = menureqprint::PrintDayMenuForm(menureqprint::PrintDocumentOf(day.dayMenu, day.saved, 0),
                                                            menureqprint::DayMenuForm::Form3Opit, true, gross);
        ASSERT_FALSE(file.isEmpty());
        files << file;
        auto book = Workbook::open(file);
        ASSERT_TRUE(book);
        const Worksheet& sheet = *book->activeSheet();
        ASSERT_FALSE(sheet.pageBreaks().isEmpty()) << "the day stands on one sheet down";
        for (const int end : sheet.pageBreaks()) {
            const QString opening = sheet.text(end + 1, 1);
            EXPECT_FALSE(opening.startsWith(QStringLiteral("   "))) << "a sheet opens at row " << end + 1 << " with «" << opening.toStdString() << "»";
            EXPECT_FALSE(opening.trimmed().isEmpty()) << "row " << end + 1;
        }
        EXPECT_EQ(CostingFaults(*book).join(QStringLiteral("; ")).toStdString(), "");
    }
    if (!OfficeCheck::available())
        return;
    const QString out = QStringLiteral(KORVEL_TEST_OUTPUT) + QStringLiteral("/form-3-opit-pages");
    QDir(out).removeRecursively();
    QDir().mkpath(out);
    QString log;
    ASSERT_TRUE(OfficeCheck::convert(files, QStringLiteral("pdf"), out, &log)) << log.toStdString();
    for (const QString& file : files) {
        auto book = Workbook::open(file);
        ASSERT_TRUE(book);
        const int across = static_cast<int>(book->activeSheet()->columnBreaks().size()) + 1;
        const PdfText pdf = PdfText::load(out + QLatin1Char('/') + QFileInfo(file).completeBaseName() + QStringLiteral(".pdf"));
        EXPECT_EQ(pdf.pages.size(), (book->activeSheet()->pageBreaks().size() + 1) * across) << file.toStdString();
    }
}
