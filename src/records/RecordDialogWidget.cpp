/*
 * Builds the dialog's field panel and four buttons, turns keys, clicks and window closing into OK,
 * cancel or help, and gives the saving rules access to the fields by index. Panel signals go to
 * the field handlers; OK goes through runOk to the saving rules, whose outcome decides whether the
 * dialog closes, hides or stays. Three flags steer this: m_modified calls for the save question,
 * m_leaveFailed blocks OK after a refused text, and m_unloading silences field checks and
 * questions during closing. A field that keeps the focus must be given its leaving checks before
 * runOk is called.
 */
#include "records/RecordDialogWidget.h"
#include "records/RecordDialogHelpers.h"

#include "platform/controls/SaveKeys.h"
#include "data/common/ManualChapters.h"
#include "platform/core/ManualHelp.h"
#include "data/common/AppState.h"
#include "data/common/DbAccess.h"
#include "data/common/ListCatalogue.h"
#include "data/common/WindowCodes.h"
#include "platform/controls/ComboBoxControl.h"
#include "platform/core/Messages.h"
#include "platform/core/Twips.h"
#include "platform/db/Recordset.h"
#include "logic/records/RecordDialogRules.h"
#include "logic/records/RecordFormSteps.h"
#include "logic/records/RecordSavingRules.h"
#include "records/ShowRecordDialog.h"

#include <QApplication>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

using namespace recorddialog;

namespace {

// In twips, 1440 to the inch: at 96 dots per inch a button of 1215 by 315 is 81 by 21 pixels.
constexpr int ButtonWidth = 1215;
constexpr int ButtonHeight = 315;

}  // namespace

RecordDialogWidget::RecordDialogWidget(QWidget* parent)
    : QDialog(parent)
{
    // The built-in forms' completion steps are registered with the first dialog.
    static const bool completionSteps = (RegisterFormCompletionSteps(), true);
    Q_UNUSED(completionSteps);
    // Closing leaves the object alive, so its fields and state can still be read afterwards;
    // destroying it is up to its owner.
    setAttribute(Qt::WA_DeleteOnClose, false);
    m_panel = new FieldPanel(this);
    m_ok = new QPushButton(QStringLiteral("OK"), this);
    m_cancel = new QPushButton(QStringLiteral("Отмена"), this);
    m_help = new QPushButton(QStringLiteral("Помощь"), this);
    m_fill = new QPushButton(QStringLiteral("Заполнить"), this);
    m_fill->hide();
    const int lefts[] = {50, 1370, 2690, 3960};
    QPushButton* buttons[] = {m_ok, m_cancel, m_help, m_fill};
    // No button is pressed by Enter or Space typed into a field: the dialog's keys run its commands.
    // "Отмена" and "Помощь" take no focus from a click, so the field left with a value it would refuse
    // is not checked on the way to them: cancelling never has to get past a refusal.
    m_cancel->setFocusPolicy(Qt::TabFocus);
    m_help->setFocusPolicy(Qt::TabFocus);
    for (int b = 0; b < 4; ++b) {
        buttons[b]->setAutoDefault(false);
        buttons[b]->setDefault(false);
        buttons[b]->setGeometry(Twips::toPixelsX(lefts[b]), 0, Twips::toPixelsX(ButtonWidth), Twips::toPixelsY(ButtonHeight));
        // Puts the buttons' key presses through eventFilter too, which is where Esc cancels and
        // Enter presses the focused button.
        buttons[b]->installEventFilter(this);
    }
    connect(m_ok, &QPushButton::clicked, this, [this] { runOk(); });
    connect(m_cancel, &QPushButton::clicked, this, [this] { cancel(); });
    connect(m_help, &QPushButton::clicked, this, [this] { ShowDialogHelp(); });
    connect(m_fill, &QPushButton::clicked, this, [this] {
        if (recordDialogHooks().fillDish)
            recordDialogHooks().fillDish(*this);
    });

    connect(m_panel, &FieldPanel::textChanged, this, &RecordDialogWidget::onTextChanged);
    connect(m_panel, &FieldPanel::fieldEntered, this, &RecordDialogWidget::onFieldEntered);
    connect(m_panel, &FieldPanel::fieldLeft, this, &RecordDialogWidget::onFieldLeft);
    connect(m_panel, &FieldPanel::comboClicked, this, &RecordDialogWidget::onComboClicked);
    connect(m_panel, &FieldPanel::comboTyped, this, &RecordDialogWidget::onComboTyped);
    connect(m_panel, &FieldPanel::checkClicked, this, [this](int i) { recordSavingRules().reactToCheck(*this, i); });
    // Option changes made while the record is being loaded are not the user's, so the saving rules
    // do not react to them.
    connect(m_panel, &FieldPanel::optionClicked, this, [this](int i) {
        if (!m_loading)
            recordSavingRules().reactToOption(*this, i);
    });
    connect(m_panel, &FieldPanel::dateChanged, this, &RecordDialogWidget::onDateChanged);
    // Ctrl+Enter is OK wherever the focus stands. The field keeps the focus, so it gets the checks of
    // leaving it first; a text they refuse stops OK as a click on OK would be stopped.
    InstallSaveKeys(this, [this] {
        // With the focus on a button or nowhere there is no field to check, and OK runs straight
        // away.
        if (const int i = m_panel ? m_panel->fieldOf(focusWidget()) : -1; i >= 0)
            onFieldLeft(i);
        runOk();
    });
}

