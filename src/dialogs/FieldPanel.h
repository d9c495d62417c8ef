#pragma once
#include "dialogs/FieldDescriptor.h"

#include <QDateTime>
#include <QDateTimeEdit>
#include <QFrame>
#include <QHash>
#include <QVector>

class ComboBoxControl;
class QCheckBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QRadioButton;
class QSpinBox;

// Layout constants of a field panel, in twips.
struct FieldPanelLayout {
    int labelWidth = 2500;      // left offset of the controls within a column
    int widthUnit = 2200;       // one unit of a descriptor's width
    int rowPitch = 360;
    int columnPitch = 6500;
    int maxRows = 19;           // rows of the first column before the fields wrap into the second
    int textWidthReduction = 0; // taken off every text box's width
    bool labelsForHeadingsOnly = false;  // check boxes and options carry their caption themselves
    int captionedCheckWidth = 5800;      // width of such a check box
    QHash<int, int> labelLefts; // field index -> left of its label within the column (default 120)
};

// Where the panel put its fields and how large it is.
struct FieldPanelGeometry {
    int lastRow = -1;           // row of the last field (its second row for a note)
    int lastColumn = 0;         // column of the last field (0 or 1)
    int firstColumnRows = 0;    // last row of the first column once it filled; 0 when it never did
    int frameWidth = 0;         // twips
    int frameHeight = 0;        // twips
};

// Placement rules of the panel, without widgets: the frame size of `fields` under `layout`. The frame
// is as tall as the taller column, so no field lies outside it.
FieldPanelGeometry ComputeFieldPanelGeometry(const FieldDescriptors& fields, const FieldPanelLayout& layout);

// A date or time field that may be empty: the empty value shows as a blank and reads as a null date.
class DateField;

// The frame that holds one labelled control per field descriptor, placed on the twip grid: rows 360
// apart, two columns 6500 apart, a note two rows high, a heading across its row, a caption too wide for
// its label on two lines. The record dialog, the store document editor and the card editors build their
// fields with it; what goes into the controls is theirs. Each control keeps its loaded value as its tag.
class FieldPanel : public QFrame {
    Q_OBJECT
public:
    explicit FieldPanel(QWidget* parent = nullptr);

    // Removes the fields built before and builds one control and one caption label per descriptor.
    // Controls are empty; lists have no items.
    void build(const FieldDescriptors& fields, const FieldPanelLayout& layout = FieldPanelLayout());

    int fieldCount() const { return m_fields.size(); }
    const FieldDescriptors& descriptors() const { return m_descriptors; }
    FieldDescriptor& descriptor(int i) { return m_descriptors[i]; }
    const FieldPanelGeometry& geometry() const { return m_geometry; }
    bool hasField(int i) const { return i >= 0 && i < m_fields.size(); }

    // The input control of field i (its label for a heading; nullptr for none) and its caption label.
    QWidget* control(int i) const;
    QLabel* label(int i) const;
    // The field whose control is `widget` or holds it; -1 for none.
    int fieldOf(const QWidget* widget) const;

    // Typed access; nullptr when field i has no control of that kind.
    QLineEdit* lineEdit(int i) const;        // text and password boxes
    ComboBoxControl* combo(int i) const;     // both kinds of list
    QCheckBox* checkBox(int i) const;
    DateField* dateField(int i) const;       // dates and times
    QPlainTextEdit* note(int i) const;
    QSpinBox* spin(int i) const;
    QRadioButton* option(int i) const;

    // The text a field shows (see RecordDialog::fieldText) and writing it.
    QString text(int i) const;
    void setText(int i, const QString& text);
    QString tag(int i) const;
    void setTag(int i, const QString& tag);

signals:
    // A text box, note or spin field's text changed (typed or written by the program).
    void textChanged(int field);
    // A list's selection changed (chosen by the user or set by the program).
    void comboClicked(int field);
    // The user typed into a list's text.
    void comboTyped(int field);
    // Backspace without Shift in a list.
    void comboBackspace(int field);
    void checkClicked(int field);
    void optionClicked(int field);
    // A date or time field's value changed.
    void dateChanged(int field);
    // The keyboard focus entered or left a field's control.
    void fieldEntered(int field);
    void fieldLeft(int field);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // The layout with the label column widened for the captions of `fields` at the panel's font.
    FieldPanelLayout fitLabels(const FieldDescriptors& fields, FieldPanelLayout layout) const;
    struct Slot {
        QWidget* control = nullptr;
        QLabel* label = nullptr;
    };
    QWidget* makeControl(int i, const FieldDescriptor& field, const FieldPanelLayout& layout);
    // Tells the user that a text of `length` characters was cut to the size of `field`.
    void tellTextCut(const FieldDescriptor& field, int length);
    void place(QWidget* widget, int left, int top, int width, int height);

    FieldDescriptors m_descriptors;
    QVector<Slot> m_fields;
    FieldPanelGeometry m_geometry;
};

class DateField : public QDateTimeEdit {
    Q_OBJECT
public:
    // `timeOnly` shows "HH:mm"; else "dd.MM.yyyy". A nullable field may be left empty (a blank).
    DateField(bool timeOnly, bool nullable, QWidget* parent = nullptr);
    bool isTime() const { return m_time; }
    bool isNullable() const { return m_nullable; }
    bool isNull() const;
    // A null QDateTime for an empty field.
    QDateTime value() const;
    // A null value empties a nullable field; a field that cannot be empty then shows today (a time:
    // midnight).
    void setValue(const QDateTime& value);
    // "dd.MM.yyyy" or "HH:mm:ss"; "" when empty.
    QString text() const;
    // Checks the typed date now (AcceptTypedDate): a date the calendar does not have is refused with a
    // message and the field goes back to the value it had when it got the focus; false when refused.
    // Typing and leaving the field check by themselves.
    bool acceptTyped();

protected:
    // An empty date the user starts to edit starts from today.
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    void startFromToday();
    bool m_time;
    bool m_nullable;
};
