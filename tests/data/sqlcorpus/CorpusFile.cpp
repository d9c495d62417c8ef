#include "CorpusFile.h"

#include <QFile>
#include <QRegularExpression>
#include <QTextStream>
#include <stdexcept>

QString CorpusEntry::testName() const
{
    QString name = QStringLiteral("L%1_").arg(line, 4, 10, QLatin1Char('0'));
    bool underscore = true;
    for (QChar c : tag) {
        if (c.unicode() < 128 && c.isLetterOrNumber()) {
            name += c;
            underscore = false;
        } else if (!underscore) {
            name += QLatin1Char('_');
            underscore = true;
        }
        if (name.size() > 60)
            break;
    }
    while (name.endsWith(QLatin1Char('_')))
        name.chop(1);
    return name;
}

void PrintTo(const CorpusEntry& entry, std::ostream* out)
{
    *out << "line " << entry.line << " [" << entry.tag.toStdString() << "]";
}

namespace {

[[noreturn]] void fail(const QString& path, int line, const QString& what)
{
    throw std::runtime_error(QStringLiteral("%1:%2: %3").arg(path).arg(line).arg(what).toStdString());
}

void finish(std::vector<CorpusEntry>& entries, CorpusEntry& e, bool& open, bool kindGiven, const QString& path)
{
    if (!open)
        return;
    e.sql = e.sql.trimmed();
    if (e.sql.isEmpty())
        fail(path, e.line, QStringLiteral("entry without SQL"));
    if (!kindGiven) {
        static const QRegularExpression selectStart(QStringLiteral("^\\(*\\s*(select|transform)\\b"),
                                                    QRegularExpression::CaseInsensitiveOption);
        static const QRegularExpression into(QStringLiteral("\\binto\\b"), QRegularExpression::CaseInsensitiveOption);
        static const QRegularExpression bareName(QStringLiteral("^\\[?[^\\s\\[\\]();]+\\]?;?$"));
        bool select = (selectStart.match(e.sql).hasMatch() && !into.match(e.sql).hasMatch())
                      || bareName.match(e.sql).hasMatch();
        e.kind = select ? CorpusEntry::Select : CorpusEntry::Execute;
    }
    entries.push_back(e);
    open = false;
}

}  // namespace

std::vector<CorpusEntry> readCorpusFile(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        throw std::runtime_error(("cannot read " + path).toStdString());
    QTextStream in(&file);
    in.setEncoding(QStringConverter::Utf8);

    std::vector<CorpusEntry> entries;
    CorpusEntry e;
    bool open = false;
    bool kindGiven = false;
    int lineNo = 0;
    while (!in.atEnd()) {
        const QString raw = in.readLine();
        ++lineNo;
        const QString line = raw.trimmed();
        if (line.startsWith(QLatin1String("@ ")) || line == QLatin1String("@")) {
            finish(entries, e, open, kindGiven, path);
            e = CorpusEntry();
            e.line = lineNo;
            e.tag = line.mid(1).trimmed();
            open = true;
            kindGiven = false;
            continue;
        }
        if (raw.startsWith(QLatin1String("--")))   // a comment line (SQL lines never start so)
            continue;
        if (line.startsWith(QLatin1Char('%'))) {
            if (!open)
                fail(path, lineNo, QStringLiteral("directive outside an entry"));
            const qsizetype blank = line.indexOf(QLatin1Char(' '));
            const QString word = line.mid(1, blank < 0 ? -1 : blank - 1);
            const QString rest = blank < 0 ? QString() : line.mid(blank + 1).trimmed();
            bool ok = true;
            if (word == QLatin1String("query")) {
                e.kind = CorpusEntry::Query;
                kindGiven = true;
                QStringList parts = rest.split(QLatin1Char(';'));
                e.queryName = parts.value(0).trimmed();
                e.readQuery = !parts.contains(QStringLiteral("noread"));
                ok = !e.queryName.isEmpty();
            } else if (word == QLatin1String("exec")) {
                e.kind = CorpusEntry::Execute;
                kindGiven = true;
            } else if (word == QLatin1String("keep")) {
                e.kind = CorpusEntry::Execute;
                kindGiven = true;
                e.keep = true;
            } else if (word == QLatin1String("rows")) {
                e.rows = rest.toInt(&ok);
            } else if (word == QLatin1String("affected")) {
                e.affected = rest.toLongLong(&ok);
            } else if (word == QLatin1String("value")) {
                const qsizetype b = rest.indexOf(QLatin1Char(' '));
                e.values.push_back({b < 0 ? rest : rest.left(b), b < 0 ? QString() : rest.mid(b + 1)});
            } else if (word == QLatin1String("column")) {
                const qsizetype b = rest.indexOf(QLatin1Char(' '));
                ok = b > 0;
                e.columns.push_back({rest.left(b), rest.mid(b + 1).split(QLatin1Char('|'))});
            } else if (word == QLatin1String("names")) {
                e.names = rest.split(QLatin1Char('|'));
            } else if (word == QLatin1String("gap")) {
                e.gap = rest.isEmpty() ? QStringLiteral("known gap") : rest;
            } else if (word == QLatin1String("error")) {
                e.error = rest.isEmpty() ? QStringLiteral("Jet refuses it") : rest;
            } else if (word == QLatin1String("unusual")) {
                e.unusual = rest.isEmpty() ? QStringLiteral("unusual statement") : rest;
            } else {
                ok = false;
            }
            if (!ok)
                fail(path, lineNo, QStringLiteral("bad directive: ") + line);
            continue;
        }
        if (!open) {
            if (line.isEmpty())
                continue;
            fail(path, lineNo, QStringLiteral("text outside an entry: ") + line);
        }
        if (!e.sql.isEmpty())
            e.sql += QLatin1Char('\n');
        e.sql += raw;
    }
    finish(entries, e, open, kindGiven, path);
    return entries;
}
