/*
 * Applies a legal-act file to a database that already holds norms: missing rows are added, stored
 * ones are edited in place, and the steps are noted in a TransitionProtocol, which keeps its lines
 * in memory until write() sends them to the log. Eater types are reached through a mapping text
 * that pairs local ids with the file's short names. For each pair one scale factor is worked out
 * and handed, inside NormsUpdate, to the steps for physiological norms, dish volumes and food
 * norms. LegalActShareConflicts walks the same mapping without writing, so it can be asked before
 * the import.
 */
#include "logic/exchange/LegalActUpdate.h"

#include "data/common/ActionLog.h"
#include "data/common/AppState.h"
#include "data/common/DbAccess.h"
#include "data/common/SqlLiterals.h"
#include "logic/exchange/LegalActImport.h"
#include "logic/exchange/PackageText.h"
#include "logic/exchange/ProductsImport.h"
#include "logic/planning/EaterTypeSeasons.h"
#include "platform/db/Database.h"
#include "platform/db/JetValue.h"
#include "platform/db/Recordset.h"

#include <QSet>
#include <map>

namespace {

const QString kKindergarten = QStringLiteral("Детский сад");
// Matched against gname as a whole when FoodNormsUpdate::finish() removes this group.
const QString kSausages = QStringLiteral("Колбасные изделия");

// Stored values are singles while the file's are doubles: they count as equal when they are the same single.
bool sameValue(const QVariant& stored, double value)
{
    // A stored value that does not read as a number counts as 0. A stored single 0.1 widens to
    // about 0.1000000015 and would never equal the double 0.1; narrowing both sides to single
    // makes them equal.
    const double s = db::JetValue::toNumber(stored).value_or(0);
    return db::JetValue::singleValue(s) == db::JetValue::singleValue(value);
}

// A number the way the database layer reads a typed text; 0 when it does not read as one.
double convertedNumber(const QString& text) { return db::JetValue::textToNumber(text).value_or(0); }

QString textOf(db::Database& database, const QString& sql, const char* field, const db::SqlParams& params)
{
    return DbLookupValue(&database, sql, QString::fromLatin1(field), params).toString();
}


QString productName(db::Database& database, long long id)
{
    return textOf(database, QStringLiteral("SELECT * FROM products WHERE id = ?"), "pname", {id});
}

// The meal named like the file's meal (letter case ignored), added when missing; the protocol says which.
long long updateMeal(db::Database& database, const XmlNode& eating, TransitionProtocol& protocol)
{
    // The first child element is the name and the second the time. The time is used only for a new
    // meal, so a stored meal keeps its own.
    const QList<XmlNode> parts = elementChildren(eating);
    const QString name = parts.isEmpty() ? QString() : parts[0].text();
    const QString sql = QStringLiteral("SELECT * FROM eating WHERE lcase(ename) = ?");
    if (DbRecordCount(&database, sql, {name.toLower()}) > 0) {
        // The protocol shows the file's spelling, which may differ in letter case from the stored
        // name.
        protocol.entry(QStringLiteral("Прием пищи: ") + name);
        return DbLookupValue(&database, sql, QStringLiteral("id"), {name.toLower()}).toLongLong();
    }
    auto rs = packageNewRows(database, QStringLiteral("eating"));
    rs->addNew();
    // Taken from the pending row, so the id must be assigned by addNew() already.
    const long long id = rs->value(QStringLiteral("id")).toLongLong();
    rs->setValue(QStringLiteral("ename"), name);
    if (parts.size() >= 2) {
        // A time that does not convert leaves TIME unset, and the meal is still added.
        try {
            rs->setValue(QStringLiteral("TIME"), parts[1].text());
        } catch (const db::ConversionError&) {
        }
    }
    protocol.entry(QStringLiteral("Новый прием пищи: ") + name);
    rs->update();
    return id;
}

struct DistributionRow {
    // The fields collect one file entry before the database row is looked up. An element the entry
    // lacks keeps its default: no interval, kindergarten, shares of 0.
    long long mealId = 0;
    bool interval = false;
    bool school = false;
    double share1 = 0;
    double share2 = 0;
};

// A row is identified by meal and institution kind together, so the same meal can have one row for
// kindergartens and another for schools. An unchanged row is left alone and adds nothing to the
// protocol.
void updateDistributionRow(db::Database& database, const DistributionRow& row, TransitionProtocol& protocol)
{
    auto rs = database.openRecordset(QStringLiteral("SELECT * FROM rasps_call WHERE id_eating = ? AND vidtipdovl = ?"),
                                     db::RecordsetType::Dynaset, {row.mealId, row.school});
    if (rs->eof()) {
        rs->addNew();
        rs->setValue(QStringLiteral("id_eating"), row.mealId);
        rs->setValue(QStringLiteral("status"), row.interval);
        rs->setValue(QStringLiteral("proz1"), row.share1);
        rs->setValue(QStringLiteral("proz2"), row.share2);
        rs->setValue(QStringLiteral("vidTipDovl"), row.school);
        protocol.entry(QStringLiteral("Добавлено новое значение"));
        rs->update();
        return;
    }
    // An empty stored value is no difference by itself.
    auto differs = [&](const char* field, double value) {
        // Stored shares 20 and empty against 20 and 25 in the file, with the same status,
        // therefore leave the row as it is.
        const QVariant stored = rs->value(QString::fromLatin1(field));
        return !stored.isNull() && !sameValue(stored, value);
    };
    // The stored flag is tested against zero rather than compared with 1, because Jet keeps true
    // as -1.
    const bool statusDiffers = (rs->value(QStringLiteral("status")).toLongLong() != 0) != row.interval;
    if (!statusDiffers && !differs("proz1", row.share1) && !differs("proz2", row.share2))
        return;
    // One difference rewrites all three fields, so a share that was empty receives the file's
    // number here.
    rs->edit();
    rs->setValue(QStringLiteral("status"), row.interval);
    rs->setValue(QStringLiteral("proz1"), row.share1);
    rs->setValue(QStringLiteral("proz2"), row.share2);
    protocol.entry(QStringLiteral("Значение отредактировано"));
    rs->update();
}

// --- Norms of one eater type ---------------------------------------------------------------------

struct NormsUpdate {
    // The database and the protocol are held by reference and must outlive this object.
    db::Database& database;
    TransitionProtocol& protocol;
    long long typeEatingId;
    QString typeName;   // the eater type's short name in capitals
    // Multiplies physiological, vitamin and food norms; dish volumes are taken from the file
    // unscaled.
    double factor;
};

// Reads a number from the named descendant and scales it; callers check first that the element is
// there. With a text of 0.25, a factor of 0.5 and 2 digits the product 0.125 becomes 0.12, since a
// half goes to the even neighbour. Negative digits leave the product unrounded.
double scaled(const XmlNode& row, const char* name, double factor, int digits)
{
    const double value = PackageLeadingNumber(packageDescendant(row, name).text(), true) * factor;
    return digits < 0 ? value : db::JetValue::roundHalfEven(value, digits);
}

// Adds or edits the norm of one vitamin under the physiological norm record idf. A vitamin the
// database does not know is skipped without a protocol line.
void updateVitaminNorm(NormsUpdate& u, const XmlNode& vit, long long idf)
{
    const XmlNode kol = packageDescendant(vit, "kol");
    const XmlNode shname = packageDescendant(vit, "shname");
    // A row without its key or its value says nothing about any stored norm.
    if (kol.isNull() || shname.isNull())
        return;
    // The rounded value is both compared and stored, so loading the same file again finds no
    // difference.
    const double value = scaled(vit, "kol", u.factor, 4);
    const long long vitaminId = packageLookupId(u.database, "vitamin", "shname", shname.text());
    if (vitaminId <= 0)
        return;
    const QString vitaminName =
        textOf(u.database, QStringLiteral("SELECT * FROM vitamin WHERE id = ?"), "shname", {vitaminId}).toUpper();
    auto rs = u.database.openRecordset(QStringLiteral("SELECT * FROM FNORMS_VIT WHERE idf = ? AND id_vitamin = ?"),
                                       db::RecordsetType::Dynaset, {idf, vitaminId});
    // A new row and a changed one differ only in their protocol line and key fields; both go on to
    // the common write of kol below, while an equal one leaves here.
    if (rs->eof()) {
        u.protocol.entry(QStringLiteral("Новая физиологическая норма для типа: %1 витамин %2").arg(u.typeName, vitaminName));
        rs->addNew();
        rs->setValue(QStringLiteral("id_vitamin"), vitaminId);
        rs->setValue(QStringLiteral("idf"), idf);
    } else if (!sameValue(rs->value(QStringLiteral("kol")), value)) {
        u.protocol.entry(QStringLiteral("Изменена физиологическая норма для типа: %1 витамин %2").arg(u.typeName, vitaminName));
        rs->edit();
    } else {
        return;
    }
    rs->setValue(QStringLiteral("kol"), value);
    rs->update();
}

// Writes the eater type's physiological norms and then the vitamin norms that hang on them. An
// existing record is edited without comparing it first, so the protocol reports an edit even when
// the numbers stay the same.
void updatePhysiologicalNorms(NormsUpdate& u, const XmlNode& eaterType)
{
    const XmlNode list = packageDescendant(eaterType, "fnorms");
    if (list.isNull())
        return;
    u.protocol.entry(QStringLiteral("Редактирование справочника Физиологические нормы для типа довольствующихся %1:").arg(u.typeName), 2);
    for (const XmlNode& row : elementChildren(list)) {
        // The lookup is by eater type alone and is repeated for each row, so a second row in the
        // list edits the record the first one left.
        auto rs = u.database.openRecordset(QStringLiteral("SELECT * FROM FNORMS WHERE id_type_eating = ?"),
                                           db::RecordsetType::Dynaset, {u.typeEatingId});
        if (rs->eof()) {
            rs->addNew();
            u.protocol.entry(QStringLiteral("Новая запись"), 1);
        } else {
            rs->edit();
            u.protocol.entry(QStringLiteral("Редактирование"), 1);
        }
        rs->setValue(QStringLiteral("id_type_eating"), u.typeEatingId);
        // A nutrient missing from the file keeps its stored value instead of turning into 0.
        for (const char* field : {"nfat", "nprotein", "ncarbohyd", "ncalories"})
            if (!packageDescendant(row, field).isNull())
                rs->setValue(QString::fromLatin1(field), scaled(row, field, u.factor, 2));
        // The key is read while the record is still being edited: after update() on an added row
        // the recordset need not stand on that row.
        const long long idf = rs->value(QStringLiteral("IDF")).toLongLong();
        rs->update();
        // Vitamin rows refer to this record by idf, so they are written only after update() has
        // stored it.
        if (const XmlNode vits = packageDescendant(row, "fnorms_vits"); !vits.isNull())
            for (const XmlNode& vit : elementChildren(vits))
                updateVitaminNorm(u, vit, idf);
    }
}

// Compares each meal's total dish volume with the stored one and writes only the differences. Each
// row is identified by eater type and meal.
void updateDishVolumes(NormsUpdate& u, const XmlNode& eaterType)
{
    const XmlNode list = packageDescendant(eaterType, "sobbluds");
    if (list.isNull())
        return;
    u.protocol.entry(QStringLiteral("Редактирование справочника суммарные объемы блюд для типа довольствующихся %1:").arg(u.typeName), 2);
    for (const XmlNode& row : elementChildren(list)) {
        const XmlNode ename = packageDescendant(row, "ename");
        const XmlNode min = packageDescendant(row, "objemmin");
        // A volume without its meal or its minimum has nothing to compare with.
        if (ename.isNull() || min.isNull() || min.text().isEmpty())
            continue;
        // Volumes already belong to a single meal, so the daily share factor is not applied.
        const double newMin = convertedNumber(min.text());
        const XmlNode max = packageDescendant(row, "objemmax");
        // Both bounds make a range; a minimum alone is a single figure. This choice is what the
        // status column stores.
        const bool interval = !max.isNull() && !max.text().isEmpty();
        const double newMax = interval ? convertedNumber(max.text()) : 0;
        const long long mealId = packageLookupId(u.database, "eating", "ename", ename.text());
        const QString mealName = textOf(u.database, QStringLiteral("SELECT * FROM eating WHERE id = ?"), "ename",
                                        {mealId}).toUpper();
        auto rs = u.database.openRecordset(QStringLiteral("SELECT * FROM SOBBLUD WHERE id_type_eating = ? AND id_eating = ?"),
                                           db::RecordsetType::Dynaset, {u.typeEatingId, mealId});
        if (rs->eof()) {
            u.protocol.entry(QStringLiteral("Новый суммарный объем блюд для типа: %1 прием пищи %2").arg(u.typeName, mealName));
            rs->addNew();
            rs->setValue(QStringLiteral("id_type_eating"), u.typeEatingId);
            rs->setValue(QStringLiteral("id_eating"), mealId);
        } else {
            // The maximum matters only for a range. Stored 400 to 500 against a file row with 400
            // alone is still a change, because the status differs.
            const bool changed = !sameValue(rs->value(QStringLiteral("objemMin")), newMin)
                                 || (rs->value(QStringLiteral("status")).toLongLong() != 0) != interval
                                 || (interval && !sameValue(rs->value(QStringLiteral("objemMax")), newMax));
            if (!changed)
                continue;
            u.protocol.entry(QStringLiteral("Изменен суммарный объем блюд для типа: %1 прием пищи %2").arg(u.typeName, mealName));
            rs->edit();
        }
        rs->setValue(QStringLiteral("objemMin"), newMin);
        // Without a maximum the stored objemMax is not touched, so a reader has to look at status
        // before using it.
        if (interval)
            rs->setValue(QStringLiteral("objemMax"), newMax);
        rs->setValue(QStringLiteral("status"), interval);
        rs->update();
    }
}

// The food norms walk: a group the database knows (under its current or an older name) gets the file's
// norm on every stored row; a group it does not know opens a new group whose products are added.
class FoodNormsUpdate {
public:
    // The table of current and older group names differs between the kindergarten and the school
    // part.
    FoodNormsUpdate(NormsUpdate& u, bool kindergartenPart) : m_u(u), m_table(NormGroupTable(kindergartenPart)) {}

