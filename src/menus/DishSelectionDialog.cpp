#include "menus/DishSelectionDialog.h"
#include "data/common/ManualChapters.h"
#include "data/common/StoredWindowNames.h"
#include "platform/core/ManualHelp.h"

#include "data/common/AppState.h"
#include "data/common/DbAccess.h"
#include "data/common/FailedAction.h"
#include "data/common/ListCatalogue.h"
#include "data/common/MainWindowHost.h"
#include "data/common/WindowCodes.h"
#include "data/common/WindowRouter.h"
#include "data/views/ListViews.h"
#include "logic/exchange/TechCardExchange.h"
#include "logic/planning/PlanDayTools.h"
#include "logic/planning/PlanMenuDays.h"
#include "nutrition/ListTableModel.h"
#include "platform/controls/ComboBoxControl.h"
#include "platform/controls/ListViewControl.h"
#include "platform/core/Messages.h"
#include "platform/core/Twips.h"
#include "platform/db/Database.h"
#include "platform/db/DbError.h"
#include "platform/db/JetValue.h"
#include "platform/db/Recordset.h"
#include "dialogs/RecordDialogEntry.h"

#include <QAction>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QScrollBar>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace {

// The eight columns of both dish lists: caption, field, width divisor, minimum width, alignment, sort kind.
struct DishColumn {
    const char* caption;
    const char* field;
    int divisor;
    int minWidth;
    int alignment;
    int sortKind;
};
const DishColumn kColumns[] = {
    {"", "", 0, 0, 0, 0},
    {"Блюдо", "card", 3, 800, 0, 0},
    {"Белки, г", "pp", 8, 250, 2, 1},
    {"Жиры, г", "ff", 8, 250, 2, 1},
    {"Углеводы, г", "car", 8, 250, 2, 1},
    {"Калории, ккал", "cal", 8, 250, 2, 1},
    {"Выход, г", "output1", 8, 250, 2, 1},
    {"id", "idcard", 0, 0, 0, 1},
};
constexpr int kColumnCount = 8;
constexpr int kCardColumn = 8;     // list-view column of the card id
constexpr int kOutputColumn = 7;   // list-view column of the output

void setColumns(ListViewControl& lv)
{
    QVariantList captions;
    QVariantList alignments;
    for (const DishColumn& c : kColumns) {
        captions << QString::fromUtf8(c.caption);
        alignments << c.alignment;
    }
    SetListViewColumns(lv, captions, alignments);
}

// The columns share the list's width by their divisors, never below their minimums.
void fitColumns(ListViewControl& lv)
{
    QList<int> divisors;
    QList<int> minimums;
    for (const DishColumn& c : kColumns) {
        divisors << c.divisor;
        minimums << c.minWidth;
    }
    const int bar = lv.verticalScrollBar()->isVisible() ? lv.verticalScrollBar()->width() : 0;
    const QList<int> widths = ListColumnWidths(Twips::fromPixelsX(lv.contentsRect().width() - bar), divisors, minimums);
    for (int k = 0; k < kColumnCount; ++k)
        lv.setColumnWidthTwips(k + 1, widths.value(k));
}

QString cellText(const QVariant& value)
{
    QString text = db::JetValue::toText(value);
    text.replace(QLatin1Char('\r'), QLatin1Char(' ')).replace(QLatin1Char('\n'), QLatin1Char(' '));
    return text;
}

}  // namespace

