#include "cards/TechCardEditor.h"

#include "data/common/StoredWindowNames.h"
#include "platform/db/JetFunctions.h"

#include "logic/cards/CardLayout.h"
#include "logic/cards/CardNumbers.h"
#include "logic/cards/CardRowDeletion.h"
#include "logic/cards/CardRowLists.h"
#include "cards/CompositionPanel.h"
#include "cards/TechnologyTextEditor.h"
#include "data/common/ActionLog.h"
#include "data/common/AppState.h"
#include "data/common/DbAccess.h"
#include "data/common/WindowCodes.h"
#include "nutrition/CardNutrients.h"
#include "nutrition/CardRecalculation.h"
#include "nutrition/NutritionState.h"
#include "nutrition/SeasonalLosses.h"
#include "platform/controls/ComboBoxControl.h"
#include "platform/controls/ListViewControl.h"
#include "platform/core/Messages.h"
#include "platform/core/StatusReporter.h"
#include "platform/core/ToolbarIcons.h"
#include "platform/core/Twips.h"
#include "platform/db/Database.h"
#include "platform/db/Recordset.h"
#include "logic/records/FieldInputRules.h"
#include "dialogs/FieldPanel.h"
#include "dialogs/RecordDialogEntry.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <QHBoxLayout>

namespace {

const QString BaseWeightCaption = QStringLiteral("Химический состав на %1 г:");
const QVector<int> IngredientShares = {0, 13, 2, 5, 5, 0, 0};
const QVector<int> IngredientMinimums = {0, 500, 2000, 1000, 1000, 0, 0};
const QVector<int> OutputShares = {0, 2, 4, 0};
const QVector<int> OutputMinimums = {0, 1000, 800, 0};
constexpr int IngredientIdColumn = 7;
constexpr int OutputIdColumn = 4;

QString title() { return kindWindowTitle(KindTechCard); }

long long rowId(const ListViewControl* list, int row, int column)
{
    return static_cast<long long>(db::JetFunctions::leadingNumber(QLatin1Char('0') + list->text(row, column), false));
}

// The row becomes the only selected one and is brought into view.
void selectOnly(ListViewControl* list, int row)
{
    list->clearSelection();
    list->setCurrentRow(row);
    list->setRowSelected(row, true);
    list->ensureRowVisible(row);
}

}  // namespace

TechCardEditor::TechCardEditor(QWidget* parent)
    : CardEditorBase(parent)
{
    setObjectName(StoredWindowNames::of(staticMetaObject.className()));
    AppState& s = appState();
    m_rowDialogFromIngredients = false;
    m_state.cardId = s.cardDialogCardId;
    m_state.categoryId = s.cardDialogFilterId;
    m_state.copyMark = s.copyRecord;
    s.copyRecord = false;
    if (m_state.cardId == 0)
        setWindowTitle(title() + QStringLiteral(": Новая карта *"));
    else
        setWindowTitle(title() + QStringLiteral(": ") + CardCaptionName(m_state.cardId) +
                       (m_state.copyMark ? QStringLiteral(" *") : QString()));
    m_loading = true;
    s.dialogResult = 0;
    m_changed = m_state.copyMark;
    m_state.changed = m_changed;
    if (m_state.cardId > 0 && !CardExists(m_state.cardId)) {
        Messages::warning(QStringLiteral("Не найдена ") +
                          (m_state.copyMark ? QStringLiteral("копируемая") : QStringLiteral("редактируемая")) +
                          QStringLiteral(" запись. Обновите окно (F5), выделите другую строку."));
        m_loaded = false;
        return;
    }
    buildWindow();
    loadCard();
    // "Нет" at closing goes back to this; a new card or a copy did not exist, so going back removes it.
    m_opened = m_state.cardId == 0 || m_state.copyMark ? TakeAbsentCardSnapshot() : TakeCardSnapshot(m_state.cardId);
    if (!m_opened.absent)
        m_saved = m_opened;
    // A card not yet stored has nothing to go back to.
    toolAction(QStringLiteral("keyRevert"))->setEnabled(!m_saved.empty());
}

QAction* TechCardEditor::toolAction(const QString& key) const
{
    for (QAction* a : m_toolbar->actions())
        if (a->objectName() == key)
            return a;
    return nullptr;
}

