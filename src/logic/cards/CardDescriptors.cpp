#include "logic/cards/CardDescriptors.h"

#include "data/common/DbAccess.h"
#include "data/common/ListCatalogue.h"
#include "nutrition/NutritionState.h"
#include "nutrition/VitaminLists.h"
#include "platform/db/Database.h"
#include "platform/db/Recordset.h"

QString MainCurrencyShortName()
{
    return DbLookupValue(QStringLiteral("select * from valuta where status=-1"), QStringLiteral("shnamev")).toString();
}

FieldDescriptors TechCardGeneralFields(const QString& currency)
{
    // caption, width, control, field, size or list, locked, number format, check
    return {
        Field(QStringLiteral("Общая информация:"), 2, FieldHeading, QString(), 0, 0, 0, 0),
        Field(QStringLiteral("Категория блюда"), 2, FieldList, QStringLiteral("id_type_meal"), ListDishCategories, 0, 0, 1),
        Field(QStringLiteral("Номер"), 2, FieldText, QStringLiteral("number"), 10, 0, 0, 1),
        Field(QStringLiteral("Номер рецептуры"), 2, FieldText, QStringLiteral("numrec"), 50, 0, 0, 0),
        Field(QStringLiteral("Наименование"), 2, FieldText, QStringLiteral("cname"), 255, 0, 0, 2),
        Field(QStringLiteral("Технология приготовления"), 2, FieldNote, QStringLiteral("description"), 0, 0, 0, 0),
        Field(QStringLiteral("Вид обработки"), 2, FieldList, QStringLiteral("id_type_culinary"), ListProcessingTypes, 0, 0, 1),
        Field(QStringLiteral("Сборник рецептур"), 2, FieldList, QStringLiteral("id_receptur"), ListCollectionShortNames, 0, 0, 1),
        Field(QStringLiteral("План. стоимость, ") + currency, 2, FieldText, QStringLiteral("cost"), 0, 0, NumberFraction, 0),
        Field(QStringLiteral("Органолептическая оценка:"), 2, FieldHeading, QString(), 0, 0, 0, 0),
        Field(QString(), 2, FieldNote, QStringLiteral("orgOc"), 0, 0, 0, 0),
        Field(QStringLiteral("Вес-брутто и вес-нетто указан на 100 г:"), 2, FieldHeading, QString(), 0, 0, 0, 0),
    };
}

FieldDescriptors ProductGeneralFields(const QString& currency)
{
    return {
        Field(QStringLiteral("Группа продуктов"), 2, FieldList, QStringLiteral("id_product_group"), ListProductGroups, 0, 0, 1),
        Field(QStringLiteral("Наименование"), 2, FieldText, QStringLiteral("pname"), 255, 0, 0, 2),
        Field(QStringLiteral("Ед.изм."), 2, FieldList, QStringLiteral("id_ed_izmer"), ListUnits, 0, 0, 1),
        Field(QStringLiteral("Шифр продукта"), 2, FieldText, QStringLiteral("schif"), 0, 0, 0, 0),
        Field(QStringLiteral("Срок хранения"), 2, FieldText, QStringLiteral("time_storage"), 0, 0, NumberWhole, 1),
        Field(QStringLiteral("Период срока хранения"), 2, FieldList, QStringLiteral("time_period"), ListShelfLifeUnits, 0, 0, 1),
        Field(QStringLiteral("Округлять до"), 2, FieldList, QStringLiteral("rule_okr"), ListRoundingPrecision, 0, 0, 1),
        Field(QStringLiteral("% несъедобной части"), 2, FieldText, QStringLiteral("procNe"), 0, 0, NumberFraction, 0),
        Field(QStringLiteral("Плановая цена, ") + currency + QStringLiteral(" за единицу измерения"), 2, FieldText,
              QStringLiteral("plpris"), 0, 0, NumberFraction, 0),
        Field(QStringLiteral("Процент НДС, %"), 2, FieldText, QStringLiteral("P_NDS"), 0, 0, NumberFraction, 0),
        // The journal of perishable food lists the batches of the products marked so.
        Field(QStringLiteral("Скоропортящийся (в журнал бракеража)"), 2, FieldCheck, QStringLiteral("perishable"), 0, 0, 0, 0),
    };
}

CompositionEntries BuildCompositionEntries(bool allVitamins)
{
    CompositionEntries entries = {
        {QStringLiteral("Белки, г"), QStringLiteral("protein"), 1},
        {QStringLiteral("Жиры, г"), QStringLiteral("fat"), 1},
        {QStringLiteral("Углеводы, г"), QStringLiteral("carbohyd"), 1},
        {QStringLiteral("Калорий, ккал"), QStringLiteral("calories"), 0},
    };
    BuildVitaminColumnLists(true, false, allVitamins);
    const NutritionState& n = nutritionState();
    if (n.vitaminFields.isEmpty())
        return entries;
    const QStringList captions = n.vitaminCaptions.split(QLatin1Char('/'));
    const QStringList fields = n.vitaminFields.split(QLatin1Char('/'));
    for (int i = 0; i < fields.size(); ++i)
        entries.push_back({captions.value(i), fields[i], 0});
    return entries;
}

int FieldIndexByCaption(const FieldDescriptors& fields, const QString& caption)
{
    const QString wanted = caption.toUpper();
    for (int i = 0; i < fields.size(); ++i)
        if (fields[i].caption.toUpper() == wanted)
            return i;
    return -1;
}

long long VitaminIdByShortName(const QString& shortName)
{
    const QVariant id = DbLookupValue(QStringLiteral("select * from vitamin where shname=?;"), QStringLiteral("id"), {shortName});
    return id.toLongLong();
}

void ReplaceShownVitaminRows(db::Database& db, const QString& table, const QString& ownerField, long long ownerId,
                             const CompositionEntries& entries,
                             const std::function<void(int entry, db::Recordset& row)>& fill,
                             const std::function<bool(int entry, const db::Recordset& current)>& unchanged)
{
    for (int i = 0; i < entries.size(); ++i) {
        const CompositionEntry& e = entries[i];
        if (!e.isVitamin())
            continue;
        const long long vitaminId = VitaminIdByShortName(e.vitaminShortName());
        if (vitaminId == 0)
            continue;
        const db::SqlParams owned{ownerId, vitaminId};
        if (unchanged) {
            auto current = db.openRecordset(QStringLiteral("select * from %1 where %2=? and id_vitamin=?;").arg(table, ownerField),
                                            db::RecordsetType::Snapshot, owned);
            if (!current->eof() && current->recordCount() == 1 && unchanged(i, *current))
                continue;
        }
        db.execute(QStringLiteral("DELETE * from %1 where %2=? and id_vitamin=?;").arg(table, ownerField), owned);
        auto rs = db.openRecordset(table);
        rs->addNew();
        rs->setValue(QStringLiteral("id_vitamin"), vitaminId);
        rs->setValue(ownerField, ownerId);
        fill(i, *rs);
        rs->update();
    }
}
