// Runs the Jet SQL the program writes through the database layer, against a file with the whole
// schema: every statement of statements.txt in file order, in one transaction that is rolled back.
#include "CorpusFile.h"

#include "data/maintenance/OpenAndVerifyDatabase.h"
#include "platform/db/Database.h"
#include "support/TempDir.h"

#include <QDateTime>
#include <QTextStream>
#include <cmath>
#include <gtest/gtest.h>
#include <memory>

namespace {

// The entries of the data file; a malformed file leaves them empty and the reason in corpusError().
QString& corpusError()
{
    static QString error;
    return error;
}

const std::vector<CorpusEntry>& corpus()
{
    static const std::vector<CorpusEntry> entries = [] {
        try {
            return readCorpusFile(QStringLiteral(SQLCORPUS_FILE));
        } catch (const std::exception& err) {
            corpusError() = QString::fromUtf8(err.what());
            return std::vector<CorpusEntry>();
        }
    }();
    return entries;
}

// The value as the corpus writes expectations: <Null>, numbers in their shortest form with "." (a Single
// field to 7 significant digits), dates "yyyy-MM-dd" (and " HH:mm:ss" when the time is not midnight).
QString valueText(const QVariant& v, db::DaoType type)
{
    if (!v.isValid() || v.isNull())
        return QStringLiteral("<Null>");
    if (type == db::DaoType::Single && v.canConvert<double>())   // a Single holds 7 significant digits
        return QString::number(v.toDouble(), 'g', 7);
    switch (v.typeId()) {
    case QMetaType::Double:
    case QMetaType::Float:
        return QString::number(v.toDouble(), 'g', 15);
    case QMetaType::QDateTime: {
        const QDateTime dt = v.toDateTime();
        return dt.time() == QTime(0, 0) ? dt.toString(QStringLiteral("yyyy-MM-dd"))
                                        : dt.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    }
    case QMetaType::QDate:
        return v.toDate().toString(QStringLiteral("yyyy-MM-dd"));
    default:
        return v.toString();
    }
}

bool sameValue(const QString& actual, const QString& expected)
{
    if (actual == expected)
        return true;
    bool a = false;
    bool b = false;
    const double x = actual.toDouble(&a);
    const double y = expected.toDouble(&b);
    return a && b && std::fabs(x - y) <= 1e-9 * std::max(1.0, std::fabs(y));
}

// The one database of the run: the create and open calls of the program on a temporary file, then
// one transaction around everything the corpus does.
struct CorpusDatabase {
    TempDir dir;
    std::unique_ptr<db::Database> database;
    QString failure;