void TechCardEditor::buildWindow()
{
    m_toolbar = new QToolBar(this);
    m_toolbar->setObjectName(QStringLiteral("Toolbar1"));
    struct Button {
        QString key;
        QString word;
        QString toolTip;
        const char* icon;
        QStyle::StandardPixmap fallback;
    };
    const QList<Button> buttons = {
        {QStringLiteral("keyAdd"), QStringLiteral("Новая"), QStringLiteral("Новая запись: строка в активный список (Insert)"), "list-add",
         QStyle::SP_FileIcon},
        {QStringLiteral("keyEdit"), QStringLiteral("Изменить"), QStringLiteral("Изменить выделенную строку (Enter)"), "document-properties",
         QStyle::SP_FileDialogDetailedView},
        {QStringLiteral("keyCopy"), QStringLiteral("Копия"), QStringLiteral("Копировать выделенную строку (F9)"), "edit-copy",
         QStyle::SP_FileLinkIcon},
        {QStringLiteral("keyDel"), QStringLiteral("Удалить"), QStringLiteral("Удалить выделенные строки (Delete)"), "edit-delete",
         QStyle::SP_TrashIcon},
        {},
        {QStringLiteral("keyMemo"), QStringLiteral("Текст"),
         QStringLiteral("Изменить текст поля, в котором стоит курсор (технология, описание), в отдельном окне"), "accessories-text-editor",
         QStyle::SP_FileDialogContentsView},
        {},
        {QStringLiteral("keyRevert"), QStringLiteral("Вернуть"), QStringLiteral("Вернуть карту к виду при открытии окна (строки тоже)"),
         "document-revert", QStyle::SP_BrowserReload},
        {QStringLiteral("keyPrint"), QStringLiteral("Печать"), QStringLiteral("Печать технологической карты"), "document-print",
         QStyle::SP_FileDialogContentsView},
    };
    // Each button shows the toolbars' picture of its action and a word, the printer its picture alone
    // (the toolbar has no room for one more word); the tooltip says what it does and its key.
    m_toolbar->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    m_toolbar->setIconSize(QSize(16, 16));
    for (const Button& button : buttons) {
        if (button.key.isEmpty()) {
            m_toolbar->addSeparator();
            continue;
        }
        QAction* a = m_toolbar->addAction(ToolbarIcons::icon(button.icon, button.fallback), button.word);
        a->setObjectName(button.key);
        a->setToolTip(button.toolTip);
        if (button.key == QLatin1String("keyPrint"))
            if (auto* tool = qobject_cast<QToolButton*>(m_toolbar->widgetForAction(a)))
                tool->setToolButtonStyle(Qt::ToolButtonIconOnly);
        const QString key = button.key;
        connect(a, &QAction::triggered, this, [this, key] { Toolbar1_ButtonClick(key); });
    }
    for (QWidget* w : m_toolbar->findChildren<QWidget*>())
        w->setFocusPolicy(Qt::NoFocus);
    // The card is printed as the list prints it, when a print is installed.
    if (QAction* print = toolAction(QStringLiteral("keyPrint")))
        print->setEnabled(bool(techCardPrintHook()));

    m_okFrame = new QWidget(this);
    m_ok = new QPushButton(QStringLiteral("Сохранить карту"), m_okFrame);
    m_ok->setObjectName(QStringLiteral("Ok"));
    m_ok->setAutoDefault(false);
    connect(m_ok, &QPushButton::clicked, this, [this] { Ok_Click(); });

    m_baseFrame = new QWidget(this);
    m_baseWeightLabel = new QLabel(QStringLiteral("Химический состав на:"), m_baseFrame);
    m_baseWeight = new QLineEdit(QStringLiteral("100"), m_baseFrame);
    m_baseWeight->setObjectName(QStringLiteral("Text4"));
    m_baseWeight->setFixedWidth(Twips::toPixelsX(765));
    m_recalculate = new QPushButton(QStringLiteral("Пересчитать"), m_baseFrame);
    m_recalculate->setObjectName(QStringLiteral("cmdCallc"));
    m_recalculate->setAutoDefault(false);
    m_baseWeight->installEventFilter(this);
    connect(m_recalculate, &QPushButton::clicked, this, [this] { cmdCallc_Click(); });
    connect(m_baseWeight, &QLineEdit::textChanged, this, [this] {
        if (!m_loading && m_baseWeight->text() != m_baseWeight->property("tag").toString())
            MarkChanged();
    });

    m_panel = new FieldPanel(this);
    m_panel->setObjectName(QStringLiteral("Frame1"));
    m_composition = new CompositionPanel(BaseWeightCaption.arg(100), composition_layout::CardRowsPerPage, this);
    m_composition->setObjectName(QStringLiteral("Frame3"));
    m_loss = new CompositionPanel(QStringLiteral("Потери при тепловой обработке, %:"), composition_layout::CardRowsPerPage, this);
    m_loss->setObjectName(QStringLiteral("Frame4"));

    m_ingredients = new ListViewControl(this);
    m_ingredients->setObjectName(QStringLiteral("Спр2"));
    // The card's gross is that of each product's smallest seasonal loss; the menu-requirement and the
    // costing card take the loss of their date's month. The list can show the gross of any month.
    m_grossMonth = new ComboBoxControl(this);
    m_grossMonth->setObjectName(QStringLiteral("grossMonth"));
    {
        QStringList texts{QStringLiteral("при наименьших сезонных потерях")};
        QList<int> keys{0};
        for (int m = 1; m <= 12; ++m) {
            texts << QStringLiteral("по потерям месяца: ") + QLocale(QLocale::Russian).standaloneMonthName(m).toLower();
            keys << m;
        }
        m_grossMonth->addItems(texts, keys);
        m_grossMonth->setCurrentIndex(0);
    }
    m_grossNote = new QLabel(this);
    m_grossNote->setObjectName(QStringLiteral("grossNote"));
    // The line wraps rather than widen the window.
    m_grossNote->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    connect(m_grossMonth, &QComboBox::currentIndexChanged, this, [this](int) { fillLists(); });
    // Without seasonal losses every paper takes the gross as stored: there is nothing to choose, and
    // the note says so.
    const bool seasonal = SeasonalLossesSwitchedOn();
    m_grossMonth->setVisible(seasonal);
    // The short line of a card without seasonal losses keeps to one line (its whole text is the tip).
    m_grossNote->setWordWrap(seasonal);
    m_outputs = new ListViewControl(this);
    m_outputs->setObjectName(QStringLiteral("Спр3"));
    const QStringList ingredientCaptions = {QString(), QString(), QStringLiteral("Ингредиент"), QStringLiteral("Вес-брутто, г"),
                                            QStringLiteral("Вес-нетто, г"), QStringLiteral("id1"), QStringLiteral("id")};
    const QList<int> ingredientAligns = {0, 1, 0, 2, 2, 0, 0};
    for (int i = 0; i < ingredientCaptions.size(); ++i)
        m_ingredients->addColumn(ingredientCaptions[i], ingredientAligns[i], 0);
    const QStringList outputCaptions = {QString(), QStringLiteral("Тип довольствующихся"), QStringLiteral("Выход блюда, г"),
                                        QStringLiteral("id")};
    const QList<int> outputAligns = {0, 0, 2, 0};
    for (int i = 0; i < outputCaptions.size(); ++i)
        m_outputs->addColumn(outputCaptions[i], outputAligns[i], 0);

    m_rowMenu = new QMenu(this);
    m_rowMenu->setObjectName(QStringLiteral("mnuDSS"));
    const QList<std::pair<QString, QString>> items = {{QStringLiteral("Новая строка"), QStringLiteral("keyAdd")},
                                                      {QStringLiteral("Изменить (открыть)"), QStringLiteral("keyEdit")},
                                                      {QStringLiteral("Копировать строку"), QStringLiteral("keyCopy")},
                                                      {QStringLiteral("Удалить строку"), QStringLiteral("keyDel")}};
    for (const auto& [caption, key] : items) {
        QAction* a = m_rowMenu->addAction(caption);
        const QString k = key;
        connect(a, &QAction::triggered, this, [this, k] { Toolbar1_ButtonClick(k); });
    }
    for (ListViewControl* list : {m_ingredients, m_outputs}) {
        list->setMultiSelect(true);
        list->installEventFilter(this);
        list->setContextMenuPolicy(Qt::CustomContextMenu);
        connect(list, &QWidget::customContextMenuRequested, this, [this, list](const QPoint& at) {
            list->setFocus();
            m_rowMenu->popup(list->viewport()->mapToGlobal(at));
        });
        connect(list, &QTreeWidget::itemClicked, this, [this, list] { showListStatus(list); });
        connect(list, &QTreeWidget::itemDoubleClicked, this, [this, list] {
            if (!EnsureCardSaved(false, false))
                return;
            if (list->rowCount() > 0)
                openListRow(list);
            else
                addListRow();
        });
    }
    connect(m_composition, &CompositionPanel::boxEdited, this, [this](int i) {
        if (!m_loading && m_composition->text(i) != m_composition->tag(i))
            MarkChanged();
    });
    connect(m_loss, &CompositionPanel::boxEdited, this, [this](int i) {
        if (!m_loading && m_loss->text(i) != m_loss->tag(i))
            MarkChanged();
    });
    // The window's rows: the toolbar with the save and the base weight, the three panels, the two lists
    // that take what the window grows by.
    auto* okRow = new QHBoxLayout(m_okFrame);
    okRow->setContentsMargins(0, 0, 0, 0);
    okRow->addWidget(m_ok);
    auto* baseRow = new QHBoxLayout(m_baseFrame);
    baseRow->setContentsMargins(0, 0, 0, 0);
    baseRow->addWidget(m_baseWeightLabel);
    baseRow->addWidget(m_baseWeight);
    baseRow->addWidget(m_recalculate);
    auto* top = new QHBoxLayout;
    top->addWidget(m_toolbar);
    top->addWidget(m_okFrame);
    top->addStretch(1);
    top->addWidget(m_baseFrame);
    auto* panels = new QHBoxLayout;
    panels->addWidget(m_panel, 0, Qt::AlignTop);
    panels->addWidget(m_composition, 0, Qt::AlignTop);
    panels->addWidget(m_loss, 0, Qt::AlignTop);
    panels->addStretch(1);
    auto* grossRow = new QHBoxLayout;
    auto* grossLabel = new QLabel(QStringLiteral("Брутто в рецептуре:"), this);
    grossLabel->setVisible(m_grossMonth->isVisibleTo(this));
    grossRow->addWidget(grossLabel);
    grossRow->addWidget(m_grossMonth);
    grossRow->addWidget(m_grossNote, 1);
    auto* ingredientColumn = new QVBoxLayout;
    ingredientColumn->addLayout(grossRow);
    ingredientColumn->addWidget(m_ingredients, 1);
    auto* lists = new QHBoxLayout;
    lists->addLayout(ingredientColumn, 1);
    lists->addWidget(m_outputs, 1);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(4, 4, 4, 4);
    column->addLayout(top);
    column->addLayout(panels);
    column->addLayout(lists, 1);

    connect(m_composition, &CompositionPanel::boxLeft, this, [this](int i) { compositionBoxLeft(m_composition, i); });
    connect(m_loss, &CompositionPanel::boxLeft, this, [this](int i) { compositionBoxLeft(m_loss, i); });
    connect(m_composition, &CompositionPanel::enterPressed, this, [this](int i) { FocusNextField(i, 1); });
    connect(m_loss, &CompositionPanel::enterPressed, this, [this](int i) { FocusNextField(i, 2); });
}

