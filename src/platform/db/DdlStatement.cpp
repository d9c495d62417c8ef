/*
 * Turns the text of one CREATE, DROP or ALTER statement into a DdlStatement; nothing is run here.
 * Parser splits the whole text into tokens in its constructor, then parse() walks them by
 * recursive descent, with the helpers sharing the position m_pos. columnDef() and
 * tableConstraint() append to a TableDef, which is the result itself for CREATE TABLE and a
 * scratch object for ALTER TABLE. A mismatch ends in fail(), which throws DbError with the
 * statement. Relationships, default values and the null options of an index are read but not kept.
 */
#include "platform/db/DdlStatement.h"

#include "platform/db/DbError.h"

#include <QStringList>

namespace db {

namespace {

// Word is bare text, either a keyword or a name. Name was bracketed or quoted and never matches a
// keyword, so [Unique] can name a column where a bare Unique would start a constraint. Number also
// holds string literals, and End closes the list.
struct Token {
    enum Type { Word, Name, Number, Punct, End } type;
    QString text;
};

class Parser {
public:
    // Tokenizes at once, so an unclosed bracket or quote throws from the constructor, before
    // parse() is called.
    explicit Parser(const QString& sql) : m_sql(sql) { tokenize(); }

    // Fills only the members that the statement's kind needs: CREATE INDEX puts the name into
    // st.index.name, while DROP INDEX and DROP CONSTRAINT put it into st.name. It uses up the
    // tokens, so it works once per Parser.
    DdlStatement parse()
    {
        DdlStatement st;
        if (acceptWord("CREATE")) {
            // CREATE UNIQUE TABLE is refused: with unique set the TABLE branch is skipped, and the
            // INDEX branch then finds the word TABLE.
            bool unique = acceptWord("UNIQUE");
            if (!unique && acceptWord("TABLE")) {
                st.kind = DdlStatement::Kind::CreateTable;
                st.table = name();
                st.definition.name = st.table;
                expect("(");
                do {
                    if (peekWord("CONSTRAINT") || peekWord("PRIMARY") || peekWord("UNIQUE") || peekWord("FOREIGN"))
                        tableConstraint(st.definition);
                    else
                        columnDef(st.definition);
                } while (accept(","));
                expect(")");
            } else if (acceptWord("INDEX")) {
                st.kind = DdlStatement::Kind::CreateIndex;
                st.index.name = name();
                st.index.unique = unique;
                expectWord("ON");
                st.table = name();
                st.index.fields = columnList();
                indexOptions(st.index);
            } else {
                fail();
            }
        } else if (acceptWord("DROP")) {
            if (acceptWord("TABLE")) {
                st.kind = DdlStatement::Kind::DropTable;
                st.table = name();
            } else if (acceptWord("INDEX")) {
                st.kind = DdlStatement::Kind::DropIndex;
                st.name = name();
                expectWord("ON");
                st.table = name();
            } else {
                fail();
            }
        } else if (acceptWord("ALTER")) {
            expectWord("TABLE");
            st.table = name();
            if (acceptWord("ADD")) {
                if (peekWord("CONSTRAINT") || peekWord("PRIMARY") || peekWord("UNIQUE")) {
                    st.kind = DdlStatement::Kind::AddConstraint;
                    TableDef def;
                    tableConstraint(def);
                    // A FOREIGN KEY clause parses but adds no index, which leaves nothing to add
                    // here; CREATE TABLE accepts the same clause and goes on.
                    if (def.indexes.empty())
                        fail();
                    st.index = def.indexes.front();
                } else {
                    acceptWord("COLUMN");
                    st.kind = DdlStatement::Kind::AddColumn;
                    TableDef def;
                    columnDef(def);
                    // front() is valid because columnDef() either appends one field or throws.
                    st.field = def.fields.front();
                    if (!def.indexes.empty())
                        st.index = def.indexes.front();
                }
            } else if (acceptWord("DROP")) {
                if (acceptWord("CONSTRAINT")) {
                    st.kind = DdlStatement::Kind::DropConstraint;
                    st.name = name();
                } else {
                    acceptWord("COLUMN");
                    st.kind = DdlStatement::Kind::DropColumn;
                    st.name = name();
                }
            } else if (acceptWord("ALTER")) {
                acceptWord("COLUMN");
                st.kind = DdlStatement::Kind::AlterColumn;
                TableDef def;
                columnDef(def);
                st.field = def.fields.front();
            } else {
                fail();
            }
        } else {
            fail();
        }
        accept(";");
        // After one optional semicolon the text must end: "DROP TABLE a; DROP TABLE b" fails at
        // the second DROP.
        if (m_tokens[m_pos].type != Token::End)
            fail();
        return st;
    }

private:
    // Walks the text once, with i at the start of the next token. A character that fits no other
    // branch becomes a Punct of its own, and the parsing methods decide whether it may stand
    // there.
    void tokenize()
    {
        const QString& s = m_sql;
        int i = 0, n = int(s.size());
        // the text between the quote at `at` and its closing twin (a doubled quote stands for one); `at` moves past it
        auto quoted = [&](int& at) {
            const QChar q = s.at(at);
            QString text;
            int j = at + 1;
            for (;; ++j) {
                if (j >= n)
                    fail();
                if (s.at(j) == q) {
                    // In "a""b" the inner pair adds one quote and j steps over its twin, giving
                    // a"b; a quote without a twin ends the text.
                    if (j + 1 < n && s.at(j + 1) == q) {
                        text += q;
                        ++j;
                        continue;
                    }
                    break;
                }
                text += s.at(j);
            }
            at = j + 1;
            return text;
        };
        while (i < n) {
            QChar c = s.at(i);
            if (c.isSpace()) {
                ++i;
            } else if (c == QLatin1Char('[')) {
                int j = int(s.indexOf(QLatin1Char(']'), i + 1));
                if (j < 0)
                    fail();
                // Brackets have no escape, so the first ] ends the name: [Order Date] gives the
                // text Order Date.
                m_tokens.push_back({Token::Name, s.mid(i + 1, j - i - 1)});
                i = j + 1;
            } else if (c == QLatin1Char('"') || c == QLatin1Char('`')) {
                m_tokens.push_back({Token::Name, quoted(i)});
            } else if (c == QLatin1Char('\'')) {
                // The leading quote is kept as the mark of a string, so number() cannot take '5'
                // for 5: toInt() fails on it and gives 0.
                m_tokens.push_back({Token::Number, QLatin1Char('\'') + quoted(i)});
            } else if (c.isDigit() || ((c == QLatin1Char('-') || c == QLatin1Char('.')) && i + 1 < n && s.at(i + 1).isDigit())) {
                // A minus or a dot starts a number only with a digit right after it, so -1 and .5
                // are one token each and a lone minus is Punct.
                int j = i + 1;
                while (j < n && (s.at(j).isDigit() || s.at(j) == QLatin1Char('.')))
                    ++j;
                // names may start with a digit (5week)
                if (j < n && (s.at(j).isLetter() || s.at(j) == QLatin1Char('_'))) {
                    while (j < n && (s.at(j).isLetterOrNumber() || s.at(j) == QLatin1Char('_') || s.at(j) == QChar(0x2116)))
                        ++j;
                    // Cut from i, not from the first letter, so the digits already passed stay
                    // part of the word.
                    m_tokens.push_back({Token::Word, s.mid(i, j - i)});
                } else {
                    m_tokens.push_back({Token::Number, s.mid(i, j - i)});
                }
                i = j;
            } else if (c.isLetter() || c == QLatin1Char('_') || c == QChar(0x2116)) {
                int j = i + 1;
                while (j < n && (s.at(j).isLetterOrNumber() || s.at(j) == QLatin1Char('_') || s.at(j) == QChar(0x2116)))
                    ++j;
                m_tokens.push_back({Token::Word, s.mid(i, j - i)});
                i = j;
            } else {
                m_tokens.push_back({Token::Punct, QString(c)});
                ++i;
            }
        }
        // This sentinel lets the helpers read m_tokens[m_pos] without a bounds check: m_pos moves
        // on only after the current token proved to be something other than End.
        m_tokens.push_back({Token::End, {}});
    }

