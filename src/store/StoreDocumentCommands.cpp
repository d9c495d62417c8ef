// The store document editor's commands on its lines: the toolbar, adding, opening, copying, deleting
// and moving lines, writing off expired stock and printing.
#include "store/StoreDocumentWindow.h"
#include "platform/core/WindowWork.h"

#include "data/common/ActionLog.h"
#include "data/common/AppState.h"
#include "data/common/DbAccess.h"
#include "data/common/WindowCodes.h"
#include "platform/controls/ListViewControl.h"
#include "platform/core/Messages.h"
#include "platform/core/StatusReporter.h"
#include "platform/db/Database.h"
#include "platform/db/JetValue.h"
#include "platform/db/PlainNumberText.h"
#include "dialogs/FieldPanel.h"
#include "dialogs/RecordDialogEntry.h"
#include "logic/stock/ExpiredWriteOff.h"
#include "logic/stock/HeaderWriter.h"
#include "logic/stock/LineOperations.h"
#include "logic/stock/StoreDocumentHooks.h"
#include "store/StoreDocumentCells.h"
#include "store/StoreHeaderForm.h"

#include <QAction>
#include <QLabel>

using storedocument::number;

void StoreDocumentWindow::printDocument()
{
    if (!storeDocumentHooks().printDocument)
        return;
    StoreDocumentPrintData data;
    data.code = m_state.code;
    data.documentId = m_state.documentId;
    data.number = m_form->text(0);
    data.date = m_form->dateTime(1);
    if (m_state.code == StoreKindReceipt)
        data.supplier = m_form->text(3);
    else if (m_state.code == StoreKindOrder)
        data.supplier = m_form->text(2);
    for (int r = 1; r <= m_list->rowCount(); ++r) {
        QStringList cells;
        for (int c = 1; c <= m_list->columnCount(); ++c)
            cells.append(m_list->text(r, c));
        data.lines.append(cells);
    }
    // The key column and the id columns are not shown.
    for (int c = 1; c <= m_list->columnCount(); ++c) {
        const LineColumnDef* column = c - 1 < int(m_columns.size()) ? &m_columns[c - 1] : nullptr;
        data.captions.append(column && (column->minWidth > 0 || column->divisor > 0) ? m_list->columnCaption(c) : QString());
    }
    data.total = m_total->text();
    const WindowWork work(this, QStringLiteral("печать"));
    storeDocumentHooks().printDocument(data);
}

bool StoreDocumentWindow::saveFirst()
{
    // A day menu given another menu type is written before lines of that type's eater types are added.
    const bool typeChanged = m_state.code == StoreKindDayMenu && !m_state.isNew() && storedTypeMenuId() != m_state.typeMenuId;
    if (!typeChanged && (!(m_state.isNew() || m_state.copyRecord) || m_state.headerSaved))
        return true;
    const bool writesNewRow = m_state.isNew() || m_state.copyRecord;
    const QString what = m_state.code == StoreKindFoodNorms ? QStringLiteral("норму") : QStringLiteral("документ");
    if (Messages::show(QStringLiteral("Для продолжения необходимо сохранить %1. Сохранить?").arg(what), MsgIcon::Question,
                       MsgButtons::OkCancel) != MsgAnswer::Ok)
        return false;
    m_state.documentChanged = true;
    if (writesNewRow)
        beginHoldingNewDocument();
    else
        holdDayMenuChanges();
    if (HeaderWriter::save(*currentDatabase(), m_state, *m_form) != HeaderOutcome::Written) {
        endHoldingNewDocument(false);
        return false;
    }
    if (writesNewRow)
        m_state.unconfirmed = true;
    appState().currentDocumentId = m_state.headerId();
    setCaption();
    return true;
}

void StoreDocumentWindow::runToolbar(const QString& key)
{
    WriteLog(QStringLiteral("Кнопка тулбара  (%1)").arg(windowTitle()));
    if (key == QLatin1String("keyExpired")) {
        offerExpiredWriteOff();
        return;
    }
    if (!saveFirst())
        return;
    if (key == QLatin1String("keyAdd"))
        addLine();
    else if (key == QLatin1String("keyEdit"))
        editSelectedLine(false);
    else if (key == QLatin1String("keyCopy"))
        editSelectedLine(true);
    else if (key == QLatin1String("keyDel"))
        deleteSelected();
    else if (key == QLatin1String("keyAllDay"))
        deleteAll();
    else if (key == QLatin1String("keyUp"))
        moveLine(-1);
    else if (key == QLatin1String("keyDown"))
        moveLine(1);
    else if (key == QLatin1String("keyUpdateSumma"))
        ref();
    else if (key == QLatin1String("keyPrint"))
        printFromToolbar();
}

