#include "logic/exchange/TechCardImport.h"

#include "data/common/DbAccess.h"
#include "data/schema/ValueLimits.h"
#include "logic/exchange/PackageText.h"
#include "logic/exchange/ProductsImport.h"
#include "logic/exchange/XmlPath.h"
#include "platform/core/Messages.h"
#include "platform/core/StatusReporter.h"
#include "platform/db/Database.h"
#include "platform/db/DbError.h"
#include "platform/db/Recordset.h"

#include <QDateTime>
#include <QHash>
#include <QSet>
#include <QVarLengthArray>
#include <algorithm>
#include <cstring>
#include <initializer_list>
#include <iterator>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>


namespace {

const QString kNoNumber = QStringLiteral("б/н");

double decimal(const QString& text) { return PackageLeadingNumber(text, true); }
bool flag(const QString& text) { return PackageLeadingNumber(text, false) != 0; }

long long idOf(db::Database& database, const QString& sql, const db::SqlParams& params, const char* field = "id")
{
    return DbLookupValue(&database, sql, QString::fromLatin1(field), params).toLongLong();
}

// What one collection file's import keeps while it runs: the tables it adds rows to, each opened once,
// and the names it looks up again and again (products, eater types, categories, collections), read
// once and told of every row the import adds. Without them each card would read whole tables.
struct CollectionSession {
    explicit CollectionSession(db::Database& database) : database(database), writers(database) {}

    PackageNameIndex& names(const char* table, const char* column)
    {
        // Looked up for every row of the file: found by the names' texts, without making a key.
        for (const NamedIndex& n : indexes)
            if (n.table == table && n.column == column)
                return *n.index;
        indexes.push_back({table, column, std::make_unique<PackageNameIndex>(database, QString::fromLatin1(table), QString::fromLatin1(column))});
        return *indexes.back().index;
    }

