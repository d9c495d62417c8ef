/*
 * Loads a whole file when a table is constructed and keeps every cell as text. Structural faults
 * throw through fail, so a constructed table has only rows as wide as its header. A bad number or
 * a missing column shows only when that cell is read.
 */
#pragma once
// A tab-separated table of the reference data with a header line; cells are read by column name.

#include <QDir>
#include <QFile>
#include <QList>
#include <QString>
#include <QStringList>

#include <stdexcept>

[[noreturn]] inline void fail(const QString& text)
{
    throw std::runtime_error(text.toStdString());
}

class Table {
public:
    Table(const QString& folder, const QString& name)
    {
        m_name = name;
        QFile file(QDir(folder).filePath(name));
        if (!file.open(QIODevice::ReadOnly))
            fail(QStringLiteral("%1: не удалось открыть файл").arg(name));
        const QStringList lines = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'));
        if (lines.isEmpty())
            fail(QStringLiteral("%1: нет строки заголовка").arg(name));
        m_header = lines.front().split(QLatin1Char('\t'));
        for (int i = 1; i < lines.size(); ++i) {
            // A line holding nothing but tabs counts as blank too, and takes no row index.
            if (lines[i].trimmed().isEmpty())
                continue;
            QStringList cells = lines[i].split(QLatin1Char('\t'));
            // Empty cells count, so a row ending in empty cells must keep its tabs.
            if (cells.size() != m_header.size())
                fail(QStringLiteral("%1, строка %2: %3 полей вместо %4").arg(name).arg(i + 1).arg(cells.size()).arg(m_header.size()));
            m_rows.append(cells);
        }
    }
    const QString& name() const { return m_name; }
    const QStringList& header() const { return m_header; }
    int size() const { return static_cast<int>(m_rows.size()); }
    QString text(int row, const QString& column) const
    {
        const qsizetype c = m_header.indexOf(column);
        if (c < 0)
            fail(QStringLiteral("%1: нет столбца %2").arg(m_name, column));
        // The row is not checked here: callers stay within 0 to size() - 1.
        return m_rows[row][c];
    }
    double number(int row, const QString& column) const
    {
        bool ok = false;
        // Parsed in the C locale: "1.5" passes, while "1,5" or an empty cell fails.
        const double v = text(row, column).toDouble(&ok);
        if (!ok)
            fail(QStringLiteral("%1, строка %2, столбец %3: не число").arg(m_name).arg(row + 2).arg(column));
        return v;
    }

private:
    QString m_name;
    QStringList m_header;
    QList<QStringList> m_rows;
};

