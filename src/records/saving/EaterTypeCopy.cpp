#include "records/saving/EaterTypeCopy.h"

#include "data/common/AppState.h"
#include "data/common/DbAccess.h"
#include "data/common/ListCatalogue.h"
#include "platform/core/Messages.h"
#include "platform/db/Database.h"
#include "platform/db/Recordset.h"
#include "dialogs/InputCodes.h"
#include "dialogs/ReportParameterDialog.h"
#include "platform/controls/ComboBoxControl.h"
#include "logic/planning/PlanMenuNotes.h"
#include "logic/records/saving/SaveRefusal.h"

#include <QGroupBox>

namespace {

struct RowCopy {
    QString sourceSql;      // the source rows, of the owner `sourceOwner` given to its `?` mark
    long long sourceOwner = 0;
    QString table;
    QStringList copiedFields;
    QString ownerField;
};

// Copies every row of `sourceSql` into `table` with the listed fields and the owner field set to
// `ownerId`; gives the key of each new row by the key of its source row.
QList<std::pair<long long, long long>> copyRows(const RowCopy& copy, long long ownerId, const QString& sourceKey,
                                                 const QString& targetKey)
{
    QList<std::pair<long long, long long>> keys;
    db::Database* database = currentDatabase();
    if (!database)
        return keys;
    auto source = database->openRecordset(copy.sourceSql, db::RecordsetType::Snapshot, {copy.sourceOwner});
    auto target = database->openRecordset(copy.table);
    while (!source->eof()) {
        target->addNew();
        target->setValue(copy.ownerField, ownerId);
        for (const QString& f : copy.copiedFields)
            target->setValue(f, source->value(f));
        if (!targetKey.isEmpty())
            keys << std::pair(source->value(sourceKey).toLongLong(), target->value(targetKey).toLongLong());
        target->update();
        source->moveNext();
    }
    return keys;
}

bool tableIsEmpty(const QString& table)
{
    return DbRecordCount(QStringLiteral("select * from %1;").arg(table)) == 0;
}

}  // namespace

void copyEaterTypeOutputs(long long sourceId, long long newId)
{
    copyRows({QStringLiteral("select * from output where id_type_eating=?;"), sourceId, QStringLiteral("output"),
              {QStringLiteral("id_card_recipe"), QStringLiteral("output1"), QStringLiteral("output2"),
               QStringLiteral("output3")},
              QStringLiteral("id_type_eating")},
             newId, QString(), QString());
}

bool copyEaterTypeFoodNorms(long long sourceId, long long newId)
{
    if (tableIsEmpty(QStringLiteral("norms")))
        return false;
    const auto norms = copyRows({QStringLiteral("select * from norms where id_type_eating=?;"), sourceId,
                                 QStringLiteral("norms"),
                                 {QStringLiteral("norm"), QStringLiteral("id_product"), QStringLiteral("gname")},
                                 QStringLiteral("id_type_eating")},
                                newId, QStringLiteral("id"), QStringLiteral("id"));
    for (const auto& [sourceNorm, newNorm] : norms)
        copyRows({QStringLiteral("select * from norms_point where id_norms=?"), sourceNorm,
                  QStringLiteral("NORMS_POINT"), {QStringLiteral("id_eating"), QStringLiteral("kol")},
                  QStringLiteral("id_norms")},
                 newNorm, QString(), QString());
    return true;
}

void copyEaterTypeDishVolumes(long long sourceId, long long newId)
{
    copyRows({QStringLiteral("select * from SOBBLUD where id_type_eating=?;"), sourceId, QStringLiteral("SOBBLUD"),
              {QStringLiteral("id_eating"), QStringLiteral("objemMin"), QStringLiteral("objemMax"),
               QStringLiteral("status")},
              QStringLiteral("id_type_eating")},
             newId, QString(), QString());
}

bool copyEaterTypePhysiologicalNorms(long long sourceId, long long newId)
{
    if (tableIsEmpty(QStringLiteral("fnorms")))
        return false;
    const auto norms = copyRows({QStringLiteral("select * from fnorms where id_type_eating=?;"), sourceId,
                                 QStringLiteral("FNORMS"),
                                 {QStringLiteral("nfat"), QStringLiteral("nprotein"), QStringLiteral("ncarbohyd"),
                                  QStringLiteral("ncalories"), QStringLiteral("nB1"), QStringLiteral("nB2"),
                                  QStringLiteral("nCa"), QStringLiteral("nC"), QStringLiteral("nFe")},
                                 QStringLiteral("id_type_eating")},
                                newId, QStringLiteral("IDF"), QStringLiteral("IDF"));
    // Every physiological norm row takes its own vitamin and mineral norms with it.
    for (const auto& [sourceNorm, newNorm] : norms)
        copyRows({QStringLiteral("select * from fnorms_vit where idf=?;"), sourceNorm, QStringLiteral("FNORMS_VIT"),
                  {QStringLiteral("kol"), QStringLiteral("id_vitamin")}, QStringLiteral("idf")},
                 newNorm, QString(), QString());
    return true;
}

