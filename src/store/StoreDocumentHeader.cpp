// The store document editor's header: what it opens, the header fields it builds and fills, the
// copy and the offers made at opening, the caption and the marks of a change.
#include "store/StoreDocumentWindow.h"

#include "data/common/AppState.h"
#include "data/common/DbAccess.h"
#include "data/common/DocumentNumbering.h"
#include "data/common/ListCatalogue.h"
#include "data/common/MenuTypeSeasons.h"
#include "data/common/Transactions.h"
#include "data/common/WindowCodes.h"
#include "platform/controls/ComboBoxControl.h"
#include "platform/controls/ListViewControl.h"
#include "platform/core/Messages.h"
#include "platform/core/StopPoint.h"
#include "platform/core/Twips.h"
#include "platform/db/Database.h"
#include "platform/db/JetValue.h"
#include "dialogs/FieldPanel.h"
#include "logic/stock/DocumentCopy.h"
#include "logic/stock/DocumentTotal.h"
#include "logic/stock/ExpiredWriteOff.h"
#include "logic/stock/HeaderWriter.h"
#include "logic/stock/NewPeriodDatabase.h"
#include "store/StoreDocumentCells.h"
#include "store/StoreHeaderForm.h"

#include <QCheckBox>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolBar>

using storedocument::cellText;
using storedocument::formedByText;
using storedocument::number;

namespace {

bool hasField(const std::vector<HeaderFieldDef>& fields, const QString& dbName)
{
    for (const HeaderFieldDef& f : fields)
        if (f.dbName == dbName)
            return true;
    return false;
}

}  // namespace

bool StoreDocumentWindow::loadDocument()
{
    AppState& app = appState();
    db::Database& database = *currentDatabase();
    const long long recordId = app.currentRecordId;
    m_state.copyRecord = app.copyRecord;
    m_state.normsId = app.normsId;
    m_state.documentChanged = app.copyRecord || recordId < 1;
    m_openedNew = app.copyRecord || recordId < 1;
    m_state.expenseCreated = app.expenseDocCreated;
    m_state.typeMenuId = app.documentTypeMenuId;
    m_state.unconfirmed = app.documentJustMade && recordId > 0 && !app.copyRecord;
    // A document written just now in a transaction held for this window stays in it until OK keeps it.
    if (m_state.unconfirmed && !holdsNewDocument())
        m_heldLevel = HeldForEditor::takeOver(database);
    if (holdsNewDocument())
        StopPoint("held-document-opened");
    app.documentJustMade = false;
    app.pendingCopy = false;
    app.dialogResult = false;
    if (m_state.code == StoreKindDayMenu)
        m_state.dayMenuId = recordId > 0 ? recordId : 0;
    else
        m_state.documentId = recordId > 0 ? recordId : 0;

    if (recordId >= 1 &&
        DbRecordCount(
            &database,
            QStringLiteral("select id from %1 where id=?").arg(m_kind->headerTable), {recordId}) == 0) {
        Messages::warning(QStringLiteral("Не найдена %1 запись. Обновите окно (F5), выделите другую строку.")
                              .arg(m_state.copyRecord ? QStringLiteral("копируемая") : QStringLiteral("редактируемая")));
        return false;
    }
    m_currency = currencyShortName();
    m_columns = m_kind->columns;
    for (LineColumnDef& c : m_columns)
        if (c.caption.contains(QLatin1String("%1")))
            c.caption = c.caption.arg(m_currency);
    if (m_state.code == StoreKindDayMenu) {
        if (recordId > 0) {
            m_typeMenuStatus = int(number(
                DbLookupValue(QStringLiteral("select t.status from type_menu as t,day_menu as d where d.id_type_menu=t.id and "
                                             "d.id=?;"),
                              QStringLiteral("status"), {recordId})
                    .toString()));
            m_state.typeMenuId = static_cast<long long>(number(
                DbLookupValue(QStringLiteral("select * from day_menu where id=?"), QStringLiteral("id_type_menu"),
                              {recordId})
                    .toString()));
        } else {
            m_typeMenuStatus = app.typeMenuStatus;
        }
        FillList(*m_costMethod, ListPriceBasisWithCards);
        const int stored = int(number(
            DbLookupValue(QStringLiteral("select * from day_menu  where id=?;"), QStringLiteral("filtr"), {recordId}).toString()));
        m_costMethod->setCurrentIndex(stored >= 0 && stored < m_costMethod->count() ? stored : 0);
        m_costMethodAction->setVisible(true);
        FillList(*m_menuType, ListMenuTypes);
        m_menuTypeIndex = m_menuType->findKey(int(m_state.typeMenuId));
        m_menuType->setCurrentIndex(m_menuTypeIndex);
        m_menuTypeLabelAction->setVisible(true);
        m_menuTypeAction->setVisible(true);
        refillDayMenuColumns();
    }
    m_list->clearColumns();
    for (const LineColumnDef& c : m_columns)
        m_list->addColumn(c.caption, c.alignment, 10);

    buildHeader();
    fillHeaderValues();
    applyCopyAndOffers();
    setCaption();
    // A day menu another window has just filled (dated today) may fall on a day off.
    if (m_state.code == StoreKindDayMenu && m_state.unconfirmed && m_form->dateTime(1).isValid()) {
        const QString dayOff = HeaderWriter::dayOffText(database, m_form->dateTime(1).date());
        if (!dayOff.isEmpty())
            Messages::warning(dayOff + QStringLiteral(" Проверьте дату меню на день."));
    }

    // Toolbar by kind.
    const bool dayMenu = m_state.code == StoreKindDayMenu;
    for (const char* key : {"keyUp", "keyDown", "keyUpdateSumma"})
        m_actions.value(QString::fromLatin1(key))->setVisible(dayMenu);
    // A write-off is filled with the stock expired at its own date.
    m_actions.value(QStringLiteral("keyExpired"))->setVisible(m_state.code == StoreKindWriteOff);
    // The stored total is priced at the document's date: the list shows the same unless the user asks
    // for today's prices.
    m_actions.value(QStringLiteral("keyUpdateSumma"))->setChecked(dayMenu);
    if (m_state.code == StoreKindExpense && m_state.documentId > 0 &&
        DbRecordCount(&database, QStringLiteral("select * from menutr where id_ex=?;"), {m_state.documentId}) > 0)
        for (const char* key : {"keyAdd", "keyCopy", "keyDel", "keyAllDay"})
            m_actions.value(QString::fromLatin1(key))->setVisible(false);
    if (m_state.code == StoreKindFoodNorms || dayMenu)
        m_print->hide();
    // Food norms print nothing.
    m_actions.value(QStringLiteral("keyPrint"))->setVisible(m_state.code != StoreKindFoodNorms);
    if (m_state.code == StoreKindFoodNorms) {
        m_commentFrame->hide();
        m_total->hide();
        m_ok->move(m_cancel->pos());
        m_cancel->move(m_print->pos());
        m_state.copyRecord = false;
    } else if (dayMenu) {
        m_cancel->move(Twips::toPixelsX(2640), 0);
        m_ok->move(Twips::toPixelsX(1320), 0);
    }
    if (m_state.code == StoreKindOrder && m_state.documentId > 0 && app.documentFromBasis)
        UpdateDocumentTotal(StoreKindOrder, m_state.documentId);
    if (m_state.code == StoreKindReceipt && m_state.documentId > 0 && app.documentFromBasis)
        UpdateDocumentTotal(StoreKindReceipt, m_state.documentId);
    if (m_state.code == StoreKindExpense && m_state.expenseCreated) {
        m_state.documentChanged = true;
        HeaderWriter::save(database, m_state, *m_form);
        app.currentDocumentId = m_state.documentId;
    }
    return true;
}

