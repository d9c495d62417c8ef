#pragma once

namespace db {
class Database;
}

// Groups the many small schema and data changes of one stage into one transaction, so the file is
// written once instead of once per statement. It is committed when the scope ends, also when the
// stage fails: what a stage changed before its failure stays, as it would without the grouping.
// Steps that must be all or nothing use a transaction of their own inside it.
class CommitScope {
public:
    explicit CommitScope(db::Database& database);
    ~CommitScope();
    CommitScope(const CommitScope&) = delete;
    CommitScope& operator=(const CommitScope&) = delete;

private:
    db::Database& m_database;
    int m_level = -1;   // the transaction level before the scope began; -1 when none was begun
};