DishSelectionDialog::DishSelectionDialog(QWidget* parent)
    : QDialog(parent)
{
    setObjectName(StoredWindowNames::of(staticMetaObject.className()));
    AppState& s = appState();
    s.dialogResult = 0;
    m_savedRow = 1;
    m_eaterTypeId = s.currentTypeEatingId;
    buildControls();
    setWindowTitle(DishSelectionCaption(s.currentTypeMenuId));
    QString eater = QStringLiteral("не определен");
    if (m_eaterTypeId != 0)
        eater = db::JetValue::toText(DbLookupValue(QStringLiteral("select * from type_eating where id=?;"),
                                                   QStringLiteral("shname"), {m_eaterTypeId}));
    m_eaterLabel->setText(QStringLiteral("Тип довольствующихся: ") + eater);

    FillList(*m_day, ListMenuTypeDays, false, static_cast<int>(s.currentTypeMenuId));
    if (s.planMenuDayId > 0)
        m_day->selectKey(static_cast<int>(s.planMenuDayId));
    if (m_day->currentIndex() < 0 && m_day->count() > 0)
        m_day->setCurrentIndex(0);
    FillList(*m_meal, ListMeals);
    if (s.planMenuEatingId > 0)
        m_meal->selectKey(static_cast<int>(s.planMenuEatingId));
    if (m_meal->currentIndex() < 0 && m_meal->count() > 0)
        m_meal->setCurrentIndex(0);

    setColumns(*m_chosen);
    FillDishList(*m_chosen, DishQuery(DishQueryMode::Chosen, m_eaterTypeId, s.planMenuCardId), -1);
    setColumns(*m_found);
    search();
    if (m_chosen->rowCount() > 0)
        m_chosen->setCurrentRow(1);
    showChosenOutput();
    m_output->setReadOnly(m_eaterTypeId == 0);
    m_change->setEnabled(m_eaterTypeId != 0);
    resize(820, 620);
    m_search->setFocus();
    m_openedChoice = shownChoice();
}

QStringList DishSelectionDialog::shownChoice() const
{
    const int row = m_chosen->currentRow();
    return {QString::number(chosenCardId()), row >= 1 ? m_chosen->text(row, kOutputColumn) : QString(),
            QString::number(m_day->selectedKey(0)), QString::number(m_meal->selectedKey(0))};
}

void DishSelectionDialog::reject()
{
    if (shownChoice() == m_openedChoice)
        return QDialog::reject();
    switch (Messages::askSaveBeforeClosing()) {
    case MsgAnswer::Yes:
        saveDish();   // closes once saved; a refusal keeps the dialog open with its message
        return;
    case MsgAnswer::No:
        QDialog::reject();
        return;
    default:
        return;
    }
}