void TechCardEditor::loadCard()
{
    AppState& s = appState();
    const FieldDescriptors fields = TechCardGeneralFields(MainCurrencyShortName());
    buildFieldPanel(fields, 14);
    std::unique_ptr<db::Recordset> record;
    if (m_state.cardId > 0 && currentDatabase()) {
        try {
            record = currentDatabase()->openRecordset(QStringLiteral("SELECT * FROM card_recipes WHERE id=?;"),
                                                      db::RecordsetType::Dynaset, {m_state.cardId});
        } catch (const std::exception&) {
        }
    }
    loadFieldValues(record.get(), card_field::Category, m_state.categoryId, {card_field::Processing, card_field::Collection},
                    {card_field::Cost});
    for (int i = 0; i < fields.size(); ++i)
        if (QPlainTextEdit* note = m_panel->note(i))
            note->viewport()->installEventFilter(this);
    m_processingField = FieldIndexByCaption(fields, QStringLiteral("Вид обработки"));

    m_entries = BuildCompositionEntries(false);
    m_composition->build(m_entries, QStringLiteral(", мг"));
    m_loss->build(m_entries, QString());
    for (CompositionPanel* panel : {m_composition, m_loss})
        for (int i = 0; i < panel->count(); ++i)
            watchKeys(panel->box(i));
    loadCompositionBoxes(true);
    m_loading = false;

    fillLists();
    Form_Activate();
    if (ComboBoxControl* category = m_panel->combo(card_field::Category); category && category->currentText().isEmpty())
        category->setFocus();
    else if (QWidget* number = m_panel->control(card_field::Number))
        number->setFocus();
    m_composition->setTitle(BaseWeightCaption.arg(m_baseWeight->text()));
    applyProcessingRule();
    applyLayout();
    s.windowCode = KindTechCard;
}

