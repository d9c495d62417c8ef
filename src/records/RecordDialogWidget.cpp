#include "records/RecordDialogWidget.h"

#include "platform/controls/SaveKeys.h"
#include "dialogs/TitleRoom.h"
#include "data/common/ManualChapters.h"
#include "platform/core/ManualHelp.h"
#include "logic/records/VitaminJournalTimes.h"

#include "platform/db/JetFunctions.h"

#include "data/common/AppState.h"
#include "data/common/DbAccess.h"
#include "data/common/ListCatalogue.h"
#include "platform/controls/ListTarget.h"
#include "data/common/WindowCodes.h"
#include "data/views/ComboAutoComplete.h"
#include "data/views/SearchState.h"
#include "platform/controls/ComboBoxControl.h"
#include "platform/core/Messages.h"
#include "platform/core/Settings.h"
#include "platform/core/Twips.h"
#include "platform/db/Database.h"
#include "platform/db/JetValue.h"
#include "platform/db/Recordset.h"
#include "logic/records/FieldInputRules.h"
#include "logic/records/RecordDialogRules.h"
#include "logic/records/RecordFormSteps.h"
#include "logic/records/RecordQuery.h"
#include "logic/records/RecordSavingRules.h"
#include "records/ShowRecordDialog.h"
#include "logic/records/FormRegistry.h"
#include "logic/stock/BatchChoices.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QShowEvent>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QTimer>

namespace {

constexpr int ButtonWidth = 1215;
constexpr int ButtonHeight = 315;

// Runs a step whose failure (a query that cannot be opened, a missing row) must not stop the next one.
template <class F>
void ignoringErrors(F&& step)
{
    try {
        step();
    } catch (const std::exception&) {
    }
}

QString valueText(const QVariant& v)
{
    if (!v.isValid() || v.isNull())
        return QString();
    return db::JetValue::toText(v);
}

bool isTrue(const QVariant& v)
{
    if (!v.isValid() || v.isNull())
        return false;
    const std::optional<double> n = db::JetValue::toNumber(v);
    return n && *n != 0;
}

bool isOneOf(int code, std::initializer_list<int> codes)
{
    for (int c : codes) {
        if (c == code)
            return true;
    }
    return false;
}

}  // namespace

RecordDialogWidget::RecordDialogWidget(QWidget* parent)
    : QDialog(parent)
{
    // The built-in forms' completion steps are registered with the first dialog.
    static const bool completionSteps = (RegisterFormCompletionSteps(), true);
    Q_UNUSED(completionSteps);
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
        buttons[b]->installEventFilter(this);
    }
    connect(m_ok, &QPushButton::clicked, this, [this] { runOk(); });
    connect(m_cancel, &QPushButton::clicked, this, [this] { Cancel_Click(); });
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
    connect(m_panel, &FieldPanel::checkClicked, this, [this](int i) { recordSavingRules().Ch1_Click(*this, i); });
    connect(m_panel, &FieldPanel::optionClicked, this, [this](int i) {
        if (!m_loading)
            recordSavingRules().Option1_Click(*this, i);
    });
    connect(m_panel, &FieldPanel::dateChanged, this, &RecordDialogWidget::onDateChanged);
    // Ctrl+Enter is OK wherever the focus stands. The field keeps the focus, so it gets the checks of
    // leaving it first; a text they refuse stops OK as a click on OK would be stopped.
    InstallSaveKeys(this, [this] {
        if (const int i = m_panel ? m_panel->fieldOf(focusWidget()) : -1; i >= 0)
            onFieldLeft(i);
        runOk();
    });
}

RecordDialogWidget::~RecordDialogWidget()
{
    m_unloading = true;
    // The fields go first, while the dialog can still hear them leave.
    m_panel->disconnect(this);
    delete m_panel;
    m_panel = nullptr;
    CloseRecordset(m_edited);
    CloseRecordset(m_aux);
}

// ---- Lists -----------------------------------------------------------------------------------------

namespace {

// The items of one filling, collected before they go into a list in one step.
struct ListItems : ListTarget {
    QStringList texts;
    QList<int> keys;
    void clearListItems() override
    {
        texts.clear();
        keys.clear();
    }
    void addListItem(const QString& text) override
    {
        texts << text;
        keys << 0;
    }
    int listItemCount() const override { return static_cast<int>(texts.size()); }
    void setListItemData(int index, int data) override { keys[index] = data; }
    int listItemData(int index) const override { return keys.value(index); }
};

}  // namespace

// Fills a list of the dialog from the list catalogue. While the dialog loads, lists that run the same
// query (the two product lists of a replacement) share one reading of the rows.
void RecordDialogWidget::fillCombo(ComboBoxControl& combo, int listId, int id1, bool useExtra, int id2, const QString& filter)
{
    ListItems items;
    if (listId == ListStockBatches) {
        // A store line chooses among the batches that hold something on its document's day, and keeps its own.
        if (db::Database* database = currentDatabase())
            for (const BatchChoice& choice :
                 StockBatchChoices(*database, m_state.lineDocumentDate, storedColumn(QStringLiteral("id_storage")).toLongLong())) {
                items.texts << choice.text;
                items.keys << static_cast<int>(choice.batchId);
            }
    } else {
        const QString sql = FillListSql(listId, ListSqlQuery, id1, useExtra ? id2 : 0, useExtra ? filter : QString());
        const bool cached = m_loading && !sql.isNull();
        if (cached && m_listCache.contains(sql)) {
            const auto& entry = m_listCache[sql];
            items.texts = entry.first;
            items.keys = entry.second;
        } else {
            FillList(items, listId, false, id1, useExtra, id2, filter);
            if (cached)
                m_listCache.insert(sql, {items.texts, items.keys});
        }
    }
    const QSignalBlocker quiet(&combo);
    combo.clearListItems();
    combo.addItems(items.texts, items.keys);
    combo.setCurrentIndex(-1);
    // Long batch texts are read whole in the open list, however narrow the field.
    if (listId == ListStockBatches && combo.view())
        combo.view()->setMinimumWidth(combo.view()->sizeHintForColumn(0) + 24);
}

// ---- Loading ---------------------------------------------------------------------------------------

bool RecordDialogWidget::isNewRecord() const { return appState().currentRecordId < 1; }

bool RecordDialogWidget::hasStoredRow() const { return m_edited && m_edited->isOpen() && !m_edited->eof(); }

// The field whose text names the record in the caption.
int RecordDialogWidget::titleField() const { return m_kind >= 0 && m_kind < KindTitleFieldCount ? kindTitleFieldIndex[m_kind] : -1; }

bool RecordDialogWidget::fieldMade(int i) const { return m_panel->hasField(i) && (!m_loading || i <= m_fillIndex); }

QVariant RecordDialogWidget::storedColumn(const QString& name) const
{
    if (!hasStoredRow() || name.isEmpty() || !m_edited->hasField(name))
        return QVariant();
    return m_edited->value(name);
}

QVariant RecordDialogWidget::storedValue(int i) const { return storedColumn(m_panel->descriptors().value(i).name); }

bool RecordDialogWidget::openEditedRecord()
{
    db::Database* database = currentDatabase();
    try {
        if (database)
            m_edited = database->openRecordset(m_state.recordSql);
    } catch (const std::exception&) {
        m_edited.reset();
    }
    return hasStoredRow();
}

