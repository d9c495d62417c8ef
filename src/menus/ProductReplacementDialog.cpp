/*
 * Builds a form that swaps one product line for a substitute, fills it through a rules object and
 * hands its box texts back to that object on OK. A source button fills the substitute list, the
 * chosen substitute fills the quantities, and leaving an editable quantity box recalculates those
 * that depend on it. Widgets keep a remembered value in a dynamic property, so a user's change can
 * be told from a computed one. Changes raise a flag in the shared application state, whose value
 * at opening is saved first. Without a database there is no rules object, and the form keeps its
 * placeholders.
 */
#include "menus/ProductReplacementDialog.h"
#include "data/common/ManualChapters.h"
#include "platform/core/ManualHelp.h"

#include "data/common/ActionLog.h"
#include "data/common/AppState.h"
#include "logic/planning/MenuReqGrid.h"
#include "menus/MenuReqWindow.h"
#include "platform/controls/ComboBoxControl.h"
#include "platform/controls/SaveKeys.h"
#include "platform/core/Messages.h"
#include "platform/db/Database.h"
#include "platform/db/JetFunctions.h"
#include "dialogs/RecordDialogEntry.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <QVBoxLayout>

namespace {

// Name of the dynamic property that holds the remembered state: a bool on a source button, a list
// index on the combo box, a text on a quantity box. A widget that differs from it counts as
// changed by the user.
const char* kKept = "kept";

// Quantities are kept as text in boxes and labels, so the recalculations read them back as numbers
// through this one helper.
double leading(const QString& text)
{
    return db::JetFunctions::leadingNumber(text, true);
}

} // namespace

ProductReplacementDialog::ProductReplacementDialog(const ProductReplacementLine& line, QWidget* parent) : QDialog(parent), m_line(line)
{
    // The order matters: load() writes into the widgets and asks m_rules, so both have to be there
    // before it runs. With no current database m_rules stays null, and the methods that use it
    // test for that.
    buildControls();
    if (db::Database* database = currentDatabase())
        m_rules = std::make_unique<ProductReplacementRules>(*database, m_line);
    load();
}

ProductReplacementDialog::~ProductReplacementDialog() = default;

