// How the cost of a user action grows with the years of history behind it, on the store histories of
// support/StoreHistory.h (a new database, 2.5 years and 10 years). Each action is timed as the user
// meets it, on a file opened as the program opens it (the batches' remainders counted):
//
//  - DayApproval: the day's expense (made from the day menu's menu-requirement) approved through the
//    OK command: the shortages asked, the links approved, the later documents looked for from the day on.
//    Timed as the first action of a program just started on the file (each round a new process that
//    opens the file as the start does), and again later in the same session (DayApprovalAgain: the
//    expense made a draft, the log folded into the file as after an idle moment, approved anew).
//    Goal: at ten years at most 1.5 times what it costs on a new database, both times.
//  - DayApprovalInCopy: the same first approval pressed while the first start of a day takes the daily
//    archive's copy of the file, the copy under way from the approval's start to its end (each round in
//    a new process, the archive then checked to be there).
//    Goal: at most 1.5 times the approval alone, at every size.
//  - Turnover and Turnover0504035: the turnover statement of the month before the menu's day, per
//    product and per price (the figures of the statutory form OKUD 0504035). Goal: at ten years at most
//    1.5 times what they cost at 2.5 years (a new database has no month behind it).
//  - YearBackReceipt: a draft receipt dated a year back approved through the OK command, what it changes
//    tried, put to the user (answered "Да") and kept, the year's expenses issued anew. Goal: 1 s in all.
//  - Memory: the resident memory of the process after that approval against before it, the file still
//    open as the program keeps it. Goal: back within 16 MB of where it was.
//  - Form299Draft and Form299Issued: form No. 299 of the last day of the history, printed from its
//    menu-requirement saved but not yet issued (the products priced at their latest batches up to the
//    day), and from the same menu-requirement issued (priced at what the expense issued). Goals: the
//    draft at ten years at most 1.5 times what it costs at 2.5 years, and at most 1.5 times what the
//    issued one costs, at both sizes (a new database has no day behind it).
//
// Before anything is timed, each action's result is checked against a raw recount on the file through
// the SQLite C API (the statement's figures, the stored rows of the approvals, what every batch holds);
// "--check" does only that, on small histories, for the test suite. Every goal that compares two figures
// is judged on its two sides timed in turn, run against run (support/TurnTiming.h), as the median of the
// rounds' ratios, so that whatever else the machine does falls on both sides of a round alike:
//  - the approvals in fifteen rounds, each round every size alone and during the copy, the order turned
//    every round, in wall-clock time (the approvals wait for the disk as the user does) with the CPU
//    time beside. Each approval runs on a fresh copy of the history, written out to the disk before it is
//    opened, in a process of its own, as the program's own session: one process that opened and closed
//    dozens of large files before it keeps a heap no program has, and its allocations then cost more the
//    larger those files were;
//  - the statements and the forms on files opened as the program opens them, in steady runs (a few
//    reads a run) and in the first read after a fresh opening (the process's shared statement
//    translations forgotten, as after the program's start), each with its goal, in CPU time.
// The year-back receipt is the fastest of five rounds against its goal in milliseconds.
// A goal not met makes the program end with 2.
// KORVEL_GROWTH_SIZE=<working days> makes and times that one history alone (for a profiler), no ratios.

#include "data/common/AppState.h"
#include "data/maintenance/DatabaseCopies.h"
#include "logic/stock/StoreDocumentHooks.h"
#include "logic/stock/BatchBalance.h"
#include "logic/stock/OkCommand.h"
#include "logic/stock/StoreDocumentState.h"
#include "logic/stock/StoreReports.h"
#include "logic/stock/menureq/MenuRequirementRoutines.h"
#include "logic/forms/statutory/StatutoryRun.h"
#include "platform/sheet/Workbook.h"
#include "platform/db/Database.h"
#include "support/EndedByTheProgram.h"
#include "support/PlainHeaderForm.h"
#include "support/QuietProgram.h"
#include "support/RatioBenchmark.h"
#include "support/RawSql.h"
#include "support/StoreHistory.h"
#include "support/TurnTiming.h"
#include "platform/db/ProcessConnections.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include <sqlite3.h>
#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <cstdio>
#include <ctime>
#include <fstream>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <tuple>
#include <vector>

