// The change of season after a season of real use: the kindergarten has made a month of day menus by
// the autumn-winter plan-menu (and the sample day's approved menu-requirement and expense), then moves
// its eater types to the spring-summer plan-menu, once through the norms analysis' offer and once
// through the eater-type reference. The move changes the eater types' menu type and no other stored
// row, and a past day's menu-requirement prints as it printed before.
#include "OnAShippedDatabase.h"
#include "PrintOptionsAnswer.h"
#include "support/MenuWindows.h"
#include "support/PaperCheck.h"
#include "support/ScriptedMessages.h"
#include "support/StoredRows.h"
#include "support/WhenModal.h"

#include "RunningProgram.h"
#include "data/common/AppState.h"
#include "dialogs/ReportParameterDialog.h"
#include "logic/forms/menureq/MenuReqPrintFrame.h"
#include "logic/planning/AnalysisLaunchers.h"
#include "lists/ListWindowWidget.h"
#include "menus/AnalysisWindow.h"
#include "platform/db/Database.h"
#include "platform/db/Recordset.h"
#include "platform/sheet/Workbook.h"
#include "platform/sheet/Worksheet.h"
#include "records/RecordDialogWidget.h"
#include "store/StoreDocumentWindow.h"
#include "shell/dialogs/DesktopLinks.h"
#include "shell/dialogs/TransitionParametersDialog.h"
#include "store/flows/DayMenuFromPlan.h"
#include "data/common/WindowRouter.h"
#include "data/maintenance/DatabaseCopies.h"
#include "data/common/OfficeHelpers.h"
#include "menus/PlanMenuWindow.h"
#include "platform/controls/ComboBoxControl.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QMap>
#include <QUrl>
#include <functional>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

namespace {

db::Database& database() { return *appState().currentDatabase; }

long long number(const QString& sql)
{
    auto rs = database().openRecordset(sql, db::RecordsetType::Snapshot);
    return rs->eof() ? 0 : rs->value(0).toLongLong();
}

QStringList rows(const QString& sql)
{
    return StoredRows(database(), sql);
}

// Every stored row of every table, the eater types apart (compared on their own), in key order.
QString storedRows()
{
    QString text;
    QStringList tables = database().tableNames();
    tables.sort();
    for (const QString& t : tables) {
        // The norms analysis makes its own work tables anew at every run.
        static const QStringList leftOut{QStringLiteral("type_eating"), QStringLiteral("VREMTABLANALIZ"), QStringLiteral("jjj"), QStringLiteral("ref2")};
        if (leftOut.contains(t, Qt::CaseInsensitive))
            continue;
        text += QStringLiteral("== %1\n").arg(t) + rows(QStringLiteral("select * from [%1]").arg(t)).join(QLatin1Char('\n')) + QLatin1Char('\n');
    }
    return text;
}

long long menuOfSeason(int season)
{
    return number(QStringLiteral("select id from type_menu where tname=\"Меню детского сада\" and sezon=%1").arg(season));
}

// The menu-requirement of the sample day (1 September) as it prints: every cell of the general form and
// of the cook's form, net and gross.
QStringList printedSampleDay()
{
    const long long dayMenu = number(QStringLiteral("select min(id) from day_menu"));
    const long long saved = number(QStringLiteral("select idm from menutm where id_day_menu=%1").arg(dayMenu));
    const long long store = number(QStringLiteral("select min(IDSS) from STORAGES"));
    const menureqprint::MenuReqPrintDocument document = menureqprint::PrintDocumentOf(dayMenu, saved, store);
    ScriptedMessages msgs;
    msgs.refuseUnexpected().answerBeyondScript(QStringLiteral("Печатная форма меню-требования выполнена и сохранена в файле"), MsgAnswer::Ok);
    QStringList cells;
    for (const bool gross : {false, true})
        for (const QString& file : {menureqprint::PrintMenuRequirementForm(document, gross), menureqprint::PrintCookForm(document, true, gross)}) {
            auto book = Workbook::open(file);
            EXPECT_TRUE(book) << file.toStdString();
            if (!book)
                continue;
            const Worksheet& sheet = *book->activeSheet();
            const auto [lastRow, lastCol] = sheet.lastUsedCell();
            cells << QStringLiteral("== form %1, gross %2").arg(cells.size()).arg(gross);
            for (int r = 1; r <= lastRow; ++r)
                for (int c = 1; c <= lastCol; ++c)
                    if (!sheet.text(r, c).isEmpty())
                        cells << QStringLiteral("%1,%2: %3").arg(r).arg(c).arg(sheet.text(r, c));
        }
    return cells;
}

// The lines only one side has: "- " before, "+ " after.
std::string changedLines(const QStringList& before, const QStringList& after)
{
    QString diff;
    for (const QString& l : after)
        if (!before.contains(l))
            diff += QStringLiteral("+ ") + l + QLatin1Char('\n');
    for (const QString& l : before)
        if (!after.contains(l))
            diff += QStringLiteral("- ") + l + QLatin1Char('\n');
    for (int i = 0; i < std::min(before.size(), after.size()); ++i)
        if (before[i] != after[i]) {
            diff += QStringLiteral("first difference at line %1: %2 / %3\n").arg(i).arg(before[i], after[i]);
            break;
        }
    if (before.size() != after.size())
        diff += QStringLiteral("%1 lines before, %2 after\n").arg(before.size()).arg(after.size());
    return diff.left(6000).toStdString();
}

class SeasonChange : public OnAShippedDatabase {
protected:
    long long autumn = 0, spring = 0;
    QStringList eaterTypesBefore;
    QString storedBefore;
    QStringList printedBefore;

