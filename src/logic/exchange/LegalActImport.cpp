/*
 * Loads the eater types of a legal act with their menu types and norms, scaling the norms to the
 * share of the day the menu is planned for. ImportLegalActEaterTypes first works out which school
 * types the current choices admit, then stores each admitted type and, once its row exists, the
 * physiological norms, dish volumes and food norms that carry its id. The share comes from
 * AppState, packageChoices() and, in the newest school editions, the act itself. LegalActRefusals
 * stands apart: it goes through the same lists without touching the database and reports the
 * values that the columns would refuse.
 */
#include "logic/exchange/LegalActImport.h"

#include "data/common/AppState.h"
#include "data/common/DbAccess.h"
#include "data/schema/ValueLimits.h"
#include "logic/exchange/PackageText.h"
#include "logic/exchange/ProductsImport.h"
#include "platform/db/Database.h"
#include "platform/db/DbError.h"
#include "platform/db/JetValue.h"
#include "platform/db/Recordset.h"

#include <algorithm>
#include <string_view>

namespace {

// Short names are compared with the act's exactly, so spacing counts: "Ст.школьники" here has no
// space after the dot, while "Ст. школьники (1 смена)" has one.
const QStringList kBase = {QStringLiteral("Мл. школьники (целиакия)"), QStringLiteral("Мл. школьники (с/д)"),
                           QStringLiteral("Мл. школьники"),            QStringLiteral("Ст.школьники (целиакия)"),
                           QStringLiteral("Ст.школьники (с/д)"),       QStringLiteral("Ст.школьники")};
const QStringList kFirstShift = {QStringLiteral("Мл. школьники (1 смена)"), QStringLiteral("Ст. школьники (1 смена)")};
const QStringList kUntil14 = {QStringLiteral("Мл. школьники (ГПД до 14:00)"), QStringLiteral("Мл. школьники (1см и ГПД до 14)")};
const QStringList kUntil18 = {QStringLiteral("Мл. школьники (ГПД до 18:00)"), QStringLiteral("Мл. школьники (1см и ГПД до 18)")};
const QStringList kSecondShift = {QStringLiteral("Мл. школьники (2 смена)"), QStringLiteral("Ст. школьники (2 смена)")};

// These editions take the share of the day from the act and choose eater types by shift; the
// others use one fixed list and a factor per shift mode.
bool newestEdition(int edition) { return edition == 3 || edition == 4; }

XmlNode below(const XmlNode& node, const char* name) { return packageDescendant(node, name); }

long long lookupId(db::Database& database, const char* table, const char* column, const QString& name)
{
    return packageLookupId(database, table, column, name);
}

// A value the column cannot convert leaves that column unset and the rest of the row is still
// stored. Other database errors pass through to the caller.
void setConverted(db::Recordset& rs, const QString& column, const QVariant& value)
{
    try {
        rs.setValue(column, value);
    } catch (const db::ConversionError&) {
    }
}

double decimalOf(const XmlNode& node) { return PackageLeadingNumber(node.text(), true); }

// Finds the menu type by the position of its child elements, the first being the name and the
// fourth the season, and adds it when there is no match. Only the search and the first two columns
// go by position; the share and season of a new row are found by element name.
long long menuTypeId(db::Database& database, const XmlNode& menuType, bool kindergartenPart, bool fullDailyNorms)
{
    QList<XmlNode> children;
    for (const XmlNode& child : menuType.childNodes())
        if (child.isElement())
            children.append(child);
    const QString name = children.isEmpty() ? QString() : children[0].text();
    QString sql = QStringLiteral("SELECT * FROM type_menu WHERE tname = ?");
    db::SqlParams params{name};
    if (children.size() >= 4) {
        // The season enters the query as a number read from the file, never as the file's text.
        const double season = PackageLeadingNumber(QStringLiteral("0") + children[3].text(), false);
        // Season 0, which an empty element also gives because of the "0" put before it, leaves the
        // search to the name alone, so a stored type of any season matches.
        if (season != 0) {
            sql += QStringLiteral(" AND sezon = ?");
            params.push_back(static_cast<long long>(season));
        }
    }
    if (DbRecordCount(&database, sql, params) > 0)
        return DbLookupValue(&database, sql, QStringLiteral("id"), params).toLongLong();
    auto rs = packageNewRows(database, QStringLiteral("type_menu"));
    rs->addNew();
    // Read before update(), as the id is what the eater type's row will refer to.
    const long long id = rs->value(QStringLiteral("id")).toLongLong();
    setConverted(*rs, QStringLiteral("tname"), name);
    if (children.size() >= 2)
        setConverted(*rs, QStringLiteral("status"), children[1].text());
    // No share means that the act gives none under a newest edition; the column is then left
    // unset.
    if (const auto share = LegalActDailyShare(kindergartenPart, fullDailyNorms, below(menuType, "sumdolpotr")))
        rs->setValue(QStringLiteral("sumdolpotr"), *share);
    if (const XmlNode season = below(menuType, "sezon"); !season.isNull()) {
        const double value = PackageLeadingNumber(QStringLiteral("0") + season.text(), false);
        if (value > 0)
            rs->setValue(QStringLiteral("sezon"), value);
    }
    rs->update();
    return id;
}

// A type passes when there is no list or when it has no short name to compare.
bool admittedBySchoolList(const XmlNode& eaterType)
{
    const auto& names = packageChoices().schoolCategoryNames;
    const XmlNode shname = below(eaterType, "shname");
    if (!names || shname.isNull())
        return true;
    return names->contains(shname.text());
}

// Fills a new type_eating row and decides on the way whether to keep it. When the short name is
// already stored, full daily norms add the type under a numbered name, while otherwise the row is
// dropped and its norms are not read.
void importEaterType(db::Database& database, const XmlNode& eaterType, bool kindergartenPart, bool fullDailyNorms)
{
    auto rs = packageNewRows(database, QStringLiteral("type_eating"));
    rs->addNew();
    const long long id = rs->value(QStringLiteral("id")).toLongLong();
    bool save = true;
    // Pairs of the act's element name and the column that takes its text.
    static const std::pair<const char*, const char*> plain[] = {
        {"shname", "shname"}, {"ename", "ename"}, {"status", "status"}, {"pes", "Pes"}, {"kod", "Kod"}};
    for (const auto& [element, column] : plain) {
        const XmlNode e = below(eaterType, element);
        if (e.isNull())
            continue;
        QString text = e.text();
        // An empty element leaves the column unset instead of writing an empty string.
        if (!text.isEmpty())
            setConverted(*rs, QString::fromLatin1(column), text);
        if (QLatin1String(element) != QLatin1String("shname"))
            continue;
        auto taken = [&](const QString& name) {
            return DbRecordCount(&database, QStringLiteral("SELECT * FROM type_eating WHERE shname = ?"), {name}) > 0;

        };
        if (!taken(text))
            continue;
        // The loop goes on after this, but the row is cancelled below, so the stored type of this
        // name stays as it is.
        if (!fullDailyNorms) {
            save = false;
            continue;
        }
        // Takes the first free number: with "Ст.школьники" and "Ст.школьники (1)" stored, the new
        // type becomes "Ст.школьники (2)".
        for (int k = 1; k <= 100000; ++k) {
            const QString candidate = QStringLiteral("%1 (%2)").arg(text, QString::number(k));
            if (!taken(candidate)) {
                rs->setValue(QStringLiteral("shname"), candidate);
                break;
            }
        }
    }
    // This runs before the row is kept or dropped, so a missing menu type is added even for an
    // eater type that is then cancelled.
    if (const XmlNode menuType = below(eaterType, "type_menu"); !menuType.isNull())
        rs->setValue(QStringLiteral("id_type_menu"), menuTypeId(database, menuType, kindergartenPart, fullDailyNorms));
    // The same mark that OwnEaterTypesOf selects by: 1 for school types, anything else for
    // kindergarten ones.
    rs->setValue(QStringLiteral("tip"), kindergartenPart ? 0 : 1);
    if (!save) {
        rs->cancelUpdate();
        return;
    }
    // The row has to be stored before the norms, whose rows refer to it by id.
    rs->update();
    rs->close();
    ImportEaterTypeNorms(database, eaterType, id, fullDailyNorms, kindergartenPart);
}

// Writes one FNORMS row per element of the list and its vitamins beneath it. Every amount is
// multiplied by the factor: 2350 kcal at 0.6 is stored as 1410. An absent element leaves its
// column unset.
void importPhysiologicalNorms(db::Database& database, const XmlNode& eaterType, long long typeEatingId, double factor)
{
    const XmlNode list = below(eaterType, "fnorms");
    if (list.isNull())
        return;
    auto norms = packageNewRows(database, QStringLiteral("FNORMS"));
    auto vitamins = packageNewRows(database, QStringLiteral("FNORMS_VIT"));
    for (const XmlNode& row : list.childNodes()) {
        if (!row.isElement())
            continue;
        norms->addNew();
        // Kept for the vitamin rows below, which are tied to this norm row rather than to the
        // eater type.
        const long long idf = norms->value(QStringLiteral("IDF")).toLongLong();
        norms->setValue(QStringLiteral("id_type_eating"), typeEatingId);
        for (const char* field : {"nfat", "nprotein", "ncarbohyd", "ncalories"})
            if (const XmlNode e = below(row, field); !e.isNull())
                norms->setValue(QString::fromLatin1(field), db::JetValue::roundHalfEven(decimalOf(e) * factor, 2));
        norms->update();
        const XmlNode vits = below(row, "fnorms_vits");
        if (vits.isNull())
            continue;
        for (const XmlNode& vit : vits.childNodes()) {
            if (!vit.isElement())
                continue;
            vitamins->addNew();
            // Vitamin amounts keep four decimals, against two for energy and nutrients, so that
            // small scaled amounts are not rounded away.
            if (const XmlNode kol = below(vit, "kol"); !kol.isNull())
                vitamins->setValue(QStringLiteral("kol"), db::JetValue::roundHalfEven(decimalOf(kol) * factor, 4));
            if (const XmlNode shname = below(vit, "shname"); !shname.isNull())
                vitamins->setValue(QStringLiteral("id_vitamin"), lookupId(database, "vitamin", "shname", shname.text()));
            vitamins->setValue(QStringLiteral("idf"), idf);
            vitamins->update();
        }
    }
}

// Volumes are stored as the act gives them, without the factor applied to the norms.
void importDishVolumes(db::Database& database, const XmlNode& eaterType, long long typeEatingId)
{
    const XmlNode list = below(eaterType, "sobbluds");
    if (list.isNull())
        return;
    auto rs = packageNewRows(database, QStringLiteral("SOBBLUD"));
    for (const XmlNode& row : list.childNodes()) {
        if (!row.isElement())
            continue;
        rs->addNew();
        rs->setValue(QStringLiteral("id_type_eating"), typeEatingId);
        if (const XmlNode e = below(row, "objemmin"); !e.isNull() && !e.text().isEmpty())
            setConverted(*rs, QStringLiteral("objemMin"), e.text());
        const XmlNode max = below(row, "objemmax");
        // A filled maximum makes the row an interval, and status records it: 200 with 250 gives
        // true, 200 alone gives false and leaves objemMax unset.
        const bool interval = !max.isNull() && !max.text().isEmpty();
        if (interval)
            setConverted(*rs, QStringLiteral("objemMax"), max.text());
        rs->setValue(QStringLiteral("status"), interval);
        if (const XmlNode e = below(row, "ename"); !e.isNull())
            rs->setValue(QStringLiteral("id_eating"), lookupId(database, "eating", "ename", e.text()));
        rs->update();
    }
}

// Food norms are scaled like the physiological ones but not rounded: 50 at 0.25 is stored as 12.5.
void importFoodNorms(db::Database& database, const XmlNode& eaterType, long long typeEatingId, double factor)
{
    const XmlNode list = below(eaterType, "normss");
    if (list.isNull())
        return;
    auto rs = packageNewRows(database, QStringLiteral("norms"));
    for (const XmlNode& row : list.childNodes()) {
        if (!row.isElement())
            continue;
        rs->addNew();
        rs->setValue(QStringLiteral("id_type_eating"), typeEatingId);
        if (const XmlNode e = below(row, "norm"); !e.isNull())
            rs->setValue(QStringLiteral("norm"), decimalOf(e) * factor);
        if (const XmlNode e = below(row, "gname"); !e.isNull())
            setConverted(*rs, QStringLiteral("gname"), e.text());
        if (const XmlNode e = below(row, "pname"); !e.isNull())
            rs->setValue(QStringLiteral("id_product"), lookupId(database, "products", "PNAME", e.text()));
        rs->update();
    }
}

}  // namespace