void ProductReplacementDialog::buildControls()
{
    auto* layout = new QVBoxLayout(this);
    auto* lineFrame = new QGroupBox(this);
    auto* lineGrid = new QGridLayout(lineFrame);
    // Captions and values pair up by index, and load() and lineLabel() address the rows by the
    // same numbers, so a row cannot be moved here alone.
    const char* captions[8] = {"Продукт: ", "Прием пищи:", "Блюдо:", "Тип довольствующихся:", "Количество довольствующихся:",
                               "Остаток на складе:", "Необходимое количество (брутто)", "Необходимое количество (нетто)"};
    const char* values[8] = {"-", "-", "-", "-", "0", "0", "0", "0"};
    for (int i = 0; i < 8; ++i) {
        m_captions[i] = new QLabel(QString::fromUtf8(captions[i]), lineFrame);
        m_lineLabels[i] = new QLabel(QString::fromUtf8(values[i]), lineFrame);
        lineGrid->addWidget(m_captions[i], i, 0);
        lineGrid->addWidget(m_lineLabels[i], i, 1);
    }
    layout->addWidget(lineFrame);

    auto* parametersFrame = new QGroupBox(QStringLiteral("Параметры замены:"), this);
    auto* grid = new QGridLayout(parametersFrame);
    const char* optionTexts[3] = {"Заменить по рецептуре (варианты)", "Заменить по справочнику \"Замена продуктов\"",
                                  "Заменить по остаткам на складе"};
    auto* group = new QButtonGroup(this);
    for (int i = 0; i < 3; ++i) {
        m_options[i] = new QRadioButton(QString::fromUtf8(optionTexts[i]), parametersFrame);
        group->addButton(m_options[i]);
        grid->addWidget(m_options[i], i, 0, 1, 3);
        // The enumerators are counted from 1 while the buttons are counted from 0; option() makes
        // the opposite conversion.
        const ProductReplacementSource source = static_cast<ProductReplacementSource>(i + 1);
        // clicked comes from the user and not from setChecked(), which is why selectOption() calls
        // chooseSource() itself after checking a button.
        connect(m_options[i], &QRadioButton::clicked, this, [this, source] { chooseSource(source); });
    }
    m_partial = new QCheckBox(QStringLiteral("Частичная замена"), parametersFrame);
    grid->addWidget(m_partial, 3, 0, 1, 3);
    connect(m_partial, &QCheckBox::clicked, this, [this] { togglePartialReplacement(); });
    grid->addWidget(new QLabel(QStringLiteral("Продукт-заменитель"), parametersFrame), 4, 0);
    m_combo = new ComboBoxControl(parametersFrame);
    grid->addWidget(m_combo, 4, 1, 1, 2);
    // activated is likewise not sent for setCurrentIndex(), so chooseSource() has to call
    // showSubstituteQuantities() after preselecting the first substitute.
    connect(m_combo, qOverload<int>(&QComboBox::activated), this, [this] { showSubstituteQuantities(); });
    auto* gross = new QLabel(QStringLiteral("Брутто:"), parametersFrame);
    auto* net = new QLabel(QStringLiteral("Нетто:"), parametersFrame);
    QFont bold = gross->font();
    bold.setBold(true);
    gross->setFont(bold);
    net->setFont(bold);
    grid->addWidget(gross, 5, 1);
    grid->addWidget(net, 5, 2);
    // By index the gross and net boxes are 0 and 3 per eater, 2 and 4 for all eaters, 1 and 5 for
    // what remains of the main product. The filter is what reports a box losing the focus.
    for (int i = 0; i < 6; ++i) {
        m_boxes[i] = new QLineEdit(parametersFrame);
        m_boxes[i]->installEventFilter(this);
    }
    // The per-eater boxes are results, recalculated from the totals for all eaters, so the user
    // cannot type in them.
    m_boxes[0]->setEnabled(false);   // Text1
    m_boxes[3]->setEnabled(false);   // Text4
    grid->addWidget(new QLabel(QStringLiteral("Количество на одного, г"), parametersFrame), 6, 0);
    grid->addWidget(m_boxes[0], 6, 1);
    grid->addWidget(m_boxes[3], 6, 2);
    // One caption for the row of both columns (a second one, outside the grid, stood over the frame's title).
    m_allCaption = new QLabel(QStringLiteral("Количество на всех"), parametersFrame);
    grid->addWidget(m_allCaption, 7, 0);
    grid->addWidget(m_boxes[2], 7, 1);
    grid->addWidget(m_boxes[4], 7, 2);
    grid->addWidget(new QLabel(QStringLiteral("Остаток на складе"), parametersFrame), 8, 0);
    m_balance = new QLabel(QStringLiteral("0"), parametersFrame);
    grid->addWidget(m_balance, 8, 1);
    m_partialLabels[0] = new QLabel(QStringLiteral("Количество основного продукта на всех"), parametersFrame);
    m_partialLabels[0]->setFont(bold);
    grid->addWidget(m_partialLabels[0], 9, 0, 1, 3);
    m_partialCaptions[0] = new QLabel(QStringLiteral("Брутто"), parametersFrame);   // Label27
    m_partialCaptions[1] = new QLabel(QStringLiteral("Нетто"), parametersFrame);    // Label28
    grid->addWidget(m_partialCaptions[0], 10, 0);
    grid->addWidget(m_boxes[1], 10, 1);   // Text2
    grid->addWidget(m_partialCaptions[1], 11, 0);
    grid->addWidget(m_boxes[5], 11, 1);   // Text6
    m_partialLabels[1] = new QLabel(QStringLiteral("Количество продукта-заменителя на всех"), parametersFrame);
    m_partialLabels[1]->setFont(bold);
    grid->addWidget(m_partialLabels[1], 12, 0, 1, 3);
    m_partialLabels[2] = new QLabel(QStringLiteral("Брутто"), parametersFrame);   // Label29
    m_substituteAllGross = new QLabel(QStringLiteral("0"), parametersFrame);
    m_partialLabels[3] = new QLabel(QStringLiteral("Нетто"), parametersFrame);    // Label31
    m_substituteAllNet = new QLabel(QStringLiteral("0"), parametersFrame);
    grid->addWidget(m_partialLabels[2], 13, 0);
    grid->addWidget(m_substituteAllGross, 13, 1);
    grid->addWidget(m_partialLabels[3], 14, 0);
    grid->addWidget(m_substituteAllNet, 14, 1);
    layout->addWidget(parametersFrame);

    auto* buttons = new QHBoxLayout;
    m_ok = new QPushButton(QStringLiteral("OK"), this);
    m_cancel = new QPushButton(QStringLiteral("Отмена"), this);
    m_help = new QPushButton(QStringLiteral("Помощь"), this);
    // Push buttons in a QDialog are auto-default unless told otherwise, and Enter would then press
    // whichever of them has the focus or comes next. Switching this off leaves Enter to the key
    // handling installed below.
    m_ok->setAutoDefault(false);
    m_cancel->setAutoDefault(false);
    m_help->setAutoDefault(false);
    // "Отмена" and "Помощь" take no focus from a click: a value a field would refuse is not checked on
    // the way to them, so cancelling never has to get past a refusal.
    m_cancel->setFocusPolicy(Qt::TabFocus);
    m_help->setFocusPolicy(Qt::TabFocus);
    buttons->addWidget(m_ok);
    buttons->addWidget(m_cancel);
    buttons->addWidget(m_help);
    layout->addLayout(buttons);
    connect(m_ok, &QPushButton::clicked, this, [this] { replaceProduct(); });
    connect(m_cancel, &QPushButton::clicked, this, [this] { cancel(); });
    // Enter in the substitute's list or a quantity replaces as OK does, the quantity left first.
    GiveDialogKeys(this, m_ok);
    // The replacement is told in the menu-requirement's chapter, where its «Заменить» stands.
    ManualHelp::connectButton(m_help, ManualChapters::MenuRequirement);
}

