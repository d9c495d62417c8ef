#include "dialogs/FieldPanel.h"

#include "platform/controls/ComboBoxControl.h"
#include "platform/controls/TypedDate.h"
#include "platform/core/Messages.h"
#include "platform/core/Twips.h"

#include <QCheckBox>
#include <QEvent>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QAbstractButton>
#include "platform/controls/ControlNames.h"

#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QSpinBox>
#include <QTimer>

namespace {

constexpr int ControlHeight = 315;
constexpr int NoteHeight = 675;
constexpr int CheckWidth = 495;
constexpr int CheckHeight = 255;
constexpr int OptionWidth = 1695;
constexpr int LabelHeight = 255;
constexpr int TwoLineLabelHeight = 435;
const char* const TagProperty = "recordTag";
const char* const FieldProperty = "fieldIndex";

// Walks the fields as the grid places them: the row and column of each field, and the frame around them.
struct GridWalk {
    int row = -1;
    int column = 0;
    int firstColumnRows = 0;
    int secondColumnRows = -1;
};

// Advances `walk` over field i and returns the row and column where field i's control stands (a note's
// first row).
std::pair<int, int> stepGrid(GridWalk& walk, const FieldDescriptors& fields, int i, const FieldPanelLayout& layout)
{
    ++walk.row;
    const std::pair<int, int> at{walk.row, walk.column};
    if (fields[i].controlType == FieldNote)
        ++walk.row;
    if (walk.column == 1)
        walk.secondColumnRows = walk.row;
    if (walk.row > layout.maxRows - 2 && walk.column == 0) {
        walk.firstColumnRows = walk.row;
        // The second column starts only when a field follows.
        if (i < fields.size() - 1) {
            walk.row = -1;
            walk.column = 1;
        }
    }
    return at;
}

FieldPanelGeometry finishGeometry(const GridWalk& walk, const FieldPanelLayout& layout)
{
    FieldPanelGeometry g;
    g.lastRow = walk.row;
    g.lastColumn = walk.column;
    g.firstColumnRows = walk.firstColumnRows;
    int rows = walk.firstColumnRows == 0 ? walk.row : walk.firstColumnRows;
    // The second column may run longer than the first: the frame takes the taller one.
    rows = std::max(rows, walk.secondColumnRows);
    g.frameWidth = 2 * layout.widthUnit + layout.labelWidth + 240 + walk.column * layout.columnPitch;
    g.frameHeight = (rows + 1) * layout.rowPitch + 240 + 100;
    return g;
}

}  // namespace

FieldPanelGeometry ComputeFieldPanelGeometry(const FieldDescriptors& fields, const FieldPanelLayout& layout)
{
    GridWalk walk;
    for (int i = 0; i < fields.size(); ++i)
        stepGrid(walk, fields, i, layout);
    return finishGeometry(walk, layout);
}

FieldPanel::FieldPanel(QWidget* parent)
    : QFrame(parent)
{
    setFrameShape(QFrame::NoFrame);
}

void FieldPanel::place(QWidget* widget, int left, int top, int width, int height)
{
    Twips::setGeometry(widget, left, top, width, height);
}

