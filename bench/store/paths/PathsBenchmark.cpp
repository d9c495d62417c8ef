// What the user pays on the paths that grow with what a file holds, on the data a user has: the store
// histories of support/StoreHistory.h (2.5 and 10 years) with a settled inventory at every month's end
// of the history (the count agreeing with the books) and a few batches past their use-by date still
// holding stock, and a big institution's catalogue of 3,000 and 6,000 tech cards with an output for
// every one of its 20 eater types. Timed, each at both ages or sizes:
//
//  - DayRequirement: what the day menu's OK does before the menu-requirement's window shows: the
//    offer of the expired write-off (its lines: the batches past their use-by date that still hold
//    stock; the offer was made today already, so nothing is asked or written) and the day's
//    menu-requirement computed with its total at the latest delivery prices (goal: ten years at most
//    1.3 times two and a half). A run is ten such requirements (about 100 ms), the two ages' runs
//    taken in turn (support/TurnTiming.h), the median of 21 rounds' ratios, and the first requirement
//    after each file is opened afresh, the one a user makes, at most 1.3 times too;
//  - SettledYearBack: a draft receipt dated a year back approved through the document's OK as the user
//    waits for it: from the press to the table of the documents issued anew, each question on the way
//    (executing the receipt, the re-issue of every approved document after it, the settled-books check
//    of the twelve inventories it reaches) laid out as the program's own message box offscreen and
//    answered «Да» with its button once painted, the table's dialog built and painted; in wall and CPU
//    time, the two ages taken in turn (goals: ten years within 1 s of wall time, and at most 1.3 times
//    two and a half in wall and in CPU time);
//  - BigDayMenu: the big institution's day menu of 17 dishes for 20 eater types opened in its editor
//    (340 lines priced at the latest receipts), on 3,000 and 6,000 tech cards, the two catalogues' runs
//    of five openings taken in turn as the day's requirement's are, and the first opening after each
//    catalogue is opened afresh (goals: an opening on 3,000 within 300 ms of CPU, at most 1.3 times
//    that on 6,000, steady and first alike).
//  - IssuedDayMenu: the same day menu once issued, opened as issued and after every output changed
//    (IssuedDayBenchmark.cpp).
//
// Before timing each path is checked against a count of its own: the expired lines against the raw
// SQLite C API counting every batch's remainder from the documents, the settled question's lines against
// the books of each inventory counted one inventory at a time, the table shown after the year-back receipt
// against the documents its re-issue question names and counts, the day menu's lines against their
// number, the day's requirement at both ages against the same total (the day's menu and prices are the
// same); none may be empty. A goal not met ends the program with a failure. Build with CMAKE_BUILD_TYPE=Release for meaningful figures.

#include "IssuedDayBenchmark.h"

#include "data/common/AppState.h"
#include "data/common/StoreDocumentOpening.h"
#include "logic/stock/DayCost.h"
#include "logic/stock/BatchBalance.h"
#include "logic/stock/ExpiredWriteOff.h"
#include "logic/stock/SettledBooksCheck.h"
#include "logic/stock/StoreReports.h"
#include "logic/stock/menureq/ExpiredStock.h"
#include "logic/stock/menureq/MenuRequirementRoutines.h"
#include "logic/stock/menureq/MenuRequirementWork.h"
#include "platform/controls/ListViewControl.h"
#include "platform/core/Settings.h"
#include "platform/db/Database.h"
#include "platform/db/ProcessConnections.h"
#include "platform/db/JetValue.h"
#include "platform/db/Recordset.h"
#include "store/ShortageReportDialog.h"
#include "store/StoreDocumentWindow.h"
#include "support/EndedByTheProgram.h"
#include "support/RatioBenchmark.h"
#include "support/RawSql.h"
#include "support/MonthlyInventories.h"
#include "support/StoreHistory.h"
#include "support/TurnTiming.h"