QRadioButton* ProductReplacementDialog::option(ProductReplacementSource source) const
{
    // There is no range check: the source must be one of the three that have a button, otherwise
    // the index runs outside the array.
    return m_options[static_cast<int>(source) - 1];
}

QLineEdit* ProductReplacementDialog::box(int number) const
{
    // Numbers start at 1, so box(3) gives m_boxes[2], the gross total for all eaters. A number
    // outside 1 to 6 gives null, which the caller has to test.
    return number >= 1 && number <= 6 ? m_boxes[number - 1] : nullptr;
}

QLabel* ProductReplacementDialog::lineLabel(int index) const
{
    return index >= 0 && index < 8 ? m_lineLabels[index] : nullptr;
}

void ProductReplacementDialog::load()
{
    m_chainedRecalc = false;
    // Taken before anything can raise the flag and before the early return, so reject() has a
    // valid value to restore even when there are no rules.
    m_modifiedAtOpening = appState().menuReqModified;
    WriteLog(QStringLiteral("Открыли окно замены в МТ"));
    if (!m_rules)
        return;
    const ProductReplacementLineTexts t = m_rules->lineTexts();
    m_productUnit = t.unitName;
    m_lineLabels[0]->setText(t.productName);
    setWindowTitle(QStringLiteral("Замена продукта ") + t.productName);
    m_captions[6]->setText(QStringLiteral("Необходимое количество (брутто), ") + t.unitName + QLatin1Char(':'));
    m_captions[7]->setText(QStringLiteral("Необходимое количество (нетто), ") + t.unitName + QLatin1Char(':'));
    m_partialCaptions[0]->setText(QStringLiteral("Брутто, ") + t.unitName);
    m_partialCaptions[1]->setText(QStringLiteral("Нетто, ") + t.unitName);
    m_captions[1]->setText(t.groupCaption);
    m_lineLabels[1]->setText(t.groupName);
    m_lineLabels[2]->setText(t.dishName);
    m_lineLabels[3]->setText(t.eaterTypeName);
    m_lineLabels[4]->setText(QString::number(m_line.eaterCount));
    m_lineLabels[5]->setText(t.stock);
    // Labels 6 and 7 are input as well as display: allEatersLeft() parses their text as the needed
    // gross and net amounts. Adding a unit or other wording to them would affect that calculation.
    m_lineLabels[6]->setText(t.grossAll);
    m_lineLabels[7]->setText(t.netAll.isEmpty() ? QStringLiteral("0") : t.netAll);
    // The order sets the priority, because selectOption() looks at the buttons handled before it.
    // The first available source becomes the chosen one and fills the list.
    for (ProductReplacementSource s : {ProductReplacementSource::Variants, ProductReplacementSource::ReferenceBook, ProductReplacementSource::Store})
        selectOption(s, m_rules->sourceAvailable(s));
    setPartialControls(false);
}

