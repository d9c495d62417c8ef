// The papers of a kindergarten's and a school's sample day when the organisation card holds the longest
// name it takes (200 characters): every paper shows the whole name at 8 points at least, cuts no text,
// and every line with a price multiplies as printed (count times price is the printed sum, the total the
// sum of the printed lines). The PDFs
// stay in KORVEL_TEST_OUTPUT/long-name-papers for a reviewer.
#include "OnAShippedDatabase.h"
#include "support/MenuWindows.h"
#include "support/PaperCheck.h"
#include "support/ScriptedMessages.h"
#include "support/ShippedDatabase.h"
#include "support/WhenModal.h"

#include "RunningProgram.h"
#include "data/common/AppState.h"
#include "data/common/OfficeHelpers.h"
#include "data/common/WindowCodes.h"
#include "logic/forms/PaperWriter.h"
#include "logic/forms/documents/StoreDocumentPrint.h"
#include "logic/forms/PrintOutput.h"
#include "logic/forms/haccp/EquipmentList.h"
#include "logic/forms/menureq/DayMenuForms.h"
#include "logic/forms/menureq/MenuReqPrintFrame.h"
#include "logic/lists/ListQueryBuilder.h"
#include "logic/stock/DocumentTotal.h"
#include "platform/controls/ListViewControl.h"
#include "platform/db/Database.h"
#include "platform/db/JetValue.h"
#include "platform/db/Recordset.h"
#include "platform/sheet/Workbook.h"
#include "platform/sheet/Worksheet.h"
#include "printing/lists/KitchenCardPrints.h"
#include "printing/planmenu/PlanMenuPrints.h"
#include "store/StoreDocumentWindow.h"
#include "store/StoreReportPrint.h"
#include "printing/statutory/StatutoryPrint.h"
#include "printing/menureq/MenuReqPrintParametersDialog.h"
#include "logic/planning/MenuReqPrint.h"
#include "support/PdfText.h"
#include <QRegularExpression>
#include "logic/forms/Requisites.h"
#include "dialogs/ReportParameterDialog.h"
#include "menus/AnalysisWindow.h"
#include "shell/MainWindow.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QPushButton>
#include <QFileInfo>
#include <gtest/gtest.h>

