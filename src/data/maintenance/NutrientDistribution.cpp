#include "data/maintenance/NutrientDistribution.h"

#include "data/common/AppState.h"
#include "data/common/DbAccess.h"
#include "platform/core/Settings.h"
#include "platform/db/Database.h"

namespace {

// Kindergarten: exact shares (oldest legal act) and intervals, for four, five and six meals.
const char* const kKinderFourExact = "0'Завтрак'0'20'0'0'Завтрак 2'0'5'0'0'Обед'0'35'0'0'Полдник'0'15'0";
const char* const kKinderFourInterval = "0'Завтрак'-1'20'25'0'Завтрак 2'0'5'0'0'Обед'-1'30'35'0'Полдник'-1'10'15";
const char* const kKinderFiveExact =
    "0'Завтрак'0'20'0'0'Завтрак 2'0'5'0'0'Обед'0'35'0'0'Полдник'0'15'0'0'Ужин'0'20'0";
const char* const kKinderFiveInterval =
    "0'Завтрак'-1'20'25'0'Завтрак 2'0'5'0'0'Обед'-1'30'35'0'Полдник'-1'10'15'0'Ужин'-1'20'25";
const char* const kKinderSix =
    "0'Завтрак'-1'20'25'0'Завтрак 2'0'5'0'0'Обед'-1'30'35'0'Полдник'-1'10'15'0'Ужин'-1'20'25'0'Ужин 2'0'5'0";
// School: the oldest legal act, and the later ones.
const char* const kSchoolOldest = "1'Завтрак'1'20'25'1'Завтрак 2'0'10'0'1'Обед'1'30'35'1'Полдник'0'10'0'1'Ужин'1'25'30";
const char* const kSchoolLater = "1'Завтрак'1'20'30'1'Обед'1'35'40'1'Полдник'1'10'15'1'Ужин'1'20'30";

QString g_text;
QStringList g_fieldNames;

const QString kMealField = QStringLiteral("id_eating");

QVariant findMealId(db::Database& database, const QString& mealName)
{
    std::unique_ptr<db::Recordset> rs;
    QVariant id;
    try {
        rs = database.openRecordset(QStringLiteral("select * from eating where ucase(ename)=?;"), db::RecordsetType::Dynaset,
                                    {mealName.toUpper()});

        if (!rs->eof())
            id = rs->value(QStringLiteral("id"));
    } catch (...) {
    }
    CloseRecordset(rs);
    return id;
}

} // namespace

void SetDefaultNutrientDistribution(bool school)
{
    const AppState& state = appState();
    const char* text = "";
    if (school) {
        text = state.newSanpinSch != 0 ? kSchoolLater : kSchoolOldest;
    } else {
        switch (state.regimeVariant) {
        case 0:
        case 3: text = state.newSanpin == 0 ? kKinderFourExact : kKinderFourInterval; break;
        case 1:
        case 4: text = state.newSanpin == 0 ? kKinderFiveExact : kKinderFiveInterval; break;
        case 2: text = kKinderSix; break;
        default: break;
        }
    }
    g_text = QString::fromUtf8(text);
    g_fieldNames = QStringList{QStringLiteral("vidTipDovl"), kMealField, QStringLiteral("status"),
                               QStringLiteral("proz1"), QStringLiteral("proz2")};
}

const QString& NutrientDistributionText()
{
    return g_text;
}

void WriteNutrientDistribution(db::Database* database)
{
    if (!database || g_fieldNames.size() != 5)
        return;
    const QStringList values = g_text.split(QLatin1Char('\''));
    std::unique_ptr<db::Recordset> meals;
    std::unique_ptr<db::Recordset> rows;
    try {
        meals = database->openRecordset(QStringLiteral("select * from eating;"));
        if (meals->eof()) {
            CloseRecordset(meals);
            return;
        }
        rows = database->openRecordset(QStringLiteral("select * from RASPS_CALL"));
    } catch (...) {
        CloseRecordset(meals);
        CloseRecordset(rows);
        return;
    }
    const int rowCount = int(values.size()) / 5;
    for (int r = 0; r < rowCount; ++r) {
        try {
            rows->addNew();
        } catch (...) {
            continue;
        }
        for (int k = 0; k < 5; ++k) {
            const QString& value = values.at(r * 5 + k);
            if (value.isEmpty())
                continue;
            try {
                if (g_fieldNames.at(k) == kMealField) {
                    const QVariant id = findMealId(*database, value);
                    if (!id.isNull())
                        rows->setValue(kMealField, id);
                } else {
                    rows->setValue(g_fieldNames.at(k), value);
                }
            } catch (...) {
                // A value that cannot be stored leaves its field empty.
            }
        }
        try {
            rows->update();
        } catch (...) {
            try {
                rows->cancelUpdate();
            } catch (...) {
            }
        }
    }
    CloseRecordset(rows);
    CloseRecordset(meals);
}

void WriteNutrientDistribution()
{
    WriteNutrientDistribution(currentDatabase());
}

void FillNutrientDistributionIfEmpty(db::Database* database)
{
    if (!database)
        return;
    std::unique_ptr<db::Recordset> rs = database->openRecordset(QStringLiteral("select * from RASPS_CALL"));
    if (!rs->eof())
        rs->moveLast();
    const int count = rs->recordCount();
    if (count == 0) {
        // The regime code comes from the setting, whatever was chosen before.
        bool ok = false;
        const int regime = GetSetting(QStringLiteral("Settings"), QStringLiteral("vr"), QStringLiteral("1")).trimmed().toInt(&ok);
        appState().regimeVariant = ok ? regime : -1;
        SetDefaultNutrientDistribution(false);
        WriteNutrientDistribution(database);
        SetDefaultNutrientDistribution(true);
        WriteNutrientDistribution(database);
    }
    CloseRecordset(rs);
}

void FillNutrientDistributionIfEmpty()
{
    FillNutrientDistributionIfEmpty(currentDatabase());
}
