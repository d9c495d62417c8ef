#pragma once
// The raw side of the layer-against-raw benchmarks: one statement through the SQLite C API, its error
// printed with the statement so that a wrong raw side shows instead of running fast on nothing.

#include <sqlite3.h>

#include <cstdio>
#include <string>

namespace bench {

inline void RawExec(sqlite3* h, const std::string& sql)
{
    char* error = nullptr;
    if (sqlite3_exec(h, sql.c_str(), nullptr, nullptr, &error) != SQLITE_OK) {
        std::fprintf(stderr, "raw: %s\n%s\n", error ? error : "?", sql.c_str());
        sqlite3_free(error);
    }
}

// Gives a raw connection the settings the program's own connection works with (an exclusive lock, a
// write-ahead log, normal syncing), so that a commit costs both sides the same.
inline void RawAsTheLayer(sqlite3* h)
{
    RawExec(h, "PRAGMA locking_mode=EXCLUSIVE; PRAGMA journal_mode=WAL; PRAGMA synchronous=NORMAL");
}

} // namespace bench
