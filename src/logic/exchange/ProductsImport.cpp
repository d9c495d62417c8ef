#include "logic/exchange/ProductsImport.h"

#include <algorithm>
#include <memory>
#include <optional>
#include <cstring>

#include "data/common/DbAccess.h"
#include "data/schema/ValueLimits.h"
#include "logic/exchange/PackageText.h"
#include "platform/db/Database.h"
#include "platform/db/DbError.h"
#include "platform/db/JetFunctions.h"
#include "platform/db/JetValue.h"
#include "platform/db/Recordset.h"

#include <vector>

namespace {

enum class FieldKind { Value, Unit, Group };

struct SectionField {
    const char* element;
    const char* column;
    FieldKind kind = FieldKind::Value;
};

struct SectionDescriptor {
    const char* section;
    const char* table;
    std::vector<SectionField> fields;   // the first is the key
};

const std::vector<SectionDescriptor>& descriptors()
{
    static const std::vector<SectionDescriptor> table = {
        {"vitamins", "vitamin", {{"vname", "vname"}, {"shname", "shname"}, {"ispCard", "ispCard"}}},
        {"ed_izmers", "ed_izmer", {{"ename", "ename"}, {"koef", "koef"}}},
        {"eatings", "eating", {{"ename", "ename"}, {"time", "TIME"}}},
        {"type_culinarys", "type_culinary", {{"cname", "cname"}}},
        {"products", "products",
         {{"pname", "PNAME"}, {"fat", "fat"}, {"protein", "protein"}, {"carbohyd", "carbohyd"},
          {"calories", "calories"}, {"time_storage", "time_storage"}, {"time_period", "time_period"},
          {"perishable", "perishable"},
          {"schif", "schif"}, {"plpris", "plpris"}, {"rule_okr", "rule_okr"}, {"procNe", "procNe"},
          {"ename", "id_ed_izmer", FieldKind::Unit}, {"products_group", "id_product_group", FieldKind::Group}}},
    };
    return table;
}

const SectionDescriptor* descriptorOf(const QString& section)
{
    for (const SectionDescriptor& d : descriptors())
        if (section == QLatin1String(d.section))
            return &d;
    return nullptr;
}

// The first element of each name below a record, in document order (what ".//name" selects), from one
// walk of the record: an XPath query, and then a walk, per field of every record cost more than storing
// the record.
class FirstElements {
public:
    explicit FirstElements(const XmlNode& record)
    {
        m_elements.reserve(32);
        record.raw().find_node([this](pugi::xml_node n) {
            if (n.type() == pugi::node_element)
                m_elements.push_back({n.name(), n});
            return false;
        });
    }
    XmlNode operator()(const char* name) const
    {
        // The first letters are compared first: most names differ there.
        for (const Element& e : m_elements)
            if (e.name[0] == name[0] && std::strcmp(e.name, name) == 0)
                return XmlNode(e.node);
        return {};
    }

private:
    struct Element {
        const char* name;   // the element's name, as the tree keeps it
        pugi::xml_node node;
    };
    std::vector<Element> m_elements;   // every element below the record, in document order
};

// Stores a text in a column; a text the column cannot take leaves it unset, as a package may hold
// values this database does not accept.
void setConverted(db::Recordset& rs, const QString& column, const QVariant& value)
{
    try {
        rs.setValue(column, value);
    } catch (const db::DbError&) {
    }
}

// The units and product groups a products section names, read once for the section, and the one
// recordset that adds the groups it lacks.
struct ProductLookups {
    PackageNameIndex units;
    PackageNameIndex groups;
    std::unique_ptr<db::Recordset> newGroups;
};

long long productGroupId(db::Database& database, const XmlNode& groupElement, ProductLookups& lookups)
{
    PackageNameIndex& groups = lookups.groups;
    long long id = 0;
    for (const XmlNode& child : groupElement.childNodes()) {
        if (!child.isElement())
            continue;
        const QString name = child.text();
        if (const long long known = groups.id(name); known > 0) {
            id = known;
            continue;
        }
        if (!lookups.newGroups)
            lookups.newGroups = packageNewRows(database, QStringLiteral("product_group"));
        db::Recordset* rs = lookups.newGroups.get();
        rs->addNew();
        id = rs->value(QStringLiteral("id")).toLongLong();
        setConverted(*rs, child.baseName(), name);
        rs->update();
        groups.added(name, id);
    }
    return id;
}

void addVitaminContents(db::Database& database, const FirstElements& product, long long productId)
{
    const XmlNode list = product("vitamin_quantitys");
    if (list.isNull())
        return;
    auto rs = packageNewRows(database, QStringLiteral("vitamin_quantity"));
    for (const XmlNode& item : list.childNodes()) {
        if (!item.isElement())
            continue;
        rs->addNew();
        rs->setValue(QStringLiteral("id_product"), productId);
        const FirstElements field(item);
        const XmlNode quantity = field("quantity");
        if (!quantity.isNull())
            rs->setValue(QStringLiteral("quantity"), PackageLeadingNumber(quantity.text(), true));
        const XmlNode shname = field("shname");
        if (!shname.isNull()) {
            const QVariant v =
                DbLookupValue(&database, QStringLiteral("SELECT id FROM vitamin WHERE shname = ?"), QStringLiteral("id"), {shname.text()});
            rs->setValue(QStringLiteral("id_vitamin"), v.toLongLong());
        }
        rs->update();
    }
}

void addSeasonalPeriods(db::Database& database, const FirstElements& product, long long productId)
{
    const XmlNode list = product("sezons");
    if (list.isNull())
        return;
    auto rs = packageNewRows(database, QStringLiteral("SEZON"));
    for (const XmlNode& item : list.childNodes()) {
        if (!item.isElement())
            continue;
        const FirstElements field(item);
        auto number = [&](const char* name, bool commaIsPoint) -> QVariant {
            const XmlNode e = field(name);
            return e.isNull() ? QVariant() : QVariant(PackageLeadingNumber(e.text(), commaIsPoint));
        };
        const QVariant dayN = number("day_n", false), dayO = number("day_o", false);
        // A period needs both its days: one without them would never apply.
        if (dayN.toDouble() == 0 || dayO.toDouble() == 0)
            continue;
        rs->addNew();
        rs->setValue(QStringLiteral("id_PRODUCT"), productId);
        rs->setValue(QStringLiteral("DAY_N"), dayN);
        rs->setValue(QStringLiteral("MES_N"), number("mes_n", false));
        rs->setValue(QStringLiteral("DAY_O"), dayO);
        rs->setValue(QStringLiteral("MES_O"), number("mes_o", false));
        rs->setValue(QStringLiteral("PROZ"), number("proz", true));
        rs->update();
    }
}

// Why a record cannot be stored: the first of its numbers (its own, its vitamin amounts and seasonal
// periods) outside what its column allows, with the field named; "" when every number can be stored.
QString recordRefusal(const SectionDescriptor& d, const FirstElements& record)
{
    const auto refusal = [](const QString& table, const QString& column, const QString& text) { return ValueFieldRefusal(table, column, text); };
    // The limit of each field, found once for each section rather than for every record.
    static const std::vector<std::vector<std::optional<ValueLimit>>> limits = [] {
        std::vector<std::vector<std::optional<ValueLimit>>> out;
        for (const SectionDescriptor& s : descriptors()) {
            out.emplace_back();
            for (const SectionField& f : s.fields)
                out.back().push_back(f.kind == FieldKind::Value ? ValueLimitOf(QString::fromLatin1(s.table), QString::fromLatin1(f.column))
                                                                : std::nullopt);
        }
        return out;
    }();
    const std::vector<std::optional<ValueLimit>>& limitOf = limits[size_t(&d - descriptors().data())];
    for (size_t i = 0; i < d.fields.size(); ++i) {
        if (!limitOf[i])
            continue;
        if (const XmlNode e = record(d.fields[i].element); !e.isNull())
            if (const QString why = ValueFieldRefusal(*limitOf[i], e.text()); !why.isEmpty())
                return why;
    }
    if (std::strcmp(d.table, "products") != 0)
        return QString();
    if (const XmlNode list = record("vitamin_quantitys"); !list.isNull())
        for (const XmlNode& item : list.childNodes()) {
            if (!item.isElement())
                continue;
            const FirstElements field(item);
            if (const XmlNode quantity = field("quantity"); !quantity.isNull())
                if (const QString why = refusal(QStringLiteral("vitamin_quantity"), QStringLiteral("quantity"), quantity.text()); !why.isEmpty()) {
                    const XmlNode vitamin = field("shname");
                    return (vitamin.isNull() ? QString() : QStringLiteral("витамин «%1», ").arg(vitamin.text())) + why;
                }
        }
    if (const XmlNode list = record("sezons"); !list.isNull())
        for (const XmlNode& item : list.childNodes()) {
            if (!item.isElement())
                continue;
            const FirstElements field(item);
            const auto text = [&](const char* name) {
                const XmlNode e = field(name);
                return e.isNull() ? QString() : e.text();
            };
            for (const char* name : {"proz", "day_n", "day_o", "mes_n", "mes_o"})
                if (const QString why = refusal(QStringLiteral("SEZON"), QString::fromLatin1(name), text(name)); !why.isEmpty())
                    return QStringLiteral("сезонные потери, ") + why;
            // A period without both its days would never apply: the product is refused, not stored without it.
            for (const char* name : {"day_n", "day_o"})
                if (text(name).trimmed().isEmpty())
                    return QStringLiteral("сезонные потери, поле «%1»: не заполнено").arg(ValueLimitOf(QStringLiteral("SEZON"), QString::fromLatin1(name))->caption);
        }
    return QString();
}

QString refusalLine(const SectionDescriptor& d, int position, const QString& name, const QString& why)
{
    return QStringLiteral("раздел «%1», запись %2 «%3», %4").arg(QString::fromLatin1(d.section)).arg(position).arg(name, why);
}

// Imports one record; returns the new row's id, or 0 when the record was skipped.
long long importRecord(db::Database& database, db::Recordset& rs, const SectionDescriptor& d, const FirstElements& record,
                       PackageNameIndex& names, ProductLookups* lookups, int position, QStringList* refusals, bool checked)
{
    const SectionField& key = d.fields.front();
    const XmlNode keyElement = record(key.element);
    const QString name = keyElement.isNull() ? QString() : keyElement.text();
    // A nameless record could never be recognised again, so every later load would add it once more.
    if (name.isEmpty())
        return 0;
    if (const QString why = checked ? QString() : recordRefusal(d, record); !why.isEmpty()) {
        if (refusals)
            refusals->append(refusalLine(d, position, name, why));
        return 0;
    }
    const bool isNew = names.id(name) == 0;
    // The columns' names as texts, made once for each section rather than for every record.
    static const std::vector<QStringList> columnNames = [] {
        std::vector<QStringList> out;
        for (const SectionDescriptor& s : descriptors()) {
            out.emplace_back();
            for (const SectionField& f : s.fields)
                out.back() << QString::fromLatin1(f.column);
        }
        return out;
    }();
    const QStringList& columns = columnNames[size_t(&d - descriptors().data())];
    QList<QPair<QString, QVariant>> values;
    values.reserve(qsizetype(d.fields.size()));
    for (size_t i = 0; i < d.fields.size(); ++i) {
        const SectionField& f = d.fields[i];
        const XmlNode e = record(f.element);
        if (e.isNull())
            continue;
        const QString& column = columns[qsizetype(i)];
        switch (f.kind) {
        case FieldKind::Value:
            if (QString text = e.text(); !text.isEmpty())
                values.append({column, std::move(text)});
            break;
        case FieldKind::Unit: {
            const long long id = lookups ? lookups->units.id(e.text())
                                         : DbLookupValue(&database, QStringLiteral("SELECT id FROM ed_izmer WHERE ename = ?"),
                                                         QStringLiteral("id"), {e.text()})
                                               .toLongLong();

            if (id != 0)
                values.append({column, id});
            break;
        }
        case FieldKind::Group:
            // The group is made even for a product already stored, so the file's groups all exist.
            if (lookups)
                values.append({column, productGroupId(database, e, *lookups)});
            break;
        }
    }
    if (!isNew)
        return 0;
    rs.addNew();
    const long long id = rs.value(QStringLiteral("id")).toLongLong();
    for (const auto& [column, value] : values)
        setConverted(rs, column, value);
    rs.update();
    names.added(name, id);
    return id;
}

}  // namespace