namespace {

using namespace bench::history;

constexpr int kRounds = 5;
// The day's approval takes a few milliseconds, as long as the disk's waits of its commit vary from one
// moment to the next on a busy machine: it is timed in more rounds (each on a fresh copy), so that its
// fastest round is one the disk did not hold up, at every size alike.
constexpr int kApprovalRounds = 15;
// The reads on an open file (the statements, the forms): steady runs of each side, and fresh openings of
// each with the first read timed after each.
constexpr int kTurnRuns = 15;
constexpr int kTurnOpenings = 11;
constexpr int kYearBack = 365;
// The sizes of the check: small histories that still hold write-offs, late receipts and a year.
constexpr int kCheckSizes[] = {0, 60, 300};
const QDate kMonthFrom(2026, 2, 1), kMonthTo(2026, 2, 28);

QString g_home;
std::map<int, QString> g_files;
std::map<int, Built> g_built;
std::map<int, long long> g_dayExpense;   // the draft expense of the menu's day, by size
// The last day of each history: its day menu, its issued menu-requirement, and the same saved again
// without its expense (a draft, as before "Выполнить расход?" is answered), by size.
struct FormDay {
    long long dayMenu = 0, issued = 0, draft = 0;
    QDate date;
};
std::map<int, FormDay> g_formDay;
QString g_template;

// ---- measuring ------------------------------------------------------------------------------------------

struct Time {
    double wall = 0, cpu = 0;   // ms
};

double cpuNow()
{
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return t.tv_sec * 1000.0 + t.tv_nsec / 1e6;
}

template <typename F> Time timed(F&& work)
{
    QElapsedTimer wall;
    const double cpu = cpuNow();
    wall.start();
    work();
    return {wall.nsecsElapsed() / 1e6, cpuNow() - cpu};
}

double residentMb()
{
    std::ifstream statm("/proc/self/statm");
    long pages = 0, resident = 0;
    statm >> pages >> resident;
    return resident * 4096.0 / 1048576.0;
}

QString freshCopy(int size)
{
    const QString copy = g_home + QStringLiteral("/growth-%1-copy.db").arg(size);
    QFile::remove(copy);
    QFile::remove(copy + QStringLiteral("-wal"));
    QFile::remove(copy + QStringLiteral("-shm"));
    QFile::copy(g_files[size], copy);
    // The copy is made lasting before it is opened: else the approval timed next waits on the disk while
    // the system writes out the copy (tens of megabytes at ten years), which no user's approval meets.
    // So is everything else the benchmark wrote or removed (the last round's copy and its log): the
    // approval's commit waits on the disk for the log's first page, and the file system makes that wait
    // carry whatever is still pending, which no user's approval meets. The wait itself stays in the time.
    QFile made(copy);
    if (made.open(QIODevice::ReadWrite))
        ::fsync(made.handle());
    ::sync();
    return copy;
}

db::Database& openAsTheProgram(const QString& path)
{
    appState().currentDatabase = db::Database::open(path, true);
    BatchBalance::keepRemainders(*appState().currentDatabase);
    // The history's days carry a need made by hand, which no recipe of their day menus gives: the
    // approval timed is the issue of that need, as the raw side issues it, so the day is taken as
    // answering its menu-requirement.
    storeDocumentHooks().savedAnswersDayMenu = [](db::Database&, long long, long long) { return true; };
    return *appState().currentDatabase;
}

// ---- the raw side -----------------------------------------------------------------------------------------

struct Rows {
    sqlite3* h = nullptr;
    explicit Rows(const QString& path) { h = bench::RawOpen(path); }
    ~Rows() { sqlite3_close(h); }
    // Each row of `sql` (numbers bound in order) as its columns' numbers.
    std::vector<std::vector<double>> operator()(const char* sql, std::initializer_list<double> values = {}) const
    {
        std::vector<std::vector<double>> rows;
        sqlite3_stmt* st = nullptr;
        if (sqlite3_prepare_v2(h, sql, -1, &st, nullptr) != SQLITE_OK) {
            std::fprintf(stderr, "raw: %s\n%s\n", sqlite3_errmsg(h), sql);
            return rows;
        }
        int i = 0;
        for (double v : values)
            sqlite3_bind_double(st, ++i, v);
        while (sqlite3_step(st) == SQLITE_ROW) {
            rows.emplace_back();
            for (int c = 0; c < sqlite3_column_count(st); ++c)
                rows.back().push_back(sqlite3_column_double(st, c));
        }
        sqlite3_finalize(st);
        return rows;
    }
};

// The day's expense as the menu-requirement makes it, a draft: a line per menu product and eater type
// from the product's first fresh batch, linked to the day menu through its menu-requirement.
long long addDayExpense(const QString& path, long long dayMenu)
{
    const Rows rows(path);
    Raw raw(rows.h);
    bench::RawExec(rows.h, "BEGIN");
    const double day = jetDay(kDay);
    const long long expense = raw.run("INSERT INTO expence_docum (\"№docum\", ddate, status) VALUES ('Д', ?, 0)", {day});
    const long long saved = raw.run("INSERT INTO menutr (date, STOIM, status, id_ex, nom_m, date_m) VALUES (?, 0, 0, ?, 'Д', ?)",
                                    {day, double(expense), day});
    raw.run("INSERT INTO menutm (IDM, ID_day_menu, IDSkl) VALUES (?, ?, 0)", {double(saved), double(dayMenu)});
    for (int p = 0; p < MenuProducts; ++p) {
        const auto batch = rows("SELECT min(s.id) FROM storage s JOIN receipt r ON r.id=s.id_receipt WHERE r.\"№docum\"='Н' AND "
                                "s.id_product=?",
                                {double(p + 1)});
        for (int t = 0; t < 2; ++t)
            raw.run("INSERT INTO expense (id_expence_docum, id_storage, quantity, id_type_eating) VALUES (?, ?, ?, ?)",
                    {double(expense), batch.at(0).at(0), needOf(p, t), double(Types[t])});
    }
    bench::RawExec(rows.h, "COMMIT");
    return expense;
}

// What every received batch holds after every approved issue, to the thousandth.
std::map<long long, double> rawRemainders(const Rows& rows)
{
    std::map<long long, double> left;
    for (const auto& r : rows("SELECT s.id, s.quantity - coalesce((SELECT sum(x.quantity) FROM expense x JOIN expence_docum d ON "
                              "d.id=x.id_expence_docum WHERE d.status=-1 AND x.id_storage=s.id), 0) - coalesce((SELECT "
                              "sum(w.quantity) FROM spisanie_point w JOIN spisanie v ON v.id=w.id_spisanie WHERE v.status=-1 AND "
                              "w.id_storage=s.id), 0) FROM storage s JOIN receipt r ON r.id=s.id_receipt WHERE r.status=-1"))
        left[(long long)r[0]] = thousandths(r[1]);
    return left;
}

// The turnover statement of the month counted from the documents: per product and unit (and price),
// the opening, receipts, expenses, write-offs and closing quantities.
using Statement = std::map<std::tuple<long long, long long, double>, std::vector<double>>;

Statement rawStatement(const Rows& rows, bool perPrice, const QDate& from = kMonthFrom, const QDate& to = kMonthTo)
{
    const double before = jetDay(from.addDays(-1)), first = jetDay(from), last = jetDay(to);
    Statement s;
    const auto issued = [](const char* lines, const char* head, const char* date, const char* link, const std::string& when) {
        return std::string("coalesce((SELECT sum(x.quantity) FROM ") + lines + " x JOIN " + head + " d ON d.id=x." + link +
               " WHERE d.status=-1 AND d." + date + when + " AND x.id_storage=s.id), 0)";
    };
    const std::string sql =
        "SELECT s.id_product, s.id_ed_izmer, s.cost, (r.rdate<=?1)*s.quantity - " +
        issued("expense", "expence_docum", "ddate", "id_expence_docum", "<=?1") + " - " +
        issued("spisanie_point", "spisanie", "wdate", "id_spisanie", "<=?1") + ", (r.rdate>=?2)*s.quantity, " +
        issued("expense", "expence_docum", "ddate", "id_expence_docum", " BETWEEN ?2 AND ?3") + ", " +
        issued("spisanie_point", "spisanie", "wdate", "id_spisanie", " BETWEEN ?2 AND ?3") +
        " FROM storage s JOIN receipt r ON r.id=s.id_receipt WHERE r.status=-1 AND s.IDSS=1 AND r.rdate<=?3";
    for (const auto& r : rows(sql.c_str(), {before, first, last})) {
        std::vector<double>& f = s[{(long long)r[0], (long long)r[1], perPrice ? r[2] : 0.0}];
        f.resize(5);
        for (size_t i = 0; i < 4; ++i)
            f[i] += r[3 + i];
    }
    for (auto it = s.begin(); it != s.end();) {
        std::vector<double>& f = it->second;
        for (double& v : f)
            v = thousandths(v);
        f[4] = thousandths(f[0] + f[1] - f[2] - f[3]);
        const bool any = f[0] != 0 || f[1] != 0 || f[2] != 0 || f[3] != 0 || f[4] != 0;
        it = any ? std::next(it) : s.erase(it);
    }
    return s;
}

Statement statementOf(const std::vector<StoreTurnoverLine>& lines)
{
    Statement s;
    for (const StoreTurnoverLine& l : lines)
        s[{l.productId, l.unitId, l.price}] = {l.opening.quantity, l.receipts.quantity, l.expenses.quantity, l.writeOffs.quantity,
                                               l.closing.quantity};
    return s;
}

// ---- the actions --------------------------------------------------------------------------------------

bool approve(db::Database& d, int code, long long id, const QDate& date)
{
    StoreDocumentState s;
    s.code = code;
    s.documentId = id;
    bench::PlainHeaderForm form;
    form.date = date;
    return OkCommand::run(d, s, form).kind == OkResult::Close;
}

// The day's expense `id` approved in a program started on `path` (the process the runs below start):
// first as the program's first action, then again after a draft and an idle moment. Prints both times;
// fails when an approval did not close the document.
// With `duringCopy` the day's first start is met: the daily archive's copy is started as the window
// shows, and the approval is pressed while it is taken; the archive must then be whole.
int approveAfterStart(const QString& path, long long id, bool duringCopy)
{
    db::Database& d = openAsTheProgram(path);
    bool done = true;
    bool copyUnderWay = false;
    if (duringCopy) {
        QDir(DatabaseCopies::archiveFolder()).removeRecursively();
        QDir().mkpath(DatabaseCopies::archiveFolder());
        done = DatabaseCopies::startDailyArchive(d, [&](const DatabaseCopies::Result& r) { done = done && r.ok(); });
        // The user presses OK once the window stands, when the copy is under way: not in the very
        // moment its thread starts.
        QThread::msleep(20);
    }
    const Time first = timed([&] {
        copyUnderWay = DatabaseCopies::dailyArchiveUnderWay();
        done = approve(d, 22, id, kDay) && done;
    });
    if (duringCopy) {
        // (the copy still under way: the approval was made while it was taken, from start to end)
        copyUnderWay = copyUnderWay && DatabaseCopies::dailyArchiveUnderWay();
        DatabaseCopies::finishDailyArchive();
        const QStringList made = DatabaseCopies::archives(path);
        done = done && copyUnderWay && made.size() == 1;
        std::printf("%.4f %.4f 0 0\n", first.wall, first.cpu);
        appState().currentDatabase.reset();
        return done ? 0 : 1;
    }
    if (!done)
        std::fprintf(stderr, "the first approval did not close the expense\n");
    // "Нет" to the approval makes the expense a draft; the day's issue is then taken back, which the day
    // menu's question asks first: "Да" to that one.
    Messages::setResponder([](const MessageRequest& request) {
        const bool yesNo = request.buttons == MsgButtons::YesNo || request.buttons == MsgButtons::YesNoCancel;
        const bool takeBack = request.text.startsWith(QStringLiteral("Меню на день станет черновиком"));
        return MessageReply{!yesNo ? MsgAnswer::Ok : takeBack ? MsgAnswer::Yes : MsgAnswer::No, QString()};
    });
    const bool drafted = done && approve(d, 22, id, kDay);
    if (done && !drafted)
        std::fprintf(stderr, "the approved expense was not made a draft\n");
    done = drafted;
    bench::AnswerEveryQuestionYes();
    done = done && d.foldLogIntoFile();
    const Time again = timed([&] { done = done && approve(d, 22, id, kDay); });
    if (drafted && !done)
        std::fprintf(stderr, "the draft was not approved anew after the log was folded into the file\n");
    appState().currentDatabase.reset();
    std::printf("%.4f %.4f %.4f %.4f\n", first.wall, first.cpu, again.wall, again.cpu);
    return done ? 0 : 1;
}

// Runs approveAfterStart in a new process on a fresh copy of the history of `size`; the copy is then
// checked: the expense, its menu-requirement and the day menu approved.
std::optional<std::pair<Time, Time>> approvalInANewProgram(int size, bool duringCopy = false)
{
    const QString copy = freshCopy(size);
    QProcess program;
    program.start(QCoreApplication::applicationFilePath(), {duringCopy ? QStringLiteral("--approve-during-copy") : QStringLiteral("--approve-after-start"),
                                                            copy, QString::number(g_dayExpense[size])});
    if (!program.waitForFinished(-1) || program.exitStatus() != QProcess::NormalExit || program.exitCode() != 0) {
        std::fprintf(stderr, "the approval in a program of its own failed: %s\n", program.readAllStandardError().constData());
        return std::nullopt;
    }
    const QStringList t = QString::fromLatin1(program.readAllStandardOutput()).simplified().split(QLatin1Char(' '));
    const Rows rows(copy);
    const auto statuses = rows("SELECT (SELECT status FROM expence_docum WHERE id=?1), (SELECT status FROM menutr WHERE id_ex=?1), "
                               "(SELECT status FROM day_menu WHERE id=?2)",
                               {double(g_dayExpense[size]), double(g_built[size].dayMenu)});
    if (t.size() != 4 || statuses.at(0) != std::vector<double>{-1, -1, -1}) {
        std::fprintf(stderr, "the approval in a program of its own left the day not approved\n");
        return std::nullopt;
    }
    return std::make_pair(Time{t[0].toDouble(), t[1].toDouble()}, Time{t[2].toDouble(), t[3].toDouble()});
}

// The last history day's menu-requirement saved again as a draft (its lines, no expense), the batch
// prices switched on for the forms; std::nullopt on a new database (no day behind it).
std::optional<FormDay> addDraftRequirement(const QString& path)
{
    const Rows rows(path);
    const auto last = rows("SELECT m.idm, m.date, t.ID_day_menu FROM menutr m JOIN menutm t ON t.IDM=m.idm WHERE m.status=-1 AND "
                           "m.id_ex<>0 ORDER BY m.idm DESC LIMIT 1");
    bench::RawExec(rows.h, "UPDATE INF SET VestSkl=-1; UPDATE day_menu SET filtr=0");
    if (last.empty())
        return std::nullopt;
    FormDay day;
    day.issued = (long long)last[0][0];
    day.dayMenu = (long long)last[0][2];
    day.date = QDate(1899, 12, 30).addDays((long long)last[0][1]);
    Raw raw(rows.h);
    bench::RawExec(rows.h, "BEGIN");
    day.draft = raw.run("INSERT INTO menutr (date, STOIM, status, id_ex, nom_m, date_m) SELECT date, STOIM, 0, 0, nom_m, date_m FROM "
                        "menutr WHERE idm=?",
                        {double(day.issued)});
    raw.run("INSERT INTO menutm (IDM, ID_day_menu, IDSkl) VALUES (?, ?, 0)", {double(day.draft), double(day.dayMenu)});
    raw.run("INSERT INTO menutr_point (id_product, id_type_eating, id_eating, id_card, kol, kolv, kolN, kolNv, output, IDM) SELECT "
            "id_product, id_type_eating, id_eating, id_card, kol, kolv, kolN, kolNv, output, ? FROM menutr_point WHERE IDM=?",
            {double(day.draft), double(day.issued)});
    bench::RawExec(rows.h, "COMMIT");
    return day;
}

statutory::StatutoryRequest formRequest(const FormDay& day, bool issued)
{
    statutory::StatutoryRequest request;
    request.dayMenuId = day.dayMenu;
    request.savedId = issued ? day.issued : day.draft;
    request.typeMenuStatus = 2;
    return request;
}

// Form No. 299 of the day's menu-requirement filled into a workbook (nothing saved); false when refused.
bool printForm299(db::Database& d, const FormDay& day, bool issued)
{
    statutory::StatutoryRunOptions options;
    options.templatePath = g_template;
    return statutory::BuildForm299(d, formRequest(day, issued), options).book != nullptr;
}

// ---- the checks ------------------------------------------------------------------------------------------

// Form No. 299 before the issue prices each product at the highest price per its own unit among its
// batches of the latest day the store received it up to the menu's day, counted from the documents;
// issued, at the prices of the batches the expense took it from, each as it stands in the product's unit
// (to the millionth where the batch is kept in another unit), lowest first. Both printed.
bool checkForm299(int size)
{
    if (!g_formDay.count(size))
        return true;
    using Prices = std::map<long long, std::vector<double>>;   // product: its prices, lowest first
    const FormDay& day = g_formDay[size];
    db::Database& d = openAsTheProgram(g_files[size]);
    Prices draft, issued;
    bool printed = printForm299(d, day, false) && printForm299(d, day, true);
    for (const auto& [prices, isIssued] : {std::pair{&draft, false}, std::pair{&issued, true}}) {
        statutory::StatutorySnapshot s = statutory::LoadStatutoryHeader(d, formRequest(day, isIssued));
        statutory::LoadForm299Body(d, s);
        printed = printed && s.prices.source == statutory::PriceSource::BatchPrices && s.pricesIssued == isIssued;
        for (const statutory::StatProduct& p : s.products) {
            if (isIssued && !p.issuedPrices.empty()) {
                (*prices)[p.id] = p.issuedPrices;
                // one price stands as the product's price; several are printed each, the product's then none
                printed = printed && (p.issuedPrices.size() == 1 ? !p.price.isNull() && p.price.toDouble() == p.issuedPrices.front()
                                                                 : p.price.isNull());
            } else if (!isIssued && !p.price.isNull()) {
                (*prices)[p.id] = {p.price.toDouble()};
            }
        }
    }
    appState().currentDatabase.reset();
    const Rows rows(g_files[size]);
    Prices rawDraft, rawIssued;
    for (const auto& r : rows("SELECT p.id_product, (SELECT max(s.cost * e2.koef / e.koef) FROM storage s JOIN receipt r ON "
                              "r.id=s.id_receipt JOIN ed_izmer e ON e.id=s.id_ed_izmer JOIN products q ON q.id=s.id_product JOIN "
                              "ed_izmer e2 ON e2.id=q.id_ed_izmer WHERE s.id_product=p.id_product AND r.status=-1 AND r.rdate=(SELECT "
                              "max(r0.rdate) FROM storage s0 JOIN receipt r0 ON r0.id=s0.id_receipt WHERE s0.id_product=p.id_product "
                              "AND r0.status=-1 AND r0.rdate<=?)) FROM (SELECT DISTINCT id_product FROM menutr_point WHERE IDM=?) p",
                              {jetDay(day.date), double(day.draft)}))
        rawDraft[(long long)r[0]] = {std::nearbyint(r[1] * 1000) / 1000};
    // Issued: the distinct prices of the batches the day's expense issued each product from to the children,
    // whose money the form adds up.
    std::map<long long, std::set<double>> issuedLots;
    for (const auto& r : rows("SELECT s.id_product, s.cost, e.koef, e2.koef FROM menutr m JOIN expense x ON x.id_expence_docum=m.id_ex "
                              "JOIN storage s ON s.id=x.id_storage JOIN ed_izmer e ON e.id=s.id_ed_izmer JOIN products q ON "
                              "q.id=s.id_product JOIN ed_izmer e2 ON e2.id=q.id_ed_izmer JOIN type_eating t ON t.id=x.id_type_eating "
                              "WHERE m.idm=? AND t.pes=0",
                              {double(day.issued)}))
        issuedLots[(long long)r[0]].insert(r[2] == r[3] ? r[1] : std::round(r[1] * r[3] / r[2] * 1e6) / 1e6);
    for (const auto& [product, lots] : issuedLots)
        rawIssued[product].assign(lots.begin(), lots.end());
    // (the draft's prices to the thousandth, as the form rounds them; the issued ones as they stand)
    const auto same = [](const Prices& a, const Prices& b, double within) {
        if (a.size() != b.size())
            return false;
        for (const auto& [id, prices] : a) {
            if (!b.count(id) || b.at(id).size() != prices.size())
                return false;
            for (size_t i = 0; i < prices.size(); ++i)
                if (std::fabs(b.at(id)[i] - prices[i]) > within)
                    return false;
        }
        return true;
    };
    // The draft's prices are the latest batches', which differ from what the expense issued.
    const bool differ = draft != issued;
    size_t several = 0;
    for (const auto& [id, prices] : issued)
        several += prices.size() > 1;
    return bench::Agree("Form299", printed && same(draft, rawDraft, 0.0005) && same(issued, rawIssued, 1e-9) && differ,
                        std::to_string(size) + " days: " + std::to_string(draft.size()) + " products priced before the issue, " +
                            std::to_string(issued.size()) + " issued (" + std::to_string(several) + " at several prices)" +
                            (differ ? "" : ", the same prices both ways"));
}

bool checkStatements(int size)
{
    // A new database moved nothing in the month the statements are timed on: its check takes the menu's
    // month up to its day, when the fresh batches came.
    const QDate from = size == 0 ? QDate(kDay.year(), kDay.month(), 1) : kMonthFrom, to = size == 0 ? kDay : kMonthTo;
    db::Database& d = openAsTheProgram(g_files[size]);
    const Statement turnover = statementOf(StoreTurnover(d, Store, from, to));
    const Statement atPrices = statementOf(StoreTurnoverAtPrices(d, Store, from, to));
    appState().currentDatabase.reset();
    const Rows rows(g_files[size]);
    const Statement rawTurnover = rawStatement(rows, false, from, to), rawAtPrices = rawStatement(rows, true, from, to);
    const std::string of = std::to_string(size) + " days: ";
    bool same = bench::Agree("Turnover", turnover == rawTurnover && turnover.size() >= size_t(MenuProducts),
                             of + std::to_string(turnover.size()) + " lines against " + std::to_string(rawTurnover.size()));
    same = bench::Agree("Turnover0504035", atPrices == rawAtPrices && atPrices.size() >= turnover.size(),
                        of + std::to_string(atPrices.size()) + " lines against " + std::to_string(rawAtPrices.size())) && same;
    return same;
}

// The day's expense approved: it, its menu-requirement and the day menu approved, its lines as they
// were, every other issue line as it was, and every batch holding what the documents leave it; and the
// same approval run as it is timed, in a program of its own, leaving the day approved.
bool checkDayApproval(int size)
{
    const QString copy = freshCopy(size);
    std::vector<std::vector<double>> linesBefore;
    {
        const Rows rows(copy);
        linesBefore = rows("SELECT id, id_expence_docum, id_storage, quantity FROM expense ORDER BY id");
    }
    const bool done = approve(openAsTheProgram(copy), 22, g_dayExpense[size], kDay);
    const std::map<long long, double> kept = BatchBalance::keptRemainders(*appState().currentDatabase);
    appState().currentDatabase.reset();
    const Rows rows(copy);
    const auto statuses = rows("SELECT (SELECT status FROM expence_docum WHERE id=?1), (SELECT status FROM menutr WHERE id_ex=?1), "
                               "(SELECT status FROM day_menu WHERE id=?2)",
                               {double(g_dayExpense[size]), double(g_built[size].dayMenu)});
    std::map<long long, double> keptRounded;
    for (const auto& [batch, left] : kept)
        keptRounded[batch] = thousandths(left);
    const bool same = done && statuses.at(0) == std::vector<double>{-1, -1, -1} &&
                      rows("SELECT id, id_expence_docum, id_storage, quantity FROM expense ORDER BY id") == linesBefore &&
                      keptRounded == rawRemainders(rows);
    const bool inANewProgram = approvalInANewProgram(size).has_value() && approvalInANewProgram(size, true).has_value();
    return bench::Agree("DayApproval", same && !linesBefore.empty() && !kept.empty() && inANewProgram,
                        std::to_string(size) + " days: " + std::to_string(linesBefore.size()) + " issue lines, " +
                            std::to_string(kept.size()) + " batches" + (inANewProgram ? "" : ", not approved in a program of its own"));
}

// The receipt a year back approved: approved itself; every approved expense made from a
// menu-requirement from its day on issuing what its menu-requirement needs of each product, from batches
// received by its day and in date there; no batch giving more than it holds; the connection's kept
// remainders those of the documents; and the receipt's batches now issued.
bool checkYearBackReceipt(int size)
{
    const QString copy = freshCopy(size);
    const long long receipt = g_built[size].lateReceipts.at(kYearBack);
    const QDate date = kDay.addDays(-kYearBack);
    const bool done = approve(openAsTheProgram(copy), 24, receipt, date);
    const std::map<long long, double> kept = BatchBalance::keptRemainders(*appState().currentDatabase);
    appState().currentDatabase.reset();
    const Rows rows(copy);
    const auto shortOfNeed = rows(
        "SELECT e.id, p.id_product, round(sum(p.kolv), 3) AS need, round(coalesce((SELECT sum(x.quantity) FROM expense x JOIN storage "
        "s ON s.id=x.id_storage WHERE x.id_expence_docum=e.id AND s.id_product=p.id_product), 0), 3) AS issued FROM expence_docum e "
        "JOIN menutr m ON m.id_ex=e.id AND m.status=-1 JOIN menutr_point p ON p.IDM=m.idm WHERE e.status=-1 AND e.ddate>=? GROUP BY "
        "e.id, p.id_product HAVING abs(need-issued)>0.0005",
        {jetDay(date)});
    const auto outOfDate = rows("SELECT count(*) FROM expense x JOIN expence_docum d ON d.id=x.id_expence_docum JOIN storage s ON "
                                "s.id=x.id_storage JOIN receipt r ON r.id=s.id_receipt WHERE d.status=-1 AND (r.rdate>d.ddate OR "
                                "s.date_realization<d.ddate)");
    const auto fromReceipt = rows("SELECT count(*) FROM expense x JOIN expence_docum d ON d.id=x.id_expence_docum JOIN storage s ON "
                                  "s.id=x.id_storage WHERE d.status=-1 AND s.id_receipt=?",
                                  {double(receipt)});
    const auto approved = rows("SELECT status FROM receipt WHERE id=?", {double(receipt)});
    const std::map<long long, double> left = rawRemainders(rows);
    bool overdrawn = false;
    for (const auto& [batch, l] : left)
        overdrawn = overdrawn || l < -0.0005;
    std::map<long long, double> keptRounded;
    for (const auto& [batch, l] : kept)
        keptRounded[batch] = thousandths(l);
    const bool same = done && approved.at(0).at(0) == -1 && shortOfNeed.empty() && outOfDate.at(0).at(0) == 0 && !overdrawn &&
                      keptRounded == left && (size == 0 || fromReceipt.at(0).at(0) > 0);
    return bench::Agree("YearBackReceipt", same,
                        std::to_string(size) + " days: " + std::to_string(shortOfNeed.size()) + " products off their need, " +
                            std::to_string(int(outOfDate.at(0).at(0))) + " lines out of date, " +
                            std::to_string(int(fromReceipt.at(0).at(0))) + " lines from the receipt");
}

// ---- the runs ---------------------------------------------------------------------------------------------

struct Figures {
    std::map<std::string, std::map<int, Time>> times;   // step, size
    std::map<int, std::pair<double, double>> memory;    // size: before, after (MB)
};

void keepFastest(Time& best, const Time& t, int round)
{
    if (round == 0 || t.wall < best.wall)
        best.wall = t.wall;
    if (round == 0 || t.cpu < best.cpu)
        best.cpu = t.cpu;
}

// The year-back receipt approved on a fresh copy, with the process's memory before and after it: the
// fastest of five rounds, the most the memory grew.
void measureYearBack(int size, Figures& f)
{
    for (int round = 0; round < kRounds; ++round) {
        db::Database& d = openAsTheProgram(freshCopy(size));
        const double before = residentMb();
        keepFastest(f.times["YearBackReceipt"][size], timed([&] {
                        approve(d, 24, g_built[size].lateReceipts.at(kYearBack), kDay.addDays(-kYearBack));
                    }),
                    round);
        const double after = residentMb();
        if (round == 0 || after - before > f.memory[size].second - f.memory[size].first)
            f.memory[size] = {before, after};
        appState().currentDatabase.reset();
    }
}

// Every step on one history, each its own rounds one after the other (KORVEL_GROWTH_SIZE, for a profiler).
void measure(int size, Figures& f)
{
    for (int round = 0; round < kApprovalRounds; ++round) {
        const std::optional<std::pair<Time, Time>> t = approvalInANewProgram(size);
        if (!t)
            std::exit(1);
        keepFastest(f.times["DayApproval"][size], t->first, round);
        keepFastest(f.times["DayApprovalAgain"][size], t->second, round);
        // The same approval pressed while the day's first start takes the daily archive's copy.
        const std::optional<std::pair<Time, Time>> during = approvalInANewProgram(size, true);
        if (!during)
            std::exit(1);
        keepFastest(f.times["DayApprovalInCopy"][size], during->first, round);
    }
    measureYearBack(size, f);
    for (int round = 0; round < kRounds; ++round) {
        db::Database& d = openAsTheProgram(g_files[size]);
        keepFastest(f.times["Turnover"][size], timed([&] { StoreTurnover(d, Store, kMonthFrom, kMonthTo); }), round);
        keepFastest(f.times["Turnover0504035"][size], timed([&] { StoreTurnoverAtPrices(d, Store, kMonthFrom, kMonthTo); }), round);
        appState().currentDatabase.reset();
    }
    // The forms printed one after the other in one session of the program, as the storekeeper prints
    // them: the first print of the session (the fonts, the statements first met) is in neither's fastest.
    if (g_formDay.count(size)) {
        db::Database& d = openAsTheProgram(g_files[size]);
        // (a print takes a few milliseconds: as many rounds as the day's approval)
        for (int round = 0; round < kApprovalRounds; ++round) {
            keepFastest(f.times["Form299Draft"][size], timed([&] { printForm299(d, g_formDay[size], false); }), round);
            keepFastest(f.times["Form299Issued"][size], timed([&] { printForm299(d, g_formDay[size], true); }), round);
        }
        appState().currentDatabase.reset();
    }
}

// ---- the ratios, timed in turn ---------------------------------------------------------------------------
//
// Each goal that compares two figures is judged on its two sides timed in turn, run against run
// (support/TurnTiming.h): the median of the rounds' ratios, each round's two runs taken one right after the
// other, so that whatever else the machine does falls on both sides alike.

const char* sizeName(int size)
{
    return size == Sizes[0] ? "new" : size == Sizes[1] ? "2.5 years" : "10 years";
}

// The day's approval in a program of its own just started on a fresh copy (the first use of the day),
// and again later in the same session; and the same first approval while the day's first start takes the
// daily archive's copy. Every size and both starts take turns, round by round. In wall-clock time, as
// the user waits (the approval waits for the disk), the CPU time beside it. Goals: ten years at most 1.5
// times a new database, both times; during the copy at most 1.5 times alone, at every size.
bool approvalsInTurn()
{
    std::map<int, std::vector<bench::RunTime>> again;
    std::vector<std::function<bench::RunTime()>> sides;
    for (const int size : Sizes) {
        sides.push_back([size, &again] {
            const std::optional<std::pair<Time, Time>> t = approvalInANewProgram(size);
            if (!t)
                std::exit(1);
            again[size].push_back({t->second.wall, t->second.cpu});
            return bench::RunTime{t->first.wall, t->first.cpu};
        });
        sides.push_back([size] {
            const std::optional<std::pair<Time, Time>> t = approvalInANewProgram(size, true);
            if (!t)
                std::exit(1);
            return bench::RunTime{t->first.wall, t->first.cpu};
        });
    }
    const auto t = bench::TimeRoundsInTurn(kApprovalRounds, sides);
    const auto alone = [&](int i) { return t[2 * i]; };
    const auto during = [&](int i) { return t[2 * i + 1]; };
    std::printf("\n%-16s %26s %26s %26s   (medians of %d rounds in turn)\n", "", "new", "2.5 years", "10 years", kApprovalRounds);
    const auto row = [](const char* name, const std::vector<std::vector<bench::RunTime>>& bySize) {
        std::printf("%-16s", name);
        for (const auto& runs : bySize)
            std::printf(" %10.1f ms (cpu %7.1f)", bench::Median(bench::Walls(runs)), bench::Median(bench::Cpus(runs)));
        std::printf("\n");
    };
    row("DayApproval", {alone(0), alone(1), alone(2)});
    row("DayApprovalAgain", {again[Sizes[0]], again[Sizes[1]], again[Sizes[2]]});
    row("DayApprovalInCopy", {during(0), during(1), during(2)});
    bool met = bench::PrintRoundsRatio("DayApproval", "10 years", alone(2), "new", alone(0), 1.5, true, "first after the start");
    met = bench::PrintRoundsRatio("DayApprovalAgain", "10 years", again[Sizes[2]], "new", again[Sizes[0]], 1.5, true, "later in the session") &&
          met;
    for (int i = 0; i < 3; ++i)
        met = bench::PrintRoundsRatio("DayApprovalInCopy", std::string("during the daily copy, ") + sizeName(Sizes[i]), during(i), "alone",
                                      alone(i), 1.5, true, "first after the start") &&
              met;
    return met;
}

// A read timed on two files (or two reads on one) in turn (bench::TimeInTurn): the steady runs, `perRun`
// reads a run, on connections opened as the program opens its file, and the first read after a fresh
// opening (the process's shared statement translations forgotten, as after the program's start).
struct OpenSide {
    std::string name;
    int size;
    std::function<void(db::Database&)> read;
};

bool openPairInTurn(const char* what, const OpenSide& larger, const OpenSide& smaller, int perRun, double goal)
{
    std::map<int, std::unique_ptr<db::Database>> open;
    for (const int size : {larger.size, smaller.size})
        if (!open.count(size)) {
            openAsTheProgram(g_files[size]);
            open[size] = std::move(appState().currentDatabase);
        }
    const auto side = [&](const OpenSide& s) {
        return bench::TurnSide{s.name,
                               [&open, &s, perRun](bench::Stopwatch& watch) {
                                   std::swap(appState().currentDatabase, open[s.size]);
                                   watch.start();
                                   for (int i = 0; i < perRun; ++i)
                                       s.read(*appState().currentDatabase);
                                   watch.stop();
                                   std::swap(appState().currentDatabase, open[s.size]);
                               },
                               [&open, &s](bench::Stopwatch& watch) {
                                   open[s.size].reset();
                                   db::forgetSharedTranslations();
                                   openAsTheProgram(g_files[s.size]);
                                   watch.start();
                                   s.read(*appState().currentDatabase);
                                   watch.stop();
                                   open[s.size] = std::move(appState().currentDatabase);
                               }};
    };
    const auto [a, b] = bench::TimeInTurn(side(larger), side(smaller), kTurnRuns, kTurnOpenings);
    return bench::PrintGrowth(what, a, b, goal, (std::to_string(perRun) + (perRun == 1 ? " read" : " reads")).c_str());
}

// The turnover statements at ten years against two and a half (a new database has no month behind it),
// and form No. 299 before the issue at ten years against two and a half and against the issued form at
// both: at most 1.5 times, steady and in the first use after an opening.
bool readsInTurn()
{
    const int middle = Sizes[1], longest = Sizes[2];
    const auto turnover = [](db::Database& d) { benchmark::DoNotOptimize(StoreTurnover(d, Store, kMonthFrom, kMonthTo).size()); };
    const auto atPrices = [](db::Database& d) { benchmark::DoNotOptimize(StoreTurnoverAtPrices(d, Store, kMonthFrom, kMonthTo).size()); };
    bool met = openPairInTurn("Turnover", {"10 years", longest, turnover}, {"2.5 years", middle, turnover}, 2, 1.5);
    met = openPairInTurn("Turnover0504035", {"10 years", longest, atPrices}, {"2.5 years", middle, atPrices}, 2, 1.5) && met;
    if (!g_formDay.count(middle) || !g_formDay.count(longest))
        return met;
    const auto form = [](int size, bool issued) {
        return [size, issued](db::Database& d) { benchmark::DoNotOptimize(printForm299(d, g_formDay[size], issued)); };
    };
    met = openPairInTurn("Form299Draft", {"10 years", longest, form(longest, false)}, {"2.5 years", middle, form(middle, false)}, 3, 1.5) && met;
    for (const int size : {middle, longest})
        met = openPairInTurn("Form299Draft", {std::string("draft at ") + sizeName(size), size, form(size, false)},
                             {"the issued form", size, form(size, true)}, 3, 1.5) &&
              met;
    return met;
}

// The year-back receipt (its goal in milliseconds, no ratio) and the memory it leaves.
void printYearBack(const Figures& f)
{
    const int longest = Sizes[2];
    const std::map<int, Time>& t = f.times.at("YearBackReceipt");
    std::printf("%-16s", "YearBackReceipt");
    for (int size : Sizes)
        std::printf(" %10.1f ms (cpu %7.1f)", t.at(size).wall, t.at(size).cpu);
    std::printf("\n%-16s fastest of %d, goal 1000 ms at 10 years %s\n", "", kRounds, bench::Verdict(t.at(longest).wall <= 1000));
    std::printf("%-16s", "Memory");
    for (int size : Sizes)
        std::printf(" %6.1f -> %6.1f MB       ", f.memory.at(size).first, f.memory.at(size).second);
    const double grown = f.memory.at(longest).second - f.memory.at(longest).first;
    std::printf("\n%-16s after the year-back receipt at 10 years %+.1f MB, goal within 16 MB %s\n", "", grown,
                bench::Verdict(grown <= 16));
}

}  // namespace