bool RecordDialogWidget::load()
{
    AppState& s = appState();
    CloseRecordset(m_aux);
    searchState().searchParamsChanged = false;
    s.searchDialogWindowCode = s.searchWindowCode;
    m_kind = s.windowCode;
    ManualHelp::setChapter(this, ManualChapters::forWindowCode(m_kind));
    s.recordDialogDate = QDate::currentDate();
    if (m_kind == KindExpense)
        m_state.lineDocumentDate = s.periodStart;
    else if (m_kind == KindWriteOffs)
        m_state.lineDocumentDate = s.documentDate;
    m_loading = true;
    s.dialogResult = 0;
    m_modified = s.copyRecord;
    if (s.currentRecordId == 0)
        m_state.recipeLineIsComment = false;
    m_state.recordSql = BuildRecordQuery(m_kind == KindCardPrintOptions ? KindPrintOptions : m_kind);

    const bool lineCodes = m_kind == KindMenuRequirementDishes || m_kind == KindMenuRequirementProducts;
    if (lineCodes && s.currentRecordId == 0)
        openEditedRecord();
    if (m_kind != KindSearch && m_kind != KindCategoryOutputs && s.currentRecordId >= 1) {
        if (!openEditedRecord()) {
            Messages::warning(QStringLiteral("Не найдена ") +
                              (s.copyRecord ? QStringLiteral("копируемая") : QStringLiteral("редактируемая")) +
                              QStringLiteral(" запись. Обновите окно (F5), выделите другую строку."));
            m_loading = false;
            return false;
        }
    }

    const DescriptorResult built = BuildFieldDescriptors(m_kind);
    if (m_kind == KindRecipes) {
        m_state.recipeLineIsCard = built.recipeLineIsCard;
        m_state.recipeLineIsComment = built.recipeLineIsComment;
    }
    if (built.setsDialogCategoryId)
        s.dialogCategoryId = built.dialogCategoryId;

    if (isNewRecord() && currentDatabase()) {
        ignoringErrors([&] {
            if (m_kind == KindProducts)
                m_aux = currentDatabase()->openRecordset(
                    QStringLiteral("SELECT product_group.* FROM product_group WHERE product_group.id=") +
                    QString::number(s.parentRecordId));
            else if (m_kind == KindOutputs)
                m_aux = currentDatabase()->openRecordset(
                    QStringLiteral("SELECT card_recipes.* FROM card_recipes WHERE card_recipes.id=") +
                    QString::number(s.parentRecordId));
        });
    }

    m_panel->build(built.fields, RecordDialogLayout(m_kind));
    for (int i = 0; i < m_panel->fieldCount(); ++i) {
        if (QWidget* w = m_panel->control(i)) {
            w->installEventFilter(this);
        }
    }
    for (int i = 0; i < m_panel->fieldCount(); ++i) {
        m_fillIndex = i;
        ignoringErrors([&] { fillField(i); });
    }
    m_fillIndex = m_panel->fieldCount();
    completeLoad();
    m_listCache.clear();
    m_loading = false;
    return true;
}

void RecordDialogWidget::fillField(int i)
{
    const FieldDescriptor& f = m_panel->descriptors()[i];
    switch (f.controlType) {
    case FieldText:
        fillText(i);
        break;
    case FieldList:
        fillList(i);
        break;
    default:
        fillOther(i);
        break;
    }
    // Read-only and enabled exceptions of single codes.
    const AppState& s = appState();
    if (m_kind == KindVitamins && s.baseVitaminEdit && f.controlType == FieldText)
        m_panel->control(i)->setEnabled(false);
    if ((m_kind == KindReceipts || m_kind == KindStoreBalances) && f.controlType == FieldText && f.name == QStringLiteral("sum_NDS"))
        m_panel->control(i)->setEnabled(false);
    if (f.controlType == FieldList && s.recordDialogFromCard &&
        ((m_kind == KindRecipes && i == 1) || (m_kind == KindOutputs && i == 0)))
        m_panel->control(i)->setEnabled(false);
}

void RecordDialogWidget::fillText(int i)
{
    const AppState& s = appState();
    const FieldDescriptor& f = m_panel->descriptors()[i];
    if (isNewRecord())
        fillNewText(i);
    else if (hasStoredRow())
        fillStoredText(i);
    if (i == titleField())
        m_state.recordTitleText = m_panel->text(i);
    if (f.name == QStringLiteral("sum") && hasStoredRow() && !isNewRecord() && i >= 2) {
        const double product = db::JetValue::toNumber(storedValue(i - 1)).value_or(0) *
                               db::JetValue::toNumber(storedValue(i - 2)).value_or(0);
        m_panel->setText(i, NumberText(db::JetValue::roundHalfEven(product, s.roundingDigits)));
    }
    if (m_kind == KindCategoryOutputs)
        m_panel->setText(i, QStringLiteral("0"));
}

// A new record's text field: empty, "0" for a number, or the start value of its window code.
void RecordDialogWidget::fillNewText(int i)
{
    const FieldDescriptor& f = m_panel->descriptors()[i];
    auto put = [&](const QString& text, bool withTag) {
        m_panel->setText(i, text);
        if (withTag)
            m_panel->setTag(i, text);
    };
    QString text;
    if (f.numberFormat == NumberWhole || f.numberFormat == NumberFraction)
        text = QStringLiteral("0");
    if (m_kind == KindDayMenus)
        m_state.eaterCountSaved = false;
    if (m_kind == KindMenuTypes && i == 4)
        text = QStringLiteral("10");
    if (m_kind == KindTechCards && i >= 8)
        text = QStringLiteral("0");
    if (m_kind == KindRecipes && i == 0)
        text = QStringLiteral("100");
    if (m_kind == KindPhysiologicalNorms && i >= 7)
        text = QStringLiteral("0");
    if (m_kind == KindTotalDishVolumes && (i == 2 || i == 3))
        text = QStringLiteral("0");
    put(text, true);
    if (m_kind == KindMenuRequirementDishes || m_kind == KindMenuRequirementProducts)
        put(valueText(storedValue(i)), true);
    if (m_kind == KindMenuTypes && i == FieldIndexByCaption(QStringLiteral("Сумма долей сут. потребности, %"))) {
        const double p = db::JetFunctions::leadingNumber(QStringLiteral("0") + valueText(DbLookupValue(QStringLiteral("select * from inf"),
                                                                                      QStringLiteral("type_dou_proc"))),
                                       true);
        if (p == 0) {
            QString share = QStringLiteral("100");
            ignoringErrors([&] {
                const QVariant sum = DbLookupValue(
                    QStringLiteral("select sum(iif(status=0,proz1,proz2)) as s from rasps_call"), QStringLiteral("s"));
                const double v = db::JetValue::toNumber(sum).value_or(0);
                if (v > 0 && v < 100)
                    share = NumberText(v);
            });
            put(share, true);
        } else {
            put(NumberText(p), true);
        }
    }
}

