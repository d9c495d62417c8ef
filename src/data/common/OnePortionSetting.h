#pragma once

// "User", "ChOdin": whether the menu-requirement forms print the quantity for one portion beside the
// quantity for all eaters. The options window shows and writes it, the forms read it; this is the one
// reading of it for both: the whole number at the start of the stored text, 1 when the key is missing,
// empty or holds no number.
int OnePortionSetting();
void SaveOnePortionSetting(bool on);

// "User", "ListA3": whether the day's wide menu-requirement forms (No. 299, OKUD 0504202 and the cook's form)
// are laid out on A3 paper, which a kitchen of many dishes and eater types chooses to get them on a few
// sheets; A4 when the key is missing or not "1". The options window shows and writes it.
bool LargePaperSetting();
void SaveLargePaperSetting(bool on);
