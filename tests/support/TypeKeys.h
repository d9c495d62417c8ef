#pragma once
#include <QString>

class QWidget;

// Types text into a widget the way a keyboard does, one key press and release per character, Cyrillic
// included (QTest::keyClicks takes Latin letters only). Digits carry their own key codes.
void TypeKeys(QWidget* w, const QString& text);
// Pastes text into a widget the way Ctrl+V does, through the clipboard.
void PasteText(QWidget* w, const QString& text);
