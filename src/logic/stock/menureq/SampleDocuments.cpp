#include "logic/stock/menureq/SampleDocuments.h"

#include "platform/db/UnfinishedAction.h"
#include "platform/db/JetParameters.h"

#include "data/common/ActionLog.h"
#include "data/common/AppState.h"
#include "data/common/DbAccess.h"
#include "data/common/FailedAction.h"
#include "data/common/InstitutionParts.h"
#include "data/common/Transactions.h"
#include "platform/db/DatabaseFile.h"
#include "platform/core/Messages.h"
#include "nutrition/SqlNumber.h"
#include "platform/db/Database.h"
#include "platform/db/DbError.h"
#include "platform/db/JetParameters.h"
#include "platform/db/JetValue.h"
#include "platform/db/Recordset.h"
#include "logic/stock/BatchBalance.h"
#include "logic/stock/DayCost.h"
#include "logic/stock/DocumentTotal.h"
#include "logic/stock/IssuedVitamins.h"
#include "logic/stock/menureq/MenuRequirementWork.h"
#include "platform/db/StoredValue.h"

#include <QStringList>
#include <QTime>
#include <algorithm>
#include <cmath>
#include <memory>
#include <optional>
#include <tuple>
#include <exception>
#include <initializer_list>
#include <utility>
#include <vector>

namespace {

using db::stored::number;

// How long the example batches keep: the store's examples do not expire in the user's first weeks.
constexpr int kSampleShelfDays = 30;

}  // namespace

namespace {

using db::JetValue;

using db::stored::whole;

// The sample rows of one new database, written in the order the documents refer to each other.
class SampleWriter {
public:
    SampleWriter(db::Database& database, const QDate& day) : m_db(database), m_today(day) {}

    void run()
    {
        readStart();
        dayMenu();
        dayMenuLines();
        eaterCounts();
        menuRequirement();
        suppliers();
        order();
        receipt();
        expense();
        writeOff();
        vitaminJournal();
        totals();
    }

private:
    using Values = std::initializer_list<std::pair<const char*, QVariant>>;

    // Adds one row of typed values and returns its key.
    long long add(const QString& table, Values values)
    {
        auto rs = m_db.openRecordset(table, db::RecordsetType::Dynaset);
        rs->addNew();
        for (const auto& [field, value] : values)
            rs->setValue(QString::fromUtf8(field), value);
        const long long key = whole(rs->value(0));
        rs->update();
        return key;
    }
    std::unique_ptr<db::Recordset> rows(const QString& sql, const db::SqlParams& params)
    {
        return m_db.openRecordset(sql, db::RecordsetType::Snapshot, params);
    }
    QVariant date(const QDate& day) const { return JetValue::toJetDate(day); }

    void readStart()
    {
        m_planPresent = DbRecordCount(&m_db, QStringLiteral("select * from plan_menu")) > 0;
        if (m_planPresent) {
            // The first filled plan day of a plan-menu that serves the institution's own eater types on
            // allowance (the running season's), else of one that serves any, else the first plan day.
            const QString kind = EaterTypesOfKindCondition(DatabaseInstitutionKind(&m_db));
            const QString candidates[] = {
                QStringLiteral("select * from days where id_type_menu in (select id_type_menu from type_eating where status=true and %1) "
                               "and id in (select id_day from plan_menu) order by id")
                    .arg(kind),
                QStringLiteral("select * from days where id_type_menu in (select id_type_menu from type_eating) order by id"),
            };
            QString days = QStringLiteral("select * from days order by id");
            for (const QString& candidate : candidates)
                if (DbRecordCount(&m_db, candidate) > 0) {
                    days = candidate;
                    break;
                }
            m_menuType = whole(DbLookupValue(&m_db, days, QStringLiteral("id_type_menu")));
            m_firstPlanDay = whole(DbLookupValue(&m_db, days, QStringLiteral("id")));
        }
        // The day menu and its eater types belong to one menu type: the plan day's, else the first one.
        if (m_menuType <= 0)
            m_menuType = whole(DbLookupValue(&m_db, QStringLiteral("select * from type_menu order by id"), QStringLiteral("id")));
        if (m_menuType <= 0)
            m_menuType = 1;
        m_store = whole(DbLookupValue(&m_db, QStringLiteral("select * from storages order by idss"), QStringLiteral("IDSS")));
        if (m_store <= 0)
            m_store = 1;
    }

