// makepackages DATA_FOLDER EXAMPLES_FOLDER
//
// Writes the reference-data packages that new databases load: one ZIP archive for the kindergarten part
// ("Детский сад") and one for the school part ("Школа") below EXAMPLES_FOLDER, each holding the products
// file, one legal-act file per edition of the sanitary rules and the recipe collection with its cycle
// menus. Everything comes from the UTF-8 tables of DATA_FOLDER (data/reference); each dish's composition
// per 100 g is worked out here from its rows, so it always agrees with them.

#include "MenuSolver.h"
#include "logic/exchange/StayPackages.h"
#include "ReferenceTable.h"
#include "platform/zip/ZipArchive.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QHash>
#include <QMap>
#include <QSet>
#include <QString>
#include <QStringList>

#include <cmath>
#include <cstdio>
#include <functional>
#include <optional>
#include <pugixml.hpp>
#include <stdexcept>
#include <string>

namespace {

// A number as the package files carry it: a point as the decimal mark, no exponent, no trailing zeros.
QString decimal(double value)
{
    QString s = QString::number(value, 'f', 6);
    while (s.endsWith(QLatin1Char('0')))
        s.chop(1);
    if (s.endsWith(QLatin1Char('.')))
        s.chop(1);
    return s == QLatin1String("-0") ? QStringLiteral("0") : s;
}

double round2(double v) { return std::round(v * 100) / 100; }

// A vitamin's or a mineral's content as a card stores it (a single-precision column): the fewest decimals
// that give the same single value back, however small the content (7,446e-05 mg of vitamin D is not
// 0,000074), a point as the decimal mark and no exponent.
QString singleDecimal(double value)
{
    const float stored = static_cast<float>(value);
    for (int decimals = 0; decimals <= 20; ++decimals) {
        const QString s = QString::number(value, 'f', decimals);
        // The first text that gives the value back ends in no zero: a shorter one would have given it.
        if (static_cast<float>(s.toDouble()) == stored)
            return s == QLatin1String("-0") ? QStringLiteral("0") : s;
    }
    return QString::number(value, 'f', 20);
}

pugi::xml_node add(pugi::xml_node parent, const char* name, const QString& text = QString())
{
    pugi::xml_node node = parent.append_child(name);
    if (!text.isNull())
        node.text().set(text.toUtf8().constData());
    return node;
}

pugi::xml_node add(pugi::xml_node parent, const char* name, double value) { return add(parent, name, decimal(value)); }

QByteArray serialise(const pugi::xml_document& document)
{
    struct Writer : pugi::xml_writer {
        QByteArray bytes;
        void write(const void* data, size_t size) override { bytes.append(static_cast<const char*>(data), static_cast<qsizetype>(size)); }
    } writer;
    document.save(writer, " ", pugi::format_indent | pugi::format_no_declaration, pugi::encoding_utf8);
    return QByteArrayLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n") + writer.bytes;
}

const QStringList kNutrients = {QStringLiteral("C"),  QStringLiteral("B1"), QStringLiteral("B2"), QStringLiteral("A"),  QStringLiteral("D"),
                                QStringLiteral("Ca"), QStringLiteral("P"),  QStringLiteral("Mg"), QStringLiteral("Fe"), QStringLiteral("K"),
                                QStringLiteral("I"),  QStringLiteral("Se"), QStringLiteral("F")};
const QString kKindergarten = QStringLiteral("Детский сад");
const QString kSchool = QStringLiteral("Школа");
const QStringList kAges = {QStringLiteral("1-3"), QStringLiteral("3-7"), QStringLiteral("7-11"), QStringLiteral("12-18")};

// Protein, fat, carbohydrate, energy and the 13 vitamins and minerals, per 100 g.
struct Composition {
    double protein = 0, fat = 0, carbohydrate = 0, energy = 0;
    QList<double> nutrients = QList<double>(13, 0.0);
    void addScaled(const Composition& other, double factor)
    {
        protein += other.protein * factor;
        fat += other.fat * factor;
        carbohydrate += other.carbohydrate * factor;
        energy += other.energy * factor;
        for (int i = 0; i < nutrients.size(); ++i)
            nutrients[i] += other.nutrients[i] * factor;
    }
};

struct CardRow {
    QString ingredient;
    double gross = 0, net = 0;
    bool dish = false;
};

struct Card {
    QString number, name, category, processing, technology;
    QList<CardRow> rows;
};

struct EaterType {
    QString part, shortName, name, age, code, share;
    QString diet;   // the diet the type keeps; empty for none
};

// What a diet excludes (act/diet_exclusions.tsv): products by name, every product of a norm key, dish classes.
struct DietExclusions {
    QSet<QString> products, normKeys, classes;
};

class PackageWriter {
public:
    // With a stay, the package of that stay's menu: its dishes at the stay's meals in the stay's portions,
    // made for the stay's share of the day.
    explicit PackageWriter(const QString& folder, const std::optional<StayMenu>& stay = std::nullopt) : m_folder(folder), m_stay(stay)
    {
        read();
        if (m_stay)
            for (const auto& [number, grams] : StayOutputs(m_folder, m_stay->key).asKeyValueRange())
                m_outputs.insert(number, grams);
        for (const StayMenu& stay : StayMenus(m_folder))
            if (stay.part != kKindergarten) {
                m_embeddedStays.append(stay);
                m_stayOutputs.insert(stay.key, StayOutputs(m_folder, stay.key));
            }
    }