    [[noreturn]] void fail() const
    {
        QString near;
        // The size test matters during tokenizing, when the list may still be empty: a text that
        // opens with an unclosed quote gets here with no token stored.
        if (m_pos < m_tokens.size() && m_tokens[m_pos].type != Token::End)
            near = QStringLiteral(" около \"%1\"").arg(m_tokens[m_pos].text);
        throw DbError(QStringLiteral("Синтаксическая ошибка в инструкции определения данных%1").arg(near), m_sql);
    }

    // Matches bare words only, ignoring case, and consumes nothing. The index is held to the last
    // token, so looking too far ahead lands on End.
    bool peekWord(const char* w, size_t ahead = 0) const
    {
        const Token& t = m_tokens[std::min(m_pos + ahead, m_tokens.size() - 1)];
        return t.type == Token::Word && t.text.compare(QLatin1String(w), Qt::CaseInsensitive) == 0;
    }
    bool acceptWord(const char* w)
    {
        if (!peekWord(w))
            return false;
        ++m_pos;
        return true;
    }
    void expectWord(const char* w)
    {
        if (!acceptWord(w))
            fail();
    }
    // The tokenizer makes each Punct one character long, so p must be a single character to match.
    bool accept(const char* p)
    {
        const Token& t = m_tokens[m_pos];
        if (t.type == Token::Punct && t.text == QLatin1String(p)) {
            ++m_pos;
            return true;
        }
        return false;
    }
    void expect(const char* p)
    {
        if (!accept(p))
            fail();
    }
    // A bare word is taken whatever it spells, so a keyword can serve as a name where the grammar
    // expects one. A string literal is a Number token and is refused.
    QString name()
    {
        const Token& t = m_tokens[m_pos];
        if (t.type != Token::Word && t.type != Token::Name)
            fail();
        ++m_pos;
        return t.text;
    }
    // toInt() gives 0 for text that is no whole number or does not fit an int, such as 2.5, so a
    // caller that uses the value has to check its range, as dataType() does for text lengths.
    int number()
    {
        const Token& t = m_tokens[m_pos];
        if (t.type != Token::Number)
            fail();
        ++m_pos;
        return t.text.toInt();
    }

