#include "logic/exchange/TechCardExchange.h"

#include "dialogs/FileChoosers.h"

#include "data/common/AppState.h"
#include "data/common/DbAccess.h"
#include "data/common/FailedAction.h"
#include "data/common/OfficeHelpers.h"
#include "logic/exchange/TechCardImport.h"
#include "platform/core/Messages.h"
#include "platform/core/StatusReporter.h"
#include "platform/core/SavedFileMessage.h"
#include "platform/db/Database.h"
#include "platform/db/DbError.h"
#include "platform/db/JetValue.h"
#include "platform/db/Recordset.h"
#include "platform/xml/XmlDocument.h"
#include "platform/db/StoredValue.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QRegularExpression>
#include <QSaveFile>
#include <QSet>

#include <pugixml.hpp>

namespace {

// A stored number as the reader takes it back: a point as the decimal mark, no exponent, the fewest
// decimals that give the stored value again (for a single-precision column, the same single value).
QString exactText(double v)
{
    const bool single = v == double(float(v));
    for (int decimals = 0; decimals <= 17; ++decimals) {
        const QString s = QString::number(v, 'f', decimals);
        const double back = s.toDouble();
        if (back == v || (single && float(back) == float(v)))
            return s == QLatin1String("-0") ? QStringLiteral("0") : s;
    }
    return QString::number(v, 'f', 17);
}

using db::stored::text;
using db::stored::number;

bool flagOf(const QVariant& value) { return db::stored::number(value) != 0; }

pugi::xml_node add(pugi::xml_node parent, const char* name, const QString& text)
{
    pugi::xml_node node = parent.append_child(name);
    node.text().set(text.toUtf8().constData());
    return node;
}
pugi::xml_node addNumber(pugi::xml_node parent, const char* name, const QVariant& value) { return add(parent, name, exactText(number(value))); }

// A short name the file can carry as an element name: a letter or "_" first, then letters, digits,
// "_", "-" and ".".
bool usableElementName(const QString& name)
{
    static const QRegularExpression pattern(QStringLiteral("^[\\p{L}_][\\p{L}\\p{N}_.\\-]*$"));
    return pattern.match(name).hasMatch() && !name.startsWith(QLatin1String("xml"), Qt::CaseInsensitive);
}

using Row = QHash<QString, QVariant>;

QList<Row> rowsOf(db::Database& database, const QString& sql, const db::SqlParams& params)
{
    QList<Row> rows;
    auto rs = database.openRecordset(sql, db::RecordsetType::Snapshot, params);
    const QStringList names = rs->fieldNames();
    for (; !rs->eof(); rs->moveNext()) {
        Row row;
        for (int i = 0; i < names.size(); ++i)
            row.insert(names[i].toLower(), rs->value(i));
        rows.append(row);
    }
    return rows;
}

Row rowOf(db::Database& database, const QString& sql, const db::SqlParams& params)
{
    const QList<Row> rows = rowsOf(database, sql, params);
    return rows.isEmpty() ? Row() : rows.front();
}

// A stored row's key as the statements look it up.
long long keyOf(const QVariant& value) { return value.toLongLong(); }

// Every column of a stored row the file does not carry in its own elements, under `name`, one element
// per column in the order of the names: a number as the reader takes it back, a date in ISO form, a
// Null as an empty element marked null="1". The receiving database stores each in its own column.
void storedColumns(pugi::xml_node parent, const char* name, const Row& row, const QSet<QString>& carriedElsewhere)
{
    pugi::xml_node stored = parent.append_child(name);
    QStringList columns = row.keys();
    columns.sort();
    for (const QString& column : columns) {
        if (carriedElsewhere.contains(column))
            continue;
        const QVariant v = row.value(column);
        pugi::xml_node node = stored.append_child(column.toUtf8().constData());
        if (v.isNull() || !v.isValid())
            node.append_attribute("null").set_value("1");
        else if (v.typeId() == QMetaType::QString)
            node.text().set(v.toString().toUtf8().constData());
        else if (v.typeId() == QMetaType::QDate || v.typeId() == QMetaType::QDateTime)
            node.text().set(v.toDateTime().toString(Qt::ISODate).toUtf8().constData());
        else if (v.typeId() == QMetaType::Bool)
            node.text().set(v.toBool() ? "-1" : "0");
        else
            node.text().set(exactText(v.toDouble()).toUtf8().constData());
    }
}

class CardWriter {
public:
    CardWriter(db::Database& database, pugi::xml_node root) : m_database(database), m_root(root) {}