void DishSelectionDialog::buildControls()
{
    auto* layout = new QVBoxLayout(this);
    auto* top = new QGridLayout;
    m_eaterLabel = new QLabel(this);
    m_eaterLabel->setObjectName(QStringLiteral("Label4"));
    m_day = new ComboBoxControl(this);
    m_day->setObjectName(QStringLiteral("Cm1_0"));
    m_meal = new ComboBoxControl(this);
    m_meal->setObjectName(QStringLiteral("Cm1_1"));
    top->addWidget(new QLabel(QStringLiteral("День"), this), 0, 0);
    top->addWidget(m_day, 0, 1);
    top->addWidget(new QLabel(QStringLiteral("Прием пищи"), this), 0, 2);
    top->addWidget(m_meal, 0, 3);
    top->addWidget(m_eaterLabel, 0, 4);
    layout->addLayout(top);

    auto* chosenFrame = new QGroupBox(QStringLiteral("Выбранное блюдо:"), this);
    chosenFrame->setObjectName(QStringLiteral("Frame2"));
    auto* chosenLayout = new QVBoxLayout(chosenFrame);
    auto* outputRow = new QHBoxLayout;
    m_output = new QLineEdit(chosenFrame);
    m_output->setObjectName(QStringLiteral("Text1"));
    m_output->installEventFilter(this);
    m_change = new QPushButton(QStringLiteral("Изменить"), chosenFrame);
    m_change->setObjectName(QStringLiteral("Cmd"));
    m_change->setAutoDefault(false);
    outputRow->addWidget(new QLabel(QStringLiteral("Выход выбранного блюда, г:"), chosenFrame));
    outputRow->addWidget(m_output);
    outputRow->addWidget(m_change);
    outputRow->addStretch();
    chosenLayout->addLayout(outputRow);
    m_chosen = new ListViewControl(chosenFrame);
    m_chosen->setObjectName(QStringLiteral("Спр"));
    m_chosen->setMaximumHeight(70);
    chosenLayout->addWidget(m_chosen);
    layout->addWidget(chosenFrame);

    auto* searchFrame = new QGroupBox(QStringLiteral("Поиск блюда:"), this);
    searchFrame->setObjectName(QStringLiteral("Frame3"));
    auto* searchLayout = new QVBoxLayout(searchFrame);
    auto* options = new QHBoxLayout;
    m_byName = new QRadioButton(QStringLiteral("По наименованию блюда"), searchFrame);
    m_byName->setObjectName(QStringLiteral("Opt1_0"));
    m_byName->setChecked(true);
    m_byProduct = new QRadioButton(QStringLiteral("По продукту"), searchFrame);
    m_byProduct->setObjectName(QStringLiteral("Opt1_1"));
    m_search = new QLineEdit(searchFrame);
    m_search->setObjectName(QStringLiteral("Txt"));
    m_search->setPlaceholderText(QStringLiteral("Введите наименование"));
    auto* choose = new QPushButton(QStringLiteral("Выбрать"), searchFrame);
    choose->setObjectName(QStringLiteral("Cmd1"));
    choose->setAutoDefault(false);
    options->addWidget(new QLabel(QStringLiteral("Параметры поиска:"), searchFrame));
    options->addWidget(m_byName);
    options->addWidget(m_byProduct);
    options->addWidget(m_search, 1);
    options->addWidget(choose);
    searchLayout->addLayout(options);
    m_found = new ListViewControl(searchFrame);
    m_found->setObjectName(QStringLiteral("LV"));
    m_found->installEventFilter(this);
    m_search->installEventFilter(this);
    m_chosen->installEventFilter(this);
    m_found->setContextMenuPolicy(Qt::CustomContextMenu);
    searchLayout->addWidget(m_found, 1);
    m_foundNote = new QLabel(searchFrame);
    m_foundNote->setObjectName(QStringLiteral("foundNote"));
    m_foundNote->setWordWrap(true);
    m_foundNote->hide();
    searchLayout->addWidget(m_foundNote);
    layout->addWidget(searchFrame, 1);

    auto* buttons = new QHBoxLayout;
    // Imports the cards of an XML file in the card format of the recipe collections, then searches again.
    auto* import = new QPushButton(QStringLiteral("Импорт технологической карты из XML"), this);
    import->setObjectName(QStringLiteral("Command1"));
    auto* addCard = new QPushButton(QStringLiteral("Новая карта"), this);
    addCard->setObjectName(QStringLiteral("cmdAddCard"));
    auto* ok = new QPushButton(QStringLiteral("OK"), this);
    ok->setObjectName(QStringLiteral("Ok"));
    auto* cancel = new QPushButton(QStringLiteral("Отмена"), this);
    cancel->setObjectName(QStringLiteral("Cancel"));
    auto* help = new QPushButton(QStringLiteral("Помощь"), this);
    help->setObjectName(QStringLiteral("Комманда2"));
    for (QPushButton* b : {import, addCard, ok, cancel, help}) {
        b->setAutoDefault(false);
        buttons->addWidget(b);
    }
    // "Отмена" and "Помощь" take no focus from a click: a value a field would refuse is not checked on
    // the way to them, so cancelling never has to get past a refusal.
    cancel->setFocusPolicy(Qt::TabFocus);
    help->setFocusPolicy(Qt::TabFocus);
    layout->addLayout(buttons);

    connect(m_change, &QPushButton::clicked, this, [this] { applyTypedOutput(); });
    connect(choose, &QPushButton::clicked, this, [this] { chooseFoundDish(); });
    connect(addCard, &QPushButton::clicked, this, [this] { addNewCard(); });
    connect(import, &QPushButton::clicked, this, [this] {
        if (ImportTechCardsFromChosenFile())
            search();
    });
    connect(ok, &QPushButton::clicked, this, [this] { saveDish(); });
    // "Отмена" says what it does: the dialog closes and nothing is saved.
    connect(cancel, &QPushButton::clicked, this, [this] { QDialog::reject(); });
    ManualHelp::connectButton(help, ManualChapters::PlanMenu);
    connect(m_search, &QLineEdit::textChanged, this, [this] { search(); });
    connect(m_byName, &QRadioButton::toggled, this, [this](bool) { search(); });
    connect(m_chosen, &QTreeWidget::itemClicked, this, [this] { showChosenOutput(); });
    // The output follows the chosen list's row as the keys move it there, as it follows a click.
    connect(m_chosen, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem* item) {
        if (item && m_chosen->hasFocus())
            showChosenOutput();
    });
    connect(m_found, &QTreeWidget::itemClicked, this, [this] { m_savedRow = m_found->currentRow(); });
    connect(m_found, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem* item) {
        if (item && m_found->hasFocus())
            m_savedRow = m_found->currentRow();
    });
    connect(m_found, &QTreeWidget::itemDoubleClicked, this, [this] { chooseFoundDish(); });
    connect(m_found, &ListViewControl::columnClicked, this, [this](int column) {
        if (column < 2)
            return;
        if (column == m_sortColumn)
            m_sortDescending = !m_sortDescending;
        m_sortColumn = column;
        SortListViewColumn(*m_found, column, m_sortDescending, kColumns[column - 1].sortKind, 0);
    });
    connect(m_found, &QWidget::customContextMenuRequested, this, [this](const QPoint& pos) {
        if (QTreeWidgetItem* item = m_found->itemAt(pos))
            m_found->setCurrentRow(m_found->indexOfTopLevelItem(item) + 1);
        QMenu menu(QStringLiteral("Действия"), this);
        menu.setObjectName(QStringLiteral("mnuAct"));
        QAction* select = menu.addAction(QStringLiteral("Выбрать блюдо"));
        select->setObjectName(QStringLiteral("mnuSelect"));
        if (menu.exec(m_found->viewport()->mapToGlobal(pos)) == select)
            chooseFoundDish();
    });
}