    // Takes the file's rows one at a time and relies on their order. Let A be unknown to the
    // database and the rows be A, A, B, A: the first opens A and adds its product, the second adds
    // another product, B closes A, and the last A is skipped as handled. A known group is dealt
    // with entirely on its first row.
    void row(const XmlNode& row)
    {
        const XmlNode gnameNode = packageDescendant(row, "gname");
        if (gnameNode.isNull())
            return;
        const QString g = gnameNode.text();
        // Whole names: a short group name inside a longer handled one is a group of its own.
        if (m_handled.contains(g))
            return;
        // Another group name closes the open group for good. Were it not marked as handled, a
        // later row of it would find the products just added and be treated as a known group,
        // giving all of them its own norm.
        if (g != m_openGroup) {
            m_newGroup = false;
            if (!m_openGroup.isEmpty())
                m_handled.insert(m_openGroup);
            m_openGroup.clear();
        } else if (m_newGroup) {
            productRow(row);
            return;
        }
        knownGroup(row, g);
    }

    // Removes the sausage group of this eater type. It has to run after the last row, since the
    // walk may itself have written norms to that group. The protocol line is added whether or not
    // anything was deleted.
    void finish()
    {
        const QString where = QStringLiteral("id_type_eating = ? AND gname = ?");
        // NORMS_POINT has to be cleared first: its rows are found through the ids in norms, which
        // are gone after the second delete.
        const db::SqlParams params{m_u.typeEatingId, kSausages};
        // The splits between meals go with their norms.
        m_u.database.execute(QStringLiteral("DELETE FROM NORMS_POINT WHERE id_norms IN (SELECT id FROM norms WHERE %1)").arg(where),
                             params);
        m_u.database.execute(QStringLiteral("DELETE FROM norms WHERE ") + where, params);
        m_u.protocol.entry(QStringLiteral("Удалена норма для типа: %1 для группы КОЛБАСНЫЕ ИЗДЕЛИЯ").arg(m_u.typeName));
    }

private:
    // A row without a norm gives 0, which serves for comparison only; the callers store the value
    // just when the element exists. The product is not rounded.
    double newValue(const XmlNode& row) const
    {
        return packageDescendant(row, "norm").isNull() ? 0 : scaled(row, "norm", m_u.factor, -1);
    }

