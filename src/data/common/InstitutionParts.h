#pragma once
#include <QString>
#include <QVariant>
#include <vector>

namespace db {
class Database;
}

// Which parts an organisation's database holds — the kindergarten (eater types of preschool children,
// type_eating.tip 0 or empty) and the school (tip 1) — and so which kind of institution the program
// takes it for. Every question of "a kindergarten's or a school's" (the lists' first filter, the papers'
// forms, the organisation's default name, the plan-menu opened first, the sample documents, the
// legal-act transition) is answered here, from the eater types on allowance.

struct InstitutionParts {
    bool kindergarten = true;
    bool school = false;
};

// The SQL condition on type_eating that selects the eater types of `kind` (0 kindergarten, 1 school).
QString EaterTypesOfKindCondition(int kind);
// Whether the eater types that `eaterTypes` selects (a condition on type_eating) feed children of `kind`.
bool EaterTypesFeedKind(const QString& eaterTypes, int kind, db::Database* database = nullptr);
// The same for a condition whose values stand as `?` marks, given in `values` in their order.
bool EaterTypesFeedKind(const QString& eaterTypes, const std::vector<QVariant>& values, int kind, db::Database* database = nullptr);
// The kind of the eater types that `eaterTypes` selects; -1 when there are none.
int EaterTypesInstitutionKind(const QString& eaterTypes, db::Database* database = nullptr);
int EaterTypesInstitutionKind(const QString& eaterTypes, const std::vector<QVariant>& values, db::Database* database = nullptr);
// The parts of `database` (the working database when null): those its eater types on allowance feed;
// when none is on allowance, those it has eater types of; a database without any is a kindergarten's.
InstitutionParts DatabaseInstitutionParts(db::Database* database = nullptr);
// The kind of the database: a kindergarten when it holds the kindergarten part, else a school.
int DatabaseInstitutionKind(db::Database* database = nullptr);
// The name that stands for the organisation until the user names it: that of its kind.
QString InstitutionKindName(int kind);
// The first menu type (by key) that serves eater types on allowance of the database's kind; else the
// first that serves any of that kind; else the first menu type; 0 when there is none.
long long DatabaseFirstMenuType(db::Database* database = nullptr);

// The collection name the first start leaves in the organisation row (INF.nazvSbornik, nazvSbornikSCH)
// for a part the organisation does not have: nothing of that part is loaded.
inline const QString kPartNotHeldCollection = QStringLiteral("Нет в организации");