    void dayMenu()
    {
        m_dayMenu = add(QStringLiteral("day_menu"), {{"ddate", date(m_today)},
                                                     {"status", -1},
                                                     {"id_type_menu", m_menuType},
                                                     {"nom", SampleDocumentsNumber},
                                                     {"comment", SampleDocumentsComment},
                                                     {"filtr", 0},
                                                     {"idd_tm", QStringLiteral("1*1")},
                                                     {"SUM", 0}});
    }

    void dayMenuLines()
    {
        std::vector<std::pair<long long, QVariant>> lines;   // dish, meal
        if (m_planPresent) {
            auto rs = rows(QStringLiteral("select * from plan_menu where id_day=? order by id"), {m_firstPlanDay});
            for (; !rs->eof(); rs->moveNext()) {
                const QVariant meal = rs->value(QStringLiteral("id_eating"));
                lines.emplace_back(whole(rs->value(QStringLiteral("id_card_recipes"))),
                                   number(meal) == 0 ? rs->value(QStringLiteral("id_type_meal")) : meal);
            }
        } else {
            if (DbRecordCount(&m_db, QStringLiteral("select * from eating")) == 0)
                add(QStringLiteral("eating"), {{"ename", QStringLiteral("ОБЕД")}, {"TIME", JetValue::toJetTime(QTime(8, 0))}});
            const long long firstMeal = whole(DbLookupValue(&m_db, QStringLiteral("select * from eating order by id"), QStringLiteral("id")));
            int status = static_cast<int>(
                whole(DbLookupValue(&m_db, QStringLiteral("select * from type_menu where id=?"), QStringLiteral("status"), {m_menuType})));
            if (status == 0)
                status = 2;
            for (const char* word : {"суп", "каша", "хлеб", "чай"}) {
                auto rs = rows(QStringLiteral("select * from card_recipes where lcase(cname) like ? order by id;"),
                               {QLatin1Char('*') + QString::fromUtf8(word) + QLatin1Char('*')});
                if (rs->eof())
                    continue;
                lines.emplace_back(whole(rs->value(QStringLiteral("id"))),
                                   status == 2 ? QVariant(firstMeal) : rs->value(QStringLiteral("id_type_meal")));
            }
        }
        for (const auto& [dish, meal] : lines)
            m_lines.push_back(add(QStringLiteral("day_menu_point"),
                                  {{"id_card_recipe", dish}, {"id_day_menu", m_dayMenu}, {"id_eating", meal}}));
    }

    void eaterCounts()
    {
        std::vector<long long> types;
        auto rs = rows(QStringLiteral("select * from type_eating where id_type_menu=? order by id;"), {m_menuType});
        for (; !rs->eof(); rs->moveNext())
            types.push_back(whole(rs->value(QStringLiteral("id"))));
        for (long long line : m_lines)
            for (long long type : types)
                add(QStringLiteral("quantity_eating"), {{"id_day_menu_point", line}, {"id_type_eating", type}, {"quantity", 15}});
    }

    void menuRequirement()
    {
        AppState& app = appState();
        app.currentDayMenuId = m_dayMenu;
        MenuRequirementWork work(m_db);
        const long long workId = work.compute(m_dayMenu, true);
        MenuRequirementWork::SaveOptions options;
        options.approved = true;
        options.storeId = 0;
        m_menuRequirement = work.save(workId, m_dayMenu, 0, options);
        work.clear(workId);
        m_db.execute(QStringLiteral("update menutr set nom_m=? where idm=?"), {SampleDocumentsNumber, m_menuRequirement});
    }