void DishSelectionDialog::search()
{
    const QString text = m_search->text();
    const bool sought = !text.isEmpty() && text != m_search->placeholderText();
    if (!sought)
        FillDishList(*m_found, DishQuery(DishQueryMode::All, m_eaterTypeId), -1);
    else
        FillDishList(*m_found, DishQuery(DishQueryMode::Search, m_eaterTypeId, 0, 0, text, m_byProduct->isChecked()), -1);
    // An empty list after a search is told in words: it is no fault of the list.
    const bool nothing = sought && m_found->rowCount() == 0;
    if (nothing)
        m_foundNote->setText(m_byProduct->isChecked()
                                 ? QStringLiteral("Блюд с продуктом «%1» не найдено.").arg(text)
                                 : QStringLiteral("Блюд, в наименовании которых есть «%1», не найдено.").arg(text));
    m_foundNote->setVisible(nothing);
}

void DishSelectionDialog::FillDishList(ListViewControl& lv, const DishQueryRequest& request, long long outputOverride)
{
    const bool searchList = &lv == m_found;
    if (searchList)
        m_chosenRow = 0;
    const long long chosenCard = chosenCardId();
    lv.clearRows();
    if (db::Database* d = currentDatabase()) {
        try {
            auto rs = d->openRecordset(BuildDishQuery(request), db::RecordsetType::Snapshot);
            for (; !rs->eof(); rs->moveNext()) {
                const int row = lv.addRow();
                for (int k = 1; k < kColumnCount; ++k) {
                    const QString field = QString::fromUtf8(kColumns[k].field);
                    QString text;
                    if (field == QLatin1String("output1") && outputOverride >= 0)
                        text = QString::number(outputOverride);
                    else if (rs->hasField(field))
                        text = cellText(rs->value(field));
                    lv.setText(row, k + 1, text);
                }
                if (searchList && chosenCard != 0 && lv.text(row, kCardColumn).toLongLong() == chosenCard) {
                    m_chosenRow = row;
                    for (int k = 2; k <= kColumnCount; ++k)
                        lv.setBold(row, k, true);
                }
            }
        } catch (const db::DbError&) {
        }
    }
    fitColumns(lv);
    lv.setVisible(true);
    if (lv.rowCount() < m_savedRow)
        m_savedRow = 1;
    if (lv.rowCount() > 0)
        lv.setCurrentRow(m_savedRow);
    if (searchList && m_chosenRow > 0)
        lv.ensureRowVisible(m_chosenRow);
}

