#include "cards/CardEditorBase.h"

#include "platform/controls/SaveKeys.h"

#include "platform/db/JetFunctions.h"
#include "platform/db/JetValue.h"

#include "logic/cards/CardNumbers.h"
#include "cards/CompositionPanel.h"
#include "data/common/ListCatalogue.h"
#include "platform/controls/ComboBoxControl.h"
#include "platform/core/Messages.h"
#include "platform/db/Recordset.h"
#include "logic/records/FieldInputRules.h"
#include "dialogs/FieldPanel.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimer>

namespace {

bool isEnter(const QKeyEvent* key) { return key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter; }
Qt::KeyboardModifiers mods(const QKeyEvent* key) { return key->modifiers() & ~Qt::KeypadModifier; }

QString storedText(const QVariant& v)
{
    if (!v.isValid() || v.isNull())
        return QString();
    if (v.typeId() == QMetaType::Double || v.typeId() == QMetaType::Float)
        return NumberText(v.toDouble());
    return v.toString();
}

// Puts the focus into `w` and selects its text, once the event that left it has passed.
void refocus(QLineEdit* w)
{
    QTimer::singleShot(0, w, [w] {
        w->setFocus();
        w->selectAll();
    });
}

}  // namespace

CardEditorBase::CardEditorBase(QWidget* parent)
    : QDialog(parent)
{
    // Ctrl+Enter saves the card wherever the focus stands; a list field with the focus settles its text
    // first, as leaving it would.
    InstallSaveKeys(this, [this] {
        const int field = m_panel ? m_panel->fieldOf(focusWidget()) : -1;
        if (field >= 0 && m_panel->combo(field))
            fieldLeft(field);
        ctrlEnter();
    });
}

void CardEditorBase::MarkChanged()
{
    // A new card's caption carries the mark from its opening: it is never marked twice.
    if (!windowTitle().endsWith(QLatin1Char('*')))
        setWindowTitle(windowTitle() + QStringLiteral(" *"));
    m_changed = true;
}

void CardEditorBase::buildFieldPanel(const FieldDescriptors& fields, int maxRows)
{
    FieldPanelLayout layout;
    layout.labelWidth = 2500;
    layout.widthUnit = 2200;
    layout.columnPitch = 6500;
    layout.maxRows = maxRows;
    m_panel->build(fields, layout);
    for (int i = 0; i < fields.size(); ++i) {
        if (ComboBoxControl* c = m_panel->combo(i))
            FillList(*c, fields[i].size);
        if (QWidget* w = m_panel->control(i))
            watchKeys(w);
        if (ComboBoxControl* c = m_panel->combo(i); c && c->lineEdit())
            watchKeys(c->lineEdit());
    }
    connect(m_panel, &FieldPanel::textChanged, this, &CardEditorBase::fieldTextChanged);
    connect(m_panel, &FieldPanel::checkClicked, this, &CardEditorBase::fieldTextChanged);
    connect(m_panel, &FieldPanel::comboClicked, this, [this](int i) {
        if (!m_loading && QString::number(m_panel->combo(i)->currentIndex()) != m_panel->tag(i))
            MarkChanged();
    });
    connect(m_panel, &FieldPanel::comboTyped, this, [this](int i) {
        if (m_loading)
            return;
        MarkChanged();
        ComboBoxControl* c = m_panel->combo(i);
        c->completeTypedText();
        // Nothing begins with the typed text: an item that equals it exactly is still taken.
        if (c->currentIndex() < 0) {
            const int exact = c->findText(c->currentText(), Qt::MatchExactly);
            if (exact >= 0)
                c->setCurrentIndex(exact);
        }
    });
    connect(m_panel, &FieldPanel::comboBackspace, this, [this](int i) { m_panel->combo(i)->extendCompletionBack(); });
    connect(m_panel, &FieldPanel::fieldLeft, this, &CardEditorBase::fieldLeft);
    connect(m_panel, &FieldPanel::fieldEntered, this, [this](int i) {
        if (QLineEdit* e = m_panel->lineEdit(i))
            QTimer::singleShot(0, e, [e] { e->selectAll(); });
    });
}

