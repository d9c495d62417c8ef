/*
 * Lets the user check and complete one tech card read from XML before its import, and collects the
 * choice in the shared record behind techCardHandOver(). askAbout drives it: it resets that
 * record, stores the file's outputs there, fills the dialog from file and database, runs it and
 * copies the record to its caller. Meanwhile takeXmlOutputs reads the file's outputs back from the
 * record, and importCards checks the boxes and writes the choice into it. A tab, its eater-type
 * box and its output boxes share one index, so addEaterTab adds them together.
 */
#include "exchange/import/CardImportDialog.h"

#include "data/common/ActionLog.h"
#include "data/common/AppState.h"
#include "logic/exchange/TechCardHandOver.h"
#include "platform/core/Messages.h"
#include "platform/core/Twips.h"
#include "platform/db/Database.h"
#include "platform/db/JetFunctions.h"
#include "platform/db/JetValue.h"
#include "platform/db/Recordset.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabBar>
#include <QVBoxLayout>
#include <cmath>
#include <functional>

namespace {

constexpr int kDietsPerColumn = 15;
constexpr int kDialogWidthTwips = 5715;

const char* const kNewEntryNotes[3] = {"Новый сборник", "Новая категория", "Новый вид"};

// No selection gives 0, the same as the key of a new entry, so a caller that must tell the two
// apart checks currentIndex first, as importCards does.
long long keyOf(const QComboBox& box)
{
    return box.currentIndex() < 0 ? 0 : box.currentData().toLongLong();
}

}  // namespace

namespace cardimport {

int NextDietPage(int firstColumn, bool forward, int dietCount)
{
    if (!forward)
        return firstColumn - 2 < 0 ? 0 : firstColumn - 2;
    // The last page starts at an even column, since pages are two columns wide. With 50 diets the
    // last used column is 49 / 15 = 3, which is lowered to 2; going forward from 0 gives 2, and
    // from 2 it stays at 2.
    int last = dietCount > 0 ? (dietCount - 1) / kDietsPerColumn : 0;
    last -= last % 2;
    return firstColumn + 2 > last ? last : firstColumn + 2;
}

double OutputGrams(const QString& text)
{
    return db::JetFunctions::leadingNumber(text, true);
}

bool OutputAccepted(const QString& text)
{
    const QString t = text.trimmed();
    if (t.isEmpty())
        return true;
    // "12 г" counts as 12 and passes, "-5" is refused as negative, and a word gives 0 but does not
    // start with a digit, so it is refused below.
    const double grams = OutputGrams(t);
    if (grams > 0)
        return true;
    // A leading number of 0 is taken only where the text starts with one ("0", "0,0 г"), not for a word.
    return grams == 0 && t.front().isDigit();
}

}  // namespace cardimport

