#pragma once
#include <QString>
#include <QTemporaryDir>

// A temporary folder for one test, removed afterwards; `file("x.db")` gives a path inside it.
class TempDir {
public:
    TempDir();
    QString path() const { return m_dir.path(); }
    QString file(const QString& name) const { return m_dir.filePath(name); }

private:
    QTemporaryDir m_dir;
};