void CardEditorBase::loadFieldValues(db::Recordset* record, int filterField, long long filterId,
                                     const QList<int>& firstItemFields, const QList<int>& zeroFields)
{
    const FieldDescriptors& fields = m_panel->descriptors();
    const bool existing = record && !record->eof();
    for (int i = 0; i < fields.size(); ++i) {
        const FieldDescriptor& f = fields[i];
        if (ComboBoxControl* c = m_panel->combo(i)) {
            c->setCurrentIndex(-1);
            m_panel->setTag(i, QStringLiteral("-1"));
            if (i == filterField && c->findKey(int(filterId)) >= 0) {
                c->selectKey(int(filterId));
                m_panel->setTag(i, QString::number(c->currentIndex()));
            } else if (firstItemFields.contains(i) && c->count() > 0) {
                c->setCurrentIndex(0);
            }
            if (existing) {
                const long long key = db::JetFunctions::leadingNumber(QLatin1Char('0') + storedText(record->value(f.name)), false);
                if (key > 0 && c->findKey(int(key)) >= 0) {
                    c->selectKey(int(key));
                    m_panel->setTag(i, QString::number(c->currentIndex()));
                }
            }
            continue;
        }
        if (f.name.isEmpty() || f.controlType == FieldHeading)
            continue;
        QString text;
        if (f.controlType == FieldCheck)
            // A Boolean is stored -1 or 0 (or not at all): the box is ticked for any other value than 0.
            text = existing && db::JetValue::toNumber(record->value(f.name)).value_or(0) != 0 ? QStringLiteral("1") : QStringLiteral("0");
        else if (existing)
            text = storedText(record->value(f.name));
        else if (zeroFields.contains(i))
            text = QStringLiteral("0");
        m_panel->setText(i, text);
        m_panel->setTag(i, existing || f.controlType == FieldCheck ? text : QString());
    }
}

QVector<PanelValue> CardEditorBase::panelValues() const
{
    QVector<PanelValue> values;
    for (int i = 0; i < m_panel->fieldCount(); ++i) {
        PanelValue v;
        v.text = m_panel->text(i);
        if (ComboBoxControl* c = m_panel->combo(i)) {
            v.selected = c->currentIndex() >= 0;
            v.key = v.selected ? c->selectedKey() : 0;
        } else {
            v.asStored = v.text == m_panel->tag(i);
        }
        values.push_back(v);
    }
    return values;
}

void CardEditorBase::takeShownValuesAsStored()
{
    const FieldDescriptors& fields = m_panel->descriptors();
    for (int i = 0; i < fields.size(); ++i) {
        if (ComboBoxControl* c = m_panel->combo(i))
            m_panel->setTag(i, QString::number(c->currentIndex()));
        else if (!fields[i].name.isEmpty() && fields[i].controlType != FieldHeading)
            m_panel->setTag(i, m_panel->text(i));
    }
    m_composition->setTexts(m_composition->texts(), true);
}

void CardEditorBase::fieldTextChanged(int i)
{
    if (!m_loading && m_panel->text(i) != m_panel->tag(i))
        MarkChanged();
}

void CardEditorBase::fieldLeft(int i)
{
    if (ComboBoxControl* c = m_panel->combo(i)) {
        c->selectTypedItem(0);
        comboLeft(i);
        return;
    }
    QLineEdit* e = m_panel->lineEdit(i);
    const FieldDescriptor& f = m_panel->descriptors().at(i);
    // Only a decimal-number field turns a typed point into the decimal comma: names and codes keep theirs.
    if (!e || f.numberFormat != NumberFraction || e->text().isEmpty())
        return;
    QString text = e->text();
    text.replace(QLatin1Char('.'), QLatin1Char(','));
    if (text != e->text())
        e->setText(text);
    double v = 0;
    if (!ReadDecimal(text, v)) {
        Messages::warning(NumberRefusalMessage());
        refocus(e);
        return;
    }
    if (v < 0)
        Messages::info(NegativeValueMessage());
}

void CardEditorBase::compositionBoxLeft(CompositionPanel* panel, int i)
{
    QLineEdit* box = panel->box(i);
    QString text = box->text();
    if (text.isEmpty() && !emptyCompositionRefused())
        return;
    const bool ok = TidyCompositionText(text, false);
    if (text != box->text())
        box->setText(text);
    if (!ok) {
        Messages::warning(NumberRefusalMessage());
        refocus(box);
    }
}

void CardEditorBase::FocusNextField(int index, int area)
{
    if (area != 0)
        return;
    int next = index + 1;
    if (m_panel->hasField(next) && m_panel->descriptors().at(next).controlType == FieldHeading)
        ++next;
    if (m_panel->hasField(next)) {
        if (m_panel->descriptors().at(next).controlType != FieldHeading)
            if (QWidget* w = m_panel->control(next))
                w->setFocus();
        return;
    }
    for (int i = 0; i < m_composition->count(); ++i)
        if (m_composition->box(i)->isVisible()) {
            m_composition->focusBox(i);
            return;
        }
}

void CardEditorBase::watchKeys(QWidget* w) { w->installEventFilter(this); }

bool CardEditorBase::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        const int field = m_panel ? m_panel->fieldOf(qobject_cast<QWidget*>(watched)) : -1;
        if (isEnter(key) && mods(key) == Qt::NoModifier && field >= 0) {
            FocusNextField(field, 0);
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}
