/*
 * Stands in for RecordDialog so that the save sequence can run without widgets. Tests fill it
 * through the chained methods, pass it to the code under test as a RecordDialog, and then read the
 * public members or the getters. Values live in a map keyed by field index: setters create an
 * entry when needed, getters read a default for an index that has none. Calls that only make sense
 * with a window return null or do nothing.
 */
#pragma once
#include "platform/db/Recordset.h"
#include "logic/records/RecordDialog.h"

#include <QMap>
#include <QVector>

// A record dialog without a window: fields by descriptor, each holding a text, a list of items with
// keys and a selection, a check value, a date and an option value. The saving rules run on it as on
// the real dialog; tests read back what the rules did to it.
class FakeRecordDialog : public RecordDialog {
public:
    // The key is the id of the database row that the item stands for; the rules save the key, not
    // the text.
    struct Item {
        QString text;
        long long key = 0;
    };
    // One structure serves every kind of control, so setting a text leaves the check value, date
    // and selection as they are.
    struct Field {
        QString text;
        QVector<Item> items;
        // Position in items, or -1 while nothing is selected.
        int index = -1;
        int check = 0;
        QDateTime date;
        bool option = false;
        // Starts true, so a field unknown to the map also reads as enabled.
        bool enabled = true;
        QString label;
        QString tag;
    };

    // The dialog keeps its own member for the descriptors and takes the first labels from their
    // captions.
    FakeRecordDialog(int kind, const FieldDescriptors& fields);

    // Test set-up: a text, a list with its items and the selected key, a check value, a date.
    FakeRecordDialog& text(int i, const QString& text);
    // The selection is given by key, so a test does not depend on the order of the items.
    FakeRecordDialog& list(int i, const QVector<Item>& items, long long selectedKey);
    FakeRecordDialog& check(int i, int value);
    FakeRecordDialog& date(int i, const QDateTime& value);
    FakeRecordDialog& option(int i, bool on);
    FakeRecordDialog& modified(bool on);

    // The last field to which a rule moved the focus, -1 if none did. Tests use it to see which
    // field a refusal points at.
    int focused = -1;
    // Public so that a test can look at a field directly. Reading it with operator[] on a
    // non-const dialog adds an entry for a missing index.
    QMap<int, Field> fields;
    // Owned by the dialog from setEditedRecord on; setting another recordset destroys the earlier
    // one.
    std::unique_ptr<db::Recordset> edited;

    int dialogKind() const override { return m_kind; }
    int fieldCount() const override { return m_descriptors.size(); }
    // Gives write access, so a rule can alter a descriptor while the dialog is in use. The index
    // is not checked and must be below fieldCount().
    FieldDescriptor& descriptor(int i) override { return m_descriptors[i]; }
    const FieldDescriptor& descriptor(int i) const override { return m_descriptors[i]; }
    int FieldIndexByCaption(const QString& caption) const override;
    // There are no widgets, so code run on this dialog must not rely on a control being there.
    QWidget* FieldControl(int) const override { return nullptr; }
    QString fieldText(int i) const override;
    void setFieldText(int i, const QString& text) override { fields[i].text = text; }
    bool fieldEnabled(int i) const override { return fields.value(i).enabled; }
    void setFieldEnabled(int i, bool enabled) override { fields[i].enabled = enabled; }
    QString labelText(int i) const override { return fields.value(i).label; }
    void setLabelText(int i, const QString& text) override { fields[i].label = text; }
    void focusField(int i, bool) override { focused = i; }
    int focusedField() const override { return focused; }
    bool okButtonHasFocus() const override { return false; }
    QString tag(int i) const override { return fields.value(i).tag; }
    void setTag(int i, const QString& tag) override { fields[i].tag = tag; }
    int comboIndex(int i) const override { return fields.value(i).index; }
    void setComboIndex(int i, int index) override;
    // The value of none is returned when nothing is selected, which lets a caller tell this from a
    // real key.
    long long comboKey(int i, long long none = 0) const override;
    bool selectComboKey(int i, long long key) override;
    int comboCount(int i) const override { return fields.value(i).items.size(); }
    QString comboItemText(int i, int index) const override { return fields.value(i).items.value(index).text; }
    long long comboItemKey(int i, int index) const override { return fields.value(i).items.value(index).key; }
    void insertComboItem(int i, int index, const QString& text, long long key) override;
    void renameComboItem(int i, int index, const QString& text) override;
    void clearCombo(int i) override;
    // Does nothing, so the items a test has put in survive a refill requested by a rule.
    void refillCombo(int, int, int = 0, bool = false, int = 0, const QString& = QString()) override {}
    int checkValue(int i) const override { return fields.value(i).check; }
    void setCheckValue(int i, int value) override { fields[i].check = value; }
    QDateTime dateValue(int i) const override { return fields.value(i).date; }
    void setDateValue(int i, const QDateTime& value) override { fields[i].date = value; }
    bool optionValue(int i) const override { return fields.value(i).option; }
    void setOptionValue(int i, bool on) override { fields[i].option = on; }
    // Never loading, and setLoading() is ignored, so rules that depend on loading see a dialog
    // already filled.
    bool isLoading() const override { return false; }
    void setLoading(bool) override {}
    bool recordModified() const override { return m_modified; }
    // Sets the flag alone; MarkRecordModified() also puts the mark in the caption.
    void setRecordModified(bool modified) override { m_modified = modified; }
    void MarkRecordModified() override;
    QString caption() const override { return m_caption; }
    void setCaption(const QString& caption) override { m_caption = caption; }
    RecordDialogState& state() override { return m_state; }
    // Lends the recordset without giving it away; null until one has been set.
    db::Recordset* editedRecord() override { return edited.get(); }
    // Returns the owning pointer by reference, so a caller can place, replace or release the
    // recordset in it.
    std::unique_ptr<db::Recordset>& auxRecordset() override { return m_aux; }
    void setEditedRecord(std::unique_ptr<db::Recordset> recordset) override { edited = std::move(recordset); }
    // Does nothing, since tests start RunSaveSequence themselves.
    void pressOk() override {}
    QWidget* window() override { return nullptr; }

private:
    int m_kind;
    FieldDescriptors m_descriptors;
    bool m_modified = false;
    QString m_caption;
    RecordDialogState m_state;
    std::unique_ptr<db::Recordset> m_aux;
};