RecordDialogWidget::~RecordDialogWidget()
{
    // Set before anything is torn down: onFieldLeft returns at once under this flag, so a field
    // losing the focus now starts no check, message or recalculation.
    m_unloading = true;
    // The fields go first, while the dialog can still hear them leave.
    m_panel->disconnect(this);
    // Deleted here rather than by the QWidget base, which would destroy the child only after this
    // class's own members were gone.
    delete m_panel;
    m_panel = nullptr;
    CloseRecordset(m_edited);
    CloseRecordset(m_aux);
}

// ---- Keys and closing ------------------------------------------------------------------------------

bool RecordDialogWidget::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() != QEvent::KeyPress)
        return QDialog::eventFilter(watched, event);
    auto* key = static_cast<QKeyEvent*>(event);
    const bool enter = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
    // Enter on the number pad carries the keypad modifier; without removing it, that key would not
    // count as plain Enter below.
    const Qt::KeyboardModifiers mods = key->modifiers() & ~Qt::KeypadModifier;
    const int i = m_panel->fieldOf(qobject_cast<QWidget*>(watched));
    // Handled for fields and buttons alike. Returning true stops the key here; passed on, it could
    // reach QDialog, whose own Esc handling calls reject() and would cancel a second time.
    if (key->key() == Qt::Key_Escape && mods == Qt::NoModifier) {
        cancel();
        return true;
    }
    // Enter on a button presses it.
    if (auto* button = qobject_cast<QPushButton*>(watched); button && enter && mods == Qt::NoModifier) {
        // A disabled button still uses up the key, so Enter on it does not travel on to the
        // dialog.
        if (button->isEnabled())
            button->click();
        return true;
    }
    if (i < 0)
        return QDialog::eventFilter(watched, event);
    const int type = m_panel->descriptors()[i].controlType;
    // In the search dialog Enter is "Найти далее" from any of its fields, as in every find window: the
    // sample typed into "Найти:" is looked for at once.
    // The print options are check boxes and choices only: Enter is their OK wherever the focus stands.
    if (enter && mods == Qt::NoModifier && isOneOf(m_kind, {KindSearch, KindPrintOptions, KindCardPrintOptions})) {
        // Enter does not move the focus, so the leaving checks are called by hand; a refusal sets
        // m_leaveFailed and runOk then does nothing.
        onFieldLeft(i);
        runOk();
        return true;
    }
    // FieldNote is not in the list, so Enter in a note goes on to the control and starts a new
    // line.
    if (enter && mods == Qt::NoModifier &&
        isOneOf(type, {FieldList, FieldList2, FieldDate, FieldTime, FieldCheck, FieldText, FieldPassword, FieldSpin})) {
        FocusNextField(i);
        return true;
    }
    if (enter)
        return QDialog::eventFilter(watched, event);
    // The filter runs before the control handles the key, so followListKey works with the list as
    // it stood before this press.
    if (type == FieldList)
        followListKey(i, key->key(), key->modifiers());
    return QDialog::eventFilter(watched, event);
}