QWidget* FieldPanel::makeControl(int i, const FieldDescriptor& field, const FieldPanelLayout& layout)
{
    QWidget* w = nullptr;
    switch (field.controlType) {
    case FieldText:
    case FieldPassword: {
        auto* edit = new QLineEdit(this);
        edit->setReadOnly(field.locked == 1);
        if (field.controlType == FieldPassword)
            edit->setEchoMode(QLineEdit::Password);
        connect(edit, &QLineEdit::textChanged, this, [this, i, edit, field] {
            // A text longer than the field keeps (a paste) is cut to its size, and the user is told.
            if (field.size > 0 && edit->text().size() > field.size) {
                const int length = static_cast<int>(edit->text().size());
                const int cursor = std::min(edit->cursorPosition(), field.size);
                edit->setText(edit->text().left(field.size));
                edit->setCursorPosition(cursor);
                tellTextCut(field, length);
                return;
            }
            emit textChanged(i);
        });
        w = edit;
        break;
    }
    case FieldList:
    case FieldList2: {
        auto* combo = new ComboBoxControl(this, true);
        combo->setMaxVisibleItems(16);
        if (field.locked == 1)
            combo->setEnabled(false);
        connect(combo, &QComboBox::currentIndexChanged, this, [this, i] { emit comboClicked(i); });
        connect(combo, &ComboBoxControl::textTyped, this, [this, i] { emit comboTyped(i); });
        connect(combo, &ComboBoxControl::backspacePressed, this, [this, i] { emit comboBackspace(i); });
        w = combo;
        break;
    }
    case FieldCheck: {
        auto* box = new QCheckBox(this);
        if (layout.labelsForHeadingsOnly)
            box->setText(field.caption);
        connect(box, &QCheckBox::clicked, this, [this, i] { emit checkClicked(i); });
        w = box;
        break;
    }
    case FieldDate:
    case FieldTime: {
        auto* date = new DateField(field.controlType == FieldTime, field.controlType == FieldDate && field.check == 0,
                                   this);
        connect(date, &QDateTimeEdit::dateTimeChanged, this, [this, i] { emit dateChanged(i); });
        w = date;
        break;
    }
    case FieldNote: {
        auto* note = new QPlainTextEdit(this);
        note->setTabChangesFocus(true);
        note->setReadOnly(field.locked == 1);
        connect(note, &QPlainTextEdit::textChanged, this, [this, i, note, field] {
            // The note keeps no more than its size; the user is told what was cut.
            if (field.size > 0 && note->toPlainText().size() > field.size) {
                const int length = static_cast<int>(note->toPlainText().size());
                QTextCursor cursor = note->textCursor();
                note->setPlainText(note->toPlainText().left(field.size));
                cursor.movePosition(QTextCursor::End);
                note->setTextCursor(cursor);
                tellTextCut(field, length);
                return;
            }
            emit textChanged(i);
        });
        w = note;
        break;
    }
    case FieldSpin: {
        auto* spin = new QSpinBox(this);
        spin->setRange(-999999999, 999999999);
        spin->setReadOnly(field.locked == 1);
        connect(spin, &QSpinBox::textChanged, this, [this, i] { emit textChanged(i); });
        w = spin;
        break;
    }
    case FieldOption: {
        auto* option = new QRadioButton(this);
        // The options of a dialog are paired by its own rules, not by their parent.
        option->setAutoExclusive(false);
        if (layout.labelsForHeadingsOnly)
            option->setText(field.caption);
        connect(option, &QRadioButton::clicked, this, [this, i] { emit optionClicked(i); });
        w = option;
        break;
    }
    default:
        return nullptr;
    }
    w->setProperty(FieldProperty, i);
    w->installEventFilter(this);
    if (auto* combo = qobject_cast<QComboBox*>(w); combo && combo->lineEdit())
        combo->lineEdit()->installEventFilter(this);
    return w;
}

void FieldPanel::tellTextCut(const FieldDescriptor& field, int length)
{
    // Told once the edit that brought the text in is over.
    const QString message = QStringLiteral("В поле \"%1\" помещается не более %2 знаков. Текст из %3 знаков сокращен до %2 "
                                           "знаков: проверьте конец текста.")
                                .arg(field.caption, QString::number(field.size), QString::number(length));
    QTimer::singleShot(0, this, [message] { Messages::warning(message); });
}

FieldPanelLayout FieldPanel::fitLabels(const FieldDescriptors& fields, FieldPanelLayout layout) const
{
    // Captions stand on one line beside their controls at the user's font: the controls move right (and
    // the second column with them) as far as the widest caption needs, up to a limit past which a caption
    // takes two lines.
    if (layout.labelsForHeadingsOnly)
        return layout;
    const QFontMetrics metrics(font());
    int needed = 0;
    for (int i = 0; i < fields.size(); ++i)
        if (fields[i].controlType != FieldHeading)
            needed = std::max(needed, layout.labelLefts.value(i, 120) + Twips::fromPixelsX(metrics.horizontalAdvance(fields[i].caption)) + 225 + 60);
    const int grow = std::clamp(needed - layout.labelWidth, 0, 2000);
    layout.labelWidth += grow;
    layout.columnPitch += grow;
    return layout;
}