    // The running program's database with a day menu for every weekday of October 2026 by the autumn
    // plan days in turn, 20 eaters of each eater type on every line.
    void makeAMonthOfAutumnDayMenus()
    {
        autumn = menuOfSeason(1);
        spring = menuOfSeason(2);
        ASSERT_GT(autumn, 0);
        ASSERT_GT(spring, 0);
        QList<long long> days;
        for (const QString& d : rows(QStringLiteral("select id from days where id_type_menu=%1 order by id").arg(autumn)))
            days << d.toLongLong();
        ASSERT_FALSE(days.isEmpty());
        int made = 0;
        for (QDate date(2026, 10, 1); date.month() == 10; date = date.addDays(1)) {
            if (date.dayOfWeek() > 5)
                continue;
            SkippedDishes skipped;
            const long long id = WriteDayMenuFromPlanDays(database(), {{autumn, days[made % days.size()]}}, skipped, date);
            ASSERT_GT(id, 0) << date.toString().toStdString();
            database().execute(QStringLiteral("update quantity_eating set quantity=20 where id_day_menu_point in (select id from "
                                              "day_menu_point where id_day_menu=%1)")
                                   .arg(id));
            ++made;
        }
        ASSERT_EQ(made, 22);
        ASSERT_GT(number(QStringLiteral("select count(*) from quantity_eating where quantity=20")), 22);
        eaterTypesBefore = rows(QStringLiteral("select id, shname, ename, status, id_type_menu, tip from type_eating order by id"));
        for (const QString& t : eaterTypesBefore)
            ASSERT_TRUE(t.section(QLatin1Char('|'), 4, 4) == QString::number(autumn)) << t.toStdString();
        storedBefore = storedRows();
        printedBefore = printedSampleDay();
        ASSERT_GT(printedBefore.size(), 50);
    }

    // The eater types as before with the menu type `menuType`.
    QStringList eaterTypesOn(long long menuType) const
    {
        QStringList out = eaterTypesBefore;
        for (QString& t : out) {
            QStringList cells = t.split(QLatin1Char('|'));
            cells[4] = QString::number(menuType);
            t = cells.join(QLatin1Char('|'));
        }
        return out;
    }

    void expectOnlyTheEaterTypesMoved(long long menuType)
    {
        EXPECT_EQ(rows(QStringLiteral("select id, shname, ename, status, id_type_menu, tip from type_eating order by id")), eaterTypesOn(menuType));
        const QString after = storedRows();
        EXPECT_TRUE(after == storedBefore) << "stored rows changed:\n" << changedLines(storedBefore.split(QLatin1Char('\n')), after.split(QLatin1Char('\n')));
        const QStringList printed = printedSampleDay();
        EXPECT_TRUE(printed == printedBefore) << "the print changed:\n" << changedLines(printedBefore, printed);
    }
};

QList<AnalysisWindow*> analysisWindows()
{
    return ShownLoadedWindows<AnalysisWindow>();
}

}  // namespace

// The norms analysis of the spring plan-menu, which serves nobody, names where the eater types are and
// that the month of day menus stays as it is; "Да" moves both eater types and the analysis opens.
TEST_F(SeasonChange, TheNormsAnalysisMovesTheEaterTypesAndThePastDaysStay)
{
    RunningProgram program;
    ASSERT_NE(program.main, nullptr);
    makeAMonthOfAutumnDayMenus();
    const MenuTypeChooser saved = analysisMenuTypeChooser();
    analysisMenuTypeChooser() = [this](const QString&, const QString&, const std::vector<MenuTypeChoiceItem>&, int, long long& chosen) {
        chosen = spring;
        return true;
    };
    {
        ScriptedMessages msgs;
        msgs.refuseUnexpected();
        msgs.expect(QStringLiteral("План-меню \"Меню детского сада (весенне-летний)\" не обслуживает ни одного типа довольствующихся: "
                                   "выходы блюд, нормы и анализы берутся по типам довольствующихся, отнесенным к план-меню. Типы "
                                   "довольствующихся этой части (Ясли, Сад) относятся к план-меню \"Меню детского сада (осенне-зимний)\".\r\n"
                                   "Перенести их в план-меню \"Меню детского сада (весенне-летний)\"? Так меняется сезон: план-меню "
                                   "\"Меню детского сада (осенне-зимний)\" останется без типов довольствующихся до обратного переноса. "
                                   "Меню на день, составленные с учетом этих типов довольствующихся (23 шт., с 01.09.2026 по 30.10.2026), "
                                   "останутся как есть: их блюда, выходы, количества питающихся, меню-требования, расходы и печатные формы "
                                   "не изменятся."),
                    MsgAnswer::Yes);
        msgs.answerBeyondScript(QStringLiteral("Печатать"), MsgAnswer::No);
        appState().analysisOnCurrentMenu = false;
        program.main->menuItem(QStringLiteral("mnuPM"))->trigger();
        QApplication::processEvents();
    }
    analysisMenuTypeChooser() = saved;
    EXPECT_EQ(analysisWindows().size(), 1);
    for (AnalysisWindow* w : analysisWindows())
        w->close();
    QApplication::processEvents();
    expectOnlyTheEaterTypesMoved(spring);
}

