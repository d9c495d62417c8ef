#include "logic/stock/menureq/BatchRecalculation.h"

#include "data/common/Transactions.h"
#include "platform/core/Messages.h"
#include "platform/core/StatusReporter.h"
#include "platform/db/Database.h"
#include "platform/db/JetValue.h"
#include "platform/db/Recordset.h"
#include "logic/stock/BatchBalance.h"
#include "logic/stock/ShortageReport.h"
#include "logic/stock/menureq/MenuRequirementWork.h"

#include <QLocale>
#include <QStringList>
#include <algorithm>
#include <map>
#include <utility>
#include <vector>

namespace {

long long wholeNumber(const QVariant& value)
{
    return static_cast<long long>(db::JetValue::toNumber(value).value_or(0));
}

} // namespace

BatchRecalculationResult RecalcBatchesAfterChange(db::Database& database, const QDate& changeDate, long long leftOutDayMenuId)
{
    BatchRecalculationResult result;
    // The approved menu-requirements whose approved expense is dated on or after the date, oldest
    // first: an expense of an earlier day is never touched.
    struct Reissue {
        long long savedId = 0;
        long long dayMenuId = 0;
        long long expenseId = 0;
        QString name;
    };
    std::vector<Reissue> saved;
    {
        QString sql = QStringLiteral("select menutr.idm, menutm.id_day_menu, e.id, e.[№docum], e.ddate from (menutr inner join "
                                     "menutm on menutr.idm=menutm.idm) inner join expence_docum as e on e.id=menutr.id_ex "
                                     "where e.ddate>=%1 and e.status=-1 and menutr.status=-1")
                          .arg(BatchBalance::dateLiteral(changeDate));
        if (leftOutDayMenuId != 0)
            sql += QStringLiteral(" and menutm.id_day_menu<>%1").arg(leftOutDayMenuId);
        auto rs = database.openRecordset(sql + QStringLiteral(" order by e.ddate, menutr.idm"), db::RecordsetType::Snapshot);
        for (; !rs->eof(); rs->moveNext()) {
            const std::optional<double> date = db::JetValue::toDateNumber(rs->value(4));
            saved.push_back({wholeNumber(rs->value(0)), wholeNumber(rs->value(1)), wholeNumber(rs->value(2)),
                             QStringLiteral("Расход № %1 от %2")
                                 .arg(db::JetValue::toText(rs->value(3)),
                                      date ? db::JetValue::fromJetDate(*date).date().toString(QStringLiteral("dd.MM.yyyy")) : QString())});
        }
    }
    result.candidates = static_cast<int>(saved.size());
    if (saved.empty())
        return result;
    const QString day = QLocale().toString(changeDate, QLocale::ShortFormat);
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

    // One transaction: the expenses are issued anew all together or not at all. Each is issued from
    // the stock the earlier ones left, while the later ones, issued anew after it, do not count yet.
    StatusReporter& status = StatusReporter::current();
    status.setProgressRange(result.candidates);
    MenuRequirementWork work(database);
    std::map<long long, ProductShortage> shortRows;   // per product, over every expense issued anew
    QStringList shortDocuments;
    try {
        RunInTransaction(database, [&] {
            for (size_t i = 0; i < saved.size(); ++i) {
                const Reissue& r = saved[i];
                status.setProgressValue(static_cast<int>(i) + 1);
                if (r.dayMenuId <= 0)
                    continue;
                const long long workId = work.load(r.dayMenuId, r.savedId);
                MenuRequirementWork::IssueOptions options;
                options.silent = true;
                for (size_t j = i + 1; j < saved.size(); ++j)
                    options.leftOutExpenseIds << saved[j].expenseId;
                options.storeId = wholeNumber(
                    database.openRecordset(QStringLiteral("select IDSkl from menutm where idm=%1").arg(r.savedId), db::RecordsetType::Snapshot)
                        ->value(0));
                options.totalCost = db::JetValue::toNumber(
                                        database.openRecordset(QStringLiteral("select stoim from menutr where idm=%1").arg(r.savedId),
                                                               db::RecordsetType::Snapshot)
                                            ->value(0))
                                        .value_or(0);
                const MenuRequirementWork::IssueResult issued = work.issue(workId, r.dayMenuId, r.savedId, options);
                work.clear(workId);
                ++result.reissued;
                if (issued.overdrawn) {
                    ++result.overdrawn;
                    shortDocuments << r.name;
                    for (const ProductShortage& s : issued.shortages) {
                        auto [row, fresh] = shortRows.try_emplace(s.productId, s);
                        if (!fresh) {
                            row->second.need += s.need;
                            row->second.issued += s.issued;
                        }
                    }
                }
            }
        });
    } catch (const std::exception&) {
        result.failed = result.candidates;
        result.reissued = 0;
        result.overdrawn = 0;
        status.setProgressRange(0);
        Messages::warning(QStringLiteral("Не удалось выполнить перерасчет остатков партий продуктов: документы \"Расход\" "
                                         "остались без изменений."));
        return result;
    }
    status.setProgressRange(0);
    if (result.overdrawn == 0) {
        Messages::info(QStringLiteral("Операция перерасчета остатков партий продуктов успешно выполнена."));
        return result;
    }
    ShortageReport report;
    report.title = QStringLiteral("Перерасчет остатков партий продуктов выполнен. Продуктов на складе не хватило для "
                                  "документов: %1. Выдано только то, что было на складе:")
                       .arg(shortDocuments.join(QStringLiteral(", ")));
    for (const auto& entry : shortRows)
        report.rows.push_back(entry.second);
    std::stable_sort(report.rows.begin(), report.rows.end(),
                     [](const ProductShortage& x, const ProductShortage& y) { return x.product.localeAwareCompare(y.product) < 0; });
    ShowShortageReport(report);
    return result;
}