long long DishSelectionDialog::chosenCardId() const
{
    if (!m_chosen || m_chosen->rowCount() == 0)
        return 0;
    const int row = m_chosen->currentRow() > 0 ? m_chosen->currentRow() : 1;
    return m_chosen->text(row, kCardColumn).trimmed().toLongLong();
}

void DishSelectionDialog::showChosenOutput()
{
    const int row = m_chosen->currentRow();
    if (row >= 1)
        m_output->setText(m_chosen->text(row, kOutputColumn));
}

void DishSelectionDialog::chooseFoundDish()
{
    const int row = m_found->currentRow();
    if (row < 1)
        return;
    AppState& s = appState();
    s.planMenuCardId = m_found->text(row, kCardColumn).trimmed().toLongLong();
    m_output->setText(m_found->text(row, kOutputColumn));
    FillDishList(*m_chosen, DishQuery(DishQueryMode::Chosen, m_eaterTypeId, s.planMenuCardId), -1);
    if (m_chosen->rowCount() > 0)
        m_chosen->setCurrentRow(1);
    if (m_chosenRow > 0)
        for (int k = 2; k <= kColumnCount; ++k)
            m_found->setBold(m_chosenRow, k, false);
    m_chosenRow = row;
    for (int k = 2; k <= kColumnCount; ++k)
        m_found->setBold(row, k, true);
}

void DishSelectionDialog::applyTypedOutput()
{
    if (m_eaterTypeId == 0 || m_chosen->rowCount() == 0)
        return;
    AppState& s = appState();
    s.planMenuCardId = chosenCardId();
    const long long output = OutputFromText(m_output->text());
    FillDishList(*m_chosen, DishQuery(DishQueryMode::ChosenForOutput, m_eaterTypeId, s.planMenuCardId, output), output);
    if (m_chosen->rowCount() > 0)
        m_chosen->setCurrentRow(1);
}

bool DishSelectionDialog::checkTypedOutput()
{
    if (m_eaterTypeId == 0)
        return true;
    QString text = m_output->text();
    switch (CheckOutputText(text)) {
    case OutputTextCheck::Negative:
        Messages::warning(QStringLiteral("Вы ввели отрицательное значение! Измените значение."));
        m_output->setFocus();
        return false;
    case OutputTextCheck::NotANumber:
        Messages::warning(QStringLiteral("Введите целое число. Здесь можно вводить только цифры!"));
        m_output->setText(text);
        m_output->setFocus();
        m_output->setCursorPosition(0);
        return false;
    case OutputTextCheck::Accepted:
        m_output->setText(text);
        return true;
    }
    return true;
}

void DishSelectionDialog::addNewCard()
{
    if (!EnsureReferencesFilled(KindTechCards))
        return;
    UnloadRecordDialog();
    AppState& s = appState();
    s.currentRecordId = 0;
    s.copyRecord = false;
    s.cardDialogCardId = 0;
    s.cardAddedFromPlanMenu = true;
    s.currentTypeEatingId = m_eaterTypeId;
    s.windowCode = KindTechCard;
    OpenReferenceWindow(false);
    s.cardAddedFromPlanMenu = false;
    s.windowCode = KindPlanMenu;
    QString name;
    if (s.cardDialogCardId > 0)
        name = db::JetValue::toText(DbLookupValue(QStringLiteral("select * from card_recipes where id=?;"),
                                                  QStringLiteral("cname"), {s.cardDialogCardId}));
    m_byName->setChecked(true);
    m_search->setText(name);
    search();
}

