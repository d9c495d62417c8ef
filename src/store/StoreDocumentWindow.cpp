#include "store/StoreDocumentWindow.h"

#include "platform/controls/SaveKeys.h"
#include "data/common/AppState.h"
#include "data/common/DbAccess.h"
#include "platform/controls/ArrangedLayout.h"
#include "platform/controls/ComboBoxControl.h"
#include "platform/controls/ListViewControl.h"
#include "platform/controls/ScreenFit.h"
#include "platform/controls/ToolBarRows.h"
#include "platform/core/Messages.h"
#include "platform/core/Settings.h"
#include "platform/core/Twips.h"
#include "platform/db/JetValue.h"
#include "platform/db/UnfinishedAction.h"
#include "dialogs/FieldPanel.h"
#include "logic/stock/StoreDocumentHooks.h"
#include "logic/stock/StoreDocumentLayout.h"
#include "store/StoreHeaderForm.h"

#include <QFrame>
#include <QHeaderView>
#include <QKeyEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShortcut>
#include <QTimer>
#include <QToolBar>

namespace {

// The lines a document's editor keeps in view, however narrow or low its room.
constexpr int kLeastLines = 5;

QRect pixels(const TwipRect& r)
{
    return QRect(Twips::toPixelsX(r.left), Twips::toPixelsY(r.top), Twips::toPixelsX(r.width), Twips::toPixelsY(r.height));
}

struct ToolbarButton {
    const char* key;
    const char* text;      // on the button
    const char* tooltip;   // with its key
};

// The line commands, then the day menu's costing: its basis list and the repricing switch on a row of
// their own under them.
const ToolbarButton kButtons[] = {
    {"keyAdd", "Новая строка", "Новая строка (Insert)"},
    {"keyEdit", "Изменить (открыть)", "Изменить (открыть) (Enter)"},
    {"keyCopy", "Копировать строку", "Копировать строку (F9)"},
    {"keyDel", "Удалить строку", "Удалить строку (Delete)"},
    {"keyAllDay", "Удалить все строки", "Удалить все строки"},
    {"keyExpired", "Списать просроченные", "Списать продукты с истекшим сроком реализации на дату документа"},
    {nullptr, nullptr, nullptr},
    {"keyUp", "Вверх", "Переместить строку вверх"},
    {"keyDown", "Вниз", "Переместить строку вниз"},
    {nullptr, nullptr, nullptr},
    {"keyPrint", "Печать", "Печать"},
};
const ToolbarButton kCostSwitch = {"keyUpdateSumma", "Пересчитывать стоимость меню на дату документа",
                                   "Пересчитывать стоимость меню на дату документа"};

}  // namespace

StoreDocumentWindow::StoreDocumentWindow(QWidget* parent) : QDialog(parent)
{
    setAttribute(Qt::WA_DeleteOnClose, false);
    AppState& app = appState();
    m_state.code = app.windowCode;
    m_kind = storeKind(m_state.code);
    buildWindow();
    // Ctrl+Enter is OK wherever the focus stands: on the lines, in a field, on a button.
    InstallSaveKeys(this, [this] { okCommand(); });
    if (!m_kind || !currentDatabase())
        return;
    m_loaded = loadDocument();
    m_loading = false;
    if (m_loaded)
        ref();
}

StoreDocumentWindow::~StoreDocumentWindow()
{
    // A new document never kept by OK goes with the window.
    endHoldingNewDocument(false);
}