void StoreDocumentWindow::buildHeader()
{
    FieldDescriptors fields;
    for (const HeaderFieldDef& f : m_kind->fields)
        fields << Field(f.caption, 2, f.kind, f.dbName, f.kind == 1 ? f.limit : f.limit, f.readOnly ? 1 : 0, f.format, f.check);
    FieldPanelLayout layout;
    layout.labelWidth = 2000;
    layout.widthUnit = 3200;
    layout.columnPitch = 4590;
    layout.rowPitch = 360;
    layout.maxRows = 19;
    for (int i = 0; i < fields.size(); ++i)
        layout.labelLefts.insert(i, 130);
    m_panel->build(fields, layout);
    for (int i = 0; i < fields.size(); ++i)
        if (ComboBoxControl* c = m_panel->combo(i)) {
            FillList(*c, m_kind->fields[i].limit);
            c->setCurrentIndex(-1);
        }
}

QString StoreDocumentWindow::menuTypesText(const QString& keys) const
{
    QStringList lines;
    for (const QString& e : keys.split(QLatin1Char('/'), Qt::SkipEmptyParts)) {
        const int k = int(e.indexOf(QLatin1Char('*')));
        if (k < 0)
            continue;
        const QString menu =
            DbLookupValue(QStringLiteral("select *, ") + MenuTypeNameWithSeasonSql() +
                              QStringLiteral(" as ttname from type_menu where id = ?"),
                          QStringLiteral("ttname"), {e.left(k).toLongLong()})
                .toString();
        const QString day =
            DbLookupValue(QStringLiteral("select * from days where id = ?"), QStringLiteral("dname"), {e.mid(k + 1).toLongLong()})
                .toString();

        lines << menu + QStringLiteral(" (") + day + QLatin1Char(')');
    }
    return lines.join(QStringLiteral("\r\n"));
}

