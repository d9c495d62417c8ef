/*
 * Works out what saving one food norm means for the other rows of its group, asking the user where
 * the answer is open, and hands back SQL statements instead of running them. The plan first
 * refuses a product that already has a norm, then takes one of two paths: a group name typed by
 * hand, or a group picked from the list. Both paths may change the form's list and norm box as
 * well as state.normGroupIndex. The row itself is written later from that form, so the form must
 * hold the final group and norm when the plan is returned.
 */
#include "logic/stock/FoodNormRules.h"

#include "data/common/DbAccess.h"
#include "platform/core/Messages.h"
#include "platform/db/Database.h"
#include "platform/db/JetValue.h"
#include "logic/stock/HeaderForm.h"
#include "logic/stock/StoreDocumentState.h"

#include <optional>

namespace {

constexpr int EaterField = 0;
constexpr int GroupField = 1;
constexpr int NormField = 2;
constexpr int ProductField = 3;

// The norm of the group's first row for the eater type; std::nullopt when the group has no row.
std::optional<double> groupNorm(db::Database& database, const QString& group, long long eater, long long exceptId)
{
    // The query has no order, so it relies on the rows of a group sharing one norm. An exceptId of
    // 0 leaves no stored row out.
    auto rs = database.openRecordset(QStringLiteral("select norm from norms where gname=? and id_type_eating=? and id<>?"),
                                     db::RecordsetType::Snapshot, {group, eater, exceptId});
    if (rs->eof())
        return std::nullopt;
    // A row whose norm is no number counts as 0, which is not the same as std::nullopt: a 0 is
    // compared with the typed norm and may raise the question, a missing row never does.
    return db::JetValue::toNumber(rs->value(0)).value_or(0.0);
}

FoodNormPlan::Statement setGroupNorm(const QString& group, long long eater, double norm)
{
    return {QStringLiteral("update norms set norm=? where gname=? and id_type_eating=?"), {norm, group, eater}};
}

// Only the rows of this eater type change name; a group of the same name for another eater type
// keeps it.
FoodNormPlan::Statement renameGroup(const QString& from, const QString& to, long long eater)
{
    return {QStringLiteral("update norms set gname=? where gname=? and id_type_eating=?"), {to, from, eater}};
}

const QString kNormQuestionEnd = QStringLiteral(
    "! Сохранить для всей группы продуктов? \"Да\" - сохранить, \"Нет\" - сохранить прежнее значение, \"Отмена\" - не "
    "сохранять.");

// "Нет" means that the stored norm goes back into the box. "Отмена" is left to the caller, which
// closes the window on the typed-name path and refuses the save on the other.
MsgAnswer askGroupNorm(const QString& group)
{
    return Messages::show(QStringLiteral("Вы изменили норму для группы продуктов \"%1\"").arg(group) + kNormQuestionEnd,
                          MsgIcon::Question, MsgButtons::YesNoCancel);
}

bool productTaken(db::Database& database, StoreDocumentState& state, HeaderForm& form, long long product,
                  long long eater)
{
    // A copy already has its row (written at opening), so it is left out as a stored norm is.
    const long long self = state.documentId;
    const QString others = QStringLiteral("select gname from norms where id_product=? and  id_type_eating=? and id<>?");
    const std::vector<QVariant> ids{product, eater, self};
    // Rows are counted first because a row with an empty group name would look the same as no row
    // in the lookup below.
    if (DbRecordCount(&database, others, ids) == 0)
        return false;
    const QString group = DbLookupValue(&database, others, QStringLiteral("gname"), ids).toString();
    QString text = QStringLiteral("Продукт \"%1\" уже добавлен в нормы в группу \"%2\"").arg(form.text(ProductField).trimmed(), group);
    if (!state.isNew() && !state.pendingCopy)
        text += QStringLiteral(" для типа довольствующихся \"%1\"").arg(form.text(EaterField).trimmed());
    Messages::warning(text + QLatin1Char('.'));
    form.focus(ProductField);
    return true;
}

}  // namespace

// On false `norm` is left untouched, so callers set it beforehand.
bool FoodNormRules::readNorm(const QString& text, double& norm)
{
    const QString t = text.trimmed();
    if (t.isEmpty())
        return false;
    // Signs, inner spaces and exponents stop here: "-5" and "1e3" are refused, "1,5" passes. Text
    // such as "1.2.3" also passes this loop and is left to the conversion.
    for (QChar c : t)
        if (!c.isDigit() && c != QLatin1Char(',') && c != QLatin1Char('.'))
            return false;
    const std::optional<double> v = db::JetValue::textToNumber(t);
    if (!v || *v < 0)
        return false;
    norm = *v;
    return true;
}