CardImportDialog::CardImportDialog(QWidget* parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("Параметры импорта"));
    auto* outer = new QHBoxLayout(this);
    auto* card = new QWidget(this);
    outer->addWidget(card);
    auto* form = new QVBoxLayout(card);
    form->setContentsMargins(0, 0, 0, 0);

    auto labelled = [&](const QString& caption, QWidget* box) {
        form->addWidget(new QLabel(caption, card));
        form->addWidget(box);
    };
    m_name = new QLineEdit(card);
    m_number = new QLineEdit(card);
    m_recipeNumber = new QLineEdit(card);
    labelled(QStringLiteral("Название технологической карты"), m_name);
    labelled(QStringLiteral("Номер карты"), m_number);
    labelled(QStringLiteral("Номер рецептуры"), m_recipeNumber);
    const QString entryCaptions[3] = {QStringLiteral("Сборник рецептур"), QStringLiteral("Категория блюд"),
                                      QStringLiteral("Вид обработки")};
    for (int e = 0; e < 3; ++e) {
        m_entries[e] = new QComboBox(card);
        m_notes[e] = new QLabel(card);
        labelled(entryCaptions[e], m_entries[e]);
        form->addWidget(m_notes[e]);
        // The box is still empty here and sends no signal, so the note is also set once by hand;
        // from then on the signal keeps it up to date.
        connect(m_entries[e], &QComboBox::currentIndexChanged, this, [this, e] { updateNote(Entry(e)); });
        updateNote(Entry(e));
    }

    m_tabs = new QTabBar(card);
    form->addWidget(m_tabs);
    m_tabArea = new QWidget(card);
    auto* grid = new QGridLayout(m_tabArea);
    grid->setContentsMargins(0, 0, 0, 0);
    const QString tabCaptions[4] = {QStringLiteral("Тип довольствующегося из XML"), QStringLiteral("Выход1 блюда из XML"),
                                    QStringLiteral("Выход2 блюда из XML"), QStringLiteral("Выход3 блюда из XML")};
    for (int r = 0; r < 4; ++r)
        grid->addWidget(new QLabel(tabCaptions[r], m_tabArea), r, 0);
    form->addWidget(m_tabArea);
    // A click on the tab that is already current does not send currentChanged, and a change by
    // code or keyboard does not send tabBarClicked, so both signals are connected. showTab may run
    // twice for one click, which does no harm as it sets the same state again.
    connect(m_tabs, &QTabBar::tabBarClicked, this, [this](int index) {
        if (index >= 0)
            showTab(index);
    });
    connect(m_tabs, &QTabBar::currentChanged, this, [this](int index) {
        if (index >= 0)
            showTab(index);
    });

    auto* buttons = new QHBoxLayout;
    m_ok = new QPushButton(QStringLiteral("OK"), card);
    m_cancel = new QPushButton(QStringLiteral("Отмена"), card);
    buttons->addWidget(m_ok);
    buttons->addWidget(m_cancel);
    form->addLayout(buttons);
    form->addStretch();

    // The panel is a child of the dialog but is not added to its layout, so it keeps the position
    // given by move below.
    auto* diets = new QGroupBox(QStringLiteral("Диеты:"), this);
    m_dietFrame = diets;
    auto* dietLayout = new QVBoxLayout(diets);
    auto* dietGrid = new QGridLayout;
    // addDiet finds the grid by this object name, so the two texts must stay equal.
    dietGrid->setObjectName(QStringLiteral("dietGrid"));
    dietLayout->addLayout(dietGrid);
    auto* dietButtons = new QHBoxLayout;
    m_previousDiets = new QPushButton(QStringLiteral("<"), diets);
    m_nextDiets = new QPushButton(QStringLiteral(">"), diets);
    m_clearDiets = new QPushButton(QStringLiteral("--"), diets);
    m_markDiets = new QPushButton(QStringLiteral("+"), diets);
    m_markDiets->setToolTip(QStringLiteral("Отметить все"));
    for (QPushButton* b : {m_previousDiets, m_nextDiets, m_clearDiets, m_markDiets})
        dietButtons->addWidget(b);
    dietLayout->addLayout(dietButtons);
    // The diet panel stands right of the window's width, so the window as it opens does not show it.
    diets->move(Twips::toPixelsX(kDialogWidthTwips), 0);
    connect(m_previousDiets, &QPushButton::clicked, this, [this] { pageDiets(false); });
    connect(m_nextDiets, &QPushButton::clicked, this, [this] { pageDiets(true); });
    // This button and the next one run over all diets, including those on pages not shown at the
    // moment.
    connect(m_clearDiets, &QPushButton::clicked, this, [this] {
        for (QCheckBox* box : m_diets)
            box->setChecked(false);
    });
    connect(m_markDiets, &QPushButton::clicked, this, [this] {
        for (QCheckBox* box : m_diets)
            box->setChecked(true);
    });

    // In a QDialog, push buttons are auto-default and Enter would press one of them. Here Enter
    // moves from box to box in eventFilter, so that is turned off.
    for (QPushButton* b : {m_ok, m_cancel, m_previousDiets, m_nextDiets, m_clearDiets, m_markDiets})
        b->setAutoDefault(false);
    connect(m_ok, &QPushButton::clicked, this, &CardImportDialog::importCards);
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);
    for (QWidget* w : {static_cast<QWidget*>(m_name), static_cast<QWidget*>(m_number), static_cast<QWidget*>(m_recipeNumber),
                       static_cast<QWidget*>(m_entries[0]), static_cast<QWidget*>(m_entries[1]), static_cast<QWidget*>(m_entries[2]),
                       static_cast<QWidget*>(m_ok), static_cast<QWidget*>(m_cancel)})
        watch(w);
    setTabOrder(m_name, m_number);
    setTabOrder(m_number, m_recipeNumber);
    setTabOrder(m_recipeNumber, m_entries[0]);
    setTabOrder(m_entries[0], m_entries[1]);
    setTabOrder(m_entries[1], m_entries[2]);
    setFixedWidth(Twips::toPixelsX(kDialogWidthTwips));
}