// The share in percent to store with a menu type. For the kindergarten part it is the regime's
// share even when full daily norms are asked for, although NormScaleFactor then leaves the norms
// themselves at 1.0.
std::optional<double> LegalActDailyShare(bool kindergartenPart, bool fullDailyNorms, const XmlNode& shareElement)
{
    const AppState& s = appState();
    if (kindergartenPart)
        return s.dailyRequirementShareByRegime.at(std::clamp(s.regimeVariant, 0, 10));
    if (newestEdition(s.newSanpinSch)) {
        // Nothing is made up for a missing element; the caller leaves the column unset.
        if (shareElement.isNull())
            return std::nullopt;
        return decimalOf(shareElement);
    }
    // For the remaining editions the percentage mirrors the factor used on the norms: shift mode 1
    // gives 25, full daily norms give 100. The regime argument 0 has no effect for the school
    // part.
    return 100 * NormScaleFactor(false, fullDailyNorms, 0, s.newSanpinSch, packageChoices().schoolShiftMode, std::nullopt);
}

// One object for the whole run, made at the first call and handed out by reference, so a change
// made through it is seen by every later import, the recipe collection's included.
PackageChoices& packageChoices()
{
    static PackageChoices choices;
    return choices;
}

// Builds the list of admitted short names. Edition 3 with shift mode 2, an after-school group and
// hours mode 1 gives the 6 base names, 2 of the first shift, 2 until 14:00 and 2 of the second
// shift, 12 in all.
std::optional<QStringList> SchoolCategoryNamesFor(int schoolEdition, int shiftMode, int afterSchoolGroup, int hoursMode)
{
    if (!newestEdition(schoolEdition))
        return kBase;
    // No value is not an empty list: it switches the filter off, whereas an empty list would
    // reject every type that has a short name.
    if (shiftMode != 1 && shiftMode != 2)
        return std::nullopt;
    QStringList names = kBase + kFirstShift;
    // Any hours mode other than 1 means the group until 18:00.
    if (afterSchoolGroup != 0)
        names += hoursMode == 1 ? kUntil14 : kUntil18;
    // Shift mode 2 adds to the first shift's names and does not replace them.
    if (shiftMode == 2)
        names += kSecondShift;
    return names;
}