int main(int argc, char** argv)
{
    // A program of its own that approves a day right after its start, or while its file is being copied.
    const bool approvalProcess = argc == 4 && std::string(argv[1]) == "--approve-after-start";
    const bool copyProcess = argc == 4 && std::string(argv[1]) == "--approve-during-copy";
    const QString approvedFile = approvalProcess || copyProcess ? QString::fromLocal8Bit(argv[2]) : QString();
    const long long approvedDocument = approvalProcess || copyProcess ? std::atoll(argv[3]) : 0;
    const bool one = !qEnvironmentVariableIsEmpty("KORVEL_GROWTH_SIZE");
    std::vector<int> sizes(std::begin(Sizes), std::end(Sizes));
    Figures figures;
    return bench::RunBenchmarkProgram(
        argc, argv,
        {[&](const QString& home) {
             // KORVEL_HISTORY_DIR keeps the built files there for a look with other tools.
             g_home = qEnvironmentVariableIsEmpty("KORVEL_HISTORY_DIR") ? home : qEnvironmentVariable("KORVEL_HISTORY_DIR");
             RegisterMenuRequirementRoutines();
             if (approvalProcess || copyProcess)
                 return true;
             g_template = g_home + QStringLiteral("/form299-template.xlsx");
             if (!Workbook().save(g_template)) {
                 std::fprintf(stderr, "could not write the form's template\n");
                 return false;
             }
             if (bench::CheckOnly())
                 sizes.assign(std::begin(kCheckSizes), std::end(kCheckSizes));
             if (one)
                 sizes = {qEnvironmentVariableIntValue("KORVEL_GROWTH_SIZE")};
             bool same = true;
             for (int size : sizes) {
                 QElapsedTimer timer;
                 timer.start();
                 g_files[size] = g_home + QStringLiteral("/growth-%1.db").arg(size);
                 const std::optional<Built> built = build(g_files[size], size);
                 if (!built) {
                     std::fprintf(stderr, "could not make the history of %d days\n", size);
                     return false;
                 }
                 g_built[size] = *built;
                 g_dayExpense[size] = addDayExpense(g_files[size], built->dayMenu);
                 if (const std::optional<FormDay> day = addDraftRequirement(g_files[size]))
                     g_formDay[size] = *day;
                 // (store writes are measured on a file the program has ended, as a user's is)
                 if (!bench::EndAsTheProgram(g_files[size]))
                     return false;
                 std::printf("%-16s %d working days of history built in %.1f s\n", "History", size, timer.elapsed() / 1000.0);
                 same = checkStatements(size) & checkForm299(size) & checkDayApproval(size) & checkYearBackReceipt(size) && same;
             }
             return same;
         },
         [&] {
             if (approvalProcess || copyProcess)
                 return approveAfterStart(approvedFile, approvedDocument, copyProcess) == 0 ? bench::Outcome::GoalsMet
                                                                                          : bench::Outcome::Failed;
             if (one) {
                 for (int size : sizes)
                     measure(size, figures);
                 for (const auto& [step, times] : figures.times)
                     std::printf("%-16s %10.1f ms (cpu %7.1f)\n", step.c_str(), times.begin()->second.wall, times.begin()->second.cpu);
                 return bench::Outcome::GoalsMet;
             }
             approvalsInTurn();
             readsInTurn();
             for (int size : sizes)
                 measureYearBack(size, figures);
             printYearBack(figures);
             return bench::JudgedOutcome();
         },
         {},
         "could not make the data, or an action's result differs from the raw recount"});
}