void CardImportDialog::watch(QWidget* w)
{
    w->installEventFilter(this);
}

void CardImportDialog::setCard(const QString& name, const QString& number, const QString& recipeNumber)
{
    m_name->setText(name);
    m_number->setText(number);
    m_recipeNumber->setText(recipeNumber);
}

void CardImportDialog::addEntryItem(Entry entry, const QString& text, long long key)
{
    m_entries[entry]->addItem(text, key);
}

// The boxes of all tabs lie in the same grid cells, and showTab leaves only one tab's boxes
// visible. The index k is captured for the life of the dialog, so tabs must not be removed or
// reordered afterwards.
void CardImportDialog::addEaterTab(const QString& caption, const QString& tag, const QStringList& xmlTypes)
{
    const int k = int(m_xmlTypes.size());
    auto* grid = static_cast<QGridLayout*>(m_tabArea->layout());
    auto* types = new QComboBox(m_tabArea);
    for (int i = 0; i < xmlTypes.size(); ++i)
        types->addItem(xmlTypes[i], i);
    // Adding the first item to an empty combo box selects it. The selection is taken back before
    // the signal is connected below, so a new tab starts with empty outputs and takeXmlOutputs
    // does not run.
    types->setCurrentIndex(-1);
    grid->addWidget(types, 0, 1);
    m_xmlTypes.append(types);
    QList<QLineEdit*> outputs;
    for (int o = 0; o < 3; ++o) {
        auto* box = new QLineEdit(m_tabArea);
        grid->addWidget(box, o + 1, 1);
        outputs.append(box);
    }
    m_outputs.append(outputs);
    connect(types, &QComboBox::currentIndexChanged, this, [this, k] { takeXmlOutputs(k); });
    watch(types);
    QWidget* previous = types;
    for (QLineEdit* box : outputs) {
        watch(box);
        setTabOrder(previous, box);
        previous = box;
    }
    setTabOrder(m_entries[2], m_xmlTypes.first());
    setTabOrder(previous, m_ok);
    setTabOrder(m_ok, m_cancel);
    // The first tab added becomes current at once and currentChanged calls showTab, so m_xmlTypes
    // and m_outputs must already hold this tab's boxes.
    const int index = m_tabs->addTab(caption);
    m_tabs->setTabData(index, tag);
    // For a later tab this hides its new boxes again, as the current tab stays the one shown.
    showTab(m_tabs->currentIndex() < 0 ? 0 : m_tabs->currentIndex());
}

void CardImportDialog::addDiet(const QString& name)
{
    auto* grid = m_dietFrame->findChild<QGridLayout*>(QStringLiteral("dietGrid"));
    const int k = int(m_diets.size());
    auto* box = new QCheckBox(name, m_dietFrame);
    // Diets fill a column from top to bottom before the next one starts: k = 17 goes to row 2 of
    // column 1.
    grid->addWidget(box, k % kDietsPerColumn, k / kDietsPerColumn);
    m_diets.append(box);
    showDietPage();
    m_dietFrame->adjustSize();
}

void CardImportDialog::showTab(int index)
{
    if (index < 0 || index >= m_xmlTypes.size())
        return;
    for (int k = 0; k < m_xmlTypes.size(); ++k) {
        m_xmlTypes[k]->setVisible(k == index);
        for (QLineEdit* box : m_outputs[k])
            box->setVisible(k == index);
    }
    // Changing the current tab calls this method again through currentChanged; the check ends that
    // after one round.
    if (m_tabs->currentIndex() != index)
        m_tabs->setCurrentIndex(index);
}

void CardImportDialog::updateNote(Entry entry)
{
    const QComboBox& box = *m_entries[entry];
    // An item with key -1 means no choice and gets no note, while an empty selection is marked as
    // new just like key 0.
    const bool newEntry = box.currentIndex() < 0 || keyOf(box) == 0;
    m_notes[entry]->setText(newEntry ? QString::fromUtf8(kNewEntryNotes[entry]) : QString());
}