#include <QAbstractButton>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QMessageBox>
#include <QPushButton>
#include <QTableWidget>
#include <QTimer>

#include <sqlite3.h>

#include <algorithm>
#include <cmath>
#include <ctime>
#include <cstdio>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace bench::history;

constexpr int kAges[] = {625, 2500};
constexpr int kCatalogues[] = {3000, 6000};
constexpr int kExpiredBatches = 12;
constexpr int kRequirementsPerRun = 10;   // a run of the day's requirement lasts about 100 ms
constexpr int kRequirementRuns = 21;

QString g_home;
std::map<int, QString> g_files;        // by age
std::map<int, Built> g_built;          // by age
std::map<int, QString> g_catalogues;   // by number of cards
std::map<int, long long> g_bigDayMenus;

// ---- the files -------------------------------------------------------------------------------------------

// Batches of products the menu never takes, received 90 days back and past their use-by date 30 days
// back, each still holding what it received.
void addExpiredStock(const QString& path)
{
    sqlite3* h = nullptr;
    sqlite3_open_v2(path.toUtf8().constData(), &h, SQLITE_OPEN_READWRITE, nullptr);
    {
        Raw raw(h);
        const long long receipt = raw.run("INSERT INTO receipt (\"№docum\", rdate, status) VALUES ('С', ?, -1)", {jetDay(kDay.addDays(-90))});
        for (int b = 0; b < kExpiredBatches; ++b)
            raw.run("INSERT INTO storage (id_receipt, id_product, quantity, cost, date_realization, IDSS, status, id_ed_izmer) "
                    "VALUES (?, ?, ?, 30, ?, 1, 0, 1)",
                    {double(receipt), double(MenuProducts + 100 + b), 2.0 + b * 0.125, jetDay(kDay.addDays(-30))});
    }
    sqlite3_close(h);
}

// The catalogue grown to `cards` tech cards, each with an output for every eater type of the big
// institution, on the new database of support/StoreHistory.h.
bool buildCatalogue(const QString& path, int cards)
{
    const std::optional<Built> built = build(path, 0);
    if (!built)
        return false;
    g_bigDayMenus[cards] = built->bigDayMenu;
    sqlite3* h = nullptr;
    sqlite3_open_v2(path.toUtf8().constData(), &h, SQLITE_OPEN_READWRITE, nullptr);
    bench::RawExec(h, "BEGIN");
    {
        Raw raw(h);
        for (int c = Cards + 1; c <= cards; ++c) {
            raw.run(("INSERT INTO card_recipes (id, cname) VALUES (?, 'Блюдо " + std::to_string(c) + "')").c_str(), {double(c)});
            for (int k = 0; k < 5; ++k)
                raw.run("INSERT INTO recipes (id_card_recipes, id_product, brutto, netto, isCard, isComment, isVariant, id_MainCard) "
                        "VALUES (?, ?, 12, 10, 0, 0, 0, 0)",
                        {double(c), double(MenuProducts + 1 + (c * 5 + k) % (Products - MenuProducts))});
        }
        // The added cards' output for every type (the history's cards have theirs already).
        for (int c = Cards + 1; c <= cards; ++c)
            for (long long t = 1; t <= BigTypes; ++t) {
                raw.run("INSERT INTO output (id_card_recipe, id_type_eating, output1) VALUES (?, ?, ?)",
                        {double(c), double(t), double(100 + 10 * (t % 6))});
            }
    }
    bench::RawExec(h, "COMMIT");
    sqlite3_close(h);
    return true;
}

QString freshCopy(const QString& of, const char* side)
{
    const QString copy = g_home + QStringLiteral("/copy-%1.db").arg(QLatin1String(side));
    QFile::remove(copy);
    QFile::copy(of, copy);
    return copy;
}

void openAsTheProgram(const QString& path)
{
    appState().currentDatabase = db::Database::open(path, true);
    BatchBalance::keepRemainders(*appState().currentDatabase);
}