    QList<ZipEntry> package(const QString& part) const
    {
        QList<ZipEntry> entries;
        entries.append({QStringLiteral("Продукты.xml"), productsFile()});
        const Table editions(m_folder, QStringLiteral("act/editions.tsv"));
        for (int i = 0; i < editions.size(); ++i)
            entries.append({editions.text(i, QStringLiteral("file")), legalActFile(editions.text(i, QStringLiteral("act")), part)});
        entries.append({QStringLiteral("Сборник технологических карт.xml"), collectionFile(part)});
        return entries;
    }

private:
    void read()
    {
        const Table products(m_folder, QStringLiteral("products/products.tsv"));
        for (int i = 0; i < products.size(); ++i) {
            Composition c;
            c.protein = products.number(i, QStringLiteral("protein"));
            c.fat = products.number(i, QStringLiteral("fat"));
            c.carbohydrate = products.number(i, QStringLiteral("carbohydrate"));
            c.energy = products.number(i, QStringLiteral("kcal"));
            for (int n = 0; n < kNutrients.size(); ++n)
                c.nutrients[n] = products.number(i, kNutrients[n]);
            const QString name = products.text(i, QStringLiteral("name"));
            if (m_products.contains(name))
                fail(QStringLiteral("products.tsv: продукт \"%1\" указан дважды").arg(name));
            m_products.insert(name, c);
            m_productNormKey.insert(name, products.text(i, QStringLiteral("norm_key")));
            m_productPrice.insert(name, products.number(i, QStringLiteral("price")));
            m_productUnit.insert(name, products.text(i, QStringLiteral("unit")));
            m_productOrder.append(name);
        }
        const Table units(m_folder, QStringLiteral("products/units.tsv"));
        for (int i = 0; i < units.size(); ++i)
            m_unitGrams.insert(units.text(i, QStringLiteral("ename")), units.number(i, QStringLiteral("koef")));
        const Table cards(m_folder, QStringLiteral("collection/cards.tsv"));
        for (int i = 0; i < cards.size(); ++i) {
            Card card{cards.text(i, QStringLiteral("number")),     cards.text(i, QStringLiteral("name")),
                      cards.text(i, QStringLiteral("category")),   cards.text(i, QStringLiteral("processing")),
                      cards.text(i, QStringLiteral("technology")), {}};
            m_cardIndex.insert(card.number, static_cast<int>(m_cards.size()));
            m_cardClass.insert(card.number, cards.text(i, QStringLiteral("portion")));
            m_cardByName.insert(card.name, card.number);
            m_cards.append(card);
        }
        const Table rows(m_folder, QStringLiteral("collection/card_rows.tsv"));
        for (int i = 0; i < rows.size(); ++i) {
            const QString number = rows.text(i, QStringLiteral("number"));
            if (!m_cardIndex.contains(number))
                fail(QStringLiteral("card_rows.tsv: нет карты %1").arg(number));
            CardRow row{rows.text(i, QStringLiteral("ingredient")), rows.number(i, QStringLiteral("gross")),
                        rows.number(i, QStringLiteral("net")), rows.number(i, QStringLiteral("dish")) != 0};
            if (row.dish ? !m_cardByName.contains(row.ingredient) : !m_products.contains(row.ingredient))
                fail(QStringLiteral("card_rows.tsv: карта %1 ссылается на неизвестное \"%2\"").arg(number, row.ingredient));
            m_cards[m_cardIndex.value(number)].rows.append(row);
        }
        const Table outputs(m_folder, QStringLiteral("collection/outputs.tsv"));
        for (int i = 0; i < outputs.size(); ++i) {
            QList<double> grams;
            for (const char* column : {"g_1_3", "g_3_7", "g_7_11", "g_12_18"})
                grams.append(outputs.number(i, QString::fromLatin1(column)));
            m_outputs.insert(outputs.text(i, QStringLiteral("number")), grams);
        }
        const Table types(m_folder, QStringLiteral("act/eater_types.tsv"));
        for (int i = 0; i < types.size(); ++i)
            m_eaterTypes.append({types.text(i, QStringLiteral("part")), types.text(i, QStringLiteral("shname")), types.text(i, QStringLiteral("ename")),
                                 types.text(i, QStringLiteral("age")), types.text(i, QStringLiteral("kod")), types.text(i, QStringLiteral("share")),
                                 types.text(i, QStringLiteral("diet"))});
        const Table exclusions(m_folder, QStringLiteral("act/diet_exclusions.tsv"));
        for (int i = 0; i < exclusions.size(); ++i) {
            DietExclusions& e = m_exclusions[exclusions.text(i, QStringLiteral("diet"))];
            const QString kind = exclusions.text(i, QStringLiteral("kind")), what = exclusions.text(i, QStringLiteral("what"));
            if (kind == QLatin1String("product"))
                e.products.insert(what);
            else if (kind == QLatin1String("norm_key"))
                e.normKeys.insert(what);
            else if (kind == QLatin1String("class"))
                e.classes.insert(what);
            else
                fail(QStringLiteral("diet_exclusions.tsv, строка %1: неизвестный вид «%2»").arg(i + 2).arg(kind));
        }
        for (const EaterType& t : m_eaterTypes)
            if (!t.diet.isEmpty() && !m_exclusions.contains(t.diet))
                fail(QStringLiteral("eater_types.tsv: для диеты «%1» нет исключений в diet_exclusions.tsv").arg(t.diet));
        // Each dish a diet excludes has its substitute, served on the same day and meal to the diet's types alone.
        const Table substitutes(m_folder, QStringLiteral("menus/diet_substitutes.tsv"));
        for (int i = 0; i < substitutes.size(); ++i) {
            const QString diet = substitutes.text(i, QStringLiteral("diet")), card = substitutes.text(i, QStringLiteral("card")),
                          substitute = substitutes.text(i, QStringLiteral("substitute"));
            if (!m_cardIndex.contains(card) || !m_cardIndex.contains(substitute))
                fail(QStringLiteral("diet_substitutes.tsv, строка %1: нет карты %2 или %3").arg(i + 2).arg(card, substitute));
            m_substitutes.insert({diet, card}, substitute);
            m_substituteDiets[substitute].insert(diet);
        }
        const Table collection(m_folder, QStringLiteral("collection/collection.tsv"));
        for (int i = 0; i < collection.size(); ++i)
            m_collection.insert(collection.text(i, QStringLiteral("key")), collection.text(i, QStringLiteral("value")));
        const Table meals(m_folder, QStringLiteral("products/meals.tsv"));
        for (int i = 0; i < meals.size(); ++i)
            m_mealTimes.insert(meals.text(i, QStringLiteral("ename")), meals.text(i, QStringLiteral("time")));
        const Table kinds(m_folder, QStringLiteral("collection/row_kinds.tsv"));
        for (int i = 0; i < kinds.size(); ++i)
            m_rowKinds.insert(kinds.text(i, QStringLiteral("ingredient")), kinds.text(i, QStringLiteral("kind")));
        const Table losses(m_folder, QStringLiteral("collection/vitamin_losses.tsv"));
        for (int i = 0; i < losses.size(); ++i) {
            QHash<QString, double> percent;
            for (const QString& n : kNutrients)
                if (losses.header().contains(n))
                    percent.insert(n, losses.number(i, n));
            m_losses.insert({losses.text(i, QStringLiteral("processing")), losses.text(i, QStringLiteral("kind"))}, percent);
        }
    }

