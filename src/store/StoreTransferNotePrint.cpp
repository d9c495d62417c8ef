// The internal transfer notes of a store on paper.
#include "store/StoreReportPrint.h"
#include "store/StoreReportPaper.h"
#include "data/common/AppState.h"
#include "data/common/DbAccess.h"
#include "platform/core/StatusReporter.h"
#include "platform/db/Database.h"
#include "logic/forms/PaperWriter.h"
#include "logic/forms/Requisites.h"
#include "logic/stock/StoreReports.h"

#include <QVariant>

using namespace storereport;

// Builds one table for the whole period: each note gives a caption, its product lines and a
// subtotal row, and the result is whatever save() returns. Without an open database it returns a
// null QString before any query is run.
QString PrintStoreTransferNotes(long long storeId, const QDate& from, const QDate& to)
{
    db::Database* database = currentDatabase();
    if (!database)
        return QString();
    StatusReporter::current().setStatusText(QStringLiteral("Идет создание печатной формы отчета."));
    const std::vector<StoreTransferNote> notes = StoreTransferNotes(*database, storeId, from, to);
    // The same wording goes into the empty message, the heading and the saved title, so the three
    // agree. A range whose two ends are equal is worded as one day.
    const QString period = from == to ? QStringLiteral("за ") + dayText(from) : periodText(from, to);
    if (notes.empty())
        return nothingToPrint(QStringLiteral("Со склада «%1» %2 продукты не отпускались.").arg(storeName(storeId), period));
    // Seven columns are set here, so every row added below must give seven cells in this order;
    // empty cells keep a sum under the last column.
    paper::ReportTable sheet(QStringLiteral("НАКЛАДНАЯ на внутреннее перемещение, передачу товаров"),
                      QStringLiteral("Учреждение: %1. Отправитель: склад «%2». Получатель: пищеблок. Период: %3")
                          .arg(requisites().organisation, storeName(storeId), period),
                      {{QStringLiteral("№"), {}, 5, paper::ReportColumn::Text},
                       {QStringLiteral("наименование"), QStringLiteral("Товар"), 34, paper::ReportColumn::Text},
                       {QStringLiteral("код"), QStringLiteral("Товар"), 9, paper::ReportColumn::Text},
                       {QStringLiteral("Ед. изм."), {}, 8, paper::ReportColumn::Text},
                       {QStringLiteral("Количество"), {}, 13, paper::ReportColumn::Quantity},
                       {QStringLiteral("Цена"), {}, 11, paper::ReportColumn::Money},
                       {QStringLiteral("Сумма"), {}, 13, paper::ReportColumn::Money}},
                      false);
    const ProductDigits digits;
    double total = 0;
    for (const StoreTransferNote& note : notes) {
        // arg() replaces both %1 marks with the note's number, so note 15 also names expense 15 as
        // its basis.
        QString head = QStringLiteral("Накладная № %1 от %2, основание: расход № %1").arg(note.number, dayText(note.date));
        // The heading names a single sender, so for an id of zero or less each caption adds the
        // note's own store.
        if (storeId <= 0)
            head += QStringLiteral(", отправитель: склад «%1»").arg(note.store);
        sheet.caption(head);
        // Declared inside the loop, so the line numbers start again from 1 in every note.
        int number = 0;
        for (const StoreTransferLine& line : note.lines)
            sheet.row({++number, line.product, line.productCode, line.unit, quantityCell(line.amount.quantity, digits.of(line.productId, line.unitId)), moneyCell(line.price),
                       moneyCell(line.amount.sum)});
        sheet.row({{}, QStringLiteral("Итого по накладной № ") + note.number, {}, {}, {}, {}, moneyCell(note.sum)}, true);
        // Adds the notes' own sums, the same figures as in the subtotal rows; money() is applied
        // once, after the loop.
        total += note.sum;
    }
    // With a single note this row would only repeat that note's total.
    if (notes.size() > 1)
        sheet.row({{}, QStringLiteral("Всего за период"), {}, {}, {}, {}, moneyCell(money(total))}, true);
    // The storekeeper gives out, the kitchen's head takes in.
    sheet.footer({paper::signatureLine(QStringLiteral("Отпустил"), requisites().storekeeper),
                  paper::signatureLine(QStringLiteral("Получил"), requisites().cook)});
    return sheet.save(QStringLiteral("Накладная на внутреннее перемещение склада %1 %2").arg(storeName(storeId), period));
}
