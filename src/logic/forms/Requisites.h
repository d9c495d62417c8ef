#pragma once
#include "logic/forms/PaperWriter.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace db {
class Database;
}

// What the papers print of the organisation: its requisites as they are typed once in the organisation
// card ("Организация"), read in one place. The store's materially responsible person is the storekeeper
// of the card; the accountant of the card signs as chief accountant; the responsible executive signs
// as the one who made the paper.

namespace paper {

// One requisite a form may need.
enum class Requisite {
    Organisation,      // name and location
    Subdivision,       // structural subdivision
    Okpo,
    Inn,
    Kpp,               // the registration reason code
    Head,              // the head, who approves
    ChiefAccountant,
    Executive,         // the responsible executive
    Storekeeper,       // the materially responsible person of the store
};

// A person as a paper signs: "Фамилия И.О.", empty without a surname.
QString SurnameWithInitials(const QString& surname, const QString& name, const QString& patronymic);

struct Requisites {
    QString organisation;
    QString subdivision;
    QString okpo;
    QString inn;
    QString kpp;
    QString head;              // each person "Фамилия И.О."
    QString chiefAccountant;
    QString executive;
    QString storekeeper;
    QString cook;              // the cook of the card, who signs as head of the kitchen ("Заведующий производством")

    // The requisite as printed; empty when it was not typed.
    QString value(Requisite r) const;
    // The taxpayer number with the registration reason code as forms print them where they ask for
    // "ИНН/КПП": "7701234567/770101001", the number alone without a code, empty without a number.
    QString taxpayerCodes() const;
    // The requisites of `needed` that are empty, named as the organisation card names them
    // ("ОКПО", "Бухгалтер (фамилия)" …), in the order asked.
    QStringList missing(const QList<Requisite>& needed) const;
};

// The requisites of the settings row; empty ones where the card leaves them empty or no row exists.
Requisites LoadRequisites(db::Database& database);

// The caption of a requisite in the organisation card.
QString RequisiteName(Requisite r);

// The caption forms print before Requisites::taxpayerCodes().
QString TaxpayerCodesCaption();

// Before a statutory form is printed: when any of `needed` is empty, asks whether to print `formName`
// without them, naming each; true when nothing is missing or the user agrees.
bool RequisitesOrConsent(const Requisites& requisites, const QList<Requisite>& needed, const QString& formName);

// The head of a store statement: the requisites, the store and its materially responsible person (the
// storekeeper), the period or date, the basis of its prices, the form code of a unified form and the
// title named at the foot of each page.
StatementHead StoreStatementHead(const Requisites& requisites, const QString& store, const QString& period, const QString& prices,
                                 const QString& pageTitle, const QString& formCode = QString(), const QDate& date = QDate());

// The signatures of a store statement: the materially responsible person and the accountant; a unified
// form is signed by the materially responsible person, the executive and the chief accountant.
QList<std::pair<QString, QString>> StoreStatementSignatures(const Requisites& requisites, bool unified);

// The requisites a unified store form cannot do without.
QList<Requisite> UnifiedFormRequisites();
// The requisites the unified inventory forms cannot do without: the commission signs them, the
// materially responsible person and the head.
QList<Requisite> InventoryFormRequisites();

}  // namespace paper