    // The composition per 100 g of a dish: each row's net grams of its product or nested dish; the vitamins
    // of the card's own products less the card's cooking losses (a nested dish carries its own).
    Composition cardComposition(const QString& number, int depth = 0) const
    {
        if (depth > 20)
            fail(QStringLiteral("карта %1 вложена сама в себя").arg(number));
        Composition own, nested;
        for (const CardRow& row : m_cards[m_cardIndex.value(number)].rows) {
            if (row.dish)
                nested.addScaled(cardComposition(m_cardByName.value(row.ingredient), depth + 1), row.net / 100);
            else
                own.addScaled(m_products.value(row.ingredient), row.net / 100);
        }
        const QHash<QString, double> losses = cardLosses(number);
        for (int n = 0; n < kNutrients.size(); ++n)
            own.nutrients[n] *= (100 - losses.value(kNutrients[n])) / 100;
        own.addScaled(nested, 1);
        return own;
    }

    // The kind of a card's own products for the tables of cooking losses: meat (meat, poultry, offal),
    // fish, animal (milk, sour-milk products, curd, cheese, eggs, butter making up at least half of the
    // rows other than water), else plant.
    QString cardKind(const QString& number) const
    {
        static const QSet<QString> meat = {QStringLiteral("meat"), QStringLiteral("poultry"), QStringLiteral("offal")};
        static const QSet<QString> animal = {QStringLiteral("milk"),   QStringLiteral("kefir"), QStringLiteral("tvorog"), QStringLiteral("smetana"),
                                             QStringLiteral("cheese"), QStringLiteral("egg"),   QStringLiteral("butter")};
        double animalNet = 0, otherNet = 0;
        bool fish = false;
        for (const CardRow& row : m_cards[m_cardIndex.value(number)].rows) {
            if (row.dish || m_rowKinds.value(row.ingredient) == QLatin1String("water"))
                continue;
            const QString key = m_productNormKey.value(row.ingredient);
            if (meat.contains(key))
                return QStringLiteral("meat");
            fish = fish || key == QLatin1String("fish");
            (animal.contains(key) ? animalNet : otherNet) += row.net;
        }
        if (fish)
            return QStringLiteral("fish");
        return animalNet > 0 && animalNet >= otherNet ? QStringLiteral("animal") : QStringLiteral("plant");
    }

    // The cooking losses of a card's vitamins, per cent, by its processing and the kind of its products
    // (collection/vitamin_losses.tsv); none for a card made without heat.
    QHash<QString, double> cardLosses(const QString& number) const
    {
        const Card& card = m_cards[m_cardIndex.value(number)];
        if (card.processing == QStringLiteral("Без тепловой обработки"))
            return {};
        const auto found = m_losses.constFind({card.processing, cardKind(number)});
        if (found == m_losses.cend())
            fail(QStringLiteral("vitamin_losses.tsv: нет потерь для обработки «%1» и вида %2 (карта %3)").arg(card.processing, cardKind(number), number));
        return *found;
    }

    // The planned cost of 100 g of a dish as the program reckons it: each product row's gross grams at
    // the product's planned price per gram, each nested dish's net grams at its own cost per gram.
    double cardCost(const QString& number, int depth = 0) const
    {
        if (depth > 20)
            fail(QStringLiteral("карта %1 вложена сама в себя").arg(number));
        double sum = 0;
        for (const CardRow& row : m_cards[m_cardIndex.value(number)].rows) {
            if (row.dish) {
                sum += row.net * round2(cardCost(m_cardByName.value(row.ingredient), depth + 1)) / 100;
                continue;
            }
            const double grams = m_unitGrams.value(m_productUnit.value(row.ingredient));
            if (grams <= 0)
                fail(QStringLiteral("products.tsv: у продукта \"%1\" нет единицы измерения с весом").arg(row.ingredient));
            sum += row.gross * m_productPrice.value(row.ingredient) / grams;
        }
        return sum;
    }

    // True when the diet excludes the card: a product of its rows or of a nested dish, or its dish class.
    bool excludedBy(const QString& diet, const QString& number, int depth = 0) const
    {
        if (depth > 20)
            fail(QStringLiteral("карта %1 вложена сама в себя").arg(number));
        const DietExclusions& e = m_exclusions[diet];
        const Card& card = m_cards[m_cardIndex.value(number)];
        if (e.classes.contains(m_cardClass.value(number)))
            return true;
        for (const CardRow& row : card.rows) {
            if (row.dish ? excludedBy(diet, m_cardByName.value(row.ingredient), depth + 1)
                         : e.products.contains(row.ingredient) || e.normKeys.contains(m_productNormKey.value(row.ingredient)))
                return true;
        }
        return false;
    }

    // The output an eater type takes of a card: its age's, but none of a dish its diet excludes, and none of a
    // diet's substitute dish unless it keeps that diet.
    double outputFor(const EaterType& t, const QString& number) const
    {
        if (!t.diet.isEmpty() && excludedBy(t.diet, number))
            return 0;
        if (const auto diets = m_substituteDiets.constFind(number); diets != m_substituteDiets.cend() && !diets->contains(t.diet))
            return 0;
        // A regime with a menu of its own takes that menu's portions of its dishes.
        if (const StayMenu* stay = ownStay(t))
            if (const auto own = m_stayOutputs.value(stay->key).constFind(number); own != m_stayOutputs.value(stay->key).cend())
                return own->at(kAges.indexOf(t.age));
        return m_outputs.value(number).at(kAges.indexOf(t.age));
    }

    QList<EaterType> eaterTypesOf(const QString& part) const
    {
        QList<EaterType> result;
        for (const EaterType& t : m_eaterTypes)
            if (t.part == part)
                result.append(t);
        return result;
    }