void StoreDocumentWindow::buildWindow()
{
    // The design's size is the least the editor does with; it opens larger, so that the lines and their
    // columns can be read, and may be resized and maximised.
    buildToolbar();
    // The bars go on in rows rather than hide a command behind their "››", so the window may be narrower
    // than they are: on a small screen it opens within the screen, its lines in view, nothing to scroll
    // sideways.
    m_toolbarRows = new ToolBarRows(m_toolbar);
    m_costRows = new ToolBarRows(m_costBar);
    for (ToolBarRows* rows : {m_toolbarRows, m_costRows})
        connect(rows, &ToolBarRows::rowsChanged, this, [this] { applyLayout(); });
    const int toolbarWidth = std::max(m_toolbar->sizeHint().width(), m_costBar->sizeHint().width() + Twips::toPixelsX(240));
    const QSize opening = QSize(Twips::toPixelsX(15000), Twips::toPixelsY(9000)).expandedTo(QSize(toolbarWidth, 0));
    m_least = QSize(Twips::toPixelsX(8400), Twips::toPixelsY(4800));
    m_arranged = new ArrangedLayout(this, opening, m_least);
    resize(opening);
    m_frame = new QFrame(this);
    m_frame->setFrameShape(QFrame::StyledPanel);
    // On a screen too low for the editor its form scrolls (see ScreenFit): the form's size, not the
    // window's, places the controls then.
    m_frame->installEventFilter(this);
    m_panel = new FieldPanel(m_frame);
    m_list = new ListViewControl(m_frame);
    m_list->setMultiSelect(true);
    m_list->installEventFilter(this);
    m_total = new QLabel(m_frame);
    m_commentFrame = new QFrame(m_frame);
    m_commentLabel = new QLabel(QStringLiteral("Комментарий:"), m_commentFrame);
    m_commentLabel->setGeometry(0, Twips::toPixelsY(120), Twips::toPixelsX(1095), Twips::toPixelsY(255));
    m_commentLabel->resize(std::max(m_commentLabel->width(), m_commentLabel->sizeHint().width()), m_commentLabel->height());
    m_comment = new QLineEdit(m_commentFrame);
    m_buttons = new QFrame(m_frame);
    m_ok = new QPushButton(QStringLiteral("OK"), m_buttons);
    m_cancel = new QPushButton(QStringLiteral("Отмена"), m_buttons);
    m_print = new QPushButton(QStringLiteral("Печать"), m_buttons);
    m_print->setEnabled(bool(storeDocumentHooks().printDocument));
    // No button is pressed by Enter or Space typed into a field.
    m_ok->setAutoDefault(false);
    m_cancel->setAutoDefault(false);
    m_print->setAutoDefault(false);
    // "Отмена" takes no focus from a click: a value a field would refuse is not checked on the way to it,
    // so cancelling never has to get past a refusal.
    m_cancel->setFocusPolicy(Qt::TabFocus);
    const int h = Twips::toPixelsY(LayoutButtonsHeight);
    m_ok->setGeometry(0, 0, Twips::toPixelsX(LayoutButtonWidth), h);
    m_cancel->setGeometry(Twips::toPixelsX(LayoutButtonPitch), 0, Twips::toPixelsX(LayoutButtonWidth), h);
    m_print->setGeometry(Twips::toPixelsX(2 * LayoutButtonPitch), 0, Twips::toPixelsX(LayoutButtonWidth), h);
    // OK, Отмена and Печать end the document: on a screen too small for the editor they stand under its
    // scrolling form, in view.
    const QPoint farthest = m_ok->geometry().united(m_cancel->geometry()).united(m_print->geometry()).bottomRight();
    m_buttons->setMinimumSize(farthest.x() + 1, farthest.y() + 1);
    ScreenFit::keepInView(m_buttons);
    m_form = std::make_unique<StoreHeaderForm>(m_panel, m_comment);

    // Insert adds a line wherever the focus stands in the document, on its lines or in its header.
    auto* insert = new QShortcut(QKeySequence(Qt::Key_Insert), this);
    connect(insert, &QShortcut::activated, this, [this] { addLine(); });
    connect(m_ok, &QPushButton::clicked, this, [this] { okCommand(); });
    connect(m_print, &QPushButton::clicked, this, [this] { printDocument(); });
    connect(m_cancel, &QPushButton::clicked, this, [this] { cancelCommand(); });
    connect(m_comment, &QLineEdit::textChanged, this, [this] {
        if (!m_loading && m_comment->text() != m_comment->property("tag").toString())
            markChanged();
    });
    connect(m_panel, &FieldPanel::textChanged, this, [this](int f) { onTextChanged(f); });
    connect(m_panel, &FieldPanel::comboClicked, this, [this](int f) { onFieldChanged(f); });
    connect(m_panel, &FieldPanel::comboTyped, this, [this](int f) { onFieldChanged(f); });
    connect(m_panel, &FieldPanel::checkClicked, this, [this](int f) { onFieldChanged(f); });
    connect(m_panel, &FieldPanel::dateChanged, this, [this](int f) { onFieldChanged(f); });
    connect(m_list, &ListViewControl::rowActivated, this, [this](int) {
        if (!saveFirst())
            return;
        if (m_list->rowCount() > 0)
            editSelectedLine(false);
        else
            addLine();
    });
}