namespace {

// A school's name as long as the organisation card holds it: 200 characters, the last words the ones a
// cut would lose.
QString longName()
{
    QString name = QStringLiteral("Муниципальное бюджетное общеобразовательное учреждение «Средняя общеобразовательная школа № 12 с "
                                  "углубленным изучением отдельных предметов» Красноармейского района г. Волгограда, ул. Ленина, д.");
    while (name.size() < 197)
        name += QLatin1Char(' ');
    name = name.left(197).trimmed() + QStringLiteral(" 15");
    while (name.size() < 200)
        name.insert(name.size() - 3, QLatin1Char('1'));
    return name;
}

void setOrganisation(db::Database& database, const QString& name)
{
    auto rs = database.openRecordset(QStringLiteral("select * from INF"));
    ASSERT_FALSE(rs->eof());
    rs->edit();
    rs->setValue(QStringLiteral("naim"), name);
    rs->update();
}

QString savedPrint(const QString& start)
{
    const QFileInfoList files = QDir(DocumentsFolder()).entryInfoList({start + QStringLiteral("*.xlsx")}, QDir::Files, QDir::Time);
    return files.isEmpty() ? QString() : files.first().absoluteFilePath();
}

// Saves a filled paper as the print command saves it (fitted to A4, its pages laid out).
QString saveBook(Workbook& book, const QString& name)
{
    const QString path = DocumentsFolder() + QLatin1Char('/') + name + QStringLiteral(".xlsx");
    QString error;
    EXPECT_TRUE(WorkbookPrintSaver(book)(path, &error)) << error.toStdString();
    return path;
}

// The first cell from the top whose text begins with `caption`, as {row, column}; {0, 0} when none.
std::pair<int, int> findCaption(const Worksheet& sheet, const QString& caption)
{
    for (int r = 1; r <= sheet.lastUsedCell().first; ++r)
        for (int c = 1; c <= sheet.lastUsedCell().second; ++c)
            if (sheet.text(r, c).trimmed().startsWith(caption))
                return {r, c};
    return {0, 0};
}

// The day menu as the editor prints it: each line's count times its printed portion price is its
// printed sum, to the kopeck, or the price is marked as rounded (its sum over the count, to the kopeck:
// the product then misses the sum by no more than the count's half kopecks) and the note under the table
// says so; a price that multiplies carries no mark. The total is the sum of the lines.
void expectTheDayMenuLinesMultiply(const QString& file)
{
    auto book = Workbook::open(file);
    ASSERT_TRUE(book);
    const Worksheet& sheet = *book->activeSheet();
    const auto [header, count] = findCaption(sheet, QStringLiteral("Количество"));
    const int price = findCaption(sheet, QStringLiteral("Стоимость")).second;
    const int sum = findCaption(sheet, QStringLiteral("Сумма")).second;
    const int dish = findCaption(sheet, QStringLiteral("Блюдо")).second;
    ASSERT_GT(header, 0);
    ASSERT_GT(price, 0);
    ASSERT_GT(sum, 0);
    int lines = 0;
    QStringList faults;
    double added = 0;
    bool anyMarked = false;
    for (int r = header + 1; r <= sheet.lastUsedCell().first; ++r) {
        if (sheet.text(r, dish) == QStringLiteral("Итого")) {
            EXPECT_NEAR(sheet.value(r, sum).number, added, 0.001) << "row " << r;
            continue;
        }
        if (sheet.value(r, count).kind != CellValue::Number || sheet.value(r, sum).kind != CellValue::Number)
            continue;
        ++lines;
        const double printedPrice = db::JetValue::roundHalfEven(sheet.value(r, price).number, 2);
        const double printedSum = db::JetValue::roundHalfEven(sheet.value(r, sum).number, 2);
        added += printedSum;
        const double n = sheet.value(r, count).number;
        const bool marked = sheet.format(r, price).numberFormat == DayMenuRoundedCostFormat();
        anyMarked = anyMarked || marked;
        const double missed = std::abs(n * printedPrice - printedSum);
        if (!marked && missed > 0.005 + 1e-9)
            faults << QStringLiteral("row %1: %2 × %3 ≠ %4").arg(r).arg(n).arg(printedPrice).arg(printedSum);
        if (marked && (missed <= 0.005 + 1e-9 || missed > n * 0.005 + 1e-9))
            faults << QStringLiteral("row %1: %2 × %3 marked beside %4").arg(r).arg(n).arg(printedPrice).arg(printedSum);
    }
    EXPECT_GE(lines, 5);
    EXPECT_TRUE(faults.isEmpty()) << faults.size() << " of " << lines << " lines: " << faults.join(QStringLiteral("; ")).toStdString();
    if (anyMarked) {
        const QStringList cells = SheetCells(file);
        EXPECT_TRUE(cells.contains(DayMenuRoundedCostNote())) << "a marked portion cost without the note under the table";
    }
}

void expectThePapersShowTheWholeName(bool school)
{
    RunningProgram program;
    MainWindow* main = program.main.data();
    ASSERT_NE(main, nullptr);
    db::Database& database = *appState().currentDatabase;
    const QString name = longName();
    ASSERT_EQ(name.size(), 200);
    setOrganisation(database, name);
    ASSERT_EQ(paper::organisationName(database), name);
    QList<Paper> papers;

    // The day menu from its editor.
    const long long dayMenu = database.openRecordset(QStringLiteral("select min(id) from day_menu"))->value(0).toLongLong();
    ASSERT_GT(dayMenu, 0);
    {
        PresetStoreDocument(11, dayMenu);
        StoreDocumentWindow editor;
        editor.show();
        QApplication::processEvents();
        ScriptedMessages msgs;
        msgs.expect(QStringLiteral("Печатать меню?"), MsgAnswer::Yes);
        msgs.expect(QStringLiteral("Печатная форма меню выполнена и сохранена в файле \"Меню на день"));
        editor.toolbarAction(QStringLiteral("keyPrint"))->trigger();
        QApplication::processEvents();
        editor.close();
        QApplication::processEvents();
    }
    const QString menu = savedPrint(QStringLiteral("Меню на день"));
    ASSERT_FALSE(menu.isEmpty());
    expectTheDayMenuLinesMultiply(menu);
    papers << Paper{menu, {name}, 12};

    // The forms 3-ОПит, net and gross.
    const long long saved = database.openRecordset(QStringLiteral("select idm from menutm where id_day_menu=%1").arg(dayMenu))->value(0).toLongLong();
    ASSERT_GT(saved, 0);
    // Read as forms: the name whole on page 1, no text cut at a page's edge where the table runs on to a
    // page further right.
    QList<FormPaper> forms;
    for (const bool gross : {false, true}) {
        ScriptedMessages msgs;
        msgs.expect(QStringLiteral("Печатная форма меню выполнена и сохранена в файле"));
        const QString file = menureqprint::PrintDayMenuForm(menureqprint::PrintDocumentOf(dayMenu, saved, 0),
                                                            menureqprint::DayMenuForm::Form3Opit, true, gross);
        ASSERT_FALSE(file.isEmpty());
        papers << Paper{file, {name}, 20};
        const QString weights = gross ? QStringLiteral("брутто") : QStringLiteral("нетто");
        forms << FormPaper{file, QStringLiteral("Меню (форма N 3-ОПит), ") + weights, {name}, QStringLiteral("Наименование блюд и продуктов"),
                           {}, std::nullopt, 20, weights};
    }

    // The plan-menu by products with costing, in both layouts.
    const long long menuType = database.openRecordset(QStringLiteral("select min(id_type_menu) from days"))->value(0).toLongLong();
    ASSERT_GT(menuType, 0);
    for (const bool sanpin : {false, true}) {
        PlanMenuPrintJob job;
        job.kind = PlanMenuPrintKind::ProductsCosting;
        job.menuTypeId = menuType;
        job.sanpinLayout = sanpin;
        job.schoolSanpin = school;
        std::unique_ptr<Workbook> book = paper::openTemplate(QStringLiteral("План-меню по продуктам.xlsx"));
        EXPECT_GT(FillPlanMenuPaper(*book, database, job).rows, 0);
        papers << Paper{saveBook(*book, QStringLiteral("План-меню по продуктам с калькуляцией %1").arg(sanpin ? 1 : 2)), {name}, 80};
    }

    // The equipment list of a kitchen with two rooms.
    database.execute(QStringLiteral("insert into ROOM (Name) values ('Горячий цех')"));
    database.execute(QStringLiteral("insert into OBORUDOV (Naim, Marka) values ('Плита электрическая четырехконфорочная', 'ЭП-4ЖШ')"));
    database.execute(QStringLiteral("insert into ROOM_JUR (idRoom, idObor, Prim) select r.idRoom, o.idObor, 'инв. № 101' from ROOM as r, "
                                    "OBORUDOV as o where r.Name='Горячий цех'"));
    ASSERT_TRUE(PrintEquipmentList(false));
    const QString equipment = savedPrint(QStringLiteral("Перечень технологического оборудования"));
    ASSERT_FALSE(equipment.isEmpty());
    papers << Paper{equipment, {name, QStringLiteral("Плита электрическая четырехконфорочная")}, 1};
    forms << FormPaper{equipment, QStringLiteral("Перечень технологического оборудования"), {name}, QStringLiteral("Оборудование"),
                       {QStringLiteral("Плита электрическая четырехконфорочная")}, std::nullopt, 1};

    // The costing card per 100 g of the day's first dish, at planned prices for a day in March: its gross
    // carries March's seasonal loss, which it names.
    database.execute(QStringLiteral("update INF set Sezonnost=-1"));
    const long long card =
        database.openRecordset(QStringLiteral("select min(id_card_recipe) from day_menu_point where id_day_menu=%1").arg(dayMenu))->value(0).toLongLong();
    ASSERT_GT(card, 0);
    {
        CostingBasis basis;
        basis.date = QDate(2027, 3, 1);
        Workbook book;
        FillCostingCard(book, database, card, true, basis, school);
        papers << Paper{saveBook(book, QStringLiteral("Калькуляционная карточка на 100 г")),
                        {name, QStringLiteral("Масса брутто овощей — с сезонными потерями (отходами) месяца \"март\" (на 01.03.2027).")}, 2};
    }

    // The tech card of the same dish, printed for a day in March: the vegetables' gross carries March's
    // seasonal loss, which the card names.
    {
        TechCardForm form = TechCardFormFor(school, 4);
        form.grossDate = QDate(2027, 3, 1);
        Workbook book;
        FillTechCards(book, database, {card}, 3, form);
        papers << Paper{saveBook(book, QStringLiteral("Технологическая карта")),
                        {name, QStringLiteral("Масса брутто овощей — с сезонными потерями (отходами) месяца \"март\" (на 01.03.2027).")}, 2};
    }

    // The distribution of nutrients and energy over the meals, from its window.
    {
        whenModal<ReportParameterDialog>([](ReportParameterDialog* dialog) { dialog->printButton->click(); });
        main->menuItem(QStringLiteral("mnuAnKall"))->trigger();
        QApplication::processEvents();
        AnalysisWindow* window = ActiveChildWindow<AnalysisWindow>(*main);
        ASSERT_NE(window, nullptr);
        ScriptedMessages msgs;
        msgs.expect(QStringLiteral("Печатная форма анализа выполнена и сохранена в файле"));
        main->menuItem(QStringLiteral("mnuFilePrint"))->trigger();
        QApplication::processEvents();
        const QString analysis = savedPrint(QStringLiteral("Анализ распределения"));
        ASSERT_FALSE(analysis.isEmpty());
        papers << Paper{analysis, {name, QStringLiteral("Норма, %")}, 8};
        window->close();
        QApplication::processEvents();
    }

    const QString out = QStringLiteral(KORVEL_TEST_OUTPUT) + QStringLiteral("/long-name-papers/") +
                        (school ? QStringLiteral("school") : QStringLiteral("kindergarten"));
    QDir(out).removeRecursively();
    CheckPapers(papers, out, forms);
}

class LongNameKindergartenPapers : public OnAShippedDatabase {};
class LongNameSchoolPapers : public OnAShippedSchoolDatabase {};

}  // namespace