// The multiplier that turns a full-day norm into the planned share of it. The part is decided
// first, then the edition, then full daily norms, and only then the shift mode, so each later
// argument matters only when the earlier ones let it through.
double NormScaleFactor(bool kindergartenPart, bool fullDailyNorms, int regimeVariant, int schoolEdition, int shiftMode,
                       const std::optional<QString>& schoolShare)
{
    // The regime's share is held in percent, and the index is clamped to 0..10 so that an
    // out-of-range variant takes the nearest end of the table.
    if (kindergartenPart)
        return fullDailyNorms ? 1.0 : appState().dailyRequirementShareByRegime.at(std::clamp(regimeVariant, 0, 10)) / 100.0;
    // In these editions the act's share decides alone; neither full daily norms nor the shift mode
    // is looked at.
    if (newestEdition(schoolEdition)) {
        if (!schoolShare)
            return 1.0;
        // Rounded to three decimals, so 33.33 percent becomes 0.333. A share that comes out as 0
        // is taken as the whole day, since multiplying by it would wipe out every norm.
        const double factor = db::JetValue::roundHalfEven(PackageLeadingNumber(*schoolShare, true) / 100.0, 3);
        return factor == 0 ? 1.0 : factor;
    }
    if (fullDailyNorms)
        return 1.0;
    switch (shiftMode) {
    case 1: return 0.25;
    case 2: return 0.6;
    case 3: return 0.75;
    default: return 1.0;
    }
}