    // The ready menu is made for the eater types whose regime covers the share of the day it serves. A school
    // regime of another share (one shift, the second shift, the after-school group until 14:00) is served by the
    // menu of its own share in the same package (menus/stays.tsv): the dishes of its meals in its own portions,
    // which its eater types, being its own, can take.
    const StayMenu* ownStay(const EaterType& t) const
    {
        if (t.share.isEmpty() || t.share == menuShare(t.part))
            return nullptr;
        for (const StayMenu& stay : m_embeddedStays)
            if (stay.part == t.part && QString::number(stay.share) == t.share)
                return &stay;
        return nullptr;
    }
    bool servedByMenu(const EaterType& t) const { return t.share.isEmpty() || t.share == menuShare(t.part) || ownStay(t); }
    QString menuTypeNameFor(const EaterType& t) const
    {
        const StayMenu* stay = ownStay(t);
        return stay ? stayMenuTypeName(*stay) : menuTypeName(t.part);
    }
    QString menuShareFor(const EaterType& t) const
    {
        const StayMenu* stay = ownStay(t);
        return stay ? QString::number(stay->share) : menuShare(t.part);
    }
    QString stayMenuTypeName(const StayMenu& stay) const { return menuTypeName(stay.part) + QStringLiteral(" (") + stay.key + QLatin1Char(')'); }

    QString menuTypeName(const QString& part) const
    {
        return m_collection.value(part == kKindergarten ? QStringLiteral("menu_type_kindergarten") : QStringLiteral("menu_type_school"));
    }

    // The share of the day the part's menu covers, written with its menu types.
    QString menuShare(const QString& part) const
    {
        if (m_stay && m_stay->part == part)
            return QString::number(m_stay->share);
        const QString share = m_collection.value(part == kKindergarten ? QStringLiteral("menu_share_kindergarten") : QStringLiteral("menu_share_school"));
        if (share.isEmpty())
            fail(QStringLiteral("collection.tsv: нет доли суток меню части %1").arg(part));
        return share;
    }

    QByteArray productsFile() const
    {
        pugi::xml_document document;
        pugi::xml_node root = document.append_child("entities");
        const Table vitamins(m_folder, QStringLiteral("products/vitamins.tsv"));
        pugi::xml_node section = add(root, "vitamins");
        for (int i = 0; i < vitamins.size(); ++i) {
            pugi::xml_node v = add(section, "vitamin");
            add(v, "vname", vitamins.text(i, QStringLiteral("vname")));
            add(v, "shname", vitamins.text(i, QStringLiteral("shname")));
            add(v, "ispCard", vitamins.text(i, QStringLiteral("ispCard")));
        }
        const Table units(m_folder, QStringLiteral("products/units.tsv"));
        section = add(root, "ed_izmers");
        for (int i = 0; i < units.size(); ++i) {
            pugi::xml_node u = add(section, "ed_izmer");
            add(u, "ename", units.text(i, QStringLiteral("ename")));
            add(u, "koef", units.number(i, QStringLiteral("koef")));
        }
        section = add(root, "eatings");
        const Table meals(m_folder, QStringLiteral("products/meals.tsv"));
        for (int i = 0; i < meals.size(); ++i) {
            pugi::xml_node m = add(section, "eating");
            add(m, "ename", meals.text(i, QStringLiteral("ename")));
            add(m, "time", meals.text(i, QStringLiteral("time")));
        }
        section = add(root, "type_culinarys");
        const Table processing(m_folder, QStringLiteral("products/processing.tsv"));
        for (int i = 0; i < processing.size(); ++i)
            add(add(section, "type_culinary"), "cname", processing.text(i, QStringLiteral("cname")));

        QMultiMap<QString, int> losses;
        const Table seasonal(m_folder, QStringLiteral("products/seasonal_losses.tsv"));
        for (int i = 0; i < seasonal.size(); ++i)
            losses.insert(seasonal.text(i, QStringLiteral("product")), i);
        const Table products(m_folder, QStringLiteral("products/products.tsv"));
        section = add(root, "products");
        for (int i = 0; i < products.size(); ++i) {
            const QString name = products.text(i, QStringLiteral("name"));
            pugi::xml_node p = add(section, "product");
            add(p, "pname", name);
            add(p, "fat", products.number(i, QStringLiteral("fat")));
            add(p, "protein", products.number(i, QStringLiteral("protein")));
            add(p, "carbohyd", products.number(i, QStringLiteral("carbohydrate")));
            add(p, "calories", products.number(i, QStringLiteral("kcal")));
            add(p, "time_storage", products.number(i, QStringLiteral("time_storage")));
            add(p, "time_period", products.number(i, QStringLiteral("time_period")));
            add(p, "perishable", products.text(i, QStringLiteral("perishable")));
            add(p, "schif", QStringLiteral("%1").arg(i + 1, 4, 10, QLatin1Char('0')));
            add(p, "plpris", products.number(i, QStringLiteral("price")));
            add(p, "rule_okr", products.number(i, QStringLiteral("rule")));
            add(p, "procNe", products.number(i, QStringLiteral("waste")));
            add(p, "ename", products.text(i, QStringLiteral("unit")));
            add(add(p, "products_group"), "pname", products.text(i, QStringLiteral("group")));
            pugi::xml_node list = add(p, "vitamin_quantitys");
            for (const QString& n : kNutrients) {
                pugi::xml_node q = add(list, "vitamin_quantity");
                add(q, "shname", n);
                add(q, "quantity", products.number(i, n));
            }
            QList<int> periods = losses.values(name);
            std::sort(periods.begin(), periods.end());
            if (!periods.isEmpty()) {
                pugi::xml_node s = add(p, "sezons");
                for (int r : periods) {
                    pugi::xml_node period = add(s, "sezon");
                    // Months are counted from 0 (January) in the package.
                    add(period, "day_n", seasonal.number(r, QStringLiteral("from_day")));
                    add(period, "mes_n", seasonal.number(r, QStringLiteral("from_month")) - 1);
                    add(period, "day_o", seasonal.number(r, QStringLiteral("to_day")));
                    add(period, "mes_o", seasonal.number(r, QStringLiteral("to_month")) - 1);
                    add(period, "proz", seasonal.number(r, QStringLiteral("percent")));
                }
            }
        }
        return serialise(document);
    }