TEST_F(LongNameKindergartenPapers, EveryPaperShowsTheWholeNameAndItsLinesMultiply)
{
    expectThePapersShowTheWholeName(false);
}

TEST_F(LongNameSchoolPapers, EveryPaperShowsTheWholeNameAndItsLinesMultiply)
{
    expectThePapersShowTheWholeName(true);
}

// After the price of a batch the day's expense issued is corrected, the menu-requirement journal shows
// what the expense holds now, not the cost the menu-requirement was approved with.
TEST_F(LongNameKindergartenPapers, TheMenuRequirementJournalShowsWhatTheExpenseHoldsAfterAPriceCorrection)
{
    RunningProgram program;
    db::Database& database = *appState().currentDatabase;
    auto issued = database.openRecordset(QStringLiteral("select m.idm, m.id_ex, x.id_storage from menutr as m, expense as x where "
                                                        "x.id_expence_docum=m.id_ex and m.status=-1 order by m.idm, x.id"));
    ASSERT_FALSE(issued->eof());
    const long long idm = issued->value(0).toLongLong(), expense = issued->value(1).toLongLong(), batch = issued->value(2).toLongLong();
    issued.reset();
    const auto journalCost = [&] {
        ListQueryInputs in;
        in.periodStart = ShippedDatabase::kSampleDay.addDays(-31);
        in.periodEnd = ShippedDatabase::kSampleDay.addDays(31);
        for (auto rs = database.openRecordset(*MasterListQuery(KindMenuRequirements, in)); !rs->eof(); rs->moveNext())
            if (rs->value(QStringLiteral("idm")).toLongLong() == idm)
                return db::JetValue::toNumber(rs->value(QStringLiteral("stoim"))).value_or(-1.0);
        return -1.0;
    };
    const auto expenseSum = [&] {
        return db::JetValue::toNumber(database.openRecordset(QStringLiteral("select [sum] from expence_docum where id=%1").arg(expense))->value(0))
            .value_or(-1.0);
    };
    const double before = expenseSum();
    EXPECT_NEAR(journalCost(), before, 0.005);
    // The batch's price corrected as the receipt's correction does it: the lines that took from it are
    // priced again and their documents' totals written.
    database.beginTrans();
    database.execute(QStringLiteral("update storage set cost=cost+7.13 where id=%1").arg(batch));
    WriteTotalsOfIssuesFrom(database, batch);
    database.commitTrans();
    const double after = expenseSum();
    ASSERT_GT(after, before + 0.005);
    EXPECT_NEAR(journalCost(), after, 0.005);
}

