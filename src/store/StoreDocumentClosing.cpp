// How the store document editor closes: OK, "Отмена", the question about unsaved changes, and a
// document written only for the window that goes again when it is not confirmed.
#include "store/StoreDocumentWindow.h"

#include "data/common/AppState.h"
#include "data/common/DbAccess.h"
#include "data/common/FailedAction.h"
#include "data/common/Transactions.h"
#include "data/common/WindowCodes.h"
#include "data/common/WindowRouter.h"
#include "platform/core/Messages.h"
#include "platform/core/StopPoint.h"
#include "platform/db/UnfinishedAction.h"
#include "platform/db/Database.h"
#include "logic/stock/LineOperations.h"
#include "logic/stock/OkCommand.h"
#include "store/StoreHeaderForm.h"

#include <QCloseEvent>

#include <optional>

bool StoreDocumentWindow::okCommand()
{
    if (!m_kind || !currentDatabase())
        return false;
    db::Database& database = *currentDatabase();
    // A new document the window holds is stored only when the window's own transaction commits, after
    // the press: the press's marker lasts until that commit, and what the press tells after its commit
    // is told once the document is stored.
    std::optional<UnfinishedAction> holding;
    std::optional<NoticesAfterAction> notices;
    if (holdsNewDocument() && !m_dayHeld) {
        QString title = windowTitle();
        if (title.endsWith(QStringLiteral(" *")))
            title.chop(2);
        holding.emplace(QStringLiteral("сохранение нового документа «%1»").arg(title),
                        QStringLiteral("новый документ не сохранен, остатки на складе — прежними"), database.path());
    }
    if (holdsNewDocument())
        notices.emplace();
    // What the day serves changed under the hold: an issued day asks its own question before it is kept.
    m_state.dayLinesChanged =
        m_dayHeld && LineOperations::dayMenuContent(database, m_state.dayMenuId, false) != m_dayLinesAsStored;
    const OkResult r = OkCommand::run(database, m_state, *m_form);
    if (r.kind == OkResult::StayOpen) {
        if (notices)
            notices->show();
        if (r.headerAsStored)
            showHeaderAsStored();
        setCaption();
        // What is still not stored keeps its mark.
        if (m_state.documentChanged || dayMenuChangesHeld())
            setWindowTitle(windowTitle() + QStringLiteral(" *"));
        return false;
    }
    // The new document the window held is kept with what OK wrote.
    if (holding)
        StopPoint("held-document-pressed");
    // The window's commit stores the new document: from the instant it is in the file, a kill is told as
    // the document saved.
    if (holding && r.kind == OkResult::Close && database.transactionLevel() == 1 && m_heldLevel == 1)
        holding->storedByNextCommit(r.doneAs);
    if (m_dayHoldAction && r.kind == OkResult::Close && database.transactionLevel() == 1 && m_heldLevel == 1)
        m_dayHoldAction->storedByNextCommit(r.doneAs.isEmpty() ? QStringLiteral("меню на день записано с изменениями") : r.doneAs);
    const bool dayHeld = m_dayHeld;
    if (r.kind == OkResult::Close && !endHoldingNewDocument(true)) {
        // A stored day menu whose changes could not be kept stays as stored; a new document goes.
        if (!dayHeld)
            discardUnconfirmed();
        m_closing = true;
        done(QDialog::Rejected);
        return true;
    }
    if (notices)
        notices->show();
    if (r.kind == OkResult::CloseWithoutSaving) {
        if (m_dayHeld)
            endHoldingNewDocument(false);
        m_state.documentChanged = false;
        if (m_state.unconfirmed && !discardUnconfirmed())
            return false;
    }
    m_state.unconfirmed = false;
    m_closing = true;
    done(r.kind == OkResult::Close ? QDialog::Accepted : QDialog::Rejected);
    if (r.afterClose)
        r.afterClose();
    return true;
}

void StoreDocumentWindow::showHeaderAsStored()
{
    if (m_state.isNew())
        return;
    AppState& app = appState();
    const long long opened = app.currentRecordId;
    app.currentRecordId = m_state.headerId();
    const bool loading = m_loading;
    m_loading = true;
    fillHeaderValues();
    m_loading = loading;
    app.currentRecordId = opened;
    m_state.documentChanged = false;
    ref();
}

void StoreDocumentWindow::removeUnconfirmedNormCopy()
{
    if (m_state.code != StoreKindFoodNorms || !m_state.pendingCopy || !m_state.headerSaved || m_state.documentId < 1)
        return;
    db::Database& database = *currentDatabase();
    try {
        RunInTransaction(database, [&] {
            database.execute(QStringLiteral("DELETE norms_point.* From norms_point WHERE id_norms =?"),
                             {m_state.documentId});
            database.execute(QStringLiteral("DELETE norms.* From norms WHERE id =?"), {m_state.documentId});
        });
    } catch (const std::exception&) {
    }
    m_state.pendingCopy = false;
    appState().pendingCopy = false;
    m_state.documentChanged = false;
}

void StoreDocumentWindow::cancelCommand()
{
    // A food norm copied at opening and not confirmed goes again, and the window closes without asking.
    if (m_state.code == StoreKindFoodNorms && m_state.pendingCopy && m_state.headerSaved) {
        removeUnconfirmedNormCopy();
        m_closing = true;
    }
    close();
}

