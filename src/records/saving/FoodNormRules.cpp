/*
 * Keeps the norm field of the dialog and the norms table in step for one group name and one eater
 * type. Choosing a group fills the field from the table; pressing OK compares the typed norm with
 * the stored one, asks the user, and then re-norms or renames the group's rows or puts the stored
 * norm back into the field. Changes that concern the whole group go straight to the table, while
 * the record's own choice is passed on through the combo box and the norm field. Updates find rows
 * by group name, so the norm is set before a rename.
 */
#include "records/saving/FoodNormRules.h"

#include "data/common/AppState.h"
#include "data/common/DbAccess.h"
#include "platform/core/Messages.h"
#include "platform/db/Database.h"
#include "platform/db/JetValue.h"
#include "platform/db/Recordset.h"
#include "logic/records/RecordDialog.h"
#include "platform/db/JetFunctions.h"

#include <optional>

namespace {

constexpr int EaterTypeField = 0;
constexpr int GroupField = 1;
constexpr int NormField = 2;

// The rows of a group of an eater type: the condition's `?` marks take groupKey(group, eaterType).
const QString kGroupCondition = QStringLiteral("gname=? and id_type_eating=?");

// The values stand in the order of the `?` marks of kGroupCondition: name first, then eater type.
db::SqlParams groupKey(const QString& group, long long eaterType)
{
    return {group, eaterType};
}

// The norm of the first row of a group; none when the group has no row for the eater type.
std::optional<double> groupNorm(const QString& group, long long eaterType)
{
    // The query sets no order, so any row of the group may come first; that is enough while all of
    // them carry one norm.
    const QVariant v = DbLookupValue(QStringLiteral("select norm from norms where %1;").arg(kGroupCondition), QStringLiteral("norm"),
                                     groupKey(group, eaterType));
    // A Null or empty norm counts as no norm, the same as a group without rows, so callers ask
    // nothing about it.
    if (!v.isValid() || v.toString().isEmpty())
        return std::nullopt;
    return db::JetValue::toNumber(v).value_or(0.0);
}

// Norms compare at the precision of their column (single), so a norm shown and left alone is equal.
bool sameNorm(double a, double b)
{
    // A stored 0.1 comes back from a single column as about 0.1000000015; cast to float, it equals
    // a typed 0.1 again, while a comparison of doubles would report a change.
    return static_cast<float>(a) == static_cast<float>(b);
}

double enteredNorm(const SaveContext& ctx)
{
    // The "0" in front turns an empty field into 0 and leaves a typed number as it is: "12" is
    // read as "012", still 12.
    return db::JetFunctions::leadingNumber(QLatin1Char('0') + ctx.text(NormField));
}

void setGroupNorm(const QString& group, long long eaterType, double norm)
{
    // The norm goes to the single-precision column as nine significant digits.
    db::SqlParams params{QString::number(norm, 'g', 9).toDouble()};
    // The new norm is already first in the list because the `?` of SET stands before those of
    // WHERE.
    for (const QVariant& v : groupKey(group, eaterType))
        params.push_back(v);
    currentDatabase()->execute(QStringLiteral("UPDATE norms SET norm=? WHERE %1;").arg(kGroupCondition), params);
}

// Rows that already carry the name `to` for this eater type are not touched, and afterwards both
// sets answer to the same key.
void renameGroup(const QString& from, const QString& to, long long eaterType)
{
    db::SqlParams params{to};
    for (const QVariant& v : groupKey(from, eaterType))
        params.push_back(v);
    currentDatabase()->execute(QStringLiteral("UPDATE norms SET gname=? WHERE %1;").arg(kGroupCondition), params);
}

QString normQuestion(const QString& group)
{
    return QStringLiteral("Вы изменили норму для группы продуктов ") + quoted(group) +
           QStringLiteral("! Сохранить для всей группы продуктов? \"Да\" - сохранить, \"Нет\" - сохранить прежнее значение, "
                          "\"Отмена\" - не сохранять.");
}

}  // namespace

// Ends in one of three ways: the norm field is emptied when there is nothing to look up, left
// alone when the group is only typed or has no norm, or filled with the stored norm.
void ShowGroupNormOf(RecordDialog& dialog)
{
    const int selectedGroup = dialog.comboIndex(GroupField);
    if (dialog.comboCount(EaterTypeField) == 0 || dialog.comboCount(GroupField) == 0 || dialog.comboIndex(EaterTypeField) < 0 ||
        (selectedGroup < 0 && dialog.fieldText(GroupField).isEmpty())) {
        dialog.setFieldText(NormField, QString());
        return;
    }
    // A typed name is not in the list yet, so the norm the user may have entered for it stays.
    if (selectedGroup < 0)
        return;
    const std::optional<double> norm =
        groupNorm(dialog.comboItemText(GroupField, selectedGroup), dialog.comboKey(EaterTypeField, 0));
    if (norm)
        dialog.setFieldText(NormField, db::JetValue::numberToText(*norm, true));
}