    // Writes the card after the dishes nested in it; each card once.
    void write(long long card, int depth = 0)
    {
        if (m_written.contains(card) || depth > 50)
            return;
        const Row c = rowOf(m_database, QStringLiteral("SELECT * FROM card_recipes WHERE id = ?"), {card});
        if (c.isEmpty())
            return;
        const QList<Row> rows = rowsOf(m_database, QStringLiteral("SELECT * FROM recipes WHERE id_card_recipes = ? ORDER BY id"), {card});
        for (const Row& r : rows)
            if (flagOf(r.value(QStringLiteral("iscard"))) && !flagOf(r.value(QStringLiteral("iscomment"))))
                write(r.value(QStringLiteral("id_product")).toLongLong(), depth + 1);
        if (m_written.contains(card))
            return;
        m_written.insert(card);

        pugi::xml_node recipe = m_root.append_child("recipe");
        add(recipe, "name", text(c.value(QStringLiteral("cname"))));
        add(recipe, "number", text(c.value(QStringLiteral("number"))));
        if (const QString numrec = text(c.value(QStringLiteral("numrec"))); !numrec.isEmpty())
            add(recipe, "numrec", numrec);
        add(recipe, "type", lookup("type_meal", "tname", c.value(QStringLiteral("id_type_meal"))));
        add(recipe, "sub-type", lookup("type_culinary", "cname", c.value(QStringLiteral("id_type_culinary"))));
        const Row collection = rowOf(m_database, QStringLiteral("SELECT * FROM receptur WHERE id = ?"), {keyOf(c.value(QStringLiteral("id_receptur")))});
        if (!collection.isEmpty()) {
            pugi::xml_node author = recipe.append_child("author");
            add(author, "namev", text(collection.value(QStringLiteral("namev"))));
            add(author, "namesh", text(collection.value(QStringLiteral("namesh"))));
        }
        for (const Row& o : rowsOf(m_database, QStringLiteral("SELECT output.*, type_eating.shname AS tshname FROM [output], type_eating WHERE "
                                                              "output.id_type_eating = type_eating.id AND id_card_recipe = ? ORDER BY output.id"), {card})) {
            pugi::xml_node weight = recipe.append_child("weight");
            add(weight, "type", text(o.value(QStringLiteral("tshname"))));
            add(weight, "period", QStringLiteral("0"));
            addNumber(weight, "output1", o.value(QStringLiteral("output1")));
            addNumber(weight, "output2", o.value(QStringLiteral("output2")));
            addNumber(weight, "output3", o.value(QStringLiteral("output3")));
        }
        add(recipe, "instructions", text(c.value(QStringLiteral("description"))));
        addNumber(recipe, "cost", c.value(QStringLiteral("cost")));
        add(recipe, "orgocen", text(c.value(QStringLiteral("orgoc"))));
        pugi::xml_node nutrition = recipe.append_child("nutrition");
        for (const char* f : {"fat", "protein", "carbohyd", "calories"})
            addNumber(nutrition, f, c.value(QString::fromLatin1(f)));
        for (const Row& v : rowsOf(m_database, QStringLiteral("SELECT CARD_VITAMIN.kol, vitamin.shname FROM CARD_VITAMIN, vitamin WHERE "
                                                              "CARD_VITAMIN.id_vitamin = vitamin.id AND id_card_recipes = ? ORDER BY IDcv"), {card})) {
            const QString name = text(v.value(QStringLiteral("shname")));
            if (!usableElementName(name)) {
                refuse(c, name);
                return;
            }
            addNumber(nutrition, name.toUtf8().constData(), v.value(QStringLiteral("kol")));
        }
        // What the elements above leave out: the heat losses, the composition as typed for the base
        // weight, the base weight and the rest of the card's columns; each vitamin row whole.
        storedColumns(recipe, "stored", c,
                      {QStringLiteral("id"), QStringLiteral("cname"), QStringLiteral("number"), QStringLiteral("numrec"),
                       QStringLiteral("id_type_meal"), QStringLiteral("id_type_culinary"), QStringLiteral("id_receptur"),
                       QStringLiteral("description"), QStringLiteral("orgoc")});
        pugi::xml_node vitamins = recipe.append_child("vitamins");
        for (const Row& v : rowsOf(m_database, QStringLiteral("SELECT CARD_VITAMIN.*, vitamin.shname AS vshname FROM CARD_VITAMIN, vitamin "
                                                              "WHERE CARD_VITAMIN.id_vitamin = vitamin.id AND id_card_recipes = ? ORDER BY IDcv"), {card})) {
            pugi::xml_node vitamin = vitamins.append_child("vitamin");
            add(vitamin, "shname", text(v.value(QStringLiteral("vshname"))));
            storedColumns(vitamin, "stored", v,
                          {QStringLiteral("idcv"), QStringLiteral("id_vitamin"), QStringLiteral("id_card_recipes"), QStringLiteral("vshname")});
        }
        for (const Row& r : rows)
            ingredient(recipe, r);
    }

