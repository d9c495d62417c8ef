#pragma once
// The raw side of the layer-against-raw benchmarks: one statement through the SQLite C API, its error
// printed with the statement so that a wrong raw side shows instead of running fast on nothing.

#include "platform/db/ProcessConnections.h"

#include <QFileInfo>
#include <QString>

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

// Opens `path` for a raw side with what the program's connection keeps for the same file: its page cache,
// its memory map and its temporary tables in memory, so that a raw side reads the file as the layer does
// (not through the engine's default 2 MB cache with no map). Every raw side opens its file here; `flags`
// as for sqlite3_open_v2. Null, with the engine's message printed, when the file cannot be opened.
inline sqlite3* RawOpen(const QString& path, int flags = SQLITE_OPEN_READWRITE)
{
    sqlite3* h = nullptr;
    if (sqlite3_open_v2(path.toUtf8().constData(), &h, flags, nullptr) != SQLITE_OK) {
        std::fprintf(stderr, "raw: %s\n%s\n", h ? sqlite3_errmsg(h) : "out of memory", path.toUtf8().constData());
        sqlite3_close(h);
        return nullptr;
    }
    // (the program's connections run none of the triggers that guard its kept figures: the raw side,
    // doing the program's work, runs none either)
    sqlite3_db_config(h, SQLITE_DBCONFIG_ENABLE_TRIGGER, 0, nullptr);
    const auto [cacheKiB, mapBytes] = db::cacheSizingFor(QFileInfo(path).size());
    RawExec(h, "PRAGMA cache_size=-" + std::to_string(cacheKiB) + "; PRAGMA mmap_size=" + std::to_string(mapBytes) +
                   "; PRAGMA temp_store=MEMORY");
    return h;
}

} // namespace bench