void DishSelectionDialog::saveDish()
{
    AppState& s = appState();
    const long long card = chosenCardId();
    if (m_chosen->currentRow() < 1 || card == 0) {
        Messages::warning(QStringLiteral("Таблица \"Выбранное блюдо\" не заполнена. Выделите необходимую технологическую карту в "
                                         "списке блюд и нажмите \"Выбрать\"."));
        m_found->setFocus();
        return;
    }
    if (m_day->currentIndex() < 0) {
        Messages::warning(QStringLiteral("Необходимо обязательно выбрать день."));
        m_day->setFocus();
        return;
    }
    if (m_meal->currentIndex() < 0) {
        Messages::warning(QStringLiteral("Необходимо обязательно выбрать прием пищи."));
        m_meal->setFocus();
        return;
    }
    const long long day = m_day->selectedKey(0);
    const long long meal = m_meal->selectedKey(0);
    s.currentRecordId = s.planMenuCellId;
    if (!CheckDishNotInDay(day, card, meal)) {
        m_meal->setFocus();
        return;
    }
    if (s.checkDishRepeats) {
        GetAdjacentPlanDays(s.currentTypeMenuId, day);
        if (FindDishDays(card, day, s.planMenuCellId == 0 || s.copyRecord, false)
            && Messages::show(QStringLiteral("Блюдо включено в План-меню в предыдущие или последующие два дня. Все равно сохранить?"),
                              MsgIcon::Question, MsgButtons::YesNo, MsgAnswer::No)
                != MsgAnswer::Yes)
            return;
    }
    DishSelectionSave save;
    save.lineId = s.planMenuCellId;
    save.asNewLine = s.copyRecord;
    save.dayId = day;
    save.mealId = meal;
    save.cardId = card;
    save.eaterTypeId = m_eaterTypeId;
    save.outputText = m_chosen->text(m_chosen->currentRow(), kOutputColumn);
    if (const QString refusal = DishSelectionRefusal(save); !refusal.isEmpty()) {
        Messages::warning(refusal);
        m_output->setFocus();
        return;
    }
    long long written = 0;
    try {
        written = SaveDishSelection(save);
    } catch (const db::DbError& error) {
        if (!FailedAction::tellFileFailure(error))
            Messages::warning(QStringLiteral("Не удалось сохранить блюдо: ") + error.message());
        return;
    }
    if (written != 0) {
        s.planMenuCellId = written;
        s.dialogResult = 1;
        s.planMenuCardId = card;
        s.planMenuEatingId = meal;
        s.planMenuDayId = day;
        accept();
        return;
    }
    QDialog::reject();
}

bool DishSelectionDialog::eventFilter(QObject* watched, QEvent* event)
{
    // The lists open at the dialog's size, not at the size they had when they were filled.
    if (event->type() == QEvent::Resize && (watched == m_found || watched == m_chosen))
        fitColumns(*static_cast<ListViewControl*>(watched));
    if (event->type() == QEvent::FocusOut && watched == m_output && isVisible()
        && static_cast<QFocusEvent*>(event)->reason() != Qt::ActiveWindowFocusReason) {
        checkTypedOutput();
    } else if (event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        const bool enter = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
        if (enter && (key->modifiers() & Qt::ControlModifier)) {
            saveDish();
            return true;
        }
        if (enter && key->modifiers() == Qt::NoModifier) {
            if (watched == m_found) {
                chooseFoundDish();
                return true;
            }
            if (watched == m_search) {
                // Enter after the sample goes to the dishes found, the first one current, so that the next
                // Enter chooses it; with nothing found the sample stays selected to be typed over.
                if (m_found->rowCount() > 0) {
                    if (m_found->currentRow() < 1)
                        m_found->setCurrentRow(1);
                    m_found->setFocus(Qt::TabFocusReason);
                } else {
                    m_search->selectAll();
                }
                return true;
            }
            if (watched == m_output) {
                if (checkTypedOutput())
                    applyTypedOutput();
                return true;
            }
        }
    }
    return QDialog::eventFilter(watched, event);
}

void DishSelectionDialog::keyPressEvent(QKeyEvent* event)
{
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    if (enter && (event->modifiers() & Qt::ControlModifier)) {
        saveDish();
        return;
    }
    if (enter && event->modifiers() == Qt::NoModifier) {
        focusNextChild();
        return;
    }
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        reject();
        return;
    }
    QDialog::keyPressEvent(event);
}
