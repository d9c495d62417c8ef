// The record dialog's text fields as the user works in them: marking the record changed, checking a typed
// number when the field is left, and what a changed figure recomputes (a menu-requirement line spreads
// its totals over its work rows by their shares).

#include "records/RecordDialogWidget.h"
#include "records/RecordDialogHelpers.h"

#include "platform/db/JetFunctions.h"
#include "data/common/AppState.h"
#include "data/common/DbAccess.h"
#include "data/common/WindowCodes.h"
#include "platform/core/Messages.h"
#include "platform/core/Settings.h"
#include "platform/db/Database.h"
#include "platform/db/JetParameters.h"
#include "platform/db/JetValue.h"
#include "platform/db/Recordset.h"
#include "logic/records/FieldInputRules.h"
#include "logic/records/RecordDialogRules.h"
#include "logic/records/RecordSavingRules.h"

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QSpinBox>
#include <QTimer>

using namespace recorddialog;

namespace {

// The work rows of the menu-requirement product line being edited: those of its dish, product and
// menu-requirement, in its meal when it has one, of one eater type when `eaterType` is not 0, in the
// order the rows were written.
struct LineRows {
    QString sql;
    db::SqlParams params;
};

LineRows lineRows(long long eaterType)
{
    const AppState& s = appState();
    LineRows rows;
    rows.sql = QStringLiteral("SeLECT * FROM menutr_point1, products,ed_izmer WHERE ");
    if (eaterType != 0) {
        rows.sql += QStringLiteral("id_type_eating=? and ");
        rows.params.push_back(eaterType);
    }
    rows.sql += QStringLiteral("id_card=?");
    rows.params.push_back(s.lineCardId);
    if (s.lineEatingId != 0) {
        rows.sql += QStringLiteral(" and id_eating=?");
        rows.params.push_back(s.lineEatingId);
    }
    rows.sql += QStringLiteral(" and id_product=? and products.id=menutr_point1.id_product and ed_izmer.id=products.id_ed_izmer"
                               " and idm1=? ORDER BY menutr_point1.IDMP1;");
    rows.params.push_back(s.lineProductId);
    rows.params.push_back(s.lineMenuReqId);
    return rows;
}

}  // namespace

// ---- Text fields -----------------------------------------------------------------------------------

void RecordDialogWidget::onTextChanged(int i)
{
    if (m_loading)
        return;
    if (m_panel->tag(i) != m_panel->text(i))
        MarkRecordModified();
}

void RecordDialogWidget::onFieldEntered(int i)
{
    const int type = m_panel->descriptors()[i].controlType;
    if (type == FieldText || type == FieldPassword) {
        if (QLineEdit* e = m_panel->lineEdit(i))
            QTimer::singleShot(0, e, [e] { e->selectAll(); });
        recordSavingRules().reactToTextEntry(*this, i);
    } else if (type == FieldNote) {
        if (QPlainTextEdit* n = m_panel->note(i))
            n->selectAll();
    } else if (type == FieldSpin) {
        if (QSpinBox* sp = m_panel->spin(i))
            sp->selectAll();
    }
}

void RecordDialogWidget::onFieldLeft(int i)
{
    // While the focus goes back to a refused text, the field it passed through was not worked in: its
    // leaving asks and recomputes nothing.
    if (m_unloading || m_leaveFailed)
        return;
    switch (m_panel->descriptors()[i].controlType) {
    case FieldText:
        applyTextFieldRules(i);
        break;
    case FieldList:
        settleListField(i);
        break;
    case FieldDate:
    case FieldTime:
        // A typed day its month does not have is refused; the field keeps its date from before.
        if (DateField* d = m_panel->dateField(i); d && !d->acceptTyped()) {
            holdFocusAfterRefusal(i, true);
            break;
        }
        recordSavingRules().reactToDateLeft(*this, i);
        break;
    default:
        break;
    }
}

void RecordDialogWidget::applyTextFieldRules(int i)
{
    const FieldDescriptor& f = m_panel->descriptors()[i];
    const LeaveOutcome out = ApplyLeaveRules(m_panel->text(i), f.numberFormat, f.check);
    if (out.negativeNotice)
        Messages::info(NegativeValueMessage());
    if (out.text != m_panel->text(i))
        m_panel->setText(i, out.text);
    LeaveFailure failure = out.failure;
    if (failure == LeaveFailure::None) {
        if (m_kind == KindVitaminisationJournal && (i == 3 || i == 4))
            setFieldText(5, VitaminJournalTotal(fieldText(3), fieldText(4)));
        if (m_kind == KindMenuRequirementProducts && caption().contains(QLatin1Char('*')))
            recalcMenuRequirementLine(i);
        if (isOneOf(m_kind, {KindReceipts, KindStoreBalances, KindOrders})) {
            bool ok = true;
            if (i == 2 || i == 3)
                ok = recordSavingRules().RecalcAmounts(*this, i);
            else if (i == 4)
                ok = recordSavingRules().RecalcFromAmount(*this, i);
            if (!ok)
                failure = LeaveFailure::Fraction;
        }
    }
    if (failure == LeaveFailure::None)
        return;
    Messages::warning(LeaveFailureMessage(failure));
    if (failure == LeaveFailure::Fraction) {
        QString text = m_panel->text(i);
        text.replace(QLatin1Char('.'), QLatin1Char(','));
        m_panel->setText(i, text);
        // A line's sum stays what the accepted quantity and price made of it: the refused text cannot be
        // saved (the focus stays with it), and a sum put to 0 here would outlast the text's correction
        // whenever the refused field was not the quantity or the price.
    }
    // The text that failed stays; the focus goes back to it once the move that left it is over.
    holdFocusAfterRefusal(i, failure != LeaveFailure::WholeNumber);
}