// An edited or copied record's text field: the stored value, or what its window code shows instead.
void RecordDialogWidget::fillStoredText(int i)
{
    const AppState& s = appState();
    const FieldDescriptor& f = m_panel->descriptors()[i];
    auto put = [&](const QString& text, bool withTag) {
        m_panel->setText(i, text);
        if (withTag)
            m_panel->setTag(i, text);
    };
    const QVariant v = storedValue(i);
    if (m_kind == KindTechCards && i >= 8) {
        m_panel->setText(i, v.isNull() || !v.isValid() ? QStringLiteral("0") : valueText(v));
        m_panel->setTag(i, valueText(v));
    } else if (m_kind == KindMenuTypes && f.name.isEmpty()) {
        put(QStringLiteral("0"), true);
    } else if (m_kind == KindDayMenus && f.name.compare(QStringLiteral("quantity"), Qt::CaseInsensitive) == 0) {
        m_state.eaterCountSaved = false;
        recordSavingRules().LoadEaterCount(*this);
    } else {
        put(valueText(v), true);
    }
    if ((m_kind == KindExpense || m_kind == KindWriteOffs) && i == 1)
        put(s.presetText2, true);
    if ((m_kind == KindExpense || m_kind == KindWriteOffs) && i == 4)
        recordSavingRules().ShowBatchStoreName(*this);
    if (m_kind == KindRecipes && i == 0) {
        const double w = db::JetValue::toNumber(v).value_or(0);
        put(w == 0 ? QStringLiteral("100") : valueText(v), true);
    }
    if (m_kind == KindRecipes && (i == 4 || i == 5)) {
        const QString column = m_panel->text(0) == QStringLiteral("100") ? f.name : f.name + QStringLiteral("2");
        const QVariant w = storedColumn(column);
        put(w.isNull() || !w.isValid() ? QStringLiteral("0") : valueText(w), true);
    }
    const bool vitaminField = f.name.startsWith(QLatin1Char('$'));
    if (vitaminField && ((m_kind == KindPhysiologicalNorms && i >= 7) || (m_kind == KindProducts && i >= 15))) {
        const QString vitaminId = valueText(DbLookupValue(
            QStringLiteral("select * from vitamin where shname=\"") + SqlEscape(f.name.mid(1)) + QStringLiteral("\";"),
            QStringLiteral("id")));
        const QString sql = m_kind == KindPhysiologicalNorms
                                ? QStringLiteral("select * from fnorms_vit where idf=") +
                                      QString::number(s.currentRecordId) + QStringLiteral(" and  id_vitamin=") + vitaminId + QStringLiteral(";")
                                : QStringLiteral("select * from vitamin_quantity where id_product=") +
                                      QString::number(s.currentRecordId) + QStringLiteral(" and  id_vitamin=") + vitaminId + QStringLiteral(";");
        const QVariant amount = DbLookupValue(sql, m_kind == KindPhysiologicalNorms ? QStringLiteral("kol") : QStringLiteral("quantity"));
        if (amount.isValid() && !amount.isNull() && amount.toString().isEmpty() && amount.typeId() == QMetaType::QString)
            m_panel->setText(i, QStringLiteral("0"));
        else
            put(amount.isNull() || !amount.isValid() ? QStringLiteral("0") : valueText(amount), true);
    }
}

// Selects item `index` of list field i and remembers it as the list's loaded position.
void RecordDialogWidget::rememberIndex(int i, int index)
{
    m_panel->combo(i)->setCurrentIndex(index);
    m_panel->setTag(i, QString::number(index));
}

void RecordDialogWidget::fillList(int i)
{
    if (!m_panel->combo(i))
        return;
    fillListItems(i);
    selectAfterFilling(i);
    selectStoredItem(i);
    trackCategory(i);
    preselectByCode(i);
}

// The items of list field i, with the parameters its window code gives the list.
void RecordDialogWidget::fillListItems(int i)
{
    AppState& s = appState();
    const FieldDescriptor& f = m_panel->descriptors()[i];
    ComboBoxControl* combo = m_panel->combo(i);
    // Filling.
    int id1 = 0;
    bool useExtra = false;
    QString filter;
    if (m_kind == KindPlanMenu && i >= 1 && i <= 3)
        id1 = static_cast<int>(s.presetId2);
    // A day-menu line offers the eater types of the day's menu types and those the day already counts,
    // whichever plan-menu they have been moved to since, and the dishes (and their categories) with an
    // output for one of them.
    if (m_kind == KindDayMenus && (i == 0 || i == 1))
        id1 = static_cast<int>(s.eaterListTypeMenuId);
    if (m_kind == KindDayMenus && i <= 2) {
        useExtra = true;
        filter = DayMenuEaterTypeFilter(s.dayMenuTypeMenuIds, s.documentDayMenuId);
    }
    fillCombo(*combo, f.size, id1, useExtra, 0, filter);
    // The product list of a replacement is filled again for the owner; a list whose query does not take
    // the owner gives the same items, which it already has.
    if (m_kind == KindReplacements && i == 0 &&
        FillListSql(f.size, ListSqlQuery, static_cast<int>(s.presetId2)) != FillListSql(f.size, ListSqlQuery, id1))
        fillCombo(*combo, f.size, static_cast<int>(s.presetId2));
}

// The selections some lists take as soon as they are filled.
void RecordDialogWidget::selectAfterFilling(int i)
{
    AppState& s = appState();
    ComboBoxControl* combo = m_panel->combo(i);
    // Selections right after filling.
    if (m_kind == KindSearch && (i == 2 || i == 3) && combo->count() > 0)
        combo->setCurrentIndex(0);
    if (m_kind == KindTechCards && i == 1)
        combo->setCurrentIndex(s.presetId1 < combo->count() ? static_cast<int>(s.presetId1) : -1);
    if (m_kind == KindTechCards && i == 6 && combo->count() > 0)
        combo->setCurrentIndex(0);
    if (m_kind == KindFixedPlannedCost || (m_kind == KindTotalDishVolumes && i == 0)) {
        const int at = combo->findKey(static_cast<int>(s.presetId1));
        if (at >= 0)
            rememberIndex(i, at);
    }
    if (m_kind == KindRecipes && i == 8) {
        QStringList texts;
        for (int n = 0; n < combo->count(); ++n)
            texts << combo->itemText(n);
        const QStringList numbered = NumberDuplicateTexts(texts);
        for (int n = 0; n < combo->count(); ++n)
            combo->setItemText(n, numbered[n]);
    }
}

