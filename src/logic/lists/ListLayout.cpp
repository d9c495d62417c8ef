#include "logic/lists/ListLayout.h"

#include "data/common/WindowCodes.h"
#include "platform/db/JetValue.h"

#include <QString>

namespace {

std::optional<QRect> rect(double left, double top, double width, double height)
{
    const int w = static_cast<int>(db::JetValue::roundHalfEven(width));
    const int h = static_cast<int>(db::JetValue::roundHalfEven(height));
    if (w < 0 || h < 0)
        return std::nullopt;
    return QRect(static_cast<int>(left), static_cast<int>(db::JetValue::roundHalfEven(top)), w, h);
}

}  // namespace

int ListColumnWidth(int listWidth, int divisor, int minWidth)
{
    int width = divisor > 0 ? static_cast<int>(db::JetValue::roundHalfEven(static_cast<double>(listWidth) / divisor)) : 0;
    if (width < minWidth)
        width = minWidth;
    return width;
}

ListGeometry ListLayoutWithoutTabs(int code, int w, int h)
{
    ListGeometry g;
    switch (code) {
    case KindDishes:
    case KindRecipes:
    case KindOutputs:
    case KindPlanMenu:
    case KindVitaminContents:
    case KindReplacements:
    case KindStoreBalances:
        g.master = rect(50, 400, w - 100, h * 0.4);
        break;
    case KindFoodNorms:
        g.master = rect(50, 400, w - 100, h - 650);
        break;
    default:
        g.master = rect(50, 400, w - 100, h - 450);
        break;
    }
    g.hasDetail = code == KindDishes || code == KindRecipes || code == KindOutputs || code == KindVitaminContents
        || code == KindReplacements || code == KindStoreBalances;
    if (g.hasDetail)
        g.detail = rect(50, h * 0.4 + 450, w - 100, (h - 50) - (h * 0.4 + 450));
    return g;
}

IndicatorGeometry ListLayoutWithTabs(int w, int h)
{
    IndicatorGeometry g;
    g.master = rect(50, 400, w * 0.7 - 100, h * 0.4);
    g.detail = rect(50, h * 0.4 + 450, w * 0.7 - 100, (h - 50) - (h * 0.4 + 450));
    g.tabs = rect(w * 0.7, 400, w * 0.3 - 50, h - 450);
    g.frame = rect(w * 0.7, 400, w * 0.3 - 450, h - 450);
    return g;
}

QString ListStatusText(int position, int rows, bool multiSelect, int selected)
{
    QString text = QStringLiteral("Строка: ") + QString::number(position) + QStringLiteral(". Всего строк: ")
        + QString::number(rows) + QStringLiteral(". ");
    if (multiSelect)
        text += QStringLiteral("Выделено строк: ") + QString::number(selected) + QStringLiteral(".");
    return text;
}
