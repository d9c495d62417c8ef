#include "store/StoreDocumentWindow.h"

#include "platform/controls/SaveKeys.h"

#include "data/common/Transactions.h"
#include "data/common/ActionLog.h"
#include "data/common/AppState.h"
#include "data/common/DbAccess.h"
#include "data/common/DocumentNumbering.h"
#include "data/common/ListCatalogue.h"
#include "data/common/MenuTypeSeasons.h"
#include "data/common/WindowCodes.h"
#include "data/common/WindowRouter.h"
#include "platform/controls/ArrangedLayout.h"
#include "platform/controls/ComboBoxControl.h"
#include "platform/controls/ListViewControl.h"
#include "platform/core/Messages.h"
#include "platform/core/Settings.h"
#include "platform/core/Twips.h"
#include "platform/db/Database.h"
#include "platform/db/JetValue.h"
#include "platform/db/PlainNumberText.h"
#include "dialogs/FieldPanel.h"
#include "dialogs/RecordDialogEntry.h"
#include "logic/planning/EaterTypeSeasons.h"
#include "logic/stock/DocumentCopy.h"
#include "logic/stock/DocumentTotal.h"
#include "logic/stock/ExpiredWriteOff.h"
#include "logic/stock/HeaderForm.h"
#include "logic/stock/HeaderWriter.h"
#include "logic/stock/LineOperations.h"
#include "logic/stock/OkCommand.h"
#include "logic/stock/StoreDocumentHooks.h"
#include "logic/stock/StoreDocumentLayout.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>

// The header fields of the window as the header writing reads them.
class StoreHeaderForm : public HeaderForm {
public:
    StoreHeaderForm(FieldPanel* panel, QLineEdit* comment) : m_panel(panel), m_comment(comment) {}

    QString text(int f) const override { return m_panel->text(f); }
    void setText(int f, const QString& t) override
    {
        if (ComboBoxControl* c = m_panel->combo(f)) {
            c->setCurrentIndex(-1);
            c->setEditText(t);
            return;
        }
        m_panel->setText(f, t);
    }
    QVariant chosenKey(int f) const override
    {
        ComboBoxControl* c = m_panel->combo(f);
        if (!c || c->currentIndex() < 0)
            return QVariant();
        return c->itemKey(c->currentIndex());
    }
    bool chooseTypedItem(int f) override
    {
        ComboBoxControl* c = m_panel->combo(f);
        if (!c)
            return false;
        const QString typed = c->currentText().trimmed();
        for (int i = 0; i < c->count(); ++i)
            if (c->itemText(i).compare(typed, Qt::CaseInsensitive) == 0) {
                c->setCurrentIndex(i);
                return true;
            }
        c->setEditText(QString());
        return false;
    }
    QStringList items(int f) const override
    {
        QStringList all;
        if (ComboBoxControl* c = m_panel->combo(f))
            for (int i = 0; i < c->count(); ++i)
                all << c->itemText(i);
        return all;
    }
    int chosenIndex(int f) const override
    {
        ComboBoxControl* c = m_panel->combo(f);
        if (!c)
            return -1;
        // A typed text that differs from the chosen item's is a new name, not a choice.
        if (c->currentIndex() >= 0 && c->isEditable() && c->currentText() != c->itemText(c->currentIndex()))
            return -1;
        return c->currentIndex();
    }
    void insertFirstItem(int f, const QString& t) override
    {
        if (ComboBoxControl* c = m_panel->combo(f))
            c->insertItem(0, t);
    }
    void replaceItem(int f, int index, const QString& t) override
    {
        if (ComboBoxControl* c = m_panel->combo(f))
            c->setItemText(index, t);
    }
    void choose(int f, int index) override
    {
        if (ComboBoxControl* c = m_panel->combo(f))
            c->setCurrentIndex(index);
    }
    bool checked(int f) const override
    {
        QCheckBox* b = m_panel->checkBox(f);
        return b && b->isChecked();
    }
    QDateTime dateTime(int f) const override
    {
        DateField* d = m_panel->dateField(f);
        return d ? d->value() : QDateTime();
    }
    QString memoKeys(int f) const override { return m_panel->tag(f); }
    QString comment() const override { return m_comment ? m_comment->text() : QString(); }
    void focus(int f) override
    {
        if (QWidget* w = m_panel->control(f))
            w->setFocus();
    }

private:
    FieldPanel* m_panel;
    QLineEdit* m_comment;
};

