/*
 * Checks product and physiological norm dialogs whose fields include vitamins, recognised by a
 * name that starts with "$". The vitamins are inserted before the field descriptors are built,
 * because the field list follows the vitamins in the database. Each test sets the shared
 * application state, fills the dialog and presses save. Refusals must leave the database, the
 * record id and the dialog as they were, so that a corrected value can be saved from the same
 * dialog.
 */
#include "FakeRecordDialog.h"
#include "SavingDatabase.h"
#include "support/ScriptedMessages.h"

#include "data/common/AppState.h"
#include "data/common/WindowCodes.h"
#include "logic/records/FormRegistry.h"
#include "records/saving/SaveSequence.h"

#include "platform/db/Database.h"
#include "platform/db/Recordset.h"

#include <gtest/gtest.h>

// The vitamin fields of a physiological norm become rows of their own, written with the norm in one
// press; a text that is no number is refused naming its field.
TEST(VitaminRows, WrittenWithTheNormOrNotAtAll)
{
    SavingDatabase file;
    // Two vitamins are marked for use on the card so that the norm gets at least two vitamin
    // fields: one to fill and one to leave empty.
    file.execAll({QStringLiteral("INSERT INTO type_eating (id, shname, status) VALUES (1, 'Сад', -1)"),
                  QStringLiteral("INSERT INTO vitamin (shname, ispCard) VALUES ('A', -1)"), QStringLiteral("INSERT INTO vitamin (shname, ispCard) VALUES ('C', -1)")});
    RegisterBuiltInFieldDescriptors();
    AppState& s = appState();
    s.currentRecordId = 0;
    s.copyRecord = false;
    s.windowCode = KindPhysiologicalNorms;
    FakeRecordDialog dialog(KindPhysiologicalNorms, BuildFieldDescriptors(KindPhysiologicalNorms).fields);
    QList<int> vitaminFields;
    for (int i = 0; i < dialog.fieldCount(); ++i)
        if (dialog.descriptor(i).name.startsWith(QLatin1Char('$')))
            vitaminFields << i;
    ASSERT_GE(vitaminFields.size(), 2) << "the new database lists its vitamins";
    dialog.list(0, {{QStringLiteral("Сад"), 1}}, 1).modified(true);
    // Puts a valid number into each named text field that is not a vitamin, so that only the
    // vitamin text can cause the refusal.
    for (int i = 0; i < dialog.fieldCount(); ++i)
        if (dialog.descriptor(i).controlType == FieldText && !dialog.descriptor(i).name.startsWith(QLatin1Char('$')) &&
            !dialog.descriptor(i).name.isEmpty())
            dialog.text(i, QStringLiteral("10"));
    dialog.text(vitaminFields[0], QStringLiteral("abc"));
    const QString before = file.dump();
    {
        ScriptedMessages messages;
        // Only the start of the message is given, because the vitamin named after it depends on
        // the order of the fields.
        messages.expect(QStringLiteral("Значение \"abc\" поля"));
        EXPECT_EQ(RunSaveSequence(dialog), OkOutcome::Refused);
        EXPECT_EQ(dialog.focused, vitaminFields[0]);
    }
    // The norm itself was valid, yet it must not be stored without its vitamins.
    EXPECT_EQ(file.dump(), before);
    // The refused press handed nothing on: the record is still a new one.
    EXPECT_EQ(appState().currentRecordId, 0);
    // The flag has to survive the refusal, otherwise the next press would close the dialog without
    // saving.
    EXPECT_TRUE(dialog.recordModified());

    // Correcting the one bad field is enough; the rest of the dialog is still filled.
    dialog.text(vitaminFields[0], QStringLiteral("12,5"));
    EXPECT_EQ(RunSaveSequence(dialog), OkOutcome::Saved);
    const long long norm = appState().currentRecordId;
    const QStringList rows = file.rows(QStringLiteral("select kol from fnorms_vit where idf=%1 order by idfv").arg(norm));
    // One row for each vitamin field, whether or not it was filled.
    ASSERT_EQ(rows.size(), vitaminFields.size());
    EXPECT_EQ(rows.front(), QStringLiteral("12,5"));
    EXPECT_EQ(rows.at(1), QString());   // an empty field gives a row without a value
    EXPECT_EQ(file.rows(QStringLiteral("select idf, id_type_eating from fnorms")),
              QStringList{QStringLiteral("%1|1").arg(norm)});
    // No vitamin row may point to a norm that does not exist.
    EXPECT_EQ(file.rows(QStringLiteral("select count(*) from fnorms_vit where idf not in (select idf from fnorms)")),
              QStringList{QStringLiteral("0")});
}

