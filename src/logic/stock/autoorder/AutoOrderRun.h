#pragma once
#include <QDate>
#include <QHash>
#include <QList>
#include <QStringList>
#include <QString>
#include <functional>
#include <map>
#include <optional>
#include <utility>
#include <vector>

namespace db {
class Database;
}

// The automatic order: from what the plan-menus need over the next plan days and what the stores hold
// today, one approved supply order. The run keeps its intermediate results in work tables, which stay
// filled after an order kept (or nothing short) for a look at how the order came about:
//   VREM_OS       the stock of every store, unit and product at today, in grams, reduced set by set;
//   VREMAUTOZ     the raw need rows of the setting being processed;
//   VREM_TAB_KOL  the setting's need per product in the product's unit;
//   VREM_TAB      what the stock does not cover, per product and store, over all settings.
// Each setting (AVTZAK with its eaters in AVTZAK_POINT) asks the user for its first plan day; the
// order, its lines and the history rows (ZAKAZ) are written and the order is shown. The whole run is one
// transaction the order's editor takes over (HeldForEditor): left without saving, cancelled or failed,
// it leaves the file as it was.

namespace autoorder {

// The store that received the product's latest batch, where the product is kept; 0 for a product no
// store has received yet.
long long StoreOfUnsetLine(db::Database& database, long long productId);

// How the plan-day chooser is set up for one setting.
struct PlanDayQuestion {
    long long menuTypeId = 0;
    QString menuTypeName;        // the chooser's caption
    long long proposedDayId = 0; // the day to preselect; 0: the first day
    QString hint;                // empty: the layout without a hint
};

// What the run shows the user; tests put their own in place of the dialogs.
struct AutoOrderDialogs {
    // The first plan day chosen for a setting; std::nullopt when the user cancelled (the run then ends).
    std::function<std::optional<long long>(const PlanDayQuestion&)> choosePlanDay;
    // Shows the new order (the store document editor, modal).
    std::function<void(long long orderId)> showOrder;
    // The store that is to receive the products of an order for every store that no store has received
    // yet (`products`, their names), one of `stores` (name, key); asked once an order. std::nullopt when
    // the user cancelled (the run then ends without an order).
    std::function<std::optional<long long>(const QStringList& products, const QList<std::pair<QString, long long>>& stores)>
        chooseStoreForNew;
};

// One automatic-order setting.
struct AutoOrderSet {
    long long id = 0;          // AVTZAK.IDAvt
    long long menuTypeId = 0;
    long long storeId = 0;     // 0: all stores
    long long days = 0;        // plan days the order covers
};

class AutoOrderRun {
public:
    AutoOrderRun(db::Database& database, AutoOrderDialogs dialogs, const QDate& today = QDate::currentDate());

    // The whole run. Returns the new order's id; 0 when nothing was short (the user is told), the user
    // cancelled a chooser, or the order could not be written (the user is told, nothing is kept).
    long long run();

    // The stages, in the order the run calls them.
    void clearWorkData();
    // VREM_OS: the stock of each store, batch unit and product at the end of today, in grams.
    void takeStockSnapshot();
    // The settings with an eater type on allowance, in stored order.
    std::vector<AutoOrderSet> activeSets();
    // Proposes and asks the first plan day of the set and keeps it for the history rows; std::nullopt
    // when the user cancelled.
    std::optional<long long> chooseFirstDay(const AutoOrderSet& set);
    // The need of the set's plan days from `firstDayId` on: the raw rows in VREMAUTOZ and the stored
    // queries over them ("zapr…" pieces, nn1AvtoZZ, nnAvtoZZ, itogoAvtoZZ). Returns the days condition.
    QString collectNeed(const AutoOrderSet& set, long long firstDayId);
    // VREM_TAB_KOL: the set's need per product in its unit, each row rounded by the product's rule.
    void roundNeed(const AutoOrderSet& set);
    // VREM_TAB and VREM_OS: what the set lacks, and the stock left for the next set.
    void recordShortages(const AutoOrderSet& set);
    // The order from VREM_TAB with its history rows; 0 when nothing is short (the user is told), the
    // user cancelled the question of the store of products never received, or the write failed (rolled
    // back, the user is told). A line of a setting for every store goes to the store that holds the most
    // of the product today, else to the store of its latest receipt, else to the store the user names.
    long long writeOrder();

    // The first plan day proposed for a menu type: the day after the days the latest order of the menu
    // type covered (`days` of them), 0 when there is no such order or no day. `lastDayId` gets the first
    // day of that order.
    long long proposeFirstDay(long long menuTypeId, long long days, long long* lastDayId = nullptr);
    // The plan days of the menu type in ascending id.
    std::vector<long long> planDays(long long menuTypeId);

    const std::vector<std::pair<long long, long long>>& chosenFirstDays() const { return m_chosenFirstDays; }

private:
    double unitFactor(long long unitId);
    // The store a line of a setting for every store goes to by what the stores hold and received; 0
    // when no store ever received the product.
    long long storeKeeping(long long productId);
    // The store the user names for the products no store has received (their names are filled in);
    // the only store without asking; std::nullopt when the user cancelled.
    std::optional<long long> storeForNew(std::map<long long, QString>& products);
    double orderPrice(long long productId, double productFactor);
    void storeUnionText(const QString& text, QString& unionSql, int& pieces);
    // VREMAUTOZ anew from the rows of the pieces "zapr1" to "zapr<pieces>", column by column.
    void copyPiecesToRawNeed(int pieces);
    // nn1AvtoZZ, nnAvtoZZ and itogoAvtoZZ over VREMAUTOZ.
    void createNeedQueries();

    db::Database& m_db;
    AutoOrderDialogs m_dialogs;
    QDate m_today;
    // Menu type and first plan day of each processed set, in the order of processing.
    std::vector<std::pair<long long, long long>> m_chosenFirstDays;
    // The store holding the most of each product in the snapshot of today's stock.
    QHash<long long, long long> m_keptIn;
    // The last order written found nothing short (its run keeps the work tables).
    bool m_nothingShort = false;
};

}  // namespace autoorder
