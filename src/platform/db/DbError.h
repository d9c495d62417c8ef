#pragma once
#include <QString>
#include <stdexcept>

namespace db {

// Any failure of the database layer: carries the engine's message, the statement it ran (if any)
// and the engine's result code (0 when the layer itself refused).
class DbError : public std::runtime_error {
public:
    explicit DbError(const QString& message, const QString& statement = {}, int code = 0);
    QString message() const { return m_message; }
    QString statement() const { return m_statement; }
    int code() const { return m_code; }
    // Names the statement as the caller wrote it, where the layer ran it in another form.
    void setStatement(const QString& statement) { m_statement = statement; }

private:
    QString m_message;
    QString m_statement;
    int m_code;
};

// The database file is already open elsewhere (in this process or another one).
class DatabaseLockedError : public DbError {
public:
    using DbError::DbError;
};

// The file is not a database, or a damaged one. Nothing was written to it.
class DatabaseDamagedError : public DbError {
public:
    using DbError::DbError;
};

// This user may not read and write the file (its permissions, or a read-only medium).
class DatabaseAccessError : public DbError {
public:
    using DbError::DbError;
};

// A value assigned to a field cannot be stored in it (cannot convert, too long, out of range).
class ConversionError : public DbError {
public:
    ConversionError(const QString& fieldName, const QString& message, const QString& statement = {});
    QString fieldName() const { return m_fieldName; }
    // Why the field cannot take the value, with the allowed range or length where there is one (the
    // part of the message after the field's name); the whole message when it has no such part.
    QString reason() const;

private:
    QString m_fieldName;
};

// True when `error` is the engine's report of a full disk (the system's "no space left" under it).
bool isDiskFull(const std::exception& error);
// True when `error` is the engine's report of a file it cannot read as a database: damaged, cut short or
// overwritten under the program.
bool isFileDamaged(const std::exception& error);

}  // namespace db