void RecordDialogWidget::FocusNextField(int i)
{
    int next = i + 1;
    if (next < fieldCount()) {
        const int type = m_panel->descriptors()[next].controlType;
        // One heading or check box right after the field is stepped over. With seven fields, Enter
        // in field 5 before a check box at 6 makes next 7, past the end, and so acts as OK.
        if (type == FieldHeading || type == FieldCheck)
            ++next;
    }
    if (next >= fieldCount()) {
        // Enter in the last field is OK, once the field has taken what was typed (the focus goes to Cancel
        // while OK cannot save).
        if (!m_ok->isEnabled()) {
            m_cancel->setFocus(Qt::TabFocusReason);
            return;
        }
        onFieldLeft(i);
        runOk();
        return;
    }
    focusField(next, true);
}

void RecordDialogWidget::runOk()
{
    // The flag stands from a field's refusal until the queued return of the focus has run, so an
    // OK issued in between saves nothing.
    if (m_leaveFailed)
        return;
    // Ctrl+Enter, Enter in the last field and pressOk come here without the button, so its
    // disabled state has to be tested here as well.
    if (!m_ok->isEnabled())
        return;
    const OkOutcome outcome = recordSavingRules().saveRecord(*this);
    switch (outcome) {
    case OkOutcome::Saved:
        // unload() turns any non-zero dialogResult into QDialog::Accepted, so this must be set
        // before the call.
        appState().dialogResult = -1;
        unload();
        break;
    case OkOutcome::ClosedUnsaved:
        m_modified = false;
        unload();
        break;
    // The fields and recordsets are kept as they are, so the dialog can be shown again; unload()
    // is not called.
    case OkOutcome::Hidden:
        hide();
        break;
    case OkOutcome::Refused:
        break;
    }
}

void RecordDialogWidget::pressOk() { runOk(); }

// "Сохранить изменения?": true when the dialog may close.
bool RecordDialogWidget::askToSave()
{
    const MsgAnswer answer = Messages::show(QStringLiteral("Сохранить изменения?"), MsgIcon::Question, MsgButtons::YesNoCancel);
    if (answer == MsgAnswer::Yes) {
        // A refused save keeps the dialog open with what was typed.
        runOk();
        // False even after a successful save: runOk has then already closed the dialog, and the
        // caller must not unload it again.
        return false;
    }
    if (answer == MsgAnswer::No) {
        m_modified = false;
        return true;
    }
    return false;
}

// A changed search or print dialog closes without a question, another changed record asks first,
// and an unchanged one closes its recordsets and ends.
void RecordDialogWidget::cancel()
{
    if (m_modified && isOneOf(m_kind, {KindSearch, KindPrintOptions, KindCardPrintOptions})) {
        unload();
        return;
    }
    if (m_modified) {
        if (askToSave())
            unload();
        return;
    }
    CloseRecordset(m_aux);
    CloseRecordset(m_edited);
    unload();
}

// QDialog's own ways of dismissing a dialog end in reject(), so overriding it puts them through
// the same question as the cancel button.
void RecordDialogWidget::reject() { cancel(); }

void RecordDialogWidget::closeEvent(QCloseEvent* event)
{
    // The order matters: askToSave() shows its message box, so it comes last and is reached only
    // for a changed record that is not already being unloaded.
    if (m_unloading || !m_modified || isOneOf(m_kind, {KindSearch, KindPrintOptions, KindCardPrintOptions}) ||
        askToSave()) {
        event->accept();
        unload();
        return;
    }
    // Reached when the user chose to stay, and also after "Yes"; in that case a successful save
    // has already ended the dialog through unload().
    event->ignore();
}

void RecordDialogWidget::unload()
{
    // Closing can lead here more than once, for example from runOk and then closeEvent; a dialog
    // already ended and hidden is left alone.
    if (m_unloading && !isVisible())
        return;
    // Must precede done(): hiding the dialog takes the focus from its field, and the flag keeps
    // onFieldLeft from checking it.
    m_unloading = true;
    CloseRecordset(m_edited);
    // The search dialog kept between searches goes for good: the next search loads it anew.
    if (LoadedRecordDialog() == this && !isModal()) {
        // The return after this call keeps done() from running on a dialog that has just been
        // given up.
        UnloadRecordDialog();
        return;
    }
    done(appState().dialogResult ? QDialog::Accepted : QDialog::Rejected);
}

