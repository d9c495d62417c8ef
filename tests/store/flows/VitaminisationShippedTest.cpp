// The vitaminisation journal's fill on a database as the first start makes it, kindergarten and school:
// the shipped data hold the vitamin group, its ascorbic acid and the third courses dosed with it, so the
// fill writes the journal from the sample menu-requirement without any setting-up.
#include "support/AddRow.h"
#include "support/ScriptedMessages.h"
#include "support/ShippedDatabase.h"

#include "platform/db/Database.h"
#include "platform/db/JetValue.h"
#include "platform/db/Recordset.h"
#include "data/common/AppState.h"
#include "logic/flows/VitaminisationFill.h"
#include "logic/stock/menureq/MenuRequirementWork.h"
#include "logic/stock/menureq/SampleDocuments.h"

#include <gtest/gtest.h>
#include <QMap>
#include <QSet>

#include <algorithm>
#include <cmath>

namespace {

// The usual dose of ascorbic acid in a portion of a third course, grams, by the eater type's age.
double usualDose(const QString& eaterType)
{
    if (eaterType.startsWith(QStringLiteral("Ясли")))
        return 0.035;
    if (eaterType.startsWith(QStringLiteral("Сад")))
        return 0.05;
    if (eaterType.startsWith(QStringLiteral("Мл.")))
        return 0.06;
    if (eaterType.startsWith(QStringLiteral("Ст.")))
        return 0.07;
    ADD_FAILURE() << "no age for " << eaterType.toStdString();
    return 0;
}

// The eaters of type `type` the sample day's menu serves the dish `dish` at the meal `eating`.
double sampleDayEaters(ShippedDatabase& file, long long dish, long long eating, long long type)
{
    return file.value(QStringLiteral("select sum(q.quantity) as n from quantity_eating as q, day_menu_point as d where q.id_day_menu_point=d.id "
                                     "and d.id_day_menu=%1 and d.id_card_recipe=%2 and d.id_eating=%3 and q.id_type_eating=%4")
                          .arg(file.sampleDayMenu())
                          .arg(dish)
                          .arg(eating)
                          .arg(type),
                      QStringLiteral("n")).toDouble();
}

void fillsTheDosesOfTheSampleDay(ShippedDatabase& file)
{
    const long long saved = file.sampleMenuRequirement();
    ASSERT_GT(saved, 0);
    const long long acid = file.value(QStringLiteral("select p.id from products as p, product_group as g where p.id_product_group=g.id and "
                                                     "g.pname=\"Витамины\" and p.pname=\"Кислота аскорбиновая\""),
                                      QStringLiteral("id")).toLongLong();
    ASSERT_GT(acid, 0);
    // Each eater type's portion of a dosed third course carries its age's usual dose (within the spread
    // of the portions of one age), the card's grams per 100 g of output times the type's output.
    struct Dish {
        double eaters = 0, total = 0;
    };
    QMap<QPair<long long, long long>, Dish> dishes;   // (dish, meal)
    auto lines = file.database().openRecordset(
        QStringLiteral("select m.id_card, m.id_eating, m.kol, m.kolv, t.shname, t.id as type from menutr_point as m, type_eating as t "
                       "where m.id_type_eating=t.id and m.idm=%1 and m.id_product=%2").arg(saved).arg(acid),
        db::RecordsetType::Snapshot);
    int typeLines = 0;
    for (; !lines->eof(); lines->moveNext(), ++typeLines) {
        const long long dish = lines->value(QStringLiteral("id_card")).toLongLong(), type = lines->value(QStringLiteral("type")).toLongLong();
        const QString typeName = lines->value(QStringLiteral("shname")).toString();
        SCOPED_TRACE(typeName.toStdString());
        const double dose = lines->value(QStringLiteral("kol")).toDouble();
        const double card = file.value(QStringLiteral("select r.netto*o.output1/100 as d from recipes as r, [output] as o where "
                                                      "r.id_card_recipes=%1 and r.id_product=%2 and o.id_card_recipe=%1 and o.id_type_eating=%3")
                                           .arg(dish).arg(acid).arg(type),
                                       QStringLiteral("d")).toDouble();
        EXPECT_NEAR(dose, db::JetValue::roundHalfEven(card, 3), 1e-9);
        // A type not served the dish (a diet type, the dish its diet excludes: it drinks the copy made for its
        // diet; a type without a diet, that copy) is issued none of it, and its eaters take no dose of it.
        if (file.value(QStringLiteral("select output1 from [output] where id_card_recipe=%1 and id_type_eating=%2").arg(dish).arg(type),
                       QStringLiteral("output1")).toDouble() == 0) {
            EXPECT_EQ(dose, 0);
            EXPECT_EQ(lines->value(QStringLiteral("kolv")).toDouble(), 0);
            continue;
        }
        EXPECT_GE(dose, usualDose(typeName) * 0.9 - 1e-9);
        EXPECT_LE(dose, usualDose(typeName) * 1.3 + 1e-9);
        const double eaters = sampleDayEaters(file, dish, lines->value(QStringLiteral("id_eating")).toLongLong(), type);
        ASSERT_GT(eaters, 0);
        // The type's total is the card's grams times its eaters, rounded once.
        EXPECT_NEAR(lines->value(QStringLiteral("kolv")).toDouble(), db::JetValue::roundHalfEven(card * eaters, 3), 1e-9);
        Dish& d = dishes[{dish, lines->value(QStringLiteral("id_eating")).toLongLong()}];
        d.eaters += eaters;
        d.total += lines->value(QStringLiteral("kolv")).toDouble();
    }
    ASSERT_GE(typeLines, 2);

    ScriptedMessages msgs;
    const int written = FillVitaminisationJournal(ShippedDatabase::kSampleDay, ShippedDatabase::kSampleDay);
    EXPECT_TRUE(msgs.allUsed());
    EXPECT_GE(written, dishes.size());
    // Rows per dosed dish and meal, one a dose: together all its eaters and what was issued to them; each
    // row's dose is the one a person was given, its total that dose as shown times its eaters.
    QMap<long long, Dish> journaled;
    auto rs = file.database().openRecordset(QStringLiteral("select * from vitamin_report where PRO=-1 order by id"), db::RecordsetType::Snapshot);
    int rows = 0;
    for (; !rs->eof(); rs->moveNext(), ++rows) {
        EXPECT_EQ(rs->value(QStringLiteral("id_vitamin")).toLongLong(), acid);
        EXPECT_EQ(rs->value(QStringLiteral("vdate")).toDateTime().date(), ShippedDatabase::kSampleDay);
        const double eaters = rs->value(QStringLiteral("quantity_eatings")).toDouble();
        const double total = rs->value(QStringLiteral("qv")).toDouble();
        const double each = rs->value(QStringLiteral("quantity_vita")).toDouble();
        Dish& d = journaled[rs->value(QStringLiteral("id_cards_recipes")).toLongLong()];
        d.eaters += eaters;
        d.total += total;
        EXPECT_NEAR(each, db::JetValue::roundHalfEven(total / eaters * 1000, 3) / 1000, 1e-9);
        EXPECT_GT(each, 0.03);
        EXPECT_LT(each, 0.08);
    }
    EXPECT_EQ(rows, written);
    EXPECT_GE(rows, 1);
    for (auto it = dishes.cbegin(); it != dishes.cend(); ++it) {
        SCOPED_TRACE(it.key().first);
        EXPECT_EQ(journaled.value(it.key().first).eaters, it.value().eaters);
        EXPECT_NEAR(journaled.value(it.key().first).total, it.value().total, 1e-6);
    }
}

// The journal's entries of a first start's sample day are what that day's menu-requirement issued: each
// vitaminised dish of the day's menu, each dose a person given to some eater type in a row of its own,
// the rows of a dish together holding its eaters and what was issued to them; a day that issues no
// vitamin preparation has no entry.
void sampleJournalIsWhatTheDayIssued(ShippedDatabase& file)
{
    const long long idm = file.sampleMenuRequirement();
    ASSERT_GT(idm, 0);
    struct Dish {
        double eaters = 0, total = 0;
        QList<double> doses;   // a person's dose of each eater type issued the preparation
    };
    QMap<QPair<long long, long long>, Dish> issued;   // (dish, preparation)
    auto lines = file.database().openRecordset(
        QStringLiteral("select m.id_card, m.id_eating, m.id_product, m.id_type_eating, sum(m.kolv) as q from menutr_point as m, products as p, "
                       "product_group as g where p.id=m.id_product and g.id=p.id_product_group and g.pname like \"*Витамин*\" and m.idm=%1 "
                       "and m.kolv>0 group by m.id_card, m.id_eating, m.id_product, m.id_type_eating").arg(idm),
        db::RecordsetType::Snapshot);
    for (; !lines->eof(); lines->moveNext()) {
        const long long dish = lines->value(QStringLiteral("id_card")).toLongLong();
        const double eaters = sampleDayEaters(file, dish, lines->value(QStringLiteral("id_eating")).toLongLong(),
                                              lines->value(QStringLiteral("id_type_eating")).toLongLong());
        Dish& d = issued[{dish, lines->value(QStringLiteral("id_product")).toLongLong()}];
        d.eaters += eaters;
        d.total += lines->value(QStringLiteral("q")).toDouble();
        if (eaters > 0)
            d.doses << lines->value(QStringLiteral("q")).toDouble() / eaters;
    }
    QMap<QPair<long long, long long>, Dish> journaled;
    auto rs = file.database().openRecordset(QStringLiteral("select * from vitamin_report order by id"), db::RecordsetType::Snapshot);
    for (; !rs->eof(); rs->moveNext()) {
        const long long dish = rs->value(QStringLiteral("id_cards_recipes")).toLongLong();
        SCOPED_TRACE(file.value(QStringLiteral("select cname from card_recipes where id=%1").arg(dish), QStringLiteral("cname")).toString().toStdString());
        EXPECT_EQ(rs->value(QStringLiteral("vdate")).toDateTime().date(), ShippedDatabase::kSampleDay);
        EXPECT_EQ(rs->value(QStringLiteral("PRO")).toInt(), -1);
        // The dish is on the day's menu.
        EXPECT_GT(file.value(QStringLiteral("select count(*) as n from day_menu_point where id_day_menu=%1 and id_card_recipe=%2")
                                 .arg(file.sampleDayMenu())
                                 .arg(dish),
                             QStringLiteral("n"))
                      .toLongLong(),
                  0);
        Dish& d = journaled[{dish, rs->value(QStringLiteral("id_vitamin")).toLongLong()}];
        d.eaters += rs->value(QStringLiteral("quantity_eatings")).toDouble();
        d.total += rs->value(QStringLiteral("qv")).toDouble();
        d.doses << rs->value(QStringLiteral("quantity_vita")).toDouble();
    }
    EXPECT_EQ(journaled.keys(), issued.keys());
    for (auto it = issued.cbegin(); it != issued.cend(); ++it) {
        SCOPED_TRACE(it.key().first);
        const Dish& j = journaled.value(it.key());
        EXPECT_EQ(j.eaters, it.value().eaters);
        EXPECT_NEAR(j.total, it.value().total, 1e-6);
        // No row states a dose nobody was given: each type's dose is a row's, to the thousandth of a
        // milligram the journal prints.
        for (double dose : it.value().doses)
            EXPECT_TRUE(std::any_of(j.doses.cbegin(), j.doses.cend(), [dose](double each) { return std::abs(each - dose) < 5.1e-7; }))
                << dose;
        EXPECT_EQ(j.doses.size(), QSet<double>(j.doses.cbegin(), j.doses.cend()).size());
    }
}

// A kindergarten whose children stay 8-10 hours as the first start makes it, with the sample documents
// the first start writes when asked.
class ShippedEightToTenHoursDatabase : public ShippedDatabase {
public:
    ShippedEightToTenHoursDatabase()
        : ShippedDatabase(ShippedEightToTenHoursDatabaseFile())
    {
        EXPECT_TRUE(WriteSampleDocuments(kSampleDay));
    }
};

}  // namespace