// Copies the outputs of the chosen XML eater type into the tab's three boxes, over whatever was
// typed there. The item's data is an index into xmlTypeOutputs of the shared record, so that list
// must be filled before a type is selected; an index outside it changes nothing. Fifteen digits
// are written because the default of six would turn 1234,567 into 1234,57.
void CardImportDialog::takeXmlOutputs(int tab)
{
    const QComboBox& box = *m_xmlTypes[tab];
    if (box.currentIndex() < 0)
        return;
    bool ok = false;
    const int record = box.currentData().toInt(&ok);
    const QList<std::array<double, 3>>& records = techCardHandOver().xmlTypeOutputs;
    if (!ok || record < 0 || record >= records.size())
        return;
    // The file's grams as they are (a portion of 12,5 g stays 12,5), with the decimal comma.
    for (int o = 0; o < 3; ++o)
        m_outputs[tab][o]->setText(QString::number(records[record][size_t(o)], 'g', 15).replace(QLatin1Char('.'), QLatin1Char(',')));
}

void CardImportDialog::showDietPage()
{
    // m_dietPage is a column number and not a page count: at 2 the first diet shown is 30 and the
    // last is 59.
    const int first = m_dietPage * kDietsPerColumn;
    for (int k = 0; k < m_diets.size(); ++k)
        m_diets[k]->setVisible(k >= first && k < first + 2 * kDietsPerColumn);
    m_dietFrame->adjustSize();
}

void CardImportDialog::pageDiets(bool forward)
{
    // The page starts at 0 and moves in steps of two, so a value below 2 means the first page is
    // already shown and nothing has to be redrawn.
    if (!forward && m_dietPage - 2 < 0) {
        m_dietPage = 0;
        return;
    }
    m_dietPage = cardimport::NextDietPage(m_dietPage, forward, int(m_diets.size()));
    showDietPage();
}

// Gives the box that Enter moves to. The last output box leads to OK and Cancel leads back to the
// name. OK has no entry because eventFilter starts the import there, and a widget outside the
// chain gives null.
QWidget* CardImportDialog::nextInChain(QWidget* from) const
{
    if (from == m_name)
        return m_number;
    if (from == m_number)
        return m_recipeNumber;
    if (from == m_recipeNumber)
        return m_entries[0];
    if (from == m_entries[0])
        return m_entries[1];
    if (from == m_entries[1])
        return m_entries[2];
    // Without any eater tab the chain ends here and Enter leaves the focus in place.
    if (from == m_entries[2])
        return m_xmlTypes.isEmpty() ? nullptr : m_xmlTypes.first();
    if (from == m_cancel)
        return m_name;
    for (int k = 0; k < m_xmlTypes.size(); ++k) {
        if (from == m_xmlTypes[k])
            return m_outputs[k][0];
        if (from == m_outputs[k][0])
            return m_outputs[k][1];
        if (from == m_outputs[k][1])
            return m_outputs[k][2];
        if (from == m_outputs[k][2])
            return m_ok;
    }
    return nullptr;
}

bool CardImportDialog::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() != QEvent::KeyPress)
        return QDialog::eventFilter(watched, event);
    auto* key = static_cast<QKeyEvent*>(event);
    const bool enter = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
    // Enter on the numeric keypad carries KeypadModifier, which would otherwise make it fail the
    // comparisons with NoModifier and ControlModifier.
    const Qt::KeyboardModifiers mods = key->modifiers() & ~Qt::KeypadModifier;
    if (enter && mods == Qt::ControlModifier) {
        importCards();
        return true;
    }
    if (key->key() == Qt::Key_Escape && mods == Qt::NoModifier) {
        reject();
        return true;
    }
    // Typing, arrow keys and combinations such as Shift+Enter go on to the box as usual. A plain
    // Enter is consumed from here on, even when there is no next box, so neither the box nor the
    // dialog acts on it.
    if (!enter || mods != Qt::NoModifier)
        return QDialog::eventFilter(watched, event);
    if (watched == m_ok) {
        importCards();
        return true;
    }
    // A hidden box does not take the focus: it stays where it is.
    if (QWidget* next = nextInChain(qobject_cast<QWidget*>(watched)); next && next->isVisible())
        next->setFocus();
    return true;
}