    // "(a, b DESC)" -> "+a;-b"
    QString columnList()
    {
        expect("(");
        QStringList parts;
        do {
            QString n = name();
            bool desc = false;
            // The order word is optional; ASC is consumed and gives the same + as no word at all.
            if (acceptWord("DESC"))
                desc = true;
            else
                acceptWord("ASC");
            parts << (desc ? QStringLiteral("-") : QStringLiteral("+")) + n;
        } while (accept(","));
        expect(")");
        return parts.join(QLatin1Char(';'));
    }

    // Reads the optional WITH list up to the end of the statement. PRIMARY makes the index unique
    // as well; DISALLOW NULL and IGNORE NULL are checked as syntax and leave the index unchanged.
    void indexOptions(IndexDef& index)
    {
        if (!acceptWord("WITH"))
            return;
        // The comma between options may be left out, as in WITH PRIMARY DISALLOW NULL: the middle
        // part of the loop condition takes a comma if there is one and holds either way. The
        // second peekEnd() then stops the loop after a trailing comma.
        do {
            if (acceptWord("PRIMARY")) {
                index.primary = true;
                index.unique = true;
            } else if (acceptWord("DISALLOW") || acceptWord("IGNORE")) {
                expectWord("NULL");
            } else {
                fail();
            }
        } while (!peekEnd() && (accept(",") || true) && !peekEnd());
    }
    bool peekEnd() const
    {
        const Token& t = m_tokens[m_pos];
        return t.type == Token::End || (t.type == Token::Punct && t.text == QLatin1String(";"));
    }