void TechCardEditor::loadCompositionBoxes(bool asLoaded)
{
    const CardComposition c = LoadCardComposition(m_state.cardId, m_entries);
    // A refill after loading lets a changed value mark the card, as a typed one does.
    if (m_state.cardId < 1 || c.found) {
        m_baseWeight->setText(c.baseWeight);
        m_baseWeight->setProperty("tag", c.baseWeight);
    }
    m_composition->setTexts(c.amounts, true);
    m_loss->setTexts(c.losses, true);
    m_storedLosses = c.losses;
    m_figures = c.figures;
    int grams = 0;
    if (!c.found && ReadBaseWeight(m_baseWeight->text(), grams) == BaseWeightReading::Valid)
        m_figures.grams = grams;
    Q_UNUSED(asLoaded);
}

void TechCardEditor::takeRecalculatedComposition()
{
    QList<double>& pending = nutritionState().lossFieldList;
    if (pending.isEmpty())
        return;
    // The values handed over are the card's stored output values: loading them from the card keeps
    // what lies behind each box exactly.
    pending.clear();
    m_loading = true;
    loadCompositionBoxes(false);
    m_loading = false;
}

void TechCardEditor::convertCompositionToBaseWeight()
{
    int grams = 0;
    if (ReadBaseWeight(m_baseWeight->text(), grams) != BaseWeightReading::Valid || grams == m_figures.grams)
        return;
    m_composition->setTexts(ConvertCompositionBoxes(m_figures, m_composition->texts(), grams), false);
}

void TechCardEditor::applyLayout()
{
    const int toolbar = Twips::fromPixelsY(m_toolbar->sizeHint().height());
    const FieldPanelGeometry& g = m_panel->geometry();
    const CardEditorLayout l = ComputeCardEditorLayout(toolbar, g.frameWidth, g.frameHeight);
    // The panels place their fields themselves: each asks for the room its fields and its caption need.
    m_panel->setMinimumSize(Twips::toPixelsX(l.generalFrame.width()), Twips::toPixelsY(l.generalFrame.height()));
    for (CompositionPanel* panel : {m_composition, m_loss}) {
        const int caption = panel->fontMetrics().horizontalAdvance(panel->title()) + panel->fontMetrics().averageCharWidth() * 4;
        panel->setMinimumSize(std::max(Twips::toPixelsX(l.compositionFrame.width()), caption), Twips::toPixelsY(l.compositionFrame.height()));
    }
    m_ingredients->setMinimumHeight(Twips::toPixelsY(l.ingredientList.height()));
    m_outputs->setMinimumHeight(Twips::toPixelsY(l.outputList.height()));
    fitListColumns();
}

void TechCardEditor::fitListColumns()
{
    // The columns share each list's width by their shares, never below their minimums.
    const auto room = [](const ListViewControl* list) {
        const int bar = list->verticalScrollBar()->isVisible() ? list->verticalScrollBar()->width() : 0;
        return Twips::fromPixelsX(list->contentsRect().width() - bar);
    };
    const QVector<int> iw = ListColumnWidths(room(m_ingredients), IngredientShares, IngredientMinimums);
    for (int c = 0; c < iw.size(); ++c)
        m_ingredients->setColumnWidthTwips(c + 1, iw[c]);
    const QVector<int> ow = ListColumnWidths(room(m_outputs), OutputShares, OutputMinimums);
    for (int c = 0; c < ow.size(); ++c)
        m_outputs->setColumnWidthTwips(c + 1, ow[c]);
}

void TechCardEditor::resizeEvent(QResizeEvent* event)
{
    CardEditorBase::resizeEvent(event);
    fitListColumns();
}

void TechCardEditor::fillLists()
{
    m_ingredients->clearRows();
    m_outputs->clearRows();
    const int month = m_grossMonth->selectedKey(0);
    const bool seasonal = SeasonalLossesSwitchedOn();
    m_grossNote->setToolTip(seasonal ? QString() : SeasonalLossesOffStatement());
    m_grossNote->setText(!seasonal ? QStringLiteral("сезонные потери не учитываются: брутто – как в карте")
                         : month == 0 ? QStringLiteral("брутто карты: период наименьших сезонных потерь продуктов; меню-требование и "
                                                     "калькуляция берут потери месяца своей даты")
                                    : QStringLiteral("брутто с сезонными потерями месяца \"%1\" (как в меню-требовании и калькуляции "
                                                     "на дату этого месяца)")
                                          .arg(QLocale(QLocale::Russian).standaloneMonthName(month).toLower()));
    if (m_state.cardId < 1)
        return;
    for (const IngredientRow& r : ReadIngredientRows(m_state.cardId, month)) {
        const int row = m_ingredients->addRow(QString::number(r.rowId));
        const QStringList cells = {r.label, r.name, r.brutto, r.netto, QString::number(r.itemId),
                                   r.rowId > 0 ? QString::number(r.rowId) : QString()};
        for (int c = 0; c < cells.size(); ++c)
            m_ingredients->setText(row, c + 2, cells[c]);
        if (r.bold) {
            m_ingredients->setBold(row, 2, true);
            m_ingredients->setBold(row, 3, true);
        }
    }
    for (const OutputRow& r : ReadOutputRows(m_state.cardId)) {
        const int row = m_outputs->addRow(QString::number(r.rowId));
        m_outputs->setText(row, 2, r.eaterType);
        if (r.header) {
            m_outputs->setBold(row, 2, true);
            m_outputs->setTextColor(row, 2, palette().color(QPalette::Highlight));
            continue;
        }
        m_outputs->setText(row, 3, r.outputs);
        m_outputs->setText(row, OutputIdColumn, QString::number(r.rowId));
    }
}

