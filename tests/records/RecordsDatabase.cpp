#include "RecordsDatabase.h"

#include "data/common/AppState.h"
#include "data/maintenance/OpenAndVerifyDatabase.h"
#include "platform/db/Database.h"
#include "platform/db/JetValue.h"
#include "platform/db/Recordset.h"

#include <QApplication>
#include <QDir>
#include <QKeyEvent>
#include <QWidget>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

QString templateDatabase()
{
    static QTemporaryDir folder;
    static QString path;
    if (path.isEmpty()) {
        path = QDir(folder.path()).filePath(QStringLiteral("template.db"));
        EXPECT_TRUE(OpenAndVerifyDatabase(path, true));
        EXPECT_TRUE(OpenAndVerifyDatabase(path, false));
    }
    return path;
}

}  // namespace

RecordsDatabase::RecordsDatabase()
{
    m_path = m_dir.file(QStringLiteral("work.db"));
    QFile::copy(templateDatabase(), m_path);
    QFile::setPermissions(m_path, QFile::permissions(m_path) | QFileDevice::WriteOwner);
    appState().databasePath = m_path;
    appState().currentDatabase = db::Database::open(m_path, true);
    ResetOpeningValues();
}

RecordsDatabase::~RecordsDatabase()
{
    appState().currentDatabase.reset();
    ResetOpeningValues();
}

void RecordsDatabase::execAll(const QStringList& statements)
{
    db::Database* database = appState().currentDatabase.get();
    database->beginTrans();
    for (const QString& s : statements) {
        try {
            database->execute(s);
        } catch (const std::exception& e) {
            ADD_FAILURE() << "statement failed: " << s.toStdString() << "\n" << e.what();
        }
    }
    database->commitTrans();
}

QString RecordsDatabase::value(const QString& sql)
{
    auto rs = appState().currentDatabase->openRecordset(sql, db::RecordsetType::Snapshot);
    if (rs->eof())
        return QString();
    const QVariant v = rs->value(0);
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
    QWidget* target = QApplication::focusWidget() ? QApplication::focusWidget() : w;
    for (const QChar ch : text) {
        const int key = ch.isDigit() ? Qt::Key_0 + ch.digitValue() : Qt::Key_unknown;
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, QString(ch));
        QApplication::sendEvent(target, &press);
        QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, QString(ch));
        QApplication::sendEvent(target, &release);
    }
}