    void changedLine(const QString& group, long long productId)
    {
        m_u.protocol.entry(QStringLiteral("Изменена норма для типа: %1 в группе %2 продукт %3")
                               .arg(m_u.typeName, group.toUpper(), productName(m_u.database, productId).toUpper()));
    }

    // Puts one product into the open group. The stored row is sought by eater type and product,
    // not by group, so a product listed under another group is moved here instead of getting a
    // second norm.
    void productRow(const XmlNode& row)
    {
        const XmlNode pname = packageDescendant(row, "pname");
        if (pname.isNull())
            return;
        const bool hasNorm = !packageDescendant(row, "norm").isNull();
        const double value = newValue(row);
        const long long productId = packageLookupId(m_u.database, "products", "PNAME", pname.text());
        auto rs = m_u.database.openRecordset(QStringLiteral("SELECT * FROM norms WHERE id_type_eating = ? AND id_product = ?"),
                                             db::RecordsetType::Dynaset, {m_u.typeEatingId, productId});
        if (!rs->eof()) {
            // Both group and norm must match to skip the row. With a stored 30, a file norm of 40
            // and a factor of 0.75 the norms are equal, yet the row is still edited if its group
            // name differs.
            if (rs->value(QStringLiteral("gname")).toString() == m_openGroup && sameValue(rs->value(QStringLiteral("norm")), value))
                return;
            changedLine(m_openGroup, productId);
            rs->edit();
            rs->setValue(QStringLiteral("gname"), m_openGroup);
            if (hasNorm)
                rs->setValue(QStringLiteral("norm"), value);
            rs->update();
            return;
        }
        // A new norm needs a known product, because the row refers to it by id.
        if (productId <= 0)
            return;
        rs->addNew();
        rs->setValue(QStringLiteral("id_type_eating"), m_u.typeEatingId);
        if (hasNorm)
            rs->setValue(QStringLiteral("norm"), value);
        rs->setValue(QStringLiteral("gname"), m_openGroup);
        rs->setValue(QStringLiteral("id_product"), productId);
        m_u.protocol.entry(QStringLiteral("Добавлена норма для типа: %1 в группе %2 продукт %3")
                               .arg(m_u.typeName, m_openGroup.toUpper(), pname.text().toUpper()));
        rs->update();
    }