    struct NamedIndex {
        std::string table, column;
        std::unique_ptr<PackageNameIndex> index;
    };
    db::Database& database;
    PackageRowWriters writers;
    std::vector<NamedIndex> indexes;   // a handful: products, eater types, categories, collections, ...
    QHash<QPair<QString, QString>, long long> collections;   // (namev, namesh) -> RECEPTUR.id
};

CollectionSession* g_session = nullptr;

// Makes a session for the import unless one runs already.
class SessionScope {
public:
    explicit SessionScope(db::Database& database)
    {
        if (!g_session) {
            m_own = std::make_unique<CollectionSession>(database);
            g_session = m_own.get();
        }
    }
    ~SessionScope()
    {
        if (m_own)
            g_session = nullptr;
    }
    SessionScope(const SessionScope&) = delete;
    SessionScope& operator=(const SessionScope&) = delete;

private:
    std::unique_ptr<CollectionSession> m_own;
};

db::Recordset& newRows(db::Database&, const QString& table) { return g_session->writers(table); }

// The id of the product named `name`, 0 when there is none.
long long productId(db::Database&, const QString& name) { return g_session->names("products", "PNAME").id(name); }

// The id of the row whose `column` is `name`, added with that name when missing.
long long findOrAdd(db::Database& database, const char* table, const char* column, const QString& name)
{
    PackageNameIndex& names = g_session->names(table, column);
    if (const long long id = names.id(name); id > 0)
        return id;
    db::Recordset& rs = newRows(database, QString::fromLatin1(table));
    rs.addNew();
    const long long added = rs.value(0).toLongLong();
    rs.setValue(QString::fromLatin1(column), name);
    rs.update();
    names.added(name, added);
    return added;
}

long long vitaminId(db::Database& database, const QString& shortName, bool usedInCalculations)
{
    PackageNameIndex& names = g_session->names("vitamin", "shname");
    if (const long long id = names.id(shortName); id > 0)
        return id;
    auto rs = packageNewRows(database, QStringLiteral("vitamin"));
    rs->addNew();
    const long long added = rs->value(QStringLiteral("id")).toLongLong();
    rs->setValue(QStringLiteral("vname"), shortName);
    rs->setValue(QStringLiteral("shname"), shortName);
    rs->setValue(QStringLiteral("ispCard"), usedInCalculations);
    rs->update();
    names.added(shortName, added);
    return added;
}

// Whether `node` is the element `names[0]`/`names[1]`/... standing right below the document.
bool standsAt(pugi::xml_node node, std::initializer_list<const char*> names)
{
    for (auto name = names.end(); name != names.begin(); node = node.parent())
        if (node.type() != pugi::node_element || std::strcmp(node.name(), *--name) != 0)
            return false;
    return node.type() == pugi::node_document;
}

XmlNode at(const XmlNode& from, const QString& path)
{
    // A card looks up a dozen of its recipe's own elements and its rows' own elements: where `from` is
    // a recipe (or a row) of the collection, the path names one of its children, read directly.
    static const QString recipePath = QStringLiteral("entities/recipe/");
    if (path.startsWith(recipePath) && path.size() - recipePath.size() < 48) {
        const QStringView rest = QStringView(path).mid(recipePath.size());
        if (rest == u"ingredient" && standsAt(from.raw(), {"entities", "recipe", "ingredient"}))
            return from;
        if (!rest.contains(u'/') && standsAt(from.raw(), {"entities", "recipe"})) {
            const QByteArray name = rest.toLatin1();   // the paths looked up are plain ASCII; others take the long way
            if (std::all_of(name.begin(), name.end(), [](char c) { return c > 0 && c != '?'; }))
                return XmlNode(from.raw().child(name.constData()));
        }
    }
    return FindXmlElementByPath(from, path);
}
QString textAt(const XmlNode& from, const QString& path) { return at(from, path).text(); }

// The columns a tech card file carries under "stored" (one element per column, an empty element
// marked null="1" for a Null), each into the column of that name where the row has one; the row's
// keys (`keys`, in small letters) are never taken from a file.
void applyStored(db::Recordset& rs, const XmlNode& stored, const QStringList& keys)
{
    if (stored.isNull())
        return;
    for (const XmlNode& child : elementChildren(stored)) {
        const QString column = child.baseName();
        if (keys.contains(column.toLower()) || !rs.hasField(column))
            continue;
        if (child.attribute(QStringLiteral("null")) == QLatin1String("1")) {
            rs.setValue(column, QVariant());
            continue;
        }
        const QString text = child.text();
        switch (rs.field(column).type()) {
        case db::DaoType::Text:
        case db::DaoType::Memo:
            rs.setValue(column, text);
            break;
        case db::DaoType::Date:
            rs.setValue(column, QDateTime::fromString(text, Qt::ISODate));
            break;
        case db::DaoType::Boolean:
            rs.setValue(column, decimal(text) != 0);
            break;
        default:
            rs.setValue(column, decimal(text));
            break;
        }
    }
}

struct Output {
    long long eaterType = 0;
    double output[3] = {0, 0, 0};
    QString typeText;   // the eater type's short name in the file
};

struct CardHeader {
    QString name, number, recipeNumber, category, culinary;
    XmlNode author;
    QList<Output> outputs;
};

CardHeader readHeader(db::Database& database, const XmlNode& recipe)
{
    CardHeader h;
    for (pugi::xml_node c = recipe.raw().first_child(); c; c = c.next_sibling()) {
        const XmlNode child(c);
        if (child.isNamed("name"))
            h.name = child.text();
        else if (child.isNamed("number"))
            h.number = child.text();
        else if (child.isNamed("numrec"))
            h.recipeNumber = child.text();
        else if (child.isNamed("type"))
            h.category = child.text();
        else if (child.isNamed("sub-type"))
            h.culinary = child.text();
        else if (child.isNamed("author"))
            h.author = child;
        else if (child.isNamed("weight")) {
            Output o;
            for (pugi::xml_node w = c.first_child(); w; w = w.next_sibling()) {
                const XmlNode part(w);
                if (part.isNamed("type")) {
                    o.typeText = part.text();
                    o.eaterType = g_session->names("type_eating", "shname").id(o.typeText);
                }
                static const char* const outputs[] = {"output1", "output2", "output3"};
                for (int i = 0; i < 3; ++i)
                    if (part.isNamed(outputs[i]))
                        o.output[i] = decimal(part.text());
            }
            h.outputs.append(o);
        }
    }
    return h;
}

long long collectionId(db::Database& database, const CardHeader& h)
{
    if (h.author.isNull())
        return -1;
    const QString authorText = h.author.text();
    if (authorText.isEmpty())
        return -1;
    PackageNameIndex& shortNames = g_session->names("RECEPTUR", "namesh");
    if (const long long byShortName = shortNames.id(authorText); byShortName > 0)
        return byShortName;
    const QString name = h.author.firstChildElement(QStringLiteral("namev")).text();
    const QString shortName = h.author.firstChildElement(QStringLiteral("namesh")).text();
    long long& known = g_session->collections[{name, shortName}];
    if (known <= 0)
        known = idOf(database, QStringLiteral("SELECT * FROM receptur WHERE namev = ? AND namesh = ?"),
                     {name, shortName});
    if (known > 0)
        return known;
    db::Recordset& rs = newRows(database, QStringLiteral("RECEPTUR"));
    rs.addNew();
    known = rs.value(0).toLongLong();
    rs.setValue(QStringLiteral("namev"), name);
    rs.setValue(QStringLiteral("namesh"), shortName);
    rs.update();
    shortNames.added(shortName, known);
    return known;
}

long long storedCard(db::Database& database, const CardHeader& h, long long collection)
{
    // No stored card bears the name: nothing to ask the database (the usual case of a new collection).
    if (g_session->names("card_recipes", "cname").id(h.name) <= 0)
        return 0;
    QString sql = QStringLiteral("SELECT * FROM card_recipes WHERE cname = ?");
    db::SqlParams params{h.name};
    if (!h.recipeNumber.isEmpty()) {
        sql += QStringLiteral(" AND numrec = ?");
        params.push_back(h.recipeNumber);
    }
    // A card stored without a number carries "б/н", so an empty number is matched against it.
    // A card of no collection is stored with none (an empty key, 0, or -1 when imported so).
    if (collection > 0) {
        sql += QStringLiteral(" AND id_receptur = ?");
        params.push_back(collection);
    } else {
        sql += QStringLiteral(" AND (id_receptur IS NULL OR id_receptur <= 0)");
    }
    sql += QStringLiteral(" AND number = ?");
    params.push_back(h.number.isEmpty() ? kNoNumber : h.number);
    return idOf(database, sql, params);
}

long long createCard(db::Database& database, const XmlNode& recipe, const CardHeader& h, long long collection, long long category,
                     long long culinary)
{
    auto* rs = &newRows(database, QStringLiteral("card_recipes"));
    rs->addNew();
    const long long id = rs->value(QStringLiteral("id")).toLongLong();
    rs->setValue(QStringLiteral("cname"), h.name);
    rs->setValue(QStringLiteral("id_type_meal"), category);
    rs->setValue(QStringLiteral("id_type_culinary"), culinary);
    rs->setValue(QStringLiteral("description"), textAt(recipe, QStringLiteral("entities/recipe/instructions")));
    const QString assessment = textAt(recipe, QStringLiteral("entities/recipe/orgocen"));
    rs->setValue(QStringLiteral("ORGOC"), assessment.isEmpty() ? QStringLiteral(" ") : assessment);
    static const QStringList zeroColumns = {"fat", "protein", "carbohyd", "calories", "cost", "pr_fat", "pr_protein", "pr_carbohyd", "pr_call"};
    for (const QString& column : zeroColumns)
        rs->setValue(column, 0);
    // The planned cost of 100 g, when the file gives it (the program's own collections and exports do).
    if (const XmlNode cost = at(recipe, QStringLiteral("entities/recipe/cost")); !cost.isNull())
        rs->setValue(QStringLiteral("cost"), decimal(cost.text()));
    QList<QPair<long long, double>> vitamins;
    if (const XmlNode nutrition = at(recipe, QStringLiteral("entities/recipe/nutrition")); !nutrition.isNull()) {
        for (const XmlNode& child : elementChildren(nutrition)) {
            const QString n = child.baseName();
            if (n == QLatin1String("fat") || n == QLatin1String("protein") || n == QLatin1String("carbohyd") || n == QLatin1String("calories"))
                rs->setValue(n, decimal(child.text()));
            else
                vitamins.append({vitaminId(database, n, true), decimal(child.text())});
        }
    }
    rs->setValue(QStringLiteral("number"), h.number.isEmpty() ? kNoNumber : h.number);
    if (!h.recipeNumber.isEmpty())
        rs->setValue(QStringLiteral("numRec"), h.recipeNumber);
    rs->setValue(QStringLiteral("id_receptur"), collection);
    // A file of cards exchanged between kitchens carries the card's other columns (heat losses, the
    // composition for its base weight) and its vitamin rows whole.
    static const QStringList cardKeys = {QStringLiteral("id"), QStringLiteral("cname"), QStringLiteral("number"), QStringLiteral("numrec"),
                                         QStringLiteral("id_type_meal"), QStringLiteral("id_type_culinary"), QStringLiteral("id_receptur")};
    applyStored(*rs, at(recipe, QStringLiteral("entities/recipe/stored")), cardKeys);
    rs->update();
    g_session->names("card_recipes", "cname").added(h.name, id);
    // The card is saved before its vitamin rows, so no row ever points at a card that is not there.
    // The vitamin rows' table is opened only for a card that has some: most collections give none.
    const auto vitaminRows = [&] { return &newRows(database, QStringLiteral("CARD_VITAMIN")); };
    if (const XmlNode whole = at(recipe, QStringLiteral("entities/recipe/vitamins")); !whole.isNull()) {
        for (const XmlNode& v : elementChildren(whole)) {
            if (v.baseName() != QLatin1String("vitamin"))
                continue;
            const QString shortName = v.firstChildElement(QStringLiteral("shname")).text();
            if (shortName.isEmpty())
                continue;
            const long long vitamin = vitaminId(database, shortName, true);
            db::Recordset* cv = vitaminRows();
            cv->addNew();
            cv->setValue(QStringLiteral("id_vitamin"), vitamin);
            cv->setValue(QStringLiteral("id_card_recipes"), id);
            applyStored(*cv, v.firstChildElement(QStringLiteral("stored")),
                        {QStringLiteral("idcv"), QStringLiteral("id_vitamin"), QStringLiteral("id_card_recipes")});
            cv->update();
        }
        return id;
    }
    for (const auto& [vitamin, amount] : vitamins) {
        db::Recordset* cv = vitaminRows();
        cv->addNew();
        cv->setValue(QStringLiteral("id_vitamin"), vitamin);
        cv->setValue(QStringLiteral("id_card_recipes"), id);
        cv->setValue(QStringLiteral("kol"), amount);
        cv->setValue(QStringLiteral("kolpr"), 0);
        cv->update();
    }
    return id;
}

void addOutputs(db::Database& database, long long card, bool newCard, const QList<Output>& outputs)
{
    auto* rs = &newRows(database, QStringLiteral("output"));
    QList<long long> added;
    for (const Output& o : outputs) {
        // One output row per (card, eater type): loading a collection again adds none. A card made just
        // now has only the rows added here.
        if (o.eaterType <= 0 || added.contains(o.eaterType) ||
            (!newCard && DbRecordCount(&database, QStringLiteral("SELECT * FROM output WHERE id_card_recipe = ? AND id_type_eating = ?"),
                                       {card, o.eaterType}) > 0))
            continue;
        added.append(o.eaterType);
        rs->addNew();
        rs->setValue(QStringLiteral("id_card_recipe"), card);
        rs->setValue(QStringLiteral("id_type_eating"), o.eaterType);
        rs->setValue(QStringLiteral("output1"), o.output[0]);
        rs->setValue(QStringLiteral("output2"), o.output[1]);
        rs->setValue(QStringLiteral("output3"), o.output[2]);
        rs->update();
    }
}

const QString kIngredient = QStringLiteral("entities/recipe/ingredient/");
const QString kProduct = QStringLiteral("entities/recipe/ingredient/product/");

// The elements directly below one ingredient, by name: what at(ingredient, kIngredient + name) finds
// (the first child element of that name, none when the ingredient does not stand at
// "entities/recipe/ingredient"), with the ingredient's place checked once instead of at every field
// (a collection's rows look up a dozen fields each).
class IngredientFields {
public:
    explicit IngredientFields(const XmlNode& ingredient)
    {
        // The row's elements are read in one walk: each row looks up a dozen of them.
        static const QString rowPath = QStringLiteral("entities/recipe/ingredient");
        const pugi::xml_node row = standsAt(ingredient.raw(), {"entities", "recipe", "ingredient"}) ? ingredient.raw() : at(ingredient, rowPath).raw();
        for (pugi::xml_node n = row.first_child(); n; n = n.next_sibling())
            if (n.type() == pugi::node_element)
                m_children.push_back({n.name(), n});
    }
    XmlNode operator()(const char* name) const
    {
        // The first letters are compared first: most names differ there.
        for (const Child& c : m_children)
            if (c.name[0] == name[0] && std::strcmp(c.name, name) == 0)
                return XmlNode(c.node);
        return {};
    }
    QString text(const char* name) const { return (*this)(name).text(); }

private:
    struct Child {
        const char* name;
        pugi::xml_node node;
    };
    QVarLengthArray<Child, 16> m_children;   // the row's child elements in document order
};

// Adds the product an ingredient names when no product of that name is stored; returns the name of the
// product added, "" when none was.
QString addMissingProduct(db::Database& database, const XmlNode& ingredient)
{
    const IngredientFields field(ingredient);
    const XmlNode isCard = field("isCard");
    const XmlNode isComment = field("isComment");
    if ((!isCard.isNull() && isCard.text() != QLatin1String("0")) || (!isComment.isNull() && isComment.text() != QLatin1String("0")))
        return QString();
    const QString name = field.text("name");
    if (name.isEmpty() || productId(database, name) > 0)
        return QString();
    // Unit and group come from this product's own description only; a product without them has none.
    long long unit = 0, group = 0;
    if (const XmlNode e = at(ingredient, kProduct + QStringLiteral("ed_izmer")); !e.isNull()) {
        const QList<XmlNode> parts = e.childNodes();
        const QString unitName = parts.isEmpty() ? QString() : parts[0].text();
        if (!unitName.isEmpty()) {
            unit = idOf(database, QStringLiteral("SELECT * FROM ed_izmer WHERE ename = ?"), {unitName});
            if (unit <= 0) {
                auto rs = packageNewRows(database, QStringLiteral("ed_izmer"));
                rs->addNew();
                unit = rs->value(QStringLiteral("id")).toLongLong();
                rs->setValue(QStringLiteral("ename"), unitName);
                if (parts.size() >= 2) {
                    try {
                        rs->setValue(QStringLiteral("koef"), parts[1].text());
                    } catch (const db::ConversionError&) {
                    }
                }
                rs->update();
            }
        }
    }
    if (const XmlNode g = at(ingredient, kProduct + QStringLiteral("product_group")); !g.isNull())
        group = findOrAdd(database, "product_group", "pname", g.text());
    auto* rs = &newRows(database, QStringLiteral("products"));
    rs->addNew();
    const long long id = rs->value(QStringLiteral("id")).toLongLong();
    rs->setValue(QStringLiteral("PNAME"), name);
    rs->setValue(QStringLiteral("id_ed_izmer"), unit);
    rs->setValue(QStringLiteral("id_product_group"), group);
    static const char* const decimals[] = {"fat", "protein", "carbohyd", "calories", "plpris", "procNe"};
    static const char* const numbers[] = {"time_storage", "time_period", "rule_okr", "perishable"};
    for (const char* f : decimals)
        rs->setValue(QString::fromLatin1(f), decimal(textAt(ingredient, kProduct + QString::fromLatin1(f))));
    for (const char* f : numbers)
        rs->setValue(QString::fromLatin1(f), PackageLeadingNumber(textAt(ingredient, kProduct + QString::fromLatin1(f)), false));
    const QString code = textAt(ingredient, kProduct + QStringLiteral("schif"));
    rs->setValue(QStringLiteral("schif"), code.isEmpty() ? QStringLiteral(" ") : code);
    rs->update();
    g_session->names("products", "PNAME").added(name, id);

    const XmlNode product = field("product");
    static const QStringList known = {"fat", "protein", "carbohyd", "calories", "time_storage", "time_period", "schif", "plpris",
                                      "rule_okr", "procNe", "product_group", "ed_izmer", "sezon", "perishable"};
    auto* vq = &newRows(database, QStringLiteral("vitamin_quantity"));
    for (const XmlNode& child : elementChildren(product)) {
        if (known.contains(child.baseName()))
            continue;
        const long long vitamin = vitaminId(database, child.baseName(), false);
        vq->addNew();
        vq->setValue(QStringLiteral("id_product"), id);
        vq->setValue(QStringLiteral("id_vitamin"), vitamin);
        vq->setValue(QStringLiteral("quantity"), decimal(child.text()));
        vq->update();
    }
    // Its seasonal losses, when the file describes them.
    for (const XmlNode& child : elementChildren(product)) {
        if (child.baseName() != QLatin1String("sezon"))
            continue;
        auto* periods = &newRows(database, QStringLiteral("SEZON"));
        periods->addNew();
        periods->setValue(QStringLiteral("id_PRODUCT"), id);
        applyStored(*periods, child, {QStringLiteral("idsez"), QStringLiteral("id_product")});
        periods->update();
    }
    return name;
}

long long mainRowOfComment(db::Database& database, long long card, const QString& main)
{
    // A product row and a nested-dish row may hold the same number in id_product (a product id and a
    // card id), so each lookup keeps to its own kind of row.
    if (productId(database, main) > 0)
        return idOf(database, QStringLiteral("SELECT recipes.id FROM recipes, products WHERE recipes.id_product = products.id AND PNAME = "
                                             "? AND recipes.id_card_recipes = ? AND recipes.isCard = 0"), {main, card});
    if (main.isEmpty())
        return 0;
    const long long dish = idOf(database, QStringLiteral("SELECT * FROM card_recipes WHERE cname = ?"), {main});
    return idOf(database, QStringLiteral("SELECT * FROM recipes WHERE id_product = ? AND id_card_recipes = ? AND isCard <> 0"),
                {dish, card});
}

long long mainRowOfVariant(db::Database& database, long long card, const XmlNode& ingredient)
{
    const QString main = textAt(ingredient, kIngredient + QStringLiteral("MainCard"));
    const QString number = textAt(ingredient, kIngredient + QStringLiteral("MainCard_Number"));
    const QString recipeNumber = textAt(ingredient, kIngredient + QStringLiteral("MainCard_Numrec"));
    long long id = 0;
    if (number.isEmpty() && productId(database, main) > 0)
        id = idOf(database, QStringLiteral("SELECT recipes.id FROM recipes, products WHERE recipes.id_product = products.id AND PNAME = ? "
                                           "AND recipes.id_card_recipes = ? AND recipes.isCard = 0"), {main, card});
    if (id > 0 || main.isEmpty())
        return id;
    QString sql = QStringLiteral("SELECT * FROM card_recipes WHERE cname = ? AND number = ?");
    db::SqlParams params{main, number};
    if (!recipeNumber.isEmpty()) {
        sql += QStringLiteral(" AND numrec = ?");
        params.push_back(recipeNumber);
    }
    const long long dish = idOf(database, sql, params);
    return idOf(database, QStringLiteral("SELECT * FROM recipes WHERE id_product = ? AND id_card_recipes = ? AND isCard = -1"),
                {dish, card});
}

long long nestedDishCard(db::Database& database, const XmlNode& ingredient, const QList<CollectionRecipe>& recipes)
{
    const QString name = textAt(ingredient, kIngredient + QStringLiteral("name"));
    long long id = 0;
    for (const CollectionRecipe& r : recipes)
        if (r.name == name)
            id = r.cardId;
    if (id > 0)
        return id;
    QString sql = QStringLiteral("SELECT * FROM card_recipes WHERE cname = ?");
    db::SqlParams params{name};
    const QString number = textAt(ingredient, kIngredient + QStringLiteral("Vloj_Number"));
    const QString recipeNumber = textAt(ingredient, kIngredient + QStringLiteral("Vloj_Numrec"));
    if (!number.isEmpty()) {
        sql += QStringLiteral(" AND number = ?");
        params.push_back(number);
        if (!recipeNumber.isEmpty()) {
            sql += QStringLiteral(" AND numrec = ?");
            params.push_back(recipeNumber);
        }
    }
    return idOf(database, sql, params);
}

void addRecipeRow(db::Database& database, db::Recordset& rs, long long card, const XmlNode& ingredient,
                  const QList<CollectionRecipe>& recipes)
{
    const IngredientFields present(ingredient);
    rs.addNew();
    rs.setValue(QStringLiteral("id_card_recipes"), card);
    const bool comment = !present("isComment").isNull() && flag(present("isComment").text());
    rs.setValue(QStringLiteral("isComment"), comment);
    if (comment) {
        rs.setValue(QStringLiteral("id_product"), 0);
        rs.setValue(QStringLiteral("isVariant"), false);
        rs.setValue(QStringLiteral("id_MainCard"), mainRowOfComment(database, card, present("MainCard").text()));
        rs.setValue(QStringLiteral("isCard"), false);
    } else {
        const bool variant = !present("isVariant").isNull() && flag(present("isVariant").text());
        rs.setValue(QStringLiteral("isVariant"), variant);
        rs.setValue(QStringLiteral("id_MainCard"), variant ? mainRowOfVariant(database, card, ingredient) : 0);
        const bool nested = !present("isCard").isNull() && flag(present("isCard").text());
        rs.setValue(QStringLiteral("isCard"), nested);
        rs.setValue(QStringLiteral("id_product"),
                    nested ? nestedDishCard(database, ingredient, recipes)
                           : productId(database, present("name").text()));
    }
    rs.setValue(QStringLiteral("comment"), present("comment").text());
    static const char* const weights[] = {"brutto", "netto", "brutto2", "netto2", "vih_kol"};
    static const QStringList weightColumns = {"brutto", "netto", "brutto2", "netto2", "vih_kol"};
    for (size_t i = 0; i < std::size(weights); ++i)
        rs.setValue(weightColumns[qsizetype(i)], decimal(present(weights[i]).text()));
    static const QStringList rowKeys = {QStringLiteral("id"),     QStringLiteral("id_card_recipes"), QStringLiteral("id_product"), QStringLiteral("id_maincard"),
                                        QStringLiteral("iscard"), QStringLiteral("iscomment"),       QStringLiteral("isvariant")};
    applyStored(rs, present("stored"), rowKeys);
    rs.update();
}

// The collection the file names, as the user sees it, and its stored row (-1 none), without adding it.
QString collectionText(const CardHeader& h)
{
    if (h.author.isNull())
        return QString();
    for (const char* part : {"namesh", "namev"})
        if (const QString text = h.author.firstChildElement(QString::fromLatin1(part)).text().trimmed(); !text.isEmpty())
            return text;
    return h.author.text().trimmed();
}

long long storedCollection(db::Database& database, const CardHeader& h)
{
    if (h.author.isNull() || h.author.text().isEmpty())
        return -1;
    if (const long long byShortName = g_session->names("RECEPTUR", "namesh").id(h.author.text()); byShortName > 0)
        return byShortName;
    const long long id = idOf(database, QStringLiteral("SELECT * FROM receptur WHERE namev = ? AND namesh = ?"),
                              {h.author.firstChildElement(QStringLiteral("namev")).text(),
                               h.author.firstChildElement(QStringLiteral("namesh")).text()});

    return id > 0 ? id : -1;
}

ImportedCardHeader shownHeader(db::Database& database, const CardHeader& h)
{
    ImportedCardHeader shown;
    shown.name = h.name;
    shown.number = h.number;
    shown.recipeNumber = h.recipeNumber;
    shown.collection = collectionText(h);
    shown.collectionId = storedCollection(database, h);
    shown.category = h.category;
    shown.culinary = h.culinary;
    for (const Output& o : h.outputs) {
        ImportedCardHeader::Outputs out;
        out.eaterType = o.typeText;
        out.eaterTypeId = o.eaterType;
        for (int i = 0; i < 3; ++i)
            out.output[i] = o.output[i];
        shown.outputs.append(out);
    }
    return shown;
}

// The row an answer names: the stored one of its id, else the one of its name (added when missing).
long long chosenRow(db::Database& database, const char* table, const char* column, long long id, const QString& name)
{
    if (id > 0)
        return id;
    return name.trimmed().isEmpty() ? -1 : findOrAdd(database, table, column, name.trimmed());
}

long long chosenCollection(db::Database& database, const CardHeader& h, const TechCardHandOver& choice)
{
    if (choice.collectionId > 0)
        return choice.collectionId;
    const QString name = choice.collectionName.trimmed();
    if (name.isEmpty())
        return -1;
    // The file's own collection is added as the file describes it.
    if (name == collectionText(h))
        return collectionId(database, h);
    PackageNameIndex& shortNames = g_session->names("RECEPTUR", "namesh");
    if (const long long id = shortNames.id(name); id > 0)
        return id;
    db::Recordset& rs = newRows(database, QStringLiteral("RECEPTUR"));
    rs.addNew();
    const long long id = rs.value(0).toLongLong();
    rs.setValue(QStringLiteral("namev"), name);
    rs.setValue(QStringLiteral("namesh"), name);
    rs.update();
    shortNames.added(name, id);
    return id;
}

}  // namespace

