/*
 * Checks how HeaderWriter::save writes the header of a receipt (code 24) or a write-off (code 25),
 * and how nextNumberInYear picks a number, here for expense documents (code 22). Each test fills a
 * store of its own with earlier documents, builds a state and a form, calls save and compares the
 * outcome, the state and the stored row. Questions and refusals are scripted before the save,
 * since it asks them while it runs.
 */
#include "FakeHeaderForm.h"
#include "StoreDatabase.h"

#include "platform/db/Database.h"
#include "logic/stock/HeaderWriter.h"
#include "logic/stock/StoreDocumentKinds.h"
#include "logic/stock/StoreDocumentState.h"
#include "support/ScriptedMessages.h"

#include <gtest/gtest.h>

namespace {

// The year of this day is the one in which numbers must be unique. A few days earlier is still the
// same year, while addYears(-1) falls outside it.
const QDate kDay(2026, 3, 10);

// A receipt's header fields: number, date, time, supplier, invoice number.
FakeHeaderForm receiptForm(const QString& number, const QDate& date = kDay)
{
    FakeHeaderForm form(5);
    form.fields[0].text = number;
    form.setDate(1, date);
    // A time alone is carried on 30.12.1899, day zero of OLE Automation dates, so only its time
    // part matters.
    form.fields[2].date = QDateTime(QDate(1899, 12, 30), QTime(9, 45), Qt::UTC);
    form.setList(3, {QStringLiteral("ООО Молоко")}, {QVariant(7)});
    form.chooseKey(3, 7);
    // The spaces around this value and the comment are deliberate: both are expected back trimmed.
    form.fields[4].text = QStringLiteral(" Н-15 ");
    form.commentText = QStringLiteral("  первая поставка ");
    return form;
}

// The id keeps its default, which marks the document as new, and the changed flag makes save write
// it.
StoreDocumentState newDocument(int code)
{
    StoreDocumentState s;
    s.code = code;
    s.documentChanged = true;
    return s;
}

TEST(HeaderWriterTest, NewReceiptIsWrittenWithItsFieldsAndTotalZero)
{
    StoreDatabase w;
    StoreDocumentState state = newDocument(24);
    FakeHeaderForm form = receiptForm(QStringLiteral("5"));
    ASSERT_EQ(HeaderWriter::save(w.db(), state, form), HeaderOutcome::Written);
    EXPECT_GT(state.documentId, 0);
    // A successful save clears the changed flag, so calling save again would write nothing.
    EXPECT_FALSE(state.documentChanged);
    EXPECT_TRUE(state.headerSaved);
    w.reopen();
    auto rs = w.db().openRecordset(QStringLiteral("select * from receipt where id=%1").arg(state.documentId));
    ASSERT_FALSE(rs->eof());
    EXPECT_EQ(rs->value(QStringLiteral("№docum")).toString(), QStringLiteral("5"));
    EXPECT_EQ(rs->value(QStringLiteral("rdate")).toDateTime().date(), kDay);
    // The date is stored at midnight and the time of day goes to its own column, rtime.
    EXPECT_EQ(rs->value(QStringLiteral("rdate")).toDateTime().time(), QTime(0, 0));
    EXPECT_EQ(rs->value(QStringLiteral("rtime")).toDateTime().time(), QTime(9, 45));
    EXPECT_EQ(rs->value(QStringLiteral("id_supplier")).toInt(), 7);
    EXPECT_EQ(rs->value(QStringLiteral("nomerNaklText")).toString(), QStringLiteral("Н-15"));
    EXPECT_EQ(rs->value(QStringLiteral("comment")).toString(), QStringLiteral("первая поставка"));
    EXPECT_EQ(rs->value(QStringLiteral("sum")).toDouble(), 0);
}

TEST(HeaderWriterTest, NumberRulesAsATable)
{
    struct Case {
        const char* name;
        int code;
        QString number;
        bool copy;
        MsgAnswer answer;        // to the next-number question; Ok: no question expected
        HeaderOutcome outcome;
        QString stored;          // the number written ("" when nothing is)
    };
    // The expected 13 comes from the rows inserted below: this year holds 3 and 12А, whose leading
    // number is 12, and 12 + 1 = 13. The 20 belongs to last year, so it neither blocks a new 20
    // nor raises the next number to 21. Case is ignored for Cyrillic too, so 12а collides with
    // 12А.
    const Case cases[] = {
        {"free number", 24, QStringLiteral("4"), false, MsgAnswer::Ok, HeaderOutcome::Written, QStringLiteral("4")},
        {"used number, Yes takes the next", 24, QStringLiteral("3"), false, MsgAnswer::Yes, HeaderOutcome::Written,
         QStringLiteral("13")},
        {"used number, other letter case", 24, QStringLiteral("12а"), false, MsgAnswer::Yes, HeaderOutcome::Written,
         QStringLiteral("13")},
        {"used number, No keeps the window", 24, QStringLiteral("3"), false, MsgAnswer::No, HeaderOutcome::Refused,
         QString()},
        {"a number of last year is free", 24, QStringLiteral("20"), false, MsgAnswer::Ok, HeaderOutcome::Written,
         QStringLiteral("20")},
        {"a copy takes the next silently", 24, QStringLiteral("3"), true, MsgAnswer::Ok, HeaderOutcome::Written,
         QStringLiteral("13")},
        {"a new write-off takes the next silently", 25, QStringLiteral("3"), false, MsgAnswer::Ok,
         HeaderOutcome::Written, QStringLiteral("13")},
        {"a quote in the number", 24, QStringLiteral("7\"Б"), false, MsgAnswer::Ok, HeaderOutcome::Written,
         QStringLiteral("7\"Б")},
    };
    for (const Case& c : cases) {
        StoreDatabase w;
        const QString table = c.code == 24 ? QStringLiteral("receipt") : QStringLiteral("spisanie");
        if (c.code == 24) {
            w.receipt(QStringLiteral("3"), kDay.addDays(-3), true);
            w.receipt(QStringLiteral("12А"), kDay.addDays(-2), false);
            // Last year's row, for receipts only; this is why the row count before the save is 3
            // for receipts and 2 for write-offs.
            w.receipt(QStringLiteral("20"), kDay.addYears(-1), true);
        } else {
            w.writeOff(QStringLiteral("3"), kDay.addDays(-3), true);
            w.writeOff(QStringLiteral("12А"), kDay.addDays(-2), false);
        }
        StoreDocumentState state = newDocument(c.code);
        state.copyRecord = c.copy;
        // A write-off is given three fields, number, date and time, which are filled just below; a
        // receipt also has the supplier and the invoice number.
        FakeHeaderForm form = c.code == 24 ? receiptForm(c.number) : FakeHeaderForm(3);
        if (c.code == 25) {
            form.fields[0].text = c.number;
            form.setDate(1, kDay);
            form.fields[2].date = QDateTime(QDate(1899, 12, 30), QTime(8, 0), Qt::UTC);
        }
        ScriptedMessages msgs;
        // Ok stands for no question, so nothing is scripted for the free numbers or for the cases
        // that take the next number silently.
        if (c.answer != MsgAnswer::Ok)
            msgs.expect(QStringLiteral("уже имеется в другом документе. Следующий номер документа \"13\""), c.answer);
        EXPECT_EQ(HeaderWriter::save(w.db(), state, form), c.outcome) << c.name;
        // Without this check a save that never asked its question could still pass on the outcome
        // alone.
        EXPECT_TRUE(msgs.allUsed()) << c.name;
        const long long before = c.code == 24 ? 3 : 2;
        if (c.outcome == HeaderOutcome::Written) {
            EXPECT_EQ(w.value(QStringLiteral("select [№docum] from %1 where id=%2").arg(table).arg(state.documentId))
                          .toString(),
                      c.stored)
                << c.name;
        } else {
            // After No the focus goes to the number, no row is added and the document stays
            // changed, so a later save tries again.
            EXPECT_EQ(form.focused, 0) << c.name;
            EXPECT_EQ(w.count(QStringLiteral("select * from %1").arg(table)), before) << c.name;
            EXPECT_TRUE(state.documentChanged) << c.name;
        }
    }
}

TEST(HeaderWriterTest, RefusalsNameTheFieldAndWriteNothing)
{
    struct Case {
        const char* name;
        QString number;
        bool chooseSupplier;
        QString message;
        int focus;
    };
    // The two refusals arise at different stages. An empty number is caught as a field rule and
    // focuses field 0. Thirty digits pass that rule and fail on writing, so no field is focused
    // and the value remains -1.
    const Case cases[] = {
        {"empty number", QStringLiteral("  "), true, QStringLiteral("Необходимо обязательно заполнить поле \"Номер\"."), 0},
        {"number too long for its column", QString(30, QLatin1Char('9')), true,
         QStringLiteral("Возникла ошибка при сохранении данных. Проверьте, изменились ли данные в документе. Ошибка: "), -1},
    };
    for (const Case& c : cases) {
        StoreDatabase w;
        const QString before = w.dump();
        StoreDocumentState state = newDocument(24);
        FakeHeaderForm form = receiptForm(c.number);
        ScriptedMessages msgs;
        msgs.expect(c.message);
        EXPECT_EQ(HeaderWriter::save(w.db(), state, form), HeaderOutcome::Refused) << c.name;
        EXPECT_EQ(form.focused, c.focus) << c.name;
        // The id must stay 0 after a failed write, or the next save would take the document for an
        // existing row.
        EXPECT_EQ(state.documentId, 0) << c.name;
        EXPECT_EQ(w.dump(), before) << c.name;
    }
}

TEST(HeaderWriterTest, UnchangedDocumentWritesNothingAndAnEditKeepsItsOwnNumber)
{
    StoreDatabase w;
    const long long r = w.receipt(QStringLiteral("8"), kDay, false);
    StoreDocumentState state;
    state.code = 24;
    state.documentId = r;
    // The form's 999 differs from the stored 8 on purpose: save reports Written for an unchanged
    // document, and the 8 read back shows that it wrote nothing.
    FakeHeaderForm form = receiptForm(QStringLiteral("999"));
    EXPECT_EQ(HeaderWriter::save(w.db(), state, form), HeaderOutcome::Written);
    EXPECT_EQ(w.value(QStringLiteral("select [№docum] from receipt where id=%1").arg(r)).toString(), QStringLiteral("8"));

    state.documentChanged = true;
    // The number 8 is already in the table, but on this very document, so it must not count as
    // used by another.
    form.fields[0].text = QStringLiteral("8");
    form.fields[4].text.clear();
    EXPECT_EQ(HeaderWriter::save(w.db(), state, form), HeaderOutcome::Written);
    EXPECT_EQ(state.documentId, r);
    EXPECT_EQ(w.count(QStringLiteral("select * from receipt")), 1);
    // An emptied invoice number is expected back as no value at all, not as an empty string.
    EXPECT_FALSE(w.value(QStringLiteral("select nomerNaklText from receipt where id=%1").arg(r)).isValid());
}

TEST(HeaderWriterTest, NextNumberIsTheYearsGreatestLeadingNumberPlusOne)
{
    StoreDatabase w;
    // Only the leading digits count: 1e3 gives 1, not 1000, and 099 gives 99. With last year's 500
    // left out, the greatest is 99 and the next number is 100.
    w.expenseDocument(QStringLiteral("1e3"), kDay, true);
    w.expenseDocument(QStringLiteral("099"), kDay, true);
    w.expenseDocument(QStringLiteral("500"), kDay.addYears(-1), true);
    EXPECT_EQ(HeaderWriter::nextNumberInYear(w.db(), 22, kDay), QStringLiteral("100"));
    // A year without documents starts at 1.
    EXPECT_EQ(HeaderWriter::nextNumberInYear(w.db(), 22, kDay.addYears(1)), QStringLiteral("1"));
}

}  // namespace