    // Looks for stored norms under the file's group name or its older names. When there are some,
    // they all get the file's norm; when there are none, the group is opened as new.
    void knownGroup(const XmlNode& row, const QString& g)
    {
        int p = 0;
        while (p < m_table.size() && QString::fromUtf8(m_table[p].current) != g)
            ++p;
        // The search above ran to the end of the table when no current name equals g; the table
        // must not be indexed with p then.
        const bool inTable = p < m_table.size();
        QStringList names;
        for (int i = 0; i < 3; ++i)
            names.append(inTable ? QString::fromUtf8(m_table[p].older[i]) : QString());
        names.append(g);
        QStringList conditions;
        db::SqlParams params{m_u.typeEatingId};
        for (const QString& name : names) {
            // An empty name yields a condition without a placeholder, so params must skip it too.
            // With a single older name O and the file's name G the query takes three values in
            // this order: eater type, O, G.
            conditions.append(name.isEmpty() ? QStringLiteral("(gname IS NULL OR gname = \"\")") : QStringLiteral("gname = ?"));
            if (!name.isEmpty())
                params.push_back(name);
        }
        auto rs = m_u.database.openRecordset(
            QStringLiteral("SELECT * FROM norms WHERE id_type_eating = ? AND (%1)").arg(conditions.join(QStringLiteral(" OR "))),
            db::RecordsetType::Dynaset, params);

        if (rs->eof()) {
            // From here on row() sends the following rows with this name straight to productRow(),
            // until another name comes.
            m_openGroup = g;
            m_newGroup = true;
            // The row that opens the group names a product of it as well.
            productRow(row);
            return;
        }
        // The older names of a handled group are handled with it.
        for (const QString& name : names)
            if (!name.isEmpty())
                m_handled.insert(name);
        const bool hasNorm = !packageDescendant(row, "norm").isNull();
        const double value = newValue(row);
        const QString current = inTable ? QString::fromUtf8(m_table[p].current) : g;
        // The product named in the file's row plays no part here: the one norm goes to every
        // stored product of the group.
        for (; !rs->eof(); rs->moveNext()) {
            if (sameValue(rs->value(QStringLiteral("norm")), value))
                continue;
            const long long productId = rs->value(QStringLiteral("id_product")).toLongLong();
            // A row kept under an older name takes the current one along with its new norm. A
            // group outside the table has no older names, so its gname is left alone.
            rs->edit();
            if (inTable)
                rs->setValue(QStringLiteral("gname"), current);
            changedLine(current, productId);
            if (hasNorm)
                rs->setValue(QStringLiteral("norm"), value);
            rs->update();
        }
    }