    void suppliers()
    {
        m_supplier = add(QStringLiteral("supplier"), {{"sname", QStringLiteral("ООО \"Молочная ферма\"")},
                                                      {"phone", QStringLiteral("8 (495) 123-45-67")},
                                                      {"contact", QStringLiteral("Иванова Мария Петровна")},
                                                      {"address", QStringLiteral("г. Москва, ул. Полевая, д. 5")},
                                                      {"notes", SampleDocumentsComment}});
        add(QStringLiteral("supplier"), {{"sname", QStringLiteral("ИП Петров, овощи и фрукты")},
                                         {"phone", QStringLiteral("8 (495) 765-43-21")},
                                         {"contact", QStringLiteral("Петров Сергей Иванович")},
                                         {"address", QStringLiteral("г. Москва, Овощной пр., д. 12, стр. 1")},
                                         {"director", QStringLiteral("Петров Сергей Иванович")},
                                         {"notes", SampleDocumentsComment}});
    }

    // What the order and the receipt bring of a product: the example day's need and as much again for
    // the next day, each eater type's part (already a figure of the product's decimals) taken up to those
    // decimals, so no type is left short; 10 when it needs none. The store keeps the second day's part,
    // so that the stock reports of a new user have something to show.
    double orderedQuantity(long long productId)
    {
        const int rule = static_cast<int>(number(
            DbLookupValue(&m_db, QStringLiteral("select rule_okr from products where id=?"), QStringLiteral("rule_okr"), {productId})));
        const double scale = std::pow(10.0, rule >= 1 ? rule - 1 : 3);
        double total = 0;
        auto rs = rows(QStringLiteral("select sum(kolv) as s from menutr_point where idm=? and id_product=? group by id_type_eating"),
                       {m_menuRequirement, productId});
        for (; !rs->eof(); rs->moveNext())
            total += std::ceil(number(rs->value(0)) * scale - 1e-9) / scale;
        return total == 0 ? 10.0 : 2 * total;
    }

    void order()
    {
        m_order = add(QStringLiteral("orders"), {{"odate", date(m_today)},
                                                 {"id_supplier", m_supplier},
                                                 {"№docum", SampleDocumentsNumber},
                                                 {"SUM", 0},
                                                 {"status", -1},
                                                 {"status1", -1},
                                                 {"comment", SampleDocumentsComment}});
        std::vector<std::tuple<long long, QVariant, QVariant>> products;
        // The products of the dishes' own recipe rows and those the menu-requirement takes from nested dishes.
        auto rs = rows(QStringLiteral("select distinct id, id_ed_izmer, plpris from products where id in (select r.id_product from "
                                      "day_menu_point as d, recipes as r where d.id_card_recipe = r.id_card_recipes and "
                                      "r.iscard<>-1 and d.id_day_menu=?) or id in (select id_product from menutr_point where "
                                      "idm=?) order by id"),
                       {m_dayMenu, m_menuRequirement});
        for (; !rs->eof(); rs->moveNext())
            products.emplace_back(whole(rs->value(0)), rs->value(1), rs->value(2));
        for (const auto& [product, unit, price] : products)
            add(QStringLiteral("order_point"), {{"id_product", product},
                                                {"id_orders", m_order},
                                                {"id_ed_izmer", unit},
                                                {"cost", price},
                                                {"IDSS", m_store},
                                                {"quantity", orderedQuantity(product)}});
    }

    void receipt()
    {
        m_receipt = add(QStringLiteral("receipt"), {{"№docum", SampleDocumentsNumber},
                                                    {"id_supplier", m_supplier},
                                                    {"rdate", date(m_today)},
                                                    {"rtime", JetValue::toJetTime(QTime(8, 0))},
                                                    {"SUM", 0},
                                                    {"status", -1},
                                                    {"comment", SampleDocumentsComment}});
        std::vector<std::tuple<long long, QVariant, QVariant, QVariant>> lines;
        auto rs = rows(QStringLiteral("select order_point.id_product, order_point.quantity, products.plpris, order_point.id_ed_izmer from "
                                      "order_point, products where order_point.id_product = products.id and id_orders=? order by "
                                      "order_point.id"),
                       {m_order});
        for (; !rs->eof(); rs->moveNext())
            lines.emplace_back(whole(rs->value(0)), rs->value(1), rs->value(2), rs->value(3));
        for (size_t i = 0; i < lines.size(); ++i) {
            const auto& [product, ordered, price, unit] = lines[i];
            // The last product comes with one unit more than ordered, which the write-off then shows.
            const QVariant quantity = i + 1 == lines.size() ? QVariant(number(ordered) + 1) : ordered;
            m_batches.push_back(add(QStringLiteral("storage"), {{"id_product", product},
                                                                {"quantity", quantity},
                                                                {"date_realization", date(m_today.addDays(kSampleShelfDays))},
                                                                {"id_receipt", m_receipt},
                                                                {"cost", price},
                                                                {"id_ed_izmer", unit},
                                                                {"status", 0},
                                                                {"IDSS", m_store},
                                                                {"rddate", date(m_today)},
                                                                // What the goods' label and papers say, as the perishable
                                                                // products' journal takes them over.
                                                                {"izg", QStringLiteral("ООО «Зорька» (пример)")},
                                                                {"date_izg", date(m_today.addDays(-1))},
                                                                {"nom_sert", QStringLiteral("ЕАЭС N RU Д-RU.РА01.В.12345")}}));
        }
    }