// The item of the stored value (or the start value of a new record).
void RecordDialogWidget::selectStoredItem(int i)
{
    AppState& s = appState();
    const FieldDescriptor& f = m_panel->descriptors()[i];
    ComboBoxControl* combo = m_panel->combo(i);
    if (isNewRecord()) {
        if (m_kind == KindEaterTypes && f.name == QStringLiteral("tip") && !s.copyRecord) {
            const int at = combo->findKey(0);
            if (at >= 0)
                rememberIndex(i, at);
        }
    } else if (hasStoredRow()) {
        m_panel->setTag(i, QStringLiteral("-1"));
        const QVariant stored = storedValue(i);
        // A field bound to no column (the menu type of a plan-menu row) has no whole number to read.
        bool whole = !f.name.isEmpty();
        long long v = 0;
        if (stored.isValid() && !stored.isNull()) {
            const std::optional<double> n = db::JetValue::toNumber(stored);
            whole = n.has_value();
            v = n ? static_cast<long long>(*n) : 0;
        }
        const bool categoryDay = m_kind == KindDayMenus && i == 0 && s.typeMenuStatus == 1;
        const bool searched = v > 0 || !whole || m_kind == KindUsers || m_kind == KindSeasonalLosses || categoryDay;
        if (searched) {
            for (int n = 0; n < combo->count(); ++n) {
                const long long key = combo->itemKey(n);
                bool match = false;
                if (m_kind == KindPlanMenu && i == 0)
                    match = key == s.presetId2;
                else if (m_kind == KindFoodNorms && i == 1)
                    match = combo->itemText(n) == s.presetText3;
                else if (categoryDay)
                    match = key == s.dialogCategoryId;
                else if (m_kind == KindExpense && i == 0)
                    match = key == s.presetLineId;
                else if (m_kind == KindCurrencies && i == 2) {
                    const QVariant status = DbLookupValue(QStringLiteral("select * from valuta where IDVAL=") +
                                                              QString::number(s.currentRecordId) + QStringLiteral(";"),
                                                          QStringLiteral("status"));
                    if (db::JetValue::toNumber(status).value_or(0) == -1)
                        combo->setCurrentIndex(0);
                    break;
                } else
                    match = key == v;
                if (match) {
                    rememberIndex(i, n);
                    break;
                }
            }
            if (m_kind == KindStoreBalances && i == 0) {
                m_state.loadedProductId = v;
                m_panel->setTag(i, QString::number(v));
            }
        }
        if (m_kind == KindEaterTypes && f.name == QStringLiteral("tip")) {
            const int at = combo->findKey(static_cast<int>(v));
            if (at >= 0)
                rememberIndex(i, at);
        }
        if (m_kind == KindDayMenus && i == 2) {
            m_panel->setTag(i, QStringLiteral("-1"));
            if (s.presetId2 > 0) {
                const int at = combo->findKey(static_cast<int>(s.presetId2));
                if (at >= 0)
                    rememberIndex(i, at);
            }
        }
        if (categoryDay) {
            m_panel->setTag(i, QStringLiteral("-1"));
            if (!s.presetText2.isEmpty()) {
                const QVariant id = DbLookupValue(QStringLiteral("select * from type_meal where tname=\"") +
                                                      SqlEscape(s.presetText2) + QStringLiteral("\";"),
                                                  QStringLiteral("id"));
                const int at = combo->findKey(id.toInt());
                if (at >= 0)
                    rememberIndex(i, at);
            }
        }
    }
}

// The dish lists filled after a category list read the category chosen there; every other list clears it.
void RecordDialogWidget::trackCategory(int i)
{
    AppState& s = appState();
    ComboBoxControl* combo = m_panel->combo(i);
    // Category tracking: the dish lists filled after this field read the category chosen here.
    if (m_kind == KindPlanMenu && i == 2) {
        if (combo->currentIndex() < 0 && combo->count() > 0)
            combo->setCurrentIndex(0);
        s.dialogCategoryId = combo->selectedKey(-1);
    } else if (m_kind == KindDayMenus && i == 0) {
        if (combo->currentIndex() >= 0)
            s.dialogCategoryId = combo->selectedKey();
    } else {
        s.dialogCategoryId = -1;
    }
}

// The owner, preset or stored choice some window codes select, and the title the list gives.
void RecordDialogWidget::preselectByCode(int i)
{
    AppState& s = appState();
    ComboBoxControl* combo = m_panel->combo(i);
    // Preselection by window code.
    auto select = [&](long long key) {
        const int at = combo->findKey(static_cast<int>(key));
        if (at >= 0)
            rememberIndex(i, at);
    };
    if (m_kind == KindSeasonalLosses && i == 0)
        select(s.presetId1);
    if (m_kind == KindNutrientDistribution && i == 0 && combo->count() > 1)
        combo->setCurrentIndex(isNewRecord() || isTrue(storedColumn(QStringLiteral("vidTipDovl"))) ? 1 : 0);
    if (m_kind == KindCategoryOutputs && i == 0)
        select(s.outputsComboId);
    if (m_kind == KindCategoryOutputs && i == 1)
        select(s.outputsTypeEatingId);
    // An owner preset chooses the card of a new output or a copy; an edited output keeps its own card.
    if (m_kind == KindOutputs && i == 0 && (isNewRecord() || s.copyRecord))
        select(s.parentRecordId);

    if (i == titleField())
        m_state.recordTitleText = combo->currentText();
}

void RecordDialogWidget::fillOther(int i)
{
    const AppState& s = appState();
    const FieldDescriptor& f = m_panel->descriptors()[i];
    const bool stored = !isNewRecord() && hasStoredRow();
    const QVariant v = stored ? storedValue(i) : QVariant();
    const bool printOptions = m_kind == KindPrintOptions || m_kind == KindCardPrintOptions;
    switch (f.controlType) {
    case FieldCheck: {
        if (printOptions) {
            // The print options take their ticks from the preset or from the load's completion.
            if (s.printOptionPreset != 0) {
                const int on = i == s.printOptionPreset ? 1 : 0;
                m_panel->setText(i, QString::number(on));
                m_panel->setTag(i, QString::number(on));
            }
            break;
        }
        const int on = isTrue(v) ? 1 : 0;
        m_panel->setText(i, QString::number(on));
        m_panel->setTag(i, QString::number(on));
        if (m_kind == KindSearch) {
            m_panel->setText(i, QStringLiteral("1"));
            m_panel->setTag(i, QStringLiteral("1"));
        }
        break;
    }
    case FieldDate: {
        DateField* d = m_panel->dateField(i);
        if (stored) {
            const std::optional<double> n = db::JetValue::toDateNumber(v);
            d->setValue(n ? db::JetValue::fromJetDate(*n) : QDateTime());
            m_panel->setTag(i, d->text());
        } else {
            // A receipt's batch is made and used by from the receipt's own day, not the day it is typed.
            const QDate day = m_kind == KindStoreBalances && s.periodEnd.isValid() ? s.periodEnd
                              : m_kind == KindReceipts && s.documentDate.isValid() ? s.documentDate
                                                                                   : QDate::currentDate();
            d->setValue(QDateTime(day, QTime(0, 0)));
        }
        break;
    }
    case FieldTime: {
        DateField* d = m_panel->dateField(i);
        d->setValue(QDateTime(QDate(1899, 12, 30), QTime(0, 0)));
        if (stored) {
            const std::optional<double> n = db::JetValue::toDateNumber(v);
            if (n) {
                d->setValue(db::JetValue::fromJetDate(*n));
                m_panel->setTag(i, d->text());
            }
        } else if (m_kind == KindVitaminisationJournal && (i == 6 || i == 7)) {
            d->setValue(QDateTime(QDate(1899, 12, 30), i == 6 ? UsualVitaminAddingTime() : UsualVitaminMealTime()));
        } else {
            d->setValue(QDateTime(QDate(1899, 12, 30), QTime::currentTime()));
        }
        break;
    }
    case FieldNote:
    case FieldSpin:
    case FieldPassword:
        // A password box never shows what is stored.
        if (f.controlType != FieldPassword) {
            m_panel->setText(i, valueText(v));
            m_panel->setTag(i, valueText(v));
        }
        break;
    case FieldList2: {
        if (ComboBoxControl* combo = m_panel->combo(i))
            fillCombo(*combo, f.size);
        m_panel->setText(i, valueText(v));
        m_panel->setTag(i, valueText(v));
        break;
    }
    case FieldOption: {
        const bool on = isTrue(v);
        m_panel->setText(i, on ? QStringLiteral("1") : QStringLiteral("0"));
        m_panel->setTag(i, on ? QStringLiteral("1") : QStringLiteral("0"));
        if (!stored && (m_kind == KindTotalDishVolumes || m_kind == KindNutrientDistribution)) {
            if (i == FieldIndexByCaption(QStringLiteral("Точно")))
                m_panel->setText(i, QStringLiteral("1"));
            if (i == FieldIndexByCaption(QStringLiteral("Интервал")))
                m_panel->setText(i, QStringLiteral("0"));
        }
        break;
    }
    default:
        break;
    }
    if (f.controlType == FieldNote || f.controlType == FieldList2 || f.controlType == FieldSpin) {
        if (i == titleField())
            m_state.recordTitleText = m_panel->text(i);
    }
}

