/*
 * Checks a store document's header fields and writes them as one row, together with whatever the
 * caller adds, in a single transaction. The save goes through the field checks, the day-off
 * question, the food norm plan and the caller's own check, and only then opens the transaction, so
 * that none of these questions is asked while it is open. The row writer puts the new row's id
 * into the shared state, where the caller's extra writing can find it. If the writing fails, the
 * state is put back as it was, but changes already made to the form, such as a replaced number,
 * stay.
 */
#include "logic/stock/HeaderWriter.h"

#include "logic/stock/DocumentTotal.h"

#include "data/common/Transactions.h"
#include "data/common/DbAccess.h"
#include "data/common/FailedAction.h"
#include "platform/core/Messages.h"
#include "platform/db/Database.h"
#include "platform/db/JetValue.h"
#include "logic/stock/BatchBalance.h"
#include "logic/stock/FoodNormRules.h"
#include "logic/stock/HeaderForm.h"
#include "logic/stock/StoreDocumentKinds.h"
#include "logic/stock/StoreDocumentState.h"


namespace {

// A used number is replaced by the next one at most this many times before the user is asked to type one.
constexpr int MaxNumberRetries = 20;

// "12a" gives "12"; text that starts with another character gives an empty string, which the
// number search then skips.
QString leadingDigits(const QString& text)
{
    int n = 0;
    while (n < text.size() && text.at(n).isDigit())
        ++n;
    return text.left(n);
}

// The document date the header fields hold (the first date field); today when there is none.
QDate documentDate(const StoreKind& kind, const HeaderForm& form)
{
    // An empty date field does not end the search: the next date field is tried before today is
    // taken.
    for (int i = 0; i < int(kind.fields.size()); ++i)
        if (kind.fields[i].kind == 3) {
            const QDateTime value = form.dateTime(i);
            if (value.isValid())
                return value.date();
        }
    return QDate::currentDate();
}

// The condition on the document's year; its `?` marks are given the first days of the year and of the
// next one (yearBounds).
QString yearCondition(const StoreKind& kind)
{
    // A kind without a date field has its numbers compared across all its rows. The condition then
    // has no `?` marks, and yearBounds must return no values to match.
    if (kind.dateField.isEmpty())
        return QStringLiteral("1=1");
    return QStringLiteral("%1>=? and %1<?").arg(kind.dateField);
}

db::SqlParams yearBounds(const StoreKind& kind, const QDate& date)
{
    if (kind.dateField.isEmpty())
        return {};
    const QDate first(date.year(), 1, 1);
    // The upper bound is excluded by the condition, so for 15.03.2026 the range runs from
    // 01.01.2026 up to, but without, 01.01.2027, and a value with a time on 31 December still
    // belongs to the year.
    return {first, first.addYears(1)};
}

// Needs a kind with a number field; numberTaken and nextNumberInYear return early when numberField
// is negative.
QString numberColumn(const StoreKind& kind)
{
    return QLatin1Char('[') + kind.fields[kind.numberField].dbName + QLatin1Char(']');
}

// The result is false in every case, so that a check can warn, move the focus and fail in one
// return.
bool refuse(HeaderForm& form, int field, const QString& text)
{
    Messages::warning(text);
    form.focus(field);
    return false;
}

// The checks of one field; false after a refusal.
bool checkField(db::Database& database, const StoreKind& kind, StoreDocumentState& state, HeaderForm& form, int i)
{
    const HeaderFieldDef& f = kind.fields[i];
    if (f.check <= 0)
        return true;
    if (f.kind == 1) {
        // Text that matches no item is emptied by chooseTypedItem, so the test below then finds
        // the field empty and refuses it.
        if (!form.chosenKey(i).isValid() && !form.text(i).trimmed().isEmpty())
            form.chooseTypedItem(i);
        if (!form.chosenKey(i).isValid() && form.text(i).trimmed().isEmpty())
            return refuse(form, i,
                          QStringLiteral("Необходимо обязательно выбрать строку в списке \"%1\".").arg(f.caption));
        return true;
    }
    if (f.kind != 0 && f.kind != 4)
        return true;
    const QString value = f.kind == 4 && kind.code == StoreKindDayMenu ? form.memoKeys(i).trimmed() : form.text(i).trimmed();
    if (value.isEmpty() && form.text(i).trimmed().isEmpty())
        return refuse(form, i, QStringLiteral("Необходимо обязательно заполнить поле \"%1\".").arg(f.caption));
    if (f.format == 2) {
        double norm = 0;
        if (!FoodNormRules::readNorm(value, norm))
            return refuse(form, i,
                          QStringLiteral("Значение \"%1\" поля \"%2\" не корректно. Измените введенное значение.")
                              .arg(value, f.caption));
    }
    if (f.check != 2 || i != kind.numberField)
        return true;

    // A number used by another document of the kind in the same year.
    const QDate date = documentDate(kind, form);
    // A copy has no row of its own yet, so no row is left out. For a stored document its own row
    // is, or keeping its number would count as a clash.
    const long long self = state.copyRecord ? 0 : state.headerId();
    // The number is tested again after each replacement, because the proposed one may be taken
    // too. With a limit of 20 there are up to 21 tests and 20 replacements: the last pass only
    // tests, and a number still taken there focuses the field and refuses without a question.
    for (int attempt = 0; attempt <= MaxNumberRetries; ++attempt) {
        const QString number = form.text(i).trimmed();
        if (!HeaderWriter::numberTaken(database, kind.code, number, date, self))
            return true;
        const QString next = HeaderWriter::nextNumberInYear(database, kind.code, date);
        // In these cases the number is replaced without asking: a copy of anything but a day menu,
        // an expense with expenseCreated set, and a write-off that has no id yet.
        const bool silent = (state.copyRecord && kind.code != StoreKindDayMenu) ||
                            (kind.code == StoreKindExpense && state.expenseCreated) ||
                            (kind.code == StoreKindWriteOff && state.documentId < 1);
        if (silent && attempt < MaxNumberRetries) {
            form.setText(i, next);
            continue;
        }
        const QString question =
            QStringLiteral("Значение \"%1\" поля \"%2\" уже имеется в другом документе. Следующий номер документа \"%3\"? "
                           "\"Да\" - заменить автоматически, \"Нет\" - изменить вручную.")
                .arg(number, f.caption, next);
        if (attempt < MaxNumberRetries && Messages::show(question, MsgIcon::Warning, MsgButtons::YesNo) == MsgAnswer::Yes) {
            form.setText(i, next);
            continue;
        }
        form.focus(i);
        return false;
    }
    form.focus(i);
    return false;
}

QVariant fieldValue(const StoreKind& kind, const HeaderFieldDef& f, int i, const HeaderForm& form)
{
    auto textOrNull = [](const QString& t) { return t.trimmed().isEmpty() ? QVariant() : QVariant(t.trimmed()); };
    switch (f.kind) {
    case 1:
        // The group of a food norm is stored by its name, not by a key, so a name just put into
        // the list by the plan can be written too.
        if (kind.code == StoreKindFoodNorms && i == 1)
            return form.text(i).trimmed();
        // A list with nothing chosen is stored as 0, not as null.
        return form.chosenKey(i).isValid() ? form.chosenKey(i) : QVariant(0);
    case 2:
        // Jet keeps a true Yes/No value as -1.
        return form.checked(i) ? -1 : 0;
    case 3: {
        const QDateTime v = form.dateTime(i);
        // Document dates hold the day only.
        return v.isValid() ? QVariant(QDateTime(v.date(), QTime(0, 0), Qt::UTC)) : QVariant();
    }
    case 4:
        if (kind.code == StoreKindDayMenu)
            return textOrNull(form.memoKeys(i));
        return textOrNull(form.text(i));
    case 6: {
        const QDateTime v = form.dateTime(i);
        return v.isValid() ? QVariant(v.time().toString(QStringLiteral("HH:mm:ss"))) : QVariant();
    }
    default:
        // Read from the box again because the plan may have put the group's stored norm there.
        if (kind.code == StoreKindFoodNorms && f.format == 2) {
            double norm = 0;
            FoodNormRules::readNorm(form.text(i), norm);
            return norm;
        }
        return textOrNull(form.text(i));
    }
}

void writeRow(db::Database& database, const StoreKind& kind, StoreDocumentState& state, HeaderForm& form,
              const std::vector<FoodNormPlan::Statement>& ruleStatements)
{
    // The group statements run before the row is written, so the row's own values from the form
    // have the last word over what these statements did to it.
    for (const FoodNormPlan::Statement& s : ruleStatements)
        database.execute(s.sql, s.values);
    const bool add = state.isNew() || state.copyRecord;
    // A new header goes in through a recordset of no rows: the whole table would be read first.
    auto rs = add ? database.openRecordset(QStringLiteral("select * from %1 where id=0").arg(kind.headerTable))
                  : database.openRecordset(QStringLiteral("select * from %1 where id=?").arg(kind.headerTable),
                                           db::RecordsetType::Dynaset, {state.headerId()});
    if (add) {
        rs->addNew();
    } else {
        // The row may have been deleted since the document was opened. The exception leaves the
        // transaction and save reports it to the user.
        if (rs->eof())
            throw db::DbError(QStringLiteral("Документ удален из базы данных."));
        rs->edit();
    }
    for (int i = 0; i < int(kind.fields.size()); ++i) {
        const HeaderFieldDef& f = kind.fields[i];
        // "Формируем по:" is computed from the menu type and has no column.
        if (f.readOnly && f.kind == 0)
            continue;
        rs->setValue(f.dbName, fieldValue(kind, f, i, form));
    }
    if (kind.code == StoreKindDayMenu)
        rs->setValue(QStringLiteral("id_type_menu"), state.typeMenuId);
    if (kind.code != StoreKindFoodNorms) {
        if (state.isNew())
            rs->setValue(QStringLiteral("sum"), 0);
        // Here normsId is the id of the copied row in the same header table. The source's sum
        // replaces the 0 set above for a new document; a source without a readable sum gives 0.
        if (state.copyRecord && state.normsId > 0) {
            const QVariant sourceSum = DbLookupValue(
                &database, QStringLiteral("select [sum] from %1 where id=?").arg(kind.headerTable), QStringLiteral("sum"),
                {state.normsId});
            rs->setValue(QStringLiteral("sum"), db::JetValue::toNumber(sourceSum).value_or(0.0));
        }
        const QString comment = form.comment().trimmed();
        rs->setValue(QStringLiteral("comment"), comment.isEmpty() ? QVariant() : QVariant(comment));
    }
    // The id is taken before update(), while the recordset still stands on the row being written.
    const long long id = rs->value(QStringLiteral("id")).toLongLong();
    rs->update();
    // A day menu's date decides its prices: its total follows the header as written.
    if (kind.code == StoreKindDayMenu && !add)
        WriteDocumentTotal(database, StoreKindDayMenu, id);
    // Set inside the transaction so that the caller's extra writing can tie its lines to the
    // header, as the expired write-off does with documentId.
    if (add) {
        if (kind.code == StoreKindDayMenu)
            state.dayMenuId = id;
        else
            state.documentId = id;
    }
}

// A day menu dated on a day off of the organisation is written only when the user agrees; asked when
// the date is new or changed. False after "Нет" (the focus on the date).
bool confirmWorkingDay(db::Database& database, const StoreKind& kind, const StoreDocumentState& state, HeaderForm& form)
{
    if (kind.code != StoreKindDayMenu)
        return true;
    const QDateTime value = form.dateTime(1);
    if (!value.isValid())
        return true;
    // For a stored menu only the days are compared, so saving it again with its date unchanged
    // does not repeat the question.
    if (!state.isNew() && !state.copyRecord) {
        const std::optional<double> stored = db::JetValue::toDateNumber(
            DbLookupValue(&database, QStringLiteral("select ddate from day_menu where id=?"), QStringLiteral("ddate"),
                          {state.dayMenuId}));
        if (stored && db::JetValue::fromJetDate(*stored).date() == value.date())
            return true;
    }
    const QString dayOff = HeaderWriter::dayOffText(database, value.date());
    if (dayOff.isEmpty())
        return true;
    if (Messages::show(dayOff + QStringLiteral(" Сохранить меню на день на эту дату?"), MsgIcon::Warning, MsgButtons::YesNo,
                       MsgAnswer::No) == MsgAnswer::Yes)
        return true;
    form.focus(1);
    return false;
}

}  // namespace

