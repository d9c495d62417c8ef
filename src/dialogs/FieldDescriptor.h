#pragma once
#include <QString>
#include <QVector>
#include <functional>

// What the record dialog shows for one window code: one descriptor per field, in field order. A form is
// a table of descriptors registered by its window code; the dialog builds its controls from the table,
// and the saving rules read it to check and write the record.

// Control kinds of a field.
enum FieldControlType {
    FieldText = 0,       // one-line text box
    FieldList = 1,       // drop-down list filled from the list catalogue
    FieldCheck = 2,      // check box for a Boolean column (-1 / 0)
    FieldDate = 3,       // date "dd.MM.yyyy"
    FieldNote = 4,       // multi-line text box, two rows high
    FieldPassword = 5,   // masked text box
    FieldTime = 6,       // time
    FieldList2 = 7,      // drop-down list whose events only mark the record changed
    FieldSpin = 8,       // text box with a spin button
    FieldHeading = 10,   // a bold caption across the row; no input control
    FieldOption = 11,    // option button
};

// Kinds of number a text field holds.
enum FieldNumberFormat {
    NumberNone = 0,      // any text, stored as typed
    NumberWhole = 1,     // whole number
    NumberFraction = 2,  // number with a fraction, typed with a decimal comma
    NumberTaxpayerId = 4,  // a taxpayer number: 10 or 12 digits, or empty; stored as text
    NumberReasonCode = 8,  // a registration reason code: 9 characters, or empty; stored as text
};

// Checks made before saving.
enum FieldCheck {
    CheckNone = 0,
    CheckRequired = 1,
    CheckUnique = 2,     // required, and no other row of the table may hold the same value
};

// One field of the record dialog.
struct FieldDescriptor {
    QString caption;      // the caption label's text; the saving rules name the field by it
    int width = 0;        // width of the control in width units of the dialog (0, 1 or 2)
    int controlType = FieldText;
    QString name;         // the column shown and written; "" for none; "$" + short name for a vitamin
    int size = 0;         // maximum length of a text (0: no limit), or the list id of a list
    int locked = 0;       // 1: read-only
    int numberFormat = NumberNone;
    int check = CheckNone;
};

using FieldDescriptors = QVector<FieldDescriptor>;

// The situation a form's descriptors may depend on (the program-wide opening values at the time the
// dialog loads; the database is read through the common lookups).
struct DescriptorSituation {
    long long currentRecordId = 0;
    bool copyRecord = false;
    bool stockRowFromList = false;
    int typeMenuStatus = 0;
    bool isNew() const { return currentRecordId < 1; }
};

// What a form's builder may hand back besides the fields: the recipe-row kind and, for day-menu lines,
// the dish category to filter the dish list by.
struct DescriptorResult {
    FieldDescriptors fields;
    bool recipeLineIsCard = false;
    bool recipeLineIsComment = false;
    bool setsDialogCategoryId = false;
    long long dialogCategoryId = -1;
};

using DescriptorBuilder = std::function<void(const DescriptorSituation&, DescriptorResult&)>;

// Shorthand for a table row: caption, width, control, field, size or list, locked, number, check.
FieldDescriptor Field(const QString& caption, int width, int controlType, const QString& name, int size,
                      int locked, int numberFormat, int check);
