#pragma once

// "User", "ChOdin": whether the menu-requirement forms print the quantity for one portion beside the
// quantity for all eaters. The options window shows and writes it, the forms read it; this is the one
// reading of it for both: the whole number at the start of the stored text, 1 when the key is missing,
// empty or holds no number.
int OnePortionSetting();
void SaveOnePortionSetting(bool on);

// "User", "ListA3" (the kindergarten's) and "ListA3SCH" (the school's): whether the day's wide
// menu-requirement forms (No. 299, OKUD 0504202, the general and the cook's form) of that part of the
// organisation (kind 0 the kindergarten, 1 the school) are laid out on A3 paper, which a part of many
// dishes and eater types chooses to get them on a few sheets while the other keeps A4; A4 when the key
// is missing or not "1".
bool LargePaperSetting(int kind);
void SaveLargePaperSetting(int kind, bool on);
// "User", "ListA3NaA4": whether the forms laid out on A3 are printed shrunk onto A4 paper, sheet for
// sheet, for a kitchen whose printer takes A4 only; off when the key is missing or not "1".
bool LargePaperOnA4Setting();
void SaveLargePaperOnA4Setting(bool on);
