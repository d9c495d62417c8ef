#pragma once
#include "logic/stock/ProductNeed.h"
#include "logic/stock/ShortageReport.h"
#include "logic/stock/menureq/FifoIssue.h"
#include "platform/db/DbError.h"
#include "platform/db/JetParameters.h"

#include <QDate>
#include <QHash>
#include <QSet>
#include <QString>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <vector>

namespace db {
class Database;
}

// A save or an issue refused because the work copy does not stand for a menu-requirement of its day
// menu (the day menu gone, another day's copy, no date or number): nothing was written; the message
// says why, for the user.
class MenuRequirementRefused : public db::DbError {
public:
    using db::DbError::DbError;
};

// The menu-requirement of a day menu, without any window: computing a work copy from the day menu's
// dishes and eater counts, saving it, loading a saved one back into a new work copy, deleting a work
// copy, and issuing its products from the store as one expense document. Every operation runs in one
// transaction on the given database, which must be the working database (the dish expansion reads
// it); a failure rolls everything of that operation back and is thrown as db::DbError.
//
// A work copy is a header in MENUTR1, its link to the day menu in MENUTM1 and one MENUTR_POINT1 line
// per product of each dish line and eater type; a saved menu-requirement lives in MENUTR, MENUTM and
// MENUTR_POINT with the same fields.
class MenuRequirementWork {
public:
    explicit MenuRequirementWork(db::Database& database);

    // Per product of the day menu's dishes and each eater type with eaters on the line: gross and net
    // grams per eater, the quantities for all eaters in the product's unit and the product's balance
    // at the day menu's date over all stores (leaving out the expense already made from an approved
    // menu-requirement of the same day menu). Returns the new work copy's id; a day menu without
    // eaters gives a copy without lines.
    long long compute(long long dayMenuId, bool silent = false);

    // A new work copy of the saved menu-requirement `savedId` of the day menu, each line with the
    // product's balance at the day menu's date in the saved store (all stores when none); without
    // `withBalances` the lines keep a balance of 0 (a re-issue, which counts the batches itself).
    long long load(long long dayMenuId, long long savedId, bool withBalances = true);

    // Deletes one work copy.
    void clear(long long workId);

    // The saved menu-requirement of the day menu a new copy of the day stands for: its approved one, else
    // the first saved; 0 when the day menu has none.
    long long savedOfDay(long long dayMenuId);

    // The lines of the saved menu-requirement `savedId` whose product a recount from the day menu does not
    // give: a dish, meal and eater type that work copy `workId` (just computed) counts, stored with a
    // product the copy has not there, a product replaced by hand in the window. A recount loses them.
    int replacedLines(long long workId, long long savedId);

    // Whether work copy `workId` still answers its day menu as it now stands: every dish line of the day
    // menu with eaters whose dish gives products has lines in the copy, the copy has no line of a dish,
    // meal or eater type the day menu no longer counts, and each line's quantity for all eaters is its
    // quantity for one eater times the eaters the day menu counts there (to the rounding of the day's
    // need). A copy computed from the day menu answers it, and so does one whose lines were corrected or
    // replaced in the window; a saved one loaded after the day menu's counts or dishes changed does not.
    bool answersDayMenu(long long workId, long long dayMenuId);
    // The same of the saved menu-requirement `savedId`.
    bool savedAnswersDayMenu(long long savedId, long long dayMenuId);

    struct SaveOptions {
        bool approved = false;            // the status to give the menu-requirement
        bool updateDayMenuStatus = false; // the day menu's "expense done" flag follows the status
        bool keepStatus = false;          // no status is written anywhere
        long long storeId = 0;            // the store the products are issued from (negative: none)
        // The caller issues the copy's need into the menu-requirement's expense itself: it has just done so
        // (issue()), or the same action does so right after the save.
        bool expenseIssued = false;
    };
    // Writes work copy `workId` as the saved menu-requirement `savedId` of the day menu (0 or an id of
    // no menu-requirement of that day menu: a new one) and returns the saved id. Every work line becomes
    // its own saved line. The menu-requirement's cost (MENUTR.STOIM) is what MenuRequirementCostOf gives
    // once it is written: what its executed expense issued, else the planned cost of its lines. An
    // expense of the menu-requirement left a draft by the save is issued anew from the saved need (unless
    // the caller has just issued it), so that it never holds the lines of a need the day no longer has:
    // executed later from its own editor, it issues what the day needs.
    long long save(long long workId, long long dayMenuId, long long savedId, const SaveOptions& options);

    // The executed expense a save of work copy `workId` as a draft (SaveOptions::approved false) would make
    // a draft again: the expense save() links the menu-requirement to, when it is executed; else 0.
    long long executedExpenseOfDraftSave(long long workId, long long dayMenuId, long long savedId);

    // Creates the header of a new expense document dated `date` and returns its id.
    using ExpenseCreator = std::function<long long(db::Database&, const QDate&)>;

