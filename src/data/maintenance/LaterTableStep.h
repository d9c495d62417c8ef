#pragma once

struct SchemaDescriptor;
namespace db {
class Database;
}

// The later-table step of the opening: for later tables 1 to 35 in order, a table the file lacks (its
// name compared in capitals) is created from its description with its primary key and given its seed
// rows: the first store, the search-field captions, the base currency, the tech-card vitamins and
// vitamin norms migrated from their old columns, the first recipe collection and the default seasonal
// losses. A table that exists is left as it is, even when empty. Seeds are written with errors
// ignored; a table that cannot be created raises OpeningFailure.
void LaterTableStep(db::Database& database, SchemaDescriptor& d);

// The seed rows of later table `d` (described by DescribeLaterTable), written right after the table is
// created; errors are ignored.
void WriteLaterTableSeeds(db::Database& database, const SchemaDescriptor& d);