void ImportTechCard(db::Database& database, CollectionRecipe& recipe, const QList<CollectionRecipe>& recipes, const TechCardQuestion& ask)
{
    const SessionScope session(database);
    const XmlNode element = recipe.element;
    CardHeader h = readHeader(database, element);
    // The file's outputs for eater types the database has not: none of them can be written, and the user
    // is told which (unless the card's dialog gave one of them to a type of the database).
    QList<Output> unknownTypes;
    for (const Output& o : h.outputs)
        if (o.eaterType <= 0 && !o.typeText.trimmed().isEmpty())
            unknownTypes.append(o);
    long long collection = -1, category = -1, culinary = -1;
    if (ask && storedCard(database, h, storedCollection(database, h)) <= 0) {
        // A card new to the database is written as the user confirms or changes it, or not at all.
        TechCardHandOver choice;
        if (!ask(shownHeader(database, h), choice)) {
            recipe.cardId = 0;
            return;
        }
        h.name = choice.cardName;
        h.number = choice.cardNumber;
        h.recipeNumber = choice.recipeNumber;
        collection = chosenCollection(database, h, choice);
        category = chosenRow(database, "type_meal", "tname", choice.categoryId, choice.categoryName);
        culinary = chosenRow(database, "type_culinary", "cname", choice.culinaryId, choice.culinaryName);
        h.outputs.clear();
        for (const TechCardOutputRecord& r : choice.outputs) {
            Output o;
            o.eaterType = r.eaterType;
            for (int i = 0; i < 3; ++i)
                o.output[i] = r.output[i];
            h.outputs.append(o);
        }
        // An output of an unknown type the user gave to a type of the database is written with it.
        unknownTypes.removeIf([&h](const Output& unknown) {
            return std::any_of(h.outputs.begin(), h.outputs.end(), [&unknown](const Output& o) {
                return o.eaterType > 0 && o.output[0] == unknown.output[0] && o.output[1] == unknown.output[1] &&
                       o.output[2] == unknown.output[2];
            });
        });
    } else {
        collection = collectionId(database, h);
        category = h.category.isEmpty() ? -1 : findOrAdd(database, "type_meal", "tname", h.category);
        culinary = h.culinary.isEmpty() ? -1 : findOrAdd(database, "type_culinary", "cname", h.culinary);
    }
    long long card = storedCard(database, h, collection);
    const bool isNew = card <= 0;
    if (isNew)
        card = createCard(database, element, h, collection, category, culinary);
    recipe.cardId = card;
    addOutputs(database, card, isNew, h.outputs);
    for (const Output& o : unknownTypes)
        if (!recipe.droppedOutputs.contains(o.typeText.trimmed()))
            recipe.droppedOutputs << o.typeText.trimmed();
    if (!isNew)
        return;
    for (pugi::xml_node c = element.raw().first_child(); c; c = c.next_sibling())
        if (XmlNode(c).isNamed("ingredient"))
            if (const QString added = addMissingProduct(database, XmlNode(c)); !added.isEmpty())
                recipe.addedProducts << added;
    auto* rs = &newRows(database, QStringLiteral("recipes"));
    for (pugi::xml_node c = element.raw().first_child(); c; c = c.next_sibling())
        if (XmlNode(c).isNamed("ingredient"))
            addRecipeRow(database, *rs, card, XmlNode(c), recipes);
}

