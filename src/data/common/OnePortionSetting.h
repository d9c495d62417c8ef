#pragma once

// "User", "ChOdin": whether the menu-requirement forms print the quantity for one portion beside the
// quantity for all eaters. The options window shows and writes it, the forms read it; this is the one
// reading of it for both: the whole number at the start of the stored text, 1 when the key is missing,
// empty or holds no number.
int OnePortionSetting();
void SaveOnePortionSetting(bool on);
