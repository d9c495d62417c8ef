#pragma once
#include <QList>
#include <QString>

// Which eater type of a new legal act each of the database's own eater types is proposed to become in
// the transition: by its age group and kind, so that a type the dietitian made by copying or renaming
// one of the act's types takes the norms of the type it was made from, not those of the act's first.

class XmlDocument;
namespace db {
class Database;
}

// One of the act's eater types: its short name, description and energy need (0 when the file has none).
struct ActEaterType {
    QString shortName;
    QString name;
    double energy = 0;
};

// One of the database's own eater types with what tells its age group and kind: its names, the energy
// of its physiological norm (0 when it has none) and its outputs as "card|grams" items.
struct OwnEaterType {
    long long id = 0;
    QString shortName;
    QString name;
    double energy = 0;
    QList<QString> outputs;
};

// The act's eater types of a legal-act file, in its order.
QList<ActEaterType> ActEaterTypesOf(const XmlDocument& document);
// The database's eater types of one part (school ones where `school`), by id.
QList<OwnEaterType> OwnEaterTypesOf(db::Database& database, bool school);

// The short name of the act's type proposed for each own type, in the order of `own` ("" when the act
// has no types). A type named as one of the act's (short name, else description) is that one; another
// is like the named own type it was made from (the same physiological norm, else the same outputs), or
// failing both the act's type of the energy its own norm stands for; then of the kind its own name says
// where the act has that kind for the same age (a diet or a shift in brackets). Failing all, the act's
// first type.
QList<QString> ProposedActEaterTypes(const QList<OwnEaterType>& own, const QList<ActEaterType>& act);