void StoreDocumentWindow::offerExpiredWriteOff()
{
    if (m_state.code != StoreKindWriteOff)
        return;
    db::Database& database = *currentDatabase();
    if (m_state.documentId > 0
        && (DbRecordCount(&database, QStringLiteral("select * from spisanie_point where id_spisanie=?"),
                          {m_state.documentId}) > 0
            || number(DbLookupValue(&database, QStringLiteral("select status from spisanie where id=?"),
                                    QStringLiteral("status"), {m_state.documentId}).toString()) != 0)) {
        Messages::info(QStringLiteral("Продукты с истекшим сроком реализации списываются в новый документ списания без строк. "
                                      "Создайте новый документ списания с нужной датой."));
        return;
    }
    if (offerExpiredLines())
        ref();
}

bool StoreDocumentWindow::offerExpiredLines()
{
    // A new write-off filled with the expired stock is a document written for this window: held until
    // OK keeps it.
    const bool writesNewRow = m_state.isNew();
    if (writesNewRow)
        beginHoldingNewDocument();
    if (ExpiredWriteOff::offer(*currentDatabase(), m_state, *m_form) != ExpiredWriteOff::Written) {
        endHoldingNewDocument(false);
        return false;
    }
    if (writesNewRow)
        m_state.unconfirmed = true;
    appState().dialogResult = true;
    return true;
}

void StoreDocumentWindow::printFromToolbar()
{
    if (m_state.code == StoreKindDayMenu &&
        Messages::show(QStringLiteral("Печатать меню?"), MsgIcon::Question, MsgButtons::YesNo) != MsgAnswer::Yes)
        return;
    printDocument();
}

int StoreDocumentWindow::selectedRow() const
{
    const QList<int> rows = m_list->selectedRows();
    if (!rows.isEmpty())
        return rows.first();
    return m_list->currentRow();
}

long long StoreDocumentWindow::rowId(int row, int fromEnd) const
{
    if (row < 1)
        return 0;
    const int column = int(m_columns.size()) - fromEnd;   // the list's column of spec column n - fromEnd
    return static_cast<long long>(number(QStringLiteral("0") + m_list->text(row, column).trimmed()));
}

void StoreDocumentWindow::addLine()
{
    if (!saveFirst())
        return;
    AppState& app = appState();
    app.currentRecordId = 0;
    app.presetId2 = 0;
    app.copyRecord = false;
    openLineEditor();
}

void StoreDocumentWindow::editSelectedLine(bool copy)
{
    if (m_list->rowCount() == 0)
        return;
    const int row = selectedRow();
    if (row < 1)
        return;   // nothing selected: no earlier line is opened by mistake
    AppState& app = appState();
    app.currentRecordId = rowId(row);
    if (app.currentRecordId < 1)
        return;
    if (!copy && m_state.code != StoreKindFoodNorms) {
        app.presetId2 = rowId(row, 1);
        // The product and its unit of a receipt, expense, write-off or order line; a day menu's eater type and
        // its dish category or meal.
        const StoreLineCells cells = storeLineCells(m_state.code);
        const bool product = cells.name >= 0 && cells.unit >= 0;
        app.presetText1 = m_list->text(row, product ? cells.name + 1 : 2);
        app.presetText2 = m_list->text(row, product ? cells.unit + 1 : 4);
        if (app.presetText1.trimmed().isEmpty() || app.presetText2.trimmed().isEmpty())
            return;
    }
    if (copy)
        app.presetId2 = rowId(row, 1);
    app.copyRecord = copy;
    openLineEditor();
    app.copyRecord = false;
}

