#pragma once

#include "platform/db/JetSql.h"
#include "platform/db/JetSqlAst.h"

#include <QHash>

#include <optional>
#include <map>
#include <set>

namespace db {

// Writes the SQLite text of a parsed Jet statement, resolving names against the catalog, naming the
// result columns as Jet does and inlining stored queries.
class JetSqlWriter {
public:
    // templated: literals of the statement (numbered by the parser) are written as markers that
    // renderLiteral() fills in, so the translation serves every statement of the same shape.
    JetSqlWriter(const SqlCatalog& catalog, const QString& sql, const TranslateOptions& options, bool templated = false);
    TranslatedSql write(const JetStatement& statement);
    // Literals the translation depends on by value (ORDER BY ordinals, TOP n, text used as an alias).
    const std::vector<int>& fixedLiterals() const { return m_fixed; }

    static constexpr char16_t kMarkerStart = 0xE000;
    static constexpr char16_t kMarkerEnd = 0xE001;
    // The SQLite text of a literal: kind 'S', 'I', 'R' or 'D' and its value (see JetSqlLexer::literalValue).
    // Raises JetSqlError for a date it cannot read.
    static QString renderLiteral(char kind, const QString& value, const QString& statement);

    // Reads the text between the hashes of a Jet date literal: m/d/yyyy (day first when the first
    // number cannot be a month), yyyy-mm-dd, with an optional time h:mm[:ss] [AM|PM]; or a time alone.
    static std::optional<double> parseDateLiteral(const QString& text);

private:
    struct Col {
        QString name;          // name in its source (the Jet output name for derived sources)
        ColumnHint hint = ColumnHint::None;
        QString table;         // stored table behind it, when a plain table column
        QString tableColumn;
        QString origin;        // for a derived column: the qualifier its select wrote (p for p.id)
        int daoType = 0;       // plain table column: its DAO type code
        int size = 0;          // plain Text column: the most characters it holds
    };
    // A column a statement writes a value into (INSERT / UPDATE / SELECT INTO a table).
    struct Target {
        QString name;
        ColumnHint hint = ColumnHint::None;
        int daoType = 0;
        int size = 0;
    };
    struct Source {
        QString alias;         // as used in the SQLite text; empty for a derived table without alias
        QString table;         // stored table name for a plain table
        std::vector<Col> cols;
        bool known = false;    // columns are known
    };
    struct Scope {
        std::vector<Source> sources;
        Scope* parent = nullptr;
        // select-list aliases, usable by later items of the same list as Jet allows: by the alias's
        // case-folded name, the text and kind of the latest item so named
        QHash<QString, std::pair<QString, ColumnHint>> itemAliases;
        // output names usable in ORDER BY: by the case-folded name, the first output so named as written
        // and its kind
        QHash<QString, std::pair<QString, ColumnHint>> outputNames;
        bool orderByContext = false;
        int aggregates = 0;
    };
    struct Value {
        QString sql;
        ColumnHint hint = ColumnHint::None;
        bool atomic = true;          // needs no parentheses as an operand
        bool textLiteral = false;
        const Col* col = nullptr;    // a plain column reference
        QString qualifier;           // the source alias of a column reference
        // The operators of the chain the text is ("a + b - c": '+'; '*' for * and /, '|' for text
        // joined by ||, 'A' for AND, 'O' for OR), 0 for anything else. Such a text continues the chain
        // without brackets, as the engine reads a chain from the left: a long chain stays flat.
        char chain = 0;
    };
    struct SelectOut {
        QString sql;
        std::vector<Col> cols;
        std::vector<SourceTable> sources;
        std::vector<ResultColumn> result;
        bool singleRow = false;    // never more than one row (an aggregate without GROUP BY, TOP 1)
    };

    SelectOut writeSelect(const JetSelect* sel, Scope* outer, bool top);
    SelectOut writeCore(const JetSelectCore* core, Scope* outer, bool top, bool withOrderBy);
    void collectSources(const JetFrom* f, Scope& scope);
    QString fromText(const JetFrom* f, Scope& scope);
    SelectOut inlineQuery(const QString& name);

    Value expr(const JetExpr* e, Scope& scope);
    Value column(const JetExpr* e, Scope& scope);
    Value call(const JetExpr* e, Scope& scope);
    Value comparison(const QString& op, Value a, Value b);
    // The value of `a op b` for a binary operator other than &.
    Value binary(const QString& op, Value a, const Value& b);
    QString textOf(const Value& v);
    static void dateResult(Value& v);
    QString condition(const JetExpr* e, Scope& scope);

    std::optional<Value> resolve(const QStringList& parts, Scope& scope);
    const Source* findSource(const QString& alias, Scope& scope) const;
    static const Col* findCol(const Source& s, const QString& name);
    static QString ref(const Source& s, const Col& c);
    static QString paren(const Value& v);
    // The left operand of an operator of `chain`: without brackets when it is a chain of the same kind.
    // Operands [from, to) joined by a logical operator in a balanced tree of brackets.
    static QString balancedRun(const QStringList& operands, qsizetype from, qsizetype to, const QString& op);
    // `left`, the operator and `right`: the left operand's text goes on without brackets when it is a
    // chain of the same kind; it is taken over from `left`.
    static QString chained(Value& left, char chain, const QString& op, const Value& right);
    // Runs of AND or OR at least this long are written as balanced trees.
    static constexpr qsizetype kLongRun = 64;
    [[noreturn]] void fail(const QString& message) const;

    TranslatedSql writeInsert(const JetStatement& st);
    TranslatedSql writeUpdate(const JetStatement& st);
    TranslatedSql writeDelete(const JetStatement& st);
    void leaves(const JetFrom* f, std::vector<const JetFrom*>& out, std::vector<const JetExpr*>& ons) const;
    // the first source the name picks by its alias or its table's name, or -1
    static int sourceNamed(const Scope& scope, const QString& name);
    // the table an UPDATE or DELETE writes to, the source at index; anything but a table is refused with notATable
    Source& modifiedTable(Scope& scope, const std::vector<const JetFrom*>& from, size_t index,
                          const QString& notATable) const;
    QString literalFor(const JetExpr* e, const Target& target, Scope& scope);
    // A value as stored into the target column: converted as Jet converts on assignment, kept at the
    // column's precision, too long a text refused.
    static QString assigned(const Value& v, const Target& target);

    const SqlCatalog& m_catalog;
    QString m_sql;
    TranslateOptions m_options;
    QString marker(int literal) const;
    bool m_template = false;
    bool m_collateItems = false;   // the next SELECT is a branch of a UNION without ALL
    const std::vector<Target>* m_itemTargets = nullptr;   // the next SELECT's items go into these columns
    std::vector<int> m_fixed;
    std::set<QString> m_inlining;
    // The stored queries already written for this statement: a query read twice (directly and through
    // another stored query) is parsed and written once.
    std::map<QString, SelectOut> m_inlined;
    std::map<const JetFrom*, QString> m_fromSql;   // derived tables and inlined queries, written once
    std::map<const JetFrom*, QString> m_tableSql;  // tables as the catalogue names them       // stored queries being inlined (lower case), against cycles
    int m_depth = 0;
};

} // namespace db
