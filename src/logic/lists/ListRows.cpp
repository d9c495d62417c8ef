#include "logic/lists/ListRows.h"

void ListRow::mark(int first, int last, bool bold, const QColor& color)
{
    for (int c = first; c <= last && c < static_cast<int>(cells.size()); ++c) {
        if (c < 0)
            continue;
        cells[static_cast<size_t>(c)].bold = bold;
        cells[static_cast<size_t>(c)].color = color;
    }
}

namespace ListColors {
QColor red() { return QColor(255, 0, 0); }
QColor activeCaption() { return QColor(0, 84, 147); }
QColor darkShadow() { return QColor(105, 105, 105); }
}  // namespace ListColors

QString OneLine(const QString& text)
{
    if (!text.contains(QLatin1Char('\r')))
        return text;
    QString s = text;
    s.replace(QStringLiteral("\r\n"), QStringLiteral(" "));
    return s;
}