bool CardImportDialog::refuse(const QString& message, QWidget* focus)
{
    Messages::show(message, MsgIcon::Warning);
    if (focus)
        focus->setFocus();
    return false;
}

// Checks the boxes from top to bottom and stops at the first one refused, with the dialog still
// open. The shared record is written only after all checks have passed, so a refusal leaves it as
// it was.
void CardImportDialog::importCards()
{
    if (m_name->text().isEmpty()) {
        refuse(QStringLiteral("Обязательно заполните название технологической карты."), m_name);
        return;
    }
    if (m_number->text().isEmpty()) {
        refuse(QStringLiteral("Обязательно заполните номер технологической карты."), m_number);
        return;
    }
    const QString unchosen[3] = {QStringLiteral("Обязательно выберите сборник рецептур."),
                                 QStringLiteral("Обязательно выберите категорию блюд."),
                                 QStringLiteral("Обязательно выберите вид кулинарной обработки.")};
    for (int e : {int(Collection), int(Category), int(Culinary)}) {
        // Key 0 passes, as it stands for a new entry; only an empty selection or key -1 counts as
        // unchosen.
        if (m_entries[e]->currentIndex() < 0 || keyOf(*m_entries[e]) == -1) {
            refuse(unchosen[e], m_entries[e]);
            return;
        }
    }
    // Every tab handed over is checked, the last one included.
    // An empty output box leaves that eater type without an output, which the import's summary names;
    // a typed one is a number of grams, 0 for a dish that eater type is not served (as the program's own
    // export writes it).
    for (int k = 0; k < m_outputs.size(); ++k) {
        if (!cardimport::OutputAccepted(m_outputs[k][0]->text())) {
            // The tab has to be shown first, because a hidden box cannot take the focus that
            // refuse gives it.
            showTab(k);
            refuse(QStringLiteral("Выход блюда должен быть числом не меньше нуля."), m_outputs[k][0]);
            return;
        }
    }

    appState().dialogResult = 1;
    TechCardHandOver& h = techCardHandOver();
    h.cardName = m_name->text();
    h.cardNumber = m_number->text();
    h.recipeNumber = m_recipeNumber->text();
    QString* names[3] = {&h.collectionName, &h.categoryName, &h.culinaryName};
    long long* ids[3] = {&h.collectionId, &h.categoryId, &h.culinaryId};
    // Each entry hands over either a name or an id. A new entry sets only the name and a stored
    // one only the id; the other field keeps the value it has after the reset in askAbout.
    for (int e = 0; e < 3; ++e) {
        const long long key = keyOf(*m_entries[e]);
        if (key == 0)
            *names[e] = m_entries[e]->currentText();
        else
            *ids[e] = key;
    }
    // One record is written per tab, in tab order, so the list is emptied first to keep a second
    // call from adding to it.
    h.outputs.clear();
    for (int k = 0; k < m_outputs.size(); ++k) {
        TechCardOutputRecord record;
        bool ok = false;
        const long long eaterType = m_tabs->tabData(k).toString().trimmed().toLongLong(&ok);
        // Eater type 0 marks a record without output. With the tag "3", a blank first box gives 0,
        // while a typed "0" gives 3 with an output of 0 grams.
        record.eaterType = ok && !m_outputs[k][0]->text().trimmed().isEmpty() ? eaterType : 0;
        for (int o = 0; o < 3; ++o)
            record.output[o] = cardimport::OutputGrams(m_outputs[k][o]->text());
        h.outputs.append(record);
    }
    WriteLog(QStringLiteral("Импорт карты XML"));
    accept();
}

