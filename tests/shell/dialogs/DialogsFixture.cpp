#include "DialogsFixture.h"

#include "data/common/AppState.h"
#include "platform/db/Database.h"
#include "shell/dialogs/DesktopLinks.h"

#include <QApplication>
#include <QTimer>
#include <QVariant>
#include <gtest/gtest.h>
#include <memory>

DialogsDatabase::DialogsDatabase()
{
    appState().currentDatabase = db::Database::create(m_dir.file(QStringLiteral("revoded.db")));
    const QStringList ddl = {
        QStringLiteral("CREATE TABLE INF (IDLU COUNTER, Naim MEMO, norms BIT, eatings BIT, [5week] LONG, "
                       "DopRekvizit BIT, Galka BIT, TKlist BIT, NDS BIT, NDS_PR SINGLE, schab LONG, NewSanpin LONG, "
                       "NewSanpinSCH LONG, Sezonnost BIT, VestSkl BIT, AvtSpis BIT, TaimOut LONG)"),
        QStringLiteral("CREATE TABLE vitamin (id COUNTER, vname TEXT(255), shname TEXT(10), ispCard BIT)"),
        QStringLiteral("CREATE TABLE USERS (IDU COUNTER, NAIM TEXT(50), ROLE BYTE, PSSW TEXT(15), MEMO MEMO)"),
    };
    for (const QString& s : ddl)
        exec(s);
}

DialogsDatabase::~DialogsDatabase()
{
    if (appState().currentDatabase)
        appState().currentDatabase->close();
    appState().currentDatabase.reset();
    appState().roundingDigits = 3;
    appState().newSanpin = 0;
    appState().newSanpinSch = 0;
    appState().dialogResult = 0;
}

void DialogsDatabase::exec(const QString& sql)
{
    try {
        appState().currentDatabase->execute(sql);
    } catch (const std::exception& e) {
        ADD_FAILURE() << "SQL failed: " << sql.toStdString() << ": " << e.what();
    }
}

QVariant DialogsDatabase::value(const QString& sql, const QString& field)
{
    auto rs = appState().currentDatabase->openRecordset(sql, db::RecordsetType::Snapshot);
    if (rs->eof())
        return QVariant();
    return rs->value(field);
}

DesktopRecorder::DesktopRecorder()
{
    DesktopLinks::setOpener([this](const QUrl& url) {
        opened.append(url);
        return openResult;
    });
    DesktopLinks::setStarter([this](const QString& program, const QStringList&) {
        started.append(program);
        return true;
    });
}

DesktopRecorder::~DesktopRecorder()
{
    DesktopLinks::setOpener({});
    DesktopLinks::setStarter({});
}

void onNextModal(std::function<void(QWidget*)> action)
{
    auto* timer = new QTimer;
    timer->setInterval(10);
    auto tries = std::make_shared<int>(0);
    QObject::connect(timer, &QTimer::timeout, [timer, action, tries] {
        if (++*tries > 500) {
            timer->stop();
            timer->deleteLater();
            ADD_FAILURE() << "no modal dialog opened";
            return;
        }
        if (QWidget* modal = QApplication::activeModalWidget()) {
            timer->stop();
            timer->deleteLater();
            action(modal);
        }
    });
    timer->start();
}