// The name list is worked out anew at each call from the current edition and choices, and stays in
// packageChoices() afterwards for the collection import. It filters the school part only.
void ImportLegalActEaterTypes(db::Database& database, const XmlDocument& document, bool kindergartenPart, bool fullDailyNorms)
{
    const AppState& s = appState();
    PackageChoices& choices = packageChoices();
    // A regime with no list of its own admits every eater type, rather than a list left from an
    // earlier database made in the same run.
    choices.schoolCategoryNames =
        SchoolCategoryNamesFor(s.newSanpinSch, choices.schoolShiftMode, choices.afterSchoolGroup, choices.schoolHoursMode);
    const XmlNode root = document.documentElement();
    for (const XmlNode& eaterType : root.childNodes()) {
        if (!eaterType.isElement() || eaterType.baseName() != QLatin1String("type_eating"))
            continue;
        if (!kindergartenPart && !admittedBySchoolList(eaterType))
            continue;
        importEaterType(database, eaterType, kindergartenPart, fullDailyNorms);
    }
}

// Works out one factor for the eater type and adds its three kinds of rows. Rows are only added
// and never replaced, so a second call for the same id would give the type a second set of norms.
void ImportEaterTypeNorms(db::Database& database, const XmlNode& eaterType, long long typeEatingId, bool fullDailyNorms,
                          bool kindergartenPart)
{
    const AppState& s = appState();
    // The share is looked up from the eater type down; when it is absent, the factor in the newest
    // editions is 1.0.
    const XmlNode share = below(eaterType, "sumdolpotr");
    const double factor = NormScaleFactor(kindergartenPart, fullDailyNorms, s.regimeVariant, s.newSanpinSch,
                                          packageChoices().schoolShiftMode,
                                          share.isNull() ? std::nullopt : std::optional<QString>(share.text()));
    importPhysiologicalNorms(database, eaterType, typeEatingId, factor);
    importDishVolumes(database, eaterType, typeEatingId);
    importFoodNorms(database, eaterType, typeEatingId, factor);
}

