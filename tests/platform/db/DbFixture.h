#pragma once
#include "platform/db/Database.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

// A fresh database file per test.
class DbFixture : public ::testing::Test {
protected:
    void SetUp() override { db = db::Database::create(dir.file("test.db")); }
    QString path() const { return dir.file("test.db"); }
    // Runs each statement in turn.
    void run(std::initializer_list<const char*> statements)
    {
        for (const char* s : statements)
            db->execute(QString::fromUtf8(s));
    }
    // Column `column` of every row of `sql`, as text (Null as "<Null>").
    QStringList column(const QString& sql, const QString& column)
    {
        QStringList out;
        auto rs = db->openRecordset(sql, db::RecordsetType::Snapshot);
        for (; !rs->eof(); rs->moveNext()) {
            QVariant v = rs->value(column);
            out << (v.isNull() ? QStringLiteral("<Null>") : v.toString());
        }
        return out;
    }

    TempDir dir;
    std::unique_ptr<db::Database> db;
};
