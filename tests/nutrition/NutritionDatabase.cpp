/*
 * Sets up the emptied test database and notes the length of the action log, so that newLogLines
 * can return what was appended afterwards.
 */
#include "NutritionDatabase.h"

#include "platform/core/Folders.h"

#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>

NutritionDatabase::NutritionDatabase()
    : TemplateDatabase(1, {"vitamin", "products", "ed_izmer", "sezon", "card_recipes", "recipes", "output", "card_vitamin",
                           "vitamin_quantity", "type_eating", "eating", "type_meal", "days", "plan_menu", "fnorms",
                           "fnorms_vit", "storage", "receipt", "plstoim", "sobblud"})
{
    // A log that does not exist yet has size 0, so reading will start at its beginning.
    m_logStart = QFileInfo(Folders::dataFile(QStringLiteral("logger"))).size();
}

QStringList NutritionDatabase::newLogLines() const
{
    QFile log(Folders::dataFile(QStringLiteral("logger")));
    if (!log.open(QIODevice::ReadOnly))
        return {};
    log.seek(m_logStart);
    return QString::fromUtf8(log.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}