// ---- the paths -------------------------------------------------------------------------------------------

// The offer of the expired write-off as the day menu's OK makes it (asked today already) and the day's
// menu-requirement computed with its total; the total.
double dayRequirement(db::Database& d, long long dayMenu)
{
    SaveSetting(QStringLiteral("User"), QStringLiteral("ExpiredStockAsked"),
                kDay.toString(Qt::ISODate) + QLatin1Char('|') + d.path() + QStringLiteral("|1"));
    benchmark::DoNotOptimize(WriteOffExpiredStock(d, kDay));
    MenuRequirementWork work(d);
    const long long id = work.compute(dayMenu, true);
    const double total = PlannedCostOfLines(d, MenuRequirementLines::WorkCopy, id, dayMenu, 0).total;
    work.clear(id);
    return total;
}

// What the user waits through from a year-back receipt's OK to the table of the documents it issued
// anew: every question the OK puts laid out as the program's own box and answered «Да» with its button
// once it has been painted, and the table built and painted, its dialog then closed.
struct YearBackRun {
    bool approved = false;
    double wallMs = 0, cpuMs = 0;   // from OK to the table painted
    QStringList questions;          // the texts of the boxes, in order
    QString settledQuestion, settledDetails;
    QStringList tableDocuments;     // the documents the table lists, each once, in its order
    int tableRows = 0;
    bool unpainted = false;         // a box or the table was never painted: answered, or closed, unseen
};

double processCpuMs()
{
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
}

// Answers each message box with «Да» (or its only button) once it has been painted, and stops the
// clocks when the table of the documents issued anew is painted.
class WaitingUser : public QObject {
public:
    explicit WaitingUser(YearBackRun& run) : m_run(run)
    {
        m_wall.start();
        m_cpuStart = processCpuMs();
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // A box or table the platform never paints would wait for ever: it is answered unseen, and the run
        // fails.
        if (event->type() == QEvent::Show && (qobject_cast<QMessageBox*>(watched) || qobject_cast<ShortageReportDialog*>(watched))) {
            auto* dialog = static_cast<QDialog*>(watched);
            QTimer::singleShot(10000, dialog, [this, dialog] {
                if (dialog->property(kSeen).toBool())
                    return;
                m_run.unpainted = true;
                if (auto* box = qobject_cast<QMessageBox*>(dialog))
                    answer(box);
                else
                    dialog->accept();
            });
        }
        // Each box and table once: a box made later may take the place a gone one had.
        if (event->type() != QEvent::Paint || !watched->isWidgetType() || watched->property(kSeen).toBool())
            return false;
        if (auto* box = qobject_cast<QMessageBox*>(watched)) {
            box->setProperty(kSeen, true);
            m_run.questions << box->text();
            if (box->text().startsWith(QStringLiteral("Это изменение меняет учет на дату утвержденной инвентаризации"))) {
                m_run.settledQuestion = box->text();
                m_run.settledDetails = box->detailedText().isEmpty() ? box->text() : box->detailedText();
            }
            QTimer::singleShot(0, box, [box] { answer(box); });
        } else if (auto* table = qobject_cast<ShortageReportDialog*>(watched)) {
            table->setProperty(kSeen, true);
            m_run.wallMs = m_wall.nsecsElapsed() / 1e6;
            m_run.cpuMs = processCpuMs() - m_cpuStart;
            m_run.tableRows = table->table()->rowCount();
            for (int row = 0; row < table->table()->rowCount(); ++row)
                if (const QTableWidgetItem* cell = table->table()->item(row, 0); cell && !m_run.tableDocuments.contains(cell->text()))
                    m_run.tableDocuments << cell->text();
            QTimer::singleShot(0, table, [table] { table->accept(); });
        }
        return false;
    }

private:
    // «Да», or the box's only button.
    static void answer(QMessageBox* box)
    {
        QAbstractButton* yes = box->button(QMessageBox::Yes);
        (yes ? yes : box->button(QMessageBox::Ok))->click();
    }