    QString error;

private:
    QString lookup(const char* table, const char* column, const QVariant& key)
    {
        if (key.isNull() || key.toLongLong() <= 0)
            return QString();
        return text(rowOf(m_database, QStringLiteral("SELECT * FROM %1 WHERE id = ?").arg(QString::fromLatin1(table)), {keyOf(key)})
                          .value(QString::fromLatin1(column).toLower()));
    }

    void refuse(const Row& card, const QString& vitamin)
    {
        if (error.isEmpty())
            error = QStringLiteral("Технологическая карта \"%1\" не может быть выгружена: краткое наименование витамина \"%2\" не годится "
                                   "для файла XML (оно должно начинаться с буквы и состоять из букв, цифр, \"_\", \"-\" и \".\").")
                        .arg(text(card.value(QStringLiteral("cname"))), vitamin);
    }

    // The name (and for a dish its number and recipe number) of what a recipe row holds.
    struct Held {
        QString name, number, recipeNumber;
        bool dish = false;
    };
    Held held(const Row& row)
    {
        Held h;
        h.dish = flagOf(row.value(QStringLiteral("iscard")));
        if (h.dish) {
            const Row card = rowOf(m_database, QStringLiteral("SELECT * FROM card_recipes WHERE id = ?"), {keyOf(row.value(QStringLiteral("id_product")))});
            h.name = text(card.value(QStringLiteral("cname")));
            h.number = text(card.value(QStringLiteral("number")));
            h.recipeNumber = text(card.value(QStringLiteral("numrec")));
        } else {
            h.name = lookup("products", "pname", row.value(QStringLiteral("id_product")));
        }
        return h;
    }