QString HeaderWriter::dayOffText(db::Database& database, const QDate& date)
{
    // The working week of the settings: 0 five days, 1 six days, 2 seven days.
    const int week = int(db::JetValue::toNumber(DbLookupValue(&database, QStringLiteral("select * from inf"), QStringLiteral("5week")))
                             .value_or(0.0));
    const int day = date.dayOfWeek();
    // Qt counts Monday as 1 and Sunday as 7, so the first test covers both Saturday and Sunday. A
    // setting that cannot be read counts as 0, the five-day week.
    const bool off = (week == 0 && day >= Qt::Saturday) || (week == 1 && day == Qt::Sunday);
    if (!off)
        return QString();
    return QStringLiteral("%1 (%2) - выходной день: организация работает по %3-дневной рабочей неделе.")
        .arg(date.toString(QStringLiteral("dd.MM.yyyy")), day == Qt::Sunday ? QStringLiteral("воскресенье") : QStringLiteral("суббота"))
        .arg(week == 0 ? 5 : 6);
}

QDate HeaderWriter::documentDate(int code, const HeaderForm& form)
{
    const StoreKind* kind = storeKind(code);
    // The `::` is needed: inside this method the plain name would find the method itself and hide
    // the helper above. An unknown kind code gives today.
    return kind ? ::documentDate(*kind, form) : QDate::currentDate();
}