double PackageLeadingNumber(const QString& text, bool commaIsPoint)
{
    // The usual text of a file, a few digits with one decimal point or comma and nothing else, is read fast.
    if (const std::optional<double> plain = db::JetValue::plainDecimal(text, commaIsPoint))
        return *plain;
    QString t = text;
    if (commaIsPoint)
        t.replace(QLatin1Char(','), QLatin1Char('.'));
    return db::JetFunctions::val(t);
}

QList<QPair<QString, XmlNode>> ReferenceSections(const XmlDocument& document)
{
    QList<QPair<QString, XmlNode>> sections;
    // Every element in document order, the first of each section's name kept, until all are found: the
    // library's own walk, without a call per step.
    struct Walker : pugi::xml_tree_walker {
        std::vector<pugi::xml_node> first = std::vector<pugi::xml_node>(descriptors().size());
        size_t found = 0;
        bool for_each(pugi::xml_node& n) override
        {
            if (n.type() != pugi::node_element)
                return true;
            const char* name = n.name();
            for (size_t i = 0; i < first.size(); ++i)
                if (!first[i] && name[0] == descriptors()[i].section[0] && std::strcmp(name, descriptors()[i].section) == 0) {
                    first[i] = n;
                    ++found;
                    break;
                }
            return found < first.size();
        }
    } walker;
    pugi::xml_node(document.documentNode().raw()).traverse(walker);
    const std::vector<pugi::xml_node>& first = walker.first;
    for (size_t i = 0; i < first.size(); ++i)
        sections.append({QString::fromLatin1(descriptors()[i].section), XmlNode(first[i])});
    return sections;
}