    // The expense issues the menu-requirement from the batches as every expense of a menu-requirement
    // is issued, and is approved.
    void expense()
    {
        MenuRequirementWork work(m_db);
        const long long workId = work.load(m_dayMenu, m_menuRequirement);
        MenuRequirementWork::IssueOptions silent;
        silent.silent = true;
        m_expense = work.issue(workId, m_dayMenu, m_menuRequirement, silent).expenseId;
        work.clear(workId);
        m_db.execute(QStringLiteral("update expence_docum set status=-1, [№docum]=?, comment=? where id=?"),
                     {SampleDocumentsNumber, SampleDocumentsComment, m_expense});
    }

    // The write-off takes the unit the last product came with over its order, found spoilt; the rest of
    // what the expense left stays in the store.
    void writeOff()
    {
        m_writeOff = add(QStringLiteral("spisanie"), {{"№docum", SampleDocumentsNumber},
                                                      {"wdate", date(m_today)},
                                                      {"SUM", 0},
                                                      {"status", -1},
                                                      {"comment", SampleDocumentsComment}});
        if (m_batches.empty())
            return;
        BalanceScope scope;
        scope.date = m_today;
        const std::optional<BatchStock> stock = BatchBalance::ofBatch(m_db, m_batches.back(), scope);
        const double quantity = std::min(1.0, stock ? stock->remainder() : 0.0);
        if (quantity > 0)
            add(QStringLiteral("spisanie_point"), {{"id_spisanie", m_writeOff},
                                                   {"id_storage", m_batches.back()},
                                                   {"quantity", quantity},
                                                   {"why", QStringLiteral("Порча при хранении")}});
    }

    // The journal's entries of the day: each vitaminised dish the day's menu-requirement issues a vitamin
    // preparation to, per dose a person, with the eaters given it, what was issued and the meal's time, as
    // the journal's fill writes them. A day that issues no preparation has no entry.
    void vitaminJournal()
    {
        for (const IssuedVitaminDose& dose : IssuedVitaminDoses(m_db, m_menuRequirement)) {
            const bool noMeal = dose.meal.isNull() || whole(dose.meal) == 0;
            // The preparation is put in as the dish is served, at its meal's time.
            const QVariant served =
                noMeal ? QVariant() : DbLookupValue(&m_db, QStringLiteral("select * from eating where id=?;"), QStringLiteral("time"), {whole(dose.meal)});
            const QVariant time = served.isNull() ? JetValue::toJetTime(QTime(12, 0)) : served;
            add(QStringLiteral("vitamin_report"), {{"id_vitamin", dose.product},
                                                   {"id_cards_recipes", dose.dish},
                                                   {"vdate", date(m_today)},
                                                   {"time1", time},
                                                   {"time2", time},
                                                   {"PRO", -1},
                                                   {"quantity_eatings", dose.eaters},
                                                   {"notes", SampleDocumentsComment},
                                                   {"quantity_vita", dose.perEater ? QVariant(*dose.perEater) : QVariant()},
                                                   {"qv", dose.total}});
        }
    }

    // Every total is the sum of its document's lines; the menu-requirement costs what its expense
    // issued, and so does the day menu it issued.
    void totals()
    {
        WriteDocumentTotal(m_db, 28, m_order);
        WriteDocumentTotal(m_db, 24, m_receipt);
        WriteDocumentTotal(m_db, 22, m_expense);
        WriteDocumentTotal(m_db, 25, m_writeOff);
        WriteMenuRequirementCost(m_db, m_menuRequirement);
        WriteDocumentTotal(m_db, 11, m_dayMenu);
    }

