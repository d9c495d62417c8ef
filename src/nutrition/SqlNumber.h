#pragma once
#include <QString>

// Numbers of the calculations' SQL: the statements are written with the formatters of
// data/common/SqlLiterals.h; values read back from the database with db::stored::number
// (platform/db/StoredValue.h).
#include "data/common/SqlLiterals.h"
#include "platform/db/StoredValue.h"