// A value beyond its column's range (a shelf life, a protein content, a vitamin amount) is refused
// naming the field by its caption with the range the column allows; nothing is written and the record
// stays new.
TEST(VitaminRows, ValueBeyondItsColumnNamesTheField)
{
    SavingDatabase file;
    file.execAll({QStringLiteral("INSERT INTO product_group (id, pname) VALUES (1, 'Овощи')"),
                  QStringLiteral("INSERT INTO ed_izmer (id, ename, koef) VALUES (1, 'кг', 1000)"),
                  QStringLiteral("INSERT INTO vitamin (shname, ispCard) VALUES ('C', -1)")});
    RegisterBuiltInFieldDescriptors();
    AppState& s = appState();
    s.currentRecordId = 0;
    s.copyRecord = false;
    s.windowCode = KindProducts;
    FakeRecordDialog dialog(KindProducts, BuildFieldDescriptors(KindProducts).fields);
    int vitamin = -1;
    // Remembers the first vitamin field and leaves the vitamins empty, while the other named text
    // fields get 10. The name in field 1 is overwritten after the loop.
    for (int i = 0; i < dialog.fieldCount(); ++i) {
        const FieldDescriptor& f = dialog.descriptor(i);
        if (f.name.startsWith(QLatin1Char('$')) && vitamin < 0)
            vitamin = i;
        else if (f.controlType == FieldText && !f.name.isEmpty() && !f.name.startsWith(QLatin1Char('$')))
            dialog.text(i, QStringLiteral("10"));
    }
    // The third case below addresses this field, so the test cannot go on without it.
    ASSERT_GE(vitamin, 0);
    dialog.text(1, QStringLiteral("Тыква"));
    dialog.list(0, {{QStringLiteral("Овощи"), 1}}, 1).list(2, {{QStringLiteral("кг"), 1}}, 1).modified(true);
    dialog.list(9, {{QStringLiteral("дней"), 2}}, 2).list(10, {{QStringLiteral("0,001"), 4}}, 4);
    struct Case {
        int field;
        QString text;
        QString caption;
        QString reason;
    };
    // A storage time, a composition and a vitamin are held to what their fields allow.
    const Case cases[] = {
        {8, QStringLiteral("99999999999"), QStringLiteral("Срок хранения"), QStringLiteral("число больше возможного для поля (100000)")},
        {4, QStringLiteral("1e308"), QStringLiteral("Белки, г"), QStringLiteral("число больше возможного для поля (100)")},
        {vitamin, QStringLiteral("1e39"), dialog.descriptor(vitamin).caption, QStringLiteral("число больше возможного для поля (100000)")},
    };
    const QString before = file.dump();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.caption.toStdString());
        // The valid text is put back at the end of the pass, so each case has exactly one bad
        // value and the last press can save.
        const QString kept = dialog.fieldText(c.field);
        dialog.text(c.field, c.text);
        ScriptedMessages messages;
        messages.expect(QStringLiteral("Значение \"") + c.text + QStringLiteral("\" поля \"") + c.caption +
                        QStringLiteral("\" не может быть сохранено: ") + c.reason +
                        QStringLiteral(". Измените введенное значение."));
        EXPECT_EQ(RunSaveSequence(dialog), OkOutcome::Refused);
        EXPECT_EQ(dialog.focused, c.field);
        // The refusal must come from the range check itself, not from a failed write reported as
        // an error or as a changed record.
        for (const QString& shown : messages.shown())
            EXPECT_FALSE(shown.contains(QStringLiteral("Ошибка")) || shown.contains(QStringLiteral("изменились")));
        EXPECT_EQ(file.dump(), before);
        EXPECT_EQ(appState().currentRecordId, 0);
        dialog.text(c.field, kept);
    }
    // With all valid texts back in place the same dialog saves; the 10 is the storage time set by
    // the first loop.
    EXPECT_EQ(RunSaveSequence(dialog), OkOutcome::Saved);
    EXPECT_EQ(file.rows(QStringLiteral("select pname, time_storage from products")), QStringList{QStringLiteral("Тыква|10")});
}