// Runs one of two paths. Text that matches no selected list row is a new name, used to rename the
// former group or to start another; a selected row is an existing group the record stays in or
// moves to. Cancel at a norm question returns CloseUnsaved before anything is written to the
// table.
StepResult foodNormGroup(SaveContext& ctx)
{
    RecordDialog& d = ctx.dialog;
    const QString typed = d.fieldText(GroupField);
    if (typed.isEmpty())
        return ctx.refuse(QStringLiteral("Необходимо выбрать группу продуктов из списка или ввести новую!"));
    const long long eaterType = ctx.key(EaterTypeField);
    const bool existing = ctx.recordId != 0;
    const int initialIndex = d.state().loadedNormGroupIndex;
    // The former name is read before the list changes, because the loaded index is only a position
    // in it. It stays empty for an added record or when no group was loaded.
    const QString formerGroup = existing && initialIndex >= 0 ? d.comboItemText(GroupField, initialIndex) : QString();
    int selected = d.comboIndex(GroupField);

    if (selected < 0) {
        if (existing) {
            const MsgAnswer answer = Messages::show(
                QStringLiteral("Вы ввели новое наименование группы продуктов! Изменить группу продуктов или сохранить как "
                               "новую? \"Да\" - изменить уже существующую группу, \"Нет\" - сохранить как новую, \"Отмена\" - "
                               "не сохранять."),
                MsgIcon::Information, MsgButtons::YesNoCancel);
            // This Cancel keeps the dialog open with the group field focused, unlike Cancel at the
            // norm question, which closes it.
            if (answer == MsgAnswer::Cancel) {
                d.focusField(GroupField, true);
                return StepResult::Refused;
            }
            if (answer == MsgAnswer::Yes) {
                // The lookup uses the former name because the rows still carry it; the typed name
                // is not in the table yet.
                if (const std::optional<double> norm = groupNorm(formerGroup, eaterType);
                    norm && !sameNorm(*norm, enteredNorm(ctx))) {
                    const MsgAnswer normAnswer = Messages::show(normQuestion(typed), MsgIcon::Question, MsgButtons::YesNoCancel);
                    if (normAnswer == MsgAnswer::Cancel)
                        return StepResult::CloseUnsaved;
                    if (normAnswer == MsgAnswer::Yes)
                        setGroupNorm(formerGroup, eaterType, enteredNorm(ctx));
                    else
                        d.setFieldText(NormField, db::JetValue::numberToText(*norm, true));
                }
                // The rename follows the norm update, which would find no rows under the former
                // name afterwards.
                renameGroup(formerGroup, typed, eaterType);
                // The list entry is renamed as well and selected, so the field shows a list row
                // and no longer counts as a new name.
                d.renameComboItem(GroupField, initialIndex, typed);
                d.setComboIndex(GroupField, initialIndex);
                return StepResult::Continue;
            }
        }
        // A new group: the typed name heads the list and is the record's group.
        d.insertComboItem(GroupField, 0, typed, 0);
        // The insertion at 0 moves the other entries down by one, so the loaded index must not be
        // used for the former group from here on.
        d.setComboIndex(GroupField, 0);
        return StepResult::Continue;
    }

    const QString chosen = d.comboItemText(GroupField, selected);
    const bool moved = existing && !formerGroup.isEmpty() && formerGroup != chosen;
    bool renameAll = false;
    if (moved)
        renameAll = Messages::show(QStringLiteral("Вы изменили наименование группы продуктов! Изменить группу продуктов у "
                                                  "всех? \"Да\" - изменить у всех, \"Нет\" - изменить только у выбранного "
                                                  "продукта."),
                                   MsgIcon::Question, MsgButtons::YesNo) == MsgAnswer::Yes;
    // The norm the record joins is the chosen group's; the former group keeps its own unless all of its
    // rows move with the record into a group that has none yet.
    std::optional<double> norm = groupNorm(chosen, eaterType);
    // When the whole former group moves into a group without a norm, its own norm is the one to
    // compare: with 5 stored there and 7 typed, the user is asked about 7.
    if (!norm && renameAll)
        norm = groupNorm(formerGroup, eaterType);
    // With no stored norm on either side there is nothing to contradict, and the typed norm stands
    // without a question.
    if (norm && !sameNorm(*norm, enteredNorm(ctx))) {
        const MsgAnswer answer = Messages::show(normQuestion(chosen), MsgIcon::Question, MsgButtons::YesNoCancel);
        if (answer == MsgAnswer::Cancel)
            return StepResult::CloseUnsaved;
        if (answer == MsgAnswer::Yes) {
            // If the chosen group has no rows yet, this update changes nothing and the one for the
            // former group does the work.
            setGroupNorm(chosen, eaterType, enteredNorm(ctx));
            if (renameAll)
                setGroupNorm(formerGroup, eaterType, enteredNorm(ctx));
        } else {
            d.setFieldText(NormField, db::JetValue::numberToText(*norm, true));
            // The rows about to join the chosen group take the norm that was kept, so they agree
            // with it after the rename.
            if (renameAll)
                setGroupNorm(formerGroup, eaterType, *norm);
        }
    }
    // Renaming comes last, since the updates above still address these rows by the former name.
    if (renameAll)
        renameGroup(formerGroup, chosen, eaterType);
    return StepResult::Continue;
}