void RecordDialogWidget::completeLoad()
{
    const AppState& s = appState();
    RunCompletionSteps(m_kind, CompletionStep::OptionPair, *this);

    // The buttons follow every field in the tab order.
    QWidget* previous = nullptr;
    for (int i = 0; i < m_panel->fieldCount(); ++i) {
        QWidget* w = m_panel->control(i);
        if (!w || qobject_cast<QLabel*>(w))
            continue;
        if (previous)
            setTabOrder(previous, w);
        previous = w;
    }
    for (QPushButton* b : {m_ok, m_cancel, m_help}) {
        if (previous)
            setTabOrder(previous, b);
        previous = b;
    }

    RunCompletionSteps(m_kind, CompletionStep::ZeroAmounts, *this);

    // Frame, dialog and the row of buttons; the dialog is centred on the screen.
    const FieldPanelGeometry& g = m_panel->geometry();
    m_panel->move(0, 0);
    const int buttonsTop = Twips::toPixelsY(g.frameHeight + 100);
    for (QPushButton* b : {m_ok, m_cancel, m_help, m_fill})
        b->move(b->x(), buttonsTop);
    const QSize size(Twips::toPixelsX(g.frameWidth + 90), Twips::toPixelsY(g.frameHeight + 910));
    setFixedSize(size);
    if (QScreen* screen = QApplication::primaryScreen()) {
        const QRect area = screen->availableGeometry();
        move(area.x() + (area.width() - size.width()) / 2, area.y() + (area.height() - size.height()) / 2);
    }

    QString title = m_state.recordTitleText;
    if (m_kind == KindMenuRequirementDishes)
        title = valueText(DbLookupValue(QStringLiteral("select * from card_recipes where id=") +
                                            QString::number(s.lineCardId) + QStringLiteral(";"),
                                        QStringLiteral("cname")));
    m_fill->setVisible(m_kind == KindDishes);
    m_fill->setEnabled(static_cast<bool>(recordDialogHooks().fillDish));
    RunCompletionSteps(m_kind, CompletionStep::Search, *this);
    RunCompletionSteps(m_kind, CompletionStep::PlanMenuPreset, *this);
    RunCompletionSteps(m_kind, CompletionStep::PrintOptions, *this);
    RunCompletionSteps(m_kind, CompletionStep::NewRecordPresets, *this);
    if (m_kind == KindMenuRequirementProducts)
        title = valueText(DbLookupValue(QStringLiteral("select * from products where id=") +
                                            QString::number(s.lineProductId) + QStringLiteral(";"),
                                        QStringLiteral("pname")));
    if (m_kind == KindVitaminisationJournal)
        title = m_panel->text(2);
    if (m_kind == KindSearch)
        title = searchState().searchFormCaption;
    setCaption(RecordDialogCaption(m_kind, title, s.currentRecordId == 0 || s.copyRecord));
    // OK works only where the saving rules can save this code.
    m_ok->setEnabled(recordSavingRules().canSave(m_kind));
}

// The dialog's own message boxes give the activation back without the dialog having been left, so the
// activation steps run when the dialog is shown (the kept search dialog each time it shows again).
void RecordDialogWidget::showEvent(QShowEvent* event)
{
    widenToTitle(this);
    QDialog::showEvent(event);
    if (!event->spontaneous())
        Form_Activate();
}

void RecordDialogWidget::Form_Activate()
{
    const AppState& s = appState();
    const bool edited = s.currentRecordId != 0 && !s.copyRecord;
    switch (m_kind) {
    case KindSearch:
        m_modified = false;
        focusField(0);
        break;
    case KindPlanMenu:
        focusField(3);
        break;
    case KindRecipes:
        if (edited)
            focusField(m_state.recipeLineIsCard || m_state.recipeLineIsComment ? 5 : 4);
        else
            focusField(3);
        break;
    case KindVitaminContents:
        focusField(edited ? 2 : 1);
        break;
    case KindFoodNorms:
        if (comboIndex(1) < 0)
            focusField(1);
        else if (fieldText(2).isEmpty())
            focusField(2);
        else
            focusField(3);
        break;
    case KindDayMenus:
        if (s.currentRecordId != 0)
            focusField(3);
        break;
    case KindMenuRequirementProducts:
        if (s.lineTypeEatingId == 0)
            ignoringErrors([this] { computeLineShares(); });
        break;
    default:
        break;
    }
    // Typing goes into a field, never onto a button: when no step above chose a field, the first one
    // that takes input has the focus.
    for (int i = 0; i < m_panel->fieldCount() && m_panel->fieldOf(focusWidget()) < 0; ++i)
        if (!m_panel->checkBox(i))
            focusField(i);
    RunCompletionSteps(m_kind, CompletionStep::Activate, *this);
}

// The share of each work row of the product line in the four totals shown, for spreading a changed total
// over the rows.
void RecordDialogWidget::computeLineShares()
{
    AppState& s = appState();
    const QString sql = QStringLiteral("SeLECT * FROM menutr_point1, products,ed_izmer WHERE  id_card=") +
                        QString::number(s.lineCardId) + QStringLiteral(" ") +
                        (s.lineEatingId == 0 ? QStringLiteral(" ") : QStringLiteral("and id_eating=") + QString::number(s.lineEatingId)) +
                        QStringLiteral("  and id_product=") + QString::number(s.lineProductId) +
                        QStringLiteral(" and products.id=menutr_point1.id_product and ed_izmer.id=products.id_ed_izmer and idm1=") +
                        QString::number(s.lineMenuReqId) + QStringLiteral(" ORDER BY menutr_point1.IDMP1;");
    const char* columns[] = {"kol", "kolv", "kolN", "kolNv"};
    QVector<double> values[4];
    auto rows = currentDatabase()->openRecordset(sql, db::RecordsetType::Snapshot);
    for (; !rows->eof(); rows->moveNext()) {
        for (int c = 0; c < 4; ++c)
            values[c] << db::JetValue::toNumber(rows->value(QString::fromLatin1(columns[c]))).value_or(0);
    }
    const int fields[] = {1, 2, 4, 5};
    QStringList* targets[] = {&s.lineValuesA, &s.lineValuesB, &s.lineValuesC, &s.lineValuesD};
    for (int c = 0; c < 4; ++c)
        *targets[c] = LineShares(values[c], db::JetFunctions::leadingNumber(fieldText(fields[c]), true));
}

// ---- Text fields -----------------------------------------------------------------------------------