// The eater-type reference: changing "Тип меню" of an eater type the day menus count asks first, naming
// the plan-menus and the day menus that stay; "Нет" keeps the dialog open and stores nothing, "Да"
// stores the new menu type and nothing else. Both eater types moved so, the past days stay.
TEST_F(SeasonChange, TheEaterTypeReferenceMovesAnEaterTypeAndThePastDaysStay)
{
    RunningProgram program;
    ASSERT_NE(program.main, nullptr);
    makeAMonthOfAutumnDayMenus();
    program.main->menuItem(QStringLiteral("mnuTEating"))->trigger();
    QApplication::processEvents();
    auto* list = ActiveChildWindow<ListWindowWidget>(*program.main);
    ASSERT_NE(list, nullptr);
    for (const QString& row : eaterTypesBefore) {
        const long long id = row.section(QLatin1Char('|'), 0, 0).toLongLong();
        const QString name = row.section(QLatin1Char('|'), 1, 1);
        SCOPED_TRACE(name.toStdString());
        ASSERT_TRUE(list->selectRowById(id));
        const QString question = QStringLiteral("Тип довольствующихся \"%1\" переносится из план-меню \"Меню детского сада (осенне-зимний)\" "
                                                "в план-меню \"Меню детского сада (весенне-летний)\": выходы блюд, нормы и анализы по нему "
                                                "будут браться по план-меню \"Меню детского сада (весенне-летний)\", новые меню на день - "
                                                "составляться по нему. Меню на день, составленные с учетом этого типа довольствующихся "
                                                "(23 шт., с 01.09.2026 по 30.10.2026), останутся как есть")
                                     .arg(name);
        bool refusedKeptOpen = false, closed = false;
        whenModal<RecordDialogWidget>([&](RecordDialogWidget* dialog) {
            ASSERT_TRUE(dialog->selectComboKey(3, spring));
            {
                ScriptedMessages msgs;
                msgs.refuseUnexpected();
                msgs.expect(question, MsgAnswer::No);
                QTest::mouseClick(dialog->okButton(), Qt::LeftButton);
            }
            refusedKeptOpen = dialog->isVisible() && number(QStringLiteral("select id_type_menu from type_eating where id=%1").arg(id)) == autumn;
            {
                ScriptedMessages msgs;
                msgs.refuseUnexpected();
                msgs.expect(question, MsgAnswer::Yes);
                QTest::mouseClick(dialog->okButton(), Qt::LeftButton);
            }
            closed = !dialog->isVisible();
            if (dialog->isVisible())
                QTest::mouseClick(dialog->cancelButton(), Qt::LeftButton);
        });
        list->runToolbarCommand(QStringLiteral("keyEdit"));
        QApplication::processEvents();
        EXPECT_TRUE(refusedKeptOpen);
        EXPECT_TRUE(closed);
        EXPECT_EQ(number(QStringLiteral("select id_type_menu from type_eating where id=%1").arg(id)), spring);
    }
    list->parentWidget()->close();
    QApplication::processEvents();
    expectOnlyTheEaterTypesMoved(spring);
}


