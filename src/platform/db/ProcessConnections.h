#pragma once
// What every connection this process opens to a database file is given or shares.

#include <utility>

namespace db {

// The page cache (in KiB) and the memory map (in bytes) a connection is given for a file of `fileBytes`
// as it opens: the whole file and a quarter more in the cache, with 8 MB above that (256 MB at most), and
// a map of twice the file (64 MB at least, 1 GB at most). Database::cacheSizing() tells what one got.
std::pair<long long, long long> cacheSizingFor(long long fileBytes);

// Drops the statement translations the process's connections share: the next connection opened
// translates every statement anew, as the first one after the program's start does (what a timing of
// the first use after an opening must pay).
void forgetSharedTranslations();

}  // namespace db
