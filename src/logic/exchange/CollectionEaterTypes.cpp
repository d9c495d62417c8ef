/*
 * Brings a recipe collection's eater types into type_eating in two passes. The first reads the
 * root's type_eating elements into memory and settles each one's menu type, adding a type_menu row
 * where no match is stored; the second adds the eater types whose short name is not stored yet. A
 * menu type can therefore be added even when its eater type turns out to be stored already. The
 * school part is narrowed by the name list in packageChoices(), which ImportLegalActEaterTypes
 * sets, so the outcome depends on what ran before.
 */
#include "logic/exchange/CollectionEaterTypes.h"

#include "data/common/AppState.h"
#include "data/common/DbAccess.h"
#include "logic/exchange/PackageText.h"
#include "logic/exchange/LegalActImport.h"
#include "logic/exchange/ProductsImport.h"
#include "logic/exchange/XmlPath.h"
#include "platform/db/Database.h"
#include "platform/db/DbError.h"
#include "platform/db/JetValue.h"
#include "platform/db/Recordset.h"

#include <algorithm>

namespace {

struct EaterType {
    QString shortName, name, code;
    bool onAllowance = false, staff = false;
    long long menuType = 0;
};

// Text that cannot be read as a boolean counts as false.
bool booleanOf(const QString& text) { return db::JetValue::textToBoolean(text).value_or(0) != 0; }

// Lets an element name from the file serve as a column name: one the table lacks is ignored, and a
// value the column cannot convert leaves it unset. Other database errors still reach the caller.
void setIfField(db::Recordset& rs, const QString& name, const QVariant& value)
{
    if (!rs.hasField(name))
        return;
    try {
        rs.setValue(name, value);
    } catch (const db::ConversionError&) {
    }
}

// The share is in percent. School editions 3 and 4 keep the file's text; the others take the
// shift's factor, so shift mode 2 gives 100 * 0.6 = 60.
QVariant defaultMenuShare(bool kindergartenPart, const QString& text)
{
    const AppState& s = appState();
    if (kindergartenPart)
        return s.dailyRequirementShareByRegime.at(std::clamp(s.regimeVariant, 0, 10));
    if (s.newSanpinSch == 3 || s.newSanpinSch == 4)
        return text;
    return 100 * NormScaleFactor(false, false, 0, s.newSanpinSch, packageChoices().schoolShiftMode, std::nullopt);
}

long long menuTypeId(db::Database& database, const XmlNode& menuType, bool kindergartenPart)
{
    const XmlNode nameElement = FindXmlElementByPath(menuType, QStringLiteral("entities/type_eating/type_menu/tname"));
    if (nameElement.isNull())
        return 0;
    // An empty name element stands for the general menu type "Общее"; only a missing one gives 0,
    // no menu type.
    const bool general = nameElement.text().isEmpty();
    const QString name = general ? QStringLiteral("Общее") : nameElement.text();
    QString sql = QStringLiteral("SELECT * FROM type_menu WHERE tname = ?");
    db::SqlParams params{name};
    const XmlNode season = FindXmlElementByPath(menuType, QStringLiteral("entities/type_eating/type_menu/sezon"));
    // The season enters the query as the number read, never as the file's text.
    const double seasonNumber = season.isNull() ? 0 : PackageLeadingNumber(QStringLiteral("0") + season.text(), false);
    // The "0" put before the text makes an empty season read as 0, and then the name alone decides
    // the match.
    if (seasonNumber > 0) {
        sql += QStringLiteral(" AND sezon = ?");
        params.push_back(static_cast<long long>(seasonNumber));
    }
    if (DbRecordCount(&database, sql, params) > 0)
        return DbLookupValue(&database, sql, QStringLiteral("id"), params).toLongLong();
    auto rs = packageNewRows(database, QStringLiteral("type_menu"));
    rs->addNew();
    // The id is taken while the row is still being added, because the caller links the eater type
    // to it.
    const long long id = rs->value(QStringLiteral("id")).toLongLong();
    for (const XmlNode& child : elementChildren(menuType)) {
        const QString n = child.baseName();
        if (n == QLatin1String("status_diet"))
            continue;
        // A named type is copied element by element into the columns of the same names. The
        // general one fills only the columns listed below, with status forced to 0 and the share
        // worked out here.
        if (!general) {
            setIfField(*rs, n, child.text());
            continue;
        }
        if (n == QLatin1String("tname"))
            rs->setValue(QStringLiteral("tname"), name);
        else if (n == QLatin1String("status"))
            rs->setValue(QStringLiteral("status"), 0);
        else if (n == QLatin1String("sumdolpotr"))
            setIfField(*rs, QStringLiteral("sumdolpotr"), defaultMenuShare(kindergartenPart, child.text()));
        else if (n == QLatin1String("sezon")) {
            // The general type is never stored with season 0; it becomes 1.
            const double value = PackageLeadingNumber(child.text(), false);
            rs->setValue(QStringLiteral("sezon"), value == 0 ? 1 : value);
        }
    }
    rs->update();
    return id;
}

}  // namespace

void ImportCollectionEaterTypes(db::Database& database, const XmlDocument& document, bool kindergartenPart)
{
    const auto& admitted = packageChoices().schoolCategoryNames;
    QList<EaterType> collected;
    for (const XmlNode& element : elementChildren(document.documentElement())) {
        if (element.baseName() != QLatin1String("type_eating"))
            continue;
        // With no list set, or no short name in the element, the type is let through.
        if (!kindergartenPart && admitted) {
            const XmlNode shname = element.selectSingleNode(QStringLiteral(".//shname"));
            if (!shname.isNull() && !admitted->contains(shname.text()))
                continue;
        }
        EaterType t;
        for (const XmlNode& child : elementChildren(element)) {
            const QString n = child.baseName();
            if (n == QLatin1String("shname"))
                t.shortName = child.text();
            else if (n == QLatin1String("ename"))
                t.name = child.text();
            else if (n == QLatin1String("kod"))
                t.code = child.text();
            else if (n == QLatin1String("status"))
                t.onAllowance = booleanOf(child.text());
            else if (n == QLatin1String("pes"))
                t.staff = booleanOf(child.text());
            else if (n == QLatin1String("type_menu"))
                t.menuType = menuTypeId(database, child, kindergartenPart);
        }
        collected.append(t);
    }
    for (const EaterType& t : collected) {
        // Asked anew for each type, so the second of two elements with one short name is skipped
        // too: the first is stored by then.
        if (DbRecordCount(&database, QStringLiteral("SELECT * FROM type_eating WHERE shname = ?"), {t.shortName}) > 0)

            continue;
        auto rs = packageNewRows(database, QStringLiteral("type_eating"));
        rs->addNew();
        rs->setValue(QStringLiteral("shname"), t.shortName);
        rs->setValue(QStringLiteral("ename"), t.name);
        rs->setValue(QStringLiteral("status"), t.onAllowance);
        rs->setValue(QStringLiteral("id_type_menu"), t.menuType);
        rs->setValue(QStringLiteral("Pes"), t.staff);
        if (!t.code.isEmpty())
            setIfField(*rs, QStringLiteral("Kod"), t.code);
        // The part the collection is loaded for says whether its eater types are children or pupils.
        rs->setValue(QStringLiteral("tip"), kindergartenPart ? 0 : 1);
        rs->update();
    }
}