namespace {

// The files "Документы" gained while `print` ran.
QStringList newDocuments(const std::function<void()>& print)
{
    const QStringList before = QDir(DocumentsFolder()).entryList(QDir::Files);
    print();
    QStringList made = QDir(DocumentsFolder()).entryList(QDir::Files);
    for (const QString& f : before)
        made.removeAll(f);
    for (QString& f : made)
        f = DocumentsFolder() + QLatin1Char('/') + f;
    return made;
}

// Every non-empty cell of the first sheet of `file`.
QStringList cellsOf(const QString& file)
{
    return SheetCells(file);
}

// The plan-menu window's papers of both seasons of the database's own plan-menu, the season its eater
// types are attached to and the one serving nobody, each in the form of its part and naming its season
// as the window's menu-type list names it: the plan-menu by dishes (the SanPiN layout, a section a day
// and eater type) and by products name the school's pupils ("(обучающиеся)") and the part's eater types,
// and the tech cards of a plan day say whom their form is for and which plan-menu and day they come
// from, the costing card of the chosen dish which plan-menu. Each season's paper is a file of its own
// name.
void expectEachSeasonPrintsInItsPartsForm(bool school)
{
    RunningProgram program;
    ASSERT_NE(program.main, nullptr);
    const long long served = number(QStringLiteral("select min(id_type_menu) from type_eating where tip=%1").arg(school ? 1 : 0));
    ASSERT_GT(served, 0);
    const QString menuName = rows(QStringLiteral("select tname from type_menu where id=%1").arg(served)).value(0);
    const QStringList eaterTypes = rows(QStringLiteral("select shname from type_eating where id_type_menu=%1 order by id").arg(served));
    ASSERT_FALSE(eaterTypes.isEmpty());
    QList<long long> seasons;
    for (const QString& id : rows(QStringLiteral("select id from type_menu where tname=\"%1\" order by id").arg(menuName)))
        seasons << id.toLongLong();
    ASSERT_EQ(seasons.size(), 2);
    program.main->menuItem(QStringLiteral("mnuPlan"))->trigger();
    QApplication::processEvents();
    auto* window = program.main->findChild<PlanMenuWindow*>();
    ASSERT_NE(window, nullptr);
    const QString whom = school ? QStringLiteral("для обучающихся общеобразовательных организаций")
                                : QStringLiteral("для детей дошкольных образовательных организаций");
    const QString otherWhom = school ? QStringLiteral("для детей дошкольных") : QStringLiteral("для обучающихся");
    const QString seasonNames[] = {menuName + QStringLiteral(" (осенне-зимний)"), menuName + QStringLiteral(" (весенне-летний)")};
    QList<Paper> papers;
    QStringList files;
    for (int s = 0; s < seasons.size(); ++s) {
        const long long season = seasons[s];
        SCOPED_TRACE(QStringLiteral("menu type %1, %2 eater types").arg(season).arg(number(QStringLiteral("select count(*) from type_eating where id_type_menu=%1").arg(season))).toStdString());
        ASSERT_TRUE(window->menuTypeCombo()->selectKey(static_cast<int>(season)));
        QApplication::processEvents();
        // The season as the window's list of menu types names it.
        const QString shown = window->menuTypeCombo()->currentText().trimmed();
        ASSERT_EQ(shown, seasonNames[s]);
        const QString typeLine = QStringLiteral("Тип меню: ") + shown + (school ? QStringLiteral(" (обучающиеся)") : QString());
        const struct {
            const char* key;
            QString saved;
        } prints[] = {{"keyCard", QStringLiteral("Печатная форма технологической карты выполнена и сохранена в файле \"Технологическая карта")},
                      {"keyPlan", QStringLiteral("Печатная форма план-меню выполнена и сохранена в файле \"План-меню по блюдам (по СанПиН) ") + shown},
                      {"keypl", QStringLiteral("Печатная форма план-меню выполнена и сохранена в файле \"План-меню по продуктам (по СанПиН) ") + shown},
                      {"keyCalc", QStringLiteral("Печатная форма калькуляционной карточки выполнена и сохранена в файле \"Калькуляционная карточка на 100 г ")}};
        for (const auto& p : prints) {
            SCOPED_TRACE(p.key);
            const bool costing = QByteArray(p.key) == "keyCalc";
            QStringList made;
            {
                ScriptedMessages msgs;
                msgs.refuseUnexpected();
                if (costing) {
                    // Per 100 g, at the prices the card's dialog offers.
                    msgs.expect(QStringLiteral("Печатать Калькуляционную карточку?"), MsgAnswer::Yes);
                    whenModal<ReportParameterDialog>([](ReportParameterDialog* dialog) { dialog->printButton->click(); });
                }
                // The tech cards ask their options, every card of the plan-menu offered: the selected dish's card.
                std::shared_ptr<PrintOptionsSeen> options;
                if (QByteArray(p.key) == "keyCard")
                    options = answerPrintOptions({1, 2, false, false});
                msgs.expect(p.saved);
                made = newDocuments([&] {
                    window->findChild<QAction*>(QString::fromLatin1(p.key))->trigger();
                    QApplication::processEvents();
                });
                EXPECT_TRUE(msgs.allUsed());
                if (options) {
                    EXPECT_TRUE(options->opened);
                    EXPECT_EQ(options->rangeCaption3, QStringLiteral("все технологические карты плана-меню"));
                    EXPECT_TRUE(options->ticked.contains(3));
                }
            }
            ASSERT_EQ(made.size(), 1);
            const QString file = QFileInfo(made.first()).completeBaseName();
            EXPECT_TRUE(file.contains(shown)) << file.toStdString();
            EXPECT_FALSE(file.contains(seasonNames[1 - s])) << file.toStdString();
            files << file;
            const QStringList cells = cellsOf(made.first());
            Paper paper;
            paper.file = made.first();
            paper.maxPages = 40;
            if (costing) {
                // The costing card names the plan-menu it was printed from, with its season.
                EXPECT_EQ(cells.filter(QStringLiteral("План-меню: ") + shown).size(), 1) << cells.mid(0, 12).join(QLatin1Char('|')).toStdString();
                EXPECT_TRUE(cells.filter(seasonNames[1 - s]).isEmpty());
                paper.mustShow << QStringLiteral("План-меню: ") + shown;
            } else if (QByteArray(p.key) != "keyCard") {
                // A page or so for each plan day and eater type.
                paper.maxPages = static_cast<int>(rows(QStringLiteral("select id from days where id_type_menu=%1").arg(season)).size() * (eaterTypes.size() + 1));
                EXPECT_TRUE(cells.contains(typeLine)) << cells.mid(0, 12).join(QLatin1Char('|')).toStdString();
                // The other season is named nowhere on the paper.
                EXPECT_TRUE(cells.filter(seasonNames[1 - s]).isEmpty());
                paper.mustShow << typeLine;
                if (QByteArray(p.key) == "keyPlan") {
                    for (const QString& type : eaterTypes)
                        EXPECT_FALSE(cells.filter(QStringLiteral(" — ") + type).isEmpty()) << type.toStdString();
                }
            } else {
                EXPECT_EQ(cells.filter(whom).size(), 1) << cells.mid(0, 8).join(QLatin1Char('|')).toStdString();
                EXPECT_TRUE(cells.filter(otherWhom).isEmpty());
                // The card says the plan-menu and the plan day it was printed from.
                const QStringList from = cells.filter(QStringLiteral("План-меню: ") + shown + QStringLiteral(", "));
                EXPECT_EQ(from.size(), 1) << cells.mid(0, 12).join(QLatin1Char('|')).toStdString();
                paper.mustShow << whom << QStringLiteral("План-меню: ") + shown;
            }
            papers << paper;
        }
    }
    // No two papers share a name: the season's file never takes the other's name with a number added.
    EXPECT_EQ(QSet<QString>(files.begin(), files.end()).size(), files.size()) << files.join(QLatin1Char('|')).toStdString();
    // The PDFs stay in KORVEL_TEST_OUTPUT/season-papers/<test> for a reviewer.
    CheckPapers(papers, QStringLiteral(KORVEL_TEST_OUTPUT) + QStringLiteral("/season-papers/") +
                            QString::fromUtf8(::testing::UnitTest::GetInstance()->current_test_info()->name()));
}

class SeasonChangeKindergarten : public OnAShippedDatabase {};
class SeasonChangeSchool : public OnAShippedSchoolDatabase {};

}  // namespace

TEST_F(SeasonChangeKindergarten, EachSeasonOfThePlanMenuPrintsInTheKindergartensForm)
{
    expectEachSeasonPrintsInItsPartsForm(false);
}

TEST_F(SeasonChangeSchool, EachSeasonOfThePlanMenuPrintsInTheSchoolsForm)
{
    expectEachSeasonPrintsInItsPartsForm(true);
}