    YearBackRun& m_run;
    QElapsedTimer m_wall;
    double m_cpuStart = 0;
    static constexpr const char* kSeen = "benchSeen";
};

// The year-back receipt approved on the open file as the user does it, as the user waits for it
// (WaitingUser): its editor opened as a double click in its journal opens it (not timed), its OK button
// pressed. The file is closed afterwards.
YearBackRun approveYearBack(int age)
{
    YearBackRun run;
    PresetStoreDocument(24, g_built[age].lateReceipts[365]);
    {
        StoreDocumentWindow window;
        window.show();
        QCoreApplication::processEvents();
        // The boxes and the table are the program's own, laid out offscreen: no responder answers them.
        Messages::setResponder({});
        WaitingUser user(run);
        qApp->installEventFilter(&user);
        window.okButton()->click();
        qApp->removeEventFilter(&user);
        run.approved = window.result() == QDialog::Accepted && run.wallMs > 0 && !run.unpainted;
        bench::AnswerEveryQuestionYes();
    }
    appState().currentDatabase.reset();
    return run;
}

// The day menu opened in its editor as a double click in its journal opens it; its lines.
int bigDayMenu(long long dayMenu)
{
    PresetStoreDocument(11, dayMenu);
    StoreDocumentWindow window;
    window.show();
    QCoreApplication::processEvents();
    int priced = 0;
    for (int row = 1; row <= window.lines()->rowCount(); ++row)
        if (!window.lines()->text(row, 7).trimmed().isEmpty())
            ++priced;
    window.close();
    return priced;
}

// ---- the counts the paths are checked against ------------------------------------------------------------

// Every batch past its use-by date at kDay holding something, with what it holds, counted from the
// documents through the raw SQLite C API.
std::map<long long, double> expiredRaw(const QString& path)
{
    std::map<long long, double> held;
    sqlite3* h = nullptr;
    sqlite3_open_v2(path.toUtf8().constData(), &h, SQLITE_OPEN_READONLY, nullptr);
    const std::string sql =
        "SELECT s.id, s.quantity - coalesce((SELECT sum(e.quantity) FROM expense e JOIN expence_docum d ON d.id=e.id_expence_docum "
        "WHERE e.id_storage=s.id AND d.status=-1), 0) - coalesce((SELECT sum(w.quantity) FROM spisanie_point w JOIN spisanie d "
        "ON d.id=w.id_spisanie WHERE w.id_storage=s.id AND d.status=-1), 0) FROM storage s LEFT JOIN receipt r ON r.id=s.id_receipt "
        "WHERE s.date_realization < " + std::to_string(jetDay(kDay)) + " AND (s.status=-1 OR r.status=-1)";
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(h, sql.c_str(), -1, &st, nullptr);
    while (sqlite3_step(st) == SQLITE_ROW) {
        const double left = thousandths(sqlite3_column_double(st, 1));
        if (left > 0)
            held[sqlite3_column_int64(st, 0)] = left;
    }
    sqlite3_finalize(st);
    sqlite3_close(h);
    return held;
}