void StoreDocumentWindow::buildToolbar()
{
    m_toolbar = new QToolBar(this);
    m_toolbar->setGeometry(0, 0, Twips::toPixelsX(10815), Twips::toPixelsY(LayoutToolbarHeight));
    const auto add = [this](QToolBar* bar, const ToolbarButton& b) {
        const QString key = QString::fromLatin1(b.key);
        QAction* a = bar->addAction(QString::fromUtf8(b.text));
        a->setObjectName(key);
        a->setToolTip(QString::fromUtf8(b.tooltip));
        m_actions.insert(key, a);
        connect(a, &QAction::triggered, this, [this, key] { runToolbar(key); });
    };
    for (const ToolbarButton& b : kButtons) {
        if (!b.key)
            m_toolbar->addSeparator();
        else
            add(m_toolbar, b);
    }
    // The toolbar's "Печать" prints as the button does (for the day menu, whose window has no button,
    // after a question), when printing is wired.
    m_actions.value(QStringLiteral("keyPrint"))->setEnabled(bool(storeDocumentHooks().printDocument));
    GivePrintKey(m_actions.value(QStringLiteral("keyPrint")));
    m_costBar = new QToolBar(this);
    m_costMethod = new ComboBoxControl(m_costBar);
    m_costMethod->setMinimumWidth(Twips::toPixelsX(3615));
    m_costMethod->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    m_costMethodAction = m_costBar->addWidget(m_costMethod);
    m_costMethodAction->setVisible(false);
    add(m_costBar, kCostSwitch);
    m_actions.value(QStringLiteral("keyUpdateSumma"))->setCheckable(true);
    m_menuType = new ComboBoxControl(m_costBar);
    m_menuType->setObjectName(QStringLiteral("menuType"));
    m_menuType->setToolTip(QStringLiteral("Тип меню"));
    m_menuType->setMinimumWidth(Twips::toPixelsX(2500));
    m_menuType->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    m_menuTypeLabelAction = m_costBar->addWidget(new QLabel(QStringLiteral(" Тип меню: "), m_costBar));
    m_menuTypeLabelAction->setVisible(false);
    m_menuTypeAction = m_costBar->addWidget(m_menuType);
    m_menuTypeAction->setVisible(false);
    connect(m_menuType, qOverload<int>(&QComboBox::currentIndexChanged), this, [this](int) {
        if (!m_loading && m_state.code == StoreKindDayMenu)
            RegroupDayMenu();
    });
    connect(m_costMethod, qOverload<int>(&QComboBox::currentIndexChanged), this, [this](int) {
        if (m_loading || m_state.code != StoreKindDayMenu)
            return;
        storeCostBasis();
        refillDayMenuColumns();
        ref();
        applyLayout();
    });
}

