#include "shell/PlanDayCreation.h"

#include "data/common/AppState.h"
#include "data/common/DbAccess.h"
#include "data/common/InstitutionParts.h"
#include "platform/core/Messages.h"
#include "platform/db/Database.h"
#include "platform/db/JetValue.h"

#include <cmath>

bool PlanDayCreation::parseDayCount(const QString& text, int& count)
{
    const std::optional<double> number = db::JetValue::textToNumber(text);
    if (!number || !std::isfinite(*number))
        return false;
    const double rounded = db::JetValue::roundHalfEven(*number);
    if (rounded < -32768 || rounded > 32767)
        return false;
    count = static_cast<int>(rounded);
    return true;
}

bool PlanDayCreation::run()
{
    db::Database* database = currentDatabase();
    if (!database)
        return true;
    if (DbRecordCount(database, QStringLiteral("select * from days")) > 0)
        return true;
    int dayCount = 0;

    const QString answer = Messages::input(
        QStringLiteral("Введите количество дней, на которое Вы будете составлять план-меню (например, для "
                       "10-дневного меню введите 10)."),
        Messages::appTitle(), QStringLiteral("10"));
    if (answer.isEmpty())
        return false;
    int typed = 0;
    if (!parseDayCount(answer, typed) || typed == 0) {
        if (Messages::show(QStringLiteral("Не введено количество дней! Открыть справочник плановых дней?"),
                           MsgIcon::Warning, MsgButtons::YesNo) != MsgAnswer::Yes)
            return false;
        dayCount = 0;
    } else {
        dayCount = typed;
    }

    if (dayCount > 0) {
        // The cycle is written as a whole or not at all.
        const long long menuTypeId = DatabaseFirstMenuType();
        try {
            database->beginTrans();
            auto rs = database->openRecordset(QStringLiteral("select * from days;"));
            for (int i = 1; i <= dayCount; ++i) {
                rs->addNew();
                rs->setValue(QStringLiteral("dname"), QStringLiteral("День %1").arg(i));
                rs->setValue(QStringLiteral("id_type_menu"), menuTypeId);
                rs->update();
            }
            CloseRecordset(rs);
            database->commitTrans();
        } catch (const std::exception&) {
            try {
                database->rollback();
            } catch (const std::exception&) {
            }
        }
    }
    return true;
}