TEST(VitaminisationOnShippedData, KindergartenThirdCoursesFillTheJournal)
{
    ShippedDatabase file;
    fillsTheDosesOfTheSampleDay(file);
}

TEST(VitaminisationOnShippedData, EachFirstStartsSampleJournalIsWhatItsDayIssued)
{
    {
        SCOPED_TRACE("kindergarten");
        ShippedDatabase file;
        sampleJournalIsWhatTheDayIssued(file);
    }
    {
        SCOPED_TRACE("school");
        ShippedSchoolDatabase file;
        sampleJournalIsWhatTheDayIssued(file);
    }
    {
        SCOPED_TRACE("kindergarten and school");
        ShippedBothKindsDatabase file;
        sampleJournalIsWhatTheDayIssued(file);
    }
    {
        SCOPED_TRACE("kindergarten of 8-10 hours");
        ShippedEightToTenHoursDatabase file;
        sampleJournalIsWhatTheDayIssued(file);
    }
}

TEST(VitaminisationOnShippedData, SchoolThirdCoursesFillTheJournal)
{
    ShippedSchoolDatabase file;
    fillsTheDosesOfTheSampleDay(file);
}

namespace {

// The sample day's approved menu-requirement issued anew into its expense (as its approval issues it)
// from store `storeId` (0 every store), with its eater counts times `eaters`.
void IssueTheSampleDayAnew(ShippedDatabase& file, long long storeId, int eaters)
{
    const long long dayMenu = file.sampleDayMenu();
    const long long saved = file.sampleMenuRequirement();
    file.exec(QStringLiteral("update quantity_eating set quantity=quantity*%1 where id_day_menu_point in (select id from day_menu_point "
                             "where id_day_menu=%2)").arg(eaters).arg(dayMenu));
    appState().currentDayMenuId = dayMenu;
    MenuRequirementWork work(file.database());
    const long long workId = work.compute(dayMenu, true);
    MenuRequirementWork::IssueOptions silent;
    silent.silent = true;
    silent.storeId = storeId;
    const MenuRequirementWork::IssueResult issued = work.issue(workId, dayMenu, saved, silent);
    EXPECT_EQ(issued.savedId, saved);
    EXPECT_TRUE(issued.overdrawn);
    work.clear(workId);
    EXPECT_EQ(file.value(QStringLiteral("select status from menutr where idm=%1").arg(saved), QStringLiteral("status")).toInt(), -1);
}

// What the sample day's expense gave of the vitamin preparations, and what the lines needed of them.
struct PreparationIssue {
    double needed = 0, given = 0;
};
PreparationIssue PreparationsOfTheSampleDay(ShippedDatabase& file)
{
    const QString vitamins = QStringLiteral("(select p.id from products as p, product_group as g where g.id=p.id_product_group and "
                                            "g.pname like \"*Витамин*\")");
    PreparationIssue p;
    p.needed = file.value(QStringLiteral("select sum(kolv) as q from menutr_point where idm=%1 and id_product in %2")
                              .arg(file.sampleMenuRequirement()).arg(vitamins),
                          QStringLiteral("q")).toDouble();
    p.given = file.value(QStringLiteral("select sum(x.quantity*e.koef/e2.koef) as q from menutr as m, expense as x, storage as s, ed_izmer as e, "
                                        "products as p, ed_izmer as e2 where m.idm=%1 and x.id_expence_docum=m.id_ex and s.id=x.id_storage and "
                                        "e.id=s.id_ed_izmer and p.id=s.id_product and e2.id=p.id_ed_izmer and s.id_product in %2")
                             .arg(file.sampleMenuRequirement()).arg(vitamins),
                         QStringLiteral("q")).toDouble();
    return p;
}

double JournaledOn(ShippedDatabase& file, const QDate& day, int* rows)
{
    double total = 0;
    *rows = 0;
    auto rs = file.database().openRecordset(QStringLiteral("select qv from vitamin_report where vdate=?"), db::RecordsetType::Snapshot, {day});
    for (; !rs->eof(); rs->moveNext(), ++*rows)
        total += rs->value(0).toDouble();
    return total;
}

}  // namespace