// The signature lines of the kitchen's and the store's papers name whoever the organisation card names
// for each role: the requisition, the form 3-ОПит, the parents' menu, the transfer note, the costing card
// and the equipment list; each on paper whole.
TEST_F(LongNameSchoolPapers, EverySignatureLineNamesItsHolder)
{
    RunningProgram program;
    db::Database& database = *appState().currentDatabase;
    setOrganisation(database, longName());
    database.execute(QStringLiteral("update INF set FamDir='Директорова', ImDir='Дарья', OtchDir='Дмитриевна', famK='Кладова', ImK='Клара', "
                                    "OtchK='Карловна', famP='Поварова', [ImP]='Полина', OtchP='Петровна', famMat='Исполнова', ImMat='Ирина', "
                                    "OtchMat='Игоревна'"));
    const QString head = QStringLiteral("Директорова Д.Д."), storekeeper = QStringLiteral("Кладова К.К."), cook = QStringLiteral("Поварова П.П."),
                  executive = QStringLiteral("Исполнова И.И.");
    const long long dayMenu = database.openRecordset(QStringLiteral("select min(id) from day_menu"))->value(0).toLongLong();
    const long long saved = database.openRecordset(QStringLiteral("select idm from menutm where id_day_menu=?"), db::RecordsetType::Snapshot, {dayMenu})
                                ->value(0).toLongLong();
    ASSERT_GT(saved, 0);
    const auto dayForm = [&](menureqprint::DayMenuForm form) {
        ScriptedMessages msgs;
        msgs.expect(QStringLiteral("Печатная форма меню выполнена и сохранена в файле"));
        return menureqprint::PrintDayMenuForm(menureqprint::PrintDocumentOf(dayMenu, saved, 0), form, true, true);
    };
    QList<std::pair<QString, QStringList>> papers;
    papers.append({dayForm(menureqprint::DayMenuForm::Requisition),
                   {paper::signatureLine(QStringLiteral("Затребовал"), cook), paper::signatureLine(QStringLiteral("Разрешил"), head),
                    paper::signatureLine(QStringLiteral("Выдал"), storekeeper), paper::signatureLine(QStringLiteral("Получил"), cook)}});
    papers.append({dayForm(menureqprint::DayMenuForm::Form3Opit),
                   {paper::signatureLine(QStringLiteral("Заведующий производством"), cook), paper::signatureLine(QStringLiteral("Кладовщик"), storekeeper)}});
    papers.append({dayForm(menureqprint::DayMenuForm::Menu),
                   {paper::signatureLine(QStringLiteral("Заведующий производством"), cook), paper::signatureLine(QStringLiteral("Утверждаю"), head)}});
    {
        ScriptedMessages msgs;
        msgs.expect(QStringLiteral("Печатная форма отчета выполнена и сохранена в файле"));
        const long long store = database.openRecordset(QStringLiteral("select min(IDSS) from STORAGES"))->value(0).toLongLong();
        papers.append({PrintStoreTransferNotes(store, ShippedDatabase::kSampleDay.addDays(-40), ShippedDatabase::kSampleDay.addDays(40)),
                       {paper::signatureLine(QStringLiteral("Отпустил"), storekeeper), paper::signatureLine(QStringLiteral("Получил"), cook)}});
    }
    {
        const long long card = database.openRecordset(QStringLiteral("select min(id_card_recipe) from day_menu_point where id_day_menu=?"),
                                                      db::RecordsetType::Snapshot, {dayMenu})->value(0).toLongLong();
        Workbook book;
        FillCostingCard(book, database, card, true, {}, true);
        papers.append({saveBook(book, QStringLiteral("Калькуляционная карточка с подписями")),
                       {paper::signatureLine(QStringLiteral("Заведующий производством"), cook),
                        paper::signatureLine(QStringLiteral("Калькуляцию составил"), executive)}});
    }
    database.execute(QStringLiteral("insert into ROOM (Name) values ('Горячий цех')"));
    database.execute(QStringLiteral("insert into OBORUDOV (Naim, Marka) values ('Плита электрическая', 'ЭП-4ЖШ')"));
    database.execute(QStringLiteral("insert into ROOM_JUR (idRoom, idObor) select r.idRoom, o.idObor from ROOM as r, OBORUDOV as o"));
    ASSERT_TRUE(PrintEquipmentList(false));
    papers.append({savedPrint(QStringLiteral("Перечень технологического оборудования")),
                   {paper::signatureLine(QStringLiteral("Заведующий производством"), cook),
                    paper::signatureLine(QStringLiteral("Руководитель учреждения"), head)}});
    QList<Paper> onPaper;
    for (const auto& [file, signatures] : papers) {
        SCOPED_TRACE(file.toStdString());
        ASSERT_FALSE(file.isEmpty());
        const QStringList cells = SheetCells(file);
        for (const QString& signature : signatures)
            EXPECT_TRUE(cells.contains(signature)) << signature.toStdString();
        onPaper << Paper{file, signatures, 20};
    }
    const QString out = QStringLiteral(KORVEL_TEST_OUTPUT) + QStringLiteral("/long-name-papers/signatures");
    QDir(out).removeRecursively();
    CheckPapers(onPaper, out);
}