namespace {

QString limitRefusal(const QString& table, const QString& column, const QString& text) { return ValueFieldRefusal(table, column, text); }

// The first number of a "stored" element (a card's, a row's other columns) outside what its column allows.
QString storedRefusal(const QString& table, const XmlNode& stored)
{
    if (stored.isNull())
        return QString();
    for (const XmlNode& child : elementChildren(stored))
        if (ValueLimitOf(table, child.baseName()) && child.attribute(QStringLiteral("null")) != QLatin1String("1"))
            if (const QString why = limitRefusal(table, child.baseName(), child.text()); !why.isEmpty())
                return why;
    return QString();
}

// The first number of the description of a product a row uses outside what the product's columns allow.
QString productRefusal(const XmlNode& product)
{
    static const QStringList other = {"schif", "product_group", "ed_izmer", "perishable"};
    const QString products = QStringLiteral("products");
    for (const XmlNode& child : elementChildren(product)) {
        const QString n = child.baseName();
        if (other.contains(n))
            continue;
        QString why;
        if (n == QLatin1String("sezon")) {
            for (const XmlNode& part : elementChildren(child))
                if (ValueLimitOf(QStringLiteral("SEZON"), part.baseName()) && why.isEmpty())
                    why = limitRefusal(QStringLiteral("SEZON"), part.baseName(), part.text());
        } else if (ValueLimitOf(products, n)) {
            why = limitRefusal(products, n, child.text());
        } else {
            // Any other element is a vitamin amount per 100 g.
            why = limitRefusal(QStringLiteral("vitamin_quantity"), QStringLiteral("quantity"), child.text());
            if (!why.isEmpty())
                why = QStringLiteral("витамин «%1», ").arg(n) + why;
        }
        if (!why.isEmpty())
            return QStringLiteral("продукт: ") + why;
    }
    if (const XmlNode unit = product.firstChildElement(QStringLiteral("ed_izmer")); !unit.isNull()) {
        const QList<XmlNode> parts = elementChildren(unit);
        if (parts.size() >= 2)
            if (const QString why = limitRefusal(QStringLiteral("ed_izmer"), QStringLiteral("koef"), parts[1].text()); !why.isEmpty())
                return QStringLiteral("единица измерения: ") + why;
    }
    return QString();
}

// Why the weights of a product or nested-dish row cannot stand together (the net weight above 0, the
// gross weight not below it), for the first weight and for the second; "" when they can or the row
// gives no net weight. A comment row weighs nothing.
QString rowWeightsRefusal(const IngredientFields& field)
{
    const XmlNode isComment = field("isComment");
    if (!isComment.isNull() && flag(isComment.text()))
        return QString();
    for (const auto& [gross, net] : {std::pair{"brutto", "netto"}, std::pair{"brutto2", "netto2"}}) {
        const XmlNode netElement = field(net);
        if (netElement.isNull())
            continue;
        const XmlNode grossElement = field(gross);
        const double netWeight = decimal(netElement.text());
        const double grossWeight = grossElement.isNull() ? netWeight : decimal(grossElement.text());
        if (const QString why = RowWeightsRefusal(grossWeight, netWeight); !why.isEmpty())
            return why;
    }
    return QString();
}

// Why a recipe's numbers cannot be stored (each checked against what its column allows, as the card
// editor checks it), with the place; "" when they can.
QString impossibleRecipeAmount(const XmlNode& recipe)
{
    const QString cards = QStringLiteral("card_recipes");
    if (const XmlNode cost = at(recipe, QStringLiteral("entities/recipe/cost")); !cost.isNull())
        if (const QString why = limitRefusal(cards, QStringLiteral("cost"), cost.text()); !why.isEmpty())
            return why;
    if (const XmlNode nutrition = at(recipe, QStringLiteral("entities/recipe/nutrition")); !nutrition.isNull())
        for (const XmlNode& child : elementChildren(nutrition)) {
            const QString n = child.baseName();
            const bool main = ValueLimitOf(cards, n).has_value() && !n.startsWith(QLatin1String("pr_"));
            const QString why = main ? limitRefusal(cards, n, child.text())
                                     : limitRefusal(QStringLiteral("vitamin_quantity"), QStringLiteral("quantity"), child.text());
            if (!why.isEmpty())
                return QStringLiteral("состав, «%1», ").arg(n) + why;
        }
    if (const QString why = storedRefusal(cards, at(recipe, QStringLiteral("entities/recipe/stored"))); !why.isEmpty())
        return why;
    // The card's own vitamin rows go into the file as they stand, so each of their numbers is checked too.
    if (const XmlNode vitamins = at(recipe, QStringLiteral("entities/recipe/vitamins")); !vitamins.isNull())
        for (const XmlNode& v : elementChildren(vitamins)) {
            if (v.baseName() != QLatin1String("vitamin"))
                continue;
            if (const QString why = storedRefusal(QStringLiteral("CARD_VITAMIN"), v.firstChildElement(QStringLiteral("stored"))); !why.isEmpty())
                return QStringLiteral("витамин «%1», ").arg(v.firstChildElement(QStringLiteral("shname")).text()) + why;
        }
    int row = 0;
    for (pugi::xml_node p = recipe.raw().first_child(); p; p = p.next_sibling()) {
        const XmlNode part(p);
        if (part.isNamed("weight")) {
            QString eater;
            for (pugi::xml_node w = p.first_child(); w; w = w.next_sibling())
                if (XmlNode(w).isNamed("type"))
                    eater = XmlNode(w).text();
            // The usual outputs' limits are looked up once, not for every card.
            static const std::optional<ValueLimit> outputLimits[] = {ValueLimitOf(QStringLiteral("output"), QStringLiteral("output1")),
                                                                     ValueLimitOf(QStringLiteral("output"), QStringLiteral("output2")),
                                                                     ValueLimitOf(QStringLiteral("output"), QStringLiteral("output3"))};
            for (pugi::xml_node w = p.first_child(); w; w = w.next_sibling()) {
                if (w.type() != pugi::node_element)
                    continue;
                const char* local = w.name();
                if (const char* colon = std::strchr(local, ':'))
                    local = colon + 1;
                if (std::strncmp(local, "output", 6) != 0)
                    continue;
                const XmlNode element(w);
                const char* digit = local + 6;
                const int usual = digit[0] >= '1' && digit[0] <= '3' && digit[1] == 0 ? digit[0] - '1' : -1;
                const QString why = usual < 0 ? limitRefusal(QStringLiteral("output"), element.baseName(), element.text())
                                    : outputLimits[usual] ? ValueFieldRefusal(*outputLimits[usual], element.text())
                                                          : QString();
                if (!why.isEmpty())
                    return QStringLiteral("выход для «%1», ").arg(eater) + why;
            }
            continue;
        }
        if (!part.isNamed("ingredient"))
            continue;
        ++row;
        const IngredientFields field(part);
        // The place is written out only for a refused row.
        const auto place = [&] { return QStringLiteral("строка %1 («%2»), ").arg(row).arg(field.text("name")); };
        // The weights' limits are looked up once, not for every row.
        static const char* const weights[] = {"brutto", "netto", "brutto2", "netto2", "vih_kol"};
        static const std::vector<std::optional<ValueLimit>> weightLimits = [] {
            std::vector<std::optional<ValueLimit>> out;
            for (const char* f : weights)
                out.push_back(ValueLimitOf(QStringLiteral("recipes"), QString::fromLatin1(f)));
            return out;
        }();
        for (size_t i = 0; i < std::size(weights); ++i) {
            if (!weightLimits[i])
                continue;
            if (const XmlNode e = field(weights[i]); !e.isNull())
                if (const QString why = ValueFieldRefusal(*weightLimits[i], e.text()); !why.isEmpty())
                    return place() + why;
        }
        if (const QString why = rowWeightsRefusal(field); !why.isEmpty())
            return place() + why;
        if (const QString why = storedRefusal(QStringLiteral("recipes"), field("stored")); !why.isEmpty())
            return place() + why;
        if (const XmlNode product = field("product"); !product.isNull())
            if (const QString why = productRefusal(product); !why.isEmpty())
                return place() + why;
    }
    return QString();
}

// The names of the dishes a recipe nests.
QStringList nestedNames(const XmlNode& recipe)
{
    QStringList names;
    for (const XmlNode& part : elementChildren(recipe)) {
        if (part.baseName() != QLatin1String("ingredient"))
            continue;
        const IngredientFields field(part);
        const XmlNode isCard = field("isCard");
        if (!isCard.isNull() && flag(isCard.text()))
            names << field.text("name");
    }
    return names;
}

// Refuses the recipes that contain themselves through nested dishes of the file, then those that nest
// a refused recipe, until none is left to refuse.
void refuseImpossibleNesting(QList<CollectionRecipe>& recipes)
{
    QHash<QString, int> byName;
    for (int i = 0; i < recipes.size(); ++i)
        if (!recipes[i].name.isEmpty() && !byName.contains(recipes[i].name))
            byName.insert(recipes[i].name, i);
    QList<QStringList> nested;
    for (const CollectionRecipe& r : recipes)
        nested << (r.hasNestedDish ? nestedNames(r.element) : QStringList());
    // A recipe lies on a cycle when it reaches itself; walked with a list, so depth costs no stack.
    for (int start = 0; start < recipes.size(); ++start) {
        if (nested[start].isEmpty() || !recipes[start].refusal.isEmpty())
            continue;
        QList<int> todo;
        QSet<int> seen;
        for (const QString& n : nested[start])
            if (byName.contains(n))
                todo << byName.value(n);
        QString through;
        while (!todo.isEmpty()) {
            const int k = todo.takeLast();
            if (k == start) {
                through = recipes[start].name;
                break;
            }
            if (seen.contains(k))
                continue;
            seen.insert(k);
            for (const QString& n : nested[k])
                if (byName.contains(n))
                    todo << byName.value(n);
        }
        if (!through.isEmpty())
            recipes[start].refusal = QStringLiteral("блюдо входит само в себя через вложенные блюда");
    }
    for (bool changed = true; changed;) {
        changed = false;
        for (int i = 0; i < recipes.size(); ++i) {
            if (!recipes[i].refusal.isEmpty())
                continue;
            for (const QString& n : nested[i]) {
                const int k = byName.value(n, -1);
                if (k >= 0 && !recipes[k].refusal.isEmpty()) {
                    recipes[i].refusal = QStringLiteral("вложенное блюдо «%1» не загружено").arg(n);
                    changed = true;
                    break;
                }
            }
        }
    }
}

}  // namespace

