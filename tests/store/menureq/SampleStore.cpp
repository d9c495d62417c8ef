/*
 * Fills a new test database from the kindergarten package and the sample documents, then looks up
 * the ids that tests start from. It also turns a stored expense or write-off into text, so that
 * two states of it can be compared as strings.
 */
#include "SampleStore.h"

#include "logic/exchange/PackageLoader.h"
#include "platform/core/Folders.h"
#include "platform/db/Database.h"
#include "platform/db/Recordset.h"
#include "logic/stock/menureq/SampleDocuments.h"

#include <gtest/gtest.h>

SampleStore::SampleStore(const QDate& day) : sampleDay(day)
{
    PackageLoadContext context;
    context.database = &db();
    context.fillPlanMenu = true;
    LoadReferencePackage(context, Folders::programFolder() + QStringLiteral("/Примеры/Детский сад/Корвел 2026.zip"),
                         QStringLiteral("СанПиН 2.3/2.4.3590-20"), true);
    // EXPECT rather than ASSERT, because the ASSERT macros return from the function and cannot be
    // used in a constructor. A failure is recorded and the lookups below still run.
    EXPECT_TRUE(WriteSampleDocuments(day));
    // These lookups have no where clause: they rely on the new file holding just the sample's own
    // document of each kind.
    expenseId = value(QStringLiteral("select id from expence_docum")).toLongLong();
    receiptId = value(QStringLiteral("select id from receipt")).toLongLong();
    dayMenuId = value(QStringLiteral("select id from day_menu")).toLongLong();
    savedMenuReqId = value(QStringLiteral("select idm from menutr")).toLongLong();
    // The lowest batch id the expense issues, so the choice does not depend on row order; the
    // product is then read from that same batch.
    m_batch = value(QStringLiteral("select min(id_storage) from expense where id_expence_docum=%1").arg(expenseId)).toLongLong();
    m_product = value(QStringLiteral("select id_product from storage where id=%1").arg(m_batch)).toLongLong();
}

QString SampleStore::documentRows(int kind, long long id)
{
    // Any kind other than 22 is read from the write-off tables.
    const bool expense = kind == 22;
    QString text;
    auto header = db().openRecordset(QStringLiteral("select status, %1, [SUM] from %2 where id=%3")
                                         .arg(expense ? QStringLiteral("ddate") : QStringLiteral("wdate"),
                                              expense ? QStringLiteral("expence_docum") : QStringLiteral("spisanie"))
                                         .arg(id),
                                     db::RecordsetType::Snapshot);
    if (!header->eof())
        text += QStringLiteral("%1|%2|%3\n").arg(header->value(0).toString(), header->value(1).toString(), header->value(2).toString());
    // Releases the header's recordset before the lines are opened.
    header.reset();
    // A write-off line has no eater type, so its rows have two cells where an expense's have
    // three, as in 3|0.45|1. The order by id keeps the text the same between calls.
    auto lines = db().openRecordset(QStringLiteral("select id_storage, quantity%1 from %2 where %3=%4 order by id")
                                        .arg(expense ? QStringLiteral(", id_type_eating") : QString(),
                                             expense ? QStringLiteral("expense") : QStringLiteral("spisanie_point"),
                                             expense ? QStringLiteral("id_expence_docum") : QStringLiteral("id_spisanie"))
                                        .arg(id),
                                    db::RecordsetType::Snapshot);
    for (; !lines->eof(); lines->moveNext()) {
        QStringList cells;
        for (int i = 0; i < lines->fieldCount(); ++i)
            cells << lines->value(i).toString();
        text += cells.join(QLatin1Char('|')) + QLatin1Char('\n');
    }
    return text;
}