void TechCardEditor::reselect(ListViewControl* list, long long id)
{
    const int column = list == m_ingredients ? IngredientIdColumn : OutputIdColumn;
    for (int row = 1; row <= list->rowCount(); ++row)
        if (rowId(list, row, column) == id) {
            selectOnly(list, row);
            return;
        }
}

void TechCardEditor::showListStatus(ListViewControl* list)
{
    if (list->rowCount() == 0 || list->currentRow() == 0)
        return;
    StatusReporter::current().setStatusText(QStringLiteral("Строка: %1. Всего строк: %2. Выделено строк: %3.")
                                                .arg(list->currentRow())
                                                .arg(list->rowCount())
                                                .arg(list->selectedRows().size()));
}

void TechCardEditor::Form_Activate()
{
    StatusReporter::current().setStatusText(QString());
    takeRecalculatedComposition();
    fillLists();
    const long long current = appState().currentRecordId;
    if (current != 0) {
        ListViewControl* list = m_rowDialogFromIngredients ? m_ingredients : m_outputs;
        reselect(list, current);
        list->setFocus();
    }
}

CardFormValues TechCardEditor::formValues() const
{
    CardFormValues form;
    form.fields = m_panel->descriptors();
    form.values = panelValues();
    form.entries = m_entries;
    form.amounts = m_composition->texts();
    form.losses = m_loss->texts();
    form.baseWeight = m_baseWeight->text();
    form.figures = m_figures;
    return form;
}

void TechCardEditor::focusAfterRefusal(const CardSaveResult& result)
{
    switch (result.focus) {
    case CardFocus::General:
        if (QWidget* w = m_panel->control(result.index))
            w->setFocus();
        break;
    case CardFocus::Composition:
        m_composition->focusBox(result.index);
        break;
    case CardFocus::Loss:
        m_loss->focusBox(result.index);
        break;
    case CardFocus::BaseWeight:
        m_baseWeight->setFocus();
        m_baseWeight->selectAll();
        break;
    case CardFocus::None:
        // The database refused: the card keeps its mark, so the closing question asks again.
        MarkChanged();
        break;
    }
}

bool TechCardEditor::Ok_Click()
{
    m_state.changed = m_changed;
    // A base weight typed but not yet left (Ctrl+Enter in its box) converts the boxes first.
    convertCompositionToBaseWeight();
    const CardFormValues form = formValues();
    const CardSaveResult result = SaveTechCard(m_state, form);
    if (!result.saved) {
        focusAfterRefusal(result);
        return false;
    }
    // The heat losses only act through the computed composition: with the recalculation on, a card
    // saved with other losses shows and keeps the composition they give, as "Пересчитать" would.
    const bool lossesChanged = form.losses != m_storedLosses;
    m_storedLosses = form.losses;
    if (lossesChanged && CardRecalculationOffered())
        recomputeComposition();
    m_changed = m_state.changed;
    setCaptionFromName();
    fillLists();
    // What "Вернуть карту" goes back to from now on; a new card's opening state now names its id.
    AssignAbsentCard(m_opened, m_state.cardId);
    m_saved = TakeCardSnapshot(m_state.cardId);
    toolAction(QStringLiteral("keyRevert"))->setEnabled(!m_saved.empty());
    return true;
}

void TechCardEditor::printCard()
{
    if (!techCardPrintHook())
        return;
    // The print shows the card as stored: unsaved changes are saved first or left out, as the user says.
    if (!EnsureCardSaved(false, false) || m_state.cardId < 1 || m_state.copyMark)
        return;
    techCardPrintHook()(m_state.cardId);
}

bool TechCardEditor::rowsStoredSinceSaved() const
{
    return !m_saved.empty() && !m_saved.sameRows(TakeCardSnapshot(m_saved.cardId));
}

bool TechCardEditor::storedSinceOpened() const
{
    return !m_opened.empty() && !m_opened.sameRows(TakeCardSnapshot(m_opened.cardId));
}

void TechCardEditor::reloadCard()
{
    std::unique_ptr<db::Recordset> record;
    try {
        record = currentDatabase()->openRecordset(QStringLiteral("SELECT * FROM card_recipes WHERE id=?;"),
                                                  db::RecordsetType::Dynaset, {m_state.cardId});
    } catch (const std::exception&) {
    }
    m_loading = true;
    loadFieldValues(record.get(), card_field::Category, m_state.categoryId, {card_field::Processing, card_field::Collection},
                    {card_field::Cost});
    loadCompositionBoxes(true);
    m_loading = false;
    nutritionState().lossFieldList.clear();
    fillLists();
    applyProcessingRule();
    m_composition->setTitle(BaseWeightCaption.arg(m_baseWeight->text()));
    m_changed = false;
    m_state.changed = false;
    setWindowTitle(title() + QStringLiteral(": ") + CardCaptionName(m_state.cardId));
}

bool TechCardEditor::revertCard()
{
    if (m_saved.empty()) {
        Messages::warning(QStringLiteral("Карта еще не сохранена: возвращать нечего."));
        return false;
    }
    if (!windowTitle().endsWith(QLatin1Char('*')) && !rowsStoredSinceSaved()) {
        Messages::info(QStringLiteral("Карта не изменялась с открытия окна (или с последнего сохранения)."));
        return false;
    }
    if (Messages::show(QStringLiteral("Вернуть карту к виду при открытии окна (или при последнем сохранении)? Будут отменены "
                                      "изменения полей карты, строки рецептуры и выходы, записанные в их окнах, и "
                                      "пересчитанный состав."),
                       MsgIcon::Question, MsgButtons::YesNo, MsgAnswer::No) != MsgAnswer::Yes)
        return false;
    if (!RestoreCardSnapshot(m_saved)) {
        Messages::warning(QStringLiteral("Не удалось вернуть карту: база данных отказала в записи. Карта осталась как была."));
        return false;
    }
    reloadCard();
    StatusReporter::current().setStatusText(QStringLiteral("Карта возвращена к виду при открытии окна."));
    return true;
}

