#pragma once
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QVariant>

// What the header writing reads from the document's header fields and how it points the user to one:
// the window's field panel implements it, tests use a plain one. Field indexes are those of the kind's
// header fields.
class HeaderForm {
public:
    virtual ~HeaderForm() = default;
    // The text a text box or a list shows (untrimmed).
    virtual QString text(int field) const = 0;
    virtual void setText(int field, const QString& text) = 0;
    // The key of a list's chosen item; std::nullopt-like invalid QVariant when nothing is chosen.
    virtual QVariant chosenKey(int field) const = 0;
    // Chooses the item whose text equals the typed text (letter case ignored); empties the text when
    // none does. Returns true when an item is chosen afterwards.
    virtual bool chooseTypedItem(int field) = 0;
    // The texts of a list's items, in order, and choosing one by index (-1: none).
    virtual QStringList items(int field) const = 0;
    virtual int chosenIndex(int field) const = 0;
    virtual void insertFirstItem(int field, const QString& text) = 0;
    virtual void replaceItem(int field, int index, const QString& text) = 0;
    virtual void choose(int field, int index) = 0;
    virtual bool checked(int field) const = 0;
    // A date or time field's value; invalid when empty.
    virtual QDateTime dateTime(int field) const = 0;
    // The memo's stored value (a day menu's menu types keep their keys apart from the names shown).
    virtual QString memoKeys(int field) const = 0;
    virtual QString comment() const = 0;
    virtual void focus(int field) = 0;
};