void FieldPanel::build(const FieldDescriptors& fields, const FieldPanelLayout& asked)
{
    const FieldPanelLayout layout = fitLabels(fields, asked);
    for (const Slot& slot : std::as_const(m_fields)) {
        if (slot.control != slot.label)
            delete slot.control;
        delete slot.label;
    }
    m_fields.clear();
    m_descriptors = fields;
    m_fields.resize(fields.size());

    GridWalk walk;
    QString heading;
    for (int i = 0; i < fields.size(); ++i) {
        const FieldDescriptor& field = fields[i];
        const auto [row, column] = stepGrid(walk, fields, i, layout);
        const int lastRow = field.controlType == FieldNote ? row + 1 : row;
        const int left = column * layout.columnPitch + layout.labelWidth;
        QWidget* w = makeControl(i, field, layout);
        if (w) {
            const int width = field.width * layout.widthUnit;
            switch (field.controlType) {
            case FieldCheck:
                place(w, left, row * layout.rowPitch + 320,
                      layout.labelsForHeadingsOnly ? layout.captionedCheckWidth : CheckWidth, CheckHeight);
                break;
            case FieldOption:
                place(w, left, row * layout.rowPitch + 320,
                      layout.labelsForHeadingsOnly ? layout.captionedCheckWidth : OptionWidth, CheckHeight);
                break;
            case FieldNote:
                place(w, left, row * layout.rowPitch + 240, width, NoteHeight);
                break;
            case FieldText:
            case FieldPassword:
                place(w, left, row * layout.rowPitch + 240, width - layout.textWidthReduction, ControlHeight);
                break;
            default:
                place(w, left, row * layout.rowPitch + 240, width, ControlHeight);
                break;
            }
            w->show();
        }
        m_fields[i].control = w;
        // A screen reader names the control by its caption, wherever the caption stands (or if none shows);
        // a field with no caption of its own, by the heading it stands under.
        if (field.controlType == FieldHeading)
            heading = field.caption;
        else if (w)
            ControlNames::nameByCaption(w, ControlNames::plainLabel(field.caption).isEmpty() ? heading : field.caption);

        const bool heading = field.controlType == FieldHeading;
        if (layout.labelsForHeadingsOnly && !heading)
            continue;
        auto* label = new QLabel(field.caption, this);
        label->setProperty(FieldProperty, i);
        const int labelLeft = column * layout.columnPitch + layout.labelLefts.value(i, 120);
        const int labelWidth = heading ? 2 * layout.widthUnit + layout.labelWidth : layout.labelWidth - 225;
        int labelTop = lastRow * layout.rowPitch + 340;
        int labelHeight = LabelHeight;
        if (heading) {
            QFont bold = label->font();
            bold.setBold(true);
            label->setFont(bold);
            label->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        } else {
            label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
            if (QFontMetrics(label->font()).horizontalAdvance(field.caption) > Twips::toPixelsX(labelWidth)) {
                // Too wide for one line: two lines, raised so that they stay beside the control.
                labelTop -= 120;
                labelHeight = TwoLineLabelHeight;
                label->setWordWrap(true);
            }
        }
        place(label, labelLeft, labelTop, labelWidth, labelHeight);
        label->show();
        m_fields[i].label = label;
        if (heading)
            m_fields[i].control = label;
        if (w)
            label->setBuddy(w);
    }
    m_geometry = finishGeometry(walk, layout);
    // A check box or option that carries its own caption is as wide as its text, and the frame takes the
    // widest of them, so that no caption is cut.
    if (layout.labelsForHeadingsOnly) {
        for (const Slot& slot : std::as_const(m_fields)) {
            auto* button = qobject_cast<QAbstractButton*>(slot.control);
            if (!button)
                continue;
            const int needed = button->sizeHint().width();
            if (needed > button->width())
                button->resize(needed, button->height());
            m_geometry.frameWidth = std::max(m_geometry.frameWidth, Twips::fromPixelsX(button->x() + button->width() + 8));
        }
    }
    // A heading is as wide as a row; it ends at the frame's edge.
    const int frameRight = Twips::toPixelsX(m_geometry.frameWidth);
    for (const Slot& slot : std::as_const(m_fields)) {
        if (slot.label && slot.label->x() + slot.label->width() > frameRight)
            slot.label->resize(std::max(0, frameRight - slot.label->x()), slot.label->height());
    }
    setFixedSize(Twips::toPixelsX(m_geometry.frameWidth), Twips::toPixelsY(m_geometry.frameHeight));
}

