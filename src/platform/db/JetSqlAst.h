#pragma once

#include <QString>
#include <QStringList>
#include <deque>
#include <memory>
#include <vector>

namespace db {

struct JetSelect;

// An expression of a Jet statement.
struct JetExpr {
    enum Kind {
        Number, String, Null, Date, Bool,
        Column,     // parts: name pieces (a.b.c); bracketed pieces may hold dots
        Star,       // * or q.* (parts = qualifier)
        Unary,      // op: "-", "+", "NOT"
        Binary,     // op: OR AND XOR EQV IMP = <> < > <= >= & + - * / \ MOD ^
        Call,       // op: function name as written; args; distinct
        IsNull,     // args[0] IS [NOT] NULL
        In,         // args[0] [NOT] IN (args[1..]) or IN (select)
        Between,    // args[0] [NOT] BETWEEN args[1] AND args[2]
        Like,       // args[0] [NOT] LIKE args[1]
        Subquery,   // (select)
        Exists      // EXISTS (select)
    };
    Kind kind = Null;
    QString op;                 // operator / function name / literal text
    double number = 0;          // Number, Date, Bool
    QStringList parts;          // Column / Star
    std::vector<bool> bracketed;
    std::vector<JetExpr*> args;
    JetSelect* select = nullptr;
    bool negated = false;
    bool distinct = false;      // aggregate DISTINCT / Count(*)
    bool countStar = false;
    int literal = -1;           // Number / String / Date: ordinal among the statement's literals
};

// A source in FROM: a table or stored query, a derived table, or a join of two sources.
struct JetFrom {
    enum Kind { Table, Derived, Join };
    Kind kind = Table;
    QString name;               // Table
    QString alias;              // Table / Derived (empty when none)
    JetSelect* select = nullptr;   // Derived
    JetFrom* left = nullptr;    // Join
    JetFrom* right = nullptr;
    QString joinType;           // "INNER", "LEFT", "RIGHT"
    JetExpr* on = nullptr;
};

struct JetSelectItem {
    JetExpr* expr = nullptr;
    QString alias;              // empty when none
};

struct JetOrderItem {
    JetExpr* expr = nullptr;
    bool desc = false;
};

// One SELECT (one branch of a union).
struct JetSelectCore {
    bool distinct = false;
    long long top = -1;
    bool topPercent = false;
    std::vector<JetSelectItem> items;
    QString into;                       // SELECT ... INTO t
    std::vector<JetFrom*> from;         // comma-separated sources
    JetExpr* where = nullptr;
    std::vector<JetExpr*> groupBy;
    JetExpr* having = nullptr;
    std::vector<JetOrderItem> orderBy;  // ORDER BY written inside this branch
};

// A SELECT or a union of SELECTs.
struct JetSelect {
    std::vector<JetSelectCore*> branches;
    std::vector<QString> unionOps;      // "UNION ALL" / "UNION" between branches
    std::vector<JetOrderItem> orderBy;  // ORDER BY of the whole union (taken from the last branch)
};

struct JetAssignment {
    JetExpr* target = nullptr;          // a Column
    JetExpr* value = nullptr;
};

// A whole statement.
struct JetStatement {
    enum Kind { Select, Insert, Update, Delete, Other };
    Kind kind = Other;
    JetSelect* select = nullptr;        // Select; Insert ... SELECT
    // Insert
    QString table;
    QStringList insertColumns;
    std::vector<std::vector<JetExpr*>> values;
    // Update / Delete
    std::vector<JetFrom*> from;         // UPDATE sources / DELETE FROM sources
    std::vector<JetAssignment> assignments;
    JetExpr* where = nullptr;
    QString deleteTarget;               // DELETE t.* FROM ... (empty for DELETE * / DELETE FROM)
    std::vector<int> fixedLiterals;     // literals the statement's shape depends on (TOP n, "alias")
};

// Owns every node of one parsed statement.
struct JetArena {
    std::deque<JetExpr> exprs;
    std::deque<JetFrom> froms;
    std::deque<JetSelect> selects;
    std::deque<JetSelectCore> cores;
    JetExpr* expr(JetExpr::Kind k) { exprs.emplace_back(); exprs.back().kind = k; return &exprs.back(); }
    JetFrom* from(JetFrom::Kind k) { froms.emplace_back(); froms.back().kind = k; return &froms.back(); }
    JetSelect* select() { selects.emplace_back(); return &selects.back(); }
    JetSelectCore* core() { cores.emplace_back(); return &cores.back(); }
};

} // namespace db
