#pragma once
#include "platform/db/DaoType.h"

#include <QString>
#include <QVariant>

namespace db {

class Recordset;

// A column of an open recordset: its name, DAO type, size, attributes, and the value in the current
// row (or in the edit buffer while AddNew/Edit is pending).
class Field {
public:
    Field(Recordset* owner, int index, const QString& name, DaoType type, int size, int attributes);
    Field(const Field&) = delete;
    Field& operator=(const Field&) = delete;   // `a = b` between fields would copy metadata; use b.value()

    const QString& name() const { return m_name; }
    DaoType type() const { return m_type; }
    int size() const { return m_size; }
    int attributes() const { return m_attributes; }
    int index() const { return m_index; }

    QVariant value() const;
    // Stores a value in the edit buffer, converting it as Jet does; throws ConversionError naming the
    // field when it cannot be stored (not convertible, too long for Text(n), out of range).
    void setValue(const QVariant& value);
    bool isNull() const { return value().isNull(); }

    Field& operator=(const QVariant& value)
    {
        setValue(value);
        return *this;
    }
    operator QVariant() const { return value(); }

private:
    friend class Recordset;
    Recordset* m_owner;
    int m_index;
    QString m_name;
    DaoType m_type;
    int m_size;
    int m_attributes;
    bool m_required = false;
};

}  // namespace db
