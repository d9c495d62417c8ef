/*
 * Issues the stock expenses of approved menu-requirements again after a change in the batch
 * accounting. Control runs in three stages: the document ids are read into memory, the user
 * confirms twice, and a MenuRequirementWork object then loads, issues and clears one work copy per
 * document. Date order matters, since what one document takes decides which batches are left for
 * the next. The counters gathered on the way serve both the caller and the closing message.
 */
#include "store/menureq/BatchRecalculation.h"

#include "platform/core/Messages.h"
#include "platform/core/StatusReporter.h"
#include "platform/db/Database.h"
#include "platform/db/JetValue.h"
#include "platform/db/Recordset.h"
#include "store/BatchBalance.h"
#include "store/menureq/MenuRequirementWork.h"

#include <QLocale>
#include <utility>
#include <vector>

namespace {

// A value that gives no number becomes 0, and a fraction is cut off. The loop below relies on that
// 0 to recognise a document for which the left join found no day menu.
long long wholeNumber(const QVariant& value)
{
    return static_cast<long long>(db::JetValue::toNumber(value).value_or(0));
}

} // namespace

BatchRecalculationResult RecalcBatchesAfterChange(db::Database& database, const QDate& changeDate, long long leftOutDayMenuId)
{
    BatchRecalculationResult result;
    // The approved menu-requirements on or after the date, oldest first, with their day menus (0 for none).
    std::vector<std::pair<long long, long long>> saved;
    {
        QString sql = QStringLiteral("select menutr.idm, menutm.id_day_menu from menutr left join menutm on "
                                     "menutr.idm=menutm.idm where menutr.date>=%1 and menutr.status=-1")
                          .arg(BatchBalance::dateLiteral(changeDate));
        // In SQL a comparison with Null is not true, so this condition also drops documents
        // without a day menu. They would be skipped in the loop anyway, but here they no longer
        // count as candidates.
        if (leftOutDayMenuId != 0)
            sql += QStringLiteral(" and menutm.id_day_menu<>%1").arg(leftOutDayMenuId);
        // The idm settles the order within one date, which keeps repeated runs alike. The rows are
        // copied out in full, so the recordset is gone before the dialogs open and the expenses
        // are rewritten.
        auto rs = database.openRecordset(sql + QStringLiteral(" order by menutr.date, menutr.idm"), db::RecordsetType::Snapshot);
        for (; !rs->eof(); rs->moveNext())
            saved.emplace_back(wholeNumber(rs->value(0)), wholeNumber(rs->value(1)));
    }
    // Set before the early return, so a caller can tell "nothing to do" (0 candidates, not
    // declined) from a refusal (candidates above 0, declined).
    result.candidates = static_cast<int>(saved.size());
    if (saved.empty())
        return result;
    const QString day = QLocale().toString(changeDate, QLocale::ShortFormat);
    // The second question appears only after a yes to the first; a no to either leaves every
    // expense as it stands.
    const bool agreed =
        Messages::askYesNo(QStringLiteral("Изменения этого документа затрагивают партионный учет продуктов на складе. Сейчас "
                                          "программа будет заново заполнять и утверждать документы по расходу продуктов (на "
                                          "основании утвержденных меню-требований), начиная с даты %1. Это может занять "
                                          "несколько минут. Выполнить?")
                               .arg(day))
        && Messages::askYesNo(QStringLiteral("Внимание: документы \"Расход\" будут заполнены заново. Если Вы вручную "
                                             "корректировали эти документы то изменения, внесенные вручную, начиная с даты %1 "
                                             "будут потеряны. (Меню-требования, заказ, приход, списание остаются без "
                                             "изменений.) Выполнить?")
                                  .arg(day));
    if (!agreed) {
        result.declined = true;
        Messages::info(QStringLiteral("Поскольку перерасчет расходования партий продуктов не был выполнен, то остатки по "
                                      "складу по партиям товаров могут быть некорректны. Общее количество оставшихся "
                                      "продуктов по всем партиям остается верным."));
        return result;
    }

    StatusReporter& status = StatusReporter::current();
    status.setProgressRange(result.candidates);
    MenuRequirementWork work(database);
    int step = 0;
    for (const auto& [savedId, dayMenuId] : saved) {
        // Counted before the skip below, so the bar reaches its end even when some documents have
        // no day menu. Those raise neither counter: of 5 candidates with 1 skipped and 1 failed,
        // reissued is 3 and failed is 1.
        status.setProgressValue(++step);
        if (dayMenuId <= 0)
            continue;
        // Declared outside the try so that a work copy already loaded can still be cleared when
        // the issue throws. It stays 0 when the load itself fails, and then there is nothing to
        // clear.
        long long workId = 0;
        try {
            workId = work.load(dayMenuId, savedId);
            MenuRequirementWork::IssueOptions options;
            options.silent = true;
            // The store and the cost are taken from the saved document's own rows, so the new
            // expense keeps the values it was approved with.
            options.storeId = wholeNumber(database.openRecordset(QStringLiteral("select IDSkl from menutm where idm=%1").arg(savedId),
                                                                 db::RecordsetType::Snapshot)
                                              ->value(0));
            options.totalCost = db::JetValue::toNumber(
                                    database.openRecordset(QStringLiteral("select stoim from menutr where idm=%1").arg(savedId),
                                                           db::RecordsetType::Snapshot)
                                        ->value(0))
                                    .value_or(0);
            const MenuRequirementWork::IssueResult issued = work.issue(workId, dayMenuId, savedId, options);
            ++result.reissued;
            // Overdrawn documents are a subset of the reissued ones, not a third outcome beside
            // reissued and failed.
            if (issued.overdrawn)
                ++result.overdrawn;
        } catch (const std::exception&) {
            ++result.failed;
        }
        if (workId > 0) {
            try {
                // An error while clearing is swallowed on purpose: the expense has already been
                // counted as reissued or failed, and the remaining documents must still get their
                // turn.
                work.clear(workId);
            } catch (const std::exception&) {
            }
        }
    }
    status.setProgressRange(0);
    // This wording stands only when both counters are 0. With 2 failures and no shortage, the
    // neutral sentence replaces it and only the failure sentence is appended.
    QString closing = QStringLiteral("Операция перерасчета остатков партий продуктов успешно выполнена.");
    if (result.failed > 0 || result.overdrawn > 0) {
        closing = QStringLiteral("Перерасчет остатков партий продуктов выполнен.");
        if (result.failed > 0)
            closing += QStringLiteral(" Не удалось заново выполнить расход по меню-требованиям: %1.").arg(result.failed);
        if (result.overdrawn > 0)
            closing += QStringLiteral(" Продуктов на складе не хватило для меню-требований: %1 (расход выполнен с "
                                      "превышением остатка).")
                           .arg(result.overdrawn);
    }
    Messages::info(closing);
    return result;
}
