#pragma once
#include <QString>
#include <optional>

// Why a saving rule refused the record: the warning shown to the user and the field that gets the
// focus (-1 leaves the focus where it is). A rule that lets the save go on gives no refusal.
struct SaveRefusal {
    QString message;
    int focusField = -1;
    bool selectAll = false;   // the focused field's whole text is selected
};

using SaveCheck = std::optional<SaveRefusal>;

// A value or a caption as the messages quote it: between two double-quote characters.
inline QString quoted(const QString& text)
{
    return QLatin1Char('"') + text + QLatin1Char('"');
}
