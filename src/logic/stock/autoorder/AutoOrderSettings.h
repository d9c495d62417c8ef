#pragma once
#include <QString>
#include <vector>

namespace db {
class Database;
}

// The automatic-order settings as the parameters dialog edits them. The saved settings (AVTZAK, one
// per menu type, with the eaters per eater type in AVTZAK_POINT) are copied into the work table AVTZAK1
// when the dialog opens; the dialog edits only the work table, and OK writes the settings anew from it.
// A work row stands for one eater type of one menu type; the store and the "take part" state are kept
// alike on all rows of a menu type.

namespace autoorder {

struct AutoOrderMenuType {
    long long id = 0;
    QString name;
};

// The menu types with at least one eater type on allowance, in ascending id.
std::vector<AutoOrderMenuType> MenuTypesWithActiveEaters(db::Database& database);

// Brings the saved settings in line with the eater types: a setting whose menu type has no eater type
// left is removed with its eater rows; an eater type of the menu type that no setting lists yet is added
// to it with 0 eaters. Written at once.
void TidySavedSettings(db::Database& database);

// Empties the work table and fills it from the saved settings, every row taking part. Returns the
// number of days of the first saved setting, 0 when there is none.
long long CopySettingsToWork(db::Database& database);

// Empties the work table (the editing is dropped).
void ClearWork(db::Database& database);

struct AutoOrderWorkRow {
    long long workId = 0;        // AVTZAK1.IDAv; 0 while the row is only listed
    long long eaterTypeId = 0;
    QString shortName;           // line breaks shown as blanks
    long long eaters = 0;
};

struct AutoOrderTab {
    bool firstShown = false;     // the menu type had no work rows: they were made now, not taking part
    bool included = false;
    long long storeId = 0;       // 0: all stores
    std::vector<AutoOrderWorkRow> rows;
};

// The work rows of a menu type with eater types on allowance. A menu type without work rows gets one
// per active eater type, with 0 eaters, all stores, `days` and not taking part.
AutoOrderTab LoadTab(db::Database& database, long long menuTypeId, long long days);

// The "take part" state and the store of every work row of a menu type.
void SetTabIncluded(db::Database& database, long long menuTypeId, bool included);
void SetTabStore(db::Database& database, long long menuTypeId, long long storeId);

// The number of eaters of one eater type of a menu type, in its work row; a missing row is added with
// the store, the days and the "take part" state given. Returns the work row's id.
long long SetEaters(db::Database& database, long long menuTypeId, long long eaterTypeId, long long eaters, long long storeId,
                    long long days, bool included);

// Writes the saved settings anew from the work rows that take part: one setting per menu type with the
// store of its rows and `days`, one eater row per work row (0 eaters included). With `use` false the
// settings are only deleted. One transaction: on failure nothing changes and the error is raised.
void SaveSettings(db::Database& database, bool use, long long days);

}  // namespace autoorder
