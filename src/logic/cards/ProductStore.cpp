#include "logic/cards/ProductStore.h"

#include "data/common/Transactions.h"
#include "logic/cards/CardNumbers.h"
#include "data/common/AppState.h"
#include "data/common/DbAccess.h"
#include "data/common/FailedAction.h"
#include "data/common/WindowCodes.h"
#include "data/common/WindowRouter.h"
#include "platform/core/Messages.h"
#include "platform/db/Database.h"
#include "platform/db/DbError.h"
#include "platform/db/Recordset.h"

namespace {

QVariant fieldValue(const FieldDescriptor& f, const PanelValue& v)
{
    if (f.controlType == FieldList)
        return v.selected ? v.key : 0LL;
    // A check box stores a Boolean: -1 ticked, 0 not.
    if (f.controlType == FieldCheck)
        return v.text.trimmed() == QLatin1String("1") ? -1 : 0;
    const QString t = v.text.trimmed();
    if (t.isEmpty())
        return QVariant();
    double d = 0;
    if (f.numberFormat == NumberWhole)
        return t.toLongLong();
    if (f.numberFormat == NumberFraction && ReadDecimal(t, d))
        return d;
    return t;
}

QVariant amountValue(const QString& text)
{
    double d = 0;
    if (text.trimmed().isEmpty() || !ReadDecimal(text, d))
        return QVariant();
    return d;
}

void writeVitamins(db::Database& db, long long productId, const ProductFormValues& form, RefusedBox& writing)
{
    ReplaceShownVitaminRows(db, QStringLiteral("vitamin_quantity"), QStringLiteral("id_product"), productId, form.entries,
                            [&](int i, db::Recordset& rs) {
                                writing = {true, i};
                                rs.setValue(QStringLiteral("quantity"), amountValue(form.amounts.value(i)));
                            });
}

}  // namespace

ProductSaveResult SaveProduct(ProductState& state, const ProductFormValues& form)
{
    ProductSaveResult result;
    const bool adding = state.productId == 0 || state.copyMark;
    // A new product always goes through the checks, so nothing is written for a product without a row.
    const bool writeRow = state.changed || adding;
    if (writeRow) {
        result.index = CheckGeneralFields(form.fields, form.values,
                                          {QStringLiteral("products"), state.productId, state.copyMark, -1});
        if (result.index >= 0)
            return result;
        if (int i = CheckCompositionTexts(form.entries, form.amounts, QStringLiteral("products")); i >= 0)
            return {false, true, i};
    }
    db::Database* db = currentDatabase();
    if (!db)
        return result;
    long long productId = state.productId;
    RefusedBox writing;   // the vitamin box being written, for a value the file refuses
    try {
        RunInTransaction(*db, [&] {
            if (writeRow) {
                std::unique_ptr<db::Recordset> rs;
                if (adding) {
                    rs = db->openRecordset(QStringLiteral("products"));
                    rs->addNew();
                    productId = rs->value(QStringLiteral("id")).toLongLong();
                } else {
                    rs = db->openRecordset(QStringLiteral("select * from products where id=?;"),
                                           db::RecordsetType::Dynaset, {productId});
                    if (rs->eof())
                        throw db::DbError(QStringLiteral("Продукт не найден."));
                    rs->edit();
                }
                for (int i = 0; i < form.fields.size(); ++i)
                    rs->setValue(form.fields[i].name, fieldValue(form.fields[i], form.values.value(i)));
                for (int i = 0; i < form.entries.size(); ++i)
                    if (!form.entries[i].isVitamin())
                        rs->setValue(form.entries[i].field, amountValue(form.amounts.value(i)));
                rs->update();
            }
            writeVitamins(*db, productId, form, writing);
        });
    } catch (const db::ConversionError& e) {
        // A number beyond its column's range, a text beyond its length: the box is named by its caption.
        RefusedBox box = BoxOfColumn(form.fields, form.entries, e.fieldName());
        if (box.index < 0)
            box = writing;
        ShowUnstorableValue(e, form.fields, form.values, form.entries, form.amounts, box);
        return {false, box.composition, box.index};
    } catch (const db::DbError& e) {
        if (FailedAction::tellFileFailure(e))
            return result;
        Messages::warning(QStringLiteral("Возникла ошибка при сохранении данных. Проверьте, изменились ли данные в "
                                         "справочнике. Ошибка: ") +
                          QString::number(e.code()) + QLatin1Char(' ') + e.message());
        return result;
    }
    state.productId = productId;
    state.copyMark = false;
    state.changed = false;
    state.osbn = writeRow;
    AppState& s = appState();
    if (writeRow && form.values.value(product_field::Group).selected)
        s.productDialogFilterId = form.values.value(product_field::Group).key;
    s.dialogResult = 1;
    s.skipListRefresh = false;
    s.cardChanged = false;
    result.saved = true;
    result.index = -1;
    return result;
}

QStringList LoadProductComposition(long long productId, const CompositionEntries& entries)
{
    QStringList texts;
    for (int i = 0; i < entries.size(); ++i)
        texts << QStringLiteral("0");
    db::Database* db = currentDatabase();
    if (productId < 1 || !db)
        return texts;
    try {
        auto product = db->openRecordset(QStringLiteral("select * from products where id=?;"),
                                         db::RecordsetType::Dynaset, {productId});
        if (product->eof())
            return texts;
        for (int i = 0; i < entries.size(); ++i) {
            if (!entries[i].isVitamin()) {
                texts[i] = BoxNumberText(product->value(entries[i].field));
                continue;
            }
            auto row = db->openRecordset(
                QStringLiteral("select * from vitamin_quantity where id_product=? and id_vitamin=?;"),
                db::RecordsetType::Dynaset, {productId, VitaminIdByShortName(entries[i].vitaminShortName())});
            if (!row->eof())
                texts[i] = BoxNumberText(row->value(QStringLiteral("quantity")));
        }
    } catch (const std::exception&) {
    }
    return texts;
}

void OfferFoodNorms(long long productId)
{
    if (DbRecordCount(QStringLiteral("select * from norms where id_product=?;"), {productId}) > 0)
        return;
    if (!Messages::askYesNo(QStringLiteral("Рекомендуется добавить продукт в справочник \"Нормы питания\" по всем типам "
                                           "довольствующихся для корректного выполнения различных отчетов, например "
                                           "\"Анализа плана меню на соответствие нормам питания\". Открыть справочник "
                                           "\"Нормы питания\"?")))
        return;
    appState().windowCode = KindFoodNorms;
    OpenReferenceWindow();
}

QString ProductCaptionName(long long productId)
{
    return DbLookupValue(QStringLiteral("select * from products where id=?;"), QStringLiteral("pname"), {productId})
        .toString()
        .remove(QLatin1Char('*'));
}