    struct IssueOptions {
        long long storeId = 0;     // only this store's batches; 0 all stores
        // The day the issue takes the store at (a re-issue of an expense at its own date); invalid: the
        // day menu's date.
        QDate date;
        bool silent = false;       // the run of the batch recalculation: statuses stay as they are
        bool storeAccounting = true;
        // Approved expenses whose lines do not count against the batches (those a recalculation
        // issues anew after this one).
        QList<long long> leftOutExpenseIds;
        // The batches' balances left by the issue go to the scratch table; when false they are only
        // handed back in `scratch` (a run of issues writes the last one's, see writeScratchBalances).
        bool writeScratch = true;
        // What the issue changed and could not issue is not shown by the issue: the caller shows it
        // (showReports) once the whole action it is part of is kept.
        bool reportsLater = false;
    };
    struct IssueResult {
        long long expenseId = 0;
        long long savedId = 0;
        int lines = 0;
        bool overdrawn = false;    // some need went beyond the stock: `shortages` says what was missing
        bool declined = false;     // the user answered No to the shortage question: nothing written
        std::vector<ProductShortage> shortages;
        std::vector<menureq::FifoBatch> scratch;   // the batches' balances left by the issue
        std::vector<menureq::FifoLine> written;    // the expense's lines, in their order
        // The expense issued anew: per product whose lines changed, what it issued before and after.
        ReissueReport changed;
        QDate date;   // the day menu's date, the issue's
    };
    // Shows what an issue changed in the expense's lines and what it could not issue.
    static void showReports(const IssueResult& result);
    // Issues the work copy's products batch by batch into its expense document (the work copy's or, when
    // it has none, the saved menu-requirement's, reused with its lines replaced and the user shown what
    // changed per product; else one created dated the day menu's date), totals the document and saves the
    // menu-requirement with its link to the expense. The batches are those an issue at the day menu's
    // date may take (BatchBalance::issuable): never one past its use-by date, never more than a batch
    // holds after the approved issues dated up to that day. Unless silent, a product short in the issue's
    // store at the day menu's date first asks whether to go on; No writes nothing (`declined`); Yes
    // issues what there is and shows, after the write, what could not be issued. The batches'
    // balances left by the issue stay in the scratch table VREM_TAB_KOL until the next issue.
    IssueResult issue(long long workId, long long dayMenuId, long long savedId, const IssueOptions& options);

    // Issues the saved menu-requirement `savedId` of the day menu anew into its expense `expenseId`, as
    // `issue` does for a work copy loaded from it (a run of issues in date order, silent): the expense's
    // lines replaced and totalled, the menu-requirement's lines kept, its cost the expense's new total.
    // The shortages and the batches' balances come back as from `issue`.
    IssueResult reissueSaved(long long dayMenuId, long long savedId, long long expenseId, const IssueOptions& options);
    // Before a run of reissueSaved over the saved menu-requirements `savedIds` of the day menus
    // `dayMenuIds`: their needs, the rules of their products, the day menus' headers and the eater types
    // with eaters on them are read once for the whole run, which writes none of them.
    void readSavedForRun(const QList<long long>& savedIds, const QList<long long>& dayMenuIds);

    // Products of the work copy whose balance is below their need (in the product's unit).
    QList<long long> shortProducts(long long workId);
    // The same against the balance the issue takes from: store `storeId` (0 every store) at the day
    // menu's date, the work copy's own expense left out.
    QList<long long> shortProductsAtIssue(long long workId, long long dayMenuId, long long storeId);

    // Puts the batches' balances left by an issue in the scratch table, in place of what it held.
    void writeScratchBalances(const std::vector<menureq::FifoBatch>& batches);

    void setExpenseCreator(ExpenseCreator creator) { m_createExpense = std::move(creator); }

private:
    struct ProductInfo {
        int digits = 3;      // the product's decimals (ProductQuantityDigits)
        double factor = 1;   // grams per unit of the product
        bool hasUnit = false;   // the product's unit exists with a factor
    };
    // The rounding rule and unit factor of the products `productIds` (a bracketed SELECT of ids whose
    // `?` marks take `params`), or of every one.
    void readProducts(const QString& productIds = QString(), const db::SqlParams& params = {});
    // The products of one portion of a dish for one eater type: gross and net grams.
    struct DishProduct {
        long long productId = 0;
        double gross = 0;
        double net = 0;
    };
    struct DishProducts {
        QHash<QPair<long long, long long>, std::vector<DishProduct>> direct;   // (dish, eater type)
        QSet<long long> nested;                                               // dishes holding other dishes
        QHash<QPair<long long, long long>, double> outputs;                   // (dish, eater type)
    };
    DishProducts readDishProducts(long long dayMenuId);
    // answersDayMenu of the lines of `table` whose `key` is `id`.
    bool linesAnswerDayMenu(const QString& table, const QString& key, long long id, long long dayMenuId);
    // Issues `needs` into expense `expenseId` dated `date` (its old lines removed) and fills the issue's
    // part of `result`; returns the expense's new total.
    std::optional<double> issueNeeds(const std::map<long long, needs::ProductNeed>& needs, long long expenseId, const QDate& date,
                                     long long dayMenuId, const IssueOptions& options, IssueResult& result);
    QHash<long long, double> productBalances(long long dayMenuId, const QDate& date, const QList<long long>& productIds);
    ProductInfo product(long long productId) const;
    long long approvedExpenseOf(long long dayMenuId, long long besidesSavedId = 0);
    bool expenseExists(long long expenseId);
    // The expense the saved menu-requirement `savedId` of the day menu is linked to (0 none).
    long long expenseOfSaved(long long dayMenuId, long long savedId);
    // Issues the saved need of `savedId` anew into its draft expense `expenseId`, dated the day menu's
    // date, from store `storeId` (0 every store), asking nothing: what is short stays for the expense's
    // execution to ask.
    void reissueDraftExpense(long long dayMenuId, long long savedId, long long expenseId, long long storeId);

    db::Database& m_db;
    QHash<long long, ProductInfo> m_products;
    // What readSavedForRun read.
    struct RunData;
    std::shared_ptr<RunData> m_run;
    ExpenseCreator m_createExpense;
};
