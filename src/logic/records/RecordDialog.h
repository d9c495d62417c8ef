#pragma once
#include "dialogs/FieldDescriptor.h"

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <memory>

class QWidget;

namespace db {
class Recordset;
}

// The members of the record dialog that only some window codes use, set while it loads and kept while
// it is open. The saving rules read and write them through RecordDialog::state().
struct RecordDialogState {
    QString recordSql;                 // the query of the edited record
    QString recordTitleText;           // the text of the field that names the record
    QDate lineDocumentDate;            // codes 22 and 25: the date of the line's document
    bool recipeLineIsCard = false;     // code 4: the row is a nested dish
    bool recipeLineIsComment = false;  // code 4: the row is a comment
    bool loadedIsVariant = false;      // code 4: "Вариант" as loaded
    long long loadedMainRecipeId = 0;  // code 4: the main product or dish as loaded
    int loadedNormGroupIndex = -1;     // code 8: the group list's index after loading; -1: not set
    long long loadedProductId = 0;     // code 19: the product of the batch as loaded
    bool eaterCountSaved = false;      // code 11: the eater count first read has been kept
    long long savedEaterCount = 0;     // code 11: that eater count
    // Store lines with a use-by date: the text the program last gave that date (null: none yet), the
    // product and production date the date shown is for, that the user typed a date of their own, and
    // that the question whether to reckon it anew waits for OK.
    QString useByReckoned;
    QString useByBasis;
    bool useByTyped = false;
    bool useByAskAtOk = false;
};

// What the saving rules and the forms' own routines use of the record dialog, implemented by the dialog
// (RecordDialogWidget) and by the fakes of tests. Fields are reached by their index (the descriptor's position).
// Every accessor tolerates an index without a field, or a field without that kind of control: reads give
// the empty value, writes do nothing.
class RecordDialog {
public:
    virtual ~RecordDialog() = default;

    // The window code of this opening.
    virtual int dialogKind() const = 0;

    // Descriptors. The rules may change entries while the dialog is open (the column of a plan-menu
    // row's category field, the check of a recipe row's main product).
    virtual int fieldCount() const = 0;
    virtual FieldDescriptor& descriptor(int i) = 0;
    virtual const FieldDescriptor& descriptor(int i) const = 0;
    // The first field whose caption equals `caption` regardless of letter case; -1 when none does.
    virtual int FieldIndexByCaption(const QString& caption) const = 0;

    // Controls. `FieldControl` is the widget of field i (a heading's label), nullptr for none.
    virtual QWidget* FieldControl(int i) const = 0;
    // The text a field shows: a text box's text, a list's text, a date "dd.MM.yyyy" ("" when empty), a
    // time "HH:mm:ss", a check box "1"/"0"/"2".
    virtual QString fieldText(int i) const = 0;
    virtual void setFieldText(int i, const QString& text) = 0;
    virtual bool fieldEnabled(int i) const = 0;
    virtual void setFieldEnabled(int i, bool enabled) = 0;
    // The caption label of field i.
    virtual QString labelText(int i) const = 0;
    virtual void setLabelText(int i, const QString& text) = 0;
    // Puts the focus into field i; `selectAll` selects its whole text, else the caret goes to its start.
    virtual void focusField(int i, bool selectAll = true) = 0;
    // The field that has the focus; -1 when none (a button or nothing).
    virtual int focusedField() const = 0;
    // True when the OK button has the focus (rules that ask a question press OK afterwards then).
    virtual bool okButtonHasFocus() const = 0;

    // The value shown when the record was loaded (or when the field was last accepted).
    virtual QString tag(int i) const = 0;
    virtual void setTag(int i, const QString& tag) = 0;

    // Lists. Keys are the item data of the list catalogue (record ids or codes).
    virtual int comboIndex(int i) const = 0;                 // -1: no selection
    virtual void setComboIndex(int i, int index) = 0;        // -1 clears the selection
    virtual long long comboKey(int i, long long none = 0) const = 0;   // key of the selection
    virtual bool selectComboKey(int i, long long key) = 0;   // false: no item has the key
    virtual int comboCount(int i) const = 0;
    virtual QString comboItemText(int i, int index) const = 0;
    virtual long long comboItemKey(int i, int index) const = 0;
    virtual void insertComboItem(int i, int index, const QString& text, long long key) = 0;
    virtual void renameComboItem(int i, int index, const QString& text) = 0;
    virtual void clearCombo(int i) = 0;
    // Empties the list and fills it with list `listId` of the list catalogue.
    virtual void refillCombo(int i, int listId, int id1 = 0, bool useExtra = false, int id2 = 0,
                             const QString& filter = QString()) = 0;

    // Check boxes: 0 clear, 1 ticked, 2 grayed.
    virtual int checkValue(int i) const = 0;
    virtual void setCheckValue(int i, int value) = 0;
    // Dates and times; a null QDateTime for an empty date.
    virtual QDateTime dateValue(int i) const = 0;
    virtual void setDateValue(int i, const QDateTime& value) = 0;
    // Option buttons.
    virtual bool optionValue(int i) const = 0;
    virtual void setOptionValue(int i, bool on) = 0;

    // State.
    virtual bool isLoading() const = 0;
    virtual void setLoading(bool loading) = 0;
    virtual bool recordModified() const = 0;
    virtual void setRecordModified(bool modified) = 0;
    // Marks the record changed: " *" after the caption (once) and recordModified.
    virtual void MarkRecordModified() = 0;
    virtual QString caption() const = 0;
    virtual void setCaption(const QString& caption) = 0;
    virtual RecordDialogState& state() = 0;

    // The edited record (nullptr for a new record of most codes) and the scratch recordset.
    virtual db::Recordset* editedRecord() = 0;
    virtual std::unique_ptr<db::Recordset>& auxRecordset() = 0;
    // Replaces the edited record (the menu-requirement line's rows, read when a quantity is left).
    virtual void setEditedRecord(std::unique_ptr<db::Recordset> recordset) = 0;

    // Runs OK as the button does (a rule's question answered while the focus went to OK).
    virtual void pressOk() = 0;
    // The dialog's window, as the parent of windows a rule opens; nullptr in tests.
    virtual QWidget* window() = 0;
};
