#include "logic/exchange/EaterTypeCorrespondence.h"

#include "logic/exchange/PackageText.h"
#include "logic/exchange/ProductsImport.h"
#include "platform/db/Database.h"
#include "platform/db/Recordset.h"

#include <QRegularExpression>
#include <QSet>

#include <cmath>
#include <optional>

namespace {

QString plain(const QString& text) { return text.simplified().toLower(); }

// Two energies of one age group: the same norm, give or take its rounding.
bool sameEnergy(double a, double b) { return a > 0 && b > 0 && std::abs(a - b) <= 0.005 * std::max(a, b); }

// The kind an act's type names in its last brackets ("целиакия", "с/д", "1 смена"), "" for none.
QString kindOf(const ActEaterType& type)
{
    static const QRegularExpression bracketed(QStringLiteral("\\(([^()]+)\\)\\s*$"));
    const QRegularExpressionMatch match = bracketed.match(type.shortName);
    return match.hasMatch() ? plain(match.captured(1)) : QString();
}

// The act's type of that name: the last of the name, as the transition dialog offers it.
std::optional<int> namedActType(const OwnEaterType& own, const QList<ActEaterType>& act)
{
    for (int i = static_cast<int>(act.size()) - 1; i >= 0; --i)
        if (!own.shortName.trimmed().isEmpty() && plain(act[i].shortName) == plain(own.shortName))
            return i;
    for (int i = static_cast<int>(act.size()) - 1; i >= 0; --i)
        if (!own.name.trimmed().isEmpty() && plain(act[i].name) == plain(own.name))
            return i;
    return std::nullopt;
}

int sharedOutputs(const OwnEaterType& a, const OwnEaterType& b)
{
    const QSet<QString> theirs(b.outputs.cbegin(), b.outputs.cend());
    int shared = 0;
    for (const QString& output : a.outputs)
        shared += theirs.contains(output) ? 1 : 0;
    return shared;
}

struct Reference {
    const OwnEaterType* own;
    int actIndex;
};

// The act's type of the named own type `own` was made from: the one of the same physiological norm (the
// outputs decide between several), else the one sharing most of its outputs (at least half). Failing
// both, the act's type of the energy the own norm stands for: own norms are kept at the share of the
// day the plan-menu is reckoned for, so the own energy is scaled as a named type's own to its act's.
std::optional<int> madeFrom(const OwnEaterType& own, const QList<Reference>& references, const QList<ActEaterType>& act)
{
    const Reference* best = nullptr;
    int bestShared = -1;
    for (const Reference& r : references)
        if (sameEnergy(own.energy, r.own->energy))
            if (const int shared = sharedOutputs(own, *r.own); shared > bestShared) {
                best = &r;
                bestShared = shared;
            }
    if (best)
        return best->actIndex;
    for (const Reference& r : references)
        if (const int shared = sharedOutputs(own, *r.own); shared > bestShared) {
            best = &r;
            bestShared = shared;
        }
    if (best && bestShared > 0 && 2 * bestShared >= own.outputs.size())
        return best->actIndex;
    for (const Reference& r : references) {
        if (own.energy <= 0 || r.own->energy <= 0 || act[r.actIndex].energy <= 0)
            continue;
        const double energy = own.energy * act[r.actIndex].energy / r.own->energy;
        std::optional<int> nearest;
        for (int i = 0; i < act.size(); ++i)
            if (act[i].energy > 0
                && (!nearest || std::abs(std::log(energy / act[i].energy)) < std::abs(std::log(energy / act[*nearest].energy))))
                nearest = i;
        return nearest;
    }
    return std::nullopt;
}

// Among the act's types of the age of `base`, the one whose kind the own type's name says; else `base`.
int ofOwnKind(const OwnEaterType& own, int base, const QList<ActEaterType>& act)
{
    const QString names = plain(own.shortName) + QLatin1Char(' ') + plain(own.name);
    for (int i = 0; i < act.size(); ++i) {
        const QString kind = kindOf(act[i]);
        if (!kind.isEmpty() && sameEnergy(act[i].energy, act[base].energy) && names.contains(kind))
            return i;
    }
    return base;
}

}  // namespace

QList<ActEaterType> ActEaterTypesOf(const XmlDocument& document)
{
    QList<ActEaterType> types;
    for (const XmlNode& child : elementChildren(document.documentElement())) {
        if (child.baseName() != QLatin1String("type_eating"))
            continue;
        const XmlNode shname = packageDescendant(child, "shname");
        if (shname.isNull() || shname.text().isEmpty())
            continue;
        const XmlNode ename = packageDescendant(child, "ename");
        const XmlNode energy = packageDescendant(child, "ncalories");
        types.append({shname.text(), ename.isNull() ? QString() : ename.text(),
                      energy.isNull() ? 0 : PackageLeadingNumber(energy.text(), true)});
    }
    return types;
}

QList<OwnEaterType> OwnEaterTypesOf(db::Database& database, bool school)
{
    QList<OwnEaterType> types;
    auto rs = database.openRecordset(QStringLiteral("SELECT id, shname, ename FROM type_eating WHERE %1 ORDER BY id")
                                         .arg(school ? QStringLiteral("tip = 1") : QStringLiteral("(tip IS NULL OR tip <> 1)")));
    for (; !rs->eof(); rs->moveNext())
        types.append({rs->value(0).toLongLong(), rs->value(1).toString(), rs->value(2).toString(), 0, {}});
    for (OwnEaterType& type : types) {
        auto norm = database.openRecordset(QStringLiteral("SELECT ncalories FROM FNORMS WHERE id_type_eating = ? ORDER BY IDF"),
                                           db::RecordsetType::Snapshot, {type.id});
        if (!norm->eof())
            type.energy = norm->value(0).toDouble();
        auto outputs = database.openRecordset(QStringLiteral("SELECT id_card_recipe, output1 FROM output WHERE id_type_eating = ?"),
                                              db::RecordsetType::Snapshot, {type.id});
        for (; !outputs->eof(); outputs->moveNext())
            type.outputs.append(outputs->value(0).toString() + QLatin1Char('|') + outputs->value(1).toString());
    }
    return types;
}

QList<QString> ProposedActEaterTypes(const QList<OwnEaterType>& own, const QList<ActEaterType>& act)
{
    QList<std::optional<int>> named;
    QList<Reference> references;
    for (const OwnEaterType& type : own) {
        named.append(namedActType(type, act));
        if (named.back())
            references.append({&type, *named.back()});
    }
    QList<QString> proposed;
    for (int i = 0; i < own.size(); ++i) {
        if (act.isEmpty()) {
            proposed.append(QString());
            continue;
        }
        int index = 0;
        if (named[i])
            index = *named[i];
        else if (const std::optional<int> source = madeFrom(own[i], references, act))
            index = ofOwnKind(own[i], *source, act);
        proposed.append(act[index].shortName);
    }
    return proposed;
}
