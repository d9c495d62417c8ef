#pragma once
// A store document's header as the benchmarks hand it to the program's commands: the fields held as
// plain values (number, date, time), nothing chosen.

#include "logic/stock/HeaderForm.h"

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QVariant>

namespace bench {

// Header fields held as plain values: number, date, time.
class PlainHeaderForm : public HeaderForm {
public:
    QString number = QStringLiteral("1");
    QDate date;
    QString text(int f) const override { return f == 0 ? number : QString(); }
    void setText(int f, const QString& t) override
    {
        if (f == 0)
            number = t;
    }
    QVariant chosenKey(int) const override { return QVariant(); }
    bool chooseTypedItem(int) override { return false; }
    QStringList items(int) const override { return {}; }
    int chosenIndex(int) const override { return -1; }
    void insertFirstItem(int, const QString&) override {}
    void replaceItem(int, int, const QString&) override {}
    void choose(int, int) override {}
    bool checked(int) const override { return false; }
    QDateTime dateTime(int f) const override
    {
        if (f == 1)
            return QDateTime(date, QTime(0, 0), Qt::UTC);
        return QDateTime(QDate(1899, 12, 30), QTime(9, 0), Qt::UTC);
    }
    QString memoKeys(int) const override { return {}; }
    QString comment() const override { return {}; }
    void focus(int) override {}
};

}  // namespace bench