void ProductReplacementDialog::selectOption(ProductReplacementSource source, bool available)
{
    QRadioButton* o = option(source);
    // A source is preselected only if none before it was. With variants unavailable and the other
    // two available, the reference book is checked, and the store is then enabled but left
    // unchecked.
    const bool earlierChosen = source != ProductReplacementSource::Variants
        && (m_options[0]->isChecked() || (source == ProductReplacementSource::Store && m_options[1]->isChecked()));
    const bool choose = available && !earlierChosen;
    o->setEnabled(available);
    // Stored before chooseSource() runs, which compares it with the button's state; they agree, so
    // preselecting a source at opening does not count as a change.
    o->setProperty(kKept, choose);
    if (choose) {
        o->setChecked(true);
        chooseSource(source);
    }
}

ProductReplacementSource ProductReplacementDialog::chosenSource() const
{
    if (m_options[0]->isChecked())
        return ProductReplacementSource::Variants;
    if (m_options[1]->isChecked())
        return ProductReplacementSource::ReferenceBook;
    // The store is also the answer when no button is checked. That does no harm in
    // showSubstituteQuantities(), since the list is then empty and it returns before asking for
    // the source.
    return ProductReplacementSource::Store;
}

long long ProductReplacementDialog::substitute() const
{
    // Zero stands for "no substitute" throughout the dialog, so callers test for it before they
    // ask the rules about a product.
    return m_combo->currentIndex() >= 0 ? m_combo->itemKey(m_combo->currentIndex()) : 0;
}

// Can be called any number of times: the caption gets one asterisk and the flag is simply set
// again. The two are tested separately because the flag may already be set when the dialog opens,
// while the caption is still unmarked.
void ProductReplacementDialog::MarkReplacementChanged()
{
    AppState& app = appState();
    if (windowTitle().contains(QLatin1Char('*')) && app.menuReqModified)
        return;
    if (!windowTitle().contains(QLatin1Char('*')))
        setWindowTitle(windowTitle() + QStringLiteral(" *"));
    app.menuReqModified = true;
}

void ProductReplacementDialog::chooseSource(ProductReplacementSource source)
{
    QRadioButton* o = option(source);
    // Compared before the remembered states are updated at the end. Clicking the source already
    // chosen finds checked and remembered both true and marks nothing; clicking another finds true
    // against false and marks a change.
    if (o->isChecked() != o->property(kKept).toBool())
        MarkReplacementChanged();
    m_combo->clear();
    if (m_rules) {
        for (const ProductReplacementCandidate& c : m_rules->candidates(source)) {
            m_combo->addItem(c.name);
            m_combo->setItemKey(m_combo->count() - 1, static_cast<int>(c.productId));
        }
    }
    // The remembered index is 0, the entry preselected next, so filling the list is not taken for
    // a change. It is not updated on a later pick, so any entry other than the first marks the
    // dialog as changed.
    m_combo->setProperty(kKept, 0);
    if (m_combo->count() > 0) {
        m_combo->setCurrentIndex(0);
        showSubstituteQuantities();
    }
    for (int i = 0; i < 3; ++i) {
        if (m_options[i] != o)
            m_options[i]->setProperty(kKept, false);
    }
    o->setProperty(kKept, true);
}