// A field refused what was typed: the OK that follows does nothing, and the focus goes back to the field
// once the move that left it is over.
void RecordDialogWidget::holdFocusAfterRefusal(int i, bool selectAll)
{
    m_leaveFailed = true;
    QTimer::singleShot(0, this, [this, i, selectAll] {
        focusField(i, selectAll);
        m_leaveFailed = false;
    });
}

// The share of each work row of the product line in the four totals shown, for spreading a changed total
// over the rows.
void RecordDialogWidget::computeLineShares()
{
    AppState& s = appState();
    const LineRows line = lineRows(0);
    const char* columns[] = {"kol", "kolv", "kolN", "kolNv"};
    QVector<double> values[4];
    auto rows = currentDatabase()->openRecordset(line.sql, db::RecordsetType::Snapshot, line.params);
    for (; !rows->eof(); rows->moveNext()) {
        for (int c = 0; c < 4; ++c)
            values[c] << db::JetValue::toNumber(rows->value(QString::fromLatin1(columns[c]))).value_or(0);
    }
    const int fields[] = {1, 2, 4, 5};
    QStringList* targets[] = {&s.lineValuesA, &s.lineValuesB, &s.lineValuesC, &s.lineValuesD};
    for (int c = 0; c < 4; ++c)
        *targets[c] = LineShares(values[c], db::JetFunctions::leadingNumber(fieldText(fields[c]), true));
}

void RecordDialogWidget::recalcMenuRequirementLine(int i)
{
    const AppState& cs = appState();
    AppState& s = appState();
    const int partner = i == 1 ? 2 : i == 2 ? 1 : i == 4 ? 5 : i == 5 ? 4 : -1;
    if (cs.lineTypeEatingId != 0) {
        if (db::JetFunctions::leadingNumber(fieldText(i), true) == 0 || tag(i) == fieldText(i))
            return;
        // The rows of this dish (in this meal, when the line has one) for the eater type: the eater count
        // is read from the first of them, in the order the rows were written.
        const LineRows line = lineRows(cs.lineTypeEatingId);
        ignoringErrors([&] {
            setEditedRecord(currentDatabase()->openRecordset(line.sql, db::RecordsetType::Dynaset, line.params));
            db::Recordset* rows = editedRecord();
            s.lineEaterCount = 0;
            if (rows && !rows->eof()) {
                const double kol = db::JetValue::toNumber(rows->value(QStringLiteral("kol"))).value_or(0);
                if (kol > 0) {
                    const double factor = db::JetFunctions::leadingNumber(QStringLiteral("0") + valueText(DbLookupValue(
                        QStringLiteral("select * from ed_izmer where id=?;"), QStringLiteral("koef"),
                        {rows->value(QStringLiteral("id_ed_izmer"))})), true);
                    const double kolv = db::JetValue::toNumber(rows->value(QStringLiteral("kolv"))).value_or(0);
                    s.lineEaterCount = static_cast<long long>(db::JetValue::roundHalfEven(kolv * factor / kol));
                }
                if (s.lineEaterCount >= 1 && partner >= 0) {
                    long digits = static_cast<long>(db::JetValue::toNumber(rows->value(QStringLiteral("rule_okr"))).value_or(0)) - 1;
                    if (digits == -1)
                        digits = GetSetting(QStringLiteral("Settings"), QStringLiteral("tochOkrugl"), QStringLiteral("3")).toLong();
                    const double koef = db::JetValue::toNumber(rows->value(QStringLiteral("koef"))).value_or(1);
                    recordSavingRules().RecalcLineQuantity(*this, partner, i, digits, static_cast<int>(s.lineEaterCount), koef);
                }
            }
        });
    } else {
        if (tag(i) == fieldText(i))
            return;
        const QStringList* shares = i == 1 ? &cs.lineValuesA : i == 2 ? &cs.lineValuesB : i == 4 ? &cs.lineValuesC : i == 5 ? &cs.lineValuesD : nullptr;
        if (shares && partner >= 0)
            ignoringErrors([&] {
                // The saving rules take the rows' query as one text: the database layer writes its ids in.
                const LineRows line = lineRows(0);
                recordSavingRules().DistributeLineQuantity(*this, partner, i, db::FillJetParameters(line.sql, line.params), *shares);
            });
    }
    setTag(i, fieldText(i));
}
