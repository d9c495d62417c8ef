#pragma once
#include <QString>

class AssistantWindow;

// Opens the assistant: at the main window's load (onRequest false) only while "User", "IsOurHelp"
// asks for it; on the user's request always, with a warning when the start page is missing.
void OpenAssistant(bool onRequest);
// The start page: the program folder's "Помощник/index.htm".
QString assistantPagePath();
// The open assistant window, or nullptr.
AssistantWindow* assistantWindow();
// "User", "IsOurHelp" read as the program reads it: empty counts as "1" (and is stored so).
int assistantWish();
