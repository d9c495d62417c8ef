#include "data/common/MenuTypeSeasons.h"

#include "platform/db/JetValue.h"

#include <algorithm>
#include <iterator>

namespace {

// The seasons' names by code; the last one also stands for every code above it.
constexpr const char* kSeasonNames[] = {"осенне-зимний", "весенне-летний", "весенний", "летний",
                                        "зимний",        "осенний",        "зимне-весенний", "летне-осенний"};
constexpr int kLastSeason = static_cast<int>(std::size(kSeasonNames));

QString suffixOf(const QString& name)
{
    return name.isEmpty() ? QString() : QStringLiteral(" (") + name + QLatin1Char(')');
}

// A text as a Jet string literal.
QString quoted(const QString& text)
{
    return QLatin1Char('"') + QString(text).replace(QLatin1Char('"'), QStringLiteral("\"\"")) + QLatin1Char('"');
}

}  // namespace

QString SeasonName(long long code)
{
    if (code <= 0)
        return QString();
    return QString::fromUtf8(kSeasonNames[std::min<long long>(code, kLastSeason) - 1]);
}

QString MenuTypeSeasonSuffix(const QVariant& season)
{
    if (season.isNull())
        return QString();
    return suffixOf(SeasonName(static_cast<long long>(db::JetValue::toNumber(season).value_or(0))));
}

QString MenuTypeNameWithSeason(const QString& name, const QVariant& season)
{
    return name + MenuTypeSeasonSuffix(season);
}

QString MenuTypeNameWithSeasonSql(const QString& nameColumn, const QString& seasonColumn)
{
    // iif(isnull(sezon) or sezon<=0, "", iif(sezon=1, " (осенне-зимний)", ... " (летне-осенний)"))
    QString sql = nameColumn + QStringLiteral(" & iif(isnull(") + seasonColumn + QStringLiteral(") or ") + seasonColumn +
                  QStringLiteral("<=0,\"\",");
    for (int code = 1; code < kLastSeason; ++code)
        sql += QStringLiteral("iif(") + seasonColumn + QLatin1Char('=') + QString::number(code) + QLatin1Char(',') +
               quoted(suffixOf(SeasonName(code))) + QLatin1Char(',');
    sql += quoted(suffixOf(SeasonName(kLastSeason)));
    sql += QString(kLastSeason, QLatin1Char(')'));
    return sql;
}

std::vector<std::pair<QString, int>> SeasonChoices()
{
    std::vector<std::pair<QString, int>> choices;
    for (int code = 1; code <= kLastSeason; ++code) {
        QString name = SeasonName(code);
        name[0] = name[0].toUpper();
        choices.emplace_back(name, code);
    }
    return choices;
}