QWidget* FieldPanel::control(int i) const { return hasField(i) ? m_fields[i].control : nullptr; }
QLabel* FieldPanel::label(int i) const { return hasField(i) ? m_fields[i].label : nullptr; }

int FieldPanel::fieldOf(const QWidget* widget) const
{
    for (const QWidget* w = widget; w && w != this; w = w->parentWidget()) {
        const QVariant v = w->property(FieldProperty);
        if (v.isValid() && w->parentWidget() == this)
            return v.toInt();
    }
    return -1;
}

QLineEdit* FieldPanel::lineEdit(int i) const { return qobject_cast<QLineEdit*>(control(i)); }
ComboBoxControl* FieldPanel::combo(int i) const { return qobject_cast<ComboBoxControl*>(control(i)); }
QCheckBox* FieldPanel::checkBox(int i) const { return qobject_cast<QCheckBox*>(control(i)); }
DateField* FieldPanel::dateField(int i) const { return qobject_cast<DateField*>(control(i)); }
QPlainTextEdit* FieldPanel::note(int i) const { return qobject_cast<QPlainTextEdit*>(control(i)); }
QSpinBox* FieldPanel::spin(int i) const { return qobject_cast<QSpinBox*>(control(i)); }
QRadioButton* FieldPanel::option(int i) const { return qobject_cast<QRadioButton*>(control(i)); }

QString FieldPanel::text(int i) const
{
    if (QLineEdit* e = lineEdit(i))
        return e->text();
    if (ComboBoxControl* c = combo(i))
        return c->currentText();
    if (QPlainTextEdit* n = note(i))
        return n->toPlainText();
    if (DateField* d = dateField(i))
        return d->text();
    if (QSpinBox* s = spin(i))
        return s->cleanText();
    if (QCheckBox* b = checkBox(i))
        return QString::number(b->checkState() == Qt::Checked ? 1 : b->checkState() == Qt::PartiallyChecked ? 2 : 0);
    if (QRadioButton* o = option(i))
        return o->isChecked() ? QStringLiteral("1") : QStringLiteral("0");
    if (QLabel* l = label(i))
        return l->text();
    return QString();
}

void FieldPanel::setText(int i, const QString& text)
{
    if (QLineEdit* e = lineEdit(i)) {
        e->setText(text);
    } else if (ComboBoxControl* c = combo(i)) {
        if (c->isEditable())
            c->setEditText(text);
    } else if (QPlainTextEdit* n = note(i)) {
        n->setPlainText(text);
    } else if (DateField* d = dateField(i)) {
        if (text.trimmed().isEmpty()) {
            d->setValue(QDateTime());
        } else if (d->isTime()) {
            QTime t = QTime::fromString(text, QStringLiteral("H:mm:ss"));
            if (!t.isValid())
                t = QTime::fromString(text, QStringLiteral("H:mm"));
            if (t.isValid())
                d->setValue(QDateTime(QDate(2000, 1, 1), t));
        } else {
            const QDate day = QDate::fromString(text, QStringLiteral("dd.MM.yyyy"));
            if (day.isValid())
                d->setValue(QDateTime(day, QTime(0, 0)));
        }
    } else if (QSpinBox* s = spin(i)) {
        s->setValue(text.toInt());
    } else if (QCheckBox* b = checkBox(i)) {
        const int v = text.toInt();
        b->setCheckState(v == 1 ? Qt::Checked : v == 2 ? Qt::PartiallyChecked : Qt::Unchecked);
    } else if (QRadioButton* o = option(i)) {
        o->setChecked(text == QStringLiteral("1"));
    } else if (QLabel* l = label(i)) {
        l->setText(text);
    }
}