    void ingredient(pugi::xml_node recipe, const Row& row)
    {
        pugi::xml_node g = recipe.append_child("ingredient");
        const bool comment = flagOf(row.value(QStringLiteral("iscomment")));
        const bool variant = !comment && flagOf(row.value(QStringLiteral("isvariant")));
        const Held what = comment ? Held() : held(row);
        add(g, "name", what.name);
        add(g, "isCard", what.dish ? QStringLiteral("1") : QStringLiteral("0"));
        add(g, "isComment", comment ? QStringLiteral("1") : QStringLiteral("0"));
        add(g, "isVariant", variant ? QStringLiteral("1") : QStringLiteral("0"));
        if (what.dish) {
            add(g, "Vloj_Number", what.number);
            if (!what.recipeNumber.isEmpty())
                add(g, "Vloj_Numrec", what.recipeNumber);
        }
        if (comment || variant) {
            const Row main = rowOf(m_database, QStringLiteral("SELECT * FROM recipes WHERE id = ?"), {keyOf(row.value(QStringLiteral("id_maincard")))});
            if (!main.isEmpty()) {
                const Held m = held(main);
                add(g, "MainCard", m.name);
                if (variant && m.dish) {
                    add(g, "MainCard_Number", m.number);
                    if (!m.recipeNumber.isEmpty())
                        add(g, "MainCard_Numrec", m.recipeNumber);
                }
            }
        }
        add(g, "comment", text(row.value(QStringLiteral("comment"))));
        for (const char* f : {"brutto", "netto", "brutto2", "netto2", "vih_kol"})
            addNumber(g, f, row.value(QString::fromLatin1(f).toLower()));
        storedColumns(g, "stored", row,
                      {QStringLiteral("id"), QStringLiteral("id_card_recipes"), QStringLiteral("id_product"), QStringLiteral("id_maincard"),
                       QStringLiteral("iscard"), QStringLiteral("iscomment"), QStringLiteral("isvariant"), QStringLiteral("comment"),
                       QStringLiteral("brutto"), QStringLiteral("netto"), QStringLiteral("brutto2"), QStringLiteral("netto2"),
                       QStringLiteral("vih_kol")});
        if (!comment && !what.dish && !what.name.isEmpty())
            product(g, row.value(QStringLiteral("id_product")));
    }

    // The product described in full, so that a database without it adds it as it is here.
    void product(pugi::xml_node ingredient, const QVariant& productId)
    {
        const Row p = rowOf(m_database, QStringLiteral("SELECT * FROM products WHERE id = ?"), {keyOf(productId)});
        if (p.isEmpty())
            return;
        pugi::xml_node node = ingredient.append_child("product");
        for (const char* f : {"fat", "protein", "carbohyd", "calories", "time_storage", "time_period"})
            addNumber(node, f, p.value(QString::fromLatin1(f).toLower()));
        add(node, "schif", text(p.value(QStringLiteral("schif"))).trimmed());
        addNumber(node, "plpris", p.value(QStringLiteral("plpris")));
        addNumber(node, "rule_okr", p.value(QStringLiteral("rule_okr")));
        addNumber(node, "procNe", p.value(QStringLiteral("procne")));
        // Marked perishable: its batches go into the journal of perishable food.
        add(node, "perishable", db::JetValue::toNumber(p.value(QStringLiteral("perishable"))).value_or(0) != 0 ? QStringLiteral("-1") : QStringLiteral("0"));
        const QString group = lookup("product_group", "pname", p.value(QStringLiteral("id_product_group")));
        if (!group.isEmpty())
            add(node, "product_group", group);
        const Row unit = rowOf(m_database, QStringLiteral("SELECT * FROM ed_izmer WHERE id = ?"), {keyOf(p.value(QStringLiteral("id_ed_izmer")))});
        if (!unit.isEmpty()) {
            pugi::xml_node u = node.append_child("ed_izmer");
            add(u, "ename", text(unit.value(QStringLiteral("ename"))));
            addNumber(u, "koef", unit.value(QStringLiteral("koef")));
        }
        for (const Row& v : rowsOf(m_database, QStringLiteral("SELECT vitamin_quantity.quantity, vitamin.shname FROM vitamin_quantity, vitamin "
                                                              "WHERE vitamin_quantity.id_vitamin = vitamin.id AND id_product = ? ORDER BY "
                                                              "vitamin_quantity.id"), {keyOf(productId)})) {
            const QString name = text(v.value(QStringLiteral("shname")));
            if (!usableElementName(name)) {
                if (error.isEmpty())
                    error = QStringLiteral("Продукт \"%1\" не может быть выгружен: краткое наименование витамина \"%2\" не годится для "
                                           "файла XML (оно должно начинаться с буквы и состоять из букв, цифр, \"_\", \"-\" и \".\").")
                                .arg(text(p.value(QStringLiteral("pname"))), name);
                continue;
            }
            addNumber(node, name.toUtf8().constData(), v.value(QStringLiteral("quantity")));
        }
        // The seasonal losses of the product, by which the card's gross weight changes with the month.
        for (const Row& period : rowsOf(m_database, QStringLiteral("SELECT * FROM SEZON WHERE id_PRODUCT = ? ORDER BY idSEZ"), {keyOf(productId)}))
            storedColumns(node, "sezon", period, {QStringLiteral("idsez"), QStringLiteral("id_product")});
    }

