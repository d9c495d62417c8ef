#include "logic/flows/VitaminisationFill.h"

#include "data/common/AppState.h"
#include "data/common/DbAccess.h"
#include "data/common/SqlLiterals.h"
#include "logic/lists/ListWindow.h"
#include "platform/core/Messages.h"
#include "platform/db/Database.h"
#include "platform/db/JetValue.h"
#include "logic/records/VitaminJournalTimes.h"
#include "platform/db/StoredValue.h"

#include <QLocale>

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

// Writes the row of one dish, product, date and meal; its key is the meal time.
void writeRow(db::Database& database, const MenuRequirementOfPeriod& mr, long long product, long long dish, const QVariant& meal,
              const UsualTimes& usual)
{
    const QDate day = db::JetValue::fromJetDate(db::JetValue::toDateNumber(mr.date).value_or(0)).date();
    const bool noMeal = withoutMeal(meal);
    const QVariant mealTime =
        noMeal ? usual.meal : firstValue(database, QStringLiteral("select * from eating where id=?;"), QStringLiteral("time"), {meal.toLongLong()});
    const QVariant addingTime = noMeal ? usual.adding : mealTime;
    long long rowId = 0;
    {
        auto rows = database.openRecordset(
            QStringLiteral("select * from vitamin_report where id_cards_recipes=? and id_vitamin=? and vdate=? order by id;"),
            db::RecordsetType::Snapshot, {dish, product, day});
        for (; !rows->eof() && rowId == 0; rows->moveNext())
            if (sameTime(rows->value(QStringLiteral("time2")), mealTime))
                rowId = rows->value(QStringLiteral("id")).toLongLong();
    }
    const QString issueMeal = noMeal ? QStringLiteral(" and (id_eating is null or id_eating=0)") : QStringLiteral(" and id_eating=?");
    const db::SqlParams mealId = noMeal ? db::SqlParams{} : db::SqlParams{meal.toLongLong()};
    // All the day-menu lines of the dish at the meal count, however many there are; without a meal (the
    // lines then carry their dish category) every line of the dish does. Only the eaters of the types the
    // menu-requirement issues the vitamin to in the dish count: a type served none of the dish (no output
    // for it, a diet that leaves it out) takes none of the dose.
    const QString lineMeal = noMeal ? QString() : QStringLiteral(" and id_eating=?");
    db::SqlParams eaterParams{mr.idm, dish};
    eaterParams.insert(eaterParams.end(), mealId.begin(), mealId.end());
    eaterParams.insert(eaterParams.end(), {mr.idm, dish, product});
    eaterParams.insert(eaterParams.end(), mealId.begin(), mealId.end());
    const QVariant eaters = firstValue(
        database,
        QStringLiteral("SELECT sum(quantity) as kol from quantity_eating where id_day_menu_point in (select id from day_menu_point where "
                       "id_day_menu in (select id_day_menu from menutm where idm=?) and id_card_recipe=?%1) and id_type_eating in "
                       "(select id_type_eating from menutr_point where idm=? and id_card=? and id_product=? and kolv>0%2);")
            .arg(lineMeal, issueMeal),
        QStringLiteral("kol"), eaterParams);
    db::SqlParams totalParams{mr.idm, dish};
    totalParams.insert(totalParams.end(), mealId.begin(), mealId.end());
    totalParams.emplace_back(product);
    const QVariant total = firstValue(
        database, QStringLiteral("select sum(kolv) as s from menutr_point where idm=? and id_card=?%1 and id_product=?;").arg(issueMeal),
        QStringLiteral("s"), totalParams);
    auto row = rowId ? database.openRecordset(QStringLiteral("select * from vitamin_report where id=?;"),
                                              db::RecordsetType::Dynaset, {rowId})
                     : database.openRecordset(QStringLiteral("vitamin_report"));
    if (rowId)
        row->edit();
    else
        row->addNew();
    row->setValue(QStringLiteral("id_vitamin"), product);
    row->setValue(QStringLiteral("id_cards_recipes"), dish);
    row->setValue(QStringLiteral("vdate"), QDateTime(day, QTime(0, 0), Qt::UTC));
    row->setValue(QStringLiteral("PRO"), -1);
    // A value that cannot be had is not written: a new row leaves it empty, an old one keeps it.
    if (const auto n = optionalNumber(eaters))
        row->setValue(QStringLiteral("quantity_eatings"), *n);
    if (const auto q = optionalNumber(total))
        row->setValue(QStringLiteral("qv"), db::JetValue::roundHalfEven(*q, 3));
    const auto storedEaters = optionalNumber(row->value(QStringLiteral("quantity_eatings")));
    const auto storedTotal = optionalNumber(row->value(QStringLiteral("qv")));
    // The total is what the menu-requirements issued, as their papers show it; the vitamin a person is
    // derived from it, so that the journal and the issue never disagree.
    if (storedEaters && storedTotal && *storedEaters != 0)
        row->setValue(QStringLiteral("quantity_vita"), VitaminPerEater(*storedTotal, *storedEaters));
    if (!mealTime.isNull()) {
        row->setValue(QStringLiteral("time1"), addingTime);
        row->setValue(QStringLiteral("time2"), mealTime);
    }
    row->update();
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
    if (requirements.isEmpty()) {
        Messages::info(QStringLiteral("Нет ни одного утвержденного меню-требования на выбранный период ") + periodDate(periodStart)
                       + QStringLiteral(" - ") + periodDate(periodEnd) + QStringLiteral("."));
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
    database->beginTrans();
    try {
        for (const MenuRequirementOfPeriod& mr : requirements) {
            for (long long product : products) {
                auto pairs = database->openRecordset(
                    QStringLiteral("select distinct id_eating,id_card from menutr_point where idm=? and id_product=?;"),
                    db::RecordsetType::Snapshot, {mr.idm, product});
                for (; !pairs->eof(); pairs->moveNext()) {
                    writeRow(*database, mr, product, pairs->value(QStringLiteral("id_card")).toLongLong(), pairs->value(QStringLiteral("id_eating")), usual);
                    ++written;
                }
            }
        }
        database->commitTrans();
    } catch (const std::exception&) {
        database->rollback();
        Messages::warning(QStringLiteral("Не удалось заполнить журнал витаминизации. Изменения не сохранены."));
        return 0;
    }
    // A period whose menu-requirements issue no vitamin preparation fills nothing: it says so rather
    // than end as if the journal were filled.
    if (written == 0)
        Messages::info(QStringLiteral("Утвержденные меню-требования на выбранный период ") + periodDate(periodStart) + QStringLiteral(" - ") +
                       periodDate(periodEnd) + QStringLiteral(" не выдают ни одного продукта группы \"Витамины\". ") + kVitaminSetUp);
    return written;
}

void FillVitaminisationJournalOfList(ListWindow& window)
{
    FillVitaminisationJournal(window.periodStart(), window.periodEnd());
}