    QByteArray legalActFile(const QString& act, const QString& part) const
    {
        pugi::xml_document document;
        pugi::xml_node root = document.append_child("entities");
        add(root, "sanpin", act);

        const Table replacements(m_folder, QStringLiteral("act/replacements.tsv"));
        pugi::xml_node section = add(root, "replaces");
        for (int i = 0; i < replacements.size(); ++i) {
            pugi::xml_node r = add(section, "replace");
            add(r, "pname", replacements.text(i, QStringLiteral("product")));
            add(r, "pname_replace", replacements.text(i, QStringLiteral("substitute")));
            add(r, "pr_weight", replacements.number(i, QStringLiteral("product_g")));
            add(r, "repl_weight", replacements.number(i, QStringLiteral("substitute_g")));
        }

        const Table needs(m_folder, QStringLiteral("act/needs.tsv"));
        const Table volumes(m_folder, QStringLiteral("act/dish_volumes.tsv"));
        const Table sets(m_folder, QStringLiteral("act/food_sets.tsv"));
        const bool kindergarten = part == kKindergarten;
        for (const EaterType& t : eaterTypesOf(part)) {
            const int age = static_cast<int>(kAges.indexOf(t.age));
            if (age < 0)
                fail(QStringLiteral("eater_types.tsv: неизвестный возраст %1").arg(t.age));
            pugi::xml_node e = add(root, "type_eating");
            add(e, "shname", t.shortName);
            add(e, "ename", t.name);
            // Only the eater types the ready menu serves are put on allowance: the others wait for a menu of their own.
            add(e, "status", servedByMenu(t) ? QStringLiteral("True") : QStringLiteral("False"));
            add(e, "pes", QStringLiteral("False"));
            add(e, "kod", t.code);
            // A school eater type carries the share of the day its own regime covers.
            if (!t.share.isEmpty())
                add(e, "sumdolpotr", t.share);
            if (servedByMenu(t)) {
                pugi::xml_node menu = add(e, "type_menu");
                add(menu, "tname", menuTypeNameFor(t));
                add(menu, "status", QStringLiteral("2"));
                add(menu, "sumdolpotr", menuShareFor(t));
                add(menu, "sezon", QStringLiteral("1"));
            }

            for (int i = 0; i < needs.size(); ++i) {
                if (needs.text(i, QStringLiteral("age")) != t.age)
                    continue;
                pugi::xml_node f = add(add(e, "fnorms"), "fnorm");
                add(f, "nfat", needs.number(i, QStringLiteral("fat")));
                add(f, "nprotein", needs.number(i, QStringLiteral("protein")));
                add(f, "ncarbohyd", needs.number(i, QStringLiteral("carbohydrate")));
                add(f, "ncalories", needs.number(i, QStringLiteral("kcal")));
                pugi::xml_node vits = add(f, "fnorms_vits");
                for (const QString& n : kNutrients) {
                    pugi::xml_node v = add(vits, "fnorms_vit");
                    add(v, "kol", needs.number(i, n));
                    add(v, "shname", n);
                }
            }
            pugi::xml_node dishVolumes = add(e, "sobbluds");
            for (int i = 0; i < volumes.size(); ++i) {
                if (volumes.text(i, QStringLiteral("age")) != t.age)
                    continue;
                pugi::xml_node s = add(dishVolumes, "sobblud");
                add(s, "objemmin", volumes.number(i, QStringLiteral("min")));
                const double max = volumes.number(i, QStringLiteral("max"));
                add(s, "objemmax", max == volumes.number(i, QStringLiteral("min")) ? QString(QLatin1String("")) : decimal(max));
                add(s, "ename", volumes.text(i, QStringLiteral("meal")));
            }
            // Every product of a norm group is listed under the group with the group's norm.
            pugi::xml_node norms = add(e, "normss");
            const QString groupColumn = kindergarten ? QStringLiteral("kindergarten_group") : QStringLiteral("school_group");
            static const char* const normColumns[] = {"g_1_3", "g_3_7", "g_7_11", "g_12_18"};
            for (int i = 0; i < sets.size(); ++i) {
                const QString group = sets.text(i, groupColumn);
                if (group.isEmpty())
                    continue;
                const QString key = sets.text(i, QStringLiteral("norm_key"));
                for (const QString& product : m_productOrder) {
                    if (m_productNormKey.value(product) != key)
                        continue;
                    pugi::xml_node n = add(norms, "norm_row");
                    add(n, "gname", group);
                    add(n, "pname", product);
                    add(n, "norm", groupNorm(sets, group, groupColumn, QString::fromLatin1(normColumns[age])));
                }
            }
        }

        const Table distribution(m_folder, QStringLiteral("act/distribution.tsv"));
        section = add(root, "rasps_calls");
        for (int i = 0; i < distribution.size(); ++i) {
            if (distribution.text(i, QStringLiteral("kind")) != part)
                continue;
            pugi::xml_node r = add(section, "rasps_call");
            pugi::xml_node meal = add(r, "eating");
            const QString mealName = distribution.text(i, QStringLiteral("meal"));
            add(meal, "ename", mealName);
            add(meal, "time", m_mealTimes.value(mealName));
            const double low = distribution.number(i, QStringLiteral("min")), high = distribution.number(i, QStringLiteral("max"));
            add(r, "status", low == high ? QStringLiteral("false") : QStringLiteral("true"));
            add(r, "shname", part);
            add(r, "proz1", low);
            add(r, "proz2", high);
        }

        const Table used(m_folder, QStringLiteral("act/calc_vitamins.tsv"));
        section = add(root, "vitamins");
        for (int i = 0; i < used.size(); ++i) {
            pugi::xml_node v = add(section, "vitamin");
            add(v, "vname", used.text(i, QStringLiteral("vname")));
            add(v, "used", used.text(i, QStringLiteral("used")));
        }
        return serialise(document);
    }

    // A group named on several lines of the food sets (milk and sour-milk products in the
    // kindergarten table) has one norm: the first line's.
    static double groupNorm(const Table& sets, const QString& group, const QString& groupColumn, const QString& normColumn)
    {
        for (int i = 0; i < sets.size(); ++i)
            if (sets.text(i, groupColumn) == group)
                return sets.number(i, normColumn);
        return 0;
    }

