#include "logic/stock/DocumentCopy.h"

#include "data/common/DbAccess.h"
#include "platform/db/Database.h"
#include "logic/stock/HeaderWriter.h"
#include "logic/stock/StoreDocumentKinds.h"
#include "logic/stock/StoreDocumentState.h"

#include <QStringList>

namespace {

// The fields of a line copied from the source row, per kind.
QStringList copiedFields(int code)
{
    switch (code) {
    case StoreKindFoodNorms:
        return {QStringLiteral("id_eating"), QStringLiteral("kol")};
    case StoreKindExpense:
        return {QStringLiteral("id_storage"), QStringLiteral("quantity"), QStringLiteral("id_type_eating")};
    case StoreKindReceipt:
        return {QStringLiteral("id_product"), QStringLiteral("quantity"), QStringLiteral("id_ed_izmer"),
                QStringLiteral("cost"), QStringLiteral("date_realization"), QStringLiteral("IDSS")};
    case StoreKindWriteOff:
        return {QStringLiteral("id_storage"), QStringLiteral("quantity"), QStringLiteral("why")};
    case StoreKindOrder:
        return {QStringLiteral("id_product"), QStringLiteral("quantity"), QStringLiteral("id_ed_izmer"),
                QStringLiteral("cost"), QStringLiteral("IDSS")};
    case StoreKindDayMenu:
        return {QStringLiteral("id_card_recipe"), QStringLiteral("id_eating")};
    default:
        return {};
    }
}

}  // namespace

bool DocumentCopy::sourceHasLines(db::Database& database, const StoreDocumentState& state)
{
    const StoreKind* kind = storeKind(state.code);
    if (!kind || state.normsId < 1)
        return false;
    return DbRecordCount(&database,
                         QStringLiteral("select %1 from %2 where %3=?").arg(kind->lineKey, kind->linesTable, kind->lineLink),
                         {state.normsId}) > 0;
}

QString DocumentCopy::question(int code)
{
    switch (code) {
    case StoreKindFoodNorms:
        return QStringLiteral("У копируемой нормы уже был заполнен список норм по приемам пищи. Копировать список?");
    case StoreKindDayMenu:
        return QStringLiteral("Копируемое меню на день уже составлено. Копировать строки меню?");
    default:
        return QStringLiteral("У копируемого документа уже был заполнен список продуктов. Копировать список продуктов?");
    }
}

void DocumentCopy::copyLines(db::Database& database, const StoreDocumentState& state)
{
    const StoreKind* kind = storeKind(state.code);
    const QStringList fields = copiedFields(state.code);
    if (!kind || fields.isEmpty())
        return;
    const QString list = fields.join(QStringLiteral(", "));
    const long long target = state.headerId();
    if (state.code == StoreKindDayMenu) {
        // Each line with its eater counts, linked to the new line's key.
        auto source = database.openRecordset(
            QStringLiteral("select id, %1 from day_menu_point where id_day_menu=? order by id").arg(list),
            db::RecordsetType::Snapshot, {state.normsId});
        auto lines = database.openRecordset(QStringLiteral("day_menu_point"));
        for (; !source->eof(); source->moveNext()) {
            lines->addNew();
            for (const QString& f : fields)
                lines->setValue(f, source->value(f));
            lines->setValue(QStringLiteral("id_day_menu"), target);
            const long long newLine = lines->value(QStringLiteral("id")).toLongLong();
            lines->update();
            database.execute(QStringLiteral("insert into quantity_eating (id_day_menu_point, id_type_eating, quantity) "
                                            "select ?, id_type_eating, quantity from quantity_eating where "
                                            "id_day_menu_point=?"),
                             {newLine, source->value(QStringLiteral("id")).toLongLong()});
        }
        return;
    }
    QString insert = QStringLiteral("insert into %1 (%2, %3) select %2, ? from %1 where %3=? order by %4")
                         .arg(kind->linesTable, list, kind->lineLink, kind->lineKey);
    if (state.code == StoreKindReceipt)
        insert = QStringLiteral(
                     "insert into storage (%1, id_receipt, status) select %1, ?, 0 from storage where "
                     "id_receipt=? order by id")
                     .arg(list);
    database.execute(insert, {target, state.normsId});
}

bool DocumentCopy::write(db::Database& database, StoreDocumentState& state, HeaderForm& form, bool withLines)
{
    state.documentChanged = true;
    std::function<void(db::Database&)> lines;
    if (withLines)
        lines = [&state](db::Database& db) { copyLines(db, state); };
    return HeaderWriter::save(database, state, form, lines) == HeaderOutcome::Written;
}