void RecordDialogWidget::onTextChanged(int i)
{
    if (m_loading)
        return;
    if (m_panel->tag(i) != m_panel->text(i))
        MarkRecordModified();
}

void RecordDialogWidget::onFieldEntered(int i)
{
    const int type = m_panel->descriptors()[i].controlType;
    if (type == FieldText || type == FieldPassword) {
        if (QLineEdit* e = m_panel->lineEdit(i))
            QTimer::singleShot(0, e, [e] { e->selectAll(); });
        recordSavingRules().Text1_GotFocus(*this, i);
    } else if (type == FieldNote) {
        if (QPlainTextEdit* n = m_panel->note(i))
            n->selectAll();
    } else if (type == FieldSpin) {
        if (QSpinBox* sp = m_panel->spin(i))
            sp->selectAll();
    }
}

void RecordDialogWidget::onFieldLeft(int i)
{
    // While the focus goes back to a refused text, the field it passed through was not worked in: its
    // leaving asks and recomputes nothing.
    if (m_unloading || m_leaveFailed)
        return;
    switch (m_panel->descriptors()[i].controlType) {
    case FieldText:
        Text1_LostFocus(i);
        break;
    case FieldList:
        Cm1_LostFocus(i);
        break;
    case FieldDate:
    case FieldTime:
        // A typed day its month does not have is refused; the field keeps its date from before.
        if (DateField* d = m_panel->dateField(i); d && !d->acceptTyped()) {
            holdFocusAfterRefusal(i, true);
            break;
        }
        recordSavingRules().DT1_LostFocus(*this, i);
        break;
    default:
        break;
    }
}

void RecordDialogWidget::Text1_LostFocus(int i)
{
    const FieldDescriptor& f = m_panel->descriptors()[i];
    const LeaveOutcome out = ApplyLeaveRules(m_panel->text(i), f.numberFormat, f.check);
    if (out.negativeNotice)
        Messages::info(NegativeValueMessage());
    if (out.text != m_panel->text(i))
        m_panel->setText(i, out.text);
    LeaveFailure failure = out.failure;
    if (failure == LeaveFailure::None) {
        if (m_kind == KindVitaminisationJournal && (i == 3 || i == 4))
            setFieldText(5, VitaminJournalTotal(fieldText(3), fieldText(4)));
        if (m_kind == KindMenuRequirementProducts && caption().contains(QLatin1Char('*')))
            recalcMenuRequirementLine(i);
        if (isOneOf(m_kind, {KindReceipts, KindStoreBalances, KindOrders})) {
            bool ok = true;
            if (i == 2 || i == 3)
                ok = recordSavingRules().RecalcAmounts(*this, i);
            else if (i == 4)
                ok = recordSavingRules().RecalcFromAmount(*this, i);
            if (!ok)
                failure = LeaveFailure::Fraction;
        }
    }
    if (failure == LeaveFailure::None)
        return;
    Messages::warning(LeaveFailureMessage(failure));
    if (failure == LeaveFailure::Fraction) {
        QString text = m_panel->text(i);
        text.replace(QLatin1Char('.'), QLatin1Char(','));
        m_panel->setText(i, text);
        // A line's sum stays what the accepted quantity and price made of it: the refused text cannot be
        // saved (the focus stays with it), and a sum put to 0 here would outlast the text's correction
        // whenever the refused field was not the quantity or the price.
    }
    // The text that failed stays; the focus goes back to it once the move that left it is over.
    holdFocusAfterRefusal(i, failure != LeaveFailure::WholeNumber);
}

// A field refused what was typed: the OK that follows does nothing, and the focus goes back to the field
// once the move that left it is over.
void RecordDialogWidget::holdFocusAfterRefusal(int i, bool selectAll)
{
    m_leaveFailed = true;
    QTimer::singleShot(0, this, [this, i, selectAll] {
        focusField(i, selectAll);
        m_leaveFailed = false;
    });
}

void RecordDialogWidget::recalcMenuRequirementLine(int i)
{
    const AppState& cs = appState();
    AppState& s = appState();
    const int partner = i == 1 ? 2 : i == 2 ? 1 : i == 4 ? 5 : i == 5 ? 4 : -1;
    if (cs.lineTypeEatingId != 0) {
        if (db::JetFunctions::leadingNumber(fieldText(i), true) == 0 || tag(i) == fieldText(i))
            return;
        // The rows of this dish (in this meal, when the line has one) for the eater type: the eater count
        // is read from the first of them, in the order the rows were written.
        const QString meal = cs.lineEatingId != 0 ? QStringLiteral(" and id_eating=") + QString::number(cs.lineEatingId) : QString();
        const QString sql = QStringLiteral("SeLECT * FROM menutr_point1, products,ed_izmer WHERE id_type_eating=") +
                            QString::number(cs.lineTypeEatingId) + QStringLiteral(" and id_card=") + QString::number(cs.lineCardId) +
                            meal + QStringLiteral(" and id_product=") + QString::number(cs.lineProductId) +
                            QStringLiteral(" and products.id=menutr_point1.id_product and ed_izmer.id=products.id_ed_izmer and idm1=") +
                            QString::number(cs.lineMenuReqId) + QStringLiteral(" ORDER BY menutr_point1.IDMP1;");
        ignoringErrors([&] {
            setEditedRecord(currentDatabase()->openRecordset(sql));
            db::Recordset* rows = editedRecord();
            s.lineEaterCount = 0;
            if (rows && !rows->eof()) {
                const double kol = db::JetValue::toNumber(rows->value(QStringLiteral("kol"))).value_or(0);
                if (kol > 0) {
                    const double factor = db::JetFunctions::leadingNumber(QStringLiteral("0") + valueText(DbLookupValue(
                        QStringLiteral("select * from ed_izmer where id=") + valueText(rows->value(QStringLiteral("id_ed_izmer"))) + QStringLiteral(";"),
                        QStringLiteral("koef"))), true);
                    const double kolv = db::JetValue::toNumber(rows->value(QStringLiteral("kolv"))).value_or(0);
                    s.lineEaterCount = static_cast<long long>(db::JetValue::roundHalfEven(kolv * factor / kol));
                }
                if (s.lineEaterCount >= 1 && partner >= 0) {
                    long digits = static_cast<long>(db::JetValue::toNumber(rows->value(QStringLiteral("rule_okr"))).value_or(0)) - 1;
                    if (digits == -1)
                        digits = GetSetting(QStringLiteral("Settings"), QStringLiteral("tochOkrugl"), QStringLiteral("3")).toLong();
                    const double koef = db::JetValue::toNumber(rows->value(QStringLiteral("koef"))).value_or(1);
                    recordSavingRules().RecalcLineQuantity(*this, partner, i, digits, static_cast<int>(s.lineEaterCount), koef);
                }
            }
        });
    } else {
        if (tag(i) == fieldText(i))
            return;
        const QString meal = cs.lineEatingId != 0 ? QStringLiteral("and id_eating=") + QString::number(cs.lineEatingId) : QStringLiteral(" ");
        const QString sql = QStringLiteral("SeLECT * FROM menutr_point1, products,ed_izmer WHERE id_card=") +
                            QString::number(cs.lineCardId) + QStringLiteral(" ") + meal + QStringLiteral(" and id_product=") +
                            QString::number(cs.lineProductId) +
                            QStringLiteral(" and products.id=menutr_point1.id_product and ed_izmer.id=products.id_ed_izmer and idm1=") +
                            QString::number(cs.lineMenuReqId) + QStringLiteral(" ORDER BY menutr_point1.IDMP1;");
        const QStringList* shares = i == 1 ? &cs.lineValuesA : i == 2 ? &cs.lineValuesB : i == 4 ? &cs.lineValuesC : i == 5 ? &cs.lineValuesD : nullptr;
        if (shares && partner >= 0)
            ignoringErrors([&] { recordSavingRules().DistributeLineQuantity(*this, partner, i, sql, *shares); });
    }
    setTag(i, fieldText(i));
}