    NormsUpdate& m_u;
    QList<NormGroupNames> m_table;
    // Names of groups already dealt with, older names included; rows bearing them are skipped.
    QSet<QString> m_handled;
    // The new group being filled, empty while there is none. It is set and cleared together with
    // m_newGroup.
    QString m_openGroup;
    bool m_newGroup = false;
};

// Runs the walk over the food norms in document order, which the walk's state depends on. A file
// without the list returns early, so the sausage group is then kept as well.
void updateFoodNorms(NormsUpdate& u, const XmlNode& eaterType, bool kindergartenPart)
{
    const XmlNode list = packageDescendant(eaterType, "normss");
    if (list.isNull())
        return;
    u.protocol.entry(QStringLiteral("Редактирование справочника суточные нормы типа довольствующихся %1:").arg(u.typeName), 2);
    FoodNormsUpdate walk(u, kindergartenPart);
    for (const XmlNode& row : elementChildren(list))
        walk.row(row);
    walk.finish();
}

// --- The eater types a transition maps ---------------------------------------------------------

struct MappedEaterType {
    // The part of the mapping item before the separator: an id in the local type_eating table.
    long long localId = 0;
    XmlNode fileType;   // the eater type of the file it takes its norms from
};

// The local eater types that `eaterTypeMapping` ("id||short name/*/…") maps onto eater types of the
// file, in the file's order.
QList<MappedEaterType> mappedEaterTypes(const XmlDocument& document, const QString& eaterTypeMapping)
{
    const QStringList items = eaterTypeMapping.split(QStringLiteral("/*/"), Qt::SkipEmptyParts);
    QList<MappedEaterType> mapped;
    for (const XmlNode& eaterType : elementChildren(document.documentElement())) {
        if (eaterType.baseName() != QLatin1String("type_eating"))
            continue;
        const XmlNode shname = packageDescendant(eaterType, "shname");
        if (shname.isNull())
            continue;
        for (const QString& item : items) {
            const int separator = item.indexOf(QStringLiteral("||"));
            // Items without a separator are ignored. The short name must match exactly, letter
            // case and spaces included.
            if (separator >= 0 && item.mid(separator + 2) == shname.text())
                mapped.append({item.left(separator).toLongLong(), eaterType});
        }
    }
    return mapped;
}

// Gives 0 when the eater type has no menu type; both callers skip ids that are not positive.
long long menuTypeOfEaterType(db::Database& database, long long eaterTypeId)
{
    return DbLookupValue(&database,
                         QStringLiteral("SELECT type_menu.id AS mid FROM type_menu, type_eating WHERE type_eating.id_type_menu = type_menu.id "
                                        "AND type_eating.id = ?"),
                         QStringLiteral("mid"), {eaterTypeId})
        .toLongLong();
}

}  // namespace