void TechCardEditor::setCaptionFromName()
{
    QString name = m_panel->text(FieldIndexByCaption(m_panel->descriptors(), QStringLiteral("Наименование")));
    setWindowTitle(title() + QStringLiteral(": ") + name.remove(QLatin1Char('*')));
}

void TechCardEditor::applyProcessingRule()
{
    if (m_processingField < 0)
        return;
    m_loss->setBoxesEnabled(m_panel->text(m_processingField) != QStringLiteral("Без обработки"));
}

void TechCardEditor::comboLeft(int field)
{
    if (field == m_processingField)
        applyProcessingRule();
}

bool TechCardEditor::EnsureCardSaved(bool forDelete, bool allowUnsaved)
{
    const bool notWritten = m_state.cardId == 0 || m_state.copyMark;
    if (!windowTitle().endsWith(QLatin1Char('*'))) {
        if (!notWritten)
            return true;
        Messages::warning(QStringLiteral("Необходимо сначала заполнить поля для технологической карты."));
        if (QWidget* number = m_panel->control(card_field::Number))
            number->setFocus();
        return false;
    }
    if (!notWritten && allowUnsaved)
        return true;
    // Unsaved changes are never saved without asking: "Да" saves, "Нет" goes on without saving (a card
    // not yet written has no rows to work on, so nothing is done), "Отмена" goes back to the card.
    const QString question =
        notWritten ? QStringLiteral("Карта не сохранена. Сохранить карту? \"Да\" – сохранить, \"Нет\" – не сохранять "
                                    "(строки можно изменять только у сохраненной карты), \"Отмена\" – вернуться к карте.")
                   : QStringLiteral("Есть несохраненные данные карты. Сохранить карту? \"Да\" – сохранить, \"Нет\" – не "
                                    "сохранять и продолжить, \"Отмена\" – вернуться к карте.");
    const MsgAnswer answer = Messages::show(question, MsgIcon::Warning, MsgButtons::YesNoCancel);
    if (answer == MsgAnswer::No)
        return !notWritten;
    if (answer != MsgAnswer::Yes)
        return false;
    m_state.osbn = false;
    Ok_Click();
    if (!m_state.osbn)
        return false;
    // The save lists the rows anew (for a copy, the listed rows were the copied card's): a deletion is
    // asked for again on the saved card.
    if (forDelete) {
        Messages::info(QStringLiteral("Карта сохранена. Повторите действие удаления."));
        return false;
    }
    return true;
}

ListViewControl* TechCardEditor::focusedList() const
{
    QWidget* f = focusWidget();
    if (f == m_ingredients)
        return m_ingredients;
    if (f == m_outputs)
        return m_outputs;
    return nullptr;
}

void TechCardEditor::Toolbar1_ButtonClick(const QString& key)
{
    WriteLog(QStringLiteral("Кнопка тулбара  (") + windowTitle() + QLatin1Char(')'));
    appState().copyRecord = false;
    ListViewControl* active = focusWidget() == m_ingredients ? m_ingredients : m_outputs;
    if (key == QLatin1String("keyMemo")) {
        const int field = m_panel->fieldOf(focusWidget());
        if (field >= 0 && m_panel->note(field))
            editTechnology(field);
    } else if (key == QLatin1String("keyAdd")) {
        addListRow();
    } else if (key == QLatin1String("keyEdit")) {
        openListRow(active);
    } else if (key == QLatin1String("keyCopy")) {
        copyListRow(active);
    } else if (key == QLatin1String("keyRevert")) {
        revertCard();
    } else if (key == QLatin1String("keyPrint")) {
        printCard();
    } else if (key == QLatin1String("keyDel")) {
        const int column = active == m_ingredients ? IngredientIdColumn : OutputIdColumn;
        if (active->currentRow() > 0 && rowId(active, active->currentRow(), column) > 0)
            deleteListRows(active);
    }
}

void TechCardEditor::addListRow()
{
    ListViewControl* list = focusedList();
    if (!EnsureCardSaved(false, false))
        return;
    AppState& s = appState();
    s.currentRecordId = 0;
    s.copyRecord = false;
    if (list)
        openRowDialog(list);
}

void TechCardEditor::openListRow(ListViewControl* list)
{
    AppState& s = appState();
    s.currentRecordId = 0;
    if (!EnsureCardSaved(false, false) || list->rowCount() == 0 || list->currentRow() == 0)
        return;
    s.currentRecordId = rowId(list, list->currentRow(), list == m_ingredients ? IngredientIdColumn : OutputIdColumn);
    if (s.currentRecordId > 0) {
        s.copyRecord = false;
        openRowDialog(list);
    }
}

void TechCardEditor::copyListRow(ListViewControl* list)
{
    if (!EnsureCardSaved(false, false))
        return;
    if (list == m_ingredients && m_state.cardId == 0) {
        Messages::warning(QStringLiteral("Сначала заполните данные о технологической карте, после чего можно будет вводить "
                                         "ингредиенты."));
        return;
    }
    AppState& s = appState();
    s.presetId1 = s.presetId2 = s.presetId3 = 0;
    s.currentRecordId = 0;
    if (list->rowCount() == 0) {
        Messages::warning(QStringLiteral("Нет строк для копирования!"));
        return;
    }
    if (list->currentRow() == 0)
        return;
    s.currentRecordId = rowId(list, list->currentRow(), list == m_ingredients ? IngredientIdColumn : OutputIdColumn);
    if (s.currentRecordId > 0) {
        s.copyRecord = true;
        openRowDialog(list);
    }
}