// A dish no eater type has an output of (a gluten-free dish nobody on the diet is fed) asked for by the
// outputs: the user is told why, and the card of 100 g it holds is saved under that name, never as a card
// "по выходам".
TEST_F(LongNameSchoolPapers, ACostingCardOfADishWithoutOutputsIsNamedForWhatItHolds)
{
    RunningProgram program;
    db::Database& database = *appState().currentDatabase;
    const long long card = database.openRecordset(QStringLiteral("select min(id) from card_recipes where cname like '*без глютена*'"))->value(0).toLongLong();
    ASSERT_GT(card, 0);
    const QString dish = database.openRecordset(QStringLiteral("select cname from card_recipes where id=?"), db::RecordsetType::Snapshot, {card})
                             ->value(0).toString().trimmed();
    database.execute(QStringLiteral("update output set output1=0, output2=0, output3=0 where id_card_recipe=?"), {card});
    const auto byOutputs = [] {
        return QDir(DocumentsFolder()).entryList({QStringLiteral("Калькуляционная карточка по выходам*")}, QDir::Files).size();
    };
    const qsizetype before = byOutputs();
    {
        whenModal<ReportParameterDialog>([](ReportParameterDialog* dialog) { dialog->printButton->click(); });
        ScriptedMessages msgs;
        msgs.expect(QStringLiteral("нет выходов ни для одного типа довольствующихся"));
        msgs.expect(QStringLiteral("Печатная форма калькуляционной карточки выполнена и сохранена в файле"));
        PrintCostingCardOf(card, false, true);
    }
    EXPECT_EQ(byOutputs(), before);
    const QString file = savedPrint(QStringLiteral("Калькуляционная карточка на 100 г ") + dish.left(20));
    ASSERT_FALSE(file.isEmpty());
    EXPECT_TRUE(SheetCells(file).join(QLatin1Char('\n')).contains(QStringLiteral("Расчет на 100 блюд выходом 100 г")));
}

