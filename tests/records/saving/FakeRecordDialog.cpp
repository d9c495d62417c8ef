/*
 * Keeps the state that a record window would hold in its controls and answers the saving rules
 * from it. The chained set-up methods and the overridden dialog methods write to the same map of
 * fields, so a rule sees what the test prepared and the test sees what the rule changed. Combo
 * selection goes through setComboIndex, which keeps the selected position and the shown text in
 * step.
 */
#include "FakeRecordDialog.h"

#include "platform/db/Recordset.h"

FakeRecordDialog::FakeRecordDialog(int kind, const FieldDescriptors& descriptors)
    : m_kind(kind), m_descriptors(descriptors)
{
    // Labels start as the captions; a rule may change a label later without touching the
    // descriptor.
    for (int i = 0; i < descriptors.size(); ++i)
        fields[i].label = descriptors[i].caption;
}

FakeRecordDialog& FakeRecordDialog::text(int i, const QString& text)
{
    fields[i].text = text;
    return *this;
}

FakeRecordDialog& FakeRecordDialog::list(int i, const QVector<Item>& items, long long selectedKey)
{
    fields[i].items = items;
    // Runs after the items are in place, because it searches them. A key that is not among them
    // leaves the earlier selection as it was.
    selectComboKey(i, selectedKey);
    return *this;
}

FakeRecordDialog& FakeRecordDialog::check(int i, int value)
{
    fields[i].check = value;
    return *this;
}

FakeRecordDialog& FakeRecordDialog::date(int i, const QDateTime& value)
{
    fields[i].date = value;
    return *this;
}

FakeRecordDialog& FakeRecordDialog::option(int i, bool on)
{
    fields[i].option = on;
    return *this;
}

FakeRecordDialog& FakeRecordDialog::modified(bool on)
{
    m_modified = on;
    return *this;
}

int FakeRecordDialog::FieldIndexByCaption(const QString& caption) const
{
    // Letter case is ignored and the first match wins; -1 means no such caption.
    for (int i = 0; i < m_descriptors.size(); ++i)
        if (m_descriptors[i].caption.toUpper() == caption.toUpper())
            return i;
    return -1;
}

QString FakeRecordDialog::fieldText(int i) const
{
    // value() gives a default Field for an unknown index, whereas operator[] would add an entry.
    const Field f = fields.value(i);
    // A check field has no text of its own: its value is given as a number, so a check value of -1
    // reads "-1".
    if (i >= 0 && i < m_descriptors.size() && m_descriptors[i].controlType == FieldCheck)
        return QString::number(f.check);
    return f.text;
}

void FakeRecordDialog::setComboIndex(int i, int index)
{
    Field& f = fields[i];
    // A position outside the list becomes "nothing selected" and also empties the text.
    f.index = index >= 0 && index < f.items.size() ? index : -1;
    f.text = f.index >= 0 ? f.items[f.index].text : QString();
}

long long FakeRecordDialog::comboKey(int i, long long none) const
{
    const Field f = fields.value(i);
    return f.index >= 0 ? f.items[f.index].key : none;
}

bool FakeRecordDialog::selectComboKey(int i, long long key)
{
    Field& f = fields[i];
    for (int k = 0; k < f.items.size(); ++k) {
        if (f.items[k].key == key) {
            setComboIndex(i, k);
            return true;
        }
    }
    return false;
}

void FakeRecordDialog::insertComboItem(int i, int index, const QString& text, long long key)
{
    // The position is clamped to the list: 7 in a list of two items appends, and -1 inserts at the
    // front.
    fields[i].items.insert(qBound(0, index, static_cast<int>(fields[i].items.size())), Item{text, key});
}

void FakeRecordDialog::renameComboItem(int i, int index, const QString& text)
{
    if (index >= 0 && index < fields[i].items.size())
        fields[i].items[index].text = text;
}

void FakeRecordDialog::clearCombo(int i)
{
    fields[i].items.clear();
    fields[i].index = -1;
    fields[i].text.clear();
}

void FakeRecordDialog::MarkRecordModified()
{
    // The mark is added once, however often the record is reported as changed.
    if (!m_caption.endsWith(QStringLiteral(" *")))
        m_caption += QStringLiteral(" *");
    m_modified = true;
}