// The lines the settled question names after the approval, counted one inventory at a time from the
// store balances at its day, against those it named: per inventory its heading's day and lines.
bool settledAgrees(int age, std::string& detail, YearBackRun& run)
{
    // What the inventories held before, on the file as built.
    openAsTheProgram(freshCopy(g_files[age], "settled-check"));
    db::Database& d = *appState().currentDatabase;
    const std::vector<SettledInventory> before = SettledInventories(d, StoreDocumentChange(d, 24, g_built[age].lateReceipts[365]));
    appState().currentDatabase.reset();
    // The approval through the program, its questions and table kept.
    openAsTheProgram(g_home + QStringLiteral("/copy-settled-check.db"));
    run = approveYearBack(age);
    if (!run.approved) {
        detail = "the receipt was not approved";
        return false;
    }
    // The books at each inventory counted anew, one at a time, on the approved file.
    appState().currentDatabase = db::Database::open(g_home + QStringLiteral("/copy-settled-check.db"), true);
    db::Database& after = *appState().currentDatabase;
    QStringList expected;
    int inventories = 0;
    for (const SettledInventory& count : before) {
        std::map<std::pair<long long, long long>, double> books;
        QList<long long> products;
        for (const auto& [key, figures] : count.lines)
            products << key.first;
        for (const StoreBalanceLine& b : StoreBalancesAt(after, count.storeId, count.date, products))
            books[{b.productId, b.unitId}] += b.quantity;
        QStringList lines;
        for (const auto& [key, figures] : count.lines) {
            const double now = db::JetValue::roundHalfEven(books[key], 3);
            if (now != figures.second && now != figures.first) {
                auto rs = after.openRecordset(QStringLiteral("select pname from products where id=%1").arg(key.first),
                                              db::RecordsetType::Snapshot);
                const QLocale ru(QLocale::Russian, QLocale::Russia);
                lines << QStringLiteral("%1, кг: фактически %2, по учету %3 -> %4")
                             .arg(rs->value(0).toString(), ru.toString(figures.first, 'f', 3), ru.toString(figures.second, 'f', 3),
                                  ru.toString(now, 'f', 3));
            }
        }
        if (lines.isEmpty())
            continue;
        ++inventories;
        for (const QString& line : lines)
            expected << count.date.toString(QStringLiteral("dd.MM.yyyy")) + QLatin1Char(' ') + line;
    }
    appState().currentDatabase.reset();
    // The lines the program named, each under its inventory's day.
    QStringList named;
    QString day;
    for (const QString& line : run.settledDetails.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        if (line.startsWith(QStringLiteral("Инвентаризация склада"))) {
            day = line.section(QStringLiteral(" на "), 1).left(10);
            continue;
        }
        if (line.contains(QStringLiteral(": фактически ")))
            named << day + QLatin1Char(' ') + line;
    }
    std::sort(expected.begin(), expected.end());
    std::sort(named.begin(), named.end());
    detail = std::to_string(age) + " days: " + std::to_string(before.size()) + " settled inventories reached, " +
             std::to_string(inventories) + " moved apart, " + std::to_string(expected.size()) + " lines; the question " +
             std::to_string(run.settledQuestion.count(QLatin1Char('\n')) + 1) + " lines, its details " +
             std::to_string(run.settledDetails.count(QLatin1Char('\n')) + 1);
    return !expected.isEmpty() && inventories >= 12 && named == expected;
}

// The table shown after the approval against the question of the re-issue: the documents the question
// names first, in its order, and as many as it counts in all; neither may be empty.
bool tableAgrees(int age, const YearBackRun& run, std::string& detail)
{
    const QString marker = QStringLiteral("изменятся документы: ");
    QString question;
    for (const QString& q : run.questions)
        if (q.contains(marker))
            question = q;
    QString listed = question.section(marker, 1);
    listed.chop(QStringLiteral(". Выполнить?").size());
    int more = 0;
    if (const int rest = listed.indexOf(QStringLiteral(" и еще ")); rest >= 0) {
        more = listed.mid(rest + 7).section(QLatin1Char(' '), 0, 0).toInt();
        listed.truncate(rest);
    }
    const QStringList named = listed.split(QStringLiteral(", "), Qt::SkipEmptyParts);
    detail = std::to_string(age) + " days: the question names " + std::to_string(named.size()) + " documents and " +
             std::to_string(more) + " more, the table lists " + std::to_string(run.tableDocuments.size()) + " in " +
             std::to_string(run.tableRows) + " rows after " + std::to_string(run.questions.size()) + " questions";
    return !named.isEmpty() && run.tableDocuments.mid(0, named.size()) == named &&
           run.tableDocuments.size() == named.size() + more;
}

