#include "logic/flows/VitaminisationFill.h"

#include "data/common/AppState.h"
#include "data/common/DbAccess.h"
#include "data/common/SqlLiterals.h"
#include "logic/lists/ListWindow.h"
#include "platform/core/Messages.h"
#include "platform/db/Database.h"
#include "platform/db/JetValue.h"
#include "logic/records/VitaminJournalTimes.h"
#include "logic/stock/IssuedVitamins.h"
#include "logic/stock/ShortageReport.h"
#include "platform/db/StoredValue.h"

#include <QLocale>

#include <algorithm>
#include <cmath>
#include <optional>
#include <vector>

namespace {

using db::stored::optionalNumber;

QString periodDate(const QDate& date)
{
    return QLocale(QLocale::Russian, QLocale::Russia).toString(date, QStringLiteral("dd MMMM yyyy"));
}

// A line of a menu formed by dish categories names no meal (Null, or 0 in older rows).
bool withoutMeal(const QVariant& meal)
{
    return meal.isNull() || meal.toLongLong() == 0;
}

QVariant firstValue(db::Database& database, const QString& sql, const QString& field, const db::SqlParams& params)
{
    auto rs = database.openRecordset(sql, db::RecordsetType::Snapshot, params);
    return rs->eof() ? QVariant() : rs->value(field);
}

bool sameTime(const QVariant& a, const QVariant& b)
{
    if (a.isNull() || b.isNull())
        return a.isNull() == b.isNull();
    return db::JetValue::toDateNumber(a) == db::JetValue::toDateNumber(b);
}

struct MenuRequirementOfPeriod {
    long long idm = 0;
    QVariant date;
};

// The times of a dish served without a meal: those the journal's own entries hold most often.
struct UsualTimes {
    QVariant adding;
    QVariant meal;
};

// Writes the rows of one dish, product, date and meal, one per dose a person (`doses`, all of that dish,
// product and meal); their key is the meal time and the dose. A row the fill wrote before for another
// dose of the same key is taken for a new dose, and one no dose takes any more is removed: it stated
// what was not given. Returns the meal time of the key.
QVariant writeRows(db::Database& database, const MenuRequirementOfPeriod& mr, const std::vector<const IssuedVitaminDose*>& doses,
               const UsualTimes& usual)
{
    const IssuedVitaminDose& first = *doses.front();
    const QDate day = db::JetValue::fromJetDate(db::JetValue::toDateNumber(mr.date).value_or(0)).date();
    const bool noMeal = withoutMeal(first.meal);
    const QVariant mealTime = noMeal ? usual.meal
                                     : firstValue(database, QStringLiteral("select * from eating where id=?;"), QStringLiteral("time"),
                                                  {first.meal.toLongLong()});
    const QVariant addingTime = noMeal ? usual.adding : mealTime;
    struct Existing {
        long long id = 0;
        std::optional<double> perEater;
        bool taken = false;
    };
    std::vector<Existing> existing;
    {
        auto rows = database.openRecordset(
            QStringLiteral("select * from vitamin_report where id_cards_recipes=? and id_vitamin=? and vdate=? order by id;"),
            db::RecordsetType::Snapshot, {first.dish, first.product, day});
        for (; !rows->eof(); rows->moveNext())
            if (sameTime(rows->value(QStringLiteral("time2")), mealTime))
                existing.push_back({rows->value(QStringLiteral("id")).toLongLong(), optionalNumber(rows->value(QStringLiteral("quantity_vita")))});
    }
    const auto sameDose = [](const std::optional<double>& a, const std::optional<double>& b) {
        return a.has_value() == b.has_value() && (!a || std::abs(*a - *b) < 5e-7);
    };
    std::vector<long long> rowOf(doses.size(), 0);
    for (size_t i = 0; i < doses.size(); ++i)
        for (Existing& e : existing)
            if (!e.taken && sameDose(e.perEater, doses[i]->perEater)) {
                e.taken = true;
                rowOf[i] = e.id;
                break;
            }
    for (size_t i = 0; i < doses.size(); ++i)
        for (Existing& e : existing)
            if (rowOf[i] == 0 && !e.taken) {
                e.taken = true;
                rowOf[i] = e.id;
            }
    for (const Existing& e : existing)
        if (!e.taken)
            database.execute(QStringLiteral("delete from vitamin_report where id=? and pro=-1"), {e.id});
    for (size_t i = 0; i < doses.size(); ++i) {
        const IssuedVitaminDose& dose = *doses[i];
        const long long rowId = rowOf[i];
        auto row = rowId ? database.openRecordset(QStringLiteral("select * from vitamin_report where id=?;"), db::RecordsetType::Dynaset, {rowId})
                         : database.openRecordset(QStringLiteral("vitamin_report"));
        if (rowId)
            row->edit();
        else
            row->addNew();
        row->setValue(QStringLiteral("id_vitamin"), dose.product);
        row->setValue(QStringLiteral("id_cards_recipes"), dose.dish);
        row->setValue(QStringLiteral("vdate"), QDateTime(day, QTime(0, 0), Qt::UTC));
        row->setValue(QStringLiteral("PRO"), -1);
        row->setValue(QStringLiteral("quantity_eatings"), dose.eaters);
        // The total is what the menu-requirement issued to the eaters of this dose, as its papers show
        // it; the dose a person is derived from it, so that the journal and the issue never disagree.
        row->setValue(QStringLiteral("qv"), dose.total);
        row->setValue(QStringLiteral("quantity_vita"), dose.perEater ? QVariant(*dose.perEater) : QVariant());
        if (!mealTime.isNull()) {
            row->setValue(QStringLiteral("time1"), addingTime);
            row->setValue(QStringLiteral("time2"), mealTime);
        }
        row->update();
    }
    return mealTime;
}

// A row the fill wrote: its day, dish, preparation and meal time.
struct FilledKey {
    QDate day;
    long long dish = 0;
    long long product = 0;
    QVariant mealTime;
};

// Removes the rows the fill wrote before in the period for the preparations `products` that no dose of
// this run takes (`kept`): a dish whose preparation the day's expense did not issue (any more), a day
// whose menu-requirement is no longer approved or whose expense is no longer executed, has no row. Rows
// entered by hand stay. Returns the number of rows removed.
int removeRowsNotIssued(db::Database& database, const QDate& periodStart, const QDate& periodEnd, const QList<long long>& products,
                        const std::vector<FilledKey>& kept)
{
    std::vector<long long> gone;
    auto rows = database.openRecordset(QStringLiteral("select * from vitamin_report where vdate between ? and ? and pro=-1 order by id;"),
                                       db::RecordsetType::Snapshot, {periodStart, periodEnd});
    for (; !rows->eof(); rows->moveNext()) {
        const long long product = rows->value(QStringLiteral("id_vitamin")).toLongLong();
        if (!products.contains(product))
            continue;
        const QDate day = db::JetValue::fromJetDate(db::JetValue::toDateNumber(rows->value(QStringLiteral("vdate"))).value_or(0)).date();
        const long long dish = rows->value(QStringLiteral("id_cards_recipes")).toLongLong();
        const QVariant time = rows->value(QStringLiteral("time2"));
        const bool takes = std::any_of(kept.cbegin(), kept.cend(), [&](const FilledKey& k) {
            return k.day == day && k.dish == dish && k.product == product && sameTime(k.mealTime, time);
        });
        if (!takes)
            gone.push_back(rows->value(QStringLiteral("id")).toLongLong());
    }
    rows.reset();
    for (const long long id : gone)
        database.execute(QStringLiteral("delete from vitamin_report where id=? and pro=-1"), {id});
    return static_cast<int>(gone.size());
}

// The draft expenses of the menu-requirements dated in the period whose day menu has no executed
// expense, as the user knows them ("Расход № 3 от 07.12.2026"), in date order: the days that issued
// nothing yet.
QStringList expensesNotExecuted(db::Database& database, const QDate& periodStart, const QDate& periodEnd)
{
    QStringList names;
    auto rs = database.openRecordset(QStringLiteral("select menutr.id_ex, menutm.id_day_menu from menutr, menutm, expence_docum where "
                                                    "menutm.idm=menutr.idm and menutr.date between ? and ? and "
                                                    "expence_docum.id=menutr.id_ex and expence_docum.status=0 order by menutr.date, "
                                                    "menutr.idm;"),
                                     db::RecordsetType::Snapshot, {periodStart, periodEnd});
    for (; !rs->eof(); rs->moveNext()) {
        const long long executed = DbRecordCount(&database,
                                                 QStringLiteral("select menutr.idm from menutr, menutm, expence_docum where "
                                                                "menutm.idm=menutr.idm and menutm.id_day_menu=? and "
                                                                "expence_docum.id=menutr.id_ex and expence_docum.status<>0"),
                                                 {rs->value(1).toLongLong()});
        const QString name = StoreDocumentName(database, 22, rs->value(0).toLongLong());
        if (executed == 0 && !names.contains(name))
            names << name;
    }
    return names;
}

}  // namespace