// The school's statutory forms of the sample day at the longest name, net as the net print command
// prints them: on every sheet, a sheet further right or down too, the key to the eater types' codes the
// dish columns are headed by; form OKUD 0504202's codes block (the form's code, the date, the number)
// on its first sheet beside its labels; nothing cut.
TEST_F(LongNameSchoolPapers, TheStatutoryFormsKeyTheirCodesOnEverySheet)
{
    RunningProgram program;
    db::Database& database = *appState().currentDatabase;
    const QString name = longName();
    setOrganisation(database, name);
    const long long dayMenu = database.openRecordset(QStringLiteral("select min(id) from day_menu"))->value(0).toLongLong();
    const long long saved = database.openRecordset(QStringLiteral("select idm from menutm where id_day_menu=?"), db::RecordsetType::Snapshot, {dayMenu})
                                ->value(0).toLongLong();
    ASSERT_GT(saved, 0);
    // The key names the types the day counts, the ones heading the dish columns (a type on allowance whose
    // menu is not the day's, as the first shift's, heads none).
    QStringList key;
    for (auto rs = database.openRecordset(QStringLiteral("select distinct t.id, t.kod, t.shname from type_eating as t, quantity_eating as q, "
                                                         "day_menu_point as d where q.id_type_eating=t.id and q.id_day_menu_point=d.id and "
                                                         "d.id_day_menu=? order by t.id"),
                                          db::RecordsetType::Snapshot, {dayMenu});
         !rs->eof(); rs->moveNext())
        key << rs->value(1).toString().trimmed() + QStringLiteral(" — ") + rs->value(2).toString().trimmed();
    ASSERT_GE(key.size(), 6);
    const MenuReqPrintContext context{dayMenu, 0, saved, 0};
    ScriptedMessages msgs;
    msgs.refuseUnexpected().answerBeyondScript(QStringLiteral("Печатная форма меню-требования выполнена и сохранена в файле"), MsgAnswer::Ok);
    FormPaper form299{statutory::PrintForm299(context, true, false), {}, {name}};
    whenModal<menureqprint::MenuReqPrintParametersDialog>([](menureqprint::MenuReqPrintParametersDialog* d) { d->saveSettings(); });
    FormPaper okud{statutory::PrintFormOkud0504202(context, true, false), {}, {name, QStringLiteral("0504202"), QStringLiteral("01.09.2026")}};
    QList<FormPaper> forms{form299, okud};
    for (FormPaper& f : forms) {
        ASSERT_TRUE(QFileInfo::exists(f.file));
        EXPECT_TRUE(f.file.contains(QStringLiteral("нетто")));
        f.maxPages = 20;
    }
    // The requisites above the table stand whole in their rows: each text's rows are as tall as a line of
    // its type, as the office suite sets it, 1,15 times the type's size (the date of form No. 299 was
    // clipped by the border under it).
    for (const FormPaper& f : forms) {
        SCOPED_TRACE(QFileInfo(f.file).fileName().toStdString());
        auto book = Workbook::open(f.file);
        ASSERT_TRUE(book);
        const Worksheet& sheet = *book->activeSheet();
        const double defaultSize = book->styles().defaultFontSize();
        for (int r = 1; r <= 6; ++r)
            for (int c = 1; c <= sheet.lastUsedCell().second; ++c) {
                if (sheet.text(r, c).isEmpty())
                    continue;
                const CellRange area = sheet.mergedAreaAt(r, c).value_or(CellRange::cell(r, c));
                double tall = 0;
                for (int row = area.row1; row <= area.row2; ++row)
                    tall += sheet.rowHeight(row);
                const double size = sheet.format(r, c).fontSize > 0 ? sheet.format(r, c).fontSize : defaultSize;
                EXPECT_GE(tall, size * 1.15) << "R" << r << "C" << c << " «" << sheet.text(r, c).toStdString() << "» at " << size << " pt";
            }
    }
    const QString out = QStringLiteral(KORVEL_TEST_OUTPUT) + QStringLiteral("/long-name-papers/statutory");
    QDir(out).removeRecursively();
    CheckFormPapers(forms, out);
    static const QRegularExpression space(QStringLiteral("\\s+"));
    for (const FormPaper& f : forms) {
        SCOPED_TRACE(QFileInfo(f.file).fileName().toStdString());
        const PdfText pdf = PdfText::load(out + QLatin1Char('/') + QFileInfo(f.file).completeBaseName() + QStringLiteral(".pdf"));
        ASSERT_TRUE(pdf.read);
        ASSERT_GE(pdf.pages.size(), 2);
        for (int i = 0; i < pdf.pages.size(); ++i) {
            const QString page = QString(pdf.pages[i]).remove(space);
            for (const QString& pair : key)
                EXPECT_TRUE(page.contains(QString(pair).remove(space))) << "sheet " << i + 1 << ": no key «" << pair.toStdString() << "»";
        }
    }
}