void StoreDocumentWindow::fillHeaderValues()
{
    AppState& app = appState();
    db::Database& database = *currentDatabase();
    const long long recordId = app.currentRecordId;
    std::unique_ptr<db::Recordset> rs;
    if (recordId > 0) {
        try {
            const StoreQuery header = headerQuery(m_state.code, recordId);
            rs = database.openRecordset(header.sql, db::RecordsetType::Snapshot, header.values);
        } catch (const std::exception&) {
        }
    }
    const bool stored = rs && !rs->eof();
    const bool expenseLocked =
        m_state.code == StoreKindExpense &&
        ((recordId > 0 && DbRecordCount(&database, QStringLiteral("select * from menutr where id_ex=?;"), {recordId}) > 0) ||
         (recordId < 1 && app.expenseDocCreated));
    const int titleField = m_state.code < KindTitleFieldCount ? kindTitleFieldIndex[m_state.code] : -1;
    for (int i = 0; i < int(m_kind->fields.size()); ++i) {
        const HeaderFieldDef& f = m_kind->fields[i];
        const QVariant v = stored && rs->hasField(f.dbName) ? rs->value(f.dbName) : QVariant();
        switch (f.kind) {
        case 1: {
            ComboBoxControl* c = m_panel->combo(i);
            m_panel->setTag(i, QStringLiteral("-1"));
            int index = -1;
            if (stored && m_state.code == StoreKindFoodNorms && i == 1)
                index = c->findText(v.toString());
            else if (stored && number(v.toString()) > 0)
                index = c->findKey(int(number(v.toString())));
            c->setCurrentIndex(index);
            if (index >= 0)
                m_panel->setTag(i, QString::number(index));
            break;
        }
        case 2:
            m_panel->checkBox(i)->setChecked(stored && number(v.toString()) != 0);
            m_panel->setTag(i, m_panel->checkBox(i)->isChecked() ? QStringLiteral("1") : QStringLiteral("0"));
            break;
        case 3:
        case 6: {
            DateField* d = m_panel->dateField(i);
            if (stored) {
                const std::optional<double> n = db::JetValue::toDateNumber(v);
                d->setValue(n ? db::JetValue::fromJetDate(*n) : QDateTime());
                m_panel->setTag(i, d->text());
            } else if (f.kind == 3) {
                // A new document of a new period's file is never dated before the balances it starts from.
                const QDate day = app.expenseDocCreated && app.periodStart.isValid() ? app.periodStart : NewDocumentDay(database);
                d->setValue(QDateTime(day, QTime(0, 0), Qt::UTC));
            } else {
                d->setValue(QDateTime(QDate(1899, 12, 30), QTime::currentTime(), Qt::UTC));
            }
            d->setEnabled(!expenseLocked);
            break;
        }
        case 4:
            if (m_state.code == StoreKindDayMenu) {
                const QString keys = stored ? v.toString() : app.dayMenuTypeMenuIds;
                m_panel->setText(i, menuTypesText(keys));
                m_panel->setTag(i, keys);
            } else {
                m_panel->setText(i, stored ? v.toString() : QString());
                m_panel->setTag(i, m_panel->text(i));
            }
            break;
        default:
            if (m_state.code == StoreKindDayMenu && f.dbName == QLatin1String("st"))
                m_panel->setText(i, stored ? formedByText(cellText(v)) : formedByText(m_typeMenuStatus));
            else
                m_panel->setText(i, stored ? cellText(v).trimmed() : QString());
            m_panel->setTag(i, m_panel->text(i));
            break;
        }
        if (i == titleField)
            m_titleText = m_panel->text(i);
    }
    // A new food norm takes the eater type and group of the list it was added from.
    if (m_state.code == StoreKindFoodNorms) {
        if (recordId > 0) {
            m_state.normGroupIndex = m_panel->combo(1)->currentIndex();
        } else {
            m_panel->combo(0)->selectKey(int(app.presetId2));
            const int g = m_panel->combo(1)->findText(app.presetText1, Qt::MatchCaseSensitive);
            if (g >= 0)
                m_panel->combo(1)->setCurrentIndex(g);
        }
        const long long eater = m_form->chosenKey(0).toLongLong();
        const QString group = m_panel->text(1).trimmed();
        if (eater > 0 && !group.isEmpty() && recordId < 1)
            m_panel->setText(2, db::JetValue::toText(DbLookupValue(QStringLiteral("select norm from norms where gname=? and id_type_eating=?"),
                                                                   QStringLiteral("norm"), {group, eater})));
    }
    // The number of a new or copied document.
    if (m_kind->numberField >= 0 && (m_state.copyRecord || m_state.isNew()) &&
        (m_panel->text(m_kind->numberField).trimmed().isEmpty() || m_state.copyRecord)) {
        const QString next = m_state.code == StoreKindDayMenu
                                 ? NextDayMenuNumber()
                                 : NextDocumentNumber(m_state.code == StoreKindExpense ? 22 : m_state.code);
        m_panel->setText(m_kind->numberField, next);
    }
    if (hasField(m_kind->fields, QStringLiteral("norm")) == false && stored && rs->hasField(QStringLiteral("comment"))) {
        m_comment->setText(rs->value(QStringLiteral("comment")).toString());
    }
    m_comment->setProperty("tag", m_comment->text());
}

