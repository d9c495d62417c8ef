#pragma once
#include "platform/xml/XmlDocument.h"

namespace db {
class Database;
}

// Adds the eater types a recipe collection's outputs name, with their menu types, before its tech
// cards load. Stored eater types are left as they are. Database failures are thrown (db::DbError).
void ImportCollectionEaterTypes(db::Database& database, const XmlDocument& document, bool kindergartenPart);
