// The tech card editor's making: its fields, composition boxes, lists, toolbar and buttons, and the
// layout that follows the window's size. Its loading, saving and closing, row commands and keys live in
// the TechCardEditor*.cpp files beside it.
#include "cards/TechCardEditor.h"

#include "data/common/StoredWindowNames.h"

#include "logic/cards/CardLayout.h"
#include "cards/CompositionPanel.h"
#include "cards/TechCardEditorHelpers.h"
#include "cards/TechnologyTextEditor.h"
#include "data/common/AppState.h"
#include "nutrition/CardNutrients.h"
#include "nutrition/SeasonalLosses.h"
#include "platform/controls/ComboBoxControl.h"
#include "platform/controls/ListViewControl.h"
#include "platform/controls/SaveKeys.h"
#include "platform/controls/ScreenFit.h"
#include "platform/core/Messages.h"
#include "platform/core/ToolbarIcons.h"
#include "platform/core/Twips.h"
#include "dialogs/FieldPanel.h"
#include "dialogs/RecordDialogEntry.h"

#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMenu>
#include <QPushButton>
#include <QScrollBar>
#include <QShortcut>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <QHBoxLayout>

using namespace tech_card_editor;

namespace {

const QVector<int> IngredientShares = {0, 13, 2, 5, 5, 0, 0};
const QVector<int> IngredientMinimums = {0, 500, 2000, 1000, 1000, 0, 0};
const QVector<int> OutputShares = {0, 2, 4, 0};
const QVector<int> OutputMinimums = {0, 1000, 800, 0};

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
    // "Нет" at closing and "Вернуть карту" go back to this until the next save; a new card or a copy is
    // not stored yet.
    if (m_state.cardId > 0 && !m_state.copyMark) {
        m_saved = TakeCardSnapshot(m_state.cardId);
        m_recountsAtSaved = CardCompositionRecounts(m_state.cardId);
    }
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
        {QStringLiteral("keyAdd"), QStringLiteral("&Новая"), QStringLiteral("Новая запись: строка в активный список (Alt+Н; Insert – строка ингредиента, в выходах – выхода)"), "list-add",
         QStyle::SP_FileIcon},
        {QStringLiteral("keyEdit"), QStringLiteral("Из&менить"), QStringLiteral("Изменить выделенную строку (Alt+М; Enter)"), "document-properties",
         QStyle::SP_FileDialogDetailedView},
        {QStringLiteral("keyCopy"), QStringLiteral("&Копия"), QStringLiteral("Копировать выделенную строку (Alt+К; F9)"), "edit-copy",
         QStyle::SP_FileLinkIcon},
        {QStringLiteral("keyDel"), QStringLiteral("&Удалить"), QStringLiteral("Удалить выделенные строки (Alt+У; Delete)"), "edit-delete",
         QStyle::SP_TrashIcon},
        {},
        {QStringLiteral("keyMemo"), QStringLiteral("&Текст"),
         QStringLiteral("Изменить текст поля, в котором стоит курсор (технология, описание), в отдельном окне (Alt+Т)"), "accessories-text-editor",
         QStyle::SP_FileDialogContentsView},
        {},
        {QStringLiteral("keyRevert"), QStringLiteral("&Вернуть"), QStringLiteral("Вернуть карту к виду при последнем сохранении или при открытии окна (строки тоже) (Alt+В)"),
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
        // A button shows its word with the letter marked, and Alt with that letter presses it.
        a->setIconText(button.word);
        a->setObjectName(button.key);
        a->setToolTip(button.toolTip);
        if (button.key == QLatin1String("keyPrint"))
            if (auto* tool = qobject_cast<QToolButton*>(m_toolbar->widgetForAction(a)))
                tool->setToolButtonStyle(Qt::ToolButtonIconOnly);
        const QString key = button.key;
        connect(a, &QAction::triggered, this, [this, key] { runToolbarCommand(key); });
    }
    for (QWidget* w : m_toolbar->findChildren<QWidget*>())
        w->setFocusPolicy(Qt::NoFocus);
    // The card is printed as the list prints it, when a print is installed.
    if (QAction* print = toolAction(QStringLiteral("keyPrint")))
        print->setEnabled(bool(techCardPrintHook()));
    GivePrintKey(toolAction(QStringLiteral("keyPrint")));