    CorpusDatabase()
    {
        const QString path = dir.file(QStringLiteral("corpus.db"));
        if (!OpenAndVerifyDatabase(path, true) || !OpenAndVerifyDatabase(path, false)) {
            failure = QStringLiteral("the create or open call failed");
            return;
        }
        database = db::Database::open(path);
        database->beginTrans();
    }
    ~CorpusDatabase()
    {
        if (database && database->transactionLevel() > 0)
            database->rollback();
    }
};

CorpusDatabase* shared = nullptr;

// Reads every row and field; checks the entry's expectations.
QString readAll(db::Recordset& rs, const CorpusEntry& e)
{
    std::vector<std::vector<QString>> rows;
    if (!rs.eof()) {
        rs.moveFirst();
        while (!rs.eof()) {
            std::vector<QString> row;
            for (int i = 0; i < rs.fieldCount(); ++i)
                row.push_back(valueText(rs.value(i), rs.field(i).type()));
            rows.push_back(std::move(row));
            rs.moveNext();
        }
    }
    QStringList problems;
    if (e.rows >= 0 && int(rows.size()) != e.rows)
        problems << QStringLiteral("%1 rows, expected %2").arg(rows.size()).arg(e.rows);
    const QStringList names = rs.fieldNames();
    if (!e.names.isEmpty() && names != e.names)
        problems << QStringLiteral("field names %1, expected %2")
                        .arg(names.join(QLatin1Char('|')), e.names.join(QLatin1Char('|')));
    auto column = [&](const QString& field) -> int {
        for (int i = 0; i < names.size(); ++i)
            if (names[i].compare(field, Qt::CaseInsensitive) == 0)
                return i;
        if (rs.hasField(field)) {
            const QString found = rs.field(field).name();
            return int(names.indexOf(found));
        }
        return -1;
    };
    for (const CorpusEntry::Value& v : e.values) {
        const int c = column(v.field);
        if (c < 0) {
            problems << QStringLiteral("no field \"%1\" among: %2").arg(v.field, names.join(QStringLiteral(", ")));
        } else if (rows.empty()) {
            problems << QStringLiteral("no row to read \"%1\" from").arg(v.field);
        } else if (!sameValue(rows.front()[c], v.text)) {
            problems << QStringLiteral("%1 = \"%2\", expected \"%3\"").arg(v.field, rows.front()[c], v.text);
        }
    }
    for (const CorpusEntry::Column& col : e.columns) {
        const int c = column(col.field);
        if (c < 0) {
            problems << QStringLiteral("no field \"%1\" among: %2").arg(col.field, names.join(QStringLiteral(", ")));
            continue;
        }
        QStringList got;
        for (const auto& row : rows)
            got << row[c];
        bool same = got.size() == col.texts.size();
        for (int i = 0; same && i < got.size(); ++i)
            same = sameValue(got[i], col.texts[i]);
        if (!same)
            problems << QStringLiteral("%1 = %2, expected %3")
                            .arg(col.field, got.join(QLatin1Char('|')), col.texts.join(QLatin1Char('|')));
    }
    return problems.join(QStringLiteral("; "));
}

QString run(db::Database& database, const CorpusEntry& e)
{
    try {
        switch (e.kind) {
        case CorpusEntry::Select: {
            auto rs = database.openRecordset(e.sql);
            return readAll(*rs, e);
        }
        case CorpusEntry::Query: {
            database.createQueryDef(e.queryName, e.sql);
            if (!e.readQuery)
                return {};
            auto rs = database.openRecordset(e.queryName);
            return readAll(*rs, e);
        }
        case CorpusEntry::Execute: {
            const long long n = database.execute(e.sql);
            if (e.affected >= 0 && n != e.affected)
                return QStringLiteral("%1 rows affected, expected %2").arg(n).arg(e.affected);
            return {};
        }
        }
    } catch (const db::DbError& err) {
        return QStringLiteral("refused: ") + err.message();
    } catch (const std::exception& err) {
        return QStringLiteral("exception: ") + QString::fromUtf8(err.what());
    }
    return {};
}

class SqlCorpus : public ::testing::TestWithParam<CorpusEntry> {
protected:
    static void SetUpTestSuite() { shared = new CorpusDatabase; }
    static void TearDownTestSuite()
    {
        delete shared;
        shared = nullptr;
    }
};

TEST_P(SqlCorpus, RunsAsJetDoes)
{
    const CorpusEntry& e = GetParam();
    ASSERT_TRUE(shared && shared->database) << (shared ? shared->failure.toStdString() : std::string());
    db::Database& database = *shared->database;

    // Changes are undone after each statement unless later statements rely on them; a known gap or
    // an unusual statement is always undone, so that it cannot disturb what follows.
    const bool mark = !e.gap.isEmpty() || !e.unusual.isEmpty() || !e.error.isEmpty();
    const bool undo = mark || (e.kind == CorpusEntry::Execute && !e.keep);
    const int level = database.transactionLevel();
    if (undo)
        database.beginTrans();
    QString problem = run(database, e);
    if (!e.error.isEmpty())   // Jet refuses it: the layer must refuse it too
        problem = problem.startsWith(QLatin1String("refused: ")) ? QString()
                  : QStringLiteral("accepted, but Jet refuses it (%1)%2")
                        .arg(e.error, problem.isEmpty() ? QString() : QStringLiteral(": ") + problem);
    while (database.transactionLevel() > level)
        database.rollback();

    const std::string where = QStringLiteral("line %1 [%2]\n%3").arg(e.line).arg(e.tag, e.sql).toStdString();
    if (!e.gap.isEmpty()) {
        if (problem.isEmpty())
            GTEST_SKIP() << "known gap NOW PASSES (remove its %gap mark): " << where;
        GTEST_SKIP() << "known gap of the layer (" << e.gap.toStdString() << "): " << problem.toStdString();
    }
    if (!e.unusual.isEmpty())
        GTEST_SKIP() << "unusual statement (" << e.unusual.toStdString() << ")"
                     << (problem.isEmpty() ? std::string(": runs") : ": " + problem.toStdString());
    EXPECT_TRUE(problem.isEmpty()) << where << "\n=> " << problem.toStdString();
}

GTEST_ALLOW_UNINSTANTIATED_PARAMETERIZED_TEST(SqlCorpus);
INSTANTIATE_TEST_SUITE_P(Statements, SqlCorpus, ::testing::ValuesIn(corpus()),
                         [](const ::testing::TestParamInfo<CorpusEntry>& info) {
                             return info.param.testName().toStdString();
                         });

}  // namespace

TEST(SqlCorpusFile, ReadsEveryEntry)
{
    const std::vector<CorpusEntry>& entries = corpus();
    ASSERT_TRUE(corpusError().isEmpty()) << corpusError().toStdString();
    EXPECT_FALSE(entries.empty());
}

// Prints the tables and fields of the full schema (for writing corpus entries): run the test program
// with SQLCORPUS_SCHEMA=1.
TEST(SqlCorpusSchema, ListsTablesWhenAsked)
{
    if (qEnvironmentVariableIsEmpty("SQLCORPUS_SCHEMA"))
        GTEST_SKIP() << "set SQLCORPUS_SCHEMA=1 to list the schema";
    TempDir dir;
    const QString path = dir.file(QStringLiteral("schema.db"));
    ASSERT_TRUE(OpenAndVerifyDatabase(path, true));
    ASSERT_TRUE(OpenAndVerifyDatabase(path, false));
    auto database = db::Database::open(path);
    QTextStream out(stdout);
    for (const QString& t : database->tableNames()) {
        const db::TableDef def = database->tableDef(t);
        QStringList fields;
        for (const db::FieldDef& f : def.fields)
            fields << QStringLiteral("%1:%2").arg(f.name).arg(int(f.type));
        out << t << ": " << fields.join(QLatin1Char(' ')) << "\n";
    }
}
