#pragma once
#include <QString>

// A working database for one test: a copy of a database made once per test program by the program's
// own start-up preparation, opened exclusively as the working database. Leaves the program-wide state
// clean when it goes.
class ShellTestDatabase {
public:
    explicit ShellTestDatabase(const QString& folder);
    ~ShellTestDatabase();
    QString path() const { return m_path; }
    // Closes the working database and resets the program-wide flags of the start-up.
    static void resetState();

private:
    QString m_path;
};