// Empty lines set sections apart: with breaksBefore 2 the list grows by three lines, two empty
// ones and the text.
void TransitionProtocol::entry(const QString& text, int breaksBefore)
{
    for (int i = 0; i < breaksBefore; ++i)
        lines.append(QString());
    lines.append(text);
}

// Only the first line passes startNew on, and the rest go with false. An empty protocol writes
// nothing, even when startNew is true.
void TransitionProtocol::write(bool startNew) const
{
    bool first = startNew;
    for (const QString& line : lines) {
        WriteNewSanpinLog(line, first);
        first = false;
    }
}

// Edits the distribution row by row and deletes nothing, so stored rows for meals the file does
// not mention remain.
void ImportNutrientDistribution(db::Database& database, const XmlDocument& document, TransitionProtocol& protocol)
{
    const XmlNode section = document.documentNode().selectSingleNode(QStringLiteral("//entities/rasps_calls"));
    if (section.isNull())
        return;
    protocol.entry(QStringLiteral("Редактирование справочника Распределение пищевых веществ и энергии:"), 2);
    for (const XmlNode& entry : elementChildren(section)) {
        // Every entry starts from nothing: the institution kind of the entry before never carries over.
        DistributionRow row;
        // Written before the children are read, because updateMeal() adds its own line while they
        // are being walked and that line belongs under this heading.
        protocol.entry(QStringLiteral("Строка со значениями:"), 1);
        for (const XmlNode& child : elementChildren(entry)) {
            const QString name = child.baseName();
            if (name == QLatin1String("eating"))
                row.mealId = updateMeal(database, child, protocol);
            else if (name == QLatin1String("status"))
                row.interval = child.text().toLower() == QLatin1String("true");
            else if (name == QLatin1String("shname")) {
                const QList<XmlNode> parts = child.childNodes();
                row.school = (parts.isEmpty() ? QString() : parts.front().text()) != kKindergarten;
            } else if (name == QLatin1String("proz1"))
                row.share1 = convertedNumber(child.text());
            else if (name == QLatin1String("proz2"))
                row.share2 = convertedNumber(child.text());
        }
        updateDistributionRow(database, row, protocol);
    }
}