bool prepare()
{
    bool same = true;
    double firstTotal = 0;   // the day's requirement at the first age
    for (const int age : kAges) {
        if (bench::CheckOnly() && age != kAges[0])
            break;
        QElapsedTimer timer;
        timer.start();
        g_files[age] = g_home + QStringLiteral("/history-%1.db").arg(age);
        const std::optional<Built> built = build(g_files[age], age);
        if (!built)
            return false;
        g_built[age] = *built;
        addExpiredStock(g_files[age]);
        const int inventories = addMonthlyInventories(g_files[age], age);
        // (store writes are measured on a file the program has ended, as a user's is)
        if (!bench::EndAsTheProgram(g_files[age]))
            return false;
        std::printf("%-16s %d working days of history with %d monthly inventories built in %.1f s (%.1f MB)\n", "History", age,
                    inventories, timer.elapsed() / 1000.0, QFileInfo(g_files[age]).size() / 1048576.0);
        // The expired lines: the same batches and remainders as the documents give, and some.
        openAsTheProgram(g_files[age]);
        std::map<long long, double> layer;
        for (const ExpiredWriteOff::Line& line : ExpiredWriteOff::lines(*appState().currentDatabase, kDay))
            layer[line.batchId] = line.quantity;
        appState().currentDatabase.reset();
        const std::map<long long, double> raw = expiredRaw(g_files[age]);
        same = bench::Agree("ExpiredLines", !layer.empty() && layer == raw,
                            std::to_string(age) + " days: " + std::to_string(layer.size()) + " against " + std::to_string(raw.size()) +
                                " batches") &&
               same;
        std::string detail;
        YearBackRun run;
        same = bench::Agree("SettledQuestion", settledAgrees(age, detail, run), detail) && same;
        same = bench::Agree("YearBackTable", tableAgrees(age, run, detail), detail) && same;
        // The day's requirement: the same menu at the same latest prices at every age.
        openAsTheProgram(g_files[age]);
        const double total = dayRequirement(*appState().currentDatabase, g_built[age].dayMenu);
        appState().currentDatabase.reset();
        if (age == kAges[0])
            firstTotal = total;
        same = bench::Agree("DayRequirement", total > 0 && total == firstTotal,
                            std::to_string(age) + " days: total " + std::to_string(total) + " against " + std::to_string(firstTotal)) &&
               same;
    }
    for (const int cards : kCatalogues) {
        if (bench::CheckOnly() && cards != kCatalogues[0])
            break;
        QElapsedTimer timer;
        timer.start();
        g_catalogues[cards] = g_home + QStringLiteral("/catalogue-%1.db").arg(cards);
        if (!buildCatalogue(g_catalogues[cards], cards))
            return false;
        std::printf("%-16s %d tech cards with outputs for %d eater types built in %.1f s\n", "Catalogue", cards, BigTypes,
                    timer.elapsed() / 1000.0);
        openAsTheProgram(g_catalogues[cards]);
        const int priced = bigDayMenu(g_bigDayMenus[cards]);
        appState().currentDatabase.reset();
        same = bench::Agree("BigDayMenu", priced == BigTypes * BigDishes,
                            std::to_string(cards) + " cards: " + std::to_string(priced) + " lines shown, " +
                                std::to_string(BigTypes * BigDishes) + " wanted") &&
               same;
    }
    same = issuedday::Prepare(g_home, g_catalogues[kCatalogues[0]], g_bigDayMenus[kCatalogues[0]]) && same;
    return same;
}

// ---- the benchmarks -------------------------------------------------------------------------------------