    db::Database& m_database;
    pugi::xml_node m_root;
    QSet<long long> m_written;
};

}  // namespace

QByteArray TechCardsXml(db::Database& database, const QList<long long>& cardIds, QString* error)
{
    pugi::xml_document document;
    pugi::xml_node root = document.append_child("entities");
    CardWriter writer(database, root);
    for (long long card : cardIds)
        writer.write(card);
    if (!writer.error.isEmpty()) {
        if (error)
            *error = writer.error;
        return QByteArray();
    }
    struct Writer : pugi::xml_writer {
        QByteArray bytes;
        void write(const void* data, size_t size) override { bytes.append(static_cast<const char*>(data), static_cast<qsizetype>(size)); }
    } out;
    document.save(out, " ", pugi::format_indent | pugi::format_no_declaration, pugi::encoding_utf8);
    return QByteArrayLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n") + out.bytes;
}

bool ExportTechCardsFile(db::Database& database, const QList<long long>& cardIds, const QString& path)
{
    QString error;
    QByteArray bytes;
    try {
        bytes = TechCardsXml(database, cardIds, &error);
    } catch (const db::DbError& e) {
        error = QStringLiteral("Технологические карты не выгружены: %1").arg(QString::fromUtf8(e.what()));
    }
    if (!error.isEmpty()) {
        Messages::warning(error);
        return false;
    }
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit()) {
        Messages::warning(QStringLiteral("Не удалось записать файл \"%1\": %2").arg(QDir::toNativeSeparators(path), file.errorString()));
        return false;
    }
    return true;
}

namespace {

// The eater types of the database each imported card has no output for, a line a card.
QStringList cardsWithoutOutputs(db::Database& database, const QList<CollectionRecipe>& recipes)
{
    QStringList lines;
    QList<long long> seen;
    for (const CollectionRecipe& r : recipes) {
        if (r.cardId <= 0 || seen.contains(r.cardId))
            continue;
        seen.append(r.cardId);
        QStringList types;
        auto rs = database.openRecordset(QStringLiteral("SELECT ename, shname FROM type_eating WHERE id NOT IN (SELECT id_type_eating FROM "
                                                        "output WHERE id_card_recipe = ? AND id_type_eating IS NOT NULL) ORDER BY id"),
                                         db::RecordsetType::Snapshot, {r.cardId});
        for (; !rs->eof(); rs->moveNext()) {
            const QString name = rs->value(0).toString().trimmed();
            types << (name.isEmpty() ? rs->value(1).toString().trimmed() : name);
        }
        if (types.isEmpty())
            continue;
        auto card = database.openRecordset(QStringLiteral("SELECT cname FROM card_recipes WHERE id = ?"),
                                           db::RecordsetType::Snapshot, {r.cardId});
        const QString name = card->eof() ? r.name : card->value(0).toString().trimmed();
        lines << QStringLiteral("«%1»: %2").arg(name, types.join(QStringLiteral(", ")));
    }
    return lines;
}

}  // namespace