QString HeaderWriter::writeFailureText(int code, const QString& reason)
{
    return QStringLiteral("Возникла ошибка при сохранении данных. Проверьте, изменились ли данные в %1. Ошибка: %2")
        .arg(code == StoreKindFoodNorms ? QStringLiteral("норме") : QStringLiteral("документе"), reason);
}

bool HeaderWriter::numberTaken(db::Database& database, int code, const QString& number, const QDate& date,
                               long long exceptId)
{
    const StoreKind* kind = storeKind(code);
    if (!kind || kind->numberField < 0)
        return false;
    const QString sql =
        QStringLiteral("select id from %1 where %2=? and %3 and id<>?").arg(kind->headerTable, numberColumn(*kind), yearCondition(*kind));
    // The values must follow the order of the marks: the number, the two year bounds if the kind
    // has a date field, then the id to leave out. The whole text is compared, so "12" and "12a"
    // are different numbers.
    db::SqlParams values{number};
    for (const QVariant& bound : yearBounds(*kind, date))
        values.push_back(bound);
    values.push_back(exceptId);
    return DbRecordCount(&database, sql, values) > 0;
}

QString HeaderWriter::nextNumberInYear(db::Database& database, int code, const QDate& date)
{
    const StoreKind* kind = storeKind(code);
    if (!kind || kind->numberField < 0)
        return QStringLiteral("1");
    long long greatest = 0;
    // With "7", "12a" and "б/н" in the year the result is "13": letters after the digits are
    // ignored, text without leading digits is skipped, and gaps are not filled. A failed read
    // keeps the greatest number found so far, so the result may be in use; checkField tests it
    // again.
    try {
        auto rs = database.openRecordset(
            QStringLiteral("select %1 from %2 where %3").arg(numberColumn(*kind), kind->headerTable, yearCondition(*kind)),
            db::RecordsetType::Snapshot, yearBounds(*kind, date));
        for (; !rs->eof(); rs->moveNext()) {
            bool ok = false;
            const long long n = leadingDigits(rs->value(0).toString().trimmed()).toLongLong(&ok);
            if (ok && n > greatest)
                greatest = n;
        }
    } catch (const std::exception&) {
    }
    return QString::number(greatest + 1);
}