QStringList RecipeRefusals(const QList<CollectionRecipe>& recipes)
{
    QStringList lines;
    for (int i = 0; i < recipes.size(); ++i)
        if (!recipes[i].refusal.isEmpty())
            lines << QStringLiteral("рецептура %1 «%2»: ").arg(i + 1).arg(recipes[i].name) + recipes[i].refusal;
    return lines;
}

QList<CollectionRecipe> ReadCollectionRecipes(db::Database& database, const XmlDocument& document)
{
    QList<CollectionRecipe> recipes;
    for (pugi::xml_node c = document.documentElement().raw().first_child(); c; c = c.next_sibling()) {
        const XmlNode child(c);
        if (!child.isNamed("recipe"))
            continue;
        CollectionRecipe r;
        r.element = child;
        for (pugi::xml_node q = c.first_child(); q; q = q.next_sibling()) {
            const XmlNode part(q);
            if (part.isNamed("name")) {
                r.name = part.text();
                r.ready = true;
            } else if (part.isNamed("ingredient")) {
                for (pugi::xml_node i = q.first_child(); i; i = i.next_sibling())
                    if (XmlNode(i).isNamed("isCard") && XmlNode(i).text() == QLatin1String("1"))
                        r.hasNestedDish = true;
            }
        }
        r.refusal = impossibleRecipeAmount(child);
        recipes.append(r);
    }
    refuseImpossibleNesting(recipes);
    for (CollectionRecipe& r : recipes)
        if (!r.refusal.isEmpty())
            r.ready = r.hasNestedDish = false;
    // A recipe without a name can only be a stored card of a known collection whose name is empty.
    for (CollectionRecipe& r : recipes) {
        if (r.ready || !r.refusal.isEmpty())
            continue;
        const long long id = idOf(database, QStringLiteral("SELECT card_recipes.id AS cid FROM card_recipes, receptur WHERE "
                                                           "card_recipes.id_receptur = receptur.id AND cname = ?"),
                                  {r.name}, "cid");
        if (id > 0) {
            r.ready = true;
            r.cardId = id;
        }
    }
    return recipes;
}