FoodNormPlan FoodNormRules::plan(db::Database& database, StoreDocumentState& state, HeaderForm& form)
{
    FoodNormPlan plan;
    const long long eater = form.chosenKey(EaterField).toLongLong();
    const long long product = form.chosenKey(ProductField).toLongLong();
    double norm = 0;
    // The result is not looked at: unreadable text leaves the norm 0. HeaderWriter::save runs its
    // field checks before it asks for a plan.
    readNorm(form.text(NormField), norm);

    // The product check comes first: a refused norm leaves every other row as it was.
    if (productTaken(database, state, form, product, eater)) {
        plan.outcome = FoodNormPlan::Refuse;
        return plan;
    }

    // The stored group of the norm row.
    const QString oldGroup =
        state.documentId > 0
            ? DbLookupValue(&database, QStringLiteral("select * from norms where id=?"),
                            QStringLiteral("gname"), {state.documentId})
                  .toString()
            : QString();
    const QStringList items = form.items(GroupField);
    const int oldIndex = items.indexOf(oldGroup);
    if (oldIndex >= 0)
        state.normGroupIndex = oldIndex;

    if (form.chosenIndex(GroupField) < 0) {
        const QString typed = form.text(GroupField).trimmed();
        if (typed.isEmpty()) {
            Messages::warning(QStringLiteral("Необходимо выбрать группу продуктов из списка или ввести новую!"));
            plan.outcome = FoodNormPlan::Refuse;
            return plan;
        }
        // A norm not stored yet has no old group to rename, so the typed name simply becomes a new
        // group. It is put into the list and chosen so that the row is written with it.
        if (state.documentId < 1) {
            form.insertFirstItem(GroupField, typed);
            form.choose(GroupField, 0);
            return plan;
        }
        const MsgAnswer a = Messages::show(
            QStringLiteral("Вы ввели новое наименование группы продуктов! Изменить группу продуктов или сохранить как "
                           "новую? \"Да\" - изменить уже существующую группу, \"Нет\" - сохранить как новую, \"Отмена\" - "
                           "не сохранять."),
            MsgIcon::Information, MsgButtons::YesNoCancel);
        if (a == MsgAnswer::Cancel) {
            form.focus(GroupField);
            plan.outcome = FoodNormPlan::Refuse;
            return plan;
        }
        if (a == MsgAnswer::No) {
            form.insertFirstItem(GroupField, typed);
            form.choose(GroupField, 0);
            return plan;
        }
        // Yes: the norm's group, with every norm of it for this eater type, takes the typed name.
        const std::optional<double> stored = groupNorm(database, oldGroup, eater, 0);
        // The norm's own row takes part here (exceptId 0), so changing 50 to 60 raises the
        // question even when it is the group's only row.
        if (stored && *stored != norm) {
            const MsgAnswer n = askGroupNorm(typed);
            if (n == MsgAnswer::Cancel) {
                plan.outcome = FoodNormPlan::CloseWindow;
                return plan;
            }
            if (n == MsgAnswer::No) {
                form.setText(NormField, db::JetValue::numberToText(*stored));
                norm = *stored;
            }
            // Runs after both "Да" and "Нет"; after "Нет" it writes the stored norm to the whole
            // group. It must stand before the rename, since it finds the rows by the old name.
            plan.statements.push_back(setGroupNorm(oldGroup, eater, norm));
        }
        plan.statements.push_back(renameGroup(oldGroup, typed, eater));
        if (state.normGroupIndex >= 0 && state.normGroupIndex < items.size()) {
            form.replaceItem(GroupField, state.normGroupIndex, typed);
            form.choose(GroupField, state.normGroupIndex);
        } else {
            form.insertFirstItem(GroupField, typed);
            form.choose(GroupField, 0);
        }
        return plan;
    }

    const QString chosen = form.text(GroupField).trimmed();
    bool moveAll = false;
    const bool moved = state.documentId > 0 && !oldGroup.isEmpty() && oldGroup != chosen;
    if (moved) {
        moveAll = Messages::show(QStringLiteral("Вы изменили наименование группы продуктов! Изменить группу продуктов у "
                                                "всех? \"Да\" - изменить у всех, \"Нет\" - изменить только у выбранного "
                                                "продукта."),
                                 MsgIcon::Question, MsgButtons::YesNo) == MsgAnswer::Yes;
    }
    // The group the norm joins is compared with its own stored norm (the norm row itself left out).
    const std::optional<double> stored = groupNorm(database, chosen, eater, state.documentId);
    // The norm's own row is left out here, so a product alone in its group goes from 50 to 60
    // without a question.
    if (stored && *stored != norm) {
        const MsgAnswer n = askGroupNorm(chosen);
        if (n == MsgAnswer::Cancel) {
            plan.outcome = FoodNormPlan::Refuse;
            return plan;
        }
        if (n == MsgAnswer::No) {
            form.setText(NormField, db::JetValue::numberToText(*stored));
            norm = *stored;
        } else {
            plan.statements.push_back(setGroupNorm(chosen, eater, norm));
        }
    }
    // By now `norm` is final, so the two groups merge with one value: if the chosen group has 40,
    // 60 was typed and the answer was "Нет", the old group's rows get 40 and are then renamed.
    // Renaming first would leave no row under the old name for the norm update.
    if (moveAll) {
        plan.statements.push_back(setGroupNorm(oldGroup, eater, norm));
        plan.statements.push_back(renameGroup(oldGroup, chosen, eater));
    }
    return plan;
}
