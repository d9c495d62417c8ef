#include "logic/forms/Requisites.h"

#include "platform/core/Messages.h"
#include "platform/db/Database.h"
#include "platform/db/Recordset.h"

namespace paper {

QString SurnameWithInitials(const QString& surname, const QString& name, const QString& patronymic)
{
    const QString fam = surname.simplified();
    if (fam.isEmpty())
        return QString();
    QString text = fam;
    const QString im = name.trimmed(), otch = patronymic.trimmed();
    if (!im.isEmpty()) {
        text += QLatin1Char(' ') + im.left(1).toUpper() + QLatin1Char('.');
        if (!otch.isEmpty())
            text += otch.left(1).toUpper() + QLatin1Char('.');
    }
    return text;
}

QString Requisites::value(Requisite r) const
{
    switch (r) {
    case Requisite::Organisation: return organisation;
    case Requisite::Subdivision: return subdivision;
    case Requisite::Okpo: return okpo;
    case Requisite::Inn: return inn;
    case Requisite::Kpp: return kpp;
    case Requisite::Head: return head;
    case Requisite::ChiefAccountant: return chiefAccountant;
    case Requisite::Executive: return executive;
    case Requisite::Storekeeper: return storekeeper;
    }
    return QString();
}

QString Requisites::taxpayerCodes() const
{
    if (inn.isEmpty())
        return QString();
    return kpp.isEmpty() ? inn : inn + QLatin1Char('/') + kpp;
}

QString TaxpayerCodesCaption()
{
    return QStringLiteral("ИНН/КПП");
}

QStringList Requisites::missing(const QList<Requisite>& needed) const
{
    QStringList names;
    for (Requisite r : needed)
        if (value(r).isEmpty())
            names << RequisiteName(r);
    return names;
}

QString RequisiteName(Requisite r)
{
    switch (r) {
    case Requisite::Organisation: return QStringLiteral("наименование организации");
    case Requisite::Subdivision: return QStringLiteral("структурное подразделение");
    case Requisite::Okpo: return QStringLiteral("ОКПО");
    case Requisite::Inn: return QStringLiteral("ИНН");
    case Requisite::Kpp: return QStringLiteral("КПП");
    case Requisite::Head: return QStringLiteral("руководитель");
    case Requisite::ChiefAccountant: return QStringLiteral("бухгалтер");
    case Requisite::Executive: return QStringLiteral("ответственный исполнитель");
    case Requisite::Storekeeper: return QStringLiteral("кладовщик (материально ответственное лицо)");
    }
    return QString();
}

Requisites LoadRequisites(db::Database& database)
{
    Requisites r;
    try {
        auto rs = database.openRecordset(QStringLiteral("select * from INF;"), db::RecordsetType::Snapshot);
        if (rs->eof())
            return r;
        const auto text = [&rs](const char* field) {
            const QString name = QString::fromLatin1(field);
            return rs->hasField(name) ? rs->value(name).toString() : QString();
        };
        r.organisation = text("Naim").simplified();
        r.subdivision = text("struktur").simplified();
        r.okpo = text("okpo").trimmed();
        // An empty taxpayer number is stored as 0.
        r.inn = text("INN").trimmed();
        if (r.inn == QLatin1String("0"))
            r.inn.clear();
        r.kpp = text("KPP").trimmed();
        r.head = SurnameWithInitials(text("FamDir"), text("ImDir"), text("OtchDir"));
        r.chiefAccountant = SurnameWithInitials(text("famB"), text("ImB"), text("OtchB"));
        r.executive = SurnameWithInitials(text("famMat"), text("ImMat"), text("OtchMat"));
        r.storekeeper = SurnameWithInitials(text("famK"), text("ImK"), text("OtchK"));
        r.cook = SurnameWithInitials(text("famP"), text("ImP"), text("OtchP"));
    } catch (const std::exception&) {
        // A file without the settings row prints its forms without requisites.
    }
    return r;
}

bool RequisitesOrConsent(const Requisites& requisites, const QList<Requisite>& needed, const QString& formName)
{
    const QStringList missing = requisites.missing(needed);
    if (missing.isEmpty())
        return true;
    return Messages::askYesNo(QStringLiteral("В карточке организации (Справочники - Организация) не заполнено: %1. Без этого форма «%2» "
                                             "будет напечатана с пустыми местами. Печатать?")
                                  .arg(missing.join(QStringLiteral(", ")), formName),
                              MsgAnswer::Yes);
}

StatementHead StoreStatementHead(const Requisites& requisites, const QString& store, const QString& period, const QString& prices,
                                 const QString& pageTitle, const QString& formCode, const QDate& date)
{
    StatementHead head;
    head.organisation = requisites.organisation;
    head.subdivision = requisites.subdivision;
    head.store = store;
    head.responsible = requisites.storekeeper;
    head.period = period;
    head.prices = prices;
    head.formCode = formCode;
    head.okpo = requisites.okpo;
    head.date = date;
    head.pageTitle = pageTitle;
    return head;
}

QList<std::pair<QString, QString>> StoreStatementSignatures(const Requisites& requisites, bool unified)
{
    if (unified)
        return {{QStringLiteral("Материально ответственное лицо"), requisites.storekeeper},
                {QStringLiteral("Исполнитель"), requisites.executive},
                {QStringLiteral("Главный бухгалтер"), requisites.chiefAccountant}};
    return {{QStringLiteral("Материально ответственное лицо"), requisites.storekeeper},
            {QStringLiteral("Бухгалтер"), requisites.chiefAccountant}};
}

QList<Requisite> UnifiedFormRequisites()
{
    return {Requisite::Organisation, Requisite::Okpo, Requisite::Storekeeper, Requisite::Executive, Requisite::ChiefAccountant};
}

QList<Requisite> InventoryFormRequisites()
{
    return {Requisite::Organisation, Requisite::Okpo, Requisite::Storekeeper, Requisite::Head};
}

}  // namespace paper
