#include "nutrition/NestingPath.h"

#include "data/common/ActionLog.h"

#include <QString>

bool MayExpandNested(long long nested, long long parent, const NestingPath& path)
{
    if (nested == parent)
        return false;
    if (path.contains(nested)) {
        WriteLog(QStringLiteral("Расчет: технологическая карта %1 входит сама в себя через вложенные блюда (карта %2); "
                                "повторное вложение не учтено")
                     .arg(nested)
                     .arg(parent));
        return false;
    }
    return true;
}
