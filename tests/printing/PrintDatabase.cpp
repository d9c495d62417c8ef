/*
 * Fills a template database with the few rows a print test needs. The writers that return a number
 * hand back the new row's key, which the test passes on: unit and group keys go into a product,
 * and product, unit and vitamin keys into batches and contents. Referenced rows therefore have to
 * be inserted first. Columns a test does not choose get fixed values, which keeps printed results
 * predictable.
 */
#include "PrintDatabase.h"

#include "platform/db/Database.h"
#include "platform/db/Recordset.h"

// Units (ed_izmer) and the organisation row (inf) are not in this list, so unit() adds to whatever
// units the template holds.
PrintDatabase::PrintDatabase()
    : TemplateDatabase(2, {QStringLiteral("products"), QStringLiteral("product_group"), QStringLiteral("vitamin"),
                           QStringLiteral("vitamin_quantity"), QStringLiteral("SEZON"), QStringLiteral("SOBBLUD"),
                           QStringLiteral("storage"), QStringLiteral("spisanie"), QStringLiteral("spisanie_point")})
{
}

long long PrintDatabase::group(const QString& name)
{
    return insert(QStringLiteral("product_group"), {{"pname", name}}).toLongLong();
}

long long PrintDatabase::unit(const QString& name)
{
    return insert(QStringLiteral("ed_izmer"), {{"ename", name}, {"koef", 1000}}).toLongLong();
}

// Only the name, the links and the rounding rule vary; expected nutrient figures can rely on the
// constants below.
long long PrintDatabase::product(const QString& name, long long unit, long long group, int ruleOkr)
{
    return insert(QStringLiteral("products"), {{"pname", name},
                                               {"id_ed_izmer", unit},
                                               {"id_product_group", group},
                                               {"protein", 2.5},
                                               {"fat", 3.2},
                                               {"carbohyd", 4.7},
                                               {"calories", 58},
                                               {"time_storage", 2},
                                               {"time_period", 2},
                                               {"rule_okr", ruleOkr},
                                               {"procne", 0},
                                               {"plpris", 80},
                                               {"trueVit", 0},
                                               {"trueLak", -1}})
        .toLongLong();
}

// One name fills both the full and the short column. Yes is stored as -1, not 1.
long long PrintDatabase::vitamin(const QString& shortName, bool inCalculations)
{
    return insert(QStringLiteral("vitamin"), {{"vname", shortName}, {"shname", shortName}, {"ispCard", inCalculations ? -1 : 0}})
        .toLongLong();
}

// The quantity is a QVariant, so a test can also store a null.
void PrintDatabase::content(long long product, long long vitamin, const QVariant& quantity)
{
    insert(QStringLiteral("vitamin_quantity"), {{"id_product", product}, {"id_vitamin", vitamin}, {"quantity", quantity}});
}

long long PrintDatabase::batch(long long product, long long unit, double cost)
{
    return insert(QStringLiteral("storage"), {{"id_product", product}, {"id_ed_izmer", unit}, {"cost", cost}, {"IDSS", 1}}).toLongLong();
}

void PrintDatabase::organisation(const QVariant& name, const QVariant& surname, const QVariant& firstName, const QVariant& patronymic)
{
    auto rs = database().openRecordset(QStringLiteral("inf"), db::RecordsetType::Dynaset);
    // Edits the existing row if there is one, so repeated calls replace the organisation instead
    // of adding a second.
    if (rs->eof())
        rs->addNew();
    else
        rs->edit();
    rs->setValue(QStringLiteral("naim"), name);
    rs->setValue(QStringLiteral("famdir"), surname);
    rs->setValue(QStringLiteral("imdir"), firstName);
    rs->setValue(QStringLiteral("otchdir"), patronymic);
    // The values set above reach the table only with this call.
    rs->update();
}