// A day approved with a store that holds none of the day's products: its expense issues nothing, and the
// journal filled over it has no row of that day (the rows an earlier fill wrote from the day's first
// issue go).
TEST(VitaminisationOnShippedData, ADayWhoseStoreCoveredNothingHasNoRow)
{
    ShippedDatabase file;
    const long long empty = AddRow(file.database(), QStringLiteral("STORAGES"), {{"name", QStringLiteral("Склад без продуктов")}});
    IssueTheSampleDayAnew(file, empty, 1);
    ASSERT_EQ(file.value(QStringLiteral("select count(*) as n from expense where id_expence_docum=%1").arg(file.sampleExpense()), QStringLiteral("n"))
                  .toInt(),
              0);
    ScriptedMessages msgs;
    msgs.expect(QStringLiteral("Утвержденные меню-требования на выбранный период"));
    EXPECT_EQ(FillVitaminisationJournal(ShippedDatabase::kSampleDay, ShippedDatabase::kSampleDay), 0);
    EXPECT_TRUE(msgs.allUsed());
    int rows = -1;
    JournaledOn(file, ShippedDatabase::kSampleDay, &rows);
    EXPECT_EQ(rows, 0);
}

// A day approved with a store that covers only part of its preparations: the journal records what was
// issued, per dish, meal and dose, with every eater of it.
TEST(VitaminisationOnShippedData, ADayIssuedInPartRecordsWhatWasIssued)
{
    ShippedDatabase file;
    IssueTheSampleDayAnew(file, 0, 400);
    const PreparationIssue issue = PreparationsOfTheSampleDay(file);
    ASSERT_GT(issue.given, 0);
    ASSERT_LT(issue.given, issue.needed - 0.01);
    ScriptedMessages msgs;
    const int written = FillVitaminisationJournal(ShippedDatabase::kSampleDay, ShippedDatabase::kSampleDay);
    EXPECT_TRUE(msgs.allUsed());
    EXPECT_GT(written, 0);
    int rows = 0;
    const double journaled = JournaledOn(file, ShippedDatabase::kSampleDay, &rows);
    EXPECT_EQ(rows, written);
    // Each row's total to the thousandth of a gram.
    EXPECT_NEAR(journaled, issue.given, 0.0005 * rows + 1e-9);
    // The eaters of each row are the dish's: every eater of the day is counted, given less each.
    auto rs = file.database().openRecordset(QStringLiteral("select quantity_eatings, qv, quantity_vita from vitamin_report where vdate=?"),
                                            db::RecordsetType::Snapshot, {ShippedDatabase::kSampleDay});
    for (; !rs->eof(); rs->moveNext()) {
        EXPECT_GE(rs->value(0).toDouble(), 400);
        EXPECT_NEAR(rs->value(2).toDouble(), db::JetValue::roundHalfEven(rs->value(1).toDouble() / rs->value(0).toDouble() * 1000, 3) / 1000, 1e-9);
    }
}

