/*
 * Keeps one records test from leaking state into the next: building and destroying the database
 * both clear the opening values in the shared AppState. A test then calls OpenRecord to set them
 * for its dialog, types through TypeInto and reads single cells back with value.
 */
#include "RecordsDatabase.h"

#include "data/common/AppState.h"
#include "platform/db/Database.h"
#include "platform/db/JetValue.h"
#include "platform/db/Recordset.h"
#include "support/TypeKeys.h"

#include <QApplication>
#include <QWidget>
#include <gtest/gtest.h>

RecordsDatabase::RecordsDatabase()
{
    ResetOpeningValues();
}

RecordsDatabase::~RecordsDatabase()
{
    ResetOpeningValues();
}

QString RecordsDatabase::value(const QString& sql)
{
    auto rs = database().openRecordset(sql, db::RecordsetType::Snapshot);
    if (rs->eof())
        return QString();
    const QVariant v = rs->value(0);
    // A null cell reads the same as a missing row, an empty QString.
    return v.isNull() ? QString() : db::JetValue::toText(v);
}

void ResetOpeningValues()
{
    AppState& s = appState();
    s.windowCode = 0;
    s.currentRecordId = 0;
    s.copyRecord = false;
    s.parentRecordId = 0;
    s.dialogResult = 0;
    s.presetId1 = s.presetId2 = s.presetId3 = 0;
    s.presetText1.clear();
    s.presetText2.clear();
    s.presetText3.clear();
    s.presetLineId = 0;
    s.planMenuPresetId = 0;
    s.printOptionPreset = 0;
    s.recordDialogFromCard = false;
    s.baseVitaminEdit = false;
    s.stockRowFromList = false;
    s.typeMenuStatus = 0;
    s.dialogCategoryId = 0;
    s.lineMenuReqId = s.lineTypeEatingId = s.lineCardId = s.lineEatingId = s.lineProductId = 0;
    s.lineEaterCount = 0;
}

void OpenRecord(int code, long long id, bool copy)
{
    appState().windowCode = code;
    appState().currentRecordId = id;
    appState().copyRecord = copy;
}

void TypeInto(QWidget* w, const QString& text)
{
    w->setFocus();
    // Focus may land on a proxy of w, so the keys follow the actual focus; w is the fallback when
    // nothing has it.
    TypeKeys(QApplication::focusWidget() ? QApplication::focusWidget() : w, text);
}