// Adds replacements that are not stored yet and, for stored pairs, brings the two weights up to
// the file's values.
void ImportReplacements(db::Database& database, const XmlDocument& document, TransitionProtocol& protocol)
{
    const XmlNode section = document.documentNode().selectSingleNode(QStringLiteral("//entities/replaces"));
    if (section.isNull())
        return;
    protocol.entry(QStringLiteral("Редактирование справочника Замены:"), 2);
    for (const XmlNode& entry : elementChildren(section)) {
        // The ids stay 0 until a name is found, so an entry with a missing or unknown product is
        // passed over below.
        long long productId = 0, substituteId = 0;
        double weight = 0, substituteWeight = 0;
        for (const XmlNode& child : elementChildren(entry)) {
            const QString name = child.baseName();
            if (name == QLatin1String("pname"))
                productId = packageLookupId(database, "products", "PNAME", child.text());
            else if (name == QLatin1String("pname_replace"))
                substituteId = packageLookupId(database, "products", "PNAME", child.text());
            else if (name == QLatin1String("pr_weight"))
                weight = PackageLeadingNumber(child.text(), true);
            else if (name == QLatin1String("repl_weight"))
                substituteWeight = PackageLeadingNumber(child.text(), true);
        }
        if (productId <= 0 || substituteId <= 0)
            continue;
        auto rs = database.openRecordset(QStringLiteral("SELECT * FROM replace WHERE id_product = ? AND id_product_replace = ?"),
                                         db::RecordsetType::Dynaset, {productId, substituteId});
        const bool added = rs->eof();
        // The test for an added row has to come first: there is no current record to read weights
        // from at the end of the recordset.
        if (!added && sameValue(rs->value(QStringLiteral("pr_weight")), weight)
            && sameValue(rs->value(QStringLiteral("repl_weight")), substituteWeight))
            continue;
        // The heading waits until a change is certain, so unchanged pairs leave no trace in the
        // protocol.
        protocol.entry(QStringLiteral("Строка со значениями:"), 1);
        protocol.entry(QStringLiteral("Продукт: ") + productName(database, productId));
        protocol.entry(QStringLiteral("Продукт-заменитель: ") + productName(database, substituteId));
        if (added) {
            rs->addNew();
            rs->setValue(QStringLiteral("id_product"), productId);
            rs->setValue(QStringLiteral("id_product_replace"), substituteId);
        } else {
            rs->edit();
        }
        rs->setValue(QStringLiteral("pr_weight"), weight);
        rs->setValue(QStringLiteral("repl_weight"), substituteWeight);
        protocol.entry(added ? QStringLiteral("Добавлена новая строка") : QStringLiteral("Строка отредактирована"));
        rs->update();
    }
}

// For each mapped pair the norms are loaded first and the share of the eater type's menu type
// second. An eater type without a menu type still gets its norms.
void ImportLegalActEaterTypes(db::Database& database, const XmlDocument& document, bool kindergartenPart, bool fullDailyNorms,
                              const QString& eaterTypeMapping, TransitionProtocol& protocol)
{
    for (const MappedEaterType& m : mappedEaterTypes(document, eaterTypeMapping)) {
        ImportEaterTypeNorms(database, m.fileType, m.localId, fullDailyNorms, kindergartenPart, protocol);
        const long long menuTypeId = menuTypeOfEaterType(database, m.localId);
        if (menuTypeId <= 0)
            continue;
        // Every season of the plan-menu takes the share, the one serving nobody now too: its analyses
        // reckon with it once the eater types move to it.
        const auto share = LegalActDailyShare(kindergartenPart, fullDailyNorms, packageDescendant(m.fileType, "sumdolpotr"));
        // Without a share the stored one stays. Eater types with a common plan-menu write to the
        // same rows, so the last of them in the file's order decides; LegalActShareConflicts()
        // names such cases beforehand.
        if (share)
            for (const long long season : PartMenuTypes(database, menuTypeId))
                database.execute(QStringLiteral("UPDATE type_menu SET sumdolpotr = ? WHERE id = ?"), {*share, season});
    }
}

