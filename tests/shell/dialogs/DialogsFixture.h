#pragma once
#include "support/TempDir.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <functional>

class QWidget;

// A working database with the tables the dialogs read (INF, vitamin, USERS), opened as the program's
// current database; closed and the program-wide state reset when the fixture goes.
class DialogsDatabase {
public:
    DialogsDatabase();
    ~DialogsDatabase();
    void exec(const QString& sql);
    QVariant value(const QString& sql, const QString& field);

private:
    TempDir m_dir;
};

// Records what would have been handed to the desktop (addresses, files, programs) instead of opening it.
class DesktopRecorder {
public:
    DesktopRecorder();
    ~DesktopRecorder();
    QList<QUrl> opened;
    QStringList started;
    bool openResult = true;
};

// Runs `action` on the next modal dialog that opens (from a timer), so a test can answer it.
void onNextModal(std::function<void(QWidget*)> action);
