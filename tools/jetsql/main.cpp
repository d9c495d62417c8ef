// jetsql FILE SQL...
// Opens FILE through the database layer (creating it when it does not exist) and runs each SQL argument
// in turn. A statement that yields rows prints a header of the column names, then one line per row,
// values separated by a TAB: Null as <Null>, numbers in their shortest form with "." as the decimal
// mark, dates as yyyy-MM-dd (with " HH:mm:ss" when the time is not midnight), Booleans as -1/0.
// "--query NAME SQL" creates or replaces the stored query NAME instead of running SQL.
// On an error the message goes to standard error and the exit status is 1.

#include "platform/db/Database.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QStringList>

#include <charconv>
#include <cstdio>

namespace {

template <typename T>
QString formatNumber(T v)
{
    char buf[64];
    auto res = std::to_chars(buf, buf + sizeof buf, v);
    return QString::fromLatin1(buf, int(res.ptr - buf));
}

QString formatValue(const QVariant& v, bool single)
{
    if (!v.isValid() || v.isNull())
        return QStringLiteral("<Null>");
    switch (v.typeId()) {
    case QMetaType::QDateTime: {
        QDateTime dt = v.toDateTime();
        if (dt.time() == QTime(0, 0))
            return dt.date().toString(QStringLiteral("yyyy-MM-dd"));
        return dt.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    }
    case QMetaType::Double:
    case QMetaType::Float:
        // a Single field's value in the shortest form that reads back as the same Single
        return single ? formatNumber(float(v.toDouble())) : formatNumber(v.toDouble());
    case QMetaType::Bool:
        return v.toBool() ? QStringLiteral("-1") : QStringLiteral("0");
    default:
        return v.toString();
    }
}

void printLine(const QString& line)
{
    QByteArray utf8 = line.toUtf8();
    std::fwrite(utf8.constData(), 1, size_t(utf8.size()), stdout);
    std::fputc('\n', stdout);
}

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QStringList args = app.arguments().mid(1);
    if (args.isEmpty()) {
        std::fputs("usage: jetsql FILE [SQL | --query NAME SQL]...\n", stderr);
        return 2;
    }
    try {
        QString file = args.takeFirst();
        auto database = QFileInfo::exists(file) ? db::Database::open(file) : db::Database::create(file);
        for (int i = 0; i < args.size(); ++i) {
            const QString& arg = args[i];
            if (arg == QLatin1String("--query")) {
                if (i + 2 >= args.size())
                    throw db::DbError(QStringLiteral("--query needs NAME and SQL"));
                database->createQueryDef(args[i + 1], args[i + 2]);
                i += 2;
                continue;
            }
            if (!database->returnsRows(arg)) {
                database->execute(arg);
                continue;
            }
            auto rs = database->openRecordset(arg, db::RecordsetType::Snapshot);
            printLine(rs->fieldNames().join(QLatin1Char('\t')));
            for (; !rs->eof(); rs->moveNext()) {
                QStringList values;
                for (int c = 0; c < rs->fieldCount(); ++c)
                    values << formatValue(rs->value(c), rs->field(c).type() == db::DaoType::Single);
                printLine(values.join(QLatin1Char('\t')));
            }
        }
        std::fflush(stdout);
        return 0;
    } catch (const db::DbError& e) {
        std::fflush(stdout);
        QByteArray msg = e.message().toUtf8();
        if (!e.statement().isEmpty())
            msg += "\n" + e.statement().toUtf8();
        std::fprintf(stderr, "%s\n", msg.constData());
        return 1;
    } catch (const std::exception& e) {
        std::fflush(stdout);
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
}
