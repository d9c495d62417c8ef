// Filling the record dialog's fields as it loads: the stored or start text of each text field, the items
// and the chosen item of each list, the ticks, dates and times of the others.

#include "records/RecordDialogWidget.h"
#include "records/RecordDialogHelpers.h"

#include "logic/records/VitaminJournalTimes.h"
#include "platform/db/JetFunctions.h"
#include "data/common/AppState.h"
#include "data/common/DbAccess.h"
#include "data/common/ListCatalogue.h"
#include "platform/controls/ListTarget.h"
#include "data/common/WindowCodes.h"
#include "platform/controls/ComboBoxControl.h"
#include "platform/db/Database.h"
#include "platform/db/JetValue.h"
#include "logic/records/FieldInputRules.h"
#include "logic/records/RecordDialogRules.h"
#include "logic/records/RecordSavingRules.h"
#include "logic/stock/BatchChoices.h"

#include <QAbstractItemView>
#include <QSignalBlocker>

using namespace recorddialog;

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
        // A vitamin the file does not name reads no amount: the lookup gives the empty text, as for no row.
        const QVariant vitaminId =
            DbLookupValue(QStringLiteral("select * from vitamin where shname=?;"), QStringLiteral("id"), {f.name.mid(1)});
        const QString sql = m_kind == KindPhysiologicalNorms
                                ? QStringLiteral("select * from fnorms_vit where idf=? and  id_vitamin=?;")
                                : QStringLiteral("select * from vitamin_quantity where id_product=? and  id_vitamin=?;");
        const QVariant amount = DbLookupValue(sql, m_kind == KindPhysiologicalNorms ? QStringLiteral("kol") : QStringLiteral("quantity"),
                                              {s.currentRecordId, vitaminId});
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
                    const QVariant status = DbLookupValue(QStringLiteral("select * from valuta where IDVAL=?;"),
                                                          QStringLiteral("status"), {s.currentRecordId});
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
                const QVariant id = DbLookupValue(QStringLiteral("select * from type_meal where tname=?;"), QStringLiteral("id"),
                                                  {s.presetText2});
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