// Sets the text together with its remembered copy, so checkBox() does not take a calculated value
// for something the user typed. A plain setText() leaves the two different.
void ProductReplacementDialog::setComputed(QLineEdit* box, const QString& text)
{
    box->setText(text);
    box->setProperty(kKept, text);
}

void ProductReplacementDialog::showSubstituteQuantities()
{
    bool keptOk = false;
    // A property that was never set does not convert to a number, and that case is treated as a
    // change too.
    const int kept = m_combo->property(kKept).toInt(&keptOk);
    if (!keptOk || kept != m_combo->currentIndex())
        MarkReplacementChanged();
    const long long s = substitute();
    if (!m_rules || s == 0)
        return;
    const ProductReplacementQuantities q = m_rules->quantities(chosenSource(), s);
    // Each quantity is optional. One the rules do not supply leaves its box with the text it had.
    if (q.grossPerEater)
        setComputed(m_boxes[0], *q.grossPerEater);
    if (q.netPerEater)
        setComputed(m_boxes[3], *q.netPerEater);
    if (q.grossAll)
        setComputed(m_boxes[2], *q.grossAll);
    if (q.netAll)
        setComputed(m_boxes[4], *q.netAll);
    const QString unit = m_rules->unitName(s);
    m_partialLabels[2]->setText(QStringLiteral("Брутто, ") + unit);
    m_partialLabels[3]->setText(QStringLiteral("Нетто, ") + unit);
    m_allCaption->setText(QStringLiteral("Количество на всех, ") + unit);
    m_balance->setText(m_rules->substituteBalance(s));
}

void ProductReplacementDialog::setPartialControls(bool on)
{
    // The casts give the braced list a single element type; line edits and labels mixed together
    // would not deduce one.
    for (QWidget* w : {static_cast<QWidget*>(m_boxes[1]), static_cast<QWidget*>(m_boxes[5]), static_cast<QWidget*>(m_substituteAllGross),
                       static_cast<QWidget*>(m_substituteAllNet), static_cast<QWidget*>(m_partialCaptions[0]),
                       static_cast<QWidget*>(m_partialCaptions[1])})
        w->setEnabled(on);
    for (QLabel* l : m_partialLabels) {
        // The array is longer than the number of labels built, so its remaining entries are null
        // and must be skipped.
        if (l)
            l->setEnabled(on);
    }
}

void ProductReplacementDialog::togglePartialReplacement()
{
    MarkReplacementChanged();
    if (!m_partial->isChecked()) {
        setPartialControls(false);
        // An empty remainder box is how allEatersLeft() knows that no partial replacement is going
        // on, so these boxes must be cleared and not set to "0". The quantities of a full
        // replacement are then fetched again.
        m_boxes[1]->clear();
        m_boxes[5]->clear();
        m_substituteAllGross->setText(QStringLiteral("0"));
        m_substituteAllNet->setText(QStringLiteral("0"));
        showSubstituteQuantities();
        return;
    }
    setPartialControls(true);
    if (m_rules) {
        // A partial replacement starts with nothing replaced: the whole amount of the line remains
        // with the main product, and the substitute's amounts are zero.
        if (const auto q = m_rules->lineAllQuantities()) {
            m_boxes[1]->setText(MenuReqNumberText(q->first));
            m_boxes[5]->setText(MenuReqNumberText(q->second));
        }
    }
    m_substituteAllGross->setText(QStringLiteral("0"));
    m_substituteAllNet->setText(QStringLiteral("0"));
    // The exact text "0" in the totals matters: remainderLeft() works out a total only while its
    // box is empty or holds "0".
    for (int i : {2, 0, 4, 3})
        m_boxes[i]->setText(QStringLiteral("0"));
}

bool ProductReplacementDialog::eventFilter(QObject* watched, QEvent* event)
{
    // A box the closing dialog takes the focus from is not checked: what it holds is dropped or applied.
    if (event->type() == QEvent::FocusOut && !m_refocusing && !m_closing) {
        if (watched == m_boxes[1])
            grossRemainderLeft();
        else if (watched == m_boxes[5])
            netRemainderLeft();
        else if (watched == m_boxes[2])
            grossAllEatersLeft();
        else if (watched == m_boxes[4])
            netAllEatersLeft();
    }
    return QDialog::eventFilter(watched, event);
}

