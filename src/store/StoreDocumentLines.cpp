// The store document editor's lines and total as they are shown.
#include "store/StoreDocumentWindow.h"

#include "data/common/AppState.h"
#include "data/common/DbAccess.h"
#include "platform/controls/ComboBoxControl.h"
#include "platform/controls/ListViewControl.h"
#include "platform/db/Database.h"
#include "platform/db/JetValue.h"
#include "platform/db/PlainNumberText.h"
#include "platform/db/StoredValue.h"
#include "logic/stock/DayCost.h"
#include "logic/stock/DocumentTotal.h"
#include "store/StoreDocumentCells.h"

#include <QLabel>

using storedocument::cellText;
using storedocument::number;

void StoreDocumentWindow::ref()
{
    if (!m_kind || !currentDatabase())
        return;
    m_list->clearRows();
    if (m_state.code == StoreKindDayMenu)
        fillDayMenuRows();
    else
        fillRows();
    writeTotals();
    // A day menu's changes held for its OK mark the window as changed, as a changed header does.
    if (m_dayHeld && !windowTitle().endsWith(QStringLiteral(" *")) && dayMenuChangesHeld())
        setWindowTitle(windowTitle() + QStringLiteral(" *"));
    applyLayout();
}

void StoreDocumentWindow::fillRows()
{
    const StoreQuery lines = lineQuery(m_state.code, m_state.documentId);
    try {
        auto rs = currentDatabase()->openRecordset(lines.sql, db::RecordsetType::Snapshot, lines.values);
        // A line's sum is its quantity times its price to the kopeck, as its document's total adds it.
        const bool priced = m_state.code == StoreKindExpense || m_state.code == StoreKindReceipt || m_state.code == StoreKindWriteOff ||
                            m_state.code == StoreKindOrder;
        const StoreLineCells cells = storeLineCells(m_state.code);
        const int columns = int(m_columns.size());
        const bool pricedCells = priced && cells.quantity >= 0 && cells.quantity < columns && cells.price >= 0 && cells.price < columns;
        const QString quantityField = pricedCells ? m_columns[cells.quantity].field : QString();
        const QString priceField = pricedCells ? m_columns[cells.price].field : QString();
        const auto lineSum = [&](int k) {
            return pricedCells && k == cells.sum && rs->hasField(quantityField) && rs->hasField(priceField);
        };
        // The lines' sums as the document adds them: the lines taken from one batch add up to its money.
        const QString lineField = pricedCells && cells.line >= 0 && cells.line < columns ? m_columns[cells.line].field : QString();
        const std::map<long long, double> sums = !lineField.isEmpty() && rs->hasField(lineField)
                                                     ? StoreDocumentLineSums(*currentDatabase(), m_state.code, m_state.documentId)
                                                     : std::map<long long, double>();
        for (; !rs->eof(); rs->moveNext()) {
            const int row = m_list->addRow();
            for (int k = 1; k < int(m_columns.size()); ++k) {
                const QString& field = m_columns[k].field;
                if (!rs->hasField(field))
                    continue;
                const QVariant v = rs->value(field);
                QString text = cellText(v);
                if (lineSum(k) && v.isValid() && !v.isNull()) {
                    const auto sum = lineField.isEmpty() ? sums.end() : sums.find(db::stored::whole(rs->value(lineField)));
                    text = db::moneyText(sum != sums.end() ? sum->second
                                                           : StoreLineSum(db::stored::number(rs->value(quantityField)),
                                                                          db::stored::number(rs->value(priceField))));
                } else if (m_columns[k].money && v.isValid() && !v.isNull()) {
                    // A price keeps the parts of a kopeck its batch stands at; a sum is to the kopeck.
                    if (const std::optional<double> amount = db::JetValue::toNumber(v))
                        text = pricedCells && k == cells.price ? db::priceText(*amount) : db::moneyText(*amount);
                } else if ((field == QLatin1String("sum_NDS") || field == QLatin1String("temphr")) && (!v.isValid() || v.isNull())) {
                    text.clear();
                }
                m_list->setText(row, k + 1, text);
            }
        }
    } catch (const std::exception&) {
    }
}

void StoreDocumentWindow::writeTotals()
{
    if (m_state.code == StoreKindFoodNorms)
        return;
    db::Database& database = *currentDatabase();
    if (m_state.code == StoreKindDayMenu) {
        // Shown only: the stored total changes with the day menu (its lines, basis or date), never by viewing.
        // It adds the lines' sums in kopecks as they are shown, as the stored total does.
        if (!m_dayMenuPapersBasis.isEmpty()) {
            m_total->setText(QStringLiteral("Итого ") + m_dayMenuPapersBasis + QStringLiteral(": ") +
                             totalText(db::JetValue::roundMoney(m_dayMenuTotal)));
            return;
        }
        const DayMenuCostBasis basis = costBasis();
        const QString rounding = basis == DayMenuCostBasis::LatestReceipts ? QStringLiteral(" (с учетом округлений по каждому блюду)")
                                                                             : QString();
        m_total->setText(QStringLiteral("Итого ") + DayMenuCostCaption(basis, costDate()) + rounding + QStringLiteral(": ") +
                         totalText(db::JetValue::roundMoney(m_dayMenuTotal)));
        return;
    }
    if (m_state.documentId < 1) {
        m_total->setText(QStringLiteral("Итого: ") + totalText(0));
        return;
    }
    // Counted for the label only: whatever changes the lines writes the stored total with them, and a
    // document opened and left as it stands writes nothing.
    std::optional<double> total;
    std::optional<MenuRequirementCost> day;
    try {
        total = DocumentTotalByLines(database, m_state.code, m_state.documentId);
        if (m_state.code == StoreKindExpense)
            day = DraftExpenseDayCost(database, m_state.documentId);
    } catch (const std::exception&) {
    }
    if (day) {
        // A draft expense of a menu-requirement has issued nothing: it stands at the day's planned cost,
        // its basis named, as the journals and the day's papers state it. Its lines show the batches the
        // issue would take, at their prices.
        m_total->setText(QStringLiteral("Итого ") + day->basis + QStringLiteral(" (расход не выполнен): ") + totalText(day->total));
        m_total->setToolTip(QStringLiteral("Плановая стоимость дня по его меню-требованию, как в журналах и документах дня. Суммы строк — "
                                           "по ценам партий, которые расход возьмет при выполнении: %1.")
                                .arg(totalText(total.value_or(0.0))));
    } else {
        m_total->setText(QStringLiteral("Итого: ") + totalText(total.value_or(0.0)));
        m_total->setToolTip(QString());
    }
    m_total->adjustSize();
}

QString StoreDocumentWindow::totalText(double amount) const
{
    return db::moneyText(amount) + (m_currency.isEmpty() ? QString() : QLatin1Char(' ') + m_currency);
}