void StoreDocumentWindow::applyCopyAndOffers()
{
    AppState& app = appState();
    db::Database& database = *currentDatabase();
    if (m_state.code == StoreKindWriteOff && m_state.documentId < 1)
        offerExpiredLines();
    if (!m_state.copyRecord)
        return;
    bool withLines = false;
    if (DocumentCopy::sourceHasLines(database, m_state))
        withLines = Messages::show(DocumentCopy::question(m_state.code), MsgIcon::Question, MsgButtons::YesNo) == MsgAnswer::Yes;
    else if (m_state.code == StoreKindDayMenu) {
        // A day menu copied from one without lines waits for OK.
        m_state.pendingCopy = true;
        app.pendingCopy = true;
        return;
    }
    // The copy is a document written for this window: held until OK keeps it.
    beginHoldingNewDocument();
    if (!DocumentCopy::write(database, m_state, *m_form, withLines)) {
        endHoldingNewDocument(false);
        return;
    }
    app.currentDocumentId = m_state.headerId();
    app.dialogResult = true;
    m_state.unconfirmed = true;
    m_state.pendingCopy = withLines || m_state.code == StoreKindFoodNorms || m_state.code == StoreKindDayMenu;
    app.pendingCopy = m_state.pendingCopy;
    if (m_state.code == StoreKindFoodNorms)
        m_state.documentChanged = true;
    if (m_state.code == StoreKindDayMenu)
        m_state.copyRecord = false;
    // The copy's own fields now show what was written. A day menu's "Тип меню" keeps its keys (menu
    // type * plan day) as its tag: that is what is saved, the text only shows them.
    for (int i = 0; i < m_panel->fieldCount(); ++i)
        if (!(m_state.code == StoreKindDayMenu && m_kind->fields[i].kind == 4))
            m_panel->setTag(i, m_panel->text(i));
}

void StoreDocumentWindow::setCaption()
{
    QString caption = m_kind->caption;
    const int numberField = m_kind->numberField;
    if (m_state.code == StoreKindDayMenu) {
        const QString number = numberField >= 0 ? m_panel->text(numberField) : QString();
        caption += QStringLiteral(" №") + QString(number).remove(QLatin1Char('*'));
        if (m_state.dayMenuId > 0) {
            const DateField* d = m_panel->dateField(1);
            if (d && !d->isNull())
                caption += QStringLiteral(" от ") + d->text();
        }
    } else if (m_state.code == StoreKindFoodNorms) {
        caption += QStringLiteral(": ") + (m_state.isNew() ? QStringLiteral("Новое") : m_titleText);
    } else {
        // A written document, a copy included, shows its own number.
        caption += QStringLiteral(": ") +
                   (m_state.isNew() ? QStringLiteral("Новое") : m_panel->text(numberField).trimmed());
    }
    setWindowTitle(caption);
}

void StoreDocumentWindow::markChanged()
{
    if (m_loading)
        return;
    if (!(m_state.documentChanged && windowTitle().contains(QLatin1Char('*'))))
        setWindowTitle(windowTitle() + QStringLiteral(" *"));
    m_state.documentChanged = true;
    m_edited = true;
}

void StoreDocumentWindow::onTextChanged(int field)
{
    if (m_loading)
        return;
    if (m_panel->text(field) == m_panel->tag(field))
        return;
    // A day menu's caption names its number and date: it follows them as they are typed, marked unsaved.
    if (m_state.code == StoreKindDayMenu && field == m_kind->numberField)
        setCaption();
    markChanged();
}

void StoreDocumentWindow::onFieldChanged(int field)
{
    if (m_loading)
        return;
    if (m_state.code == StoreKindDayMenu && field == 1)
        setCaption();
    markChanged();
    // A food norm shows the norm of the chosen group and eater type.
    if (m_state.code == StoreKindFoodNorms && (field == 0 || field == 1)) {
        const long long eater = m_form->chosenKey(0).toLongLong();
        const QString group = m_panel->text(1).trimmed();
        if (eater > 0 && !group.isEmpty())
            m_panel->setText(2, db::JetValue::toText(DbLookupValue(QStringLiteral("select norm from norms where gname=? and id_type_eating=?"),
                                                                   QStringLiteral("norm"), {group, eater})));
        else
            m_panel->setText(2, QString());
    }
}
