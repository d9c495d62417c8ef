/*
 * Keeps each header field as a plain struct that a test fills directly or through the setters, and
 * that the code under test reads and changes through the HeaderForm overrides. A list field is two
 * parallel lists, items and keys, plus the index of the chosen item, so a change to one must keep
 * the others in step. Field numbers index the vector directly, so the count given to the
 * constructor must cover each field used.
 */
#pragma once
#include "logic/stock/HeaderForm.h"

#include <QVector>

// Header fields held in plain values, for the header writing's tests.
class FakeHeaderForm : public HeaderForm {
public:
    struct Field {
        QString text;
        QStringList items;
        QList<QVariant> keys;
        // Index into items and keys; -1 means nothing is chosen, and chosenKey then returns an
        // invalid QVariant.
        int chosen = -1;
        bool checked = false;
        QDateTime date;
        QString memoKeys;
    };
    explicit FakeHeaderForm(int count) : fields(count) {}

    QVector<Field> fields;
    QString commentText;
    // Stays -1 until focus() is called, so a test can tell a refusal that points at no field.
    int focused = -1;

    void setList(int i, const QStringList& items, const QList<QVariant>& keys)
    {
        fields[i].items = items;
        fields[i].keys = keys;
    }
    // Needs setList first: a key not in the list gives index -1 and empties the text.
    void chooseKey(int i, const QVariant& key)
    {
        fields[i].chosen = int(fields[i].keys.indexOf(key));
        fields[i].text = fields[i].chosen >= 0 ? fields[i].items[fields[i].chosen] : QString();
    }
    void setDate(int i, const QDate& d) { fields[i].date = QDateTime(d, QTime(0, 0), Qt::UTC); }

    QString text(int f) const override { return fields[f].text; }
    void setText(int f, const QString& t) override
    {
        fields[f].text = t;
        // Typed text drops the choice even when it equals an item; chooseTypedItem makes the match
        // again.
        if (!fields[f].items.isEmpty())
            fields[f].chosen = -1;
    }
    QVariant chosenKey(int f) const override
    {
        const Field& x = fields[f];
        return x.chosen >= 0 && x.chosen < x.keys.size() ? x.keys[x.chosen] : QVariant();
    }
    bool chooseTypedItem(int f) override
    {
        Field& x = fields[f];
        for (int i = 0; i < x.items.size(); ++i)
            if (x.items[i].compare(x.text.trimmed(), Qt::CaseInsensitive) == 0) {
                x.chosen = i;
                x.text = x.items[i];
                return true;
            }
        x.text.clear();
        return false;
    }
    QStringList items(int f) const override { return fields[f].items; }
    int chosenIndex(int f) const override { return fields[f].chosen; }
    void insertFirstItem(int f, const QString& t) override
    {
        fields[f].items.prepend(t);
        fields[f].keys.prepend(QVariant(t));
        // Every item moved down by one, so a choice of 0 becomes 1 and still names the same item.
        if (fields[f].chosen >= 0)
            ++fields[f].chosen;
    }
    void replaceItem(int f, int index, const QString& t) override
    {
        fields[f].items[index] = t;
        fields[f].keys[index] = t;
    }
    void choose(int f, int index) override
    {
        fields[f].chosen = index;
        fields[f].text = index >= 0 ? fields[f].items[index] : QString();
    }
    bool checked(int f) const override { return fields[f].checked; }
    QDateTime dateTime(int f) const override { return fields[f].date; }
    QString memoKeys(int f) const override { return fields[f].memoKeys; }
    QString comment() const override { return commentText; }
    void focus(int f) override { focused = f; }
};
