#include "FakeRecordDialog.h"
#include "SavingDatabase.h"
#include "support/ScriptedMessages.h"

#include "data/common/AppState.h"
#include "data/common/WindowCodes.h"
#include "records/FieldDescriptor.h"
#include "records/saving/SaveSequence.h"

#include <gtest/gtest.h>

// The vitamin fields of a physiological norm become rows of their own, written with the norm in one
// press; a text that is no number is refused naming its field.
TEST(VitaminRows, WrittenWithTheNormOrNotAtAll)
{
    SavingDatabase file;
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
    for (int i = 0; i < dialog.fieldCount(); ++i)
        if (dialog.descriptor(i).controlType == FieldText && !dialog.descriptor(i).name.startsWith(QLatin1Char('$')) &&
            !dialog.descriptor(i).name.isEmpty())
            dialog.text(i, QStringLiteral("10"));
    dialog.text(vitaminFields[0], QStringLiteral("abc"));
    const QString before = file.dump();
    {
        ScriptedMessages messages;
        messages.expect(QStringLiteral("Значение \"abc\" поля"));
        EXPECT_EQ(RunSaveSequence(dialog), OkOutcome::Refused);
        EXPECT_EQ(dialog.focused, vitaminFields[0]);
    }
    EXPECT_EQ(file.dump(), before);

    dialog.text(vitaminFields[0], QStringLiteral("12,5"));
    EXPECT_EQ(RunSaveSequence(dialog), OkOutcome::Saved);
    const long long norm = appState().currentRecordId;
    const QStringList rows = file.rows(QStringLiteral("select kol from fnorms_vit where idf=%1 order by idfv").arg(norm));
    ASSERT_EQ(rows.size(), vitaminFields.size());
    EXPECT_EQ(rows.front(), QStringLiteral("12,5"));
    EXPECT_EQ(rows.at(1), QString());   // an empty field gives a row without a value
}