HeaderOutcome HeaderWriter::save(db::Database& database, StoreDocumentState& state, HeaderForm& form,
                                 const std::function<void(db::Database&)>& alsoWrite, const std::function<bool()>& checked)
{
    // Nothing changed counts as written, and alsoWrite is not run either. A caller with lines to
    // add must set documentChanged first, as the expired write-off does.
    if (!state.documentChanged)
        return HeaderOutcome::Written;
    const StoreKind* kind = storeKind(state.code);
    if (!kind)
        return HeaderOutcome::Refused;
    for (int i = 0; i < int(kind->fields.size()); ++i)
        if (!checkField(database, *kind, state, form, i))
            return HeaderOutcome::Refused;
    if (!confirmWorkingDay(database, *kind, state, form))
        return HeaderOutcome::Refused;

    FoodNormPlan plan;
    if (kind->code == StoreKindFoodNorms) {
        // The plan comes after the field checks because it reads the norm without reporting bad
        // text. It may change the form, so it must also come before the row is written.
        plan = FoodNormRules::plan(database, state, form);
        if (plan.outcome == FoodNormPlan::Refuse)
            return HeaderOutcome::Refused;
        if (plan.outcome == FoodNormPlan::CloseWindow)
            return HeaderOutcome::CloseWithoutSaving;
    }

    // The caller's check runs last, on the form as the steps above left it, and can still stop the
    // save before anything is written.
    if (checked && !checked())
        return HeaderOutcome::Refused;
    // writeRow sets the new id before the commit. If the writing fails, that id has no row, and a
    // state that kept it would make the next save look for a deleted document instead of adding a
    // new one. The copy is taken after the plan, so normGroupIndex keeps what the plan set.
    const StoreDocumentState before = state;
    try {
        RunInTransaction(database, [&] {
            // The header goes first: alsoWrite may need the id that writeRow stores in the state.
            writeRow(database, *kind, state, form, plan.statements);
            if (alsoWrite)
                alsoWrite(database);
        });
    } catch (const std::exception& error) {
        state = before;
        // The general message is shown only when tellFileFailure returns false, so the user gets
        // one message for one failure.
        if (!FailedAction::tellFileFailure(error))
            Messages::show(writeFailureText(kind->code, QString::fromUtf8(error.what())), MsgIcon::Warning);
        return HeaderOutcome::Refused;
    }
    state.documentChanged = false;
    state.headerSaved = true;
    // With the flag cleared the next save edits the row just written; while it is set, writeRow
    // adds a row. For food norms and day menus the flag is left as it is.
    if (kind->code != StoreKindFoodNorms && kind->code != StoreKindDayMenu)
        state.copyRecord = false;
    return HeaderOutcome::Written;
}