void StoreDocumentWindow::applyLayout()
{
    // The window itself, or the form that scrolls in it on a screen too low for it.
    const QWidget* form = m_frame->parentWidget() ? m_frame->parentWidget() : this;
    const int formWidth = form->width();
    StoreDocumentLayoutInput in;
    in.width = Twips::fromPixelsX(formWidth);
    in.height = Twips::fromPixelsY(form->height());
    // The commands in as many rows as the width needs, the day menu's costing row likewise over the band
    // above the header.
    m_toolbar->move(0, 0);
    const int toolRows = m_toolbarRows ? m_toolbarRows->arrange(formWidth) : m_toolbar->height();
    in.toolbarHeight = std::max(LayoutToolbarHeight, Twips::fromPixelsY(toolRows));
    const int headerLeft = Twips::toPixelsX(120);
    int costRows = 0;
    if (m_state.code == StoreKindDayMenu && m_costRows) {
        costRows = m_costRows->arrange(formWidth - headerLeft);
        in.headerTop = std::max(in.headerTop, Twips::fromPixelsY(costRows) + 60);
    }
    in.headerHeight = m_panel->geometry().frameHeight > 0 ? m_panel->geometry().frameHeight : 735;
    in.foodNorms = m_state.code == StoreKindFoodNorms;
    // Only a day menu has its costing row above the header; the other documents begin under the toolbar.
    if (m_state.code != StoreKindDayMenu)
        in.headerTop = 0;
    in.columns = m_columns;
    const StoreDocumentLayout l = ComputeStoreDocumentLayout(in);
    m_frame->setGeometry(pixels(l.frame));
    m_panel->move(pixels(l.header).topLeft());
    m_list->setGeometry(pixels(l.list));
    for (int k = 0; k < int(l.columnWidths.size()); ++k)
        m_list->setColumnWidthTwips(k + 1, l.columnWidths[k]);
    // The total keeps to the right edge however long its text is.
    m_total->adjustSize();
    const QRect total = pixels(l.total);
    m_total->move(std::max(0, total.right() + 1 - m_total->width()), total.top());
    m_commentFrame->setGeometry(pixels(l.commentFrame));
    QRect comment = pixels(l.comment);
    comment.setLeft(std::max(comment.left(), m_commentLabel->geometry().right() + 4));
    m_comment->setGeometry(comment);
    // The day menu's costing rows stand in the band between the toolbar and the header.
    const QRect header = pixels(l.header).translated(m_frame->pos());
    m_costBar->setVisible(m_state.code == StoreKindDayMenu);
    if (m_state.code == StoreKindDayMenu) {
        const int costHeight = costRows > 0 ? costRows : m_costBar->sizeHint().height();
        m_costBar->move(header.left(), std::max(toolRows + 1, header.top() - costHeight));
        if (m_costRows)
            m_costRows->arrange(formWidth - header.left());
        else
            m_costBar->resize(formWidth - header.left(), costHeight);
        for (QToolBar* row : m_costRows ? m_costRows->shownRows() : QList<QToolBar*>{m_costBar})
            row->raise();
    }
    // (Taken under the form on a small screen, they keep the place they were given there.)
    if (m_buttons->parentWidget() == m_frame)
        m_buttons->setGeometry(pixels(l.buttons));
    // A document is worked on its lines: several of them stay in view under the rows the width gave its
    // commands and its header; the form grows for them (and scrolls on a screen too low for it).
    if (m_arranged) {
        const int row = m_list->topLevelItemCount() > 0 ? m_list->sizeHintForRow(0) : m_list->fontMetrics().height() + 4;
        const int wanted = m_list->header()->sizeHint().height() + kLeastLines * row + 2 * m_list->frameWidth()
            + m_list->horizontalScrollBar()->sizeHint().height();
        const int lacking = wanted - m_list->height();
        const int least = lacking > 0 ? form->height() + lacking : std::min(m_arranged->minimumSize().height(), form->height() + lacking);
        m_arranged->setLeast(QSize(m_least.width(), std::max(m_least.height(), least)));
    }
}

void StoreDocumentWindow::scrollToLines()
{
    for (QWidget* w = m_frame->parentWidget(); w && w != this; w = w->parentWidget())
        if (auto* scroll = qobject_cast<QScrollArea*>(w)) {
            // (The view's own "ensure visible" would bring only the current line into view.)
            const QRect lines(m_list->mapTo(scroll->widget(), QPoint()), m_list->size());
            QScrollBar* bar = scroll->verticalScrollBar();
            const int shownBottom = bar->value() + scroll->viewport()->height() - 1;
            if (lines.bottom() > shownBottom)
                bar->setValue(std::min(lines.top(), bar->value() + lines.bottom() - shownBottom));
            // Done once the lines stand whole in view; the user scrolls on from there.
            const QRect inView(m_list->mapTo(scroll->viewport(), QPoint()), m_list->size());
            if (scroll->viewport()->rect().contains(inView) && m_list->height() > m_list->header()->height())
                m_scrollToLines = false;
            return;
        }
}

void StoreDocumentWindow::resizeEvent(QResizeEvent* event)
{
    QDialog::resizeEvent(event);
    applyLayout();
}