void RecordDialogWidget::ShowDialogHelp()
{
    // The chapter F1 opens here, named at loading.
    const QString chapter = ManualHelp::chapterOf(this);
    ignoringErrors([&chapter] { ManualHelp::open(chapter); });
}

// ---- RecordDialog ----------------------------------------------------------------------------------

int RecordDialogWidget::fieldCount() const { return m_panel->fieldCount(); }

FieldDescriptor& RecordDialogWidget::descriptor(int i)
{
    // One blank shared by all calls with an index that has no field. It is reset each time, so
    // what a caller wrote into it does not reach the next; do not keep the reference.
    static FieldDescriptor none;
    if (!m_panel->hasField(i)) {
        none = FieldDescriptor();
        return none;
    }
    return m_panel->descriptor(i);
}

const FieldDescriptor& RecordDialogWidget::descriptor(int i) const { return const_cast<RecordDialogWidget*>(this)->descriptor(i); }

// Compares without regard to case and returns the first match, or -1 when no field has the
// caption.
int RecordDialogWidget::FieldIndexByCaption(const QString& caption) const
{
    const QString wanted = caption.toUpper();
    const FieldDescriptors& fields = m_panel->descriptors();
    for (int i = 0; i < fields.size(); ++i) {
        if (fields[i].caption.toUpper() == wanted)
            return i;
    }
    return -1;
}

QWidget* RecordDialogWidget::FieldControl(int i) const { return m_panel->control(i); }
QString RecordDialogWidget::fieldText(int i) const { return m_panel->text(i); }
void RecordDialogWidget::setFieldText(int i, const QString& text) { m_panel->setText(i, text); }

bool RecordDialogWidget::fieldEnabled(int i) const
{
    QWidget* w = m_panel->control(i);
    return w && w->isEnabled();
}

void RecordDialogWidget::setFieldEnabled(int i, bool enabled)
{
    if (QWidget* w = m_panel->control(i))
        w->setEnabled(enabled);
}

QString RecordDialogWidget::labelText(int i) const
{
    QLabel* l = m_panel->label(i);
    return l ? l->text() : QString();
}

void RecordDialogWidget::setLabelText(int i, const QString& text)
{
    if (QLabel* l = m_panel->label(i))
        l->setText(text);
}

void RecordDialogWidget::focusField(int i, bool selectAll)
{
    QWidget* w = m_panel->control(i);
    // Does nothing for labels and for disabled or hidden controls. A control is not visible until
    // its window is shown, so a call before that has no effect.
    if (!w || qobject_cast<QLabel*>(w) || !w->isEnabled() || !w->isVisible())
        return;
    w->setFocus(Qt::OtherFocusReason);
    if (QLineEdit* e = m_panel->lineEdit(i)) {
        if (selectAll)
            e->selectAll();
        else
            e->setCursorPosition(0);
    } else if (ComboBoxControl* c = m_panel->combo(i); c && c->lineEdit() && selectAll) {
        c->lineEdit()->selectAll();
    }
}

// Uses the program-wide focus widget, which may lie in another window; the Ctrl+Enter handler asks
// for the dialog's own instead.
int RecordDialogWidget::focusedField() const { return m_panel->fieldOf(QApplication::focusWidget()); }
bool RecordDialogWidget::okButtonHasFocus() const { return QApplication::focusWidget() == m_ok; }
QString RecordDialogWidget::tag(int i) const { return m_panel->tag(i); }
void RecordDialogWidget::setTag(int i, const QString& tag) { m_panel->setTag(i, tag); }

// Gives -1 both for a field without a list and for a list with nothing chosen.
int RecordDialogWidget::comboIndex(int i) const
{
    ComboBoxControl* c = m_panel->combo(i);
    return c ? c->currentIndex() : -1;
}