namespace {

// The legal-act transition from the main menu ("Переход на действующий правовой акт") with its
// question answered "Да" and each parameters dialog it shows handled by `onDialog` (the part's dialog
// mode and the dialog, before its OK; `press` false leaves the OK to the caller's script). Returns the
// dialogs' modes in the order shown; `opened` collects what the desktop was asked to open.
QList<int> runTheTransition(RunningProgram& program, const std::function<void(TransitionParametersDialog&, bool schoolPart)>& onDialog,
                            const std::function<void(ScriptedMessages&)>& moreMessages, QStringList& opened)
{
    DesktopLinks::setOpener([&opened](const QUrl& url) {
        opened << url.toLocalFile();
        return true;
    });
    QList<int> modes;
    std::function<void(TransitionParametersDialog*)> each = [&](TransitionParametersDialog* dialog) {
        modes << appState().dialogMode;
        onDialog(*dialog, appState().dialogMode != 0);
        whenModal<TransitionParametersDialog>(each);
        dialog->okButton->click();
    };
    whenModal<TransitionParametersDialog>(each);
    {
        ScriptedMessages msgs;
        msgs.refuseUnexpected();
        msgs.expect(QStringLiteral("Для применения норм СанПиН 2.3/2.4.3590-20 (ред. 23г) к текущей базе данных требуется обновление "
                                   "общих справочников программы. Выполнить обновление автоматически?"),
                    MsgAnswer::Yes);
        if (moreMessages)
            moreMessages(msgs);
        program.main->menuItem(QStringLiteral("mnuNewSanPiN"))->trigger();
        QApplication::processEvents();
        EXPECT_TRUE(msgs.allUsed());
    }
    dropPendingModalHandlers();
    DesktopLinks::setOpener({});
    return modes;
}

// The legal-act transition of a database holding one part, its parameters dialog answered by `answer`:
// only that part's dialog shows, with a row for each of the part's eater types; the new share of the
// day goes to both seasons of the part's plan-menu, the one serving nobody too, in the same run; no
// other menu type's row changes, the other part's nutrient distribution is neither added nor changed,
// the act's replacements are stored and the organisation row holds the amended act for both parts.
// Returns the share written.
double expectTheTransitionGivesBothSeasonsTheShare(bool school, const std::function<void(TransitionParametersDialog&, bool schoolPart)>& answer)
{
    RunningProgram program;
    EXPECT_NE(program.main, nullptr);
    const long long served = number(QStringLiteral("select min(id_type_menu) from type_eating where tip=%1").arg(school ? 1 : 0));
    QList<long long> seasons;
    for (const QString& id : rows(QStringLiteral("select id from type_menu where tname in (select tname from type_menu where id=%1) order by id").arg(served)))
        seasons << id.toLongLong();
    EXPECT_EQ(seasons.size(), 2);
    // The database holds this part only.
    EXPECT_EQ(number(QStringLiteral("select count(*) from type_eating where %1").arg(school ? QStringLiteral("tip is null or tip<>1") : QStringLiteral("tip=1"))), 0);
    const QStringList partTypes = rows(QStringLiteral("select shname from type_eating where tip=%1 order by id").arg(school ? 1 : 0));
    // A share left from an earlier act on every plan-menu.
    database().execute(QStringLiteral("update type_menu set sumdolpotr=1"));
    const QString menuTypes = QStringLiteral("select id, tname, status, sezon, sumdolpotr from type_menu order by id");
    const QStringList before = rows(menuTypes);
    const QString otherDistribution = QStringLiteral("select * from rasps_call where vidTipDovl=%1 order by 1").arg(school ? 0 : -1);
    const QStringList otherDistributionBefore = rows(otherDistribution);
    QStringList opened;
    QStringList shownRows;
    const QList<int> modes = runTheTransition(
        program,
        [&](TransitionParametersDialog& dialog, bool schoolPart) {
            for (QLabel* label : dialog.eaterTypeLabels)
                shownRows << label->text();
            answer(dialog, schoolPart);
        },
        {}, opened);
    // One dialog, the part's own, with a row for each of its eater types.
    EXPECT_EQ(modes, QList<int>{school ? 1 : 0});
    EXPECT_EQ(shownRows, partTypes);
    EXPECT_EQ(opened.size(), 1) << "the protocol of the transition";
    const double share = number(QStringLiteral("select sumdolpotr*1000 from type_menu where id=%1").arg(seasons.value(0))) / 1000.0;
    EXPECT_NE(share, 1);
    // Both seasons take the share; so do both seasons of a menu of the part's regime of another share (the
    // school's first shift on the menu of its own meals), each its own; every other column and menu type stays.
    QList<long long> otherRegimes;
    for (const QString& id : rows(QStringLiteral("select id from type_menu where tname in (select m.tname from type_menu as m, type_eating as t where "
                                                 "t.id_type_menu = m.id and t.tip=%1) order by id")
                                      .arg(school ? 1 : 0)))
        if (!seasons.contains(id.toLongLong()))
            otherRegimes << id.toLongLong();
    const QStringList after = rows(menuTypes);
    QStringList expected = before;
    for (QString& row : expected) {
        QStringList cells = row.split(QLatin1Char('|'));
        if (seasons.contains(cells[0].toLongLong()))
            cells[4] = rows(QStringLiteral("select sumdolpotr from type_menu where id=%1").arg(seasons.value(0))).value(0);
        if (otherRegimes.contains(cells[0].toLongLong())) {
            cells[4] = rows(QStringLiteral("select sumdolpotr from type_menu where id=%1").arg(cells[0])).value(0);
            EXPECT_NE(cells[4], QStringLiteral("1")) << "the regime's own menu takes its share";
        }
        row = cells.join(QLatin1Char('|'));
    }
    EXPECT_TRUE(after == expected) << "type_menu (id|tname|status|sezon|sumdolpotr):\n"
                                   << changedLines(expected, after);
    const QStringList otherDistributionAfter = rows(otherDistribution);
    EXPECT_TRUE(otherDistributionAfter == otherDistributionBefore) << "the other part's distribution:\n"
                                                                   << changedLines(otherDistributionBefore, otherDistributionAfter);
    EXPECT_GT(number(QStringLiteral("select count(*) from replace")), 0);
    EXPECT_EQ(rows(QStringLiteral("select NewSanpin, NewSanpinSCH from inf")), QStringList{QStringLiteral("4|4")});
    return share;
}

}  // namespace

// A kindergarten of 8-10 hours: both seasons of its plan-menu are reckoned for 75 % of the day.
TEST_F(SeasonChange, TheLegalActTransitionGivesEverySeasonOfThePlanMenuItsShare)
{
    const double share = expectTheTransitionGivesBothSeasonsTheShare(false, [](TransitionParametersDialog& dialog, bool) {
        EXPECT_TRUE(dialog.stayCombo->selectKey(1));   // "8-10 часов"
    });
    EXPECT_EQ(share, 75);
}