// ---- Lists and dates -------------------------------------------------------------------------------

void RecordDialogWidget::onComboClicked(int k)
{
    if (m_panel->descriptors()[k].controlType == FieldList2) {
        if (!m_loading && m_panel->text(k) != m_panel->tag(k))
            MarkRecordModified();
        return;
    }
    Cm1_Click(k);
}

void RecordDialogWidget::onComboTyped(int k)
{
    if (m_panel->descriptors()[k].controlType == FieldList2) {
        if (!m_loading)
            MarkRecordModified();
        return;
    }
    Cm1_Change(k);
}

void RecordDialogWidget::onDateChanged(int k)
{
    if (!m_loading && m_panel->tag(k) != m_panel->text(k))
        MarkRecordModified();
}

void RecordDialogWidget::stepSearchReset()
{
    SearchState& search = searchState();
    search.searchParamsChanged = true;
    search.searchColumn = -1;
    search.searchStartPosition = search.searchPosition;
    search.searchWrapped = false;
    search.searchMatchCount = 0;
}

void RecordDialogWidget::stepCategoryToggle()
{
    AppState& s = appState();
    const long long c = comboKey(m_kind == KindPlanMenu ? 2 : 0);
    s.dialogCategoryId = s.dialogCategoryId == c ? -1 : c;
}

// True when the menu type's way of forming changed (the dish category and meal lists then follow it).
bool RecordDialogWidget::stepMenuTypeStatus(bool refillDays, int k)
{
    AppState& s = appState();
    const long long menuType = comboKey(0);
    const QVariant status = DbLookupValue(QStringLiteral("select * from type_menu where id=") + QString::number(menuType) +
                                              QStringLiteral(";"),
                                          QStringLiteral("status"));
    const int value = static_cast<int>(db::JetValue::toNumber(status).value_or(0));
    if (value == s.typeMenuStatus) {
        if (refillDays && k == 0)
            refillCombo(1, ListMenuTypeDays, static_cast<int>(menuType));
        return false;
    }
    s.typeMenuStatus = value;
    return true;
}

void RecordDialogWidget::stepDishRefill(int k)
{
    const AppState& s = appState();
    if ((m_kind == KindPlanMenu && k == 2 && s.dialogCategoryId > 0 && s.typeMenuStatus == 1) ||
        (m_kind == KindDayMenus && k == 0 && s.typeMenuStatus == 1))
        recordSavingRules().RefillDishesByCategory(*this);
}

void RecordDialogWidget::stepEquipmentMake(int k)
{
    if (m_kind != KindRoomEquipment || k != 1 || !fieldMade(2))
        return;
    setFieldText(2, valueText(DbLookupValue(QStringLiteral("select * from OBORUDOV where idObor=") + QString::number(comboKey(1)),
                                            QStringLiteral("marka"))));
}

void RecordDialogWidget::stepBatchUnit(int k)
{
    if (m_kind != KindStoreBalances || k != 0)
        return;
    const long long product = comboKey(0);
    setTag(0, QString::number(product));
    if (product == m_state.loadedProductId)
        return;
    m_state.loadedProductId = product;
    if (!fieldMade(1))
        return;
    const long long unit = static_cast<long long>(db::JetFunctions::leadingNumber(
        QStringLiteral("0") + valueText(DbLookupValue(QStringLiteral("select * from products where id=") + QString::number(product),
                                                     QStringLiteral("id_ed_izmer"))),
        true));
    ComboBoxControl* units = m_panel->combo(1);
    if (!units)
        return;
    const int at = units->findKey(static_cast<int>(unit));
    if (at >= 0) {
        units->setCurrentIndex(at);
        setTag(1, QString::number(at));
    }
}

void RecordDialogWidget::stepRecipeDish(int k)
{
    if (m_kind != KindRecipes || k != 1)
        return;
    appState().presetId3 = comboKey(1);
    m_state.recipeLineIsCard = checkValue(2) == 1;
    m_state.recipeLineIsComment = checkValue(7) == 1;
    recordSavingRules().ОснПродукт(*this);
    recordSavingRules().Коммент(*this);
}

// The category toggle, the menu type's way of forming and the dish refill of plan-menu rows and day-menu
// lines.
void RecordDialogWidget::stepMenuChain(int k, bool refillDays)
{
    if (m_kind == KindPlanMenu || m_kind == KindDayMenus) {
        stepCategoryToggle();
        if (m_kind == KindPlanMenu && stepMenuTypeStatus(refillDays, k) && k == 0)
            recordSavingRules().ApplyPlanMenuType(*this);
    }
    stepDishRefill(k);
}

// What follows a list's choice: the unit of a line's product or batch, the norm of a group, the eater
// count of a day-menu line.
void RecordDialogWidget::stepDependentLookups(int k)
{
    RecordSavingRules& rules = recordSavingRules();
    if ((m_kind == KindReceipts || m_kind == KindOrders) && k == 0)
        rules.SelectDefaultLineUnit(*this);
    if (m_kind == KindExpense || m_kind == KindWriteOffs)
        rules.ShowBatchUnitName(*this);
    if (m_kind == KindFoodNorms && (k == 0 || k == 1))
        rules.ShowGroupNorm(*this);
    if (m_kind == KindDayMenus && k == 2)
        rules.LoadEaterCount(*this);
}

void RecordDialogWidget::Cm1_Click(int k)
{
    stepEquipmentMake(k);
    if ((m_kind == KindOrders || m_kind == KindReceipts) && k == 0 && fieldMade(3)) {
        setFieldText(3, QStringLiteral("0"));
        setFieldText(3, valueText(DbLookupValue(QStringLiteral("select * from products where id=") +
                                                    QString::number(comboKey(0)) + QStringLiteral(";"),
                                                QStringLiteral("plpris"))));
    }
    // A stock batch's product list keeps the product id as its tag: compare ids, not positions.
    const bool batchProduct = m_kind == KindStoreBalances && k == 0;
    const QString batchTag = batchProduct ? tag(0) : QString();
    stepBatchUnit(k);
    if (m_kind == KindSearch) {
        stepSearchReset();
        return;
    }
    if (m_loading)
        return;
    if (batchProduct ? batchTag != QString::number(comboKey(0)) : tag(k).toInt() != comboIndex(k))
        MarkRecordModified();
    if (m_kind == KindExpense || m_kind == KindWriteOffs)
        recordSavingRules().ShowBatchStoreName(*this);
    stepRecipeDish(k);
    stepMenuChain(k, true);
    stepDependentLookups(k);
}

