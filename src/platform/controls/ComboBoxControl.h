#pragma once
#include "platform/controls/ListTarget.h"

#include <QComboBox>

// A drop-down combo box whose items carry a 32-bit key in their item data (the record id or the code
// that the list filling gives them). A typed box (one the user can type into) gets no QCompleter: it
// completes by its own rule, the prefix match `completeTypedText`, which the windows switch on through
// the combo routines of the list-view services.
//
// Item indexes are counted from 0; -1 stands for "no item".
class ComboBoxControl : public QComboBox, public ListTarget {
    Q_OBJECT
public:
    explicit ComboBoxControl(QWidget* parent = nullptr, bool typed = false);

    // A typed box has an edit field; a plain one only offers its items.
    void setTyped(bool typed);
    bool isTyped() const { return isEditable(); }

    // Item keys.
    int itemKey(int index) const;
    void setItemKey(int index, int key);
    // Key of the selected item; `none` when no item is selected.
    int selectedKey(int none = 0) const;
    // Index of the first item with the key, or -1.
    int findKey(int key) const;
    // Selects the first item with the key; false (and the selection unchanged) when there is none.
    bool selectKey(int key);
    // Appends items with their keys in one step (a list of thousands fills much faster than item by
    // item); a text without a key (`keys` shorter) gets the key 0.
    void addItems(const QStringList& texts, const QList<int>& keys);
    using QComboBox::addItems;

    // ListTarget.
    void clearListItems() override;
    void addListItem(const QString& text) override;
    int listItemCount() const override { return count(); }
    void setListItemData(int index, int data) override { setItemKey(index, data); }
    int listItemData(int index) const override { return itemKey(index); }

    // The completion rules of a typed box; each returns whether it changed the box. A plain box is
    // never changed.
    // Prefix completion: the first item whose beginning equals the whole typed text (letter case
    // ignored) is selected and the part after the typed characters is left selected, so that typing on
    // replaces it.
    bool completeTypedText();
    // Selects the item whose text equals the box's text exactly; with no such item the text is emptied,
    // unless `keyCode` is 8 (Backspace), when it stays.
    bool selectTypedItem(int keyCode);
    // Moves the start of the text selection one character back and makes it one character longer, so
    // that the Backspace key that follows removes the completed part with the last typed character.
    // Nothing happens when the whole text is selected.
    bool extendCompletionBack();

    // Selection in the edit field (start and length), for callers and tests.
    int textSelectionStart() const;
    int textSelectionLength() const;
    QString selectedText() const;

signals:
    // The user changed the text of a typed box (typing, deleting, pasting); not sent for changes the
    // program makes.
    void textTyped();
    // Backspace without Shift is about to be handled by the box.
    void backspacePressed();
    // The box lost the keyboard focus (opening its own drop-down list does not count).
    void focusLost();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
};
