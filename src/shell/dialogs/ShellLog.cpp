#include "shell/dialogs/ShellLog.h"

void shellLog(const QString& text)
{
    (void)text;
}
