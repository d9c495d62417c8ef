/*
 * Asks the user whether a card's stored composition and planned cost should be recalculated, runs
 * the calculation on a yes, and reports failures. After a recipe change, the offer first checks a
 * user setting, then puts two independent questions: composition first, then cost. The other entry
 * point recalculates the composition of all cards or of the selected one, as the user chooses.
 * Both leave the composition itself to ComputeCardNutrients, which opens its own transaction and
 * hands back the exception. FailedAction::tellFileFailure gets that exception first, and its
 * result decides whether a general warning follows or a run over all cards stops.
 */
#include "nutrition/CardRecalculation.h"

#include "data/common/AppState.h"
#include "data/common/DbAccess.h"
#include "data/common/FailedAction.h"
#include "data/common/WindowCodes.h"
#include "nutrition/CalculationTransaction.h"
#include "nutrition/CardCost.h"
#include "nutrition/CardNutrients.h"
#include "platform/core/Messages.h"
#include "platform/core/Settings.h"
#include "platform/core/StatusReporter.h"
#include "platform/db/Database.h"
#include "platform/db/JetValue.h"
#include "platform/db/Recordset.h"

#include <vector>

namespace {

// True only for Yes; every other answer counts as a refusal, so nothing is calculated without
// consent.
bool askNo(const QString& text)
{
    return Messages::show(text, MsgIcon::Question, MsgButtons::YesNo, MsgAnswer::No) == MsgAnswer::Yes;
}

}  // namespace

// The offer is on unless the setting holds a number other than 1: blank text and text that gives
// no number both leave it on, "1" keeps it on, and "0" turns off the composition and cost
// questions together.
bool CardRecalculationOffered()
{
    const QString setting = GetSetting(QStringLiteral("User"), QStringLiteral("ispAvtRas"), QString()).trimmed();
    if (setting.isEmpty())
        return true;
    const auto number = db::JetValue::textToNumber(setting);
    return !number || *number == 1.0;
}

void OfferCardRecalculation(const QString& cardName, long long cardId, bool fillEditorFields)
{
    if (!CardRecalculationOffered())
        return;
    const QString q = QStringLiteral("\"");
    std::exception_ptr failure;
    // The order of the conditions matters: the calculation runs only after a yes, and
    // tellFileFailure is reached only when it returned false. `failure` may still be empty there,
    // since a missing database returns false without an exception.
    if (askNo(QStringLiteral("Вы изменили рецептуру. Пересчитать пищевую ценность технологической карты ") + q + cardName + q +
              QStringLiteral(" с учетом химического состава продуктов и ") + q + QStringLiteral("% несъедобной части") + q +
              QStringLiteral(" продукта из справочника ") + q + QStringLiteral("Продукты") + q + QStringLiteral(", а также с учетом ") + q +
              QStringLiteral("Потери при тепловой обработке, %") + q + QStringLiteral("?")) &&
        !ComputeCardNutrients(cardId, fillEditorFields, &failure) && !FailedAction::tellFileFailure(failure))
        // "Да" promised a recount: one that could not be made is said, never left as if it were done.
        Messages::warning(QStringLiteral("Пищевая ценность технологической карты ") + q + cardName + q +
                          QStringLiteral(" не пересчитана: база данных отказала в расчете. Карта хранит прежний состав; повторите "
                                         "расчет кнопкой \"Пересчитать\" в окне карты."));
    // Reached whatever the answer about composition was. Without a single product whose plpris is
    // non-zero, the cost question is not asked.
    if (DbRecordCount(QStringLiteral("select * from products where plpris<>0")) <= 0)
        return;
    if (!askNo(QStringLiteral("Вы изменили рецептуру, пересчитать стоимость технологической карты ") + q + cardName + q + QStringLiteral("?")))
        return;
    CalculationTransaction transaction(currentDatabase());
    StoreCardPlannedCost(cardId);
    if (!transaction.commit() && !FailedAction::tellFileFailure(transaction.failure()))
        Messages::warning(QStringLiteral("Стоимость технологической карты ") + q + cardName + q + QStringLiteral(" не пересчитана."));
}

bool RecalculateCardComposition(int windowCode, long long selectedCardId)
{
    if (windowCode != KindRecipes && windowCode != KindTechCards)
        return false;
    const MsgAnswer answer = Messages::show(QStringLiteral("Рассчитывать химический состав всех блюд? \"Да\" - все блюда, \"Нет\" - "
                                                           "выделенное блюдо, \"Отмена\" - не рассчитывать."),
                                            MsgIcon::Question, MsgButtons::YesNoCancel);
    if (answer == MsgAnswer::Yes) {
        // The ids are gathered before any calculation because each one rebuilds ccTable, and the
        // file refuses to drop a table while another statement is being read.
        std::vector<long long> cards;
        if (db::Database* database = currentDatabase()) {
            try {
                auto rs = database->openRecordset(QStringLiteral("select * from card_recipes"), db::RecordsetType::Snapshot);
                for (; !rs->eof(); rs->moveNext())
                    cards.push_back(rs->value(QStringLiteral("id")).toLongLong());
            } catch (...) {
            }
        }
        // One transaction over the whole run: the file is written once, not once per card. A card whose
        // calculation fails keeps its composition; a file that takes nothing more ends the run, undone.
        CalculationTransaction transaction(currentDatabase());
        int counter = 0;
        for (long long card : cards) {
            std::exception_ptr failure;
            if (!ComputeCardNutrients(card, false, &failure) && FailedAction::tellFileFailure(failure)) {
                StatusReporter::current().setStatusText(QStringLiteral("Расчет химического состава не выполнен"));
                // Leaving before the commit undoes the whole run: a file failure at the third card
                // also discards the results of the first two.
                return false;
            }
            ++counter;
            StatusReporter::current().setStatusText(QStringLiteral("Пересчитано %1 технологических карт").arg(counter));
        }
        if (!transaction.commit()) {
            if (!FailedAction::tellFileFailure(transaction.failure()))
                Messages::warning(QStringLiteral("Расчет химического состава не выполнен: база данных отказала в записи."));
            StatusReporter::current().setStatusText(QStringLiteral("Расчет химического состава не выполнен"));
            return false;
        }
    } else if (answer == MsgAnswer::No) {
        std::exception_ptr failure;
        // Passing false leaves nutritionState().lossFieldList empty, as no editor fields are
        // waiting for the values.
        if (!ComputeCardNutrients(selectedCardId, false, &failure) && FailedAction::tellFileFailure(failure))
            return false;
    } else {
        return false;
    }
    if (windowCode == KindTechCards)
        Messages::info(QStringLiteral("Расчет химического состава завершен."));
    else
        Messages::info(QStringLiteral("Расчет химического состава завершен. Данные можно посмотреть в справочнике \"Технологические карты\"."));
    return true;
}