void StoreDocumentWindow::openLineEditor()
{
    AppState& app = appState();
    UnloadRecordDialog();
    app.currentDocumentId = m_state.headerId();
    if (m_state.code == StoreKindExpense && m_form->dateTime(1).isValid())
        app.periodStart = m_form->dateTime(1).date();
    if ((m_state.code == StoreKindWriteOff || m_state.code == StoreKindReceipt) && m_form->dateTime(1).isValid())
        app.documentDate = m_form->dateTime(1).date();
    const int row = selectedRow();
    app.presetLineId = row > 0 ? rowId(row, m_state.code == StoreKindDayMenu ? 1 : 2) : 0;
    if (m_state.code == StoreKindDayMenu) {
        app.documentDayMenuId = m_state.dayMenuId;
        app.dayMenuTypeMenuIds =
            DbLookupValue(QStringLiteral("select * from day_menu where id= ?"), QStringLiteral("idd_tm"),
                          {m_state.dayMenuId})
                .toString();
        // The line offers the eater types of the day's menu types and those the day counts, and their dishes
        // (the record dialog's filter of the day); the menu type here gives the way the lines are formed (by
        // the chosen row's eater type, else the day menu's own), and the dishes of a day naming no menu type.
        if (app.presetLineId > 0) {
            const QString sql = QStringLiteral("SELECT tm.id, tm.status from type_eating as te, type_menu as tm where "
                                               "te.id_type_menu=tm.id and te.id=?;");
            app.eaterListTypeMenuId =
                static_cast<long long>(number(DbLookupValue(sql, QStringLiteral("id"), {app.presetLineId}).toString()));
            app.typeMenuStatus = int(number(DbLookupValue(sql, QStringLiteral("status"), {app.presetLineId}).toString()));

        } else {
            app.eaterListTypeMenuId = m_state.typeMenuId;
            app.typeMenuStatus = m_typeMenuStatus;
        }
    }
    app.windowCode = m_state.code == StoreKindFoodNorms ? KindNormLines : m_state.code;
    holdDayMenuChanges();
    ShowRecordDialog(this);
    app.windowCode = m_state.code;
    if (m_state.code == StoreKindFoodNorms) {
        const QString sum = LineOperations::normLinesSum(*currentDatabase(), m_state.documentId);
        if (!sum.isEmpty())
            m_panel->setText(2, db::JetValue::toText(db::JetValue::roundMoney(number(sum))));
    }
    ref();
}

void StoreDocumentWindow::deleteSelected()
{
    QList<LineOperations::Row> rows;
    const QList<int> selected = m_list->selectedRows();
    const QString question = selected.size() < 2 ? QStringLiteral("Удалить выделенную строку?")
                                                 : QStringLiteral("Удалить выделенные строки?");
    if (Messages::show(question, MsgIcon::Warning, MsgButtons::YesNo, MsgAnswer::No) != MsgAnswer::Yes) {
        m_list->setFocus();
        return;
    }
    holdDayMenuChanges();
    StatusReporter& status = StatusReporter::current();
    status.setStatusText(QStringLiteral("Идет удаление строк..."));
    for (int row : selected)
        rows.append({rowId(row), m_state.code == StoreKindDayMenu ? rowId(row, 1) : 0});
    const int first = selected.isEmpty() ? 0 : selected.first();
    const int deleted = LineOperations::deleteRows(*currentDatabase(), m_state, rows);
    // A refused deletion (issued batches, «Нет» to a change of settled books) deleted nothing.
    if (deleted < 0) {
        status.setStatusText(deleted == -1 ? QStringLiteral("Удалено строк: 0") : QStringLiteral("Строка не удалена."));
        m_list->setFocus();
        return;
    }
    if (deleted > 0 && m_state.code == StoreKindFoodNorms) {
        const QString sum = LineOperations::normLinesSum(*currentDatabase(), m_state.documentId);
        if (!sum.isEmpty())
            m_panel->setText(2, sum);
    }
    ref();
    const int again = std::min(first, m_list->rowCount());
    if (again > 0)
        m_list->setCurrentRow(again);
    m_list->setFocus();
    status.setStatusText(QStringLiteral("Удалено строк: ") + QString::number(deleted));
}

void StoreDocumentWindow::deleteAll()
{
    if (m_state.headerId() < 1)
        return;
    if (Messages::show(QStringLiteral("Удалить все строки?"), MsgIcon::Warning, MsgButtons::YesNo, MsgAnswer::No) ==
        MsgAnswer::Yes) {
        holdDayMenuChanges();
        LineOperations::deleteAll(*currentDatabase(), m_state);
    }
    ref();
    m_list->setFocus();
}

void StoreDocumentWindow::moveLine(int direction)
{
    if (m_state.code != StoreKindDayMenu)
        return;
    const int row = selectedRow();
    if (row < 1) {
        Messages::warning(QStringLiteral("Не выделена строка. Сначала выделите строку, которую нужно переместить."));
        return;
    }
    holdDayMenuChanges();
    QList<long long> order;
    for (int r = 1; r <= m_list->rowCount(); ++r) {
        const long long id = rowId(r);
        if (!order.contains(id))
            order << id;
    }
    const long long target =
        LineOperations::moveDayMenuLine(*currentDatabase(), order, rowId(row), direction, m_typeMenuStatus != 1);
    ref();
    for (int r = 1; r <= m_list->rowCount(); ++r)
        if (target > 0 && rowId(r) == target) {
            m_list->setCurrentRow(r);
            break;
        }
}