// A school: both seasons of its plan-menu take the share of the day its eater types have in the new act.
TEST_F(SeasonChangeSchool, TheLegalActTransitionGivesEverySeasonOfThePlanMenuItsShare)
{
    const double share = expectTheTransitionGivesBothSeasonsTheShare(true, [](TransitionParametersDialog&, bool) {});
    EXPECT_GT(share, 1);
    EXPECT_LE(share, 100);
}

// A school whose first-shift pupils (55 % of the day in the new act) are put on the plan-menu of the
// pupils of three meals (70 %): a plan-menu reckons with one share, so the transition refuses, naming
// the plan-menu, the eater types of each share and what to do, and changes nothing: no stored row, no
// archive copy, no protocol. Mapped onto the eater types of 70 % they are carried over.
TEST_F(SeasonChangeSchool, TheLegalActTransitionRefusesEaterTypesOfDifferentSharesOnOnePlanMenu)
{
    RunningProgram program;
    ASSERT_NE(program.main, nullptr);
    const long long served = number(QStringLiteral("select min(id_type_menu) from type_eating where tip=1"));
    const long long firstShift = number(QStringLiteral("select id from type_eating where shname=\"Мл. школьники (1 смена)\""));
    ASSERT_GT(firstShift, 0);
    database().execute(QStringLiteral("update type_eating set id_type_menu=%1 where id=%2").arg(served).arg(firstShift));
    const QString typesSql = QStringLiteral("select * from type_eating order by id");
    const QStringList typesBefore = rows(typesSql);
    const QString storedBefore = storedRows();
    const QStringList archivesBefore = QDir(DatabaseCopies::archiveFolder()).entryList(QDir::Files);
    const int schoolCodeBefore = appState().newSanpinSch;
    QStringList opened;
    const QList<int> modes = runTheTransition(
        program, [](TransitionParametersDialog&, bool) {},
        [](ScriptedMessages& msgs) {
            msgs.expect(QStringLiteral("Переход на новый СанПиН не выполнен: по нормам \"СанПиН 2.3/2.4.3590-20 (ред. 23г)\" типы "
                                       "довольствующихся одного план-меню получают разные доли суточной потребности, а план-меню "
                                       "рассчитано на одну долю (ее дают его приемы пищи):\n"
                                       "план-меню \"Меню школы\": 70 % — Мл. школьники, Ст.школьники, Мл. школьники (целиакия), "
                                       "Ст.школьники (целиакия), Мл. школьники (с/д), Ст.школьники (с/д); 55 % — Мл. школьники (1 смена).\n"
                                       "Отнесите типы довольствующихся другого режима питания к своему план-меню (\"Справочники\", "
                                       "\"Типы довольствующихся\", поле \"Тип меню\") или сопоставьте им в параметрах перехода типы "
                                       "довольствующихся с той же долей суточной потребности и повторите переход.\n"
                                       "Справочники остались без изменений."));
        },
        opened);
    EXPECT_EQ(modes, QList<int>{1});
    EXPECT_TRUE(opened.isEmpty());
    EXPECT_EQ(rows(typesSql), typesBefore);
    const QString after = storedRows();
    EXPECT_TRUE(after == storedBefore) << "stored rows changed:\n" << changedLines(storedBefore.split(QLatin1Char('\n')), after.split(QLatin1Char('\n')));
    EXPECT_EQ(QDir(DatabaseCopies::archiveFolder()).entryList(QDir::Files), archivesBefore);
    EXPECT_EQ(appState().newSanpinSch, schoolCodeBefore);

    // Mapped onto the younger pupils of three meals, the first-shift pupils take their norms and the
    // plan-menu keeps one share.
    runTheTransition(
        program,
        [](TransitionParametersDialog& dialog, bool) {
            for (int i = 0; i < dialog.eaterTypeLabels.size(); ++i)
                if (dialog.eaterTypeLabels[i]->text() == QStringLiteral("Мл. школьники (1 смена)")) {
                    const int item = dialog.eaterTypeCombos[i]->findText(QStringLiteral("Мл. школьники"));
                    ASSERT_GE(item, 0);
                    dialog.eaterTypeCombos[i]->setCurrentIndex(item);
                }
        },
        {}, opened);
    EXPECT_EQ(opened.size(), 1) << "the protocol of the transition";
    EXPECT_EQ(rows(QStringLiteral("select distinct sumdolpotr from type_menu where tname=\"Меню школы\"")), QStringList{QStringLiteral("70")});
    EXPECT_EQ(rows(QStringLiteral("select NewSanpin, NewSanpinSCH from inf")), QStringList{QStringLiteral("4|4")});
}

