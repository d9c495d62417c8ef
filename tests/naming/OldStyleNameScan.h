#pragma once
#include <QString>
#include <vector>

// Finds, in the code of a C++ source (its strings and comments read over), the names a reader cannot
// understand without the earlier program's forms at hand: a handler named for a control and an event
// (`Ok_Click`, `Form_Activate`, `Text1_LostFocus`) instead of what it does, and a control named by a
// number or a cipher (`Combo1`, `Check15`, `Frame2`, `HF`, `CmPrActSch`) instead of what it holds. The
// object names a control is found by are strings and are not found.
struct OldStyleName {
    enum Kind { Handler, NumberedControl, CipherControl };
    int line = 0;    // 1-based
    QString name;
    Kind kind = Handler;
};

std::vector<OldStyleName> FindOldStyleNames(const QString& source);

// "handler", "numbered control" or "cipher control", for messages.
const char* KindName(OldStyleName::Kind kind);