void ImportReferenceSection(db::Database& database, const XmlNode& section, const QString& sectionName, QStringList* refusals,
                            bool fileChecked)
{
    const SectionDescriptor* d = descriptorOf(sectionName);
    if (!d || section.isNull())
        return;
    auto rs = packageNewRows(database, QString::fromLatin1(d->table));
    PackageNameIndex names(database, QString::fromLatin1(d->table), QString::fromLatin1(d->fields.front().column));
    const bool products = sectionName == QLatin1String("products");
    std::optional<ProductLookups> lookups;
    if (products)
        lookups.emplace(ProductLookups{PackageNameIndex(database, QStringLiteral("ed_izmer"), QStringLiteral("ename")),
                                       PackageNameIndex(database, QStringLiteral("product_group"), QStringLiteral("pname")), nullptr});
    int position = 0;
    for (const XmlNode& record : section.childNodes()) {
        if (!record.isElement())
            continue;
        const FirstElements fields(record);
        const long long id =
            importRecord(database, *rs, *d, fields, names, lookups ? &*lookups : nullptr, ++position, refusals, fileChecked);
        if (products && id != 0) {
            addVitaminContents(database, fields, id);
            addSeasonalPeriods(database, fields, id);
        }
    }
}

QStringList ReferenceFileRefusals(const XmlDocument& document)
{
    return ReferenceFileRefusals(ReferenceSections(document));
}

QStringList ReferenceFileRefusals(const QList<QPair<QString, XmlNode>>& sections)
{
    QStringList refusals;
    for (qsizetype s = 0; s < sections.size(); ++s) {
        const SectionDescriptor& d = descriptors()[size_t(s)];
        const XmlNode section = sections[s].second;
        if (section.isNull())
            continue;
        int position = 0;
        for (const XmlNode& record : section.childNodes()) {
            if (!record.isElement())
                continue;
            ++position;
            const FirstElements fields(record);
            const XmlNode keyElement = fields(d.fields.front().element);
            const QString name = keyElement.isNull() ? QString() : keyElement.text();
            if (name.isEmpty())
                continue;
            if (const QString why = recordRefusal(d, fields); !why.isEmpty())
                refusals << refusalLine(d, position, name, why);
        }
    }
    return refusals;
}