    db::Database& m_db;
    QDate m_today;
    bool m_planPresent = false;
    long long m_menuType = 0;
    long long m_firstPlanDay = 0;
    long long m_store = 1;
    long long m_dayMenu = 0;
    std::vector<long long> m_lines;
    long long m_menuRequirement = 0;
    long long m_supplier = 0;
    long long m_order = 0;
    long long m_receipt = 0;
    std::vector<long long> m_batches;
    long long m_expense = 0;
    long long m_writeOff = 0;
};

} // namespace

bool WriteSampleDocuments(const QDate& today)   // the examples' day
{
    db::Database* database = currentDatabase();
    if (!database)
        return false;
    AppState& app = appState();
    app.silentCalculation = true;
    try {
        RunInTransaction(*database, [&] { SampleWriter(*database, today).run(); });
        app.silentCalculation = false;
        return true;
    } catch (const db::DbError& e) {
        app.silentCalculation = false;
        Messages::warning(QStringLiteral("Произошла ошибка при создании файла базы данных. Ошибка: %1 %2.").arg(e.code()).arg(e.message()));
    } catch (const std::exception& e) {
        app.silentCalculation = false;
        Messages::warning(QStringLiteral("Произошла ошибка при создании файла базы данных. Ошибка: 0 %1.").arg(QString::fromUtf8(e.what())));
    }
    return false;
}

const QString SampleDocumentsNumber = QStringLiteral("Пример");
// Short, as journals show it in a column; the command that removes the examples says the rest.
const QString SampleDocumentsComment = QStringLiteral("Пример документа");

QDate SampleDocumentsDate(const QDate& today)
{
    QDate day = today.addDays(-1);
    while (day.dayOfWeek() > 5)
        day = day.addDays(-1);
    return day;
}

namespace {

using db::IdParameterList;

std::vector<long long> ids(db::Database& database, const QString& sql, const db::SqlParams& params)
{
    std::vector<long long> result;
    auto rs = database.openRecordset(sql, db::RecordsetType::Snapshot, params);
    for (; !rs->eof(); rs->moveNext())
        result.push_back(whole(rs->value(0)));
    return result;
}

// The rows of `table` marked as examples in `field`.
std::vector<long long> marked(db::Database& database, const QString& table, const QString& field = QStringLiteral("comment"))
{
    return ids(database, QStringLiteral("select id from %1 where %2=?").arg(table, field), {SampleDocumentsComment});
}

}  // namespace

