// The papers of a menu-requirement show what its expense issues: each eater type's day quantity of a
// product on the forms (the type's column of No. 299, the cook's form) is what the expense gives the
// type, and the dish columns add up to it. On the sample days the first start makes, kindergarten and
// school.
#include "support/ShippedDatabase.h"

#include "logic/forms/menureq/MenuReqPrintData.h"
#include "logic/forms/menureq/MenuReqPrintFrame.h"
#include "platform/db/Database.h"
#include "platform/db/Recordset.h"

#include <QHash>
#include <QPair>
#include <gtest/gtest.h>

namespace {

void expectPapersShowTheIssue(ShippedDatabase& file)
{
    using menureqprint::MenuReqPrintData;
    const MenuReqPrintData data(file.database(), menureqprint::PrintDocumentOf(file.sampleDayMenu(), file.sampleMenuRequirement(), 0));
    const QHash<QPair<long long, long long>, double> onPaper = data.productTotals(true);
    ASSERT_FALSE(onPaper.isEmpty());

    QHash<QPair<long long, long long>, double> issued;
    auto rs = file.database().openRecordset(
        QStringLiteral("select s.id_product, e.id_type_eating, e.quantity*u.koef/pu.koef from ((((expense as e inner join storage as s "
                       "on s.id=e.id_storage) inner join ed_izmer as u on u.id=s.id_ed_izmer) inner join products as p on "
                       "p.id=s.id_product) inner join ed_izmer as pu on pu.id=p.id_ed_izmer) where e.id_expence_docum=?"),
        db::RecordsetType::Snapshot, {file.sampleExpense()});
    for (; !rs->eof(); rs->moveNext())
        issued[qMakePair(rs->value(0).toLongLong(), rs->value(1).toLongLong())] += rs->value(2).toDouble();
    rs.reset();

    // The dish columns of each type, added up.
    QHash<QPair<long long, long long>, double> dishColumns;
    auto dishes = file.database().openRecordset(
        QStringLiteral("select distinct id_card, id_type_eating from menutr_point where idm=?"), db::RecordsetType::Snapshot,
        {file.sampleMenuRequirement()});
    for (; !dishes->eof(); dishes->moveNext()) {
        const long long type = dishes->value(1).toLongLong();
        const auto column = data.quantities(dishes->value(0).toLongLong(), type, 0, nullptr, true);
        for (auto it = column.cbegin(); it != column.cend(); ++it)
            dishColumns[qMakePair(it.key(), type)] += it.value().allEaters;
    }

    for (auto it = onPaper.cbegin(); it != onPaper.cend(); ++it) {
        const QString name = file.value(QStringLiteral("select pname from products where id=%1").arg(it.key().first), QStringLiteral("pname")).toString();
        SCOPED_TRACE(name.toStdString() + ", eater type " + std::to_string(it.key().second));
        EXPECT_NEAR(it.value(), issued.value(it.key()), 1e-9);
        EXPECT_NEAR(dishColumns.value(it.key()), it.value(), 1e-9);
    }
    for (auto it = issued.cbegin(); it != issued.cend(); ++it)
        EXPECT_TRUE(onPaper.contains(it.key())) << it.key().first << " " << it.key().second;
}

}  // namespace

TEST(SharedNeedOnPaper, EachEaterTypesQuantityOnThePapersIsWhatTheExpenseGivesIt)
{
    {
        SCOPED_TRACE("kindergarten");
        ShippedDatabase file;
        expectPapersShowTheIssue(file);
    }
    {
        SCOPED_TRACE("school");
        ShippedSchoolDatabase file;
        expectPapersShowTheIssue(file);
    }
}
