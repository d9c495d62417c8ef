/*
 * Values are read and written through the owning Recordset by column index, so a Field holds
 * metadata only and must not outlive its owner.
 */
#include "platform/db/Field.h"

#include "platform/db/Recordset.h"

namespace db {

Field::Field(Recordset* owner, int index, const QString& name, DaoType type, int size, int attributes)
    : m_owner(owner), m_index(index), m_name(name), m_type(type), m_size(size), m_attributes(attributes)
{
}

QVariant Field::value() const
{
    return m_owner->fieldValue(m_index);
}

void Field::setValue(const QVariant& value)
{
    m_owner->setFieldValue(m_index, value);
}

}  // namespace db