void RecordDialogWidget::setComboIndex(int i, int index)
{
    // An index past the end clears the choice: with 3 items, index 3 becomes -1.
    if (ComboBoxControl* c = m_panel->combo(i))
        c->setCurrentIndex(index < c->count() ? index : -1);
}

long long RecordDialogWidget::comboKey(int i, long long none) const
{
    ComboBoxControl* c = m_panel->combo(i);
    return c ? c->selectedKey(static_cast<int>(none)) : none;
}

// The control works with int keys, so a key must fit an int here, as must the one given to
// insertComboItem and the fallback of comboKey.
bool RecordDialogWidget::selectComboKey(int i, long long key)
{
    ComboBoxControl* c = m_panel->combo(i);
    return c && c->selectKey(static_cast<int>(key));
}

int RecordDialogWidget::comboCount(int i) const
{
    ComboBoxControl* c = m_panel->combo(i);
    return c ? c->count() : 0;
}

QString RecordDialogWidget::comboItemText(int i, int index) const
{
    ComboBoxControl* c = m_panel->combo(i);
    return c ? c->itemText(index) : QString();
}

long long RecordDialogWidget::comboItemKey(int i, int index) const
{
    ComboBoxControl* c = m_panel->combo(i);
    return c ? c->itemKey(index) : 0;
}

void RecordDialogWidget::insertComboItem(int i, int index, const QString& text, long long key)
{
    // A negative index appends the item at the end.
    if (ComboBoxControl* c = m_panel->combo(i))
        c->insertItem(index < 0 ? c->count() : index, text, static_cast<int>(key));
}

void RecordDialogWidget::renameComboItem(int i, int index, const QString& text)
{
    if (ComboBoxControl* c = m_panel->combo(i))
        c->setItemText(index, text);
}

void RecordDialogWidget::clearCombo(int i)
{
    if (ComboBoxControl* c = m_panel->combo(i))
        c->clearListItems();
}

void RecordDialogWidget::refillCombo(int i, int listId, int id1, bool useExtra, int id2, const QString& filter)
{
    if (ComboBoxControl* c = m_panel->combo(i))
        fillCombo(*c, listId, id1, useExtra, id2, filter);
}

// The check state travels through the panel as a number in text form; a field that is no check box
// reads as 0.
int RecordDialogWidget::checkValue(int i) const { return m_panel->checkBox(i) ? m_panel->text(i).toInt() : 0; }

void RecordDialogWidget::setCheckValue(int i, int value)
{
    if (m_panel->checkBox(i))
        m_panel->setText(i, QString::number(value));
}

// A field that is no date field gives a null QDateTime, so callers should test isValid().
QDateTime RecordDialogWidget::dateValue(int i) const
{
    DateField* d = m_panel->dateField(i);
    return d ? d->value() : QDateTime();
}

void RecordDialogWidget::setDateValue(int i, const QDateTime& value)
{
    if (DateField* d = m_panel->dateField(i))
        d->setValue(value);
}

bool RecordDialogWidget::optionValue(int i) const
{
    QRadioButton* o = m_panel->option(i);
    return o && o->isChecked();
}

void RecordDialogWidget::setOptionValue(int i, bool on)
{
    if (QRadioButton* o = m_panel->option(i))
        o->setChecked(on);
}

void RecordDialogWidget::MarkRecordModified()
{
    // The find window and the print options keep nothing to be lost on closing: their caption never
    // says that something is left unsaved.
    if (!isOneOf(m_kind, {KindSearch, KindPrintOptions, KindCardPrintOptions}))
        setCaption(MarkedCaption(caption(), m_modified));
    // Raised after MarkedCaption was given the earlier value: the first change adds " *", and
    // later ones find flag and star in place and leave the caption alone. It is also set for the
    // search and print dialogs, which close without asking.
    m_modified = true;
}

QString RecordDialogWidget::caption() const { return windowTitle(); }
void RecordDialogWidget::setCaption(const QString& caption) { setWindowTitle(caption); }

// Takes ownership and closes the record held before, so a pointer obtained earlier from
// editedRecord() must not be used after this call.
void RecordDialogWidget::setEditedRecord(std::unique_ptr<db::Recordset> recordset)
{
    CloseRecordset(m_edited);
    m_edited = std::move(recordset);
}
