#pragma once
#include "store/StoreDatabase.h"

#include <QDate>
#include <QString>

// A working database as the program makes it for a new kindergarten: the shipped package with its
// plan-menus and the sample documents, the sample day dated `sampleDay` (an approved day menu,
// menu-requirement and expense that issue the sample receipt's batches).
class SampleStore : public StoreDatabase {
public:
    explicit SampleStore(const QDate& sampleDay);

    QDate sampleDay;
    long long expenseId = 0;
    long long receiptId = 0;
    long long dayMenuId = 0;
    long long savedMenuReqId = 0;

    // The rows of an expense or write-off (22 or 25) as text: the header's status, date and total, then
    // each line's batch, quantity and eater type, in line order.
    QString documentRows(int kind, long long id);
    // A product the sample expense issues, with its batch.
    long long issuedProduct() const { return m_product; }
    long long issuedBatch() const { return m_batch; }

private:
    long long m_product = 0;
    long long m_batch = 0;
};