// The dietitian's own eater types in the legal-act transition of a kindergarten of 8-10 hours: each is
// proposed by its age group, not by the act's first type. «Сад б/м», copied from «Сад» (its norms and
// outputs with it) under a name and description of its own, is proposed as «Сад» and takes the 3-7-year
// norms at the stay's share; «Ясли» renamed «Ясельная» (its description too) is proposed as «Ясли»;
// «Сад кратк.», another copy of «Сад», is changed to «Ясли» in the dialog before OK and takes the
// 1-3-year norms. Every eater type's physiological norm and food norms are those of the type it was
// mapped onto.
TEST_F(SeasonChange, TheLegalActTransitionMapsOwnEaterTypesByTheirAge)
{
    RunningProgram program;
    ASSERT_NE(program.main, nullptr);
    const long long garden = number(QStringLiteral("select id from type_eating where shname=\"Сад\""));
    const long long nursery = number(QStringLiteral("select id from type_eating where shname=\"Ясли\""));
    ASSERT_GT(garden, 0);
    ASSERT_GT(nursery, 0);
    // A copy of «Сад» as the eater-type reference makes it: the row, its physiological norm with its
    // vitamins, its food norms with their meal parts and its outputs.
    const auto copyOfGarden = [&](const QString& shortName, const QString& name) {
        database().execute(QStringLiteral("insert into type_eating (shname, ename, status, id_type_menu, tip) select ?, ?, status, "
                                          "id_type_menu, tip from type_eating where id=?"),
                           {shortName, name, garden});
        const long long id = number(QStringLiteral("select max(id) from type_eating"));
        database().execute(QStringLiteral("insert into FNORMS (id_type_eating, nfat, nprotein, ncarbohyd, ncalories, nB1, nB2, nCa, nC, nFe) "
                                          "select ?, nfat, nprotein, ncarbohyd, ncalories, nB1, nB2, nCa, nC, nFe from FNORMS where id_type_eating=?"),
                           {id, garden});
        database().execute(QStringLiteral("insert into norms (id_type_eating, id_product, gname, norm) select ?, id_product, gname, norm "
                                          "from norms where id_type_eating=?"),
                           {id, garden});
        database().execute(QStringLiteral("insert into output (id_card_recipe, id_type_eating, output1, output2, output3) select "
                                          "id_card_recipe, ?, output1, output2, output3 from output where id_type_eating=?"),
                           {id, garden});
        return id;
    };
    const long long withoutMilk = copyOfGarden(QStringLiteral("Сад б/м"), QStringLiteral("Дети 3-7 лет без молока"));
    const long long shortStay = copyOfGarden(QStringLiteral("Сад кратк."), QStringLiteral("Дети 3-7 лет, кратковременная группа"));
    database().execute(QStringLiteral("update type_eating set shname=\"Ясельная\", ename=\"Ясельная группа\" where id=?"), {nursery});
    ASSERT_GT(number(QStringLiteral("select count(*) from FNORMS where id_type_eating=%1").arg(withoutMilk)), 0);
    ASSERT_GT(number(QStringLiteral("select count(*) from norms where id_type_eating=%1").arg(withoutMilk)), 0);

    QMap<QString, QString> proposed;
    QStringList opened;
    runTheTransition(
        program,
        [&](TransitionParametersDialog& dialog, bool) {
            EXPECT_TRUE(dialog.stayCombo->selectKey(1));   // "8-10 часов"
            for (int i = 0; i < dialog.eaterTypeLabels.size(); ++i) {
                proposed.insert(dialog.eaterTypeLabels[i]->text(), dialog.eaterTypeCombos[i]->currentText());
                if (dialog.eaterTypeLabels[i]->text() == QStringLiteral("Сад кратк."))
                    dialog.eaterTypeCombos[i]->setCurrentIndex(dialog.eaterTypeCombos[i]->findText(QStringLiteral("Ясли")));
            }
        },
        {}, opened);
    const QMap<QString, QString> expected{{QStringLiteral("Ясельная"), QStringLiteral("Ясли")},
                                          {QStringLiteral("Сад"), QStringLiteral("Сад")},
                                          {QStringLiteral("Сад б/м"), QStringLiteral("Сад")},
                                          {QStringLiteral("Сад кратк."), QStringLiteral("Сад")}};
    EXPECT_EQ(proposed, expected);
    EXPECT_EQ(opened.size(), 1) << "the protocol of the transition";

    const auto physiological = [&](long long id) {
        return rows(QStringLiteral("select nfat, nprotein, ncarbohyd, ncalories from FNORMS where id_type_eating=%1").arg(id));
    };
    const auto foodNorms = [&](long long id) {
        return rows(QStringLiteral("select id_product, gname, norm from norms where id_type_eating=%1 order by id_product, gname").arg(id));
    };
    // The 3-7-year and 1-3-year needs at 75 % of the day.
    EXPECT_EQ(physiological(garden), QStringList{QStringLiteral("45|40.5|195.75|1350")});
    EXPECT_EQ(physiological(nursery), QStringList{QStringLiteral("35.25|31.5|152.25|1050")});
    EXPECT_EQ(physiological(withoutMilk), physiological(garden));
    EXPECT_EQ(foodNorms(withoutMilk), foodNorms(garden));
    EXPECT_EQ(physiological(shortStay), physiological(nursery));
    EXPECT_EQ(foodNorms(shortStay), foodNorms(nursery));
    EXPECT_NE(foodNorms(garden), foodNorms(nursery));
}