bool ProductReplacementDialog::checkBox(QLineEdit* box)
{
    QString text = box->text();
    // The text goes through the check as a modifiable copy and is written back before the
    // comparison, so what is compared is the text the box ends up with. A changed text marks the
    // dialog even when it is then refused.
    const std::optional<double> value = ProductReplacementTypedQuantity(text);
    box->setText(text);
    if (text != box->property(kKept).toString())
        MarkReplacementChanged();
    if (!value) {
        refuse(box);
        return false;
    }
    return true;
}

void ProductReplacementDialog::refuse(QLineEdit* box)
{
    // The focus goes back after the message, once the focus change that led here is over, so that
    // leaving another box on the way does not start a second message.
    m_refocusing = true;
    Messages::warning(QStringLiteral("Здесь можно вводить только цифры!"));
    // The call is delayed, so the box is held by a guarded pointer that turns null if it is
    // destroyed first.
    QPointer<QLineEdit> guard(box);
    QTimer::singleShot(0, this, [this, guard] {
        if (guard) {
            guard->setFocus();
            guard->setSelection(0, guard->text().length());
        }
        m_refocusing = false;
    });
}

// Works out the substitute's total from what is to remain of the main product, for gross or net
// alike. The result then goes through allEatersLeft() to bring the per-eater amount up to date.
void ProductReplacementDialog::remainderLeft(bool gross)
{
    QLineEdit* own = gross ? m_boxes[1] : m_boxes[5];
    QLineEdit* all = gross ? m_boxes[2] : m_boxes[4];
    QLabel* shown = gross ? m_substituteAllGross : m_substituteAllNet;
    if (!checkBox(own) || !m_rules)
        return;
    // A total already entered wins over the remainder. With "0" in the total, leaving the
    // remainder box fills it; with "5" there, the method stops and the total stays 5.
    if (!(all->text().isEmpty() || all->text() == QStringLiteral("0")))
        return;
    const auto line = m_rules->lineAllQuantities();
    const long long s = substitute();
    // Without the line's amounts or a substitute there is nothing to convert, so the box is
    // refused in the same way as an invalid entry.
    if (!line || s == 0) {
        refuse(own);
        return;
    }
    const double need = gross ? line->first : line->second;
    const double value = ProductReplacementSubstituteForRemainder(need, leading(own->text()), m_rules->unitFactor(m_line.productId),
                                                     m_rules->unitFactor(s));
    shown->setText(MenuReqNumberText(value));
    // A negative result appears as it is in the label, but the total that will be applied is held
    // at 0.
    setComputed(all, value < 0 ? QStringLiteral("0") : shown->text());
    // Tells allEatersLeft() that the total came from the remainder. Without it that method would
    // calculate the remainder back from the formatted total and overwrite what the user has just
    // typed.
    m_chainedRecalc = true;
    allEatersLeft(gross);
    m_chainedRecalc = false;
}

// The opposite direction to remainderLeft(): from the substitute's total it derives the amount per
// eater and, in a partial replacement, what remains of the main product.
void ProductReplacementDialog::allEatersLeft(bool gross)
{
    QLineEdit* own = gross ? m_boxes[2] : m_boxes[4];
    QLineEdit* perEater = gross ? m_boxes[0] : m_boxes[3];
    QLineEdit* remaining = gross ? m_boxes[1] : m_boxes[5];
    QLabel* shown = gross ? m_substituteAllGross : m_substituteAllNet;
    QLabel* need = gross ? m_lineLabels[6] : m_lineLabels[7];
    if (!checkBox(own) || !m_rules)
        return;
    const long long eaters = m_rules->lineEaterCount();
    appState().lineEaterCount = eaters;
    const long long s = substitute();
    if (s != 0) {
        // The result is optional; when there is none, the per-eater box keeps its text.
        if (const auto v = ProductReplacementPerEater(leading(own->text()), m_rules->unitFactor(s), eaters))
            setComputed(perEater, MenuReqNumberText(*v));
    }
    // A filled remainder box means a partial replacement is on. During a full replacement the box
    // is empty, and this part is skipped.
    if (!m_chainedRecalc && !remaining->text().isEmpty()) {
        shown->setText(MenuReqNumberText(leading(own->text())));
        // With no substitute chosen a unit factor of 0 is passed, so the rules are not asked for
        // the unit of product 0.
        remaining->setText(MenuReqNumberText(ProductReplacementRemainderForSubstitute(leading(need->text()), leading(own->text()),
                                                                         m_rules->unitFactor(m_line.productId),
                                                                         s != 0 ? m_rules->unitFactor(s) : 0)));
    }
}

