#pragma once
#include <QString>

// The stored update-service password ("Settings", "Пароль") is kept enciphered with a keyed
// reversible scheme of the program's own. It obscures the text in the settings file; it does not
// protect it. An empty text gives an empty text; a text that is not an enciphered one deciphers to "".
QString EncryptSettingText(const QString& plain);
QString DecryptSettingText(const QString& enciphered);