bool StoreDocumentWindow::closingAllowed()
{
    if (m_closing || !m_loaded || (!m_state.documentChanged && !m_state.unconfirmed && !dayMenuChangesHeld()))
        return true;
    // A new document nobody has touched and nothing has written closes without a question.
    if (m_openedNew && !m_edited && !m_state.copyRecord && !m_state.pendingCopy && !m_state.unconfirmed && m_state.isNew())
        return true;
    const MsgAnswer a = Messages::show(QStringLiteral("Сохранить изменения?"), MsgIcon::Warning, MsgButtons::YesNoCancel);
    if (a == MsgAnswer::Cancel)
        return false;
    if (a == MsgAnswer::Yes)
        return okCommand() ? true : false;   // a refused OK keeps the window and the user's edits
    // A document written only for this window goes again: nothing of it is left in the journal.
    if (m_state.unconfirmed && !discardUnconfirmed())
        return false;
    // The day menu's held changes go: the day stays as stored.
    if (m_dayHeld)
        endHoldingNewDocument(false);
    m_state.documentChanged = false;
    removeUnconfirmedNormCopy();
    return true;
}

bool StoreDocumentWindow::holdsNewDocument() const
{
    return m_heldLevel > 0;
}

void StoreDocumentWindow::beginHoldingNewDocument()
{
    const bool storeDocument = m_state.code == StoreKindExpense || m_state.code == StoreKindReceipt || m_state.code == StoreKindWriteOff ||
                               m_state.code == StoreKindOrder || m_state.code == StoreKindDayMenu;
    db::Database* database = currentDatabase();
    if (holdsNewDocument() || !storeDocument || !database || !(m_state.isNew() || m_state.copyRecord))
        return;
    database->beginTrans();
    m_heldLevel = database->transactionLevel();
}

void StoreDocumentWindow::holdDayMenuChanges()
{
    db::Database* database = currentDatabase();
    if (holdsNewDocument() || m_state.code != StoreKindDayMenu || m_state.isNew() || m_state.copyRecord || !database)
        return;
    m_dayAsStored = LineOperations::dayMenuContent(*database, m_state.dayMenuId);
    m_dayLinesAsStored = LineOperations::dayMenuContent(*database, m_state.dayMenuId, false);
    QString title = windowTitle();
    if (title.endsWith(QStringLiteral(" *")))
        title.chop(2);
    m_dayHoldAction = std::make_unique<UnfinishedAction>(QStringLiteral("изменение документа «%1»").arg(title),
                                                         QStringLiteral("меню на день осталось таким, каким было записано"),
                                                         database->path());
    database->beginTrans();
    m_heldLevel = database->transactionLevel();
    m_dayHeld = true;
}

bool StoreDocumentWindow::dayMenuChangesHeld() const
{
    db::Database* database = currentDatabase();
    return m_dayHeld && database && LineOperations::dayMenuContent(*database, m_state.dayMenuId) != m_dayAsStored;
}

bool StoreDocumentWindow::endHoldingNewDocument(bool keep)
{
    if (!holdsNewDocument())
        return true;
    const int level = m_heldLevel;
    m_heldLevel = 0;
    // The day's marker goes once the hold has ended, whichever way: a kill after that is no longer its.
    const std::unique_ptr<UnfinishedAction> dayAction = std::move(m_dayHoldAction);
    m_dayHeld = false;
    db::Database* database = currentDatabase();
    if (!database || database->transactionLevel() != level)
        return false;
    try {
        if (keep) {
            database->commitTrans();
            return true;
        }
    } catch (const std::exception& error) {
        if (!FailedAction::tellFileFailure(error))
            Messages::warning(QStringLiteral("Не удалось сохранить документ: %1. Документ не сохранен.").arg(QString::fromUtf8(error.what())));
    }
    try {
        if (database->transactionLevel() == level)
            database->rollback();
    } catch (const std::exception&) {
    }
    return false;
}

bool StoreDocumentWindow::discardUnconfirmed()
{
    // What the window wrote of a new document and held goes back whole; a document another window
    // made, or this one committed, is deleted.
    if (holdsNewDocument())
        endHoldingNewDocument(false);
    else if (!LineOperations::discardDocument(*currentDatabase(), m_state))
        return false;
    if (m_state.code == StoreKindDayMenu)
        m_state.dayMenuId = 0;
    else
        m_state.documentId = 0;
    m_state.unconfirmed = false;
    m_state.pendingCopy = false;
    m_state.headerSaved = false;
    AppState& app = appState();
    app.pendingCopy = false;
    app.currentDocumentId = 0;
    app.dialogResult = true;   // the journal showed the document: it reads itself again
    return true;
}

void StoreDocumentWindow::closeEvent(QCloseEvent* event)
{
    if (isVisible() && !m_closing && !closingAllowed()) {
        event->ignore();
        return;
    }
    AppState& app = appState();
    app.currentRecordId = m_state.headerId();
    QDialog::closeEvent(event);
    if (m_state.code == StoreKindExpense && app.expenseFromMenuReq) {
        app.windowCode = KindMenuRequirements;
        OpenReferenceWindow(false);
    }
}

void StoreDocumentWindow::reject()
{
    if (m_closing) {
        QDialog::reject();
        return;
    }
    if (!closingAllowed())
        return;
    m_closing = true;
    appState().currentRecordId = m_state.headerId();
    QDialog::reject();
}