    QByteArray collectionFile(const QString& part) const
    {
        pugi::xml_document document;
        pugi::xml_node root = document.append_child("entities");
        add(root, "sbornik", m_collection.value(QStringLiteral("name")));
        const QList<EaterType> types = eaterTypesOf(part);
        // Each eater type once per season, so that both seasons' menu types exist for the cycle menus.
        for (const char* season : {"1", "2"}) {
            for (const EaterType& t : types) {
                pugi::xml_node e = add(root, "type_eating");
                add(e, "shname", t.shortName);
                add(e, "ename", t.name);
                add(e, "status", servedByMenu(t) ? QStringLiteral("1") : QStringLiteral("0"));
                add(e, "pes", QStringLiteral("0"));
                add(e, "kod", t.code);
                if (!servedByMenu(t))
                    continue;
                pugi::xml_node menu = add(e, "type_menu");
                add(menu, "tname", menuTypeNameFor(t));
                add(menu, "sezon", QString::fromLatin1(season));
                add(menu, "status", QStringLiteral("2"));
                add(menu, "sumdolpotr", menuShareFor(t));
            }
        }
        const QString collectionName = m_collection.value(QStringLiteral("name"));
        const QString collectionShort = m_collection.value(QStringLiteral("short_name"));
        for (const Card& card : m_cards) {
            pugi::xml_node r = add(root, "recipe");
            add(r, "name", card.name);
            add(r, "number", card.number);
            // The collection is ours: a card's number in it is its recipe number.
            add(r, "numrec", card.number);
            add(r, "type", card.category);
            add(r, "sub-type", card.processing);
            pugi::xml_node author = add(r, "author");
            add(author, "namev", collectionName);
            add(author, "namesh", collectionShort);
            const QList<double> grams = m_outputs.value(card.number);
            if (grams.size() != 4)
                fail(QStringLiteral("outputs.tsv: нет выходов карты %1").arg(card.number));
            for (const EaterType& t : types) {
                pugi::xml_node w = add(r, "weight");
                add(w, "type", t.shortName);
                add(w, "period", QStringLiteral("0"));
                add(w, "output1", outputFor(t, card.number));
                add(w, "output2", QStringLiteral("0"));
                add(w, "output3", QStringLiteral("0"));
            }
            add(r, "instructions", card.technology);
            const double cost = round2(cardCost(card.number));
            if (cost <= 0)
                fail(QStringLiteral("карта %1: плановая стоимость не рассчитана (нет цен продуктов)").arg(card.number));
            add(r, "cost", cost);
            add(r, "orgocen", QStringLiteral("Внешний вид, консистенция, цвет, вкус и запах свойственны блюду; посторонних привкусов и запахов нет."));
            const Composition c = cardComposition(card.number);
            pugi::xml_node nutrition = add(r, "nutrition");
            add(nutrition, "fat", round2(c.fat));
            add(nutrition, "protein", round2(c.protein));
            add(nutrition, "carbohyd", round2(c.carbohydrate));
            add(nutrition, "calories", round2(c.energy));
            for (int n = 0; n < kNutrients.size(); ++n)
                add(nutrition, kNutrients[n].toLatin1().constData(), singleDecimal(c.nutrients[n]));
            // Each vitamin with the card's cooking loss, which the program's recalculation takes off again.
            const QHash<QString, double> losses = cardLosses(card.number);
            pugi::xml_node vitamins = add(r, "vitamins");
            for (int n = 0; n < kNutrients.size(); ++n) {
                pugi::xml_node v = add(vitamins, "vitamin");
                add(v, "shname", kNutrients[n]);
                pugi::xml_node stored = add(v, "stored");
                add(stored, "kol", singleDecimal(c.nutrients[n]));
                add(stored, "kolpr", losses.value(kNutrients[n]));
            }
            for (const CardRow& row : card.rows) {
                pugi::xml_node g = add(r, "ingredient");
                add(g, "name", row.ingredient);
                add(g, "isCard", row.dish ? QStringLiteral("1") : QStringLiteral("0"));
                add(g, "isComment", QStringLiteral("0"));
                add(g, "isVariant", QStringLiteral("0"));
                if (row.dish)
                    add(g, "Vloj_Number", m_cardByName.value(row.ingredient));
                add(g, "brutto", row.gross);
                add(g, "netto", row.net);
                add(g, "brutto2", QStringLiteral("0"));
                add(g, "netto2", QStringLiteral("0"));
                add(g, "vih_kol", QStringLiteral("0"));
            }
        }
        pugi::xml_node plans = add(root, "plans");
        // The diets the part's menus serve, and the substitutes already placed on a day and meal.
        QSet<QString> diets;
        for (const EaterType& t : types)
            if (!t.diet.isEmpty() && servedByMenu(t))
                diets.insert(t.diet);
        QSet<QString> placed;   // season, day, meal, substitute
        // A stay's package serves the stay's menu.
        for (const CycleMenuLine& line : CycleMenuLines(m_folder, part, m_stay && m_stay->part == part ? &*m_stay : nullptr)) {
            const QString number = line.card;
            if (!m_cardIndex.contains(number))
                fail(QStringLiteral("menus.tsv, %1, %2, %3: нет карты %4").arg(line.season, line.day, line.meal, number));
            QStringList served = {number};
            for (const QString& diet : diets) {
                if (!excludedBy(diet, number))
                    continue;
                const QString substitute = m_substitutes.value({diet, number});
                if (substitute.isEmpty())
                    fail(QStringLiteral("menus.tsv, %1, %2: карта %3 исключена диетой «%4», а замены ей в diet_substitutes.tsv нет").arg(line.season, line.day, number, diet));
                const QString key = QStringList{line.season, line.day, line.meal, substitute}.join(QLatin1Char('|'));
                if (!placed.contains(key)) {
                    placed.insert(key);
                    served << substitute;
                }
            }
            for (const QString& dish : served)
                planLine(plans, menuTypeName(part), line, dish);
        }
        // The menus of the part's regimes of another share of the day; no diet type keeps those regimes.
        for (const StayMenu& stay : m_embeddedStays)
            if (stay.part == part)
                for (const CycleMenuLine& line : CycleMenuLines(m_folder, part, &stay))
                    planLine(plans, stayMenuTypeName(stay), line, line.card);
        // What a stay's menu cannot bring within its band travels with the menu, each with its reason, so that
        // the analyses of the user's file can say why a group stays outside.
        pugi::xml_node notes = add(root, "planNotes");
        if (m_stay && m_stay->part == part)
            planNotes(notes, menuTypeName(part), *m_stay);
        for (const StayMenu& stay : m_embeddedStays)
            if (stay.part == part)
                planNotes(notes, stayMenuTypeName(stay), stay);
        if (!m_stay || m_stay->part != part)
            actNotes(notes, part);
        return serialise(document);
    }