// The same path on two files, each open as the program keeps it (`files` by size: the larger first), a
// run being `perRun` times the path on one, the two files' runs taken in turn; the ratio printed with
// its goal, false when it is not met. Before the runs, the path once right after each file is opened
// afresh, the first use a user makes after the opening, in turn too, printed with the same goal. The
// two sides' times are kept in `times` (the larger first) when given.
bool growthInTurn(const char* what, const std::map<int, QString>& files, int larger, int smaller, int perRun, int runs,
                  const char* unit, const std::function<void(int size)>& path,
                  std::pair<bench::TurnTimes, bench::TurnTimes>* times = nullptr)
{
    std::map<int, std::unique_ptr<db::Database>> open;
    for (const int size : {larger, smaller}) {
        openAsTheProgram(files.at(size));
        open[size] = std::move(appState().currentDatabase);
    }
    const auto side = [&](int size) {
        return bench::TurnSide{std::string(what) + "_" + std::to_string(size),
                               [&open, &path, perRun, size](bench::Stopwatch& watch) {
                                   std::swap(appState().currentDatabase, open[size]);
                                   watch.start();
                                   for (int i = 0; i < perRun; ++i)
                                       path(size);
                                   watch.stop();
                                   std::swap(appState().currentDatabase, open[size]);
                               },
                               [&open, &files, &path, size](bench::Stopwatch& watch) {
                                   std::unique_ptr<db::Database> kept = std::move(appState().currentDatabase);
                                   open[size].reset();
                                   db::forgetSharedTranslations();
                                   openAsTheProgram(files.at(size));
                                   watch.start();
                                   path(size);
                                   watch.stop();
                                   open[size] = std::move(appState().currentDatabase);
                                   appState().currentDatabase = std::move(kept);
                               }};
    };
    const auto [large, small] = bench::TimeInTurn(side(larger), side(smaller), runs);
    if (times)
        *times = {large, small};
    return bench::PrintGrowth(what, large, small, 1.3, (std::to_string(perRun) + " " + unit).c_str());
}

// The day's requirement at ten years against two and a half.
bool dayRequirementGrowth()
{
    return growthInTurn("DayRequirement", g_files, kAges[1], kAges[0], kRequirementsPerRun, kRequirementRuns, "requirements", [](int age) {
        benchmark::DoNotOptimize(dayRequirement(*appState().currentDatabase, g_built[age].dayMenu));
    });
}

// The big day menu on 6,000 cards against 3,000: a run is a few openings, each some tens of milliseconds.
// Goals: at most 1.3 times, and an opening on 3,000 cards within 300 ms of CPU, steady and first.
constexpr int kBigDayMenusPerRun = 5;
constexpr int kBigDayMenuRuns = 21;
constexpr double kBigDayMenuGoalMs = 300;

bool bigDayMenuGrowth()
{
    std::pair<bench::TurnTimes, bench::TurnTimes> times;
    const bool flat = growthInTurn("BigDayMenu", g_catalogues, kCatalogues[1], kCatalogues[0], kBigDayMenusPerRun, kBigDayMenuRuns,
                                   "openings", [](int cards) { benchmark::DoNotOptimize(bigDayMenu(g_bigDayMenus[cards])); }, &times);
    const bool quick = bench::PrintTimeWithin("BigDayMenu", times.second, kBigDayMenusPerRun, "an opening", kBigDayMenuGoalMs);
    return flat && quick;
}

// The year-back receipt as the user waits, at both ages: each approval on a fresh copy opened as the
// program opens a file (neither the copy nor the opening is timed), the two ages taken in turn, the order
// turning every round. Goals: ten years within a second of wall time in the median round (what the user
// waits for as a rule, not at best), and at most 1.3 times two and a half years, the median of the
// rounds' ratios, in wall time and in CPU time. Eleven rounds: one approval is a single run of a few
// hundred milliseconds, and at a load of 13 to 20 one of seven rounds' ratios swung the median to 1.5.
constexpr int kYearBackRounds = 11;
constexpr double kYearBackWallGoalMs = 1000;