// Returns one line per refused value, in the order of the file's eater types, and an empty list
// when nothing is refused. It looks at every eater type of the act, including those the school
// list would leave out, and at the values as written, before any scaling.
QStringList LegalActRefusals(const XmlDocument& document)
{
    // Each column name serves twice: as the element to look for in a row and as the column whose
    // limits are asked about.
    struct Rows {
        const char* list;
        const char* table;
        QStringList columns;
    };
    static const Rows kRows[] = {
        {"fnorms", "fnorms", {"nfat", "nprotein", "ncarbohyd", "ncalories"}},
        {"fnorms_vits", "FNORMS_VIT", {"kol"}},
        {"sobbluds", "SOBBLUD", {"objemmin", "objemmax"}},
        {"normss", "norms", {"norm"}},
    };
    QStringList lines;
    for (const XmlNode& eaterType : elementChildren(document.documentElement())) {
        if (eaterType.baseName() != QLatin1String("type_eating"))
            continue;
        const XmlNode shname = below(eaterType, "shname");
        const QString eater = shname.isNull() ? QString() : shname.text();
        for (const Rows& rows : kRows) {
            const QString table = QString::fromLatin1(rows.table);
            // Every list of the kind below the eater type (vitamin norms lie inside the physiological ones).
            for (const XmlNode& list : eaterType.selectNodes(QStringLiteral(".//") + QString::fromLatin1(rows.list))) {
                // Rows are counted from 1 and anew in each list, so the number in a message is the
                // element's place within its own list.
                int row = 0;
                for (const XmlNode& item : elementChildren(list)) {
                    ++row;
                    // An eater type has one set of physiological norms; a second would be read or not by chance.
                    if (row == 2 && rows.table == std::string_view("fnorms"))
                        lines << QStringLiteral("тип «%1», раздел «fnorms», строка 2: второй набор физиологических норм для одного типа").arg(eater);
                    for (const QString& column : rows.columns) {
                        const XmlNode e = below(item, column.toLatin1().constData());
                        // An absent element is no refusal, as the import simply leaves that column
                        // unset.
                        const QString why = e.isNull() ? QString() : ValueFieldRefusal(table, column, e.text());
                        if (!why.isEmpty())
                            lines << QStringLiteral("тип «%1», раздел «%2», строка %3, %4").arg(eater, QString::fromLatin1(rows.list)).arg(row).arg(why);
                    }
                }
            }
        }
    }
    return lines;
}