void StoreDocumentWindow::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    applyLayout();
    // A new document is typed from its header on: its first field that takes input has the focus.
    if (m_openedNew && !m_headerFocused) {
        m_headerFocused = true;
        for (int f = 0; f < m_panel->fieldCount(); ++f) {
            QWidget* w = m_panel->control(f);
            if (!w || !w->isEnabled() || w->isHidden() || qobject_cast<QLabel*>(w) || w->focusPolicy() == Qt::NoFocus)
                continue;
            if (auto* text = qobject_cast<QLineEdit*>(w); text && text->isReadOnly())
                continue;
            w->setFocus(Qt::OtherFocusReason);
            if (auto* text = qobject_cast<QLineEdit*>(w))
                text->selectAll();
            break;
        }
    }
    // A day menu just filled from the plan-menu, or a stored one opened again (an issued one among them,
    // whose header takes nothing), is worked from its lines: the first dish is current, so Enter opens
    // it for its portions.
    const bool filledJustNow = m_state.code == StoreKindDayMenu && m_state.unconfirmed;
    const bool storedDayMenu = m_state.code == StoreKindDayMenu && !m_openedNew && !m_state.isNew();
    if ((filledJustNow || storedDayMenu) && !m_headerFocused) {
        m_headerFocused = true;
        if (m_list->rowCount() > 0 && m_list->currentRow() < 1)
            m_list->setCurrentRow(1);
        m_list->setFocus(Qt::OtherFocusReason);
        // On a screen too low for the whole form, it opens scrolled to its lines (once the form has grown
        // for them).
        m_scrollToLines = true;
        QTimer::singleShot(0, this, [this] { scrollToLines(); });
    }
    // The hint belongs to a day menu just made here (a new one, a copy or one filled from the
    // plan-menu), never to a stored one opened again.
    if (m_state.code == StoreKindDayMenu && !m_hintConsidered && (m_openedNew || filledJustNow)) {
        m_hintConsidered = true;
        // The hint speaks of the dish lines: an empty day menu, which the user fills by hand, has none to name.
        const bool hasLines =
            m_state.dayMenuId > 0 && DbRecordCount(QStringLiteral("select id from day_menu_point where id_day_menu=?"), {m_state.dayMenuId}) > 0;
        const QString vopr = GetSetting(QStringLiteral("User"), QStringLiteral("vopr"));
        const std::optional<double> n = db::JetValue::textToNumber(vopr);
        if (hasLines && (vopr.isEmpty() || !n || *n == 1)) {
            QTimer::singleShot(0, this, [] {
                const bool again = Messages::show(
                                       QStringLiteral("Меню на день создано. Вам необходимо ввести количество порций по каждому "
                                                      "типу довольствующихся, для этого дважды щелкните по строке с "
                                                      "наименованием блюда (или выберите ее стрелками и нажмите Enter) и "
                                                      "заполните количество. Показывать это сообщение в "
                                                      "дальнейшем?"),
                                       MsgIcon::Question, MsgButtons::YesNo) == MsgAnswer::Yes;
                SaveSetting(QStringLiteral("User"), QStringLiteral("vopr"), again ? QStringLiteral("1") : QStringLiteral("0"));
            });
        }
    }
}

void StoreDocumentWindow::keyPressEvent(QKeyEvent* event)
{
    if (m_comment->hasFocus()) {
        QDialog::keyPressEvent(event);
        return;
    }
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    if (enter && event->modifiers() == Qt::NoModifier) {
        const int f = m_panel->fieldOf(focusWidget());
        if (f >= 0) {
            focusNextChild();
            return;
        }
        return;
    }
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        reject();
        return;
    }
    QDialog::keyPressEvent(event);
}

bool StoreDocumentWindow::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_frame && event->type() == QEvent::ParentChange && m_frame->parentWidget() != this)
        m_frame->parentWidget()->installEventFilter(this);
    else if (m_frame && watched == m_frame->parentWidget() && watched != this && event->type() == QEvent::Resize) {
        applyLayout();
        if (m_scrollToLines)
            QTimer::singleShot(0, this, [this] { scrollToLines(); });
    }
    if (watched == m_list && event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (key->modifiers() != Qt::NoModifier)
            return false;
        const bool deleteShown = m_actions.value(QStringLiteral("keyDel"))->isVisible();
        switch (key->key()) {
        case Qt::Key_Return:
        case Qt::Key_Enter:
            if (deleteShown)
                editSelectedLine(false);
            return true;
        case Qt::Key_F9:
            if (deleteShown)
                editSelectedLine(true);
            return true;
        case Qt::Key_Delete:
            if (deleteShown)
                deleteSelected();
            return true;
        default:
            return false;
        }
    }
    return QDialog::eventFilter(watched, event);
}

bool OpenStoreDocumentEditor(QWidget* parent)
{
    AppState& app = appState();
    StoreDocumentWindow window(parent);
    if (!window.loaded())
        return false;
    // An expense that another window creates is written at once and never shown.
    if (!(app.windowCode == StoreKindExpense && app.expenseDocCreated))
        window.exec();
    return app.dialogResult;
}
