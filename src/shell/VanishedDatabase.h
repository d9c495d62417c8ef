#pragma once
#include "platform/db/DatabaseFile.h"

#include <QString>
#include <functional>

// What the user is told when the working database's folder vanished while the program ran (deleted,
// renamed, a removable disk pulled): the write that found it is refused, and the work written so
// far, still held by the open connection, can be saved as a copy in another folder. The copy becomes
// the database the next start opens.
void OfferCopyOfVanishedDatabase(const QString& path, const db::SaveDatabaseCopy& saveCopy);

// Asks where the copy goes ("" when the user cancels); a save-file dialog unless replaced (tests).
std::function<QString(const QString& suggested)>& vanishedDatabaseCopyChooser();