void ProductReplacementDialog::replaceProduct()
{
    AppState& app = appState();
    // OK replaces by the substitute shown, also the one the dialog offered first and the user took as
    // it stands: only a dialog with nothing to replace by closes without a word.
    if (!m_rules || (substitute() == 0 && !app.menuReqModified)) {
        accept();
        return;
    }
    ProductReplacementRules::Choice c;
    // The texts are passed on as they stand in the boxes, without being parsed here. The remaining
    // amounts are empty unless a partial replacement is on.
    c.substituteId = substitute();
    c.partial = m_partial->isChecked();
    c.grossPerEater = m_boxes[0]->text();
    c.grossAll = m_boxes[2]->text();
    c.netPerEater = m_boxes[3]->text();
    c.netAll = m_boxes[4]->text();
    c.remainingGross = m_boxes[1]->text();
    c.remainingNet = m_boxes[5]->text();
    c.balance = m_balance->text();
    bool written = false;
    try {
        written = m_rules->apply(c);
    } catch (const std::exception&) {
        Messages::error(QStringLiteral("Не удалось заменить продукт. Меню-требование осталось без изменений."));
        // After a failure the dialog stays open with everything typed still in place, so the user
        // can try again or cancel.
        return;
    }
    if (!written) {
        Messages::warning(QStringLiteral("Продукт не заменен: не выбран продукт-заменитель, выбраны все довольствующиеся или "
                                         "у строки нет довольствующихся."));
        // Nothing was written, so the marks made while trying things out are taken back to the
        // state found at opening before the dialog closes as rejected.
        app.menuReqModified = m_modifiedAtOpening;
        QDialog::reject();
        return;
    }
    app.menuReqModified = true;
    // Leaves the substitute's id in the shared menu-requirement state, where it outlives the
    // dialog. It is set only after a successful write.
    menuReqProgramState().pendingProductId = c.substituteId;
    accept();
}

void ProductReplacementDialog::cancel()
{
    AppState& app = appState();
    // The flag is shared by the program, so the question also appears when it was already set at
    // opening and nothing was touched here.
    if (!app.menuReqModified) {
        QDialog::reject();
        return;
    }
    const MsgAnswer answer = Messages::show(QStringLiteral("Сохранить изменения?"), MsgIcon::Question, MsgButtons::YesNoCancel);
    // Yes takes the same path as OK, including its messages and its chance of leaving the dialog
    // open after a failure. The Cancel answer matches neither branch, so the dialog simply stays.
    if (answer == MsgAnswer::Yes) {
        replaceProduct();
    } else if (answer == MsgAnswer::No) {
        app.menuReqModified = false;
        QDialog::reject();
    }
}

void ProductReplacementDialog::done(int result)
{
    // Both accepting and rejecting pass through here. The flag has to be set before the base call,
    // which hides the window and so moves the focus out of a box. It is not cleared again, so the
    // checks stay off if the same object is shown a second time.
    m_closing = true;
    QDialog::done(result);
}

void ProductReplacementDialog::reject()
{
    // Esc and the close box replace nothing and leave the menu-requirement's change mark as the dialog
    // found it: what was tried here and dropped is no change of the menu-requirement.
    appState().menuReqModified = m_modifiedAtOpening;
    QDialog::reject();
}