    // Sets the type, size and attributes of f from a type name and its optional size in
    // parentheses. A name that is not in the table fails.
    void dataType(FieldDef& f)
    {
        QString w = name().toUpper();
        // An attrs of 0 means that the type asks for nothing special; the end of the method
        // replaces it with VariableField or FixedField.
        struct T { const char* word; DaoType type; int attrs; };
        static const T types[] = {
            {"COUNTER", DaoType::Long, AutoIncrField | FixedField}, {"AUTOINCREMENT", DaoType::Long, AutoIncrField | FixedField},
            {"IDENTITY", DaoType::Long, AutoIncrField | FixedField},
            {"BIT", DaoType::Boolean, 0}, {"YESNO", DaoType::Boolean, 0}, {"LOGICAL", DaoType::Boolean, 0},
            {"LOGICAL1", DaoType::Boolean, 0}, {"BOOLEAN", DaoType::Boolean, 0},
            {"BYTE", DaoType::Byte, 0}, {"TINYINT", DaoType::Byte, 0}, {"INTEGER1", DaoType::Byte, 0},
            {"SMALLINT", DaoType::Integer, 0}, {"SHORT", DaoType::Integer, 0}, {"INTEGER2", DaoType::Integer, 0},
            {"INTEGER", DaoType::Long, 0}, {"LONG", DaoType::Long, 0}, {"INT", DaoType::Long, 0},
            {"INTEGER4", DaoType::Long, 0},
            {"SINGLE", DaoType::Single, 0}, {"REAL", DaoType::Single, 0}, {"FLOAT4", DaoType::Single, 0},
            {"IEEESINGLE", DaoType::Single, 0},
            {"DOUBLE", DaoType::Double, 0}, {"FLOAT", DaoType::Double, 0}, {"FLOAT8", DaoType::Double, 0},
            {"IEEEDOUBLE", DaoType::Double, 0}, {"NUMBER", DaoType::Double, 0}, {"NUMERIC", DaoType::Double, 0},
            {"DECIMAL", DaoType::Double, 0},
            {"CURRENCY", DaoType::Currency, 0}, {"MONEY", DaoType::Currency, 0},
            {"DATETIME", DaoType::Date, 0}, {"DATE", DaoType::Date, 0}, {"TIME", DaoType::Date, 0},
            {"TIMESTAMP", DaoType::Date, 0},
            {"TEXT", DaoType::Text, 0}, {"STRING", DaoType::Text, 0}, {"VARCHAR", DaoType::Text, 0},
            {"CHAR", DaoType::Text, 0}, {"CHARACTER", DaoType::Text, 0}, {"NVARCHAR", DaoType::Text, 0},
            {"NCHAR", DaoType::Text, 0}, {"ALPHANUMERIC", DaoType::Text, 0},
            {"MEMO", DaoType::Memo, 0}, {"LONGTEXT", DaoType::Memo, 0}, {"LONGCHAR", DaoType::Memo, 0},
            {"NOTE", DaoType::Memo, 0}, {"NTEXT", DaoType::Memo, 0},
        };
        const T* found = nullptr;
        for (const T& t : types)
            if (w == QLatin1String(t.word)) {
                found = &t;
                break;
            }
        if (!found)
            fail();
        f.type = found->type;
        f.attributes = found->attrs;
        // The second word belongs to the type name. Left unread, it would end the clause loop in
        // columnDef() and make the statement fail.
        if (f.type == DaoType::Double && w == QLatin1String("DOUBLE"))
            acceptWord("PRECISION");
        if (f.type == DaoType::Text) {
            // The length when none is given, which is also the largest one accepted below.
            f.size = 255;
            if (w == QLatin1String("CHARACTER"))
                acceptWord("VARYING");
        } else {
            f.size = daoTypeSize(f.type);
        }
        if (accept("(")) {
            // TEXT(40) sets the size to 40 and TEXT(300) fails. For DECIMAL(10,2) both numbers are
            // read and dropped, since only Text takes its size from the statement.
            int n = number();
            if (accept(","))
                number();
            expect(")");
            if (f.type == DaoType::Text) {
                if (n < 1 || n > 255)
                    fail();
                f.size = n;
            }
        }
        // The counter types arrive with their attributes set and keep AutoIncrField, while LONG
        // arrives with 0 and becomes FixedField.
        if (f.type == DaoType::Text || f.type == DaoType::Memo)
            f.attributes = VariableField;
        else if (f.attributes == 0)
            f.attributes = FixedField;
    }