QString FieldPanel::tag(int i) const
{
    QWidget* w = control(i);
    return w ? w->property(TagProperty).toString() : QString();
}

void FieldPanel::setTag(int i, const QString& tag)
{
    if (QWidget* w = control(i))
        w->setProperty(TagProperty, tag);
}

bool FieldPanel::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut) {
        auto* w = qobject_cast<QWidget*>(watched);
        const int i = fieldOf(w);
        auto* focus = static_cast<QFocusEvent*>(event);
        // A list's own drop-down, another window taking the keyboard (a message box among them) and the
        // move between a list and its edit field are no leaving.
        if (i >= 0 && focus->reason() != Qt::PopupFocusReason && focus->reason() != Qt::ActiveWindowFocusReason) {
            QWidget* own = control(i);
            const bool inner = watched != own;
            if (!inner) {
                if (event->type() == QEvent::FocusIn)
                    emit fieldEntered(i);
                else
                    emit fieldLeft(i);
            }
        }
    }
    return QFrame::eventFilter(watched, event);
}

DateField::DateField(bool timeOnly, bool nullable, QWidget* parent)
    : QDateTimeEdit(parent)
    , m_time(timeOnly)
    , m_nullable(nullable && !timeOnly)
{
    setDisplayFormat(timeOnly ? QStringLiteral("HH:mm") : QStringLiteral("dd.MM.yyyy"));
    setCalendarPopup(!timeOnly);
    GuardTypedDates(this);
    if (m_nullable) {
        // The lowest date stands for "no date" and shows as a blank.
        setMinimumDateTime(QDateTime(QDate(1899, 12, 30), QTime(0, 0)));
        setSpecialValueText(QStringLiteral(" "));
    }
}

bool DateField::isNull() const { return m_nullable && dateTime() == minimumDateTime(); }

QDateTime DateField::value() const
{
    if (isNull())
        return QDateTime();
    if (m_time)
        return QDateTime(QDate(1899, 12, 30), time());
    return QDateTime(date(), QTime(0, 0));
}

void DateField::setValue(const QDateTime& value)
{
    if (!value.isValid()) {
        if (m_nullable)
            setDateTime(minimumDateTime());
        else if (m_time)
            setTime(QTime(0, 0));
        else
            setDate(QDate::currentDate());
        return;
    }
    if (m_time)
        setTime(value.time());
    else
        setDate(value.date());
}

QString DateField::text() const
{
    if (isNull())
        return QString();
    return m_time ? time().toString(QStringLiteral("HH:mm:ss")) : date().toString(QStringLiteral("dd.MM.yyyy"));
}

void DateField::startFromToday()
{
    if (isNull())
        setDate(QDate::currentDate());
}

void DateField::keyPressEvent(QKeyEvent* event)
{
    const int key = event->key();
    // Delete empties a date that may stay empty.
    if (key == Qt::Key_Delete && m_nullable) {
        setDateTime(minimumDateTime());
        return;
    }
    const bool steps = key == Qt::Key_Up || key == Qt::Key_Down || key == Qt::Key_PageUp || key == Qt::Key_PageDown;
    if (steps && isNull()) {
        startFromToday();
        return;
    }
    const bool edits = !event->text().isEmpty();
    if (edits && key != Qt::Key_Tab && key != Qt::Key_Backtab && key != Qt::Key_Escape && key != Qt::Key_Return &&
        key != Qt::Key_Enter && key != Qt::Key_Delete && key != Qt::Key_Backspace)
        startFromToday();
    QDateTimeEdit::keyPressEvent(event);
}

bool DateField::acceptTyped() { return AcceptTypedDate(*this); }

void DateField::mousePressEvent(QMouseEvent* event)
{
    startFromToday();
    QDateTimeEdit::mousePressEvent(event);
}