void ImportRecipesInOrder(db::Database& database, QList<CollectionRecipe>& recipes, const TechCardQuestion& ask)
{
    const SessionScope session(database);
    // The progress window says which pass runs: the dishes nested in others first.
    StatusReporter::current().setStatusText(
        QStringLiteral("Пожалуйста, подождите! Идет заполнение базы данных. Это может занять несколько минут."));
    for (CollectionRecipe& r : recipes)
        if (r.ready && !r.hasNestedDish)
            ImportTechCard(database, r, recipes, ask);
    StatusReporter::current().setStatusText(
        QStringLiteral("Пожалуйста, подождите! Идет заполнение базы данных. Это может занять несколько минут..."));
    for (CollectionRecipe& r : recipes)
        if (r.hasNestedDish)
            ImportTechCard(database, r, recipes, ask);
}

bool ImportCollectionRecipes(db::Database& database, const XmlDocument& document, QStringList* refusals)
{
    const SessionScope session(database);
    QList<CollectionRecipe> recipes = ReadCollectionRecipes(database, document);
    if (refusals)
        *refusals << RecipeRefusals(recipes);
    return ImportCollectionRecipes(database, std::move(recipes));
}

bool ImportCollectionRecipes(db::Database& database, QList<CollectionRecipe> recipes)
{
    const SessionScope session(database);
    if (recipes.isEmpty()) {
        Messages::info(QStringLiteral("В файле нет данных о технологических картах. Заполнение технологических карт невозможно."));
        StatusReporter::current().setStatusText(QStringLiteral("База данных будет создана без справочника технологических карт."));
        return false;
    }
    if (DbRecordCount(&database, QStringLiteral("SELECT * FROM type_eating")) == 0) {
        Messages::warning(QStringLiteral("База данных будет создана без данных о технологических картах."));
        return false;
    }
    ImportRecipesInOrder(database, recipes);
    return true;
}