// A dish added in the editor to a past day menu after the season has moved, wholly or one eater type
// so far: the new line offers the eater types the day counts, wherever they are attached now, and the
// dishes with an output for one of them (a nursery dish made since, served to "Ясли" alone, among
// them); the day menu's OK (kept a draft, as it was) stores the line with its count and nothing else
// changes.
TEST_F(SeasonChange, ADishAddedToAPastDayIsOfferedForTheEaterTypesTheDayCounts)
{
    RunningProgram program;
    ASSERT_NE(program.main, nullptr);
    makeAMonthOfAutumnDayMenus();
    const long long nursery = number(QStringLiteral("select id from type_eating where shname=\"Ясли\""));
    const long long garden = number(QStringLiteral("select id from type_eating where shname=\"Сад\""));
    ASSERT_GT(nursery, 0);
    ASSERT_GT(garden, 0);
    // A dish of the nursery alone, made after the autumn's day menus.
    database().execute(QStringLiteral("insert into card_recipes (cname, id_type_meal) values (\"Пюре морковное для ясель\", 1)"));
    const long long dish = number(QStringLiteral("select max(id) from card_recipes"));
    database().execute(QStringLiteral("insert into recipes (id_card_recipes, id_product, netto, brutto, iscard, iscomment, isvariant) "
                                      "select %1, min(id), 100, 125, 0, 0, 0 from products where pname=\"Морковь\"")
                           .arg(dish));
    database().execute(QStringLiteral("insert into output (id_card_recipe, id_type_eating, output1) values (%1, %2, 100)").arg(dish).arg(nursery));
    const long long dayMenu = number(QStringLiteral("select max(id) from day_menu"));
    const struct {
        const char* what;
        QString move;
    } cases[] = {
        {"Ясли moved to the spring plan-menu, Сад still on the autumn one",
         QStringLiteral("update type_eating set id_type_menu=%1 where id=%2").arg(spring).arg(nursery)},
        {"both moved to the spring plan-menu", QStringLiteral("update type_eating set id_type_menu=%1").arg(spring)},
    };
    const QStringList lineTables{QStringLiteral("day_menu_point"), QStringLiteral("quantity_eating")};
    const auto tableRows = [](const QString& table) { return rows(QStringLiteral("select * from [%1] order by 1").arg(table)); };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        database().execute(c.move);
        database().execute(QStringLiteral("delete from quantity_eating where id_day_menu_point in (select id from day_menu_point where "
                                          "id_day_menu=%1 and id_card_recipe=%2)").arg(dayMenu).arg(dish));
        database().execute(QStringLiteral("delete from day_menu_point where id_day_menu=%1 and id_card_recipe=%2").arg(dayMenu).arg(dish));
        PresetStoreDocument(11, dayMenu);
        appState().documentTypeMenuId = number(QStringLiteral("select id_type_menu from day_menu where id=%1").arg(dayMenu));
        StoreDocumentWindow editor;
        ASSERT_TRUE(editor.loaded());
        editor.show();
        QApplication::processEvents();
        // What stands before the dish is added, the day menu's total (the editor writes it) apart.
        QStringList before;
        for (const QString& t : database().tableNames())
            if (!lineTables.contains(t, Qt::CaseInsensitive) && t.compare(QStringLiteral("day_menu"), Qt::CaseInsensitive) != 0)
                before << tableRows(t);
        const QStringList headerBefore = rows(QStringLiteral("select id, ddate, status, comment, id_type_menu, nom, filtr, idd_tm from day_menu order by id"));
        QMap<QString, QStringList> linesBefore;
        for (const QString& t : lineTables)
            linesBefore[t] = tableRows(t);
        QList<long long> offeredTypes, offeredDishes;
        long long meal = 0;
        whenModal<RecordDialogWidget>([&](RecordDialogWidget* dialog) {
            for (int i = 0; i < dialog->comboCount(2); ++i)
                offeredTypes << dialog->comboItemKey(2, i);
            for (int i = 0; i < dialog->comboCount(1); ++i)
                offeredDishes << dialog->comboItemKey(1, i);
            meal = dialog->comboItemKey(0, 0);
            // A dish not offered leaves the dialog untouched, so that it closes without a question.
            if (offeredDishes.contains(dish) && offeredTypes.contains(nursery) && dialog->selectComboKey(0, meal) &&
                dialog->selectComboKey(2, nursery) && dialog->selectComboKey(1, dish)) {
                dialog->setFieldText(3, QString());
                dialog->FieldControl(3)->setFocus();
                QTest::keyClicks(dialog->FieldControl(3), QStringLiteral("12"));
                ScriptedMessages msgs;
                msgs.refuseUnexpected();
                msgs.expect(QStringLiteral("Скопировать введенное Вами количество на весь день"), MsgAnswer::Cancel);
                QTest::mouseClick(dialog->okButton(), Qt::LeftButton);
            }
            if (dialog->isVisible())
                QTest::mouseClick(dialog->cancelButton(), Qt::LeftButton);
        });
        editor.toolbarAction(QStringLiteral("keyAdd"))->trigger();
        QApplication::processEvents();
        EXPECT_TRUE(offeredTypes.contains(nursery) && offeredTypes.contains(garden)) << offeredTypes.size();
        EXPECT_TRUE(offeredDishes.contains(dish)) << offeredDishes.size() << " dishes offered";
        // The editor holds the new line until its OK; kept as a draft, the day is stored with it.
        {
            ScriptedMessages msgs;
            msgs.refuseUnexpected();
            msgs.expect(QStringLiteral("Открыть меню-требование?"), MsgAnswer::No);
            QTest::mouseClick(editor.okButton(), Qt::LeftButton);
            QApplication::processEvents();
            EXPECT_TRUE(msgs.allUsed());
        }
        EXPECT_FALSE(editor.isVisible());
        ASSERT_EQ(database().transactionLevel(), 0);
        // The line and its one count, nothing else.
        const long long line = number(QStringLiteral("select max(id) from day_menu_point"));
        QStringList expectedLines = linesBefore[QStringLiteral("day_menu_point")];
        expectedLines << QStringLiteral("%1|%2|%3|%4").arg(line).arg(dayMenu).arg(meal).arg(dish);
        EXPECT_EQ(rows(QStringLiteral("select id, id_day_menu, id_eating, id_card_recipe from day_menu_point where id=%1").arg(line)),
                  QStringList{expectedLines.last()});
        EXPECT_EQ(tableRows(QStringLiteral("day_menu_point")).size(), expectedLines.size());
        const QStringList countsAfter = tableRows(QStringLiteral("quantity_eating"));
        EXPECT_EQ(countsAfter.size(), linesBefore[QStringLiteral("quantity_eating")].size() + 1);
        EXPECT_EQ(countsAfter.mid(0, linesBefore[QStringLiteral("quantity_eating")].size()), linesBefore[QStringLiteral("quantity_eating")]);
        EXPECT_EQ(rows(QStringLiteral("select id_day_menu_point, id_type_eating, quantity from quantity_eating where id_day_menu_point=%1").arg(line)),
                  QStringList{QStringLiteral("%1|%2|12").arg(line).arg(nursery)});
        QStringList after;
        for (const QString& t : database().tableNames())
            if (!lineTables.contains(t, Qt::CaseInsensitive) && t.compare(QStringLiteral("day_menu"), Qt::CaseInsensitive) != 0)
                after << tableRows(t);
        EXPECT_TRUE(after == before) << changedLines(before, after);
        EXPECT_EQ(rows(QStringLiteral("select id, ddate, status, comment, id_type_menu, nom, filtr, idd_tm from day_menu order by id")), headerBefore);
        editor.close();
    }
}