void TechCardEditor::openRowDialog(ListViewControl* list)
{
    AppState& s = appState();
    s.recordDialogFromCard = true;
    if (list == m_ingredients) {
        s.windowCode = KindRecipes;
        s.presetId3 = m_state.cardId;
    } else {
        s.windowCode = KindOutputs;
        s.parentRecordId = m_state.cardId;
        s.presetId2 = m_state.cardId;
    }
    UnloadRecordDialog();
    s.cardDialogHasOwner = true;
    ShowRecordDialog(this);
    s.cardDialogHasOwner = false;
    s.recordDialogFromCard = false;
    loadCompositionBoxes(false);
    const QVariant cost =
        DbLookupValue(QStringLiteral("select * from card_recipes where id=?;"), QStringLiteral("cost"), {m_state.cardId});

    m_panel->setText(card_field::Cost, cost.isNull() || !cost.isValid() ? QString() : NumberText(cost.toDouble()));
    s.windowCode = KindTechCard;
    m_rowDialogFromIngredients = list == m_ingredients;
    Form_Activate();
}

void TechCardEditor::deleteListRows(ListViewControl* list)
{
    if (!EnsureCardSaved(true, false) || list->rowCount() == 0)
        return;
    const QList<int> selected = list->selectedRows();
    if (selected.isEmpty())
        return;
    const QString question = QStringLiteral("Удалить выделенн") +
                             (selected.size() < 2 ? QStringLiteral("ую строку?") : QStringLiteral("ые строки?"));
    if (Messages::show(question, MsgIcon::Warning, MsgButtons::YesNo, MsgAnswer::No) != MsgAnswer::Yes) {
        list->setFocus();
        return;
    }
    StatusReporter::current().setStatusText(QStringLiteral("Идет удаление строк..."));
    MarkChanged();
    const bool ingredients = list == m_ingredients;
    QVector<CardDeletionRow> rows;
    for (int row : selected)
        rows.push_back({rowId(list, row, ingredients ? IngredientIdColumn : OutputIdColumn),
                        list->text(row, ingredients ? 3 : 2)});
    int first = selected.first();
    const DeletionOutcome out = ingredients ? DeleteIngredientRows(rows) : DeleteOutputRows(m_state.cardId, rows);
    if (out.cancelled)
        return;
    list->setFocus();
    if (ingredients && out.deleted > 0) {
        OfferCardRecalculation(out.cardName, out.cardId, true);
        loadCompositionBoxes(false);
        takeRecalculatedComposition();
    }
    if (out.deleted > 0) {
        fillLists();
        first = std::min(first, list->rowCount());
        if (first > 0)
            selectOnly(list, first);
    }
    StatusReporter::current().setStatusText(QStringLiteral("Удалено строк: %1").arg(out.deleted));
}

void TechCardEditor::editTechnology(int field)
{
    const QString text = TechnologyTextEditor::EditText(m_panel->text(field), this);
    if (!appState().dialogResult)
        m_panel->setText(field, text);
}

void TechCardEditor::cmdCallc_Click()
{
    if (!EnsureCardSaved(false, true))
        return;
    int grams = 0;
    if (ReadBaseWeight(m_baseWeight->text(), grams) != BaseWeightReading::Valid) {
        baseWeightLeft();
        return;
    }
    recomputeComposition();
}

void TechCardEditor::recomputeComposition()
{
    int grams = 0;
    if (ReadBaseWeight(m_baseWeight->text(), grams) != BaseWeightReading::Valid)
        return;
    // The composition is worked out anew from the card's rows (their products, net weights and the
    // stored heat losses), so a value typed over it gives way to the computed one; then it is shown for
    // the grams typed. What this stores, "Нет" at closing and "Вернуть карту" put back.
    if (m_state.cardId > 0 && !m_state.copyMark && m_ingredients->rowCount() > 0)
        ComputeCardNutrients(m_state.cardId, false);
    if (const auto recalculated = RecalculateForGrams(m_state.cardId, m_entries, grams, m_composition->texts())) {
        m_figures = recalculated->figures;
        m_composition->setTexts(recalculated->amounts, false);
    }
}

void TechCardEditor::baseWeightLeft()
{
    int grams = 0;
    switch (ReadBaseWeight(m_baseWeight->text(), grams)) {
    case BaseWeightReading::Valid:
        // The boxes always hold the figures for the grams the caption names.
        convertCompositionToBaseWeight();
        m_composition->setTitle(BaseWeightCaption.arg(m_baseWeight->text()));
        return;
    case BaseWeightReading::Negative:
        Messages::info(NegativeValueMessage());
        break;
    case BaseWeightReading::Zero:
    case BaseWeightReading::NotWhole:
        Messages::warning(QStringLiteral("Введите целое число. Здесь можно вводить только цифры!"));
        break;
    }
    QMetaObject::invokeMethod(
        this,
        [this] {
            m_baseWeight->setFocus();
            m_baseWeight->setCursorPosition(0);
        },
        Qt::QueuedConnection);
}

void TechCardEditor::FocusNextField(int index, int area)
{
    if (area == 0)
        return CardEditorBase::FocusNextField(index, area);
    const int last = m_composition->count() - 1;
    if (area == 1) {
        if (index < last) {
            m_composition->focusBox(index + 1);
            return;
        }
        for (int j = 0; j <= last; ++j)
            if (m_loss->box(j)->isVisible() && m_loss->box(j)->isEnabled()) {
                m_loss->focusBox(j);
                return;
            }
        return;
    }
    if (index < last) {
        if (m_loss->box(index + 1)->isEnabled())
            m_loss->focusBox(index + 1);
        return;
    }
    m_ok->setFocus();
}

void TechCardEditor::handOver()
{
    AppState& s = appState();
    if (ComboBoxControl* category = m_panel ? m_panel->combo(card_field::Category) : nullptr;
        category && category->currentIndex() >= 0)
        s.cardDialogFilterId = category->selectedKey();
    s.cardDialogCardId = m_state.cardId;
}

