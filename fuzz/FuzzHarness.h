#pragma once
#include <QByteArray>
#include <QString>

#include <cstddef>
#include <cstdint>
#include <memory>

namespace db {
class Database;
}

// What each harness gives the driver (the plain one of FuzzDriver.cpp or libFuzzer's).
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);
extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv);

namespace fuzz {

// Starts Qt without windows and answers every message box the way a user who cancels would, so
// that nothing waits; call once from LLVMFuzzerInitialize.
void startQuietly(int* argc, char** argv);
// A folder of this run, removed when the process ends normally.
QString workFolder();
// A new database made by the program's own create and open calls, its file in workFolder(); made
// once, with the tables `emptied` emptied.
QString databaseTemplate(const QStringList& emptied);
// A fresh copy of the template, opened as the program opens its database.
std::unique_ptr<db::Database> openCopy(const QString& templateFile);
// Writes the file whole; false when it cannot be written.
bool writeFile(const QString& path, const QByteArray& bytes);

} // namespace fuzz