// Returns one line for each plan-menu whose mapped eater types bring different daily shares, and
// an empty list when they agree. It must reckon the share exactly as the import does, or the two
// would disagree.
QStringList LegalActShareConflicts(db::Database& database, const XmlDocument& document, bool kindergartenPart, bool fullDailyNorms,
                                   const QString& eaterTypeMapping)
{
    // By plan-menu (its first season's id): the eater types of each share, in the file's order.
    std::map<long long, std::map<double, QStringList>> shares;
    for (const MappedEaterType& m : mappedEaterTypes(document, eaterTypeMapping)) {
        const long long menuTypeId = menuTypeOfEaterType(database, m.localId);
        if (menuTypeId <= 0)
            continue;
        const auto share = LegalActDailyShare(kindergartenPart, fullDailyNorms, packageDescendant(m.fileType, "sumdolpotr"));
        if (!share)
            continue;
        const QList<long long> part = PartMenuTypes(database, menuTypeId);
        const QString name = textOf(database, QStringLiteral("SELECT * FROM type_eating WHERE id = ?"), "shname",
                                    {m.localId}).trimmed();
        // Keying by the first season brings together eater types attached to different seasons of
        // one plan-menu. If no seasons are returned, the menu type stands for itself.
        QStringList& names = shares[part.isEmpty() ? menuTypeId : part.front()][*share];
        if (!names.contains(name))
            names.append(name);
    }
    QStringList conflicts;
    for (const auto& [menuTypeId, byShare] : shares) {
        if (byShare.size() < 2)
            continue;
        QStringList parts;
        // The map is sorted upwards, so walking it backwards puts the largest share first. Shares
        // of 60 for B and 72.5 for A read "72,5 % — A; 60 % — B".
        for (auto it = byShare.crbegin(); it != byShare.crend(); ++it)
            parts << QStringLiteral("%1 % — %2").arg(QString::number(it->first, 'g', 6).replace(QLatin1Char('.'), QLatin1Char(',')),
                                                     it->second.join(QStringLiteral(", ")));
        const QString menuName =
            textOf(database, QStringLiteral("SELECT * FROM type_menu WHERE id = ?"), "tname", {menuTypeId}).remove(QLatin1Char('*')).trimmed();
        conflicts << QStringLiteral("план-меню \"%1\": %2").arg(menuName, parts.join(QStringLiteral("; ")));
    }
    return conflicts;
}

// Loads all norms of one file eater type into the local eater type. The factor depends on the
// application state and the package choices, so both must be set before the call.
void ImportEaterTypeNorms(db::Database& database, const XmlNode& eaterType, long long typeEatingId, bool fullDailyNorms,
                          bool kindergartenPart, TransitionProtocol& protocol)
{
    const AppState& s = appState();
    const XmlNode share = packageDescendant(eaterType, "sumdolpotr");
    // A missing share element is passed as nothing, which keeps it distinct from an element with
    // an empty text.
    const double factor = NormScaleFactor(kindergartenPart, fullDailyNorms, s.regimeVariant, s.newSanpinSch,
                                          packageChoices().schoolShiftMode,
                                          share.isNull() ? std::nullopt : std::optional<QString>(share.text()));
    // The protocol uses the local short name, which may differ from the one in the file.
    NormsUpdate u{database, protocol, typeEatingId,
                  textOf(database, QStringLiteral("SELECT * FROM type_eating WHERE id = ?"), "shname", {typeEatingId}).toUpper(),
                  factor};
    // Each step returns by itself when the file lacks its list, so a file may carry just some of
    // the norms.
    updatePhysiologicalNorms(u, eaterType);
    updateDishVolumes(u, eaterType);
    updateFoodNorms(u, eaterType, kindergartenPart);
}