std::optional<long long> chooseEaterTypeSource()
{
    AppState& state = appState();
    state.selectedId = -1;
    state.windowCode = InputChooseEaterType;
    ReportParameterDialog dialog;
    FillList(*dialog.listCombo, ListEaterTypes);
    if (dialog.listCombo->count() > 0)
        dialog.listCombo->setCurrentIndex(0);
    dialog.prepareChooser(QStringLiteral("Добавление (копирование) типа довольствующихся"),
                          dialog.listFrame->title());
    // The dialog's OK answers the chosen key under the list code.
    state.windowCode = InputChooseFromList;
    state.dialogResult = 0;
    dialog.exec();
    if (state.dialogResult == 0)
        return std::nullopt;
    return state.selectedId;
}

bool copyNewEaterTypeData(long long newId, const QString& name, bool isCopy, const EaterTypeChooser& chooser)
{
    AppState& state = appState();
    bool sourceChosen = isCopy;
    // For a new eater type the user picks the source the first time a copy is accepted.
    auto ensureSource = [&]() {
        if (sourceChosen)
            return true;
        sourceChosen = true;
        const std::optional<long long> chosen = chooser();
        if (!chosen)
            return false;
        if (*chosen == -1) {
            Messages::warning(
                QStringLiteral("Не был выбран тип довольствующихся. Добавление (копирование) невозможно."));
            return false;
        }
        state.documentTypeMenuId = *chosen;
        return true;
    };

    DeleteTypeEatingNorms(newId);
    bool outputsCopied = false;
    const QString normsQuestion =
        QStringLiteral("Добавить (скопировать) нормы питания и физиологические нормы, суммарные объемы блюд для нового "
                       "типа довольствующихся в справочники \"Нормы питания\", \"Суммарные объемы блюд\" и "
                       "\"Физиологические нормы\"?");
    std::optional<bool> normsAnswer;
    if (!tableIsEmpty(QStringLiteral("output"))) {
        if (Messages::show(QStringLiteral("Скопировать выходы для нового типа довольствующихся в справочник "
                                          "\"Выходы блюд\"?"),
                           MsgIcon::Question, MsgButtons::YesNo) == MsgAnswer::Yes) {
            outputsCopied = true;
            if (!ensureSource())
                return false;
            copyEaterTypeOutputs(state.documentTypeMenuId, newId);
        } else {
            normsAnswer = Messages::show(normsQuestion, MsgIcon::Question, MsgButtons::YesNo) == MsgAnswer::Yes;
        }
    }
    if (!normsAnswer) {
        if (DbRecordCount(QStringLiteral("SELECT * From type_eating WHERE not status=0 ORDER BY shname;")) <= 0)
            return true;
        const QString prefix = outputsCopied ? QStringLiteral("Выходы добавлены (скопированы). ") : QString();
        normsAnswer = Messages::show(prefix + normsQuestion, MsgIcon::Question, MsgButtons::YesNo) == MsgAnswer::Yes;
    }
    if (!*normsAnswer)
        return true;
    if (!ensureSource())
        return false;

    const long long sourceId = state.documentTypeMenuId;
    if (!copyEaterTypeFoodNorms(sourceId, newId))
        Messages::show(QStringLiteral("Добавление (копирование) норм питания для нового типа довольствующихся ") +
                           quoted(name) +
                           QStringLiteral(" не удалось. При необходимости отредактируйте данные в справочнике "
                                          "\"Нормы питания\" вручную."),
                       MsgIcon::Information);
    copyEaterTypeDishVolumes(sourceId, newId);
    // With its source's outputs and norms the copy shows its source's figures, and the reasons a ready menu
    // gives for those outside their band stand beside them as they do for the source.
    if (outputsCopied)
        if (db::Database* database = currentDatabase())
            CopyPlanMenuNotes(*database, sourceId, newId);
    if (copyEaterTypePhysiologicalNorms(sourceId, newId))
        Messages::show(QStringLiteral("Добавление (копирование) физиологических норм и норм питания для нового типа "
                                      "довольствующихся ") +
                           quoted(name) +
                           QStringLiteral(" завершено. При необходимости отредактируйте данные в справочниках "
                                          "\"Нормы питания\", \"Суммарные объемы блюд\" и \"Физиологические нормы\"."),
                       MsgIcon::Information);
    else
        Messages::show(QStringLiteral("Добавление (копирование) физиологических норм для нового типа довольствующихся ") +
                           quoted(name) +
                           QStringLiteral(" не удалось. При необходимости отредактируйте данные в справочнике "
                                          "\"Физиологические нормы\" вручную."),
                       MsgIcon::Information);
    return true;
}