    // The groups the part's full-day menu may leave outside their band (act/groups_outside.tsv), for each
    // season its menu has: a group named without a diet for every eater type of the menu, a diet's for each
    // eater type of the menu that keeps the diet, by its short name. Then the figures of a day the menu
    // holds outside their rule for an age (act/nutrients_held.tsv), each for the eater types of that age
    // (and of its diet, where it names one).
    void actNotes(pugi::xml_node notes, const QString& part) const
    {
        QStringList seasons;
        for (const CycleMenuLine& line : CycleMenuLines(m_folder, part))
            if (!seasons.contains(line.season))
                seasons << line.season;
        const auto write = [&](const QStringList& eaterTypes, const QString& group, const QString& reason) {
            for (const QString& season : seasons)
                for (const QString& eaterType : eaterTypes) {
                    pugi::xml_node note = add(notes, "planNote");
                    add(note, "type_menu_Name", menuTypeName(part) + QStringLiteral(" Сезон: ") + season);
                    if (!eaterType.isEmpty())
                        add(note, "type_eating", eaterType);
                    add(note, "group", group);
                    add(note, "reason", reason);
                }
        };
        // The short names of the eater types the full-day menu serves with the diet (any, with none named) and age (any, with none).
        const auto served = [&](const QString& diet, const QString& age) {
            QStringList names;
            for (const EaterType& t : eaterTypesOf(part))
                if (servedByMenu(t) && !ownStay(t) && (diet.isEmpty() || t.diet == diet) && (age.isEmpty() || t.age == age))
                    names << t.shortName;
            return names;
        };
        const Table outside(m_folder, QStringLiteral("act/groups_outside.tsv"));
        for (int i = 0; i < outside.size(); ++i) {
            if (outside.text(i, QStringLiteral("part")) != part)
                continue;
            const QString reason = outside.text(i, QStringLiteral("reason"));
            const QString diet = outside.header().contains(QStringLiteral("diet")) ? outside.text(i, QStringLiteral("diet")) : QString();
            if (reason.isEmpty())
                fail(QStringLiteral("groups_outside.tsv, строка %1: не названа причина").arg(i + 2));
            const QStringList eaterTypes = diet.isEmpty() ? QStringList{QString()} : served(diet, QString());
            if (eaterTypes.isEmpty())
                fail(QStringLiteral("groups_outside.tsv, строка %1: меню части %2 не обслуживает ни одного типа с диетой «%3»").arg(i + 2).arg(part, diet));
            write(eaterTypes, outside.text(i, QStringLiteral("group")), reason);
        }
        // The figures as the distribution names them.
        const QHash<QString, QString> figures = {{QStringLiteral("kcal"), QStringLiteral("энергия")},
                                                 {QStringLiteral("protein"), QStringLiteral("белки")},
                                                 {QStringLiteral("fat"), QStringLiteral("жиры")},
                                                 {QStringLiteral("carbohydrate"), QStringLiteral("углеводы")}};
        const Table held(m_folder, QStringLiteral("act/nutrients_held.tsv"));
        for (int i = 0; i < held.size(); ++i) {
            if (held.text(i, QStringLiteral("part")) != part)
                continue;
            const QString figure = figures.value(held.text(i, QStringLiteral("nutrient"))), reason = held.text(i, QStringLiteral("reason"));
            const QString diet = held.header().contains(QStringLiteral("diet")) ? held.text(i, QStringLiteral("diet")) : QString();
            const QStringList eaterTypes = served(diet, held.text(i, QStringLiteral("age")));
            if (figure.isEmpty() || reason.isEmpty() || eaterTypes.isEmpty())
                fail(QStringLiteral("nutrients_held.tsv, строка %1: нет показателя, причины или типа питающихся, которого меню части %2 обслуживает")
                         .arg(i + 2)
                         .arg(part));
            write(eaterTypes, figure, reason);
        }
    }

    // The groups and figures the stay's menu leaves outside their band: each reason with the season's menu type
    // it names and, where it names an age, for each eater type of that age the stay's menu serves (by its short
    // name); a reason of no season or age with every season's menu type, for every eater type of the menu.
    void planNotes(pugi::xml_node notes, const QString& menuType, const StayMenu& stay) const
    {
        QStringList seasons;
        for (const CycleMenuLine& line : CycleMenuLines(m_folder, stay.part, &stay))
            if (!seasons.contains(line.season))
                seasons << line.season;
        // The eater types the stay's menu serves: a kindergarten stay's package serves the part's, a school
        // regime's menu the types of its share.
        QList<EaterType> served;
        for (const EaterType& t : eaterTypesOf(stay.part))
            if (m_stay && m_stay->key == stay.key ? servedByMenu(t) && !ownStay(t) : ownStay(t) == &stay)
                served << t;
        for (const StayGroupOutside& g : StayGroupsOutside(m_folder)) {
            if (g.stay != stay.key)
                continue;
            if (!g.season.isEmpty() && !seasons.contains(g.season))
                fail(QStringLiteral("stay_groups_outside.tsv: у меню режима «%1» нет сезона %2").arg(stay.key, g.season));
            QStringList eaterTypes;
            for (const EaterType& t : served)
                if (g.age.isEmpty() || t.age == g.age)
                    eaterTypes << (g.age.isEmpty() ? QString() : t.shortName);
            eaterTypes.removeDuplicates();
            if (eaterTypes.isEmpty())
                fail(QStringLiteral("stay_groups_outside.tsv: меню режима «%1» не обслуживает ни одного типа %2 лет").arg(stay.key, g.age));
            for (const QString& season : seasons)
                if (g.season.isEmpty() || g.season == season)
                    for (const QString& eaterType : eaterTypes) {
                        pugi::xml_node note = add(notes, "planNote");
                        add(note, "type_menu_Name", menuType + QStringLiteral(" Сезон: ") + season);
                        if (!eaterType.isEmpty())
                            add(note, "type_eating", eaterType);
                        add(note, "group", g.group);
                        add(note, "reason", g.reason);
                    }
        }
    }

