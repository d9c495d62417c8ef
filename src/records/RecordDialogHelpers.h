#pragma once
#include "platform/core/IgnoringErrors.h"
#include "platform/db/JetValue.h"

#include <QString>
#include <QVariant>
#include <initializer_list>
#include <optional>

// The small helpers the record dialog's parts share: reading a stored value as the dialog shows it. The
// parts also run the steps whose failure must not stop a load or an event through ignoringErrors.
namespace recorddialog {

// A stored value as a field shows it; Null gives the empty text.
inline QString valueText(const QVariant& v)
{
    if (!v.isValid() || v.isNull())
        return QString();
    return db::JetValue::toText(v);
}

// A stored Boolean or number: true when it is a number other than 0.
inline bool isTrue(const QVariant& v)
{
    if (!v.isValid() || v.isNull())
        return false;
    const std::optional<double> n = db::JetValue::toNumber(v);
    return n && *n != 0;
}

inline bool isOneOf(int code, std::initializer_list<int> codes)
{
    for (int c : codes) {
        if (c == code)
            return true;
    }
    return false;
}

}  // namespace recorddialog