namespace {

// What the fill needs and where the user puts it.
const QString kVitaminSetUp = QStringLiteral(
    "Чтобы заполнить журнал, заведите в справочнике \"Группы продуктов\" группу \"Витамины\", внесите в нее в справочнике "
    "\"Продукты\" витаминный препарат (например, \"Кислота аскорбиновая\"), добавьте его строкой в технологические карты "
    "витаминизируемых блюд (компот, кисель, напиток) и утвердите меню-требования с этими блюдами; затем повторите заполнение.");

}  // namespace

int FillVitaminisationJournal(const QDate& periodStart, const QDate& periodEnd)
{
    AppState& s = appState();
    db::Database* database = currentDatabase();
    if (!database)
        return 0;
    const QVariant group = DbLookupValue(QStringLiteral("select * from product_group where pname like \"*Витамин*\";"), QStringLiteral("id"));
    if (group.isNull() || group.toString().isEmpty()) {
        // A new database has no such group: the message says how to set the journal up.
        Messages::info(QStringLiteral("Нет группы продуктов \"Витамины\". ") + kVitaminSetUp);
        return 0;
    }
    s.periodStart = periodStart;
    s.periodEnd = periodEnd;
    const QString period = periodDate(periodStart) + QStringLiteral(" - ") + periodDate(periodEnd);
    QList<MenuRequirementOfPeriod> requirements;
    QList<long long> products;
    try {
        auto rs = database->openRecordset(QStringLiteral("select * from menutr where date between  ? and ? and status=-1;"),
                                          db::RecordsetType::Snapshot, {periodStart, periodEnd});
        for (; !rs->eof(); rs->moveNext())
            requirements << MenuRequirementOfPeriod{rs->value(QStringLiteral("IDM")).toLongLong(), rs->value(QStringLiteral("date"))};
        auto ps = database->openRecordset(QStringLiteral("select * from products where id_product_group=?;"),
                                          db::RecordsetType::Snapshot, {group.toLongLong()});
        for (; !ps->eof(); ps->moveNext())
            products << ps->value(QStringLiteral("id")).toLongLong();
    } catch (const std::exception&) {
    }
    if (requirements.isEmpty() && products.isEmpty()) {
        Messages::info(QStringLiteral("Нет ни одного утвержденного меню-требования на выбранный период ") + period + QStringLiteral("."));
        return 0;
    }
    if (products.isEmpty()) {
        Messages::info(
            QStringLiteral("Нет ни одного продукта в группе продуктов \"Витамины\". ") + kVitaminSetUp);
        return 0;
    }
    // Taken before the fill writes anything, so that every row of the run gets the same.
    const UsualTimes usual{db::JetValue::toJetTime(UsualVitaminAddingTime()), db::JetValue::toJetTime(UsualVitaminMealTime())};
    int written = 0;
    int removed = 0;
    std::vector<FilledKey> kept;
    QStringList notExecuted;
    try {
        notExecuted = expensesNotExecuted(*database, periodStart, periodEnd);
    } catch (const std::exception&) {
    }
    database->beginTrans();
    try {
        for (const MenuRequirementOfPeriod& mr : requirements) {
            const QDate day = db::JetValue::fromJetDate(db::JetValue::toDateNumber(mr.date).value_or(0)).date();
            // Each dish, product and meal with its doses, the doses in the order they come.
            const std::vector<IssuedVitaminDose> doses = IssuedVitaminDoses(*database, mr.idm, products);
            for (size_t i = 0; i < doses.size();) {
                std::vector<const IssuedVitaminDose*> same{&doses[i]};
                size_t j = i + 1;
                for (; j < doses.size() && doses[j].product == doses[i].product && doses[j].dish == doses[i].dish &&
                       withoutMeal(doses[j].meal) == withoutMeal(doses[i].meal) &&
                       (withoutMeal(doses[i].meal) || doses[j].meal.toLongLong() == doses[i].meal.toLongLong());
                     ++j)
                    same.push_back(&doses[j]);
                kept.push_back({day, doses[i].dish, doses[i].product, writeRows(*database, mr, same, usual)});
                written += static_cast<int>(same.size());
                i = j;
            }
        }
        removed = removeRowsNotIssued(*database, periodStart, periodEnd, products, kept);
        database->commitTrans();
    } catch (const std::exception&) {
        database->rollback();
        Messages::warning(QStringLiteral("Не удалось заполнить журнал витаминизации. Изменения не сохранены."));
        return 0;
    }
    // The rows of days that no longer issue went: the user is told, as the rows were the fill's own.
    const QString removedText =
        removed > 0 ? QStringLiteral(" Удалены записи автоматического расчета за дни, по которым выдача витаминов больше не выполнена: %1.")
                          .arg(removed)
                    : QString();
    // A day whose expense is a draft issued nothing yet: that is what the user is told, not how to set up
    // a group that is there.
    if (!notExecuted.isEmpty()) {
        Messages::info((notExecuted.size() == 1
                            ? QStringLiteral("%1 не выполнен (черновик): продукты по нему со склада не выданы, и витамины этого дня в "
                                             "журнал не внесены. Выполните расход, затем повторите заполнение.")
                            : QStringLiteral("Не выполнены расходы (черновики): %1. Продукты по ним со склада не выданы, и витамины этих "
                                             "дней в журнал не внесены. Выполните расходы, затем повторите заполнение."))
                               .arg(notExecuted.join(QStringLiteral(", "))) +
                       removedText);
        return written;
    }
    if (requirements.isEmpty()) {
        Messages::info(QStringLiteral("Нет ни одного утвержденного меню-требования на выбранный период ") + period + QStringLiteral(".") +
                       removedText);
        return 0;
    }
    // A period whose menu-requirements issue no vitamin preparation fills nothing: it says so rather
    // than end as if the journal were filled.
    if (written == 0)
        Messages::info(QStringLiteral("Утвержденные меню-требования на выбранный период ") + period +
                       QStringLiteral(" не выдают ни одного продукта группы \"Витамины\". ") + kVitaminSetUp + removedText);
    return written;
}

void FillVitaminisationJournalOfList(ListWindow& window)
{
    FillVitaminisationJournal(window.periodStart(), window.periodEnd());
}