bool settledYearBack()
{
    struct Times {
        std::vector<double> wall, cpu;
    };
    std::map<int, Times> times;
    std::vector<double> wallRatios, cpuRatios;
    const auto median = [](std::vector<double> v) {
        std::sort(v.begin(), v.end());
        return v.empty() ? 0.0 : v[v.size() / 2];
    };
    const auto fastest = [](const std::vector<double>& v) { return v.empty() ? 0.0 : *std::min_element(v.begin(), v.end()); };
    const int young = kAges[0], old = kAges[1];
    for (int round = 0; round < kYearBackRounds; ++round) {
        for (const int age : round % 2 == 0 ? std::vector<int>{old, young} : std::vector<int>{young, old}) {
            openAsTheProgram(freshCopy(g_files[age], "approving"));
            const YearBackRun run = approveYearBack(age);
            if (!run.approved || run.tableRows == 0) {
                std::printf("%-16s SettledYearBack_%d: the receipt was not approved or no table was shown: NOT met\n", "SettledYearBack",
                            age);
                bench::Verdict(false);
                return false;
            }
            times[age].wall.push_back(run.wallMs);
            times[age].cpu.push_back(run.cpuMs);
        }
        wallRatios.push_back(times[old].wall.back() / times[young].wall.back());
        cpuRatios.push_back(times[old].cpu.back() / times[young].cpu.back());
    }
    double load = 0;
    if (FILE* f = std::fopen("/proc/loadavg", "r")) {
        if (std::fscanf(f, "%lf", &load) != 1)
            load = 0;
        std::fclose(f);
    }
    for (const int age : kAges)
        std::printf("%-16s SettledYearBack_%d from OK to the table, questions laid out: fastest %.0f ms wall, %.0f ms CPU; medians %.0f ms "
                    "wall, %.0f ms CPU (%d rounds, load %.1f)\n",
                    "SettledYearBack", age, fastest(times[age].wall), fastest(times[age].cpu), median(times[age].wall),
                    median(times[age].cpu), kYearBackRounds, load);
    const bool quick = median(times[old].wall) <= kYearBackWallGoalMs;
    std::printf("%-16s SettledYearBack_%d = %.0f ms wall (median of %d rounds), goal %.0f ms %s\n", "SettledYearBack", old,
                median(times[old].wall), kYearBackRounds, kYearBackWallGoalMs, bench::Verdict(quick));
    const double wallGrowth = median(wallRatios), cpuGrowth = median(cpuRatios);
    const bool flat = wallGrowth <= 1.3 && cpuGrowth <= 1.3;
    std::printf("%-16s SettledYearBack_%d against SettledYearBack_%d = %.2f in wall time, %.2f in CPU time (medians of %d rounds' "
                "ratios), goal 1.3 %s\n",
                "SettledYearBack", old, young, wallGrowth, cpuGrowth, kYearBackRounds, bench::Verdict(flat));
    return quick && flat;
}

}  // namespace

int main(int argc, char** argv)
{
    return bench::RunBenchmarkProgram(
        argc, argv,
        {[](const QString& home) {
             // KORVEL_PATHS_DIR keeps the built files there for a look with other tools.
             g_home = qEnvironmentVariableIsEmpty("KORVEL_PATHS_DIR") ? home : qEnvironmentVariable("KORVEL_PATHS_DIR");
             RegisterMenuRequirementRoutines();
             // The table of the documents issued anew is the program's own dialog.
             RegisterShortageReportDialog();
             return prepare();
         },
         [] {
             const bool steady = dayRequirementGrowth();
             const bool big = bigDayMenuGrowth();
             const bool yearBack = settledYearBack();
             const bool issued = issuedday::Judge();
             return steady && big && yearBack && issued ? bench::Outcome::GoalsMet : bench::Outcome::GoalMissed;
         },
         {},
         "could not make the data, or a path differs from its count"});
}