TechCardFileImport ImportTechCardsFile(db::Database& database, const QString& path)
{
    TechCardFileImport result;
    const QString shown = QDir::toNativeSeparators(path);
    XmlDocument document;
    if (!document.load(path)) {
        Messages::warning(QStringLiteral("Файл \"%1\" не прочитан: %2 %3 Технологические карты не загружены.")
                              .arg(shown)
                              .arg(document.errorCode())
                              .arg(document.errorReason()));
        return result;
    }
    if (document.documentElement().nodeName() != QLatin1String("entities")) {
        Messages::warning(QStringLiteral("Файл \"%1\" не является файлом технологических карт. Технологические карты не загружены.").arg(shown));
        return result;
    }
    QStringList refusals;
    database.beginTrans();
    try {
        QList<CollectionRecipe> recipes = ReadCollectionRecipes(database, document);
        if (recipes.isEmpty()) {
            database.rollback();
            Messages::warning(QStringLiteral("В файле \"%1\" нет технологических карт.").arg(shown));
            return result;
        }
        const long long before = DbRecordCount(&database, QStringLiteral("SELECT id FROM card_recipes"));
        ImportRecipesInOrder(database, recipes, techCardImportQuestion());
        refusals = RecipeRefusals(recipes);
        result.added = static_cast<int>(DbRecordCount(&database, QStringLiteral("SELECT id FROM card_recipes")) - before);
        // A card the user chose not to write keeps no id and no refusal.
        for (const CollectionRecipe& r : recipes)
            if (r.cardId <= 0 && r.refusal.isEmpty())
                ++result.skipped;
        result.refused = static_cast<int>(refusals.size());
        result.known = static_cast<int>(recipes.size() - refusals.size()) - result.added - result.skipped;
        result.firstName = recipes.front().name;
        result.withoutOutputs = cardsWithoutOutputs(database, recipes);
        for (const CollectionRecipe& r : recipes) {
            if (r.cardId > 0 && !r.droppedOutputs.isEmpty()) {
                const QString card = DbLookupValue(&database, QStringLiteral("SELECT cname FROM card_recipes WHERE id = ?"),
                                                   QStringLiteral("cname"), {r.cardId}).toString().trimmed();
                for (const QString& type : r.droppedOutputs)
                    result.droppedOutputs << QStringLiteral("«%1» (карта «%2»)").arg(type, card.isEmpty() ? r.name : card);
            }
            if (r.addedProducts.isEmpty())
                continue;
            // The card as it was written (the user may have renamed it).
            const QString card = DbLookupValue(&database, QStringLiteral("SELECT cname FROM card_recipes WHERE id = ?"), QStringLiteral("cname"),
                                               {r.cardId}).toString().trimmed();
            for (const QString& product : r.addedProducts)
                result.addedProducts << QStringLiteral("«%1» (карта «%2»)").arg(product, card.isEmpty() ? r.name : card);
        }
        database.commitTrans();
    } catch (const std::exception& e) {
        try {
            database.rollback();
        } catch (...) {
        }
        if (!FailedAction::tellFileFailure(e))
            Messages::warning(QStringLiteral("Файл \"%1\" не был загружен: %2\nТехнологические карты остались без изменений.")
                                  .arg(shown, QString::fromUtf8(e.what())));
        return TechCardFileImport{};
    }
    result.imported = true;
    if (!refusals.isEmpty())
        Messages::warning(QStringLiteral("Из файла \"%1\" не загружены технологические карты с невозможными значениями: %2.\n")
                              .arg(shown)
                              .arg(refusals.size())
                          + refusals.join(QLatin1Char('\n')));
    return result;
}

TechCardQuestion& techCardImportQuestion()
{
    static TechCardQuestion question;
    return question;
}