    // Reads a name, a type and then clauses in any order, and appends one field to def, plus an
    // index for each PRIMARY KEY or UNIQUE clause. It stops at the first token that starts no
    // clause, leaving the comma or closing parenthesis to the caller.
    void columnDef(TableDef& def)
    {
        FieldDef f;
        f.name = name();
        dataType(f);
        for (;;) {
            if (acceptWord("NOT")) {
                expectWord("NULL");
                f.required = true;
            } else if (acceptWord("NULL")) {
            } else if (acceptWord("WITH")) {
                if (!acceptWord("COMPRESSION") && !acceptWord("COMP"))
                    fail();
            } else if (acceptWord("DEFAULT")) {
                // Exactly one token is skipped, which covers 0, -1 and 'n/a', as each of them is a
                // single token. End must not be skipped, or m_pos would run past the list.
                const Token& t = m_tokens[m_pos];
                if (t.type == Token::End)
                    fail();
                ++m_pos;    // default values are not kept
            } else if (peekWord("CONSTRAINT") || peekWord("PRIMARY") || peekWord("UNIQUE")) {
                QString cname;
                if (acceptWord("CONSTRAINT"))
                    cname = name();
                IndexDef ix;
                if (acceptWord("PRIMARY")) {
                    expectWord("KEY");
                    ix.primary = true;
                    ix.unique = true;
                    if (cname.isEmpty())
                        cname = QStringLiteral("PrimaryKey");
                } else if (acceptWord("UNIQUE")) {
                    ix.unique = true;
                    if (cname.isEmpty())
                        cname = f.name;
                } else {
                    fail();
                }
                ix.name = cname;
                // The same form as columnList() returns. A column Code marked UNIQUE gets the
                // fields "+Code" and, without a CONSTRAINT name, an index called Code.
                ix.fields = QStringLiteral("+") + f.name;
                def.indexes.push_back(ix);
            } else if (acceptWord("REFERENCES")) {
                // The target table and its optional column list are read only to get past them.
                name();
                if (peekParen())
                    columnList();
            } else {
                break;
            }
        }
        def.fields.push_back(f);
    }
    bool peekParen() const
    {
        const Token& t = m_tokens[m_pos];
        return t.type == Token::Punct && t.text == QLatin1String("(");
    }

    // Reads a constraint that stands on its own and appends its index to def. FOREIGN KEY appends
    // nothing, so a caller must check def.indexes before using it.
    void tableConstraint(TableDef& def)
    {
        QString cname;
        if (acceptWord("CONSTRAINT"))
            cname = name();
        IndexDef ix;
        if (acceptWord("PRIMARY")) {
            expectWord("KEY");
            ix.primary = true;
            ix.unique = true;
            if (cname.isEmpty())
                cname = QStringLiteral("PrimaryKey");
        } else if (acceptWord("UNIQUE")) {
            ix.unique = true;
        } else if (acceptWord("FOREIGN")) {
            // Relationships are not enforced; the clause is accepted and dropped.
            expectWord("KEY");
            columnList();
            expectWord("REFERENCES");
            name();
            if (peekParen())
                columnList();
            return;
        } else {
            fail();
        }
        ix.fields = columnList();
        // Comes after ix.fields is set, because an unnamed UNIQUE constraint is named after the
        // index's own fields, joined without a separator.
        if (cname.isEmpty())
            cname = ix.fieldNames().join(QString());
        ix.name = cname;
        def.indexes.push_back(ix);
    }

    QString m_sql;
    std::vector<Token> m_tokens;
    // Position of the next unread token. It never moves back, so a choice between clauses has to
    // be made by peeking before anything is consumed.
    size_t m_pos = 0;
};

}  // namespace

// Looks at the first word only, so true does not promise that parse() will succeed: "ALTER x"
// passes here and throws there.
bool DdlStatement::isDdl(const QString& sql)
{
    const QStringView s = QStringView(sql).trimmed();
    int i = 0;
    while (i < s.size() && s.at(i).isLetter())
        ++i;
    // The whole run of letters is compared, so a text that starts with "Created" does not count as
    // CREATE.
    const QStringView w = s.left(i);
    return w.compare(QLatin1String("CREATE"), Qt::CaseInsensitive) == 0 || w.compare(QLatin1String("DROP"), Qt::CaseInsensitive) == 0
        || w.compare(QLatin1String("ALTER"), Qt::CaseInsensitive) == 0;
}

DdlStatement DdlStatement::parse(const QString& sql)
{
    Parser p(sql);
    return p.parse();
}

}  // namespace db