namespace {

QRect pixels(const TwipRect& r)
{
    return QRect(Twips::toPixelsX(r.left), Twips::toPixelsY(r.top), Twips::toPixelsX(r.width), Twips::toPixelsY(r.height));
}

QString cellText(const QVariant& value)
{
    if (!value.isValid() || value.isNull())
        return QStringLiteral(" ");
    QString text = db::JetValue::toText(value);
    text.replace(QLatin1Char('\r'), QLatin1Char(' ')).replace(QLatin1Char('\n'), QLatin1Char(' '));
    return text;
}

double number(const QString& text)
{
    return db::JetValue::textToNumber(text).value_or(0.0);
}

bool hasField(const std::vector<HeaderFieldDef>& fields, const QString& dbName)
{
    for (const HeaderFieldDef& f : fields)
        if (f.dbName == dbName)
            return true;
    return false;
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

// The content of one vitamin or mineral (by short name) in a dish's output, as the card's vitamin
// row per 100 g gives it, to 3 decimals, under `alias`.
QString dishVitaminColumn(const QString& shortName, const QString& alias)
{
    return QStringLiteral("round((select k.kol from card_vitamin as k, vitamin as v where k.id_card_recipes=c.id and "
                          "k.id_vitamin=v.id and v.shname=\"") +
           SqlEscape(shortName) + QStringLiteral("\")*output1/100,3) AS ") + alias;
}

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

StoreDocumentWindow::~StoreDocumentWindow() = default;

void StoreDocumentWindow::buildWindow()
{
    // The design's size is the least the editor does with; it opens larger, so that the lines and their
    // columns can be read, and may be resized and maximised.
    buildToolbar();
    // Never so narrow that the toolbar hides a command behind its "››".
    const int toolbarWidth = std::max(m_toolbar->sizeHint().width(), m_costBar->sizeHint().width() + Twips::toPixelsX(240));
    const QSize opening = QSize(Twips::toPixelsX(15000), Twips::toPixelsY(9000)).expandedTo(QSize(toolbarWidth, 0));
    new ArrangedLayout(this, opening, QSize(Twips::toPixelsX(10815), Twips::toPixelsY(5880)).expandedTo(QSize(toolbarWidth, 0)));
    resize(opening);
    m_frame = new QFrame(this);
    m_frame->setFrameShape(QFrame::StyledPanel);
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
    m_form = std::make_unique<StoreHeaderForm>(m_panel, m_comment);

    connect(m_ok, &QPushButton::clicked, this, [this] { okCommand(); });
    connect(m_print, &QPushButton::clicked, this, [this] { bPrint_Click(); });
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

bool StoreDocumentWindow::loadDocument()
{
    AppState& app = appState();
    db::Database& database = *currentDatabase();
    const long long recordId = app.currentRecordId;
    m_state.copyRecord = app.copyRecord;
    m_state.normsId = app.normsId;
    m_state.documentChanged = app.copyRecord || recordId < 1;
    m_openedNew = app.copyRecord || recordId < 1;
    m_state.expenseCreated = app.expenseDocCreated;
    m_state.typeMenuId = app.documentTypeMenuId;
    m_state.unconfirmed = app.documentJustMade && recordId > 0 && !app.copyRecord;
    app.documentJustMade = false;
    app.pendingCopy = false;
    app.dialogResult = false;
    if (m_state.code == StoreKindDayMenu)
        m_state.dayMenuId = recordId > 0 ? recordId : 0;
    else
        m_state.documentId = recordId > 0 ? recordId : 0;

    if (m_state.code != StoreKindFoodNorms) {
        try {
            database.execute(QStringLiteral("DELETE recipes.* from recipes where iscard=0 and iscomment=0 and not "
                                            "id_product in (select id from products)"));
        } catch (const std::exception&) {
        }
    }
    if (recordId >= 1 &&
        DbRecordCount(
            &database,
            QStringLiteral("select id from %1 where id=?").arg(m_kind->headerTable), {recordId}) == 0) {
        Messages::warning(QStringLiteral("Не найдена %1 запись. Обновите окно (F5), выделите другую строку.")
                              .arg(m_state.copyRecord ? QStringLiteral("копируемая") : QStringLiteral("редактируемая")));
        return false;
    }
    m_currency = currencyShortName();
    m_columns = m_kind->columns;
    for (LineColumnDef& c : m_columns)
        if (c.caption.contains(QLatin1String("%1")))
            c.caption = c.caption.arg(m_currency);
    if (m_state.code == StoreKindDayMenu) {
        if (recordId > 0) {
            m_typeMenuStatus = int(number(
                DbLookupValue(QStringLiteral("select t.status from type_menu as t,day_menu as d where d.id_type_menu=t.id and "
                                             "d.id=?;"),
                              QStringLiteral("status"), {recordId})
                    .toString()));
            m_state.typeMenuId = static_cast<long long>(number(
                DbLookupValue(QStringLiteral("select * from day_menu where id=?"), QStringLiteral("id_type_menu"),
                              {recordId})
                    .toString()));
        } else {
            m_typeMenuStatus = app.typeMenuStatus;
        }
        FillList(*m_costMethod, ListPriceBasisWithCards);
        const int stored = int(number(
            DbLookupValue(QStringLiteral("select * from day_menu  where id=?;"), QStringLiteral("filtr"), {recordId}).toString()));
        m_costMethod->setCurrentIndex(stored >= 0 && stored < m_costMethod->count() ? stored : 0);
        m_costMethodAction->setVisible(true);
        FillList(*m_menuType, ListMenuTypes);
        m_menuTypeIndex = m_menuType->findKey(int(m_state.typeMenuId));
        m_menuType->setCurrentIndex(m_menuTypeIndex);
        m_menuTypeLabelAction->setVisible(true);
        m_menuTypeAction->setVisible(true);
        // The costing row now holds the cost basis and the menu type with their names: the editor is
        // never so narrow that the menu type hides behind the row's "››".
        const int costRow = m_costBar->sizeHint().width() + Twips::toPixelsX(480);
        if (minimumWidth() < costRow) {
            setMinimumWidth(costRow);
            if (width() < costRow)
                resize(costRow, height());
        }
        refillDayMenuColumns();
    }
    m_list->clearColumns();
    for (const LineColumnDef& c : m_columns)
        m_list->addColumn(c.caption, c.alignment, 10);

    buildHeader();
    fillHeaderValues();
    applyCopyAndOffers();
    setCaption();
    // A day menu another window has just filled (dated today) may fall on a day off.
    if (m_state.code == StoreKindDayMenu && m_state.unconfirmed && m_form->dateTime(1).isValid()) {
        const QString dayOff = HeaderWriter::dayOffText(database, m_form->dateTime(1).date());
        if (!dayOff.isEmpty())
            Messages::warning(dayOff + QStringLiteral(" Проверьте дату меню на день."));
    }

    // Toolbar by kind.
    const bool dayMenu = m_state.code == StoreKindDayMenu;
    for (const char* key : {"keyUp", "keyDown", "keyUpdateSumma"})
        m_actions.value(QString::fromLatin1(key))->setVisible(dayMenu);
    // A write-off is filled with the stock expired at its own date.
    m_actions.value(QStringLiteral("keyExpired"))->setVisible(m_state.code == StoreKindWriteOff);
    // The stored total is priced at the document's date: the list shows the same unless the user asks
    // for today's prices.
    m_actions.value(QStringLiteral("keyUpdateSumma"))->setChecked(dayMenu);
    if (m_state.code == StoreKindExpense && m_state.documentId > 0 &&
        DbRecordCount(&database, QStringLiteral("select * from menutr where id_ex=?;"), {m_state.documentId}) > 0)
        for (const char* key : {"keyAdd", "keyCopy", "keyDel", "keyAllDay"})
            m_actions.value(QString::fromLatin1(key))->setVisible(false);
    if (m_state.code == StoreKindFoodNorms || dayMenu)
        m_print->hide();
    // Food norms print nothing.
    m_actions.value(QStringLiteral("keyPrint"))->setVisible(m_state.code != StoreKindFoodNorms);
    if (m_state.code == StoreKindFoodNorms) {
        m_commentFrame->hide();
        m_total->hide();
        m_ok->move(m_cancel->pos());
        m_cancel->move(m_print->pos());
        m_state.copyRecord = false;
    } else if (dayMenu) {
        m_cancel->move(Twips::toPixelsX(2640), 0);
        m_ok->move(Twips::toPixelsX(1320), 0);
    }
    if (m_state.code == StoreKindOrder && m_state.documentId > 0 && app.documentFromBasis)
        UpdateDocumentTotal(StoreKindOrder, m_state.documentId);
    if (m_state.code == StoreKindReceipt && m_state.documentId > 0 && app.documentFromBasis)
        UpdateDocumentTotal(StoreKindReceipt, m_state.documentId);
    if (m_state.code == StoreKindExpense && m_state.expenseCreated) {
        m_state.documentChanged = true;
        HeaderWriter::save(database, m_state, *m_form);
        app.currentDocumentId = m_state.documentId;
    }
    return true;
}

void StoreDocumentWindow::buildHeader()
{
    FieldDescriptors fields;
    for (const HeaderFieldDef& f : m_kind->fields)
        fields << Field(f.caption, 2, f.kind, f.dbName, f.kind == 1 ? f.limit : f.limit, f.readOnly ? 1 : 0, f.format, f.check);
    FieldPanelLayout layout;
    layout.labelWidth = 2000;
    layout.widthUnit = 3200;
    layout.columnPitch = 4590;
    layout.rowPitch = 360;
    layout.maxRows = 19;
    for (int i = 0; i < fields.size(); ++i)
        layout.labelLefts.insert(i, 130);
    m_panel->build(fields, layout);
    for (int i = 0; i < fields.size(); ++i)
        if (ComboBoxControl* c = m_panel->combo(i)) {
            FillList(*c, m_kind->fields[i].limit);
            c->setCurrentIndex(-1);
        }
}

QString StoreDocumentWindow::menuTypesText(const QString& keys) const
{
    QStringList lines;
    for (const QString& e : keys.split(QLatin1Char('/'), Qt::SkipEmptyParts)) {
        const int k = int(e.indexOf(QLatin1Char('*')));
        if (k < 0)
            continue;
        const QString menu =
            DbLookupValue(QStringLiteral("select *, ") + MenuTypeNameWithSeasonSql() +
                              QStringLiteral(" as ttname from type_menu where id = ?"),
                          QStringLiteral("ttname"), {e.left(k).toLongLong()})
                .toString();
        const QString day =
            DbLookupValue(QStringLiteral("select * from days where id = ?"), QStringLiteral("dname"), {e.mid(k + 1).toLongLong()})
                .toString();

        lines << menu + QStringLiteral(" (") + day + QLatin1Char(')');
    }
    return lines.join(QStringLiteral("\r\n"));
}

void StoreDocumentWindow::fillHeaderValues()
{
    AppState& app = appState();
    db::Database& database = *currentDatabase();
    const long long recordId = app.currentRecordId;
    std::unique_ptr<db::Recordset> rs;
    if (recordId > 0) {
        try {
            const StoreQuery header = headerQuery(m_state.code, recordId);
            rs = database.openRecordset(header.sql, db::RecordsetType::Snapshot, header.values);
        } catch (const std::exception&) {
        }
    }
    const bool stored = rs && !rs->eof();
    const bool expenseLocked =
        m_state.code == StoreKindExpense &&
        ((recordId > 0 && DbRecordCount(&database, QStringLiteral("select * from menutr where id_ex=?;"), {recordId}) > 0) ||
         (recordId < 1 && app.expenseDocCreated));
    const int titleField = m_state.code < KindTitleFieldCount ? kindTitleFieldIndex[m_state.code] : -1;
    for (int i = 0; i < int(m_kind->fields.size()); ++i) {
        const HeaderFieldDef& f = m_kind->fields[i];
        const QVariant v = stored && rs->hasField(f.dbName) ? rs->value(f.dbName) : QVariant();
        switch (f.kind) {
        case 1: {
            ComboBoxControl* c = m_panel->combo(i);
            m_panel->setTag(i, QStringLiteral("-1"));
            int index = -1;
            if (stored && m_state.code == StoreKindFoodNorms && i == 1)
                index = c->findText(v.toString());
            else if (stored && number(v.toString()) > 0)
                index = c->findKey(int(number(v.toString())));
            c->setCurrentIndex(index);
            if (index >= 0)
                m_panel->setTag(i, QString::number(index));
            break;
        }
        case 2:
            m_panel->checkBox(i)->setChecked(stored && number(v.toString()) != 0);
            m_panel->setTag(i, m_panel->checkBox(i)->isChecked() ? QStringLiteral("1") : QStringLiteral("0"));
            break;
        case 3:
        case 6: {
            DateField* d = m_panel->dateField(i);
            if (stored) {
                const std::optional<double> n = db::JetValue::toDateNumber(v);
                d->setValue(n ? db::JetValue::fromJetDate(*n) : QDateTime());
                m_panel->setTag(i, d->text());
            } else if (f.kind == 3) {
                const QDate day = app.expenseDocCreated && app.periodStart.isValid() ? app.periodStart : QDate::currentDate();
                d->setValue(QDateTime(day, QTime(0, 0), Qt::UTC));
            } else {
                d->setValue(QDateTime(QDate(1899, 12, 30), QTime::currentTime(), Qt::UTC));
            }
            d->setEnabled(!expenseLocked);
            break;
        }
        case 4:
            if (m_state.code == StoreKindDayMenu) {
                const QString keys = stored ? v.toString() : app.dayMenuTypeMenuIds;
                m_panel->setText(i, menuTypesText(keys));
                m_panel->setTag(i, keys);
            } else {
                m_panel->setText(i, stored ? v.toString() : QString());
                m_panel->setTag(i, m_panel->text(i));
            }
            break;
        default:
            if (m_state.code == StoreKindDayMenu && f.dbName == QLatin1String("st") && !stored)
                m_panel->setText(i, m_typeMenuStatus == 1 ? QStringLiteral("категориям блюд") : QStringLiteral("приемам пищи"));
            else
                m_panel->setText(i, stored ? cellText(v).trimmed() : QString());
            m_panel->setTag(i, m_panel->text(i));
            break;
        }
        if (i == titleField)
            m_titleText = m_panel->text(i);
    }
    // A new food norm takes the eater type and group of the list it was added from.
    if (m_state.code == StoreKindFoodNorms) {
        if (recordId > 0) {
            m_state.normGroupIndex = m_panel->combo(1)->currentIndex();
        } else {
            m_panel->combo(0)->selectKey(int(app.presetId2));
            const int g = m_panel->combo(1)->findText(app.presetText1, Qt::MatchCaseSensitive);
            if (g >= 0)
                m_panel->combo(1)->setCurrentIndex(g);
        }
        const long long eater = m_form->chosenKey(0).toLongLong();
        const QString group = m_panel->text(1).trimmed();
        if (eater > 0 && !group.isEmpty() && recordId < 1)
            m_panel->setText(2, db::JetValue::toText(DbLookupValue(QStringLiteral("select norm from norms where gname=? and id_type_eating=?"),
                                                                   QStringLiteral("norm"), {group, eater})));
    }
    // The number of a new or copied document.
    if (m_kind->numberField >= 0 && (m_state.copyRecord || m_state.isNew()) &&
        (m_panel->text(m_kind->numberField).trimmed().isEmpty() || m_state.copyRecord)) {
        const QString next = m_state.code == StoreKindDayMenu
                                 ? NextDayMenuNumber()
                                 : NextDocumentNumber(m_state.code == StoreKindExpense ? 22 : m_state.code);
        m_panel->setText(m_kind->numberField, next);
    }
    if (hasField(m_kind->fields, QStringLiteral("norm")) == false && stored && rs->hasField(QStringLiteral("comment"))) {
        m_comment->setText(rs->value(QStringLiteral("comment")).toString());
    }
    m_comment->setProperty("tag", m_comment->text());
}

void StoreDocumentWindow::applyCopyAndOffers()
{
    AppState& app = appState();
    db::Database& database = *currentDatabase();
    if (m_state.code == StoreKindWriteOff && m_state.documentId < 1) {
        if (ExpiredWriteOff::offer(database, m_state, *m_form) == ExpiredWriteOff::Written)
            app.dialogResult = true;
    }
    if (!m_state.copyRecord)
        return;
    bool withLines = false;
    if (DocumentCopy::sourceHasLines(database, m_state))
        withLines = Messages::show(DocumentCopy::question(m_state.code), MsgIcon::Question, MsgButtons::YesNo) == MsgAnswer::Yes;
    else if (m_state.code == StoreKindDayMenu) {
        // A day menu copied from one without lines waits for OK.
        m_state.pendingCopy = true;
        app.pendingCopy = true;
        return;
    }
    if (!DocumentCopy::write(database, m_state, *m_form, withLines))
        return;
    app.currentDocumentId = m_state.headerId();
    app.dialogResult = true;
    m_state.unconfirmed = true;
    m_state.pendingCopy = withLines || m_state.code == StoreKindFoodNorms || m_state.code == StoreKindDayMenu;
    app.pendingCopy = m_state.pendingCopy;
    if (m_state.code == StoreKindFoodNorms)
        m_state.documentChanged = true;
    if (m_state.code == StoreKindDayMenu)
        m_state.copyRecord = false;
    // The copy's own fields now show what was written.
    for (int i = 0; i < m_panel->fieldCount(); ++i)
        m_panel->setTag(i, m_panel->text(i));
}

void StoreDocumentWindow::setCaption()
{
    QString caption = m_kind->caption;
    const int numberField = m_kind->numberField;
    if (m_state.code == StoreKindDayMenu) {
        const QString number = numberField >= 0 ? m_panel->text(numberField) : QString();
        caption += QStringLiteral(" №") + QString(number).remove(QLatin1Char('*'));
        if (m_state.dayMenuId > 0) {
            const DateField* d = m_panel->dateField(1);
            if (d && !d->isNull())
                caption += QStringLiteral(" от ") + d->text();
        }
    } else if (m_state.code == StoreKindFoodNorms) {
        caption += QStringLiteral(": ") + (m_state.isNew() ? QStringLiteral("Новое") : m_titleText);
    } else {
        // A written document, a copy included, shows its own number.
        caption += QStringLiteral(": ") +
                   (m_state.isNew() ? QStringLiteral("Новое") : m_panel->text(numberField).trimmed());
    }
    setWindowTitle(caption);
}

void StoreDocumentWindow::markChanged()
{
    if (m_loading)
        return;
    if (!(m_state.documentChanged && windowTitle().contains(QLatin1Char('*'))))
        setWindowTitle(windowTitle() + QStringLiteral(" *"));
    m_state.documentChanged = true;
    m_edited = true;
}

void StoreDocumentWindow::onTextChanged(int field)
{
    if (m_loading)
        return;
    if (m_panel->text(field) != m_panel->tag(field))
        markChanged();
}

void StoreDocumentWindow::onFieldChanged(int field)
{
    if (m_loading)
        return;
    markChanged();
    // A food norm shows the norm of the chosen group and eater type.
    if (m_state.code == StoreKindFoodNorms && (field == 0 || field == 1)) {
        const long long eater = m_form->chosenKey(0).toLongLong();
        const QString group = m_panel->text(1).trimmed();
        if (eater > 0 && !group.isEmpty())
            m_panel->setText(2, db::JetValue::toText(DbLookupValue(QStringLiteral("select norm from norms where gname=? and id_type_eating=?"),
                                                                   QStringLiteral("norm"), {group, eater})));
        else
            m_panel->setText(2, QString());
    }
}

void StoreDocumentWindow::refillDayMenuColumns()
{
    m_columns = m_kind->columns;
    const QString basis = m_costMethod->currentText().toLower();
    for (LineColumnDef& c : m_columns)
        if (c.caption.contains(QLatin1String("%1")))
            c.caption = c.caption.arg(m_currency);
    m_columns[3].caption = m_typeMenuStatus == 1 ? QStringLiteral("Категория блюда") : QStringLiteral("Прием пищи");
    m_columns[3].field = m_typeMenuStatus == 1 ? QStringLiteral("tname") : QStringLiteral("ename");
    m_columns[6].caption = QStringLiteral("Стоимость ") + basis + QStringLiteral(", ") + m_currency;
    if (!m_loading) {
        m_list->clearColumns();
        for (const LineColumnDef& c : m_columns)
            m_list->addColumn(c.caption, c.alignment, 10);
    }
}

long long StoreDocumentWindow::storedTypeMenuId() const
{
    if (m_state.dayMenuId < 1)
        return 0;
    return static_cast<long long>(number(
        DbLookupValue(QStringLiteral("select * from day_menu where id=?"), QStringLiteral("id_type_menu"),
                      {m_state.dayMenuId})
            .toString()));
}

void StoreDocumentWindow::RegroupDayMenu()
{
    const int index = m_menuType->currentIndex();
    if (index == m_menuTypeIndex)
        return;
    const long long chosen = index < 0 ? 0 : m_menuType->itemKey(index);
    if (m_state.dayMenuId > 0 &&
        DbRecordCount(QStringLiteral("select id from day_menu_point where id_day_menu=?"), {m_state.dayMenuId}) > 0) {
        Messages::warning(QStringLiteral("Тип меню нельзя сменить: в меню на день уже есть блюда для типов довольствующихся "
                                         "меню \"%1\". Сначала удалите строки меню на день.")
                              .arg(m_menuTypeIndex >= 0 ? m_menuType->itemText(m_menuTypeIndex) : QString()));
        const QSignalBlocker quiet(m_menuType);
        m_menuType->setCurrentIndex(m_menuTypeIndex);
        return;
    }
    m_menuTypeIndex = index;
    if (index < 0) {
        m_panel->setText(3, QString());
        ref();
        return;
    }
    // A plan-menu of a season its part's eater types are not attached to serves nobody: it says which
    // menu they belong to and offers to move them, so that the day menu has eater types to count.
    OfferEaterTypesForMenuType(chosen);
    m_state.typeMenuId = chosen;
    appState().documentTypeMenuId = chosen;
    m_typeMenuStatus = int(number(
        DbLookupValue(QStringLiteral("select * from type_menu where id=?;"), QStringLiteral("status"), {chosen}).toString()));
    // The menu type's first plan day stands beside it, as when a day menu is made from a plan day.
    const long long day = static_cast<long long>(number(
        DbLookupValue(QStringLiteral("select min(id) as d from days where id_type_menu=?"), QStringLiteral("d"),
                      {chosen}).toString()));
    const QString keys = QStringLiteral("%1*%2").arg(chosen).arg(day);
    m_panel->setText(2, menuTypesText(keys));
    m_panel->setTag(2, keys);
    m_panel->setText(3, m_typeMenuStatus == 1 ? QStringLiteral("по категориям блюд") : QStringLiteral("по приемам пищи"));
    markChanged();
    refillDayMenuColumns();
    ref();
}

void StoreDocumentWindow::ref()
{
    if (!m_kind || !currentDatabase())
        return;
    m_list->clearRows();
    if (m_state.code == StoreKindDayMenu)
        fillDayMenuRows();
    else
        fillRows();
    writeTotals();
    applyLayout();
}

void StoreDocumentWindow::fillRows()
{
    const StoreQuery lines = lineQuery(m_state.code, m_state.documentId);
    try {
        auto rs = currentDatabase()->openRecordset(lines.sql, db::RecordsetType::Snapshot, lines.values);
        for (; !rs->eof(); rs->moveNext()) {
            const int row = m_list->addRow();
            for (int k = 1; k < int(m_columns.size()); ++k) {
                const QString& field = m_columns[k].field;
                if (!rs->hasField(field))
                    continue;
                const QVariant v = rs->value(field);
                QString text = cellText(v);
                if (m_columns[k].money && v.isValid() && !v.isNull()) {
                    if (const std::optional<double> amount = db::JetValue::toNumber(v))
                        text = db::moneyText(*amount);
                } else if ((field == QLatin1String("sum_NDS") || field == QLatin1String("temphr")) && (!v.isValid() || v.isNull())) {
                    text.clear();
                }
                m_list->setText(row, k + 1, text);
            }
        }
    } catch (const std::exception&) {
    }
}

void StoreDocumentWindow::fillDayMenuRows()
{
    const long long id = m_state.dayMenuId;
    if (id < 1)
        return;
    // Grouped by the menu type the window shows, which is the stored one until the user chooses another.
    m_typeMenuStatus = int(number(
        DbLookupValue(QStringLiteral("select * from type_menu where id=?;"), QStringLiteral("status"),
                      {m_state.typeMenuId})
            .toString()));
    const bool byCategory = m_typeMenuStatus == 1;
    const QString sql =
        (QStringLiteral("SELECT c.nacenka, c.cost,c.id,c.cname & iif((c.number) is null,\"\", \" №\" & c.number) & "
                       "iif((c.numrec) is null,\"\", \"/\" & c.numrec) as ccname, quantity, output1,%1, o.id_card_recipe AS "
                       "card, IIf(output3>0,output1 & \"/\" & output2 & \"/\" & output3,IIf(output2>0,output1 & \" / \" & "
                       "output2,IIf(output1>0,output1))) AS out, round(c.fat*output1/100,2) AS fatt, "
                       "round(c.protein*output1/100,2) AS proteinn, round(c.carbohyd*output1/100,2) AS carbohydd, "
                       "round(c.calories*output1/100,2) AS caloriess, ") +
        dishVitaminColumn(QStringLiteral("B1"), QStringLiteral("b11")) + QStringLiteral(", ") +
        dishVitaminColumn(QStringLiteral("B2"), QStringLiteral("b22")) + QStringLiteral(", ") +
        dishVitaminColumn(QStringLiteral("C"), QStringLiteral("ccc")) + QStringLiteral(", ") +
        dishVitaminColumn(QStringLiteral("Ca"), QStringLiteral("caa")) + QStringLiteral(", ") +
        dishVitaminColumn(QStringLiteral("Fe"), QStringLiteral("fee")) +
        QStringLiteral(", o.id, o.id_type_eating, te.shname as tt, te.id, dmp.id,%2 "))
            .arg(byCategory ? QStringLiteral("tmm.tname") : QStringLiteral("ee.ename"),
                 byCategory ? QStringLiteral("tmm.id as eid") : QStringLiteral("ee.id as eid")) +
        DayMenuLinesFrom(byCategory) +
        QStringLiteral(" ORDER BY %1, %2 ;")
            .arg(byCategory ? QStringLiteral("dmp.id") : QStringLiteral("ee.id"),
                 byCategory ? QStringLiteral("tmm.id") : QStringLiteral("dmp.id"));
    const DayMenuCostBasis basis = costBasis();
    const QDate date = costDate();
    m_dayMenuTotal = 0;
    try {
        auto rs = currentDatabase()->openRecordset(sql, db::RecordsetType::Snapshot, {id});
        for (; !rs->eof(); rs->moveNext()) {
            const long long card = rs->value(QStringLiteral("card")).toLongLong();
            const double output = db::JetValue::toNumber(rs->value(QStringLiteral("output1"))).value_or(0.0);
            const double portion = DayMenuPortionCost(basis, card, output,
                                                      db::JetValue::toNumber(rs->value(QStringLiteral("cost"))).value_or(0.0), date);
            const double quantity = db::JetValue::toNumber(rs->value(QStringLiteral("quantity"))).value_or(0.0);
            const double lineCost = DayMenuLineCost(quantity, portion);
            m_dayMenuTotal += lineCost;
            const int row = m_list->addRow();
            for (int k = 1; k < int(m_columns.size()); ++k) {
                const QString& field = m_columns[k].field;
                QString text;
                if (field == QLatin1String("sum"))
                    text = db::moneyText(portion);
                else if (field == QLatin1String("summ"))
                    text = db::moneyText(lineCost);
                else if (rs->hasField(field))
                    text = cellText(rs->value(field));
                m_list->setText(row, k + 1, text);
            }
        }
    } catch (const std::exception&) {
    }
}

DayMenuCostBasis StoreDocumentWindow::costBasis() const
{
    const bool storeAccounting = StoreAccountingOn();
    const int filtr = m_costMethod->currentIndex() < 0 ? 0 : m_costMethod->itemKey(m_costMethod->currentIndex());
    return DayMenuCostBasisOf(storeAccounting, filtr);
}

QDate StoreDocumentWindow::costDate() const
{
    if (m_actions.value(QStringLiteral("keyUpdateSumma"))->isChecked() && m_form->dateTime(1).isValid())
        return m_form->dateTime(1).date();
    return QDate::currentDate();
}

void StoreDocumentWindow::storeCostBasis()
{
    const long long id = m_state.dayMenuId;
    if (id < 1)
        return;
    const int filtr = m_costMethod->currentIndex() < 0 ? 0 : m_costMethod->itemKey(m_costMethod->currentIndex());
    db::Database& database = *currentDatabase();
    try {
        database.beginTrans();
        database.execute(QStringLiteral("update day_menu set filtr=? where id=?"), {filtr, id});
        WriteDocumentTotal(database, StoreKindDayMenu, id);
        database.commitTrans();
    } catch (const std::exception&) {
        database.rollback();
        Messages::warning(QStringLiteral("Не удалось сохранить способ расчета стоимости меню."));
    }
}

void StoreDocumentWindow::writeTotals()
{
    if (m_state.code == StoreKindFoodNorms)
        return;
    db::Database& database = *currentDatabase();
    if (m_state.code == StoreKindDayMenu) {
        // Shown only: the stored total changes with the day menu (its lines, basis or date), never by viewing.
        // It adds the lines' sums in kopecks as they are shown, as the stored total does.
        const DayMenuCostBasis basis = costBasis();
        const QString rounding = basis == DayMenuCostBasis::LatestReceipts ? QStringLiteral(" (c учетом округлений по каждому блюду)")
                                                                             : QString();
        m_total->setText(QStringLiteral("Итого ") + DayMenuCostCaption(basis, costDate()) + rounding + QStringLiteral(": ") +
                         totalText(db::JetValue::roundHalfEven(m_dayMenuTotal, appState().roundingDigits)));
        return;
    }
    if (m_state.documentId < 1) {
        m_total->setText(QStringLiteral("Итого: ") + totalText(0));
        return;
    }
    std::optional<double> total;
    try {
        total = WriteDocumentTotal(database, m_state.code, m_state.documentId);
    } catch (const std::exception&) {
    }
    m_total->setText(QStringLiteral("Итого: ") + totalText(total.value_or(0.0)));
    m_total->adjustSize();
}

QString StoreDocumentWindow::totalText(double amount) const
{
    return db::moneyText(amount) + (m_currency.isEmpty() ? QString() : QLatin1Char(' ') + m_currency);
}

void StoreDocumentWindow::applyLayout()
{
    StoreDocumentLayoutInput in;
    in.width = Twips::fromPixelsX(width());
    in.height = Twips::fromPixelsY(height());
    in.headerHeight = m_panel->geometry().frameHeight > 0 ? m_panel->geometry().frameHeight : 735;
    in.foodNorms = m_state.code == StoreKindFoodNorms;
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
    m_toolbar->resize(width(), m_toolbar->height());
    // The day menu's costing row stands in the band between the toolbar and the header.
    const QRect header = pixels(l.header).translated(m_frame->pos());
    const int costHeight = m_costBar->sizeHint().height();
    m_costBar->setGeometry(header.left(), std::max(m_toolbar->geometry().bottom() + 1, header.top() - costHeight), width() - header.left(), costHeight);
    m_costBar->setVisible(m_state.code == StoreKindDayMenu);
    m_costBar->raise();
    m_buttons->setGeometry(pixels(l.buttons));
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
    // The hint belongs to a day menu just made here, never to a stored one opened again.
    if (m_state.code == StoreKindDayMenu && !m_hintConsidered && m_openedNew) {
        m_hintConsidered = true;
        const QString vopr = GetSetting(QStringLiteral("User"), QStringLiteral("vopr"));
        const std::optional<double> n = db::JetValue::textToNumber(vopr);
        if (vopr.isEmpty() || !n || *n == 1) {
            QTimer::singleShot(0, this, [] {
                const bool again = Messages::show(
                                       QStringLiteral("Меню на день создано. Вам необходимо ввести количество порций по каждому "
                                                      "типу довольствующихся, для этого дважды щелкните по строке с "
                                                      "наименованием блюда и заполните количество. Показывать это сообщение в "
                                                      "дальнейшем?"),
                                       MsgIcon::Question, MsgButtons::YesNo) == MsgAnswer::Yes;
                SaveSetting(QStringLiteral("User"), QStringLiteral("vopr"), again ? QStringLiteral("1") : QStringLiteral("0"));
            });
        }
    }
}

// ---- Commands ------------------------------------------------------------------------------------

void StoreDocumentWindow::bPrint_Click()
{
    if (!storeDocumentHooks().printDocument)
        return;
    StoreDocumentPrintData data;
    data.code = m_state.code;
    data.documentId = m_state.documentId;
    data.number = m_form->text(0);
    data.date = m_form->dateTime(1);
    if (m_state.code == StoreKindReceipt)
        data.supplier = m_form->text(3);
    else if (m_state.code == StoreKindOrder)
        data.supplier = m_form->text(2);
    for (int r = 1; r <= m_list->rowCount(); ++r) {
        QStringList cells;
        for (int c = 1; c <= m_list->columnCount(); ++c)
            cells.append(m_list->text(r, c));
        data.lines.append(cells);
    }
    // The key column and the id columns are not shown.
    for (int c = 1; c <= m_list->columnCount(); ++c) {
        const LineColumnDef* column = c - 1 < int(m_columns.size()) ? &m_columns[c - 1] : nullptr;
        data.captions.append(column && (column->minWidth > 0 || column->divisor > 0) ? m_list->columnCaption(c) : QString());
    }
    data.total = m_total->text();
    storeDocumentHooks().printDocument(data);
}

bool StoreDocumentWindow::okCommand()
{
    if (!m_kind || !currentDatabase())
        return false;
    const OkResult r = OkCommand::run(*currentDatabase(), m_state, *m_form);
    if (r.kind == OkResult::StayOpen) {
        setCaption();
        return false;
    }
    if (r.kind == OkResult::CloseWithoutSaving) {
        m_state.documentChanged = false;
        if (m_state.unconfirmed && !discardUnconfirmed())
            return false;
    }
    m_state.unconfirmed = false;
    m_closing = true;
    done(r.kind == OkResult::Close ? QDialog::Accepted : QDialog::Rejected);
    if (r.afterClose)
        r.afterClose();
    return true;
}

void StoreDocumentWindow::removeUnconfirmedNormCopy()
{
    if (m_state.code != StoreKindFoodNorms || !m_state.pendingCopy || !m_state.headerSaved || m_state.documentId < 1)
        return;
    db::Database& database = *currentDatabase();
    try {
        RunInTransaction(database, [&] {
            database.execute(QStringLiteral("DELETE norms_point.* From norms_point WHERE id_norms =?"),
                             {m_state.documentId});
            database.execute(QStringLiteral("DELETE norms.* From norms WHERE id =?"), {m_state.documentId});
        });
    } catch (const std::exception&) {
    }
    m_state.pendingCopy = false;
    appState().pendingCopy = false;
    m_state.documentChanged = false;
}

void StoreDocumentWindow::cancelCommand()
{
    // A food norm copied at opening and not confirmed goes again, and the window closes without asking.
    if (m_state.code == StoreKindFoodNorms && m_state.pendingCopy && m_state.headerSaved) {
        removeUnconfirmedNormCopy();
        m_closing = true;
    }
    close();
}

bool StoreDocumentWindow::closingAllowed()
{
    if (m_closing || !m_loaded || (!m_state.documentChanged && !m_state.unconfirmed))
        return true;
    // A new document nobody has touched and nothing has written closes without a question.
    if (m_openedNew && !m_edited && !m_state.copyRecord && !m_state.pendingCopy && !m_state.unconfirmed && m_state.isNew())
        return true;
    const MsgAnswer a = Messages::show(QStringLiteral("Сохранить изменения?"), MsgIcon::Warning, MsgButtons::YesNoCancel);
    if (a == MsgAnswer::Cancel)
        return false;
    if (a == MsgAnswer::Yes)
        return okCommand() ? true : false;   // a refused OK keeps the window and the user's edits
    // A document written only for this window goes again: nothing of it is left in the journal.
    if (m_state.unconfirmed && !discardUnconfirmed())
        return false;
    m_state.documentChanged = false;
    removeUnconfirmedNormCopy();
    return true;
}

bool StoreDocumentWindow::discardUnconfirmed()
{
    if (!LineOperations::discardDocument(*currentDatabase(), m_state))
        return false;
    if (m_state.code == StoreKindDayMenu)
        m_state.dayMenuId = 0;
    else
        m_state.documentId = 0;
    m_state.unconfirmed = false;
    m_state.pendingCopy = false;
    m_state.headerSaved = false;
    AppState& app = appState();
    app.pendingCopy = false;
    app.currentDocumentId = 0;
    app.dialogResult = true;   // the journal showed the document: it reads itself again
    return true;
}

void StoreDocumentWindow::closeEvent(QCloseEvent* event)
{
    if (isVisible() && !m_closing && !closingAllowed()) {
        event->ignore();
        return;
    }
    AppState& app = appState();
    app.currentRecordId = m_state.headerId();
    QDialog::closeEvent(event);
    if (m_state.code == StoreKindExpense && app.expenseFromMenuReq) {
        app.windowCode = KindMenuRequirements;
        OpenReferenceWindow(false);
    }
}

void StoreDocumentWindow::reject()
{
    if (m_closing) {
        QDialog::reject();
        return;
    }
    if (!closingAllowed())
        return;
    m_closing = true;
    appState().currentRecordId = m_state.headerId();
    QDialog::reject();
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
    if (watched == m_list && event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (key->modifiers() != Qt::NoModifier)
            return false;
        const bool deleteShown = m_actions.value(QStringLiteral("keyDel"))->isVisible();
        switch (key->key()) {
        case Qt::Key_Insert:
            addLine();
            return true;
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

bool StoreDocumentWindow::saveFirst()
{
    // A day menu given another menu type is written before lines of that type's eater types are added.
    const bool typeChanged = m_state.code == StoreKindDayMenu && !m_state.isNew() && storedTypeMenuId() != m_state.typeMenuId;
    if (!typeChanged && (!(m_state.isNew() || m_state.copyRecord) || m_state.headerSaved))
        return true;
    const bool writesNewRow = m_state.isNew() || m_state.copyRecord;
    const QString what = m_state.code == StoreKindFoodNorms ? QStringLiteral("норму") : QStringLiteral("документ");
    if (Messages::show(QStringLiteral("Для продолжения необходимо сохранить %1. Сохранить?").arg(what), MsgIcon::Question,
                       MsgButtons::OkCancel) != MsgAnswer::Ok)
        return false;
    m_state.documentChanged = true;
    if (HeaderWriter::save(*currentDatabase(), m_state, *m_form) != HeaderOutcome::Written)
        return false;
    if (writesNewRow)
        m_state.unconfirmed = true;
    appState().currentDocumentId = m_state.headerId();
    setCaption();
    return true;
}

void StoreDocumentWindow::runToolbar(const QString& key)
{
    WriteLog(QStringLiteral("Кнопка тулбара  (%1)").arg(windowTitle()));
    if (key == QLatin1String("keyExpired")) {
        offerExpiredWriteOff();
        return;
    }
    if (!saveFirst())
        return;
    if (key == QLatin1String("keyAdd"))
        addLine();
    else if (key == QLatin1String("keyEdit"))
        editSelectedLine(false);
    else if (key == QLatin1String("keyCopy"))
        editSelectedLine(true);
    else if (key == QLatin1String("keyDel"))
        deleteSelected();
    else if (key == QLatin1String("keyAllDay"))
        deleteAll();
    else if (key == QLatin1String("keyUp"))
        moveLine(-1);
    else if (key == QLatin1String("keyDown"))
        moveLine(1);
    else if (key == QLatin1String("keyUpdateSumma"))
        ref();
    else if (key == QLatin1String("keyPrint"))
        printFromToolbar();
}

void StoreDocumentWindow::offerExpiredWriteOff()
{
    if (m_state.code != StoreKindWriteOff)
        return;
    db::Database& database = *currentDatabase();
    if (m_state.documentId > 0
        && (DbRecordCount(&database, QStringLiteral("select * from spisanie_point where id_spisanie=?"),
                          {m_state.documentId}) > 0
            || number(DbLookupValue(&database, QStringLiteral("select status from spisanie where id=?"),
                                    QStringLiteral("status"), {m_state.documentId}).toString()) != 0)) {
        Messages::info(QStringLiteral("Продукты с истекшим сроком реализации списываются в новый документ списания без строк. "
                                      "Создайте новый документ списания с нужной датой."));
        return;
    }
    if (ExpiredWriteOff::offer(database, m_state, *m_form) == ExpiredWriteOff::Written) {
        appState().dialogResult = true;
        ref();
    }
}

void StoreDocumentWindow::printFromToolbar()
{
    if (m_state.code == StoreKindDayMenu &&
        Messages::show(QStringLiteral("Печатать меню?"), MsgIcon::Question, MsgButtons::YesNo) != MsgAnswer::Yes)
        return;
    bPrint_Click();
}

int StoreDocumentWindow::selectedRow() const
{
    const QList<int> rows = m_list->selectedRows();
    if (!rows.isEmpty())
        return rows.first();
    return m_list->currentRow();
}

long long StoreDocumentWindow::rowId(int row, int fromEnd) const
{
    if (row < 1)
        return 0;
    const int column = int(m_columns.size()) - fromEnd;   // the list's column of spec column n - fromEnd
    return static_cast<long long>(number(QStringLiteral("0") + m_list->text(row, column).trimmed()));
}

void StoreDocumentWindow::addLine()
{
    if (!saveFirst())
        return;
    AppState& app = appState();
    app.currentRecordId = 0;
    app.presetId2 = 0;
    app.copyRecord = false;
    openLineEditor();
}

void StoreDocumentWindow::editSelectedLine(bool copy)
{
    if (m_list->rowCount() == 0)
        return;
    const int row = selectedRow();
    if (row < 1)
        return;   // nothing selected: no earlier line is opened by mistake
    AppState& app = appState();
    app.currentRecordId = rowId(row);
    if (app.currentRecordId < 1)
        return;
    if (!copy && m_state.code != StoreKindFoodNorms) {
        app.presetId2 = rowId(row, 1);
        app.presetText1 = m_list->text(row, 2);
        app.presetText2 = m_list->text(row, 4);
        if (app.presetText1.trimmed().isEmpty() || app.presetText2.trimmed().isEmpty())
            return;
    }
    if (copy)
        app.presetId2 = rowId(row, 1);
    app.copyRecord = copy;
    openLineEditor();
    app.copyRecord = false;
}

void StoreDocumentWindow::openLineEditor()
{
    AppState& app = appState();
    UnloadRecordDialog();
    app.currentDocumentId = m_state.headerId();
    if (m_state.code == StoreKindExpense && m_form->dateTime(1).isValid())
        app.periodStart = m_form->dateTime(1).date();
    if ((m_state.code == StoreKindWriteOff || m_state.code == StoreKindReceipt) && m_form->dateTime(1).isValid())
        app.documentDate = m_form->dateTime(1).date();
    const int row = selectedRow();
    app.presetLineId = row > 0 ? rowId(row, m_state.code == StoreKindDayMenu ? 1 : 2) : 0;
    if (m_state.code == StoreKindDayMenu) {
        app.documentDayMenuId = m_state.dayMenuId;
        app.dayMenuTypeMenuIds =
            DbLookupValue(QStringLiteral("select * from day_menu where id= ?"), QStringLiteral("idd_tm"),
                          {m_state.dayMenuId})
                .toString();
        // The line offers the eater types of the day's menu types and those the day counts, and their dishes
        // (the record dialog's filter of the day); the menu type here gives the way the lines are formed (by
        // the chosen row's eater type, else the day menu's own), and the dishes of a day naming no menu type.
        if (app.presetLineId > 0) {
            const QString sql = QStringLiteral("SELECT tm.id, tm.status from type_eating as te, type_menu as tm where "
                                               "te.id_type_menu=tm.id and te.id=?;");
            app.eaterListTypeMenuId =
                static_cast<long long>(number(DbLookupValue(sql, QStringLiteral("id"), {app.presetLineId}).toString()));
            app.typeMenuStatus = int(number(DbLookupValue(sql, QStringLiteral("status"), {app.presetLineId}).toString()));

        } else {
            app.eaterListTypeMenuId = m_state.typeMenuId;
            app.typeMenuStatus = m_typeMenuStatus;
        }
    }
    app.windowCode = m_state.code == StoreKindFoodNorms ? KindNormLines : m_state.code;
    ShowRecordDialog(this);
    app.windowCode = m_state.code;
    if (m_state.code == StoreKindFoodNorms) {
        const QString sum = LineOperations::normLinesSum(*currentDatabase(), m_state.documentId);
        if (!sum.isEmpty())
            m_panel->setText(2, db::JetValue::toText(db::JetValue::roundHalfEven(number(sum), 2)));
    }
    ref();
}

void StoreDocumentWindow::deleteSelected()
{
    QList<LineOperations::Row> rows;
    const QList<int> selected = m_list->selectedRows();
    const QString question = selected.size() < 2 ? QStringLiteral("Удалить выделенную строку?")
                                                 : QStringLiteral("Удалить выделенные строки?");
    if (Messages::show(question, MsgIcon::Warning, MsgButtons::YesNo, MsgAnswer::No) != MsgAnswer::Yes) {
        m_list->setFocus();
        return;
    }
    for (int row : selected)
        rows.append({rowId(row), m_state.code == StoreKindDayMenu ? rowId(row, 1) : 0});
    const int first = selected.isEmpty() ? 0 : selected.first();
    const int deleted = LineOperations::deleteRows(*currentDatabase(), m_state, rows);
    if (deleted < 0)
        return;
    if (deleted > 0 && m_state.code == StoreKindFoodNorms) {
        const QString sum = LineOperations::normLinesSum(*currentDatabase(), m_state.documentId);
        if (!sum.isEmpty())
            m_panel->setText(2, sum);
    }
    ref();
    const int again = std::min(first, m_list->rowCount());
    if (again > 0) {
        m_list->setCurrentRow(again);
        m_list->setRowSelected(again, true);
        m_list->ensureRowVisible(again);
    }
    m_list->setFocus();
}

void StoreDocumentWindow::deleteAll()
{
    if (m_state.headerId() < 1)
        return;
    if (Messages::show(QStringLiteral("Удалить все строки?"), MsgIcon::Warning, MsgButtons::YesNo, MsgAnswer::No) ==
        MsgAnswer::Yes)
        LineOperations::deleteAll(*currentDatabase(), m_state);
    ref();
    m_list->setFocus();
}

void StoreDocumentWindow::moveLine(int direction)
{
    if (m_state.code != StoreKindDayMenu)
        return;
    const int row = selectedRow();
    if (row < 1) {
        Messages::warning(QStringLiteral("Не выделена строка. Сначала выделите строку, которую нужно переместить."));
        return;
    }
    QList<long long> order;
    for (int r = 1; r <= m_list->rowCount(); ++r) {
        const long long id = rowId(r);
        if (!order.contains(id))
            order << id;
    }
    const long long target =
        LineOperations::moveDayMenuLine(*currentDatabase(), order, rowId(row), direction, m_typeMenuStatus != 1);
    ref();
    for (int r = 1; r <= m_list->rowCount(); ++r)
        if (target > 0 && rowId(r) == target) {
            m_list->setCurrentRow(r);
            m_list->setRowSelected(r, true);
            m_list->ensureRowVisible(r);
            break;
        }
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
