#pragma once
// A benchmark's file as a user's file is after a working day: ended by the program after a change, so that
// it carries what the program keeps in it for its next start (the batches' remainders and the guard of
// their stamp, the triggers another program's writes fire). Store writes are measured on such files.

#include "logic/stock/BatchBalance.h"
#include "platform/db/Database.h"

#include <QString>

#include <cstdio>
#include <memory>

namespace bench {

// Counts the remainders on `connection`, writes a row as the day's work would, and ends the file as the
// program ends it (keeping the remainders), then opens it again into `connection`; false, with a word
// printed, when the file does not carry the kept figures then.
inline bool EndAsTheProgram(std::unique_ptr<db::Database>& connection)
{
    const QString path = connection->path();
    BatchBalance::keepRemainders(*connection);
    connection->execute(QStringLiteral("UPDATE INF SET Naim = Naim"));
    BatchBalance::closeKeepingRemainders(*connection);
    connection = db::Database::open(path, true);
    const bool kept = connection->keptFigures(BatchBalance::keptRemaindersName(), BatchBalance::remaindersCountedFrom()).has_value();
    if (!kept)
        std::fprintf(stderr, "%s: the program kept no figures in the file at its end\n", path.toUtf8().constData());
    return kept;
}

// The same for a file no connection holds.
inline bool EndAsTheProgram(const QString& path)
{
    std::unique_ptr<db::Database> connection = db::Database::open(path, true);
    const bool kept = EndAsTheProgram(connection);
    connection->close();
    return kept;
}

}  // namespace bench
