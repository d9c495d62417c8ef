#pragma once
#include "support/TemplateDatabase.h"

#include <QDate>
#include <QString>
#include <QVariant>

namespace db {
class Database;
}

// A working database for one store test (the template opened twice: the second open brings back the
// columns the first one renamed, order lines' quantity). The small writers put in the rows the store
// tests need and return their keys.
class StoreDatabase : public TemplateDatabase {
public:
    StoreDatabase();

    db::Database& db() { return database(); }

    QVariant value(const QString& sql);
    using TemplateDatabase::value;

    long long product(const QString& name, int ruleOkr = 0);
    // A unit of `koef` grams.
    long long unit(double koef);
    long long store(const QString& name);
    long long receipt(const QString& number, const QDate& date, bool approved, long long supplier = 0);
    long long batch(long long receiptId, long long productId, double quantity, double cost,
                    const QDate& useBy = QDate(2030, 1, 1), long long storeId = 1);
    // A batch entered directly as a balance (status true), dated `delivered` (none when invalid).
    long long balanceBatch(long long productId, double quantity, double cost, const QDate& useBy,
                           const QDate& delivered, long long storeId = 1);
    long long expenseDocument(const QString& number, const QDate& date, bool approved);
    long long expenseLine(long long documentId, long long batchId, double quantity, long long eaterType = 0);
    long long writeOff(const QString& number, const QDate& date, bool approved);
    long long writeOffLine(long long documentId, long long batchId, double quantity);
    long long order(const QString& number, const QDate& date);
    long long orderLine(long long orderId, long long productId, double quantity, double cost);

    static QString d(const QDate& date);   // a Jet date literal

private:
    long long insertRow(const QString& table, const QString& key, const QString& columns, const QString& values);
};
