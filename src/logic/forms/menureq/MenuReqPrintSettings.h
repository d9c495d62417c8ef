#pragma once
#include <QString>

// The options of the menu-requirement print forms, kept as per-user settings of section "User". Each key
// has one default here, used alike by the forms, the print parameters dialog and the statutory forms.
// Font sizes are texts handed to the sheet as written (a text that is not a size leaves the cell's size).
namespace menureqprint {

struct PrintSettingKeys {
    static inline const QString dub = QStringLiteral("Dub");
    static inline const QString prodMT = QStringLiteral("ProdMT");
    static inline const QString groupMT = QStringLiteral("GroupMT");
    static inline const QString minGr = QStringLiteral("MinGr");
    static inline const QString sortShif = QStringLiteral("SortShif");
    static inline const QString schrif = QStringLiteral("Schrif");
    static inline const QString schrif1 = QStringLiteral("Schrif1");
    static inline const QString schrif2 = QStringLiteral("Schrif2");
    static inline const QString chOdin = QStringLiteral("ChOdin");
};

// Font sizes: "Schrif" 8, "Schrif1" 10, "Schrif2" 8 when the key is missing or empty.
QString FontSizeText(const QString& key);
inline QString Schrif() { return FontSizeText(PrintSettingKeys::schrif); }
inline QString Schrif1() { return FontSizeText(PrintSettingKeys::schrif1); }
inline QString Schrif2() { return FontSizeText(PrintSettingKeys::schrif2); }

// A switch stored as "0"/"1": the whole number at the start of the stored text, `whenEmpty` when the
// key is missing or empty ("Dub" defaults to on, the others to off).
int SwitchValue(const QString& key);
inline bool GroupByDishes() { return SwitchValue(PrintSettingKeys::groupMT) == 1; }
inline bool SortByCode() { return SwitchValue(PrintSettingKeys::sortShif) == 1; }
// "ChOdin" (written by the options window): non-zero prints one portion beside all eaters; default 1.
int printsOnePortion();

void SaveSwitch(const QString& key, bool on);
void SaveFontSize(const QString& key, const QString& text);

}  // namespace menureqprint