SampleRemoval RemoveSampleDocuments(db::Database& database, UnfinishedAction* underWay)
{
    SampleRemoval result;
    try {
        const std::vector<long long> dayMenus = marked(database, QStringLiteral("day_menu"));
        db::SqlParams dayMenuIds;
        const std::vector<long long> requirements =
            ids(database, QStringLiteral("select IDM from MENUTM where ID_day_menu in %1").arg(IdParameterList(dayMenus, dayMenuIds)), dayMenuIds);
        const std::vector<long long> orders = marked(database, QStringLiteral("orders"));
        const std::vector<long long> receipts = marked(database, QStringLiteral("receipt"));
        const std::vector<long long> expenses = marked(database, QStringLiteral("expence_docum"));
        const std::vector<long long> writeOffs = marked(database, QStringLiteral("spisanie"));
        const std::vector<long long> journal = marked(database, QStringLiteral("vitamin_report"), QStringLiteral("notes"));
        result.documents = static_cast<int>(dayMenus.size() + requirements.size() + orders.size() + receipts.size() + expenses.size() +
                                            writeOffs.size() + journal.size());
        if (result.documents == 0) {
            result.outcome = SampleRemoval::NoneFound;
            result.message = QStringLiteral("В базе данных нет примеров документов.");
            return result;
        }
        // The user's own documents that take from the example batches, named as every refusal names them.
        BoundSql batches;
        batches.sql = QStringLiteral("select id from storage where id_receipt in %1").arg(IdParameterList(receipts, batches.values));
        const QStringList own = BatchBalance::issuingDocuments(
            database, batches, false, nullptr, BoundSql{QStringLiteral("h.comment is null or h.comment<>?"), {SampleDocumentsComment}});
        if (!own.isEmpty()) {
            result.outcome = SampleRemoval::Refused;
            result.message = QStringLiteral("Примеры документов не удалены: из партий примера прихода взяты продукты в документах: %1. "
                                            "Сначала удалите эти строки или документы.")
                                 .arg(own.join(QStringLiteral(", ")));
            return result;
        }
        RunInTransaction(database, [&] {
            // Each statement runs over the rows whose ids stand in its IN list, lines before their
            // documents.
            const std::pair<const char*, const std::vector<long long>*> statements[] = {
                {"delete * from expense where id_expence_docum in %1", &expenses},
                {"delete * from expence_docum where id in %1", &expenses},
                {"update menutr set id_ex=0 where id_ex in %1", &expenses},
                {"delete * from spisanie_point where id_spisanie in %1", &writeOffs},
                {"delete * from spisanie where id in %1", &writeOffs},
                {"delete * from storage where id_receipt in %1", &receipts},
                {"delete * from receipt where id in %1", &receipts},
                {"delete * from order_point where id_orders in %1", &orders},
                {"delete * from ZAKAZ where id_orders in %1", &orders},
                {"delete * from orders where id in %1", &orders},
                {"delete * from menutr_point where IDM in %1", &requirements},
                {"delete * from MENUTM where IDM in %1", &requirements},
                {"delete * from MENUTR where IDM in %1", &requirements},
                {"delete * from quantity_eating where id_day_menu_point in (select id from day_menu_point where id_day_menu in %1)",
                 &dayMenus},
                {"delete * from day_menu_point where id_day_menu in %1", &dayMenus},
                {"delete * from day_menu where id in %1", &dayMenus},
                {"delete * from vitamin_report where id in %1", &journal},
            };
            for (const auto& [sql, list] : statements) {
                db::SqlParams params;
                database.execute(QString::fromUtf8(sql).arg(IdParameterList(*list, params)), params);
            }
            // The example suppliers go when nothing of the user's own names them.
            database.execute(QStringLiteral("delete * from supplier where notes=? and not id in (select id_supplier from receipt "
                                            "where not id_supplier is null) and not id in (select id_supplier from orders where not "
                                            "id_supplier is null)"),
                             {SampleDocumentsComment});
            if (underWay && database.transactionLevel() == 1)
                underWay->storedByNextCommit(QStringLiteral("примеры документов удалены"));
        });
        result.outcome = SampleRemoval::Removed;
        result.message = QStringLiteral("Примеры документов удалены: %1 док. вместе с их строками и партиями.").arg(result.documents);
    } catch (const std::exception& e) {
        result.outcome = SampleRemoval::Failed;
        // The file as the cause (a full disk, a file that may not be written) is named with the file.
        result.message = db::isFileFailure(e) ? FailedAction::message(e)
                                              : QStringLiteral("Не удалось удалить примеры документов: %1. База данных не изменена.")
                                                    .arg(QString::fromUtf8(e.what()));
    }
    return result;
}

void RemoveSampleDocumentsCommand()
{
    db::Database* database = currentDatabase();
    if (!database)
        return;
    if (!Messages::askYesNo(QStringLiteral("Удалить примеры документов (меню на день, меню-требование, заказ, приход, расход, "
                                           "списание и запись журнала витаминизации с пометкой «Пример»)? Документы, "
                                           "введенные вами, не изменятся.")))
        return;
    // A kill before the removal is stored leaves the examples; the next start of the file says so.
    UnfinishedAction underWay(QStringLiteral("удаление примеров документов"),
                              QStringLiteral("примеры документов остались в базе данных"), database->path());
    const SampleRemoval done = RemoveSampleDocuments(*database, &underWay);
    if (done.outcome == SampleRemoval::Removed)
        WriteLog(QStringLiteral("Удалены примеры документов"));
    Messages::show(done.message, done.outcome == SampleRemoval::Removed || done.outcome == SampleRemoval::NoneFound ? MsgIcon::Information
                                                                                                                      : MsgIcon::Warning);
}