// The perishable mark of a product (its batches go into the journal of perishable food) is kept as
// ticked in the product's dialog, for a new product and when an edit unticks it.
TEST(VitaminRows, ThePerishableMarkIsStoredWithTheProduct)
{
    SavingDatabase file;
    file.execAll({QStringLiteral("INSERT INTO product_group (id, pname) VALUES (1, 'Молочные')"),
                  QStringLiteral("INSERT INTO ed_izmer (id, ename, koef) VALUES (1, 'л', 1000)")});
    RegisterBuiltInFieldDescriptors();
    AppState& s = appState();
    // Saves one product in a dialog of its own: id 0 adds a new one, any other id edits that row.
    // The shared state is set again on each call because a save leaves its record id there.
    const auto save = [&](long long id, const QString& name, int ticked) {
        s.currentRecordId = id;
        s.copyRecord = false;
        s.windowCode = KindProducts;
        FakeRecordDialog dialog(KindProducts, BuildFieldDescriptors(KindProducts).fields);
        // The mark is found by its column name, so the test does not depend on its position among
        // the fields.
        int mark = -1;
        for (int i = 0; i < dialog.fieldCount(); ++i)
            if (dialog.descriptor(i).name == QStringLiteral("perishable"))
                mark = i;
        EXPECT_EQ(dialog.descriptor(mark).controlType, FieldCheck);
        dialog.text(1, name).text(8, QStringLiteral("5")).check(mark, ticked);
        dialog.list(0, {{QStringLiteral("Молочные"), 1}}, 1).list(2, {{QStringLiteral("л"), 1}}, 1).modified(true);
        dialog.list(9, {{QStringLiteral("дней"), 2}}, 2).list(10, {{QStringLiteral("0,001"), 4}}, 4);
        // Only an edit has a stored row to open.
        if (id > 0)
            dialog.edited = file.database().openRecordset(QStringLiteral("select * from products where id=%1").arg(id));
        return RunSaveSequence(dialog);
    };
    ASSERT_EQ(save(0, QStringLiteral("Кефир"), 1), OkOutcome::Saved);
    ASSERT_EQ(save(0, QStringLiteral("Сгущенка"), 0), OkOutcome::Saved);
    // iif turns the stored yes/no value into 1 or 0, so the expected text does not depend on how
    // true is stored.
    const QString both = QStringLiteral("select pname, iif(perishable, 1, 0) from products order by pname");
    EXPECT_EQ(file.rows(both), (QStringList{QStringLiteral("Кефир|1"), QStringLiteral("Сгущенка|0")}));
    const long long kefir = file.rows(QStringLiteral("select id from products where pname='Кефир'")).value(0).toLongLong();
    // The name stays the same, so the edit must not be refused as a duplicate of itself. Only the
    // mark changes, and the other product keeps its 0.
    ASSERT_EQ(save(kefir, QStringLiteral("Кефир"), 0), OkOutcome::Saved);
    EXPECT_EQ(file.rows(both), (QStringList{QStringLiteral("Кефир|0"), QStringLiteral("Сгущенка|0")}));
}
