#pragma once
#include <exception>

namespace db {
class Database;
}

// One transaction around a calculation that replaces stored queries, work tables or stored results:
// either all of it lands or none. Committed by commit(); rolled back when it goes without one.
// Transactions nest, so a run over many cards may hold one around all of them.
class CalculationTransaction {
public:
    explicit CalculationTransaction(db::Database* database);
    ~CalculationTransaction();
    CalculationTransaction(const CalculationTransaction&) = delete;
    CalculationTransaction& operator=(const CalculationTransaction&) = delete;

    // False when the transaction could not be begun (no database).
    bool isActive() const { return m_database != nullptr; }
    // Commits; false (and rolled back) when the commit fails, with the failure kept in `failure()`.
    bool commit();
    // Why the commit failed (a full disk, say); null when it did not.
    std::exception_ptr failure() const { return m_failure; }

private:
    db::Database* m_database = nullptr;
    std::exception_ptr m_failure;
};