    m_okFrame = new QWidget(this);
    m_ok = new QPushButton(QStringLiteral("Сохранить карту"), m_okFrame);
    m_ok->setObjectName(QStringLiteral("Ok"));
    m_ok->setAutoDefault(false);
    connect(m_ok, &QPushButton::clicked, this, [this] { saveAndClose(); });
    // On a screen too small for the card its «Сохранить карту» stays in view.
    ScreenFit::keepInView(m_okFrame);

    m_baseFrame = new QWidget(this);
    m_baseWeightLabel = new QLabel(QStringLiteral("Химический состав на:"), m_baseFrame);
    m_baseWeight = new QLineEdit(QStringLiteral("100"), m_baseFrame);
    m_baseWeight->setObjectName(QStringLiteral("Text4"));
    m_baseWeight->setFixedWidth(Twips::toPixelsX(765));
    m_recalculate = new QPushButton(QStringLiteral("Пересчитать"), m_baseFrame);
    m_recalculate->setObjectName(QStringLiteral("cmdCallc"));
    m_recalculate->setAutoDefault(false);
    m_baseWeight->installEventFilter(this);
    connect(m_recalculate, &QPushButton::clicked, this, [this] { recalculateOnRequest(); });
    connect(m_baseWeight, &QLineEdit::textChanged, this, [this] {
        if (!m_loading && m_baseWeight->text() != m_baseWeight->property("tag").toString())
            MarkChanged();
    });

    m_panel = new FieldPanel(this);
    m_panel->setObjectName(QStringLiteral("Frame1"));
    m_composition = new CompositionPanel(BaseWeightCaption.arg(100), composition_layout::CardRowsPerPage, this);
    m_composition->setObjectName(QStringLiteral("Frame3"));
    m_loss = new CompositionPanel(QStringLiteral("Потери при тепловой обработке, %:"), composition_layout::CardRowsPerPage, this);
    m_loss->setBoxNames(QStringLiteral("Потери: %1, %"));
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
        connect(a, &QAction::triggered, this, [this, k] { runToolbarCommand(k); });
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
                addListRow(list);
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
    // Each list is one key away from wherever the focus stands (a new card's list lies past every
    // composition box): its caption names the key, and is marked while its list has the focus.
    m_ingredientsCaption = new QLabel(QStringLiteral("&Ингредиенты (Alt+И; Insert в любом месте карты – новый ингредиент):"), this);
    m_ingredientsCaption->setObjectName(QStringLiteral("ingredientsCaption"));
    m_ingredientsCaption->setBuddy(m_ingredients);
    m_outputsCaption = new QLabel(QStringLiteral("В&ыходы блюда (Alt+Ы; Insert в этом списке – новый выход):"), this);
    m_outputsCaption->setObjectName(QStringLiteral("outputsCaption"));
    m_outputsCaption->setBuddy(m_outputs);
    // Insert adds a line wherever the focus stands in the card: to the outputs from their list, else to
    // the ingredients.
    auto* insert = new QShortcut(QKeySequence(Qt::Key_Insert), this);
    connect(insert, &QShortcut::activated, this,
            [this] { addListRow(focusWidget() == m_outputs ? m_outputs : m_ingredients); });
    auto* ingredientColumn = new QVBoxLayout;
    ingredientColumn->addWidget(m_ingredientsCaption);
    ingredientColumn->addLayout(grossRow);
    ingredientColumn->addWidget(m_ingredients, 1);
    auto* outputColumn = new QVBoxLayout;
    outputColumn->addWidget(m_outputsCaption);
    outputColumn->addWidget(m_outputs, 1);
    auto* lists = new QHBoxLayout;
    lists->addLayout(ingredientColumn, 1);
    lists->addLayout(outputColumn, 1);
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