bool TechCardEditor::closeWindow()
{
    handOver();
    // A new card nobody has typed into has nothing to lose: it closes without the question.
    const bool untouchedNewCard = m_state.cardId == 0 && !m_changed;
    // Rows and outputs are stored at their own dialog's OK, the card at its own: the question says so,
    // and "Нет" puts everything back as it was when the window opened, so that the file is as it was
    // then. A new card (or a copy) did not exist: "Нет" removes it with its rows and outputs.
    const bool rowsStored = rowsStoredSinceSaved();
    if ((windowTitle().endsWith(QLatin1Char('*')) && !untouchedNewCard) || rowsStored) {
        const bool stored = storedSinceOpened();
        const bool newCard = m_opened.absent;
        const QString question =
            !stored ? QStringLiteral("Были внесены изменения. Сохранить и закрыть? \"Да\" – сохранить, \"Нет\" – не "
                                     "сохранять, \"Отмена\" – не выходить.")
            : newCard ? QStringLiteral("Были внесены изменения. Сохранить и закрыть? Новая карта уже записана, ее строки "
                                       "рецептуры и выходы – при нажатии \"ОК\" в их окнах. \"Да\" – сохранить карту, "
                                       "\"Нет\" – не сохранять и удалить новую карту с ее строками и выходами (вернуть к "
                                       "виду при открытии окна), \"Отмена\" – не выходить.")
                      : QStringLiteral("Были внесены изменения. Сохранить и закрыть? Строки рецептуры и выходы уже записаны "
                                       "при нажатии \"ОК\" в их окнах, с ними пересчитанный состав. \"Да\" – сохранить "
                                       "карту, \"Нет\" – не сохранять и вернуть карту, ее строки, выходы и состав к виду "
                                       "при открытии окна, \"Отмена\" – не выходить.");
        const MsgAnswer answer = Messages::show(question, MsgIcon::Question, MsgButtons::YesNoCancel);
        if (answer == MsgAnswer::Yes) {
            m_state.saveCompleted = false;
            Ok_Click();
            if (!m_state.saveCompleted)
                return false;
            m_changed = false;
            handOver();
        } else if (answer != MsgAnswer::No) {
            return false;
        } else if (stored) {
            if (!RestoreCardSnapshot(m_opened)) {
                Messages::warning(QStringLiteral("Не удалось вернуть карту: база данных отказала в записи. Окно остается открытым."));
                return false;
            }
            if (newCard) {
                m_state.cardId = 0;
                handOver();
            }
        }
    } else if (m_changed && (m_ingredients->rowCount() == 0 || m_outputs->rowCount() == 0)) {
        const QString question = m_ingredients->rowCount() == 0
                                     ? QStringLiteral("Вы не внесли данные об ингредиентах. Закрыть окно?")
                                     : QStringLiteral("Вы не внесли данные о выходах блюда. Закрыть окно?");
        if (Messages::show(question, MsgIcon::Warning, MsgButtons::YesNo) != MsgAnswer::Yes)
            return false;
        m_changed = false;
    }
    m_closeDecided = true;
    done(QDialog::Rejected);
    return true;
}

void TechCardEditor::ctrlEnter()
{
    Ok_Click();
    closeWindow();
}

void TechCardEditor::reject()
{
    if (m_closeDecided || !m_loaded)
        return QDialog::reject();
    closeWindow();
}

void TechCardEditor::closeEvent(QCloseEvent* event)
{
    if (m_closeDecided || !m_loaded) {
        event->accept();
        return;
    }
    event->ignore();
    closeWindow();
}

bool TechCardEditor::handleListKey(ListViewControl* list, QKeyEvent* key)
{
    if ((key->modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier)
        return false;
    switch (key->key()) {
    case Qt::Key_Insert:
        addListRow();
        return true;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        openListRow(list);
        return true;
    case Qt::Key_F9:
        copyListRow(list);
        return true;
    case Qt::Key_Delete:
        deleteListRows(list);
        return true;
    case Qt::Key_Escape:
        (list == m_ingredients ? m_outputs : m_ingredients)->setFocus();
        return true;
    default:
        return false;
    }
}

bool TechCardEditor::eventFilter(QObject* watched, QEvent* event)
{
    auto* list = qobject_cast<ListViewControl*>(watched);
    if (list && (list == m_ingredients || list == m_outputs)) {
        if (event->type() == QEvent::Resize)
            fitListColumns();
        if (event->type() == QEvent::KeyPress) {
            auto* key = static_cast<QKeyEvent*>(event);
            if (handleListKey(list, key))
                return true;
        } else if (event->type() == QEvent::KeyRelease) {
            const int k = static_cast<QKeyEvent*>(event)->key();
            if (k == Qt::Key_Up || k == Qt::Key_Down)
                showListStatus(list);
        }
        return CardEditorBase::eventFilter(watched, event);
    }
    if (watched == m_baseWeight) {
        if (event->type() == QEvent::FocusIn) {
            QMetaObject::invokeMethod(m_baseWeight, &QLineEdit::selectAll, Qt::QueuedConnection);
        } else if (event->type() == QEvent::FocusOut) {
            const auto reason = static_cast<QFocusEvent*>(event)->reason();
            if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason)
                baseWeightLeft();
        } else if (event->type() == QEvent::KeyPress) {
            auto* key = static_cast<QKeyEvent*>(event);
            if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) &&
                (key->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
                if (m_composition->count() > 0)
                    m_composition->focusBox(0);
                else
                    m_ok->setFocus();
                return true;
            }
        }
    }
    if (event->type() == QEvent::MouseButtonDblClick && m_panel) {
        for (int i = 0; i < m_panel->fieldCount(); ++i)
            if (QPlainTextEdit* note = m_panel->note(i); note && note->viewport() == watched) {
                editTechnology(i);
                return true;
            }
    }
    return CardEditorBase::eventFilter(watched, event);
}
