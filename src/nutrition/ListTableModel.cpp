#include "nutrition/ListTableModel.h"

#include "platform/db/JetFunctions.h"
#include "platform/db/JetValue.h"

int ListTableModel::addRow()
{
    rows.append(QList<IndicatorCell>(columns.size()));
    return int(rows.size()) - 1;
}

QStringList ListTableModel::captions() const
{
    QStringList list;
    for (const IndicatorColumn& c : columns)
        list << c.caption;
    return list;
}

QList<int> ListTableModel::alignments() const
{
    QList<int> list;
    for (const IndicatorColumn& c : columns)
        list << c.alignment;
    return list;
}

QList<int> ListTableModel::widthDivisors() const
{
    QList<int> list;
    for (const IndicatorColumn& c : columns)
        list << c.widthDivisor;
    return list;
}

QList<int> ListColumnWidths(int listWidth, const QList<int>& divisors, const QList<int>& minWidths)
{
    QList<int> widths;
    for (int i = 0; i < divisors.size(); ++i) {
        int w = divisors[i] > 0 ? int(db::JetValue::roundHalfEven(double(listWidth) / divisors[i])) : 0;
        if (i < minWidths.size() && w < minWidths[i])
            w = minWidths[i];
        widths << w;
    }
    return widths;
}

QString ListNumber(double value, int digits)
{
    return db::JetValue::numberToText(digits >= 0 ? db::JetValue::roundHalfEven(value, digits) : value);
}