void RecordDialogWidget::Cm1_Change(int k)
{
    if (m_kind == KindSearch) {
        stepSearchReset();
        return;
    }
    if (m_loading)
        return;
    MarkRecordModified();
    if (ComboBoxControl* combo = m_panel->combo(k))
        ComboAutoComplete(*combo);
    stepRecipeDish(k);
    stepMenuChain(k, false);
    stepDependentLookups(k);
    stepBatchUnit(k);
}

void RecordDialogWidget::Cm1_KeyDown(int k, int key, Qt::KeyboardModifiers modifiers)
{
    if (m_kind == KindSearch) {
        stepSearchReset();
        return;
    }
    if (key == Qt::Key_Backspace && !(modifiers & Qt::ShiftModifier)) {
        if (ComboBoxControl* combo = m_panel->combo(k))
            ComboAutoCompleteBackspace(*combo);
    }
    stepMenuChain(k, false);
    stepDependentLookups(k);
}

void RecordDialogWidget::Cm1_LostFocus(int k)
{
    RecordSavingRules& rules = recordSavingRules();
    const AppState& s = appState();
    if (m_kind == KindSearch)
        return;
    stepEquipmentMake(k);
    ComboBoxControl* combo = m_panel->combo(k);
    if (combo && !m_state.recipeLineIsComment) {
        // A new product group typed into a food norm stays as typed.
        const bool newGroup = m_kind == KindFoodNorms && k == 1 && combo->currentIndex() < 0 && !combo->currentText().isEmpty();
        if (!newGroup)
            ComboSelectTypedItem(*combo, 0);
    }
    if (m_kind == KindPlanMenu && stepMenuTypeStatus(false, k) && k == 0)
        rules.ApplyPlanMenuType(*this);
    if (m_kind == KindPlanMenu && k == 2 && s.dialogCategoryId > 0 && s.typeMenuStatus == 1)
        rules.RefillDishesByCategory(*this);
    stepDependentLookups(k);
    if ((m_kind == KindReceipts || m_kind == KindStoreBalances) && k == 0)
        rules.RecalcUseByDate(*this);
}

// ---- Keys and closing ------------------------------------------------------------------------------

bool RecordDialogWidget::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() != QEvent::KeyPress)
        return QDialog::eventFilter(watched, event);
    auto* key = static_cast<QKeyEvent*>(event);
    const bool enter = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
    const Qt::KeyboardModifiers mods = key->modifiers() & ~Qt::KeypadModifier;
    const int i = m_panel->fieldOf(qobject_cast<QWidget*>(watched));
    if (key->key() == Qt::Key_Escape && mods == Qt::NoModifier) {
        Cancel_Click();
        return true;
    }
    // Enter on a button presses it.
    if (auto* button = qobject_cast<QPushButton*>(watched); button && enter && mods == Qt::NoModifier) {
        if (button->isEnabled())
            button->click();
        return true;
    }
    if (i < 0)
        return QDialog::eventFilter(watched, event);
    const int type = m_panel->descriptors()[i].controlType;
    if (enter && mods == Qt::NoModifier &&
        isOneOf(type, {FieldList, FieldList2, FieldDate, FieldTime, FieldCheck, FieldText, FieldPassword, FieldSpin})) {
        FocusNextField(i);
        return true;
    }
    if (enter)
        return QDialog::eventFilter(watched, event);
    if (type == FieldList)
        Cm1_KeyDown(i, key->key(), key->modifiers());
    return QDialog::eventFilter(watched, event);
}

void RecordDialogWidget::FocusNextField(int i)
{
    int next = i + 1;
    if (next < fieldCount()) {
        const int type = m_panel->descriptors()[next].controlType;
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
    if (m_leaveFailed)
        return;
    if (!m_ok->isEnabled())
        return;
    const OkOutcome outcome = recordSavingRules().Ok_Click(*this);
    switch (outcome) {
    case OkOutcome::Saved:
        appState().dialogResult = -1;
        unload();
        break;
    case OkOutcome::ClosedUnsaved:
        m_modified = false;
        unload();
        break;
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
        return false;
    }
    if (answer == MsgAnswer::No) {
        m_modified = false;
        return true;
    }
    return false;
}

void RecordDialogWidget::Cancel_Click()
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

void RecordDialogWidget::reject() { Cancel_Click(); }

void RecordDialogWidget::closeEvent(QCloseEvent* event)
{
    if (m_unloading || !m_modified || isOneOf(m_kind, {KindSearch, KindPrintOptions, KindCardPrintOptions}) ||
        askToSave()) {
        event->accept();
        unload();
        return;
    }
    event->ignore();
}

void RecordDialogWidget::unload()
{
    if (m_unloading && !isVisible())
        return;
    m_unloading = true;
    CloseRecordset(m_edited);
    // The search dialog kept between searches goes for good: the next search loads it anew.
    if (LoadedRecordDialog() == this && !isModal()) {
        UnloadRecordDialog();
        return;
    }
    done(appState().dialogResult ? QDialog::Accepted : QDialog::Rejected);
}

void RecordDialogWidget::ShowDialogHelp()
{
    const QString chapter = ManualChapters::forWindowCode(m_kind);
    ignoringErrors([&chapter] { ManualHelp::open(chapter); });
}

// ---- RecordDialog ----------------------------------------------------------------------------------

int RecordDialogWidget::fieldCount() const { return m_panel->fieldCount(); }

FieldDescriptor& RecordDialogWidget::descriptor(int i)
{
    static FieldDescriptor none;
    if (!m_panel->hasField(i)) {
        none = FieldDescriptor();
        return none;
    }
    return m_panel->descriptor(i);
}

const FieldDescriptor& RecordDialogWidget::descriptor(int i) const { return const_cast<RecordDialogWidget*>(this)->descriptor(i); }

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

int RecordDialogWidget::focusedField() const { return m_panel->fieldOf(QApplication::focusWidget()); }
bool RecordDialogWidget::okButtonHasFocus() const { return QApplication::focusWidget() == m_ok; }
QString RecordDialogWidget::tag(int i) const { return m_panel->tag(i); }
void RecordDialogWidget::setTag(int i, const QString& tag) { m_panel->setTag(i, tag); }

int RecordDialogWidget::comboIndex(int i) const
{
    ComboBoxControl* c = m_panel->combo(i);
    return c ? c->currentIndex() : -1;
}

void RecordDialogWidget::setComboIndex(int i, int index)
{
    if (ComboBoxControl* c = m_panel->combo(i))
        c->setCurrentIndex(index < c->count() ? index : -1);
}

long long RecordDialogWidget::comboKey(int i, long long none) const
{
    ComboBoxControl* c = m_panel->combo(i);
    return c ? c->selectedKey(static_cast<int>(none)) : none;
}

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

int RecordDialogWidget::checkValue(int i) const { return m_panel->checkBox(i) ? m_panel->text(i).toInt() : 0; }

void RecordDialogWidget::setCheckValue(int i, int value)
{
    if (m_panel->checkBox(i))
        m_panel->setText(i, QString::number(value));
}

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
    setCaption(MarkedCaption(caption(), m_modified));
    m_modified = true;
}

QString RecordDialogWidget::caption() const { return windowTitle(); }
void RecordDialogWidget::setCaption(const QString& caption) { setWindowTitle(caption); }

void RecordDialogWidget::setEditedRecord(std::unique_ptr<db::Recordset> recordset)
{
    CloseRecordset(m_edited);
    m_edited = std::move(recordset);
}