// Returns false without touching choice when no database is open or the dialog is not accepted.
bool CardImportDialog::askAbout(const ImportedCardHeader& card, TechCardHandOver& choice, QWidget* parent)
{
    db::Database* database = currentDatabase();
    if (!database)
        return false;
    // The reset drops what an earlier card left behind. It must come before the loop, which stores
    // the file's outputs in the same record.
    TechCardHandOver& handOver = techCardHandOver();
    handOver = TechCardHandOver();
    QStringList xmlTypes;
    for (const ImportedCardHeader::Outputs& o : card.outputs) {
        // Names and outputs are appended in step, so position i in an eater-type box is also
        // record i of xmlTypeOutputs.
        xmlTypes << o.eaterType;
        handOver.xmlTypeOutputs.append({o.output[0], o.output[1], o.output[2]});
    }

    CardImportDialog dialog(parent);
    dialog.setCard(card.name, card.number, card.recipeNumber);
    // Columns are read by position, so each query must select the id first and the text second.
    const auto rows = [database](const QString& sql, const std::function<void(long long id, const QString& text)>& each) {
        auto rs = database->openRecordset(sql, db::RecordsetType::Snapshot);
        for (; !rs->eof(); rs->moveNext())
            each(db::JetValue::toNumber(rs->value(0)).value_or(0), db::JetValue::toText(rs->value(1)).trimmed());
    };
    // Fills one entry box and selects the file's entry in it. A positive fileId is compared by id
    // alone; otherwise the trimmed names are compared without regard to case. When several rows
    // match, the last one is selected.
    const auto fill = [&](Entry entry, const QString& sql, const QString& fileText, long long fileId) {
        QComboBox& box = dialog.entryBox(entry);
        int selected = -1;
        rows(sql, [&](long long id, const QString& text) {
            dialog.addEntryItem(entry, text, id);
            if (fileId > 0 ? id == fileId : !fileText.isEmpty() && text.compare(fileText.trimmed(), Qt::CaseInsensitive) == 0)
                selected = box.count() - 1;
        });
        // An entry the file names and the database lacks is offered as new; so is one entry when the
        // file names none and the database holds none to choose.
        if (selected < 0 && (!fileText.trimmed().isEmpty() || box.count() == 0)) {
            dialog.addEntryItem(entry, fileText.trimmed().isEmpty() ? QStringLiteral("Без названия") : fileText.trimmed(), 0);
            selected = box.count() - 1;
        }
        // This may set -1, when the file names no entry but rows exist. It undoes the selection
        // that the first added item brought, so the user has to choose and importCards refuses
        // until then.
        box.setCurrentIndex(selected);
    };
    fill(Collection, QStringLiteral("select id, namesh from receptur order by namesh"), card.collection, card.collectionId);
    // Categories and processing types are matched by name only, hence the -1 as file id.
    fill(Category, QStringLiteral("select id, tname from type_meal order by tname"), card.category, -1);
    fill(Culinary, QStringLiteral("select id, cname from type_culinary order by cname"), card.culinary, -1);

    // Counts along with the rows, so that it equals the index addEaterTab has just given to the
    // new tab.
    int tab = 0;
    rows(QStringLiteral("select id, ename, shname from type_eating order by id"), [&](long long id, const QString& name) {
        dialog.addEaterTab(name, QString::number(id), xmlTypes);
        // Each eater type gets the output the file holds for it; one the file holds none for is left
        // empty, never filled with another age's portion.
        int source = -1;
        for (int i = 0; i < card.outputs.size(); ++i)
            if (card.outputs[i].eaterTypeId == id)
                source = i;
        if (source >= 0) {
            // Selecting the type already fills the boxes through takeXmlOutputs; the loop then
            // writes them once more, so its texts are the ones that stay. It writes a decimal
            // point, which OutputGrams reads as well as a comma.
            dialog.xmlTypeBox(tab).setCurrentIndex(source);
            // The boxes show the file's grams as they stand, fractions included.
            for (int o = 0; o < 3; ++o)
                dialog.outputBox(tab, o).setText(QString::number(card.outputs[source].output[o]));
        }
        ++tab;
    });
    dialog.showTab(0);
    rows(QStringLiteral("select id, tname from type_menu order by id"), [&](long long, const QString& name) { dialog.addDiet(name); });
    handOver.dietCount = dialog.dietCount();

    // The shared result may still be 1 from an earlier dialog, so it is cleared before the window
    // runs. OK sets it in importCards, and both it and the dialog's own result must agree below.
    appState().dialogResult = 0;
    if (dialog.exec() != QDialog::Accepted || appState().dialogResult == 0)
        return false;
    choice = techCardHandOver();
    return true;
}