// A day whose issue was taken back keeps no dose. The fill over it removes the rows it wrote for the day
// (a row entered by hand stays) and says that the day's expense is not executed, whether the day was set
// back whole (its day menu, menu-requirement and expense drafts, as the day menu's «Нет» leaves it) or
// only its expense is a draft; never that the vitamin group is missing.
TEST(VitaminisationOnShippedData, ADayNoLongerIssuedKeepsNoDose)
{
    const struct {
        const char* name;
        int menuRequirementStatus;
    } cases[] = {{"the day set back", 0}, {"the expense a draft under an approved menu-requirement", -1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ShippedDatabase file;
        {
            ScriptedMessages msgs;
            ASSERT_GT(FillVitaminisationJournal(ShippedDatabase::kSampleDay, ShippedDatabase::kSampleDay), 0);
            EXPECT_TRUE(msgs.allUsed());
        }
        // The shipped journal holds the sample day's rows only.
        const QVariant acid = file.value(QStringLiteral("select id_vitamin from vitamin_report where pro=-1"), QStringLiteral("id_vitamin"));
        const long long byHand = AddRow(file.database(), QStringLiteral("vitamin_report"),
                                        {{"vdate", QDateTime(ShippedDatabase::kSampleDay, QTime(0, 0), Qt::UTC)},
                                         {"id_vitamin", acid},
                                         {"PRO", 0},
                                         {"quantity_eatings", 10},
                                         {"qv", 0.5}});
        file.exec(QStringLiteral("update expence_docum set status=0 where id=%1").arg(file.sampleExpense()));
        file.exec(QStringLiteral("update menutr set status=%1 where idm=%2").arg(c.menuRequirementStatus).arg(file.sampleMenuRequirement()));
        if (c.menuRequirementStatus == 0)
            file.exec(QStringLiteral("update day_menu set status=0 where id=%1").arg(file.sampleDayMenu()));

        ScriptedMessages msgs;
        msgs.refuseUnexpected();
        msgs.expect(QStringLiteral("Расход № "));
        EXPECT_EQ(FillVitaminisationJournal(ShippedDatabase::kSampleDay, ShippedDatabase::kSampleDay), 0);
        EXPECT_TRUE(msgs.allUsed());
        ASSERT_EQ(msgs.shown().size(), 1);
        EXPECT_TRUE(msgs.shown().first().contains(QStringLiteral(" не выполнен (черновик)"))) << msgs.shown().first().toStdString();
        EXPECT_FALSE(msgs.shown().first().contains(QStringLiteral("заведите"))) << msgs.shown().first().toStdString();
        int rows = -1;
        JournaledOn(file, ShippedDatabase::kSampleDay, &rows);
        EXPECT_EQ(rows, 1);
        EXPECT_EQ(file.value(QStringLiteral("select id from vitamin_report"), QStringLiteral("id")).toLongLong(), byHand);
    }
}