std::function<QString(bool, const QString&)>& techCardFileChooser()
{
    static std::function<QString(bool, const QString&)> chooser = [](bool save, const QString& suggested) {
        const QString filter = QStringLiteral("Файлы XML (*.xml)");
        if (save)
            return ChooseFileToSave(QStringLiteral("Экспорт технологических карт в XML"),
                                    QDir(DocumentsFolder()).filePath(suggested), filter);
        return ChooseFileToOpen(QStringLiteral("Импорт технологической карты из XML"), DocumentsFolder(), filter);
    };
    return chooser;
}

void ExportTechCards(const QList<long long>& cardIds)
{
    db::Database* database = currentDatabase();
    if (!database)
        return;
    if (cardIds.isEmpty()) {
        Messages::info(QStringLiteral("Выберите технологические карты для экспорта."));
        return;
    }
    QString path = techCardFileChooser()(true, QStringLiteral("Технологические карты.xml"));
    if (path.isEmpty())
        return;
    if (!path.endsWith(QLatin1String(".xml"), Qt::CaseInsensitive))
        path += QStringLiteral(".xml");
    if (ExportTechCardsFile(*database, cardIds, path))
        SavedFileMessage::show(QStringLiteral("Технологические карты (%1) выгружены в файл \"%2\".")
                                    .arg(cardIds.size())
                                    .arg(QDir::toNativeSeparators(QFileInfo(path).absoluteFilePath())),
                                path);
}

bool ImportTechCardsFromChosenFile(TechCardFileImport* result)
{
    db::Database* database = currentDatabase();
    if (!database)
        return false;
    const QString path = techCardFileChooser()(false, QString());
    if (path.isEmpty())
        return false;
    const TechCardFileImport done = ImportTechCardsFile(*database, path);
    if (result)
        *result = done;
    // The import's "Пожалуйста, подождите!…" gives way to what it came to.
    StatusReporter::current().setStatusText(done.imported ? QStringLiteral("Загрузка технологических карт завершена.")
                                                          : QStringLiteral("Технологические карты не загружены."));
    if (!done.imported)
        return false;
    QString text = QStringLiteral("Загружено технологических карт: %1.").arg(done.added);
    if (done.known > 0)
        text += QStringLiteral(" Уже были в базе данных (добавлены только недостающие выходы): %1.").arg(done.known);
    if (done.skipped > 0)
        text += QStringLiteral(" Пропущено по выбору пользователя: %1.").arg(done.skipped);
    if (done.refused > 0)
        text += QStringLiteral(" Не загружено из-за невозможных значений: %1.").arg(done.refused);
    // A portion is never copied from another age: the user sets the outputs the file did not hold.
    if (!done.withoutOutputs.isEmpty())
        text += QStringLiteral("\nВ файле нет выходов для типов довольствующихся, укажите их в карте (\"Выходы\"):\n") +
                done.withoutOutputs.join(QLatin1Char('\n'));
    // An output is written only for an eater type the database has: one the file gives for another type
    // is named, so that the user adds the type and the output, or knows it is not there.
    if (!done.droppedOutputs.isEmpty())
        text += QStringLiteral("\nНе загружены выходы для типов довольствующихся, которых нет в базе данных (%1); добавьте тип в "
                               "справочник \"Типы довольствующихся\" и укажите выход в карте (\"Выходы\"):\n")
                    .arg(done.droppedOutputs.size()) +
                done.droppedOutputs.join(QLatin1Char('\n'));
    // A product is taken by its name; one the database holds under another name comes in as a new one,
    // which the user merges or renames in the reference book.
    if (!done.addedProducts.isEmpty())
        text += QStringLiteral("\nДобавлены продукты, которых нет в справочнике \"Продукты\" под тем же наименованием (%1); "
                               "проверьте их, если продукт уже есть под другим наименованием:\n")
                    .arg(done.addedProducts.size()) +
                done.addedProducts.join(QLatin1Char('\n'));
    Messages::info(text);
    return done.added > 0 || done.known > 0;
}