    // One line of a cycle menu: the dish on the day and meal of a line of the menus.
    void planLine(pugi::xml_node plans, const QString& menuType, const CycleMenuLine& at, const QString& number) const
    {
        {
            const Card& card = m_cards[m_cardIndex.value(number)];
            pugi::xml_node line = add(plans, "planStr");
            add(line, "type_menu_Name", menuType + QStringLiteral(" Сезон: ") + at.season);
            add(add(line, "day"), "dname", at.day);
            pugi::xml_node meal = add(line, "eating");
            const QString mealName = at.meal;
            add(meal, "ename", mealName);
            add(meal, "time", m_mealTimes.value(mealName));
            add(add(line, "type_meal"), "tname", card.category);
            pugi::xml_node cards = add(line, "cards");
            add(cards, "cname", card.name);
            add(cards, "number", card.number);
        }
    }

    QString m_folder;
    std::optional<StayMenu> m_stay;
    QList<StayMenu> m_embeddedStays;   // the school regimes with a menu of their own in the part's package
    QHash<QString, QHash<QString, QList<double>>> m_stayOutputs;   // by stay: its portions by card
    QHash<QString, Composition> m_products;
    QHash<QString, QString> m_productNormKey;
    QHash<QString, double> m_productPrice;      // roubles per unit
    QHash<QString, QString> m_productUnit;
    QHash<QString, double> m_unitGrams;         // grams in one unit
    QStringList m_productOrder;
    QList<Card> m_cards;
    QHash<QString, int> m_cardIndex;
    QHash<QString, QString> m_cardByName;
    QHash<QString, QList<double>> m_outputs;   // by card number: grams for 1-3, 3-7, 7-11, 12-18 years
    QList<EaterType> m_eaterTypes;
    QHash<QString, DietExclusions> m_exclusions;            // by diet
    QHash<QPair<QString, QString>, QString> m_substitutes;  // (diet, card): its substitute
    QHash<QString, QSet<QString>> m_substituteDiets;        // substitute card: the diets it is served to
    QHash<QString, QString> m_cardClass;                    // card number: its dish class
    QHash<QString, QString> m_collection;
    QHash<QString, QString> m_mealTimes;
    QHash<QString, QString> m_rowKinds;   // product: its row kind, where not its norm key (water)
    QHash<QPair<QString, QString>, QHash<QString, double>> m_losses;   // (processing, kind): per cent by vitamin
};

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    // The solving modes print what they could not meet; a fault ends with code 1.
    const auto solve = [](const std::function<QStringList()>& solver) {
        try {
            const QStringList faults = solver();
            for (const QString& f : faults)
                std::fprintf(stderr, "makepackages: %s\n", f.toUtf8().constData());
            return faults.isEmpty() ? 0 : 1;
        } catch (const std::exception& e) {
            std::fprintf(stderr, "makepackages: %s\n", e.what());
            return 1;
        }
    };
    if ((args.size() == 3 && args[1] == QLatin1String("--solve")) || (args.size() == 4 && args[1] == QLatin1String("--solve") && args[2] == QLatin1String("--anew")))
        return solve([&] { return SolveReferenceData(args.last(), args.size() == 4); });
    // The study modes print their report a line at a time.
    const auto report = [](QStringList (*study)(const QString&), const QString& folder) {
        try {
            for (const QString& line : study(folder))
                std::printf("%s\n", line.toUtf8().constData());
            return 0;
        } catch (const std::exception& e) {
            std::fprintf(stderr, "makepackages: %s\n", e.what());
            return 1;
        }
    };
    if (args.size() == 3 && args[1] == QLatin1String("--solve-stays"))
        return solve([&] { return SolveStayMenus(args[2]); });
    // The stays' reasons told again as their menus stand, the menus untouched; a named figure now within its rule
    // is said (its reason kept) for the table to be looked at.
    if (args.size() == 3 && args[1] == QLatin1String("--reason-stays"))
        return solve([&] {
            QStringList within;
            const QStringList faults = ReasonStayMenus(args[2], &within);
            for (const QString& line : within)
                std::fprintf(stderr, "makepackages: %s\n", line.toUtf8().constData());
            return faults;
        });
    if (args.size() == 3 && args[1] == QLatin1String("--least-protein"))
        return report(LeastProtein, args[2]);
    if (args.size() == 3 && args[1] == QLatin1String("--least-protein-menus"))
        return report(LeastProteinMenus, args[2]);
    if (args.size() != 3) {
        std::fprintf(stderr, "usage: makepackages DATA_FOLDER EXAMPLES_FOLDER | makepackages --solve [--anew] DATA_FOLDER | makepackages --least-protein DATA_FOLDER | makepackages --least-protein-menus DATA_FOLDER | makepackages --solve-stays DATA_FOLDER | makepackages --reason-stays DATA_FOLDER\n");
        return 2;
    }
    try {
        // The tables are written by the solver; a package is made only from tables that keep every rule.
        if (const QStringList faults = CheckReferenceData(args[1]); !faults.isEmpty()) {
            for (const QString& f : faults)
                std::fprintf(stderr, "makepackages: %s\n", f.toUtf8().constData());
            std::fprintf(stderr, "makepackages: таблицы data/reference не выдерживают правил (%lld); решите их заново: makepackages --solve "
                                 "DATA_FOLDER\n",
                         static_cast<long long>(faults.size()));
            return 1;
        }
        const PackageWriter writer(args[1]);
        const QString packageName = QStringLiteral("Корвел 2026.zip");
        for (const QString& part : {kKindergarten, kSchool}) {
            const QString folder = QDir(args[2]).filePath(part);
            if (!QDir().mkpath(folder))
                fail(QStringLiteral("не удалось создать папку %1").arg(folder));
            QString error;
            if (!ZipArchive::write(QDir(folder).filePath(packageName), writer.package(part), &error))
                fail(error);
        }
        // Each stay of another share of the day has a package of its own beside its part's, named by the stay.
        for (const StayMenu& stay : StayMenus(args[1])) {
            if (stay.part != kKindergarten)
                continue;
            const QString folder = QDir(args[2]).filePath(stay.part + QStringLiteral("/") + kStayFolder);
            if (!QDir().mkpath(folder))
                fail(QStringLiteral("не удалось создать папку %1").arg(folder));
            QString error;
            if (!ZipArchive::write(QDir(folder).filePath(StayPackageName(packageName, stay.key)), PackageWriter(args[1], stay).package(stay.part), &error))
                fail(error);
        }
    } catch (const std::exception& e) {
        std::fprintf(stderr, "makepackages: %s\n", e.what());
        return 1;
    }
    return 0;
}
